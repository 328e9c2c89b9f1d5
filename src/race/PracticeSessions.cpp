/*
 * Saves the running practice as a text file, reads such files back, lists them for the chooser and
 * prints them; it also sorts the classes of a controlled practice and puts an added car on the
 * screen. A file holds a version line, a heading line and then two lines per car: its identity,
 * and its crossing times in seconds closed by an end mark. In memory a car's crossings fill its
 * row from column 0, and a lap is the difference between two neighbours. Several sessions are
 * printed together by merging them into one race table, and only the first load may clear that
 * table.
 */
#include "race/PracticeSessions.h"

#include "decoder/PassingBuffer.h"
#include "decoder/TransponderMatching.h"
#include "kit/tvCommaText.h"
#include "kit/tvCommon.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvStringGrid.h"
#include "kit/tvTextFile.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/BackupDataArea.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RaceCodes.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "output/ColumnWidths.h"
#include "output/PrintJob.h"
#include "progression/DataFileDescriptions.h"
#include "progression/DriverRaceRows.h"
#include "progression/RaceResultFile.h"
#include "race/PracticeBestLaps.h"
#include "race/PracticeGrids.h"
#include "race/PassingIntake.h"
#include "race/PracticeSessionForm.h"
#include "race/RaceGridRefresh.h"
#include "race/RaceState.h"
#include "race/RaceView.h"
#include "results/FrequencyClash.h"
#include "setup/ArrangeDrivers.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace {

const QString UnitName = QStringLiteral("PracticeSessions");
// The end of a run of times as the file holds it, in milliseconds.
// The print columns: a gap after the widest value of a column, the two time columns' width, the
// distance between laps and the last column a lap may start at before the row wraps.
constexpr int ColumnGap = 2;
constexpr int TimeColumnWidth = 12;
constexpr int LapColumnWidth = 10;
constexpr int PracticeSessionsLastLapColumn = 120;
constexpr QChar FontHeading = u'H';
constexpr QChar FontDetail = u'D';
constexpr QChar FontBold = u'B';

// RacePreferences may be null, and the live preferences then stand in, so callers need no check of
// their own.
const TPreferences& PracticeSessionsSettings() { return RacePreferences ? *RacePreferences : *LivePreferences; }

// Adds the car block when the race has none, so that a load or a copy can fill an empty race.
TResizeRunRaceDriver& PracticeSessionsCarsOf(TResizeRunRace& Race)
{
    if (Race.Drivers.empty())
        Race.Drivers.push_back(std::make_unique<TResizeRunRaceDriver>());
    return *Race.Drivers[0];
}

// The save and the chooser's list share this name; the list uses it to leave out the running
// practice's own file.
QString OpenPracticeFileName()
{
    return PracticeSessionsMain + QLatin1Char(' ') + RaceRun.PracticeSessionStamp + PracticeSessionsExt;
}

// The file this save writes; empty when there is none.
QString SaveFileName(bool Final, bool Controlled)
{
    // A controlled practice takes the name of the next result file, and its interim saves differ
    // only in the extension. An open practice ignores Final: each of its saves goes to the one
    // file named after its stamp.
    if (Controlled) {
        QString FileName;
        if (!GetNextAvailableResultFile(false, FileName))
            return QString();
        return Final ? FileName : ChangeExtension(FileName, InterimResultExt);
    }
    return JoinPath(PracticeSessionsFolderInUse(), OpenPracticeFileName());
}

// The heading of the running session's file: its class and round, or the open practice's stamp.
QStringList SaveHeading(bool Controlled)
{
    // LoadPracticeSession takes the first item as the race's name and the second, when there is
    // one, as its round; an open practice writes no round.
    if (!Controlled)
        return {RaceRun.PracticeSessionStamp};
    const int Row = OverallRaces->RacePointer.GetValue(OverallRaceNumber);
    return {RaceData->Name.GetValue(Row), QString::number(CurrentRunRace->RndNo)};
}

// The first car of Cars (1 to its last named car) that the car read stands for: the same
// transponder, and for a keyed-in car (number 0) also the same name.
int MergedCar(const TResizeRunRaceDriver& Cars, int32_t Transponder, const QString& Name)
{
    const int Last = Cars.Name.GetLength();
    for (int Car = 1; Car <= Last; ++Car) {
        if (Cars.AMBrc.GetValue(Car) != Transponder)
            continue;
        if (Transponder != 0 || TrimUpper(Cars.Name.GetValue(Car)) == TrimUpper(Name))
            return Car;
    }
    // Without a match the row after the last named car is returned, so the caller appends a new
    // car there.
    return Last + 1;
}

// Where a merged run starts: one past the last end marker of the row, so that the runs read
// before stay whole and a lap never spans two runs.
int MergeStartColumn(const TResizeLongintX2& Times, int Car)
{
    // A row of 5000, 25000, -1, 0 has its last marker in column 2, so the new run starts in column
    // 3. A row of 5000, 25000, 0 has no marker, and the run goes on in column 2, the first free
    // one.
    int LastMarker = -1;
    int Column = 0;
    for (; Times.GetValue(Car, Column) != 0; ++Column)
        if (Times.GetValue(Car, Column) < 0)
            LastMarker = Column;
    return LastMarker >= 0 ? LastMarker + 1 : Column;
}

// One car's times line into row Car from column Start; the bests follow each passing. False
// when an item is not a number (the times before it stay).
bool ReadTimes(const QStringList& Items, TResizeRunRaceDriver& Cars, int Car, int Start, int N)
{
    TResizeLongintX2& Times = Cars.RaceTimes;
    int c = Start;
    bool Read = true;
    for (const QString& Item : Items) {
        double Seconds = 0;
        try {
            Seconds = ParseDecimal(Item);
        } catch (const EConvertError&) {
            Read = false;
            break;
        }
        // The end mark normally stops the loop here. The test is written as a negation so that a
        // NaN, which compares false with everything, would stop it too.
        if (!(Seconds > 0))
            break;
        // Past what a time in milliseconds can hold: as damaged as a word.
        if (Seconds * 1000 > double(std::numeric_limits<int32_t>::max())) {
            Read = false;
            break;
        }
        // Rounding matters because a decimal such as 12.345 has no exact double: its product with
        // 1000 could fall a hair short, and plain truncation would lose a millisecond.
        Times.SetValue(Car, c, int32_t(std::llround(Seconds * 1000)));
        // The call is given only the column, so the time has to be in the row first. N is the
        // number of laps the best run of laps is taken over.
        TakePracticeCrossing(Cars, Car, c, N);
        ++c;
    }
    // The run is closed on every way out of the loop, also after a damaged item, because
    // MergeStartColumn looks for this marker when another session is added to the row.
    Times.SetValue(Car, c, -1);
    return Read;
}

// The class and name of the entry that holds Transponder; false when none does.
bool FindEntryOfTransponder(int32_t Transponder, int32_t CarId, QString& Name, QString& Class)
{
    TCriticalDataType Record;
    Record.Data = Transponder;
    Record.CarId = CarId;
    TTransponderMatch Match;
    FindMatchAMBrc(Record, QChar(TRANSPONDER_FIND_ENTRIES), 0, false, Match);
    // Any other kind of match counts as none, and Name and Class then stay as the caller had them.
    if (Match.Kind != QChar(MATCH_ENTRY))
        return false;
    Name = RaceEntries->Name.GetValue(Match.Race, Match.Driver);
    Class = RaceData->Name.GetValue(Match.Race);
    return true;
}

// The seconds of a best time in the printout, "None" without one.
QString PrintedBest(int32_t Milliseconds)
{
    const QString Text = Milliseconds == NO_LAP_TIME ? QStringLiteral("None")
                                                     : QLocale().toString(Milliseconds / 1000.0, 'f', 3);
    return Text.rightJustified(TimeColumnWidth);
}

QString PrintedLap(int32_t Milliseconds) { return QLocale().toString(Milliseconds / 1000.0, 'f', 3); }

// The running open practice as the printout takes it; false when the screen has no cars.
bool CopyCurrentSession(TResizeRunRace& Print)
{
    // Drivers is tested before its first element is read; a race without a car block counts as a
    // screen without cars.
    if (!CurrentRunRace || RaceView() == nullptr || CurrentRunRace->Drivers.empty())
        return false;
    const TResizeRunRaceDriver& From = *CurrentRunRace->Drivers[0];
    const int Last = From.Name.GetLength();
    if (Last == 0)
        return false;
    TResizeRunRaceDriver& To = PracticeSessionsCarsOf(Print);
    for (int Car = 1; Car <= Last; ++Car) {
        To.Name.SetValue(Car, From.Name.GetValue(Car));
        To.AMBrc.SetValue(Car, From.AMBrc.GetValue(Car));
        To.AMBrcCarId.SetValue(Car, From.AMBrcCarId.GetValue(Car));
        // The class moves from PracticeClass to Club because LoadPracticeSession keeps a file's
        // class in Club, and PrintedCars filters on that field for both sources.
        To.Club.SetValue(Car, From.PracticeClass.GetValue(Car));
        const int Laps = From.LapsDone.GetValue(Car);
        To.LapsDone.SetValue(Car, Laps);
        // A car with 3 laps has 4 crossings, in columns 0 to 3, so the end mark below goes to
        // column 4. With it in place, a file merged later starts its own run behind these times.
        for (int Column = 0; Column <= Laps; ++Column)
            To.RaceTimes.SetValue(Car, Column, From.RaceTimes.GetValue(Car, Column));
        To.RaceTimes.SetValue(Car, Laps + 1, TIMES_END_MARK);
        To.FinalTime.SetValue(Car, From.FinalTime.GetValue(Car));
        To.ManualTimes.SetValue(Car, 0.0);
        // The bests are copied instead of worked out again, as the running session has already
        // kept them.
        To.BestLap.SetValue(Car, From.BestLap.GetValue(Car));
        To.BestLapNo.SetValue(Car, From.BestLapNo.GetValue(Car));
        To.BestLapsConsecutive.SetValue(Car, From.BestLapsConsecutive.GetValue(Car));
        To.BestLapsNonConsecutive.SetValue(Car, From.BestLapsNonConsecutive.GetValue(Car));
    }
    return true;
}

// Which of the print race's cars are printed, in print order.
std::vector<int> PrintedCars(const TResizeRunRaceDriver& Cars, bool AllLaps, const QString& ClassName, int32_t TxNumber)
{
    // Car numbers start at 1, so the list is filled from 1 and not from 0.
    std::vector<int> Order(size_t(Cars.Name.GetLength()));
    std::iota(Order.begin(), Order.end(), 1);
    // Only a best-laps printout is ranked, by the best run of consecutive laps. The stable sort
    // leaves cars with equal times in table order; with all laps printed, table order is kept
    // throughout.
    if (!AllLaps)
        std::stable_sort(Order.begin(), Order.end(), [&Cars](int a, int b) {
            return Cars.BestLapsConsecutive.GetValue(a) < Cars.BestLapsConsecutive.GetValue(b);
        });
    const QString Class = TrimUpper(ClassName);
    std::vector<int> Printed;
    for (int Car : Order) {
        // A transponder number outranks the class: when it is set the class is not tested at all,
        // so a driver chosen by number is printed whatever class his car was saved under.
        if (TxNumber != 0 && Cars.AMBrc.GetValue(Car) != TxNumber)
            continue;
        if (TxNumber == 0 && !Class.isEmpty() && TrimUpper(Cars.Club.GetValue(Car)) != Class)
            continue;
        Printed.push_back(Car);
    }
    return Printed;
}

// The printout of the print race: headings and a row per printed car.
void PrintCars(TPrintSystem& Job, const TResizeRunRace& Race, bool AllLaps, const QString& ClassName, int32_t TxNumber)
{
    const TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    const QChar Method = PracticeSessionsSettings().RaceInputMethod;
    const int N = int(PracticeSessionsSettings().PracticeSortLapsNo);
    const std::vector<int> Printed = PrintedCars(Cars, AllLaps, ClassName, TxNumber);

    QStringList Headings = {QStringLiteral("Driver's Name"), QStringLiteral("MyLaps Number"), QStringLiteral("Class"),
                            QStringLiteral("Best Lap"), QStringLiteral("Best Lap(s): (%1)").arg(N)};
    QList<QStringList> Rows;
    for (int Car : Printed)
        Rows.append({Cars.Name.GetValue(Car),
                     TransponderNumberText(Method, Cars.AMBrc.GetValue(Car), Cars.AMBrcCarId.GetValue(Car)),
                     Cars.Club.GetValue(Car), PrintedBest(Cars.BestLap.GetValue(Car)),
                     PrintedBest(Cars.BestLapsConsecutive.GetValue(Car))});
    // Each column starts after the widest value printed in the one before it.
    QList<int> Columns = {0};
    for (int Column = 0; Column + 1 < Headings.size(); ++Column) {
        QStringList Values = {Headings[Column]};
        for (const QStringList& Row : Rows)
            Values.append(Row[Column]);
        // If the widest text of the first column takes 18 cells, the second starts at 18 + 2 = 20.
        // The heading is measured with the values, so a long heading also widens its column.
        Columns.append(Columns.last() + PrintedTextsCells(Values, FontDetail) + ColumnGap);
    }
    // The last fixed column is measured apart from the others because what follows it is not a
    // column of Rows but the start of the laps.
    QStringList Values = {Headings.last()};
    for (const QStringList& Row : Rows)
        Values.append(Row.last());
    const int FirstLapColumn = Columns.last() + PrintedTextsCells(Values, FontDetail) + ColumnGap;
    // Added only after the measuring, so this heading has no entry in Columns; the loop below sees
    // that its index is past the end and prints it at FirstLapColumn.
    if (AllLaps)
        Headings.append(QStringLiteral("All Driver Laps"));

    for (int i = 0; i < Headings.size(); ++i)
        Job.Print(i < Columns.size() ? Columns[i] : FirstLapColumn, FontBold, Headings[i], false, PRINT_AS_IS);
    Job.Print(PRINT_NEW_LINE, FontDetail, QString(), false, PRINT_AS_IS);
    for (int r = 0; r < Rows.size(); ++r) {
        for (int i = 0; i < Rows[r].size(); ++i)
            Job.Print(Columns[i], FontDetail, Rows[r][i], false, PRINT_AS_IS);
        if (AllLaps) {
            // Rows was filled in the order of Printed, so both have the same index; the car number
            // is needed again to reach the crossing times.
            const int Car = Printed[size_t(r)];
            int Column = FirstLapColumn;
            // Crossing j ends lap j, so the loop starts at 1 and subtracts the crossing before:
            // 5000, 25000, 46500 prints 20.000 and 21.500. It stops at the first value below 1.
            for (int j = 1; Cars.RaceTimes.GetValue(Car, j) >= 1; ++j) {
                // From column 85 laps start at 85, 95, 105 and 115; the next would be at 125, so
                // it wraps back to 85. The second condition covers fixed columns so wide that
                // FirstLapColumn itself is past the limit: the first lap then stays on the car's
                // own line instead of leaving a blank one.
                if (Column > PracticeSessionsLastLapColumn && Column > FirstLapColumn) {
                    Job.Print(PRINT_NEW_LINE, FontDetail, QString(), false, PRINT_AS_IS);
                    Column = FirstLapColumn;
                }
                Job.Print(Column, FontDetail, PrintedLap(Cars.RaceTimes.GetValue(Car, j) - Cars.RaceTimes.GetValue(Car, j - 1)), false, PRINT_AS_IS);
                Column += LapColumnWidth;
            }
        }
        Job.Print(PRINT_NEW_LINE, FontDetail, QString(), false, PRINT_AS_IS);
        Job.Print(PRINT_PAGE_BREAK_HINT, FontDetail, QString(), false, PRINT_AS_IS);
    }
}

// The numbered session file of the meeting with Number.
QString NumberedPracticeFile(uint16_t Number)
{
    return PracticeSessionsMain + NumberToFileCode(Number) + PracticeSessionsExt;
}

QStringList SessionFileNames(const QString& Folder)
{
    // Sorted by name, which is also the order in which a class printout merges the files.
    return QDir(Folder).entryList({PracticeSessionsMain + QLatin1Char('*') + PracticeSessionsExt}, QDir::Files,
                                  QDir::Name);
}

} // namespace

// Open practice saves, the chooser's list and the printing all take their folder from here, so a
// session saved under one setting is looked for in the same place.
QString PracticeSessionsFolderInUse()
{
    if (PracticeSessionsSettings().OptionsGoKartRental)
        return JoinPath(VersionDataArea, GoKartRentalsFolder);
    return MeetingPracticeFolder();
}

QString PracticeTimeText(int64_t Milliseconds)
{
    // Whole milliseconds in integers, so that no session is too long for its last digit.
    const QString Sign = Milliseconds < 0 ? QStringLiteral("-") : QString();
    // The sign is split off first because -1 / 1000 is 0 in integers and would lose its minus: -1
    // becomes -0.001, and 61005 becomes 61.005 with the zeros filled in.
    const int64_t Magnitude = Milliseconds < 0 ? -Milliseconds : Milliseconds;
    return Sign + QString::number(Magnitude / 1000) + QLatin1Char('.')
        + QStringLiteral("%1").arg(Magnitude % 1000, 3, 10, QLatin1Char('0'));
}

void WritePracticeSessionFile(const QString& FileName, const TResizeRunRace& Race, const QStringList& Heading,
                              QChar InputMethod)
{
    const QString Folder = QFileInfo(FileName).absolutePath();
    // Cleared so that an old error code is not reported for this folder; if the call fails without
    // setting one, EIO is used instead.
    errno = 0;
    if (!QDir().mkpath(Folder)) {
        const int Errno = errno != 0 ? errno : EIO;
        throw EInOutError(QStringLiteral("cannot make the folder ") + Folder, IOErrorCodeFromErrno(Errno, IO_ACCESS_DENIED, Folder),
                          SystemErrorText(Errno));
    }
    // The race must have a car block: at() throws std::out_of_range when it has none.
    const TResizeRunRaceDriver& Cars = *Race.Drivers.at(0);
    SafeWriteTextFile(FileName, [&](TTextFile& File) {
        File.WriteLine(CommaTextJoin({ExeVersion + QLatin1Char('.') + ExeRelease}));
        File.WriteLine(CommaTextJoin(Heading));
        const int Last = Cars.Name.GetLength();
        // Each car gets exactly two lines, even without a name or times, because the load reads
        // them in pairs; a car without times has just the end mark on its second line.
        for (int Car = 1; Car <= Last; ++Car) {
            File.WriteLine(CommaTextJoin(
                {Cars.Name.GetValue(Car),
                 TransponderNumberText(InputMethod, Cars.AMBrc.GetValue(Car), Cars.AMBrcCarId.GetValue(Car)),
                 Cars.PracticeClass.GetValue(Car)}));
            QStringList Times;
            // Stops at the first value that is not above zero, so the stored end mark is not
            // written as a time; the file's own mark is added after the loop.
            for (int Column = 0; Cars.RaceTimes.GetValue(Car, Column) > 0; ++Column)
                Times.append(PracticeTimeText(Cars.RaceTimes.GetValue(Car, Column)));
            Times.append(PracticeTimeText(TIMES_END_MARK));
            File.WriteLine(CommaTextJoin(Times));
        }
    });
}

bool SavePracticeSession(bool Final, bool Controlled, QString* Failure, const QString& Folder)
{
    const TPreferences& P = PracticeSessionsSettings();
    ++RaceRun.PracticeSaveCounter;
    // With a setting of 3, two calls return here and the third writes and starts the count again.
    // A result of true therefore means that nothing failed, not that a file was written. A final
    // save never waits.
    if (!Final && RaceRun.PracticeSaveCounter < P.SavePracticeSessionsEvery)
        return true;
    RaceRun.PracticeSaveCounter = 0;
    QString FileName = SaveFileName(Final, Controlled);
    // Folder replaces only the directory; the file keeps the name that the kind of practice gave
    // it.
    if (!Folder.isEmpty() && !FileName.isEmpty())
        FileName = JoinPath(Folder, QFileInfo(FileName).fileName());
    try {
        // A missing name or race is thrown as a write error, so it takes the same path to the log
        // and the operator as a disk failure.
        if (FileName.isEmpty() || !CurrentRunRace)
            throw EInOutError(QStringLiteral("no file name"), 0, QStringLiteral("No meeting folder is set"));
        WritePracticeSessionFile(FileName, *CurrentRunRace, SaveHeading(Controlled), P.RaceInputMethod);
    } catch (const EInOutError& Error) {
        LogText(UnitName, Error.Message());
        const QString Text = WriteFailureText(QStringLiteral("Unable to save practice session to: ") + FileName, Error);
        // A caller that passes Failure gets the text and has to report it; nothing is shown from
        // here in that case.
        if (Failure != nullptr) {
            *Failure = Text;
        } else if (RaceRun.PracticeSaveWrites.Failed(FileName)) {
            // Told once, in a box that leaves the session running: a disk that stays unwritable
            // must not hold every later passing. The file is written again at the next save.
            AddStatusBarMessage(Text, QString());
            RaceOperator().ShowNotice(Text + PracticeSaveFailedText);
        }
        return false;
    }
    if (RaceRun.PracticeSaveWrites.Succeeded())
        AddStatusBarMessage(QStringLiteral("Saved practice session to: ") + FileName, QString());
    // Reached only after the write has succeeded, so neither copy is taken of a failed save.
    LoggingCopyToLogFile(FileName);
    CopyFileToBackupDataArea(QLatin1Char('R'), FileName);
    return true;
}

bool LoadPracticeSession(TResizeRunRace& Race, const QString& FileName, bool Merge, bool Rescan)
{
    LogText(UnitName, QStringLiteral("LoadPracticeSession, ") + FileName);
    // A plain load starts from an empty race, and a merging one keeps the cars already there. The
    // clearing comes before the file is opened, so a plain load that fails does not leave the
    // former session behind.
    if (!Merge) {
        Race.Clear();
        Race.Name.clear();
        Race.RndNo = 0;
    }
    TResizeRunRaceDriver& Cars = PracticeSessionsCarsOf(Race);
    TTextFile File;
    try {
        File.OpenRead(FileName, TFileKind::Practice);
    } catch (const EInOutError&) {
        RaceOperator().ShowError(QStringLiteral("Error opening practice session: \r\n") + FileName);
        return false;
    }
    const int N = int(PracticeSessionsSettings().PracticeSortLapsNo);
    QString Report;
    bool BadTimesShown = false;
    try {
        const QString Version = CommaTextSplit(File.ReadLine()).value(0);
        const TFileVersionVerdict Verdict = JudgeFileVersion(Version);
        // A damaged version line ends the load before any car is read, while a newer version is
        // only reported and the file is still read.
        if (Verdict == TFileVersionVerdict::Damaged) {
            RaceOperator().ShowError(
                QStringLiteral("The version line of this practice session is damaged, it is not read: \r\n") + FileName);
            return false;
        }
        if (Verdict == TFileVersionVerdict::Newer)
            TellNewerFileVersion(FileName, Version);
        const QStringList Heading = CommaTextSplit(File.ReadLine());
        // Name and round are replaced on a merging load too, so they describe the last file read;
        // the printing uses them for its heading right after each load.
        Race.Name = Heading.value(0);
        if (Heading.size() > 1)
            Race.RndNo = uint8_t(Heading[1].toInt());
        for (int d = 1; !File.Eof(); ++d) {
            const QStringList Identity = CommaTextSplit(File.ReadLine());
            const QString Name = Identity.value(0);
            const int32_t Transponder = CombinedNumberToTranNo(Identity.value(1));
            const int32_t CarId = CombinedNumberToCarId(Identity.value(1));
            // A plain load gives each pair of lines its own row by position, so a car listed twice
            // stays two rows. A merging load folds it into the row MergedCar finds.
            const int Car = Merge ? MergedCar(Cars, Transponder, Name) : d;
            // A row that holds only an end marker has no run to keep.
            const bool HadTimes = Cars.RaceTimes.GetValue(Car, 0) > 0;
            Cars.Name.SetValue(Car, Name);
            Cars.AMBrc.SetValue(Car, Transponder);
            Cars.AMBrcCarId.SetValue(Car, CarId);
            // When sessions are merged the first class found stays and a later file can only fill
            // an empty one, whereas the name is taken from the newest file each time.
            if (Cars.Club.GetValue(Car).isEmpty())
                Cars.Club.SetValue(Car, Identity.value(2));
            // A car without a name is always looked up among the entries, one without a class only
            // on a re-scan. A match replaces both name and class, and adds a line to the report.
            if (Cars.Name.GetValue(Car).isEmpty() || (Rescan && Cars.Club.GetValue(Car).isEmpty())) {
                QString EntryName, EntryClass;
                if (FindEntryOfTransponder(Transponder, CarId, EntryName, EntryClass)) {
                    Cars.Name.SetValue(Car, EntryName);
                    Cars.Club.SetValue(Car, EntryClass);
                    Report += QStringLiteral("\r\n") + EntryName + QStringLiteral(" in ") + EntryClass;
                }
            }
            int Start = 0;
            // Decided from HadTimes, which was read before anything was written to the row: a car
            // with times gets its new run behind the old ones, any other starts in column 0.
            if (Merge && HadTimes) {
                Start = MergeStartColumn(Cars.RaceTimes, Car);
            } else if (!Merge) {
                // Only a plain load resets the bests. In a merge they carry on, so they cover the
                // sessions read before as well.
                Cars.BestLap.SetValue(Car, NO_LAP_TIME);
                Cars.BestLapsConsecutive.SetValue(Car, NO_LAP_TIME);
                Cars.BestLapsNonConsecutive.SetValue(Car, NO_LAP_TIME);
                Cars.BestLapNo.SetValue(Car, 0);
            }
            // ReadTimes must stay on the left of the condition. It takes the car's second line
            // from the file, and if BadTimesShown could skip it, that line would be read as the
            // next car's identity.
            if (!ReadTimes(CommaTextSplit(File.ReadLine()), Cars, Car, Start, N) && !BadTimesShown) {
                RaceOperator().ShowError(QStringLiteral("Practice session times of ") + Name
                                         + QStringLiteral(" are damaged in: \r\n") + FileName);
                BadTimesShown = true;
            }
        }
    } catch (const EInOutError& Error) {
        // Cars read before the error stay in Race although false is returned.
        LogText(UnitName, Error.Message());
        RaceOperator().ShowError(QStringLiteral("Error opening practice session: \r\n") + FileName);
        return false;
    }
    if (Rescan) {
        if (Report.isEmpty())
            ShowMeetingNotice(41, QString());
        else
            ShowMeetingNotice(19, Report);
    }
    return true;
}

bool PracticeSessionFilesExist() { return !SessionFileNames(PracticeSessionsFolderInUse()).isEmpty(); }

QList<TPracticeSessionEntry> PracticeSessionEntries(const TPracticeChooserOptions& Options)
{
    QList<TPracticeSessionEntry> Entries;
    const QStringList Files = SessionFileNames(PracticeSessionsFolderInUse());
    // Without a file on disk the list stays empty, even while an open practice is running and was
    // asked for.
    if (Files.isEmpty())
        return Entries;
    const bool Current = Options.contains(QLatin1Char('U')) && RaceRunningState == RUNNING_OPEN_PRACTICE;
    const QString Running = Current ? OpenPracticeFileName() : QString();
    for (const QString& File : Files) {
        // The running practice's own file is left out because the entry put first below already
        // stands for it; otherwise the same laps could be chosen twice.
        if (Current && File.compare(Running, Qt::CaseInsensitive) == 0)
            continue;
        // A numbered file shows its code and the class and round it holds; any other its name.
        if (File.size() > PracticeSessionsMain.size() + PracticeSessionsExt.size() + 2) {
            Entries.append({File, File});
        } else {
            // At most two characters are left here between the fixed start of the name and the
            // extension, and they are read as the number's code.
            const uint16_t Number = FileCodeToNumber(File);
            Entries.append({NumberToFileCode(Number) + QStringLiteral(": ")
                                + GetDataFileDescription(QLatin1Char('P'), Number),
                            File});
        }
    }
    std::stable_sort(Entries.begin(), Entries.end(), [](const TPracticeSessionEntry& a, const TPracticeSessionEntry& b) {
        return a.Text.compare(b.Text, Qt::CaseInsensitive) < 0;
    });
    // Added after the sort, so it stays first whatever its text is. PrintPracticeSession needs it
    // there, as it looks for the running session only in the first place before copying it.
    if (Current)
        Entries.prepend({CurrentPracticeSession, QString()});
    return Entries;
}

QList<TPracticeDriverEntry> PracticeDriverEntries()
{
    // An empty class with number 0 passes every car in PrintedCars.
    QList<TPracticeDriverEntry> Entries = {{QStringLiteral("All Classes"), QString(), 0}};
    QStringList Seen;
    for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row) {
        const QString Class = RaceData->Name.GetValue(Row);
        // Names are compared trimmed and in upper case, so a class spread over several rows is
        // listed once. Controlled practice rows are left out of this part of the list.
        if (TrimText(Class).isEmpty() || RaceData->ControlPractice.GetValue(Row) || Seen.contains(TrimUpper(Class)))
            continue;
        Seen.append(TrimUpper(Class));
        Entries.append({Class, Class, 0});
    }
    for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row) {
        const QString Class = RaceData->Name.GetValue(Row);
        for (int Slot = 1; Slot <= RaceEntries->Name.GetLength(Row); ++Slot) {
            const QString Name = RaceEntries->Name.GetValue(Row, Slot);
            if (TrimText(Name).isEmpty())
                continue;
            const int32_t Transponder = RaceEntries->AMBrc.GetValue(Row, Slot);
            // Each entry gets its own line, so a driver entered in two classes appears twice, and
            // the text shows number and class to tell the lines apart.
            Entries.append({Name + QLatin1Char(' ') + QString::number(Transponder) + QLatin1Char(' ') + Class, Class,
                            Transponder});
        }
    }
    return Entries;
}

TPracticeChoice WhatPracticeSession(const TPracticeChooserOptions& Options)
{
    LogText(QStringLiteral("WhatPracticeSession"), QStringLiteral("WhatPracticeSession, ") + Options);
    // Nothing is shown here when no file exists; PrintPracticeSession gives the notice when it
    // gets a choice without files.
    if (!PracticeSessionFilesExist())
        return {};
    const QList<TPracticeSessionEntry> Sessions = PracticeSessionEntries(Options);
    if (Sessions.isEmpty()) {
        ShowMeetingNotice(40, QString());
        return {};
    }
    // The driver list goes through all entries, so it is built only when the options ask for it;
    // otherwise an empty list is passed.
    return RaceOperator().AskPracticeSessions(Options, Sessions,
                                              Options.contains(QLatin1Char('C')) ? PracticeDriverEntries()
                                                                                 : QList<TPracticeDriverEntry>());
}

void PrintPracticeSession(QChar Mode, uint16_t ClassRow)
{
    LogText(UnitName, QStringLiteral("PrintPracticeSession, ") + Mode);
    const TPreferences& P = PracticeSessionsSettings();
    TPracticeChoice Choice;
    QString Title = QStringLiteral("Practice Session");
    // The three modes differ only in how the choice is filled: one numbered file with the laps set
    // by the preferences, all files of the folder narrowed to one class, or whatever the operator
    // selects. From there on they share the same path.
    if (Mode == QChar(PRACTICE_PRINT_SAVED)) {
        Choice.Files = {NumberedPracticeFile(PracticeSaveNumber)};
        Choice.AllLaps = P.AutoPracticeAllLaps;
        Title = RaceData->Name.GetValue(OverallRaces->RacePointer.GetValue(OverallRaceNumber));
    } else if (Mode == QChar(PRACTICE_PRINT_CLASS)) {
        Choice.Files = SessionFileNames(PracticeSessionsFolderInUse());
        Choice.ClassName = RaceData->Name.GetValue(ClassRow);
    } else {
        // The letters ask for several sessions, the driver list, the choice of laps and the
        // running session. The re-scan box is not asked for, which fits the fixed false given to
        // the load below.
        Choice = WhatPracticeSession(QStringLiteral("MCBU"));
        if (Choice.Files.isEmpty()) {
            ShowMeetingNotice(40, QString());
            return;
        }
    }
    if (Choice.Files.isEmpty())
        return;

    TResizeRunRace Print;
    // The running session is copied before the loop because the files after it are merged into the
    // same table. This holds only while it is the first choice: a file in first place is loaded
    // without merging and clears Print.
    if (Choice.Files.first() == CurrentPracticeSession && !CopyCurrentSession(Print))
        return;
    std::unique_ptr<TPrintSystem> Job = PrintSystemCreate(Title, LivePreferences->PrinterDestinationAll, Title, false);
    if (!Job)
        return;
    const QString Folder = PracticeSessionsFolderInUse();
    for (int i = 0; i < Choice.Files.size(); ++i) {
        if (Choice.Files[i] == CurrentPracticeSession) {
            Job->Print(PRINT_CONTINUE, FontHeading, QStringLiteral("Includes data from currently running session"), false, PRINT_AS_IS);
        } else {
            // The index decides the merge: the first file clears the table and each later one adds
            // to it.
            LoadPracticeSession(Print, JoinPath(Folder, Choice.Files[i]), i > 0, false);
            Job->Print(PRINT_CONTINUE, FontHeading, QStringLiteral("Includes data from session: ") + Print.Name + QStringLiteral(" Round ")
                           + QString::number(Print.RndNo), false, PRINT_AS_IS);
        }
        // The line ends in the heading's own font: a line feed of the smaller detail font would
        // leave the column headings printed over the lower part of this line.
        Job->Print(PRINT_NEW_LINE, FontHeading, QString(), false, PRINT_AS_IS);
    }
    // Printed once after the loop, so a car that took part in several sessions has a single row
    // with its bests over all of them.
    PrintCars(*Job, Print, Choice.AllLaps, Choice.ClassName, Choice.TxNumber);
    Job->PrinterClose(true);
}

void AutoSortPracticeClasses()
{
    const TPreferences& P = *LivePreferences;
    const int Row = OverallRaces->RacePointer.GetValue(OverallRaceNumber);
    // The sort runs only when the preference is on and the current race is a controlled practice
    // restricted to chosen classes, because the loop below depends on that selection.
    if (!P.AutoPracticeSort || !RaceData->ControlPractice.GetValue(Row) || !RaceData->RestrictControlPractice.GetValue(Row))
        return;
    QStringList Sorted;
    for (int k = 1; k <= RaceData->Name.GetLength(); ++k) {
        if (!RaceData->RacesInControlPractice.GetValue(Row, k) || RaceData->ControlPractice.GetValue(k))
            continue;
        const QString Class = TrimUpper(RaceData->Name.GetValue(k));
        // Rows with the same name count as one class, so ArrangeDrivers runs once for it, with the
        // first such row.
        if (Class.isEmpty() || Sorted.contains(Class))
            continue;
        Sorted.append(Class);
        ArrangeDrivers(uint16_t(k), QChar(ArrangeByControlledPractice), 1, 2, true);
    }
}

namespace {
// The class of the entry a car was taken from (its name and transponder), as a first crossing
// would give it; the practice's unknown class when no entry matches.
QString AddedPracticeCarClass(int Car)
{
    const TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
    const QString Name = D.Name.GetValue(Car);
    // Name and transponder must both be equal, and the first match wins: a driver entered in two
    // classes with the same number gets the class of the lower row.
    for (int Row = 1; Row <= RaceEntries->Name.GetLength(); ++Row)
        for (int Slot = 1; Slot <= RaceEntries->Name.GetLength(Row); ++Slot)
            if (RaceEntries->Name.GetValue(Row, Slot) == Name && RaceEntries->AMBrc.GetValue(Row, Slot) == D.AMBrc.GetValue(Car))
                return RaceData->Name.GetValue(Row);
    return PracticeClassNotFound;
}
} // namespace

void ShowAddedPracticeCar(int Car)
{
    LogEnter(QStringLiteral("ShowAddedPracticeCar"));
    if (CurrentRunRace == nullptr || Car < 1)
        return;
    CheckIfClash(-1, nullptr);
    if (RaceView() != nullptr) {
        TtvTextCells& Grid = RaceView()->RaceCells();
        // Two rows a car under the heading row.
        if (Grid.RowCount() < 2 * Car + 1) {
            // Car 5 needs 2 * 5 + 1 = 11 rows. The grid is only ever enlarged here, since a lower
            // car number must not cut off the rows of cars below it, and the row heights are set
            // again for the new rows.
            Grid.SetRowCount(2 * Car + 1);
            SetRaceGridRowHeights();
        }
        DisplayDriverRaceRows(CurrentRunRace, uint16_t(Car), uint16_t(Car), false, false,
                              RacePreferences != nullptr ? *RacePreferences : *LivePreferences, Grid);
    }
    // On the practice screen at once, not only from his first lap.
    if (RacePreferences != nullptr && IsPracticeSession(RaceSessionKind))
        ShowNewPracticeCar(Car, AddedPracticeCarClass(Car));
    // Done last, so that the opened windows are refreshed after the car's rows and class are in
    // place.
    if (TRaceView* View = RaceView())
        View->RefreshOpenedWindows();
}
