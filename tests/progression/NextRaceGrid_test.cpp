/*
 * These tests cover the starting grid of the next race, the marshals' box and the search for free
 * grid places. NextRaceGridDisplay takes the next race from the running order, orders its entries
 * by the grid method and returns one row for each car allowed; the headings are built separately
 * and count one row more. The grid and the boxes depend on global tables and preferences, whereas
 * FreeGridPlaces works only on the rows handed to it. The display calls are also run without a
 * main window, where they must simply return.
 */
#include "progression/NextRaceGrid.h"

#include "model/GlobalData.h"
#include "progression/Marshals.h"
#include "progression/MeetingProgress.h"
#include "progression/RaceTexts.h"
#include "setup/TurnDialFrequency.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Two races of one class in round 1, groups A and B; race 1 has drivers in slots 1, 2 and 4.
class NextRaceGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateGlobalData();
        for (int Row = 1; Row <= 2; ++Row) {
            RaceData->Name.SetValue(Row, QStringLiteral(" Buggy 2WD "));
            RaceData->Group.SetValue(Row, QChar(Row == 1 ? u'A' : u'B'));
            OverallRaces->RacePointer.SetValue(Row, int32_t(Row));
            OverallRaces->RoundNo.SetValue(Row, int32_t(1));
        }
        // Slot 3 is left empty to make a gap between drivers. The leading space of the second name
        // is kept in the grid, unlike those of the class name, which are trimmed in the caption.
        const QString Names[] = {QStringLiteral("Alice Brown"), QStringLiteral(" Carl Dunn"), QString(), QStringLiteral("Eve Ford")};
        for (int Slot = 1; Slot <= 4; ++Slot)
            RaceEntries->Name.SetValue(1, Slot, Names[Slot - 1]);
        RaceEntries->AMBrc.SetValue(1, 1, int32_t(1234));
        // Slot 2 on a band frequency, the others on 2.4 GHz.
        RaceEntries->FreqBand1.SetValue(1, 2, int32_t(0));
        RaceEntries->Frequencies.SetValue(1, 2, 1, QStringLiteral("27.145"));
        MeetingDataLoaded = true;
        OverallRaceNumber = 1;
    }
    void TearDown() override
    {
        // The flags are cleared along with the tables, so a later test does not start with a
        // meeting marked as loaded but without its data.
        MeetingDataLoaded = false;
        OverallRaceNumber = 0;
        FreeGlobalData();
    }
};

TEST_F(NextRaceGridTest, WithoutARaceToRunTheGridIsEmpty)
{
    struct TCase {
        const char* Name;
        bool Loaded;
        uint16_t Race;
    };
    // Two races are in the order, so 3 is the first number past the end.
    const TCase Cases[] = {{"no meeting", false, 1}, {"no next race", true, 0}, {"past the last race", true, 3}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        MeetingDataLoaded = Case.Loaded;
        OverallRaceNumber = Case.Race;
        EXPECT_TRUE(NextRaceGridDisplay().Rows.isEmpty());
        EXPECT_FALSE(NextRaceGridDisplay().CallGridsArmed);
    }
}

TEST_F(NextRaceGridTest, EntryOrderGridPlacesTheDriversInTheOrderOfTheirSlots)
{
    // Each place shows its slot's flag; the empty slot's place stays empty.
    RaceData->GridMethodHeats.SetValue(1, QChar(u'E'));
    LivePreferences->OptionsFrequencies = true;
    LivePreferences->RaceInputMethod = QChar(u'A');
    // Frequencies shown as frequencies.
    const TKeptValue<uint8_t> Mode(FrequencyDisplayMode);
    FrequencyDisplayMode = 3;
    const TNextRaceGridDisplay Grid = NextRaceGridDisplay();
    EXPECT_EQ(Grid.Caption, QStringLiteral("Grid for Buggy 2WD A, Entry"));
    const TGridRows Expected{
        {QStringLiteral(" 1"), QStringLiteral("Red"), QStringLiteral("Alice Brown"), QStringLiteral("2.4Ghz Open")},
        {QStringLiteral(" 2"), QStringLiteral("Blu"), QStringLiteral(" Carl Dunn"), QStringLiteral("27.145")},
        {QStringLiteral(" 3"), QString(), QString(), QString()},
        {QStringLiteral(" 4"), QStringLiteral("Grn"), QStringLiteral("Eve Ford"), QStringLiteral("2.4Ghz Open")},
    };
    // Ten rows come back although the last driver is in slot 4, as the row count follows the cars
    // allowed. The count is asserted because the rows are indexed next.
    ASSERT_EQ(Grid.Rows.size(), 10);
    // Only the first four columns are compared here; the transponder column is checked on its own,
    // since the club's number is not fixed by this test.
    for (int Place = 0; Place < Expected.size(); ++Place)
        EXPECT_EQ(Grid.Rows[Place].mid(0, 4), Expected[Place]);
    // The driver's own transponder; the club's for the others.
    EXPECT_EQ(Grid.Rows[0][4], QStringLiteral("1234"));
    EXPECT_FALSE(Grid.Rows[1][4].isEmpty());
    EXPECT_TRUE(Grid.CallGridsArmed);
    // The empty slot keeps its place, so the driver in slot 4 is not moved up to place 3.
    EXPECT_EQ(NextRaceGridPlace(4), 4);
    EXPECT_EQ(NextRaceGridPlace(2), 2);
}

TEST_F(NextRaceGridTest, GridHasARowForEachCarAllowedAndAHeadingRow)
{
    const QStringList Headings{QStringLiteral("Grid"), QStringLiteral("Car"), QStringLiteral("Name"),
                               QString(), QStringLiteral("Transponder")};
    // One row is added for the headings, so 10 cars give 11 rows. No cars are counted as one,
    // which gives 2 and leaves a row under the headings.
    for (const auto& [Cars, Rows] : {std::pair{10, 11}, std::pair{1, 2}, std::pair{0, 2}}) {
        SCOPED_TRACE(Cars);
        LivePreferences->MaximumCarsInRace = uint16_t(Cars);
        EXPECT_EQ(NextRaceGridHeadings().RowCount, Rows);
        EXPECT_EQ(NextRaceGridHeadings().Headings, Headings);
    }
    // The frequency column is headed only when frequencies are in use.
    LivePreferences->OptionsFrequencies = true;
    EXPECT_EQ(NextRaceGridHeadings().Headings.value(3), QStringLiteral("Freq"));
    // Only the cars allowed are placed.
    LivePreferences->MaximumCarsInRace = 2;
    EXPECT_EQ(NextRaceGridDisplay().Rows.size(), 2);
}

TEST_F(NextRaceGridTest, MarshalBoxGetsItsHeadingsAndARowForEachCar)
{
    // The box is filled by this call, so it must come before the display is read.
    SetupMarshals();
    const TMarshalsDisplay& Box = MarshalsBoxDisplay();
    EXPECT_EQ(Box.Grid.RowCount, LivePreferences->MaximumCarsInRace + 1);
    // The frequency column is headed here although the frequency option was not switched on,
    // unlike in the grid.
    EXPECT_EQ(Box.Grid.Headings, QStringList({"Car", "Name", "Freq"}));
}

TEST_F(NextRaceGridTest, WithoutAMainWindowNothingIsShownAndNothingFails)
{
    // The calls below test the missing window only if there really is none, so that is asserted
    // first. They have no result to compare: the test passes if each one returns.
    ASSERT_EQ(MainScreenView.Get(), nullptr);
    SetupGridHeadings();
    DisplayNextRace(QLatin1Char('M'), CurrentRunRace);
    DisplayNextRaceGrid();
    SetupMarshals();
    DisplayMarshals(0, false);
    DisplayMemoryUsage();
}

// Only a place between drivers is free; blanks or spaces in the name cell count as nobody.
TEST(NextRaceGridPlaces, OnlyPlacesBeforeTheLastDriverAreFree)
{
    // Each row holds the place number, an empty cell and then the name, which puts the name in
    // column 2 as in the real grid.
    const auto Rows = [](std::initializer_list<const char*> Names) {
        TGridRows Grid;
        int Place = 0;
        for (const char* Name : Names)
            Grid << QStringList{QString::number(++Place), QString(), QString::fromLatin1(Name)};
        return Grid;
    };
    // Free places are counted from zero. With drivers in the third and fifth of six places, 0, 1
    // and 3 are free, but 5 is not because nobody stands behind it. A grid without drivers has no
    // last driver and so no free place.
    const struct {
        TGridRows Grid;
        QList<int> Free;
    } Cases[] = {
        {Rows({}), {}},
        {Rows({"", " ", ""}), {}},
        {Rows({"Alice Brown", "Carl Dunn"}), {}},
        {Rows({"Alice Brown", "", "Carl Dunn", "", ""}), {1}},
        {Rows({"", " ", "Alice Brown", "", "Carl Dunn", ""}), {0, 1, 3}},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(FreeGridPlaces(Case.Grid), Case.Free) << Case.Grid.size();
    // A row shorter than the name column has nobody in it.
    EXPECT_EQ(FreeGridPlaces(TGridRows{{QStringLiteral("1")}, {QStringLiteral("2"), QString(), QStringLiteral("Eve Ford")}}),
              QList<int>{0});
}

} // namespace
