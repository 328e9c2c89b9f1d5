#include "progression/Reseeding.h"

#include "progression/Promotion.h"

#include "model/InstallationFolders.h"
#include "model/MeetingStateTest.h"
#include "model/ShellServices.h"
#include "model/WorkingTables.h"
#include "results/StoredResults.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <optional>

namespace {

// One driver's results as the stored races would give them: laps and time per round column.
struct TResult {
    QString Name;
    std::vector<std::pair<int, double>> Columns;
    int Position = 0;
    int InRace = 0;
};

void FillList(const std::vector<TResult>& Results, TResizeTempDriver& List, TResizeMatchDriverInfo& Match)
{
    for (int i = 1; i <= int(Results.size()); ++i) {
        const TResult& Result = Results[size_t(i) - 1];
        List.DriverData.Name.SetValue(i, 1, Result.Name);
        List.DriverData.RacePosition.SetValue(i, 1, int32_t(Result.Position));
        List.DriverData.InRace.SetValue(i, 1, int32_t(Result.InRace));
        for (int Column = 1; Column <= int(Result.Columns.size()); ++Column) {
            List.LapsRnd.SetValue(i, Column, int32_t(Result.Columns[size_t(Column) - 1].first));
            List.TimesRnd.SetValue(i, Column, Result.Columns[size_t(Column) - 1].second);
        }
    }
    Match.Drivers = uint16_t(Results.size());
    List.NoDrivers = uint16_t(Results.size());
}

QStringList ListNames(const TResizeTempDriver& List, int Drivers)
{
    QStringList Names;
    for (int i = 1; i <= Drivers; ++i)
        Names << List.DriverData.Name.GetValue(i, 1);
    return Names;
}

class ReseedingTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        FSource.emplace(StoredResultsSource,
                        [this](const char*, int, int, TResizeTempDriver& List, TResizeMatchDriverInfo& Match) {
                            FillList(Results, List, Match);
                            return true;
                        });
        FStatus.emplace(StatusBarMessageRoutine, [](const QString&, const QString&) {});
        LivePreferences->SortMaximumCars = 10;
        LivePreferences->SortMinimumCars = 4;
        LivePreferences->FrequencyResolution = QLatin1Char('N');
    }
    void TearDown() override
    {
        FStatus.reset();
        FSource.reset();
        TMeetingStateTest::TearDown();
    }
    // Rows 1..Rows of class "Buggy", method Method, groups A, B, ...
    void AddClass(int Rows, QChar Method = QLatin1Char('F'))
    {
        for (int Row = 1; Row <= Rows; ++Row) {
            RaceData->Name.SetValue(Row, QStringLiteral("Buggy"));
            RaceData->Group.SetValue(Row, QChar(u'A' + Row - 1));
            RaceData->Method.SetValue(Row, Method);
            OverallRaces->RacePointer.SetValue(Row, int32_t(Row));
            OverallRaces->RoundNo.SetValue(Row, int32_t(1));
        }
    }
    // Drivers D01.. ranked in that order (more laps first), each in a heat column.
    void RankedDrivers(int Count)
    {
        Results.clear();
        for (int i = 1; i <= Count; ++i)
            Results.push_back({QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0')), {{100 - i, 300.0}}, i});
    }
    QStringList RowNames(int Row) const
    {
        QStringList Names;
        for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot) {
            const QString Name = RaceEntries->Name.GetValue(Row, Slot).trimmed();
            if (!Name.isEmpty())
                Names << Name;
        }
        return Names;
    }
    QStringList Errors(const TScriptedDialogs& Dialogs) const
    {
        QStringList Texts;
        for (const TDialogRequest& Request : Dialogs.Requests())
            if (Request.Kind == TDialogKind::Error)
                Texts << Request.Text;
        return Texts;
    }
    int FinalRound() const { return NumberOfHeatRounds + 1; }

    std::vector<TResult> Results;

private:
    std::optional<TScopedSeam<TStoredResultsSource>> FSource;
    std::optional<TScopedSeam<TStatusBarMessageRoutine>> FStatus;
};

TEST_F(ReseedingTest, DISABLED_RankingTable)
{
    const int LastColumn = NumberOfHeatRounds + NumberOfFinalRounds;
    struct TCase {
        const char* What;
        QChar Mode;
        std::vector<TResult> Drivers;
        QStringList Expected;
    };
    const std::vector<TCase> Cases = {
        {"best round within half a millisecond: the next round decides", QLatin1Char('B'),
         {{"Ann", {{10, 300.0000}, {9, 310.0}}}, {"Bob", {{10, 300.0004}, {10, 305.0}}}},
         {QStringLiteral("Bob"), QStringLiteral("Ann")}},
        {"tied throughout: order kept", QLatin1Char('B'),
         {{"Ann", {{10, 300.0}, {9, 310.0}}}, {"Bob", {{10, 300.0003}, {9, 310.0004}}}},
         {QStringLiteral("Ann"), QStringLiteral("Bob")}},
        {"a lower time wins", QLatin1Char('B'),
         {{"Ann", {{10, 300.0}}}, {"Bob", {{10, 299.0}}}, {"Cy", {{11, 400.0}}}},
         {QStringLiteral("Cy"), QStringLiteral("Bob"), QStringLiteral("Ann")}},
        {"no time loses to equal laps", QLatin1Char('B'),
         {{"Ann", {{10, 0.0}}}, {"Bob", {{10, 300.0}}}},
         {QStringLiteral("Bob"), QStringLiteral("Ann")}},
        {"mode A by position", QLatin1Char('A'),
         {{"Ann", {}, 3}, {"Bob", {}, 1}, {"Cy", {}, 2}},
         {QStringLiteral("Bob"), QStringLiteral("Cy"), QStringLiteral("Ann")}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TResizeTempDriver List;
        TResizeMatchDriverInfo Match;
        FillList(Case.Drivers, List, Match);
        SortQul(Case.Mode, QLatin1Char('N'), false, 1, 0, 0, Match, List);
        EXPECT_EQ(ListNames(List, Match.Drivers), Case.Expected);
    }
    // Mode 'R' walks from the last column down: the final decides before the heats.
    std::vector<TResult> Drivers = {{"Ann", {{12, 300.0}}}, {"Bob", {{10, 300.0}}}};
    Drivers[1].Columns.resize(size_t(LastColumn), {-1, 999999.0});
    Drivers[1].Columns.back() = {5, 100.0};
    for (const QChar Mode : {QLatin1Char('B'), QLatin1Char('R')}) {
        TResizeTempDriver List;
        TResizeMatchDriverInfo Match;
        FillList(Drivers, List, Match);
        SortQul(Mode, QLatin1Char('N'), false, 1, 0, 0, Match, List);
        EXPECT_EQ(List.DriverData.Name.GetValue(1, 1), Mode == QLatin1Char('R') ? QStringLiteral("Bob") : QStringLiteral("Ann"));
    }
}

TEST_F(ReseedingTest, DiscardingDriversThatDoNotFitPlacesTheBest)
{
    AddClass(2);
    RankedDrivers(23);
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Yes(),
                   QStringLiteral("Race (to be created) would contain less than minimum drivers: Discard these 3 driver(s)?"));
    int Row = 1;
    EXPECT_EQ(SortReplace(Row, false, false, 0, nullptr, FinalRound()), 0);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(u'\n').toStdString();
    EXPECT_EQ(Errors(Dialogs), QStringList{});
    EXPECT_EQ(RowNames(1).size(), 10);
    EXPECT_EQ(RowNames(1).front(), QStringLiteral("D01"));
    EXPECT_EQ(RowNames(2).size(), 10);
    EXPECT_EQ(RowNames(2).back(), QStringLiteral("D20"));
}

TEST_F(ReseedingTest, ExtraRaceCreatedForDriversThatDoNotFit)
{
    AddClass(2);
    RankedDrivers(30);
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Button(2), QStringLiteral("Insufficient races to fit drivers!,1 Race(s) need to be created"));
    int Row = 1;
    EXPECT_EQ(SortReplace(Row, false, false, 0, nullptr, FinalRound()), 0);
    ASSERT_EQ(Dialogs.Count(TDialogKind::AskButtons), 1);
    const TDialogRequest& Question = Dialogs.Requests()[1];  // after the lock
    EXPECT_EQ(Question.Caption, QStringLiteral("Create extra race(s)"));
    EXPECT_EQ(Question.Items, (QStringList{QStringLiteral("Abort sort"), QStringLiteral("Create extra race(s) (1)"),
                                           QStringLiteral("Place extras in lowest final")}));
    EXPECT_EQ(Errors(Dialogs), QStringList{});
    EXPECT_EQ(RaceData->Name.GetValue(3), QStringLiteral("Buggy"));
    for (int Row3 = 1; Row3 <= 3; ++Row3)
        EXPECT_EQ(RowNames(Row3).size(), 10) << Row3;
    EXPECT_EQ(RowNames(3).back(), QStringLiteral("D30"));
}

TEST_F(ReseedingTest, AbortingLeavesTheEntries)
{
    AddClass(2);
    RaceEntries->Name.SetValue(1, 1, QStringLiteral("Kept"));
    RankedDrivers(30);
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Button(1));
    int Row = 1;
    EXPECT_EQ(SortReplace(Row, false, false, 0, nullptr, FinalRound()), 1);
    EXPECT_EQ(Errors(Dialogs), QStringList{QStringLiteral("Sort of drivers has failed for Class: BUGGY")});
    EXPECT_EQ(RowNames(1), QStringList{QStringLiteral("Kept")});
}

TEST_F(ReseedingTest, ZeroSizedThirdGroupCannotBeCreated)
{
    AddClass(2);
    LivePreferences->SortMaximumCars = 0;
    RaceData->InEachGroupAfterSorting.SetValue(1, 1, 10);
    RaceData->InEachGroupAfterSorting.SetValue(1, 2, 10);
    RankedDrivers(30);
    TScriptedDialogs Dialogs;
    int Row = 1;
    EXPECT_EQ(SortReplace(Row, false, false, 0, nullptr, FinalRound()), 1);
    EXPECT_EQ(Errors(Dialogs), QStringList{QStringLiteral("Error creating additional groups: 3 or more groups are "
                                                          "required but the maximum number of drivers after sorting is set to zero!")});
}

TEST_F(ReseedingTest, EvenSpreadInAHeatRound)
{
    AddClass(3);
    RankedDrivers(17);
    TScriptedDialogs Dialogs;
    int Row = 1;
    EXPECT_EQ(SortReplace(Row, false, false, 0, nullptr, 2), 0);
    EXPECT_EQ(RowNames(1).size(), 6);
    EXPECT_EQ(RowNames(2).size(), 6);
    EXPECT_EQ(RowNames(3).size(), 5);
    EXPECT_EQ(Errors(Dialogs), QStringList{});
}

TEST_F(ReseedingTest, RoundRobinDealsTheDrivers)
{
    AddClass(3);
    RankedDrivers(9);
    LivePreferences->SortHeatsBeforeRoundNumbers.SetValue(1, 2);
    LivePreferences->ReplaceUsingDirtTrackMethod.SetValue(1, true);
    TScriptedDialogs Dialogs;
    int Row = 1;
    EXPECT_EQ(SortReplace(Row, false, false, 0, nullptr, 2), 0);
    EXPECT_EQ(RowNames(1), (QStringList{QStringLiteral("D01"), QStringLiteral("D04"), QStringLiteral("D07")}));
    EXPECT_EQ(RowNames(2), (QStringList{QStringLiteral("D02"), QStringLiteral("D05"), QStringLiteral("D08")}));
    EXPECT_EQ(Errors(Dialogs), QStringList{});
}

TEST_F(ReseedingTest, BumpUpFinalsKeepPlacesForPromotedDrivers)
{
    AddClass(3, QLatin1Char('P'));
    for (int Column = 1; Column <= 3; ++Column)
        RaceData->InEachGroupAfterSorting.SetValue(1, Column, 2);
    RankedDrivers(24);
    TScriptedDialogs Dialogs;
    int Row = 1;
    EXPECT_EQ(SortReplace(Row, false, false, 0, nullptr, FinalRound()), 0);
    for (int Row3 = 1; Row3 <= 3; ++Row3)
        EXPECT_EQ(RowNames(Row3).size(), 8) << Row3;
    EXPECT_EQ(Errors(Dialogs), QStringList{});
}

TEST_F(ReseedingTest, FailedPlacingPutsTheClassBack)
{
    AddClass(2);
    for (int Slot = 1; Slot <= 10; ++Slot) {
        RaceEntries->Name.SetValue(1, Slot, QStringLiteral("Old%1").arg(Slot));
        RaceEntries->Name.SetValue(2, Slot, QStringLiteral("Low%1").arg(Slot));
    }
    LivePreferences->CarFlag.SetValue(9, QString());
    LivePreferences->CarFlag.SetValue(10, QString());
    RankedDrivers(20);
    TScriptedDialogs Dialogs;
    int Row = 1;
    EXPECT_EQ(SortReplace(Row, false, false, 0, nullptr, 2), 1);
    EXPECT_EQ(Errors(Dialogs), (QStringList{QStringLiteral("Error in PutBackDrsNextRace"),
                                            QStringLiteral("Fatal error in PutBackDrivers - 20 found, but 16 put back")}));
    EXPECT_EQ(RowNames(1).size(), 10);
    EXPECT_EQ(RowNames(1).front(), QStringLiteral("Old1"));
    EXPECT_EQ(RowNames(2).back(), QStringLiteral("Low10"));
}

TEST_F(ReseedingTest, ClassWithoutDriversIsTold)
{
    AddClass(2);
    TScriptedDialogs Dialogs;
    int Row = 1;
    EXPECT_EQ(SortReplace(Row, false, false, 0, nullptr, 2), 0);
    EXPECT_EQ(Errors(Dialogs), QStringList{QStringLiteral("No drivers to replace after sorting ...")});
}

TEST_F(ReseedingTest, KeptFlagsKeepCarNumbers)
{
    AddClass(1);
    TResizeTempDriver List;
    TResizeMatchDriverInfo Match;
    FillList({{"Ann", {}}, {"Bob", {}}, {"Cy", {}}}, List, Match);
    List.DriverData.OldPos.SetValue(1, 1, 3);
    List.DriverData.OldPos.SetValue(2, 1, 3);  // clashes with Ann
    List.DriverData.OldPos.SetValue(3, 1, 1);
    Match.Matches.SetValue(1, true);
    Match.Races = 1;
    TResizeInteger Counts(0);
    Counts.SetValue(1, 3);
    TScriptedDialogs Dialogs;
    EXPECT_TRUE(PutBackDrivers(QLatin1Char(' '), 0, true, 0, List, Match, Counts));
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 3), QStringLiteral("Ann"));
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 2), QStringLiteral("Bob"));  // lowest slot nobody had
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 1), QStringLiteral("Cy"));
    EXPECT_EQ(Errors(Dialogs), QStringList{});
}

// A bump-up class: the A final (row 1) runs after the B final (row 2); the B final's drivers
// are handed in as its results, the first Starters of them with laps.
class PromotionTest : public ReseedingTest {
protected:
    void SetUpBumpUps(int Drivers, const std::vector<int>& NonStarters)
    {
        AddClass(2, QLatin1Char('P'));
        OverallRaces->RacePointer.SetValue(1, int32_t(2));
        OverallRaces->RacePointer.SetValue(2, int32_t(1));
        for (int Race = 1; Race <= 2; ++Race)
            OverallRaces->RoundNo.SetValue(Race, int32_t(FinalRound()));
        RaceData->InEachGroupAfterSorting.SetValue(2, 1, 4);
        for (int Slot = 1; Slot <= 6; ++Slot)
            RaceEntries->Name.SetValue(1, Slot, QStringLiteral("Top%1").arg(Slot));
        Results.clear();
        const int Column = FinalRound();
        for (int i = 1; i <= Drivers; ++i) {
            TResult Result{QStringLiteral("B%1").arg(i), {}, i, 2};
            Result.Columns.resize(size_t(Column), {-1, 999999.0});
            const bool Started = std::find(NonStarters.begin(), NonStarters.end(), i) == NonStarters.end();
            Result.Columns.back() = {Started ? 20 - i : 0, 300.0};
            Results.push_back(Result);
        }
    }
};

TEST_F(PromotionTest, PromotedCountLimitedToTheStarters)
{
    SetUpBumpUps(3, {});
    TScriptedDialogs Dialogs;
    PromoteDrivers(1);
    EXPECT_EQ(Errors(Dialogs), QStringList{});
    // Four places are kept at the end of the A final's ten; three drivers ran the B final.
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 8), QStringLiteral("B1"));
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 9), QStringLiteral("B2"));
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 10), QStringLiteral("B3"));
    EXPECT_EQ(RaceEntries->Promoted.GetValue(1, 9), 1);
    EXPECT_EQ(RaceEntries->Grids2.GetValue(1, 9), 9);
    EXPECT_TRUE(RaceEntries->Name.GetValue(1, 7).isEmpty());
}

TEST_F(PromotionTest, DISABLED_NonStarterCutsThePromotedList)
{
    SetUpBumpUps(4, {2});
    TScriptedDialogs Dialogs;
    PromoteDrivers(1);
    EXPECT_EQ(NoticeNumbers(), std::vector<int>{54});
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 10), QStringLiteral("B1"));
    EXPECT_TRUE(RaceEntries->Name.GetValue(1, 9).isEmpty());
}

TEST_F(PromotionTest, TakenSlotIsNeverOverwrittenAndTopFinalPromotesNobody)
{
    SetUpBumpUps(3, {});
    RaceEntries->Name.SetValue(1, 9, QStringLiteral("Sitting"));
    TScriptedDialogs Dialogs;
    PromoteDrivers(1);
    EXPECT_EQ(Errors(Dialogs), QStringList{QStringLiteral("Error in promoting driver - Destination position already in use!")});
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 9), QStringLiteral("Sitting"));
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 10), QStringLiteral("B3"));

    const QStringList Before = RowNames(1);
    PromoteDrivers(2);  // the A final itself
    EXPECT_EQ(RowNames(1), Before);
}

TEST_F(PromotionTest, NextMatchingRaceOfABumpUpClass)
{
    SetUpBumpUps(1, {});
    EXPECT_EQ(GetNextMatchingRace(1, 0), 2);
    EXPECT_EQ(GetNextMatchingRace(2, 0), 0);
}

} // namespace
