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
#include "progression/Promotion.h"
#include "progression/RaceResultFile.h"
#include "progression/Reseeding.h"
#include "support/RecordingPrintJob.h"
#include "support/TestSupport.h"

#include "ReportFilesTest.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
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
        Race.RndNo = uint8_t(NumberOfHeatRounds + Leg);
        Race.LegNo = uint16_t(Leg);
        Race.TotRnds = 3;
        Race.Time = QStringLiteral("15:05 03/06/2026");
        Race.FinalsStart = 1;
        StoreRace(Race, Class, Group, Cars);
    }
    // Heat round Round of Group, stored through the result file writer.
    static void StoreHeat(const QString& Class, QChar Group, int Round, const std::vector<OverallPrintTCar>& Cars)
    {
        TResizeRunRace Race;
        Race.RndNo = uint8_t(Round);
        Race.LegNo = 1;
        Race.TotRnds = uint8_t(NumberOfHeatRounds);
        Race.Time = QStringLiteral("10:05 03/06/2026");
        StoreRace(Race, Class, Group, Cars);
    }
    // Race, its round set, as a race of Class and Group with Cars, each car's laps evenly spread
    // over its time, in the next result file.
    static void StoreRace(TResizeRunRace& Race, const QString& Class, QChar Group, const std::vector<OverallPrintTCar>& Cars)
    {
        Race.Name = Class;
        Race.Group = Group;
        Race.Rtime = 5;
        Race.StMth = QChar(START_HEADS_UP);
        TResizeRunRaceDriver& Drivers = *Race.Drivers[0];
        for (int Car = 1; Car <= int(Cars.size()); ++Car) {
            const OverallPrintTCar& C = Cars[size_t(Car - 1)];
            Drivers.Name.SetValue(Car, C.Name);
            for (int Lap = 1; Lap <= C.Laps; ++Lap)
                Drivers.RaceTimes.SetValue(Car, Lap, Lap == C.Laps ? C.TimeMs : C.TimeMs / C.Laps * Lap);
            Drivers.RaceTimes.SetValue(Car, C.Laps + 1, TIMES_END_MARK);
        }
        AdjustResultFile = NextResultFile();
        QString FileName;
        ASSERT_TRUE(SaveRaceResults(&Race, QChar(SAVE_RESAVE_ADJUST), FileName));
    }
    static QString NextResultFile()
    {
        for (int n = 1;; ++n) {
            const QString Name = QDir(SaveDirectory).filePath(QStringLiteral("Race Result%1.dat").arg(NumberToFileCode(uint16_t(n))));
            if (!QFileInfo::exists(Name))
                return Name;
        }
    }
    // The drivers entered in race row Row.
    static QStringList Entered(int Row)
    {
        QStringList Names;
        for (int Slot = 1; Slot <= RaceEntries->Name.GetLength(Row); ++Slot)
            if (!RaceEntries->Name.GetValue(Row, Slot).trimmed().isEmpty())
                Names << RaceEntries->Name.GetValue(Row, Slot).trimmed();
        return Names;
    }
    // The final of Group run by the drivers now entered in Row, each finishing in the order of
    // Ranking (the better the earlier): the winner does Laps laps, each place one fewer.
    static QStringList RunFinal(const QString& Class, int Row, const QStringList& Ranking, int Laps)
    {
        QStringList Drivers = Entered(Row);
        std::stable_sort(Drivers.begin(), Drivers.end(),
                         [&Ranking](const QString& A, const QString& B) { return Ranking.indexOf(A) < Ranking.indexOf(B); });
        std::vector<OverallPrintTCar> Cars;
        for (int i = 0; i < Drivers.size(); ++i)
            Cars.push_back({Drivers[i], Laps - int(i), 300000 + 100 * int(i)});
        StoreFinal(Class, RaceData->Group.GetValue(Row), 1, Cars);
        return Drivers;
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

    // The running order: each row's heat in round 1, then its final, the lowest final first.
    static void HeatsThenFinals(int Rows)
    {
        int Race = 0;
        for (int Row = 1; Row <= Rows; ++Row) {
            OverallRaces->RacePointer.SetValue(++Race, int32_t(Row));
            OverallRaces->RoundNo.SetValue(Race, int32_t(1));
        }
        for (int Row = Rows; Row >= 1; --Row) {
            OverallRaces->RacePointer.SetValue(++Race, int32_t(Row));
            OverallRaces->RoundNo.SetValue(Race, int32_t(NumberOfHeatRounds + 1));
        }
        OverallRaceNumber = Rows + 1;
    }
    // The overall race number of Row's final.
    static int FinalRace(int Row)
    {
        for (int Race = 1; Race <= OverallRaces->RacePointer.GetLength(); ++Race)
            if (OverallRaces->RacePointer.GetValue(Race) == Row && OverallRaces->RoundNo.GetValue(Race) > NumberOfHeatRounds)
                return Race;
        return 0;
    }
    struct TPrintedLine {
        QString Name;
        int Laps = 0;
        QString Race;
    };
    // The driver lines of the printout's spreadsheet file: name, laps and the race column, in
    // the order printed.
    static std::vector<TPrintedLine> DriverLinesOfTheCsv()
    {
        const QStringList Files = ReportFiles(QStringLiteral("csv"));
        EXPECT_EQ(Files.size(), 1);
        std::vector<TPrintedLine> Rows;
        if (Files.isEmpty())
            return Rows;
        // ,position,,name,,ID,,"laps/ ",,race
        static const QRegularExpression Line(QStringLiteral(R"re(^,\d+,,(\w+),,\d+,,"?(\d+)[^,]*,,"([^"]*)")re"));
        for (const QString& Text : ReadCrLfLines(ReportFile(Files.first())))
            if (const QRegularExpressionMatch M = Line.match(Text); M.hasMatch())
                Rows.push_back({M.captured(1), M.captured(2).toInt(), M.captured(3)});
        return Rows;
    }
    // Whether Line names, of the finals run, the one its laps come from (each final run with
    // its own range of laps).
    static void ExpectTheFinalOfTheLaps(const TPrintedLine& Line, const std::vector<std::pair<QString, QStringList>>& Finals,
                                        const std::vector<int>& FirstLaps)
    {
        for (size_t f = 0; f < Finals.size(); ++f) {
            const int Place = int(Finals[f].second.indexOf(Line.Name));
            if (Place >= 0 && FirstLaps[f] - Place == Line.Laps) {
                EXPECT_EQ(Line.Race, Finals[f].first) << Line.Name.toStdString();
                return;
            }
        }
        ADD_FAILURE() << Line.Name.toStdString() << " printed with laps of no final: " << Line.Laps;
    }
    // Whether the printout has Count driver lines, each naming the final its laps come from.
    static void ExpectEachLineNamesItsFinal(const std::vector<TPrintedLine>& Lines, qsizetype Count,
                                            const std::vector<std::pair<QString, QStringList>>& Finals,
                                            const std::vector<int>& FirstLaps)
    {
        QStringList Printed;
        for (const TPrintedLine& Line : Lines)
            Printed << Line.Name;
        QStringList Run;
        for (const auto& [Race, Order] : Finals)
            Run << Race + QStringLiteral(": ") + Order.join(' ');
        EXPECT_EQ(Printed.size(), Count) << Run.join(QStringLiteral("; ")).toStdString()
                                         << " printed: " << Printed.join(' ').toStdString();
        for (const TPrintedLine& Line : Lines)
            ExpectTheFinalOfTheLaps(Line, Finals, FirstLaps);
    }
    // Whether the printout begins with the drivers of Final in its finishing order, each with
    // that final's result: its winner did Laps laps, each place one fewer.
    static void ExpectTheFinalFirst(const std::vector<TPrintedLine>& Lines, const QStringList& Final, const QString& Race,
                                    int Laps)
    {
        ASSERT_GE(Lines.size(), size_t(Final.size()));
        for (int i = 0; i < Final.size(); ++i) {
            EXPECT_EQ(Lines[size_t(i)].Name, Final[i]) << i + 1;
            EXPECT_EQ(Lines[size_t(i)].Race, Race) << Final[i].toStdString();
            EXPECT_EQ(Lines[size_t(i)].Laps, Laps - i) << Final[i].toStdString();
        }
    }
    // The race column of Name's line, or "(not printed)".
    static QString RaceColumnOf(const std::vector<TPrintedLine>& Lines, const QString& Name)
    {
        const auto Found = std::find_if(Lines.begin(), Lines.end(), [&](const TPrintedLine& L) { return L.Name == Name; });
        return Found == Lines.end() ? QStringLiteral("(not printed)") : Found->Race;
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

// A bump-up class run from its heats: the sorting puts the best of both heat groups into the A
// final, the best of the B final are promoted into it, and the race column of each line names
// the final the driver's result comes from, whichever heat group he started in.
TEST_F(OverallPrintTest, TheBumpUpRaceColumnNamesTheFinalOfEachResultAfterTheHeats)
{
    const QChar P = QChar(RACE_METHOD_BUMP_UPS);
    AddRow(1, QStringLiteral("Sedan"), QLatin1Char('A'), P, {"Ann", "Bob", "Cy", "Dee"});
    AddRow(2, QStringLiteral("Sedan"), QLatin1Char('B'), P, {"Eve", "Fay", "Gus", "Hal"});
    HeatsThenFinals(2);
    StoreHeat(QStringLiteral("Sedan"), QLatin1Char('A'), 1,
              {{"Ann", 12, 300000}, {"Bob", 11, 300000}, {"Cy", 10, 300000}, {"Dee", 9, 300000}});
    StoreHeat(QStringLiteral("Sedan"), QLatin1Char('B'), 1,
              {{"Eve", 13, 300000}, {"Fay", 11, 299000}, {"Gus", 10, 299000}, {"Hal", 8, 300000}});
    TPreferences& Prefs = *LivePreferences;
    Prefs.SortMaximumCars = 6;
    Prefs.SortMinimumCars = 2;
    Prefs.FrequencyResolution = QLatin1Char('N');
    // Two places of the A final are kept for the best two of the B final.
    for (int Row = 1; Row <= 2; ++Row)
        RaceData->InEachGroupAfterSorting.SetValue(Row, 1, 2);
    TScriptedDialogs Dialogs;
    // Asked whether to fold a lowest group too small to run into the one above: no.
    Dialogs.SetDefaultAnswer(TDialogAnswer::No());
    int Row = 1;
    ASSERT_EQ(SortReplace(Row, false, false, 0, nullptr, NumberOfHeatRounds + 1), 0);
    // Eve, of heat group B, now starts in the A final.
    ASSERT_TRUE(Entered(1).contains(QStringLiteral("Eve"))) << Entered(1).join(' ').toStdString();
    const QStringList Ranking{"Hal", "Gus", "Dee", "Cy", "Bob", "Fay", "Ann", "Eve"};
    const QStringList BFinal = RunFinal(QStringLiteral("Sedan"), 2, Ranking, 20);
    PromoteDrivers(FinalRace(2));
    const QStringList AFinal = RunFinal(QStringLiteral("Sedan"), 1, Ranking, 30);
    // The winner of the B final went up and raced the A final too.
    ASSERT_TRUE(AFinal.contains(BFinal.first())) << AFinal.join(' ').toStdString();
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join('\n').toStdString();

    TScopedRealPrintSystem Real;
    Prefs.PrinterDestinationAll = QStringLiteral("C");
    PrintBumpUpsOverall(1);
    const std::vector<TPrintedLine> Lines = DriverLinesOfTheCsv();
    ExpectEachLineNamesItsFinal(Lines, 8, {{QStringLiteral("Sedan A"), AFinal}, {QStringLiteral("Sedan B"), BFinal}}, {30, 20});
    // Eve, of heat group B, stands with her A final.
    EXPECT_EQ(RaceColumnOf(Lines, QStringLiteral("Eve")), QStringLiteral("Sedan A"));
    // The A final's drivers come first in its finishing order, those promoted into it too.
    ExpectTheFinalFirst(Lines, AFinal, QStringLiteral("Sedan A"), 30);
}

// A Christmas-tree class run from its heats: the sorting seeds the best into the main and deals
// the rest to the two semi-finals, whose best are promoted into the main. Each line names the
// final the driver's result comes from: the main, or the semi-final he ran.
TEST_F(OverallPrintTest, TheChristmasTreeRaceColumnNamesTheFinalOfEachResultAfterTheHeats)
{
    const QChar C = QChar(RACE_METHOD_CHRISTMAS_TREES);
    AddRow(1, QStringLiteral("Truggy"), QLatin1Char('A'), C, {"Ann", "Bob", "Cy"});
    AddRow(2, QStringLiteral("Truggy"), QLatin1Char('B'), C, {"Dee", "Eve", "Fay"});
    AddRow(3, QStringLiteral("Truggy"), QLatin1Char('C'), C, {"Gus", "Hal", "Ivy"});
    HeatsThenFinals(3);
    StoreHeat(QStringLiteral("Truggy"), QLatin1Char('A'), 1, {{"Ann", 10, 300000}, {"Bob", 9, 300000}, {"Cy", 8, 300000}});
    StoreHeat(QStringLiteral("Truggy"), QLatin1Char('B'), 1, {{"Dee", 13, 300000}, {"Eve", 12, 301000}, {"Fay", 7, 300000}});
    StoreHeat(QStringLiteral("Truggy"), QLatin1Char('C'), 1, {{"Gus", 12, 300000}, {"Hal", 11, 300000}, {"Ivy", 6, 300000}});
    TPreferences& Prefs = *LivePreferences;
    Prefs.SortMaximumCars = 10;
    Prefs.SortMinimumCars = 2;
    Prefs.FrequencyResolution = QLatin1Char('N');
    // Three seeded into the main, two promoted from each semi-final.
    for (int Row = 1; Row <= 3; ++Row) {
        RaceData->InEachGroupAfterSorting.SetValue(Row, 1, 3);
        RaceData->InEachGroupAfterSorting.SetValue(Row, 2, 2);
        RaceData->InEachGroupAfterSorting.SetValue(Row, 4, 3);
    }
    TScriptedDialogs Dialogs;
    // Asked whether to fold a lowest group too small to run into the one above: no.
    Dialogs.SetDefaultAnswer(TDialogAnswer::No());
    int Row = 1;
    ASSERT_EQ(SortReplace(Row, false, false, 0, nullptr, NumberOfHeatRounds + 1), 0);
    // Dee, of heat group B, is seeded into the main.
    ASSERT_TRUE(Entered(1).contains(QStringLiteral("Dee"))) << Entered(1).join(' ').toStdString();
    const QStringList Ranking{"Ivy", "Fay", "Cy", "Bob", "Hal", "Ann", "Gus", "Eve", "Dee"};
    const QStringList Semi1 = RunFinal(QStringLiteral("Truggy"), 2, Ranking, 20);
    const QStringList Semi2 = RunFinal(QStringLiteral("Truggy"), 3, Ranking, 15);
    PromoteDrivers(FinalRace(2));
    const QStringList Main = RunFinal(QStringLiteral("Truggy"), 1, Ranking, 30);
    ASSERT_TRUE(Main.contains(Semi1.first()) && Main.contains(Semi2.first())) << Main.join(' ').toStdString();
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join('\n').toStdString();

    TScopedRealPrintSystem Real;
    Prefs.PrinterDestinationAll = QStringLiteral("C");
    PrintChristmasTreeOverall(1);
    const std::vector<TPrintedLine> Lines = DriverLinesOfTheCsv();
    ExpectEachLineNamesItsFinal(Lines, 9,
                                {{QStringLiteral("Truggy A Main"), Main},
                                 {QStringLiteral("Truggy 1/2 Odd "), Semi1},
                                 {QStringLiteral("Truggy 1/2 Even"), Semi2}},
                                {30, 20, 15});
    // Dee, of heat group B, stands with the main he was seeded into.
    EXPECT_EQ(RaceColumnOf(Lines, QStringLiteral("Dee")), QStringLiteral("Truggy A Main"));
    // The main's drivers come first in its finishing order, those promoted into it too.
    ExpectTheFinalFirst(Lines, Main, QStringLiteral("Truggy A Main"), 30);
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
