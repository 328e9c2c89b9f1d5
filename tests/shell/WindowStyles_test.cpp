#include "shell/WindowStyles.h"

#include "model/GlobalData.h"
#include "model/Preferences.h"

#include <QApplication>
#include <QStyle>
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

} // namespace
