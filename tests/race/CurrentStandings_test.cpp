// The current standings window: heats stored by the real race result file writer in a temporary
// meeting folder and gathered between races, the running race's estimates put in during a race,
// the row marks and their colours, and the copy on a further monitor.
#include "kit/tvCommon.h"
#include "kit/tvColours.h"
#include "kit/tvLabel.h"
#include "kit/tvLog.h"
#include "kit/tvPanel.h"
#include "kit/tvStringGrid.h"
#include "kit/tvUtilities.h"
#include "meeting/MeetingEntries.h"
#include "meeting/MeetingResultsServices.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/WorkingTables.h"
#include "platform/GraphicsQt.h"
#include "progression/RaceResultFile.h"
#include "race/CurrentResultsForm.h"
#include "race/CurrentStandings.h"
#include "results/ResultsServices.h"
#include "results/StoredResults.h"
#include "kit/tvLayoutFile.h"
#include "model/MeetingStateTest.h"

#include <QCoreApplication>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

// A car as StoreHeat writes it to a result file. The name ties it to an entry, and a car with 0
// laps is still written, so a heat can hold a driver who crossed no line.
struct TCar {
    QString Name;
    int Laps = 0;
    // Race time at the last pass, in milliseconds. StoreHeat derives the passes before it.
    int TimeMs = 0;
    // Laps and seconds given by hand (a correction).
    int ManualLaps = 0;
    // Unlike TimeMs this is in seconds: 65.5 here is expected on the grid as Duration(65500).
    double ManualSeconds = 0;
};

// A row of the grid as the test reads it.
struct TShownRow {
    QString Position, Name, Result;
    // 0 for a driver not in the running race, 1 for one who is in it but stands on an earlier
    // result, 2 for one who stands on the estimate.
    int Mark = 0;
    bool operator==(const TShownRow&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TShownRow. Without it a failed comparison of rows would print raw bytes.
void PrintTo(const TShownRow& Row, std::ostream* Out)
{
    *Out << '{' << Row.Position.toStdString() << ',' << Row.Name.toStdString() << ',' << Row.Result.toStdString()
         << ',' << Row.Mark << '}';
}

// A car of the running race.
struct TEstimate {
    // Matched with the class's drivers regardless of case and of blanks around it; a name the
    // class doesn't hold adds no row.
    QString Name;
    int Laps = 0;
    // Milliseconds, while a handed-in heat result is in seconds: 301234 here compares with 301.234
    // there.
    int TimeMs = 0;
};

// One driver as a handed-in gathering gives him: his heat 1 result.
struct THanded {
    QString Name;
    // A driver given by name alone, such as Cy in the mark test, goes into the list with these two
    // defaults as his heat 1 result.
    int Laps = -1;
    double Seconds = 999999.0;
};

// Each test opens with a live standings window and no race running. The usual order is SetUpBuggy,
// then StoreHeat or HandGathering, then an update between races that gathers the base, and only
// then StartRace and a further update. Without that first update a race has no base to put its
// estimates in, and the grid stays empty.
class CurrentStandingsTest : public TMeetingStateTest {
protected:
    // The preferences, the services and the running state are set before SetupCurrentResults,
    // because with CurrentQualifyingList off that call creates no window at all.
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        SaveDirectory = Path(QStringLiteral("meeting"));
        QDir().mkpath(SaveDirectory);
        FServices.emplace(ResultsServices, MeetingLayerResultsServices());
        LivePreferences->MaximumCarsInRace = 10;
        LivePreferences->CurrentQualifyingList = true;
        RaceRunningState = RUNNING_NOTHING;
        SetupCurrentResults();
    }
    void TearDown() override
    {
        // The standings never ask or tell the operator anything.
        EXPECT_EQ(Dialogs.Texts(), QStringList{});
        // Both windows go before the services they may use are given back, and the events their
        // closing has queued run while the fixture still stands.
        ShutdownCurrentResults();
        ShutdownMultipleMonitorCurrentResults();
        QApplication::processEvents();
        RaceRunningState = RUNNING_NOTHING;
        // Ended by hand, ahead of the base class's TearDown. A gathering put in FHanded lasts
        // until the fixture object itself is destroyed.
        FServices.reset();
        TMeetingStateTest::TearDown();
    }

    // Writes a heat of class Buggy through the result file writer as file Number.
    static void StoreHeat(int Number, int Round, const std::vector<TCar>& Cars, int HeatRounds = 3,
                          QChar Group = QLatin1Char('A'))
    {
        // The race is filled in memory as the race program would leave it and then saved, so the
        // tests read back what the real writer produces. Number picks the file, Round is the heat
        // round stored inside it; in the two-group test files 1 and 2 both hold round 1.
        TResizeRunRace Race;
        Race.Name = QStringLiteral("Buggy");
        Race.Group = Group;
        Race.RndNo = uint8_t(Round);
        Race.TotRnds = uint8_t(HeatRounds);
        Race.Rtime = 5;
        Race.Time = QStringLiteral("14:05 03/06/2018");
        Race.FinalsStart = 1;
        Race.StMth = QChar(START_HEADS_UP);
        TResizeRunRaceDriver& D = *Race.Drivers[0];
        for (int Car = 1; Car <= int(Cars.size()); ++Car) {
            const TCar& C = Cars[size_t(Car - 1)];
            D.Name.SetValue(Car, C.Name);
            // Lap times are running totals, spread evenly, with the exact total on the last lap.
            // For 13 laps in 302000 ms the step is 302000 / 13 = 23230, so lap 12 gets 278760 and
            // lap 13 gets 302000, not the rounded 301990. With 0 laps the loop doesn't run, so
            // nothing is divided by zero.
            for (int Lap = 1; Lap <= C.Laps; ++Lap)
                D.RaceTimes.SetValue(Car, Lap, Lap == C.Laps ? C.TimeMs : C.TimeMs / C.Laps * Lap);
            // Closes the list right after the last pass; for a car with 0 laps the mark stands in
            // lap 1.
            D.RaceTimes.SetValue(Car, C.Laps + 1, TIMES_END_MARK);
            D.ManualLaps.SetValue(Car, C.ManualLaps);
            D.ManualTimes.SetValue(Car, C.ManualSeconds);
        }
        // Has to be set before the save, which is handed neither the folder nor the file number.
        AdjustResultFile = QDir(SaveDirectory).filePath(
            QStringLiteral("Race Result%1.dat").arg(NumberToFileCode(uint16_t(Number))));
        QString FileName;
        // ASSERT_TRUE needs a function returning void and leaves just this helper: after a failed
        // save the test is marked as failed but its body runs on.
        ASSERT_TRUE(SaveRaceResults(&Race, QChar(SAVE_RESAVE_ADJUST), FileName));
    }

    // Class Buggy in row 1 (and Truggy in row 2) with Ann, Bob and Cy; the running order holds
    // Rounds heat rounds of Buggy, then Truggy; the next race is NextRace.
    static void SetUpBuggy(int Rounds, int NextRace)
    {
        // The running order refers to classes by their row here, so race n points to row 1 for
        // Buggy and the race after the last heat to row 2 for Truggy. With Rounds = 3, races 1 to
        // 3 are Buggy's rounds 1 to 3 and race 4 is Truggy's round 1. Tests that need finals or a
        // second heat group overwrite these rows afterwards.
        RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
        RaceData->Group.SetValue(1, QLatin1Char('A'));
        RaceData->Name.SetValue(2, QStringLiteral("Truggy"));
        const QStringList Names = {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")};
        for (int Slot = 1; Slot <= Names.size(); ++Slot)
            RaceEntries->Name.SetValue(1, Slot, Names[Slot - 1]);
        RaceEntries->Name.SetValue(2, 1, QStringLiteral("Gus"));
        for (int n = 1; n <= Rounds; ++n) {
            OverallRaces->RacePointer.SetValue(n, 1);
            OverallRaces->RoundNo.SetValue(n, n);
        }
        OverallRaces->RacePointer.SetValue(Rounds + 1, 2);
        OverallRaces->RoundNo.SetValue(Rounds + 1, 1);
        // NextRace may lie past the running order: with Rounds = 2 there are three races, and 4
        // stands for a finished meeting.
        OverallRaceNumber = uint16_t(NextRace);
        MeetingDataLoaded = true;
    }

    // The running race's cars with their estimates.
    static void StartRace(const std::vector<TEstimate>& Cars)
    {
        TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
        // Cars of a race started earlier in the same test must not stay behind with their
        // estimates.
        D.Clear();
        for (int Car = 1; Car <= int(Cars.size()); ++Car) {
            D.Name.SetValue(Car, Cars[size_t(Car - 1)].Name);
            D.EstimateLaps.SetValue(Car, Cars[size_t(Car - 1)].Laps);
            D.EstimateTime.SetValue(Car, Cars[size_t(Car - 1)].TimeMs);
        }
        // From here on an update takes the base gathered before and puts the estimates in, instead
        // of gathering again.
        RaceRunningState = RUNNING_RACE;
    }

    // Hands the gathering Drivers (each with his heat 1 result) instead of reading files.
    void HandGathering(const std::vector<THanded>& Drivers)
    {
        // Drivers is captured by value because the seam calls the lambda long after this function
        // has returned; a reference would dangle by then.
        FHanded.emplace(StoredResultsSource, [Drivers](const char*, int Row, int, TResizeTempDriver& List,
                                                       TResizeMatchDriverInfo& Match) {
            // The caller's lists may still hold an earlier gathering, so both are emptied before
            // they are filled.
            List.Clear();
            Match.Clear();
            Match.Race = uint16_t(Row);
            for (int i = 1; i <= int(Drivers.size()); ++i) {
                const THanded& H = Drivers[size_t(i - 1)];
                List.DriverData.Name.SetValue(i, 1, H.Name);
                List.LapsRnd.SetValue(i, 1, H.Laps);
                List.TimesRnd.SetValue(i, 1, H.Seconds);
                // Every driver is given heat 1 as his one counted round. Tests that hand in
                // results run race 2, so the estimate goes into round 2 and has to compete with
                // this stored one.
                List.AggnOrgRnd.SetValue(i, 1, 1);
            }
            List.NoDrivers = uint16_t(Drivers.size());
            // The driver count is held in both structures and has to agree.
            Match.Drivers = uint16_t(Drivers.size());
            List.Aggns = 1;
            return true;
        });
    }

    static std::vector<TShownRow> Shown(TCurrentResultsForm* Form)
    {
        // Row 0 holds the headings. An empty grid still keeps one blank row below them, so the
        // result is then one row of empty texts, not an empty vector. Blanks at the ends are
        // trimmed, but those inside "13/  5m 0.100s" stay.
        std::vector<TShownRow> Rows;
        TtvStringGrid* Grid = Form->Grid();
        for (int Row = 1; Row < Grid->RowCount(); ++Row)
            Rows.push_back({Grid->Cells(0, Row).trimmed(), Grid->Cells(1, Row).trimmed(), Grid->Cells(2, Row).trimmed(),
                            Form->RowMark(Row)});
        return Rows;
    }
    static std::vector<TShownRow> Shown() { return Shown(CurrentResultsForm); }
    static int MarkOf(const QString& Name)
    {
        // Gives the first row of that name, so where a name is shown twice the tests compare whole
        // rows instead. The -1 for a name not shown keeps a missing driver from passing as an
        // unmarked one.
        for (const TShownRow& Row : Shown())
            if (Row.Name == Name)
                return Row.Mark;
        return -1;
    }
    static QString Duration(int Ms)
    {
        // Expected texts are built with the same formatter, so the tests don't repeat its layout.
        // One check, 300100 ms as "  5m 0.100s", pins the format itself.
        QString Text;
        FormatDuration(Ms, QLatin1Char('P'), Text);
        return Text;
    }

    // Optional, so that the replacement starts in SetUp and can be ended at a chosen moment in
    // TearDown.
    std::optional<TScopedSeam<TResultsServices>> FServices;
    // Empty unless a test hands in a gathering; otherwise the stored files are read. A second
    // emplace ends the first replacement before it sets the new one.
    std::optional<TScopedSeam<TStoredResultsSource>> FHanded;
};

TEST_F(CurrentStandingsTest, OpensDownTheRightEdgeWithItsHeadingsAndLegend)
{
    ASSERT_TRUE(CurrentResultsForm);
    TCurrentResultsForm* Form = CurrentResultsForm;
    const QRect WorkArea = CurrentScreenGeometry().WorkArea;
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Current Qualifying"));
    // The whole frame down the edge, from the work area's top to its bottom.
    const QRect Frame = Form->frameGeometry();
    // The width is that of the inside, while the edges below are those of the frame with its title
    // bar and borders. QRect's right() is the last column inside, so two columns of the work area
    // stay free beside the window.
    EXPECT_EQ(Form->width(), 200);
    EXPECT_EQ(Frame.right(), WorkArea.right() - 2);
    EXPECT_EQ(Frame.top(), WorkArea.top());
    EXPECT_EQ(Frame.bottom(), WorkArea.bottom());
    // The headings and one blank row: the grid doesn't shrink below that.
    EXPECT_EQ(Form->Grid()->RowCount(), 2);
    EXPECT_EQ(Form->Grid()->ColCount(), 3);
    EXPECT_EQ(Form->Grid()->Cells(0, 0), QStringLiteral("Pos"));
    EXPECT_EQ(Form->Grid()->Cells(1, 0), QStringLiteral("Driver Name"));
    EXPECT_EQ(Form->InRaceLegend()->text(), QStringLiteral("In this Race"));
    EXPECT_EQ(Form->InRaceLegend()->ShownFontColour(), ProgramColour::AlertText);
    EXPECT_EQ(Form->InRaceLegend()->BackgroundColour(), QColor(Qt::white));
    EXPECT_EQ(Form->EstimateLegend()->text(), QStringLiteral("Based on Estimate"));
    EXPECT_EQ(Form->EstimateLegendPanel()->palette().color(QPalette::Window), ColorToQColor(clHighlight));
    // The kept base exists as soon as the window does, while the working list is absent outside an
    // update.
    EXPECT_TRUE(StandingsDriversCopy && StandingsMatchCopy);
    EXPECT_FALSE(StandingsDrivers);
}

TEST_F(CurrentStandingsTest, ASavedPlaceWinsOverTheEdge)
{
    // The window made in SetUp has already taken its place, so it is closed and opened again once
    // the saved place can be read.
    ShutdownCurrentResults();
    SetIniFileName(Path(QStringLiteral("Components01.dat")));
    ASSERT_TRUE(EditLayoutFile([](TIniFile& Ini) {
        Ini.WriteInteger(FormsDataSection, QStringLiteral("CurrentResultsForm.TopX"), 40);
        Ini.WriteInteger(FormsDataSection, QStringLiteral("CurrentResultsForm.TopY"), 50);
        // The saved corners are inclusive: 40 to 279 is 240 wide and 50 to 449 is 400 high.
        Ini.WriteInteger(FormsDataSection, QStringLiteral("CurrentResultsForm.BottomX"), 279);
        Ini.WriteInteger(FormsDataSection, QStringLiteral("CurrentResultsForm.BottomY"), 449);
    }));
    SetupCurrentResults();
    ASSERT_TRUE(CurrentResultsForm);
    EXPECT_EQ(CurrentResultsForm->pos(), QPoint(40, 50));
    EXPECT_EQ(CurrentResultsForm->size(), QSize(240, 400));
    ShutdownCurrentResults();
    SetIniFileName(QString());
}

TEST_F(CurrentStandingsTest, NothingWithoutTheSettingOrTheWindow)
{
    ShutdownCurrentResults();
    LivePreferences->CurrentQualifyingList = false;
    SetupCurrentResults();
    EXPECT_FALSE(CurrentResultsForm);
    EXPECT_FALSE(StandingsDriversCopy);
    // Callers needn't check for the window: without one the update returns and doesn't leave the
    // active flag set.
    UpdateCurrentResults(false);
    EXPECT_FALSE(StandingsUpdateActive);
}

TEST_F(CurrentStandingsTest, NoEntriesThenMeetingFinishedThenTheClassOfRaceOne)
{
    // A leftover text in the grid shows that these states clear it and don't merely change the
    // class line.
    CurrentResultsForm->Grid()->SetCells(1, 1, QStringLiteral("left over"));
    UpdateCurrentResults(false);
    EXPECT_EQ(CurrentResultsForm->ClassText(), QStringLiteral("No entries made"));
    EXPECT_EQ(CurrentResultsForm->Grid()->Cells(1, 1), QString());

    SetUpBuggy(2, 4);  // past the running order
    CurrentResultsForm->Grid()->SetCells(1, 1, QStringLiteral("left over"));
    UpdateCurrentResults(false);
    EXPECT_EQ(CurrentResultsForm->ClassText(), QStringLiteral("Meeting Finished"));
    EXPECT_EQ(CurrentResultsForm->Grid()->Cells(1, 1), QString());

    // Race number 0, before the meeting has started, is treated as race 1, so the class of the
    // first race is shown with its three entries.
    OverallRaceNumber = 0;
    UpdateCurrentResults(false);
    EXPECT_EQ(CurrentResultsForm->ClassText(), QStringLiteral("Buggy"));
    EXPECT_EQ(CurrentResultsForm->windowTitle(), QStringLiteral("Current Qualifying"));
    EXPECT_EQ(Shown().size(), 3u);
}

TEST_F(CurrentStandingsTest, BeforeTheFirstStoredRaceTheClassStandsWithoutResults)
{
    SetUpBuggy(3, 1);
    UpdateCurrentResults(false);
    // Without a result nobody is ranked above another, so the drivers stand in the order of their
    // entries.
    const std::vector<TShownRow> Expected = {
        {QStringLiteral("1"), QStringLiteral("Ann"), QStringLiteral("DNS"), 0},
        {QStringLiteral("2"), QStringLiteral("Bob"), QStringLiteral("DNS"), 0},
        {QStringLiteral("3"), QStringLiteral("Cy"), QStringLiteral("DNS"), 0},
    };
    EXPECT_EQ(Shown(), Expected);

    // One estimate is enough to lift Cy from third to first, even though no heat has been stored
    // yet.
    StartRace({{QStringLiteral("Cy"), 5, 120000}});
    UpdateCurrentResults(false);
    EXPECT_EQ(Shown()[0], (TShownRow{QStringLiteral("1"), QStringLiteral("Cy"), QStringLiteral("5/") + Duration(120000), 2}));
}

TEST_F(CurrentStandingsTest, BetweenRacesLapsAndTimeWithDnsForNoRun)
{
    SetUpBuggy(3, 3);
    StoreHeat(1, 1, {{QStringLiteral("Ann"), 12, 301500}, {QStringLiteral("Bob"), 13, 302000}});
    StoreHeat(2, 2, {{QStringLiteral("Ann"), 13, 300100}, {QStringLiteral("Bob"), 12, 299000}});

    UpdateCurrentResults(false);

    // Each driver stands on his better heat, more laps first and then the shorter time. Ann's 13
    // laps come from round 2 and Bob's from round 1; with equal laps her 300100 ms beats his
    // 302000.
    const std::vector<TShownRow> Expected = {
        {QStringLiteral("1"), QStringLiteral("Ann"), QStringLiteral("13/") + Duration(300100), 0},
        {QStringLiteral("2"), QStringLiteral("Bob"), QStringLiteral("13/") + Duration(302000), 0},
        {QStringLiteral("3"), QStringLiteral("Cy"), QStringLiteral("DNS"), 0},
    };
    EXPECT_EQ(Shown(), Expected);
    EXPECT_EQ(CurrentResultsForm->Grid()->Cells(2, 0), QStringLiteral("Laps/Time"));
    EXPECT_EQ(CurrentResultsForm->ClassText(), QStringLiteral("Buggy"));
    EXPECT_EQ(Duration(300100), QStringLiteral("  5m 0.100s"));
    // The base is what was gathered, kept for the next race.
    ASSERT_TRUE(StandingsDriversCopy);
    // Cy counts too: a driver without any run is part of the base, otherwise his estimate would
    // find no place in a later race.
    EXPECT_EQ(StandingsDriversCopy->NoDrivers, 3);
    EXPECT_FALSE(StandingsUpdateActive);
}

// Dan, of heat group A, was also added to heat group C's race of the same round when its results
// were corrected (0 laps there): entered twice in his class, he stands once, with his best heat,
// and the entries read again at a restart give the same standings.
TEST_F(CurrentStandingsTest, ADriverInTwoHeatsStandsOnceWithHisBestAlsoAfterARestart)
{
    SetUpBuggy(1, 3);
    // Row 2 becomes a second heat group of the same class, so races 1 and 2 are both Buggy's round
    // 1 and the standings have to join the two groups.
    RaceData->Name.SetValue(2, QStringLiteral("Buggy"));
    RaceData->Group.SetValue(2, QLatin1Char('C'));
    RaceEntries->Name.SetValue(2, 1, QStringLiteral("Dee"));
    RaceEntries->Name.SetValue(2, 2, QStringLiteral("Gus"));
    RaceEntries->Name.SetValue(1, 4, QStringLiteral("Dan"));
    RaceEntries->Name.SetValue(2, 3, QStringLiteral("Dan"));
    OverallRaces->RacePointer.SetValue(2, 2);
    OverallRaces->RoundNo.SetValue(2, 1);
    OverallRaces->RacePointer.SetValue(3, 1);
    // Rounds above NumberOfHeatRounds are finals. The next race is thus Buggy's first final, and
    // both heats lie behind it.
    OverallRaces->RoundNo.SetValue(3, NumberOfHeatRounds + 1);
    StoreHeat(1, 1, {{QStringLiteral("Ann"), 8, 301500}, {QStringLiteral("Bob"), 6, 302000}, {QStringLiteral("Dan"), 7, 300000}});
    StoreHeat(2, 1, {{QStringLiteral("Dee"), 9, 300100}, {QStringLiteral("Gus"), 5, 300000}, {QStringLiteral("Dan"), 0, 0}},
              3, QLatin1Char('C'));

    UpdateCurrentResults(false);
    // Dan stands on his 7 laps from group A. His 0 laps in group C neither replace them nor give
    // him a second row.
    const std::vector<TShownRow> Expected = {
        {QStringLiteral("1"), QStringLiteral("Dee"), QStringLiteral("9/") + Duration(300100), 0},
        {QStringLiteral("2"), QStringLiteral("Ann"), QStringLiteral("8/") + Duration(301500), 0},
        {QStringLiteral("3"), QStringLiteral("Dan"), QStringLiteral("7/") + Duration(300000), 0},
        {QStringLiteral("4"), QStringLiteral("Bob"), QStringLiteral("6/") + Duration(302000), 0},
        {QStringLiteral("5"), QStringLiteral("Gus"), QStringLiteral("5/") + Duration(300000), 0},
        {QStringLiteral("6"), QStringLiteral("Cy"), QStringLiteral("DNS"), 0},
    };
    EXPECT_EQ(Shown(), Expected);

    // Read again as a restart reads them.
    ASSERT_TRUE(SaveEntries(false));
    ASSERT_TRUE(LoadEntries(false));
    // The double entry itself must survive saving and loading, otherwise the comparison after it
    // would prove nothing.
    EXPECT_EQ(RaceEntries->Name.GetValue(2, 3), QStringLiteral("Dan"));
    UpdateCurrentResults(false);
    EXPECT_EQ(Shown(), Expected);

    // Ranked by the combined heats he stands once too, the places running on without a gap.
    for (int Row = 1; Row <= 2; ++Row)
        RaceData->SortFinalsMethod.SetValue(Row, QLatin1Char('A'));
    UpdateCurrentResults(false);
    const std::vector<TShownRow> Combined = Shown();
    // Stops here if the number differs, since a missing or doubled driver would show first in the
    // row count.
    ASSERT_EQ(Combined.size(), Expected.size());
    for (size_t i = 0; i < Combined.size(); ++i) {
        EXPECT_EQ(Combined[i].Position, QString::number(i + 1));
        EXPECT_EQ(std::count_if(Combined.begin(), Combined.end(), [&](const TShownRow& Row) { return Row.Name == Combined[i].Name; }), 1)
            << Combined[i].Name.toStdString();
    }
}

// A driver who crossed no line but whose result was typed in (5 laps in 1:05.5) stands on that
// result, between the drivers with more and fewer laps, as every later reading of the file (a
// restart) gives it.
TEST_F(CurrentStandingsTest, AResultTypedForADriverWithoutLapsStandsOnIt)
{
    SetUpBuggy(3, 2);
    // Cy's file entry has no passes, just the typed 5 laps and 65.5 seconds.
    StoreHeat(1, 1, {{QStringLiteral("Ann"), 6, 301500}, {QStringLiteral("Bob"), 4, 302000}, {QStringLiteral("Cy"), 0, 0, 5, 65.5}});
    UpdateCurrentResults(false);
    const std::vector<TShownRow> Expected = {
        {QStringLiteral("1"), QStringLiteral("Ann"), QStringLiteral("6/") + Duration(301500), 0},
        {QStringLiteral("2"), QStringLiteral("Cy"), QStringLiteral("5/") + Duration(65500), 0},
        {QStringLiteral("3"), QStringLiteral("Bob"), QStringLiteral("4/") + Duration(302000), 0},
    };
    EXPECT_EQ(Shown(), Expected);
}

TEST_F(CurrentStandingsTest, HeadingsOnlyBetweenRacesLeavesTheGrid)
{
    SetUpBuggy(3, 3);
    StoreHeat(1, 1, {{QStringLiteral("Ann"), 12, 301500}});
    CurrentResultsForm->Grid()->SetCells(1, 1, QStringLiteral("kept"));
    // With true and no race running just the headings are renewed: the class line changes while
    // the planted cell and the row count stay, although a stored heat is there to be gathered.
    UpdateCurrentResults(true);
    EXPECT_EQ(CurrentResultsForm->ClassText(), QStringLiteral("Buggy"));
    EXPECT_EQ(CurrentResultsForm->Grid()->Cells(1, 1), QStringLiteral("kept"));
    EXPECT_EQ(CurrentResultsForm->Grid()->RowCount(), 2);
}

TEST_F(CurrentStandingsTest, CombinedHeatsShowPointsAndNoTotalAsEmpty)
{
    SetUpBuggy(3, 3);
    RaceData->SortFinalsMethod.SetValue(1, QLatin1Char('A'));
    LivePreferences->CombineMethodHeats = QLatin1Char('P');
    LivePreferences->TieMethodHeats = QLatin1Char('O');
    LivePreferences->PointsQualifyingDNSDrivers = QLatin1Char('N');
    for (int Place = 1; Place <= 3; ++Place)
        LivePreferences->PointsHeats.SetValue(Place, Place);
    StoreHeat(1, 1, {{QStringLiteral("Ann"), 12, 301500}, {QStringLiteral("Bob"), 13, 302000}});
    StoreHeat(2, 2, {{QStringLiteral("Ann"), 13, 300100}, {QStringLiteral("Bob"), 12, 299000}});

    UpdateCurrentResults(false);

    EXPECT_EQ(CurrentResultsForm->Grid()->Cells(2, 0), QStringLiteral("Points"));
    const std::vector<TShownRow> Rows = Shown();
    ASSERT_EQ(Rows.size(), 3u);
    EXPECT_EQ(Rows[2].Name, QStringLiteral("Cy"));
    EXPECT_EQ(Rows[2].Result, QString());  // never started: no total
    EXPECT_EQ(Rows[0].Position, QStringLiteral("1"));
    // Heat 1 gives Bob 1 and Ann 2, heat 2 gives Ann 1 and Bob 2, so both have 3. The sum is
    // checked instead of the names because their order rests on the tie rule.
    EXPECT_EQ(Rows[0].Result.toInt() + Rows[1].Result.toInt(), 6);
    EXPECT_FALSE(Rows[0].Result.isEmpty());
}

// During a race the estimate of a car goes into this round; its row is marked 2 when its counted
// round is the estimate (within 5 ms), 1 otherwise.
struct TMarkCase {
    // Becomes part of the test's name, where GoogleTest allows letters and digits but no blanks.
    const char* Name;
    int StoredLaps;
    // Compared with the fixed estimate of 301234 ms, which is 301.234 seconds.
    double StoredSeconds;
    int EstimateLaps;
    int Expected;
};

class CurrentStandingsMarkTest : public CurrentStandingsTest, public ::testing::WithParamInterface<TMarkCase> {};

TEST_P(CurrentStandingsMarkTest, RowMarkFollowsTheCountedRound)
{
    const TMarkCase& Case = GetParam();
    SetUpBuggy(3, 2);
    HandGathering({{QStringLiteral("Ann"), Case.StoredLaps, Case.StoredSeconds}, {QStringLiteral("Bob"), 6, 300.0},
                   {QStringLiteral("Cy")}});
    // Gathers the base between races; the update during the race builds on it.
    UpdateCurrentResults(false);

    // The blanks and the small letters are deliberate: the estimate still has to find Ann.
    StartRace({{QStringLiteral(" ann "), Case.EstimateLaps, 301234}});
    UpdateCurrentResults(false);

    EXPECT_EQ(MarkOf(QStringLiteral("Ann")), Case.Expected);
    EXPECT_EQ(MarkOf(QStringLiteral("Bob")), 0);
    EXPECT_EQ(MarkOf(QStringLiteral("Cy")), 0);
}

// Against 301.234 s, a stored 301.2300 is 4 ms away and gives 2 although the stored heat is the
// faster one; 301.2285 is 5.5 ms away and gives 1. With 8 stored laps the stored heat counts, with
// 6 the estimate does. In the last case the times are equal, but without laps there is no estimate
// to stand on.
INSTANTIATE_TEST_SUITE_P(Estimates, CurrentStandingsMarkTest,
                         ::testing::Values(TMarkCase{"SameLapsWithin5ms", 7, 301.2300, 7, 2},
                                           TMarkCase{"SameLapsJustOver5ms", 7, 301.2285, 7, 1},
                                           TMarkCase{"MoreLapsStored", 8, 301.2300, 7, 1},
                                           TMarkCase{"EstimateBetterThanStored", 6, 290.0, 7, 2},
                                           TMarkCase{"NoLapsEstimated", 7, 301.2340, 0, 1}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(CurrentStandingsTest, DuringARaceTheEstimateIsRankedWithoutReadingFiles)
{
    SetUpBuggy(3, 3);
    StoreHeat(1, 1, {{QStringLiteral("Ann"), 12, 301500}, {QStringLiteral("Bob"), 13, 302000}});
    StoreHeat(2, 2, {{QStringLiteral("Ann"), 13, 300100}, {QStringLiteral("Bob"), 12, 299000}});
    UpdateCurrentResults(false);

    // From here no result file may be read: they are gone.
    QDir(SaveDirectory).removeRecursively();
    StartRace({{QStringLiteral("Cy"), 14, 300500}, {QStringLiteral("Nobody"), 20, 290000},
               {QStringLiteral("Bob"), 0, 0}});
    UpdateCurrentResults(true);  // a running race rebuilds the grid even when asked for headings

    // Nobody has the most laps but no entry in the class, so he gets no row. Bob is in the race
    // without a lap yet and keeps his stored 13 laps, marked 1.
    const std::vector<TShownRow> Expected = {
        {QStringLiteral("1"), QStringLiteral("Cy"), QStringLiteral("14/") + Duration(300500), 2},
        {QStringLiteral("2"), QStringLiteral("Ann"), QStringLiteral("13/") + Duration(300100), 0},
        {QStringLiteral("3"), QStringLiteral("Bob"), QStringLiteral("13/") + Duration(302000), 1},
    };
    EXPECT_EQ(Shown(), Expected);

    // The race cancelled: the standings without it, from the stored heats again.
    RaceRunningState = RUNNING_NOTHING;
    // The folder was removed above and has to exist again before heats can be stored in it.
    QDir().mkpath(SaveDirectory);
    StoreHeat(1, 1, {{QStringLiteral("Ann"), 12, 301500}, {QStringLiteral("Bob"), 13, 302000}});
    StoreHeat(2, 2, {{QStringLiteral("Ann"), 13, 300100}, {QStringLiteral("Bob"), 12, 299000}});
    UpdateCurrentResults(false);
    // Cy back at DNS shows that his estimate of 14 laps was not left behind in the standings.
    EXPECT_EQ(Shown().back(), (TShownRow{QStringLiteral("3"), QStringLiteral("Cy"), QStringLiteral("DNS"), 0}));
}

TEST_F(CurrentStandingsTest, OnlyTheFirstEntryOfANameTakesTheEstimate)
{
    SetUpBuggy(3, 2);
    // Handed in, because gathering from files joins a driver's two entries into one, as the test
    // with two heat groups shows.
    HandGathering({{QStringLiteral("Ann"), 7, 301.0}, {QStringLiteral("Dan"), 6, 300.0}, {QStringLiteral("Dan"), 5, 300.0}});
    UpdateCurrentResults(false);
    StartRace({{QStringLiteral("Dan"), 9, 300000}});
    UpdateCurrentResults(false);

    const std::vector<TShownRow> Rows = Shown();
    ASSERT_EQ(Rows.size(), 3u);
    EXPECT_EQ(Rows[0], (TShownRow{QStringLiteral("1"), QStringLiteral("Dan"), QStringLiteral("9/") + Duration(300000), 2}));
    EXPECT_EQ(Rows[1].Name, QStringLiteral("Ann"));
    // The second Dan keeps his own 5 laps and no mark, although his name is in the race.
    EXPECT_EQ(Rows[2], (TShownRow{QStringLiteral("3"), QStringLiteral("Dan"), QStringLiteral("5/") + Duration(300000), 0}));
}

TEST_F(CurrentStandingsTest, CombinedPointsMarkTheRowOfTheDriverShown)
{
    // Ann is entry 1 but ranked second: her mark must go to her row, not to row 1.
    SetUpBuggy(3, 3);
    RaceData->SortFinalsMethod.SetValue(1, QLatin1Char('A'));
    LivePreferences->CombineMethodHeats = QLatin1Char('P');
    LivePreferences->TieMethodHeats = QLatin1Char('O');
    for (int Place = 1; Place <= 3; ++Place)
        LivePreferences->PointsHeats.SetValue(Place, Place);
    // By laps the places are the same in both heats: Bob 1 + 1, Cy 2 + 2 and Ann 3 + 3 points.
    // Entry 1 therefore stands in row 3, and a mark set by entry number would land on Bob.
    StoreHeat(1, 1, {{QStringLiteral("Ann"), 10, 301500}, {QStringLiteral("Bob"), 13, 302000}, {QStringLiteral("Cy"), 12, 300000}});
    StoreHeat(2, 2, {{QStringLiteral("Ann"), 10, 300100}, {QStringLiteral("Bob"), 13, 299000}, {QStringLiteral("Cy"), 12, 300000}});
    UpdateCurrentResults(false);
    ASSERT_EQ(Shown().size(), 3u);
    EXPECT_EQ(Shown()[0].Name, QStringLiteral("Bob"));

    StartRace({{QStringLiteral("Ann"), 11, 300000}});
    UpdateCurrentResults(false);
    EXPECT_EQ(CurrentResultsForm->Grid()->Cells(2, 0), QStringLiteral("Points"));
    EXPECT_EQ(Shown()[2].Name, QStringLiteral("Ann"));
    EXPECT_EQ(MarkOf(QStringLiteral("Ann")), 2);
    EXPECT_EQ(MarkOf(QStringLiteral("Bob")), 0);
    EXPECT_EQ(MarkOf(QStringLiteral("Cy")), 0);
}

TEST_F(CurrentStandingsTest, FirstLegOfLeggedFinalsStillReadsQualifying)
{
    // Two heat rounds only, so races 3 and 4 can become the two legs of the final. Race 3 takes
    // the place of Truggy's race.
    SetUpBuggy(2, 3);
    RaceData->NumberFinals.SetValue(1, 2);
    OverallRaces->RacePointer.SetValue(3, 1);
    OverallRaces->RoundNo.SetValue(3, NumberOfHeatRounds + 1);
    OverallRaces->RacePointer.SetValue(4, 1);
    OverallRaces->RoundNo.SetValue(4, NumberOfHeatRounds + 2);
    StoreHeat(1, 1, {{QStringLiteral("Ann"), 12, 301500}, {QStringLiteral("Bob"), 13, 302000}}, 2);
    StoreHeat(2, 2, {{QStringLiteral("Ann"), 13, 300100}, {QStringLiteral("Bob"), 12, 299000}}, 2);

    UpdateCurrentResults(false);

    EXPECT_EQ(CurrentResultsForm->windowTitle(), QStringLiteral("Current Qualifying"));
    EXPECT_EQ(CurrentResultsForm->ClassText(), QStringLiteral("Buggy"));
    EXPECT_EQ(CurrentResultsForm->Grid()->Cells(2, 0), QStringLiteral("Laps/Time"));
    EXPECT_EQ(Shown().size(), 3u);

    // Once a leg has been run the window changes over to the combined standings. Asking for the
    // headings alone is enough for the new title and the longer class line.
    OverallRaceNumber = 4;  // the second leg
    UpdateCurrentResults(true);
    EXPECT_EQ(CurrentResultsForm->windowTitle(), QStringLiteral("Current Combined"));
    EXPECT_TRUE(CurrentResultsForm->ClassText().startsWith(QStringLiteral("Buggy ")));
}

// Reading the stored results runs no event loop: what the window has queued (the race screen's
// refresh) runs after the update, never inside it, and so never meets its re-entry guard.
TEST_F(CurrentStandingsTest, TheGatheringRunsNoQueuedEvents)
{
    const QString LogFile = Path(QStringLiteral("standings.log"));
    LoggingInitialise(LogFile);
    SetUpBuggy(3, 3);
    StoreHeat(1, 1, {{QStringLiteral("Ann"), 12, 301500}, {QStringLiteral("Bob"), 13, 302000}});
    bool Ran = false;
    // Starts as true so that a timer that never fires can't pass for one that found the flag down.
    bool ActiveInside = true;
    // A timer of 0 ms fires as soon as an event loop runs, so it would go off inside the first
    // update if that ran one. It asks for an update itself, which is what would meet the guard. It
    // holds references to locals and must therefore have run before the test ends.
    QTimer::singleShot(0, [&Ran, &ActiveInside] {
        Ran = true;
        ActiveInside = StandingsUpdateActive;
        UpdateCurrentResults(false);
    });
    UpdateCurrentResults(false);
    EXPECT_FALSE(Ran);
    QCoreApplication::processEvents();
    // Closed before the file is read, so that what was logged is on disk.
    LoggingClose(QStringLiteral("test"));

    EXPECT_TRUE(Ran);
    EXPECT_FALSE(ActiveInside);
    EXPECT_FALSE(StandingsUpdateActive);
    EXPECT_EQ(Shown().size(), 3u);
    EXPECT_EQ(Shown()[0].Name, QStringLiteral("Bob"));
    QString Text;
    // Reads each file whose name starts with the log's name, since the logger may not write to
    // exactly the name it was given.
    for (const QString& Name : QDir(Path(QString())).entryList({QStringLiteral("standings*")}))
        Text += QString::fromLatin1(ReadFileBytes(Path(Name)));
    EXPECT_EQ(Text.count(QStringLiteral("=== ERROR Already active!")), 0);
}

TEST_F(CurrentStandingsTest, AFailedGatheringLeavesTheGridAndTheNextRaceEmpty)
{
    SetUpBuggy(3, 2);
    HandGathering({{QStringLiteral("Ann"), 7, 301.0}});
    UpdateCurrentResults(false);
    ASSERT_EQ(Shown().size(), 1u);

    // Stands for results that can't be read. The update has to give up cleanly, with the active
    // flag down and the last good standings still on the window.
    FHanded.emplace(StoredResultsSource, [](const char*, int, int, TResizeTempDriver&, TResizeMatchDriverInfo&) {
        return false;
    });
    UpdateCurrentResults(false);
    EXPECT_FALSE(StandingsUpdateActive);
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].Name, QStringLiteral("Ann"));

    // The failed gathering has also dropped the older base. The race doesn't build on Ann's
    // outdated 7 laps: the class is shown over a blank row.
    StartRace({{QStringLiteral("Ann"), 8, 300000}});
    UpdateCurrentResults(false);
    EXPECT_EQ(CurrentResultsForm->ClassText(), QStringLiteral("Buggy"));
    EXPECT_EQ(Shown()[0].Name, QString());
}

TEST_F(CurrentStandingsTest, AWindowOpenedMidRaceStaysEmptyUntilTheRaceEnds)
{
    ShutdownCurrentResults();
    SetUpBuggy(3, 3);
    StoreHeat(1, 1, {{QStringLiteral("Ann"), 12, 301500}, {QStringLiteral("Bob"), 13, 302000}});
    StartRace({{QStringLiteral("Ann"), 13, 300000}});
    // Opened after the race has started, so no update between races has given it a base.
    SetupCurrentResults();
    UpdateCurrentResults(false);
    EXPECT_EQ(CurrentResultsForm->ClassText(), QStringLiteral("Buggy"));
    // One blank row, although heat 1 is stored: no results are gathered during a race, so Ann's
    // estimate has nothing to go into either.
    EXPECT_EQ(Shown(), (std::vector<TShownRow>{{}}));
    EXPECT_FALSE(StandingsUpdateActive);

    RaceRunningState = RUNNING_NOTHING;
    UpdateCurrentResults(false);
    ASSERT_EQ(Shown().size(), 3u);
    EXPECT_EQ(Shown()[0].Name, QStringLiteral("Bob"));
}

TEST_F(CurrentStandingsTest, TheFurtherMonitorCopyHoldsTheSameCellsAndMarks)
{
    LivePreferences->MultipleMonitorsDisplayCurrent = true;
    SetupMultipleMonitorCurrentResults();
    ASSERT_TRUE(MultipleMonitorCurrentResultsForm);
    EXPECT_EQ(MultipleMonitorCurrentResultsForm->objectName(), QStringLiteral("MultipleMonitorCurrentResultsForm"));
    EXPECT_EQ(MultipleMonitorCurrentResultsForm->windowTitle(), QStringLiteral("Multiple Monitor Current Results"));
    SetUpBuggy(3, 2);
    HandGathering({{QStringLiteral("Ann"), 7, 301.23}, {QStringLiteral("Bob"), 6, 300.0}, {QStringLiteral("Cy"), 5, 300.0}});
    UpdateCurrentResults(false);
    StartRace({{QStringLiteral("Ann"), 7, 301234}, {QStringLiteral("Bob"), 7, 299000}});
    // Ann's estimate is 4 ms from her stored time and Bob's 7 laps beat his stored 6, so both are
    // marked 2 and the copy has marks to match.
    UpdateCurrentResults(false);

    EXPECT_EQ(Shown(MultipleMonitorCurrentResultsForm), Shown());
    EXPECT_EQ(MarkOf(QStringLiteral("Ann")), 2);
    EXPECT_EQ(MarkOf(QStringLiteral("Bob")), 2);
    // The copy gives up the title it was created with as soon as the standings are shown.
    EXPECT_EQ(MultipleMonitorCurrentResultsForm->windowTitle(), CurrentResultsForm->windowTitle());
    EXPECT_EQ(MultipleMonitorCurrentResultsForm->ClassText(), QStringLiteral("Buggy"));
    EXPECT_EQ(MultipleMonitorCurrentResultsForm->Grid()->Cells(2, 0), QStringLiteral("Laps/Time"));

    // Closing the main window takes the copy with it, though its pointer is not expected to be
    // empty until the events have been processed.
    ShutdownCurrentResults();
    QApplication::processEvents();
    EXPECT_FALSE(MultipleMonitorCurrentResultsForm);
}

TEST_F(CurrentStandingsTest, MarkedRowsTakeTheirColours)
{
    SetUpBuggy(3, 2);
    HandGathering({{QStringLiteral("Ann"), 7, 301.23}, {QStringLiteral("Bob"), 6, 300.0}, {QStringLiteral("Cy"), 5, 300.0}});
    UpdateCurrentResults(false);
    // Bob's 5 estimated laps are fewer than his stored 6, so he stays in row 2 with mark 1. With
    // Ann and Cy this gives one row for each of the three marks, and the order of the entries is
    // also that of the rows.
    StartRace({{QStringLiteral("Ann"), 7, 301234}, {QStringLiteral("Bob"), 5, 299000}});
    UpdateCurrentResults(false);

    QColor Background, Text;
    CurrentResultsForm->RowColours(1, Background, Text);  // Ann on her estimate
    // The colours are those of the legend: the highlight of "Based on Estimate" here, and the
    // alert text on white of "In this Race" for Bob.
    EXPECT_EQ(Background, ColorToQColor(clHighlight));
    EXPECT_EQ(Text, ColorToQColor(clWindowText));
    CurrentResultsForm->RowColours(2, Background, Text);  // Bob in the race
    EXPECT_EQ(Background, QColor(Qt::white));
    EXPECT_EQ(Text, ProgramColour::AlertText);
    CurrentResultsForm->RowColours(3, Background, Text);  // Cy
    EXPECT_EQ(Background, ColorToQColor(clWindow));
    EXPECT_EQ(Text, ColorToQColor(clWindowText));
}

TEST_F(CurrentStandingsTest, PictureOfTheStandingsDuringARace)
{
    const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_STANDINGS_TEST");
    // Runs on request, when the environment variable names the file to write the picture to.
    if (GrabFile.isEmpty())
        GTEST_SKIP() << "no picture asked for";
    SetUpBuggy(3, 3);
    StoreHeat(1, 1, {{QStringLiteral("Ann Archer"), 12, 301500}, {QStringLiteral("Bob Baker"), 13, 302000}});
    StoreHeat(2, 2, {{QStringLiteral("Ann Archer"), 13, 300100}, {QStringLiteral("Bob Baker"), 12, 299000}});
    // SetUpBuggy enters the short names. The entries have to carry the names used in the heats
    // before the first update, or the results wouldn't belong to them.
    RaceEntries->Name.SetValue(1, 1, QStringLiteral("Ann Archer"));
    RaceEntries->Name.SetValue(1, 2, QStringLiteral("Bob Baker"));
    RaceEntries->Name.SetValue(1, 3, QStringLiteral("Cy Cooper"));
    UpdateCurrentResults(false);
    // Cy leads on his estimate while Bob's 12 laps don't beat his stored 13, so the picture shows
    // both marked colours and a plain row.
    StartRace({{QStringLiteral("Cy Cooper"), 14, 300500}, {QStringLiteral("Bob Baker"), 12, 303000}});
    UpdateCurrentResults(false);
    CurrentResultsForm->resize(200, 300);
    // Lets the event loop run, so that the resize and the repaint are done before the window is
    // grabbed.
    QTest::qWait(300);
    EXPECT_TRUE(CurrentResultsForm->grab().save(GrabFile));
}

}  // namespace
