#pragma once
// Applying the live settings to the whole running program.

// Copies the settings of LivePreferences that the kit, the speech service and the print system
// keep as run-time values. Runs after every load and save of the live settings.
void ApplyPreferencesToGlobals();
