/*
 * Checks how drivers move between the slots of a race row when they are deleted, inserted,
 * dragged, pasted or quick-entered, and also the stepping between slots, the unpaid and meeting
 * warnings and the texts of the grid. Each test writes flags and names into the global tables,
 * calls the functions with 1-based row and slot numbers, and reads the same tables back. A slot
 * with a blank car flag is N/A, and moves and searches pass over it. Messages are read from the
 * recorded dialogs. Tables and paste buffer are shared by all tests, so the fixture empties the
 * buffer before and after each one.
 */
#include "setup/DriverSlots.h"

#include "kit/tvBoundaryRecorder.h"
#include "model/DriverPasteBuffer.h"
#include "model/GlobalData.h"

#include "SetupTest.h"

#include <gtest/gtest.h>

namespace {

class DriverSlotsTest : public TSetupTest {
protected:
    void SetUp() override
    {
        TSetupTest::SetUp();
        DriverBuffer.clear();
        // Six slots match the six-item flag and name lists below; EntriesOf reads back exactly
        // this many.
        LivePreferences->MaximumCarsInRace = 6;
        RaceRow(1, QStringLiteral("Stock"), QLatin1Char('A'), 2, 0);
    }

    void TearDown() override
    {
        DriverBuffer.clear();
        TSetupTest::TearDown();
    }

    // Car flags of slots 1 to 6; a blank one makes the slot N/A.
    static void Flags(const QStringList& Flags)
    {
        for (int Slot = 1; Slot <= Flags.size(); ++Slot)
            LivePreferences->CarFlag.SetValue(Slot, Flags[Slot - 1]);
    }

    // Names of race row Row, slot by slot ("-" for an empty slot).
    static void Entries(int Row, const QString& Names)
    {
        // One token per slot, so a name here cannot contain a space. Only names are written; the
        // other fields of an entry stay as they are.
        const QStringList List = Names.split(QLatin1Char(' '));
        for (int Slot = 1; Slot <= List.size(); ++Slot)
            RaceEntries->Name.SetValue(Row, Slot, List[Slot - 1] == QStringLiteral("-") ? QString() : List[Slot - 1]);
    }

    // The inverse of Entries: it gives one token for each of the MaximumCarsInRace slots, so a
    // whole row compares as one string.
    static QString EntriesOf(int Row)
    {
        QStringList Names;
        for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot) {
            const QString Name = RaceEntries->Name.GetValue(Row, Slot);
            Names << (Name.isEmpty() ? QStringLiteral("-") : Name);
        }
        return Names.join(QLatin1Char(' '));
    }

    QStringList FlagMessages() const
    {
        QStringList Found;
        for (const QString& Text : Dialogs.Texts())
            if (Text.contains(QStringLiteral("No available non-N/A flags!")))
                Found << Text;
        return Found;
    }

    const QStringList AllFlagged{"Red", "Blu", "Blk", "Grn", "Wht", "Yel"};
    // A single space counts as a blank flag, so slot 4 is N/A.
    const QStringList FourBlank{"Red", "Blu", "Blk", " ", "Wht", "Yel"};
};

TEST_F(DriverSlotsTest, DeletingClosesUpOverFlaggedSlotsOnly)
{
    Flags(FourBlank);
    Entries(1, QStringLiteral("A B C - E F"));
    RaceEntries->Club.SetValue(1, 5, QStringLiteral("Eastside"));
    // E moves up from slot 5 to 3, over the N/A slot 4, and F from 6 to 5. Slot 6 is left empty.
    DeleteADriver(1, 3, true);
    EXPECT_EQ(EntriesOf(1), "A B E - F -");
    EXPECT_EQ(RaceEntries->Club.GetValue(1, 3), "Eastside") << "the whole entry moves";
    // F had no club. A club still standing here would mean that only the names had moved.
    EXPECT_TRUE(RaceEntries->Club.GetValue(1, 5).isEmpty());
}

TEST_F(DriverSlotsTest, DeletingTheLastFlaggedSlotOnlyEmptiesIt)
{
    Flags({"Red", "Blu", "Blk", "Grn", " ", " "});
    Entries(1, QStringLiteral("A B C D - -"));
    DeleteADriver(1, 4, true);
    EXPECT_EQ(EntriesOf(1), "A B C - - -");
}

TEST_F(DriverSlotsTest, InsertingOpensABlankEntryAndSkipsNASlots)
{
    Flags(AllFlagged);
    Entries(1, QStringLiteral("A B C D E -"));
    InsDr(1, 2);
    EXPECT_EQ(EntriesOf(1), "A - B C D E");

    Flags(FourBlank);
    Entries(1, QStringLiteral("A B C - E -"));
    // The flagged slots are 1, 2, 3, 5 and 6, so B goes to 3, C to 5 and E into the empty slot 6.
    InsDr(1, 2);
    EXPECT_EQ(EntriesOf(1), "A - B - C E");
}

TEST_F(DriverSlotsTest, AGridDragLandsOnTheDropSlot)
{
    Flags(AllFlagged);
    Entries(1, QStringLiteral("1 2 3 4 5 -"));
    // Taking 2 out closes the row to 1 3 4 5; put back at slot 4 it stands before 5. The drop slot
    // is thus its place in the finished row.
    DropEntryOnSlot(1, 2, 4);
    EXPECT_EQ(EntriesOf(1), "1 3 4 2 5 -");
    EXPECT_EQ(PasteBufferCount(), 0) << "the dragged entry passes through the buffer";
}

TEST_F(DriverSlotsTest, TheBufferPastesTheChosenEntryAndKeepsTheOthers)
{
    Flags(AllFlagged);
    Entries(1, QStringLiteral("Ann Bob - - - -"));
    CopyEntryToBuffer(1, 1);
    CopyEntryToBuffer(1, 2);
    EXPECT_EQ(PasteBufferNames(), QStringList({"Ann", "Bob"}));
    // The first argument is a 0-based position in the buffer, so 1 takes Bob. A pasted entry
    // leaves the buffer, which makes Ann position 0 again.
    ASSERT_TRUE(PasteEntryFromBuffer(1, 1, 3));
    EXPECT_EQ(EntriesOf(1), "Ann Bob Bob - - -");
    EXPECT_EQ(PasteBufferNames(), QStringList({"Ann"}));
    // Onto an occupied slot: that entry and the later ones move down.
    ASSERT_TRUE(PasteEntryFromBuffer(0, 1, 2));
    EXPECT_EQ(EntriesOf(1), "Ann Ann Bob Bob - -");
    EXPECT_EQ(PasteBufferCount(), 0);
}

TEST_F(DriverSlotsTest, PasteAndInsertRefuseWhenTheLastFlaggedSlotIsInUse)
{
    // The highest slots are N/A: the last flagged slot is 4, and its driver must not be pushed out.
    Flags({"Red", "Blu", "Blk", "Grn", " ", " "});
    Entries(1, QStringLiteral("A B C D - -"));
    // Room depends on the last flagged slot being empty. Slots 5 and 6 are empty too, but they are
    // N/A and do not count.
    EXPECT_FALSE(InsertRoomLeft(1));
    CopyEntryToBuffer(1, 1);
    EXPECT_FALSE(PasteEntryFromBuffer(0, 1, 2));
    EXPECT_TRUE(Dialogs.Texts().contains(QStringLiteral("Unable to move drivers to make room to paste!")));
    EXPECT_EQ(EntriesOf(1), "A B C D - -");
    EXPECT_EQ(PasteBufferCount(), 1) << "the buffer keeps the entry";

    RaceEntries->Name.SetValue(1, 4, QString());
    EXPECT_TRUE(InsertRoomLeft(1));
}

TEST_F(DriverSlotsTest, PastingFromAnEmptyBufferIsRefused)
{
    Flags(AllFlagged);
    EXPECT_FALSE(PasteEntryFromBuffer(0, 1, 1));
    EXPECT_TRUE(Dialogs.Texts().contains(QStringLiteral("No driver to paste! - use Cut or Copy first")));
}

TEST_F(DriverSlotsTest, NextAndPreviousSlotsSkipNASlotsAndWrap)
{
    Flags(FourBlank);
    RaceRow(2, QStringLiteral("Buggy"), QLatin1Char(' '), 2, 0);
    uint16_t Slot = 3;
    // The slot is changed in place and the result tells whether the search wrapped: 3 to 5 gives
    // false, 6 to 1 gives true.
    EXPECT_FALSE(NextFlaggedSlot(Slot));
    EXPECT_EQ(Slot, 5);
    Slot = 6;
    EXPECT_TRUE(NextFlaggedSlot(Slot));
    EXPECT_EQ(Slot, 1);

    uint16_t Row = 1;
    Slot = 5;
    // The last argument is the number of race rows. Going back from slot 1 also changes the row,
    // to the last slot of the row before.
    PrevFlaggedSlot(Row, Slot, 2);
    EXPECT_EQ(Slot, 3);
    Slot = 1;
    PrevFlaggedSlot(Row, Slot, 2);
    EXPECT_EQ(Row, 2) << "from row 1 to the last row";
    EXPECT_EQ(Slot, 6);
    EXPECT_TRUE(FlagMessages().isEmpty());
}

TEST_F(DriverSlotsTest, WithNoFlaggedSlotBothDirectionsStopWithMessage65)
{
    Flags({" ", " ", " ", " ", " ", " "});
    uint16_t Slot = 2;
    // Both searches wrap round, so with no flagged slot they would never end by themselves. They
    // must give up, leave row and slot alone and report once per call.
    NextFlaggedSlot(Slot);
    EXPECT_EQ(Slot, 2);
    uint16_t Row = 1;
    PrevFlaggedSlot(Row, Slot, 1);
    EXPECT_EQ(Row, 1);
    EXPECT_EQ(Slot, 2);
    EXPECT_EQ(FlagMessages().size(), 2);
}

TEST_F(DriverSlotsTest, NextEntryFindsTheSameDriverElsewhereOrStays)
{
    Flags(AllFlagged);
    RaceRow(2, QStringLiteral("Buggy"), QLatin1Char(' '), 2, 0);
    Entries(1, QStringLiteral("Ann Bob - - - -"));
    // Names are compared without regard to case: this "ann" is the Ann of row 1.
    Entries(2, QStringLiteral("Cy ann - - - -"));
    uint16_t Row = 1;
    uint16_t Slot = 1;
    EXPECT_TRUE(NextEntryOfDriver(Row, Slot, 2));
    EXPECT_EQ(Row, 2);
    EXPECT_EQ(Slot, 2);
    Row = 1;
    Slot = 2;
    EXPECT_FALSE(NextEntryOfDriver(Row, Slot, 2)) << "a driver entered once";
    EXPECT_EQ(Row, 1);
    EXPECT_EQ(Slot, 2);
}

TEST_F(DriverSlotsTest, QuickEntryTakesTheFirstEmptyFlaggedSlotOfTheClass)
{
    Flags({" ", "Blu", "Blk", "Grn", "Wht", "Yel"});
    RaceRow(2, QStringLiteral("Stock"), QLatin1Char('B'), 2, 0);
    Entries(1, QStringLiteral("- A B C D E"));
    int Row = 0, Slot = 0, First = 0;
    QuickEntryPlace(QStringLiteral("Stock"), Row, Slot, First);
    EXPECT_EQ(Row, 2) << "slot 1 of row 1 is N/A and is not used";
    EXPECT_EQ(Slot, 2);
    Entries(2, QStringLiteral("- F G H I J"));
    // With slots 2 to 6 of both groups taken there is no place: Row becomes 0, while First still
    // gives row 1, where the class starts.
    QuickEntryPlace(QStringLiteral("Stock"), Row, Slot, First);
    EXPECT_EQ(Row, 0) << "every group is full";
    EXPECT_EQ(First, 1);
}

TEST_F(DriverSlotsTest, MeetingsCompetedWarningsByTheTable)
{
    TResizeDatabaseDriver& Drivers = DriverDatabase->DriverData;
    Drivers.Name.SetValue(1, QStringLiteral("Ann"));
    struct TCase {
        int Warning, Meetings, Personal;
        bool Excluded;
        int Status;
    };
    // Status 1 is below the limit, 2 at it and 3 above it. A personal limit other than 0 replaces
    // the general one: 6 meetings against 5 and a personal 6 give 2. An excluded driver, or one
    // with no limit at all, gets 1.
    const TCase Cases[] = {
        {5, 4, 0, false, 1}, {5, 5, 0, false, 2}, {5, 6, 0, false, 3}, {5, 6, 6, false, 2},
        {0, 7, 6, false, 3}, {5, 6, 0, true, 1},  {0, 9, 0, false, 1},
    };
    for (const TCase& Case : Cases) {
        LivePreferences->NumberMeetingsWarning = uint16_t(Case.Warning);
        Drivers.NumMeetings.SetValue(1, Case.Meetings);
        Drivers.NumWarnings.SetValue(1, 1, Case.Personal);
        Drivers.ExcludeMeetingWarnings.SetValue(1, Case.Excluded);
        EXPECT_EQ(MeetingsCompetedStatus(1), Case.Status)
            << Case.Warning << " " << Case.Meetings << " " << Case.Personal << " " << Case.Excluded;
    }
    EXPECT_EQ(MeetingsCompetedStatus(0), 0);
}

TEST_F(DriverSlotsTest, TheGridShowsTheOptionalColumnsInTheirOrder)
{
    Flags(FourBlank);
    Entries(1, QStringLiteral("Ann - - - - -"));
    EXPECT_EQ(DriverListHeadings(), QStringList({"Flag/#", "Name"}));
    EXPECT_EQ(DriverListRow(1, 4), QStringList({"(blank)", ""}));
    // The options are switched on in another order than their columns appear in, as the headings
    // must keep an order of their own.
    LivePreferences->OptionsFastest = true;
    LivePreferences->ShowMeetingsCompetedInList = true;
    LivePreferences->ShowOtherClassInList = true;
    LivePreferences->ShowOwedInList = true;
    EXPECT_EQ(DriverListHeadings(), QStringList({"Flag/#", "Name", "Owed", "Other", "Competed"}));
    RaceEntries->InAnotherClass.SetValue(1, 1, 3);
    EXPECT_EQ(DriverListRow(1, 1), QStringList({"Red", "Ann", "False", "???", "???"}));
}

TEST_F(DriverSlotsTest, UnpaidAndTheTotalsLine)
{
    Flags(AllFlagged);
    RaceRow(2, QStringLiteral("Stock"), QLatin1Char('B'), 2, 0);
    Entries(1, QStringLiteral("Ann Bob - - - -"));
    Entries(2, QStringLiteral("Cy - - - - -"));
    // A fee of 0.004 is above zero but shows as 0.00, so it counts as unpaid.
    RaceEntries->EntryFees.SetValue(1, 1, 0.004);
    RaceEntries->EntryFees.SetValue(1, 2, 12.5);
    RaceEntries->EntryFees.SetValue(2, 1, 10);
    RaceEntries->EntryFeeOwed.SetValue(2, 1, true);
    RaceEntries->Promoted.SetValue(2, 1, 1);
    EXPECT_TRUE(EntryUnpaid(1, 1));
    EXPECT_FALSE(EntryUnpaid(1, 2));
    EXPECT_TRUE(EntryUnpaid(2, 1)) << "owed";
    LivePreferences->AutoCalcUse = true;
    RaceEntries->ID2.SetValue(1, 1, LivePreferences->AutoCalcExempt);
    EXPECT_FALSE(EntryUnpaid(1, 1)) << "exempt";
    // Cy, owed and promoted, is in the total of 3, but his 10 is not in the fees: 0.004 + 12.5
    // shows as 12.50.
    EXPECT_EQ(EntriesTotalsText(1), "Entries- Class: 2 Total: 3 Total fees: 12.50   ");
}

}  // namespace
