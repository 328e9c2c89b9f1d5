#pragma once
// The small dialog that asks the user for one value: a prompt, one edit bound to the caller's
// variable (with up and down buttons for whole numbers), OK and Cancel.

#include <QChar>
#include <QString>
#include <cstdint>

class TtvBinding;

// Asks for Value under Caption with Prompt as the question; Kind says how it is edited
// (GetRequestDataKind). Whatever ends the dialog, the edit writes its text into Value; unless
// it was OK, Value then takes the kind's cancel value. True when OK ended it; false at once for
// a letter that is no kind.
bool RequestData(const QString& Prompt, const QString& Caption, QChar Kind, const TtvBinding& Value);

// Asks for a time in whole minutes under Heading, Seconds proposed (its minutes, the fraction
// dropped); the answer in seconds, 0 for 0 and -1 when cancelled.
int32_t GetTime(const QString& Heading, int32_t Seconds);
