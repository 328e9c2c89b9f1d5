#pragma once
// Applying the live settings to the whole running program.

// Copies the settings of LivePreferences that the kit, the speech service and the print system
// keep as run-time values. Runs after every load and save of the live settings.
void ApplyPreferencesToGlobals();

#include "kit/tvSeam.h"

#include <functional>

class TPreferences;
// Brings the running program in line with the live settings after they changed from Prior: the
// view settings enforced, the schedule offered for recalculation, the live set saved (SaveLive),
// the race rows, grids, marshals, countdown, decoder link (restarted when the input method or
// sector timing changed, or when RestartLink asks), scoreboard, local-network pages, master/slave
// link, race monitor, standings, print destination and the main window kept on top.
void ShutdownAndSetupPreferences(const TPreferences& Prior, bool RestartLink, bool SaveLive = false);

// The main window kept above the other windows while the live settings say so ("Keep the main
// screen on top"), and no longer once they do not; the windows kept over it follow it.
void KeepMainScreenOnTopAsSet();

// The main window's "Setup Meeting Schedule" command, run when the user agrees to recalculate
// the schedule after its start times changed; the shell sets it.
extern TSeam<std::function<void()>> RecalculateScheduleRoutine;
