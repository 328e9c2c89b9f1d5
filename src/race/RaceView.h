#pragma once
// The race screen as the race routines see it: the one way the running race reaches its
// screen. The routines write the texts of its tables and panels, set its buttons' states, start
// and stop its timer and ask for its further screens; the window (race/RunRaceForm) draws them,
// and a test puts a recording view in its place to run a whole race without a window.

#include "kit/tvSeam.h"
#include "kit/tvTextCells.h"
#include "race/PracticeSessions.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TPreferences;
class TResizeRunRace;
struct TSuperPolePromptShown;

class TRaceView {
public:
    virtual ~TRaceView() = default;

    // ---- Its tables ----
    virtual TtvTextCells& RaceCells() const = 0;
    virtual TtvTextCells& HistoryCells() const = 0;
    virtual TtvTextCells& SplitLapsCells() const = 0;
    virtual TtvTextCells& EachLapCells() const = 0;
    // The practice-by-class tables, Number from 0 in the order their classes first passed.
    virtual int PracticeClassWindowCount() const = 0;
    virtual TtvTextCells* PracticeClassCells(int Number) const = 0;
    virtual QString PracticeClassHeading(int Number) const = 0;
    virtual void CreatePracticeByClassStringGrid(int Number, const QString& ClassName) = 0;

    // ---- Its opening for a race of Cars cars ----
    virtual void PrepareControls(int Cars) = 0;
    virtual void SizeGridToTexts(int& Width, int& Height) = 0;
    virtual void SetRaceGridRowHeights() = 0;
    virtual void ArrangeToolBar(bool Practice, bool NewKart) = 0;
    virtual void ArrangeForSession(bool ByClassDisplay, const QStringList& PracticeHeadings, bool GoKarts) = 0;
    virtual void PrepareSplitLaps(const QStringList& Flags, bool Show) = 0;
    virtual void PrepareHistory() = 0;
    virtual void SetRaceTexts(const QString& Caption, const QString& Details) = 0;
    virtual void SetRaceGridHeadings(const QStringList& Headings, const QStringList& WidthTexts) = 0;
    virtual void SetCarMenuItems(int Car, const QString& Caption, bool Visible) = 0;
    virtual void DrawCarRows(TResizeRunRace* Race, const QList<int>& Places, const TPreferences& Settings) = 0;
    virtual void SetProgressDisplay(QChar Where) = 0;
    virtual void LockRacePreferences() = 0;
    // Shown alone: every other window of the program disabled while it lives; the close gives
    // them back.
    virtual void DisableOtherWindows() = 0;
    virtual void EnableOtherWindows() = 0;

    // ---- Showing and closing ----
    virtual void ShowScreen() = 0;
    virtual void HideScreen() = 0;
    virtual void CloseScreen() = 0;
    virtual bool ScreenShown() const = 0;
    virtual void BringToFront() = 0;

    // ---- While the race runs ----
    virtual void EnableKeyboard() = 0;
    virtual void StartRaceTimer(int IntervalMs, bool Enable) = 0;
    virtual void EnableToolBar() = 0;
    virtual void SetStatusPanel(int Panel, const QString& Text) = 0;
    virtual void StepTickIndicator() = 0;
    virtual void ShowTimeLabels(const QString& Elapsed, const QString& Remaining) = 0;
    virtual void SetRemainingTimeStyle(bool Warning) = 0;
    virtual void ShowProgress(double Fraction) = 0;
    virtual void PlaceEstimateLabels() = 0;
    virtual void SetRaceDetails(const QString& Details) = 0;
    // What the local-network page copies: the race details line, and the captions of the
    // remaining label, the remaining time, the elapsed label, the elapsed time.
    virtual QString RaceDetailsText() const = 0;
    virtual QStringList TimeLabelTexts() const = 0;
    // The "Auto" button: the automatic position, gap and remaining-time calls.
    virtual bool AutomaticCallsOn() const = 0;
    virtual void ShowPaused(bool Paused) = 0;
    // The "Improving" label flashes with the improvers' marks: black and red in turn.
    virtual void FlashImprovingLabel() = 0;
    // A warning the operator must see from across the room while it lasts, in large white on red
    // above the race grid (the decoder's connection lost); an empty text takes it away.
    virtual void ShowAlarm(const QString& Text) = 0;
    virtual void ShowMissedTransponders(const QStringList& Transponders, const QList<int>& Passings) = 0;

    // ---- The race's waits (race/RaceWaits.h), moved on by the tick ----
    // The random delay before the start: its text while it runs, empty once it is over.
    virtual void ShowStartDelay(const QString& Text) = 0;
    // The Super Pole prompt before an individual session ("Waiting to start Super Pole..."),
    // shown or brought up to date with the rest of the program locked; its two buttons call
    // SuperPoleStartSessionClick and SuperPolePauseCounterClick.
    virtual void ShowSuperPolePrompt(const TSuperPolePromptShown& Prompt) = 0;
    virtual void HideSuperPolePrompt() = 0;
    // The session's own message dialogs still open (captions beginning with one of
    // CaptionPrefixes, with a Cancel button) are ended with "abort" as the race closes.
    virtual void AbortSessionDialogs(const QStringList& CaptionPrefixes) = 0;
    // The windows the screen opened for the race (the list of all used frequencies) go with it,
    // and show a car added to it.
    virtual void CloseOpenedWindows() = 0;
    virtual void RefreshOpenedWindows() = 0;
};

// What the race routines tell and ask the operator, with their own texts, buttons and outcomes.
// Many are asked with no race screen open (a start refused, the open practice to close first), so
// they are not the screen's: the program answers them with its dialogs (race/RunRaceForm.cpp), a
// test with a recording view's settable answers.
class TRaceQuestions {
public:
    virtual ~TRaceQuestions() = default;
    // A message closed with OK: a fault, or plain information.
    virtual void ShowError(const QString& Text) = 0;
    virtual void ShowMessage(const QString& Text) = 0;
    // A message that leaves the race running: shown, and closed by its own OK later.
    virtual void ShowNotice(const QString& Text) = 0;
    // True when Yes was pressed.
    virtual bool AskYesNo(const QString& Caption, const QString& Question) = 0;
    // One answer button per item of the comma-separated Buttons; minus the 1-based position of
    // the pressed button, or mrAbort when the question was ended without one.
    virtual int AskButtons(const QString& Caption, const QString& Heading, const QString& Buttons) = 0;
    // A password typed unseen into Typed; false when the prompt was cancelled.
    virtual bool AskPassword(const QString& Prompt, QString& Typed) = 0;
    // A whole number, Proposed offered; -1 when the prompt was cancelled.
    virtual int AskWholeNumber(const QString& Caption, const QString& Prompt, int Proposed) = 0;
    // A folder chosen into Folder (a new sub-folder may be named); false when none was.
    virtual bool AskFolder(const QString& Heading, QString& Folder) = 0;
    // The saved practice sessions chosen from Sessions (and the driver from Drivers), by the
    // chooser's Options; no files when it was cancelled or nothing was chosen.
    virtual TPracticeChoice AskPracticeSessions(const TPracticeChooserOptions& Options,
                                                const QList<TPracticeSessionEntry>& Sessions,
                                                const QList<TPracticeDriverEntry>& Drivers) = 0;
};

// Who answers the race's questions; never null.
extern TSeam<TRaceQuestions*> RaceQuestions;
inline TRaceQuestions& RaceOperator() { return *RaceQuestions.Get(); }
// The program's answers: its dialogs (race/RunRaceForm.cpp).
TRaceQuestions* RaceDialogs();

// The operator's race screen's name; a further screen's close does not finish the session.
inline const QString OperatorRaceScreenName = QStringLiteral("RunRaceForm");

// The open race screen, the race session's view (race/RaceSession.h); null while none is open.
TRaceView* RaceView();

// Opens a race screen and gives its view: the program opens the race window, a test a
// recording view. The session calls it once it has made the settings copy and arrays.
using TRaceScreenOpener = std::function<TRaceView*()>;
extern TSeam<TRaceScreenOpener> RaceScreenOpener;
// The race window's opener (race/RunRaceForm.cpp).
TRaceView* OpenRunRaceScreen();
// The normal race screen on a further monitor while it is open; null otherwise.
TRaceView* NormalMonitorRaceView();
