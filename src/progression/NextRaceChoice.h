#pragma once
// The next race the operator set back to be run again (or a master PC named), kept in the
// meeting folder so that a reload of the meeting takes it up again: without it a reload sets the
// next race after the newest result, which forgets a race set back to be run again. The choice
// holds until this PC saves the result of a race.

#include <QString>
#include <cstdint>

// The file of the choice inside a meeting folder.
QString NextRaceChoiceFileName(const QString& Folder);

// Keeps OverallRace, with the class, group and round it names now, in the meeting folder
// (SaveDirectory). A failure to write is logged; the choice then holds for this run only.
void RecordNextRaceChoice(uint16_t OverallRace);

// The next race kept for the meeting folder, found again by its class, group and round (the
// position it was kept at first, else the first race of the running order that runs them); 0
// when none is kept or the running order no longer holds that race.
uint16_t RecordedNextRaceChoice();

// The kept choice of the meeting folder Folder (SaveDirectory when empty) is dropped.
void ForgetNextRaceChoice(const QString& Folder = QString());
