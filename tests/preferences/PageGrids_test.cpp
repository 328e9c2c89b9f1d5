// Every page of the Preferences window that has a grid of lines, used as the operator uses it:
// a line deleted and a line added through the grid's right-click menu, OK pressed, and the set
// read back from its file. The grid's own edits are changes of the page, so OK keeps them; the
// screen shows every line as the grid holds it.

#include "PreferencesWindowTest.h"
#include "support/GridPixels.h"
#include "support/ManagedDisplay.h"
#include "kit/WheelTurn.h"

#include "kit/tvEdit.h"
#include "kit/tvStringGrid.h"
#include "model/PreferenceFile.h"
#include "model/Preferences.h"
#include "model/UserReports.h"
#include "preferences/PagesSounds.h"
#include "shell/ApplicationHook.h"
#include "preferences/UserMessageRows.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

void SetStrings(TResizeString& List, const QStringList& Texts)
{
    List.Clear();
    for (int Index = 0; Index < Texts.size(); ++Index)
        List.SetValue(Index + 1, Texts.at(Index));
}

QStringList Strings(const TResizeString& List)
{
    QStringList Texts;
    for (int Index = 1; Index <= List.GetLength(); ++Index)
        Texts << List.GetValue(Index);
    return Texts;
}

// The page scrolled to the widget, as the operator scrolls to it.
void BringIntoView(QWidget* Widget)
{
    for (QWidget* Above = Widget->parentWidget(); Above; Above = Above->parentWidget())
        if (auto* Area = qobject_cast<QScrollArea*>(Above))
            Area->ensureWidgetVisible(Widget, 0, 0);
    SettleGrid();
}

// A right click on a cell of the grid, then the item of the line menu.
void ChooseLineMenuItem(TtvStringGrid* Grid, int Col, int Row, QAction* (TtvStringGrid::*Item)() const)
{
    QWidget* Part = Grid->viewport();
    const QPoint Pos = Part->mapFrom(Grid, Grid->CellRect(Col, Row).center());
    QContextMenuEvent Event(QContextMenuEvent::Mouse, Pos, Part->mapToGlobal(Pos));
    QApplication::sendEvent(Part, &Event);
    QMenu* Menu = Grid->RightClickMenu();
    ASSERT_NE(Menu, nullptr);
    ASSERT_TRUE(Menu->isVisible());
    QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->actionGeometry((Grid->*Item)()).center());
}

struct TGridCase {
    const char* Name;
    uint8_t PageId;
    const char* Grid;
    // The line deleted (a grid row).
    int Row;
    std::function<void(TPreferences&)> Seed;
    std::function<void(const TPreferences&)> Check;
};

// A cell of a page's grid typed into: the set it starts from, what is typed, what the cell then
// shows (null: what was typed) and what the file holds after OK.
struct TTypedCellCase {
    const char* Name;
    uint8_t PageId;
    const char* Grid;
    int Col;
    int Row;
    const char* Typed;
    const char* Shown;
    std::function<void(TPreferences&)> Seed;
    std::function<void(const TPreferences&)> Check;
};

class PreferenceGridsTest : public TPreferencesWindowTest {
protected:
    // Opens the window on the page, runs Body on the grid and presses OK.
    void OnGrid(uint8_t PageId, const char* Name, const std::function<void(TtvStringGrid*)>& Body)
    {
        ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
            Form.show();
            Form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
            Form.ShowPageById(PageId);
            QApplication::processEvents();
            auto* Grid = Form.findChild<TtvStringGrid*>(QString::fromLatin1(Name));
            ASSERT_NE(Grid, nullptr);
            ASSERT_TRUE(Grid->isVisible());
            BringIntoView(Grid);
            Body(Grid);
            Form.OkButton->click();
        }));
    }

    // Each case's set put in force, Body run on its grid, and the file read back after OK.
    template <size_t Count, class TBody>
    void OnEachCell(const TTypedCellCase (&Cases)[Count], TBody Body)
    {
        for (const TTypedCellCase& Case : Cases) {
            SCOPED_TRACE(Case.Name);
            SetTreeViewFields(*LivePreferences, true);
            LivePreferences->OptionsFrequencies = true;
            Case.Seed(*LivePreferences);
            OnGrid(Case.PageId, Case.Grid, [&](TtvStringGrid* Grid) { Body(Case, Grid); });
            Case.Check(*Written());
        }
    }

    // The set as OK wrote it to its file.
    static std::unique_ptr<TPreferences> Written()
    {
        auto Set = std::make_unique<TPreferences>();
        Set->LoadFromDisk(CurrentPreferenceNumber, false);
        return Set;
    }

    const TScopedDataFolders Folders{Path(QStringLiteral("Data"))};
    const TScopedSeam<const TPrefPageTable*> ProgramPages{PreferencePageTable, &BuiltPreferencePages()};
};

TEST_F(PreferenceGridsTest, ALineDeletedAndALineAddedOnEveryPageAreKeptByOK)
{
    const TGridCase Cases[] = {
        {"Other Classes", 3, "DPSSpecClsStringGrid", 0,
         [](TPreferences& P) { SetStrings(P.DPSInitAltClasses, {"Stock", "Truck", "Mod"}); },
         [](const TPreferences& P) { EXPECT_EQ(Strings(P.DPSInitAltClasses), QStringList({"Truck", "Mod"})); }},
        {"Flags/Numbers", 27, "GeneralCarFlagStringGrid", 2,
         [](TPreferences& P) {
             P.MaximumCarsInRace = 4;
             SetStrings(P.CarFlag, {"Red", "Blu", "Blk", "Grn"});
             for (int Car = 1; Car <= 4; ++Car)
                 P.CarKey.SetValue(Car, QChar(u'0' + Car));
         },
         [](const TPreferences& P) {
             EXPECT_EQ(Strings(P.CarFlag), QStringList({"Red", "Blk", "Grn"}));
             EXPECT_EQ(P.CarKey.GetValue(2), QChar(u'2'));
         }},
        {"Frequency conversions", 30, "FreqConvStringGrid", 1,
         [](TPreferences& P) {
             P.FreqConv1.Clear();
             P.FreqConv1.SetValue(1, 29.725);
             P.FreqConv1.SetValue(2, 29.745);
             SetStrings(P.FreqConv2, {"61", "63"});
             SetStrings(P.FreqConv3, {"Brown", "Red"});
         },
         [](const TPreferences& P) {
             EXPECT_EQ(P.FreqConv1.GetLength(), 1);
             EXPECT_DOUBLE_EQ(P.FreqConv1.GetValue(1), 29.745);
             EXPECT_EQ(Strings(P.FreqConv3), QStringList({"Red"}));
         }},
        {"Turn dial bands", 30, "TurnDialStringGrid", 0,
         [](TPreferences& P) { SetStrings(P.FreqTurnDialBands, {"Band A", "Band B"}); },
         [](const TPreferences& P) { EXPECT_EQ(Strings(P.FreqTurnDialBands), QStringList({"Band B"})); }},
        {"Frequency validation", 30, "FrequencyValidationStringGrid", 0,
         [](TPreferences& P) { SetStrings(P.FrequencyValidation, {"NN.NNN", "CC"}); },
         [](const TPreferences& P) { EXPECT_EQ(Strings(P.FrequencyValidation), QStringList({"CC"})); }},
        {"User messages", 50, "MessagesStringGrid", 1,
         [](TPreferences& P) {
             P.UserMessages.Clear();
             CreateUserMessage(P.UserMessages, 1);
             P.UserMessages.Text.SetValue(1, QStringLiteral("Del Me"));
             CreateUserMessage(P.UserMessages, 2);
             P.UserMessages.Text.SetValue(2, QStringLiteral("Keep Me"));
         },
         // The line created is a new message (its cell selected), with no text yet.
         [](const TPreferences& P) {
             EXPECT_EQ(P.UserMessages.MessageCount(), 2);
             EXPECT_EQ(P.UserMessages.Text.GetValue(1), QStringLiteral("Keep Me"));
             EXPECT_EQ(P.UserMessages.Text.GetValue(2), QString());
         }},
        {"Web files menu", 186, "WebFileMenuStringGrid", 1,
         [](TPreferences& P) {
             SetStrings(P.HTMLMenuValues, {"Results One", "Results Two"});
             SetStrings(P.HTMLMenuOptions, {"one.html", "two.html"});
         },
         [](const TPreferences& P) {
             EXPECT_EQ(Strings(P.HTMLMenuValues), QStringList({"Results Two"}));
             EXPECT_EQ(Strings(P.HTMLMenuOptions), QStringList({"two.html"}));
         }},
        {"Driver Entry misc fees", 4, "MiscStringGrid", 1,
         [](TPreferences& P) {
             P.OptionsID2 = true;
             SetStrings(P.AutoCalcMiscDesc, {"Pit", "Fuel"});
             P.AutoCalcMiscFee.Clear();
             P.AutoCalcMiscFee.SetValue(1, 12.5);
             P.AutoCalcMiscFee.SetValue(2, 3.25);
         },
         [](const TPreferences& P) {
             EXPECT_EQ(Strings(P.AutoCalcMiscDesc), QStringList({"Fuel"}));
             EXPECT_DOUBLE_EQ(P.AutoCalcMiscFee.GetValue(1), 3.25);
         }},
        {"Names kept from case conversion", 199, "ExcludedStringGrid", 0,
         [](TPreferences& P) { SetStrings(P.ExcludedConversionNames, {"McDonald", "DeVries"}); },
         [](const TPreferences& P) { EXPECT_EQ(Strings(P.ExcludedConversionNames), QStringList({"DeVries"})); }},
        {"Points for heats", 20, "PointsStringGrid", 0,
         [](TPreferences& P) {
             P.PointsHeats.Clear();
             for (int Place = 1; Place <= 3; ++Place)
                 P.PointsHeats.SetValue(Place, 12 - 2 * Place);
         },
         [](const TPreferences& P) {
             EXPECT_EQ(P.PointsHeats.GetValue(1), 8);
             EXPECT_EQ(P.PointsHeats.GetValue(2), 6);
         }},
    };
    for (const TGridCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        SetTreeViewFields(*LivePreferences, true);
        LivePreferences->OptionsFrequencies = true;
        Case.Seed(*LivePreferences);
        OnGrid(Case.PageId, Case.Grid, [&](TtvStringGrid* Grid) {
            const int Rows = Grid->RowCount();
            const int Col = Grid->FixedCols();
            ChooseLineMenuItem(Grid, Col, Case.Row, &TtvStringGrid::DeleteLineAction);
            SettleGrid();
            EXPECT_EQ(UnpaintedGridCells(Grid), QStringList()) << "after the delete";
            ChooseLineMenuItem(Grid, Col, Grid->FixedRows(), &TtvStringGrid::CreateLineAction);
            SettleGrid();
            EXPECT_GE(Grid->RowCount(), Rows - 1);
            EXPECT_EQ(UnpaintedGridCells(Grid), QStringList()) << "after the line added";
            // A picture of the page as the screen shows it, for a person to look at.
            if (const QString Folder = qEnvironmentVariable("TARVEX_GRAB_PREFERENCE_GRIDS"); !Folder.isEmpty()) {
                QWidget* Window = Grid->window();
                Window->screen()->grabWindow(0).save(Folder + QLatin1Char('/') + QString::fromLatin1(Case.Grid) + QStringLiteral(".png"));
            }
        });
        Case.Check(*Written());
    }
}

// "Other" Classes: three names typed, each ended with Return, are three lines of the list.
TEST_F(PreferenceGridsTest, NamesTypedWithReturnAreLinesOfTheOtherClasses)
{
    const TApplicationMessageHook Hook([] {}, [] { return nullptr; });
    LivePreferences->OptionsDriverPScore = true;
    LivePreferences->DPSInitAltClasses.Clear();
    OnGrid(3, "DPSSpecClsStringGrid", [&](TtvStringGrid* Grid) {
        ASSERT_EQ(Grid->RowCount(), 1);
        ClickGridCell(Grid, 1, 0);
        for (const char* Name : {"Stock Buggy", "Open Truck", "Mod Four"}) {
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(Name));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        EXPECT_EQ(Grid->Cells(1, 0), QStringLiteral("Stock Buggy"));
        EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("Mod Four"));
        EXPECT_EQ(UnpaintedGridCells(Grid), QStringList());
    });
    EXPECT_EQ(Strings(Written()->DPSInitAltClasses), QStringList({"Stock Buggy", "Open Truck", "Mod Four"}));
}

// A frequency and a fee opened in their cells show every digit, and what is typed replaces them.
TEST_F(PreferenceGridsTest, ARealNumberCellOpensWithItsDigitsAndIsTypedOver)
{
    struct TCase {
        const char* Name;
        uint8_t PageId;
        const char* Grid;
        TResizeDouble TPreferences::*Field;
        double Value;
        const char* Opened;
        const char* Typed;
        double Stored;
    };
    const TCase Cases[] = {
        {"frequency", 30, "FreqConvStringGrid", &TPreferences::FreqConv1, 29.725, "29.725", "29.7777", 29.778},
        {"fee", 4, "MiscStringGrid", &TPreferences::AutoCalcMiscFee, 12.5, "12.50", "7.25", 7.25},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        SetTreeViewFields(*LivePreferences, true);
        LivePreferences->OptionsFrequencies = true;
        LivePreferences->OptionsID2 = true;
        (LivePreferences->*Case.Field).SetValue(1, Case.Value);
        LivePreferences->AutoCalcMiscDesc.SetValue(1, QStringLiteral("Pit"));
        OnGrid(Case.PageId, Case.Grid, [&](TtvStringGrid* Grid) {
            ClickGridCell(Grid, 1, 1);
            auto* Edit = qobject_cast<TtvEdit*>(QApplication::focusWidget());
            ASSERT_NE(Edit, nullptr);
            EXPECT_EQ(Edit->text(), QString::fromLatin1(Case.Opened));
            EXPECT_EQ(Edit->selectedText(), Edit->text());
            QTest::keyClicks(Edit, QString::fromLatin1(Case.Typed));
            QTest::keyClick(Edit, Qt::Key_Tab);
        });
        EXPECT_NEAR(((*Written()).*Case.Field).GetValue(1), Case.Stored, 1e-9);
    }
}

// The first click on the trigger cell of the empty last line opens the trigger list there, and
// it stays open with the new line shown whole.
TEST_F(PreferenceGridsTest, TheTriggerListOfANewMessageOpensAtTheFirstClick)
{
    LivePreferences->UserMessages.Clear();
    CreateUserMessage(LivePreferences->UserMessages, 1);
    LivePreferences->UserMessages.Text.SetValue(1, QStringLiteral("First"));
    OnGrid(50, "MessagesStringGrid", [&](TtvStringGrid* Grid) {
        ASSERT_EQ(Grid->RowCount(), 3);
        ClickGridCell(Grid, 0, 2);
        SettleGrid();
        auto* List = Grid->window()->findChild<QWidget*>(QStringLiteral("MessageComboBox"));
        ASSERT_NE(List, nullptr);
        EXPECT_TRUE(List->isVisible());
        EXPECT_TRUE(List->hasFocus() || List->isAncestorOf(QApplication::focusWidget()));
        EXPECT_EQ(Grid->RowCount(), 4);
        EXPECT_EQ(Grid->Cells(3, 2), QStringLiteral("Yes"));
        EXPECT_EQ(UnpaintedGridCells(Grid), QStringList());
    });
    EXPECT_EQ(Written()->UserMessages.MessageCount(), 2);
}

// The only message deleted: its line stays, empty, and the set keeps no message.
TEST_F(PreferenceGridsTest, TheOnlyMessageDeletedLeavesAnEmptyLine)
{
    LivePreferences->UserMessages.Clear();
    CreateUserMessage(LivePreferences->UserMessages, 1);
    LivePreferences->UserMessages.Text.SetValue(1, QStringLiteral("Del Me"));
    OnGrid(50, "MessagesStringGrid", [&](TtvStringGrid* Grid) {
        ASSERT_EQ(Grid->Cells(2, 1), QStringLiteral("Del Me"));
        ChooseLineMenuItem(Grid, 0, 1, &TtvStringGrid::DeleteLineAction);
        EXPECT_EQ(Grid->RowCount(), 2);
        EXPECT_EQ(Grid->Rows(1), QStringList(5, QString()));
        for (int Col = 0; Col < Grid->ColCount(); ++Col)
            EXPECT_FALSE(CellShowsInk(Grid, Col, 1)) << Col;
    });
    EXPECT_EQ(Written()->UserMessages.MessageCount(), 0);
    QFile File(PreferenceFileName(CurrentPreferenceNumber));
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QString::fromUtf8(File.readAll()).contains(QStringLiteral("Del Me")));
}

// Every real number the window edits, in a page's table or in a grid's cell editor, is shown
// with every digit its decimals ask for: the edit stores back what it shows.
TEST_F(PreferenceGridsTest, EveryRealNumberEditShowsTheDigitsItsDecimalsAskFor)
{
    SetTreeViewFields(*LivePreferences, true);
    LivePreferences->OptionsFrequencies = true;
    LivePreferences->OptionsID2 = true;
    LivePreferences->FreqConv1.SetValue(1, 29.725);
    LivePreferences->AutoCalcMiscFee.SetValue(1, 12.5);
    LivePreferences->AutoCalcMiscDesc.SetValue(1, QStringLiteral("Pit"));
    const double Value = 123.456789;
    QStringList Checked;
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        Form.show();
        Form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
        const auto CheckEdits = [&](const QString& Where) {
            for (TtvEdit* Edit : Form.findChildren<TtvEdit*>()) {
                if (Edit->VariableType() != TV_REAL_NUMBER)
                    continue;
                TtvBinding Binding;
                int Index1 = -1;
                Edit->GetAddress(Binding, Index1);
                if (!Binding.IsBound())
                    continue;
                const QString Name = Where + QLatin1Char('/') + Edit->objectName();
                // The value shown as it is, then one of many digits.
                EXPECT_EQ(Edit->text(), FormatRealNumber(ParseRealNumber(ValueToText(Binding, TV_REAL_NUMBER, 18, 9)), 18,
                                                         Edit->FormatDecimal()))
                    << qPrintable(Name);
                TextToValue(QString::number(Value, 'f', 6), Binding, TV_REAL_NUMBER);
                Edit->Setup(Binding, TV_DEFAULT_VALUE);
                EXPECT_EQ(Edit->text(), FormatRealNumber(Value, 18, Edit->FormatDecimal())) << qPrintable(Name);
                if (!Checked.contains(Name))
                    Checked << Name;
            }
        };
        for (const TPrefPageSpec& Spec : BuiltPreferencePages()) {
            Form.ShowPageById(Spec.PageId);
            QApplication::processEvents();
            const QString Page = QString::number(Spec.PageId);
            CheckEdits(Page);
            // Each column of a grid's first line, with the editor it opens.
            for (TtvStringGrid* Grid : Form.findChildren<TtvStringGrid*>()) {
                // The sound files' grids open file choosers; they edit no number.
                if (!Grid->isVisible() || !Grid->OnCellEditor ||
                    dynamic_cast<TPreferencesSoundsFilesForm*>(Form.CurrentPreferencesTabForm()))
                    continue;
                BringIntoView(Grid);
                for (int Col = Grid->FixedCols(); Col < Grid->ColCount(); ++Col) {
                    ClickGridCell(Grid, Col, Grid->FixedRows());
                    CheckEdits(Page + QLatin1Char('/') + Grid->objectName() + QLatin1Char('/') + QString::number(Col));
                }
            }
        }
    }));
    // The two grids' number editors among them.
    EXPECT_TRUE(Checked.contains(QStringLiteral("30/FreqConvStringGrid/1/FreqConvEdit"))) << qPrintable(Checked.join(u' '));
    EXPECT_TRUE(Checked.contains(QStringLiteral("4/MiscStringGrid/1/MiscEdit"))) << qPrintable(Checked.join(u' '));
    EXPECT_GT(Checked.size(), 5);
}

// ---- The keys and the wheel in the grids of the pages ----

// The keys as the operator types them, into the control that has them.
void TypeKeys(const QString& Keys) { QTest::keyClicks(QApplication::focusWidget(), Keys); }
void PressKey(Qt::Key Key) { QTest::keyClick(QApplication::focusWidget(), Key); }

// Whether the keys are with Grid: the grid itself or an editor it placed over one of its cells.
bool KeysInGrid(TtvStringGrid* Grid)
{
    QWidget* Focus = QApplication::focusWidget();
    if (Focus == Grid)
        return true;
    for (QWidget* W = Focus; W != nullptr; W = W->parentWidget()) {
        if (auto* Edit = qobject_cast<TtvEdit*>(W))
            return Edit->StringGridControl() == Grid;
    }
    return false;
}

QStringList ColumnTexts(TtvStringGrid* Grid, int Col)
{
    QStringList Texts;
    for (int Row = Grid->FixedRows(); Row < Grid->RowCount(); ++Row)
        Texts << Grid->Cells(Col, Row);
    return Texts;
}

// The grid turned to its end with the wheel, then a click far down: the row clicked is the row
// edited, and what is typed there is stored in its element alone.
TEST_F(PreferenceGridsTest, TheRowClickedAfterTheWheelIsTheRowEdited)
{
    const TApplicationMessageHook Hook([] {}, [] { return nullptr; });
    const TTypedCellCase Cases[] = {
        {"frequency conversions", 30, "FreqConvStringGrid", 1, 104, "76.05", "76.050",
         [](TPreferences& P) {
             P.FreqConv1.Clear();
             for (int Row = 1; Row <= 103; ++Row)
                 P.FreqConv1.SetValue(Row, 30.0 + Row / 100.0);
         },
         [](const TPreferences& P) {
             EXPECT_DOUBLE_EQ(P.FreqConv1.GetValue(104), 76.05);
             EXPECT_DOUBLE_EQ(P.FreqConv1.GetValue(20), 30.2);
             EXPECT_DOUBLE_EQ(P.FreqConv1.GetValue(95), 30.95);
         }},
        {"flags of thirty cars", 27, "GeneralCarFlagStringGrid", 1, 28, "Mauve", "Mauve",
         [](TPreferences& P) {
             P.MaximumCarsInRace = 30;
             P.CarFlag.Clear();
             for (int Car = 1; Car <= 30; ++Car)
                 P.CarFlag.SetValue(Car, QStringLiteral("F%1").arg(Car));
         },
         [](const TPreferences& P) {
             EXPECT_EQ(P.CarFlag.GetValue(28), QStringLiteral("Mauve"));
             EXPECT_EQ(P.CarFlag.GetValue(11), QStringLiteral("F11"));
         }},
    };
    OnEachCell(Cases, [](const TTypedCellCase& Case, TtvStringGrid* Grid) {
        for (int Notch = 0; Notch < 60; ++Notch)
            TurnWheelOver(Grid->viewport());
        SettleGrid();
        const int Top = Grid->TopRow();
        ASSERT_GT(Top, Grid->FixedRows());
        const QRect Cell = Grid->CellRect(Case.Col, Case.Row);
        ASSERT_TRUE(Grid->viewport()->geometry().contains(Cell.center())) << "row " << Case.Row << " not in view";
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->viewport()->mapFrom(Grid, Cell.center()));
        EXPECT_EQ(Grid->TopRow(), Top);
        EXPECT_EQ(Grid->Row(), Case.Row);
        TypeKeys(QString::fromLatin1(Case.Typed));
        PressKey(Qt::Key_Return);
        EXPECT_EQ(Grid->Cells(Case.Col, Case.Row), QString::fromLatin1(Case.Shown));
    });
}

// Escape in a cell's editor: the same cell is selected anew and shows what is kept, the keys stay
// with the grid, and what is typed next goes into that cell alone (never into another control).
TEST_F(PreferenceGridsTest, EscapeKeepsTheCellAndTheKeys)
{
    const TApplicationMessageHook Hook([] {}, [] { return nullptr; });
    const TTypedCellCase Cases[] = {
        {"points for heats", 20, "PointsStringGrid", 1, 2, "9", nullptr,
         [](TPreferences& P) {
             P.PointsHeats.Clear();
             for (int Place = 1; Place <= 5; ++Place)
                 P.PointsHeats.SetValue(Place, Place);
         },
         [](const TPreferences& P) {
             QList<int> Points;
             for (int Place = 1; Place <= P.PointsHeats.GetLength(); ++Place)
                 Points << P.PointsHeats.GetValue(Place);
             EXPECT_EQ(Points, QList<int>({1, 2, 9, 4, 5}));
         }},
        {"web files menu", 186, "WebFileMenuStringGrid", 0, 1, "abc", nullptr,
         [](TPreferences& P) {
             SetStrings(P.HTMLMenuValues, {"Qualify", "Results"});
             SetStrings(P.HTMLMenuOptions, {"Qualify.html", "Results.html"});
             P.HTMLHeadText = QStringLiteral("<meta>");
         },
         [](const TPreferences& P) {
             EXPECT_EQ(Strings(P.HTMLMenuValues), QStringList({"abc", "Results"}));
             EXPECT_EQ(Strings(P.HTMLMenuOptions), QStringList({"Qualify.html", "Results.html"}));
             EXPECT_EQ(P.HTMLHeadText, QStringLiteral("<meta>"));
         }},
        {"other classes", 3, "DPSSpecClsStringGrid", 1, 0, "Xyz", nullptr,
         [](TPreferences& P) { SetStrings(P.DPSInitAltClasses, {"Stock Buggy", "Open Truck"}); },
         [](const TPreferences& P) { EXPECT_EQ(Strings(P.DPSInitAltClasses), QStringList({"Xyz", "Open Truck"})); }},
        {"frequency channel", 30, "FreqConvStringGrid", 2, 1, "77", nullptr,
         [](TPreferences& P) {
             P.FreqConv1.Clear();
             P.FreqConv1.SetValue(1, 29.725);
             SetStrings(P.FreqConv2, {"61"});
             SetStrings(P.FreqTurnDialBands, {"75Mhz band"});
         },
         [](const TPreferences& P) {
             EXPECT_EQ(Strings(P.FreqConv2), QStringList({"77"}));
             EXPECT_EQ(Strings(P.FreqTurnDialBands), QStringList({"75Mhz band"}));
         }},
        {"flag of a car", 27, "GeneralCarFlagStringGrid", 1, 2, " Sky", nullptr,
         [](TPreferences& P) {
             P.MaximumCarsInRace = 10;
             SetStrings(P.CarFlag, {"Red", "Blu", "Blk", "Grn", "Wht", "Yel", "Brn", "Org", "Pnk", "Ncl"});
         },
         [](const TPreferences& P) {
             EXPECT_EQ(Strings(P.CarFlag),
                       QStringList({"Red", " Sky", "Blk", "Grn", "Wht", "Yel", "Brn", "Org", "Pnk", "Ncl"}));
         }},
    };
    OnEachCell(Cases, [](const TTypedCellCase& Case, TtvStringGrid* Grid) {
        const int Rows = Grid->RowCount();
        ClickGridCell(Grid, Case.Col, Case.Row);
        const QString Shown = Grid->Cells(Case.Col, Case.Row);
        TypeKeys(QStringLiteral("33"));
        for (int Press = 1; Press <= 2; ++Press) {
            SCOPED_TRACE(Press);
            PressKey(Qt::Key_Escape);
            EXPECT_EQ(Grid->Col(), Case.Col);
            EXPECT_EQ(Grid->Row(), Case.Row);
            EXPECT_EQ(Grid->RowCount(), Rows);
            ASSERT_TRUE(KeysInGrid(Grid)) << qPrintable(QApplication::focusWidget()->objectName());
            auto* Edit = qobject_cast<TtvEdit*>(QApplication::focusWidget());
            ASSERT_NE(Edit, nullptr);
            EXPECT_EQ(Edit->text(), Shown);
            EXPECT_EQ(Grid->Cells(Case.Col, Case.Row), Shown);
            EXPECT_EQ(Edit->mapToGlobal(QPoint()), Grid->mapToGlobal(Grid->CellRect(Case.Col, Case.Row).topLeft()));
        }
        TypeKeys(QString::fromLatin1(Case.Typed));
        PressKey(Qt::Key_Tab);
    });
}

// Escape in "Other" Classes changes nothing: Cancel closes the window without a question.
TEST_F(PreferenceGridsTest, EscapeInAClassLeavesNothingToDiscard)
{
    const TApplicationMessageHook Hook([] {}, [] { return nullptr; });
    LivePreferences->OptionsDriverPScore = true;
    SetStrings(LivePreferences->DPSInitAltClasses, {"Stock Buggy", "Open Truck"});
    bool Closed = false;
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        Form.show();
        Form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
        Form.ShowPageById(3);
        QApplication::processEvents();
        auto* Grid = Form.findChild<TtvStringGrid*>(QStringLiteral("DPSSpecClsStringGrid"));
        ASSERT_NE(Grid, nullptr);
        BringIntoView(Grid);
        for (int Row : {0, 1}) {
            ClickGridCell(Grid, 1, Row);
            PressKey(Qt::Key_Escape);
            PressKey(Qt::Key_Escape);
        }
        // No question is scripted: one asked fails the test.
        QTest::mouseClick(Form.CancelButton, Qt::LeftButton);
        Closed = Form.ModalResult() == mrCancel;
    }));
    EXPECT_TRUE(Closed);
    EXPECT_EQ(Dialogs.Count(TDialogKind::AskYesNo) + Dialogs.Count(TDialogKind::AskButtons), 0)
        << qPrintable(Dialogs.Texts().join(QLatin1Char('|')));
}

// Return where the grid has no cell to move on to: the value is kept, no editor is left over
// another cell, the keys stay with the grid, and what is typed next goes nowhere else. Return
// from a name moves the editor onto the next name's cell.
TEST_F(PreferenceGridsTest, ReturnKeepsTheKeysInTheNamesGridAndItsEditorOnItsCell)
{
    const TApplicationMessageHook Hook([] {}, [] { return nullptr; });
    SetStrings(LivePreferences->ExcludedConversionNames, {"Macquarie", "Mackay", "McLeod"});
    OnGrid(199, "ExcludedStringGrid", [&](TtvStringGrid* Grid) {
        ClickGridCell(Grid, 0, 0);
        PressKey(Qt::Key_Return);
        auto* Edit = qobject_cast<TtvEdit*>(QApplication::focusWidget());
        ASSERT_NE(Edit, nullptr);
        EXPECT_EQ(Grid->Row(), 1);
        EXPECT_EQ(Edit->text(), QStringLiteral("Mackay"));
        EXPECT_EQ(Edit->mapToGlobal(QPoint()), Grid->mapToGlobal(Grid->CellRect(0, 1).topLeft()));
        PressKey(Qt::Key_Return);
        TypeKeys(QStringLiteral("McLeish"));
        PressKey(Qt::Key_Return);
        EXPECT_TRUE(KeysInGrid(Grid));
        EXPECT_EQ(Grid->Cells(0, 2), QStringLiteral("McLeish"));
        TypeKeys(QStringLiteral("Zz"));
        EXPECT_EQ(ColumnTexts(Grid, 0), QStringList({"Macquarie", "Mackay", "McLeish"}));
        EXPECT_EQ(UnpaintedGridCells(Grid), QStringList());
    });
    EXPECT_EQ(Strings(Written()->ExcludedConversionNames), QStringList({"Macquarie", "Mackay", "McLeish"}));
}

// Return from a place's points moves to the next place's position cell, the editor of that
// place's points: what is typed there is that place's points, kept however the cell is left.
TEST_F(PreferenceGridsTest, PointsTypedAfterReturnAreStoredForTheNextPlace)
{
    const TApplicationMessageHook Hook([] {}, [] { return nullptr; });
    for (const Qt::Key Leave : {Qt::Key_Return, Qt::Key_Tab}) {
        SCOPED_TRACE(int(Leave));
        LivePreferences->PointsHeats.Clear();
        for (int Place = 1; Place <= 3; ++Place)
            LivePreferences->PointsHeats.SetValue(Place, 10 - Place);
        OnGrid(20, "PointsStringGrid", [&](TtvStringGrid* Grid) {
            ClickGridCell(Grid, 1, 0);
            TypeKeys(QStringLiteral("50"));
            PressKey(Qt::Key_Return);
            EXPECT_EQ(Grid->Col(), 0);
            EXPECT_EQ(Grid->Row(), 1);
            auto* Edit = qobject_cast<TtvEdit*>(QApplication::focusWidget());
            ASSERT_NE(Edit, nullptr);
            EXPECT_EQ(Edit->text(), QStringLiteral("8"));
            TypeKeys(QStringLiteral("88"));
            PressKey(Leave);
            EXPECT_EQ(ColumnTexts(Grid, 1).mid(0, 3), QStringList({"50", "88", "7"}));
        });
        const std::unique_ptr<TPreferences> Set = Written();
        const TResizeInteger& Points = Set->PointsHeats;
        EXPECT_EQ(Points.GetValue(1), 50);
        EXPECT_EQ(Points.GetValue(2), 88);
        EXPECT_EQ(Points.GetValue(3), 7);
    }
}

// A line deleted through the grid's menu on the pages whose handler counts the rows itself: one
// line goes, every other line stays on the screen with the page's line for new input, and the
// file holds the rest.
TEST_F(PreferenceGridsTest, ADeletedLineTakesOneLineFromTheScreenAndTheFile)
{
    struct TCase {
        const char* Name;
        uint8_t PageId;
        const char* Grid;
        int Col;  // the column read from the screen
        int Row;  // the grid row deleted
        std::function<void(TPreferences&)> Seed;
        QStringList Shown;
        std::function<void(const TPreferences&)> Check;
    };
    const auto Numbers = [](const TResizeInteger& List) {
        QList<int> Values;
        for (int Index = 1; Index <= List.GetLength(); ++Index)
            Values << List.GetValue(Index);
        return Values;
    };
    const TCase Cases[] = {
        {"other classes", 3, "DPSSpecClsStringGrid", 1, 1,
         [](TPreferences& P) { SetStrings(P.DPSInitAltClasses, {"Stock Buggy", "Open Truck", "Gamma", "Delta"}); },
         {"Stock Buggy", "Gamma", "Delta", ""},
         [](const TPreferences& P) {
             EXPECT_EQ(Strings(P.DPSInitAltClasses), QStringList({"Stock Buggy", "Gamma", "Delta"}));
         }},
        {"finals legs points", 22, "PointsStringGrid", 1, 2,
         [](TPreferences& P) {
             P.MaximumCarsInRace = 10;
             P.PointsLegs.Clear();
             for (int Place = 1; Place <= 10; ++Place)
                 P.PointsLegs.SetValue(Place, 11 - Place);
         },
         {"10", "9", "7", "6", "5", "4", "3", "2", "1"},
         [&Numbers](const TPreferences& P) { EXPECT_EQ(Numbers(P.PointsLegs), QList<int>({10, 9, 7, 6, 5, 4, 3, 2, 1})); }},
        {"rounds points", 21, "PointsStringGrid", 1, 0,
         [](TPreferences& P) {
             P.PointsRounds.Clear();
             for (int Place = 1; Place <= 4; ++Place)
                 P.PointsRounds.SetValue(Place, Place);
         },
         {"2", "3", "4"},
         [&Numbers](const TPreferences& P) { EXPECT_EQ(Numbers(P.PointsRounds), QList<int>({2, 3, 4})); }},
        {"driver entry fee items", 4, "MiscStringGrid", 0, 2,
         [](TPreferences& P) {
             P.OptionsID2 = true;
             SetStrings(P.AutoCalcMiscDesc, {"Fuel", "Hire", "Tyres"});
             P.AutoCalcMiscFee.Clear();
             for (int Item = 1; Item <= 3; ++Item)
                 P.AutoCalcMiscFee.SetValue(Item, Item * 2.5);
         },
         {"Fuel", "Tyres"},
         [](const TPreferences& P) { EXPECT_EQ(Strings(P.AutoCalcMiscDesc), QStringList({"Fuel", "Tyres"})); }},
        {"names kept from case conversion", 199, "ExcludedStringGrid", 0, 0,
         [](TPreferences& P) { SetStrings(P.ExcludedConversionNames, {"Macquarie", "Mackay", "McLeod"}); },
         {"Mackay", "McLeod"},
         [](const TPreferences& P) { EXPECT_EQ(Strings(P.ExcludedConversionNames), QStringList({"Mackay", "McLeod"})); }},
        {"flags", 27, "GeneralCarFlagStringGrid", 1, 2,
         [](TPreferences& P) {
             P.MaximumCarsInRace = 4;
             SetStrings(P.CarFlag, {"Red", "Blu", "Blk", "Grn"});
         },
         {"Red", "Blk", "Grn", ""},
         [](const TPreferences& P) { EXPECT_EQ(Strings(P.CarFlag), QStringList({"Red", "Blk", "Grn"})); }},
        {"web files menu", 186, "WebFileMenuStringGrid", 0, 1,
         [](TPreferences& P) {
             SetStrings(P.HTMLMenuValues, {"One", "Two", "Three"});
             SetStrings(P.HTMLMenuOptions, {"one.html", "two.html", "three.html"});
         },
         {"Two", "Three", ""},
         [](const TPreferences& P) { EXPECT_EQ(Strings(P.HTMLMenuValues), QStringList({"Two", "Three"})); }},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        SetTreeViewFields(*LivePreferences, true);
        Case.Seed(*LivePreferences);
        OnGrid(Case.PageId, Case.Grid, [&](TtvStringGrid* Grid) {
            ChooseLineMenuItem(Grid, Case.Col, Case.Row, &TtvStringGrid::DeleteLineAction);
            SettleGrid();
            EXPECT_EQ(ColumnTexts(Grid, Case.Col), Case.Shown);
            EXPECT_EQ(UnpaintedGridCells(Grid), QStringList());
            for (QWidget* Child : Grid->window()->findChildren<TtvEdit*>()) {
                if (auto* Edit = qobject_cast<TtvEdit*>(Child); Edit->StringGridControl() == Grid) {
                    EXPECT_FALSE(Edit->isVisible()) << "an editor stands over a line that moved";
                }
            }
        });
        Case.Check(*Written());
    }
}

// "Create Additional Line" on the empty User messages grid: a message line appears, its cell's
// editor open, and the text typed there is the message OK keeps.
TEST_F(PreferenceGridsTest, ALineCreatedOnTheEmptyMessagesGridIsAMessageTypedInto)
{
    LivePreferences->UserMessages.Clear();
    OnGrid(50, "MessagesStringGrid", [&](TtvStringGrid* Grid) {
        ChooseLineMenuItem(Grid, 2, 1, &TtvStringGrid::CreateLineAction);
        SettleGrid();
        EXPECT_EQ(Grid->Cells(0, 1), QStringLiteral("None"));
        EXPECT_EQ(Grid->Cells(3, 1), QStringLiteral("Yes"));
        EXPECT_TRUE(CellShowsInk(Grid, 0, 1));
        ASSERT_TRUE(KeysInGrid(Grid));
        EXPECT_EQ(Grid->Row(), 1);
        TypeKeys(QStringLiteral("Tea Break"));
        PressKey(Qt::Key_Tab);
        EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("Tea Break"));
    });
    const std::unique_ptr<TPreferences> Set = Written();
    ASSERT_EQ(Set->UserMessages.MessageCount(), 1);
    EXPECT_EQ(Set->UserMessages.Text.GetValue(1), QStringLiteral("Tea Break"));
}

// Frequency Validation: a click on a pattern row gives the pattern edit the keys, and what is
// typed becomes that row's pattern. A click on either one-column grid scrolls it no way.
TEST_F(PreferenceGridsTest, APatternClickedIsTypedAtOnceAndTheBandGridsStayPut)
{
    LivePreferences->OptionsFrequencies = true;
    SetStrings(LivePreferences->FrequencyValidation, {"NN.NNN", "CC"});
    SetStrings(LivePreferences->FreqTurnDialBands, {"27Mhz band for the club", "40Mhz band", "75Mhz band"});
    OnGrid(30, "FrequencyValidationStringGrid", [&](TtvStringGrid* Grid) {
        auto* Bands = Grid->window()->findChild<TtvStringGrid*>(QStringLiteral("TurnDialStringGrid"));
        ASSERT_NE(Bands, nullptr);
        for (TtvStringGrid* Each : {Bands, Grid}) {
            const int Left = Each->horizontalScrollBar()->value();
            ClickGridCell(Each, 0, 1);
            QTest::qWait(QApplication::doubleClickInterval() + 200);
            EXPECT_EQ(Each->horizontalScrollBar()->value(), Left) << qPrintable(Each->objectName());
        }
        auto* Pattern = Grid->window()->findChild<QLineEdit*>(QStringLiteral("FrequencyValidationEdit"));
        ASSERT_NE(Pattern, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), Pattern);
        TypeKeys(QStringLiteral("nn.n"));
        EXPECT_EQ(Grid->Cells(0, 1), QStringLiteral("NN.N"));
    });
    EXPECT_EQ(Strings(Written()->FrequencyValidation), QStringList({"NN.NNN", "NN.N"}));
}

}  // namespace

namespace {

// The first trigger list opened after the page opens stays open on the desktop (the list is made
// as it first opens and takes the keys then), and the trigger chosen in it is the message's.
TEST_F(PreferenceGridsTest, TheFirstTriggerListOpenedStaysOpenAndItsChoiceIsKept)
{
    if (!InProcessUnderWindowManager())
        return;
    LivePreferences->UserMessages.Clear();
    CreateUserMessage(LivePreferences->UserMessages, 1);
    LivePreferences->UserMessages.Text.SetValue(1, QStringLiteral("First"));
    const QString Chosen = UserMessageTriggerText(QChar(MESSAGE_KEY_AFTER_CLASS_CHANGE));
    OnGrid(50, "MessagesStringGrid", [&](TtvStringGrid* Grid) {
        SettledFrameOf(Grid->window());
        ClickGridCell(Grid, 0, 1);
        SettleGrid();
        auto* List = Grid->window()->findChild<QComboBox*>(QStringLiteral("MessageComboBox"));
        ASSERT_NE(List, nullptr);
        ASSERT_TRUE(List->isVisible());
        // The arrow clicked: the list opens and stays open.
        QTest::mouseClick(List, Qt::LeftButton, {}, QPoint(List->width() - 8, List->height() / 2));
        SettleGrid();
        ASSERT_TRUE(List->view()->isVisible()) << "the list closed as it opened";
        ASSERT_TRUE(List->isVisible()) << "the editor went as its list opened";
        // An item clicked once the list has been open longer than a double-click lasts.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        const int Item = List->findText(Chosen);
        ASSERT_GE(Item, 0);
        QTest::mouseClick(List->view()->viewport(), Qt::LeftButton, {}, List->view()->visualRect(List->model()->index(Item, 0)).center());
        SettleGrid();
        EXPECT_FALSE(List->view()->isVisible());
        EXPECT_EQ(List->currentText(), Chosen);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        SettleGrid();
        EXPECT_EQ(Grid->Cells(0, 1), Chosen);
    });
    EXPECT_EQ(Written()->UserMessages.Key.GetValue(1), QChar(MESSAGE_KEY_AFTER_CLASS_CHANGE));
}

}  // namespace
