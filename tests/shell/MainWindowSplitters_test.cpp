#include "MainWindowTest.h"

#include "kit/tvCommon.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvSplitter.h"
#include "support/TestSupport.h"
#include "support/SplitterDrag.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QTest>

namespace {

// The main window over a layout file of its own in the temporary area.
class MainWindowSplittersTest : public TMainWindowTest {
protected:
    void BeforeMainWindow() override { SetIniFileName(Path(QStringLiteral("Components01.dat"))); }
    void TearDown() override
    {
        TMainWindowTest::TearDown();
        SetIniFileName(QString());
    }
    static void ShowMain()
    {
        // Made disabled, the window is enabled by the boot once it is ready.
        MainForm->setEnabled(true);
        MainForm->resize(1300, 700);
        MainForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm.data()));
        QCoreApplication::processEvents();
    }
    // The program ended and started again: a new main window reads the layout file.
    static void Restart()
    {
        delete MainForm.data();
        QCoreApplication::processEvents();
        CreateForm(MainForm, false, false, false);
        ShowMain();
    }
    static TtvSplitter* Splitter(const char* Name) { return MainForm->findChild<TtvSplitter*>(QLatin1String(Name)); }
    static int Width(const char* Box) { return MainForm->findChild<QGroupBox*>(QLatin1String(Box))->width(); }
    static int Saved(const char* Key) { return ReadLayoutInteger(SplitterDataSection, QLatin1String(Key), 0); }
};

// The test program's own screen is narrower than the three boxes at their least: the boxes are
// dragged on a screen of the size the program is used on.
const QSize UsualScreen(1366, 768);

TEST_F(MainWindowSplittersTest, TheBoxesDraggedWiderOrNarrowerKeepTheirWidthsAfterARestart)
{
    if (!ScreenSizeInUse(UsualScreen)) {
        QByteArray Output;
        EXPECT_TRUE(RunTestsOnScreen(QStringLiteral("MainWindowSplittersTest.TheBoxesDraggedWiderOrNarrowerKeepTheirWidthsAfterARestart"),
                                     UsualScreen, Output)) << Output.toStdString();
        return;
    }
    ShowMain();
    TtvSplitter* V1 = Splitter("MainScreenSplitterV1");
    TtvSplitter* V2 = Splitter("MainScreenSplitterV2");
    ASSERT_NE(V1, nullptr);
    ASSERT_NE(V2, nullptr);
    const int RaceBefore = Width("RaceDisplayBox");
    DragSplitterHandle(V1, 1, 60);
    EXPECT_EQ(Width("RaceDisplayBox"), RaceBefore + 60);
    const int GridBefore = Width("NextRaceGridBox");
    DragSplitterHandle(V2, 1, -80);
    EXPECT_EQ(Width("NextRaceGridBox"), GridBefore - 80);
    const int Race = Width("RaceDisplayBox");
    const int Grid = Width("NextRaceGridBox");
    const int Marshals = Width("MarshalsDisplayBox");
    EXPECT_EQ(Saved("MainForm.MainScreenSplitterV1.Left"), Race);
    EXPECT_EQ(Saved("MainForm.MainScreenSplitterV2.Left"), Grid);
    EXPECT_EQ(Saved("MainForm.MainScreenSplitterV2.Right"), 0) << "the marshals' box takes what is left";

    // Hidden and shown again the window is as it was; after a restart the file gives it back.
    MainForm->hide();
    ShowMain();
    EXPECT_EQ(Width("RaceDisplayBox"), Race);
    Restart();
    EXPECT_EQ(Width("RaceDisplayBox"), Race);
    EXPECT_EQ(Width("NextRaceGridBox"), Grid);
    EXPECT_EQ(Width("MarshalsDisplayBox"), Marshals);
}

TEST_F(MainWindowSplittersTest, WithNothingSavedTheBoxesShareTheWidthThreeToFiveToThree)
{
    ShowMain();
    const double Race = Width("RaceDisplayBox");
    const double Grid = Width("NextRaceGridBox");
    const double Marshals = Width("MarshalsDisplayBox");
    EXPECT_NEAR(Race / Grid, 3.0 / 5.0, 0.1);
    EXPECT_NEAR(Marshals / Grid, 3.0 / 5.0, 0.1);
    EXPECT_EQ(Saved("MainForm.MainScreenSplitterV1.Left"), 0) << "nothing is written until a handle is moved";
}

} // namespace
