#include "shell/WindowStyles.h"

#include "model/GlobalData.h"
#include "model/Preferences.h"

#include "kit/MeasuredContrast.h"
#include "kit/tvLinkLabel.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class WindowStylesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateGlobalData();
        ASSERT_TRUE(ApplyWindowStyle(ProgramWindowStyle));
    }
    void TearDown() override
    {
        ApplyWindowStyle(ProgramWindowStyle);
        FreeGlobalData();
    }
    static QString QtStyle() { return QApplication::style()->name(); }
};

TEST_F(WindowStylesTest, TheProgramsOwnStyleAndThePlainLookAreKnown)
{
    EXPECT_EQ(GetStyleNames(), QStringList({QStringLiteral("Cyan Dusk"), QStringLiteral("Windows")}));
}

TEST_F(WindowStylesTest, ANamedStyleIsAppliedWhateverItsLetterCase)
{
    LivePreferences->StyleName = QStringLiteral("windows");
    SetCurrentStyle(*LivePreferences);
    EXPECT_EQ(CurrentWindowStyle(), QStringLiteral("Windows"));
    EXPECT_EQ(QtStyle(), QStringLiteral("windows"));

    LivePreferences->StyleName = QStringLiteral("cyan dusk");
    SetCurrentStyle(*LivePreferences);
    EXPECT_EQ(CurrentWindowStyle(), QStringLiteral("Cyan Dusk"));
    EXPECT_EQ(QtStyle(), QStringLiteral("fusion"));
}

TEST_F(WindowStylesTest, AnUnknownOrEmptyNameKeepsTheStyleInUse)
{
    LivePreferences->StyleName = QStringLiteral("Windows");
    SetCurrentStyle(*LivePreferences);
    const QColor Window = QApplication::palette().color(QPalette::Window);
    for (const char* Name : {"Nowhere", "", "CYAN Night"}) {
        SCOPED_TRACE(Name);
        LivePreferences->StyleName = QString::fromLatin1(Name);
        SetCurrentStyle(*LivePreferences);
        EXPECT_EQ(CurrentWindowStyle(), QStringLiteral("Windows"));
        EXPECT_EQ(QtStyle(), QStringLiteral("windows"));
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), Window);
    }
}

// A link drawn in one style reads after the operator picks the other and back again: its colour is
// chosen anew for the ground the style gives it, not left as it was when the caption was set.
TEST_F(WindowStylesTest, LinksReadInEveryStyleTheyAreShownIn)
{
    QWidget Panel;
    Panel.resize(260, 80);
    QLabel* Pause = NewLinkLabel(QStringLiteral("PauseSoundsLabel"), QStringLiteral("Pause Sounds"), &Panel);
    Pause->setGeometry(10, 10, 220, 24);
    QLabel* Later = new QLabel(&Panel);
    Later->setGeometry(10, 40, 220, 24);
    SetLinkLabelCaption(Later, QStringLiteral("Set Current Preferences"));
    Panel.show();
    for (const char* Name : {"Windows", "Cyan Dusk", "windows"}) {
        SCOPED_TRACE(Name);
        LivePreferences->StyleName = QString::fromLatin1(Name);
        SetCurrentStyle(*LivePreferences);
        QApplication::processEvents();
        for (QLabel* Link : {Pause, Later}) {
            const TMeasuredColours Drawn = MeasuredColours(Link->grab().toImage(), Link->rect());
            EXPECT_GE(Drawn.Contrast, ReadableContrast)
                << qPrintable(Link->objectName()) << ": " << Drawn.Text.name().toStdString() << " on "
                << Drawn.Background.name().toStdString();
        }
    }
    EXPECT_TRUE(Pause->text().contains(QStringLiteral("Pause Sounds")));
}

} // namespace
