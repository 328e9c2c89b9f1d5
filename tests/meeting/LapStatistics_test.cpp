// Lap statistics of a race and the frequency clash check, with the meeting layer's services.
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvDialogs.h"
#include "meeting/MeetingResultsServices.h"
#include "model/GlobalData.h"
#include "model/MeetingStateTest.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "results/FrequencyClash.h"
#include "results/LapAverages.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

// Fixture for the lap statistics. The services seam sits in an optional so that it goes in only
// after the base fixture has made the meeting state, and comes out before that state goes. Tests
// build a race with SetLaps and read the results of car 1 back from it.
class LapStatisticsTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        FServices.emplace(ResultsServices, MeetingLayerResultsServices());
        LivePreferences->MaximumCarsInRace = 10;
    }
    void TearDown() override
    {
        FServices.reset();
        TMeetingStateTest::TearDown();
    }
    // Car 1 of Race crosses the line first at 1 s, then after each lap of Laps (ms).
    static void SetLaps(TResizeRunRace& Race, const std::vector<int32_t>& Laps, int32_t Best)
    {
        // Lap times become crossing times by a running total. {20000, 30001, 20000} gives
        // crossings at 1000, 21000, 51001 and 71001, the end mark at index 5, a FinalTime of 71001
        // and LapsDone 4, as the first crossing counts too. Best is stored as given, not worked
        // out from Laps.
        Race.FinalsStart = 1;
        Race.StMth = QChar(START_HEADS_UP);
        TResizeRunRaceDriver& Cars = *Race.Drivers[0];
        Cars.Name.SetValue(1, QStringLiteral("Ann"));
        int32_t Time = 1000;
        Cars.RaceTimes.SetValue(1, 1, Time);
        for (size_t n = 0; n < Laps.size(); ++n) {
            Time += Laps[n];
            Cars.RaceTimes.SetValue(1, int(n) + 2, Time);
        }
        Cars.RaceTimes.SetValue(1, int(Laps.size()) + 2, TIMES_END_MARK);
        Cars.LapsDone.SetValue(1, int32_t(Laps.size()) + 1);
        Cars.FinalTime.SetValue(1, Time);
        Cars.BestLap.SetValue(1, Best);
    }

    TRecordedCalls Recorded;
    TScriptedDialogs Dialogs;
    std::optional<TScopedSeam<TResultsServices>> FServices;
};

TEST_F(LapStatisticsTest, ALapBetweenTheTwoSuspectBoundsMarksTheResult)
{
    LivePreferences->SuspectLapsVarn1 = 50;
    LivePreferences->SuspectLapsVarn2 = 150;
    struct TCase {
        int32_t Lap;
        int Clean;
    };
    // The expected limits are the best lap plus 50 and plus 150 percent: 20000 gives 30000 and
    // 50000. Both are exclusive, so 30001 and 49999 mark the result while 30000 and 50000 leave it
    // at 0.
    for (const TCase& C : {TCase{30000, 0}, TCase{30001, 1}, TCase{49999, 1}, TCase{50000, 0}}) {
        TResizeRunRace Race;
        SetLaps(Race, {20000, C.Lap, 20000}, 20000);
        GetAverageAndSuspectLaps(&Race);
        EXPECT_EQ(Race.CleanResult.GetValue(1), C.Clean) << C.Lap;
    }
}

TEST_F(LapStatisticsTest, ARollingStartJumpedAddsTwo)
{
    TResizeRunRace Race;
    SetLaps(Race, {20000, 20000}, 20000);
    // SetLaps puts in a heads-up start, so the rolling start has to be set after it. The laps all
    // equal the best one and add nothing: the 2 comes from the start alone, with Position1 at 1
    // against a GridRelative of 3.
    Race.StMth = QChar(START_ROLLING);
    Race.Drivers[0]->Position1.SetValue(1, 1);
    Race.Drivers[0]->GridRelative.SetValue(1, 3);
    GetAverageAndSuspectLaps(&Race);
    EXPECT_EQ(Race.CleanResult.GetValue(1), 2);
}

TEST_F(LapStatisticsTest, AveragesAndConsistencyInWholeMilliseconds)
{
    TResizeRunRace Race;
    SetLaps(Race, {20000, 20000, 20000, 26000}, 20000);
    // Called alone, CalcConsistency must fill the averages as well. 86000 / 4 gives 21500, and
    // with only four laps AvgeLap5 and AvgeLap10 come out the same. Consistency0 is a standard
    // deviation in seconds: three laps are 1500 ms off and one 4500 ms, so the squares add up to
    // 27000000, a quarter of that is 6750000 and its root 2598 ms.
    CalcConsistency(&Race);
    const TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    EXPECT_EQ(Cars.AvgeLap.GetValue(1), 21500);
    EXPECT_EQ(Cars.AvgeLap5.GetValue(1), 21500);
    EXPECT_EQ(Cars.AvgeLap10.GetValue(1), 21500);
    EXPECT_NEAR(Cars.Consistency0.GetValue(1), 2.598, 0.0005);
    EXPECT_DOUBLE_EQ(Cars.Consistency1.GetValue(1), 0.0);
    EXPECT_DOUBLE_EQ(Cars.Consistency2.GetValue(1), 0.0);
    // Three laps of 10001 ms: 30003 / 3 truncated.
    TResizeRunRace Odd;
    SetLaps(Odd, {10000, 10001, 10002}, 10000);
    GetAverageAndSuspectLaps(&Odd);
    EXPECT_EQ(Odd.Drivers[0]->AvgeLap.GetValue(1), 10001);
}

// An enduro car's team driver: each of his crossings less the car's latest crossing before it.
TEST_F(LapStatisticsTest, ATeamDriversLapsRunFromTheCarsLatestCrossingBeforeEach)
{
    TResizeRunRace Race;
    Race.Method = QChar(RACE_METHOD_ENDURO);
    // The car crosses at 1, 21, 41, 61 and 81 s.
    SetLaps(Race, {20000, 20000, 20000, 20000}, 20000);
    Race.Drivers.push_back(std::make_unique<TResizeRunRaceDriver>());
    Race.Drivers.push_back(std::make_unique<TResizeRunRaceDriver>());
    struct TCase {
        std::vector<int32_t> Crossings;  // the team driver's, from index 2 on
        std::vector<int32_t> Laps;       // expected, from index 2 on
    };
    // In the second case 30000 is measured from the car's crossing at 21000, and 81000 from 61000,
    // because the car's own crossing at 81000 is not before it. In the third the lap runs from 0
    // and not from the start crossing at 1000, hence 15000 rather than 14000.
    for (const TCase& C : {TCase{{41000, 61000}, {20000, 20000}},
                           TCase{{30000, 81000}, {9000, 20000}},
                           // Nothing of the car's after its start crossing is below 15 s.
                           TCase{{15000}, {15000}},
                           TCase{{}, {}}}) {
        TResizeRunRaceDriver& Team = *Race.Drivers[1];
        // One driver object serves every case, so the crossings of a longer case must not stay
        // behind the end mark of a shorter one.
        Team.RaceTimes.Clear();
        Team.RaceTimes.SetValue(1, 1, 1000);
        for (size_t n = 0; n < C.Crossings.size(); ++n)
            Team.RaceTimes.SetValue(1, int(n) + 2, C.Crossings[n]);
        Team.RaceTimes.SetValue(1, int(C.Crossings.size()) + 2, TIMES_END_MARK);
        const std::unique_ptr<TResizeLongint> Laps = GetLapTimes(Race, 1, 1);
        std::vector<int32_t> Got;
        for (int n = 2; n <= Laps->GetLength(); ++n)
            Got.push_back(Laps->GetValue(n));
        EXPECT_EQ(Got, C.Laps) << C.Crossings.size();
        EXPECT_EQ(Laps->GetValue(1), 0);
    }
    // The car itself: its own laps.
    const std::unique_ptr<TResizeLongint> Own = GetLapTimes(Race, 1, 0);
    // One entry for the first crossing and four laps, so the last lap stands at index 5.
    EXPECT_EQ(Own->GetLength(), 5);
    EXPECT_EQ(Own->GetValue(5), 20000);
    // A car whose laps are all added by hand has no list.
    Race.Drivers[0]->ManualLaps.SetValue(1, 4);
    EXPECT_EQ(GetLapTimes(Race, 1, 1)->GetLength(), 0);
}

// Adds one race row, puts it into the running order and makes it the next race, so CheckIfClash
// can be asked about it with 1 or, as the next race, with 0. Status lines are kept as text, a bar
// and the options.
class FrequencyClashTest : public LapStatisticsTest {
protected:
    void SetUp() override
    {
        LapStatisticsTest::SetUp();
        LivePreferences->OptionsFrequencies = true;
        LivePreferences->FrequencyAllowedDiff = 0.02;
        RaceData->Name.SetValue(1, QStringLiteral("Buggy "));
        RaceData->Group.SetValue(1, QLatin1Char('A'));
        OverallRaces->RacePointer.SetValue(1, 1);
        OverallRaces->RoundNo.SetValue(1, 1);
        OverallRaceNumber = 1;
        FStatus.emplace(StatusBarMessageRoutine,
                        [this](const QString& Text, const QString& Options) { Status << Text + QLatin1Char('|') + Options; });
    }
    void TearDown() override
    {
        FStatus.reset();
        LapStatisticsTest::TearDown();
    }
    static void SetDriver(int Slot, const QString& Frequency, int32_t Band = 0)
    {
        RaceEntries->Name.SetValue(1, Slot, QStringLiteral("Driver %1").arg(Slot));
        RaceEntries->FreqBand1.SetValue(1, Slot, Band);
        RaceEntries->Frequencies.SetValue(1, Slot, 1, Frequency);
    }

    QStringList Status;
    std::optional<TScopedSeam<TStatusBarMessageRoutine>> FStatus;
};

TEST_F(FrequencyClashTest, PairsClashByTextEmptinessOrCloseness)
{
    struct TCase {
        QString A, B;
        bool Clash;
    };
    // 27.265 is 0.01 away, less than the allowed 0.02, and clashes; 27.275 is the full 0.02 away
    // and does not. Spaces around a frequency do not count, and an empty one clashes with one that
    // is set.
    for (const TCase& C : {TCase{QStringLiteral(" 27.255 "), QStringLiteral("27.255"), true},
                           TCase{QString(), QStringLiteral("27.255"), true},
                           TCase{QStringLiteral("27.255"), QStringLiteral("27.265"), true},
                           TCase{QStringLiteral("27.255"), QStringLiteral("27.275"), false}}) {
        SetDriver(1, C.A);
        SetDriver(2, C.B);
        TResizeBoolean Marks(false);
        // A mark left over on a slot without a driver: the check has to clear it, not just add its
        // own.
        Marks.SetValue(5, true);
        EXPECT_EQ(CheckIfClash(1, &Marks), C.Clash ? 65536 + 1 : 0) << C.A.toStdString() << "/" << C.B.toStdString();
        EXPECT_EQ(Marks.GetValue(1), C.Clash);
        EXPECT_EQ(Marks.GetValue(2), C.Clash);
        EXPECT_FALSE(Marks.GetValue(5));
    }
}

TEST_F(FrequencyClashTest, OpenRadiosAndLoneDriversNeverClash)
{
    SetDriver(1, QStringLiteral("27.255"));
    EXPECT_EQ(CheckIfClash(1, nullptr), 0);
    SetDriver(2, QStringLiteral("27.255"), -1);
    EXPECT_EQ(CheckIfClash(1, nullptr), 0);
    LivePreferences->OptionsFrequencies = false;
    // Both drivers now share a frequency and have band 0, which clashes in the test above, so only
    // the switched-off option explains the 0.
    SetDriver(2, QStringLiteral("27.255"));
    EXPECT_EQ(CheckIfClash(0, nullptr), 0);
    EXPECT_TRUE(NextRaceClashFree);
}

TEST_F(FrequencyClashTest, AClashInTheNextRaceIsReportedAndStopsItBeingClashFree)
{
    SetDriver(1, QStringLiteral("27.255"));
    SetDriver(2, QStringLiteral("27.255"));
    EXPECT_EQ(CheckIfClash(0, nullptr), 65536 + 1);
    EXPECT_FALSE(NextRaceClashFree);
    EXPECT_EQ(Status, QStringList{QStringLiteral("Clash of Frequency in Race: Buggy group A|H")});
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    EXPECT_EQ(Dialogs.Requests()[0].Text, QStringLiteral("Next race to be run contains frequency clashes!"));
    // The flag is not left at false: the next check without a clash sets it again.
    SetDriver(2, QStringLiteral("27.275"));
    EXPECT_EQ(CheckIfClash(0, nullptr), 0);
    EXPECT_TRUE(NextRaceClashFree);
}

}  // namespace
