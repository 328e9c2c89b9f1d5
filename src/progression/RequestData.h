#pragma once
// The small dialog that asks the user for one value: a prompt, one edit bound to the caller's
// variable (with up and down buttons for whole numbers), OK and Cancel.

#include "kit/tvConstants.h"

#include <QChar>
#include <QString>
#include <cstdint>

class TtvBinding;

// The text a text request gives when nothing was given.
inline const QString NoTextGiven = QStringLiteral("\u00FF");

// How a request of each kind letter edits its value: 'I' integer, 'L' longint, 'W' word (each
// with a spin button), 'R' real, 'T' text kept in its case, 'P' masked text kept as typed (no
// cancel value).
struct TRequestDataKind {
    TtvVariableType VariableType;
    uint8_t FormatNumber;
    uint8_t FormatDecimal;
    bool SpinButton;
    bool Masked;               // shown as '*', the edit emptied first
    bool KeepCase;             // DoNotUseCaseConversion
};
// The way Kind is edited; false for a letter that is no kind.
bool GetRequestDataKind(QChar Kind, TRequestDataKind& Info);
// Gives the value of a request of Kind that was not ended with OK its cancel value: -1 for 'I'
// and 'L', 65535 for 'W', -1.0 for 'R', NoTextGiven for 'T'; 'P' keeps what was typed.
void SetRequestDataCancelValue(QChar Kind, const TtvBinding& Value);

// Asks for Value under Caption with Prompt as the question; Kind says how it is edited
// (GetRequestDataKind). Whatever ends the dialog, the edit writes its text into Value; unless
// it was OK, Value then takes the kind's cancel value. True when OK ended it; false at once for
// a letter that is no kind.
bool RequestData(const QString& Prompt, const QString& Caption, QChar Kind, const TtvBinding& Value);

// Asks for a time in whole minutes under Heading, Seconds proposed (its minutes, the fraction
// dropped); the answer in seconds, 0 for 0 and -1 when cancelled.
int32_t GetTime(const QString& Heading, int32_t Seconds);
