#pragma once
// Applying the live settings to the whole running program.

// Copies the settings of LivePreferences that the kit, the speech service and the print system
// keep as run-time values. Runs after every load and save of the live settings.
void ApplyPreferencesToGlobals();

class TPreferences;
// Brings the running program in line with the live settings after they changed from Prior: of
// its steps the decoder link's is built (restarted when the input method or sector timing
// changed, or when RestartLink asks).
// LEAST FORM: filled by the preferences window (src/preferences)
void ShutdownAndSetupPreferences(const TPreferences& Prior, bool RestartLink);
