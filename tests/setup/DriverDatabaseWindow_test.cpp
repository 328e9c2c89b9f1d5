/*
 * Drives the driver database window through its real controls and checks what reaches the screen,
 * the database in memory and the file on disk. Most tests fill the shared database or save files,
 * open the window, queue dialog answers and then click or type. The window is held in one global
 * pointer, which the tests and the helper that finds controls by name both use, so a window must
 * be open before a control is looked up. Changes stay in memory until OK saves them, while the
 * description and the deletion of a database act on the file at once. Tests of saving clear the
 * memory and load again, so that the values they see come from the file.
 */
#include "support/GridPixels.h"
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvDialogs.h"
#include "kit/tvCommon.h"
#include "kit/tvDateTime.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvModalResult.h"
#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "model/ShellServices.h"
#include "model/Validations.h"
#include "setup/DriverDatabaseTest.h"
#include "setup/DriverDatabaseWindow.h"
#include "setup/DriverDatabaseOperations.h"
#include "support/TestSupport.h"
#include "kit/tvCustomDialogForm.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <QCoreApplication>
#include <QPointer>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTabWidget>
#include <QAction>
#include <QPlainTextEdit>

namespace {

class DriverDatabaseWindowTest : public TDriverDatabaseTest {
protected:
    void SetUp() override
    {
        TDriverDatabaseTest::SetUp();
        // These flags are global and outlive a window, so each test starts with them cleared.
        DatabaseChanged = false;
        DatabaseSettingsChanged = false;
        MeetingDataLoaded = false;
    }

    void TearDown() override
    {
        // The window goes before the base fixture takes down the state it works on. Deleting a
        // null pointer does nothing, so a test whose window has already gone needs no special
        // case.
        delete DatabaseForm.data();
        // One test turns this mode on, and left on it would carry over to the tests that follow.
        CorvaneModeOnly = false;
        TDriverDatabaseTest::TearDown();
    }

    // Database Number on disk holding one driver Name.
    static void SaveDatabaseFile(int Number, const QString& Name)
    {
        // The selected number decides which file is written, and it stays selected afterwards. The
        // last call therefore fixes the current database: saving 2 and then 1 leaves 1 in use.
        LivePreferences->SelectedDataBase = uint16_t(Number);
        DBNewDatabase();
        Drivers().Name.SetValue(1, Name);
        DatabaseDescription = QStringLiteral("Club %1").arg(Number);
        // ASSERT_TRUE ends this helper and not the test that called it, so the test goes on after
        // a failed save.
        ASSERT_TRUE(SaveDatabase());
    }

    static TDatabaseForm* OpenWindow()
    {
        // The window is prepared but not shown. Tests that look at painting, visibility or layout
        // show it themselves, and a test that opens a second one deletes the first beforehand.
        DatabaseForm = new TDatabaseForm();
        DatabaseForm->Prepare();
        return DatabaseForm.data();
    }

    template <typename T>
    static T* Find(const char* Name)
    {
        // The lookup needs both the object name and the type to match. ASSERT_NE cannot stand here
        // because it needs a function that returns nothing, so the failure is recorded with the
        // name and null is returned.
        T* Control = DatabaseForm->findChild<T*>(QString::fromLatin1(Name));
        EXPECT_NE(Control, nullptr) << Name;
        return Control;
    }
};

TEST_F(DriverDatabaseWindowTest, NewTakesTheFirstFreeNumberAndMakesItCurrent)
{
    // Numbers 1 to 3 are taken and 3 is left selected, so the first free number is 4.
    for (int n = 1; n <= 3; ++n)
        SaveDatabaseFile(n, QStringLiteral("Driver %1").arg(n));
    OpenWindow();
    EXPECT_EQ(Find<QListWidget>("DatabasesListBox")->count(), 3);
    EXPECT_EQ(Find<QListWidget>("DatabasesListBox")->item(0)->text(), QStringLiteral("1:Club 1"));
    TScriptedDialogs Dialogs;
    Find<QToolButton>("NewToolButton")->click();
    EXPECT_EQ(LivePreferences->SelectedDataBase, 4);
    EXPECT_TRUE(QFile::exists(DatabaseFileOf(4)));
    EXPECT_TRUE(DatabaseFileDescription(4).startsWith(QStringLiteral("New database: ")));
    EXPECT_EQ(Find<QListWidget>("DatabasesListBox")->count(), 4);
    EXPECT_TRUE(Find<QLabel>("CurrentLabel")->text().startsWith(QStringLiteral("Database: 4  New database: ")));
    EXPECT_EQ(Find<QListWidget>("DriverListBox")->item(0)->text(), NewDriverName);
}

TEST_F(DriverDatabaseWindowTest, DriverListAndSubRecordGridFollowTheDriver)
{
    MakeDrivers({QStringLiteral("Ann Lee"), QStringLiteral("Bob Ray")}, {{1}, {1, 2}});
    Classes().Name.SetValue(1, QStringLiteral("Stock"));
    Classes().Name.SetValue(2, QStringLiteral("Truck"));
    Drivers().Club.SetValue(2, QStringLiteral("North"));
    LivePreferences->OptionsFrequencies = true;
    LivePreferences->NumberFrequencies = 3;
    LivePreferences->DatabaseDriversDisplay = QLatin1Char('C');
    // Sub-record 1 is Ann's, so 2 and 3 are Bob's and fill grid rows 1 and 2. Number 2 gets a
    // band, a first frequency of 26 and a mark that frequency 1 is used; number 3 keeps its
    // starting values.
    Subs().FreqBand1.SetValue(2, 0);
    Subs().Freq.SetValue(2, 1, QStringLiteral("26"));
    Subs().FUsed.SetValue(2, 1);
    OpenWindow();
    EXPECT_EQ(Find<QListWidget>("DriverListBox")->item(1)->text(), QStringLiteral("North,Bob Ray"));
    DatabaseForm->ChooseDriver(2);
    TtvStringGrid* Grid = Find<TtvStringGrid>("DbSubRecordsStringGrid");
    // Three frequency columns join eleven others, and three rows follow the two sub-records. Cells
    // takes the column first, so the frequencies stand in columns 2 to 4 and "Used" in 5.
    EXPECT_EQ(Grid->ColCount(), 3 + 11);
    EXPECT_EQ(Grid->RowCount() - Grid->FixedRows(), 2 + 3);
    EXPECT_EQ(Grid->Cells(5, 0), QStringLiteral("Used"));
    EXPECT_EQ(Grid->Cells(0, 1), QStringLiteral("Stock"));
    EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("26"));
    // FUsed is 1, so the column repeats the text of the first frequency and not the number 1.
    EXPECT_EQ(Grid->Cells(5, 1), QStringLiteral("26"));
    EXPECT_EQ(Grid->Cells(0, 2), QStringLiteral("Truck"));
    EXPECT_EQ(Grid->Cells(2, 2), QStringLiteral("2.4Ghz Open"));
    EXPECT_EQ(Grid->Cells(5, 2), QStringLiteral("N/A"));
    EXPECT_EQ(Find<QLineEdit>("DriverNameEdit")->text(), QStringLiteral("Bob Ray"));
}

// The sub-record grid on the screen: each sub-record added shows at once, and a driver added
// while the grid was scrolled down shows his rows from the first.
TEST_F(DriverDatabaseWindowTest, SubRecordsAddedAndANewDriverShowOnTheScreen)
{
    MakeDrivers({QStringLiteral("Ann Lee"), QStringLiteral("Bob Ray")}, {{1}, {1}});
    Classes().Name.SetValue(1, QStringLiteral("Stock"));
    OpenWindow();
    DatabaseForm->resize(1100, 700);
    DatabaseForm->show();
    // What is painted can be checked once the window is really on the screen, and the page that
    // holds the grid has to be in front.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(DatabaseForm));
    TtvStringGrid* Grid = Find<TtvStringGrid>("DbSubRecordsStringGrid");
    DatabaseForm->Pages()->setCurrentWidget(Grid->parentWidget());
    DatabaseForm->ChooseDriver(2);
    SettleGrid();
    // One sub-record and the three further rows. The counts below depend on this start.
    ASSERT_EQ(Grid->RowCount() - Grid->FixedRows(), 1 + 3);
    for (int Added = 1; Added <= 3; ++Added) {
        QTest::mouseClick(Find<QToolButton>("ToolButton3"), Qt::LeftButton);
        EXPECT_EQ(Grid->RowCount() - Grid->FixedRows(), 1 + Added + 3);
        EXPECT_EQ(UnpaintedGridCells(Grid), QStringList()) << Added;
        // Row 0 is the heading and row 1 the first sub-record, so the first one added is in row 2.
        EXPECT_TRUE(CellShowsInk(Grid, 0, 1 + Added)) << Added;
    }
    // The clicks up to 40 give 41 sub-records, enough for the grid to scroll down to row 30.
    for (int Added = 4; Added <= 40; ++Added)
        QTest::mouseClick(Find<QToolButton>("ToolButton3"), Qt::LeftButton);
    Grid->SetTopRow(30);
    SettleGrid();
    // Without a grid that has really scrolled, the check on the top row below would pass for
    // nothing.
    ASSERT_GT(Grid->TopRow(), 20);

    QTest::mouseClick(Find<QToolButton>("ToolButton2"), Qt::LeftButton);
    // The new driver has a single sub-record. A top row left over from the long list would hide
    // it.
    EXPECT_EQ(Grid->TopRow(), Grid->FixedRows());
    EXPECT_EQ(Grid->RowCount() - Grid->FixedRows(), 1 + 3);
    EXPECT_EQ(UnpaintedGridCells(Grid), QStringList());
    EXPECT_TRUE(CellShowsInk(Grid, 0, 1));
}

TEST_F(DriverDatabaseWindowTest, LastRunAndOtherClassColumnsOfTheGrid)
{
    MakeDrivers({QStringLiteral("Ann")}, {{1, 1, 1}});
    LivePreferences->OptionsFrequencies = false;
    LivePreferences->DPSInitAltClasses.SetValue(2, QStringLiteral("Veteran"));
    OtherClassNames->SetValue(2, QStringLiteral("Vets"));
    Subs().LastRun.SetValue(1, QStringLiteral("5/3/2018"));
    Subs().LastRun.SetValue(2, QStringLiteral("not a date"));
    Subs().InAnotherClass.SetValue(1, 2);
    // The expected text comes from the program's own formatter, so the test does not depend on the
    // date format in use.
    QString Expected;
    FormatDateTimeFields(QLatin1Char('D'), 5, 3, 2018, NoHourOrMinute, NoHourOrMinute, NoSecond, NoMillisecond, Expected);
    const int LastRun = 7;  // no frequencies: nf 0
    const int Other = 8;
    struct TCase {
        bool Loaded;
        const char* Other1;
    };
    // Alternative class 2 has a name in the preferences and another in the meeting. The part after
    // the slash is filled when a meeting is loaded and is empty otherwise.
    for (const TCase& Case : {TCase{false, "(2)Veteran/"}, TCase{true, "(2)Veteran/Vets"}}) {
        MeetingDataLoaded = Case.Loaded;
        // Made anew in each pass, so the list of messages holds those of one building of the rows.
        // That is how the single message for the bad date is proved.
        TScriptedDialogs Dialogs;
        const QList<QStringList> Rows = SubRecordGridRows();
        EXPECT_EQ(Rows[1][LastRun], Expected);
        EXPECT_EQ(Rows[1][Other], QString::fromLatin1(Case.Other1));
        // A stored text that names no date is shown as it is, and said once; an empty one is
        // a class not raced yet.
        EXPECT_EQ(Rows[2][LastRun], QStringLiteral("not a date"));
        EXPECT_EQ(Rows[3][LastRun], QString());
        EXPECT_EQ(Rows[3][Other], QStringLiteral("(0)/"));
        EXPECT_EQ(Dialogs.Texts(), QStringList{QStringLiteral("Invalid \"Last Run\" date: not a date")});
    }
}

TEST_F(DriverDatabaseWindowTest, GridColumnsTakeTheSampleWidthsThenTheSavedOnes)
{
    // Saved column widths are read from and written to this file, which is given up again at the
    // end of the test.
    SetIniFileName(Path(QStringLiteral("Components01.dat")));
    MakeDrivers({QStringLiteral("Ann")}, {{1}});
    OpenWindow();
    TtvStringGrid* Grid = Find<TtvStringGrid>("DbSubRecordsStringGrid");
    // The metrics keep their own font data, so they stay usable after the grid they were made from
    // is deleted.
    const QFontMetrics Metrics(Grid->font());
    EXPECT_EQ(Grid->ColWidths(0), Metrics.horizontalAdvance(QStringLiteral("Class with big name!XX")));
    EXPECT_EQ(Grid->ColWidths(3), Metrics.horizontalAdvance(QStringLiteral("25.55XX")));
    delete DatabaseForm.data();

    // The width is written between the two windows, so the second finds it as it opens. Column 3
    // has no saved width and keeps the one measured from its sample text.
    WriteLayoutInteger(StringGridSection, QStringLiteral("DatabaseForm.DbSubRecordsStringGrid.ColumnWidth.0"), 123);
    OpenWindow();
    Grid = Find<TtvStringGrid>("DbSubRecordsStringGrid");
    EXPECT_EQ(Grid->ColWidths(0), 123);
    EXPECT_EQ(Grid->ColWidths(3), Metrics.horizontalAdvance(QStringLiteral("25.55XX")));
    SetIniFileName(QString());
}

TEST_F(DriverDatabaseWindowTest, TheDescriptionIsRewrittenInTheFileAtOnce)
{
    // Database 2 is saved first so that 1 ends up as the current one. Its description is then the
    // one edited, and file 2 shows that no other file is touched.
    SaveDatabaseFile(2, QStringLiteral("Ann"));
    SaveDatabaseFile(1, QStringLiteral("Bob"));
    OpenWindow();
    QLineEdit* Description = Find<QLineEdit>("DescriptionEdit");
    EXPECT_EQ(Description->text(), QStringLiteral("Club 1"));
    Description->setText(QStringLiteral("Winter club"));
    // Setting the text from code does not send editingFinished, so the test sends the signal that
    // leaving the box would send.
    emit Description->editingFinished();
    EXPECT_EQ(DatabaseFileDescription(1), QStringLiteral("Winter club"));
    EXPECT_EQ(DatabaseFileDescription(2), QStringLiteral("Club 2"));
    EXPECT_EQ(DatabaseDescription, QStringLiteral("Winter club"));
    EXPECT_EQ(Find<QListWidget>("DatabasesListBox")->item(0)->text(), QStringLiteral("1:Winter club"));
    EXPECT_TRUE(Find<QLabel>("CurrentLabel")->text().endsWith(QStringLiteral("Winter club")));
    // The rest of the file is as it was.
    InitialiseDatabase();
    LoadDatabase(false, false);
    EXPECT_EQ(Drivers().Name.GetValue(1), QStringLiteral("Bob"));
    EXPECT_EQ(DatabaseDescription, QStringLiteral("Winter club"));
}

TEST_F(DriverDatabaseWindowTest, AnEmptyNameKeepsTheOldOne)
{
    MakeDrivers({QStringLiteral("Ann")}, {{1}});
    OpenWindow();
    QLineEdit* Name = Find<QLineEdit>("DriverNameEdit");
    // Blanks alone count as empty. The old name returns to the box, and the database is not marked
    // as changed.
    Name->setText(QStringLiteral("  "));
    emit Name->editingFinished();
    EXPECT_EQ(Drivers().Name.GetValue(1), QStringLiteral("Ann"));
    EXPECT_EQ(Name->text(), QStringLiteral("Ann"));
    EXPECT_FALSE(DatabaseChanged);
}

TEST_F(DriverDatabaseWindowTest, DeletingTheLastDriverLeavesANewDriver)
{
    MakeDrivers({QStringLiteral("Ann")}, {{1}});
    OpenWindow();
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Delete driver: Ann and all associated driver sub-records from the database?"));
    Find<QToolButton>("ToolButton5")->click();
    // The count is 1 before and after, so the name is what proves the exchange: Ann has gone, and
    // a new driver with one entry in class 1 stands in her place.
    EXPECT_EQ(DbDriverCount, 1);
    EXPECT_EQ(Drivers().Name.GetValue(1), NewDriverName);
    EXPECT_EQ(SubRecordText(), QStringLiteral("1:1"));
    EXPECT_EQ(Find<QListWidget>("DriverListBox")->count(), 1);
    EXPECT_TRUE(DatabaseChanged);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('\n')).toStdString();
}

TEST_F(DriverDatabaseWindowTest, CancelAfterAChangeReloadsTheFile)
{
    SaveDatabaseFile(1, QStringLiteral("Ann"));
    OpenWindow();
    Find<QToolButton>("ToolButton2")->click();
    EXPECT_EQ(DbDriverCount, 2);
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Discard changes to Database?"));
    DatabaseForm->CancelButtonClick();
    // The window was opened without ShowDatabaseWindow, so the test itself passes the result on.
    // This is the step that reloads the file and drops the second driver.
    FinishDatabaseWindow(DatabaseForm->ModalResult());
    EXPECT_EQ(DbDriverCount, 1);
    EXPECT_EQ(Drivers().Name.GetValue(1), QStringLiteral("Ann"));
    // The mark stays for the run: a later Cancel reloads again.
    EXPECT_TRUE(DatabaseChanged);
}

TEST_F(DriverDatabaseWindowTest, OkSavesTheChanges)
{
    SaveDatabaseFile(1, QStringLiteral("Ann"));
    OpenWindow();
    Find<QToolButton>("ToolButton2")->click();
    DatabaseForm->OkButtonClick();
    FinishDatabaseWindow(DatabaseForm->ModalResult());
    // Memory is cleared before loading, so the two drivers counted below can come from the saved
    // file alone.
    InitialiseDatabase();
    LoadDatabase(false, false);
    EXPECT_EQ(DbDriverCount, 2);
}

TEST_F(DriverDatabaseWindowTest, WithoutWaitingOkSavesAndFreesTheWindow)
{
    SaveDatabaseFile(1, QStringLiteral("Ann"));
    ShowDatabaseWindow();
    ASSERT_TRUE(DatabaseForm);
    // A QPointer turns null when its object is deleted, so this second pointer tells later whether
    // the window has really been freed.
    const QPointer<TDatabaseForm> Shown = DatabaseForm;
    EXPECT_TRUE(Shown->isVisible());
    EXPECT_FALSE(Shown->InModalLoop());
    // A second click leaves the open window alone.
    ShowDatabaseWindow();
    EXPECT_EQ(DatabaseForm, Shown);
    Find<QToolButton>("ToolButton2")->click();
    Shown->OkButtonClick();
    // The global pointer is clear as soon as OK is done, but the window object itself still waits
    // for its deferred deletion.
    EXPECT_FALSE(DatabaseForm);
    InitialiseDatabase();
    LoadDatabase(false, false);
    EXPECT_EQ(DbDriverCount, 2);
    // No event loop runs here to carry out deferred deletions, so they are sent by hand before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Shown);
}

TEST_F(DriverDatabaseWindowTest, WithoutWaitingTheCloseBoxAsksThenReloads)
{
    SaveDatabaseFile(1, QStringLiteral("Ann"));
    ShowDatabaseWindow();
    ASSERT_TRUE(DatabaseForm);
    Find<QToolButton>("ToolButton2")->click();
    TScriptedDialogs Dialogs;
    // No keeps the window open with the added driver still in memory. The Yes for the second
    // attempt is queued after these checks, and that close reloads the one driver from the file.
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Discard changes to Database?"));
    DatabaseForm->close();
    ASSERT_TRUE(DatabaseForm);
    EXPECT_TRUE(DatabaseForm->isVisible());
    EXPECT_EQ(DbDriverCount, 2);
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Discard changes to Database?"));
    DatabaseForm->close();
    EXPECT_FALSE(DatabaseForm);
    EXPECT_EQ(DbDriverCount, 1);
    EXPECT_EQ(Drivers().Name.GetValue(1), QStringLiteral("Ann"));
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('\n')).toStdString();
}

TEST_F(DriverDatabaseWindowTest, DatabaseOnlyModeLeavesOnlyTheChoiceOfDatabase)
{
    // The mode is set before the window is built, so the controls are checked as it opens.
    CorvaneModeOnly = true;
    OpenWindow();
    EXPECT_TRUE(Find<QGroupBox>("CurrentGroupBox")->isEnabled());
    EXPECT_TRUE(Find<QToolButton>("NewToolButton")->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>("AutoUpdateCheckBox")->isEnabled());
    EXPECT_FALSE(Find<QComboBox>("DisplayDriversComboBox")->isEnabled());
    EXPECT_FALSE(Find<QToolButton>("UpdateToolButton")->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>("ID1UpdateCheckBox")->isEnabled());
    // The window is not shown, so isVisible would be false for every control. isVisibleTo asks
    // whether the label would show along with its window.
    EXPECT_TRUE(Find<QLabel>("TopPanel")->isVisibleTo(DatabaseForm));
}

TEST_F(DriverDatabaseWindowTest, NoDatabaseAllowsNoPageChange)
{
    DatabaseLoaded = false;
    OpenWindow();
    EXPECT_FALSE(Find<QLineEdit>("DriverNameEdit")->isEnabled());
    TScriptedDialogs Dialogs;
    // The change of page is taken back, so the index is 0 again straight after the call.
    DatabaseForm->Pages()->setCurrentIndex(1);
    EXPECT_EQ(DatabaseForm->Pages()->currentIndex(), 0);
}

TEST_F(DriverDatabaseWindowTest, RacesListLeavesOutInvalidClassesWhenEnforced)
{
    Classes().Name.SetValue(1, QStringLiteral("Stock"));
    Classes().DefaultHeatTime.SetValue(1, 5);
    Classes().Valid.SetValue(1, true);
    Classes().Name.SetValue(2, QStringLiteral("Old"));
    Classes().Valid.SetValue(2, false);
    LivePreferences->EnforceDataBaseClasses = true;
    // Each item pairs the text to show with the class number. Class 2 is not valid, so it is left
    // out while the rule is enforced and comes back once it is not.
    EXPECT_EQ(RacesDatabaseItems(), (QList<QPair<QString, int>>{{QStringLiteral("Stock (5 mins)"), 1}}));
    LivePreferences->EnforceDataBaseClasses = false;
    EXPECT_EQ(RacesDatabaseItems().size(), 2);
}

TEST_F(DriverDatabaseWindowTest, DeleteRemovesTheCurrentDatabaseFileAfterTheQuestion)
{
    // Database 2 is saved last and so is the current one. The question names it with two digits,
    // as "02-Club 2".
    SaveDatabaseFile(1, QStringLiteral("Ann"));
    SaveDatabaseFile(2, QStringLiteral("Bob"));
    OpenWindow();
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Permanently delete the current database 02-Club 2"));
    Find<QToolButton>("ToolButton7")->click();
    EXPECT_TRUE(QFile::exists(DatabaseFileOf(2)));
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Permanently delete the current database 02-Club 2"));
    Find<QToolButton>("ToolButton7")->click();
    EXPECT_FALSE(QFile::exists(DatabaseFileOf(2)));
    EXPECT_TRUE(QFile::exists(DatabaseFileOf(1)));
    // Database 1 still exists but is not chosen in its place: the selected number becomes 0, and
    // the label says that none is in use.
    EXPECT_EQ(LivePreferences->SelectedDataBase, 0);
    EXPECT_EQ(Find<QListWidget>("DatabasesListBox")->count(), 1);
    EXPECT_EQ(Find<QLabel>("CurrentLabel")->text(), QStringLiteral("Database not in use"));
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('\n')).toStdString();
}

TEST_F(DriverDatabaseWindowTest, SortAsksForTheKeyAndCancelLeavesTheOrder)
{
    MakeDrivers({QStringLiteral("Cy Zed"), QStringLiteral("Al Bee")});
    OpenWindow();
    TScriptedDialogs Dialogs;
    // Button 7 gives up the question, and button 5 picks a key. Al Bee comes before Cy Zed by
    // first name and by surname alike, so the result does not depend on which of the two the key
    // uses.
    Dialogs.Answer(TDialogAnswer::Button(7), QStringLiteral("Sort Database by"));
    Find<QToolButton>("SortToolButton")->click();
    EXPECT_EQ(NameOrder(), QStringLiteral("Cy Zed|Al Bee"));
    EXPECT_FALSE(DatabaseChanged);
    Dialogs.Answer(TDialogAnswer::Button(5), QStringLiteral("Sort Database by"));
    Find<QToolButton>("SortToolButton")->click();
    EXPECT_EQ(NameOrder(), QStringLiteral("Al Bee|Cy Zed"));
    EXPECT_TRUE(DatabaseChanged);
    EXPECT_EQ(Find<QListWidget>("DriverListBox")->item(0)->text(), QStringLiteral("Al Bee"));
}

TEST_F(DriverDatabaseWindowTest, ClassesAreAddedAndDeletedWithTheirSubRecords)
{
    MakeDrivers({QStringLiteral("Ann")}, {{1, 2}});
    Classes().Name.SetValue(1, QStringLiteral("Stock"));
    Classes().Name.SetValue(2, QStringLiteral("Truck"));
    OpenWindow();
    Find<QToolButton>("ToolButton12")->click();
    EXPECT_EQ(Classes().Name.GetValue(3), QStringLiteral("<inserted>"));
    // List rows count from 0, so row 2 is class 3, the one just added.
    EXPECT_EQ(Find<QListWidget>("ClassesListBox")->currentRow(), 2);
    EXPECT_EQ(Find<QLineEdit>("ClassNameEdit")->text(), QStringLiteral("<inserted>"));
    // The row chosen here decides which class is deleted.
    Find<QListWidget>("ClassesListBox")->setCurrentRow(0);
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Delete class: Stock and all associated driver sub-records from the database?"));
    Find<QToolButton>("DeleteClassToolButton")->click();
    EXPECT_EQ(Classes().Name.GetValue(1), QStringLiteral("Truck"));
    // Ann's entry in class 1 goes with the class. Her entry in class 2 becomes 1:1, because Truck
    // moves down to number 1.
    EXPECT_EQ(SubRecordText(), QStringLiteral("1:1"));
    EXPECT_EQ(Find<QLineEdit>("ClassNameEdit")->text(), QStringLiteral("Truck"));
    EXPECT_TRUE(Find<QLabel>("tvLabel1")->text().startsWith(QStringLiteral("Default Start Method: ")));
    EXPECT_TRUE(DatabaseChanged);
}

TEST_F(DriverDatabaseWindowTest, NextAndPreviousStayWithinTheDrivers)
{
    MakeDrivers({QStringLiteral("Ann"), QStringLiteral("Bob")}, {{1}, {1}});
    DbCurrentDriver = 1;
    OpenWindow();
    QAction* Next = DatabaseForm->findChild<QAction*>(QStringLiteral("NextDriver"));
    QAction* Previous = DatabaseForm->findChild<QAction*>(QStringLiteral("PrevDriver"));
    ASSERT_NE(Next, nullptr);
    ASSERT_NE(Previous, nullptr);
    // Driver 1 is current, so Previous has nowhere to go and changes nothing. Next does the same
    // on driver 2, the last.
    Previous->trigger();
    EXPECT_EQ(DbCurrentDriver, 1);
    Next->trigger();
    EXPECT_EQ(DbCurrentDriver, 2);
    EXPECT_EQ(Find<QLineEdit>("DriverNameEdit")->text(), QStringLiteral("Bob"));
    Next->trigger();
    EXPECT_EQ(DbCurrentDriver, 2);
    // The list follows the actions, with driver 2 in row 1.
    EXPECT_EQ(Find<QListWidget>("DriverListBox")->currentRow(), 1);
}

TEST_F(DriverDatabaseWindowTest, DriverEditsKeepOrConvertTheCaseTyped)
{
    MakeDrivers({QStringLiteral("Ann")}, {{1}});
    LivePreferences->OptionsID1 = true;
    OpenWindow();
    struct TCase {
        const char* Edit;
        QString Typed;
        // A function and not a value, because the field has to be read after the edit has been
        // stored. The two number fields are turned into text so that all cases compare alike.
        std::function<QString()> Stored;
    };
    const QList<TCase> Cases{
        {"EmailEdit", QStringLiteral("Ann@Mail.example"), [] { return Drivers().EmailAddress.GetValue(1); }},
        {"PhoneticDriverEdit", QStringLiteral("an NEE"), [] { return Drivers().Phonetic.GetValue(1); }},
        {"WebsiteEdit", QStringLiteral("Ann.Example"), [] { return Drivers().Website.GetValue(1); }},
        {"ID1Edit", QStringLiteral("42"), [] { return QString::number(Drivers().ID1.GetValue(1)); }},
        {"UserField1Edit", QStringLiteral("7"), [] { return QString::number(Drivers().UserField1.GetValue(1)); }},
    };
    for (const TCase& Case : Cases) {
        QLineEdit* Edit = Find<QLineEdit>(Case.Edit);
        // Both steps are needed: the text alone does not tell the window that the edit is
        // finished.
        Edit->setText(Case.Typed);
        emit Edit->editingFinished();
        EXPECT_EQ(Case.Stored(), Case.Typed) << Case.Edit;
    }
    EXPECT_TRUE(DatabaseChanged);
}

TEST_F(DriverDatabaseWindowTest, HistoryAndWarningsAreEditedForTheDriver)
{
    MakeDrivers({QStringLiteral("Ann")}, {{1}});
    Drivers().AMBrcHistory.SetValue(1, 1, QStringLiteral("1234"));
    Drivers().AMBrcHistory.SetValue(1, 2, QStringLiteral("5678"));
    Drivers().NumWarnings.SetValue(1, 1, 3);
    Drivers().NumWarnings.SetValue(1, 2, 4);
    EXPECT_EQ(DriverHistory(1), (QStringList{QStringLiteral("1234"), QStringLiteral("5678")}));
    EXPECT_EQ(DriverWarnings(1), (QList<int>{3, 4}));
    OpenWindow();
    EXPECT_EQ(Find<QListWidget>("MyLapsHistoryListBox")->count(), 2);
    EXPECT_EQ(Find<QTableWidget>("NumMeetingsWarningsStringGrid")->rowCount(), 2);
    Find<QListWidget>("MyLapsHistoryListBox")->setCurrentRow(0);
    Find<QPushButton>("DeleteHistoryButton")->click();
    // Deleting the first entry moves the second one up, so no gap is left.
    EXPECT_EQ(DriverHistory(1), QStringList{QStringLiteral("5678")});
    EXPECT_TRUE(DatabaseChanged);
    // Table rows count from 0 and stored warnings from 1, so row 0 is warning 1. Setting the
    // cell's text is enough to store it.
    Find<QTableWidget>("NumMeetingsWarningsStringGrid")->item(0, 0)->setText(QStringLiteral("9"));
    EXPECT_EQ(DriverWarnings(1), (QList<int>{9, 4}));
    Find<QTableWidget>("NumMeetingsWarningsStringGrid")->item(0, 0)->setText(QString());
    // An emptied cell removes its warning instead of storing 0, and the 4 moves up to first place.
    EXPECT_EQ(DriverWarnings(1), QList<int>{4});
    // Text that is not a number is refused.
    EXPECT_FALSE(SetDriverWarning(1, 1, QStringLiteral("x")));
    Find<QPushButton>("ClearMyLapsHistoryButton")->click();
    EXPECT_TRUE(DriverHistory(1).isEmpty());
}

TEST_F(DriverDatabaseWindowTest, SettingsPageBindsThePreferences)
{
    LivePreferences->OptionsID1 = true;
    LivePreferences->DatabasePasteID1 = false;
    LivePreferences->DatabasePasteFee = QLatin1Char('D');
    OpenWindow();
    QCheckBox* PasteID1 = Find<QCheckBox>("ID1CheckBox");
    EXPECT_FALSE(PasteID1->isChecked());
    EXPECT_EQ(PasteID1->text(), LivePreferences->DescriptionID1 + QStringLiteral(" (ID1)"));
    // A tick goes straight into the preferences and raises the flag for settings, which is
    // separate from the one for changed data.
    PasteID1->setChecked(true);
    EXPECT_TRUE(LivePreferences->DatabasePasteID1);
    EXPECT_TRUE(DatabaseSettingsChanged);
    Find<QComboBox>("PasteEntryFeeComboBox")->setCurrentIndex(2);
    EXPECT_EQ(LivePreferences->DatabasePasteFee, QLatin1Char('S'));
    Find<QComboBox>("DisplayDriversComboBox")->setCurrentIndex(0);
    EXPECT_EQ(LivePreferences->DatabaseDriversDisplay, QLatin1Char('C'));
    TScriptedDialogs Dialogs;
    // With No the new sort setting is kept but the drivers are not sorted, so the data flag stays
    // clear at the end.
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Sort database now with this setting?"));
    Find<QComboBox>("AutoSortComboBox")->setCurrentIndex(1);
    EXPECT_EQ(LivePreferences->DatabaseAutoSort, QLatin1Char('C'));
    EXPECT_FALSE(DatabaseChanged);
}

TEST_F(DriverDatabaseWindowTest, QuickFrequencyActsOnTheGridRow)
{
    MakeDrivers({QStringLiteral("Ann")}, {{1}});
    LivePreferences->OptionsFrequencies = true;
    LivePreferences->NumberFrequencies = 1;
    Subs().FreqBand1.SetValue(1, 0);
    Subs().Freq.SetValue(1, 1, QStringLiteral("26"));
    OpenWindow();
    // Row 0 is the heading, so row 1 is Ann's sub-record, and the picked frequency applies to it.
    Find<TtvStringGrid>("DbSubRecordsStringGrid")->SetRow(1);
    DatabaseForm->Pages()->setCurrentIndex(1);
    // The window has to be shown with page 1 in front, since isVisible is true for a control that
    // is really on view.
    DatabaseForm->show();
    EXPECT_TRUE(Find<QComboBox>("QuickFrequencyComboBox")->isVisible());
    TScriptedDialogs Dialogs;
    DatabaseForm->QuickFrequencyPicked(0);
    // The first choice replaces the band 0 set above with -1. The grid then shows the open 2.4 GHz
    // text in place of 26.
    EXPECT_EQ(Subs().FreqBand1.GetValue(1), -1);
    EXPECT_EQ(Find<TtvStringGrid>("DbSubRecordsStringGrid")->Cells(2, 1), QStringLiteral("2.4Ghz Open"));
    EXPECT_TRUE(DatabaseChanged);
}

TEST_F(DriverDatabaseWindowTest, IncrementMeetingsAsksThenCountsTheRacedDrivers)
{
    MakeDrivers({QStringLiteral("Alice Brown")}, {{1}});
    QDir().mkpath(SaveDirectory);
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/small_race.dat"),
                            SaveDirectory + QStringLiteral("/Race Result01.dat")));
    Drivers().NumMeetings.SetValue(1, 4);
    OpenWindow();
    TScriptedDialogs Dialogs;
    // Of the three tries the last one counts. The first is answered No, the second gets a Yes
    // without a meeting loaded, and the third has both, which takes the count from 4 to 5.
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("increments the meetings run counter"));
    Find<QToolButton>("IncrementToolButton")->click();
    EXPECT_EQ(Drivers().NumMeetings.GetValue(1), 4);
    // The counts come from the meeting: without one the guard refuses.
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("increments the meetings run counter"));
    Find<QToolButton>("IncrementToolButton")->click();
    EXPECT_EQ(Drivers().NumMeetings.GetValue(1), 4);
    MeetingDataLoaded = true;
    RaceData->Name.SetValue(1, QStringLiteral("Stock"));
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("increments the meetings run counter"));
    Find<QToolButton>("IncrementToolButton")->click();
    EXPECT_EQ(Drivers().NumMeetings.GetValue(1), 5);
}

} // namespace

namespace {

// Leaves a picture of the driver page where TARVEX_SCREENSHOTS names a folder.
TEST_F(DriverDatabaseWindowTest, UserField2KeepsANoteOfSeveralLines)
{
    // Bob's note has two lines, which shows that the line break survives on the way to the box.
    // Ann's is empty, which shows that the box is cleared when the driver changes.
    MakeDrivers({QStringLiteral("Ann"), QStringLiteral("Bob")}, {{1}, {1}});
    Drivers().UserField2.SetValue(2, QStringLiteral("pits 4\nspare motor"));
    OpenWindow();
    auto* Note = Find<QPlainTextEdit>("UserField2RichEdit");
    DatabaseForm->ChooseDriver(2);
    EXPECT_EQ(Note->toPlainText(), QStringLiteral("pits 4\nspare motor"));
    EXPECT_FALSE(DatabaseChanged);  // showing a driver changes nothing

    DatabaseForm->ChooseDriver(1);
    EXPECT_TRUE(Note->toPlainText().isEmpty());
    // A plain text box reports each change of its text, so the note is stored without the focus
    // having to leave the box.
    Note->setPlainText(QStringLiteral("first line\nsecond line"));
    EXPECT_EQ(Drivers().UserField2.GetValue(1), QStringLiteral("first line\nsecond line"));
    EXPECT_TRUE(DatabaseChanged);
    EXPECT_EQ(Drivers().UserField2.GetValue(2), QStringLiteral("pits 4\nspare motor"));
}

TEST_F(DriverDatabaseWindowTest, ThePhoneticTestSitsBesideItsEditAndIsAsHigh)
{
    MakeDrivers({QStringLiteral("Ann")}, {{1}});
    // This global picks the page that the window opens on. It is set back to 0 right after
    // opening, so the next window starts on the first page.
    DatabaseWindowPage = 1;
    OpenWindow()->show();
    DatabaseWindowPage = 0;
    auto* Edit = Find<QLineEdit>("PhoneticDriverEdit");
    auto* Button = Find<QPushButton>("TestPhoneticButton");
    // Heights and places are final once the layout has run, so waiting events are handled before
    // they are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(Button->height(), Edit->height());
    EXPECT_EQ(Button->geometry().center().y(), Edit->geometry().center().y());
    EXPECT_GT(Button->x(), Edit->x());
}

TEST_F(DriverDatabaseWindowTest, PictureOfTheDriverPage)
{
    const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS");
    // Without the folder the test counts as skipped. GTEST_SKIP returns here, so nothing below has
    // to be undone.
    if (Folder.isEmpty())
        GTEST_SKIP();
    MakeDrivers({QStringLiteral("Ann Lee"), QStringLiteral("Bob Ray")}, {{1}, {1, 2}});
    Classes().Name.SetValue(1, QStringLiteral("Stock"));
    Classes().Name.SetValue(2, QStringLiteral("Truck"));
    // Page 1 shows the drivers, page 0 the settings and page 2 the classes. The global goes back
    // to 0 at the end for the tests that follow.
    DatabaseWindowPage = 1;
    OpenWindow()->show();
    DatabaseForm->ChooseDriver(2);
    EXPECT_TRUE(DatabaseForm->grab().save(Folder + QStringLiteral("/database-drivers.png")));
    DatabaseForm->Pages()->setCurrentIndex(0);
    EXPECT_TRUE(DatabaseForm->grab().save(Folder + QStringLiteral("/database-settings.png")));
    DatabaseForm->Pages()->setCurrentIndex(2);
    EXPECT_TRUE(DatabaseForm->grab().save(Folder + QStringLiteral("/database-classes.png")));
    DatabaseWindowPage = 0;
}

// "Update" with the window open carries the entries into the database in memory only: the file
// stays as it was until the window's OK saves it; its Cancel drops the update.
TEST_F(DriverDatabaseWindowTest, UpdateWithTheWindowOpenWaitsForItsOkOrCancel)
{
    SaveDatabaseFile(1, QStringLiteral("Ann Lee"));
    RaceRow(1, QStringLiteral("Stock"), QLatin1Char(' '), 1, 0);
    RaceEntries->Name.SetValue(1, 1, QStringLiteral("Bob Ray"));
    MeetingDataLoaded = true;
    const QByteArray Before = ReadFileBytes(DatabaseFileOf(1));
    // Cancel has to come first. Both passes compare the file with the bytes read before the loop,
    // and the OK pass is the one that changes it.
    for (const char* Button : {"CancelButton", "OkButton"}) {
        SCOPED_TRACE(Button);
        ShowDatabaseWindow();
        ASSERT_TRUE(DatabaseForm);
        // Lines from opening the window or from an earlier pass must not count as a save in this
        // one.
        StatusLines.clear();
        Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Update database with race/driver data from current entries?"));
        QTest::mouseClick(Find<QToolButton>("UpdateToolButton"), Qt::LeftButton);
        EXPECT_GE(DbFindDriver(QStringLiteral("Bob Ray")), 1);
        EXPECT_TRUE(DatabaseChanged);
        EXPECT_EQ(ReadFileBytes(DatabaseFileOf(1)), Before) << "saved while the window is open";
        EXPECT_FALSE(StatusLines.contains(QStringLiteral("Saved database.")));
        // Cancel asks because the update has marked the database as changed. OK saves without that
        // question, so no answer is queued for it.
        if (QByteArray(Button) == "CancelButton")
            Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Discard changes to Database?"));
        QTest::mouseClick(Find<QPushButton>(Button), Qt::LeftButton);
        EXPECT_FALSE(DatabaseForm);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(DatabaseWindowOpen);
        InitialiseDatabase();
        LoadDatabase(false, false);
        // The memory was cleared and loaded again, so Bob Ray is found after OK and is missing
        // after Cancel.
        EXPECT_EQ(DbFindDriver(QStringLiteral("Bob Ray")) >= 1, QByteArray(Button) == "OkButton");
    }
    // Without the window the update saves at once.
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Update database with race/driver data from current entries?"));
    // A new name is needed, because Bob Ray is in the file by now and finding him would prove
    // nothing.
    RaceEntries->Name.SetValue(1, 2, QStringLiteral("Cy Fox"));
    DatabaseUpdate();
    InitialiseDatabase();
    LoadDatabase(false, false);
    EXPECT_GE(DbFindDriver(QStringLiteral("Cy Fox")), 1);
}

// A damaged database chosen without a copy to go back to is not in use: the label and the
// window's caption both say so.
TEST_F(DriverDatabaseWindowTest, ADamagedDatabaseWithoutACopyIsNotInUseInLabelAndCaption)
{
    // Saving 2 before 1 leaves 1 as the current database, and it is then saved again under the
    // description that the caption shows.
    SaveDatabaseFile(2, QStringLiteral("Bob"));
    SaveDatabaseFile(1, QStringLiteral("Ann"));
    DatabaseDescription = QStringLiteral("First DB");
    ASSERT_TRUE(SaveDatabase());
    OpenWindow();
    EXPECT_EQ(DatabaseForm->windowTitle(), QStringLiteral("Database : (1) First DB"));
    // Database 2 cut short, as a write that stopped half way leaves it.
    const QByteArray Whole = ReadFileBytes(DatabaseFileOf(2));
    WriteFileBytes(DatabaseFileOf(2), Whole.left(Whole.indexOf("##_##")));
    auto* List = Find<QListWidget>("DatabasesListBox");
    ASSERT_EQ(List->count(), 2);
    // Row 1 is the second file in the list, database 2.
    List->setCurrentRow(1);
    // Every question that choosing the damaged file brings up gets a Yes, whatever its text.
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    QTest::mouseClick(Find<QToolButton>("SelectToolButton"), Qt::LeftButton);
    EXPECT_FALSE(DatabaseLoaded);
    EXPECT_EQ(Find<QLabel>("CurrentLabel")->text(), QStringLiteral("Database not in use"));
    EXPECT_EQ(DatabaseForm->windowTitle(), QStringLiteral("Database not in use"));
}

// In the sub-record grid's value box Return is OK: the fee typed is kept.
TEST_F(DriverDatabaseWindowTest, ReturnInTheFeeBoxKeepsTheFeeTyped)
{
    MakeDrivers({QStringLiteral("Ann")}, {{1}});
    Classes().Name.SetValue(1, QStringLiteral("Stock"));
    LivePreferences->OptionsFrequencies = false;
    OpenWindow();
    DatabaseForm->Pages()->setCurrentIndex(1);
    DatabaseForm->show();
    auto* Grid = Find<TtvStringGrid>("DbSubRecordsStringGrid");
    int FeeColumn = -1;
    // The column is found by its heading, because its place shifts with the number of frequency
    // columns. The -1 stays when no heading matches, and the test stops there.
    for (int Col = 0; Col < Grid->ColCount(); ++Col)
        if (Grid->Cells(Col, 0) == QStringLiteral("Fee"))
            FeeColumn = Col;
    ASSERT_GE(FeeColumn, 0);
    QString Asked;
    // Set up before the double click, because that click does not return until the value box has
    // closed. The assertion inside ends this function alone.
    RunOnModalDialog([&Asked](TCustomDialogForm* Dialog) {
        auto* Value = Dialog->findChild<QLineEdit*>(QStringLiteral("ValueEdit"));
        ASSERT_NE(Value, nullptr);
        Asked = Dialog->windowTitle();
        // With the old value selected, the typed digits replace it instead of joining it.
        Value->selectAll();
        QTest::keyClicks(Value, QStringLiteral("12.5"));
        QTest::keyClick(Value, Qt::Key_Return);
    });
    // The rectangle is in the grid's coordinates, but the mouse events go to its viewport, so the
    // point is converted. Row 1 is the first sub-record.
    const QPoint Cell = Grid->viewport()->mapFrom(Grid, Grid->CellRect(FeeColumn, 1).center());
    // The hand's two clicks: press and release, then the second press, which is the double click.
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Cell);
    QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, {}, Cell);
    QTest::mouseRelease(Grid->viewport(), Qt::LeftButton, {}, Cell);
    // The title would still be empty if the box had never opened.
    EXPECT_EQ(Asked, QStringLiteral("Fee"));
    EXPECT_DOUBLE_EQ(Subs().Fees.GetValue(1), 12.5);
    // The stored 12.5 is shown with two decimals.
    EXPECT_EQ(Grid->Cells(FeeColumn, 1), QStringLiteral("12.50"));
    EXPECT_TRUE(DatabaseChanged);
}

} // namespace

// The driver and race pages carry their names from the start, before any database is loaded.
TEST_F(DriverDatabaseWindowTest, ThePagesAreNamedBeforeADatabaseIsLoaded)
{
    // Both words are set before the window is built, and Prepare is left out on purpose, so the
    // page names can come from the constructor alone.
    LivePreferences->DescriptionDriver = QStringLiteral("Racer");
    LivePreferences->DescriptionMeetingRace = QStringLiteral("Heat");
    DatabaseForm = new TDatabaseForm();
    const auto* Pages = Find<QTabWidget>("DatabasePageControl");
    ASSERT_NE(Pages, nullptr);
    ASSERT_EQ(Pages->count(), 3);
    EXPECT_EQ(Pages->tabText(1), QStringLiteral("Racer Data"));
    EXPECT_EQ(Pages->tabText(2), QStringLiteral("Heat Data"));
}

// The ID2 box lists the codes as the settings describe them when each driver is shown, selects
// the driver's own code, and stores a code chosen for a driver whose code is not listed.
TEST_F(DriverDatabaseWindowTest, TheID2BoxShowsEachDriversOwnCode)
{
    MakeDrivers({QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")}, {{1}, {1}, {1}});
    LivePreferences->OptionsID2 = true;
    // The codes' starting descriptions are cleared, so that the box lists the ones described here
    // and the counts below hold.
    for (QString& Description : LivePreferences->DescriptionID2Codes)
        Description.clear();
    LivePreferences->DescriptionID2Codes[ID2CodeIndex(QLatin1Char('A'))] = QStringLiteral("Adult");
    LivePreferences->DescriptionID2Codes[ID2CodeIndex(QLatin1Char('C'))] = QStringLiteral("Concessional");
    Drivers().ID2.SetValue(1, QLatin1Char('C'));
    // Q has no description, so Bob's code is one that the box does not list.
    Drivers().ID2.SetValue(2, QLatin1Char('Q'));
    Drivers().ID2.SetValue(3, QLatin1Char('A'));
    DbCurrentDriver = 1;
    OpenWindow();
    auto* Box = Find<QComboBox>("ID2ComboBox");
    QAction* Next = DatabaseForm->findChild<QAction*>(QStringLiteral("NextDriver"));
    QAction* Previous = DatabaseForm->findChild<QAction*>(QStringLiteral("PrevDriver"));
    EXPECT_EQ(Box->currentText(), "C: Concessional");

    // A code described after the window opened is listed with the next driver shown.
    LivePreferences->DescriptionID2Codes[ID2CodeIndex(QLatin1Char('B'))] = QStringLiteral("Junior");
    Next->trigger();
    ASSERT_EQ(DbCurrentDriver, 2);
    // Index -1 means nothing is selected, so the box does not show another driver's code as Bob's.
    // The three entries are A, B and C in code order, which puts the late B at index 1.
    EXPECT_EQ(Box->currentIndex(), -1) << "Q is not listed";
    EXPECT_EQ(Box->count(), 3);
    EXPECT_EQ(Box->itemText(1), "B: Junior");
    Next->trigger();
    EXPECT_EQ(Box->currentText(), "A: Adult");

    // Bob's unlisted code becomes the first one listed when he is given it.
    Previous->trigger();
    ASSERT_EQ(DbCurrentDriver, 2);
    Box->setFocus();
    // Home picks the first entry just as a user at the keyboard would, so the choice goes through
    // the box's own signals.
    QTest::keyClick(Box, Qt::Key_Home);
    EXPECT_EQ(Box->currentIndex(), 0);
    EXPECT_EQ(Drivers().ID2.GetValue(2), QLatin1Char('A'));
    // The other two drivers keep their codes, which shows that the choice was stored for the
    // driver on view alone.
    EXPECT_EQ(Drivers().ID2.GetValue(3), QLatin1Char('A'));
    EXPECT_EQ(Drivers().ID2.GetValue(1), QLatin1Char('C'));
}
