#pragma once
// Every message, warning, error and simple question of the program goes through these routines.
// They ask the dialog responder: in the program that shows TCustomDialogForm; a test installs a
// scripted responder (TScriptedDialogs) that records what it was asked and gives the answers.
// Nothing else in the program shows a message box.
//
// Message texts carry the small markup of tvDialogMarkup.h and are otherwise shown as plain
// text, so names typed by users or read from files are shown as they stand.

#include "kit/tvLogRoutine.h"
#include "kit/tvModalResult.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TCustomDialogForm;

// Enlargement of dialogs; the main window's mobile interface mode sets its own factor.
extern double DialogScaleFactor;
// Each dialog gets its own task-bar button; from the setting AllDialogsOnTaskbar.
extern bool DialogsOnTaskbar;

// The log routine of this unit; unset, the unit writes nothing.
extern TUnitLog CustomDialogLog;
inline void SetCustomDialogLogProc(TLogRoutine Routine) { CustomDialogLog.Set(Routine); }

// ---- The popups ----

void PopupOk(const QString& Message);
void PopupError(const QString& Message);
void PopupWarning(const QString& Message);
// The modeless information box: returns at once; its OK closes it.
void PopupDisplay(const QString& Message);
// The same box under its own caption, its frame's corner at Corner of the screen.
void PopupDisplayAt(const QString& Caption, const QString& Message, const QPoint& Corner);
// True when Yes was pressed.
bool PopupAskYesNo(const QString& Caption, const QString& Question);
// One answer button per item of the comma-separated Buttons text (an empty item gives an empty
// button); the result is minus the 1-based position of the pressed button, or mrAbort when the
// dialog was aborted. The three numbers and the last text are not used.
int PopupAskButtons(const QString& Caption, const QString& Heading, const QString& Buttons,
                    int Unused1 = 0, int Unused2 = 0, int Unused3 = 0, const QString& Unused4 = QString());
// One radio button per item of the comma-separated Choices text, the first chosen; the result
// is the 0-based position of the chosen item whichever of OK and Cancel ended the wait.
// Cancelled, when given, tells whether it was Cancel (or an abort).
int PopupAskRadio(const QString& Caption, const QString& Heading, const QString& Choices,
                  bool* Cancelled = nullptr);
// A list box of ListWidth by ListHeight at the left of the user area of a dialog ClientWidth
// wide, holding Items; the result is the 0-based position of the chosen item, or -1 when the
// dialog was not closed with OK or no item was chosen (clicked, picked with the keys or given as
// Selected; the mark a list puts on its first line when it gets the keys is no choice). Without
// ShowCancel only OK is offered, and it takes a choice: OK with no item chosen is refused with a
// line saying so, the dialog staying open (a question without Cancel must be answered; nothing is
// made up for an answer not given).
// Selected (0-based) is the item chosen when the dialog opens; -1 none.
int PopupAskList(const QString& Caption, const QString& Heading, const QStringList& Items, int ClientWidth,
                 int ListWidth, int ListHeight, bool ShowCancel = true, int Selected = -1);
// Shows a wait dialog with every other window disabled and returns it at once; the caller
// updates it (UpdateText, ShowProgressBar), polls its Cancelled when it attached
// CancelButtonClick to Cancel, and ends it with CloseLock.
TCustomDialogForm* PopupLock(const QString& Text, bool ShowCancel);

// Returns Holds; when it is false, first tells the user which assertion failed.
bool ShowAssertionFailure(const QString& Caller, const QString& Condition, bool Holds);

// ---- The responder seam ----

enum class TDialogKind { Ok, Error, Warning, Display, AskYesNo, AskButtons, AskRadio, Lock, AskList };

// What a popup asks, with the program's own texts (before translation).
struct TDialogRequest {
    TDialogKind Kind = TDialogKind::Ok;
    QString Caption;
    QString Text;        // the message, question or heading, markup included
    QStringList Items;   // the answer buttons or the radio choices
    bool ShowCancel = false;  // of a lock dialog or a list question
    int Selected = -1;        // the list item chosen when the dialog opens
};

// The answer: the modal result (mrOk for OK or Yes, mrCancel for Cancel or No, minus the
// position of an answer button, mrAbort) and the chosen radio or list item (-1: none).
struct TDialogAnswer {
    int ModalResult = mrOk;
    int Choice = 0;
    // The responder leaves this one to the user: the real dialog shows.
    bool Declined = false;

    static TDialogAnswer Yes() { return {mrOk, 0}; }
    static TDialogAnswer No() { return {mrCancel, 0}; }
    static TDialogAnswer Button(int Position) { return {-Position, 0}; }
    static TDialogAnswer Radio(int Index) { return {mrOk, Index}; }
    static TDialogAnswer RadioCancelled(int Index) { return {mrCancel, Index}; }
    static TDialogAnswer ListItem(int Index) { return {mrOk, Index}; }
    static TDialogAnswer Abort() { return {mrAbort, 0}; }
    static TDialogAnswer ShowTheDialog() { return {mrNone, 0, true}; }
};

using TDialogResponder = std::function<TDialogAnswer(const TDialogRequest& Request)>;
// Answers the popups instead of the real dialogs while set; unset, the real dialogs show.
// Messages (Ok, Error, Warning, Display) and lock dialogs are told to the responder too; their
// answers are not used. A lock dialog is always a real window, since its caller works with it.
extern TSeam<TDialogResponder> DialogResponder;
inline void SetDialogResponder(TDialogResponder Responder) { DialogResponder.Set(std::move(Responder)); }
// Asks the installed responder; false when there is none or it left the request to the user, so
// that the caller shows its real window.
bool AskDialogResponder(const TDialogRequest& Request, TDialogAnswer& Answer);

// A window shown modally, a kit form or dialog: while set, this is called once from inside the
// window's modal loop as soon as the loop runs, to act on the window as a user would (press one
// of its buttons, close it). A window it leaves alone waits for the user.
using TModalWindowResponder = std::function<void(QWidget& Window)>;
extern TSeam<TModalWindowResponder> ModalWindowResponder;
// Queues the responder's call for Window, made only while StillWaiting() holds.
void AskModalWindowResponder(QWidget* Window, const std::function<bool()>& StillWaiting);

// A scripted responder for tests: installed through DialogResponder while it lives. It records every request and
// answers the questions (AskYesNo, AskButtons, AskRadio, AskList) from its queue in order; a queued
// answer may name a part of the text it expects. Anything unexpected is noted in Failures():
// a question with no answer queued (answered with DefaultAnswer), a text that does not hold
// the expected part.
class TScriptedDialogs {
public:
    TScriptedDialogs();
    TScriptedDialogs(const TScriptedDialogs&) = delete;
    TScriptedDialogs& operator=(const TScriptedDialogs&) = delete;

    TScriptedDialogs& Answer(const TDialogAnswer& Answer, const QString& ExpectedText = QString());
    // The answer to questions nobody scripted; setting it makes them expected.
    void SetDefaultAnswer(const TDialogAnswer& Answer);

    const QList<TDialogRequest>& Requests() const { return FRequests; }
    QStringList Texts() const;
    int Count(TDialogKind Kind) const;
    const QStringList& Failures() const { return FFailures; }
    int PendingAnswers() const { return int(FAnswers.size()); }

private:
    TDialogAnswer Respond(const TDialogRequest& Request);

    struct TScripted {
        TDialogAnswer Answer;
        QString ExpectedText;
    };
    QList<TScripted> FAnswers;
    QList<TDialogRequest> FRequests;
    QStringList FFailures;
    TDialogAnswer FDefault = TDialogAnswer::Abort();
    bool FDefaultSet = false;
    // Last, so that the responder is taken away before what it records goes.
    TScopedSeam<TDialogResponder> FInstalled;
};
