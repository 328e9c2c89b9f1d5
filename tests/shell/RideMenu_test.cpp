/*
 * Plays a RIDE scoreboard at one end of a virtual serial cable and lets the main window drive it
 * from the other. The fixture holds the test clock, the cable and the board's port, and puts the
 * global serial device list back afterwards. The test triggers the menu item, collects the bytes
 * that reach the board, then checks the message shown and that the test run has ended.
 */
#include "shell/MainForm.h"

#include "decoder/DecoderState.h"
#include "kit/tvClock.h"
#include "kit/tvDialogs.h"
#include "kit/tvSpeech.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "race/Countdown.h"
#include "race/RideScoreboard.h"
#include "support/TestSupport.h"

#include "../decoder/FakeDecoders.h"
#include "MainWindowTest.h"

#include <QAction>
#include <QSerialPort>
#include <gtest/gtest.h>

#include <array>

namespace {

// The main window's "RIDE Scoreboard" item sets the board up again and sends the test frame.
class RideMenuTest : public TMainWindowTest {
protected:
    void SetUp() override
    {
        FOldDevices = TransponderSerialDevices;
        TMainWindowTest::SetUp();
    }
    void TearDown() override
    {
        ShutdownRIDE();
        Board.close();
        TMainWindowTest::TearDown();
        TransponderSerialDevices = FOldDevices;
    }

    const TScopedTestClock Clock{QDateTime(QDate(2026, 6, 6), QTime(9, 0))};
    TSocatPair Cable;
    QSerialPort Board;

private:
    std::array<QString, 4> FOldDevices;
};

TEST_F(RideMenuTest, MenuSendsTheTestFrameAndTellsWhatItShowed)
{
    if (!Cable.Start(FTemp.path()))
        GTEST_SKIP() << "socat is not available";
    // The program's end of the cable goes in slot 0, the entry that goes with COM port 1 below.
    TransponderSerialDevices[0] = Cable.LinkEnd;
    LivePreferences->RIDEScoreboardUse = true;
    LivePreferences->RIDEScoreboardAtComPort = 1;
    Board.setPortName(Cable.DecoderEnd);
    ASSERT_TRUE(Board.open(QIODevice::ReadOnly));

    TScriptedDialogs Dialogs;
    MainForm->Item(QStringLiteral("RIDEScoreboardMenu"))->trigger();
    QByteArray Heard;
    // Serial bytes can arrive in pieces, so they are gathered until the second closing bracket, by
    // which time both the setup frame and the test frame are in.
    ProcessEventsUntil([&] {
        Heard.append(Board.readAll());
        return Heard.count(']') >= 2;
    });
    EXPECT_EQ(Heard, RIDESetupFrame().toLatin1() + RIDETestFrame().toLatin1());
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    EXPECT_TRUE(Dialogs.Requests()[0].Text.startsWith(QStringLiteral("Data sent to RIDE for:\r\n")));
    EXPECT_FALSE(RIDETestRunning);
}

} // namespace
