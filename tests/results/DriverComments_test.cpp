/*
 * Puts one car through GetDriverCommentString and compares the returned text, printed or spoken,
 * with the one wanted. The function is handed the race itself, while the marks to beat lie in
 * global tables for track records, the fastest time of day and the driver's own bests, so a test
 * prepares both before the call. The fixture fills in one class, one driver and a five-minute
 * race, and the tests change what their rule depends on. A comment begins with a space; an empty
 * string means there is none.
 */
#include "results/DriverComments.h"

#include "meeting/MeetingResultsServices.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "results/ResultsServices.h"
#include "results/TrackRecords.h"

#include "model/MeetingStateTest.h"

#include <optional>

namespace {

// Car 1 of a timed five-minute Buggy race: 10 laps in 300 s unless a case says otherwise.
class DriverCommentsTest : public TMeetingStateTest {
protected:
    // The class name and the five-minute duration are entered alike for the race and its record,
    // so that laps and time decide in the cases below.
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        FServices.emplace(ResultsServices, MeetingLayerResultsServices());
        RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
        RaceEntries->Name.SetValue(1, 1, QStringLiteral("Alice Brown"));
        Race.Name = QStringLiteral("Buggy");
        Race.Rtime = 5;
        Race.DurnMth = 1;
        Race.Drivers[0]->Name.SetValue(1, QStringLiteral("Alice Brown"));
        TrackRecordClasses->SetValue(1, QStringLiteral("Buggy"));
        TrackRecordDurations->SetValue(1, 5);
        TrackRecordLayouts->SetValue(1, QLatin1Char(' '));
        FtdRaceTimes->SetValue(1, 5);
        TrackRecordsLoaded = true;
    }
    void TearDown() override
    {
        TrackRecordsLoaded = false;
        RaceRunningState = RUNNING_NOTHING;
        FServices.reset();
        TMeetingStateTest::TearDown();
    }

    TResizeRunRace Race;

private:
    // An optional lets the services be replaced after the base SetUp has run and released before
    // the base TearDown, rather than for the whole life of the object.
    std::optional<TScopedSeam<TResultsServices>> FServices;
};

// A mark of laps and time; laps -1 is no mark.
struct TMark {
    int Laps = -1;
    int Time = 0;
};

TEST_F(DriverCommentsTest, TheFirstRuleThatHoldsGivesTheComment)
{
    const TMark None;
    // Against the car's usual 10 laps in 300000 ms, Equal is a tie, Beaten is half a second slower
    // over the same laps, and Better has a lap more, so the car cannot reach it.
    const TMark Equal{10, 300000};
    const TMark Beaten{10, 300500};
    const TMark Better{11, 300000};
    // A row reaches a later rule by setting the marks before it to Better or None. Where several
    // marks are Equal or Beaten at once, the wanted text shows which comes first, as Track Record
    // does over the other three. Round 1 still allows a track record but not the other bests, and
    // Printing chooses between the printed and the spoken wording.
    const struct {
        const char* Title;
        int Laps = 10, Time = 300000;
        bool BlackFlag = false, Manual = false;
        int Round = 2;
        TMark Record, Ftd, Pb, Pbd;
        bool Printing = true, CheckDNF = false, Running = false, RecordSwitch = true;
        const char* Want = "";
    } Cases[] = {
        {"nothing held", 10, 300000, false, false, 2, Better, Better, Better, Better, true, false, false, true, ""},
        {"black flag over disqualified", 0, 0, true, true, 2, None, None, None, None, true, false, false, true, " Black Flagged"},
        {"black flag is spoken too", 0, 0, true, false, 2, None, None, None, None, false, false, false, true, " Black Flagged"},
        {"disqualified", 0, 0, false, true, 2, None, None, None, None, true, false, false, true, " Disqualified"},
        {"disqualified is not spoken", 0, 0, false, true, 2, None, None, None, None, false, false, false, true, ""},
        {"an equal time holds the record", 10, 300000, false, false, 2, Equal, Equal, Equal, Equal, true, false, false, true, " Track Record"},
        {"the record spoken", 10, 300000, false, false, 2, Beaten, None, None, None, false, false, false, true, " track record"},
        {"the record in round 1", 10, 300000, false, false, 1, Beaten, Beaten, Beaten, Beaten, true, false, false, true, " Track Record"},
        {"record switched off goes on", 10, 300000, false, false, 2, Beaten, Beaten, None, None, true, false, false, false, " Fastest Time of Day"},
        {"no FTD in round 1", 10, 300000, false, false, 1, None, Beaten, Beaten, Beaten, true, false, false, true, ""},
        {"personal best", 10, 300000, false, false, 2, Better, Better, Beaten, Beaten, true, false, false, true, " Personal Best"},
        {"personal best of the day", 10, 300000, false, false, 2, Better, Better, Better, Beaten, true, false, false, true, " Improved"},
        {"improving while racing", 10, 300000, false, false, 2, None, None, None, Beaten, false, false, true, true, " Improving"},
        {"best of the day spoken after", 10, 300000, false, false, 2, None, None, None, Beaten, false, false, false, true, " Improved"},
        {"did not finish when asked", 10, 200000, false, false, 2, Better, Better, Better, Better, true, true, false, true, " Did not Finish"},
        {"did not finish spoken", 10, 200000, false, false, 2, Better, Better, Better, Better, false, true, false, true, " force finished"},
        {"no DNF unless asked", 10, 200000, false, false, 2, Better, Better, Better, Better, true, false, false, true, ""},
        {"finished the race time", 10, 300000, false, false, 2, Better, Better, Better, Better, true, true, false, true, ""},
    };
    // One Race and one set of tables serve all rows, so each pass writes the inputs again; a value
    // left from the row before could decide the next one.
    for (const auto& Case : Cases) {
        TResizeRunRaceDriver& Cars = *Race.Drivers[0];
        Cars.LapsDone.SetValue(1, Case.Laps);
        Cars.FinalTime.SetValue(1, Case.Time);
        Cars.CarWithDriver.SetValue(1, Case.BlackFlag ? QLatin1Char('B') : QLatin1Char(' '));
        // The disqualified rows combine manual laps and a manual time with zero laps done and a
        // zero final time.
        Cars.ManualLaps.SetValue(1, Case.Manual ? 3 : 0);
        Cars.ManualTimes.SetValue(1, Case.Manual ? 90.5 : 0);
        Race.RndNo = uint8_t(Case.Round);
        // A row without a record also blanks the class name, so the entry no longer matches the
        // race; the best-of-day table is treated the same way.
        TrackRecordClasses->SetValue(1, Case.Record.Laps < 0 ? QString() : QStringLiteral("Buggy"));
        TrackRecordLaps->SetValue(1, Case.Record.Laps);
        TrackRecordTimes->SetValue(1, Case.Record.Time);
        FtdClassNames->SetValue(1, Case.Ftd.Laps < 0 ? QString() : QStringLiteral("Buggy"));
        FtdLaps->SetValue(1, Case.Ftd.Laps);
        FtdTimes->SetValue(1, Case.Ftd.Time);
        RaceEntries->PbLaps.SetValue(1, 1, Case.Pb.Laps);
        RaceEntries->PbTime.SetValue(1, 1, Case.Pb.Time);
        RaceEntries->PbdLaps.SetValue(1, 1, Case.Pbd.Laps);
        RaceEntries->PbdTime.SetValue(1, 1, Case.Pbd.Laps < 0 ? 0 : Case.Pbd.Time);
        RaceRunningState = Case.Running ? RUNNING_RACE : RUNNING_NOTHING;
        // Turning this off silences the record alone: a car that beats both marks then gets the
        // fastest time of day.
        LivePreferences->PrintResultsTR = Case.RecordSwitch;
        EXPECT_EQ(GetDriverCommentString(Race, 1, Case.Printing, false, Case.CheckDNF).toStdString(), std::string(Case.Want))
            << Case.Title;
    }
}

// The race just run is judged on the duration it was run for, which the race start took from the
// running order (its class's heat time where the running order names none): so after its close,
// with the meeting moved on to a race of another length, and as its file reads it back.
TEST_F(DriverCommentsTest, DidNotFinishTakesTheDurationTheRaceWasRunFor)
{
    // Two minutes for the race that was run and ten for the next: the 120000 ms tested below
    // finishes the first but would fall short of the second, which tells the two durations apart.
    RaceData->DefaultHeatTime.SetValue(1, 2);
    RaceData->DefaultHeatTime.SetValue(2, 10);
    RaceData->Name.SetValue(2, QStringLiteral("Truggy"));
    for (int n = 1; n <= 2; ++n) {
        OverallRaces->RacePointer.SetValue(n, n);
        OverallRaces->RoundNo.SetValue(n, 1);
        OverallRaces->RaceTime.SetValue(n, 0);
    }
    OverallRaceNumber = 1;
    TResizeRunRace* Kept = CurrentRunRace;
    CurrentRunRace = &Race;
    Race.Rtime = ResultsCall::GetRaceTime(1, 0);
    ASSERT_EQ(Race.Rtime, 2);
    Race.RndNo = 1;
    TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    Cars.LapsDone.SetValue(1, 5);
    // Both wordings come from the preferences, so the test holds whatever they say; the leading
    // space belongs to the comment.
    const QString DidNotFinish = QLatin1Char(' ') + LivePreferences->PrintResultsTextDNF;
    const QString Spoken = QLatin1Char(' ') + LivePreferences->WavRaceResultsDNF.SpeechText;
    for (const uint16_t Next : {1, 2}) {
        OverallRaceNumber = Next;
        Cars.FinalTime.SetValue(1, 48000);
        EXPECT_EQ(GetDriverCommentString(Race, 1, true, false, true), DidNotFinish) << "next race " << Next;
        EXPECT_EQ(GetDriverCommentString(Race, 1, false, false, true), Spoken) << "next race " << Next;
        Cars.FinalTime.SetValue(1, 120000);
        EXPECT_EQ(GetDriverCommentString(Race, 1, true, false, true), QString()) << "next race " << Next;
    }
    CurrentRunRace = Kept;
}

// A qualifying result is each car's best run of consecutive laps, not the time it stopped: no car
// of such a race "did not finish".
TEST_F(DriverCommentsTest, AQualifyingResultIsNoFinish)
{
    // With no record for the class, and round 1 ruling out the other bests, 61 s of a five-minute
    // race leaves only the did-not-finish comment.
    TrackRecordClasses->SetValue(1, QString());
    TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    Cars.LapsDone.SetValue(1, 3);
    Cars.FinalTime.SetValue(1, 61000);
    Race.RndNo = 1;
    // The plain race shows first that these laps and this time do earn the comment; QulLaps and
    // SuperPole are then set one at a time, since either alone must suppress it.
    EXPECT_EQ(GetDriverCommentString(Race, 1, true, false, true), QLatin1Char(' ') + LivePreferences->PrintResultsTextDNF);
    Race.QulLaps = 3;
    EXPECT_EQ(GetDriverCommentString(Race, 1, true, false, true), QString());
    Race.QulLaps = 0;
    Race.SuperPole = true;
    EXPECT_EQ(GetDriverCommentString(Race, 1, true, false, true), QString());
}

TEST_F(DriverCommentsTest, EstimatesAreJudgedWhenAsked)
{
    // The car has done 3 laps in 60 s and is estimated at 12 laps in 300 s, against a record of 11
    // laps in 290 s. More laps win even in a longer time, so the estimate takes the record, while
    // the laps done so far earn nothing.
    TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    Race.RndNo = 2;
    Cars.LapsDone.SetValue(1, 3);
    Cars.FinalTime.SetValue(1, 60000);
    Cars.EstimateLaps.SetValue(1, 12);
    Cars.EstimateTime.SetValue(1, 300000);
    TrackRecordLaps->SetValue(1, 11);
    TrackRecordTimes->SetValue(1, 290000);
    EXPECT_EQ(GetDriverCommentString(Race, 1, true, true, false), QStringLiteral(" Track Record"));
    EXPECT_EQ(GetDriverCommentString(Race, 1, true, false, false), QString());
}

} // namespace
