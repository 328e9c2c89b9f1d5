#include "kit/tvLayoutFile.h"

#include "kit/tvCommon.h"
#include "kit/tvExceptions.h"
#include "kit/tvFormScreen.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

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

// A window not yet framed takes a move as its client's place: its frame would then stand a
// title bar above the place saved, and every save and restore would move it further. A hidden
// window is not framed either (the window manager took its frame away, and its native window
// may be made anew), although the margins it had may still be known here.
bool MadeButNotFramed(const QWidget* Window)
{
    const QWindow* Handle = Window->windowHandle();
    return Window->isWindow()
           && (!Window->testAttribute(Qt::WA_WState_Created) || Handle == nullptr || Handle->frameMargins().isNull()
               || !Window->isVisible());
}

void SetFormBounds(TtvFormScreen* Form, const QRect& Bounds)
{
    if (Form->pos() != Bounds.topLeft() || MadeButNotFramed(Form))
        MoveFrameTo(Form, Bounds.topLeft());
    if (Form->size() != Bounds.size())
        Form->resize(Bounds.size());
}

QRect FormBounds(const TtvFormScreen* Form) { return QRect(Form->pos(), Form->size()); }

} // namespace

// ---- Access ----

TIniFile ReadLayoutFile() { return TIniFile(GetIniFileName()); }

bool EditLayoutFile(const std::function<void(TIniFile& Ini)>& Edit)
{
    const QString FileName = GetIniFileName();
    if (FileName.isEmpty())
        return false;
    TIniFile Ini(FileName);
    Edit(Ini);
    try {
        Ini.UpdateFile();
    } catch (const EInOutError& Error) {
        FormLog(QStringLiteral("EditLayoutFile"), Error.Message());
        return false;
    }
    return true;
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
            if (Y2 > Y1 + Screens.DesktopSize.height() - EdgeMargin)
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

QMargins WindowFrameOf(const QWidget* Window)
{
    const QWindow* Handle = Window->windowHandle();
    return Handle != nullptr && !Handle->frameMargins().isNull() ? Handle->frameMargins() : AssumedWindowFrame;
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
    QMargins Frame = Window->windowHandle() ? Window->windowHandle()->frameMargins() : QMargins();
    if (Frame.isNull() && !Window->isVisible())
        Frame = AssumedWindowFrame;
    // A window's position is its frame's corner; its size is the client's.
    const QRect Bounds(Window->pos() + QPoint(Frame.left(), Frame.top()), Window->size());
    const QSize Minimum = Window->minimumSize().expandedTo(Window->minimumSizeHint());
    const QRect Kept = KeepBoundsInArea(Bounds, Minimum, Frame, Screen->availableGeometry());
    if (Kept.size() != Bounds.size())
        Window->resize(Kept.size());
    if (Kept.topLeft() != Bounds.topLeft())
        MoveFrameTo(Window, Kept.topLeft() - QPoint(Frame.left(), Frame.top()));
}

namespace {

// Looks at its window now and then from its showing until the window manager has framed it and
// the frame has settled, runs its action once, and goes. The first look that finds the frame's
// margins may still see the window where it stood before the manager placed it: the frame counts
// as settled when two looks in a row find it in the same place.
class TFramingWatch : public QObject {
public:
    TFramingWatch(QWidget* Window, std::function<void()> Action, std::function<bool()> Ready = {},
                  bool ActAtLast = false)
        : QObject(Window), FWindow(Window), FAction(std::move(Action)), FReady(std::move(Ready)),
          FActAtLast(ActAtLast)
    {
        FTimer.setInterval(FramingLookInterval);
        connect(&FTimer, &QTimer::timeout, this, [this] { Look(); });
        FTimer.start();
    }

private:
    void Look()
    {
        const QWindow* Handle = FWindow->windowHandle();
        ++FLooks;
        if (!FWindow->isVisible()) {
            Done();
            return;
        }
        if (FLooks > (FActAtLast ? LetGoLooks : FramingLooks)) {
            if (FActAtLast)
                FAction();
            Done();
            return;
        }
        if (Handle == nullptr || FWindow->screen() == nullptr || Handle->frameMargins().isNull())
            return;
        if (FReady && !FReady())
            return;
        const QRect Frame = Handle->frameGeometry();
        if (Frame != FLastFrame) {
            FLastFrame = Frame;
            return;
        }
        FAction();
        Done();
    }
    void Done()
    {
        FTimer.stop();
        deleteLater();
    }

    static constexpr int FramingLookInterval = 50;  // ms
    static constexpr int FramingLooks = 40;
    // A manager that lets a maximised window go may be slow to do so on a busy machine; acting
    // before it has would size the window by the maximised frame's margins.
    static constexpr int LetGoLooks = 200;
    QWidget* FWindow;
    std::function<void()> FAction;
    std::function<bool()> FReady;
    bool FActAtLast;
    QTimer FTimer;
    QRect FLastFrame;
    int FLooks = 0;
};

// The frame's corner inside the area, the window's size kept where it fits; a frame larger than
// the area gives up what its own edges take, so all of it is in sight.
void BringFrameInside(QWidget* Window)
{
    const QWindow* Handle = Window->windowHandle();
    const QRect Area = Window->screen()->availableGeometry();
    const QRect Frame = Handle->frameGeometry();
    if (Area.contains(Frame))
        return;
    const QSize Fitting = Frame.size().boundedTo(Area.size());
    if (Fitting != Frame.size())
        Window->resize(Window->size() - (Frame.size() - Fitting));
    Window->move(KeepBoundsInArea(QRect(Frame.topLeft(), Fitting), Fitting, QMargins(), Area).topLeft());
}

} // namespace

void RunOnceFramed(QWidget* Window, std::function<void()> Action)
{
    new TFramingWatch(Window, std::move(Action));
}

void RunOnceLetGo(QWidget* Window, std::function<void()> Action)
{
    // Where the window system draws no frames of its own (off the screen), the window is let go
    // at once.
    const QString System = QGuiApplication::platformName();
    const QWindow* Handle = Window->windowHandle();
    if (Handle == nullptr || Handle->frameMargins().isNull() || System == QLatin1String("offscreen")
        || System == QLatin1String("minimal")) {
        Action();
        return;
    }
    // The manager's maximised frame is the work area itself; the margins read meanwhile may still
    // be either the manager's or the window's own, so only the frame tells.
    new TFramingWatch(
        Window, std::move(Action),
        [Window] {
            const QWindow* Now = Window->windowHandle();
            return Now != nullptr && Window->screen() != nullptr
                   && Now->frameGeometry() != Window->screen()->availableGeometry();
        },
        true);
}

void FillWorkArea(QWidget* Window)
{
    const QRect Outer = MaximisedBounds(CurrentScreenGeometry());
    const bool Guessed = Window->windowHandle() == nullptr || Window->windowHandle()->frameMargins().isNull();
    const QMargins Frame = WindowFrameOf(Window);
    Window->resize(Outer.size().shrunkBy(Frame));
    MoveFrameTo(Window, Outer.topLeft());
    if (!Guessed)
        return;
    RunOnceFramed(Window, [Window, Outer] {
        // Unless the window was moved meanwhile: then it has a place of its own.
        const QWindow* Handle = Window->windowHandle();
        if (Handle->frameGeometry().topLeft() != Outer.topLeft() && Handle->geometry().topLeft() != Outer.topLeft())
            return;
        const QMargins Real = Handle->frameMargins();
        Window->resize(Outer.size().shrunkBy(Real));
        // A window manager may keep a window that grows past the screen's edge on it, and move it
        // back: the frame is put where it belongs once more when the manager is done.
        RunOnceFramed(Window, [Window, Outer] {
            const QWindow* Now = Window->windowHandle();
            if (Now->frameGeometry().size() == Outer.size() && Now->frameGeometry().topLeft() != Outer.topLeft())
                Window->move(Outer.topLeft());
        });
    });
}

void MoveFrameTo(QWidget* Window, const QPoint& Corner)
{
    Window->move(Corner);
    if (!MadeButNotFramed(Window)) {
        Window->setProperty(FramePlaceProperty, QVariant());
        return;
    }
    // The move placed the client area there: once the window manager has framed the window, its
    // frame goes where it was meant to stand (the last place asked for by then).
    const bool Watching = Window->property(FramePlaceProperty).isValid();
    Window->setProperty(FramePlaceProperty, Corner);
    if (Watching)
        return;
    auto* Watch = new TFramingWatch(Window, [Window] {
        // Only while the client area still stands there: a window moved since has its own place.
        // Read from the window system's side: the widget may not have taken in its frame yet, and
        // would then take its place for the frame's and move nothing.
        const QVariant Wanted = Window->property(FramePlaceProperty);
        const QWindow* Handle = Window->windowHandle();
        if (!Wanted.isValid() || Handle == nullptr)
            return;
        const QPoint Corner = Wanted.toPoint();
        const QMargins Frame = Handle->frameMargins();
        if (Handle->geometry().topLeft() == Corner && Handle->frameGeometry().topLeft() != Corner)
            Window->setGeometry(QRect(Corner + QPoint(Frame.left(), Frame.top()), Window->size()));
    });
    QObject::connect(Watch, &QObject::destroyed, Window, [Window] { Window->setProperty(FramePlaceProperty, QVariant()); });
}

void KeepWindowOnScreenOnceFramed(QWidget* Window)
{
    // One watch a window at a time.
    if (Window->property(FramingWatchProperty).toBool())
        return;
    Window->setProperty(FramingWatchProperty, true);
    auto* Watch = new TFramingWatch(Window, [Window] { BringFrameInside(Window); });
    QObject::connect(Watch, &QObject::destroyed, Window, [Window] { Window->setProperty(FramingWatchProperty, false); });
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
        Form->move(CentredPosition(Form->size(), Screens));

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
