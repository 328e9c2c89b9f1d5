#pragma once
// The rules under the second group of option pages, without widgets: the drivers a lower car
// limit would cut off, the merging of class lists, the regrade sorts as a list, colour names, the
// sorted message list, the staggered start explanation and the texts that follow a setting.

#include "preferences/DecoderAddressTable.h"
#include "platform/Graphics.h"

#include <QChar>
#include <QList>
#include <QString>

class TPreferences;
class TResizeString;

// ---- Cars in a Race ----

struct TDriverBeyondLimit {
    int Row = 0;
    int Slot = 0;
    QString Name;
};
// The drivers of the loaded meeting in slots NewMaximum + 1 to LiveMaximum, race row by race row;
// none when NewMaximum is not below LiveMaximum or no meeting with race rows is loaded.
QList<TDriverBeyondLimit> DriversBeyondLimit(int NewMaximum, int LiveMaximum);
// Reports each of them with message 80; the number reported. The entries stay as they are.
int ReportDriversBeyondLimit(int NewMaximum, int LiveMaximum);

// ---- "Other" Classes ----

// Appends each name of Classes (from 1) not yet in List exactly as it is; the number appended.
int AppendMissingClassesExact(TResizeString& List, const TResizeString& Classes);
// Appends each name of Classes not in List once both are trimmed; the number appended.
int AppendMissingClassesTrimmed(TResizeString& List, const TResizeString& Classes);

// ---- Regrade sorts ----

int RegradeSortCount(const TPreferences& Prefs);
// Appends a sort before round 2, with the settings' defaults otherwise; its number.
int AppendRegradeSort(TPreferences& Prefs);
// Removes sort Sort (from 1) with all six of its settings; later sorts move down by one.
void DeleteRegradeSort(TPreferences& Prefs, int Sort);

// ---- Colours ----

// The platform name of a colour without its two-letter prefix ("Red" for 255); an unnamed
// colour as its hexadecimal number ("$00408020").
QString ColourNameText(TColor Colour);

// ---- Messages ----

struct TMessageItem {
    QString Text;
    int Number = 0;
};
// The numbered messages 1 to 82, sorted alphabetically by text, each with its number.
QList<TMessageItem> SortedDialogMessageItems();

// ---- Texts that follow settings ----

// The staggered start explanation for the method ('L' laps), number and effect ('S' force start).
QString StaggeredExplanation(QChar Method, int Number, QChar Effect);
// The speed trap distance's unit and decimals: inches when distances are entered as 'E'.
QString SpeedTrapUnit(QChar DistanceInput);
int SpeedTrapDecimals(QChar DistanceInput);
// The first port label of the start page for MasterSlaveOption 1, 2 or 3.
QString MasterSlavePortCaption(int Option);
// The Master/Slave link key typed on the start page: it belongs to this PC, not to a preference
// set, so it waits here until the window's edits are kept (then it goes to the credential store)
// or dropped.
void SetPendingMasterSlaveKey(const QString& Key);
// The key the page shows: the one typed in this window, else the stored one.
QString ShownMasterSlaveKey();
// Stores a typed key; an error shows why when the store cannot be written. Nothing without one.
void CommitPendingMasterSlaveKey();
void DropPendingMasterSlaveKey();
// Whether transponders are in use on the set being edited, so their settings are locked.
bool TranspondersInUse();
inline const QString& TranspondersInUseText = DecoderSettingsLockedText;
inline const QString TranspondersInUseInterfaceText = QStringLiteral(
    "Settings on this screen cannot be changed when transponders are in use - please close any practice "
    "sessions, race, transponder tests or quick transponder test.");
