/*
 * Converts fastest-times data between file lines and records, and ranks the records. Reading
 * follows a fixed order: ReadHeading once, then ReadClassLine and ReadBlockBody in turn until
 * ReadClassLine gives false. ReadBlockBody hands each record line to ParseRecordLine, and
 * FastestTimesBlockLines writes records through RecordLineText; both sides use IsBestLapSeconds to
 * decide whether a best lap exists. Damage is raised as an exception with file name and line
 * number, so lines must be taken through the reader's own ReadLine, which keeps the count.
 */
#include "results/FastestTimesFile.h"

#include "kit/tvCommaText.h"
#include "kit/tvCommon.h"
#include "kit/tvDateTime.h"
#include "kit/tvExceptions.h"
#include "kit/tvTextFile.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/DataFileItems.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/Rollback.h"
#include "model/RunRaceTables.h"

#include <algorithm>
#include <cmath>

namespace {

// A layout letter is the layout's number plus 64: "A" is layout 1.
constexpr int LayoutLetterOffset = 64;

// Ok is set afresh on each call, so it must be tested before the next parse. The text check comes
// first; toInt then clears Ok for digits that overflow, such as 3000000000.
int32_t ParseWhole(const QString& Text, bool& Ok)
{
    const QString Trimmed = TrimText(Text);
    Ok = IsWholeNumberText(Trimmed);
    return Ok ? Trimmed.toInt(&Ok) : 0;
}

// Turns the conversion exception into a flag, so that ParseRecordLine can raise its own error with
// the file name and line.
double ParseSeconds(const QString& Text, bool& Ok)
{
    Ok = true;
    try {
        return ParseDecimal(TrimText(Text));
    } catch (const EConvertError&) {
        Ok = false;
        return 0;
    }
}

} // namespace

QString SelectedFastestTimesFile()
{
    const uint16_t Selected = LivePreferences ? LivePreferences->SelectedTrackRecordsPBs : 0;
    return Selected == 0 ? QString() : RollbackDataFile(QChar(ROLLBACK_FASTEST_TIMES), Selected);
}

// Unlike SelectedFastestTimesFile this gives a path even when nothing is selected, built with the
// code for 0.
QString FastestTimesTempFile()
{
    const uint16_t Selected = LivePreferences ? LivePreferences->SelectedTrackRecordsPBs : 0;
    return JoinPath(TempFiles, FastestTempMain + NumberToFileCode(Selected) + FastestTempExt);
}

QString FastestTimeText(double Seconds) { return QString::number(WritableDecimal(Seconds), 'f', 3); }

// Rounds instead of truncating because decimals such as 1.001 have no exact binary form, and the
// product may fall just below the whole millisecond.
int32_t SecondsToMilliseconds(double Seconds) { return int32_t(std::llround(Seconds * 1000.0)); }

bool IsBestLapSeconds(double Seconds)
{
    // Far above any lap: no need to round what would not fit.
    constexpr double NoLapSeconds = NO_LAP_TIME / 1000.0 + 1.0;
    // The limit lies one second above the "none yet" value, so that value still reaches
    // IsLapTimeSet and is judged there.
    return Seconds > 0 && Seconds < NoLapSeconds && IsLapTimeSet(std::llround(Seconds * 1000.0));
}

QString RecordDateText(const QString& Date)
{
    if (TrimText(Date) == NoBestLapDate)
        return NoBestLapDate;
    QString Result;
    ParseDateTimeText(QLatin1Char('O'), Date, Result);
    return Result;
}

QString LayoutDescription(QChar Layout)
{
    // "C" has code 67 and gives layout 3; a blank has code 32, gives -32 and fails the range check
    // below.
    const int Number = Layout.unicode() - LayoutLetterOffset;
    if (LivePreferences == nullptr || Number < 1 || Number > LivePreferences->TrackLayout.GetLength())
        return QString();
    return LivePreferences->TrackLayout.GetValue(Number);
}

QString LayoutLineText(QChar Layout)
{
    if (Layout == QLatin1Char(' ') || Layout.unicode() == 0)
        return QString();
    // The text starts with the comma, so ReadBlockBody reads it back as layout "," and the next
    // write gives the same line again.
    if (Layout < QLatin1Char('A') || Layout > QLatin1Char('Z'))
        return QStringLiteral(",Unknown Layout");
    return QString(Layout) + QLatin1Char(',') + LayoutDescription(Layout);
}

TFastestTimesRecord ParseRecordLine(const QString& Line, int Minimum, const QString& FileName, int LineNumber)
{
    const QStringList Items = CommaTextSplit(Line);
    if (Items.size() < Minimum)
        throw EFastestTimesLine(FileName, LineNumber, Line);
    // Lines may be shorter than six items when Minimum allows it; the items not there read as
    // empty.
    const auto Item = [&Items](int i) { return i < Items.size() ? Items[i] : QString(); };
    TFastestTimesRecord Record;
    bool Ok = true;
    Record.Name = Item(0);
    Record.Laps = ParseWhole(Item(1), Ok);
    // Guarded because ParseSeconds sets Ok afresh and would hide a failure in the laps.
    if (Ok)
        Record.Time = ParseSeconds(Item(2), Ok);
    if (!Ok)
        throw EFastestTimesLine(FileName, LineNumber, Line);
    Record.Date = Item(3);
    // A missing or blank best lap is no error: it keeps the 0 of a new record and is settled
    // below.
    if (Items.size() > 4 && !TrimText(Item(4)).isEmpty()) {
        Record.BestLap = ParseSeconds(Item(4), Ok);
        if (!Ok)
            throw EFastestTimesLine(FileName, LineNumber, Line);
    }
    // A best lap of 0 stands for none; keeping it as a number would let no lap ever improve it.
    // So does the race's "none yet" value, which a summary once wrote here as 999.999 seconds.
    if (!IsBestLapSeconds(Record.BestLap)) {
        Record.BestLap = 0;
        Record.BestLapDate = NoBestLapDate;
    } else {
        Record.BestLapDate = Item(5);
    }
    return Record;
}

QString RecordLineText(const TFastestTimesRecord& Record)
{
    // Best lap and date switch to their placeholders together, so a record without a lap cannot
    // carry an old date into the file.
    const bool HasBestLap = IsBestLapSeconds(Record.BestLap);
    return CommaTextJoin({Record.Name, QString::number(Record.Laps), FastestTimeText(Record.Time), Record.Date,
                          HasBestLap ? FastestTimeText(Record.BestLap) : NoBestLapText,
                          HasBestLap ? Record.BestLapDate : NoBestLapDate});
}

QString TFastestTimesReader::ReadLine()
{
    // Counted before the read, so LineNumber is that of the line just returned, starting at 1.
    ++FLineNumber;
    return FFile.ReadLine();
}

bool TFastestTimesReader::Eof() { return FFile.Eof(); }

void TFastestTimesReader::ReadHeading(QString& Version, QString& Description)
{
    if (Eof())
        throw EFastestTimesCut(FFileName, FLineNumber);
    const QString VersionLine = ReadLine();
    Version = HeadingLineVersion(VersionLine);
    if (JudgeFileVersion(Version) == TFileVersionVerdict::Damaged)
        throw EFastestTimesVersion(FFileName, FLineNumber, VersionLine);
    for (int Line = 2; Line <= 5; ++Line) {
        if (Eof())
            throw EFastestTimesCut(FFileName, FLineNumber);
        Description = ReadLine();
    }
    // A file just created ends after its description.
    if (!Eof())
        ReadLine();
}

bool TFastestTimesReader::ReadClassLine(QString& ClassName)
{
    if (Eof())
        return false;
    ClassName = ReadLine();
    // An empty line ends the list of blocks, even if more lines follow it.
    if (TrimText(ClassName).isEmpty())
        return false;
    if (Eof())
        throw EFastestTimesCut(FFileName, FLineNumber);
    return true;
}

void TFastestTimesReader::ReadBlockBody(TFastestTimesBlock& Block, int Minimum)
{
    // Read without an end check, because ReadClassLine has already made sure that a line follows
    // the class line.
    const QString DurationLine = ReadLine();
    bool Ok = true;
    Block.Duration = ParseWhole(DurationLine, Ok);
    if (!Ok)
        throw EFastestTimesLine(FFileName, FLineNumber, DurationLine);
    if (Eof())
        throw EFastestTimesCut(FFileName, FLineNumber);
    const QString LayoutLine = ReadLine();
    // Only the letter is kept; the description after it is looked up again in the live settings
    // when the block is written.
    Block.Layout = LayoutLine.isEmpty() ? QLatin1Char(' ') : LayoutLine[0];
    while (!Eof()) {
        const QString Line = ReadLine();
        if (IsEndOfSection(Line))
            return;
        if (TrimText(Line).isEmpty()) {
            // Older files end a block with an empty line and one more line of its own.
            if (!Eof())
                ReadLine();
            return;
        }
        if (TrimText(CommaTextSplit(Line).value(0)).isEmpty())
            return;
        // A record on the file's last line has no end line after it: the file was cut, maybe
        // inside that very record.
        if (Eof())
            break;
        Block.Records.append(ParseRecordLine(Line, Minimum, FFileName, FLineNumber));
    }
    // Records up to the file's end and no end line: the rest of the file is gone, and the last
    // record may be cut too.
    throw EFastestTimesCut(FFileName, FLineNumber);
}

QStringList FastestTimesHeadingLines(const QString& Description)
{
    // Five lines, without the empty sixth one. That line must be put before the first block, or
    // ReadHeading would take the first class line for it.
    return {QStringLiteral("Tarvex Race Management System, Version:") + ExeVersion + QLatin1Char('.') + ExeRelease,
            QStringLiteral("Data file of the race management system"), QString(), FastestTimesTitle, Description};
}

QStringList FastestTimesBlockLines(const TFastestTimesBlock& Block)
{
    QStringList Lines{TrimText(Block.ClassName) + QStringLiteral("  "), QString::number(Block.Duration),
                      LayoutLineText(Block.Layout)};
    for (const TFastestTimesRecord& Record : Block.Records)
        Lines << RecordLineText(Record);
    // Without this marker ReadBlockBody would run on into the next block or raise EFastestTimesCut
    // at the file's end.
    Lines << GetEndOfSectionMarker();
    return Lines;
}

bool IsBetterResult(int32_t Laps, int32_t Time, int32_t ThanLaps, int32_t ThanTime)
{
    // 20 laps in 305000 beat 19 laps in 290000; time counts only when the laps are equal.
    return Laps > ThanLaps || (Laps == ThanLaps && Time < ThanTime);
}

void SortFastestTimesRecords(QList<TFastestTimesRecord>& Records)
{
    std::stable_sort(Records.begin(), Records.end(), [](const TFastestTimesRecord& A, const TFastestTimesRecord& B) {
        // Compares whole milliseconds, so times that look the same in the file count as ties. The
        // comparison must stay strict, as std::stable_sort requires.
        return IsBetterResult(A.Laps, SecondsToMilliseconds(A.Time), B.Laps, SecondsToMilliseconds(B.Time));
    });
}
