#include "progression/RaceTimings.h"

#include "model/InstallationFolders.h"
#include "model/GlobalData.h"
#include "model/MeetingStateTest.h"

#include <gtest/gtest.h>

namespace {

class RaceTimingsTest : public TMeetingStateTest {
protected:
    // A race row with its class gap, and a running-order entry of it.
    void AddRace(int Race, int Row, int Round, int PriorGap = -1)
    {
        OverallRaces->RacePointer.SetValue(Race, int32_t(Row));
        OverallRaces->RoundNo.SetValue(Race, int32_t(Round));
        OverallRaces->PriorGap.SetValue(Race, int32_t(PriorGap));
    }
    void SetClassGap(int Row, int Gap, char Unit)
    {
        RaceData->Name.SetValue(Row, QStringLiteral("Class %1").arg(Row));
        RaceData->Gap.SetValue(Row, int32_t(Gap));
        RaceData->GapMinsSecs.SetValue(Row, QLatin1Char(Unit));
    }
};

TEST_F(RaceTimingsTest, GapBeforeTheNextRace)
{
    // Round 1: races 1 and 2; round 2: races 3 and 4.
    SetClassGap(1, 3, 'M');
    SetClassGap(2, 90, 'S');
    AddRace(1, 1, 1);
    AddRace(2, 2, 1);
    AddRace(3, 1, 2);
    AddRace(4, 2, 2);
    TPreferences& P = *LivePreferences;
    P.GapDefault = 4;
    P.GapDefaultMins = QLatin1Char('M');

    struct TCase {
        const char* Why;
        int Next;
        TRaceRunningState State;
        int Seconds;
    };
    const TCase ClassGaps[] = {
        {"class gap in minutes", 1, RUNNING_NOTHING, 180},
        {"class gap in seconds", 2, RUNNING_NOTHING, 90},
        {"a race on: the gap after it", 1, RUNNING_RACE, 90},
        {"results open: the gap after it", 3, RUNNING_RACE_FINISHED, 90},
        {"no next race", 0, RUNNING_NOTHING, 0},
        {"the race before the first", 0, RUNNING_RACE, 180},
        {"past the running order", 5, RUNNING_NOTHING, 0},
        // After the last race the race past the end has no class: the default gap.
        {"after the last race", 4, RUNNING_RACE, 240},
    };
    for (const TCase& Case : ClassGaps) {
        SCOPED_TRACE(Case.Why);
        OverallRaceNumber = uint16_t(Case.Next);
        RaceRunningState = Case.State;
        EXPECT_EQ(GetGapBeforeNextRace(), Case.Seconds);
    }
    RaceRunningState = RUNNING_NOTHING;

    // A gap set for round 2 replaces the class gap of the round's first race only; entry 0
    // serves every round not named.
    P.GapBetweenRoundNum[3] = 2;
    P.GapBetweenRounds[3] = 45;
    P.GapBetweenRoundsMinsSecs[3] = QLatin1Char('S');
    P.GapBetweenRounds[0] = 10;
    P.GapBetweenRoundsMinsSecs[0] = QLatin1Char('M');
    const std::pair<int, int> RoundGaps[] = {{1, 600}, {2, 90}, {3, 45}, {4, 90}};
    for (const auto& [Next, Seconds] : RoundGaps) {
        SCOPED_TRACE(Next);
        OverallRaceNumber = uint16_t(Next);
        EXPECT_EQ(GetGapBeforeNextRace(), Seconds);
    }

    // The gap written into the running order wins, in minutes; 0 there leaves the default.
    OverallRaces->PriorGap.SetValue(3, int32_t(2));
    OverallRaceNumber = 3;
    EXPECT_EQ(GetGapBeforeNextRace(), 120);
    OverallRaces->PriorGap.SetValue(3, int32_t(0));
    EXPECT_EQ(GetGapBeforeNextRace(), 240);
    P.GapDefault = 0;
    EXPECT_EQ(GetGapBeforeNextRace(), 0);
    P.GapDefault = 50;
    P.GapDefaultMins = QLatin1Char('S');
    EXPECT_EQ(GetGapBeforeNextRace(), 50);

    // A countdown length chosen by hand comes before all of it.
    CountdownSetSeconds = 33;
    OverallRaceNumber = 0;
    EXPECT_EQ(GetGapBeforeNextRace(), 33);
}

TEST_F(RaceTimingsTest, LapDistanceOfTheRaceScreensRaceAndOfAnother)
{
    RaceData->Name.SetValue(1, QStringLiteral("Touring"));
    RaceData->LapDis.SetValue(1, 120.5);
    RaceData->Name.SetValue(2, QStringLiteral("Buggy"));
    RaceData->Group.SetValue(2, QLatin1Char('B'));
    RaceData->LapDis.SetValue(2, 88.0);
    OverallRaces->RacePointer.SetValue(1, int32_t(1));
    OverallRaceNumber = 1;
    EXPECT_DOUBLE_EQ(GetLapDistance(*CurrentRunRace), 120.5);

    TResizeRunRace Stored;
    Stored.Name = QStringLiteral(" buggy ");
    Stored.Group = QLatin1Char('b');
    EXPECT_DOUBLE_EQ(GetLapDistance(Stored), 88.0);
    Stored.Group = QLatin1Char('A');
    EXPECT_DOUBLE_EQ(GetLapDistance(Stored), 0.0);
}

class RaceTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateGlobalData();
        // Row 1: heats of 5 minutes, finals of 8; row 2 has no defaults.
        RaceData->DefaultHeatTime.SetValue(1, int32_t(5));
        RaceData->DefaultFinalTime.SetValue(1, int32_t(8));
        // The running order: row 1 and row 2 in round 1, row 1 in round 2, then row 1's final.
        const int Rows[] = {1, 2, 1, 1};
        const int Rounds[] = {1, 1, 2, NumberOfHeatRounds + 1};
        for (int n = 1; n <= 4; ++n) {
            OverallRaces->RacePointer.SetValue(n, int32_t(Rows[n - 1]));
            OverallRaces->RoundNo.SetValue(n, int32_t(Rounds[n - 1]));
        }
        OverallRaces->RaceTime.SetValue(2, int32_t(12));
    }
    void TearDown() override { FreeGlobalData(); }
};

TEST_F(RaceTimeTest, OwnTimeFirstThenTheClassHeatOrFinalDefault)
{
    struct TCase {
        uint16_t Race;
        uint16_t Round;
        int Minutes;
    };
    const TCase Cases[] = {
        {1, 0, 5},   // a heat: the class's heat time
        {2, 0, 12},  // its own time
        {3, 0, 5},
        {4, 0, 8},   // the final: the class's final time
        {5, 0, 0},   // past the running order: no race, no class
        {2, 1, 12},  // the second race of round 1
        {1, 2, 5},   // the first race of round 2
        {1, uint16_t(NumberOfHeatRounds + 1), 8},
        {2, 2, 0},   // round 2 has one race only
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(GetRaceTime(Case.Race, Case.Round), Case.Minutes) << Case.Race << " in round " << Case.Round;
}

using AnnouncementOrderTest = TMeetingStateTest;

TEST_F(AnnouncementOrderTest, AnnouncementsLongestTimeFirst)
{
    TPreferences& P = *LivePreferences;
    const std::pair<int, int> Times[] = {{1, 0}, {5, 0}, {2, 30}};
    const char* Words[] = {"one minute", "five minutes", "two and a half"};
    P.WavRaceLeft.Clear();
    for (int i = 1; i <= 3; ++i) {
        P.RaceLeftMins.SetValue(i, int32_t(Times[i - 1].first));
        P.RaceLeftSecs.SetValue(i, int32_t(Times[i - 1].second));
        P.WavRaceLeft.SpeechText.SetValue(i, QString::fromLatin1(Words[i - 1]));
        P.WavRaceLeft.FileName.SetValue(i, QStringLiteral("left%1.wav").arg(i));
    }
    P.WavRaceLeft.Volume.SetValue(2, int32_t(80));
    SortRaceTimes(P);
    const int Minutes[] = {5, 2, 1};
    const int Seconds[] = {0, 30, 0};
    const char* Sorted[] = {"five minutes", "two and a half", "one minute"};
    const int Files[] = {2, 3, 1};
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(P.RaceLeftMins.GetValue(i), Minutes[i - 1]);
        EXPECT_EQ(P.RaceLeftSecs.GetValue(i), Seconds[i - 1]);
        EXPECT_EQ(P.WavRaceLeft.SpeechText.GetValue(i), QString::fromLatin1(Sorted[i - 1]));
        EXPECT_EQ(P.WavRaceLeft.FileName.GetValue(i), QStringLiteral("left%1.wav").arg(Files[i - 1]));
    }
    EXPECT_EQ(P.WavRaceLeft.Volume.GetValue(1), 80);

    // Both countdown lists, each by its own times, over the first list's length.
    P.CountdownLeftMins.Clear();
    P.CountdownLeftSecs.Clear();
    P.WavCountdown1.Clear();
    P.WavCountdown2.Clear();
    const int Secs1[] = {60, 300, 150};
    const int Secs2[] = {10, 30, 20};
    for (int i = 1; i <= 3; ++i) {
        P.CountdownLeftMins.SetValue(1, i, int32_t(Secs1[i - 1] / 60));
        P.CountdownLeftSecs.SetValue(1, i, int32_t(Secs1[i - 1] % 60));
        P.CountdownLeftSecs.SetValue(2, i, int32_t(Secs2[i - 1]));
        P.WavCountdown1.SpeechText.SetValue(i, QString::number(Secs1[i - 1]));
        P.WavCountdown2.SpeechText.SetValue(i, QString::number(Secs2[i - 1]));
    }
    SortCountdownTimes(P);
    const char* Order1[] = {"300", "150", "60"};
    const char* Order2[] = {"30", "20", "10"};
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(P.WavCountdown1.SpeechText.GetValue(i), QString::fromLatin1(Order1[i - 1]));
        EXPECT_EQ(P.CountdownLeftMins.GetValue(1, i) * 60 + P.CountdownLeftSecs.GetValue(1, i),
                  QString::fromLatin1(Order1[i - 1]).toInt());
        EXPECT_EQ(P.WavCountdown2.SpeechText.GetValue(i), QString::fromLatin1(Order2[i - 1]));
        EXPECT_EQ(P.CountdownLeftSecs.GetValue(2, i), QString::fromLatin1(Order2[i - 1]).toInt());
    }
}

} // namespace
