/*
 * Checks how data files are copied into a second folder tree that mirrors the version data area.
 * The fixture lays out a temporary data area with one entries file and points the global root and
 * switch at a folder named Safe. The tests then call the copy routines and compare the bytes,
 * times and names found below that root. Both globals decide whether a copy happens, so several
 * tests change them midway, and the order of steps inside a test matters. Questions and errors go
 * to scripted dialogs, whose recorded requests show what the user would have been asked.
 */
#include "model/BackupDataArea.h"

#include "kit/tvMessageTable.h"
#include "kit/tvUtilities.h"
#include "model/DataAreaTest.h"
#include "model/EntriesFile.h"
#include "model/Rollback.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The base class saves the backup root and switch in its SetUp and puts them back in its TearDown,
// so tests may change both freely.
class TBackupDataAreaTest : public TDataAreaTest {
protected:
    void SetUp() override
    {
        // Has to run first: the base SetUp clears the backup root and turns the switch off, which
        // would undo the lines below.
        TDataAreaTest::SetUp();
        BackupDataRoot = Path("Safe");
        QDir().mkpath(BackupDataRoot);
        UseBackupDataArea = true;
        Entries = EntriesFileName(SaveDirectory);
        EntriesBackup = Path("Safe/Meeting Results/Club Day/Entries Data.dat");
        WriteFileBytes(Entries, "2018.2.7\r\nthe meeting\r\n");
        // Ten minutes before the test clock, so that a backup dated later than this counts as the
        // newer file.
        Date(Entries, -10);
    }
    QString Entries, EntriesBackup;
};

TEST_F(TBackupDataAreaTest, BackupsLieAtTheSamePlaceBelowTheRootAndNeverAboveIt)
{
    const QString Area = VersionDataArea;
    const QString Root = Path("Safe");
    const struct {
        QString Source, Expected;
    } Cases[] = {
        {Area + "/Meeting Results/Club Day/Entries Data.dat", Root + "/Meeting Results/Club Day/Entries Data.dat"},
        {Area + "/Databases/Database01.dat", Root + "/Databases/Database01.dat"},
        {Area + "\\Fastest Times\\Fastest Times02.dat", Root + "/Fastest Times/Fastest Times02.dat"},
        // A meeting folder elsewhere keeps its whole path below a folder of its own.
        {"/media/usb/Club Day/Entries Data.dat", Root + "/Outside Data Area/media/usb/Club Day/Entries Data.dat"},
        // A folder whose name only begins like the data area's is elsewhere too.
        {Area + " old/Entries Data.dat", Root + "/Outside Data Area" + Area + " old/Entries Data.dat"},
        // Climbing out of the data area, or out of the root, is not possible.
        {Area + "/Meeting Results/../../../../../../etc/passwd", Root + "/Outside Data Area/etc/passwd"},
        {Area + "/../2018.1/Settings.ini", Root + "/Outside Data Area" + Path("Race Data/2018.1/Settings.ini")},
    };
    // For example, the data area's path followed by /../2018.1/Settings.ini resolves to the
    // sibling folder Race Data/2018.1. That is outside the area, so the whole resolved path is
    // kept below Outside Data Area.
    for (const auto& Case : Cases)
        EXPECT_EQ(BackupDataAreaPath(Case.Source), Case.Expected) << qPrintable(Case.Source);

    // A root that already ends in a slash gives the same path, without a doubled separator.
    BackupDataRoot = Root + "/";
    EXPECT_EQ(BackupDataAreaPath(Area + "/Databases/Database01.dat"), Root + "/Databases/Database01.dat");
    // A root of blanks counts as no root, and the answer is an empty path rather than one relative
    // to the working folder.
    BackupDataRoot = "  ";
    EXPECT_EQ(BackupDataAreaPath(Area + "/Databases/Database01.dat"), QString());
}

TEST_F(TBackupDataAreaTest, EachKindCopiesItsFileKeepingItsTime)
{
    // The database copy takes its number from this selection, so 2 leads to Database02.dat. The
    // current preference number is 1 on purpose: the "05" passed below must win over it.
    LivePreferences->SelectedDataBase = 2;
    CurrentPreferenceNumber = 1;
    const QString Database = DataBase + "/Database02.dat";
    const QString Prefs = PreferenceFilesFolder + "/Preferences05.prf";
    WriteFileBytes(Database, "database");
    WriteFileBytes(Prefs, "set 5");

    CopyFileToBackupDataArea(QChar(ROLLBACK_ENTRIES));
    CopyFileToBackupDataArea(QChar(ROLLBACK_DATABASE));
    CopyFileToBackupDataArea(QChar(ROLLBACK_PREFERENCES), "05");
    EXPECT_EQ(ReadFileBytes(EntriesBackup), "2018.2.7\r\nthe meeting\r\n");
    // The backup carries the time of its source, not the time of copying. With the time of copying
    // it would look newer than the source at the next save and raise the overwrite question.
    EXPECT_EQ(QFileInfo(EntriesBackup).lastModified(), QFileInfo(Entries).lastModified());
    EXPECT_EQ(ReadFileBytes(Path("Safe/Databases/Database02.dat")), "database");
    EXPECT_EQ(ReadFileBytes(Path("Safe/Preference Files/Preferences05.prf")), "set 5");

    // Switched off, or without a root: nothing is copied.
    WriteFileBytes(Entries, "changed\r\n");
    UseBackupDataArea = false;
    CopyFileToBackupDataArea(QChar(ROLLBACK_ENTRIES));
    // Switched on again so that the empty root is the only reason left for not copying.
    UseBackupDataArea = true;
    BackupDataRoot.clear();
    CopyFileToBackupDataArea(QChar(ROLLBACK_ENTRIES));
    // The source now reads "changed", so the old text proves that neither call wrote to the
    // backup.
    EXPECT_EQ(ReadFileBytes(EntriesBackup), "2018.2.7\r\nthe meeting\r\n");
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

TEST_F(TBackupDataAreaTest, ANewerBackupIsOverwrittenOnlyWhenTheUserSaysSo)
{
    QDir().mkpath(QFileInfo(EntriesBackup).absolutePath());
    WriteFileBytes(EntriesBackup, "edited in the backup area\r\n");
    // Five minutes after the clock against ten before it for the source: the backup is newer by 15
    // minutes.
    Date(EntriesBackup, 5);

    // Buttons count from 1 in the order of the request's items, so 2 is "skip this file".
    Dialogs.Answer(TDialogAnswer::Button(2), "is newer (");
    CopyFileToBackupDataArea(QChar(ROLLBACK_ENTRIES));
    EXPECT_EQ(ReadFileBytes(EntriesBackup), "edited in the backup area\r\n");
    EXPECT_EQ(ReadFileBytes(Entries), "2018.2.7\r\nthe meeting\r\n");
    const TDialogRequest& Question = Dialogs.Requests()[0];
    EXPECT_EQ(Question.Kind, TDialogKind::AskButtons);
    EXPECT_EQ(Question.Caption, "Destination File Newer");
    EXPECT_TRUE(Question.Text.startsWith("Destination file: \r\n" + EntriesBackup + "\r\nis newer ("));
    EXPECT_EQ(Question.Items, QStringList({"Overwrite this newer file?", "skip this file"}));

    // Skipping left the backup and its date alone, so the next copy meets the same newer file and
    // asks again. This time button 1 overwrites it.
    Dialogs.Answer(TDialogAnswer::Button(1));
    CopyFileToBackupDataArea(QChar(ROLLBACK_ENTRIES));
    EXPECT_EQ(ReadFileBytes(EntriesBackup), "2018.2.7\r\nthe meeting\r\n");
    // Neither answer counts as a failure, so the backup stays switched on.
    EXPECT_TRUE(UseBackupDataArea);
}

// A file about to be replaced is kept beside the copies kept before it: the first under its own
// name, each later one under the first numbered name still free; nothing kept is overwritten.
TEST_F(TBackupDataAreaTest, KeptCopiesAreNumberedAndNeverOverwritten)
{
    // The number goes before the first dot of the name, not before the last extension: Race
    // Result03.int.BRS becomes Race Result03 (2).int.BRS.
    const struct {
        const char* Name;
        const char* Second;
    } Cases[] = {{"Race Result01.BRS", "Race Result01 (2).BRS"}, {"Race Result03.int.BRS", "Race Result03 (2).int.BRS"}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const QString File = JoinPath(SaveDirectory, QString::fromLatin1(Case.Name));
        const QString First = BackupDataAreaPath(File);
        const QString Second = QFileInfo(First).dir().filePath(QString::fromLatin1(Case.Second));
        // Each round replaces the file and keeps it again. The three texts differ, so a kept copy
        // that was overwritten or put under the wrong number shows.
        for (const char* Text : {"first", "second", "third"}) {
            WriteFileBytes(File, Text);
            KeepCopyInBackupDataArea(File);
        }
        EXPECT_EQ(ReadFileBytes(First), "first");
        EXPECT_EQ(ReadFileBytes(Second), "second");
        EXPECT_EQ(ReadFileBytes(QString(Second).replace(QStringLiteral("(2)"), QStringLiteral("(3)"))), "third");
    }
    // Switched off, nothing is kept.
    UseBackupDataArea = false;
    const QString Off = JoinPath(SaveDirectory, QStringLiteral("Race Result09.BRS"));
    WriteFileBytes(Off, "off");
    KeepCopyInBackupDataArea(Off);
    EXPECT_FALSE(QFile::exists(BackupDataAreaPath(Off)));
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

TEST_F(TBackupDataAreaTest, AFailedCopySwitchesTheBackupOffForTheRun)
{
    // A file stands where the meeting's folder of the backup area belongs.
    WriteFileBytes(Path("Safe/Meeting Results"), "not a folder");
    // The folder for the copy cannot be made where a plain file has its name, which makes the copy
    // fail without touching access rights.
    CopyFileToBackupDataArea(QChar(ROLLBACK_ENTRIES));
    EXPECT_FALSE(UseBackupDataArea);
    const QStringList Errors = DialogTexts(TDialogKind::Error);
    // Stops the test here if no error was shown, since the lines below read the first entry of the
    // list.
    ASSERT_EQ(Errors.size(), 1);
    // The start and the end of the message are compared; the text between them is left open.
    EXPECT_TRUE(Errors[0].startsWith("Error copying file to Data Area Backup\r\n" + Entries + " to \r\n" + EntriesBackup +
                                     "\r\n"));
    EXPECT_TRUE(Errors[0].endsWith("\r\nData Area backup is switched off."));
    EXPECT_EQ(ReadFileBytes(Entries), "2018.2.7\r\nthe meeting\r\n");

    // Later saves copy nothing, even once the place is free again.
    QFile::remove(Path("Safe/Meeting Results"));
    CopyFileToBackupDataArea(QChar(ROLLBACK_ENTRIES));
    EXPECT_FALSE(QFileInfo::exists(EntriesBackup));
    // The one request is the error from the first attempt: a backup that is switched off stays
    // silent as well as idle.
    EXPECT_EQ(Dialogs.Requests().size(), 1);
}

TEST_F(TBackupDataAreaTest, AMissingDriveIsAskedAboutUntilItIsThereOrSwitchedOff)
{
    // Not created here, so the check finds the root missing at first.
    BackupDataRoot = Path("Drive/Safe");
    // Re-try twice; the drive is there before the second.
    int Asked = 0;
    {
        // Takes the place of the scripted responder until the block ends, because it has to create
        // the folder while the question is open. The first question is answered with the folder
        // still missing, the second after making it, so the check passes after two questions.
        const TScopedSeam Responder(DialogResponder, [&](const TDialogRequest& Request) {
            EXPECT_EQ(Request.Caption, "Backup drive not available");
            EXPECT_EQ(Request.Text, "The Backup Data Area is set to:\r\n" + BackupDataRoot + "\r\nThis Drive is not currently available.");
            EXPECT_EQ(Request.Items, QStringList({"Re-try", "Switch off"}));
            if (++Asked == 2)
                QDir().mkpath(BackupDataRoot);
            return TDialogAnswer::Button(1);
        });
        CheckForValidBackupDataArea();
        EXPECT_EQ(Asked, 2);
        EXPECT_TRUE(UseBackupDataArea);

        // Present: not asked; a network share: never tested.
        CheckForValidBackupDataArea();
        // This share does not exist either, yet no question comes and the count stays at 2.
        BackupDataRoot = "//server/share/Safe";
        CheckForValidBackupDataArea();
        EXPECT_EQ(Asked, 2);
    }

    // The folder Drive exists by now, but Gone does not: the root folder itself has to be there,
    // not just its parent. The scripted dialogs answer again from here.
    BackupDataRoot = Path("Drive/Gone");
    Dialogs.Answer(TDialogAnswer::Button(2), "not currently available");
    CheckForValidBackupDataArea();
    EXPECT_FALSE(UseBackupDataArea);
}

TEST_F(TBackupDataAreaTest, TheFullCopyTakesEveryDataFile)
{
    const QStringList Files = {DataBase + "/Database.dat", DataBase + "/Database01.dat",
                               DriverPointScore + "/Driver Point Score03.dat", FastTimes + "/Fastest Times01.dat",
                               PreferenceFilesFolder + "/Preferences01.prf", PreferenceFilesFolder + "/PreferencesA4.prf"};
    // Each file holds its own path as text, so a copy that landed under another file's name would
    // show.
    for (const QString& File : Files)
        WriteFileBytes(File, File.toUtf8());
    // Lies in the same folder as the databases but is not a data file, and must be left out of the
    // full copy.
    WriteFileBytes(DataBase + "/Database Backup01.bak3", "a rollback copy");

    InitialCopyFileToBackupDataArea();
    for (const QString& File : Files)
        EXPECT_EQ(ReadFileBytes(BackupDataAreaPath(File)), File.toUtf8()) << qPrintable(File);
    EXPECT_EQ(ReadFileBytes(EntriesBackup), "2018.2.7\r\nthe meeting\r\n");
    EXPECT_FALSE(QFileInfo::exists(Path("Safe/Databases/Database Backup01.bak3")));
    // One lock dialog covers the whole run, however many files are copied.
    EXPECT_EQ(Dialogs.Count(TDialogKind::Lock), 1);

    // Unlike the copy of a single file, the full copy does not pass over a switched-off backup in
    // silence but shows a warning.
    UseBackupDataArea = false;
    InitialCopyFileToBackupDataArea();
    EXPECT_EQ(DialogTexts(TDialogKind::Warning), QStringList({DialogMessages[24]}));
}

TEST_F(TBackupDataAreaTest, SettingsFilesAreCopiedIntoTheMeetingFolder)
{
    CurrentPreferenceNumber = 3;
    WriteFileBytes(VersionDataArea + "/Settings.ini", "[Files]\r\n");
    WriteFileBytes(PreferenceFilesFolder + "/Preferences03.prf", "set 3");
    WriteFileBytes(DataBase + "/Database01.dat", "database");
    // These copies go into a Backup folder inside the meeting folder, not below the backup root.
    const QString Backup = SaveDirectory + "/Backup";

    BackupSettingsFiles();
    // Database01.dat is on disk but missing from the list, because no database is selected yet.
    EXPECT_EQ(QDir(Backup).entryList(QDir::Files), QStringList({"Preferences03.prf", "Settings.ini"}));

    // A failed copy is told and does not stop the others.
    LivePreferences->SelectedDataBase = 1;
    QFile::remove(VersionDataArea + "/Settings.ini");
    // The copy from the first run has to go too, or it would still be listed and hide that the
    // second run copied no settings file.
    QFile::remove(Backup + "/Settings.ini");
    BackupSettingsFiles();
    EXPECT_EQ(DialogTexts(TDialogKind::Error), QStringList({"Unable to copy INI file to Backup"}));
    EXPECT_EQ(QDir(Backup).entryList(QDir::Files), QStringList({"Database01.dat", "Preferences03.prf"}));
}

}  // namespace
