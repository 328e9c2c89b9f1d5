#include "results/TrackRecords.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"

bool TrackRecordsLoaded = false;

// The fastest-times file is not read yet: the track-record lists stay as they are.
void LoadTrackRecords(bool Full)
{
    if (!RecordBoundaryCall(QStringLiteral("LoadTrackRecords"), Full))
        LogText(QStringLiteral("LoadTrackRecords"), QStringLiteral("not read"));
}

void UpdateFTS(const TResizeRunRace& /*Race*/) { RecordBoundaryCall(QStringLiteral("UpdateFTS")); }

void ClearTrackRecords()
{
    LogText(QStringLiteral("ClearTrackRecords"), QString());
    const auto ClearList = [](auto* List) {
        if (List != nullptr)
            List->Clear();
    };
    ClearList(TrackRecordClasses);
    ClearList(TrackRecordDates);
    ClearList(TrackRecordHolders);
    ClearList(TrackRecordLaps);
    ClearList(TrackRecordLayouts);
    ClearList(TrackRecordDurations);
    ClearList(TrackRecordTimes);
}
