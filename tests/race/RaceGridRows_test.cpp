#include "race/RaceGridRefresh.h"

#include "decoder/PassingBuffer.h"
#include "kit/tvClock.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvStringGrid.h"
#include "model/DataLinesAndTexts.h"
#include "model/GlobalData.h"
#include "model/PassingStatus.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "race/RaceSession.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"

#include "RaceScreenTest.h"
#include "RecordingRaceView.h"

#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// One crossing of the line: when (ms from the start), which car, and the decoder's hits.
struct TGridRowsCrossing {
    int Ms;
    int Car;
    int Hits;
};

// Count crossings of one car, the first at First ms and then one every Lap ms.
std::vector<int> GridRowsEvery(int First, int Lap, int Count)
{
    std::vector<int> Times;
    for (int n = 0; n < Count; ++n)
        Times.push_back(First + n * Lap);
    return Times;
}

// The crossings of each car (car 1 first) in the order they come; at the same moment the lower
// car first.
std::vector<TGridRowsCrossing> GridRowsInOrder(const std::vector<std::vector<int>>& ByCar, int Hits = 5)
{
    std::vector<TGridRowsCrossing> All;
    for (int Car = 1; Car <= int(ByCar.size()); ++Car)
        for (const int Ms : ByCar[size_t(Car - 1)])
            All.push_back({Ms, Car, Hits});
    std::stable_sort(All.begin(), All.end(), [](const TGridRowsCrossing& a, const TGridRowsCrossing& b) {
        return a.Ms != b.Ms ? a.Ms < b.Ms : a.Car < b.Car;
    });
    return All;
}

// A race of six cars run through the race session, on the recording view or on the program's
// own race window; laps are keyed on the race grid at the moments a case gives (a tick every
// quarter second, the clock moved by the test), or come from a decoder.
class TGridRowsRaceTest : public TRaceRunTest {
protected:
    static constexpr int TickMs = 250;

    void SetUp() override
    {
        TRaceRunTest::SetUp();
        LeaveTheRaceToTheTest();
    }
    void TearDown() override
    {
        if (FView)
            RaceSession().ScreenGone(FView.get());
        FOpener.reset();
        TRaceRunTest::TearDown();
    }

    // Opens the race screen, the window or the recording view, and starts a race with Method:
    // of Laps laps, or without laps timed by Minutes.
    void Start(bool OnWindow, QChar Method, int Laps, int Minutes)
    {
        if (!OnWindow) {
            FView = std::make_unique<TRecordingRaceView>();
            FOpener.emplace(RaceScreenOpener, [this]() -> TRaceView* { return FView.get(); });
        }
        RaceData->Start.SetValue(1, Method);
        RunRaceInitLoad();
        RunRaceStart(QChar(SESSION_RACE), 0);
        ASSERT_NE(RaceView(), nullptr);
        if (OnWindow) {
            ASSERT_TRUE(RunRaceForm);
            ASSERT_EQ(RaceView(), static_cast<TRaceView*>(RunRaceForm.data()));
        }
        SetRaceLength(Laps, Minutes);
    }
    void Tick(int64_t Ms)
    {
        AdvanceClockForTest(Ms);
        RaceSession().Tick();
    }
    // Car crossing now: its key typed on the race grid (the window's own grid when it is open).
    void Key(int Car)
    {
        ASSERT_NE(RacePreferences, nullptr);
        const QChar Key = RacePreferences->CarKey.GetValue(Car);
        if (RunRaceForm)
            QTest::keyClick(RunRaceForm->RaceGrid(), Key.toLower().toLatin1());
        else
            RaceSession().KeyedLap(Key);
    }
    // Runs the crossings in their order, ticking up to each; After runs after each crossing.
    void Run(const std::vector<TGridRowsCrossing>& Crossings, const std::function<void(const TGridRowsCrossing&)>& Cross,
             const std::function<void()>& After)
    {
        int64_t Now = 0;
        for (const TGridRowsCrossing& Crossing : Crossings) {
            while (Now < Crossing.Ms) {
                Tick(TickMs);
                Now += TickMs;
            }
            ASSERT_NE(RaceView(), nullptr) << "the race closed before " << Crossing.Ms << " ms";
            Cross(Crossing);
            After();
        }
    }
    const TtvTextCells& Grid() const { return RaceView()->RaceCells(); }

private:
    std::unique_ptr<TRecordingRaceView> FView;
    std::optional<TScopedSeam<TRaceScreenOpener>> FOpener;
};

// The lap time as the race grid shows it, without the marks of suspect laps after it.
QString GridRowsWithoutMarks(QString Text)
{
    while (Text.endsWith(QLatin1Char('*')))
        Text.chop(1);
    return Text;
}

struct TGridRowsCase {
    const char* Name;
    char Method;
    // A laps race of this many laps, else a race of this many minutes.
    int Laps;
    int Minutes;
    // Idle cars force-finished this many seconds before the end (0: none).
    int ForceFinishInterval;
    // How long a lapping warning stays (s; 0: as the settings have it).
    int LappingTime;
    // Each car's crossings, ms from the start, car 1 first.
    std::vector<std::vector<int>> Crossings;
    // What the case makes happen: a finished car's place changes; one crossing moves this many
    // cars at once; a car whose rows show a lapping warning or "force started" changes places.
    bool FinishedCarMoves;
    int MostCarsMovedAtOnce;
    bool MarkedCarMoves;
};

void PrintTo(const TGridRowsCase& Case, std::ostream* Out) { *Out << Case.Name; }

class RaceGridRowsTest : public TGridRowsRaceTest,
                         public ::testing::WithParamInterface<std::tuple<TGridRowsCase, bool>> {
protected:
    // Each place p of the race grid, rows 2p-1 and 2p, shows the car that holds p: its name, laps,
    // race time, last and best lap, position, and in its status cell "Finished" once it has
    // finished, else nothing but a note of its own (its lapping warning, its forced start).
    void ExpectEveryRowShowsItsCar(const QString& When) const
    {
        const TResizeRunRaceDriver& D = Cars();
        const int LapsStart = RaceRun.LapsStart;
        for (int Car = 1; Car <= 6; ++Car) {
            const int Place = std::abs(D.RacePosition.GetValue(Car));
            ASSERT_GE(Place, 1);
            const int Upper = 2 * Place - 1;
            const int Lower = 2 * Place;
            SCOPED_TRACE(QStringLiteral("%1: car %2 in place %3").arg(When).arg(Car).arg(Place).toStdString());
            EXPECT_EQ(Grid().Cells(4, Upper), D.Name.GetValue(Car));
            const int Laps = D.LapsDone.GetValue(Car);
            if (Laps > LapsStart) {
                EXPECT_EQ(Grid().Cells(5, Upper), QString::number(Laps + D.ManualLaps.GetValue(Car)));
                EXPECT_EQ(Grid().Cells(6, Upper), FormatDuration(D.FinalTime.GetValue(Car), QLatin1Char('S')));
            } else {
                EXPECT_EQ(Grid().Cells(5, Upper).trimmed(), QString());
                EXPECT_EQ(Grid().Cells(6, Upper).trimmed(), QString());
            }
            if (Laps > LapsStart + 1) {
                const int32_t Last = int32_t(D.RaceTimes.GetValue(Car, Laps) - D.RaceTimes.GetValue(Car, Laps - 1));
                EXPECT_EQ(GridRowsWithoutMarks(Grid().Cells(7, Upper)), RaceLapText(Last));
                EXPECT_EQ(Grid().Cells(7, Lower), RaceLapText(D.BestLap.GetValue(Car)));
            } else {
                EXPECT_EQ(Grid().Cells(7, Upper).trimmed(), QString());
                EXPECT_EQ(Grid().Cells(7, Lower).trimmed(), QString());
            }
            if (D.RacePosition.GetValue(Car) > 0) {
                const int Shown = D.RacePosition2.GetValue(Car);
                EXPECT_EQ(Grid().Cells(0, Upper), QString::number(Shown) + OrdinalSuffix(Shown));
            }
            const QString Status = Grid().Cells(11, Upper);
            if (D.Finished.GetValue(Car) != QLatin1Char(' ') && Laps > LapsStart) {
                EXPECT_EQ(Status, QStringLiteral("Finished"));
            } else if (Status.endsWith(QStringLiteral(" behind!"))) {
                // Lapped at some moment of the race so far.
                const int64_t LappedAt = RaceArrays->LappedAt.GetValue(Car);
                EXPECT_TRUE(LappedAt > 0 && LappedAt <= CurrentRunRace->RaceElap) << Status.toStdString();
            } else if (Status == QStringLiteral("force started")) {
                EXPECT_TRUE(D.ForceStarted.GetValue(Car));
            } else {
                EXPECT_EQ(Status.trimmed(), QString());
            }
        }
    }
};

TEST_P(RaceGridRowsTest, EveryRowShowsItsOwnCarAfterEachChangeOfPlaces)
{
    const TGridRowsCase& Case = std::get<0>(GetParam());
    const bool OnWindow = std::get<1>(GetParam());
    LivePreferences->ForceFinishInterval = Case.ForceFinishInterval;
    Start(OnWindow, QLatin1Char(Case.Method), Case.Laps, Case.Minutes);
    if (Case.LappingTime != 0)
        RacePreferences->LappingTime = Case.LappingTime;
    if (OnWindow)
        RunRaceForm->show();

    const TResizeRunRaceDriver& D = Cars();
    bool FinishedCarMoved = false;
    bool MarkedCarMoved = false;
    int MostMoved = 0;
    QList<int> Before;
    QStringList MarksBefore;
    const auto Note = [&](QList<int>& Places, QStringList& Marks) {
        Places.clear();
        Marks.clear();
        for (int Car = 1; Car <= 6; ++Car) {
            Places.append(D.RacePosition.GetValue(Car));
            Marks.append(Grid().Cells(11, 2 * std::abs(D.RacePosition.GetValue(Car)) - 1));
        }
    };
    Note(Before, MarksBefore);
    Run(
        GridRowsInOrder(Case.Crossings),
        [&](const TGridRowsCrossing& Crossing) {
            Note(Before, MarksBefore);
            Key(Crossing.Car);
        },
        [&]() {
            int Moved = 0;
            for (int Car = 1; Car <= 6; ++Car) {
                if (D.RacePosition.GetValue(Car) == Before[Car - 1])
                    continue;
                ++Moved;
                if (D.Finished.GetValue(Car) != QLatin1Char(' ') && D.LapsDone.GetValue(Car) > RaceRun.LapsStart)
                    FinishedCarMoved = true;
                // A mark the car still has goes with it.
                const QString Mark = MarksBefore[Car - 1];
                const bool Forced = Mark == QStringLiteral("force started");
                const bool Lapped = Mark.endsWith(QStringLiteral(" behind!"))
                                    && CurrentRunRace->RaceElap - RaceArrays->LappedAt.GetValue(Car)
                                           <= int64_t(RacePreferences->LappingTime) * 1000;
                if ((Forced || Lapped) && D.Finished.GetValue(Car) == QLatin1Char(' ')) {
                    MarkedCarMoved = true;
                    EXPECT_FALSE(Grid().Cells(11, 2 * std::abs(D.RacePosition.GetValue(Car)) - 1).trimmed().isEmpty())
                        << "car " << Car << " lost its mark " << Mark.toStdString();
                }
            }
            MostMoved = std::max(MostMoved, Moved);
            ExpectEveryRowShowsItsCar(QStringLiteral("at %1 ms").arg(CurrentRunRace->RaceElap));
        });
    // The case made happen what it is for.
    if (Case.FinishedCarMoves) {
        EXPECT_TRUE(FinishedCarMoved);
    }
    EXPECT_GE(MostMoved, Case.MostCarsMovedAtOnce);
    if (Case.MarkedCarMoves) {
        EXPECT_TRUE(MarkedCarMoved);
    }
}

// Car 2 starts last and laps fastest: its eighth lap puts it from fourth to first, past the
// three cars with eight laps, car 1 among them, which finished five seconds before.
const TGridRowsCase UncalledRunningCarPassesFinished{
    "IfmarUncalledRunningCarPassesAFinishedOne", 'U', 0, 2, 0, 0,
    {GridRowsEvery(1000, 15500, 9), GridRowsEvery(14000, 14500, 10), GridRowsEvery(2000, 15000, 10),
     GridRowsEvery(3000, 16500, 9), GridRowsEvery(4000, 17000, 8), GridRowsEvery(5000, 14750, 9)},
    true, 4, false};

// Car 1 misses its start and is started by the rule once a car has a lap; faster than the
// rest, its third lap takes it from last to first past all five at once.
const TGridRowsCase UncalledForceStartedCarMoves{
    "IfmarUncalledForceStartedCarPassesTheField", 'U', 0, 2, 0, 0,
    {GridRowsEvery(25000, 11000, 8), GridRowsEvery(1000, 15000, 8), GridRowsEvery(2000, 15000, 8),
     GridRowsEvery(3000, 15000, 8), GridRowsEvery(4000, 15000, 8), GridRowsEvery(5000, 15000, 8)},
    false, 6, true};

// The same race as the first case, the cars called to start.
const TGridRowsCase CalledRunningCarPassesFinished{
    "IfmarCalledRunningCarPassesAFinishedOne", 'S', 0, 2, 0, 0, UncalledRunningCarPassesFinished.Crossings,
    true, 4, false};

// Cars 2 and 6 stop after five laps and are force-finished when the time is up; car 3, a lap
// behind them, crosses once more after the time and passes both at once.
const TGridRowsCase HeadsUpRunningCarPassesForceFinished{
    "HeadsUpRunningCarPassesTwoForceFinishedCars", 'G', 0, 2, 30, 0,
    {GridRowsEvery(10000, 10000, 13), GridRowsEvery(12000, 12000, 5), {15000, 35000, 55000, 75000, 95000, 125000},
     GridRowsEvery(11000, 11000, 11), GridRowsEvery(14000, 14000, 9), GridRowsEvery(12500, 12500, 5)},
    true, 3, false};

// Car 6 is being lapped by the leader (a warning in its rows), then passes car 5 on the next
// lap: the warning stays with car 6.
const TGridRowsCase HeadsUpLappedCarMoves{
    "HeadsUpLappedCarPassesTheCarAhead", 'G', 0, 3, 0, 30,
    {GridRowsEvery(10000, 10000, 8), GridRowsEvery(11000, 11000, 7), GridRowsEvery(12000, 12000, 6),
     GridRowsEvery(13000, 13000, 6), {18000, 36000, 55000, 75000}, {19000, 39000, 59000, 69000, 79000}},
    false, 2, true};

// Qualifying on the best three laps in a row: car 2's last, fast lap after the time is up gives
// it the best run and the first place, past car 1, which finished a second and a half before.
const TGridRowsCase FastestLapsRunningCarPassesFinished{
    "FastestLapsRunningCarPassesAFinishedOne", 'Q', 0, 2, 0, 0,
    {GridRowsEvery(1000, 15000, 10), {2000, 17500, 33000, 48500, 64000, 79500, 95000, 110500, 122500},
     GridRowsEvery(3000, 16000, 9), GridRowsEvery(4000, 16500, 8), GridRowsEvery(5000, 17000, 8),
     GridRowsEvery(6000, 15500, 9)},
    true, 2, false};

INSTANTIATE_TEST_SUITE_P(StartMethods, RaceGridRowsTest,
                         ::testing::Combine(::testing::Values(UncalledRunningCarPassesFinished,
                                                              UncalledForceStartedCarMoves,
                                                              CalledRunningCarPassesFinished,
                                                              HeadsUpRunningCarPassesForceFinished,
                                                              HeadsUpLappedCarMoves,
                                                              FastestLapsRunningCarPassesFinished),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<TGridRowsCase, bool>>& Info) {
                             return std::string(std::get<0>(Info.param).Name)
                                    + (std::get<1>(Info.param) ? "OnTheWindow" : "OnTheRecordingView");
                         });

// A laps race of eight laps, laps keyed or from a decoder: three cars cross the line again after
// they finished, and from the decoder one crossing comes with too few hits.
// Widths saved narrower than their texts (another screen, another font) never cut a heading or
// the place "10th" drawn in the position column's larger font.
TEST_F(TGridRowsRaceTest, HeadingsAndPlacesReadWholeOverNarrowSavedWidths)
{
    for (int Col = 0; Col < 12; ++Col)
        ASSERT_TRUE(WriteLayoutInteger(StringGridSection,
                                       QStringLiteral("RunRaceForm.RunRaceStringGrid.ColumnWidth.") + QString::number(Col), 12));
    Start(true, QLatin1Char('U'), 0, 5);
    TtvStringGrid& Grid = *RunRaceForm->RaceGrid();
    const QFontMetrics Header(Grid.horizontalHeader()->font());
    for (int Col = 0; Col < 12; ++Col) {
        for (const QString& Line : Grid.Cells(Col, 0).split(QLatin1Char('\r'), Qt::SkipEmptyParts))
            EXPECT_GT(Grid.ColWidths(Col), Header.horizontalAdvance(Line)) << Line.toStdString();
    }
    QFont Font = Grid.font();
    Font.setPointSizeF(RaceGridCellLook(1, 0, Grid, false, Grid.palette(), Grid.font().pointSizeF()).Size);
    EXPECT_GT(Font.pointSizeF(), Grid.font().pointSizeF()) << "the place is drawn larger";
    EXPECT_GT(Grid.ColWidths(0), QFontMetrics(Font).horizontalAdvance(QStringLiteral("10th")));
}

class RaceSplitLapsTest : public TGridRowsRaceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RaceSplitLapsTest, EachCellOfTheSplitLapsIsThatCarsOwnLap)
{
    constexpr int32_t FirstTransponder = 6400000;
    const bool Decoder = GetParam();
    Start(false, QLatin1Char('G'), 8, 0);
    ASSERT_TRUE(RacePreferences->SplitLapsRace);
    if (Decoder) {
        RacePreferences->RaceInputMethod = QLatin1Char('N');
        RacePreferences->TransponderHitsMin = 3;
        for (int Car = 1; Car <= 6; ++Car)
            Cars().AMBrc.SetValue(Car, FirstTransponder + Car);
        RaceClockStarted = true;
        RaceRun.TimerCheckDone = true;
        RaceReadIndex = CriticalBufferWriteCount();
    }
    std::vector<std::vector<int>> ByCar = {GridRowsEvery(13000, 13000, 8), GridRowsEvery(14000, 14000, 8),
                                           GridRowsEvery(15000, 15000, 8), GridRowsEvery(20000, 20000, 7),
                                           GridRowsEvery(16000, 16000, 8), {}};
    // After their finish.
    ByCar[0].insert(ByCar[0].end(), {121500, 133000});
    ByCar[1].push_back(124500);
    ByCar[2].push_back(136500);
    std::vector<TGridRowsCrossing> Crossings = GridRowsInOrder(ByCar);
    if (Decoder) {
        // Five seconds into car 5's third lap.
        Crossings.insert(std::find_if(Crossings.begin(), Crossings.end(),
                                      [](const TGridRowsCrossing& c) { return c.Ms > 37000; }),
                         {37000, 5, 1});
    }
    Run(
        Crossings,
        [&](const TGridRowsCrossing& Crossing) {
            if (!Decoder) {
                Key(Crossing.Car);
                return;
            }
            TCriticalDataType Passing;
            Passing.Data = FirstTransponder + Crossing.Car;
            Passing.Time = Crossing.Ms;
            Passing.Hits = Crossing.Hits;
            AddToCriticalBuffer(Passing);
            Tick(0);
        },
        [] {});
    ASSERT_NE(RaceView(), nullptr);

    // The crossings after the finish, and the one short of hits, were taken as such.
    const TResizeRunRaceDriver& D = Cars();
    int AfterFinish = 0;
    int ShortOfHits = 0;
    for (int Line = 1; Line <= CurrentRunRace->NoPush; ++Line) {
        const QChar Status = CurrentRunRace->History.Status.GetValue(Line);
        AfterFinish += Status == QChar(LAP_ALREADY_FINISHED) ? 1 : 0;
        ShortOfHits += Status == QChar(LAP_MIN_HITS) ? 1 : 0;
    }
    EXPECT_EQ(AfterFinish, 4);
    EXPECT_EQ(ShortOfHits, Decoder ? 1 : 0);
    for (int Car : {1, 2, 3, 5})
        EXPECT_EQ(D.LapsDone.GetValue(Car), 8) << Car;
    EXPECT_EQ(D.LapsDone.GetValue(4), 7);

    // Each lap's row: every car's own lap in its column, nothing where a car has no such lap.
    const TtvTextCells& Split = RaceView()->SplitLapsCells();
    const int LapsStart = RaceRun.LapsStart;
    int LapRows = 0;
    for (int Row = 1; Row < Split.RowCount(); ++Row) {
        bool IsLap = false;
        const int Lap = Split.Cells(0, Row).toInt(&IsLap);
        if (!IsLap)
            continue;
        ++LapRows;
        for (int Car = 1; Car <= 6; ++Car) {
            SCOPED_TRACE(QStringLiteral("lap %1, car %2").arg(Lap).arg(Car).toStdString());
            if (Lap <= LapsStart || Lap > D.LapsDone.GetValue(Car)) {
                EXPECT_EQ(Split.Cells(Car, Row).trimmed(), QString());
                continue;
            }
            const int64_t Before = Lap > LapsStart + 1 ? D.RaceTimes.GetValue(Car, Lap - 1) : 0;
            EXPECT_EQ(Split.Cells(Car, Row), RaceLapText(int32_t(D.RaceTimes.GetValue(Car, Lap) - Before)));
        }
    }
    EXPECT_EQ(LapRows, 8);
}

INSTANTIATE_TEST_SUITE_P(KeyedOrDecoder, RaceSplitLapsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                             return std::string(Info.param ? "Decoder" : "Keyed");
                         });

// The race grid beside the right-hand panel on a splitter 1000 across, the panel liking 200 and
// taking no less than 40, the comments column 200 wide under a heading 80 wide.
TEST(RaceGridSplitting, TheGridTakesWhatItNeedsTheCommentsGivingUpToTheirHeading)
{
    struct TCase {
        const char* Name;
        int GridNow;
        int Need;
        int CommentsHeading;
        std::optional<std::pair<int, int>> Split;  // the grid's width and the comments'
    };
    const TCase Cases[] = {
        {"room enough: the splitter stays", 800, 700, 80, std::nullopt},
        {"room enough, exactly", 700, 700, 80, std::nullopt},
        {"beside the panel as it likes", 600, 700, 80, std::pair{700, 200}},
        {"the comments give what the panel lacks", 600, 900, 80, std::pair{800, 100}},
        {"the comments down to their heading, the panel to its least", 600, 1100, 80, std::pair{960, 80}},
        {"no heading (practice): the column keeps its width", 600, 900, 0, std::pair{900, 200}},
        {"never narrower than the grid was", 970, 1100, 80, std::pair{970, 80}},
    };
    for (const TCase& Case : Cases) {
        const std::optional<TRaceGridSplit> Split = RaceGridSplit(Case.GridNow, 1000, Case.Need, 200, Case.CommentsHeading, 200, 40);
        ASSERT_EQ(Split.has_value(), Case.Split.has_value()) << Case.Name;
        if (Split) {
            EXPECT_EQ(Split->Grid, Case.Split->first) << Case.Name;
            EXPECT_EQ(Split->Comments, Case.Split->second) << Case.Name;
        }
    }
}

} // namespace
