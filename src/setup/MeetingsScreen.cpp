/*
 * Runs the meeting setup window: it builds the menus, tool bar and three pages, binds their
 * controls to the shared race, entries and running-order tables, and carries the commands out on
 * those tables. A typical command commits the active edit, calls a setup function and ends in
 * RefreshMeetingScreen. ScreenRaceNumber and ScreenDriverNumber hold the focus the pages share.
 * Prepare has to run before the window is used, and again when another meeting replaces the
 * tables. Leaving goes through ApplyMeetingSetup or CancelButtonClick, after which FormClose
 * settles the next race.
 */
#include "setup/MeetingsScreen.h"
#include "kit/tvColours.h"
#include "setup/OnlineEntriesForm.h"

#include "decoder/TransponderTest.h"
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvComboBoxHistory.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDatabaseComboBox.h"
#include "kit/tvDialogs.h"
#include "kit/tvFolderChooser.h"
#include "kit/tvEdit.h"
#include "kit/tvLinkLabel.h"
#include "kit/tvLog.h"
#include "kit/tvSplitter.h"
#include "kit/tvStringGrid.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvWindowUtilities.h"
#include "kit/tvTranslation.h"
#include "kit/tvUtilities.h"
#include "model/EntriesFile.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/MainScreenView.h"
#include "model/DataLinesAndTexts.h"
#include "model/Rollback.h"
#include "model/ShellServices.h"
#include "output/OutputDestination.h"
#include "results/FrequencyClash.h"
#include "setup/ApplySetup.h"
#include "setup/DriverDatabaseOperations.h"
#include "setup/DriverFrequencyPanel.h"
#include "setup/DriverSlots.h"
#include "setup/DriversPage.h"
#include "setup/GridRowDrag.h"
#include "setup/Frequencies.h"
#include "setup/MeetingFolder.h"
#include "setup/MeetingSetupServices.h"
#include "setup/MeetingTemplateDialog.h"
#include "setup/MeetingTemplates.h"
#include "setup/MultiEdit.h"
#include "setup/RaceClassDatabasePanel.h"
#include "setup/RaceRowEditor.h"
#include "setup/EditTreasurerDataForm.h"
#include "setup/EntryFees.h"
#include "setup/EntrySorting.h"
#include "setup/FrequencyListForm.h"
#include "setup/PracticeSetup.h"
#include "setup/VerifyEntryFeesDialog.h"
#include "setup/RaceRows.h"
#include "setup/RunningOrder.h"
#include "setup/RunningOrderPage.h"
#include "setup/ScreenWords.h"
#include "setup/TestMeeting.h"
#include "setup/TurnDialFrequency.h"
#include "setup/TreasurerReport.h"

#include <QCloseEvent>
#include <algorithm>
#include <functional>
#include <tuple>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QCursor>
#include <QTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPoint>
#include <QPushButton>
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

// The page Prepare opens on. OK stores the page being left here, a new or loaded meeting puts it
// back to race data, and a reload borrows it for one Prepare so that the present page stays.
int SetupPageIndex = SetupRaceDataPage;
// The focused race row, counted from 1. The row editor is bound to it, the drivers page shows its
// drivers, and the insert, delete, group and copy commands act on it.
uint16_t ScreenRaceNumber = 1;
uint16_t ScreenDriverNumber = 1;
// The next race as it stood when the window was made or a meeting was loaded into it. Cancel
// restores it after reading the entries again, and FormClose compares with it to see whether setup
// has moved the next race.
uint16_t KeptOverallRaceNumber = 0;
// Set once OK has gone through, so that closeEvent does not apply the setup a second time. Prepare
// clears it for the next round.
bool SetupClosingByOk = false;
bool EntriesChanged = false;
bool DatabaseFieldsChanged = false;

// A QPointer becomes null by itself when its form is destroyed, which is why OpenMeetingsScreen
// can test it after the window has gone.
QPointer<TSetupMeetingsForm> SetupMeetingsForm;
QPointer<TSetupMeetingsForm> DriverOnlyForm;

namespace {

// "The "pointer" to next race to be run has been changed to "
constexpr int NoticeNextRaceChanged = 12;
const QString DriverOnlyName = QStringLiteral("DriverOnlyForm");

const QString NoMeetingSetUp = QStringLiteral("No meeting has been setup.\r\nUse \"New\" or \"Load\" to setup a meeting");

// A name in row 1 is the sign of a meeting worth keeping: without it PageChanging holds the
// operator on the page and FormClose marks the meeting as not loaded.
bool FirstRaceNamed() { return !RaceData->Name.GetValue(1).trimmed().isEmpty(); }

// "Import" and "Reimport": the entries change under the database window, so not while it is open.
void ImportOnlineEntriesClick(bool Again)
{
    if (!SetupServices().CheckCommandRequirement(QLatin1Char('4'), 0))
        return;
    if (Again)
        ReImportFromOnlineEntries();
    else
        ImportFromOnlineEntries();
}

// Counts the filled slots instead of looking for the last one, so gaps do not matter: names in
// slots 1, 2 and 5 give 3. A name of blanks counts as empty.
int DriversInRow(int Row)
{
    int Drivers = 0;
    for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot)
        if (!RaceEntries->Name.GetValue(Row, Slot).trimmed().isEmpty())
            ++Drivers;
    return Drivers;
}

// A blank group adds nothing to the name: class "Stock" with group B reads "Stock B", and with a
// space as its group just "Stock".
QString ClassAndGroup(int Row)
{
    const QChar Group = RaceData->Group.GetValue(Row);
    return RaceData->Name.GetValue(Row).trimmed() + (Group == QLatin1Char(' ') ? QString() : QStringLiteral(" ") + Group);
}

// Every control inside Holder (not Holder itself).
void EnableChildren(QWidget* Holder, bool Enabled)
{
    // findChildren searches the whole tree below Holder, so nested controls are switched as well.
    // A state set on a single child before this call is overwritten, so finer rules have to be
    // applied afterwards.
    for (QWidget* Child : Holder->findChildren<QWidget*>())
        Child->setEnabled(Enabled);
}

// Row 0 holds the headings, so Rows[0] lands in grid row 1. One line is kept below the headings
// even without data: no rows give a row count of 2 with row 1 blanked, three rows give 4.
void MeetingsScreenFillGrid(TtvStringGrid* Grid, const QStringList& Headings, const QList<QStringList>& Rows)
{
    Grid->SetColCount(int(Headings.size()));
    Grid->SetRowCount(std::max<int>(2, int(Rows.size()) + 1));
    Grid->SetFixedRows(1);
    Grid->SetRows(0, Headings);
    for (int Row = 1; Row < Grid->RowCount(); ++Row)
        Grid->SetRows(Row, Row <= Rows.size() ? Rows[Row - 1] : QStringList(Headings.size(), QString()));
}

}  // namespace

// ---- The rules behind the screen ----

QString ExitAnywayQuestion(const QStringList& Found)
{
    // The findings stand one to a line, followed by a blank line and the question. With no
    // findings the question stands alone.
    const QString Question = QStringLiteral("Exit anyway?");
    return Found.isEmpty() ? Question : Found.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n") + Question;
}

// AssumeRace puts the running state in place of the live one, so the restrictions can be worked
// out as if a race were on. A race that is finished or has its results closed still restricts.
bool RaceRunningRestricts(bool AssumeRace)
{
    const int State = AssumeRace ? int(RUNNING_RACE) : int(RaceRunningState);
    return State == RUNNING_RACE || State == RUNNING_RACE_FINISHED || State == RUNNING_RESULTS_CLOSED;
}

// Goes from the next race's place in the running order to its race row and from there to the class
// name. Trimming and capitals make it comparable with the other rows however they were typed.
QString RunningRaceClass()
{
    return TrimUpper(RaceData->Name.GetValue(OverallRaces->RacePointer.GetValue(OverallRaceNumber)));
}

// The lock goes by class name and not by row: while group A of a class runs, the row of its group
// B is locked too, and rows with another class name stay open.
bool RaceRowLocked(int Row, bool AssumeRace)
{
    return RaceRunningRestricts(AssumeRace) && TrimUpper(RaceData->Name.GetValue(Row)) == RunningRaceClass();
}

// Gives five cells for a race, in the order of the headings in FillRacesGrid: name, duration,
// heats, finals and drivers. The single enduro line has to keep the same five, or its values would
// stand under the wrong headings.
QList<QStringList> RaceListRows()
{
    QList<QStringList> Rows;
    // An enduro is one race: its team rows are set up on the drivers page, not here.
    if (IsEnduroMeeting())
        return {QStringList{RaceData->Name.GetValue(1), QString::number(RaceData->DefaultHeatTime.GetValue(1)),
                            QStringLiteral("N/A"), QStringLiteral("N/A"), QString()}};
    for (int Row = 1; Row <= NamedRaceRows(); ++Row)
        // A controlled practice takes its drivers from races: its row says from which.
        Rows << QStringList{ClassAndGroup(Row), QString::number(RaceData->DefaultHeatTime.GetValue(Row)),
                            QString::number(RaceData->NumberHeats.GetValue(Row)),
                            QString::number(RaceData->NumberFinals.GetValue(Row)),
                            RaceData->ControlPractice.GetValue(Row) ? PracticeDriversSummary(Row)
                                                                    : QString::number(DriversInRow(Row))};
    return Rows;
}

// The heading keeps the background it came with and has just its text made readable on it. The
// data rows take both colours from the grid's palette, so they follow the theme in use, and the
// text is again checked against its background.
void SetupGridCellColours(const TtvStringGrid* Grid, int Row, bool Selected, QBrush& Brush, QColor& FontColour)
{
    const QPalette& Colours = Grid->palette();
    if (Row < 1) {
        FontColour = ReadableTextOn(Brush.color(), FontColour);
        return;
    }
    const QColor Background = Colours.color(Selected ? QPalette::Highlight : QPalette::Base);
    Brush = QBrush(Background);
    FontColour = ReadableTextOn(Background, Colours.color(Selected ? QPalette::HighlightedText : QPalette::Text));
}

// ---- The window ----

TSetupMeetingsForm::TSetupMeetingsForm(QWidget* Parent) : TtvFormScreen(Parent)
{
    setObjectName(QStringLiteral("SetupMeetingsForm"));
    setWindowTitle(QStringLiteral("Setup, Adjust Meeting"));
    KeptOverallRaceNumber = OverallRaceNumber;
    // The order of these calls matters. BuildToolBar hangs the sort menu made in BuildMenus on its
    // button, and the class database panel used below is made in BuildPages. Menu handlers that
    // need the drivers page reach it through this window at the click, when it is there.
    BuildMenus();
    BuildToolBar();
    BuildPages();
    // After the drivers page: the class questions come here, the tree questions go on to it.
    RacesDatabasePanel->InstallControls([this] { return RaceRowEditor->LookUpDatabaseClass(); });
    // Wide enough for the drivers page and the race row's settings beside the grid, so neither
    // scrolls sideways; a smaller screen shrinks it when it is placed.
    resize(1300, 700);
}

// The object name is more than a label: captions, visibility and enabling are set later by looking
// actions up under it. Those lookups pass over a name they do not find, so a renamed command would
// drop out of the restrictions without a sign.
QAction* TSetupMeetingsForm::AddCommand(QMenu* Menu, const QString& Name, const QString& Caption)
{
    QAction* Action = Menu->addAction(Caption);
    Action->setObjectName(Name);
    return Action;
}

QAction* TSetupMeetingsForm::AddToolButton(const QString& Name, const QString& Caption)
{
    QAction* Action = SetupMeetingsToolBar->addAction(Caption);
    Action->setObjectName(Name);
    return Action;
}

void TSetupMeetingsForm::BuildMenus()
{
    QMenuBar* Bar = menuBar();
    const auto TopMenu = [&](const QString& Name, const QString& Caption) {
        QMenu* Menu = Bar->addMenu(Caption);
        Menu->setObjectName(Name);
        // The menu's own action gets the name as well, because the later lookups search for a
        // QAction. Switching "RaceSetupMenu" off in SetupRaceDataIfRaceRunning reaches the whole
        // menu this way.
        Menu->menuAction()->setObjectName(Name);
        return Menu;
    };
    QMenu* Load = TopMenu(QStringLiteral("LoadMeetings"), QStringLiteral("Load Meeting"));
    connect(AddCommand(Load, QStringLiteral("NewMeetingMenu"), QStringLiteral("New Meeting...")), &QAction::triggered, this,
            [this] { NewMeetingToolButtonClick(true); });
    connect(AddCommand(Load, QStringLiteral("LoadOldMeetingMenu"), QStringLiteral("Load old Meeting...")), &QAction::triggered,
            this, [this] { NewMeetingToolButtonClick(false); });
    connect(AddCommand(Load, QStringLiteral("LoadLastMeetingMenu"), QStringLiteral("Load last Meeting...")),
            &QAction::triggered, this, &TSetupMeetingsForm::ReloadLastMeetingClick);
    connect(AddCommand(Load, QStringLiteral("CopyOldEntries"), QStringLiteral("C&opy Entries from Old Meeting...")),
            &QAction::triggered, this, &TSetupMeetingsForm::CopyOldEntriesClick);
    QAction* ImportEntryData = AddCommand(Load, QStringLiteral("ImportEntryData"), QStringLiteral("&Import from Online Entries..."));
    ImportEntryData->setToolTip(QStringLiteral("Imports entries from the Tarvex Online Entry system."));
    connect(ImportEntryData, &QAction::triggered, this, [] { ImportOnlineEntriesClick(false); });
    Load->addSeparator();
    connect(AddCommand(Load, QStringLiteral("SaveSettingsMenu"), QStringLiteral("Save Settings")), &QAction::triggered, this,
            &TSetupMeetingsForm::SaveButtonClick);

    QMenu* Race = TopMenu(QStringLiteral("RaceSetupMenu"), QStringLiteral("Race Setup"));
    // Opening this menu brings the race data page forward, as its commands act on a race row.
    // PageChanging may refuse the move, so the page is tested again before the commands are set
    // for the row.
    connect(Race, &QMenu::aboutToShow, this, [this] {
        if (CurrentPage() != SetupRaceDataPage)
            SelectPage(SetupRaceDataPage);
        // Its items follow the focused row as it is now (its grid method may just have changed).
        if (CurrentPage() == SetupRaceDataPage)
            MeetingsToolBarAccess(ScreenRaceNumber);
    });
    QAction* Date = AddCommand(Race, QStringLiteral("NewCreateTime"), QStringLiteral("Set Meeting Date..."));
    Date->setToolTip(QStringLiteral("Changes the dats used as the meeting date (defaults to creation of meeting data)."));
    connect(Date, &QAction::triggered, this, &TSetupMeetingsForm::NewCreateTimeClick);
    connect(AddCommand(Race, QStringLiteral("NewGroupMenu"), QStringLiteral("New Group")), &QAction::triggered, this,
            &TSetupMeetingsForm::NewGroupButtonClick);
    connect(AddCommand(Race, QStringLiteral("InsertRaceMenu"), QStringLiteral("Insert Race")), &QAction::triggered, this,
            &TSetupMeetingsForm::InsertRaceMenuClick);
    connect(AddCommand(Race, QStringLiteral("DeleteRaceMenu"), QStringLiteral("Delete Race")), &QAction::triggered, this,
            &TSetupMeetingsForm::DeleteRaceMenuClick);
    connect(AddCommand(Race, QStringLiteral("CopyDataMenu"), QStringLiteral("Copy Race Data...")), &QAction::triggered, this,
            &TSetupMeetingsForm::CopyRaceDataClick);
    // Pre-calculated grids: offered with the setting, for a row whose heats use them.
    connect(AddCommand(Race, QStringLiteral("PreCalcGridsMenu"), QStringLiteral("Setup \"PreCalc\" Grids")),
            &QAction::triggered, this, [] {
                LogEnter(QStringLiteral("PreCalcGridsClick"));
                SetupServices().InitCalcGrids();
            });
    // The letter is copied into the handler, so the three items share one promote method and
    // differ in the kind they pass: C, B or S.
    for (const auto& [Name, Caption, Kind] : {std::tuple{"ChristmasTreePromote", "Christmas Tree Promote", u'C'},
                                              std::tuple{"BumpUpsPromote", "Bump Ups Promote", u'B'},
                                              std::tuple{"SuperPolePromote", "Super Pole Promote", u'S'}})
        connect(AddCommand(Race, QString::fromLatin1(Name), QString::fromLatin1(Caption)), &QAction::triggered, this,
                [this, Kind] { DriversPage->PromoteDriversMenuClick(QChar(Kind)); });
    connect(AddCommand(Race, QStringLiteral("ChristmasTreeTimePromote"), QStringLiteral("Christmas Tree Time Promote")),
            &QAction::triggered, this, [this] { DriversPage->TimePromoteDriversMenuClick(); });

    QMenu* Drivers = TopMenu(QStringLiteral("DriverSetupMenu"), QStringLiteral("Setup Drivers"));
    connect(Drivers, &QMenu::aboutToShow, this, [this] { DriversPage->DriverSetupMenuClick(); });
    QMenu* Sort = Drivers->addMenu(QStringLiteral("Sort..."));
    Sort->setObjectName(QStringLiteral("SortMenu"));
    Sort->menuAction()->setObjectName(QStringLiteral("SortMenu"));
    // Made here along with the sort commands, though it is shown by the tool bar: BuildToolBar
    // sets it as the menu of the Sort button.
    SortPopupMenu = new QMenu(this);
    SortPopupMenu->setObjectName(QStringLiteral("SortPopupMenu"));
    // Each sort is in the submenu and in the Sort button's drop-down; the focused edit is
    // committed first so the sort sees what was typed.
    const auto SortCommand = [&](const QString& Name, const QString& MenuCaption, const QString& DropCaption,
                                 const std::function<void()>& Run) {
        // Run is copied into the handler, because the parameter it comes from is gone long before
        // the item is clicked. Both twins of a sort share this handler, so they cannot drift
        // apart.
        const auto Handler = [this, Run] {
            CloseActiveControl(true);
            Run();
        };
        connect(AddCommand(Sort, Name, MenuCaption), &QAction::triggered, this, Handler);
        // The drop-down twin has the same name with "Drop" added, so that the two can be found
        // apart. ShowIdentifierCommands relies on it for "SortByID1MenuDrop" and "SortByID3Drop".
        connect(AddCommand(SortPopupMenu, Name + QStringLiteral("Drop"), DropCaption), &QAction::triggered, this, Handler);
    };
    SortCommand(QStringLiteral("SortDriversRandomly"), QStringLiteral("Sort - Randomly..."), QStringLiteral("Randomly"),
                [] { SortDriversRandomly(); });
    SortCommand(QStringLiteral("SortDriversRearrange"), QStringLiteral("Sort - Rearrange..."), QStringLiteral("Rearrange"),
                [] { SortDriversRearrange(); });
    SortCommand(QStringLiteral("SortDriversFreqResolutionSpread"), QStringLiteral("Sort - Freq Resolution Spread..."),
                QStringLiteral("Freq Res Spread"), [] { SortDriversFreqResolutionSpread(); });
    SortCommand(QStringLiteral("SortDriversBySkill"), QStringLiteral("Sort - by S&kill"), QStringLiteral("by Skill"),
                [] { SortDriversBySkill(); });
    // The argument picks the results to sort by: 0 for the plain command, 1 for before Super Pole
    // and 2 for after it.
    SortCommand(QStringLiteral("SortDriversByResults"), QStringLiteral("&Sort - by Results..."), QStringLiteral("by Results"),
                [] { SortDriversByResults(0); });
    SortCommand(QStringLiteral("SortDriversByResultsBeforeSuperPole"), QStringLiteral("Sort - by Results before Super Pole"),
                QStringLiteral("by Results before Super Pole"), [] { SortDriversByResults(1); });
    SortCommand(QStringLiteral("SortDriversByResultsAfterSuperPole"), QStringLiteral("Sort - by Results after Super Pole"),
                QStringLiteral("by Results after Super Pole"), [] { SortDriversByResults(2); });
    SortCommand(QStringLiteral("SortByID1Menu"), QStringLiteral("Sort - by ID#1 "), QStringLiteral("by ID#1"),
                [] { SortByID1(); });
    SortCommand(QStringLiteral("SortByID3"), QStringLiteral("Sort - by ID#3"), QStringLiteral("by ID#3"), [] { SortByID3(); });
    SortCommand(QStringLiteral("SortDropPractice"), QStringLiteral("Sort - by Practice Results"),
                QStringLiteral("by Practice Results"), [] { SortDriversByPractice(); });
    connect(AddCommand(Drivers, QStringLiteral("AllocateDriversID1"), QStringLiteral("A&llocate Drivers ID1...")),
            &QAction::triggered, this, [this] {
                CloseActiveControl(true);
                AllocateDriversID1();
            });
    connect(AddCommand(Drivers, QStringLiteral("FollowingID"), QStringLiteral("Get Next ID#1")), &QAction::triggered, this,
            [this] {
                CloseActiveControl(true);
                // Both numbers are read at the click and after the commit, so the command works on
                // the driver focused then and not on the one focused when the menu was built.
                FollowingID(ScreenRaceNumber, ScreenDriverNumber);
            });
    connect(AddCommand(Drivers, QStringLiteral("DeleteDriverZeroFee"), QStringLiteral("Delete Drivers with Zero Fees...")),
            &QAction::triggered, this, &TSetupMeetingsForm::DeleteDriverZeroFeeClick);
    connect(AddCommand(Drivers, QStringLiteral("NewPracticeMenu"), QStringLiteral("New Practice")), &QAction::triggered, this,
            &TSetupMeetingsForm::NewPracticeButtonClick);
    connect(AddCommand(Drivers, QStringLiteral("AllPracticeMenu"), QStringLiteral("All Practice")), &QAction::triggered, this,
            &TSetupMeetingsForm::AllPracticeButtonClick);
    connect(AddCommand(Drivers, QStringLiteral("AddToPracticeMenu"), QStringLiteral("Add Driver To Practice")),
            &QAction::triggered, this, [this] {
                CloseActiveControl(true);
                AddToPractice(ScreenRaceNumber, ScreenDriverNumber);
            });
    connect(AddCommand(Drivers, QStringLiteral("OpenAMBrcGathering"), QStringLiteral("Open AMBrc Gathering...")),
            &QAction::triggered, this, [this] { DriversPage->OpenAMBrcGatheringClick(); });
    connect(AddCommand(Drivers, QStringLiteral("VerifyEntryFeesMenu"), QStringLiteral("Verify Entry Fees")),
            &QAction::triggered, this, [] { VerifyEntryFees(); });
    connect(AddCommand(Drivers, QStringLiteral("ClearOwedFlag"), QStringLiteral("Clear all Entry Fee Owed")),
            &QAction::triggered, this, &TSetupMeetingsForm::ClearOwedFlagClick);
    connect(AddCommand(Drivers, QStringLiteral("EditTreasurerReportData"), QStringLiteral("Edit Treasurer Report Data")),
            &QAction::triggered, this, [] { EditTreasurerData(); });

    QMenu* Frequencies = TopMenu(QStringLiteral("FrequenciesMenu"), QStringLiteral("Frequencies"));
    // Takes the panel's method as a pointer and looks the panel up at the click. It could not be
    // captured here, since the drivers page does not exist yet while the menus are built.
    const auto FrequencyCommand = [&](const QString& Name, const QString& Caption,
                                      void (TDriverFrequencyPanel::*Handler)()) {
        // std::invoke rather than (DriversPage->FrequencyPanel->*Handler)(): GCC 12 with the
        // undefined-behaviour sanitizer loads an object reached through members only on the
        // branch for a virtual handler, so that form ran a plain handler on a stale register.
        connect(AddCommand(Frequencies, Name, Caption), &QAction::triggered, this,
                [this, Handler] { std::invoke(Handler, DriversPage->FrequencyPanel); });
    };
    FrequencyCommand(QStringLiteral("ToggleFrequencyDisplayMenu"), QStringLiteral("Toggle Frequency Display"),
                     &TDriverFrequencyPanel::ViewFreqToolButtonClick);
    FrequencyCommand(QStringLiteral("ListAllUsedFrequenciesMenu"), QStringLiteral("List All Used Frequencies"),
                     &TDriverFrequencyPanel::ListSameFrequenciesButtonClick);
    FrequencyCommand(QStringLiteral("ResolveClashesMenu"), QStringLiteral("Resolve Clashes"),
                     &TDriverFrequencyPanel::FreqResolnClick);
    FrequencyCommand(QStringLiteral("RestoreFrequenciesMenu"), QStringLiteral("Restore Frequencies"),
                     &TDriverFrequencyPanel::RestoreFreqsButtonClick);

    QAction* Rollback = Bar->addAction(QStringLiteral("Rollback"));
    Rollback->setObjectName(QStringLiteral("RollbackDataMenu"));
    connect(Rollback, &QAction::triggered, this, &TSetupMeetingsForm::RollbackDataMenuClick);
}

void TSetupMeetingsForm::DeleteDriverZeroFeeClick()
{
    CloseActiveControl(true);
    // DeleteDriversWithZeroFees settles which drivers go and gets the deletion itself as a
    // callback with race row and slot. The active edit is closed first, so a fee just typed is
    // taken into account.
    DeleteDriversWithZeroFees([](int Row, int Slot) { DeleteADriver(uint16_t(Row), uint16_t(Slot), true); });
}

void TSetupMeetingsForm::BuildToolBar()
{
    SetupMeetingsToolBar = new QToolBar(QStringLiteral("SetupMeetingsToolBar"), this);
    SetupMeetingsToolBar->setObjectName(QStringLiteral("SetupMeetingsToolBar"));
    SetupMeetingsToolBar->setMovable(false);
    addToolBar(SetupMeetingsToolBar);
    connect(AddToolButton(QStringLiteral("ImportToolButton"), QStringLiteral("Import")), &QAction::triggered, this,
            [] { ImportOnlineEntriesClick(false); });
    connect(AddToolButton(QStringLiteral("ReimportToolButton"), QStringLiteral("Reimport")), &QAction::triggered, this,
            [] { ImportOnlineEntriesClick(true); });
    connect(AddToolButton(QStringLiteral("WizardButton"), QStringLiteral("Wizard")), &QAction::triggered, this,
            [] { WizardButtonClick(); });
    connect(AddToolButton(QStringLiteral("NewMeetingToolButton"), QStringLiteral("New")), &QAction::triggered, this,
            [this] { NewMeetingToolButtonClick(true); });
    connect(AddToolButton(QStringLiteral("LoadMeetingToolButton"), QStringLiteral("Load")), &QAction::triggered, this,
            [this] { NewMeetingToolButtonClick(false); });
    connect(AddToolButton(QStringLiteral("ReloadLastMeeting"), QStringLiteral("Reload")), &QAction::triggered, this,
            &TSetupMeetingsForm::ReloadLastMeetingClick);
    connect(AddToolButton(QStringLiteral("SaveButton"), QStringLiteral("Save")), &QAction::triggered, this,
            &TSetupMeetingsForm::SaveButtonClick);
    SetupMeetingsToolBar->addSeparator();
    QAction* SortButton = AddToolButton(QStringLiteral("SortToolButton"), QStringLiteral("Sort"));
    // The menu comes from BuildMenus. The button's own click runs SortToolButton, while the named
    // sorts are picked from this drop-down.
    SortButton->setMenu(SortPopupMenu);
    connect(SortButton, &QAction::triggered, this, [this] {
        CloseActiveControl(true);
        SortToolButton();
    });
    connect(AddToolButton(QStringLiteral("DeleteZeroFeeToolButton"), QStringLiteral("Del 0")), &QAction::triggered, this,
            &TSetupMeetingsForm::DeleteDriverZeroFeeClick);
    connect(AddToolButton(QStringLiteral("NewGroupToolButton"), QStringLiteral("New &Grp")), &QAction::triggered, this,
            &TSetupMeetingsForm::NewGroupButtonClick);
    connect(AddToolButton(QStringLiteral("DeleteToolButton"), QStringLiteral("D&elete")), &QAction::triggered, this,
            &TSetupMeetingsForm::DeleteRaceMenuClick);
    connect(AddToolButton(QStringLiteral("MultiEditToolButton"), QStringLiteral("MultiEdit")), &QAction::triggered, this,
            &TSetupMeetingsForm::MultiEditClick);
    connect(AddToolButton(QStringLiteral("RestoreFreqsButton"), QStringLiteral("Restore")), &QAction::triggered, this,
            [this] { DriversPage->FrequencyPanel->RestoreFreqsButtonClick(); });
    connect(AddToolButton(QStringLiteral("EnduroToolButton"), QStringLiteral("Enduro")), &QAction::triggered, this,
            &TSetupMeetingsForm::EnduroToolButtonClick);
    connect(AddToolButton(QStringLiteral("RecalcFeesToolButton"), QStringLiteral("CalcFees")), &QAction::triggered, this,
            [this] {
                // The fees are worked out in the tables behind the controls, so the refresh has to
                // follow to show them. It also marks the form as changed, so that OK saves them.
                AutoCalculateAll();
                RefreshMeetingScreen(true);
            });
    connect(AddToolButton(QStringLiteral("PrintTreasurerToolButton"), QStringLiteral("Treasurer")), &QAction::triggered, this,
            [] { PrintTreasurer(); });
    connect(AddToolButton(QStringLiteral("SaveTemplateToolButton"), QStringLiteral("SaveT'plate")), &QAction::triggered, this,
            [this] {
                // The edit in hand is closed before the dialog opens, so the template is written
                // from what the screen shows. Saving a template leaves the meeting itself alone,
                // so no refresh follows.
                CloseActiveControl(false);
                SaveTemplateCommand();
            });
    connect(AddToolButton(QStringLiteral("LoadTemplateToolButton"), QStringLiteral("LoadT'plate")), &QAction::triggered, this,
            [this] {
                CloseActiveControl(false);
                if (LoadTemplateCommand())
                    RefreshMeetingScreen(true);
            });
}

// Stacks the window from top to bottom: the description line, the two notices for a missing
// meeting, the tab pages, the quick-set counts and the line with OK and Cancel. Notices and pages
// share the middle of the window; Prepare shows the one or the other, depending on whether a
// meeting is loaded.
void TSetupMeetingsForm::BuildPages()
{
    auto* Central = new QWidget(this);
    auto* Layout = new QVBoxLayout(Central);

    TopPanel = new QWidget(Central);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    // Two names for one widget: where Prepare hides SetupMeetingTopControlBar, it is this panel
    // that goes.
    SetupMeetingTopControlBar = TopPanel;
    auto* Top = new QHBoxLayout(TopPanel);
    Top->setContentsMargins(0, 0, 0, 0);
    Top->addWidget(new QLabel(QStringLiteral("Meeting Description"), TopPanel));
    MeetingDescriptionComboBox = new TtvComboBoxHistory(TopPanel);
    MeetingDescriptionComboBox->setObjectName(QStringLiteral("MeetingDescriptionComboBox"));
    MeetingDescriptionComboBox->setMinimumWidth(280);
    Top->addWidget(MeetingDescriptionComboBox);
    DirectoryLabel = new QLabel(TopPanel);
    DirectoryLabel->setObjectName(QStringLiteral("DirectoryLabel"));
    // As plain text a folder name is shown as written, even when it holds characters that Qt would
    // otherwise take for markup.
    DirectoryLabel->setTextFormat(Qt::PlainText);
    // A long folder path is cut at the window's edge rather than widening the window.
    DirectoryLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Top->addWidget(DirectoryLabel, 1);
    Layout->addWidget(TopPanel);

    NoSetupPanel = new QLabel(QStringLiteral("No meeting has been setup. Use \"Load\" or \"New\" from the tool bar "
                                             "above to start setting up a meeting."),
                              Central);
    NoSetupPanel->setObjectName(QStringLiteral("NoSetupPanel"));
    NoSetupPanel->setWordWrap(true);
    Layout->addWidget(NoSetupPanel);
    NoMeetingLoadedWarningLabel =
        new QLabel(QStringLiteral("No Meeting currently loaded - Use New or Load from the Toobar above."), Central);
    NoMeetingLoadedWarningLabel->setObjectName(QStringLiteral("NoMeetingLoadedWarningLabel"));
    NoMeetingLoadedWarningLabel->setAlignment(Qt::AlignCenter);
    NoMeetingLoadedWarningLabel->setStyleSheet(FrameAlertStyleSheet() + QStringLiteral(" font-weight: bold;"));
    // Without a meeting the warning takes the pages' room, centred in it.
    Layout->addWidget(NoMeetingLoadedWarningLabel, 1);

    MeetingPageControl = new QTabWidget(Central);
    MeetingPageControl->setObjectName(QStringLiteral("MeetingPageControl"));
    // The three sheets become tabs in the order race data, drivers, running order. The constants
    // SetupRaceDataPage, SetupDriversPage and SetupRunningOrderPage are used as tab indexes for
    // captions, visibility and page moves, so another order here would make those calls hit the
    // wrong page.
    RaceDataTabSheet = new QWidget;
    RaceDataTabSheet->setObjectName(QStringLiteral("RaceDataTabSheet"));
    DriversTabSheet = new QWidget;
    DriversTabSheet->setObjectName(QStringLiteral("DriversTabSheet"));
    MeetingTabSheet = new QWidget;
    MeetingTabSheet->setObjectName(QStringLiteral("MeetingTabSheet"));
    // The tall pages scroll where the screen is too small for them; OK and Cancel stay below them.
    MeetingPageControl->addTab(ScrollingPage(RaceDataTabSheet), QStringLiteral("Race Data Setup"));
    MeetingPageControl->addTab(ScrollingPage(DriversTabSheet), QStringLiteral("Drivers Setup"));
    MeetingPageControl->addTab(MeetingTabSheet, QStringLiteral("Meeting Setup"));
    BuildRaceDataPage(RaceDataTabSheet);
    BuildDriversPage(DriversTabSheet);
    BuildRunningOrderPage(MeetingTabSheet);
    // Connected after the tabs are in place. Adding the first tab moves the current index from -1
    // to 0, and that signal would otherwise run PageChanging while the pages are still being
    // built.
    connect(MeetingPageControl, &QTabWidget::currentChanged, this, &TSetupMeetingsForm::PageChanging);
    Layout->addWidget(MeetingPageControl, 1);

    NumberRoundsPanel = new QWidget(Central);
    NumberRoundsPanel->setObjectName(QStringLiteral("NumberRoundsPanel"));
    auto* Rounds = new QHBoxLayout(NumberRoundsPanel);
    Rounds->setContentsMargins(0, 0, 0, 0);
    Rounds->addWidget(new QLabel(QStringLiteral("Set all \"Finals\" races to"), NumberRoundsPanel));
    // Two passes, heats first and finals second, make the same edit, button and label with their
    // own names, upper limits and bound values. The edit's name is how QuickSetClick finds it
    // again, and the flag is copied into the button's handler.
    for (const bool Finals : {false, true}) {
        auto* Value = new TtvEdit(NumberRoundsPanel);
        Value->setObjectName(Finals ? QStringLiteral("QuickSetFinalsEdit") : QStringLiteral("QuickSetHeatsEdit"));
        Value->setMaximumWidth(40);
        Value->SetMinValue(1);
        Value->SetMaxValue(Finals ? NumberOfFinalRounds : NumberOfHeatRounds);
        Value->Setup(Finals ? TtvBinding(QuickSetFinalsValue) : TtvBinding(QuickSetHeatsValue), TV_INTEGER_NUMBER);
        Rounds->addWidget(Value);
        auto* Set = new QPushButton(QStringLiteral("Set"), NumberRoundsPanel);
        Set->setObjectName(Finals ? QStringLiteral("QuickSetFinalsLabel") : QStringLiteral("QuickSetHeatsLabel"));
        (Finals ? QuickSetFinalsLabel : QuickSetHeatsLabel) = Set;
        Rounds->addWidget(Set);
        Rounds->addWidget(new QLabel(Finals ? QStringLiteral("mains/finals") : QStringLiteral("rounds/heats"), NumberRoundsPanel));
        connect(Set, &QPushButton::clicked, this, [this, Finals] { QuickSetClick(Finals); });
    }
    Rounds->addStretch(1);
    Layout->addWidget(NumberRoundsPanel);

    auto* Bottom = new QHBoxLayout;
    InfoLabel = new QLabel(Central);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    // As with the folder label, a long text is cut off here and does not widen the window.
    InfoLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Bottom->addWidget(InfoLabel, 1);
    EnduroPanel = BuildEnduroPanel(Central);
    Bottom->addWidget(EnduroPanel);
    OkButton = new QPushButton(QStringLiteral("OK"), Central);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setToolTip(QStringLiteral("Closes the screen and saves changes"));
    CancelButton = new QPushButton(QStringLiteral("Cancel"), Central);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setToolTip(QStringLiteral("Closes the screen and discards changes"));
    connect(OkButton, &QPushButton::clicked, this, &TSetupMeetingsForm::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TSetupMeetingsForm::CancelButtonClick);
    Bottom->addWidget(OkButton);
    Bottom->addWidget(CancelButton);
    Layout->addLayout(Bottom);
    setCentralWidget(Central);
}

QWidget* TSetupMeetingsForm::BuildEnduroPanel(QWidget* Parent)
{
    auto* Panel = new QWidget(Parent);
    Panel->setObjectName(QStringLiteral("EnduroPanel"));
    auto* Line = new QHBoxLayout(Panel);
    Line->setContentsMargins(0, 0, 0, 0);
    Line->addWidget(new QLabel(QStringLiteral("Enduro Drivers per team"), Panel));
    auto* PerTeam = new TtvEdit(Panel);
    PerTeam->setObjectName(QStringLiteral("EnduroPerTeamEdit"));
    PerTeam->setMaximumWidth(40);
    PerTeam->Setup(TtvBinding(EnduroTeamSize), TV_WORD_NUMBER);
    Line->addWidget(PerTeam);
    // A new team size lays the enduro rows out again.
    connect(PerTeam, &TtvEdit::Exited, this, [this, PerTeam] {
        // Nothing is laid out unless the panel shows and the meeting is an enduro. SetupEnduro(1)
        // works from race row 1, which in another kind of meeting is an ordinary race whose
        // settings must stay.
        if (!EnduroPanel->isVisible() || !IsEnduroMeeting())
            return;
        PerTeam->Setup(TtvBinding(EnduroTeamSize), TV_WORD_NUMBER);
        SetupEnduro(1);
        RefreshMeetingScreen(true);
    });
    return Panel;
}

// Lays the page out in three columns: the splitter with the races grid over the class database,
// the row editor with the group controls below it, and a holder on the right that stays hidden
// until the database is docked there. DockDBPanelLabelClick sets the stretch of the first two by
// index, so they must remain items 0 and 1 of this layout.
void TSetupMeetingsForm::BuildRaceDataPage(QWidget* Page)
{
    auto* Layout = new QHBoxLayout(Page);
    RaceDataLayout = Layout;
    // The race class database sits below the races grid, or beside the editor when docked right.
    auto* DatabaseSplitter = new TtvSplitter(Qt::Vertical, Page);
    DatabaseSplitter->setObjectName(QStringLiteral("DatabaseSplitter"));
    // The races grid with the creation commands under it: they take the grid's height, not the
    // editor's, so the screen still fits a laptop's 768 lines.
    auto* RaceListPanel = new QWidget(DatabaseSplitter);
    RaceListPanel->setObjectName(QStringLiteral("RaceListPanel"));
    auto* RaceListColumn = new QVBoxLayout(RaceListPanel);
    RaceListColumn->setContentsMargins(0, 0, 0, 0);
    SetupMeetingRaceList = new TtvStringGrid(RaceListPanel);
    RaceListColumn->addWidget(SetupMeetingRaceList, 1);
    SetupMeetingRaceList->setObjectName(QStringLiteral("SetupMeetingRaceList"));
    // The class name is the row's own text, not a heading: a click on it selects the row as a
    // click on any other column does.
    SetupMeetingRaceList->SetFixedCols(0);
    // The race rows' right-click commands.
    auto* RaceMenu = new QMenu(this);
    RaceMenu->setObjectName(QStringLiteral("RaceRightClickPopupMenu"));
    // The three entries call the same methods as the menus, buttons and links, so their checks,
    // such as the refusal in an enduro, hold here too.
    for (const auto& [Name, Caption, Command] :
         {std::tuple{"NewGroupRaceRightClickMenuItem", "New group for this class", &TSetupMeetingsForm::NewGroupButtonClick},
          std::tuple{"DeleteRaceRightClickMenuItem", "Delete", &TSetupMeetingsForm::DeleteRaceMenuClick},
          std::tuple{"NewRaceRightClickMenuItem", "New (blank) race", &TSetupMeetingsForm::CreateNewRaceLabelClick}}) {
        QAction* Item = RaceMenu->addAction(QString::fromLatin1(Caption));
        Item->setObjectName(QString::fromLatin1(Name));
        connect(Item, &QAction::triggered, this, Command);
    }
    SetupMeetingRaceList->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view Qt reports the position in viewport coordinates, so the viewport and
    // not the grid maps it to the screen. Otherwise the menu would open beside the pointer.
    connect(SetupMeetingRaceList, &QWidget::customContextMenuRequested, this, [this, RaceMenu](const QPoint& Pos) {
        RaceMenu->popup(SetupMeetingRaceList->viewport()->mapToGlobal(Pos));
    });
    DatabaseSplitter->addWidget(RaceListPanel);
    DatabaseLeftHolderPanel = new QWidget(DatabaseSplitter);
    DatabaseLeftHolderPanel->setObjectName(QStringLiteral("DatabaseLeftHolderPanel"));
    auto* LeftHolder = new QVBoxLayout(DatabaseLeftHolderPanel);
    LeftHolder->setContentsMargins(0, 0, 0, 0);
    RacesDatabasePanel = new TRaceClassDatabasePanel(DatabaseLeftHolderPanel);
    LeftHolder->addWidget(RacesDatabasePanel);
    DatabaseSplitter->addWidget(DatabaseLeftHolderPanel);
    // The database panel's height is what the operator sets and finds again at the next opening.
    DatabaseSplitter->SetControlComp(DatabaseLeftHolderPanel);
    // Height is weighted three to two in favour of the races grid.
    DatabaseSplitter->setStretchFactor(0, 3);
    DatabaseSplitter->setStretchFactor(1, 2);
    Layout->addWidget(DatabaseSplitter, 1);
    connect(RacesDatabasePanel, &TRaceClassDatabasePanel::PasteSelectedClicked, this,
            &TSetupMeetingsForm::PasteRaceButtonClick);
    connect(RacesDatabasePanel, &TRaceClassDatabasePanel::ClassDoubleClicked, this,
            &TSetupMeetingsForm::RacesDatabaseListDblClick);
    connect(RacesDatabasePanel, &TRaceClassDatabasePanel::DockClicked, this, &TSetupMeetingsForm::DockDBPanelLabelClick);
    connect(RacesDatabasePanel, &TRaceClassDatabasePanel::HeadingClicked, this, &TSetupMeetingsForm::CreateNewRaceLabelClick);
    // The window's own select handler stays in charge once the grid has had the focus.
    SetupMeetingRaceList->SetUseOwnSelect(true);
    // The focused race row stands out; every line reads.
    SetupMeetingRaceList->OnGetCellColor = [](TtvStringGrid* Grid, int Row, int, TGridDrawState, QBrush& Brush, QFont&,
                                              QColor& FontColour, QChar&) {
        // Selected here means the row of ScreenRaceNumber and not the grid's own current cell,
        // which can differ while a row is dragged over others.
        SetupGridCellColours(Grid, Row, Row == ScreenRaceNumber, Brush, FontColour);
    };
    // The drag helper gets two callbacks: one for the name of the dragged row, read when it is
    // needed, and one that tells whether a position can take the drop. It keeps the state of the
    // drag; the move itself is made in RaceRowDropped.
    FRaceDrag = new TGridRowDrag(
        SetupMeetingRaceList, QStringLiteral("SetupRacesDragForm"), [] { return RaceData->Name.GetValue(ScreenRaceNumber); },
        [this](const QPoint& Pos) { return MeetingRacesCheckIfDropOk(Pos) != NoDropRow; },
        QStringLiteral("SetupMeetingsForm.MeetingRacesStringGridMouseDownContinue"));
    SetupMeetingRaceList->OnSelectCell = [this](TtvStringGrid*, int, int Row, bool&) {
        // While a row is dragged the pointer passes over others: the dragged row stays focused.
        if (FRaceDrag->State() == TGridRowDrag::Dragging)
            return;
        // The heading, the blank filler line and the row already focused are passed over. With two
        // named races, rows 0 and 3 do nothing. Leaving out the focused row spares a needless
        // commit and rebinding when it is selected again.
        if (Row >= 1 && Row <= NamedRaceRows() && Row != ScreenRaceNumber)
            FocusRaceRow(Row);
    };
    // Press and release count for the left button alone, so a right click can open the row menu
    // without starting a drag. Movements are passed on regardless, and the helper weighs them
    // against its own state.
    SetupMeetingRaceList->OnMouseDown = [this](TtvStringGrid*, Qt::MouseButton Button, Qt::KeyboardModifiers, int, int) {
        if (Button == Qt::LeftButton)
            RaceGridPressed();
    };
    SetupMeetingRaceList->OnMouseMove = [this](TtvStringGrid*, Qt::KeyboardModifiers, int X, int Y) {
        FRaceDrag->Moved(QPoint(X, Y));
    };
    SetupMeetingRaceList->SetOnMouseUp([this](TtvStringGrid*, Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
        if (Button == Qt::LeftButton)
            RaceGridReleased(QPoint(X, Y));
    });

    ClassScrollBox = new QScrollArea(Page);
    ClassScrollBox->setObjectName(QStringLiteral("ClassScrollBox"));
    ClassScrollBox->setWidgetResizable(true);
    // Made without a parent: the scroll area takes ownership when setWidget is called below. The
    // editor reaches back to the window through the two callbacks, one for a full refresh and one
    // for the lighter update after a field is left.
    RaceRowEditor = new TRaceRowEditor;
    RaceRowEditor->RefreshScreen = [this](bool SetChanged) { RefreshMeetingScreen(SetChanged); };
    RaceRowEditor->RowFieldLeft = [this] { RaceRowFieldLeft(); };
    ClassEditor = RaceRowEditor;
    ClassScrollBox->setWidget(ClassEditor);

    auto* Right = new QVBoxLayout;
    Right->addWidget(ClassScrollBox, 1);
    GroupHolderPanel = new QWidget(Page);
    GroupHolderPanel->setObjectName(QStringLiteral("GroupHolderPanel"));
    auto* Group = new QHBoxLayout(GroupHolderPanel);
    Group->addWidget(new QLabel(QStringLiteral("Group"), GroupHolderPanel));
    GroupEdit = new TtvEdit(GroupHolderPanel);
    GroupEdit->setObjectName(QStringLiteral("GroupEdit"));
    GroupEdit->setMaximumWidth(40);
    Group->addWidget(GroupEdit);
    // The group letter is part of the row's name in the races grid, however the box is left.
    connect(GroupEdit, &TtvEdit::Exited, this, &TSetupMeetingsForm::RaceRowFieldLeft);
    NewGroupButton = new QPushButton(QStringLiteral("New Group"), GroupHolderPanel);
    NewGroupButton->setObjectName(QStringLiteral("NewGroupButton"));
    Group->addWidget(NewGroupButton);
    NewRaceButton = new QPushButton(QStringLiteral("New Race"), GroupHolderPanel);
    NewRaceButton->setObjectName(QStringLiteral("NewRaceButton"));
    Group->addWidget(NewRaceButton);
    connect(NewGroupButton, &QPushButton::clicked, this, &TSetupMeetingsForm::NewGroupButtonClick);
    connect(NewRaceButton, &QPushButton::clicked, this, &TSetupMeetingsForm::CreateNewRaceLabelClick);
    // The step is -1 for PgUp and 1 for PgDn. It goes to NextRaceClick, which also serves the page
    // keys, so buttons and keys move alike.
    for (const auto& [Name, Caption, Step] :
         {std::tuple{"PreviousRaceToolButton", "PgUp", -1}, std::tuple{"NextRaceToolButton", "PgDn", 1}}) {
        auto* Button = new QPushButton(QString::fromLatin1(Caption), GroupHolderPanel);
        Button->setObjectName(QString::fromLatin1(Name));
        Group->addWidget(Button);
        connect(Button, &QPushButton::clicked, this, [this, Step = Step] { NextRaceClick(Step); });
    }
    Right->addWidget(GroupHolderPanel);
    auto* Practices = new QHBoxLayout;
    NewPracticeButton = new QPushButton(QStringLiteral("New Practice"), RaceListPanel);
    NewPracticeButton->setObjectName(QStringLiteral("NewPracticeButton"));
    AllPracticeButton = new QPushButton(QStringLiteral("All Practice"), RaceListPanel);
    AllPracticeButton->setObjectName(QStringLiteral("AllPracticeButton"));
    connect(NewPracticeButton, &QPushButton::clicked, this, &TSetupMeetingsForm::NewPracticeButtonClick);
    connect(AllPracticeButton, &QPushButton::clicked, this, &TSetupMeetingsForm::AllPracticeButtonClick);
    Practices->addWidget(NewPracticeButton);
    Practices->addWidget(AllPracticeButton);
    Practices->addStretch(1);
    RaceListColumn->addLayout(Practices);
    // The creation links, two by two, each doing what it says.
    auto* Links = new QGridLayout;
    int LinkIndex = 0;
    for (const auto& [Name, Caption, Command] :
         {std::tuple{"CreateNewRaceLabel", "Create a new (blank) race", &TSetupMeetingsForm::CreateNewRaceLabelClick},
          std::tuple{"NewGroupLabel", "Create new group for this class", &TSetupMeetingsForm::NewGroupButtonClick},
          std::tuple{"NewPracticeLabel", "Create control practice", &TSetupMeetingsForm::NewPracticeButtonClick},
          std::tuple{"AllPracticeLabel", "Control practice all races", &TSetupMeetingsForm::AllPracticeButtonClick}}) {
        QLabel* Link = NewLinkLabel(QString::fromLatin1(Name), QString::fromLatin1(Caption), RaceListPanel);
        connect(Link, &QLabel::linkActivated, this, Command);
        // The index fills the grid line by line: links 0 and 1 make the top line, link 2 goes to
        // row 1, column 0 and link 3 to row 1, column 1.
        Links->addWidget(Link, LinkIndex / 2, LinkIndex % 2);
        ++LinkIndex;
    }
    RaceListColumn->addLayout(Links);
    Layout->addLayout(Right, 1);
    DatabaseRightHolderPanel = new QWidget(Page);
    DatabaseRightHolderPanel->setObjectName(QStringLiteral("DatabaseRightHolderPanel"));
    DatabaseRightHolderPanel->setFixedWidth(220);
    auto* RightHolder = new QVBoxLayout(DatabaseRightHolderPanel);
    RightHolder->setContentsMargins(0, 0, 0, 0);
    // Starts empty and hidden. DockDBPanelLabelClick moves the database panel in and shows the
    // holder; its fixed width of 220 is also what the window then tries to grow by.
    DatabaseRightHolderPanel->hide();
    Layout->addWidget(DatabaseRightHolderPanel);
}

void TSetupMeetingsForm::BuildDriversPage(QWidget* Page)
{
    auto* Layout = new QVBoxLayout(Page);
    DriversRaceLabel = new QLabel(Page);
    DriversRaceLabel->setObjectName(QStringLiteral("DriversRaceLabel"));
    DriversRaceLabel->setTextFormat(Qt::PlainText);
    Layout->addWidget(DriversRaceLabel);
    // The notice is a child of the page but is not put into the layout, and it starts hidden.
    // SetupPracticeScreen hands it to LockDriverData together with whether the focused row is a
    // practice.
    NoAccessToDriverDataPanel =
        new QLabel(QStringLiteral("Driver data cannot be changed when a Control Practice  is selected."), Page);
    NoAccessToDriverDataPanel->setObjectName(QStringLiteral("NoAccessToDriverDataPanel"));
    NoAccessToDriverDataPanel->setAlignment(Qt::AlignCenter);
    NoAccessToDriverDataPanel->setWordWrap(true);
    NoAccessToDriverDataPanel->setFrameShape(QFrame::Panel);
    NoAccessToDriverDataPanel->setAutoFillBackground(true);
    NoAccessToDriverDataPanel->hide();
    DriversPage = new TDriversPage(this, Page);
    Layout->addWidget(DriversPage, 1);
}

void TSetupMeetingsForm::BuildRunningOrderPage(QWidget* Page)
{
    auto* Layout = new QHBoxLayout(Page);
    Layout->setContentsMargins(0, 0, 0, 0);
    RunningOrderPage = new TRunningOrderPage(Page);
    Layout->addWidget(RunningOrderPage);
    // The running order page reaches this window through four callbacks: refresh, restrictions,
    // reset and multi edit. They are set as soon as the page is made, since its commands lead
    // straight into them.
    RunningOrderPage->RefreshScreen = [this](bool SetChanged) { RefreshMeetingScreen(SetChanged); };
    RunningOrderPage->ApplyRestrictions = [this] { SetupRaceDataIfRaceRunning(false); };
    RunningOrderPage->Initialise = [this] { ResetButtonClick(); };
    RunningOrderPage->MultiEdit = [this] { MultiEditClick(); };
}

// Puts the user's own words for meeting, driver, heat and final into captions that were built with
// fixed text. The controls are found by object name and passed over when absent. A plural is made
// by adding "s", so a word for a heat such as "Round" gives "Number of Rounds".
void TSetupMeetingsForm::SetCaptions()
{
    const TPreferences& P = *LivePreferences;
    MeetingPageControl->setTabText(SetupDriversPage, DriversSetupTabCaption(P));
    MeetingPageControl->setTabText(SetupRunningOrderPage, MeetingSetupTabCaption(P));
    if (auto* Load = findChild<QMenu*>(QStringLiteral("LoadMeetings")))
        Load->setTitle(QStringLiteral("Load ") + P.DescriptionMeeting);
    if (auto* New = findChild<QAction*>(QStringLiteral("NewMeetingMenu")))
        New->setText(QStringLiteral("New ") + P.DescriptionMeeting + QStringLiteral("..."));
    if (auto* Drivers = findChild<QMenu*>(QStringLiteral("DriverSetupMenu")))
        Drivers->setTitle(SetupDriversMenuCaption(P));
    if (auto* Allocate = findChild<QAction*>(QStringLiteral("AllocateDriversID1")))
        Allocate->setText(QStringLiteral("Allocate ") + P.DescriptionDriver + QLatin1Char(' ') + P.DescriptionID1);
    if (auto* Following = findChild<QAction*>(QStringLiteral("FollowingID")))
        Following->setText(QStringLiteral("Get Next ") + P.DescriptionID1);
    if (auto* Heats = findChild<QLabel*>(QStringLiteral("NumHeatsEditLabel")))
        Heats->setText(QStringLiteral("Number of ") + P.DescriptionMeetingHeat + QStringLiteral("s"));
    if (auto* Finals = findChild<QLabel*>(QStringLiteral("NumFinalsEditLabel")))
        Finals->setText(QStringLiteral("Number of ") + P.DescriptionMeetingFinal + QStringLiteral("s"));
    // A practice row's sessions are its heats, counted in the club's word for them.
    if (auto* Sessions = findChild<QLabel*>(QStringLiteral("PracticeSessionsEditLabel")))
        Sessions->setText(QStringLiteral("Number of ") + P.DescriptionMeetingHeat + QStringLiteral("s"));
    if (auto* DroppedFinals = findChild<QLabel*>(QStringLiteral("NumDroppedFinalsEditLabel")))
        DroppedFinals->setText(P.DescriptionMeetingFinal + QStringLiteral("s dropped if combining multiple finals"));
    if (auto* DroppedHeats = findChild<QLabel*>(QStringLiteral("DroppedEditLabel")))
        DroppedHeats->setText(P.DescriptionMeetingHeat + QStringLiteral("s dropped if combining qualifying/Rounds races"));
    DirectoryLabel->setText(QStringLiteral(" in ") + SaveDirectory);
}

int TSetupMeetingsForm::CurrentPage() const { return MeetingPageControl->currentIndex(); }

// PageChanging runs inside setCurrentIndex and may put the former page back, so the index is read
// again. False tells the caller that the move was refused.
bool TSetupMeetingsForm::SelectPage(int Page)
{
    MeetingPageControl->setCurrentIndex(Page);
    return CurrentPage() == Page;
}

// Runs after the tab control has already moved, so refusing a change means moving back to
// FShownPage, the last page accepted. FChangingPage marks moves made by the program itself, which
// have to pass without commits, checks or refreshes.
void TSetupMeetingsForm::PageChanging(int Page)
{
    if (FChangingPage || Page == FShownPage)
        return;
    // The flag is raised around the move back, because that move sends the same signal and would
    // start this method's work again.
    const auto Refuse = [this] {
        FChangingPage = true;
        MeetingPageControl->setCurrentIndex(FShownPage);
        FChangingPage = false;
    };
    // The driver-only form has one page to offer, so a move away from it is undone without a
    // message.
    if (FDriverOnly) {
        Refuse();
        return;
    }
    // Committed before the test below, so that a first race name still in its edit counts as
    // entered.
    CloseActiveControl(false);
    if (!FirstRaceNamed()) {
        PopupError(QStringLiteral("Please enter at least one race before entering drivers"));
        Refuse();
        return;
    }
    // Still on the page being left: the running order follows what it changed.
    OnRaceDataChange();
    // Changed at this point and no earlier: OnRaceDataChange above had to see the page being left,
    // while ShowNumberRoundsPanel below goes by the new one.
    FShownPage = Page;
    LogEnter(QStringLiteral("SetupMeetingForm.MeetingPageControlChange"));
    ShowNumberRoundsPanel();
    RefreshMeetingScreen(false);
    MeetingsToolBarAccess(1);
    SetupRaceDataIfRaceRunning(false);
}

void TSetupMeetingsForm::FillRacesGrid()
{
    // Rewrites the whole grid from the tables, so it shows inserted, moved and deleted rows as
    // well as changed cells. It does not set the grid's row, which is why callers do that after
    // it.
    MeetingsScreenFillGrid(SetupMeetingRaceList,
             {QStringLiteral("Race"), QStringLiteral("Durn"), LivePreferences->DescriptionMeetingHeat + QStringLiteral("s"),
              LivePreferences->DescriptionMeetingFinal + QStringLiteral("s"), QStringLiteral("#Drs")},
             RaceListRows());
    SetupMeetingRaceList->SetColWidths(0, 180);
}

// Follows a change in the row editor or the group box. The grid is filled again, but the editor is
// not rebound, since the operator may be on the way to its next field.
void TSetupMeetingsForm::RaceRowFieldLeft()
{
    FillRacesGrid();
    SetupMeetingRaceList->SetRow(ScreenRaceNumber);
    // The commands that depend on the row's settings (its grid method) follow them.
    MeetingsToolBarAccess(ScreenRaceNumber);
}

void TSetupMeetingsForm::FillDriversGrid()
{
    DriversRaceLabel->setText(ClassAndGroup(ScreenRaceNumber));
    DriversPage->SetupMeetingDriversList();
}

void TSetupMeetingsForm::FillRunningOrderGrid()
{
    // The list is filled whichever page shows, but the detail fields are bound just while the
    // running order is in front and released otherwise. With no row selected the first one is
    // taken, as max(1, 0) is 1.
    RunningOrderPage->FillMeetingOverallGrid();
    if (CurrentPage() == SetupRunningOrderPage)
        RunningOrderPage->MeetingOverallStringGridSelectCell(std::max(1, RunningOrderPage->SelectedRow()));
    else
        RunningOrderPage->ReleaseDetails();
}

// The edits are bound to the cells of one row, so this must run again when ScreenRaceNumber moves
// or rows shift under it. Otherwise the next entry would go into the row left behind.
void TSetupMeetingsForm::BindRaceRowEditor()
{
    const int Row = ScreenRaceNumber;
    GroupEdit->Setup(TtvBinding(RaceData->Group, Row), TV_CHARACTER);
    RaceRowEditor->Bind(Row);
    SetupPracticeScreen();
}

// Fits the window to the focused row. PracticePageFace tells whether group controls belong to it,
// and that one answer sets the panel, the link, the menu and tool bar commands and the drivers
// menu. ShowEnduroFace comes last because it hides some of the same controls and must have the
// final word.
void TSetupMeetingsForm::SetupPracticeScreen()
{
    const bool Practice = SelectedRowIsPractice();
    const TPracticePageFace Face = PracticePageFace(ScreenRaceNumber);
    GroupHolderPanel->setVisible(Face.GroupControls);
    if (auto* NewGroupLink = findChild<QLabel*>(QStringLiteral("NewGroupLabel")))
        NewGroupLink->setVisible(Face.GroupControls);
    for (const char* Name : {"NewGroupMenu", "NewGroupToolButton"})
        if (auto* Command = findChild<QAction*>(QString::fromLatin1(Name)))
            Command->setVisible(Face.GroupControls);
    if (auto* Drivers = findChild<QMenu*>(QStringLiteral("DriverSetupMenu")))
        Drivers->menuAction()->setVisible(Face.GroupControls);
    DriversPage->LockDriverData(Practice, NoAccessToDriverDataPanel);
    ShowEnduroFace();
}

void TSetupMeetingsForm::ShowEnduroFace()
{
    // An enduro is one race with its team rows: what makes rows, groups and rounds is not offered.
    const bool Enduro = MeetingDataLoaded && IsEnduroMeeting();
    if (!FDriverOnly)
        EnduroPanel->setVisible(Enduro);
    // Set both ways and not just hidden, so that the controls come back when an ordinary meeting
    // follows an enduro in the same window. The two page buttons are not kept as members and are
    // found by name.
    for (QWidget* Control : {static_cast<QWidget*>(NewPracticeButton), static_cast<QWidget*>(AllPracticeButton),
                             static_cast<QWidget*>(NewRaceButton), findChild<QWidget*>(QStringLiteral("PreviousRaceToolButton")),
                             findChild<QWidget*>(QStringLiteral("NextRaceToolButton"))})
        Control->setVisible(!Enduro);
    NewGroupButton->setVisible(!Enduro);
    for (const char* Name : {"CreateNewRaceLabel", "NewPracticeLabel", "AllPracticeLabel"})
        if (auto* Link = findChild<QLabel*>(QString::fromLatin1(Name)))
            Link->setVisible(!Enduro);
    // Hidden for an enduro but not shown otherwise: SetupPracticeScreen has already set this link
    // for the row, and showing it here would bring it back on a practice row.
    if (Enduro)
        if (auto* NewGroupLink = findChild<QLabel*>(QStringLiteral("NewGroupLabel")))
            NewGroupLink->hide();
    ShowNumberRoundsPanel();
}

void TSetupMeetingsForm::ShowNumberRoundsPanel()
{
    // Four conditions have to hold together. The page is taken from FShownPage, so a tab move that
    // gets refused does not count. Code that changes one of the conditions has to call this again.
    NumberRoundsPanel->setVisible(!FDriverOnly && MeetingDataLoaded && FShownPage == SetupRaceDataPage && !IsEnduroMeeting());
}

bool TSetupMeetingsForm::SelectedRowIsPractice() const
{
    // The range is tested first, so a row number of 0 or past the table answers no without reading
    // the table.
    return ScreenRaceNumber >= 1 && ScreenRaceNumber <= RaceData->ControlPractice.GetLength()
           && RaceData->ControlPractice.GetValue(ScreenRaceNumber);
}

// The new rows' refresh sets the practice face of the screen.
void TSetupMeetingsForm::NewPracticeButtonClick()
{
    CloseActiveControl(true);
    NewPractice();
}

void TSetupMeetingsForm::AllPracticeButtonClick()
{
    CloseActiveControl(true);
    AllPractice();
}

void TSetupMeetingsForm::FocusRaceRow(int Row)
{
    // Committed before the row number moves: the edits are still bound to the old row, and
    // following its changes in OnRaceDataChange goes by ScreenRaceNumber.
    CloseActiveControl(false);
    ScreenRaceNumber = uint16_t(Row);
    // The highlight is worked out from ScreenRaceNumber while painting, so a new number shows only
    // after a repaint.
    SetupMeetingRaceList->viewport()->update();
    BindRaceRowEditor();
    FillDriversGrid();
    // The new row may belong to the class that is running, so the locks are worked out again for
    // it.
    SetupRaceDataIfRaceRunning(false);
}

// Fits the window to the meeting now in the tables and shows it. It may run several times on one
// form: at opening, after a load, reload or rollback, and when asked for again. True comes back
// only from the driver-only form closed with OK; the ordinary screen is shown without waiting and
// gives false.
bool TSetupMeetingsForm::Prepare(bool DriverOnly, bool SortPreview)
{
    LogEnter(QStringLiteral("ShowMeetingsScreen"));
    // Prepared again while open, the screen keeps the changes it counted: they are the
    // operator's, and only OK saves them or Cancel drops them.
    const uint16_t KeptChanges = ChangesMade();
    FDriverOnly = DriverOnly;
    if (DriverOnly) {
        setObjectName(DriverOnlyName);
        menuBar()->hide();
        SetupMeetingTopControlBar->hide();
        SetupMeetingsToolBar->hide();
        NumberRoundsPanel->hide();
        setWindowTitle(QStringLiteral("Driver Data for: ") + RaceEntries->Name.GetValue(RaceNum, DriverNum));
    } else {
        LanguageTranslationTranslateMenu(this);
        // This showing has not been confirmed yet. Left true, the flag would let the close box
        // skip ApplyMeetingSetup.
        SetupClosingByOk = false;
    }
    FillRacesGrid();
    FillRunningOrderGrid();
    if (!DriverOnly) {
        SetCaptions();
        KeepHeatsAndFinalsCounts();
        OnEditChange = [this](QWidget*, uint16_t) { OnRaceDataChange(); };
    }

    const bool Loaded = MeetingDataLoaded;
    MeetingDescriptionComboBox->setEnabled(Loaded);
    MeetingPageControl->setEnabled(Loaded);
    // Hiding the shown tab moves the page control on by itself: no page change of the operator's.
    FChangingPage = true;
    MeetingPageControl->setTabVisible(SetupRaceDataPage, Loaded);
    FChangingPage = false;
    if (auto* Save = findChild<QAction*>(QStringLiteral("SaveSettingsMenu")))
        Save->setEnabled(Loaded);
    NoSetupPanel->setVisible(!Loaded);
    NoMeetingLoadedWarningLabel->setVisible(!Loaded);
    // Without a meeting the tables may still hold the one that is gone (a damaged load that was
    // declined): no page and no total of it shows, only the warning.
    MeetingPageControl->setVisible(Loaded);
    // OpenMeetingsScreen compares this with MeetingDataLoaded to tell whether an open window still
    // fits the present state or has to be prepared again.
    FShowsMeeting = Loaded;
    // Without a meeting the way ends here with the warning in view, before the row editor and the
    // drivers are bound. The move to the race data page is made under the flag and so bypasses
    // PageChanging; that is why FShownPage is set by hand.
    if (!Loaded) {
        NumberRoundsPanel->hide();
        EnduroPanel->hide();
        InfoLabel->clear();
        ShowMeetingIdentity();
        // Asked for again while open, the screen comes forward.
        ShowForm(false, false);
        FChangingPage = true;
        MeetingPageControl->setCurrentIndex(SetupRaceDataPage);
        FChangingPage = false;
        FShownPage = SetupRaceDataPage;
        NoMeetingLoadedWarningLabel->raise();
        return false;
    }

    // mkpath makes missing parent folders too and succeeds when the folder is already there, so
    // repeating it at a later Prepare does no more than confirm it.
    QDir().mkpath(SaveDirectory);
    QDir().mkpath(JoinPath(SaveDirectory, Practice));
    MeetingDataLoaded = true;
    setEnabled(true);
    MeetingDescriptionComboBox->SetVariableAdr(&MeetingDescription);
    if (!(IsEnduroMeeting() && RaceData->Group.GetValue(ScreenRaceNumber) == QLatin1Char('T')))
        CheckIfClash(0, nullptr);
    // Set before the binding and filling below, which go by both numbers. The ordinary screen
    // starts at driver 1 of the focused race; the driver-only form takes the race and driver from
    // RaceNum and DriverNum, which must be set before it is prepared.
    ScreenDriverNumber = 1;
    if (DriverOnly) {
        ScreenDriverNumber = DriverNum;
        ScreenRaceNumber = RaceNum;
    }
    if (!DriverOnly) {
        // The display mode starts from the settings and the frequencies shown now are kept for
        // Restore at every opening.
        FrequencyDisplayMode = uint8_t(LivePreferences->FreqConvScreen);
        DriversPage->FrequencyPanel->SetupViewFreqToolButton();
        KeepFrequencies(ScreenRaceNumber);
        const bool Frequencies = LivePreferences->OptionsFrequencies;
        DriversPage->FrequencyPanel->SetFrequenciesUsed(Frequencies);
        for (const char* Name : {"RestoreFreqsButton", "FrequenciesMenu"})
            if (auto* Command = findChild<QAction*>(QString::fromLatin1(Name)))
                Command->setVisible(Frequencies);
        MeetingsToolBarAccess(ScreenRaceNumber);
    }
    BindRaceRowEditor();
    FillDriversGrid();
    SetupMeetingRaceList->SetRow(ScreenRaceNumber);
    if (!DriverOnly) {
        DriversPage->SetupDatabaseDriverTree();
        RacesDatabasePanel->FillClasses();
        // The panel is built on the left and the call below changes sides. It is therefore made
        // just when the setting asks for the right and the panel is not there yet; otherwise a
        // second Prepare would send it back.
        if (!LivePreferences->DockRaceDatabaseLeft && !RaceDatabaseDockedRight())
            DockDBPanelLabelClick();
    }

    // Binding and filling may have counted changes on the way. Putting the count from the start
    // back leaves the operator's own: with 3 edits before a second Prepare there are 3 after it.
    SetChangesMade(KeptChanges);
    FChangingPage = true;
    MeetingPageControl->setCurrentIndex(DriverOnly ? SetupDriversPage : SetupPageIndex);
    FChangingPage = false;
    // The move above bypassed PageChanging, so the page reached is recorded here. Read from the
    // control, it is the page really in front.
    FShownPage = CurrentPage();
    ShowNumberRoundsPanel();
    SetupRaceDataIfRaceRunning(false);
    if (DriverOnly) {
        TopPanel->hide();
        // Waits until the form is closed. The steps below belong to the ordinary screen and are
        // not reached from here.
        return ShowModal() == mrOk;
    }
    RefreshMeetingScreen(false);
    // A previewed sort has already changed the tables but not the file. Marked as changed, it
    // makes Cancel ask and read the old entries back, and OK save the new order.
    if (SortPreview) {
        OkButton->setText(QStringLiteral("Save Sort"));
        CancelButton->setText(QStringLiteral("Cancel Sort"));
        SetFormAsChanged();
    }
    // Whether the form is deleted after closing is settled in FormClose through caFree, so the
    // widget attribute must not do it as well.
    setAttribute(Qt::WA_DeleteOnClose, false);
    ShowForm(false, false);
    return false;
}

void TSetupMeetingsForm::FillRaceClassDatabase() { RacesDatabasePanel->FillClasses(); }

void TSetupMeetingsForm::RefreshDatabaseTree()
{
    if (DriversPage != nullptr)
        DriversPage->SetupDatabaseDriverTree();
}

// Brings the whole window back in line with the tables after a command. SetChanged also marks the
// form as changed, which is what makes OK save and Cancel ask. Pass true after a command that
// altered the data and false when they are merely shown again.
void TSetupMeetingsForm::RefreshMeetingScreen(bool SetChanged)
{
    const QString Name = QStringLiteral("SetupMeetingsForm.RefreshMeetingScreen");
    LogEnter(Name);
    // Painting is held back while grids and fields are filled, so the half-filled states do not
    // show. It has to be switched on again below; a return added in between would leave the window
    // frozen.
    setUpdatesEnabled(false);
    if (SetChanged)
        SetFormAsChanged();
    if (CurrentPage() == SetupDriversPage)
        DriversPage->SetupQuickRacesComboBox();
    SetupPracticeScreen();
    if (!FDriverOnly) {
        FillRacesGrid();
        FillDriversGrid();
        FillRunningOrderGrid();
    }
    // The editor is bound again just while its page is in front. Coming back to the page runs this
    // method too, so the editor catches up then. The refilled grid is set to the focused row at
    // the same time.
    if (CurrentPage() == SetupRaceDataPage) {
        BindRaceRowEditor();
        SetupMeetingRaceList->SetRow(ScreenRaceNumber);
    }
    ShowSetupTotals();
    ShowMeetingIdentity();
    setUpdatesEnabled(true);
    LogExit(Name);
}

void TSetupMeetingsForm::ShowMeetingIdentity()
{
    // With no meeting loaded the folder and description of the last one looked at are no meeting's.
    if (MeetingDataLoaded) {
        DirectoryLabel->setText(QStringLiteral(" in ") + SaveDirectory);
        // A template, a copy or a reload may have replaced the description under the box.
        MeetingDescriptionComboBox->FollowVariable();
        return;
    }
    DirectoryLabel->clear();
    MeetingDescriptionComboBox->setEditText(QString());
}

void TSetupMeetingsForm::ShowSetupTotals()
{
    const int Page = CurrentPage();
    if (!MeetingDataLoaded) {
        InfoLabel->clear();
        return;
    }
    // The race data and running order pages have a line of totals. On the drivers page the text is
    // emptied, so that the totals of the page before do not linger.
    InfoLabel->setText(Page == SetupRaceDataPage         ? RaceDataTotalsText()
                       : Page == SetupRunningOrderPage ? RunningOrderTotalsText()
                                                       : QString());
}

void TSetupMeetingsForm::ShowIdentifierCommands()
{
    const TPreferences& P = *LivePreferences;
    // An empty caption means the text stays as it is. That lets the drop-down twins and the "Get
    // Next" command be shown or hidden here without being renamed.
    const auto Show = [this](const char* Name, bool Visible, const QString& Caption = QString()) {
        if (auto* Command = findChild<QAction*>(QString::fromLatin1(Name))) {
            Command->setVisible(Visible);
            if (!Caption.isEmpty())
                Command->setText(Caption);
        }
    };
    // The menu items carry the user's words for the numbers; the drop-down keeps its short ones.
    Show("SortByID1Menu", P.OptionsID1, QStringLiteral("Sort - by ") + P.DescriptionID1);
    Show("SortByID1MenuDrop", P.OptionsID1);
    Show("SortByID3", P.OptionsID3, QStringLiteral("Sort - by ID#3").replace(QStringLiteral("ID#3"), P.DescriptionID3));
    Show("SortByID3Drop", P.OptionsID3);
    // Whichever page shows, the drivers menu offers "Get Next ID#1" only when ID#1 is in use.
    Show("FollowingID", P.OptionsID1);
}

// Sets the commands that depend on the race row given. A row of 0 stands for none and stops after
// the number commands; off the race data page the row's commands are left as they were.
void TSetupMeetingsForm::MeetingsToolBarAccess(int DataRace)
{
    // The number commands follow the settings alone, so they are right even before a row is shown.
    ShowIdentifierCommands();
    if (DataRace == 0)
        return;
    if (CurrentPage() == SetupRaceDataPage && DataRace <= NamedRaceRows()) {
        // A blank row and one still carrying the placeholder "<inserted>" have no class yet, so
        // there is nothing to make a further group of.
        const QString Name = RaceData->Name.GetValue(DataRace).trimmed();
        const bool Enabled = !Name.isEmpty() && Name != QStringLiteral("<inserted>");
        if (auto* NewGroup = findChild<QAction*>(QStringLiteral("NewGroupToolButton")))
            NewGroup->setEnabled(Enabled);
        NewGroupButton->setEnabled(Enabled);
        if (auto* PreCalc = findChild<QAction*>(QStringLiteral("PreCalcGridsMenu"))) {
            // Showing follows the setting and enabling follows the row: a heat grid method of C or
            // T allows the command, another letter leaves it visible but grey.
            const QChar Method = RaceData->GridMethodHeats.GetValue(DataRace);
            PreCalc->setVisible(LivePreferences->OptionsPreCalcGrids);
            PreCalc->setEnabled(Method == QLatin1Char('C') || Method == QLatin1Char('T'));
        }
    }
}

// Works the locks out from the present state and sets them both ways, so one call is enough to
// lift them after a race. Since nothing here waits for the race to end, it is called on changes of
// row and page and on clicks in the grid.
void TSetupMeetingsForm::SetupRaceDataIfRaceRunning(bool AssumeRace)
{
    const bool Restricting = RaceRunningRestricts(AssumeRace);
    // The running race's own class keeps its settings while it runs; other classes stay editable.
    const bool RowLocked = RaceRowLocked(ScreenRaceNumber, AssumeRace);
    RaceRowEditor->SetRestrictions(RowLocked, Restricting);
    // Switches the whole group panel by the row's lock. The New Group and New Race buttons inside
    // it follow the wider rule and are set again below, so this has to come first: with another
    // class running, the group box stays open while both buttons are off.
    EnableChildren(GroupHolderPanel, !RowLocked);

    // A line of the running order has no class of its own; RacePointer leads to its race row, and
    // that row's class decides. With no line selected the comparison fails first and the pointer
    // is not read.
    const int OrderRow = RunningOrderPage->SelectedRow();
    RunningOrderPage->SetRestrictions(OrderRow >= 1 && RaceRowLocked(OverallRaces->RacePointer.GetValue(OrderRow), AssumeRace),
                                      Restricting);

    // What restructures the meeting waits for the race, whatever the class.
    for (QWidget* Control : {static_cast<QWidget*>(NewGroupButton), static_cast<QWidget*>(NewRaceButton),
                             static_cast<QWidget*>(QuickSetHeatsLabel), static_cast<QWidget*>(QuickSetFinalsLabel)})
        Control->setEnabled(!Restricting);
    // The list mixes tool buttons, menu items and the actions of whole menus. Switching off
    // "LoadMeetings" or "RaceSetupMenu" closes everything below it, so their items need no entry
    // of their own unless they are also reached another way. A new command that restructures the
    // meeting belongs in this list.
    for (const char* Name :
         {"WizardButton", "ImportToolButton", "NewMeetingToolButton", "LoadMeetingToolButton", "ReloadLastMeeting",
          "SortToolButton", "NewGroupToolButton", "DeleteToolButton", "MultiEditToolButton", "LoadMeetings", "NewMeetingMenu",
          "RaceSetupMenu", "SortMenu", "ChristmasTreePromote", "ChristmasTreeTimePromote", "BumpUpsPromote",
          "RollbackDataMenu"})
        for (QAction* Action : findChildren<QAction*>(QString::fromLatin1(Name)))
            Action->setEnabled(!Restricting);
    // Pasting classes from the database restructures the meeting too.
    RacesDatabasePanel->RacesDatabaseList->setEnabled(!Restricting);
    RacesDatabasePanel->PasteRaceButton->setEnabled(!Restricting);
    // RaceGridPressed reads this before it lets a drag begin.
    RaceRowDragAllowed = !Restricting;
}

void TSetupMeetingsForm::OnRaceDataChange()
{
    LogEnter(QStringLiteral("SetupMeetingsForm.OnRaceDataChange"));
    // An enduro leaves before anything is counted: its rows are laid out by SetupEnduro, so the
    // follow-up of heats, finals and class method does not apply to it.
    if (IsEnduroMeeting()) {
        LogText(QStringLiteral("SetupMeetingsForm.OnRaceDataChange"), QStringLiteral("Enduro - exiting"));
        return;
    }
    // Counted now, saved (when due) only once the change is whole: a save between a row's new
    // count and the running order that follows it would write a row without its races, and the
    // file read back takes its counts from the rows, so those races would never come back.
    CountEntriesChange();
    ShowSetupTotals();
    // Goes by FShownPage because this also runs from PageChanging, when the tab control has
    // already moved on but the changes come from the page being left.
    if (FShownPage == SetupRaceDataPage) {
        FollowHeatsAndFinalsCounts();
        FollowClassMethod();
    }
    SaveEntriesWhenDue();
}

void TSetupMeetingsForm::FollowClassMethod()
{
    const int Focused = ScreenRaceNumber;
    if (Focused < 1 || Focused > RaceRowCount())
        return;
    // A class runs by one method: the focused row's choice goes to its other groups.
    const QChar Method = RaceData->Method.GetValue(Focused);
    const QString ClassName = TrimUpper(RaceData->Name.GetValue(Focused));
    // With rows Stock A, Stock B and Mod A and the focus on Stock A, a new method there is copied
    // to Stock B and leaves Mod A alone. Rows that already agree are skipped, so running this
    // again changes nothing and causes no further refresh.
    for (int Row = 1; Row <= RaceRowCount(); ++Row)
        if (Row != Focused && TrimUpper(RaceData->Name.GetValue(Row)) == ClassName &&
            RaceData->Method.GetValue(Row) != Method) {
            RaceData->Method.SetValue(Row, Method);
            RefreshMeetingScreen(true);
        }
}

// True when there is nothing to lose or the operator agrees to lose it. The change count is not
// cleared here but in PrepareAfresh, so edits are still counted when the folder choice that
// follows is cancelled.
bool TSetupMeetingsForm::MayDiscardChanges()
{
    if (!MeetingDataLoaded || !GetFormHasChanged())
        return true;
    return PopupAskYesNo(QStringLiteral("Discard changes"), QStringLiteral("Discard changes to Races Entries?"));
}

void TSetupMeetingsForm::PrepareAfresh()
{
    // The meeting was replaced (the question about its changes answered first): nothing of
    // the one before is left to save.
    SetChangesMade(0);
    // The ordinary screen goes back through ShowMeetingsScreen; another instance prepares itself
    // in place and keeps its driver-only state.
    if (this == SetupMeetingsForm.data())
        ShowMeetingsScreen(false, false);
    else
        Prepare(FDriverOnly, false);
}

// ---- Commands ----

namespace {
// "Command not available in Enduro-type races"
constexpr int NoticeNotInEnduro = 66;
// "Enduro Meeting setup."
constexpr int NoticeEnduroSetUp = 15;
// "Deleting a class or group after the meeting is started is NOT recommended, ..."
constexpr int NoticeDeleteAfterStart = 82;

// Asks and tells in one: when this gives true the notice has been shown, and the caller has
// nothing left to do but return.
bool RefusedInEnduro()
{
    if (!IsEnduroMeeting())
        return false;
    ShowMeetingNotice(NoticeNotInEnduro, QString());
    return true;
}
}  // namespace

void TSetupMeetingsForm::CreateNewRaceLabelClick()
{
    LogEnter(QStringLiteral("CreateNewRaceLabelClick"));
    if (RefusedInEnduro())
        return;
    CloseActiveControl(false);
    AppendRace();
    RefreshMeetingScreen(true);
}

void TSetupMeetingsForm::InsertRaceMenuClick()
{
    LogEnter(QStringLiteral("InsertRaceClick"));
    CloseActiveControl(false);
    if (RefusedInEnduro())
        return;
    InsertRace(ScreenRaceNumber);
    // The race table and the running order are kept separately, so an inserted row needs both
    // calls, the row itself first and then its place in the order.
    InsertOverallRaces(ScreenRaceNumber, 1, false);
    RefreshMeetingScreen(true);
}

void TSetupMeetingsForm::DeleteRaceMenuClick()
{
    LogEnter(QStringLiteral("DeleteRaceClick"));
    if (RefusedInEnduro())
        return;
    // Races have been run and a start time is set, -1 standing for none. The notice warns but does
    // not stop the deletion, which goes on to the checks below.
    if (MeetingRaces != 0 && MeetingStartSeconds != -1)
        ShowMeetingNotice(NoticeDeleteAfterStart, QString());
    // The tool bar button can be pressed while another page is in front. The active edit is then
    // closed and nothing is deleted, as the focused race row is not in view.
    if (CurrentPage() != SetupRaceDataPage) {
        CloseActiveControl(false);
        return;
    }
    TMeetingSetupServices& Services = SetupServices();
    // Both requirements have to be met. When the first is refused the second is not asked, so at
    // most one refusal comes up.
    if (!Services.CheckCommandRequirement(QLatin1Char('X'), ScreenRaceNumber) ||
        !Services.CheckCommandRequirement(QLatin1Char('L'), ScreenRaceNumber))
        return;
    CloseActiveControl(false);
    DeleteRace(ScreenRaceNumber, true);
    RefreshMeetingScreen(true);
}

void TSetupMeetingsForm::NewGroupButtonClick()
{
    LogEnter(QStringLiteral("SetupMeetingsForm.NewGroupButtonClick"));
    if (!MeetingDataLoaded) {
        PopupError(NoMeetingSetUp);
        return;
    }
    if (IsEnduroMeeting()) {
        PopupError(QStringLiteral("Command not available in Enduro-type races"));
        return;
    }
    // A controlled practice has no groups: its commands are hidden, and a shortcut does nothing.
    if (SelectedRowIsPractice())
        return;
    CloseActiveControl(false);
    int FirstRound = 1;
    // The group joins in the round of the next race unless its class has had its turn. If the next
    // race is the 5th of round 2 and the class's race was the 3rd, 5 is greater than 3 and the
    // group starts in round 3; were it the 7th, round 2 would stand. With no next race it starts
    // in round 1.
    if (OverallRaceNumber != 0) {
        FirstRound = OverallRaces->RoundNo.GetValue(OverallRaceNumber);
        // The class's race of this round has already gone by: the new group starts next round.
        if (OverallToRaceNumberInRound(OverallRaceNumber, false) > GetRaceNumberInRound(ScreenRaceNumber, FirstRound))
            ++FirstRound;
    }
    // Both branches make the group with the same arguments; on the race data page the requirement
    // has to be met first, and a refusal leaves the meeting unchanged.
    if (CurrentPage() == SetupRaceDataPage) {
        if (!SetupServices().CheckCommandRequirement(QLatin1Char('L'), ScreenRaceNumber))
            return;
        CreateNewGroup(true, ScreenRaceNumber, FirstRound, false);
    } else {
        CreateNewGroup(true, ScreenRaceNumber, FirstRound, false);
    }
    SetupServices().SetupGroupsForRace(ScreenRaceNumber, true);
    RefreshMeetingScreen(true);
}

void TSetupMeetingsForm::CopyRaceDataClick()
{
    LogEnter(QStringLiteral("CopyRaceDataClick"));
    // The buttons come back as -1, -2 and so on in the order of the caption list. The minus sign
    // turns them into 1 for all, 2 for the minimum lap and 3 for the gap; Cancel gives 4 and falls
    // outside the range.
    const int What = -PopupAskButtons(QStringLiteral("Copy race data"),
                                      QStringLiteral("Copying race data to subsequent races - copy"),
                                      QStringLiteral("All,Minimum Lap,Prior Gap,Cancel"));
    if (What < 1 || What > 3)
        return;
    const int Where = -PopupAskButtons(QStringLiteral("Copy race dataa"), QStringLiteral("Copy to ..."),
                                       QStringLiteral("All races,Races with Default/Zero values,Cancel"));
    if (Where < 1 || Where > 2)
        return;
    const bool All = What == 1;
    const bool ZeroOnly = Where == 2;
    const int From = ScreenRaceNumber;
    // Begins at the source row, where copying its own value changes nothing, and ends at the first
    // row without a name. From row 3 with names up to row 6, rows 4 to 6 are filled; rows before
    // the source stay as they are.
    for (int Row = From; !RaceData->Name.GetValue(Row).trimmed().isEmpty(); ++Row) {
        // Zero counts as not set. With the second choice a row whose minimum lap is 12 keeps it,
        // while a row with 0 takes the source's value; the gap is treated the same way below.
        if ((All || What == 2) && (!ZeroOnly || RaceData->MinLap.GetValue(Row) == 0))
            RaceData->MinLap.SetValue(Row, RaceData->MinLap.GetValue(From));
        if ((All || What == 3) && (!ZeroOnly || RaceData->Gap.GetValue(Row) == 0))
            RaceData->Gap.SetValue(Row, RaceData->Gap.GetValue(From));
        // The start setting has no zero test here, so it is copied just when everything goes to
        // all races.
        if (All && !ZeroOnly)
            RaceData->Start.SetValue(Row, RaceData->Start.GetValue(From));
    }
    BindRaceRowEditor();
    RefreshMeetingScreen(true);
}

void TSetupMeetingsForm::EnduroToolButtonClick()
{
    if (!SetupServices().CheckCommandRequirement(QLatin1Char('Y'), 0))
        return;
    // Name and method go into row 1 before SetupEnduro is told to work from that row. What row 1
    // held in these two fields is replaced.
    RaceData->Name.SetValue(1, QStringLiteral("Enduro"));
    RaceData->Method.SetValue(1, QChar(RACE_METHOD_ENDURO));
    SetupEnduro(1);
    RefreshMeetingScreen(true);
    ShowMeetingNotice(NoticeEnduroSetUp, QString());
}

void TSetupMeetingsForm::NextRaceClick(int Step)
{
    // Stepping forward in an enduro brings the notice. Stepping back does not, and from row 1 it
    // ends at the range test below.
    if (Step > 0 && RefusedInEnduro())
        return;
    CloseActiveControl(false);
    // The target is tested against the table: from row 1, PgUp gives 0 and the focus stays. The
    // commit above comes first, so an edit is kept even when there is no row to go to.
    const int Row = ScreenRaceNumber + Step;
    if (Row < 1 || Row > RaceRowCount())
        return;
    FocusRaceRow(Row);
    RefreshMeetingScreen(true);
}

// True means the key was used here and must not go on to the focused control. With a modifier held
// the key is left alone, so combinations with Shift or Ctrl keep their usual meaning in edits and
// lists.
bool TSetupMeetingsForm::FormKeyDown(QKeyEvent* Event)
{
    // On the race data page the page keys move between race rows, wherever the focus is.
    if (FDriverOnly || CurrentPage() != SetupRaceDataPage || Event->modifiers() != Qt::NoModifier)
        return false;
    if (Event->key() == Qt::Key_PageDown || Event->key() == Qt::Key_PageUp) {
        NextRaceClick(Event->key() == Qt::Key_PageDown ? 1 : -1);
        return true;
    }
    return false;
}

void TSetupMeetingsForm::PasteRaceButtonClick()
{
    if (!SetupServices().CheckCommandRequirement(QLatin1Char('B'), 0))
        return;
    // The argument tells the two ways of pasting apart: 1 from the paste command, 2 from a double
    // click in the list. The class-wide settings are enforced afterwards, so they include the row
    // just pasted.
    PasteRace(1);
    EnforceClassWideSettings(ScreenRaceNumber);
    RefreshMeetingScreen(true);
}

void TSetupMeetingsForm::RacesDatabaseListDblClick()
{
    PasteRace(2);
    EnforceClassWideSettings(ScreenRaceNumber);
    RefreshMeetingScreen(true);
}

// The panel's parent is the one record of its side, so there is no separate flag that could fall
// out of step with the layout.
bool TSetupMeetingsForm::RaceDatabaseDockedRight() const
{
    return RacesDatabasePanel->parentWidget() == DatabaseRightHolderPanel;
}

void TSetupMeetingsForm::DockDBPanelLabelClick()
{
    const bool ToRight = !RaceDatabaseDockedRight();
    QWidget* Holder = ToRight ? DatabaseRightHolderPanel : DatabaseLeftHolderPanel;
    // Giving a widget a new parent hides it in Qt, so it has to be shown again once it is in the
    // other holder's layout. Leaving that out would make the panel vanish on changing sides.
    RacesDatabasePanel->setParent(Holder);
    Holder->layout()->addWidget(RacesDatabasePanel);
    RacesDatabasePanel->show();
    DatabaseRightHolderPanel->setVisible(ToRight);
    DatabaseLeftHolderPanel->setVisible(!ToRight);
    RacesDatabasePanel->ShowDockedRight(ToRight);
    // Docked right, the panel's column comes out of the races list's width rather than the
    // editor's, whose settings would otherwise scroll sideways.
    RaceDataLayout->setStretch(0, ToRight ? 5 : 1);
    // Docked right, the list and the editor share the width 5 to 7; docked left they share it
    // evenly. Of 1200 free pixels the editor thus gets 700 or 600.
    RaceDataLayout->setStretch(1, ToRight ? 7 : 1);
    // The screen makes room for the right holder rather than squeezing the editor, as far as
    // the work area lets it: OK and Cancel stay on the screen.
    if (isMaximized() || isFullScreen()) {
        // A maximised or full-screen window cannot grow, so no gain is noted and docking back will
        // not narrow it later.
        FDockWidening = 0;
        return;
    }
    if (ToRight) {
        const int Before = width();
        resize(Before + DatabaseRightHolderPanel->width(), height());
        KeepWindowOnScreen(this);
        // The gain is measured after the window was fitted to the screen. If 1300 grows by 220 to
        // 1520 but is cut to 1400, the gain is 100, and docking back takes off those 100 and not
        // the full 220.
        FDockWidening = std::max(0, width() - Before);
    } else {
        // Gives back what docking had gained, but not below the least width the contents need.
        resize(std::max(minimumSizeHint().width(), width() - FDockWidening), height());
        FDockWidening = 0;
    }
}

// Turns a pointer position into the race row a drop would land on. The heading, rows outside the
// table, rows above 255 and rows without a name give NoDropRow. It serves both as the drag's test
// on the way and as the target at release.
int TSetupMeetingsForm::MeetingRacesCheckIfDropOk(const QPoint& Pos) const
{
    int Col = 0;
    int Row = 0;
    SetupMeetingRaceList->MouseToCell(Pos.x() - 1, Pos.y() - 1, Col, Row);
    if (Row < 1 || Row > RaceRowCount() || Row > 255 || RaceData->Name.GetValue(Row).trimmed().isEmpty())
        return NoDropRow;
    return Row;
}

void TSetupMeetingsForm::RaceRowDropped(int DropRow)
{
    LogEnter(QStringLiteral("SetupMeetingsForm.MeetingRacesStringGridMouseUp"));
    if (DropRow == NoDropRow)
        SystemBeep();
    if (DropRow != NoDropRow && DropRow != ScreenRaceNumber) {
        // A moved row's runs are made again from round 1, raced ones included.
        if (MeetingRaces != 0 && MeetingStartSeconds != -1)
            ShowMeetingNotice(NoticeDeleteAfterStart, QString());
        // MoveRaceRow may refuse; a beep then tells the operator, and the tables and the change
        // mark are left as they were.
        if (MoveRaceRow(ScreenRaceNumber, DropRow)) {
            SetupServices().SetupGroupsForRace(ScreenRaceNumber, true);
            RefreshMeetingScreen(true);
        } else {
            SystemBeep();
        }
    }
    // The focus goes to row 1 after a move, a refusal and a drop in the wrong place alike, so
    // ScreenRaceNumber does not keep pointing at a place whose row may have moved.
    FocusRaceRow(1);
    SetupMeetingRaceList->SetRow(1);
}

void TSetupMeetingsForm::RaceGridPressed()
{
    // While dragging is barred a press works the restrictions out again. If the race has ended in
    // the meantime this lifts the bar, and the next press can begin a drag.
    if (!RaceRowDragAllowed) {
        SetupRaceDataIfRaceRunning(false);
        return;
    }
    FRaceDrag->Press(DragDropDelayMs());
}

int TSetupMeetingsForm::RaceDragState() const { return FRaceDrag->State(); }
QTimer* TSetupMeetingsForm::RaceDragTimer() const { return FRaceDrag->Timer(); }
QLabel* TSetupMeetingsForm::RaceDragWindow() const { return FRaceDrag->Window(); }
void TSetupMeetingsForm::RaceDragTimerFired() { FRaceDrag->TimerFired(); }

void TSetupMeetingsForm::RaceGridReleased(const QPoint& Pos)
{
    // Released gives the state from before the release. After a real drag the row is dropped where
    // the pointer is; after a mere press it was a click, which just brings the restrictions up to
    // date.
    const int Was = FRaceDrag->Released();
    if (Was == TGridRowDrag::Dragging)
        RaceRowDropped(MeetingRacesCheckIfDropOk(Pos));
    else if (Was == TGridRowDrag::Pressed)
        SetupRaceDataIfRaceRunning(false);
}

void TSetupMeetingsForm::MultiEditClick()
{
    const bool RunningOrder = CurrentPage() == SetupRunningOrderPage;
    // The command has a form for the race rows and one for the running order. On the drivers page
    // there is neither, so nothing happens.
    if (!RunningOrder && CurrentPage() != SetupRaceDataPage)
        return;
    MultiEditCommand(this, RunningOrder, RunningOrder ? RunningOrderPage->SelectedRow() : ScreenRaceNumber);
}



void TSetupMeetingsForm::OverallRowDropped(int From, int To) { RunningOrderPage->EntryDropped(From, To); }

void TSetupMeetingsForm::QuickSetClick(bool Finals)
{
    CloseActiveControl(false);
    // The edit is closed by name before its bound value is read, so that a number just typed is
    // the one set for the races.
    if (auto* Value = findChild<TtvEdit*>(Finals ? QStringLiteral("QuickSetFinalsEdit") : QStringLiteral("QuickSetHeatsEdit")))
        Value->Close(Value);
    QuickSetRaceCounts(Finals, Finals ? QuickSetFinalsValue : QuickSetHeatsValue, [this] { RefreshMeetingScreen(true); });
}

void TSetupMeetingsForm::GroupFinalsClick() { RunningOrderPage->GroupFinalsClick(); }

void TSetupMeetingsForm::ResetButtonClick()
{
    LogEnter(QStringLiteral("SetupMeetingsForm.ResetButtonClick"));
    CloseActiveControl(false);
    if (RefusedInEnduro())
        return;
    // A pointer of 0 in the first line means the running order is empty. Nothing can be lost then,
    // and the question is left out.
    if (OverallRaces->RacePointer.GetValue(1) != 0 &&
        !PopupAskYesNo(QStringLiteral("Initialise Meeting Setup"),
                       QStringLiteral("This will reset ALL data on this screen, by setting up races using the default "
                                      "data and order from the Race Data screen - any customising, e.g. changing order "
                                      "of races, changing default race times, etc. WILL BE LOST and will need to be "
                                      "re-done - Proceed?")))
        return;
    SetupRaceByRaceData();
    RefreshMeetingScreen(true);
}

void TSetupMeetingsForm::NewMeetingToolButtonClick(bool NewMeeting)
{
    LogEnter(QStringLiteral("SetupMeetingsForm.NewMeetingToolButtonClick"));
    CloseActiveControl(false);
    // Two ways out come before anything is replaced: the operator keeps the edits, or no folder is
    // opened. In both cases the window stays with the meeting it had.
    if (!MayDiscardChanges())
        return;
    if (!OpenMeetingFolder(NewMeeting))
        return;
    // The loaded meeting's next race becomes the one that Cancel returns to and that FormClose
    // compares with. The value of the meeting before would otherwise be carried into this one.
    KeptOverallRaceNumber = OverallRaceNumber;
    MeetingDataLoaded = true;
    SetupPageIndex = SetupRaceDataPage;
    PrepareAfresh();
    if (NewMeeting)
        TidyAfterNewMeeting();
}

void TSetupMeetingsForm::ReloadLastMeetingClick()
{
    LogEnter(QStringLiteral("SetupMeetingsForm.ReloadLastMeetingClick"));
    if (!MayDiscardChanges())
        return;
    CloseActiveControl(false);
    ReloadMeeting();
    KeptOverallRaceNumber = OverallRaceNumber;
    // The page shown stays.
    const int Kept = SetupPageIndex;
    // Prepare opens on SetupPageIndex, so the present page is lent to it for this one call and the
    // former value put back afterwards.
    SetupPageIndex = CurrentPage();
    PrepareAfresh();
    SetupPageIndex = Kept;
}

void TSetupMeetingsForm::CopyOldEntriesClick()
{
    CloseActiveControl(false);
    // A copy that was made marks the form as changed and cleans the HTML folder. A cancelled
    // folder choice refreshes the screen without the mark, and the two remaining outcomes leave it
    // as it is.
    switch (CopyEntriesFromOldMeeting()) {
    case TCopyEntriesOutcome::FolderCancelled:
        RefreshMeetingScreen(false);
        break;
    case TCopyEntriesOutcome::Copied:
        RefreshMeetingScreen(true);
        SetupServices().CleanOutHTMLviaLANFolder();
        break;
    case TCopyEntriesOutcome::NotDone:
    case TCopyEntriesOutcome::NoOldEntries:
        break;
    }
}

void TSetupMeetingsForm::RollbackDataMenuClick()
{
    LogEnter(QStringLiteral("RollbackDataMenuClick"));
    // A database combo box gives up the focus before the active control is closed, so that it is
    // no longer being edited when the rollback replaces the data.
    if (QWidget* Focused = focusWidget(); qobject_cast<TtvDatabaseComboBox*>(Focused) != nullptr)
        Focused->clearFocus();
    CloseActiveControl(false);
    // A hidden notice means the window is showing a meeting, and it has to be prepared again
    // around the data rolled back. A rollback that did not take place leaves the screen and its
    // counted changes alone.
    if (RollBackData(QChar(ROLLBACK_ENTRIES), 0) && NoSetupPanel->isHidden())
        PrepareAfresh();
}

void TSetupMeetingsForm::NewCreateTimeClick()
{
    if (ChangeEntryTime())
        SetFormAsChanged();
}

void TSetupMeetingsForm::SaveButtonClick()
{
    if (!MeetingDataLoaded) {
        PopupError(NoMeetingSetUp);
        return;
    }
    CloseActiveControl(false);
    // When the entries may not be written, the operator is offered another folder instead. The
    // change count is cleared just when the copy was made; with the question declined the edits
    // still count as unsaved.
    if (SetupServices().EntriesSaveRefused()) {
        if (SettleRefusedSave(false))
            SetChangesMade(0);
        return;
    }
    SetupServices().SaveEntries();
    if (SetupMeetingsForm)
        SetupMeetingsForm->SetChangesMade(0);
    SetupServices().CheckDriversOverClassMaximum();
}

// True means the caller may go on: the meeting was written to another folder or, at exit, the
// operator chose to leave without saving. Closing the question, cancelling the folder choice and a
// failed copy give false, and the changes stay on the screen.
bool TSetupMeetingsForm::SettleRefusedSave(bool AtExit)
{
    const QString Text = QStringLiteral(
        "The entries cannot be saved: the entries file of this meeting could not be read completely, and "
        "saving would write the part that was read over it.\r\n"
        "Your changes are kept while this screen stays open. You can save the meeting to another folder "
        "(and load it from there later), or keep the screen open.");
    const QString Buttons = AtExit ? QStringLiteral("Save to another folder,Do not exit,Exit without saving")
                                   : QStringLiteral("Save to another folder,Keep the screen open");
    const int Answer = PopupAskButtons(QStringLiteral("Entries cannot be saved"), Text, Buttons);
    // The answers count down from -1 in the order of the buttons. A third button exists only in
    // the set shown at exit, so the flag is tested along with it.
    if (AtExit && Answer == -3)
        return true;
    if (Answer != -1)
        return false;
    // The folder choice starts from SaveResultsRoot, and the variable is then read as the folder
    // chosen.
    QString Folder = SaveResultsRoot;
    if (!GetDirectory(QStringLiteral("Save the meeting to folder:"), Folder, QString(), QString()))
        return false;
    if (!SetupServices().SaveEntriesCopyInFolder(Folder))
        return false;
    AddStatusBarMessage(QStringLiteral("Meeting saved to folder ") + Folder, QString());
    return true;
}

// Does the work behind OK and the close box and tells whether the screen may go. The order is:
// settle a save that is refused, commit the active edit, verify, apply the changes, then ask about
// what was found. Since applying comes before that question, answering no keeps the screen open
// with the changes already applied.
bool TSetupMeetingsForm::ApplyMeetingSetup()
{
    if (!MeetingDataLoaded)
        return false;
    const QString Name = QStringLiteral("SetupMeetingsForm.OkButtonClick");
    LogEnter(Name);
    // Edits that cannot reach the entries file are kept or saved elsewhere before the screen goes.
    if (GetFormHasChanged() && SetupServices().EntriesSaveRefused() && !SettleRefusedSave(false))
        return false;
    const QPointer<TCustomDialogForm> Lock = PopupLock(QStringLiteral("Verifying entry data ..."), false);
    // The three ways out below call this first; a return added later needs it too, or the lock
    // window would stay up. The QPointer is tested because the window may have gone by itself.
    const auto Unlock = [&Lock] {
        if (Lock)
            Lock->CloseLock();
    };
    // Committed before the check, so that a value still in its edit is verified and saved with the
    // rest.
    CloseActiveControl(false);
    uint16_t ProblemRace = 0;
    uint16_t ProblemDriver = 0;
    TSetupFindings Findings;
    VerifyMeetingSetup(ProblemRace, ProblemDriver, &Findings);
    // The driver-only screen never docks the class database: its side says nothing.
    if (!FDriverOnly)
        KeepDockSide(!RaceDatabaseDockedRight());
    // A race without a duration cannot be run: the screen stays until it is set, and nothing is
    // saved meanwhile.
    if (!Findings.UnsetDurations.isEmpty()) {
        ScreenRaceNumber = uint16_t(Findings.UnsetDurations.first());
        SelectPage(SetupRaceDataPage);
        RefreshMeetingScreen(false);
        Unlock();
        return false;
    }
    if (GetFormHasChanged())
        ApplyChangedEntries();
    SaveChangedDatabaseFields();
    // Yes leaves with the findings as they are. No leads the operator to them: a driver's problem
    // opens the drivers page on that driver, while a race problem alone sets the focused race and
    // keeps the page. The numbers are 0 where nothing was found.
    if ((ProblemRace != 0 || ProblemDriver != 0) &&
        !PopupAskYesNo(QStringLiteral("Errors and/or warnings found in entries"), ExitAnywayQuestion(Findings.Found))) {
        if (ProblemDriver != 0) {
            ScreenDriverNumber = ProblemDriver;
            SelectPage(SetupDriversPage);
        }
        if (ProblemRace != 0)
            ScreenRaceNumber = ProblemRace;
        RefreshMeetingScreen(false);
        Unlock();
        return false;
    }
    SetupPageIndex = CurrentPage();
    SetupServices().SetupCountdownBeeps(0, false);
    // The main window checks the next race's clashes and the entry reminders again.
    RearmMainScreenChecks();
    Unlock();
    return true;
}

void TSetupMeetingsForm::OkButtonClick()
{
    if (!ApplyMeetingSetup())
        return;
    // For the driver-only form the modal result ends the waiting ShowModal. The ordinary screen
    // sets its flag before close(), because close() leads into closeEvent, which would otherwise
    // apply the setup once more.
    if (FDriverOnly) {
        SetModalResult(mrOk);
    } else {
        SetupClosingByOk = true;
        close();
    }
    SendRaceMonitorRecords();
}

void TSetupMeetingsForm::CancelButtonClick()
{
    if (MeetingDataLoaded && GetFormHasChanged()) {
        // The count stays until the operator agrees: after "No" the edits are still there and a
        // later Cancel must ask again, or they would reach the entries file with the next save.
        if (!PopupAskYesNo(QStringLiteral("Discard changes"), QStringLiteral("Discard changes to Races Entries?")))
            return;
        SetChangesMade(0);
        // Edits go into the shared tables as they are made, so discarding them means reading the
        // entries file again. The next race is put back after that. A meeting that has no file yet
        // is initialised instead.
        if (QFile::exists(EntriesFileName(SaveDirectory))) {
            SetupServices().LoadEntries(true, SaveDirectory);
            OverallRaceNumber = KeptOverallRaceNumber;
            LogTextNumber(QStringLiteral("CancelButtonClick"), QStringLiteral("OverallRaceNumber="), OverallRaceNumber);
        } else {
            SetupServices().InitEnt(false);
        }
    }
    // The edit in hand must not be written out while closing, or the value just discarded would
    // land in the restored tables.
    FlushEditOnClose = false;
    if (FDriverOnly) {
        SetModalResult(mrCancel);
        return;
    }
    // Tells closeEvent that this is no OK, so it closes without applying the setup.
    FClosingByCancel = true;
    close();
}

void TSetupMeetingsForm::closeEvent(QCloseEvent* Event)
{
    // A modal form ends through its result and not through the close event, which is therefore
    // ignored. A result that is already set means OK or Cancel has done its work and is not to be
    // run again.
    if (InModalLoop()) {
        // The close box of the driver-only screen is its OK.
        Event->ignore();
        if (ModalResult() == mrNone)
            OkButtonClick();
        return;
    }
    // Three cases pass straight on to closing: OK has already applied the setup, Cancel has
    // discarded it, or the program is ending. What remains is the close box.
    if (!SetupClosingByOk && !FClosingByCancel && !FormsTerminating()) {
        // The close box is OK: the screen closes only when OK lets it.
        if (!ApplyMeetingSetup()) {
            Event->ignore();
            return;
        }
        SetupClosingByOk = true;
        SendRaceMonitorRecords();
    }
    TtvFormScreen::closeEvent(Event);
}

void TSetupMeetingsForm::FormClose(TCloseAction& Action)
{
    const QString Name = QStringLiteral("SetupMeetingsForm.FormClose");
    LogEnter(Name);
    if (ClosingCount() >= 2)
        return;
    // Without a first race there is no meeting to keep, so the next opening shows the warning in
    // place of the pages.
    if (!FirstRaceNamed())
        MeetingDataLoaded = false;
    // A next race of 0 means none is set; it is looked up here, before the comparison with the
    // kept number further down.
    if (OverallRaceNumber == 0) {
        OverallRaceNumber = uint16_t(GetNextRaceNumber());
        LogTextNumber(Name, QStringLiteral("OverallRaceNumber="), OverallRaceNumber);
    }
    const QChar Input = LivePreferences->RaceInputMethod;
    // The quick test starts only when its setting is on, the input method is one of these four
    // letters, the meeting is not over and neither a race nor a practice is running, since it
    // would otherwise break into live timing.
    const bool DecoderInput = Input == QLatin1Char('4') || Input == QLatin1Char('A') || Input == QLatin1Char('N') ||
                              Input == QLatin1Char('S');
    if (LivePreferences->TransponderQuickStartEntries && DecoderInput && SetupServices().CheckMeetingOver(0) == 0 &&
        RaceRunningState != RUNNING_RACE && RaceRunningState != RUNNING_OPEN_PRACTICE &&
        RaceRunningState != RUNNING_CONTROLLED_PRACTICE) {
        AddStatusBarMessage(QStringLiteral("Starting quick transponder test..."), QString());
        TestTransponders(QLatin1Char('Q'));
        AddStatusBarMessage(QStringLiteral("Started quick transponder test"), QString());
    }
    // What belongs to the screen goes with it: the drag windows and the list of the entries'
    // frequencies.
    for (QLabel* Drag : {FRaceDrag->Window(), RunningOrderPage->DragWindow(), DriversPage->DragWindow()})
        if (Drag != nullptr)
            Drag->hide();
    if (TDisplayAllFreqsForm* List = DisplayAllFreqsForms[int(TFrequencyListSource::Entries)])
        List->close();
    // The reports go to the meeting's folder now, which may be the local-network one.
    MeetingReportsDirectory = JoinPath(SaveDirectory, FileOutput);
    CheckPrintDestination();
    // Opened with next race 7 and now at 9: if races have been run, 9 stands and the operator is
    // told; if none have, it goes back to 7. A 0 on either side means there is nothing to compare.
    if (KeptOverallRaceNumber != 0 && OverallRaceNumber != 0 && OverallRaceNumber != KeptOverallRaceNumber) {
        // Once races were run the new next race stands and the operator is told; before that the
        // meeting simply starts where it did.
        if (MeetingRaces != 0)
            ShowMeetingNotice(NoticeNextRaceChanged, NextRaceNoticeText(OverallRaceNumber));
        else
            OverallRaceNumber = KeptOverallRaceNumber;
        LogTextNumber(Name, QStringLiteral("OverallRaceNumber="), OverallRaceNumber);
    }
    // The question comes up just when the schedule is to be enforced and has not been set. After a
    // no the screen closes without one.
    if (LivePreferences->ScheduleEnforce && !MeetingScheduleSet &&
        PopupAskYesNo(QStringLiteral("Meeting Schedule"),
                      QStringLiteral("Enforcing of Meeting Schedule is selected but Schedule not yet calculated - "
                                     "calculate schedule now?")))
        SetupServices().SetupMeetingSchedule();
    UpdateMainScreen();
    // The ordinary form is freed when it closes, which also empties its QPointer, so that the next
    // opening starts from a new form. The action for the driver-only form is left as it came.
    if (!FDriverOnly)
        Action = caFree;
}

// The driver-only form must exist before the call; without it the answer is false. It gives
// Prepare's result, so true means that the driver form was closed with OK.
bool ShowMeetingsScreen(bool DriverOnly, bool SortPreview)
{
    if (DriverOnly) {
        if (!DriverOnlyForm)
            return false;
        return DriverOnlyForm->Prepare(true, false);
    }
    TSetupMeetingsForm* Form = CreateForm(SetupMeetingsForm, true, false, false);
    return Form->Prepare(false, SortPreview);
}

void TSetupMeetingsForm::BringForward()
{
    LogEnter(QStringLiteral("ShowMeetingsScreen"));
    // Just the minimised bit is cleared, so a window that was maximised before comes back
    // maximised.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    ShowForm(false, false);
}

void OpenMeetingsScreen()
{
    TSetupMeetingsForm* Open = SetupMeetingsForm.data();
    // A visible window that still fits the loaded state is merely brought forward and keeps its
    // page, focus and counted changes. If a meeting has been loaded or dropped since it was
    // prepared, it is prepared again.
    if (Open != nullptr && Open->isVisible() && Open->ShowsMeeting() == MeetingDataLoaded) {
        Open->BringForward();
        return;
    }
    ShowMeetingsScreen(false, false);
}

void TSetupMeetingsForm::ClearOwedFlagClick()
{
    CloseActiveControl(false);
    // The refresh, and with it the change mark, comes only when the flags were really cleared.
    if (ClearAllEntryFeeOwed())
        RefreshMeetingScreen(true);
}
