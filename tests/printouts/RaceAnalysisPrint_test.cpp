/*
 * Tests PrintAnalysis, the lap by lap print of one race, on a race whose laps and times follow
 * from the car number, so that expected figures can be worked out by hand. SetUp fills the cells
 * from column First on and then has GetPos rank the cars, which needs all their results in place.
 * A test changes a few cells or settings, prints into a recorder and reads the items back, often
 * through Blocks, which gives the car numbers block by block. The last test writes real files,
 * because its rule depends on the chain of print jobs.
 */
#include "printouts/RaceAnalysisPrint.h"

#include "kit/tvBoundaryRecorder.h"
#include "meeting/MeetingResultsServices.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/WorkingTables.h"
#include "output/PrintJob.h"
#include "progression/FinishingPositions.h"
#include "results/ResultsServices.h"
#include "support/RecordingPrintJob.h"
#include "support/PrintedItems.h"

#include "model/MeetingStateTest.h"

#include <QDir>
#include <optional>

namespace {

// A stored Buggy race of twelve cars; car c does 3 + c % 4 laps of 30 s + c/10 s.
class RaceAnalysisPrintTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        FServices.emplace(ResultsServices, MeetingLayerResultsServices());
        RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
        LivePreferences->MaximumCarsInRace = 12;
        LivePreferences->PrintAnalysisCarsPerLine = 5;
        LivePreferences->PrintRaceInfo.LapTimesInOrder = false;
        Race.Name = QStringLiteral("Buggy");
        Race.Rtime = 5;
        Race.DurnMth = 1;
        // Asked of the race once its fields are set, because the cell indexes in this fixture
        // build on this column.
        First = GetFirstLap(&Race);
        TResizeRunRaceDriver& D = *Race.Drivers[0];
        for (int Car = 1; Car <= 12; ++Car) {
            D.Name.SetValue(Car, QStringLiteral("Driver %1").arg(Car));
            D.Flag.SetValue(Car, QString::number(Car));
            // Car 3 gets 3 + 3 = 6 laps of 30.3 s, car 4 gets 3 + 0 = 3 laps of 30.4 s.
            const int Laps = 3 + Car % 4;
            const int32_t Lap = 30000 + Car * 100;
            // The end is included, so a car has one crossing more than laps. Car 1 with 4 laps
            // crosses five times, from 30100 to 150500, and the last one equals its FinalTime.
            for (int n = First; n <= First + Laps; ++n)
                D.RaceTimes.SetValue(Car, n, (n - First + 1) * Lap);
            // The mark sits right behind the last crossing and ends the car's times.
            D.RaceTimes.SetValue(Car, First + Laps + 1, TIMES_END_MARK);
            D.LapsDone.SetValue(Car, Laps);
            D.FinalTime.SetValue(Car, (Laps + 1) * Lap);
            D.BestLap.SetValue(Car, Lap);
        }
        GetPos(0, false, false, &Race);
        Options.RecordLaps = false;
        Options.ProgressiveTime = QLatin1Char('N');
    }
    void TearDown() override
    {
        // Ended before the base class takes its state down, the reverse of the order in SetUp.
        FServices.reset();
        TMeetingStateTest::TearDown();
    }
    // The cars of each block, as its car row names them.
    static QList<QStringList> Blocks(const QList<TItem>& Items)
    {
        QList<QStringList> Found;
        for (const TItem& I : Items) {
            // A bold "Lap" opens a new block, and the car texts after it belong to that block. Car
            // texts ahead of the first block are passed over, since last() needs a list that is
            // not empty. mid(4) cuts off "Car ", so "Car 11" gives "11".
            if (I.Text == QStringLiteral("Lap") && I.Font == QStringLiteral("B"))
                Found.append(QStringList());
            else if (I.Text.startsWith(QStringLiteral("Car ")) && !Found.isEmpty())
                Found.last() << I.Text.mid(4);
        }
        return Found;
    }

    TResizeRunRace Race;
    TPrintRaceInfo Options;
    int First = 0;

private:
    std::optional<TScopedSeam<TResultsServices>> FServices;
};

TEST_F(RaceAnalysisPrintTest, BlocksOfTheSetNumberOfCars)
{
    TRecordedCalls Recorded;
    PrintAnalysis(Race, Options, nullptr, QLatin1Char('P'));
    const QList<QStringList> Found = Blocks(PrintedItems(Recorded));
    EXPECT_EQ(Found, (QList<QStringList>{{"1", "2", "3", "4", "5"}, {"6", "7", "8", "9", "10"}, {"11", "12"}}));
    ASSERT_EQ(Recorded.Count("PrintSystemCreate"), 1);
    const QStringList Create = Recorded.Arguments("PrintSystemCreate")[0];
    EXPECT_EQ(Create.value(0), QStringLiteral("Race Analysis"));
    // The two blanks after "Print" are part of the expected text.
    EXPECT_TRUE(Create.value(2).startsWith(QStringLiteral("Print  Race Analysis - "))) << Create.value(2).toStdString();
    EXPECT_EQ(Recorded.Count("PrinterClose"), 1);
}

TEST_F(RaceAnalysisPrintTest, ACarWithoutTimesTakesNoColumnAndTheOthersMoveLeft)
{
    // An end mark in the first timed column stands for a car that never crossed the line.
    Race.Drivers[0]->RaceTimes.SetValue(2, First, TIMES_END_MARK);
    TRecordedCalls Recorded;
    PrintAnalysis(Race, Options, nullptr, QLatin1Char('P'));
    const QList<TItem> Items = PrintedItems(Recorded);
    const QList<QStringList> Found = Blocks(Items);
    ASSERT_FALSE(Found.isEmpty());
    // The block still covers cars 1 to 5: the missing car makes it shorter and does not pull car 6
    // in.
    EXPECT_EQ(Found[0], (QStringList{"1", "3", "4", "5"}));
    for (const TItem& I : Items) {
        if (I.Text == QStringLiteral("Car 3")) {
            // This is the second column, one lap time width plus the heading margin, where car 2
            // would have stood.
            EXPECT_EQ(I.Position, LivePreferences->PrintAnalysisLapTimes + LivePreferences->PrintAnalysisHeadingMargin);
        }
    }
}

TEST_F(RaceAnalysisPrintTest, FinishingOrderHeadsEachBlockWithItsPositions)
{
    LivePreferences->PrintRaceInfo.LapTimesInOrder = true;
    // Twelve cars at six a line make the two blocks expected below.
    LivePreferences->PrintAnalysisCarsPerLine = 6;
    TRecordedCalls Recorded;
    PrintAnalysis(Race, Options, nullptr, QLatin1Char('P'));
    const QList<TItem> Items = PrintedItems(Recorded);
    QStringList Heading;
    for (const TItem& I : Items)
        if (I.Font == QStringLiteral("B") && (I.Text.endsWith(QStringLiteral("st")) || I.Text.endsWith(QStringLiteral("th"))
                                              || I.Text.endsWith(QStringLiteral("nd")) || I.Text.endsWith(QStringLiteral("rd"))))
            Heading << I.Text;
    EXPECT_EQ(Heading.mid(0, 3), (QStringList{"1st", "2nd", "3rd"}));
    EXPECT_EQ(Heading.size(), 12);
    // The car of each position, most laps first: cars 3, 7 and 11 do 6 laps.
    const QList<QStringList> Found = Blocks(Items);
    ASSERT_EQ(Found.size(), 2);
    // The three are level on laps, and their lap times of 30.3, 30.7 and 31.1 s decide the order.
    EXPECT_EQ(Found[0].mid(0, 3), (QStringList{"3", "7", "11"}));
}

// Printed right after the race, the race screen's race has its empty slots as they were
// (no driver, no end mark in the first timed column): they get no column and no place in the
// "Pos" row, in car order and in finishing order alike.
TEST_F(RaceAnalysisPrintTest, EmptySlotsOfTheRaceJustRunTakeNoColumn)
{
    TResizeRunRace* const OldRace = CurrentRunRace;
    // This makes Race the race screen's race, the case in which empty slots look different from
    // those of a stored race.
    CurrentRunRace = &Race;
    TResizeRunRaceDriver& D = *Race.Drivers[0];
    for (int Car = 9; Car <= 12; ++Car) {
        D.Name.SetValue(Car, QString());
        // Reaches past everything SetUp wrote: the longest car, with 6 laps, has its end mark in
        // First + 7.
        for (int n = 0; n <= First + 8; ++n)
            D.RaceTimes.SetValue(Car, n, 0);
        D.LapsDone.SetValue(Car, 0);
        D.FinalTime.SetValue(Car, 0);
        D.BestLap.SetValue(Car, 999999);
    }
    // Ranked again, because four cars have just lost the results that the first ranking used.
    GetPos(0, false, false, &Race);
    LivePreferences->PrintAnalysisCarsPerLine = 6;
    for (const bool InOrder : {false, true}) {
        LivePreferences->PrintRaceInfo.LapTimesInOrder = InOrder;
        TRecordedCalls Recorded;
        PrintAnalysis(Race, Options, nullptr, QLatin1Char('P'));
        const QList<TItem> Items = PrintedItems(Recorded);
        const QList<QStringList> Found = Blocks(Items);
        ASSERT_EQ(Found.size(), 2) << InOrder;
        EXPECT_EQ(Found[0].size() + Found[1].size(), 8) << InOrder;
        QStringList Places;
        // Bold texts of three or four characters with a leading digit are the places, "1st" to
        // "12th". A bold best lap such as "30.100" has six characters and is not counted.
        for (const TItem& I : Items)
            if (I.Font == QStringLiteral("B") && I.Text.size() <= 4 && I.Text.size() >= 3 && I.Text[0].isDigit())
                Places << I.Text;
        // Car order prints no places at all. In finishing order the eight cars left get one each,
        // and a "9th" would mean that an empty slot was counted.
        EXPECT_EQ(Places.size(), InOrder ? 8 : 0) << Places.join(u' ').toStdString();
        EXPECT_FALSE(Places.contains(QStringLiteral("9th")));
    }
    CurrentRunRace = OldRace;
}

TEST_F(RaceAnalysisPrintTest, BestLapBoldAndForceStartMarked)
{
    Race.StMth = QChar(START_IFMAR_CALLED);
    LivePreferences->PrintAnalysisCarsPerLine = 1;
    LivePreferences->MaximumCarsInRace = 1;
    TResizeRunRaceDriver& D = *Race.Drivers[0];
    // The second crossing moves to 30100 + 29000 = 59100, which makes lap 2 the fastest at 29.000.
    // The third crossing stays at 90300, so lap 3 grows to 31.200.
    D.RaceTimes.SetValue(1, First + 1, D.RaceTimes.GetValue(1, First) + 29000);
    // The best lap is stored apart from the crossings and has to be changed along with them.
    D.BestLap.SetValue(1, 29000);
    TRecordedCalls Recorded;
    PrintAnalysis(Race, Options, nullptr, QLatin1Char('P'));
    QStringList Bold, Marks;
    const QList<TItem> Items = PrintedItems(Recorded);
    for (int i = 0; i < Items.size(); ++i) {
        if (Items[i].Font == QStringLiteral("B") && Items[i].Text == QStringLiteral("29.000"))
            Bold << Items[i].Text;
        // The star is the item printed right after its lap time, so the item before it names the
        // lap that was marked.
        if (Items[i].Text == QStringLiteral("*") && Items[i].Font == QStringLiteral("S"))
            Marks << Items[i - 1].Text;
    }
    EXPECT_EQ(Bold, QStringList{"29.000"});
    EXPECT_EQ(Marks, QStringList{"30.100"}) << "the first lap of a force start";
}

TEST_F(RaceAnalysisPrintTest, RecordedPassingsEightyALine)
{
    Options.RecordLaps = true;
    Race.NoPush = 170;
    for (int v = 1; v <= 170; ++v) {
        Race.History.CarNo.SetValue(v, v % 9 + 1);
        Race.History.Status.SetValue(v, QChar(u'V'));
    }
    TRecordedCalls Recorded;
    PrintAnalysis(Race, Options, nullptr, QLatin1Char('P'));
    const QList<TItem> Items = PrintedItems(Recorded);
    int From = -1;
    for (int i = 0; i < Items.size(); ++i)
        if (Items[i].Text == QStringLiteral("Recorded Laps"))
            From = i + 2;
    // From is still -1 when the heading was not printed.
    ASSERT_GT(From, 0);
    QList<int> Lines{0};
    for (int i = From; i < Items.size() && Items[i].Position != PRINT_TABLE_END; ++i) {
        if (Items[i].Position == PRINT_NEW_LINE)
            Lines.append(0);
        else
            ++Lines.last();
    }
    // The 170 passings fall into groups of 80, 80 and 10, and a group gives two lines of its own
    // length. The zeros at the end are line breaks with nothing after them.
    EXPECT_EQ(Lines, (QList<int>{80, 80, 80, 80, 10, 10, 0, 0}));
}

TEST_F(RaceAnalysisPrintTest, NoCarsPerLineStillEnds)
{
    // A setting of 0 is expected to act like one car a block; a loop that stepped by the setting
    // itself would never get past car 1.
    LivePreferences->PrintAnalysisCarsPerLine = 0;
    LivePreferences->MaximumCarsInRace = 3;
    TRecordedCalls Recorded;
    PrintAnalysis(Race, Options, nullptr, QLatin1Char('P'));
    EXPECT_EQ(Blocks(PrintedItems(Recorded)), (QList<QStringList>{{"1"}, {"2"}, {"3"}}));
}

TEST_F(RaceAnalysisPrintTest, ModeWOnlyNamesThePage)
{
    QStringList List;
    TRecordedCalls Recorded;
    PrintAnalysis(Race, Options, &List, QLatin1Char('W'));
    EXPECT_EQ(Recorded.Count("PrintSystemCreate"), 0);
    ASSERT_EQ(List.size(), 1);
    EXPECT_TRUE(List[0].startsWith(QStringLiteral("Print  Race Analysis - ")));
}

// The elapsed-time row for 'H' goes by the first job of the chain only.
TEST_F(RaceAnalysisPrintTest, ElapsedRowForHtmlOnlyWhenTheFirstJobIsHtml)
{
    TScopedRealPrintSystem Real;
    const QString OldReports = MeetingReportsDirectory;
    Options.ProgressiveTime = QLatin1Char('H');
    LivePreferences->MaximumCarsInRace = 2;
    QString Elapsed;
    // The third crossing of car 1, at 90300 ms. The expected text comes from the formatter, so the
    // test does not fix its layout.
    FormatDuration(3 * 30100, QLatin1Char('P'), Elapsed);
    const struct {
        const char* Letters;
        bool Want;
    } Cases[] = {{"DH", false}, {"HD", true}};
    for (const auto& Case : Cases) {
        // A folder for each case, so that the two files counted below come from this print alone.
        MeetingReportsDirectory = Path(QString::fromLatin1(Case.Letters));
        QDir().mkpath(MeetingReportsDirectory);
        LivePreferences->PrinterDestinationAll = QString::fromLatin1(Case.Letters);
        PrintAnalysis(Race, Options, nullptr, QLatin1Char('P'));
        const QStringList Files = QDir(MeetingReportsDirectory).entryList(QDir::Files);
        ASSERT_EQ(Files.size(), 2) << Files.join(' ').toStdString();
        for (const QString& F : Files) {
            const QString Text = QString::fromLatin1(ReadFileBytes(QDir(MeetingReportsDirectory).filePath(F)));
            // Shows that the file holds the laps, so a missing elapsed time cannot come from an
            // empty file.
            EXPECT_TRUE(Text.contains(QStringLiteral("30.100"))) << F.toStdString();
            // The same answer is expected of both files in a chain: after "HD" even the second
            // job's file has the elapsed row, after "DH" even the HTML file lacks it.
            EXPECT_EQ(Text.contains(Elapsed), Case.Want) << Case.Letters << " " << F.toStdString() << " " << Elapsed.toStdString();
        }
    }
    MeetingReportsDirectory = OldReports;
}

}  // namespace
