/*
 * Checks when a race result replaces a held best: more laps win whatever the time, equal laps need
 * a shorter time, and a tie changes nothing. One table of cases drives UpdatePB and then UpdatePBD
 * on the same race, each with its own pair of laps and time in RaceEntries.
 */
#include "results/PersonalBests.h"

#include "model/GlobalData.h"
#include "model/MeetingStateTest.h"

#include <gtest/gtest.h>

namespace {

using PersonalBestsTest = TMeetingStateTest;

TEST_F(PersonalBestsTest, MoreLapsOrLessTimeReplacesTheBest)
{
    struct TCase {
        const char* Title;
        int HeldLaps, HeldTime, Laps, Time;
        bool Replaced;
    };
    const TCase Cases[] = {
        {"more laps", 5, 50000, 6, 70000, true},
        {"equal laps, less time", 5, 50000, 5, 49999, true},
        {"a tie keeps the earlier", 5, 50000, 5, 50000, false},
        {"equal laps, more time", 5, 50000, 5, 50001, false},
        {"fewer laps", 5, 50000, 4, 10000, false},
        {"first result", 0, 0, 3, 30000, true},
    };
    TResizeRunRace Race;
    for (const TCase& Case : Cases) {
        Race.Drivers[0]->LapsDone.SetValue(2, Case.Laps);
        Race.Drivers[0]->FinalTime.SetValue(2, Case.Time);
        // Both bests are written anew for each case, since the case before may have replaced them.
        RaceEntries->PbLaps.SetValue(4, 3, Case.HeldLaps);
        RaceEntries->PbTime.SetValue(4, 3, Case.HeldTime);
        RaceEntries->PbdLaps.SetValue(4, 3, Case.HeldLaps);
        RaceEntries->PbdTime.SetValue(4, 3, Case.HeldTime);
        // The car comes first, then the second index of the tables, then the first: 2, 3, 4 reads
        // car 2 and updates place (4, 3).
        UpdatePB(2, 3, 4, Race);
        EXPECT_EQ(RaceEntries->PbLaps.GetValue(4, 3), Case.Replaced ? Case.Laps : Case.HeldLaps) << Case.Title;
        EXPECT_EQ(RaceEntries->PbTime.GetValue(4, 3), Case.Replaced ? Case.Time : Case.HeldTime) << Case.Title;
        // The best of the day is kept apart.
        EXPECT_EQ(RaceEntries->PbdLaps.GetValue(4, 3), Case.HeldLaps) << Case.Title;
        UpdatePBD(2, 3, 4, Race);
        EXPECT_EQ(RaceEntries->PbdLaps.GetValue(4, 3), Case.Replaced ? Case.Laps : Case.HeldLaps) << Case.Title;
        EXPECT_EQ(RaceEntries->PbdTime.GetValue(4, 3), Case.Replaced ? Case.Time : Case.HeldTime) << Case.Title;
    }
}

} // namespace
