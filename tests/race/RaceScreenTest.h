#pragma once
// The small meeting in a temporary data area with a layout file and a boot folder, its
// countdown to the next race running; the race screen and the race state are put away after
// each case.

#include "kit/tvFormScreen.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "progression/GridMethods.h"
#include "race/Countdown.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"

#include "model/MeetingStateTest.h"

#include <QDir>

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
        // The next race's grid as worked out before the start: each slot in its own place.
        for (int Slot = 1; Slot <= 40; ++Slot)
            NextRaceGrid.SetValue(Slot, Slot);
    }
    void TearDown() override
    {
        delete RunRaceForm.data();
        FreeAllForms();
        NextRaceGrid.Clear();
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

private:
    QString FOldBootFolder;
};
