#include "progression/GridMethods.h"
#include "race/RideScoreboard.h"

#include "decoder/DecoderState.h"
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvClock.h"
#include "kit/tvDialogs.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "race/Countdown.h"
#include "support/TestSupport.h"

#include "../decoder/FakeDecoders.h"
#include "model/MeetingStateTest.h"

#include <QSerialPort>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace {

// The running order: two heats in round 1, three in round 3, then final legs 1 and 2 (rounds
// 16 and 17 with the usual 15 heat rounds).
void SetUpRunningOrder()
{
    const int Rounds[] = {1, 1, 3, 3, 3, 16, 17};
    for (int n = 1; n <= 7; ++n) {
        RaceData->Name.SetValue(n, QStringLiteral("Buggy"));
        OverallRaces->RacePointer.SetValue(n, int32_t(n));
        OverallRaces->RoundNo.SetValue(n, int32_t(Rounds[n - 1]));
    }
    MeetingDataLoaded = true;
}

class RideScoreboardTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        ResetCountdown();
        SetUpRunningOrder();
        OverallRaceNumber = 4;  // round 3, its second race
        FOldDevices = TransponderSerialDevices;
        FOldHeatRounds = NumberOfHeatRounds;
        NumberOfHeatRounds = 15;
        // The global data owns the race it made: it is put back before the data is freed.
        FOldRunRace = CurrentRunRace;
        CurrentRunRace = &Race;
        RaceRunningState = RUNNING_NOTHING;
        P().RIDEScoreboardUse = true;
        P().RIDEScoreboardAtComPort = 2;
        P().RIDESwapToGridSeconds = 60;
        P().MaximumCarsInRace = 10;
        // The next race's grid: each slot starts in its own place.
        for (int Slot = 1; Slot <= 20; ++Slot)
            NextRaceGrid.SetValue(Slot, Slot);
    }
    void TearDown() override
    {
        NextRaceGrid.Clear();
        ShutdownRIDE();
        RIDETestRunning = false;
        Board.close();
        Cable.reset();
        CurrentRunRace = FOldRunRace;
        RaceRunningState = RUNNING_NOTHING;
        TransponderSerialDevices = FOldDevices;
        NumberOfHeatRounds = FOldHeatRounds;
        ResetCountdown();
        TMeetingStateTest::TearDown();
    }

    static TPreferences& P() { return *LivePreferences; }
    TResizeRunRaceDriver& Cars() { return *Race.Drivers[0]; }

    // The cable: port 2 names the near end; the test reads the board's end.
    bool ConnectBoard()
    {
        Cable.emplace();
        if (!Cable->Start(FTemp.path()))
            return false;
        TransponderSerialDevices[1] = Cable->LinkEnd;
        Board.setPortName(Cable->DecoderEnd);
        return Board.open(QIODevice::ReadOnly);
    }
    // Everything the board has received once Frames frames have arrived in all.
    QByteArray ReceivedFrames(int Frames)
    {
        ProcessEventsUntil([&] {
            Heard.append(Board.readAll());
            return Heard.count(']') >= Frames;
        });
        return Heard;
    }
    // A frame of the race view, placed cars 5, 2 and 7 as in the race below.
    void PlaceFiveCars()
    {
        for (int Car = 1; Car <= 7; ++Car)
            Cars().Name.SetValue(Car, QStringLiteral("Driver %1").arg(Car));
        Cars().RacePosition.SetValue(5, 1);
        Cars().RacePosition.SetValue(2, 2);
        Cars().RacePosition.SetValue(7, 3);
        Cars().LapsDone.SetValue(5, 12);
        Cars().LapsDone.SetValue(2, 11);
        Cars().Improving.SetValue(7, 1);
        Cars().Improving.SetValue(5, 1);
    }

    // How many times the scoreboard told Event since the test began.
    qsizetype Told(TRIDEEvent Event) const { return Events.count(Event); }

    const TScopedTestClock Clock{QDateTime(QDate(2026, 6, 6), QTime(14, 0))};
    QList<TRIDEEvent> Events;
    const TScopedSeam<TRIDEWatcherRoutine> Watching{RIDEWatcher, [this](TRIDEEvent Event, const QString&) {
        Events << Event;
    }};
    TResizeRunRace Race;
    std::optional<TSocatPair> Cable;
    QSerialPort Board;
    QByteArray Heard;

private:
    std::array<QString, 4> FOldDevices;
    uint16_t FOldHeatRounds = 0;
    TResizeRunRace* FOldRunRace = nullptr;
};

TEST_F(RideScoreboardTest, RaceViewListsPlacesLeaderLapsAndImprovers)
{
    PlaceFiveCars();
    RaceRunningState = RUNNING_RACE;
    Race.RaceElap = 4 * 60000 + 15000 + 400;
    EXPECT_EQ(RIDERaceFrame(10, NoCountdown), QStringLiteral("[3:2:4:15:5,2,7:12:5,7:]"));

    // Tied places are all shown; only the first MaximumCars cars and places count.
    Cars().RacePosition.SetValue(3, 2);
    EXPECT_EQ(RIDERaceFrame(10, NoCountdown), QStringLiteral("[3:2:4:15:5,2,3,7:12:5,7:]"));
    EXPECT_EQ(RIDERaceFrame(2, NoCountdown), QStringLiteral("[3:2:4:15:2:0:0,0,0:]"));
}

TEST_F(RideScoreboardTest, RaceViewWithNoCarPlacedShowsNone)
{
    RaceRunningState = RUNNING_RACE;
    Race.RaceElap = 61000;
    EXPECT_EQ(RIDERaceFrame(10, NoCountdown), QStringLiteral("[3:2:1:1:0,0,0:0:0,0,0:]"));
    // No race on the screen at all: nothing placed and no time, not a fault.
    CurrentRunRace = nullptr;
    EXPECT_EQ(RIDERaceFrame(10, NoCountdown), QStringLiteral("[3:2:0:0:0,0,0:0:0,0,0:]"));
}

TEST_F(RideScoreboardTest, ImproversStopAtTenAndCountOnlyTheFirstNineteenCars)
{
    for (int Car = 1; Car <= 22; ++Car) {
        Cars().Improving.SetValue(Car, 1);
        Cars().RacePosition.SetValue(Car, Car == 20 ? 1 : 0);
    }
    RaceRunningState = RUNNING_RACE_FINISHED;
    EXPECT_EQ(RIDERaceFrame(30, 125000), QStringLiteral("[3:2:2:5:0,0,0:0:1,2,3,4,5,6,7,8,9,10:]"));
}

TEST_F(RideScoreboardTest, FinalLegRoundIsCountedFromTheFinals)
{
    OverallRaceNumber = 7;  // final leg 2, the second final
    RaceRunningState = RUNNING_RACE;
    EXPECT_TRUE(RIDERaceFrame(10, NoCountdown).startsWith(QStringLiteral("[2:2:")));
    RaceRunningState = RUNNING_NOTHING;
    EXPECT_TRUE(RIDEGridFrame(10, NoCountdown).startsWith(QStringLiteral("[17:2:")));
}

TEST_F(RideScoreboardTest, GridViewListsTheSlotOfEachPlace)
{
    StartCountdown(95, false);
    EXPECT_EQ(RIDEGridFrame(4, GetCountdownRemaining()), QStringLiteral("[3:2:1:35:1,2,3,4:::]"));
    // Slots 1 to 4 start in reverse: place 1 is slot 4's.
    for (int Slot = 1; Slot <= 4; ++Slot)
        NextRaceGrid.SetValue(Slot, 5 - Slot);
    EXPECT_EQ(RIDEGridFrame(4, GetCountdownRemaining()), QStringLiteral("[3:2:1:35:4,3,2,1:::]"));
    // A place no slot holds shows 0; places beyond ten are not shown.
    NextRaceGrid.SetValue(2, 0);
    EXPECT_EQ(RIDEGridFrame(4, GetCountdownRemaining()), QStringLiteral("[3:2:1:35:4,3,0,1:::]"));
    NextRaceGrid.SetValue(2, 3);
    EXPECT_EQ(RIDEGridFrame(12, GetCountdownRemaining()), QStringLiteral("[3:2:1:35:4,3,2,1,5,6,7,8,9,10:::]"));
}

TEST_F(RideScoreboardTest, GridViewShowsNoTimeWithoutARunningCountdown)
{
    struct TCase {
        const char* What;
        std::function<void()> Arrange;
    };
    const std::vector<TCase> Cases = {
        {"no countdown", [] {}},
        {"a second left", [] { StartCountdown(30, false); AdvanceClockForTest(29000); }},
        {"paused", [] { StartCountdown(30, false); DelayCountdown(false); }},
        {"a stop watch", [] { P().UseCountdownasStopWatch = true; StartCountdown(30, false); AdvanceClockForTest(20000); }},
    };
    for (const TCase& Case : Cases) {
        ResetCountdown();
        P().UseCountdownasStopWatch = false;
        Case.Arrange();
        EXPECT_EQ(RIDEGridFrame(2, GetCountdownRemaining()), QStringLiteral("[3:2:0:0:1,2:::]")) << Case.What;
    }
}

TEST_F(RideScoreboardTest, RaceIsHeldUntilTheCountdownComesClose)
{
    RaceRunningState = RUNNING_RACE_FINISHED;
    EXPECT_TRUE(RIDEShowsRace(NoCountdown));
    RaceRunningState = RUNNING_NOTHING;
    EXPECT_FALSE(RIDEShowsRace(NoCountdown));
    EXPECT_TRUE(RIDEShowsRace(90000));
    EXPECT_TRUE(RIDEShowsRace(60999));
    EXPECT_FALSE(RIDEShowsRace(59999));
    P().RIDESwapToGridSeconds = 0;
    EXPECT_FALSE(RIDEShowsRace(90000));
}

TEST_F(RideScoreboardTest, SetUpFrameAndSpacingOnTheCable)
{
    if (!ConnectBoard())
        GTEST_SKIP() << "socat is not available";
    SetupRIDE();
    EXPECT_EQ(ReceivedFrames(1), QByteArray("[0:0:0:0:1,3,5,7,9,11,13,15,17,19,:0:0]"));

    // 300 ms after the set-up frame nothing goes; 500 ms after it the grid; 300 ms later
    // nothing again. A later frame shows that nothing came between.
    AdvanceClockForTest(300);
    UpdateRIDE(3);
    AdvanceClockForTest(200);
    UpdateRIDE(3);
    AdvanceClockForTest(300);
    UpdateRIDE(3);
    AdvanceClockForTest(200);
    UpdateRIDE(2);
    EXPECT_EQ(ReceivedFrames(3), QByteArray("[0:0:0:0:1,3,5,7,9,11,13,15,17,19,:0:0]"
                                            "[3:2:0:0:1,2,3:::]"
                                            "[3:2:0:0:1,2:::]"));
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

TEST_F(RideScoreboardTest, FramePastMidnightIsDue)
{
    if (!ConnectBoard())
        GTEST_SKIP() << "socat is not available";
    SetClockForTest(QDateTime(QDate(2026, 6, 6), QTime(23, 59, 59, 900)));
    SetupRIDE();
    AdvanceClockForTest(200);  // 00:00:00.100
    UpdateRIDE(1);
    EXPECT_EQ(ReceivedFrames(2), QByteArray("[0:0:0:0:1,3,5,7,9,11,13,15,17,19,:0:0][3:2:0:0:1:::]"));
}

TEST_F(RideScoreboardTest, RaceThenGridAfterTheRaceOnTheCable)
{
    if (!ConnectBoard())
        GTEST_SKIP() << "socat is not available";
    PlaceFiveCars();
    SetupRIDE();
    RaceRunningState = RUNNING_RACE;
    Race.RaceElap = 255000;
    AdvanceClockForTest(1000);
    UpdateRIDE(10);
    // After the race, 90 s before the next one, the race stays; at 59 s the grid comes.
    RaceRunningState = RUNNING_NOTHING;
    StartCountdown(90, false);
    AdvanceClockForTest(500);
    UpdateRIDE(10);
    AdvanceClockForTest(30600);
    UpdateRIDE(3);
    EXPECT_EQ(ReceivedFrames(4), QByteArray("[0:0:0:0:1,3,5,7,9,11,13,15,17,19,:0:0]"
                                            "[3:2:4:15:5,2,7:12:5,7:]"
                                            "[3:2:1:29:5,2,7:12:5,7:]"
                                            "[3:2:0:58:1,2,3:::]"));
}

TEST_F(RideScoreboardTest, TestFrameAndNothingWhileItsDialogIsOpen)
{
    if (!ConnectBoard())
        GTEST_SKIP() << "socat is not available";
    QStringList Shown;
    {
        const TScopedSeam<TDialogResponder> Answering(DialogResponder, [&](const TDialogRequest& Request) {
            Shown << Request.Text;
            EXPECT_TRUE(RIDETestRunning);
            AdvanceClockForTest(1000);
            UpdateRIDE(2);
            return TDialogAnswer::Yes();
        });
        TestRIDE();
    }
    EXPECT_EQ(Shown, QStringList{QStringLiteral("Data sent to RIDE for:\r\nRound 1 Race 2\r\nTime of 3 mins and 4 secs\r\n"
                                                "Positions 1,2,3\r\nBest laps 10\r\nImprovers 1,2,3")});
    EXPECT_FALSE(RIDETestRunning);
    AdvanceClockForTest(1000);
    UpdateRIDE(2);
    EXPECT_EQ(ReceivedFrames(3), QByteArray("[0:0:0:0:1,3,5,7,9,11,13,15,17,19,:0:0]"
                                            "[1:2:3:4:1,2,3:10:1,2,3:]"
                                            "[3:2:0:0:1,2:::]"));
}

TEST_F(RideScoreboardTest, NothingOpensWhileTheBoardIsNotUsed)
{
    if (!ConnectBoard())
        GTEST_SKIP() << "socat is not available";
    P().RIDEScoreboardUse = false;
    SetupRIDE();
    P().RIDEScoreboardUse = true;
    SetupRIDE();
    EXPECT_EQ(ReceivedFrames(1), QByteArray("[0:0:0:0:1,3,5,7,9,11,13,15,17,19,:0:0]"));
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

TEST_F(RideScoreboardTest, PortThatWillNotOpenIsReportedOnceAndTheRaceGoesOn)
{
    // Later than any frame another test sent, so that no spacing holds the first tick back.
    SetClockForTest(QDateTime(QDate(2026, 6, 6), QTime(15, 0)));
    TransponderSerialDevices[1] = Path(QStringLiteral("no-such-tty"));
    SetupRIDE();
    for (int Tick = 0; Tick < 3; ++Tick) {
        AdvanceClockForTest(1000);
        UpdateRIDE(10);
    }
    TestRIDE();  // the set-up inside it reports again; the test frame cannot go
    AdvanceClockForTest(1000);
    UpdateRIDE(10);

    EXPECT_EQ(Dialogs.Texts(), QStringList(2, QStringLiteral("Unable to open serial port for RIDE Scoreboard")));
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 2);
    EXPECT_EQ(Told(TRIDEEvent::OpenFailed), 2);
    EXPECT_EQ(Told(TRIDEEvent::SetUp), 0);
    EXPECT_EQ(Told(TRIDEEvent::WriteFailed), 4);
    // A failed test leaves the board alone until it is set up again.
    EXPECT_TRUE(RIDETestRunning);
    EXPECT_EQ(Told(TRIDEEvent::HeldByTest), 1);
}

TEST_F(RideScoreboardTest, CableGoneMidRaceIsLoggedAndTheTickGoesOn)
{
    if (!ConnectBoard())
        GTEST_SKIP() << "socat is not available";
    SetupRIDE();
    ASSERT_EQ(ReceivedFrames(1), RIDESetupFrame().toLatin1());
    Board.close();
    Cable.reset();  // socat ends
    RaceRunningState = RUNNING_RACE;
    Events.clear();
    for (int Tick = 0; Tick < 3; ++Tick) {
        AdvanceClockForTest(1000);
        UpdateRIDE(10);
    }
    EXPECT_EQ(Events, QList<TRIDEEvent>({TRIDEEvent::Update, TRIDEEvent::WriteFailed, TRIDEEvent::Update,
                                         TRIDEEvent::WriteFailed, TRIDEEvent::Update, TRIDEEvent::WriteFailed}));
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

} // namespace
