/*
 * Exercises saving a meeting as a template and loading it into another meeting. The meeting lives
 * in global model data, which ClubMeeting fills. A save writes it as an entries file in a folder
 * named after the template, below the global Templates folder, and a load reads that file back
 * into the same globals. Dialogs are met in two ways: answers queued on Dialogs, or a callback
 * that works the real save dialog. Both must be set up before the command that opens the dialog is
 * called.
 */
#include "setup/MeetingTemplates.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDateTime.h"
#include "kit/tvEdit.h"
#include "model/EntriesFile.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "setup/MeetingFolder.h"
#include "setup/MeetingTemplateDialog.h"

#include "SetupTest.h"

#include <QApplication>
#include <QDirIterator>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

class MeetingTemplatesTest : public TSetupTest {
protected:
    void SetUp() override
    {
        TSetupTest::SetUp();
        // Templates is a global, so the value found here has to be put back in TearDown or later
        // tests would use this test's folder.
        FOldTemplates = Templates;
        Templates = VersionDataArea + QStringLiteral("/Templates");
        QDir().mkpath(Templates);
        QDir().mkpath(SaveDirectory);
        // A name kept by an earlier test would otherwise be offered by the save dialog.
        KeptTemplateName.clear();
    }

    void TearDown() override
    {
        Templates = FOldTemplates;
        KeptTemplateName.clear();
        TSetupTest::TearDown();
    }

    // A meeting of one class with two paid-up drivers, one still owing.
    static void ClubMeeting()
    {
        RaceRow(1, QStringLiteral("Stock"), QLatin1Char('A'), 2, 1);
        RaceEntries->Name.SetValue(1, 1, QStringLiteral("Alice Brown"));
        RaceEntries->Name.SetValue(1, 2, QStringLiteral("Carl Dunn"));
        RaceEntries->EntryFees.SetValue(1, 1, 12.5);
        RaceEntries->EntryFees.SetValue(1, 2, 8.0);
        RaceEntries->EntryFeeOwed.SetValue(1, 2, true);
        SetOrderText(QStringLiteral("1.1 1.2"));
        MeetingDescription = QStringLiteral("Club Night");
        // This date and race number 2 below are chosen to differ from what a load sets (the
        // present time and race 1), so the tests can tell a completed load from a refused one.
        MeetingDateText = QStringLiteral("19:00 01/02/2018");
        MeetingDataLoaded = true;
        OverallRaceNumber = 2;
    }

    // Every file below Folder, relative to it.
    static QStringList FilesBelow(const QString& Folder)
    {
        QStringList Files;
        // Hidden files are included so that a stray dot file left by a save is noticed too.
        for (QDirIterator It(Folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); It.hasNext();)
            Files << QDir(Folder).relativeFilePath(It.next());
        // QDirIterator promises no order; sorting lets two listings be compared directly.
        Files.sort();
        return Files;
    }

    static QString TemplateEntries(const QString& Name) { return EntriesFileName(MeetingTemplateFolder(Name)); }

    // A new, empty meeting in another folder.
    void NewMeeting()
    {
        SetupServices().InitEnt(false);
        // The folder must hold no entries file, since a template is not loaded over saved entries.
        SaveDirectory = SaveResultsRoot + QStringLiteral("/New Day");
        QDir().mkpath(SaveDirectory);
        // LoadTemplateCommand refuses with NoMeetingSetUpText while this is false.
        MeetingDataLoaded = true;
    }

    // Runs Operate on the save dialog once it shows; Operate closes it.
    static void WhenSaveDialogShows(std::function<void(TCustomDialogForm*, QListWidget*, TtvEdit*)> Operate)
    {
        // The zero timer fires once an event loop runs, which is the dialog's own, so this must be
        // called before the command that shows it. Operate is captured by value because this
        // function has returned by then.
        QTimer::singleShot(0, [Operate] {
            for (QWidget* Window : QApplication::topLevelWidgets())
                if (auto* Dialog = qobject_cast<TCustomDialogForm*>(Window); Dialog && Dialog->isVisible())
                    if (auto* List = Dialog->findChild<QListWidget*>(QStringLiteral("SaveTemplateListBox"))) {
                        Operate(Dialog, List, Dialog->findChild<TtvEdit*>(QStringLiteral("SaveTemplateNameEdit")));
                        return;
                    }
            ADD_FAILURE() << "no save dialog";
        });
    }

    QString FOldTemplates;
    TRecordedCalls Recorded;
};

TEST_F(MeetingTemplatesTest, ASavedTemplateLoadsIntoANewMeetingWithItsFeesAndTodaysDate)
{
    ClubMeeting();
    KeptTemplateName = QStringLiteral("Club Night");
    // No name is passed: the template's folder takes its name from KeptTemplateName.
    ASSERT_TRUE(SaveMeetingTemplate(true, QString()));
    // Only the template's entries file: no rollback copy, and no entries in the meeting folder (the
    // meeting's treasurer data follows every save of the entries).
    EXPECT_EQ(FilesBelow(Templates), QStringList{QStringLiteral("Club Night/") + QFileInfo(TemplateEntries("Club Night")).fileName()});
    for (const QString& File : FilesBelow(SaveDirectory))
        EXPECT_TRUE(File.startsWith(QStringLiteral("Treasurers Data"))) << File.toStdString();

    NewMeeting();
    // Proves the old data is gone, so "Stock" further down can only have come from the template.
    EXPECT_EQ(RaceData->Name.GetValue(1), QString());
    Dialogs.Answer(TDialogAnswer::ListItem(0), QStringLiteral("Select a template to be used."));
    // The local-network pages of the meeting before are offered for clean-out.
    LivePreferences->HTMLviaLANUse = true;
    // Points at a folder that exists and holds files; the queued No leaves them in place.
    LivePreferences->HTMLviaLANDirectory = Templates;
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Clean Out HTML via LAN Folder:"));
    ASSERT_TRUE(LoadTemplateCommand());
    ASSERT_GE(Dialogs.Requests().size(), 2);
    // The clean-out question is the last request and the template list the one before it, hence
    // size minus 2.
    EXPECT_EQ(Dialogs.Requests()[Dialogs.Requests().size() - 2].Items, QStringList{QStringLiteral("Club Night")});
    EXPECT_EQ(RaceData->Name.GetValue(1), QStringLiteral("Stock"));
    EXPECT_EQ(OverallRaceNumber, 1);
    EXPECT_EQ(MeetingDateText, FormatDateTimeCode(QLatin1Char('I'), Now));
    EXPECT_EQ(MeetingDescription, QStringLiteral("Club Night"));
    EXPECT_EQ(RaceEntries->EntryFees.GetValue(1, 1), 12.5);
    EXPECT_EQ(RaceEntries->EntryFees.GetValue(1, 2), 8.0);
    EXPECT_TRUE(RaceEntries->EntryFeeOwed.GetValue(1, 2));
    EXPECT_EQ(OrderText(), QStringLiteral("1.1 1.2"));
    EXPECT_EQ(Dialogs.PendingAnswers(), 0) << "the clean-out question was asked";
    // Loaded, not yet saved into the new meeting.
    EXPECT_FALSE(QFile::exists(EntriesFileName(SaveDirectory)));
}

TEST_F(MeetingTemplatesTest, NamesThatWouldLeaveTheTemplatesFolderAreRefused)
{
    ClubMeeting();
    // Taken from the parent of Templates, so a file written one level up by "../x" would show as a
    // difference.
    const QStringList Before = FilesBelow(VersionDataArea);
    // Separators, blanks, a leading dot, a drive colon and a double dot are each refused, even
    // "x..y", which names a plain folder.
    for (const QString& Name : {QStringLiteral("..\\x"), QStringLiteral("a/b"), QStringLiteral(""), QStringLiteral("   "),
                                QStringLiteral(".hidden"), QStringLiteral("c:x"), QStringLiteral("../x"), QStringLiteral("x..y")}) {
        SCOPED_TRACE(Name.toStdString());
        KeptTemplateName = Name;
        EXPECT_FALSE(SaveMeetingTemplate(true, QString()));
        EXPECT_EQ(DialogTexts(TDialogKind::Error).value(0), NoTemplateNameText);
    }
    // Error texts pile up over the loop, so eight names must give exactly eight errors.
    EXPECT_EQ(DialogTexts(TDialogKind::Error).size(), 8);
    EXPECT_EQ(FilesBelow(VersionDataArea), Before);
    // FilesBelow lists files only; this also catches an empty folder made before the refusal.
    EXPECT_TRUE(QDir(Templates).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(MeetingTemplatesTest, TheSaveDialogOffersTheKeptNameAndTakesAClickedTemplate)
{
    ClubMeeting();
    // The list holds template folders only.
    QDir().mkpath(MeetingTemplateFolder(QStringLiteral("Winter")));
    // A folder whose name starts with a dot is left out of the list, as is the loose file below.
    QDir().mkpath(MeetingTemplateFolder(QStringLiteral(".trash")));
    QFile Loose(QDir(Templates).filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(Loose.open(QIODevice::WriteOnly));
    Loose.close();

    WhenSaveDialogShows([](TCustomDialogForm* Dialog, QListWidget*, TtvEdit* Edit) {
        Edit->setText(QStringLiteral("Club Night"));
        Dialog->OKButton->click();
    });
    ASSERT_TRUE(SaveTemplateCommand());
    ASSERT_TRUE(QFile::exists(TemplateEntries("Club Night")));

    // Saved again under the same name: the kept name is offered and the template replaced.
    RaceData->Name.SetValue(1, QStringLiteral("Truck"));
    QString Offered;
    QStringList Listed;
    WhenSaveDialogShows([&](TCustomDialogForm* Dialog, QListWidget* List, TtvEdit* Edit) {
        Offered = Edit->text();
        for (int i = 0; i < List->count(); ++i)
            Listed << List->item(i)->text();
        Dialog->OKButton->click();
    });
    ASSERT_TRUE(SaveTemplateCommand());
    EXPECT_EQ(Offered, QStringLiteral("Club Night"));
    Listed.sort();
    EXPECT_EQ(Listed, QStringList({"Club Night", "Winter"}));
    ASSERT_TRUE(SetupServices().LoadEntries(false, MeetingTemplateFolder(QStringLiteral("Club Night"))));
    EXPECT_EQ(RaceData->Name.GetValue(1), QStringLiteral("Truck"));

    // A click in the list, OK without typing: saved under the clicked name.
    KeptTemplateName.clear();
    // With no kept name, the name can only come from the click.
    WhenSaveDialogShows([](TCustomDialogForm* Dialog, QListWidget* List, TtvEdit*) {
        const QList<QListWidgetItem*> Found = List->findItems(QStringLiteral("Winter"), Qt::MatchExactly);
        ASSERT_EQ(Found.size(), 1);
        const QRect Place = List->visualItemRect(Found[0]);
        // Item rectangles are in viewport coordinates, so the click goes to the viewport and not
        // to the list itself.
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, Place.center());
        Dialog->OKButton->click();
    });
    ASSERT_TRUE(SaveTemplateCommand());
    EXPECT_TRUE(QFile::exists(TemplateEntries("Winter")));
    EXPECT_EQ(KeptTemplateName, QStringLiteral("Winter"));

    // Cancel writes nothing.
    KeptTemplateName = QStringLiteral("Spring");
    WhenSaveDialogShows([](TCustomDialogForm* Dialog, QListWidget*, TtvEdit*) { Dialog->CancelButton->click(); });
    EXPECT_FALSE(SaveTemplateCommand());
    // The folder itself must be missing, so it may not be created before OK is pressed.
    EXPECT_FALSE(QDir(MeetingTemplateFolder(QStringLiteral("Spring"))).exists());
}

TEST_F(MeetingTemplatesTest, LoadingIsRefusedWithoutAMeetingOrOverEntriesOrWithoutAChoice)
{
    ClubMeeting();
    KeptTemplateName = QStringLiteral("Club Night");
    ASSERT_TRUE(SaveMeetingTemplate(true, QString()));
    // A folder without an entries file is still listed as a template, but opening it fails.
    QDir().mkpath(MeetingTemplateFolder(QStringLiteral("Empty")));

    struct TCase {
        const char* Name;
        // Runs after the loop has restored a loadable state, so each case spoils one condition
        // only.
        std::function<void()> Prepare;
        // Compared as a prefix, because the message for an unreadable file may go on after the
        // colon.
        QString Error;
    } const Cases[] = {
        {"no meeting", [] { MeetingDataLoaded = false; }, NoMeetingSetUpText},
        {"entries saved", [] { ASSERT_TRUE(SetupServices().SaveEntries()); }, EntriesAlreadyExistText},
        {"nothing chosen",
         [this] { Dialogs.Answer(TDialogAnswer::No()); },
         NoTemplateSelectedText},
        {"unreadable template",
         [this] {
             // Looked up by name, so the case does not depend on the order of the list.
             const int Empty = MeetingTemplateNames().indexOf(QStringLiteral("Empty"));
             Dialogs.Answer(TDialogAnswer::ListItem(Empty));
         },
         QStringLiteral("Error opening entry file:")},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Undoes the case before: "no meeting" cleared MeetingDataLoaded, and "entries saved" left
        // a file that would make the later cases fail with the wrong error.
        ClubMeeting();
        QFile::remove(EntriesFileName(SaveDirectory));
        // Errors of earlier cases stay recorded; in the second case this is 1, and mid(1) leaves
        // just the new one.
        const int ErrorsBefore = int(DialogTexts(TDialogKind::Error).size());
        Case.Prepare();
        EXPECT_FALSE(LoadTemplateCommand());
        const QStringList Errors = DialogTexts(TDialogKind::Error).mid(ErrorsBefore);
        ASSERT_EQ(Errors.size(), 1);
        EXPECT_TRUE(Errors[0].startsWith(Case.Error)) << Errors[0].toStdString();
        // The meeting as it was.
        EXPECT_EQ(RaceEntries->Name.GetValue(1, 1), QStringLiteral("Alice Brown"));
        // For the unreadable template this means the file is found wanting before the meeting in
        // memory is changed.
        EXPECT_EQ(MeetingDateText, QStringLiteral("19:00 01/02/2018"));
        EXPECT_EQ(OverallRaceNumber, 2);
    }
}

TEST_F(MeetingTemplatesTest, AnEmptyTemplatesFolderGivesAnEmptyListAndNothingLoads)
{
    ClubMeeting();
    // Row 0 does not exist in an empty list, so the answer counts as no choice.
    Dialogs.Answer(TDialogAnswer::ListItem(0));
    EXPECT_FALSE(LoadTemplateCommand());
    EXPECT_TRUE(Dialogs.Requests().value(0).Items.isEmpty());
    EXPECT_EQ(DialogTexts(TDialogKind::Error), QStringList{NoTemplateSelectedText});
}

}  // namespace
