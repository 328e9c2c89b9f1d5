/*
 * Exercises two operator commands against real folders, a small in-memory meeting and scripted
 * dialogs: emptying the local-network page folders, and sending results e-mails again. The fixture
 * points the global folder names and preferences at a temporary area and puts them back
 * afterwards. Clean-up tests lay out known files, run the command and list what is left. Re-send
 * tests build a driver database, race entries and stored results, choose rows through a replaced
 * or a real dialog, and compare the length of the e-mail queue before and after.
 */
#include "progression/WebFolderCommands.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvDialogs.h"
#include "model/DatabaseTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "output/HTMLviaEmail.h"
#include "output/OutputServices.h"
#include "output/PrintSettings.h"
#include "progression/ReSendEmailForm.h"
#include "results/IndividualResults.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/DriverDatabaseOperations.h"
#include "setup/DriverDatabaseRecords.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// Starts each test with all the settings on that both commands need, so a test only has to switch
// off the one it is about.
class WebFolderCommandsTest : public TTempAreaTest {
protected:
    void SetUp() override
    {
        // The order matters: the base class prepares the temporary area that Path() is used on,
        // and the global data is created before LivePreferences is written. TearDown frees them in
        // the opposite order.
        TTempAreaTest::SetUp();
        CreateGlobalData();
        // The two folder names are plain globals that outlive the test, so their old values are
        // kept for TearDown.
        FOldTemp = HTMLviaLANTemp;
        HTMLviaLANTemp = Path(QStringLiteral("Temporary Files/HTMLviaLANTemp"));
        Lan = Path(QStringLiteral("HTML via LAN"));
        // The folders must exist beforehand, because the clean-up refuses a setting that names no
        // existing folder. The sub-folder shows later that the clean-up does not descend.
        for (const QString& Folder : {Lan, HTMLviaLANTemp, Lan + QStringLiteral("/pictures")})
            ASSERT_TRUE(QDir().mkpath(Folder));
        LivePreferences->HTMLviaLANUse = true;
        LivePreferences->HTMLviaLANDirectory = Lan;
        FOldFolder = HTMLviaLANFolder;
        HTMLviaLANFolder = Lan;
        LivePreferences->HTMLviaEmailSendEmails = true;
        LivePreferences->HTMLIndividualDriver = QLatin1Char('A');
    }
    void TearDown() override
    {
        // The re-sent e-mails stay queued in the ring; emptied here (starting the thread empties the
        // ring before it looks, stopping it ends it), so that a later test finds none waiting.
        SetupHTMLviaEmail();
        ShutdownHTMLviaEmail();
        // MakeDatabase sets this global; clearing it keeps the drivers of one test from being
        // looked up in the next.
        DatabaseLoaded = false;
        HTMLviaLANTemp = FOldTemp;
        HTMLviaLANFolder = FOldFolder;
        FreeGlobalData();
        TTempAreaTest::TearDown();
    }

    static void Touch(const QString& File) { WriteFileBytes(File, "<html></html>"); }
    // The files left below Folder, by their paths under it.
    static QStringList FilesBelow(const QString& Folder)
    {
        // Files of the folder itself come first, then those of each sub-folder, in QDir's default
        // order by name. The tests compare whole lists, so they depend on this order: "style.css"
        // comes before "pictures/car.html".
        QStringList Files;
        const QDir Dir(Folder);
        for (const QString& Name : Dir.entryList(QDir::Files))
            Files << Name;
        // Without NoDotAndDotDot the listing would contain "." and "..", and the recursion would
        // never end.
        for (const QString& Sub : Dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString& Name : FilesBelow(Dir.filePath(Sub)))
                Files << Sub + QLatin1Char('/') + Name;
        return Files;
    }
    // Puts five files in the network folder and two in the temporary one; the tests that expect
    // nothing deleted check for exactly 5 and 2. The mix is deliberate: an upper-case ending,
    // files that are not pages, and a page in a sub-folder.
    void PutPages()
    {
        for (const char* Name : {"index.html", "Race 1.html", "SHOUT.HTML", "style.css", "pictures/car.html"})
            Touch(Lan + QLatin1Char('/') + QLatin1String(Name));
        for (const char* Name : {"live.html", "notes.txt"})
            Touch(HTMLviaLANTemp + QLatin1Char('/') + QLatin1String(Name));
    }

    // Drivers of the database, each with an e-mail address or none.
    static void MakeDatabase(const QList<std::pair<QString, QString>>& Drivers)
    {
        InitialiseDatabase();
        DatabaseLoaded = true;
        for (int i = 1; i <= Drivers.size(); ++i) {
            // Database records count from 1 and the list from 0, hence the i - 1 below. The record
            // is inserted before its fields are set.
            DbInsertRecord(i);
            DriverDatabase->DriverData.Name.SetValue(i, Drivers[i - 1].first);
            DriverDatabase->DriverData.EmailAddress.SetValue(i, Drivers[i - 1].second);
        }
    }
    // An entry of Name in race row Row, asking for results e-mails or not.
    static void Enter(int Row, int Slot, const QString& Name, bool Mail)
    {
        // Row is the race and Slot the place within it, both counted from 1. Slots may be left
        // out, which leaves a gap in the race.
        RaceEntries->Name.SetValue(Row, Slot, Name);
        RaceEntries->SendHTMLviaEmail.SetValue(Row, Slot, Mail);
    }
    // Two classes: Alice in both, Bob without an address, Carl not asking for mails, Dan not in
    // the database, Eve in the truggies.
    // The e-mail queue finds the drivers in the database loaded here.
    static TOutputServices WithDatabase()
    {
        // Only the driver look-up is filled in; every other routine keeps its default. The tests
        // install the result through TScopedSeam, which puts the former services back at the end
        // of the scope.
        TOutputServices Services;
        Services.DbFindDriver = DbFindDriver;
        return Services;
    }
    static void MakeMeeting()
    {
        // Bob's address is two blanks rather than an empty text, so the row list must ignore white
        // space when it decides whether there is an address.
        MakeDatabase({{QStringLiteral("Alice Brown"), QStringLiteral("alice@example.org")},
                      {QStringLiteral("Bob Cole"), QStringLiteral("  ")},
                      {QStringLiteral("Carl Dunn"), QStringLiteral("carl@example.org")},
                      {QStringLiteral("Eve Ford"), QStringLiteral("eve@example.org")}});
        RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
        RaceData->Name.SetValue(2, QStringLiteral("Truggy"));
        Enter(1, 1, QStringLiteral("Alice Brown"), true);
        Enter(1, 2, QStringLiteral("Bob Cole"), true);
        Enter(1, 3, QStringLiteral("Carl Dunn"), false);
        Enter(1, 4, QStringLiteral("Dan Evans"), true);
        // Slot 2 of the Truggy race stays empty, so a listing that stopped at the first gap would
        // miss the second entry. That entry spells Alice in lower case, which must still find her
        // database record.
        Enter(2, 1, QStringLiteral("Eve Ford"), true);
        Enter(2, 3, QStringLiteral("alice brown"), true);
        MeetingDataLoaded = true;
        // Stored results of the drivers a re-send may choose, but Alice's Buggy race.
        for (const auto& [Race, Name] : {std::pair{"Truggy", "Eve Ford"}, std::pair{"Truggy", "alice brown"},
                                         std::pair{"Buggy", "Carl Dunn"}}) {
            // Each result holds one driver with a single time of 5000, closed by TIMES_END_MARK.
            // Carl's result makes sure that Buggy has stored results, so Alice's missing one is
            // missing for the driver and not for the whole race.
            TResizeRunRace Result;
            Result.Name = QLatin1String(Race);
            Result.RndNo = 1;
            Result.Drivers[0]->Name.SetValue(1, QLatin1String(Name));
            Result.Drivers[0]->RaceTimes.SetValue(1, 0, 5000);
            Result.Drivers[0]->RaceTimes.SetValue(1, 1, TIMES_END_MARK);
            UpdateIndividualDriverResults(Result);
        }
    }

    // Full path of the network folder, used for both the preference and HTMLviaLANFolder.
    QString Lan;

private:
    QString FOldTemp;
    QString FOldFolder;
};

// ---- Clean-up of the local-network folders ----

TEST_F(WebFolderCommandsTest, CleanUpDoesNothingWhileTheLocalNetworkPagesAreOff)
{
    LivePreferences->HTMLviaLANUse = false;
    PutPages();
    TScriptedDialogs Dialogs;
    TRecordedCalls Recorded;
    CleanOutHTMLviaLANFolder();
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
    EXPECT_EQ(FilesBelow(Lan).size(), 5);
    EXPECT_EQ(FilesBelow(HTMLviaLANTemp).size(), 2) << "no index written";
}

TEST_F(WebFolderCommandsTest, AnsweredNoDeletesNothingAndWritesNoIndex)
{
    PutPages();
    TScriptedDialogs Dialogs;
    // The whole question is given with the answer, folder name included, so the empty Failures
    // list below also confirms the wording.
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Clean Out HTML via LAN Folder:\r\n") + Lan
                                            + QStringLiteral("\r\nDelete all files and recreate index?"));
    TRecordedCalls Recorded;
    CleanOutHTMLviaLANFolder();
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    EXPECT_TRUE(Dialogs.Requests()[0].Caption.isEmpty());
    EXPECT_EQ(FilesBelow(Lan).size(), 5);
    EXPECT_EQ(FilesBelow(HTMLviaLANTemp).size(), 2);
    EXPECT_FALSE(QFile::exists(QDir(HTMLviaLANTemp).filePath(QStringLiteral("index.html")))) << "no index written";
}

TEST_F(WebFolderCommandsTest, AnsweredYesDeletesOnlyThePagesOfBothFoldersAndRewritesTheIndex)
{
    PutPages();
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Yes());
    TRecordedCalls Recorded;
    CleanOutHTMLviaLANFolder();
    EXPECT_TRUE(Dialogs.Failures().isEmpty());
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 0);
    // The style sheet and the pages of a sub-folder stay; the index page is written again, over
    // the emptied folder, and copied there.
    EXPECT_EQ(FilesBelow(Lan),
              QStringList({QStringLiteral("index.html"), QStringLiteral("style.css"), QStringLiteral("pictures/car.html")}));
    // "live.html" goes although it lay only in the temporary folder, and "notes.txt" stays because
    // it is not a page. The missing "SHOUT.HTML" above shows that the ending is matched without
    // regard to case.
    EXPECT_EQ(FilesBelow(HTMLviaLANTemp), QStringList({QStringLiteral("index.html"), QStringLiteral("notes.txt")}));
    // This text shows that the index was built after the deletion: no page was left to list.
    EXPECT_TRUE(ReadFileBytes(QDir(HTMLviaLANTemp).filePath(QStringLiteral("index.html"))).contains("No printouts found"));
}

TEST_F(WebFolderCommandsTest, AFolderThatIsNotAnExistingFullPathIsRefused)
{
    // A blank or relative setting would name the working folder.
    const QString Working = QDir::currentPath();
    // With the network folder as working folder, "." and "pictures" both name folders that exist.
    // Only the demand for a full path can refuse them, and a wrong acceptance would show up as
    // missing files. The last case is a full path whose folder does not exist.
    ASSERT_TRUE(QDir::setCurrent(Lan));
    PutPages();
    for (const QString& Folder : {QString(), QStringLiteral("  "), QStringLiteral("."), QStringLiteral("pictures"),
                                  Path(QStringLiteral("missing"))}) {
        SCOPED_TRACE(Folder.toStdString());
        LivePreferences->HTMLviaLANDirectory = Folder;
        TScriptedDialogs Dialogs;
        TRecordedCalls Recorded;
        CleanOutHTMLviaLANFolder();
        EXPECT_EQ(Dialogs.Count(TDialogKind::AskYesNo), 0);
        ASSERT_EQ(Dialogs.Count(TDialogKind::Error), 1);
        EXPECT_TRUE(Dialogs.Requests()[0].Text.contains(QStringLiteral("nothing was deleted")));
        EXPECT_EQ(FilesBelow(Lan).size(), 5);
        EXPECT_EQ(FilesBelow(HTMLviaLANTemp).size(), 2) << "no index written";
    }
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(Working);
}

// ---- Results e-mails sent again ----

TEST_F(WebFolderCommandsTest, EachEntryOfADriverWithAnAddressAskingForMailsIsOneRow)
{
    MakeMeeting();
    // Rows run by race and then by slot, with the name as it was entered. Alice appears twice
    // because a row stands for an entry, not for a driver; Bob, Carl and Dan drop out for their
    // address, their flag and their missing record.
    const QList<TReSendEmailRow> Expected{{QStringLiteral("Alice Brown"), QStringLiteral("Buggy")},
                                          {QStringLiteral("Eve Ford"), QStringLiteral("Truggy")},
                                          {QStringLiteral("alice brown"), QStringLiteral("Truggy")}};
    EXPECT_EQ(ReSendEmailRows(), Expected);
}

TEST_F(WebFolderCommandsTest, ReSendNeedsTheThreeSettingsAndAMeeting)
{
    MakeMeeting();
    const QString SettingsText = QStringLiteral(
        "Requires HTML via LAN, HTML via Email, and printing of individual driver results to be selected in Preferences");
    // Each case takes away exactly one condition. The last ignores its argument because
    // MeetingDataLoaded is a global and not a preference.
    const std::function<void(TPreferences&)> Cases[] = {
        [](TPreferences& P) { P.HTMLviaLANUse = false; },
        [](TPreferences& P) { P.HTMLviaEmailSendEmails = false; },
        [](TPreferences& P) { P.HTMLIndividualDriver = QLatin1Char('N'); },
        [](TPreferences&) { MeetingDataLoaded = false; },
    };
    int Dialogs = 0;
    // The replaced dialog would choose row 0, so a check that let a case through would be noticed
    // by the count of openings as well as by the queue.
    const TScopedSeam Dialog(ReSendEmailDialog, TReSendEmailDialog([&](const QList<TReSendEmailRow>&) {
                                 ++Dialogs;
                                 return QList<int>{0};
                             }));
    for (int Case = 0; Case < 4; ++Case) {
        SCOPED_TRACE(Case);
        Cases[Case](*LivePreferences);
        TScriptedDialogs Popups;
        TRecordedCalls Recorded;
        ReSendHTMLviaEmail();
        ASSERT_EQ(Popups.Count(TDialogKind::Error), 1);
        if (Case < 3)
            EXPECT_EQ(Popups.Requests()[0].Text, SettingsText);
        else
            EXPECT_TRUE(Popups.Requests()[0].Text.startsWith(QStringLiteral("This command requires meeting data")));
        EXPECT_EQ(Recorded.Count(QStringLiteral("QueueHTMLviaEmail")), 0);
        // Everything is switched on again, so that the next case is refused for its own reason
        // alone.
        LivePreferences->HTMLviaLANUse = true;
        LivePreferences->HTMLviaEmailSendEmails = true;
        LivePreferences->HTMLIndividualDriver = QLatin1Char('A');
        MeetingDataLoaded = true;
    }
    // The conditions are checked before the dialog is shown, so it never opens.
    EXPECT_EQ(Dialogs, 0);
}

TEST_F(WebFolderCommandsTest, TheChosenRowsAreWrittenAndQueuedAsIndividualResults)
{
    MakeMeeting();
    QList<TReSendEmailRow> Shown;
    // The dialog answers with indexes into the rows it was given: 0 is Alice in Buggy and 2 is
    // "alice brown" in Truggy.
    const TScopedSeam Dialog(ReSendEmailDialog, TReSendEmailDialog([&](const QList<TReSendEmailRow>& Rows) {
                                 Shown = Rows;
                                 return QList<int>{0, 2};
                             }));
    const TScopedSeam Services(OutputServices, WithDatabase());
    QStringList StatusLines;
    const TScopedSeam<TStatusBarMessageRoutine> Status(
        StatusBarMessageRoutine, [&](const QString& Text, const QString&) { StatusLines << Text; });
    // Other mails may already be waiting, so the tests compare the growth of the queue and not its
    // length.
    const int Waiting = HTMLviaEmailWaiting();
    ReSendHTMLviaEmail();
    ASSERT_EQ(Shown.size(), 3);
    EXPECT_EQ(Shown[0].DriverName, QStringLiteral("Alice Brown"));
    EXPECT_EQ(Shown[2].DriverName, QStringLiteral("alice brown"));
    // The row with stored results gets its page and e-mail; Alice's Buggy race has none, so she
    // gets no empty page, and the operator is told.
    EXPECT_EQ(HTMLviaEmailWaiting() - Waiting, 1);
    EXPECT_EQ(QDir(HTMLviaLANTemp).entryList({QStringLiteral("Print_Individual_Drivers*.html")}, QDir::Files),
              QStringList{QStringLiteral("Print_Individual_Drivers_Truggy_alice_brown.html")});
    EXPECT_TRUE(StatusLines.contains(QStringLiteral("No individual results found for Alice Brown in Buggy")));
}

TEST_F(WebFolderCommandsTest, TheDialogListsTheRowsAndSendsTheSelectedOnes)
{
    MakeMeeting();
    const TScopedSeam Services(OutputServices, WithDatabase());
    const int Waiting = HTMLviaEmailWaiting();
    // An ASSERT inside the callback leaves only the callback, and the callback might not run at
    // all. This flag, set at its end, proves that the checks were reached.
    bool Checked = false;
    // The callback must be registered before the command is called, since the command does not
    // return until its dialog is closed.
    RunOnModalDialog([&](TCustomDialogForm* Dialog) {
        auto* Form = qobject_cast<TReSendEmailForm*>(Dialog);
        ASSERT_NE(Form, nullptr);
        EXPECT_EQ(Form->OKButton->text(), QStringLiteral("Re-send"));
        EXPECT_EQ(Form->CancelButton->text(), QStringLiteral("Close"));
        QTableWidget* Grid = Form->Grid();
        EXPECT_EQ(Grid->rowCount(), 3);
        EXPECT_EQ(Grid->item(1, 0)->text(), QStringLiteral("Eve Ford"));
        EXPECT_EQ(Grid->item(1, 1)->text(), QStringLiteral("Truggy"));
        EXPECT_EQ(Grid->height(), 250);
        EXPECT_TRUE(Form->SelectedRows().isEmpty());
        // Select without Clear adds to the selection, so the second call keeps the first row. Rows
        // widens the one index to its whole row.
        Grid->selectionModel()->select(Grid->model()->index(1, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        Grid->selectionModel()->select(Grid->model()->index(2, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        Checked = true;
        Form->OKButton->click();
    });
    ReSendHTMLviaEmail();
    EXPECT_TRUE(Checked);
    // Both selected rows, Eve Ford and "alice brown", have stored Truggy results, so both are
    // queued.
    EXPECT_EQ(HTMLviaEmailWaiting() - Waiting, 2);
}

TEST_F(WebFolderCommandsTest, ClosingTheDialogSendsNothing)
{
    MakeMeeting();
    const TScopedSeam Services(OutputServices, WithDatabase());
    const int Waiting = HTMLviaEmailWaiting();
    RunOnModalDialog([](TCustomDialogForm* Dialog) {
        auto* Form = qobject_cast<TReSendEmailForm*>(Dialog);
        ASSERT_NE(Form, nullptr);
        // All rows are selected first, so that an unchanged queue is due to the Close button and
        // not to an empty selection.
        Form->Grid()->selectAll();
        Form->CancelButton->click();
    });
    ReSendHTMLviaEmail();
    EXPECT_EQ(HTMLviaEmailWaiting(), Waiting);
}

} // namespace
