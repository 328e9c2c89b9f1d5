#pragma once
// Checks that keep settings and entries usable, repairing what they find wrong, and the reports
// of duplicate transponders and of gaps in a decoder's message numbering. Every finding goes
// through the dialog routines; a repair changes the value in memory only, the caller saves.

#include <QChar>
#include <QList>
#include <QString>
#include <cstdint>

class TPreferences;
class TResizeRunRace;
class TtvComboBox;

// Gaps in a decoder's message numbering are reported while this is on; the main window's
// warnings menu switches it, for this run of the program only.
extern bool WarnMissingSequenceNumbers;
// Frequencies missing from the conversion table are reported while this is on; switched the
// same way.
extern bool WarnMissingFrequencyConversion;

// Kind 'G' checks the general settings of the live record: transponder numbers missing while
// colours are enforced, points tables that change direction, blank other-class names (made
// "<blank>"). Kind 'D' checks the finals points of every driver point score. Always true.
bool ValidatePreferences(QChar Kind);

// Blank names of the meeting's other classes become "<blank>", each reported.
void ValidateEntriesOtherClass();

// The ID2 code Value tested against the settings Prefs: a code other than a blank, a digit or a
// capital letter is reported and becomes a blank; a code without a description in Prefs gets the
// code in double quotes as its description, with message 44. Context names the owner of the code.
QChar ValidateID2Value(QChar Value, const QString& Context, TPreferences& Prefs);

// The element of DescriptionID2Codes that describes a code: 'A' to 'Z' 1 to 26, the blank 27,
// '0' to '9' 28 to 37; 0 for any other character.
int ID2CodeIndex(QChar Code);

// One choice of ID2 code as a list shows it.
struct TID2Choice {
    QChar Code;
    QString Text;
    bool operator==(const TID2Choice&) const = default;
};
// The codes with a description in Prefs: A to Z, the blank, 0 to 9, each as "code: description".
QList<TID2Choice> ID2CodeChoices(const TPreferences& Prefs);
// Fills Box with the choices of the live settings; item n carries its code in the box's
// character table, and its text begins with the code, so either character binding finds it.
void FillID2CodesComboBox(TtvComboBox& Box);

// A race row and slot packed as the duplicate checks answer: row in the high 16 bits.
inline constexpr int32_t PackRaceSlot(int Row, int Slot) { return Row * 65536 + Slot; }

// While some race row is a controlled practice, every two named entries of the meeting on the
// same transponder are listed in one warning. 0 when none, else the row and slot of the first
// entry of the last pair.
int32_t CheckForControlPracticeDuplicateTransponders();
// Two named drivers of one race row on the same personal transponder are reported, each pair
// from both sides. 0 when none, else the row and slot of the last one reported.
int32_t CheckDuplicateMyLapsNumbers();

// At most this many missing sequence numbers of one decoder are listed; the rest are counted.
inline constexpr int MaximumMissingNumbersListed = 1000;
// Reports the numbers missing between a race's lowest and highest decoder sequence numbers, the
// first decoder's and the others' apart. False when any is missing.
bool CheckForMissingSequenceNumbers(const TResizeRunRace& Race);

// Message 10 naming the rarely used or untested features switched on in Prefs; none, no message.
void WarnAboutRareFeatures(const TPreferences& Prefs);

// Whether a driver with ID1 and ID2 is excluded from driver point score Score by its ID2 rule or
// its rule on an ID1 of 0.
bool IsDPSDisqualified(int Score, int32_t ID1, QChar ID2);
