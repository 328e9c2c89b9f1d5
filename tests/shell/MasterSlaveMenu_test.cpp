/*
 * Calls the master/slave menu routines directly under each role and checks what the user gets.
 * With the role off or set to slave, all six must stop at one message and record no call. As
 * master, sending race results must open the adjust screen with its send button showing and the
 * driver list hidden. The fixture makes the global data before each test and frees it afterwards,
 * so a role set in one test is not carried on.
 */
#include "shell/ToolsMenuCommands.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvDialogs.h"
#include "model/GlobalData.h"
#include "model/RaceClassTable.h"
#include "model/Preferences.h"
#include "resultswindow/AdjustResultsForm.h"
#include "support/TestSupport.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class MasterSlaveMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateGlobalData();
        MeetingDataLoaded = true;
        RaceData->Name.SetValue(1, QStringLiteral("Buggy 2WD"));
        SaveDirectory = QStringLiteral("/data/Meeting");
        LivePreferences->OptionsMasterSlave = true;
    }
    void TearDown() override
    {
        MeetingDataLoaded = false;
        SaveDirectory.clear();
        FreeGlobalData();
    }
};

TEST_F(MasterSlaveMenu, EveryItemNeedsAMaster)
{
    const QList<void (*)()> Items = {RequestSlaveAcknowledgmentClick, StartRaceOnSlaveClick,
                                     SendPreferencesToSlaveClick,     SendEntriesToSlaveClick,
                                     SendRaceResultsToSlaveClick,     RecoverRaceResultsFromSlaveClick};
    for (const int Option : {MASTER_SLAVE_OFF, MASTER_SLAVE_SLAVE}) {
        LivePreferences->MasterSlaveOption = Option;
        for (const auto Item : Items) {
            // Made anew on each of the 12 passes (2 roles × 6 items), so the single text and the
            // empty call list belong to this item alone.
            TScriptedDialogs Dialogs;
            TRecordedCalls Recorded;
            Item();
            ASSERT_EQ(Dialogs.Texts().size(), 1);
            EXPECT_TRUE(Dialogs.Texts().constFirst().contains(
                QStringLiteral("Computer must be set as Master under Master/Slave to use this option.")));
            EXPECT_TRUE(Recorded.Routines().isEmpty());
        }
    }
}

TEST_F(MasterSlaveMenu, SendRaceResultsOpensTheAdjustScreenForSending)
{
    LivePreferences->MasterSlaveOption = MASTER_SLAVE_MASTER;
    TScriptedDialogs Dialogs;
    QString Folder;
    bool SendOnly = false;
    // Set up before the click, because the form is examined while it is shown; the findings go
    // into locals for checking after Cancel.
    RunOnShownDialog([&](TCustomDialogForm* Dialog) {
        auto* Form = qobject_cast<TWhatAdjustResultsForm*>(Dialog);
        ASSERT_NE(Form, nullptr);
        Folder = Form->ResultsDirectory;
        const auto* Send = Form->findChild<QPushButton*>(QStringLiteral("SendToSlaveButton"));
        const auto* Drivers = Form->findChild<QWidget*>(QStringLiteral("ListBoxDriver"));
        // A missing button or list also leaves this false, so the check below fails instead of a
        // null pointer being followed.
        SendOnly = Send != nullptr && !Send->isHidden() && Drivers != nullptr && Drivers->isHidden();
        Form->CancelButton->click();
    });
    SendRaceResultsToSlaveClick();
    EXPECT_EQ(Folder, QStringLiteral("/data/Meeting"));
    EXPECT_TRUE(SendOnly);
    EXPECT_TRUE(Dialogs.Texts().isEmpty());
}

} // namespace
