#include "shell/ToolBarConfig.h"
#include "kit/tvColours.h"

#include "kit/tvControlBar.h"
#include "kit/tvFormScreen.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvLog.h"
#include "kit/tvToolBar.h"
#include "platform/GraphicsQt.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QLayout>
#include <QGuiApplication>
#include <QToolButton>

QPointer<TtvToolbar> CurrentConfigToolbar;
QPointer<TtvToolbar> ToolBarConfigPopupComponent;
QPointer<QMenu> ToolBarConfigMenu;
std::function<void()> ToolBarConfigAccessChange;

namespace {

const QString IndeterminateProperty = QStringLiteral("tvIndeterminate");
// The room kept between the pool and the bar it would otherwise cover.
constexpr int PoolBarGap = 4;
// Enough passes of the pool's layout for its rows to settle.
constexpr int PoolLayoutPasses = 4;

void LogHandler(const QString& Name, const QObject* Sender)
{
    LogText(QStringLiteral("TDummyToolBar.") + Name, Sender ? Sender->objectName() : QString());
}

TtvToolbar* Pool() { return qobject_cast<TtvToolbar*>(GetToolButtonPool()); }

QAction* MenuItem(const char* Name)
{
    return ToolBarConfigMenu ? ToolBarConfigMenu->findChild<QAction*>(QString::fromLatin1(Name)) : nullptr;
}

// The bar a control belongs to: the control itself or one of its parents.
TtvToolbar* BarOf(QWidget* Control)
{
    for (QWidget* Widget = Control; Widget; Widget = Widget->parentWidget())
        if (auto* Bar = qobject_cast<TtvToolbar*>(Widget))
            return Bar;
    return nullptr;
}

// The button goes into Bar before the button under (X, Y) of Target, or at the end.
void PlaceButton(TtvToolbar* Bar, QAction* Button, QWidget* Target, int X, int Y)
{
    QAction* Before = nullptr;
    if (Target && BarOf(Target) == Bar) {
        const QPoint InBar = Target->mapTo(Bar, QPoint(X, Y));
        Before = Bar->actionAt(InBar);
    }
    if (Before == Button)
        return;
    if (TtvToolbar* Storage = Pool(); Storage && Storage->actions().contains(Button))
        Storage->removeAction(Button);
    if (CurrentConfigToolbar && CurrentConfigToolbar->actions().contains(Button))
        CurrentConfigToolbar->removeAction(Button);
    if (Before)
        Bar->insertAction(Before, Button);
    else
        Bar->addAction(Button);
}

// While a configuration runs, a press on a button of the configured bar or of the pool takes
// the button and the release drops it: the buttons do not run their commands meanwhile.
class TButtonDragFilter : public QObject {
public:
    QPointer<QToolButton> Pressed;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        switch (Event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* Button = qobject_cast<QToolButton*>(Watched);
            TtvToolbar* Bar = Button ? qobject_cast<TtvToolbar*>(Button->parentWidget()) : nullptr;
            if (!Bar || (Bar != CurrentConfigToolbar.data() && Bar != Pool()))
                return false;
            if (static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
                Pressed = Button;
                QApplication::setOverrideCursor(QCursor(Qt::DragMoveCursor));
            }
            return true;
        }
        case QEvent::MouseButtonRelease: {
            if (!Pressed)
                return false;
            QApplication::restoreOverrideCursor();
            QToolButton* Button = Pressed;
            Pressed = nullptr;
            auto* From = qobject_cast<TtvToolbar*>(Button->parentWidget());
            QAction* Action = Button->defaultAction();
            const QPoint Global = static_cast<QMouseEvent*>(Event)->globalPosition().toPoint();
            QWidget* Target = WidgetAtGlobal(Global);
            if (!Action || !From)
                return true;
            const QPoint At = Target ? Target->mapFromGlobal(Global) : Global;
            if (From == Pool())
                TDummyToolBar::MasterEndDock(Action, Target, At.x(), At.y());
            else
                TDummyToolBar::EndDock(Action, Target, At.x(), At.y());
            return true;
        }
        default:
            return false;
        }
    }
};
TButtonDragFilter* DragFilter = nullptr;

void FollowButtonDrags(bool On)
{
    if (On && !DragFilter) {
        DragFilter = new TButtonDragFilter;
        qApp->installEventFilter(DragFilter);
    } else if (!On && DragFilter) {
        if (DragFilter->Pressed)
            QApplication::restoreOverrideCursor();
        qApp->removeEventFilter(DragFilter);
        delete DragFilter;
        DragFilter = nullptr;
    }
}

void BringBackClosedBar(TtvToolbar* Bar)
{
    if (!Bar->Closed() && !Bar->isHidden())
        return;
    Bar->SetClosed(false);
    if (Bar->Float()) {
        // At its saved place; the float shows the bar and its window.
        tvToolBarManualFloat(Bar, 0, 0, 0, 0);
        return;
    }
    Bar->show();
    if (TtvControlBar* Site = Bar->DockSite())
        Site->AdjustToBars();
}

void SetIndeterminate(TtvToolbar* Bar, QAction* Button, bool Value)
{
    Button->setProperty(qPrintable(IndeterminateProperty), Value);
    if (QToolButton* Widget = Bar->ButtonWidget(Button))
        Widget->setStyleSheet(Value ? ColourStyleSheet(ProgramColour::DisabledFieldText) : QString());
}

} // namespace

void MainToolBarDefaults(TtvToolbar* ToolBar, uint16_t Position, QString& ButtonName)
{
    ButtonName = ToolBarDefaultsEnd;
    if (!ToolBar || ToolBar->objectName() != MainButtonToolBarName)
        return;
    ToolBar->FTopX = MainToolBarDefaultLeft;
    ToolBar->FTopY = MainToolBarDefaultTop;
    ToolBar->SetCaptionsSetting(true);
    if (Position < MainToolBarDefaultButtons.size())
        ButtonName = MainToolBarDefaultButtons.at(Position);
}

bool ToolButtonIndeterminate(const QAction* Button)
{
    return Button && Button->property(qPrintable(IndeterminateProperty)).toBool();
}

QMenu* CreateToolBarConfigMenu(QWidget* Parent)
{
    auto* Menu = new QMenu(Parent);
    Menu->setObjectName(QStringLiteral("ToolBarConfigMenu"));
    const auto Add = [Menu](const char* Name, const QString& Caption, bool Checkable) {
        QAction* Item = Menu->addAction(Caption);
        Item->setObjectName(QString::fromLatin1(Name));
        Item->setCheckable(Checkable);
        return Item;
    };
    Add("ToolbarConfigureConfigure", ConfigureCaption, false);
    Add("ToolbarConfigureDockable", QStringLiteral("&Dockable"), true)->setChecked(true);
    Add("ToolbarConfigureDragable", QStringLiteral("Dragable"), true);
    Add("ToolbarConfigureReset", QStringLiteral("&Reset"), false);
    Add("ToolbarConfigureCaptions", QStringLiteral("Text l&abels"), true);
    Add("ToolbarConfigureKeepOnTop", QStringLiteral("&Keep on top"), true);
    ToolBarConfigMenu = Menu;
    return Menu;
}

void PopupToolBarConfigMenu(TtvToolbar* Bar, const QPoint& Pos)
{
    if (!ToolBarConfigMenu)
        return;
    ToolBarConfigPopupComponent = Bar;
    TDummyToolBar::ConfigureOnPopup(ToolBarConfigMenu);
    ToolBarConfigMenu->popup(Pos);
}

QMenu* OfferToolBarConfigMenu(QMenu* Menu, QWidget* Strip, TtvToolbar* Bar)
{
    if (!ToolBarConfigMenu || !Menu)
        return nullptr;
    QMenu* Offered = Menu->addMenu(ToolBarMenuCaption);
    Offered->setObjectName(QStringLiteral("ToolBarMenu"));
    // The same items: chosen here they act as they do from the bar's pop-up.
    Offered->addActions(ToolBarConfigMenu->actions());
    QObject::connect(Offered, &QMenu::aboutToShow, Offered, [Bar = QPointer<TtvToolbar>(Bar)] {
        ToolBarConfigPopupComponent = Bar;
        TDummyToolBar::ConfigureOnPopup(ToolBarConfigMenu);
    });
    if (Strip) {
        Strip->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(Strip, &QWidget::customContextMenuRequested, Strip,
                         [Strip, Bar = QPointer<TtvToolbar>(Bar)](const QPoint& Pos) {
                             // Only its free space: what is docked in it keeps its own clicks.
                             if (Bar && Strip->childAt(Pos) == nullptr)
                                 PopupToolBarConfigMenu(Bar, Strip->mapToGlobal(Pos));
                         });
    }
    return Offered;
}

void TDummyToolBar::ConfigureOnPopup(QMenu* PopupMenu)
{
    LogHandler(QStringLiteral("ConfigureOnPopup"), PopupMenu);
    const std::pair<const char*, void (*)(QObject*)> Handlers[] = {
        {"ToolbarConfigureConfigure", &TDummyToolBar::Configure}, {"ToolbarConfigureDockable", &TDummyToolBar::SetDockable},
        {"ToolbarConfigureDragable", &TDummyToolBar::SetDragable}, {"ToolbarConfigureReset", &TDummyToolBar::Reset},
        {"ToolbarConfigureCaptions", &TDummyToolBar::SetCaptions}, {"ToolbarConfigureKeepOnTop", &TDummyToolBar::SetOnTop}};
    for (const auto& [Name, Handler] : Handlers) {
        QAction* Item = MenuItem(Name);
        if (!Item)
            continue;
        QObject::disconnect(Item, &QAction::triggered, nullptr, nullptr);
        QObject::connect(Item, &QAction::triggered, Item, [Item, Handler = Handler] { Handler(Item); });
    }
    TtvToolbar* Bar = ToolBarConfigPopupComponent;
    if (!Bar)
        return;
    MenuItem("ToolbarConfigureConfigure")->setEnabled(Bar->ConfigButtons());
    MenuItem("ToolbarConfigureDockable")->setChecked(Bar->Dockable());
    MenuItem("ToolbarConfigureDragable")->setChecked(Bar->Dragable());
    // Captions only for a bar of plain tool buttons.
    const QList<QAction*> Buttons = Bar->Buttons();
    MenuItem("ToolbarConfigureCaptions")->setEnabled(!Buttons.isEmpty() && Bar->ButtonWidget(Buttons.first()));
    MenuItem("ToolbarConfigureCaptions")->setChecked(Bar->Captions());
    MenuItem("ToolbarConfigureKeepOnTop")->setChecked(Bar->KeepOnTop());
}

void TDummyToolBar::Configure(QObject* Sender)
{
    LogHandler(QStringLiteral("Configure"), Sender);
    TtvToolbar* Storage = Pool();
    if (!Storage)
        return;
    const bool Finishing = Storage->isVisible();
    CurrentConfigToolbar = ToolBarConfigPopupComponent;
    TtvToolbar* Bar = CurrentConfigToolbar;

    if (!Finishing) {
        // A bar hidden for having no buttons comes back where it was, to take them again.
        if (Bar)
            BringBackClosedBar(Bar);
        // The pool has read its layout before it shows, so that this float is the last word.
        Storage->CreateWnd();
        Storage->SetClosed(false);
        Storage->OnExit = [](QObject* Window) { TDummyToolBar::Configure(Window); };
        Storage->SetAutoSize(false);
        Storage->setVisible(true);
        Storage->SetDockDrag(true);
        Storage->SetDockable(false);
        Storage->SetDragable(true);
        tvToolBarManualFloat(Storage, PoolFloatLeft, PoolFloatTop, PoolFloatRight, PoolFloatBottom);
        for (QAction* Button : Storage->Buttons()) {
            Button->setVisible(true);
            Button->setEnabled(true);
        }
        LayOutPoolInRows(Storage);
        // Opened out in rows the pool is taller than its float place: it must not cover the
        // bar that the buttons are dragged onto.
        if (QWidget* Window = Storage->FloatingWindow(); Window && Bar && Bar->isVisible()) {
            const QRect BarOnScreen(Bar->mapToGlobal(QPoint(0, 0)), Bar->size());
            const QScreen* Screen = Window->screen() ? Window->screen() : QGuiApplication::primaryScreen();
            if (Screen)
                Window->move(PoolPlaceClearOf(Window->frameGeometry(), BarOnScreen, Screen->availableGeometry()));
        }
        FollowButtonDrags(true);
    }

    if (Bar) {
        Bar->SetBorder(Finishing ? 0 : ConfigBorderWidth, Finishing ? clBtnFace : clRed);
        for (QAction* Button : Bar->Buttons()) {
            Button->setEnabled(true);
            SetIndeterminate(Bar, Button, Finishing ? false : !Button->isVisible());
            if (QToolButton* Widget = Bar->ButtonWidget(Button))
                Widget->setCursor(Qt::DragMoveCursor);
        }
        for (QAction* Button : Bar->Buttons())
            Button->setVisible(true);
        // A visible button's widget may only now exist: give it its greyed look.
        for (QAction* Button : Bar->Buttons())
            SetIndeterminate(Bar, Button, ToolButtonIndeterminate(Button));
        if (Finishing)
            Bar->unsetCursor();
        else
            Bar->setCursor(Qt::DragMoveCursor);
    }

    if (QAction* First = MenuItem("ToolbarConfigureConfigure"))
        First->setText(Finishing ? ConfigureCaption : FinishConfigCaption);
    if (!Finishing)
        return;

    FollowButtonDrags(false);
    if (Bar) {
        Bar->Save();
        if (Bar->Buttons().isEmpty()) {
            SetHide(Sender, Bar);
            CurrentConfigToolbar = nullptr;
        }
    }
    // The pool goes back, hidden, into the main window.
    Storage->OnExit = nullptr;
    QPointer<TtvToolDockForm> Window = Storage->FloatingWindow();
    Storage->hide();
    Storage->setParent(ApplicationMainForm());
    Storage->SetFloat(false);
    Storage->hide();
    if (Window) {
        Window->FHostedToolBar = nullptr;
        Window->hide();
        Window->deleteLater();
    }
    Storage->Save();
    // The bar takes its rows for the buttons it ends with now, as a Dock would, not at the next one.
    if (Bar && !Bar->Float() && !Bar->isHidden())
        if (TtvControlBar* Site = Bar->DockSite())
            Site->AdjustToBars();
    if (ToolBarConfigAccessChange)
        ToolBarConfigAccessChange();
}

void TDummyToolBar::SetHide(QObject* Sender, TtvToolbar* ToolBar)
{
    LogHandler(QStringLiteral("SetHide"), Sender);
    TtvToolbar* Bar = ToolBar ? ToolBar : ToolBarConfigPopupComponent.data();
    if (!Bar)
        return;
    Bar->hide();
    if (TtvToolDockForm* Window = Bar->FloatingWindow())
        Window->hide();
    Bar->SetClosed(true);
    Bar->Save();
}

void TDummyToolBar::SetDockable(QObject* Sender)
{
    LogHandler(QStringLiteral("SetDockable"), Sender);
    TtvToolbar* Bar = ToolBarConfigPopupComponent;
    if (!Bar)
        return;
    Bar->SetDockable(!Bar->Dockable());
    Bar->SetDockDrag(Bar->Dockable());
    Bar->Save();
}

void TDummyToolBar::SetDragable(QObject* Sender)
{
    LogHandler(QStringLiteral("SetDragable"), Sender);
    TtvToolbar* Bar = ToolBarConfigPopupComponent;
    if (!Bar)
        return;
    Bar->SetDragable(!Bar->Dragable());
    Bar->SetDockDrag(Bar->Dragable());
    Bar->update();
    Bar->Save();
}

void TDummyToolBar::SetCaptions(QObject* Sender)
{
    LogHandler(QStringLiteral("SetCaptions"), Sender);
    if (TtvToolbar* Bar = ToolBarConfigPopupComponent)
        Bar->SetCaptions(true);
}

void TDummyToolBar::SetOnTop(QObject* Sender)
{
    LogHandler(QStringLiteral("SetOnTop"), Sender);
    TtvToolbar* Bar = ToolBarConfigPopupComponent;
    if (!Bar)
        return;
    Bar->SetKeepOnTop(!Bar->KeepOnTop());
    if (TtvToolDockForm* Window = Bar->FloatingWindow())
        Window->SetStaysOnTop(Bar->KeepOnTop());
    Bar->Save();
}

void TDummyToolBar::Reset(QObject* Sender)
{
    LogHandler(QStringLiteral("Reset"), Sender);
    TtvToolbar* Bar = ToolBarConfigPopupComponent;
    if (!Bar)
        return;
    Bar->Recreate(true, false);
    // A docked bar keeps its place through the rebuild: the default place is put back here.
    if (!Bar->Float()) {
        if (const TToolBarDefaultsRoutine Defaults = ToolBarDefaultsRoutine.Get()) {
            QString Unused;
            Defaults(Bar, 0, Unused);
        }
        Bar->move(Bar->FTopX, Bar->FTopY);
        if (TtvControlBar* Site = Bar->DockSite())
            Site->AdjustToBars();
    }
    Bar->Save();
}

void TDummyToolBar::EndDock(QAction* Button, QWidget* Target, int X, int Y)
{
    LogText(QStringLiteral("TDummyToolBar.EndDock"), Button ? Button->objectName() : QString());
    TtvToolbar* Storage = Pool();
    if (Button && Storage) {
        TtvToolbar* Bar = CurrentConfigToolbar;
        if (!Target || !Bar || BarOf(Target) != Bar) {
            SetIndeterminate(Bar ? Bar : Storage, Button, false);
            PlaceButton(Storage, Button, nullptr, 0, 0);
            Storage->SetAutoSize(false);
        } else {
            PlaceButton(Bar, Button, Target, X, Y);
        }
    }
    ArrangeStorageToolBar();
}

void TDummyToolBar::MasterEndDock(QAction* Button, QWidget* Target, int X, int Y)
{
    LogText(QStringLiteral("TDummyToolBar.MasterEndDock"), Button ? Button->objectName() : QString());
    TtvToolbar* Storage = Pool();
    TtvToolbar* Bar = CurrentConfigToolbar;
    if (!Button || !Storage || !Bar || (Target && BarOf(Target) == Storage))
        return;
    PlaceButton(Bar, Button, Target, X, Y);
    if (QToolButton* Widget = Bar->ButtonWidget(Button))
        Widget->setCursor(Qt::DragMoveCursor);
    Bar->SetAutoSize(Bar->ShowCaptions());
    ArrangeStorageToolBar();
}

void ArrangeStorageToolBar() { LayOutPoolInRows(Pool()); }

namespace {
// A tool bar opened out closes again when the mouse leaves it; the pool stays open.
const QString KeepPoolOpenName = QStringLiteral("KeepPoolOpen");

class TKeepPoolOpen : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        return Event->type() == QEvent::Leave || QObject::eventFilter(Watched, Event);
    }
};
} // namespace

QPoint PoolPlaceClearOf(const QRect& Pool, const QRect& Bar, const QRect& Area)
{
    if (Bar.isEmpty() || !Pool.intersects(Bar))
        return Pool.topLeft();
    QRect Placed = Pool;
    if (Bar.bottom() + PoolBarGap + Pool.height() <= Area.bottom())
        Placed.moveTop(Bar.bottom() + 1 + PoolBarGap);
    else
        Placed.moveBottom(Bar.top() - 1 - PoolBarGap);
    return KeepBoundsInArea(Placed, Placed.size(), QMargins(), Area).topLeft();
}

int PoolRowsWidth()
{
    const QScreen* Screen = QGuiApplication::primaryScreen();
    const int Room = Screen ? Screen->availableGeometry().width() - 2 * PoolFloatLeft : PoolArrangeWidth;
    return std::max(PoolToolButtonWidth, std::min(PoolArrangeWidth, Room));
}

void LayOutPoolInRows(TtvToolbar* Storage)
{
    if (!Storage || !Storage->layout())
        return;
    // The size is set here, not taken from the buttons: that would be one line as wide as all
    // of them together.
    Storage->SetAutoSize(false);
    Storage->setMinimumSize(0, 0);
    Storage->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Found by its name: the filter has no meta-object of its own, so a search by its type
    // would take any child (the bar's layout) for it and never install it.
    if (Storage->findChild<QObject*>(KeepPoolOpenName, Qt::FindDirectChildrenOnly) == nullptr) {
        auto* Keeper = new TKeepPoolOpen(Storage);
        Keeper->setObjectName(KeepPoolOpenName);
        Storage->installEventFilter(Keeper);
    }
    // A tool bar keeps its buttons on one line and hides what does not fit; opened out it takes
    // as many lines as it needs, which is what the pool shows.
    if (!QMetaObject::invokeMethod(Storage->layout(), "setExpanded", Qt::DirectConnection, Q_ARG(bool, true)))
        LogText(QStringLiteral("LayOutPoolInRows"), QStringLiteral("the pool cannot open out"));
    // The mark of a line cut short has nothing to offer when every line shows.
    if (auto* More = Storage->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        More->setMaximumSize(0, 0);
    // Each button keeps room for its whole caption, so that the lines break between buttons
    // rather than squeezing them.
    for (QAction* Button : Storage->actions())
        if (QToolButton* Shown = Storage->ButtonWidget(Button); Shown && !Button->property(DividerProperty).toBool())
            Shown->setMinimumWidth(std::max(Storage->ButtonWidth(), Shown->sizeHint().width()));
    const int Width = PoolRowsWidth();
    const QScreen* Screen = QGuiApplication::primaryScreen();
    const int Tall = Screen ? Screen->availableGeometry().height() : 768;
    // The layout may show a row's buttons only on its next pass: the height is measured again
    // until it holds every row it shows.
    int Room = Tall;
    for (int Pass = 0; Pass < PoolLayoutPasses; ++Pass) {
        Storage->layout()->setGeometry(QRect(0, 0, Width, Room));
        int Bottom = 0;
        for (QAction* Button : Storage->actions())
            if (const QWidget* Shown = Storage->widgetForAction(Button); Shown && !Shown->isHidden())
                Bottom = std::max(Bottom, Shown->geometry().bottom());
        const int Height = std::max(Bottom + 1 + Storage->layout()->contentsMargins().bottom() + Storage->contentsMargins().bottom(),
                                    Storage->ButtonHeight());
        if (Pass > 0 && Height == Storage->height())
            break;
        // Held at that size: the tool bar would otherwise take its one-line size again as buttons
        // come and go.
        Storage->setFixedSize(Width, Height);
        Room = Height;
    }
    Storage->layout()->setGeometry(QRect(0, 0, Width, Storage->height()));
    if (TtvToolDockForm* Window = Storage->FloatingWindow())
        Window->resize(Storage->width(), Storage->height() + Window->CaptionHeight());
}

bool MoveButtonOntoBar(TtvToolbar* Bar, const QString& Name)
{
    TtvToolbar* Storage = Pool();
    if (!Bar || !Storage)
        return false;
    QAction* Found = nullptr;
    for (QAction* Button : Storage->actions())
        if (Button->objectName() == Name)
            Found = Button;
    // Already on the bar: it stays where the user put it.
    if (Found) {
        Storage->removeAction(Found);
        Bar->addAction(Found);
    } else if (!Bar->ButtonNames().contains(Name)) {
        LogText(QStringLiteral("MoveButtonOntoBar"), QStringLiteral("no button named ") + Name);
        return false;
    }
    Bar->Save();
    return true;
}
