/*
 * Walks the races still to run, adding up race times, last laps, staggered starts and gaps, to
 * estimate when racing ends and, on request, to give each of these races its planned start.
 * Planned starts are kept in ScheduleTime as seconds since midnight, with -1 for a race that has
 * none. A race number is turned into its row of RaceData through RacePointer. The schedule check
 * and the countdown to the first race both do nothing until MeetingScheduleSet is true and
 * enforcement is switched on.
 */
#include "race/MeetingEstimate.h"

#include "kit/tvClock.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "model/GlobalData.h"
#include "progression/RaceTimings.h"
#include "progression/MeetingProgress.h"
#include "progression/DriverEntries.h"
#include "progression/RaceTexts.h"
#include "progression/Reseeding.h"
#include "race/Countdown.h"
#include "race/RaceView.h"

#include <cmath>

namespace {
const QString MeetingEstimateLogName = QStringLiteral("MeetingEstimate");
constexpr int MeetingEstimateSecondsPerMinute = 60;
constexpr int MeetingEstimateSecondsPerDay = 86400;
constexpr uint16_t StartTimePassedMessage = 25;
constexpr char16_t InMinutes = u'M';
constexpr char16_t StaggeredStart = u'S';
// Added to each car's staggered gap for its start.
constexpr double StaggeredStartAllowance = 2.5;
const QString ScheduleErrorsHeading =
    QStringLiteral("{r{bEnforcing of Meeting Schedule is enabled, and there are errors in the Meeting Schedule:}b}r\r\n");

// The null test comes first, so a caller that gets true may read LivePreferences without testing
// it again.
bool MeetingEstimateScheduleEnforced() { return LivePreferences != nullptr && LivePreferences->ScheduleEnforce && MeetingScheduleSet; }

int ScheduleStartSeconds()
{
    return LivePreferences->ScheduleStartHour * 3600 + LivePreferences->ScheduleStartMinute * MeetingEstimateSecondsPerMinute;
}

int NowSecondsOfDay() { return NowTime().msecsSinceStartOfDay() / 1000; }

// A unit other than 'M' means Value is in seconds already: 2 with 'M' gives 120, 2 with anything
// else stays 2.
int InSeconds(int Value, QChar Unit) { return Unit == InMinutes ? Value * MeetingEstimateSecondsPerMinute : Value; }

// The gap before race Race: its class's, else the default.
int RaceGapSeconds(int Race)
{
    const int Row = OverallRaces->RacePointer.GetValue(Race);
    const int Gap = InSeconds(RaceData->Gap.GetValue(Row), RaceData->GapMinsSecs.GetValue(Row));
    // Zero means the class sets no gap of its own, so a class cannot ask for no gap while the
    // default is above zero.
    if (Gap != 0)
        return Gap;
    return InSeconds(LivePreferences->GapDefault, LivePreferences->GapDefaultMins);
}

// The gap before the first race of Round; entry 0 serves the rounds not listed.
int RoundGapSeconds(int Round)
{
    const TPreferences& P = *LivePreferences;
    size_t Entry = 0;
    for (size_t k = 1; k <= 4; ++k) {
        if (P.GapBetweenRoundNum[k] == Round) {
            Entry = k;
            break;
        }
    }
    return InSeconds(P.GapBetweenRounds[Entry], P.GapBetweenRoundsMinsSecs[Entry]);
}

QString ScheduleLine(const QString& Prefix, int Race)
{
    const int Row = OverallRaces->RacePointer.GetValue(Race);
    return Prefix + RaceData->Name.GetValue(Row) + QLatin1Char(' ') + RaceData->Group.GetValue(Row) + QLatin1Char(' ')
           + GetRoundDescription(OverallRaces->RoundNo.GetValue(Race), RaceData->Method.GetValue(Row))
           + QStringLiteral("\r\n");
}
} // namespace

void CheckMeetingSchedule()
{
    LogEnter(QStringLiteral("CheckMeetingSchedule"));
    if (!MeetingEstimateScheduleEnforced() || OverallRaces == nullptr || RaceData == nullptr)
        return;
    TResizeDouble& Times = OverallRaces->ScheduleTime;
    int n = Times.GetLength();
    // Races after the last one with a time are left out of the check; only holes before it count
    // as errors.
    while (n > 0 && Times.GetValue(n) == -1.0)
        --n;
    if (n == 0)
        return;
    QString Lines;
    for (int i = 1; i <= n; ++i) {
        if (Times.GetValue(i) < 0)
            Lines += ScheduleLine(QStringLiteral("Not in schedule: "), i);
    }
    // A race without a time holds -1, which is never greater than a valid time, so the race after
    // a hole is not reported here.
    for (int i = 2; i <= n; ++i) {
        if (Times.GetValue(i) >= 0 && Times.GetValue(i - 1) > Times.GetValue(i))
            Lines += ScheduleLine(QStringLiteral("Out of order: "), i);
    }
    // Names the earlier race of the pair. A race of 5 minutes needs 300 seconds: starts at 36000
    // and 36240 leave 240 and are reported.
    for (int i = 1; i < n; ++i) {
        if (Times.GetValue(i) >= 0 && Times.GetValue(i + 1) >= 0
            && Times.GetValue(i + 1) - Times.GetValue(i) < GetRaceTime(uint16_t(i), 0) * MeetingEstimateSecondsPerMinute)
            Lines += ScheduleLine(QStringLiteral("Insufficient time for race: "), i);
    }
    if (!Lines.isEmpty())
        RaceOperator().ShowError(ScheduleErrorsHeading + Lines);
}

void EnforceTimerForNextRace()
{
    LogEnter(QStringLiteral("EnforceTimerForNextRace"));
    if (!MeetingEstimateScheduleEnforced())
        return;
    // Negative once the start has passed; no countdown is started then, but the value is still
    // logged.
    const int Gap = ScheduleStartSeconds() - NowSecondsOfDay();
    if (Gap > 0)
        StartCountdown(Gap, true);
    LogTextNumber(MeetingEstimateLogName, QStringLiteral("First race gap: "), Gap);
}

// Returns -1 with RacesLeft 0 when there is nothing to estimate. A time of day may exceed 86400
// when the meeting runs past midnight.
double CalculateEstimatedCompletion(bool Recalculate, uint16_t& RacesLeft, bool WithGaps)
{
    double Result = -1.0;
    RacesLeft = 0;
    if (!MeetingDataLoaded || RaceData == nullptr || OverallRaces == nullptr || LivePreferences == nullptr
        || RaceData->Name.GetValue(1).isEmpty() || CheckMeetingOver(0) != 0)
        return Result;
    const TPreferences& P = *LivePreferences;
    if (Recalculate) {
        // The walk below writes only from the current race on, so older times would otherwise
        // survive.
        for (int i = 1; i <= OverallRaces->ScheduleTime.GetLength(); ++i)
            OverallRaces->ScheduleTime.SetValue(i, -1.0);
        MeetingScheduleSet = true;
        LogText(MeetingEstimateLogName, QStringLiteral("Calculating schedule"));
    }
    const bool NotStarted = MeetingRaces == 0 || MeetingStartSeconds == -1;
    double T = Recalculate ? ScheduleStartSeconds() : NowSecondsOfDay();
    if (T < MeetingStartSeconds) {
        if (Recalculate)
            DisplayDialog(StartTimePassedMessage, DialogMessages[StartTimePassedMessage]);
        else
            T += MeetingEstimateSecondsPerDay;  // past midnight
    }
    if (!Recalculate && NotStarted)
        T = 0;  // the result is a duration
    double Allowance = 0;
    // The time lost per race so far, beyond the racing itself: 3600 seconds since the start with
    // 30 minutes raced over 3 races gives 600. NotStarted also keeps MeetingRaces from being a
    // zero divisor.
    if (!Recalculate && !NotStarted)
        Allowance = qMax(0.0, (T - MeetingStartSeconds) - RaceMinutesRun * MeetingEstimateSecondsPerMinute) / MeetingRaces;

    const int Races = OverallRaces->RacePointer.GetLength();
    double Cur = T;
    Result = T;
    // A race that is finished or has its results closed is no longer counted, so the walk starts
    // at the next one.
    int i = (OverallRaceNumber == 0 ? 1 : OverallRaceNumber)
            + ((RaceRunningState == RUNNING_RACE_FINISHED || RaceRunningState == RUNNING_RESULTS_CLOSED) ? 1 : 0);
    int PrevRound = OverallRaces->RoundNo.GetValue(i);
    RacesLeft = 1;
    for (;;) {
        if (Recalculate) {
            OverallRaces->ScheduleTime.SetValue(i, Cur);
            LogText(MeetingEstimateLogName, QStringLiteral("Schedule: ") + QString::number(i) + QLatin1Char(' ') + QString::number(Cur));
        }
        Cur += Allowance + GetRaceTime(uint16_t(i), 0) * MeetingEstimateSecondsPerMinute + P.MaximumLastLap;
        const int Row = OverallRaces->RacePointer.GetValue(i);
        if (GetStartMethod(nullptr, i) == StaggeredStart) {
            // The spread covers the whole field, while the gap counts per driver: a gap of 2 with
            // 9 drivers gives 40.5, rounded to 40 in the default rounding mode.
            if (RaceData->StaggeredUseSpread.GetValue(Row))
                Cur += RaceData->StaggeredSpread.GetValue(Row);
            else
                Cur += std::nearbyint((RaceData->StaggeredGap.GetValue(Row) + StaggeredStartAllowance)
                                      * CountDriversInRace(i));
        }
        // With a first day set, the result stops at the end of its last race, though the walk goes
        // on to time and count the later rounds.
        if (P.FirstDayRounds == 0 || P.FirstDayRounds >= OverallRaces->RoundNo.GetValue(i))
            Result = Cur;
        ++i;
        if (i > Races)
            break;
        ++RacesLeft;
        double Gap = 0;
        // In a running meeting the measured allowance already contains the usual pauses, so set
        // gaps are added only when asked for.
        if (NotStarted || Recalculate || WithGaps)
            Gap = RaceGapSeconds(i);
        Cur += Gap;
        const int Round = OverallRaces->RoundNo.GetValue(i);
        if (Round != PrevRound) {
            if (P.FirstDayRounds != 0 && P.FirstDayRounds == PrevRound) {
                Cur = ScheduleStartSeconds();  // the second day starts at the schedule start
            } else {
                const int RoundGap = RoundGapSeconds(Round);
                // Takes back the allowance added with the race before. With no allowance, a race
                // gap of 120 and a round gap of 600, Cur moves on by 600, not 720.
                Cur += RoundGap - Allowance;
                if (RoundGap != 0)
                    Cur -= Gap;  // the round gap replaces the race gap
            }
        }
        PrevRound = Round;
    }
    // Must follow the setting of MeetingScheduleSet above, without which the call would return at
    // once.
    if (Recalculate)
        EnforceTimerForNextRace();
    return Result;
}
