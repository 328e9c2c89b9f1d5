#pragma once
// The meeting layer's routines and services in place for a scope, as the program's boot puts
// them (InstallMeetingRoutines), and every seam they fill put back as it was at the end: a test
// that needs the real meeting layer leaves the least forms to the tests after it.

#include "decoder/TransponderTestServices.h"
#include "kit/tvSeam.h"
#include "meeting/MeetingRoutines.h"
#include "model/PreferenceSets.h"
#include "model/Rollback.h"
#include "output/OutputServices.h"
#include "progression/AfterRaceTasks.h"
#include "progression/JumpToRace.h"
#include "results/ResultsServices.h"
#include "setup/MeetingSetupServices.h"

class TScopedMeetingRoutines {
public:
    // The members below have kept each seam's value before this installs the meeting layer's.
    TScopedMeetingRoutines() { InstallMeetingRoutines(); }
    TScopedMeetingRoutines(const TScopedMeetingRoutines&) = delete;
    TScopedMeetingRoutines& operator=(const TScopedMeetingRoutines&) = delete;

private:
    template <typename T>
    using TKept = TScopedSeam<T>;
    TKept<std::function<void()>> FApply{ApplyPreferencesRoutine, ApplyPreferencesRoutine.Get()};
    TKept<TReloadRestoredRoutine> FReload{ReloadRestoredRoutine, ReloadRestoredRoutine.Get()};
    TKept<TMeetingSetupServices*> FSetup{MeetingSetupServices, MeetingSetupServices.Get()};
    TKept<TTransponderTestServices*> FTransponders{TransponderTestServices, TransponderTestServices.Get()};
    TKept<TResultsServices> FResults{ResultsServices, ResultsServices.Get()};
    TKept<TOutputServices> FOutput{OutputServices, OutputServices.Get()};
    TKept<std::function<void(uint16_t)>> FSlaveRace{SlaveRaceChange, SlaveRaceChange.Get()};
    TKept<TAfterRacePracticeRoutines> FPractice{AfterRacePractice, AfterRacePractice.Get()};
};
