#pragma once
// Loading a preference set into the live settings and bringing the running program in line with
// the live settings after they changed.

#include <cstdint>

// Loads set SetNumber into LivePreferences (the layout file is the one of CurrentPreferenceNumber):
// switches translation as the set asks, loads the set's driver database (ReloadDatabase) and its
// fastest-times list when their selection changed, writes the loaded set back as the current set
// when SaveAsCurrent is not -1, copies the run-time values and, with Apply (outside the
// database-only mode), applies the rest through ShutdownAndSetupPreferences(RestartLink).
void LoadPreferences(int SetNumber, bool Apply, int SaveAsCurrent, bool RestartLink, bool ReloadDatabase);

// Makes LivePreferences from the record the Preferences window edits (when it exists), saves it
// and brings every running part of the program in line with it, compared with PriorPreferences
// (or with the live set as it was, when there is none).
void ShutdownAndSetupPreferences(bool RestartLink);
