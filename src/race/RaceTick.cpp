/*
 * Moves a running race on by one tick. RunRaceTick first takes the passings that wait, looks after
 * the decoder and the displays, then renews the elapsed time; the time labels, interim saves,
 * spoken calls, eliminations and staggered releases follow from that time, and the finish rules
 * and the local network page come last. Due moments are kept in RaceRun and each step moves its
 * own one on, so a step that is late still knows what it owes. The close stops the tick through
 * RaceTimerStopState, which is looked at between the later steps.
 */
#include "race/RaceTick.h"

#include "decoder/DecoderState.h"
#include "decoder/PassingBuffer.h"
#include "decoder/DecoderLink.h"
#include "decoder/SerialProtocols.h"
#include "decoder/TransponderThread.h"
#include "kit/tvClock.h"
#include "kit/tvLog.h"
#include "kit/tvSpeech.h"
#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RaceCodes.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "output/WebPublishing.h"
#include "progression/ClassGroups.h"
#include "progression/FinishingPositions.h"
#include "progression/RaceResultFile.h"
#include "race/CloseRace.h"
#include "race/FinishRules.h"
#include "race/LiveOutputs.h"
#include "race/PassingIntake.h"
#include "race/RaceGridRefresh.h"
#include "race/RaceResume.h"
#include "race/RacePage.h"
#include "race/RaceStart.h"
#include "race/RaceStartCalls.h"
#include "race/PracticeGrids.h"
#include "race/RaceState.h"
#include "race/RideScoreboard.h"
#include "race/RaceView.h"
#include "race/RaceWaits.h"
#include "race/RaceCommands.h"

#include <vector>
#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace {

const QString TickName = QStringLiteral("RunRaceTimer");
// Race monitor: laps to go of a timed race.
constexpr int NoLapsToGo = 9999;
constexpr int64_t SecondsADay = 86400;
// The master's slave check comes this far into a race.
constexpr int64_t SlaveCheckAtMs = 5000;
// Below this much time left the remaining time turns red.
constexpr int64_t RedRemainingMs = 10000;
// A remaining-time call's seconds above this round up to the next minute.
constexpr int RoundUpAboveSeconds = 55;
// Go-kart rental: the columns of a kart's elapsed time and time left.
constexpr int GoKartElapsedColumn = 5;
constexpr int GoKartLeftColumn = 6;
constexpr int ImprovingOn = 1;
constexpr int ImprovingOff = 2;
constexpr int MarkColumn = 4;

bool TickInProgress = false;

// Marks the tick under way for as long as it runs.
class TTickScope {
public:
    TTickScope() { TickInProgress = true; }
    ~TTickScope() { TickInProgress = false; }
    TTickScope(const TTickScope&) = delete;
    TTickScope& operator=(const TTickScope&) = delete;
};

// In a timed race CurrentRaceTime is a length in milliseconds, otherwise it is a number of laps.
// TimeLeft therefore means something only after this test, or where its result is not used.
bool Timed(const TResizeRunRace& Race) { return Race.DurnMth == 1; }
int64_t TimeLeft(const TResizeRunRace& Race) { return int64_t(CurrentRaceTime) - Race.RaceElap; }

int RaceTickGridCars()
{
    // Below the heading row each car has two rows, so 21 rows make room for 10 cars; the count of
    // names caps it when the race is smaller than the grid.
    return std::min((RaceView()->RaceCells().RowCount() - 1) / 2, RunningCars().Name.GetLength());
}

void SendHeartbeat(const TResizeRunRace& Race)
{
    // The counter must pass HeartbeatTicks, so with a value of 10 the eleventh call sends and the
    // count begins again at 0.
    if (++RaceMonitorTickCount <= HeartbeatTicks)
        return;
    RaceMonitorTickCount = 0;
    const int LapsToGo = Timed(Race) ? NoLapsToGo : CurrentRaceTime - RaceRun.LeadingLaps;
    const int SecondsToGo = Timed(Race) ? int(std::max<int64_t>(TimeLeft(Race), 0) / 1000) : 0;
    const QTime Now = NowTime();
    // The day's length cancels out and milliseconds become whole seconds: one o'clock in the
    // morning, 3600000 ms, gives 3600.
    const int DaySeconds = int(int64_t(Now.msecsSinceStartOfDay()) * SecondsADay / (SecondsADay * 1000));
    RaceMonitorSendHeartbeat(LapsToGo, SecondsToGo, DaySeconds,
                             RaceRun.RaceFinishing ? QStringLiteral("Finish") : QStringLiteral("Green"),
                             int(Race.RaceElap));
}

// Each kart's own time on the practice-by-class grid, gated by the kart shown on the row.
void UpdateGoKartTimes(const TPreferences& P, const TResizeRunRace& Race)
{
    TResizeRunRaceDriver& D = RunningCars();
    const int Names = D.Name.GetLength();
    if (Names < 1 || RaceView()->PracticeClassWindowCount() < 1)
        return;
    TtvTextCells* Grid = RaceView()->PracticeClassCells(0);
    if (Grid == nullptr || Grid->RowCount() < 2)
        return;
    const int Rows = std::min(Names, Grid->RowCount() - 1);
    for (int Row = 1; Row <= Rows; ++Row) {
        // The kart the row was drawn for: the race positions may follow another ranking now.
        const int Car = PracticeClassRowCar(0, Row);
        if (Car == 0 || D.StartTcar.GetValue(Car) == START_NOT_SET)
            continue;
        LogText(TickName, QStringLiteral("Loop:") + QString::number(Row));
        const QStringList Texts = GoKartTimeTexts(P, D, Car, Race.RaceElap);
        Grid->SetCells(GoKartElapsedColumn, Row, Texts.value(0));
        Grid->SetCells(GoKartLeftColumn, Row, Texts.value(1));
    }
}

void FlashImprovers(const TPreferences& P, const TResizeRunRace& Race)
{
    // Times are race times, not clock times. The marks change once more than the interval has gone
    // by since the last change, which is stamped at the end of this method.
    if (int64_t(ImproversFlashedAt) + P.FlashImproversInterval >= Race.RaceElap)
        return;
    TResizeRunRaceDriver& D = RunningCars();
    TtvTextCells* Grid = &RaceView()->RaceCells();
    for (int c = 1; c <= RaceTickGridCars(); ++c) {
        const int Mark = D.Improving.GetValue(c);
        if (Mark == 0)
            continue;
        // The mark swaps between 1 and 2 for as long as the car is improving; 0 means it is not,
        // and such a car is passed over above.
        D.Improving.SetValue(c, Mark == ImprovingOn ? ImprovingOff : ImprovingOn);
        // The position's sign is dropped before it is turned into a row: position 3 gives row 5,
        // the upper of that car's two rows.
        const int Row = 2 * (std::abs(D.RacePosition.GetValue(c)) - 1) + 1;
        if (Row < Grid->RowCount())
            Grid->SetCells(MarkColumn, Row, Grid->Cells(MarkColumn, Row));
    }
    RaceView()->FlashImprovingLabel();
    ImproversFlashedAt = Race.RaceElap;
}

void PlaceLapEstimates(const TResizeRunRace& Race)
{
    TResizeRunRaceDriver& D = RunningCars();
    const int LapsStart = RaceRun.LapsStart;
    for (int c = 1; c <= D.Name.GetLength(); ++c) {
        // Entry 0 is the first driver table, which is also taken when the entry lies outside the
        // tables of this race. An enduro car's estimate thus rests on the laps of the driver it
        // last passed with.
        const int Entry = RaceArrays->ActiveEnduroDriver.GetValue(c);
        const TResizeRunRaceDriver& E =
            Entry >= 0 && size_t(Entry) < Race.Drivers.size() ? *Race.Drivers[size_t(Entry)] : D;
        const int Laps = E.LapsDone.GetValue(c);
        if (Laps <= LapsStart + 1)
            continue;
        // Counts the laps between the first timed one, LapsStart + 1, and the last, with manual
        // laps added. With LapsStart -1, 4 laps done and no manual laps it is 4. Manual laps may
        // be negative enough to bring it to nothing, hence the test before dividing.
        const int Divisor = Laps + E.ManualLaps.GetValue(c) - LapsStart - 1;
        if (Divisor <= 0)
            continue;
        const double Average = double(E.RaceTimes.GetValue(c, Laps) - E.RaceTimes.GetValue(c, LapsStart + 1)) / Divisor;
        if (Average <= 0)
            continue;
        // The share of an average lap run since the car's last passing. With times of 4000 at the
        // first and 84000 at the last of 4 laps the average is 20000; at 95000 elapsed, for a car
        // that started at 0, the result is 0.55. It passes 1 when the car takes longer than its
        // average.
        RaceArrays->EstimatedLapFraction.SetValue(
            c, double(Race.RaceElap - E.StartTcar.GetValue(c) - E.RaceTimes.GetValue(c, Laps)) / Average);
    }
    RaceView()->PlaceEstimateLabels();
}

void CheckDecoderSilence(const TPreferences& P, const TResizeRunRace& Race)
{
    const QChar Method = P.RaceInputMethod;
    if (!(IsNetworkInputMethod(Method) || Method == QChar(INPUT_AMBRC_SERIAL)) || RaceRun.TimerCheckDone
        || Race.RaceElap <= DecoderSilenceCheckAtMs)
        return;
    LogText(TickName, QStringLiteral("MyLaps timer check"));
    // Set whatever the outcome, so the check is made once in a run and the operator gets the
    // notice at most once.
    RaceRun.TimerCheckDone = true;
    bool Received = false;
    {
        // TimingReceived is read under the buffer's lock, and the lock is given back before the
        // notice is shown, so the operator's reading time does not hold it.
        QMutexLocker Lock(&CriticalBufferLock);
        Received = TimingReceived;
    }
    if (!Received)
        RaceOperator().ShowNotice(NoTimingValuesText);
}

void ShowProgress(const TResizeRunRace& Race)
{
    // CurrentRaceTime is the divisor below in both kinds of race.
    if (CurrentRaceTime == 0)
        return;
    const double Fraction = Timed(Race) ? double(Race.RaceElap) / CurrentRaceTime
                                        : double(RaceRun.LeadingLaps) / CurrentRaceTime;
    RaceView()->ShowProgress(Fraction);
}

void ShowTimeLabels(const TResizeRunRace& Race, bool OpenPractice)
{
    if (OpenPractice || Timed(Race)) {
        QString Remaining;
        // The remaining time stays empty in open practice and once the time is used up. It turns
        // red from 9999 ms down, and the style is set after the labels have been written.
        const int64_t Left = TimeLeft(Race);
        bool Red = false;
        if (!OpenPractice && Left > 0) {
            Remaining = FormatDuration(Left, QLatin1Char('C'));
            Red = Left < RedRemainingMs;
        }
        RaceView()->ShowTimeLabels(FormatDuration(Race.RaceElap, QLatin1Char('C')), Remaining);
        if (Red)
            RaceView()->SetRemainingTimeStyle(true);
    } else {
        RaceView()->ShowTimeLabels(QString::number(RaceRun.LeadingLaps) + QStringLiteral(" laps"),
                                   QString::number(CurrentRaceTime - RaceRun.LeadingLaps) + QStringLiteral(" laps"));
    }
}

void SaveInterim(const TPreferences& P)
{
    // Counted on from the moment the save was due, not from now, so late ticks do not push the
    // later saves back. The setting is in minutes.
    RaceRun.NextInterimSaveAt += int32_t(P.SaveRaceInterval) * 60000;
    SaveRaceInterimCopy(true);
}

int TimeLeftCallCount(const TPreferences& P)
{
    // An entry may have a sound file, a speech text or both, so the longer of the two lists tells
    // how many announcements there are.
    return std::max(P.WavRaceLeft.FileName.GetLength(), P.WavRaceLeft.SpeechText.GetLength());
}

// The time-left announcement after the present one becomes the next.
void MoveToNextTimeLeftCall(const TPreferences& P)
{
    RaceRun.RaceLeftCallIndex = uint16_t(RaceRun.RaceLeftCallIndex + 1);
    // Index 0 means that no announcement is left, and CallTimeLeft does nothing with it. Otherwise
    // the next moment is a time left, not a time run: 1 minute 30 seconds becomes 90000.
    if (RaceRun.RaceLeftCallIndex > TimeLeftCallCount(P))
        RaceRun.RaceLeftCallIndex = 0;
    else
        RaceRun.NextRaceLeftCallAt = P.RaceLeftMins.GetValue(RaceRun.RaceLeftCallIndex) * 60000
                                     + P.RaceLeftSecs.GetValue(RaceRun.RaceLeftCallIndex) * 1000;
}

void CallTimeLeft(TPreferences& P, const TResizeRunRace& Race)
{
    if (RaceRun.RaceFinishing || !Timed(Race) || TimeLeft(Race) <= 0 || TimeLeft(Race) >= RaceRun.NextRaceLeftCallAt)
        return;
    const int Index = RaceRun.RaceLeftCallIndex;
    if (Index < 1 || Index > TimeLeftCallCount(P))
        return;
    SoundListItem(P.WavRaceLeft, Index);
    MoveToNextTimeLeftCall(P);
}

// A repeated call's next moment moved to the first one at or after ElapsedMs; Period 0 (in
// seconds) makes no calls.
void SkipPassedRepeats(int32_t& Next, int Period, int64_t ElapsedMs)
{
    const int64_t Step = int64_t(Period) * 1000;
    // Rounds the passed time up to whole periods. With Next at 30000, a period of 30 seconds and
    // 100000 elapsed, 70000 rounds up to three periods and Next becomes 120000. A moment equal to
    // ElapsedMs stays as it is.
    if (Step > 0 && Next < ElapsedMs)
        Next = int32_t(Next + (ElapsedMs - Next + Step - 1) / Step * Step);
}

void CallRemaining(TPreferences& P, const TResizeRunRace& Race)
{
    // A race run by laps has no time left to tell, so its elapsed time is called instead.
    const int Seconds = int(int16_t((Timed(Race) ? TimeLeft(Race) : Race.RaceElap) / 1000));
    int Minutes = 0;
    int Rest = 0;
    SplitRemainingCall(Seconds, Minutes, Rest);
    if (P.WavRaceLeftStandard.UseSpeech) {
        QString Text = P.WavRaceLeftStandard.SpeechText + QStringLiteral(", ");
        if (Minutes != 0)
            Text += QString::number(Minutes) + QLatin1Char(' ') + P.WavMinutes.SpeechText;
        if (Rest != 0)
            Text += QStringLiteral(", ") + QString::number(Rest) + QLatin1Char(' ') + P.WavSeconds.SpeechText;
        Sound(Text);
    } else {
        Sound(P.WavRaceLeftStandard);
    }
}

void AutomaticCalls(TPreferences& P, const TResizeRunRace& Race, bool Practice)
{
    if (!RaceView()->AutomaticCallsOn())
        return;
    // In a timed race the calls stop for the last CallStopInRace seconds; in a race by laps a
    // setting of its own decides.
    const bool Wanted = Timed(Race) ? TimeLeft(Race) > int64_t(P.CallStopInRace) * 1000 : P.CallRaceSoundsInLaps;
    if (!Wanted)
        return;
    if (!Practice) {
        // A period of 0 turns the call off. The due moment moves on by one period per call, so
        // after a long gap a call would follow on tick after tick; SkipPassedTimedCalls is there
        // to jump over such a backlog.
        if (P.AutoCallRacePositions2 != 0 && RaceRun.NextPositionsCallAt < Race.RaceElap) {
            CallRacePositions();
            RaceRun.NextPositionsCallAt += int32_t(P.AutoCallRacePositions2) * 1000;
        }
        if (P.AutoCallLeaderGaps2 != 0 && RaceRun.NextGapsCallAt < Race.RaceElap) {
            CallRaceGaps();
            RaceRun.NextGapsCallAt += int32_t(P.AutoCallLeaderGaps2) * 1000;
        }
    }
    if (P.CallStandardRemaining2 != 0 && RaceRun.NextRemainingCallAt < Race.RaceElap) {
        CallRemaining(P, Race);
        RaceRun.NextRemainingCallAt += int32_t(P.CallStandardRemaining2) * 1000;
    }
}

int EliminationPeriodMs(const TResizeRunRace& Race)
{
    // The unit letter M stands for minutes here and whatever else for seconds: 2 with M gives
    // 120000, 30 without it gives 30000.
    return Race.PracticeEliminateTime2 * (Race.PracticeEliminateMinSecs2 == QChar(u'M') ? 60 : 1) * 1000;
}

void EliminatePracticeCars(TResizeRunRace& Race)
{
    TResizeRunRaceDriver& D = RunningCars();
    const int Names = D.Name.GetLength();
    // The first elimination takes the cars at the end of the ranking: of 10 names with 3 to go,
    // positions 8 to 10. Removed keeps the position a car had then, and any value but 0 counts as
    // removed.
    if (Race.PracticeEliminateTime1 != 0 && RaceRun.PracticeEliminateAt < Race.RaceElap) {
        for (int c = 1; c <= Names; ++c)
            if (D.RacePosition.GetValue(c) > Names - Race.PracticeEliminateDrivers1)
                D.Removed.SetValue(c, D.RacePosition.GetValue(c));
        RaceRun.PracticeEliminateAt += EliminationPeriodMs(Race);
        // Clearing the time in the race's own table is what makes the first elimination happen
        // once; from then on the second rule repeats.
        Race.PracticeEliminateTime1 = 0;
    }
    if (Race.PracticeEliminateTime2 != 0 && RaceRun.PracticeEliminateAt < Race.RaceElap) {
        // The cars already out are counted before any more are marked, since marking changes the
        // count. With 10 names, 3 out and 2 more to go, positions above 5 are marked, so the
        // earlier ones get their present position written again.
        int Removed = 0;
        for (int c = 1; c <= Names; ++c)
            if (D.Removed.GetValue(c) != 0)
                ++Removed;
        for (int c = 1; c <= Names; ++c)
            if (D.RacePosition.GetValue(c) > Names - Race.PracticeEliminateDrivers2 - Removed)
                D.Removed.SetValue(c, D.RacePosition.GetValue(c));
        RaceRun.PracticeEliminateAt += EliminationPeriodMs(Race);
    }
}

void CallNextRace(TPreferences& P, const TResizeRunRace& Race)
{
    if (RaceRun.NextRaceCalled || !Timed(Race)
        || TimeLeft(Race) >= int64_t(P.CallNextRaceThisSecs) * 1000 + int64_t(P.CallNextRaceThisMins) * 60000)
        return;
    if (RaceRun.FollowingOverallRace != 0) {
        QString Spoken;
        GetSpokenRaceName(RaceRun.FollowingOverallRace, Spoken);
        TSpeechInfo Call = P.WavRaceNext;
        Call.SpeechText = P.WavRaceNext.SpeechText + QLatin1Char(' ') + Spoken;
        Sound(Call);
        const QStringList& Colours = P.TransponderColourName;
        if (IsDecoderInputMethod(P.RaceInputMethod) && !P.WavNextTransponders.SpeechText.isEmpty()
            && P.TransponderAColoursNum != 0)
            Sound(P.WavNextTransponders.SpeechText + QLatin1Char(' ')
                  + Colours.value(RaceRun.NextRaceTransponderColour));
    }
    // Set even when no race follows, so the question is settled once for this race.
    RaceRun.NextRaceCalled = true;
}

void CallLastSeconds(TPreferences& P, const TResizeRunRace& Race)
{
    if (RaceRun.RaceFinishing || !Timed(Race))
        return;
    // The mark starts at 10000 and falls by 1000 with each call, so calls come as the time left
    // drops below 10, 9 and so on to 1 second. At 0 the countdown is over.
    if (TimeLeft(Race) >= RaceRun.LastSecondsCallAt || RaceRun.LastSecondsCallAt <= 0)
        return;
    if (IsStaggeredStart(Race.StMth) && P.NeverCallLast10UnderStagd)
        return;
    Sound(P.WavRaceInTen);
    RaceRun.LastSecondsCallAt -= 1000;
}

void WarnSuperPoleRun(TPreferences& P, const TResizeRunRace& Race)
{
    if (!Race.SuperPole || RaceRun.SuperPoleStage != SUPER_POLE_INDIVIDUAL_WARMUP || !Timed(Race)
        || RaceRun.SuperPoleWarningCalled)
        return;
    if (TimeLeft(Race) >= int64_t(P.SuperPoleWarningSeconds) * 1000 + int64_t(P.SuperPoleWarningMinutes) * 60000)
        return;
    RaceRun.SuperPoleWarningCalled = true;
    // The stage's own time left decides here, as the warning belongs to the warm-up before one
    // car's run; the flag set above keeps it to a single call.
    Sound(P.WavSuperPoleWarningIndividualRun.SpeechText + RunningCars().Name.GetValue(RaceRun.SuperPoleCar));
}

void CallReleasedCar(TPreferences& P, int Car)
{
    TResizeRunRaceDriver& D = RunningCars();
    if (P.SoundCallStaggered && P.CallDriversUsingID1) {
        const QString Name = D.Name.GetValue(Car);
        Sound(Name.trimmed().isEmpty() ? QString::number(D.ID1.GetValue(Car)) : Name);
    } else if (P.SoundCallStaggered) {
        Sound(D.Name.GetValue(Car), D.Phonetic.GetValue(Car));
    } else {
        SoundListItem(P.WavFlagID, Car);
    }
}

// The status panel that counts down to the next release.
constexpr int StaggeredCountdownPanel = 1;

void ReleaseStaggeredCars(TPreferences& P, TResizeRunRace& Race)
{
    // Cars are released one by one only when the race's class row asks for a spread and gives one
    // other than 0.
    const int Row = OverallRaces->RacePointer.GetValue(OverallRaceNumber);
    if (!RaceData->StaggeredUseSpread.GetValue(Row) || RaceData->StaggeredSpread.GetValue(Row) == 0)
        return;
    if ((Race.StMth != QChar(START_INDIVIDUAL_GRID) && Race.StMth != QChar(START_IFMAR_CALLED))
        || RaceRun.StaggeredStartDone || RaceRun.AllCarsStarted)
        return;
    // A car goes once the elapsed time is past its moment; until then the tick only shows the
    // countdown.
    if (RaceRun.NextStaggeredStartAt >= Race.RaceElap) {
        // Its own panel: panel 0 names the next car.
        RaceView()->SetStatusPanel(StaggeredCountdownPanel,
                                   FormatDuration(RaceRun.NextStaggeredStartAt - Race.RaceElap, QLatin1Char('S')));
        return;
    }
    const int RaceTickCars = P.MaximumCarsInRace;
    const int Position = RaceRun.StartOrderIndex;
    const int Car = RaceArrays->StartOrderCars.GetValue(Position);
    if (Position <= RaceTickCars && Car >= 1) {
        CallReleasedCar(P, Car);
        // On an individual grid the car's own time begins at its release, so the present race time
        // is stored as its start. In a called IFMAR start the car is only called here and its
        // start time is left alone.
        if (Race.StMth == QChar(START_INDIVIDUAL_GRID)) {
            Race.Drivers[0]->StartTcar.SetValue(Car, int32_t(Race.RaceElap));
            // The grid is redrawn for the car released, not for its start position.
            RunRaceRefreshScreen(Car);
        }
    }
    RaceRun.NextStaggeredStartAt += RaceRun.StaggeredStartInterval;
    // Start positions without a car are passed over at once: if position 4 is empty, 5 follows 3
    // after one interval, not two.
    int Next = Position + 1;
    while (Next <= RaceTickCars && RaceArrays->StartOrderCars.GetValue(Next) < 1)
        ++Next;
    // The stored index is one byte wide, so it is capped at 255 instead of wrapping round to 0.
    // Whether the start is done is judged by the uncapped Next.
    RaceRun.StartOrderIndex = uint8_t(std::min(Next, 255));
    if (Next > RaceTickCars) {
        RaceRun.StaggeredStartDone = true;
        RunRaceNextCar(0);
        RaceView()->SetStatusPanel(StaggeredCountdownPanel, QString());
    } else {
        RunRaceNextCar(uint8_t(Next));
    }
}

// The status panel that tells of the decoder's connection.
constexpr int DecoderStatePanel = 2;

// While the decoder's connection is lost (a serial cable, a network connection) the race screen
// says so at once, and the call is made when wanted; the text goes when it is back.
void ShowDecoderLost(TPreferences& P)
{
    // Everything below happens only when the state changes, so a lasting break is logged, shown
    // and called once. The alarm is cleared on return even if the warning setting is off.
    const bool Lost = DecoderConnectionLost();
    if (Lost == RaceRun.DecoderLostShown)
        return;
    RaceRun.DecoderLostShown = Lost;
    LogText(TickName, Lost ? QStringLiteral("decoder connection lost") : QStringLiteral("decoder connection back"));
    if (Lost)
        NoteDecoderLinkBroke();
    else
        NoteDecoderLinkBack();
    RaceView()->SetStatusPanel(DecoderStatePanel, Lost ? DecoderLostPanelText : QString());
    // Passings are not received while it lasts: the operator must see it from wherever he stands.
    if (P.TransponderWarnIfNoDecoder || !Lost)
        RaceView()->ShowAlarm(Lost ? DecoderLostPanelText : QString());
    if (Lost && P.TransponderCallIfNoDecoder)
        Sound(P.WavDecoderConnectionLost);
}

// A network decoder connected again is asked for what it sent while its connection was broken,
// as after a restart, so that no lap is lost.
void AskReturnedDecodersAgain(const TPreferences& P)
{
    if (!IsNetworkInputMethod(P.RaceInputMethod))
        return;
    // Main and sector decoder are looked at separately, so a return of one does not cause the
    // other to be asked again.
    for (const int Which : {MAIN_DECODER, SECTOR_DECODER})
        if (TakeNetworkDecoderReturn(Which))
            AskForPassingsMissedByTheLink(Which);
}

// Messages the serial decoder sent that never arrived and are not asked for again: the operator
// learns that the passings among them are lost (the race cannot count them).
void ShowLostDecoderMessages()
{
    TLostDecoderMessages Lost;
    if (!TakeLostDecoderMessages(Lost))
        return;
    LogText(TickName, QStringLiteral("decoder messages %1 to %2 lost").arg(Lost.First).arg(Lost.Last));
    RaceOperator().ShowNotice(LostDecoderMessagesText(Lost.First, Lost.Last));
}

// The close asked the tick to stop: it answers and does nothing more.
bool StopAnswered()
{
    if (RaceTimerStopState == RACE_TIMER_RUNNING)
        return false;
    // A stop that was asked for and one already answered both end here. The caller must leave the
    // tick at once when this returns true.
    RaceTimerStopState = RACE_TIMER_STOPPED;
    LogText(TickName, QStringLiteral("Already stopped???"));
    return true;
}

bool PageFailed(TPreferences& P)
{
    if (HTMLviaLANRaceThread == nullptr || !HTMLviaLANRaceThread->FatalError)
        return false;
    // Both page settings are switched off in the race screen's copy only; the live settings keep
    // their values.
    P.HTMLCurrentRace = QLatin1Char('N');
    P.HTMLPractice = QLatin1Char('N');
    RaceOperator().ShowNotice(PageThreadFailedText);
    return true;
}

// Hands the page thread the screen as it is now, when the page is due and the thread is idle.
void SendLocalNetworkPage(const TPreferences& P, const TResizeRunRace& Race, bool Practice)
{
    TRacePageThread* Thread = HTMLviaLANRaceThread;
    // While a request is still pending the page data is left untouched and the due moment stays,
    // so the page goes out at the first tick that finds the thread idle.
    if (Thread == nullptr || RaceRun.HTMLviaLANNextSendAt >= Race.RaceElap || Thread->PageRequested)
        return;
    RaceRun.HTMLviaLANNextSendAt += P.HTMLviaLANRaceResend;
    FillLocalNetworkPageData(*RaceView(), Practice);
    Thread->RequestPage();
    if (!RaceRun.HTMLviaLANIndexWritten && QFileInfo::exists(HTMLviaLANRaceFileName)) {
        WriteHTMLIndexFile(P);
        RaceRun.HTMLviaLANIndexWritten = true;
    }
}

}  // namespace

void SplitRemainingCall(int Seconds, int& Minutes, int& RestSeconds)
{
    // 115 seconds are said as 1 minute 55, while 116 would leave 56 and are said as 2 minutes.
    Minutes = Seconds / 60;
    RestSeconds = Seconds % 60;
    if (RestSeconds > RoundUpAboveSeconds) {
        RestSeconds = 0;
        ++Minutes;
    }
}

void SkipPassedTimedCalls(int64_t ElapsedMs)
{
    if (RacePreferences == nullptr || CurrentRunRace == nullptr)
        return;
    const TPreferences& P = *RacePreferences;
    SkipPassedRepeats(RaceRun.NextPositionsCallAt, P.AutoCallRacePositions2, ElapsedMs);
    SkipPassedRepeats(RaceRun.NextGapsCallAt, P.AutoCallLeaderGaps2, ElapsedMs);
    SkipPassedRepeats(RaceRun.NextRemainingCallAt, P.CallStandardRemaining2, ElapsedMs);
    if (!Timed(*CurrentRunRace))
        return;
    const int64_t Left = int64_t(CurrentRaceTime) - ElapsedMs;
    // With 50 seconds left and announcements at 120, 60 and 30 seconds, the first two are dropped
    // and the one at 30 stays due. Index 0 ends the loop when the list runs out.
    while (RaceRun.RaceLeftCallIndex >= 1 && RaceRun.RaceLeftCallIndex <= TimeLeftCallCount(P)
           && Left < RaceRun.NextRaceLeftCallAt)
        MoveToNextTimeLeftCall(P);
    // With 7500 ms left the mark falls from 10000 to 7000, so the countdown is taken up at 7
    // instead of calling the missed seconds in a row.
    while (RaceRun.LastSecondsCallAt > 0 && Left < RaceRun.LastSecondsCallAt)
        RaceRun.LastSecondsCallAt -= 1000;
}

void SaveRaceInterimCopy(bool AtInterval)
{
    if (RaceView() == nullptr || CurrentRunRace == nullptr)
        return;
    // While copies keep failing, only the save at the regular interval tries again; requests made
    // in between are dropped.
    if (!AtInterval && RaceRun.InterimCopyWrites.Failing())
        return;
    TResizeRunRace& Race = *CurrentRunRace;
    const int Shown = (RaceView()->RaceCells().RowCount() - 1) / 2;
    const int Row = OverallRaces->RacePointer.GetValue(OverallRaceNumber);
    const bool Enduro = RaceData->Method.GetValue(Row) == QChar(RACE_METHOD_ENDURO);
    // An enduro race keeps laps in the first table and in one for each driver of the team; other
    // races use the first table alone.
    const size_t Records = Enduro ? std::min(Race.Drivers.size(), size_t(EnduroTeamSize) + 1) : 1;
    // The end marks are the copy's: the race keeps what it had after each car's last lap (a
    // sector time already taken for the lap under way).
    struct TMarked {
        TResizeRunRaceDriver* D;
        int Car;
        int Lap;
        int64_t Time;
        int64_t Sector;
    };
    std::vector<TMarked> Marked;
    for (size_t r = 0; r < Records; ++r) {
        TResizeRunRaceDriver& D = *Race.Drivers[r];
        for (int c = 1; c <= Shown; ++c) {
            // The end mark goes into the slot after the last lap, so that slot's lap and sector
            // time are noted first. A car with 12 laps has slot 13 saved.
            const int Lap = D.LapsDone.GetValue(c) + 1;
            Marked.push_back({&D, c, Lap, int64_t(D.RaceTimes.GetValue(c, Lap)), int64_t(D.SectorTimes.GetValue(c, Lap))});
            D.MarkTimesEnd(c, Lap - 1);
            D.ManualTimes.SetValue(c, 0.0);
        }
    }
    QString FileName;
    QString Failure;
    const bool Saved = SaveRaceResults(CurrentRunRace, QChar(SAVE_INTERIM), FileName, &Failure);
    // The slots are put back whether or not the file was written, and before any message is shown,
    // so the race goes on with its own times.
    for (const TMarked& M : Marked) {
        M.D->RaceTimes.SetValue(M.Car, M.Lap, M.Time);
        M.D->SectorTimes.SetValue(M.Car, M.Lap, M.Sector);
    }
    if (Saved) {
        if (RaceRun.InterimCopyWrites.Succeeded())
            AddStatusBarMessage(QStringLiteral("Saved race results to: ") + FileName, QString());
    } else if (RaceRun.InterimCopyWrites.Failed(FileName)) {
        AddStatusBarMessage(Failure, QString());
        RaceOperator().ShowNotice(Failure + InterimCopyFailedText);
    }
}

void RunRaceTick()
{
    // A tick that arrives while another is still running is dropped, not queued; the due moments
    // in RaceRun let the next one catch up. The scope object below clears the mark on every way
    // out.
    if (TickInProgress)
        return;
    const TTickScope Scope;
    if (RaceTimerStopState == RACE_TIMER_STOPPED) {
        LogText(TickName, QStringLiteral("Already stopped."));
        return;
    }
    if (RaceView() == nullptr || RacePreferences == nullptr || CurrentRunRace == nullptr || RaceArrays == nullptr)
        return;
    TPreferences& P = *RacePreferences;
    TResizeRunRace& Race = *CurrentRunRace;
    const bool Practice = IsPracticeSession(RaceSessionKind);
    const bool OpenPractice = RaceSessionKind == QChar(SESSION_OPEN_PRACTICE);

    RaceView()->StepTickIndicator();
    // A wait (the start's random delay, the Super Pole prompt) holds the race: the tick only
    // moves it on.
    if (RaceWaiting()) {
        // During a wait no passings are taken, no times are renewed and no calls are made.
        MoveRaceWaitOn();
        return;
    }
    if (IsDecoderInputMethod(P.RaceInputMethod))
        RunRaceTakeWaitingPassings();
    ShowDecoderLost(P);
    AskReturnedDecodersAgain(P);
    if (P.RaceInputMethod == QChar(INPUT_AMBRC_SERIAL))
        ShowLostDecoderMessages();
    if (P.RaceMonitor)
        SendHeartbeat(Race);
    if (P.OptionsGoKartRental)
        UpdateGoKartTimes(P, Race);
    if (P.FlashImprovers)
        FlashImprovers(P, Race);
    if (P.RIDEScoreboardUse) {
        GetPos(RaceRun.LapsStart, true, IsIfmarStart(Race.StMth), CurrentRunRace);
        UpdateRIDE(P.MaximumCarsInRace);
    }
    if (P.EstimatedNextLapPosition)
        PlaceLapEstimates(Race);

    // The steps above worked with the elapsed time as it stood before this line; those below share
    // this one reading, so their due moments are judged against the same time.
    Race.RaceElap = RaceElapsedNow();
    CheckDecoderSilence(P, Race);
    if (P.MasterSlaveOption == MASTER_SLAVE_MASTER && !Practice && !RaceRun.SlaveTimerCheckDone
        && Race.RaceElap > SlaveCheckAtMs) {
        LogText(TickName, QStringLiteral("Slave timer check"));
        RaceRun.SlaveTimerCheckDone = true;
    }
    if (!Practice)
        ShowProgress(Race);

    // A roll start whose clock has not begun is held out of this part until its first counted
    // passing; practice goes through regardless.
    if (RaceClockStarted || Practice) {
        ShowTimeLabels(Race, OpenPractice);
        CopyRaceTickToMultipleMonitors();
        // A tick that saves skips the time-left announcement. Its due moment is not moved, so the
        // next tick can still make it.
        const bool SaveDue = !Practice && P.SaveRaceInterval != 0 && !RaceRun.RaceFinishing
                             && RaceRun.NextInterimSaveAt < Race.RaceElap;
        if (SaveDue)
            SaveInterim(P);
        else
            CallTimeLeft(P, Race);
        if (!OpenPractice && !RaceRun.RaceFinishing)
            AutomaticCalls(P, Race, Practice);
        if (RaceSessionKind == QChar(SESSION_CONTROLLED_PRACTICE))
            EliminatePracticeCars(Race);
        if (!OpenPractice)
            CallNextRace(P, Race);
        if (!OpenPractice)
            CallLastSeconds(P, Race);
        WarnSuperPoleRun(P, Race);
        if (!Practice)
            ReleaseStaggeredCars(P, Race);
    }

    if (StopAnswered())
        return;
    // The finish rules are run after the calls and releases of this tick, and a stop they lead to
    // is answered right below.
    RunRaceCheckOver(0, 0);
    // A Super Pole stage change now waits for its next session: the race is held until then.
    if (StopAnswered() || RaceWaiting())
        return;
    if (Race.StMth == QChar(START_ROLLING) || IsIfmarStart(Race.StMth))
        CheckForceStartedCars();
    if (StopAnswered())
        return;
    if (LocalNetworkPageWanted(P, Practice)) {
        if (PageFailed(P))
            return;
        SendLocalNetworkPage(P, Race, Practice);
    }
    // Answers a stop asked for since the check above within this same tick, and tells the race
    // timer as well.
    if (RaceTimerStopState == RACE_TIMER_STOP_REQUESTED) {
        LogText(TickName, QStringLiteral("Stopping..."));
        RaceTimerStopState = RACE_TIMER_STOPPED;
        RaceView()->StartRaceTimer(RaceScreenInterval, false);
    }
}
