#include "kit/tvToolBar.h"
#include "kit/tvColours.h"

#include "kit/tvCommon.h"
#include "kit/tvControlBar.h"
#include "kit/tvFormScreen.h"
#include "kit/tvLabel.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvTranslation.h"
#include "kit/tvWindowUtilities.h"
#include "platform/GraphicsQt.h"

#include <QActionEvent>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

TUnitLog ToolBarLog;
TSeam<TToolBarDefaultsRoutine> ToolBarDefaultsRoutine;

TColor ToolBarColour = clCream;
uint16_t DockPenSizeDockable = 4;
uint16_t DockPenSizeFloat = 2;

namespace {

QPointer<QToolBar> ToolButtonPool;
QPointer<TtvToolbar> CurrentToolbar;
TToolBarDragState Drag;

const QString SmallFontName = QStringLiteral("Arial Narrow");
// Room at the bar's start where a press takes hold of it.
constexpr int GripWidth = 8;
constexpr int CaptionStripHeight = 16;

QString Key(const QObject* Bar, const char* Name) { return Bar->objectName() + QLatin1String(Name); }

// The frame that follows the mouse: a rubber band drawn with the frame's pen width.
class TDragFrameOverlay : public QRubberBand {
public:
    TDragFrameOverlay() : QRubberBand(QRubberBand::Rectangle)
    {
        setWindowFlag(Qt::WindowTransparentForInput);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("ToolBarDragFrame"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter Painter(this);
        const int Width = std::max<int>(1, Drag.DragFrameWidth);
        const QColor Colour = palette().color(QPalette::Highlight);
        const QRect Area = rect();
        Painter.fillRect(QRect(0, 0, Area.width(), Width), Colour);
        Painter.fillRect(QRect(0, Area.height() - Width, Area.width(), Width), Colour);
        Painter.fillRect(QRect(0, 0, Width, Area.height()), Colour);
        Painter.fillRect(QRect(Area.width() - Width, 0, Width, Area.height()), Colour);
    }
};
QPointer<TDragFrameOverlay> Overlay;

// Follows the mouse and the keyboard of the whole program while a drag runs: the drag holds
// every mouse event as the main window's capture did.
class TDragFilter : public QObject {
public:
    bool ClearOnly = false;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (!Watched->isWidgetType())
            return false;
        switch (Event->type()) {
        case QEvent::MouseMove: {
            if (ClearOnly)
                return false;
            const QPoint Global = static_cast<QMouseEvent*>(Event)->globalPosition().toPoint();
            TtvToolbar::tbOnMouseMove(nullptr, static_cast<QMouseEvent*>(Event)->modifiers(), Global.x(), Global.y());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* Mouse = static_cast<QMouseEvent*>(Event);
            if (ClearOnly) {
                TtvToolbar::tbOnMouseUpClear();
                return true;
            }
            const QPoint Global = Mouse->globalPosition().toPoint();
            TtvToolbar::tbOnMouseUp(nullptr, Mouse->button(), Mouse->modifiers(), Global.x(), Global.y());
            return true;
        }
        case QEvent::KeyPress:
            if (!ClearOnly && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) {
                Drag.Abandoned = true;
                DrawDragFrame(false);
                return true;
            }
            return false;
        default:
            return false;
        }
    }
};
TDragFilter* DragFilter = nullptr;

void HoldMouse(bool ClearOnly)
{
    if (!DragFilter) {
        DragFilter = new TDragFilter;
        qApp->installEventFilter(DragFilter);
    }
    DragFilter->ClearOnly = ClearOnly;
}

void ReleaseMouse()
{
    if (DragFilter) {
        qApp->removeEventFilter(DragFilter);
        delete DragFilter;
        DragFilter = nullptr;
    }
}

bool CursorOverridden = false;
void SetDragCursor(Qt::CursorShape Shape)
{
    if (CursorOverridden)
        QApplication::changeOverrideCursor(QCursor(Shape));
    else
        QApplication::setOverrideCursor(QCursor(Shape));
    CursorOverridden = true;
}
void RestoreCursor()
{
    if (CursorOverridden)
        QApplication::restoreOverrideCursor();
    CursorOverridden = false;
}
void SetNoDrop(bool NoDrop)
{
    Drag.NoDrop = NoDrop;
    SetDragCursor(NoDrop ? Qt::ForbiddenCursor : Qt::DragMoveCursor);
}

// The name of the form a control belongs to; a floating window belongs to its bar's form.
QString OwnerNameOf(const QWidget* Control)
{
    for (const QWidget* Widget = Control; Widget; Widget = Widget->parentWidget()) {
        if (auto* Dock = qobject_cast<const TtvToolDockForm*>(Widget))
            return Dock->FHostedToolBar && Dock->FHostedToolBar->OwnerFormWidget()
                       ? Dock->FHostedToolBar->OwnerFormWidget()->objectName()
                       : QString();
        if (auto* Form = qobject_cast<const TtvFormScreen*>(Widget))
            return Form->objectName();
    }
    return Control ? Control->window()->objectName() : QString();
}

QRect InclusiveRect(int Left, int Top, int Right, int Bottom) { return QRect(QPoint(Left, Top), QPoint(Right, Bottom)); }

void ClearDrag()
{
    Drag.DraggedToolbar = nullptr;
    Drag.Abandoned = false;
    Drag.NoDrop = false;
}

// A bar made by its window's designer but not yet anywhere finds its form.
void ResolveOwner(TtvToolbar* Bar)
{
    if (Bar->OwnerFormWidget())
        return;
    if (TtvFormScreen* Form = OwnerForm(Bar))
        Bar->SetOwnerFormWidget(Form);
}

// A place saved on a monitor that is no longer there would leave a floating bar out of reach: a
// window off every screen comes onto the primary one, at the edge nearest where it was.
void KeepOnAScreen(QWidget* Window)
{
    const QRect Placed(Window->pos(), Window->size());
    for (const QScreen* Screen : QGuiApplication::screens())
        if (Screen->availableGeometry().intersects(Placed))
            return;
    const QScreen* Primary = QGuiApplication::primaryScreen();
    if (!Primary)
        return;
    const QRect Area = Primary->availableGeometry();
    Window->move(std::clamp(Placed.left(), Area.left(), std::max(Area.left(), Area.right() - Placed.width() + 1)),
                 std::clamp(Placed.top(), Area.top(), std::max(Area.top(), Area.bottom() - Placed.height() + 1)));
}

} // namespace

// ---- Module routines ----

// The widget under a screen point: the windows that stay on top first, then the active window,
// then the others, newest first; the drag frame itself is passed over.
QWidget* WidgetAtGlobal(const QPoint& Global)
{
    QList<QWidget*> Windows;
    const QWidgetList TopLevels = QApplication::topLevelWidgets();
    for (auto It = TopLevels.crbegin(); It != TopLevels.crend(); ++It) {
        QWidget* Window = *It;
        if (Window == Overlay.data() || !Window->isVisible() || !Window->frameGeometry().contains(Global))
            continue;
        if (KeptAbove(Window))
            Windows.prepend(Window);
        else if (Window == QApplication::activeWindow())
            Windows.insert(0, Window);
        else
            Windows.append(Window);
    }
    if (Windows.isEmpty())
        return nullptr;
    QWidget* Window = Windows.first();
    QWidget* Child = Window->childAt(Window->mapFromGlobal(Global));
    return Child ? Child : Window;
}


void SetToolButtonPool(QToolBar* Bar) { ToolButtonPool = Bar; }
QToolBar* GetToolButtonPool() { return ToolButtonPool.data(); }
void SetCurrentToolbar(TtvToolbar* Bar) { CurrentToolbar = Bar; }
const TToolBarDragState& ToolBarDragState() { return Drag; }
QWidget* DragFrameOverlay() { return Overlay && Overlay->isVisible() ? Overlay.data() : nullptr; }

void DrawDragFrame(bool Show)
{
    if (!Show || Drag.NoDrop) {
        if (Overlay)
            Overlay->hide();
        return;
    }
    if (!Overlay)
        Overlay = new TDragFrameOverlay;
    Overlay->setGeometry(Drag.DragFrame);
    Overlay->show();
    Overlay->update();
}

TtvControlBar* ccIsOverDockSite(const QPoint& GlobalPos)
{
    TtvToolbar* Bar = Drag.DraggedToolbar;
    const QPoint Corner = Drag.DragFrame.topLeft();
    auto TakeShape = [&](const QRect& Shape, uint16_t Width) {
        Drag.DragFrame = QRect(Corner, Shape.size());
        Drag.DragFrameWidth = Width;
    };
    QWidget* Control = WidgetAtGlobal(GlobalPos);
    if (!Control || !Bar) {
        TakeShape(Drag.FloatFrame, DockPenSizeFloat);
        return nullptr;
    }
    const QString BarOwner = OwnerNameOf(Bar->OwnerFormWidget() ? Bar->OwnerFormWidget() : Bar);
    const QString ControlOwner = OwnerNameOf(Control);
    ToolBarLog(QStringLiteral("ccIsOverDockSite"), Control->objectName());
    ToolBarLog(QStringLiteral("ccIsOverDockSite"), BarOwner + QLatin1Char(',') + ControlOwner);
    // A bar is not carried into another window's control bars.
    if (!ControlOwner.isEmpty() && ControlOwner != BarOwner && !Bar->Float()) {
        SetNoDrop(true);
        return nullptr;
    }
    SetNoDrop(false);
    TtvControlBar* Site = nullptr;
    for (QWidget* Widget = Control; Widget && !Site; Widget = Widget->parentWidget())
        Site = qobject_cast<TtvControlBar*>(Widget);
    if (!Bar->Dockable() && !Bar->Float() && !Site) {
        SetNoDrop(true);
        return nullptr;
    }
    if (Site)
        TakeShape(Site->IsVertical() ? Drag.VerticalDockFrame : Drag.HorizontalDockFrame, DockPenSizeDockable);
    else
        TakeShape(Drag.FloatFrame, DockPenSizeFloat);
    return Site;
}

void tvToolBarManualFloat(TtvToolbar* Bar, int Left, int Top, int Right, int Bottom)
{
    ToolBarLog(QStringLiteral("Entering Proc"), QStringLiteral("tvToolBarManualFloat"));
    if (!Bar)
        return;
    if (Left == 0 && Top == 0 && Right == 0 && Bottom == 0) {
        Left = Bar->FTopX;
        Top = Bar->FTopY;
        Right = Bar->FBottomX;
        Bottom = Bar->FBottomY;
    }
    ResolveOwner(Bar);
    if (Bar->Buttons().size() >= 2)
        Bar->SetAutoSize(true);
    TtvControlBar* OldSite = Bar->DockSite();
    TtvToolDockForm* Window = Bar->FloatingWindow();
    if (!Window) {
        QWidget* Owner = Bar->OwnerFormWidget() ? Bar->OwnerFormWidget()->window() : ApplicationMainForm();
        Window = new TtvToolDockForm(Owner);
        Window->Host(Bar);
    }
    Window->FHostedToolBar = Bar;
    Window->setWindowTitle(Bar->windowTitle());
    Window->move(Left, Top);
    Window->resize(std::max(1, Right - Left + 1), std::max(1, Bottom - Top + 1));
    if (Window->HasCloseBox() != Bar->AllowClose())
        Window->SetCloseBox(Bar->AllowClose());
    if (Window->StaysOnTop() != Bar->KeepOnTop())
        Window->SetStaysOnTop(Bar->KeepOnTop());
    // The floating state is what the layout file keeps: without it a bar dragged out of its
    // control bar would come back docked at the next start.
    Bar->SetFloat(true);
    // The window takes the size of the bar's buttons once.
    Bar->adjustSize();
    Window->resize(Bar->width(), Bar->height() + Window->CaptionHeight());
    KeepOnAScreen(Window);
    if (OldSite)
        OldSite->AdjustToBars();
    Bar->setVisible(!Bar->Closed());
    Window->setVisible(!Bar->Closed());
    Bar->Save();
}

// ---- The tool bar ----

TtvToolbar::TtvToolbar(QWidget* Parent) : QToolBar(Parent)
{
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setContentsMargins(GripWidth, 0, 0, 0);
    setAutoFillBackground(true);
    // The captions take a colour that reads on the bar's own colour.
    SetReadableWindowColours(this, ColorToQColor(ToolBarColour));
    connect(this, &QToolBar::actionTriggered, this, [] { tbButtonOnMouseUp(); });
    ApplyButtonLooks();
}

TtvToolbar::~TtvToolbar()
{
    if (Drag.DraggedToolbar == this) {
        ReleaseMouse();
        DrawDragFrame(false);
        RestoreCursor();
        ClearDrag();
    }
}

void TtvToolbar::CreateWnd()
{
    if (FCreateWndDone)
        return;
    FCreateWndDone = true;
    ResolveOwner(this);
    Recreate(false, false);
}

void TtvToolbar::showEvent(QShowEvent* Event)
{
    QToolBar::showEvent(Event);
    if (!FCreateWndDone)
        CreateWnd();
}

void TtvToolbar::Recreate(bool initialise, bool onlypositions)
{
    // The captions take a colour that reads on the bar's own colour.
    SetReadableWindowColours(this, ColorToQColor(ToolBarColour));
    for (QAction* Button : actions())
        if (QWidget* Widget = widgetForAction(Button))
            Widget->setPalette(palette());
    if (GetIniFileName().isEmpty())
        return;
    ResolveOwner(this);
    // A reset reads from a source in which every key is missing.
    const TIniFile Source = initialise ? TIniFile(QString(), TFileKind::LayoutFile) : ReadLayoutFile();
    const QString& Section = ToolBarDataSection;
    const TToolBarDefaultsRoutine DefaultsRoutine = ToolBarDefaultsRoutine.Get();
    FDockable = false;
    FDragable = false;

    const bool Saved = Source.ValueExists(Section, Key(this, ".Dock"));
    if (Saved) {
        FFloat = Source.ReadBool(Section, Key(this, ".Floating"), false);
        FTopX = Source.ReadInteger(Section, Key(this, ".TopX"), x());
        FTopY = Source.ReadInteger(Section, Key(this, ".TopY"), y());
        FBottomX = Source.ReadInteger(Section, Key(this, ".BottomX"), x() + width() - 1);
        FBottomY = Source.ReadInteger(Section, Key(this, ".BottomY"), y() + height() - 1);
    } else if (DefaultsRoutine) {
        const int KeptX = FTopX, KeptY = FTopY;
        QString Unused;
        DefaultsRoutine(this, 0, Unused);
        if (!onlypositions && !FFloat) {
            FTopX = KeptX;
            FTopY = KeptY;
        }
    }
    auto ApplyBounds = [this](bool Position) {
        if (FTopX == 0 && FTopY == 0 && FBottomX == 0 && FBottomY == 0)
            return;
        if (Position)
            move(FTopX, FTopY);
        resize(FBottomX != 0 ? FBottomX - FTopX + 1 : width(), FBottomY != 0 ? FBottomY - FTopY + 1 : height());
    };
    if (onlypositions) {
        ApplyBounds(true);
        return;
    }

    FDockName = Source.ReadString(Section, Key(this, ".Dock"), QString());
    FClosed = Source.ReadBool(Section, Key(this, ".Closed"), false);
    FDockable = Source.ReadBool(Section, Key(this, ".Dockable"), false);
    FDragable = Source.ReadBool(Section, Key(this, ".Dragable"), false);
    FFlatButtons = Source.ReadBool(Section, Key(this, ".Flat"), true);
    FKeepOnTop = Source.ReadBool(Section, Key(this, ".KeepOnTop"), true);
    FShowImages = Source.ReadBool(Section, Key(this, ".ShowImages"), true);
    FCaptions = Source.ReadBool(Section, Key(this, ".ShowCaptions"), true);
    FUseSmallFonts = Source.ReadBool(Section, Key(this, ".UseSmallFonts"), false);

    if (FConfigButtons)
        FShowCaptions = FCaptions;
    ApplyButtonLooks();
    SetFont();

    if (FConfigButtons) {
        SetAutoSize(false);
        ReturnButtonsToPool();
        for (int Position = 0;; ++Position) {
            QString Name;
            const QString ButtonKey = objectName() + QStringLiteral(".Button") + QString::number(Position);
            if (Source.ValueExists(Section, ButtonKey)) {
                Name = Source.ReadString(Section, ButtonKey, QString());
            } else {
                // A saved list ends at its first gap; a bar with nothing saved asks for defaults.
                if (Saved || !DefaultsRoutine)
                    break;
                const int KeptX = FTopX, KeptY = FTopY;
                Name = ToolBarDefaultsEnd;
                DefaultsRoutine(this, uint16_t(Position), Name);
                FTopX = KeptX;
                FTopY = KeptY;
                if (Name == ToolBarDefaultsEnd)
                    break;
            }
            TakeButtonFromPool(Name, Position);
        }
        SetAutoSize(true);
    }
    FDockDrag = true;

    if (FFloat) {
        // Its buttons look as they did docked, so that they fill the row they were saved in.
        ApplyRestoredButtonSizes();
        if (!FClosed)
            tvToolBarManualFloat(this, FTopX, FTopY, FBottomX, FBottomY);
        setVisible(!FClosed);
        if (TtvToolDockForm* Window = FloatingWindow())
            Window->setVisible(!FClosed);
        FWrapable = true;
        ApplyBounds(false);
        if (TtvToolDockForm* Window = FloatingWindow())
            Window->resize(width(), height() + Window->CaptionHeight());
        // The float above kept the size the buttons took for a moment: the layout keeps the
        // bar as it stands now, as it was read, for the next start (after a crash as well).
        if (!FClosed)
            Save();
        return;
    }

    DockByName();
    setVisible(!FClosed);
    ApplyRestoredButtonSizes();
    if (TtvControlBar* Site = DockSite())
        Site->AdjustToBars();
}

void TtvToolbar::ApplyRestoredButtonSizes()
{
    const QList<QAction*> Actions = Buttons();
    if (!Actions.isEmpty() && ButtonWidget(Actions.first()))
        SetButtonSize(FShowCaptions ? CaptionButtonSize : PlainButtonSize,
                      FShowCaptions ? CaptionButtonSize : PlainButtonSize);
    if (Actions.size() >= 2) {
        FButtonsAutoSize = FShowCaptions;
        for (QAction* Button : Actions)
            Button->setText(TranslateText(Button->text()));
        ApplyButtonLooks();
    }
}

void TtvToolbar::DockByName()
{
    if (FDockName.isEmpty())
        return;
    const int Dot = FDockName.lastIndexOf(QLatin1Char('.'));
    if (Dot < 0)
        return;
    const QString FormName = FDockName.left(Dot);
    const QString SiteName = FDockName.mid(Dot + 1).left(99);
    QWidget* Form = nullptr;
    for (TtvFormScreen* Candidate : AllForms()) {
        if (Candidate->objectName() == FormName) {
            Form = Candidate;
            break;
        }
    }
    if (!Form) {
        for (QWidget* Candidate : QApplication::topLevelWidgets()) {
            if (Candidate->objectName() == FormName) {
                Form = Candidate;
                break;
            }
        }
    }
    // A form that is not open, or a name that is no control bar, leaves the bar where it is.
    TtvControlBar* Site = Form ? Form->findChild<TtvControlBar*>(SiteName) : nullptr;
    if (!Site || (parentWidget() && parentWidget()->objectName() == Site->objectName()))
        return;
    hide();
    SetButtonsWrap(Site->IsVertical());
    FWrapable = Site->IsVertical();
    // The control bar gives it the place after its other bars; its own window's making places
    // it where it was saved.
    QPoint Place(0, 0);
    for (TtvToolbar* Other : Site->Bars()) {
        if (Other == this)
            continue;
        if (Site->IsVertical())
            Place.setY(std::max(Place.y(), Other->geometry().bottom() + 1));
        else
            Place.setX(std::max(Place.x(), Other->geometry().right() + 1));
    }
    DockInto(Site, Place);
    show();
}

void TtvToolbar::DockInto(TtvControlBar* Site, const QPoint& Pos)
{
    if (!Site)
        return;
    ResolveOwner(this);
    TtvControlBar* OldSite = DockSite();
    QPointer<TtvToolDockForm> OldWindow = FloatingWindow();
    const bool WasHidden = isHidden();
    setParent(Site);
    move(Pos);
    if (!WasHidden)
        show();
    FFloat = false;
    if (OldWindow) {
        OldWindow->FHostedToolBar = nullptr;
        OldWindow->hide();
        OldWindow->deleteLater();
    }
    if (OldSite && OldSite != Site)
        OldSite->AdjustToBars();
    Site->AdjustToBars();
}

void TtvToolbar::ReturnButtonsToPool()
{
    if (!ToolButtonPool || ToolButtonPool.data() == this) {
        ToolBarLog(QStringLiteral("ToolBar.Recreate"), objectName() + QStringLiteral(": no tool-button pool"));
        return;
    }
    for (QAction* Button : actions()) {
        removeAction(Button);
        ToolButtonPool->addAction(Button);
    }
}

void TtvToolbar::TakeButtonFromPool(const QString& Name, int Position)
{
    if (!ToolButtonPool || ToolButtonPool.data() == this)
        return;
    QAction* Found = nullptr;
    for (QAction* Button : ToolButtonPool->actions()) {
        if (Button->objectName() == Name) {
            Found = Button;
            break;
        }
    }
    // A name the pool does not hold is passed over.
    if (!Found) {
        ToolBarLog(QStringLiteral("ToolBar.Recreate"), QStringLiteral("no button named ") + Name);
        return;
    }
    Found->setText(TranslateText(Found->text()));
    ToolButtonPool->removeAction(Found);
    const QList<QAction*> Present = actions();
    if (Position == 0 && !Present.isEmpty())
        insertAction(Present.first(), Found);
    else
        addAction(Found);
    // A floating bar's buttons run along the longer side of its saved window, as they stood when
    // it was saved: a bar floated out of the top strip comes back in its row, every button in it.
    SetButtonsWrap(FFloat && FBottomY - FTopY > FBottomX - FTopX);
}

void TtvToolbar::Save()
{
    if (GetIniFileName().isEmpty())
        return;
    ResolveOwner(this);
    TtvToolDockForm* Window = FloatingWindow();
    QRect Bounds;
    if (FFloat && Window)
        Bounds = QRect(Window->x(), Window->y(), width(), height());
    else if (FInRows)
        // The rows follow the window's width of the day: the layout keeps the bar's one row.
        Bounds = QRect(pos(), QToolBar::sizeHint());
    else
        Bounds = geometry();
    QString Dock;
    if (!FFloat && parentWidget() && !Window) {
        const QString Owner = FOwnerForm ? FOwnerForm->objectName() : OwnerNameOf(this);
        Dock = Owner + QLatin1Char('.') + parentWidget()->objectName();
    }
    const QList<QAction*> Actions = Buttons();
    const QString& Section = ToolBarDataSection;
    EditLayoutFile([&](TIniFile& Ini) {
        Ini.WriteBool(Section, Key(this, ".Floating"), FFloat);
        Ini.WriteInteger(Section, Key(this, ".TopX"), Bounds.left());
        Ini.WriteInteger(Section, Key(this, ".TopY"), Bounds.top());
        Ini.WriteInteger(Section, Key(this, ".BottomX"), Bounds.left() + Bounds.width() - 1);
        Ini.WriteInteger(Section, Key(this, ".BottomY"), Bounds.top() + Bounds.height() - 1);
        Ini.WriteString(Section, Key(this, ".Dock"), Dock);
        Ini.WriteBool(Section, Key(this, ".Closed"), isHidden());
        Ini.WriteBool(Section, Key(this, ".Dockable"), FDockable);
        Ini.WriteBool(Section, Key(this, ".Dragable"), FDragable);
        Ini.WriteBool(Section, Key(this, ".Flat"), FFlatButtons);
        Ini.WriteBool(Section, Key(this, ".KeepOnTop"), FKeepOnTop);
        Ini.WriteBool(Section, Key(this, ".ShowImages"), FShowImages);
        Ini.WriteBool(Section, Key(this, ".ShowCaptions"), FCaptions);
        Ini.WriteBool(Section, Key(this, ".UseSmallFonts"), FUseSmallFonts);
        // A bar emptied once it had taken its buttons keeps an empty list: it comes back as it
        // was left, not with the buttons the user took off it.
        if (FConfigButtons && (!Actions.isEmpty() || FCreateWndDone)) {
            for (int Position = 0; Position < MaxSavedButtons; ++Position)
                Ini.DeleteKey(Section, objectName() + QStringLiteral(".Button") + QString::number(Position));
            for (int Position = 0; Position < Actions.size() && Position < MaxSavedButtons; ++Position)
                Ini.WriteString(Section, objectName() + QStringLiteral(".Button") + QString::number(Position),
                                Actions.at(Position)->objectName());
        }
    });
    update();
}

void TtvToolbar::SetCaptions(bool capson)
{
    Q_UNUSED(capson);
    FShowCaptions = !FShowCaptions;
    FCaptions = FShowCaptions;
    const int Size = FShowCaptions ? CaptionButtonSize : PlainButtonSize;
    FButtonWidth = Size;
    FButtonHeight = Size;
    FButtonsAutoSize = FShowCaptions;
    ApplyButtonLooks();
    Save();
}

void TtvToolbar::SetFont()
{
    QFont Font = ApplicationMainForm() ? ApplicationMainForm()->font() : QApplication::font();
    if (FUseSmallFonts)
        Font.setFamily(SmallFontName);
    setFont(Font);
}

void TtvToolbar::SetShowCaptions(bool Value)
{
    FShowCaptions = Value;
    ApplyButtonLooks();
}

void TtvToolbar::SetButtonSize(int Width, int Height)
{
    FButtonWidth = Width;
    FButtonHeight = Height;
    ApplyButtonLooks();
}

void TtvToolbar::SetButtonsWrap(bool Value)
{
    FButtonsWrap = Value;
    setOrientation(Value ? Qt::Vertical : Qt::Horizontal);
    ApplyMargins();
    // Upright the buttons stand in one column again.
    if (FInRows)
        FitToButtons();
}

void TtvToolbar::ApplyMargins()
{
    // The grip at the bar's start, the frame all round.
    const int B = FBorderWidth;
    if (FButtonsWrap)
        setContentsMargins(B, GripWidth + B, B, B);
    else
        setContentsMargins(GripWidth + B, B, B, B);
}

void TtvToolbar::SetBorder(int Width, TColor Colour)
{
    FBorderWidth = std::max(0, Width);
    FBorderColour = Colour;
    ApplyMargins();
    update();
}

void TtvToolbar::SetAutoSize(bool Value)
{
    FAutoSize = Value;
    if (Value)
        FitToButtons();
}

bool TtvToolbar::WantsRows() const
{
    return FWrapRoom > 0 && orientation() == Qt::Horizontal && DockSite() != nullptr
           && QToolBar::sizeHint().width() > FWrapRoom;
}

void TtvToolbar::SetWrapRoom(int Room)
{
    FWrapRoom = std::max(0, Room);
    // A bar that fits keeps the size it has (its saved one, say).
    if (FInRows || WantsRows())
        FitToButtons();
}

void TtvToolbar::FitToButtons()
{
    const bool Rows = WantsRows();
    if (Rows != FInRows) {
        FInRows = Rows;
        // In rows the buttons are placed here; the platform's layout knows one row only, and
        // would hide the buttons past the room behind its extension arrow.
        layout()->setEnabled(!Rows);
        if (!Rows) {
            layout()->invalidate();
            resize(QToolBar::sizeHint());
            layout()->activate();
            if (TtvControlBar* Site = DockSite())
                Site->AdjustToBars();
            return;
        }
    }
    if (!Rows) {
        adjustSize();
        return;
    }
    QSize Whole;
    RowPlaces(FWrapRoom, Whole);
    const bool Grew = size() != Whole;
    if (Grew)
        resize(Whole);
    PlaceButtonsInRows();
    // Another row (or one fewer) changes the control bar's height.
    if (TtvControlBar* Site = DockSite(); Grew && Site != nullptr)
        Site->AdjustToBars();
}

QList<QPair<QWidget*, QRect>> TtvToolbar::RowPlaces(int Room, QSize& Whole) const
{
    QList<QPair<QWidget*, QRect>> Places;
    const QMargins Margins = contentsMargins();
    const int Spacing = std::max(0, layout()->spacing());
    const int Right = Room - Margins.right();
    int X = Margins.left(), Y = Margins.top(), RowHeight = 0;
    for (QAction* Button : actions()) {
        QWidget* Widget = widgetForAction(Button);
        if (Widget == nullptr || !Button->isVisible())
            continue;
        const QSize Size = Widget->sizeHint().expandedTo(Widget->minimumSize()).boundedTo(Widget->maximumSize());
        // A divider parts the buttons of one row: where a row starts or has no room left for it
        // it parts nothing, and stands out of sight rather than open a row of its own.
        if (Button->property(DividerProperty).toBool() && (X == Margins.left() || X + Size.width() > Right)) {
            Places.append({Widget, QRect()});
            continue;
        }
        // A button that does not fit starts the next row (a row holds one at least).
        if (X > Margins.left() && X + Size.width() > Right) {
            X = Margins.left();
            Y += RowHeight + Spacing;
            RowHeight = 0;
        }
        Places.append({Widget, QRect(QPoint(X, Y), Size)});
        X += Size.width() + Spacing;
        RowHeight = std::max(RowHeight, Size.height());
    }
    Whole = QSize(Room, Y + RowHeight + Margins.bottom());
    return Places;
}

void TtvToolbar::PlaceButtonsInRows()
{
    QSize Whole;
    const auto Places = RowPlaces(FWrapRoom, Whole);
    for (QAction* Button : actions()) {
        if (QWidget* Widget = widgetForAction(Button); Widget != nullptr && !Button->isVisible())
            Widget->hide();
    }
    for (const auto& [Widget, Place] : Places) {
        if (Place.isNull()) {
            Widget->hide();
            continue;
        }
        Widget->setGeometry(Place);
        if (Widget->isHidden())
            Widget->show();
    }
    // The platform's arrow for buttons past the end has nothing to offer: every one is in sight.
    if (auto* Arrow = findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly))
        Arrow->hide();
}

QList<QAction*> TtvToolbar::Buttons() const { return actions(); }

QStringList TtvToolbar::ButtonNames() const
{
    QStringList Names;
    for (const QAction* Button : actions())
        Names << Button->objectName();
    return Names;
}

QToolButton* TtvToolbar::ButtonWidget(QAction* Button) const
{
    return qobject_cast<QToolButton*>(widgetForAction(Button));
}

TtvControlBar* TtvToolbar::DockSite() const { return qobject_cast<TtvControlBar*>(parentWidget()); }

TtvToolDockForm* TtvToolbar::FloatingWindow() const
{
    return parentWidget() ? qobject_cast<TtvToolDockForm*>(parentWidget()->window()) : nullptr;
}

void TtvToolbar::ApplyButtonLooks()
{
    // Captions stand beside the images when captions are off or no button has an image.
    bool HasImages = false;
    for (const QAction* Button : actions())
        HasImages = HasImages || !Button->icon().isNull();
    FList = !FShowCaptions || !HasImages;
    Qt::ToolButtonStyle Style = Qt::ToolButtonIconOnly;
    if (FShowCaptions)
        Style = !FShowImages ? Qt::ToolButtonTextOnly : (FList ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextUnderIcon);
    else if (!HasImages)
        Style = Qt::ToolButtonTextOnly;
    setToolButtonStyle(Style);
    for (QAction* Button : actions()) {
        QToolButton* Widget = ButtonWidget(Button);
        if (!Widget) {
            // A panel or label on the bar writes in the bar's colours too: it would keep the
            // window's, light on a dark style, and be lost on the bar's cream.
            if (QWidget* Other = widgetForAction(Button))
                Other->setPalette(palette());
            continue;
        }
        if (Button->property(DividerProperty).toBool()) {
            Widget->setAutoRaise(true);
            Widget->setFixedSize(DividerWidth, FButtonHeight);
            Widget->setStyleSheet(QStringLiteral("QToolButton { border: none; border-left: 1px solid palette(mid); "
                                                 "margin-left: 3px; }"));
            continue;
        }
        Widget->setAutoRaise(FFlatButtons);
        // A platform theme may give tool buttons a palette of their own, which would keep the
        // style's light captions on the bar's colour: the buttons take the bar's.
        Widget->setPalette(palette());
        Widget->setMinimumSize(FButtonWidth, FButtonHeight);
        if (FButtonsAutoSize)
            Widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        else
            Widget->setMaximumSize(std::max(FButtonWidth, Widget->sizeHint().width()), FButtonHeight);
    }
    if (FAutoSize || FInRows)
        FitToButtons();
}

void TtvToolbar::actionEvent(QActionEvent* Event)
{
    QToolBar::actionEvent(Event);
    if (Event->type() == QEvent::ActionAdded)
        ApplyButtonLooks();
    else if (Event->type() == QEvent::ActionRemoved && FInRows)
        FitToButtons();
    // A caption changed or a button shown or hidden: a bar that takes its buttons' size
    // follows, and so does its control bar.
    if (Event->type() == QEvent::ActionChanged && (FAutoSize || FInRows) && !FSizePending) {
        FSizePending = true;
        QTimer::singleShot(0, this, [this] {
            FSizePending = false;
            FitToButtons();
            if (TtvControlBar* Site = DockSite())
                Site->AdjustToBars();
        });
    }
}

void TtvToolbar::paintEvent(QPaintEvent* Event)
{
    Q_UNUSED(Event);
    // The kit's own colour rather than the style's panel; the buttons paint themselves.
    QPainter Painter(this);
    Painter.fillRect(rect(), palette().color(QPalette::Window));
    if (FBorderWidth > 0) {
        QPen Pen(ColorToQColor(FBorderColour));
        Pen.setWidth(FBorderWidth);
        Pen.setJoinStyle(Qt::MiterJoin);
        Painter.setPen(Pen);
        Painter.drawRect(QRectF(rect()).adjusted(FBorderWidth / 2.0, FBorderWidth / 2.0, -FBorderWidth / 2.0, -FBorderWidth / 2.0));
    }
    // The grip at the bar's start, where a press takes hold of it.
    if (!FDragable)
        return;
    const QColor Dots = palette().color(QPalette::Mid);
    const bool Upright = orientation() == Qt::Vertical;
    const int Length = Upright ? width() : height();
    for (int Along = 4; Along < Length - 4; Along += 3) {
        for (int Across : {2, 5})
            Painter.fillRect(Upright ? QRect(Along, Across, 1, 1) : QRect(Across, Along, 1, 1), Dots);
    }
}

bool TtvToolbar::event(QEvent* Event)
{
    // A floating bar hidden takes its window with it, as a pop-up bar is once a button is used:
    // an empty window with only its caption would be left otherwise.
    if (Event->type() == QEvent::HideToParent) {
        TtvToolDockForm* Window = FloatingWindow();
        if (Window && Window->FHostedToolBar == this)
            Window->hide();
    }
    // Before the platform's tool bar, which would take the press for its own moving.
    if (Event->type() == QEvent::MouseButtonPress) {
        auto* Mouse = static_cast<QMouseEvent*>(Event);
        if (Mouse->button() == Qt::LeftButton) {
            const QPoint Pos = Mouse->position().toPoint();
            tbOnMouseDown(this, Mouse->button(), Mouse->modifiers(), Pos.x(), Pos.y());
            Event->accept();
            return true;
        }
    }
    const bool Handled = QToolBar::event(Event);
    // In rows every change of the buttons or of the bar's size places them again.
    if (FInRows && Event->type() == QEvent::LayoutRequest)
        FitToButtons();
    else if (FInRows && (Event->type() == QEvent::Resize || Event->type() == QEvent::Show))
        PlaceButtonsInRows();
    return Handled;
}

// ---- The drag ----

void TtvToolbar::tbOnMouseDown(QWidget* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    Q_UNUSED(Button);
    Q_UNUSED(Shift);
    ToolBarLog(QStringLiteral("Entering proc"), QStringLiteral("ToolBarOnMouseDown"));
    if (!Sender)
        return;
    const QPoint Press = Sender->mapToGlobal(QPoint(X, Y));
    QWidget* Control = nullptr;
    if (auto* DockForm = qobject_cast<TtvToolDockForm*>(Sender)) {
        Control = DockForm->FHostedToolBar;
    } else {
        QWidget* Window = Sender->window();
        const QPoint Probe = Window->mapFromGlobal(Sender->mapToGlobal(QPoint(X + 5, Y + 5)));
        if (Window->rect().contains(Probe)) {
            Control = Window->childAt(Probe);
            if (!Control)
                Control = Window;
        }
    }
    if (!Control) {
        SetNoDrop(true);
        HoldMouse(true);
        return;
    }
    for (int Step = 0; Step < 3; ++Step) {
        if (Control->isVisible() && !qobject_cast<TtvToolbar*>(Control) && Control->parentWidget())
            Control = Control->parentWidget();
    }
    auto* Bar = qobject_cast<TtvToolbar*>(Control);
    if (!Bar || !Bar->isVisible())
        return;
    Drag.DraggedToolbar = Bar;
    Drag.Abandoned = false;
    ToolBarLog(QStringLiteral("ccToolBarOnMouseDown"), QStringLiteral("went down on: ") + Bar->objectName());
    if (!Bar->Dragable()) {
        ToolBarLog(QStringLiteral("ccToolBarOnMouseDown"), QStringLiteral("not dragable"));
        SystemBeep();
        Drag.DraggedToolbar = nullptr;
        return;
    }

    // The frame starts at the bar's own corner, so that a drop where it was taken leaves it there.
    const QPoint P = Bar->mapToGlobal(QPoint(0, 0));
    int SumWidths = 0, SumHeights = 0, FirstWidth = 0, FirstHeight = 0;
    for (QAction* Action : Bar->Buttons()) {
        QWidget* Widget = Bar->widgetForAction(Action);
        if (!Widget)
            continue;
        if (FirstWidth == 0) {
            FirstWidth = Widget->width();
            FirstHeight = Widget->height();
        }
        SumWidths += Widget->width();
        SumHeights += Widget->height();
    }
    // A bar without buttons keeps its own size in either shape.
    if (FirstWidth == 0) {
        SumWidths = FirstWidth = Bar->width();
        SumHeights = FirstHeight = Bar->height();
    }
    Drag.HorizontalDockFrame = InclusiveRect(P.x(), P.y(), P.x() + SumWidths - 1, P.y() + FirstHeight - 1);
    Drag.VerticalDockFrame = InclusiveRect(P.x(), P.y(), P.x() + FirstWidth - 1, P.y() + SumHeights - 1);
    TtvToolDockForm* Window = Bar->FloatingWindow();
    if (Bar->Float() && Window)
        Drag.DragFrame = Window->frameGeometry();
    else
        Drag.DragFrame = InclusiveRect(P.x(), P.y(), P.x() + Bar->width() - 1, P.y() + Bar->height() - 1);
    Drag.FloatFrame = Drag.DragFrame;
    Drag.DragOffset = Press - Drag.DragFrame.topLeft();
    Drag.DragFrameWidth = Bar->Float() ? DockPenSizeFloat : DockPenSizeDockable;
    SetNoDrop(false);
    HoldMouse(false);
    DrawDragFrame(true);
}

void TtvToolbar::tbOnMouseMove(QWidget* Sender, Qt::KeyboardModifiers Shift, int X, int Y)
{
    Q_UNUSED(Shift);
    if (!Drag.DraggedToolbar || Drag.Abandoned)
        return;
    const QPoint Global = Sender ? Sender->mapToGlobal(QPoint(X, Y)) : QPoint(X, Y);
    DrawDragFrame(false);
    ccIsOverDockSite(Global);
    Drag.DragFrame.moveTopLeft(Global - Drag.DragOffset);
    DrawDragFrame(true);
}

void TtvToolbar::tbOnMouseUp(QWidget* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    Q_UNUSED(Button);
    Q_UNUSED(Shift);
    ToolBarLog(QStringLiteral("Entering Proc"), QStringLiteral("ccToolBarOnMouseUp"));
    ReleaseMouse();
    DrawDragFrame(false);
    RestoreCursor();
    QPointer<TtvToolbar> Bar = Drag.DraggedToolbar;
    if (!Bar || Drag.Abandoned) {
        ClearDrag();
        return;
    }
    const QPoint Global = Sender ? Sender->mapToGlobal(QPoint(X, Y)) : QPoint(X, Y);
    QPointer<TtvControlBar> OldSite = Bar->DockSite();
    TtvControlBar* Site = ccIsOverDockSite(Global);
    RestoreCursor();
    const QRect Frame = Drag.DragFrame;

    if (Site) {
        if (Bar->Dockable() || !Bar->Float()) {
            Bar->SetButtonsWrap(Site->IsVertical());
            Bar->SetWrapable(Site->IsVertical());
            Bar->DockInto(Site, Site->mapFromGlobal(Frame.topLeft()));
            Bar->resize(Frame.width(), Frame.height());
            // The frame's corner lies before the strip's start when the bar was taken far from
            // its left end: it stands where the whole of it is in reach.
            Site->KeepBarInReach(Bar);
        }
    } else if (Bar->Dockable() || Bar->Float()) {
        QRect Floating = Frame;
        Floating.setBottom(Floating.bottom() + FloatCaptionAllowance);
        Bar->SetAutoSize(true);
        if (Bar->Float() && Bar->FloatingWindow()) {
            Bar->FloatingWindow()->move(Floating.topLeft());
            OldSite = nullptr;
        } else {
            tvToolBarManualFloat(Bar, Floating.left(), Floating.top(), Floating.right(), Floating.bottom());
        }
        Bar->SetDockDrag(false);
        Bar->SetWrapable(true);
        Bar->SetAutoSize(false);
    }
    if (OldSite) {
        OldSite->SetDockSite(true);
        OldSite->AdjustToBars();
        OldSite->update();
    }
    if (Bar)
        Bar->Save();
    ClearDrag();
}

void TtvToolbar::tbOnMouseUpClear()
{
    ToolBarLog(QStringLiteral("Entering Proc"), QStringLiteral("ccToolBarOnMouseUpClear"));
    ReleaseMouse();
    RestoreCursor();
    Drag.NoDrop = false;
}

void TtvToolbar::tbButtonOnMouseUp()
{
    if (CurrentToolbar)
        CurrentToolbar->hide();
}

void TtvToolbar::ParentOnResize(QObject* Sender)
{
    ToolBarLog(QStringLiteral("Entering Proc"), QStringLiteral("TtvToolBar.ParentOnResize"));
    auto* Window = qobject_cast<TtvToolDockForm*>(Sender);
    TtvToolbar* Bar = Window ? Window->FHostedToolBar.data() : nullptr;
    if (!Bar || Bar->children().isEmpty() || Bar->Float())
        return;
    for (QWidget* Panel : Bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (Panel->property(AlignClientProperty).toBool()) {
            ToolBarLog(QStringLiteral("ToolBar.ParentOnResize"), QStringLiteral("TPanel alClient found"));
            Panel->resize(Bar->width(), Bar->height());
        }
    }
    Bar->SetButtonHeight(Bar->height());
}

// ---- The floating window ----

TtvToolDockForm::TtvToolDockForm(QWidget* AOwner) : QWidget(AOwner, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("tvToolDockForm"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Its buttons stay over a window the program opens on its own.
    StandOverWindowsOpenedOnTheirOwn(this);
    if (ApplicationMainForm())
        setFont(ApplicationMainForm()->font());
    setAutoFillBackground(true);
    FCaption = new QWidget(this);
    FCaption->setObjectName(QStringLiteral("CaptionStrip"));
    FCaption->setAutoFillBackground(true);
    QPalette Colours = FCaption->palette();
    Colours.setColor(QPalette::Window, Colours.color(QPalette::Highlight));
    Colours.setColor(QPalette::WindowText, Colours.color(QPalette::HighlightedText));
    Colours.setColor(QPalette::ButtonText, Colours.color(QPalette::HighlightedText));
    FCaption->setPalette(Colours);
    auto* Layout = new QHBoxLayout(FCaption);
    Layout->setContentsMargins(4, 0, 0, 0);
    Layout->setSpacing(2);
    FTitle = NewPlainLabel(QString(), FCaption);
    QFont Small = FTitle->font();
    Small.setPointSizeF(std::max(6.0, Small.pointSizeF() - 1));
    FTitle->setFont(Small);
    Layout->addWidget(FTitle, 1);
    auto* Close = new QToolButton(FCaption);
    Close->setObjectName(QStringLiteral("CloseBox"));
    Close->setText(QStringLiteral("\u00D7"));
    Close->setAutoRaise(true);
    Close->setFixedSize(CaptionStripHeight, CaptionStripHeight);
    connect(Close, &QToolButton::clicked, this, &QWidget::close);
    Layout->addWidget(Close);
    FCloseButton = Close;
    FCloseButton->hide();
    FCaption->installEventFilter(this);
    FTitle->installEventFilter(this);
}

bool TtvToolDockForm::HasCloseBox() const { return !FCloseButton->isHidden(); }
void TtvToolDockForm::SetCloseBox(bool Value) { FCloseButton->setVisible(Value); }
bool TtvToolDockForm::StaysOnTop() const { return KeptAbove(this); }

void TtvToolDockForm::SetStaysOnTop(bool Value) { SetKeptAbove(this, Value); }

int TtvToolDockForm::CaptionHeight() const { return CaptionStripHeight; }

void TtvToolDockForm::Host(TtvToolbar* Bar)
{
    FHostedToolBar = Bar;
    if (!Bar)
        return;
    const bool WasHidden = Bar->isHidden();
    Bar->setParent(this);
    Bar->move(0, CaptionStripHeight);
    if (!WasHidden)
        Bar->show();
    FTitle->setText(Bar->windowTitle());
}

void TtvToolDockForm::WMNCLButtonDown(const QPoint& Pos)
{
    ToolBarLog(QStringLiteral("Entering Proc"), QStringLiteral("tvToolDockForm.WMNCLButtonDown"));
    const QPoint InWindow = FCaption->mapTo(this, Pos);
    TtvToolbar::tbOnMouseDown(this, Qt::LeftButton, Qt::NoModifier, InWindow.x(), InWindow.y());
}

void TtvToolDockForm::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    FCaption->setGeometry(0, 0, width(), CaptionStripHeight);
    if (FHostedToolBar && FHostedToolBar->parentWidget() == this)
        FHostedToolBar->setGeometry(0, CaptionStripHeight, width(), std::max(1, height() - CaptionStripHeight));
    TtvToolbar::ParentOnResize(this);
}

void TtvToolDockForm::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // A bar of the main window stands over it as Next Race Details does, in its layer while it is
    // kept on top: the windows the program opens on its own there come under it.
    if (QWidget* Owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr; Owner != nullptr && Owner == ApplicationMainForm())
        KeepOverTheMainWindows(this, Owner);
    // Floated as the main window is made (a restart), before it is on the screen.
    TellOwnerOnceOnScreen(this);
}

void TtvToolDockForm::closeEvent(QCloseEvent* Event)
{
    ToolBarLog(QStringLiteral("Entering proc"), QStringLiteral("ccOnClose"));
    if (FHostedToolBar) {
        FHostedToolBar->SetFloat(false);
        if (FHostedToolBar->OnExit)
            FHostedToolBar->OnExit(this);
    }
    QWidget::closeEvent(Event);
}

bool TtvToolDockForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if ((Watched == FCaption || Watched == FTitle) && Event->type() == QEvent::MouseButtonPress) {
        auto* Mouse = static_cast<QMouseEvent*>(Event);
        if (Mouse->button() == Qt::LeftButton) {
            const QPoint Pos = static_cast<QWidget*>(Watched)->mapTo(FCaption, Mouse->position().toPoint());
            WMNCLButtonDown(Pos);
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}
