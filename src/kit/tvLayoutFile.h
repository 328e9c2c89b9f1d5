#pragma once
// The layout file of the current preference set ("Components" + the set's code + ".dat"): where
// each window was and how big, the tool bars, the splitters, the grids' column widths and the
// history combo boxes' entries. Its path is GetIniFileName(); an empty path means that nothing
// is written and every read finds nothing. The file is read for each access and written back
// at once, so every value is in it as soon as it is written.
//
// The placing of a window from its saved rectangle is plain arithmetic here, testable without
// a window; LoadFormAttributes and SaveFormComponents apply it to a form.

#include "kit/tvIniFile.h"

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

class TtvFormScreen;
class QWidget;

inline const QString FormsDataSection = QStringLiteral("FormsData");
inline const QString ToolBarDataSection = QStringLiteral("ToolBarData");
inline const QString SplitterDataSection = QStringLiteral("SplitterData");
inline const QString ComboBoxHistoryDataSection = QStringLiteral("ComboBoxHistoryData");
inline const QString StringGridSection = QStringLiteral("StringGrid");
// The default text with which a reader tells a missing key from an empty one.
inline const QString LayoutMissingText = QStringLiteral("ZZZ");

// ---- Access shared by every reader and writer of the file ----

// The file as it is now (empty when the path is empty or the file is missing).
TIniFile ReadLayoutFile();
// Opens the file, lets Edit change it and writes it back. False when the path is empty or the
// file cannot be written (logged through the form log routine; the program goes on).
bool EditLayoutFile(const std::function<void(TIniFile& Ini)>& Edit);

int ReadLayoutInteger(const QString& Section, const QString& Key, int Default);
bool WriteLayoutInteger(const QString& Section, const QString& Key, int Value);

// A control whose own part of the layout is saved with its window's (the history combo boxes).
class TtvLayoutControl {
public:
    virtual ~TtvLayoutControl() = default;
    virtual void SaveLayout() = 0;
};

// ---- Placement arithmetic ----

// A window's rectangle as the file keeps it: left, top and the inclusive right and bottom
// edges. All four 0 means that nothing is saved.
struct TLayoutRect {
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool IsEmpty() const { return X1 == 0 && Y1 == 0 && X2 == 0 && Y2 == 0; }
    bool operator==(const TLayoutRect&) const = default;
};

// The screens a window is fitted to: the primary monitor's work area (without the task bar),
// the work area of every monitor and the size of the desktop that spans them all.
struct TScreenGeometry {
    QRect WorkArea;
    QList<QRect> MonitorWorkAreas;
    QSize DesktopSize;
};
TScreenGeometry CurrentScreenGeometry();

// The rectangle saved for a window of these bounds (x, y, width, height).
TLayoutRect LayoutRectOfBounds(const QRect& Bounds);
// A saved rectangle moved back onto the monitors when it lies off them.
TLayoutRect FitLayoutRect(TLayoutRect Saved, const TScreenGeometry& Screens);
// The bounds a window takes from a fitted rectangle: the position when UpdatePos, the size
// when UpdateSize (held within the desktop); with nothing saved, the window only shrinks to
// the work area less 100 pixels each way. A saved right or bottom edge before the left or top
// edge (a damaged file) leaves that size as it was.
QRect ApplyLayoutRect(const QRect& Bounds, const TLayoutRect& Fitted, bool UpdatePos, bool UpdateSize,
                      const TScreenGeometry& Screens);
// The top-left corner that centres Size on the work area (halves rounded toward zero).
QPoint CentredPosition(const QSize& Size, const TScreenGeometry& Screens);
// The size of a dialog-box window: LetterHeight × HeightLines high, that × WidthRatio wide
// (rounded, halves to even).
QSize DialogFormSize(int LetterHeight, int HeightLines, double WidthRatio);
// The frame of a window that fills the work area: from (1, 1), the work area's size.
QRect MaximisedBounds(const TScreenGeometry& Screens);
// The frame a window manager puts round a window before the window has been shown and the real
// one is known, until a window has been framed.
inline const QMargins AssumedWindowFrame(6, 30, 6, 6);
// The frame round Window: the window manager's once it has framed the window, else the one it put
// round the last window it framed (the assumed one before any).
QMargins WindowFrameOf(const QWidget* Window);
// Where Window's frame stands, read from the window system's side once the window stands framed;
// the place asked for while the window waits for its frame (MoveFrameTo); else the window's own.
QPoint FramePlaceOf(const QWidget* Window);
// A window's client bounds kept within Area with its frame round them: shrunk to fit, never below
// Minimum, then moved inside (the top-left corner wins where it cannot fit at all).
QRect KeepBoundsInArea(const QRect& Bounds, const QSize& Minimum, const QMargins& Frame, const QRect& Area);
// Area less the column that Beside takes (the frame of a window standing down Area's right-hand
// side); Area itself when Beside is empty or not in Area's right half.
QRect AreaBeside(const QRect& Area, const QRect& Beside);
// Where a window opens when nothing is saved for it: centred in Area less the column that Beside
// takes (the frame of a window standing down Area's right-hand side; ignored when empty or
// not in Area's right half), narrowed to fit there but never below Minimum. Client bounds, as
// KeepBoundsInArea gives them.
QRect DefaultBoundsBeside(const QSize& Size, const QSize& Minimum, const QMargins& Frame, const QRect& Area,
                          const QRect& Beside);

// Under a window manager a window is placed by answering what the window system tells about it
// (WindowSystemNews.h): each routine below that waits for the frame acts when the window stands
// framed, and looks at the manager's answer to what it asked, so that a busy machine places a
// window as an idle one does. The window's record of what it waits for is one, so the routines
// act in one order: the frame's place and size, kept inside the screen, then what runs once framed.

// Makes a top-level window fill the work area, its frame included (MaximisedBounds): the client
// area gives up what the frame takes, so the window's bottom row stays on the screen. A frame
// only guessed yet is fitted again once the window manager has framed the window.
void FillWorkArea(QWidget* Window);
// Keeps a top-level window inside the available area of its screen, as far as its frame is known
// (not at all before the window manager has framed it).
void KeepWindowOnScreen(QWidget* Window);
// Keeps Window inside the screen once a window manager has framed it, the first time after it
// shows, its frame included: a place worked out before the frame was known may have put the
// frame's title bar above the screen's top edge.
void KeepWindowOnScreenOnceFramed(QWidget* Window);
// Runs Action once, when a window manager has framed the shown Window and put it where the program
// asked: the moment a place can be worked out from the real frame. Never where nothing frames
// windows.
void RunOnceFramed(QWidget* Window, std::function<void()> Action);
// Runs Action once a window manager that held the shown Window maximised (often in a frame without
// side borders or a bottom edge) has let it go: when it has told the window's state without the
// maximise and then given the window its own bounds back, so that its bounds and frame can be read
// again. Right away where nothing frames the window.
void RunOnceLetGo(QWidget* Window, std::function<void()> Action);
// Set on a window while it waits for its window manager (its frame, its place).
inline constexpr char FramingWatchProperty[] = "TarvexFramingWatch";

// ---- Windows ----

// True when the layout file holds a rectangle for the window Name and the placing of windows
// reads it (SetRestoreFormSizes): the window opens where the user left it.
bool FormPlaceSaved(const QString& Name);
// Sizes and places a base form: dialog sizing, maximised windows, centring, then its saved
// rectangle fitted to the monitors.
void LoadFormAttributes(TtvFormScreen* Form);
// Saves the layouts of the form's controls and the form's rectangle.
void SaveFormComponents(TtvFormScreen* Form);
// Puts a top-level window's frame corner at Corner, as the layout file keeps its place: at once
// for a framed window, as the window manager frames it for one not framed yet; where the frame
// stands then is looked at, and put right from the real frame when it is elsewhere.
void MoveFrameTo(QWidget* Window, const QPoint& Corner);
// Puts a window meant for a further monitor onto the second screen, when there is one; a
// rectangle saved in the layout file still wins when the window is placed afterwards.
void MoveToSecondScreen(QWidget* Window);
void LoadAllFormSizes();
void SaveAllFormSizes();
// Switches the reading of saved rectangles on or off for the whole program; saving goes on.
void SetRestoreFormSizes(bool On);
