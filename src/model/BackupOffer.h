#pragma once
// The offer, after a data file failed to load, to restore one of its rollback copies.

#include "kit/tvSeam.h"

#include <QChar>
#include <cstdint>
#include <functional>

// The kinds of file the offer is made for.
inline constexpr char16_t LOAD_ERROR_DATABASE = u'B';
inline constexpr char16_t LOAD_ERROR_ENTRIES = u'E';
inline constexpr char16_t LOAD_ERROR_PREFERENCES = u'G';
inline constexpr char16_t LOAD_ERROR_FASTEST_TIMES = u'F';

// Asks, under the name of the file that failed (the kind and, for a preference set, its Number),
// whether to load the data from a backup copy. Yes restores and reloads a rollback copy of that
// file (RollBackData with Number, the user's choice); No for the driver database deselects it
// (SelectedDataBase of LivePreferences becomes 0). True when a copy was restored; the caller goes
// on either way.
bool OfferBackupAfterLoadError(QChar Kind, uint16_t Number = 0);

// RollBackData(Kind, Number) of the rollback copies, which restores the chosen copy and reloads
// it; true when a copy was restored. The offer calls the routine set here; unset, Yes restores
// nothing.
using TRollBackDataRoutine = std::function<bool(QChar Kind, uint16_t Number)>;
extern TSeam<TRollBackDataRoutine> RollBackDataRoutine;
inline void SetRollBackDataRoutine(TRollBackDataRoutine Routine) { RollBackDataRoutine.Set(std::move(Routine)); }
