#pragma once
// The meeting setup screen, where a meeting's race rows, entries and running order are set up
// and corrected while the meeting runs. It edits RaceData, RaceEntries and OverallRaces in
// place: OK and Save write the entries file, Cancel reads it back. One window class serves the
// ordinary modeless screen (SetupMeetingsForm) and the modal screen that edits one entry
// (DriverOnlyForm, drivers page only).

#include "kit/tvFormScreen.h"
#include "setup/RunningOrder.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QString>
#include <QStringList>
#include <cstdint>

class QAction;
class QBoxLayout;
class QBrush;
class QColor;
class QPoint;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QToolBar;
class QWidget;
class TDriversPage;
class TGridRowDrag;
class TtvComboBoxHistory;
class TRaceClassDatabasePanel;
class TRaceRowEditor;
class TRunningOrderPage;
class TtvEdit;
class TtvStringGrid;

// The page the screen opens at; OK keeps the page last shown, a new meeting sets the first.
extern int SetupPageIndex;
inline constexpr int SetupRaceDataPage = 0;
inline constexpr int SetupDriversPage = 1;
inline constexpr int SetupRunningOrderPage = 2;

// The race row and driver slot the screen shows; any part that sends the operator to a race row
// or an entry sets them.
extern uint16_t ScreenRaceNumber;
extern uint16_t ScreenDriverNumber;
// OverallRaceNumber when the screen was made, or the race the meeting moved on to when a race
// ended while it was open; Cancel and the closing go back to it.
extern uint16_t KeptOverallRaceNumber;
// Set by OK just before it closes the screen: the closing is then allowed.
extern bool SetupClosingByOk;
// Set by OK when the screen had changes; read when the driver database is offered an update.
extern bool EntriesChanged;
// Set when an entry field that the driver database also keeps was edited.
extern bool DatabaseFieldsChanged;

// ---- The rules behind the screen ----

// True while a race holds the meeting (RaceRunningState 1 race running, 2 its results open, 5
// its after-race tasks pending), or with AssumeRace.
bool RaceRunningRestricts(bool AssumeRace);
// The class of the race at OverallRaceNumber, trimmed and in upper case; empty when none.
QString RunningRaceClass();
// True when race row Row belongs to the class of the race at OverallRaceNumber while a race
// holds the meeting: its settings may not change then.
bool RaceRowLocked(int Row, bool AssumeRace);
// The races grid: per named race row its class and group, duration, heats, finals and drivers.
QList<QStringList> RaceListRows();
// The question of OK after problems were found: what was found, a line each, then whether to
// leave all the same.
QString ExitAnywayQuestion(const QStringList& Found);
// The colours of a cell of the screen's grids: the selected line in the highlight colours, the
// other lines in the field colours (their first column too, which the grid would draw as a
// heading in the frame's colours), the headings with text that reads on them.
void SetupGridCellColours(const TtvStringGrid* Grid, int Row, bool Selected, QBrush& Brush, QColor& FontColour);


class TSetupMeetingsForm : public TtvFormScreen {
    Q_OBJECT

public:
    explicit TSetupMeetingsForm(QWidget* Parent = nullptr);

    // The race row and driver slot the driver-only screen edits, set by its maker first.
    uint16_t RaceNum = 1;
    uint16_t DriverNum = 1;

    // Prepares the screen (see ShowMeetingsScreen).
    bool Prepare(bool DriverOnly, bool SortPreview);
    // Redraws the screen after the meeting's tables changed; SetChanged counts a change.
    void RefreshMeetingScreen(bool SetChanged);
    // The drivers page's database tree, rebuilt from the database.
    void RefreshDatabaseTree();
    // The race data page's race class database list, filled from the database.
    void FillRaceClassDatabase();
    // Clears every entry's owed flag once the operator agrees.
    void ClearOwedFlagClick();
    // Shows the ID#1 and ID#3 commands only where the settings use those numbers.
    void ShowIdentifierCommands();
    // Which commands the page shown offers for race row DataRace (nothing for 0).
    void MeetingsToolBarAccess(int DataRace);
    // Locks what a running race forbids (with AssumeRace as if a race ran), or frees it again.
    void SetupRaceDataIfRaceRunning(bool AssumeRace);
    // The race row editor and the drivers page show race row Row.
    void FocusRaceRow(int Row);
    int CurrentPage() const;
    // Changes the page, as the tabs do; false when the change was refused.
    bool SelectPage(int Page);
    bool IsDriverOnly() const { return FDriverOnly; }
    // True when the screen was last prepared on a loaded meeting (not the no-meeting panels).
    bool ShowsMeeting() const { return FShowsMeeting; }
    // Brings the open screen forward as it stands: what it holds, its page and its changes stay.
    void BringForward();

    // ---- Commands ----
    void NewMeetingToolButtonClick(bool NewMeeting);
    void ReloadLastMeetingClick();
    void CopyOldEntriesClick();
    void RollbackDataMenuClick();
    void NewCreateTimeClick();
    void SaveButtonClick();
    // When the entries cannot be saved (their file was damaged at loading), tells the user so and
    // offers to save the meeting into another folder, to keep the screen open or, AtExit, to exit
    // without saving; true when the caller may go on (saved elsewhere, or exit chosen).
    bool SettleRefusedSave(bool AtExit);
    void OkButtonClick();
    void CancelButtonClick();
    // Race rows: append, insert, delete, a new group of the focused class, copying settings to
    // later rows, the enduro layout, the next or previous row (Step +1 / -1) and the running order
    // rebuilt from the rows.
    void CreateNewRaceLabelClick();
    // "New Practice" and "All Practice" on the race data page (and in the drivers menu).
    void NewPracticeButtonClick();
    void AllPracticeButtonClick();
    // The face of the race data and drivers pages for the selected row: a controlled practice
    // hides the group controls, "New Group" and the driver set-up menu, and locks its entries.
    void SetupPracticeScreen();
    void InsertRaceMenuClick();
    void DeleteRaceMenuClick();
    void NewGroupButtonClick();
    void CopyRaceDataClick();
    void EnduroToolButtonClick();
    void NextRaceClick(int Step);
    void ResetButtonClick();
    // Quick set of every finals-run row's heats (Finals: finals) count to the value beside it.
    void QuickSetClick(bool Finals);
    void GroupFinalsClick();
    // The race row a drag may drop on at Pos of the races grid, or NoDropRow.
    int MeetingRacesCheckIfDropOk(const QPoint& Pos) const;
    // Ends a race-row drag over DropRow: the focused row moves there when the drop is allowed,
    // and the focus goes back to row 1.
    void RaceRowDropped(int DropRow);
    // A race row dragged in the races grid: the press starts the drag timer (DBDragDropDelay),
    // its firing shows the drag window (state 2), the release over another row moves the row.
    int RaceDragState() const;
    QTimer* RaceDragTimer() const;
    QLabel* RaceDragWindow() const;
    void RaceDragTimerFired();
    // The running-order page: the selected entry deleted or run twice, an entry dragged from
    // grid row From onto grid row To.
    // Copies the focused field of the race row or running-order entry shown to rows the
    // operator picks.
    void MultiEditClick();
    void OverallRowDropped(int From, int To);
    // Race rows from the race class database: the selected classes ("Paste selected"), the class
    // double-clicked; the panel docked on the other side.
    void PasteRaceButtonClick();
    void RacesDatabaseListDblClick();
    void DockDBPanelLabelClick();
    bool RaceDatabaseDockedRight() const;

    // Runs for every change counted on the screen: the running order follows the heats and
    // finals counts of the race rows.
    void OnRaceDataChange();
    // The focused row's race method goes to the other rows of its class.
    void FollowClassMethod();

protected:
    void FormClose(TCloseAction& Action) override;
    bool FormKeyDown(QKeyEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    void BuildMenus();
    void BuildToolBar();
    void BuildPages();
    void BuildRaceDataPage(QWidget* Page);
    QWidget* BuildEnduroPanel(QWidget* Parent);
    void BuildDriversPage(QWidget* Page);
    void BuildRunningOrderPage(QWidget* Page);
    QAction* AddCommand(QMenu* Menu, const QString& Name, const QString& Caption);
    QAction* AddToolButton(const QString& Name, const QString& Caption);
    // "Delete Drivers with Zero Fees..." and the "Del 0" button.
    void DeleteDriverZeroFeeClick();
    QMenu* SortPopupMenu = nullptr;
    void SetCaptions();
    void FillRacesGrid();
    // A field of the focused race row was left: its line in the races grid shows what it holds,
    // and the commands that depend on the row's settings follow them.
    void RaceRowFieldLeft();
    void FillDriversGrid();
    void FillRunningOrderGrid();
    void BindRaceRowEditor();
    // The totals line of the page shown.
    void ShowSetupTotals();
    // The meeting's folder and description above the pages; blank while no meeting is loaded.
    void ShowMeetingIdentity();
    void PageChanging(int Page);
    // OK's verification and saving; true when the screen may be left.
    bool ApplyMeetingSetup();
    bool SelectedRowIsPractice() const;
    // The race data page of an enduro: one race, no row, group or round commands.
    void ShowEnduroFace();
    // The quick set of heats and finals: on the race data page of a meeting that is not an enduro.
    void ShowNumberRoundsPanel();
    void RaceGridPressed();
    void RaceGridReleased(const QPoint& Pos);
    TGridRowDrag* FRaceDrag = nullptr;
    // The "Discard changes" question when a meeting with unsaved changes is shown; false to stop.
    bool MayDiscardChanges();
    // The screen set up afresh on the meeting now loaded.
    void PrepareAfresh();

    bool FDriverOnly = false;
    bool FShowsMeeting = false;
    // How much docking the class database on the right widened the screen (the work area may
    // have given less than the panel's width); docking it back takes as much off again.
    int FDockWidening = 0;
    bool FClosingByCancel = false;
    bool FChangingPage = false;
    int FShownPage = SetupRaceDataPage;

    QToolBar* SetupMeetingsToolBar = nullptr;
    QWidget* SetupMeetingTopControlBar = nullptr;
    QWidget* TopPanel = nullptr;
    TtvComboBoxHistory* MeetingDescriptionComboBox = nullptr;
    QLabel* DirectoryLabel = nullptr;
    QLabel* NoMeetingLoadedWarningLabel = nullptr;
    QLabel* NoSetupPanel = nullptr;
    QTabWidget* MeetingPageControl = nullptr;
    QWidget* RaceDataTabSheet = nullptr;
    QWidget* DriversTabSheet = nullptr;
    QWidget* MeetingTabSheet = nullptr;
    QWidget* NumberRoundsPanel = nullptr;
    QWidget* EnduroPanel = nullptr;
    QLabel* InfoLabel = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

    TtvStringGrid* SetupMeetingRaceList = nullptr;
    QScrollArea* ClassScrollBox = nullptr;
    QWidget* ClassEditor = nullptr;
    QWidget* GroupHolderPanel = nullptr;
    QPushButton* NewPracticeButton = nullptr;
    QPushButton* AllPracticeButton = nullptr;
    TRaceRowEditor* RaceRowEditor = nullptr;
    TtvEdit* GroupEdit = nullptr;
    QPushButton* NewGroupButton = nullptr;
    QPushButton* NewRaceButton = nullptr;
    QPushButton* QuickSetHeatsLabel = nullptr;
    QPushButton* QuickSetFinalsLabel = nullptr;
    TRaceClassDatabasePanel* RacesDatabasePanel = nullptr;
    QWidget* DatabaseLeftHolderPanel = nullptr;
    QWidget* DatabaseRightHolderPanel = nullptr;
    QBoxLayout* RaceDataLayout = nullptr;

    TDriversPage* DriversPage = nullptr;
    QLabel* DriversRaceLabel = nullptr;
    QLabel* NoAccessToDriverDataPanel = nullptr;

    TRunningOrderPage* RunningOrderPage = nullptr;
};

// The ordinary screen; empty while it is closed.
extern QPointer<TSetupMeetingsForm> SetupMeetingsForm;
// The driver-only screen, made by the all-driver-data grid, which sets its RaceNum and DriverNum.
extern QPointer<TSetupMeetingsForm> DriverOnlyForm;

// Opens and prepares the screen at SetupPageIndex (prepares the open one again, keeping the
// changes it counted: a caller that replaced the meeting clears them first). DriverOnly shows
// DriverOnlyForm modally; true only when it was closed with OK. SortPreview offers the sorted
// entries with "Save Sort" and "Cancel Sort", already counted as changed.
bool ShowMeetingsScreen(bool DriverOnly, bool SortPreview);

// The main window's meeting setup command: an open screen comes forward as it stands, with what
// it holds and the changes it counted (OK saves them, Cancel asks before it drops them); a
// closed one, or one showing no meeting while one is loaded now, is opened and prepared.
void OpenMeetingsScreen();
