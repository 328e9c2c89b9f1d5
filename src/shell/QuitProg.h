#pragma once
// The one orderly way out of the program, and with "R" the way to start it again. The letters
// are tested by containment: a blank is a user exit (asked first outside the database-only mode,
// then the closing words, the window layouts and an exit line), "R" a restart, and a text
// without a blank ("W" by convention) closes without a question. Every way stops the live
// connections and background work, deletes the not-closed marker and closes the log.

#include "kit/tvSeam.h"

#include <QString>
#include <array>
#include <functional>

// Shut-down has begun; cleared only when the user answers No to the exit question.
extern bool QuitProgClosing;

// True when the shut-down ran to its end (the message loop then ends); false when it was
// refused (already closing) or the user answered No.
bool QuitProg(const QString& Letters);

// The argument that a restarted program finds on its command line.
inline const QString UserRestartedSwitch = QStringLiteral("UserRestarted");

// What a session started again after a crash says at its exit.
inline const QString RestartedSessionText = QStringLiteral(
    "This session of Tarvex had been restarted automatically by the program from the previous session. "
    "The previous session therefore contained an error - please send the relevant log file using the "
    "Tools-Send Log File.");

// The lines of a user exit when [Exit] UseJokesOnExit is on; one of them, by chance.
extern const std::array<QString, 19> ExitLines;

// Starts the program again for "R"; unset, the program file is started with "UserRestarted".
// Tests put their own routine here.
using TQuitProgRestartRoutine = std::function<int(const QString& Program, const QString& Parameters)>;
extern TSeam<TQuitProgRestartRoutine> QuitProgRestartRoutine;

// Ends the message loop once shut-down has run; unset, the application's loop is told to exit.
// Tests put their own routine here, since an exit asked with no loop running would end the next
// modal loop any later test opens.
using TQuitProgExitRoutine = std::function<void()>;
extern TSeam<TQuitProgExitRoutine> QuitProgExitRoutine;
