#pragma once
// The program's icon in the notification area and its menu: every window of the program, to
// bring one back on screen (also when minimised, hidden or moved off the work area), a restart,
// and the back-doors menu. The window list is the same as the main window's "Tarvex &Windows".
// Where the desktop has no notification area (offscreen, CI) the icon is left out, with a log
// line, and the program runs on.

#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>

class QMenu;
class QSystemTrayIcon;

// One listed window: the window, and whether it is a base form shown modally.
struct TWindowData {
    QPointer<QWidget> Screen;
    bool Modal = false;
};
// The windows of the last filled list, by the items' tags.
extern QList<TWindowData> WindowDataList;

// What the list needs to know of a window to enable its item.
struct TWindowListEntry {
    bool Modal = false;
    bool Active = false;
};
// With a modal window listed only modal windows that are active are enabled; otherwise all.
QList<bool> WindowItemsEnabled(const QList<TWindowListEntry>& Entries);

// Fills Menu with one item per window of the program, tagged by its place in WindowDataList.
void FillWindowsMenu(QMenu* Menu);
// The room kept inside the work area when a window is brought back.
inline constexpr int WindowBackMargin = 100;
// Where a window comes back to: no further right or down than the work area's size less the
// margin, no larger than the work area.
QRect WindowBroughtBack(const QRect& Window, const QSize& WorkArea);
// The window item's command: the window shown, restored, brought back and to the front.
void WindowsItemClick(int Tag);

// The tray menu's items above the windows: "Restart Tarvex", in developer mode "Wizard Halt"
// and a separator, "Back Door", a separator ("-" stands for a separator).
QStringList TrayMenuHeadCaptions(bool DeveloperMode);
// A menu closed this soon after it opened (3e-6 of a day) is shown once more.
inline constexpr double TrayMenuReopenMs = 259.2;
bool TrayMenuClosedTooSoon(qint64 OpenedAtMs, qint64 ClosedAtMs);

// The notification icon's mouse messages (the platform's numbers) and the icon's identity.
inline constexpr int TrayIconIdentifier = 123;
inline constexpr int TrayCallbackMessage = 0x0400 + 0x14D;
inline constexpr int WM_LBUTTONDOWN_Tray = 0x201;
inline constexpr int WM_LBUTTONDBLCLK_Tray = 0x203;
inline constexpr int WM_RBUTTONDOWN_Tray = 0x204;
inline const QString TrayTipText = QStringLiteral("Tarvex Tray Menu");

// The hidden window that owns the tray menu and takes the icon's mouse messages.
class TTrayForm : public QWidget {
    Q_OBJECT

public:
    TTrayForm();
    ~TTrayForm() override;

    QMenu* WindowsPopupMenu() const { return FMenu; }
    // Fills the menu: the head items, then the windows.
    void FillTrayMenu();
    // The icon's mouse message; only a right button press opens the menu. True when it did.
    bool TrayMouseMessage(int LParam);
    QSystemTrayIcon* Icon() const { return FIcon; }
    void SetIcon(QSystemTrayIcon* Icon) { FIcon = Icon; }

private:
    QMenu* FMenu = nullptr;
    QSystemTrayIcon* FIcon = nullptr;
};
extern QPointer<TTrayForm> TrayForm;

// The icon added once the main window shows; removed at shut-down. Without a notification area
// both only log.
void AddToTray();
void RemoveFromTray();

// The head items' commands.
void TrayRestartClick();
void TrayWizardHaltClick();
