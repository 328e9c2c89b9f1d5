/*
 * Checks the texts and numbers worked out for a race: lap times and speeds, sector splits, cars
 * per race and group, the spoken ready and start calls, and the grid rows of a driver. Inputs go
 * into the race, the class table and the preferences, and the results are read back as values,
 * recorded speech or grid cells. The car shown at position n fills grid rows 2n - 1 and 2n. Grid
 * cells and settings last through a test, so later steps build on earlier ones.
 */
#include "progression/LapTimesAndCalls.h"
#include "progression/DriverRaceRows.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvSpeech.h"
#include "kit/tvStringGrid.h"
#include "model/MeetingStateTest.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "platform/SpeechEngineRecording.h"
#include "setup/TurnDialFrequency.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

using LapTimesAndCallsTest = TMeetingStateTest;

TEST_F(LapTimesAndCallsTest, LapTimeAndSpeedTexts)
{
    struct TCase {
        uint16_t Laps;
        int32_t Time;
        // M gives the lap distance in metres and E in feet. The speed letter K stands for km/h, S
        // for metres per second and M for miles per hour.
        char Distance;
        char Speed;
        double LapDistance;
        const char* Text;
    };
    // Without a distance the text is the lap time, with three decimals up to 99.999 and two from
    // 100.00; 0.01 still counts as no distance. With one it is a speed: 100 m in 36 s is 2.78 m/s
    // or 10.00 km/h, and 1000 ft is 304.8 m, so 18.94 mph. No laps or a zero time give stars in
    // place of a speed, and 999999 or more gives them in both cases.
    const TCase Cases[] = {
        {1, 999999, 'M', 'K', 0.0, "***"},
        {1, 1500000, 'M', 'K', 0.0, "***"},
        {1, 99999, 'M', 'K', 0.0, "99.999"},
        {1, 100000, 'M', 'K', 0.0, "100.00"},
        {1, 12345, 'M', 'K', 0.01, "12.345"},
        {1, 0, 'M', 'K', 0.0, "0.000"},
        {1, 36000, 'M', 'K', 100.0, "10.00"},     // 100 m in 36 s
        {1, 36000, 'M', 'S', 100.0, "2.78"},
        {1, 36000, 'M', 'M', 100.0, "6.21"},
        {1, 36000, 'E', 'M', 1000.0, "18.94"},    // 1000 ft in 36 s
        {0, 36000, 'M', 'K', 100.0, "***"},
        {1, 0, 'M', 'K', 100.0, "***"},
        // No lap time ("none yet" and beyond) is no speed either.
        {1, 999999, 'M', 'K', 100.0, "***"},
        {1, 1500000, 'M', 'S', 100.0, "***"},
    };
    for (const TCase& Case : Cases) {
        // The old text shows up in the comparison if the call leaves its output unset.
        QString Text = QStringLiteral("old");
        RunRaceDisplayLapTime(Case.Laps, Case.Time, QLatin1Char(Case.Distance), Text, QLatin1Char(Case.Speed),
                              Case.LapDistance);
        EXPECT_EQ(Text, QString::fromLatin1(Case.Text)) << Case.Time << " " << Case.LapDistance << Case.Speed;
    }
}

TEST_F(LapTimesAndCallsTest, SectorSplitsFromTheLapPassingBefore)
{
    TResizeRunRace Race;
    TResizeRunRaceDriver& D = *Race.Drivers[0];
    // Laps at 0 (start), 30 s, 61 s; sectors at 12 s and 14 s (one lap), 30 s (with the lap),
    // 45 s.
    const int32_t Laps[] = {0, 30000, 61000};
    for (int c = 0; c < 3; ++c)
        D.RaceTimes.SetValue(2, c, Laps[c]);
    D.SectorTimes.SetValue(2, 0, 12000);
    D.SectorTimes.SetValue(2, 1, 14000);
    D.SectorTimes.SetValue(2, 2, 30000);
    D.SectorTimes.SetValue(2, 3, 45000);
    const std::unique_ptr<TResizeLongint> Splits = GetSectorSplits(Race, 2);
    std::vector<int32_t> Values;
    for (int i = 1; i <= Splits->GetLength(); ++i)
        Values.push_back(Splits->GetValue(i));
    // One split for a lap, taken at its first sector passing: 12000 - 0 = 12000, then 30000 -
    // 30000 = 0. The passings at 14 s and 45 s come second in their laps and add nothing.
    EXPECT_EQ(Values, (std::vector<int32_t>{12000, 0}));

    // A car without laps has no splits.
    EXPECT_EQ(GetSectorSplits(Race, 3)->GetLength(), 0);
}

TEST_F(LapTimesAndCallsTest, CarsInRaceAndGroups)
{
    SetUpSmallMeeting();
    // The class's own limit counts when it is set and lower: 0 gives the settings' 10, 6 gives 6,
    // and 14 is held to 10.
    LivePreferences->MaximumCarsInRace = 10;
    LivePreferences->SortMaximumCars = 8;
    EXPECT_EQ(GetMaximumCarsInRace(1), 10);
    RaceData->MaximumCarsInRaceByClass.SetValue(1, 6);
    EXPECT_EQ(GetMaximumCarsInRace(1), 6);
    RaceData->MaximumCarsInRaceByClass.SetValue(1, 14);
    EXPECT_EQ(GetMaximumCarsInRace(1), 10);

    RaceData->MaximumCarsInRaceByClass.SetValue(1, 0);
    RaceData->InEachGroupAfterSorting.SetValue(1, 1, 9);
    RaceData->InEachGroupAfterSorting.SetValue(1, 3, 7);
    // The 2 stored for group 5 is there to be ignored; the answer has to be group 3's 7.
    RaceData->InEachGroupAfterSorting.SetValue(1, 5, 2);
    EXPECT_EQ(GetCarsInGroupAfterSorting(1, 1), 9);
    EXPECT_EQ(GetCarsInGroupAfterSorting(1, 2), 8);  // 0: the settings' count
    EXPECT_EQ(GetCarsInGroupAfterSorting(1, 5), 7);  // every lower group reads the third
    // The class limit also holds down a group's own count, here from 9 to 5.
    RaceData->MaximumCarsInRaceByClass.SetValue(1, 5);
    EXPECT_EQ(GetCarsInGroupAfterSorting(1, 1), 5);

    // Finals fed by promotion: the sorting maximum whatever the group, held to what a race of
    // the row (for a group, of its own row) holds.
    for (char16_t Method : {u'C', u'P'}) {
        SCOPED_TRACE(char(Method));
        RaceData->Method.SetValue(1, QChar(Method));
        RaceData->MaximumCarsInRaceByClass.SetValue(1, 0);
        // The 9 and 7 stored for groups 1 and 3 no longer count under these methods; both groups
        // get the 8 of the settings.
        EXPECT_EQ(GetCarsInGroupAfterSorting(1, 1), 8);
        EXPECT_EQ(GetCarsInGroupAfterSorting(1, 3), 8);
        EXPECT_EQ(GetCarsInGroupOfRace(1, QLatin1Char('A')), 8);
        RaceData->MaximumCarsInRaceByClass.SetValue(1, 5);
        EXPECT_EQ(GetCarsInGroupAfterSorting(1, 1), 5);
        EXPECT_EQ(GetCarsInGroupOfRace(1, QLatin1Char('A')), 5);
        // Raised above the 10 cars a race may hold, to show that the result stops at 10. It goes
        // back to 8 at the end of the pass, for the next method and the checks after the loop.
        LivePreferences->SortMaximumCars = 12;
        RaceData->MaximumCarsInRaceByClass.SetValue(1, 0);
        EXPECT_EQ(GetCarsInGroupAfterSorting(1, 2), 10);
        LivePreferences->SortMaximumCars = 8;
    }
    // Group B of the class in a row of its own that holds 3.
    RaceData->Name.SetValue(3, QStringLiteral("Buggy"));
    RaceData->Group.SetValue(1, QLatin1Char('A'));
    RaceData->Group.SetValue(3, QLatin1Char('B'));
    RaceData->MaximumCarsInRaceByClass.SetValue(3, 3);
    // Asked through row 1, group B is found in row 3 and takes its limit of 3. Group A stays with
    // row 1, which has no limit of its own and gives 8.
    EXPECT_EQ(GetCarsInGroupOfRace(1, QLatin1Char('B')), 3);
    EXPECT_EQ(GetCarsInGroupOfRace(1, QLatin1Char('A')), 8);
}

// Gives each call a text that names its list and key, so the words spoken show which entry was
// picked. The recording engine has to be in place before a call is played.
class StartCallsTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        SetUpSmallMeeting();
        Engine = RestartSoundWithRecordingEngine();
        TPreferences& P = *LivePreferences;
        for (int i = 1; i <= 7; ++i) {
            // Entry i answers to the digit i, so key 3 finds the third text of a list.
            P.RaceStartDescriptions[size_t(i)].Key = QChar(char16_t(u'0' + i));
            for (auto* List : {&P.WavRaceReady1, &P.WavRaceReady2, &P.WavRaceStart1, &P.WavRaceStart2})
                List->UseSpeech.SetValue(i, true);
            P.WavRaceReady1.SpeechText.SetValue(i, QStringLiteral("ready one %1").arg(i));
            P.WavRaceReady2.SpeechText.SetValue(i, QStringLiteral("ready two %1").arg(i));
            P.WavRaceStart1.SpeechText.SetValue(i, QStringLiteral("start one %1").arg(i));
            P.WavRaceStart2.SpeechText.SetValue(i, QStringLiteral("start two %1").arg(i));
        }
        // A controlled practice has one call of each kind and set, with no key to choose by.
        for (auto* Item : {&P.WavControlPracticeReady1, &P.WavControlPracticeReady2, &P.WavControlPracticeStart1,
                           &P.WavControlPracticeStart2})
            Item->UseSpeech = true;
        P.WavControlPracticeReady1.SpeechText = QStringLiteral("practice ready one");
        P.WavControlPracticeReady2.SpeechText = QStringLiteral("practice ready two");
        P.WavControlPracticeStart1.SpeechText = QStringLiteral("practice start one");
        P.WavControlPracticeStart2.SpeechText = QStringLiteral("practice start two");
    }
    void TearDown() override
    {
        SoundFree();
        // Lets what the sound code left in the event queue run before the base fixture takes its
        // state down.
        QCoreApplication::processEvents();
        TMeetingStateTest::TearDown();
    }

    TRecordingSpeechEngine* Engine = nullptr;
};

TEST_F(StartCallsTest, PlaysTheCallOfTheKeyInTheRacesSoundSet)
{
    PlayReadyOrStartCall(QLatin1Char('3'), QLatin1Char('R'));
    PlayReadyOrStartCall(QLatin1Char('5'), QLatin1Char('S'));
    // R asks for the ready call and S for the start call; a null key stands for the controlled
    // practice.
    PlayReadyOrStartCall(QChar(), QLatin1Char('R'));
    PlayReadyOrStartCall(QLatin1Char('x'), QLatin1Char('S'));  // no such key: silent
    // Sound set 2 for the race's row moves the calls that follow to the second lists, for keys and
    // practice alike.
    RaceData->StartRaceSoundSet.SetValue(1, 2);
    PlayReadyOrStartCall(QLatin1Char('3'), QLatin1Char('R'));
    PlayReadyOrStartCall(QChar(), QLatin1Char('S'));
    QCoreApplication::processEvents();
    const QStringList Texts = Engine->SpokenTexts(SPEECH_MAIN_VOICE);
    const char* Expected[] = {"ready one 3", "start one 5", "practice ready one", "ready two 3", "practice start two"};
    // Six calls but five texts, as the unknown key x adds none. The size is asserted first because
    // the loop indexes up to 4.
    ASSERT_EQ(Texts.size(), 5) << Texts.join(u'|').toStdString();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Texts[i].contains(QString::fromLatin1(Expected[i]))) << Texts[i].toStdString();
}

class DriverRowsTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        SetUpSmallMeeting();
        Grid.SetColCount(12);
        Grid.SetRowCount(9);
        Grid.resize(900, 260);
    }

    static void AddCar(TResizeRunRace& Race, int Car, const QString& Name, const QString& Flag, bool Driver = true)
    {
        TResizeRunRaceDriver& D = *Race.Drivers[0];
        D.Name.SetValue(Car, Name);
        D.Flag.SetValue(Car, Flag);
        // T marks a slot with a driver and a space an empty one; the other fields are filled
        // either way, so the rows show what is blanked for an empty slot.
        D.CarWithDriver.SetValue(Car, Driver ? QChar(u'T') : QChar(u' '));
        D.ID2.SetValue(Car, QChar(u'J'));
        D.Specs.SetValue(Car, QStringLiteral("Specs %1").arg(Car));
    }

    QStringList Row(int Row) const
    {
        QStringList Cells;
        for (int Col = 0; Col < Grid.ColCount(); ++Col)
            Cells << Grid.Cells(Col, Row);
        return Cells;
    }

    TtvStringGrid Grid;
};

TEST_F(DriverRowsTest, RowsOfARaceFromAResultFile)
{
    TResizeRunRace Race;
    AddCar(Race, 1, QStringLiteral("Alice Brown"), QStringLiteral("Red"));
    AddCar(Race, 2, QStringLiteral("Carl Dunn"), QString());
    AddCar(Race, 3, QStringLiteral("Nobody"), QString(), false);
    OtherClassNames->SetValue(1, QStringLiteral("Masters"));
    // Points car 2 to entry 1 of the other class names, which puts Masters in the lower of its two
    // rows.
    Race.Drivers[0]->InAnotherClass.SetValue(2, 1);
    // Marks a cell that the call must leave alone for a car with a driver; it has to come through
    // as it was.
    Grid.SetCells(7, 1, QStringLiteral("kept"));
    for (int Car = 1; Car <= 3; ++Car)
        DisplayDriverRaceRows(&Race, uint16_t(Car), uint16_t(Car), false, false, *LivePreferences, Grid);

    // This race is not the current one, so the flag is the car's own and the J stands in column 9.
    // On the race screen below, column 9 holds the frequency and J moves to column 10.
    EXPECT_EQ(Row(1), (QStringList{" ", "1", "Red", " ", "Alice Brown", " ", " ", "kept", " ", "J", " ", " "}));
    EXPECT_EQ(Row(2), (QStringList{"", " ", "", " ", "Specs 1", " ", " ", " ", " ", " ", "", " "}));
    // No flag: "N/A", and the rest still filled; the other class under the name.
    EXPECT_EQ(Row(3)[2], QStringLiteral("N/A"));
    EXPECT_EQ(Row(3)[9], QStringLiteral("J"));
    EXPECT_EQ(Row(4)[2], QStringLiteral("Masters"));
    // An empty slot is blanked, but its name is written.
    EXPECT_EQ(Row(5), (QStringList{" ", " ", " ", " ", "Nobody", " ", " ", " ", " ", "J", " ", " "}));
    EXPECT_EQ(Row(6)[10], QString());
}

TEST_F(DriverRowsTest, RowsOnTheRaceScreen)
{
    // Using the current race itself is what selects the race screen's layout.
    TResizeRunRace& Race = *CurrentRunRace;
    TPreferences& P = *LivePreferences;
    // The current race takes its flags from the preferences, so Blue has to win over this text.
    AddCar(Race, 1, QStringLiteral("Alice Brown"), QStringLiteral("own flag"));
    AddCar(Race, 2, QStringLiteral("Carl Dunn"), QString());
    TResizeRunRaceDriver& D = *Race.Drivers[0];
    P.CarFlag.SetValue(1, QStringLiteral("Blue"));
    P.CarFlag.SetValue(2, QString());
    P.RaceInputMethod = QChar(u'N');
    D.AMBrc.SetValue(1, 1234567);
    // A band of -1 shows as the open 2.4 GHz text, while 0 leads to the frequencies stored for the
    // car.
    D.FreqBand1.SetValue(1, -1);
    D.FreqBand1.SetValue(2, 0);
    D.Frequencies.SetValue(2, 3, QStringLiteral("27.145"));
    // Position 5 lies beyond the three frequencies kept, so the third is read, which is 27.145.
    D.FreqUsed.SetValue(2, 5);
    P.NumberFrequencies = 3;
    D.PbdLaps.SetValue(1, 12);
    D.PbdTime.SetValue(1, 301500);
    for (int Car = 1; Car <= 2; ++Car)
        DisplayDriverRaceRows(&Race, uint16_t(Car), uint16_t(Car), false, false, P, Grid);

    EXPECT_EQ(Row(1)[2], QStringLiteral("Blue"));
    EXPECT_EQ(Row(1)[9], QStringLiteral("2.4Ghz Open"));
    EXPECT_EQ(Row(1)[10], QStringLiteral("J"));
    EXPECT_EQ(Row(2)[1], QStringLiteral("1234567"));
    QString Best;
    FormatDuration(301500, QLatin1Char('S'), Best);
    EXPECT_EQ(Row(2)[11], QStringLiteral("12/") + Best);
    EXPECT_EQ(Row(3)[2], QStringLiteral("N/A"));
    EXPECT_EQ(Row(3)[9], QStringLiteral("27.145"));  // the frequency used, capped at the count kept

    // A turn-dial radio shows the channel of its band at the position in use: the fifth
    // channel of band 2 is conversion entry 79.
    D.FreqBand1.SetValue(2, 2);
    D.FreqBand2.SetValue(2, 1);
    // The display mode is a global, so it is put back after both modes are tried. Mode 3 shows
    // entry 79 as a number from the first table, mode 1 as the text of the second.
    const uint8_t KeptMode = FrequencyDisplayMode;
    FrequencyDisplayMode = 3;
    DisplayDriverRaceRows(&Race, 2, 2, false, false, P, Grid);
    EXPECT_EQ(Row(3)[9], FrequencyNumberText(P.FreqConv1.GetValue(79)));
    FrequencyDisplayMode = 1;
    DisplayDriverRaceRows(&Race, 2, 2, false, false, P, Grid);
    EXPECT_EQ(Row(3)[9], P.FreqConv2.GetValue(79));
    FrequencyDisplayMode = KeptMode;

    // With IDs shown the number goes in parentheses; names only leaves those cells alone.
    P.DisplayID = true;
    D.ID1.SetValue(1, 77);
    DisplayDriverRaceRows(&Race, 1, 1, false, false, P, Grid);
    EXPECT_EQ(Row(1)[1], QStringLiteral("(1)"));
    // The ID takes the place of the flag, which was Blue in this cell before.
    EXPECT_EQ(Row(1)[2], QStringLiteral("77"));
    // A marker no call would write: if it is still there, the names-only call, with true as its
    // fifth argument, has skipped the cell.
    Grid.SetCells(1, 1, QStringLiteral("x"));
    DisplayDriverRaceRows(&Race, 1, 1, false, true, P, Grid);
    EXPECT_EQ(Row(1)[1], QStringLiteral("x"));

    // An enduro race shows the team sign after the name.
    RaceData->Method.SetValue(1, QChar(u'E'));
    DisplayDriverRaceRows(&Race, 1, 1, false, false, P, Grid);
    EXPECT_EQ(Row(1)[4], QStringLiteral("Alice Brown ..."));

    // Saves a picture of the grid when the environment variable is set, which does not affect the
    // checks.
    if (qEnvironmentVariableIsSet("TARVEX_GRAB_GRID")) {
        Grid.show();
        Grid.grab().save(qEnvironmentVariable("TARVEX_GRAB_GRID"));
    }
}

}  // namespace
