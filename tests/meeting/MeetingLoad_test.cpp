#include "meeting/MeetingLoad.h"

#include "model/DataAreaTest.h"
#include "model/EntriesFile.h"
#include "model/GlobalData.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class TMeetingLoadTest : public TDataAreaTest {
protected:
    void SetUp() override
    {
        TDataAreaTest::SetUp();
        // What the meeting in memory held before the load.
        RaceData->Name.SetValue(1, QStringLiteral("Earlier"));
        OverallRaceNumber = 4;
    }
};

TEST_F(TMeetingLoadTest, TheEntriesAreReadAndTheNextRaceIsTheFirst)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVEX_TEST_FIXTURES "/entries/TwoRowMeeting.dat"), EntriesFileName(SaveDirectory)));
    LoadMeetingData(false);
    EXPECT_TRUE(MeetingDataLoaded);
    EXPECT_NE(RaceData->Name.GetValue(1), QStringLiteral("Earlier"));
    EXPECT_FALSE(RaceData->Name.GetValue(1).isEmpty());
    EXPECT_EQ(OverallRaceNumber, 1);
    EXPECT_GE(MainScreenUpdates, 1);
    // The wait box while it loads.
    EXPECT_EQ(Dialogs.Count(TDialogKind::Lock), 1);
}

TEST_F(TMeetingLoadTest, AFolderWithoutEntriesStartsANewMeetingUnlessQuiet)
{
    const QString NotFound = QStringLiteral("No entry file found in:\r\n") + SaveDirectory;
    LoadMeetingData(true);
    EXPECT_FALSE(StatusLines.contains(NotFound));
    EXPECT_EQ(RaceData->Name.GetValue(1), QStringLiteral("Earlier"));
    EXPECT_EQ(OverallRaceNumber, 4);
    EXPECT_EQ(Dialogs.Count(TDialogKind::Lock), 0);

    LoadMeetingData(false);
    EXPECT_TRUE(StatusLines.contains(NotFound));
    EXPECT_FALSE(MeetingDataLoaded);
    EXPECT_TRUE(RaceData->Name.GetValue(1).isEmpty());
    EXPECT_EQ(OverallRaceNumber, 1);
    EXPECT_EQ(Dialogs.Count(TDialogKind::Lock), 1);
}

} // namespace
