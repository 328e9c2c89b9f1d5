#pragma once
// Making another preference set the current one, and creating a set (new or a copy of the
// current one) under the first free number.

#include <QChar>
#include <QString>
#include <cstdint>

// Makes set SetNumber the current one after the command guards and the user's consent. From the
// Preferences window (FromWindow) the window goes on editing the new current set, which its OK
// applies; from the main menu the set is applied at once.
void ChangeCurrentPreferences(uint16_t SetNumber, bool FromWindow);

// The question before a command that would leave unsaved edits of the Preferences window.
inline const QString DiscardChangesCaption = QStringLiteral("Discard changes");
inline const QString DiscardChangesText = QStringLiteral("There are unsaved changes to Preferences");
inline const QString DiscardChangesButtons = QStringLiteral("Discard,Save,Cancel");

// The first set number from 1 up whose file does not exist; 0 when every number to the highest
// a list offers is taken.
uint16_t FirstFreePreferenceSet();

// Creates set 'N' (fresh defaults, described "New preferences: " and today's date, in
// LocalPreferences) or 'C' (a copy of the live set, described "Copy of " and its description)
// under the first free number, makes it current and offers it as the start-up default. False,
// with nothing changed, when every number is taken.
bool CreatePreferences(QChar Kind, const QString& Description = QString());

inline const QString NoFreePreferenceSetText = QStringLiteral("No free Preference set number - all 99 are in use");
