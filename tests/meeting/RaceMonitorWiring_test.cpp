/*
 * Checks that the meeting layer connects settings and setup screens to the race monitor feed and
 * to the schedule command. The first test applies settings and watches the feed's server start,
 * carry on and stop. The second connects a real TCP client and compares the bytes it receives with
 * the records sent through the setup services. The last swaps the schedule routine for a counter.
 * The feed and its port are shared by the whole program, so the fixture shuts the feed down and
 * resets the port after each of its tests.
 */
#include "meeting/ApplyPreferences.h"
#include "meeting/MeetingRoutines.h"
#include "kit/tvSeam.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "race/RaceMonitorFeed.h"
#include "setup/MeetingSetupServices.h"

#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class RaceMonitorWiringTest : public ::testing::Test {
protected:
    void SetUp() override { CreateGlobalData(); }
    void TearDown() override
    {
        // Stops the feed while the global data still exists, even when a test broke off with the
        // server listening. The port is then put back, since a test may have set it to 0.
        RaceMonitorShutdown();
        RaceMonitorPort = 50000;
        FreeGlobalData();
    }
};

TEST_F(RaceMonitorWiringTest, ApplyingTheSettingsStartsAndStopsTheFeed)
{
    RaceMonitorPort = 0;  // any free port
    TPreferences Prior;
    LivePreferences->CopyTo(Prior);
    LivePreferences->RaceMonitor = true;
    ShutdownAndSetupPreferences(Prior, false);
    EXPECT_TRUE(RaceMonitorIsSetUp());
    // With port 0 the system picks the number, so it is read back. It also identifies the server
    // in the next step.
    const int Port = RaceMonitorListeningPort();
    EXPECT_GT(Port, 0);

    // Prior now has the feed switched on too, so old and new settings agree and nothing should
    // restart.
    LivePreferences->CopyTo(Prior);
    ShutdownAndSetupPreferences(Prior, false);  // still on: the same server goes on
    EXPECT_EQ(RaceMonitorListeningPort(), Port);

    // Prior still says on, which makes this a change from on to off.
    LivePreferences->RaceMonitor = false;
    ShutdownAndSetupPreferences(Prior, false);
    EXPECT_FALSE(RaceMonitorIsSetUp());
}

TEST_F(RaceMonitorWiringTest, TheSetupScreensRecordsReachTheFeedInItsFieldOrder)
{
    ASSERT_TRUE(RaceMonitorSetup(0));
    QTcpSocket Client;
    Client.connectToHost(QHostAddress::LocalHost, quint16(RaceMonitorListeningPort()));
    ASSERT_TRUE(Client.waitForConnected(10000));
    TMeetingSetupServices& Services = *MeetingLayerSetupServices();
    // The client can count as connected before the server has accepted it. Waiting for the count,
    // with events running, keeps the records from being sent while nobody is listed to get them.
    ASSERT_TRUE(QTest::qWaitFor([] { return RaceMonitorClientCount() == 1; }, 10000));
    Services.RaceMonitorSendCompetitor(QStringLiteral("2"), 1234567, QStringLiteral("Bob Carter"), QString(), 1);
    Services.RaceMonitorSendCompetitorExt(QStringLiteral("2"), 2, QStringLiteral("Bob Carter"), QString(),
                                          QStringLiteral("Losi"));
    Services.RaceMonitorSendClass(1, QStringLiteral("Buggy"));
    Services.RaceMonitorSendRun(1, QStringLiteral("Club Day"));
    const QByteArray Expected = "$R,1,\"\"\r\n\r\n"  // the picture of an empty meeting
                                "$A,,\"2\",1234567,\"Bob\",\"Carter\",\"\",1\r\n\r\n"
                                "$COMP,\"\",\"2\",2,\"Bob\",\"Carter\",\"\",\"Losi\"\r\n\r\n"
                                "$C,1,\"Buggy\"\r\n\r\n"
                                "$R,1,\"Club Day\"\r\n\r\n";
    // TCP may deliver the text in pieces, so they are joined until the expected length is reached.
    // A timeout is ignored here because the comparison below then shows what did arrive.
    QByteArray Received;
    (void)QTest::qWaitFor([&] {
        Received += Client.readAll();
        return Received.size() >= Expected.size();
    }, 10000);
    EXPECT_EQ(Received, Expected);
}

}  // namespace

namespace {

TEST(MeetingLayerSetupServices, TheSetupScreensScheduleButtonRunsTheMainWindowsScheduleCommand)
{
    int Runs = 0;
    const TScopedSeam<std::function<void()>> Schedule(RecalculateScheduleRoutine, std::function<void()>([&Runs] { ++Runs; }));
    MeetingLayerSetupServices()->SetupMeetingSchedule();
    EXPECT_EQ(Runs, 1);
}

}  // namespace
