/*
 * Checks the driver and sub-record tables of the database: what unset records read as, what
 * deleting a driver moves, and what copying one record or a whole database carries over. Two lists
 * of column cases, one per table, go to the helpers WriteSamples, ReadAll, ExpectValues and
 * ExpectDefaults, so one call covers the listed columns of a record. FillDrivers prepares four
 * drivers and returns their text as read back, which the tests compare with the tables after a
 * change. In a list column the helpers look at position 2, so the tests check other positions
 * themselves.
 */
#include "model/DatabaseTables.h"

#include "ColumnCases.h"

namespace {

using TDriverCase = TColumnCase<TResizeDatabaseDriver, int>;
// The second argument is the default in printed form: an empty string is a pair of double quotes,
// and the single character of ID2 stands in single quotes.
#define CD(Field, DefaultText) COLUMN_1D(TResizeDatabaseDriver, Field, DefaultText)
#define CDL(Field, DefaultText) COLUMN_LIST(TResizeDatabaseDriver, Field, DefaultText)

const std::vector<TDriverCase>& DriverColumns()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<TDriverCase> Cases = {
        CD(Address1, "\"\""),
        CD(Address2, "\"\""),
        CDL(AMBrcHistory, "\" \""),
        CD(Club, "\"\""),
        CD(Date1, "\"\""),
        CD(Date2, "\"\""),
        CD(EmailAddress, "\"\""),
        CD(ExcludeMeetingWarnings, "false"),
        CD(ID1, "0"),
        CD(ID2, "' '"),
        CD(ID3, "0"),
        CD(Name, "\"\""),
        CD(NumMeetings, "0"),
        CD(NumMeetingsEver, "0"),
        CDL(NumWarnings, "0"),
        CD(Phone1, "\"\""),
        CD(Phone2, "\"\""),
        CD(Phonetic, "\"\""),
        CD(Postcode, "\"\""),
        CD(Skill, "5"),
        CD(State, "\"\""),
        CD(UserField1, "0"),
        CD(UserField2, "\"\""),
        CD(Website, "\"\""),
        CD(SendHTMLviaEmail, "false"),
    };
    return Cases;
}

using TSubCase = TColumnCase<TResizeDataBaseDriverSub, int>;
#define CS(Field, DefaultText) COLUMN_1D(TResizeDataBaseDriverSub, Field, DefaultText)

const std::vector<TSubCase>& SubColumns()
{
    // FreqBand1 starts at -1, unlike the other whole-number columns here, which start at 0.
    static const std::vector<TSubCase> Cases = {
        CS(AMBrc, "0"),
        CS(AMBrcCarId, "0"),
        CS(ClassPtr, "0"),
        CS(DisqFromDPS, "false"),
        CS(DrsPtr, "0"),
        CS(EntryFeeOwed, "false"),
        CS(Fees, "0.000"),
        CS(Flag, "\"\""),
        COLUMN_LIST(TResizeDataBaseDriverSub, Freq, "\"\""),
        CS(FreqBand1, "-1"),
        CS(FreqBand2, "0"),
        CS(FUsed, "0"),
        CS(InAnotherClass, "0"),
        CS(LastRun, "\"\""),
        CS(Specs, "\"\""),
        CS(Status, "0"),
    };
    return Cases;
}

// Four drivers, each with a distinct value in every column and three entries in each list.
std::vector<std::vector<QString>> FillDrivers(TResizeDatabaseDriver& Drivers)
{
    // Five rows for four drivers, so that the index is the driver's number; Written[0] stays
    // empty.
    std::vector<std::vector<QString>> Written(5);
    for (int Driver = 1; Driver <= 4; ++Driver) {
        for (int n = 1; n <= 3; ++n) {
            // Driver 3 gets history entries 3001 to 3003 and warnings 31 to 33. WriteSamples then
            // replaces position 2, so only positions 1 and 3 keep these numbers.
            Drivers.AMBrcHistory.SetValue(Driver, n, QStringLiteral("%1").arg(Driver * 1000 + n));
            Drivers.NumWarnings.SetValue(Driver, n, Driver * 10 + n);
        }
        WriteSamples(DriverColumns(), Drivers, Driver, Driver);
        Written[Driver] = ReadAll(DriverColumns(), Drivers, Driver);
    }
    return Written;
}

TEST(DatabaseTables, ListsEveryColumnOnce)
{
    // These are the lengths of the two lists above; a case added or dropped there changes the
    // number here.
    EXPECT_EQ(DriverColumns().size(), 25u);
    EXPECT_EQ(SubColumns().size(), 16u);
}

TEST(DatabaseTables, NewDatabaseReadsEveryDefault)
{
    const TResizeDatabase Database;
    // No driver exists yet, but driver 3 can still be read: a record past the end gives defaults
    // instead of failing.
    EXPECT_EQ(Database.DriverData.Name.GetLength(), 0);
    ExpectDefaults(DriverColumns(), Database.DriverData, 3, "driver 3");
    EXPECT_EQ(Database.DriverData.AMBrcHistory.GetValue(3, 1), QStringLiteral(" "));
    ExpectDefaults(SubColumns(), Database.DriverSubRecords, 2, "sub-record 2");
    EXPECT_TRUE(Database.RaceClass.Valid.GetValue(1));
}

TEST(DatabaseTables, DeleteShiftsEveryLaterDriverInEveryColumn)
{
    TResizeDatabaseDriver Drivers;
    const std::vector<std::vector<QString>> Written = FillDrivers(Drivers);

    // With driver 2 gone, old 3 moves to 2 and old 4 to 3, and position 4 falls back to the
    // defaults.
    Drivers.Delete(2);

    ExpectValues(DriverColumns(), Drivers, 1, Written[1], "driver 1");
    ExpectValues(DriverColumns(), Drivers, 2, Written[3], "old driver 3");
    ExpectValues(DriverColumns(), Drivers, 3, Written[4], "old driver 4");
    ExpectDefaults(DriverColumns(), Drivers, 4, "driver 4 gone");
    EXPECT_EQ(Drivers.Name.GetLength(), 3);
    // Old driver 3 now sits at 2 with history 3001 and 3003, and old driver 4 at 3 with warnings
    // 41 and 43, so whole lists move with their driver.
    for (const int n : {1, 3}) {  // position 2 holds the samples, checked above
        EXPECT_EQ(Drivers.AMBrcHistory.GetValue(2, n), QStringLiteral("%1").arg(3000 + n));
        EXPECT_EQ(Drivers.NumWarnings.GetValue(3, n), 40 + n);
    }
}

TEST(DatabaseTables, DeleteLeavesAShortColumnsOtherDriversAlone)
{
    TResizeDatabaseDriver Drivers;
    for (int Driver = 1; Driver <= 4; ++Driver)
        Drivers.Name.SetValue(Driver, QStringLiteral("Driver %1").arg(Driver));
    // The columns now differ in length: Name holds four drivers, Phone1 two and NumWarnings one.
    // Deleting driver 2 removes "222", and as no later phone number exists to move up, position 2
    // reads empty.
    Drivers.Phone1.SetValue(1, QStringLiteral("111"));
    Drivers.Phone1.SetValue(2, QStringLiteral("222"));
    Drivers.NumWarnings.SetValue(1, 1, 5);

    Drivers.Delete(2);
    EXPECT_EQ(Drivers.Phone1.GetValue(1), QStringLiteral("111"));
    EXPECT_EQ(Drivers.Phone1.GetValue(2), QString());
    EXPECT_EQ(Drivers.Name.GetValue(2), QStringLiteral("Driver 3"));

    Drivers.Delete(3);  // beyond what NumWarnings and Phone1 hold
    EXPECT_EQ(Drivers.NumWarnings.GetValue(1, 1), 5);
    EXPECT_EQ(Drivers.Phone1.GetValue(1), QStringLiteral("111"));
    EXPECT_EQ(Drivers.Name.GetLength(), 2);
}

TEST(DatabaseTables, DeleteOfAnAbsentDriverChangesNothing)
{
    TResizeDatabaseDriver Drivers;
    const std::vector<std::vector<QString>> Written = FillDrivers(Drivers);
    // 7 lies past the four drivers; 0 and -1 lie before the first, which is 1.
    for (const int Index : {7, 0, -1}) {
        Drivers.Delete(Index);
        for (int Driver = 1; Driver <= 4; ++Driver)
            ExpectValues(DriverColumns(), Drivers, Driver, Written[Driver], "after deleting an absent driver");
    }
}

TEST(DatabaseTables, DeleteLeavesTheSubRecordsToTheCaller)
{
    TResizeDatabase Database;
    FillDrivers(Database.DriverData);
    // Sub-record n points at driver n. Deleting driver 2 leaves these numbers alone, so 3 then
    // names the former driver 4 until the caller adjusts it.
    for (int Sub = 1; Sub <= 4; ++Sub) {
        Database.DriverSubRecords.DrsPtr.SetValue(Sub, Sub);
        Database.DriverSubRecords.ClassPtr.SetValue(Sub, 1);
    }
    Database.DriverData.Delete(2);
    for (int Sub = 1; Sub <= 4; ++Sub)
        EXPECT_EQ(Database.DriverSubRecords.DrsPtr.GetValue(Sub), Sub);
}

TEST(DatabaseTables, CopyOfOneDriverAndOneSubRecord)
{
    TResizeDatabase Database;
    const std::vector<std::vector<QString>> Written = FillDrivers(Database.DriverData);
    // Source and target are the same table, and position 6 lies beyond its four drivers, so the
    // copy also has to lengthen the columns.
    Database.DriverData.CopyTo(3, 6, &Database.DriverData);
    ExpectValues(DriverColumns(), Database.DriverData, 6, Written[3], "driver 6");
    ExpectValues(DriverColumns(), Database.DriverData, 3, Written[3], "driver 3 unchanged");
    EXPECT_EQ(Database.DriverData.AMBrcHistory.GetLength(6), 3);

    Database.DriverData.CopyTo(9, 1, &Database.DriverData);  // from an absent driver: defaults
    ExpectDefaults(DriverColumns(), Database.DriverData, 1, "driver 1");

    TResizeDataBaseDriverSub& Subs = Database.DriverSubRecords;
    // WriteSamples replaces position 2 afterwards, so F1 at position 1 is the entry that shows the
    // whole list was copied.
    for (int n = 1; n <= 2; ++n)
        Subs.Freq.SetValue(2, n, QStringLiteral("F%1").arg(n));
    WriteSamples(SubColumns(), Subs, 2, 2);
    const std::vector<QString> Sub2 = ReadAll(SubColumns(), Subs, 2);
    TResizeDataBaseDriverSub Other;
    Subs.CopyTo(2, 1, &Other);
    ExpectValues(SubColumns(), Other, 1, Sub2, "sub-record copied");
    EXPECT_EQ(Other.Freq.GetValue(1, 1), QStringLiteral("F1"));

    Subs.Clear();
    ExpectDefaults(SubColumns(), Subs, 2, "sub-record after Clear()");
}

TEST(DatabaseTables, WholeCopyOfADatabaseIsDeep)
{
    TResizeDatabase Source, Copy;
    const std::vector<std::vector<QString>> Written = FillDrivers(Source.DriverData);
    WriteSamples(SubColumns(), Source.DriverSubRecords, 1, 1);
    const std::vector<QString> Sub1 = ReadAll(SubColumns(), Source.DriverSubRecords, 1);
    Source.RaceClass.Name.SetValue(1, QStringLiteral("Touring"));
    Source.RaceClass.FinalsNumberByGroup.SetValue(1, 2, 3);

    Source.CopyTo(&Copy);
    ExpectValues(DriverColumns(), Copy.DriverData, 2, Written[2], "copied driver 2");
    ExpectValues(SubColumns(), Copy.DriverSubRecords, 1, Sub1, "copied sub-record 1");
    EXPECT_EQ(Copy.RaceClass.Name.GetValue(1), QStringLiteral("Touring"));
    EXPECT_EQ(Copy.RaceClass.FinalsNumberByGroup.GetValue(1, 2), 3);

    // Changing the copy, deleting from it included, leaves the source as it was.
    WriteSamples(DriverColumns(), Copy.DriverData, 1, 9);
    Copy.DriverData.AMBrcHistory.SetValue(1, 1, QStringLiteral("changed"));
    Copy.DriverData.Delete(2);
    Copy.DriverSubRecords.Clear();
    Copy.RaceClass.Clear();
    // Written was recorded before the copy was made, so a column shared between the two databases
    // would show up here as a difference.
    for (int Driver = 1; Driver <= 4; ++Driver)
        ExpectValues(DriverColumns(), Source.DriverData, Driver, Written[Driver], "source driver");
    ExpectValues(SubColumns(), Source.DriverSubRecords, 1, Sub1, "source sub-record");
    EXPECT_EQ(Source.RaceClass.Name.GetValue(1), QStringLiteral("Touring"));
}

}  // namespace
