#pragma once
// A driver's name as a whole: asked for in one of three ways, and changed everywhere the meeting
// keeps it (race result files, entries, the loaded database, the point scores).

#include <QString>

// Asks under Caption how the name is to be given: typed, picked from the entries or picked from
// the driver database. The typed or picked name; NoTextGiven when none was asked for or the
// typing was cancelled (a pick of nothing gives the empty text).
QString EnterDriverName(const QString& Caption);

// Renames one driver after another, until the operator stops, in every race result file of the
// meeting folder, in the entries, in the loaded driver database and in every existing driver
// point score. A result file that holds the new name already, and an entry whose class does,
// keep the old name; the database and the point scores are renamed regardless.
void ChangeName();
