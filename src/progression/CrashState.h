#pragma once
// The crash-state file: what a restart after a crash needs to know of the run it follows. It
// lies in the boot folder as "CrashState" and the program version, and is written whole at every
// change of what it records (a meeting's entries loaded or reset, a race or practice started or
// closed). Only a process started again after a crash reads it, and deletes it.
//
// Line 1 holds the state letters: "E" a meeting's entries are loaded, "P" an open practice runs,
// "R" a race runs (in that order, each only when it holds; the line may be empty). After "R"
// three lines follow: the time part and the date part of RaceStartTime and OverallRaceNumber,
// then an empty line, and with a decoder the line "DecoderZero=" and the decoders' clocks at the
// race's zero (main, sector; microseconds), and once a rolling start's clock has started the line
// "RollingStart=" and how long after the decoders' zero it started (ms). Last, while a meeting
// is loaded, the last random grid drawn: "RandomGrid=" and, as comma text, its class, group and
// method and each slot's place. A program that reads only the lines before them never reaches
// these.

#include "decoder/DecoderState.h"
#include "kit/tvDateTime.h"
#include "progression/GridMethods.h"

#include <QString>
#include <QStringList>
#include <cstdint>

QString CrashStateFileName();

// Records whether a meeting is loaded (MeetingDataLoaded) and whether a practice or a race runs
// (or was closed and waits for its file to be written, SessionAwaitingSave), and copies the file
// into the log. A failure is logged and told once in a box that leaves the program running (the
// file and the system's reason); a later failure is told again only after a write succeeded.
void WriteCrashState();

// What a crash-state file told.
struct TCrashState {
    QString Letters;               // "", "E", "P", "R", "EP", "ER" ...
    TTimeStamp RaceStartTime;      // with "R"
    uint16_t OverallRaceNumber = 0;  // with "R"
    TKeptDecoderZero DecoderZero;    // with "R" and a decoder
    int32_t RollingStartMs = 0;      // with "R", once a rolling start's clock started: its start after the zero
    TKeptRandomGrid RandomGrid;      // the last random grid drawn, with "E"
    bool Damaged = false;          // something in the file did not read
    // Each line (or the whole file) refused or passed over while it was read, and why, quoted at
    // a bounded length: told in the log by LogCrashStateRefusals once the log is open. Only the
    // first few are kept; the last item then counts the others (RefusedUntold).
    QStringList Refused;
    int RefusedUntold = 0;
};

// Reads the crash-state file FileName and, with Consume, deletes it. A missing file gives no
// letters. A file larger than any this program writes (1 MiB), or a name that stands for no
// regular file (a device, a FIFO), is refused before it is read and ignored whole (Damaged), as
// is a file whose first line is not state letters; one whose race lines do not read keeps its
// other letters but not "R", since a race cannot be resumed without its start. A random grid
// with more places than any race has cars or a place past them, and a rolling start's clock
// start no race can have, are left out. The refusals are kept in Refused.
TCrashState ReadCrashState(const QString& FileName, bool Consume = true);

// Writes what ReadCrashState refused of State into the log, a line for each.
void LogCrashStateRefusals(const TCrashState& State);

// The race of State taken up as the resumed start needs it: its start (RaceStartTime), the race
// of the running order (OverallRaceNumber), the decoders' zero (KeptDecoderZero) and a rolling
// start's clock start (KeptRollingStartMs). Nothing without "R".
void TakeUpCrashStateRace(const TCrashState& State);

// The random grid drawn before the crash taken up (TakeUpRandomGrid): the grid shown, called or
// printed before is shown again, not drawn anew. Nothing when the file kept none, or kept one
// that fits no grid of the settings' cars in a race (logged; the grid is drawn anew).
void TakeUpCrashStateRandomGrid(const TCrashState& State);
