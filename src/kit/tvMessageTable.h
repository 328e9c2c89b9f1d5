#pragma once
// The numbered messages: routine notices that the user may choose, per message, to see only as
// a line in the main window's status bar instead of a dialog (the setting DialogDisplays).

#include <QString>
#include <array>
#include <cstdint>

inline constexpr int DialogMessageCount = 83;  // numbers 0 to 82

// The texts; number 0 is the empty text, for messages that must always be a dialog. Callers
// append their details (a driver, a race, a file name) to the text of the number.
extern const std::array<QString, DialogMessageCount> DialogMessages;

// The dialog of each number: 1 information (PopupOk), 2 warning (PopupWarning).
inline constexpr uint16_t DialogKindInformation = 1;
inline constexpr uint16_t DialogKindWarning = 2;
extern const std::array<uint16_t, DialogMessageCount> DialogMessageKinds;

// Shows Text, the text of message Index followed by its details, as a dialog, or, when the
// user chose so for Index, as a status-bar line. True when a dialog was shown. Number 0 is
// always a dialog; a number without a kind is shown as information.
bool DisplayDialog(uint16_t Index, const QString& Text);
