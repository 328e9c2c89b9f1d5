#include "progression/SetupWindows.h"

#include "model/GlobalData.h"
#include "model/MeetingStateTest.h"
#include "setup/MeetingsScreen.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

class SetupWindowsTest : public TMeetingStateTest {};

// Without a routine set, the meeting flow sees the real setup screen and its selection.
TEST_F(SetupWindowsTest, TheOpenSetupScreenAndItsSelectionAreSeen)
{
    RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
    RaceData->Name.SetValue(2, QStringLiteral("Truck"));
    TSetupWindowsState State = SetupWindowsState();
    EXPECT_FALSE(State.SetupMeetingsOpen);
    EXPECT_EQ(State.SelectedRaceRow, 0);

    ShowMeetingsScreen(false, false);
    ASSERT_TRUE(SetupMeetingsForm);
    ScreenRaceNumber = 2;
    ScreenDriverNumber = 3;
    State = SetupWindowsState();
    EXPECT_TRUE(State.SetupMeetingsOpen);
    EXPECT_FALSE(State.DatabaseOpen);
    EXPECT_EQ(State.SelectedRaceRow, 2);
    EXPECT_EQ(State.SelectedSlot, 3);

    delete SetupMeetingsForm.data();
    QCoreApplication::processEvents();
    EXPECT_FALSE(SetupWindowsState().SetupMeetingsOpen);
}

}  // namespace
