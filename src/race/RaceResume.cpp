#include "race/RaceResume.h"

#include "decoder/BinaryProtocol.h"
#include "decoder/DecoderLink.h"
#include "decoder/DecoderState.h"
#include "decoder/PassingBuffer.h"
#include "decoder/TransponderThread.h"
#include "kit/tvClock.h"
#include "kit/tvCommaText.h"
#include "kit/tvDateTime.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RaceCodes.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "progression/RaceResultFile.h"
#include "race/LapRegistration.h"
#include "race/PracticeGrids.h"
#include "race/RaceGridRefresh.h"
#include "race/RaceState.h"
#include "race/RaceTick.h"
#include "race/RaceView.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace {

const QString ResumeLogName = QStringLiteral("RaceResume");

// What one decoder asked again has sent back: the passings asked for (From to Until), its
// answer (the first it sends again and the newest it holds), the numbers of those asked for that
// came, and when the last news of them came (the request, the answer, a passing it said it sends).
struct TResentFrom {
    int32_t DecoderID = 0;  // 0: not known, the passings of any decoder count
    QString Missed;         // what the passings were missed in, as the status lines say it
    uint32_t From = 0;
    uint32_t Until = 0;
    bool Answered = false;
    uint32_t First = 0;
    uint32_t Newest = 0;
    std::set<uint32_t> Seen;
    TTimeStamp LastNewAt;
};

// How one decoder's wait ended, kept for the status line at the end of the whole wait.
struct TResentEnd {
    QString Missed;
    QString Missing;  // empty: every passing it sent again came
};

// The wait for the passings asked for again, on the program's clock: one per decoder asked, each
// ended by its own decoder (every passing it said it sends again in, or its silence about them).
struct TResentWait {
    bool Open = false;
    std::vector<TResentFrom> Decoders;
    std::vector<TResentEnd> Ended;
    // The finish rules were told once that the wait holds the race.
    bool HoldTold = false;
};

// The passings read back, by decoder and sequence; and the last sequence held of each decoder.
struct TResumeHeld {
    QSet<int64_t> Passings;
    // The same passings by decoder, transponder and time: one sent again under another number
    // (a replayed passing and its live copy) is the same crossing.
    std::set<std::tuple<int32_t, int32_t, int32_t>> Crossings;
    QMap<int32_t, uint32_t> LastSequence;
    bool Resumed = false;
    // The decoder was asked for what the race missed: once a resume (a rolling start whose clock
    // starts on a crossing sent again passes the start once more).
    bool Asked = false;
    TResentWait Wait;
    // The limit's marks of cars without a lap, held back while passings may bring them laps.
    bool ZeroLapMarksHeld = false;
    // The operator finished the race while the passings were awaited.
    bool FinishWhenIn = false;
    // A decoder's connection broke during the race: from then on what it sends again may come
    // live as well, and each passing counts once.
    bool LinkBroke = false;
    // The last passing of each decoder the race had read when the loss showed: a decoder back is
    // asked for those after it, whatever came live with its return.
    QMap<int32_t, uint32_t> LastBeforeLoss;
    // The race time each decoder whose link is lost was lost from, until it is back.
    QMap<int32_t, int64_t> LostFromMs;
};

TResumeHeld& ResumeHeld()
{
    static TResumeHeld Held;
    return Held;
}

int64_t ResumeHeldKey(int32_t DecoderId, int32_t Sequence)
{
    return (int64_t(uint32_t(DecoderId)) << 32) | uint32_t(Sequence);
}

// The laps and times of the copy's car Block into the running race's car Car.
void RestoreResumedCar(const TResizeRunRaceDriver& Stored, int Block, TResizeRunRaceDriver& D, int Car, int Laps)
{
    D.LapsDone.SetValue(Car, Laps);
    for (int Lap = 0; Lap <= Laps; ++Lap) {
        D.RaceTimes.SetValue(Car, Lap, Stored.RaceTimes.GetValue(Block, Lap));
        D.SectorTimes.SetValue(Car, Lap, Stored.SectorTimes.GetValue(Block, Lap));
    }
    D.FinalTime.SetValue(Car, Stored.FinalTime.GetValue(Block));
    D.BestLap.SetValue(Car, Stored.BestLap.GetValue(Block));
    D.BestLapNo.SetValue(Car, Stored.BestLapNo.GetValue(Block));
    D.StartTcar.SetValue(Car, Stored.StartTcar.GetValue(Block));
    D.ManualLaps.SetValue(Car, Stored.ManualLaps.GetValue(Block));
    D.LapsLed.SetValue(Car, Stored.LapsLed.GetValue(Block));
    // A car that had finished stays finished: its next crossing is no further lap.
    D.Finished.SetValue(Car, Stored.Finished.GetValue(Block));
    const int32_t Last = int32_t(Stored.RaceTimes.GetValue(Block, std::max(Laps, 0)));
    D.FudgedElap.SetValue(Car, Last);
    if (RaceArrays != nullptr)
        RaceArrays->LastLinePassingTime.SetValue(Car, Last);
}

// Whether a transponder of car Car (its own or a team driver's) made a passing that the copy
// gives to its car Block.
bool ResumedBlockCarriesTransponder(const TResizeRunRace& Stored, int Block, const TResizeRunRace& Race, int Car)
{
    for (int Line = 1; Line <= Stored.NoPush; ++Line) {
        if (Stored.History.CarNo.GetValue(Line) != Block)
            continue;
        const int32_t Tx = int32_t(Stored.History.TxNum.GetValue(Line));
        if (Tx == 0)
            continue;
        for (const auto& Entry : Race.Drivers)
            if (Entry->AMBrc.GetValue(Car) == Tx)
                return true;
    }
    return false;
}

// The running race's car each car of the copy is (0: none). The copy leaves cars without a name
// out and numbers the rest in order, so its numbers are not the race's once a slot is empty. A
// car of the copy goes to a car of the same name; of several, first to the one with its flag,
// then to the one whose transponder made its passings, then to the one in its place among the
// named cars. Each car of the race takes one car of the copy at most.
std::vector<int> ResumedCarsOfBlocks(const TResizeRunRace& Stored, const TResizeRunRace& Race)
{
    const TResizeRunRaceDriver& S = *Stored.Drivers[0];
    const TResizeRunRaceDriver& D = *Race.Drivers[0];
    const int Blocks = S.Name.GetLength();
    const int Cars = D.Name.GetLength();
    std::vector<int> Named;
    for (int Car = 1; Car <= Cars; ++Car)
        if (!TrimText(D.Name.GetValue(Car)).isEmpty())
            Named.push_back(Car);
    std::vector<int> CarOf(size_t(std::max(Blocks, 0)) + 1, 0);
    std::vector<bool> Taken(size_t(std::max(Cars, 0)) + 1, false);
    for (int Block = 1; Block <= Blocks; ++Block) {
        const QString Name = TrimText(S.Name.GetValue(Block));
        if (Name.isEmpty())
            continue;
        const int InPlace = Block <= int(Named.size()) ? Named[size_t(Block - 1)] : 0;
        int Best = 0;
        int BestScore = -1;
        for (const int Car : Named) {
            if (Taken[size_t(Car)] || TrimText(D.Name.GetValue(Car)) != Name)
                continue;
            const int Score = (S.Flag.GetValue(Block) == LivePreferences->CarFlag.GetValue(Car) ? 4 : 0)
                + (ResumedBlockCarriesTransponder(Stored, Block, Race, Car) ? 2 : 0) + (Car == InPlace ? 1 : 0);
            if (Score > BestScore) {
                Best = Car;
                BestScore = Score;
            }
        }
        if (Best == 0) {
            LogText(ResumeLogName, QStringLiteral("no car of the race for %1 of the copy").arg(Name));
            continue;
        }
        CarOf[size_t(Block)] = Best;
        Taken[size_t(Best)] = true;
    }
    return CarOf;
}

// The team driver of car Car whose transponder passing Line carried; 0 for none.
int ResumedTeamDriverOf(const TResizeRunRace& Race, int Car, int Line)
{
    for (size_t Entry = 1; Line > 0 && Entry < Race.Drivers.size(); ++Entry)
        if (Race.Drivers[Entry]->AMBrc.GetValue(Car) == Race.History.TxNum.GetValue(Line))
            return int(Entry);
    return 0;
}

// An enduro car's team drivers: the laps each drove (each driver's own count, its times the
// car's race times at those crossings), the time those laps took (the car's first crossing is
// its first passing's driver's), and who drives now: the driver whose transponder made the car's
// last passing, else the one who drove its last lap.
void RestoreResumedTeam(const TResizeRunRace& Stored, int Block, TResizeRunRace& Race, int Car)
{
    const TResizeRunRaceDriver& D = *Race.Drivers[0];
    const int CarLaps = D.LapsDone.GetValue(Car);
    const int FirstCrossing = RaceRun.LapsStart + 1;
    int FirstLine = 0;
    int LastLine = 0;
    for (int Line = 1; Line <= Race.NoPush; ++Line) {
        if (Race.History.CarNo.GetValue(Line) != Car)
            continue;
        FirstLine = FirstLine == 0 ? Line : FirstLine;
        LastLine = Line;
    }
    const int FirstDriver = ResumedTeamDriverOf(Race, Car, FirstLine);
    int LastDriver = ResumedTeamDriverOf(Race, Car, LastLine);
    const size_t Team = std::min(Stored.Drivers.size(), Race.Drivers.size());
    for (size_t Entry = 1; Entry < Team; ++Entry) {
        const TResizeRunRaceDriver& S = *Stored.Drivers[Entry];
        TResizeRunRaceDriver& T = *Race.Drivers[Entry];
        int Laps = 0;
        int32_t Driven = int(Entry) == FirstDriver && CarLaps >= FirstCrossing ? D.RaceTimes.GetValue(Car, FirstCrossing) : 0;
        for (int Lap = 1; Lap <= CarLaps; ++Lap) {
            const int32_t Time = S.RaceTimes.GetValue(Block, Lap);
            if (Time <= 0)
                break;
            T.RaceTimes.SetValue(Car, Lap, Time);
            T.SectorTimes.SetValue(Car, Lap, S.SectorTimes.GetValue(Block, Lap));
            Laps = Lap;
            for (int CarLap = FirstCrossing + 1; CarLap <= CarLaps; ++CarLap)
                if (D.RaceTimes.GetValue(Car, CarLap) == Time)
                    Driven += Time - D.RaceTimes.GetValue(Car, CarLap - 1);
        }
        T.LapsDone.SetValue(Car, Laps);
        T.FinalTime.SetValue(Car, Driven);
        if (Laps > 0)
            T.FudgedElap.SetValue(Car, T.RaceTimes.GetValue(Car, Laps));
        if (LastDriver == 0 && Laps > 0 && T.RaceTimes.GetValue(Car, Laps) == D.RaceTimes.GetValue(Car, CarLaps))
            LastDriver = int(Entry);
    }
    if (RaceArrays != nullptr && LastDriver != 0)
        RaceArrays->ActiveEnduroDriver.SetValue(Car, int32_t(LastDriver));
}

// The copy's passings after the race's own, each given to the race's car of its block.
void RestoreResumedHistory(const TResizeRunRace& Stored, const std::vector<int>& CarOf, TResizeRunRace& Race)
{
    const TResizeRunRaceHistory& From = Stored.History;
    TResizeRunRaceHistory& To = Race.History;
    TResumeHeld& Held = ResumeHeld();
    for (int i = 1; i <= Stored.NoPush; ++i) {
        const int Line = ++Race.NoPush;
        To.AMBrcCarId.SetValue(Line, From.AMBrcCarId.GetValue(i));
        const int Block = From.CarNo.GetValue(i);
        const int Car = Block >= 1 && Block < int(CarOf.size()) ? CarOf[size_t(Block)] : 0;
        To.CarNo.SetValue(Line, Car > 0 ? Car : -1);
        To.DecoderID.SetValue(Line, From.DecoderID.GetValue(i));
        To.Hits.SetValue(Line, From.Hits.GetValue(i));
        To.Sequence.SetValue(Line, From.Sequence.GetValue(i));
        To.Status.SetValue(Line, From.Status.GetValue(i));
        To.Strength.SetValue(Line, From.Strength.GetValue(i));
        To.Time.SetValue(Line, From.Time.GetValue(i));
        To.TxNum.SetValue(Line, From.TxNum.GetValue(i));
        const int32_t Sequence = int32_t(From.Sequence.GetValue(i));
        const int32_t Decoder = int32_t(From.DecoderID.GetValue(i));
        if (Sequence <= 0)
            continue;
        Held.Passings.insert(ResumeHeldKey(Decoder, Sequence));
        if (From.TxNum.GetValue(i) > 0)
            Held.Crossings.insert({Decoder, int32_t(From.TxNum.GetValue(i)), int32_t(From.Time.GetValue(i))});
        Held.LastSequence[Decoder] = std::max(Held.LastSequence.value(Decoder), uint32_t(Sequence));
    }
}

// The finish as the rules had it when the program stopped: past the race's limit the race is
// finishing (its finish call passed while the program was down, or was made before), from the
// moment the limit was reached; a named car without laps then has none to come.
void RestoreResumedFinish(TResizeRunRace& Race, int64_t Elapsed)
{
    TResizeRunRaceDriver& D = *Race.Drivers[0];
    const bool Timed = Race.DurnMth == 1;
    if (Timed ? Elapsed < CurrentRaceTime : RaceRun.LeadingLaps < CurrentRaceTime)
        return;
    RaceRun.RaceFinishing = true;
    if (Timed) {
        RaceRun.FinishReachedAt = CurrentRaceTime;
    } else {
        int64_t First = Elapsed;
        for (int Car = 1; Car <= D.Name.GetLength(); ++Car)
            if (D.LapsDone.GetValue(Car) >= CurrentRaceTime)
                First = std::min<int64_t>(First, int64_t(D.RaceTimes.GetValue(Car, CurrentRaceTime))
                                                     + std::max(0, D.StartTcar.GetValue(Car)));
        RaceRun.FinishReachedAt = First;
    }
    LogText(ResumeLogName, QStringLiteral("race resumed past its limit, finishing from %1 ms").arg(RaceRun.FinishReachedAt));
    if (Race.SuperPole)
        return;
    // The laps a decoder sends again may still come: until they are in, no car is marked as one
    // without laps (the finish rules mark those that have none then).
    if (ResumeHeld().Resumed) {
        HoldBackZeroLapMarks();
        return;
    }
    for (int Car = 1; Car <= D.Name.GetLength(); ++Car)
        if (!TrimText(D.Name.GetValue(Car)).isEmpty() && D.LapsDone.GetValue(Car) < 1
            && D.Finished.GetValue(Car) == QChar(u' '))
            D.Finished.SetValue(Car, QChar(u'N'));
}

// The race's clock and the cars' own starts as they stood: a rolling start whose first crossing
// was taken runs on (its passings now come as race times, the kept zero being that crossing's), and
// a staggered start whose cars all started releases none again.
void RestoreResumedStarts(TResizeRunRace& Race, int Restored)
{
    if (RaceStartMethod == QChar(START_ROLLING) && Restored > 0)
        RaceClockStarted = true;
    if (!IsStaggeredStart(Race.StMth))
        return;
    const TResizeRunRaceDriver& D = *Race.Drivers[0];
    for (int Car = 1; Car <= D.Name.GetLength(); ++Car)
        if (D.CarWithDriver.GetValue(Car) == QChar(CAR_RACED) && D.StartTcar.GetValue(Car) < 0)
            return;
    RaceRun.AllCarsStarted = true;
    RaceRun.StaggeredStartDone = true;
}

} // namespace

QString RunningRaceInterimFile()
{
    QString FileName;
    GetNextAvailableResultFile(true, FileName);
    return FileName.isEmpty() ? FileName : ChangeExtension(FileName, InterimResultExt);
}

int64_t ResumedRaceElapsedMs() { return std::max<int64_t>(0, TimeStampDiff(RaceStartTime, TimeStampNow())); }

namespace {

// A rolling start whose clock had started before the stop: its passings go on counting from the
// Start press as they did before it (so each history line has one base, and the race takes them
// less the clock's start as before), whatever zero the decoder link is given.
void TakeUpRollingStart()
{
    const int32_t Ms = KeptRollingStartMs;
    KeptRollingStartMs = 0;
    if (RaceStartMethod != QChar(START_ROLLING) || Ms <= 0)
        return;
    RaceRun.RollingStartOffset = Ms;
    RaceClockStartAfterDecoderZeroMs = Ms;
    RaceClockStarted = true;
    // The zero kept is the decoders' clock at the race clock's start: the Start press lies Ms
    // before it.
    if (KeptDecoderZero.Kept) {
        KeptDecoderZero.Main -= int64_t(Ms) * 1000;
        if (KeptDecoderZero.Sector != 0)
            KeptDecoderZero.Sector -= int64_t(Ms) * 1000;
    }
    LogText(ResumeLogName, QStringLiteral("rolling start's clock started %1 ms after the Start press").arg(Ms));
}

int RestoreResumedLaps();

} // namespace

int RestoreResumedRace()
{
    const int Restored = RestoreResumedLaps();
    TakeUpRollingStart();
    return Restored;
}

int64_t ResumedDecoderTimeMs() { return ResumedRaceElapsedMs() + RaceRun.RollingStartOffset; }

namespace {

int RestoreResumedLaps()
{
    ResumeHeld() = TResumeHeld();
    // Only a decoder's passings can come twice or from before the race's zero; keyed laps carry
    // no decoder time and are taken as before the stop.
    ResumeHeld().Resumed = RacePreferences != nullptr && IsDecoderInputMethod(RacePreferences->RaceInputMethod);
    // No car has started until the copy says it had: the race's start keeps what is read back.
    if (RacePreferences != nullptr)
        for (int Car = 1; Car <= RacePreferences->MaximumCarsInRace; ++Car)
            CurrentRunRace->Drivers[0]->StartTcar.SetValue(Car, START_NOT_SET);
    const int64_t Elapsed = ResumedRaceElapsedMs();
    // The check that the decoder sends was made in the race's first seconds.
    if (Elapsed > DecoderSilenceCheckAtMs)
        RaceRun.TimerCheckDone = true;
    SkipPassedTimedCalls(Elapsed);
    const QString FileName = RunningRaceInterimFile();
    if (FileName.isEmpty() || !QFile::exists(FileName)) {
        LogText(ResumeLogName, QStringLiteral("no interim copy to read back: ") + FileName);
        return 0;
    }
    std::unique_ptr<TResizeRunRace> Stored;
    if (!LoadRaceResult(Stored, FileName, false, false)) {
        LogText(ResumeLogName, QStringLiteral("interim copy not read: ") + FileName);
        return 0;
    }
    TResizeRunRace& Race = *CurrentRunRace;
    if (Stored->Name != Race.Name || Stored->RndNo != Race.RndNo || Stored->RaceRnd != Race.RaceRnd) {
        LogText(ResumeLogName, QStringLiteral("interim copy of another race: ") + FileName);
        return 0;
    }
    // The copy is written at every lap, after a pause too: its zero is the latest the race had.
    const TInterimKeptValues Kept = InterimKeptValues(FileName);
    if (Kept.DecoderZero.Kept)
        KeptDecoderZero = Kept.DecoderZero;
    if (Kept.RollingStartMs > 0)
        KeptRollingStartMs = Kept.RollingStartMs;
    const TResizeRunRaceDriver& S = *Stored->Drivers[0];
    TResizeRunRaceDriver& D = *Race.Drivers[0];
    const std::vector<int> CarOf = ResumedCarsOfBlocks(*Stored, Race);
    const int HeldBefore = Race.NoPush;
    RestoreResumedHistory(*Stored, CarOf, Race);
    int Restored = 0;
    for (int Block = 1; Block < int(CarOf.size()); ++Block) {
        const int Car = CarOf[size_t(Block)];
        if (Car == 0)
            continue;
        // The copy ends each car's times after its last crossing; a car not yet seen has none.
        // A first time of 0 is a crossing all the same (a car's own lap 0, or the crossing that
        // started a rolling start's clock), and a qualifying copy reads back counting only the
        // laps of its best run: the list's end, not the count read back, says how far it goes.
        int Laps = RaceRun.LapsStart;
        while (!IsEndOfRaceTimes(Block, Laps + 1, S.RaceTimes))
            ++Laps;
        // A car let go by a staggered start has its own start before its first crossing.
        D.StartTcar.SetValue(Car, S.StartTcar.GetValue(Block));
        if (Laps <= RaceRun.LapsStart)
            continue;
        RestoreResumedCar(S, Block, D, Car, Laps);
        if (Race.Drivers.size() > 1)
            RestoreResumedTeam(*Stored, Block, Race, Car);
        Restored += Laps - RaceRun.LapsStart;
        if (Race.DurnMth == 0)
            RaceRun.LeadingLaps = std::max(RaceRun.LeadingLaps, Laps);
    }
    RestoreResumedFinish(Race, Elapsed);
    RestoreResumedStarts(Race, Restored);
    // The screen as it was: the passings' lines, then the grid of the cars.
    for (int Line = HeldBefore + 1; Line <= Race.NoPush; ++Line)
        ShowHistoryLine(Line);
    if (RaceView() != nullptr) {
        RunRaceRefreshScreen(0);
        ShowSplitLapsOfRace(RaceView());
    }
    LogText(ResumeLogName, QStringLiteral("read back %1 laps from %2 at race time %3 ms").arg(Restored).arg(FileName).arg(Elapsed));
    return Restored;
}

const QString WaitingForResentText = QStringLiteral("Waiting for the passings sent again...");
// What the passings were missed in: the program's stop, or the decoder's connection broken.
const QString MissedWhileStopped = QStringLiteral("Passings missed while Tarvex was stopped");
const QString MissedWhileLinkLost = QStringLiteral("Passings missed while the decoder's connection was lost");
const QString ResentAllInText = QStringLiteral("%1: all received.");
const QString ResentMissingText = QStringLiteral("%1, not received: ");
const QString ResentPanelText = QStringLiteral("Sent again: %1 of %2");
const QString ResentPanelSoFarText = QStringLiteral("Sent again: %1");
// The status panel of the race screen that tells of the decoder.
constexpr int ResentWaitPanel = 2;
// A list of missing passings names this many spans at most.
constexpr int MissingSpansNamed = 20;

// Whether passing Sequence is one decoder entry From waits for: of those it said it sends again,
// or before its answer of those asked for.
bool AskedFor(const TResentFrom& From, uint32_t Sequence)
{
    return From.Answered ? Sequence >= From.First && Sequence <= From.Newest : Sequence >= From.From && Sequence <= From.Until;
}

// The passings the decoder said it sends again, and how many of them came, each once.
uint64_t ResentWanted(const TResentFrom& From)
{
    return From.Answered && From.Newest >= From.First ? uint64_t(From.Newest) - From.First + 1 : 0;
}

uint64_t ResentIn(const TResentFrom& From)
{
    if (ResentWanted(From) == 0)
        return 0;
    return uint64_t(std::distance(From.Seen.lower_bound(From.First), From.Seen.upper_bound(From.Newest)));
}

bool AllResentIn(const TResentFrom& From) { return From.Answered && ResentIn(From) == ResentWanted(From); }

// The first passing asked for that has not come: a decoder asked again before its wait ended is
// asked from there.
uint64_t FirstNotIn(const TResentFrom& From)
{
    if (!From.Answered)
        return From.From;
    uint64_t Next = From.First;
    for (auto It = From.Seen.lower_bound(From.First); It != From.Seen.end() && *It == Next; ++It)
        ++Next;
    return Next;
}

// The decoders' answers to the requests: which passings each sends again.
void TakeDecodersAnswers(TResentWait& Wait)
{
    for (const TResendAnswer& Answer : TakeResendAnswers()) {
        for (TResentFrom& From : Wait.Decoders) {
            if (From.Answered || (Answer.DecoderID != 0 && From.DecoderID != 0 && Answer.DecoderID != From.DecoderID))
                continue;
            From.Answered = true;
            From.First = std::max(Answer.First, From.From);
            From.Newest = std::min(Answer.Newest, From.Until);
            From.LastNewAt = TimeStampNow();
            LogText(ResumeLogName, QStringLiteral("decoder %1 sends again from %2, its newest %3")
                                       .arg(From.DecoderID).arg(From.First).arg(From.Newest));
            break;
        }
    }
}

// The wait begins for decoder Decoder, asked for its passings after Last (every one: 0). A decoder
// asked again replaces its own earlier request: the answer to the newest ends its wait.
void AwaitResentPassings(int32_t Decoder, uint32_t Last, const QString& Missed = MissedWhileStopped)
{
    TResentWait& Wait = ResumeHeld().Wait;
    std::erase_if(Wait.Decoders, [Decoder](const TResentFrom& From) { return From.DecoderID == Decoder; });
    TResentFrom Asked;
    Asked.DecoderID = Decoder;
    Asked.Missed = Missed;
    Asked.From = Last + 1;
    Asked.Until = Last == 0 ? UINT32_MAX : Last + std::min(MISSED_PASSINGS_ASKED, UINT32_MAX - Last);
    Asked.LastNewAt = TimeStampNow();
    Wait.Decoders.push_back(std::move(Asked));
    if (!Wait.Open) {
        Wait.Open = true;
        Wait.HoldTold = false;
        Wait.Ended.clear();
        AddStatusBarMessage(WaitingForResentText, QString());
    }
}

// The race screen's decoder panel, while the wait lasts: how many of the passings the decoders
// said they send again came (of how many, as soon as all have said).
void ShowResentWait(const TResentWait& Wait)
{
    if (RaceView() == nullptr || DecoderConnectionLost())
        return;
    uint64_t In = 0;
    uint64_t Wanted = 0;
    bool AllAnswered = true;
    for (const TResentFrom& From : Wait.Decoders) {
        In += ResentIn(From);
        Wanted += ResentWanted(From);
        AllAnswered = AllAnswered && From.Answered;
    }
    RaceView()->SetStatusPanel(ResentWaitPanel, AllAnswered ? ResentPanelText.arg(In).arg(Wanted) : ResentPanelSoFarText.arg(In));
}

// The spans of numbers from First to Newest that did not come, as "45, 47-49".
QString MissingSpans(const TResentFrom& From)
{
    QStringList Spans;
    int64_t Next = From.First;
    const auto Add = [&Spans](int64_t A, int64_t B) {
        if (Spans.size() == MissingSpansNamed)
            Spans.append(QStringLiteral("..."));
        if (Spans.size() <= MissingSpansNamed)
            Spans.append(A == B ? QString::number(A) : QStringLiteral("%1-%2").arg(A).arg(B));
    };
    for (auto It = From.Seen.lower_bound(From.First); It != From.Seen.end() && *It <= From.Newest; ++It) {
        if (int64_t(*It) > Next)
            Add(Next, int64_t(*It) - 1);
        Next = int64_t(*It) + 1;
    }
    if (Next <= int64_t(From.Newest))
        Add(Next, From.Newest);
    return Spans.join(QStringLiteral(", "));
}

// What did not come of decoder From's passings, named once; empty when all came.
QString MissingOf(const TResentFrom& From)
{
    if (AllResentIn(From))
        return QString();
    if (From.Answered)
        return QStringLiteral("decoder %1: %2").arg(From.DecoderID).arg(MissingSpans(From));
    if (From.Seen.empty())
        return QStringLiteral("decoder %1 sent none of those after %2").arg(From.DecoderID).arg(From.From - 1);
    return QStringLiteral("decoder %1 did not answer the request for its passings after %2").arg(From.DecoderID).arg(From.From - 1);
}

// Decoder From's wait ends: every passing it said it sends again came, or not (Why: it was silent
// about them, or the operator finished the race).
void EndDecoderWait(TResentWait& Wait, const TResentFrom& From, const QString& Why)
{
    const QString Missing = MissingOf(From);
    const QString Sent = QStringLiteral("%1 passings sent again").arg(ResentIn(From));
    if (Missing.isEmpty())
        LogText(ResumeLogName, QStringLiteral("decoder %1: every passing asked for again is in, %2").arg(From.DecoderID).arg(Sent));
    else
        LogText(ResumeLogName, Why + Missing + QStringLiteral(", ") + Sent);
    Wait.Ended.push_back({From.Missed, Missing});
}

// The whole wait ends once no decoder is awaited: one status line for what the passings were
// missed in, naming what did not come once per decoder.
void EndResentWait()
{
    TResentWait& Wait = ResumeHeld().Wait;
    Wait.Open = false;
    Wait.Decoders.clear();
    if (RaceView() != nullptr && !DecoderConnectionLost())
        RaceView()->SetStatusPanel(ResentWaitPanel, QString());
    QStringList Reasons;
    for (const TResentEnd& End : Wait.Ended)
        if (!Reasons.contains(End.Missed))
            Reasons.append(End.Missed);
    for (const QString& Missed : std::as_const(Reasons)) {
        QStringList Missing;
        for (const TResentEnd& End : Wait.Ended)
            if (End.Missed == Missed && !End.Missing.isEmpty())
                Missing.append(End.Missing);
        if (Missing.isEmpty()) {
            LogText(ResumeLogName, QStringLiteral("every passing asked for again is in"));
            AddStatusBarMessage(ResentAllInText.arg(Missed), QString());
            continue;
        }
        const QString Text = ResentMissingText.arg(Missed) + Missing.join(QStringLiteral("; "));
        LogText(ResumeLogName, Text);
        AddStatusBarMessage(Text, QString());
    }
    Wait.Ended.clear();
}

} // namespace

void AskForMissedPassings()
{
    if (RacePreferences == nullptr || !IsDecoderInputMethod(RacePreferences->RaceInputMethod) || ResumeHeld().Asked)
        return;
    ResumeHeld().Asked = true;
    const TResumeHeld& Held = ResumeHeld();
    // An answer left from an earlier request is none to this one.
    TakeResendAnswers();
    // Without one held (the program stopped before the race's first passing) every passing the
    // decoder holds is asked for: those of races before come too, and are dropped by their time
    // (PassingBeforeRaceZero).
    const auto Ask = [&Held](int Which, int32_t Decoder) {
        if (!Held.LastSequence.contains(Decoder))
            LogText(ResumeLogName, QStringLiteral("no passing held of decoder %1: asking for every passing since the race's start")
                                       .arg(Decoder));
        const uint32_t Last = Held.LastSequence.value(Decoder, 0);
        if (RequestMissedPassings(Which, Last))
            AwaitResentPassings(Decoder, Last);
    };
    if (RacePreferences->RaceInputMethod == QChar(INPUT_AMBRC_SERIAL)) {
        if (RequestMissedPassings(MAIN_DECODER, 0))
            AwaitResentPassings(MainDecoderID, 0);
        return;
    }
    Ask(MAIN_DECODER, MainDecoderID);
    if (RacePreferences->SectorTiming && SectorDecoderID != 0)
        Ask(SECTOR_DECODER, SectorDecoderID);
}

void AskForPassingsMissedByTheLink(int Which)
{
    if (RacePreferences == nullptr)
        return;
    TResumeHeld& Held = ResumeHeld();
    Held.LinkBroke = true;
    const int32_t Decoder = Which == SECTOR_DECODER ? SectorDecoderID : MainDecoderID;
    Held.LostFromMs.remove(Decoder);
    // The answers come to the requests they answer; one left from an earlier request of this
    // decoder is none to this one.
    TakeDecodersAnswers(Held.Wait);
    // From the first passing not held when the loss showed, or not in of an earlier request still
    // awaited: passings that came live meanwhile may be numbered after those the decoder holds.
    uint64_t From = uint64_t(Held.LastSequence.value(Decoder, 0)) + 1;
    if (Held.LastBeforeLoss.contains(Decoder))
        From = std::min<uint64_t>(From, uint64_t(Held.LastBeforeLoss.take(Decoder)) + 1);
    for (const TResentFrom& Earlier : Held.Wait.Decoders)
        if (Earlier.DecoderID == Decoder)
            From = std::min(From, FirstNotIn(Earlier));
    const uint32_t Last = uint32_t(From - 1);
    LogText(ResumeLogName, QStringLiteral("decoder %1 connected again: asking for its passings after %2").arg(Decoder).arg(Last));
    if (RequestMissedPassings(Which, Last))
        AwaitResentPassings(Decoder, Last, MissedWhileLinkLost);
}

void NoteDecoderLinkBroke()
{
    TResumeHeld& Held = ResumeHeld();
    Held.LinkBroke = true;
    Held.LastBeforeLoss = Held.LastSequence;
    const int64_t Now = std::max<int64_t>(RaceElapsedNow(), 0);
    const auto Lost = [&Held, Now](int32_t Decoder) {
        if (!Held.LostFromMs.contains(Decoder))
            Held.LostFromMs.insert(Decoder, Now);
    };
    if (RacePreferences != nullptr && IsNetworkInputMethod(RacePreferences->RaceInputMethod)) {
        if (NetworkDecoderLost(MAIN_DECODER))
            Lost(MainDecoderID);
        if (NetworkDecoderLost(SECTOR_DECODER))
            Lost(SectorDecoderID);
    } else {
        Lost(MainDecoderID);
    }
}

void NoteDecoderLinkBack() { ResumeHeld().LostFromMs.clear(); }

void NameWhatALostLinkMissed()
{
    TResumeHeld& Held = ResumeHeld();
    if (Held.LostFromMs.isEmpty())
        return;
    QStringList Named;
    for (auto It = Held.LostFromMs.cbegin(); It != Held.LostFromMs.cend(); ++It) {
        const int64_t Seconds = It.value() / 1000;
        const QString From = QStringLiteral("%1:%2").arg(Seconds / 60).arg(Seconds % 60, 2, 10, QLatin1Char('0'));
        const uint32_t Last = Held.LastSequence.value(It.key(), 0);
        Named.append(Last == 0 ? QStringLiteral("decoder %1: link lost from %2, none of its passings received")
                                     .arg(It.key()).arg(From)
                               : QStringLiteral("decoder %1: link lost from %2, passings after %3 not received")
                                     .arg(It.key()).arg(From).arg(Last));
    }
    Held.LostFromMs.clear();
    const QString Text = ResentMissingText.arg(MissedWhileLinkLost) + Named.join(QStringLiteral("; "));
    LogText(ResumeLogName, Text);
    AddStatusBarMessage(Text, QString());
}

void NoteResentPassing(const TCriticalDataType& Record)
{
    TResumeHeld& Held = ResumeHeld();
    TResentWait& Wait = Held.Wait;
    // Clock, status, echo and bad-data records are no passings.
    if (Record.Sequence <= 0 || Record.Data < 0)
        return;
    const uint32_t Sequence = uint32_t(Record.Sequence);
    // The last one each decoder sent: a decoder connected again is asked for those after it.
    Held.LastSequence[Record.DecoderID] = std::max(Held.LastSequence.value(Record.DecoderID), Sequence);
    if (!Wait.Open)
        return;
    // A decoder's answer comes ahead of the passings it sends again.
    TakeDecodersAnswers(Wait);
    // Only a passing the decoder said it sends again is news of them: passings made live meanwhile
    // (cars racing on, or on their cool-down lap) never hold the wait open.
    for (TResentFrom& From : Wait.Decoders)
        if ((From.DecoderID == 0 || From.DecoderID == Record.DecoderID) && AskedFor(From, Sequence)
            && From.Seen.insert(Sequence).second && From.Answered)
            From.LastNewAt = TimeStampNow();
}

bool AwaitingResentPassings()
{
    TResentWait& Wait = ResumeHeld().Wait;
    if (!Wait.Open)
        return false;
    TakeDecodersAnswers(Wait);
    const TTimeStamp Now = TimeStampNow();
    for (auto It = Wait.Decoders.begin(); It != Wait.Decoders.end();) {
        const bool Silent = TimeStampDiff(It->LastNewAt, Now) >= ResentPassingsQuietMs;
        if (!AllResentIn(*It) && !Silent) {
            ++It;
            continue;
        }
        const QString Why = It->Answered ? QStringLiteral("no passing asked for again in %1 ms: ").arg(ResentPassingsQuietMs)
                                         : QStringLiteral("no answer to the request in %1 ms: ").arg(ResentPassingsQuietMs);
        EndDecoderWait(Wait, *It, Why);
        It = Wait.Decoders.erase(It);
    }
    if (Wait.Decoders.empty()) {
        EndResentWait();
        return false;
    }
    ShowResentWait(Wait);
    return true;
}

bool TakeFirstHoldOfTheFinish()
{
    TResentWait& Wait = ResumeHeld().Wait;
    return Wait.Open && !std::exchange(Wait.HoldTold, true);
}

void EndResentWaitAtFinish()
{
    TResentWait& Wait = ResumeHeld().Wait;
    if (!Wait.Open)
        return;
    TakeDecodersAnswers(Wait);
    for (const TResentFrom& From : Wait.Decoders)
        EndDecoderWait(Wait, From, QStringLiteral("the race finished by the operator: "));
    EndResentWait();
}

void HoldBackZeroLapMarks() { ResumeHeld().ZeroLapMarksHeld = true; }

bool TakeZeroLapMarks() { return std::exchange(ResumeHeld().ZeroLapMarksHeld, false); }

void FinishOnceResentPassingsIn() { ResumeHeld().FinishWhenIn = true; }

bool TakeFinishOnceResentPassingsIn() { return std::exchange(ResumeHeld().FinishWhenIn, false); }

bool PassingBeforeRaceZero(int32_t Time)
{
    // A passing timed at the decoders' zero itself (a decoder's clock of 0 reads so, as does a
    // time no race can have) was made at no moment of the race.
    if (Time <= 0 || !ResumeHeld().Resumed)
        return Time <= 0;
    // A rolling start's passings count from the Start press; its race begins at its clock's start,
    // with the crossing that started it.
    return RaceStartMethod == QChar(START_ROLLING) && Time < RaceRun.RollingStartOffset;
}

uint32_t LastHeldSequence()
{
    uint32_t Last = 0;
    for (const uint32_t Sequence : std::as_const(ResumeHeld().LastSequence))
        Last = std::max(Last, Sequence);
    return Last;
}

bool PassingAlreadyHeld(int32_t DecoderId, int32_t Sequence, int32_t TxNum, int32_t Time)
{
    if (Sequence <= 0)
        return false;
    TResumeHeld& Held = ResumeHeld();
    const int64_t Key = ResumeHeldKey(DecoderId, Sequence);
    if (Held.Passings.contains(Key))
        return true;
    // A transponder's crossing held already is never a second lap, whatever its number.
    const std::tuple<int32_t, int32_t, int32_t> Crossing{DecoderId, TxNum, Time};
    if (TxNum > 0 && Held.Crossings.count(Crossing) > 0)
        return true;
    // What the decoder is asked for again may come live as well: each passing counts once.
    if (Held.Resumed || Held.LinkBroke) {
        Held.Passings.insert(Key);
        if (TxNum > 0)
            Held.Crossings.insert(Crossing);
    }
    return false;
}

void ForgetHeldPassings()
{
    ResumeHeld() = TResumeHeld();
    KeptDecoderZero = TKeptDecoderZero();
    KeptRollingStartMs = 0;
}
