// An enduro race taken up again after the program stopped, on recording views: the screen of the
// resumed race shows what the screen before the stop showed, and each team driver's laps go on
// where they were.
#include "decoder/DecoderLink.h"
#include "decoder/PassingBuffer.h"
#include "kit/tvClock.h"
#include "kit/tvDateTime.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "race/RaceSession.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"

#include "RaceScreenTest.h"
#include "RecordingRaceView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Team drivers' transponders: car Car's driver Driver carries 7000000 + 10 × Car + Driver.
int32_t TeamTransponder(int Car, int Driver) { return 7000000 + 10 * Car + Driver; }

// Row 1 an enduro class of two-driver teams (rows 2 and 3 its team drivers), timed by a decoder
// whose passings the test puts in the ring; laps saved to the interim copy as they come.
class RaceResumeViewTest : public TRaceRunTest {
protected:
    void SetUp() override
    {
        TRaceRunTest::SetUp();
        FOldTeamSize = EnduroTeamSize;
        EnduroTeamSize = 2;
        LivePreferences->MaximumLastLap = 0;
        LivePreferences->ForceFinishInterval = 0;
        LivePreferences->SaveRaceInterval = 15;
        LivePreferences->RaceInputMethod = QLatin1Char('N');
        RaceData->Method.SetValue(1, QChar(RACE_METHOD_ENDURO));
        const char* const Team[2][2] = {{"Ann Ash", "Ben Bell"}, {"Cy Cole", "Di Dean"}};
        for (int Car = 1; Car <= 2; ++Car)
            for (int Driver = 1; Driver <= 2; ++Driver) {
                RaceEntries->Name.SetValue(1 + Driver, Car, QString::fromLatin1(Team[Car - 1][Driver - 1]));
                RaceEntries->AMBrc.SetValue(1 + Driver, Car, TeamTransponder(Car, Driver));
            }
    }
    void TearDown() override
    {
        RaceSession().ScreenGone(FShown);
        StopTransponders();
        EnduroTeamSize = FOldTeamSize;
        TRaceRunTest::TearDown();
    }

    // Opens the race on View, as a new race or as one resumed; the decoder's passings are read
    // from the ring's end.
    void StartOn(TRecordingRaceView& View, QChar Kind)
    {
        FShown = &View;
        RunRaceInitLoad();
        RunRaceStart(Kind, 0);
        ASSERT_EQ(RaceView(), &View);
        MinimumLapTime = 0;
        RaceReadIndex = CriticalBufferWriteCount();
        RaceRun.TimerCheckDone = true;
    }
    static int64_t RaceTimeNow() { return TimeStampDiff(RaceStartTime, TimeStampNow()); }
    // Car Car's driver Driver crosses the line at race time Ms; the race takes it on the tick.
    void Crosses(int Car, int Driver, int32_t Ms)
    {
        TCriticalDataType Passing;
        Passing.Data = TeamTransponder(Car, Driver);
        Passing.Time = Ms;
        Passing.Hits = 3;
        Passing.Sequence = ++FSequence;
        AddToCriticalBuffer(Passing);
        AdvanceClockForTest(std::max<int64_t>(0, Ms + 20 - RaceTimeNow()));
        RaceSession().Tick();
    }
    // The program stops where it stands: its screen and working arrays go, and the next one
    // starts with an empty race.
    void ProgramStops()
    {
        RaceSession().ScreenGone(FShown);
        StopTransponders();
        FShown = nullptr;
        CurrentRunRace->Clear();
        RaceRunningState = RUNNING_NOTHING;
    }
    // Each row of the race grid and of the history, as shown.
    static std::vector<QStringList> Shown(const TRecordingRaceView& View)
    {
        std::vector<QStringList> Rows;
        for (const TRecordingTextCells* Cells : {&View.RaceCells(), &View.HistoryCells()}) {
            for (int Row = 0; Row < Cells->RowCount(); ++Row)
                Rows.push_back(Cells->Rows(Row));
            Rows.push_back({QStringLiteral("----")});
        }
        return Rows;
    }
    // Who drove which laps of each car: per car and team driver, the laps and their times, the
    // time those laps add up to; and the car's driver now.
    static std::vector<std::vector<int64_t>> TeamRecords()
    {
        std::vector<std::vector<int64_t>> Records;
        for (int Car = 1; Car <= 2; ++Car) {
            for (int Driver = 1; Driver <= 2; ++Driver) {
                const TResizeRunRaceDriver& T = *CurrentRunRace->Drivers[size_t(Driver)];
                std::vector<int64_t> Record{Car, Driver, T.LapsDone.GetValue(Car), T.FinalTime.GetValue(Car)};
                for (int Lap = 1; Lap <= T.LapsDone.GetValue(Car); ++Lap)
                    Record.push_back(T.RaceTimes.GetValue(Car, Lap));
                Records.push_back(Record);
            }
            Records.push_back({Car, RaceArrays->ActiveEnduroDriver.GetValue(Car)});
        }
        return Records;
    }

    TRecordingRaceView First;
    TRecordingRaceView Second;
    TRecordingRaceView* FShown = nullptr;

private:
    const TScopedSeam<TRaceScreenOpener> FOpener{RaceScreenOpener, [this]() -> TRaceView* { return FShown; }};
    uint16_t FOldTeamSize = 0;
    int32_t FSequence = 0;
};

TEST_F(RaceResumeViewTest, AResumedEnduroRaceShowsItsGridHistoryAndTeamsAsBefore)
{
    StartOn(First, QChar(SESSION_RACE));
    ASSERT_FALSE(HasFatalFailure());
    // Car 1: Ann drives three laps and hands over to Ben; car 2: Cy all the way.
    Crosses(1, 1, 2000);
    Crosses(2, 1, 2600);
    Crosses(1, 1, 31000);
    Crosses(2, 1, 33400);
    Crosses(1, 1, 60500);
    Crosses(2, 1, 64100);
    Crosses(1, 1, 90200);
    Crosses(2, 1, 95300);
    Crosses(1, 2, 121700);
    Crosses(1, 2, 152900);
    const std::vector<QStringList> Before = Shown(First);
    const std::vector<std::vector<int64_t>> TeamsBefore = TeamRecords();
    // The race shows laps and a history line for each passing.
    ASSERT_EQ(Cars().LapsDone.GetValue(1), RaceRun.LapsStart + 6);
    ASSERT_GE(First.HistoryCells().RowCount(), 10);
    ASSERT_EQ(RaceArrays->ActiveEnduroDriver.GetValue(1), 2);

    ProgramStops();
    StartOn(Second, QChar(SESSION_RACE_RESUMED));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Shown(Second), Before);
    EXPECT_EQ(TeamRecords(), TeamsBefore);

    // Ben's next crossing is his third lap; Ann's laps stay as they were.
    Crosses(1, 2, 184300);
    const TResizeRunRaceDriver& Ann = *CurrentRunRace->Drivers[1];
    const TResizeRunRaceDriver& Ben = *CurrentRunRace->Drivers[2];
    EXPECT_EQ(Ben.LapsDone.GetValue(1), 3);
    EXPECT_EQ(Ben.RaceTimes.GetValue(1, 3), 184300);
    EXPECT_EQ(Ben.FinalTime.GetValue(1), 184300 - 90200);
    EXPECT_EQ(Ann.LapsDone.GetValue(1), 3);
    EXPECT_EQ(Ann.FinalTime.GetValue(1), 90200);  // from the start to her last crossing
    EXPECT_EQ(Cars().RaceTimes.GetValue(1, Cars().LapsDone.GetValue(1)), 184300);
    EXPECT_EQ(Second.HistoryCells().RowCount(), First.HistoryCells().RowCount() + 1);
}

}  // namespace
