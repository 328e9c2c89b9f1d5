/*
 * Drives an open practice on the race screen and checks what its class windows, each-lap grid and
 * lap page show. The fixture starts the practice, puts names and classes into the tables of the
 * running race, then sets the race time by hand and passes a car through RaceSession, after which
 * the tests read the cells back from the form. Preferences that shape the screen are set before
 * Start. The rental kart tests add purchased minutes to a car, and one of them also moves the test
 * clock and ticks the session.
 */
#include "race/PracticeGrids.h"
#include "kit/tvColours.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvClock.h"
#include "kit/tvDateTime.h"
#include "kit/tvSpeech.h"
#include "kit/tvStringGrid.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "output/PrintSettings.h"
#include "platform/WindowMessages.h"
#include "race/LapRegistration.h"
#include "race/RaceGridRefresh.h"
#include "race/RaceSession.h"
#include "race/PracticeLapPage.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"

#include "RaceScreenTest.h"
#include "RunRaceFormTestAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace {

// An open practice on the race screen, laps keyed in at race times set by hand; each car is
// given its name and class as the passing intake would.
class PracticeGridsTest : public TRaceScreenTest {
protected:
    void SetUp() override
    {
        TRaceScreenTest::SetUp();
        LivePreferences->MaximumCarsInRace = 6;
        LivePreferences->RaceInputMethod = QLatin1Char('K');
        LivePreferences->CallLapDiscarded = false;
        LivePreferences->PracticeSearchEntries = true;
        // Status-bar lines go nowhere during a test. TearDown drops this seam before the base
        // class clears up.
        FStatusBar.emplace(StatusBarMessageRoutine, [](const QString&, const QString&) {});
    }
    void TearDown() override
    {
        FStatusBar.reset();
        SoundFree();
        TRaceScreenTest::TearDown();
    }

    void Start()
    {
        RunRaceInitLoad();
        RunRaceStart(QLatin1Char('P'), 0);
        // Set once the race is started and before the first passing, so that no keyed lap is
        // turned down as too short.
        MinimumLapTime = 0;
        ASSERT_TRUE(RaceRun.PracticeByClassDisplay);
        RunRaceForm->resize(1000, 700);
        // Calls recorded while the screen opened are dropped, so a test counts those of the
        // practice itself.
        Recorded.Clear();
    }
    TResizeRunRaceDriver& Cars() const { return *CurrentRunRace->Drivers[0]; }

    void Enter(int Car, const QString& Name, const QString& Class)
    {
        Cars().Name.SetValue(Car, Name);
        Cars().PracticeClass.SetValue(Car, Class);
        Cars().CarWithDriver.SetValue(Car, QLatin1Char('T'));
    }
    // The crossing time is given through RaceElap, which is why it is set before the passing.
    // Key(1, 1000) followed by Key(1, 21000) makes a lap of 20 seconds.
    void Key(int Car, int64_t Elapsed)
    {
        CurrentRunRace->RaceElap = Elapsed;
        RaceSession().Passing(Car, 0, 0, 0, QLatin1Char(' '), 0, 0, 0, 0);
    }
    // Cars 1 onwards, one a class, each with two laps.
    void RunClasses(const QStringList& Classes)
    {
        for (int i = 0; i < Classes.size(); ++i) {
            RaceData->Name.SetValue(i + 1, Classes[i]);
            Enter(i + 1, QStringLiteral("Driver %1").arg(i + 1), Classes[i]);
        }
        // Each car crosses twice, 20000 ms apart, which counts as one lap: car 2 at 1001 and
        // 21001. A car makes both crossings before the next one begins, so the race time steps
        // back from 21000 to 1001 between cars.
        for (int i = 0; i < Classes.size(); ++i) {
            Key(i + 1, 1000 + i);
            Key(i + 1, 21000 + i);
        }
    }

    const TScopedTestClock Clock{QDateTime(QDate(2018, 6, 3), QTime(14, 5))};
    TRecordedCalls Recorded;

private:
    std::optional<TScopedSeam<TStatusBarMessageRoutine>> FStatusBar;
};

// With two windows allowed and three classes, the third window is still made and headed but not
// shown. Row 0 of a class grid holds the headings, so Driver 1 stands in row 1, with place 1 and
// one lap.
TEST_F(PracticeGridsTest, ClassesBeyondTheNumberShownGetAHiddenWindow)
{
    LivePreferences->PracticeNumberClasses = 2;
    Start();
    RunClasses({"A", "B", "C"});
    EXPECT_EQ(RaceArrays->PracticeClasses, QStringList({"A", "B", "C"}));
    ASSERT_EQ(RunRaceForm->PracticeClassWindowCount(), 3);
    EXPECT_TRUE(RunRaceForm->PracticeClassWindowShown(0));
    EXPECT_TRUE(RunRaceForm->PracticeClassWindowShown(1));
    EXPECT_FALSE(RunRaceForm->PracticeClassWindowShown(2));
    EXPECT_EQ(RunRaceForm->PracticeClassHeading(2), QStringLiteral("C"));
    TtvStringGrid* A = RunRaceForm->PracticeClassGrid(0);
    EXPECT_EQ(A->Cells(0, 1), QStringLiteral("1"));
    EXPECT_EQ(A->Cells(1, 1), QStringLiteral("Driver 1"));
    EXPECT_EQ(A->Cells(2, 1), QStringLiteral("1"));
    EXPECT_EQ(Recorded.Count(QStringLiteral("SavePracticeSession")), 0);
}

TEST_F(PracticeGridsTest, AClassHiddenFromPracticeHasNoWindowShown)
{
    Start();
    // The flag belongs to row 1 of the class table, whatever its name; RunClasses then names that
    // row A.
    RaceData->ShowInPractice.SetValue(1, false);
    RunClasses({"A", "B"});
    EXPECT_FALSE(RunRaceForm->PracticeClassWindowShown(0));
    EXPECT_TRUE(RunRaceForm->PracticeClassWindowShown(1));
}

// Half the windows, rounded down, fill the left column from slot 0. The rest go on the right, and
// with an odd count the middle window takes the last slot there: of five, windows 0 and 1 are
// left, 3 and 4 are right in slots 0 and 1, and window 2 is right in slot 2. A single class is its
// own middle window and gets slot 0 on the right.
TEST_F(PracticeGridsTest, WindowsFillTwoColumns)
{
    struct TCase {
        int Classes;
        int Window;
        bool Right;
        int Slot;
    };
    const TCase Cases[] = {{6, 0, false, 0}, {6, 2, false, 2}, {6, 3, true, 0}, {6, 5, true, 2},
                           {5, 0, false, 0}, {5, 1, false, 1}, {5, 2, true, 2}, {5, 3, true, 0},
                           {5, 4, true, 1}, {1, 0, true, 0}};
    for (const TCase& Case : Cases) {
        const TPracticeWindowPlace Place = PracticeWindowPlace(Case.Window, Case.Classes);
        EXPECT_EQ(Place.RightColumn, Case.Right) << Case.Classes << "/" << Case.Window;
        EXPECT_EQ(Place.Slot, Case.Slot) << Case.Classes << "/" << Case.Window;
    }

    // The windows of a six-class practice where the table puts them.
    LivePreferences->PracticeNumberClasses = 6;
    Start();
    RunClasses({"A", "B", "C", "D", "E", "F"});
    EXPECT_FALSE(RunRaceForm->PracticeClassWindowOnRight(2));
    EXPECT_TRUE(RunRaceForm->PracticeClassWindowOnRight(3));
    EXPECT_LT(RunRaceForm->PracticeClassWindowTop(0), RunRaceForm->PracticeClassWindowTop(1));
    EXPECT_EQ(RunRaceForm->PracticeClassWindowTop(0), RunRaceForm->PracticeClassWindowTop(3));
}

TEST_F(PracticeGridsTest, AnEliminatedCarShowsItsNumberInBrackets)
{
    Start();
    RunClasses({"A"});
    Enter(2, QStringLiteral("Out Early"), QStringLiteral("A"));
    // The 3 shown in brackets is the value put here and not the car's place in the grid, which is
    // second: its lap of 28.5 seconds is slower than Driver 1's 20.
    Cars().Removed.SetValue(2, 3);
    Key(2, 1500);
    Key(2, 30000);
    TtvStringGrid* A = RunRaceForm->PracticeClassGrid(0);
    EXPECT_EQ(A->Cells(0, 2), QStringLiteral("(3)"));
    EXPECT_EQ(A->Cells(1, 2), QStringLiteral("Out Early"));
}

// The bought time runs from the kart's first crossing, at 1000. At 603000 the kart has run 602
// seconds, past its 600, and shows as out of time; at 662000 it has run 661, past the extra minute
// of GoKartLeaveDisplay as well, and is finished.
TEST_F(PracticeGridsTest, ARentalKartWhoseTimeIsOverShowsFinished)
{
    LivePreferences->OptionsGoKartRental = true;
    LivePreferences->GoKartLeaveDisplay = 1;
    Start();
    Enter(1, QStringLiteral("Kart 1"), QStringLiteral("Karts"));
    Cars().PracticeDurationGoKart.SetValue(1, 10);
    Key(1, 1000);
    Key(1, 60000);
    TtvStringGrid* Karts = RunRaceForm->PracticeClassGrid(0);
    ASSERT_EQ(Karts->ColCount(), 7);
    EXPECT_EQ(Karts->Cells(5, 0), QStringLiteral("Running Time"));
    EXPECT_EQ(Karts->Cells(6, 0), QStringLiteral("Purchased Time"));
    EXPECT_NE(Karts->Cells(5, 1), QStringLiteral("Finished"));
    // Its ten minutes are up; it stays shown for one more, its time left saying so.
    Key(1, 10 * 60000 + 3000);
    EXPECT_EQ(Karts->Cells(6, 1), QStringLiteral("Time Up"));
    EXPECT_NE(Karts->Cells(5, 1), QStringLiteral("Finished"));
    Key(1, 11 * 60000 + 2000);
    EXPECT_EQ(Karts->Cells(5, 1), QStringLiteral("Finished"));
    EXPECT_EQ(Karts->Cells(6, 1), QStringLiteral("Finished"));
    EXPECT_EQ(Cars().Finished.GetValue(1), QLatin1Char('O'));
}

// The averages are put in by hand, 25 seconds against 30, and the test checks that the call for
// them was made. Kart 1 has two laps to kart 2's one, so an order by laps would put it first and
// fail.
TEST_F(PracticeGridsTest, RentalKartsRankByTheirAverageLap)
{
    LivePreferences->OptionsGoKartRental = true;
    Start();
    Enter(1, QStringLiteral("Kart 1"), QStringLiteral("Karts"));
    Enter(2, QStringLiteral("Kart 2"), QStringLiteral("Karts"));
    for (int Car : {1, 2})
        Cars().PracticeDurationGoKart.SetValue(Car, 10);
    // Kart 1 has more laps, kart 2 the better average.
    Cars().AvgeLap.SetValue(1, 30000);
    Cars().AvgeLap.SetValue(2, 25000);
    Key(1, 1000);
    Key(2, 2000);
    Key(1, 31000);
    Key(1, 61000);
    Key(2, 27000);
    EXPECT_GE(Recorded.Count(QStringLiteral("GetAverageAndSuspectLaps")), 1);
    TtvStringGrid* Karts = RunRaceForm->PracticeClassGrid(0);
    EXPECT_EQ(Karts->Cells(1, 1), QStringLiteral("Kart 2"));
    EXPECT_EQ(Karts->Cells(1, 2), QStringLiteral("Kart 1"));
}

// Bob bought two minutes, Alice ten; Alice has more laps, Bob ranks first by his average.
// Whatever the order, each row's running and purchased time is its own kart's, through the
// tick too, and only Bob is timed out.
TEST_F(PracticeGridsTest, EachRentalKartsRowKeepsItsOwnPurchasedTime)
{
    LivePreferences->OptionsGoKartRental = true;
    LivePreferences->GoKartLeaveDisplay = 0;
    Start();
    Enter(1, QStringLiteral("Alice"), QStringLiteral("Karts"));
    Enter(2, QStringLiteral("Bob"), QStringLiteral("Karts"));
    Cars().PracticeDurationGoKart.SetValue(1, 10);
    Cars().PracticeDurationGoKart.SetValue(2, 2);
    Key(1, 1000);
    Key(2, 2000);
    Key(2, 27000);
    Key(1, 31000);
    Key(1, 61000);
    TtvStringGrid* Karts = RunRaceForm->PracticeClassGrid(0);
    ASSERT_EQ(Karts->Cells(1, 1), QStringLiteral("Bob"));
    ASSERT_EQ(Karts->Cells(1, 2), QStringLiteral("Alice"));
    // The tick at a race time of At.
    const TTimeStamp Began = RaceStartTime;
    // Key changes RaceElap but not the clock, so the tick moves the clock by what is still missing
    // to At: after a tick at 65000, one at 125000 adds 60000.
    auto TickAt = [Began](int64_t At) {
        AdvanceClockForTest(At - TimeStampDiff(Began, TimeStampNow()));
        // The race grid redrawn first ranks the karts by their laps.
        RunRaceRefreshScreen(0);
        RaceSession().Tick();
        RaceSession().Tick();
    };
    // Running time counts from each kart's first crossing: Bob's at 2000 gives 1m3s of his two
    // minutes, leaving 0m57s, and Alice's at 1000 gives 1m4s of her ten, leaving 8m56s. If the
    // rows swapped purchased times, both remainders would be wrong.
    TickAt(65000);
    ASSERT_EQ(Karts->Cells(1, 1), QStringLiteral("Bob"));
    EXPECT_EQ(Karts->Cells(5, 1), QStringLiteral("1m3s"));
    EXPECT_EQ(Karts->Cells(6, 1), QStringLiteral("0m57s"));
    EXPECT_EQ(Karts->Cells(5, 2), QStringLiteral("1m4s"));
    EXPECT_EQ(Karts->Cells(6, 2), QStringLiteral("8m56s"));
    // Past Bob's minutes: Bob is finished, Alice is not, and her next lap counts.
    TickAt(125000);
    EXPECT_EQ(Cars().Finished.GetValue(2), QLatin1Char('O'));
    EXPECT_NE(Cars().Finished.GetValue(1), QLatin1Char('O'));
    ASSERT_EQ(Karts->Cells(1, 1), QStringLiteral("Bob"));
    EXPECT_EQ(Karts->Cells(6, 1), QStringLiteral("Finished"));
    EXPECT_EQ(Karts->Cells(6, 2), QStringLiteral("7m56s"));
    const int Laps = Cars().LapsDone.GetValue(1);
    Key(1, CurrentRunRace->RaceElap);
    EXPECT_EQ(Cars().LapsDone.GetValue(1), Laps + 1);
}

// The cell colour handler is called directly for the heading row and a car's row. Colour goes in
// as black, so row 1 has to come back unchanged while row 0 turns to the alert colour.
TEST_F(PracticeGridsTest, ClassGridHeadingsAreRed)
{
    Start();
    RunClasses({"A"});
    TtvStringGrid* Grid = RunRaceForm->PracticeClassGrid(0);
    ASSERT_TRUE(Grid->OnGetCellColor);
    for (int Row : {0, 1}) {
        QBrush Brush;
        QFont Font;
        QColor Colour(Qt::black);
        QChar Style;
        Grid->OnGetCellColor(Grid, Row, 1, 0, Brush, Font, Colour, Style);
        EXPECT_EQ(Colour, Row == 0 ? ProgramColour::AlertText : QColor(Qt::black)) << Row;
    }
}

TEST_F(PracticeGridsTest, ColumnWidthsAreSharedByEveryClassGrid)
{
    Start();
    RunClasses({"A", "B", "C"});
    TtvStringGrid* B = RunRaceForm->PracticeClassGrid(1);
    B->SetColWidths(1, 140);
    // The message carries the grid whose widths the others take over. It is only queued here;
    // sendPostedEvents delivers it at once, without running an event loop.
    PostMessage(RunRaceForm.data(), WM_SYNC_PRACTICE_COLUMNS, reinterpret_cast<qintptr>(B), 0);
    QCoreApplication::sendPostedEvents(RunRaceForm.data());
    EXPECT_EQ(RunRaceForm->PracticeClassGrid(0)->ColWidths(1), 140);
    EXPECT_EQ(RunRaceForm->PracticeClassGrid(2)->ColWidths(1), 140);
}

// Two cars crossing twice give four rows, and a first crossing has a row of its own. Driver 2
// crossed last, so rows 1 and 2 are that car's, Driver 1 follows from row 3, and row 5 is empty.
TEST_F(PracticeGridsTest, TheEachLapGridShowsTheNewestLapFirst)
{
    Start();
    RunClasses({"A", "B"});
    TtvStringGrid* EachLap = RunRaceForm->EachLapGrid();
    EXPECT_EQ(EachLap->Cells(0, 1), QStringLiteral("Driver 2"));
    EXPECT_EQ(EachLap->Cells(1, 1), QStringLiteral("B"));
    EXPECT_EQ(EachLap->Cells(0, 2), QStringLiteral("Driver 2"));
    EXPECT_EQ(EachLap->Cells(0, 3), QStringLiteral("Driver 1"));
    EXPECT_EQ(EachLap->Cells(1, 3), QStringLiteral("A"));
    EXPECT_TRUE(EachLap->Cells(0, 5).isEmpty());
}

TEST_F(PracticeGridsTest, TheLapPageEscapesNamesAndReachesTheLocalNetworkFolder)
{
    LivePreferences->HTMLviaLANUse = true;
    LivePreferences->HTMLPractice = QLatin1Char('A');
    const QString OldTemp = HTMLviaLANTemp;
    const QString OldFolder = HTMLviaLANFolder;
    HTMLviaLANTemp = Path(QStringLiteral("pages"));
    HTMLviaLANFolder = Path(QStringLiteral("lan"));
    QDir().mkpath(HTMLviaLANFolder);
    Start();
    RaceRun.PracticeSessionStamp = QStringLiteral("14:05");
    Enter(1, QStringLiteral("<b>Al</b>"), QStringLiteral("A"));
    for (int Lap = 0; Lap <= 9; ++Lap)
        Key(1, 1000 + Lap * 20000);
    // Ten passings leave a single file, so a page replaces the one before it, and no file with $$$
    // in its name remains. The driver's name holds a < that must not reach the file name either.
    const QStringList Pages = QDir(HTMLviaLANFolder).entryList(QDir::Files);
    ASSERT_EQ(Pages.size(), 1) << Pages.join(',').toStdString();
    EXPECT_FALSE(Pages[0].contains(QStringLiteral("$$$")));
    EXPECT_FALSE(Pages[0].contains(QLatin1Char('<')));
    const QString Page = QString::fromUtf8(ReadFileBytes(QDir(HTMLviaLANFolder).filePath(Pages[0])));
    EXPECT_TRUE(Page.contains(QStringLiteral("Lap Times: &lt;b&gt;Al&lt;/b&gt;")));
    EXPECT_FALSE(Page.contains(QStringLiteral("<b>Al")));
    // Laps 0 to 9: a row of eight and a row of two, the first shaded.
    EXPECT_EQ(Page.count(QStringLiteral("<TR>")), 2);
    // Section 0 is the text before the first row tag, so section 1 is the first row and section 2
    // the second.
    const QString FirstRow = Page.section(QStringLiteral("<TR>"), 1, 1);
    EXPECT_EQ(FirstRow.count(QStringLiteral("WIDTH=10")), PracticeLapsPerRow);
    EXPECT_TRUE(FirstRow.startsWith(QStringLiteral("<TD BGCOLOR=#")));
    EXPECT_TRUE(Page.section(QStringLiteral("<TR>"), 2, 2).startsWith(QStringLiteral("<TD>")));
    EXPECT_TRUE(Page.contains(QStringLiteral("<meta http-equiv=\"refresh\"")));
    HTMLviaLANTemp = OldTemp;
    HTMLviaLANFolder = OldFolder;
}

// Runs when the environment variable names a file to save the picture to; otherwise it is skipped.
TEST_F(PracticeGridsTest, PictureOfAPracticeWithThreeClasses)
{
    const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_PRACTICE_TEST");
    if (GrabFile.isEmpty())
        GTEST_SKIP() << "no picture asked for";
    Start();
    RunClasses({"Buggy", "Truggy", "Touring"});
    // A second car in Buggy gives that window two rows. Its lap of 19.5 seconds is shorter than
    // Driver 1's two of 20.
    Enter(4, QStringLiteral("Driver 4"), QStringLiteral("Buggy"));
    Key(4, 3000);
    Key(4, 22500);
    Key(1, 41000);
    RunRaceForm->show();
    QTest::qWait(300);
    EXPECT_TRUE(RunRaceForm->grab().save(GrabFile));
}

}  // namespace
