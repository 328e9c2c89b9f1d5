#pragma once
// Sorting the drivers of one class across its groups (race rows): how many each group takes,
// new groups when the groups cannot hold them, the order by the chosen key, and writing them back.

#include <QChar>
#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>

class TResizeTempDriver;

// The sort keys of ArrangeDrivers.
inline constexpr char16_t ArrangeBySkill = u'S';
inline constexpr char16_t ArrangeByID1 = u'I';
inline constexpr char16_t ArrangeByID3 = u'3';
inline constexpr char16_t ArrangeByPractice = u'P';
inline constexpr char16_t ArrangeByControlledPractice = u'D';
inline constexpr char16_t ArrangeSpread = u'A';
inline constexpr char16_t ArrangeRandomly = u'R';

// The races choices of ArrangeDrivers: as few groups as the cars allow (with the spread), and one
// more group first.
inline constexpr int ArrangeMinimumRaces = 2;
inline constexpr int ArrangeExtraRace = 3;

// The time a driver without a practice lap gets: sorts last, shown as "no lap times".
inline constexpr double NoPracticeTime = 999999.0;

// Arranges the drivers of the class of race row RaceNumber by Mode. Option: ArrangeExtraRace adds
// a group first; ArrangeMinimumRaces with the spread uses as few groups as the cars allow and
// deletes the groups left empty. OrderCode: units 2 = low values best, 1 = high values best;
// 20 or more puts the best into the top group. Quiet (automatic use) asks nothing per group and
// stays silent for a class without drivers. True when the drivers were written back (and when
// the practice chooser gave no session); false for no driver, No or Cancel.
bool ArrangeDrivers(uint16_t RaceNumber, QChar Mode, int Option, int OrderCode, bool Quiet);

// The even group sizes of Drivers over Races groups: each the rest shared over the groups left,
// halves rounding up.
QList<int> EvenGroupSizes(int Drivers, int Races);

// The rows of the "Sorted by Practice Results" list: each driver's name and time text.
QList<QPair<QString, QString>> PracticeResultRows(const TResizeTempDriver& List);
