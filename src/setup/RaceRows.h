#pragma once
// The race rows of a meeting as the setup screen changes them: the heats and finals counts that
// the running order last followed.

#include "kit/tvAutoArrays.h"

// Each race row's NumberHeats and NumberFinals as the running order last reflected them.
extern TResizeInteger KeptNumberHeats;
extern TResizeInteger KeptNumberFinals;

// Records every race row's counts (0 for a row without a class name).
void KeepHeatsAndFinalsCounts();
// Brings the running order in step with every named race row whose heats or finals count
// changed since it was kept: missing runs inserted, surplus runs removed, the kept counts updated.
// Lowering the heats after races were run warns that automatic work of the removed heats is lost.
void FollowHeatsAndFinalsCounts();

// Deletes race row RaceRow: every later row moves up one place with its entries, the row's races
// leave the running order and its mark leaves every class's practice list. Notice tells the
// user when the next race moved.
// LEAST FORM: filled by meeting setup (src/setup)
void DeleteRace(int RaceRow, bool Notice);

// Redraws the meeting setup screen, when it is open, after the meeting's tables changed;
// SetChanged also counts a change on it.
void RefreshMeetingScreen(bool SetChanged);
