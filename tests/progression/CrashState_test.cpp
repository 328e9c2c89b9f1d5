#include "kit/tvDateTime.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/GlobalData.h"
#include "progression/CrashState.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class CrashStateTest : public TTempAreaTest {
protected:
    void SetUp() override
    {
        TTempAreaTest::SetUp();
        FOldBootFolder = BootFolder;
        BootFolder = Path(QStringLiteral("boot"));
        QDir().mkpath(BootFolder);
        CreateGlobalData();
    }
    void TearDown() override
    {
        FreeGlobalData();
        BootFolder = FOldBootFolder;
        TTempAreaTest::TearDown();
    }
    QString FileName() const { return CrashStateFileName(); }

private:
    QString FOldBootFolder;
};

TEST_F(CrashStateTest, FileNameCarriesTheVersion)
{
    EXPECT_EQ(FileName(), JoinPath(BootFolder, QStringLiteral("CrashState") + ExeVersion));
}

TEST_F(CrashStateTest, WrittenAsTheStateStandsAndReadBackOnce)
{
    struct TCase {
        bool Meeting;
        TRaceRunningState Running;
        QByteArray File;
        QString Letters;
    };
    const TCase Cases[] = {
        {false, RUNNING_NOTHING, "\r\n", ""},
        {true, RUNNING_NOTHING, "E\r\n", "E"},
        {false, RUNNING_OPEN_PRACTICE, "P\r\n", "P"},
        {true, RUNNING_OPEN_PRACTICE, "EP\r\n", "EP"},
        {true, RUNNING_CONTROLLED_PRACTICE, "E\r\n", "E"},
        {true, RUNNING_RACE, "ER\r\n36000123\r\n736856\r\n7\r\n\r\n", "ER"},
        {false, RUNNING_RACE, "R\r\n36000123\r\n736856\r\n7\r\n\r\n", "R"},
    };
    for (const TCase& Case : Cases) {
        MeetingDataLoaded = Case.Meeting;
        RaceRunningState = Case.Running;
        RaceStartTime = TTimeStamp{36000123, 736856};
        OverallRaceNumber = 7;
        WriteCrashState();
        EXPECT_EQ(ReadFileBytes(FileName()), Case.File) << Case.Letters.toStdString();

        const TCrashState State = ReadCrashState(FileName());
        EXPECT_EQ(State.Letters, Case.Letters);
        EXPECT_FALSE(State.Damaged);
        if (Case.Letters.contains(QLatin1Char('R'))) {
            EXPECT_EQ(State.RaceStartTime.Time, 36000123);
            EXPECT_EQ(State.RaceStartTime.Date, 736856);
            EXPECT_EQ(State.OverallRaceNumber, 7);
        }
        EXPECT_FALSE(QFile::exists(FileName())) << "the reader deletes the file";
    }
    const TCrashState None = ReadCrashState(FileName());
    EXPECT_TRUE(None.Letters.isEmpty());
    EXPECT_FALSE(None.Damaged);
}

TEST_F(CrashStateTest, ARaceStartIsWrittenAsTimeOfDayAndDayNumber)
{
    MeetingDataLoaded = true;
    RaceRunningState = RUNNING_RACE;
    RaceStartTime = DateTimeToTimeStamp(QDateTime(QDate(2018, 6, 3), QTime(14, 5, 0, 0)));
    OverallRaceNumber = 7;
    WriteCrashState();
    EXPECT_EQ(ReadFileBytes(FileName()), QByteArray("ER\r\n50700000\r\n736848\r\n7\r\n\r\n"));

    // Results open, controlled practice, after-race tasks: only the meeting is told.
    for (const TRaceRunningState State : {RUNNING_RACE_FINISHED, RUNNING_CONTROLLED_PRACTICE, RUNNING_RESULTS_CLOSED}) {
        RaceRunningState = State;
        WriteCrashState();
        EXPECT_EQ(ReadFileBytes(FileName()), QByteArray("E\r\n")) << int(State);
    }
    MeetingDataLoaded = false;
    RaceRunningState = RUNNING_NOTHING;
    WriteCrashState();
    EXPECT_EQ(ReadFileBytes(FileName()), QByteArray("\r\n"));
}

TEST_F(CrashStateTest, BadFilesAreIgnoredAndDeleted)
{
    struct TCase {
        QByteArray File;
        QString Letters;  // what may still be taken up
    };
    const TCase Cases[] = {
        {QByteArray("\x00\xff\x13garbage\r\n1\r\n", 13), ""},
        {"RE\r\n1\r\n2\r\n3\r\n", ""},           // letters out of order
        {"EX\r\n", ""},
        {"ER\r\n", "E"},                          // the race lines are missing
        {"ER\r\nnoon\r\n736856\r\n7\r\n", "E"},
        {"ER\r\n36000123\r\n736856\r\n0\r\n", "E"},  // no race 0
        {"R\r\n99999999\r\n736856\r\n7\r\n", ""},    // past midnight
    };
    for (const TCase& Case : Cases) {
        WriteFileBytes(FileName(), Case.File);
        const TCrashState State = ReadCrashState(FileName());
        EXPECT_TRUE(State.Damaged) << Case.File.toStdString();
        EXPECT_EQ(State.Letters, Case.Letters) << Case.File.toStdString();
        EXPECT_EQ(State.OverallRaceNumber, 0);
        EXPECT_FALSE(QFile::exists(FileName()));
    }
}

TEST_F(CrashStateTest, NoBootFolderNoFile)
{
    BootFolder.clear();
    MeetingDataLoaded = true;
    WriteCrashState();
    EXPECT_FALSE(QFile::exists(QStringLiteral("CrashState") + ExeVersion));
}

} // namespace
