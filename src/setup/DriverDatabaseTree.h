#pragma once
// The driver database as the drivers page shows it: one node per driver with one child per class
// the driver is entered in, the tree's selection that the database pastes take, the searches over
// the tree, where a double-clicked driver goes and which run a promotion command acts on.

#include <QList>
#include <QString>

// A node of the tree: a driver (SubRecord 0) or one of its driver-in-class records.
struct TDatabaseTreeNode {
    QString Text;
    int Driver = 0;
    int SubRecord = 0;
};

struct TDatabaseTreeDriver {
    TDatabaseTreeNode Node;
    QList<TDatabaseTreeNode> Classes;
};

using TDatabaseTree = QList<TDatabaseTreeDriver>;

// The driver-in-class record of the class node selected in the tree; 0 for a driver node. The
// driver itself is DbCurrentDriver.
extern int DatabaseTreeSubRecord;
// Whether the next Collapse/Expand press expands the tree (it starts by collapsing).
extern bool DatabaseTreeExpandNext;

// The text of driver Driver in the tree and in the database search (DatabaseDriversDisplay).
QString DatabaseTreeDriverText(int Driver);
// Every driver in record order, each with its classes in record order; empty without a database.
TDatabaseTree BuildDatabaseTree();
// The first node, in tree order over all levels, whose text is Text: false when none. ClassIndex
// is -1 for a driver node.
bool FindDatabaseTreeNode(const TDatabaseTree& Tree, const QString& Text, int& DriverIndex, int& ClassIndex);
// What the drag window shows for a node: the driver and the class (its first class for a driver
// node with classes).
QString DatabaseTreeDragText(const TDatabaseTree& Tree, int DriverIndex, int ClassIndex);
// Makes Node the tree's selection; true when its driver was not already the current one.
bool SelectDatabaseTreeNode(const TDatabaseTreeNode& Node);

// Where a double-clicked database driver goes, from slot Slot of race row Row: the first empty
// slot there, else in the later rows of the same class. Row 0 when every such row is full (a new
// group of the class then takes the driver).
void DoubleClickPlace(int& Row, int& Slot);

// The run of the running order a Christmas-tree or bump-up promotion of class ClassName acts
// on: the first final-round run of the class whose group is final Final (1 the top); 0 when none.
int PromotionRun(const QString& ClassName, int Final);
