#pragma once
// The Next Race Details window: the next race with its transponder colour and the countdown's
// buttons, as a small window of its own or docked into the main window's top bar.

#include "kit/tvFormScreen.h"
#include "kit/tvSeam.h"
#include "model/GlobalData.h"

#include <QFont>
#include <QPointer>

class QGroupBox;
class QLabel;
class QPushButton;

// The mobile interface's state, kept for the rest of the run (whether it is on,
// MobileInterfaceActive, is in the meeting state, since dialogs below the shell ask it).
extern double MobileScaleFactor;
extern bool SavedDockNextRaceOnMainScreen;
// The scale factor's step of "Font +" and "Font -"; it never goes below 1.
inline constexpr double MobileScaleStep = 0.25;
double MobileScaleFactorAfter(double Factor, bool Larger);

class TtvControlBar;

// Where the window docks: the main window's top control bar while it lives.
extern TSeam<TtvControlBar*> MainTopControlBar;
// How far from the bar's left the docked details stand.
inline constexpr int DockedNextRaceLeft = 500;
// The room between the tool bar and the docked details when the bar reaches further.
inline constexpr int DockedNextRaceGap = 10;

// Lays the mobile interface out (again) at MobileScaleFactor: the preference set is stored with
// the window undocked, the window floats and everything in it is scaled, and so are the kit's
// dialogs while the mode is on.
void SetupMobileInterface();
// The main window's mobile interface command: off when on, on otherwise. Switching off makes
// the window anew in its normal layout and puts the docking preference back in memory only.
void MobileInterfaceMenuClick();

// Its title keeps its docked or floating size and its quick links the quick links' font (the kit's
// rule) wherever the window's panel stands, docked in the main window or floating, however often
// the window is made again.
class TNextRaceDetailsForm : public TtvFormScreen, public TtvFormRecreateHook {
public:
    TNextRaceDetailsForm();
    ~TNextRaceDetailsForm() override;

    // Docked into MainTopControlBar or floating, as DockNextRaceOnMainScreen says.
    void ApplyDocking();
    // Sizes the window to its texts; floating, it keeps a larger size the user gave it (by hand,
    // or as the layout file brought it back).
    void SizeToTexts();
    // The client size the texts need in the window's own layout, however it is stretched now.
    QSize TextsSize() const;
    // "No entries made" and the colour texts refreshed.
    void ClearDetails();

    QString NextRaceText() const;
    QString DockFloatText() const;
    bool Docked() const;
    int NextRaceFontSize() const;
    int TopPanelHeight() const;

    // The countdown's text: Look 0 grey, 1 normal, 2 red on white.
    void ShowCountdown(const QString& Text, int Look);
    QString CountdownText() const;
    void ShowPauseCaption(const QString& Caption);
    QString PauseCaption() const;

    // The handlers, as the controls call them.
    void DockFloatClick();
    void ColourSettingsClick();
    void CountdownSettingsClick();
    void SetTimerClick();
    void FontChangeClick(bool Larger);

    // The mobile layout at scale Factor, from the window's normal layout (made afresh).
    void LayOutMobile(double Factor);
    QSize ClientSize() const;

    // Floating, the window is a tool window of the main window: above it whatever is clicked.
    void setVisible(bool Visible) override;

protected:
    void FormClose(TCloseAction& Action) override;
    void FormRecreated() override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void ShowTransponderDisplay(int OverallRace, bool EntriesMade, const QString& RaceLabel, bool ShowPanel,
                                const QString& PanelText, int PanelColour, int PanelTextColour);
    // In the mobile layout, the race's title at its scaled size or smaller, so that it is whole.
    void FitMobileHeading();
    // The one place the title's and the quick links' fonts are set: the title at its docked or
    // floating size, the links in the quick links' font, both from the program's font, whatever
    // made the window or moved its panel (docking, floating, the mobile layout ended, a re-making).
    void ApplyLabelFonts();
    QFont FMobileHeadingFont;

    QWidget* HolderPanel = nullptr;
    QWidget* TopPanel = nullptr;
    QLabel* NextRaceLabel = nullptr;
    QLabel* DockFloatLabel = nullptr;
    QLabel* SpacerLabel = nullptr;
    QWidget* TransponderColourPanel = nullptr;
    QLabel* TransponderColourText = nullptr;
    QLabel* ChangeTransponderColourLabel = nullptr;
    QLabel* ColourSettingsLabel = nullptr;
    QLabel* ChangeNextRaceLabel = nullptr;
    QGroupBox* CountdownHolderGroupBox = nullptr;
    QLabel* CountdownLabel2 = nullptr;
    QWidget* ButtonHolderPanel = nullptr;
    QPushButton* PauseTimerButton = nullptr;
    QPushButton* SetTimerButton = nullptr;
    QPushButton* StartTimerButton = nullptr;
    QPushButton* Set10SecsButton = nullptr;
    QPushButton* CloseMobileButton = nullptr;
    QPushButton* FontPlusButton = nullptr;
    QPushButton* FontLessButton = nullptr;
    QWidget* CountdownPanel = nullptr;
    QLabel* CountdownSettingsLabel = nullptr;
    bool FDocked = false;
    // The size the window last asked for itself, and the one it was given otherwise (the layout
    // file's, the user's hand): the texts never make it smaller than the latter.
    QSize FAskedSize;
    QSize FKeptSize;
    QPointer<QWidget> FHolderGuard;  // the main window's bar may take a docked panel with it
};

extern QPointer<TNextRaceDetailsForm> NextRaceDetailsForm;

// Opens the window once (an open one is reused), sizes it and docks it or lets it float.
void ShowNextRaceDetails();
void SetNextRaceDetailsDocking();
// Brings the window forward when it floats on its own (docked it is part of the main window).
void RaiseNextRaceDetails();
// Nothing while the window is not open or the mobile interface is on.
void SizeNextRaceDetails();
