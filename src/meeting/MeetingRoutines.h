#pragma once
// What the meeting layer hands the base at start-up: the routines of the base's seams whose work
// reaches into the subsystems above it.

#include "kit/tvSeam.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <functional>

// Sets the base's seams to the routines of the subsystems: applying the live settings, reloading
// a restored rollback copy, and what meeting setup calls of the layers above it. The boot calls
// it before anything is loaded; tests that load and restore through the base call it too.
void InstallMeetingRoutines();

class TMeetingSetupServices;
// The meeting layer's services to meeting setup (what InstallMeetingRoutines sets).
TMeetingSetupServices* MeetingLayerSetupServices();
// The meeting layer's services to the transponder tests (what InstallMeetingRoutines sets).
class TTransponderTestServices;
TTransponderTestServices* MeetingLayerTransponderServices();

// Reads a restored data file of Kind back: the driver database (and its window), the entries,
// fastest times, the preference set Number when it is the current one, the translation table.
// Point scores and treasurer data are read when they are next needed.
void ReloadRestored(QChar Kind, uint16_t Number);

// Opens the preferences window at the page captioned PageCaption. The preferences window lies
// above this layer, so the boot sets it; unset, meeting setup's request goes nowhere.
using TPreferencesPageOpener = std::function<void(const QString& PageCaption)>;
extern TSeam<TPreferencesPageOpener> PreferencesPageOpener;
inline void SetPreferencesPageOpener(TPreferencesPageOpener Routine) { PreferencesPageOpener.Set(std::move(Routine)); }
// Cancels the preferences window that a transponder test window opened, as that window closes;
// set at boot beside the opener.
using TPreferencesCanceller = std::function<void()>;
extern TSeam<TPreferencesCanceller> PreferencesCanceller;
inline void SetPreferencesCanceller(TPreferencesCanceller Routine) { PreferencesCanceller.Set(std::move(Routine)); }
