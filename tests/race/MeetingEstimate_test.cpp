/*
 * Checks the estimated end of a race meeting, the schedule built by the same calculation and the
 * report of schedule errors. The fixture fills the global race, class and preference tables, sets
 * the clock to noon and clears the globals afterwards. The tests change the values they need, then
 * compare returned times, stored schedule times or dialog text with results worked out by hand.
 * Times of day are seconds since midnight; for a meeting not yet started the estimate is a plain
 * duration instead.
 */
#include "race/MeetingEstimate.h"

#include "kit/tvClock.h"
#include "kit/tvDialogs.h"
#include "model/GlobalData.h"
#include "progression/RaceTexts.h"
#include "race/Countdown.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr double Noon = 12 * 3600.0;

// A meeting of Races races of one class, each 5 minutes long, in rounds of RacesPerRound; the
// clock at noon.
class MeetingEstimateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateGlobalData();
        ResetCountdown();
        RaceData->Name.SetValue(1, QStringLiteral("Buggy 2WD"));
        RaceData->Group.SetValue(1, QChar(u'A'));
        RaceData->Gap.SetValue(1, int32_t(0));
        TPreferences& P = *LivePreferences;
        // Allows 30 s on top of each race's own time, so a 5 minute race counts as 330 s in the
        // expected sums.
        P.MaximumLastLap = 30;
        P.GapBetweenRounds = {0, 0, 0, 0, 0};
        P.GapDefault = 0;
        P.FirstDayRounds = 0;
        MeetingDataLoaded = true;
    }
    // The race counters, start time and running state are globals that SetUp does not reset, so a
    // value left here would leak into the next test. Race number 0 and start -1 are the state of a
    // meeting not yet started.
    void TearDown() override
    {
        ResetCountdown();
        MeetingDataLoaded = false;
        MeetingScheduleSet = false;
        OverallRaceNumber = 0;
        MeetingRaces = 0;
        RaceMinutesRun = 0;
        MeetingStartSeconds = -1;
        RaceRunningState = RUNNING_NOTHING;
        FreeGlobalData();
    }

    static void SetUpRaces(int Races, int RacesPerRound)
    {
        for (int i = 1; i <= Races; ++i) {
            OverallRaces->RacePointer.SetValue(i, int32_t(1));
            // Integer division puts consecutive races in one round: with 2 a round, race 2 gives
            // (2 - 1) / 2 + 1 = 1 and race 3 gives 2. RacesPerRound must not be 0.
            OverallRaces->RoundNo.SetValue(i, int32_t((i - 1) / RacesPerRound + 1));
            OverallRaces->RaceTime.SetValue(i, int32_t(5));
        }
    }

    const TScopedTestClock Clock{QDateTime(QDate(2026, 5, 2), QTime(12, 0))};
};

TEST_F(MeetingEstimateTest, TheFinishAddsTheRacesLeftWithTheAverageTimeBetweenRaces)
{
    SetUpRaces(5, 5);
    OverallRaces->RaceTime.SetValue(5, int32_t(8));
    RaceData->Gap.SetValue(1, int32_t(60));
    RaceData->GapMinsSecs.SetValue(1, QChar(u'S'));
    // Two races run, ten minutes of racing in the fourteen since the start: 120 s a race besides.
    OverallRaceNumber = 3;
    MeetingRaces = 2;
    RaceMinutesRun = 10;
    MeetingStartSeconds = int32_t(Noon) - 840;
    uint16_t RacesLeft = 0;
    // Races 3 to 5 are left, 5 + 5 + 8 = 18 minutes, each with the 120 s average and 30 s for the
    // last lap. The class gap stays out because the last argument is false.
    EXPECT_DOUBLE_EQ(CalculateEstimatedCompletion(false, RacesLeft, false), Noon + 3 * (120 + 30) + 18 * 60);
    EXPECT_EQ(RacesLeft, 3);
    // With the gaps: the class's 60 s before each race after the next.
    EXPECT_DOUBLE_EQ(CalculateEstimatedCompletion(false, RacesLeft, true), Noon + 3 * (120 + 30) + 18 * 60 + 2 * 60);

    // Results of race 3 open: the estimate starts at race 4.
    RaceRunningState = RUNNING_RACE_FINISHED;
    // Only 5 + 8 = 13 minutes remain, while the average is still 120 s because MeetingRaces has
    // not changed.
    EXPECT_DOUBLE_EQ(CalculateEstimatedCompletion(false, RacesLeft, false), Noon + 2 * (120 + 30) + 13 * 60);
    EXPECT_EQ(RacesLeft, 2);
}

TEST_F(MeetingEstimateTest, BeforeTheFirstRaceTheEstimateIsADurationWithGapsAndStarts)
{
    SetUpRaces(4, 2);
    LivePreferences->GapDefault = 2;
    LivePreferences->GapDefaultMins = QChar(u'M');
    // The gap arrays go together by index: the second entries say round 2, 10, minutes. Race 3
    // opens that round.
    LivePreferences->GapBetweenRoundNum = {0, 2, 0, 0, 0};
    LivePreferences->GapBetweenRounds = {0, 10, 0, 0, 0};
    LivePreferences->GapBetweenRoundsMinsSecs = {u'M', u'M', u'M', u'M', u'M'};
    // Race 2 a staggered start of 4 cars, (0.75 + 2.5) s each; race 4, of another class, a set
    // spread of 12 s.
    RaceData->Name.SetValue(2, QStringLiteral("Truck"));
    RaceData->Gap.SetValue(2, int32_t(0));
    OverallRaces->RacePointer.SetValue(4, int32_t(2));
    for (const int Race : {2, 4})
        OverallRaces->StartMethod.SetValue(Race, QChar(u'S'));
    RaceData->StaggeredUseSpread.SetValue(1, false);
    RaceData->StaggeredGap.SetValue(1, 0.75);
    RaceData->StaggeredUseSpread.SetValue(2, true);
    RaceData->StaggeredSpread.SetValue(2, int32_t(12));
    // The number of named entries sets the length of race 2's staggered start: 4 * 3.25 = 13 s.
    // Race 4 needs no entries for its fixed 12 s.
    for (int Slot = 1; Slot <= 4; ++Slot)
        RaceEntries->Name.SetValue(2, Slot, QStringLiteral("Driver %1").arg(Slot));
    uint16_t RacesLeft = 0;
    const double Race = 5 * 60 + 30;
    // Gap before race 2 the default; before race 3 the round's 10 minutes instead; race 4 again.
    const double Expected = 4 * Race + 120 + 600 + 120 + 13 + 12;
    // The gaps count here although the last argument is false, and noon is not added: 1320 + 840 +
    // 25 = 2185 s.
    EXPECT_DOUBLE_EQ(CalculateEstimatedCompletion(false, RacesLeft, false), Expected);
    EXPECT_EQ(RacesLeft, 4);
}

TEST_F(MeetingEstimateTest, ATwoDayMeetingEndsWithTheLastRoundOfTheFirstDay)
{
    SetUpRaces(6, 2);
    LivePreferences->FirstDayRounds = 2;
    uint16_t RacesLeft = 0;
    // Rounds 1 and 2 hold races 1 to 4, so the time stops there, while RacesLeft still counts both
    // days.
    EXPECT_DOUBLE_EQ(CalculateEstimatedCompletion(false, RacesLeft, false), 4 * (5 * 60 + 30));
    EXPECT_EQ(RacesLeft, 6);
}

TEST_F(MeetingEstimateTest, NoEstimateWithoutARunningMeeting)
{
    SetUpRaces(2, 2);
    struct TCase {
        const char* Name;
        std::function<void()> Prepare;
    };
    const TCase Cases[] = {
        {"no meeting", [] { MeetingDataLoaded = false; }},
        {"no class", [] { RaceData->Name.SetValue(1, QString()); }},
        {"meeting over", [] { OverallRaceNumber = 3; }},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Case.Prepare();
        // Starts at 9 so that the 0 expected below proves the call wrote it.
        uint16_t RacesLeft = 9;
        EXPECT_EQ(CalculateEstimatedCompletion(false, RacesLeft, false), -1.0);
        EXPECT_EQ(RacesLeft, 0);
        // Undoes whichever change the case made, so the next one fails to get an estimate for its
        // own reason alone.
        MeetingDataLoaded = true;
        RaceData->Name.SetValue(1, QStringLiteral("Buggy 2WD"));
        OverallRaceNumber = 0;
    }
}

TEST_F(MeetingEstimateTest, ARecalculatedScheduleStartsAtTheScheduleStartAndIsEnforced)
{
    SetUpRaces(3, 3);
    RaceData->Gap.SetValue(1, int32_t(1));
    RaceData->GapMinsSecs.SetValue(1, QChar(u'M'));
    TPreferences& P = *LivePreferences;
    P.ScheduleStartHour = 12;
    P.ScheduleStartMinute = 30;
    P.ScheduleEnforce = true;
    // A meeting part run: the schedule still starts at the schedule start.
    OverallRaceNumber = 2;
    MeetingRaces = 1;
    // Ten minutes gone with one race run would make a large average, yet the expected times hold
    // only the class's 60 s gap: a recalculation does not use the average.
    MeetingStartSeconds = int32_t(Noon) - 600;
    // An old time on a race already run, which the recalculation must clear to -1.
    OverallRaces->ScheduleTime.SetValue(1, 100.0);
    TScriptedDialogs Dialogs;
    uint16_t RacesLeft = 0;
    const double Start = 12.5 * 3600;
    // Race 2 starts at 45000, race 3 at 45000 + 330 + 60 = 45390, and the end is 45720.
    EXPECT_DOUBLE_EQ(CalculateEstimatedCompletion(true, RacesLeft, false), Start + 2 * 330 + 60);
    EXPECT_EQ(RacesLeft, 2);
    EXPECT_TRUE(MeetingScheduleSet);
    EXPECT_EQ(OverallRaces->ScheduleTime.GetValue(1), -1.0);
    EXPECT_EQ(OverallRaces->ScheduleTime.GetValue(2), Start);
    EXPECT_EQ(OverallRaces->ScheduleTime.GetValue(3), Start + 330 + 60);
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
    // The countdown now runs to the scheduled start of the next race.
    EXPECT_EQ(CountdownSetSeconds, 1800);
    EXPECT_EQ(GetCountdownRemaining(), 1800000);

    // A schedule start before the meeting's start is reported and still built.
    P.ScheduleStartHour = 11;
    // The minute is still 30, so the start is 11:30, before the meeting's 11:50.
    CalculateEstimatedCompletion(true, RacesLeft, false);
    EXPECT_EQ(Dialogs.Texts(), QStringList({QStringLiteral("Meeting start time has already passed")}));
    EXPECT_EQ(OverallRaces->ScheduleTime.GetValue(2), 11.5 * 3600);
}

TEST_F(MeetingEstimateTest, ScheduleErrorsAreReportedTogether)
{
    SetUpRaces(10, 10);
    LivePreferences->ScheduleEnforce = true;
    MeetingScheduleSet = true;
    // Race 1 has 200 s before race 2 but needs 330; race 3 has no time; race 6 at 37500 comes
    // before race 5 at 38000, which also leaves race 5 too little.
    const double Times[] = {36000, 36000 + 200, -1, 37000, 38000, 37500, 39000, 40000};
    for (int i = 1; i <= 8; ++i)
        OverallRaces->ScheduleTime.SetValue(i, Times[i - 1]);
    // The races share class, group and round, so one text fits each line. Lines are grouped by
    // kind of error, which is why race 1 comes after race 3.
    const QString Race = QStringLiteral("Buggy 2WD A ") + GetRoundDescription(1, RaceData->Method.GetValue(1)) + QStringLiteral("\r\n");
    {
        TScriptedDialogs Dialogs;
        CheckMeetingSchedule();
        ASSERT_EQ(Dialogs.Requests().size(), 1);
        EXPECT_EQ(Dialogs.Requests()[0].Kind, TDialogKind::Error);
        EXPECT_EQ(Dialogs.Requests()[0].Text,
                  QStringLiteral("{r{bEnforcing of Meeting Schedule is enabled, and there are errors in the Meeting "
                                 "Schedule:}b}r\r\n")
                      + QStringLiteral("Not in schedule: ") + Race + QStringLiteral("Out of order: ") + Race
                      + QStringLiteral("Insufficient time for race: ") + Race  // race 1
                      + QStringLiteral("Insufficient time for race: ") + Race);  // race 5, before its successor
    }
    // Without enforcing, or without errors, nothing is shown.
    for (const bool Enforce : {false, true}) {
        LivePreferences->ScheduleEnforce = Enforce;
        // Steps of 400 s leave room for the 330 s each race needs; with enforcing off, even races
        // without a time stay silent.
        for (int i = 1; i <= 8; ++i)
            OverallRaces->ScheduleTime.SetValue(i, Enforce ? 36000.0 + i * 400 : -1.0);
        TScriptedDialogs Dialogs;
        CheckMeetingSchedule();
        EXPECT_TRUE(Dialogs.Requests().isEmpty()) << Enforce;
    }
}

} // namespace
