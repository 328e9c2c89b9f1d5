#include "progression/DriverEntries.h"

#include "kit/tvClock.h"
#include "model/InstallationFolders.h"
#include "model/MeetingStateTest.h"
#include "progression/RaceTimings.h"

#include <set>
#include <gtest/gtest.h>

namespace {

using DriverEntriesTest = TMeetingStateTest;

TEST_F(DriverEntriesTest, StartMethodOfAHeatAndOfAFinal)
{
    // Row 1 starts IFMAR (called); races 1 (heat) and 2 (final) follow the row, race 3 (final)
    // names its own rolling start, race 4 (final) fastest laps.
    RaceData->Start.SetValue(1, QLatin1Char('S'));
    const int Rounds[] = {1, 16, 16, 17};
    const char Letters[] = {'D', 'D', 'R', 'Q'};
    for (int Race = 1; Race <= 4; ++Race) {
        OverallRaces->RacePointer.SetValue(Race, int32_t(1));
        OverallRaces->RoundNo.SetValue(Race, int32_t(Rounds[Race - 1]));
        OverallRaces->StartMethod.SetValue(Race, QLatin1Char(Letters[Race - 1]));
    }
    EXPECT_EQ(GetStartMethod(nullptr, 1), QChar(u'S'));
    EXPECT_EQ(GetStartMethod(nullptr, 2), QChar(u'G'));
    EXPECT_EQ(GetStartMethod(nullptr, 3), QChar(u'R'));
    EXPECT_EQ(GetStartMethod(nullptr, 4), QChar(u'G'));
    OverallRaceNumber = 1;
    EXPECT_EQ(GetStartMethod(nullptr, 0), QChar(u'S'));
    for (char Grid : {'I', 'Q', 'U', 'i'}) {
        RaceData->Start.SetValue(1, QLatin1Char(Grid));
        EXPECT_EQ(GetStartMethod(nullptr, 1), QChar(QLatin1Char(Grid)));
        EXPECT_EQ(GetStartMethod(nullptr, 2), QChar(u'G'));
    }
    RaceData->Start.SetValue(1, QLatin1Char('S'));

    // The race screen's race: its letter is filled in once and kept; a final by the running order.
    CurrentRunRace->StMth = QChar(START_UNRESOLVED);
    EXPECT_EQ(GetStartMethod(CurrentRunRace, 2), QChar(u'G'));
    EXPECT_EQ(CurrentRunRace->StMth, QChar(u'S'));
    EXPECT_EQ(GetStartMethod(CurrentRunRace, 1), QChar(u'S'));

    // A stored race is a final by its own round count.
    TResizeRunRace Stored;
    Stored.StMth = QLatin1Char('U');
    Stored.RndNo = 4;
    Stored.TotRnds = 3;
    EXPECT_EQ(GetStartMethod(&Stored, 1), QChar(u'G'));
    Stored.TotRnds = 4;
    EXPECT_EQ(GetStartMethod(&Stored, 2), QChar(u'U'));
}

TEST_F(DriverEntriesTest, RandomDrawsStayInRangeAndRepeatOnlyBySeed)
{
    // A stopped clock no longer makes every draw the same.
    const TScopedTestClock Clock(QDateTime(QDate(2024, 5, 4), QTime(10, 0, 0, 500)));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(GetClockRandom(1), 1);
    std::set<int> Seen;
    for (int i = 0; i < 200; ++i) {
        const int Drawn = GetClockRandom(10);
        ASSERT_GE(Drawn, 1);
        ASSERT_LE(Drawn, 10);
        Seen.insert(Drawn);
    }
    EXPECT_EQ(Seen.size(), 10u);
    SeedClockRandom(77);
    std::vector<int> First;
    for (int i = 0; i < 10; ++i)
        First.push_back(GetClockRandom(255));
    SeedClockRandom(77);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(GetClockRandom(255), First[size_t(i)]);
}

TEST_F(DriverEntriesTest, RegradeRounds)
{
    LivePreferences->SortHeatsBeforeRoundNumbers.SetValue(1, int32_t(3));
    LivePreferences->SortHeatsBeforeRoundNumbers.SetValue(2, int32_t(5));
    const std::pair<int, int> Cases[] = {{0, 0}, {3, 1}, {5, 2}, {4, 0}, {16, 0}};
    for (const auto& [Round, Place] : Cases)
        EXPECT_EQ(CheckIfRegraded(uint16_t(Round)), Place) << Round;
}


TEST_F(DriverEntriesTest, IdentificationOfACar)
{
    LivePreferences->CarFlag.SetValue(2, QStringLiteral("Blue"));
    RaceEntries->ID1.SetValue(4, 2, int32_t(57));
    TResizeRunRace Stored;
    Stored.Drivers[0]->ID1.SetValue(2, int32_t(65536 + 12));
    Stored.Drivers[0]->Flag.SetValue(2, QStringLiteral("Red"));

    EXPECT_EQ(GetIDValue(2, 4, *CurrentRunRace), QStringLiteral("Blue   "));
    EXPECT_EQ(GetIDValue(2, 4, Stored), QStringLiteral("Red   "));
    LivePreferences->DisplayID = true;
    EXPECT_EQ(GetIDValue(2, 4, *CurrentRunRace), QStringLiteral("57   "));
    EXPECT_EQ(GetIDValue(2, 4, Stored), QStringLiteral("12   "));
    EXPECT_EQ(GetIDValue(2, 3, *CurrentRunRace), QStringLiteral("Blue   "));
}

// ---- Moving entries ----

class MoveDrsTest : public TMeetingStateTest {
protected:
    void TearDown() override
    {
        DriverBuffer.clear();
        TMeetingStateTest::TearDown();
    }
    void Enter(int Row, int Slot, const QString& Name, int Grid = 0)
    {
        RaceEntries->Name.SetValue(Row, Slot, Name);
        RaceEntries->Club.SetValue(Row, Slot, Name + QStringLiteral(" club"));
        RaceEntries->Grids2.SetValue(Row, Slot, int32_t(Grid));
    }
    QString NameAt(int Row, int Slot) const { return RaceEntries->Name.GetValue(Row, Slot); }
};

TEST_F(MoveDrsTest, EntriesWithinTheTable)
{
    Enter(1, 1, QStringLiteral("Ann"));
    Enter(1, 2, QStringLiteral("Bob"));
    Enter(1, 3, QStringLiteral("Cy"));
    Enter(2, 1, QStringLiteral("Dee"));
    struct TCase {
        char Letter;
        int Position;
        int Row;
        int Slot;
        const char* Name;   // what the entry holds afterwards
    };
    const TCase Cases[] = {
        {'D', 0, 1, 1, "Dee"},   // from the next row
        {'U', 0, 2, 1, "Dee"},   // from the previous row (now Dee)
        {'d', 0, 1, 1, "Bob"},   // from the next slot
        {'d', 2, 1, 1, "Cy"},    // from two slots on
        {'I', 0, 1, 3, "Bob"},   // from the slot before
        {'I', 2, 1, 3, "Cy"},    // from two slots back (slot 1 holds Cy now)
        {'x', 0, 1, 1, "Cy"},    // any other letter does nothing
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Letter << Case.Position);
        MoveDrs(Case.Position, uint16_t(Case.Row), uint16_t(Case.Slot), QLatin1Char(Case.Letter), nullptr);
        EXPECT_EQ(NameAt(Case.Row, Case.Slot), QString::fromLatin1(Case.Name));
        EXPECT_EQ(RaceEntries->Club.GetValue(Case.Row, Case.Slot), QString::fromLatin1(Case.Name) + QStringLiteral(" club"));
    }
}

TEST_F(MoveDrsTest, BlankedSlotTakesTheFreeGridPlace)
{
    Enter(1, 1, QStringLiteral("Ann"), 1);
    Enter(1, 2, QStringLiteral("Bob"), 2);
    Enter(1, 3, QStringLiteral("Cy"), 7);
    Enter(1, 4, QStringLiteral("Dee"), 4);
    MoveDrs(0, 1, 3, QLatin1Char('B'), nullptr);
    EXPECT_TRUE(NameAt(1, 3).isEmpty());
    EXPECT_EQ(RaceEntries->Grids2.GetValue(1, 3), 3);

    // Every place up to the row's length taken: the slot takes the length.
    Enter(2, 1, QStringLiteral("Eve"), 2);
    Enter(2, 2, QStringLiteral("Fay"), 1);
    Enter(2, 3, QStringLiteral("Guy"), 3);
    MoveDrs(0, 2, 3, QLatin1Char('B'), nullptr);
    EXPECT_EQ(RaceEntries->Grids2.GetValue(2, 3), 2);
}

TEST_F(MoveDrsTest, WorkingListMoves)
{
    Enter(1, 1, QStringLiteral("Ann"), 5);
    Enter(1, 2, QStringLiteral("Bob"), 6);
    Enter(1, 3, QStringLiteral("Cy"), 7);
    TResizeTempDriver List;
    for (int Slot = 1; Slot <= 3; ++Slot)
        MoveDrs(Slot, 1, uint16_t(Slot), QLatin1Char('T'), &List);
    EXPECT_EQ(List.DriverData.Name.GetValue(2, 1), QStringLiteral("Bob"));
    EXPECT_EQ(List.DriverData.OldPos.GetValue(3, 1), 3);
    List.LapsRnd.SetValue(1, 1, int32_t(10));
    List.LapsRnd.SetValue(2, 1, int32_t(20));
    List.TimesRnd.SetValue(2, 1, 301.5);
    List.AggnOrgRnd.SetValue(2, 16, int32_t(4));

    // 'S' swaps position 1 with 1 + 1 (a count of 0 counts as 1).
    MoveDrs(1, 0, 0, QLatin1Char('S'), &List);
    EXPECT_EQ(List.DriverData.Name.GetValue(1, 1), QStringLiteral("Bob"));
    EXPECT_EQ(List.DriverData.Name.GetValue(2, 1), QStringLiteral("Ann"));
    EXPECT_EQ(List.LapsRnd.GetValue(1, 1), 20);
    EXPECT_EQ(List.LapsRnd.GetValue(2, 1), 10);
    MoveDrs(1, 0, 2, QLatin1Char('S'), &List);
    EXPECT_EQ(List.DriverData.Name.GetValue(1, 1), QStringLiteral("Cy"));
    EXPECT_EQ(List.DriverData.Name.GetValue(3, 1), QStringLiteral("Bob"));
    EXPECT_EQ(List.TimesRnd.GetValue(3, 1), 301.5);

    // 'R' pulls the next position up, its round results with it.
    MoveDrs(2, 0, 0, QLatin1Char('R'), &List);
    EXPECT_EQ(List.DriverData.Name.GetValue(2, 1), QStringLiteral("Bob"));
    EXPECT_EQ(List.TimesRnd.GetValue(2, 1), 301.5);
    EXPECT_EQ(List.AggnOrgRnd.GetValue(2, 16), 4);

    // 'F' writes a list position into an entry; the slot keeps its grid place.
    MoveDrs(1, 1, 2, QLatin1Char('F'), &List);
    EXPECT_EQ(NameAt(1, 2), QStringLiteral("Cy"));
    EXPECT_EQ(RaceEntries->Grids2.GetValue(1, 2), 6);
}

TEST_F(MoveDrsTest, ListMovesNeedAList)
{
    Enter(1, 1, QStringLiteral("Ann"));
    for (char Letter : {'T', 'F', 'S', 'R'}) {
        SCOPED_TRACE(Letter);
        MoveDrs(1, 1, 1, QLatin1Char(Letter), nullptr);
        EXPECT_EQ(Dialogs.Requests().last().Kind, TDialogKind::Error);
        EXPECT_EQ(Dialogs.Requests().last().Text, QStringLiteral("Invalid pointer passed to MoveDrs"));
    }
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 4);
    EXPECT_EQ(NameAt(1, 1), QStringLiteral("Ann"));
}

TEST_F(MoveDrsTest, CutCopyAndPasteBuffer)
{
    Enter(1, 1, QStringLiteral("Ann"));
    Enter(1, 2, QStringLiteral("Bob"));
    Enter(1, 3, QStringLiteral("Cy"));
    for (int Slot = 1; Slot <= 3; ++Slot)
        MoveDrs(0, 1, uint16_t(Slot), QLatin1Char('t'), nullptr);
    ASSERT_EQ(DriverBuffer.size(), 3u);

    // 'f' index 1 pastes the second and leaves the first and third.
    MoveDrs(1, 2, 1, QLatin1Char('f'), nullptr);
    EXPECT_EQ(NameAt(2, 1), QStringLiteral("Bob"));
    ASSERT_EQ(DriverBuffer.size(), 2u);
    EXPECT_EQ(DriverBuffer[0]->Name.GetValue(1, 1), QStringLiteral("Ann"));
    EXPECT_EQ(DriverBuffer[1]->Name.GetValue(1, 1), QStringLiteral("Cy"));
    // Past the end: nothing; a negative index is the first.
    MoveDrs(5, 2, 2, QLatin1Char('f'), nullptr);
    EXPECT_TRUE(NameAt(2, 2).isEmpty());
    EXPECT_EQ(DriverBuffer.size(), 2u);
    MoveDrs(-3, 2, 2, QLatin1Char('f'), nullptr);
    EXPECT_EQ(NameAt(2, 2), QStringLiteral("Ann"));
    // 'e' takes the last; on an empty buffer it does nothing.
    MoveDrs(0, 2, 3, QLatin1Char('e'), nullptr);
    EXPECT_EQ(NameAt(2, 3), QStringLiteral("Cy"));
    EXPECT_TRUE(DriverBuffer.empty());
    MoveDrs(0, 2, 4, QLatin1Char('e'), nullptr);
    EXPECT_TRUE(NameAt(2, 4).isEmpty());
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

} // namespace
