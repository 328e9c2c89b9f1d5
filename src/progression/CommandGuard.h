#pragma once
// The command guard: every command tests its preconditions here, one letter at a time, in the
// order they should be reported, and stops at the first refusal. The guard words the refusal
// itself (an error dialog), so a command only tests the answer. It keeps no state.
//
// The letters '1' to '6', 'A' to 'F', 'I' and 'K' to 'Z' have a test; any other character passes.

#include <QChar>
#include <QString>

using TCommandRequirement = QChar;

// True when the requirement Letter holds; otherwise shows its refusal with PopupError and
// returns false. Number is a race row for '2', '5' and '6', the number of a driver point score
// file for 'D', and unused for every other letter.
bool CheckCommandRequirement(TCommandRequirement Letter, int Number = 0);

// The refusal text of Letter as the guard shows it; empty for a letter without a test.
QString CommandRequirementText(TCommandRequirement Letter);
