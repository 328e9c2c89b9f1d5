// Applying settings opens and closes the current standings window and its further-monitor copy
// as their switches say.
#include "kit/tvBoundaryRecorder.h"
#include "meeting/ApplyPreferences.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "race/CurrentResultsForm.h"
#include "race/CurrentStandings.h"
#include "kit/tvStringGrid.h"

#include "model/MeetingStateTest.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Drives the windows through ShutdownAndSetupPreferences alone, then checks the global form
// pointers and the forms that are actually visible.
class StandingsWiringTest : public TMeetingStateTest {
protected:
    void TearDown() override
    {
        ShutdownCurrentResults();
        ShutdownMultipleMonitorCurrentResults();
        // Objects released with deleteLater go only when an event loop handles the event, and none
        // runs between these calls. Sending the events here finishes the windows off before the
        // base class takes its state down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TMeetingStateTest::TearDown();
    }
    // Applies the live settings after Prior with the standings switches given.
    static void Apply(bool PriorList, bool List, bool RestartLink = false, bool PriorCopy = false, bool Copy = false)
    {
        // Prior starts as a copy of the live settings, so the two standings switches are the only
        // settings that can differ. The prior values are whatever the caller states, not what the
        // last call applied.
        TPreferences Prior;
        LivePreferences->CopyTo(Prior);
        Prior.CurrentQualifyingList = PriorList;
        Prior.MultipleMonitorsDisplayCurrent = PriorCopy;
        LivePreferences->CurrentQualifyingList = List;
        LivePreferences->MultipleMonitorsDisplayCurrent = Copy;
        ShutdownAndSetupPreferences(Prior, RestartLink);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static int OpenStandingsWindows()
    {
        int Count = 0;
        // Searches the list of forms rather than the global pointer, so a window left behind after
        // the pointer moved on is still counted.
        for (TtvFormScreen* Form : AllForms())
            if (Form->objectName() == QStringLiteral("CurrentResultsForm") && Form->isVisible())
                ++Count;
        return Count;
    }
};

TEST_F(StandingsWiringTest, SwitchedOnOpensAndFillsSwitchedOffCloses)
{
    TRecordedCalls Recorded;
    Apply(false, true);
    ASSERT_TRUE(CurrentResultsForm);
    // Comparing the whole list also proves that the update ran exactly once.
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("UpdateCurrentResults")), QList<QStringList>{QStringList{"False"}});
    EXPECT_EQ(CurrentResultsForm->ClassText(), QStringLiteral("No entries made"));

    Apply(true, false);
    EXPECT_FALSE(CurrentResultsForm);
    EXPECT_FALSE(StandingsDriversCopy);
    EXPECT_EQ(OpenStandingsWindows(), 0);
}

TEST_F(StandingsWiringTest, OnAtStartUpOpensTheWindowAndALaterApplyKeepsIt)
{
    Apply(true, true);  // the first set applied: on before and after, nothing open yet
    ASSERT_TRUE(CurrentResultsForm);
    // Kept as a plain pointer: a window closed and opened again would also give a count of one,
    // but not the same address.
    TCurrentResultsForm* Opened = CurrentResultsForm;
    Apply(true, true);
    EXPECT_EQ(CurrentResultsForm.data(), Opened);
    EXPECT_EQ(OpenStandingsWindows(), 1);
}

TEST_F(StandingsWiringTest, ARestartedLinkOpensTheWindowAfreshWithoutLeavingTheOldOne)
{
    Apply(false, true);
    // Neither switch changes here; only the restarted link causes the reopening. A count of two
    // would mean the old window had stayed open.
    Apply(true, true, true);
    ASSERT_TRUE(CurrentResultsForm);
    EXPECT_EQ(OpenStandingsWindows(), 1);
}

TEST_F(StandingsWiringTest, TheFurtherMonitorCopyFollowsItsSwitch)
{
    Apply(false, true, false, false, true);
    ASSERT_TRUE(MultipleMonitorCurrentResultsForm);
    EXPECT_EQ(MultipleMonitorCurrentResultsForm->ClassText(), QStringLiteral("No entries made"));
    // Only the copy is switched off, so the main standings window has to survive.
    Apply(true, true, false, true, false);
    EXPECT_FALSE(MultipleMonitorCurrentResultsForm);
    EXPECT_TRUE(CurrentResultsForm);

    // Without the standings there is no copy.
    Apply(true, false, false, false, true);
    EXPECT_FALSE(MultipleMonitorCurrentResultsForm);
}

// The copy switched on by itself while the standings are open opens showing them: their caption,
// their class, their headings and rows. (It opened empty and filled only at the next update.)
TEST_F(StandingsWiringTest, TheCopySwitchedOnWhileTheStandingsShowOpensShowingThem)
{
    Apply(false, true);
    ASSERT_TRUE(CurrentResultsForm);
    ASSERT_EQ(CurrentResultsForm->ClassText(), QStringLiteral("No entries made"));
    // The standings switch is on before and after, so the copy has to take its content from the
    // window already open.
    Apply(true, true, false, false, true);
    ASSERT_TRUE(MultipleMonitorCurrentResultsForm);
    EXPECT_EQ(MultipleMonitorCurrentResultsForm->windowTitle(), CurrentResultsForm->windowTitle());
    EXPECT_EQ(MultipleMonitorCurrentResultsForm->ClassText(), CurrentResultsForm->ClassText());
    const TtvStringGrid* Shown = CurrentResultsForm->Grid();
    const TtvStringGrid* Copied = MultipleMonitorCurrentResultsForm->Grid();
    // Asserted before the loop, which reads both grids by the row numbers of the first.
    ASSERT_EQ(Copied->RowCount(), Shown->RowCount());
    for (int Row = 0; Row < Shown->RowCount(); ++Row)
        for (int Col = 0; Col < Shown->ColCount(); ++Col)
            EXPECT_EQ(Copied->Cells(Col, Row).trimmed(), Shown->Cells(Col, Row).trimmed()) << Col << "," << Row;
    // A fixed heading is checked as well, since two empty grids would also match each other.
    EXPECT_EQ(Copied->Cells(1, 0), QStringLiteral("Driver Name"));
}

}  // namespace
