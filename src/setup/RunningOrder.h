#pragma once
// The running order of a meeting (OverallRaces): building, pruning, counting and checking it.
// An entry is known by its position, the overall race number; a run is a race row in a round.
// Rounds 1 to NumberOfHeatRounds are heats, higher rounds final legs. The first entry whose
// RacePointer is 0 ends the running order. The routines that move entries keep OverallRaceNumber
// on the same race where the rules below say so.

#include <QString>

// Race rows and running-order rows may be dragged (not while a race holds the meeting).
extern bool RaceRowDragAllowed;
// A drop test's answer where nothing may drop.
inline constexpr int NoDropRow = -65535;

// Inserts every run of race row Race from round FirstRound on that the row runs and the order
// lacks, each where its group order puts it, raising OverallRaceNumber for an insertion at or
// before it. With BeforeFinals the runs go at the end of the heats (before the finals and the
// Super Pole rows of later race rows) and OverallRaceNumber stays.
void InsertOverallRaces(int Race, int FirstRound, bool BeforeFinals);
// Removes the race row's heats above its NumberHeats and final legs above its NumberFinals; a
// removal at or before OverallRaceNumber lowers it and tells the operator the next race.
void DeleteUnNeededOverall(int Race);
// Removes the race row's runs from position Start on (Start 0: the row itself was deleted, so the
// later race rows are renumbered too); a removal strictly before OverallRaceNumber lowers it,
// told to the operator with Tell.
void DeleteOverallRaces(int Race, int Start, bool Tell);
// Removes the entry at Position; the later entries move up one place. OverallRaceNumber stays.
void RemoveOverallEntry(int Position);

// The first position holding a final leg; one past the end when there is none.
int GetFirstFinalOverallRace();
// True when the class and group of race row Race run in Round (every round from the last heat
// round on counting as one).
bool IsRaceInRound(int Race, int Round);
// The position of the race after OverallRaceNumber.
int GetNextRaceNumber();
// The position of entry OverallRace within its round, from 1; 0 for 0. Each final leg is a round
// of its own, unless FinalsAsOne, which counts every final leg as one round.
int OverallToRaceNumberInRound(int OverallRace, bool FinalsAsOne);
// How many entries run in Round; 0 while race row 1 has no class name.
int GetTotalRacesInRound(int Round);
// The position of the run (Race, Round) within its round (the count of the round when the run
// is not in the order).
int GetRaceNumberInRound(int Race, int Round);
// The entry of the Position-th race of Round; 0 when there is none.
int RaceNumberInRoundToOverall(int Position, int Round);

// Checks the running order against the race rows and shows every finding in one error box (an
// enduro meeting is not checked); always true, so the caller goes on.
bool CheckOverallRaces();
// False, after an error box that points to the Initialise command of the meeting setup screen,
// when the running order is empty.
bool CheckMeetingDataSetUp();

// "Class Group Round: round" of entry OverallRace, as the notices name the next race.
QString NextRaceNoticeText(int OverallRace);

// ---- What the running-order page shows ----

// The round of entry OverallRace: "<final word>: <leg>" for a final leg, else "<round word>:<n>"
// for a class run in rounds or "<heat word>:<n>".
QString OverallRoundText(int OverallRace);
// Class, group and round of entry OverallRace, as the drag window and the detail panel name it.
QString OverallEntryTitle(int OverallRace);
// The running-order grid line of entry OverallRace: class and group (" *" when the meeting
// schedule is enforced and lacks the entry), round, the duration it runs with and the
// description of its start method.
QStringList RunningOrderLine(int OverallRace);
// The number of entries before the end of the running order.
int RunningOrderLength();
// The scheduled start of entry OverallRace in whole hours and minutes; Found is false (and the
// time 0:00) when the entry is not in the meeting schedule.
struct TScheduledStart {
    bool Found = false;
    int Hours = 0;
    int Minutes = 0;
};
TScheduledStart ScheduledStart(int OverallRace);
// The totals line of the running-order page: entries in all, then per heat round and final leg.
QString RunningOrderTotalsText();
// The totals line of the race data page.
QString RaceDataTotalsText();
