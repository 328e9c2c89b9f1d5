#include "progression/MeetingProgress.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "progression/Marshals.h"
#include "progression/NextRaceGrid.h"
#include "model/InstallationFolders.h"

#include <QFile>

bool JumpToRaceRePrompt = false;

namespace {
constexpr qint64 MemoryRedBytes = 250LL * 1024 * 1024;
constexpr qint64 MemoryWarningBytes = 350LL * 1024 * 1024;
} // namespace

int CheckMeetingOver(int Tag)
{
    int Result = 0;
    if (MeetingDataLoaded && OverallRaces != nullptr && OverallRaceNumber != 0) {
        const int Races = OverallRaces->RacePointer.GetLength();
        if (Races > 0) {
            if (OverallRaceNumber > Races || OverallRaces->RacePointer.GetValue(OverallRaceNumber) == 0)
                Result = 2;
            else if ((RaceRunningState == RUNNING_RACE_FINISHED || RaceRunningState == RUNNING_RESULTS_CLOSED)
                     && OverallRaceNumber == Races)
                Result = 3;
        }
    }
    LogText(QStringLiteral("CheckMeetingOver"), QStringLiteral("%1 -> %2").arg(Tag).arg(Result));
    return Result;
}

void CheckClassCompleted()
{
    if (!RecordBoundaryCall(QStringLiteral("CheckClassCompleted")))
        LogEnter(QStringLiteral("CheckClassCompleted"));
}

void SelectJumpToRace()
{
    if (!RecordBoundaryCall(QStringLiteral("SelectJumpToRace")))
        LogEnter(QStringLiteral("SelectJumpToRace"));
    JumpToRaceRePrompt = false;
}

void RefreshAfterChangeNextRace()
{
    LogEnter(QStringLiteral("RefreshAfterChangeNextRace"));
    DisplayNextRace(QLatin1Char('M'), CurrentRunRace);
    DisplayNextRaceGrid();
    DisplayMarshals(0, false);
    RearmMainScreenChecks();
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
