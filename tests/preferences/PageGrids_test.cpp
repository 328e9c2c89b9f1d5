// Every page of the Preferences window that has a grid of lines, used as the operator uses it:
// a line deleted and a line added through the grid's right-click menu, OK pressed, and the set
// read back from its file. The grid's own edits are changes of the page, so OK keeps them; the
// screen shows every line as the grid holds it.

#include "PreferencesWindowTest.h"
#include "support/GridPixels.h"

#include "kit/tvEdit.h"
#include "kit/tvStringGrid.h"
#include "model/PreferenceFile.h"
#include "model/Preferences.h"
#include "model/UserReports.h"
#include "preferences/PagesSounds.h"
#include "shell/ApplicationHook.h"
#include "preferences/UserMessageRows.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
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
         [](const TPreferences& P) {
             EXPECT_EQ(P.UserMessages.MessageCount(), 1);
             EXPECT_EQ(P.UserMessages.Text.GetValue(1), QStringLiteral("Keep Me"));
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

}  // namespace
