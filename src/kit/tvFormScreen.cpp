#include "kit/tvFormScreen.h"
#include "kit/tvColours.h"

#include "kit/tvCheckBox.h"
#include "kit/tvComboBox.h"
#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "kit/tvEdit.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvRadioButton.h"
#include "kit/tvRichEdit.h"
#include "kit/tvStringGrid.h"
#include "kit/tvTranslation.h"
#include "kit/tvWindowUtilities.h"
#include "platform/GraphicsQt.h"
#include "platform/WindowMessages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHash>
#include <QKeyEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

TUnitLog FormLog;

bool FormsMaximised = false;
bool FormsOnTaskbar = false;
uint16_t DialogHeightLines = 15;
double DialogWidthRatio = 1.5;
bool DialogSizesEnforce = true;

// Hands every key stroke meant for a control of a base form to that form first.
class TKeyPreviewFilter : public QObject {
public:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() != QEvent::KeyPress && Event->type() != QEvent::KeyRelease)
            return false;
        auto* Receiver = qobject_cast<QWidget*>(Watched);
        if (!Receiver)
            return false;
        // Once per stroke: for the control that has the focus, not again as the key travels up.
        const QWidget* Focus = Receiver->window()->focusWidget();
        if (Receiver != Focus && (Focus || Receiver != Receiver->window()))
            return false;
        TtvFormScreen* Form = OwnerForm(Receiver);
        if (!Form || !Form->KeyPreview)
            return false;
        auto* Key = static_cast<QKeyEvent*>(Event);
        return Event->type() == QEvent::KeyPress ? Form->FormKeyDown(Key) : Form->FormKeyUp(Key);
    }
};

namespace {

TColor FormBackgroundColour = clBtnFace;
TFont FormProgramFont;
QList<TtvFormScreen*> Forms;
QPointer<TtvFormScreen> MainForm;
// Where ShowModal waits for the result of each form shown by it.
QHash<const TtvFormScreen*, int*> ModalResultKeepers;

QFont ScaledFont(const QFont& Base, double Percent)
{
    QFont Font = Base;
    Font.setPointSize(int(std::nearbyint(Base.pointSizeF() * Percent / 100.0)));
    return Font;
}

// The component name that a form class of the old naming gets: TMainForm is MainForm.
QString DefaultFormName(const QObject* Form)
{
    QString Name = QString::fromLatin1(Form->metaObject()->className());
    if (Name.startsWith(QLatin1Char('T')))
        Name.remove(0, 1);
    return Name;
}

void ApplyBackgroundColour(QWidget* Form)
{
    // The style's own window colour stands for the button face.
    if (FormBackgroundColour == clBtnFace)
        return;
    // The text takes a colour that reads on the chosen background.
    QPalette Palette = Form->palette();
    SetReadableWindowColours(Palette, ColorToQColor(FormBackgroundColour, &Palette));
    Form->setPalette(Palette);
}

void InstallKeyPreview()
{
    static TKeyPreviewFilter* Filter = nullptr;
    if (!Filter && qApp) {
        Filter = new TKeyPreviewFilter;
        Filter->setParent(qApp);
        qApp->installEventFilter(Filter);
    }
}

// The main window as the window Form belongs to when no other is: none for the main window itself
// or before it has a native window.
QWidget* MainOwnerOf(const QWidget* Form)
{
    TtvFormScreen* Main = ApplicationMainForm();
    return Main && Main != Form && Main->windowHandle() ? Main : nullptr;
}

// The windows the last minimise of the whole application hid, the program's own record: its
// restore brings each back, whichever of them the user brings back first and however (a task bar
// entry of any of them, the tray menu, "Tarvex Windows"). Every window of the program goes: the
// forms, the dialogs (shown modally or locking the others; not a box, left to be answered), a floating tool bar, so that
// none stays on the screen over other programs to take the keys. The window manager iconifies a
// window's dialogs with it and may tell so before the application minimise runs: the windows shown
// then count, minimised or not, but for those minimised apart.
QList<QPointer<QWidget>> MinimisedWithApplication;
// The windows the user minimised by their own minimise while the application stood on the screen,
// the program's own record: the application's minimise does not take them, so its restore leaves
// them minimised until the user brings each back himself.
QList<QPointer<QWidget>> MinimisedApart;

void RestoreApplication(const QWidget* Restored);

// Watches the native windows of the windows the application minimise hid. A window the window
// system takes off the screen and puts back on it (its own task bar entry) is back: what tells the
// restore is the window being mapped again, not a report of its state, which may come late from
// before the minimise. Once the restore has asked for every window back, the window worked in is
// made active when all of them are on the screen again: the window manager gives the keys to each
// window it maps, so the last one back would keep them.
class TRestoreWatch : public QObject {
public:
    void Watch(QWidget* Window)
    {
        QWindow* Native = Window->windowHandle();
        if (Native == nullptr || FWatched.contains(Native))
            return;
        Native->setProperty(GoneProperty, !Native->isExposed());
        Native->installEventFilter(this);
        FWatched << Native;
    }
    // A new minimise: a restore still waiting for its windows activates nothing.
    void Minimising()
    {
        FWorkedIn = nullptr;
        FBack.clear();
        FStacked.clear();
        FApart.clear();
    }
    // True while the application's restore waits for its windows and Window was minimised apart
    // as it began: the window manager brings back with the main window the windows it counts as
    // the program's, such a window among them, which is then minimised again. Its own minimise
    // hid it alone, so hiding it again takes no other window along.
    bool KeepsApart(const QWidget* Window) const { return FApart.contains(Window); }
    // Every window in Back asked back: WorkedIn becomes active once all are on the screen, and the
    // windows of Stacked are raised over it in their order. The windows minimised apart stay so.
    void ActivateOnceBack(QWidget* WorkedIn, const QList<QWidget*>& Back, const QList<QWidget*>& Stacked)
    {
        FWorkedIn = WorkedIn;
        FApart = MinimisedApart;
        FStacked.clear();
        for (QWidget* Window : Stacked)
            FStacked << Window;
        FBack.clear();
        for (QWidget* Window : Back) {
            Watch(Window);
            if (QWindow* Native = Window->windowHandle(); Native != nullptr && !Native->isExposed())
                FBack << Native;
        }
        ActivateWhenAllBack();
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() != QEvent::Expose)
            return QObject::eventFilter(Watched, Event);
        auto* Native = static_cast<QWindow*>(Watched);
        if (FWorkedIn) {
            // Once the toolkit has taken the expose in.
            QTimer::singleShot(0, this, [this] { ActivateWhenAllBack(); });
        } else if (!Native->isExposed()) {
            Native->setProperty(GoneProperty, true);
        } else if (Native->property(GoneProperty).toBool()) {
            Native->setProperty(GoneProperty, false);
            for (const QPointer<QWidget>& Window : MinimisedWithApplication)
                if (Window && Window->windowHandle() == Native) {
                    QTimer::singleShot(0, Window, [Window] { RestoreApplication(Window); });
                    break;
                }
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    void ActivateWhenAllBack()
    {
        if (std::any_of(FBack.cbegin(), FBack.cend(), [](const QPointer<QWindow>& Native) { return Native && !Native->isExposed(); }))
            return;
        for (const QPointer<QWindow>& Native : std::exchange(FWatched, {}))
            if (Native)
                Native->removeEventFilter(this);
        FBack.clear();
        const QList<QPointer<QWidget>> Stacked = std::exchange(FStacked, {});
        for (const QPointer<QWidget>& Window : std::exchange(FApart, {}))
            if (Window && Window->isVisible() && (!Window->isMinimized() || (Window->windowHandle() && Window->windowHandle()->isExposed())))
                Window->setWindowState(Window->windowState() | Qt::WindowMinimized);
        if (QPointer<QWidget> WorkedIn = std::exchange(FWorkedIn, nullptr); WorkedIn && WorkedIn->isVisible()) {
            WorkedIn->activateWindow();
            NoteWorkWindow(WorkedIn);
            // The window manager raises the window it activates, and maps the others in whatever
            // order they came back: the stacking is put back after the activation, which it takes
            // first, as the program keeps it.
            for (const QPointer<QWidget>& Window : Stacked)
                if (Window && Window->isVisible() && !Window->isMinimized())
                    Window->raise();
        }
    }

    static constexpr char GoneProperty[] = "tvGoneWithApplication";
    QList<QPointer<QWindow>> FWatched;
    QList<QPointer<QWindow>> FBack;
    QPointer<QWidget> FWorkedIn;
    QList<QPointer<QWidget>> FStacked;
    QList<QPointer<QWidget>> FApart;
};

TRestoreWatch& RestoreWatch()
{
    static auto* Watch = new TRestoreWatch;
    return *Watch;
}

// A window of the program on the screen, as the user sees one: not a menu, a tip or the splash.
bool ProgramWindowShown(const QWidget* Window)
{
    const Qt::WindowType Type = Window->windowType();
    return Window->isVisible() && Window->windowHandle() != nullptr
           && (Type == Qt::Window || Type == Qt::Dialog || Type == Qt::Tool);
}

void MinimiseApplication()
{
    RestoreWatch().Minimising();
    for (QWidget* Window : QApplication::topLevelWidgets()) {
        // A box stays to be answered: over a main window kept on top, taken along, its restore by the
        // window manager alone left the main window minimised for good.
        if (!ProgramWindowShown(Window) || IsQuestionBox(Window) || MinimisedWithApplication.contains(Window)
            || MinimisedApart.contains(Window))
            continue;
        MinimisedWithApplication << Window;
        RestoreWatch().Watch(Window);
        if (!(Window->windowState() & Qt::WindowMinimized))
            Window->setWindowState(Window->windowState() | Qt::WindowMinimized);
    }
}

// Window's minimised state has changed. Minimised while the application stands on the screen and
// not taken by the application's minimise, it is minimised apart: decided once the window system's
// reports on their way are taken in, since the window manager may tell of a window it iconifies
// along with the main window before it tells of the main window. Back on the screen, it is no
// longer.
void NoteMinimisedApart(QWidget* Window)
{
    MinimisedApart.removeAll(nullptr);
    if (!(Window->windowState() & Qt::WindowMinimized)) {
        // Told with the main window's restore, maybe before it.
        if (MinimisedApart.contains(Window))
            QTimer::singleShot(0, Window, [Window] {
                if (!RestoreWatch().KeepsApart(Window))
                    MinimisedApart.removeAll(Window);
                else if (!Window->isMinimized())
                    Window->setWindowState(Window->windowState() | Qt::WindowMinimized);
            });
        return;
    }
    if (Window == ApplicationMainForm() || MinimisedWithApplication.contains(Window))
        return;
    QTimer::singleShot(0, Window, [Window] {
        const TtvFormScreen* Main = ApplicationMainForm();
        if (Window->isVisible() && Window->isMinimized() && !MinimisedWithApplication.contains(Window)
            && !MinimisedApart.contains(Window) && Main != nullptr && !Main->isMinimized())
            MinimisedApart << Window;
    });
}

// Brings back every window the application minimise hid, once one of them is back; the windows
// shown modally last, over those they lock. The window brought back is then the window worked in
// (the main window for a window beside it, such as the strip), where the last window shown again
// would take the keys; while a window is shown modally, that one keeps them. The stacking is then
// put back as the program keeps it: over the main window the other windows, over them the windows
// that stand over the windows opened on their own (the strip, Next Race Details, a floating bar),
// then the window worked in and the windows shown modally on top.
void RestoreApplication(const QWidget* Restored)
{
    if (!MinimisedWithApplication.contains(Restored))
        return;
    QList<QWidget*> Back;
    QList<QWidget*> Modal;
    for (const QPointer<QWidget>& Window : std::exchange(MinimisedWithApplication, {}))
        if (Window && Window->isVisible())
            (InModalShowing(Window) ? Modal : Back) << Window;
    Back << Modal;
    for (QWidget* Window : std::as_const(Back))
        if (Window->windowState() & Qt::WindowMinimized)
            Window->setWindowState(Window->windowState() & ~Qt::WindowMinimized);
    QWidget* WorkedIn = const_cast<QWidget*>(Restored);
    if (QWidget* Box = WorkWindow(); ModalShowingOpen() && Box != nullptr)
        WorkedIn = Box;
    else if (WindowRole(WorkedIn) != TWindowRole::Work && WindowRole(WorkedIn) != TWindowRole::Question && ApplicationMainForm())
        WorkedIn = ApplicationMainForm();
    QList<QWidget*> Stacked;
    QList<QWidget*> StandingOver;
    for (QWidget* Window : std::as_const(Back))
        if (Window != WorkedIn && Window != ApplicationMainForm() && !Modal.contains(Window))
            (StandsOverWindowsOpenedOnTheirOwn(Window) ? StandingOver : Stacked) << Window;
    Stacked << StandingOver;
    if (WorkedIn != ApplicationMainForm())
        Stacked << WorkedIn;
    for (QWidget* Window : std::as_const(Modal))
        if (!Stacked.contains(Window))
            Stacked << Window;
    RestoreWatch().ActivateOnceBack(WorkedIn, Back, Stacked);
}

} // namespace

// ---- Module routines ----

void ErrorInRoutine(const QString& Name) { FormLog(Name, QStringLiteral("Error in routine")); }

QList<TtvFormScreen*> AllForms() { return Forms; }

TtvFormScreen* ApplicationMainForm() { return MainForm.data(); }

TtvFormScreen* OwnerForm(const QWidget* Control)
{
    for (QWidget* Widget = const_cast<QWidget*>(Control); Widget; Widget = Widget->parentWidget()) {
        if (auto* Form = qobject_cast<TtvFormScreen*>(Widget))
            return Form;
    }
    return nullptr;
}

bool FormsTerminating() { return GetConnectionTerminating(); }

void FinishCreateForm(TtvFormScreen* Form, bool ReadOnly, bool IgnoreMax)
{
    if (Form->objectName().isEmpty())
        Form->setObjectName(DefaultFormName(Form));
    if (!MainForm)
        MainForm = Form;
    Form->AfterConstruction();
    Form->FIgnoreMax = IgnoreMax;
    Form->FUserBoolean = ReadOnly;
    if (TranslationActive)
        LanguageTranslationTranslateMenu(Form);
    Form->FormCreate();
}

void RecreateAllForms(bool SaveFirst)
{
    FormLog(QStringLiteral("Entering proc"), QStringLiteral("TtvFormScreen.RecreateAllForms"));
    for (TtvFormScreen* Form : AllForms()) {
        if (SaveFirst)
            SaveFormComponents(Form);
        Form->RecreateForm();
    }
}

void FreeAllForms()
{
    while (!Forms.isEmpty())
        delete Forms.takeLast();
}

void SetFormBackgroundColour(TColor Colour) { FormBackgroundColour = Colour; }
TColor GetFormBackgroundColour() { return FormBackgroundColour; }


void SetFormProgramFont(const TFont& Font) { FormProgramFont = Font; }

const TFont& GetFormProgramFont() { return FormProgramFont; }

// ---- TtvFormScreen ----

TtvFormScreen::TtvFormScreen(QWidget* Parent) : QMainWindow(Parent)
{
    FormLog(QStringLiteral("Entering proc"), QStringLiteral("CustomisedForm.Create"));
    Forms << this;
    setAttribute(Qt::WA_DeleteOnClose, false);
    InstallKeyPreview();
    SetIncreaseFonts(100);
    ApplyBackgroundColour(this);
}

TtvFormScreen::~TtvFormScreen()
{
    const QString Name = objectName();
    FormLog(QStringLiteral("Entering proc"), QStringLiteral("cfDestroyForm,") + Name);
    // A window freed inside its own modal showing must not leave the others disabled.
    if (FModalLoop)
        FModalLoop->exit();
    // ShowModal waiting on this form takes the result from here once the loop has returned.
    if (int* Keeper = ModalResultKeepers.take(this))
        *Keeper = FModalResult == mrNone ? mrCancel : FModalResult;
    EnableWindowList();
    EndModalShowing(this);
    Forms.removeAll(this);
    FormLog(QStringLiteral("Exiting proc"), QStringLiteral("cfDestroyForm"));
}

void TtvFormScreen::AfterConstruction()
{
    if (FUseAppIcon)
        setWindowIcon(QApplication::windowIcon());
    if (!FNoCentred)
        move(CentredPosition(size(), CurrentScreenGeometry()));
    TtvFormScreen* Main = ApplicationMainForm();
    if (Main && Main != this)
        setFont(Main->font());
    if (FIncreaseFonts > 100 && Main)
        setFont(ScaledFont(Main->font(), FIncreaseFonts));
    if (FDialogBox) {
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
        FUpdatePosFromIni = false;
        FUpdateSizeFromIni = false;
        LoadFormAttributes(this);
    }
}

void TtvFormScreen::SetFormAsChanged(QObject* Sender)
{
    TtvFormScreen* Form = Sender ? qobject_cast<TtvFormScreen*>(Sender) : this;
    if (!Form)
        return;
    try {
        FormLog(QStringLiteral("tvFormScreen.SetFormAsChanged"), QStringLiteral("Called for: ") + Form->objectName());
        // Saturates: a count that wrapped to 0 would let unsaved edits go without a question.
        if (Form->FChangesMade < UINT16_MAX)
            ++Form->FChangesMade;
        if (Form->OnEditChange)
            Form->OnEditChange(Form, Form->FChangesMade);
    } catch (const std::exception&) {
        ErrorInRoutine(QStringLiteral("TtvFormScreen.SetFormAsChanged"));
    }
}

void TtvFormScreen::SetFormAsNotChanged(QObject* Sender)
{
    Q_UNUSED(Sender);
    FChangesMade = 0;
}

void TtvFormScreen::ControlChanged(QWidget* Control)
{
    Q_UNUSED(Control);
    SetFormAsChanged(this);
}

void TtvFormScreen::CloseActiveControl(bool pvDisconnect) { CommitFocusedControl(pvDisconnect, true); }

void TtvFormScreen::CommitFocusedControl(bool pvDisconnect, bool WithRichEdit)
{
    // The focus may sit in a part of a control (the edit field of a combo box): the control is
    // the nearest bound one above it.
    for (QWidget* Focused = focusWidget(); Focused && Focused != this; Focused = Focused->parentWidget()) {
        if (auto* Edit = qobject_cast<TtvEdit*>(Focused)) {
            Edit->Close(Edit);
            if (pvDisconnect)
                Edit->Disconnect();
            return;
        }
        if (auto* Combo = qobject_cast<TtvComboBox*>(Focused)) {
            Combo->Close(Combo);
            if (pvDisconnect)
                Combo->Disconnect();
            return;
        }
        if (auto* Check = qobject_cast<TtvCheckBox*>(Focused)) {
            Check->Close(Check);
            if (pvDisconnect)
                Check->Disconnect();
            return;
        }
        if (auto* Radio = qobject_cast<TtvRadioButton*>(Focused)) {
            Radio->Close(Radio);
            if (pvDisconnect)
                Radio->Disconnect();
            return;
        }
        if (auto* Rich = qobject_cast<TtvRichEdit*>(Focused)) {
            if (WithRichEdit)
                Rich->Close(Rich);
            return;
        }
    }
}

bool TtvFormScreen::ShowForm(bool pvModal, bool pvDoClose)
{
    if (!pvModal) {
        show();
        raise();
        // The program shows it for the user to work in: it is the window worked in from now on,
        // before the window system has made it active. A note or a display only stands in front.
        if (!ShownWithoutTheKeys(this)) {
            activateWindow();
            NoteWorkWindow(this);
        }
        return true;
    }
    if (QWidget* Grabber = QWidget::mouseGrabber())
        Grabber->releaseMouse();

    FModalState = true;
    EnableWindowList();
    // The window it belongs to, with the control that has its focus, before the lock moves that.
    BeginModalShowing(this, false);
    OpenBoxInRecord(this, BoxOwner(this, MainOwnerOf(this)));
    const auto Windows = QApplication::topLevelWidgets();
    for (QWidget* Window : Windows) {
        const Qt::WindowType Type = Window->windowType();
        if (Window == this || !Window->isVisible() || !Window->isEnabled() ||
            (Type != Qt::Window && Type != Qt::Dialog))
            continue;
        Window->setEnabled(false);
        FWindowList << Window;
    }
    FShownModally = true;

    show();
    raise();
    activateWindow();
    FModalResult = mrNone;
    // Any of the calls below may free the form (a handler, the responder, the loop's events):
    // after each, nothing of it is touched once it is gone.
    QPointer<TtvFormScreen> Self(this);
    if (OnShown)
        OnShown();
    if (!Self)
        return true;

    AskModalWindowResponder(this, [Self] { return Self && Self->FModalState && Self->FModalResult == mrNone; });
    if (!Self)
        return true;
    if (FModalResult == mrNone && !FormsTerminating()) {
        QEventLoop Loop;
        // The program's end leaves every loop; the form then ends with Cancel.
        const auto Quit = connect(qApp, &QCoreApplication::aboutToQuit, &Loop, &QEventLoop::quit);
        FModalLoop = &Loop;
        Loop.exec(QEventLoop::DialogExec);
        disconnect(Quit);
        if (!Self)
            return true;
        FModalLoop = nullptr;
    }
    if (FModalResult == mrNone)
        FModalResult = mrCancel;

    EndModalShowing(this);
    hide();
    if (pvDoClose)
        CloseModal();
    return true;
}

int TtvFormScreen::ShowModal()
{
    // A form freed in its own loop leaves its result in Result on the way out (Cancel when none
    // was set): the form itself is gone when the loop returns.
    int Result = mrCancel;
    ModalResultKeepers.insert(this, &Result);
    QPointer<TtvFormScreen> Self(this);
    ShowForm(true, true);
    if (!Self)
        return Result;
    ModalResultKeepers.remove(this);
    return FModalResult;
}

void TtvFormScreen::CloseModal()
{
    TCloseAction Ignored = caHide;
    FormClose(Ignored);
    EnableWindowList();
    FModalState = false;
    // The window the showing was raised from, by the record, is worked in again.
    GiveBackTheInput(this);
}

void TtvFormScreen::EnableWindowList()
{
    for (const QPointer<QWidget>& Window : std::as_const(FWindowList)) {
        if (Window)
            Window->setEnabled(true);
    }
    FWindowList.clear();
}

void TtvFormScreen::SetModalResult(int Value)
{
    FModalResult = Value;
    if (Value != mrNone && FModalLoop)
        FModalLoop->exit();
}

void TtvFormScreen::RecreateForm()
{
    setFont(FontToQFont(FormProgramFont));
    const auto Children = findChildren<QWidget*>();
    for (QWidget* Child : Children) {
        if (auto* Grid = qobject_cast<TtvStringGrid*>(Child)) {
            Grid->SetColor(clWindow);
            Grid->viewport()->update();
        }
        if (auto* Hook = dynamic_cast<TtvFormRecreateHook*>(Child))
            Hook->FormRecreated();
        if (!TranslationActive)
            continue;
        if (auto* ToolButton = qobject_cast<QToolButton*>(Child)) {
            if (QAction* Action = ToolButton->defaultAction())
                TranslateCaption(Action);
            else
                TranslateCaption(ToolButton);
        } else if (auto* Button = qobject_cast<QPushButton*>(Child)) {
            TranslateCaption(Button);
        }
    }
    // Translation switched off takes effect here too: the texts translated before read as the
    // program's own again.
    if (TranslationActive)
        LanguageTranslationTranslateMenu(this);
    else
        ShowNativeCaptions(this);
    // A window with looks of its own beyond the program font puts them back.
    if (auto* Hook = dynamic_cast<TtvFormRecreateHook*>(this))
        Hook->FormRecreated();
    update();
}

void TtvFormScreen::ReplaceAllCaptions(const QString& pvOldText, const QString& pvNewText)
{
    if (pvOldText.isEmpty())
        return;
    const auto Children = findChildren<QWidget*>();
    for (QWidget* Child : Children) {
        const char* Property = nullptr;
        if (Child->inherits("TtvLabel") || Child->inherits("TtvCheckBox"))
            Property = "text";
        else if (Child->inherits("TtvGroupBox"))
            Property = "title";
        if (!Property)
            continue;
        QString Caption = Child->property(Property).toString();
        Caption.replace(pvOldText, pvNewText, Qt::CaseInsensitive);
        Child->setProperty(Property, Caption);
    }
}

void TtvFormScreen::SetIncreaseFonts(uint16_t Value)
{
    FIncreaseFonts = Value;
    if (Value > 100 && ApplicationMainForm())
        setFont(ScaledFont(ApplicationMainForm()->font(), Value));
}

void TtvFormScreen::SysCommand(int Command)
{
    FormLog(QStringLiteral("Entering proc"), QStringLiteral("TtvFormScreen.WMSysCommand"));
    switch (Command & 0xFFF0) {
    case SC_MAXIMIZE:
        // The form's own maximised state: the work area from (1, 1), and back to the exact
        // bounds it had.
        if (FISMaximised) {
            resize(FOldBounds.size());
            MoveFrameTo(this, FOldBounds.topLeft());
            FISMaximised = false;
        } else {
            FOldBounds = QRect(FramePlaceOf(this), size());
            FillWorkArea(this);
            FISMaximised = true;
        }
        return;
    case SC_MINIMIZE:
        if (this == ApplicationMainForm())
            MinimiseApplication();
        else
            setWindowState(windowState() | Qt::WindowMinimized);
        return;
    case SC_RESTORE:
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        return;
    default:
        return;
    }
}

bool TtvFormScreen::WindowMessage(const TWindowMessageEvent& Message)
{
    Q_UNUSED(Message);
    return false;
}

void TtvFormScreen::setVisible(bool Visible)
{
    if (Visible && !isVisible()) {
        // Without a task-bar button of its own a window belongs to the main window; opened
        // from a modal window, it belongs to that one, above it and taking input. A window shown
        // modally stays above the window it was raised from (the window the user works in, by
        // the record), and one shown while a modal window is open goes with it (under a question
        // waiting for its answer): both as dialogs of their opener, which is what the window
        // manager keeps above. A window shown modally is the window worked in until it closes.
        // The main window kept above the others never covers a window opened over it: that one
        // is a dialog of it too (with a task-bar button of its own as well).
        QWidget* MainOwner = MainOwnerOf(this);
        if (InModalShowing(this)) {
            SetWindowOpener(this, OpenBoxInRecord(this, BoxOwner(this, MainOwner)), true);
        } else {
            const bool MainAbove = MainOwner != nullptr && KeptAbove(MainOwner);
            QWidget* Opener = WindowOpener(this, !FormsOnTaskbar || MainAbove ? MainOwner : nullptr);
            SetWindowOpener(this, Opener, ModalShowingOpen(this) || (MainAbove && Opener == MainOwner));
        }
        LoadFormAttributes(this);
        FormShow();
        // Whatever the layout file or the form asked, the window opens inside the screen (a
        // maximised one fills the work area as it is).
        if (isWindow() && !(FormsMaximised && !FIgnoreMax)) {
            KeepWindowOnScreen(this);
            KeepWindowOnScreenOnceFramed(this);
        }
    }
    const bool Showing = Visible && !isVisible();
    if (Showing)
        BeforeShowing(this);
    QMainWindow::setVisible(Visible);
    // A question waiting for its answer stays above this window.
    if (Showing && isWindow()) {
        AfterShowing(this);
        KeepWaitingQuestionAbove(this);
    }
    if (!Visible && isWindow()) {
        // A window shown modelessly as a modal one (the database window) is answered by its
        // closing; a modal showing of its own is, once its caller has closed it (CloseModal).
        if (!FModalState)
            GiveBackTheInput(this);
        RestoreWindowType(this);
    }
}

void TtvFormScreen::closeEvent(QCloseEvent* Event)
{
    // In the modal loop a closing only ends the loop.
    if (FModalState) {
        if (FModalResult == mrNone)
            SetModalResult(mrCancel);
        Event->ignore();
        return;
    }
    if (FormsTerminating()) {
        Event->accept();
        return;
    }
    if (FlushEditOnClose)
        CommitFocusedControl(false, false);
    if (FUpdatePosFromIni || FUpdateSizeFromIni)
        SaveFormComponents(this);
    FormLog(QStringLiteral("TtvFormScreen.cfCloseForm"), objectName() + QStringLiteral(" closing..."));
    if (FClosingCount > 0)
        FormLog(QStringLiteral("TtvFormScreen.cfCloseForm"), objectName() + QStringLiteral(" already closing..."));
    if (FClosingCount < UINT16_MAX)
        ++FClosingCount;

    TCloseAction Action = caHide;
    FormClose(Action);
    switch (Action) {
    case caNone:
        Event->ignore();
        break;
    case caHide:
        Event->accept();
        break;
    case caFree:
        Event->accept();
        deleteLater();
        break;
    case caMinimize:
        Event->ignore();
        setWindowState(windowState() | Qt::WindowMinimized);
        break;
    }
}

void TtvFormScreen::changeEvent(QEvent* Event)
{
    QMainWindow::changeEvent(Event);
    if (Event->type() != QEvent::WindowStateChange || FUndoingMaximise)
        return;
    // The platform's maximise (its button, a double-click on the caption) becomes the form's
    // own, which keeps the bounds to go back to.
    if (windowState() & Qt::WindowMaximized) {
        FUndoingMaximise = true;
        setWindowState(windowState() & ~Qt::WindowMaximized);
        FUndoingMaximise = false;
        // Until the window manager has let the window go, it stands in the manager's maximised
        // frame: its bounds and margins are not those to fill the work area with, nor to go back to.
        RunOnceLetGo(this, [this] { SysCommand(SC_MAXIMIZE); });
        return;
    }
    NoteMinimisedApart(this);
    if ((windowState() & Qt::WindowMinimized) && this == ApplicationMainForm()) {
        MinimiseApplication();
    } else if (!(windowState() & Qt::WindowMinimized) && (this == ApplicationMainForm() || !Event->spontaneous())) {
        // The main window back, or another window brought back by the program (the tray menu,
        // "Tarvex Windows"); a state the window system tells late for a window beside it is no
        // restore of the application.
        RestoreApplication(this);
    }
}

void TtvFormScreen::resizeEvent(QResizeEvent* Event)
{
    QMainWindow::resizeEvent(Event);
    // Grown by the program while shown (its contents asked for more room as they changed), the
    // window stays inside the screen: kept there from its real frame once the program is done.
    // The user's own sizing comes from the window system; a maximised window fills the work
    // area as it is.
    const bool Grown = Event->size().width() > Event->oldSize().width() || Event->size().height() > Event->oldSize().height();
    if (Grown && !Event->spontaneous() && isWindow() && isVisible() && !FISMaximised && !(FormsMaximised && !FIgnoreMax))
        KeepWindowOnScreenOnceFramed(this);
}

bool TtvFormScreen::event(QEvent* Event)
{
    if (Event->type() == TWindowMessageEvent::MessageEventType()) {
        if (WindowMessage(*static_cast<TWindowMessageEvent*>(Event)))
            return true;
    }
    return QMainWindow::event(Event);
}
