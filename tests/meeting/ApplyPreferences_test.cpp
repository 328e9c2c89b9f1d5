/*
 * Applies changed preferences and checks that the scoreboard's setup frame arrives at the right
 * serial port, first when the board is switched on and then when it is moved. Two socat cables
 * replace the hardware: the program opens one end through TransponderSerialDevices and the test
 * listens at the other. Each step copies the live preferences to Prior before changing them, since
 * the difference between the two is what gets applied.
 */
#include "meeting/ApplyPreferences.h"

#include "decoder/DecoderState.h"
#include "kit/tvClock.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "race/RideScoreboard.h"

#include "../decoder/FakeDecoders.h"
#include "model/MeetingStateTest.h"

#include <QDir>
#include <QSerialPort>

#include <gtest/gtest.h>

#include <array>

namespace {

// Applying settings opens the scoreboard's port when it is switched on or moved to another port.
class ApplyScoreboardTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        // Saved before the first possible early return, because TearDown() puts the table back
        // even when socat is missing.
        FOldDevices = TransponderSerialDevices;
        for (int i = 0; i < 2; ++i) {
            const QString Folder = Path(QStringLiteral("cable%1").arg(i));
            QDir().mkpath(Folder);
            if (!Cables[i].Start(Folder)) {
                FNoSocat = true;
                return;
            }
            TransponderSerialDevices[i + 1] = Cables[i].LinkEnd;  // ports 2 and 3
            Boards[i].setPortName(Cables[i].DecoderEnd);
            ASSERT_TRUE(Boards[i].open(QIODevice::ReadOnly));
        }
    }
    void TearDown() override
    {
        // The scoreboard is shut down while the listening ends are still open and the device table
        // still names the cables.
        ShutdownRIDE();
        for (QSerialPort& Board : Boards)
            Board.close();
        TransponderSerialDevices = FOldDevices;
        TMeetingStateTest::TearDown();
    }

    // What board Index has received once a whole frame has come.
    QByteArray Received(int Index)
    {
        // A frame can arrive in pieces, so they are gathered until the closing bracket. Heard is
        // not emptied, and a second call for the same board would return the earlier frame again.
        ProcessEventsUntil([&] {
            Heard[Index].append(Boards[Index].readAll());
            return Heard[Index].endsWith(']');
        });
        return Heard[Index];
    }

    const TScopedTestClock Clock{QDateTime(QDate(2026, 6, 6), QTime(9, 0))};
    std::array<TSocatPair, 2> Cables;
    std::array<QSerialPort, 2> Boards;
    std::array<QByteArray, 2> Heard;
    bool FNoSocat = false;

private:
    std::array<QString, 4> FOldDevices;
};

TEST_F(ApplyScoreboardTest, SwitchedOnThenMovedToAnotherPort)
{
    if (FNoSocat)
        GTEST_SKIP() << "socat is not available";
    TPreferences& P = *LivePreferences;
    // Set before the copy, so that the first step differs from Prior in the switch alone. Port 2
    // is table entry 1, the first cable.
    P.RIDEScoreboardAtComPort = 2;
    TPreferences Prior;
    P.CopyTo(Prior);
    P.RIDEScoreboardUse = true;
    ShutdownAndSetupPreferences(Prior, false);
    EXPECT_EQ(Received(0), RIDESetupFrame().toLatin1());

    // Prior now has the board in use at port 2, which leaves the move to port 3 as the one change.
    P.CopyTo(Prior);
    P.RIDEScoreboardAtComPort = 3;
    ShutdownAndSetupPreferences(Prior, false);
    EXPECT_EQ(Received(1), RIDESetupFrame().toLatin1());
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

} // namespace
