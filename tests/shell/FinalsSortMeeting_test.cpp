// Classes sorted into their finals as a club runs them, in one session of the main window: the
// heats, the sort the after-race tasks offer, the entries saved and read back as at a restart.
// Every driver stands in a slot his race row can hold, and nothing is discarded.

#include "FinalsMeetingTest.h"

#include <algorithm>

namespace {

const QString BumpUpClass = QStringLiteral("Buggy");
const QString OneGroupClass = QStringLiteral("Touring");

class FinalsSortMeetingTest : public TFinalsMeetingTest {
protected:
    // Row Row of Class with its drivers First.. in its first slots.
    static void AddRow(int Row, const QString& Class, QChar Group, QChar Method, int First, int Drivers)
    {
        RaceData->Name.SetValue(Row, Class);
        RaceData->Group.SetValue(Row, Group);
        RaceData->Method.SetValue(Row, Method);
        RaceData->NumberHeats.SetValue(Row, 1);
        RaceData->NumberFinals.SetValue(Row, 1);
        RaceData->HeatSort.SetValue(Row, true);
        for (int Slot = 1; Slot <= Drivers; ++Slot)
            RaceEntries->Name.SetValue(Row, Slot, Driver(First + Slot - 1));
    }
    // The named slots of the rows of Class, each as "row:slot" beyond what the row can hold.
    static QStringList SlotsBeyondTheRow(const QString& Class)
    {
        QStringList Beyond;
        for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row) {
            if (RaceData->Name.GetValue(Row) != Class)
                continue;
            const int Holds = RaceData->MaximumCarsInRaceByClass.GetValue(Row);
            for (int Slot = Holds + 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot)
                if (!RaceEntries->Name.GetValue(Row, Slot).trimmed().isEmpty())
                    Beyond << QStringLiteral("%1:%2").arg(Row).arg(Slot);
        }
        return Beyond;
    }
    // Each driver of Class once, over all its rows, not counting those promoted.
    static QStringList DriversOf(const QString& Class)
    {
        QStringList Names;
        for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row)
            if (RaceData->Name.GetValue(Row) == Class)
                for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot)
                    if (const QString Name = RaceEntries->Name.GetValue(Row, Slot).trimmed();
                        !Name.isEmpty() && RaceEntries->Promoted.GetValue(Row, Slot) == 0)
                        Names << Name;
        Names.sort();
        return Names;
    }
    static QStringList Sorted(QStringList Names)
    {
        Names.sort();
        return Names;
    }
};

// Buggy, bump-up finals whose groups hold 4 drivers each (the sorting maximum is 8), two of them
// kept in each final for drivers promoted from below: 8 drivers need four finals; every final
// holds no more than 4, the promoted drivers come into the last places a final holds, and after
// the entries are read again nothing is beyond a row's maximum or lost.
TEST_F(FinalsSortMeetingTest, BumpUpFinalsHoldNoMoreThanTheirGroupsTake)
{
    LivePreferences->MaximumCarsInRace = 10;
    LivePreferences->SortMaximumCars = 8;
    for (int Row = 1; Row <= 2; ++Row) {
        AddRow(Row, BumpUpClass, QChar(u'A' + Row - 1), QChar(RACE_METHOD_BUMP_UPS), (Row - 1) * 4 + 1, 4);
        RaceData->MaximumCarsInRaceByClass.SetValue(Row, 4);
        for (int Column = 1; Column <= 3; ++Column)
            RaceData->InEachGroupAfterSorting.SetValue(Row, Column, 2);
    }
    AddRow(3, QStringLiteral("My Second Class"), QLatin1Char(' '), QChar(RACE_METHOD_FINALS), 41, 2);
    const int Final = NumberOfHeatRounds + 1;
    SaveWaitingForTheFirstRace({{1, 1}, {2, 1}, {3, 1}, {2, Final}, {1, Final}, {3, Final}});
    const QStringList Everybody = Ranked({1, 2, 3, 4, 5, 6, 7, 8});

    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    RunNextRace(Ranked({4, 3, 2, 1}), 9);
    RunNextRace(Ranked({8, 7, 6, 5}), 13);
    ASSERT_EQ(Dialogs.Texts().filter(QStringLiteral("a sort of drivers is scheduled for Buggy")).size(), 1)
        << Dialogs.Texts().join(u'|').toStdString();
    // Two finals cannot hold them with the places kept for promotion: two more are made.
    EXPECT_EQ(Entered(1), Drivers({8, 7}));
    EXPECT_EQ(Entered(2), Drivers({6, 5}));
    EXPECT_EQ(Entered(3), Drivers({4, 3}));
    EXPECT_EQ(Entered(4), Drivers({2, 1}));
    EXPECT_EQ(SlotsBeyondTheRow(BumpUpClass).join(u' ').toStdString(), "");
    EXPECT_EQ(DriversOf(BumpUpClass).join(u','), Sorted(Everybody).join(u','));
    for (const TDialogRequest& Request : Dialogs.Requests())
        EXPECT_NE(Request.Kind, TDialogKind::Error) << Request.Text.toStdString();

    // The finals from the lowest up, each final's best two promoted into the last places the
    // final above holds. Each final finishes the last slot first, so that those promoted are
    // told by their results, not by where they stand: 1 and 2 win every final and go up to A.
    RunNextRace(Ranked({41, 42}), 10);
    for (int Row = 4; Row >= 2; --Row) {
        SCOPED_TRACE(Row);
        QStringList Order = EnteredNames(Row);
        std::reverse(Order.begin(), Order.end());
        RunNextRace(Order, 20 - Row);
        for (int Slot = 3; Slot <= 4; ++Slot) {
            EXPECT_EQ(RaceEntries->Name.GetValue(Row - 1, Slot).toStdString(), Order[Slot - 3].toStdString());
            EXPECT_EQ(RaceEntries->Promoted.GetValue(Row - 1, Slot), 1);
        }
    }
    EXPECT_EQ(Entered(1), Drivers({8, 7, 1, 2}));
    EXPECT_EQ(SlotsBeyondTheRow(BumpUpClass).join(u' ').toStdString(), "");

    // Read again as a restart reads them: nothing to discard.
    TScriptedDialogs Reload;
    ASSERT_TRUE(LoadEntries(false));
    EXPECT_EQ(Reload.Texts().filter(QStringLiteral("beyond the maximum number of cars")).join(u'|').toStdString(), "");
    EXPECT_EQ(SlotsBeyondTheRow(BumpUpClass).join(u' ').toStdString(), "");
    EXPECT_EQ(DriversOf(BumpUpClass).join(u','), Sorted(Everybody).join(u','));
}

// Touring, one group of 4 drivers that holds 4, sorted into finals after its heat. With no count
// of its own for the A final the final takes the sorting maximum held to the 4 it holds: its 4
// drivers fit without a question. With counts of 1 for the A and B finals (its setup's own
// values) 4 drivers need three finals, and the question says so; made, the three hold them all.
class OneGroupSortTest : public FinalsSortMeetingTest, public ::testing::WithParamInterface<int> {};

TEST_P(OneGroupSortTest, EveryDriverStaysInAFinalThatHoldsHim)
{
    const int FinalCounts = GetParam();
    LivePreferences->MaximumCarsInRace = 10;
    LivePreferences->SortMaximumCars = 8;
    AddRow(1, OneGroupClass, QLatin1Char(' '), QChar(RACE_METHOD_FINALS), 1, 4);
    RaceData->MaximumCarsInRaceByClass.SetValue(1, 4);
    RaceData->InEachGroupAfterSorting.SetValue(1, 1, FinalCounts);
    RaceData->InEachGroupAfterSorting.SetValue(1, 2, FinalCounts);
    AddRow(2, QStringLiteral("My Second Class"), QLatin1Char(' '), QChar(RACE_METHOD_FINALS), 41, 2);
    const int Final = NumberOfHeatRounds + 1;
    SaveWaitingForTheFirstRace({{2, 1}, {1, 1}, {1, Final}, {2, Final}});

    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    RunNextRace(Ranked({41, 42}), 10);
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("a sort of drivers is scheduled for Touring"));
    // "Abort sort", then "Create extra race(s)".
    if (FinalCounts != 0)
        Dialogs.Answer(TDialogAnswer::Button(2), QStringLiteral("Insufficient races to fit drivers!"));
    RunNextRace(Ranked({4, 3, 2, 1}), 9);
    EXPECT_EQ(Dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(u'|').toStdString();
    const QStringList Asked = Dialogs.Texts().filter(QStringLiteral("Insufficient races to fit drivers!"));
    if (FinalCounts == 0) {
        EXPECT_EQ(Asked.join(u'|').toStdString(), "");
        EXPECT_EQ(Entered(1), Drivers({4, 3, 2, 1}));
        EXPECT_NE(RaceData->Name.GetValue(2), OneGroupClass);
    } else {
        EXPECT_EQ(Asked.join(u'|').toStdString(), "Insufficient races to fit drivers!,2 Race(s) need to be created");
        EXPECT_EQ(Entered(1), Drivers({4}));
        EXPECT_EQ(Entered(2), Drivers({3}));
        EXPECT_EQ(Entered(3), Drivers({2, 1}));
    }
    for (const TDialogRequest& Request : Dialogs.Requests())
        EXPECT_NE(Request.Kind, TDialogKind::Error) << Request.Text.toStdString();
    EXPECT_EQ(DriversOf(OneGroupClass).join(u','), Sorted(Ranked({1, 2, 3, 4})).join(u','));
    EXPECT_EQ(SlotsBeyondTheRow(OneGroupClass).join(u' ').toStdString(), "");

    TScriptedDialogs Reload;
    ASSERT_TRUE(LoadEntries(false));
    EXPECT_EQ(Reload.Texts().filter(QStringLiteral("beyond the maximum number of cars")).join(u'|').toStdString(), "");
    EXPECT_EQ(DriversOf(OneGroupClass).join(u','), Sorted(Ranked({1, 2, 3, 4})).join(u','));
}

INSTANTIATE_TEST_SUITE_P(WithoutAndWithCountsOfItsOwn, OneGroupSortTest, ::testing::Values(0, 1));

}  // namespace

