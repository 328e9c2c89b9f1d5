// Transponder numbers, the matching of passings to drivers, the club colour sets and the
// temperature readings, on the program's real meeting tables.
#include "decoder/DecoderLink.h"
#include "decoder/TransponderMatching.h"
#include "model/DatabaseTables.h"
#include "model/EntriesTables.h"
#include "model/InstallationFolders.h"
#include "model/MeetingStateTest.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"

#include <QtGlobal>

namespace {

TCriticalDataType TransponderMatchingPassing(int32_t Number, int32_t CarId = 0)
{
    TCriticalDataType Record;
    Record.Data = Number;
    Record.CarId = CarId;
    return Record;
}

} // namespace

class TransponderMatchingTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        P().RaceInputMethod = u'N';
        P().MaximumCarsInRace = 10;
        ForcedTransponderColour = 0;
    }
    void TearDown() override
    {
        ForcedTransponderColour = 0;
        RaceRunningState = RUNNING_NOTHING;
        TMeetingStateTest::TearDown();
    }

    static TPreferences& P() { return *LivePreferences; }

    // Race rows named "Class 1" ... with the given transponders per slot (0: a driver without one).
    void Entries(const QList<QList<int32_t>>& Rows)
    {
        for (int Row = 1; Row <= Rows.size(); ++Row) {
            RaceData->Name.SetValue(Row, QStringLiteral("Class %1").arg(Row));
            for (int Slot = 1; Slot <= Rows[Row - 1].size(); ++Slot) {
                RaceEntries->Name.SetValue(Row, Slot, QStringLiteral("Driver %1.%2").arg(Row).arg(Slot));
                RaceEntries->AMBrc.SetValue(Row, Slot, Rows[Row - 1][Slot - 1]);
            }
        }
        MeetingDataLoaded = true;
    }
    // The running order: one race per given row, each in round 1.
    void RunningOrder(const QList<int>& RowsInOrder, int Round = 1)
    {
        for (int n = 1; n <= RowsInOrder.size(); ++n) {
            OverallRaces->RacePointer.SetValue(n, RowsInOrder[n - 1]);
            OverallRaces->RoundNo.SetValue(n, Round);
        }
        OverallRaceNumber = 1;
    }
    // Cars of the running race with these transponders.
    void RunningCars(const QList<int32_t>& Numbers)
    {
        TResizeRunRaceDriver& Cars = *CurrentRunRace->Drivers[0];
        for (int Car = 1; Car <= Numbers.size(); ++Car) {
            Cars.Name.SetValue(Car, QStringLiteral("Car %1").arg(Car));
            Cars.AMBrc.SetValue(Car, Numbers[Car - 1]);
        }
    }
    TTransponderMatch Match(const TCriticalDataType& Record, QChar Mode, int SuperPoleCar = 0, bool Allocated = false)
    {
        TTransponderMatch Result;
        FindMatchAMBrc(Record, Mode, SuperPoleCar, Allocated, Result);
        return Result;
    }
};

TEST_F(TransponderMatchingTest, CombinedNumbersAreWrittenAndTakenApart)
{
    EXPECT_EQ(TransponderNumberText(u'4', 1234567, 3), QStringLiteral("1234567-3"));
    EXPECT_EQ(TransponderNumberText(u'N', 1234567, 3), QStringLiteral("1234567"));
    const struct {
        const char* Text;
        int32_t Number, CarId;
    } Cases[] = {
        {"1234567-3", 1234567, 3},
        {"1234567-12", 1234567, 1},   // one character only
        {"1234567", 1234567, 0},
        {"1234567-x", 1234567, 0},
        {"abc-4", 0, 4},
        {"", 0, 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(CombinedNumberToTranNo(QString::fromLatin1(Case.Text)), Case.Number);
        EXPECT_EQ(CombinedNumberToCarId(QString::fromLatin1(Case.Text)), Case.CarId);
    }
    EXPECT_EQ(SpacedNumberText(1234567, 5), QStringLiteral("1 2 3 4 5 6 7  5"));
}

TEST_F(TransponderMatchingTest, TemperatureInBothUnits)
{
    for (const bool Fahrenheit : {false, true}) {
        P().TemperatureInFahrenheit = Fahrenheit;
        EXPECT_EQ(DecoderTemperature(P(), 125), Fahrenheit ? 77 : 25);
        EXPECT_EQ(DecoderTemperature(P(), 99), Fahrenheit ? 31 : -1);   // the division truncates
    }
}

TEST_F(TransponderMatchingTest, StatusAndBadDataInEveryMode)
{
    Entries({{1234567}});
    RunningOrder({1});
    for (const QChar Mode : QStringLiteral("CYQPEND")) {
        SCOPED_TRACE(QString(Mode).toStdString());
        EXPECT_EQ(Match(TransponderMatchingPassing(CRITICAL_DATA_STATUS), Mode).Kind, QChar(MATCH_STATUS));
        const TTransponderMatch Bad = Match(TransponderMatchingPassing(CRITICAL_DATA_BAD), Mode);
        EXPECT_EQ(Bad.Kind, QChar(MATCH_NONE));
        EXPECT_EQ(Bad.Race, 0);
        EXPECT_EQ(Bad.Driver, 0);
    }
}

// PureRC4 numbers carry a car id: only method '4' tells the cars apart.
TEST_F(TransponderMatchingTest, TheCarIdCountsOnlyForPureRC4)
{
    Entries({{555, 1234567}});
    RaceEntries->AMBrcCarId.SetValue(1, 2, 3);
    RunningOrder({1});
    const struct {
        QChar Method;
        int32_t CarId;
        bool Matches;
    } Cases[] = {{u'N', 3, true}, {u'N', 5, true}, {u'N', 0, true}, {u'4', 3, true}, {u'4', 5, false}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(QStringLiteral("%1 car id %2").arg(Case.Method).arg(Case.CarId).toStdString());
        P().RaceInputMethod = Case.Method;
        const TTransponderMatch Result = Match(TransponderMatchingPassing(1234567, Case.CarId), u'N');
        EXPECT_EQ(Result.Kind, QChar(Case.Matches ? MATCH_ENTRY : MATCH_NONE));
        EXPECT_EQ(Result.Driver, Case.Matches ? 2 : 0);
    }
}

TEST_F(TransponderMatchingTest, ModesSearchTheirOwnRows)
{
    Entries({{101, 102}, {201, 202}, {301}});
    RunningOrder({2, 3, 1});
    const struct {
        QChar Mode;
        int32_t Number;
        uint16_t Race, Driver;
        char16_t Kind;
    } Cases[] = {
        {u'C', 202, 2, 2, MATCH_ENTRY},   // the race of OverallRaceNumber
        {u'C', 101, 0, 0, MATCH_NONE},    // another row
        {u'Q', 201, 2, 1, MATCH_ENTRY},   // the next race
        {u'E', 301, 3, 1, MATCH_ENTRY},   // every row
        {u'N', 102, 1, 2, MATCH_ENTRY},
        {u'E', 999, 0, 0, MATCH_NONE},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(Case.Mode).arg(Case.Number).toStdString());
        const TTransponderMatch Result = Match(TransponderMatchingPassing(Case.Number), Case.Mode);
        EXPECT_EQ(Result.Race, Case.Race);
        EXPECT_EQ(Result.Driver, Case.Driver);
        EXPECT_EQ(Result.Kind, QChar(Case.Kind));
    }
    // While a race runs the quick test looks at the race after it.
    RaceRunningState = RUNNING_RACE;
    EXPECT_EQ(Match(TransponderMatchingPassing(301), u'Q').Race, 3);
    EXPECT_EQ(Match(TransponderMatchingPassing(201), u'Q').Kind, QChar(MATCH_NONE));
}

TEST_F(TransponderMatchingTest, TheDatabaseAnswersWithItsClassAndDriver)
{
    Entries({{101}});
    TResizeDatabase& Db = *DriverDatabase;
    Db.DriverData.Name.SetValue(1, QStringLiteral("Ann"));
    Db.DriverData.Name.SetValue(2, QStringLiteral("Bob"));
    Db.RaceClass.Name.SetValue(1, QStringLiteral("Buggy"));
    Db.RaceClass.Name.SetValue(2, QStringLiteral("Truck"));
    Db.DriverSubRecords.DrsPtr.SetValue(1, 1);
    Db.DriverSubRecords.ClassPtr.SetValue(1, 1);
    Db.DriverSubRecords.AMBrc.SetValue(1, 4711);
    Db.DriverSubRecords.DrsPtr.SetValue(2, 2);
    Db.DriverSubRecords.ClassPtr.SetValue(2, 2);
    Db.DriverSubRecords.AMBrc.SetValue(2, 4712);
    Db.DriverSubRecords.AMBrcCarId.SetValue(2, 6);
    DatabaseLoaded = true;

    TTransponderMatch Result = Match(TransponderMatchingPassing(4712, 6), u'N');
    EXPECT_EQ(Result.Kind, QChar(MATCH_DATABASE));
    EXPECT_EQ(Result.Race, 2);     // its class record
    EXPECT_EQ(Result.Driver, 2);   // its driver record
    Result = Match(TransponderMatchingPassing(4712, 6), u'D');
    EXPECT_EQ(Result.Driver, 2);   // the driver-in-class record itself
    // The car id counts where the method's passings carry one (PureRC4); others carry none.
    const QChar Method = LivePreferences->RaceInputMethod;
    LivePreferences->RaceInputMethod = QLatin1Char('4');
    EXPECT_EQ(Match(TransponderMatchingPassing(4712, 0), u'D').Kind, QChar(MATCH_NONE));
    LivePreferences->RaceInputMethod = QLatin1Char('N');
    EXPECT_EQ(Match(TransponderMatchingPassing(4712, 0), u'D').Driver, 2);
    LivePreferences->RaceInputMethod = Method;
    // The entries come first; 'E' never reaches the database.
    EXPECT_EQ(Match(TransponderMatchingPassing(101), u'N').Kind, QChar(MATCH_ENTRY));
    EXPECT_EQ(Match(TransponderMatchingPassing(4711), u'E').Kind, QChar(MATCH_NONE));
    EXPECT_EQ(Match(TransponderMatchingPassing(4711), u'N').Driver, 1);
}

// Club transponders by position, by the free positions of the next race, and by position when
// few enough cars are entered; a club transponder for a slot that has its own is a conflict.
TEST_F(TransponderMatchingTest, ClubTransponderAllocation)
{
    // The next race: personal transponders in slots 1 and 3.
    Entries({{11, 0, 13, 0, 0}});
    RunningOrder({1});
    P().OptionsClubTransponders = true;
    P().TransponderAColoursNum = 1;
    P().AMBrcNumbersEnforceColours = false;
    for (int Position = 1; Position <= 5; ++Position)
        P().AMBrcNumbers.SetValue(1, Position, 900 + Position);
    for (int Slot = 1; Slot <= 10; ++Slot)
        P().CarFlag.SetValue(Slot, QStringLiteral("Flag %1").arg(Slot));

    const struct {
        int Allocation;
        QChar Mode;
        int32_t Number;
        uint16_t Driver;
        char16_t Kind;
    } Cases[] = {
        {1, u'E', 902, 2, MATCH_CLUB},
        {1, u'C', 903, 3, MATCH_CONFLICT},   // slot 3 has a personal transponder
        {1, u'C', 902, 2, MATCH_CLUB},
        {2, u'C', 902, 4, MATCH_CLUB},       // the second slot without one is slot 4
        {2, u'C', 901, 2, MATCH_CLUB},
        {2, u'C', 905, 7, MATCH_CLUB},
        {3, u'C', 902, 4, MATCH_CLUB},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(QStringLiteral("allocation %1 mode %2 number %3").arg(Case.Allocation).arg(Case.Mode).arg(Case.Number).toStdString());
        P().AMBrcClubAllocation = Case.Allocation;
        const TTransponderMatch Result = Match(TransponderMatchingPassing(Case.Number), Case.Mode);
        EXPECT_EQ(Result.Driver, Case.Driver);
        EXPECT_EQ(Result.Kind, QChar(Case.Kind));
        EXPECT_EQ(Result.Race, Case.Mode == u'C' ? 1 : 0);
    }
    // Allowed with a personal transponder, or given by hand during the race: no conflict.
    P().AMBrcClubAllocation = 1;
    EXPECT_EQ(Match(TransponderMatchingPassing(903), u'C', 0, true).Kind, QChar(MATCH_CLUB));
    P().AMBrcAllowClubWithPT = true;
    EXPECT_EQ(Match(TransponderMatchingPassing(903), u'C').Kind, QChar(MATCH_CLUB));

    // The grid position's club transponder, the other way round.
    const struct {
        int Allocation, Position, Index;
    } Grid[] = {{1, 4, 4}, {2, 4, 2}, {2, 2, 1}, {2, 12, 12}, {3, 4, 4}};
    for (const auto& Case : Grid) {
        P().AMBrcClubAllocation = Case.Allocation;
        EXPECT_EQ(GetClubTransponderIndex(P(), 0, Case.Position), Case.Index)
            << "allocation " << Case.Allocation << " position " << Case.Position;
    }
    // More than 10 drivers entered: allocation 3 skips personal transponders too.
    for (int Slot = 6; Slot <= 11; ++Slot)
        RaceEntries->Name.SetValue(1, Slot, QStringLiteral("More %1").arg(Slot));
    P().MaximumCarsInRace = 12;
    P().AMBrcClubAllocation = 3;
    EXPECT_EQ(GetClubTransponderIndex(P(), 1, 4), 2);
}

TEST_F(TransponderMatchingTest, TheRunningRaceAndItsSuperPoleCar)
{
    Entries({{101}});
    RunningOrder({1});
    RunningCars({0, 7002, 7003});
    RaceRunningState = RUNNING_RACE;
    TTransponderMatch Result = Match(TransponderMatchingPassing(7003), u'C');
    EXPECT_EQ(Result.Race, 1);
    EXPECT_EQ(Result.Driver, 3);
    EXPECT_EQ(Result.Kind, QChar(MATCH_ENTRY));
    // A Super Pole run times its one car; any other is blocked.
    EXPECT_EQ(Match(TransponderMatchingPassing(7003), u'Y', 3).Driver, 3);
    Result = Match(TransponderMatchingPassing(7002), u'Y', 3);
    EXPECT_EQ(Result.Kind, QChar(MATCH_NONE));
    EXPECT_EQ(Result.Driver, 0);
    // An entry whose car now carries another transponder is not that car any more.
    RunningCars({5555});
    EXPECT_EQ(Match(TransponderMatchingPassing(101), u'C').Kind, QChar(MATCH_NONE));
}

TEST_F(TransponderMatchingTest, PracticeCarsAndControlledPractice)
{
    Entries({{101}});
    RunningOrder({1});
    RunningCars({8001, 8002});
    RaceRunningState = RUNNING_OPEN_PRACTICE;
    EXPECT_EQ(Match(TransponderMatchingPassing(8002), u'P').Kind, QChar(MATCH_PRACTICE));
    EXPECT_EQ(Match(TransponderMatchingPassing(8002), u'P').Driver, 2);

    RaceRunningState = RUNNING_CONTROLLED_PRACTICE;
    CurrentRunRace->Drivers[0]->Removed.SetValue(2, 1);
    EXPECT_EQ(Match(TransponderMatchingPassing(8002), u'P').Kind, QChar(MATCH_NONE));
    // Unknown in a restricted controlled practice: no further search.
    P().PracticeSearchEntries = true;
    RaceData->ControlPractice.SetValue(1, true);
    RaceData->RestrictControlPractice.SetValue(1, true);
    EXPECT_EQ(Match(TransponderMatchingPassing(101), u'P').Kind, QChar(MATCH_NONE));
    RaceData->RestrictControlPractice.SetValue(1, false);
    EXPECT_EQ(Match(TransponderMatchingPassing(101), u'P').Kind, QChar(MATCH_ENTRY));
}

// Without swapping the sets follow the races run; while a race runs the next race is one further.
TEST_F(TransponderMatchingTest, ColourSetOfTheNextRace)
{
    Entries({{101}});
    RunningOrder({1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    P().TransponderAColoursNum = 4;
    P().TransponderRestartSwap = false;
    MeetingRaces = 7;
    EXPECT_EQ(TransponderColour(u'N', 0), 4);   // 8 mod 4 = 0 becomes 4
    EXPECT_EQ(TransponderColour(u'D', 0), 4);
    RaceRunningState = RUNNING_RACE;
    EXPECT_EQ(TransponderColour(u'D', 0), 1);
    EXPECT_EQ(TransponderColour(u'N', 0), 4);   // 'N' asks about the race that runs

    // A set forced by hand: always with no race running, during a race for 'N' only.
    ForcedTransponderColour = 2;
    EXPECT_EQ(TransponderColour(u'N', 0), 2);
    EXPECT_EQ(TransponderColour(u'D', 0), 1);
    RaceRunningState = RUNNING_NOTHING;
    EXPECT_EQ(TransponderColour(u'D', 0), 2);
    ForcedTransponderColour = 0;

    // Swapping: the set follows the race's place in its round.
    P().TransponderRestartSwap = true;
    OverallRaceNumber = 6;
    EXPECT_EQ(TransponderColour(u'N', 0), 2);   // 6 mod 4
    EXPECT_EQ(TransponderColour(u'N', 4), 4);

    // Keyed-in laps use no colours.
    P().RaceInputMethod = u'K';
    EXPECT_EQ(TransponderColour(u'N', 0), -1);
    EXPECT_EQ(TransponderColour(u'D', 0), 0);
}

TEST_F(TransponderMatchingTest, FinalsCountAsOneRoundUnlessEachCountsByItself)
{
    Entries({{101}});
    // Heat round 1 with two races, then final legs 1 and 2 with two races each.
    const int Final = NumberOfHeatRounds + 1;
    const QList<int> Rounds = {1, 1, Final, Final, Final + 1, Final + 1};
    for (int n = 1; n <= Rounds.size(); ++n) {
        OverallRaces->RacePointer.SetValue(n, 1);
        OverallRaces->RoundNo.SetValue(n, Rounds[n - 1]);
    }
    OverallRaceNumber = 1;
    P().TransponderAColoursNum = 5;
    P().TransponderRestartSwap = true;
    EXPECT_EQ(TransponderColour(u'N', 2), 2);
    EXPECT_EQ(TransponderColour(u'N', 5), 3);   // third race of the finals taken together
    P().TransponderRestartDuringFinals = true;
    EXPECT_EQ(TransponderColour(u'N', 5), 1);   // first race of its own final round
}

TEST_F(TransponderMatchingTest, ColourSetShownAndPrinted)
{
    Entries({{101}});
    RunningOrder({1, 1});
    P().TransponderAColoursNum = 2;
    // As the preference file reads them: from element 1 on.
    P().TransponderColourName = {QString(), QStringLiteral("Red"), QStringLiteral("Blue")};
    P().TransponderColourCode = {0, 0x0000FF, 0xFF0000};
    P().TransponderRestartSwap = true;

    QList<TNextRaceTransponderDisplay> Shown;
    TScopedSeam View(NextRaceTransponderView, TNextRaceTransponderView([&](const TNextRaceTransponderDisplay& D) { Shown.append(D); }));
    EXPECT_EQ(TransponderColour(u'D', 0), 1);
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_EQ(Shown[0].PanelText, QStringLiteral("Red Transponders"));
    EXPECT_EQ(Shown[0].PanelColour, 0x0000FF);
    EXPECT_EQ(Shown[0].PanelTextColour, 0xFFFF00);
    EXPECT_TRUE(Shown[0].RaceLabel.isEmpty());

    OverallRaceNumber = 3;   // past the running order
    TransponderColour(u'D', 0);
    EXPECT_TRUE(Shown.last().MeetingOver);
    EXPECT_EQ(Shown.last().RaceLabel, QStringLiteral("Meeting Over"));
    EXPECT_EQ(Shown.last().PanelText, QStringLiteral("(meeting over)"));
    OverallRaceNumber = 1;

    QStringList Printed;
    const TColourLinePrinter Print = [&](int Position, QChar Font, const QString& Text) {
        Printed.append(QStringLiteral("%1 %2 %3").arg(Position).arg(Font).arg(Text));
    };
    TransponderColour(u'P', 2, Print);
    P().TransponderRestartSwap = false;
    TransponderColour(u'P', 2, Print);
    P().AMBrcNumbersEnforceColours = false;
    TransponderColour(u'P', 2, Print);
    EXPECT_EQ(Printed, QStringList({QStringLiteral("1008 I Transponders: Blue"),
                                    QStringLiteral("1008 S Transponders Colour Swapping is off"),
                                    QStringLiteral("1008 S Transponders Colour Enforcing is off")}));
}

TEST_F(TransponderMatchingTest, EveryKnownNumberIsListed)
{
    Entries({{101, 0}});
    RaceEntries->AMBrcCarId.SetValue(1, 1, 2);
    P().RaceInputMethod = u'4';
    P().TransponderAColoursNum = 1;
    P().AMBrcNumbers.SetValue(1, 3, 903);
    DriverDatabase->DriverData.Name.SetValue(1, QStringLiteral("Ann"));
    DriverDatabase->RaceClass.Name.SetValue(1, QStringLiteral("Buggy"));
    DriverDatabase->DriverSubRecords.DrsPtr.SetValue(1, 1);
    DriverDatabase->DriverSubRecords.ClassPtr.SetValue(1, 1);
    DriverDatabase->DriverSubRecords.AMBrc.SetValue(1, 4711);
    DatabaseLoaded = true;
    EXPECT_EQ(AllAMBrcNumberLines(), QStringList({QStringLiteral("101-2 Entries-race: Class 1 driver: Driver 1.1"),
                                                  QStringLiteral("4711-0 Database-driver: Ann class: Buggy"),
                                                  QStringLiteral("903 Club-set: 1 # 3")}));
}
