#include "kit/tvDateTime.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/GlobalData.h"
#include "decoder/DecoderState.h"
#include "progression/CrashState.h"
#include "progression/GridMethods.h"
#include "progression/SaveUntilWritten.h"
#include "kit/tvDialogs.h"
#include "support/FailingFolder.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QLocale>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

#include <sys/stat.h>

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
    // What the log was told of the refusals while ReadCrashState read the file, and Then (the
    // refused grid's fit check) did.
    QString LoggedReading(TCrashState& State, const std::function<void()>& Then = {})
    {
        const QString Log = Path(QStringLiteral("reading.log"));
        QFile::remove(Log);
        LoggingInitialise(Log);
        State = ReadCrashState(FileName());
        LogCrashStateRefusals(State);
        if (Then)
            Then();
        LoggingClose(QStringLiteral("read"));
        return QString::fromLatin1(ReadFileBytes(GetLogFileName()));
    }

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

// Every line refused while the file is read is told in the log with what was refused, quoted at
// a bounded length, and the race is taken up without it.
TEST_F(CrashStateTest, EachLineRefusedWhileReadIsLoggedWithWhatWasRefused)
{
    const QByteArray Race = "ER\r\n36000123\r\n736856\r\n7\r\n\r\n";
    const QByteArray LongName(5000, 'B');
    struct TCase {
        QByteArray File;
        QString Logged;
        QString Letters;
    };
    const TCase Cases[] = {
        {Race + "RollingStart=-5000\r\n", "RollingStart= line refused: \"-5000\", no time after the Start press", "ER"},
        {Race + "RollingStart=0\r\n", "RollingStart= line refused: \"0\", no time after the Start press", "ER"},
        {Race + "RollingStart=86400000\r\n", "RollingStart= line refused: \"86400000\", a day or more after the Start press", "ER"},
        {Race + "RollingStart=2147483647\r\n", "RollingStart= line refused: \"2147483647\", a day or more after the Start press", "ER"},
        {Race + "RollingStart=99999999999\r\n", "RollingStart= line refused: \"99999999999\", a day or more after the Start press", "ER"},
        {Race + "RollingStart=abc\r\n", "RollingStart= line refused: \"abc\", not a whole number of milliseconds", "ER"},
        {Race + "DecoderZero=soon,1\r\n", "DecoderZero= line refused: \"soon,1\", not whole numbers of microseconds", "ER"},
        {Race + "DecoderZero=1,2,3\r\n", "DecoderZero= line refused: \"1,2,3\", more than two clocks", "ER"},
        {Race + "RandomGrid=BUGGY,A,R,1,65536\r\n", "RandomGrid= line refused: a place past the last of any race: \"65536\"", "ER"},
        {Race + "RandomGrid=BUGGY,A,R,1,x2\r\n", "RandomGrid= line refused: a place that is no whole number: \"x2\"", "ER"},
        {"E\r\nRandomGrid=,A,R,1\r\n", "RandomGrid= line refused: \",A,R,1\" holds no class, group and method", "E"},
        {"E\r\nRandomGrid=" + LongName + ",A,R,1\r\n",
         "RandomGrid= line refused: the class name \"" + QString(80, u'B') + "...\" (5000 characters) is longer than any class's", "E"},
        {Race + "Lights=on\r\n", "line not known, passed over: \"Lights=on\"", "ER"},
        {"E\r\nRollingStart=5000\r\n", "line passed over, the file keeps no race: \"RollingStart=5000\"", "E"},
        {"ER\r\nnoon\r\n736856\r\n7\r\n", "race start time line refused: \"noon\", not a whole number from 0 to 86399999", "E"},
        {"ER\r\n36000123\r\n0\r\n7\r\n", "race start day line refused: \"0\", not a whole number from 1 to 2147483647", "E"},
        {"ER\r\n36000123\r\n736856\r\n65536\r\n", "overall race number line refused: \"65536\", not a whole number from 1 to 65535", "E"},
        {"ER\r\n36000123\r\n", "the file ends before its race start day", "E"},
        {"garbage\r\n", "state letters line refused: \"garbage\"", ""},
        // A line of 6 MB is more than any crash state holds: the file is refused before it is read.
        {Race + "RollingStart=" + QByteArray(6 * 1024 * 1024, '7') + "\r\n",
         QStringLiteral("file refused: %1 bytes, more than the 1,048,576 a crash state can hold").arg(QLocale(QLocale::English).toString(qint64(Race.size() + 13 + 6 * 1024 * 1024 + 2))), ""},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Logged.toStdString());
        WriteFileBytes(FileName(), Case.File);
        TCrashState State;
        const QString Log = LoggedReading(State);
        EXPECT_TRUE(Log.contains(QStringLiteral("ReadCrashState       : ") + Case.Logged)) << Log.right(600).toStdString();
        EXPECT_EQ(State.Letters, Case.Letters);
        EXPECT_EQ(State.RollingStartMs, 0);
        EXPECT_FALSE(State.RandomGrid.Kept);
        EXPECT_FALSE(State.DecoderZero.Kept);
        EXPECT_EQ(State.OverallRaceNumber, Case.Letters.contains(QLatin1Char('R')) ? 7 : 0);
        for (const QString& Line : Log.split(QLatin1Char('\n')))
            EXPECT_LT(Line.size(), 400) << "a bounded quote: " << Line.left(200).toStdString();
        EXPECT_FALSE(QFile::exists(FileName()));
    }

    // A mebibyte of bad lines: the first ones are told, the others counted in one line.
    QByteArray Many = Race;
    for (int i = 0; i < 90000; ++i)
        Many += "Lights=on\r\n";
    Many += "RollingStart=13445\r\n";
    WriteFileBytes(FileName(), Many);
    {
        TCrashState State;
        const QString Log = LoggedReading(State);
        EXPECT_EQ(Log.count(QStringLiteral("ReadCrashState       : line not known, passed over: \"Lights=on\"")), 20);
        EXPECT_TRUE(Log.contains(QStringLiteral("ReadCrashState       : 89980 more lines refused or passed over")))
            << Log.right(600).toStdString();
        EXPECT_EQ(State.Refused.size(), 21);
        EXPECT_EQ(State.Letters, QStringLiteral("ER"));
        EXPECT_EQ(State.RollingStartMs, 13445);
    }

    // A file that reads whole leaves the log alone.
    WriteFileBytes(FileName(), Race + "DecoderZero=500,0\r\nRollingStart=13445\r\nRandomGrid=BUGGY,A,R,2,1\r\n");
    TCrashState State;
    EXPECT_FALSE(LoggedReading(State).contains(QStringLiteral("ReadCrashState")));
    EXPECT_TRUE(State.Refused.isEmpty());
    EXPECT_EQ(State.RollingStartMs, 13445);
}

// A grid that the file may hold but that fits no grid of the settings is told by what does not
// fit: too many places, or a place past the last.
TEST_F(CrashStateTest, AGridThatDoesNotFitIsToldByWhatDoesNotFit)
{
    LivePreferences->MaximumCarsInRace = 10;
    const std::pair<QByteArray, QString> Cases[] = {
        {"1,2,3,4,5,6,7,8,9,65535", "a place of 65535 does not fit a grid of 10"},
        {"1,2,3,11", "a place of 11 does not fit a grid of 10"},
        {"1,2,3,4,5,6,7,8,9,10,1", "11 places do not fit a grid of 10"},
    };
    for (const auto& [Places, Logged] : Cases) {
        SCOPED_TRACE(Logged.toStdString());
        ForgetRandomGrid();
        WriteFileBytes(FileName(), "E\r\nRandomGrid=BUGGY,A,R," + Places + "\r\n");
        TCrashState State;
        const QString Log = LoggedReading(State, [&State] { TakeUpCrashStateRandomGrid(State); });
        EXPECT_TRUE(State.RandomGrid.Kept);
        EXPECT_FALSE(KeptRandomGrid().Kept);
        EXPECT_TRUE(Log.contains(QStringLiteral("ReadCrashState       : RandomGrid= line refused: ") + Logged)) << Log.toStdString();
    }
}

// A crash state far larger than any program writes, or a name that stands for a device or a FIFO,
// is refused before a byte of it is read (a read of it would take all memory or never end), is
// told in the log, and gives no letters; the restart goes on as after no crash state at all.
TEST_F(CrashStateTest, AFileNoRunCouldWriteIsRefusedBeforeItIsRead)
{
    const QString Fifo = Path(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
    struct TCase {
        const char* Name;
        std::function<void()> Make;
        QString Logged;
    };
    const QString Name = FileName();
    const TCase Cases[] = {
        {"a gigabyte",
         [&Name] {
             WriteFileBytes(Name, "ER\r\n36000123\r\n736856\r\n7\r\n\r\n");
             QFile File(Name);
             ASSERT_TRUE(File.resize(qint64(1) << 30));
         },
         "file refused: 1,073,741,824 bytes, more than the 1,048,576 a crash state can hold"},
        {"one byte past a mebibyte",
         [&Name] { WriteFileBytes(Name, "E\r\n" + QByteArray(1024 * 1024 - 2, '\n')); },
         "file refused: 1,048,577 bytes, more than the 1,048,576 a crash state can hold"},
        {"a link to /dev/zero", [&Name] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Name)); },
         "file refused: not a regular file but a character device"},
        {"a link to a FIFO", [&Name, &Fifo] { ASSERT_TRUE(QFile::link(Fifo, Name)); },
         "file refused: not a regular file but a FIFO"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Case.Make();
        TCrashState State;
        const QString Log = LoggedReading(State);
        EXPECT_TRUE(Log.contains(QStringLiteral("ReadCrashState       : ") + Case.Logged)) << Log.right(600).toStdString();
        EXPECT_TRUE(State.Letters.isEmpty());
        EXPECT_TRUE(State.Damaged);
        EXPECT_FALSE(QFileInfo::exists(Name) || QFileInfo(Name).isSymLink()) << "consumed as any crash state";
    }
    EXPECT_TRUE(QFileInfo(Fifo).exists()) << "only the link went";

    // Read without consuming it (a program stopped from outside left it): it stays where it was.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Name));
    const TCrashState Left = ReadCrashState(Name, false);
    EXPECT_TRUE(Left.Letters.isEmpty());
    EXPECT_EQ(Left.Refused, QStringList{QStringLiteral("file refused: not a regular file but a character device")});
    EXPECT_TRUE(QFileInfo(Name).isSymLink());
    QFile::remove(Name);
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

namespace {

// The boot folder stops taking writes while a race runs, in each way a disk does.
class CrashStateWriteFailureTest : public CrashStateTest, public ::testing::WithParamInterface<TWriteFault> {};

} // namespace

TEST_P(CrashStateWriteFailureTest, AFailureIsToldOnceWithItsReasonAndAgainOnlyAfterAWrite)
{
    TFailingFolder Disk(BootFolder, GetParam());
    if (!Disk.Unavailable().isEmpty())
        GTEST_SKIP() << Disk.Unavailable().toStdString();
    TScriptedDialogs Told;
    MeetingDataLoaded = true;
    RaceRunningState = RUNNING_RACE;
    RaceStartTime = TTimeStamp{36000123, 736856};
    OverallRaceNumber = 7;
    WriteCrashState();
    const QByteArray Before = ReadFileBytes(FileName());
    Disk.Fail();
    // Written at every change while the race runs: the first failure is told, in a box that
    // leaves the race running; the next ones are not.
    for (int Change = 0; Change < 3; ++Change)
        WriteCrashState();
    const QString Text = "Unable to save the crash-restart state to: " + FileName() + "\r\n" + Disk.Reason()
                         + "\r\nUntil it can be saved, a race or practice interrupted by a crash cannot be taken up again.";
    EXPECT_EQ(Told.Texts(), QStringList{Text});
    EXPECT_EQ(Told.Count(TDialogKind::Display), 1);
    EXPECT_EQ(ReadFileBytes(FileName()), Before) << "the state written before stays";

    // Written again once the disk takes writes; a later failure is told again.
    Disk.Heal();
    RaceRunningState = RUNNING_RACE_FINISHED;
    WriteCrashState();
    EXPECT_EQ(ReadFileBytes(FileName()), "E\r\n");
    Disk.Fail();
    WriteCrashState();
    EXPECT_EQ(Told.Texts(), (QStringList{Text, Text}));
    Disk.Heal();
    WriteCrashState();
    RaceRunningState = RUNNING_NOTHING;
    MeetingDataLoaded = false;
}

// A race closed whose result is not written yet is still running for a restart.
TEST_F(CrashStateTest, ASessionWaitingForItsFileIsStillRunningForARestart)
{
    const TKeptValue<TRaceRunningState> Awaiting(SessionAwaitingSave);
    MeetingDataLoaded = true;
    RaceStartTime = TTimeStamp{36000123, 736856};
    OverallRaceNumber = 7;
    RaceRunningState = RUNNING_RACE_FINISHED;
    SessionAwaitingSave = RUNNING_RACE;
    WriteCrashState();
    EXPECT_EQ(ReadCrashState(FileName()).Letters, "ER");
    RaceRunningState = RUNNING_NOTHING;
    SessionAwaitingSave = RUNNING_OPEN_PRACTICE;
    WriteCrashState();
    EXPECT_EQ(ReadCrashState(FileName()).Letters, "EP");
    SessionAwaitingSave = RUNNING_NOTHING;
    WriteCrashState();
    EXPECT_EQ(ReadCrashState(FileName()).Letters, "E");
    MeetingDataLoaded = false;
}

INSTANTIATE_TEST_SUITE_P(EveryWayADiskFails, CrashStateWriteFailureTest, EveryWriteFault, TWriteFaultTestName());
