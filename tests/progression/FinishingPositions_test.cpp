/*
 * Checks how the cars of a race are put in order. The tests fill the slot columns of a race, set
 * the preferences and the running state that the ranking depends on, call GetPos, and compare the
 * two columns it writes: places over all cars, and places within a class group. GetPos1 is tested
 * alike for the times of a single lap column, and GetFirstLap for its answer of 0 or 1 by method
 * and round. Preferences and RaceRunningState are shared by the calls, so they must be set before
 * each ranking that uses them.
 */
#include "progression/FinishingPositions.h"

#include "kit/tvAutoArrays.h"
#include "model/MeetingStateTest.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"

#include <gtest/gtest.h>
#include <functional>
#include <vector>

namespace {

using FinishingPositionsTest = TMeetingStateTest;

// Fields left out are 0: {7, 90000, 0, 1} is 7 laps in 90000 with one manual lap, and {} is a car
// with neither laps nor time.
struct TCar {
    int32_t Laps = 0;
    int32_t Time = 0;
    int32_t OtherClass = 0;
    int32_t Manual = 0;
    int32_t EstimateLaps = 0;
    int32_t EstimateTime = 0;
};

struct TRaceCase {
    const char* Title;
    char Method;
    bool SuperPole;
    // Caps the laps counted in the 'Q' cases. At 3, a car with 7 laps in 90000 counts 3 and loses
    // to 3 laps in 80000. SuperPole lowers the count to one for every car. Manual laps are added
    // after the cap, so 3 + 1 = 4 wins again.
    uint16_t FastestLaps;
    // Estimates are used only when this is 'E' and UseEstimates is set. Then estimates of 10 and 9
    // laps beat a car without an estimate on its real 4; otherwise the real laps 5, 4 and 3
    // decide.
    char Staggered;
    bool UseEstimates;
    bool AddManual;
    std::vector<TCar> Cars;
    // Places over all cars. Cars that cannot be placed carry on the count in slot order with a
    // minus sign: when cars 3 and 2 are first and second, cars 1 and 4 get -3 and -4. The number
    // is a rank, not the slot.
    std::vector<int> Positions;
    // Places counted apart for cars with OtherClass 0 and for those with any other value, so
    // values 1 and 2 share one count. An unplaced car gets -1 here, whatever its rank.
    std::vector<int> Positions2;
};

void FillCars(TResizeRunRace& Race, const std::vector<TCar>& Cars)
{
    TResizeRunRaceDriver& D = *Race.Drivers[0];
    for (int Slot = 1; Slot <= int(Cars.size()); ++Slot) {
        // Slots count from 1 and the vector from 0, so the first car listed goes into slot 1.
        const TCar& C = Cars[size_t(Slot - 1)];
        // Even an empty {} car gets a name, so it stands for a driver who has not yet been timed
        // rather than for an unused slot.
        D.Name.SetValue(Slot, QStringLiteral("Driver %1").arg(Slot));
        D.LapsDone.SetValue(Slot, C.Laps);
        D.FinalTime.SetValue(Slot, C.Time);
        D.InAnotherClass.SetValue(Slot, C.OtherClass);
        D.ManualLaps.SetValue(Slot, C.Manual);
        D.EstimateLaps.SetValue(Slot, C.EstimateLaps);
        D.EstimateTime.SetValue(Slot, C.EstimateTime);
    }
}

std::vector<int> Column(const TResizeInteger& Values, int Count)
{
    std::vector<int> Result;
    for (int Slot = 1; Slot <= Count; ++Slot)
        Result.push_back(Values.GetValue(Slot));
    return Result;
}

TEST_F(FinishingPositionsTest, RanksSmallRaces)
{
    const TRaceCase Cases[] = {
        {"equal laps: lower time, equal times to the lower slot", 'G', false, 3, 'N', false, false,
         {{5, 60000}, {5, 60000}, {6, 70000}, {5, 59999}}, {3, 4, 1, 2}, {3, 4, 1, 2}},
        {"fastest laps: 7 and 3 laps both count 3", 'Q', false, 3, 'N', false, false,
         {{7, 90000}, {3, 80000}, {2, 50000}, {}}, {2, 1, 3, -4}, {2, 1, 3, -1}},
        {"super pole: every car counts one lap", 'Q', true, 3, 'N', false, false,
         {{5, 30000}, {1, 29000}, {3, 31000}, {}}, {2, 1, 3, -4}, {2, 1, 3, -1}},
        {"manual laps count after the cap", 'Q', false, 3, 'N', false, true,
         {{7, 90000, 0, 1}, {3, 80000}, {}, {}}, {1, 2, -3, -4}, {1, 2, -1, -1}},
        {"manual laps ignored unless asked", 'Q', false, 3, 'N', false, false,
         {{7, 90000, 0, 1}, {3, 80000}, {}, {}}, {2, 1, -3, -4}, {2, 1, -1, -1}},
        {"laps without time never placed; time without laps last", 'G', false, 3, 'N', false, false,
         {{5, 0}, {0, 5000}, {3, 40000}, {}}, {-3, 2, 1, -4}, {-1, 2, 1, -1}},
        {"staggered by estimates; no estimate yet uses real laps", 'G', false, 3, 'E', true, false,
         {{3, 30000, 0, 0, 10, 100000}, {4, 35000}, {5, 50000, 0, 0, 9, 95000}, {}}, {1, 3, 2, -4}, {1, 3, 2, -1}},
        {"staggered by actual laps", 'G', false, 3, 'N', true, false,
         {{3, 30000, 0, 0, 10, 100000}, {4, 35000}, {5, 50000, 0, 0, 9, 95000}, {}}, {3, 2, 1, -4}, {3, 2, 1, -1}},
        {"estimates only when the caller asks", 'G', false, 3, 'E', false, false,
         {{3, 30000, 0, 0, 10, 100000}, {4, 35000}, {5, 50000, 0, 0, 9, 95000}, {}}, {3, 2, 1, -4}, {3, 2, 1, -1}},
        {"other-class cars placed among themselves", 'G', false, 3, 'N', false, false,
         {{10, 300000}, {10, 301000, 1}, {9, 250000}, {8, 1, 2}}, {1, 2, 3, 4}, {1, 1, 2, 2}},
        {"no times at all", 'G', false, 3, 'N', false, false,
         {{}, {3, 0}, {}, {}}, {-1, -2, -3, -4}, {-1, -1, -1, -1}},
        // The crossing that starts a rolling start's clock is its car's first lap at time 0.
        {"rolling start: the car that started the clock leads", 'R', false, 3, 'N', false, false,
         {{1, 0}, {1, 1000}, {0, 0}, {}}, {1, 2, -3, -4}, {1, 2, -1, -1}},
    };
    LivePreferences->MaximumCarsInRace = 4;
    for (const TRaceCase& Case : Cases) {
        SCOPED_TRACE(Case.Title);
        // A new race for each case, so that no position left by the one before can pass for a
        // result.
        TResizeRunRace Race;
        Race.StMth = QLatin1Char(Case.Method);
        Race.SuperPole = Case.SuperPole;
        LivePreferences->FastestLapsNum = Case.FastestLaps;
        LivePreferences->SortStaggeredRaces = QLatin1Char(Case.Staggered);
        FillCars(Race, Case.Cars);
        GetPos(0, Case.AddManual, Case.UseEstimates, &Race);
        EXPECT_EQ(Column(Race.Drivers[0]->RacePosition, 4), Case.Positions);
        EXPECT_EQ(Column(Race.Drivers[0]->RacePosition2, 4), Case.Positions2);
    }
}

TEST_F(FinishingPositionsTest, OtherClassCarsAtOrBelowTheThresholdCountInThisClass)
{
    LivePreferences->MaximumCarsInRace = 3;
    TResizeRunRace Race;
    FillCars(Race, {{10, 300000, 1}, {9, 290000}, {9, 295000, 1}});
    GetPos(1, false, false, &Race);
    // The leader is at the threshold, so it keeps its place among this class's cars.
    EXPECT_EQ(Column(Race.Drivers[0]->RacePosition, 3), (std::vector<int>{1, 2, 3}));
    // Car 1 is first overall, which is not above the threshold of 1, so it counts in this class
    // and moves car 2 to second. Car 3 is third overall and starts the other group's count at 1.
    EXPECT_EQ(Column(Race.Drivers[0]->RacePosition2, 3), (std::vector<int>{1, 2, 1}));
}

TEST_F(FinishingPositionsTest, NamedSlotsBeyondTheMaximumTakePart)
{
    LivePreferences->MaximumCarsInRace = 2;
    TResizeRunRace Race;
    FillCars(Race, {{5, 50000}, {}, {}, {6, 60000}});
    GetPos(0, false, false, &Race);
    // Slots 3 and 4 lie beyond the maximum of 2 but are ranked too: car 4 leads with 6 laps, car 1
    // follows, and the untimed cars 2 and 3 come out as -3 and -4.
    EXPECT_EQ(Column(Race.Drivers[0]->RacePosition, 4), (std::vector<int>{2, -3, -4, 1}));
}

TEST_F(FinishingPositionsTest, PracticeByAverageLapPutsCarsWithoutOneLastInSlotOrder)
{
    LivePreferences->MaximumCarsInRace = 4;
    TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
    const int32_t Averages[] = {0, 30000, 0, 25000};
    for (int Slot = 1; Slot <= 4; ++Slot) {
        D.AvgeLap.SetValue(Slot, Averages[Slot - 1]);
        D.LapsDone.SetValue(Slot, 10 - Slot);  // not used while practice ranks by average
        D.FinalTime.SetValue(Slot, 1000 * Slot);
    }
    RaceRunningState = RUNNING_OPEN_PRACTICE;
    // The last argument asks for ranking by average lap, which takes effect in practice. 25000
    // puts car 4 first and 30000 car 2 second; cars 1 and 3 have no average and get 3 and 4, here
    // without a minus sign.
    GetPos(0, true, false, CurrentRunRace, nullptr, 0, true);
    EXPECT_EQ(Column(D.RacePosition, 4), (std::vector<int>{3, 2, 4, 1}));

    // The same race outside practice goes by laps.
    RaceRunningState = RUNNING_RACE;
    // The arguments are the same as above; only the running state differs, so now the laps 9, 8, 7
    // and 6 decide.
    GetPos(0, true, false, CurrentRunRace, nullptr, 0, true);
    EXPECT_EQ(Column(D.RacePosition, 4), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(FinishingPositionsTest, PracticeByClassRanksTheCarsOfThatClassOnly)
{
    LivePreferences->MaximumCarsInRace = 4;
    LivePreferences->PracticeSortLapsNo = 3;
    TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
    const char* Classes[] = {"Buggy", "Truggy", "Buggy", "Buggy"};
    const int32_t Consecutive[] = {90000, 80000, 85000, 95000};
    const int32_t NonConsecutive[] = {70000, 60000, 88000, 65000};
    TResizeString ClassList;
    for (int Slot = 1; Slot <= 4; ++Slot) {
        D.PracticeClass.SetValue(Slot, QString::fromLatin1(Classes[Slot - 1]));
        ClassList.SetValue(Slot, QString::fromLatin1(Classes[Slot - 1]));
        D.BestLapsConsecutive.SetValue(Slot, Consecutive[Slot - 1]);
        D.BestLapsNonConsecutive.SetValue(Slot, NonConsecutive[Slot - 1]);
    }
    RaceRunningState = RUNNING_CONTROLLED_PRACTICE;

    LivePreferences->PracticeBestLapsConsecutive = true;
    // The 1 picks car 1's entry in ClassList, Buggy. Among cars 1, 3 and 4 the times 90000, 85000
    // and 95000 give places 2, 1 and 3; car 2 is a Truggy and gets -4 in spite of the lowest time.
    GetPos(0, false, false, CurrentRunRace, &ClassList, 1);
    EXPECT_EQ(Column(D.RacePosition, 4), (std::vector<int>{2, -4, 1, 3}));

    LivePreferences->PracticeBestLapsConsecutive = false;
    // Car 2's entry is Truggy and no other car has that class, so it is first and the Buggy cars
    // follow unplaced in slot order.
    GetPos(0, false, false, CurrentRunRace, &ClassList, 2);
    EXPECT_EQ(Column(D.RacePosition, 4), (std::vector<int>{-2, 1, -3, -4}));

    // Car 0: each car against its own entry, so every car is ranked.
    GetPos(0, false, false, CurrentRunRace, &ClassList, 0);
    // Both classes are ranked together by the non-consecutive times: 60000, 65000, 70000 and 88000
    // for cars 2, 4, 1 and 3.
    EXPECT_EQ(Column(D.RacePosition, 4), (std::vector<int>{3, 1, 4, 2}));

    // Without a list nobody is placed in practice.
    GetPos(0, false, false, CurrentRunRace);
    EXPECT_EQ(Column(D.RacePosition, 4), (std::vector<int>{-1, -2, -3, -4}));
}

TEST_F(FinishingPositionsTest, OrderAtOneLapColumn)
{
    LivePreferences->MaximumCarsInRace = 5;
    TResizeRunRace Race;
    TResizeRunRaceDriver& D = *Race.Drivers[0];
    const int32_t Laps[] = {2, 0, 1, 1, 3};
    const int32_t Times[] = {5000, 4000, 3000, 999999, 3000};
    for (int Slot = 1; Slot <= 5; ++Slot) {
        D.LapsDone.SetValue(Slot, Laps[Slot - 1]);
        D.RaceTimes.SetValue(Slot, 1, Times[Slot - 1]);
    }
    GetPos1(1, &Race);
    // The time in the column decides, not the lap total: cars 3 and 5 tie at 3000 and the lower
    // slot wins, then comes car 1 with 5000. Car 2 has no laps and car 4 stands at 999999, so both
    // are left unplaced.
    EXPECT_EQ(Column(D.Position1, 5), (std::vector<int>{3, -4, 1, -5, 2}));
}

TEST_F(FinishingPositionsTest, FirstLapOfHeatsAndFinals)
{
    struct TCase {
        char Method;
        uint8_t Round;
        uint16_t FinalsStart;
        uint16_t Expected;
    };
    // With 15 rounds in all, round 16 is past the last one and the answer follows FinalsStart. In
    // rounds 1 to 3 the methods 'Q', 'S' and 'U' give 0 even with FinalsStart at 1, while 'R'
    // gives 1.
    const TCase Cases[] = {
        {'Q', 1, 1, 0}, {'S', 2, 1, 0}, {'U', 3, 1, 0}, {'R', 1, 1, 1}, {'G', 1, 0, 0},
        {'Q', 16, 1, 1}, {'S', 16, 0, 0}, {'R', 16, 1, 1},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Method << int(Case.Round));
        TResizeRunRace Race;
        Race.StMth = QLatin1Char(Case.Method);
        Race.RndNo = Case.Round;
        Race.TotRnds = 15;
        Race.FinalsStart = Case.FinalsStart;
        EXPECT_EQ(GetFirstLap(&Race), Case.Expected);
    }
}

TEST_F(FinishingPositionsTest, FirstLapOfTheNextRaceReadsItsRaceRow)
{
    SetUpSmallMeeting();
    // Without a race argument the values come from the meeting's tables. Round 16 is set so that
    // FinalsStart decides, and the answer moves from 0 to 1 with it.
    OverallRaces->RoundNo.SetValue(1, int32_t(16));
    RaceData->FinalsStart.SetValue(1, 0);
    EXPECT_EQ(GetFirstLap(), 0);
    RaceData->FinalsStart.SetValue(1, 1);
    EXPECT_EQ(GetFirstLap(), 1);
}

TEST_F(FinishingPositionsTest, ARankingAskedAgainFollowsEveryChangeOfWhatItRanksOrWhatTheCarsHold)
{
    LivePreferences->MaximumCarsInRace = 3;
    TResizeRunRace Race;
    TResizeRunRaceDriver& D = *Race.Drivers[0];
    FillCars(Race, {{5, 60000}, {5, 59000}, {4, 50000}});
    GetPos(0, false, false, &Race);
    // An assert, because the cases below change this same race step by step and mean nothing if
    // the starting order is wrong.
    ASSERT_EQ(Column(D.RacePosition, 3), std::vector<int>({2, 1, 3}));
    struct TCase {
        const char* Title;
        int Threshold;
        // Changes add up from case to case, so the cases hold only in the order listed: a new one
        // in the middle shifts the expected places of those after it.
        std::function<void()> Change;
        std::vector<int> Positions;
        std::vector<int> Positions2;
    };
    // Car 1, by then in another class, is second overall. Threshold 2 therefore takes it back into
    // this class's count, and {1, 2, 1} becomes {2, 3, 1}.
    constexpr int RaisedThreshold = 2;
    const TCase Cases[] = {
        {"nothing changed", 0, [] {}, {2, 1, 3}, {2, 1, 3}},
        {"a lap more for the third car", 0, [&D] { D.LapsDone.SetValue(3, 6); D.FinalTime.SetValue(3, 61000); }, {3, 2, 1}, {3, 2, 1}},
        {"the first car's lap sooner", 0, [&D] { D.FinalTime.SetValue(1, 57000); }, {2, 3, 1}, {2, 3, 1}},
        {"positions written over elsewhere", 0, [&D] { D.RacePosition.SetValue(1, 9); D.RacePosition2.Clear(); }, {2, 3, 1}, {2, 3, 1}},
        {"the first car in another class", 0, [&D] { D.InAnotherClass.SetValue(1, 1); }, {2, 3, 1}, {1, 2, 1}},
        {"another threshold", RaisedThreshold, [] {}, {2, 3, 1}, {2, 3, 1}},
    };
    for (const TCase& Case : Cases) {
        Case.Change();
        // Runs in the "written over" case as well, where nothing that is ranked has changed: the
        // positions must still be put right, so unchanged laps and times alone are no reason to
        // skip the writing.
        GetPos(Case.Threshold, false, false, &Race);
        EXPECT_EQ(Column(D.RacePosition, 3), Case.Positions) << Case.Title;
        EXPECT_EQ(Column(D.RacePosition2, 3), Case.Positions2) << Case.Title;
    }
    // Another race with the very same values gets its own positions written.
    TResizeRunRace Other;
    // The same laps, times and classes as Race holds after the last case. A result remembered by
    // values alone would leave this race's own columns unwritten.
    FillCars(Other, {{5, 57000, 1}, {5, 59000}, {6, 61000}});
    GetPos(RaisedThreshold, false, false, &Other);
    EXPECT_EQ(Column(Other.Drivers[0]->RacePosition, 3), std::vector<int>({2, 3, 1}));
    EXPECT_EQ(Column(Other.Drivers[0]->RacePosition2, 3), std::vector<int>({2, 3, 1}));
}

}  // namespace
