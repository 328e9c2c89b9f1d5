#pragma once
// The kit's tool bars. A bar sits docked in a control bar of a window (TtvControlBar) or floats
// in a small window of its own (TtvToolDockForm); the user drags it between those places with
// a frame that follows the mouse. Each bar keeps its place, its settings and, for a
// configurable bar, which buttons it shows in which order, in the layout file (section
// "ToolBarData").
//
// A button is a QAction whose object name is the button's name. Every button a configurable
// bar can show lives in one hidden bar, the tool-button pool; a configurable bar takes its
// buttons from the pool by name in its saved order and gives them back when it is rebuilt, so
// a button is always in exactly one bar.
//
// The drag is the kit's own: a press on a bar (or on a control bar, or on a floating window's
// caption) starts it, an application-wide event filter follows the mouse until the release, and
// a rubber-band overlay shows the frame. Esc abandons it. Every point of the drag is kept in
// screen co-ordinates.

#include "kit/tvLogRoutine.h"
#include "platform/Graphics.h"

#include <QPointer>
#include <QRect>
#include <QRubberBand>
#include <QString>
#include <QToolBar>
#include <QWidget>
#include <cstdint>
#include <functional>

class QLabel;
class QToolButton;
class TtvControlBar;
class TtvToolDockForm;

inline constexpr TColor clCream = 0xF0FBFF;
// The name that ends a defaults routine's list: the one character of code 255.
inline const QString ToolBarDefaultsEnd = QString(QChar(0xFF));
// Button sizes with and without captions.
inline constexpr int CaptionButtonSize = 44;
inline constexpr int PlainButtonSize = 22;
// Positions of saved button names: 0 to 99.
inline constexpr int MaxSavedButtons = 100;
// Room for the floating window's caption when a bar is dropped away from every control bar.
inline constexpr int FloatCaptionAllowance = 30;
// A widget of a bar (or of its floating window) with this property set true fills the bar: it
// follows the bar's size when the floating window or the control bar is resized.
inline constexpr char AlignClientProperty[] = "tvAlignClient";
// A button with this property set true is a divider: a narrow line between groups of buttons,
// moved and saved like any button, with no command.
inline constexpr char DividerProperty[] = "tvDivider";
inline constexpr int DividerWidth = 8;

class TtvToolbar;
// Names the default button at a position of a bar with nothing saved, or ToolBarDefaultsEnd.
// Called once with Position 0 before the settings are read; it may then set the bar's TopX,
// TopY and Captions.
using TToolBarDefaultsRoutine = void (*)(TtvToolbar* ToolBar, uint16_t Position, QString& ButtonName);

class TtvToolbar : public QToolBar {
    Q_OBJECT

public:
    explicit TtvToolbar(QWidget* Parent = nullptr);
    ~TtvToolbar() override;

    // The first making of the bar's window: restores it from the layout file, once.
    void CreateWnd();
    // Restores the bar from the layout file; initialise resets it to its defaults (every key
    // reads as missing), onlypositions restores its rectangle only.
    void Recreate(bool initialise, bool onlypositions);
    // Writes the bar's state to the layout file (nothing when the path is empty).
    void Save();
    // Toggles the captions (the argument is not used) and saves.
    void SetCaptions(bool capson);
    void SetFont();

    // ---- Settings, each kept in the layout file ----
    bool AllowClose() const { return FAllowClose; }
    void SetAllowClose(bool Value) { FAllowClose = Value; }
    bool ConfigButtons() const { return FConfigButtons; }
    void SetConfigButtons(bool Value) { FConfigButtons = Value; }
    bool Float() const { return FFloat; }
    void SetFloat(bool Value) { FFloat = Value; }
    const QString& DockName() const { return FDockName; }
    bool Closed() const { return FClosed; }
    void SetClosed(bool Value) { FClosed = Value; }
    bool Dockable() const { return FDockable; }
    void SetDockable(bool Value) { FDockable = Value; }
    bool Dragable() const { return FDragable; }
    void SetDragable(bool Value) { FDragable = Value; }
    bool FlatButtons() const { return FFlatButtons; }
    bool KeepOnTop() const { return FKeepOnTop; }
    void SetKeepOnTop(bool Value) { FKeepOnTop = Value; }
    bool ShowImages() const { return FShowImages; }
    bool Captions() const { return FCaptions; }
    void SetCaptionsSetting(bool Value) { FCaptions = Value; }
    bool ResizeToParent() const { return FResizeToParent; }
    bool UseSmallFonts() const { return FUseSmallFonts; }
    bool CreateWndDone() const { return FCreateWndDone; }

    // The saved rectangle: for a floating bar its window's left and top on the screen and the
    // bar's size; for a docked bar its bounds in the control bar. Right and bottom inclusive.
    int FTopX = 0, FTopY = 0, FBottomX = 0, FBottomY = 0;

    // ---- The bar as the platform's tool bar had it ----
    bool ShowCaptions() const { return FShowCaptions; }
    void SetShowCaptions(bool Value);
    // Captions stand beside the images rather than below them.
    bool List() const { return FList; }
    int ButtonWidth() const { return FButtonWidth; }
    int ButtonHeight() const { return FButtonHeight; }
    void SetButtonSize(int Width, int Height);
    void SetButtonHeight(int Height) { SetButtonSize(FButtonWidth, Height); }
    // Buttons size themselves to their captions.
    void SetButtonsAutoSize(bool Value)
    {
        FButtonsAutoSize = Value;
        ApplyButtonLooks();
    }
    // Every button ends its line: the buttons stand one below the other.
    bool ButtonsWrap() const { return FButtonsWrap; }
    void SetButtonsWrap(bool Value);
    bool Wrapable() const { return FWrapable; }
    void SetWrapable(bool Value) { FWrapable = Value; }
    // The bar takes the size of its buttons.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    // A frame round the bar (width 0: none), e.g. while its buttons are being arranged.
    int BorderWidth() const { return FBorderWidth; }
    TColor BorderColour() const { return FBorderColour; }
    void SetBorder(int Width, TColor Colour);
    // Docking drag (true) or plain drag.
    void SetDockDrag(bool Value) { FDockDrag = Value; }
    // The room a bar docked along a horizontal control bar has up to the bar's end (0: as much as
    // its buttons need). Given less than one row of its buttons needs, the buttons stand in rows
    // within that room, so that none runs past the window's edge.
    void SetWrapRoom(int Room);
    int WrapRoom() const { return FWrapRoom; }
    // The buttons stand in more than one row.
    bool InRows() const { return FInRows; }

    // The buttons in order, their names, and the widget that shows each.
    QList<QAction*> Buttons() const;
    QStringList ButtonNames() const;
    QToolButton* ButtonWidget(QAction* Button) const;

    // The control bar the bar is docked in, the floating window it floats in; nullptr when not.
    TtvControlBar* DockSite() const;
    TtvToolDockForm* FloatingWindow() const;
    // The form the bar belongs to wherever it is docked or floats: the first base form that
    // held it (or the one set here).
    QWidget* OwnerFormWidget() const { return FOwnerForm; }
    void SetOwnerFormWidget(QWidget* Form) { FOwnerForm = Form; }
    // Docks the bar into Site at Pos (the site's co-ordinates), without saving.
    void DockInto(TtvControlBar* Site, const QPoint& Pos);

    // Raised when the floating window is closed, with the window.
    std::function<void(QObject* Sender)> OnExit;

    // ---- Handlers, so that other components can be hooked to them ----
    // X and Y in Sender's co-ordinates.
    static void tbOnMouseDown(QWidget* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    static void tbOnMouseMove(QWidget* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    static void tbOnMouseUp(QWidget* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    static void tbOnMouseUpClear();
    static void tbButtonOnMouseUp();
    static void ParentOnResize(QObject* Sender);

protected:
    void showEvent(QShowEvent* Event) override;
    void actionEvent(QActionEvent* Event) override;
    bool event(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    void ApplyButtonLooks();
    void ApplyMargins();
    void ReturnButtonsToPool();
    void TakeButtonFromPool(const QString& Name, int Position);
    // The buttons' size and their own sizing as a restored bar shows them, docked or floating.
    void ApplyRestoredButtonSizes();
    void DockByName();
    // The bar's size for its buttons: one row (the platform's own layout), or rows in the room.
    void FitToButtons();
    bool WantsRows() const;
    // Each shown button's place in rows within Room; Whole gets the bar's size for them.
    QList<QPair<QWidget*, QRect>> RowPlaces(int Room, QSize& Whole) const;
    void PlaceButtonsInRows();

    bool FAllowClose = false;
    bool FConfigButtons = false;
    bool FFloat = false;
    QString FDockName;
    bool FClosed = false;
    bool FDockable = false;
    bool FDragable = false;
    bool FFlatButtons = true;
    bool FKeepOnTop = true;
    bool FShowImages = true;
    bool FCaptions = true;
    bool FResizeToParent = false;
    bool FUseSmallFonts = false;
    bool FCreateWndDone = false;

    bool FShowCaptions = true;
    bool FList = false;
    int FButtonWidth = PlainButtonSize;
    int FButtonHeight = PlainButtonSize;
    bool FButtonsAutoSize = false;
    bool FButtonsWrap = false;
    bool FWrapable = false;
    bool FAutoSize = false;
    // A size follow-up is already waiting: many changes at once give one.
    bool FSizePending = false;
    bool FDockDrag = true;
    int FWrapRoom = 0;
    bool FInRows = false;
    int FBorderWidth = 0;
    TColor FBorderColour = 0;
    QPointer<QWidget> FOwnerForm;
};

// The small window a bar floats in: a caption strip (a press on it drags the bar), the bar, and
// a size grip. A tool window of the main window; it stays on top when its bar asks so.
class TtvToolDockForm : public QWidget {
    Q_OBJECT

public:
    explicit TtvToolDockForm(QWidget* AOwner = nullptr);

    QPointer<TtvToolbar> FHostedToolBar;
    // The close box in the caption strip.
    bool HasCloseBox() const;
    void SetCloseBox(bool Value);
    bool StaysOnTop() const;
    void SetStaysOnTop(bool Value);
    QWidget* CaptionStrip() const { return FCaption; }
    // Puts Bar into the window, below the caption strip.
    void Host(TtvToolbar* Bar);
    // The press on the caption: starts the kit's drag. Pos in the caption's co-ordinates.
    void WMNCLButtonDown(const QPoint& Pos);
    // The window's height above the bar.
    int CaptionHeight() const;

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QWidget* FCaption = nullptr;
    QLabel* FTitle = nullptr;
    QWidget* FCloseButton = nullptr;
};

// ---- Module routines and state ----

// The log routine of this unit; unset, the unit writes nothing.
extern TUnitLog ToolBarLog;
inline void SetToolBarLogRoutine(TLogRoutine Routine) { ToolBarLog.Set(Routine); }

void SetToolButtonPool(QToolBar* Bar);
QToolBar* GetToolButtonPool();
extern TSeam<TToolBarDefaultsRoutine> ToolBarDefaultsRoutine;
inline void SetToolBarDefaultsRoutine(TToolBarDefaultsRoutine Routine) { ToolBarDefaultsRoutine.Set(Routine); }
// A bar shown as a pop-up: hidden again when a button of a bar is released.
void SetCurrentToolbar(TtvToolbar* Bar);
// The colour of every kit tool bar.
extern TColor ToolBarColour;
// Width of the drag frame over a control bar and elsewhere (Settings.ini [Toolbars]).
extern uint16_t DockPenSizeDockable;
extern uint16_t DockPenSizeFloat;

// Floats Bar in a floating window at the screen rectangle (right and bottom inclusive), or at
// its saved rectangle when all four are 0; saves.
void tvToolBarManualFloat(TtvToolbar* Bar, int Left, int Top, int Right, int Bottom);
// The control bar under the screen point, or nullptr; sets the frame's shape and width and the
// cursor for the dragged bar.
TtvControlBar* ccIsOverDockSite(const QPoint& GlobalPos);
// The widget under a screen point: windows that stay on top first, then the active window, then
// the others, newest first; the drag frame itself is passed over.
QWidget* WidgetAtGlobal(const QPoint& GlobalPos);
// Shows the drag frame at DragFrame (nothing while dropping is refused), or removes it.
void DrawDragFrame(bool Show);

// The state of the drag, for the windows that follow it (and for tests).
struct TToolBarDragState {
    QPointer<TtvToolbar> DraggedToolbar;
    QPoint DragOffset;     // the grip point less the frame's top-left, screen pixels
    QRect DragFrame;       // screen, the frame shown now
    QRect FloatFrame, HorizontalDockFrame, VerticalDockFrame;
    uint16_t DragFrameWidth = 2;
    bool NoDrop = false;   // the cursor says the bar cannot be dropped here
    bool Abandoned = false;  // Esc pressed
};
const TToolBarDragState& ToolBarDragState();
// The overlay that shows the frame; nullptr while none is shown.
QWidget* DragFrameOverlay();
