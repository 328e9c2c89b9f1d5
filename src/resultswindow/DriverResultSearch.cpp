/*
 * Finds the stored races that hold one driver by loading the numbered result files in ascending
 * order and comparing names. FindDriverResults sets the name and restarts the number at 1,
 * FindNextDriverResults steps one past the last hit, and both leave the work to
 * SearchDriverResults. Name and number are globals, so a find has to come before the first
 * continue.
 */
#include "resultswindow/DriverResultSearch.h"

#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "progression/RaceResultFile.h"
#include "results/AdjustResultsSearch.h"
#include "results/ResultsWindowOpener.h"
#include "resultswindow/ResultsCorrection.h"

#include <QFileInfo>
#include <memory>

namespace {

// Message "No results found for Driver: ".
constexpr int DriverResultSearchMessageNoDriverResults = 23;

}  // namespace

QString DriverSearchName;
uint16_t DriverSearchFileNumber = 0;

// Car 3 gives 8. Car 16 gives 0, so its race still opens, but without a mark.
uint16_t DriverSearchCarMask(int Car) { return Car >= 1 && Car < 16 ? uint16_t(1u << Car) : 0; }

bool FindDriverResults(const QString& DriverName, const QString& Folder)
{
    LogEnter(QStringLiteral("FindDriverResults,") + DriverName);
    DriverSearchFileNumber = 1;
    DriverSearchName = DriverName;
    return SearchDriverResults(Folder);
}

bool FindNextDriverResults(const QString& Folder)
{
    ++DriverSearchFileNumber;
    return SearchDriverResults(Folder);
}

// With the last hit in file 7 a continue starts at 8; if nothing follows, the number returns to 7
// and the next continue starts at 8 again.
bool SearchDriverResults(const QString& Folder)
{
    const int First = DriverSearchFileNumber;
    for (int Number = qMax(First, 1); Number <= LastSearchedResultFile; ++Number) {
        const QString FileName = RaceResultFileName(Folder, uint16_t(Number));
        if (!QFileInfo::exists(FileName))
            continue;
        std::unique_ptr<TResizeRunRace> Race;
        LoadRaceResult(Race, FileName, false, true);
        const int Car = CarOfDriver(*Race, LivePreferences->MaximumCarsInRace, DriverSearchName);
        if (Car == 0)
            continue;
        AdjustResultFile = FileName;
        DisplayResultsProc(FileName, DriverSearchCarMask(Car), QString());
        DriverSearchFileNumber = uint16_t(Number);
        ShowDriverSearchControls();
        return true;
    }
    // Back to the last hit (0: none yet), so that another continue looks past it again.
    DriverSearchFileNumber = uint16_t(qMax(First - 1, 0));
    ShowMeetingNotice(DriverResultSearchMessageNoDriverResults, DriverSearchName);
    return false;
}
