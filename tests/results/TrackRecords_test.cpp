/*
 * Drives the fastest-times file through its whole life: creating, loading, merging a meeting into
 * it, printing personal bests, and refusing damaged content. Tests write small text files into a
 * private folder, call the loading and updating routines, then compare the file, the global record
 * tables and the personal bests of the race entries. In the file, a block is a class name, a
 * duration, a layout line, driver lines and a closing ##_##. A merge takes its new results from a
 * separate temporary file, which must be written first, and reloads the tables from the merged
 * file. Folders, tables and the loaded flag are globals, so the fixture sets them before each test
 * and restores or clears the folders and the flag afterwards.
 */
#include "results/TrackRecords.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvUtilities.h"
#include "meeting/MeetingResultsServices.h"
#include "model/InstallationFolders.h"
#include "output/PrintJob.h"
#include "model/RaceClassTable.h"
#include "model/Rollback.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "results/FastestTimesFile.h"
#include "results/ResultsServices.h"
#include "support/RecordingPrintJob.h"

#include "model/MeetingStateTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <optional>

namespace {

// The macro must expand to a string literal, as it is joined to the suffix at compile time. The
// closing slash lets fixture names be appended directly.
const QString TrackRecordsFixtures = QStringLiteral(TARVEX_TEST_FIXTURES "/trackrecords/");

// A meeting of Buggy, Truggy (on layout A) and Stock (kept out of the records), with the other
// class Masters, and fastest-times file 01 selected in a folder of the test's own.
class TrackRecordsTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        FServices.emplace(ResultsServices, MeetingLayerResultsServices());
        // Messages are kept as options, colon, text, so a test sees both in one string, such as
        // H:Class skipped.
        FStatus.emplace(StatusBarMessageRoutine,
                        [this](const QString& Text, const QString& Options) { Status << Options + QLatin1Char(':') + Text; });
        // The folders are globals shared with other tests, so their old values are kept until
        // TearDown.
        FOldFastTimes = FastTimes;
        FOldTempFiles = TempFiles;
        FastTimes = Path(QStringLiteral("Fastest Times"));
        TempFiles = Path(QStringLiteral("Temporary Files"));
        // Opening a QFile for writing does not create its folder, so both must exist before a test
        // writes.
        QDir().mkpath(FastTimes);
        QDir().mkpath(TempFiles);
        TPreferences& P = *LivePreferences;
        // Number 1 selects the file called Fastest Times01.dat in the FastTimes folder.
        P.SelectedTrackRecordsPBs = 1;
        P.TrackLayout.SetValue(1, QStringLiteral("Short loop"));
        P.TrackLayout.SetValue(2, QStringLiteral("Long loop"));
        const QStringList Classes = {QStringLiteral("Buggy"), QStringLiteral("Truggy"), QStringLiteral("Stock")};
        // Table rows count from 1 and the list from 0, hence Row - 1.
        for (int Row = 1; Row <= Classes.size(); ++Row)
            RaceData->Name.SetValue(Row, Classes[Row - 1]);
        // Layout 1 is Short loop, which appears in the file as letter A; layout 2 is Long loop,
        // letter B.
        RaceData->TrackLayout.SetValue(2, 1);
        // Makes merging and printing skip Stock and report it on the status bar.
        RaceData->IncludeInTR.SetValue(3, false);
        const QStringList Buggy = {QStringLiteral("Alice Brown"), QStringLiteral("Carl Dunn"), QStringLiteral("Eve Ford"),
                                   QStringLiteral("Dan Eyre")};
        for (int Slot = 1; Slot <= Buggy.size(); ++Slot)
            RaceEntries->Name.SetValue(1, Slot, Buggy[Slot - 1]);
        RaceEntries->Name.SetValue(2, 1, QStringLiteral("Gus Hall"));
        OtherClassNames->SetValue(1, QStringLiteral("Masters"));
        MeetingDataLoaded = true;
        TrackRecordsLoaded = false;
    }

    void TearDown() override
    {
        // Cleared so that the next test does not take this test's tables for loaded records.
        TrackRecordsLoaded = false;
        FastTimes = FOldFastTimes;
        TempFiles = FOldTempFiles;
        // The status lambda captures this and appends to Status, so it has to go before the
        // fixture does.
        FStatus.reset();
        FServices.reset();
        TMeetingStateTest::TearDown();
    }

    QString FileName() const { return SelectedFastestTimesFile(); }
    // Puts a writable copy of a fixture at To, replacing what is there. A failed ASSERT leaves
    // just this helper, not the test that called it.
    void CopyFixture(const QString& Name, const QString& To) const
    {
        // QFile::copy refuses to overwrite, so an existing file has to be removed first.
        QFile::remove(To);
        ASSERT_TRUE(QFile::copy(TrackRecordsFixtures + Name, To)) << qPrintable(Name);
        // The copy takes over the permissions of its source, so a read-only fixture would
        // otherwise give a file that the tests cannot rewrite.
        QFile(To).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    // Also serves to undo a test's changes to either file between two cases.
    void UseFixtures()
    {
        CopyFixture(QStringLiteral("Fastest Times01.dat"), FileName());
        CopyFixture(QStringLiteral("Fastest Times Temp01.tmp"), FastestTimesTempFile());
    }
    // Writes the selected file: the heading and then Body.
    void WriteFile(const QStringList& Body) const
    {
        WriteCrLfLines(FileName(), FastestTimesHeadingLines(QStringLiteral("Test records")) + QStringList{QString()} + Body);
    }

    QStringList Status;
    // Fixes the version that goes into the first heading line, which one test compares as 9.4.1.7.
    TScopedProgramVersion Version{QStringLiteral("9.4.1"), QStringLiteral("7")};

private:
    std::optional<TScopedSeam<TResultsServices>> FServices;
    std::optional<TScopedSeam<TStatusBarMessageRoutine>> FStatus;
    QString FOldFastTimes, FOldTempFiles;
};

// A new file is just its heading. It must load as valid with no records, and then accept a first
// merge.
TEST_F(TrackRecordsTest, CreatedFileHasFiveLinesAndLoadsEmpty)
{
    FastestTimesDescription = QStringLiteral("New track");
    FtsCreate();
    const QStringList Lines = ReadCrLfLines(FileName());
    ASSERT_EQ(Lines.size(), 5);
    EXPECT_EQ(Lines[0], QStringLiteral("Tarvex Race Management System, Version:9.4.1.7"));
    EXPECT_EQ(Lines[2], QString());
    EXPECT_EQ(Lines[3], QStringLiteral("FASTEST TIMES LISTINGS"));
    EXPECT_EQ(Lines[4], QStringLiteral("New track"));
    EXPECT_TRUE(TrackRecordsLoaded);
    // Emptied so that the value found after the load can only have come from the file.
    FastestTimesDescription.clear();
    LoadTrackRecords(true);
    EXPECT_TRUE(TrackRecordsLoaded);
    EXPECT_EQ(FastestTimesDescription, QStringLiteral("New track"));
    EXPECT_EQ(TrackRecordClasses->GetLength(), 0);
    // The first merge into the new file.
    WriteCrLfLines(FastestTimesTempFile(),
                   {QStringLiteral("Truggy,\"Gus Hall\",9,239,\"14:30 12/06/2026\",20.5,\"14:30 12/06/2026\",4,A")});
    // The merge rewrites the loose temporary line in the file's own form: 239 becomes 239.000,
    // 20.5 becomes 20.500, the numeric month becomes a name, and the closing duration and layout
    // letter move into the block's heading, with the layout name added.
    UpdateTrackRecords(QChar(TRACK_RECORDS_MERGE), nullptr);
    EXPECT_EQ(ReadCrLfLines(FileName()).mid(4),
              (QStringList{"New track", "", "Truggy  ", "4", "A,Short loop",
                           "\"Gus Hall\",9,239.000,\"14:30 12-Jun-2026\",20.500,\"14:30 12-Jun-2026\"", "##_##"}));
    EXPECT_EQ(TrackRecordHolders->GetValue(1), QStringLiteral("Gus Hall"));
    EXPECT_TRUE(Dialogs.Requests().isEmpty()) << qPrintable(Dialogs.Texts().join(QLatin1Char('\n')));
}

TEST_F(TrackRecordsTest, MergeOfTheMeetingGivesTheTypedFile)
{
    UseFixtures();
    // Read before the merge, because afterwards the selected file holds the new content.
    const QByteArray Old = ReadFileBytes(FileName());
    UpdateTrackRecords(QChar(TRACK_RECORDS_MERGE), nullptr);
    EXPECT_TRUE(Dialogs.Requests().isEmpty()) << qPrintable(Dialogs.Texts().join(QLatin1Char('\n')));
    const QStringList Want = ReadCrLfLines(TrackRecordsFixtures + QStringLiteral("Fastest Times01 merged.dat"));
    const QStringList Got = ReadCrLfLines(FileName());
    // Runs to the longer of the two lists. value gives an empty string past the end, so a missing
    // or extra line with text shows up as a difference instead of an index error.
    for (int i = 0; i < std::max(Want.size(), Got.size()); ++i)
        EXPECT_EQ(Got.value(i).toStdString(), Want.value(i).toStdString()) << "line " << i + 1;
    EXPECT_EQ(Status, QStringList{QStringLiteral("H:Class skipped in Track Records: Stock")});
    // The old file went to its first rollback copy, and the lists were loaded from the new one.
    EXPECT_EQ(ReadFileBytes(RollbackCopyFile(QChar(ROLLBACK_FASTEST_TIMES), 1, 1)), Old);
    EXPECT_TRUE(TrackRecordsLoaded);
    EXPECT_EQ(TrackRecordHolders->GetValue(1), QStringLiteral("Alice Brown"));
    EXPECT_EQ(TrackRecordTimes->GetValue(1), 300500);
    // Class names are loaded with the blanks they have in the file, so the expected text needs
    // them too.
    EXPECT_EQ(TrackRecordClasses->GetValue(6), QStringLiteral("Buggy  "));
    EXPECT_EQ(TrackRecordDurations->GetValue(6), 10);
    // Just the letter of the layout line goes into the table, not the layout name.
    EXPECT_EQ(TrackRecordLayouts->GetValue(2), QLatin1Char('A'));
    // Personal bests of the meeting's drivers, from their own class's blocks.
    EXPECT_EQ(RaceEntries->PbLaps.GetValue(1, 2), 30) << "Carl's last block read is Buggy 10";
    // Row 2, slot 1 is the Truggy driver, and the file's seconds are stored as thousandths.
    EXPECT_EQ(RaceEntries->PbTime.GetValue(2, 1), 239000);
}

// One bad line has a letter inside the time, the other a word for the laps. Either must stop the
// merge with the old file byte for byte the same.
TEST_F(TrackRecordsTest, AnUnreadableNumberLeavesTheFileAsItWas)
{
    UseFixtures();
    for (const QString& Bad : {QStringLiteral("Buggy,\"Dan Eyre\",12,30x.5,\"14:30 12/06/2026\",21.5,\"14:30 12/06/2026\",5,"),
                               QStringLiteral("Buggy,\"Dan Eyre\",twelve,300.5,\"14:30 12/06/2026\",21.5,\"14:30 12/06/2026\",5,")}) {
        QStringList Temp = ReadCrLfLines(FastestTimesTempFile());
        Temp.insert(2, Bad);
        WriteCrLfLines(FastestTimesTempFile(), Temp);
        const QByteArray Old = ReadFileBytes(FileName());
        TScriptedDialogs Errors;
        UpdateTrackRecords(QChar(TRACK_RECORDS_MERGE), nullptr);
        EXPECT_EQ(ReadFileBytes(FileName()), Old);
        // A merge that fails must not use up a rollback copy.
        EXPECT_FALSE(QFile::exists(RollbackCopyFile(QChar(ROLLBACK_FASTEST_TIMES), 1, 1)));
        ASSERT_EQ(Errors.Count(TDialogKind::Error), 1);
        EXPECT_TRUE(Errors.Texts().value(0).contains(QStringLiteral("line 3: ") + Bad)) << qPrintable(Errors.Texts().value(0));
        // The folder holds the selected file alone, so no half-written new file was left beside
        // it.
        EXPECT_EQ(QDir(FastTimes).entryList(QDir::Files), QStringList{QStringLiteral("Fastest Times01.dat")});
        // Restores both files, so that the next pass has just its own bad line.
        UseFixtures();
    }
}

TEST_F(TrackRecordsTest, TimesAreWrittenWithAPointWhateverTheLocale)
{
    // A default-constructed QLocale is a copy of the current default, kept here to be put back.
    const QLocale Old;
    // German writes a decimal comma, so a number formatted through the default locale would show
    // up as 1201,234.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The old line holds decimal commas inside quotes, which keep them from being read as
    // separators. The merge must accept them and write points.
    WriteFile({QStringLiteral("Buggy  "), QStringLiteral("5"), QString(),
               QStringLiteral("\"Carl Dunn\",12,\"301,5\",\"9:5 5-Mar-2025\",\"20,123\",\"9:5 5-Mar-2025\""),
               QStringLiteral("##_##")});
    WriteCrLfLines(FastestTimesTempFile(),
                   {QStringLiteral("Buggy,\"Alice Brown\",40,1201.234,\"14:30 12/06/2026\",19.5,\"14:30 12/06/2026\",5,")});
    UpdateTrackRecords(QChar(TRACK_RECORDS_MERGE), nullptr);
    // The default locale belongs to the whole process, so it is restored as soon as the merge is
    // done.
    QLocale::setDefault(Old);
    const QStringList Lines = ReadCrLfLines(FileName());
    EXPECT_EQ(Lines.value(9), QStringLiteral("\"Alice Brown\",40,1201.234,\"14:30 12-Jun-2026\",19.500,\"14:30 12-Jun-2026\""));
    // A short date is filled with blanks to 17 characters: this one has 14 and gets three.
    EXPECT_EQ(Lines.value(10), QStringLiteral("\"Carl Dunn\",12,301.500,\"9:5 5-Mar-2025   \",20.123,\"9:5 5-Mar-2025   \""));
    // Read back: the thousandth of a long result is kept.
    EXPECT_EQ(TrackRecordTimes->GetValue(1), 1201234);
    EXPECT_EQ(RaceEntries->PbTime.GetValue(1, 2), 301500);
}

TEST_F(TrackRecordsTest, ALongerResultLosesToTheRecordByItsThousandth)
{
    // 1201.23 in the file is the record; 1201.234 is slower and must not take it.
    WriteFile({QStringLiteral("Buggy  "), QStringLiteral("5"), QString(),
               QStringLiteral("\"Carl Dunn\",40,1201.23,\"9:5 5-Mar-2025\",23,\"9:5 5-Mar-2025\""), QStringLiteral("##_##")});
    WriteCrLfLines(FastestTimesTempFile(),
                   {QStringLiteral("Buggy,\"Alice Brown\",40,1201.234,\"14:30 12/06/2026\",19.5,\"14:30 12/06/2026\",5,")});
    // Both drivers have 40 laps, so time decides: 1201230 against 1201234 thousandths. Rounded to
    // hundredths the two would be equal.
    UpdateTrackRecords(QChar(TRACK_RECORDS_MERGE), nullptr);
    EXPECT_EQ(TrackRecordHolders->GetValue(1), QStringLiteral("Carl Dunn"));
    EXPECT_EQ(TrackRecordTimes->GetValue(1), 1201230);
}

// Truggy runs on layout A in this meeting. The B block still gives a track record, but the
// driver's personal best comes from the A block.
TEST_F(TrackRecordsTest, ABlockOnAnotherLayoutGivesNoPersonalBests)
{
    WriteFile({QStringLiteral("Truggy  "), QStringLiteral("4"), QStringLiteral("B,Long loop"),
               QStringLiteral("\"Gus Hall\",9,240,\"9:5 5-Mar-2025\",20,\"9:5 5-Mar-2025\""), QStringLiteral("##_##"),
               QStringLiteral("Truggy  "), QStringLiteral("5"), QStringLiteral("A,Short loop"),
               QStringLiteral("\"Gus Hall\",11,290,\"9:5 5-Mar-2025\",20,\"9:5 5-Mar-2025\""), QStringLiteral("##_##")});
    LoadTrackRecords(true);
    ASSERT_TRUE(TrackRecordsLoaded);
    EXPECT_EQ(RaceEntries->PbLaps.GetValue(2, 1), 11) << "only the layout-A block";
    EXPECT_EQ(TrackRecordLayouts->GetValue(1), QLatin1Char('B'));
    EXPECT_EQ(TrackRecordLaps->GetValue(1), 9) << "the record itself is loaded";
}

// A full load replaces personal bests and records with the file's. A partial one fills in missing
// personal bests and leaves the record tables as they are.
TEST_F(TrackRecordsTest, ALoadThatIsNotFullFillsOnlyMissingPersonalBests)
{
    WriteFile({QStringLiteral("Buggy  "), QStringLiteral("5"), QString(),
               QStringLiteral("\"Alice Brown\",12,300,\"9:5 5-Mar-2025\",20,\"9:5 5-Mar-2025\""),
               QStringLiteral("\"Carl Dunn\",11,290,\"9:5 5-Mar-2025\",20,\"9:5 5-Mar-2025\""), QStringLiteral("##_##")});
    // Values that the file does not contain, so that an overwrite would show.
    TrackRecordHolders->SetValue(1, QStringLiteral("Kept"));
    TrackRecordLaps->SetValue(1, 99);
    // A lap count of -1 marks a personal best as missing. The second driver has 4 laps, fewer than
    // the 11 in the file, and must keep them in the partial load.
    RaceEntries->PbLaps.SetValue(1, 1, -1);
    RaceEntries->PbLaps.SetValue(1, 2, 4);
    RaceEntries->PbTime.SetValue(1, 2, 100000);
    LoadTrackRecords(false);
    EXPECT_TRUE(TrackRecordsLoaded);
    EXPECT_EQ(RaceEntries->PbLaps.GetValue(1, 1), 12);
    EXPECT_EQ(RaceEntries->PbTime.GetValue(1, 1), 300000);
    EXPECT_EQ(RaceEntries->PbLaps.GetValue(1, 2), 4);
    EXPECT_EQ(TrackRecordHolders->GetValue(1), QStringLiteral("Kept"));
    EXPECT_EQ(TrackRecordLaps->GetValue(1), 99);
    // The full load now takes over the file's values: 11 laps replace 4, and the holder Kept
    // disappears.
    LoadTrackRecords(true);
    EXPECT_EQ(RaceEntries->PbLaps.GetValue(1, 2), 11);
    EXPECT_EQ(TrackRecordHolders->GetValue(1), QStringLiteral("Alice Brown"));
}

// An unreadable record leaves the file, and its selection, in place. A file that cannot be opened
// closes the support instead.
TEST_F(TrackRecordsTest, BadFilesAreReportedAndNothingIsLost)
{
    const struct {
        const char* Title;
        QString Record;
    } Cases[] = {
        {"three items", QStringLiteral("\"Alice Brown\",12,300")},
        {"laps not a number", QStringLiteral("\"Alice Brown\",x12,300,\"9:5 5-Mar-2025\"")},
        {"time not a number", QStringLiteral("\"Alice Brown\",12,3o0,\"9:5 5-Mar-2025\"")},
    };
    for (const auto& Case : Cases) {
        WriteFile({QStringLiteral("Buggy  "), QStringLiteral("5"), QString(), Case.Record, QStringLiteral("##_##")});
        const QByteArray Before = ReadFileBytes(FileName());
        TScriptedDialogs Errors;
        LoadTrackRecords(true);
        EXPECT_FALSE(TrackRecordsLoaded) << Case.Title;
        // The message must quote the record as it stands in the file, so that the user can find
        // the line.
        EXPECT_EQ(Errors.Texts(), QStringList{QStringLiteral("Error reading Track Records/PBs: record is - ") + Case.Record})
            << Case.Title;
        EXPECT_EQ(ReadFileBytes(FileName()), Before) << Case.Title;
        EXPECT_EQ(LivePreferences->SelectedTrackRecordsPBs, 1) << Case.Title;
    }
    QFile::remove(FileName());
    // Taken before the load, because the name depends on the selection and the load sets that to
    // 0.
    const QString Missing = FileName();
    TScriptedDialogs Errors;
    LoadTrackRecords(true);
    EXPECT_EQ(Errors.Texts(), QStringList{QStringLiteral("Unable to open Fastest Times:\r\n") + Missing
                                          + QStringLiteral("\r\nFastest Times support is closed")});
    EXPECT_EQ(LivePreferences->SelectedTrackRecordsPBs, 0);
    // With the support closed the lists count as loaded, unlike after an unreadable record.
    EXPECT_TRUE(TrackRecordsLoaded);
}

TEST_F(TrackRecordsTest, PersonalBestsArePrintedAtTheirColumns)
{
    WriteFile({QStringLiteral("Truggy  "), QStringLiteral("4"), QStringLiteral("A,Short loop"),
               QStringLiteral("\"Gus Hall\",9,240.5,\"9:5 5-Mar-2025\",20.25,\"9:5 5-Mar-2025\""),
               QStringLiteral("\"Ivy Judd\",9,250,\"9:5 5-Mar-2025\",0.00,??????"), QStringLiteral("##_##"),
               QStringLiteral("Stock  "), QStringLiteral("5"), QString(),
               QStringLiteral("\"Hal Ives\",10,299,\"9:5 5-Mar-2025\",25,\"9:5 5-Mar-2025\""), QStringLiteral("##_##")});
    // Declared before the job, so it is destroyed after it and can still take calls made while the
    // job closes.
    TRecordedCalls Recorded;
    TRecordingPrintJob Job;
    UpdateTrackRecords(QChar(TRACK_RECORDS_PRINT), &Job);
    QStringList Items;
    // Argument 0 is the column and argument 2 the text. Columns from PRINT_CONTINUE upwards and
    // empty texts are left out, so what remains is the table itself.
    for (const QStringList& Call : Recorded.Arguments(QStringLiteral("Print")))
        if (Call.value(0).toInt() < PRINT_CONTINUE && !Call.value(2).isEmpty())
            Items << Call.value(0) + QLatin1Char('|') + Call.value(2);
    // Results are printed as laps, slash, minutes and seconds: 240.5 s becomes 9/4m0.500s and 250
    // s becomes 9/4m10.000s. The second driver has no best lap, so column 55 gets no date and 67
    // follows 45 directly.
    const QStringList Want = {
        QStringLiteral("21|Fastest"), QStringLiteral("33|Date"), QStringLiteral("45|Best Lap"), QStringLiteral("55|Date"),
        QStringLiteral("67|Standing"), QStringLiteral("3|Gus Hall"), QStringLiteral("21|9/4m0.500s   "),
        QStringLiteral("33|9:5 5-Mar-2025   "), QStringLiteral("45|0m20.250s  "), QStringLiteral("55|9:5 5-Mar-2025   "),
        QStringLiteral("67|1st"), QStringLiteral("3|Ivy Judd"), QStringLiteral("21|9/4m10.000s  "),
        QStringLiteral("33|9:5 5-Mar-2025   "), QStringLiteral("45|    0.00   ??????  "), QStringLiteral("67|2nd")};
    EXPECT_EQ(Items.join(QLatin1Char('\n')).toStdString(), Want.join(QLatin1Char('\n')).toStdString());
    // Collects the texts again without the column test, because the titles are not among the items
    // kept above.
    QStringList Texts;
    for (const QStringList& Call : Recorded.Arguments(QStringLiteral("Print")))
        Texts << Call.value(2);
    EXPECT_TRUE(Texts.contains(QStringLiteral("Drivers' Personal Bests")));
    EXPECT_TRUE(Texts.contains(QStringLiteral("Test records")));
    EXPECT_TRUE(Texts.contains(QStringLiteral("Truggy  Duration: 4 mins Layout: Short loop")));
    EXPECT_FALSE(Texts.join(QLatin1Char('|')).contains(QStringLiteral("Hal Ives"))) << "Stock is kept out";
    EXPECT_EQ(Status, QStringList{QStringLiteral("H:Class skipped in Track Records: Stock")});
}

// A best lap of 999.999 s is the race's "no best lap yet" that older meetings wrote into the file:
// it is printed as no best lap, and written back as one.
TEST_F(TrackRecordsTest, TheNoBestLapValueIsPrintedAndWrittenAsNoBestLap)
{
    WriteFile({QStringLiteral("Truggy  "), QStringLiteral("4"), QString(),
               QStringLiteral("\"Gus Hall\",9,240.5,\"9:5 5-Mar-2025\",20.25,\"9:5 5-Mar-2025\""),
               QStringLiteral("\"Ivy Judd\",1,45,\"9:5 5-Mar-2025\",999.999,\"9:5 5-Mar-2025\""), QStringLiteral("##_##")});
    {
        TRecordedCalls Recorded;
        TRecordingPrintJob Job;
        UpdateTrackRecords(QChar(TRACK_RECORDS_PRINT), &Job);
        const QString Printed = RecordedPrintLines(Recorded).join(QLatin1Char('\n'));
        // 999.999 s printed as an ordinary time would be 16m39.999s, so this fragment must not
        // appear.
        EXPECT_FALSE(Printed.contains(QStringLiteral("16m39"))) << Printed.toStdString();
        const QStringList Ivy = RecordedPrintLines(Recorded).filter(QStringLiteral("Ivy Judd"));
        ASSERT_EQ(Ivy.size(), 1) << Printed.toStdString();
        EXPECT_TRUE(Ivy[0].contains(QStringLiteral("45:    0.00   ??????  "))) << Ivy[0].toStdString();
    }
    // A merge of a meeting that added nothing writes the file again as it reads it.
    QDir().mkpath(QFileInfo(FastestTimesTempFile()).path());
    WriteCrLfLines(FastestTimesTempFile(), {});
    UpdateTrackRecords(QChar(TRACK_RECORDS_MERGE), nullptr);
    const QStringList Written = ReadCrLfLines(FileName()).filter(QStringLiteral("Ivy Judd"));
    ASSERT_EQ(Written.size(), 1);
    // The number and its date are both replaced, in the same form that the other tests use for a
    // driver without a best lap.
    EXPECT_TRUE(Written[0].endsWith(QStringLiteral(",0.00,??????"))) << Written[0].toStdString();
}

// Sends the list through the real print system into a file, where the recorded tests stop at the
// print calls.
TEST_F(TrackRecordsTest, PersonalBestsReachACsvFile)
{
    WriteFile({QStringLiteral("Truggy  "), QStringLiteral("4"), QStringLiteral("A,Short loop"),
               QStringLiteral("\"Gus Hall\",9,240.5,\"9:5 5-Mar-2025\",20.25,\"9:5 5-Mar-2025\""),
               QStringLiteral("\"Ivy Judd\",9,250,\"9:5 5-Mar-2025\",0.00,??????"), QStringLiteral("##_##")});
    // Stays in force until the end of the test, so the job is created, used and closed under it.
    TScopedRealPrintSystem Real;
    // A global folder, put back once the lines have been read.
    const QString OldReports = MeetingReportsDirectory;
    MeetingReportsDirectory = Path(QStringLiteral("Reports"));
    auto Job = PrintSystemCreate(QStringLiteral("Personal Bests"), QStringLiteral("C"), QStringLiteral("Personal Bests"), false);
    ASSERT_NE(Job, nullptr);
    UpdateTrackRecords(QChar(TRACK_RECORDS_PRINT), Job.get());
    Job->PrinterClose(true);
    // The job is closed and destroyed before the file is read, so nothing can still be waiting to
    // be written.
    Job.reset();
    // The blank in the report's name becomes an underscore in the file name.
    const QStringList Lines = ReadCrLfLines(QDir(MeetingReportsDirectory).filePath(QStringLiteral("Personal_Bests.csv")));
    MeetingReportsDirectory = OldReports;
    QString Gus, Ivy;
    for (const QString& Line : Lines) {
        if (Line.contains(QStringLiteral("Gus Hall")))
            Gus = Line;
        if (Line.contains(QStringLiteral("Ivy Judd")))
            Ivy = Line;
    }
    EXPECT_TRUE(Gus.contains(QStringLiteral(",1st,"))) << Lines.join(QLatin1Char('\n')).toStdString();
    // The best lap is a single quoted field that keeps its blanks, whereas the standing is written
    // without quotes.
    EXPECT_TRUE(Ivy.contains(QStringLiteral(",\"    0.00   ??????  \","))) << Ivy.toStdString();
    EXPECT_TRUE(Ivy.contains(QStringLiteral(",2nd,"))) << Ivy.toStdString();
}

// UpdateFTS compares a race with the loaded record by laps and then time, and an equal result
// leaves the record with its holder.
TEST_F(TrackRecordsTest, ARaceResultRaisesTheTrackRecordOnlyWhenBetter)
{
    WriteFile({QStringLiteral("Buggy  "), QStringLiteral("5"), QString(),
               QStringLiteral("\"Alice Brown\",12,300,\"9:5 5-Mar-2025\",20,\"9:5 5-Mar-2025\""), QStringLiteral("##_##")});
    LoadTrackRecords(true);
    const struct {
        const char* Title;
        int Laps, Time;
        const char* Holder;
    } Cases[] = {
        {"a tie keeps the holder", 12, 300000, "Alice Brown"},
        {"slower", 12, 300001, "Alice Brown"},
        {"faster", 12, 299999, "Carl Dunn"},
    };
    for (const auto& Case : Cases) {
        // Reloads the record of 12 laps in 300 s, so that each case meets the same holder.
        LoadTrackRecords(true);
        TResizeRunRace Race;
        // The block's class name has trailing blanks and the race's has none, yet the two must
        // match. Rtime equals the block's duration.
        Race.Name = QStringLiteral("Buggy");
        Race.Rtime = 5;
        Race.Time = QStringLiteral("14:30 12/06/2026");
        Race.Drivers[0]->Name.SetValue(1, QStringLiteral("Carl Dunn"));
        Race.Drivers[0]->LapsDone.SetValue(1, Case.Laps);
        Race.Drivers[0]->FinalTime.SetValue(1, Case.Time);
        UpdateFTS(Race);
        EXPECT_EQ(TrackRecordHolders->GetValue(1), QString::fromLatin1(Case.Holder)) << Case.Title;
    }
    EXPECT_EQ(TrackRecordTimes->GetValue(1), 299999);
    // The record takes the race's time text unchanged; the named month comes only when a merge
    // writes the file.
    EXPECT_EQ(TrackRecordDates->GetValue(1), QStringLiteral("14:30 12/06/2026"));
}

} // namespace

// A fastest-times file emptied or cut off part way is damage: it is not taken for the records
// (the backup copies are offered), and the end-of-meeting merge leaves it as it is instead of
// writing a file without the lost records.
TEST_F(TrackRecordsTest, ACutFileIsRefusedAndLeftUntouched)
{
    // Read from the fixture itself, because the working copy is cut anew in each pass.
    const QByteArray Whole = ReadFileBytes(TrackRecordsFixtures + QStringLiteral("Fastest Times01.dat"));
    // Covers an empty file and cuts early, half way and near the end.
    for (const int Percent : {0, 33, 50, 90}) {
        UseFixtures();
        // Multiplies before dividing: in whole numbers 33 / 100 would be 0 and each cut would give
        // an empty file.
        const QByteArray Cut = Whole.left(Whole.size() * Percent / 100);
        WriteFileBytes(FileName(), Cut);
        {
            TScriptedDialogs Answers;
            // No declines the backup copies, so the load has to end with nothing loaded and one
            // error shown.
            Answers.Answer(TDialogAnswer::No(),
                           QStringLiteral("Loading Fastest Times: an error occurred loading data from disk\r\nLoad data from a backup copy?"));
            LoadTrackRecords(true);
            EXPECT_FALSE(TrackRecordsLoaded) << Percent;
            EXPECT_EQ(Answers.PendingAnswers(), 0) << Percent;
            EXPECT_TRUE(Answers.Failures().isEmpty()) << Percent << qPrintable(Answers.Failures().join(QLatin1Char('\n')));
            ASSERT_EQ(Answers.Count(TDialogKind::Error), 1) << Percent;
            EXPECT_TRUE(Answers.Texts().value(0).startsWith(QStringLiteral("The Track Records/PBs file is incomplete")))
                << qPrintable(Answers.Texts().value(0));
        }
        {
            // A script of its own, so that the count takes in the merge's error and not the one
            // from the load.
            TScriptedDialogs Errors;
            UpdateTrackRecords(QChar(TRACK_RECORDS_MERGE), nullptr);
            EXPECT_EQ(Errors.Count(TDialogKind::Error), 1) << Percent;
        }
        EXPECT_EQ(ReadFileBytes(FileName()), Cut) << Percent;
        EXPECT_FALSE(QFile::exists(RollbackCopyFile(QChar(ROLLBACK_FASTEST_TIMES), 1, 1))) << Percent;
        // Unlike a missing file, a damaged one stays selected.
        EXPECT_EQ(LivePreferences->SelectedTrackRecordsPBs, 1) << Percent;
    }
    // The whole file still loads.
    UseFixtures();
    // Shows that the refusals came from the cuts and not from the fixture file.
    LoadTrackRecords(true);
    EXPECT_TRUE(TrackRecordsLoaded);
}
