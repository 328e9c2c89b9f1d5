/*
 * Exercises two radio buttons on one form, one bound to a boolean and the other set up without a
 * value. Setup loads the value into the button, and moving the focus away stores it. The form
 * counts the reported changes and carries the read-only state.
 */
#include "ControlTest.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvRadioButton.h"

namespace {

class RadioButtonTest : public TControlTest {
protected:
    void SetUp() override
    {
        TControlTest::SetUp();
        Yes = new TtvRadioButton(QStringLiteral("Yes"), Form);
        Yes->setGeometry(10, 10, 100, 24);
        No = new TtvRadioButton(QStringLiteral("No"), Form);
        No->setGeometry(10, 40, 100, 24);
        ShowForm();
    }

    // Clicks near the left edge at mid-height, (8, 12) for a 24-high button, then moves the focus
    // away, which triggers the store. A failed ASSERT leaves only this helper; the calling test
    // goes on.
    static void ChooseAndLeave(TtvRadioButton* Button, QWidget* Elsewhere)
    {
        QTest::mouseClick(Button, Qt::LeftButton, {}, QPoint(8, Button->height() / 2));
        ASSERT_TRUE(Button->isChecked());
        ASSERT_TRUE(Button->hasFocus());
        Elsewhere->setFocus(Qt::TabFocusReason);
    }

    TtvRadioButton* Yes = nullptr;
    TtvRadioButton* No = nullptr;
};

TEST_F(RadioButtonTest, TheUnboundPartnerStoresFalseIntoTheBoundButton)
{
    bool UseSpeech = true;
    Yes->Setup(UseSpeech);
    No->Setup();
    EXPECT_TRUE(Yes->isChecked());
    EXPECT_FALSE(No->isChecked());

    ChooseAndLeave(No, Other);
    EXPECT_FALSE(UseSpeech);
    EXPECT_EQ(Form->Changes, 1);
    EXPECT_EQ(Form->LastChanged, No);

    ChooseAndLeave(Yes, Other);
    EXPECT_TRUE(UseSpeech);
}

TEST_F(RadioButtonTest, AFalseElementUnchecksTheButtonEvenWhenItWasChecked)
{
    TResizeBoolean Flags(false);
    Flags.SetValue(2, true);
    Yes->setChecked(true);
    // Element 3 was never set and reads the default false, so Setup must clear the check made just
    // before.
    Yes->Setup({Flags, 3});
    No->Setup();
    EXPECT_FALSE(Yes->isChecked());
    Yes->Setup({Flags, 2});
    EXPECT_TRUE(Yes->isChecked());
    // Leaving the button as it was stores the same and reports nothing.
    Yes->setFocus();
    Leave();
    EXPECT_TRUE(Flags.GetValue(2));
    EXPECT_EQ(Form->Changes, 0);
}

TEST_F(RadioButtonTest, AReadOnlyOwnerGetsTheButtonsDisabled)
{
    Form->ReadOnly = true;
    bool Flag = true;
    Yes->Setup(Flag);
    No->Setup();
    EXPECT_FALSE(Yes->isEnabled());
    EXPECT_FALSE(No->isEnabled());
}

} // namespace
