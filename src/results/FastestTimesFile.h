#pragma once
// The fastest-times file (track records and personal bests): a four-line heading, the
// description, an empty line, then one block per class, race duration and track layout listing
// every driver who ran it with his best result and best lap, best result first.
//
// Times are written with three decimals and "." whatever the locale, so that a long result
// keeps its thousandths; "." or "," is read. A driver without a best lap is written "0.00" and
// "??????", and such a best lap reads as none.

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

class TTextFile;

// One driver of a block. Times in seconds; BestLap 0 is no best lap (read so from a file that
// holds no lap time there: see IsBestLapSeconds).
struct TFastestTimesRecord {
    QString Name;
    int32_t Laps = 0;
    double Time = 0;
    QString Date;
    double BestLap = 0;
    QString BestLapDate;
};

struct TFastestTimesBlock {
    QString ClassName;  // as read, trailing blanks and all
    int32_t Duration = 0;
    QChar Layout = QLatin1Char(' ');
    QList<TFastestTimesRecord> Records;
};

// A record or a duration that cannot be read; Line is the file's line as it stands.
class EFastestTimesLine {
public:
    EFastestTimesLine(QString FileName, int LineNumber, QString Line)
        : FileName(std::move(FileName)), LineNumber(LineNumber), Line(std::move(Line)) {}
    QString FileName;
    int LineNumber;
    QString Line;
};

// The version in the first line is damaged: the lines after it cannot be told apart.
class EFastestTimesVersion : public EFastestTimesLine {
public:
    using EFastestTimesLine::EFastestTimesLine;
};

// The file ends where it cannot end: inside its heading or a block (before the block's end
// line), as a file cut off or emptied does. LineNumber is its last line.
class EFastestTimesCut {
public:
    EFastestTimesCut(QString FileName, int LineNumber) : FileName(std::move(FileName)), LineNumber(LineNumber) {}
    QString FileName;
    int LineNumber;
};

inline const QString FastestTimesTitle = QStringLiteral("FASTEST TIMES LISTINGS");
inline const QString NoBestLapText = QStringLiteral("0.00");
inline const QString NoBestLapDate = QStringLiteral("??????");

// The selected fastest-times file; empty when none is selected.
QString SelectedFastestTimesFile();
// The meeting's merge input for the selected file.
QString FastestTimesTempFile();

// Seconds as the file holds them: three decimals and ".".
QString FastestTimeText(double Seconds);
// Seconds to whole milliseconds, rounded to the nearest.
int32_t SecondsToMilliseconds(double Seconds);
// True when a best lap in seconds is a lap time set (IsLapTimeSet to the millisecond): not 0, and
// not the race's "none yet" value that older meetings wrote as 999.999.
bool IsBestLapSeconds(double Seconds);
// A date in the display form "O"; "??????" stays as it is.
QString RecordDateText(const QString& Date);
// The layout line of a block: empty for none, else the letter, a comma and its description from
// the live settings; ",Unknown Layout" for a letter that is no layout.
QString LayoutLineText(QChar Layout);
// The layout's description from the live settings; empty when there is none.
QString LayoutDescription(QChar Layout);

// A record line split and read; Minimum is the number of items that must be there. Raises
// EFastestTimesLine for too few items or an item that should be a number and is not.
TFastestTimesRecord ParseRecordLine(const QString& Line, int Minimum, const QString& FileName, int LineNumber);
QString RecordLineText(const TFastestTimesRecord& Record);

// Reads a fastest-times file line by line and counts the lines for messages.
class TFastestTimesReader {
public:
    TFastestTimesReader(TTextFile& File, QString FileName) : FFile(File), FFileName(std::move(FileName)) {}
    QString ReadLine();
    bool Eof();
    int LineNumber() const { return FLineNumber; }
    const QString& FileName() const { return FFileName; }
    // Lines 1 to 6; gives the version after the first ":" of line 1 (at most 10 characters)
    // and the description of line 5. Raises EFastestTimesCut when the file ends before line 5.
    void ReadHeading(QString& Version, QString& Description);
    // The class line of the next block into ClassName; false when there is none (the file ended
    // or the line is empty). Raises EFastestTimesCut when the file ends with a class line.
    bool ReadClassLine(QString& ClassName);
    // The rest of a block whose class line was read: duration, layout and records up to the end
    // line, an empty line (the end of blocks of old files, which is followed by one more line
    // of the block) or a record without a name. Minimum as for ParseRecordLine. Raises
    // EFastestTimesCut when the file ends before one of those.
    void ReadBlockBody(TFastestTimesBlock& Block, int Minimum);

private:
    TTextFile& FFile;
    QString FFileName;
    int FLineNumber = 0;
};

// The heading of the file: version line, free line, empty line, title, then the description.
QStringList FastestTimesHeadingLines(const QString& Description);
// A block as written: class line, duration, layout line, records, end line.
QStringList FastestTimesBlockLines(const TFastestTimesBlock& Block);
// Better result first: more laps, then the lower time; equal results keep their order.
void SortFastestTimesRecords(QList<TFastestTimesRecord>& Records);
// True for more laps, or as many in less time; a tie is not better.
bool IsBetterResult(int32_t Laps, int32_t Time, int32_t ThanLaps, int32_t ThanTime);
