#include "kit/tvControlBar.h"
#include "kit/tvColours.h"

#include "kit/tvToolBar.h"

#include <QAction>
#include <QLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QToolBar>
#include <QToolButton>

TUnitLog ControlBarLog;

namespace {

// The room a bar's client panel leaves in a control bar that it follows.
constexpr int ResizeToParentMargin = 25;

} // namespace

QList<int> ControlBarPlacementOrder(const QList<QPoint>& SavedTopLefts)
{
    QList<int> Order;
    QList<bool> Placed(SavedTopLefts.size(), false);
    for (int Round = 0; Round < SavedTopLefts.size(); ++Round) {
        int Best = -1;
        int BestX = 0, BestY = 0;
        for (int Index = 0; Index < SavedTopLefts.size(); ++Index) {
            if (Placed.at(Index))
                continue;
            const QPoint Saved = SavedTopLefts.at(Index);
            if (Saved.y() > BestY || (Saved.y() == BestY && Saved.x() > BestX)) {
                Best = Index;
                BestX = Saved.x();
                BestY = Saved.y();
            }
        }
        if (Best < 0)
            break;
        Placed[Best] = true;
        Order << Best;
    }
    return Order;
}

namespace {

// The bar's colour, with text that reads on it.
void ApplyControlBarColour(QWidget* Bar)
{
    const QPalette Colours = Bar->palette();
    SetReadableWindowColours(Bar, ColorToQColor(ControlBarColour, &Colours));
}

} // namespace

TtvControlBar::TtvControlBar(QWidget* Parent, TControlBarAlign Align) : QFrame(Parent), FAlign(Align)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    ApplyControlBarColour(this);
    SetAlign(Align);
}

void TtvControlBar::SetAlign(TControlBarAlign Value)
{
    FAlign = Value;
    if (IsVertical())
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    AdjustToBars();
}

void TtvControlBar::CreateWnd()
{
    if (FCreateWndDone)
        return;
    FCreateWndDone = true;
    Recreate();
}

void TtvControlBar::showEvent(QShowEvent* Event)
{
    QFrame::showEvent(Event);
    if (FCreateWndDone)
        AdjustToBars();
    CreateWnd();
}

QList<TtvToolbar*> TtvControlBar::Bars() const
{
    return findChildren<TtvToolbar*>(QString(), Qt::FindDirectChildrenOnly);
}

void TtvControlBar::Recreate()
{
    ApplyControlBarColour(this);
    // Each bar is restored first; one saved elsewhere leaves this control bar.
    for (TtvToolbar* Bar : Bars()) {
        if (!Bar->CreateWndDone())
            Bar->CreateWnd();
    }
    QList<TtvToolbar*> Docked;
    QList<QPoint> Saved;
    for (TtvToolbar* Bar : Bars()) {
        if (Bar->Float())
            continue;
        Docked << Bar;
        Saved << QPoint(Bar->FTopX, Bar->FTopY);
    }
    // From the bottom right to the top left, so that each bar finds its saved place.
    for (int Index : ControlBarPlacementOrder(Saved)) {
        TtvToolbar* Bar = Docked.at(Index);
        const int Width = Bar->FBottomX > 0 ? Bar->FBottomX - Bar->FTopX + 1 : Bar->width();
        const int Height = Bar->FBottomY > 0 ? Bar->FBottomY - Bar->FTopY + 1 : Bar->height();
        Bar->setGeometry(Bar->FTopX, Bar->FTopY, Width, Height);
        // A bar that takes its buttons' size keeps only its place: the size saved with it counts
        // buttons shown then, which need not be the ones shown now (one this build never shows).
        if (Bar->AutoSize())
            Bar->SetAutoSize(true);
        Bar->SetDockDrag(Bar->Dockable());
    }
    AdjustToBars();
}

QSize TtvControlBar::BarsExtent() const
{
    int Right = 0, Bottom = 0;
    // Any window docked here besides the bars (a panel placed into the strip) counts as well.
    for (const QWidget* Child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (Child->isHidden() || Child->isWindow())
            continue;
        Right = std::max(Right, Child->geometry().right() + 1);
        Bottom = std::max(Bottom, Child->geometry().bottom() + 1);
    }
    return QSize(std::max(Right, ControlBarMinSize), std::max(Bottom, ControlBarMinSize));
}

void TtvControlBar::DockPanel(QWidget* Panel, int Left, int Gap)
{
    FPanel = Panel;
    FPanelLeft = Left;
    FPanelGap = Gap;
    AdjustToBars();
}

void TtvControlBar::ArrangeAlong()
{
    if (IsVertical() || FArranging)
        return;
    FArranging = true;
    QList<TtvToolbar*> Docked;
    for (TtvToolbar* Bar : Bars())
        if (!Bar->isHidden() && !Bar->Float())
            Docked << Bar;
    // How far the bars reach with their buttons in one row each.
    int Reach = 0;
    for (const TtvToolbar* Bar : Docked)
        Reach = std::max(Reach, Bar->x() + Bar->sizeHint().width());
    // Until it shows the strip has no width of its own to keep to.
    const int Width = isVisible() ? width() : QWIDGETSIZE_MAX;
    int End = Width;
    if (FPanel && FPanel->parentWidget() == this && !FPanel->isHidden()) {
        const int Left = std::max(0, std::min(std::max(FPanelLeft, Reach + FPanelGap), Width - FPanel->width()));
        FPanel->move(Left, 0);
        End = Left - FPanelGap;
    }
    for (TtvToolbar* Bar : Docked)
        Bar->SetWrapRoom(Reach <= End ? 0 : std::max(1, End - Bar->x()));
    FArranging = false;
}

QPoint TtvControlBar::PlaceInside(const TtvToolbar* Bar, bool AlongToo) const
{
    QPoint Place(std::max(0, Bar->x()), std::max(0, Bar->y()));
    if (!AlongToo || !isVisible())
        return Place;
    // The bar takes rows in the room left to it, so one button's room is enough.
    QSize Least(ControlBarMinSize, ControlBarMinSize);
    for (QAction* Button : Bar->Buttons())
        if (const QWidget* Widget = Bar->ButtonWidget(Button))
            Least = Least.expandedTo(Widget->size());
    if (IsVertical())
        Place.setY(std::min(Place.y(), std::max(0, height() - Least.height())));
    else
        Place.setX(std::min(Place.x(), std::max(0, width() - Least.width())));
    return Place;
}

void TtvControlBar::KeepBarInReach(TtvToolbar* Bar)
{
    if (Bar == nullptr || Bar->parentWidget() != this)
        return;
    if (const QPoint Place = PlaceInside(Bar, true); Place != Bar->pos())
        Bar->move(Place);
    AdjustToBars();
}

void TtvControlBar::AdjustToBars()
{
    // However a bar came here, none stands before the strip's start.
    for (TtvToolbar* Bar : Bars())
        if (!Bar->Float())
            if (const QPoint Place = PlaceInside(Bar, false); Place != Bar->pos())
                Bar->move(Place);
    ArrangeAlong();
    const QSize Extent = BarsExtent();
    if (IsVertical()) {
        setMinimumHeight(0);
        setFixedWidth(Extent.width());
    } else {
        setMinimumWidth(0);
        setFixedHeight(Extent.height());
    }
    updateGeometry();
    // The holder of a control bar in a tool-bar area follows its size.
    if (auto* Holder = qobject_cast<QToolBar*>(parentWidget())) {
        Holder->updateGeometry();
        if (Holder->layout())
            Holder->layout()->invalidate();
    }
}

QSize TtvControlBar::sizeHint() const { return BarsExtent(); }
QSize TtvControlBar::minimumSizeHint() const { return QSize(ControlBarMinSize, ControlBarMinSize); }

void TtvControlBar::resizeEvent(QResizeEvent* Event)
{
    QFrame::resizeEvent(Event);
    // A narrower or wider window: the bars take more rows or fewer.
    if (Event->oldSize().width() != width())
        AdjustToBars();
    ControlBarResize(this);
}

void TtvControlBar::ControlBarResize(QObject* Sender)
{
    Q_UNUSED(Sender);
    ControlBarLog(QStringLiteral("Entering Proc"), QStringLiteral("ControlBarResize,") + objectName());
    const QList<TtvToolbar*> Held = Bars();
    if (Held.isEmpty() || !Held.first()->ResizeToParent())
        return;
    TtvToolbar* Bar = Held.first();
    const int Height = contentsRect().height() - ResizeToParentMargin;
    for (QWidget* Panel : Bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (Panel->property(AlignClientProperty).toBool())
            Panel->resize(Panel->width(), Height);
    }
    Bar->SetButtonHeight(Height);
}

void TtvControlBar::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton) {
        const QPoint Pos = Event->position().toPoint();
        TtvToolbar::tbOnMouseDown(this, Event->button(), Event->modifiers(), Pos.x(), Pos.y());
        Event->accept();
        return;
    }
    QFrame::mousePressEvent(Event);
}

QToolBar* HostControlBar(QMainWindow* Form, Qt::ToolBarArea Area, TtvControlBar* Bar)
{
    auto* Holder = new QToolBar(Form);
    Holder->setObjectName(Bar->objectName() + QStringLiteral("Holder"));
    Holder->setMovable(false);
    Holder->setFloatable(false);
    Holder->setContentsMargins(0, 0, 0, 0);
    Holder->layout()->setContentsMargins(0, 0, 0, 0);
    Holder->layout()->setSpacing(0);
    Holder->toggleViewAction()->setVisible(false);
    Holder->setStyleSheet(QStringLiteral("QToolBar#%1 { border: 0px; padding: 0px; }").arg(Holder->objectName()));
    const bool Vertical = Area == Qt::LeftToolBarArea || Area == Qt::RightToolBarArea;
    Bar->SetAlign(Area == Qt::TopToolBarArea      ? cbAlignTop
                  : Area == Qt::BottomToolBarArea ? cbAlignBottom
                  : Area == Qt::LeftToolBarArea   ? cbAlignLeft
                                                  : cbAlignRight);
    Bar->setSizePolicy(Vertical ? QSizePolicy::Fixed : QSizePolicy::Expanding,
                       Vertical ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    Holder->addWidget(Bar);
    Form->addToolBar(Area, Holder);
    return Holder;
}
