/*
 * Checks the rules for editing a driver's class records in a grid: which editor a cell gets, which
 * values it takes and what the frequency quick pick does. The fixture fills the global tables with
 * one driver and two records, and the tests call free functions with a row and a column. Row n
 * stands for record n here because the driver is the first one, so the results are read back from
 * the tables at the same index.
 */
#include "kit/tvDialogs.h"
#include "setup/DatabaseSubRecordEdit.h"
#include "setup/DriverDatabaseTest.h"

#include <gtest/gtest.h>

namespace {

class DatabaseSubRecordEditTest : public TDriverDatabaseTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines below write to the global preferences and
        // tables.
        TDriverDatabaseTest::SetUp();
        LivePreferences->OptionsFrequencies = true;
        // The number of frequencies decides the column numbers: with 3 of them everything after
        // the frequencies starts at column 5.
        LivePreferences->NumberFrequencies = 3;
        MakeDrivers({QStringLiteral("Ann")}, {{1, 2}});
        Classes().Name.SetValue(1, QStringLiteral("Stock"));
        Classes().Name.SetValue(2, QStringLiteral("Truck"));
        DbCurrentDriver = 1;
        // Row 1 a crystal radio, row 2 a 2.4 GHz one.
        Subs().FreqBand1.SetValue(1, 0);
        Subs().Freq.SetValue(1, 1, QStringLiteral("26"));
        Subs().Freq.SetValue(1, 2, QStringLiteral("28"));
        Subs().FUsed.SetValue(1, 1);
        Subs().FreqBand1.SetValue(2, -1);
        // Cleared last, so that a flag set later comes from the calls under test.
        DatabaseChanged = false;
    }
};

// nf = 3: frequencies in columns 2 to 4, "Used" 5, fee 6, details 7, MyLaps 8, car id 9, last run 10.
TEST_F(DatabaseSubRecordEditTest, EachColumnGetsItsEditor)
{
    // Current is a position in Items counted from 0, or -1 for a cell without a list.
    struct TCase {
        int Row;
        int Column;
        TSubCellEditorKind Kind;
        QStringList Items;
        int Current;
        QString Text;
    };
    // Table values count from 1 and list positions from 0, so class 1 gives Current 0. The "Used"
    // list joins number and frequency, and its third item ends in a blank because frequency 3 is
    // unset.
    const QList<TCase> Cases{
        {1, 0, TSubCellEditorKind::List, {QStringLiteral("Stock"), QStringLiteral("Truck")}, 0, QString()},
        {1, 2, TSubCellEditorKind::Text, {}, -1, QStringLiteral("26")},
        {1, 5, TSubCellEditorKind::List, {QStringLiteral("1 26"), QStringLiteral("2 28"), QStringLiteral("3 ")}, 0, QString()},
        {1, 6, TSubCellEditorKind::Number, {}, -1, QStringLiteral("0.00")},
        {1, 8, TSubCellEditorKind::WholeNumber, {}, -1, QStringLiteral("0")},
        {2, 9, TSubCellEditorKind::List,
         {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
          QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")},
         0, QString()},
        {1, 11, TSubCellEditorKind::None, {}, -1, QString()},  // other class: not edited here
        {3, 1, TSubCellEditorKind::None, {}, -1, QString()},   // a spare row
    };
    TScriptedDialogs Dialogs;
    for (const TCase& Case : Cases) {
        const TSubCellEditor Editor = SubRecordCellEditor(Case.Row, Case.Column);
        EXPECT_EQ(Editor.Kind, Case.Kind) << Case.Row << "," << Case.Column;
        EXPECT_EQ(Editor.Items, Case.Items) << Case.Row << "," << Case.Column;
        EXPECT_EQ(Editor.Current, Case.Current) << Case.Row << "," << Case.Column;
        EXPECT_EQ(Editor.Text, Case.Text) << Case.Row << "," << Case.Column;
    }
    // The two cells without an editor are refused silently, unlike the open radio cells in the
    // next test.
    EXPECT_TRUE(Dialogs.Texts().isEmpty());
}

TEST_F(DatabaseSubRecordEditTest, OpenRadiosRefuseTheFrequencyCells)
{
    TScriptedDialogs Dialogs;
    EXPECT_EQ(SubRecordCellEditor(2, 2).Kind, TSubCellEditorKind::None);
    EXPECT_EQ(SubRecordCellEditor(2, 5).Kind, TSubCellEditorKind::None);
    EXPECT_EQ(Dialogs.Texts(), (QStringList{QStringLiteral("Use the drop list at the top right to change open and turn dial radios"),
                                            QStringLiteral("Use the drop list at the top right to change open radios")}));
    // The setter refuses by itself, whether or not an editor was asked for first.
    EXPECT_FALSE(SetSubRecordCell(2, 2, QStringLiteral("40"), -1));
    EXPECT_FALSE(DatabaseChanged);
}

TEST_F(DatabaseSubRecordEditTest, EditsAreStoredAndBadNumbersRefused)
{
    // A list cell takes the position and ignores the text: position 1 stores class 2.
    EXPECT_TRUE(SetSubRecordCell(1, 0, QString(), 1));
    EXPECT_EQ(Subs().ClassPtr.GetValue(1), 2);
    // Column 3 is the second frequency, as the frequencies start at column 2.
    EXPECT_TRUE(SetSubRecordCell(1, 3, QStringLiteral("30"), -1));
    EXPECT_EQ(Subs().Freq.GetValue(1, 2), QStringLiteral("30"));
    EXPECT_TRUE(SetSubRecordCell(1, 5, QString(), 1));
    EXPECT_EQ(Subs().FUsed.GetValue(1), 2);
    EXPECT_TRUE(SetSubRecordCell(1, 6, QStringLiteral("12.5"), -1));
    EXPECT_DOUBLE_EQ(Subs().Fees.GetValue(1), 12.5);
    EXPECT_TRUE(DatabaseChanged);
    EXPECT_FALSE(SetSubRecordCell(1, 6, QStringLiteral("lots"), -1));
    EXPECT_DOUBLE_EQ(Subs().Fees.GetValue(1), 12.5);
    EXPECT_FALSE(SetSubRecordCell(1, 8, QStringLiteral("1.5"), -1));
    // This list starts at 0, so position 7 is stored as 7, without the step of one that the class
    // list needs.
    EXPECT_TRUE(SetSubRecordCell(2, 9, QString(), 7));
    EXPECT_EQ(Subs().AMBrcCarId.GetValue(2), 7);
    EXPECT_FALSE(SetSubRecordCell(1, 0, QString(), 5));  // no such class in the list
}

TEST_F(DatabaseSubRecordEditTest, QuickPickFillsTheFirstEmptyFrequencyThenGivesMessage30)
{
    TScriptedDialogs Dialogs;
    // Position 0 is the open radio and the turn dial bands follow, so crystal comes one after the
    // last band.
    const int Crystal = LivePreferences->FreqTurnDialBands.GetLength() + 1;
    // Slots 1 and 2 hold 26 and 28, so the pick lands in slot 3, and the text from the comma on is
    // dropped.
    EXPECT_TRUE(PickSubRecordFrequency(1, Crystal, QStringLiteral("29,ch 29")));
    EXPECT_EQ(Subs().Freq.GetValue(1, 3), QStringLiteral("29"));
    EXPECT_FALSE(PickSubRecordFrequency(1, Crystal, QStringLiteral("30,ch 30")));
    ASSERT_FALSE(Dialogs.Texts().isEmpty());
    EXPECT_EQ(Dialogs.Texts().last(), QStringLiteral("No blank frequencies for driver: Ann"));
    // An open radio turned crystal starts from an empty list.
    EXPECT_TRUE(PickSubRecordFrequency(2, Crystal, QStringLiteral("40")));
    EXPECT_EQ(Subs().FreqBand1.GetValue(2), 0);
    EXPECT_EQ(Subs().Freq.GetValue(2, 1), QStringLiteral("40"));
    EXPECT_TRUE(PickSubRecordFrequency(1, 0, QString()));
    EXPECT_EQ(Subs().FreqBand1.GetValue(1), -1);
}

} // namespace
