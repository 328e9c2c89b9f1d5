#include "model/Rollback.h"

#include "kit/tvDateTime.h"
#include "kit/tvMessageTable.h"
#include "kit/tvTranslation.h"
#include "model/DataAreaTest.h"
#include "model/EntriesFile.h"
#include "meeting/MeetingEntries.h"
#include "meeting/MeetingRoutines.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class TRollbackTest : public TDataAreaTest {
protected:
    // A restored copy is read back as the running program reads it.
    TScopedSeam<TReloadRestoredRoutine> FReload{ReloadRestoredRoutine, ReloadRestored};

    QString EntriesCopy(int n) const { return RollbackCopyFile(QChar(ROLLBACK_ENTRIES), 0, uint16_t(n)); }
    QString Treasurer() const { return RollbackDataFile(QChar(ROLLBACK_TREASURER), 0); }
    QString TreasurerCopy(int n) const { return RollbackCopyFile(QChar(ROLLBACK_TREASURER), 0, uint16_t(n)); }

    // Copy n of the treasurer data, holding its own number, written Minutes from now.
    void MakeTreasurerCopy(int n, int Minutes) const
    {
        WriteFileBytes(TreasurerCopy(n), "copy " + QByteArray::number(n) + "\r\n");
        Date(TreasurerCopy(n), Minutes);
    }
    // The list entry RollBackData shows for a file.
    static QString ListEntry(const QString& File)
    {
        return FormatDateTimeCode(QLatin1Char('D'), QFileInfo(File).lastModified()) + ' ' + QFileInfo(File).fileName();
    }
};

TEST_F(TRollbackTest, EveryKindHasItsFileAndFamilyOfCopies)
{
    LivePreferences->SelectedDataBase = 3;
    const QString Meeting = SaveDirectory + '/';
    const QString Prefs = PreferenceFilesFolder + '/';
    const struct {
        char16_t Kind;
        uint16_t Number;
        QString Data, Copy7, Name;
    } Cases[] = {
        {ROLLBACK_DATABASE, 9, DataBase + "/Database03.dat", DataBase + "/Database Backup03.bak7", "Database"},
        {ROLLBACK_POINT_SCORE, 2, DriverPointScore + "/Driver Point Score02.dat",
         DriverPointScore + "/Driver Point Score Backup02.bak7", "Driver Point Score #2"},
        {ROLLBACK_ENTRIES, 0, Meeting + "Entries Data.dat", Meeting + "Entries Data Backup.bak7", "Race Entries"},
        {ROLLBACK_FASTEST_TIMES, 104, FastTimes + "/Fastest TimesA4.dat", FastTimes + "/Fastest Times BackupA4.bak7",
         "Track Records/PB's"},
        {ROLLBACK_PREFERENCES, 1, Prefs + "Preferences01.prf", Prefs + "Preferences Backup01.bak7", "Preferences #1"},
        {ROLLBACK_LANGUAGE, 0, Prefs + "LanguageConversion.dat", Prefs + "LanguageConversion Backup.bak7",
         "Language Translation"},
        {ROLLBACK_TREASURER, 0, Meeting + "Treasurers Data.dat", Meeting + "Treasurers Data Backup.bak7", "Treasurer Data"},
    };
    for (const auto& Case : Cases) {
        const QChar Kind(Case.Kind);
        EXPECT_EQ(RollbackLimit(Kind), 100) << char(Case.Kind);
        EXPECT_EQ(RollbackDataFile(Kind, Case.Number), Case.Data);
        EXPECT_EQ(RollbackCopyFile(Kind, Case.Number, 7), Case.Copy7);
        EXPECT_EQ(RollbackKindName(Kind, Case.Number), Case.Name);
    }
    EXPECT_EQ(RollbackLimit(QLatin1Char('X')), 0);
    EXPECT_EQ(RollbackDataFile(QLatin1Char('X'), 0), QString());
    EXPECT_EQ(GetNextRollbackFile(QLatin1Char('X'), 0), 0);
    EXPECT_EQ(SaveRollbackFile(QLatin1Char('X'), 0), QString());
}

TEST_F(TRollbackTest, NextCopyIsTheFirstFreeNumberElseTheOldest)
{
    const QChar Kind(ROLLBACK_TREASURER);
    EXPECT_EQ(GetNextRollbackFile(Kind, 0), 1);
    // A gap is filled first, however old the copies around it.
    MakeTreasurerCopy(1, -500);
    MakeTreasurerCopy(2, -10);
    MakeTreasurerCopy(4, -900);
    EXPECT_EQ(GetNextRollbackFile(Kind, 0), 3);

    // All 100 taken: the one written longest ago, the first of equal times.
    for (int n = 1; n <= 100; ++n)
        MakeTreasurerCopy(n, -1000 + (n * 37) % 100);
    MakeTreasurerCopy(63, -2000);
    MakeTreasurerCopy(71, -2000);
    EXPECT_EQ(GetNextRollbackFile(Kind, 0), 63);

    // Copies dated after the clock (the clock was put back) still give one of the 100 numbers.
    SetClockForTest(Now.addDays(-30));
    EXPECT_EQ(GetNextRollbackFile(Kind, 0), 63);
}

TEST_F(TRollbackTest, KeepingACopyLeavesTheDataFileInPlaceAndReusesTheOldestWhenFull)
{
    const QChar Kind(ROLLBACK_TREASURER);
    // No data file: nothing to keep, and no copy is removed to make room for it.
    for (int n = 1; n <= 100; ++n)
        MakeTreasurerCopy(n, -100 - n);
    EXPECT_EQ(SaveRollbackFile(Kind, 0), TreasurerCopy(100));
    EXPECT_EQ(ReadFileBytes(TreasurerCopy(100)), "copy 100\r\n");

    // The copy gets the data file's contents and time; the data file stays until its writer
    // replaces it; the reused copy is then the newest, and the next oldest is next.
    WriteFileBytes(Treasurer(), "2018.2.7\r\ncurrent\r\n");
    Date(Treasurer(), -5);
    EXPECT_EQ(SaveRollbackFile(Kind, 0), TreasurerCopy(100));
    EXPECT_EQ(ReadFileBytes(TreasurerCopy(100)), "2018.2.7\r\ncurrent\r\n");
    EXPECT_EQ(QFileInfo(TreasurerCopy(100)).lastModified(), Now.addSecs(-5 * 60));
    EXPECT_EQ(ReadFileBytes(Treasurer()), "2018.2.7\r\ncurrent\r\n");
    EXPECT_EQ(GetNextRollbackFile(Kind, 0), 99);
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

TEST_F(TRollbackTest, WithoutCopiesNothingIsOffered)
{
    EXPECT_FALSE(RollBackData(QChar(ROLLBACK_ENTRIES), 0));
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    EXPECT_EQ(Dialogs.Requests()[0].Kind, TDialogKind::Warning);
    EXPECT_EQ(Dialogs.Requests()[0].Text, DialogMessages[33]);
    EXPECT_EQ(Dialogs.Count(TDialogKind::AskList), 0);
}

TEST_F(TRollbackTest, RestoringKeepsTheCurrentFileAndReloadsTheEntries)
{
    // Two saved states of a meeting: the copy holds the first, the file the second.
    RaceData->Name.SetValue(1, "Touring");
    RaceData->Group.SetValue(1, QLatin1Char('A'));
    OverallRaces->RacePointer.SetValue(1, 1);
    OverallRaces->RoundNo.SetValue(1, 1);
    const QString Entries = EntriesFileName(SaveDirectory);
    SaveEntriesFile(EntriesCopy(1));
    Date(EntriesCopy(1), -60);
    RaceData->Name.SetValue(1, "Buggy");
    SaveEntriesFile(Entries);
    Date(Entries, -30);
    WriteFileBytes(EntriesCopy(2), "an older copy\r\n");
    Date(EntriesCopy(2), -90);
    const QByteArray Current = ReadFileBytes(Entries);
    OverallRaceNumber = 1;
    MeetingRaces = 1;

    Dialogs.Answer(TDialogAnswer::ListItem(0), "Select a \"backup\" file");
    EXPECT_TRUE(RollBackData(QChar(ROLLBACK_ENTRIES), 0));

    // Offered newest first, each with its date and name.
    const TDialogRequest& Choice = Dialogs.Requests()[0];
    EXPECT_EQ(Choice.Kind, TDialogKind::AskList);
    EXPECT_EQ(Choice.Caption, "Rollback Data: Race Entries");
    EXPECT_EQ(Choice.Text, "Select a \"backup\" file from which to load data - any existing data file will be moved to "
                           "the Tarvex Temporary folder.");
    EXPECT_EQ(Choice.Items, QStringList({ListEntry(EntriesCopy(1)), ListEntry(EntriesCopy(2))}));

    // The chosen state is the file again, the replaced one is kept as copy 3, and the entries are
    // read back without starting the meeting anew.
    EXPECT_EQ(ReadFileBytes(Entries), ReadFileBytes(EntriesCopy(1)));
    EXPECT_EQ(ReadFileBytes(EntriesCopy(3)), Current);
    EXPECT_EQ(RaceData->Name.GetValue(1), "Touring");
    EXPECT_TRUE(MeetingDataLoaded);
    EXPECT_EQ(OverallRaceNumber, 1);
    EXPECT_EQ(MeetingRaces, 1);
    EXPECT_TRUE(DialogTexts(TDialogKind::Ok).contains(Entries + "\r\n" + DialogMessages[22] + EntriesCopy(1)));
    EXPECT_EQ(MainScreenUpdates, 1);
}

TEST_F(TRollbackTest, RestoringTheOldestOfAHundredReadsItBeforeItsNumberIsReused)
{
    for (int n = 1; n <= 100; ++n)
        MakeTreasurerCopy(n, -200 + n);  // copy 1 is the oldest
    WriteFileBytes(Treasurer(), "current\r\n");
    const QString Oldest = ListEntry(TreasurerCopy(1));

    Dialogs.Answer(TDialogAnswer::ListItem(99));  // the last offered: the oldest
    EXPECT_TRUE(RollBackData(QChar(ROLLBACK_TREASURER), 0));
    EXPECT_EQ(Dialogs.Requests()[0].Items.last(), Oldest);
    EXPECT_EQ(ReadFileBytes(Treasurer()), "copy 1\r\n");
    EXPECT_EQ(ReadFileBytes(TreasurerCopy(1)), "current\r\n");
}

TEST_F(TRollbackTest, CancelledOrFailedRestoresLeaveTheDataFile)
{
    MakeTreasurerCopy(1, -20);
    WriteFileBytes(Treasurer(), "current\r\n");
    Dialogs.Answer(TDialogAnswer::No());
    Dialogs.Answer(TDialogAnswer{mrOk, -1});  // OK with nothing chosen
    EXPECT_FALSE(RollBackData(QChar(ROLLBACK_TREASURER), 0));
    EXPECT_FALSE(RollBackData(QChar(ROLLBACK_TREASURER), 0));
    EXPECT_EQ(ReadFileBytes(Treasurer()), "current\r\n");
    EXPECT_FALSE(QFileInfo::exists(TreasurerCopy(2)));

    // A data file that cannot be replaced (its name is taken by a folder).
    QFile::remove(Treasurer());
    QDir().mkpath(Treasurer());
    Dialogs.Answer(TDialogAnswer::ListItem(0));
    EXPECT_FALSE(RollBackData(QChar(ROLLBACK_TREASURER), 0));
    ASSERT_EQ(DialogTexts(TDialogKind::Error).size(), 1);
    EXPECT_TRUE(DialogTexts(TDialogKind::Error)[0].startsWith("Error copying backup file "));
    EXPECT_EQ(ReadFileBytes(TreasurerCopy(1)), "copy 1\r\n");
    EXPECT_EQ(MainScreenUpdates, 0);
}

TEST_F(TRollbackTest, ARestoredPreferenceSetIsReadIntoTheLiveSettings)
{
    CurrentPreferenceNumber = 2;
    TPreferences Earlier;
    Earlier.Description = "Before the change";
    ASSERT_TRUE(Earlier.SaveToDisk(2));
    const QString Set = PreferenceFilesFolder + "/Preferences02.prf";
    ASSERT_TRUE(QFile::rename(Set, RollbackCopyFile(QChar(ROLLBACK_PREFERENCES), 2, 1)));
    LivePreferences->Description = "After the change";
    ASSERT_TRUE(LivePreferences->SaveToDisk(2));

    Dialogs.Answer(TDialogAnswer::ListItem(0));
    EXPECT_TRUE(RollBackData(QChar(ROLLBACK_PREFERENCES), 2));
    EXPECT_EQ(Dialogs.Requests()[0].Caption, "Rollback Data: Preferences #2");
    EXPECT_EQ(LivePreferences->Description, "Before the change");
    EXPECT_TRUE(QFileInfo::exists(RollbackCopyFile(QChar(ROLLBACK_PREFERENCES), 2, 2)));
}

// What stands under a copy's name but is no file (a FIFO, a device, a folder) holds nothing to
// bring back: the list offers only the copies that are files.
TEST_F(TRollbackTest, OnlyCopiesThatAreFilesAreOffered)
{
    MakeTreasurerCopy(1, -20);
    ASSERT_EQ(::mkfifo(QFile::encodeName(TreasurerCopy(2)).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), TreasurerCopy(3)));
    ASSERT_TRUE(QDir().mkpath(TreasurerCopy(4)));
    ASSERT_TRUE(QFile::link(TreasurerCopy(1), TreasurerCopy(5)));  // a link to a copy is one
    WriteFileBytes(Treasurer(), "current\r\n");

    Dialogs.Answer(TDialogAnswer{mrCancel, -1});
    EXPECT_FALSE(RollBackData(QChar(ROLLBACK_TREASURER), 0));
    ASSERT_EQ(Dialogs.Count(TDialogKind::AskList), 1);
    EXPECT_EQ(Dialogs.Requests()[0].Items.size(), 2) << Dialogs.Requests()[0].Items.join(u'|').toStdString();
    for (const QString& Item : Dialogs.Requests()[0].Items)
        EXPECT_TRUE(Item.endsWith(QFileInfo(TreasurerCopy(1)).fileName()) || Item.endsWith(QFileInfo(TreasurerCopy(5)).fileName()))
            << Item.toStdString();
    EXPECT_EQ(ReadFileBytes(Treasurer()), "current\r\n");
}

// A restore that fails names the copy, the data file and the reason.
TEST_F(TRollbackTest, AFailedRestoreSaysWhichFileAndWhy)
{
    MakeTreasurerCopy(1, -20);
    QDir().mkpath(Treasurer());  // the data file's name taken by a folder
    Dialogs.Answer(TDialogAnswer::ListItem(0));
    EXPECT_FALSE(RollBackData(QChar(ROLLBACK_TREASURER), 0));
    const QStringList Errors = DialogTexts(TDialogKind::Error);
    ASSERT_EQ(Errors.size(), 1);
    const QStringList Lines = Errors[0].split(QStringLiteral("\r\n"));
    ASSERT_EQ(Lines.size(), 2) << Errors[0].toStdString();
    EXPECT_EQ(Lines[0], "Error copying backup file " + TreasurerCopy(1) + " to " + Treasurer());
    EXPECT_FALSE(Lines[1].trimmed().isEmpty());
    EXPECT_EQ(ReadFileBytes(TreasurerCopy(1)), "copy 1\r\n");
}

}  // namespace
