// A race timed by the decoder emulation, as a club tries the program without a decoder: the
// emulation's records go into the real decoder input, through the reader's own poll into the
// ring, and the race screen's tick takes them, on a clock the test moves.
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

} // namespace
