#pragma once
// Choosing the race to run next out of the running order ("Set Next Race to Run"), and setting a
// run race's result aside so it can be run again. The lists are worked out here; the dialog is
// TJumpToRaceForm (progression/JumpToRaceForm).

#include "kit/tvSeam.h"

#include <QChar>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

// What JumpToRaceRePrompt holds.
inline constexpr uint16_t JUMP_REPROMPT_OFF = 0;
inline constexpr uint16_t JUMP_REPROMPT_AFTER_RACE = 1;  // the dialog opens again after the race
inline constexpr uint16_t JUMP_REPROMPT_OPEN = 2;        // the dialog is open
extern uint16_t JumpToRaceRePrompt;

// One item of the dialog: overall race Position of the running order.
struct TJumpRaceItem {
    QString Text;            // "12: Buggy A Heat 2"
    QString ClassName;       // trimmed
    QChar Group;
    int Round = 0;
    bool Practice = false;   // a controlled practice row
    bool Run = false;        // a stored result (or practice session) matches it
    uint16_t FileNumber = 0; // the number of that stored file
};

// One item per overall race from 1 while the running order names a race, those with a stored
// result file of the same class, group and round (a practice: session file of the same class and
// round) marked run with the file's number.
QList<TJumpRaceItem> JumpToRaceItems();
// The item (1-based) the dialog opens on for next race Next: Next when it is not run, else the
// race after it when that one is not run, else the first.
int JumpToRacePreselect(const QList<TJumpRaceItem>& Items, int Next);
// The stored file of a run item, full path.
QString JumpItemFile(const TJumpRaceItem& Item);
// Makes item Position (1-based) the next race. A run item asks first whether to set its stored
// result aside ("<name>.BRS", or the next free set-aside name: SetResultFileAside); false,
// with OverallRaceNumber unchanged, when the answer is No or the move fails.
bool JumpToRaceItem(const QList<TJumpRaceItem>& Items, int Position);

// Whether the next race to run (OverallRaceNumber), set by the automatic start's "run 1st race"
// rather than chosen in the dialog, may start. One with a stored result (or, a controlled
// practice, a stored session) is run again only as the dialog's choice of a run race is: the
// operator is asked whether to set the stored file aside, and No (or a failed move) refuses it,
// so no race is stored a second time under another number.
bool NextRaceClearedToRun();

// The "Set Next Race to Run" dialog and what follows the choice.
void SelectJumpToRace();
// Brings the main window and the next race's windows up to date after OverallRaceNumber changed,
// and re-arms the main window's once-per-race checks.
void RefreshAfterChangeNextRace();

// Tells the slave PC of a master/slave pair the new next race; the link sits above this layer
// and sets it at start-up.
extern TSeam<std::function<void(uint16_t OverallRace)>> SlaveRaceChange;
