/*
 * Checks helpers that disable and enable the shown windows, test a screen point against a control,
 * turn a cursor height into a grid row and wrap a page for scrolling. Each test builds its own
 * widgets and shares none with the others. Expected positions are worked out from where Qt has
 * placed the widgets, not from fixed screen co-ordinates.
 */
#include "kit/tvWindowUtilities.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <QTableWidget>
#include <QWidget>

TEST(WindowUtilities, DisableAndEnableTheVisibleWindows)
{
    // The help viewer, which stays usable, is tested with the real window in the shell's tests.
    QWidget Main, Other, Kept, Hidden;
    for (QWidget* Window : {&Main, &Other, &Kept})
        Window->show();
    DisableAllForms(&Kept);
    EXPECT_FALSE(Main.isEnabled());
    EXPECT_FALSE(Other.isEnabled());
    EXPECT_TRUE(Kept.isEnabled());
    EXPECT_TRUE(Hidden.isEnabled());

    // Disabled by hand so that an EnableAllForms() reaching hidden windows as well would show up
    // below.
    Hidden.setEnabled(false);
    EnableAllForms();
    EXPECT_TRUE(Main.isEnabled());
    EXPECT_TRUE(Other.isEnabled());
    EXPECT_FALSE(Hidden.isEnabled());  // not shown, not touched
}

TEST(WindowUtilities, PointInControlIncludesTheEdges)
{
    QWidget Window;
    Window.setGeometry(100, 100, 300, 200);
    QWidget Control(&Window);
    Control.setGeometry(10, 20, 50, 40);
    Window.show();
    const QPoint Origin = Control.mapToGlobal(QPoint(0, 0));
    EXPECT_TRUE(IsPointInControl(&Control, Origin));
    // The control is 50 by 40, so its last pixel is at (49, 39). The point one further on each
    // axis still counts as inside, while 51 across does not.
    EXPECT_TRUE(IsPointInControl(&Control, Origin + QPoint(50, 40)));
    EXPECT_TRUE(IsPointInControl(&Control, Origin + QPoint(25, 10)));
    EXPECT_FALSE(IsPointInControl(&Control, Origin + QPoint(51, 10)));
    EXPECT_FALSE(IsPointInControl(&Control, Origin + QPoint(10, -1)));
    EXPECT_FALSE(IsPointInControl(nullptr, Origin));
}

TEST(WindowUtilities, GridRowAtACursorHeight)
{
    // Window is declared before its children, so they are destroyed first and it does not try to
    // delete objects on the stack.
    QWidget Window;
    QTableWidget Grid(10, 2, &Window);
    Grid.setGeometry(5, 15, 300, 360);
    QWidget Beside(&Window);
    Beside.setGeometry(320, 100, 50, 50);
    for (int Row = 0; Row < 10; ++Row)
        Grid.setRowHeight(Row, 20);
    Grid.setRowHidden(7, true);
    Window.resize(500, 500);
    Window.show();
    QApplication::processEvents();

    // The viewport starts below the column headings, so row n begins at Top + 20 * n. For example,
    // Top + 125 falls in row 6.
    const int Top = Grid.y() + Grid.viewport()->y();  // first row, in the window's co-ordinates
    EXPECT_EQ(GridRowAtY(&Grid, Top), 0);
    EXPECT_EQ(GridRowAtY(&Grid, Top + 19), 0);
    EXPECT_EQ(GridRowAtY(&Grid, Top + 20), 1);
    EXPECT_EQ(GridRowAtY(&Grid, Top + 6 * 20 + 5), 6);
    // A height above the rows gives the first row, not an error value.
    EXPECT_EQ(GridRowAtY(&Grid, Top - 5), 0);
    // The rows stop at the first hidden one.
    EXPECT_EQ(GridRowAtY(&Grid, Top + 9 * 20), 7);
    // Measured inside the control beside the grid: its top is added.
    EXPECT_EQ(GridRowAtY(&Grid, Top - Beside.y() + 45, &Beside), 2);

    Grid.setRowHidden(7, false);
    // Below the last row the result is 10, the row count, so it is one past the last valid index.
    EXPECT_EQ(GridRowAtY(&Grid, Top + 1000), 10);
    // Ten rows of 20 pixels do not fit in a height of 90, so the grid can scroll.
    Grid.resize(300, 90);
    Grid.scrollToBottom();
    QApplication::processEvents();
    // Once scrolled, heights count from the first row in view: Top + 21 is the second visible row.
    // The assertion after this makes sure that the grid really moved.
    const int First = Grid.rowAt(0);
    ASSERT_GT(First, 0);
    EXPECT_EQ(GridRowAtY(&Grid, Top - 1), First);
    EXPECT_EQ(GridRowAtY(&Grid, Top + 1), First);
    EXPECT_EQ(GridRowAtY(&Grid, Top + 21), First + 1);
}


// A button that takes no focus, clicked on a scrolling page: the focus stays in the edit.
TEST(WindowUtilities, AScrollingPageLeavesTheFocusWithTheControl)
{
    QWidget Window;
    auto* Layout = new QVBoxLayout(&Window);
    auto* Page = new QWidget;
    auto* Column = new QVBoxLayout(Page);
    auto* Edit = new QLineEdit(Page);
    auto* Button = new QPushButton(QStringLiteral("MultiEdit"), Page);
    // When a clicked widget takes no focus, Qt offers it to the parents in turn, and a scroll area
    // accepts it by default. The page's wrapper must therefore refuse it.
    Button->setFocusPolicy(Qt::NoFocus);
    Column->addWidget(Edit);
    Column->addWidget(Button);
    Layout->addWidget(ScrollingPage(Page));
    Window.show();
    Edit->setFocus();
    // The window's own focusWidget() is asked because it holds even when the window is not active.
    ASSERT_EQ(Window.focusWidget(), Edit);
    QTest::mouseClick(Button, Qt::LeftButton);
    EXPECT_EQ(Window.focusWidget(), Edit);
}
