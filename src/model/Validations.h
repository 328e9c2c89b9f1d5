#pragma once
// Checks that keep settings and entries usable, repairing what they find wrong. For now the test
// of ID2 codes that loading a preference set, the entries and the driver database run.

#include <QChar>
#include <QString>

class TPreferences;

// The ID2 code Value tested against the settings Prefs: a code other than a blank, a digit or a
// capital letter is reported and becomes a blank; a code without a description in Prefs gets the
// code in double quotes as its description, with message 44. Context names the owner of the code.
QChar ValidateID2Value(QChar Value, const QString& Context, TPreferences& Prefs);

// The element of DescriptionID2Codes that describes a code: 'A' to 'Z' 1 to 26, the blank 27,
// '0' to '9' 28 to 37; 0 for any other character.
int ID2CodeIndex(QChar Code);
