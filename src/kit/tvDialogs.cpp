#include "kit/tvDialogs.h"

#include "kit/tvCommon.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvFormScreen.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvTranslation.h"
#include "kit/tvWindowUtilities.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <algorithm>

TUnitLog CustomDialogLog;
TSeam<TDialogResponder> DialogResponder;
TSeam<TModalWindowResponder> ModalWindowResponder;

double DialogScaleFactor = 1.0;
bool DialogsOnTaskbar = true;

namespace {

const QString CaptionInformation = QStringLiteral("Information");
const QString CaptionError = QStringLiteral("Error");
const QString CaptionWarning = QStringLiteral("Warning");
const QString CaptionWait = QStringLiteral("Please wait-");
const QString AskListChooseFirstText = QStringLiteral("Select one of the lines above, then OK.");

void LogEntry(const QString& Text) { CustomDialogLog(QStringLiteral("Entering proc"), Text); }

// The line of a list question the user chose (clicked, picked with the keys, or chosen for him
// when the list opened); -1 for none. A list given the keys marks its first line as current
// without choosing it: that line is not taken as an answer.
int AskListChosenRow(const QListWidget* List)
{
    const QList<QListWidgetItem*> Chosen = List->selectedItems();
    return Chosen.isEmpty() ? -1 : List->row(Chosen.first());
}

TCustomDialogForm* MakePopup(int IconCode, const QString& Caption, const QString& Text)
{
    auto* Dialog = new TCustomDialogForm();
    MarkAsQuestionBox(Dialog);
    Dialog->SetIcon(IconCode);
    Dialog->setWindowTitle(TranslateText(Caption));
    Dialog->SetText(Text);
    return Dialog;
}

// An OK-only message, shown modally.
void ShowMessageDialog(TDialogKind Kind, int IconCode, const QString& Caption, const QString& Message,
                       bool ShowingForm = false)
{
    TDialogAnswer Answer;
    if (AskDialogResponder({Kind, Caption, Message, {}, false}, Answer))
        return;
    TCustomDialogForm* Dialog = MakePopup(IconCode, Caption, Message);
    Dialog->ShowingForm = ShowingForm;
    Dialog->CancelButton->hide();
    Dialog->PositionButtonsAndSize();
    Dialog->ShowModal();
}

// The items of a comma-separated list; every comma starts an item, so empty items count.
QStringList CommaItems(const QString& Text) { return Text.split(u','); }

} // namespace

bool AskDialogResponder(const TDialogRequest& Request, TDialogAnswer& Answer)
{
    // A copy, so that a responder that replaces itself while answering stays alive.
    const TDialogResponder Current = DialogResponder.Get();
    if (!Current)
        return false;
    const TDialogAnswer Given = Current(Request);
    if (Given.Declined)
        return false;
    Answer = Given;
    return true;
}

void AskModalWindowResponder(QWidget* Window, const std::function<bool()>& StillWaiting)
{
    const TModalWindowResponder Responder = ModalWindowResponder.Get();
    if (!Responder || Window == nullptr)
        return;
    QTimer::singleShot(0, Window, [Window, Responder, StillWaiting] {
        if (StillWaiting())
            Responder(*Window);
    });
}

void PopupOk(const QString& Message)
{
    LogEntry(QStringLiteral("PopupOk, ") + Message);
    ShowMessageDialog(TDialogKind::Ok, IconInformation, CaptionInformation, Message);
}

void PopupError(const QString& Message)
{
    LogEntry(QStringLiteral("PopupError, ") + Message);
    ShowMessageDialog(TDialogKind::Error, IconError, CaptionError, Message, true);
    CustomDialogLog(QStringLiteral("Exiting proc"), QStringLiteral("PopupError, ") + Message);
}

void PopupWarning(const QString& Message)
{
    LogEntry(QStringLiteral("PopupWarning, ") + Message);
    ShowMessageDialog(TDialogKind::Warning, IconWarning, CaptionWarning, Message);
}

namespace {

// A note takes the keys only once the user clicks it: activated by the window manager otherwise
// (as it shows, or when the window worked in closes beneath it), it hands them back at once to
// the window the user works in.
class TNoteKeysOnClick : public QObject {
public:
    explicit TNoteKeysOnClick(QWidget* Note) : QObject(Note), FNote(Note) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::MouseButtonPress)
            FClicked = true;
        else if (Event->type() == QEvent::WindowActivate && Watched == FNote && !FClicked)
            // After the events already come in: a click that activated it counts as a click.
            QTimer::singleShot(0, this, [this] {
                QWidget* Worked = WorkWindow();
                if (!FClicked && FNote->isActiveWindow() && Worked != nullptr && Worked != FNote && Worked->isEnabled())
                    Worked->activateWindow();
            });
        return false;
    }

private:
    QWidget* FNote;
    bool FClicked = false;
};

// The window a note belongs to: the window worked in, or, with none on the record (none has
// taken the keys since the start but the one that went), the main window: a note of nobody's, or
// of a window gone, would stand under the windows shown before it, out of sight.
QWidget* NoteOwner()
{
    if (QWidget* Worked = WorkWindow())
        return Worked;
    QWidget* Main = ApplicationMainForm();
    return Main != nullptr && Main->isVisible() ? Main : nullptr;
}

// A note belongs to the window worked in as it opens, which the window manager keeps it above.
// Once that window goes (the race screen of the race whose tick raised a notice closes), the note
// belongs to the window worked in then and stands in front of it: owned by a window that is gone
// it would stay under the windows shown before it, out of sight for good. A window minimised is
// not gone: the note goes with it.
class TNoteFollowsTheWorkWindow : public QObject {
public:
    static constexpr char Name[] = "tvNoteFollowsTheWorkWindow";
    TNoteFollowsTheWorkWindow(QWidget* Note, QWidget* Owner) : QObject(Note), FNote(Note)
    {
        setObjectName(QLatin1String(Name));
        Follow(Owner);
    }
    // The note belongs to Owner from now on (none: to nobody) and stands in front of it.
    void BelongTo(QWidget* Owner)
    {
        if (Owner == FNote)
            Owner = nullptr;
        SetWindowOpener(FNote, Owner);
        FNote->raise();
        Follow(Owner);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched == FOwner && Event->type() == QEvent::Hide && !FOwner->isVisible())
            MoveOnLater();
        return false;
    }

private:
    void Follow(QWidget* Owner)
    {
        if (FOwner) {
            FOwner->removeEventFilter(this);
            disconnect(FOwner, &QObject::destroyed, this, nullptr);
        }
        FOwner = Owner;
        if (Owner == nullptr)
            return;
        Owner->installEventFilter(this);
        connect(Owner, &QObject::destroyed, this, [this] { MoveOnLater(); });
    }
    // Once the record has gone back to the window below the one that went.
    void MoveOnLater() { QTimer::singleShot(0, this, [this] { MoveOn(); }); }
    void MoveOn()
    {
        if (!FNote->isVisible() || (FOwner && FOwner->isVisible()))
            return;
        BelongTo(NoteOwner());
    }

    QWidget* FNote;
    QPointer<QWidget> FOwner;
};

const char* const NoteTextProperty = "tvNoteText";

// The note of this caption and text still open, or null: a note is shown once at a time.
TCustomDialogForm* OpenNote(const QString& Text)
{
    const auto Windows = QApplication::topLevelWidgets();
    for (QWidget* Window : Windows)
        if (auto* Note = qobject_cast<TCustomDialogForm*>(Window); Note != nullptr && Note->isVisible()
            && WindowRole(Note) == TWindowRole::Note && Note->property(NoteTextProperty).toString() == Text)
            return Note;
    return nullptr;
}

// An information box left open for reading while the command goes on: a note, which stands in
// front of the window worked in as it shows without taking its keys, and is an ordinary window
// from then on (a window opened later comes over it). Corner, when given, is where its frame
// stands.
void ShowReadingBox(const QString& Caption, const QString& Message, const QPoint* Corner)
{
    TDialogAnswer Answer;
    if (AskDialogResponder({TDialogKind::Display, Caption, Message, {}, false}, Answer))
        return;
    // The same note again (a second race's decoder as silent as the first's) brings the one still
    // open forward to the window worked in now rather than leaving two.
    const QString Text = Caption + QLatin1Char('\n') + Message;
    if (TCustomDialogForm* Open = OpenNote(Text)) {
        if (auto* Follower = Open->findChild<TNoteFollowsTheWorkWindow*>(QLatin1String(TNoteFollowsTheWorkWindow::Name),
                                                                           Qt::FindDirectChildrenOnly))
            Follower->BelongTo(WindowOpener(Open, NoteOwner()));
        return;
    }
    TCustomDialogForm* Dialog = MakePopup(IconInformation, Caption, Message);
    SetWindowRole(Dialog, TWindowRole::Note);
    // There to be read: a window the program opens on its own never covers it (the quick test after
    // a race stood over a silent decoder's notice and its OK).
    StandOverWindowsOpenedOnTheirOwn(Dialog);
    Dialog->setProperty(NoteTextProperty, Text);
    // Not a dialog of a window: a window manager keeps a dialog above its window and gives it the
    // keys as it maps it.
    Dialog->setWindowFlags((Dialog->windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
    // Yet it belongs to the window worked in as it opens, which the window manager keeps it above
    // until its OK closes it (shown without taking the keys all the same).
    QWidget* Owner = WindowOpener(Dialog, NoteOwner());
    SetWindowOpener(Dialog, Owner, true);
    new TNoteFollowsTheWorkWindow(Dialog, Owner);
    Dialog->CancelButton->hide();
    QObject::connect(Dialog->OKButton, &QPushButton::clicked, Dialog, [Dialog] { Dialog->CloseOnOKButtonClick(); });
    Dialog->PositionButtonsAndSize();
    if (Corner != nullptr)
        MoveFrameTo(Dialog, *Corner);
    auto* Keys = new TNoteKeysOnClick(Dialog);
    Dialog->installEventFilter(Keys);
    Dialog->show();
    if (QWindow* Native = Dialog->windowHandle())
        Native->installEventFilter(Keys);
    // The window worked in, shown by the same command, may come forward only once the window
    // system has mapped it: the note stands in front of it then.
    const QPointer<QWidget> Note(Dialog);
    if (QWidget* Worked = WorkWindow(); Worked != nullptr && !Worked->isActiveWindow())
        RunWhenActive(Worked, [Note, Worked = QPointer<QWidget>(Worked)] {
            if (Note && Note->isVisible() && Worked && Worked == WorkWindow())
                Note->raise();
        });
}

} // namespace

void PopupDisplay(const QString& Message)
{
    LogEntry(QStringLiteral("PopupDisplay, ") + Message);
    ShowReadingBox(CaptionInformation, Message, nullptr);
}

void PopupDisplayAt(const QString& Caption, const QString& Message, const QPoint& Corner)
{
    LogEntry(QStringLiteral("PopupDisplayAt, ") + Caption + u',' + Message);
    ShowReadingBox(Caption, Message, &Corner);
}

bool PopupAskYesNo(const QString& Caption, const QString& Question)
{
    LogEntry(QStringLiteral("PopupAskYesNo, ") + Caption + u',' + Question);
    TDialogAnswer Answer;
    if (!AskDialogResponder({TDialogKind::AskYesNo, Caption, Question, {}, false}, Answer)) {
        auto* Dialog = new TCustomDialogForm();
        MarkAsQuestionBox(Dialog);
        Dialog->SetupAskYesNo(Caption, Question);
        Answer.ModalResult = Dialog->ShowModal();
    }
    const bool Yes = Answer.ModalResult == mrOk;
    CustomDialogLog(QStringLiteral("PopupAskYesNo"), QStringLiteral("Result: ") + BooleanToLogText(Yes));
    return Yes;
}

int PopupAskButtons(const QString& Caption, const QString& Heading, const QString& Buttons, int, int, int,
                    const QString&)
{
    LogEntry(QStringLiteral("PopupAskButtons, ") + Caption + u',' + Heading + u',' + Buttons);
    const QStringList Items = CommaItems(Buttons);
    TDialogAnswer Answer;
    if (!AskDialogResponder({TDialogKind::AskButtons, Caption, Heading, Items, false}, Answer)) {
        TCustomDialogForm* Dialog = MakePopup(IconQuestion, Caption, Heading);
        const int Height = Dialog->OKButton->height();
        int Widest = 0;
        for (int Position = 1; Position <= Items.size(); ++Position) {
            auto* Button = new QPushButton(TranslateText(Items.at(Position - 1)), Dialog);
            Button->setAutoDefault(false);
            Button->setFocusPolicy(Qt::StrongFocus);
            Button->setEnabled(true);
            Button->setProperty("tag", Position);
            QObject::connect(Button, &QPushButton::clicked, Dialog,
                             [Dialog, Button] { Dialog->DefaultButtonClick(Button); });
            Button->setGeometry(0, Position * (Height + 10) + Dialog->TopOfUserArea, 0, Height);
            Button->show();
            Dialog->tvButtons.append(Button);
            Widest = std::max(Widest, QFontMetrics(Dialog->font()).horizontalAdvance(Button->text()));
        }
        // The dialog keeps its width: the buttons share the widest caption's.
        for (QPushButton* Button : std::as_const(Dialog->tvButtons))
            Button->setGeometry(Dialog->ClientWidth() - Widest - 20, Button->y(), Widest + 10, Height);
        Dialog->OKButton->hide();
        Dialog->CancelButton->hide();
        Dialog->PositionButtonsAndSize();
        Answer.ModalResult = Dialog->ShowModal();
    }
    CustomDialogLog(QStringLiteral("PopupAskButtons"), QStringLiteral("Result: ") + QString::number(Answer.ModalResult));
    return Answer.ModalResult;
}

int PopupAskRadio(const QString& Caption, const QString& Heading, const QString& Choices, bool* Cancelled)
{
    LogEntry(QStringLiteral("PopupAskRadio, ") + Caption + u',' + Heading + u',' + Choices);
    const QStringList Items = CommaItems(Choices);
    TDialogAnswer Answer;
    if (!AskDialogResponder({TDialogKind::AskRadio, Caption, Heading, Items, false}, Answer)) {
        TCustomDialogForm* Dialog = MakePopup(IconQuestion, Caption, Heading);
        for (int Position = 1; Position <= Items.size(); ++Position) {
            // Choices are names and other data: an "&" is shown, not taken as a shortcut mark.
            QString Label = Items.at(Position - 1);
            Label.replace(u'&', QStringLiteral("&&"));
            auto* Radio = new QRadioButton(Label, Dialog);
            const int Height = Radio->sizeHint().height();
            Radio->setGeometry(10, (Position - 1) * Height + Dialog->TopOfUserArea, Dialog->ClientWidth() - 20, Height);
            Radio->setChecked(Position == 1);
            Radio->show();
            Dialog->tvRadio.append(Radio);
        }
        Dialog->OKButton->show();
        Dialog->CancelButton->show();
        Dialog->PositionButtonsAndSize();
        const QPointer<TCustomDialogForm> Alive(Dialog);
        Answer.ModalResult = Dialog->ShowLockAndWait(false);
        Answer.Choice = 0;
        if (Alive) {
            for (int Index = 0; Index < Dialog->tvRadio.size(); ++Index) {
                if (Dialog->tvRadio.at(Index)->isChecked())
                    Answer.Choice = Index;
            }
            Dialog->CloseLock();
        }
    }
    if (Cancelled)
        *Cancelled = Answer.ModalResult != mrOk;
    CustomDialogLog(QStringLiteral("PopupAskCheck"), QStringLiteral("Result: ") + QString::number(Answer.Choice));
    return Answer.Choice;
}

int PopupAskList(const QString& Caption, const QString& Heading, const QStringList& Items, int ClientWidth,
                 int ListWidth, int ListHeight, bool ShowCancel, int Selected)
{
    LogEntry(QStringLiteral("PopupAskList, ") + Caption + u',' + Heading);
    TDialogAnswer Answer;
    if (!AskDialogResponder({TDialogKind::AskList, Caption, Heading, Items, ShowCancel, Selected}, Answer)) {
        TCustomDialogForm* Dialog = MakePopup(IconQuestion, Caption, Heading);
        Dialog->SetClientWidth(ClientWidth);
        Dialog->SetTopOfUserArea();
        auto* List = new QListWidget(Dialog);
        List->addItems(Items);
        if (Selected >= 0 && Selected < Items.size())
            List->setCurrentRow(Selected);
        QPalette Colours = List->palette();
        Colours.setColor(QPalette::Text, Qt::black);
        List->setPalette(Colours);
        List->setGeometry(10, Dialog->TopOfUserArea, ListWidth, ListHeight);
        List->show();
        Dialog->OKButton->show();
        Dialog->CancelButton->setVisible(ShowCancel);
        if (!ShowCancel) {
            // OK is the only way out, so it needs a choice; the refusal says what is missing.
            auto* Refusal = new QLabel(TranslateText(AskListChooseFirstText), Dialog);
            Refusal->setObjectName(QStringLiteral("AskListChooseFirstLabel"));
            Refusal->setStyleSheet(QStringLiteral("color: red;"));
            Refusal->setGeometry(10, List->geometry().bottom() + 6, ListWidth, Refusal->sizeHint().height());
            Refusal->hide();
            QObject::disconnect(Dialog->OKButton, &QPushButton::clicked, Dialog, nullptr);
            QObject::connect(Dialog->OKButton, &QPushButton::clicked, Dialog, [Dialog, List, Refusal] {
                if (AskListChosenRow(List) >= 0) {
                    Dialog->SetModalResult(mrOk);
                    return;
                }
                CustomDialogLog(QStringLiteral("PopupAskList"), QStringLiteral("OK refused: nothing chosen"));
                QApplication::beep();
                Refusal->show();
                Dialog->PositionButtonsAndSize();
            });
        }
        Dialog->PositionButtonsAndSize();
        const QPointer<TCustomDialogForm> Alive(Dialog);
        Answer.ModalResult = Dialog->ShowLockAndWait(false);
        Answer.Choice = -1;
        if (Alive) {
            Answer.Choice = AskListChosenRow(List);
            Dialog->CloseLock();
        }
    }
    const int Chosen = Answer.ModalResult == mrOk && Answer.Choice >= 0 && Answer.Choice < Items.size() ? Answer.Choice : -1;
    CustomDialogLog(QStringLiteral("PopupAskList"), QStringLiteral("Result: ") + QString::number(Chosen));
    return Chosen;
}

TCustomDialogForm* PopupLock(const QString& Text, bool ShowCancel)
{
    LogEntry(QStringLiteral("PopupLock, ") + Text);
    TDialogAnswer Answer;
    AskDialogResponder({TDialogKind::Lock, CaptionWait + Text, Text, {}, ShowCancel}, Answer);
    auto* Dialog = new TCustomDialogForm();
    Dialog->SetIcon(IconWait);
    Dialog->SetText(Text);
    Dialog->CancelButton->setVisible(ShowCancel);
    Dialog->setWindowTitle(TranslateText(CaptionWait) + Text);
    Dialog->OKButton->hide();
    Dialog->PositionButtonsAndSize();
    Dialog->ShowAndLockRest();
    Dialog->repaint();
    return Dialog;
}

bool ShowAssertionFailure(const QString& Caller, const QString& Condition, bool Holds)
{
    if (!Holds)
        PopupOk(QStringLiteral("Assertion Failed: Caller: ") + Caller + QStringLiteral("\r\nCondition: ") + Condition +
                QStringLiteral("\r\nThis routine has been aborted."));
    return Holds;
}

// ---- The scripted responder ----

TScriptedDialogs::TScriptedDialogs()
    : FInstalled(DialogResponder, [this](const TDialogRequest& Request) { return Respond(Request); })
{
}

TScriptedDialogs& TScriptedDialogs::Answer(const TDialogAnswer& Answer, const QString& ExpectedText)
{
    FAnswers.append({Answer, ExpectedText});
    return *this;
}

void TScriptedDialogs::SetDefaultAnswer(const TDialogAnswer& Answer)
{
    FDefault = Answer;
    FDefaultSet = true;
}

QStringList TScriptedDialogs::Texts() const
{
    QStringList Result;
    for (const TDialogRequest& Request : FRequests)
        Result.append(Request.Text);
    return Result;
}

int TScriptedDialogs::Count(TDialogKind Kind) const
{
    return int(std::count_if(FRequests.cbegin(), FRequests.cend(),
                             [Kind](const TDialogRequest& Request) { return Request.Kind == Kind; }));
}

TDialogAnswer TScriptedDialogs::Respond(const TDialogRequest& Request)
{
    FRequests.append(Request);
    const bool Question = Request.Kind == TDialogKind::AskYesNo || Request.Kind == TDialogKind::AskButtons ||
                          Request.Kind == TDialogKind::AskRadio || Request.Kind == TDialogKind::AskList;
    if (!Question)
        return TDialogAnswer();
    if (FAnswers.isEmpty()) {
        if (!FDefaultSet)
            FFailures.append(QStringLiteral("no answer scripted for: ") + Request.Text);
        return FDefault;
    }
    const TScripted Next = FAnswers.takeFirst();
    if (!Next.ExpectedText.isEmpty() && !Request.Text.contains(Next.ExpectedText))
        FFailures.append(QStringLiteral("expected \"%1\" in: %2").arg(Next.ExpectedText, Request.Text));
    return Next.Answer;
}
