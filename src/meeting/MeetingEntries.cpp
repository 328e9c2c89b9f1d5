#include "meeting/MeetingEntries.h"

#include "decoder/TransponderEmulation.h"
#include "kit/tvClock.h"
#include "kit/tvCommaText.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvTextFile.h"
#include "kit/tvVariableBinding.h"
#include "model/BackupDataArea.h"
#include "model/EntriesFile.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/RaceClassTable.h"
#include "model/Rollback.h"
#include "model/BackupOffer.h"
#include "progression/ClassLimits.h"
#include "progression/CrashState.h"
#include "model/DataLinesAndTexts.h"
#include "progression/NextRaceGrid.h"
#include "race/CurrentStandings.h"
#include "results/FastestTimesFile.h"
#include "results/FrequencyClash.h"
#include "setup/DriverDatabaseOperations.h"
#include "setup/RunningOrder.h"
#include "setup/TreasurerData.h"
#include "model/ShellServices.h"

#include <QDir>
#include <QHash>
#include <QFileInfo>

namespace {

const QString LoadName = QStringLiteral("LoadEntries");
const QString SaveName = QStringLiteral("SaveEntries");

// The tables hold what was read of an entries file before its damage: saving them would put
// them over the file. Set from the damage until a clean load or a new meeting.
bool LoadFailed = false;

QString RowText(int Row)
{
    return RaceData->Name.GetValue(Row) + QLatin1Char(' ') + QString(RaceData->Group.GetValue(Row));
}

void CloseQuietly(TTextFile& File)
{
    try {
        File.Close();
    } catch (const EInOutError&) {
        // only read from: nothing is lost
    }
}

// The groups of a class must run in the order the settings create them, or sorting drivers into
// them goes wrong; the first class out of order in each is reported.
void CheckGroupOrder()
{
    const TResizeRaceClass& R = *RaceData;
    const int Rows = R.Name.GetLength();
    if (Rows < 1 || R.Method.GetValue(1) == QChar(RACE_METHOD_ENDURO))
        return;
    const bool Descending = LivePreferences->CreateGroupsDescending;
    QStringList Visited;
    for (int Row = 1; Row <= Rows; ++Row) {
        const QString Class = TrimUpper(R.Name.GetValue(Row));
        if (Visited.contains(Class))
            continue;
        Visited << Class;
        bool First = true;
        QChar Previous;
        for (int Other = Row; Other <= Rows; ++Other) {
            if (TrimUpper(R.Name.GetValue(Other)) != Class)
                continue;
            const QChar Group = R.Group.GetValue(Other);
            if (!First && (Descending ? Group > Previous : Group < Previous)) {
                ShowMeetingNotice(48, (Descending ? QStringLiteral("descending") : QStringLiteral("ascending")) +
                                          QStringLiteral(" - however groups for class {b") + R.Name.GetValue(Row) +
                                          QStringLiteral("}b are not in that order. To enable sorting to be done "
                                                         "correctly, you should open Setup Meeting\" and use the "
                                                         "\"Group Order Setup\" link to correct the problem"));
                break;
            }
            Previous = Group;
            First = false;
        }
    }
}

// What an entry holds that no entries file carries: its personal bests, overall and of the day.
// Kept by class and driver, so that they follow a driver whose slot or group the discarded
// changes moved; a driver in two rows of his class keeps the better of each.
struct TEntryBests {
    int32_t PbLaps, PbTime, PbdLaps, PbdTime;
};
using TKeptEntryBests = QHash<QString, TEntryBests>;

QString EntryBestsKey(int Row, int Slot)
{
    return TrimUpper(RaceData->Name.GetValue(Row)) + QLatin1Char('\n') + TrimUpper(RaceEntries->Name.GetValue(Row, Slot));
}

TKeptEntryBests TakeEntryBests()
{
    TKeptEntryBests Kept;
    const TResizeDriver& E = *RaceEntries;
    for (int Row = 1; Row <= E.Name.GetLength(); ++Row)
        for (int Slot = 1; Slot <= E.Name.GetLength(Row); ++Slot) {
            if (TrimText(E.Name.GetValue(Row, Slot)).isEmpty())
                continue;
            const TEntryBests Bests{E.PbLaps.GetValue(Row, Slot), E.PbTime.GetValue(Row, Slot), E.PbdLaps.GetValue(Row, Slot),
                                    E.PbdTime.GetValue(Row, Slot)};
            const QString Key = EntryBestsKey(Row, Slot);
            const auto Held = Kept.find(Key);
            if (Held == Kept.end()) {
                Kept.insert(Key, Bests);
                continue;
            }
            if (IsBetterResult(Bests.PbLaps, Bests.PbTime, Held->PbLaps, Held->PbTime)) {
                Held->PbLaps = Bests.PbLaps;
                Held->PbTime = Bests.PbTime;
            }
            if (IsBetterResult(Bests.PbdLaps, Bests.PbdTime, Held->PbdLaps, Held->PbdTime)) {
                Held->PbdLaps = Bests.PbdLaps;
                Held->PbdTime = Bests.PbdTime;
            }
        }
    return Kept;
}

void GiveEntryBestsBack(const TKeptEntryBests& Kept)
{
    TResizeDriver& E = *RaceEntries;
    for (int Row = 1; Row <= E.Name.GetLength(); ++Row)
        for (int Slot = 1; Slot <= E.Name.GetLength(Row); ++Slot) {
            const auto Found = Kept.constFind(EntryBestsKey(Row, Slot));
            if (Found == Kept.constEnd() || TrimText(E.Name.GetValue(Row, Slot)).isEmpty())
                continue;
            E.PbLaps.SetValue(Row, Slot, Found->PbLaps);
            E.PbTime.SetValue(Row, Slot, Found->PbTime);
            E.PbdLaps.SetValue(Row, Slot, Found->PbdLaps);
            E.PbdTime.SetValue(Row, Slot, Found->PbdTime);
        }
}

}  // namespace

void InitEnt(bool ClearOnly)
{
    const QString Name = QStringLiteral("InitEnt");
    LogEnter(Name);
    MeetingDataLoaded = false;
    // Whatever a box still holds of the meeting before is not written into this one.
    BoundDataReplaced();
    WriteCrashState();
    RaceData->Clear();
    RaceEntries->Clear();
    OverallRaces->Clear();
    if (!ClearOnly) {
        // The fastest times of the day come from the day's results, which no entries file holds:
        // the same meeting's entries read again (a discard on the setup screen, a rollback) keep
        // them; a new meeting starts without.
        FtdClassNames->Clear();
        FtdDriverNames->Clear();
        FtdLaps->Clear();
        FtdRaceTimes->Clear();
        MeetingEndProcessed = false;
        MeetingOver = false;
        ResetMeetingLoadState();
        MeetingDateText = FormatDateTimeCode(QLatin1Char('I'), NowDateTime());
        MeetingDescription.clear();
        MeetingRaces = 0;
        OverallRaceNumber = 0;
        LogText(Name, QStringLiteral("OverallRaceNumber=0"));
        const TResizeString& Others = LivePreferences->DPSInitAltClasses;
        for (int k = 1; k <= Others.GetLength(); ++k)
            OtherClassNames->SetValue(k, Others.GetValue(k));
    }
    LogExit(Name);
}

bool LoadEntries(bool ClearOnly, const QString& Folder, bool Standings)
{
    LogEnter(LoadName);
    AddStatusBarMessage(QStringLiteral("Loading entries..."), QString());
    const QString MeetingFolder = Folder.isEmpty() ? SaveDirectory : Folder;
    if (!MeetingFolder.isEmpty() && !QFileInfo(MeetingFolder).isDir())
        QDir().mkpath(MeetingFolder);
    const QString FileName = EntriesFileName(MeetingFolder);
    LoggingCopyToLogFile(FileName);

    TTextFile File;
    try {
        File.OpenRead(FileName, TFileKind::Entries);
    } catch (const EInOutError& Error) {
        PopupError(QStringLiteral("Error opening entry file:\r\n") + FileName + QStringLiteral("\r\n") + Error.Message());
        LogExit(LoadName);
        return false;
    }

    bool Result = false;
    bool Damaged = false;
    // The same meeting's entries read again keep the personal bests they held (InitEnt keeps the
    // fastest times of the day itself).
    const TKeptEntryBests KeptBests = ClearOnly ? TakeEntryBests() : TKeptEntryBests();
    try {
        InitEnt(ClearOnly);
        MeetingDataLoaded = true;
        WriteCrashState();
        TEntriesFileReader Reader(&File);
        Reader.ReadVersion();
        Result = true;
        Reader.ReadMeeting();
        try {
            File.Close();
            CheckIOError(QStringLiteral("Closing entries file"), 0, nullptr);
        } catch (const EInOutError& Error) {
            CheckIOError(QStringLiteral("Closing entries file"), 0, &Error);
            MeetingDataLoaded = false;
        }
        LoadFailed = false;
        GiveEntryBestsBack(KeptBests);
        DbCheckEntriesClasses();
        MainClockTicks = -1;
        CheckMeetingDataSetUp();
        CheckGroupOrder();
    } catch (const EInOutError& Error) {
        CheckIOError(QStringLiteral("Reading entries file"), 0, &Error);
        Damaged = true;
    } catch (const ETarvexError& Error) {
        LogText(LoadName, QStringLiteral("=== ERROR"));
        LogText(LoadName, Error.Message());
        Damaged = true;
    }

    if (Damaged) {
        CloseQuietly(File);
        MeetingDataLoaded = false;
        WriteCrashState();
        // Set before the offer: a restored copy that loads cleanly lifts it again.
        LoadFailed = true;
        OfferBackupAfterLoadError(QChar(LOAD_ERROR_ENTRIES));
        // A backup copy restored on the offer has been loaded in the damaged file's place.
        Result = MeetingDataLoaded;
        LogText(LoadName, Result ? QStringLiteral("backup copy loaded") : QStringLiteral("entries not loaded"));
    }

    CloseQuietly(File);
    CheckMultipleFinalsAndRounds();
    if (Standings) {
        AddStatusBarMessage(QStringLiteral("Updating current results screen..."), QString());
        UpdateCurrentResults(false);
    }
    SetupGridHeadings();
    AddStatusBarMessage(QStringLiteral("Loaded entries."), QString());
    CheckDriversOverClassMaximum();
    LogExit(LoadName);
    return Result;
}

namespace {

TRepeatedWrite EntriesWrites;

bool WriteEntries(bool TempCopy, const QString& Folder, bool Refusable)
{
    LogEnter(SaveName + QStringLiteral(", ") + (TempCopy ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
    if (Refusable && LoadFailed) {
        const QString Refusal = QStringLiteral("Entries not saved: the entries file could not be read completely - load "
                                               "it again, restore a backup copy or start a new meeting");
        LogText(SaveName, Refusal);
        AddStatusBarMessage(Refusal, QString());
        LogExit(SaveName);
        return false;
    }
    if (!TempCopy)
        AddStatusBarMessage(QStringLiteral("Saving entries..."), QString());
    const QString MeetingFolder = Folder.isEmpty() ? SaveDirectory : Folder;
    if (MeetingFolder.isEmpty()) {
        PopupError(QStringLiteral("The entries were not saved: no meeting folder has been chosen."));
        LogExit(SaveName);
        return false;
    }
    QDir().mkpath(MeetingFolder);
    const QString FileName = EntriesFileName(MeetingFolder, TempCopy);
    // The file of the meeting itself keeps its previous state as a rollback copy.
    const bool KeepRollback = !TempCopy && Folder.isEmpty();

    try {
        SaveEntriesFile(FileName, KeepRollback ? TBeforeReplace([] { SaveRollbackFile(QChar(ROLLBACK_ENTRIES), 0); })
                                               : TBeforeReplace());
        CheckIOError(QStringLiteral("Writing Entry file"), 0, nullptr);
    } catch (const EInOutError& Error) {
        // The entries are saved after every race and every change: a disk that stays full is
        // told of once, and on the status bar until a save succeeds again.
        const QString Task = QStringLiteral("Writing Entry file ") + FileName;
        if (EntriesWrites.Failed(FileName)) {
            CheckIOError(Task, 0, &Error);
        } else {
            IOState = QChar(IO_STATE_FAILED);
            LogText(SaveName, Task + QStringLiteral(": ") + Error.Message());
            AddStatusBarMessage(WriteFailureText(QStringLiteral("Entries not saved to: ") + FileName, Error), QString());
        }
        LogExit(SaveName);
        return false;
    } catch (const EEntriesFileError& Error) {
        LogText(SaveName, Error.Message());
        PopupError(Error.Message());
        LogExit(SaveName);
        return false;
    }
    if (EntriesWrites.Succeeded())
        LogText(SaveName, QStringLiteral("written again: ") + FileName);
    UpdateTransponderEmulation(false);
    UpdateCurrentResults(false);
    LoggingCopyToLogFile(FileName);

    if (!TempCopy) {
        MainClockTicks = -1;
        CheckMultipleFinalsAndRounds();
        if (Folder.isEmpty())
            CopyFileToBackupDataArea(QChar(ROLLBACK_ENTRIES));
        AddStatusBarMessage(QStringLiteral("Saved entries."), QString());
    }
    // A copy saved elsewhere takes the meeting's treasurer data, brought up to date, with it; the
    // meeting's own folder is not written.
    UpdateTreasurerData(0, nullptr, Refusable ? QString() : MeetingFolder);
    LogExit(SaveName);
    return true;
}

}  // namespace

bool SaveEntries(bool TempCopy, const QString& Folder) { return WriteEntries(TempCopy, Folder, true); }

bool SaveEntriesCopyInFolder(const QString& Folder)
{
    // The damaged file of the meeting itself is never written over, whatever the spelling of its folder.
    const auto Spelled = [](const QString& Path) { return QDir::cleanPath(QFileInfo(Path).absoluteFilePath()); };
    if (Folder.trimmed().isEmpty() || Spelled(Folder) == Spelled(SaveDirectory)) {
        PopupError(QStringLiteral("The entries were not saved: choose a folder other than the folder of this meeting."));
        return false;
    }
    return WriteEntries(false, Folder, false);
}

bool EntriesSaveRefused() { return LoadFailed; }

void ResetMeetingLoadState()
{
    LoadFailed = false;
    // The clash found for another meeting's next race: the new meeting's is checked afresh.
    NextRaceClashFree = true;
}

void CheckMultipleFinalsAndRounds()
{
    TResizeRaceClass& R = *RaceData;
    const int Rows = R.Name.GetLength();
    if (!LivePreferences->OptionsMultipleFinals) {
        for (int Row = 1; Row <= Rows; ++Row) {
            if (R.Method.GetValue(Row) != QChar(RACE_METHOD_FINALS) || R.ControlPractice.GetValue(Row) ||
                R.NumberFinals.GetValue(Row) == 1)
                continue;
            R.NumberFinals.SetValue(Row, 1);
            DeleteUnNeededOverall(Row);
            ShowMeetingNotice(32, QStringLiteral("\r\nMultiple finals switched off for race: ") + RowText(Row));
        }
    }
    if (!LivePreferences->OptionsRoundsRaces) {
        for (int Row = 1; Row <= Rows; ++Row) {
            if (R.Method.GetValue(Row) != QChar(RACE_METHOD_ROUNDS))
                continue;
            R.Method.SetValue(Row, QChar(RACE_METHOD_FINALS));
            ShowMeetingNotice(45, QStringLiteral("\r\n\"Rounds\" switched off for race: ") + RowText(Row));
        }
    }
}
