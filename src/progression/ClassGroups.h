#pragma once
// The race rows of one class taken together: finding a row by class and group, gathering a
// class's drivers into a working list, lettering its groups, ordering its finals, and naming a
// group or a race for the screen and for speech.

#include "model/DataLinesAndTexts.h"

#include <QChar>
#include <QString>
#include <cstdint>

class TResizeMatchDriverInfo;
class TResizeTempDriver;

// "Any group" for GetCl and GetClass.
inline constexpr char16_t AnyGroup = u'\0';

// Gathers the drivers of race row Row into List and says in Match which rows they came from.
// Modes 1, 3 and 4 take every row of Row's class (names compared in upper case, not trimmed),
// Super Pole rows left out with ExcludeSuperPole; other modes Row alone. Rows are walked from
// the last for mode 4, else from the first; a driver is taken when named and not promoted
// (promoted ones too with IncludePromoted or IncludePromoted2). Both are emptied first.
void GetDrivers(uint16_t Row, uint16_t Mode, bool ExcludeSuperPole, bool IncludePromoted, bool IncludePromoted2,
                TResizeTempDriver& List, TResizeMatchDriverInfo& Match);

// The first race row of class ClassName with group letter Group (upper case; AnyGroup: any);
// 0 when there is none. Both do the same and log under their own names.
int GetCl(const QString& ClassName, QChar Group);
int GetClass(const QString& ClassName, QChar Group);


// The group letter for a new race of Row's class: one past the highest letter of the class
// (lower case counted as upper). A blank group of Row becomes 'A' ('1' with digit groups) first;
// with a single race that is the answer.
QChar GetNextGroup(uint16_t Row);

// Letters the groups of Row's class again from 'A' ('1') in row order (reversed with
// descending groups; a single row gets none), orders the class's races of each final round by
// group, and tells the user when the letters had to change. Refresh redraws the setup screen.
void SetupGroupsForRace(uint16_t Row, bool Refresh);

// The name of group Group of class ClassName as shown (ForSpeech: as spoken) in Round: the
// letter; empty for enduro; "Super Pole"; with digit groups a final's letter by its place; in
// Christmas-tree finals "A Main" or the level's fraction ("1/2 Even", "1/4 Odd ").
QString ConvertGroup(const QString& ClassName, QChar Group, QChar Method, int Round, bool SuperPole, bool ForSpeech);
// ConvertGroup of running-order entry OverallRace.
QString ConvertOverallGroup(int OverallRace, bool ForSpeech);

// The spoken title of running-order entry OverallRace: class (its phonetic form when given),
// group, round or final and leg, and its race number within the round.
void GetSpokenRaceName(int OverallRace, QString& Text);

// The round the class of running-order entry OverallRace runs next: that of the first later race
// of the class in another round, else its own; 1 for 0, the last race's past the end.
int GetNextRoundOfClass(int OverallRace);

// Deletes, from the last row up, every race row of Match that holds no driver.
void DeleteEmptyMatchedRaces(const TResizeMatchDriverInfo& Match);

// The largest NumberHeats of all race rows.
int GetMaxNumberHeats();
