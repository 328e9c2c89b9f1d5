#pragma once
// A version data area with the main window open over a recording speech engine and a stopped
// countdown; the window and the sound service go at the end of each case.

#include "kit/tvDialogs.h"
#include "kit/tvSpeech.h"
#include "model/InstallationFolders.h"
#include "model/Validations.h"
#include "progression/PreRaceChecks.h"
#include "race/Countdown.h"
#include "shell/MainForm.h"
#include "shell/NextRaceDetailsForm.h"
#include "support/TestSupport.h"

#include "VersionAreaTest.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// The switches of a session that the main window's commands turn (the back doors' warnings and
// grid speed, the mobile layout): a test clicking them leaves them as it found them.
struct TKeptSessionSwitches {
    TKeptValue<bool> DiskSpace{WarnLowDiskSpace}, BlankFlags{WarnBlankFlagDrivers}, EmptyRaces{WarnEmptyRaces},
        DuplicateResults{WarnDuplicateResultFiles}, FrequencyConversion{WarnMissingFrequencyConversion},
        SequenceNumbers{WarnMissingSequenceNumbers}, Mobile{MobileInterfaceActive},
        SavedDocking{SavedDockNextRaceOnMainScreen};
    TKeptValue<uint16_t> Variation{MinimumVariation};
    TKeptValue<int32_t> RaceTime{CurrentRaceTime};
    TKeptValue<double> MobileScale{MobileScaleFactor}, DialogScale{DialogScaleFactor};
};

class TMainWindowTest : public TVersionAreaTest {
protected:
    void SetUp() override
    {
        TVersionAreaTest::SetUp();
        if (HasFatalFailure())
            return;
        ResetCountdown();
        Engine = RestartSoundWithRecordingEngine();
        BeforeMainWindow();
        CreateForm(MainForm, false, false, false);
        ASSERT_TRUE(MainForm);
    }
    void TearDown() override
    {
        delete MainForm.data();
        SoundFree();
        SoundSetUseSpeech(true);
        QCoreApplication::processEvents();
        ResetCountdown();
        TVersionAreaTest::TearDown();
    }
    // What a test sets up before the window is made (its layout file, for instance).
    virtual void BeforeMainWindow() {}
    TRecordingSpeechEngine* Engine = nullptr;
    const TKeptSessionSwitches Switches;
};
