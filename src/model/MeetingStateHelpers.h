#pragma once
// Small routines the meeting flow shares: the start-method letters that the race rows, the
// running order and a run race carry, the notices of data changed while reading, and the
// lines and letters of the data files.

#include "kit/tvSeam.h"

#include <QChar>
#include <QString>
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

// Sets IOState from the outcome of the file operation Task: none (Failure null) makes it blank;
// a failure with the result code ExpectedCode makes it '>' silently; any other failure is shown
// as "I/O error - Task: <Task> Error: <the code's text>" and makes it 'A'.
void CheckIOError(const QString& Task, int ExpectedCode, const EInOutError* Failure);

// True when the trimmed line is one of the two accepted end lines.
bool IsEndOfSection(const QString& Line);
// The end line that writers write.
QString GetEndOfSectionMarker();

// A final ", " becomes a comma and a quoted blank, so that the empty last item survives the
// split of the comma text.
QString PrepareCommaText(const QString& Line);
// Trimmed and in upper case.
QString TrimUpper(const QString& Text);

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
