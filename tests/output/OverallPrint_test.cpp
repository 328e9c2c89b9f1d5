// The ladder finals' overall printouts over races stored by the real race result file writer in
// a temporary meeting folder.
#include "output/OverallPrint.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvDialogs.h"
#include "kit/tvUtilities.h"
#include "meeting/MeetingResultsServices.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "model/WorkingTables.h"
#include "output/PrintJob.h"
#include "support/PrintedItems.h"
#include "progression/RaceResultFile.h"
#include "support/RecordingPrintJob.h"
#include "support/TestSupport.h"

#include "ReportFilesTest.h"

#include <QDir>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

struct OverallPrintTCar {
    QString Name;
    int Laps = 0;
    int TimeMs = 0;
};

class OverallPrintTest : public TReportFilesTest {
protected:
    void SetUp() override
    {
        TReportFilesTest::SetUp();
        SaveDirectory = Path(QStringLiteral("meeting"));
        QDir().mkpath(SaveDirectory);
        FResults.emplace(ResultsServices, MeetingLayerResultsServices());
        FOutput.emplace(OutputServices, MeetingLayerOutputServices());
        LivePreferences->MaximumCarsInRace = 10;
        MeetingDataLoaded = true;
    }
    void TearDown() override
    {
        FOutput.reset();
        FResults.reset();
        TReportFilesTest::TearDown();
    }

    // Race row Row of Class with the drivers in its entries.
    static void AddRow(int Row, const QString& Class, QChar Group, QChar Method, const QStringList& Drivers)
    {
        RaceData->Name.SetValue(Row, Class);
        RaceData->Group.SetValue(Row, Group);
        RaceData->Method.SetValue(Row, Method);
        for (int Slot = 1; Slot <= Drivers.size(); ++Slot)
            RaceEntries->Name.SetValue(Row, Slot, Drivers[Slot - 1]);
    }
    // Leg Leg of the final of Group, stored through the result file writer.
    static void StoreFinal(const QString& Class, QChar Group, int Leg, const std::vector<OverallPrintTCar>& Cars)
    {
        TResizeRunRace Race;
        Race.Name = Class;
        Race.Group = Group;
        Race.RndNo = uint8_t(NumberOfHeatRounds + Leg);
        Race.LegNo = uint16_t(Leg);
        Race.TotRnds = 3;
        Race.Rtime = 5;
        Race.Time = QStringLiteral("15:05 03/06/2026");
        Race.FinalsStart = 1;
        Race.StMth = QChar(START_HEADS_UP);
        TResizeRunRaceDriver& Drivers = *Race.Drivers[0];
        for (int Car = 1; Car <= int(Cars.size()); ++Car) {
            const OverallPrintTCar& C = Cars[size_t(Car - 1)];
            Drivers.Name.SetValue(Car, C.Name);
            for (int Lap = 1; Lap <= C.Laps; ++Lap)
                Drivers.RaceTimes.SetValue(Car, Lap, Lap == C.Laps ? C.TimeMs : C.TimeMs / C.Laps * Lap);
            Drivers.RaceTimes.SetValue(Car, C.Laps + 1, TIMES_END_MARK);
        }
        static int Stored = 0;
        AdjustResultFile = QDir(SaveDirectory).filePath(
            QStringLiteral("Race Result%1.dat").arg(NumberToFileCode(uint16_t(++Stored % 200 + 1))));
        QString FileName;
        ASSERT_TRUE(SaveRaceResults(&Race, QChar(SAVE_RESAVE_ADJUST), FileName));
    }

    // A bump-up class: Cy and Eve won their way up from the B final, which has an empty slot;
    // Dee is entered in the A final but did not start it.
    static void BumpUpMeeting(const QString& Class = QStringLiteral("Sedan"))
    {
        const QChar P = QChar(RACE_METHOD_BUMP_UPS);
        AddRow(1, Class, QLatin1Char('A'), P, {"Ann", "Bob", "Cy", "Dee"});
        AddRow(2, Class, QLatin1Char('B'), P, {"Cy", "", "Eve", "Fay", "Gus"});
        StoreFinal(Class, QLatin1Char('A'), 1, {{"Ann", 12, 300000}, {"Bob", 11, 301000}, {"Cy", 12, 305000}});
        StoreFinal(Class, QLatin1Char('B'), 1, {{"Cy", 11, 300500}, {"Eve", 10, 299000}, {"Fay", 11, 302000}, {"Gus", 9, 303000}});
    }

    // A Christmas-tree class: the A main, then three lower finals; Cy went up from B to A.
    static void ChristmasTreeMeeting()
    {
        const QChar C = QChar(RACE_METHOD_CHRISTMAS_TREES);
        AddRow(1, QStringLiteral("Truggy"), QLatin1Char('A'), C, {"Ann", "Bob", "Cy"});
        AddRow(2, QStringLiteral("Truggy"), QLatin1Char('B'), C, {"Cy", "Dan"});
        AddRow(3, QStringLiteral("Truggy"), QLatin1Char('C'), C, {"Eve", "Fay"});
        AddRow(4, QStringLiteral("Truggy"), QLatin1Char('D'), C, {"Gus", "Hal"});
        StoreFinal(QStringLiteral("Truggy"), QLatin1Char('A'), 1, {{"Bob", 12, 300000}, {"Ann", 12, 299000}, {"Cy", 11, 300000}});
        StoreFinal(QStringLiteral("Truggy"), QLatin1Char('B'), 1, {{"Cy", 11, 299000}, {"Dan", 10, 300000}});
        StoreFinal(QStringLiteral("Truggy"), QLatin1Char('C'), 1, {{"Eve", 10, 298000}, {"Fay", 11, 305000}});
        StoreFinal(QStringLiteral("Truggy"), QLatin1Char('D'), 1, {{"Hal", 9, 300000}, {"Gus", 10, 301000}});
    }

    static QStringList Names(const TResizeTempDriver& Overall)
    {
        QStringList Found;
        for (int i = 1; i <= Overall.NoDrivers; ++i)
            Found << Overall.DriverData.Name.GetValue(i, 1);
        return Found;
    }

    // The printed driver lines, by position: the texts of the line after the position's item.
    static QList<QStringList> DriverLines(const TRecordedCalls& Recorded)
    {
        const QList<TItem> Items = PrintedItems(Recorded);
        QList<QStringList> Lines;
        for (int i = 0; i < Items.size(); ++i) {
            if (Items[i].Position != 3 || Items[i].Font != QStringLiteral("D") || Items[i].Text.trimmed().isEmpty())
                continue;
            QStringList Line;
            for (int j = i; j < Items.size() && Items[j].Position != PRINT_NEW_LINE; ++j)
                if (Items[j].Position < PRINT_CONTINUE)
                    Line << Items[j].Text;
            Lines << Line;
        }
        return Lines;
    }

private:
    std::optional<TScopedSeam<TResultsServices>> FResults;
    std::optional<TScopedSeam<TOutputServices>> FOutput;
};

TEST_F(OverallPrintTest, BumpUpsListEachDriverOnceAtHisHighestFinal)
{
    BumpUpMeeting();
    TResizeTempDriver Overall;
    ASSERT_TRUE(BuildBumpUpsOverall(1, Overall));
    // Cy raced both finals and stands with his A result; the empty slot of B takes no place.
    EXPECT_EQ(Names(Overall), QStringList({"Ann", "Cy", "Bob", "Dee", "Fay", "Eve", "Gus"}));
    EXPECT_EQ(Overall.DriverData.InRace.GetValue(2, 1), 1);
    EXPECT_EQ(Overall.LapsRnd.GetValue(2, 1), 12);
}

TEST_F(OverallPrintTest, TheBumpUpPrintoutNumbersTheDriversAndMarksANonStarter)
{
    BumpUpMeeting();
    QStringList Status;
    const TScopedSeam<TStatusBarMessageRoutine> Bar(StatusBarMessageRoutine,
                                                    [&Status](const QString& Text, const QString&) { Status << Text; });
    TRecordedCalls Recorded;
    PrintBumpUpsOverall(1);
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")),
              QList<QStringList>({{"Bump Overall Sedan", LivePreferences->PrinterDestinationAll, "Print Bump Ups Overall Sedan",
                                   "False"}}));
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrinterClose")), QList<QStringList>({{"True"}}));
    EXPECT_EQ(Status.value(0), QStringLiteral("Printing Bump Ups overall results..."));
    const QList<QStringList> Lines = DriverLines(Recorded);
    ASSERT_EQ(Lines.size(), 7);
    for (int i = 0; i < Lines.size(); ++i)
        EXPECT_EQ(Lines[i].value(0), QString::number(i + 1));
    EXPECT_EQ(Lines[0].mid(1, 3), QStringList({"Ann", "0", "12/ "}));
    EXPECT_TRUE(Lines[0].value(4).startsWith(QStringLiteral("Sedan "))) << Lines[0].join('|').toStdString();
    // Dee did not start: no laps, no time.
    EXPECT_EQ(Lines[3].mid(1, 3), QStringList({"Dee", "0", "DNS"}));
    const QList<TItem> Items = PrintedItems(Recorded);
    const auto Times = std::count_if(Items.begin(), Items.end(), [](const TItem& I) {
        return I.Text == FormatDuration(300000, QLatin1Char('P')) || I.Text == FormatDuration(305000, QLatin1Char('P'));
    });
    EXPECT_EQ(Times, 2);  // Ann's and Cy's A times, not Cy's B time
}

TEST_F(OverallPrintTest, TheTableHeadsStandAtTheMeasuredColumns)
{
    BumpUpMeeting();
    LivePreferences->PrintSpecs = true;
    TRecordedCalls Recorded;
    PrintBumpUpsOverall(1);
    const QList<TItem> Items = PrintedItems(Recorded);
    const auto Column = [&Items](const QString& Text) {
        for (const TItem& I : Items)
            if (I.Text == Text)
                return I.Position;
        return -1;
    };
    const int A = Column(LivePreferences->DescriptionID1);
    EXPECT_EQ(Column(QStringLiteral("Pos")), 3);
    EXPECT_EQ(Column(QStringLiteral("Driver Name")), 8);
    EXPECT_EQ(Column(QStringLiteral("Details")), 8);
    // The name column is as wide as its widest text with the gap after it.
    EXPECT_GE(A, 8 + int(QStringLiteral("Driver Name").size()));
    EXPECT_EQ(Column(LivePreferences->DescriptionID2), A);
    EXPECT_EQ(Column(QStringLiteral("Laps")), Column(QStringLiteral("Time")));
    EXPECT_GT(Column(LivePreferences->DescriptionMeetingRace), Column(QStringLiteral("Laps")));
    EXPECT_EQ(Items.first().Position, PRINT_TABLE_START);
}

TEST_F(OverallPrintTest, TheChristmasTreePutsTheMainFirstThenTheLowerFinalsInPairs)
{
    ChristmasTreeMeeting();
    TResizeTempDriver Overall;
    ASSERT_TRUE(BuildChristmasTreeOverall(1, Overall));
    // The main in its finishing order; B and C ranked as one (Cy already listed); the last
    // lower final, without a partner, still listed after them.
    EXPECT_EQ(Names(Overall), QStringList({"Ann", "Bob", "Cy", "Fay", "Eve", "Dan", "Gus", "Hal"}))
        << Names(Overall).join(' ').toStdString();
}

TEST_F(OverallPrintTest, TheChristmasTreePrintoutSaysWhenDone)
{
    ChristmasTreeMeeting();
    QStringList Status;
    const TScopedSeam<TStatusBarMessageRoutine> Bar(StatusBarMessageRoutine,
                                                    [&Status](const QString& Text, const QString&) { Status << Text; });
    TRecordedCalls Recorded;
    PrintChristmasTreeOverall(1);
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")),
              QList<QStringList>({{"Christmas Tree Overall Truggy", LivePreferences->PrinterDestinationAll,
                                   "Print Christmas Tree Overall - Truggy", "False"}}));
    EXPECT_EQ(DriverLines(Recorded).size(), 8);
    EXPECT_EQ(Status, QStringList({"Printing christmas tree overall results...", "Printed christmas tree overall results."}));
}

TEST_F(OverallPrintTest, ModeWOnlyListsTheTitle)
{
    BumpUpMeeting();
    QStringList List;
    TRecordedCalls Recorded;
    PrintBumpUpsOverall(1, &List, QLatin1Char('W'));
    PrintChristmasTreeOverall(1, &List, QLatin1Char('W'));
    EXPECT_EQ(List, QStringList({"Print Bump Ups Overall Sedan", "Print Christmas Tree Overall Sedan"}));
    EXPECT_EQ(Recorded.Count(QStringLiteral("PrintSystemCreate")), 0);
}

TEST_F(OverallPrintTest, TheWrongKindOfFinalsIsRefusedByTheGuard)
{
    BumpUpMeeting();
    TRecordedCalls Recorded;
    PrintChristmasTreeOverall(1);
    EXPECT_EQ(Recorded.Count(QStringLiteral("PrintSystemCreate")), 0);
    EXPECT_EQ(Dialogs.Texts(), QStringList{QStringLiteral("This command requires the race to be Christmas Trees")});
}

// A failing read of the stored results leaves nothing behind: the job's begun file goes too.
TEST_F(OverallPrintTest, NoStoredResultsLeaveNoFile)
{
    BumpUpMeeting();
    for (const QString& Name : QDir(SaveDirectory).entryList(QDir::Files))
        QFile::remove(QDir(SaveDirectory).filePath(Name));
    TScopedRealPrintSystem Real;
    LivePreferences->PrinterDestinationAll = QStringLiteral("CD");
    PrintBumpUpsOverall(1);
    EXPECT_TRUE(QDir(MeetingReportsDirectory).isEmpty()) << QDir(MeetingReportsDirectory).entryList().join(' ').toStdString();
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    EXPECT_TRUE(Dialogs.Texts().first().startsWith(QStringLiteral("Gathering Race Results: no race results found")));
}

TEST_F(OverallPrintTest, NoDestinationPrintsNothingAndSaysNothing)
{
    ChristmasTreeMeeting();
    TScopedRealPrintSystem Real;
    LivePreferences->PrinterDestinationAll = QStringLiteral("N");
    PrintChristmasTreeOverall(1);
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
    EXPECT_TRUE(QDir(MeetingReportsDirectory).isEmpty());
}

// The spreadsheet file: one record a line, an empty field for each cell break; a class name
// with a slash stays one file of the reports folder.
TEST_F(OverallPrintTest, TheCsvFileHoldsAnEmptyFieldForEachCellBreak)
{
    BumpUpMeeting(QStringLiteral("1/10 Touring"));
    TScopedRealPrintSystem Real;
    LivePreferences->PrinterDestinationAll = QStringLiteral("C");
    PrintBumpUpsOverall(1);
    EXPECT_TRUE(QDir(MeetingReportsDirectory).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    const QStringList Files = ReportFiles(QStringLiteral("csv"));
    ASSERT_EQ(Files.size(), 1);
    EXPECT_TRUE(Files.first().startsWith(QStringLiteral("Print_Bump_Ups_Overall_1"))) << Files.first().toStdString();
    const QStringList Lines = ReadCrLfLines(ReportFile(Files.first()));
    const QString Description = LivePreferences->DescriptionID1;
    const QStringList Heads = Lines.filter(QStringLiteral("Pos,"));
    ASSERT_EQ(Heads.size(), 1) << Lines.join('\n').toStdString();
    EXPECT_TRUE(Heads.first().contains(QStringLiteral("Pos,,\"Driver Name\",,"))) << Heads.first().toStdString();
    const QStringList Ann = Lines.filter(QStringLiteral("Ann"));
    ASSERT_EQ(Ann.size(), 1);
    EXPECT_TRUE(Ann.first().startsWith(QStringLiteral(",1,,Ann,,0,,\"12/ \",,\"1/10 Touring A\""))) << Ann.first().toStdString();
    const QStringList Dee = Lines.filter(QStringLiteral("Dee"));
    ASSERT_EQ(Dee.size(), 1);
    EXPECT_TRUE(Dee.first().startsWith(QStringLiteral(",4,,Dee,,0,,DNS,,\"1/10 Touring A\""))) << Dee.first().toStdString();
}

}  // namespace
