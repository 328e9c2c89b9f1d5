/*
 * Checks a spin button that steps the number in an edit beside it. The fixture puts both on one
 * form and links them through SetFocusControl. Each stepping test then binds a local variable with
 * Setup, clicks a button, and compares the variable and the form's change count, often the edit's
 * text too.
 */
#include "ControlTest.h"

#include "kit/tvEdit.h"
#include "kit/tvExceptions.h"
#include "kit/tvSpinButton.h"

#include <QToolButton>

namespace {

class SpinButtonTest : public TControlTest {
protected:
    void SetUp() override
    {
        TControlTest::SetUp();
        Edit = new TtvEdit(Form);
        Edit->setGeometry(10, 10, 60, 24);
        Spin = new TtvSpinButton(Form);
        Spin->SetFocusControl(Edit);
        ShowForm();
    }

    void Click(bool Up) { QTest::mouseClick(Up ? Spin->UpButton() : Spin->DownButton(), Qt::LeftButton); }

    TtvEdit* Edit = nullptr;
    TtvSpinButton* Spin = nullptr;
};

TEST_F(SpinButtonTest, TheButtonsSitBesideTheEdit)
{
    // The edit covers x 10 to 69 and y 10 to 33, so the buttons leave column 70 free, start two
    // pixels lower and end on the same bottom row.
    EXPECT_EQ(Spin->geometry(), QRect(71, 12, 15, 22));
}

TEST_F(SpinButtonTest, StepsStayWithinTheEditsLimits)
{
    struct TCase {
        int MinValue;
        int MaxValue;
        int Start;
        bool Up;
        int Result;
    };
    const TCase Cases[] = {
        {-10, -1, -3, true, -2},
        {-10, -1, 0, true, 0},   // a maximum of −1 is a limit of 0
        {0, -1, -3, true, 0},    // the minimum of 0 holds as well
        {0, 10, 0, false, 0},
        {0, 10, 10, true, 10},
        {0, 10, 4, false, 3},
        {0, 0, 41, true, 42},    // no upper limit
        {-5, 0, -5, false, -5},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Start << (Case.Up ? " up" : " down"));
        int32_t Value = Case.Start;
        Edit->SetMinValue(Case.MinValue);
        Edit->SetMaxValue(Case.MaxValue);
        Edit->Setup(Value, TV_INTEGER_NUMBER);
        // Changes keeps counting across the cases, so only the difference is compared.
        const int Before = Form->Changes;
        Click(Case.Up);
        EXPECT_EQ(Value, Case.Result);
        EXPECT_EQ(Edit->text(), QString::number(Case.Result));
        // Every step is reported, also one that changed nothing.
        EXPECT_EQ(Form->Changes, Before + 1);
        // Value ends with this pass, so the edit must let go of it first.
        Edit->Disconnect();
    }
}

TEST_F(SpinButtonTest, AnEmptyFieldStepsFromZero)
{
    QString Count;
    Edit->Setup(Count, TV_LONG_STRING);
    Click(true);
    EXPECT_EQ(Count, QStringLiteral("1"));
    EXPECT_EQ(Edit->text(), QStringLiteral("1"));
    Count.clear();
    Edit->Setup(Count, TV_LONG_STRING);
    Click(false);
    EXPECT_EQ(Count, QStringLiteral("0"));  // no step below 0 without a negative minimum
}

TEST_F(SpinButtonTest, AValueThatIsNoNumberIsNotStepped)
{
    QString Name = QStringLiteral("abc");
    Edit->Setup(Name, TV_LONG_STRING);
    // A direct call hands the exception to its caller, while a click lets none out; both attempts
    // together give one beep.
    EXPECT_THROW(Spin->Step(true), EConvertError);
    Click(true);
    EXPECT_EQ(Name, QStringLiteral("abc"));
    EXPECT_EQ(BeepCount, 1);
    EXPECT_EQ(Form->Changes, 0);
}

TEST_F(SpinButtonTest, NothingMovesOnAReadOnlyFormOrWithADisabledEdit)
{
    int32_t Value = 5;
    Edit->Setup(Value, TV_INTEGER_NUMBER);
    Form->ReadOnly = true;
    Click(true);
    EXPECT_EQ(Value, 5);
    Form->ReadOnly = false;
    Edit->setEnabled(false);
    Click(true);
    EXPECT_EQ(Value, 5);
    // Unlike a step held at a limit, a blocked click reports no change.
    EXPECT_EQ(Form->Changes, 0);
    Edit->setEnabled(true);
    // With both blocks lifted, 5 + 5 gives 10.
    Spin->SetIncrement(5);
    Click(true);
    EXPECT_EQ(Value, 10);
}

} // namespace
