/*
 * Tests bringing data, sounds and graphics over from an earlier release's folders into this one's.
 * An offer lists the versions found on disk, a dialog or its replacement turns the offer into an
 * answer, and CopyOldDataArea acts on that answer: it asks for confirmation, copies the files
 * while listing them in a progress dialog, and restarts the program after a data copy. The fixture
 * builds a small tree of version folders and points the globals DataArea and ExeFolder at it, so
 * the copies run on real files. Some tests call CopyFilesInDirectory directly; it leaves the
 * progress dialog open, so they close it themselves.
 */
#include "shell/OldReleaseCopy.h"

#include "kit/tvDialogs.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/GlobalData.h"
#include "shell/BootFolder.h"
#include "shell/OldReleaseCopyForm.h"
#include "support/TestSupport.h"

#include "QuitProgRecorder.h"
#include "VersionAreaTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Data versions 2017.3, 2018.1 and 2018.2 (this one) with a hidden folder and a plain one beside
// them, and the installed program versions 2018.1 and 2018.2 beside the program's folder.
class OldReleaseCopyTest : public TVersionAreaTest, protected TQuitProgRecorder {
protected:
    void SetUp() override
    {
        TVersionAreaTest::SetUp();
        // The two globals are saved before they are redirected, and TearDown reads them back by
        // position. Old and Area build their paths from DataArea, so the redirection must also
        // come before the files below are written.
        FOld = {DataArea, ExeFolder};
        DataArea = Path(QStringLiteral("Tarvex"));
        ExeFolder = Path(QStringLiteral("programs/2018.2/"));
        for (const char* Folder : {"2017.3", "2018.1", "2018.2", ".cache", "notes"})
            QDir().mkpath(JoinPath(DataArea, QLatin1String(Folder)));
        // Of these four files in the old data area, two have to be copied and two are hidden, one
        // by its own name and one by its folder's. A full data copy therefore lists two files.
        Put(Old(QStringLiteral("Settings.ini")), "[Files]\r\nold=1\r\n");
        Put(Old(QStringLiteral("Meeting Results/Club Day/Entries Data.dat")), "entries");
        Put(Old(QStringLiteral(".lock")), "hidden");
        Put(Old(QStringLiteral("Log Files/.trash/x.log")), "hidden folder");
        // This release has a Settings.ini of its own to be overwritten, and a Keep.txt with no
        // counterpart in 2018.1, which shows that a copy adds to the folder and does not replace
        // it.
        Put(Area(QStringLiteral("Settings.ini")), "[Files]\r\nnew=1\r\n");
        Put(Area(QStringLiteral("Keep.txt")), "stays");
        for (const char* Version : {"2018.1", "2018.2"}) {
            QDir().mkpath(Program(QLatin1String(Version), GraphicFilesFolderName));
            QDir().mkpath(Program(QLatin1String(Version), SoundFilesFolderName));
        }
        // The logo exists only in the older install and Start.wav in both, so one copy covers a
        // new file and an overwritten one.
        Put(Program(QStringLiteral("2018.1"), GraphicFilesFolderName + QStringLiteral("/Logo.jpg")), "old logo");
        Put(Program(QStringLiteral("2018.1"), SoundFilesFolderName + QStringLiteral("/Start.wav")), "old start");
        Put(Program(QStringLiteral("2018.2"), SoundFilesFolderName + QStringLiteral("/Start.wav")), "new start");
    }
    void TearDown() override
    {
        // Events still queued are handled while the folders are the test's own, before the globals
        // go back to their former values.
        QCoreApplication::processEvents();
        QuitProgClosing = false;
        DataArea = FOld[0];
        ExeFolder = FOld[1];
        TVersionAreaTest::TearDown();
    }

    static void Put(const QString& File, const QByteArray& Bytes)
    {
        // Parent folders are made first, so that a test can name a deeply nested file in one call.
        QDir().mkpath(QFileInfo(File).absolutePath());
        WriteFileBytes(File, Bytes);
    }
    // A file of the 2018.1 data area, and of this release's.
    static QString Old(const QString& Name) { return JoinPath(JoinPath(DataArea, QStringLiteral("2018.1")), Name); }
    static QString Area(const QString& Name) { return JoinPath(JoinPath(DataArea, QStringLiteral("2018.2")), Name); }
    QString Program(const QString& Version, const QString& Name) const
    {
        return Path(QStringLiteral("programs/") + Version + QLatin1Char('/') + Name);
    }
    // Answers the dialog with the versions given.
    static TScopedSeam<TOldReleaseCopyDialog> Answer(const QString& Data, const QString& Programs, bool Cancel = false)
    {
        // The replacement lasts as long as the returned object, so callers must keep it in a
        // variable; dropped, it would end at once. The lambda copies the arguments because it runs
        // after this function has returned. It ignores the offer, so a test can also give answers
        // that the real dialog would not preselect.
        return TScopedSeam<TOldReleaseCopyDialog>(OldReleaseCopyDialog, [=](const TOldReleaseCopyOffer&) {
            TOldReleaseCopyAnswer Given;
            Given.Cancelled = Cancel;
            Given.DataVersion = Data;
            Given.ProgramVersion = Programs;
            return Given;
        });
    }

    // As a member, it is already in force when SetUp runs. It makes 2018.2 the current release,
    // from which the preselected older version is worked out.
    const TScopedProgramVersion FVersion{QStringLiteral("2018.2"), QStringLiteral("7")};

private:
    // Position 0 holds the former DataArea and position 1 the former ExeFolder.
    QStringList FOld;
};

TEST_F(OldReleaseCopyTest, TheVersionFoldersAreListedWithTheReleaseBeforePreselected)
{
    const TOldReleaseCopyOffer Boot = MakeOldReleaseCopyOffer(false);
    EXPECT_EQ(Boot.DataVersions, QStringList({"2017.3", "2018.1", "2018.2"}));
    // Both preselections mean 2018.1. It is at index 1 in the data list but at index 0 in the
    // program list, because 2017.3 has no installed program here. The folders .cache and notes are
    // not taken for versions.
    EXPECT_EQ(Boot.DataPreselected, 1);
    EXPECT_EQ(Boot.ProgramVersions, QStringList({"2018.1", "2018.2"}));
    EXPECT_EQ(Boot.ProgramPreselected, 0);
    EXPECT_TRUE(Boot.Message.startsWith(QStringLiteral("First run on new release:\r\nThe Data Area from a previous release")));
    EXPECT_TRUE(Boot.HasOlderVersion());
    // Asked for from the menu, the message lacks the line about a first run.
    const TOldReleaseCopyOffer Menu = MakeOldReleaseCopyOffer(true);
    EXPECT_TRUE(Menu.Message.startsWith(QStringLiteral("The Data Area from a previous release can be copied across")));
    EXPECT_TRUE(Menu.Message.endsWith(
        QStringLiteral("etc.\r\n\r\nAlso, if you have custom sounds and/or graphics, these can be copied from a previous install.")));

    // The number after the dot goes down by one and is treated as a number, so 2019.10 gives
    // 2019.9. At 2019.0 there is nothing lower and the version itself comes back. Without a
    // readable number after the dot the result is empty.
    const std::pair<const char*, const char*> Cases[] = {
        {"2018.2", "2018.1"}, {"2019.0", "2019.0"}, {"2019.10", "2019.9"}, {"2018", ""}, {"2018.x", ""}};
    for (const auto& [Version, Preselected] : Cases)
        EXPECT_EQ(PreselectedOldVersion(QLatin1String(Version)), QLatin1String(Preselected)) << Version;
}

TEST_F(OldReleaseCopyTest, CancelCopiesNothingAndDoesNotRestart)
{
    // Both versions are filled in although the answer is cancelled, which proves that the cancel
    // flag outweighs them.
    const auto Given = Answer(QStringLiteral("2018.1"), QStringLiteral("2018.1"), true);
    TScriptedDialogs Dialogs;
    CopyOldDataArea(true);
    // Not even the confirmation question may appear.
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
    EXPECT_FALSE(QFile::exists(Area(QStringLiteral("Meeting Results/Club Day"))));
    EXPECT_EQ(ReadFileBytes(Program(QStringLiteral("2018.2"), SoundFilesFolderName + QStringLiteral("/Start.wav"))), "new start");
    EXPECT_TRUE(FRestarts.isEmpty());
    EXPECT_FALSE(CopyDialogOpen());
}

TEST_F(OldReleaseCopyTest, SoundsAndGraphicsOnlyAreCopiedWithoutARestartOrADialogLeft)
{
    // An empty version means that part is not wanted: here no data is copied, so no restart is
    // needed either.
    const auto Given = Answer(QString(), QStringLiteral("2018.1"));
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Copy all settings from Tarvex version: 2018.1?"));
    CopyOldDataArea(true);
    // Failures gathers what did not go as scripted; printing it tells why the test broke.
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Dialogs.Requests().value(0).Caption, QStringLiteral("Copy old Settings"));
    EXPECT_EQ(ReadFileBytes(Program(QStringLiteral("2018.2"), GraphicFilesFolderName + QStringLiteral("/Logo.jpg"))), "old logo");
    // A file already there is overwritten.
    EXPECT_EQ(ReadFileBytes(Program(QStringLiteral("2018.2"), SoundFilesFolderName + QStringLiteral("/Start.wav"))), "old start");
    EXPECT_FALSE(QFile::exists(Area(QStringLiteral("Meeting Results/Club Day"))));
    // Lets pending events run, so that a dialog closed with a delay has gone before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(CopyDialogOpen());
    EXPECT_TRUE(FRestarts.isEmpty());
    // One line for the logo and one for the sound. The lines can still be read after the dialog
    // has closed.
    EXPECT_EQ(CopyProgressLines().size(), 2);
}

TEST_F(OldReleaseCopyTest, ADataCopyPutsEveryFileInPlaceAndRestarts)
{
    const auto Given = Answer(QStringLiteral("2018.1"), QString());
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Yes(),
                   QStringLiteral("Copy all data from Tarvex version: 2018.1?\r\n{r{b{r{bNOTE : Tarvex will be force closed and "
                                  "restarted and ALL unsaved changes will be lost.}b}r"));
    bool SeenOpen = false;
    // Registered before the copy starts, since the progress dialog opens and closes within the
    // single call below.
    RunOnShownDialog([&](TCustomDialogForm* Dialog) {
        SeenOpen = Dialog->objectName() == QStringLiteral("CopyProgressForm") && Dialog->windowTitle() == "Copying Files...";
    });
    CopyOldDataArea(true);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(SeenOpen);
    EXPECT_EQ(ReadFileBytes(Area(QStringLiteral("Settings.ini"))), "[Files]\r\nold=1\r\n");
    EXPECT_EQ(ReadFileBytes(Area(QStringLiteral("Meeting Results/Club Day/Entries Data.dat"))), "entries");
    EXPECT_EQ(ReadFileBytes(Area(QStringLiteral("Keep.txt"))), "stays");
    // Names beginning with "." stay behind.
    EXPECT_FALSE(QFile::exists(Area(QStringLiteral(".lock"))));
    EXPECT_FALSE(QFile::exists(Area(QStringLiteral("Log Files/.trash"))));
    const QStringList Lines = CopyProgressLines();
    // Settings.ini and the entries file. The hidden ones are not listed at all, not even as
    // failed.
    ASSERT_EQ(Lines.size(), 2);
    for (const QString& Line : Lines) {
        EXPECT_TRUE(Line.startsWith(QStringLiteral("Copying ") + JoinPath(DataArea, QStringLiteral("2018.1")))) << Line.toStdString();
        EXPECT_TRUE(Line.contains(QStringLiteral("... to ") + JoinPath(DataArea, QStringLiteral("2018.2")))) << Line.toStdString();
        EXPECT_TRUE(Line.endsWith(QStringLiteral(" [ok]"))) << Line.toStdString();
    }
    // The restart lets go of the decoder link on its way out.
    ASSERT_EQ(Dialogs.Requests().size(), 3);
    // Request 0 was the confirmation question; the finished message and the lock notice must
    // follow in this order.
    EXPECT_EQ(Dialogs.Requests()[1].Kind, TDialogKind::Ok);
    EXPECT_EQ(Dialogs.Requests()[1].Text, QStringLiteral("Copy finished"));
    EXPECT_EQ(Dialogs.Requests()[2].Kind, TDialogKind::Lock);
    EXPECT_EQ(Dialogs.Requests()[2].Text, QStringLiteral("Shutting down Transponders..."));
    EXPECT_EQ(FRestarts.size(), 1);
    EXPECT_TRUE(FRestarts.value(0).contains(UserRestartedSwitch));
    QCoreApplication::processEvents();
    EXPECT_FALSE(CopyDialogOpen());
}

TEST_F(OldReleaseCopyTest, AFileThatWillNotCopyIsMarkedAndTheCopyGoesOn)
{
    // A link to nowhere cannot be read.
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("gone.dat")), Old(QStringLiteral("A dangling.dat"))));
    // The result is true although one file fails: a single bad file does not make the whole copy
    // count as refused.
    ASSERT_TRUE(CopyFilesInDirectory(JoinPath(DataArea, QStringLiteral("2018.1")), Path(QStringLiteral("copy"))));
    EXPECT_TRUE(CopyDialogOpen()) << "until the whole copy run has ended";
    // Saves a picture of the progress dialog when the environment variable names a file; otherwise
    // it does nothing.
    if (const QByteArray Shot = qgetenv("TARVEX_SCREENSHOT"); !Shot.isEmpty())
        for (QWidget* Window : QApplication::topLevelWidgets())
            if (Window->objectName() == QStringLiteral("CopyProgressForm") && Window->isVisible())
                Window->grab().save(QString::fromLocal8Bit(Shot));
    CloseCopyDialog();
    const QStringList Lines = CopyProgressLines();
    ASSERT_EQ(Lines.size(), 3);
    // The dangling link is handled first, so the two good lines after it prove that the copy
    // carried on past the failure.
    EXPECT_TRUE(Lines[0].contains(QStringLiteral("A dangling.dat")) && Lines[0].endsWith(QStringLiteral(" [failed]")));
    EXPECT_TRUE(Lines[1].endsWith(QStringLiteral(" [ok]")));
    EXPECT_TRUE(Lines[2].endsWith(QStringLiteral(" [ok]")));
    EXPECT_EQ(ReadFileBytes(Path(QStringLiteral("copy/Settings.ini"))), "[Files]\r\nold=1\r\n");
}

TEST_F(OldReleaseCopyTest, LinksToFoldersAreNotFollowed)
{
    const QString Source = JoinPath(DataArea, QStringLiteral("2018.1"));
    // Lies outside the source folder, so its content can reach the copy only through one of the
    // links.
    Put(Path(QStringLiteral("private/secret.txt")), "secret");
    // One link back into the source (a loop), one out of it; a link to a file is copied as a file.
    ASSERT_TRUE(QFile::link(Source, Old(QStringLiteral("Meeting Results/loop"))));
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("private")), Old(QStringLiteral("outside"))));
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("private/secret.txt")), Old(QStringLiteral("note.txt"))));
    // Following the loop link would lead back into the source again and again, so that the copy
    // would not come to an end by itself.
    ASSERT_TRUE(CopyFilesInDirectory(Source, Path(QStringLiteral("copy"))));
    CloseCopyDialog();
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("copy/Meeting Results/loop"))));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("copy/outside"))));
    EXPECT_EQ(ReadFileBytes(Path(QStringLiteral("copy/note.txt"))), "secret");
    // Settings.ini, the entries file and note.txt. The two skipped folder links leave no line
    // behind.
    EXPECT_EQ(CopyProgressLines().size(), 3);
}

TEST_F(OldReleaseCopyTest, ThisReleaseIsNeverCopiedOntoItself)
{
    const auto Given = Answer(QStringLiteral("2018.2"), QStringLiteral("2018.2"));
    TScriptedDialogs Dialogs;
    CopyOldDataArea(true);
    // The refusal comes before any confirmation is asked. Choosing the current release for both
    // parts gives two errors.
    EXPECT_EQ(Dialogs.Count(TDialogKind::AskYesNo), 0);
    ASSERT_EQ(Dialogs.Count(TDialogKind::Error), 2);
    EXPECT_TRUE(Dialogs.Requests()[1].Text.contains(QStringLiteral("2018.2")));
    EXPECT_EQ(ReadFileBytes(Area(QStringLiteral("Settings.ini"))), "[Files]\r\nnew=1\r\n");
    EXPECT_EQ(ReadFileBytes(Program(QStringLiteral("2018.2"), SoundFilesFolderName + QStringLiteral("/Start.wav"))), "new start");
    EXPECT_TRUE(FRestarts.isEmpty());

    // Nor is any folder copied onto itself or into itself.
    const QString Area = JoinPath(DataArea, QStringLiteral("2018.2"));
    // From here on, Area is the local path and hides the helper of the same name. The second call
    // spells the same folder with a trailing "/./", so comparing the raw strings would not be
    // enough. In the third, the target lies inside the source, and the copy would meet its own
    // output.
    EXPECT_FALSE(CopyFilesInDirectory(Area, Area));
    EXPECT_FALSE(CopyFilesInDirectory(Area, Area + QStringLiteral("/./")));
    EXPECT_FALSE(CopyFilesInDirectory(Area, JoinPath(Area, QStringLiteral("Backup"))));
    EXPECT_FALSE(QFile::exists(JoinPath(Area, QStringLiteral("Backup/Keep.txt"))));
    EXPECT_FALSE(CopyDialogOpen());
}

TEST_F(OldReleaseCopyTest, AnUnseenYesTakesTheDataVersionPreselected)
{
    TScriptedDialogs Dialogs;
    // No replacement dialog is installed here, so the offer is put as a plain question and a Yes
    // has to stand for the preselected choice. That covers the data only; the program version
    // stays empty.
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("First run on new release:"));
    const TOldReleaseCopyAnswer Given = AskOldReleaseCopy(MakeOldReleaseCopyOffer(false));
    EXPECT_FALSE(Given.Cancelled);
    EXPECT_EQ(Given.DataVersion, QStringLiteral("2018.1"));
    EXPECT_TRUE(Given.ProgramVersion.isEmpty());
    EXPECT_EQ(Dialogs.Requests().value(0).Caption, OldReleaseCopyCaption);
}

TEST_F(OldReleaseCopyTest, TheDialogTakesAListOnlyWhileItsBoxIsChecked)
{
    bool Checked = false;
    // The steps are registered first because the window call below blocks until the dialog closes.
    // A failed ASSERT inside the lambda leaves only the lambda, so Checked shows that it ran to
    // its end.
    RunOnModalDialog([&](TCustomDialogForm* Dialog) {
        auto* Form = qobject_cast<TOldReleaseCopyForm*>(Dialog);
        ASSERT_NE(Form, nullptr);
        EXPECT_EQ(Form->windowTitle(), OldReleaseCopyCaption);
        EXPECT_EQ(Form->width(), 450);
        EXPECT_TRUE(Form->DataCheckBox->isChecked());
        EXPECT_FALSE(Form->ProgramCheckBox->isChecked());
        ASSERT_EQ(Form->DataList->count(), 3);
        EXPECT_EQ(Form->DataList->currentItem()->text(), QStringLiteral("2018.1"));
        EXPECT_EQ(Form->ProgramList->currentItem()->text(), QStringLiteral("2018.1"));
        if (const QByteArray Shot = qgetenv("TARVEX_SCREENSHOT"); !Shot.isEmpty())
            Form->grab().save(QString::fromLocal8Bit(Shot));
        // Another data version is picked and its box is then cleared: the answer must come back
        // empty in spite of the selected row. The program box is ticked without touching its list,
        // so the preselected 2018.1 is returned.
        Form->DataList->setCurrentRow(0);
        Form->DataCheckBox->setChecked(false);
        Form->ProgramCheckBox->setChecked(true);
        Checked = true;
        Form->OKButton->click();
    });
    const TOldReleaseCopyAnswer Given = AskOldReleaseCopyWindow(MakeOldReleaseCopyOffer(false));
    EXPECT_TRUE(Checked);
    EXPECT_FALSE(Given.Cancelled);
    EXPECT_TRUE(Given.DataVersion.isEmpty());
    EXPECT_EQ(Given.ProgramVersion, QStringLiteral("2018.1"));

    // The same window, closed by Cancel, must report that in its answer.
    RunOnModalDialog([](TCustomDialogForm* Dialog) { Dialog->CancelButton->click(); });
    EXPECT_TRUE(AskOldReleaseCopyWindow(MakeOldReleaseCopyOffer(true)).Cancelled);
}

} // namespace
