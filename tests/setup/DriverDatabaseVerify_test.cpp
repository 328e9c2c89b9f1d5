/*
 * Checks the search for duplicates in the driver database, their repair, and the commands that
 * change or delete many drivers at once. Each test fills the shared database, queues the answers
 * to the questions it expects, runs one command and reads the result back as a short text. Repairs
 * are chosen by number: 1 for classes, 2 for drivers and 3 for sub-records. Removing a class or
 * driver renumbers those after it, so the sub-record text, driver:class for each, shows whether
 * the links followed.
 */
#include "kit/tvDialogs.h"
#include "model/Validations.h"
#include "setup/DriverDatabaseTest.h"
#include "setup/DriverDatabaseVerify.h"

#include <gtest/gtest.h>

namespace {

class DriverDatabaseVerifyTest : public TDriverDatabaseTest {
protected:
    void SetUp() override
    {
        TDriverDatabaseTest::SetUp();
        // The flag is global, so it is cleared for a test to see its own effect on it.
        DatabaseChanged = false;
    }

    static void SetClasses(const QStringList& Names)
    {
        for (int k = 1; k <= Names.size(); ++k)
            Classes().Name.SetValue(k, Names[k - 1]);
    }

    static QString ClassNames()
    {
        QStringList Names;
        // Reading stops at the first empty name. A removal that left a hole would therefore cut
        // the text short and fail the comparison.
        for (int k = 1; !Classes().Name.GetValue(k).isEmpty(); ++k)
            Names << Classes().Name.GetValue(k);
        return Names.join(QLatin1Char('|'));
    }

    static QString ID2Text()
    {
        // One character for each driver, with a blank code as a space, so two drivers without a
        // code give two spaces.
        QString Codes;
        for (int d = 1; d <= DbDriverCount; ++d)
            Codes += Drivers().ID2.GetValue(d);
        return Codes;
    }
};

TEST_F(DriverDatabaseVerifyTest, ReportListsEachDuplicatePair)
{
    // Names match without regard to case or outer spaces, and the line shows the first spelling of
    // the pair. Sub-records are compared by number: Ann's two entries in class 1 are reported,
    // while driver 3 in class 3 is not, though both his names match.
    MakeDrivers({QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("ANN")}, {{1, 1}, {2}, {3}});
    SetClasses({QStringLiteral("Stock"), QStringLiteral("Modified"), QStringLiteral(" stock ")});
    EXPECT_EQ(VerifyDatabaseLines(),
              (QStringList{QStringLiteral("Verifying class names..."),
                           QStringLiteral("Duplicate class names: Classes #1 and 3 - Stock"),
                           QStringLiteral("Verifying driver names..."),
                           QStringLiteral("Duplicate driver names: Drivers #1 and 3 - Ann"),
                           QStringLiteral("Verifying sub-records..."),
                           QStringLiteral("Duplicate sub-records: Sub-records 1 and 2 Name: Ann Class: Stock"),
                           QStringLiteral("Database verified.")}));
}

TEST_F(DriverDatabaseVerifyTest, ClassRepairRepointsAndRemovesTheDuplicate)
{
    MakeDrivers({QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")}, {{1}, {2}, {3}});
    SetClasses({QStringLiteral("Stock"), QStringLiteral("STOCK"), QStringLiteral("Modified")});
    TScriptedDialogs Dialogs;
    // The answer is queued before the call, because the question comes up in the middle of the
    // repair.
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("duplicate \"class\" records"));
    EXPECT_TRUE(VerifyDatabaseRepair(1));
    EXPECT_EQ(ClassNames(), QStringLiteral("Stock|Modified"));
    // Bob's entry moves from class 2 to class 1. Cy's class 3 becomes 2, because the classes after
    // the removed one move down.
    EXPECT_EQ(SubRecordText(), QStringLiteral("1:1 2:1 3:2"));
    EXPECT_TRUE(DatabaseChanged);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('\n')).toStdString();
    // The re-pointed class now enters Ann and Bob once each: nothing left to report but the end.
    EXPECT_EQ(VerifyDatabaseLines().last(), QStringLiteral("Database verified."));
}

TEST_F(DriverDatabaseVerifyTest, DriverRepairKeepsTheFirstOfThree)
{
    // Drivers 3 and 4 repeat driver 2. Their entries, 3:2 and 4:3, move to him as 2:2 and 2:3
    // before the two go, so no class entry is lost.
    MakeDrivers({QStringLiteral("Bob"), QStringLiteral("Ann"), QStringLiteral("ann "), QStringLiteral("ANN")},
                {{1}, {1}, {2}, {3}});
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("duplicate driver name records"));
    EXPECT_TRUE(VerifyDatabaseRepair(2));
    EXPECT_EQ(NameOrder(), QStringLiteral("Bob|Ann"));
    EXPECT_EQ(DbDriverCount, 2);
    EXPECT_EQ(SubRecordText(), QStringLiteral("1:1 2:1 2:2 2:3"));
}

TEST_F(DriverDatabaseVerifyTest, SubRecordRepairDeletesOnlyTheRepeats)
{
    // Ann's third and fourth entries repeat her first and go, which takes the count from five to
    // three. Bob's entry in class 1 stays, since a repeat needs the same driver as well as the
    // same class.
    MakeDrivers({QStringLiteral("Ann"), QStringLiteral("Bob")}, {{1, 2, 1, 1}, {1}});
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("{bdeleting}b"));
    EXPECT_TRUE(VerifyDatabaseRepair(3));
    EXPECT_EQ(SubRecordText(), QStringLiteral("1:1 1:2 2:1"));
    EXPECT_EQ(DbSubRecordCount, 3);
}

TEST_F(DriverDatabaseVerifyTest, RepairAnsweredNoChangesNothing)
{
    MakeDrivers({QStringLiteral("Ann"), QStringLiteral("Ann")}, {{1}, {1}});
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::No());
    // A refused repair returns false, keeps both drivers and does not mark the database as
    // changed.
    EXPECT_FALSE(VerifyDatabaseRepair(2));
    EXPECT_EQ(DbDriverCount, 2);
    EXPECT_FALSE(DatabaseChanged);
}

TEST_F(DriverDatabaseVerifyTest, ZeroID1MatchesTheCodeExactlyAsTyped)
{
    MakeDrivers({QStringLiteral("Ann"), QStringLiteral("Bob")});
    Drivers().ID2.SetValue(1, QLatin1Char('A'));
    Drivers().ID2.SetValue(2, QLatin1Char('B'));
    Drivers().ID1.SetValue(1, 11);
    Drivers().ID1.SetValue(2, 22);
    TScriptedDialogs Dialogs;
    // True means that the search ran, not that it found a driver: "a" matches neither code and Ann
    // keeps 11. Blank input is refused with a message.
    EXPECT_TRUE(ZeroID1ForID2(QStringLiteral("a")));
    EXPECT_EQ(Drivers().ID1.GetValue(1), 11);
    EXPECT_TRUE(ZeroID1ForID2(QStringLiteral("A")));
    EXPECT_EQ(Drivers().ID1.GetValue(1), 0);
    EXPECT_EQ(Drivers().ID1.GetValue(2), 22);
    EXPECT_FALSE(ZeroID1ForID2(QStringLiteral("  ")));
    EXPECT_TRUE(Dialogs.Texts().contains(QStringLiteral("No value entered to match")));
}

TEST_F(DriverDatabaseVerifyTest, SetID2TakesTheFirstCharacterInCapitals)
{
    MakeDrivers({QStringLiteral("Ann"), QStringLiteral("Bob")});
    LivePreferences->DescriptionID2Codes[ID2CodeIndex(QLatin1Char('X'))] = QStringLiteral("Expert");
    LivePreferences->DescriptionID2Codes[ID2CodeIndex(QLatin1Char(' '))] = QStringLiteral("None");
    TScriptedDialogs Dialogs;
    // The first character counts even when it is a space, so " X" sets the blank code. "Xy" uses
    // its X, and "%" ends as blank too. Codes set by one case stay for the next, which is why the
    // cases alternate between X and blank.
    const struct {
        QString Input;
        QString Codes;
    } Cases[] = {{QStringLiteral("x"), QStringLiteral("XX")}, {QStringLiteral(" X"), QStringLiteral("  ")},
                 {QStringLiteral("Xy"), QStringLiteral("XX")}, {QStringLiteral("%"), QStringLiteral("  ")}};
    for (const auto& Case : Cases) {
        EXPECT_TRUE(SetEveryID2(Case.Input));
        EXPECT_EQ(ID2Text(), Case.Codes) << Case.Input.toStdString();
    }
    // Empty input is refused and leaves the codes of the last case.
    EXPECT_FALSE(SetEveryID2(QString()));
    EXPECT_EQ(ID2Text(), QStringLiteral("  "));
}

TEST_F(DriverDatabaseVerifyTest, DeleteByIDRemovesEveryMatch)
{
    MakeDrivers({QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy"), QStringLiteral("Di")},
                {{1}, {1}, {1}, {1}});
    for (int d = 1; d <= 4; ++d) {
        // ID1 becomes 1, 0, 1, 0, so deleting ID1 1 takes Ann and Cy, who are not neighbours. A
        // loop that skipped the driver moving into a freed place could go wrong on the shared ID3
        // below.
        Drivers().ID1.SetValue(d, d % 2);
        Drivers().ID3.SetValue(d, 7);
    }
    Drivers().ID2.SetValue(4, QLatin1Char('K'));
    TScriptedDialogs Dialogs;
    // The first argument picks the field: 1 for ID1, 2 for ID2, 3 for ID3. Both refusals come
    // while all four drivers are present, so the count of 4 proves that nothing was deleted.
    EXPECT_FALSE(DeleteDriversByID(1, QStringLiteral("one")));
    EXPECT_FALSE(DeleteDriversByID(3, QStringLiteral("")));
    EXPECT_EQ(DbDriverCount, 4);
    EXPECT_EQ(Dialogs.Texts(), (QStringList{QStringLiteral("Cannot search for ID1 or ID3 for non-numeric values"),
                                            QStringLiteral("No value entered to match")}));
    EXPECT_TRUE(DeleteDriversByID(1, QStringLiteral("1")));
    EXPECT_EQ(NameOrder(), QStringLiteral("Bob|Di"));
    // Bob and Di were drivers 2 and 4 and are now 1 and 2, and their sub-records carry the new
    // numbers.
    EXPECT_EQ(SubRecordText(), QStringLiteral("1:1 2:1"));
    EXPECT_TRUE(DeleteDriversByID(2, QStringLiteral("K")));
    EXPECT_EQ(NameOrder(), QStringLiteral("Bob"));
    EXPECT_TRUE(DeleteDriversByID(3, QStringLiteral("7")));
    // The last driver can go here, and no new one takes his place.
    EXPECT_EQ(DbDriverCount, 0);
}

TEST_F(DriverDatabaseVerifyTest, ZeroMeetingsAndNoCheckAskFirst)
{
    MakeDrivers({QStringLiteral("Ann"), QStringLiteral("Bob")});
    for (int d = 1; d <= 2; ++d) {
        Drivers().NumMeetings.SetValue(d, 4);
        Drivers().NumMeetingsEver.SetValue(d, 9);
        Drivers().ExcludeMeetingWarnings.SetValue(d, true);
    }
    TScriptedDialogs Dialogs;
    // The answers are used in this order, a No and then a Yes for each of the two commands.
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("resets the meetings run counter"))
        .Answer(TDialogAnswer::Yes(), QStringLiteral("resets the meetings run counter"))
        .Answer(TDialogAnswer::No(), QStringLiteral("Do not check"))
        .Answer(TDialogAnswer::Yes(), QStringLiteral("Do not check"));
    EXPECT_FALSE(ZeroMeetingsCounts());
    EXPECT_EQ(Drivers().NumMeetings.GetValue(1), 4);
    EXPECT_TRUE(ZeroMeetingsCounts());
    EXPECT_EQ(Drivers().NumMeetings.GetValue(2), 0);
    // The reset leaves the count of all meetings ever at 9 and clears the other counter alone.
    EXPECT_EQ(Drivers().NumMeetingsEver.GetValue(2), 9);
    EXPECT_FALSE(ClearNoCheckMarks());
    EXPECT_TRUE(Drivers().ExcludeMeetingWarnings.GetValue(1));
    EXPECT_TRUE(ClearNoCheckMarks());
    EXPECT_FALSE(Drivers().ExcludeMeetingWarnings.GetValue(1));
    EXPECT_FALSE(Drivers().ExcludeMeetingWarnings.GetValue(2));
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('\n')).toStdString();
}

} // namespace
