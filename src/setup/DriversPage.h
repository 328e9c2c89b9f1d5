#pragma once

#include <memory>
// The drivers page of the meeting setup screen: the race rows, the entries grid of the race row
// shown, the details of the selected entry bound to RaceEntries, navigation, the moving of
// entries (insert, delete, cut, copy, paste, drag) and quick entry. The cursors are
// ScreenRaceNumber and ScreenDriverNumber; the page works on whichever screen made it.

#include "kit/tvAutoArrays.h"

#include <QPoint>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QString>
#include <QWidget>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TEntryFeePanel;
class TDriverFrequencyPanel;
class TPreferences;
class TSetupMeetingsForm;
class TtvCheckBox;
class TtvComboBox;
class TtvDatabaseComboBox;
class TtvEdit;
class TtvSpinButton;
class TtvStringGrid;

// One flag per slot of the race shown: its frequency clashes with another entry of that race.
extern TResizeBoolean DriverClashFlags;
// The database driver chosen in the quick-entry panel (-1: none).
extern int QuickEntryDatabaseDriver;
// The class last chosen in the quick-entry panel, its position + 1.
extern int QuickEntryRaceItem;
// 0 idle, 1 pressed (the start timer runs), 2 dragging, 10 the next press starts no drag.
extern uint16_t DriverDragState;

class TSetupDatabaseControls;

// What the drivers page shows by the view settings.
struct TDriversPageView {
    bool ID1 = false;
    bool ID2 = false;
    bool ID3 = false;
    bool Club = false;
    bool Skill = false;
    // The decoder's transponder number with its history, and the RC4 decoder's car id.
    bool Transponder = false;
    bool CarId = false;
    // The older serial decoder ('S') shows the slot's number in place of a transponder number.
    bool SerialDecoderSlot = false;
    // "Disq from DPS" and the other-class controls.
    bool DriverPointScores = false;
    bool SendResultsByEmail = false;
    bool QuickEntry = false;
    bool Database = false;
    bool operator==(const TDriversPageView&) const = default;
};
TDriversPageView DriversPageView(const TPreferences& Preferences);
// "AMB serial/AMB Interface #" with the digit the serial decoder gives slot Slot (1 to 10), or
// that it has none for the slots above 10.
QString SerialDecoderSlotText(int Slot);

class TDriversPage : public QWidget {
public:
    TDriversPage(TSetupMeetingsForm* Form, QWidget* Parent);
    ~TDriversPage() override;

    // Rebuilds the race list and the entries grid of ScreenRaceNumber and selects the
    // remembered slot (the next flagged one when it is N/A).
    void SetupMeetingDriversList();
    // Makes Slot the selected entry and binds every field of the details to it.
    void MeetingDriversStringGridSelectCell(int Slot);
    void ShowEntriesTotals(int Row);
    // Shows the fields, panels and commands the view settings ask for, and hides the others.
    void ApplyViewSettings();
    void UpdateNumCompetedMeetingsLabel();
    void SetupQuickRacesComboBox();
    void SetupPasteBufferMenu();
    // "Database Paste at last flag" is offered only while the race shown has an empty slot.
    void CheckDatabasePasteButtons();

    // ---- Commands ----
    void NextDriverToolButtonClick();
    void PrevDriverToolButtonClick();
    void NextRaceDriversToolButtonClick();
    void PrevRaceDriversToolButtonClick();
    void NextEntryToolButtonClick();
    void InsertDriverButtonClick();
    void DeleteDriverClick();
    void CutButtonClick();
    void CopyButtonClick();
    // Item: the paste menu's item (-1: the button or the right-click command).
    void PasteFromBufferClick(int Item = -1);
    void QuickDriverPasteButtonClick();
    // A quick-entry look-up box committed: its chosen database driver is the one to paste.
    void QuickLookupDatabaseComboBoxExit(TtvDatabaseComboBox* Box);
    void QuickSelectRaceComboBoxChange(int Index);
    void DriverPromotedLabelClick();
    // "Christmas Tree Promote" ('C'), "Bump Ups Promote" ('B'), "Super Pole Promote" ('S').
    void PromoteDriversMenuClick(QChar Kind);
    void TimePromoteDriversMenuClick();
    // The main menu's "Driver Setup": this page, once race row 1 has a class.
    void DriverSetupMenuClick();

    // ---- Look-ups and searches ----
    // A name or ID#1 look-up box committed: a picked database driver is pasted into the slot,
    // a typed text is stored as it is.
    void LookupDatabaseComboBoxExit(TtvDatabaseComboBox* Box);
    void SearchEntriesComboBoxOnSelect();
    void SearchDatabaseComboBoxOnSelect();
    void ID2EditExit();
    // The selected MyLaps history line becomes the entry's transponder and car id.
    void PasteAMBrcHistoryButtonClick();
    // "GetMyLaps" and the menu's "Open AMBrc Gathering...": the next transponder the decoder
    // reads becomes the selected entry's.
    void OpenAMBrcGatheringClick();
    // Speaks the spoken name, or the name when there is none.
    void TestDriversSoundButtonClick();
    // The database window on the entry's driver; message 69 when the name is not there.
    void DatabaseMaintenanceQuickLinkClick();
    // The preferences at "International", then the ID2 list refilled.
    void ID2QuickLinkLabelClick();
    // The preferences at Page, then the screen refreshed (counted as a change or not).
    void OpenPreferencesAt(const QString& Page, bool Changed);

    // ---- The database tree ----
    void SetupDatabaseDriverTree();
    void CollapsedButtonClick();
    // The database window, then the tree and the race page's database classes refilled.
    void EditDatabaseLabelClick();
    void DriverListBoxClick();
    void MeetingDriversDatabaseListDblClick();
    // "Database Paste" into the first empty flagged slot; at last flag: the slot of the flag kept
    // with the driver's class.
    void PasteButtonClick(bool AtLastFlag);
    // Where a database driver dragged to Pos (page co-ordinates) would go: minus a race row, a
    // slot of the grid, or NoDropRow.
    int MeetingDriversDatabaseCheckIfDropOk(const QPoint& Pos) const;
    // The selected database driver dropped with the drop test's answer.
    void DatabaseDriverDropped(int Drop);

    // ---- Drags ----
    // Where an entry dragged to Pos (page co-ordinates) would go: a race row (above 0), minus a
    // slot of the grid, or NoDropRow.
    int MeetingDriversCheckIfDropOk(const QPoint& Pos) const;
    // The race shown on the page selected in the race list again (after a drag showed another).
    void SelectScreenRaceInList();
    // The entry at the selected slot dropped with the drop test's answer.
    void EntryDropped(int Drop);

    // The frequencies of the selected entry and the frequency commands.
    TDriverFrequencyPanel* FrequencyPanel = nullptr;

    // A controlled practice takes its drivers from the races it includes: while one is shown its
    // own entries cannot be typed, pasted or dragged in, and Notice lies over the driver data.
    // The race lists and the paging stay, to choose another race.
    void LockDriverData(bool Locked, QWidget* Notice);
    bool DriverDataLocked() const { return FDriverDataLocked; }

    // The drag in progress: the timer that starts it (an entry of the grid, or a database driver
    // of the tree) and its window.
    QTimer* DragTimer() const { return FDragTimer; }
    QLabel* DragWindow() const { return FDragWindow; }
    void DragTimerFired();
    void TreeDragTimerFired();

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    void PlaceDriverDataNotice();
    QWidget* FGridArea = nullptr;
    QWidget* FDatabaseArea = nullptr;
    QWidget* FDetailsArea = nullptr;
    QWidget* FDriverDataNotice = nullptr;
    bool FDriverDataLocked = false;
    // The scroll area the page is shown in, watched so that the notice's text stays in view.
    QPointer<QScrollArea> FNoticeScroller;
    void Navigate();
    // A look-up box added to Form under Caption; committing it runs Exit.
    TtvDatabaseComboBox* AddLookupBox(QFormLayout* Form, const char* Name, const QString& Caption, uint16_t Kind,
                                      void (TDriversPage::*Exit)(TtvDatabaseComboBox*));
    int QuickEntryFirstRow() const;
    // The other-class list shows the class mark of the quick-entry driver's record for the class.
    void ShowQuickOtherClass();
    // Both other-class lists: "(none)", then the other classes, item n other class n.
    void FillOtherClassLists();
    void ShowUserWords();
    // The transponder numbers the database keeps for the entry's driver.
    void FillMyLapsHistory(int Row, int Slot);
    void BuildGrid(QWidget* Holder);
    void BuildDetails(QWidget* Holder);
    void FillRaceList();
    void GridPressed();
    void GridReleased(const QPoint& Pos);
    void BuildDatabasePanel(QWidget* Holder);
    // What lies under Pos (page co-ordinates): a race row of the list that takes drops, or a slot
    // of the grid (flags not tested); neither elsewhere.
    struct TDropPlace {
        int Row = 0;
        int Slot = 0;
    };
    TDropPlace DropPlace(const QPoint& Pos) const;
    bool DropIntoPractice(const TDropPlace& Place) const;
    // The pointer moved to Pos (page co-ordinates) while an entry (or, FromDatabase, a database
    // driver) is dragged: the drag window follows it and the cursor tells whether it may drop.
    void DragMoved(const QPoint& Pos, bool FromDatabase);
    // The drag window shows Text under the pointer; the drag runs.
    void ShowDragWindow(const QString& Text);
    void StartDragTimer(int DelayMs, void (TDriversPage::*Fired)());
    void TreePressed();
    void TreeReleased(const QPoint& Pos);
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    // The operator's commit of the focused field before a command.
    void Commit(bool Disconnect);
    // A detail edit left, its value stored: the grid redrawn when it shows the field, and the
    // database record given the changed value where the setting asks for it.
    using TEntryFieldShown = bool TPreferences::*;
    using TEntryFieldStore = void (*)(int Record, int Row, int Slot);
    void EntryFieldExit(TtvEdit* Field, TEntryFieldShown Shown, TEntryFieldStore Store);
    void StoreInDatabase(TEntryFieldStore Store, bool Changed, int Row, int Slot);

    TSetupMeetingsForm* FForm;
    QListWidget* MeetingDriversRaceListBox = nullptr;
    TtvStringGrid* MeetingDriversStringGrid = nullptr;
    QLabel* DriverNameHeadingLabel = nullptr;
    QLabel* TotalLabel = nullptr;
    QLabel* UnpaidLegendLabel = nullptr;
    QLabel* NumCompetedMeetingsLabel = nullptr;
    QLabel* DriverHasRacedLabel = nullptr;
    QLabel* PBLabel = nullptr;
    QLabel* PBDLabel = nullptr;
    QPushButton* DriverPromotedLabel = nullptr;
    QToolButton* PasteFromBufferButton = nullptr;
    QMenu* PastePopupMenu = nullptr;
    QComboBox* QuickSelectRaceComboBox = nullptr;
    TtvDatabaseComboBox* QuickLookupByNameDatabaseComboBox = nullptr;
    TtvDatabaseComboBox* QuickLookupByIDDatabaseComboBox = nullptr;
    QComboBox* QuickDriverOtherClassComboBox = nullptr;
    TtvComboBox* SetupDriversOtherClassComboBox = nullptr;
    TtvDatabaseComboBox* LookupByNameComboBox = nullptr;
    TtvDatabaseComboBox* LookupByIDDatabaseComboBox = nullptr;
    TtvDatabaseComboBox* SearchEntriesComboBox = nullptr;
    TtvDatabaseComboBox* SearchDatabaseComboBox = nullptr;
    TtvComboBox* ID2ComboBox = nullptr;
    QTreeWidget* MeetingDriversDatabaseList = nullptr;
    QPushButton* CollapsedButton = nullptr;
    QLabel* EditDatabaseLabel = nullptr;
    QLabel* EditDatabaseTextLabel = nullptr;
    QPushButton* DatabasePasteLastFlagButton = nullptr;
    TtvEdit* DriverDetailsEdit = nullptr;
    TtvEdit* DriverClubEdit = nullptr;
    TtvEdit* ID3Edit = nullptr;
    TtvEdit* DriverSkillEdit = nullptr;
    TtvEdit* UserField1Edit = nullptr;
    TtvEdit* AMBrcNumEdit = nullptr;
    QLabel* NonAMBrcLabel = nullptr;
    QPushButton* PasteAMBrcHistoryButton = nullptr;
    QWidget* QuickDriverPanel = nullptr;
    QLabel* QuickExplanationLabel = nullptr;
    QLabel* ClubTransponderLabel = nullptr;
    QWidget* DatabasePanel = nullptr;
    TtvComboBox* AMBrc4CarIDComboBox = nullptr;
    QPushButton* GatherAMBrcButton = nullptr;
    QListWidget* MyLapsHistoryListBox = nullptr;
    TtvSpinButton* DriverSkillSpinButton = nullptr;
    TtvEdit* DriversPhoneticEdit = nullptr;
    TtvEdit* DriverFeeEdit = nullptr;
    TEntryFeePanel* FeePanel = nullptr;
    TtvCheckBox* CheckBoxOwed = nullptr;
    TtvCheckBox* CheckBoxDisqDPS = nullptr;
    TtvCheckBox* SendviaEmailCheckBox = nullptr;
    QPointer<QTimer> FDragTimer;
    // The press after a double-click on the tree starts no drag.
    bool FTreeDoubleClicked = false;
    bool FTreeDragging = false;
    QPointer<QLabel> FDragWindow;
    bool FFilling = false;
    // A calculation changed fees while an entry was being bound: the grid's lines are
    // written again once the binding is done.
    bool FGridLinesStale = false;
    // What the database pastes read of this page: the tree's selected node.
    std::unique_ptr<TSetupDatabaseControls> FDatabaseControls;

    // The panels that turn yellow or red with the meetings-competed warning.
    QWidget* DriverHolderPanel = nullptr;
};
