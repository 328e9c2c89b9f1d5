/*
 * Checks the tree that lists drivers with their classes, and two lookups that read the race rows
 * of a meeting. The fixture writes three drivers and two classes into the shared database, and
 * most tests then build a tree from it and search it, drag from it or select in it. Tree positions
 * count from 0, while driver, class, sub-record, row and slot numbers count from 1, so tree
 * position 0 holds driver 1. The double-click and promotion tests leave the tree aside and fill
 * race rows instead.
 */
#include "model/EntriesTables.h"
#include "model/InstallationFolders.h"
#include "setup/DriverDatabaseTree.h"
#include "setup/DriverDatabaseTest.h"

#include <gtest/gtest.h>

namespace {

class DriverDatabaseTreeTest : public TDriverDatabaseTest {
protected:
    void SetUp() override
    {
        // The base fixture prepares first, so the values written below are the ones each test
        // starts from.
        TDriverDatabaseTest::SetUp();
        DatabaseTreeSubRecord = 0;
        LivePreferences->DatabaseDriversDisplay = QLatin1Char('F');
        // Sub-records are numbered straight through the drivers: Ann gets 1 and 2, Bob none and Cy
        // 3.
        MakeDrivers({QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")}, {{1, 2}, {}, {2}});
        Classes().Name.SetValue(1, QStringLiteral("Stock"));
        Classes().Name.SetValue(2, QStringLiteral("Mod"));
    }

    // "driver[class,class]" per driver, in tree order.
    static QString TreeText(const TDatabaseTree& Tree)
    {
        QStringList Items;
        for (const TDatabaseTreeDriver& Item : Tree) {
            QStringList Classes;
            for (const TDatabaseTreeNode& Node : Item.Classes)
                Classes << Node.Text;
            // A driver without classes still gets his brackets, so Bob reads "Bob[]" and a missing
            // driver cannot be mistaken for one without classes.
            Items << Item.Node.Text + QStringLiteral("[") + Classes.join(QLatin1Char(',')) + QStringLiteral("]");
        }
        return Items.join(QLatin1Char(' '));
    }

    // Names[0] goes to slot 1. Slots past the end of the list keep what they held.
    static void FillRow(int Row, const QStringList& Names)
    {
        for (int s = 1; s <= Names.size(); ++s)
            RaceEntries->Name.SetValue(Row, s, Names[s - 1]);
    }
};

TEST_F(DriverDatabaseTreeTest, EveryDriverWithItsClassesInRecordOrder)
{
    const TDatabaseTree Tree = BuildDatabaseTree();
    EXPECT_EQ(TreeText(Tree), QStringLiteral("Ann[Stock,Mod] Bob[] Cy[Mod]"));
    EXPECT_EQ(Tree[0].Classes[1].Driver, 1);
    EXPECT_EQ(Tree[0].Classes[1].SubRecord, 2);
    EXPECT_EQ(Tree[2].Classes[0].SubRecord, 3);
}

TEST_F(DriverDatabaseTreeTest, TheTreeUsesTheDisplaySetting)
{
    Drivers().ID1.SetValue(2, 42);
    LivePreferences->DatabaseDriversDisplay = QLatin1Char('I');
    const TDatabaseTree Tree = BuildDatabaseTree();
    // The text is compared with what the display functions return, so its exact format is not
    // fixed here. The last check rules out the plain name.
    EXPECT_EQ(Tree[1].Node.Text, DbDriverDisplayText(2, QLatin1Char('I')));
    EXPECT_EQ(Tree[1].Node.Text, DatabaseTreeDriverText(2));
    EXPECT_NE(Tree[1].Node.Text, QStringLiteral("Bob"));
}

TEST_F(DriverDatabaseTreeTest, SearchFindsTheFirstNodeOverAllLevels)
{
    const TDatabaseTree Tree = BuildDatabaseTree();
    struct TCase {
        QString Text;
        bool Found;
        int Driver;
        int Class;
    };
    const TCase Cases[] = {
        {QStringLiteral("Cy"), true, 2, -1},
        {QStringLiteral("Mod"), true, 0, 1},  // Ann's class comes before Cy's
        {QStringLiteral("Bob"), true, 1, -1},
        {QStringLiteral("Nobody"), false, -7, -7},
    };
    // Both outputs start at -7, so the "Nobody" case shows that a failed search leaves them alone.
    // A class of -1 means that the driver's own node matched.
    for (const TCase& Case : Cases) {
        int Driver = -7;
        int Class = -7;
        EXPECT_EQ(FindDatabaseTreeNode(Tree, Case.Text, Driver, Class), Case.Found) << Case.Text.toStdString();
        EXPECT_EQ(Driver, Case.Driver) << Case.Text.toStdString();
        EXPECT_EQ(Class, Case.Class) << Case.Text.toStdString();
    }
}

TEST_F(DriverDatabaseTreeTest, DragTextNamesTheClass)
{
    const TDatabaseTree Tree = BuildDatabaseTree();
    // With no class chosen (-1) the driver's first class is named. Bob has none and gives his name
    // alone, and position 9, past the three drivers, gives an empty text.
    EXPECT_EQ(DatabaseTreeDragText(Tree, 0, 1), QStringLiteral("Ann,Mod"));
    EXPECT_EQ(DatabaseTreeDragText(Tree, 0, -1), QStringLiteral("Ann,Stock"));
    EXPECT_EQ(DatabaseTreeDragText(Tree, 1, -1), QStringLiteral("Bob"));
    EXPECT_EQ(DatabaseTreeDragText(Tree, 9, -1), QString());
}

TEST_F(DriverDatabaseTreeTest, SelectingANodeMakesItsDriverCurrent)
{
    const TDatabaseTree Tree = BuildDatabaseTree();
    // The result tells whether the current driver changed. Ann is current already, so her class
    // gives false although the sub-record still moves to 2. A driver's own node sets the
    // sub-record to 0.
    DbCurrentDriver = 1;
    EXPECT_FALSE(SelectDatabaseTreeNode(Tree[0].Classes[1]));
    EXPECT_EQ(DatabaseTreeSubRecord, 2);
    EXPECT_TRUE(SelectDatabaseTreeNode(Tree[2].Classes[0]));
    EXPECT_EQ(DbCurrentDriver, 3);
    EXPECT_EQ(DatabaseTreeSubRecord, 3);
    EXPECT_TRUE(SelectDatabaseTreeNode(Tree[1].Node));
    EXPECT_EQ(DbCurrentDriver, 2);
    EXPECT_EQ(DatabaseTreeSubRecord, 0);
}

TEST_F(DriverDatabaseTreeTest, EmptyDatabaseGivesNoNodes)
{
    InitialiseDatabase();
    EXPECT_TRUE(BuildDatabaseTree().isEmpty());
}

TEST_F(DriverDatabaseTreeTest, DoubleClickFillsLaterGroupsOfTheClassOnly)
{
    // Three cars to a row, so the three names put in row 1 fill it. Row 3 matches "Stock" although
    // its name differs in case and outer spaces.
    LivePreferences->MaximumCarsInRace = 3;
    RaceRow(1, QStringLiteral("Stock"), QLatin1Char('A'), 2, 1);
    RaceRow(2, QStringLiteral("Mod"), QLatin1Char('A'), 2, 1);
    RaceRow(3, QStringLiteral(" stock "), QLatin1Char('B'), 2, 1);
    FillRow(1, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    FillRow(3, {QStringLiteral("d")});
    struct TCase {
        int Row, Slot, WantRow, WantSlot;
    };
    const TCase Cases[] = {
        {1, 2, 3, 2},  // row 1 full, Mod skipped, the next group of the class
        {1, 0, 3, 2},  // slot 0 counts as 1
        {2, 3, 2, 3},  // its own empty slot
        {3, 3, 3, 3},
    };
    for (const TCase& Case : Cases) {
        int Row = Case.Row;
        int Slot = Case.Slot;
        DoubleClickPlace(Row, Slot);
        EXPECT_EQ(Row, Case.WantRow) << Case.Row << "," << Case.Slot;
        EXPECT_EQ(Slot, Case.WantSlot) << Case.Row << "," << Case.Slot;
    }
    // Both Stock rows now hold three of three. The empty Mod row does not help, so the answer is
    // row 0 with slot 1.
    FillRow(3, {QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")});
    int Row = 1;
    int Slot = 1;
    DoubleClickPlace(Row, Slot);
    EXPECT_EQ(Row, 0);  // a new group is needed
    EXPECT_EQ(Slot, 1);
}

TEST_F(DriverDatabaseTreeTest, PromotionRunIsTheFirstFinalOfTheChosenGroup)
{
    RaceRow(1, QStringLiteral("Stock"), QLatin1Char('A'), 1, 1);
    RaceRow(2, QStringLiteral("Stock"), QLatin1Char('B'), 1, 1);
    RaceRow(3, QStringLiteral("Mod"), QLatin1Char('A'), 1, 1);
    const int Final = NumberOfHeatRounds + 1;
    // Each entry is row, dot, round, and its place in the list is the run number. Runs 1 and 2 are
    // heats, so the finals of rows 3, 2 and 1 are runs 3, 4 and 5. Stock group 2 is row 2, hence
    // run 4.
    SetOrderText(QStringLiteral("1.1 2.1 3.%1 2.%1 1.%1").arg(Final));
    EXPECT_EQ(PromotionRun(QStringLiteral("stock"), 2), 4);
    EXPECT_EQ(PromotionRun(QStringLiteral("Stock"), 1), 5);
    EXPECT_EQ(PromotionRun(QStringLiteral("Mod"), 1), 3);
    // Mod has one group and Buggy has no row at all; both give 0.
    EXPECT_EQ(PromotionRun(QStringLiteral("Mod"), 2), 0);
    EXPECT_EQ(PromotionRun(QStringLiteral("Buggy"), 1), 0);
}

}  // namespace
