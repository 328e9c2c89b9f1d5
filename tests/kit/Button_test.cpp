/*
 * Checks how buttons and panels get their size, state, caption and font when their form is created
 * and shown. Each test that needs a window creates a TButtonForm through CreateForm, shows it, and
 * then compares the controls with what the density functions or the translation tables give. Those
 * tables are globals, so the fixture empties them after every test.
 */
#include "kit/FormTest.h"
#include "kit/tvButton.h"
#include "kit/tvPanel.h"
#include "kit/tvTranslation.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace {

class TButtonForm : public TtvFormScreen {
    Q_OBJECT

public:
    TButtonForm()
    {
        resize(400, 200);
        Ok = new TtvButton(QStringLiteral("OK"), this);
        Ok->setGeometry(10, 10, 80, 30);
        Small = new TtvButton(QStringLiteral("Cancel"), this);
        Small->setGeometry(100, 10, 80, 30);
        // The small size is asked for before the form is shown; the 80 by 30 set above is what the
        // showing then reduces.
        Small->SetSmallSize(true);
        Panel = new TtvPanel(QStringLiteral("Heats"), this);
        Panel->setGeometry(10, 60, 200, 60);
    }
    TtvButton* Ok;
    TtvButton* Small;
    TtvPanel* Panel;
};

class ButtonTest : public TFormTest {
protected:
    void TearDown() override
    {
        TranslationActive = false;
        NativeTexts.clear();
        TranslatedTexts.clear();
        TFormTest::TearDown();
    }
};

TEST_F(ButtonTest, HeightFollowsTheScreenDensity)
{
    // Small is three quarters of Height: 27 gives 20.25 and so 20, 43 gives 32.25 and so 32.
    struct TCase {
        int PixelsPerInch, Height, Small;
    };
    // Halves go to the even neighbour: 16.5 is 16.
    for (const TCase& Case : {TCase{96, 22, 16}, TCase{120, 27, 20}, TCase{144, 32, 24}, TCase{192, 43, 32}}) {
        EXPECT_EQ(ButtonHeightForDensity(Case.PixelsPerInch), Case.Height) << Case.PixelsPerInch;
        EXPECT_EQ(SmallButtonDimension(Case.Height), Case.Small) << Case.PixelsPerInch;
    }
}

TEST_F(ButtonTest, ButtonsTakeTheirSizeWhenShown)
{
    QPointer<TButtonForm> Form;
    CreateForm(Form, false, false, false);
    ShowActive(Form);
    // Taken from the form's own density, so the expectations hold on whatever screen runs the
    // test.
    const int Height = ButtonHeightForDensity(Form->logicalDpiY());
    EXPECT_EQ(Form->Ok->height(), Height);
    EXPECT_EQ(Form->Ok->width(), 80) << "the width stays as designed";
    EXPECT_EQ(Form->Small->height(), SmallButtonDimension(Height));
    // Small buttons shrink in width too: three quarters of the designed 80.
    EXPECT_EQ(Form->Small->width(), 60);
    EXPECT_TRUE(Form->Ok->isEnabled());
    // The four names are one flag.
    EXPECT_TRUE(Form->Small->Down() && Form->Small->AllowLockDown() && Form->Small->UseGraphics() &&
                Form->Small->Depracated());
    // Clearing the flag through one name must show through another.
    Form->Small->SetDown(false);
    EXPECT_FALSE(Form->Small->SmallSize());
}

TEST_F(ButtonTest, AReadOnlyWindowDisablesItsButtons)
{
    QPointer<TButtonForm> Form;
    // The third argument is what differs from the size test, and it makes the form read-only.
    CreateForm(Form, false, true, false);
    ShowActive(Form);
    EXPECT_FALSE(Form->Ok->isEnabled());
    EXPECT_FALSE(Form->Small->isEnabled());
}

TEST_F(ButtonTest, CaptionsAreTranslatedAndPanelsTakeTheMainWindowFont)
{
    TranslationActive = true;
    // The two lists are matched by position: "Cancel" becomes "Annuler". "OK" is in neither and
    // keeps its caption.
    NativeTexts = {QStringLiteral("Cancel"), QStringLiteral("Heats")};
    TranslatedTexts = {QStringLiteral("Annuler"), QStringLiteral("Manches")};
    QPointer<TButtonForm> Main;
    CreateForm(Main, false, false, false);
    QFont Font(QStringLiteral("Tahoma"));
    Font.setPointSize(13);
    Main->setFont(Font);
    QPointer<TButtonForm> Form;
    CreateForm(Form, false, false, false);
    // A size unlike Main's 13 points, so the 13 expected below cannot be the panel's own.
    Form->Panel->setFont(QFont(QStringLiteral("Courier"), 7));
    ShowActive(Form);
    EXPECT_EQ(Form->Small->text(), "Annuler");
    EXPECT_EQ(Form->Ok->text(), "OK");
    EXPECT_EQ(Form->Panel->Caption(), "Manches");
    EXPECT_EQ(Form->Panel->font().pointSize(), 13);
}

} // namespace

#include "Button_test.moc"
