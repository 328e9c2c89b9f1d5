/*
 * Checks how a performance is matched to the stored bests of its class, race duration and track
 * layout. The fixture marks the track records as loaded and the tests fill the parallel record and
 * fastest-of-day arrays by index, the first entry being 1. GetRecordClass and GetFtdCls then
 * return the index of the matching entry, or 0 for none, while GetBetter turns a driver's laps and
 * time into a short label. The last test covers the two sorts of a driver list, which must carry a
 * driver's laps, times and dates along with the name.
 */
#include "progression/RecordLookups.h"

#include "kit/tvAutoArrays.h"
#include "model/EntriesTables.h"
#include "model/MeetingStateTest.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "model/WorkingTables.h"
#include "results/TrackRecords.h"

#include <gtest/gtest.h>

namespace {

class RecordLookupsTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        SetUpSmallMeeting();
        // The flag is a global that outlives the test, and one test switches it off, so its
        // earlier value is kept here and put back in TearDown.
        FWasLoaded = TrackRecordsLoaded;
        TrackRecordsLoaded = true;
    }
    void TearDown() override
    {
        TrackRecordsLoaded = FWasLoaded;
        TMeetingStateTest::TearDown();
    }

    // Writes one entry across five parallel arrays that share Index. Using an index again replaces
    // the whole entry, which lets a loop try several records at index 1.
    static void AddRecord(int Index, const QString& ClassName, int Duration, QChar Layout, int Laps, int32_t Time)
    {
        TrackRecordClasses->SetValue(Index, ClassName);
        TrackRecordDurations->SetValue(Index, Duration);
        TrackRecordLayouts->SetValue(Index, Layout);
        TrackRecordLaps->SetValue(Index, Laps);
        TrackRecordTimes->SetValue(Index, Time);
    }

    // Personal bests that no performance below beats.
    static void SetUnbeatenPersonalBests()
    {
        // The indexes are race row and driver. With 99 laps as both bests, a 10-lap run that
        // misses the track record cannot pick up a personal-best label, so the label tells only
        // whether the track record was beaten.
        RaceEntries->PbdLaps.SetValue(1, 1, 99);
        RaceEntries->PbLaps.SetValue(1, 1, 99);
    }

private:
    bool FWasLoaded = false;
};

TEST_F(RecordLookupsTest, LabelsAgainstTheTrackRecord)
{
    SetUnbeatenPersonalBests();
    struct TCase {
        int RecordLaps;
        int32_t RecordTime;
        int Laps;
        int32_t Time;
        const char* Label;
    };
    // More laps win whatever the time: 10 laps in 300000 beat 9 laps in 250000 but lose to 11 laps
    // in 400000. The time decides only when the laps are equal.
    const TCase Cases[] = {
        {10, 300000, 10, 300000, "TR "},  // equal counts as beaten
        {10, 299999, 10, 300000, ""},
        {9, 250000, 10, 300000, "TR "},
        {11, 400000, 10, 300000, ""},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.RecordLaps << "/" << Case.RecordTime);
        AddRecord(1, QStringLiteral(" buggy "), 5, QChar(u' '), Case.RecordLaps, Case.RecordTime);
        // Starting from a non-empty text shows that GetBetter clears the label when nothing was
        // beaten, instead of leaving the caller's old value.
        QString Label = QStringLiteral("old");
        GetBetter(1, 5, 1, Case.Laps, Case.Time, Label);
        EXPECT_EQ(Label, QString::fromLatin1(Case.Label));
    }
    // Without the fastest-times file there is no track record.
    TrackRecordsLoaded = false;
    QString Label;
    GetBetter(1, 5, 1, 10, 300000, Label);
    EXPECT_EQ(Label, QString());
}

TEST_F(RecordLookupsTest, LabelsFallToFastestOfDayThenPersonalBests)
{
    // The four marks get weaker in the order they are tried: 20 laps for the track record, 12 for
    // the day, 11 and 10 for the personal bests. A run that reaches one mark therefore misses all
    // those before it.
    AddRecord(1, QStringLiteral("BUGGY"), 5, QChar(u' '), 20, 300000);
    FtdClassNames->SetValue(1, QStringLiteral("Buggy"));
    FtdRaceTimes->SetValue(1, 5);
    FtdLaps->SetValue(1, 12);
    FtdTimes->SetValue(1, 300000);
    RaceEntries->PbdLaps.SetValue(1, 1, 11);
    RaceEntries->PbdTime.SetValue(1, 1, 300000);
    RaceEntries->PbLaps.SetValue(1, 1, 10);
    RaceEntries->PbTime.SetValue(1, 1, 290000);
    struct TCase {
        int Laps;
        int32_t Time;
        const char* Label;
    };
    // The first three runs equal their mark exactly, since a tie counts here too. The last has the
    // laps of the weakest mark but is one time unit slower, 290001 against 290000, so it earns no
    // label.
    const TCase Cases[] = {
        {12, 300000, "FTD"}, {11, 300000, "PBD"}, {10, 290000, "PB "}, {10, 290001, ""},
    };
    for (const TCase& Case : Cases) {
        QString Label;
        GetBetter(1, 5, 1, Case.Laps, Case.Time, Label);
        EXPECT_EQ(Label, QString::fromLatin1(Case.Label)) << Case.Laps << "/" << Case.Time;
    }
}

// A race object supplies its own name, duration and layout, so the row and duration arguments are
// 0 beside it. With nullptr, the row and duration arguments select the race instead.
TEST_F(RecordLookupsTest, RecordsBelongToTheirLayout)
{
    AddRecord(1, QStringLiteral("BUGGY"), 5, QChar(u' '), 10, 300000);
    AddRecord(2, QStringLiteral("BUGGY"), 5, QChar(u'B'), 10, 290000);
    TResizeRunRace Race;
    Race.Name = QStringLiteral("Buggy");
    Race.Rtime = 5;
    struct TCase {
        char16_t Layout;
        uint16_t Expected;
    };
    // Layout A has no entry and gives 0: the lookup does not fall back to the blank layout. A null
    // character, as in a race whose layout was not set, counts as blank and finds entry 1.
    for (const TCase& Case : {TCase{u'B', 2}, TCase{u'A', 0}, TCase{u' ', 1}, TCase{u'\0', 1}}) {
        Race.Layout = QChar(Case.Layout);
        EXPECT_EQ(GetRecordClass(&Race, 0, 0, 0, false, false), Case.Expected) << int(Case.Layout);
    }
    // A race row's layout number: 0 is the blank layout, 2 the letter B.
    EXPECT_EQ(GetRecordClass(nullptr, 1, 5, 0, false, false), 1);
    RaceData->TrackLayout.SetValue(1, 2);
    EXPECT_EQ(GetRecordClass(nullptr, 1, 5, 0, false, false), 2);
    // Layout number 1 stands for the letter A, for which there is no record.
    RaceData->TrackLayout.SetValue(1, 1);
    EXPECT_EQ(GetRecordClass(nullptr, 1, 5, 0, false, false), 0);
    // The next race's row and duration.
    RaceData->TrackLayout.SetValue(1, 0);
    EXPECT_EQ(GetRecordClass(nullptr, -1, 0, 0, false, false), 1);
}

TEST_F(RecordLookupsTest, FirstFreeRecordAndStore)
{
    AddRecord(1, QStringLiteral("TRUGGY"), 5, QChar(u' '), 10, 300000);
    EXPECT_EQ(GetRecordClass(nullptr, 1, 5, 0, true, true), 0);  // no free entry

    // This entry is free but has a different duration, 3, so the checks below show that storing
    // overwrites the duration along with the class.
    AddRecord(2, QString(), 3, QChar(u' '), -1, 999999);
    AddRecord(3, QStringLiteral("BUGGY"), 5, QChar(u' '), 10, 300000);
    // The free entry comes before the matching one.
    EXPECT_EQ(GetRecordClass(nullptr, 1, 5, 0, true, true), 2);
    EXPECT_EQ(TrackRecordClasses->GetValue(2), QStringLiteral("BUGGY"));
    EXPECT_EQ(TrackRecordDurations->GetValue(2), 5);
    EXPECT_EQ(TrackRecordLayouts->GetValue(2), QChar(u' '));
    // A plain search now meets two equal entries, 2 and 3, and returns the lower index.
    EXPECT_EQ(GetRecordClass(nullptr, 1, 5, 0, false, false), 2);
}

TEST_F(RecordLookupsTest, DriverCountedInAnotherClassLooksUpThatClass)
{
    LivePreferences->DPSInitAltClasses.SetValue(1, QStringLiteral("Masters"));
    OtherClassNames->SetValue(1, QStringLiteral("Masters"));
    // Driver 2 of row 1 is counted in the first of the other classes, Masters. Driver 1 has no
    // such number, so the lookup stays with the race's own class and gives entry 1 where driver 2
    // gets entry 2.
    RaceEntries->InAnotherClass.SetValue(1, 2, 1);
    AddRecord(1, QStringLiteral("BUGGY"), 5, QChar(u' '), 10, 300000);
    AddRecord(2, QStringLiteral("MASTERS"), 5, QChar(u' '), 9, 300000);
    EXPECT_EQ(GetRecordClass(nullptr, 1, 5, 1, false, false), 1);
    EXPECT_EQ(GetRecordClass(nullptr, 1, 5, 2, false, false), 2);
    // A number beyond the list of other classes keeps the race's class.
    RaceEntries->InAnotherClass.SetValue(1, 2, 2);
    EXPECT_EQ(GetRecordClass(nullptr, 1, 5, 2, false, false), 1);
}

TEST_F(RecordLookupsTest, FastestOfDayEntries)
{
    FtdClassNames->SetValue(1, QStringLiteral("Truggy"));
    FtdRaceTimes->SetValue(1, 5);
    // The leading space and the small letter must not prevent the match with the race's class.
    FtdClassNames->SetValue(2, QStringLiteral(" buggy"));
    FtdRaceTimes->SetValue(2, 5);
    EXPECT_EQ(GetFtdCls(nullptr, 1, 5, false), 2);
    // The class matches but the duration does not: both have to agree. The last argument chooses
    // what a failed search returns, either 0 or the index where a new entry can be added.
    EXPECT_EQ(GetFtdCls(nullptr, 1, 6, false), 0);
    EXPECT_EQ(GetFtdCls(nullptr, 1, 6, true), 3);  // one past the last
    TResizeRunRace Race;
    Race.Name = QStringLiteral("Truggy");
    Race.Rtime = 5;
    EXPECT_EQ(GetFtdCls(&Race, 0, 0, false), 1);
}

TEST_F(RecordLookupsTest, MissingRaceIsReported)
{
    // Row 0 without a race object names no race. Both lookups return 0 and show a message, and the
    // texts are compared in the order of the calls.
    EXPECT_EQ(GetRecordClass(nullptr, 0, 5, 0, false, false), 0);
    EXPECT_EQ(GetFtdCls(nullptr, 0, 5, false), 0);
    EXPECT_EQ(Dialogs.Texts(), (QStringList{QStringLiteral("===ERROR Nil pointer passed to GetRecCls"),
                                            QStringLiteral("=== ERROR Nil pointer passed to GetFTDCls")}));
}

TEST_F(RecordLookupsTest, SortsKeepEqualDriversInOrder)
{
    TResizeMatchDriverInfo Info;
    TResizeTempDriver List;
    struct TDriver {
        const char* Name;
        int Laps;
        double Time;
        double Fastest;
    };
    // Bob has the longest time but also the most laps, so he must come first. Ann and Cy are level
    // on laps, and Cy leads by 295.0 to 300.0. Their equal fastest laps set up the tie for the
    // second sort.
    const TDriver Drivers[] = {{"Ann", 10, 300.0, 20.5}, {"Bob", 11, 310.0, 20.1}, {"Cy", 10, 295.0, 20.5}};
    Info.Drivers = 3;
    for (int n = 1; n <= 3; ++n) {
        List.DriverData.Name.SetValue(n, 1, QString::fromLatin1(Drivers[n - 1].Name));
        List.LapsRnd.SetValue(n, 1, Drivers[n - 1].Laps);
        List.TimesRnd.SetValue(n, 1, Drivers[n - 1].Time);
        List.TimesRnd.SetValue(n, 2, Drivers[n - 1].Fastest);
        List.TmpRdates.SetValue(n, 1, QStringLiteral("date %1").arg(n));
    }
    // The list is captured by reference, so each call reads the order as it stands after the
    // latest sort.
    auto Names = [&List] {
        QStringList Result;
        for (int n = 1; n <= 3; ++n)
            Result << List.DriverData.Name.GetValue(n, 1);
        return Result;
    };
    SortFT(Info, List);
    EXPECT_EQ(Names(), (QStringList{"Bob", "Cy", "Ann"}));
    // Cy began as driver 3. His laps, time and date must now all be found at position 2, or the
    // sort has moved names without their data.
    EXPECT_EQ(List.LapsRnd.GetValue(2, 1), 10);
    EXPECT_EQ(List.TimesRnd.GetValue(2, 1), 295.0);
    EXPECT_EQ(List.TmpRdates.GetValue(2, 1), QStringLiteral("date 3"));

    // This sort starts from the result of the one before, where Cy already stands ahead of Ann. It
    // compares the second time column, 20.1 against 20.5 twice.
    SortByFastestLap(Info, List);
    EXPECT_EQ(Names(), (QStringList{"Bob", "Cy", "Ann"}));  // Cy and Ann tie and keep their order
    EXPECT_EQ(List.TimesRnd.GetValue(1, 2), 20.1);
}

}  // namespace
