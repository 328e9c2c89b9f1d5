// Applying settings opens and closes the further monitors' main screens as their switches say,
// and the qualifying print reaches their grids through the output services.
#include "meeting/ApplyPreferences.h"
#include "meeting/MeetingResultsServices.h"
#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/WorkingTables.h"
#include "output/OutputServices.h"
#include "race/MultipleMonitorMainForm.h"
#include "race/MultipleMonitorPage.h"

#include "model/MeetingStateTest.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Both tests share this fixture. The monitor screens and the race row belong to the whole program
// rather than to a test, so TearDown has to put them back before the next test runs.
class MultipleMonitorsWiringTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        SetUpSmallMeeting();
        LivePreferences->OptionsMultipleMonitors = true;
        LivePreferences->MultipleMonitorsCutDownMain = true;
    }
    void TearDown() override
    {
        // One call closes the normal race's main screen and the other the simple race's. The
        // posted deletes are then delivered by hand, because no event loop runs here to do it, and
        // a screen left waiting would live on into the next test.
        CloseMultipleMonitorMainScreen(false);
        CloseMultipleMonitorMainScreen(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Top10QualifyingRaceRow = 0;
        TMeetingStateTest::TearDown();
    }
    // Takes a copy of the live settings before changing the two switches, since
    // ShutdownAndSetupPreferences is handed the old state and reads the new one from
    // LivePreferences. Copying after the change would hide the difference.
    static void Apply(bool Normal, bool Simple)
    {
        TPreferences Prior;
        LivePreferences->CopyTo(Prior);
        LivePreferences->MultipleMonitorsNormalRace = Normal;
        LivePreferences->MultipleMonitorsSimpleRace = Simple;
        ShutdownAndSetupPreferences(Prior, false);
        // Delivers any deferred deletes now, so that the isNull checks right after Apply see the
        // final state of the screens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(MultipleMonitorsWiringTest, TheSwitchesOpenAndCloseTheMainScreens)
{
    struct TStep {
        bool Normal, Simple;
        bool NormalOpen, SimpleOpen;
    };
    // The steps build on each other: open one screen, add the second while the first stays, close
    // the first while the second stays, then close the last. Reordering them changes which
    // transitions are tested.
    const TStep Steps[] = {
        {true, false, true, false},
        {true, true, true, true},
        {false, true, false, true},
        {false, false, false, false},
    };
    for (const TStep& Step : Steps) {
        SCOPED_TRACE(testing::Message() << Step.Normal << Step.Simple);
        Apply(Step.Normal, Step.Simple);
        EXPECT_EQ(!MultipleMonitorsNormalMainScreen.isNull(), Step.NormalOpen);
        EXPECT_EQ(!MultipleMonitorsSimpleMainScreen.isNull(), Step.SimpleOpen);
    }
    // The cut-down main screens switched off close them whatever the race screens want.
    Apply(true, true);
    // Written out rather than done through Apply, which sets only the two race switches. Both of
    // those stay on here, so only the cut-down switch can close the screens.
    TPreferences Prior;
    LivePreferences->CopyTo(Prior);
    LivePreferences->MultipleMonitorsCutDownMain = false;
    ShutdownAndSetupPreferences(Prior, false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(MultipleMonitorsNormalMainScreen.isNull());
    EXPECT_TRUE(MultipleMonitorsSimpleMainScreen.isNull());
    EXPECT_FALSE(HTMLviaLANMultipleRunning);
}

TEST_F(MultipleMonitorsWiringTest, TheQualifyingListReachesTheTopTenThroughTheOutputServices)
{
    Apply(true, false);
    const TScopedSeam<TOutputServices> Services(OutputServices, MeetingLayerOutputServices());
    TResizeTempDriver List;
    TResizeMatchDriverInfo Match;
    // One driver in slot 1 with 12 laps in 301.0 s. No class name is put into List or Match, so
    // the Buggy in the header below has to come from the meeting's own tables.
    List.NoDrivers = 1;
    List.DriverData.Name.SetValue(1, 1, QStringLiteral("Alice Brown"));
    List.LapsRnd.SetValue(1, 1, 12);
    List.TimesRnd.SetValue(1, 1, 301.0);
    OutputCall::ShowTopTenOnMonitors(1, Match, List);
    EXPECT_EQ(MultipleMonitorsNormalMainScreen->TopTenHeader(), QStringLiteral("Top 10 Qualifiers for Buggy"));
    EXPECT_EQ(MultipleMonitorsNormalMainScreen->TopTenGrid()->Cells(1, 1), QStringLiteral("Alice Brown"));
    // Takes no arguments, so the row it shows comes from shared state and not from the List above.
    OutputCall::ShowTopQualifiersOnMonitors();
    EXPECT_EQ(MultipleMonitorsNormalMainScreen->TopQualifiersGrid()->Cells(0, 1), QStringLiteral("Buggy"));
}

} // namespace
