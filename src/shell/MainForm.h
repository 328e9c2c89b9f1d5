#pragma once
// The main window: the one window open while the program runs a meeting. It carries the main
// menu, the status line and the one-second clock timer, and it is where other windows and
// threads post their messages. Its panels, menus and tool bars are filled in by the main-window
// units; until then it holds the title panel, an empty menu bar and the status line.

#include "kit/tvFormScreen.h"

#include <QPointer>

class QLabel;
class TtvStatusBar;
class QStatusBar;
class QTimer;

class TMainForm : public TtvFormScreen {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* Parent = nullptr);
    ~TMainForm() override;

    // The clock tick (ClockTimer, every 1000 ms once the boot has enabled it).
    void ScreenTimers();

    // Adds a time-stamped line to the status line's history (TtvStatusBar::AddMessage).
    void AddMessage(const QString& Text, const QString& Options);

    QTimer* ClockTimer = nullptr;
    QLabel* VersionLabel1 = nullptr;
    QLabel* VersionLabel2 = nullptr;
    QLabel* BetaFinalBuildLabel = nullptr;
    // The status line: the newest message shown, the earlier ones in its drop-down list.
    TtvStatusBar* StatusList = nullptr;
    QLabel* CurrentPreferencesLabel = nullptr;

protected:
    void FormCreate() override;
    // Every close goes through QuitProg, which may refuse it.
    void FormClose(TCloseAction& Action) override;
};

// The main window's caption, by which a second start finds a running program.
inline const QString MainFormCaption = QStringLiteral("Tarvex Main Screen");

// The main window's single instance; null before the boot makes it and after it is gone.
extern QPointer<TMainForm> MainForm;

// "Version 2018 Release 2" for the version "2018.2": the part before the last "." and the part
// after it (a version without "." gives an empty first part).
QString VersionLabelText(const QString& Version);
