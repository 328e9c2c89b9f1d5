/*
 * Checks the arithmetic of correcting one car's result on a race held in memory, with no window
 * involved. A car's crossings are running totals in milliseconds closed by an end mark, so a
 * change to one lap has to shift the crossings after it and keep the lap count, final time, best
 * lap and manual adjustments in step. Each test sets up laps or passings, applies a correction and
 * reads the lists back. SetLaps writes crossings in that form and Crossings reads them.
 */
#include "resultswindow/ResultsCorrection.h"

#include "meeting/MeetingResultsServices.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "results/ResultsServices.h"

#include "model/MeetingStateTest.h"

#include <optional>

namespace {

// A race over 5 minutes whose first timed crossing is index 1: car 1 with laps of 20, 21.5, 21.5,
// 40 and 20 s; car 2 empty.
class ResultsCorrectionTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        // Installed after the base class has set up its state and taken out again before the base
        // class tears it down; the optional is what allows that timing within SetUp and TearDown.
        FServices.emplace(ResultsServices, MeetingLayerResultsServices());
        LivePreferences->MaximumCarsInRace = 4;
        Race.DurnMth = 1;
        Race.Rtime = 5;
        SetLaps(1, {20000, 21500, 21500, 40000, 20000});
    }
    void TearDown() override
    {
        FServices.reset();
        TMeetingStateTest::TearDown();
    }
    // Adds the laps up to crossing times: 20000, 21500, 21500, 40000, 20000 become 20000, 41500,
    // 63000, 103000, 123000 at indexes 1 to 5, with the end mark at 6. Manual laps and times are
    // left alone, so a test that uses a car again resets those itself.
    void SetLaps(int Car, const QList<int32_t>& Laps)
    {
        TResizeRunRaceDriver& D = Cars();
        D.Name.SetValue(Car, QStringLiteral("Alice Brown"));
        int32_t At = 0;
        for (int i = 0; i < Laps.size(); ++i) {
            At += Laps[i];
            D.RaceTimes.SetValue(Car, First + i, At);
        }
        D.RaceTimes.SetValue(Car, First + Laps.size(), TIMES_END_MARK);
        D.LapsDone.SetValue(Car, int(Laps.size()));
        D.FinalTime.SetValue(Car, At);
    }
    QList<int32_t> Crossings(int Car)
    {
        QList<int32_t> List;
        // Stops at the first negative value, which is how the end mark is met; a list written
        // without one would be read on past its last lap.
        for (int n = First; Cars().RaceTimes.GetValue(Car, n) >= 0; ++n)
            List << Cars().RaceTimes.GetValue(Car, n);
        return List;
    }
    TResizeRunRaceDriver& Cars() { return *Race.Drivers[0]; }

    TResizeRunRace Race;
    const int First = 1;

private:
    std::optional<TScopedSeam<TResultsServices>> FServices;
};

TEST_F(ResultsCorrectionTest, ALapEditedMovesEveryLaterCrossing)
{
    // Lap 3 from 21.500 to 20.000 s.
    EXPECT_EQ(LapIndexOfCell(5, 1, 10, First), 3);
    EXPECT_EQ(LapIndexOfCell(1, 2, 10, First), 6);
    EXPECT_EQ(LapTimeAt(Race, 1, 3, First), 21500);
    // The lap gets 1500 ms shorter, so its crossing and the later ones drop by 1500: 63000 to
    // 61500, 103000 to 101500 and 123000 to 121500.
    EditLap(Race, 1, 3, First, 20.0, TLapEdit::Change);
    EXPECT_EQ(Crossings(1), (QList<int32_t>{20000, 41500, 61500, 101500, 121500}));
    EXPECT_EQ(Cars().LapsDone.GetValue(1), 5);
    EXPECT_EQ(Cars().FinalTime.GetValue(1), 121500);
    EXPECT_EQ(Cars().BestLap.GetValue(1), 20000);
}

TEST_F(ResultsCorrectionTest, SplitHalvesALapAndKeepsEveryCrossing)
{
    struct Case {
        int ManualLaps;
        int LapsDone;
    };
    // Without adjustments, and after two laps were deducted (LapsDone then stops short of the
    // list's real end).
    for (const Case& C : {Case{0, 5}, Case{-2, 3}}) {
        // The split before has changed the list, so the second case needs the five laps written
        // afresh.
        SetLaps(1, {20000, 21500, 21500, 40000, 20000});
        Cars().ManualLaps.SetValue(1, C.ManualLaps);
        Cars().LapsDone.SetValue(1, C.LapsDone);
        // The 40 s lap runs from 63000 to 103000, so one new crossing goes in at 83000 and the
        // rest move up one index. The second case must find the real end of the list from the end
        // mark, as LapsDone says 3 there.
        EditLap(Race, 1, 4, First, 40.0, TLapEdit::Split);
        EXPECT_EQ(Crossings(1), (QList<int32_t>{20000, 41500, 63000, 83000, 103000, 123000})) << C.ManualLaps;
        EXPECT_EQ(LapTimeAt(Race, 1, 4, First), 20000);
        EXPECT_EQ(LapTimeAt(Race, 1, 5, First), 20000);
        EXPECT_EQ(Cars().LapsDone.GetValue(1), C.LapsDone + 1);
        EXPECT_EQ(Cars().FinalTime.GetValue(1), 123000);
    }
}

TEST_F(ResultsCorrectionTest, DeleteMergesALapWithTheNext)
{
    // Takes out the crossing at 41500, so the lap to the next one becomes 63000 - 20000 = 43000
    // ms.
    EditLap(Race, 1, 2, First, 0.0, TLapEdit::Delete);
    EXPECT_EQ(Crossings(1), (QList<int32_t>{20000, 63000, 103000, 123000}));
    EXPECT_EQ(Cars().LapsDone.GetValue(1), 4);
    EXPECT_EQ(Cars().BestLap.GetValue(1), 20000);
    EXPECT_EQ(Cars().FinalTime.GetValue(1), 123000);
    // An index past the list changes nothing.
    EditLap(Race, 1, 9, First, 1.0, TLapEdit::Split);
    EXPECT_EQ(Crossings(1).size(), 4);
}

TEST_F(ResultsCorrectionTest, TheTypedInResultIsStoredHalvesToEven)
{
    Cars().ManualLaps.SetValue(1, 1);
    Cars().LapsDone.SetValue(1, 6);
    // 300.0625 s is 300062.5 ms, and the half goes to the even 300062. The car has 6 - 1 = 5
    // recorded laps, so a typed total of 7 leaves 7 - 5 = 2 manual laps, and the manual time is
    // the typed time less the last crossing of 123 s.
    EnterResult(Race, 1, 7, 300.0625);
    EXPECT_EQ(Cars().FinalTime.GetValue(1), 300062);
    EXPECT_EQ(Cars().LapsDone.GetValue(1), 7);
    EXPECT_EQ(Cars().ManualLaps.GetValue(1), 2);
    EXPECT_DOUBLE_EQ(Cars().ManualTimes.GetValue(1), 300.0625 - 123.0);
    EXPECT_EQ(RecordedLaps(Race, 1), 5);
}

TEST_F(ResultsCorrectionTest, DeductThenDisqualifyAndNotTwice)
{
    EXPECT_TRUE(DeductLap(Race, 1, First));
    EXPECT_EQ(Cars().LapsDone.GetValue(1), 4);
    EXPECT_EQ(Cars().ManualLaps.GetValue(1), -1);
    EXPECT_FALSE(IsDisqualified(Race, 1));
    // An empty text means done; a refusal comes back as the words to show. The manual time of -123
    // s cancels the last crossing, which brings the final time to 0.
    EXPECT_EQ(Disqualify(Race, 1), QString());
    EXPECT_EQ(Cars().LapsDone.GetValue(1), 0);
    EXPECT_EQ(Cars().ManualLaps.GetValue(1), -4);
    EXPECT_DOUBLE_EQ(Cars().ManualTimes.GetValue(1), -123.0);
    EXPECT_EQ(Cars().FinalTime.GetValue(1), 0);
    EXPECT_TRUE(IsDisqualified(Race, 1));
    EXPECT_EQ(Disqualify(Race, 1), QStringLiteral("Driver is already disqualified!"));
    EXPECT_EQ(Cars().ManualLaps.GetValue(1), -4);
    // Down to the first timed crossing nothing more is deducted.
    SetLaps(2, {30000});
    EXPECT_FALSE(DeductLap(Race, 2, First));
    EXPECT_EQ(Cars().LapsDone.GetValue(2), 1);
    EXPECT_EQ(Cars().ManualLaps.GetValue(2), 0);
}

TEST_F(ResultsCorrectionTest, AddFinishIsRefusedOnceTheRaceIsDone)
{
    struct Case {
        uint16_t DurnMth;
        int32_t Rtime;
        bool Refused;
    };
    // 5 minutes (the car's 123 s fall short), 2 minutes, 5 laps (as many as the car did), 6 laps.
    for (const Case& C : {Case{1, 5, false}, Case{1, 2, true}, Case{0, 5, true}, Case{0, 6, false}}) {
        SetLaps(1, {20000, 21500, 21500, 40000, 20000});
        Cars().ManualLaps.SetValue(1, 0);
        Cars().ManualTimes.SetValue(1, 0.0);
        // The average of the five laps, 123000 / 5, is the length of the lap that gets added:
        // 123000 + 24600 = 147600. DurnMth 1 reads Rtime as minutes and 0 as laps, so 2 minutes
        // are already used up at 123 s.
        Cars().AvgeLap.SetValue(1, 24600);
        Race.DurnMth = C.DurnMth;
        Race.Rtime = C.Rtime;
        const QString Refusal = AddFinishLap(Race, 1);
        EXPECT_EQ(Refusal.isEmpty(), !C.Refused) << C.DurnMth << " " << C.Rtime;
        EXPECT_EQ(Cars().LapsDone.GetValue(1), C.Refused ? 5 : 6);
        EXPECT_EQ(Cars().FinalTime.GetValue(1), C.Refused ? 123000 : 147600);
        EXPECT_EQ(Cars().ManualLaps.GetValue(1), C.Refused ? 0 : 1);
        EXPECT_DOUBLE_EQ(Cars().ManualTimes.GetValue(1), C.Refused ? 0.0 : 24.6);
    }
    EXPECT_EQ(AlreadyFinishedText,
              QStringLiteral("This command created a missing \"final\" lap for a driver - this driver has already finished."));
}

TEST_F(ResultsCorrectionTest, AllocatingGivesEveryPassingOfTheNumberToTheCar)
{
    // Six passings of 4711 among others, one of them a passing that counts no lap.
    Race.NoPush = 9;
    // Slot 0 is a filler, as the passings are numbered from 1.
    const int32_t Numbers[] = {0, 4711, 99, 4711, 4711, 4711, 99, 4711, 4711, 0};
    for (int v = 1; v <= 9; ++v) {
        Race.History.TxNum.SetValue(v, Numbers[v]);
        Race.History.Time.SetValue(v, v * 10000);
        Race.History.Status.SetValue(v, v == 4 ? QChar(u'm') : QChar(LAP_VALID));
    }
    EXPECT_EQ(FirstBlankCar(Race, 4), 2);
    // The occupied car is listed in brackets, the blank ones under the name they would be given.
    EXPECT_EQ(AllocationDriverLines(Race, 3, First),
              (QStringList{QStringLiteral("(Alice Brown)"), QStringLiteral("Driver 2"), QStringLiteral("Driver 3")}));
    AllocateTransponder(Race, 2, 4711, First);
    EXPECT_EQ(Cars().LapsDone.GetValue(2), 6);
    EXPECT_EQ(Cars().Name.GetValue(2), QStringLiteral("Driver 2"));
    EXPECT_EQ(Cars().AMBrc.GetValue(2), 4711);
    EXPECT_EQ(Crossings(2), (QList<int32_t>{10000, 30000, 40000, 50000, 70000, 80000}));
    EXPECT_EQ(Cars().FinalTime.GetValue(2), 80000);
    EXPECT_EQ(FirstBlankCar(Race, 4), 3);
}

TEST_F(ResultsCorrectionTest, TheNextProblemCarWrapsAndStopsAtTheCurrent)
{
    Race.TmpClean.SetValue(1, 1);
    Race.TmpClean.SetValue(3, 2);
    // A value other than 0 marks a car with a problem. From car 3 the search goes past car 4 and
    // round to 1; when no car is marked it ends where it began.
    EXPECT_EQ(NextProblemCar(Race, 3, 4), 1);
    EXPECT_EQ(NextProblemCar(Race, 1, 4), 3);
    Race.TmpClean.SetValue(1, 0);
    Race.TmpClean.SetValue(3, 0);
    EXPECT_EQ(NextProblemCar(Race, 2, 4), 2);
}

}  // namespace
