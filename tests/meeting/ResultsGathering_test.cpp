// The standings read from races stored by the real race result file writer in a temporary meeting
// folder: the gathering modes, the combination of rounds with dropped rounds and tie-breaks.
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvDialogs.h"
#include "kit/tvMessageTable.h"
#include "kit/tvUtilities.h"
#include "meeting/MeetingResultsServices.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/MeetingStateTest.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "model/WorkingTables.h"
#include "progression/ClassGroups.h"
#include "progression/RaceResultFile.h"
#include "results/CombinedResults.h"
#include "results/StoredResults.h"
#include "support/TestSupport.h"

#include <cmath>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

// One car's outcome. Store reads TimeMs as milliseconds, whereas FillTotals reads it as tenths of
// a millisecond, so the same number means a different time in each.
struct ResultsGatheringTCar {
    QString Name;
    int Laps = 0;
    int TimeMs = 0;
};

// The defaults describe a five-minute heat, round 1 of Buggy group A. A test sets only what
// matters to it, often by copying an earlier race and changing a few fields.
struct TStoredRace {
    QString Class = QStringLiteral("Buggy");
    QChar Group = QLatin1Char('A');
    int Round = 1;        // a heat's round, or the leg of a final
    bool Final = false;
    int HeatRounds = 5;   // of the class when it ran
    int Minutes = 5;
    bool SuperPole = false;
    QString Time = QStringLiteral("14:05 03/06/2018");
    std::vector<ResultsGatheringTCar> Cars;
};

// Most gathering tests follow one path: AddRow enters the drivers, Store writes race files,
// GetDrivers fills List and Match from the entries, and GetResults adds the stored results to
// them. The combining tests call GetCombinedResult, which gathers for itself, or fill List by hand
// and only rank.
class ResultsGatheringTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        // Store writes to SaveDirectory and the gathering reads from it, so it must point at the
        // test's own folder before any race is stored.
        SaveDirectory = Path(QStringLiteral("meeting"));
        QDir().mkpath(SaveDirectory);
        // Held in an optional so that the services go in only now, after the base set-up, and can
        // be taken out at a chosen moment in TearDown.
        FServices.emplace(ResultsServices, MeetingLayerResultsServices());
        LivePreferences->MaximumCarsInRace = 10;
        // The tie tests expect the message with this number, so its display is switched on.
        LivePreferences->DialogDisplays.SetValue(38, true);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the services go before the base class clears up.
        FServices.reset();
        TMeetingStateTest::TearDown();
    }

    // Writes Race through the result file writer under Name in the meeting folder.
    static void Store(const QString& Name, const TStoredRace& Stored)
    {
        TResizeRunRace Race;
        Race.Name = Stored.Class;
        Race.Group = Stored.Group;
        // The legs of a final are numbered on from the heat rounds. Leg 2 is stored as round
        // NumberOfHeatRounds + 2 with leg number 2, while heat round 2 is stored as round 2 with
        // leg number 0.
        Race.RndNo = uint8_t(Stored.Final ? NumberOfHeatRounds + Stored.Round : Stored.Round);
        Race.LegNo = uint16_t(Stored.Final ? Stored.Round : 0);
        Race.TotRnds = uint8_t(Stored.HeatRounds);
        Race.Rtime = Stored.Minutes;
        Race.SuperPole = Stored.SuperPole;
        Race.Time = Stored.Time;
        Race.FinalsStart = 1;
        Race.StMth = QChar(START_HEADS_UP);
        TResizeRunRaceDriver& Cars = *Race.Drivers[0];
        // Cars and laps count from 1 in the race tables, the vector from 0.
        for (int Car = 1; Car <= int(Stored.Cars.size()); ++Car) {
            const ResultsGatheringTCar& C = Stored.Cars[size_t(Car - 1)];
            Cars.Name.SetValue(Car, C.Name);
            // Even laps, the last one taking what is left of the time.
            for (int Lap = 1; Lap <= C.Laps; ++Lap)
                Cars.RaceTimes.SetValue(Car, Lap, Lap == C.Laps ? C.TimeMs : C.TimeMs / C.Laps * Lap);
            // Lap times are running totals. For 7 laps in 300000 ms the step is 42857, giving
            // 42857, 85714 and so on, and the last is set to 300000 because 7 steps would make
            // only 299999. The end mark follows the last lap. A car with 0 laps skips the loop, so
            // nothing is divided by zero, and has the mark in place 1.
            Cars.RaceTimes.SetValue(Car, C.Laps + 1, TIMES_END_MARK);
        }
        // The resave mode used below writes to the file named here, which lets each test choose
        // its file names and so the order of reading.
        AdjustResultFile = QDir(SaveDirectory).filePath(Name);
        QString FileName;
        // A failed ASSERT leaves only Store, not the test that called it, so the test goes on and
        // may fail again further down.
        ASSERT_TRUE(SaveRaceResults(&Race, QChar(SAVE_RESAVE_ADJUST), FileName));
    }
    // The number is really that of the file. Several tests use it apart from the race's own round,
    // such as Heat(1) holding leg 2 of a final.
    static QString Heat(int Round) { return QStringLiteral("Race Result%1.dat").arg(NumberToFileCode(uint16_t(Round))); }

    // One race row of the class with the given drivers.
    static void AddRow(int Row, const QString& Class, QChar Group, const QStringList& Drivers)
    {
        RaceData->Name.SetValue(Row, Class);
        RaceData->Group.SetValue(Row, Group);
        // Slots count from 1 and the list from 0. An empty list makes a row without entries.
        for (int Slot = 1; Slot <= Drivers.size(); ++Slot)
            RaceEntries->Name.SetValue(Row, Slot, Drivers[Slot - 1]);
    }
    // Row runs heat rounds 1 .. Rounds; the next race is past them.
    static void ScheduleHeats(int Row, int Rounds)
    {
        for (int n = 1; n <= Rounds; ++n) {
            // The row is the only race in the running order, so position n is also round n.
            OverallRaces->RacePointer.SetValue(n, Row);
            OverallRaces->RoundNo.SetValue(n, n);
        }
        OverallRaceNumber = uint16_t(Rounds + 1);
    }

    // Ann, Bob and Cy in row 1 over three heat rounds on points 10, 8, 6 without tie-break.
    static void ThreeOnPoints()
    {
        AddRow(1, QStringLiteral("Buggy"), QLatin1Char('A'), {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")});
        ScheduleHeats(1, 3);
        // Combining on points with no tie-break leaves the order to the points alone, and drivers
        // level on points stay tied.
        LivePreferences->CombineMethodHeats = QLatin1Char('P');
        LivePreferences->TieMethodHeats = QLatin1Char('O');
        for (int Place = 1; Place <= 3; ++Place)
            LivePreferences->PointsHeats.SetValue(Place, 12 - 2 * Place);
    }
    // The heats of a class of three rounds, round n from Rounds[n - 1].
    static void StoreHeats(const std::vector<std::vector<ResultsGatheringTCar>>& Rounds)
    {
        for (int Round = 1; Round <= int(Rounds.size()); ++Round) {
            TStoredRace Race;
            Race.Round = Round;
            // Stays 3 even when fewer rounds are passed in, as when only two of three have been
            // run.
            Race.HeatRounds = 3;
            Race.Cars = Rounds[size_t(Round - 1)];
            Store(Heat(Round), Race);
        }
    }

    // Collects the error texts in the order they were shown since the test began. Nothing is
    // removed between calls, so later checks in a test compare with the running total or take the
    // last one.
    QStringList Errors() const
    {
        QStringList Texts;
        for (const TDialogRequest& Request : Dialogs.Requests())
            if (Request.Kind == TDialogKind::Error)
                Texts << Request.Text;
        return Texts;
    }
    // Like Errors, this grows over the whole test. A test that ranks more than once must compare
    // sizes or look only at what was added.
    QStringList Notes() const
    {
        QStringList Texts;
        for (const TDialogRequest& Request : Dialogs.Requests())
            if (Request.Kind == TDialogKind::Ok || Request.Kind == TDialogKind::Warning)
                Texts << Request.Text;
        return Texts;
    }
    QString SlotName(int Slot) const { return List.DriverData.Name.GetValue(Slot, 1); }
    // Can be negative: a driver without a single lap gets the negative of the place, such as -4
    // for the last of four.
    int Place(int Slot) const { return List.DriverData.RacePosition.GetValue(Slot, 1); }

    TRecordedCalls Recorded;
    TScriptedDialogs Dialogs;
    TResizeTempDriver List;
    TResizeMatchDriverInfo Match;
    std::optional<TScopedSeam<TResultsServices>> FServices;
};

// ---- Gathering ----

TEST_F(ResultsGatheringTest, BestResultKeepsTheLowerTimeOnEqualLapsWithItsDate)
{
    // The entry has spaces round the name and the stored race has it in lower case, with the class
    // in capitals. The driver is found only if the match ignores both.
    AddRow(1, QStringLiteral("Touring"), QLatin1Char('A'), {QStringLiteral(" Al ")});
    TStoredRace First;
    First.Class = QStringLiteral("TOURING");
    First.Cars = {{QStringLiteral("al"), 10, 300500}};
    Store(Heat(1), First);
    // A copy of the first race with the same 10 laps, so the time alone decides: 299900 ms against
    // 300500 ms.
    TStoredRace Second = First;
    Second.Round = 2;
    Second.Time = QStringLiteral("10:00 04/06/2018");
    Second.Cars = {{QStringLiteral("al"), 10, 299900}};
    Store(Heat(2), Second);
    GetDrivers(1, 1, false, false, false, List, Match);

    // Mode 8 keeps one best result per driver in column 1. The stored 299900 ms comes back as
    // 299.9 s.
    ASSERT_TRUE(GetResults(1, 8, 0, Match, List, false, false));
    EXPECT_EQ(List.LapsRnd.GetValue(1, 1), 10);
    EXPECT_DOUBLE_EQ(List.TimesRnd.GetValue(1, 1), 299.9);
    // The date of the better race is kept, the 4th, without its time of day.
    EXPECT_TRUE(List.TmpRdates.GetValue(1, 1).contains(QStringLiteral("04")));
    EXPECT_FALSE(List.TmpRdates.GetValue(1, 1).contains(QStringLiteral("10:00")));
    // Counts both races taken, not only the one that gave the best result.
    EXPECT_EQ(List.RacesFound, 2);
    EXPECT_EQ(Errors(), QStringList{});
}

TEST_F(ResultsGatheringTest, LegsFoundOutOfOrderTakeTheirColumnsByLegNumber)
{
    AddRow(1, QStringLiteral("Buggy"), QLatin1Char('A'), {QStringLiteral("Ann"), QStringLiteral("Bob")});
    // Leg 2 goes into the first file and leg 1 into the second, so the reading order is the
    // reverse of the leg order. Columns given out as files are read would swap the two legs.
    TStoredRace Leg2;
    Leg2.Final = true;
    Leg2.Round = 2;
    Leg2.Cars = {{QStringLiteral("Ann"), 12, 300000}, {QStringLiteral("Bob"), 11, 300000}};
    Store(Heat(1), Leg2);
    TStoredRace Leg1 = Leg2;
    Leg1.Round = 1;
    Leg1.Cars = {{QStringLiteral("Ann"), 9, 300000}, {QStringLiteral("Bob"), 10, 300000}};
    Store(Heat(2), Leg1);
    GetDrivers(1, 1, false, false, false, List, Match);

    ASSERT_TRUE(GetResults(1, 3, 0, Match, List, false, false));
    EXPECT_EQ(List.AggnsNo.GetValue(1), QLatin1Char('1'));
    EXPECT_EQ(List.AggnsNo.GetValue(2), QLatin1Char('2'));
    EXPECT_EQ(List.Aggns, 2);
    // The heat rounds take the columns up to NumberOfHeatRounds, and the legs come after them, leg
    // 1 at the next column.
    const int Leg = NumberOfHeatRounds;
    EXPECT_EQ(List.LapsRnd.GetValue(1, Leg + 1), 9);
    EXPECT_EQ(List.LapsRnd.GetValue(1, Leg + 2), 12);
    EXPECT_EQ(List.LapsRnd.GetValue(2, Leg + 1), 10);
    EXPECT_EQ(List.LapsRnd.GetValue(2, Leg + 2), 11);
    // Ann has 9 + 12 laps and Bob 10 + 11, so both totals are 21.
    EXPECT_EQ(List.TotalLapsDone.GetValue(1), 21);
    EXPECT_EQ(List.TotalLapsFinals.GetValue(2), 21);
}

TEST_F(ResultsGatheringTest, FilesAreTakenByNameWhateverOrderTheyWereWrittenInAndCase)
{
    // The row has no entries and GetDrivers is not called, so each driver gets a slot when a race
    // first brings the name. The slot order therefore shows the order in which the files were
    // read.
    AddRow(1, QStringLiteral("Buggy"), QLatin1Char('A'), {});
    TStoredRace Race;
    Race.Cars = {{QStringLiteral("Bea"), 10, 300000}};
    Store(QStringLiteral("Race Result03.dat"), Race);
    Race.Cars = {{QStringLiteral("Cy"), 10, 300000}};
    // Differs from the other names in its letter case, both in the name and in the ending. It must
    // still be found and must sort between 01 and 03.
    Store(QStringLiteral("race result02.DAT"), Race);
    Race.Cars = {{QStringLiteral("Di"), 10, 300000}};
    Store(QStringLiteral("Race Result01.dat"), Race);
    // A readable race under a name that does not fit the pattern. Its contents would count if
    // files were chosen by contents, making RacesFound 4.
    QFile::copy(QDir(SaveDirectory).filePath(QStringLiteral("Race Result01.dat")),
                QDir(SaveDirectory).filePath(QStringLiteral("Other01.dat")));

    ASSERT_TRUE(GetResults(1, 7, 0, Match, List, false, false));
    EXPECT_EQ(Match.Drivers, 3);
    EXPECT_EQ(List.NoDrivers, 3);
    EXPECT_EQ((QStringList{SlotName(1), SlotName(2), SlotName(3)}),
              (QStringList{QStringLiteral("Di"), QStringLiteral("Cy"), QStringLiteral("Bea")}));
    EXPECT_EQ(List.RacesFound, 3);
}

TEST_F(ResultsGatheringTest, LastRoundLimitTakesTheEarlierRoundsAndMarksTheLaterOnesOut)
{
    AddRow(1, QStringLiteral("Buggy"), QLatin1Char('A'), {QStringLiteral("Ann")});
    for (int Round = 1; Round <= 5; ++Round) {
        TStoredRace Race;
        Race.Round = Round;
        // The laps tell the rounds apart: 11 in round 1 up to 15 in round 5.
        Race.Cars = {{QStringLiteral("Ann"), 10 + Round, 300000}};
        Store(Heat(Round), Race);
    }
    ScheduleHeats(1, 5);
    GetDrivers(1, 1, false, false, false, List, Match);

    // The 3 is the last round to take. Rounds 4 and 5 have files as well, but their columns stay
    // at -1 and they count neither in Aggns nor in RacesFound.
    ASSERT_TRUE(GetResults(1, 16, 3, Match, List, false, false));
    for (int Round = 1; Round <= 3; ++Round) {
        EXPECT_EQ(List.AggnOrgRnd.GetValue(1, Round), Round);
        EXPECT_EQ(List.LapsRnd.GetValue(1, Round), 10 + Round);
    }
    for (int Round = 4; Round <= 5; ++Round) {
        EXPECT_EQ(List.AggnOrgRnd.GetValue(1, Round), -1);
        EXPECT_EQ(List.LapsRnd.GetValue(1, Round), -1);
    }
    EXPECT_EQ(List.Aggns, 3);
    EXPECT_EQ(List.RacesFound, 3);
}

TEST_F(ResultsGatheringTest, SuperPoleRacesOnlyWithTheFlagOrTheirOwnMode)
{
    AddRow(1, QStringLiteral("Buggy"), QLatin1Char('A'), {QStringLiteral("Ann")});
    TStoredRace Heat1;
    Heat1.Cars = {{QStringLiteral("Ann"), 10, 300000}};
    Store(Heat(1), Heat1);
    // Copied from the heat, then made round 2 with a single lap of 20 s, so column 2 shows whether
    // it was taken.
    TStoredRace Pole = Heat1;
    Pole.Round = 2;
    Pole.SuperPole = true;
    Pole.Cars = {{QStringLiteral("Ann"), 1, 20000}};
    Store(Heat(2), Pole);
    GetDrivers(1, 1, false, false, false, List, Match);

    ASSERT_TRUE(GetResults(1, 1, 0, Match, List, false, false));
    EXPECT_EQ(List.RacesFound, 1);
    EXPECT_EQ(List.LapsRnd.GetValue(1, 2), -1);
    // The flag lets the super pole race in beside the heat. The count is 2 and not 3 because it
    // starts afresh with each call.
    ASSERT_TRUE(GetResults(1, 1, 0, Match, List, true, false));
    EXPECT_EQ(List.RacesFound, 2);
    // The last call filled columns 1 and 2. Clearing empties the list, so GetDrivers has to enter
    // Ann again before the next gathering.
    List.Clear();
    GetDrivers(1, 1, false, false, false, List, Match);
    // Mode 17 takes super pole races alone without needing the flag: the heat's column 1 stays at
    // -1 and round 2 has the one lap.
    ASSERT_TRUE(GetResults(1, 17, 0, Match, List, false, false));
    EXPECT_EQ(List.RacesFound, 1);
    EXPECT_EQ(List.LapsRnd.GetValue(1, 1), -1);
    EXPECT_EQ(List.LapsRnd.GetValue(1, 2), 1);
}

TEST_F(ResultsGatheringTest, DurationModeTakesOnlyRacesOfTheDurationInItsHighByte)
{
    AddRow(1, QStringLiteral("Buggy"), QLatin1Char('A'), {QStringLiteral("Ann")});
    TStoredRace Short;
    Short.Cars = {{QStringLiteral("Ann"), 12, 300000}};
    Store(Heat(1), Short);
    TStoredRace Long = Short;
    Long.Round = 2;
    Long.Minutes = 8;
    Long.Cars = {{QStringLiteral("Ann"), 11, 480000}};
    Store(Heat(2), Long);
    GetDrivers(1, 1, false, false, false, List, Match);

    // 8 << 8 | 11 is 2059: the high byte asks for 8 minutes and the low byte is mode 11. Only the
    // second race fits, and its 11 laps go into column 1 although it was round 2. The five-minute
    // race has 12 laps and would have won had it been taken.
    ASSERT_TRUE(GetResults(1, uint16_t(8 << 8 | 11), 0, Match, List, false, false));
    EXPECT_EQ(List.RacesFound, 1);
    EXPECT_EQ(List.LapsRnd.GetValue(1, 1), 11);
    // A high byte on any other mode leaves no rule: nothing is taken.
    ASSERT_TRUE(GetResults(1, uint16_t(8 << 8 | 1), 0, Match, List, false, false));
    EXPECT_EQ(List.RacesFound, 0);
    // Numbers without a rule still return true, since there were files to read. The result tells
    // nothing about whether a race fitted; RacesFound does.
    for (const uint16_t Mode : {0, 13, 18})
        ASSERT_TRUE(GetResults(1, Mode, 0, Match, List, false, false)) << Mode;
    EXPECT_EQ(List.RacesFound, 0);
}

TEST_F(ResultsGatheringTest, NoFolderOrNoFilesIsReportedUnlessQuietAndLeavesTheDefaults)
{
    AddRow(1, QStringLiteral("Buggy"), QLatin1Char('A'), {QStringLiteral("Ann")});
    GetDrivers(1, 1, false, false, false, List, Match);
    // The folder exists but is empty. With the last argument true the call fails without a
    // message, and the same call with false reports it.
    EXPECT_FALSE(GetResults(1, 1, 0, Match, List, false, true));
    EXPECT_EQ(Errors(), QStringList{});
    EXPECT_FALSE(GetResults(1, 1, 0, Match, List, false, false));
    // This folder is never made, so the second message carries the path error instead of the file
    // error.
    SaveDirectory = Path(QStringLiteral("missing"));
    EXPECT_FALSE(GetResults(1, 1, 0, Match, List, false, false));
    EXPECT_EQ(Errors(), (QStringList{QStringLiteral("Gathering Race Results: no race results found - ") + IOErrorText(IO_FILE_NOT_FOUND),
                                     QStringLiteral("Gathering Race Results: no race results found - ") + IOErrorText(IO_PATH_NOT_FOUND)}));
    // A failed gathering leaves the values that stand for no result: -1 laps and 999999 s.
    EXPECT_EQ(List.LapsRnd.GetValue(1, 1), -1);
    EXPECT_DOUBLE_EQ(List.TimesRnd.GetValue(1, 1), 999999.0);
    // Row 0 is refused as a wrong call, and that is reported even with quiet set.
    EXPECT_FALSE(GetResults(0, 1, 0, Match, List, false, true));
    EXPECT_EQ(Errors().last(), QStringLiteral("Unsupported call to GetResults"));
}

TEST_F(ResultsGatheringTest, ADamagedFileIsSkippedAndTheOthersGathered)
{
    AddRow(1, QStringLiteral("Buggy"), QLatin1Char('A'), {QStringLiteral("Ann")});
    TStoredRace Race;
    Race.Cars = {{QStringLiteral("Ann"), 10, 300000}};
    Store(Heat(1), Race);
    // The header of a race of the class and nothing after it.
    QStringList Lines = ReadCrLfLines(QDir(SaveDirectory).filePath(Heat(1))).mid(0, 3);
    // Changes the copied header so that it is not the same as the one in file 1.
    Lines[1].replace(QStringLiteral(",1,"), QStringLiteral(",2,"));
    WriteCrLfLines(QDir(SaveDirectory).filePath(Heat(2)), Lines);
    Race.Round = 3;
    Race.Cars = {{QStringLiteral("Ann"), 12, 300000}};
    Store(Heat(3), Race);
    GetDrivers(1, 1, false, false, false, List, Match);

    // One unreadable file does not make the call fail. It gives one error, and the rounds on
    // either side of it still reach columns 1 and 3.
    ASSERT_TRUE(GetResults(1, 1, 0, Match, List, false, false));
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].startsWith(QStringLiteral("Unable to read from race result file: "))) << Errors()[0].toStdString();
    EXPECT_EQ(List.LapsRnd.GetValue(1, 1), 10);
    EXPECT_EQ(List.LapsRnd.GetValue(1, 3), 12);
}

TEST_F(ResultsGatheringTest, MoreLegsThanColumnsAreReportedOnceAndGatheringGoesOn)
{
    // Leaves only two columns for legs while three legs are stored. The setting is global, so it
    // must be put back before the test can end.
    NumberOfFinalRounds = 2;
    AddRow(1, QStringLiteral("Buggy"), QLatin1Char('A'), {QStringLiteral("Ann")});
    for (int Leg = 1; Leg <= 3; ++Leg) {
        TStoredRace Race;
        Race.Final = true;
        Race.Round = Leg;
        Race.Cars = {{QStringLiteral("Ann"), 10 + Leg, 300000}};
        Store(Heat(Leg), Race);
    }
    GetDrivers(1, 1, false, false, false, List, Match);
    // The outcome is kept and checked only after the setting is restored, because a failing ASSERT
    // returns at once and would leave later tests with two legs.
    const bool Gathered = GetResults(1, 3, 0, Match, List, false, false);
    NumberOfFinalRounds = 6;
    ASSERT_TRUE(Gathered);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Too many Legs, ChTree Finals  (or similar races) found-Data unable to be stored!")});
    // The third leg counts as a race found although it had no column, so this number can be
    // greater than Aggns.
    EXPECT_EQ(List.RacesFound, 3);
    EXPECT_EQ(List.Aggns, 2);
}

TEST_F(ResultsGatheringTest, AnAFinalMayBeMatchedToTheBlankGroupOfTheEntries)
{
    AddRow(1, QStringLiteral("Buggy"), QLatin1Char(' '), {QStringLiteral("Ann")});
    TStoredRace Race;
    Race.Final = true;
    Race.Cars = {{QStringLiteral("Ann"), 10, 300000}};
    Store(Heat(1), Race);
    GetDrivers(1, 1, false, false, false, List, Match);
    // The stored final is of group A and the entries have a blank group, so the gathering has to
    // ask. Yes counts the race as theirs.
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Match race for Buggy and group A to blank group in entries?"));
    ASSERT_TRUE(GetResults(1, 3, 0, Match, List, false, false));
    EXPECT_EQ(Dialogs.Requests().front().Caption, QStringLiteral("Pssible group match"));
    EXPECT_EQ(List.RacesFound, 1);
    // The question comes up again on each gathering; the earlier Yes is not remembered. With No
    // the race is left out, but the call itself still succeeds.
    Dialogs.Answer(TDialogAnswer::No());
    ASSERT_TRUE(GetResults(1, 3, 0, Match, List, false, false));
    EXPECT_EQ(List.RacesFound, 0);
    EXPECT_EQ(Dialogs.Failures(), QStringList{});
}

TEST_F(ResultsGatheringTest, ChristmasTreeFinalByItsHigherGroupsRecomputedIntoColumnOneWithNewDrivers)
{
    AddRow(1, QStringLiteral("Buggy"), QLatin1Char('A'), {QStringLiteral("Cy")});
    AddRow(2, QStringLiteral("Buggy"), QLatin1Char('B'), {QStringLiteral("Ann"), QStringLiteral("Bob")});
    for (int Row = 1; Row <= 2; ++Row)
        RaceData->Method.SetValue(Row, QChar(RACE_METHOD_CHRISTMAS_TREES));
    // Marks Bob, slot 2 of group B's entries. The gathering is later expected to carry both marks
    // over to the slot he gets in List.
    RaceEntries->Promoted.SetValue(2, 2, 1);
    RaceEntries->HasRaced.SetValue(2, 2, 1);
    TStoredRace FinalA;
    FinalA.Final = true;
    FinalA.Cars = {{QStringLiteral("Cy"), 14, 300000}};
    Store(Heat(1), FinalA);
    TStoredRace FinalB = FinalA;
    FinalB.Group = QLatin1Char('B');
    // The name with spaces and a small letter must match the listed Ann. Bob is not in List yet
    // and is the new driver of this final.
    FinalB.Cars = {{QStringLiteral(" ann "), 10, 300000}, {QStringLiteral("Bob"), 11, 300000}};
    Store(Heat(2), FinalB);
    // Ann listed, one blank slot for a driver the final brings.
    List.DriverData.Name.SetValue(1, 1, QStringLiteral("Ann"));
    // Two slots but only one name: slot 2 is the blank one Bob can take.
    Match.Drivers = 2;
    Match.Race = 1;

    // One group ahead of B: only B's final is taken.
    ASSERT_TRUE(GetResults(1, 5, 1, Match, List, false, false));
    EXPECT_EQ(List.RacesFound, 1);
    // This mode puts the final's result in column 1, where a heat round would otherwise be. The
    // leg's usual column stays at -1, as the last check of this part shows.
    EXPECT_EQ(List.LapsRnd.GetValue(1, 1), 10);
    EXPECT_EQ(SlotName(2), QStringLiteral("Bob"));
    EXPECT_EQ(List.LapsRnd.GetValue(2, 1), 11);
    EXPECT_DOUBLE_EQ(List.TimesRnd.GetValue(2, 1), 300.0);
    EXPECT_EQ(List.AggnOrgRnd.GetValue(2, 1), 1);
    EXPECT_EQ(List.DriverData.Promoted.GetValue(2, 1), 1);
    EXPECT_EQ(List.DriverData.HasRaced.GetValue(2, 1), 1);
    // Using up slot 2 moves Match.Drivers from 2 to 3. NoDrivers rose only by the one driver the
    // final added, as Ann was entered by hand.
    EXPECT_EQ(Match.Drivers, 3);
    EXPECT_EQ(List.NoDrivers, 1);
    EXPECT_EQ(List.LapsRnd.GetValue(1, NumberOfHeatRounds + 1), -1);

    // No group ahead: the top final, whose driver finds no slot left.
    List.Clear();
    List.DriverData.Name.SetValue(1, 1, QStringLiteral("Ann"));
    // Ann fills the only slot, so Cy of the group A final cannot be added. The race itself still
    // counts as found.
    Match.Drivers = 1;
    ASSERT_TRUE(GetResults(1, 5, 0, Match, List, false, false));
    EXPECT_EQ(List.RacesFound, 1);
    EXPECT_EQ(List.LapsRnd.GetValue(1, 1), -1);
    EXPECT_EQ(Match.Drivers, 1);
    // Heats and finals of other methods are never taken.
    RaceData->Method.SetValue(1, QLatin1Char('S'));
    // Row 1 no longer has the Christmas tree method, so the same call that took group A's final
    // before now takes nothing.
    ASSERT_TRUE(GetResults(1, 5, 0, Match, List, false, false));
    EXPECT_EQ(List.RacesFound, 0);
}

// Dan ran heat group A's race of round 1 and was put into group C's race of the same round as
// well (0 laps there, its file read later): round 1 keeps his better result, for the sort and the
// standings alike; Eve's only race of the round is hers however poor.
TEST_F(ResultsGatheringTest, ADriverInTwoRacesOfOneHeatRoundKeepsTheBetter)
{
    AddRow(1, QStringLiteral("Buggy"), QLatin1Char('A'), {QStringLiteral("Dan"), QStringLiteral("Eve")});
    AddRow(2, QStringLiteral("Buggy"), QLatin1Char('C'), {QStringLiteral("Dan")});
    ScheduleHeats(1, 1);
    TStoredRace GroupA;
    GroupA.Cars = {{QStringLiteral("Dan"), 7, 300000}, {QStringLiteral("Eve"), 0, 0}};
    Store(Heat(1), GroupA);
    TStoredRace GroupC;
    GroupC.Group = QLatin1Char('C');
    GroupC.Cars = {{QStringLiteral("Dan"), 0, 0}};
    Store(Heat(2), GroupC);
    // Both modes must give the same answer for the same files, each after listing the drivers
    // again.
    for (const int Mode : {9, 15}) {
        SCOPED_TRACE(Mode);
        GetDrivers(1, 3, false, false, false, List, Match);
        ASSERT_TRUE(GetResults(1, TResultsSelectionMode(Mode), 0, Match, List, false, false));
        // Group C's file is read second, so simply writing the later result over the earlier would
        // leave Dan with 0 laps.
        EXPECT_EQ(List.LapsRnd.GetValue(1, 1), 7);
        EXPECT_DOUBLE_EQ(List.TimesRnd.GetValue(1, 1), 300.0);
        // Eve's 0 laps is a real result and differs from -1, which would mean that no race was
        // found for her.
        EXPECT_EQ(List.LapsRnd.GetValue(2, 1), 0);
    }
}

TEST_F(ResultsGatheringTest, BestResultModeNotesTheFileNumberThatGaveIt)
{
    AddRow(1, QStringLiteral("Buggy"), QLatin1Char('A'), {QStringLiteral("Ann"), QStringLiteral("Bob")});
    struct TRound {
        int File;
        int AnnLaps, BobLaps;
    };
    for (const TRound& R : {TRound{1, 10, 12}, TRound{2, 11, 12}, TRound{3, 11, 9}}) {
        TStoredRace Race;
        Race.Round = R.File;
        // Bob's time drops by 1 ms per file: 299.999, 299.998 and 299.997 s. File 3 has his lowest
        // time but only 9 laps, so laps must be compared before time.
        Race.Cars = {{QStringLiteral("Ann"), R.AnnLaps, 300000}, {QStringLiteral("Bob"), R.BobLaps, 300000 - R.File}};
        Store(Heat(R.File), Race);
    }
    GetDrivers(1, 1, false, false, false, List, Match);

    // Mode 14 keeps the best result in column 1 and puts the number of its file into the time of
    // column 2. The laps of column 2 stay at -1, so that number does not look like a second
    // result.
    ASSERT_TRUE(GetResults(1, 14, 0, Match, List, false, false));
    EXPECT_EQ(List.RacesFound, 3);
    // Ann: 11 laps first in file 2, equalled not bettered in file 3.
    EXPECT_EQ(List.LapsRnd.GetValue(1, 1), 11);
    EXPECT_DOUBLE_EQ(List.TimesRnd.GetValue(1, 2), 2.0);
    // Bob: 12 laps twice, the lower time in file 2.
    EXPECT_EQ(List.LapsRnd.GetValue(2, 1), 12);
    EXPECT_DOUBLE_EQ(List.TimesRnd.GetValue(2, 1), 299.998);
    EXPECT_DOUBLE_EQ(List.TimesRnd.GetValue(2, 2), 2.0);
    // No best lap is kept in this mode.
    EXPECT_EQ(List.TmpRdates.GetValue(1, 2), QString());
    EXPECT_EQ(List.LapsRnd.GetValue(1, 2), -1);
}

// ---- Combining ----

TEST_F(ResultsGatheringTest, DroppedRoundsByCountOrPercentage)
{
    struct TCase {
        int Method, Drop, Rounds, Dropped;
    };
    // Method 1 is a plain count and method 2 a percentage, with fractions cut off: 40% of 5 is 2,
    // 40% of 4 is 1.6 and gives 1, and 50% of 3 is 1.5 and gives 1.
    for (const TCase& C : {TCase{2, 40, 5, 2}, TCase{2, 40, 4, 1}, TCase{1, 3, 5, 3}, TCase{2, 50, 3, 1}}) {
        RaceData->DropHeatsQualifyingMethod.SetValue(1, C.Method);
        RaceData->DropHeatsQualifying.SetValue(1, C.Drop);
        EXPECT_EQ(GetNumberOfDropped(QLatin1Char('H'), C.Rounds, 1), C.Dropped) << C.Drop << " " << C.Rounds;
        // Combined rounds use the same drop settings as heats.
        EXPECT_EQ(GetNumberOfDropped(QLatin1Char('R'), C.Rounds, 1), C.Dropped);
    }
    // Legs have a count of their own for each race row. A kind that is not known drops nothing.
    RaceData->DroppedLegs.SetValue(1, 1);
    EXPECT_EQ(GetNumberOfDropped(QLatin1Char('L'), 3, 1), 1);
    EXPECT_EQ(GetNumberOfDropped(QLatin1Char('X'), 3, 1), 0);
}

TEST_F(ResultsGatheringTest, HeatsOnPointsSortBestFirstAndCountAllButTheDropped)
{
    ThreeOnPoints();
    // Three rounds are run and one is dropped, so two count for each driver.
    RaceData->DropHeatsQualifying.SetValue(1, 1);
    // Ann places 1st, 3rd and 2nd.
    StoreHeats({
        {{QStringLiteral("Ann"), 12, 300000}, {QStringLiteral("Bob"), 11, 300000}, {QStringLiteral("Cy"), 10, 300000}},
        {{QStringLiteral("Ann"), 9, 300000}, {QStringLiteral("Bob"), 11, 300000}, {QStringLiteral("Cy"), 10, 300000}},
        {{QStringLiteral("Ann"), 11, 301000}, {QStringLiteral("Bob"), 12, 300000}, {QStringLiteral("Cy"), 10, 300000}}});

    // No GetDrivers call comes first: with 0 after List this gathers the files, scores the rounds
    // and ranks the drivers in one go.
    ASSERT_TRUE(GetCombinedResult(uint16_t(NumberOfHeatRounds + 1), QLatin1Char('H'), 1, false, Match, List, 0, false, 0, false));
    // Ann's points by round are 10, 6 and 8. They are sorted best first, so the dropped round is
    // the last one whichever round it was, here round 2 with its 6 points.
    EXPECT_EQ((std::vector<int>{List.AggnPts.GetValue(1, 1), List.AggnPts.GetValue(1, 2), List.AggnPts.GetValue(1, 3)}),
              (std::vector<int>{10, 8, 6}));
    EXPECT_EQ(List.AggnTotPts.GetValue(1), 18);
    // Laps and times of the two counted rounds: the 1st (12 in 300 s) and the 2nd (11 in 301 s).
    EXPECT_EQ(List.AggnTotLaps.GetValue(1), 23);
    EXPECT_DOUBLE_EQ(List.AggnTotTime.GetValue(1), 601.0);
    // Bob 8+10 = 18 as well, Cy 6+6 = 12: Ann and Bob tie, Ann stays ahead by slot.
    EXPECT_EQ(List.AggnTotPts.GetValue(2), 20);
    EXPECT_EQ((std::vector<int>{Place(1), Place(2), Place(3)}), (std::vector<int>{2, 1, 3}));
}

TEST_F(ResultsGatheringTest, AMissedRoundOnLowerIsBetterPointsScoresTheNotStartedValue)
{
    AddRow(1, QStringLiteral("Buggy"), QLatin1Char('A'), {QStringLiteral("Ann"), QStringLiteral("Bob")});
    ScheduleHeats(1, 2);
    LivePreferences->CombineMethodHeats = QLatin1Char('P');
    // Chooses the value for drivers who did not start a round. It matters here because a missing
    // score of 0 would be the best one when fewer points are better.
    LivePreferences->PointsQualifyingDNSDrivers = QLatin1Char('N');
    for (int Place = 1; Place <= 3; ++Place)
        LivePreferences->PointsHeats.SetValue(Place, Place);
    TStoredRace Race;
    Race.HeatRounds = 2;
    Race.Cars = {{QStringLiteral("Ann"), 12, 300000}, {QStringLiteral("Bob"), 11, 300000}};
    Store(Heat(1), Race);
    // The same race object is used again, so the car list is replaced as a whole. Bob is no longer
    // in it and has no result for round 2.
    Race.Round = 2;
    Race.Cars = {{QStringLiteral("Ann"), 12, 300000}};
    Store(Heat(2), Race);

    ASSERT_TRUE(GetCombinedResult(uint16_t(NumberOfHeatRounds + 1), QLatin1Char('H'), 1, false, Match, List, 0, false, 0, false));
    EXPECT_EQ(List.AggnPts.GetValue(1, 1), 1);
    EXPECT_EQ(List.AggnPts.GetValue(1, 2), 1);
    EXPECT_EQ(List.AggnPts.GetValue(2, 1), 2);
    // Far above any place's points, so a missed round cannot help. Bob's total is 2 + 100000,
    // against 1 + 1 for Ann.
    EXPECT_EQ(List.AggnPts.GetValue(2, 2), 100000);
    EXPECT_EQ(List.AggnTotPts.GetValue(2), 100002);
    EXPECT_EQ(Place(1), 1);
    EXPECT_EQ(Place(2), 2);
}

// A list of Names with distance totals, for the ranking alone.
void FillTotals(TResizeTempDriver& List, TResizeMatchDriverInfo& Match, const std::vector<ResultsGatheringTCar>& Totals)
{
    for (int Slot = 1; Slot <= int(Totals.size()); ++Slot) {
        const ResultsGatheringTCar& T = Totals[size_t(Slot - 1)];
        List.DriverData.Name.SetValue(Slot, 1, T.Name);
        List.AggnTotLaps.SetValue(Slot, T.Laps);
        // The times here are in tenths of a millisecond, so 3010002 becomes 301.0002 s. Whole
        // milliseconds could not express the differences the tie limit needs.
        List.AggnTotTime.SetValue(Slot, T.TimeMs / 10000.0);
    }
    Match.Drivers = uint16_t(Totals.size());
    // Ranking looks up its settings by race row, so the caller must have added row 1 first.
    Match.Race = 1;
    List.Aggns = 1;
}

TEST_F(ResultsGatheringTest, DistanceTotalsWithinHalfAMillisecondTieAndAreReportedOncePerPair)
{
    AddRow(1, QStringLiteral("Buggy"), QLatin1Char('A'), {});
    LivePreferences->TieMethodHeats = QLatin1Char('O');
    // Times in tenths of a millisecond: 301.0002 s, 301.0004 s, and a better third.
    FillTotals(List, Match, {{QStringLiteral("Ann"), 20, 3010002}, {QStringLiteral("Bob"), 20, 3010004},
                             {QStringLiteral("Cy"), 21, 3100000}, {QStringLiteral("Di"), 0, 0}});
    GetCombinedPositions(QLatin1Char('H'), QLatin1Char('D'), 0, 0, 0, false, List, Match);
    // Cy leads with 21 laps. Ann and Bob have 20 each and lie 0.2 ms apart, so they tie and keep
    // slot order as 2nd and 3rd. Di has no laps and gets place 4 with a minus sign.
    EXPECT_EQ((std::vector<int>{Place(1), Place(2), Place(3), Place(4)}), (std::vector<int>{2, 3, 1, -4}));
    EXPECT_EQ(Notes(), QStringList{DialogMessages[38] + QStringLiteral("between Ann,Bob")});
    Dialogs.Answer(TDialogAnswer::Yes());  // nothing more is asked: quiet
    // The quiet argument is true this time. The tie is still there, but no second note appears.
    GetCombinedPositions(QLatin1Char('H'), QLatin1Char('D'), 0, 0, 0, true, List, Match);
    EXPECT_EQ(Notes().size(), 1);
    // 0.6 ms apart is no tie.
    List.AggnTotTime.SetValue(2, 301.0008);
    GetCombinedPositions(QLatin1Char('H'), QLatin1Char('D'), 0, 0, 0, false, List, Match);
    EXPECT_EQ(Notes().size(), 1);
    // Ann keeps 2nd place, now by her better time and no longer by slot order.
    EXPECT_EQ(Place(1), 2);
}

// Two sets of drivers tied among themselves, five drivers in all: one message, each set on a line
// of its own with each of its drivers named once.
TEST_F(ResultsGatheringTest, TiesOfOneRankingAreToldInOneMessageAGroupALine)
{
    AddRow(1, QStringLiteral("Buggy"), QLatin1Char('A'), {});
    LivePreferences->TieMethodHeats = QLatin1Char('O');
    // Ann, Cy and Eve are level on 20 laps, Bob and Di on 15, and the times are all 300 s. The
    // slots are mixed so that tied drivers are not next to each other in the list.
    FillTotals(List, Match, {{QStringLiteral("Ann"), 20, 3000000}, {QStringLiteral("Bob"), 15, 3000000},
                             {QStringLiteral("Cy"), 20, 3000000}, {QStringLiteral("Di"), 15, 3000000},
                             {QStringLiteral("Eve"), 20, 3000000}});
    GetCombinedPositions(QLatin1Char('H'), QLatin1Char('D'), 0, 0, 0, false, List, Match);
    // The groups come in order of rank and the names within each in slot order, with a line break
    // between groups.
    EXPECT_EQ(Notes(), QStringList{DialogMessages[38] + QStringLiteral("between Ann,Cy,Eve\r\nbetween Bob,Di")});
    // The slots are read in the order 1, 3, 5, 2, 4, which is the expected ranking. Ties stay in
    // slot order inside each group.
    EXPECT_EQ((std::vector<int>{Place(1), Place(3), Place(5), Place(2), Place(4)}), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(ResultsGatheringTest, EqualRoundPointsOnFirstColumnTieBreakUseTheRoundsOwnFirstColumn)
{
    AddRow(1, QStringLiteral("Buggy"), QLatin1Char('A'), {});
    // Both tie methods must come to the same result on this data.
    for (const QChar Tie : {QLatin1Char('V'), QLatin1Char('W')}) {
        LivePreferences->TieMethodRounds = Tie;
        TResizeTempDriver Ranked;
        TResizeMatchDriverInfo Info;
        FillTotals(Ranked, Info, {{QStringLiteral("Ann"), 0, 0}, {QStringLiteral("Bob"), 0, 0}});
        for (int Slot = 1; Slot <= 2; ++Slot) {
            Ranked.AggnTotPts.SetValue(Slot, 10);
            Ranked.AggnPts.SetValue(Slot, 1, 10);
            // Points and times are equal for both drivers. Only the laps in column 1 differ, 12
            // against 11, so the tie-break has to look there to put Ann first.
            Ranked.TimesRnd.SetValue(Slot, 1, 300.0);
        }
        Ranked.LapsRnd.SetValue(1, 1, 12);
        Ranked.LapsRnd.SetValue(2, 1, 11);
        GetCombinedPositions(QLatin1Char('R'), QLatin1Char('P'), -1, 0, 0, true, Ranked, Info);
        EXPECT_EQ(Ranked.DriverData.RacePosition.GetValue(1, 1), 1) << Tie.toLatin1();
        EXPECT_EQ(Ranked.DriverData.RacePosition.GetValue(2, 1), 2) << Tie.toLatin1();
    }
}

// Two drivers level on points over heats (3 run, 1 dropped, 10-8-6 higher is better): the tie
// method alone decides between Ann (slot 1) and Bob (slot 2, the later candidate).
TEST_F(ResultsGatheringTest, TieMethodsDecideBetweenDriversLevelOnPoints)
{
    AddRow(1, QStringLiteral("Buggy"), QLatin1Char('A'), {});
    // One of three rounds is dropped, so the first two points columns count and the third is the
    // dropped one.
    RaceData->DropHeatsQualifying.SetValue(1, 1);
    ScheduleHeats(1, 3);
    for (int Place = 1; Place <= 3; ++Place)
        LivePreferences->PointsHeats.SetValue(Place, 12 - 2 * Place);
    struct TColumn {
        int Column;
        int Laps;
        double Time;
    };
    // Points are already sorted best first, as the combination would leave them. Results gives
    // laps and time by column and may be empty when points alone should decide.
    struct TDriver {
        std::vector<int> Points;
        std::vector<TColumn> Results;
    };
    struct TCase {
        const char* Why;
        char Tie;
        TDriver Ann, Bob;
        int Winner;  // 0: still tied, slot order stays and the pair is reported
        char Method = 'P';  // 'D': level on distance, the first two columns counted
    };
    // In every case the first two points add up to 18, so the drivers are always level. Method U,
    // for instance, puts 12 + 6 ahead of 10 + 8 because it compares the best counted score first.
    // In the cases on distance the first two columns must be level as well: 21 laps for both
    // drivers, with 300.0 + 299.3 and 300.3 + 299.0 both making 599.3 s.
    const std::vector<TCase> Cases = {
        {"fastest: same laps, Bob quicker", 'F', {{10, 8, 6}, {{1, 10, 300.0}, {2, 11, 305.0}}},
         {{10, 8, 6}, {{1, 11, 302.0}, {2, 9, 280.0}}}, 2},
        {"fastest: the column past the last counted heat is not looked at", 'F', {{10, 8, 6}, {{1, 10, 300.0}, {15, 20, 300.0}}},
         {{10, 8, 6}, {{1, 11, 310.0}}}, 2},
        {"fastest: Ann's best is better", 'F', {{10, 8, 6}, {{1, 12, 300.0}}}, {{10, 8, 6}, {{1, 11, 290.0}}}, 1},
        {"IFMAR 2011: best counted points", 'U', {{10, 8, 6}, {}}, {{12, 6, 6}, {}}, 2},
        {"IFMAR 2011: then laps of the best column", 'U', {{10, 8, 6}, {{1, 11, 300.0}}}, {{10, 8, 6}, {{1, 12, 300.0}}}, 2},
        {"IFMAR 2011: then its time", 'U', {{10, 8, 6}, {{1, 12, 300.0}}}, {{10, 8, 6}, {{1, 12, 299.999}}}, 2},
        {"IFMAR 2011: times within half a millisecond", 'U', {{10, 8, 6}, {{1, 12, 300.0004}}},
         {{10, 8, 6}, {{1, 12, 300.0}}}, 0},
        {"one dropped: points of the dropped round", '1', {{10, 8, 4}, {}}, {{10, 8, 6}, {}}, 2},
        {"one dropped: Ann's dropped round is better", '1', {{10, 8, 6}, {}}, {{10, 8, 4}, {}}, 1},
        {"one dropped: equal, then the distance of the dropped round", '1',
         {{10, 8, 6}, {{1, 12, 300.0}, {2, 11, 300.0}, {3, 10, 300.0}}},
         {{10, 8, 6}, {{1, 12, 300.0}, {2, 11, 300.0}, {3, 10, 299.0}}}, 2},
        {"counted distance: the dropped round is wiped", 'C',
         {{10, 8, 6}, {{1, 11, 300.0}, {2, 11, 300.0}, {3, 15, 300.0}}},
         {{10, 8, 6}, {{1, 12, 300.0}, {2, 10, 300.0}, {3, 9, 300.0}}}, 2},
        {"counted distance: equal counted rounds stay tied", 'C',
         {{10, 8, 6}, {{1, 12, 300.0}, {2, 11, 300.0}, {3, 9, 300.0}}},
         {{10, 8, 6}, {{1, 12, 300.0}, {2, 11, 300.0}, {3, 15, 300.0}}}, 0},
        {"dropped distance: the counted rounds are wiped", 'R',
         {{10, 8, 6}, {{1, 12, 300.0}, {2, 12, 300.0}, {3, 9, 300.0}}},
         {{10, 8, 6}, {{1, 10, 300.0}, {2, 10, 300.0}, {3, 10, 300.0}}}, 2},
        {"dropped distance: Ann's dropped round is longer", 'R',
         {{10, 8, 6}, {{1, 10, 300.0}, {2, 10, 300.0}, {3, 10, 300.0}}},
         {{10, 8, 6}, {{1, 12, 300.0}, {2, 12, 300.0}, {3, 9, 300.0}}}, 1},
        // On distance nothing is wiped: the dropped round is the one after the counted ones.
        {"dropped distance on distance: Bob's dropped round is quicker", 'R',
         {{10, 8, 6}, {{1, 11, 300.0}, {2, 10, 299.3}, {3, 10, 300.2}}},
         {{10, 8, 6}, {{1, 11, 300.3}, {2, 10, 299.0}, {3, 10, 300.1}}}, 2, 'D'},
        {"dropped distance on distance: Ann's dropped round is longer", 'R',
         {{10, 8, 6}, {{1, 11, 300.3}, {2, 10, 299.0}, {3, 10, 299.5}}},
         {{10, 8, 6}, {{1, 11, 300.0}, {2, 10, 299.3}, {3, 9, 200.0}}}, 1, 'D'},
        {"no tie-break", 'O', {{10, 8, 6}, {{1, 10, 300.0}}}, {{10, 8, 6}, {{1, 12, 300.0}}}, 0},
    };
    for (const TCase& C : Cases) {
        LivePreferences->TieMethodHeats = QLatin1Char(C.Tie);
        TResizeTempDriver Ranked;
        TResizeMatchDriverInfo Info;
        FillTotals(Ranked, Info, {{QStringLiteral("Ann"), 0, 0}, {QStringLiteral("Bob"), 0, 0}});
        // FillTotals sets one round, but these cases need three.
        Ranked.Aggns = 3;
        int Slot = 0;
        for (const TDriver* D : {&C.Ann, &C.Bob}) {
            ++Slot;
            Ranked.AggnTotPts.SetValue(Slot, D->Points[0] + D->Points[1]);
            for (int k = 1; k <= 3; ++k) {
                Ranked.AggnPts.SetValue(Slot, k, D->Points[size_t(k - 1)]);
                // Links each points column to the round it came from. Here they are the same, so
                // the third points column belongs to the result in column 3.
                Ranked.AggnOrgRnd.SetValue(Slot, k, k);
            }
            int32_t Laps = 0;
            double Time = 0.0;
            for (const TColumn& R : D->Results) {
                Ranked.LapsRnd.SetValue(Slot, R.Column, R.Laps);
                Ranked.TimesRnd.SetValue(Slot, R.Column, R.Time);
                // Only the two counted columns go into the distance totals. This leaves out the
                // dropped third and also column 15 of the case that places a result there.
                if (R.Column <= 2) {
                    Laps += R.Laps;
                    Time += R.Time;
                }
            }
            Ranked.AggnTotLaps.SetValue(Slot, Laps);
            // Rounds to whole milliseconds, so sums reached by different additions do not differ
            // by a tiny floating-point error.
            Ranked.AggnTotTime.SetValue(Slot, std::round(Time * 1000.0) / 1000.0);
        }
        // Notes holds those of the earlier cases too, so only what comes after this point belongs
        // to the current case.
        const qsizetype Before = Notes().size();
        GetCombinedPositions(QLatin1Char('H'), QLatin1Char(C.Method), -1, 0, 0, false, Ranked, Info);
        // With no winner the slot order stands and Ann is first. As the slots are 1 and 2, 3 -
        // First is always the other driver.
        const int First = C.Winner == 0 ? 1 : C.Winner;
        EXPECT_EQ(Ranked.DriverData.RacePosition.GetValue(First, 1), 1) << C.Why;
        EXPECT_EQ(Ranked.DriverData.RacePosition.GetValue(3 - First, 1), 2) << C.Why;
        const QStringList Reported = Notes().mid(Before);
        EXPECT_EQ(Reported, C.Winner == 0 ? QStringList{DialogMessages[38] + QStringLiteral("between Ann,Bob")} : QStringList{})
            << C.Why;
    }
}

// Kind 2 scores only the round of the next race from the working set handed in, gathering nothing.
TEST_F(ResultsGatheringTest, TheCurrentRoundAloneIsScoredOnTheWorkingSetHandedIn)
{
    ThreeOnPoints();
    // Must come after ThreeOnPoints, which schedules three rounds and leaves the race number at 4.
    OverallRaceNumber = 2;  // round 2 is the one being scored
    StoreHeats({{{QStringLiteral("Ann"), 12, 300000}, {QStringLiteral("Bob"), 11, 300000}, {QStringLiteral("Cy"), 10, 300000}},
                {{QStringLiteral("Ann"), 11, 300000}, {QStringLiteral("Bob"), 12, 300000}, {QStringLiteral("Cy"), 10, 300000}}});
    // Gathered only: no ranking yet.
    EXPECT_FALSE(GetCombinedResult(uint16_t(NumberOfHeatRounds + 1), QLatin1Char('H'), 1, false, Match, List, 1, false, 0, false));
    // The call above returned false although it gathered all three drivers. These checks stop the
    // test here if slot 3 is not filled, since the next step changes it.
    ASSERT_EQ(Match.Drivers, 3);
    ASSERT_EQ(List.LapsRnd.GetValue(3, 2), 10);
    // A change to the working set counts: it is not gathered again.
    List.LapsRnd.SetValue(3, 2, 20);

    // Cy's 20 laps in round 2 exist only in List, as the file says 10. Had the files been read
    // again, he would be 3rd with 6 points. His lap total is the 10 of round 1 plus these 20.
    ASSERT_TRUE(GetCombinedResult(uint16_t(NumberOfHeatRounds + 1), QLatin1Char('H'), 1, false, Match, List, 2, false, 0, false));
    EXPECT_EQ(Match.Drivers, 3);
    // Round 2 only: Cy 1st, Bob 2nd, Ann 3rd; round 1 scores nothing.
    EXPECT_EQ((std::vector<int>{List.AggnTotPts.GetValue(1), List.AggnTotPts.GetValue(2), List.AggnTotPts.GetValue(3)}),
              (std::vector<int>{6, 8, 10}));
    EXPECT_EQ((std::vector<int>{Place(1), Place(2), Place(3)}), (std::vector<int>{3, 2, 1}));
    // Laps of both rounds run still add up.
    EXPECT_EQ(List.AggnTotLaps.GetValue(3), 30);
    EXPECT_EQ(Errors(), QStringList{});
}

TEST_F(ResultsGatheringTest, TheDistanceFallbackOfRoundsNeverReachesTheSettings)
{
    // Two rows of the same class make more than one race, which is what brings up the question
    // about using distance.
    AddRow(1, QStringLiteral("Buggy"), QLatin1Char('A'), {QStringLiteral("Ann")});
    AddRow(2, QStringLiteral("Buggy"), QLatin1Char('B'), {QStringLiteral("Bob")});
    LivePreferences->CombineMethodRounds = QLatin1Char('P');
    TStoredRace Race;
    Race.Cars = {{QStringLiteral("Ann"), 12, 300000}};
    Store(Heat(1), Race);
    // No round in the running order: nothing left to count ends the combination at once.
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Cannot combine on Rounds and Points if more than one race-Use Distance?"));
    EXPECT_FALSE(GetCombinedResult(uint16_t(NumberOfHeatRounds + 1), QLatin1Char('R'), 1, false, Match, List, 0, false, 0, false));
    // The Yes counts for this one call. Writing the fallback into the live settings would change
    // later combinations without the user having chosen it.
    EXPECT_EQ(LivePreferences->CombineMethodRounds, QLatin1Char('P'));
    EXPECT_EQ(Dialogs.Requests().front().Caption, QStringLiteral("Combining"));
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].endsWith(QStringLiteral("does not allow any to combine!")));
    // The combination ended before any driver was gathered, although a race file was there.
    EXPECT_EQ(Match.Drivers, 0);
    // No ends the call at once, with a false result and no further error, so the count stays at 1.
    Dialogs.Answer(TDialogAnswer::No());
    EXPECT_FALSE(GetCombinedResult(uint16_t(NumberOfHeatRounds + 1), QLatin1Char('R'), 1, false, Match, List, 0, false, 0, false));
    EXPECT_EQ(Errors().size(), 1);
    // Race row 0 is not a valid row and is refused with a message.
    EXPECT_FALSE(GetCombinedResult(1, QLatin1Char('H'), 0, false, Match, List, 0, true, 0, false));
    EXPECT_EQ(Errors().last(), QStringLiteral("Unsupported call to GetCombinedResult"));
    EXPECT_EQ(Dialogs.Failures(), QStringList{});
}

}  // namespace
