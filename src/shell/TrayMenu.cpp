/*
 * Builds the popup menu of the notification area icon afresh at a right click and carries out its
 * items. An icon event goes from the lambda in AddToTray to TrayMouseMessage, which has
 * FillTrayMenu put the window items in first and then the head items above them. A window item
 * carries only a number, its place in the global WindowDataList, so a click looks its window up
 * there and must meet the list of the last filling. TrayForm owns both the menu and the icon;
 * AddToTray creates it and RemoveFromTray destroys it.
 */
#include "shell/TrayMenu.h"

#include "kit/tvClock.h"
#include "kit/tvDialogs.h"
#include "kit/tvFormScreen.h"
#include "kit/tvLog.h"
#include "shell/BootProcess.h"
#include "shell/MainForm.h"
#include "shell/QuitProg.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <memory>

QList<TWindowData> WindowDataList;
QPointer<TTrayForm> TrayForm;

namespace {
const QString TrayUnit = QStringLiteral("TrayMenu");
const QString HeadItemProperty = QStringLiteral("tvTrayHead");
} // namespace

QList<bool> WindowItemsEnabled(const QList<TWindowListEntry>& Entries)
{
    // Once a modal window is listed, an item needs both marks to be enabled. For a plain window,
    // an inactive modal one and an active modal one the result is false, false, true. The result
    // keeps the order and length of Entries, because FillWindowsMenu reads it by tag.
    const bool AnyModal = std::any_of(Entries.cbegin(), Entries.cend(), [](const TWindowListEntry& E) { return E.Modal; });
    QList<bool> Enabled;
    for (const TWindowListEntry& Entry : Entries)
        Enabled << (!AnyModal || (Entry.Modal && Entry.Active));
    return Enabled;
}

void FillWindowsMenu(QMenu* Menu)
{
    if (!Menu)
        return;
    // The window items of the last filling go; anything else in the menu stays.
    for (QAction* Old : Menu->actions())
        if (Old->property("tvWindowTag").isValid()) {
            // The test above uses isValid because 0 is a real tag. The loop runs over a copy of
            // the action list, so removing here does not disturb it. deleteLater keeps the action
            // alive until the event loop runs, in case one of its signals is still being handled.
            Menu->removeAction(Old);
            Old->deleteLater();
        }
    WindowDataList.clear();
    QList<TWindowListEntry> Entries;
    for (TtvFormScreen* Form : AllForms()) {
        TWindowData Data;
        Data.Screen = Form;
        // A window once shown modally and now closed holds nothing up.
        Data.Modal = Form->ShownModally() && Form->isVisible();
        WindowDataList << Data;
        // Entries runs parallel to WindowDataList. The active window is read now, before the popup
        // opens.
        Entries << TWindowListEntry{Data.Modal, Form == QApplication::activeWindow()};
    }
    const QList<bool> Enabled = WindowItemsEnabled(Entries);
    for (int Tag = 0; Tag < WindowDataList.size(); ++Tag) {
        QAction* Item = Menu->addAction(WindowDataList.at(Tag).Screen->windowTitle());
        Item->setProperty("tvWindowTag", Tag);
        Item->setEnabled(Enabled.at(Tag));
        // The tag is captured by value, and with Item as the context the connection ends when the
        // item is deleted.
        QObject::connect(Item, &QAction::triggered, Item, [Tag] { WindowsItemClick(Tag); });
    }
}

QRect WindowBroughtBack(const QRect& Window, const QSize& WorkArea)
{
    // Position is limited first, then size; moving keeps the size and resizing keeps the top left
    // corner. With a work area of 1920 x 1080, a window at 2500, 300 sized 2000 x 600 comes back
    // at 1820, 300 sized 1920 x 600.
    QRect Back = Window;
    if (Back.left() > WorkArea.width() - WindowBackMargin)
        Back.moveLeft(WorkArea.width() - WindowBackMargin);
    if (Back.top() > WorkArea.height() - WindowBackMargin)
        Back.moveTop(WorkArea.height() - WindowBackMargin);
    if (Back.width() > WorkArea.width())
        Back.setWidth(WorkArea.width());
    if (Back.height() > WorkArea.height())
        Back.setHeight(WorkArea.height());
    return Back;
}

void WindowsItemClick(int Tag)
{
    LogEnter(QStringLiteral("TTrayForm.WindowsItemClick"));
    // A tag can outlive its list: the form's destructor empties the list and a later filling may
    // make it shorter.
    if (Tag < 0 || Tag >= WindowDataList.size())
        return;
    QWidget* Window = WindowDataList.at(Tag).Screen;
    // A window closed since the list was filled: nothing to bring back.
    if (!Window)
        return;
    // Only the minimised bit is cleared, so a window that is also marked maximised keeps that
    // state.
    if (Window->isMinimized())
        Window->setWindowState(Window->windowState() & ~Qt::WindowMinimized);
    Window->setVisible(true);
    const QScreen* Screen = Window->screen() ? Window->screen() : QApplication::primaryScreen();
    const QSize WorkArea = Screen ? Screen->availableGeometry().size() : QSize(1024, 768);
    const QRect Back = WindowBroughtBack(Window->geometry(), WorkArea);
    // geometry() leaves out the window frame while move() and pos() include it, so the frame's
    // offset is taken off. With the geometry at 2500, 300, pos at 2492, 270 and a target of 1820,
    // 300, the offset is 8, 30 and the window moves to 1812, 270.
    if (Back.topLeft() != Window->geometry().topLeft())
        Window->move(Back.topLeft() - (Window->geometry().topLeft() - Window->pos()));
    if (Back.size() != Window->size())
        Window->resize(Back.size());
    Window->raise();
    Window->activateWindow();
}

QStringList TrayMenuHeadCaptions(bool DeveloperMode)
{
    // FillTrayMenu compares these texts to choose the command, so a caption changed here must be
    // changed there too, or its item does nothing.
    QStringList Captions{QStringLiteral("Restart Tarvex")};
    if (DeveloperMode)
        Captions << QStringLiteral("Wizard Halt") << QStringLiteral("-");
    Captions << QStringLiteral("Back Door") << QStringLiteral("-");
    return Captions;
}

// The limit itself is excluded: 259 ms is too soon, 260 ms is not.
bool TrayMenuClosedTooSoon(qint64 OpenedAtMs, qint64 ClosedAtMs) { return double(ClosedAtMs - OpenedAtMs) < TrayMenuReopenMs; }

void TrayRestartClick()
{
    if (PopupAskYesNo(QStringLiteral("Restart Tarvex?"), QStringLiteral("ALL unsaved changes will be lost, restart?")))
        QuitProg(QStringLiteral("WR"));
}

// Quits without a question, unlike TrayRestartClick.
void TrayWizardHaltClick() { QuitProg(QStringLiteral("W")); }

TTrayForm::TTrayForm() : QWidget(nullptr)
{
    setObjectName(QStringLiteral("TrayForm"));
    FMenu = new QMenu(this);
    FMenu->setObjectName(QStringLiteral("WindowsPopupMenu"));
}

TTrayForm::~TTrayForm()
{
    // The list is global and may outlast the form; once it is empty, a late click fails the range
    // check in WindowsItemClick.
    WindowDataList.clear();
}

void TTrayForm::FillTrayMenu()
{
    for (QAction* Old : FMenu->actions())
        if (Old->property(qPrintable(HeadItemProperty)).toBool()) {
            FMenu->removeAction(Old);
            Old->deleteLater();
        }
    FillWindowsMenu(FMenu);
    // Taken after the windows are in, so that the head items land above them in caption order.
    // With no action at all this is null, and insertAction then appends.
    QAction* FirstWindow = FMenu->actions().isEmpty() ? nullptr : FMenu->actions().first();
    for (const QString& Caption : TrayMenuHeadCaptions(WizardMode)) {
        QAction* Item = new QAction(Caption, FMenu);
        Item->setSeparator(Caption == u"-");
        Item->setProperty(qPrintable(HeadItemProperty), true);
        FMenu->insertAction(FirstWindow, Item);
        if (Caption == u"Restart Tarvex")
            connect(Item, &QAction::triggered, Item, [] { TrayRestartClick(); });
        else if (Caption == u"Wizard Halt")
            connect(Item, &QAction::triggered, Item, [] { TrayWizardHaltClick(); });
        else if (Caption == u"Back Door")
            connect(Item, &QAction::triggered, Item, [] {
                // Tested at the click, since the main window may have gone after the menu was
                // filled.
                if (MainForm)
                    MainForm->ToolsBackDoorsClick();
            });
    }
}

bool TTrayForm::TrayMouseMessage(int LParam)
{
    if (LParam != WM_RBUTTONDOWN_Tray)
        return false;
    FillTrayMenu();
    const qint64 OpenedAt = TickCount();
    // The handler below is a const lambda, so the count lives in a shared object it can change. It
    // starts at 1 and a second showing makes it 2, which limits the menu to one reopening per
    // click.
    auto Shown = std::make_shared<int>(1);
    const QPoint At = QCursor::pos();
    // Drops the handler of the previous opening. Otherwise handlers would pile up, each with its
    // own old time, count and position.
    QObject::disconnect(FMenu, &QMenu::aboutToHide, this, nullptr);
    connect(FMenu, &QMenu::aboutToHide, this, [this, OpenedAt, Shown, At] {
        // The notification area may close the menu at once: then it shows once more.
        if (*Shown == 1 && TrayMenuClosedTooSoon(OpenedAt, TickCount())) {
            ++*Shown;
            // aboutToHide comes before the menu is really hidden, so the new popup waits for the
            // next turn of the event loop.
            QTimer::singleShot(0, this, [this, At] {
                if (!FMenu->isVisible())
                    FMenu->popup(At);
            });
        }
    });
    FMenu->popup(At);
    return true;
}

void AddToTray()
{
    LogEnter(QStringLiteral("AddToTray"));
    // The form is made before the check for a notification area, so it exists even when the icon
    // is left out.
    if (!TrayForm)
        TrayForm = new TTrayForm;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        LogText(TrayUnit, QStringLiteral("no notification area: the tray icon is left out"));
        return;
    }
    auto* Icon = new QSystemTrayIcon(TrayForm);
    Icon->setObjectName(QStringLiteral("TrayIcon") + QString::number(TrayIconIdentifier));
    // An icon needs a picture to be seen, so three sources are tried in turn: the main window, the
    // application, then a standard picture of the style.
    QIcon Picture = MainForm ? MainForm->windowIcon() : QIcon();
    if (Picture.isNull())
        Picture = QApplication::windowIcon();
    if (Picture.isNull())
        Picture = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    Icon->setIcon(Picture);
    Icon->setToolTip(TrayTipText);
    QObject::connect(Icon, &QSystemTrayIcon::activated, TrayForm, [](QSystemTrayIcon::ActivationReason Reason) {
        if (!TrayForm)
            return;
        // Reasons other than Context and DoubleClick, a middle click among them, count as a left
        // press. TrayMouseMessage opens the menu for Context alone.
        const int Message = Reason == QSystemTrayIcon::Context       ? WM_RBUTTONDOWN_Tray
                            : Reason == QSystemTrayIcon::DoubleClick ? WM_LBUTTONDBLCLK_Tray
                                                                     : WM_LBUTTONDOWN_Tray;
        TrayForm->TrayMouseMessage(Message);
    });
    TrayForm->SetIcon(Icon);
    Icon->show();
}

void RemoveFromTray()
{
    LogEnter(QStringLiteral("RemoveFromTray"));
    if (!TrayForm)
        return;
    if (QSystemTrayIcon* Icon = TrayForm->Icon()) {
        Icon->hide();
        // The form's plain pointer is cleared before the icon is deleted, so Icon() cannot return
        // a dead object.
        TrayForm->SetIcon(nullptr);
        delete Icon;
    }
    // Deletes the menu along with the form. The QPointer turns null by itself, so a second call
    // returns early.
    delete TrayForm.data();
}
