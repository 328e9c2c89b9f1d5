#include "kit/tvDialogs.h"
#include "kit/tvModalResult.h"
#include "setup/DriverDatabaseTest.h"
#include "setup/DriverDatabaseWindow.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

namespace {

class DriverDatabaseWindowTest : public TDriverDatabaseTest {
protected:
    void SetUp() override
    {
        TDriverDatabaseTest::SetUp();
        DatabaseChanged = false;
        DatabaseSettingsChanged = false;
        MeetingDataLoaded = false;
    }

    void TearDown() override
    {
        delete DatabaseForm.data();
        DatabaseOnlyMode = false;
        TDriverDatabaseTest::TearDown();
    }

    // Database Number on disk holding one driver Name.
    static void SaveDatabaseFile(int Number, const QString& Name)
    {
        LivePreferences->SelectedDataBase = uint16_t(Number);
        DBNewDatabase();
        Drivers().Name.SetValue(1, Name);
        DatabaseDescription = QStringLiteral("Club %1").arg(Number);
        ASSERT_TRUE(SaveDatabase());
    }

    static TDatabaseForm* OpenWindow()
    {
        DatabaseForm = new TDatabaseForm();
        DatabaseForm->Prepare();
        return DatabaseForm.data();
    }

    template <typename T>
    static T* Find(const char* Name)
    {
        T* Control = DatabaseForm->findChild<T*>(QString::fromLatin1(Name));
        EXPECT_NE(Control, nullptr) << Name;
        return Control;
    }
};

TEST_F(DriverDatabaseWindowTest, NewTakesTheFirstFreeNumberAndMakesItCurrent)
{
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
    Subs().FreqBand1.SetValue(2, 0);
    Subs().Freq.SetValue(2, 1, QStringLiteral("26"));
    Subs().FUsed.SetValue(2, 1);
    OpenWindow();
    EXPECT_EQ(Find<QListWidget>("DriverListBox")->item(1)->text(), QStringLiteral("North,Bob Ray"));
    DatabaseForm->ChooseDriver(2);
    QTableWidget* Grid = Find<QTableWidget>("DbSubRecordsStringGrid");
    EXPECT_EQ(Grid->columnCount(), 3 + 11);
    EXPECT_EQ(Grid->rowCount(), 2 + 3);
    EXPECT_EQ(Grid->horizontalHeaderItem(5)->text(), QStringLiteral("Used"));
    EXPECT_EQ(Grid->item(0, 0)->text(), QStringLiteral("Stock"));
    EXPECT_EQ(Grid->item(0, 2)->text(), QStringLiteral("26"));
    EXPECT_EQ(Grid->item(0, 5)->text(), QStringLiteral("26"));
    EXPECT_EQ(Grid->item(1, 0)->text(), QStringLiteral("Truck"));
    EXPECT_EQ(Grid->item(1, 2)->text(), QStringLiteral("2.4Ghz Open"));
    EXPECT_EQ(Grid->item(1, 5)->text(), QStringLiteral("N/A"));
    EXPECT_EQ(Find<QLineEdit>("DriverNameEdit")->text(), QStringLiteral("Bob Ray"));
}

TEST_F(DriverDatabaseWindowTest, AnEmptyNameKeepsTheOldOne)
{
    MakeDrivers({QStringLiteral("Ann")}, {{1}});
    OpenWindow();
    QLineEdit* Name = Find<QLineEdit>("DriverNameEdit");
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
    InitialiseDatabase();
    LoadDatabase(false, false);
    EXPECT_EQ(DbDriverCount, 2);
}

TEST_F(DriverDatabaseWindowTest, DatabaseOnlyModeLeavesOnlyTheChoiceOfDatabase)
{
    DatabaseOnlyMode = true;
    OpenWindow();
    EXPECT_TRUE(Find<QGroupBox>("CurrentGroupBox")->isEnabled());
    EXPECT_TRUE(Find<QToolButton>("NewToolButton")->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>("AutoUpdateCheckBox")->isEnabled());
    EXPECT_FALSE(Find<QComboBox>("DisplayDriversComboBox")->isEnabled());
}

TEST_F(DriverDatabaseWindowTest, NoDatabaseAllowsNoPageChange)
{
    DatabaseLoaded = false;
    OpenWindow();
    EXPECT_FALSE(Find<QLineEdit>("DriverNameEdit")->isEnabled());
    TScriptedDialogs Dialogs;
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
    EXPECT_EQ(RacesDatabaseItems(), (QList<QPair<QString, int>>{{QStringLiteral("Stock (5 min's)"), 1}}));
    LivePreferences->EnforceDataBaseClasses = false;
    EXPECT_EQ(RacesDatabaseItems().size(), 2);
}

} // namespace

namespace {

// Leaves a picture of the driver page where TARVEX_SCREENSHOTS names a folder.
TEST_F(DriverDatabaseWindowTest, DriverPagePicture)
{
    const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS");
    if (Folder.isEmpty())
        GTEST_SKIP();
    MakeDrivers({QStringLiteral("Ann Lee"), QStringLiteral("Bob Ray")}, {{1}, {1, 2}});
    Classes().Name.SetValue(1, QStringLiteral("Stock"));
    Classes().Name.SetValue(2, QStringLiteral("Truck"));
    DatabaseWindowPage = 1;
    OpenWindow()->show();
    DatabaseForm->ChooseDriver(2);
    EXPECT_TRUE(DatabaseForm->grab().save(Folder + QStringLiteral("/database-drivers.png")));
    DatabaseWindowPage = 0;
}

} // namespace
