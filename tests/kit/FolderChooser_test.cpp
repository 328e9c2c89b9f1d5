/*
 * Runs the folder chooser through GetDirectory on folders in a temporary area and checks what the
 * dialog shows and what comes back in the caller's string. Fixture tests hand Choose a callback,
 * which a timer runs once the dialog's event loop is turning; the callback reads widgets into
 * locals and then clicks a button that ends the dialog. The two root folders and the case
 * conversion are program-wide state, so SetUp replaces them and TearDown puts them back. The last
 * test calls SubFolderBelow directly, with no dialog.
 */
#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "kit/tvFolderChooser.h"
#include "model/InstallationFolders.h"
#include "model/ShellServices.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

class FolderChooserTest : public TTempAreaTest {
protected:
    void SetUp() override
    {
        TTempAreaTest::SetUp();
        // TearDown reads these back by position: index 0 is the data area, index 1 the results
        // root.
        FOld = {VersionDataArea, SaveResultsRoot};
        FOldCase = GetCaseConversion();
        SetCaseConversion(QLatin1Char('P'));
        FOldCurrent = QDir::currentPath();
        VersionDataArea = Path(QStringLiteral("Race Data/2018.2"));
        SaveResultsRoot = VersionDataArea + QStringLiteral("/Meeting Results");
        // mkpath makes the missing parents too, so this one call creates the data area, the
        // results root and the meeting folder.
        QDir().mkpath(SaveResultsRoot + QStringLiteral("/Club Day"));
        WriteFileBytes(SaveResultsRoot + QStringLiteral("/Club Day/Entries Data.dat"), "2018.2.1\r\n");
    }

    void TearDown() override
    {
        // The checks here are EXPECT, not ASSERT: a failed ASSERT would return at once and leave
        // the changed globals in place for later tests.
        EXPECT_TRUE(Dialogs.Failures().isEmpty()) << qPrintable(Dialogs.Failures().join("\n"));
        // The chooser never moves the program's current folder.
        EXPECT_EQ(QDir::currentPath(), FOldCurrent);
        VersionDataArea = FOld[0];
        SaveResultsRoot = FOld[1];
        SetCaseConversion(FOldCase);
        TTempAreaTest::TearDown();
    }

    // Runs GetDirectory; Act works the dialog while it is shown and ends it.
    bool Choose(QString& Folder, const QString& NewName, const QString& Options,
                const std::function<void(TWhatDirectoryForm*)>& Act)
    {
        // Must be queued before GetDirectory, which returns only when the dialog has ended.
        // Capturing by reference works because this frame is still alive when the timer fires.
        QTimer::singleShot(0, [&] {
            // A failure here leaves only the lambda, so Act never gets a null form, but the
            // calling test carries on.
            ASSERT_TRUE(WhatDirectoryForm);
            Act(WhatDirectoryForm.data());
        });
        return GetDirectory(QStringLiteral("Choose the meeting folder"), Folder, NewName, Options);
    }
    // A mouse click takes the same route as a user's, so a refused name is met too. The signature
    // fits Act, so tests that only need OK pass this function itself.
    static void Ok(TWhatDirectoryForm* Dialog) { QTest::mouseClick(Dialog->OKButton, Qt::LeftButton); }

    // canonicalFilePath resolves symbolic links and gives an empty string for a missing path, so
    // call this only after the chooser has made the folder.
    QString Canonical(const QString& Folder) const { return QFileInfo(Folder).canonicalFilePath(); }

    TScriptedDialogs Dialogs;
    QStringList FOld;
    QChar FOldCase;
    QString FOldCurrent;
};

TEST_F(FolderChooserTest, ANewMeetingFolderIsMadeBelowTheSelectedFolderAsTyped)
{
    // The data area goes in, but the chooser is expected to open one level lower, at the results
    // root.
    QString Folder = VersionDataArea;
    bool OkEnabled = false;
    QString Panel, StartedAt;
    const bool Chosen = Choose(Folder, QStringLiteral("summer cup"), QStringLiteral("F"), [&](TWhatDirectoryForm* Dialog) {
        EXPECT_EQ(Dialog->windowTitle(), "Browse for Folder");
        EXPECT_TRUE(Dialog->NewDirEdit->isVisible());
        EXPECT_FALSE(Dialog->DriveComboBox->isVisible());
        EXPECT_FALSE(Dialog->NoneButton->isVisible());
        // Read before the field is touched, to catch the button's state with the suggested name
        // filled in.
        OkEnabled = Dialog->OKButton->isEnabled();
        StartedAt = Dialog->DirectoryOutline->Directory();
        Panel = Dialog->DirectoryPanel->text();
        // Clearing the field disables OK; a character enables it again.
        Dialog->NewDirEdit->clear();
        EXPECT_FALSE(Dialog->OKButton->isEnabled());
        QTest::keyClick(Dialog->NewDirEdit, Qt::Key_S);
        EXPECT_TRUE(Dialog->OKButton->isEnabled());
        // Clearing and typing left a single letter in the field, so the full name is put back
        // before OK.
        Dialog->NewDirEdit->setText(QStringLiteral("summer cup"));
        Ok(Dialog);
    });
    EXPECT_TRUE(OkEnabled);
    EXPECT_EQ(StartedAt, QDir::cleanPath(SaveResultsRoot));
    EXPECT_EQ(Panel, StartedAt);
    ASSERT_TRUE(Chosen);
    // The letter case of names (proper case here) is not forced on a folder's name.
    EXPECT_EQ(Folder, Canonical(SaveResultsRoot + "/summer cup"));
    EXPECT_TRUE(QDir::isAbsolutePath(Folder));
    EXPECT_TRUE(QFileInfo(Folder).isDir());
}

TEST_F(FolderChooserTest, AnExistingFolderIsChosenAndItsFilesShown)
{
    QString Folder = SaveResultsRoot + QStringLiteral("/Club Day");
    QStringList Files;
    const bool Chosen = Choose(Folder, QString(), QString(), [&](TWhatDirectoryForm* Dialog) {
        EXPECT_FALSE(Dialog->NewDirEdit->isVisible());
        for (int Row = 0; Row < Dialog->FileListBox->count(); ++Row)
            Files << Dialog->FileListBox->item(Row)->text();
        Ok(Dialog);
    });
    ASSERT_TRUE(Chosen);
    EXPECT_EQ(Folder, Canonical(SaveResultsRoot + "/Club Day"));
    // The whole list is compared, so an extra row would fail as well as a missing one.
    EXPECT_EQ(Files, QStringList({"Entries Data.dat"}));
}

// A folder's name is shown as it stands, never read as markup.
TEST_F(FolderChooserTest, ThePathPanelShowsTheNameAsItStands)
{
    const QString Name = QStringLiteral("Club <img src=x.png><b>Day");
    QString Folder = SaveResultsRoot + QLatin1Char('/') + Name;
    ASSERT_TRUE(QDir().mkpath(Folder));
    QString Panel;
    QList<Qt::TextFormat> Formats;
    bool WideEnough = false;
    Choose(Folder, QString(), QString(), [&](TWhatDirectoryForm* Dialog) {
        Panel = Dialog->DirectoryPanel->text();
        // QLabel::text() returns the raw string even when the label renders it as rich text, so
        // the format has to be checked separately.
        for (QLabel* Label : {Dialog->DirectoryPanel, Dialog->CurrentFolderLabel, Dialog->NewDirLabel, Dialog->NewDirLabel2})
            Formats << Label->textFormat();
        // Rendered as markup, the tags would take no room and the hint could be narrower than the
        // plain text.
        WideEnough = Dialog->DirectoryPanel->sizeHint().width() >=
                     Dialog->DirectoryPanel->fontMetrics().horizontalAdvance(Panel);
        Ok(Dialog);
    });
    EXPECT_TRUE(Panel.endsWith(Name));
    EXPECT_EQ(Formats, QList<Qt::TextFormat>(4, Qt::PlainText));
    EXPECT_TRUE(WideEnough) << "every character of the path takes its room";
}

TEST_F(FolderChooserTest, CancelLeavesTheFolderAsPassedIn)
{
    // Relative and nonexistent, so any tidying of the caller's string before acceptance would
    // show.
    QString Folder = QStringLiteral("relative/not there");
    EXPECT_FALSE(Choose(Folder, QStringLiteral("New"), QStringLiteral("N"),
                        [](TWhatDirectoryForm* Dialog) { QTest::mouseClick(Dialog->CancelButton, Qt::LeftButton); }));
    EXPECT_EQ(Folder, "relative/not there");
    EXPECT_FALSE(QFileInfo::exists(SaveResultsRoot + "/New"));
}

TEST_F(FolderChooserTest, TypedNamesStayBelowTheSelectedFolderOrAreRefused)
{
    struct TCase {
        QString Typed;
        QString MadeBelow;  // empty: refused
    };
    // What counts is where the path ends up once its dots are resolved: "inner/../../outside"
    // becomes "../outside" and is refused, "a/../practice" becomes "practice" and is accepted.
    // "round/.." comes back to the selected folder itself and is refused too. A backslash
    // separates like a slash.
    const QList<TCase> Cases = {
        {"../outside", ""},
        {"inner/../../outside", ""},
        {"..\\outside", ""},
        {"..", ""},
        {"round/..", ""},
        {"final day/heats", "final day/heats"},
        {"slow\\fast", "slow/fast"},
        {"a/../practice", "practice"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Typed.toStdString());
        // Created anew for each case so that its error count starts at zero.
        TScriptedDialogs Errors;
        QString Folder = SaveResultsRoot;
        const bool Chosen = Choose(Folder, Case.Typed, QStringLiteral("F"), Ok);
        if (Case.MadeBelow.isEmpty()) {
            EXPECT_FALSE(Chosen);
            EXPECT_EQ(Folder, SaveResultsRoot);
            // ASSERT, because first() below needs a non-empty list.
            ASSERT_EQ(Errors.Count(TDialogKind::Error), 1);
            EXPECT_TRUE(Errors.Requests().first().Text.startsWith("Unable to use directory: "));
        } else {
            EXPECT_TRUE(Chosen);
            EXPECT_EQ(Folder, Canonical(SaveResultsRoot + "/" + Case.MadeBelow));
            EXPECT_EQ(Errors.Count(TDialogKind::Error), 0);
        }
    }
    // Nothing was made outside the meeting folders' root.
    EXPECT_FALSE(QFileInfo::exists(VersionDataArea + "/outside"));
    // Proper case would turn "outside" into "Outside", a different folder where file names are
    // case-sensitive.
    EXPECT_FALSE(QFileInfo::exists(VersionDataArea + "/Outside"));
}

TEST_F(FolderChooserTest, AFolderThatCannotBeMadeIsReported)
{
    // A file stands where the new folder's parent should be.
    WriteFileBytes(SaveResultsRoot + QStringLiteral("/Blocked"), "not a folder");
    QString Folder = SaveResultsRoot;
    EXPECT_FALSE(Choose(Folder, QStringLiteral("Blocked/inner"), QStringLiteral("F"), Ok));
    ASSERT_EQ(Dialogs.Count(TDialogKind::Error), 1);
    // The message gives the full target path, not just the typed part.
    EXPECT_EQ(Dialogs.Requests().first().Text,
              "Unable to use directory: " + QDir::cleanPath(SaveResultsRoot) + "/Blocked/inner");
    EXPECT_EQ(Folder, SaveResultsRoot);
}

TEST_F(FolderChooserTest, OpeningOnTheRootReadsOnlyThePathToTheSelection)
{
    // The data area on the same volume as "/", so that the tree is placed at the folder given.
    VersionDataArea = QStringLiteral("/");
    QString Folder = QStringLiteral("/");
    // Each flag starts opposite to its expected value, so the test fails if the callback never
    // runs.
    bool RootRead = false, ProcRead = true, UsrRead = true, ProcOpen = true;
    QString Selected;
    const bool Chosen = Choose(Folder, QString(), QStringLiteral("R"), [&](TWhatDirectoryForm* Dialog) {
        TDirectoryOutline* Tree = Dialog->DirectoryOutline;
        Selected = Tree->Directory();
        EXPECT_TRUE(Dialog->DriveComboBox->isVisible());
        EXPECT_EQ(Dialog->DriveComboBox->currentText(), FolderDrive("/"));
        RootRead = Tree->FileSystem()->index("/").isValid();
        // With "/" selected, neither /proc nor /usr lies on the path to the selection, so their
        // contents must stay unread.
        ProcRead = Tree->FolderRead("/proc");
        UsrRead = Tree->FolderRead("/usr");
        ProcOpen = Tree->FolderOpen("/proc");
        Ok(Dialog);
    });
    EXPECT_TRUE(Chosen);
    EXPECT_EQ(Selected, "/");
    EXPECT_EQ(Folder, "/");
    EXPECT_TRUE(RootRead);
    EXPECT_FALSE(ProcRead);
    EXPECT_FALSE(UsrRead);
    EXPECT_FALSE(ProcOpen);
}

TEST_F(FolderChooserTest, TheNoneButtonChoosesNoFolder)
{
    QString Folder = SaveResultsRoot;
    QString Panel;
    bool TreeEnabled = true;
    const bool Chosen = Choose(Folder, QString(), QStringLiteral("O"), [&](TWhatDirectoryForm* Dialog) {
        EXPECT_TRUE(Dialog->NoneButton->isVisible());
        // None does not close the dialog; OK is still needed to accept the choice.
        QTest::mouseClick(Dialog->NoneButton, Qt::LeftButton);
        Panel = Dialog->DirectoryPanel->text();
        TreeEnabled = Dialog->DirectoryOutline->isEnabled();
        Ok(Dialog);
    });
    EXPECT_TRUE(Chosen);
    // An empty folder with a true result tells "none" apart from Cancel, which returns false and
    // leaves the string alone.
    EXPECT_EQ(Folder, "");
    EXPECT_EQ(Panel, "(none)");
    EXPECT_FALSE(TreeEnabled);
}

TEST(SubFolderBelowTest, TypedCaseAndSeparators)
{
    // There is no fixture here, so the test saves and restores the conversion itself.
    const QChar Old = GetCaseConversion();
    SetCaseConversion(QLatin1Char('P'));
    EXPECT_EQ(SubFolderBelow("/data", "club day"), "/data/club day");
    EXPECT_EQ(SubFolderBelow("/data", "CLUB Day"), "/data/CLUB Day");
    // A parent of "/" must not produce a doubled slash.
    EXPECT_EQ(SubFolderBelow("/", "tmp\\x"), "/tmp/x");
    EXPECT_EQ(SubFolderBelow("/data", "   "), "");
    // A leading slash does not make the typed name absolute; it still lands below the parent.
    EXPECT_EQ(SubFolderBelow("/data", "/etc/passwd"), "/data/etc/passwd");
    // This resolves to "/data2", which begins with the text "/data" without being below it, so a
    // bare prefix comparison would let it through.
    EXPECT_EQ(SubFolderBelow("/data", "../data2"), "");
    SetCaseConversion(Old);
}

} // namespace
