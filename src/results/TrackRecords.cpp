/*
 * Keeps the selected fastest-times file and the track-record lists in step. A load carries the
 * file's blocks into the lists and into the personal bests of the meeting's entries. An update
 * reads the old blocks, passes them through TTrackRecordsMerge together with the meeting's
 * temporary lines, then writes or prints the result and loads again. Blocks are held complete in
 * memory before any writing starts, so a reading error ends in a message with the file untouched.
 * UpdateFTS works on the lists alone, without the file. The lists, race tables and preferences are
 * shared globals whose rows, slots and entries count from 1.
 */
#include "results/TrackRecords.h"

#include "kit/tvCommaText.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvVersion.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvTextFile.h"
#include "model/BackupDataArea.h"
#include "model/BackupOffer.h"
#include "model/DataFileItems.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/Rollback.h"
#include "model/ShellServices.h"
#include "model/Validations.h"
#include "output/PrintJob.h"
#include "results/FastestTimesFile.h"
#include "results/ResultsServices.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

// Also true after a missing file was de-selected and after FtsCreate, so it does not prove that
// the lists hold any record. It stays false when no file is selected or a load breaks off.
bool TrackRecordsLoaded = false;

namespace {

const QString TrackRecordsUpdateLog = QStringLiteral("FtUpdate");
const QString LoadLog = QStringLiteral("LoadTrackRecords");
const QString OpeningTask = QStringLiteral("Opening Fastest Times Lists file");
const QString ReadingTask = QStringLiteral("Reading Fastest Times Listings file");
// The result code of a file that is not there.
constexpr int FileNotFound = 2;
// Items a record must hold when loading: name, laps, time and date.
constexpr int LoadedRecordItems = 4;
// Durations remembered per race row in one merge: a class gets at most this many new blocks.
constexpr int RememberedDurations = 4;

// Any group, for the class look-up.
constexpr char16_t AnyGroup = u'\0';

// Gives 0 while there are no preferences, so the loops over cars simply do not run.
uint16_t TrackRecordsMaximumCars() { return LivePreferences ? LivePreferences->MaximumCarsInRace : 0; }

// A null character and a space both mean no layout; bringing them to the space lets layouts be
// compared directly.
QChar TrackRecordsBlankLayout(QChar Layout) { return Layout.unicode() == 0 ? QLatin1Char(' ') : Layout; }

// The layout letter of a race row: its layout number plus 64, blank for none.
QChar RowLayoutLetter(int Row)
{
    // Number 1 gives character 65, 'A', and number 2 gives 'B'; 0 must not reach the sum, as it
    // would give '@'.
    const int Number = RaceData->TrackLayout.GetValue(Row);
    return Number == 0 ? QLatin1Char(' ') : QChar(char16_t(64 + Number));
}

// Used for driver names as well as classes. Two blank names count as equal, so the look-ups that
// must not hit an unused row test for a blank name first.
bool SameClass(const QString& A, const QString& B) { return TrimUpper(A) == TrimUpper(B); }

// The first race row named ClassName; 0 for none.
int TrackRecordsFirstRowOfClass(const QString& ClassName)
{
    // Several rows may carry the same class name; the first one stands for them all, both for the
    // durations met and for the choice to include the class.
    for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row)
        if (!TrimText(RaceData->Name.GetValue(Row)).isEmpty() && SameClass(RaceData->Name.GetValue(Row), ClassName))
            return Row;
    return 0;
}

// Serves the old file and the temporary file alike; the file name carried by the error tells the
// operator which of the two holds the line.
void ShowUnreadableLine(const EFastestTimesLine& Error)
{
    PopupError(QStringLiteral("Error updating Track Records/PBs: this line cannot be read, the file is left as it was - ")
               + QFileInfo(Error.FileName).fileName() + QStringLiteral(" line ") + QString::number(Error.LineNumber)
               + QStringLiteral(": ") + Error.Line);
}

void ShowCutFile(const EFastestTimesCut& Error)
{
    LogText(LoadLog, QStringLiteral("file ends at line %1 before its end").arg(Error.LineNumber));
    PopupError(QStringLiteral("The Track Records/PBs file is incomplete: it ends at line ") + QString::number(Error.LineNumber)
               + QStringLiteral(" before its last block is complete, so it is neither used nor updated - ")
               + QFileInfo(Error.FileName).fileName());
}

// Opens FileName for reading; false after the error was shown. Missing is set for a file that is
// not there, which the caller may tolerate.
bool OpenOldFile(TTextFile& File, const QString& FileName, bool& Missing)
{
    Missing = !QFileInfo::exists(FileName);
    if (Missing) {
        const EInOutError Error(QStringLiteral("File not found: ") + FileName, FileNotFound);
        CheckIOError(OpeningTask, FileNotFound, &Error);
        // True although File is still closed: the caller must look at Missing before it reads. The
        // load gives up then, while an update goes on without old blocks.
        return true;
    }
    try {
        File.OpenRead(FileName, TFileKind::Records);
        CheckIOError(OpeningTask, FileNotFound);
        return true;
    } catch (const EInOutError& Error) {
        CheckIOError(OpeningTask, FileNotFound, &Error);
        return false;
    }
}

// One line of the meeting's merge input.
struct TTempLine {
    QString ClassName;
    TFastestTimesRecord Record;
    // In minutes, and part of the key that ties a line to a block.
    int32_t Duration = 0;
    QChar Layout = QLatin1Char(' ');
};

// Reads the whole temporary file or throws. A line such as "Stock,Driver
// 1,25,301.20,date,11.50,date,5,A" gives class Stock, 25 laps in 301.20 seconds, best lap 11.50,
// duration 5 and layout A. The layout may be left out; the eight items before it may not.
QList<TTempLine> ReadTempLines(TTextFile& File, const QString& FileName)
{
    QList<TTempLine> Lines;
    int LineNumber = 0;
    while (!File.Eof()) {
        const QString Line = File.ReadLine();
        // Counted before blank lines are skipped, so that the number in an error message is the
        // line's place in the file.
        ++LineNumber;
        if (TrimText(Line).isEmpty())
            continue;
        const QStringList Items = CommaTextSplit(Line);
        TTempLine Temp;
        Temp.ClassName = Items.value(0);
        // The record's items follow the class: driver, laps, time, date, best lap, its date.
        try {
            // Items 1 to 6 are joined again because the parser takes a text line. Only three items
            // are demanded here, against the four of a load, so a record without a date can still
            // be merged.
            Temp.Record = ParseRecordLine(CommaTextJoin(Items.mid(1, 6)), 3, FileName, LineNumber);
        } catch (const EFastestTimesLine&) {
            // The parser saw only the record's part of the line; the error is raised anew with the
            // full line for the message.
            throw EFastestTimesLine(FileName, LineNumber, Line);
        }
        // No default is taken for a missing duration, since the line would then be merged into the
        // wrong block or into none.
        if (Items.size() < 8 || !IsWholeNumberText(TrimText(Items[7])))
            throw EFastestTimesLine(FileName, LineNumber, Line);
        Temp.Duration = TrimText(Items[7]).toInt();
        const QString Layout = TrimText(Items.value(8));
        Temp.Layout = Layout.isEmpty() ? QLatin1Char(' ') : Layout[0];
        // The same conversion that NextOldBlock applies to the old records, so that dates from
        // both sources are treated alike.
        Temp.Record.Date = RecordDateText(Temp.Record.Date);
        if (IsBestLapSeconds(Temp.Record.BestLap))
            Temp.Record.BestLapDate = RecordDateText(Temp.Record.BestLapDate);
        Lines << Temp;
    }
    return Lines;
}

// Class, duration and layout must all agree: a class run over 5 and over 10 minutes has two
// blocks. The layouts are compared as they stand, so no layout has to be a space on both sides.
bool Matches(const TTempLine& Line, const TFastestTimesBlock& Block)
{
    return SameClass(Line.ClassName, Block.ClassName) && Line.Duration == Block.Duration && Line.Layout == Block.Layout;
}

// Merges one line into the block: a new driver is added; a better result replaces the result and
// its date; a lower best lap, independently, the best lap and its date.
void MergeLine(TFastestTimesBlock& Block, const TFastestTimesRecord& Line)
{
    for (TFastestTimesRecord& Record : Block.Records) {
        if (!SameClass(Record.Name, Line.Name))
            continue;
        // Compared in whole milliseconds: against 25 laps in 301.20 s (301200), 25 laps in 300.90
        // s (300900) is better, while 24 laps are worse in whatever time.
        if (IsBetterResult(Line.Laps, SecondsToMilliseconds(Line.Time), Record.Laps, SecondsToMilliseconds(Record.Time))) {
            LogText(TrackRecordsUpdateLog, QStringLiteral("better, so update: ") + Line.Name);
            Record.Laps = Line.Laps;
            Record.Time = Line.Time;
            Record.Date = Line.Date;
        }
        // A line whose result lost can still bring the better lap. A record without a valid best
        // lap takes any valid one, and an invalid one in the line never replaces anything.
        if (IsBestLapSeconds(Line.BestLap) && (!IsBestLapSeconds(Record.BestLap) || SecondsToMilliseconds(Line.BestLap) < SecondsToMilliseconds(Record.BestLap))) {
            Record.BestLap = Line.BestLap;
            Record.BestLapDate = Line.BestLapDate;
        }
        // A driver is expected once per block: the first record of that name takes the line and
        // later ones are not looked at.
        return;
    }
    LogText(TrackRecordsUpdateLog, QStringLiteral("New driver: ") + Line.Name);
    // Added at the end without regard to rank; AddBlock sorts once all lines of the block are
    // merged.
    Block.Records << Line;
}

// The merge passes over the old file's blocks and the meeting's lines: the blocks of the new file
// in order, the skipped classes left out. Raises EFastestTimesLine for a line that cannot be read.
class TTrackRecordsMerge {
public:
    TTrackRecordsMerge(TFastestTimesReader* Old, QList<TTempLine> Temp, bool Merging)
        : FOld(Old), FTemp(std::move(Temp)), FMerging(Merging)
    {
        // One element more than there are rows, so that row numbers index it directly; element 0
        // stays unused. FHandled is sized the same way for the other classes.
        FRemembered.resize(RaceData->Name.GetLength() + 1);
        FHandled.resize(OtherClassNames->GetLength() + 1);
    }

    // Runs in two stages through one loop: first each old block in file order takes its matching
    // lines, then, with the old file used up, FindNewClass opens blocks for what is left. With an
    // old 5-minute block and lines for 5 and 10 minutes, the first pass merges and remembers 5,
    // the next one creates the block for 10, and the one after finds nothing and ends.
    QList<TFastestTimesBlock> Blocks()
    {
        QList<TFastestTimesBlock> Result;
        for (;;) {
            TFastestTimesBlock Block;
            const bool HaveOld = NextOldBlock(Block);
            // Without merging, as for printing, the old blocks are only filtered and sorted by
            // AddBlock.
            if (!FMerging) {
                if (!HaveOld)
                    break;
                AddBlock(Result, Block);
                continue;
            }
            const int Found = HaveOld ? FindOldMatch(Block) : FindNewClass();
            if (Found < 0) {
                if (!HaveOld)
                    break;
                // An old block the meeting has no line for is carried over, so earlier classes are
                // not lost by a merge.
                AddBlock(Result, Block);
                continue;
            }
            LogText(TrackRecordsUpdateLog, QStringLiteral("Class found in temp file"));
            if (!HaveOld) {
                // The new block takes its key from the line found and starts without records; the
                // loop below then adds that very line as its first driver.
                Block.ClassName = FTemp[Found].ClassName;
                Block.Duration = FTemp[Found].Duration;
                Block.Layout = FTemp[Found].Layout;
                LogText(TrackRecordsUpdateLog, QStringLiteral("New Class: ") + Block.ClassName);
            }
            // Has to happen before the next search: FindNewClass passes over a line only once its
            // class is noted here, and without that the loop would find the same line for ever.
            Remember(Block);
            // Starting at Found misses nothing, as an earlier line with the same key would have
            // been found in its place.
            for (int i = Found; i < FTemp.size(); ++i)
                if (Matches(FTemp[i], Block))
                    MergeLine(Block, FTemp[i].Record);
            AddBlock(Result, Block);
        }
        return Result;
    }

private:
    bool NextOldBlock(TFastestTimesBlock& Block)
    {
        // Asked again for each new class after the end of the old file; the flag keeps the reader
        // from being called past that end.
        if (FOld == nullptr || FOldExhausted)
            return false;
        QString ClassLine;
        const bool More = FOld->ReadClassLine(ClassLine);
        LogText(TrackRecordsUpdateLog, QStringLiteral("Class: ") + ClassLine);
        if (!More) {
            FOldExhausted = true;
            return false;
        }
        Block.ClassName = ClassLine;
        FOld->ReadBlockBody(Block, 3);
        for (TFastestTimesRecord& Record : Block.Records) {
            Record.Date = RecordDateText(Record.Date);
            if (IsBestLapSeconds(Record.BestLap))
                Record.BestLapDate = RecordDateText(Record.BestLapDate);
        }
        return true;
    }

    int FindOldMatch(const TFastestTimesBlock& Block) const
    {
        for (int i = 0; i < FTemp.size(); ++i)
            if (Matches(FTemp[i], Block))
                return i;
        return -1;
    }

    // The first line of a meeting class with a duration not met yet (four at most, never 0), or
    // of an other class not handled yet.
    int FindNewClass() const
    {
        for (int i = 0; i < FTemp.size(); ++i) {
            const TTempLine& Line = FTemp[i];
            if (const int Row = TrackRecordsFirstRowOfClass(Line.ClassName); Row != 0) {
                const QList<int32_t>& Durations = FRemembered[Row];
                // Old blocks that took lines count towards the four too. With 5, 6, 8 and 10
                // minutes already remembered, a line for 12 minutes opens no block.
                if (Line.Duration != 0 && Durations.size() < RememberedDurations && !Durations.contains(Line.Duration))
                    return i;
                // A class of the meeting is settled by its race row and is not looked up among the
                // other classes.
                continue;
            }
            // Other classes are tracked by one flag and not by duration: once a block of such a
            // class has taken lines, no new block is opened for it.
            for (int Other = 1; Other < FHandled.size(); ++Other)
                if (!FHandled[Other] && !TrimText(OtherClassNames->GetValue(Other)).isEmpty()
                    && SameClass(OtherClassNames->GetValue(Other), Line.ClassName))
                    return i;
        }
        return -1;
    }

    void Remember(const TFastestTimesBlock& Block)
    {
        // Noted in each row of that name, though FindNewClass reads only the first. The size test
        // keeps the list within its limit when more old blocks of the class match.
        for (int Row = 1; Row < FRemembered.size(); ++Row)
            if (SameClass(RaceData->Name.GetValue(Row), Block.ClassName) && FRemembered[Row].size() < RememberedDurations)
                FRemembered[Row] << Block.Duration;
        for (int Other = 1; Other < FHandled.size(); ++Other)
            if (SameClass(OtherClassNames->GetValue(Other), Block.ClassName))
                FHandled[Other] = true;
    }

    void AddBlock(QList<TFastestTimesBlock>& Result, TFastestTimesBlock& Block) const
    {
        // A block without drivers is dropped here, in merging and printing alike.
        if (Block.Records.isEmpty())
            return;
        const int Row = TrackRecordsFirstRowOfClass(Block.ClassName);
        // Row 0, a class this meeting does not run, is kept. A class switched off in the meeting
        // is left out even when its block came from the old file, so the merged file no longer
        // holds it.
        if (Row != 0 && !RaceData->IncludeInTR.GetValue(Row)) {
            LogText(TrackRecordsUpdateLog, QStringLiteral("Class skipped: ") + Block.ClassName);
            AddStatusBarMessage(QStringLiteral("Class skipped in Track Records: ") + TrimText(Block.ClassName),
                                QStringLiteral("H"));
            return;
        }
        // The order matters beyond looks: a full load takes the first record as the track record,
        // and the printed standing is the position in this list.
        SortFastestTimesRecords(Block.Records);
        Result << Block;
    }

    // Not owned, and null when there is no old file; the caller keeps the reader and its open file
    // alive during Blocks.
    TFastestTimesReader* FOld;
    QList<TTempLine> FTemp;
    bool FMerging;
    bool FOldExhausted = false;
    // The durations already met, by race row.
    QList<QList<int32_t>> FRemembered;
    // Whether an other class has had its block, by its place in OtherClassNames.
    QList<bool> FHandled;
};

void PrintPersonalBestsOf(TPrintSystem& Job, const QString& Description, const QList<TFastestTimesBlock>& Blocks)
{
    const QChar D = QLatin1Char('D');
    const QChar H = QLatin1Char('H');
    const auto Print = [&Job](int Position, QChar Font, const QString& Text = QString()) {
        Job.Print(Position, Font, Text, false, PRINT_TRANSLATE_TEXT);
    };
    const auto Cell = [&Print](QChar Font) { Print(PRINT_TABLE_CELL, Font); };
    Print(PRINT_CONTINUE, H, QStringLiteral("Drivers' Personal Bests"));
    Print(PRINT_NEW_LINE, H);
    Print(PRINT_CONTINUE, QLatin1Char('I'), Description);
    Print(PRINT_NEW_LINE, QLatin1Char('I'));
    Print(PRINT_NEW_LINE, D);
    Print(PRINT_TABLE_START, D);
    for (const TFastestTimesBlock& Block : Blocks) {
        Print(PRINT_TABLE_ROW, H);
        QString Title = TrimText(Block.ClassName) + QStringLiteral("  Duration: ") + QString::number(Block.Duration)
                        + QStringLiteral(" mins");
        if (Block.Layout != QLatin1Char(' '))
            Title += QStringLiteral(" Layout: ") + LayoutDescription(Block.Layout);
        Print(PRINT_CONTINUE, H, Title);
        Cell(H);
        Print(PRINT_TABLE_ROW, H);
        Print(PRINT_NEW_LINE, H);
        Print(PRINT_CONTINUE, D);
        const std::pair<int, const char*> Headings[] = {
            {21, "Fastest"}, {33, "Date"}, {45, "Best Lap"}, {55, "Date"}, {67, "Standing"}};
        for (const auto& [Column, Heading] : Headings) {
            Cell(D);
            Print(Column, D, QString::fromLatin1(Heading));
        }
        Cell(D);
        Print(PRINT_TABLE_ROW, D);
        Print(PRINT_NEW_LINE, D);
        Print(PRINT_CONTINUE, D);
        int Place = 0;
        for (const TFastestTimesRecord& Record : Block.Records) {
            // Counted for each record, so a driver without a result still gets a standing.
            ++Place;
            Print(3, D, Record.Name);
            Cell(D);
            // Negative laps mean no result: the row then shows only the name and the standing.
            if (Record.Laps >= 0) {
                Print(21, D, QString::number(Record.Laps) + QLatin1Char('/')
                                 + FormatDuration(SecondsToMilliseconds(Record.Time), QLatin1Char('F')));
                Cell(D);
                Print(33, D, Record.Date);
                Cell(D);
                if (IsBestLapSeconds(Record.BestLap)) {
                    Print(45, D, FormatDuration(SecondsToMilliseconds(Record.BestLap), QLatin1Char('F')));
                    Cell(D);
                    Print(55, D, Record.BestLapDate);
                } else {
                    Print(45, D, QStringLiteral("    0.00   ??????  "));
                }
                Cell(D);
            }
            // The suffix function takes one byte, in which place 256 would wrap to 0; the cap
            // touches only the suffix, and the number itself is printed in full.
            Print(67, D, QString::number(Place) + GetOrdinalSuffix(uint8_t(std::min(Place, 255))));
            Cell(D);
            Print(PRINT_TABLE_ROW, D);
            Print(PRINT_NEW_LINE, D);
            Print(PRINT_PAGE_BREAK_HINT, D);
        }
        Print(PRINT_NEW_LINE, D);
    }
    Print(PRINT_TABLE_END, D);
}

// Writes Lines as the selected file, whole or not at all; BeforeReplace runs once the new file is
// on the disk. False after the error was shown.
bool WriteFastestTimesFile(const QString& FileName, const QStringList& Lines, const TBeforeReplace& BeforeReplace)
{
    try {
        SafeWriteTextFile(
            FileName,
            [&Lines](TTextFile& File) {
                for (const QString& Line : Lines)
                    File.WriteLine(Line);
            },
            BeforeReplace);
        CheckIOError(QStringLiteral("Writing new Fastest Times Listings file"), 0);
        return true;
    } catch (const EInOutError& Error) {
        CheckIOError(QStringLiteral("Writing new Fastest Times Listings file"), 0, &Error);
        return false;
    }
}

} // namespace

void ClearTrackRecords()
{
    LogText(QStringLiteral("ClearTrackRecords"), QString());
    // Durations, holders and dates stay: an entry is free while its class is empty.
    const auto ClearList = [](auto* List) {
        // A list that is null is passed over, so clearing needs no check by the caller.
        if (List != nullptr)
            List->Clear();
    };
    ClearList(TrackRecordClasses);
    ClearList(TrackRecordLaps);
    ClearList(TrackRecordLayouts);
    ClearList(TrackRecordTimes);
}

void LoadTrackRecords(bool Full)
{
    LogEnter(LoadLog);
    // Reset before anything else, so that a return on an error cannot leave the flag from an
    // earlier load standing.
    TrackRecordsLoaded = false;
    if (Full)
        ClearTrackRecords();
    const QString FileName = SelectedFastestTimesFile();
    if (FileName.isEmpty()) {
        LogExit(LoadLog);
        return;
    }
    if (!QFileInfo::exists(FileName)) {
        PopupError(QStringLiteral("Unable to open Fastest Times:") + QStringLiteral("\r\n") + FileName + QStringLiteral("\r\n")
                   + QStringLiteral("Fastest Times support is closed"));
        LivePreferences->SelectedTrackRecordsPBs = 0;
        TrackRecordsLoaded = true;
        LogExit(LoadLog);
        return;
    }
    LoggingCopyToLogFile(FileName);
    TTextFile File;
    bool Missing = false;
    // The file was there at the check above, but OpenOldFile looks again; should it have gone in
    // between, the result is true with nothing opened, hence the test of Missing.
    if (!OpenOldFile(File, FileName, Missing) || Missing) {
        LogExit(LoadLog);
        return;
    }
    TFastestTimesReader Reader(File, FileName);
    try {
        QString Version;
        Reader.ReadHeading(Version, FastestTimesDescription);
        // A newer version is only reported; reading goes on and stops only when the content itself
        // fails.
        if (JudgeFileVersion(Version) == TFileVersionVerdict::Newer)
            TellNewerFileVersion(FileName, Version);
        // The block's position in the file is its entry number in the track-record lists.
        for (int q = 1;; ++q) {
            TFastestTimesBlock Block;
            if (!Reader.ReadClassLine(Block.ClassName))
                break;
            TrackRecordClasses->SetValue(q, Block.ClassName);
            // Without meeting data there is no row to look for; 0 then keeps the block out of the
            // personal bests while its track record is still taken.
            int Row = MeetingDataLoaded ? ResultsCall::GetClass(TrimText(Block.ClassName), QChar(AnyGroup)) : 0;
            Reader.ReadBlockBody(Block, LoadedRecordItems);
            TrackRecordDurations->SetValue(q, Block.Duration);
            TrackRecordLayouts->SetValue(q, Block.Layout);
            // The meeting runs the class on another layout: these are not its drivers' bests.
            if (Row != 0 && TrackRecordsBlankLayout(Block.Layout) != RowLayoutLetter(Row))
                Row = 0;
            // The file keeps its records best first, so the first one holds the track record. Its
            // seconds are stored as milliseconds: 301.20 becomes 301200.
            if (Full && !Block.Records.isEmpty()) {
                const TFastestTimesRecord& First = Block.Records.first();
                TrackRecordHolders->SetValue(q, First.Name);
                TrackRecordLaps->SetValue(q, First.Laps);
                TrackRecordTimes->SetValue(q, SecondsToMilliseconds(First.Time));
                TrackRecordDates->SetValue(q, First.Date);
            }
            if (Row == 0)
                continue;
            for (const TFastestTimesRecord& Record : Block.Records) {
                const QString Name = TrimUpper(Record.Name);
                for (int Slot = 1; Slot <= TrackRecordsMaximumCars(); ++Slot) {
                    if (TrimUpper(RaceEntries->Name.GetValue(Row, Slot)) != Name)
                        continue;
                    if (Full || RaceEntries->PbLaps.GetValue(Row, Slot) < 0) {
                        RaceEntries->PbLaps.SetValue(Row, Slot, Record.Laps);
                        RaceEntries->PbTime.SetValue(Row, Slot, SecondsToMilliseconds(Record.Time));
                    }
                    // Only the first slot of that name in the row gets the personal best.
                    break;
                }
            }
        }
    } catch (const EFastestTimesVersion& Error) {
        // Closed before the offer, so that the file is not held open when a backup may take its
        // place.
        File.Close();
        PopupError(QStringLiteral("The Track Records/PBs file has a damaged version line, so it is neither used nor updated - ")
                   + QFileInfo(Error.FileName).fileName() + QStringLiteral(": ") + Error.Line);
        OfferBackupAfterLoadError(QChar(LOAD_ERROR_FASTEST_TIMES), LivePreferences->SelectedTrackRecordsPBs);
        LogExit(LoadLog);
        return;
    } catch (const EFastestTimesLine& Error) {
        // Entries and personal bests set before the bad line stay as they are; the flag left false
        // is what shows that the load broke off.
        PopupError(QStringLiteral("Error reading Track Records/PBs: record is - ") + Error.Line);
        LogExit(LoadLog);
        return;
    } catch (const EFastestTimesCut& Error) {
        File.Close();
        ShowCutFile(Error);
        OfferBackupAfterLoadError(QChar(LOAD_ERROR_FASTEST_TIMES), LivePreferences->SelectedTrackRecordsPBs);
        LogExit(LoadLog);
        return;
    } catch (const EInOutError& Error) {
        CheckIOError(ReadingTask, 0, &Error);
        LogExit(LoadLog);
        return;
    }
    TrackRecordsLoaded = true;
    File.Close();
    LogExit(LoadLog);
}

void UpdateTrackRecords(TTrackRecordsUpdateMode Mode, TPrintSystem* Job)
{
    LogEnter(TrackRecordsUpdateLog);
    const auto Finish = [] { LogExit(TrackRecordsUpdateLog); };
    ValidateEntriesOtherClass();
    const QString FileName = SelectedFastestTimesFile();
    // Printing writes straight into Job, so it is refused without one.
    if (FileName.isEmpty() || (Mode == QChar(TRACK_RECORDS_PRINT) && Job == nullptr)) {
        Finish();
        return;
    }
    // Creating does not look at the old content: it takes no rollback copy and returns before the
    // reload at the end, leaving the lists as they were.
    if (Mode == QChar(TRACK_RECORDS_CREATE)) {
        LogText(TrackRecordsUpdateLog, QStringLiteral("opening new file..."));
        if (WriteFastestTimesFile(FileName, FastestTimesHeadingLines(FastestTimesDescription), {}))
            LoggingCopyToLogFile(FileName);
        Finish();
        return;
    }
    const bool Merging = Mode == QChar(TRACK_RECORDS_MERGE);
    // The old content is read from the file itself; its rollback copy is taken only when the new
    // file is complete and about to replace it.
    TTextFile OldFile;
    bool Missing = false;
    if (!OpenOldFile(OldFile, FileName, Missing)) {
        Finish();
        return;
    }
    // Filled only when the old file was opened. The reader works on OldFile, which is declared
    // first and so outlives it.
    std::optional<TFastestTimesReader> Old;
    QList<TFastestTimesBlock> Blocks;
    try {
        if (!Missing) {
            Old.emplace(OldFile, FileName);
            QString Version;
            Old->ReadHeading(Version, FastestTimesDescription);
            LogText(TrackRecordsUpdateLog, QStringLiteral("Version: ") + Version);
            LogText(TrackRecordsUpdateLog, QStringLiteral("Description: ") + FastestTimesDescription);
        }
        QList<TTempLine> Temp;
        if (Merging) {
            const QString TempName = FastestTimesTempFile();
            TTextFile TempFile;
            try {
                // Without the meeting's lines there is nothing to merge, so the update ends here
                // and the selected file is not rewritten.
                TempFile.OpenRead(TempName, TFileKind::Records);
            } catch (const EInOutError& Error) {
                CheckIOError(QStringLiteral("Opening Fastest Times TMP file"), 0, &Error);
                Finish();
                return;
            }
            Temp = ReadTempLines(TempFile, TempName);
            LogText(TrackRecordsUpdateLog, QStringLiteral("Closing Fastest Times Listings TMP file"));
        }
        Blocks = TTrackRecordsMerge(Old ? &*Old : nullptr, std::move(Temp), Merging).Blocks();
    } catch (const EFastestTimesLine& Error) {
        ShowUnreadableLine(Error);
        Finish();
        return;
    } catch (const EFastestTimesCut& Error) {
        // Merging into what is left would write a file without the lost records.
        ShowCutFile(Error);
        Finish();
        return;
    } catch (const EInOutError& Error) {
        CheckIOError(ReadingTask, 0, &Error);
        Finish();
        return;
    }
    // Must be closed before the new file takes its name, since Windows does not normally let an
    // open file be replaced. A missing old file was never opened, hence the test.
    if (OldFile.IsOpen())
        OldFile.Close();
    if (Merging) {
        QStringList Lines = FastestTimesHeadingLines(FastestTimesDescription);
        Lines << QString();
        for (const TFastestTimesBlock& Block : Blocks)
            Lines << FastestTimesBlockLines(Block);
        const uint16_t Selected = LivePreferences->SelectedTrackRecordsPBs;
        const auto KeepOld = [Missing, Selected] {
            // With no old file there is nothing to roll back to.
            if (!Missing) {
                LogText(TrackRecordsUpdateLog, QStringLiteral("creating backup..."));
                SaveRollbackFile(QChar(ROLLBACK_FASTEST_TIMES), Selected);
            }
        };
        // On a failed write the lists are not reloaded and no backup copy is made.
        if (!WriteFastestTimesFile(FileName, Lines, KeepOld)) {
            Finish();
            return;
        }
        LogText(TrackRecordsUpdateLog, QStringLiteral("Closing new Fastest Times Listings file"));
        LoggingCopyToLogFile(FileName);
        CopyFileToBackupDataArea(QChar(ROLLBACK_FASTEST_TIMES));
    } else {
        PrintPersonalBestsOf(*Job, FastestTimesDescription, Blocks);
    }
    // Read back from the file, so that lists and personal bests agree with it; records that
    // UpdateFTS had set only in the lists give way to the file's.
    LoadTrackRecords(true);
    Finish();
}

void FtsCreate()
{
    UpdateTrackRecords(QChar(TRACK_RECORDS_CREATE), nullptr);
    // Set here because creating returns before the reload that would otherwise set it.
    TrackRecordsLoaded = true;
}

void UpdateFTS(const TResizeRunRace& Race)
{
    if (LivePreferences == nullptr || LivePreferences->SelectedTrackRecordsPBs == 0)
        return;
    // GetRecordClass takes a pointer that is not const, hence the cast.
    TResizeRunRace* Held = const_cast<TResizeRunRace*>(&Race);
    const TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    for (int Car = 1; Car <= TrackRecordsMaximumCars(); ++Car) {
        if (TrimText(Cars.Name.GetValue(Car)).isEmpty())
            continue;
        const uint16_t Entry = ResultsCall::GetRecordClass(Held, 0, 0, uint16_t(Car), true, true);
        if (Entry == 0)
            continue;
        const int32_t Laps = Cars.LapsDone.GetValue(Car);
        const int32_t Time = Cars.FinalTime.GetValue(Car);
        // Each car is measured against what the cars before it have just set: with 24 laps for car
        // 1 and 25 for car 2 in the same class, the entry ends with car 2. An equal result leaves
        // the holder in place.
        if (!IsBetterResult(Laps, Time, TrackRecordLaps->GetValue(Entry), TrackRecordTimes->GetValue(Entry)))
            continue;
        // These values change together, so that holder, result, date and layout of an entry belong
        // to the same race.
        TrackRecordDurations->SetValue(Entry, Race.Rtime);
        TrackRecordHolders->SetValue(Entry, Cars.Name.GetValue(Car));
        TrackRecordLaps->SetValue(Entry, Laps);
        TrackRecordTimes->SetValue(Entry, Time);
        TrackRecordDates->SetValue(Entry, Race.Time);
        TrackRecordLayouts->SetValue(Entry, TrackRecordsBlankLayout(Race.Layout));
    }
}
