#pragma once
// What the operator does to a running race or practice from the race screen: laps added or
// taken, the black flag, pause and continue, the spoken positions, gaps and "Bummer!" calls,
// a rental kart added, a missed transponder given to a driver, and the race preferences opened.
// Each command works on CurrentRunRace, the race state and the screen's settings copy, and
// redraws the car it changed; the race screen's buttons and menu items only call these. Main
// thread.

#include "decoder/MissedTransponders.h"
#include "kit/tvDateTime.h"
#include "kit/tvSeam.h"

#include <QString>
#include <QList>
#include <QStringList>
#include <cstdint>
#include <functional>

class TPreferences;
class TResizeRunRace;

// ---- Per-car commands (Car from 1) ----

// One manual lap more for the car's active driver (and the car, for a team driver).
void AddManualLap(int Car);
// One manual lap less, never down to the lap the car started its count on.
void RemoveManualLap(int Car);
// The black flag on or off; whether the car's active driver is black-flagged afterwards.
bool ToggleBlackFlag(int Car);
bool IsBlackFlagged(int Car);
// "Bummer!" and the driver's name.
void CallBummer(int Car);

// ---- Pause and continue ----

// The pause button: pauses a running race, continues a paused one.
void PauseButtonClick();
// Stops the race where it stands: the tick stopped, the leader's lap (and that of every car
// level with it) taken back.
void PauseRace();
// The calls of a restart, then the race and decoder clocks moved on by the pause.
void ContinueRace();

inline const QString ContinuingPausedRaceText = QStringLiteral("Continuing paused race ...");
// The countdown items that sound before a paused race goes on.
inline constexpr int ContinueCountdownFirstItem = 20;
inline constexpr int ContinueCountdownStepMs = 1000;
inline constexpr int ContinueCountdownLastItem = 22;

// ---- Spoken calls ----

// What "Call Pos" and "Call Gaps" say under Settings for Race (speech markup, names escaped);
// empty when nothing is to be said.
QString PositionsCallText(const TPreferences& Settings, const TResizeRunRace& Race);
QString GapsCallText(const TPreferences& Settings, const QStringList& GapTexts, const TResizeRunRace& Race);
void CallRacePositions();
void CallRaceGaps();
// "Auto": the next automatic positions call is due now.
void MakePositionsCallDue();

// ---- Rental karts ----

inline const QString GoKartRentalClass = QStringLiteral("Go Kart Rental");
inline const QString VisitorName = QStringLiteral("Visitor");
inline const QString PurchasedTimeFormatError = QStringLiteral("Error in Purchased Time format, expecting numeric");
inline const QString KartNumberFormatError = QStringLiteral("Error in MyLaps format, expecting nnnnnnn-n");
inline const QString KartNumberDigitsError = QStringLiteral("Error in MyLaps format, expecting numeric");
inline const QString AllKartPlacesInUseError = QStringLiteral("All kart places are in use");

// What the "Add New Kart" dialog was given, as typed or scanned.
struct TNewKartInput {
    QString Name;
    QString Minutes;
    QString KartNumber;
};
// The first fault of Input (one of the texts above), empty when it is sound.
QString NewKartInputError(const TNewKartInput& Input);
// Adds the kart to the first free or finished slot; the car index, or 0 when the input was
// refused (with its message) or no slot is free.
int AddNewKart(const TNewKartInput& Input);

// The "Add New Kart" dialog; false when cancelled. The program's is the window
// (race/NewKartForm.cpp sets it); a test sets its own.
using TNewKartDialogRoutine = std::function<bool(TNewKartInput& Input)>;
extern TSeam<TNewKartDialogRoutine> NewKartDialog;
// "New Kart": the dialog, then the kart added.
void NewKartToolButtonClick();

// ---- Missed transponders ----

inline const QString AllocateHeading = QStringLiteral(
    "Please select a missed transponder from the first list, and a driver from the second list to whom to allocate the "
    "transponder\r\nNote that drivers who have already registered laps are shown (..)");
inline const QString AllocateNothingChosenText =
    QStringLiteral("A driver and a missing transponder need to be both selected - nothing allocated");
inline const QString DriverHasLapsCaption = QStringLiteral("Race: Driver has laps");

// Allocation is open only while a race or an open practice runs.
bool AllocationAllowed();
// The drivers a transponder may go to, in the order of the dialog's right-hand list.
QStringList AllocationDriverList();
// Gives missed transponder Transponder (from 0) to the driver at Driver (from 0) of the list
// above; -1 for a list left unchosen. Asks first when the driver has laps already. Whether
// it was allocated.
bool AllocateMissedTransponder(int Transponder, int Driver);

// The allocation dialog: the transponders (Selected preselected) and the drivers; false when
// cancelled, else the chosen rows (-1 none). The program's is the quick test's allocation window
// (race/RunRaceForm.cpp sets it); a test sets its own.
using TAllocateDialogRoutine = std::function<bool(const QStringList& Transponders, int Selected,
                                                  const QStringList& Drivers, int& Transponder, int& Driver)>;
extern TSeam<TAllocateDialogRoutine> AllocateDialog;
// "Allocate": the dialog with SelectedRow preselected, then the allocation.
void AllocateMissingLabelClick(int SelectedRow);

// ---- Race preferences and colours ----

// The entries of "Change Race Preferences" and the preference page each opens.
struct TRacePreferencesEntry {
    QString Caption;
    QString Page;
};
const QList<TRacePreferencesEntry>& RacePreferencesEntries();
// The multiple monitors entry's caption while that option is off (it then does nothing).
inline const QString MultipleMonitorsOffCaption = QStringLiteral("(Multiple monitor option off)");
inline constexpr int MultipleMonitorsEntry = 1;
// The caption entry Index shows under the settings copy.
QString RacePreferencesEntryCaption(int Index);
// Opens the preferences window at the page of entry Index.
void OpenRacePreferencesEntry(int Index);

// The preferences window and the main window's transponder colour command sit above the race
// screen; start-up sets these.
using TRacePreferencesPageOpener = std::function<void(const QString& PageCaption)>;
extern TSeam<TRacePreferencesPageOpener> RacePreferencesPageOpener;
inline void SetRacePreferencesPageOpener(TRacePreferencesPageOpener Routine)
{
    RacePreferencesPageOpener.Set(std::move(Routine));
}
// Closes the preferences window as its own Cancel would (the race close, when the race screen
// opened it).
extern TSeam<std::function<void()>> RacePreferencesWindowCloser;
inline void SetRacePreferencesWindowCloser(std::function<void()> Routine)
{
    RacePreferencesWindowCloser.Set(std::move(Routine));
}
extern TSeam<std::function<void()>> RaceTransponderColourCommand;
inline void SetRaceTransponderColourCommand(std::function<void()> Routine)
{
    RaceTransponderColourCommand.Set(std::move(Routine));
}
void ChangeTransponderColourClick();

// ---- What the screen's events show ----

// The lines of the enduro driver box for the car whose name + " ..." (trimmed) is CellText:
// the car's name, then each team driver with laps and time; empty when no car matches.
QStringList EnduroDriverLines(const QString& CellText);
// Status panels 0 and 1 of a bar Width wide whose last panel is LastPanel wide.
int RaceStatusPanelWidth(int Width, int LastPanel);
