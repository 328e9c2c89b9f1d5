#pragma once
// The race screen: the window on which a race or practice session runs. It shows the race grid
// (a heading row and two rows per car), the passings as they arrive, the elapsed and remaining
// time with a progress bar, and four status panels; it carries the per-car menus and the race
// timer whose tick drives the race. What it shows and when is decided by the race routines
// (race/RaceStart.h and the parts of the race that follow); the window holds its controls.
//
// It is the race session's view (race/RaceSession.h): the session keeps the race's settings
// copy and working arrays while the window lives.

#include "kit/tvCustomDialogForm.h"
#include "kit/tvFormScreen.h"
#include "race/RaceView.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <memory>

class QAbstractButton;
class QAction;
class QComboBox;
class QResizeEvent;
class QBrush;
class QColor;
class QFont;
class QKeyEvent;
class QLabel;
class TWindowMessageEvent;
class QMenu;
class QSplitter;
class TtvControlBar;
class TtvSplitter;
class TtvToolbar;
class QStatusBar;
class QTimer;
class QToolBar;
class QWidget;
class TtvPanel;

class TtvStringGrid;
class TResizeRunRace;
class TPreferences;

class TRunRaceForm : public TtvFormScreen, public TRaceView {
    Q_OBJECT
public:
    explicit TRunRaceForm(QWidget* Parent = nullptr);
    ~TRunRaceForm() override;

    // What the opening of the screen does to its controls for a race with Cars cars: keyboard
    // lap entry off, the grid sized and shaded, the per-car menus filled afresh, the status
    // panels cleared, the estimate labels made, the time labels set, the window sized.
    void PrepareControls(int Cars) override;
    // Widens and heightens the race grid's cells to their texts; its extent with grid lines.
    void SizeGridToTexts(int& Width, int& Height) override;
    // Keyboard lap entry on again, the window enabled, the grid focused when it is shown.
    void EnableKeyboard() override;
    // The race timer at IntervalMs, running only when Enable is set.
    void StartRaceTimer(int IntervalMs, bool Enable) override;
    void EnableToolBar() override;
    // The tool bar hidden: floats it at its saved place and shows it as the pop-up bar, which
    // the next button released hides again (the race grid's right mouse button).
    void PopUpToolBar();
    // The tool bar for a race or a practice: the lap, call, black flag, colour and preferences
    // buttons only in a race, the frequency list only in practice, "New Kart" when NewKart.
    void ArrangeToolBar(bool Practice, bool NewKart) override;
    // A practice that needs the password to end keeps its settings: the panel greyed.
    void LockRacePreferences() override;
    // The tool bar item (action or panel) of that name is shown.
    bool ToolButtonShown(const QString& Name) const;
    // Status panel 0 to 3.
    void SetStatusPanel(int Panel, const QString& Text) override;
    QString StatusPanel(int Panel) const;
    // Brings the screen to the front, with the focus when it is shown.
    void BringToFront() override;
    // The screen for a race or a practice: the race grid, or the practice-by-class display
    // (without its left-hand column for rental karts).
    void ArrangeForSession(bool ByClassDisplay, const QStringList& PracticeHeadings, bool GoKarts = false) override;
    // The split-laps grid: "Lap", then a column per car headed by its flag; hidden without Show.
    void PrepareSplitLaps(const QStringList& Flags, bool Show) override;
    // The passings history: one empty row under its headings.
    void PrepareHistory() override;
    // The window's caption and the race's name above the grid.
    void SetRaceTexts(const QString& Caption, const QString& Details) override;
    // The race grid's headings (two lines split by "\r"), each column as wide as its width
    // text in the grid's font, then the saved widths; every cell below the headings cleared.
    void SetRaceGridHeadings(const QStringList& Headings, const QStringList& WidthTexts) override;
    // The four per-car menu items of Car (from 1): their caption and shortcuts, or hidden.
    void SetCarMenuItems(int Car, const QString& Caption, bool Visible) override;
    // Each car's two rows at its place (Place 1 the first two rows below the headings).
    void DrawCarRows(TResizeRunRace* Race, const QList<int>& Places, const TPreferences& Settings) override;
    // The progress bar along the top ('H'), down the side ('V'), both ('B') or none ('N').
    void SetProgressDisplay(QChar Where) override;
    // The transponders of no car of the race, one row each: its text and how often it passed.
    void ShowMissedTransponders(const QStringList& Transponders, const QList<int>& Passings) override;

    // The race routines' tables: these grids.
    TtvTextCells& RaceCells() const override { return *FRaceCells; }
    TtvTextCells& HistoryCells() const override { return *FHistoryCells; }
    TtvTextCells& SplitLapsCells() const override { return *FSplitLapsCells; }
    TtvTextCells& EachLapCells() const override { return *FEachLapCells; }
    TtvTextCells* PracticeClassCells(int Number) const override;
    // The operator's race grid's row heights: the heading row for its lines, the others for
    // the larger font of the settings copy.
    void SetRaceGridRowHeights() override;
    void DisableOtherWindows() override;
    void EnableOtherWindows() override;
    void ShowScreen() override;
    void HideScreen() override;
    void CloseScreen() override;
    bool ScreenShown() const override;

    // The grids themselves.
    TtvStringGrid* RaceGrid() const { return RunRaceStringGrid; }
    TtvStringGrid* HistoryGrid() const { return HistoryStringGrid; }
    TtvStringGrid* SplitLapsGrid() const { return RunRaceSplitLapsStringGrid; }
    TtvStringGrid* EachLapGrid() const { return PracticeEachLapStringGrid; }

    // The practice-by-class windows, Number from 0 in the order their classes first passed.
    void CreatePracticeByClassStringGrid(int Number, const QString& ClassName) override;
    void PositionPracticeByClassStringGrid(int Number);
    int PracticeClassWindowCount() const override { return int(PracticeByClassWindow.size()); }
    TtvStringGrid* PracticeClassGrid(int Number) const;
    QString PracticeClassHeading(int Number) const override;
    bool PracticeClassWindowShown(int Number) const;
    // Where window Number sits: on the right-hand column, and its top in its column.
    bool PracticeClassWindowOnRight(int Number) const;
    int PracticeClassWindowTop(int Number) const;
    // Cell colours of a practice class grid: its heading row red.
    static void PracticeClassStringGridGetCellColor(int Row, QBrush& Brush, QColor& FontColor);
    // Gives every class grid the column widths of the grid Source (the first when none).
    void SyncPracticeGridColumnWidths(qintptr Source);

    // The race tick (RunRaceTimer's handler).
    void RunRaceTimerTimer();
    // What the tick shows: the indicator in status panel 3 ("Timer." to "Timer..."), the time
    // labels, the remaining time in red (Warning) or in the label's own style, the progress
    // bar at Fraction of the race, the lap estimates of RaceArrays' fractions.
    void StepTickIndicator() override;
    void ShowTimeLabels(const QString& Elapsed, const QString& Remaining) override;
    void SetRemainingTimeStyle(bool Warning) override;
    // The remaining time shown large in the split-laps panel instead of its grid (a further
    // monitor's simple screen); its font follows the panel's height from then on.
    void ShowRemainingTimeInSplitLapsPanel();
    // Sizes the remaining time's font to the split-laps panel, while the label has text.
    void RunRaceSplitLapsPanelResize();
    void ShowProgress(double Fraction) override;
    void PlaceEstimateLabels() override;
    // What the local-network page copies of the screen: the race details line, and the
    // captions of the remaining label, the remaining time, the elapsed label, the elapsed time.
    QString RaceDetailsText() const override;
    QStringList TimeLabelTexts() const override;
    // The race's name above the grid.
    void SetRaceDetails(const QString& Details) override;
    QString RaceDetails() const;
    // The "Auto" tool button: the automatic position, gap and remaining-time calls.
    bool AutomaticCallsOn() const override;
    // The race timer runs.
    bool RaceTimerActive() const;
    // The tool bar's "Finish" and "Stop".
    void Forcefinish1Click();
    void CancelAndRestart2Click();
    // The Super Pole prompt's two buttons.
    void RunRaceSuperPoleStartClick();
    void RunRaceSuperPolePauseClick();
    // The race's waits as this screen shows them: the start delay in status panel 2, the Super
    // Pole prompt as its own dialog with the rest of the program locked.
    void ShowStartDelay(const QString& Text) override;
    void ShowSuperPolePrompt(const TSuperPolePromptShown& Prompt) override;
    void HideSuperPolePrompt() override;
    // The prompt while it is shown (null otherwise).
    TCustomDialogForm* SuperPolePrompt() const { return SuperPolePromptForm.data(); }
    // Every open message dialog whose caption begins with one of CaptionPrefixes and whose
    // Cancel button shows is ended with "abort".
    void AbortSessionDialogs(const QStringList& CaptionPrefixes) override;
    void CloseOpenedWindows() override;
    void RefreshOpenedWindows() override;
    // The calls of the positions and of the leader's gaps.
    void CallPlacesToolButtonClick();
    void CallGapsToolButtonClick();
    // "Pause" and "un Pause": the button down while the race stands.
    void PauseButtonClick();
    void ShowPaused(bool Paused) override;
    void FlashImprovingLabel() override;
    // The improving label as it shows: visible, and red (false: black).
    bool ImprovingLabelShown() const;
    bool ImprovingLabelRed() const;
    void ShowAlarm(const QString& Text) override;
    bool PauseButtonDown() const;
    // "Auto": the next positions call due now.
    void ToggleAutoToolButtonClick();
    void NewKartToolButtonClick();
    // "Allocate": the missed transponder chosen in its grid goes to a driver.
    void AllocateMissingLabelClick();
    // The "Change Race Preferences" box: shown beside the passings, hidden by "Close" or by
    // choosing one of its entries (Index from 0), which opens the preferences at its page.
    void ChangeRacePreferencesPanelClick();
    void RacePreferencesBoxEntryClick(int Index);
    void RacePreferencesBoxCloseClick();
    bool RacePreferencesBoxShown() const;
    void ChangeTransponderColourPanelClick();
    // A key typed on the race grid while keyboard lap entry is on: the lap of the car with that
    // key (ignored while paused).
    void RunRaceStringGridKeyPress(QChar Key);
    // The per-car menu items, Car from 1.
    void AddLapsPopupMenuClick(int Car);
    void LessLapsPopupMenuClick(int Car);
    void BlackFlagMenuItemClick(int Car);
    void BummerPopupMenuItemClick(int Car);
    // The enduro driver box over the name cell (column 4) of Row: the car's name and its
    // team drivers; false when the cell is no enduro car's.
    bool ShowEnduroDrivers(int Row);
    // Status panels 0 and 1 follow the bar's width.
    void RunRaceStatusBarResize();

    // ---- The same window as a race screen on a further monitor ----
    enum class TMonitorKind { Operator, Normal, Simple };
    TMonitorKind MonitorKind() const { return FMonitorKind; }
    // Lays this window out as the normal or simple further screen of the operator's screen
    // Operator: no tool bar, status bar or key entry; the simple one with one row a car, its own
    // columns and the time left large where the split laps were.
    void SetupAsMultipleMonitorScreen(const TRunRaceForm& Operator, bool Simple, bool Practice);
    // Row heights of a further screen's grid (the operator's screen is left alone).
    void SetMultipleMonitorGridRowHeights();
    // What the tick shows, copied from the operator's screen: progress, time labels and texts.
    void CopyTickFrom(const TRunRaceForm& Operator);
    // The normal screen's grid: every row of the operator's grid.
    void CopyRaceGridFrom(const TRunRaceForm& Operator);
    // The simple screen's rows, Rows[p] the car at position p + 1.
    void ShowSimpleRows(const QList<QStringList>& Rows);
    // Whether a control of that name is shown (not hidden by the window itself).
    bool ControlShown(const QString& Name) const;
    QString RemainingTimeText() const;

protected:
    // The screen closes only once the race allows it.
    void FormClose(TCloseAction& Action) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    bool WindowMessage(const TWindowMessageEvent& Message) override;
    void FormShow() override;
    // A key meant for another control of the screen goes to the race grid's lap entry.
    bool FormKeyDown(QKeyEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    friend class TRunRaceFormTestAccess;  // what the tests read of the controls

    void BuildControls();
    // Over the work area less the column of the Current Qualifying strip where it stands.
    void PlaceBesideTheStrip();
    // The place the screen has (a saved one, say) moved and narrowed into the work area less the
    // strip's column while the strip is open.
    void KeepBesideTheStrip();
    // While the strip is open, the screen's least width is no more than the room beside it: what
    // the screen holds gives up width rather than push the screen over the strip. The status
    // panels, which follow the bar's width, let go of a width taken at a wider size.
    void LimitLeastWidthBesideTheStrip(const QRect& Free, const QMargins& Frame);
    // Without a place of the operator's, the race grid gets the width its columns need.
    void FitRaceGridAcross();
    void RunRaceStringGridGetCellColor(int Row, int Col, QBrush& Brush, QFont& Font, QColor& FontColor);
    void HistoryStringGridGetCellColor(int Row, QBrush& Brush, QColor& FontColor);
    void BuildRacePreferencesBox();
    QMenu* MakeCarMenu(const QString& Name);
    void FillCarMenu(QMenu* Menu, int Cars, void (TRunRaceForm::*Handler)(int));

    std::unique_ptr<TtvTextCells> FRaceCells;
    std::unique_ptr<TtvTextCells> FHistoryCells;
    std::unique_ptr<TtvTextCells> FSplitLapsCells;
    std::unique_ptr<TtvTextCells> FEachLapCells;
    bool FKeyboardEnabled = false;
    // The least width of each race grid column: its heading whole.
    QList<int> FHeadingWidths;
    TMonitorKind FMonitorKind = TMonitorKind::Operator;
    // The progress last shown, which the further screens copy.
    double FProgressFraction = 0;

    QTimer* RunRaceTimer = nullptr;
    QWidget* RunRaceTopControlBar = nullptr;
    TtvControlBar* RunRaceControlBar = nullptr;
    QToolBar* RunRaceControlBarHolder = nullptr;
    TtvToolbar* RunRaceToolBar = nullptr;
    QAction* ForceFinishToolButton = nullptr;
    QAction* CancelToolButton = nullptr;
    QAction* ToggleAutoToolButton = nullptr;
    QAction* ListAllUsedFrequenciesToolButton = nullptr;
    QAction* ExtraLap = nullptr;
    QAction* LapLess = nullptr;
    QAction* CallPlacesToollButton = nullptr;
    QAction* CallGapsToolButton = nullptr;
    QAction* BlackFlagButton = nullptr;
    QAction* NewKartToolButton = nullptr;
    QAction* PauseButton = nullptr;
    QAction* UserCallToolButton = nullptr;
    QLabel* AllocateMissingLabel = nullptr;
    QWidget* ChangeRacePreferencesGroupBox = nullptr;
    QList<QAbstractButton*> RacePreferencesBoxEntries;
    QComboBox* EnduroDriversComboBox = nullptr;
    QLabel* ChangeTransponderColourPanel = nullptr;
    QAction* ChangeTransponderColourAction = nullptr;
    QLabel* ChangeRacePreferencesPanel = nullptr;
    QAction* ChangeRacePreferencesAction = nullptr;
    QLabel* RaceDetailsLabel = nullptr;
    QLabel* ImprovingLabel = nullptr;
    bool FImprovingRed = false;
    // The race stands, as ShowPaused last said: the pause button's down state.
    bool FPausedShown = false;
    QLabel* ElapsedLabel = nullptr;
    QLabel* ElapsedTimeLabel = nullptr;
    QLabel* RemainingLabel = nullptr;
    QLabel* RemainingTimeLabel = nullptr;
    QWidget* ProgressHolderH = nullptr;
    QWidget* ProgressHolderV = nullptr;
    QWidget* ProgressPanel = nullptr;
    QLabel* AlarmLabel = nullptr;
    TtvSplitter* RaceSplitter = nullptr;
    TtvStringGrid* RunRaceStringGrid = nullptr;
    QWidget* CurrentLapPanel = nullptr;
    QList<QLabel*> EstimatedLapLabels;
    QWidget* RightHolderPanel = nullptr;
    TtvStringGrid* HistoryStringGrid = nullptr;
    TtvStringGrid* MissedTranspondersStringGrid = nullptr;
    TtvStringGrid* PracticeEachLapStringGrid = nullptr;
    QWidget* RunRaceSplitLapsPanel = nullptr;
    TtvStringGrid* RunRaceSplitLapsStringGrid = nullptr;
    QWidget* RunRaceScrollBox = nullptr;
    QWidget* LeftPracticePanel = nullptr;
    QWidget* RightPracticePanel = nullptr;
    // One window a practice class: its panel, heading and grid.
    struct TPracticeByClass {
        TtvStringGrid* StringGrid = nullptr;
        std::shared_ptr<TtvTextCells> Cells;
        QWidget* HeadingPanel = nullptr;
        QLabel* Heading = nullptr;
        bool Shown = true;
    };
    QList<TPracticeByClass> PracticeByClassWindow;
    QStatusBar* RunRaceStatusBar = nullptr;
    QList<QLabel*> StatusPanels;
    QMenu* AddLapsPopupMenu = nullptr;
    QMenu* LessLapsPopupMenu = nullptr;
    QMenu* BlackFlagPopupMenu = nullptr;
    QMenu* BummerPopupMenu = nullptr;
    QPointer<TCustomDialogForm> SuperPolePromptForm;
};

// The operator's race screen; null while none is open.
extern QPointer<TRunRaceForm> RunRaceForm;
// The race screens on further monitors; null while not in use.
extern QPointer<TRunRaceForm> MultipleMonitorsNormalRaceForm;
extern QPointer<TRunRaceForm> MultipleMonitorsSimpleRaceForm;

// The race screen's caption while it opens.
inline const QString RunRaceFormCaption = QStringLiteral("Running a Race");
