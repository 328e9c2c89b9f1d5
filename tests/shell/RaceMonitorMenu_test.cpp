/*
 * Drives two menu items of the main window against a live feed and checks the outcome from both
 * ends. The feed's write position shows how many records each trigger queued, and a real local
 * socket shows which lines arrive and in what order. The size of the full picture, read once a
 * client is counted, is the unit for all the expected positions.
 */
#include "kit/tvClock.h"
#include "race/RaceMonitorFeed.h"

#include "MainWindowTest.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The main window's "Race Monitor" items queue the full picture for every client, the second one
// after the "$I" record that tells the displays to start again.
class RaceMonitorMenuTest : public TMainWindowTest {
protected:
    void TearDown() override
    {
        // Runs even after a failed ASSERT, so a feed set up by one test isn't left running for the
        // next.
        RaceMonitorShutdown();
        TMainWindowTest::TearDown();
    }

    const TScopedTestClock Clock{QDateTime(QDate(2026, 6, 6), QTime(9, 0))};
};

TEST_F(RaceMonitorMenuTest, RefreshQueuesTheFullPictureAndResetSendsTheInitRecordFirst)
{
    ASSERT_TRUE(RaceMonitorSetup(0));
    QTcpSocket Client;
    Client.connectToHost(QHostAddress::LocalHost, quint16(RaceMonitorListeningPort()));
    ASSERT_TRUE(Client.waitForConnected(10000));
    // A connected socket proves only the client's side; the wait runs the event loop until the
    // feed has counted the client.
    ASSERT_TRUE(QTest::qWaitFor([] { return RaceMonitorClientCount() == 1; }, 10000));
    const int Picture = int(RaceMonitorFullPicture().size());
    ASSERT_GT(Picture, 0);

    const int Before = RaceMonitorWritePosition();
    MainForm->Item(QStringLiteral("RaceMonitorSendRefreshMenu"))->trigger();
    EXPECT_EQ(RaceMonitorWritePosition(), Before + Picture);
    MainForm->Item(QStringLiteral("ResetAndRefreshMenu"))->trigger();
    EXPECT_EQ(RaceMonitorWritePosition(), Before + 2 * Picture + 1);

    // The client gets its own picture on connecting, then both refreshes, the "$I" before the
    // second one.
    QStringList Lines;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Ten milliseconds of silence end this pass, and qWaitFor then runs the event loop
            // before polling again.
            while (Client.canReadLine() || Client.waitForReadyRead(10))
                while (Client.canReadLine())
                    if (const QString Line = QString::fromUtf8(Client.readLine()).trimmed(); !Line.isEmpty())
                        Lines << Line;
            return Lines.size() >= 3 * Picture + 1;
        },
        10000))
        << Lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Lines.at(2 * Picture).startsWith(QStringLiteral("$I,"))) << Lines.at(2 * Picture).toStdString();
    EXPECT_EQ(Lines.mid(Picture, Picture), Lines.mid(0, Picture));
    EXPECT_EQ(Lines.mid(2 * Picture + 1, Picture), Lines.mid(0, Picture));
}

TEST_F(RaceMonitorMenuTest, RefreshWithTheFeedOffQueuesNothing)
{
    const int Before = RaceMonitorWritePosition();
    MainForm->Item(QStringLiteral("RaceMonitorSendRefreshMenu"))->trigger();
    MainForm->Item(QStringLiteral("ResetAndRefreshMenu"))->trigger();
    EXPECT_EQ(RaceMonitorWritePosition(), Before);
}

}  // namespace
