/*
 * Checks how decoder records travel from the critical ring buffer into the race's history, car
 * table and missed-transponder lists. Each test opens a race screen with OpenScreen, pushes
 * records made by Passing through Deliver, and then reads the outcome back with HistoryLines or
 * RegisteredCars. OpenScreen has to come before Deliver, because it clears the race and moves the
 * read index up to the ring's write count. Preferences, race state and the form are globals shared
 * between cases, so cases that loop delete the form and open it again, and changed globals are set
 * back where a later case depends on them.
 */
#include "race/PassingIntake.h"

#include "decoder/PassingBuffer.h"
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvClock.h"
#include "kit/tvLog.h"
#include "kit/tvStringGrid.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"
#include "support/TestSupport.h"

#include "model/MeetingStateTest.h"

#include "RunRaceFormTestAccess.h"

#include <gtest/gtest.h>

#include <QThread>

#include <functional>
#include <optional>

namespace {

// Data holds either a transponder number, a plain car number or one of the CRITICAL_DATA_ status
// values. The fixed readings are all different, so a swapped column shows up in a history line:
// 5001, 41 and 88 reappear there as decoder, sequence and strength, while 125 and 38 are checked
// on the car.
TCriticalDataType Passing(int32_t Data, int32_t Time, uint16_t Hits = 7, int32_t CarId = 0)
{
    TCriticalDataType Record;
    Record.Data = Data;
    Record.Time = Time;
    Record.Hits = Hits;
    Record.CarId = CarId;
    Record.Sequence = 41;
    Record.Strength = 88;
    Record.DecoderID = 5001;
    Record.Temperature = 125;
    Record.Voltage = 38;
    return Record;
}

// Alice and Carl are entered as cars 1 and 2 of race 1 in SetUp. The stranger is in no entry, and
// the club number only matches once a case assigns it.
constexpr int32_t AliceTransponder = 1234567;
constexpr int32_t CarlTransponder = 2345678;
constexpr int32_t StrangerTransponder = 7654321;
constexpr int32_t ClubTransponder = 903;

// A race screen over the small meeting, its ring filled by a writer thread as the decoder's
// reader thread fills it; what reaches lap registration is read from the race's passings.
class PassingIntakeTest : public TMeetingStateTest {
protected:
    // The base set-up and the small meeting come first, since the lines after them write into the
    // preferences and entries. Status bar messages are caught as "Options:Text", so a message with
    // option H is recorded as "H:...".
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        SetUpSmallMeeting();
        LivePreferences->MaximumCarsInRace = 6;
        LivePreferences->RaceInputMethod = QLatin1Char('N');
        RaceEntries->AMBrc.SetValue(1, 1, AliceTransponder);
        RaceEntries->AMBrc.SetValue(1, 2, CarlTransponder);
        FStatusBar.emplace(StatusBarMessageRoutine,
                           [this](const QString& Text, const QString& Options) { StatusLines.append(Options + ":" + Text); });
    }
    void TearDown() override
    {
        // The status bar routine is put back before the form is deleted, so nothing the deletion
        // might report reaches this fixture's list. Deleting is harmless if no form is open, as
        // deleting a null pointer does nothing.
        FStatusBar.reset();
        delete RunRaceForm.data();
        ResetRaceState();
        TMeetingStateTest::TearDown();
    }

    // Opens the screen for a session of Kind with the car table of the first race row; with
    // GridRows the race's three cars have their rows on the race grid.
    void OpenScreen(QChar Kind, bool GridRows = true)
    {
        RunRaceInitLoad();
        // The race of the case before leaves its cars and passings behind.
        CurrentRunRace->Clear();
        // 300000, well past the latest passing time used in these tests, which is 30000.
        CurrentRaceTime = 5 * 60000;
        RaceSessionKind = Kind;
        // The running state follows from the session kind: P gives open practice, another practice
        // kind gives controlled practice, and anything else is a race.
        RaceRunningState = IsPracticeSession(Kind) ? (Kind == QLatin1Char('P') ? RUNNING_OPEN_PRACTICE
                                                                               : RUNNING_CONTROLLED_PRACTICE)
                                                   : RUNNING_RACE;
        RaceStartMethod = QLatin1Char('G');
        // Only a race gets its cars from the entries. In practice the car table stays empty, so
        // the first transponder seen takes slot 1 whatever its number in the entries.
        if (!IsPracticeSession(Kind))
            for (int Car = 1; Car <= 3; ++Car) {
                CurrentRunRace->Drivers[0]->Name.SetValue(Car, RaceEntries->Name.GetValue(1, Car));
                CurrentRunRace->Drivers[0]->AMBrc.SetValue(Car, RaceEntries->AMBrc.GetValue(1, Car));
                CurrentRunRace->Drivers[0]->CarWithDriver.SetValue(Car, QLatin1Char('T'));
            }
        // Three cars need 2 * 3 + 1 = 7 rows; a count of 1 leaves no rows for cars.
        if (!IsPracticeSession(Kind))
            RunRaceForm->RaceGrid()->SetRowCount(GridRows ? 2 * 3 + 1 : 1);
        RaceClockStarted = true;
        // Reading starts at the current write count, so records left in the ring by an earlier
        // case are never taken by this one.
        RaceReadIndex = CriticalBufferWriteCount();
        Recorded.Clear();
    }

    // The records reach the ring from another thread; then each call takes one.
    void Deliver(const QList<TCriticalDataType>& Records, bool Take = true)
    {
        // The lambda holds its own copy of the records, and the wait below ends before the first
        // read, so the ring is complete when taking starts. RunRaceCheckTransponder is called once
        // per record; with Take false the records stay waiting for the caller.
        std::unique_ptr<QThread> Writer(QThread::create([Records] {
            for (const TCriticalDataType& Record : Records)
                AddToCriticalBuffer(Record);
        }));
        Writer->start();
        ASSERT_TRUE(Writer->wait(10000));
        for (int Tick = 0; Take && Tick < Records.size(); ++Tick)
            RunRaceCheckTransponder();
    }

    TRunRaceFormTestAccess Screen() const { return TRunRaceFormTestAccess(RunRaceForm.data()); }

    // The race's passings, each as decoder, car, status, hits, sequence, strength, time,
    // history transponder and car id.
    static QList<QStringList> HistoryLines()
    {
        // History is counted from 1 up to and including NoPush, so a race without passings gives
        // an empty list.
        QList<QStringList> Lines;
        const TResizeRunRaceHistory& H = CurrentRunRace->History;
        for (int i = 1; i <= CurrentRunRace->NoPush; ++i)
            Lines.append({QString::number(H.DecoderID.GetValue(i)), QString::number(H.CarNo.GetValue(i)),
                          QString(H.Status.GetValue(i)), QString::number(H.Hits.GetValue(i)),
                          QString::number(H.Sequence.GetValue(i)), QString::number(H.Strength.GetValue(i)),
                          QString::number(H.Time.GetValue(i)), QString::number(H.TxNum.GetValue(i)),
                          QString::number(H.AMBrcCarId.GetValue(i))});
        return Lines;
    }
    // The cars of the passings handed to lap registration (every car passing), in order.
    static QStringList RegisteredCars()
    {
        // Lines with car -1, such as clock, echo, unmatched and blocked ones, are left out. The
        // status is not looked at, so a refused passing that still has its car number would be
        // listed.
        QStringList Cars;
        for (const QStringList& Line : HistoryLines())
            if (Line.at(1).toInt() > 0)
                Cars.append(Line.at(1));
        return Cars;
    }

    const TScopedTestClock Clock{QDateTime(QDate(2018, 6, 3), QTime(14, 5))};
    TRecordedCalls Recorded;
    QStringList StatusLines;

private:
    // Held as an optional so that it can be installed after the base set-up and removed before the
    // base tear-down.
    std::optional<TScopedSeam<TStatusBarMessageRoutine>> FStatusBar;
};

// With method S, Data is a car number: 2 gives car 2 with 2 in the transponder column, and a clock
// record gives a line with zero readings or, when not shown, no line. With N or A, status records
// keep sequence, strength and time but have hits 0. Unmatched transponders get car -1, marked y
// for the club number and z for the stranger.
TEST_F(PassingIntakeTest, EachKindOfRecordGoesWhereItBelongs)
{
    struct TCase {
        const char* Name;
        QChar Method;
        bool ClockLines;                       // ShowAMBSerialClockValues
        std::function<void()> Prepare;
        TCriticalDataType Record;
        QList<QStringList> History;            // the race's passings afterwards
    };
    // Puts club number 903 on slot 2, where Carl's own transponder is already entered. The
    // expected result is car -1 with status y, so the club number does not count as a passing of
    // car 2.
    const auto Club = [] {
        LivePreferences->OptionsClubTransponders = true;
        LivePreferences->TransponderAColoursNum = 1;
        LivePreferences->AMBrcNumbersEnforceColours = false;
        LivePreferences->AMBrcClubAllocation = 1;
        LivePreferences->AMBrcNumbers.SetValue(1, 2, ClubTransponder);
    };
    const TCase Cases[] = {
        {"old serial clock, shown", QLatin1Char('S'), true, {}, Passing(CRITICAL_DATA_STATUS, 900),
         {{"5001", "-1", "o", "0", "0", "0", "0", "0", "0"}}},
        {"old serial clock, not shown", QLatin1Char('S'), false, {}, Passing(CRITICAL_DATA_STATUS, 900), {}},
        {"old serial car", QLatin1Char('S'), true, {}, Passing(2, 12345, 9),
         {{"5001", "2", " ", "9", "41", "88", "12345", "2", "0"}}},
        {"network clock", QLatin1Char('N'), true, {}, Passing(CRITICAL_DATA_STATUS, 900),
         {{"5001", "-1", "o", "0", "41", "88", "900", "0", "0"}}},
        {"bad data", QLatin1Char('N'), true, {}, Passing(CRITICAL_DATA_BAD, 901),
         {{"5001", "-1", "?", "0", "41", "88", "901", "0", "0"}}},
        {"echo", QLatin1Char('A'), true, {}, Passing(CRITICAL_DATA_ECHO, 902),
         {{"5001", "-1", "e", "0", "41", "88", "902", "0", "0"}}},
        {"a car of the race", QLatin1Char('N'), true, {}, Passing(CarlTransponder, 14000),
         {{"5001", "2", " ", "7", "41", "88", "14000", "2345678", "0"}}},
        {"a club transponder on a slot with its own", QLatin1Char('N'), true, Club, Passing(ClubTransponder, 15000),
         {{"5001", "-1", "y", "7", "41", "88", "15000", "903", "0"}}},
        {"nobody's transponder", QLatin1Char('N'), true, {}, Passing(StrangerTransponder, 16000),
         {{"5001", "-1", "z", "7", "41", "88", "16000", "7654321", "0"}}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // The old screen goes first, and method, clock option and club settings are in place
        // before the new one opens.
        delete RunRaceForm.data();
        LivePreferences->RaceInputMethod = Case.Method;
        ShowAMBSerialClockValues = Case.ClockLines;
        if (Case.Prepare)
            Case.Prepare();
        OpenScreen(QLatin1Char('R'));

        Deliver({Case.Record});

        EXPECT_EQ(HistoryLines(), Case.History);
        // One record a call: the ring is empty now and a further call does nothing.
        EXPECT_FALSE(CheckCriticalBuffer(RaceReadIndex));
        // Emptied here so that the check below sees only what the extra call on the empty ring
        // does.
        Recorded.Clear();
        RunRaceCheckTransponder();
        EXPECT_TRUE(Recorded.Routines().isEmpty());
        EXPECT_EQ(HistoryLines(), Case.History);
        // Club matching is switched off again so that the stranger's case, which follows the club
        // case, runs without it.
        LivePreferences->OptionsClubTransponders = false;
    }
    ShowAMBSerialClockValues = true;
}

// Hits of 12 differ from the default 7, so the value must come from the record. With a rolling
// start the car's elapsed time is reduced by the offset, 11000 - 2500 = 8500, while the history
// keeps the decoder's own 11000.
TEST_F(PassingIntakeTest, ACarPassingSetsItsHitsTimesAndReadings)
{
    OpenScreen(QLatin1Char('R'));
    Deliver({Passing(AliceTransponder, 9000, 12)});
    const TResizeRunRaceDriver& Cars = *CurrentRunRace->Drivers[0];
    EXPECT_EQ(RaceArrays->CarHits.GetValue(1), 12);
    EXPECT_EQ(Cars.FudgedElap.GetValue(1), 9000);
    EXPECT_EQ(Cars.Temperature.GetValue(1), 125);
    EXPECT_EQ(Cars.Voltage.GetValue(1), 38);

    // A rolling start counts from the first counted passing.
    RaceStartMethod = QLatin1Char('R');
    RaceRun.RollingStartOffset = 2500;
    Deliver({Passing(AliceTransponder, 11000)});
    EXPECT_EQ(Cars.FudgedElap.GetValue(1), 8500);
    EXPECT_EQ(HistoryLines().last().at(6), QStringLiteral("11000"));
}

// Transponders are listed in the order first seen, each once. The stranger passes at 16000, 18000
// and 0, giving a count of 3, and 4444444 passes once. The grid counts column and row from 0, the
// race arrays from 1, so Cells(1, 0) and MissedTransponderCounts(1) are the same count. None of
// these passings reaches lap registration.
TEST_F(PassingIntakeTest, AnUnmatchedTransponderIsKeptWithEveryPassing)
{
    OpenScreen(QLatin1Char('R'));
    Deliver({Passing(StrangerTransponder, 16000), Passing(AliceTransponder, 17000), Passing(StrangerTransponder, 18000),
             Passing(CarlTransponder, 19000), Passing(StrangerTransponder, 0), Passing(4444444, 20500)});

    ASSERT_EQ(RaceArrays->MissedTransponders, QStringList({"7654321", "4444444"}));
    TtvStringGrid* Grid = Screen().MissedTranspondersStringGrid();
    ASSERT_EQ(Grid->RowCount(), 2);
    EXPECT_EQ(Grid->Cells(0, 0), QStringLiteral("7654321"));
    EXPECT_EQ(Grid->Cells(1, 0), QStringLiteral("3"));
    EXPECT_EQ(Grid->Cells(0, 1), QStringLiteral("4444444"));
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("1"));
    // A passing at 0 is a passing too.
    EXPECT_EQ(RaceArrays->MissedTransponderTimes.GetValue(1, 1), 16000);
    EXPECT_EQ(RaceArrays->MissedTransponderTimes.GetValue(1, 2), 18000);
    EXPECT_EQ(RaceArrays->MissedTransponderTimes.GetValue(1, 3), 0);
    EXPECT_EQ(RaceArrays->MissedTransponderCounts.GetValue(1), 3);
    EXPECT_EQ(RegisteredCars(), QStringList({"1", "2"}));
}

// Drivers[0] is the car itself, and Drivers[1] and Drivers[2] hold the transponders of its team.
// All three passings count for car 2, yet each time is stored with the driver who made it: driver
// 1 keeps 9000, while driver 2's 20000 is replaced by 30000.
TEST_F(PassingIntakeTest, AnEnduroCarTakesThePassingsOfEachTeamDriver)
{
    EnduroTeamSize = 2;
    // Without rows on the grid the passings are registered but draw nothing.
    OpenScreen(QLatin1Char('R'), false);
    CurrentRunRace->Method = QLatin1Char('E');
    // The last passing is at 30000. Before the timer check, a time as late as 25000 is taken as
    // zero and gives no lap, as EarlyDecoderTimesAreTakenAsNothingUntilTheTimerCheck shows.
    RaceRun.TimerCheckDone = true;
    // Indexes 1 and 2 are written next, so at least three driver records must exist.
    while (CurrentRunRace->Drivers.size() < 3)
        CurrentRunRace->Drivers.push_back(std::make_unique<TResizeRunRaceDriver>());
    CurrentRunRace->Drivers[1]->AMBrc.SetValue(2, 5550001);
    CurrentRunRace->Drivers[2]->AMBrc.SetValue(2, 5550002);
    LoggingInitialise(Path(QStringLiteral("trace.log")));
    Deliver({Passing(5550001, 9000), Passing(5550002, 20000), Passing(5550002, 30000)});
    // The log is closed before it is read back. The text after the marker is the car's driver
    // switch: ",1" at the first passing and ",2" at the second, with nothing for the third because
    // driver 2 is already active.
    LoggingClose(QStringLiteral("test over"));
    QStringList Switches;
    for (const QString& Record : QString::fromUtf8(ReadFileBytes(GetLogFileName())).split(QLatin1Char('\n')))
        if (Record.contains(QStringLiteral("Enduro active driver: ")))
            Switches.append(Record.section(QStringLiteral("Enduro active driver: "), 1).trimmed());

    EXPECT_EQ(RaceArrays->ActiveEnduroDriver.GetValue(2), 2);
    EXPECT_EQ(CurrentRunRace->Drivers[0]->OldPositions.GetValue(2), -1);
    EXPECT_EQ(CurrentRunRace->Drivers[2]->FudgedElap.GetValue(2), 30000);
    EXPECT_EQ(CurrentRunRace->Drivers[1]->FudgedElap.GetValue(2), 9000);
    // Logged at each change only.
    EXPECT_EQ(Switches, QStringList({",1", ",2"}));
    EXPECT_EQ(RegisteredCars(), QStringList({"2", "2", "2"}));
    // The team size is a global, so it is set back for the tests that follow.
    EnduroTeamSize = DefaultEnduroTeamSize;
}

// Before the timer check a decoder time too late for the race is taken as the decoders' zero,
// where no lap is: the passing is no lap at 0.000.
TEST_F(PassingIntakeTest, EarlyDecoderTimesAreTakenAsNothingUntilTheTimerCheck)
{
    struct TCase {
        bool CheckDone;
        int32_t Time;
        QString Registered;  // empty: no lap
    };
    // 20000 is still accepted before the check and 25000 is not, so the limit lies between them.
    // The third case repeats 25000 with the check done and expects it unchanged in the history.
    const TCase Cases[] = {{false, 25000, ""}, {false, 20000, "20000"}, {true, 25000, "25000"}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Time);
        delete RunRaceForm.data();
        OpenScreen(QLatin1Char('R'));
        // Set for every case, true or false, so none relies on the value left by the one before.
        RaceRun.TimerCheckDone = Case.CheckDone;
        Deliver({Passing(AliceTransponder, Case.Time)});
        if (Case.Registered.isEmpty()) {
            EXPECT_TRUE(RegisteredCars().isEmpty());
            continue;
        }
        ASSERT_EQ(RegisteredCars(), QStringList({"1"}));
        EXPECT_EQ(HistoryLines()[0].at(6), Case.Registered);
    }
}

// A decoder passing at or before the race's zero is no lap of the race, whatever the session;
// a key pressed carries no time of its own and is a lap.
TEST_F(PassingIntakeTest, APassingAtOrBeforeTheRacesZeroIsNoLap)
{
    struct TCase {
        char Session;
        int32_t Time;
        bool Lap;
    };
    // 0 and 1 sit on either side of the limit: 0 is refused and 1 is a lap, in a race and in open
    // practice alike.
    const TCase Cases[] = {{'R', 0, false}, {'R', -1, false}, {'R', -5000, false}, {'R', 1, true},
                           {'P', 0, false}, {'P', 1, true}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Session << " " << Case.Time);
        delete RunRaceForm.data();
        OpenScreen(QLatin1Char(Case.Session));
        Deliver({Passing(AliceTransponder, Case.Time)});
        EXPECT_EQ(RegisteredCars().size(), Case.Lap ? 1 : 0);
    }
}

// The stranger's first passing creates car 1, named after the transponder, and the second finds
// that car again instead of making another. Alice then becomes car 2, although she is car 1 in the
// entries. Since unknown transponders become cars here, the missed list stays empty.
TEST_F(PassingIntakeTest, OpenPracticeMakesACarOfAnUnknownTransponder)
{
    OpenScreen(QLatin1Char('P'));
    Deliver({Passing(StrangerTransponder, 5000), Passing(StrangerTransponder, 15000), Passing(AliceTransponder, 16000)});

    const TResizeRunRaceDriver& Cars = *CurrentRunRace->Drivers[0];
    EXPECT_EQ(Cars.Name.GetValue(1), QStringLiteral("7654321"));
    EXPECT_EQ(Cars.Phonetic.GetValue(1), QStringLiteral("76 5 4 3 2 1"));
    EXPECT_EQ(Cars.PracticeClass.GetValue(1), PracticeClassNotFound);
    EXPECT_EQ(Cars.CarWithDriver.GetValue(1), QLatin1Char('T'));
    EXPECT_EQ(Cars.AMBrc.GetValue(1), StrangerTransponder);
    // An entered driver comes with the name and class of the entries.
    EXPECT_EQ(Cars.Name.GetValue(2), QStringLiteral("Alice Brown"));
    EXPECT_EQ(Cars.PracticeClass.GetValue(2), QStringLiteral("Buggy"));
    EXPECT_TRUE(RaceArrays->PracticeCarIdentified.GetValue(2));
    EXPECT_EQ(RegisteredCars(), QStringList({"1", "1", "2"}));
    EXPECT_TRUE(RaceArrays->MissedTransponders.isEmpty());
}

// The blocked passing is recorded with car -1, status B and zero readings; only decoder and
// transponder are kept. Alice comes out as car 2, so slot 1 is not given to her even though the
// stranger was blocked.
TEST_F(PassingIntakeTest, UnknownPracticeTransponderIsBlockedWhenTheOptionSaysSo)
{
    LivePreferences->PracticeNoStoreIfUnmatched = true;
    OpenScreen(QLatin1Char('P'));
    Deliver({Passing(StrangerTransponder, 5000), Passing(AliceTransponder, 6000)});

    ASSERT_EQ(HistoryLines().size(), 2);
    EXPECT_EQ(HistoryLines()[0], QStringList({"5001", "-1", "B", "0", "0", "0", "0", "7654321", "0"}));
    EXPECT_EQ(StatusLines, QStringList({"H:7654321: not found in database nor entries, option to block on"}));
    // The known driver still runs.
    EXPECT_EQ(RegisteredCars(), QStringList({"2"}));
}

TEST_F(PassingIntakeTest, GoKartRentalTakesOnlyKartsSetUpBeforehand)
{
    LivePreferences->OptionsGoKartRental = true;
    OpenScreen(QLatin1Char('P'));
    // The kart is set up after OpenScreen, which clears the race. Alice's transponder is therefore
    // found in slot 1 and passes as car 1, while the stranger gets no new car and is blocked.
    CurrentRunRace->Drivers[0]->AMBrc.SetValue(1, AliceTransponder);
    CurrentRunRace->Drivers[0]->Name.SetValue(1, QStringLiteral("Kart 1"));
    CurrentRunRace->Drivers[0]->CarWithDriver.SetValue(1, QLatin1Char('T'));
    CurrentRunRace->Drivers[0]->PracticeClass.SetValue(1, QStringLiteral("Karts"));
    Deliver({Passing(StrangerTransponder, 5000), Passing(AliceTransponder, 6000)});
    EXPECT_EQ(StatusLines, QStringList({"H:7654321: Go Kart not found"}));
    EXPECT_EQ(HistoryLines(), QList<QStringList>({{"5001", "-1", "B", "0", "0", "0", "0", "7654321", "0"},
                                                  {"5001", "1", " ", "7", "41", "88", "6000", "1234567", "0"}}));

    // Its time over, the kart's passings go on marked as refused.
    CurrentRunRace->Drivers[0]->Finished.SetValue(1, QLatin1Char('O'));
    Deliver({Passing(AliceTransponder, 7000)});
    EXPECT_EQ(HistoryLines().last(), QStringList({"5001", "1", "B", "7", "41", "88", "7000", "1234567", "0"}));
}

// A single timer tick empties the ring of both records, whereas one RunRaceCheckTransponder call
// takes one. The two ticks that follow find nothing and must not register a passing twice.
TEST_F(PassingIntakeTest, TheRaceTickTakesEveryWaitingPassing)
{
    OpenScreen(QLatin1Char('R'));
    Deliver({Passing(AliceTransponder, 9000), Passing(CarlTransponder, 9500)}, false);
    RunRaceForm->RunRaceTimerTimer();
    EXPECT_EQ(RegisteredCars(), QStringList({"1", "2"}));
    EXPECT_FALSE(CheckCriticalBuffer(RaceReadIndex));
    RunRaceForm->RunRaceTimerTimer();
    RunRaceForm->RunRaceTimerTimer();
    EXPECT_EQ(RegisteredCars(), QStringList({"1", "2"}));
    // The tick indicator moved on with each of the three ticks.
    EXPECT_EQ(RunRaceForm->StatusPanel(3), QStringLiteral("Timer..."));

    // Keyed-in laps: the ring is not read.
    RacePreferences->RaceInputMethod = QLatin1Char('K');
    Deliver({Passing(AliceTransponder, 10000)}, false);
    RunRaceForm->RunRaceTimerTimer();
    EXPECT_EQ(RegisteredCars(), QStringList({"1", "2"}));
    EXPECT_TRUE(CheckCriticalBuffer(RaceReadIndex));
}

// The first two digits stay together and each later one is set apart, so 123 becomes "12 3". A
// suffix after the dash is spoken as a car id: 1234567-3 gives "12 3 4 5 6 7 car id 3".
TEST_F(PassingIntakeTest, PhoneticTextOfATransponder)
{
    const std::pair<QString, QString> Cases[] = {
        {"7", "7"}, {"12", "12"}, {"123", "12 3"}, {"1234567-3", "12 3 4 5 6 7 car id 3"}};
    for (const auto& [Text, Spoken] : Cases)
        EXPECT_EQ(SpacedTransponderPhonetic(Text), Spoken) << Text.toStdString();
}

} // namespace
