#pragma once
// The base of every window of the program. It gives each window the program's font and
// background colour, a place on the screen fitted to the monitors and remembered in the layout
// file, a modal loop of its own, a count of the edits made through its bound controls, a
// read-only mode for those controls, the commit of the focused control when the window closes,
// and the re-styling of its looks when the settings change.
//
// Windows are opened through CreateForm, which keeps the window in a QPointer: the variable
// through which the rest of the program reaches the window reads as empty once the window is
// gone, however it went.
//
// What a Delphi-style form did in its event handlers, a window here does by overriding:
// FormCreate (run by CreateForm once the read-only flag is set), FormShow (each showing, after
// the window is placed), FormClose (decides between hiding, freeing and staying open) and its
// destructor.

#include "kit/tvLogRoutine.h"
#include "kit/tvModalResult.h"
#include "kit/tvVariableBinding.h"
#include "platform/Graphics.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

class QCloseEvent;
class QKeyEvent;
class QEventLoop;
class TWindowMessageEvent;

// What a closing does with the window: stay open, hide, be freed, or be minimised.
enum TCloseAction { caNone, caHide, caFree, caMinimize };

// System-menu commands; the low four bits are the platform's own and are ignored.
inline constexpr int SC_MINIMIZE = 0xF020;
inline constexpr int SC_MAXIMIZE = 0xF030;
inline constexpr int SC_RESTORE = 0xF120;

class TtvFormScreen;
using TOnEditChange = std::function<void(QWidget* Sender, uint16_t Number)>;
using TProcedure = std::function<void()>;

// A control that re-applies its looks when its window is re-created (labels, for instance), or
// a window whose own looks go beyond the program font that re-creating gives it.
class TtvFormRecreateHook {
public:
    virtual ~TtvFormRecreateHook() = default;
    virtual void FormRecreated() = 0;
};

class TtvFormScreen : public QMainWindow, public TtvChangeSink {
    Q_OBJECT

public:
    explicit TtvFormScreen(QWidget* Parent = nullptr);
    ~TtvFormScreen() override;

    // What the bound controls report: a change counts on this form; a form opened read-only
    // makes them refuse input.
    void ControlChanged(QWidget* Control) override;
    bool ControlsReadOnly() const override { return FUserBoolean; }

    // ---- The changed state ----
    // Counts on Sender when it is a base form, on this form when Sender is nil; any other
    // Sender changes nothing. The count stops at 65535 rather than wrapping to 0, so a form
    // with many edits never reads as unchanged.
    void SetFormAsChanged(QObject* Sender = nullptr);
    void SetFormAsNotChanged(QObject* Sender = nullptr);
    bool GetFormHasChanged() const { return FChangesMade != 0; }
    uint16_t ChangesMade() const { return FChangesMade; }
    void SetChangesMade(uint16_t Value) { FChangesMade = Value; }
    // Raised at every counted change with the new count.
    TOnEditChange OnEditChange;

    // Commits the focused bound control and, when asked, releases it from its variable.
    void CloseActiveControl(bool pvDisconnect);

    // ---- Showing ----
    // Modeless, or in the form's own modal loop; always true. With pvDoClose false the other
    // windows stay disabled after the loop until CloseModal.
    bool ShowForm(bool pvModal, bool pvDoClose);
    // ShowForm(true, true); the modal result.
    int ShowModal();
    void CloseModal();
    int ModalResult() const { return FModalResult; }
    // A result other than mrNone ends a modal showing.
    void SetModalResult(int Value);
    bool InModalLoop() const { return FModalState; }
    // Raised when a modal showing has begun.
    TProcedure OnShown;

    // ---- Looks ----
    void RecreateForm();
    void ReplaceAllCaptions(const QString& pvOldText, const QString& pvNewText);
    void SetIncreaseFonts(uint16_t Value);
    uint16_t IncreaseFonts() const { return FIncreaseFonts; }
    // The system-menu command handler; maximising toggles the form's own maximised state.
    void SysCommand(int Command);
    bool IsMaximised() const { return FISMaximised; }

    // ---- Placement (the layout file) ----
    bool UpdatePosFromIni() const { return FUpdatePosFromIni; }
    void SetUpdatePosFromIni(bool Value) { FUpdatePosFromIni = Value; }
    bool UpdateSizeFromIni() const { return FUpdateSizeFromIni; }
    void SetUpdateSizeFromIni(bool Value) { FUpdateSizeFromIni = Value; }
    bool NoCentred() const { return FNoCentred; }
    void SetNoCentred(bool Value) { FNoCentred = Value; }
    bool DialogBox() const { return FDialogBox; }
    void SetDialogBox(bool Value) { FDialogBox = Value; }
    bool ElimScrollBars() const { return FElimScrollBars; }
    bool UseAppIcon() const { return FUseAppIcon; }
    // From now on the form no longer takes its rectangle from the layout file.
    void SetSkipIni() { FSkipIni = true; }
    bool SkipIni() const { return FSkipIni; }
    bool IgnoreMax() const { return FIgnoreMax; }
    // Raised when the form is placed, so that it can size itself.
    TProcedure OnSetFormSize;

    // ---- Flags ----
    // Opened read-only: the bound controls let nobody change a value.
    bool UserBoolean() const { return FUserBoolean; }
    bool FlushEditOnClose = true;
    // The form sees key strokes before its controls (FormKeyDown, FormKeyUp).
    bool KeyPreview = true;
    bool ShownModally() const { return FShownModally; }
    uint16_t ClosingCount() const { return FClosingCount; }

protected:
    // Run by CreateForm after the flags are set; the form's own creation work.
    virtual void FormCreate() {}
    // Each showing, after the form is placed.
    virtual void FormShow() {}
    // A closing: Action comes in as caHide and decides what happens. Also called by CloseModal,
    // whose action is ignored.
    virtual void FormClose(TCloseAction& Action) { Q_UNUSED(Action); }
    // Key strokes meant for any control of the form, seen first while KeyPreview is on; true
    // swallows the key (the control never sees it).
    virtual bool FormKeyDown(QKeyEvent* Event)
    {
        Q_UNUSED(Event);
        return false;
    }
    virtual bool FormKeyUp(QKeyEvent* Event)
    {
        Q_UNUSED(Event);
        return false;
    }
    // A numbered window message posted to the form; true when handled.
    virtual bool WindowMessage(const TWindowMessageEvent& Message);

    void setVisible(bool Visible) override;
    void closeEvent(QCloseEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    bool event(QEvent* Event) override;

private:
    friend void FinishCreateForm(TtvFormScreen* Form, bool ReadOnly, bool IgnoreMax);
    friend class TKeyPreviewFilter;
    void AfterConstruction();
    void CommitFocusedControl(bool pvDisconnect, bool WithRichEdit);
    void EnableWindowList();

    uint16_t FChangesMade = 0;
    bool FUpdatePosFromIni = true;
    bool FUpdateSizeFromIni = true;
    bool FNoCentred = false;
    uint16_t FIncreaseFonts = 100;
    bool FDialogBox = false;
    bool FElimScrollBars = true;
    bool FSkipIni = false;
    QList<QPointer<QWidget>> FWindowList;  // the windows a modal showing disabled
    bool FUseAppIcon = true;
    bool FIgnoreMax = false;
    bool FISMaximised = false;
    QRect FOldBounds;
    uint16_t FClosingCount = 0;
    bool FShownModally = false;
    bool FUserBoolean = false;
    bool FModalState = false;
    int FModalResult = mrNone;
    QEventLoop* FModalLoop = nullptr;
    bool FUndoingMaximise = false;
};

// ---- Module routines ----

// The log routine of this unit; unset, the unit writes nothing.
extern TUnitLog FormLog;
inline void SetFormLogRoutine(TLogRoutine Routine) { FormLog.Set(Routine); }
// The log line (Name, "Error in routine").
void ErrorInRoutine(const QString& Name);

// Every base form alive, in the order of creation.
QList<TtvFormScreen*> AllForms();
// The first form made by CreateForm that is still alive: the reference for fonts.
TtvFormScreen* ApplicationMainForm();
// The base form that holds Control (Control itself when it is one); nullptr when none.
TtvFormScreen* OwnerForm(const QWidget* Control);
// True when the program is shutting down: closings then do none of the base form's work.
bool FormsTerminating();

void FinishCreateForm(TtvFormScreen* Form, bool ReadOnly, bool IgnoreMax);

// Opens a window of class T into Reference, or, with ReuseExisting, keeps the one already
// there (a minimised one is restored; it is neither shown nor are its flags changed). The
// form's FormCreate runs last and sees the read-only flag. A form whose construction fails
// leaves Reference empty and the error goes to the caller.
template <class T>
T* CreateForm(QPointer<T>& Reference, bool ReuseExisting, bool ReadOnly, bool IgnoreMax)
{
    FormLog(QStringLiteral("Entering proc"), QStringLiteral("CreateForm"));
    if (ReuseExisting && Reference) {
        FormLog(QStringLiteral("CreateForm"), QStringLiteral("using existing form"));
        if (Reference->windowState() & Qt::WindowMinimized)
            Reference->setWindowState(Reference->windowState() & ~Qt::WindowMinimized);
        return Reference.data();
    }
    FormLog(QStringLiteral("CreateForm"), QStringLiteral("creating..."));
    Reference = nullptr;
    T* Form = new T();
    Reference = Form;
    FinishCreateForm(Form, ReadOnly, IgnoreMax);
    return Reference.data();
}

// True when the reference holds a window.
template <class T>
bool IsAssigned(const QPointer<T>& Reference)
{
    return !Reference.isNull();
}
inline bool IsAssigned(const QObject* Object) { return Object != nullptr; }

// Re-applies looks to every base form, after saving its layout when asked.
void RecreateAllForms(bool SaveFirst);
// Frees every base form; the end of the program.
void FreeAllForms();

// ---- Program-wide switches every base form obeys ----

void SetFormBackgroundColour(TColor Colour);
TColor GetFormBackgroundColour();
// The font RecreateForm gives every base form.
void SetFormProgramFont(const TFont& Font);
const TFont& GetFormProgramFont();
// Every base form without IgnoreMax fills the work area.
extern bool FormsMaximised;
// Every base form gets its own task-bar button; otherwise windows belong to the main window.
extern bool FormsOnTaskbar;
// Dialog sizing of forms marked DialogBox (from the installation settings).
extern uint16_t DialogHeightLines;
extern double DialogWidthRatio;
extern bool DialogSizesEnforce;
