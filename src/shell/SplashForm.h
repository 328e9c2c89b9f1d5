#pragma once
// The splash window: the product's title, version and progress while the boot sets up the
// meeting data, the preferences, printing, sound and the main screen; it closes when the main
// window is ready. The help menu opens it again, then with a Close button and no progress. The
// boot ini's SplashScreenAtTopLeft moves it to the screen's corner (1) or, in the developer
// mode, leaves it out (2).
//
// The splash stays on top of other windows, except while a dialog is shown: a window manager
// would otherwise keep every question of the boot hidden behind it.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>

class QLabel;
class QPushButton;

class TSplashForm : public QWidget {
public:
    explicit TSplashForm(bool Boot);

    QLabel* BackgroundImage = nullptr;
    QLabel* VersionLabel1 = nullptr;
    QLabel* FullVersionLabel1 = nullptr;
    QLabel* ProgressLabel = nullptr;
    QWidget* ProgressPanel = nullptr;
    QPushButton* CloseButton = nullptr;

    void CloseButtonClick();
    // Keeps the window above all others, or lets it be stacked as an ordinary window.
    void SetKeptOnTop(bool OnTop);
    bool KeptOnTop() const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QLabel* VersionLabel2 = nullptr;
    QLabel* FullVersionLabel2 = nullptr;
    QLabel* ClubNameLabel = nullptr;
    QWidget* ProgressPanelHolder = nullptr;
};

// The open splash window; null while none is open.
extern QPointer<TSplashForm> SplashForm;
// Steps shown so far; never reset.
extern uint16_t SplashStepCounter;

inline constexpr int SplashClientWidth = 641;
inline constexpr int SplashClientHeight = 550;
inline constexpr int SplashStepsToFull = 12;
inline constexpr int SplashStepPauseMs = 100;
// Set by the start when TARVEX_SHORT_PAUSES is set: the tests that start the program many times
// need not sit through the splash's fixed pauses. The program itself always keeps them.
extern bool SplashPausesShortened;
// A fixed pause of the splash: Milliseconds, or one round of events when shortened.
int SplashPauseMs(int Milliseconds);
// The word before the full version.
inline const QString SplashFullVersionWord = QStringLiteral("Build ");

// Opens the splash: Boot gives the boot's form with its progress line, otherwise the menu's form
// with its Close button.
void ShowSplashScreen(bool Boot);
// Shows a progress text (an empty one keeps the last) and a bar of the steps completed before it;
// with Advance the step counter grows by one and the boot waits SplashStepPauseMs. Nothing while
// no splash is open.
void ShowSplashProgress(const QString& Text, bool Advance = true);
bool SplashScreenOpen();
// SplashScreenAtTopLeft 2 in the developer mode: no splash and no progress at all.
bool SplashSuppressed();
void CloseSplashScreen();
// The bar's width: the room inside the holder times the steps, by twelve.
int SplashProgressWidth(int ClientWidth, int BarLeft, int Steps);
