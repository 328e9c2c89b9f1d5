#include "meeting/MeetingEntries.h"

#include "decoder/TransponderEmulation.h"
#include "kit/tvClock.h"
#include "kit/tvCommaText.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvTextFile.h"
#include "model/BackupDataArea.h"
#include "model/EntriesFile.h"
#include "model/GlobalData.h"
#include "model/Rollback.h"
#include "model/BackupOffer.h"
#include "progression/ClassLimits.h"
#include "progression/CrashState.h"
#include "model/MeetingStateHelpers.h"
#include "progression/NextRaceGrid.h"
#include "race/CurrentStandings.h"
#include "setup/DriverDatabaseOperations.h"
#include "setup/RunningOrder.h"
#include "setup/TreasurerData.h"
#include "model/ShellServices.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPair>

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

// One line of the treasurer data for the entry [Index1, Index2] of Entries, counted under race row
// Row.
QString TreasurerLine(int Row, const TResizeDriver& Entries, int Index1, int Index2)
{
    QChar ID2 = Entries.ID2.GetValue(Index1, Index2);
    if (ID2 == QChar(u'\0'))
        ID2 = QChar(u' ');
    QStringList Items = {RaceData->Name.GetValue(Row),
                         Entries.Name.GetValue(Index1, Index2),
                         QString(ID2),
                         MoneyText(Entries.EntryFees.GetValue(Index1, Index2)),
                         Entries.EntryFeeOwed.GetValue(Index1, Index2) ? QStringLiteral("True") : QStringLiteral("False"),
                         MoneyText(Entries.EntryFeeCash.GetValue(Index1, Index2)),
                         MoneyText(Entries.EntryFeePayPal.GetValue(Index1, Index2)),
                         MoneyText(Entries.EntryFeeBankDeposit.GetValue(Index1, Index2))};
    for (int k = 1; k <= Entries.AutoCalcMiscItems.GetLength(Index1, Index2); ++k)
        Items << QString::number(Entries.AutoCalcMiscItems.GetValue(Index1, Index2, k));
    return CommaTextJoin(Items);
}

}  // namespace

void InitEnt(bool ClearOnly)
{
    const QString Name = QStringLiteral("InitEnt");
    LogEnter(Name);
    MeetingDataLoaded = false;
    WriteCrashState();
    RaceData->Clear();
    RaceEntries->Clear();
    OverallRaces->Clear();
    FtdClassNames->Clear();
    FtdDriverNames->Clear();
    FtdLaps->Clear();
    FtdRaceTimes->Clear();
    if (!ClearOnly) {
        MeetingEndProcessed = false;
        LoadFailed = false;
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

bool LoadEntries(bool ClearOnly, const QString& Folder)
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
        File.OpenRead(FileName);
    } catch (const EInOutError& Error) {
        PopupError(QStringLiteral("Error opening entry file:\r\n") + FileName + QStringLiteral("\r\n") + Error.Message());
        LogExit(LoadName);
        return false;
    }

    bool Result = false;
    bool Damaged = false;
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
    AddStatusBarMessage(QStringLiteral("Updating current results screen..."), QString());
    UpdateCurrentResults(false);
    SetupGridHeadings();
    AddStatusBarMessage(QStringLiteral("Loaded entries."), QString());
    CheckDriversOverClassMaximum();
    LogExit(LoadName);
    return Result;
}

bool SaveEntries(bool TempCopy, const QString& Folder)
{
    LogEnter(SaveName + QStringLiteral(", ") + (TempCopy ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
    if (LoadFailed) {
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
        CheckIOError(QStringLiteral("Writing Entry file"), 0, &Error);
        LogExit(SaveName);
        return false;
    } catch (const EEntriesFileError& Error) {
        LogText(SaveName, Error.Message());
        PopupError(Error.Message());
        LogExit(SaveName);
        return false;
    }
    UpdateTransponderEmulation(0);
    UpdateCurrentResults(false);
    LoggingCopyToLogFile(FileName);

    if (!TempCopy) {
        MainClockTicks = -1;
        CheckMultipleFinalsAndRounds();
        if (Folder.isEmpty())
            CopyFileToBackupDataArea(QChar(ROLLBACK_ENTRIES));
        AddStatusBarMessage(QStringLiteral("Saved entries."), QString());
    }
    UpdateTreasurerData(0, nullptr);
    LogExit(SaveName);
    return true;
}

bool EntriesSaveRefused() { return LoadFailed; }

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

void UpdateTreasurerData(uint16_t RaceRow, const TResizeDriver* Entry)
{
    LogEnter(QStringLiteral("UpdateTreasurerData, ") + QString::number(RaceRow));
    const std::unique_ptr<QStringList> Read = ReadTreasurerData();
    if (!Read && QFileInfo::exists(TreasurerFileName())) {
        // The file is there but could not be read (the reader has said so): writing now would
        // replace every stored line with this meeting's entries alone.
        LogText(QStringLiteral("UpdateTreasurerData"), QStringLiteral("Treasurer's Data unreadable - not updated"));
        LogExit(QStringLiteral("UpdateTreasurerData"));
        return;
    }
    QStringList Lines = Read ? *Read : QStringList();
    const int Rows = RaceData->Name.GetLength();
    const int Cars = LivePreferences->MaximumCarsInRace;
    if (Rows < 1 || Cars < 1) {
        LogExit(QStringLiteral("UpdateTreasurerData"));
        return;
    }

    // The line of each class and driver, split once rather than once per entry: the first line
    // of a pair is the one an entry replaces.
    using TLineKey = QPair<QString, QString>;
    QHash<TLineKey, int> LineOf;
    for (int Index = 0; Index < Lines.size(); ++Index) {
        const QStringList Items = CommaTextSplit(Lines.at(Index));
        const TLineKey Key{TrimUpper(Items.value(0)), TrimUpper(Items.value(1))};
        if (Items.size() >= 2 && !LineOf.contains(Key))
            LineOf.insert(Key, Index);
    }
    const auto Merge = [&](int Row, const TResizeDriver& Entries, int Index1, int Index2) {
        const QString Driver = Entries.Name.GetValue(Index1, Index2);
        if (TrimText(Driver).isEmpty())
            return;
        const QString Line = TreasurerLine(Row, Entries, Index1, Index2);
        const TLineKey Key{TrimUpper(RaceData->Name.GetValue(Row)), TrimUpper(Driver)};
        const auto Found = LineOf.constFind(Key);
        if (Found != LineOf.cend()) {
            Lines[*Found] = Line;
        } else {
            LineOf.insert(Key, Lines.size());
            Lines << Line;
        }
    };
    if (RaceRow == 0) {
        for (int Row = 1; Row <= Rows; ++Row) {
            for (int Slot = 1; Slot <= Cars; ++Slot)
                Merge(Row, *RaceEntries, Row, Slot);
        }
    } else if (Entry) {
        Merge(RaceRow, *Entry, 1, 1);
    }
    SaveTreasurerData(Lines);
    LogExit(QStringLiteral("UpdateTreasurerData"));
}
