#pragma once
// The one orderly way out of the program, and with "R" the way to start it again. The letters
// are tested by containment: a blank is a user exit (asked first), "R" a restart, and a text
// without a blank ("W" by convention) closes without a question.

#include <QString>

// Shut-down has begun; cleared only when the user answers No to the exit question.
extern bool QuitProgClosing;

// True when the shut-down ran to its end (the message loop then ends); false when it was
// refused (already closing) or the user answered No.
bool QuitProg(const QString& Letters);

// The argument that a restarted program finds on its command line.
inline const QString UserRestartedSwitch = QStringLiteral("UserRestarted");
