#include "kit/tvColours.h"
#include "platform/GraphicsQt.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvToolBar.h"
#include "kit/tvLinkLabel.h"

#include "MeasuredContrast.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The application palette of the program's own style: light text on a dark frame.
class ColoursTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Saved = QApplication::palette();
        QApplication::setPalette(ProgramPalette(Saved));
    }
    void TearDown() override { QApplication::setPalette(Saved); }
    QPalette Saved;
};

TEST_F(ColoursTest, ContrastRatioFollowsRelativeLuminance)
{
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(ContrastRatio(Qt::red, Qt::white), 4.0, 0.01);
    EXPECT_NEAR(ContrastRatio(QColor(0x12, 0x34, 0x56), QColor(0x12, 0x34, 0x56)), 1.0, 1e-9);
}

TEST_F(ColoursTest, EveryPairTheProgramSetsReads)
{
    const QList<TColourPair> Pairs = ProgramColourPairs();
    ASSERT_FALSE(Pairs.isEmpty());
    for (const TColourPair& Pair : Pairs)
        EXPECT_GE(ContrastRatio(Pair.Foreground, Pair.Background), ReadableContrast)
            << Pair.Name.toStdString() << ": " << Pair.Foreground.name().toStdString() << " on "
            << Pair.Background.name().toStdString();
}

TEST_F(ColoursTest, TextChosenForAnyBackgroundReads)
{
    // Every grey, and the corners and edges of the colour cube, in steps.
    for (int R = 0; R <= 255; R += 15)
        for (int G = 0; G <= 255; G += 15)
            for (int B = 0; B <= 255; B += 15) {
                const QColor Background(R, G, B);
                EXPECT_GE(ContrastRatio(ReadableTextOn(Background), Background), ReadableContrast)
                    << Background.name().toStdString();
            }
    // A wanted colour that reads stays; one that does not gives way.
    EXPECT_EQ(ReadableTextOn(Qt::white, ProgramColour::AlertText), ProgramColour::AlertText);
    EXPECT_NE(ReadableTextOn(ProgramColour::Frame, ProgramColour::AlertText), ProgramColour::AlertText);
}

TEST_F(ColoursTest, WindowColoursSetFromAChoiceKeepTextReadable)
{
    // Cream, silver, white, black, yellow, the frame itself.
    for (const QColor Background : {QColor(0xFF, 0xFB, 0xF0), QColor(0xC0, 0xC0, 0xC0), QColor(Qt::white),
                                    QColor(Qt::black), QColor(Qt::yellow), ProgramColour::Frame}) {
        QPalette Palette = QApplication::palette();
        SetReadableWindowColours(Palette, Background);
        for (const QPalette::ColorRole Role :
             {QPalette::WindowText, QPalette::ButtonText, QPalette::Link, QPalette::LinkVisited})
            EXPECT_GE(ContrastRatio(Palette.color(Role), Palette.color(QPalette::Window)), ReadableContrast)
                << Background.name().toStdString() << " role " << int(Role);
        EXPECT_EQ(Palette.color(QPalette::Window), Background);
    }
}

TEST_F(ColoursTest, ToolBarCaptionsReadOnTheBarsColour)
{
    TtvToolbar Bar;
    QAction* Action = Bar.addAction(QStringLiteral("Setup"));
    auto* Button = qobject_cast<QToolButton*>(Bar.widgetForAction(Action));
    ASSERT_NE(Button, nullptr);
    const QPalette Colours = Button->palette();
    EXPECT_EQ(Bar.palette().color(QPalette::Window), ColorToQColor(ToolBarColour));
    for (const QPalette::ColorRole Role : {QPalette::ButtonText, QPalette::WindowText})
        EXPECT_GE(ContrastRatio(Colours.color(Role), Bar.palette().color(QPalette::Window)), ReadableContrast)
            << int(Role);

    // A platform theme's own tool button palette (light captions) gives way to the bar's.
    QPalette Theme = QApplication::palette();
    Theme.setColor(QPalette::ButtonText, ProgramColour::FrameText);
    Button->setPalette(Theme);
    Bar.Recreate(false, false);
    EXPECT_GE(ContrastRatio(Button->palette().color(QPalette::ButtonText), Bar.palette().color(QPalette::Window)),
              ReadableContrast);
}

// The bar is coloured again as it shows and when it is set up afresh, which may come while its
// window is disabled or behind another: the captions stay as dark as before, and the disabled ones
// read too.
TEST_F(ColoursTest, ToolBarCaptionsKeepTheirColourWhenColouredAgainInADisabledOrInactiveWindow)
{
    EXPECT_EQ(ColorToQColor(clCream), ProgramColour::ToolBar);
    QWidget Window;
    auto* Bar = new TtvToolbar(&Window);
    QAction* Action = Bar->addAction(QStringLiteral("Setup"));
    auto* Button = qobject_cast<QToolButton*>(Bar->widgetForAction(Action));
    ASSERT_NE(Button, nullptr);
    const QColor Background = ColorToQColor(ToolBarColour);
    const QColor Caption = Button->palette().color(QPalette::Active, QPalette::ButtonText);
    for (int Round = 1; Round <= 3; ++Round) {
        Window.setEnabled(false);
        Bar->Recreate(false, false);
        Window.setEnabled(true);
        const QPalette Colours = Button->palette();
        EXPECT_EQ(Colours.color(QPalette::Active, QPalette::ButtonText), Caption) << Round;
        for (const QPalette::ColorGroup Group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (const QPalette::ColorRole Role : {QPalette::ButtonText, QPalette::WindowText})
                EXPECT_GE(ContrastRatio(Colours.color(Group, Role), Background), ReadableContrast)
                    << Round << " group " << int(Group) << " role " << int(Role);
        // Disabled captions still look disabled.
        EXPECT_NE(Colours.color(QPalette::Disabled, QPalette::ButtonText), Caption);
    }
}

TEST_F(ColoursTest, FadedTextStaysReadableOnAnyBackground)
{
    for (int R = 0; R <= 255; R += 51)
        for (int G = 0; G <= 255; G += 51)
            for (int B = 0; B <= 255; B += 51) {
                const QColor Background(R, G, B);
                const QColor Text = ReadableTextOn(Background);
                EXPECT_GE(ContrastRatio(FadedTextOn(Background, Text), Background), ReadableContrast)
                    << Background.name().toStdString();
            }
    // Black on white fades to a grey.
    const QColor Grey = FadedTextOn(Qt::white, Qt::black);
    EXPECT_NE(Grey, QColor(Qt::black));
    EXPECT_EQ(Grey.red(), Grey.green());
}

TEST_F(ColoursTest, DialogLinksAndTextReadOnTheDialogsGrey)
{
    TCustomDialogForm Dialog(nullptr);
    const QPalette Colours = Dialog.palette();
    for (const QPalette::ColorRole Role :
         {QPalette::WindowText, QPalette::ButtonText, QPalette::Link, QPalette::LinkVisited})
        EXPECT_GE(ContrastRatio(Colours.color(Role), Colours.color(QPalette::Window)), ReadableContrast) << int(Role);
}

// The links of a dialog (the race chooser's settings links) as they are drawn: the rich text
// would take the program palette's light link colour, made for the dark frame, onto the dialog's
// light grey.
TEST_F(ColoursTest, DialogLinkLabelsReadAsTheyAreDrawn)
{
    TCustomDialogForm Dialog(nullptr);
    QLabel* Link = NewLinkLabel(QStringLiteral("SortFinalsLinkLabel"), QStringLiteral("Sorting for Finals"), &Dialog);
    Link->setGeometry(10, 10, 200, 24);
    Dialog.show();
    const TMeasuredColours Drawn = MeasuredColours(Link->grab().toImage(), Link->rect());
    EXPECT_GE(Drawn.Contrast, ReadableContrast)
        << Drawn.Text.name().toStdString() << " on " << Drawn.Background.name().toStdString();
    SetLinkLabelCaption(Link, QStringLiteral("Cars in Race"));
    EXPECT_GE(MeasuredColours(Link->grab().toImage(), Link->rect()).Contrast, ReadableContrast);
}

TEST_F(ColoursTest, StyleSheetTextsNameTheColours)
{
    EXPECT_EQ(ColourStyleSheet(QColor(0x10, 0x20, 0x30)), QStringLiteral("color: #102030;"));
    EXPECT_EQ(ColourStyleSheet(Qt::white, QColor(0xB4, 0, 0)), QStringLiteral("color: #ffffff; background: #b40000;"));
    EXPECT_TRUE(FrameAlertStyleSheet().contains(ProgramColour::AlertOnFrame.name()));
    EXPECT_TRUE(FrameLinkStyleSheet().contains(ProgramColour::Link.name()));
}

} // namespace
