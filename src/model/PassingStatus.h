#pragma once
// The status letter every recorded passing carries, and what it means.

#include <QChar>
#include <QString>

// The status of one passing, one letter; blank for a valid car.
using TLapStatus = QChar;

inline constexpr char16_t LAP_VALID = u' ';
inline constexpr char16_t LAP_BAD_DATA = u'?';
inline constexpr char16_t LAP_BLOCKED = u'B';
inline constexpr char16_t LAP_FINISHED_KEYED = u'F';
inline constexpr char16_t LAP_ALREADY_FINISHED_KEYED = u'H';
inline constexpr char16_t LAP_MIN_LAP_KEYED = u'M';
inline constexpr char16_t LAP_NO_DRIVER_KEYED = u'N';
inline constexpr char16_t LAP_SECTOR = u'R';
inline constexpr char16_t LAP_NOT_STARTED_KEYED = u'S';
inline constexpr char16_t LAP_DOUBLE_SECTOR = u'U';
inline constexpr char16_t LAP_ECHO = u'e';
inline constexpr char16_t LAP_FINISHED = u'f';
inline constexpr char16_t LAP_ALREADY_FINISHED = u'h';
inline constexpr char16_t LAP_KEYED = u'k';
inline constexpr char16_t LAP_MIN_HITS = u'l';
inline constexpr char16_t LAP_MIN_LAP = u'm';
inline constexpr char16_t LAP_NO_DRIVER = u'n';
inline constexpr char16_t LAP_CLOCK_VALUE = u'o';
inline constexpr char16_t LAP_NOT_STARTED = u's';
inline constexpr char16_t LAP_MAX_HITS = u'x';
inline constexpr char16_t LAP_CONFLICT = u'y';
inline constexpr char16_t LAP_INVALID = u'z';

// The text shown for a status; the empty text for a character that is no status.
QString GetLapStatusText(TLapStatus Status);
// True for the statuses of passings that are no lap (coloured apart in passing histories).
bool IsNonCountingLapStatus(TLapStatus Status);
// True for the statuses a passing ends with when it was counted as a lap: valid, keyed, taken
// above the hits limit, or the lap that finished the car.
bool IsCountedLapStatus(TLapStatus Status);
