/*
 * Tells how far the meeting has got and how much memory the program uses. The meeting test only
 * reads the shared running order, next race number and running state, so it can be called at any
 * time. The memory figure goes from the reader, which can be replaced, through whole megabytes to
 * a display record that is handed to the main screen if there is one.
 */
#include "progression/MeetingProgress.h"
#include "kit/tvTextFile.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "progression/Marshals.h"
#include "progression/NextRaceGrid.h"
#include "model/InstallationFolders.h"

#include <QFile>
#include <QLocale>

namespace {
constexpr quint64 BytesPerMegabyte = 1048576;
constexpr uint32_t MemoryRedMegabytes = 250;
constexpr uint32_t MemoryWarningMegabytes = 350;
} // namespace

int CheckMeetingOver(int Tag)
{
    const QString Name = QStringLiteral("CheckMeetingOver, ") + QString::number(Tag);
    LogEnter(Name);
    int Result = 0;
    const int Races = OverallRaces != nullptr ? OverallRaces->RacePointer.GetLength() : 0;
    // The test for 3 comes last and overrides 2. With 20 races, number 20 gives 3 once that race
    // is finished and 0 before; number 21 gives 2 while no result is open or being closed.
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

TSeam<TResidentMemoryReader> ResidentMemoryReader;

quint64 ReadResidentMemory()
{
    const TBoundedFile Status = ReadFileOfKind(QStringLiteral("/proc/self/status"), TFileKind::SystemStatus);
    if (!Status.Read)
        return 0;
    const QList<QByteArray> Lines = Status.Bytes.split('\n');
    for (const QByteArray& Line : Lines) {
        if (Line.startsWith("VmRSS:")) {
            // The line reads like "VmRSS:   5120 kB". Simplifying it folds tabs and runs of
            // blanks, so the figure is the second part; it is in units of 1024 bytes.
            const QList<QByteArray> Parts = Line.simplified().split(' ');
            return Parts.size() >= 2 ? Parts[1].toULongLong() * 1024 : 0;
        }
    }
    return 0;
}

uint32_t GetMemoryUsage()
{
    const TResidentMemoryReader Reader = ResidentMemoryReader.Get();
    return uint32_t((Reader ? Reader() : ReadResidentMemory()) / BytesPerMegabyte);
}

TMemoryDisplay MemoryUsageDisplay(uint32_t Megabytes)
{
    // Both limits are exclusive: 250 is still plain, 251 is red, and 351 also brings the warning.
    // The fixed English locale keeps the decimal point whatever the system's language.
    return {QLocale(QLocale::English).toString(double(Megabytes), 'f', 1), Megabytes > MemoryRedMegabytes,
            Megabytes > MemoryWarningMegabytes};
}

void DisplayMemoryUsage()
{
    const uint32_t Megabytes = GetMemoryUsage();
    LogNumber(QStringLiteral("Memory Usage"), Megabytes);
    if (TMainScreenView* View = MainScreenView.Get())
        View->ShowMemoryUsage(MemoryUsageDisplay(Megabytes));
}
