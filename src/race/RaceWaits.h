#pragma once
// The waits of a race while its screen is up: the random delay between the ready call and the
// start (with its beeps), the master's wait for the slave PC's answer to the start, the decoder's
// answers as the link is readied for a start or a Super Pole session, the countdown before a
// paused race goes on, and the Super Pole prompt before an individual session. A wait is a
// state, not a loop: the race screen's tick moves it on to the clock, nothing else of the race
// runs meanwhile (no passing, no keyed lap, no finish rule), and the screen shows it through its
// view (race/RaceView.h). When a wait ends, the tick that ended it runs what follows it.
// Main thread.

#include "decoder/PassingBuffer.h"
#include "kit/tvSpeech.h"

#include <QList>
#include <QString>
#include <functional>

enum class TRaceWaitKind { None, StartDelay, SuperPolePrompt, SlaveAnswer, ContinueCountdown, DecoderStart };

inline const QString SuperPolePromptTitle = QStringLiteral("Waiting to start Super Pole...");
inline const QString SuperPoleStartSessionCaption = QStringLiteral("Start Session");
inline const QString SuperPolePauseCounterCaption = QStringLiteral("Pause Counter");
inline const QString SuperPoleStartCounterCaption = QStringLiteral("Start Counter");
// The prompt counts in quarter seconds.
inline constexpr int SuperPolePromptStepMs = 250;

// The Super Pole prompt as the screen shows it: its text, its bar (Left of Steps) and whether
// its counter is paused (the second button then reads "Start Counter").
struct TSuperPolePromptShown {
    QString Text;
    int Steps = 0;
    int Left = 0;
    bool Paused = false;
};

// A wait holds the race, and which.
bool RaceWaiting();
TRaceWaitKind RaceWaitKind();

// The random start delay: each of Steps (ms) in turn, Beep played after each one when Beeps is
// set; then Then. Shown on the screen as Text.
void BeginStartDelay(const QString& Text, const QList<int>& Steps, bool Beeps, const TSpeechInfo& Beep,
                     std::function<void()> Then);

// The master tells the slave PC to start (race/MasterSlave) and waits for its answer or for the
// time to run out: the link moves its exchange on (its own timer, and the tick while this wait
// holds the race); then Then. Without a link to wait for, Then runs at once.
void BeginSlaveStartWait(std::function<void()> Then);

// The decoder link readied (decoder/DecoderLink.h, BeginStartTransponders with Quiet and
// ResumedAtMs): the tick moves the link's start on until the decoders answered or its time ran
// out, then Then with the link's answer (the ring position to read from, or
// TRANSPONDERS_NOT_STARTED). A key typed meanwhile is no lap, and nothing of the operator's is
// held back for later. With nothing to await, Then runs at once.
void BeginDecoderStartWait(bool Quiet, int64_t ResumedAtMs, std::function<void(TCriticalReadIndex Index)> Then);

// The countdown before a paused race goes on, shown on the screen as Text: Steps of StepMs each,
// AtStep(Step) at the start of each (its call); then Then.
void BeginContinueCountdown(const QString& Text, int Steps, int StepMs, std::function<void(int Step)> AtStep,
                            std::function<void()> Then);

// The Super Pole prompt with Text: Seconds of counting, a quarter second a step, paused and
// resumed by its second button, cut short by its first; then Then.
void BeginSuperPolePrompt(const QString& Text, int Seconds, std::function<void()> Then);
// The prompt as it stands (Steps 0 while none).
TSuperPolePromptShown SuperPolePromptShown();
// The prompt's two buttons: start the session now; pause or resume the counter.
void SuperPoleStartSessionClick();
void SuperPolePauseCounterClick();

// One turn of the race tick while a wait holds the race: the wait moved on to the clock; one
// that has ended is taken off the screen and what follows it runs.
void MoveRaceWaitOn();

// The wait given up (the race closes, its screen has gone): taken off the screen, nothing
// follows it.
void DropRaceWait();
