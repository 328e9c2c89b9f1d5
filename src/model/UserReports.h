#pragma once
// The user-defined reports and the reminder messages of a preference set, each with the text
// form in which the preference set file keeps it (read and written between the file's own lines,
// every array closed by the end line pvEOR).

#include "kit/tvAutoArrays.h"
#include "kit/tvTextFile.h"
#include "model/TableColumns.h"

#include <QString>
#include <cstdint>

// What each output line of a report stands for (DataSource).
inline constexpr char16_t REPORT_SOURCE_ENTRIES = u'E';           // a driver from current entries
inline constexpr char16_t REPORT_SOURCE_DATABASE = u'D';          // a driver from Database
inline constexpr char16_t REPORT_SOURCE_SUB_RECORD = u'S';        // a sub-record from Database
inline constexpr char16_t REPORT_SOURCE_RACE = u'R';              // a driver from a race
inline constexpr char16_t REPORT_SOURCE_ENTRIES_RESULTS = u'A';   // entries, with results of all rounds

// The columns of a report in declaration order (kind, name, default; the copy rule is unused).
#define TARVEX_USER_REPORT_COLUMNS(X)                             \
    X(TResizeString, Append, QString(), Value)                    \
    X(TResizeChar, AutoRun, QChar(u' '), Value)                   \
    X(TResizeChar, DataSource, QChar(REPORT_SOURCE_ENTRIES), Value) \
    X(TResizeString, Name, QString(), Value)                      \
    X(TResizeInteger, Order, -255, Value)                         \
    X(TResizeString, Prepend, QString(), Value)                   \
    X(TResizeBooleanX2, PrintFields, false, Value)                \
    X(TResizeString, ReportHeading, QString(), Value)             \
    X(TResizeInteger, SortField, 0, Value)                        \
    X(TResizeBoolean, UseSortAsHeading, false, Value)

// One record per report; the reports are counted by Name.GetLength(). Order reads as the
// identity order 1, 2, 3 ... until written.
class TResizeUserDefinedReports {
public:
    TResizeUserDefinedReports() = default;
    TResizeUserDefinedReports(const TResizeUserDefinedReports&) = delete;
    TResizeUserDefinedReports& operator=(const TResizeUserDefinedReports&) = delete;

    TARVEX_USER_REPORT_COLUMNS(TARVEX_DECLARE_COLUMN)

    void Clear();
    void CopyTo(TResizeUserDefinedReports* pvDestn) const;

    // The number of reports.
    int ReportCount() const { return Name.GetLength(); }
    // The first report named exactly pvName (case counts); 0 when none.
    int FindReport(const QString& pvName) const;
    // Report pvFrom into report pvTo of pvDestn, every field; its PrintFields row is emptied first.
    void CopyReportTo(int pvFrom, TResizeUserDefinedReports& pvDestn, int pvTo) const;
    // Report pvIndex goes; the later ones move one down.
    void DeleteReport(int pvIndex);

    // The first section: everything but Prepend and Append.
    void SaveToDisk1(PTextFile pvTextFile, const QString& pvEOR) const;
    void LoadFromDisk1(PTextFile pvTextFile, const QString& pvEOR);
    // The second section, Prepend and Append; its shape follows the names, so it is read after
    // the first.
    void SaveToDisk2(PTextFile pvTextFile, const QString& pvEOR) const;
    void LoadFromDisk2(PTextFile pvTextFile, const QString& pvEOR);
};

// When a reminder message is given (Key), in the order offered.
inline constexpr char16_t MESSAGE_KEY_NONE = u'N';
inline constexpr char16_t MESSAGE_KEY_AFTER_RACE = u'R';         // Value: the race's place in its round
inline constexpr char16_t MESSAGE_KEY_AFTER_MEETING = u'M';
inline constexpr char16_t MESSAGE_KEY_AFTER_CLASS_CHANGE = u'C';
inline constexpr char16_t MESSAGE_KEY_AFTER_ROUND = u'U';        // Value: the round
inline constexpr char16_t MESSAGE_KEY_AT_TIME = u'T';            // Value: fraction of the day x 10000
inline constexpr char16_t MESSAGE_KEY_ON_KEYSTROKE = u'K';       // Value: 1 to 26 for Ctrl-A to Ctrl-Z

// The columns of a message in declaration order.
#define TARVEX_USER_MESSAGE_COLUMNS(X)                       \
    X(TResizeBoolean, DisplayModal, false, Value)            \
    X(TResizeChar, Key, QChar(MESSAGE_KEY_NONE), Value)      \
    X(TResizeString, Text, QString(), Value)                 \
    X(TResizeBoolean, UseSpeech, true, Value)                \
    X(TResizeInteger, Value, 1, Value)

// One record per reminder message.
class TResizeUserMessages {
public:
    TResizeUserMessages() = default;
    TResizeUserMessages(const TResizeUserMessages&) = delete;
    TResizeUserMessages& operator=(const TResizeUserMessages&) = delete;

    TARVEX_USER_MESSAGE_COLUMNS(TARVEX_DECLARE_COLUMN)

    // The number of messages: every one the key column holds, those without a trigger ("N")
    // too: a message typed but not yet given its trigger is kept with the others.
    int MessageCount() const;

    void Clear();
    void CopyTo(TResizeUserMessages* pvDestn) const;
    // Cuts the five arrays to pvLength messages.
    void SetLength(uint16_t pvLength);

    void SaveToDisk(PTextFile pvTextFile, const QString& pvEOR) const;
    // A value line that is not a number raises EConvertError (the caller treats the file as
    // damaged); a file that ends inside the section stops the reading there.
    void LoadFromDisk(PTextFile pvTextFile, const QString& pvEOR);
};
