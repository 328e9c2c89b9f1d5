#pragma once
// The lines, letters and texts of the meeting's data: the start-method letters that the race
// rows, the running order and a run race carry, the notices of data changed while reading, the
// lines and letters of the data files, and the texts of durations, times and numbers.

#include "kit/tvSeam.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "model/Validations.h"

class EInOutError;
class TPreferences;

// The start method of a race, one letter.
using TStartMethod = QChar;

inline constexpr char16_t START_HEADS_UP = u'G';          // "Heads Up Start"
inline constexpr char16_t START_INDIVIDUAL_GRID = u'I';   // "Individual Grid Start"
inline constexpr char16_t START_FASTEST_LAPS = u'Q';      // "Fastest lap(s)"
inline constexpr char16_t START_ROLLING = u'R';           // "Rolling Start"
inline constexpr char16_t START_IFMAR_CALLED = u'S';      // "IFMAR (called)"
inline constexpr char16_t START_IFMAR_UNCALLED = u'U';    // "IFMAR (uncalled)"
inline constexpr char16_t START_DEFAULT = u'D';           // "(default)": the race row's own letter
// A run race whose start method has not been worked out yet holds the character of code 0.
inline constexpr char16_t START_UNRESOLVED = u'\0';

// ---------------------------------------------------------------------------------------------
// What the meeting routines tell the user about data they had to change while reading.

// The message-table number of a notice, or NOTICE_ERROR for a plain error box. The text is
// what follows the message's own table text.
inline constexpr int NOTICE_ERROR = 0;
using TMeetingNoticeRoutine = std::function<void(int MessageNumber, const QString& Text)>;
// Shows a notice through the routine set here (the dialogs, or a test's recorder); unset, the
// notice only goes to the trace log.
void ShowMeetingNotice(int MessageNumber, const QString& Text);
extern TSeam<TMeetingNoticeRoutine> MeetingNoticeRoutine;
inline void SetMeetingNoticeRoutine(TMeetingNoticeRoutine Routine) { MeetingNoticeRoutine.Set(std::move(Routine)); }
// The routine the program shows notices with: a numbered message through DisplayDialog (its
// table text followed by Text), NOTICE_ERROR as an error box.
void ShowMeetingNoticeAsDialog(int MessageNumber, const QString& Text);

// ---------------------------------------------------------------------------------------------
// Lines and letters of the data files.

// Sets IOState from the outcome of the file operation Task. Failure is the operation's error
// (null when it went well) and Code the result that is tolerated: a failure with that result
// code makes IOState '>' silently; no failure makes it blank; any other failure is shown as
// "I/O error - Task: <Task> Error: <the code's text>", and on the next line the system's reason
// when the failure carries one, and makes it 'A'. A Task beginning with
// "###" has already read its result: Code is that result (0 = none), judged with none
// tolerated, and the three characters are not part of the task's name.
void CheckIOError(const QString& Task, int Code, const EInOutError* Failure = nullptr);

// True when the trimmed line is one of the two accepted end lines.
bool IsEndOfSection(const QString& Line);
// The end line that writers write.
QString GetEndOfSectionMarker();

// A final ", " becomes a comma and a quoted blank, so that the empty last item survives the
// split of the comma text.
QString PrepareCommaText(const QString& Line);
// Trimmed and in upper case.
QString TrimUpper(const QString& Text);
// TrimUpper(Text) == Upper, for an Upper that is already trimmed and in upper case; plain ASCII
// text is compared in place, without making the upper-case copy.
bool MatchesTrimUpper(const QString& Text, const QString& Upper);

// The race result files of Folder, full paths in name order; stem and extension are matched
// without regard to case, so that folders copied from Windows read. Whatever stands under such a
// name is listed (a FIFO, a folder, a link to nothing too), for its reader to refuse and tell.
QStringList RaceResultFilesIn(const QString& Folder);
// The race result file of Number in Folder.
QString RaceResultFileName(const QString& Folder, uint16_t Number);
// The race row and slot of driver DriverName in class ClassName, rows in order, slots 1 to
// MaximumCarsInRace; both 0 when not found.
void FindDriverInClass(const QString& ClassName, const QString& DriverName, int& Row, int& Slot);

// ---------------------------------------------------------------------------------------------
// Texts of durations, times and numbers for every screen, printout and call.

// A duration as text by Style (upper-cased): ' ' (and any letter not below) "1h2m3.004s";
// 'C' whole seconds "1m5s"; 'P' and 'S' aligned: one leading blank, one more for minutes
// below 10, and one before seconds below 10; 'F' the plain form followed by one blank, one more
// for minutes below 10 and one more for seconds below 10; 'U' spoken, with the speech texts of
// the hours, minutes and seconds words. Hours show only when not 0. A negative duration gives
// "???".
void FormatDuration(int64_t Milliseconds, QChar Style, QString& Text);
// The same, returned.
QString FormatDuration(int64_t Milliseconds, QChar Style);

// The time of day Seconds after midnight: hours, ":" and two-digit minutes, with WithSeconds
// ":" and two-digit seconds (the time is rounded to the whole second first, so 3599.6 reads
// 1:00:00), then a blank and, TwelveHour, "am" or "pm" (hours 0 and 12 read 12). Wrap takes 24
// from hours of 24 and more once. A negative time gives "???".
QString FormatTimeOfDay(bool WithSeconds, bool TwelveHour, bool Wrap, double Seconds);

// A time in seconds in at least six characters: 0 or less "N/A   " (WholeAsInteger) or
// " 0.000"; with WholeAsInteger a whole number left-aligned without decimals; otherwise three
// decimals right-aligned. The decimal separator is the locale's.
QString FormatSeconds(bool WholeAsInteger, double Seconds);

// The last Width characters of twelve blanks followed by Number; all of it when Width is longer.
QString RightAlignNumber(int32_t Number, uint8_t Width);

// "st", "nd", "rd" or "th" for N (11, 12 and 13 take "th", and so do 111, 112, 113 ...).
QString GetOrdinalSuffix(int N);

// The description of the entry of Descriptions[1..HighestIndex] whose Key is Key; empty when
// there is none. Any list of records with Key and Description indexed from 1 will do.
template <class TDescriptionList>
QString GetDescriptionByKey(const TDescriptionList& Descriptions, int HighestIndex, QChar Key)
{
    for (int i = 1; i <= HighestIndex; ++i) {
        if (Descriptions[i].Key == Key)
            return Descriptions[i].Description;
    }
    return QString();
}
// The name of a race method letter ("Finals" ...); empty for a letter that is none.
QString RaceMethodDescription(QChar Method);

// Number when the live settings list that many track layouts, else 0 after an error notice.
int ValidateTrackLayouts(int Number);

// Turns every character of code 0 in Text into a blank; when there were any, the status bar says
// so with the mended text.
void ReplaceNullCharacters(QString& Text);

// How many race rows of class ClassName have a group letter before Group (both upper-cased):
// 0 for the top group.
uint8_t GetHigherRaces(const QString& ClassName, QChar Group);
