/*
 * Builds small windows with labels on them and checks the text, font, colours and visibility the
 * labels end up with. A test first sets a label's options and then has it styled, by calling
 * Loaded itself or by showing or recreating the form. The fixture makes the main form with a
 * chosen program font, and labels that start at 9 points. Settings, translation lists and the
 * program font are globals shared by the tests, so the fixture puts them back after each one; the
 * application palette is restored by the one test that changes it.
 */
#include "kit/FormTest.h"
#include "kit/MeasuredContrast.h"
#include "kit/tvColours.h"
#include "kit/tvLabel.h"
#include "kit/tvTranslation.h"

#include <algorithm>
#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// Q_OBJECT in a source file needs the moc output included at the end of that file; without it the
// class would not link.
class TLabelForm : public TtvFormScreen {
    Q_OBJECT
};

class LabelTest : public TFormTest {
protected:
    // These globals outlive a test: a setting or translation left behind would change the labels
    // of the next one.
    void TearDown() override
    {
        LabelQuickLinksShown = true;
        LabelQuickLinksOwnFont = true;
        TranslationActive = false;
        NativeTexts.clear();
        TranslatedTexts.clear();
        SetFormProgramFont(TFont());
        TFormTest::TearDown();
    }

    // A main window whose font is Size points, holding the labels of a test.
    TLabelForm* MakeMainForm(int Size)
    {
        QPointer<TLabelForm> Form;
        // The form exists before the program font is set, so RecreateForm has to follow to bring
        // that font to it.
        CreateForm(Form, false, false, false);
        SetFormProgramFont(TFont{QStringLiteral("Tahoma"), Size, clBlack, fsNone});
        Form->RecreateForm();
        return Form.data();
    }

    static TtvLabel* MakeLabel(QWidget* Parent, const QString& Caption = QStringLiteral("Next race"))
    {
        // The 9 points differ from the main window sizes used here (10 and 11) and from the 12
        // used without one, so a label still at 9 was not resized.
        auto* Label = new TtvLabel(Caption, Parent);
        QFont Font = Label->font();
        Font.setPointSize(9);
        Label->setFont(Font);
        return Label;
    }

    // Read from the palette at the moment of comparison, so the expected colour follows the style
    // in use.
    static QColor StyleText() { return QApplication::palette().color(QPalette::WindowText); }
};

// A caption from data (a meeting's description) is shown as it stands, never read as markup.
TEST_F(LabelTest, CaptionsAreShownAsTheyStand)
{
    TLabelForm* Main = MakeMainForm(10);
    const QString Caption = QStringLiteral("<img src=\"x.png\"><b>Summer</b> Cup");
    TtvLabel* Made = MakeLabel(Main, Caption);
    auto* Set = new TtvLabel(Main);
    Set->setText(Caption);
    // The caption given to the constructor and the one given to setText must behave alike. Read as
    // markup, the tags would take no room and the size hint would be narrower than the raw text.
    for (TtvLabel* Label : {Made, Set}) {
        EXPECT_EQ(Label->textFormat(), Qt::PlainText);
        EXPECT_EQ(Label->text(), Caption);
        EXPECT_GE(Label->sizeHint().width(), Label->fontMetrics().horizontalAdvance(Caption))
            << "every character of the caption takes its room";
    }
    QLabel* Plain = NewPlainLabel(Caption, Main);
    EXPECT_EQ(Plain->textFormat(), Qt::PlainText);
    EXPECT_EQ(Plain->text(), Caption);
}

TEST_F(LabelTest, FontIncreaseGivesWayToTheMainWindowSizeUnlessTheLabelKeepsItsOwn)
{
    TLabelForm* Main = MakeMainForm(10);
    struct TCase {
        bool KeepOwnSize;
        int Size;
    };
    // Both labels ask for 2 points more than the main window's 10. The one keeping its own size
    // gets 10 + 2 = 12, the other is held at 10; both turn bold.
    for (const TCase& Case : {TCase{true, 12}, TCase{false, 10}}) {
        TtvLabel* Label = MakeLabel(Main);
        Label->SetDoNotEnforceFontSize(Case.KeepOwnSize);
        Label->SetFontIncrease(2);
        Label->Loaded();
        EXPECT_EQ(Label->font().pointSize(), Case.Size) << "own size " << Case.KeepOwnSize;
        EXPECT_TRUE(Label->font().bold());
        EXPECT_FALSE(Label->font().italic());
    }
}

TEST_F(LabelTest, WithoutAMainWindowSizesStartFromTwelvePoints)
{
    QWidget Window;
    TtvLabel* Increased = MakeLabel(&Window);
    Increased->SetFontIncrease(3);
    EXPECT_EQ(Increased->font().pointSize(), 9) << "no main window to add to";
    Increased->Loaded();
    // The increase is added when Loaded runs: 12 + 3 = 15. The label's own 9 points play no part
    // in the sum.
    EXPECT_EQ(Increased->font().pointSize(), 15);

    TtvLabel* Important = MakeLabel(&Window);
    Important->SetUseImportantColours(true);
    Important->Loaded();
    EXPECT_EQ(Important->font().pointSize(), 12);

    TtvLabel* Plain = MakeLabel(&Window);
    Plain->Loaded();
    EXPECT_EQ(Plain->font().pointSize(), 9);
}

TEST_F(LabelTest, QuickLinksFollowTheSettings)
{
    TLabelForm* Main = MakeMainForm(10);
    // Switched off before the form first shows, so the first showing itself has to hide the link.
    LabelQuickLinksShown = false;
    TtvLabel* Link = MakeLabel(Main, QStringLiteral("Help on heats"));
    Link->SetQuickLink(true);
    ShowActive(Main);
    EXPECT_FALSE(Link->isVisible()) << "hidden when first shown";

    LabelQuickLinksShown = true;
    // Recreating the form is how a changed setting reaches a link on a window that is already
    // open.
    Main->RecreateForm();
    EXPECT_TRUE(Link->isVisible());
    EXPECT_EQ(Link->ShownFontColour(), QColor(Qt::blue));
    EXPECT_EQ(Link->BackgroundColour(), QColor(Qt::white));
    EXPECT_FALSE(Link->Transparent());
    EXPECT_TRUE(Link->font().underline());
    EXPECT_FALSE(Link->font().bold());
    EXPECT_EQ(Link->font().family(), "Arial Narrow");
    // Narrow, but as large as the text around it, so that it reads.
    EXPECT_EQ(Link->font().pointSizeF(), std::max(6.0, Link->parentWidget()->font().pointSizeF()));

    LabelQuickLinksOwnFont = false;
    Link->Loaded();
    EXPECT_EQ(Link->font().family(), Main->font().family());
    EXPECT_EQ(Link->font().pointSize(), 10);

    LabelQuickLinksShown = false;
    Main->RecreateForm();
    EXPECT_FALSE(Link->isVisible());
}

TEST_F(LabelTest, StylesSetColoursAndSizes)
{
    TLabelForm* Main = MakeMainForm(11);
    const QColor Green(0, 128, 0);

    TtvLabel* Important = MakeLabel(Main);
    Important->SetUseImportantColours(true);
    TtvLabel* Small = MakeLabel(Main);
    Small->SetUseSmallFont(true);
    Small->SetFontColour(Green);
    TtvLabel* OwnColour = MakeLabel(Main);
    OwnColour->SetDoNotEnforceFontColour(true);
    OwnColour->SetFontColour(Green);
    TtvLabel* OwnSize = MakeLabel(Main);
    OwnSize->SetDoNotEnforceFontSize(true);
    OwnSize->SetFontColour(Green);
    TtvLabel* Plain = MakeLabel(Main);
    // Green is given here, and to Small and OwnSize, without asking to keep the colour, so it must
    // give way to the style's text colour.
    Plain->SetFontColour(Green);
    ShowActive(Main);

    EXPECT_EQ(Important->ShownFontColour(), ProgramColour::AlertText);
    EXPECT_EQ(Important->BackgroundColour(), QColor(Qt::white));
    EXPECT_FALSE(Important->Transparent());
    EXPECT_EQ(Important->font().pointSize(), 11);
    EXPECT_EQ(Small->font().pointSize(), 7);
    EXPECT_EQ(Small->ShownFontColour(), StyleText());
    // Only a label that keeps its own colour shows it; the style's colour shows elsewhere.
    EXPECT_EQ(OwnColour->ShownFontColour(), Green);
    EXPECT_EQ(OwnColour->font().pointSize(), 11);
    EXPECT_EQ(OwnSize->ShownFontColour(), StyleText());
    EXPECT_EQ(OwnSize->font().pointSize(), 9);
    EXPECT_EQ(Plain->ShownFontColour(), StyleText());
    EXPECT_EQ(Plain->font().pointSize(), 11);
    EXPECT_TRUE(Plain->Transparent());
}

TEST_F(LabelTest, CaptionsAreTranslatedUnlessTheLabelSaysNot)
{
    TranslationActive = true;
    // Filled before the form is shown, because the captions are expected in translation as soon as
    // it is.
    NativeTexts = {QStringLiteral("Next race")};
    TranslatedTexts = {QStringLiteral("Prochaine course")};
    TLabelForm* Main = MakeMainForm(10);
    TtvLabel* Translated = MakeLabel(Main);
    TtvLabel* Kept = MakeLabel(Main);
    Kept->SetDoNoUseTranslate(true);
    ShowActive(Main);
    EXPECT_EQ(Translated->text(), "Prochaine course");
    EXPECT_EQ(Kept->text(), "Next race");
    // Renaming captions across the window reaches the labels.
    Main->ReplaceAllCaptions("Prochaine", "Dernière");
    EXPECT_EQ(Translated->text(), "Dernière course");
}

// A greyed label is drawn as greyed as any other disabled text beside it, whatever colour the
// label keeps for itself, and comes back to its own colour when enabled again.
TEST_F(LabelTest, ADisabledLabelIsDrawnGreyedLikeTheTextAroundIt)
{
    // TearDown does not put the palette back, so the last line of this test does. The checks in
    // this body are EXPECTs, which carry on after a failure, so that line is still reached.
    const QPalette Saved = QApplication::palette();
    QPalette Program = ProgramPalette(Saved);
    Program.setColor(QPalette::Disabled, QPalette::WindowText, QColor(200, 200, 200));
    QApplication::setPalette(Program);
    TLabelForm* Main = MakeMainForm(10);
    const QString Caption = QStringLiteral("Number of decoders (primary plus intermediate)");
    QLabel* Plain = NewPlainLabel(Caption, Main);
    TtvLabel* Styled = MakeLabel(Main, Caption);
    TtvLabel* OwnColour = MakeLabel(Main, Caption);
    OwnColour->SetDoNotEnforceFontColour(true);
    OwnColour->SetFontColour(QColor(Qt::yellow));
    int Top = 10;
    for (QLabel* Label : {Plain, static_cast<QLabel*>(Styled), static_cast<QLabel*>(OwnColour)}) {
        Label->setGeometry(10, Top, 400, 24);
        Top += 30;
    }
    ShowActive(Main);
    // Takes the colour from the rendered pixels, because a colour the label reports need not be
    // the one painted while it is disabled.
    const auto Drawn = [](QLabel* Label) { return MeasuredColours(Label->grab().toImage(), Label->rect()).Text; };
    const QColor EnabledText = Drawn(Styled);
    for (QLabel* Label : {Plain, static_cast<QLabel*>(Styled), static_cast<QLabel*>(OwnColour)})
        Label->setEnabled(false);
    const QColor Greyed = Drawn(Plain);
    // If greyed and enabled text looked the same, the comparisons below would pass without proving
    // anything.
    EXPECT_NE(Greyed, EnabledText);
    EXPECT_EQ(Drawn(Styled).name(), Greyed.name());
    EXPECT_EQ(Drawn(OwnColour).name(), Greyed.name());
    // Restyled while disabled (a settings change), it stays greyed; enabled, it shows its colour.
    Styled->Loaded();
    EXPECT_EQ(Drawn(Styled).name(), Greyed.name());
    Styled->setEnabled(true);
    OwnColour->setEnabled(true);
    EXPECT_EQ(Drawn(Styled).name(), EnabledText.name());
    EXPECT_EQ(Drawn(OwnColour).name(), QColor(Qt::yellow).name());
    QApplication::setPalette(Saved);
}

} // namespace

#include "Label_test.moc"
