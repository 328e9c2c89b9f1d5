#pragma once
// Dates and times as the program writes them: one routine makes every shape from a format
// letter, one re-formats what a user typed or a file holds. Month abbreviations are fixed
// English. The current time comes from the clock (tvClock.h).
//
// Format letters:
//   D  the user's short time and short date format (the year made four-digit)
//   P  as D with the long date format
//   F  "2018 Mar 05 at 14 07" (no character a file name forbids)
//   I  "14:07 05/03/2018", whatever the user's settings
//   M  "2018-03-05 14 07 09 042" (seconds and milliseconds when given)
//   O  "9:5 5-Mar-2018" filled with blanks to 17 characters (11 without a time)

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <cstdint>

// Field values that mean "not given" to FormatDateTimeFields.
inline constexpr uint16_t NoHourOrMinute = 99;
inline constexpr uint16_t NoSecond = 99;
inline constexpr uint16_t NoMillisecond = 999;

// The English month abbreviation of Month 1 to 12; empty for any other number.
QString MonthAbbreviation(int Month);

// Formats of the user's regional settings (Qt's format letters), from the default locale.
QString ShortDateFormat();
QString LongDateFormat();
QString ShortTimeFormat();
QString LongTimeFormat();  // without a time-zone field
// A date format with a year of four digits: when it has no "yyyy", every "y" is removed and
// "yyyy" appended.
QString FourDigitYearFormat(const QString& DateFormat);

// DateTime in the shape of Letter; only M shows seconds and milliseconds. Empty for a letter
// outside the table.
QString FormatDateTimeCode(QChar Letter, const QDateTime& DateTime);
// The shape of Letter made from single fields; Hour or Minute NoHourOrMinute means no time.
// Result is left as it was for a letter outside the table or a date (or time) the shape
// cannot show.
void FormatDateTimeFields(QChar Letter, uint16_t Day, uint16_t Month, uint16_t Year, uint16_t Hour,
                          uint16_t Minute, uint16_t Second, uint16_t Millisecond, QString& Result);
// Re-formats a typed or stored date ("d-Mon-yy", "d/m/yyyy" ..., an optional "h:mm" or
// "h:mmp" before it) into the shape of Letter. A text that is not such a date (among them one
// that mixes "-" and "/"), or names an impossible one or a year beyond 9999, gives the text cut
// or filled to 16 characters (when it holds a ":") or to 10; false then, so that a caller can
// report it.
bool ParseDateTimeText(QChar Letter, const QString& Text, QString& Result);

// The date of the form "h:n d/m/y" (the time part optional); ZeroDateTime() when the text
// has not that form or names an impossible date or time.
QDateTime TextToDateTime(const QString& Text);
// The program's "no date": 30 December 1899 at midnight, earlier than every real date.
QDateTime ZeroDateTime();

// The current time as hh:nn:ss.
QString TimeNowText();

inline constexpr int32_t MsPerDay = 86400000;

// A moment as a day number and the milliseconds since midnight. Days are counted from
// 1 January of year 1, that day being 1, so that stored stamps read the same everywhere.
struct TTimeStamp {
    int32_t Time = 0;  // milliseconds since midnight
    int32_t Date = 0;  // day number
    bool operator==(const TTimeStamp&) const = default;
};
TTimeStamp DateTimeToTimeStamp(const QDateTime& DateTime);
// The local date and time of Stamp; an invalid date for a day number below 1.
QDateTime TimeStampToDateTime(const TTimeStamp& Stamp);
TTimeStamp TimeStampNow();
// Milliseconds from From to To.
int32_t TimeStampDiff(const TTimeStamp& From, const TTimeStamp& To);
// Stamp moved on by Milliseconds, into the following days when it passes midnight.
TTimeStamp AddToTimeStamp(const TTimeStamp& Stamp, int64_t Milliseconds);
