#pragma once
// The offer, after a data file failed to load, to restore one of its rollback copies.

#include "kit/tvSeam.h"

#include <QChar>
#include <functional>

// The kinds of file the offer is made for.
inline constexpr char16_t LOAD_ERROR_DATABASE = u'B';
inline constexpr char16_t LOAD_ERROR_ENTRIES = u'E';
inline constexpr char16_t LOAD_ERROR_PREFERENCES = u'G';

// Asks whether to load the data from a backup copy. Yes restores and reloads a rollback copy of
// the kind (RollBackData with copy 0, the user's choice); No for the driver database deselects
// it (SelectedDataBase of LivePreferences becomes 0). The caller goes on either way.
void OfferBackupAfterLoadError(QChar Kind);

// RollBackData(Kind, Copy) of the rollback copies, which restores the chosen copy and reloads it.
// The offer calls the routine set here; unset, Yes restores nothing.
using TRollBackDataRoutine = std::function<void(QChar Kind, int Copy)>;
extern TSeam<TRollBackDataRoutine> RollBackDataRoutine;
inline void SetRollBackDataRoutine(TRollBackDataRoutine Routine) { RollBackDataRoutine.Set(std::move(Routine)); }
