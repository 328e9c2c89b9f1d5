/*
 * Checks how a car's best laps are worked out from its row of crossing times, where a negative
 * time closes a run. One test feeds a table of crossings column by column through
 * TakePracticeCrossing and reads back the four results kept for the car; the other asks
 * PracticeLapAt for the lap that ends at a given column. Both use car row 1 and times in
 * milliseconds.
 */
#include "race/PracticeBestLaps.h"

#include "model/RunRaceTables.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TPracticeBestsCase {
    const char* Name;
    // Crossing times (ms) of one car, a negative value ending a run.
    std::vector<int32_t> Crossings;
    // How many laps each of the two sums takes. One lap with N at 2 leaves both sums at
    // NO_LAP_TIME.
    int N;
    int32_t BestLap;
    // The column of the crossing that ends the best lap, end markers counted: in 10000, 40000,
    // 68000, -1, 3000, 28000 the lap of 25000 is number 5.
    int32_t BestLapNo;
    int32_t Consecutive;
    int32_t NonConsecutive;
};

// Every crossing taken in turn, as the screen and the file reader do.
TEST(PracticeBestLapsTest, ALapRunsFromOneCrossingToTheNextWithinARun)
{
    const TPracticeBestsCase Cases[] = {
        {"first crossing only", {5000}, 2, NO_LAP_TIME, 0, NO_LAP_TIME, NO_LAP_TIME},
        {"first lap is a lap", {5000, 19357, 40000}, 2, 14357, 1, 35000, 35000},
        {"fewer laps than the run", {1000, 21000}, 2, 20000, 1, NO_LAP_TIME, NO_LAP_TIME},
        {"a missed crossing is one long lap", {1000, 21000, 61000, 80000}, 2, 19000, 3, 59000, 39000},
        {"shortest laps apart", {5000, 19357, 35552, 66000, 81000, 97500}, 2, 14357, 1, 30552, 29357},
        {"best of one lap", {5000, 19357, 35552}, 1, 14357, 1, 14357, 14357},
        {"no lap across the end of a run", {10000, 40000, 68000, -1, 3000, 28000, 54000}, 2, 25000, 5, 51000, 51000},
        {"a later run slower", {10000, 30000, 50000, -1, 2000, 42000, 82000}, 2, 20000, 1, 40000, 40000},
    };
    for (const TPracticeBestsCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TResizeRunRaceDriver Cars;
        for (int Column = 0; Column < int(Case.Crossings.size()); ++Column) {
            // The call is given a column and no time, so the crossing has to stand in the table
            // first.
            Cars.RaceTimes.SetValue(1, Column, Case.Crossings[size_t(Column)]);
            TakePracticeCrossing(Cars, 1, Column, Case.N);
        }
        EXPECT_EQ(Cars.BestLap.GetValue(1), Case.BestLap);
        EXPECT_EQ(Cars.BestLapNo.GetValue(1), Case.BestLapNo);
        EXPECT_EQ(Cars.BestLapsConsecutive.GetValue(1), Case.Consecutive);
        EXPECT_EQ(Cars.BestLapsNonConsecutive.GetValue(1), Case.NonConsecutive);
    }
}

TEST(PracticeBestLapsTest, NoLapEndsAtTheFirstCrossingOrAtAnEndMarker)
{
    TResizeRunRaceDriver Cars;
    const std::vector<int32_t> Crossings = {5000, 19357, -1, 3000, 9000};
    for (int Column = 0; Column < int(Crossings.size()); ++Column)
        Cars.RaceTimes.SetValue(1, Column, Crossings[size_t(Column)]);
    EXPECT_FALSE(PracticeLapAt(Cars.RaceTimes, 1, 0));
    EXPECT_EQ(PracticeLapAt(Cars.RaceTimes, 1, 1), 14357);
    EXPECT_FALSE(PracticeLapAt(Cars.RaceTimes, 1, 2));
    EXPECT_FALSE(PracticeLapAt(Cars.RaceTimes, 1, 3));
    EXPECT_EQ(PracticeLapAt(Cars.RaceTimes, 1, 4), 6000);
}

}  // namespace
