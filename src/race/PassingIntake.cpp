#include "race/PassingIntake.h"

#include "decoder/PassingBuffer.h"
#include "decoder/TransponderMatching.h"
#include "kit/tvLog.h"
#include "model/DatabaseTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/PassingStatus.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "race/LapRegistration.h"
#include "race/RaceState.h"
#include "race/RaceResume.h"
#include "race/RaceSession.h"
#include "race/RaceView.h"

namespace {

const QString IntakeName = QStringLiteral("RunRaceCheckTransponder");
// Before the race tick's timer check a decoder time this high cannot belong to this race.
constexpr int32_t LargestEarlyDecoderTime = 20000;
// A rental kart whose time is over.
constexpr char16_t KartTimeOver = u'O';
const QString StatusBarHistoryKind = QStringLiteral("H");

// A line of a message that is no car passing: clock, bad data or echo.
void AddKindLine(const TCriticalDataType& Record, QChar Status)
{
    TPassingLine Line;
    Line.DecoderID = Record.DecoderID;
    Line.Status = Status;
    Line.Sequence = Record.Sequence;
    Line.Strength = Record.Strength;
    Line.Time = Record.Time;
    AddPassingLine(Line);
}

// A transponder's passing that counts for no car, with its number, as the history shows it.
void AddUncountedLine(const TCriticalDataType& Record, QChar Status)
{
    AddPassingLine({Record.DecoderID, -1, Status, Record.Hits, Record.Sequence, Record.Strength, Record.Time, Record.Data,
                    Record.CarId});
}

// A refused passing: the operator sees it in the history and on the main window's status bar.
void AddBlockedLine(const TCriticalDataType& Record, const QString& Transponder, const QString& Why)
{
    TPassingLine Line;
    Line.DecoderID = Record.DecoderID;
    Line.Status = QChar(LAP_BLOCKED);
    Line.TxNum = Record.Data;
    Line.CarId = Record.CarId;
    AddPassingLine(Line);
    AddStatusBarMessage(Transponder + Why, StatusBarHistoryKind);
}

int32_t RaceTimeOfPassing(int32_t Time)
{
    return RaceStartMethod == QChar(START_ROLLING) ? Time - RaceRun.RollingStartOffset : Time;
}

int RaceRowOfNextRace() { return OverallRaces->RacePointer.GetValue(OverallRaceNumber); }

bool RestrictedControlledPractice()
{
    return RaceSessionKind == QChar(SESSION_CONTROLLED_PRACTICE) && RaceData->RestrictControlPractice.GetValue(RaceRowOfNextRace());
}

// The enduro car whose team driver carries the transponder; the active driver is switched.
int FindEnduroCar(const TCriticalDataType& Record, int MaximumCars)
{
    const auto& Drivers = CurrentRunRace->Drivers;
    for (int Car = 1; Car <= MaximumCars; ++Car) {
        for (int Driver = 1; Driver <= int(EnduroTeamSize) && Driver < int(Drivers.size()); ++Driver) {
            if (Drivers[Driver]->AMBrc.GetValue(Car) != Record.Data)
                continue;
            LogTextNumber(IntakeName, QStringLiteral("PT: "), Car);
            if (RaceArrays->ActiveEnduroDriver.GetValue(Car) != Driver)
                LogTextNumber(IntakeName, QStringLiteral("Enduro active driver: "), Driver);
            RaceArrays->ActiveEnduroDriver.SetValue(Car, int32_t(Driver));
            Drivers[0]->OldPositions.SetValue(Car, int32_t(-1));
            return Car;
        }
    }
    return MaximumCars + 1;
}

void CopyEntryToCar(int Row, int Slot, int Car)
{
    TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
    D.Name.SetValue(Car, RaceEntries->Name.GetValue(Row, Slot));
    D.Phonetic.SetValue(Car, RaceEntries->Phonetic.GetValue(Row, Slot));
    D.AMBrc.SetValue(Car, RaceEntries->AMBrc.GetValue(Row, Slot));
    D.AMBrcCarId.SetValue(Car, RaceEntries->AMBrcCarId.GetValue(Row, Slot));
    D.PracticeClass.SetValue(Car, RaceData->Name.GetValue(Row));
}

void CopyDatabaseDriverToCar(int ClassRecord, int Driver, int Car, const TCriticalDataType& Record)
{
    TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
    D.Name.SetValue(Car, DriverDatabase->DriverData.Name.GetValue(Driver));
    D.Phonetic.SetValue(Car, DriverDatabase->DriverData.Phonetic.GetValue(Driver));
    D.AMBrc.SetValue(Car, Record.Data);
    D.AMBrcCarId.SetValue(Car, Record.CarId);
    D.PracticeClass.SetValue(Car, DriverDatabase->RaceClass.Name.GetValue(ClassRecord));
}

// The class of a known practice car that has none yet: from the entries, else the database.
void LookUpPracticeClass(const TCriticalDataType& Record, int Car)
{
    TTransponderMatch Match;
    FindMatchAMBrc(Record, QChar(TRANSPONDER_FIND_ENTRIES), 0, false, Match);
    if (Match.Kind == QChar(MATCH_ENTRY)) {
        CurrentRunRace->Drivers[0]->PracticeClass.SetValue(Car, RaceData->Name.GetValue(Match.Race));
        return;
    }
    FindMatchAMBrc(Record, QChar(TRANSPONDER_FIND_DATABASE), 0, false, Match);
    if (Match.Kind == QChar(MATCH_DATABASE) && DriverDatabase)
        CurrentRunRace->Drivers[0]->PracticeClass.SetValue(Car, DriverDatabase->RaceClass.Name.GetValue(Match.Race));
}

// A new practice car in the first free slot, named from the entries, the database or its
// transponder. 0 when go-kart rental refuses karts that were not set up beforehand.
int NewPracticeCar(const TCriticalDataType& Record, const TTransponderMatch& Match, const QString& Transponder)
{
    const TPreferences& P = *RacePreferences;
    if (P.OptionsGoKartRental) {
        AddBlockedLine(Record, Transponder, QStringLiteral(": Go Kart not found"));
        return 0;
    }
    TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
    int Car = 1;
    while (D.CarWithDriver.GetValue(Car) == QChar(CAR_RACED))
        ++Car;
    D.CarWithDriver.SetValue(Car, QChar(CAR_RACED));
    if (Match.Kind == QChar(MATCH_ENTRY) && P.PracticeSearchEntries) {
        CopyEntryToCar(Match.Race, Match.Driver, Car);
        RaceArrays->PracticeCarIdentified.SetValue(Car, true);
    } else if (Match.Kind == QChar(MATCH_DATABASE) && P.PracticeSearchDatabase && DriverDatabase) {
        CopyDatabaseDriverToCar(Match.Race, Match.Driver, Car, Record);
        RaceArrays->PracticeCarIdentified.SetValue(Car, true);
    } else if (Match.Kind == QChar(MATCH_NONE) && !RestrictedControlledPractice()) {
        D.Name.SetValue(Car, Transponder);
        D.Phonetic.SetValue(Car, SpacedTransponderPhonetic(Transponder));
        D.AMBrc.SetValue(Car, Record.Data);
        D.AMBrcCarId.SetValue(Car, Record.CarId);
        RaceArrays->PracticeCarIdentified.SetValue(Car, true);
        D.PracticeClass.SetValue(Car, PracticeClassNotFound);
    }
    return Car;
}

// Keeps a transponder of no car of the race with every passing time, for the operator to
// allocate it to a driver.
void AddMissedTransponder(const TCriticalDataType& Record, const QString& Transponder)
{
    TRaceWorkingArrays& A = *RaceArrays;
    int Row = int(A.MissedTransponders.indexOf(Transponder)) + 1;
    if (Row == 0) {
        A.MissedTransponders.append(Transponder);
        Row = int(A.MissedTransponders.size());
        LogText(IntakeName, QStringLiteral("Missed transponder: ") + Transponder);
    }
    const int Passings = A.MissedTransponderCounts.GetValue(Row) + 1;
    A.MissedTransponderTimes.SetValue(Row, Passings, RaceTimeOfPassing(Record.Time));
    A.MissedTransponderCounts.SetValue(Row, int32_t(Passings));
    QList<int> Counts;
    for (int n = 1; n <= A.MissedTransponders.size(); ++n)
        Counts.append(A.MissedTransponderCounts.GetValue(n));
    if (RaceView() != nullptr)
        RaceView()->ShowMissedTransponders(A.MissedTransponders, Counts);
    LogTextNumber(IntakeName, QStringLiteral("lvWrongNm= "), Row);
    LogTextNumber(IntakeName, QStringLiteral("Loop to: "), Passings);
}

// What one record of the ring does: a history line, a missed transponder, a new practice car or
// a car passing handed on to the lap rules.
void WorkOffRecord(const TCriticalDataType& Record);

} // namespace

QString SpacedTransponderPhonetic(const QString& Text)
{
    QString Spaced = Text.left(2);
    for (int i = 2; i < Text.size(); ++i)
        Spaced += QLatin1Char(' ') + Text.at(i);
    return Spaced.replace(QLatin1Char('-'), QStringLiteral("car id"));
}

bool RunRaceCheckTransponder()
{
    if (RaceArrays == nullptr || RacePreferences == nullptr || !CurrentRunRace)
        return false;
    if (!CheckCriticalBuffer(RaceReadIndex))
        return false;
    TCriticalDataType Record;
    if (!ReadCriticalBuffer(RaceReadIndex, Record))
        return false;
    NoteResentPassing(Record);
    WorkOffRecord(Record);
    return true;
}

void RunRaceTakeWaitingPassings()
{
    // A race that closes on a passing takes nothing more; the rest stays in the ring.
    while (RaceView() != nullptr && !RaceRun.RaceCloseStarted && RaceTimerStopState == RACE_TIMER_RUNNING
           && RunRaceCheckTransponder()) {
    }
}

namespace {

void WorkOffRecord(const TCriticalDataType& Record)
{
    LogText(IntakeName, QStringLiteral("Data: %1,%2,%3,%4").arg(Record.DecoderID).arg(Record.Data).arg(Record.CarId).arg(Record.Hits));

    const TPreferences& P = *RacePreferences;
    const QChar Method = P.RaceInputMethod;
    const int MaximumCars = P.MaximumCarsInRace;
    const bool Practice = IsPracticeSession(RaceSessionKind);
    TResizeRunRace& Race = *CurrentRunRace;
    QChar Status = QChar(LAP_VALID);
    int32_t Time = Record.Time;
    int Car = MaximumCars + 1;
    // The old serial decoder names the car itself; nothing is left unmatched there.
    QChar Matched = QChar(LAP_VALID);

    if (Method == QChar(INPUT_AMB20_SERIAL)) {
        if (Record.Data == CRITICAL_DATA_STATUS) {
            LogText(IntakeName, QStringLiteral("Clock"));
            if (ShowAMBSerialClockValues) {
                TPassingLine Line;
                Line.DecoderID = Record.DecoderID;
                Line.Status = QChar(LAP_CLOCK_VALUE);
                AddPassingLine(Line);
            }
            return;
        }
        Car = Record.Data;
        RaceArrays->CarHits.SetValue(Car, int32_t(Record.Hits));
        Race.Drivers[0]->FudgedElap.SetValue(Car, RaceTimeOfPassing(Record.Time));
    } else if (IsTransponderNumberInputMethod(Method)) {
        switch (Record.Data) {
        case CRITICAL_DATA_STATUS:
            LogText(IntakeName, QStringLiteral("Clock"));
            AddKindLine(Record, QChar(LAP_CLOCK_VALUE));
            return;
        case CRITICAL_DATA_BAD:
            LogText(IntakeName, QStringLiteral("Bad data"));
            AddKindLine(Record, QChar(LAP_BAD_DATA));
            return;
        case CRITICAL_DATA_ECHO:
            LogText(IntakeName, QStringLiteral("Echo"));
            AddKindLine(Record, QChar(LAP_ECHO));
            return;
        default:
            break;
        }
        // A driver entered without a transponder number is emulated as 0, the number every car
        // without one holds: the passing is shown, counted for no car, practice car or missed
        // transponder (one allocated by hand would count for the wrong car again).
        if (Record.Data == NO_TRANSPONDER_NUMBER) {
            LogText(IntakeName, QStringLiteral("No transponder number"));
            AddUncountedLine(Record, QChar(LAP_INVALID));
            return;
        }
        const QString Transponder = TransponderNumberText(Method, Record.Data, Record.CarId);
        TTransponderMatch Match;
        Matched = QChar(MATCH_NONE);
        if (!Practice) {
            if (Race.Method == QChar(RACE_METHOD_ENDURO)) {
                Car = FindEnduroCar(Record, MaximumCars);
            } else {
                LogText(IntakeName, QStringLiteral("not enduro"));
                const QChar Mode = Race.SuperPole ? QChar(TRANSPONDER_FIND_SUPER_POLE) : QChar(TRANSPONDER_FIND_CURRENT_RACE);
                FindMatchAMBrc(Record, Mode, RaceRun.SuperPoleCar, RaceArrays->AllocatedTransponders.contains(Transponder),
                               Match);
                Matched = Match.Kind;
                if (Matched == QChar(MATCH_CLUB) || Matched == QChar(MATCH_ENTRY) || Matched == u'X') {
                    Car = Match.Driver;
                } else if (Matched == QChar(MATCH_CONFLICT) || Matched == QChar(MATCH_NONE)) {
                    AddUncountedLine(Record, QChar(Matched == QChar(MATCH_CONFLICT) ? LAP_CONFLICT : LAP_INVALID));
                }
            }
        } else {
            FindMatchAMBrc(Record, QChar(TRANSPONDER_FIND_PRACTICE), 0, false, Match);
            Matched = Match.Kind;
            if (Matched == QChar(MATCH_PRACTICE)) {
                Car = Match.Driver;
                RaceArrays->PracticeCarIdentified.SetValue(Car, true);
                if (P.OptionsGoKartRental && Race.Drivers[0]->Finished.GetValue(Car) == QChar(KartTimeOver)) {
                    Matched = QChar(MATCH_NONE);
                    Status = QChar(LAP_BLOCKED);
                }
                if (Race.Drivers[0]->PracticeClass.GetValue(Car).isEmpty())
                    LookUpPracticeClass(Record, Car);
            } else {
                Car = NewPracticeCar(Record, Match, Transponder);
                if (Car == 0)
                    return;
            }
        }

        if (!Practice && (Car < 1 || Car > MaximumCars)) {
            AddMissedTransponder(Record, Transponder);
            return;
        }
        // Measured on the race's own clock: a rolling start's passings count from its first
        // crossing, which may come well after the decoder's zero.
        // Such a time reads as the decoders' zero, where no lap is (the session's Passing).
        if (!RaceRun.TimerCheckDone && RaceTimeOfPassing(Time) > LargestEarlyDecoderTime) {
            LogText(IntakeName, QStringLiteral("=== ERROR AMBrc time fudged"));
            Time = 0;
        }
        const int Active = RaceArrays->ActiveEnduroDriver.GetValue(Car);
        TResizeRunRaceDriver& Driver = *Race.Drivers[Active >= 0 && Active < int(Race.Drivers.size()) ? Active : 0];
        Driver.Temperature.SetValue(Car, Record.Temperature);
        Driver.Voltage.SetValue(Car, Record.Voltage);
        RaceArrays->CarHits.SetValue(Car, int32_t(Record.Hits));
        const int32_t Elapsed = RaceTimeOfPassing(Time);
        Driver.FudgedElap.SetValue(Car, Elapsed);
        Race.Drivers[0]->FudgedElap.SetValue(Car, Elapsed);
        if (RaceSessionKind == QChar(SESSION_RACE_FROM_PASSINGS))
            Race.RaceElap = Time;
        LogText(IntakeName, QStringLiteral("Registered"));

        if (Practice && Matched == QChar(MATCH_NONE) && (P.PracticeNoStoreIfUnmatched || RestrictedControlledPractice())) {
            AddBlockedLine(Record, Transponder, QStringLiteral(": not found in database nor entries, option to block on"));
            return;
        }
    } else {
        // Keyed-in laps never reach the ring.
        return;
    }

    LogTextNumber(IntakeName, QStringLiteral("RunRaceCheckTransponder: "), Car);
    RaceSession().Passing(Car, RaceArrays->CarHits.GetValue(Car), Record.Sequence, Record.Strength, Status, Time, Record.Data,
                          Record.CarId, Record.DecoderID);
}

} // namespace
