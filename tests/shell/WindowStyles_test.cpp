#include "shell/WindowStyles.h"

#include "model/GlobalData.h"
#include "model/Preferences.h"

#include "decoder/TransponderTest.h"
#include "decoder/TransponderTestForm.h"
#include "kit/MeasuredContrast.h"
#include "kit/tvColours.h"
#include "kit/tvFormScreen.h"
#include "kit/tvLinkLabel.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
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
    // Qt's own style under the program's look (which draws through a proxy of its own).
    static QString QtStyle()
    {
        const QStyle* Style = QApplication::style();
        if (const auto* Proxy = qobject_cast<const QProxyStyle*>(Style))
            Style = Proxy->baseStyle();
        return Style->name();
    }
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

// In the program's look a button that cannot act is drawn flat: the frame shows through where a
// button that acts has its raised face; its caption still reads there.
TEST_F(WindowStylesTest, AButtonThatCannotActIsDrawnOff)
{
    QWidget Panel;
    Panel.resize(260, 40);
    auto* On = new QPushButton(QStringLiteral("Print"), &Panel);
    auto* Off = new QPushButton(QStringLiteral("Print"), &Panel);
    On->setGeometry(10, 5, 100, 28);
    Off->setGeometry(130, 5, 100, 28);
    Off->setEnabled(false);
    Panel.show();
    const auto Face = [](QPushButton* Button) { return Button->grab().toImage().pixelColor(6, 4); };
    EXPECT_EQ(Face(Off), ProgramColour::Frame);
    EXPECT_NE(Face(On), ProgramColour::Frame);
    EXPECT_GE(MeasuredColours(Off->grab().toImage(), Off->rect().adjusted(4, 4, -4, -4)).Contrast, ReadableContrast);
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

// The transponder test's links, of the quick test and of the normal one, read in each style the
// operator may pick: drawn in the colour for the ground they stand on, as the kit's links are.
TEST_F(WindowStylesTest, TheTransponderTestsLinksReadInEveryStyle)
{
    for (const QString& Name : {TransponderQuickFormName, TransponderTestFormName}) {
        SCOPED_TRACE(Name.toStdString());
        QPointer<TTransponderForm> Test = new TTransponderForm(Name);
        FinishCreateForm(Test, false, false);
        Test->resize(700, 500);
        Test->show();
        for (const char* Style : {"Windows", "Cyan Dusk"}) {
            SCOPED_TRACE(Style);
            LivePreferences->StyleName = QString::fromLatin1(Style);
            SetCurrentStyle(*LivePreferences);
            QApplication::processEvents();
            if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty())
                Test->grab().save(Folder + QStringLiteral("/%1-%2.png").arg(Name, QString::fromLatin1(Style)));
            for (const char* LinkName : {"AllocateMissingLabel", "ColourLabel", "AMBrcNumsLabel", "SoundsLabel"}) {
                auto* Link = Test->findChild<QWidget*>(QString::fromLatin1(LinkName));
                ASSERT_NE(Link, nullptr) << LinkName;
                ASSERT_TRUE(Link->isVisible()) << LinkName;
                const TMeasuredColours Drawn = MeasuredColours(Link->grab().toImage(), Link->rect());
                EXPECT_GE(Drawn.Contrast, ReadableContrast)
                    << LinkName << ": " << Drawn.Text.name().toStdString() << " on " << Drawn.Background.name().toStdString();
            }
        }
        delete Test.data();
    }
}

} // namespace
