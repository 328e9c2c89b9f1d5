#include "resultswindow/AdjustResults.h"

#include "kit/tvCommaText.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "model/WorkingTables.h"
#include "progression/ClassGroups.h"
#include "progression/RaceResultFile.h"
#include "progression/RaceTexts.h"
#include "results/ResultLists.h"
#include "results/StoredResults.h"
#include "setup/MeetingSetupServices.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

namespace {

const QString AdjustResultsLogName = QStringLiteral("AdjustRaceResults");
// Message "No results found for Driver: ".
constexpr int MessageNoDriverResults = 23;
// The selection mode that gives each driver's best result and the number of its file.
constexpr TResultsSelectionMode BestResultWithFile = 14;
// Where that mode leaves the file number: the second time column of the driver's row.
constexpr int BestResultFileColumn = 2;
// The characters of a result file's number between "Race Result" and ".dat".
constexpr int FileCodeLength = 2;

bool SameFolder(const QString& First, const QString& Second)
{
    return !First.isEmpty() && QDir::cleanPath(First) == QDir::cleanPath(Second);
}

// The two characters of FileName's number; empty when the name has not exactly two there.
QString FileCode(const QString& FileName)
{
    const QString Name = QFileInfo(FileName).fileName();
    if (Name.size() != RaceResultsMain.size() + FileCodeLength + RaceResultsExt.size())
        return {};
    return Name.mid(RaceResultsMain.size(), FileCodeLength);
}

// The car of Race whose name is Name, trimmed and without regard to case; 0 when none is.
int CarNamed(const TResizeRunRace& Race, const QString& Name)
{
    const QString Wanted = TrimUpper(Name);
    if (Wanted.isEmpty())
        return 0;
    const TResizeString& Names = Race.Drivers[0]->Name;
    for (int Car = 1; Car <= LivePreferences->MaximumCarsInRace; ++Car)
        if (TrimUpper(Names.GetValue(Car)) == Wanted)
            return Car;
    return 0;
}

}  // namespace

QList<TAdjustRaceItem> AdjustRaceItems(const QString& Folder)
{
    QList<TAdjustRaceItem> Items;
    // Sorted by name, so the list reads in race-number order whatever the file system gives.
    for (const QString& FileName : RaceResultFilesIn(Folder)) {
        const QString Code = FileCode(FileName);
        if (Code.isEmpty())
            continue;
        std::unique_ptr<TResizeRunRace> Race;
        LoadRaceResult(Race, FileName, true, false);
        const QString ClassName = TrimText(Race->Name);
        Items.append({Code, FileName,
                      Code + QLatin1Char(':') + ClassName + QLatin1Char(' ')
                          + ConvertGroup(ClassName, Race->Group, Race->Method, Race->RndNo, Race->SuperPole, false)
                          + QLatin1Char(' ') + GetRoundDescription(Race->RndNo, Race->Method)});
    }
    return Items;
}

QList<TAdjustDriverItem> AdjustDriverItems()
{
    QList<TAdjustDriverItem> Items;
    if (RaceData == nullptr || RaceEntries == nullptr)
        return Items;
    for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row)
        for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot) {
            const QString Name = RaceEntries->Name.GetValue(Row, Slot);
            if (!TrimText(Name).isEmpty())
                Items.append({Name + QStringLiteral(": ") + RaceData->Name.GetValue(Row), uint16_t(Row), uint16_t(Slot)});
        }
    return Items;
}

bool DeleteRaceResults(const QString& Folder, const QString& FileName)
{
    LogText(AdjustResultsLogName, QStringLiteral("Delete ") + FileName);
    if (!PopupAskYesNo(QStringLiteral("Deleting file"), QStringLiteral("Delete file from all results, etc? -") + FileName))
        return false;
    // The meeting's lists may hold marks from this race: its cars' results as they stand are what
    // the check compares the cleared ones with.
    std::unique_ptr<TResizeRunRace> Race;
    if (SameFolder(Folder, SaveDirectory)) {
        LoadRaceResult(Race, FileName, false, true);
        UpdateResListsInit(*Race);
    }
    // An older set-aside file stays: the race takes the next free set-aside name, in one step;
    // when it fails the race stays a result as it was.
    QString Error;
    if (SetResultFileAside(FileName, &Error).isEmpty()) {
        PopupError(QStringLiteral("Error renaming results file to backup: ") + Error);
        return false;
    }
    // Checked only now, so that a rebuild of the lists no longer reads the race.
    if (Race)
        CheckResListsWithoutRace(*Race);
    StoredResultsChanged();
    return true;
}

void AdjustCarResult(TResizeRunRaceDriver& Cars, int Car, QChar Mode)
{
    const int32_t Laps = Cars.LapsDone.GetValue(Car);
    if (Mode == QChar(ADJUST_LAP_OFF)) {
        if (Laps <= 0)
            return;
        Cars.ManualLaps.SetValue(Car, Cars.ManualLaps.GetValue(Car) - 1);
        Cars.LapsDone.SetValue(Car, Laps - 1);
    } else if (Mode == QChar(ADJUST_ZERO)) {
        // Relative to what the manual adjustments already hold, so that recorded laps plus manual
        // laps, and the recorded time plus the manual time, come to nothing.
        Cars.ManualLaps.SetValue(Car, Cars.ManualLaps.GetValue(Car) - Laps);
        Cars.LapsDone.SetValue(Car, 0);
        Cars.ManualTimes.SetValue(Car, Cars.ManualTimes.GetValue(Car) - Cars.FinalTime.GetValue(Car) / 1000.0);
        Cars.FinalTime.SetValue(Car, 0);
    }
}

void AdjustDriverResult(uint16_t Row, uint16_t Slot, QChar Mode)
{
    const QString Name = RaceEntries->Name.GetValue(Row, Slot);
    LogText(AdjustResultsLogName, QStringLiteral("AdjustDriverResult,%1,%2,").arg(Row).arg(Slot) + Mode + QLatin1Char(',') + Name);
    const bool Zero = Mode == QChar(ADJUST_ZERO);
    if (!PopupAskYesNo(Zero ? QStringLiteral("Zeroing best result") : QStringLiteral("Deducting lap"),
                       (Zero ? QStringLiteral("Zero Driver Best Result? -Driver: ")
                             : QStringLiteral("Deduct lap from Driver Best Result? -Driver: "))
                           + Name))
        return;
    TResizeTempDriver List;
    TResizeMatchDriverInfo Match;
    GetDrivers(Row, 1, false, false, false, List, Match);
    // Quiet: a meeting without result files is the same as a driver without a result.
    GetResults(Row, BestResultWithFile, 0, Match, List, false, true);
    const QString Wanted = TrimUpper(Name);
    int Found = 0;
    for (int Entry = 1; Entry <= Match.Drivers && Found == 0; ++Entry)
        if (TrimUpper(List.DriverData.Name.GetValue(Entry, 1)) == Wanted)
            Found = Entry;
    if (Found == 0)
        return;
    if (List.LapsRnd.GetValue(Found, 1) < 0) {
        ShowMeetingNotice(MessageNoDriverResults, Name);
        return;
    }
    const QString FileName =
        RaceResultFileName(SaveDirectory, uint16_t(List.TimesRnd.GetValue(Found, BestResultFileColumn)));
    std::unique_ptr<TResizeRunRace> Race;
    // A file that does not read whole is left alone rather than saved back in part.
    if (!LoadRaceResult(Race, FileName, false, true))
        return;
    // The race is saved twice (with the lists, then as adjusted): the standings follow once.
    const TStoredResultsBatch OneRefresh;
    AdjustResultFile = FileName;
    UpdateResListsInit(*Race);
    if (const int Car = CarNamed(*Race, Name); Car != 0)
        AdjustCarResult(*Race->Drivers[0], Car, Mode);
    // A correction the operator dropped as its file could not be written is not saved again.
    if (!UpdateResLists(true, false, *Race))
        return;
    QString Saved = AdjustResultFile;
    ResaveStoredRace(*Race, Saved);
}

void SendRaceResultToSlave(const QString& FileName)
{
    if (FileName.isEmpty())
        return;
    SetupServices().TransferFileMasterSlave(QLatin1Char('R'), FileCodeToNumber(FileName));
}
