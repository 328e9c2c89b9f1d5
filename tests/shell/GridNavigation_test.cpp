#include "shell/GridNavigation.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvEdit.h"
#include "kit/tvStringGrid.h"
#include "kit/tvVirtualKeys.h"
#include "shell/ApplicationHook.h"

#include "kit/tvCustomDialogForm.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"

#include <QApplication>
#include <QPushButton>
#include <QTextEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Five columns (one fixed), six rows (one fixed), eight rows high.
TGridWalkShape Shape(bool Wrap, QVector<int> Widths = {20, 20, 20, 20, 20})
{
    TGridWalkShape S;
    S.ColCount = 5;
    S.RowCount = 6;
    S.FixedCols = 1;
    S.FixedRows = 1;
    S.TopRow = 1;
    S.RowsInHeight = 8;
    S.CursorWrap = Wrap;
    S.ColWidths = std::move(Widths);
    return S;
}

struct TWalkCase {
    const char* Name;
    bool Wrap;
    QVector<int> Widths;
    int Col, Row, DCol, DRow;
    int WantCol, WantRow;
    bool WantMoved;
};

TEST(GridWalk, MovesAsTheTableSays)
{
    const QVector<int> All = {20, 20, 20, 20, 20};
    const TWalkCase Cases[] = {
        {"enter at the row's end goes to the next row's first column", false, All, 4, 3, 1, 0, 1, 4, true},
        {"left at the first column goes to the row above's last", false, All, 1, 4, -1, 0, 4, 3, true},
        {"down in the last row wraps to the first data row", true, All, 2, 5, 0, 1, 2, 1, true},
        {"down in the last row stays without wrap", false, All, 2, 5, 0, 1, 2, 5, true},
        {"up in the first data row wraps to the last", true, All, 2, 1, 0, -1, 2, 5, true},
        {"up in the first data row stays without wrap", false, All, 2, 1, 0, -1, 2, 1, true},
        {"right skips a hidden column", false, {20, 20, 0, 20, 20}, 1, 2, 1, 0, 3, 2, true},
        {"left skips a hidden column", false, {20, 20, 0, 20, 20}, 3, 2, -1, 0, 1, 2, true},
        {"enter past a hidden last column goes to the next row", false, {20, 20, 20, 20, 0}, 3, 2, 1, 0, 1, 3, true},
        {"every data column hidden: nothing moves", false, {20, 0, 0, 0, 0}, 2, 2, 1, 0, 2, 2, false},
        {"every column hidden: nothing moves", true, {0, 0, 0, 0, 0}, 2, 2, 0, 1, 2, 2, false},
        {"down in a hidden column never lands: nothing moves", true, {20, 20, 0, 20, 20}, 2, 2, 0, 1, 2, 2, false},
        {"enter in the last cell without wrap stays in the last row", false, All, 4, 5, 1, 0, 1, 5, true},
        {"enter in the last cell with wrap goes to the first cell", true, All, 4, 5, 1, 0, 1, 1, true},
    };
    for (const TWalkCase& Case : Cases) {
        const TGridWalkResult R = WalkGridCell(Shape(Case.Wrap, Case.Widths), Case.Col, Case.Row, Case.DCol, Case.DRow);
        EXPECT_EQ(R.Col, Case.WantCol) << Case.Name;
        EXPECT_EQ(R.Row, Case.WantRow) << Case.Name;
        EXPECT_EQ(R.Moved, Case.WantMoved) << Case.Name;
    }
}

TEST(GridWalk, WrapDownScrollsBackOneRowAStep)
{
    TGridWalkShape S = Shape(true);
    S.RowCount = 20;
    S.TopRow = 14;
    const TGridWalkResult R = WalkGridCell(S, 2, 19, 0, 1);
    EXPECT_EQ(R.Row, 1);
    EXPECT_EQ(R.TopRow, 13);
}

TEST(GridWalk, DownNearTheBottomScrollsOneRow)
{
    TGridWalkShape S = Shape(false);
    S.RowCount = 20;
    S.RowsInHeight = 5;
    const TGridWalkResult R = WalkGridCell(S, 2, 4, 0, 1);
    EXPECT_EQ(R.Row, 5);
    EXPECT_EQ(R.TopRow, 2);
}

TEST(GridWalk, CaretRules)
{
    struct {
        int Key, SelStart, SelLength, Length, Step, Want;
    } Cases[] = {
        {VK_LEFT, 2, 0, 5, -1, 0},   // middle
        {VK_RIGHT, 2, 0, 5, 1, 0},   // middle
        {VK_RETURN, 2, 0, 5, 1, 0},  // middle
        {VK_LEFT, 0, 0, 5, -1, -1},  // start
        {VK_RIGHT, 0, 0, 5, 1, 0},   // start
        {VK_RIGHT, 5, 0, 5, 1, 1},   // end
        {VK_RETURN, 5, 0, 5, 1, 1},  // end
        {VK_LEFT, 5, 0, 5, -1, 0},   // end
        {VK_LEFT, 0, 5, 5, -1, -1},  // all selected
        {VK_RIGHT, 0, 5, 5, 1, 1},   // all selected
        {VK_RETURN, 0, 5, 5, 1, 1},  // all selected
    };
    for (const auto& C : Cases)
        EXPECT_EQ(CaretColumnStep(C.Key, C.Step, C.SelStart, C.SelLength, C.Length), C.Want)
            << C.Key << " at " << C.SelStart << "+" << C.SelLength;
}

// A real grid in a shown window, with the application hook installed.
class GridKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Window = std::make_unique<QWidget>();
        Window->resize(400, 300);
        Grid = new TtvStringGrid(Window.get());
        Grid->SetColCount(5);
        Grid->SetRowCount(6);
        Grid->SetFixedCols(1);
        Grid->SetFixedRows(1);
        Grid->setGeometry(0, 0, 400, 300);
        Edit = new TtvEdit(Window.get());
        Edit->SetStringGridControl(Grid);
        Edit->setGeometry(0, 0, 80, 20);
        Hook = std::make_unique<TApplicationMessageHook>([this] { ++BackDoors; }, [] { return nullptr; });
        Window->show();
        QApplication::setActiveWindow(Window.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    }

    void At(int Col, int Row)
    {
        Grid->SetCol(Col);
        Grid->SetRow(Row);
    }

    void Key(QWidget* W, Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier)
    {
        W->setFocus();
        QTest::keyClick(W, K, M);
    }

    std::unique_ptr<QWidget> Window;
    TtvStringGrid* Grid = nullptr;
    TtvEdit* Edit = nullptr;
    std::unique_ptr<TApplicationMessageHook> Hook;
    int BackDoors = 0;
};

TEST_F(GridKeysTest, EnterAndLeftCrossRows)
{
    At(4, 3);
    Key(Grid, Qt::Key_Return);
    EXPECT_EQ(Grid->Col(), 1);
    EXPECT_EQ(Grid->Row(), 4);
    Key(Grid, Qt::Key_Left);
    EXPECT_EQ(Grid->Col(), 4);
    EXPECT_EQ(Grid->Row(), 3);
}

TEST_F(GridKeysTest, WrapOnAndOff)
{
    Grid->SetCursorWrap(true);
    At(2, 5);
    Key(Grid, Qt::Key_Down);
    EXPECT_EQ(Grid->Row(), 1);
    Key(Grid, Qt::Key_Up);
    EXPECT_EQ(Grid->Row(), 5);
    Grid->SetCursorWrap(false);
    Key(Grid, Qt::Key_Down);
    EXPECT_EQ(Grid->Row(), 5);
}

TEST_F(GridKeysTest, HiddenColumnsAreSkippedAndAllHiddenStays)
{
    Grid->SetColWidths(2, 0);
    At(1, 2);
    Key(Grid, Qt::Key_Right);
    EXPECT_EQ(Grid->Col(), 3);
    Key(Grid, Qt::Key_Left);
    EXPECT_EQ(Grid->Col(), 1);
    for (int C = 1; C < 5; ++C)
        Grid->SetColWidths(C, 0);
    const int Col = Grid->Col(), Row = Grid->Row();
    Key(Grid, Qt::Key_Return);
    EXPECT_EQ(Grid->Col(), Col);
    EXPECT_EQ(Grid->Row(), Row);
}

TEST_F(GridKeysTest, CellEditFollowsTheCaret)
{
    At(2, 2);
    Edit->setText(QStringLiteral("abcde"));
    Edit->setFocus();
    Edit->setCursorPosition(2);
    Key(Edit, Qt::Key_Right);
    EXPECT_EQ(Grid->Col(), 2) << "caret in the middle: the caret moves";
    EXPECT_EQ(Edit->cursorPosition(), 3);
    Edit->setCursorPosition(5);
    Key(Edit, Qt::Key_Return);
    EXPECT_EQ(Grid->Col(), 3) << "caret at the end";
    At(2, 2);
    Edit->setFocus();
    Edit->setCursorPosition(0);
    Key(Edit, Qt::Key_Left);
    EXPECT_EQ(Grid->Col(), 1) << "caret at the start";
    At(2, 2);
    Edit->setFocus();
    Edit->selectAll();
    Key(Edit, Qt::Key_Right);
    EXPECT_EQ(Grid->Col(), 3) << "all selected";
}

TEST_F(GridKeysTest, EscapeSelectsTheSameCellAgain)
{
    QList<QPair<int, int>> Selected;
    Grid->SetUseOwnSelect(true);
    Grid->OnSelectCell = [&](TtvStringGrid*, int C, int R, bool&) { Selected << qMakePair(C, R); };
    At(3, 4);
    Selected.clear();
    Edit->setText(QStringLiteral("x"));
    Key(Edit, Qt::Key_Escape);
    ASSERT_EQ(Selected.size(), 1);
    EXPECT_EQ(Selected[0], qMakePair(3, 4));
    EXPECT_FALSE(Edit->isVisible()) << "the edit was dropped";
}

TEST_F(GridKeysTest, ShiftRightClickOpensTheBackDoorsAndIsNotPassedOn)
{
    bool GridSawClick = false;
    Grid->OnMouseDown = [&](TtvStringGrid*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { GridSawClick = true; };
    QTest::mouseClick(Grid->viewport(), Qt::RightButton, Qt::ShiftModifier, QPoint(50, 50));
    EXPECT_EQ(BackDoors, 1);
    EXPECT_FALSE(GridSawClick);
    QTest::mouseClick(Grid->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(BackDoors, 1);
    EXPECT_TRUE(GridSawClick);
}

// The grid's own cell editor, laid over a cell by a click: it opens with the cell's text
// selected, so that Left, Right and Enter move on at once and typing replaces the text.
class CellEditorKeysTest : public GridKeysTest {
protected:
    void SetUp() override
    {
        GridKeysTest::SetUp();
        Edit->SetStringGridControl(nullptr);
        Edit->SetDoNotUseCaseConversion(true);
        Edit->SetHideOnExit(true);
        Edit->hide();
        for (int Row = 1; Row < Grid->RowCount(); ++Row)
            for (int Col = 1; Col < Grid->ColCount(); ++Col)
                Texts.SetValue(Row, Col, QStringLiteral("r%1c%2").arg(Row).arg(Col));
        Grid->OnDrawLine = [this](int Row) {
            for (int Col = 1; Col < Grid->ColCount(); ++Col)
                Grid->SetCells(Col, Row, Texts.GetValue(Row, Col));
        };
        Grid->OnCellEditor = [this](TtvStringGrid*, int Col, int Row, QWidget*& Ctrl1, QWidget*&) {
            Edit->Setup(TtvBinding(Texts, Row, Col), TV_LONG_STRING);
            Ctrl1 = Edit;
        };
        Grid->SetInitialAutoRows(Grid->RowCount() - 1);
    }

    void Click(int Col, int Row)
    {
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {},
                          Grid->viewport()->mapFrom(Grid, Grid->CellRect(Col, Row).center()));
    }

    TResizeStringX2 Texts;
};

TEST_F(CellEditorKeysTest, LeftRightAndEnterMoveOnFromAnEditorJustOpened)
{
    struct TCase {
        Qt::Key Key;
        int WantCol, WantRow;
    };
    const TCase Cases[] = {{Qt::Key_Right, 3, 2}, {Qt::Key_Left, 1, 2}, {Qt::Key_Return, 3, 2}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(int(Case.Key));
        Click(2, 2);
        ASSERT_TRUE(Edit->isVisible());
        EXPECT_EQ(Edit->selectedText(), QStringLiteral("r2c2"));
        QTest::keyClick(QApplication::focusWidget(), Case.Key);
        EXPECT_EQ(Grid->Col(), Case.WantCol);
        EXPECT_EQ(Grid->Row(), Case.WantRow);
        EXPECT_EQ(Edit->text(), QStringLiteral("r%1c%2").arg(Case.WantRow).arg(Case.WantCol));
        EXPECT_EQ(Edit->selectedText(), Edit->text());
    }
    // Typed over, the text is replaced, and Enter keeps it as it moves on.
    Click(4, 3);
    QTest::keyClicks(QApplication::focusWidget(), "new");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Texts.GetValue(3, 4), QStringLiteral("new"));
    EXPECT_EQ(Grid->Cells(4, 3), QStringLiteral("new"));
    EXPECT_EQ(Grid->Row(), 4);
}

// Return where there is no cell to move to ends the edit: the text is kept. A grid that grows gains a
// line, and Return moves on into it, so that a list is typed name after name.
TEST_F(CellEditorKeysTest, ReturnInTheLastCellEndsTheEditAndAGrowingGridMovesToANewLine)
{
    // A button after the editor, as windows have them: a space that reached it would press it.
    QPushButton Next(QStringLiteral("Numbers"), Window.get());
    Next.setGeometry(300, 260, 80, 24);
    Next.show();
    int Pressed = 0;
    QObject::connect(&Next, &QPushButton::clicked, [&Pressed] { ++Pressed; });
    // One column of data: Return in the last row has no cell to move to.
    Grid->SetColCount(2);
    Click(1, 5);
    QTest::keyClicks(QApplication::focusWidget(), "last");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Texts.GetValue(5, 1), QStringLiteral("last"));
    EXPECT_EQ(Grid->Cells(1, 5), QStringLiteral("last"));
    EXPECT_EQ(Grid->RowCount(), 6);
    // The keys stay with the grid edited: what is typed next goes into no other control and
    // moves to no other cell.
    EXPECT_EQ(QApplication::focusWidget(), Grid);
    EXPECT_FALSE(Edit->isVisible());
    QTest::keyClicks(QApplication::focusWidget(), "3 x");
    EXPECT_EQ(Grid->Row(), 5);
    EXPECT_EQ(Texts.GetValue(5, 1), QStringLiteral("last"));
    EXPECT_EQ(Texts.GetValue(3, 1), QStringLiteral("r3c1"));
    EXPECT_EQ(Pressed, 0);

    Grid->SetAutoIncreaseRows(true);
    for (int Row = 1; Row <= 6; ++Row)
        Texts.SetValue(Row, 1, QString());
    Grid->SetInitialAutoRows(1);
    Click(1, 1);
    for (const char* Name : {"Stock Buggy", "Open Truck", "4WD Mod"}) {
        QTest::keyClicks(QApplication::focusWidget(), Name);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    EXPECT_EQ(Texts.GetValue(1, 1), QStringLiteral("Stock Buggy"));
    EXPECT_EQ(Texts.GetValue(2, 1), QStringLiteral("Open Truck"));
    EXPECT_EQ(Texts.GetValue(3, 1), QStringLiteral("4WD Mod"));
    EXPECT_EQ(Grid->Row(), 4);
    EXPECT_EQ(Grid->Cells(1, 3), QStringLiteral("4WD Mod"));
}

// Escape in a cell editor drops what was typed and opens the editor again on the same cell, on
// what is stored: the grid has no select handler of the window's, and the keys stay with it, so
// that what is typed next goes into that cell's element alone.
TEST_F(CellEditorKeysTest, EscapeOpensTheEditorAgainOnTheSameCellAndWhatIsStored)
{
    QPushButton Next(QStringLiteral("Numbers"), Window.get());
    Next.setGeometry(300, 260, 80, 24);
    Next.show();
    int Pressed = 0;
    QObject::connect(&Next, &QPushButton::clicked, [&Pressed] { ++Pressed; });
    Click(2, 3);
    QTest::keyClicks(QApplication::focusWidget(), "33");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(Grid->Col(), 2);
    EXPECT_EQ(Grid->Row(), 3);
    ASSERT_EQ(QApplication::focusWidget(), Edit);
    EXPECT_TRUE(Edit->isVisible());
    EXPECT_EQ(Edit->text(), QStringLiteral("r3c2"));
    EXPECT_EQ(Edit->selectedText(), Edit->text());
    EXPECT_EQ(Edit->mapToGlobal(QPoint(0, 0)), Grid->mapToGlobal(Grid->CellRect(2, 3).topLeft()));
    EXPECT_EQ(Texts.GetValue(3, 2), QStringLiteral("r3c2"));
    // A second Escape, then a space and a name.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClicks(QApplication::focusWidget(), " nine");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(Texts.GetValue(3, 2), QStringLiteral(" nine"));
    EXPECT_EQ(Texts.GetValue(4, 2), QStringLiteral("r4c2"));
    EXPECT_EQ(Texts.GetValue(3, 3), QStringLiteral("r3c3"));
    EXPECT_EQ(Pressed, 0);
}

}  // namespace

namespace {

// Reminders on Ctrl and a letter, shown in their real dialogs and closed with a click on OK.
class ReminderKeysTest : public GridKeysTest {
protected:
    void SetUp() override
    {
        CreateGlobalData();
        GridKeysTest::SetUp();
        TResizeUserMessages& Messages = LivePreferences->UserMessages;
        const struct {
            char16_t Key;
            int Value;
            const char* Text;
        } Added[] = {{u'K', 2, "Check the transponders"}, {u'K', 3, "Not on B"}, {u'R', 2, "After race 2"}};
        for (int i = 1; i <= int(std::size(Added)); ++i) {
            Messages.Key.SetValue(i, QChar(Added[i - 1].Key));
            Messages.Value.SetValue(i, int32_t(Added[i - 1].Value));
            Messages.Text.SetValue(i, QString::fromLatin1(Added[i - 1].Text));
            Messages.UseSpeech.SetValue(i, false);
        }
        // Each reminder that comes up is read and its OK clicked, as the operator does.
        QObject::connect(&Closer, &QTimer::timeout, [this] {
            for (QWidget* Window : QApplication::topLevelWidgets()) {
                auto* Dialog = qobject_cast<TCustomDialogForm*>(Window);
                if (Dialog == nullptr || !Dialog->isVisible() || Dialog->OKButton == nullptr || !Dialog->OKButton->isVisible())
                    continue;
                Shown << (Dialog->HeaderRichEdit != nullptr ? Dialog->HeaderRichEdit->toPlainText() : QString());
                QTest::mouseClick(Dialog->OKButton, Qt::LeftButton);
                return;
            }
        });
        Closer.start(20);
    }
    void TearDown() override
    {
        Closer.stop();
        GridKeysTest::TearDown();
        Hook.reset();
        Window.reset();
        FreeGlobalData();
    }

    QTimer Closer;
    QStringList Shown;
};

TEST_F(ReminderKeysTest, EachPressOfCtrlAndTheLetterShowsItsReminderOnce)
{
    for (QWidget* Focus : {static_cast<QWidget*>(Grid), static_cast<QWidget*>(Edit)}) {
        SCOPED_TRACE(qPrintable(Focus->metaObject()->className()));
        Shown.clear();
        // Two presses, the control in use again between them as the closed reminder leaves it.
        for (int Press = 0; Press < 2; ++Press) {
            QApplication::setActiveWindow(Window.get());
            Focus->setFocus();
            QTest::keyClick(Focus, Qt::Key_B, Qt::ControlModifier);
        }
        // Whatever a second look would show has had its time to come up.
        QTest::qWait(200);
        EXPECT_EQ(Shown.size(), 2) << qPrintable(Shown.join(QLatin1Char('|')));
        for (const QString& Text : std::as_const(Shown))
            EXPECT_TRUE(Text.contains(QStringLiteral("Check the transponders"))) << qPrintable(Text);
    }
    // Ctrl with a digit shows nothing.
    Shown.clear();
    QTest::keyClick(Grid, Qt::Key_2, Qt::ControlModifier);
    QTest::qWait(100);
    EXPECT_TRUE(Shown.isEmpty());
}

}  // namespace
