/*
 * Tests the check box bound to a stored value: Setup ties the box to a variable or an array
 * element and shows its state, and the user's clicks change what is stored. Three-state boxes keep
 * 0, 1 or 2 for unchecked, grayed and checked, boolean ones true or false. The form counts the
 * reported changes, which the tests compare with the stored value after the focus has moved on.
 */
#include "ControlTest.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvCheckBox.h"
#include "kit/tvGroupBox.h"
#include "kit/tvRadioButton.h"
#include "kit/tvTranslation.h"

#include <QSignalSpy>

namespace {

class CheckBoxTest : public TControlTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the box is created on the Form it provides.
        TControlTest::SetUp();
        Box = new TtvCheckBox(QStringLiteral("Use transponders"), Form);
        Box->setObjectName(QStringLiteral("TransponderBox"));
        Box->setGeometry(10, 10, 200, 24);
        ShowForm();
    }

    // A click by the user, who then moves on to another control.
    void ClickAndLeave()
    {
        Focus(Box);
        QTest::keyClick(Box, Qt::Key_Space);
        Leave();
    }

    TtvCheckBox* Box = nullptr;
};

TEST_F(CheckBoxTest, StoredIntegersShowTheirStatesAndOthersLeaveTheBox)
{
    struct TCase {
        int Stored;
        Qt::CheckState Before;
        Qt::CheckState Shown;
    };
    // For 0, 1 and 2 the state before differs from the one expected, so Setup must have changed
    // it; 7 is tried from two states to show that neither is touched.
    const TCase Cases[] = {
        {0, Qt::Checked, Qt::Unchecked},
        {1, Qt::Unchecked, Qt::PartiallyChecked},
        {2, Qt::Unchecked, Qt::Checked},
        {7, Qt::Checked, Qt::Checked},  // no state of its own: the box stays as it was
        {7, Qt::Unchecked, Qt::Unchecked},
        {-1, Qt::Checked, Qt::Checked},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Stored);
        int32_t Value = Case.Stored;
        Box->setCheckState(Case.Before);
        Box->Setup(Value, TV_CHECKBOX);
        EXPECT_EQ(Box->checkState(), Case.Shown);
        // Value lives for one round of the loop, so the box lets go of it before it disappears.
        Box->Disconnect();
    }
}

TEST_F(CheckBoxTest, AGrayedBoxStoresOneUntilItIsChecked)
{
    TResizeIntegerX3 States(0);
    // The first three arguments are the indexes, the last is the value; the binding below names
    // the same element.
    States.SetValue(1, 2, 3, 1);
    Box->Setup({States, 1, 2, 3}, TV_CHECKBOX);
    ASSERT_EQ(Box->checkState(), Qt::PartiallyChecked);
    // Passing through without a click must neither alter the 1 nor count as a change.
    Focus(Box);
    Leave();
    EXPECT_EQ(States.GetValue(1, 2, 3), 1);
    EXPECT_EQ(Form->Changes, 0);

    // A click on a grayed box checks it.
    ClickAndLeave();
    EXPECT_EQ(Box->checkState(), Qt::Checked);
    EXPECT_EQ(States.GetValue(1, 2, 3), 2);
    EXPECT_EQ(Form->Changes, 1);

    // From checked the box goes to 0, not back to 1: gray can be left by a click but not entered
    // while it is not allowed.
    ClickAndLeave();
    EXPECT_EQ(States.GetValue(1, 2, 3), 0);
    EXPECT_EQ(Form->Changes, 2);
}

TEST_F(CheckBoxTest, ClicksGoThroughGrayedOnlyWhenAllowed)
{
    int32_t State = 0;
    Box->Setup(State, TV_CHECKBOX);
    ClickAndLeave();
    EXPECT_EQ(State, 2);
    ClickAndLeave();
    EXPECT_EQ(State, 0);
    // With gray allowed the round from 0 is 1, then 2; before, it was 2, then 0.
    Box->SetAllowGrayed(true);
    ClickAndLeave();
    EXPECT_EQ(State, 1);
    ClickAndLeave();
    EXPECT_EQ(State, 2);
}

TEST_F(CheckBoxTest, ABooleanBoxStoresItsStateAndReportsOnlyARealChange)
{
    TResizeBoolean Flags(false);
    Flags.SetValue(4, true);
    // Attached before Setup, so a signal sent while the value is being shown would be counted.
    QSignalSpy Toggles(Box, &QCheckBox::stateChanged);
    Box->Setup({Flags, 4}, TV_CHECKBOX_BOOLEAN);
    EXPECT_EQ(Box->checkState(), Qt::Checked);
    EXPECT_EQ(Toggles.count(), 0);  // showing the value is not a click

    ClickAndLeave();
    EXPECT_FALSE(Flags.GetValue(4));
    EXPECT_EQ(Form->Changes, 1);
    EXPECT_EQ(Form->LastChanged, Box);
    // Toggled back to the state of Setup: nothing to report.
    ClickAndLeave();
    // The value is stored again, yet the count stays at 1: a change is measured against the state
    // at Setup, not against the last one stored.
    EXPECT_TRUE(Flags.GetValue(4));
    EXPECT_EQ(Form->Changes, 1);
}

TEST_F(CheckBoxTest, SetValueStoresAndShowsAgain)
{
    bool Flag = false;
    Box->Setup(Flag);
    Box->SetValue(QStringLiteral("1"));
    EXPECT_TRUE(Flag);
    EXPECT_EQ(Box->checkState(), Qt::Checked);
    // Starts at 2 so that a stored "0" would be noticed.
    int32_t State = 2;
    Box->Setup(State, TV_CHECKBOX);
    Box->SetValue(QStringLiteral("0"));  // the three-state kind stores nothing this way
    EXPECT_EQ(State, 2);
}

TEST_F(CheckBoxTest, AReadOnlyOwnerGetsTheBoxDisabled)
{
    Form->ReadOnly = true;
    bool Flag = true;
    Box->Setup(Flag);
    EXPECT_FALSE(Box->isEnabled());
    EXPECT_EQ(Box->checkState(), Qt::Checked);
}

TEST_F(CheckBoxTest, AnUnboundSetupIsLoggedAndLeavingStoresNothing)
{
    const TScopedSeam Log(CheckBoxLog, CatchLogLine);
    // A default binding has no variable behind it. Setup logs this and returns, and the click that
    // follows must cope with having nowhere to store.
    Box->Setup(TtvBinding(), TV_CHECKBOX_BOOLEAN);
    EXPECT_TRUE(LoggedLines.contains(QStringLiteral("Entering proc|TtvCheckBox.Setup,TransponderBox")));
    EXPECT_TRUE(LoggedLines.contains(QStringLiteral("tvCheckBox.Setup|=== ERROR data address is Nil")));
    ClickAndLeave();
    EXPECT_EQ(Form->Changes, 0);
}

TEST_F(CheckBoxTest, CaptionsAreTranslatedWhileTranslationIsOn)
{
    TranslationActive = true;
    NativeTexts = {QStringLiteral("Use transponders"), QStringLiteral("Heats"), QStringLiteral("Timing")};
    TranslatedTexts = {QStringLiteral("Transponder nutzen"), QStringLiteral("Vorlaeufe"), QStringLiteral("Zeitnahme")};
    // The box was already shown in SetUp, before the tables were filled, so its translated caption
    // comes from Setup.
    bool Flag = false;
    Box->Setup(Flag);
    EXPECT_EQ(Box->text(), QStringLiteral("Transponder nutzen"));
    // A radio button and a group box translate theirs when first shown.
    auto* Heats = new TtvRadioButton(QStringLiteral("Heats"), Form);
    auto* Timing = new TtvGroupBox(QStringLiteral("Timing"), Form);
    Heats->show();
    Timing->show();
    // Switched off before the captions are read: they were replaced on showing and stay so. The
    // globals are also left empty for later tests.
    TranslationActive = false;
    NativeTexts.clear();
    TranslatedTexts.clear();
    EXPECT_EQ(Heats->text(), QStringLiteral("Vorlaeufe"));
    EXPECT_EQ(Timing->title(), QStringLiteral("Zeitnahme"));
}

} // namespace
