/*
 * Checks the driver database itself: inserting, deleting and sorting drivers, classes and
 * sub-records, and then updating it from the race entries. Drivers, classes and sub-records sit in
 * separate tables numbered from 1, and a sub-record joins the other two by number. Every insert,
 * delete or sort that moves a row must therefore renumber these links, which the tests read back
 * as "driver:class" texts in table order. The later tests add a small meeting, whose races and
 * slots are the source of the updates.
 */
#include "model/DatabaseTables.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/DriverDatabaseOperations.h"
#include "setup/DriverDatabaseRecords.h"
#include "setup/MeetingsScreen.h"
#include "setup/DriverDatabaseTest.h"

#include <gtest/gtest.h>

namespace {

using DriverDatabaseRecordsTest = TDriverDatabaseTest;

// The base fixture has already called DBNewDatabase, so the body only reads the result.
TEST_F(DriverDatabaseRecordsTest, NewDatabaseHoldsOneDriverInTheDummyClass)
{
    EXPECT_TRUE(DatabaseLoaded);
    EXPECT_EQ(DbDriverCount, 1);
    EXPECT_EQ(DbSubRecordCount, 1);
    EXPECT_EQ(Drivers().Name.GetValue(1), NewDriverName);
    EXPECT_EQ(Drivers().Club.GetValue(1), QStringLiteral("  "));
    EXPECT_EQ(Classes().Name.GetValue(1), DummyClassName);
    EXPECT_EQ(SubRecordText(), QStringLiteral("1:1"));
    EXPECT_EQ(Subs().FUsed.GetValue(1), 1);
    EXPECT_EQ(Subs().Flag.GetValue(1), LivePreferences->CarFlag.GetValue(1));
}

TEST_F(DriverDatabaseRecordsTest, InsertAtOneMovesEveryDriverUp)
{
    MakeDrivers({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, {{1}, {1}, {2}});
    Drivers().ID1.SetValue(3, 33);
    DbInsertRecord(1);
    EXPECT_EQ(NameOrder(), QStringLiteral("A New Driver|A|B|C"));
    EXPECT_EQ(Drivers().ID1.GetValue(4), 33);
    // The row opened for the new driver must be cleared, not left with values of the driver that
    // stood there.
    EXPECT_EQ(Drivers().ID1.GetValue(1), 0);
    // The links were "1:1 2:1 3:2"; each driver number rises by one. The inserted driver gets no
    // sub-record of its own.
    EXPECT_EQ(SubRecordText(), QStringLiteral("2:1 3:1 4:2"));
}

TEST_F(DriverDatabaseRecordsTest, DeleteDriverTwoOfThree)
{
    MakeDrivers({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, {{1}, {1, 2}, {2}});
    DbCurrentDriver = 3;
    // From "1:1 2:1 2:2 3:2" both rows of driver 2 go, and driver 3 becomes driver 2. The current
    // driver was 3 and follows the same person down to 2.
    DbDeleteRecord(2);
    EXPECT_EQ(NameOrder(), QStringLiteral("A|C"));
    EXPECT_EQ(SubRecordText(), QStringLiteral("1:1 2:2"));
    EXPECT_EQ(DbSubRecordCount, 2);
    EXPECT_EQ(DbCurrentDriver, 2);
}

TEST_F(DriverDatabaseRecordsTest, SubRecordsOfTheCurrentDriver)
{
    MakeDrivers({QStringLiteral("A"), QStringLiteral("B")}, {{1, 2}, {3}});
    DbCurrentDriver = 1;
    EXPECT_EQ(WhatSubRecord(2), 2);
    // Driver 1 has only two sub-records. A missing one gives a negative number, here -4 with three
    // rows in use, so a caller must test the sign before using it as a row.
    EXPECT_EQ(WhatSubRecord(3), -4);
    DbDeleteSubRecord(5);  // more than the driver has: nothing
    EXPECT_EQ(SubRecordText(), QStringLiteral("1:1 1:2 2:3"));
    DbDeleteSubRecord(2);
    EXPECT_EQ(SubRecordText(), QStringLiteral("1:1 2:3"));
    // Two calls with -1 clear the two rows left, including the one of driver 2, although driver 1
    // is current.
    DbDeleteSubRecord(-1);
    DbDeleteSubRecord(-1);
    EXPECT_EQ(SubRecordText(), QString());
    EXPECT_EQ(DbSubRecordCount, 0);
}

TEST_F(DriverDatabaseRecordsTest, DeleteClassTwoOfThree)
{
    MakeDrivers({QStringLiteral("A"), QStringLiteral("B")}, {{1, 2, 3}, {3, 2}});
    Classes().Name.SetValue(1, QStringLiteral("One"));
    Classes().Name.SetValue(2, QStringLiteral("Two"));
    Classes().Name.SetValue(3, QStringLiteral("Three"));
    // The rows are "1:1 1:2 1:3 2:3 2:2". Rows 2 and 5 go with the class, the last row of the
    // table among them, and each link to class 3 becomes 2.
    DbDeleteClass(2);
    EXPECT_EQ(SubRecordText(), QStringLiteral("1:1 1:2 2:2"));
    EXPECT_EQ(DbSubRecordCount, 3);
    EXPECT_EQ(Classes().Name.GetValue(2), QStringLiteral("Three"));
    EXPECT_TRUE(Classes().Name.GetValue(3).isEmpty());
}

TEST_F(DriverDatabaseRecordsTest, DeletingTheOnlyClassLeavesTheDummyClass)
{
    Classes().Name.SetValue(1, QStringLiteral("Only"));
    // The class table is never left without a first class: the dummy name takes row 1. The
    // sub-record of the deleted class still goes.
    DbDeleteClass(1);
    EXPECT_EQ(Classes().Name.GetValue(1), DummyClassName);
    EXPECT_EQ(DbSubRecordCount, 0);
}

TEST_F(DriverDatabaseRecordsTest, InsertNewClassReusesTheClassOfThatName)
{
    Classes().Name.SetValue(1, QStringLiteral("Buggy"));
    Classes().Start.SetValue(1, QLatin1Char('R'));
    Classes().NumberHeats.SetValue(1, 6);
    Classes().Name.SetValue(2, QStringLiteral("Truggy"));
    Classes().Start.SetValue(2, QLatin1Char('R'));
    // The name matches class 1 without regard to case and outer blanks. Only Start is set anew
    // there, the 6 heats stay, and class 2 is not touched.
    EXPECT_EQ(InsertNewClass(QStringLiteral(" buggy ")), 1);
    EXPECT_EQ(Classes().Start.GetValue(1), QLatin1Char('G'));
    EXPECT_EQ(Classes().NumberHeats.GetValue(1), 6);
    EXPECT_EQ(Classes().Start.GetValue(2), QLatin1Char('R'));
    // An unknown name takes the next free row, 3.
    EXPECT_EQ(InsertNewClass(QStringLiteral("Nitro")), 3);
}

TEST_F(DriverDatabaseRecordsTest, DisplayTexts)
{
    MakeDrivers({QStringLiteral("Cher"), QStringLiteral("Mary Ann Smith")});
    Drivers().Club.SetValue(2, QStringLiteral("ORC"));
    Drivers().ID1.SetValue(2, 7);
    Drivers().UserField1.SetValue(2, 99);
    // The last word counts as the surname. A name of one word is all surname, and the comma stays
    // with nothing behind it.
    EXPECT_EQ(DBConstruct(QLatin1Char('L'), 1), QStringLiteral("Cher,"));
    EXPECT_EQ(DBConstruct(QLatin1Char('L'), 2), QStringLiteral("Smith,Mary Ann"));
    EXPECT_EQ(DBConstruct(QLatin1Char('C'), 2), QStringLiteral("ORC,Mary Ann Smith"));
    EXPECT_EQ(DbDriverDisplayText(2, QLatin1Char('I')), QStringLiteral("7,Mary Ann Smith"));
    EXPECT_EQ(DbDriverDisplayText(2, QLatin1Char('M')), QStringLiteral("99,Mary Ann Smith"));
    // The two functions differ for key 'R': this one gives the bare name, while DBConstruct puts a
    // number in front.
    EXPECT_EQ(DbDriverDisplayText(2, QLatin1Char('R')), QStringLiteral("Mary Ann Smith"));
    EXPECT_EQ(DBConstruct(QLatin1Char('R'), 1), QStringLiteral("0,Cher"));
    EXPECT_TRUE(DBConstruct(QLatin1Char('F'), 3).isEmpty());
}

TEST_F(DriverDatabaseRecordsTest, SortKeepsTiesAndRenumbersTheSubRecords)
{
    // Beyond 20 characters the words are equal, so those drivers keep their order.
    const QString Long = QStringLiteral("Abcdefghijklmnopqrst");
    struct TCase {
        QChar Key;
        QString Expected;
    };
    const TCase Cases[] = {
        {QLatin1Char('F'), QStringLiteral("Al Zed|bob Young|Bob Adams|Cy ") + Long + QStringLiteral("Y|Cy ") + Long +
                               QStringLiteral("X|Dee")},
        {QLatin1Char('L'), QStringLiteral("Cy ") + Long + QStringLiteral("Y|Cy ") + Long +
                               QStringLiteral("X|Bob Adams|Dee|bob Young|Al Zed")},
        {QLatin1Char('O'), QString()},
    };
    // The "Y" name stands before the "X" name, and "bob Young" before "Bob Adams". Alphabetical
    // order would swap both pairs, so the expected texts hold only if the sort is stable.
    const QStringList Names = {QStringLiteral("bob Young"), QStringLiteral("Dee"), QStringLiteral("Cy ") + Long + QStringLiteral("Y"),
                               QStringLiteral("Al Zed"), QStringLiteral("Bob Adams"), QStringLiteral("Cy ") + Long + QStringLiteral("X")};
    for (const TCase& Case : Cases) {
        // Driver i gets class i, which makes the class number a tag for the original owner. The
        // database is built again for each key because the sort before has moved the rows.
        MakeDrivers(Names, {{1}, {2}, {3}, {4}, {5}, {6}});
        SortDatabase(Case.Key, DriverDatabase);
        // An empty text stands for the order the drivers were entered in, which key 'O' leaves
        // alone.
        const QString Expected = Case.Expected.isEmpty() ? Names.join(QLatin1Char('|')) : Case.Expected;
        EXPECT_EQ(NameOrder(), Expected) << qPrintable(QString(Case.Key));
        // Each driver still owns the sub-record of its class.
        for (int r = 1; r <= DbSubRecordCount; ++r) {
            const int Class = Subs().ClassPtr.GetValue(r);
            EXPECT_EQ(Drivers().Name.GetValue(Subs().DrsPtr.GetValue(r)), Names[Class - 1]) << qPrintable(QString(Case.Key));
        }
    }
}

TEST_F(DriverDatabaseRecordsTest, SortByNumbersAndDatesNewestSubRecordFirst)
{
    MakeDrivers({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, {{1, 2}, {1}, {1}});
    // 10, 9 and 100 sort as numbers to B, A, C; as text the order would be A, C, B.
    Drivers().ID1.SetValue(1, 10);
    Drivers().ID1.SetValue(2, 9);
    Drivers().ID1.SetValue(3, 100);
    Subs().LastRun.SetValue(1, QStringLiteral("01/01/2017"));
    Subs().LastRun.SetValue(2, QStringLiteral("01/01/2018"));
    Subs().LastRun.SetValue(3, QString());
    Subs().LastRun.SetValue(4, QStringLiteral("05/05/2016"));
    SortDatabase(QLatin1Char('I'), DriverDatabase);
    EXPECT_EQ(NameOrder(), QStringLiteral("B|A|C"));
    // Before the sort the rows are "1:1 1:2 2:1 3:1". By date the newest comes first (2018, 2017,
    // 2016) and the row without a date goes last, with A now numbered 2 and B numbered 1.
    EXPECT_EQ(SubRecordText(), QStringLiteral("2:2 2:1 3:1 1:1"));
    EXPECT_EQ(Subs().LastRun.GetValue(1), QStringLiteral("01/01/2018"));
}

// ---- Operations across the entries ----

class DriverDatabaseUpdateTest : public DriverDatabaseRecordsTest {
protected:
    void SetUp() override
    {
        DriverDatabaseRecordsTest::SetUp();
        SetUpSmallMeeting();
        // The weekday must be dropped on the way to LastRun, which is expected as "09/06/2018".
        MeetingDateText = QStringLiteral("Sat 09/06/2018");
        MakeDrivers({QStringLiteral("Alice Brown")});
        Classes().Name.SetValue(1, QStringLiteral("Buggy"));
        // MakeDrivers got no class list and so made no sub-record. The one added here points to
        // class 1 without being told to.
        DbInsertSubRecord(1);
        Drivers().ID1.SetValue(1, 55);
    }
};

TEST_F(DriverDatabaseUpdateTest, FindDriverIgnoresCaseAndBlanks)
{
    EXPECT_EQ(DbFindDriver(QStringLiteral("  alice BROWN ")), 1);
    EXPECT_EQ(DbFindDriver(QStringLiteral("Nobody")), -1);
    // Only the flag is cleared and the driver is still in the table, yet the search answers as for
    // an unknown name.
    DatabaseLoaded = false;
    EXPECT_EQ(DbFindDriver(QStringLiteral("Alice Brown")), -1);
}

TEST_F(DriverDatabaseUpdateTest, KnownDriverInANewClassGetsOneSubRecord)
{
    RaceEntries->Name.SetValue(2, 1, QStringLiteral("ALICE BROWN"));
    // The class is added first, so the driver update that follows has class 2 to link its new
    // sub-record to.
    EXPECT_EQ(DBUpdateClass(2), 1);
    EXPECT_EQ(Classes().Name.GetValue(2), QStringLiteral("Truggy"));
    EXPECT_EQ(UpdateDriverInDatabase(2, 1), 1);
    EXPECT_EQ(DbSubRecordCount, 2);
    EXPECT_EQ(SubRecordText(), QStringLiteral("1:1 1:2"));
    EXPECT_EQ(Subs().LastRun.GetValue(2), QStringLiteral("09/06/2018"));
    // The same update again must find the driver, the sub-record and the history entry, and add
    // none of them a second time.
    EXPECT_EQ(UpdateDriverInDatabase(2, 1), 1);
    EXPECT_EQ(DbSubRecordCount, 2);
    EXPECT_EQ(DbDriverCount, 1);
    // Transponder 0, car id 0: history "0-0", once.
    EXPECT_EQ(Drivers().AMBrcHistory.GetValue(1, 1), QStringLiteral("0-0"));
    EXPECT_EQ(Drivers().AMBrcHistory.GetLength(1), 1);
}

TEST_F(DriverDatabaseUpdateTest, NewDriverAndEmptySlot)
{
    EXPECT_EQ(UpdateDriverInDatabase(1, 2), 2);
    EXPECT_EQ(Drivers().Name.GetValue(2), QStringLiteral("Carl Dunn"));
    EXPECT_EQ(DbDriverCount, 2);
    EXPECT_EQ(SubRecordText(), QStringLiteral("1:1 2:1"));
    // Slot 9 holds no driver. That gives -1 and not a new driver without a name.
    EXPECT_EQ(UpdateDriverInDatabase(1, 9), -1);
}

TEST_F(DriverDatabaseUpdateTest, BlankOverwriteOfID1)
{
    for (const bool Overwrite : {false, true}) {
        // Set again for each pass, so the result depends only on the setting. An ID1 of 0 counts
        // as blank: it leaves 55 alone or replaces it with 0.
        Drivers().ID1.SetValue(1, 55);
        LivePreferences->DatabaseUpdateBlankOverwrite = Overwrite;
        RaceEntries->ID1.SetValue(1, 1, 0);
        UpdateDriverInDatabase(1, 1);
        EXPECT_EQ(Drivers().ID1.GetValue(1), Overwrite ? 0 : 55) << Overwrite;
    }
}

TEST_F(DriverDatabaseUpdateTest, ClassOfASecondGroupUpdatesOnlyWithoutAFirst)
{
    RaceData->Group.SetValue(1, QLatin1Char('B'));
    RaceData->MinLap.SetValue(1, 12);
    RaceData->DefaultFinalTime.SetValue(1, 420);
    // No group A row of this class exists, so the group B row may update it. Its times go to the
    // places of the first group: index 0 in the time text and column 1 in FinalTimeByGroup.
    EXPECT_EQ(DBUpdateClass(1), 1);
    EXPECT_EQ(Classes().MinLap.GetValue(1), 12);
    EXPECT_EQ(Classes().RaceTimesByRnd.GetValue(1), QStringLiteral("0,1,5"));
    EXPECT_EQ(Classes().FinalTimeByGroup.GetValue(1, 1), 420);
    RaceData->Name.SetValue(3, QStringLiteral("Buggy"));
    RaceData->Group.SetValue(3, QLatin1Char('A'));
    // Row 3 now holds group A of the same class, so the update from the group B row is turned down
    // with 0.
    EXPECT_EQ(DBUpdateClass(1), 0);
}

TEST_F(DriverDatabaseUpdateTest, UpdateAndSortSavesWhenTheEntriesChanged)
{
    EntriesChanged = true;
    LivePreferences->DatabaseAutoSort = QLatin1Char('I');
    UpdateAndSortDatabase(false);
    // Three drivers of the entries are new and follow in the order they were entered; driver 1
    // with ID1 55 sorts behind them.
    EXPECT_EQ(NameOrder(), QStringLiteral("Carl Dunn|Eve Ford|Gus Hall|Alice Brown"));
    EXPECT_EQ(Classes().Name.GetValue(2), QStringLiteral("Truggy"));
    EXPECT_TRUE(QFileInfo::exists(DatabaseFileName()));
    // A global, so it is cleared to keep it from reaching whatever runs next.
    EntriesChanged = false;
}

TEST_F(DriverDatabaseUpdateTest, EnforcedClassesReportTheRowsTheDatabaseLacks)
{
    LivePreferences->EnforceDataBaseClasses = true;
    // The result is true together with the error: the text ends in the one class the database
    // lacks, and "Buggy" is known.
    EXPECT_TRUE(DbCheckEntriesClasses());
    ASSERT_EQ(DialogTexts(TDialogKind::Error).size(), 1);
    EXPECT_TRUE(DialogTexts(TDialogKind::Error)[0].endsWith(QStringLiteral("\r\nTruggy")));
}

}  // namespace
