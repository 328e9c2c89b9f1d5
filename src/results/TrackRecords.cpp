#include "results/TrackRecords.h"

#include "kit/tvLog.h"

// The fastest-times file is not read yet: the track-record lists stay as they are.
void LoadTrackRecords(bool) { LogText(QStringLiteral("LoadTrackRecords"), QStringLiteral("not read")); }
