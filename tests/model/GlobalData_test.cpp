/*
 * Checks the life cycle of the program-wide objects: what CreateGlobalData makes, that a second
 * call keeps the existing objects, and that FreeGlobalData deletes them and puts plain values back
 * to their start values. The fixture creates the objects before each test and frees them after it.
 * Each test therefore starts from the state a new program start would give, and may change the
 * globals freely. One table of lambdas covers the lists that differ in nothing but element type
 * and default.
 */
#include "model/GlobalData.h"

#include "support/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

// The module's own start values: made before each test and freed after it, with no folder
// pointed anywhere (a meeting test's fixture sets the meeting folder).
class TGlobalDataTest : public TTempAreaTest {
protected:
    void SetUp() override
    {
        // The temporary area comes first and is removed last, so it exists for as long as the
        // global objects do.
        TTempAreaTest::SetUp();
        CreateGlobalData();
    }
    void TearDown() override
    {
        // Also runs after a test that has called FreeGlobalData itself, so freeing twice must
        // work.
        FreeGlobalData();
        TTempAreaTest::TearDown();
    }
};

// Every list of the module: how many positions it holds and what position 1 reads.
struct TListCase {
    // The name labels a failure and is the key into the map of expected defaults.
    const char* Name;
    // Functions rather than values, because the list objects are deleted and made anew for every
    // test. The global pointer is read at the moment of the call.
    std::function<int()> Length;
    std::function<QString()> First;
};

// The table is static and outlives the tests' objects. That works because its lambdas capture
// nothing; a stored pointer would dangle after the first FreeGlobalData.
const std::vector<TListCase>& ListCases()
{
    static const std::vector<TListCase> Cases = {
        {"OtherClassNames", [] { return OtherClassNames->GetLength(); }, [] { return OtherClassNames->GetValue(1); }},
        {"DpsDescriptions", [] { return DpsDescriptions->GetLength(); }, [] { return DpsDescriptions->GetValue(1); }},
        {"FtdClassNames", [] { return FtdClassNames->GetLength(); }, [] { return FtdClassNames->GetValue(1); }},
        {"FtdDriverNames", [] { return FtdDriverNames->GetLength(); }, [] { return FtdDriverNames->GetValue(1); }},
        {"FtdLaps", [] { return FtdLaps->GetLength(); }, [] { return QString::number(FtdLaps->GetValue(1)); }},
        {"FtdRaceTimes", [] { return FtdRaceTimes->GetLength(); }, [] { return QString::number(FtdRaceTimes->GetValue(1)); }},
        {"FtdTimes", [] { return FtdTimes->GetLength(); }, [] { return QString::number(FtdTimes->GetValue(1)); }},
        {"TrackRecordClasses", [] { return TrackRecordClasses->GetLength(); }, [] { return TrackRecordClasses->GetValue(1); }},
        {"TrackRecordDates", [] { return TrackRecordDates->GetLength(); }, [] { return TrackRecordDates->GetValue(1); }},
        {"TrackRecordHolders", [] { return TrackRecordHolders->GetLength(); }, [] { return TrackRecordHolders->GetValue(1); }},
        {"TrackRecordLaps", [] { return TrackRecordLaps->GetLength(); }, [] { return QString::number(TrackRecordLaps->GetValue(1)); }},
        {"TrackRecordLayouts", [] { return TrackRecordLayouts->GetLength(); }, [] { return QString(TrackRecordLayouts->GetValue(1)); }},
        {"TrackRecordDurations", [] { return TrackRecordDurations->GetLength(); }, [] { return QString::number(TrackRecordDurations->GetValue(1)); }},
        {"TrackRecordTimes", [] { return TrackRecordTimes->GetLength(); }, [] { return QString::number(TrackRecordTimes->GetValue(1)); }},
        {"SavedFrequencies", [] { return SavedFrequencies->GetLength(); }, [] { return SavedFrequencies->GetValue(1, 1); }},
        {"SavedFreqUsed", [] { return SavedFreqUsed->GetLength(); }, [] { return QString::number(SavedFreqUsed->GetValue(1)); }},
        {"PriorLapsDone", [] { return PriorLapsDone->GetLength(); }, [] { return QString::number(PriorLapsDone->GetValue(1)); }},
        {"PriorFinalTimes", [] { return PriorFinalTimes->GetLength(); }, [] { return QString::number(PriorFinalTimes->GetValue(1)); }},
        {"RaceRecordLaps", [] { return RaceRecordLaps->GetLength(); }, [] { return QString::number(RaceRecordLaps->GetValue(1)); }},
        {"RaceRecordTimes", [] { return RaceRecordTimes->GetLength(); }, [] { return QString::number(RaceRecordTimes->GetValue(1)); }},
    };
    return Cases;
}

// Position 1 is read while the length is 0, so each list must answer with its default instead of
// an element.
TEST_F(TGlobalDataTest, ListsStartEmptyAndReadTheirDefaults)
{
    // Holds just the lists with a number or a character as their element. A list missing here is
    // taken to hold texts and must read an empty string, so a new numeric list needs an entry.
    const std::map<QString, QString> Expected = {
        {"FtdLaps", "-1"},          {"FtdRaceTimes", "0"},         {"FtdTimes", "999999999"},
        {"TrackRecordLaps", "-1"},  {"TrackRecordLayouts", " "},   {"TrackRecordDurations", "0"},
        {"TrackRecordTimes", "999999"}, {"SavedFreqUsed", "0"},    {"PriorLapsDone", "-1"},
        {"PriorFinalTimes", "999999"},  {"RaceRecordLaps", "-1"},  {"RaceRecordTimes", "999999"},
    };
    for (const TListCase& Case : ListCases()) {
        EXPECT_EQ(Case.Length(), 0) << Case.Name;
        // The lookup converts the name to QString, the key type of the map.
        const auto Found = Expected.find(QString::fromLatin1(Case.Name));
        EXPECT_EQ(Case.First(), Found == Expected.end() ? QString() : Found->second) << Case.Name;
    }
}

TEST_F(TGlobalDataTest, TablesAreEmptyAndSettingsHoldTheirDefaults)
{
    EXPECT_TRUE(GlobalDataCreated);
    EXPECT_EQ(RaceData->Name.GetLength(), 0);
    EXPECT_EQ(RaceEntries->Name.GetLength(1), 0);
    EXPECT_EQ(OverallRaces->RacePointer.GetLength(), 0);
    EXPECT_EQ(DriverDatabase->DriverData.Name.GetLength(), 0);
    // Fatal checks, because LivePreferences is dereferenced below them.
    ASSERT_NE(CurrentRunRace, nullptr);
    ASSERT_NE(IndividualResults, nullptr);
    ASSERT_NE(LivePreferences, nullptr);
    EXPECT_EQ(LivePreferences->MaximumCarsInRace, 10);
}

TEST_F(TGlobalDataTest, PlainValuesAndTextsHoldTheirStartValues)
{
    EXPECT_EQ(EnduroTeamSize, 4);
    EXPECT_EQ(IOState, QLatin1Char(' '));
    EXPECT_EQ(CountdownStartTime, -1);
    // RacePausedAt is loaded through load(), and its time and date must both be 0 for the race to
    // count as not paused.
    EXPECT_EQ(RacePausedAt.load().Time, 0);
    EXPECT_EQ(RacePausedAt.load().Date, 0);
    EXPECT_FALSE(IsRacePaused());
    EXPECT_EQ(RaceRunningState, RUNNING_NOTHING);
    EXPECT_EQ(OverallRaceNumber, 0);
    EXPECT_EQ(MainClockTicks, 0);
    EXPECT_FALSE(MeetingDataLoaded);
    EXPECT_FALSE(MeetingScheduleSet);
    EXPECT_EQ(EndOfSectionRead1, QStringLiteral("##_##"));
    EXPECT_EQ(EndOfSectionWrite, QStringLiteral("##_##"));
    // The second end line is two NUL characters, which no trimmed line equals.
    EXPECT_EQ(EndOfSectionRead2, QString(2, QChar(u'\0')));
    // The end line read as the second form consists of two characters that trimming or comparing
    // might treat as an end, yet it must not be taken for one.
    EXPECT_FALSE(IsEndOfSection(QString(2, QChar(u'\0'))));
    EXPECT_TRUE(SaveDirectory.isEmpty());
}

TEST_F(TGlobalDataTest, ASecondCreateKeepsTheObjects)
{
    // Keeps the address and a written name: the address shows that no new object was made, the
    // name that the old one was not reset.
    TResizeRaceClass* const Rows = RaceData;
    RaceData->Name.SetValue(1, QStringLiteral("Touring"));
    CreateGlobalData();
    EXPECT_EQ(RaceData, Rows);
    EXPECT_EQ(RaceData->Name.GetValue(1), QStringLiteral("Touring"));
}

TEST_F(TGlobalDataTest, FreeReleasesObjectsAndRestoresStartValues)
{
    // Every value set here differs from its start value, so the checks after the free cannot pass
    // by accident.
    OverallRaceNumber = 7;
    EnduroTeamSize = 2;
    IOState = QLatin1Char('A');
    CountdownStartTime = 5000;
    SaveDirectory = QStringLiteral("/meetings/one");
    EndOfSectionWrite = QStringLiteral("@@");
    FreeGlobalData();

    EXPECT_FALSE(GlobalDataCreated);
    // A sample of the pointers, from tables, settings and record lists, which must be null and not
    // left pointing at deleted objects.
    EXPECT_EQ(RaceData, nullptr);
    EXPECT_EQ(RaceEntries, nullptr);
    EXPECT_EQ(LivePreferences, nullptr);
    EXPECT_EQ(RaceRecordTimes, nullptr);
    EXPECT_EQ(OverallRaceNumber, 0);
    EXPECT_EQ(EnduroTeamSize, 4);
    EXPECT_EQ(IOState, QLatin1Char(' '));
    EXPECT_EQ(CountdownStartTime, -1);
    EXPECT_TRUE(SaveDirectory.isEmpty());
    EXPECT_EQ(EndOfSectionWrite, QStringLiteral("##_##"));

    // A shut-down after a start-up that ended before the objects were made.
    FreeGlobalData();
    // Freeing with nothing created must leave the flag false and must not prevent a later
    // CreateGlobalData.
    EXPECT_FALSE(GlobalDataCreated);
    CreateGlobalData();
    EXPECT_TRUE(GlobalDataCreated);
}

}  // namespace
