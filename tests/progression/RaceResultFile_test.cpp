/*
 * Saves a race to the text file that keeps its result, reads such files back, and checks that both
 * directions agree down to the single line. Most tests start from one small race set up in the
 * global tables, whose saved form is the fixture small_race.dat. Saving is judged by the file, by
 * the globals it updates (the last result file, the numbers, the personal bests) and by the calls
 * it makes to the outside. Reading is judged by the race object it fills and by the dialogs it
 * raises. Further tests feed the reader files of older versions, damaged files and missing ones.
 * Times are held in milliseconds and written as seconds with three decimals.
 */
#include "progression/RaceResultFile.h"

#include "decoder/DecoderState.h"
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvVersion.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/MeetingStateTest.h"
#include "model/Preferences.h"
#include "output/HTMLviaEmail.h"
#include "output/PrintSettings.h"
#include "model/WorkingTables.h"
#include "results/IndividualResults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>
#include <memory>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

// The fixture folder is set when the tests are built, so they can be run from any working
// directory.
QString RaceResultFileFixturePath(const QString& Name)
{
    return QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/") + Name;
}

// Gives each test a meeting folder to save into, the small race to save and a writer for hand-made
// files. Tests that only read a fixture can leave SetUpSmallRace out, but drivers' own entry data
// then has no table to come from.
class RaceResultFileTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        SaveDirectory = Path(QStringLiteral("meeting"));
        QDir().mkpath(SaveDirectory);
    }

    // The race of small_race.dat on the race screen: "Buggy" A in heat round 2, cars 1 and 3
    // entered and slot 2 blank, three passings.
    static void SetUpSmallRace()
    {
        RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
        RaceData->Group.SetValue(1, QLatin1Char('A'));
        RaceData->MinLap.SetValue(1, 5);
        RaceData->Phonetic.SetValue(1, QStringLiteral("Bug ee "));
        // The save finds its class by two steps: OverallRaceNumber picks the entry in
        // OverallRaces, and that entry's pointer gives the row in RaceData. Both must be set, or
        // the header has no class to name.
        OverallRaces->RacePointer.SetValue(1, 1);
        OverallRaces->RoundNo.SetValue(1, 2);
        OverallRaceNumber = 1;
        MeetingDataLoaded = true;
        LivePreferences->Lap1Min = 1.5;
        CurrentRaceTime = 300000;
        // 3 June, a day and month that differ, so a swap of the two would show in "14:05
        // 03/06/2018".
        RaceStartTime = DateTimeToTimeStamp(QDateTime(QDate(2018, 6, 3), QTime(14, 5)));
        SectorDecoderID = 2;

        RaceEntries->Name.SetValue(1, 1, QStringLiteral("Alice Brown"));
        RaceEntries->Club.SetValue(1, 1, QStringLiteral("Speedy"));
        RaceEntries->ID1.SetValue(1, 1, 12);
        RaceEntries->ID2.SetValue(1, 1, QLatin1Char('A'));
        // The trailing space is on purpose: the name reads back as "Carl Dunn", without it.
        RaceEntries->Name.SetValue(1, 3, QStringLiteral("Carl Dunn "));
        RaceEntries->FreqBand1.SetValue(1, 3, 0);
        RaceEntries->Frequencies.SetValue(1, 3, 1, QStringLiteral("Ch 5"));
        // Two laps in 41000 is a little better than the 42000 this race gives him, so that the
        // save must leave his personal best alone.
        RaceEntries->PbLaps.SetValue(1, 3, 2);
        RaceEntries->PbTime.SetValue(1, 3, 41000);

        TResizeRunRace& Race = *CurrentRunRace;
        Race.FinalsStart = 1;
        Race.Method = QLatin1Char('F');
        TResizeRunRaceDriver& Cars = *Race.Drivers[0];
        Cars.Name.SetValue(1, QStringLiteral("Alice Brown"));
        Cars.Name.SetValue(3, QStringLiteral("Carl Dunn"));
        // Times run from the start of the race and are not lap lengths; -1000 closes the list. The
        // laps are therefore 20500, 19750 and 19750.
        const int32_t Times1[] = {20500, 40250, 60000, -1000};
        for (int c = 0; c < 4; ++c)
            Cars.RaceTimes.SetValue(1, c + 1, Times1[c]);
        Cars.Grid2.SetValue(1, 1);
        Cars.LapsLed.SetValue(1, 3);
        Cars.LapsDone.SetValue(1, 3);
        Cars.FinalTime.SetValue(1, 60000);
        Cars.RaceTimes.SetValue(3, 1, 21000);
        Cars.RaceTimes.SetValue(3, 2, 42000);
        Cars.RaceTimes.SetValue(3, 3, -1000);
        // Sector times form a list of their own with its own closing -1000. In the file they
        // follow the lap times on the same line.
        Cars.SectorTimes.SetValue(3, 1, 10000);
        Cars.SectorTimes.SetValue(3, 2, -1000);
        Cars.Finished.SetValue(3, QLatin1Char('F'));
        // A lap and 2.5 seconds given by hand stay apart from the timed laps here. The reader adds
        // them: 2 laps in 42000 become 3 laps in 44500.
        Cars.ManualLaps.SetValue(3, 1);
        Cars.ManualTimes.SetValue(3, 2.5);
        Cars.StartTcar.SetValue(3, 1500);
        Cars.Grid2.SetValue(3, 2);
        Cars.LapsDone.SetValue(3, 2);
        Cars.FinalTime.SetValue(3, 42000);

        // NoPush is the number of passings; whatever the history holds beyond it is not part of
        // the race.
        Race.NoPush = 3;
        TResizeRunRaceHistory& H = Race.History;
        // The third passing belongs to no entered car. It has to survive the round trip as a
        // passing without a driver, not be dropped or given to somebody else.
        const int CarNo[] = {1, 3, 11};
        const char Status[] = {' ', ' ', '?'};
        const int TxNum[] = {1234567, 2345678, 0};
        for (int i = 1; i <= 3; ++i) {
            H.CarNo.SetValue(i, CarNo[i - 1]);
            H.Status.SetValue(i, QLatin1Char(Status[i - 1]));
            // Each column is worked out from the passing's number with another base, so a column
            // read from the wrong line cannot match: passing 2 has sequence 102, strength 81 and 6
            // hits.
            H.Sequence.SetValue(i, 100 + i);
            H.Strength.SetValue(i, 79 + i);
            H.Hits.SetValue(i, 4 + i);
            H.TxNum.SetValue(i, TxNum[i - 1]);
            H.AMBrcCarId.SetValue(i, i == 2 ? 7 : 0);
            H.Time.SetValue(i, 4000 + 1000 * i);
            H.DecoderID.SetValue(i, i == 3 ? 2 : 1);
        }
    }

    // Writes a result file of the given lines (CR LF ended) into the meeting folder.
    QString WriteResultFile(const QString& Name, const QStringList& Lines) const
    {
        const QString FileName = QDir(SaveDirectory).filePath(Name);
        WriteCrLfLines(FileName, Lines);
        return FileName;
    }

    // Catches the calls that leave the program. An empty Routines() shows that a save went no
    // further than its own file.
    TRecordedCalls Recorded;
    // The first line of a result file is the program's version. It is held fixed so that the
    // written file can equal the fixture in every line.
    const TScopedProgramVersion Version{QStringLiteral("2018.2"), QStringLiteral("19")};
};

TEST_F(RaceResultFileTest, SmallRaceIsWrittenLineByLineAsTheFixture)
{
    SetUpSmallRace();
    QString FileName;
    // With no race passed in, the race on the race screen is saved.
    ASSERT_TRUE(SaveRaceResults(nullptr, QChar(SAVE_AFTER_RACE), FileName));
    EXPECT_EQ(FileName, QDir(SaveDirectory).filePath(QStringLiteral("Race Result01.dat")));
    EXPECT_EQ(LastResultFile, FileName);
    EXPECT_EQ(ResultSaveNumber, 1);
    const QStringList Expected = ReadCrLfLines(RaceResultFileFixturePath(QStringLiteral("small_race.dat")));
    const QStringList Written = ReadCrLfLines(FileName);
    // The sizes must agree first, since the loop reads both lists by the same index. Comparing
    // line by line names the line that differs.
    ASSERT_EQ(Written.size(), Expected.size());
    for (int i = 0; i < Expected.size(); ++i)
        EXPECT_EQ(Written[i], Expected[i]) << "line " << i + 1;
    // The start time is also stored in the race itself, where a later resave takes it from.
    EXPECT_EQ(CurrentRunRace->Time, QStringLiteral("14:05 03/06/2018"));
    // The fixed-frequency entry was given its first choice.
    EXPECT_EQ(RaceEntries->FreqUsed.GetValue(1, 3), 1);
}

TEST_F(RaceResultFileTest, SaveUpdatesPersonalBestsAndHandsOnTheResults)
{
    SetUpSmallRace();
    // Each driver's results are filed under the race's class name, and the set-up leaves that name
    // empty.
    CurrentRunRace->Name = QStringLiteral("Buggy");
    QString FileName;
    ASSERT_TRUE(SaveRaceResults(nullptr, QChar(SAVE_AFTER_RACE), FileName));
    // She had no best before, so 3 laps in 60000 fills both pairs, Pb and Pbd.
    EXPECT_EQ(RaceEntries->PbLaps.GetValue(1, 1), 3);
    EXPECT_EQ(RaceEntries->PbTime.GetValue(1, 1), 60000);
    EXPECT_EQ(RaceEntries->PbdLaps.GetValue(1, 1), 3);
    EXPECT_EQ(RaceEntries->PbdTime.GetValue(1, 1), 60000);
    // Same laps in a slower time leaves the personal best alone.
    EXPECT_EQ(RaceEntries->PbLaps.GetValue(1, 3), 2);
    // He also did 2 laps, in 42000 against 41000: Pb stays, while Pbd had nothing yet and takes
    // the new time. The lap given by hand is not counted here, or 3 laps would have beaten his 2.
    EXPECT_EQ(RaceEntries->PbTime.GetValue(1, 3), 41000);
    EXPECT_EQ(RaceEntries->PbdTime.GetValue(1, 3), 42000);

    // Each driver's results join his store entry; with the pages off no page and no e-mail.
    EXPECT_EQ(FindIndividualResult(QStringLiteral("Buggy"), QStringLiteral("Alice Brown")), 1);
    EXPECT_EQ(IndividualResults->RaceDriverDetail.GetLength(), 3);
    EXPECT_EQ(HTMLviaEmailWaiting(), 0);
    // Last, the local-network index page is rewritten (with the pages on).
    const QStringList Old{HTMLviaLANTemp, HTMLviaLANFolder};
    // The page folders are globals, so they are moved to the test's own paths before the pages are
    // switched on, and put back at the end.
    HTMLviaLANTemp = Path(QStringLiteral("lan work"));
    HTMLviaLANFolder = Path(QStringLiteral("lan"));
    QDir().mkpath(HTMLviaLANFolder);
    LivePreferences->HTMLviaLANUse = true;
    // The second save is a race file of its own. It is made only because the pages are written
    // during a save.
    ASSERT_TRUE(SaveRaceResults(nullptr, QChar(SAVE_AFTER_RACE), FileName));
    EXPECT_TRUE(QFile::exists(QDir(HTMLviaLANFolder).filePath(IndexFile + QStringLiteral(".html"))));
    EXPECT_TRUE(QFile::exists(QDir(HTMLviaLANFolder).filePath(QStringLiteral("Print_Individual_Drivers_Buggy_Alice_Brown.html"))));
    HTMLviaLANTemp = Old[0];
    HTMLviaLANFolder = Old[1];
}

TEST_F(RaceResultFileTest, InterimCopyTakesTheNextNumberWithoutBecomingTheLastResult)
{
    SetUpSmallRace();
    // A marker that no save would write, so that it is still there only if the interim save left
    // LastResultFile untouched.
    LastResultFile = QStringLiteral("before");
    QString FileName;
    ASSERT_TRUE(SaveRaceResults(nullptr, QChar(SAVE_INTERIM), FileName));
    EXPECT_EQ(FileName, QDir(SaveDirectory).filePath(QStringLiteral("Race Result01.int")));
    EXPECT_EQ(LastResultFile, QStringLiteral("before"));
    EXPECT_TRUE(Recorded.Routines().isEmpty());
    // The final file still gets number 01.
    ASSERT_TRUE(SaveRaceResults(nullptr, QChar(SAVE_AFTER_RACE), FileName));
    EXPECT_EQ(FileName, QDir(SaveDirectory).filePath(QStringLiteral("Race Result01.dat")));
    // An interim copy has the same contents as the final file; only its ending keeps it out of the
    // numbering.
    EXPECT_EQ(ReadCrLfLines(FileName), ReadCrLfLines(QDir(SaveDirectory).filePath(QStringLiteral("Race Result01.int"))));
}

// The interim copy keeps a rolling start's clock start after its last line, read back for a race
// taken up again. Its value has the crash state's bound (from the Start press to under a day):
// any other is refused and told, so that no race takes it up and writes it into the crash state.
TEST_F(RaceResultFileTest, AnInterimCopysRollingStartHasTheCrashStatesBound)
{
    SetUpSmallRace();
    // An ASSERT leaves the test at once, so the global is reset by a guard and not by a last
    // statement.
    const auto PutBack = qScopeGuard([] { RaceClockStartAfterDecoderZeroMs = 0; });
    RaceClockStartAfterDecoderZeroMs = 13445;
    QString FileName;
    ASSERT_TRUE(SaveRaceResults(nullptr, QChar(SAVE_INTERIM), FileName));
    QStringList Lines = ReadCrLfLines(FileName);
    ASSERT_EQ(Lines.last(), QStringLiteral("RollingStart=13445"));
    // The value comes back through a function of its own, not through LoadRaceResult.
    EXPECT_EQ(InterimKeptValues(FileName).RollingStartMs, 13445);

    struct TCase {
        QString Value;
        int32_t Read;
        QString Why;
    };
    // The range taken is 1 to 86399999, one millisecond short of a day (24 * 60 * 60 * 1000 =
    // 86400000). A refused value reads as 0. 99999999999 is too large for 32 bits yet is still
    // told as too late, while 3000 nines can no longer be read as a number at all.
    const TCase Cases[] = {
        {"86399999", 86399999, ""},
        {"1", 1, ""},
        {"86400000", 0, "a day or more after the Start press"},
        {"2147483647", 0, "a day or more after the Start press"},
        {"99999999999", 0, "a day or more after the Start press"},
        {"-5000", 0, "no time after the Start press"},
        {"abc", 0, "not a whole number of milliseconds"},
        {QString(3000, u'9'), 0, "not a whole number of milliseconds"},
    };
    for (const TCase& Case : Cases) {
        // The label is cut to 20 characters because one case is 3000 digits long.
        SCOPED_TRACE(Case.Value.left(20).toStdString());
        Lines.last() = QStringLiteral("RollingStart=") + Case.Value;
        WriteCrLfLines(FileName, Lines);
        const QString Log = Path(QStringLiteral("interim.log"));
        // Each case starts with no log, so a refusal found in it can only come from that case.
        QFile::remove(Log);
        LoggingInitialise(Log);
        EXPECT_EQ(InterimKeptValues(FileName).RollingStartMs, Case.Read);
        // The log is closed before it is read, so that its lines have reached the file.
        LoggingClose(QStringLiteral("read"));
        const QString Logged = QString::fromLatin1(ReadFileBytes(GetLogFileName()));
        if (Case.Why.isEmpty())
            EXPECT_FALSE(Logged.contains(QStringLiteral("refused"))) << Logged.toStdString();
        else
            EXPECT_TRUE(Logged.contains(QStringLiteral("InterimCopy          : RollingStart= line refused: ") + LogQuoted(Case.Value)
                                        + QStringLiteral(", ") + Case.Why))
                << Logged.right(600).toStdString();
        // The longest value must be shortened before it is logged: a row of 81 nines would mean
        // that it had been copied too far.
        EXPECT_FALSE(Logged.contains(QString(81, u'9')));
    }
}

// SAVE_RESAVE_LAST writes into LastResultFile, keeps its number 07 and takes the race screen's
// race whatever race is passed in. Had "Other" been used, the comparison with the fixture would
// fail.
TEST_F(RaceResultFileTest, ResaveOfLastResultWritesTheRaceScreensRace)
{
    SetUpSmallRace();
    // Written with single digits here, yet the file gets "03/06/2018": the resave keeps the stored
    // time but brings it into the fixed form.
    CurrentRunRace->Time = QStringLiteral("14:05 3/6/2018");
    LastResultFile = QDir(SaveDirectory).filePath(QStringLiteral("Race Result07.dat"));
    TResizeRunRace Other;
    Other.Name = QStringLiteral("Other");
    QString FileName;
    ASSERT_TRUE(SaveRaceResults(&Other, QChar(SAVE_RESAVE_LAST), FileName));
    EXPECT_EQ(FileName, LastResultFile);
    EXPECT_EQ(ReadCrLfLines(FileName), ReadCrLfLines(RaceResultFileFixturePath(QStringLiteral("small_race.dat"))));
}

// The entries are set up as well, because the reader joins each driver of the file with his entry.
// Passing false twice asks for the whole file, not the header alone, and for no trace.
TEST_F(RaceResultFileTest, FixtureReadsBackAsTheRaceThatWroteIt)
{
    SetUpSmallRace();
    std::unique_ptr<TResizeRunRace> Race;
    ASSERT_TRUE(LoadRaceResult(Race, RaceResultFileFixturePath(QStringLiteral("small_race.dat")), false, false));
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
    EXPECT_EQ(Race->Name, QStringLiteral("Buggy"));
    EXPECT_EQ(Race->Group, QLatin1Char('A'));
    EXPECT_EQ(Race->RndNo, 2);
    // A heat has no leg in the file and reads as leg 1.
    EXPECT_EQ(Race->LegNo, 1);
    EXPECT_EQ(Race->RaceRnd, 1);
    EXPECT_EQ(Race->RacesRnd, 1);
    EXPECT_EQ(Race->TotRnds, 15);
    EXPECT_EQ(Race->MinLap, 5);
    EXPECT_EQ(Race->Rtime, 5);
    EXPECT_EQ(Race->DurnMth, 1);
    EXPECT_EQ(Race->StMth, QLatin1Char('G'));
    EXPECT_DOUBLE_EQ(Race->Lap1min, 1.5);
    EXPECT_EQ(Race->Layout, QLatin1Char(' '));
    // Saved from "Bug ee " with a space at the end, which does not come back.
    EXPECT_EQ(Race->Phonetic, QStringLiteral("Bug ee"));
    EXPECT_EQ(Race->FinalsStart, 1);
    EXPECT_EQ(Race->Method, QLatin1Char('F'));
    EXPECT_FALSE(Race->SuperPole);
    EXPECT_EQ(Race->Time, QStringLiteral("14:05 03/06/2018"));

    const TResizeRunRaceDriver& Cars = *Race->Drivers[0];
    EXPECT_EQ(Cars.Name.GetValue(1), QStringLiteral("Alice Brown"));
    EXPECT_EQ(Cars.Flag.GetValue(1), QStringLiteral("Red"));
    EXPECT_EQ(Cars.Club.GetValue(1), QStringLiteral("Speedy"));
    EXPECT_EQ(Cars.ID1.GetValue(1), 12);
    EXPECT_EQ(Cars.ID2.GetValue(1), QLatin1Char('A'));
    EXPECT_EQ(Cars.Frequencies.GetValue(1, 1), QStringLiteral("2.4Ghz Open"));
    EXPECT_EQ(Cars.FreqUsed.GetValue(1), 1);
    EXPECT_EQ(Cars.LapsDone.GetValue(1), 3);
    EXPECT_EQ(Cars.FinalTime.GetValue(1), 60000);
    // Lap 2 is 40250 - 20500 = 19750. Lap 3 is 60000 - 40250 = 19750 as well, and of equal laps
    // the earlier one is kept.
    EXPECT_EQ(Cars.BestLap.GetValue(1), 19750);
    EXPECT_EQ(Cars.BestLapNo.GetValue(1), 2);
    EXPECT_EQ(Cars.LapsLed.GetValue(1), 3);
    EXPECT_EQ(Cars.RaceTimes.GetValue(1, 4), -1000);

    // The third slot's driver is the second block.
    EXPECT_EQ(Cars.Name.GetValue(2), QStringLiteral("Carl Dunn"));
    // A read race is packed: the blank slot 2 has no block, so the driver of slot 3 is car 2 here,
    // but he keeps the flag of the slot he drove in.
    EXPECT_EQ(Cars.Flag.GetValue(2), QStringLiteral("Blk"));
    EXPECT_EQ(Cars.Finished.GetValue(2), QLatin1Char('F'));
    EXPECT_EQ(Cars.Frequencies.GetValue(2, 1), QStringLiteral("Ch 5"));
    EXPECT_EQ(Cars.SectorTimes.GetValue(2, 1), 10000);
    EXPECT_EQ(Cars.SectorTimes.GetValue(2, 2), -1000);
    EXPECT_EQ(Cars.LapsDone.GetValue(2), 3);
    EXPECT_EQ(Cars.FinalTime.GetValue(2), 44500);
    EXPECT_EQ(Cars.StartTcar.GetValue(2), 1500);
    EXPECT_DOUBLE_EQ(Cars.ManualTimes.GetValue(2), 2.5);
    // Cars without a block have no times.
    EXPECT_EQ(Cars.RaceTimes.GetValue(3, 1), -1000);
    EXPECT_EQ(Cars.RaceTimes.GetValue(10, 1), -1000);

    const TResizeRunRaceHistory& H = Race->History;
    ASSERT_EQ(Race->NoPush, 3);
    EXPECT_EQ(H.CarNo.GetValue(1), 1);
    // Passings are renumbered together with the cars: the passing saved for car 3 now points to
    // car 2, the same driver.
    EXPECT_EQ(H.CarNo.GetValue(2), 2);
    // Car 11 matches no car and becomes -1, which is not the 0 of a passing that was never filled.
    EXPECT_EQ(H.CarNo.GetValue(3), -1);
    EXPECT_EQ(H.Status.GetValue(3), QLatin1Char('?'));
    EXPECT_EQ(H.Sequence.GetValue(2), 102);
    EXPECT_EQ(H.Strength.GetValue(3), 82);
    EXPECT_EQ(H.Hits.GetValue(1), 5);
    EXPECT_EQ(H.TxNum.GetValue(2), 2345678);
    EXPECT_EQ(H.AMBrcCarId.GetValue(2), 7);
    EXPECT_EQ(H.Time.GetValue(3), 7000);
    EXPECT_EQ(H.DecoderID.GetValue(3), 2);
    EXPECT_EQ(Race->SectorDecoder, 2);
    // The entries' own flags come with the driver.
    RaceEntries->EntryFeeOwed.SetValue(1, 1, true);
    ASSERT_TRUE(LoadRaceResult(Race, RaceResultFileFixturePath(QStringLiteral("small_race.dat")), false, false));
    EXPECT_TRUE(Race->Drivers[0]->EntryFeeOwed.GetValue(1));
}

TEST_F(RaceResultFileTest, CorrectionResaveWritesTheReadRaceBackUnchanged)
{
    SetUpSmallRace();
    std::unique_ptr<TResizeRunRace> Race;
    ASSERT_TRUE(LoadRaceResult(Race, RaceResultFileFixturePath(QStringLiteral("small_race.dat")), false, false));
    // SAVE_RESAVE_ADJUST writes to AdjustResultFile and saves the race passed in, unlike the
    // resave of the last result.
    AdjustResultFile = QDir(SaveDirectory).filePath(QStringLiteral("Race Result05.dat"));
    // Correcting an old race must not count it again, so the personal best is compared with its
    // value before the save.
    const int PbBefore = RaceEntries->PbLaps.GetValue(1, 1);
    QString FileName;
    ASSERT_TRUE(SaveRaceResults(Race.get(), QChar(SAVE_RESAVE_ADJUST), FileName));
    EXPECT_EQ(FileName, AdjustResultFile);
    EXPECT_EQ(RaceEntries->PbLaps.GetValue(1, 1), PbBefore);
    QStringList Expected = ReadCrLfLines(RaceResultFileFixturePath(QStringLiteral("small_race.dat")));
    // A correction writes a heat's leg as "0" where the race's own save left it blank.
    Expected[1].replace(QStringLiteral(",2,\" \","), QStringLiteral(",2,0,"));
    // Reading had added the lap and the 2.5 seconds given by hand to the totals. The lines still
    // match, so saving puts the timed and the given parts back separately and does not add them
    // twice.
    EXPECT_EQ(ReadCrLfLines(FileName), Expected);
}

// Each case changes one header field or two and leaves the race without cars or passings, so what
// is read comes from the header alone.
TEST_F(RaceResultFileTest, HeaderValuesReadBack)
{
    struct TCase {
        const char* Title;
        const char* Header;
        int RndNo;
        int LegNo;
        char StMth;
    };
    // A round is one character counted from '0': '<' is 60 and '0' is 48, which makes 12. 'Z'
    // would be 42, beyond the heat rounds, and reads as 1. A final is 15 plus its leg, so legs 1
    // and 2 give 16 and 17, and a leg of 0 in a heat becomes 1. Of the start letters, 'D' reads as
    // 'g', an empty one as 'G', and 'Q' in a final as 'G'.
    const TCase Cases[] = {
        {"heat of round 12", "Buggy,A,<,\" \",1,1,15,5,5,T,G,0,0.0,\" \",,0,1,F,FALSE", 12, 1, 'G'},
        {"final leg 2", "Buggy,A,F,2,1,1,15,5,5,T,G,0,0.0,\" \",,0,1,F,FALSE", 17, 2, 'G'},
        {"heat leg written as 0", "Buggy,A,1,0,1,1,15,5,5,T,G,0,0.0,\" \",,0,1,F,FALSE", 1, 1, 'G'},
        {"stored default start", "Buggy,A,1,\" \",1,1,15,5,5,T,D,0,0.0,\" \",,0,1,F,FALSE", 1, 1, 'g'},
        {"empty start", "Buggy,A,1,\" \",1,1,15,5,5,T,,0,0.0,\" \",,0,1,F,FALSE", 1, 1, 'G'},
        {"fastest laps in a final", "Buggy,A,F,1,1,1,15,5,5,T,Q,0,0.0,\" \",,0,1,F,FALSE", 16, 1, 'G'},
        {"round beyond the heat rounds", "Buggy,A,Z,\" \",1,1,15,5,5,T,G,0,0.0,\" \",,0,1,F,FALSE", 1, 1, 'G'},
    };
    for (const TCase& Case : Cases) {
        const QString FileName = WriteResultFile(QStringLiteral("case.dat"),
                                                 {"9.3.1.75", Case.Header, "14:05 03/06/2018", "##_##", "0", ""});
        std::unique_ptr<TResizeRunRace> Race;
        EXPECT_TRUE(LoadRaceResult(Race, FileName, false, false)) << Case.Title;
        EXPECT_EQ(Race->RndNo, Case.RndNo) << Case.Title;
        EXPECT_EQ(Race->LegNo, Case.LegNo) << Case.Title;
        EXPECT_EQ(Race->StMth, QLatin1Char(Case.StMth)) << Case.Title;
        EXPECT_EQ(Race->NoPush, 0) << Case.Title;
    }
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

// A header-only read answers false even though it went well, so a caller has to look at the race
// and not at the answer. The name and the start time are filled, the cars are not.
TEST_F(RaceResultFileTest, HeaderOnlyReadStopsAfterTheStartTime)
{
    std::unique_ptr<TResizeRunRace> Race;
    EXPECT_FALSE(LoadRaceResult(Race, RaceResultFileFixturePath(QStringLiteral("small_race.dat")), true, true));
    EXPECT_EQ(Race->Name, QStringLiteral("Buggy"));
    EXPECT_EQ(Race->Time, QStringLiteral("14:05 03/06/2018"));
    EXPECT_TRUE(Race->Drivers[0]->Name.GetValue(1).isEmpty());
}

// A traced read names the file in one line: a command that reads every race of a big meeting
// must not copy them all into the log.
TEST_F(RaceResultFileTest, ATracedReadLogsOneLineForTheFile)
{
    const QString FileName = RaceResultFileFixturePath(QStringLiteral("small_race.dat"));
    LoggingInitialise(Path(QStringLiteral("trace.log")));
    std::unique_ptr<TResizeRunRace> Race;
    EXPECT_TRUE(LoadRaceResult(Race, FileName, false, true));
    LoggingClose(QStringLiteral("test over"));
    const QString Log = QString::fromLatin1(ReadFileBytes(GetLogFileName()));
    EXPECT_TRUE(Log.contains(QStringLiteral("LoadRaceResult       : Read: ") + FileName +
                             QStringLiteral(", %1 bytes").arg(QFileInfo(FileName).size())));
    EXPECT_FALSE(Log.contains(QStringLiteral("StartOfFile")));
    EXPECT_FALSE(Log.contains(QStringLiteral("Carl Dunn")));
    EXPECT_EQ(Race->Drivers[0]->Name.GetValue(2), QStringLiteral("Carl Dunn")) << "the race itself is read whole";
}

// The file is of round 2 while the class has one heat round. This is a warning only: the read
// still succeeds and reaches the last passing.
TEST_F(RaceResultFileTest, RoundBeyondTheEntriesIsToldAndReadingGoesOn)
{
    RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
    RaceData->Group.SetValue(1, QLatin1Char('A'));
    // The class must match the file by name and group, otherwise there would be no number of heats
    // to compare the round with.
    RaceData->NumberHeats.SetValue(1, 1);
    std::unique_ptr<TResizeRunRace> Race;
    EXPECT_TRUE(LoadRaceResult(Race, RaceResultFileFixturePath(QStringLiteral("small_race.dat")), false, false));
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    EXPECT_TRUE(Dialogs.Texts()[0].startsWith(QStringLiteral("The round number found in the restored race: Buggy A (")));
    EXPECT_TRUE(Dialogs.Texts()[0].endsWith(QStringLiteral(
        ")  exceeds the round number in current entries for this race. Sorting, etc. may not work correctly.")));
    EXPECT_EQ(Race->NoPush, 3);
}

TEST_F(RaceResultFileTest, VersionGatesReadOnlyTheLinesOfTheirVersion)
{
    struct TCase {
        const char* File;
        bool Hits, Time, Sectors, Decoder;
    };
    const TCase Cases[] = {
        {"gate_9.0.3.32.dat", false, false, false, false},
        {"gate_9.0.3.33.dat", true, false, false, false},
        {"gate_9.0.3.51.dat", true, true, false, false},
        {"gate_9.3.1.34.dat", true, true, true, false},
        {"gate_9.3.1.75.dat", true, true, true, true},
    };
    for (const TCase& Case : Cases) {
        std::unique_ptr<TResizeRunRace> Race;
        ASSERT_TRUE(LoadRaceResult(Race, RaceResultFileFixturePath(QString::fromLatin1(Case.File)), false, false)) << Case.File;
        const TResizeRunRaceHistory& H = Race->History;
        EXPECT_EQ(Race->NoPush, 2) << Case.File;
        EXPECT_EQ(H.Sequence.GetValue(2), 12) << Case.File;
        EXPECT_EQ(H.Strength.GetValue(1), 90) << Case.File;
        EXPECT_EQ(H.Hits.GetValue(2), Case.Hits ? 4 : 0) << Case.File;
        EXPECT_EQ(H.TxNum.GetValue(1), Case.Hits ? 555 : 0) << Case.File;
        EXPECT_EQ(H.AMBrcCarId.GetValue(2), Case.Hits ? 9 : 0) << Case.File;
        EXPECT_EQ(H.Time.GetValue(2), Case.Time ? 2000 : 0) << Case.File;
        EXPECT_EQ(Race->Drivers[0]->SectorTimes.GetValue(1, 1), Case.Sectors ? 10000 : 0) << Case.File;
        EXPECT_EQ(H.DecoderID.GetValue(1), Case.Decoder ? 7 : 0) << Case.File;
        EXPECT_EQ(Race->SectorDecoder, Case.Decoder ? 3 : 0) << Case.File;
        EXPECT_EQ(Race->Drivers[0]->LapsDone.GetValue(1), 2) << Case.File;
    }
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

// An empty line in the history costs its own column only. The read succeeds, and hits and times,
// which stand between the empty lines, still come out in their places.
TEST_F(RaceResultFileTest, EmptyHistoryLinesAreZeroedAndTold)
{
    const QString FileName = WriteResultFile(
        QStringLiteral("case.dat"),
        {"9.3.1.75", "Buggy,A,1,\" \",1,1,15,5,5,T,G,0,0.0,\" \",,0,1,F,FALSE", "14:05 03/06/2018",
         "Red,\"Alice Brown\",,0,0,\" \",,,\" \",", "20.000,-1.000,-1.000", "0,0.000,0.000,1,0", "##_##", "2", "1,1",
         "\" \",\" \"", "", "11,12", "", "3,4", "", "1000,2000", "", "0"});
    std::unique_ptr<TResizeRunRace> Race;
    EXPECT_TRUE(LoadRaceResult(Race, FileName, false, false));
    EXPECT_EQ(Dialogs.Texts(), (QStringList{"Missing or corrupt MyLaps strength data in file: " + FileName,
                                            "Missing or corrupt Tx numbers data in file: " + FileName,
                                            "Missing or corrupt decoder data in file: " + FileName}));
    EXPECT_EQ(Race->History.Hits.GetValue(2), 4);
    EXPECT_EQ(Race->History.Time.GetValue(2), 2000);
}

// Lap lines of single-car races and what their laps and time come to.
struct TRecomputeCase {
    const char* Title;
    // Start and SuperPole are put into the header as they stand; together with QulLaps they choose
    // how the laps are counted.
    const char* Start;
    const char* SuperPole;
    int QulLaps;
    const char* LapLine;
    // The line after the lap times. Its first value is the laps given by hand, its second the
    // seconds.
    const char* Summary;
    int Laps;
    int FinalTime;
};

TEST_F(RaceResultFileTest, LapsFinalTimeAndQualifyingWindowAreWorkedOut)
{
    // With 'Q' the first time only opens the first lap: 32.000 - 2.000 gives 30000 for three laps,
    // and two laps of the three needed give nothing. Out of eight laps the best three in a row run
    // from 32.000 to 59.500, which is 27500. Super pole takes the best single lap, 20.000 -
    // 11.000. Taking 5 laps from 3 stops at 0 and leaves the time at 30000, and 2.500 by hand
    // makes 32500.
    const TRecomputeCase Cases[] = {
        {"3 qualifying laps of 3", "Q", "FALSE", 3, "2.000,12.000,22.500,32.000,-1.000,-1.000", "0,0.000,0.000,1,0", 3, 30000},
        {"3 qualifying laps of 2", "Q", "FALSE", 3, "2.000,12.000,22.500,-1.000,-1.000", "0,0.000,0.000,1,0", 0, 0},
        {"best 3 of 8", "Q", "FALSE", 3,
         "2.000,12.000,22.000,32.000,41.000,50.000,59.500,70.000,80.000,-1.000,-1.000", "0,0.000,0.000,1,0", 3, 27500},
        {"super pole counts one lap", "G", "TRUE", 0, "11.000,20.000,30.500,-1.000,-1.000", "0,0.000,0.000,1,0", 1, 9000},
        {"manual laps cut to the laps run", "G", "FALSE", 0, "10.000,20.000,30.000,-1.000,-1.000", "-5,0.000,0.000,1,0", 0, 30000},
        {"manual time added", "G", "FALSE", 0, "10.000,20.000,30.000,-1.000,-1.000", "0,2.500,0.000,1,0", 3, 32500},
        {"no laps at all", "G", "FALSE", 0, "-1.000,-1.000", "0,0.000,0.000,1,0", 0, 0},
    };
    for (const TRecomputeCase& Case : Cases) {
        // Start, QulLaps and SuperPole fill the three places of the header; the other fields are
        // the same in each case.
        const QString Header = QStringLiteral("Buggy,A,1,\" \",1,1,15,5,5,T,%1,%2,0.0,\" \",,0,1,F,%3")
                                   .arg(QLatin1String(Case.Start)).arg(Case.QulLaps).arg(QLatin1String(Case.SuperPole));
        const QString FileName = WriteResultFile(QStringLiteral("case.dat"),
                                                 {"9.3.1.75", Header, "14:05 03/06/2018", "Red,Alice,,0,0,\" \",,,\" \",",
                                                  Case.LapLine, Case.Summary, "##_##", "0", ""});
        std::unique_ptr<TResizeRunRace> Race;
        ASSERT_TRUE(LoadRaceResult(Race, FileName, false, false)) << Case.Title;
        EXPECT_EQ(Race->Drivers[0]->LapsDone.GetValue(1), Case.Laps) << Case.Title;
        EXPECT_EQ(Race->Drivers[0]->FinalTime.GetValue(1), Case.FinalTime) << Case.Title;
    }
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

// Values in the file are separated by commas, so a decimal comma would split each time into two
// fields. The German locale has one, and the file must still equal the fixture.
TEST_F(RaceResultFileTest, DecimalsAreWrittenWithAPointInAnyLocale)
{
    SetUpSmallRace();
    const QLocale Old;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QString FileName;
    const bool Saved = SaveRaceResults(nullptr, QChar(SAVE_AFTER_RACE), FileName);
    // Put back before the result is asserted, so that a failed save does not leave the German
    // locale to the tests that follow.
    QLocale::setDefault(Old);
    ASSERT_TRUE(Saved);
    EXPECT_EQ(ReadCrLfLines(FileName), ReadCrLfLines(RaceResultFileFixturePath(QStringLiteral("small_race.dat"))));
}

// Files with decimal commas are read all the same: the first lap limit is 1.5, and the final time
// is 40250 plus 2500 given by hand, 42750.
TEST_F(RaceResultFileTest, CommaLocaleFileReads)
{
    std::unique_ptr<TResizeRunRace> Race;
    ASSERT_TRUE(LoadRaceResult(Race, RaceResultFileFixturePath(QStringLiteral("comma_locale.dat")), false, false));
    EXPECT_DOUBLE_EQ(Race->Lap1min, 1.5);
    const TResizeRunRaceDriver& Cars = *Race->Drivers[0];
    EXPECT_EQ(Cars.RaceTimes.GetValue(1, 2), 40250);
    EXPECT_DOUBLE_EQ(Cars.ManualTimes.GetValue(1), 2.5);
    EXPECT_EQ(Cars.StartTcar.GetValue(1), 1250);
    EXPECT_EQ(Cars.LapsDone.GetValue(1), 2);
    EXPECT_EQ(Cars.FinalTime.GetValue(1), 42750);
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

TEST_F(RaceResultFileTest, LongLapKeepsItsMilliseconds)
{
    SetUpSmallRace();
    CurrentRunRace->Drivers[0]->RaceTimes.SetValue(1, 1, 12345678);
    QString FileName;
    ASSERT_TRUE(SaveRaceResults(nullptr, QChar(SAVE_AFTER_RACE), FileName));
    // Index 4 is the first car's lap line: version, header, start time and the line naming the car
    // come before it.
    EXPECT_TRUE(ReadCrLfLines(FileName)[4].startsWith(QStringLiteral("12345.678,")));
    std::unique_ptr<TResizeRunRace> Race;
    ASSERT_TRUE(LoadRaceResult(Race, FileName, false, false));
    EXPECT_EQ(Race->Drivers[0]->RaceTimes.GetValue(1, 1), 12345678);
}

// Slot 2 stays blank between drivers, so slots 1, 3 and 4 become cars 1, 2 and 3 on reading. Each
// passing has to follow its driver through that shift: a passing left at 4 would point past the
// last car.
TEST_F(RaceResultFileTest, BlankSlotKeepsEveryPassingWithItsDriver)
{
    SetUpSmallRace();
    RaceEntries->Name.SetValue(1, 4, QStringLiteral("Eve Ford"));
    CurrentRunRace->Drivers[0]->RaceTimes.SetValue(4, 1, 22000);
    CurrentRunRace->Drivers[0]->RaceTimes.SetValue(4, 2, -1000);
    TResizeRunRaceHistory& H = CurrentRunRace->History;
    // Eve Ford passes first and again later, and the last passing is that of the blank slot. The
    // order therefore differs from the order of the cars.
    const int Cars[] = {4, 1, 3, 4, 2};
    CurrentRunRace->NoPush = 5;
    for (int i = 1; i <= 5; ++i)
        H.CarNo.SetValue(i, Cars[i - 1]);
    QString FileName;
    ASSERT_TRUE(SaveRaceResults(nullptr, QChar(SAVE_AFTER_RACE), FileName));
    std::unique_ptr<TResizeRunRace> Race;
    ASSERT_TRUE(LoadRaceResult(Race, FileName, false, false));
    // Compares by driver and not by car number, as the numbers change between saving and reading.
    // Anything not above 0 counts as no driver.
    const auto DriverOf = [&](int Passing) {
        const int Car = Race->History.CarNo.GetValue(Passing);
        return Car > 0 ? Race->Drivers[0]->Name.GetValue(Car) : QStringLiteral("none");
    };
    EXPECT_EQ(DriverOf(1), QStringLiteral("Eve Ford"));
    EXPECT_EQ(DriverOf(2), QStringLiteral("Alice Brown"));
    EXPECT_EQ(DriverOf(3), QStringLiteral("Carl Dunn"));
    EXPECT_EQ(DriverOf(4), QStringLiteral("Eve Ford"));
    // The blank slot's passing belongs to no driver.
    EXPECT_EQ(DriverOf(5), QStringLiteral("none"));
}

// Passings are kept in the file by car key and looked up in the preferences on reading. With key
// '2' at cars 2 and 3, the passing goes to car 2. Once car 1 has that key too, it goes to car 1,
// and the first passing finds no car with its own key any more and reads as -1.
TEST_F(RaceResultFileTest, SharedCarKeyReadsAsTheLowerCar)
{
    SetUpSmallRace();
    LivePreferences->CarKey.SetValue(3, QLatin1Char('2'));
    std::unique_ptr<TResizeRunRace> Race;
    ASSERT_TRUE(LoadRaceResult(Race, RaceResultFileFixturePath(QStringLiteral("small_race.dat")), false, false));
    EXPECT_EQ(Race->History.CarNo.GetValue(1), 1);
    EXPECT_EQ(Race->History.CarNo.GetValue(2), 2);
    LivePreferences->CarKey.SetValue(1, QLatin1Char('2'));
    ASSERT_TRUE(LoadRaceResult(Race, RaceResultFileFixturePath(QStringLiteral("small_race.dat")), false, false));
    EXPECT_EQ(Race->History.CarNo.GetValue(1), -1);
    EXPECT_EQ(Race->History.CarNo.GetValue(2), 1);
}

// The shortest ending a file may have: the mark, a count of 0 and one empty line. CarNo then stays
// at 0, as no passing was read into it.
TEST_F(RaceResultFileTest, RaceWithoutPassingsEndsWithCountAndEmptyLine)
{
    SetUpSmallRace();
    CurrentRunRace->NoPush = 0;
    QString FileName;
    ASSERT_TRUE(SaveRaceResults(nullptr, QChar(SAVE_AFTER_RACE), FileName));
    const QStringList Lines = ReadCrLfLines(FileName);
    EXPECT_EQ(Lines.mid(Lines.size() - 3), (QStringList{"##_##", "0", ""}));
    std::unique_ptr<TResizeRunRace> Race;
    ASSERT_TRUE(LoadRaceResult(Race, FileName, false, false));
    EXPECT_EQ(Race->NoPush, 0);
    EXPECT_EQ(Race->History.CarNo.GetValue(1), 0);
}

TEST_F(RaceResultFileTest, TimeListEndingInZerosIsClosedAndReadsBack)
{
    SetUpSmallRace();
    TResizeRunRaceDriver& Cars = *CurrentRunRace->Drivers[0];
    for (int c = 1; c <= 12; ++c)
        Cars.RaceTimes.SetValue(1, c, 10000 * c);
    // No -1000 closes this list, so the save has to add the closing value itself. Without it the
    // sector times that follow on the line would be read as further laps.
    Cars.RaceTimes.SetValue(1, 13, 0);
    Cars.SectorTimes.SetValue(1, 1, 5000);
    Cars.SectorTimes.SetValue(1, 2, -1000);
    QString FileName;
    ASSERT_TRUE(SaveRaceResults(nullptr, QChar(SAVE_AFTER_RACE), FileName));
    EXPECT_EQ(ReadCrLfLines(FileName)[4],
              QStringLiteral("10.000,20.000,30.000,40.000,50.000,60.000,70.000,80.000,90.000,100.000,110.000,120.000,"
                             "0.000,-1.000,5.000,-1.000"));
    std::unique_ptr<TResizeRunRace> Race;
    ASSERT_TRUE(LoadRaceResult(Race, FileName, false, false));
    // The 0.000 before the closing value is kept in the file but is no lap: 12 laps, ending at
    // 120000.
    EXPECT_EQ(Race->Drivers[0]->LapsDone.GetValue(1), 12);
    EXPECT_EQ(Race->Drivers[0]->FinalTime.GetValue(1), 120000);
    EXPECT_EQ(Race->Drivers[0]->SectorTimes.GetValue(1, 1), 5000);
}

TEST_F(RaceResultFileTest, BadFilesReadAsFailures)
{
    const QStringList Whole = ReadCrLfLines(RaceResultFileFixturePath(QStringLiteral("small_race.dat")));
    struct TCase {
        const char* Title;
        QStringList Lines;
        QString ReadName = QStringLiteral("Buggy");  // what was read before the damage
    };
    QStringList NotANumber = Whole;
    NotANumber[5] = QStringLiteral("x,0.000,0.000,1,3");
    QStringList BadBoolean = Whole;
    BadBoolean[1].replace(QStringLiteral("FALSE"), QStringLiteral("NO"));
    QStringList NotAVersion = Whole;
    NotAVersion[0] = QStringLiteral("\"not a version\"");
    QStringList NoVersion = Whole;
    NoVersion[0] = QString();
    // Each car takes three lines after the first three. Seven lines therefore end after the second
    // car's name, and ten end with the mark, where the passing count is due. ReadName shows how
    // far the reader came: damage behind the class name leaves the name in the race, a bad version
    // line stops before it.
    const TCase Cases[] = {
        {"cut in the car blocks", Whole.mid(0, 7)},
        {"cut before the passing count", Whole.mid(0, 10)},
        {"manual laps not a number", NotANumber},
        {"super pole neither TRUE nor FALSE", BadBoolean},
        {"version line not a version", NotAVersion, QString()},
        {"version line empty", NoVersion, QString()},
    };
    for (const TCase& Case : Cases) {
        const QString FileName = WriteResultFile(QStringLiteral("bad.dat"), Case.Lines);
        std::unique_ptr<TResizeRunRace> Race;
        // A new catcher for each case, so that the one text expected belongs to that case alone.
        TScriptedDialogs Told;
        EXPECT_FALSE(LoadRaceResult(Race, FileName, false, false)) << Case.Title;
        // The file, and what the reader found wrong with it.
        ASSERT_EQ(Told.Texts().size(), 1) << Case.Title;
        EXPECT_TRUE(Told.Texts()[0].startsWith("Unable to read from race result file: " + FileName + "\r\n")) << Case.Title;
        // The text must be longer than its fixed beginning: a reason has to follow the file name.
        EXPECT_GT(Told.Texts()[0].size(), ("Unable to read from race result file: " + FileName + "\r\n").size()) << Case.Title;
        EXPECT_EQ(Race->Name, Case.ReadName) << Case.Title;
    }
}

// Even without a file the caller gets a race object, with round and race at 1 and not 0, so it may
// be looked at after a failure. The failure shows in the answer, in IOState and in the dialog.
TEST_F(RaceResultFileTest, MissingFileGivesAnEmptyRace)
{
    std::unique_ptr<TResizeRunRace> Race;
    EXPECT_FALSE(LoadRaceResult(Race, Path(QStringLiteral("none.dat")), false, false));
    ASSERT_TRUE(Race);
    EXPECT_EQ(Race->RndNo, 1);
    EXPECT_EQ(Race->RaceRnd, 1);
    EXPECT_EQ(IOState, QChar(IO_STATE_FAILED));
    ASSERT_EQ(Dialogs.Texts().size(), 1);
    EXPECT_TRUE(Dialogs.Texts()[0].startsWith(QStringLiteral("Unable to read from race result file: ") + Path(QStringLiteral("none.dat"))));
    EXPECT_TRUE(Dialogs.Texts()[0].contains(QStringLiteral("No such file or directory"))) << Dialogs.Texts()[0].toStdString();
    // Read again at this start, it is not told again.
    EXPECT_FALSE(LoadRaceResult(Race, Path(QStringLiteral("none.dat")), false, false));
    EXPECT_EQ(Dialogs.Texts().size(), 1);
}

// A failed save must stop before anything that follows a good one: nothing is sent on, and
// LastResultFile names no file.
TEST_F(RaceResultFileTest, UnwritableFolderIsToldAndNothingFollows)
{
    SetUpSmallRace();
    SaveDirectory = Path(QStringLiteral("no such folder"));
    QString FileName;
    EXPECT_FALSE(SaveRaceResults(nullptr, QChar(SAVE_AFTER_RACE), FileName));
    // The file and, on the next line, the system's reason.
    EXPECT_EQ(Dialogs.Texts(), QStringList{"Unable to save race results to: " + FileName + "\r\n"
                                           + QString::fromLocal8Bit(std::strerror(ENOENT))});
    EXPECT_TRUE(Recorded.Routines().isEmpty());
    EXPECT_TRUE(LastResultFile.isEmpty());
    // A folder name of blanks counts as none. No path can be made from it, so the text has an
    // empty name and a reason of its own instead of the system's.
    SaveDirectory = QStringLiteral("  ");
    EXPECT_FALSE(SaveRaceResults(nullptr, QChar(SAVE_AFTER_RACE), FileName));
    EXPECT_EQ(Dialogs.Texts().last(), QStringLiteral("Unable to save race results to: \r\nNo meeting folder is set"));
    // A caller that tells the failure its own way takes it, and nothing is shown.
    QString Failure;
    SaveDirectory = Path(QStringLiteral("no such folder"));
    EXPECT_FALSE(SaveRaceResults(nullptr, QChar(SAVE_INTERIM), FileName, &Failure));
    // FileName is given even on failure, so the text can say which file could not be written. The
    // count of dialogs below stays at 2.
    EXPECT_EQ(Failure, "Unable to save race results to: " + FileName + "\r\n" + QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_EQ(Dialogs.Texts().size(), 2);
}

// LastResultFile is where a correction of the last race goes. If it still named the earlier race
// after a failed save, the correction would replace that race's result with the next one's.
TEST_F(RaceResultFileTest, AFailedSaveLeavesNoEarlierRaceForACorrectionToOverwrite)
{
    SetUpSmallRace();
    QString FileName;
    ASSERT_TRUE(SaveRaceResults(nullptr, QChar(SAVE_AFTER_RACE), FileName));
    const QString Earlier = FileName;
    const QStringList EarlierLines = ReadCrLfLines(Earlier);
    EXPECT_EQ(LastResultFile, Earlier);

    // The next race cannot be written, and its correction comes after.
    const QString Meeting = SaveDirectory;
    SaveDirectory = Path(QStringLiteral("no such folder"));
    CurrentRunRace->Drivers[0]->Name.SetValue(1, QStringLiteral("Next Race Driver"));
    EXPECT_FALSE(SaveRaceResults(nullptr, QChar(SAVE_AFTER_RACE), FileName));
    EXPECT_TRUE(LastResultFile.isEmpty());
    // The folder is good again, so the resave fails only because LastResultFile has been emptied.
    SaveDirectory = Meeting;
    EXPECT_FALSE(SaveRaceResults(nullptr, QChar(SAVE_RESAVE_LAST), FileName));

    // The earlier file is compared in full, as this is the loss the test is about. Both failed
    // saves must have been told as well.
    EXPECT_EQ(ReadCrLfLines(Earlier), EarlierLines);
    EXPECT_EQ(Dialogs.Texts().size(), 2);
    for (const QString& Text : Dialogs.Texts())
        EXPECT_TRUE(Text.startsWith(QStringLiteral("Unable to save race results to: "))) << Text.toStdString();
}

// The number given is the lowest without a .dat file: 01 is taken, while the interim copy of 02
// does not hold its number. Practice sessions have a folder and a counter of their own and start
// at 01 whatever the races have reached.
TEST_F(RaceResultFileTest, NextNumberSkipsOnlyResultFiles)
{
    QString FileName;
    WriteResultFile(QStringLiteral("Race Result01.dat"), {"x"});
    WriteResultFile(QStringLiteral("Race Result02.int"), {"x"});
    WriteResultFile(QStringLiteral("Race Result03.BRS"), {"x"});
    EXPECT_TRUE(GetNextAvailableResultFile(true, FileName));
    EXPECT_EQ(FileName, QDir(SaveDirectory).filePath(QStringLiteral("Race Result02.dat")));
    EXPECT_EQ(ResultSaveNumber, 2);
    EXPECT_TRUE(GetNextAvailableResultFile(false, FileName));
    EXPECT_EQ(FileName, QDir(SaveDirectory).filePath(QStringLiteral("Practice Sessions/Practice Session01.dat")));
    EXPECT_EQ(PracticeSaveNumber, 1);
    SaveDirectory = QStringLiteral(" ");
    // Without a folder the answer is false and the name is emptied, so the name from the call
    // before cannot be used by mistake.
    EXPECT_FALSE(GetNextAvailableResultFile(true, FileName));
    EXPECT_TRUE(FileName.isEmpty());
}

TEST_F(RaceResultFileTest, EndOfTimesRule)
{
    // Cells that were not set read as 0, and the rule has to tell such a 0 from one inside the
    // list.
    TResizeLongintX2 Times(0);
    for (int c = 1; c <= 11; ++c)
        Times.SetValue(1, c, 1000 * c);
    Times.SetValue(1, 14, 1000);
    // Row 1 has times in columns 1 to 11 and in 14. Column 5 holds a time. Column 12 is 0 but
    // column 14 is not, so the list goes on; from column 15 there is nothing more.
    EXPECT_FALSE(IsEndOfRaceTimes(1, 5, Times));
    EXPECT_FALSE(IsEndOfRaceTimes(1, 12, Times));  // a value two columns on
    EXPECT_TRUE(IsEndOfRaceTimes(1, 15, Times));
    EXPECT_FALSE(IsEndOfRaceTimes(2, 10, Times));  // zeros up to column 10 are not an end
    EXPECT_TRUE(IsEndOfRaceTimes(2, 11, Times));
    Times.SetValue(1, 3, -1000);
    // -1000 ends the list wherever it stands, even in column 3 with times after it.
    EXPECT_TRUE(IsEndOfRaceTimes(1, 3, Times));
}

} // namespace

namespace {

// Any one line of a good file made hostile, or the file cut after any line: the reader answers
// true or false, says why when false, and never runs away with the counts it reads.
TEST_F(RaceResultFileTest, HostileLinesNeverBreakTheReader)
{
    const QStringList Whole = ReadCrLfLines(RaceResultFileFixturePath(QStringLiteral("small_race.dat")));
    // Each text aims at another way of reading: empty, negative, the largest 32-bit number, one
    // too large for 64 bits, no number, an open quote, far too many fields, and words that some
    // number readers accept.
    const QStringList Hostile = {QString(), QStringLiteral("-5"), QStringLiteral("2147483647"),
                                 QStringLiteral("99999999999999999999"), QStringLiteral("x"), QStringLiteral("\""),
                                 QStringLiteral(",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,"), QStringLiteral("nan,inf,-inf,1e308")};
    // The loop runs one step past the last line. In that step there is nothing to replace, and the
    // only variant is the whole file, uncut.
    for (int Line = 0; Line <= Whole.size(); ++Line) {
        QList<QStringList> Variants{Whole.mid(0, Line)};
        for (const QString& Text : Hostile) {
            if (Line < Whole.size()) {
                QStringList Changed = Whole;
                Changed[Line] = Text;
                Variants << Changed;
            }
        }
        for (const QStringList& Lines : Variants) {
            SCOPED_TRACE(QStringLiteral("line %1: %2").arg(Line + 1).arg(Line < Lines.size() ? Lines[Line] : QStringLiteral("(cut)")).toStdString());
            const QString FileName = WriteResultFile(QStringLiteral("hostile.dat"), Lines);
            std::unique_ptr<TResizeRunRace> Race;
            TScriptedDialogs Told;
            // The reader may ask a question on the way, and a set answer keeps the loop going.
            Told.SetDefaultAnswer(TDialogAnswer::No());
            if (!LoadRaceResult(Race, FileName, false, false)) {
                // Only a refusal needs a reason; many of the changed files are still read, and
                // either answer is accepted.
                EXPECT_FALSE(Told.Texts().isEmpty());
            }
            // The race object exists after every read, good or bad, as callers look at it without
            // asking first.
            ASSERT_NE(Race, nullptr);
        }
    }
}

TEST_F(RaceResultFileTest, AVersionLineThatOnlyBeginsWithDigitsIsDamage)
{
    // Read as the oldest layout, such a file would lose its sector times, hits, transponders and
    // decoder times, and lose them for good when the race is saved again.
    const QStringList Whole = ReadCrLfLines(RaceResultFileFixturePath(QStringLiteral("gate_9.3.1.75.dat")));
    const std::pair<const char*, bool> Cases[] = {
        {"1garbage", false}, {"2@18.2.19", false}, {"9zz.1", false}, {"3;DROP", false}, {"9.3.1.75b", false},
        {"2018.2", false},   {"9", false},         {"9.0.3.32", true}, {"9.3.1.75", true}, {"2018.2.19", true},
        {"2018.2.1", true}};
    for (const auto& [Version, Real] : Cases) {
        QStringList Lines = Whole;
        Lines[0] = QString::fromLatin1(Version);
        const QString FileName = WriteResultFile(QStringLiteral("version.dat"), Lines);
        std::unique_ptr<TResizeRunRace> Race;
        TScriptedDialogs Told;
        EXPECT_EQ(LoadRaceResult(Race, FileName, false, false), Real) << Version;
        // A refusal is told exactly once, and a version that is accepted raises no text at all.
        EXPECT_EQ(Told.Texts().size(), Real ? 0 : 1) << Version;
        if (!Real) {
            EXPECT_TRUE(Told.Texts().value(0).startsWith("Unable to read from race result file: " + FileName + "\r\n")) << Version;
        }
    }
}

}  // namespace
