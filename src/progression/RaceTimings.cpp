/*
 * Works out race durations, gaps and lap distances from the running order and the class table, and
 * sorts the timed announcements in the settings. OverallRaces is indexed by overall race number,
 * and its RacePointer gives the class row in RaceData, so class defaults are reached in two steps.
 * A value set for the single race goes before the class's value. The two sorts work in place on
 * the TPreferences they are given and must move minutes, seconds and speech item together, because
 * these are parallel lists tied only by index.
 */
#include "progression/RaceTimings.h"

#include "kit/tvClock.h"
#include "kit/tvLog.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/RaceClassTable.h"
#include "progression/ClassGroups.h"
#include "setup/RunningOrder.h"

int GetRaceTime(uint16_t RaceNumber, uint16_t Round)
{
    // With Round 0 the number already counts through the whole running order; otherwise it is
    // converted first, as the lookups below need the overall number.
    const int Overall = Round != 0 ? RaceNumberInRoundToOverall(RaceNumber, Round) : RaceNumber;
    if (OverallRaces == nullptr || RaceData == nullptr)
        return 0;
    // A time of 0 means that none was set for this race, so the class default applies.
    const int OwnTime = OverallRaces->RaceTime.GetValue(Overall);
    if (OwnTime != 0)
        return OwnTime;
    const int Row = OverallRaces->RacePointer.GetValue(Overall);
    if (OverallRaces->RoundNo.GetValue(Overall) <= NumberOfHeatRounds)
        return RaceData->DefaultHeatTime.GetValue(Row);
    return RaceData->DefaultFinalTime.GetValue(Row);
}

namespace {

constexpr int SecondsPerMinute = 60;
// The gap settings count in minutes with this letter, else in seconds.
constexpr char16_t GapInMinutes = u'M';

// A Gap of 3 gives 180 with unit 'M' and 3 with any other letter.
int GapSeconds(int Gap, QChar Unit) { return Unit == GapInMinutes ? Gap * SecondsPerMinute : Gap; }

}  // namespace

// Candidates run from general to specific, each later one replacing the earlier: a class gap of 90
// seconds gives way to a round gap of 5 minutes (300), and that to a PriorGap of 2 (120).
int GetGapBeforeNextRace()
{
    if (CountdownSetSeconds != 0)
        return CountdownSetSeconds;
    if (OverallRaces == nullptr || RaceData == nullptr || LivePreferences == nullptr)
        return 0;
    // While a race is on the gap after it is wanted.
    const int Race = OverallRaceNumber + (RaceRunningState != RUNNING_NOTHING ? 1 : 0);
    if (Race == 0 || OverallRaceNumber > OverallRaces->RacePointer.GetLength())
        return 0;
    const TPreferences& P = *LivePreferences;
    const int Row = OverallRaces->RacePointer.GetValue(Race);
    int Gap = GapSeconds(RaceData->Gap.GetValue(Row), RaceData->GapMinsSecs.GetValue(Row));
    // Only the first race of a round can take the round gap; later ones keep the class gap.
    if (OverallToRaceNumberInRound(Race, false) == 1) {
        // Entry 0 holds the gap before every round not named in entries 1 to 4.
        size_t Entry = 0;
        // The search starts at 1 because entry 0 is the fallback: if entry 3 names the race's
        // round, Entry becomes 3, and with no match it stays 0.
        for (size_t i = 1; i < P.GapBetweenRoundNum.size(); ++i) {
            if (P.GapBetweenRoundNum[i] == OverallRaces->RoundNo.GetValue(Race)) {
                Entry = i;
                break;
            }
        }
        // A round gap of 0 counts as not set and leaves the class gap standing.
        if (P.GapBetweenRounds[Entry] != 0)
            Gap = GapSeconds(P.GapBetweenRounds[Entry], P.GapBetweenRoundsMinsSecs[Entry]);
    }
    // A negative PriorGap means none was set. A PriorGap of 0 does replace the other gaps, but
    // then falls through to the default below.
    const int PriorGap = OverallRaces->PriorGap.GetValue(Race);
    if (PriorGap >= 0)
        Gap = PriorGap * SecondsPerMinute;
    if (Gap != 0)
        return Gap;
    return GapSeconds(P.GapDefault, P.GapDefaultMins);
}

double GetLapDistance(const TResizeRunRace& Race)
{
    if (RaceData == nullptr)
        return 0.0;
    int Row = 0;
    // The test is by address, so a copy of the running race is looked up by class and group like a
    // stored one.
    if (&Race == CurrentRunRace)
        Row = OverallRaces ? OverallRaces->RacePointer.GetValue(OverallRaceNumber) : 0;
    else
        Row = GetClass(Race.Name, Race.Group);
    return Row == 0 ? 0.0 : RaceData->LapDis.GetValue(Row);
}

void GetTimeOfDayParts(uint16_t& Hour, uint16_t& Minute, uint16_t& Second, uint16_t& Millisecond)
{
    // The clock is read once, so that all four parts belong to the same instant; separate reads
    // could straddle a change of second or hour.
    const QTime Now = NowTime();
    Hour = uint16_t(Now.hour());
    Minute = uint16_t(Now.minute());
    Second = uint16_t(Now.second());
    Millisecond = uint16_t(Now.msec());
}

namespace {

int SecondsOf(int Minutes, int Seconds) { return Minutes * 60 + Seconds; }

void LogSpeechItems(const QString& Name, const TResizeSpeechInfo& Items, int Count)
{
    for (int i = 1; i <= Count; ++i)
        LogText(Name, Items.FileName.GetValue(i) + u' ' + Items.SpeechText.GetValue(i));
}

// The first item is held in slot 1 of a temporary list, since copying the second over it would
// otherwise lose it.
void SwapSpeechItems(TResizeSpeechInfo& Items, int First, int Second)
{
    TResizeSpeechInfo Held;
    Items.CopyTo(uint16_t(First), 1, &Held);
    Items.CopyTo(uint16_t(Second), uint16_t(First), &Items);
    Held.CopyTo(1, uint16_t(Second), &Items);
}

}  // namespace

void SortRaceTimes(TPreferences& Settings)
{
    TResizeSpeechInfo& Items = Settings.WavRaceLeft;
    // The longer of the two speech lists sets the count, so an item with only a file name or only
    // a text is still sorted.
    const int Count = std::max(Items.FileName.GetLength(), Items.SpeechText.GetLength());
    if (Count <= 1)
        return;
    const QString LogName = QStringLiteral("SortRaceTimes");
    LogSpeechItems(LogName, Items, Count);
    TResizeInteger& Minutes = Settings.RaceLeftMins;
    TResizeInteger& Seconds = Settings.RaceLeftSecs;
    // Each pass carries the shortest remaining time to the end: 0:30, 2:00, 1:00 becomes 2:00,
    // 1:00, 0:30 after the first. Count passes are therefore enough for any starting order.
    for (int Pass = 1; Pass <= Count; ++Pass) {
        for (int i = 1; i < Count; ++i) {
            // Times are compared as total seconds, so 1:30 and 0:90 are equal. Using >= leaves
            // equal neighbours alone, which keeps their order.
            if (SecondsOf(Minutes.GetValue(i), Seconds.GetValue(i)) >= SecondsOf(Minutes.GetValue(i + 1), Seconds.GetValue(i + 1)))
                continue;
            const int32_t HeldMinutes = Minutes.GetValue(i);
            const int32_t HeldSeconds = Seconds.GetValue(i);
            Minutes.SetValue(i, Minutes.GetValue(i + 1));
            Seconds.SetValue(i, Seconds.GetValue(i + 1));
            Minutes.SetValue(i + 1, HeldMinutes);
            Seconds.SetValue(i + 1, HeldSeconds);
            SwapSpeechItems(Items, i, i + 1);
        }
    }
    LogSpeechItems(LogName, Items, Count);
}

void SortCountdownTimes(TPreferences& Settings)
{
    TResizeIntegerX2& Minutes = Settings.CountdownLeftMins;
    TResizeIntegerX2& Seconds = Settings.CountdownLeftSecs;
    // The first list's length serves both.
    const int Count = Minutes.GetLength(1);
    TResizeSpeechInfo* Lists[] = {&Settings.WavCountdown1, &Settings.WavCountdown2};
    const QString LogName = QStringLiteral("SortCountdownTimes");
    for (TResizeSpeechInfo* Items : Lists)
        LogSpeechItems(LogName, *Items, Count);
    // List counts from 1 for the time tables but the pointer array from 0, hence the List - 1.
    // Each list is sorted by its own times; with a Count of 0 or 1 the inner loop does nothing.
    for (int List = 1; List <= 2; ++List) {
        TResizeSpeechInfo& Items = *Lists[List - 1];
        for (int Pass = 1; Pass <= Count; ++Pass) {
            for (int i = 1; i < Count; ++i) {
                if (SecondsOf(Minutes.GetValue(List, i), Seconds.GetValue(List, i))
                    >= SecondsOf(Minutes.GetValue(List, i + 1), Seconds.GetValue(List, i + 1)))
                    continue;
                const int32_t HeldMinutes = Minutes.GetValue(List, i);
                const int32_t HeldSeconds = Seconds.GetValue(List, i);
                Minutes.SetValue(List, i, Minutes.GetValue(List, i + 1));
                Seconds.SetValue(List, i, Seconds.GetValue(List, i + 1));
                Minutes.SetValue(List, i + 1, HeldMinutes);
                Seconds.SetValue(List, i + 1, HeldSeconds);
                SwapSpeechItems(Items, i, i + 1);
            }
        }
    }
}
