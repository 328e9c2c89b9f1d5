#pragma once
// The small meeting in a temporary data area with a layout file and a boot folder, its
// countdown to the next race running; the race screen and the race state are put away after
// each case.

#include "decoder/TransponderThread.h"
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvClock.h"
#include "kit/tvFormScreen.h"
#include "kit/tvSpeech.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "platform/SpeechEngineRecording.h"
#include "platform/WindowMessages.h"
#include "progression/GridMethods.h"
#include "race/Countdown.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"

#include "model/MeetingStateTest.h"
#include "support/TestSupport.h"

#include <QDir>

#include <optional>

class TRaceScreenTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        SetIniFileName(Path(QStringLiteral("Components01.dat")));
        FOldBootFolder = BootFolder;
        BootFolder = Path(QStringLiteral("boot"));
        QDir().mkpath(BootFolder);
        SetUpSmallMeeting();
        ResetCountdown();
        StartCountdown(120, false);
        // No random grid of an earlier case is taken for this meeting's.
        ForgetRandomGrid();
        // The next race's grid as worked out before the start: each slot in its own place.
        for (int Slot = 1; Slot <= 40; ++Slot)
            NextRaceGrid.SetValue(Slot, Slot);
    }
    void TearDown() override
    {
        // A race started through the real start runs the passing reader, on the keyboard too;
        // the screen goes here without the close that would stop it. Left running, it would read
        // the connections a later test's decoder link makes and take the replies meant for it.
        DestroyTransponderThread();
        delete RunRaceForm.data();
        FreeAllForms();
        NextRaceGrid.Clear();
        ForgetRandomGrid();
        ResetCountdown();
        ResetRaceState();
        BootFolder = FOldBootFolder;
        SetIniFileName(QString());
        TMeetingStateTest::TearDown();
    }

    // Six named drivers in the first race row, laps keyed in.
    static void EnterSixDrivers()
    {
        for (int Slot = 1; Slot <= SixDrivers().size(); ++Slot)
            RaceEntries->Name.SetValue(1, Slot, SixDrivers()[Slot - 1]);
        LivePreferences->MaximumCarsInRace = 6;
        LivePreferences->RaceInputMethod = QLatin1Char('K');
    }
    static const QStringList& SixDrivers()
    {
        static const QStringList Names = {"Alice Brown", "Carl Dunn", "Eve Ford", "Gina Hart", "Ivan Jones", "Kate Lowe"};
        return Names;
    }
    // The started race made a laps race of Laps laps, or without laps one timed by Minutes, with
    // no minimum lap.
    static void SetRaceLength(int Laps, int Minutes)
    {
        MinimumLapTime = 0;
        if (Laps > 0) {
            CurrentRunRace->DurnMth = 0;
            CurrentRaceTime = Laps;
            RaceRun.LeadingLaps = 0;
        } else {
            CurrentRunRace->DurnMth = 1;
            CurrentRaceTime = Minutes * 60000;
        }
    }

private:
    QString FOldBootFolder;
};

// A keyboard race of six named cars: what both voices say is recorded, the status bar is quiet,
// the main window is a stand-in that counts its messages, dialogs are answered yes, the clock
// stands still until the test moves it, and results go to a meeting folder in the temporary area.
class TRaceRunTest : public TRaceScreenTest {
protected:
    void SetUp() override
    {
        TRaceScreenTest::SetUp();
        EnterSixDrivers();
        SaveDirectory = Path(QStringLiteral("meeting"));
        QDir().mkpath(SaveDirectory);
        FSpeech = RestartSoundWithRecordingEngine();
        FStatusBar.emplace(StatusBarMessageRoutine, [](const QString&, const QString&) {});
        FMainWindow.emplace(MainWindowTarget, QPointer<QObject>(&MainWindow));
        Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    }
    void TearDown() override
    {
        FMainWindow.reset();
        FStatusBar.reset();
        SoundFree();
        TRaceScreenTest::TearDown();
    }

    // The race ends as the test runs it: the last lap may take a minute, no idle car is
    // force-finished and no interim copy is written.
    static void LeaveTheRaceToTheTest()
    {
        LivePreferences->MaximumLastLap = 60;
        LivePreferences->ForceFinishInterval = 0;
        LivePreferences->SaveRaceInterval = 0;
    }
    // A Super Pole race of three cars: one-minute warm-ups, two-lap qualifiers, no wait between.
    static void SetUpSuperPole()
    {
        RaceData->SuperPole.SetValue(1, true);
        RaceData->InEachGroupAfterSorting.SetValue(1, 5, 3);
        LivePreferences->MaximumCarsInRace = 3;
        LivePreferences->SuperPoleGroupWarmup = 1;
        LivePreferences->SuperPoleIndividualWarmup = 1;
        LivePreferences->SuperPoleDuration = 2;
        LivePreferences->MaximumLastLap = 1;
        LivePreferences->ForceFinishInterval = 0;
        LivePreferences->SaveRaceInterval = 0;
        LivePreferences->SuperPoleGap = 0;
    }
    TResizeRunRaceDriver& Cars() const { return *CurrentRunRace->Drivers[0]; }
    QStringList ResultFiles(const QString& Pattern) const
    {
        return QDir(SaveDirectory).entryList({Pattern}, QDir::Files, QDir::Name);
    }
    // What both voices were asked to say.
    QStringList Spoken() const
    {
        return FSpeech->SpokenTexts(SPEECH_MAIN_VOICE) + FSpeech->SpokenTexts(SPEECH_PRIORITY_VOICE);
    }

    const TScopedTestClock Clock{QDateTime(QDate(2018, 6, 3), QTime(14, 5))};
    TRecordedCalls Recorded;
    TMainWindowStandIn MainWindow;

private:
    TRecordingSpeechEngine* FSpeech = nullptr;
    std::optional<TScopedSeam<TStatusBarMessageRoutine>> FStatusBar;
    std::optional<TScopedSeam<QPointer<QObject>>> FMainWindow;
};
