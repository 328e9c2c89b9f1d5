#pragma once
// What the transponder test, the missed-transponder allocation and the number collection need of
// the parts above the decoder link: the command guard, the countdown, saving the entries, the
// next race's grid and group names, the meeting setup screen and the preferences window. The
// meeting layer puts its own services in place at start-up (InstallMeetingRoutines); unset, a
// routine here only records its call.

#include "kit/tvSeam.h"

#include <QChar>
#include <QString>
#include <cstdint>

class TTransponderTestServices {
public:
    virtual ~TTransponderTestServices() = default;

    // The command guard: true when requirement Letter holds, else its refusal is shown.
    virtual bool CheckCommandRequirement(QChar Letter);
    // Milliseconds the countdown has left; INT32_MAX while there is none.
    virtual int32_t CountdownRemaining();
    virtual void StartCountdown(int32_t Seconds);
    // Pauses the countdown, saying so.
    virtual void DelayCountdown();
    // Writes the entries file; false when nothing was saved.
    virtual bool SaveEntries();
    // Recalculates and shows the next race's grid.
    virtual void DisplayNextRaceGrid();
    // Refreshes the meeting setup screen when it is open.
    virtual void RefreshMeetingScreen();
    // The group of race row Row in the next race's round as the lists show it ("A", "Super Pole").
    virtual QString RaceGroupText(int Row);
    // Race OverallRace of the running order as the next race's headings name it: class, group,
    // race in its round and round ("Buggy A Race 1 Final").
    virtual QString RaceTitle(int OverallRace);
    // Opens the preferences window at the page with that caption; false when it did not open.
    virtual bool OpenPreferencesPage(const QString& PageCaption);
    // Cancels the preferences window opened from a test window.
    virtual void CancelPreferences();
    // The race row and driver slot selected on the meeting setup screen; false when none is.
    virtual bool SelectedSetupDriver(int& RaceRow, int& Slot);
    // The setup screen shows the driver whose transponder was just collected, marked as changed.
    virtual void ShowCollectedDriver(int RaceRow, int Slot);
    // The club transponder set selected on the preferences page (from 1).
    virtual int SelectedClubSet();
    // The preferences page shows the collected number at Position of Set, marked as changed.
    virtual void ShowCollectedClubNumber(int Set, int Position);
};

// The services in force; null gives the recording forms above.
extern TSeam<TTransponderTestServices*> TransponderTestServices;
inline void SetTransponderTestServices(TTransponderTestServices* Services) { TransponderTestServices.Set(Services); }

// The services to call: the ones set, else the recording forms.
TTransponderTestServices& TestServices();
