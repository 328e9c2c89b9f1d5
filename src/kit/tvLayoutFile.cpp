#include "kit/tvLayoutFile.h"

#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvFormScreen.h"
#include "platform/WindowSystemNews.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QResizeEvent>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

bool RestoreFormSizes = true;

// A screen to fit to when the platform reports none.
constexpr int FallbackScreenWidth = 1024;
constexpr int FallbackScreenHeight = 768;
// How far a window is kept inside the screens' edges.
constexpr int EdgeMargin = 100;

QString RectText(int A, int B, int C, int D, const QString& Separator)
{
    return QString::number(A) + Separator + QString::number(B) + Separator + QString::number(C) +
           Separator + QString::number(D);
}

void SetFormBounds(TtvFormScreen* Form, const QRect& Bounds)
{
    if (Form->size() != Bounds.size())
        Form->resize(Bounds.size());
    // A window not framed yet has its place asked for anew: its frame is put there once framed.
    if (FramePlaceOf(Form) != Bounds.topLeft() || WindowSystemTellsFrames())
        MoveFrameTo(Form, Bounds.topLeft());
}

// The client size the program gave Window while the window manager places it; else its own.
QSize PlacedSizeOf(const QWidget* Window);

QRect FormBounds(const TtvFormScreen* Form) { return QRect(FramePlaceOf(Form), PlacedSizeOf(Form)); }

} // namespace

// ---- Access ----

namespace {

// A layout file that cannot be read is set aside, told once, and read as no file: the windows
// take their default places and the next save writes a new one.
TIniFile ReadLayoutFileOf(const QString& FileName)
{
    TIniFile Ini(FileName, TFileKind::LayoutFile);
    if (!Ini.ReadFailed())
        return Ini;
    QString NotKept;
    const QString Kept = SetAsideDamagedFile(FileName, &NotKept);
    const QString Why = FileName + QStringLiteral(" could not be read (") + Ini.ReadRefused() + QLatin1Char(')');
    FormLog(QStringLiteral("ReadLayoutFile"), Why + QStringLiteral("; ") + SetAsideText(Kept, NotKept, true)
                                                 + QStringLiteral("; windows take their default places"));
    PopupWarning(Why + QStringLiteral(".\r\n") + SetAsideText(Kept, NotKept) + QStringLiteral("\r\nThe windows take their default places and sizes."));
    return Kept.isEmpty() ? std::move(Ini) : TIniFile(FileName, TFileKind::LayoutFile);
}

} // namespace

TIniFile ReadLayoutFile() { return ReadLayoutFileOf(GetIniFileName()); }

bool EditLayoutFile(const std::function<void(TIniFile& Ini)>& Edit)
{
    const QString FileName = GetIniFileName();
    if (FileName.isEmpty())
        return false;
    TIniFile Ini = ReadLayoutFileOf(FileName);
    Edit(Ini);
    // A save error is logged and the program goes on.
    return WriteIniChanges(Ini, QStringLiteral("EditLayoutFile"), TIniWriteTelling::LogOnly);
}

int ReadLayoutInteger(const QString& Section, const QString& Key, int Default)
{
    return ReadLayoutFile().ReadInteger(Section, Key, Default);
}

bool WriteLayoutInteger(const QString& Section, const QString& Key, int Value)
{
    return EditLayoutFile([&](TIniFile& Ini) { Ini.WriteInteger(Section, Key, Value); });
}

// ---- Placement arithmetic ----

TScreenGeometry CurrentScreenGeometry()
{
    TScreenGeometry Screens;
    const QScreen* Primary = QGuiApplication::primaryScreen();
    if (!Primary) {
        Screens.WorkArea = QRect(0, 0, FallbackScreenWidth, FallbackScreenHeight);
        Screens.MonitorWorkAreas = {Screens.WorkArea};
        Screens.DesktopSize = Screens.WorkArea.size();
        return Screens;
    }
    Screens.WorkArea = Primary->availableGeometry();
    for (const QScreen* Screen : QGuiApplication::screens())
        Screens.MonitorWorkAreas << Screen->availableGeometry();
    Screens.DesktopSize = Primary->virtualSize();
    return Screens;
}

void MoveToSecondScreen(QWidget* Window)
{
    const QList<QScreen*> Screens = QGuiApplication::screens();
    if (Window == nullptr || Screens.size() < 2)
        return;
    const QRect Area = Screens.at(1)->availableGeometry();
    Window->move(Area.topLeft());
}

TLayoutRect LayoutRectOfBounds(const QRect& Bounds)
{
    return {Bounds.x(), Bounds.y(), Bounds.x() + Bounds.width() - 1, Bounds.y() + Bounds.height() - 1};
}

TLayoutRect FitLayoutRect(TLayoutRect Saved, const TScreenGeometry& Screens)
{
    const int W = Saved.X2 - Saved.X1;
    const int H = Saved.Y2 - Saved.Y1;
    const int WorkWidth = Screens.WorkArea.width();
    const int WorkHeight = Screens.WorkArea.height();
    if (Screens.MonitorWorkAreas.size() <= 1) {
        if (Saved.X2 < 0) {
            Saved.X2 = EdgeMargin;
            Saved.X1 = EdgeMargin - W;
        }
        if (Saved.Y2 < 0) {
            Saved.Y2 = EdgeMargin;
            Saved.Y1 = EdgeMargin - H;
        }
        if (Saved.X1 > WorkWidth) {
            Saved.X1 = WorkWidth - EdgeMargin;
            Saved.X2 = Saved.X1 + W;
        }
        if (Saved.Y1 > WorkHeight) {
            Saved.Y1 = WorkHeight - EdgeMargin;
            Saved.Y2 = Saved.Y1 + H;
        }
        return Saved;
    }
    int MinLeft = Screens.MonitorWorkAreas.first().left();
    int MaxRight = Screens.MonitorWorkAreas.first().x() + Screens.MonitorWorkAreas.first().width();
    for (const QRect& Area : Screens.MonitorWorkAreas) {
        MinLeft = std::min(MinLeft, Area.left());
        MaxRight = std::max(MaxRight, Area.x() + Area.width());
    }
    if (Saved.X2 <= MinLeft) {
        Saved.X2 = MinLeft + EdgeMargin;
        Saved.X1 = Saved.X2 - W;
    }
    if (Saved.Y2 < 0) {
        Saved.Y2 = EdgeMargin;
        Saved.Y1 = EdgeMargin - H;
    }
    if (Saved.X1 > MaxRight) {
        Saved.X2 = MaxRight - EdgeMargin;
        Saved.X1 = Saved.X2 - W;
    }
    if (Saved.Y1 > WorkHeight) {
        Saved.Y1 = WorkHeight - EdgeMargin;
        Saved.Y2 = Saved.Y1 + H;
    }
    return Saved;
}

QRect ApplyLayoutRect(const QRect& Bounds, const TLayoutRect& Fitted, bool UpdatePos, bool UpdateSize,
                      const TScreenGeometry& Screens)
{
    QRect Result = Bounds;
    if (Fitted.IsEmpty()) {
        Result.setHeight(std::min(Result.height(), Screens.WorkArea.height() - EdgeMargin));
        Result.setWidth(std::min(Result.width(), Screens.WorkArea.width() - EdgeMargin));
        return Result;
    }
    if (UpdatePos)
        Result.moveTopLeft(QPoint(Fitted.X1, Fitted.Y1));
    if (UpdateSize) {
        const int X1 = Fitted.X1, Y1 = Fitted.Y1;
        int X2 = Fitted.X2, Y2 = Fitted.Y2;
        if (Y1 != Y2 && X2 - X1 + 1 != Result.width()) {
            if (X2 > X1 + Screens.DesktopSize.width())
                X2 = X1 + Screens.DesktopSize.width() - EdgeMargin;
            if (X2 >= X1)
                Result.setWidth(X2 - X1 + 1);
        }
        if (X1 != X2 && Y2 - Y1 + 1 != Result.height()) {
            // Held to the desktop as the width is: a window as tall as the screen (the Current
            // Qualifying strip) comes back as tall as it was left.
            if (Y2 > Y1 + Screens.DesktopSize.height())
                Y2 = Y1 + Screens.DesktopSize.height() - EdgeMargin;
            if (Y2 >= Y1)
                Result.setHeight(Y2 - Y1 + 1);
        }
    }
    return Result;
}

QPoint CentredPosition(const QSize& Size, const TScreenGeometry& Screens)
{
    return QPoint((Screens.WorkArea.width() - Size.width()) / 2,
                  (Screens.WorkArea.height() - Size.height()) / 2);
}

QSize DialogFormSize(int LetterHeight, int HeightLines, double WidthRatio)
{
    const int Height = LetterHeight * HeightLines;
    return QSize(int(std::nearbyint(Height * WidthRatio)), Height);
}

QRect MaximisedBounds(const TScreenGeometry& Screens)
{
    return QRect(1, 1, Screens.WorkArea.width(), Screens.WorkArea.height());
}

QRect KeepBoundsInArea(const QRect& Bounds, const QSize& Minimum, const QMargins& Frame, const QRect& Area)
{
    QRect Result = Bounds;
    const int Width = Area.width() - Frame.left() - Frame.right();
    const int Height = Area.height() - Frame.top() - Frame.bottom();
    Result.setWidth(std::max(Minimum.width(), std::min(Result.width(), Width)));
    Result.setHeight(std::max(Minimum.height(), std::min(Result.height(), Height)));
    // The frame's corner within the area: right and bottom first, so that left and top win.
    const QRect Outer = Result.marginsAdded(Frame);
    int Left = std::min(Outer.left(), Area.left() + Area.width() - Outer.width());
    int Top = std::min(Outer.top(), Area.top() + Area.height() - Outer.height());
    Left = std::max(Left, Area.left());
    Top = std::max(Top, Area.top());
    Result.moveTopLeft(QPoint(Left + Frame.left(), Top + Frame.top()));
    return Result;
}

namespace {

// The frame the window manager put round the last window it framed (not maximised): the best
// guess for a window not framed yet.
QMargins LearnedWindowFrame;

// The window stands mapped in the window manager's frame, and the frame's edges are known.
bool StandsFramed(const QWidget* Window)
{
    const QWindow* Handle = Window->windowHandle();
    if (!WindowSystemTellsFrames() || !Window->isWindow() || !Window->isVisible() || Handle == nullptr
        || !Handle->isExposed())
        return false;
    const QMargins Frame = Handle->frameMargins();
    if (Frame.isNull())
        return false;
    // A maximised window's frame may lack its edges.
    if (!(Window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        LearnedWindowFrame = Frame;
    return true;
}

QSize LeastSizeOf(const QWidget* Window) { return Window->minimumSize().expandedTo(Window->minimumSizeHint()); }

constexpr char FramePlacingName[] = "TarvexFramePlacing";

// What a top-level window waits for from its window manager, one record a window: where its frame
// is to stand, how big the frame is to be (a window filling an area), whether it is kept inside
// the screen, and what is to run once it stands there. Each piece of news the window system sends
// about the window looks again. Once the window stands framed, the frame goes where it was asked
// for, worked out from the real frame's edges, and the window manager's answer is looked at in
// turn (asked again a few times at most, should it put the window elsewhere); then the actions
// run. A move or sizing the program makes meanwhile is the newest request: the frame goes there.
class TFramePlacing : public QObject {
public:
    explicit TFramePlacing(QWidget* Window) : QObject(Window), FWindow(Window), FOwnSize(Window->size())
    {
        setObjectName(QLatin1String(FramePlacingName));
        Window->setProperty(FramingWatchProperty, true);
        Window->installEventFilter(this);
        ListenToWindowSystem(this, Window, [this](TWindowSystemNews News) { Told(News); });
    }

    bool Done() const { return FDone; }
    // A new request: the window manager is asked afresh.
    void Asked()
    {
        FRequests = 0;
        FCornerSet = false;
    }
    // The client size the program gave the window, while the record is open.
    QSize OwnSize() const { return FOwnSize; }
    // Looks once the calls that asked are over: the window may stand framed already.
    void LookSoon()
    {
        QMetaObject::invokeMethod(this, [this] { Look(); }, Qt::QueuedConnection);
    }
    // Moves and sizes the window as the program itself, known as this record's own request.
    void MoveAsAsked(const QPoint& Corner)
    {
        FAsking = true;
        FWindow->move(Corner);
        FAsking = false;
    }
    void ResizeAsAsked(const QSize& Size)
    {
        FAsking = true;
        FOwnSize = Size;
        FWindow->resize(Size);
        FAsking = false;
    }

    void Look()
    {
        // Until the window manager has answered the last request, the window's geometry is half
        // what was asked and half what was: nothing is read from it.
        if (FDone || FAwaitingAnswer || !StandsFramed(FWindow))
            return;
        QWindow* Handle = FWindow->windowHandle();
        const QMargins Frame = Handle->frameMargins();
        const QRect Client = Handle->geometry();
        if (FCornerSet) {
            // The window manager has answered the frame's corner set as the window's place.
            Finish();
            return;
        }
        QRect Wanted = Client;
        // The size the program gave the window, not one the window manager told for an earlier
        // request of the program's after a later one was made.
        Wanted.setSize(FOwnSize);
        if (FrameSize)
            Wanted.setSize(FrameSize->shrunkBy(Frame));
        Wanted.setSize(Wanted.size().expandedTo(FWindow->minimumSize()).boundedTo(FWindow->maximumSize()));
        if (Corner)
            Wanted.moveTopLeft(*Corner + QPoint(Frame.left(), Frame.top()));
        if (KeepInside && FWindow->screen() != nullptr)
            Wanted = KeepBoundsInArea(Wanted, LeastSizeOf(FWindow), Frame, FWindow->screen()->availableGeometry());
        if (Wanted == Client) {
            // Placed by its client's bounds, the window is left as a move leaves it, its frame's
            // corner its place: the window manager then keeps that corner when it lets the window
            // go as it hides, and the window comes back there.
            // The window's place until the answer comes is the corner asked for: Qt holds the
            // frame's corner as the client's place meanwhile (FramePlaceOf reads the record).
            if (FPlacedByClient) {
                Corner = Handle->frameGeometry().topLeft();
                FCornerSet = true;
                FAwaitingAnswer = true;
                Handle->setFramePosition(*Corner);
                RunActions();
                return;
            }
            Finish();
            return;
        }
        if (FRequests >= MostRequests) {
            Finish();
            return;
        }
        // The window manager has not answered the last request yet.
        if (FAwaitingAnswer)
            return;
        ++FRequests;
        FAwaitingAnswer = true;
        FPlacedByClient = true;
        // The client's own bounds: nothing depends on how the frame's place would be read.
        Handle->setGeometry(Wanted);
    }

    std::optional<QPoint> Corner;
    std::optional<QSize> FrameSize;
    bool KeepInside = false;
    QList<std::function<void()>> Actions;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // The program's own moves and sizings arrive as they are made (the window manager's come
        // from the window system); one made meanwhile by any other routine is the newest request.
        if (Watched == FWindow && !FAsking && !FDone && !Event->spontaneous()) {
            if (Event->type() == QEvent::Move && Corner) {
                Corner = FWindow->pos();
                FCornerSet = false;
            } else if (Event->type() == QEvent::Resize && static_cast<QResizeEvent*>(Event)->size() != FOwnSize) {
                FOwnSize = static_cast<QResizeEvent*>(Event)->size();
                FrameSize.reset();
                FCornerSet = false;
            }
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    void Told(TWindowSystemNews News)
    {
        if (FDone)
            return;
        if (News == TWindowSystemNews::Configured)
            FAwaitingAnswer = false;
        // A window gone from the screen gets no answer: where it was set is its place.
        if (News == TWindowSystemNews::Unmapped) {
            FAwaitingAnswer = false;
            if (FCornerSet) {
                Finish();
                return;
            }
        }
        Look();
    }
    void Finish()
    {
        FDone = true;
        FWindow->removeEventFilter(this);
        FWindow->setProperty(FramingWatchProperty, false);
        deleteLater();
        RunActions();
    }
    void RunActions()
    {
        const QList<std::function<void()>> Run = std::exchange(Actions, {});
        for (const std::function<void()>& Action : Run)
            Action();
    }

    // Should the window manager put the window elsewhere each time, it keeps it there.
    static constexpr int MostRequests = 4;
    QWidget* FWindow;
    QSize FOwnSize;
    int FRequests = 0;
    bool FAwaitingAnswer = false;
    bool FPlacedByClient = false;
    // The frame's corner was set as the window's place; done once the window manager answers.
    bool FCornerSet = false;
    bool FAsking = false;
    bool FDone = false;
};

// The window's record of what it waits for; made when Make is set and none is open.
TFramePlacing* PlacingOf(QWidget* Window, bool Make)
{
    for (QObject* Child : Window->children())
        if (auto* Placing = dynamic_cast<TFramePlacing*>(Child); Placing != nullptr && !Placing->Done())
            return Placing;
    return Make ? new TFramePlacing(Window) : nullptr;
}

TFramePlacing* PlacingOf(const QWidget* Window) { return PlacingOf(const_cast<QWidget*>(Window), false); }

QSize PlacedSizeOf(const QWidget* Window)
{
    if (const TFramePlacing* Placing = PlacingOf(Window); Placing != nullptr && !Placing->FrameSize)
        return Placing->OwnSize();
    return Window->size();
}

} // namespace

QMargins WindowFrameOf(const QWidget* Window)
{
    if (!WindowSystemTellsFrames()) {
        // Off the screen the platform's own frame stands for the manager's.
        const QWindow* Handle = Window->windowHandle();
        return Handle != nullptr && !Handle->frameMargins().isNull() ? Handle->frameMargins() : AssumedWindowFrame;
    }
    if (StandsFramed(Window))
        return Window->windowHandle()->frameMargins();
    return LearnedWindowFrame.isNull() ? AssumedWindowFrame : LearnedWindowFrame;
}

QPoint FramePlaceOf(const QWidget* Window)
{
    if (const TFramePlacing* Placing = PlacingOf(Window); Placing != nullptr && Placing->Corner)
        return *Placing->Corner;
    if (StandsFramed(Window))
        return Window->windowHandle()->frameGeometry().topLeft();
    return Window->pos();
}

QRect AreaBeside(const QRect& Area, const QRect& Beside)
{
    QRect Free = Area;
    if (!Beside.isEmpty() && Beside.left() > Area.center().x() && Beside.left() <= Area.right() + 1)
        Free.setRight(Beside.left() - 1);
    return Free;
}

QRect DefaultBoundsBeside(const QSize& Size, const QSize& Minimum, const QMargins& Frame, const QRect& Area,
                          const QRect& Beside)
{
    const QRect Free = AreaBeside(Area, Beside);
    const QSize Outer = Size.grownBy(Frame);
    const QRect Centred(QPoint(Free.x() + (Free.width() - Outer.width()) / 2 + Frame.left(),
                               Free.y() + (Free.height() - Outer.height()) / 2 + Frame.top()),
                        Size);
    return KeepBoundsInArea(Centred, Minimum, Frame, Free);
}

void KeepWindowOnScreen(QWidget* Window)
{
    const QScreen* Screen = Window->screen() ? Window->screen() : QGuiApplication::primaryScreen();
    if (Screen == nullptr)
        return;
    // A frame not known yet is not guessed: a guess wider than the real one would move the window
    // from its place. The frame is kept inside once the window manager has framed the window
    // (KeepWindowOnScreenOnceFramed).
    QMargins Frame;
    if (WindowSystemTellsFrames()) {
        if (StandsFramed(Window))
            Frame = Window->windowHandle()->frameMargins();
    } else {
        // Off the screen the platform's own frame stands for the manager's.
        Frame = Window->windowHandle() ? Window->windowHandle()->frameMargins() : QMargins();
        if (Frame.isNull() && !Window->isVisible())
            Frame = AssumedWindowFrame;
    }
    // A window's place is its frame's corner; its size is the client's.
    const QRect Bounds(FramePlaceOf(Window) + QPoint(Frame.left(), Frame.top()), Window->size());
    const QRect Kept = KeepBoundsInArea(Bounds, LeastSizeOf(Window), Frame, Screen->availableGeometry());
    if (Kept.size() != Bounds.size())
        Window->resize(Kept.size());
    if (Kept.topLeft() != Bounds.topLeft())
        MoveFrameTo(Window, Kept.topLeft() - QPoint(Frame.left(), Frame.top()));
}

void RunOnceFramed(QWidget* Window, std::function<void()> Action)
{
    if (!WindowSystemTellsFrames())
        return;
    TFramePlacing* Placing = PlacingOf(Window, true);
    Placing->Actions.append(std::move(Action));
    Placing->LookSoon();
}

namespace {

// Waits for the window manager that held its window maximised to let it go: the manager tells the
// window's state without the maximise, and then moves or sizes the window back to its own bounds.
class TLetGoWatch : public QObject {
public:
    TLetGoWatch(QWidget* Window, std::function<void()> Action)
        : QObject(Window), FWindow(Window), FHandle(Window->windowHandle()), FAction(std::move(Action))
    {
        FHandle->installEventFilter(this);
        ListenToWindowSystem(this, Window, [this](TWindowSystemNews News) {
            if (FToldLetGo && News == TWindowSystemNews::Configured)
                Act();
            else if (News == TWindowSystemNews::Unmapped)
                deleteLater();
        });
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // The state the window manager tells comes from the window system; the program's own
        // undoing of the maximise does not.
        if (Watched == FHandle && Event->type() == QEvent::WindowStateChange && Event->spontaneous()
            && !(FHandle->windowStates() & Qt::WindowMaximized))
            FToldLetGo = true;
        return QObject::eventFilter(Watched, Event);
    }

private:
    void Act()
    {
        if (FActed)
            return;
        FActed = true;
        deleteLater();
        if (FWindow->isVisible())
            FAction();
    }

    QWidget* FWindow;
    QPointer<QWindow> FHandle;
    std::function<void()> FAction;
    bool FToldLetGo = false;
    bool FActed = false;
};

} // namespace

void RunOnceLetGo(QWidget* Window, std::function<void()> Action)
{
    // Where nothing frames the window, it is let go at once.
    if (!StandsFramed(Window)) {
        Action();
        return;
    }
    new TLetGoWatch(Window, std::move(Action));
}

namespace {

// Off the screen a window's frame is the platform's own, known once the window is made: a window
// sized before by a guess is sized again as it shows.
class TFillOnShow : public QObject {
public:
    TFillOnShow(QWidget* Window, const QRect& Outer) : QObject(Window), FOuter(Outer) { Window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Show) {
            auto* Window = static_cast<QWidget*>(Watched);
            if (Window->pos() == FOuter.topLeft())
                Window->resize(FOuter.size().shrunkBy(WindowFrameOf(Window)));
            Window->removeEventFilter(this);
            deleteLater();
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    QRect FOuter;
};

} // namespace

void FillWorkArea(QWidget* Window)
{
    const QRect Outer = MaximisedBounds(CurrentScreenGeometry());
    if (!WindowSystemTellsFrames()) {
        Window->resize(Outer.size().shrunkBy(WindowFrameOf(Window)));
        Window->move(Outer.topLeft());
        if (Window->windowHandle() == nullptr && !Window->isVisible())
            new TFillOnShow(Window, Outer);
        return;
    }
    // The frame from the area's corner, as big as the area: the client gives up what the frame
    // takes, so the window's bottom row stays on the screen. A window manager may keep a window
    // that reaches past the screen's edge on it: the frame is put there again on its answer.
    TFramePlacing* Placing = PlacingOf(Window, true);
    Placing->Corner = Outer.topLeft();
    Placing->FrameSize = Outer.size();
    Placing->KeepInside = false;
    Placing->Asked();
    if (StandsFramed(Window)) {
        Placing->Look();
        return;
    }
    Placing->ResizeAsAsked(Outer.size().shrunkBy(WindowFrameOf(Window)));
    Placing->MoveAsAsked(Outer.topLeft());
}

void MoveFrameTo(QWidget* Window, const QPoint& Corner)
{
    if (!WindowSystemTellsFrames()) {
        Window->move(Corner);
        return;
    }
    TFramePlacing* Placing = PlacingOf(Window, true);
    Placing->Corner = Corner;
    Placing->FrameSize.reset();
    Placing->Asked();
    if (StandsFramed(Window)) {
        Placing->Look();
        return;
    }
    // Not framed yet: a move puts the frame's corner there as the window manager frames the
    // window; where it stands then is looked at once it is framed.
    Placing->MoveAsAsked(Corner);
}

void KeepWindowOnScreenOnceFramed(QWidget* Window)
{
    if (!WindowSystemTellsFrames())
        return;
    TFramePlacing* Placing = PlacingOf(Window, true);
    Placing->KeepInside = true;
    // The corner the showing left (the layout file's, the window's own placing): any move made
    // before it showed is in it.
    if (!StandsFramed(Window))
        Placing->Corner = FramePlaceOf(Window);
    Placing->Asked();
    Placing->LookSoon();
}

// ---- Windows ----

namespace {

// The rectangle the layout file holds for the window Name (all zero when none).
TLayoutRect SavedFormRect(const TIniFile& Ini, const QString& Name)
{
    TLayoutRect Saved;
    Saved.X1 = Ini.ReadInteger(FormsDataSection, Name + QStringLiteral(".TopX"), 0);
    Saved.Y1 = Ini.ReadInteger(FormsDataSection, Name + QStringLiteral(".TopY"), 0);
    Saved.X2 = Ini.ReadInteger(FormsDataSection, Name + QStringLiteral(".BottomX"), 0);
    Saved.Y2 = Ini.ReadInteger(FormsDataSection, Name + QStringLiteral(".BottomY"), 0);
    return Saved;
}

} // namespace

bool FormPlaceSaved(const QString& Name)
{
    if (!RestoreFormSizes)
        return false;
    return !SavedFormRect(ReadLayoutFile(), Name).IsEmpty();
}

void LoadFormAttributes(TtvFormScreen* Form)
{
    const QString Name = Form->objectName();
    FormLog(QStringLiteral("Entering proc"), QStringLiteral("LoadFormAttributes, ") + Name);
    const TScreenGeometry Screens = CurrentScreenGeometry();

    if (Form->DialogBox() && DialogSizesEnforce) {
        const QSize Size =
            DialogFormSize(QFontMetrics(Form->font()).height(), DialogHeightLines, DialogWidthRatio);
        Form->setFixedSize(Size);
    } else if (FormsMaximised && !Form->IgnoreMax()) {
        FillWorkArea(Form);
        return;
    } else if (Form->OnSetFormSize) {
        Form->OnSetFormSize();
    }

    if (!Form->NoCentred())
        MoveFrameTo(Form, CentredPosition(Form->size(), Screens));

    if (Form->DialogBox() || (!Form->UpdatePosFromIni() && !Form->UpdateSizeFromIni()) ||
        !RestoreFormSizes || Form->SkipIni())
        return;

    const TLayoutRect Saved = SavedFormRect(ReadLayoutFile(), Name);
    FormLog(QStringLiteral("LoadFormAttributes"),
            RectText(Saved.X1, Saved.Y1, Saved.X2, Saved.Y2, QStringLiteral(", ")));
    const TLayoutRect Fitted = FitLayoutRect(Saved, Screens);
    FormLog(QStringLiteral("LoadFormAttributes"),
            RectText(Fitted.X1, Fitted.Y1, Fitted.X2, Fitted.Y2, QStringLiteral(", ")));

    SetFormBounds(Form, ApplyLayoutRect(FormBounds(Form), Fitted, Form->UpdatePosFromIni(),
                                        Form->UpdateSizeFromIni(), Screens));
    const QRect Placed = FormBounds(Form);
    FormLog(QStringLiteral("LoadFormAttributes"),
            RectText(Placed.left(), Placed.top(), Placed.left() + Placed.width() - 1,
                     Placed.top() + Placed.height() - 1, QStringLiteral(",")));
}

void SaveFormComponents(TtvFormScreen* Form)
{
    try {
        FormLog(QStringLiteral("Entering proc"), QStringLiteral("SaveFormComponents, ") + Form->objectName());
        const auto Children = Form->findChildren<QWidget*>();
        for (QWidget* Child : Children) {
            if (auto* Control = dynamic_cast<TtvLayoutControl*>(Child))
                Control->SaveLayout();
        }
        const QRect Bounds = FormBounds(Form);
        FormLog(QStringLiteral("SaveFormComponents"),
                RectText(Bounds.left(), Bounds.top(), Bounds.width(), Bounds.height(), QStringLiteral(", ")));
        if (GetIniFileName().isEmpty())
            return;
        const QString Name = Form->objectName();
        const TLayoutRect Saved = LayoutRectOfBounds(Bounds);
        EditLayoutFile([&](TIniFile& Ini) {
            Ini.WriteInteger(FormsDataSection, Name + QStringLiteral(".TopX"), Saved.X1);
            Ini.WriteInteger(FormsDataSection, Name + QStringLiteral(".TopY"), Saved.Y1);
            Ini.WriteInteger(FormsDataSection, Name + QStringLiteral(".BottomX"), Saved.X2);
            Ini.WriteInteger(FormsDataSection, Name + QStringLiteral(".BottomY"), Saved.Y2);
        });
    } catch (const std::exception&) {
        ErrorInRoutine(QStringLiteral("SaveFormComponents"));
        FormLog(QStringLiteral("SaveFormComponents"), QStringLiteral("Error saving"));
    }
}

void LoadAllFormSizes()
{
    FormLog(QStringLiteral("Entering proc"), QStringLiteral("TtvFormScreen.LoadAllFormSizes"));
    for (TtvFormScreen* Form : AllForms())
        LoadFormAttributes(Form);
}

void SaveAllFormSizes()
{
    FormLog(QStringLiteral("Entering proc"), QStringLiteral("TtvFormScreen.SaveAllFormSizes"));
    for (TtvFormScreen* Form : AllForms())
        SaveFormComponents(Form);
}

void SetRestoreFormSizes(bool On) { RestoreFormSizes = On; }
