#pragma once
// What happens after each race once its results are closed: whether the race completed its
// class's round, and then the promotions between finals, the re-seeding into the next round and
// the printouts that the settings ask for.

#include "kit/tvSeam.h"

#include <QChar>
#include <QString>
#include <functional>

// The after-race tasks of the race at OverallRaceNumber, the race just run (the caller moves
// OverallRaceNumber on afterwards).
void CheckClassCompleted();

// Whether a step that changes the entries may go ahead although the meeting setup screen (or its
// driver-only form) is open: the operator saves and closes it (true), discards its changes (true)
// or gives the task up (false). Closing the question any other way gives the task up too, so the
// entries never change behind a screen whose OK would write its own copy over them later.
bool CheckMeetingScreenClosed(const QString& Task);

// The practice printouts and sorting belong to the race screen's layer, above this one; it sets
// them at start-up. Print: Mode 'D' the session just run, 'E' the saved sessions of the class of
// race row Row. AutoSort: the classes that practised sorted into heats by their practice times.
struct TAfterRacePracticeRoutines {
    std::function<void(QChar Mode, int Row)> Print;
    std::function<void()> AutoSort;
};
extern TSeam<TAfterRacePracticeRoutines> AfterRacePractice;
