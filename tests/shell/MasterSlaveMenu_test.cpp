#include "shell/ToolsMenuCommands.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvDialogs.h"
#include "model/GlobalData.h"
#include "model/RaceClassTable.h"
#include "model/Preferences.h"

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
    TRecordedCalls Recorded;
    SendRaceResultsToSlaveClick();
    ASSERT_EQ(Recorded.Count(QStringLiteral("AdjustRaceResults")), 1);
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("AdjustRaceResults")).value(0),
              (QStringList{QStringLiteral("/data/Meeting"), QStringLiteral("S")}));
    EXPECT_TRUE(Dialogs.Texts().isEmpty());
}

} // namespace
