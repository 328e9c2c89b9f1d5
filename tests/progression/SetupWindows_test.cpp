#include "progression/SetupWindows.h"

#include "model/GlobalData.h"
#include "model/MeetingStateTest.h"
#include "setup/DriverDatabaseWindow.h"
#include "setup/MeetingsScreen.h"

#include <QPushButton>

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

// The driver database window open is seen, so commands that need it closed refuse.
TEST_F(SetupWindowsTest, TheOpenDatabaseWindowIsSeen)
{
    EXPECT_FALSE(SetupWindowsState().DatabaseOpen);
    DatabaseForm = new TDatabaseForm();
    DatabaseForm->Prepare();
    DatabaseForm->show();
    EXPECT_TRUE(SetupWindowsState().DatabaseOpen);
    delete DatabaseForm.data();
    QCoreApplication::processEvents();
    EXPECT_FALSE(SetupWindowsState().DatabaseOpen);
}

// A race starting or ending while the setup screen is open locks and frees what restructures
// the meeting on that screen.
TEST_F(SetupWindowsTest, ARaceStartingLocksTheOpenSetupScreen)
{
    RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
    MeetingDataLoaded = true;
    ShowMeetingsScreen(false, false);
    ASSERT_TRUE(SetupMeetingsForm);
    auto* NewRace = SetupMeetingsForm->findChild<QPushButton*>(QStringLiteral("NewRaceButton"));
    ASSERT_NE(NewRace, nullptr);
    EXPECT_TRUE(NewRace->isEnabled());

    SetupRaceDataIfRaceRunning(true);
    EXPECT_FALSE(NewRace->isEnabled());

    RaceRunningState = RUNNING_NOTHING;
    SetupRaceDataIfRaceRunning(false);
    EXPECT_TRUE(NewRace->isEnabled());

    delete SetupMeetingsForm.data();
    QCoreApplication::processEvents();
}

}  // namespace
