#pragma once
// Loading a preference set into the live settings.

#include <QString>
#include <cstdint>

// Loads set SetNo into LivePreferences (CurrentPreferenceNumber names it) and makes its layout
// file the one the windows use. Apply, Save (-1: not saved back), LoadDatabase and
// SetupArgument are for the parts that apply a set to the running program.
void LoadPreferences(uint16_t SetNo, bool Apply, int Save, bool LoadDatabase, int SetupArgument = 0);

// Makes LivePreferences from the record the Preferences window edits (when it exists), saves it
// and brings the running program in line with it (ShutdownAndSetupPreferences).
void MakeEditedPreferencesLive(bool RestartLink);
