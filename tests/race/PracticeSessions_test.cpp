/*
 * Exercises practice sessions from the start to the printout: crossings go into the running race,
 * SavePracticeSession writes them out, LoadPracticeSession reads a file back or merges it into a
 * race already loaded, and PrintPracticeSession lists the cars with their best laps. The session
 * file links these steps: a version line, a session line, then two lines a car, the second holding
 * its crossings in seconds and closed by -1. The fixture works in a temporary meeting folder and
 * records dialogs, notices, status lines and print calls for the tests to compare. Further tests
 * cover the session chooser, refused starts and failing disks.
 */
#include "race/PracticeSessions.h"

#include "decoder/TransponderTest.h"
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvClock.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "kit/tvSpeech.h"
#include "kit/tvStringGrid.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "output/ColumnWidths.h"
#include "output/PrintJob.h"
#include "output/PrintSettings.h"
#include "race/CloseRace.h"
#include "race/LapRegistration.h"
#include "race/RaceSession.h"
#include "race/PracticeSessionForm.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"
#include "progression/CrashState.h"
#include "support/FailingFolder.h"
#include "support/RecordingPrintJob.h"
#include "support/TestSupport.h"

#include "RaceScreenTest.h"
#include "RecordingRaceView.h"

#include <QCheckBox>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

// Readable failures.
static void PrintTo(const QString& Text, std::ostream* Out) { *Out << '"' << Text.toStdString() << '"'; }
// Stands outside the unnamed namespace because gtest finds PrintTo through the namespace of the
// argument's type.
static void PrintTo(const TPracticeSessionEntry& Entry, std::ostream* Out)
{
    *Out << '{' << Entry.Text.toStdString() << " | " << Entry.FileName.toStdString() << '}';
}

namespace {

// The two parts of the program version; joined by a point they make 9.5.3, the first line of a
// session file.
const QString Version = QStringLiteral("9.5");
const QString Release = QStringLiteral("3");

// A meeting folder in a temporary data area; laps keyed in; status-bar lines and the main
// window's practice controls recorded.
class PracticeSessionsTest : public TRaceScreenTest {
protected:
    void SetUp() override
    {
        TRaceScreenTest::SetUp();
        SaveDirectory = Path(QStringLiteral("meeting"));
        QDir().mkpath(SaveDirectory);
        TPreferences& P = *LivePreferences;
        P.MaximumCarsInRace = 6;
        P.RaceInputMethod = QLatin1Char('K');
        P.CallLapDiscarded = false;
        // The number of laps in the best run; it is the 2 in the printed heading "Best Lap(s):
        // (2)" and in the grid's "Best 2".
        P.PracticeSortLapsNo = 2;
        FStatusBar.emplace(StatusBarMessageRoutine, [this](const QString& Text, const QString&) { StatusLines.append(Text); });
        FPracticeControls.emplace(PracticeStartControls, [this](bool Enabled) { PracticeControls.append(Enabled); });
    }
    void TearDown() override
    {
        // The seams hold lambdas that write to this object's lists, so they go before the rest is
        // taken down. TransponderTestState is global and has to be 0 again, or the next test could
        // not start a practice.
        FPracticeControls.reset();
        FStatusBar.reset();
        SoundFree();
        TransponderTestState = 0;
        TRaceScreenTest::TearDown();
    }

    static QString Folder() { return JoinPath(SaveDirectory, QStringLiteral("Practice Sessions")); }
    static QString InFolder(const QString& Name) { return JoinPath(Folder(), Name); }
    static void WriteSession(const QString& Name, const QStringList& Lines)
    {
        // The folder is made here and not in SetUp, because some tests check that a practice which
        // saved nothing left no folder behind.
        QDir().mkpath(Folder());
        WriteCrLfLines(InFolder(Name), Lines);
    }
    static TResizeRunRaceDriver& Cars(TResizeRunRace& Race) { return *Race.Drivers[0]; }
    static TResizeRunRaceDriver& Running() { return *CurrentRunRace->Drivers[0]; }
    // Row Car of Race from column 0 to its first 0.
    static QList<int32_t> Times(TResizeRunRace& Race, int Car)
    {
        // The loop stops at a 0 and not at a negative time, so the end markers are part of the
        // result: one run of two crossings gives three values, the last -1.
        QList<int32_t> Row;
        for (int Column = 0; Cars(Race).RaceTimes.GetValue(Car, Column) != 0; ++Column)
            Row.append(Cars(Race).RaceTimes.GetValue(Car, Column));
        return Row;
    }
    // Puts passing times (ms) into car Car of the race screen's race.
    static void SetRunningCar(int Car, const QString& Name, int32_t Transponder, const QList<int32_t>& Passings)
    {
        // Fills the tables without a passing, so laps are not counted and bests are not worked
        // out; a test that needs them sets LapsDone and BestLap itself.
        Running().Name.SetValue(Car, Name);
        Running().AMBrc.SetValue(Car, Transponder);
        Running().PracticeClass.SetValue(Car, QStringLiteral("Buggy"));
        for (int Column = 0; Column < Passings.size(); ++Column)
            Running().RaceTimes.SetValue(Car, Column, Passings[Column]);
    }
    void StartScreen(QChar Kind)
    {
        RunRaceInitLoad();
        RunRaceStart(Kind, 0);
        MinimumLapTime = 0;
    }
    void Key(int Car, int64_t Elapsed)
    {
        // The crossing's time is taken from RaceElap, so it has to be set before the passing.
        CurrentRunRace->RaceElap = Elapsed;
        RaceSession().Passing(Car, 0, 0, 0, QLatin1Char(' '), 0, 0, 0, 0);
    }

    const TScopedTestClock Clock{QDateTime(QDate(2018, 6, 3), QTime(14, 5))};
    const TScopedProgramVersion ProgramVersion{Version, Release};
    TRecordedCalls Recorded;
    QStringList StatusLines;
    QList<bool> PracticeControls;

private:
    // Optional, so that the seams can be put in during SetUp and taken out during TearDown instead
    // of living as long as the object.
    std::optional<TScopedSeam<TStatusBarMessageRoutine>> FStatusBar;
    std::optional<TScopedSeam<TRaceStartControlsRoutine>> FPracticeControls;
};

TEST(PracticeTimeTextTest, ThreeDecimalsWithAPointAlways)
{
    struct TCase {
        int64_t Ms;
        const char* Text;
    };
    const TCase Cases[] = {{10000, "10.000"}, {42500, "42.500"}, {74250, "74.250"}, {-1000, "-1.000"},
                           {12345678, "12345.678"}, {1, "0.001"}, {86399999, "86399.999"}};
    const QLocale Old;
    // German writes a decimal comma. The text must keep its point, because in a session file the
    // comma separates one time from the next.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const TCase& Case : Cases)
        EXPECT_EQ(PracticeTimeText(Case.Ms), QString::fromLatin1(Case.Text)) << Case.Ms;
    QLocale::setDefault(Old);
}

// The session is written under a German locale and read back under the old one. Car 3 is the last
// with a name, so cars 1 to 3 are written and car 4 is left out although it has a number. A car
// without crossings still gets its two lines, the second holding just the end marker, so the lines
// stay in pairs.
TEST_F(PracticeSessionsTest, TheFileHoldsEachCarUpToTheLastNamedOneAndReadsBack)
{
    LivePreferences->RaceInputMethod = QLatin1Char('4');
    const QLocale Old;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TResizeRunRace Race;
    TResizeRunRaceDriver& D = Cars(Race);
    D.Name.SetValue(1, QStringLiteral("Alice Brown"));
    D.AMBrc.SetValue(1, 1234567);
    D.AMBrcCarId.SetValue(1, 3);
    D.PracticeClass.SetValue(1, QStringLiteral("Buggy"));
    for (int Column = 0; Column < 3; ++Column)
        D.RaceTimes.SetValue(1, Column, QList<int32_t>{10000, 42500, 74250}[Column]);
    // A car that has not passed yet, and a long session.
    D.Name.SetValue(2, QStringLiteral("Carl Dunn"));
    D.Name.SetValue(3, QStringLiteral("Eve Ford"));
    D.AMBrc.SetValue(3, 77);
    D.RaceTimes.SetValue(3, 0, 12345678);
    D.AMBrc.SetValue(4, 99);  // no name: not written
    const QString File = InFolder(QStringLiteral("Practice Session01.dat"));
    // Input method 4 adds the car id to the number, as in 1234567-3; a car with neither is written
    // 0-0. With method K, in the controlled practice test below, the number stands alone. Names
    // with a space come out in quotes, and a plain Buggy does not.
    WritePracticeSessionFile(File, Race, {QStringLiteral("Stock Buggy"), QStringLiteral("2")}, QLatin1Char('4'));
    QLocale::setDefault(Old);

    EXPECT_EQ(ReadCrLfLines(File),
              (QStringList{"9.5.3", "\"Stock Buggy\",2", "\"Alice Brown\",1234567-3,Buggy", "10.000,42.500,74.250,-1.000",
                           "\"Carl Dunn\",0-0,", "-1.000", "\"Eve Ford\",77-0,", "12345.678,-1.000"}));

    TResizeRunRace Read;
    // The first flag merges the file into what the race already holds, the second looks the cars
    // up in the entries again; here both are off. The class written from PracticeClass comes back
    // in Club.
    ASSERT_TRUE(LoadPracticeSession(Read, File, false, false));
    EXPECT_EQ(Read.Name, QStringLiteral("Stock Buggy"));
    EXPECT_EQ(Read.RndNo, 2);
    EXPECT_EQ(Cars(Read).Name.GetLength(), 3);
    EXPECT_EQ(Cars(Read).AMBrc.GetValue(1), 1234567);
    EXPECT_EQ(Cars(Read).AMBrcCarId.GetValue(1), 3);
    EXPECT_EQ(Cars(Read).Club.GetValue(1), QStringLiteral("Buggy"));
    EXPECT_EQ(Times(Read, 1), (QList<int32_t>{10000, 42500, 74250, -1}));
    // The first crossing starts the timing; the laps are 32.500 and 31.750.
    EXPECT_EQ(Cars(Read).BestLap.GetValue(1), 31750);
    EXPECT_EQ(Cars(Read).BestLapNo.GetValue(1), 2);
    EXPECT_EQ(Cars(Read).BestLapsConsecutive.GetValue(1), 64250);
    EXPECT_EQ(Times(Read, 2), (QList<int32_t>{-1}));
    EXPECT_EQ(Cars(Read).BestLap.GetValue(2), NO_LAP_TIME);
    EXPECT_EQ(Times(Read, 3), (QList<int32_t>{12345678, -1}));
}

// A decimal comma is read when the item is in quotes: "10,5" gives 10500. Carl's x ends his row
// after two crossings, and the 40.0 behind it is not taken, yet Eve's line after it reads in full.
// Dan's 9999999.5 seconds would be 9999999500 ms, above the 2147483647 an int32_t can hold.
TEST_F(PracticeSessionsTest, TimesWithACommaAndBadInputRead)
{
    WriteSession(QStringLiteral("Practice Session01.dat"),
                 {"9.5.3", "Buggy,1", "Alice,11,Buggy", "\"10,5\",\"40,25\",\"70,0\",-1", "Carl,12,Buggy",
                  "10.0,20.0,x,40.0,-1", "Eve,13,Buggy", "5.0,9.0,-1", "Dan,14,Buggy", "5.0,9999999.5,-1"});
    TResizeRunRace Race;
    ASSERT_TRUE(LoadPracticeSession(Race, InFolder(QStringLiteral("Practice Session01.dat")), false, false));
    EXPECT_EQ(Times(Race, 1), (QList<int32_t>{10500, 40250, 70000, -1}));
    // A damaged item ends that car's times only.
    EXPECT_EQ(Times(Race, 2), (QList<int32_t>{10000, 20000, -1}));
    EXPECT_EQ(Times(Race, 3), (QList<int32_t>{5000, 9000, -1}));
    // A time too large for milliseconds is damaged too; the message is shown once a file.
    EXPECT_EQ(Times(Race, 4), (QList<int32_t>{5000, -1}));
    // Carl's and Dan's lines are both damaged, yet one error is shown.
    ASSERT_EQ(Dialogs.Count(TDialogKind::Error), 1);
    EXPECT_TRUE(Dialogs.Texts().first().contains(InFolder(QStringLiteral("Practice Session01.dat"))));

    TResizeRunRace Missing;
    // A load that is not a merge empties the race even when the file cannot be opened, so the old
    // name must be gone.
    Cars(Missing).Name.SetValue(1, QStringLiteral("Left over"));
    EXPECT_FALSE(LoadPracticeSession(Missing, InFolder(QStringLiteral("Practice Session09.dat")), false, false));
    EXPECT_EQ(Dialogs.Texts().last(),
              QStringLiteral("Error opening practice session: \r\n") + InFolder(QStringLiteral("Practice Session09.dat")));
    EXPECT_EQ(Cars(Missing).Name.GetLength(), 0);
}

// A merge finds a car by its number: Alice, 500, is row 1 in session 1 and gets the crossings of
// session 2 added behind her end marker, although she is second in that file. Number 0 matches
// nobody, so Keyed Two gets a new row, the fourth.
TEST_F(PracticeSessionsTest, MergedRunsStaySeparateAndKeepTheLowerBest)
{
    // Practice laps of 30 s and 28 s, then 25 s and 26 s, then a slow run of 40 s laps.
    WriteSession(QStringLiteral("Practice Session01.dat"),
                 {"9.5.3", "Buggy,1", "Alice,500,Buggy", "10,40,68,-1", "\"Keyed One\",0,Buggy", "5,15,-1", "Late,600,Buggy", "-1"});
    WriteSession(QStringLiteral("Practice Session02.dat"),
                 {"9.5.3", "Buggy,2", "\"Keyed Two\",0,Buggy", "7,17,-1", "Alice,500,Buggy", "100,125,151,-1", "Late,600,Buggy",
                  "5,10,-1"});
    WriteSession(QStringLiteral("Practice Session03.dat"), {"9.5.3", "Buggy,3", "Alice,500,Buggy", "200,240,280,320,-1"});
    TResizeRunRace Race;
    ASSERT_TRUE(LoadPracticeSession(Race, InFolder(QStringLiteral("Practice Session01.dat")), false, false));
    EXPECT_EQ(Cars(Race).BestLapsNonConsecutive.GetValue(1), 58000);
    ASSERT_TRUE(LoadPracticeSession(Race, InFolder(QStringLiteral("Practice Session02.dat")), true, false));
    EXPECT_EQ(Times(Race, 1), (QList<int32_t>{10000, 40000, 68000, -1, 100000, 125000, 151000, -1}));
    EXPECT_EQ(Cars(Race).BestLap.GetValue(1), 25000);
    // 25 and 26 seconds from the second run beat 30 and 28 from the first, 51000 against 58000.
    // The gap from 68000 to 100000 is no lap, since an end marker lies between.
    EXPECT_EQ(Cars(Race).BestLapsNonConsecutive.GetValue(1), 51000);
    EXPECT_EQ(Cars(Race).BestLapsConsecutive.GetValue(1), 51000);
    // Two keyed-in cars, both numbered 0, stay apart.
    EXPECT_EQ(Cars(Race).Name.GetValue(2), QStringLiteral("Keyed One"));
    EXPECT_EQ(Cars(Race).Name.GetValue(4), QStringLiteral("Keyed Two"));
    EXPECT_EQ(Times(Race, 4), (QList<int32_t>{7000, 17000, -1}));
    // A car without passings in the first session: its first run starts the row.
    EXPECT_EQ(Times(Race, 3), (QList<int32_t>{5000, 10000, -1}));
    // The round is that of the session merged last.
    EXPECT_EQ(Race.RndNo, 2);

    ASSERT_TRUE(LoadPracticeSession(Race, InFolder(QStringLiteral("Practice Session03.dat")), true, false));
    EXPECT_EQ(Times(Race, 1),
              (QList<int32_t>{10000, 40000, 68000, -1, 100000, 125000, 151000, -1, 200000, 240000, 280000, 320000, -1}));
    // The third run's best pair is 80 seconds, so the bests of the second run stay.
    EXPECT_EQ(Cars(Race).BestLapsNonConsecutive.GetValue(1), 51000);
    EXPECT_EQ(Cars(Race).BestLapsConsecutive.GetValue(1), 51000);
    EXPECT_EQ(Cars(Race).BestLap.GetValue(1), 25000);
}

// Number 4242 is given to an entry of class row 2, and the file holds it without a name or class.
// The rescan fills in both and reports the car in notice 19, while 999, which no entry has, is not
// mentioned. When no car of a file is found, as in the second one, notice 41 comes instead.
TEST_F(PracticeSessionsTest, ARescanNamesCarsFromTheEntries)
{
    RaceEntries->AMBrc.SetValue(2, 1, 4242);  // Gus Hall, Truggy
    LivePreferences->RaceInputMethod = QLatin1Char('N');
    WriteSession(QStringLiteral("Practice Session01.dat"), {"9.5.3", "Buggy,1", ",4242,", "10,20,-1", "Nobody,999,", "-1"});
    TResizeRunRace Race;
    ASSERT_TRUE(LoadPracticeSession(Race, InFolder(QStringLiteral("Practice Session01.dat")), false, true));
    EXPECT_EQ(Cars(Race).Name.GetValue(1), QStringLiteral("Gus Hall"));
    EXPECT_EQ(Cars(Race).Club.GetValue(1), QStringLiteral("Truggy"));
    EXPECT_EQ(NoticeNumbers(), std::vector<int>{19});
    EXPECT_EQ(Notices.front().second, QStringLiteral("\r\nGus Hall in Truggy"));

    Notices.clear();
    WriteSession(QStringLiteral("Practice Session02.dat"), {"9.5.3", "Buggy,1", "Nobody,999,", "-1"});
    ASSERT_TRUE(LoadPracticeSession(Race, InFolder(QStringLiteral("Practice Session02.dat")), false, true));
    EXPECT_EQ(NoticeNumbers(), std::vector<int>{41});
}

// Every fifth passing, counted over all cars, writes an interim file ending in .int; the .dat file
// appears with the final save. The cars take turns, so car 1 crosses at 1, 3, 5, 7 and 9 seconds.
TEST_F(PracticeSessionsTest, AControlledPracticeSavesEveryFifthPassingAndAtTheClose)
{
    LivePreferences->SavePracticeSessionsEvery = 5;
    RaceData->ControlPractice.SetValue(1, true);
    RaceData->DefaultHeatTime.SetValue(1, 4);
    RaceData->RacesInControlPractice.SetValue(1, 1, true);
    StartPracticeSession(false);
    ASSERT_EQ(RaceRunningState, RUNNING_CONTROLLED_PRACTICE);
    // The start turns the main window's practice controls off, once.
    EXPECT_EQ(PracticeControls, QList<bool>{false});
    MinimumLapTime = 0;
    const QString Interim = InFolder(QStringLiteral("Practice Session01.int"));
    const QString Final = InFolder(QStringLiteral("Practice Session01.dat"));
    for (int Passing = 1; Passing <= 10; ++Passing) {
        // Odd passings go to car 1 and even ones to car 2: 2 - 3 % 2 is 1, and 2 - 4 % 2 is 2.
        Key(2 - Passing % 2, 1000 * Passing);
        if (Passing == 4) {
            EXPECT_FALSE(QFile::exists(Interim));
        }
        if (Passing == 5) {
            ASSERT_TRUE(QFile::exists(Interim));
            // Two heading lines and two for each of the class's three cars, the one that has not
            // crossed included.
            EXPECT_EQ(ReadCrLfLines(Interim).size(), 2 + 2 * 3);
            // Removed so that the later checks mean something: no file after passing 9 and one
            // after passing 10 show a second write at ten.
            QFile::remove(Interim);
        }
        if (Passing == 9) {
            EXPECT_FALSE(QFile::exists(Interim));
        }
    }
    ASSERT_TRUE(QFile::exists(Interim));
    EXPECT_FALSE(QFile::exists(Final));
    const QStringList Lines = ReadCrLfLines(Interim);
    EXPECT_EQ(Lines.mid(0, 4), (QStringList{"9.5.3", "Buggy,1", "\"Alice Brown\",0,Buggy", "1.000,3.000,5.000,7.000,9.000,-1.000"}));
    // The first flag asks for the final file, the second says the practice is a controlled one.
    // The save number, 1, is the 01 in the file name.
    EXPECT_TRUE(SavePracticeSession(true, true));
    EXPECT_TRUE(QFile::exists(Final));
    EXPECT_EQ(PracticeSaveNumber, 1);
}

TEST_F(PracticeSessionsTest, TheCloseWritesTheFinalFileAndTurnsThePracticeControlsBackOn)
{
    // With a save each hundredth passing, two passings write nothing, so the file found at the end
    // comes from the close alone.
    LivePreferences->SavePracticeSessionsEvery = 100;
    RaceData->ControlPractice.SetValue(1, true);
    RaceData->RacesInControlPractice.SetValue(1, 1, true);
    StartPracticeSession(false);
    ASSERT_EQ(RaceRunningState, RUNNING_CONTROLLED_PRACTICE);
    MinimumLapTime = 0;
    Key(1, 1000);
    Key(1, 2000);
    EXPECT_FALSE(QDir(Folder()).exists());
    // The close waits through this routine. Handling the pending events instead of sleeping lets
    // the close go on without real time passing.
    const TScopedSeam<TRaceCloseWaitRoutine> Wait(RaceCloseWait, [](int) { QCoreApplication::processEvents(); });
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    CheckCloseRace(CLOSE_FORCE_FINISH);
    EXPECT_TRUE(QFile::exists(InFolder(QStringLiteral("Practice Session01.dat"))));
    EXPECT_FALSE(QFile::exists(InFolder(QStringLiteral("Practice Session01.int"))));
    EXPECT_EQ(PracticeControls, (QList<bool>{false, true}));
}

// A plain file has the practice folder's name, so the folder cannot be made and each of the three
// passings fails to save. Three crossings still give two laps, and the message comes once in the
// dialogs and once in the status bar.
TEST_F(PracticeSessionsTest, AFailedSaveIsShownOnceAndThePassingsGoOn)
{
    LivePreferences->SavePracticeSessionsEvery = 1;
    LivePreferences->PracticeSearchEntries = false;
    // A file where the practice folder belongs.
    WriteFileBytes(Folder(), QByteArray("in the way"));
    StartPracticeSession(true);
    ASSERT_EQ(RaceRunningState, RUNNING_OPEN_PRACTICE);
    ASSERT_TRUE(RaceRun.PracticeResultsSaved);
    MinimumLapTime = 0;
    Running().Name.SetValue(1, QStringLiteral("Alice Brown"));
    Running().CarWithDriver.SetValue(1, QLatin1Char('T'));
    for (int Passing = 1; Passing <= 3; ++Passing)
        Key(1, 1000 * Passing);
    EXPECT_EQ(Running().LapsDone.GetValue(1), 2);
    // Told once, with the system's reason, in a box that leaves the session running.
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 0);
    ASSERT_EQ(Dialogs.Count(TDialogKind::Display), 1);
    const QString Text = QStringLiteral("Unable to save practice session to: ")
        + InFolder(PracticeSessionsMain + QLatin1Char(' ') + RaceRun.PracticeSessionStamp + PracticeSessionsExt) + QStringLiteral("\r\n");
    EXPECT_TRUE(Dialogs.Texts().last().startsWith(Text)) << qPrintable(Dialogs.Texts().last());
    EXPECT_TRUE(Dialogs.Texts().last().endsWith(PracticeSaveFailedText));
    EXPECT_EQ(StatusLines.filter(Text).size(), 1);
}

TEST_F(PracticeSessionsTest, AnOpenPracticeWritesUnderItsStamp)
{
    LivePreferences->SavePracticeSessionsEvery = 1;
    StartPracticeSession(true);
    ASSERT_EQ(RaceRunningState, RUNNING_OPEN_PRACTICE);
    EXPECT_EQ(CurrentRaceTime, 0);
    // The stamp is built from the test clock, 14:05 on 3 June 2018. It is part of the file name,
    // and the time has a space where a colon would not be allowed in a Windows file name.
    EXPECT_EQ(RaceRun.PracticeSessionStamp, QStringLiteral("2018 Jun 03 at 14 05"));
    SetRunningCar(1, QStringLiteral("Alice Brown"), 500, {10000, 42500});
    EXPECT_TRUE(SavePracticeSession(false, false));
    const QString File = InFolder(QStringLiteral("Practice Session 2018 Jun 03 at 14 05.dat"));
    // The version line is skipped. The session line of an open practice holds the stamp and no
    // round.
    EXPECT_EQ(ReadCrLfLines(File).mid(1),
              (QStringList{"\"2018 Jun 03 at 14 05\"", "\"Alice Brown\",500,Buggy", "10.000,42.500,-1.000"}));
}

// Rental practice needs no meeting: none is loaded, yet no question is asked and the results count
// as saved. The file goes to a folder below VersionDataArea and not below SaveDirectory, so that
// global is pointed at the temporary folder and put back at the end.
TEST_F(PracticeSessionsTest, AGoKartRentalSessionGoesToTheDataArea)
{
    const QString OldArea = VersionDataArea;
    VersionDataArea = Path(QStringLiteral("data"));
    LivePreferences->OptionsGoKartRental = true;
    MeetingDataLoaded = false;
    StartPracticeSession(true);
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
    ASSERT_EQ(RaceRunningState, RUNNING_OPEN_PRACTICE);
    EXPECT_TRUE(SavePracticeSession(true, false));
    EXPECT_TRUE(QFile::exists(JoinPath(Path(QStringLiteral("data")),
                                       QStringLiteral("Go Kart Rentals/Practice Session 2018 Jun 03 at 14 05.dat"))));
    VersionDataArea = OldArea;
}

// Goes through the starts that open no form, then through a practice without a meeting. The first
// two starts each give one message, for a running race and for an open transponder test.
TEST_F(PracticeSessionsTest, StartRefusalsAndAnOpenPracticeWithoutAMeeting)
{
    RaceRunningState = RUNNING_RACE;
    StartPracticeSession(true);
    TransponderTestState = 2;
    RaceRunningState = RUNNING_NOTHING;
    StartPracticeSession(true);
    EXPECT_EQ(Dialogs.Texts(), (QStringList{"Unable to start Practice\r\nA race is running",
                                            "Unable to start a practice session.\r\nA transponder Test screen is open"}));
    EXPECT_TRUE(RunRaceForm.isNull());
    TransponderTestState = 0;

    // No meeting: "Do not start", then "Start with no lap results saved".
    RaceData->Name.SetValue(1, QString());
    Dialogs.Answer(TDialogAnswer::Button(2), QStringLiteral("no lap results will be saved"));
    StartPracticeSession(true);
    EXPECT_TRUE(RunRaceForm.isNull());
    Dialogs.Answer(TDialogAnswer::Button(1), QStringLiteral("no lap results will be saved"));
    StartPracticeSession(true);
    ASSERT_FALSE(RunRaceForm.isNull());
    EXPECT_EQ(RaceRunningState, RUNNING_OPEN_PRACTICE);
    EXPECT_FALSE(RaceRun.PracticeResultsSaved);
    EXPECT_EQ(Dialogs.Requests().last().Caption, QStringLiteral("Start Open Practice"));
    EXPECT_EQ(Dialogs.Requests().last().Items, (QStringList{"Start with no lap results saved", "Do not start"}));
    // Passings of an unsaved practice write nothing.
    LivePreferences->SavePracticeSessionsEvery = 1;
    // The practice is already running, so the setting is put into RacePreferences as well as
    // LivePreferences. Two passings would then write a file if results were being saved.
    RacePreferences->SavePracticeSessionsEvery = 1;
    MinimumLapTime = 0;
    Running().Name.SetValue(1, QStringLiteral("Alice Brown"));
    Running().CarWithDriver.SetValue(1, QLatin1Char('T'));
    Key(1, 1000);
    Key(1, 2000);
    EXPECT_FALSE(QDir(Folder()).exists());
    // A second start brings the running practice forward.
    const int Asked = int(Dialogs.Requests().size());
    StartPracticeSession(true);
    EXPECT_EQ(int(Dialogs.Requests().size()), Asked);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('\n')).toStdString();
}

// Sessions with a number are listed by that number, though 02 is written before 01 here, and the
// text is made of number, class and round. A session with a stamp is listed by its file name, and
// the interim .int file is left out.
TEST_F(PracticeSessionsTest, TheChooserListsTheSessionsAndTheRunningOneFirst)
{
    RaceData->Name.SetValue(3, QStringLiteral("Practice"));
    RaceData->ControlPractice.SetValue(3, true);
    RaceEntries->AMBrc.SetValue(1, 1, 501);
    WriteSession(QStringLiteral("Practice Session02.dat"), {"9.5.3", "Truggy,1", "Gus Hall,600,Truggy", "-1"});
    WriteSession(QStringLiteral("Practice Session01.dat"), {"9.5.3", "Buggy,1", "Alice Brown,501,Buggy", "-1"});
    WriteSession(QStringLiteral("Practice Session 2018 May 1 at 10 00.dat"), {"9.5.3", "2018 May 1 at 10 00", "-1"});
    WriteSession(QStringLiteral("Practice Session03.int"), {"9.5.3", "Buggy,1"});
    EXPECT_EQ(PracticeSessionEntries(QStringLiteral("M")),
              (QList<TPracticeSessionEntry>{{"01: Buggy Qualifier: 1", "Practice Session01.dat"},
                                            {"02: Truggy Qualifier: 1", "Practice Session02.dat"},
                                            {"Practice Session 2018 May 1 at 10 00.dat",
                                             "Practice Session 2018 May 1 at 10 00.dat"}}));

    StartPracticeSession(true);
    SetRunningCar(1, QStringLiteral("Alice Brown"), 501, {10000, 42500});
    ASSERT_TRUE(SavePracticeSession(true, false));
    const QList<TPracticeSessionEntry> Entries = PracticeSessionEntries(QStringLiteral("MCBU"));
    // Four entries and not five: the file just saved for the running practice is not listed beside
    // it. The running one stands first as Current Session, with an empty file name.
    ASSERT_EQ(Entries.size(), 4);
    EXPECT_EQ(Entries[0], (TPracticeSessionEntry{"Current Session", QString()}));
    EXPECT_EQ(Entries[3].FileName, QStringLiteral("Practice Session 2018 May 1 at 10 00.dat"));

    // All classes come first, then each class, then each driver with number and class. Row 3 is a
    // practice and not a class of cars, so it does not appear.
    EXPECT_EQ(PracticeDriverEntries(),
              (QList<TPracticeDriverEntry>{{"All Classes", QString(), 0},
                                           {"Buggy", "Buggy", 0},
                                           {"Truggy", "Truggy", 0},
                                           {"Alice Brown 501 Buggy", "Buggy", 501},
                                           {"Carl Dunn 0 Buggy", "Buggy", 0},
                                           {"Eve Ford 0 Buggy", "Buggy", 0},
                                           {"Gus Hall 0 Truggy", "Truggy", 0}}));

    // The handler has to be set before the chooser opens, since WhatPracticeSession does not
    // return until the dialog is closed.
    RunOnModalDialog([](TCustomDialogForm* Dialog) {
        auto* Form = qobject_cast<TPracticeSessionForm*>(Dialog);
        ASSERT_NE(Form, nullptr);
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("Practice Sessions"));
        EXPECT_TRUE(Form->RescanCheckBox->isVisibleTo(Form));
        EXPECT_FALSE(Form->DriverListBox->isVisibleTo(Form));
        Form->SessionListBox->item(0)->setSelected(true);
        Form->SessionListBox->item(2)->setSelected(true);
        Form->OKButton->click();
    });
    const TPracticeChoice Choice = WhatPracticeSession(QStringLiteral("MRU"));
    EXPECT_EQ(Choice.Files, (QStringList{"Current Session", "Practice Session02.dat"}));
    // The handler does not touch the rescan box, so this is how it stands when the dialog opens
    // with the letter R.
    EXPECT_TRUE(Choice.Rescan);
    EXPECT_FALSE(Choice.AllLaps);
}

// The chooser is one of the race's questions: a recording operator answers it and no window
// opens; its answer is what the print takes, and no answer prints nothing.
TEST_F(PracticeSessionsTest, TheChooserIsAskedThroughTheRacesQuestions)
{
    WriteSession(QStringLiteral("Practice Session01.dat"), {"9.5.3", "Buggy,1", "-1"});
    WriteSession(QStringLiteral("Practice Session02.dat"), {"9.5.3", "Buggy,1", "-1"});
    TRecordingRaceView Operator;
    TPracticeChoice Second;
    Second.Files = {QStringLiteral("Practice Session02.dat")};
    Second.AllLaps = true;
    // One answer for two questions: the direct call takes it, and the print further down gets
    // none, which ends in notice 40 with no print job begun.
    Operator.PracticeAnswers = {Second};
    const TScopedSeam<TRaceQuestions*> Asked(RaceQuestions, &Operator);

    const TPracticeChoice Choice = WhatPracticeSession(QStringLiteral("MB"));
    ASSERT_EQ(Operator.Questions.size(), 1);
    EXPECT_EQ(Operator.Questions[0].Kind, TRaceQuestionAsked::PracticeSessions);
    EXPECT_EQ(Operator.Questions[0].Buttons, QStringLiteral("MB"));
    QStringList Listed;
    for (const TPracticeSessionEntry& Entry : PracticeSessionEntries(QStringLiteral("MB")))
        Listed.append(Entry.Text);
    EXPECT_EQ(Listed.size(), 2);
    // The operator is shown the same texts as the chooser's list, one to a line.
    EXPECT_EQ(Operator.Questions[0].Text, Listed.join(QLatin1Char('\n')));
    EXPECT_EQ(Choice.Files, Second.Files);
    EXPECT_TRUE(Choice.AllLaps);

    Recorded.Clear();
    PrintPracticeSession(QChar(PRACTICE_PRINT_CHOOSE), 0);
    EXPECT_EQ(Operator.Questions.size(), 2);
    EXPECT_EQ(NoticeNumbers(), std::vector<int>{40});
    EXPECT_EQ(Recorded.Count(QStringLiteral("PrintSystemCreate")), 0);
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

// Without files there is nothing to choose from, so no dialog handler is set for the first print.
// With a file the dialog opens and is cancelled. Both ways end in notice 40 and start no print
// job.
TEST_F(PracticeSessionsTest, NoFilesNoDialogAndNothingChosenGivesMessage40)
{
    EXPECT_TRUE(WhatPracticeSession(QStringLiteral("MR")).Files.isEmpty());
    Recorded.Clear();
    PrintPracticeSession(QChar(PRACTICE_PRINT_CHOOSE), 0);
    EXPECT_EQ(NoticeNumbers(), std::vector<int>{40});
    EXPECT_EQ(Recorded.Count(QStringLiteral("PrintSystemCreate")), 0);

    Notices.clear();
    WriteSession(QStringLiteral("Practice Session01.dat"), {"9.5.3", "Buggy,1", "-1"});
    RunOnModalDialog([](TCustomDialogForm* Dialog) { Dialog->CancelButton->click(); });
    PrintPracticeSession(QChar(PRACTICE_PRINT_CHOOSE), 0);
    EXPECT_EQ(NoticeNumbers(), std::vector<int>{40});
    EXPECT_EQ(Recorded.Count(QStringLiteral("PrintSystemCreate")), 0);
}

// The texts printed, one line a row of "column:text" items.
QStringList PrintedLines(const TRecordedCalls& Recorded)
{
    QStringList Lines;
    QString Line;
    // Each recorded Print call holds its column first and its text third. A row is added when its
    // new line comes, and a page-break hint adds nothing to it.
    for (const QStringList& Call : Recorded.Arguments(QStringLiteral("Print"))) {
        const int Column = Call[0].toInt();
        if (Column == PRINT_NEW_LINE) {
            Lines.append(Line);
            Line.clear();
        } else if (Column != PRINT_PAGE_BREAK_HINT) {
            Line += (Line.isEmpty() ? QString() : QStringLiteral(" | ")) + Call[0] + QLatin1Char(':') + Call[2].trimmed();
        }
    }
    return Lines;
}

// Where the printout's columns start: each after the widest of the texts of the one before it, in
// the detail font, and a gap of two cells.
QList<int> ColumnStarts(const QList<QStringList>& Columns)
{
    // The list comes back one longer than Columns, since each column given sets the start of the
    // next. Widths of 13 and 14 cells would give 0, 15 and 31.
    QList<int> Starts = {0};
    for (const QStringList& Texts : Columns)
        Starts << Starts.last() + PrintedTextsCells(Texts, QLatin1Char('D')) + 2;
    return Starts;
}

// A best-lap cell as printed: right-aligned in twelve characters.
QString BestCell(const char* Text) { return QString::fromLatin1(Text).rightJustified(12); }

// The print for class row 1 merges both saved sessions and lists the Buggy cars. Slow has laps of
// 40 seconds in the first session and 10 in the second, so its best two are 20 seconds and it
// comes before Fast with 40. Other is a Truggy and is left out, and Idle, without a lap, comes
// last.
TEST_F(PracticeSessionsTest, PrintingOneClassOrderedByTheBestRun)
{
    WriteSession(QStringLiteral("Practice Session01.dat"),
                 {"9.5.3", "Buggy,1", "Slow,11,Buggy", "10,50,90,130,-1", "Fast,12,Buggy", "10,30,50,70,-1",
                  "Other,13,Truggy", "10,20,30,-1", "Idle,14,Buggy", "-1"});
    WriteSession(QStringLiteral("Practice Session02.dat"), {"9.5.3", "Buggy,2", "Slow,11,Buggy", "200,210,220,-1"});
    PrintPracticeSession(QChar(PRACTICE_PRINT_CLASS), 1);
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")), (QList<QStringList>{{"Practice Session", "P", "Practice Session", "False"}}));
    // Each inner list holds a heading and the cells below it. The last column is not given, as
    // nothing is placed after it.
    const QList<int> S = ColumnStarts({{"Driver's Name", "Slow", "Fast", "Idle"},
                                       {"MyLaps Number", "11", "12", "14"},
                                       {"Class", "Buggy", "Buggy", "Buggy"},
                                       {"Best Lap", BestCell("10.000"), BestCell("20.000"), BestCell("None")}});
    const QString Row = QStringLiteral("0:%1 | %2:%3 | %4:%5 | %6:%7 | %8:%9");
    const auto Line = [&S, &Row](const QString& A, const QString& B, const QString& C, const QString& D, const QString& E) {
        return Row.arg(A).arg(S[1]).arg(B).arg(S[2]).arg(C).arg(S[3]).arg(D).arg(S[4]).arg(E);
    };
    EXPECT_EQ(PrintedLines(Recorded).join(QLatin1Char('\n')).toStdString(),
              (QStringList{"998:Includes data from session: Buggy Round 1", "998:Includes data from session: Buggy Round 2",
                           Line("Driver's Name", "MyLaps Number", "Class", "Best Lap", "Best Lap(s): (2)"),
                           Line("Slow", "11", "Buggy", "10.000", "20.000"), Line("Fast", "12", "Buggy", "20.000", "40.000"),
                           Line("Idle", "14", "Buggy", "None", "None")})
                  .join(QLatin1Char('\n'))
                  .toStdString());
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrinterClose")), (QList<QStringList>{{"True"}}));
}

// On the page the session's line stands above the column headings, not over them.
TEST_F(PracticeSessionsTest, TheSessionLineStandsAboveTheColumnHeadingsOnThePage)
{
    // The page is read back with pdftotext, so the test is skipped on a machine without it.
    if (!PdfReaderInstalled())
        GTEST_SKIP() << "pdftotext is not installed";
    const TScopedPdfReports Reports(JoinPath(SaveDirectory, QStringLiteral("Reports")));
    WriteSession(QStringLiteral("Practice Session01.dat"), {"9.5.3", "Buggy,0", "Alice,11,Buggy", "10,40,68,-1"});
    PrintPracticeSession(QChar(PRACTICE_PRINT_CLASS), 1);
    const QList<TPdfWord> Words = PdfWords(Reports.WrittenPdf());
    const auto Find = [&Words](const QString& Text) { return PdfWordNamed(Words, Text); };
    const TPdfWord Session = Find(QStringLiteral("Includes"));
    for (const char* Heading : {"Name", "MyLaps", "Class"}) {
        const TPdfWord Column = Find(QString::fromLatin1(Heading));
        // Heights on the page count downwards, so a line standing above another ends at a smaller
        // value than the other begins with.
        EXPECT_LE(Session.YMax, Column.YMin) << Heading << ": the session line ends at " << Session.YMax
                                              << ", the heading begins at " << Column.YMin;
    }
}

TEST_F(PracticeSessionsTest, PrintingTheRunningSessionWithAllLaps)
{
    // The saved session is there because the running one is offered only beside a saved one. It is
    // not chosen, so its car must not show up in the printout.
    WriteSession(QStringLiteral("Practice Session01.dat"), {"9.5.3", "Buggy,1", "Saved,700,Buggy", "1,2,-1"});
    StartPracticeSession(true);
    SetRunningCar(1, QStringLiteral("Alice Brown"), 501, {10000, 42500, 74250});
    // SetRunningCar counts nothing, so the laps and the best lap are put in by hand. The best run
    // is not, and prints as None although the two laps are listed.
    Running().LapsDone.SetValue(1, 2);
    Running().BestLap.SetValue(1, 31750);
    Recorded.Clear();
    RunOnModalDialog([](TCustomDialogForm* Dialog) {
        auto* Form = qobject_cast<TPracticeSessionForm*>(Dialog);
        ASSERT_NE(Form, nullptr);
        ASSERT_EQ(Form->SessionListBox->item(0)->text(), QStringLiteral("Current Session"));
        Form->SessionListBox->item(0)->setSelected(true);
        Form->DriverListBox->setCurrentRow(1);  // Buggy
        Form->AllLapsRadioButton->setChecked(true);
        Form->OKButton->click();
    });
    PrintPracticeSession(QChar(PRACTICE_PRINT_CHOOSE), 0);
    const QStringList Lines = PrintedLines(Recorded);
    ASSERT_EQ(Lines.size(), 3);
    EXPECT_EQ(Lines[0], QStringLiteral("998:Includes data from currently running session"));
    const QList<int> S = ColumnStarts({{"Driver's Name", "Alice Brown"}, {"MyLaps Number", "501"}, {"Class", "Buggy"},
                                       {"Best Lap", BestCell("31.750")}, {"Best Lap(s): (2)", BestCell("None")}});
    EXPECT_TRUE(Lines[1].endsWith(QStringLiteral(" | %1:All Driver Laps").arg(S[5]))) << Lines[1].toStdString();
    // The single laps are worked out from the crossings: 42500 - 10000 and 74250 - 42500. They
    // stand ten cells apart, from the column of the All Driver Laps heading on.
    EXPECT_EQ(Lines[2].toStdString(), QStringLiteral("0:Alice Brown | %1:501 | %2:Buggy | %3:31.750 | %4:None | %5:32.500 | %6:31.750")
                                          .arg(S[1]).arg(S[2]).arg(S[3]).arg(S[4]).arg(S[5]).arg(S[5] + 10)
                                          .toStdString());
}

// PracticeSaveNumber picks the file, so 2 leads to Practice Session02.dat without a question. The
// job is named after the session in it, Buggy, and AutoPracticeAllLaps adds the laps of 30 and 28
// seconds behind the best ones.
TEST_F(PracticeSessionsTest, PrintingTheControlledPracticeJustSaved)
{
    LivePreferences->AutoPracticeAllLaps = true;
    PracticeSaveNumber = 2;
    WriteSession(QStringLiteral("Practice Session02.dat"), {"9.5.3", "Buggy,1", "Alice,11,Buggy", "10,40,68,-1"});
    PrintPracticeSession(QChar(PRACTICE_PRINT_SAVED), 0);
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")), (QList<QStringList>{{"Buggy", "P", "Buggy", "False"}}));
    const QStringList Lines = PrintedLines(Recorded);
    ASSERT_EQ(Lines.size(), 3);
    EXPECT_TRUE(Lines[1].endsWith(QStringLiteral("All Driver Laps"))) << Lines[1].toStdString();
    const QList<int> S = ColumnStarts({{"Driver's Name", "Alice"}, {"MyLaps Number", "11"}, {"Class", "Buggy"},
                                       {"Best Lap", BestCell("28.000")}, {"Best Lap(s): (2)", BestCell("58.000")}});
    EXPECT_TRUE(Lines[2].endsWith(QStringLiteral(" | %1:30.000 | %2:28.000").arg(S[5]).arg(S[5] + 10))) << Lines[2].toStdString();
}

// The lines printed for the one session listed first in the chooser, named Text, best laps only.
QStringList PrintChosenSession(TRecordedCalls& Recorded, const QString& Text)
{
    Recorded.Clear();
    RunOnModalDialog([Text](TCustomDialogForm* Dialog) {
        auto* Form = qobject_cast<TPracticeSessionForm*>(Dialog);
        ASSERT_NE(Form, nullptr);
        // Callers need a folder with a single session to offer; the running practice and its own
        // file count as one entry.
        ASSERT_EQ(Form->SessionListBox->count(), 1);
        ASSERT_EQ(Form->SessionListBox->item(0)->text(), Text);
        Form->SessionListBox->item(0)->setSelected(true);
        Form->OKButton->click();
    });
    PrintPracticeSession(QChar(PRACTICE_PRINT_CHOOSE), 0);
    return PrintedLines(Recorded);
}

// The best lap and the best two laps of a printed row, as printed.
QStringList PrintedBests(const QString& Line)
{
    // Cuts a row back into its items and drops the column number before the first colon. Later
    // colons stay, which the heading "Best Lap(s): (2)" needs. Items 3 and 4 follow name, number
    // and class.
    QStringList Items = Line.split(QStringLiteral(" | "));
    for (QString& Item : Items)
        Item = Item.section(QLatin1Char(':'), 1);
    return Items.mid(3, 2);
}

// One car's practice where the ways of counting used to part: its first lap is its best, a
// missed crossing makes one long lap, and its best two laps in a row hold the first lap while
// its two shortest do not lie together. The practice screen (laps typed on its grid), the
// running session printed and the session file printed after the close all show one best lap
// and one best run.
TEST_F(PracticeSessionsTest, TheScreenAndThePrintedSessionShowTheSameBestLaps)
{
    struct TCase {
        const char* Name;
        bool Consecutive;
        // The best run the class grid shows, in seconds. With consecutive laps it is 14.357 +
        // 16.195, otherwise the two shortest, 14.357 + 15.000. The preference changes this cell,
        // while the printouts show 30.552 in both cases.
        const char* GridBestRun;
    };
    const TCase Cases[] = {{"consecutive", true, "30.552"}, {"shortest two", false, "29.357"}};
    // Laps of 14.357, 16.195, 30.448 (a crossing missed), 15.000 and 16.500.
    const QList<int64_t> Crossings = {5000, 19357, 35552, 66000, 81000, 97500};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        LivePreferences->PracticeBestLapsConsecutive = Case.Consecutive;
        LivePreferences->PracticeShowFastestLap = true;
        LivePreferences->PracticeShowTempVoltage = false;
        // Saved on every lap: the chooser offers the running session only beside a saved one.
        LivePreferences->SavePracticeSessionsEvery = 1;
        // The second case must not find the session file of the first, or the chooser would have
        // two entries to offer.
        QDir(Folder()).removeRecursively();
        StartPracticeSession(true);
        ASSERT_EQ(RaceRunningState, RUNNING_OPEN_PRACTICE);
        ASSERT_TRUE(RunRaceForm);
        MinimumLapTime = 0;
        Running().Name.SetValue(1, QStringLiteral("Alice Brown"));
        Running().AMBrc.SetValue(1, 501);
        Running().PracticeClass.SetValue(1, QStringLiteral("Buggy"));
        Running().CarWithDriver.SetValue(1, QLatin1Char('T'));
        RunRaceForm->show();
        const TTimeStamp Started = RaceStartTime;
        for (const int64_t At : Crossings) {
            // The clock is moved to the crossing and the form's timer routine is run by hand,
            // which brings the race time up to date. The key press then counts at exactly that
            // time, as it would for an operator at the race grid.
            AdvanceClockForTest(At - TimeStampDiff(Started, TimeStampNow()));
            RunRaceForm->RunRaceTimerTimer();
            ASSERT_EQ(CurrentRunRace->RaceElap, At);
            QTest::keyClick(RunRaceForm->RaceGrid(), RacePreferences->CarKey.GetValue(1).toLower().toLatin1());
        }
        ASSERT_EQ(Running().LapsDone.GetValue(1), 5);

        TtvStringGrid* const ClassGrid = RunRaceForm->PracticeClassGrid(0);
        ASSERT_NE(ClassGrid, nullptr);
        EXPECT_EQ(ClassGrid->Rows(0).mid(0, 6), (QStringList{"Pos", "Driver", "Laps", "Last", "Best 2", "Best Lap"}));
        EXPECT_EQ(ClassGrid->Rows(1).mid(0, 6),
                  (QStringList{"1", "Alice Brown", "5", "16.500", QString::fromLatin1(Case.GridBestRun), "14.357"}));
        // The each-lap grid's best is the best two in a row.
        EXPECT_EQ(RunRaceForm->EachLapGrid()->Cells(2, 1), QStringLiteral("16.500"));
        EXPECT_EQ(RunRaceForm->EachLapGrid()->Cells(3, 1), QStringLiteral("30.552"));
        EXPECT_EQ(Running().BestLapNo.GetValue(1), 1);
        EXPECT_EQ(Running().BestLapsConsecutive.GetValue(1), 30552);
        EXPECT_EQ(Running().BestLapsNonConsecutive.GetValue(1), 29357);

        // The running session printed.
        QStringList Lines = PrintChosenSession(Recorded, QStringLiteral("Current Session"));
        ASSERT_EQ(Lines.size(), 3);
        EXPECT_EQ(PrintedBests(Lines[1]), (QStringList{"Best Lap", "Best Lap(s): (2)"}));
        EXPECT_EQ(PrintedBests(Lines[2]), (QStringList{"14.357", "30.552"}));

        // The session closed, its file printed.
        {
            // The block puts the real wait routine back as soon as the close is done.
            const TScopedSeam<TRaceCloseWaitRoutine> Wait(RaceCloseWait, [](int) { QCoreApplication::processEvents(); });
            CheckCloseRace(CLOSE_FORCE_FINISH);
        }
        // The close has ended the running session, so the chooser now offers the saved file under
        // its own name and no longer as Current Session.
        const QString File = PracticeSessionsMain + QLatin1Char(' ') + RaceRun.PracticeSessionStamp + PracticeSessionsExt;
        ASSERT_TRUE(QFile::exists(InFolder(File))) << File.toStdString();
        Lines = PrintChosenSession(Recorded, File);
        ASSERT_EQ(Lines.size(), 3);
        EXPECT_EQ(PrintedBests(Lines[2]), (QStringList{"14.357", "30.552"}));
        // Both cases run in one test, so the form and the race state of the first are cleared
        // here; the next start then opens a new practice instead of bringing the old one forward.
        delete RunRaceForm.data();
        ResetRaceState();
    }
}

// Of the four rows ticked for the practice, 1 and 2 are sorted. Row 4 differs from row 1 just in
// case and a trailing space, so it is the same class, and row 5 is marked as a practice itself.
TEST_F(PracticeSessionsTest, AutoSortTakesEachClassOfTheRestrictedPracticeOnce)
{
    // Row 3 practises rows 1, 2 and 4; row 4 is the same class as row 1 and row 5 is a practice.
    RaceData->Name.SetValue(3, QStringLiteral("Practice"));
    RaceData->Name.SetValue(4, QStringLiteral("buggy "));
    RaceData->Name.SetValue(5, QStringLiteral("Other practice"));
    RaceData->ControlPractice.SetValue(3, true);
    RaceData->ControlPractice.SetValue(5, true);
    for (int Row : {1, 2, 4, 5})
        RaceData->RacesInControlPractice.SetValue(3, Row, true);
    // Race 3 of the overall order is made to point at class row 3, and OverallRaceNumber makes it
    // the race in hand; the sort finds the practice through these.
    OverallRaces->RacePointer.SetValue(3, 3);
    OverallRaceNumber = 3;
    PracticeSaveNumber = 1;
    // The rows whose drivers the heat sort gathers.
    const auto SortedRows = [this] {
        QStringList Rows;
        for (const QStringList& Call : Recorded.Arguments(QStringLiteral("GetDrivers")))
            Rows.append(Call.first());
        return Rows;
    };
    LivePreferences->AutoPracticeSort = false;
    AutoSortPracticeClasses();
    // Nothing is sorted while the preference is off. The same holds at the end, with the
    // preference on, once the practice is no longer restricted to its classes.
    EXPECT_TRUE(SortedRows().isEmpty());
    LivePreferences->AutoPracticeSort = true;
    AutoSortPracticeClasses();
    EXPECT_EQ(SortedRows(), (QStringList{"1", "2"}));
    Recorded.Clear();
    RaceData->RestrictControlPractice.SetValue(3, false);
    AutoSortPracticeClasses();
    EXPECT_TRUE(SortedRows().isEmpty());
}

TEST_F(PracticeSessionsTest, PictureOfTheChooser)
{
    const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_PRACTICE_CHOOSER");
    if (GrabFile.isEmpty())
        GTEST_SKIP() << "no picture asked for";
    WriteSession(QStringLiteral("Practice Session01.dat"), {"9.5.3", "Buggy,1", "-1"});
    WriteSession(QStringLiteral("Practice Session02.dat"), {"9.5.3", "Truggy,2", "-1"});
    TPracticeSessionForm Form(QStringLiteral("MCB"), PracticeSessionEntries(QStringLiteral("MCB")), PracticeDriverEntries());
    // The form lives on the stack, so it must not delete itself when it closes.
    Form.SetFreeOnClose(false);
    Form.show();
    QTest::qWait(300);
    EXPECT_TRUE(Form.grab().save(GrabFile));
}

// The practice folder stops taking writes while an open practice runs, in each way a disk does:
// every passing is counted, the failure is told once, and at the close the session is kept until
// its file is written.
class PracticeSessionsWriteFailureTest : public PracticeSessionsTest, public ::testing::WithParamInterface<TWriteFault> {};

// Two passings are saved while the disk works and four are made while it fails. The close then
// asks what to do, fails once more, and writes the file at the second try. The whole row is found
// in it, so the crossings made during the failure were kept in the race.
TEST_P(PracticeSessionsWriteFailureTest, ThePracticeGoesOnAndItsFileIsWrittenOnceTheDiskIsFreed)
{
    LivePreferences->SavePracticeSessionsEvery = 1;
    LivePreferences->PracticeSearchEntries = false;
    // The crash state ("EP") fits under the size limit; the practice file does not.
    TFailingFolder Disk(Folder(), GetParam(), 40);
    if (!Disk.Unavailable().isEmpty())
        GTEST_SKIP() << Disk.Unavailable().toStdString();
    // Called for each question about the failed save. The letter P has to be in the crash state as
    // long as the file is not written. The first button tries again: after question 1 the disk is
    // still failing, which brings question 2, and there the disk is healed before the answer.
    TFailedSaveAnswers Answers(QStringLiteral("Save Practice Session"), [&](const QString&, int Number) {
        EXPECT_TRUE(ReadCrashState(CrashStateFileName(), false).Letters.contains(QLatin1Char('P'))) << Number;
        if (Number == 2)
            Disk.Heal();
        return TDialogAnswer::Button(1);
    });
    StartPracticeSession(true);
    ASSERT_EQ(RaceRunningState, RUNNING_OPEN_PRACTICE);
    MinimumLapTime = 0;
    Running().Name.SetValue(1, QStringLiteral("Alice Brown"));
    Running().CarWithDriver.SetValue(1, QLatin1Char('T'));
    Key(1, 1000);
    Key(1, 2000);
    const QString File = InFolder(PracticeSessionsMain + QLatin1Char(' ') + RaceRun.PracticeSessionStamp + PracticeSessionsExt);
    // Shows that saving worked before the fault, so that what follows is due to the failing disk.
    // Value 3 is the fourth line, the crossings of the first car.
    ASSERT_EQ(ReadCrLfLines(File).value(3), QStringLiteral("1.000,2.000,-1.000"));

    Disk.Fail();
    for (int Passing = 3; Passing <= 6; ++Passing)
        Key(1, 1000 * Passing);
    EXPECT_EQ(Running().LapsDone.GetValue(1), 5);
    const QString Told = QStringLiteral("Unable to save practice session to: ") + File + QStringLiteral("\r\n") + Disk.Reason();
    // Four passings fail to save, and one message is shown for them, with the reason the system
    // gives for this kind of fault.
    EXPECT_EQ(Answers.OthersOf(TDialogKind::Display), QStringList{Told + PracticeSaveFailedText});
    EXPECT_TRUE(Answers.OthersOf(TDialogKind::Error).isEmpty());

    const TScopedSeam<TRaceCloseWaitRoutine> Wait(RaceCloseWait, [](int) { QCoreApplication::processEvents(); });
    CheckCloseRace(CLOSE_FORCE_FINISH);
    ASSERT_EQ(Answers.Questions.size(), 2);
    // The question begins with the same text as the message during the practice; what it adds
    // comes after a blank line.
    EXPECT_EQ(Answers.Questions[0].section(QStringLiteral("\r\n\r\n"), 0, 0), Told);
    EXPECT_EQ(ReadCrLfLines(File).value(3), QStringLiteral("1.000,2.000,3.000,4.000,5.000,6.000,-1.000"));
    // With the file written there is nothing left to recover, so the letter is gone from the crash
    // state.
    EXPECT_FALSE(ReadCrashState(CrashStateFileName(), false).Letters.contains(QLatin1Char('P')));
    EXPECT_EQ(RaceRunningState, RUNNING_NOTHING);
}

// Runs the test once for each fault in EveryWriteFault, with the fault as part of the test's name.
INSTANTIATE_TEST_SUITE_P(EveryWayADiskFails, PracticeSessionsWriteFailureTest, EveryWriteFault, TWriteFaultTestName());

}  // namespace
