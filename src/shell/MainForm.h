#pragma once
// The main window: the one window open while the program runs a meeting. It shows the next
// race, its grid and marshals, the meeting's timing figures and the status line; it carries the
// main menu and the tool bar, owns the one-second clock timer that drives everything between
// races, and receives the numbered messages that other windows and threads post to it.

#include "kit/tvFormScreen.h"
#include "shell/UpdateCheck.h"
#include "model/MainScreenView.h"
#include "preferences/PreferenceSetMenu.h"

#include <QHash>
#include <QPointer>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;
class QToolBar;
class QWidget;
class TtvControlBar;
class TtvElidedLabel;
class TtvSplitter;
class TtvToolbar;
class TtvStatusBar;
class TtvStringGrid;

class TMainForm : public TtvFormScreen, private TMainScreenView {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* Parent = nullptr);
    ~TMainForm() override;

    // The clock tick (ClockTimer, every 1000 ms once the boot has enabled it).
    void ScreenTimers();

    // Refreshes everything that depends on the meeting and the next race.
    void UpdateMainScreen();
    // Shows or hides the window's items by the view settings; only for the main window.
    void OnAccessChange(QWidget* Form);
    // The captions that carry the user's own words for meeting, race, round and driver.
    void ShowOwnWords();

    // Adds a time-stamped line to the status line's history (TtvStatusBar::AddMessage).
    void AddMessage(const QString& Text, const QString& Options);

    // Fills a menu's items, or a combo box's lines, with the preference sets that exist. Each set
    // is read for its description only, into a record of its own.
    void AddPrefFilesToMenuItem(QMenu* Target, bool ExcludeCurrent, bool IncludeDefault, int DisabledNumber);
    void AddPrefFilesToMenuItem(QComboBox* Target, bool ExcludeCurrent, bool IncludeDefault, int DisabledNumber);

    // One numbered message, as the message loop delivers it; tests call it directly too.
    bool HandleWindowMessage(uint Msg, qintptr WParam, qintptr LParam);

    // The message handlers.
    void OnStartRaceMessage();
    void OnStartPracticeMessage();
    void OnDisplayRaceResultsMessage();
    void OnDisplayRaceResultsClosedMessage();
    void OnCancelRaceMessage();
    void OnLoadSlaveFileMessage();
    void OnCloseRaceMessage();
    void OnReceivingFileMessage();
    void OnReceivedFileMessage(qintptr WParam);
    void OnSendResultsToMasterMessage();
    void ChangeNextRaceByMessage(qintptr WParam);
    void OnEmailStatusMessage();
    void OnFTPWorkBeginMessage(qintptr WParam, qintptr LParam);
    // The update check's colour and newest build on the status bar.
    void ShowUpdateCheck(TUpdatePanelState State, const QString& Latest);
    void OnFTPWorkMessage(qintptr WParam, qintptr LParam);

    // "Set Next Race to be run...".
    void RaceJumpClick();
    // Opens the back-door menu: below Button when given (its tool button), else near the
    // window's lower right corner.
    void ToolsBackDoorsClick(QWidget* Button = nullptr);
    // Fills the point-score print sub-menu anew with the point-score files there are.
    void FilePrintDPSFileClick();
    // Fills the window list with the program's windows (the tray menu's list).
    void WindowsClick();
    // Pauses the sounds or lets them go on; the menu item's mark and the link follow.
    void ToolsSoundsPauseClick();

    // A menu item, tool button or sub-menu by its name; null when there is none.
    QAction* Item(const QString& Name) const;
    // The item a command is connected to; one that does not exist is reported
    // (ReportMissingControl) and gives null.
    QAction* Wired(const QString& Name) const;

    // The standard tool bar from the layout file (or its default buttons when there is none to
    // read); the pool is hidden and saved.
    void RestoreToolBars();

    // The clock tick's timer: started once the boot is done, stopped at shut-down.
    void StartClock();
    void StopClock();
    // The notice that the program restarted itself after a fault.
    void ShowAutoRestartWarning();

protected:
    void FormCreate() override;
    void FormShow() override;
    // The log-message items, the phone item and the social-media link: shown except in the
    // released version, which holds no Log button in its tool-button pool either.
    void ShowMakerItems();
    // Every close goes through QuitProg, which may refuse it.
    void FormClose(TCloseAction& Action) override;
    bool WindowMessage(const TWindowMessageEvent& Message) override;

private:
    friend class TMainFormTestAccess;  // what the tests read of the controls

    // TMainScreenView: what the logic shows.
    void ShowNextRace(const TNextRaceDetails& Details) override;
    void SetNextRaceGridHeadings(const TGridHeadings& Headings) override;
    void ShowNextRaceGrid(const TNextRaceGridDisplay& Grid) override;
    void ShowCallGridsCaption(const QString& Caption) override;
    void ShowMarshals(const TMarshalsDisplay& Marshals) override;
    void ShowCountdown(const QString& Text) override;
    void ShowCountdownText(const QString& Text, int Look) override;
    void ShowPauseCaption(const QString& Caption) override;
    void ShowMemoryUsage(const TMemoryDisplay& Memory) override;
    void ShowSaveNumber(const QString& Text) override;
    void ShowRaceMonitorPanel(const QString& Text) override;
    void KeepOnTop(bool Above) override;

    void BuildMenus();
    void BuildBackDoorsMenu();
    // Connects the items whose commands live in MainMenuCommands and EndOfMeeting.
    void ConnectMeetingCommands();
    // Connects the items of the Print, Tools and Hardware menus (ToolsMenuCommands).
    void ConnectToolsCommands();
    // Shows the output destination letters on the output tool button.
    void SetOutputDestinationImage(const QString& Letters);
    void BuildToolBar();
    QWidget* BuildMeetingTimePanel();
    QWidget* BuildBottomPanel();
    void BuildStatusPanel();
    QAction* AddItem(QMenu* Menu, const QString& Name, const QString& Caption);
    void SetItemVisible(const QString& Name, bool Visible);
    void RebuildSuperPoleDropDown();
    void DisplayMeetingInformation(int32_t Seconds);
    // Makes the chosen preference set the current one.
    void SetCurrentPreferencesSubMenuClick(int SetNumber);

    QTimer* ClockTimer = nullptr;

    // Title panel.
    QLabel* VersionLabel1 = nullptr;
    QLabel* VersionLabel2 = nullptr;
    QLabel* BetaFinalBuildLabel = nullptr;
    QLabel* LeakDetectionModeLabel = nullptr;
    QLabel* FacebookLink = nullptr;

    TtvControlBar* TopControlBar = nullptr;
    TtvToolbar* MainButtonToolBar = nullptr;
    // The store of every tool button; visible only while the tool bar is being configured.
    TtvToolbar* MainStorageToolBar = nullptr;

    // Meeting information panel.
    QWidget* MeetingTimePanel = nullptr;
    QLabel* MeetingNextRaceStartTimeLabel = nullptr;
    QLabel* MeetingElapsedTimeLabel = nullptr;
    QLabel* SlackTimeDescrip = nullptr;
    QLabel* EstdFinishDescrip1 = nullptr;
    QLabel* EstdFinishDescrip2 = nullptr;
    QLabel* EstdFinishDescrip3 = nullptr;
    QLabel* SchedDescrip = nullptr;
    QLabel* RacesCompletedDescrip = nullptr;
    QLabel* MeetingNextRaceStartTime = nullptr;
    QLabel* MeetingElapsedTime = nullptr;
    QLabel* MeetingSlackTime = nullptr;
    QLabel* MeetingEstdFinish1 = nullptr;
    QLabel* MeetingEstdFinish2 = nullptr;
    QLabel* MeetingSchedule = nullptr;
    QLabel* MeetingRacesCompleted = nullptr;
    TtvElidedLabel* MeetingDescriptionLabel = nullptr;
    QLabel* PauseSoundsLabel = nullptr;
    QLabel* ClearSoundsLabel = nullptr;
    TtvElidedLabel* CurrentPreferencesLabel = nullptr;
    QLabel* SetCurrentPreferencesLabel = nullptr;

    // The three boxes of the next race.
    QWidget* MainBottomPanel = nullptr;
    TtvSplitter* MainScreenSplitterV1 = nullptr;
    TtvSplitter* MainScreenSplitterV2 = nullptr;
    QGroupBox* RaceDisplayBox = nullptr;
    QLabel* NextRacePanel = nullptr;
    TtvStringGrid* MainNextRaceStringGrid = nullptr;
    QLabel* ChangeNextRaceLabel = nullptr;
    QLineEdit* SpeakEdit = nullptr;
    QPushButton* SpeakButton = nullptr;
    QGroupBox* NextRaceGridBox = nullptr;
    QLabel* NextRaceGridCaptionPanel = nullptr;
    TtvStringGrid* NextRaceGrid = nullptr;
    QLabel* ChangeGridMethodLabel = nullptr;
    QLabel* ChangeGridSoundLabel = nullptr;
    QLabel* FlagsNosLabel = nullptr;
    QPushButton* CallGridsButton = nullptr;
    QGroupBox* MarshalsDisplayBox = nullptr;
    QLabel* MarshalsCaptionPanel = nullptr;
    TtvStringGrid* MarshalsDisplay = nullptr;
    QLabel* ChangeMarshalSpeechLabel = nullptr;
    QPushButton* CallMarshalsButton = nullptr;

    // Status panel, left to right. The status line: the newest message shown, the earlier ones
    // in its drop-down list.
    QLabel* MainStatusPanelSaveNo = nullptr;
    TtvStatusBar* StatusList = nullptr;
    QLabel* MainStatusMemPanel = nullptr;
    QPushButton* OverviewButton = nullptr;
    QLabel* TransponderLabel = nullptr;
    QProgressBar* MainStatusPanelValidProgress = nullptr;
    QLabel* MainStatusTimerPanel = nullptr;
    QWidget* MainStatusPanelMasterSlave = nullptr;
    QLabel* MasterSlaveLabel = nullptr;
    QLabel* CurrentVersionLabel = nullptr;
    QLabel* RaceMonitorPanel = nullptr;

    // Shown by the boot after an automatic restart, and when memory use is very high.
    QWidget* AutoRestartWarningPanel = nullptr;
    QLabel* MemoryWarningPanel = nullptr;

    QMenu* SetCurrentPreferencesPopupMenu = nullptr;
    QMenu* StartSuperPolePopupMenu = nullptr;
    QMenu* BackDoorsMenu = nullptr;
    // The window the back-doors menu was last opened over.
    QPointer<QWidget> BackDoorsCalledFrom;
    class TApplicationMessageHook* MessageHook = nullptr;

    QMenu* PointScoreMenu = nullptr;
    QMenu* WindowsMenu = nullptr;
    QList<QAction*> PointScoreItems;  // the point-score items made at run time

    QHash<QString, QAction*> FItems;
    QList<QAction*> MenuItemList;  // the items made at run time
};

// The main window's caption, by which a second start finds a running program.
inline const QString MainFormCaption = QStringLiteral("Tarvex Main Screen");

// The main window's single instance; null before the boot makes it and after it is gone.
extern QPointer<TMainForm> MainForm;

// The main window's first place, when the layout file holds none for it: centred on the work area,
// beside the Current Qualifying strip when that stands down the screen's right-hand edge (narrowed
// to leave the strip's column free), so that neither covers the other.
void PlaceMainWindow();

// "Version 2018 Release 2" for the version "2018.2": the part before the last "." and the part
// after it (a version without "." gives an empty first part).
QString VersionLabelText(const QString& Version);

