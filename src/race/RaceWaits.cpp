/*
 * Holds a race in one waiting state at a time and runs a stored continuation when that state is
 * over. The Begin functions fill the single static state and raise the generation number;
 * MoveRaceWaitOn, called from the tick, then moves the set kind on by comparing TickCount with
 * stored end times or by asking the slave or decoder link. EndRaceWait closes a wait and runs its
 * continuation, DropRaceWait closes it without. The prompt also keeps part of its state in
 * RaceRun.SuperPolePromptState, which the two button functions write and the tick reads.
 */
#include "race/RaceWaits.h"

#include "decoder/DecoderLink.h"
#include "kit/tvClock.h"
#include "kit/tvLog.h"
#include "race/FinishRules.h"
#include "race/MasterSlave.h"
#include "race/RaceState.h"
#include "race/RaceView.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace {

const QString RaceWaitLogName = QStringLiteral("RaceWait");

struct TRaceWaitState {
    TRaceWaitKind Kind = TRaceWaitKind::None;
    std::function<void()> Then;
    // The start delay: its steps, the one under way and when it ends, and its beep.
    QList<int> DelaySteps;
    // Index into DelaySteps; it equals the list's size once the last step is over, and that is
    // what ends the wait.
    int DelayStep = 0;
    qint64 DelayStepEndsAt = 0;
    bool DelayBeeps = false;
    TSpeechInfo DelayBeep;
    // The countdown before a paused race goes on: the call at the start of each step.
    std::function<void(int Step)> AtStep;
    // The slave's answer to the start came, or its time ran out.
    bool SlaveAnswered = false;
    // The decoder link's start: where its time was last counted, and its answer for what follows.
    qint64 DecoderStartCountedAt = 0;
    // Shared with the lambda stored in Then, so the answer outlives the clearing of this state,
    // which EndRaceWait does before Then reads it.
    std::shared_ptr<TCriticalReadIndex> DecoderStartAnswer;
    // The prompt: its text, the quarter seconds to count, those counted and the next one's end.
    QString PromptText;
    int PromptSteps = 0;
    int PromptCounted = 0;
    qint64 PromptNextStepAt = 0;
};

TRaceWaitState& WaitState()
{
    static TRaceWaitState State;
    return State;
}

// Which wait is the one under way: an answer that comes after its wait was given up (the screen
// closed) must not end a later one.
int& RaceWaitGeneration()
{
    static int Generation = 0;
    return Generation;
}

// The wait's own marks off the screen.
void ClearRaceWaitFromView(TRaceWaitKind Kind)
{
    TRaceView* View = RaceView();
    if (View == nullptr)
        return;
    if (Kind == TRaceWaitKind::StartDelay || Kind == TRaceWaitKind::ContinueCountdown)
        View->ShowStartDelay(QString());
    else if (Kind == TRaceWaitKind::SuperPolePrompt)
        View->HideSuperPolePrompt();
}

void ShowPromptOnView()
{
    if (TRaceView* View = RaceView())
        View->ShowSuperPolePrompt(SuperPolePromptShown());
}

// The wait is over: off the screen, and what follows it runs (it may begin another wait).
void EndRaceWait()
{
    TRaceWaitState& S = WaitState();
    const TRaceWaitKind Kind = S.Kind;
    // Moved out before the state is cleared and run last: Then may begin another wait in this same
    // static state, and clearing afterwards would wipe it.
    std::function<void()> Then = std::move(S.Then);
    S = TRaceWaitState();
    ++RaceWaitGeneration();
    // Takes the saved Kind, as S already reads None.
    ClearRaceWaitFromView(Kind);
    LogText(RaceWaitLogName, QStringLiteral("wait over"));
    if (Then)
        Then();
}

void MoveStartDelayOn()
{
    TRaceWaitState& S = WaitState();
    // A late tick catches up on every step that is due. With steps of 1000, 800 and 1200 ms begun
    // at 0, a tick at 1900 ends the first (1000) and the second (1800) and leaves the third due at
    // 3000.
    while (S.DelayStep < S.DelaySteps.size() && TickCount() >= S.DelayStepEndsAt) {
        if (S.DelayBeeps) {
            // Played from a copy, so the stored beep is the same for the next step whatever Sound
            // does with its argument.
            TSpeechInfo Item = S.DelayBeep;
            Sound(Item);
        }
        ++S.DelayStep;
        if (S.DelayStep < S.DelaySteps.size()) {
            // Counted from the end of the step before, not from now, so late ticks do not lengthen
            // the whole delay.
            S.DelayStepEndsAt += S.DelaySteps[S.DelayStep];
            if (S.AtStep)
                S.AtStep(S.DelayStep);
        }
    }
    // An empty list gets here at the first tick, so a delay without steps ends on the tick and not
    // inside the Begin call.
    if (S.DelayStep >= S.DelaySteps.size())
        EndRaceWait();
}

// A wait of timed steps shown on the screen as Text (the start delay, the continue countdown).
TRaceWaitState& BeginSteppedWait(TRaceWaitKind Kind, const QString& Text, const QList<int>& Steps,
                                 std::function<void()> Then, const QString& Logged)
{
    TRaceWaitState& S = WaitState();
    S = TRaceWaitState();
    S.Kind = Kind;
    S.Then = std::move(Then);
    S.DelaySteps = Steps;
    S.DelayStepEndsAt = TickCount() + (Steps.isEmpty() ? 0 : Steps.first());
    ++RaceWaitGeneration();
    LogText(RaceWaitLogName, Logged);
    if (TRaceView* View = RaceView())
        View->ShowStartDelay(Text);
    // A reference to the static state, so what the callers add afterwards belongs to the wait just
    // begun.
    return S;
}

void MovePromptOn()
{
    TRaceWaitState& S = WaitState();
    while (TickCount() >= S.PromptNextStepAt && S.PromptCounted < S.PromptSteps) {
        S.PromptNextStepAt += SuperPolePromptStepMs;
        // While paused the end time still moves on but nothing is counted; otherwise resuming
        // would count the whole pause in one go.
        if (RaceRun.SuperPolePromptState != SUPER_POLE_PROMPT_PAUSED)
            ++S.PromptCounted;
    }
    if (S.PromptCounted >= S.PromptSteps || RaceRun.SuperPolePromptState == SUPER_POLE_PROMPT_START_NOW) {
        EndRaceWait();
        return;
    }
    ShowPromptOnView();
}

} // namespace

bool RaceWaiting() { return WaitState().Kind != TRaceWaitKind::None; }

TRaceWaitKind RaceWaitKind() { return WaitState().Kind; }

void BeginStartDelay(const QString& Text, const QList<int>& Steps, bool Beeps, const TSpeechInfo& Beep,
                     std::function<void()> Then)
{
    TRaceWaitState& S = BeginSteppedWait(TRaceWaitKind::StartDelay, Text, Steps, std::move(Then),
                                         QStringLiteral("start delay of %1 steps").arg(Steps.size()));
    // The beep fields are set after BeginSteppedWait, which clears the whole state first.
    S.DelayBeeps = Beeps;
    S.DelayBeep = Beep;
}

void BeginSlaveStartWait(std::function<void()> Then)
{
    TRaceWaitState& S = WaitState();
    S = TRaceWaitState();
    S.Kind = TRaceWaitKind::SlaveAnswer;
    S.Then = std::move(Then);
    const int Generation = ++RaceWaitGeneration();
    LogText(RaceWaitLogName, QStringLiteral("waiting for the slave's answer to the start"));
    // The callback holds the generation of this wait. An answer that comes after the wait was
    // ended, dropped or replaced finds another number and changes nothing.
    TellSlaveToStartRace([Generation](bool) {
        if (RaceWaitGeneration() == Generation)
            WaitState().SlaveAnswered = true;
    });
    // The answer may have come inside the call above; the wait then ends here without a tick.
    if (S.Kind == TRaceWaitKind::SlaveAnswer && S.SlaveAnswered && RaceWaitGeneration() == Generation)
        EndRaceWait();
}

void BeginDecoderStartWait(bool Quiet, int64_t ResumedAtMs, std::function<void(TCriticalReadIndex Index)> Then)
{
    // The link is asked before the state is touched: with an answer at once, Then runs inside this
    // call and no wait is begun.
    const TCriticalReadIndex Index = BeginStartTransponders(Quiet, ResumedAtMs);
    if (Index != TRANSPONDERS_STARTING) {
        if (Then)
            Then(Index);
        return;
    }
    TRaceWaitState& S = WaitState();
    S = TRaceWaitState();
    ++RaceWaitGeneration();
    S.Kind = TRaceWaitKind::DecoderStart;
    S.DecoderStartCountedAt = TickCount();
    S.DecoderStartAnswer = std::make_shared<TCriticalReadIndex>(TRANSPONDERS_NOT_STARTED);
    S.Then = [Then = std::move(Then), Answer = S.DecoderStartAnswer] {
        if (Then)
            Then(*Answer);
    };
    LogText(RaceWaitLogName, QStringLiteral("waiting for the decoder's answers"));
}

void BeginContinueCountdown(const QString& Text, int Steps, int StepMs, std::function<void(int Step)> AtStep,
                            std::function<void()> Then)
{
    TRaceWaitState& S = BeginSteppedWait(TRaceWaitKind::ContinueCountdown, Text, QList<int>(std::max(Steps, 0), StepMs),
                                         std::move(Then), QStringLiteral("continue countdown of %1 steps").arg(Steps));
    S.AtStep = std::move(AtStep);
    // MoveStartDelayOn calls AtStep only for the steps after the first, so step 0 gets its call
    // here.
    if (Steps > 0 && S.AtStep)
        S.AtStep(0);
}

void BeginSuperPolePrompt(const QString& Text, int Seconds, std::function<void()> Then)
{
    TRaceWaitState& S = WaitState();
    S = TRaceWaitState();
    ++RaceWaitGeneration();
    S.Kind = TRaceWaitKind::SuperPolePrompt;
    S.Then = std::move(Then);
    S.PromptText = Text;
    // Ten seconds at 250 ms a step give 10 * 4 = 40 steps. A negative number of seconds gives
    // none, and the first tick ends the prompt.
    S.PromptSteps = std::max(Seconds, 0) * (1000 / SuperPolePromptStepMs);
    S.PromptNextStepAt = TickCount() + SuperPolePromptStepMs;
    // Set before the prompt is shown, as SuperPolePromptShown reads it to tell whether the counter
    // is paused.
    RaceRun.SuperPolePromptState = SUPER_POLE_PROMPT_COUNTING;
    LogText(RaceWaitLogName, QStringLiteral("Super Pole prompt of %1 s").arg(Seconds));
    ShowPromptOnView();
}

TSuperPolePromptShown SuperPolePromptShown()
{
    const TRaceWaitState& S = WaitState();
    TSuperPolePromptShown Shown;
    if (S.Kind != TRaceWaitKind::SuperPolePrompt)
        return Shown;
    Shown.Text = S.PromptText;
    Shown.Steps = S.PromptSteps;
    Shown.Left = S.PromptSteps - S.PromptCounted;
    Shown.Paused = RaceRun.SuperPolePromptState == SUPER_POLE_PROMPT_PAUSED;
    return Shown;
}

void SuperPoleStartSessionClick()
{
    if (WaitState().Kind != TRaceWaitKind::SuperPolePrompt)
        return;
    // The next tick starts the session.
    RaceRun.SuperPolePromptState = SUPER_POLE_PROMPT_START_NOW;
}

void SuperPolePauseCounterClick()
{
    if (WaitState().Kind != TRaceWaitKind::SuperPolePrompt)
        return;
    RaceRun.SuperPolePromptState = RaceRun.SuperPolePromptState == SUPER_POLE_PROMPT_PAUSED ? SUPER_POLE_PROMPT_RESUMED
                                                                                             : SUPER_POLE_PROMPT_PAUSED;
    ShowPromptOnView();
}

void MoveRaceWaitOn()
{
    switch (WaitState().Kind) {
    case TRaceWaitKind::StartDelay: MoveStartDelayOn(); break;
    case TRaceWaitKind::SuperPolePrompt: MovePromptOn(); break;
    case TRaceWaitKind::ContinueCountdown: MoveStartDelayOn(); break;
    case TRaceWaitKind::SlaveAnswer:
        MoveMasterSlaveExchangeOn();
        // The kind is read afresh, because moving the exchange on may have changed the wait.
        if (WaitState().Kind == TRaceWaitKind::SlaveAnswer && WaitState().SlaveAnswered)
            EndRaceWait();
        break;
    case TRaceWaitKind::DecoderStart: {
        TRaceWaitState& S = WaitState();
        const qint64 Now = TickCount();
        // The link is told the time since the last tick as an int: a clock that went back counts
        // as 0, and a very long gap is cut to the largest int.
        const qint64 Counted = std::clamp<qint64>(Now - S.DecoderStartCountedAt, 0, std::numeric_limits<int>::max());
        const TCriticalReadIndex Index = MoveStartTranspondersOn(int(Counted));
        S.DecoderStartCountedAt = Now;
        if (Index == TRANSPONDERS_STARTING)
            break;
        *S.DecoderStartAnswer = Index;
        EndRaceWait();
        break;
    }
    case TRaceWaitKind::None: break;
    }
}

void DropRaceWait()
{
    TRaceWaitState& S = WaitState();
    if (S.Kind == TRaceWaitKind::None)
        return;
    const TRaceWaitKind Kind = S.Kind;
    S = TRaceWaitState();
    // Raised so that a slave's answer still on its way no longer matches.
    ++RaceWaitGeneration();
    LogText(RaceWaitLogName, QStringLiteral("wait given up"));
    // Nothing waits for the decoder's answers any more: the link is left unstarted.
    if (Kind == TRaceWaitKind::DecoderStart)
        AbandonStartTransponders();
    ClearRaceWaitFromView(Kind);
}
