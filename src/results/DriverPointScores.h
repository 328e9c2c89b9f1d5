#pragma once
// The driver point scores: championships over several meetings, one numbered file each. The
// file lists the meetings included so far and, per class, every driver's points at each meeting
// with his total over his best meetings. One reader takes the file apart, one composer builds
// the new file whole, which is then written through the safe write (the rollback copy of the old
// file taken just before the new one replaces it), so a run that stops leaves the file as it was.

#include "model/Preferences.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

class TPrintSystem;

// What DpsUpdate does, one letter.
using TDpsUpdateMode = QChar;
inline constexpr char16_t DPS_UPDATE = u' ';         // the window's Update
inline constexpr char16_t DPS_UPDATE_AUTO = u'A';    // the end of a meeting
inline constexpr char16_t DPS_CREATE = u'C';
inline constexpr char16_t DPS_MERGE = u'M';
inline constexpr char16_t DPS_PRINT = u'P';
inline constexpr char16_t DPS_RENAME = u'R';
inline constexpr char16_t DPS_ZERO_ROUND = u'Z';

// The methods of a point score (DpsPSMth), by letter.
inline const std::array<TDescriptions, 2> PointScoreMethodDescriptions = {{
    {QStringLiteral("Normal"), QLatin1Char('N')},
    {QStringLiteral("Running"), QLatin1Char('R')},
}};
// "Normal", "Running" or "???????" for another letter.
QString PointScoreMethodText(QChar Method);

// More meeting columns than this are refused like a finished point score.
inline constexpr int DpsMaximumColumns = 255;
// The text a column without a value is written as.
inline const QString DpsNoValueText = QStringLiteral("???");
// The item after a value that does not count towards the total.
inline const QString DpsNotCountedMark = QStringLiteral("*");
// The item of a meeting line that marks the meeting as excluded.
inline const QString DpsExcludedMark = QStringLiteral("TRUE");

// One driver of a class group: his points by meeting column (index 0 is column 1; no value for
// a column he has no points in), and after the totals, which columns count and his total.
struct TDpsDriver {
    QString Name;
    QString Club;
    QList<std::optional<int32_t>> Points;
    QList<bool> Counted;
    int32_t Total = 0;
};

struct TDpsGroup {
    QString ClassName;
    QList<TDpsDriver> Drivers;
};

// A point score file taken apart: the six heading lines, the meeting lines and the groups.
struct TDpsFile {
    QStringList Heading;
    int Included = 0;
    QStringList MeetingLines;
    QList<TDpsGroup> Groups;
    // Meeting lines whose fourth item is "TRUE".
    int ExcludedLines() const;
};

// A line of a point score or meeting points file that cannot be read, as it stands.
class EDpsRecord {
public:
    explicit EDpsRecord(QString Line) : Line(std::move(Line)) {}
    QString Line;
};

// The file's lines taken apart; raises EDpsRecord for a line 7 without a number, a driver line
// with fewer than m + 1 items or a points item that is neither a whole number nor "???".
TDpsFile ParseDpsFile(const QStringList& Lines);
// A driver line of the file (position, name, club, then the points of Columns columns, each
// after an optional "*"); raises EDpsRecord.
TDpsDriver ParseDpsDriverLine(const QString& Line, int Columns);

// One line of the meeting's points: class, driver, points.
struct TDpsPointsLine {
    QString ClassName;
    QString DriverName;
    int32_t Points = 0;
};
// The meeting points file's lines (blank lines skipped); raises EDpsRecord for a line without a
// whole number of points.
QList<TDpsPointsLine> ParseMeetingPoints(const QStringList& Lines);

// The counts of one run: the meeting columns the old file holds, the first and last column of
// the meeting being added (both the old count when none is added), the meetings dropped and
// counted.
struct TDpsCounts {
    int Included = 0;
    int First = 0;
    int Last = 0;
    int Dropped = 0;
    int Counted = 0;
    bool operator==(const TDpsCounts&) const = default;
};
TDpsCounts DpsCounts(bool AddsMeeting, int Included, int ExcludedLines, int Meetings, int Drop, int Weight,
                     bool Running, bool DropFromStart);

// Line 7 of the file.
QString DpsMeetingsLine(int Included, int Meetings, int Dropped, QChar Method);
// The number of meeting columns line 7 names; none when it names none.
std::optional<int> DpsIncludedFromLine(const QString& Line);

// Works out which of the driver's columns 1 .. Last count (his Counted best, the earlier of equal
// values first) and his total.
void DpsTotalDriver(TDpsDriver& Driver, int Last, int Counted);
// Totals every driver and puts the group in order of total, highest first, equal totals keeping
// their order.
void DpsSortGroup(TDpsGroup& Group, int Last, int Counted);
// The group as the file holds it: class line, a line per driver up to the first with a total of
// 0, the end-of-section line. A driver named OldName (trimmed, no case) is written as NewName
// when OldName is not empty.
QStringList DpsGroupLines(const TDpsGroup& Group, int Last, const QString& NewName = QString(),
                          const QString& OldName = QString());

// Brings point score Number's file up to date by Mode: ' ' and 'A' add the meeting, 'C' creates
// the file, 'M' merges two drivers (MergeText the line of the record to remove, SecondText the
// one to keep, each class, position, name, club, points ...), 'P' prints it to PrintJob, 'R'
// renames a driver (MergeText the new name, SecondText the old one), 'Z' adds a zero round.
// OutputNumber 0 means Number, else the file written is OutputNumber's. A run that stops leaves
// the file as it was and takes no rollback copy.
void DpsUpdate(QChar Mode, uint16_t Number, uint16_t OutputNumber, const QString& MergeText, const QString& SecondText,
               TPrintSystem* PrintJob = nullptr);
// Creates point score Number's file: heading and line 7 only.
void DpsCreate(uint16_t Number);
// For every selected point score whose file exists: the meeting summed up for it and, when that
// run completed, DpsUpdate in Mode.
void DpsUpdateAll(QChar Mode, uint16_t OutputNumber = 0, TPrintSystem* PrintJob = nullptr);
