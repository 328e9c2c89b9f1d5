#include "meeting/MeetingLoad.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvClock.h"
#include "kit/tvCommaText.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvTextFile.h"
#include "kit/tvUtilities.h"
#include "kit/tvWaitBox.h"
#include "meeting/MeetingEntries.h"
#include "model/BackupDataArea.h"
#include "model/EntriesFile.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/MainScreenView.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "model/WorkingTables.h"
#include "output/WebPublishing.h"
#include "progression/ClassGroups.h"
#include "progression/FinishingPositions.h"
#include "progression/MeetingProgress.h"
#include "progression/NextRaceChoice.h"
#include "progression/NextRaceGrid.h"
#include "progression/PreRaceChecks.h"
#include "progression/RaceResultFile.h"
#include "progression/RaceTexts.h"
#include "progression/RecordLookups.h"
#include "race/CurrentStandings.h"
#include "race/LiveOutputs.h"
#include "race/MeetingEstimate.h"
#include "results/IndividualResults.h"
#include "results/PersonalBests.h"
#include "results/ResultLists.h"
#include "results/TrackRecords.h"
#include "setup/MeetingSetupServices.h"
#include "setup/RunningOrder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QSet>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace {

const QString ReloadLog = QStringLiteral("GetRD");
// A file of the result pattern that is not a race result.
const QString NotAResultFile = QStringLiteral("TARVEX.RES");
// "Meeting reloaded: next race to be run set to: "
constexpr int MessageMeetingReloaded = 78;

int SecondsOfDay(const QTime& Time) { return Time.hour() * 3600 + Time.minute() * 60 + Time.second(); }

// The meeting folder's race result files, in name order (case ignored in the pattern too): what
// stands under a result's name that is no file (a FIFO, a folder) too, so that it is told as a
// result that cannot be read rather than taken for a race never run.
QStringList ResultFileNames()
{
    QStringList Names;
    for (const QString& FileName : RaceResultFilesIn(SaveDirectory)) {
        const QString Name = QFileInfo(FileName).fileName();
        if (Name.size() != RaceResultsMain.size() + 2 + RaceResultsExt.size() || Name.compare(NotAResultFile, Qt::CaseInsensitive) == 0
            || FileCodeToNumber(Name) == NoFileCode)
            continue;
        Names << FileName;
    }
    return Names;
}

// Set when OverallRaceNumber already names the race to run next, not the race last run: the
// operator chose it because the newest result matched no race, or a choice kept in the meeting
// folder was taken up.
bool NextRaceChosen = false;

// Tells the operator which race comes next after the reload; Method is the loaded race's.
void TellNextRaceAfterReload(QChar Method)
{
    const int Next = NextRaceChosen ? OverallRaceNumber : OverallRaceNumber + 1;
    if (Next > RunningOrderLength()) {
        ShowMeetingNotice(MessageMeetingReloaded, QStringLiteral(" None: meeting concluded"));
        return;
    }
    const int NextRow = OverallRaces->RacePointer.GetValue(Next);
    ShowMeetingNotice(MessageMeetingReloaded,
                      QLatin1Char(' ') + TrimText(RaceData->Name.GetValue(NextRow)) + QStringLiteral(" Group ") +
                          ConvertOverallGroup(Next, false) + QLatin1Char(' ') +
                          GetRoundDescription(OverallRaces->RoundNo.GetValue(Next), Method));
}

// The race row stored race Race was run in: the first row of its class whose group is the race's
// or blank; 0 when none matches.
int RaceRowOfResult(const TResizeRunRace& Race)
{
    const QString ClassName = TrimUpper(Race.Name);
    const QChar Group = Race.Group.toUpper();
    for (int r = 1; r <= RaceData->Name.GetLength(); ++r) {
        const QChar RowGroup = RaceData->Group.GetValue(r).toUpper();
        if (TrimUpper(RaceData->Name.GetValue(r)) == ClassName && (RowGroup == Group || RowGroup == QLatin1Char(' ')))
            return r;
    }
    return 0;
}

// The race of the running order stored race Race of row Row was; 0 when none. The file knows its
// place in its round: where the running order lists the row more than once in the round, that
// place tells which of them was run. Else the row's first race of the round.
uint16_t OverallRaceOfResult(const TResizeRunRace& Race, int Row)
{
    const int Placed = RaceNumberInRoundToOverall(Race.RaceRnd, Race.RndNo);
    if (Placed > 0 && OverallRaces->RacePointer.GetValue(Placed) == Row)
        return uint16_t(Placed);
    for (int n = 1; OverallRaces->RacePointer.GetValue(n) != 0; ++n)
        if (OverallRaces->RacePointer.GetValue(n) == Row && OverallRaces->RoundNo.GetValue(n) == Race.RndNo)
            return uint16_t(n);
    return 0;
}

// Points OverallRaceNumber at the race of the last race run; false when no race row matches it
// (the operator was then asked for the next race).
bool FindLastRaceRun(const TResizeRunRace* Race, bool Quiet)
{
    const int Row = RaceRowOfResult(*Race);
    if (Row == 0) {
        if (!Quiet) {
            ShowMeetingNotice(NOTICE_ERROR,
                              QStringLiteral("Meeting reloaded: error attempting to match the last run race to current entries: ") +
                                  Race->Name + QLatin1Char(' ') + Race->Group +
                                  QStringLiteral(" - click Ok to close this window and an option will be given to manually "
                                                 "set the next race to be run"));
            SelectJumpToRace();
            NextRaceChosen = OverallRaceNumber != 0;
        }
        return false;
    }
    OverallRaceNumber = OverallRaceOfResult(*Race, Row);
    LogText(ReloadLog, QStringLiteral("Race row=%1 OverallRaceNumber=%2").arg(Row).arg(OverallRaceNumber));
    return true;
}

// A next race chosen by hand and kept in the meeting folder (a race set back to be run again, or
// one the master named) is the next race, not the race after the newest result.
bool TakeUpNextRaceChoice()
{
    const uint16_t Chosen = RecordedNextRaceChoice();
    if (Chosen == 0)
        return false;
    OverallRaceNumber = Chosen;
    NextRaceChosen = true;
    LogText(ReloadLog, QStringLiteral("next race chosen before: OverallRaceNumber=%1").arg(Chosen));
    return true;
}

// A damaged newest result a quiet load left to the next load that may ask (its backup copy).
struct TUntoldResult {
    QString FileName;
    QString Why;
};
std::optional<TUntoldResult> UntoldNewestResult;

// The damaged newest results whose backup copy the operator was asked about at this start: a
// reload does not ask again (his No stands), nor tell the damage again.
QSet<QString>& BackupsAskedAbout()
{
    static QSet<QString> Asked;
    return Asked;
}

const QString NextRaceFromOlderResult = QStringLiteral("The next race has been set from an older result: check it before the next start.");

// The newest result file of the meeting could not be read: a backup copy of it, where the
// backup data area holds one that reads as a whole race, is offered (unless Quiet); true when it
// was put in its place. Otherwise the operator is told which file it is and why, and why its
// copy cannot serve, since the next race was set from an older result.
bool OfferBackupOfNewestResult(const QString& FileName, const QString& Why, bool Restored, bool Quiet)
{
    const QString Name = QFileInfo(FileName).fileName();
    // A copy just restored (Restored) and still unreadable is not offered again.
    const QString Backup = UseBackupDataArea && !Restored ? BackupDataAreaPath(FileName) : QString();
    // Only a copy that reads as a whole race is offered: a worse one (empty, cut short, a device,
    // a FIFO) would only take the damaged file's place.
    const bool HasBackup = !Backup.isEmpty() && QFileInfo::exists(Backup);
    QString BackupRefused;
    if (HasBackup) {
        std::unique_ptr<TResizeRunRace> Copy;
        if (!ReadRaceResultFile(Copy, Backup, false, false, &BackupRefused))
            LogText(ReloadLog, QStringLiteral("Backup copy unreadable: ") + Backup + QStringLiteral(" (") + BackupRefused + QLatin1Char(')'));
    }
    // The question tells why the file could not be read: it is told no other way, once a start,
    // whatever the answer. A quiet load asks nothing and tells nothing yet: the next load that may
    // ask offers the copy, and what no such load came for is told when the start is over
    // (TellResultsLeftUntold).
    const bool Offerable = HasBackup && BackupRefused.isEmpty();
    if (Offerable && Quiet) {
        TellUnreadableResult(FileName, Why, QString());
        UntoldNewestResult = TUntoldResult{FileName, Why};
        return false;
    }
    if (Offerable) {
        UntoldNewestResult.reset();
        TellUnreadableResult(FileName, Why, QString());
        // The file as it stands: one restored or written anew since and damaged again is asked anew.
        const QString Asked = UnreadableResultTold(FileName, Why);
        if (BackupsAskedAbout().contains(Asked)) {
            LogText(ReloadLog, QStringLiteral("Backup copy offered before at this start: ") + Backup);
            return false;
        }
        BackupsAskedAbout().insert(Asked);
        if (!PopupAskYesNo(Name, QStringLiteral("Loading Race Results: an error occurred loading data from disk\r\n") + FileName
                                     + QStringLiteral("\r\n") + Why + QStringLiteral("\r\nWithout it, the next race is set from an older result: check it before the next start."
                                                                 "\r\nLoad data from a backup copy?")))
            return false;
        // The copy is put in place whole before the damaged file is set aside (under the next free
        // set-aside name, never over one kept before): no step leaves the name without a file.
        try {
            const QString Kept = RestoreCopyInPlaceOf(Backup, TFileKind::RaceResults, FileName,
                                                      [&FileName](int Number) { return SetAsideResultName(FileName, Number); });
            LogText(ReloadLog, QStringLiteral("Restored from the backup copy: ") + FileName
                                   + (Kept.isEmpty() ? QString() : QStringLiteral(", the damaged file kept as ") + Kept));
            return true;
        } catch (const EInOutError& Error) {
            LogText(ReloadLog, QStringLiteral("Backup copy not restored: ") + Backup + QStringLiteral(" (") + Error.Message() + QLatin1Char(')'));
            PopupError(QStringLiteral("The backup copy could not be put in the place of ") + Name + QStringLiteral(":\r\n")
                       + Error.Message() + QStringLiteral("\r\n") + NextRaceFromOlderResult);
        }
        return false;
    }
    QString Copy;
    if (HasBackup)
        Copy = QStringLiteral("; its backup copy cannot be read either: ") + Backup + QStringLiteral("\r\n") + BackupRefused;
    TellUnreadableResult(FileName, Why, QStringLiteral("It is the newest race result file") + Copy + QStringLiteral(".\r\n") + NextRaceFromOlderResult);
    return false;
}

} // namespace

void TellResultsLeftUntold()
{
    const std::optional<TUntoldResult> Untold = std::exchange(UntoldNewestResult, std::nullopt);
    // A file gone since (its folder removed) has nothing left to tell.
    if (!Untold || !QFileInfo::exists(Untold->FileName))
        return;
    PopupError(UnreadableResultText(Untold->FileName, Untold->Why,
                                    QStringLiteral("It is the newest race result file; its backup copy is offered when the "
                                                   "meeting is loaded again.\r\n")
                                        + NextRaceFromOlderResult));
}

TSeam<TMeetingRaceFileRead> MeetingRaceFileRead;

// A race as read from its file, with what its reading depended on.
struct TKeptRaceResults::TStore {
    struct TKept {
        QString Inputs;
        std::unique_ptr<TResizeRunRace> Race;
    };
    std::map<QString, TKept> Races;
};

namespace {

TKeptRaceResults::TStore* KeptRaces = nullptr;

// What the reading of FileName depends on besides the file itself: the entries file (the cars
// take their entry flags from it) and the settings the reader uses.
QString MeetingLoadReadInputs(const QString& FileName)
{
    const auto Stamp = [](const QString& Name) {
        const QFileInfo Info(Name);
        return QString::number(Info.size()) + QLatin1Char('/')
               + QString::number(Info.lastModified().toMSecsSinceEpoch());
    };
    QString Inputs = Stamp(FileName) + QLatin1Char(' ') + Stamp(EntriesFileName(SaveDirectory)) + QLatin1Char(' ')
                     + QString::number(NumberOfHeatRounds) + QLatin1Char(' ')
                     + QString::number(LivePreferences->MaximumCarsInRace) + QLatin1Char(' ');
    for (int Car = 1; Car <= LivePreferences->MaximumCarsInRace; ++Car)
        Inputs += LivePreferences->CarKey.GetValue(Car);
    return Inputs;
}

// Every value of Race, position 0 of every array included (a table copy leaves out a row that
// holds nothing beyond it).
std::unique_ptr<TResizeRunRace> MeetingLoadDuplicate(const TResizeRunRace& Race)
{
    auto Copy = std::make_unique<TResizeRunRace>();
#define TARVEX_DUPLICATE(Kind, Column, Default, Rule) To.Column = From.Column;
    Copy->Drivers.clear();
    for (const std::unique_ptr<TResizeRunRaceDriver>& Team : Race.Drivers) {
        if (!Team) {
            Copy->Drivers.emplace_back();
            continue;
        }
        auto Table = std::make_unique<TResizeRunRaceDriver>();
        const TResizeRunRaceDriver& From = *Team;
        TResizeRunRaceDriver& To = *Table;
        TARVEX_RUN_RACE_DRIVER_COLUMNS(TARVEX_DUPLICATE)
        Copy->Drivers.push_back(std::move(Table));
    }
    {
        const TResizeRunRaceHistory& From = Race.History;
        TResizeRunRaceHistory& To = Copy->History;
        TARVEX_RUN_RACE_HISTORY_COLUMNS(TARVEX_DUPLICATE)
    }
#undef TARVEX_DUPLICATE
    Copy->CleanResult = Race.CleanResult;
    Copy->TmpClean = Race.TmpClean;
#define TARVEX_DUPLICATE_VALUE(Type, Value, Initial) Copy->Value = Race.Value;
    TARVEX_RUN_RACE_HEADER_VALUES(TARVEX_DUPLICATE_VALUE)
#undef TARVEX_DUPLICATE_VALUE
    return Copy;
}

// The race of FileName as read before, when it is kept and still stands for the file.
std::unique_ptr<TResizeRunRace> TakeKeptRace(const QString& FileName)
{
    if (!KeptRaces)
        return nullptr;
    const auto Found = KeptRaces->Races.find(FileName);
    if (Found == KeptRaces->Races.end())
        return nullptr;
    std::unique_ptr<TResizeRunRace> Race = std::move(Found->second.Race);
    const bool Current = Found->second.Inputs == MeetingLoadReadInputs(FileName);
    KeptRaces->Races.erase(Found);
    return Current ? std::move(Race) : nullptr;
}

// Reads FileName, or takes the race kept from an earlier read of it; keeps what it reads for
// the next load. False, with the reason in Why, when the file cannot be read (nothing told: the
// load tells it).
bool ReadMeetingRace(std::unique_ptr<TResizeRunRace>& Race, const QString& FileName, QString& Why)
{
    Race = TakeKeptRace(FileName);
    if (Race)
        return true;
    if (const TMeetingRaceFileRead Told = MeetingRaceFileRead.Get())
        Told(FileName);
    if (!ReadRaceResultFile(Race, FileName, false, false, &Why))
        return false;
    if (KeptRaces)
        KeptRaces->Races[FileName] = {MeetingLoadReadInputs(FileName), MeetingLoadDuplicate(*Race)};
    return true;
}

} // namespace

TKeptRaceResults::TKeptRaceResults() : FStore(std::make_unique<TStore>()), FPrevious(KeptRaces)
{
    KeptRaces = FStore.get();
}

TKeptRaceResults::~TKeptRaceResults()
{
    KeptRaces = FPrevious;
}

namespace {

// GetRD; Restored: the newest result file has just been put back from its backup copy.
void MeetingLoadResults(TMeetingReloadParts Parts, uint16_t& Newest, uint16_t& SecondNewest, bool Quiet, bool Restored)
{
    LogEnter(ReloadLog + QStringLiteral(", ") + QString::number(Parts));
    const bool Full = Parts & ReloadMeetingState;
    std::optional<TWaitBox> Wait;
    if (!Quiet)
        Wait.emplace(QStringLiteral("Loading Meeting"));
    const auto Tell = [&Wait](const QString& Text) {
        if (Wait)
            Wait->SetText(Text);
    };
    Newest = 0;
    SecondNewest = 0;
    NextRaceChosen = false;
    SetupServices().ForgetMonitorResultRaces();
    if (Full) {
        OverallRaceNumber = 0;
        // Counted again from the files, so a reload may be repeated.
        MeetingRaces = 0;
        LogText(ReloadLog, QStringLiteral("OverallRaceNumber=0"));
    }
    if (Full || (Parts & ReloadTrackRecords))
        LoadTrackRecords(true);
    if (Parts & ReloadPersonalBests) {
        RaceEntries->PbLaps.Clear();
        RaceEntries->PbTime.Clear();
    }
    if (Parts & ReloadPersonalBestsOfDay) {
        RaceEntries->PbdLaps.Clear();
        RaceEntries->PbdTime.Clear();
    }
    const std::pair<TMeetingReloadParts, const char*> Steps[] = {
        {ReloadMeetingState, "Loading data from race results"},   {ReloadTrackRecords, "Rebuilding Track Records list"},
        {ReloadFastestOfDay, "Rebuilding FTD lists"},          {ReloadPersonalBests, "Rebuilding PB lists"},
        {ReloadPersonalBestsOfDay, "Rebuilding PBD lists"}};
    for (const auto& [Part, Text] : Steps)
        if (Parts & Part)
            Tell(QString::fromLatin1(Text));

    const QStringList Files = ResultFileNames();
    std::shared_ptr<TResizeRunRace> NewestRace;
    // The stored race furthest along the running order, and its race there.
    std::shared_ptr<TResizeRunRace> FurthestRace;
    uint16_t FurthestOverall = 0;
    uint16_t NewestUnreadable = 0;
    QString NewestUnreadableFile;
    QString NewestUnreadableWhy;
    // Each file that could not be read, and why.
    QList<QPair<QString, QString>> Unreadable;
    QDateTime EarliestToday;
    const QDate Today = NowDateTime().date();
    if (!Files.isEmpty()) {
        IndividualResults->Clear();
        int k = 0;
        for (const QString& FileName : Files) {
            const uint16_t Number = FileCodeToNumber(FileName);
            const QString Code = NumberToFileCode(Number);
            if (!Quiet) {
                Tell(QStringLiteral("Loading from file: ") + Code + QStringLiteral(" (") + QString::number(++k) + QLatin1Char(')'));
                if (TMainScreenView* View = MainScreenView.Get())
                    View->ShowSaveNumber(QStringLiteral("Save#:") + Code);
            }
            std::unique_ptr<TResizeRunRace> Race;
            // A damaged file is no race run: it neither counts nor feeds the records.
            if (QString Why; !ReadMeetingRace(Race, FileName, Why)) {
                LogText(ReloadLog, QStringLiteral("Unreadable: ") + FileName + QStringLiteral(" (") + Why + QLatin1Char(')'));
                AddStatusBarMessage(QStringLiteral("Race result file could not be read, left out: ") + QFileInfo(FileName).fileName(),
                                    QStringLiteral("H"));
                Unreadable.append({FileName, Why});
                if (Number > NewestUnreadable) {
                    NewestUnreadable = Number;
                    NewestUnreadableFile = FileName;
                    NewestUnreadableWhy = Why;
                }
                continue;
            }
            if (Number > Newest) {
                SecondNewest = Newest;
                Newest = Number;
            } else if (Number > SecondNewest) {
                SecondNewest = Number;
            }
            GetPos(0, false, false, Race.get());
            if (Full) {
                ++MeetingRaces;
                LogText(ReloadLog, QStringLiteral("Meeting Races=") + QString::number(MeetingRaces));
                const QDateTime Started = TextToDateTime(Race->Time);
                if (Started.date() == Today && (!EarliestToday.isValid() || Started < EarliestToday))
                    EarliestToday = Started;
                if (!Quiet)
                    UpdateIndividualDriverResults(*Race);
            }
            if (Parts & (ReloadMeetingState | ReloadPersonalBests | ReloadPersonalBestsOfDay))
                UpdatePersonalBestsFromRace(*Race, Full || (Parts & ReloadPersonalBestsOfDay),
                                            Full || (Parts & ReloadPersonalBests));
            if ((Parts & ReloadTrackRecords) || (Full && TrackRecordsLoaded))
                UpdateFTS(*Race);
            if (Parts & (ReloadMeetingState | ReloadFastestOfDay))
                UpdateFastestOfDay(*Race, GetFtdCls(Race.get(), 0, 0, true));
            // The newest race and the one furthest along the running order are kept to find the race
            // after the last one run, without reading them again.
            const std::shared_ptr<TResizeRunRace> Kept(std::move(Race));
            if (Full)
                if (const int Row = RaceRowOfResult(*Kept); Row != 0)
                    if (const uint16_t Overall = OverallRaceOfResult(*Kept, Row); Overall >= FurthestOverall) {
                        FurthestOverall = Overall;
                        FurthestRace = Kept;
                    }
            if (Number == Newest)
                NewestRace = Kept;
            QCoreApplication::processEvents();
        }
        // The meeting began with its first race today, not at the time of this reload.
        if (Full && MeetingRaces > 0)
            MeetingStartSeconds = SecondsOfDay(EarliestToday.isValid() ? EarliestToday.time() : NowDateTime().time());
        WriteHTMLIndexFile(*LivePreferences);
        if (LivePreferences->HTMLviaLANUse && LivePreferences->HTMLIndividualDriver != QLatin1Char('N') && !Quiet) {
            const int Count = IndividualResults->RaceDriverDetail.GetLength();
            for (int i = 1; i <= Count; ++i) {
                Tell(QStringLiteral("Writing individual driver results files: %1 of %2").arg(i).arg(Count));
                WriteIndividualDriverHTMLPage(i);
            }
        }
        Tell(QStringLiteral("Storing last race run data..."));
    }
    // A damaged newest file would set the next race from an older one without a word: it is told
    // with the backup copy's offer; every other file that could not be read is told on its own.
    const bool NewestLost = Full && NewestUnreadable > Newest;
    for (const auto& [FileName, Why] : Unreadable)
        if (!NewestLost || FileName != NewestUnreadableFile)
            TellUnreadableResult(FileName, Why, UnreadableResultLeftOutText);
    if (NewestLost && OfferBackupOfNewestResult(NewestUnreadableFile, NewestUnreadableWhy, Restored, Quiet)) {
        LogExit(ReloadLog);
        MeetingLoadResults(Parts, Newest, SecondNewest, Quiet, true);
        return;
    }
    if (Full) {
        // The last race run is the stored race furthest along the running order: a deleted result
        // frees its number for the next race's result, so the newest number may be a race run
        // before it, and the race after that would be the race just run, offered again. A newest
        // result that matches no race row still asks the operator.
        const std::shared_ptr<TResizeRunRace> LastRun =
            NewestRace && FurthestRace && RaceRowOfResult(*NewestRace) != 0 ? FurthestRace : NewestRace;
        const bool Matched = LastRun && FindLastRaceRun(LastRun.get(), Quiet);
        // The operator who just chose the next race himself needs no word of it.
        const bool TakenUp = !NextRaceChosen && TakeUpNextRaceChoice();
        if ((Matched || TakenUp) && !Quiet && !WasRestarted && !TakingUpInterruptedRace) {
            const int Shown = NextRaceChosen ? OverallRaceNumber : OverallRaceNumber + 1;
            TellNextRaceAfterReload(LastRun ? LastRun->Method
                                               : RaceData->Method.GetValue(OverallRaces->RacePointer.GetValue(Shown)));
        }
    }
    if (Full)
        CheckForDuplicateRaces();
    Tell(QStringLiteral("Finished."));
    LogExit(ReloadLog);
}

} // namespace

void GetRD(TMeetingReloadParts Parts, uint16_t& Newest, uint16_t& SecondNewest, bool Quiet)
{
    MeetingLoadResults(Parts, Newest, SecondNewest, Quiet, false);
}

void LoadMeetingData(bool Quiet)
{
    const QString Name = QStringLiteral("LoadMeetingData");
    // The recorder sees the call; the meeting is loaded all the same.
    RecordBoundaryCall(Name, Quiet);
    LogEnter(Name);
    std::optional<TWaitBox> Wait;
    if (!Quiet)
        Wait.emplace(QStringLiteral("Loading Entry Data..."));
    ResultSaveNumber = 0;
    if (QFile::exists(EntriesFileName(SaveDirectory))) {
        // The standings come from every race file: worked out once, after the files are read.
        if (!LoadEntries(false, QString(), false)) {
            UpdateCurrentResults(false);
            LogExit(Name);
            return;
        }
    } else if (Quiet) {
        LogExit(Name);
        return;
    } else {
        AddStatusBarMessage(QStringLiteral("No entry file found in:\r\n") + SaveDirectory, QStringLiteral("H"));
        InitEnt(false);
    }
    uint16_t Newest = 0, SecondNewest = 0;
    GetRD(ReloadMeetingState, Newest, SecondNewest, Quiet);
    if (!NextRaceChosen)
        OverallRaceNumber = OverallRaceNumber == 0 ? 1 : uint16_t(OverallRaceNumber + 1);
    UpdateCurrentResults(false);
    LogText(Name, QStringLiteral("OverallRaceNumber=") + QString::number(OverallRaceNumber));

    const TPreferences& P = *LivePreferences;
    if ((P.MultipleMonitorsNormalRace || P.MultipleMonitorsSimpleRace) && P.MultipleMonitorsCutDownMain &&
        P.MultipleMonitorsResults) {
        if (Newest != 0)
            DisplayMultipleMonitorsResults(Newest, true);
        if (SecondNewest != 0)
            DisplayMultipleMonitorsResults(SecondNewest, false);
    }
    MeetingOver = CheckMeetingOver(7) == 2;
    if (MeetingOver) {
        CountdownStartTime = -1;
        LogText(Name, QStringLiteral("CdStartTime=") + QString::number(CountdownStartTime));
    }
    // Armed before the refresh, so that the loaded meeting's checks run there once and the
    // next refresh does not raise them again.
    RearmMainScreenChecks();
    UpdateMainScreen();
    ClockTickCounter = -1;
    if (!Quiet) {
        ClearNextRaceDetails();
        if (!MeetingOver && P.ScheduleEnforce &&
            PopupAskYesNo(QStringLiteral("Enforce Meeting Schedule"),
                          QStringLiteral("Meeting Schedule enforcing is on - start countdown for next race?")))
            EnforceTimerForNextRace();
    }
    LogExit(Name);
}
