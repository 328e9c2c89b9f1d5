/*
 * Edits the meeting's race table, whose rows are numbered from 1, and carries each change through
 * to whatever refers to a race by its row: the running order in OverallRaces, the driver slots
 * moved by MoveDrs, the practice marks and the screen's current race. InsertRace and DeleteRace do
 * the shifting, and MoveRaceRow and CreateNewGroup are built on them. Heats and finals counts take
 * another path: KeepHeatsAndFinalsCounts records a baseline, and FollowHeatsAndFinalsCounts later
 * compares the rows with it and inserts or removes runs. The running-order edits near the end work
 * on positions instead of rows and adjust OverallRaceNumber as entries shift around it.
 */
#include "setup/RaceRows.h"

#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvWaitBox.h"
#include "kit/tvWindowUtilities.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/WorkingTables.h"
#include "setup/MeetingSetupServices.h"
#include "setup/MeetingsScreen.h"
#include "setup/RunningOrder.h"

#include <vector>

TResizeInteger KeptNumberHeats(0);
TResizeInteger KeptNumberFinals(0);
int EntriesChangeCount = 0;
int QuickSetHeatsValue = 3;
int QuickSetFinalsValue = 1;
TSeam<std::function<int()>> SaveEntriesAfterChangesSetting;
TSeam<std::function<int()>> DragDropDelaySetting;

namespace {

// The installation's setting when the shell has not told it.
constexpr int DefaultSaveEntriesAfterChanges = 30;
constexpr int DefaultDragDropDelayMs = 250;
// "The number of qualifiers/heats is being changed for Race :"
constexpr int NoticeHeatsChangedAfterStart = 70;
// "Class wide settings have been enforced for Class: "
constexpr int NoticeClassWideSettingsEnforced = 64;

// A name of spaces alone counts as no name. Several loops stop at the first unnamed row, so a
// blank row in the middle hides the rows after it from them.
bool RaceRowsNamed(int Row) { return !RaceData->Name.GetValue(Row).trimmed().isEmpty(); }

bool RaceRowsSameClass(int Row, int Other) { return TrimUpper(RaceData->Name.GetValue(Row)) == TrimUpper(RaceData->Name.GetValue(Other)); }

// Read from the preferences at each call, so the slot loops follow the current setting. Slots
// count from 1.
int Slots() { return LivePreferences->MaximumCarsInRace; }

// Rows of a practice list: enough to reach every race row and every list already kept.
int PracticeLists() { return std::max(RaceRowCount() + 1, RaceData->RacesInControlPractice.GetLength()); }

// Writes only on a difference and reports whether it wrote, so that a caller can tell a real
// change from settings that already agreed.
template <typename TColumn>
bool CopyWhereDiffers(TColumn& Column, int From, int To)
{
    if (Column.GetValue(From) == Column.GetValue(To))
        return false;
    Column.SetValue(To, Column.GetValue(From));
    return true;
}

// Takes both counts at once, so a row is never left with one count followed and the other stale.
void Keep(int Row)
{
    KeptNumberHeats.SetValue(Row, RaceData->NumberHeats.GetValue(Row));
    KeptNumberFinals.SetValue(Row, RaceData->NumberFinals.GetValue(Row));
}
}  // namespace

void KeepHeatsAndFinalsCounts()
{
    // Cleared first so that counts of rows that have since gone or lost their name read as 0 and
    // not as an old baseline.
    KeptNumberHeats.Clear();
    KeptNumberFinals.Clear();
    const int Rows = RaceData->Name.GetLength();
    for (int Row = 1; Row <= Rows; ++Row)
        if (RaceRowsNamed(Row))
            Keep(Row);
}

void FollowHeatsAndFinalsCounts()
{
    const int Rows = RaceData->Name.GetLength();
    for (int Row = 1; Row <= Rows; ++Row) {
        if (!RaceRowsNamed(Row))
            continue;
        const int Heats = RaceData->NumberHeats.GetValue(Row);
        const int Finals = RaceData->NumberFinals.GetValue(Row);
        if (Heats > KeptNumberHeats.GetValue(Row) || Finals > KeptNumberFinals.GetValue(Row)) {
            InsertOverallRaces(Row, 1, false);
            // Keeping the counts here makes the comparisons below see equal values. With 3 heats
            // kept and 4 set, the runs are inserted, 4 is kept, and neither the notice nor the
            // deletion follows.
            Keep(Row);
        }
        // Has to come before the Keep below, which would make the counts equal and hide the drop.
        // Lowering only the finals gives no notice.
        if (MeetingRaces != 0 && Heats < KeptNumberHeats.GetValue(Row))
            ShowMeetingNotice(NoticeHeatsChangedAfterStart,
                              RaceData->Name.GetValue(Row) + QLatin1Char(' ') + RaceData->Group.GetValue(Row) +
                                  QStringLiteral(" after the meeting has been started - please be aware that any "
                                                 "\"automatic\" options (e.g. sorting) set to be run during the "
                                                 "qualifiers/heats deleted will NOT have been done, e.g. if you are "
                                                 "deleting the last round of qualifying sorts for the mains/finals "
                                                 "will not have been done, but a sort can easily be done using the "
                                                 "\"Sort\" toolbutton on the Setup Meeting screen."));
        if (Heats < KeptNumberHeats.GetValue(Row) || Finals < KeptNumberFinals.GetValue(Row)) {
            DeleteUnNeededOverall(Row);
            Keep(Row);
        }
    }
}

int DragDropDelayMs()
{
    // An empty std::function throws when called, so an unset setting has to fall back to the
    // default before the call.
    const std::function<int()> Setting = DragDropDelaySetting.Get();
    return Setting ? Setting() : DefaultDragDropDelayMs;
}

void CountEntriesChange() { ++EntriesChangeCount; }

bool SaveEntriesWhenDue()
{
    const std::function<int()> Setting = SaveEntriesAfterChangesSetting.Get();
    const int Limit = Setting ? Setting() : DefaultSaveEntriesAfterChanges;
    // The limit itself does not save yet: with 30, the change that brings the count to 31 is the
    // first to trigger it.
    if (EntriesChangeCount <= Limit)
        return false;
    const QString Saving = QStringLiteral("Auto saving entry files...");
    LogText(QStringLiteral("CountEntriesChange"), Saving);
    // A named object, so it lives until the function returns and spans the whole save. An unnamed
    // temporary would be gone before SaveEntries starts.
    const TWaitBox Wait(Saving);
    SetupServices().SaveEntries();
    // Reset only once SaveEntries has returned; if it threw, the count would stay above the limit
    // and the next call would try again.
    EntriesChangeCount = 0;
    return true;
}

void QuickSetRaceCounts(bool Finals, int Value, const std::function<void()>& AfterChange)
{
    // A reference to the chosen column, so the loop below reads and writes the race table itself.
    TResizeInteger& Count = Finals ? RaceData->NumberFinals : RaceData->NumberHeats;
    // The row count is read again on each pass because AfterChange is the caller's code and may
    // alter the table. Rows that already hold Value are skipped and do not trigger it.
    for (int Row = 1; Row <= RaceRowCount(); ++Row) {
        if (RaceData->Method.GetValue(Row) != QChar(RACE_METHOD_FINALS) || RaceData->ControlPractice.GetValue(Row) ||
            Count.GetValue(Row) == Value)
            continue;
        Count.SetValue(Row, Value);
        if (AfterChange)
            AfterChange();
    }
}

int RaceRowCount() { return RaceData->Name.GetLength(); }

// The null test comes first, so this can be asked before the race table exists.
bool IsEnduroMeeting() { return RaceData != nullptr && RaceData->Method.GetValue(1) == QChar(RACE_METHOD_ENDURO); }

// Closes the gap by copying each following row over the one before it until an unnamed row is
// reached. Deleting row 2 of 3 copies row 3 to 2, then the blank row 4 to 3, which clears the old
// last row. The running order and the practice marks refer to races by row number, so they are
// adjusted afterwards.
void DeleteRace(int RaceRow, bool Notice)
{
    LogText(QStringLiteral("DeleteRace"), QString::number(RaceRow));
    for (int Row = RaceRow; RaceRowsNamed(Row); ++Row) {
        for (int Slot = 1; Slot <= Slots(); ++Slot)
            SetupServices().MoveDrs(0, uint16_t(Row), uint16_t(Slot), QLatin1Char('D'), nullptr);
        RaceData->CopyTo(uint16_t(Row + 1), uint16_t(Row), RaceData);
    }
    DeleteOverallRaces(RaceRow, 0, Notice);
    // The screen stays on the same race when a row before it goes. If its own row goes it steps
    // back one, but never below row 1.
    if (ScreenRaceNumber >= RaceRow && ScreenRaceNumber > 1)
        --ScreenRaceNumber;
    // Here the second index is the race being marked. Taking place RaceRow out of each list
    // renumbers the marks after it to match the rows that moved up.
    for (int q = 1, Lists = PracticeLists(); q <= Lists; ++q)
        RaceData->RacesInControlPractice.DeleteByIndex2(q, RaceRow);
}

// Shifts from the bottom up, because going downwards would overwrite each row before it had been
// copied. Row RaceRow still holds its old values after the loop, which is why the lines below
// reset only some fields. No running-order entries are made for the new row; MoveRaceRow and
// CreateNewGroup add them with InsertOverallRaces.
void InsertRace(int RaceRow)
{
    LogText(QStringLiteral("InsertRace"), QLatin1Char(',') + QString::number(RaceRow));
    // Taken before the shift, while the count still describes the old rows. The last loop goes to
    // Lists + 1 because the lists have moved down one row by then.
    const int Lists = PracticeLists();
    for (int Row = RaceRowCount() + 1; Row >= RaceRow; --Row) {
        if (Row > RaceRow)
            for (int Slot = 1; Slot <= Slots(); ++Slot)
                SetupServices().MoveDrs(0, uint16_t(Row), uint16_t(Slot), QLatin1Char('U'), nullptr);
        RaceData->CopyTo(uint16_t(Row), uint16_t(Row + 1), RaceData);
    }
    for (int Slot = 1; Slot <= Slots(); ++Slot)
        SetupServices().MoveDrs(0, uint16_t(RaceRow), uint16_t(Slot), QLatin1Char('B'), nullptr);

    // The placeholder must not be blank, since loops such as the one in DeleteRace would take the
    // row for the end of the table.
    RaceData->Name.SetValue(RaceRow, QStringLiteral("<inserted>"));
    RaceData->Group.SetValue(RaceRow, QLatin1Char(' '));
    RaceData->Start.SetValue(RaceRow, QChar(START_HEADS_UP));
    RaceData->Method.SetValue(RaceRow, QChar(RACE_METHOD_FINALS));
    RaceData->DurnMth.SetValue(RaceRow, 1);
    RaceData->DefaultHeatTime.SetValue(RaceRow, 0);
    RaceData->Gap.SetValue(RaceRow, 0);
    RaceData->MinLap.SetValue(RaceRow, 0);
    RaceData->Prev.SetValue(RaceRow, 0);
    RaceData->LapDis.SetValue(RaceRow, 0.0);
    RaceData->RefuelDelay.SetValue(RaceRow, 0);
    RaceData->RefuelFreq.SetValue(RaceRow, 0);
    RaceData->RacesInControlPractice.Clear(RaceRow);

    // A RacePointer of 0 ends the running order. Pointers from RaceRow on are raised so that each
    // entry keeps naming the same race: after an insert at 2, pointers 1, 2, 3 become 1, 3, 4.
    for (int p = 1; OverallRaces->RacePointer.GetValue(p) != 0; ++p)
        if (OverallRaces->RacePointer.GetValue(p) >= RaceRow)
            OverallRaces->RacePointer.SetValue(p, OverallRaces->RacePointer.GetValue(p) + 1);
    for (int q = 1; q <= Lists + 1; ++q)
        RaceData->RacesInControlPractice.InsertByIndex2(q, RaceRow);
}

int AppendRace()
{
    const int Row = RaceRowCount() + 1;
    // The first row of an empty table has no row before it to copy from.
    if (Row > 1)
        RaceData->CopyTo(uint16_t(Row - 1), uint16_t(Row), RaceData);
    // The copy would otherwise pass on the super pole mark of the last row.
    RaceData->SuperPole.SetValue(Row, false);
    RaceData->Name.SetValue(Row, QStringLiteral("<New Race>"));
    RaceData->Group.SetValue(Row, QLatin1Char(' '));
    ScreenRaceNumber = uint16_t(Row);
    InsertOverallRaces(Row, 1, false);
    return Row;
}

// Saves the race's drivers, settings and practice marks, deletes the row, inserts a row at To and
// puts everything back. To is the place in the finished order: moving row 1 of A, B, C to 3 gives
// B, C, A.
bool MoveRaceRow(int From, int To)
{
    // The last test is for the final row moving down. With four rows, From 4 and To 5 pass the
    // other tests, but deleting row 4 first leaves three rows, and inserting at 5 would skip row
    // 4.
    if (!RaceRowsNamed(From) || (To > 1 && !RaceRowsNamed(To - 1)) || (!RaceRowsNamed(From + 1) && From < To)) {
        SystemBeep();
        return false;
    }
    TResizeTempDriver Drivers;
    // The drivers must be taken out before DeleteRace shifts the slots of later rows over them.
    // The matching 'F' calls return them once row To is open.
    for (int Slot = 1; Slot <= Slots(); ++Slot)
        SetupServices().MoveDrs(Slot, uint16_t(From), uint16_t(Slot), QLatin1Char('T'), &Drivers);
    TResizeRaceClass Settings;
    RaceData->CopyTo(uint16_t(From), 1, &Settings);
    // Whether each row's practice includes the moved race, by row as numbered before the move.
    std::vector<bool> InPractice(size_t(PracticeLists()) + 2, false);
    for (size_t q = 1; q < InPractice.size(); ++q)
        InPractice[q] = RaceData->RacesInControlPractice.GetValue(int(q), From);

    DeleteRace(From, false);
    InsertRace(To);

    // The saved settings contain the race's own practice list, still in the old numbering. Its
    // mark for itself is lifted out, the places are closed at From and opened at To, and the mark
    // is put back. Moving 2 to 4 turns the marks for rows 3 and 4 into 2 and 3.
    const bool Own = Settings.RacesInControlPractice.GetValue(1, From);
    Settings.RacesInControlPractice.DeleteByIndex2(1, From);
    Settings.RacesInControlPractice.InsertByIndex2(1, To);
    Settings.RacesInControlPractice.SetValue(1, To, Own);
    // The same renumbering for the other index: the vector holds one mark per list, and the lists
    // have moved along with their rows.
    const bool Moved = InPractice[size_t(From)];
    InPractice.erase(InPractice.begin() + From);
    InPractice.insert(InPractice.begin() + To, Moved);

    for (int Slot = 1; Slot <= Slots(); ++Slot)
        SetupServices().MoveDrs(Slot, uint16_t(To), uint16_t(Slot), QLatin1Char('F'), &Drivers);
    Settings.CopyTo(1, uint16_t(To), RaceData);
    // DeleteRace removed the moved race's mark from the lists, so it is written back into each of
    // them at its new place To.
    for (size_t q = 1; q < InPractice.size(); ++q)
        RaceData->RacesInControlPractice.SetValue(int(q), To, InPractice[q]);

    // DeleteRace also dropped the race's running-order entries and InsertRace makes none, so they
    // are built again here, after the settings are back in row To.
    InsertOverallRaces(To, 1, false);
    RefreshMeetingScreen(true);
    return true;
}

// Finds the first and last row of the class, opens a row beside them and copies the neighbouring
// group into it. For a class in rows 2 to 4, the descending order puts the new row at 2 and copies
// from row 3, where the old first group now stands; otherwise the new row is 5 and the source is
// row 4.
int CreateNewGroup(bool Refresh, int Row, int FirstRound, bool FinalsOnly)
{
    const QString ClassName = RaceData->Name.GetValue(Row).toUpper();
    int First = 0;
    int Last = 0;
    for (int q = 1; q <= RaceRowCount(); ++q) {
        if (RaceData->SuperPole.GetValue(q) || RaceData->Name.GetValue(q).toUpper() != ClassName)
            continue;
        if (First == 0)
            First = q;
        Last = q;
    }
    // Super pole rows are passed over in the search, so a class with no other rows finds nothing
    // and Row itself serves as both ends.
    if (First == 0)
        First = Last = Row;

    int NewRow = 0;
    int Source = 0;
    if (LivePreferences->CreateGroupsDescending) {
        NewRow = First;
        InsertRace(NewRow);
        Source = First + 1;
    } else {
        NewRow = Last + 1;
        InsertRace(NewRow);
        Source = Last;
    }
    // Replaces the placeholder name and the reset timing values from InsertRace with those of the
    // source group. The group letter must therefore be set after it.
    RaceData->CopyTo(uint16_t(Source), uint16_t(NewRow), RaceData);

    QChar Letter = SetupServices().GetNextGroup(uint16_t(Source));
    if (Letter.isLower())
        Letter = Letter.toUpper();
    RaceData->Group.SetValue(NewRow, Letter);
    ConvertArrayElementCase(RaceData->Name, NewRow);
    if (FinalsOnly)
        RaceData->NumberFinals.SetValue(NewRow, 0);

    InsertOverallRaces(NewRow, FirstRound, FinalsOnly);
    SetupServices().SetupGroupsForRace(uint16_t(Source), false);
    if (Refresh) {
        ScreenRaceNumber = uint16_t(NewRow);
        RefreshMeetingScreen(true);
    }
    return NewRow;
}

int CheckDuplicateGroup(int Row)
{
    int Found = 0;
    // The q == 1 test lets the scan go past a blank row 1; a blank row anywhere later ends it.
    for (int q = 1; q == 1 || RaceRowsNamed(q); ++q) {
        if (q == Row || !RaceRowsNamed(q) || !RaceRowsSameClass(q, Row) ||
            RaceData->Group.GetValue(q).toUpper() != RaceData->Group.GetValue(Row).toUpper())
            continue;
        // The wording depends on the kind of Row, not on that of the duplicate found. A message
        // appears for each duplicate.
        if (RaceData->ControlPractice.GetValue(Row))
            PopupError(QStringLiteral("Duplicate Controlled Practice: ") + RaceData->Name.GetValue(q));
        else
            PopupError(QStringLiteral("Duplicate group: ") + RaceData->Name.GetValue(q) + QLatin1Char(' ') +
                       RaceData->Group.GetValue(q));
        Found = q;
    }
    return Found;
}

bool SetFinalsForRaceMethod(int Row)
{
    const QChar Method = RaceData->Method.GetValue(Row);
    if (Method == QChar(RACE_METHOD_ENDURO) || Method == QChar(RACE_METHOD_ROUNDS)) {
        if (RaceData->NumberFinals.GetValue(Row) == 0)
            return false;
        RaceData->NumberFinals.SetValue(Row, 0);
        return true;
    }
    // A count already set is kept, so 3 finals stay 3, while an ordinary race with 0 gets 1. A
    // super pole row may stay at 0.
    if (RaceData->NumberFinals.GetValue(Row) != 0 || RaceData->SuperPole.GetValue(Row))
        return false;
    // A controlled practice runs no finals, whatever its method.
    RaceData->NumberFinals.SetValue(Row, RaceData->ControlPractice.GetValue(Row) ? 0 : 1);
    return true;
}

bool EnforceClassWideSettings(int Row)
{
    LogText(QStringLiteral("EnforceClassWideSettings"), QStringLiteral(", ") + QString::number(Row));
    TResizeRaceClass& D = *RaceData;
    bool Changed = false;
    for (int q = 1; q <= RaceRowCount(); ++q) {
        if (q == Row || !RaceRowsNamed(q) || !RaceRowsSameClass(q, Row))
            continue;
        // The |= operator evaluates its right side even when Changed is already true. Written with
        // ||, the copying would stop after the first difference.
        Changed |= CopyWhereDiffers(D.Start, Row, q);
        Changed |= CopyWhereDiffers(D.FinalsStart, Row, q);
        Changed |= CopyWhereDiffers(D.Method, Row, q);
        // Must follow the copy of Method, because it decides the finals count from the method the
        // row now has.
        Changed |= SetFinalsForRaceMethod(q);
        // This column has a second index, the group from 1 to 6, so it is compared and copied
        // element by element and not through CopyWhereDiffers.
        for (int Group = 1; Group <= 6; ++Group)
            if (D.InEachGroupAfterSorting.GetValue(q, Group) != D.InEachGroupAfterSorting.GetValue(Row, Group)) {
                D.InEachGroupAfterSorting.SetValue(q, Group, D.InEachGroupAfterSorting.GetValue(Row, Group));
                Changed = true;
            }
        Changed |= CopyWhereDiffers(D.MaximumCarsInRaceByClass, Row, q);
        Changed |= CopyWhereDiffers(D.AnotherClass, Row, q);
        Changed |= CopyWhereDiffers(D.TrackLayout, Row, q);
        Changed |= CopyWhereDiffers(D.IncludeInTR, Row, q);
        Changed |= CopyWhereDiffers(D.IncludeInDPS, Row, q);
        Changed |= CopyWhereDiffers(D.HeatSort, Row, q);
        Changed |= CopyWhereDiffers(D.UseRaceSiren, Row, q);
        Changed |= CopyWhereDiffers(D.ShowInPractice, Row, q);
        Changed |= CopyWhereDiffers(D.AutoCalcUseRaceFee, Row, q);
        Changed |= CopyWhereDiffers(D.AutoCalcRaceFee, Row, q);
        Changed |= CopyWhereDiffers(D.CountdownSoundSet, Row, q);
        Changed |= CopyWhereDiffers(D.StartRaceSoundSet, Row, q);
        Changed |= CopyWhereDiffers(D.GridMethodHeats, Row, q);
        Changed |= CopyWhereDiffers(D.SortFinalsMethod, Row, q);
        Changed |= CopyWhereDiffers(D.DropHeatsQualifying, Row, q);
        Changed |= CopyWhereDiffers(D.DropHeatsQualifyingMethod, Row, q);
        Changed |= CopyWhereDiffers(D.StaggeredSpread, Row, q);
        Changed |= CopyWhereDiffers(D.StaggeredGap, Row, q);
        Changed |= CopyWhereDiffers(D.StaggeredUseSpread, Row, q);
    }
    if (Changed)
        ShowMeetingNotice(NoticeClassWideSettingsEnforced, D.Name.GetValue(Row));
    return Changed;
}

QString RaceListLine(int Row)
{
    const QString Name = RaceData->Name.GetValue(Row).trimmed();
    const QChar Group = RaceData->Group.GetValue(Row);
    if (IsEnduroMeeting() && RaceData->Method.GetValue(Row) == QChar(RACE_METHOD_ENDURO)) {
        if (Group == QLatin1Char('T'))
            return Name + QStringLiteral(" Team Names");
        // Here the group is the member digit set by SetupEnduro: group 2 gives "#2 drivers for
        // each team".
        return QStringLiteral("#") + Group + QStringLiteral(" drivers for each team");
    }
    return Name + QLatin1Char(' ') + Group;
}

void SetupEnduro(int Row)
{
    const QString Name = QStringLiteral("SetupEnduro");
    LogText(Name, QLatin1Char(',') + QString::number(Row));
    if (RaceData->Method.GetValue(Row) != QChar(RACE_METHOD_ENDURO))
        return;
    // Blanking the names removes the old rows as far as name-based loops are concerned. The copies
    // further down give the member rows their names again.
    for (int q = RaceRowCount(); q >= 2; --q)
        RaceData->Name.SetValue(q, QString());
    OverallRaces->Clear();
    OverallRaces->RacePointer.SetValue(1, 1);
    OverallRaces->RoundNo.SetValue(1, 1);
    OverallRaces->PriorGap.SetValue(1, 0);
    OverallRaceNumber = 1;
    LogTextNumber(Name, QStringLiteral("OverallRaceNumber="), OverallRaceNumber);
    // Set before the rows are copied, so that with Row 1 the member rows inherit one heat and no
    // finals.
    RaceData->NumberHeats.SetValue(1, 1);
    RaceData->NumberFinals.SetValue(1, 0);
    // Row Row holds the team names, each row after it one member of every team.
    RaceData->Group.SetValue(Row, QLatin1Char('T'));
    // With a team size of 3 and Row 1, rows 2, 3 and 4 get groups 1, 2 and 3. The character
    // arithmetic yields digits only for sizes up to 9.
    for (int Member = 1; Member <= EnduroTeamSize; ++Member) {
        RaceData->CopyTo(uint16_t(Row), uint16_t(Row + Member), RaceData);
        RaceData->Group.SetValue(Row + Member, QChar(u'0' + Member));
    }
}

// Goes over the rows in passes, each row adding at most one run per pass, until a pass adds
// nothing. Two rows with 2 heats and 1 final each give heat 1 of both, heat 2 of both, then both
// finals. A row whose heats are used up goes on to its finals in the next pass, even if another
// row still has heats to come.
void SetupRaceByRaceData()
{
    LogText(QStringLiteral("SetupRaceByRaceData"), QString());
    OverallRaces->Clear();
    const int Rows = RaceRowCount();
    std::vector<int> Round(size_t(Rows) + 1, 0);
    int Position = 0;
    for (bool Appended = true; Appended;) {
        Appended = false;
        for (int Row = 1; Row <= Rows; ++Row) {
            int& r = Round[size_t(Row)];
            ++r;
            // Jumps from the last heat to the first final leg, since final legs are numbered after
            // NumberOfHeatRounds. A row with 0 heats makes the jump in the first pass.
            if (r > RaceData->NumberHeats.GetValue(Row) && r <= NumberOfHeatRounds)
                r = NumberOfHeatRounds + 1;
            if (r > NumberOfHeatRounds + RaceData->NumberFinals.GetValue(Row))
                continue;
            ++Position;
            OverallRaces->RacePointer.SetValue(Position, Row);
            OverallRaces->RoundNo.SetValue(Position, r);
            OverallRaces->StartMethod.SetValue(Position, QChar(START_DEFAULT));
            Appended = true;
        }
    }
    // Calls SetupGroupsForRace once per class, on the first row that has the name regardless of
    // case.
    for (int Row = 1; Row <= Rows; ++Row) {
        bool FirstOfClass = true;
        for (int q = 1; q < Row && FirstOfClass; ++q)
            FirstOfClass = RaceData->Name.GetValue(q).compare(RaceData->Name.GetValue(Row), Qt::CaseInsensitive) != 0;
        if (FirstOfClass)
            SetupServices().SetupGroupsForRace(uint16_t(Row), true);
    }
}

namespace {
// Opens position Position: it and the entries after it move down one place.
void OpenOverallPlace(int Position)
{
    // Runs from the end backwards so that no entry is overwritten before it is copied. Position
    // keeps its old content until the caller fills it.
    for (int p = RunningOrderLength(); p >= Position; --p)
        OverallRaces->CopyTo(uint16_t(p), uint16_t(p + 1), OverallRaces);
}
}  // namespace

// Works as a removal followed by an insertion, and corrects OverallRaceNumber after each. With the
// next race at 3, moving entry 1 to 4 lowers it to 2; moving entry 4 to 1 raises it to 4.
void MoveOverallEntry(int From, int To)
{
    const int Entries = RunningOrderLength();
    if (From == To || From < 1 || From > Entries || To < 1 || To > Entries)
        return;
    TResizeOverall Moved;
    OverallRaces->CopyTo(uint16_t(From), 1, &Moved);
    const bool NextRace = From == OverallRaceNumber;
    RemoveOverallEntry(From);
    if (!NextRace && From < OverallRaceNumber)
        --OverallRaceNumber;
    OpenOverallPlace(To);
    Moved.CopyTo(1, uint16_t(To), OverallRaces);
    if (NextRace)
        OverallRaceNumber = uint16_t(To);
    else if (OverallRaceNumber != 0 && To <= OverallRaceNumber)
        ++OverallRaceNumber;
}

void DeleteOverallEntry(int Position)
{
    if (Position < 1 || Position > RunningOrderLength())
        return;
    RemoveOverallEntry(Position);
    // When the next race itself is deleted the number stays, so the entry that followed it becomes
    // the next race.
    if (Position < OverallRaceNumber)
        --OverallRaceNumber;
}

void DuplicateOverallEntry(int Position)
{
    if (Position < 1 || Position > RunningOrderLength())
        return;
    OpenOverallPlace(Position);
    OverallRaces->CopyTo(uint16_t(Position + 1), uint16_t(Position), OverallRaces);
    // If the next race is the one duplicated, the number stays on the first of the two copies.
    if (OverallRaceNumber != 0 && Position + 1 <= OverallRaceNumber)
        ++OverallRaceNumber;
}

void MeetingDataStringGridRowMoved(int From, int To)
{
    if (From == To)
        return;
    // Moving From 1 to To 4 puts entry 2 at position 4, and From 4 to To 1 puts entry 5 at
    // position 2. From 1 to To 2 changes nothing, as entry 2 is already there.
    MoveOverallEntry(From + 1, From < To ? To : To + 1);
}

// Moves entries in three scans over an order whose length does not change, so First and Entries
// are read once. In the last scan the target is spread by integer division: with finals from 11 to
// 20, leg 2 of 4 gives 11 + 9 * 1 / 3 = 14. A middle leg implies at least three legs, so the
// divisor is never 0. AfterMove also runs when an entry was already in place.
int GroupSimilarFinals(const std::function<void()>& AfterMove)
{
    LogEnter(QStringLiteral("GroupFinalsButtonClick"));
    const int First = GetFirstFinalOverallRace();
    const int Entries = RunningOrderLength();
    if (First > Entries)
        return 0;
    const int FirstLeg = NumberOfHeatRounds + 1;
    // Heats come out as 0 or less, so the leg tests below pass over them.
    const auto Leg = [](int Position) { return OverallRaces->RoundNo.GetValue(Position) - NumberOfHeatRounds; };
    const auto Legs = [](int Position) { return RaceData->NumberFinals.GetValue(OverallRaces->RacePointer.GetValue(Position)); };
    const auto Move = [&AfterMove](int From, int To) {
        MeetingDataStringGridRowMoved(From, To);
        if (AfterMove)
            AfterMove();
    };
    // First legs of classes with more than one leg open the finals, in running order.
    int Moved = 0;
    for (int p = 1; p <= Entries; ++p)
        if (OverallRaces->RoundNo.GetValue(p) == FirstLeg && Legs(p) > 1) {
            ++Moved;
            Move(p - 1, First + Moved - 2);
        }
    // Last legs close them, from the end backwards.
    int Limit = Entries;
    // Requiring a round above FirstLeg keeps single-leg finals out, whose only leg is also their
    // last.
    for (int p = Entries; p >= 1; --p)
        if (OverallRaces->RoundNo.GetValue(p) > FirstLeg && Leg(p) == Legs(p)) {
            Move(p - 1, Limit - 1);
            --Limit;
        }
    // Middle legs spread between them by their leg number.
    for (int p = First; p <= Entries; ++p)
        if (Leg(p) > 1 && Leg(p) < Legs(p))
            Move(p - 1, First + ((Entries - First) * (Leg(p) - 1)) / (Legs(p) - 1) - 1);
    return First;
}

void RefreshMeetingScreen(bool SetChanged)
{
    if (SetupMeetingsForm)
        SetupMeetingsForm->RefreshMeetingScreen(SetChanged);
}

QList<int> PracticeRaceRows(int Row)
{
    QList<int> Rows;
    // The marks may reach rows that have no name, so each ticked row is checked for one before it
    // is listed.
    for (int Other = 1; Other <= RaceData->RacesInControlPractice.GetLength(Row); ++Other)
        if (RaceData->RacesInControlPractice.GetValue(Row, Other) && !RaceData->Name.GetValue(Other).trimmed().isEmpty())
            Rows << Other;
    return Rows;
}

QString PracticeDriversSource(int Row)
{
    if (!RaceData->RestrictControlPractice.GetValue(Row))
        return QStringLiteral("every race of the meeting");
    QStringList Races;
    // The outer trim drops the trailing space left by a race whose group is blank.
    for (int Other : PracticeRaceRows(Row))
        Races << (RaceData->Name.GetValue(Other).trimmed() + QLatin1Char(' ') + RaceData->Group.GetValue(Other)).trimmed();
    return Races.isEmpty() ? QStringLiteral("no race ticked yet (tick them below)") : Races.join(QStringLiteral(", "));
}

QString PracticeDriversSummary(int Row)
{
    if (!RaceData->RestrictControlPractice.GetValue(Row))
        return QStringLiteral("all races");
    const int Races = int(PracticeRaceRows(Row).size());
    return Races == 0 ? QStringLiteral("no race") : Races == 1 ? QStringLiteral("1 race") : QString::number(Races) + QStringLiteral(" races");
}
