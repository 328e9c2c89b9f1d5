#include "FormTest.h"
#include "support/GridPixels.h"
#include "WheelTurn.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvEdit.h"
#include "kit/tvSpinButton.h"
#include "kit/tvStringGrid.h"
#include "platform/WindowMessages.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace {

// A line table as the screens build them: a row-number column, the driver and the laps, each
// data row one index of the form's arrays, edited through one bound edit laid over the cell.
class TGridForm : public TtvFormScreen {
    Q_OBJECT

public:
    TGridForm()
    {
        setObjectName(QStringLiteral("SetupMeetingsForm"));
        resize(480, 320);
        auto* Central = new QWidget(this);
        setCentralWidget(Central);
        Grid = new TtvStringGrid(Central);
        Grid->setObjectName(QStringLiteral("MeetingRacesStringGrid"));
        Grid->setGeometry(10, 10, 440, 260);
        Grid->SetColCount(3);
        Grid->SetColWidths(0, 40);
        Grid->SetColWidths(1, 160);
        Grid->SetColWidths(2, 80);
        Grid->SetOptions(Grid->Options() | goColSizing);
        Grid->SetControlOwnColumnWidths(true);
        Editor = new TtvEdit(Central);
        Editor->setObjectName(QStringLiteral("CellEdit"));
        Editor->SetHideOnExit(true);
        Editor->hide();
        Spin = new TtvSpinButton(Central);
        Spin->hide();
        Names.SetValue(1, QStringLiteral("Anna"));
        Names.SetValue(2, QStringLiteral("Ben"));
        Names.SetValue(3, QStringLiteral("Cleo"));
        Laps.SetValue(1, 12);

        Grid->OnDrawLine = [this](int Row) {
            Drawn << Row;
            Grid->SetCells(0, Row, QString::number(Row));
            Grid->SetCells(1, Row, Names.GetValue(Row));
            Grid->SetCells(2, Row, Laps.GetValue(Row) ? QString::number(Laps.GetValue(Row)) : QString());
        };
        Grid->OnDeleteLine = [this](int Row) {
            Deleted << Row;
            Names.Delete(Row);
            Laps.Delete(Row);
        };
        Grid->OnCellEditor = [this](TtvStringGrid*, int Col, int Row, QWidget*& Ctrl1, QWidget*& Ctrl2) {
            EditorAsked << Row;
            RowCountWhenAsked = Grid->RowCount();
            if (Col == 1) {
                Editor->Setup(TtvBinding(Names, Row), TV_LONG_STRING);
            } else {
                Editor->Setup(TtvBinding(Laps, Row), TV_INTEGER_NUMBER);
                Ctrl2 = Spin;
            }
            Ctrl1 = Editor;
        };
    }

    TtvStringGrid* Grid = nullptr;
    TtvEdit* Editor = nullptr;
    TtvSpinButton* Spin = nullptr;
    TResizeString Names;
    TResizeInteger Laps{0};
    QList<int> Drawn, Deleted, EditorAsked;
    int RowCountWhenAsked = 0;
    QList<qintptr> Messages;

protected:
    void FormCreate() override
    {
        Grid->SetRows(0, {"No.", "Driver", "Laps"});
        Grid->SetInitialAutoRows(Names.GetLength() + 1);
    }
    bool WindowMessage(const TWindowMessageEvent& Message) override
    {
        Messages << qintptr(Message.Msg()) << Message.WParam();
        return true;
    }
};

// A plain table without a line menu, as dialogs build them: the grid lies in a panel, and its
// cell editors are not its children. The name column's edit is made without a parent (the grid
// gives it its own parent); the laps column's edit is made on the window.
class TOuterEditorForm : public TtvFormScreen {
    Q_OBJECT

public:
    TOuterEditorForm()
    {
        resize(480, 320);
        auto* Central = new QWidget(this);
        setCentralWidget(Central);
        auto* Panel = new QWidget(Central);
        Panel->setGeometry(10, 10, 460, 280);
        Grid = new TtvStringGrid(Panel);
        Grid->setGeometry(5, 5, 440, 260);
        Grid->SetColCount(3);
        Grid->SetRowCount(3);
        Grid->SetColWidths(1, 160);
        Grid->SetColWidths(2, 80);
        NameEdit = new TtvEdit();
        NameEdit->hide();
        LapsEdit = new TtvEdit(Central);
        LapsEdit->hide();
        Names.SetValue(1, QStringLiteral("Anna"));
        Names.SetValue(2, QStringLiteral("Ben"));
        Grid->OnCellEditor = [this](TtvStringGrid*, int Col, int Row, QWidget*& Ctrl1, QWidget*&) {
            if (Col == 1) {
                NameEdit->Setup(TtvBinding(Names, Row), TV_LONG_STRING);
                Ctrl1 = NameEdit;
            } else if (Col == 2) {
                LapsEdit->Setup(TtvBinding(Laps, Row), TV_INTEGER_NUMBER);
                Ctrl1 = LapsEdit;
            }
        };
        Grid->OnMouseDown = [this](TtvStringGrid*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) {
            Presses << QPoint(X, Y);
        };
    }
    ~TOuterEditorForm() override
    {
        // Never placed over a cell, the name edit has no parent to free it.
        if (!NameEdit->parent())
            delete NameEdit;
    }

    TtvStringGrid* Grid = nullptr;
    TtvEdit* NameEdit = nullptr;
    TtvEdit* LapsEdit = nullptr;
    TResizeString Names;
    TResizeInteger Laps{0};
    QList<QPoint> Presses;
};

class StringGridTest : public TFormTest {
protected:
    void SetUp() override
    {
        TFormTest::SetUp();
        CreateForm(Form, false, false, false);
        Grid = Form->Grid;
    }

    // A one-column list of three bands, made as the pages make theirs, in place of the form's grid.
    TtvStringGrid* OneColumnList(int Width)
    {
        auto* List = new TtvStringGrid(Form->centralWidget());
        List->SetColCount(1);
        List->SetFixedRows(0);
        List->SetFixedCols(0);
        List->setGeometry(10, 10, Width, 150);
        List->SetRowCount(3);
        for (int Row = 0; Row < 3; ++Row)
            List->SetCells(0, Row, QStringLiteral("Band %1").arg(Row + 1));
        List->OnCellEditor = [this](TtvStringGrid*, int, int Row, QWidget*& Ctrl1, QWidget*&) {
            Form->Editor->Setup(TtvBinding(Form->Names, Row + 1), TV_LONG_STRING);
            Ctrl1 = Form->Editor;
        };
        Grid->hide();
        return List;
    }

    void OpenForm(bool ReadOnly = false)
    {
        if (ReadOnly) {
            delete Form.data();
            CreateForm(Form, false, true, false);
            Grid = Form->Grid;
        }
        ShowActive(Form);
    }

    // The centre of a cell, in the co-ordinates of the part of the grid that shows it.
    QWidget* PartOf(int Col, int Row) const
    {
        if (Row < Grid->FixedRows() && Col < Grid->FixedCols())
            return Grid;
        if (Row < Grid->FixedRows())
            return Grid->horizontalHeader()->viewport();
        if (Col < Grid->FixedCols())
            return Grid->verticalHeader()->viewport();
        return Grid->viewport();
    }
    QPoint CentreIn(QWidget* Part, int Col, int Row) const
    {
        return Part->mapFrom(Grid, Grid->CellRect(Col, Row).center());
    }
    void Click(int Col, int Row, Qt::MouseButton Button = Qt::LeftButton)
    {
        QWidget* Part = PartOf(Col, Row);
        QTest::mouseClick(Part, Button, {}, CentreIn(Part, Col, Row));
    }
    // A right click that opens the line menu.
    QMenu* RightClick(int Col, int Row)
    {
        QWidget* Part = PartOf(Col, Row);
        const QPoint Pos = CentreIn(Part, Col, Row);
        QContextMenuEvent Event(QContextMenuEvent::Mouse, Pos, Part->mapToGlobal(Pos));
        QApplication::sendEvent(Part, &Event);
        return Grid->RightClickMenu();
    }
    static void Choose(QMenu* Menu, QAction* Item)
    {
        ASSERT_TRUE(Menu->isVisible());
        QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->actionGeometry(Item).center());
    }
    static void SendMouse(QWidget* Part, QEvent::Type Type, const QPoint& Pos, Qt::MouseButton Button,
                          Qt::MouseButtons Buttons)
    {
        QMouseEvent Event(Type, Pos, Part->mapToGlobal(Pos), Button, Buttons, Qt::NoModifier);
        QApplication::sendEvent(Part, &Event);
    }

    QPointer<TGridForm> Form;
    TtvStringGrid* Grid = nullptr;
};

} // namespace

TEST_F(StringGridTest, TheLineMenuAddsAndDeletesLines)
{
    OpenForm();
    ASSERT_EQ(Grid->RowCount(), 5);  // one heading row, three drivers and an empty line
    EXPECT_EQ(Form->Drawn, QList<int>({1, 2, 3, 4}));
    EXPECT_EQ(Grid->Cells(1, 2), "Ben");

    Form->Drawn.clear();
    Choose(RightClick(1, 2), Grid->CreateLineAction());
    EXPECT_EQ(Grid->RowCount(), 6);
    EXPECT_EQ(Form->Drawn, QList<int>({1, 2, 3, 4, 5}));
    EXPECT_EQ(Form->ChangesMade(), 1);
    // The user goes on in the form's empty line, its cell's editor open.
    EXPECT_EQ(Grid->Row(), 4);
    EXPECT_EQ(Grid->Col(), 1);
    EXPECT_TRUE(Form->Editor->isVisible());

    Form->Drawn.clear();
    Choose(RightClick(1, 2), Grid->DeleteLineAction());
    EXPECT_EQ(Form->Deleted, QList<int>({2}));
    EXPECT_EQ(Grid->Row(), 1);
    EXPECT_EQ(Grid->RowCount(), 5);
    // The editor left on the empty line draws it as it goes; then every line is drawn.
    EXPECT_EQ(Form->Drawn, QList<int>({4, 1, 2, 3, 4}));
    EXPECT_EQ(Grid->Cells(1, 2), "Cleo");
    EXPECT_EQ(Form->ChangesMade(), 3);

    // A right click on the heading row deletes nothing.
    Choose(RightClick(1, 0), Grid->DeleteLineAction());
    EXPECT_TRUE(Grid->RightClickError());
    EXPECT_EQ(Form->Deleted, QList<int>({2}));
    EXPECT_EQ(Grid->RowCount(), 5);

    // The last data line stays, empty.
    for (int i = 0; i < 6; ++i)
        Choose(RightClick(1, 1), Grid->DeleteLineAction());
    EXPECT_EQ(Grid->RowCount(), 2);
    EXPECT_EQ(Grid->Cells(1, 1), "");
}

TEST_F(StringGridTest, ABoundCellIsEditedWithKeysAndWrittenBack)
{
    OpenForm();
    Click(1, 2);
    ASSERT_TRUE(Form->Editor->isVisible());
    EXPECT_TRUE(Form->Editor->hasFocus());
    EXPECT_EQ(Form->Editor->text(), "Ben");
    // The editor lies over the cell.
    EXPECT_EQ(Form->Editor->mapToGlobal(QPoint(0, 0)), Grid->mapToGlobal(Grid->CellRect(1, 2).topLeft()));
    EXPECT_EQ(Grid->CurrentRow, 2);
    EXPECT_EQ(Grid->CurrentCol, 1);

    Form->Drawn.clear();
    Form->Editor->selectAll();
    QTest::keyClicks(Form->Editor, "Bert");
    QTest::keyClick(Form->Editor, Qt::Key_Return);
    EXPECT_EQ(Form->Names.GetValue(2), "Bert");
    ASSERT_FALSE(Form->Drawn.isEmpty());
    EXPECT_EQ(Form->Drawn.first(), 2);
    EXPECT_EQ(Grid->Cells(1, 2), "Bert");
    EXPECT_TRUE(Form->GetFormHasChanged());

    // The laps of row 3, with the spin button beside the edit: letters are refused, and
    // clicking elsewhere stores the number.
    Click(2, 3);
    EXPECT_EQ(Grid->PreviousRow, 2);
    EXPECT_EQ(Grid->CurrentRow, 3);
    ASSERT_TRUE(Form->Spin->isVisible());
    EXPECT_EQ(Form->Spin->FocusControl(), Form->Editor);
    EXPECT_EQ(Form->Spin->geometry().topLeft(), Form->Editor->geometry().topRight() + QPoint(2, 0));
    EXPECT_EQ(Form->Spin->height(), Form->Editor->height());
    QTest::keyClicks(Form->Editor, "1x5");
    Click(1, 1);
    EXPECT_EQ(Form->Laps.GetValue(3), 15);
    EXPECT_EQ(Grid->Cells(2, 3), "15");
    EXPECT_EQ(Form->Editor->text(), "Anna");
}

// A click inside an open cell editor that is not the grid's child reaches the grid's mouse-down
// handler in the grid's co-ordinates, and the editing goes on.
TEST_F(StringGridTest, AClickInsideAnEditorThatIsNotTheGridsChildKeepsEditing)
{
    QPointer<TOuterEditorForm> Outer;
    CreateForm(Outer, false, false, false);
    ShowActive(Outer);
    TtvStringGrid* Table = Outer->Grid;
    struct TCase {
        int Col;
        TtvEdit* Edit;
        const char* Typed;
        QString Stored;
    };
    const TCase Cases[] = {{1, Outer->NameEdit, "ie", QStringLiteral("Benie")}, {2, Outer->LapsEdit, "7", QStringLiteral("7")}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Col);
        QTest::mouseClick(Table->viewport(), Qt::LeftButton, {},
                          Table->viewport()->mapFrom(Table, Table->CellRect(Case.Col, 2).center()));
        ASSERT_TRUE(Case.Edit->isVisible());
        ASSERT_FALSE(Table->isAncestorOf(Case.Edit));
        Outer->Presses.clear();
        const QPoint Inside(Case.Edit->width() - 4, Case.Edit->height() / 2);
        QTest::mouseClick(Case.Edit, Qt::LeftButton, {}, Inside);
        EXPECT_EQ(Outer->Presses, QList<QPoint>({Table->mapFromGlobal(Case.Edit->mapToGlobal(Inside))}));
        EXPECT_TRUE(Case.Edit->isVisible());
        EXPECT_TRUE(Case.Edit->hasFocus());
        QTest::keyClicks(Case.Edit, Case.Typed);
        QTest::keyClick(Case.Edit, Qt::Key_Return);
        EXPECT_EQ(Case.Col == 1 ? Outer->Names.GetValue(2) : QString::number(Outer->Laps.GetValue(2)), Case.Stored);
    }
    delete Outer.data();
}

// The right button makes the row under it current for the line menu and opens no editor; the
// left one still does.
TEST_F(StringGridTest, ARightClickOpensNoEditorButTheMenuActsOnTheRowClicked)
{
    OpenForm();
    QWidget* Cells = Grid->viewport();
    const QPoint Pos = CentreIn(Cells, 1, 3);
    QTest::mousePress(Cells, Qt::RightButton, {}, Pos);
    EXPECT_EQ(Grid->Row(), 3);
    if (!Grid->RightClickMenu()->isVisible()) {
        QContextMenuEvent Event(QContextMenuEvent::Mouse, Pos, Cells->mapToGlobal(Pos));
        QApplication::sendEvent(Cells, &Event);
    }
    QTest::mouseRelease(Cells, Qt::RightButton, {}, Pos);
    EXPECT_TRUE(Form->EditorAsked.isEmpty());
    EXPECT_FALSE(Form->Editor->isVisible());
    Choose(Grid->RightClickMenu(), Grid->DeleteLineAction());
    EXPECT_EQ(Form->Deleted, QList<int>({3}));
    EXPECT_TRUE(Form->EditorAsked.isEmpty());

    Click(1, 2);
    EXPECT_EQ(Form->EditorAsked, QList<int>({2}));
    EXPECT_TRUE(Form->Editor->isVisible());
}

// The line menu of a grid whose editor lies on the grid's parent, asked for inside the open editor.
TEST_F(StringGridTest, TheLineMenuOpensOverAnOpenEditor)
{
    OpenForm();
    Click(1, 2);
    ASSERT_TRUE(Form->Editor->isVisible());
    const QPoint Inside(4, Form->Editor->height() / 2);
    QContextMenuEvent Event(QContextMenuEvent::Mouse, Inside, Form->Editor->mapToGlobal(Inside));
    QApplication::sendEvent(Form->Editor, &Event);
    EXPECT_TRUE(Grid->RightClickMenu()->isVisible());
    EXPECT_FALSE(Grid->RightClickError());
    EXPECT_EQ(Grid->Row(), 2);
    Grid->RightClickMenu()->close();
}

TEST_F(StringGridTest, SelectingTheLastRowAddsALineBeforeItsEditorOpens)
{
    Grid->SetAutoIncreaseRows(true);
    OpenForm();
    Click(1, 3);  // not the last row: nothing is added
    EXPECT_EQ(Grid->RowCount(), 5);
    Click(1, 4);
    EXPECT_EQ(Form->RowCountWhenAsked, 6);
    EXPECT_EQ(Grid->RowCount(), 6);
    EXPECT_EQ(Form->EditorAsked, QList<int>({3, 4}));
    QTest::keyClicks(Form->Editor, "Dana");
    Click(2, 1);
    EXPECT_EQ(Form->Names.GetValue(4), "Dana");
    EXPECT_EQ(Grid->Cells(1, 4), "Dana");
    EXPECT_EQ(Grid->RowCount(), 6);
}

TEST_F(StringGridTest, AReadOnlyWindowOpensNoEditor)
{
    OpenForm(true);
    Click(1, 2);
    EXPECT_FALSE(Form->Editor->isVisible());
    EXPECT_TRUE(Form->EditorAsked.isEmpty());
    EXPECT_EQ(Grid->Row(), 2);
}

TEST_F(StringGridTest, ARowIsDraggedByItsNumber)
{
    QList<QList<int>> Moves;
    Grid->OnMouseDown = [](TtvStringGrid* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
        if (Button == Qt::LeftButton)
            Sender->SetupRowMoving(X, Y);
    };
    Grid->OnRowMoved = [&](TtvStringGrid* Sender, int From, int To) {
        Moves << QList<int>{Sender ? 1 : 0, From, To};
    };
    OpenForm();
    QWidget* Numbers = Grid->verticalHeader()->viewport();
    SendMouse(Numbers, QEvent::MouseButtonPress, CentreIn(Numbers, 0, 1), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(Grid->Dragging());
    EXPECT_EQ(Grid->DragStartRow(), 1);
    QWidget* Overlay = Grid->DragOverlay();
    ASSERT_NE(Overlay, nullptr);
    EXPECT_EQ(Overlay->objectName(), "StringGridRowDragger");
    EXPECT_EQ(Overlay->y(), Grid->CellRect(0, 1).top());

    SendMouse(Numbers, QEvent::MouseMove, CentreIn(Numbers, 0, 3), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(Overlay->y(), Grid->CellRect(0, 3).top());
    SendMouse(Numbers, QEvent::MouseButtonRelease, CentreIn(Numbers, 0, 3), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(Grid->Dragging());
    EXPECT_EQ(Grid->DragOverlay(), nullptr);
    EXPECT_EQ(Moves, QList<QList<int>>({{1, 1, 3}}));

    // Outside the first column nothing is dragged; leaving the grid ends a drag with 0, 0.
    SendMouse(Grid->viewport(), QEvent::MouseButtonPress, CentreIn(Grid->viewport(), 1, 2), Qt::LeftButton,
              Qt::LeftButton);
    SendMouse(Grid->viewport(), QEvent::MouseButtonRelease, CentreIn(Grid->viewport(), 1, 2), Qt::LeftButton,
              Qt::NoButton);
    EXPECT_FALSE(Grid->Dragging());
    SendMouse(Numbers, QEvent::MouseButtonPress, CentreIn(Numbers, 0, 2), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(Grid->Dragging());
    SendMouse(Numbers, QEvent::MouseMove, QPoint(5, -200), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(Grid->Dragging());
    EXPECT_EQ(Moves.last(), QList<int>({0, 0, 0}));
}

TEST_F(StringGridTest, ColumnWidthsSurviveClosingAndReopeningThroughTheLayoutFile)
{
    WriteLayoutInteger(StringGridSection, "MeetingRacesStringGridColumnWidth.1", 99);
    OpenForm();
    QHeaderView* Heading = Grid->horizontalHeader();
    QWidget* Part = Heading->viewport();
    // Drag the right edge of the driver column 40 pixels to the right.
    const int Edge = Heading->sectionViewportPosition(0) + Heading->sectionSize(0) - 1;
    const int Y = Part->height() / 2;
    SendMouse(Part, QEvent::MouseButtonPress, QPoint(Edge, Y), Qt::LeftButton, Qt::LeftButton);
    SendMouse(Part, QEvent::MouseMove, QPoint(Edge + 20, Y), Qt::NoButton, Qt::LeftButton);
    SendMouse(Part, QEvent::MouseMove, QPoint(Edge + 40, Y), Qt::NoButton, Qt::LeftButton);
    SendMouse(Part, QEvent::MouseButtonRelease, QPoint(Edge + 40, Y), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Grid->ColWidths(1), 200);

    const TIniFile Layout(LayoutFileName(), TFileKind::LayoutFile);
    EXPECT_EQ(Layout.ReadInteger(StringGridSection, "SetupMeetingsForm.MeetingRacesStringGrid.ColumnWidth.0", 0), 40);
    EXPECT_EQ(Layout.ReadInteger(StringGridSection, "SetupMeetingsForm.MeetingRacesStringGrid.ColumnWidth.1", 0), 200);
    EXPECT_EQ(Layout.ReadInteger(StringGridSection, "SetupMeetingsForm.MeetingRacesStringGrid.ColumnWidth.2", 0), 80);
    EXPECT_FALSE(Layout.ValueExists(StringGridSection, "MeetingRacesStringGridColumnWidth.1"));

    delete Form.data();
    CreateForm(Form, false, false, false);
    EXPECT_EQ(Form->Grid->ColWidths(1), 160);  // as designed until the grid's window is made
    ShowActive(Form);
    EXPECT_EQ(Form->Grid->ColWidths(1), 200);
}

TEST_F(StringGridTest, ClicksOnTheHeadingsAndTheMessageToTheWindow)
{
    QList<int> RowClicks, ColClicks;
    int MouseUps = 0;
    Grid->OnFixedRowClick = [&](TtvStringGrid*, int Col) { RowClicks << Col; };
    Grid->OnFixedColClick = [&](TtvStringGrid*, int Row) { ColClicks << Row; };
    Grid->SetOnMouseUp([&](TtvStringGrid*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++MouseUps; });
    OpenForm();

    Click(0, 2);  // the fixed column: raised with the row, and nothing else
    EXPECT_EQ(ColClicks, QList<int>({2}));
    QCoreApplication::sendPostedEvents(Form);
    EXPECT_TRUE(Form->Messages.isEmpty());
    EXPECT_EQ(MouseUps, 0);

    Click(2, 0);  // the heading row: raised with the column, and the release goes on
    EXPECT_EQ(RowClicks, QList<int>({2}));
    EXPECT_EQ(MouseUps, 1);
    QCoreApplication::sendPostedEvents(Form);
    EXPECT_EQ(Form->Messages, QList<qintptr>({WM_USER + 0x73, reinterpret_cast<qintptr>(Grid)}));

    Click(0, 2, Qt::RightButton);  // the right button raises nothing
    EXPECT_EQ(ColClicks, QList<int>({2}));
    EXPECT_EQ(MouseUps, 2);
}

TEST_F(StringGridTest, CellAttributesCopiesAndRunningLogs)
{
    Grid->SetCells(1, 1, "x");
    const struct {
        int Present, Set, Expected;
    } Cases[] = {{1, 2, 3}, {2, 1, 1}, {512, 512, 512}, {3, 0, 0}, {2, 128, 128}, {4, 8, 12}};
    for (const auto& Case : Cases) {
        Grid->SetCellAttribute(1, 1, Case.Present);
        Grid->SetCellFormat(1, 1, Case.Set);
        EXPECT_EQ(Grid->CellAttribute(1, 1), Case.Expected) << Case.Present << " + " << Case.Set;
    }
    Grid->SetCellFormat(1, 4, 2);  // an empty cell keeps no attribute
    EXPECT_EQ(Grid->CellAttribute(1, 4), 0);

    TtvStringGrid Source, Copy;
    Source.SetColCount(10);
    Source.SetRowCount(3);
    for (int Row = 0; Row < 3; ++Row)
        for (int Col = 0; Col < 10; ++Col)
            Source.SetCells(Col, Row, (Col + Row) % 4 ? QString::number(Col * 10 + Row) : QString());
    Source.SetCells(3, 2, "flagged");
    Source.SetCellAttribute(3, 2, 0x8001);
    Source.CopyCellData(&Copy);
    ASSERT_EQ(Copy.ColCount(), 10);
    ASSERT_EQ(Copy.RowCount(), 3);
    for (int Row = 0; Row < 3; ++Row)
        for (int Col = 0; Col < 10; ++Col) {
            const QString Text = Source.Cells(Col, Row);
            EXPECT_EQ(Copy.Cells(Col, Row), Text.isEmpty() ? " " : Text);
        }
    EXPECT_EQ(Copy.CellAttribute(3, 2), 0x8001);

    // A running log of at most 100 rows: the oldest row goes and the last rows show.
    TtvStringGrid Log;
    Log.SetFixedRows(0);
    Log.SetFixedCols(0);
    Log.SetColCount(1);
    Log.resize(200, 120);
    Log.show();
    Log.SetRowCount(101);
    for (int Row = 0; Row < 101; ++Row)
        Log.SetCells(0, Row, QString::number(Row));
    Log.ScrollIntoView(100);
    EXPECT_EQ(Log.RowCount(), 100);
    EXPECT_EQ(Log.Cells(0, 0), "1");
    const int Fit = Log.viewport()->height() / Log.DefaultRowHeight();
    EXPECT_EQ(Log.TopRow(), 100 - Fit);
    EXPECT_EQ(Log.rowAt(Log.viewport()->height() - 2), 99);
}

// Counts the paint events of the widgets it watches and the area they covered.
class TGridPaintRecorder : public QObject {
public:
    void Watch(QWidget* Widget) { Widget->installEventFilter(this); }
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint)
            Painted[Watched] += static_cast<QPaintEvent*>(Event)->region();
        return false;
    }
    QMap<QObject*, QRegion> Painted;
};

// A grid used as a running log gains a line at a time at its end, its last line shown: on the
// screen only that line changes, and only its place is painted again; the window then shows
// what painting the whole grid afresh would.
TEST_F(StringGridTest, ARunningLogPaintsOnlyTheLineItGains)
{
    OpenForm();
    const auto AddLine = [this](int Number) {
        const int Row = Grid->RowCount();
        Grid->SetRowCount(Row + 1);
        Grid->SetCells(0, Row, QString::number(Number));
        Grid->SetCells(1, Row, QStringLiteral("Passing %1").arg(Number));
        Grid->ScrollIntoView(0);
    };
    const auto Settle = [] {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    };
    for (int Number = 1; Number <= 300; ++Number)
        AddLine(Number);
    Settle();

    QScrollBar* Bars[] = {Grid->horizontalScrollBar(), Grid->verticalScrollBar()};
    TGridPaintRecorder Recorder;
    for (QWidget* Part : {static_cast<QWidget*>(Grid), Grid->viewport(), Grid->horizontalHeader()->viewport()})
        Recorder.Watch(Part);
    for (QScrollBar* Bar : Bars) {
        Recorder.Watch(Bar);
        Recorder.Watch(Bar->parentWidget());
    }
    AddLine(301);
    Settle();

    const int Last = Grid->RowCount() - 1;
    EXPECT_EQ(Grid->rowAt(Grid->viewport()->height() - 2), Last - Grid->FixedRows());
    const QRect Line = Grid->visualRect(Grid->model()->index(Last - Grid->FixedRows(), 1));
    const QRegion Viewport = Recorder.Painted.value(Grid->viewport());
    EXPECT_TRUE(Viewport.contains(Line.center()));
    EXPECT_LE(Viewport.boundingRect().height(), 2 * (Grid->DefaultRowHeight() + Grid->GridLineWidth()));
    for (QObject* Unchanged : {static_cast<QObject*>(Grid), static_cast<QObject*>(Grid->horizontalHeader()->viewport()),
                               static_cast<QObject*>(Bars[0]), static_cast<QObject*>(Bars[1]),
                               static_cast<QObject*>(Bars[0]->parentWidget()), static_cast<QObject*>(Bars[1]->parentWidget())})
        EXPECT_TRUE(Recorder.Painted.value(Unchanged).isEmpty()) << Unchanged->metaObject()->className();

    // What the window shows against the grid painted whole.
    const auto ShownAsPaintedAfresh = [this] {
        const QRect Area(Grid->mapTo(Form, QPoint(0, 0)), Grid->size());
        const QImage OnScreen =
            Form->screen()->grabWindow(Form->winId(), Area.x(), Area.y(), Area.width(), Area.height()).toImage();
        return OnScreen.convertToFormat(QImage::Format_RGB32) == Grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    EXPECT_TRUE(ShownAsPaintedAfresh());

    // The slider that does move is painted where it now stands.
    Grid->SetTopRow(Grid->FixedRows());
    Settle();
    EXPECT_FALSE(Recorder.Painted.value(Bars[1]).isEmpty());
    EXPECT_TRUE(ShownAsPaintedAfresh());
}

TEST_F(StringGridTest, CellsArePaintedWithTheFormsColoursShadingTextsAndPictures)
{
    Grid->SetShadeEvenRows(true);
    OpenForm();
    const auto Pixel = [&](int Col, int Row, QPoint Offset) {
        const QImage Image = Grid->grab().toImage();
        return Image.pixelColor(Grid->CellRect(Col, Row).topLeft() + Offset);
    };
    const QPoint Corner(Grid->ColWidths(1) - 2, Grid->RowHeights(1) - 2);
    EXPECT_LT(Pixel(1, 2, Corner).lightness(), Pixel(1, 1, Corner).lightness());
    EXPECT_EQ(Pixel(1, 1, Corner), Pixel(1, 3, Corner));

    QImage Picture(8, 8, QImage::Format_RGB32);
    Picture.fill(Qt::red);
    Grid->SetCellImage(1, Picture);
    Grid->SetCellAttribute(1, 1, CellImageAttribute);
    const QRect Cell = Grid->CellRect(1, 1);
    const QImage WithPicture = Grid->grab().toImage();
    EXPECT_EQ(WithPicture.pixelColor(Cell.left() + Cell.width() - GridOwnerDrawMargin - 10 + 2, Cell.top() + 2),
              QColor(Qt::red));

    Grid->OnGetCellColor = [](TtvStringGrid*, int Row, int, TGridDrawState, QBrush& Brush, QFont&, QColor&, QChar&) {
        if (Row == 3)
            Brush = QColor(Qt::green);
    };
    EXPECT_EQ(Pixel(2, 3, QPoint(Grid->ColWidths(2) - 2, Grid->RowHeights(3) - 2)), QColor(Qt::green));

    // "12:05#F-1best": the part after the marker sits at the right of the cell.
    Grid->OnGetCellColor = nullptr;
    const auto InkInRightHalf = [&](const QString& Text) {
        Grid->SetCells(1, 1, Text);
        const QImage Image = Grid->grab().toImage();
        const QRect Right = Grid->CellRect(1, 1).adjusted(Grid->ColWidths(1) / 2, 0, 0, 0);
        const QColor Background = Image.pixelColor(Right.bottomRight() - QPoint(1, 1));
        int Ink = 0;
        for (int X = Right.left(); X <= Right.right(); ++X)
            for (int Y = Right.top(); Y <= Right.bottom(); ++Y)
                Ink += Image.pixelColor(X, Y) != Background;
        return Ink;
    };
    Grid->SetCellAttribute(1, 1, 0);
    EXPECT_EQ(InkInRightHalf("12:05"), 0);
    EXPECT_GT(InkInRightHalf("12:05#F-1best"), 0);
}

// With ShowSelectedRow the current line is drawn whole in the highlight colours, its number in
// the heading column too, while the focus is in another control; the form's colour handler is
// told which cells are on it. Without it the line looks like the others.
TEST_F(StringGridTest, TheSelectedRowShowsWholeWhereverTheFocusIs)
{
    // No cell editor lies over the cells looked at; the focus goes to a box of the window.
    Grid->OnCellEditor = nullptr;
    OpenForm();
    auto* Other = new QLineEdit(Form->centralWidget());
    Other->setGeometry(10, 280, 100, 24);
    Other->show();
    const auto Ground = [this](int Col, int Row) {
        const QImage Image = Grid->grab().toImage();
        return Image.pixelColor(Grid->CellRect(Col, Row).bottomRight() - QPoint(2, 2));
    };
    Grid->SetRow(2);
    Other->setFocus();
    ASSERT_FALSE(Grid->hasFocus());
    const QColor Highlight = Grid->palette().color(QPalette::Highlight);
    for (int Col : {0, 1, 2})
        EXPECT_NE(Ground(Col, 2), Highlight) << "option off, column " << Col;

    Grid->SetShowSelectedRow(true);
    for (int Col : {0, 1, 2}) {
        EXPECT_EQ(Ground(Col, 2), Highlight) << "current line, column " << Col;
        EXPECT_NE(Ground(Col, 1), Highlight) << "another line, column " << Col;
    }
    // A click on another line moves the highlight with it.
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->viewport()->mapFrom(Grid, Grid->CellRect(1, 3).center()));
    Other->setFocus();
    EXPECT_EQ(Ground(1, 3), Highlight);
    EXPECT_NE(Ground(1, 2), Highlight);
    EXPECT_EQ(Ground(0, 3), Highlight);

    QList<int> SelectedRows;
    Grid->OnGetCellColor = [&SelectedRows](TtvStringGrid*, int Row, int Col, TGridDrawState State, QBrush&, QFont&, QColor&,
                                           QChar&) {
        if (Col == 1 && (State & gdSelected))
            SelectedRows << Row;
    };
    Grid->grab();
    EXPECT_EQ(SelectedRows, QList<int>{3});
}

TEST_F(StringGridTest, RowsAreMadeTallEnoughForTheGridsFont)
{
    // The installation's row height stays for the program's usual font; an increase on it gets
    // rows that hold its descenders, whatever height the form asked for before.
    ASSERT_NE(ApplicationMainForm(), nullptr);
    const int SettingHeight = int(std::nearbyint(Grid->logicalDpiY() * GridBaseRowHeight / 120.0));
    for (const int Increase : {0, 6, 14}) {
        SCOPED_TRACE(Increase);
        TtvStringGrid Made;
        Made.SetRowCount(3);
        Made.SetFontIncrease(Increase);
        Made.SetDefaultRowHeight(15);
        Made.HandleNeeded();
        EXPECT_EQ(Made.font().pointSizeF(), ApplicationMainForm()->font().pointSizeF() + Increase);
        const int FontHeight = QFontMetrics(Made.font()).height();
        EXPECT_EQ(Made.DefaultRowHeight(), std::max(SettingHeight, FontHeight + 2));
        for (int Row = 0; Row < Made.RowCount(); ++Row)
            EXPECT_EQ(Made.RowHeights(Row), Made.DefaultRowHeight());
        if (Increase == 0) {
            EXPECT_EQ(Made.DefaultRowHeight(), SettingHeight);
        }
        if (Increase == 14) {
            EXPECT_GT(Made.DefaultRowHeight(), SettingHeight);
        }
    }
}

// Rows added to a shown grid and rows written while their layout is pending: the screen shows
// every cell as it is written, the rows above the new ones too.
TEST_F(StringGridTest, EveryCellWrittenIsPaintedWhenAShownGridGrows)
{
    OpenForm();
    ASSERT_TRUE(UnpaintedGridCells(Grid).isEmpty());

    // Rows added, then an old row and a new one written, as a form fills its grid again.
    Grid->SetRowCount(Grid->RowCount() + 2);
    Grid->SetCells(1, 1, QStringLiteral("Alma"));
    Grid->SetCells(1, 5, QStringLiteral("Eve"));
    EXPECT_EQ(UnpaintedGridCells(Grid), QStringList());
    EXPECT_TRUE(CellShowsInk(Grid, 1, 1));

    // "Create Additional Line" on a grid of SetInitialAutoRows(3): five rows, rows 1 to 4 drawn
    // anew from the form's data, the changed first row among them.
    Grid->SetInitialAutoRows(3);
    ASSERT_EQ(Grid->RowCount(), 4);
    SettleGrid();
    Form->Names.SetValue(1, QStringLiteral("Bea"));
    Form->Drawn.clear();
    Choose(RightClick(1, 2), Grid->CreateLineAction());
    EXPECT_EQ(Grid->RowCount(), 5);
    EXPECT_EQ(Form->Drawn, QList<int>({1, 2, 3, 4}));
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("Bea"));
    EXPECT_EQ(UnpaintedGridCells(Grid), QStringList());

    // A grid scrolled down that grows and is written from its first row again.
    for (int Name = 1; Name <= 30; ++Name)
        Form->Names.SetValue(Name, QStringLiteral("Driver %1").arg(Name));
    Grid->SetInitialAutoRows(31);
    Grid->SetTopRow(20);
    SettleGrid();
    for (int Name = 1; Name <= 33; ++Name)
        Form->Names.SetValue(Name, QStringLiteral("Racer %1").arg(Name));
    Grid->SetRowCount(35);
    for (int Row = 1; Row < Grid->RowCount(); ++Row)
        Grid->SetCells(1, Row, Form->Names.GetValue(Row));
    EXPECT_EQ(UnpaintedGridCells(Grid), QStringList());
}

// A change sink between the grid and its window, as a page whose panel is lent to another
// window: the grid's own edits are the page's changes, and a read-only page lets none be made.
class TLentPanel : public QWidget, public TtvChangeSink {
public:
    using QWidget::QWidget;
    void ControlChanged(QWidget*) override { ++Changes; }
    bool ControlsReadOnly() const override { return ReadOnly; }
    int Changes = 0;
    bool ReadOnly = false;
};

TEST_F(StringGridTest, TheGridsOwnEditsAreChangesOfThePanelThatOwnsIt)
{
    auto* Panel = new TLentPanel(Form->centralWidget());
    Panel->setGeometry(0, 0, 470, 300);
    Grid->setParent(Panel);
    Form->Editor->setParent(Panel);
    OpenForm();
    Grid->show();

    // An edit left open is kept before the line goes.
    Click(1, 3);
    ASSERT_TRUE(Form->Editor->isVisible());
    Form->Editor->selectAll();
    QTest::keyClicks(Form->Editor, "Cyd");
    Choose(RightClick(1, 1), Grid->DeleteLineAction());
    EXPECT_EQ(Form->Deleted, QList<int>({1}));
    EXPECT_EQ(Form->Names.GetValue(2), QStringLiteral("Cyd"));
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("Cyd"));
    const int AfterDelete = Panel->Changes;
    EXPECT_GE(AfterDelete, 1);
    Choose(RightClick(1, 1), Grid->CreateLineAction());
    EXPECT_GT(Panel->Changes, AfterDelete);
    EXPECT_EQ(Form->ChangesMade(), 0) << "the window is not the owner of the grid's lines";

    // A read-only owner: no editor, no line deleted or added.
    Panel->ReadOnly = true;
    const int Rows = Grid->RowCount();
    Form->EditorAsked.clear();
    Click(1, 2);
    EXPECT_TRUE(Form->EditorAsked.isEmpty());
    Choose(RightClick(1, 1), Grid->DeleteLineAction());
    Choose(RightClick(1, 1), Grid->CreateLineAction());
    EXPECT_EQ(Grid->RowCount(), Rows);
    EXPECT_EQ(Form->Deleted, QList<int>({1}));
}

// A form that draws its lines only while it has data: the grid itself empties the one line left.
TEST_F(StringGridTest, DeletingTheOnlyLineLeavesAnEmptyLineOnTheScreen)
{
    Form->Names.Clear();
    Form->Names.SetValue(1, QStringLiteral("Solo"));
    Form->Laps.SetValue(1, 7);
    const TOnDrawLineEvent Draw = Grid->OnDrawLine;
    Grid->OnDrawLine = [this, Draw](int Row) {
        if (Form->Names.GetLength() > 0)
            Draw(Row);
    };
    OpenForm();
    Grid->SetInitialAutoRows(1);
    ASSERT_EQ(Grid->Cells(1, 1), QStringLiteral("Solo"));
    Choose(RightClick(1, 1), Grid->DeleteLineAction());
    EXPECT_EQ(Form->Names.GetLength(), 0);
    EXPECT_EQ(Grid->RowCount(), 2);
    EXPECT_EQ(Grid->Rows(1).mid(1), QStringList({QString(), QString()}));
    EXPECT_FALSE(CellShowsInk(Grid, 1, 1));
    EXPECT_FALSE(CellShowsInk(Grid, 2, 1));
    EXPECT_EQ(UnpaintedGridCells(Grid), QStringList());
}

// A cell editor opens with what the cell shows selected: what is typed replaces it.
TEST_F(StringGridTest, ACellEditorOpensWithItsTextSelected)
{
    OpenForm();
    Click(1, 2);
    ASSERT_TRUE(Form->Editor->isVisible());
    EXPECT_EQ(Form->Editor->selectedText(), QStringLiteral("Ben"));
    QTest::keyClicks(Form->Editor, "Bo");
    QTest::keyClick(Form->Editor, Qt::Key_Return);
    EXPECT_EQ(Form->Names.GetValue(2), QStringLiteral("Bo"));
    Click(2, 1);
    EXPECT_EQ(Form->Editor->selectedText(), QStringLiteral("12"));
    QTest::keyClicks(Form->Editor, "15");
    QTest::keyClick(Form->Editor, Qt::Key_Return);
    EXPECT_EQ(Form->Laps.GetValue(1), 15);
}

// The grid takes the keys for the first time with a click on a row the wheel brought into view:
// the row clicked is the row edited, and what is typed goes into its element alone. A grid
// entered by the keys stays where it was scrolled too.
TEST_F(StringGridTest, TheCellClickedAfterTheWheelIsTheCellEdited)
{
    for (int Name = 1; Name <= 60; ++Name)
        Form->Names.SetValue(Name, QStringLiteral("Driver %1").arg(Name));
    Grid->SetInitialAutoRows(61);
    // The keys are in another box of the window when it opens: the grid has no cell yet.
    auto* Other = new QLineEdit(Form->centralWidget());
    Other->setGeometry(10, 280, 100, 24);
    Other->setFocus();
    OpenForm();
    ASSERT_TRUE(Other->hasFocus());
    ASSERT_EQ(Grid->RowCount(), 62);
    for (int Notch = 0; Notch < 15; ++Notch)
        TurnWheelOver(Grid->viewport());
    SettleGrid();
    const int Top = Grid->TopRow();
    ASSERT_GT(Top, 20);
    const int Row = Top + Grid->VisibleRowCount() - 2;
    Form->EditorAsked.clear();
    Click(1, Row);
    EXPECT_EQ(Grid->TopRow(), Top);
    ASSERT_EQ(Form->EditorAsked, QList<int>{Row});
    EXPECT_EQ(Form->Editor->text(), QStringLiteral("Driver %1").arg(Row));
    QTest::keyClicks(Form->Editor, "Zed");
    QTest::keyClick(Form->Editor, Qt::Key_Tab);
    EXPECT_EQ(Form->Names.GetValue(Row), QStringLiteral("Zed"));
    for (int Name = 1; Name <= 60; ++Name) {
        if (Name != Row) {
            EXPECT_EQ(Form->Names.GetValue(Name), QStringLiteral("Driver %1").arg(Name)) << Name;
        }
    }
    // The double-click time passed, the grid still shows what it showed.
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    EXPECT_EQ(Grid->TopRow(), Top);

    // Entered by the keys from the box, the grid stays where the wheel left it.
    TurnWheelOver(Grid->viewport());
    SettleGrid();
    const int Turned = Grid->TopRow();
    Other->setFocus();
    QTest::keyClick(Other, Qt::Key_Backtab);
    ASSERT_TRUE(Grid->hasFocus());
    EXPECT_EQ(Grid->TopRow(), Turned);
}

// A one-column list, made as the pages make theirs (one column asked for, then no fixed
// column), has that one column: a click on a name scrolls the list no way, then or once the time
// for a double-click has passed, and the name's editor covers its cell.
TEST_F(StringGridTest, AOneColumnListHasOneColumnAndAClickScrollsItNoWay)
{
    TtvStringGrid* List = OneColumnList(200);
    List->SetDefaultColWidth(140);
    OpenForm();
    EXPECT_EQ(List->ColCount(), 1);
    EXPECT_EQ(List->FixedCols(), 0);
    for (const int X : {60, 170}) {
        SCOPED_TRACE(X);
        const int Left = List->horizontalScrollBar()->value();
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, QPoint(X, List->CellRect(0, 1).center().y()));
        QTest::qWait(QApplication::doubleClickInterval() + 200);
        EXPECT_EQ(List->horizontalScrollBar()->value(), Left);
        if (Form->Editor->isVisible()) {
            EXPECT_EQ(Form->Editor->mapToGlobal(QPoint(0, 0)), List->mapToGlobal(List->CellRect(0, 1).topLeft()));
        }
    }
}

// A one-column list fills the grid's width whatever width its column was given: a click far
// right on a line edits that line, and the column follows the grid when it is made wider.
TEST_F(StringGridTest, AOneColumnListFillsTheGridsWidth)
{
    TtvStringGrid* List = OneColumnList(300);
    List->SetColWidths(0, 60);
    OpenForm();
    SettleGrid();
    EXPECT_GE(List->CellRect(0, 1).right(), List->viewport()->width() - 2);

    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, QPoint(List->viewport()->width() - 20, List->CellRect(0, 1).center().y()));
    ASSERT_TRUE(Form->Editor->isVisible());
    EXPECT_EQ(Form->Editor->text(), "Ben");
    EXPECT_GE(Form->Editor->width(), List->viewport()->width() - 4);
    QTest::keyClicks(Form->Editor, "Zz");
    QTest::keyClick(Form->Editor, Qt::Key_Return);
    EXPECT_EQ(Form->Names.GetValue(2), "Zz");

    List->resize(420, 150);
    SettleGrid();
    EXPECT_GE(List->CellRect(0, 1).right(), List->viewport()->width() - 2);
}

// An open cell editor shows only over the grid's rows: scrolled away with its cell by the wheel
// it covers neither the heading nor the window beside the grid, keeps the keys, and shows over
// its cell again when the wheel brings the cell back.
TEST_F(StringGridTest, AnOpenEditorShowsOnlyOverTheGridsRows)
{
    for (int Name = 4; Name <= 30; ++Name)
        Form->Names.SetValue(Name, QStringLiteral("Name %1").arg(Name));
    OpenForm();
    Grid->SetInitialAutoRows(31);
    SettleGrid();
    // The window above the grid's rows: its heading and what lies above the grid.
    const QPoint RowsTop = Grid->viewport()->mapTo(Form, QPoint(0, 0));
    const QRect Above(RowsTop.x(), 0, Grid->viewport()->width(), RowsTop.y());
    const QImage Before = WindowPixels(Form, Above);

    Click(1, 2);
    ASSERT_TRUE(Form->Editor->isVisible());
    TurnWheelOver(Grid->viewport());
    SettleGrid();
    ASSERT_GT(Grid->TopRow(), 2);
    EXPECT_EQ(WindowPixels(Form, Above), Before);
    EXPECT_TRUE(Form->Editor->hasFocus());

    TurnWheelOver(Grid->viewport(), 1);
    SettleGrid();
    ASSERT_LE(Grid->TopRow(), 2);
    EXPECT_EQ(Form->Editor->mapToGlobal(QPoint(0, 0)), Grid->mapToGlobal(Grid->CellRect(1, 2).topLeft()));
    const QRect Shown(Form->Editor->mapTo(Form, QPoint(0, 0)), Form->Editor->size());
    // The window shows the editor whole there (its text cursor may have blinked in between).
    const QImage OnScreen = WindowPixels(Form, Shown);
    const QImage Painted = Form->Editor->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(OnScreen.size(), Painted.size());
    int Differing = 0;
    for (int Y = 0; Y < OnScreen.height(); ++Y)
        for (int X = 0; X < OnScreen.width(); ++X)
            Differing += OnScreen.pixel(X, Y) != Painted.pixel(X, Y) ? 1 : 0;
    EXPECT_LT(Differing, OnScreen.width() * OnScreen.height() / 50);
    QTest::keyClicks(Form->Editor, "Zed");
    QTest::keyClick(Form->Editor, Qt::Key_Return);
    EXPECT_EQ(Form->Names.GetValue(2), "Zed");
}

// A check box laid over a cell as its editor hides the cell's text under it.
TEST_F(StringGridTest, ACheckBoxEditorHidesTheCellsTextUnderIt)
{
    auto* Box = new QCheckBox(Form->centralWidget());
    Box->hide();
    Grid->OnCellEditor = [Box](TtvStringGrid*, int, int, QWidget*& Ctrl1, QWidget*&) { Ctrl1 = Box; };
    OpenForm();
    Grid->SetCells(2, 1, QStringLiteral("WWWWWWWWWW"));
    SettleGrid();
    Click(2, 1);
    ASSERT_TRUE(Box->isVisible());
    SettleGrid();
    // Right of the box's mark, where the cell's text would show through.
    const QRect Place(Box->mapTo(Form, QPoint(0, 0)), Box->size());
    const QImage Shown = WindowPixels(Form, Place.adjusted(Place.width() / 2, Place.height() / 4, -4, -Place.height() / 4));
    int Dark = 0;
    for (int Y = 0; Y < Shown.height(); ++Y)
        for (int X = 0; X < Shown.width(); ++X)
            Dark += qGray(Shown.pixel(X, Y)) < 128 ? 1 : 0;
    EXPECT_EQ(Dark, 0);
}

// Keys typed into the grid itself, no editor open, change nothing and move to no other cell.
TEST_F(StringGridTest, KeysTypedIntoTheGridItselfMoveNothing)
{
    for (int Name = 1; Name <= 30; ++Name)
        Form->Names.SetValue(Name, QStringLiteral("%1").arg(Name));
    OpenForm();
    Grid->SetInitialAutoRows(31);
    Grid->setFocus();
    Grid->SetRow(1);
    Form->EditorAsked.clear();
    QTest::keyClicks(Grid, "25");
    EXPECT_EQ(Grid->Row(), 1);
    EXPECT_TRUE(Form->EditorAsked.isEmpty());
}

// Whichever of the grid and the window sets the count, a deleted line takes one row away: a
// window that sets its rows to its data and its line for new input, one whose table keeps its
// length, and one that leaves the count to the grid.
TEST_F(StringGridTest, ADeletedLineTakesOneRowAwayWhoeverCountsTheRows)
{
    struct TCase {
        const char* Name;
        // The rows the window sets in its delete handler; 0: none.
        std::function<int(TGridForm&)> RowsSet;
        int Rows;
        QStringList Shown;
    };
    const TCase Cases[] = {
        {"the window sets its data and an input line", [](TGridForm& F) { return F.Names.GetLength() + 1; }, 4,
         {"Anna", "Cleo", ""}},
        {"the window keeps its length", [](TGridForm&) { return 4; }, 5, {"Anna", "Cleo", "", ""}},
        {"the grid counts", [](TGridForm&) { return 0; }, 4, {"Anna", "Cleo", ""}},
    };
    OpenForm();
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Form->Names.Clear();
        for (const char* Name : {"Anna", "Ben", "Cleo"})
            Form->Names.SetValue(Form->Names.GetLength() + 1, QString::fromLatin1(Name));
        // The three names and a line for new input.
        Grid->SetInitialAutoRows(4);
        Grid->OnDeleteLine = [this, &Case](int Row) {
            Form->Names.Delete(Row);
            Form->Laps.Delete(Row);
            if (const int Rows = Case.RowsSet(*Form); Rows > 0)
                Grid->SetInitialAutoRows(Rows);
        };
        Choose(RightClick(1, 2), Grid->DeleteLineAction());
        EXPECT_EQ(Grid->RowCount(), Case.Rows);
        QStringList Shown;
        for (int Row = 1; Row < Grid->RowCount(); ++Row)
            Shown << Grid->Cells(1, Row);
        EXPECT_EQ(Shown, Case.Shown);
        EXPECT_EQ(UnpaintedGridCells(Grid), QStringList());
    }
}

// A cell written as it stands whose colours changed (the window's colour handler follows state
// beyond the text) is painted anew; a copy of the cells in another grid too.
TEST_F(StringGridTest, ACellWrittenAsItStandsIsPaintedWhenItsColoursChanged)
{
    QColor Ground(Qt::white);
    QColor Ink(Qt::black);
    const TOnGetCellColor Colours = [&Ground, &Ink](TtvStringGrid*, int Row, int Col, TGridDrawState, QBrush& Brush,
                                                     QFont&, QColor& FontColor, QChar&) {
        if (Row == 2 && Col == 1) {
            Brush = Ground;
            FontColor = Ink;
        }
    };
    Grid->OnGetCellColor = Colours;
    Grid->OnCellEditor = nullptr;
    auto* Copy = new TtvStringGrid(Form->centralWidget());
    Copy->setGeometry(10, 10, 440, 260);
    Copy->OnGetCellColor = Colours;
    Copy->hide();
    OpenForm();
    ASSERT_EQ(UnpaintedGridCells(Grid), QStringList());
    for (const auto& Change : {std::pair{QColor(Qt::green), QColor(Qt::black)}, std::pair{QColor(Qt::green), QColor(Qt::red)},
                               std::pair{QColor(Qt::yellow), QColor(Qt::red)}}) {
        Ground = Change.first;
        Ink = Change.second;
        Grid->SetCells(1, 2, Grid->Cells(1, 2));
        EXPECT_EQ(UnpaintedGridCells(Grid), QStringList()) << qPrintable(Ground.name());
    }
    // A second screen's copy of the grid, shown over it.
    Grid->hide();
    Copy->show();
    Grid->CopyCellData(Copy);
    SettleGrid();
    ASSERT_EQ(UnpaintedGridCells(Copy), QStringList());
    Ground = Qt::red;
    Grid->CopyCellData(Copy);
    EXPECT_EQ(UnpaintedGridCells(Copy), QStringList());
}

// The editor open over a cell stays over it when the grid moves or changes size (the window's
// layout making room for a longer label beside it) or scrolls.
TEST_F(StringGridTest, AnOpenEditorStaysOverItsCellWhereverTheGridGoes)
{
    for (int Name = 1; Name <= 30; ++Name)
        Form->Names.SetValue(Name, QStringLiteral("Driver %1").arg(Name));
    Grid->SetInitialAutoRows(31);
    OpenForm();
    Click(1, 2);
    ASSERT_TRUE(Form->Editor->isVisible());
    const auto OverItsCell = [this] {
        return Form->Editor->mapToGlobal(QPoint()) == Grid->mapToGlobal(Grid->CellRect(1, 2).topLeft());
    };
    ASSERT_TRUE(OverItsCell());
    Grid->move(Grid->x() + 30, Grid->y() + 5);
    EXPECT_TRUE(OverItsCell()) << "moved";
    Grid->resize(Grid->width() - 40, Grid->height());
    EXPECT_TRUE(OverItsCell()) << "narrowed";
    Grid->SetTopRow(2);
    EXPECT_TRUE(OverItsCell()) << "scrolled";
}

// Tab leaves the grid for the window's next control, as from any other control.
TEST_F(StringGridTest, TabLeavesTheGrid)
{
    Grid->OnCellEditor = nullptr;
    auto* Next = new QLineEdit(Form->centralWidget());
    Next->setGeometry(10, 280, 100, 24);
    OpenForm();
    Grid->setFocus();
    Grid->SetCol(1);
    Grid->SetRow(1);
    QTest::keyClick(Grid, Qt::Key_Tab);
    EXPECT_EQ(Grid->Col(), 1);
    EXPECT_EQ(Grid->Row(), 1);
    EXPECT_FALSE(Grid->hasFocus());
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

#include "StringGrid_test.moc"
