// A race timed by the decoder emulation, as a club tries the program without a decoder: the
// emulation's records go into the real decoder input, through the reader's own poll into the
// ring, and the race screen's tick takes them, on a clock the test moves.
#include "decoder/BinaryProtocol.h"
#include "decoder/DecoderLink.h"
#include "decoder/DecoderState.h"
#include "decoder/PassingBuffer.h"
#include "decoder/TransponderEmulation.h"
#include "decoder/TransponderThread.h"
#include "kit/tvClock.h"
#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/PassingStatus.h"
#include "model/RunRaceTables.h"
#include "progression/RaceResultFile.h"
#include "race/LapRegistration.h"
#include "race/RaceStart.h"
#include "race/RaceResume.h"
#include "progression/CrashState.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"
#include "support/TestSupport.h"

#include "RaceScreenTest.h"
#include "RunRaceFormTestAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include <map>
#include <optional>

namespace {

constexpr int32_t EmulatedAliceTransponder = 4101;
constexpr int32_t EmulatedEveTransponder = 4103;
// Long enough for every driver of the list to send several passings (first after ten seconds,
// then every nine to fifteen).
constexpr int EmulatedRaceSeconds = 90;

// Six drivers in the first race row: Alice and Eve with transponders, Carl, Gina, Ivan and Kate
// typed in without one. The emulation stands in for a network decoder.
class EmulatedRaceTest : public TRaceRunTest {
protected:
    void SetUp() override
    {
        TRaceRunTest::SetUp();
        LeaveTheRaceToTheTest();
        FFolders.emplace(Path(QStringLiteral("folders")));
        LivePreferences->RaceInputMethod = QLatin1Char('N');
        ActiveInputMethod = QLatin1Char('N');
        RaceEntries->AMBrc.SetValue(1, 1, EmulatedAliceTransponder);
        RaceEntries->AMBrc.SetValue(1, 3, EmulatedEveTransponder);
        EmptyTransponderInput();
    }
    void TearDown() override
    {
        ShutdownTransponderEmulation();
        EmptyTransponderInput();
        ActiveInputMethod = QLatin1Char('K');
        MainDecoderStartTime = 0;
        TRaceRunTest::TearDown();
        FFolders.reset();
    }

    // The emulation started (as Hardware › "Transponder Emulation" does, without its window), then
    // the race of the first row, a timed race of five minutes; the screen's own timer kept out.
    void StartEmulatedRace()
    {
        ASSERT_TRUE(EmulationMayStart()) << Dialogs.Texts().join(QStringLiteral(" | ")).toStdString();
        StartTransponderEmulation(false);
        MainDecoderStartTime = NowDateTime().toMSecsSinceEpoch() * 1000;
        SeedClockRandom(11);
        RunRaceInitLoad();
        RunRaceStart(QChar(SESSION_RACE), 0);
        ASSERT_TRUE(RunRaceForm);
        TRunRaceFormTestAccess(RunRaceForm.data()).RunRaceTimer()->blockSignals(true);
        SetRaceLength(0, 5);
    }
    // Seconds of race on the emulation's 125 ms rhythm: its tick, the reader's poll of what it
    // sent, the race screen's tick.
    void RunFor(int Seconds)
    {
        // The test is the decoder input's one reader: the reader thread the race's start began
        // goes first. Two readers that copy the same input both decode its first frame, and the
        // race then takes that passing twice, a lap of no length.
        DestroyTransponderThread();
        TCriticalDataType Record;
        for (int Tick = 0; Tick < Seconds * 1000 / EMULATION_TICK_MS && RaceRunningState == RUNNING_RACE; ++Tick) {
            AdvanceClockForTest(EMULATION_TICK_MS);
            EmulationTick();
            for (int Polls = 0; Polls < 100 && !CopyTransponderInput().isEmpty(); ++Polls)
                PollTransponderInput(Record);
            RunRaceForm->RunRaceTimerTimer();
            QCoreApplication::processEvents();
        }
    }
    // The transponder numbers of the race's history lines that counted for no car.
    static QList<int32_t> UncountedNumbers()
    {
        QList<int32_t> Numbers;
        const TResizeRunRaceHistory& History = CurrentRunRace->History;
        for (int Line = 1; Line <= CurrentRunRace->NoPush; ++Line)
            if (History.CarNo.GetValue(Line) < 1 && History.Status.GetValue(Line) == QChar(LAP_INVALID))
                Numbers.append(History.TxNum.GetValue(Line));
        return Numbers;
    }
    // The laps of every car the race screen holds, by name.
    std::map<QString, int> LapsByName() const
    {
        std::map<QString, int> Laps;
        for (int Car = 1; Car <= LivePreferences->MaximumCarsInRace; ++Car)
            if (!Cars().Name.GetValue(Car).trimmed().isEmpty())
                Laps[Cars().Name.GetValue(Car).trimmed()] = Cars().LapsDone.GetValue(Car);
        return Laps;
    }

    void ExpectOnlyTheTransponderCarsLap()
    {
        const std::map<QString, int> Laps = LapsByName();
        ASSERT_EQ(Laps.size(), 6u);
        for (const auto& [Name, Done] : Laps) {
            SCOPED_TRACE(Name.toStdString());
            if (Name == QStringLiteral("Alice Brown") || Name == QStringLiteral("Eve Ford"))
                EXPECT_GE(Done, 4) << "a driver with a transponder laps";
            else
                EXPECT_EQ(Done, 0) << "no passing of transponder 0 counts for a driver without one";
        }
        // Their passings are in the history, as passings of nobody's car, and no transponder
        // waits there to be given to a driver.
        const QList<int32_t> Uncounted = UncountedNumbers();
        EXPECT_GE(Uncounted.count(NO_TRANSPONDER_NUMBER), 4 * 4);
        EXPECT_EQ(Uncounted.count(NO_TRANSPONDER_NUMBER), Uncounted.size());
        EXPECT_TRUE(RaceArrays->MissedTransponders.isEmpty()) << RaceArrays->MissedTransponders.join(QLatin1Char(',')).toStdString();
    }

private:
    std::optional<TScopedDataFolders> FFolders;
};

// No club transponders: the drivers without a number go out as transponder 0, which counts for
// none of them (it used to count every one of their passings for the first of them).
TEST_F(EmulatedRaceTest, TransponderZeroCountsForNoDriver)
{
    StartEmulatedRace();
    ASSERT_FALSE(HasFatalFailure());
    RunFor(EmulatedRaceSeconds);
    ASSERT_EQ(RaceRunningState, RUNNING_RACE);
    ExpectOnlyTheTransponderCarsLap();
}

// Club transponders in use, one colour set whose numbers were never collected: each driver
// without a number of his own shows his club transponder "(0)" on the race grid, and the
// emulation sends that 0 for him. None of those passings counts for anyone.
TEST_F(EmulatedRaceTest, AClubTransponderShownAsZeroCountsForNoDriver)
{
    TPreferences& P = *LivePreferences;
    P.OptionsClubTransponders = true;
    P.TransponderAColoursNum = 1;
    P.AMBrcNumbersEnforceColours = true;
    P.AMBrcClubAllocation = 1;
    StartEmulatedRace();
    ASSERT_FALSE(HasFatalFailure());
    TtvStringGrid* Grid = RunRaceForm->RaceGrid();
    QStringList ShownZero;
    for (int Row = 1; Row + 1 < Grid->RowCount(); Row += 2)
        if (Grid->Cells(1, Row + 1).trimmed() == QStringLiteral("(0)") && !Grid->Cells(4, Row).trimmed().isEmpty())
            ShownZero << Grid->Cells(4, Row).trimmed();
    ShownZero.sort();
    EXPECT_EQ(ShownZero, QStringList({"Carl Dunn", "Gina Hart", "Ivan Jones", "Kate Lowe"}));
    RunFor(EmulatedRaceSeconds);
    ASSERT_EQ(RaceRunningState, RUNNING_RACE);
    ExpectOnlyTheTransponderCarsLap();
}

// The emulation's status records, one about every five and a half seconds, are the emulated
// decoder's clock: the race screen's history and the stored race hold them as clock lines of no
// car, never as bad data.
TEST_F(EmulatedRaceTest, TheEmulatedClockIsStoredAsClockLinesNeverAsBadData)
{
    StartEmulatedRace();
    ASSERT_FALSE(HasFatalFailure());
    RunFor(40);
    ASSERT_EQ(RaceRunningState, RUNNING_RACE);
    TRunRaceFormTestAccess(RunRaceForm.data()).RunRaceTimer()->blockSignals(false);
    RunRaceForm->Forcefinish1Click();
    QCoreApplication::processEvents();
    ASSERT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
    std::unique_ptr<TResizeRunRace> Stored;
    ASSERT_TRUE(LoadRaceResult(Stored, QDir(SaveDirectory).filePath(QStringLiteral("Race Result01.dat")), false, false));
    int Clocks = 0;
    int Laps = 0;
    for (int Line = 1; Line <= Stored->NoPush; ++Line) {
        const QChar Status = Stored->History.Status.GetValue(Line);
        EXPECT_NE(Status, QChar(LAP_BAD_DATA)) << "line " << Line;
        if (Status == QChar(LAP_CLOCK_VALUE)) {
            ++Clocks;
            EXPECT_EQ(Stored->History.CarNo.GetValue(Line), -1) << "line " << Line;
            EXPECT_EQ(Stored->History.DecoderID.GetValue(Line), EMULATED_DECODER_IDS[0]) << "line " << Line;
        }
        Laps += Status == QChar(LAP_VALID) ? 1 : 0;
    }
    // 40 s of race: a clock record in each 5.4 s period, and the laps of both transponder cars.
    EXPECT_GE(Clocks, 7);
    EXPECT_GE(Laps, 4);
}

class EmulatedRaceResumeTest : public EmulatedRaceTest, public testing::WithParamInterface<bool> {
protected:
    // The race of five minutes with an interim copy at every lap, run for 36 s.
    void RunUntilTheStop()
    {
        LivePreferences->SaveRaceInterval = 15;
        LivePreferences->MaximumLastLap = 30;
        StartEmulatedRace();
        ASSERT_FALSE(HasFatalFailure());
        RunFor(36);
        ASSERT_EQ(RaceRunningState, RUNNING_RACE);
    }
    // The program goes where it stands, the emulation with it; 25 s later the race is taken up
    // again (by the user after a kill, or by the program restarted after a fault) and run to its end.
    void StopResumeAndFinish()
    {
        StopAndResume();
        ASSERT_FALSE(HasFatalFailure());
        RunFor(360);
        WasRestarted = false;
        ASSERT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
    }
    // The program goes where it stands, the emulation with it; 25 s later the race is taken up
    // again, the emulation started at the boot.
    void StopAndResume()
    {
        const bool Killed = GetParam();
        RunRaceForm->blockSignals(true);
        delete RunRaceForm.data();
        RaceRunningState = RUNNING_NOTHING;
        ShutdownTransponderEmulation();
        EmptyTransponderInput();
        CurrentRunRace->Clear();
        RaceStartTime = TTimeStamp();
        MainDecoderStartTime = 0;
        ResetRaceState();
        const TCrashState State = ReadCrashState(CrashStateFileName());
        ASSERT_TRUE(State.Letters.contains(QLatin1Char('R')));
        TakeUpCrashStateRace(State);
        WasRestarted = !Killed;
        AdvanceClockForTest(25000);
        // The boot starts the emulation before the resume, keeping its passings for the replay.
        // One run's laps every time: the emulation started again draws its lap times from a fixed seed.
        const TScopedSeam Seed(EmulationRandomSeed, std::optional<uint32_t>(40));
        StartTransponderEmulation(true);
        CheckStartRace(true, 0);
        ASSERT_TRUE(RunRaceForm);
        ASSERT_EQ(RaceSessionKind, QChar(SESSION_RACE_RESUMED));
        TRunRaceFormTestAccess(RunRaceForm.data()).RunRaceTimer()->blockSignals(true);
    }
    static void LoadStoredRace(std::unique_ptr<TResizeRunRace>& Stored)
    {
        ASSERT_TRUE(LoadRaceResult(Stored, QDir(SaveDirectory).filePath(QStringLiteral("Race Result01.dat")), false, false));
    }
    // Every lap stored of the cars with transponders is one the emulation could have sent (9 to
    // 15 s, a tick either way; the lap across the stop at StopMs those 25 s more), no car
    // finishes before the race's length, and both come to the line.
    static void ExpectLapsTheEmulationCouldSend(const TResizeRunRaceDriver& D, int32_t StopMs = 36000)
    {
        int Finishers = 0;
        for (int Car = 1; Car <= 6; ++Car) {
            if (D.Name.GetValue(Car) != QStringLiteral("Alice Brown") && D.Name.GetValue(Car) != QStringLiteral("Eve Ford"))
                continue;
            SCOPED_TRACE(D.Name.GetValue(Car).toStdString());
            const int First = RaceRun.LapsStart + 1;
            ASSERT_GT(D.LapsDone.GetValue(Car), First + 4);
            for (int Lap = First + 1; Lap <= D.LapsDone.GetValue(Car); ++Lap) {
                const int64_t LapTime = D.RaceTimes.GetValue(Car, Lap) - D.RaceTimes.GetValue(Car, Lap - 1);
                const bool AcrossTheStop = D.RaceTimes.GetValue(Car, Lap - 1) < StopMs && D.RaceTimes.GetValue(Car, Lap) > StopMs;
                EXPECT_GE(LapTime, 9000 - EMULATION_TICK_MS) << "lap " << Lap;
                EXPECT_LE(LapTime, 15000 + EMULATION_TICK_MS + (AcrossTheStop ? 25000 : 0)) << "lap " << Lap;
            }
            EXPECT_GE(D.FinalTime.GetValue(Car), CurrentRaceTime) << "finished before the race's length";
            Finishers += D.Finished.GetValue(Car) == QLatin1Char('O');
        }
        EXPECT_EQ(Finishers, 2);
    }
};

// The race without a decoder of the README, stopped by kill -9 at about 36 s
// and taken up again 25 s later (Resume Yes), or restarted by the program itself after a fault:
// the emulation's clock after the restart goes on from the race's kept zero.
TEST_P(EmulatedRaceResumeTest, AResumedEmulatedRaceKeepsOneTimeBase)
{
    RunUntilTheStop();
    ASSERT_FALSE(HasFatalFailure());
    StopResumeAndFinish();
    ASSERT_FALSE(HasFatalFailure());
    std::unique_ptr<TResizeRunRace> Stored;
    LoadStoredRace(Stored);
    ASSERT_TRUE(Stored);
    ExpectLapsTheEmulationCouldSend(*Stored->Drivers[0]);
}

// The program stops just after the emulation sent a transponder car's passing, before the race
// took it: the replay brings it as that car's lap, once, and every passing the emulation sends
// after the resume is in the race under a number of its own (numbered after the last it sent
// before the stop, not after the last the race held, it would have come under a replayed
// passing's number and been taken for that one).
TEST_P(EmulatedRaceResumeTest, APassingSentAsTheProgramStoppedCountsOnceAndNoneAfterItIsLost)
{
    RunUntilTheStop();
    ASSERT_FALSE(HasFatalFailure());
    // The emulation ticks on and the race screen with it, but nothing is read, until a car with
    // a transponder has been sent.
    TCriticalDataType Waiting;
    for (int Tick = 0; Tick < 15000 / EMULATION_TICK_MS && Waiting.Data <= 0; ++Tick) {
        AdvanceClockForTest(EMULATION_TICK_MS);
        EmulationTick();
        RunRaceForm->RunRaceTimerTimer();
        const QByteArray Input = CopyTransponderInput();
        for (qsizetype From = 0, End = 0; (End = Input.indexOf(char(PACKET_END), From)) >= 0; From = End + 1) {
            TCriticalDataType Record;
            ExtractAMBrc3Record(DecodePacket(Input.mid(From, End - From + 1)), Record);
            if (Record.Data == EmulatedAliceTransponder || Record.Data == EmulatedEveTransponder)
                Waiting = Record;
        }
    }
    ASSERT_GT(Waiting.Data, 0);
    StopResumeAndFinish();
    ASSERT_FALSE(HasFatalFailure());

    std::unique_ptr<TResizeRunRace> Stored;
    LoadStoredRace(Stored);
    ASSERT_TRUE(Stored);
    const TResizeRunRaceDriver& D = *Stored->Drivers[0];
    const int Car = Waiting.Data == EmulatedAliceTransponder ? 1 : 3;
    int AtThatTime = 0;
    for (int Lap = 0; Lap <= D.LapsDone.GetValue(Car); ++Lap)
        AtThatTime += D.RaceTimes.GetValue(Car, Lap) == Waiting.Time ? 1 : 0;
    EXPECT_EQ(AtThatTime, 1) << "the passing waiting at the stop, " << Waiting.Time << " ms";
    ExpectLapsTheEmulationCouldSend(D, Waiting.Time + 1);
    // The passings file holds what the emulation sent since the replay emptied it.
    QMap<int32_t, int> Lines;
    for (int Line = 1; Line <= Stored->NoPush; ++Line)
        ++Lines[int32_t(Stored->History.Sequence.GetValue(Line))];
    QFile File(EmulationPassingsFile());
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    const QStringList Sent = QString::fromLatin1(File.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GT(Sent.size(), 20);
    for (const QString& Line : Sent) {
        TCriticalDataType Record;
        ExtractAMBrc3Record(DecodePacket(PassingsFileRecord(Line, QLatin1Char('N'))), Record);
        EXPECT_EQ(Lines.value(Record.Sequence), 1) << "passing " << Record.Sequence << " of transponder " << Record.Data;
    }
}

// The race without a decoder of the README on a meeting day: the first two races of other classes
// run to their finish with the emulation, the third is stopped 20 s in and taken up again: the
// replay brings only the passings the emulation sent in this race, none of the races before (no
// transponder of another class is listed as missed, no passing of one is in the race).
TEST_P(EmulatedRaceResumeTest, AResumedRaceReplaysOnlyItsOwnPassings)
{
    LivePreferences->SaveRaceInterval = 15;
    const QStringList Classes = {QStringLiteral("Buggy"), QStringLiteral("Truggy"), QStringLiteral("Touring")};
    QSet<int32_t> Earlier;
    for (int Row = 1; Row <= 3; ++Row) {
        RaceData->Name.SetValue(Row, Classes[Row - 1]);
        OverallRaces->RacePointer.SetValue(Row, Row);
        OverallRaces->RoundNo.SetValue(Row, 1);
        OverallRaces->RaceTime.SetValue(Row, 5);
        for (int Slot = 1; Slot <= 3; ++Slot) {
            RaceEntries->Name.SetValue(Row, Slot, QStringLiteral("%1 Driver %2").arg(Classes[Row - 1]).arg(Slot));
            RaceEntries->AMBrc.SetValue(Row, Slot, Row * 1000000 + Slot);
            if (Row < 3)
                Earlier.insert(Row * 1000000 + Slot);
        }
        for (int Slot = 4; Slot <= 6; ++Slot)
            RaceEntries->Name.SetValue(Row, Slot, QString());
    }
    ASSERT_TRUE(EmulationMayStart()) << Dialogs.Texts().join(QStringLiteral(" | ")).toStdString();
    StartTransponderEmulation(false);
    for (int Overall = 1; Overall <= 3; ++Overall) {
        OverallRaceNumber = Overall;
        MainDecoderStartTime = NowDateTime().toMSecsSinceEpoch() * 1000;
        RunRaceInitLoad();
        RunRaceStart(QChar(SESSION_RACE), 0);
        ASSERT_TRUE(RunRaceForm);
        TRunRaceFormTestAccess(RunRaceForm.data()).RunRaceTimer()->blockSignals(true);
        SetRaceLength(0, 5);
        RunFor(Overall < 3 ? 60 : 20);
        ASSERT_EQ(RaceRunningState, RUNNING_RACE);
        if (Overall == 3)
            break;
        TRunRaceFormTestAccess(RunRaceForm.data()).RunRaceTimer()->blockSignals(false);
        RunRaceForm->Forcefinish1Click();
        QCoreApplication::processEvents();
        ASSERT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
        // Its results closed, the meeting goes on to the next race; the gap between races.
        RaceRunningState = RUNNING_NOTHING;
        delete RunRaceForm.data();
        AdvanceClockForTest(120000);
    }
    int SentInThisRace = 0;
    for (int Line = 1; Line <= CurrentRunRace->NoPush; ++Line)
        SentInThisRace += CurrentRunRace->History.TxNum.GetValue(Line) > 0;
    ASSERT_GT(SentInThisRace, 3);

    StopAndResume();
    ASSERT_FALSE(HasFatalFailure());
    RunFor(1);
    ASSERT_EQ(RaceRunningState, RUNNING_RACE);
    int Passings = 0;
    QStringList OfRacesBefore;
    QStringList Invalid;
    for (int Line = 1; Line <= CurrentRunRace->NoPush; ++Line) {
        const int32_t Tx = int32_t(CurrentRunRace->History.TxNum.GetValue(Line));
        if (Earlier.contains(Tx))
            OfRacesBefore.append(QStringLiteral("%1 (line %2)").arg(Tx).arg(Line));
        if (CurrentRunRace->History.Status.GetValue(Line) == QChar(LAP_INVALID))
            Invalid.append(QString::number(Line));
        Passings += Tx > 0;
    }
    EXPECT_TRUE(OfRacesBefore.isEmpty()) << "passings of races before: " << OfRacesBefore.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(Invalid.isEmpty()) << "invalid lines: " << Invalid.join(QStringLiteral(", ")).toStdString();
    EXPECT_GE(Passings, SentInThisRace);
    EXPECT_TRUE(RaceArrays->MissedTransponders.isEmpty()) << RaceArrays->MissedTransponders.join(QLatin1Char(',')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Stops, EmulatedRaceResumeTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& Info) { return Info.param ? "Killed" : "RestartedByItself"; });

} // namespace
