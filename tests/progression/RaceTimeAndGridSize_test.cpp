#include "progression/MeetingHelpers.h"

#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

class RaceTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateGlobalData();
        // Row 1: heats of 5 minutes, finals of 8; row 2 has no defaults.
        RaceData->DefaultHeatTime.SetValue(1, int32_t(5));
        RaceData->DefaultFinalTime.SetValue(1, int32_t(8));
        // The running order: row 1 and row 2 in round 1, row 1 in round 2, then row 1's final.
        const int Rows[] = {1, 2, 1, 1};
        const int Rounds[] = {1, 1, 2, NumberOfHeatRounds + 1};
        for (int n = 1; n <= 4; ++n) {
            OverallRaces->RacePointer.SetValue(n, int32_t(Rows[n - 1]));
            OverallRaces->RoundNo.SetValue(n, int32_t(Rounds[n - 1]));
        }
        OverallRaces->RaceTime.SetValue(2, int32_t(12));
    }
    void TearDown() override { FreeGlobalData(); }
};

TEST_F(RaceTimeTest, OwnTimeFirstThenTheClassHeatOrFinalDefault)
{
    struct TCase {
        uint16_t Race;
        uint16_t Round;
        int Minutes;
    };
    const TCase Cases[] = {
        {1, 0, 5},   // a heat: the class's heat time
        {2, 0, 12},  // its own time
        {3, 0, 5},
        {4, 0, 8},   // the final: the class's final time
        {5, 0, 0},   // past the running order: no race, no class
        {2, 1, 12},  // the second race of round 1
        {1, 2, 5},   // the first race of round 2
        {1, uint16_t(NumberOfHeatRounds + 1), 8},
        {2, 2, 0},   // round 2 has one race only
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(GetRaceTime(Case.Race, Case.Round), Case.Minutes) << Case.Race << " in round " << Case.Round;
}

TEST(CheckGridSize, CellsGrowToTheirTextsAndNeverShrink)
{
    TtvStringGrid Grid;
    Grid.setObjectName(QStringLiteral("TestGrid"));
    Grid.SetColCount(3);
    Grid.SetRowCount(2);
    Grid.SetDefaultColWidth(4);
    Grid.SetDefaultRowHeight(1);
    Grid.SetGridLineWidth(1);
    Grid.SetCells(0, 0, QStringLiteral("Name"));
    Grid.SetCells(0, 1, QStringLiteral("Alexandra Wolstenholme"));
    Grid.SetCells(1, 1, QStringLiteral("Bold heading"));
    Grid.SetCellAttribute(1, 1, 2);

    int Width = 0;
    int Height = 0;
    CheckGridSize(&Grid, Width, Height);
    EXPECT_EQ(Grid.DefaultColWidth(), 10);
    EXPECT_EQ(Grid.DefaultRowHeight(), 2);

    Grid.SetColWidths(2, 500);  // wider than any text: kept
    CheckGridSize(&Grid, Width, Height);
    const QFontMetrics Plain(Grid.font());
    QFont BoldFont = Grid.font();
    BoldFont.setBold(true);
    const QFontMetrics Bold(BoldFont);
    EXPECT_EQ(Grid.ColWidths(0), Plain.horizontalAdvance(QStringLiteral("Alexandra Wolstenholme")) + 5);
    EXPECT_EQ(Grid.ColWidths(1), std::max(Bold.horizontalAdvance(QStringLiteral("Bold heading")),
                                          Plain.horizontalAdvance(QStringLiteral("A"))) + 5);
    EXPECT_EQ(Grid.ColWidths(2), 500);
    EXPECT_EQ(Grid.RowHeights(0), Plain.height() + 2);
    EXPECT_EQ(Grid.RowHeights(1), std::max(Plain.height(), Bold.height()) + 2);
    EXPECT_EQ(Width, Grid.ColWidths(0) + Grid.ColWidths(1) + Grid.ColWidths(2) + 3);
    EXPECT_EQ(Height, Grid.RowHeights(0) + Grid.RowHeights(1) + 2);

    // A second pass with shorter texts leaves everything as it is.
    Grid.SetCells(0, 1, QStringLiteral("Al"));
    CheckGridSize(&Grid, Width, Height);
    EXPECT_EQ(Grid.ColWidths(0), Plain.horizontalAdvance(QStringLiteral("Alexandra Wolstenholme")) + 5);
}

} // namespace
