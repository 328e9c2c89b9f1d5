/*
 * Turns the driver and sub-record tables into a tree for display, searches it, and finds the race
 * slot or run that a command on a driver or class applies to. BuildDatabaseTree copies the texts
 * and numbers, so the tree has to be built again after the tables change. The selection lives in
 * DbCurrentDriver and DatabaseTreeSubRecord, which SelectDatabaseTreeNode sets.
 */
#include "setup/DriverDatabaseTree.h"

#include "model/DatabaseTables.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/DriverDatabaseRecords.h"

int DatabaseTreeSubRecord = 0;
bool DatabaseTreeExpandNext = false;

QString DatabaseTreeDriverText(int Driver) { return DbDriverDisplayText(Driver, LivePreferences->DatabaseDriversDisplay); }

TDatabaseTree BuildDatabaseTree()
{
    TDatabaseTree Tree;
    if (DriverDatabase == nullptr)
        return Tree;
    const TResizeDataBaseDriverSub& Subs = DriverDatabase->DriverSubRecords;
    for (int d = 1; d <= DbDriverCount; ++d) {
        TDatabaseTreeDriver Item;
        Item.Node = {DatabaseTreeDriverText(d), d, 0};
        for (int r = 1; Subs.DrsPtr.GetValue(r) != 0; ++r) {
            // The node keeps r, the number in the whole sub-record list, not its position under
            // the driver.
            if (Subs.DrsPtr.GetValue(r) == d)
                Item.Classes.append({DriverDatabase->RaceClass.Name.GetValue(Subs.ClassPtr.GetValue(r)), d, r});
        }
        Tree.append(Item);
    }
    return Tree;
}

bool FindDatabaseTreeNode(const TDatabaseTree& Tree, const QString& Text, int& DriverIndex, int& ClassIndex)
{
    for (int d = 0; d < Tree.size(); ++d) {
        if (Tree[d].Node.Text == Text) {
            DriverIndex = d;
            ClassIndex = -1;
            return true;
        }
        // A driver's classes are searched before the next driver, so a class name shared by
        // several drivers finds the first of them.
        for (int c = 0; c < Tree[d].Classes.size(); ++c) {
            if (Tree[d].Classes[c].Text == Text) {
                DriverIndex = d;
                ClassIndex = c;
                return true;
            }
        }
    }
    return false;
}

QString DatabaseTreeDragText(const TDatabaseTree& Tree, int DriverIndex, int ClassIndex)
{
    if (DriverIndex < 0 || DriverIndex >= Tree.size())
        return QString();
    const TDatabaseTreeDriver& Item = Tree[DriverIndex];
    if (ClassIndex < 0 && Item.Classes.isEmpty())
        return Item.Node.Text;
    // Index -1 becomes 0, the first class; an index past the classes gives an empty text after the
    // comma.
    return Item.Node.Text + QStringLiteral(",") + Item.Classes.value(std::max(ClassIndex, 0)).Text;
}

bool SelectDatabaseTreeNode(const TDatabaseTreeNode& Node)
{
    // Set even when false is returned, as another class of the same driver may have been chosen.
    DatabaseTreeSubRecord = Node.SubRecord;
    if (Node.Driver < 1 || Node.Driver == DbCurrentDriver)
        return false;
    DbCurrentDriver = uint16_t(Node.Driver);
    return true;
}

void DoubleClickPlace(int& Row, int& Slot)
{
    const int Slots = LivePreferences->MaximumCarsInRace;
    const QString Class = TrimUpper(RaceData->Name.GetValue(Row));
    int s = std::max(Slot, 1);
    for (int r = Row; r <= RaceData->Name.GetLength(); ++r) {
        const QString Name = TrimUpper(RaceData->Name.GetValue(r));
        if (Name.isEmpty())
            break;
        if (Name != Class)
            continue;
        // Only the first row starts at the given slot: with 10 slots and Slot 9 it tries 9 and 10,
        // then the next row of the class from 1.
        for (; s <= Slots; ++s) {
            if (RaceEntries->Name.GetValue(r, s).trimmed().isEmpty()) {
                Row = r;
                Slot = s;
                return;
            }
        }
        s = 1;
    }
    Row = 0;
    Slot = 1;
}

int PromotionRun(const QString& ClassName, int Final)
{
    const QString Class = TrimUpper(ClassName);
    for (int n = 1; n <= OverallRaces->RacePointer.GetLength(); ++n) {
        if (OverallRaces->RoundNo.GetValue(n) <= NumberOfHeatRounds)
            continue;
        const int Row = OverallRaces->RacePointer.GetValue(n);
        if (TrimUpper(RaceData->Name.GetValue(Row)) != Class)
            continue;
        // Two higher groups make this final 3. The result n is a place in the running order, not a
        // race row.
        if (GetHigherRaces(RaceData->Name.GetValue(Row), RaceData->Group.GetValue(Row)) + 1 == Final)
            return n;
    }
    return 0;
}
