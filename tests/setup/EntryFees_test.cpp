/*
 * Tests how entry fees are calculated, stored, shown and checked against global race data,
 * preferences and entries. Each test starts from the same three class rows, writes drivers into
 * row and slot cells, calls the fee functions and mostly reads the cells back. The expected fees
 * follow from the membership code, the number of classes a driver has entered, fixed class fees
 * and family discounts. Since the functions work on shared global state, codes, flags and
 * preferences have to be set before the call. Operator questions get their answers in advance, and
 * a recording screen takes the place of the fee display.
 */
#include "setup/EntryFees.h"

#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/Validations.h"
#include "setup/DriversPage.h"

#include "SetupTest.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

class EntryFeesTest : public TSetupTest {
protected:
    // The override replaces the base version, so the base has to be called by hand before the rows
    // and preferences are filled in.
    void SetUp() override
    {
        TSetupTest::SetUp();
        LivePreferences->MaximumCarsInRace = 4;
        LivePreferences->AutoCalcUse = true;
        RaceRow(1, QStringLiteral("Touring"), QLatin1Char('A'), 2, 0);
        RaceRow(2, QStringLiteral("Buggy"), QLatin1Char('A'), 2, 0);
        RaceRow(3, QStringLiteral("Truck"), QLatin1Char('A'), 2, 0);
    }

    // Writes just the name and code. Fees, flags, ID1 and misc items keep what they held, so a
    // test that depends on them sets them itself.
    static void Enter(int Row, int Slot, const QString& Name, QChar ID2)
    {
        RaceEntries->Name.SetValue(Row, Slot, Name);
        RaceEntries->ID2.SetValue(Row, Slot, ID2);
    }

    // Gives one driver's fees in class order only if that driver was entered in the same slot of
    // all three rows.
    static QList<double> FeesOfRows(int Slot)
    {
        return {RaceEntries->EntryFees.GetValue(1, Slot), RaceEntries->EntryFees.GetValue(2, Slot),
                RaceEntries->EntryFees.GetValue(3, Slot)};
    }
};

// A screen that keeps what it was told.
class TRecordingFeeScreen : public TFeeScreen {
public:
    // The selection starts at (1, 1), the same entry the tests pass to AutoCalculate along with
    // this screen.
    int Row = 1;
    int Slot = 1;
    // Counters rather than flags, so a test can tell one call from several.
    int NoDriver = 0;
    int FeeEditDisabled = 0;
    int Changed = 0;
    QList<TFeeShown> Shown;

    int SelectedRow() const override { return Row; }
    int SelectedSlot() const override { return Slot; }
    void ShowNoDriver() override { ++NoDriver; }
    void DisableFeeEdit() override { ++FeeEditDisabled; }
    void ShowCalculated(const TFeeShown& Fees) override { Shown << Fees; }
    void MarkChanged() override { ++Changed; }
};

TEST_F(EntryFeesTest, ClassFeesFollowTheMembershipCodeAndTheClassCount)
{
    struct TCase {
        QChar Code;
        QList<double> Fees;
    };
    // Fees are listed by the driver's first, second and third class. With M the first costs 10,
    // the second 5 and the third nothing. The lower case m must give the same fees as M.
    const QList<TCase> Cases = {
        {u'M', {10, 5, 0}}, {u'N', {5, 7, 0}}, {u'V', {10, 10, 10}},
        {u'C', {5, 5, 5}},  {u'X', {0, 0, 0}}, {u'm', {10, 5, 0}},
    };
    for (const TCase& Case : Cases) {
        for (int Row = 1; Row <= 3; ++Row) {
            Enter(Row, 1, QStringLiteral("Ann Lee"), Case.Code);
            // 99 is not an expected fee in any case, so an entry the calculation skipped would
            // show up.
            RaceEntries->EntryFees.SetValue(Row, 1, 99);
        }
        // The call names row 2 only, yet all three rows must be right: the calculation covers
        // every class the driver has entered.
        AutoCalculate(2, 1, nullptr, false, false);
        EXPECT_EQ(FeesOfRows(1), Case.Fees) << QString(Case.Code).toStdString();
    }
}

TEST_F(EntryFeesTest, AFixedClassFeeHoldsForEveryDriverOfTheClass)
{
    RaceData->AutoCalcUseRaceFee.SetValue(2, true);
    RaceData->AutoCalcRaceFee.SetValue(2, 12);
    Enter(1, 1, QStringLiteral("Ann Lee"), u'M');
    // Different case and a trailing space. For a second class M would give 5, but the fixed fee of
    // 12 replaces it, and it replaces the 0 of code X for Bob as well.
    Enter(2, 1, QStringLiteral("ANN LEE "), u'M');
    Enter(2, 2, QStringLiteral("Bob Exempt"), u'X');
    AutoCalculateAll();
    EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(1, 1), 10);
    EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(2, 1), 12);
    EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(2, 2), 12);
}

TEST_F(EntryFeesTest, MiscItemsAreAddedToTheDetailsButNeverToTheFee)
{
    LivePreferences->AutoCalcMiscDesc.SetValue(1, QStringLiteral("Transponder hire"));
    LivePreferences->AutoCalcMiscFee.SetValue(1, 3.5);
    LivePreferences->AutoCalcMiscDesc.SetValue(2, QStringLiteral("Voucher"));
    LivePreferences->AutoCalcMiscFee.SetValue(2, 2);
    Enter(1, 1, QStringLiteral("Ann Lee"), u'M');
    Enter(3, 2, QStringLiteral("Ann Lee"), u'M');
    // Two of item 1 at 3.50 make 7.00, and minus one of item 2 at 2.00 makes -2.00. A negative
    // count is therefore a credit.
    RaceEntries->AutoCalcMiscItems.SetValue(1, 1, 1, 2);
    RaceEntries->AutoCalcMiscItems.SetValue(1, 1, 2, -1);

    const std::optional<TAutoCalcResult> Result = AutoCalculate(1, 1, nullptr, false, true);
    ASSERT_TRUE(Result.has_value());
    EXPECT_EQ(Result->MiscAmounts, QList<double>({7.0, -2.0}));
    EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(1, 1), 10);
    EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(3, 2), 5);

    // Asked from the Truck entry, although the misc items are stored on the Touring one. The
    // details gather all entries of the driver: 10 + 5 + 7 - 2 = 20.
    const TFeeDetails Details = EntryFeeDetails(3, 2);
    EXPECT_EQ(Details.Lines, QStringList({"Entry fee details", "Touring:10.00", "Truck:5.00", "Transponder hire 7.00",
                                          "Voucher -2.00"}));
    EXPECT_DOUBLE_EQ(Details.Total, 20);
    EXPECT_DOUBLE_EQ(DriverMeetingFees(QStringLiteral(" ann lee")), 20);
}

TEST_F(EntryFeesTest, CalculationOnlyStoresNothingAndAnOffSwitchChangesNothing)
{
    Enter(1, 1, QStringLiteral("Ann Lee"), u'X');
    RaceEntries->EntryFees.SetValue(1, 1, 10);
    // Code X works out at 0 while 10 is stored, so the result and the stored fee can be told
    // apart.
    const std::optional<TAutoCalcResult> Result = AutoCalculate(1, 1, nullptr, true, false);
    ASSERT_TRUE(Result.has_value());
    EXPECT_DOUBLE_EQ(Result->Fee, 0);
    EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(1, 1), 10);

    // With both the preference and the entry's own flag off, the call returns no result at all,
    // which differs from a result with a fee of 0.
    LivePreferences->AutoCalcUse = false;
    RaceEntries->AutoCalcFees.SetValue(1, 1, false);
    EXPECT_FALSE(AutoCalculate(1, 1, nullptr, false, false).has_value());
    EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(1, 1), 10);
    // The calculation is on, but the driver's own fee is typed in.
    LivePreferences->AutoCalcUse = true;
    AutoCalculateAll();
    EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(1, 1), 10);
}

TEST_F(EntryFeesTest, DifferingCodesAreMatchedByTheOperatorsChoiceWithoutCancel)
{
    LivePreferences->DescriptionID2 = QStringLiteral("Status");
    Enter(1, 1, QStringLiteral("Ann Lee"), u'M');
    Enter(2, 3, QStringLiteral("Ann Lee"), u'N');
    Enter(3, 2, QStringLiteral("ann lee"), u'm');
    LivePreferences->DescriptionID2Codes[ID2CodeIndex(u'V')] = QStringLiteral("Visitor");
    const QList<TID2Choice> Choices = ID2CodeChoices(*LivePreferences);
    // The answer is given by position in the choice list, so the position of V is looked up
    // instead of assumed.
    int Visitor = -1;
    for (int i = 0; i < Choices.size(); ++i)
        if (Choices[i].Code == u'V')
            Visitor = i;
    ASSERT_GE(Visitor, 0);
    Dialogs.Answer(TDialogAnswer::ListItem(Visitor), QStringLiteral("Values for driver: Ann Lee do not match."));
    DriverDragState = 0;
    TRecordingFeeScreen Screen;
    EXPECT_TRUE(DriverID2Differs(1, 1));

    AutoCalculate(1, 1, &Screen, false, false);
    ASSERT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join('\n').toStdString();
    ASSERT_EQ(Dialogs.Count(TDialogKind::AskList), 1);
    const TDialogRequest& Asked = Dialogs.Requests().last();
    EXPECT_FALSE(Asked.ShowCancel);
    EXPECT_TRUE(Asked.Text.startsWith("Auto Calc Entry Fees in force - this requires all values for Status for a driver "
                                      "to be matched.\r\n"));
    // One answer must reach all three entries, including the one spelled in lower case.
    for (const TEntryCell& Cell : DriverEntries(QStringLiteral("Ann Lee")))
        EXPECT_EQ(RaceEntries->ID2.GetValue(Cell.first, Cell.second), QChar(u'V'));
    EXPECT_EQ(DriverDragState, 10);
    EXPECT_EQ(Screen.Changed, 1);
    EXPECT_EQ(FeesOfRows(1).first(), 10);
    // The second class tells the codes apart: V gives 10 here, where M would give 5 and N 7.
    EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(2, 3), 10);
    ASSERT_EQ(Screen.Shown.size(), 1);
    EXPECT_EQ(Screen.Shown[0].ClassLabel, "Total Classes: 3");
    EXPECT_EQ(Screen.FeeEditDisabled, 1);
}

TEST_F(EntryFeesTest, AFamilyIsCalculatedTogetherWithTheDiscountOffAllButOneMember)
{
    LivePreferences->AutoCalcUseFamily = true;
    LivePreferences->AutoCalcFamilyDiscount = 0;
    LivePreferences->AutoCalcMiscDesc.SetValue(1, QStringLiteral("Pit pass"));
    LivePreferences->AutoCalcMiscFee.SetValue(1, 4);
    Enter(1, 1, QStringLiteral("Ann Lee"), u'M');
    Enter(1, 2, QStringLiteral("Tom Lee"), u'N');
    Enter(2, 1, QStringLiteral("Tom Lee"), u'N');
    // Sharing the ID1 value 77 is what makes Ann and Tom one family.
    for (const auto& [Row, Slot] : {TEntryCell(1, 1), TEntryCell(1, 2), TEntryCell(2, 1)})
        RaceEntries->ID1.SetValue(Row, Slot, 77);
    RaceEntries->AutoCalcMiscItems.SetValue(1, 2, 1, 1);
    TRecordingFeeScreen Screen;

    AutoCalculate(1, 1, &Screen, false, false);
    EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(1, 1), 10);
    EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(1, 2), 5);
    EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(2, 1), 7);
    ASSERT_EQ(Screen.Shown.size(), 1);
    // Members are counted by driver, not by entry: Tom has two entries but counts once. His 4.00
    // is the single misc item at 4; his class fees of 5 and 7 are not part of it.
    EXPECT_EQ(Screen.Shown[0].ClassLabel, "Total Family members: 2");
    EXPECT_EQ(Screen.Shown[0].Details.Lines.mid(2), QStringList({"", "Family details", "Tom Lee 4.00"}));
}

TEST_F(EntryFeesTest, TheFamilyDiscountIsTakenOffTheMembersWhoDoNotPayInFull)
{
    // Ann (member) enters Touring, 10.00; Tom (non-member) enters Touring and Buggy, 5.00 + 7.00.
    struct TCase {
        const char* What;
        bool UseFamily;
        int FullPriceDriver;
        double Discount;
        double BuggyClassFee;  // 0: no fixed fee
        QList<double> Fees;    // Ann's Touring, Tom's Touring, Tom's Buggy
    };
    // Ann's total is 10 and Tom's 12. With choice 1 Tom pays in full and Ann gets 50 percent off,
    // 10 to 5. With choice 2 Ann pays in full and Tom's 5 and 7 become 2.50 and 3.50. A discount
    // of 150 counts as 100, so a fee stops at 0 instead of going negative.
    const QList<TCase> Cases = {
        {"highest pays in full", true, 1, 50, 0, {5, 5, 7}},
        {"lowest pays in full", true, 2, 50, 0, {10, 2.5, 3.5}},
        {"no discount", true, 1, 0, 0, {10, 5, 7}},
        {"discount held at 100 percent", true, 1, 150, 0, {0, 5, 7}},
        {"negative discount takes nothing", true, 2, -20, 0, {10, 5, 7}},
        {"a fixed class fee is not discounted", true, 2, 50, 12, {10, 2.5, 12}},
        {"cents are rounded", true, 2, 33, 0, {10, 3.35, 4.69}},
        // Without the option only the driver asked for is calculated.
        {"family option off", false, 1, 50, 0, {10, 99, 99}},
    };
    for (const TCase& Case : Cases) {
        // Preferences and class fees outlast a pass of the loop, so each case sets all of them
        // again.
        LivePreferences->AutoCalcUseFamily = Case.UseFamily;
        LivePreferences->AutoCalcFamilyFullPriceDriver = Case.FullPriceDriver;
        LivePreferences->AutoCalcFamilyDiscount = Case.Discount;
        RaceData->AutoCalcUseRaceFee.SetValue(2, Case.BuggyClassFee != 0);
        RaceData->AutoCalcRaceFee.SetValue(2, Case.BuggyClassFee);
        Enter(1, 1, QStringLiteral("Ann Lee"), u'M');
        Enter(1, 2, QStringLiteral("Tom Lee"), u'N');
        Enter(2, 1, QStringLiteral("Tom Lee"), u'N');
        for (const auto& [Row, Slot] : {TEntryCell(1, 1), TEntryCell(1, 2), TEntryCell(2, 1)}) {
            RaceEntries->ID1.SetValue(Row, Slot, 77);
            RaceEntries->EntryFees.SetValue(Row, Slot, 99);
        }

        // This runs before the storing call. It must return the discounted fee while the cell
        // still holds 99.
        const std::optional<TAutoCalcResult> Only = AutoCalculate(1, 1, nullptr, true, false);
        ASSERT_TRUE(Only) << Case.What;
        EXPECT_NEAR(Only->Fee, Case.Fees[0], 1e-9) << Case.What;
        EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(1, 1), 99) << Case.What;

        AutoCalculate(1, 1, nullptr, false, false);
        const QList<double> Stored = {RaceEntries->EntryFees.GetValue(1, 1), RaceEntries->EntryFees.GetValue(1, 2),
                                      RaceEntries->EntryFees.GetValue(2, 1)};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(Stored[i], Case.Fees[i], 1e-9) << Case.What << " fee " << i;
    }
}

TEST_F(EntryFeesTest, TheAutoCalcFlagSpreadsBothWays)
{
    Enter(1, 1, QStringLiteral("Ann Lee"), u'M');
    Enter(2, 2, QStringLiteral("Ann Lee"), u'M');
    Enter(3, 3, QStringLiteral("Ann Lee"), u'M');
    RaceEntries->AutoCalcFees.SetValue(1, 1, false);
    // With false the flag goes from the given entry to the driver's other entries.
    SpreadAutoCalcFlag(1, 1, false, nullptr);
    EXPECT_FALSE(RaceEntries->AutoCalcFees.GetValue(2, 2));
    EXPECT_FALSE(RaceEntries->AutoCalcFees.GetValue(3, 3));

    RaceEntries->AutoCalcFees.SetValue(3, 3, true);
    // With true it goes the other way. Row 2 still holds false and row 3 holds true, so ending on
    // true shows that the last entry decides.
    SpreadAutoCalcFlag(1, 1, true, nullptr);
    EXPECT_TRUE(RaceEntries->AutoCalcFees.GetValue(1, 1)) << "the selected entry ends with the last entry's value";
}

TEST_F(EntryFeesTest, VerifyRowsShowTheCalculatedFeeAgainstTheStoredOne)
{
    Enter(1, 1, QStringLiteral("Ann Lee"), u'M');
    Enter(1, 2, QStringLiteral("Bob Exempt"), u'X');
    Enter(1, 3, QStringLiteral("Cy Manual"), u'N');
    RaceEntries->EntryFees.SetValue(1, 1, 10);
    RaceEntries->EntryFees.SetValue(1, 2, 10);
    RaceEntries->EntryFees.SetValue(1, 3, 1234.5);
    // Code N would give 5 for a first class, far from 1234.5, so only the cleared flag keeps this
    // row from differing.
    RaceEntries->AutoCalcFees.SetValue(1, 3, false);

    const QList<TFeeVerifyRow> Rows = VerifyEntryFeeRows();
    ASSERT_EQ(Rows.size(), 3);
    EXPECT_EQ(Rows[0].Calculated, Rows[0].Entered);
    EXPECT_FALSE(Rows[0].Differs());
    EXPECT_EQ(Rows[1].Driver, "Bob Exempt");
    // The amounts are text in the default locale, so the expected text is built through QLocale as
    // well.
    EXPECT_EQ(Rows[1].Calculated, QLocale().toString(0.0, 'f', 2));
    EXPECT_EQ(Rows[1].Entered, QLocale().toString(10.0, 'f', 2));
    EXPECT_TRUE(Rows[1].Differs());
    EXPECT_FALSE(Rows[2].Differs()) << "a fee typed in is taken as it is";
    // Building the rows must not store the calculated 0 for Bob.
    EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(1, 2), 10);
}

TEST_F(EntryFeesTest, ClearingTheOwedFlagsLeavesEmptySlotsAlone)
{
    Enter(1, 1, QStringLiteral("Ann Lee"), u'M');
    RaceEntries->EntryFeeOwed.SetValue(1, 1, true);
    // Slot 2 has no driver, but its flag is set so that the test can see whether clearing touches
    // it.
    RaceEntries->EntryFeeOwed.SetValue(1, 2, true);
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Clear Entry Fee Owed flag for all drivers in entries?"));
    // Answering No returns false and leaves the flag set.
    EXPECT_FALSE(ClearAllEntryFeeOwed());
    EXPECT_TRUE(RaceEntries->EntryFeeOwed.GetValue(1, 1));
    Dialogs.Answer(TDialogAnswer::Yes());
    EXPECT_TRUE(ClearAllEntryFeeOwed());
    EXPECT_FALSE(RaceEntries->EntryFeeOwed.GetValue(1, 1));
    EXPECT_TRUE(RaceEntries->EntryFeeOwed.GetValue(1, 2));
    EXPECT_TRUE(Dialogs.Failures().isEmpty());
}

}  // namespace
