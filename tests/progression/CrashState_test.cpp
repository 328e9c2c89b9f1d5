#include "kit/tvDateTime.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/GlobalData.h"
#include "decoder/DecoderState.h"
#include "progression/CrashState.h"
#include "progression/GridMethods.h"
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
        ForgetRandomGrid();
    }
    void TearDown() override
    {
        ForgetRandomGrid();
        RaceClockStartAfterDecoderZeroMs = 0;
        KeptRollingStartMs = 0;
        KeptDecoderZero = TKeptDecoderZero();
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

// What a restart needs besides the state: a rolling start's clock start (with a race) and the
// last random grid drawn (with any letters), each on a line after those an older program reads,
// read back and taken up as they were kept.
TEST_F(CrashStateTest, ARollingStartAndARandomGridAreKeptAfterTheStatesLines)
{
    TKeptRandomGrid Grid;
    Grid.Kept = true;
    Grid.ClassName = QStringLiteral("TOURING, GT 12");
    Grid.Group = QLatin1Char('B');
    Grid.Method = QLatin1Char('p');
    Grid.Places = {7, 2, 9, 1};
    TakeUpRandomGrid(Grid);
    ASSERT_EQ(KeptRandomGrid(), Grid);
    const QByteArray GridLine = "RandomGrid=\"TOURING, GT 12\",B,p,7,2,9,1\r\n";
    MeetingDataLoaded = true;
    RaceStartTime = TTimeStamp{36000123, 736856};
    OverallRaceNumber = 7;
    RaceClockStartAfterDecoderZeroMs = 13445;
    struct TCase {
        TRaceRunningState Running;
        QByteArray File;
    };
    const TCase Cases[] = {
        {RUNNING_NOTHING, "E\r\n" + GridLine},
        {RUNNING_RACE, "ER\r\n36000123\r\n736856\r\n7\r\n\r\nRollingStart=13445\r\n" + GridLine},
    };
    for (const TCase& Case : Cases) {
        RaceRunningState = Case.Running;
        WriteCrashState();
        EXPECT_EQ(ReadFileBytes(FileName()), Case.File);
        const TCrashState State = ReadCrashState(FileName());
        EXPECT_FALSE(State.Damaged);
        EXPECT_EQ(State.RandomGrid, Grid);
        const bool Race = Case.Running == RUNNING_RACE;
        EXPECT_EQ(State.RollingStartMs, Race ? 13445 : 0);

        ForgetRandomGrid();
        KeptRollingStartMs = 0;
        TakeUpCrashStateRace(State);
        TakeUpCrashStateRandomGrid(State);
        EXPECT_EQ(KeptRollingStartMs, Race ? 13445 : 0);
        EXPECT_EQ(KeptRandomGrid(), Grid);
        EXPECT_EQ(LastRandomGridClass, Grid.ClassName);
        EXPECT_EQ(LastRandomGridGroup, Grid.Group);
        EXPECT_EQ(LastRandomGridMethod, Grid.Method);
        EXPECT_EQ(CalculatedGrid.GetValue(3), 9);
        EXPECT_TRUE(TakeRandomGridTakenUp());
        EXPECT_FALSE(TakeRandomGridTakenUp()) << "once";
    }
    // Before a rolling start's clock starts, and without a random grid, neither line is written;
    // a line that does not read is left out and the rest is taken.
    RaceClockStartAfterDecoderZeroMs = 0;
    ForgetRandomGrid();
    WriteCrashState();
    EXPECT_EQ(ReadFileBytes(FileName()), QByteArray("ER\r\n36000123\r\n736856\r\n7\r\n\r\n"));
    WriteFileBytes(FileName(), "ER\r\n36000123\r\n736856\r\n7\r\n\r\nRollingStart=soon\r\nRandomGrid=,A,R,1\r\n");
    const TCrashState Bad = ReadCrashState(FileName());
    EXPECT_EQ(Bad.Letters, QStringLiteral("ER"));
    EXPECT_EQ(Bad.RollingStartMs, 0);
    EXPECT_FALSE(Bad.RandomGrid.Kept);
}

// A rolling start's clock starts at the first crossing after the Start press: a start a day or
// more after it is no race's, and the race is taken up without it; a random grid with more
// places than a race can have cars, or a place past them, is not kept.
TEST_F(CrashStateTest, ARollingStartOrARandomGridNoRaceCanHaveIsLeftOut)
{
    struct TCase {
        const char* Name;
        QByteArray Line;
        int32_t Rolling;
        bool GridKept;
    };
    const QByteArray Many = "RandomGrid=BUGGY,A,R," + QByteArray("1,").repeated(70000) + "1";
    const TCase Cases[] = {
        {"a rolling start within the day", "RollingStart=86399999", 86399999, false},
        {"a rolling start a day after", "RollingStart=86400000", 0, false},
        {"the largest rolling start", "RollingStart=2147483647", 0, false},
        {"past the largest number", "RollingStart=2147483648", 0, false},
        {"a grid of a race's most places", "RandomGrid=BUGGY,A,R,65535,1", 0, true},
        {"a place past any race's", "RandomGrid=BUGGY,A,R,65536,1", 0, false},
        {"the largest place", "RandomGrid=BUGGY,A,R,1,2147483647,2", 0, false},
        {"more places than any race's cars", Many, 0, false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        WriteFileBytes(FileName(), "ER\r\n36000123\r\n736856\r\n7\r\n\r\n" + Case.Line + "\r\n");
        const TCrashState State = ReadCrashState(FileName());
        EXPECT_EQ(State.Letters, QStringLiteral("ER")) << "the race is taken up all the same";
        EXPECT_EQ(State.OverallRaceNumber, 7);
        EXPECT_EQ(State.RollingStartMs, Case.Rolling);
        EXPECT_EQ(State.RandomGrid.Kept, Case.GridKept);
    }
    // A grid the file may hold, but with more places than the settings' cars in a race or a place
    // past them, is not taken up: the grid is drawn anew.
    LivePreferences->MaximumCarsInRace = 4;
    const std::pair<const char*, bool> Grids[] = {
        {"RandomGrid=BUGGY,A,R,1,2,3,4", true},
        {"RandomGrid=BUGGY,A,R,-1,2,2,4", true},
        {"RandomGrid=BUGGY,A,R,1,2,3,5", false},
        {"RandomGrid=BUGGY,A,R,1,2,3,4,0", false},
    };
    for (const auto& [Line, TakenUp] : Grids) {
        SCOPED_TRACE(Line);
        ForgetRandomGrid();
        WriteFileBytes(FileName(), QByteArray("E\r\n") + Line + "\r\n");
        const TCrashState State = ReadCrashState(FileName());
        ASSERT_TRUE(State.RandomGrid.Kept);
        TakeUpCrashStateRandomGrid(State);
        EXPECT_EQ(KeptRandomGrid().Kept, TakenUp);
        EXPECT_EQ(TakeRandomGridTakenUp(), TakenUp);
    }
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
