#include "race/LapRegistration.h"
#include "race/RaceSession.h"
#include "kit/tvColours.h"

#include "decoder/DecoderState.h"
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvClock.h"
#include "kit/tvDialogs.h"
#include "kit/tvSpeech.h"
#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "progression/DriverEntries.h"
#include "progression/LapTimesAndCalls.h"
#include "meeting/MeetingResultsServices.h"
#include "progression/RaceTimings.h"
#include "race/LiveOutputs.h"
#include "race/RaceGridRefresh.h"
#include "results/ResultsServices.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"
#include "results/TrackRecords.h"
#include "support/GridPixels.h"
#include "support/TestSupport.h"

#include "RaceScreenTest.h"
#include "RunRaceFormTestAccess.h"

#include <QFontMetrics>
#include <QTest>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <climits>
#include <optional>

namespace {

// A six-car race on the race screen with a stopped clock; laps are keyed in or handed over as
// decoder passings, and the race time is set by hand where the race tick would move it.
class LapRegistrationTest : public TRaceScreenTest {
protected:
    void SetUp() override
    {
        TRaceScreenTest::SetUp();
        EnterSixDrivers();
        LivePreferences->CallLapDiscarded = false;
        FStatusBar.emplace(StatusBarMessageRoutine, [](const QString&, const QString&) {});
    }
    void TearDown() override
    {
        FStatusBar.reset();
        SoundFree();
        TRaceScreenTest::TearDown();
    }

    // Starts the race with the first crossing of the line counted as lap FirstLap.
    void Start(int FirstLap = 0, QChar Kind = QLatin1Char('R'))
    {
        RunRaceInitLoad();
        RunRaceStart(Kind, 0);
        RaceRun.LapsStart = FirstLap - 1;
        for (int Car = 1; Car <= 6; ++Car)
            Cars().LapsDone.SetValue(Car, RaceRun.LapsStart);
        MinimumLapTime = 0;
        Recorded.Clear();
    }

    TResizeRunRaceDriver& Cars() const { return *CurrentRunRace->Drivers[0]; }
    TtvStringGrid* Grid() const { return TRunRaceFormTestAccess(RunRaceForm.data()).RunRaceStringGrid(); }

    // Car's key typed at race time Elapsed.
    void Key(int Car, int64_t Elapsed)
    {
        CurrentRunRace->RaceElap = Elapsed;
        RunRaceForm->RunRaceStringGridKeyPress(RacePreferences->CarKey.GetValue(Car));
    }
    // A decoder passing of Car at decoder time Time.
    void Pass(int Car, int32_t Time, QChar Status = QLatin1Char(' '), int32_t Decoder = 1)
    {
        RaceSession().Passing(Car, 5, 1, 80, Status, Time, 1000 + Car, 0, Decoder);
    }
    // The status letters of the race's passings, oldest first.
    QString Statuses() const
    {
        QString Text;
        for (int i = 1; i <= CurrentRunRace->NoPush; ++i)
            Text += CurrentRunRace->History.Status.GetValue(i);
        return Text;
    }
    int RowOf(int Car) const { return 2 * std::abs(Cars().RacePosition.GetValue(Car)) - 1; }

    const TScopedTestClock Clock{QDateTime(QDate(2018, 6, 3), QTime(14, 5))};
    TRecordedCalls Recorded;

private:
    std::optional<TScopedSeam<TStatusBarMessageRoutine>> FStatusBar;
};

TEST_F(LapRegistrationTest, TheFirstCrossingIsLapZeroAndTheSecondLapOne)
{
    Start(0);
    ASSERT_EQ(RaceRun.LapsStart, -1);
    Key(1, 4000);
    EXPECT_EQ(Cars().LapsDone.GetValue(1), 0);
    EXPECT_EQ(Cars().FinalTime.GetValue(1), 4000);
    Key(1, 24000);
    EXPECT_EQ(Cars().LapsDone.GetValue(1), 1);
    EXPECT_EQ(Cars().RaceTimes.GetValue(1, 1), 24000);
    EXPECT_EQ(Cars().FinalTime.GetValue(1), 24000);
    EXPECT_EQ(Statuses(), QStringLiteral("  "));
    // Every passing is one line of the history grid too, under its headings and first row.
    TtvStringGrid* History = TRunRaceFormTestAccess(RunRaceForm.data()).HistoryStringGrid();
    EXPECT_EQ(History->RowCount(), 4);
    EXPECT_EQ(History->Cells(2, 3), GetIDValue(1, 0, *CurrentRunRace));

    // Counted from lap 1, the first crossing is lap 1.
    delete RunRaceForm.data();
    ResetRaceState();
    Start(1);
    Key(2, 5000);
    EXPECT_EQ(Cars().LapsDone.GetValue(2), 1);
}

TEST_F(LapRegistrationTest, AShortLapIsMarkedAndLeavesTheCarAsItWas)
{
    Start(0);
    MinimumLapTime = 10000;
    Key(1, 20000);
    Key(1, 45000);
    Key(1, 50000);  // 5 s: too short
    EXPECT_EQ(Statuses(), QStringLiteral("  m"));
    EXPECT_EQ(Cars().LapsDone.GetValue(1), 1);
    EXPECT_EQ(Cars().FinalTime.GetValue(1), 45000);
    EXPECT_EQ(Cars().RaceTimes.GetValue(1, 2), 0);
    EXPECT_EQ(Cars().FudgedElap.GetValue(1), 50000);
    EXPECT_EQ(RaceArrays->LastLinePassingTime.GetValue(1), 50000);
    // The next lap is measured from the last counted one.
    Key(1, 60000);
    EXPECT_EQ(Cars().LapsDone.GetValue(1), 2);
    EXPECT_EQ(Cars().BestLap.GetValue(1), 15000);
}

TEST_F(LapRegistrationTest, KeyedLapsAreTimedByTheRaceClockAndLetteredByTheInputMethod)
{
    struct TCase {
        QChar Method;
        QChar ShortLap;
    };
    for (const TCase& Case : {TCase{QLatin1Char('N'), QLatin1Char('M')}, TCase{QLatin1Char('K'), QLatin1Char('m')}}) {
        SCOPED_TRACE(QString(Case.Method).toStdString());
        delete RunRaceForm.data();
        ResetRaceState();
        Start(0);
        RacePreferences->RaceInputMethod = Case.Method;
        MinimumLapTime = 10000;
        CurrentRunRace->RaceElap = 12000;
        RaceSession().Passing(3, 0, 0, 0, QLatin1Char(Case.Method == u'K' ? ' ' : 'k'), 99999, 0, 0, 0);
        EXPECT_EQ(Cars().FudgedElap.GetValue(3), 12000);
        Key(3, 15000);
        EXPECT_EQ(Statuses().right(1), QString(Case.ShortLap));
    }
}

TEST_F(LapRegistrationTest, TwoSectorPassingsWithoutALapBetweenGiveSectorThenDoubleSector)
{
    LivePreferences->SectorTiming = true;
    Start(0);
    RacePreferences->RaceInputMethod = QLatin1Char('N');
    const int32_t OldSector = SectorDecoderID;
    SectorDecoderID = 7;
    Pass(1, 3000);
    Pass(1, 13000, QLatin1Char(' '), 7);
    Pass(1, 14000, QLatin1Char(' '), 7);
    EXPECT_EQ(Statuses(), QStringLiteral(" RU"));
    EXPECT_EQ(Cars().SectorTimes.GetValue(1, 0), 13000);
    SectorDecoderID = OldSector;
}

TEST_F(LapRegistrationTest, ATimedRaceFinishesACarOnceAndRefusesItsLaterPassings)
{
    // Car 1 keeps the race open after car 2 has finished.
    LivePreferences->MaximumLastLap = 0;
    Start(0);
    ASSERT_EQ(CurrentRunRace->DurnMth, 1);
    CurrentRaceTime = 60000;
    Key(1, 1000);
    Key(1, 30000);
    Key(2, 2000);
    Key(2, 31000);
    Key(2, 61000);
    Key(2, 90000);
    EXPECT_EQ(Statuses(), QStringLiteral("    fh"));
    EXPECT_EQ(Cars().Finished.GetValue(2), QLatin1Char('O'));
    EXPECT_EQ(Cars().LapsDone.GetValue(2), 2);
    EXPECT_EQ(Grid()->Cells(11, RowOf(2)), QStringLiteral("Finished"));
}

TEST_F(LapRegistrationTest, QualifyingOverThreeLapsKeepsTheBestRun)
{
    LivePreferences->FastestLapsNum = 3;
    Start(0);
    CurrentRunRace->StMth = QLatin1Char('Q');
    RaceStartMethod = QLatin1Char('Q');
    CurrentRaceTime = 600000;
    Cars().StartTcar.SetValue(1, -1000);
    const int64_t Crossings[] = {1000, 21000, 41000, 61000, 91000, 106000};
    const int32_t Finals[] = {0, 0, 0, 60000, 60000, 60000};
    for (int i = 0; i < 6; ++i) {
        Key(1, Crossings[i]);
        EXPECT_EQ(Cars().FinalTime.GetValue(1), Finals[i]) << i;
    }
    EXPECT_EQ(Cars().StartTcar.GetValue(1), 1000);
    EXPECT_EQ(Cars().RaceTimes.GetValue(1, 3), 60000);
}

TEST_F(LapRegistrationTest, ARollingStartStartsTheClockAtTheFirstCountedPassing)
{
    Start(0);
    CurrentRunRace->StMth = QLatin1Char('R');
    RaceStartMethod = QLatin1Char('R');
    RaceClockStarted = false;
    const TTimeStamp Began = TimeStampNow();
    RaceStartTime = Began;
    AdvanceClockForTest(3000);
    Key(4, 3000);
    EXPECT_TRUE(RaceClockStarted);
    EXPECT_EQ(RaceRun.RollingStartOffset, 3000);
    // The race clock runs from the crossing.
    EXPECT_EQ(TimeStampDiff(Began, RaceStartTime), 3000);
    EXPECT_EQ(RaceElapsedNow(), 0);
    EXPECT_EQ(Cars().FudgedElap.GetValue(4), 0);
    for (int Car = 1; Car <= 6; ++Car)
        EXPECT_EQ(Cars().StartTcar.GetValue(Car), -1000) << Car;
}

TEST_F(LapRegistrationTest, BadInputRegistersNothingOrAQuestionMark)
{
    Start(0);
    RaceSession().Passing(-1, 0, 0, 0, QLatin1Char(' '), 0, 0, 0, 0);
    EXPECT_EQ(CurrentRunRace->NoPush, 0);
    // A key of no car.
    RunRaceForm->RunRaceStringGridKeyPress(QLatin1Char('#'));
    EXPECT_EQ(CurrentRunRace->NoPush, 0);
    // A car beyond the grid.
    RaceSession().Passing(7, 0, 0, 0, QLatin1Char(' '), 0, 0, 0, 0);
    EXPECT_EQ(Statuses(), QStringLiteral("?"));
    // Keys while the race is paused.
    RacePausedAt.store(TimeStampNow());
    Key(1, 5000);
    EXPECT_EQ(CurrentRunRace->NoPush, 1);
    EXPECT_EQ(Cars().LapsDone.GetValue(1), -1);
    RacePausedAt.store(TTimeStamp());
}

TEST_F(LapRegistrationTest, ACarALapDownShowsTheLapsAndAnOpenGap)
{
    Start(0);
    Key(1, 1000);
    Key(2, 1500);
    Key(1, 21000);
    Key(2, 22000);
    Key(1, 41000);
    ASSERT_EQ(Cars().RacePosition.GetValue(1), 1);
    ASSERT_EQ(Cars().RacePosition.GetValue(2), 2);
    EXPECT_TRUE(Grid()->Cells(8, RowOf(2)).startsWith(QStringLiteral("1/"))) << Grid()->Cells(8, RowOf(2)).toStdString();
    EXPECT_EQ(RaceArrays->PositionGaps.GetValue(2), INT_MAX);
    EXPECT_FALSE(CloseRacingColour(2).isValid());
    EXPECT_EQ(Grid()->Cells(0, RowOf(1)), QStringLiteral("1st"));
    EXPECT_EQ(Grid()->Cells(0, RowOf(2)), QStringLiteral("2nd"));
    EXPECT_EQ(Grid()->Cells(5, RowOf(1)), QStringLiteral("2"));
}

TEST_F(LapRegistrationTest, TheSpokenGapIsPutIntoWordsOnlyWhenACallAsksForIt)
{
    Start(0);
    Key(1, 1000);
    Key(2, 1500);
    Key(1, 21000);
    Key(2, 22500);
    ASSERT_EQ(Cars().RacePosition.GetValue(2), 2);
    // The grid shows the gap; nothing has been said, so no words are made.
    EXPECT_EQ(Grid()->Cells(8, RowOf(2)), QStringLiteral(" 1.500"));
    EXPECT_TRUE(RaceArrays->GapTexts.GetValue(2).isEmpty());
    EXPECT_TRUE(RaceArrays->LeaderGapTexts.GetValue(2).isEmpty());
    const QString Said = FormatDuration(1500, QLatin1Char('U'));
    EXPECT_EQ(SpokenGapText(2), Said);
    EXPECT_EQ(SpokenGapText(2, true), Said);
    EXPECT_EQ(RaceArrays->GapTexts.GetValue(2), Said);
    // The next lap's gap replaces it when it is asked for.
    Key(1, 41000);
    Key(2, 43000);
    EXPECT_EQ(SpokenGapText(2), FormatDuration(2000, QLatin1Char('U')));
}

TEST_F(LapRegistrationTest, CloseRacingColoursFollowTheChangeOfTheGap)
{
    LivePreferences->CloseInRace1 = 2;
    LivePreferences->CloseInRace2 = 100;
    Start(0);
    struct TCase {
        int32_t Before;
        int32_t Now;
        QColor Colour;
    };
    const TCase Cases[] = {{1500, 1300, ProgramColour::GapShrinking},
                           {1300, 1350, ProgramColour::GapLevel},
                           {1300, 1500, ProgramColour::GapGrowing},
                           {1800, 2500, QColor()},
                           {INT_MAX, 0, QColor()}};
    for (const TCase& Case : Cases) {
        RaceArrays->PriorPositionGaps.SetValue(2, Case.Before);
        RaceArrays->PositionGaps.SetValue(2, Case.Now);
        EXPECT_EQ(CloseRacingColour(2), Case.Colour) << Case.Before << " " << Case.Now;
    }
}

// The race screen as the operator reads it: the close-racing bar of a car whose gap to the car
// ahead shrank from 1.500 to 1.300 is green on the screen, from 1.300 to 1.350 yellow, and a car
// a lap down has none; an improving driver's name flashes red and back. Each is read from the
// screen's pixels as the screen shows it after the passing or the tick, with nothing else done.
TEST_F(LapRegistrationTest, TheScreenPaintsTheGapBarsAndTheImproversFlash)
{
    LivePreferences->CloseInRace1 = 2;
    LivePreferences->CloseInRace2 = 100;
    LivePreferences->StrGridShadeSecondRows = false;
    LivePreferences->FlashImprovers = true;
    LivePreferences->FlashImproversInterval = 500;
    Start(0);
    SetRaceLength(0, 10);
    RunRaceForm->resize(1200, 720);
    RunRaceForm->show();
    QApplication::setActiveWindow(RunRaceForm.data());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(RunRaceForm.data()));
    TtvStringGrid* Cells = Grid();
    SettleGrid();
    const auto Shown = [Cells](int Col, int Row) {
        SettleGrid();
        const QRect Cell = Cells->CellRect(Col, Row);
        return WindowPixels(Cells->window(), QRect(Cells->mapTo(Cells->window(), Cell.topLeft()), Cell.size()));
    };
    // The ground of a cell: a corner away from its text.
    const auto Ground = [&Shown](int Col, int Row) {
        const QImage Pixels = Shown(Col, Row);
        return Pixels.pixelColor(Pixels.width() - 2, Pixels.height() - 2);
    };
    const QColor Plain = Cells->palette().color(QPalette::Base);

    // Each key at its race time, the clock there too, as the race tick would have moved it.
    int64_t Clock = 0;
    const auto KeyAt = [this, &Clock](int Car, int64_t Elapsed) {
        AdvanceClockForTest(Elapsed - Clock);
        Clock = Elapsed;
        Key(Car, Elapsed);
    };
    // Lap 0: car 3 half a second behind car 2; car 3 goes no further.
    KeyAt(1, 1000);
    KeyAt(2, 2500);
    KeyAt(3, 3000);
    // Lap 1: car 2 1.300 behind (it was 1.500): green, and car 3 a lap down has no bar.
    KeyAt(1, 21000);
    KeyAt(2, 22300);
    ASSERT_EQ(Cars().RacePosition.GetValue(2), 2);
    ASSERT_EQ(Cars().RacePosition.GetValue(3), 3);
    EXPECT_EQ(Ground(3, RowOf(2)), ProgramColour::GapShrinking);
    EXPECT_EQ(Ground(3, RowOf(1) + 1), ProgramColour::GapShrinking) << "the bar below the car ahead";
    EXPECT_EQ(Ground(3, RowOf(3)), Plain);
    EXPECT_EQ(UnpaintedGridCells(Cells), QStringList());
    // Lap 2: 1.350 behind (it was 1.300): yellow.
    KeyAt(1, 41000);
    KeyAt(2, 42350);
    EXPECT_EQ(Ground(3, RowOf(2)), ProgramColour::GapLevel);
    EXPECT_EQ(Ground(3, RowOf(3)), Plain);
    EXPECT_EQ(UnpaintedGridCells(Cells), QStringList());

    // Car 2's driver improving: the name's ink turns red and back at each flash.
    Cars().Improving.SetValue(2, 1);
    const int NameRow = RowOf(2);
    ASSERT_FALSE(Cells->Cells(4, NameRow).trimmed().isEmpty());
    const auto NameRed = [&Shown, NameRow] {
        const QImage Pixels = Shown(4, NameRow);
        for (int Y = 0; Y < Pixels.height(); ++Y)
            for (int X = 0; X < Pixels.width(); ++X)
                if (Pixels.pixelColor(X, Y) == ProgramColour::AlertText)
                    return true;
        return false;
    };
    // The race's ticks, 50 ms apart, up to the next flash.
    QList<bool> Red;
    for (int Flash = 0; Flash < 4; ++Flash) {
        const int Mark = Cars().Improving.GetValue(2);
        for (int Tick = 0; Tick < 40 && Cars().Improving.GetValue(2) == Mark; ++Tick) {
            AdvanceClockForTest(50);
            RunRaceForm->RunRaceTimerTimer();
        }
        ASSERT_NE(Cars().Improving.GetValue(2), Mark);
        Red << NameRed();
        EXPECT_EQ(UnpaintedGridCells(Cells), QStringList()) << Flash;
    }
    EXPECT_EQ(Red, QList<bool>({false, true, false, true}));
}

TEST_F(LapRegistrationTest, SuspectLapsBeyondTheManualLapsAreStarred)
{
    LivePreferences->SuspectLapsIgnore = false;
    LivePreferences->SuspectLapsVarn1 = 50;
    LivePreferences->SuspectLapsVarn2 = 0;
    Start(0);
    Cars().ManualLaps.SetValue(1, 1);
    int64_t At = 1000;
    Key(1, At);
    Key(1, At += 20000);
    Key(1, At += 20000);
    for (int i = 0; i < 3; ++i)
        Key(1, At += 40000);  // twice the best lap: suspect
    EXPECT_EQ(Cars().SuspectLaps.GetValue(1), 3);
    EXPECT_TRUE(Grid()->Cells(7, RowOf(1)).endsWith(QStringLiteral("**"))) << Grid()->Cells(7, RowOf(1)).toStdString();
    EXPECT_FALSE(Grid()->Cells(7, RowOf(1)).endsWith(QStringLiteral("***")));
}

TEST_F(LapRegistrationTest, AWaitingCarIsForceStartedUnderAStaggeredStart)
{
    LivePreferences->StaggeredMaxRelStartMethod = QLatin1Char('T');
    LivePreferences->StaggeredMaxRelStartNo = 30;
    Start(0);
    CurrentRunRace->StMth = QLatin1Char('S');
    RaceStartMethod = QLatin1Char('S');
    RacePreferences->StaggeredMaxRelStartNo = 30;
    RaceRun.RaceElapOffset = 0;
    RaceStartTime = TimeStampNow();
    for (int Car = 1; Car <= 6; ++Car)
        Cars().StartTcar.SetValue(Car, Car == 1 ? 0 : -1000);
    AdvanceClockForTest(29000);
    CheckForceStartedCars();
    EXPECT_EQ(Cars().StartTcar.GetValue(3), -1000);
    AdvanceClockForTest(1000);
    CheckForceStartedCars();
    EXPECT_EQ(Cars().StartTcar.GetValue(3), 30000);
    EXPECT_TRUE(Cars().ForceStarted.GetValue(3));
    EXPECT_EQ(Cars().FinalTime.GetValue(3), 0);
    EXPECT_EQ(Grid()->Cells(11, RowOf(3)), QStringLiteral("force started"));
    EXPECT_FALSE(Cars().ForceStarted.GetValue(1));

    // Disqualified instead when the rule says so.
    RacePreferences->StaggeredMaxRelStartEffect = QLatin1Char('D');
    Cars().StartTcar.SetValue(4, -1000);
    CheckForceStartedCars();
    EXPECT_EQ(Cars().CarWithDriver.GetValue(4), QLatin1Char('D'));
    EXPECT_EQ(Grid()->Cells(6, RowOf(4)), QStringLiteral("Disqualified"));
    EXPECT_EQ(Grid()->Cells(6, RowOf(4) + 1), QStringLiteral("(MRS exceeded)"));
}

TEST_F(LapRegistrationTest, EstimatesAreMadeOnlyFromAPositiveAverageAndRemainder)
{
    LivePreferences->DisplayEstimate = true;
    LivePreferences->EstimateOnScreen = 0;
    // No last-lap limit: the race stays open past its short horizon below.
    LivePreferences->MaximumLastLap = 0;
    Start(0);
    CurrentRaceTime = 120000;
    Key(1, 1000);
    Key(1, 21000);
    Key(1, 41000);
    // b = 0: a = 20 s, n = (120 - 1) / 20 = 5.95: laps 0 + 5 + 1.
    EXPECT_EQ(Cars().EstimateLaps.GetValue(1), 6);
    EXPECT_EQ(Grid()->Cells(5, RowOf(1) + 1), QStringLiteral("6"));

    // Laps keyed at one race time give an average of 0: no estimate.
    Key(2, 45000);
    Key(2, 45000);
    Key(2, 45000);
    EXPECT_EQ(Cars().EstimateLaps.GetValue(2), 0);
    EXPECT_TRUE(Grid()->Cells(5, RowOf(2) + 1).trimmed().isEmpty());

    // Past the horizon the remainder is not positive: no estimate either.
    CurrentRaceTime = 500;
    Key(1, 61000);
    EXPECT_EQ(Cars().EstimateLaps.GetValue(1), 0);
}

TEST_F(LapRegistrationTest, SplitLapsGetARowALap)
{
    LivePreferences->SplitLapsRace = true;
    Start(0);
    TtvStringGrid* Split = RunRaceForm->SplitLapsGrid();
    Key(2, 1000);
    Key(2, 21000);
    Key(2, 43000);
    ASSERT_GE(Split->RowCount(), 4);
    EXPECT_EQ(Split->Cells(0, 3), QStringLiteral("2"));
    QString Lap2;
    RunRaceDisplayLapTime(1, 22000, RacePreferences->DistanceInput, Lap2, RacePreferences->SpeedDisplay,
                          CurrentRunRace->LapDist);
    EXPECT_EQ(Split->Cells(2, 3), Lap2);
    EXPECT_EQ(Split->Cells(0, 2), QStringLiteral("1"));
}

}  // namespace

namespace {

// With the normal further screen on, the drivers' copy of the race screen gets every split lap
// the operator's screen gets; laps are typed on the operator's grid.
TEST_F(LapRegistrationTest, SplitLapsReachTheNormalFurtherScreen)
{
    LivePreferences->SplitLapsRace = true;
    LivePreferences->OptionsMultipleMonitors = true;
    LivePreferences->MultipleMonitorsNormalRace = true;
    Start(0);
    ASSERT_TRUE(MultipleMonitorsNormalRaceForm);
    TtvStringGrid* Split = RunRaceForm->SplitLapsGrid();
    TtvStringGrid* Further = MultipleMonitorsNormalRaceForm->SplitLapsGrid();
    EXPECT_FALSE(TRunRaceFormTestAccess(MultipleMonitorsNormalRaceForm.data()).RunRaceSplitLapsPanel()->isHidden());
    RunRaceForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(RunRaceForm.data()));
    Grid()->setFocus();
    for (const auto& [Car, Elapsed] : {std::pair{2, 1000}, {3, 2000}, {2, 21000}, {2, 43000}, {3, 44000}}) {
        CurrentRunRace->RaceElap = Elapsed;
        QTest::keyClick(Grid(), RacePreferences->CarKey.GetValue(Car).toLatin1());
    }
    ASSERT_GE(Split->RowCount(), 4);
    EXPECT_FALSE(Split->Cells(2, 3).isEmpty());
    ASSERT_EQ(Further->RowCount(), Split->RowCount());
    ASSERT_EQ(Further->ColCount(), Split->ColCount());
    for (int Row = 0; Row < Split->RowCount(); ++Row)
        for (int Col = 0; Col < Split->ColCount(); ++Col)
            EXPECT_EQ(Further->Cells(Col, Row), Split->Cells(Col, Row)) << Col << "," << Row;
    CloseMultipleMonitorRaceScreens();
}

TEST_F(LapRegistrationTest, TheRecordsLineShowsTheClassRecordAndTheFastestTimeOfTheDay)
{
    RaceData->TrackLayout.SetValue(1, 2);
    LivePreferences->TrackLayout.SetValue(2, QStringLiteral("Club"));
    Start(0);
    EXPECT_EQ(CurrentRunRace->Layout, QLatin1Char('B'));
    QString Time;
    FormatDuration(301234, QLatin1Char('S'), Time);

    struct TCase {
        const char* Name;
        bool Loaded;
        QChar Layout;
        bool Record;
        bool Ftd;
        QString Panel0;
        QString Panel1;
    };
    const TCase Cases[] = {
        {"nothing loaded", false, QLatin1Char(' '), false, false, "Records: not in use", "FTD: not in use"},
        {"no record of the class", true, QLatin1Char(' '), false, false, "Records: Buggy 5mins not found", "FTD: not in use"},
        {"layout named", true, QLatin1Char('B'), true, false, "Records: Buggy 5mins Club not found", "FTD: not in use"},
        {"record and fastest time", true, QLatin1Char(' '), true, true, "Records: Jo Fast 12/" + Time, "FTD: Kim Lee 14/" + Time},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TrackRecordsLoaded = Case.Loaded;
        CurrentRunRace->Layout = Case.Layout;
        TrackRecordClasses->SetValue(1, Case.Record ? QStringLiteral("BUGGY") : QString());
        TrackRecordDurations->SetValue(1, 5);
        TrackRecordLayouts->SetValue(1, QLatin1Char(' '));
        TrackRecordHolders->SetValue(1, QStringLiteral("Jo Fast"));
        TrackRecordLaps->SetValue(1, 12);
        TrackRecordTimes->SetValue(1, int32_t(301234));
        FtdClassNames->SetValue(1, Case.Ftd ? QStringLiteral("Buggy") : QString());
        FtdRaceTimes->SetValue(1, 5);
        FtdDriverNames->SetValue(1, QStringLiteral("Kim Lee"));
        FtdLaps->SetValue(1, 14);
        FtdTimes->SetValue(1, int32_t(301234));
        ShowRecordsLine();
        EXPECT_EQ(RunRaceForm->StatusPanel(0), Case.Panel0);
        EXPECT_EQ(RunRaceForm->StatusPanel(1), Case.Panel1);
        EXPECT_EQ(RaceRun.FtdIndex, Case.Ftd ? 1 : 0);
    }
    TrackRecordsLoaded = false;
}

TEST_F(LapRegistrationTest, ACarBeatingItsDriversBestOfTheDayIsMarkedImproving)
{
    LivePreferences->DisplayEstimate = false;
    Start(0);
    struct TCase {
        const char* Name;
        bool Ftd;
        int64_t BestLaps;
        int64_t BestTime;
        int Improving;
    };
    // The car's estimate is 4 laps in 80 s.
    const TCase Cases[] = {
        {"no best of the day", true, 0, 0, 0},
        {"more laps than the best", true, 3, 60000, 1},
        {"the same laps sooner", true, 4, 90000, 1},
        {"the same laps later", true, 4, 70000, 0},
        {"fewer laps than the best", true, 5, 90000, 0},
        {"no fastest time of the class", false, 3, 60000, -1},
    };
    int64_t At = 1000;
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        RaceRun.FtdIndex = Case.Ftd ? 1 : 0;
        RaceEntries->PbdLaps.SetValue(1, 1, Case.BestLaps);
        RaceEntries->PbdTime.SetValue(1, 1, Case.BestTime);
        Cars().Improving.SetValue(1, int32_t(-1));
        Cars().EstimateLaps.SetValue(1, 4);
        Cars().EstimateTime.SetValue(1, 80000);
        Key(1, At += 20000);
        EXPECT_EQ(Cars().Improving.GetValue(1), Case.Improving);
    }
}

TEST_F(LapRegistrationTest, DriverCommentsGoToTheGridAndAreSpokenForTheCarThatPassed)
{
    LivePreferences->ShowDriverCommentsInRace = true;
    LivePreferences->CallRaceComments = true;
    // A track record of the next race that every car holds: no laps in the longest time.
    TScopedSeam Services(ResultsServices, MeetingLayerResultsServices());
    const int Row = OverallRaces->RacePointer.GetValue(OverallRaceNumber);
    TrackRecordClasses->SetValue(1, RaceData->Name.GetValue(Row));
    TrackRecordDurations->SetValue(1, int32_t(GetRaceTime(OverallRaceNumber, 0)));
    TrackRecordLaps->SetValue(1, 0);
    TrackRecordTimes->SetValue(1, 999999);
    TrackRecordsLoaded = true;
    Start(0);
    Key(2, 1000);
    TrackRecordsLoaded = false;
    EXPECT_EQ(Grid()->Cells(11, RowOf(2) + 1), QStringLiteral(" Track Record")) << "the grid's text";
    EXPECT_EQ(Grid()->Cells(11, RowOf(1) + 1), QStringLiteral(" Track Record")) << "every car's grid text";
    EXPECT_EQ(RaceArrays->LastComments.GetValue(2), QStringLiteral(" track record")) << "the spoken text";
    for (int Car : {1, 3, 4, 5, 6})
        EXPECT_TRUE(RaceArrays->LastComments.GetValue(Car).isEmpty()) << "spoken for the car that passed only: " << Car;
}

TEST_F(LapRegistrationTest, RaceGridCellsAreDrawnByTheirCarAndColumn)
{
    LivePreferences->StrGridShadeSecondRows = true;
    LivePreferences->RaceLargerFontSize = 150;
    LivePreferences->MultipleMonitorsSimpleFont = 200;
    Start(0);
    Key(1, 1000);
    Key(2, 1500);
    ASSERT_EQ(Cars().RacePosition.GetValue(1), 1);
    Cars().Improving.SetValue(1, 1);
    Cars().Finished.SetValue(2, QLatin1Char('N'));
    TtvStringGrid& G = *Grid();
    G.SetShadeEvenSecondRows(true);
    QPalette Style;
    Style.setColor(QPalette::Base, Qt::white);
    Style.setColor(QPalette::Text, Qt::black);
    Style.setColor(QPalette::Dark, Qt::darkGray);
    Style.setColor(QPalette::Highlight, Qt::blue);
    Style.setColor(QPalette::HighlightedText, Qt::yellow);
    const double Base = 10;  // the main window's size; the race grid is 150 % of it
    // Shaded rows stay light so that their dark text reads; alerts are a deep red.
    const QColor Shaded = ProgramColour::ShadedRow;
    const QColor Alert = ProgramColour::AlertText;
    struct TCase {
        const char* Name;
        int Row;
        int Col;
        bool Simple;
        QColor Brush;
        QColor Font;
        double Size;
    };
    const TCase Cases[] = {
        {"first pair shaded", 1, 9, false, Shaded, Qt::black, 15},
        {"second pair plain", 3, 9, false, Qt::white, Qt::black, 15},
        {"position", 1, 0, false, Shaded, Alert, 18},
        {"car of a driver", 3, 2, false, Qt::white, Alert, 19},
        {"improving", 1, 4, false, Shaded, Alert, 15},
        {"not improving", 3, 4, false, Qt::white, Qt::black, 15},
        {"a car not running", 4, 4, false, Qt::blue, Qt::yellow, 15},
        {"laps", 3, 5, false, Qt::white, Alert, 19},
        {"estimated laps", 4, 5, false, Qt::white, Qt::black, 17},
        {"gaps", 3, 8, false, Qt::white, Alert, 15},
        {"simple screen: no size changes", 1, 5, true, Qt::white, Alert, 20},
        {"simple screen shades even rows", 2, 9, true, Shaded, Qt::black, 20},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TRaceCellLook Look = RaceGridCellLook(Case.Row, Case.Col, G, Case.Simple, Style, Base);
        EXPECT_EQ(Look.Brush, Case.Brush);
        EXPECT_EQ(Look.Font, Case.Font);
        EXPECT_DOUBLE_EQ(Look.Size, Case.Size);
    }
    // The lower row's transponder at the grid's own size, as the texts around it.
    EXPECT_DOUBLE_EQ(RaceGridCellLook(2, 1, G, false, Style, Base).Size, 15);
}

TEST_F(LapRegistrationTest, TheFurtherMonitorsGetTheRaceGridsRows)
{
    LivePreferences->MultipleMonitorsSimpleRace = true;
    LivePreferences->MultipleMonitorsNormalRace = true;
    Start(0);
    Key(1, 1000);
    ASSERT_TRUE(MultipleMonitorsSimpleRaceForm);
    ASSERT_TRUE(MultipleMonitorsNormalRaceForm);
    // One row a position on the simple screen, the whole grid on the normal one.
    const int First = RowOf(1);
    const TtvStringGrid& Simple = *MultipleMonitorsSimpleRaceForm->RaceGrid();
    EXPECT_EQ(Simple.RowCount(), 7);
    EXPECT_EQ(Simple.Cells(4, (First + 1) / 2), Grid()->Cells(4, First));
    EXPECT_EQ(Simple.Cells(5, (First + 1) / 2), Grid()->Cells(5, First));
    // (The copy writes an empty cell as a blank.)
    const TtvStringGrid& Normal = *MultipleMonitorsNormalRaceForm->RaceGrid();
    ASSERT_EQ(Normal.RowCount(), Grid()->RowCount());
    for (int GridRow = 0; GridRow < Grid()->RowCount(); ++GridRow)
        for (int Col = 0; Col < 12; ++Col)
            EXPECT_EQ(Normal.Cells(Col, GridRow).trimmed(), Grid()->Cells(Col, GridRow).trimmed()) << Col << "," << GridRow;
    CloseMultipleMonitorRaceScreens();

    TtvStringGrid& G = *Grid();
    for (int Col = 0; Col < 12; ++Col) {
        G.SetCells(Col, 3, QStringLiteral("u%1").arg(Col));
        G.SetCells(Col, 4, QStringLiteral("l%1").arg(Col));
    }
    G.SetCells(7, 3, QStringLiteral("20.100 (9.000)"));
    const QStringList Row = SimpleMonitorRow(RunRaceForm->RaceCells(), 2);
    EXPECT_EQ(Row, (QStringList{"u0", "", "u2", "u3", "u4", "u5", "u6", "20.100 ", "l7", "l8", "", "u11"}));
}

TEST(RaceGridRowHeightsRule, TheHeadingHoldsItsLinesAndTheRowsScale)
{
    struct TCase {
        const char* Name;
        int Default, Percent, Spacing, Lines;
        int Heading, Row;
    };
    const TCase Cases[] = {
        {"two lines fit twice the default", 18, 100, 15, 2, 36, 18},
        {"a larger font scales the rows only", 18, 150, 15, 2, 36, 27},
        {"tall lines outgrow twice the default", 18, 100, 20, 2, 44, 18},
        {"a third line", 18, 100, 15, 3, 49, 18},
        {"rounded to the nearest pixel", 22, 133, 15, 2, 44, 29},
    };
    for (const TCase& Case : Cases) {
        const TRaceGridRowHeights Heights = RaceGridRowHeights(Case.Default, Case.Percent, Case.Spacing, Case.Lines);
        EXPECT_EQ(Heights.Heading, Case.Heading) << Case.Name;
        EXPECT_EQ(Heights.Row, Case.Row) << Case.Name;
    }
    EXPECT_EQ(HeadingLineCount({}), 2);
    EXPECT_EQ(HeadingLineCount({QStringLiteral("Pos"), QStringLiteral("Last Lap\n(Sector)")}), 2);
    EXPECT_EQ(HeadingLineCount({QStringLiteral("a\nb\nc")}), 3);
}

// The time takes the largest size that fits the panel both ways: a size that overfilled it made
// the panel grow under it, tick after tick, and a time wider than the panel lost its first digit.
TEST(RaceGridRowHeightsRule, TheRemainingTimeTakesTheLargestSizeThatFitsThePanel)
{
    const auto Text = [](int Size) { return QSize(3 * Size, 2 * Size); };
    struct TCase {
        QSize Panel;
        int Size;
    };
    const TCase Cases[] = {
        {{200, 40}, 20},  // as tall as the panel, not a point more
        {{200, 41}, 20},
        {{45, 40}, 15},   // the width holds it first: the whole time fits
        {{200, 17}, 9},   // never below 9, even where 9 is too large
        {{0, 0}, 9},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(RemainingTimeFontSize(Case.Panel, Text), Case.Size) << Case.Panel.width() << "x" << Case.Panel.height();
    EXPECT_EQ(RemainingTimeFontSize({100, 100}, [](int) { return QSize(); }), 2000);  // a text without size stops
}

TEST_F(LapRegistrationTest, TheSplitLapsPanelCanShowTheRemainingTimeSizedToIt)
{
    Start(0);
    TRunRaceFormTestAccess Screen(RunRaceForm.data());
    QWidget* Panel = Screen.RunRaceSplitLapsPanel();
    QLabel* Label = Screen.RemainingTimeLabel();
    Panel->setFixedHeight(90);
    Panel->setVisible(true);
    RunRaceForm->resize(900, 600);
    RunRaceForm->show();
    RunRaceForm->ShowRemainingTimeInSplitLapsPanel();
    EXPECT_EQ(Label->parentWidget(), Panel);
    EXPECT_TRUE(Label->text().isEmpty());
    EXPECT_TRUE(RunRaceForm->SplitLapsGrid()->isHidden());

    const auto SizeFor = [Label, Panel](const QString& Text, int Height) {
        QFont Font = Label->font();
        return RemainingTimeFontSize(QSize(Panel->contentsRect().width(), Height), [&](int Points) {
            Font.setPointSize(Points);
            return QSize(QFontMetrics(Font).horizontalAdvance(Text), QFontMetrics(Font).height());
        });
    };
    // Sized on "5" when it moved; a resize of the panel sizes the time it shows now.
    EXPECT_EQ(Label->font().pointSize(), SizeFor(QStringLiteral("5"), 90));
    RunRaceForm->ShowTimeLabels(QStringLiteral("1:00"), QStringLiteral("4:59"));
    Panel->setFixedHeight(140);
    QCoreApplication::processEvents();
    EXPECT_EQ(Label->font().pointSize(), SizeFor(QStringLiteral("4:59"), 140));
    EXPECT_GT(Label->font().pointSize(), 9);
}

TEST_F(LapRegistrationTest, PictureOfARaceMidRace)
{
    const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_RACE_MID_TEST");
    if (GrabFile.isEmpty())
        GTEST_SKIP() << "no picture asked for";
    LivePreferences->CloseInRace1 = 2;
    LivePreferences->StrGridShadeSecondRows = true;
    Start(0);
    int64_t At = 1000;
    for (int Lap = 0; Lap < 6; ++Lap)
        for (int Car = 1; Car <= 6; ++Car)
            if (Car != 6 || Lap % 2 == 0)
                Key(Car, At += 2500 + Car * 150 + Lap * 40);
    Cars().Improving.SetValue(2, 1);
    RunRaceForm->resize(1200, 720);
    RunRaceForm->show();
    QTest::qWait(300);
    EXPECT_TRUE(RunRaceForm->grab().save(GrabFile));
}

} // namespace

namespace {

// The race screen as the operator reads it mid-race: every heading line fits its column, the
// open band's frequency is not cut, and the estimated lap markers run down a strip beside the
// cars, each at its share of the lap, none on top of the grid.
TEST_F(LapRegistrationTest, TheScreenShowsItsHeadingsWholeAndTheLapMarkersBesideTheCars)
{
    LivePreferences->EstimatedNextLapPosition = true;
    Start(0);
    RunRaceForm->show();
    QCoreApplication::processEvents();
    TRunRaceFormTestAccess Screen(RunRaceForm.data());
    TtvStringGrid* Cells = Grid();
    const QFontMetrics Metrics(Cells->font());
    for (int Col = 0; Col < Cells->ColCount(); ++Col)
        for (const QString& Line : Cells->Cells(Col, 0).split(QLatin1Char('\r'), Qt::SkipEmptyParts))
            EXPECT_GT(Cells->ColWidths(Col), Metrics.horizontalAdvance(Line)) << qPrintable(Line);
    const int Frequency = 9;
    EXPECT_EQ(Cells->Cells(Frequency, 0), QStringLiteral("Frequency"));
    EXPECT_GT(Cells->ColWidths(Frequency), Metrics.horizontalAdvance(QStringLiteral("2.4Ghz Open")));

    QWidget* Strip = Screen.CurrentLapPanel();
    ASSERT_TRUE(Strip->isVisible());
    const QRect StripArea(Strip->mapTo(RunRaceForm.data(), QPoint(0, 0)), Strip->size());
    const QRect GridArea(Cells->mapTo(RunRaceForm.data(), QPoint(0, 0)), Cells->size());
    EXPECT_FALSE(StripArea.intersects(GridArea));
    EXPECT_LE(StripArea.right(), GridArea.left());
    EXPECT_GE(Strip->height(), GridArea.height() / 2);
    const double Fractions[] = {0.0, 0.25, 0.5, 0.75, -1.0, 0.1};
    for (int Car = 1; Car <= 6; ++Car)
        RaceArrays->EstimatedLapFraction.SetValue(Car, Fractions[Car - 1]);
    RunRaceForm->PlaceEstimateLabels();
    const QList<QLabel*>& Markers = Screen.EstimatedLapLabels();
    ASSERT_EQ(Markers.size(), 6);
    for (int Car = 1; Car <= 6; ++Car) {
        QLabel* Marker = Markers[Car - 1];
        EXPECT_EQ(Marker->text(), QString::number(Car));
        // The whole number shows across the strip.
        EXPECT_EQ(Marker->x(), 0);
        EXPECT_EQ(Marker->width(), Strip->width());
        EXPECT_GE(Marker->width(), QFontMetrics(Marker->font()).horizontalAdvance(Marker->text()));
        if (Fractions[Car - 1] < 0) {
            EXPECT_LT(Marker->y() + Marker->height(), 1) << "not placed yet";
        }
    }
    // Each at its share of the lap where that place is free: cars 1 and 6 (0 and a tenth) stack,
    // in that order, one under the other.
    for (const int Car : {2, 3, 4})
        EXPECT_EQ(Markers[Car - 1]->y(), int(std::lround(Strip->height() * Fractions[Car - 1]))) << Car;
    EXPECT_EQ(Markers[0]->y(), 0);
    EXPECT_GE(Markers[5]->y(), Markers[0]->y() + Markers[0]->height());
    EXPECT_LE(Markers[5]->y() + Markers[5]->height(), Markers[1]->y());
}

// The estimated-lap markers down the strip: each as near its own place as the others let it, in
// the order of their places, never one on another, inside the strip while they fit.
TEST(LapMarkerStacking, MarkersStackInTheirOrderAndStayInTheStrip)
{
    struct TCase {
        const char* Name;
        std::vector<int> Wanted;
        std::vector<int> Tops;
    };
    // Markers 10 high in a strip 100 high.
    const TCase Cases[] = {
        {"apart", {0, 30, 60}, {0, 30, 60}},
        {"two at one place", {40, 40, 80}, {40, 50, 80}},
        {"a bunch pushes the next on", {20, 25, 28, 40}, {20, 30, 40, 50}},
        {"at the bottom they stack upwards", {95, 99, 100}, {70, 80, 90}},
        {"order by place, not by car", {50, 10, 50}, {50, 10, 60}},
        {"none", {}, {}},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(StackedLapMarkerTops(Case.Wanted, 10, 100), Case.Tops) << Case.Name;
}

} // namespace
