#pragma once
// The meeting layer's routines and services in place for a scope, as the program's boot puts
// them (InstallMeetingRoutines), and every seam they fill put back as it was at the end: a test
// that needs the real meeting layer leaves the recording bodies to the tests after it. The
// installed routines apply the live settings to the program's run-time values on every save of
// the preferences (print fonts, program font, case conversion, ...): those values are put back too.

#include "decoder/TransponderTestServices.h"
#include "kit/tvAutoArrays.h"
#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "kit/tvFormScreen.h"
#include "kit/tvLabel.h"
#include "kit/tvSeam.h"
#include "meeting/MeetingRoutines.h"
#include "model/PreferenceSets.h"
#include "model/Rollback.h"
#include "output/OutputServices.h"
#include "output/PrintSettings.h"
#include "printouts/AfterRaceTasks.h"
#include "progression/JumpToRace.h"
#include "results/ResultsServices.h"
#include "setup/MeetingSetupServices.h"

// The run-time values that ApplyPreferencesToGlobals sets, kept for a scope and put back after it.
class TKeptAppliedPreferences {
public:
    TKeptAppliedPreferences() { ConversionExcludedNames().CopyTo(&FExcludedNames); }
    ~TKeptAppliedPreferences()
    {
        SetPrintSettings(FPrint);
        HTMLviaLANFolder = FLanFolder;
        FormsMaximised = FMaximised;
        FormsOnTaskbar = FOnTaskbar;
        DialogsOnTaskbar = FDialogsOnTaskbar;
        SetFormBackgroundColour(FBackground);
        SetFormProgramFont(FProgramFont);
        LabelQuickLinksShown = FQuickLinksShown;
        LabelQuickLinksOwnFont = FQuickLinksOwnFont;
        SetCaseConversion(FCaseConversion);
        FExcludedNames.CopyTo(&ConversionExcludedNames());
    }
    TKeptAppliedPreferences(const TKeptAppliedPreferences&) = delete;
    TKeptAppliedPreferences& operator=(const TKeptAppliedPreferences&) = delete;

private:
    const TPrintSettings FPrint = PrintSettingsSnapshot();
    const QString FLanFolder = HTMLviaLANFolder;
    const bool FMaximised = FormsMaximised;
    const bool FOnTaskbar = FormsOnTaskbar;
    const bool FDialogsOnTaskbar = DialogsOnTaskbar;
    const TColor FBackground = GetFormBackgroundColour();
    const TFont FProgramFont = GetFormProgramFont();
    const bool FQuickLinksShown = LabelQuickLinksShown;
    const bool FQuickLinksOwnFont = LabelQuickLinksOwnFont;
    const QChar FCaseConversion = GetCaseConversion();
    TResizeString FExcludedNames;
};

class TScopedMeetingRoutines {
public:
    // The members below have kept each seam's value before this installs the meeting layer's.
    TScopedMeetingRoutines() { InstallMeetingRoutines(); }
    TScopedMeetingRoutines(const TScopedMeetingRoutines&) = delete;
    TScopedMeetingRoutines& operator=(const TScopedMeetingRoutines&) = delete;

private:
    template <typename T>
    using TKept = TScopedSeam<T>;
    // First made, so last put back: after the routines that apply the settings are gone.
    const TKeptAppliedPreferences FApplied;
    TKept<std::function<void()>> FApply{ApplyPreferencesRoutine, ApplyPreferencesRoutine.Get()};
    TKept<TReloadRestoredRoutine> FReload{ReloadRestoredRoutine, ReloadRestoredRoutine.Get()};
    TKept<TMeetingSetupServices*> FSetup{MeetingSetupServices, MeetingSetupServices.Get()};
    TKept<TTransponderTestServices*> FTransponders{TransponderTestServices, TransponderTestServices.Get()};
    TKept<TResultsServices> FResults{ResultsServices, ResultsServices.Get()};
    TKept<TOutputServices> FOutput{OutputServices, OutputServices.Get()};
    TKept<std::function<void(uint16_t)>> FSlaveRace{SlaveRaceChange, SlaveRaceChange.Get()};
    TKept<TAfterRacePracticeRoutines> FPractice{AfterRacePractice, AfterRacePractice.Get()};
};
