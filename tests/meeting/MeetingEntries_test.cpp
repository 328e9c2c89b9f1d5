/*
 * Checks that a meeting's entries survive being saved, loaded, damaged and restored, using real
 * files in the test's data folder. BuildMeeting fills the global tables, SaveEntries writes them,
 * and InitEnt(false) empties them so that whatever LoadEntries brings back must come from the
 * file. A load that fails part way leaves a refusal behind that blocks later saves until a new
 * meeting is started or a whole file is loaded. Other tests follow the treasurer file written
 * along with the entries, the notices given on loading, and a folder that stops taking writes.
 */
#include "meeting/MeetingEntries.h"
#include "meeting/MeetingRoutines.h"

#include "kit/tvDateTime.h"
#include "kit/tvMessageTable.h"
#include "kit/tvUtilities.h"
#include "model/DataAreaTest.h"
#include "model/EntriesFile.h"
#include "model/Rollback.h"
#include "setup/TreasurerData.h"
#include "support/FailingFolder.h"
#include "support/FileSizeLimit.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// Keeps the path of the entries file and the helpers that build, damage and list it. The tests
// compare whole files byte by byte, since a file that must not be touched may not differ at all.
class TMeetingEntriesTest : public TDataAreaTest {
protected:
    // A restored copy is read back as the running program reads it.
    TScopedSeam<TReloadRestoredRoutine> FReload{ReloadRestoredRoutine, ReloadRestored};

    void SetUp() override
    {
        TDataAreaTest::SetUp();
        // The path depends on SaveDirectory, so it is taken only after the base fixture has set up
        // the data area.
        Entries = EntriesFileName(SaveDirectory);
    }

    // Two classes: Touring in one group, Buggy in groups A and B; a heat of each and a final leg.
    static void BuildMeeting()
    {
        MeetingDescription = "Club Day";
        TResizeRaceClass& R = *RaceData;
        const struct {
            const char* Name;
            char Group;
        } Rows[] = {{"Touring", 'A'}, {"Buggy", 'A'}, {"Buggy", 'B'}};
        // Table rows count from 1, so the counter is raised before each use. Touring becomes row
        // 1, Buggy A row 2 and Buggy B row 3, and the drivers and races below refer to these
        // numbers.
        int Row = 0;
        for (const auto& Each : Rows) {
            R.Name.SetValue(++Row, Each.Name);
            R.Group.SetValue(Row, QLatin1Char(Each.Group));
        }
        TResizeDriver& E = *RaceEntries;
        const struct {
            int Row, Slot;
            const char* Name;
            double Fee;
        } Drivers[] = {{1, 1, "Alan Smith", 12.5}, {1, 2, "Bob Jones", 10}, {2, 1, "Carl Ray", 8}, {3, 1, "Dan Poe", 8}};
        for (const auto& Driver : Drivers) {
            E.Name.SetValue(Driver.Row, Driver.Slot, Driver.Name);
            E.EntryFees.SetValue(Driver.Row, Driver.Slot, Driver.Fee);
        }
        // Pairs of race row and round number. Round 16 is the first leg of the finals, so the
        // fourth race is Touring's final; later legs go on with 17 and 18.
        const int Races[][2] = {{1, 1}, {2, 1}, {3, 1}, {1, 16}};
        int Race = 0;
        for (const auto& Each : Races) {
            OverallRaces->RacePointer.SetValue(++Race, Each[0]);
            OverallRaces->RoundNo.SetValue(Race, Each[1]);
        }
    }

    QStringList FileLines(const QString& FileName) const
    {
        QStringList Lines = QString::fromLatin1(ReadFileBytes(FileName)).split("\r\n");
        // The text ends with a line break, so the split leaves an empty piece at the end:
        // "a\r\nb\r\n" gives a, b and an empty string. Dropping it makes the list match the lines
        // of the file.
        Lines.removeLast();
        return Lines;
    }
    // The entries file with the first line of the second race row cut short.
    QByteArray DamageEntries() const
    {
        // Only the Buggy A row loses its items. Touring and its drivers stand before it and stay
        // readable, which lets a test check how much of a damaged file is kept. The bytes written
        // are returned so that the caller can prove the file was left alone.
        QStringList Lines = FileLines(Entries);
        const qsizetype Row = Lines.indexOf(QRegularExpression("^Buggy,A,.*"));
        EXPECT_GT(Row, 0);
        Lines[Row] = "Buggy";
        const QByteArray Damaged = (Lines.join("\r\n") + "\r\n").toLatin1();
        WriteFileBytes(Entries, Damaged);
        return Damaged;
    }
    // Copies are numbered in the order they are made: copy 1 is the first file put aside and copy
    // 2 the next, not the other way round.
    QString EntriesCopy(int n) const { return RollbackCopyFile(QChar(ROLLBACK_ENTRIES), 0, uint16_t(n)); }
    // Hidden files are listed too, so a leftover temporary file cannot go unnoticed, and the
    // sorting by name lets two listings be compared directly.
    QStringList FolderFiles() const { return QDir(SaveDirectory).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QString Entries;
};

// Serves both as the text expected in the question and as the key under which a scripted answer is
// stored, so it must match the program's wording exactly.
const QString OfferQuestion = "Loading Entries: an error occurred loading data from disk\r\nLoad data from a backup copy?";
const QString SaveRefusal = "Entries not saved: the entries file could not be read completely - load it again, restore "
                            "a backup copy or start a new meeting";

// InitEnt(true) empties the tables and the loaded flag but keeps the race number and the
// description. InitEnt(false) also resets where the meeting stands, takes the date of today and
// copies the alternative class names from the preferences, which is why "Junior" appears only
// after the second call.
TEST_F(TMeetingEntriesTest, InitEntStartsANewMeetingOrOnlyEmptiesTheTables)
{
    BuildMeeting();
    LivePreferences->DPSInitAltClasses.SetValue(1, "Junior");
    OverallRaceNumber = 3;
    MeetingRaces = 2;
    MeetingDataLoaded = true;
    MeetingEndProcessed = true;

    InitEnt(true);
    EXPECT_EQ(RaceData->Name.GetLength(), 0);
    EXPECT_EQ(RaceEntries->Name.GetLength(1), 0);
    EXPECT_EQ(OverallRaces->RacePointer.GetLength(), 0);
    EXPECT_FALSE(MeetingDataLoaded);
    EXPECT_EQ(OverallRaceNumber, 3);
    EXPECT_EQ(MeetingDescription, "Club Day");
    EXPECT_EQ(OtherClassNames->GetValue(1), QString());

    InitEnt(false);
    EXPECT_EQ(OverallRaceNumber, 0);
    EXPECT_EQ(MeetingRaces, 0);
    EXPECT_FALSE(MeetingEndProcessed);
    EXPECT_EQ(MeetingDescription, QString());
    EXPECT_EQ(MeetingDateText, FormatDateTimeCode(QLatin1Char('I'), Now));
    EXPECT_EQ(OtherClassNames->GetValue(1), "Junior");
}

TEST_F(TMeetingEntriesTest, SavedMeetingKeepsRollbackAndBackupCopiesAndLoadsBack)
{
    BackupDataRoot = Path("Safe");
    QDir().mkpath(BackupDataRoot);
    UseBackupDataArea = true;
    BuildMeeting();
    ASSERT_TRUE(SaveEntries(false));
    const QByteArray First = ReadFileBytes(Entries);
    EXPECT_EQ(MainClockTicks, -1);
    EXPECT_TRUE(StatusLines.contains("Saving entries..."));
    EXPECT_TRUE(StatusLines.contains("Saved entries."));
    // Nothing was there to put aside on the first save, so no rollback copy exists yet. The backup
    // area gets its copy at once, in a folder named after the meeting's description.
    EXPECT_FALSE(QFileInfo::exists(EntriesCopy(1)));
    EXPECT_EQ(ReadFileBytes(Path("Safe/Meeting Results/Club Day/Entries Data.dat")), First);
    // The treasurer data follows the entries, sorted, after the version line.
    EXPECT_EQ(FileLines(SaveDirectory + "/Treasurers Data.dat"),
              QStringList({"2018.2.7", "Buggy,\"Carl Ray\",\" \",8.00,False,0.00,0.00,0.00",
                           "Buggy,\"Dan Poe\",\" \",8.00,False,0.00,0.00,0.00",
                           "Touring,\"Alan Smith\",\" \",12.50,False,0.00,0.00,0.00",
                           "Touring,\"Bob Jones\",\" \",10.00,False,0.00,0.00,0.00"}));

    // The extra driver makes the second file differ from the first, so copy 1 can be told apart as
    // the file from before this save.
    RaceEntries->Name.SetValue(1, 3, "Eve Lamb");
    ASSERT_TRUE(SaveEntries(false));
    EXPECT_EQ(ReadFileBytes(EntriesCopy(1)), First);
    EXPECT_EQ(FileLines(Entries).filter(QRegularExpression("^\"Eve Lamb\",")).size(), 1);

    InitEnt(false);
    StatusLines.clear();
    // A value other than -1 shows that the load itself resets the clock, not the save before it.
    MainClockTicks = 40;
    ASSERT_TRUE(LoadEntries(false));
    EXPECT_TRUE(MeetingDataLoaded);
    EXPECT_EQ(MainClockTicks, -1);
    EXPECT_EQ(RaceData->Name.GetValue(3), "Buggy");
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 3), "Eve Lamb");
    EXPECT_EQ(OverallRaces->RoundNo.GetValue(4), 16);
    EXPECT_EQ(MeetingDescription, "Club Day");
    EXPECT_EQ(StatusLines.first(), "Loading entries...");
    EXPECT_TRUE(StatusLines.contains("Loaded: Touring"));
    EXPECT_EQ(StatusLines.mid(StatusLines.size() - 2), QStringList({"Updating current results screen...", "Loaded entries."}));

    // Data of the same meeting reloaded keeps where the meeting stands.
    OverallRaceNumber = 3;
    MeetingRaces = 2;
    // The argument decides whether the position is kept: with true race 3 and the 2 races stay,
    // with false the same file puts the race number back to 0.
    ASSERT_TRUE(LoadEntries(true));
    EXPECT_EQ(OverallRaceNumber, 3);
    EXPECT_EQ(MeetingRaces, 2);
    ASSERT_TRUE(LoadEntries(false));
    EXPECT_EQ(OverallRaceNumber, 0);
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

// The Super Pole row of a Christmas-tree class keeps its group's size and its direct qualifiers
// across a save and a load of the meeting, as the class's other rows keep theirs.
TEST_F(TMeetingEntriesTest, SuperPoleGroupSizesSurviveASaveAndALoad)
{
    BuildMeeting();
    TResizeRaceClass& R = *RaceData;
    R.Name.SetValue(4, "Buggy");
    R.Group.SetValue(4, QLatin1Char('C'));
    R.SuperPole.SetValue(4, true);
    const int Sizes[] = {4, 2, 1, 2, 3, 2};
    // Rows 2 to 4 are the three Buggy rows, the last one the Super Pole row, and all get the same
    // six values. Touring in row 1 gets none, so a load that spread the values too far would show
    // there.
    for (int Row = 2; Row <= 4; ++Row) {
        R.Method.SetValue(Row, QChar(RACE_METHOD_CHRISTMAS_TREES));
        for (int Slot = 1; Slot <= 6; ++Slot)
            R.InEachGroupAfterSorting.SetValue(Row, Slot, Sizes[Slot - 1]);
    }
    for (const char* Name : {"Carl Ray", "Dan Poe", "Fay Moss"})
        RaceEntries->Name.SetValue(4, RaceEntries->Name.GetLength(4) + 1, Name);
    ASSERT_TRUE(SaveEntries(false));

    InitEnt(false);
    // Proves that the tables really were emptied; without it the values checked below could be
    // left over from before the save. R stays usable because InitEnt empties the table in place.
    ASSERT_EQ(R.InEachGroupAfterSorting.GetValue(4, 5), 0);
    ASSERT_TRUE(LoadEntries(false));
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
    ASSERT_TRUE(R.SuperPole.GetValue(4));
    for (int Row = 2; Row <= 4; ++Row)
        for (int Slot = 1; Slot <= 6; ++Slot)
            EXPECT_EQ(R.InEachGroupAfterSorting.GetValue(Row, Slot), Sizes[Slot - 1]) << Row << "," << Slot;
    EXPECT_EQ(R.InEachGroupAfterSorting.GetValue(1, 5), 0);
    EXPECT_EQ(RaceEntries->Name.GetValue(4, 3), "Fay Moss");
}

TEST_F(TMeetingEntriesTest, TemporaryAndTemplateSavesLeaveTheMeetingsCopiesAlone)
{
    BackupDataRoot = Path("Safe");
    QDir().mkpath(BackupDataRoot);
    UseBackupDataArea = true;
    BuildMeeting();

    ASSERT_TRUE(SaveEntries(true));
    // A temporary save goes to a file of its own name and says nothing on the status line, yet it
    // does write the treasurer data.
    EXPECT_EQ(FolderFiles(), QStringList({"Entries Data.temp", "Treasurers Data.dat"}));
    EXPECT_FALSE(StatusLines.contains("Saving entries..."));
    EXPECT_FALSE(StatusLines.contains("Saved entries."));
    EXPECT_FALSE(QFileInfo::exists(Path("Safe/Meeting Results")));

    const QString Template = Path("Templates/Club Day");
    ASSERT_TRUE(SaveEntries(false, Template));
    ASSERT_TRUE(SaveEntries(false, Template));
    EXPECT_EQ(QDir(Template).entryList(QDir::Files), QStringList({"Entries Data.dat"}));
    // The treasurer data goes to the meeting folder on each of the three saves, even those into
    // the template folder. The first finds no older file, the second makes bak1 and the third
    // bak2. The template's own entries file is replaced without a rollback copy.
    EXPECT_EQ(FolderFiles(), QStringList({"Entries Data.temp", "Treasurers Data Backup.bak1", "Treasurers Data Backup.bak2",
                                          "Treasurers Data.dat"}));
    EXPECT_FALSE(QFileInfo::exists(Path("Safe/Meeting Results")));
}

TEST_F(TMeetingEntriesTest, ASaveThatFailsOrIsRefusedPartWayLeavesTheOldFileWhole)
{
    BuildMeeting();
    ASSERT_TRUE(SaveEntries(false));
    const QByteArray Saved = ReadFileBytes(Entries);
    const QStringList Files = FolderFiles();

    // The disk fills up while the new file is written.
    for (int Slot = 1; Slot <= 10; ++Slot)
        RaceEntries->Name.SetValue(2, Slot, QStringLiteral("Driver %1").arg(Slot));
    {
        // Ten drivers in one row need far more than 100 extra bytes, so the write starts well and
        // breaks off part way. The limit ends with the block, so the refusal further down cannot
        // come from it.
        const TFileSizeLimit DiskFull(Saved.size() + 100);
        EXPECT_FALSE(SaveEntries(false));
    }
    const QStringList Errors = DialogTexts(TDialogKind::Error);
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_EQ(Errors[0], "I/O error - Task: Writing Entry file " + Entries + " Error: " + IOErrorText(IO_DISK_WRITE_ERROR)
                             + "\r\n" + QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(IOState, QChar(IO_STATE_FAILED));
    EXPECT_EQ(ReadFileBytes(Entries), Saved);
    EXPECT_EQ(FolderFiles(), Files);  // no rollback copy, no temporary file

    // Data the file cannot hold is refused before the disk is touched.
    RaceEntries->InAnotherClass.SetValue(1, 1, 40);
    EXPECT_FALSE(SaveEntries(false));
    EXPECT_EQ(DialogTexts(TDialogKind::Error).size(), 2);
    EXPECT_TRUE(DialogTexts(TDialogKind::Error)[1].contains("other class 40"));
    EXPECT_EQ(ReadFileBytes(Entries), Saved);
    EXPECT_EQ(FolderFiles(), Files);
}

TEST_F(TMeetingEntriesTest, ADamagedFileAnsweredNoStaysOnTheDiskAndIsNotLoaded)
{
    BuildMeeting();
    ASSERT_TRUE(SaveEntries(false));
    const QByteArray Damaged = DamageEntries();
    InitEnt(false);

    // While the question is open, nothing may save the partial tables over the file.
    int Questions = 0;
    // Starts as true so that the test also fails if the question never comes up and the save
    // inside it is never tried.
    bool SavedDuringQuestion = true;
    QStringList Others;
    {
        // The responder takes the place of the scripted dialogs for this block, which makes it
        // possible to try a save while the question is still open. Other dialogs are collected and
        // get an empty answer, and the list must be empty in the end.
        const TScopedSeam Responder(DialogResponder, [&](const TDialogRequest& Request) {
            if (Request.Kind != TDialogKind::AskYesNo) {
                Others << Request.Text;
                return TDialogAnswer();
            }
            ++Questions;
            EXPECT_EQ(Request.Caption, "Race Entries");
            EXPECT_EQ(Request.Text, OfferQuestion);
            // The refusal has to be in force before the question is shown, not only once it has
            // been answered, because the half-filled tables already exist at this point.
            EXPECT_TRUE(EntriesSaveRefused());
            SavedDuringQuestion = SaveEntries(false);
            EXPECT_EQ(ReadFileBytes(Entries), Damaged);
            return TDialogAnswer::No();
        });
        EXPECT_FALSE(LoadEntries(false));
    }

    EXPECT_EQ(Questions, 1);
    EXPECT_FALSE(SavedDuringQuestion);
    EXPECT_TRUE(Others.isEmpty());
    EXPECT_FALSE(MeetingDataLoaded);
    EXPECT_EQ(ReadFileBytes(Entries), Damaged);
    EXPECT_FALSE(QFileInfo::exists(EntriesCopy(1)));
    // What was read before the damage stays in the tables.
    EXPECT_EQ(RaceData->Name.GetValue(1), "Touring");
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 2), "Bob Jones");

    // Answered No, the partial tables are still never saved over the file; the status line says
    // why.
    EXPECT_TRUE(EntriesSaveRefused());
    const QStringList Files = FolderFiles();
    StatusLines.clear();
    EXPECT_FALSE(SaveEntries(false));
    // A template folder is refused as well, since it would receive the same partial tables. Each
    // of the two attempts gives one status line and no dialog, and the template folder is not even
    // created.
    EXPECT_FALSE(SaveEntries(false, Path("Templates/Club Day")));
    EXPECT_EQ(StatusLines, QStringList({SaveRefusal, SaveRefusal}));
    EXPECT_EQ(ReadFileBytes(Entries), Damaged);
    EXPECT_EQ(FolderFiles(), Files);
    EXPECT_FALSE(QFileInfo::exists(Path("Templates/Club Day")));
    EXPECT_TRUE(Dialogs.Requests().isEmpty());

    // Reloading only the tables keeps the refusal; a new meeting may be saved, and the damaged
    // file becomes its rollback copy.
    InitEnt(true);
    // Emptying the tables alone does not lift the refusal: the meeting is still the one whose file
    // could not be read. Only InitEnt(false), which starts a new meeting, does so here.
    EXPECT_FALSE(SaveEntries(false));
    InitEnt(false);
    EXPECT_FALSE(EntriesSaveRefused());
    ASSERT_TRUE(SaveEntries(false));
    EXPECT_EQ(ReadFileBytes(EntriesCopy(1)), Damaged);
}

TEST_F(TMeetingEntriesTest, AFileCutInsideTheRunningOrderIsDamagedUntilAWholeOneLoads)
{
    BuildMeeting();
    ASSERT_TRUE(SaveEntries(false));
    const QByteArray Whole = ReadFileBytes(Entries);
    // The file ends after race 2 of the 4 of the running order.
    const QStringList Lines = FileLines(Entries);
    const qsizetype Description = Lines.indexOf("Club Day");
    ASSERT_GT(Description, 0);
    // With the description at index d, d + 4 lines keep it and the three lines after it. The cut
    // falls on a line end, so each remaining line is whole and only the missing races can show the
    // damage.
    const QByteArray Cut = (Lines.mid(0, Description + 4).join("\r\n") + "\r\n").toLatin1();
    WriteFileBytes(Entries, Cut);

    InitEnt(false);
    Dialogs.Answer(TDialogAnswer::No(), OfferQuestion);
    EXPECT_FALSE(LoadEntries(false));
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    EXPECT_EQ(Dialogs.Requests()[0].Caption, "Race Entries");
    EXPECT_FALSE(MeetingDataLoaded);
    EXPECT_EQ(OverallRaces->RacePointer.GetLength(), 2);
    EXPECT_FALSE(SaveEntries(false));
    EXPECT_EQ(ReadFileBytes(Entries), Cut);

    // The whole file loads cleanly and may be saved again.
    WriteFileBytes(Entries, Whole);
    // No InitEnt comes before this load: reading a whole file is enough to lift the refusal and to
    // replace the two races read from the cut one.
    ASSERT_TRUE(LoadEntries(false));
    EXPECT_FALSE(EntriesSaveRefused());
    EXPECT_EQ(OverallRaces->RacePointer.GetLength(), 4);
    ASSERT_TRUE(SaveEntries(false));
    // The refused save made no copy, so the first copy of all is made here and holds the whole
    // file, not the cut one.
    EXPECT_EQ(ReadFileBytes(EntriesCopy(1)), Whole);
}

TEST_F(TMeetingEntriesTest, LineBreaksInTextsNeverBreakTheMeeting)
{
    BuildMeeting();
    ASSERT_TRUE(SaveEntries(false));
    const QByteArray Saved = ReadFileBytes(Entries);

    // A driver's name cannot keep its line break in a line of items: refused before the disk is
    // touched, naming the driver.
    RaceEntries->Name.SetValue(1, 2, "Amy\r\nClarke");
    // The message shows the name with its line break turned into a space, so it fits on one line
    // and the driver can still be recognised.
    EXPECT_FALSE(SaveEntries(false));
    EXPECT_EQ(DialogTexts(TDialogKind::Error),
              QStringList({"Driver Amy Clarke in race Touring A: the name holds a line break, which the entries file "
                           "cannot store - remove it; the entries were not saved"}));
    EXPECT_EQ(ReadFileBytes(Entries), Saved);
    EXPECT_FALSE(QFileInfo::exists(EntriesCopy(1)));

    // The description fills a line of its own and keeps its line break.
    RaceEntries->Name.SetValue(1, 2, "Amy Clarke");
    MeetingDescription = "Round 3\r\nClub Track";
    ASSERT_TRUE(SaveEntries(false));
    InitEnt(false);
    ASSERT_TRUE(LoadEntries(false));
    EXPECT_TRUE(MeetingDataLoaded);
    EXPECT_EQ(MeetingDescription, "Round 3\r\nClub Track");
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 2), "Amy Clarke");
    // The running order stands after the description in the file. Four races read back show that
    // the extra line was taken as part of the description and did not shift what follows.
    EXPECT_EQ(OverallRaces->RacePointer.GetLength(), 4);
    EXPECT_EQ(OverallRaces->RoundNo.GetValue(4), 16);
    // The one dialog is the refusal of the driver's name; the description caused none.
    EXPECT_EQ(Dialogs.Requests().size(), 1);
}

TEST_F(TMeetingEntriesTest, ADamagedFileAnsweredYesLoadsTheChosenBackupCopy)
{
    BuildMeeting();
    ASSERT_TRUE(SaveEntries(false));
    const QByteArray Good = ReadFileBytes(Entries);
    ASSERT_TRUE(SaveEntries(false));  // copy 1 holds the good file too
    const QByteArray Damaged = DamageEntries();
    InitEnt(false);

    Dialogs.Answer(TDialogAnswer::Yes(), OfferQuestion);
    // The answers are used in turn: Yes to the offer, then the first entry of the list, which is
    // copy 1 with the good file.
    Dialogs.Answer(TDialogAnswer::ListItem(0), "Select a \"backup\" file");
    EXPECT_TRUE(LoadEntries(false));
    EXPECT_TRUE(MeetingDataLoaded);
    EXPECT_EQ(ReadFileBytes(Entries), Good);
    EXPECT_EQ(ReadFileBytes(EntriesCopy(2)), Damaged);  // the damaged file is kept
    EXPECT_EQ(RaceData->Name.GetValue(3), "Buggy");
    EXPECT_EQ(RaceEntries->Name.GetValue(3, 1), "Dan Poe");

    // Yes, but no copy to load: not loaded.
    QFile::remove(EntriesCopy(1));
    // Both copies have to go, as the damaged file put aside as copy 2 would otherwise still be
    // offered. The entries file was restored above, so it must be damaged afresh.
    QFile::remove(EntriesCopy(2));
    DamageEntries();
    Dialogs.Answer(TDialogAnswer::Yes(), OfferQuestion);
    EXPECT_FALSE(LoadEntries(false));
    EXPECT_FALSE(MeetingDataLoaded);
    EXPECT_TRUE(DialogTexts(TDialogKind::Warning).contains(DialogMessages[33]));
}

TEST_F(TMeetingEntriesTest, AMissingFileIsReportedAndChangesNothing)
{
    BuildMeeting();
    // The flag is set by hand so that the test can see it survive. A file that cannot be opened is
    // noticed before the tables are emptied, so the meeting in memory stays as it was.
    MeetingDataLoaded = true;
    EXPECT_FALSE(LoadEntries(false));
    const QStringList Errors = DialogTexts(TDialogKind::Error);
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].startsWith("Error opening entry file:\r\n" + Entries + "\r\n"));
    EXPECT_EQ(RaceData->Name.GetValue(1), "Touring");
    EXPECT_TRUE(MeetingDataLoaded);
}

TEST_F(TMeetingEntriesTest, HiddenOptionsSwitchOffMultipleFinalsAndRounds)
{
    BuildMeeting();
    TResizeRaceClass& R = *RaceData;
    R.NumberFinals.SetValue(1, 3);
    R.NumberFinals.SetValue(2, 3);
    R.ControlPractice.SetValue(2, true);
    R.Method.SetValue(3, QChar(RACE_METHOD_ROUNDS));
    // Touring's final legs 2 and 3 follow leg 1; the next race is the last.
    OverallRaces->RacePointer.SetValue(5, 1);
    OverallRaces->RoundNo.SetValue(5, 17);
    OverallRaces->RacePointer.SetValue(6, 1);
    OverallRaces->RoundNo.SetValue(6, 18);
    OverallRaces->RacePointer.SetValue(7, 2);
    OverallRaces->RoundNo.SetValue(7, 16);
    // The order is now three heats, Touring legs 16, 17 and 18, and Buggy's final as race 7.
    // Removing races 5 and 6 moves that final to place 5, and the race number must move from 7 to
    // 5 with it.
    OverallRaceNumber = 7;
    LivePreferences->OptionsMultipleFinals = false;
    LivePreferences->OptionsRoundsRaces = false;

    CheckMultipleFinalsAndRounds();
    EXPECT_EQ(R.NumberFinals.GetValue(1), 1);
    EXPECT_EQ(R.NumberFinals.GetValue(2), 3);  // controlled practice keeps its finals
    EXPECT_EQ(R.Method.GetValue(3), QChar(RACE_METHOD_FINALS));
    EXPECT_EQ(OverallRaces->RacePointer.GetLength(), 5);
    EXPECT_EQ(OverallRaces->RoundNo.GetValue(4), 16);
    EXPECT_EQ(OverallRaces->RacePointer.GetValue(5), 2);
    EXPECT_EQ(OverallRaceNumber, 5);  // still the same race
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
    // Each leg removed before the next race moves the pointer back and tells so (message 18).
    ASSERT_EQ(NoticeNumbers(), std::vector<int>({18, 18, 32, 45}));
    EXPECT_EQ(Notices[2], std::make_pair(32, QString("\r\nMultiple finals switched off for race: Touring A")));
    EXPECT_EQ(Notices[3], std::make_pair(45, QString("\r\n\"Rounds\" switched off for race: Buggy B")));
}

TEST_F(TMeetingEntriesTest, GroupsOutOfOrderAreReportedOncePerClass)
{
    const QString Report = "ascending - however groups for class {bBuggy}b are not in that order. To enable sorting to be "
                           "done correctly, you should open Setup Meeting\" and use the \"Group Order Setup\" link to "
                           "correct the problem";
    const struct {
        const char* Groups;  // of the Buggy rows, after a Touring row
        bool Descending;
        char FirstMethod;
        int Reports;
    } Cases[] = {
        {"ACB", false, 'F', 1}, {"ACBA", false, 'F', 1}, {"ABC", false, 'F', 0},
        {"CBA", true, 'F', 0},  {"ABC", true, 'F', 1},   {"ACB", false, 'E', 0},
    };
    for (const auto& Case : Cases) {
        InitEnt(false);
        RaceData->Name.SetValue(1, "Touring");
        RaceData->Group.SetValue(1, QLatin1Char('A'));
        RaceData->Method.SetValue(1, QLatin1Char(Case.FirstMethod));
        for (int k = 0; Case.Groups[k]; ++k) {
            // The spellings alternate between "Buggy" and " buggy", so the rows form one class
            // only if case and outer spaces are ignored.
            RaceData->Name.SetValue(k + 2, k % 2 ? " buggy" : "Buggy");
            RaceData->Group.SetValue(k + 2, QLatin1Char(Case.Groups[k]));
        }
        OverallRaces->RacePointer.SetValue(1, 1);
        OverallRaces->RoundNo.SetValue(1, 1);
        ASSERT_TRUE(SaveEntries(false));
        LivePreferences->CreateGroupsDescending = Case.Descending;
        // Notices from the earlier cases must go, or their reports would be counted again. Other
        // notices may come up during the load, so only number 48 is counted.
        Notices.clear();
        ASSERT_TRUE(LoadEntries(false));
        int Reports = 0;
        for (const auto& [Number, Text] : Notices) {
            if (Number == 48) {
                ++Reports;
                EXPECT_EQ(Text, Case.Descending ? QString(Report).replace("ascending", "descending") : Report);
            }
        }
        EXPECT_EQ(Reports, Case.Reports) << Case.Groups << " descending " << Case.Descending;
    }
}

TEST_F(TMeetingEntriesTest, TreasurerLinesAreMatchedByClassAndDriverWhateverTheirCase)
{
    BuildMeeting();
    const QString Treasurer = SaveDirectory + "/Treasurers Data.dat";
    WriteFileBytes(Treasurer, "2018.2.9\r\n BUGGY ,\" carl ray \",A,1.00,True,1.00,0.00,0.00\r\n"
                              "Truck,\"Zed Young\",B,5.00,False,0.00,0.00,5.00\r\n");
    RaceEntries->EntryFeeOwed.SetValue(2, 1, true);
    // Only the second item is set, so the line ends in ",0,3": the first item is written as 0 to
    // keep the second in its place.
    RaceEntries->AutoCalcMiscItems.SetValue(2, 1, 2, 3);

    // With 0 and no table, all entries of the meeting are brought in. The stored Carl Ray line is
    // replaced despite its capitals and spaces, while Zed Young, who is not in this meeting, keeps
    // his line unchanged.
    UpdateTreasurerData(0, nullptr);
    EXPECT_EQ(FileLines(Treasurer), QStringList({"2018.2.7", "Buggy,\"Carl Ray\",\" \",8.00,True,0.00,0.00,0.00,0,3",
                                                 "Buggy,\"Dan Poe\",\" \",8.00,False,0.00,0.00,0.00",
                                                 "Touring,\"Alan Smith\",\" \",12.50,False,0.00,0.00,0.00",
                                                 "Touring,\"Bob Jones\",\" \",10.00,False,0.00,0.00,0.00",
                                                 "Truck,\"Zed Young\",B,5.00,False,0.00,0.00,5.00"}));
    EXPECT_TRUE(ReadFileBytes(RollbackCopyFile(QChar(ROLLBACK_TREASURER), 0, 1)).startsWith("2018.2.9\r\n"));

    // One entry of a race row alone.
    TResizeDriver Entry;
    Entry.Name.SetValue(1, 1, "Fay Hill");
    Entry.EntryFees.SetValue(1, 1, 7);
    // Here the entry comes from the table passed in and takes its class from race row 1, Touring.
    // The file grows to 7 lines: the version, the five from before and this one.
    UpdateTreasurerData(1, &Entry);
    EXPECT_TRUE(FileLines(Treasurer).contains("Touring,\"Fay Hill\",\" \",7.00,False,0.00,0.00,0.00"));
    EXPECT_EQ(FileLines(Treasurer).size(), 7);
}

TEST_F(TMeetingEntriesTest, ADriverInTwoGroupsOfAClassKeepsOneTreasurerLineTheFirstOfItsPair)
{
    BuildMeeting();
    RaceEntries->Name.SetValue(3, 2, "Carl Ray");
    RaceEntries->EntryFees.SetValue(3, 2, 9);
    const QString Treasurer = SaveDirectory + "/Treasurers Data.dat";
    WriteFileBytes(Treasurer, "2018.2.9\r\nBuggy,\"Carl Ray\",A,1.00,True,1.00,0.00,0.00\r\n"
                              "BUGGY,\"CARL RAY\",A,2.00,True,2.00,0.00,0.00\r\n");

    // The entries are taken in row order: row 2 writes a fee of 8 to the line and row 3 then
    // replaces it with 9, so 9.00 remains. The order of the result also shows that sorting ignores
    // case, as plain byte order would put the capitals first.
    UpdateTreasurerData(0, nullptr);
    // Both of Carl Ray's entries land on the file's first line of the pair; the second is kept.
    EXPECT_EQ(FileLines(Treasurer), QStringList({"2018.2.7", "Buggy,\"Carl Ray\",\" \",9.00,False,0.00,0.00,0.00",
                                                 "BUGGY,\"CARL RAY\",A,2.00,True,2.00,0.00,0.00",
                                                 "Buggy,\"Dan Poe\",\" \",8.00,False,0.00,0.00,0.00",
                                                 "Touring,\"Alan Smith\",\" \",12.50,False,0.00,0.00,0.00",
                                                 "Touring,\"Bob Jones\",\" \",10.00,False,0.00,0.00,0.00"}));
}

TEST_F(TMeetingEntriesTest, AnUnreadableTreasurerFileIsNotWrittenOver)
{
    BuildMeeting();
    const QString Treasurer = SaveDirectory + "/Treasurers Data.dat";
    const QByteArray Stored = "2018.2.9\r\nBuggy,\"Carl Ray\",A,1.00,True,1.00,0.00,0.00\r\n"
                              "Stock,\"Other Meeting\",A,3.00,True,3.00,0.00,0.00\r\n"
                              "damaged line\r\n";
    WriteFileBytes(Treasurer, Stored);

    // Writing after a failed read would lose the lines that were not taken in, such as that of the
    // other meeting's driver.
    UpdateTreasurerData(0, nullptr);
    // The reader reported the damaged line; the lines of other drivers are still there.
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 1);
    EXPECT_EQ(ReadFileBytes(Treasurer), Stored);
}

TEST_F(TMeetingEntriesTest, TheMeetingStateShowsNoticesAsDialogs)
{
    // The notices go where the program sends them once the meeting state is made.
    FreeGlobalData();
    // Making the state anew puts the program's own notice routine in place of the test's recorder,
    // which is why Notices must stay empty at the end. Message 47 shows its table text followed by
    // the text passed in, while NOTICE_ERROR shows the passed text alone, as an error.
    CreateGlobalData();
    ShowMeetingNotice(47, "\r\nAlan Smith");
    ShowMeetingNotice(NOTICE_ERROR, "Illegal round number (0) in Meeting Setup - data set to 1");
    EXPECT_EQ(DialogTexts(TDialogKind::Warning), QStringList({DialogMessages[47] + "\r\nAlan Smith"}));
    EXPECT_EQ(DialogTexts(TDialogKind::Error), QStringList({"Illegal round number (0) in Meeting Setup - data set to 1"}));
    EXPECT_TRUE(Notices.empty());
}

}  // namespace

namespace {

// The meeting folder stops taking writes, in each way a disk does, while the entries are saved
// after race upon race.
class TMeetingEntriesWriteFailureTest : public TMeetingEntriesTest, public ::testing::WithParamInterface<TWriteFault> {};

} // namespace

TEST_P(TMeetingEntriesWriteFailureTest, AFailureIsToldOnceWithTheFileAndTheSystemsReason)
{
    BuildMeeting();
    ASSERT_TRUE(SaveEntries(false));
    const QByteArray Saved = ReadFileBytes(Entries);
    TFailingFolder Disk(SaveDirectory, GetParam());
    if (!Disk.Unavailable().isEmpty())
        GTEST_SKIP() << Disk.Unavailable().toStdString();
    // The disk was mounted over the folder: the meeting is written anew on it first.
    ASSERT_TRUE(SaveEntries(false));
    Disk.Fail();
    for (int Race = 1; Race <= 3; ++Race) {
        // Each round changes the data, as a finished race would. The first failure gives the
        // dialog and the next two only a status line, hence one error and two lines for three
        // saves.
        RaceEntries->HasRaced.SetValue(1, Race, 1);
        EXPECT_FALSE(SaveEntries(false)) << Race;
    }
    const QString Told = "I/O error - Task: Writing Entry file " + Entries + " Error: " + IOErrorText(IO_DISK_WRITE_ERROR)
                         + "\r\n" + Disk.Reason();
    const QStringList Errors = DialogTexts(TDialogKind::Error);
    ASSERT_EQ(Errors.size(), 1);
    // The text between " Error: " and the system's reason can differ with the kind of fault, so
    // only the part before it and the ending are compared.
    EXPECT_EQ(Errors[0].section(" Error: ", 0, 0), Told.section(" Error: ", 0, 0));
    EXPECT_TRUE(Errors[0].endsWith("\r\n" + Disk.Reason())) << qPrintable(Errors[0]);
    EXPECT_EQ(StatusLines.filter("Entries not saved to: " + Entries + "\r\n" + Disk.Reason()).size(), 2);
    EXPECT_EQ(IOState, QChar(IO_STATE_FAILED));
    EXPECT_FALSE(FolderFiles().contains(QRegularExpression("\\.tmp$")));

    // Saved once the disk takes writes; a later failure is told again.
    Disk.Heal();
    // A save that succeeds ends the silence, so the next failure opens a second dialog instead of
    // just a status line.
    ASSERT_TRUE(SaveEntries(false));
    Disk.Fail();
    EXPECT_FALSE(SaveEntries(false));
    EXPECT_EQ(DialogTexts(TDialogKind::Error).size(), 2);
    Disk.Heal();
    ASSERT_TRUE(SaveEntries(false));
    EXPECT_NE(ReadFileBytes(Entries), Saved);
}

// Runs the test once for each kind of write fault, named after it; a fault that cannot be produced
// on the machine is skipped with its reason.
INSTANTIATE_TEST_SUITE_P(EveryWayADiskFails, TMeetingEntriesWriteFailureTest, EveryWriteFault, TWriteFaultTestName());
