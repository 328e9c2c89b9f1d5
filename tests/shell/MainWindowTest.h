#pragma once
// A version data area with the main window open over a recording speech engine and a stopped
// countdown; the window and the sound service go at the end of each case.

#include "kit/tvSpeech.h"
#include "race/Countdown.h"
#include "shell/MainForm.h"
#include "support/TestSupport.h"

#include "VersionAreaTest.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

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
};
