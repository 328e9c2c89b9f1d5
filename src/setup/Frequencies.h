#pragma once
// Radio frequencies of the entries: their numbers, validation, the resolution of clashes
// between related drivers, and the frequency commands of the drivers page without its window.

#include "kit/tvSeam.h"

#include <QString>
#include <QStringList>
#include <functional>

class TPrintSystem;

// The frequency in MHz of a frequency text, a channel or a colour: 0 for an empty text; -1
// when the conversion table does not know the text and it is no fractional number.
double FrequencyToNumber(const QString& Text);
// Text without its trailing "0" characters.
QString StripTrailingZeros(const QString& Text);
// Checks the frequency texts of the entry at Row, Slot against the validation patterns and
// reports the first failure (message 39).
void ValidateFrequency(int Row, int Slot);
// Changes the frequencies in use of the drivers of race row Race (0: every race row, the
// neighbouring races of Round related too) until no two related drivers clash; changes are
// reported as FrequencyResolution says, into Job when it prints.
void ResolveFrequencyClashes(int Race, int Round, TPrintSystem* Job);
// Told after each comparison of the resolution (the current and the checked candidate), while
// its wait box is open; tests press Cancel from here.
extern TSeam<std::function<void(int Current, int Checking)>> FrequencyComparisonDone;

// The pick list: "2.4Ghz Open", the band names, then the conversion table's rows sorted.
QStringList FrequencyPickList();
// The pick list item Position (0-based) with text Item chosen for the entry at Row, Slot; false
// when nothing changed (every frequency position full: message 30).
bool PickFrequency(int Row, int Slot, int Position, const QString& Item);
// The text of the entry's frequency in use, as the entries grid shows it (empty slot: nothing).
QString EntryFrequencyText(int Row, int Slot);

// Keeps the frequencies of race row Row for Restore.
void KeepFrequencies(int Row);
// The race row the kept frequencies came from (0: none kept).
extern int KeptFrequenciesRow;
// Puts the kept frequencies back into their race row, when that is Row; false otherwise.
bool RestoreFrequencies(int Row);
