#pragma once
// Small routines the meeting flow shares. For now the start-method letters that the race rows,
// the running order and a run race carry.

#include <QChar>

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
