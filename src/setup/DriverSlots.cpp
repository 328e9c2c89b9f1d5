/*
 * Moves the entries of a race row between car slots and builds what the entries grid shows about
 * them. Rows and slots count from 1, and a slot takes part in shifting when its car flag is not
 * blank. Inserting, deleting, dragging and pasting are all built from single steps sent to
 * SetupServices().MoveDrs, whose letter picks the operation, so the order of those steps keeps
 * entries from being overwritten. The rest reads the shared RaceData, RaceEntries and
 * LivePreferences to find slots, sum fees and produce the grid's headings and cells.
 */
#include "setup/DriverDatabaseOperations.h"
#include "setup/DriverSlots.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "kit/tvUtilities.h"
#include "model/DriverPasteBuffer.h"
#include "model/GlobalData.h"
#include "model/RaceCodes.h"
#include "kit/tvCommon.h"
#include "setup/ApplySetup.h"
#include "setup/EntryFees.h"
#include "setup/Frequencies.h"
#include "setup/MeetingSetupServices.h"
#include "setup/TreasurerData.h"

#include <QLocale>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// "No available non-N/A flags!"
constexpr uint16_t MessageNoFlags = 65;

// Read from the preferences on each call, so the slot loops follow a changed setting at once.
int DriverSlotsMaximumCars() { return LivePreferences->MaximumCarsInRace; }

void ShowNoFlags() { DisplayDialog(MessageNoFlags, DialogMessages[MessageNoFlags]); }

void Move(int Position, uint16_t Row, uint16_t Slot, char16_t Letter)
{
    SetupServices().MoveDrs(Position, Row, Slot, QChar(Letter), nullptr);
}

// The nearest flagged slot below Slot; 0 when none.
int PreviousFlagged(int Slot)
{
    for (int k = Slot - 1; k >= 1; --k)
        if (SlotHasFlag(k))
            return k;
    return 0;
}

// The nearest flagged slot above Slot up to MaximumCarsInRace; 0 when none.
int FollowingFlagged(int Slot)
{
    for (int k = Slot + 1; k <= DriverSlotsMaximumCars(); ++k)
        if (SlotHasFlag(k))
            return k;
    return 0;
}

// A name made of spaces counts as no name, so such a row ends the loops that walk the named rows.
bool RowNamed(int Row) { return !RaceData->Name.GetValue(Row).trimmed().isEmpty(); }

}  // namespace

// A gap ends the count: with names in rows 1, 2 and 4 the result is 2.
int NamedRaceRows()
{
    int Rows = 0;
    while (RowNamed(Rows + 1))
        ++Rows;
    return Rows;
}

bool SlotHasFlag(int Slot) { return !LivePreferences->CarFlag.GetValue(Slot).trimmed().isEmpty(); }

// Starting one above the maximum makes the downward search include the maximum slot itself.
int LastFlaggedSlot() { return PreviousFlagged(DriverSlotsMaximumCars() + 1); }

bool SlotInUse(int Row, int Slot) { return !RaceEntries->Name.GetValue(Row, Slot).trimmed().isEmpty(); }

bool RaceRowHasEmptySlot(int Row)
{
    for (int Slot = 1; Slot <= DriverSlotsMaximumCars(); ++Slot)
        if (!SlotInUse(Row, Slot))
            return true;
    return false;
}

// An empty slot without a flag is passed over, so a row can give 0 here while RaceRowHasEmptySlot
// is true for it.
int FirstEmptyFlaggedSlot(int Row)
{
    for (int Slot = 1; Slot <= DriverSlotsMaximumCars(); ++Slot)
        if (SlotHasFlag(Slot) && !SlotInUse(Row, Slot))
            return Slot;
    return 0;
}

// With a maximum of 4 and flags on 1 and 3, slot 1 goes to 3 and gives false, while slot 3 passes
// 4, wraps to 1 and gives true. When a single slot is flagged, the search comes back to that slot
// and reports a wrap.
bool NextFlaggedSlot(uint16_t& Slot)
{
    // The loop below ends on a flagged slot alone, so at least one must exist before it starts.
    if (LastFlaggedSlot() == 0) {
        ShowNoFlags();
        return false;
    }
    int k = Slot;
    bool Wrapped = false;
    do {
        ++k;
        if (k > DriverSlotsMaximumCars()) {
            k = 1;
            Wrapped = true;
        }
    } while (!SlotHasFlag(k));
    Slot = uint16_t(k);
    return Wrapped;
}

// With three race rows and ten flagged slots, stepping back from row 1, slot 1 gives row 3, slot
// 10. The position is worked out in local copies and written back at the end.
void PrevFlaggedSlot(uint16_t& Row, uint16_t& Slot, int RaceRows)
{
    // Without one flagged slot the stepping would never end: one cycle is enough to know.
    if (LastFlaggedSlot() == 0) {
        ShowNoFlags();
        return;
    }
    int r = Row;
    int s = Slot;
    do {
        --s;
        if (s < 1) {
            s = DriverSlotsMaximumCars();
            --r;
            if (r < 1)
                r = std::max(1, RaceRows);
        }
    } while (!SlotHasFlag(s));
    Row = uint16_t(r);
    Slot = uint16_t(s);
}

// Names are compared trimmed and without regard to case, and unflagged slots are searched too. Row
// must lie within 1 to RaceRows and Slot within the maximum, because arriving back at the start is
// what ends a search without a match.
bool NextEntryOfDriver(uint16_t& Row, uint16_t& Slot, int RaceRows)
{
    const QString Wanted = TrimUpper(RaceEntries->Name.GetValue(Row, Slot));
    const int Rows = std::max(1, RaceRows);
    int r = Row;
    int s = Slot;
    for (;;) {
        ++s;
        if (s > DriverSlotsMaximumCars()) {
            s = 1;
            r = r >= Rows ? 1 : r + 1;
        }
        // Row and Slot still hold the start here, as they are changed just before returning true.
        if (r == Row && s == Slot)
            return false;
        if (TrimUpper(RaceEntries->Name.GetValue(r, s)) == Wanted) {
            Row = uint16_t(r);
            Slot = uint16_t(s);
            return true;
        }
    }
}

// Works from the highest slot down, so each entry is copied up before its own slot is overwritten.
// With flags on 1, 2, 4 and 5 and Slot 2, the entry of 4 goes to 5 (distance 1), that of 2 goes to
// 4 (distance 2), and slot 2 is then blanked.
void InsDr(uint16_t Row, uint16_t Slot)
{
    LogText(QStringLiteral("InsDr"), QString::number(Row) + QLatin1Char(',') + QString::number(Slot));
    for (int k = DriverSlotsMaximumCars(); k >= Slot + 1; --k) {
        if (!SlotHasFlag(k))
            continue;
        if (const int Lower = PreviousFlagged(k); Lower != 0)
            Move(k - Lower, Row, uint16_t(k), u'I');
    }
    Move(0, Row, Slot, u'B');
}

// Closes the gap from Slot upward, the reverse of InsDr. With flags on 1, 2 and 4 and Slot 1, the
// entry of 2 goes to 1, that of 4 goes to 2, and slot 4 ends blank.
void DeleteADriver(uint16_t Row, uint16_t Slot, bool FeeFlag)
{
    LogText(QStringLiteral("DeleteADriver"), QString::number(Row) + QLatin1Char(',') + QString::number(Slot));
    const bool Fees = LivePreferences->AutoCalcUse;
    TResizeDriver Copy;
    double Before = 0;
    QString Name;
    // The entry, its name and the driver's total fee must be taken before the shift, since
    // afterwards the slot holds another driver or nothing. The recalculation comes first so that
    // the total is current.
    if (Fees) {
        AutoCalculateAll();
        RaceEntries->CopyTo(Row, Slot, 1, 1, &Copy);
        Name = RaceEntries->Name.GetValue(Row, Slot);
        Before = DriverMeetingFees(Name);
    }
    if (Slot == LastFlaggedSlot()) {
        Move(0, Row, Slot, u'B');
    } else {
        for (int k = Slot; k <= DriverSlotsMaximumCars() - 1; ++k) {
            if (!SlotHasFlag(k))
                continue;
            const int Next = FollowingFlagged(k);
            if (Next == 0)
                break;
            // The source is blanked right after its copy, so the next pass can fill it and the
            // last one stays empty.
            Move(Next - k, Row, uint16_t(k), u'd');
            Move(0, Row, uint16_t(Next), u'B');
        }
    }
    // The copy's fee becomes the drop in the driver's total. If the driver owed 30 before and
    // another entry still gives 20 after the recalculation, 10 is recorded; with no other entry
    // left it is the full 30.
    if (FeeFlag && Fees) {
        Copy.EntryFees.SetValue(1, 1, Before);
        AutoCalculateAll();
        uint16_t OtherRow = Row;
        uint16_t OtherSlot = Slot;
        bool Other = false;
        for (int r = 1; r <= RaceData->Name.GetLength() && !Other; ++r)
            for (int s = 1; s <= DriverSlotsMaximumCars() && !Other; ++s)
                if (TrimUpper(RaceEntries->Name.GetValue(r, s)) == TrimUpper(Name)) {
                    OtherRow = uint16_t(r);
                    OtherSlot = uint16_t(s);
                    Other = true;
                }
        if (Other)
            Copy.EntryFees.SetValue(1, 1, Before - DriverMeetingFees(RaceEntries->Name.GetValue(OtherRow, OtherSlot)));
        UpdateTreasurerData(Row, &Copy);
        UpdateTreasurerData(0, nullptr);
    }
}

// Shifting does not use up holes in the middle of a row, so the last flagged slot alone decides.
// With slots 1, 3 and 4 of four flagged slots in use, the answer is false although slot 2 is
// empty.
bool InsertRoomLeft(int Row)
{
    const int Last = LastFlaggedSlot();
    return Last != 0 && !SlotInUse(Row, Last);
}

// The entry is buffered first because the delete removes it from the row. The delete also frees
// the last flagged slot, so InsDr pushes nobody out. Dragging A from 1 to 3 in A B C D gives B C
// D, then B C, a blank and D, and finally B C A D.
void DropEntryOnSlot(uint16_t Row, uint16_t From, uint16_t To)
{
    Move(0, Row, From, u't');
    DeleteADriver(Row, From, true);
    InsDr(Row, To);
    Move(0, Row, To, u'e');
}

int PasteBufferCount() { return int(DriverBuffer.size()); }

// Each buffer entry is a grid of its own with one entry, so its values sit at 1, 1.
QStringList PasteBufferNames()
{
    QStringList Names;
    for (const auto& Entry : DriverBuffer)
        Names << Entry->Name.GetValue(1, 1);
    return Names;
}

void CopyEntryToBuffer(uint16_t Row, uint16_t Slot) { Move(0, Row, Slot, u't'); }

// A free slot is filled directly and nothing shifts. Index must be below PasteBufferCount(), as
// the check here covers just an empty buffer. Room is checked before InsDr, so a refused paste
// leaves the row unchanged.
bool PasteEntryFromBuffer(int Index, uint16_t Row, uint16_t Slot)
{
    if (DriverBuffer.empty()) {
        PopupError(QStringLiteral("No driver to paste! - use Cut or Copy first"));
        return false;
    }
    if (SlotInUse(Row, Slot)) {
        // The last flagged slot, not the last slot, is the one a shift would push out.
        if (!InsertRoomLeft(Row)) {
            PopupError(QStringLiteral("Unable to move drivers to make room to paste!"));
            return false;
        }
        InsDr(Row, Slot);
    }
    Move(Index, Row, Slot, u'f');
    return true;
}

// Class must match the row name exactly, including case. A full first group leaves FirstRow set
// and the search goes on to later rows of the same class, so Row 0 with FirstRow above 0 means
// full and both 0 means unknown class.
void QuickEntryPlace(const QString& Class, int& Row, int& Slot, int& FirstRow)
{
    Row = 0;
    Slot = 0;
    FirstRow = 0;
    for (int r = 1; RowNamed(r); ++r) {
        if (RaceData->Name.GetValue(r) != Class)
            continue;
        if (FirstRow == 0)
            FirstRow = r;
        // An N/A slot could not be selected or edited afterwards: only flagged slots take one.
        if (const int s = FirstEmptyFlaggedSlot(r); s != 0) {
            Row = r;
            Slot = s;
            return;
        }
    }
}

// The class count takes in all rows with the same class name, leaving out super pole rows and
// entries whose Promoted is 1. The total counts every named entry in the named rows, and the fee
// sum skips those marked as owed.
QString EntriesTotalsText(int Row)
{
    const QString Class = TrimUpper(RaceData->Name.GetValue(Row));
    int InClass = 0;
    int Total = 0;
    double Fees = 0;
    for (int r = 1; RowNamed(r); ++r) {
        const bool Counted = TrimUpper(RaceData->Name.GetValue(r)) == Class && !RaceData->SuperPole.GetValue(r);
        for (int s = 1; s <= DriverSlotsMaximumCars(); ++s) {
            if (!SlotInUse(r, s))
                continue;
            ++Total;
            if (Counted && RaceEntries->Promoted.GetValue(r, s) != 1)
                ++InClass;
            if (!RaceEntries->EntryFeeOwed.GetValue(r, s))
                Fees += RaceEntries->EntryFees.GetValue(r, s);
        }
    }
    const QLocale Locale;
    return QStringLiteral("Entries- Class: ") + QString::number(InClass) + QStringLiteral(" Total: ") +
           QString::number(Total) + QStringLiteral(" Total fees: ") + Locale.toString(Fees, 'f', 2) + QStringLiteral("   ");
}

// A limit of 0 is switched off, and a driver excluded from warnings is reported as fine whatever
// the count. With a general limit of 5, an own limit of 8 and 8 meetings, the general limit first
// gives 3, then the equal own limit turns it into 2.
int MeetingsCompetedStatus(int Record)
{
    if (Record <= 0 || DriverDatabase == nullptr)
        return 0;
    const TResizeDatabaseDriver& Drivers = DriverDatabase->DriverData;
    if (Drivers.ExcludeMeetingWarnings.GetValue(Record))
        return 1;
    const int Meetings = Drivers.NumMeetings.GetValue(Record);
    const int Warning = LivePreferences->NumberMeetingsWarning;
    int Status = 1;
    if (Warning != 0 && Meetings > Warning)
        Status = 3;
    const int Own = Drivers.NumWarnings.GetLength(Record);
    for (int i = 1; i <= Own; ++i)
        if (const int w = Drivers.NumWarnings.GetValue(Record, i); w != 0 && Meetings > w)
            Status = 3;
    // "Reached" is tested last, so it wins over "exceeded".
    if (Warning != 0 && Warning == Meetings)
        Status = 2;
    for (int i = 1; i <= Own; ++i)
        if (const int w = Drivers.NumWarnings.GetValue(Record, i); w != 0 && w == Meetings)
            Status = 2;
    return Status;
}

namespace {

enum class TListColumn { Details, Fee, ID1, ID2, ID3, Club, User1, Skill, Transponder, Owed, Disq, Other, Competed };

// The optional columns the settings show, in their fixed order.
std::vector<TListColumn> OptionalColumns()
{
    const TPreferences& P = *LivePreferences;
    const bool Decoder = IsTransponderNumberInputMethod(P.RaceInputMethod);
    const std::pair<bool, TListColumn> Optional[] = {
        {P.ShowDriverDetailsInList, TListColumn::Details},
        {P.ShowEntryFeeInList, TListColumn::Fee},
        {P.ShowID1InList && P.OptionsID1, TListColumn::ID1},
        {P.ShowID2InList && P.OptionsID2, TListColumn::ID2},
        {P.ShowID3InList && P.OptionsID3, TListColumn::ID3},
        {P.ShowClubInList && P.OptionsClub, TListColumn::Club},
        {P.ShowUser1InList, TListColumn::User1},
        {P.ShowSkillInList && P.OptionsSkill, TListColumn::Skill},
        {P.ShowAMBrcInList && Decoder, TListColumn::Transponder},
        {P.ShowOwedInList, TListColumn::Owed},
        {P.ShowDisqDPSInList && P.OptionsDriverPScore, TListColumn::Disq},
        {P.ShowOtherClassInList && (P.OptionsDriverPScore || P.OptionsFastest), TListColumn::Other},
        {P.ShowMeetingsCompetedInList, TListColumn::Competed},
    };
    std::vector<TListColumn> Columns;
    for (const auto& [Shown, Column] : Optional)
        if (Shown)
            Columns.push_back(Column);
    return Columns;
}

QString ColumnHeading(TListColumn Column)
{
    const TPreferences& P = *LivePreferences;
    switch (Column) {
    case TListColumn::Details: return QStringLiteral("Details");
    case TListColumn::Fee: return QStringLiteral("Fee");
    case TListColumn::ID1: return P.DescriptionID1;
    case TListColumn::ID2: return P.DescriptionID2;
    case TListColumn::ID3: return P.DescriptionID3;
    case TListColumn::Club: return QStringLiteral("Club");
    case TListColumn::User1: return P.DescriptionUserField1;
    case TListColumn::Skill: return QStringLiteral("Skill");
    case TListColumn::Transponder: return QStringLiteral("MyLaps #");
    case TListColumn::Owed: return QStringLiteral("Owed");
    case TListColumn::Disq: return QStringLiteral("Disq");
    case TListColumn::Other: return QStringLiteral("Other");
    case TListColumn::Competed: return QStringLiteral("Competed");
    }
    return QString();
}

QString ColumnCell(TListColumn Column, int Row, int Slot)
{
    const TPreferences& P = *LivePreferences;
    const TResizeDriver& E = *RaceEntries;
    switch (Column) {
    case TListColumn::Details: return E.Specs.GetValue(Row, Slot);
    case TListColumn::Fee: return QLocale().toString(E.EntryFees.GetValue(Row, Slot), 'f', 2);
    case TListColumn::ID1: return QString::number(E.ID1.GetValue(Row, Slot));
    case TListColumn::ID2: return QString(E.ID2.GetValue(Row, Slot));
    case TListColumn::ID3: return QString::number(E.ID3.GetValue(Row, Slot));
    case TListColumn::Club: return E.Club.GetValue(Row, Slot);
    case TListColumn::User1: return QString::number(E.UserField1.GetValue(Row, Slot));
    case TListColumn::Skill: return QString::number(E.Skill.GetValue(Row, Slot));
    case TListColumn::Transponder:
        return TransponderNumberText(P.RaceInputMethod, E.AMBrc.GetValue(Row, Slot), E.AMBrcCarId.GetValue(Row, Slot));
    case TListColumn::Owed: return BooleanToLogText(E.EntryFeeOwed.GetValue(Row, Slot));
    case TListColumn::Disq: return BooleanToLogText(E.DisqFromDPS.GetValue(Row, Slot));
    // The value is an index from 1 into OtherClassNames, with 0 for no other class. An index
    // outside the list or above 255 shows question marks instead of being looked up.
    case TListColumn::Other: {
        const int k = E.InAnotherClass.GetValue(Row, Slot);
        if (k == 0)
            return QStringLiteral("none");
        return k <= OtherClassNames->GetLength() && k <= 255 && k > 0 ? OtherClassNames->GetValue(k) : QStringLiteral("???");
    }
    // The meeting count comes from the driver database by name, so an entry without a record shows
    // question marks.
    case TListColumn::Competed: {
        const int Record = DbFindDriver(E.Name.GetValue(Row, Slot));
        return Record > 0 && DriverDatabase != nullptr ? QString::number(DriverDatabase->DriverData.NumMeetings.GetValue(Record))
                                                       : QStringLiteral("???");
    }
    }
    return QString();
}

}  // namespace

QStringList DriverListHeadings()
{
    QStringList Headings{QStringLiteral("Flag/#"), QStringLiteral("Name")};
    if (LivePreferences->OptionsFrequencies)
        Headings << QStringLiteral("Freq");
    for (const TListColumn Column : OptionalColumns())
        Headings << ColumnHeading(Column);
    return Headings;
}

// The fixed cells and the frequency condition must stay in step with DriverListHeadings, or the
// cells would shift under the wrong headings.
QStringList DriverListRow(int Row, int Slot)
{
    const QString Flag = LivePreferences->CarFlag.GetValue(Slot);
    QStringList Cells{Flag.trimmed().isEmpty() ? QStringLiteral("(blank)") : Flag, RaceEntries->Name.GetValue(Row, Slot)};
    if (LivePreferences->OptionsFrequencies)
        Cells << EntryFrequencyText(Row, Slot);
    for (const TListColumn Column : OptionalColumns())
        Cells << ColumnCell(Column, Row, Slot);
    return Cells;
}

// A class limit of 0 means none is set. With a maximum of 10, a class limit of 6 gives 6, while 0
// or 12 gives 10.
int SlotsShown(int Row)
{
    const int Maximum = DriverSlotsMaximumCars();
    const int ByClass = RaceData->MaximumCarsInRaceByClass.GetValue(Row);
    return std::min(ByClass != 0 ? ByClass : Maximum, Maximum);
}

// The exemption is tested before the fee, so with automatic fees on an exempt entry counts as paid
// even when marked as owed. A fee below 0.005 counts as zero, which absorbs rounding in the stored
// amount: 0.004 is unpaid and 0.01 is not, unless marked as owed.
bool EntryUnpaid(int Row, int Slot)
{
    if (!SlotInUse(Row, Slot))
        return false;
    if (LivePreferences->AutoCalcUse && RaceEntries->ID2.GetValue(Row, Slot) == LivePreferences->AutoCalcExempt)
        return false;
    return RaceEntries->EntryFees.GetValue(Row, Slot) < 0.005 || RaceEntries->EntryFeeOwed.GetValue(Row, Slot);
}

