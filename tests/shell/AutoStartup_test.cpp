#include "shell/AutoStartup.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvDialogs.h"
#include "kit/tvUtilities.h"
#include "meeting/MeetingLoad.h"
#include "model/EntriesFile.h"
#include "model/GlobalData.h"
#include "kit/tvModalResult.h"
#include "preferences/PreferencesWindow.h"
#include "resultswindow/AdjustResultsForm.h"
#include "printouts/UserDefinedReportsForm.h"
#include "setup/AllDriverDataForm.h"
#include "setup/DriverDatabaseWindow.h"
#include "setup/MeetingsScreen.h"
#include "shell/MainForm.h"
#include "support/TestSupport.h"

#include "VersionAreaTest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include "kit/tvCustomDialogForm.h"
#include <QPushButton>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// Ends the Preferences window a command opened, as Cancel would.
void CancelPreferencesWindow()
{
    if (PreferencesForm && PreferencesForm->InModalLoop())
        PreferencesForm->SetModalResult(mrCancel);
}

// The commands the options run, by the name of their item in the main window.
const QStringList OptionCommands = {"MeetingStartRace", "RaceAdjustResults", "LoadPreferencesButton", "DataBaseButton",
                                    "MeetingPractice",  "SetupMeetingMenu",  "FileCreateWebFiles",    "AllData1",
                                    "FilePrintGrids",   "PrintUserDefinedReports"};

// A meeting folder holding a meeting of two race rows, and the main window.
class AutoStartupTest : public TVersionAreaTest {
protected:
    void SetUp() override
    {
        TVersionAreaTest::SetUp();
        if (HasFatalFailure())
            return;
        FOldSave = SaveDirectory;
        SaveDirectory = Path(QStringLiteral("Tarvex/2018.2/Meeting Results/Club Day"));
        ASSERT_TRUE(QDir().mkpath(SaveDirectory));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TARVEX_TEST_FIXTURES "/entries/TwoRowMeeting.dat"),
                                EntriesFileName(SaveDirectory)));
        CreateForm(MainForm, false, false, false);
        ASSERT_TRUE(MainForm);
    }
    void TearDown() override
    {
        delete MainForm.data();
        SaveDirectory = FOldSave;
        TVersionAreaTest::TearDown();
    }

    // Every command item the main window has, shown and enabled, with a spy on its command.
    void SpyOnCommands()
    {
        FSpies.clear();
        for (const QString& Name : OptionCommands)
            if (QAction* Item = MainForm->Item(Name)) {
                Item->setVisible(true);
                Item->setEnabled(true);
                FSpies[Name] = std::make_unique<QSignalSpy>(Item, &QAction::triggered);
            }
    }
    int Runs(const QString& Name) const { return int(FSpies.at(Name)->count()); }

    std::map<QString, std::unique_ptr<QSignalSpy>> FSpies;
    TScriptedDialogs FDialogs;

private:
    QString FOldSave;
};

void CloseAdjustResultsWindow()
{
    if (TWhatAdjustResultsForm* Form = OpenAdjustResultsWindow())
        Form->CancelButton->click();
}

TEST(AutoStartupPlan, EachOptionLoadsShowsChecksAndRunsItsCommand)
{
    TAutoStartupPlan Meeting;
    Meeting.LoadMeeting = true;
    Meeting.Show = true;
    const auto With = [](TAutoStartupPlan Plan, bool Check, const char* Command, bool WhenEnabled) {
        Plan.Check = Check;
        Plan.Command = QLatin1String(Command);
        Plan.OnlyWhenEnabled = WhenEnabled;
        return Plan;
    };
    TAutoStartupPlan FirstRace = With(Meeting, true, "MeetingStartRace", true);
    FirstRace.FirstRace = true;
    TAutoStartupPlan SetupDrivers = Meeting;
    SetupDrivers.SetupPage = 1;
    const TAutoStartupPlan Expected[AutoStartupOptionCount] = {
        TAutoStartupPlan(),                                  // None
        FirstRace,                                           // Load meeting, run 1st race
        With(Meeting, true, "", false),                      // Load meeting
        With(Meeting, true, "RaceAdjustResults", false),     // Load meeting, Adjust, First race
        With({}, false, "LoadPreferencesButton", false),     // Edit Preferences
        With({}, false, "DataBaseButton", true),             // Edit Database
        With(Meeting, true, "MeetingPractice", false),       // Load meeting, Practice
        With(Meeting, false, "SetupMeetingMenu", false),     // Load meeting, Setup Races
        SetupDrivers,                                        // Load meeting, Setup Drivers
        With(Meeting, true, "", false),                      // Load meeting, Skill Sort
        With(Meeting, false, "FileCreateWebFiles", true),    // Load meeting, Create Web Files
        With(Meeting, false, "AllData1", true),              // Load meeting, Show/Edit Consolidated...
        With(Meeting, true, "FilePrintGrids", true),         // Load meeting, Create and Print grids
        With(Meeting, true, "PrintUserDefinedReports", false),  // Load meeting, User Defined Reports
    };
    for (int Option = 0; Option < AutoStartupOptionCount; ++Option)
        EXPECT_TRUE(AutoStartupPlan(Option) == Expected[Option]) << Option;
    EXPECT_TRUE(AutoStartupPlan(-1) == TAutoStartupPlan());
    EXPECT_TRUE(AutoStartupPlan(AutoStartupOptionCount) == TAutoStartupPlan());
}

TEST_F(AutoStartupTest, EachOptionLoadsTheMeetingAndRunsItsCommandOnce)
{
    // The grids command asks which races to list: none.
    FDialogs.Answer(TDialogAnswer::Button(5), QStringLiteral("Print Race Grids"));
    for (int Option = 0; Option < AutoStartupOptionCount; ++Option) {
        const TAutoStartupPlan Expected = AutoStartupPlan(Option);
        MeetingDataLoaded = false;
        OverallRaceNumber = 0;
        SetupPageIndex = SetupRaceDataPage;
        const TRecordedCalls Recorded;
        SpyOnCommands();
        // "All Driver Data", "Adjust Race Results", the user-defined reports and the web files' choices wait for their
        // windows: closed as soon as they show.
        QTimer Closer;
        QObject::connect(&Closer, &QTimer::timeout, [] {
            for (QWidget* Window : QApplication::topLevelWidgets()) {
                if (dynamic_cast<TAllDriverDataForm*>(Window) && Window->isVisible())
                    Window->close();
                if (auto* Reports = dynamic_cast<TUserDefinedReportsForm*>(Window); Reports && Reports->isVisible())
                    Reports->CancelButton->click();
                if (auto* Dialog = dynamic_cast<TCustomDialogForm*>(Window);
                    Dialog && Dialog->isVisible() && Dialog->objectName() == QStringLiteral("CreateWebFilesDialog"))
                    Dialog->CancelButton->click();
            }
            CloseAdjustResultsWindow();
            CancelPreferencesWindow();
        });
        if (Expected.Command == QStringLiteral("AllData1") || Expected.Command == QStringLiteral("LoadPreferencesButton")
            || Expected.Command == QStringLiteral("RaceAdjustResults")
            || Expected.Command == QStringLiteral("PrintUserDefinedReports")
            || Expected.Command == QStringLiteral("FileCreateWebFiles"))
            Closer.start(10);

        RunAutoStartupOption(Option);

        EXPECT_EQ(MeetingDataLoaded, Expected.LoadMeeting) << Option;
        // No race of the meeting has been run: loading it makes the first race the next one.
        EXPECT_EQ(OverallRaceNumber, Expected.LoadMeeting ? 1 : 0) << Option;
        // Options 7 and 8 open the meeting setup screen, 8 at its drivers page.
        EXPECT_EQ(bool(SetupMeetingsForm), Option == 7 || Option == 8) << Option;
        if (SetupMeetingsForm) {
            EXPECT_EQ(SetupMeetingsForm->CurrentPage(), Option == 8 ? SetupDriversPage : SetupRaceDataPage) << Option;
            delete SetupMeetingsForm.data();
        }
        // Option 5's button opens the database window without waiting for it.
        EXPECT_EQ(bool(DatabaseForm), Option == 5) << Option;
        if (DatabaseForm) {
            EXPECT_TRUE(DatabaseForm->isVisible()) << Option;
            delete DatabaseForm.data();
        }
        EXPECT_EQ(Recorded.Count(QStringLiteral("LoadMeetingData")), Expected.LoadMeeting ? 1 : 0) << Option;
        EXPECT_EQ(SetupPageIndex, Option == 8 ? SetupDriversPage : SetupRaceDataPage) << Option;
        for (const auto& [Name, Spy] : FSpies)
            EXPECT_EQ(Spy->count(), Name == Expected.Command ? 1 : 0) << Option << " " << Name.toStdString();
    }
    EXPECT_TRUE(FDialogs.Failures().isEmpty()) << FDialogs.Failures().join("\n").toStdString();
}

TEST_F(AutoStartupTest, ADisabledCommandRunsOnlyWhereTheOptionRunsItAnyway)
{
    struct TCase {
        int Option;
        const char* Command;
        int Runs;
    };
    const TCase Cases[] = {
        {1, "MeetingStartRace", 0},
        {5, "DataBaseButton", 0},
        {3, "RaceAdjustResults", 1},
        {4, "LoadPreferencesButton", 1},
    };
    for (const TCase& Case : Cases) {
        // What a command opens stays at the boundary; the Preferences window is cancelled.
        const TRecordedCalls Recorded;
        SpyOnCommands();
        QTimer Closer;
        QObject::connect(&Closer, &QTimer::timeout, [] {
            CloseAdjustResultsWindow();
            CancelPreferencesWindow();
        });
        Closer.start(10);
        QAction* Item = MainForm->Item(QLatin1String(Case.Command));
        ASSERT_NE(Item, nullptr) << Case.Command;
        Item->setEnabled(false);
        RunAutoStartupOption(Case.Option);
        EXPECT_EQ(Runs(QLatin1String(Case.Command)), Case.Runs) << Case.Option;
    }
}

// After the start-up wizard continued the meeting, an option that loads it shows the next race
// of what is loaded without reading the meeting a second time.
TEST_F(AutoStartupTest, AMeetingTheWizardLoadedIsNotLoadedAgain)
{
    LoadMeetingData(true);
    ASSERT_TRUE(MeetingDataLoaded);
    OverallRaceNumber = 1;
    const TRecordedCalls Recorded;
    RunAutoStartupOption(2, true);
    EXPECT_EQ(Recorded.Count(QStringLiteral("LoadMeetingData")), 0);
    EXPECT_TRUE(MeetingDataLoaded);
    EXPECT_EQ(OverallRaceNumber, 1);
    EXPECT_TRUE(FDialogs.Failures().isEmpty()) << FDialogs.Failures().join("\n").toStdString();

    // Without the wizard's load the option loads the meeting itself.
    RunAutoStartupOption(2, false);
    EXPECT_EQ(Recorded.Count(QStringLiteral("LoadMeetingData")), 1);
}

TEST_F(AutoStartupTest, ARunRaceOptionStartsFromTheFirstRaceWhateverTheMeetingSays)
{
    // Only making the first race the next one, after something else moved it on.
    TAutoStartupPlan FirstRaceOnly;
    FirstRaceOnly.FirstRace = true;
    OverallRaceNumber = 7;
    RunAutoStartupPlan(FirstRaceOnly);
    EXPECT_EQ(OverallRaceNumber, 1);
    EXPECT_FALSE(MeetingDataLoaded);
}

} // namespace
