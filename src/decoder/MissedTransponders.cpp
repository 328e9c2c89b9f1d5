/*
 * Collects the transponder numbers a test could not place and gives them to drivers in the race
 * entries. The open test session holds them twice: as a plain list, which tells whether a number
 * is already known, and as a grid with the driver and race found for it. A number reaches a driver
 * either by the name in its grid row, looked up in the next race, or by the operator's choice in a
 * dialog. Both ways end in AllocateTransponderToDriver, which writes the entry, saves the entries
 * and refreshes the screens.
 */
#include "decoder/MissedTransponders.h"

#include "decoder/MissedTransponderDialog.h"
#include "decoder/TransponderMatching.h"
#include "decoder/TransponderTest.h"
#include "decoder/TransponderTestServices.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvSpeech.h"
#include "model/DatabaseTables.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RaceCodes.h"
#include "model/ShellServices.h"
#include "platform/SpeechMarkup.h"

// When set, it answers in place of the dialog in GetAllocatedTransponder.
TSeam<TAllocationChooser> AllocationChooser;

namespace {

const QString EditorName = QStringLiteral("MissedStringGridCellEditor");
const QString StatusHint = QStringLiteral("H");

const TPreferences& P() { return *LivePreferences; }

// A heading row and one blank row. The grid must always end in a blank row, since
// NoteMissedTransponder writes the next number into the last one.
QList<QStringList> EmptyMissedGrid()
{
    return {{QStringLiteral("Tran #"), QStringLiteral("Driver Name"), QStringLiteral("Race")}, {QString(), QString(), QString()}};
}

} // namespace

// A number is entered once but announced at each miss if the preference asks for it; the matched
// driver's name is added to the speech only at the first miss. After two different numbers the
// grid has four rows: heading, first, second, blank.
void NoteMissedTransponder(TTransponderTestSession& Session, const TCriticalDataType& Record)
{
    QString Speech = P().WavWarnInvalidInQuickTest.SpeechText + QStringLiteral(",") + SpacedNumberText(Record.Data, Record.CarId);
    const QString Number = TransponderNumberText(P().RaceInputMethod, Record.Data, Record.CarId);
    if (!Session.MissedList.contains(Number)) {
        Session.MissedList.append(Number);
        if (Session.MissedGrid.isEmpty())
            Session.MissedGrid = EmptyMissedGrid();
        // A reference into the grid, so the new blank row is appended only after its last use;
        // appending may move the rows.
        QStringList& Row = Session.MissedGrid.last();
        Row[0] = Number;
        TTransponderMatch Match;
        FindMatchAMBrc(Record, TRANSPONDER_FIND_DATABASE, 0, false, Match);
        // Without a database match the name stays blank, which the allocation by name takes as
        // nothing to allocate.
        if (Match.Kind == QChar(MATCH_DATABASE) && DriverDatabase) {
            // The match gives a row of the sub-records, and DrsPtr leads from there to the
            // driver's own record.
            const QString Name =
                DriverDatabase->DriverData.Name.GetValue(DriverDatabase->DriverSubRecords.DrsPtr.GetValue(Match.Driver));
            Row[1] = Name;
            Row[2] = DriverDatabase->RaceClass.Name.GetValue(Match.Race);
            Speech += QStringLiteral(" ") + P().WavMatchedInvalidInQuickTest.SpeechText + QStringLiteral(" ")
                      + EscapeSpeechText(Name);
        }
        Session.MissedGrid.append({QString(), QString(), QString()});
    }
    if (P().CallWarnInvalidInQuickTest) {
        // A copy, so the spoken number and name do not end up in the preference's own text.
        TSpeechInfo Call = P().WavWarnInvalidInQuickTest;
        Call.SpeechText = Speech;
        Call.UseSpeech = true;
        Sound(Call);
    }
}

// Row 0 is the heading and is refused. The blank last row passes the range check but ends at the
// empty name. The name must equal an entry's exactly, and the first slot that has it gets the
// number.
void MissedStringGridCellEditor(int Row)
{
    TTransponderTestSession* Session = OpenTransponderTest();
    if (!Session || Row < 1 || Row >= Session->MissedGrid.size())
        return;
    const QString Number = Session->MissedGrid[Row][0];
    const QString Name = Session->MissedGrid[Row][1];
    LogTextNumber(EditorName, QStringLiteral("MissedStringGridCellEditor, "), Row);
    LogText(EditorName, QStringLiteral("MyLaps: ") + Number);
    LogText(EditorName, QStringLiteral("Name: ") + Name);
    const int RaceRow = NextRaceRow();
    LogTextNumber(EditorName, QStringLiteral("Race: "), RaceRow);
    if (Name.trimmed().isEmpty())
        return;
    // With no next race the loop does not run and the status bar message below reports the
    // failure.
    for (int Slot = 1; RaceRow > 0 && Slot <= P().MaximumCarsInRace; ++Slot) {
        LogText(EditorName, QStringLiteral("Loop: ") + QString::number(Slot) + QStringLiteral(" ") + RaceEntries->Name.GetValue(RaceRow, Slot));
        if (RaceEntries->Name.GetValue(RaceRow, Slot) == Name) {
            AllocateTransponderToDriver(RaceRow, Slot, Number);
            return;
        }
    }
    AddStatusBarMessage(QStringLiteral("Driver: ") + Name + QStringLiteral(" not found in next race, allocate not done"), StatusHint);
}

// Each named row is allocated and saved on its own. If two rows name the same driver, both go to
// the same slot and the later number stays.
void AutoAllocateInvalid()
{
    LogEnter(QStringLiteral("AutoAllocateInvalid"));
    if (const TTransponderTestSession* Session = OpenTransponderTest()) {
        // The grid may not change under the loop: allocation leaves it as it is.
        for (int Row = 1; Row < Session->MissedGrid.size(); ++Row)
            if (!Session->MissedGrid[Row][1].trimmed().isEmpty())
                MissedStringGridCellEditor(Row);
    }
    LogExit(QStringLiteral("AutoAllocateInvalid"));
}

// RaceRow and Slot are used unchecked, so callers pass a row and slot they have found in the
// entries. A number already there is replaced, with only a status bar message to tell of it.
void AllocateTransponderToDriver(int RaceRow, int Slot, const QString& Text)
{
    if (RaceEntries->AMBrc.GetValue(RaceRow, Slot) != 0)
        AddStatusBarMessage(QStringLiteral("Allocating Transponder: driver existing value overwritten"), StatusHint);
    // Text holds the transponder number and the car id combined. Both parts are written, or the
    // entry would pair the new number with the previous car id.
    RaceEntries->AMBrc.SetValue(RaceRow, Slot, CombinedNumberToTranNo(Text));
    RaceEntries->AMBrcCarId.SetValue(RaceRow, Slot, CombinedNumberToCarId(Text));
    TTransponderTestServices& Services = TestServices();
    Services.SaveEntries();
    Services.RefreshMeetingScreen();
    Services.DisplayNextRaceGrid();
    AddStatusBarMessage(QStringLiteral("Driver: ") + RaceEntries->Name.GetValue(RaceRow, Slot)
                            + QStringLiteral(" allocated in next race with ") + Text,
                        StatusHint);
}

void ClearMissedClick()
{
    if (TTransponderTestSession* Session = OpenTransponderTest()) {
        // List and grid are emptied together: a number left in the list would count as known and
        // never get a grid row again.
        Session->MissedList.clear();
        Session->MissedGrid = EmptyMissedGrid();
    }
}

// A positive FirstRow limits the list to that race; otherwise every race is gone through. Blank
// slots are left out, so a position in the result is not a slot: with slots 1 and 3 filled,
// position 1 is slot 3. That is why each driver carries his own row and slot.
QList<TAllocationDriver> AllocationDrivers(int FirstRow, const std::function<bool(int RaceRow, int Slot)>& Seen)
{
    QList<TAllocationDriver> Drivers;
    if (!RaceData || !RaceEntries)
        return Drivers;
    const int First = FirstRow > 0 ? FirstRow : 1;
    const int Last = FirstRow > 0 ? FirstRow : RaceData->Name.GetLength();
    for (int Row = First; Row <= Last; ++Row)
        for (int Slot = 1; Slot <= P().MaximumCarsInRace; ++Slot) {
            const QString Name = RaceEntries->Name.GetValue(Row, Slot);
            if (Name.trimmed().isEmpty())
                continue;
            TAllocationDriver Driver;
            Driver.RaceRow = Row;
            Driver.Slot = Slot;
            // Seen may be empty, and calling an empty std::function throws; no driver then counts
            // as seen.
            Driver.Seen = Seen && Seen(Row, Slot);
            Driver.Text = Driver.Seen ? QStringLiteral("(Driver: ") + Name + QStringLiteral(")") : QStringLiteral("Driver: ") + Name;
            Drivers.append(Driver);
        }
    return Drivers;
}

// Only the last return fills the result in. Cancel, a missing choice or a refused question gives
// it back unfilled, which AllocateMissingClick recognises by its Slot.
TAllocatedTransponder GetAllocatedTransponder(const QStringList& Missed, const QList<TAllocationDriver>& Drivers,
                                              const QString& Hint)
{
    LogEnter(QStringLiteral("GetAllocatedTransponder"));
    const QString Text = QStringLiteral("Please select a missed transponder from the first list, and a driver from the "
                                        "second list to whom to allocate the transponder\r\nNote that entries are SAVED\r\n"
                                        "Note: \"")
                         + Hint + QStringLiteral("\" are shown (.....)");
    // Built in the order of Drivers, so the row chosen in the dialog is also the index into
    // Drivers.
    QStringList DriverTexts;
    for (const TAllocationDriver& Driver : Drivers)
        DriverTexts.append(Driver.Text);
    int MissedIndex = -1;
    int DriverIndex = -1;
    const TAllocationChooser Chooser = AllocationChooser.Get();
    const bool Ok = Chooser ? Chooser(AllocateCaption, Text, Missed, DriverTexts, MissedIndex, DriverIndex)
                            : ShowAllocationDialog(AllocateCaption, Text, Missed, DriverTexts, MissedIndex, DriverIndex);
    TAllocatedTransponder Result;
    if (!Ok)
        return Result;
    LogText(QStringLiteral("GetAllocatedTransponder"), QStringLiteral("Ok clicked"));
    // OK can be pressed with no row chosen in one of the lists, which arrives here as -1.
    if (MissedIndex < 0 || MissedIndex >= Missed.size() || DriverIndex < 0 || DriverIndex >= Drivers.size())
        return Result;
    LogText(QStringLiteral("GetAllocatedTransponder"), QStringLiteral("Lists selected"));
    const TAllocationDriver& Driver = Drivers[DriverIndex];
    // A driver already seen has probably no need of another number, so the operator must confirm
    // it.
    if (Driver.Seen
        && !PopupAskYesNo(Missed[MissedIndex], Missed[MissedIndex] + QStringLiteral(" - allocate this number?")))
        return Result;
    Result.Text = Missed[MissedIndex];
    Result.RaceRow = Driver.RaceRow;
    Result.Slot = Driver.Slot;
    return Result;
}

void AllocateMissingClick()
{
    const TTransponderTestSession* Session = OpenTransponderTest();
    if (!Session)
        return;
    // The checklist numbers its drivers by its own rows, not by slot: a driver is seen when his
    // row's unchecked name has gone.
    auto Seen = [](int RaceRow, int Slot) {
        // A driver who is not on the checklist gets row 0 and so counts as not seen.
        const int Row = TestGridRows.value({RaceRow, Slot}, 0);
        return Row > 0 && Row < UncheckedDriverNames.size() && UncheckedDriverNames[Row].trimmed().isEmpty();
    };
    // The race the checklist shows, so the seen marks belong to its drivers.
    const int FirstRow = TestUseAllRaces ? 0 : NextRaceRow();
    const TAllocatedTransponder Chosen =
        GetAllocatedTransponder(Session->MissedList, AllocationDrivers(FirstRow, Seen), AlreadyRegisteredHint);
    // Slots are numbered from 1, so a positive one means a choice was made.
    if (Chosen.Slot > 0)
        AllocateTransponderToDriver(Chosen.RaceRow, Chosen.Slot, Chosen.Text);
    TestServices().RefreshMeetingScreen();
}
