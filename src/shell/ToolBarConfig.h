#pragma once
// The main window's tool bar arranged by the operator: the bar's right-click menu starts and
// ends a configuration, in which buttons move by drag and drop between the bar and the pool of
// every button (floated at the top left of the screen while it runs, or below the bar it would
// cover); the menu also switches docking, dragging, captions and keep-on-top, and resets the bar
// to its default buttons.
// Everything the bar keeps goes to the layout file through the kit's tool bar.

#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QAction;
class QMenu;
class QObject;
class QPoint;
class QWidget;
class TtvToolbar;

// The names of the default buttons of the main tool bar, by position ("HelpButton" names no
// button of the main window: the kit passes it over).
inline const QStringList MainToolBarDefaultButtons{
    QStringLiteral("SetupRacesButton"),   QStringLiteral("LoadPreferencesButton"),
    QStringLiteral("StartRaceButton"),    QStringLiteral("JumpToRaceButton"),
    QStringLiteral("RaceRestoreButton"),  QStringLiteral("DataBaseButton"),
    QStringLiteral("ViewDriversToolButton"), QStringLiteral("PrinterRedirectionToolButton"),
    QStringLiteral("TransponderTestButton"), QStringLiteral("BackDoorButton"),
    QStringLiteral("HelpButton"),         QStringLiteral("CheckSoundsToolButton")};
// The default place of the main tool bar in its control bar.
inline constexpr int MainToolBarDefaultLeft = 11;
inline constexpr int MainToolBarDefaultTop = 2;
// The pool's dividers, Divider1Button to Divider5Button.
inline constexpr int MainToolBarDividers = 5;
// Button sizes of the main tool bar and of the pool.
inline constexpr int MainToolButtonWidth = 63;
inline constexpr int MainToolButtonHeight = 39;
inline constexpr int PoolToolButtonWidth = 72;
inline const QString MainButtonToolBarName = QStringLiteral("MainButtonToolBar");

// The kit's defaults routine for the main window: the end mark for every bar but the main tool
// bar; for that one its default place, captions on, and the button at Position.
void MainToolBarDefaults(TtvToolbar* ToolBar, uint16_t Position, QString& ButtonName);

// The pool floats at this screen rectangle while a configuration runs (right, bottom inclusive).
inline constexpr int PoolFloatLeft = 10;
inline constexpr int PoolFloatTop = 10;
inline constexpr int PoolFloatRight = 600;
inline constexpr int PoolFloatBottom = 50;
// Where the pool (its window's rectangle Pool, at its float place) stands while Bar (the bar
// being configured, on the screen) is configured: where it is, unless it would cover the bar;
// then just below the bar, or just above it when there is no room below, inside Area.
QPoint PoolPlaceClearOf(const QRect& Pool, const QRect& Bar, const QRect& Area);
// The pool's width when it is laid out again.
inline constexpr int PoolArrangeWidth = 700;
// The frame of a bar being configured.
inline constexpr int ConfigBorderWidth = 3;

inline const QString ConfigureCaption = QStringLiteral("&Configure");
inline const QString FinishConfigCaption = QStringLiteral("Finish config");

// The bar being configured; null while no configuration runs.
extern QPointer<TtvToolbar> CurrentConfigToolbar;
// The tool bar the configuration menu was opened on.
extern QPointer<TtvToolbar> ToolBarConfigPopupComponent;
// The menu, made once by the main window.
extern QPointer<QMenu> ToolBarConfigMenu;
// Run when a configuration finishes, so that the view settings hide their buttons again.
extern std::function<void()> ToolBarConfigAccessChange;

// Makes the six items of the configuration menu (object names as the main window's resource).
QMenu* CreateToolBarConfigMenu(QWidget* Parent);
// Opens the menu for Bar at the screen point Pos.
void PopupToolBarConfigMenu(TtvToolbar* Bar, const QPoint& Pos);
// The menu's items for Bar offered beside the bar's own pop-up, which hides with the bar: as
// the sub-menu ToolBarMenuCaption of Menu (the main window's own menu), and on a right click on
// the free space of Strip (the control bar it docks in). A bar a configuration emptied and hid is
// found again there: Configure shows it to be filled, Reset brings its default buttons back.
QMenu* OfferToolBarConfigMenu(QMenu* Menu, QWidget* Strip, TtvToolbar* Bar);
inline const QString ToolBarMenuCaption = QStringLiteral("T&ool Bar");

// The menu's handlers; each logs "TDummyToolBar." and its name.
class TDummyToolBar {
public:
    static void ConfigureOnPopup(QMenu* PopupMenu);
    // Starts a configuration when the pool is hidden, finishes it when the pool shows.
    static void Configure(QObject* Sender);
    static void SetHide(QObject* Sender, TtvToolbar* ToolBar);
    static void SetDockable(QObject* Sender);
    static void SetDragable(QObject* Sender);
    static void SetCaptions(QObject* Sender);
    static void SetOnTop(QObject* Sender);
    static void Reset(QObject* Sender);
    // A button of the bar being configured was dropped on Target (null: on no control) at
    // (X, Y) of Target.
    static void EndDock(QAction* Button, QWidget* Target, int X, int Y);
    // A button of the pool was dropped.
    static void MasterEndDock(QAction* Button, QWidget* Target, int X, int Y);
};

// Lays the pool out again after a button came or went.
void ArrangeStorageToolBar();
// Lays the pool's buttons out in as many rows as they need, at most PoolArrangeWidth wide (less
// on a narrower screen), and sizes the pool and its window to them: every button and divider
// shows.
void LayOutPoolInRows(TtvToolbar* Storage);
// The width of the pool's rows on this screen.
int PoolRowsWidth();
// Moves the pool's button Name to the end of Bar and saves the bar's layout; a button already on
// the bar stays in its place (saved all the same). False when neither holds it.
bool MoveButtonOntoBar(TtvToolbar* Bar, const QString& Name);

// Whether the item is greyed: a button the view settings hide, shown while configuring.
bool ToolButtonIndeterminate(const QAction* Button);
