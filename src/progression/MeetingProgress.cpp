#include "progression/MeetingProgress.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "progression/Marshals.h"
#include "progression/NextRaceGrid.h"
#include "model/InstallationFolders.h"

#include <QFile>

namespace {
constexpr qint64 MemoryRedBytes = 250LL * 1024 * 1024;
constexpr qint64 MemoryWarningBytes = 350LL * 1024 * 1024;
} // namespace

int CheckMeetingOver(int Tag)
{
    const QString Name = QStringLiteral("CheckMeetingOver, ") + QString::number(Tag);
    LogEnter(Name);
    int Result = 0;
    const int Races = OverallRaces != nullptr ? OverallRaces->RacePointer.GetLength() : 0;
    if (MeetingDataLoaded && Races > 0 && OverallRaceNumber != 0) {
        // Reads past the running order give 0.
        const bool NoRaceHere = OverallRaces->RacePointer.GetValue(OverallRaceNumber) == 0;
        if (OverallRaceNumber > Races || NoRaceHere)
            Result = 2;
        // The race at OverallRaceNumber has just been run: was it the last one?
        if ((RaceRunningState == RUNNING_RACE_FINISHED || RaceRunningState == RUNNING_RESULTS_CLOSED)
            && (OverallRaceNumber == Races || NoRaceHere))
            Result = 3;
    }
    LogExit(Name + QLatin1Char(',') + QString::number(Result));
    return Result;
}

qint64 ProgramMemoryUse()
{
    QFile Status(QStringLiteral("/proc/self/status"));
    if (!Status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> Lines = Status.readAll().split('\n');
    for (const QByteArray& Line : Lines) {
        if (Line.startsWith("VmRSS:")) {
            const QList<QByteArray> Parts = Line.simplified().split(' ');
            return Parts.size() >= 2 ? Parts[1].toLongLong() * 1024 : 0;
        }
    }
    return 0;
}

TMemoryDisplay MemoryUsageDisplay(qint64 Bytes)
{
    return {QStringLiteral("Mem: %1 MB").arg(Bytes / (1024 * 1024)), Bytes > MemoryRedBytes, Bytes > MemoryWarningBytes};
}

void DisplayMemoryUsage()
{
    if (TMainScreenView* View = MainScreenView.Get())
        View->ShowMemoryUsage(MemoryUsageDisplay(ProgramMemoryUse()));
}
