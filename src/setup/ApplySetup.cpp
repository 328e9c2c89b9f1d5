/*
 * Checks the meeting setup and carries out what must follow when its entries have changed.
 * VerifyMeetingSetup runs one check after another over the global race rows, entries and
 * preferences, and each check can show its own dialogs and record a position and a line of text in
 * one shared TProblem. ApplyChangedEntries is the other main path: it saves the entries, refreshes
 * an open transponder test, sorts the classes, passes the entries to a slave PC and offers new
 * drivers to the database, in that order. Smaller functions keep the dock side, save changed
 * database fields and send the entries to the race monitor.
 */
#include "setup/ApplySetup.h"

#include "decoder/TransponderTest.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/PreferenceSets.h"
#include "model/RaceCodes.h"
#include "model/ShellServices.h"
#include "model/Validations.h"
#include "results/FrequencyClash.h"
#include "setup/Frequencies.h"
#include "results/TrackRecords.h"
#include "setup/ArrangeDrivers.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/DriverDatabaseOperations.h"
#include "setup/DriverSlots.h"
#include "setup/MeetingSetupServices.h"
#include "setup/MeetingsScreen.h"
#include "setup/RaceRows.h"
#include "setup/RunningOrder.h"

namespace {

// "Possible incorrect multi-group setup"
constexpr uint16_t MessageMultiGroup = 67;
// "Chosen frequency blank"
constexpr uint16_t MessageBlankFrequency = 72;
// "Duplicate frequency"
constexpr uint16_t MessageDuplicateFrequency = 73;
// "Driver is set to be regarded as running in "Other Class""
constexpr uint16_t MessageOtherClassCleared = 74;
// "MyLaps# is the same as a club transponder-"
constexpr uint16_t MessageClubTransponder = 71;
// "Controlled practice, restricted to races but no races selected: "
constexpr uint16_t MessageNoPracticeRaces = 79;

const QString ApplySetupCrLf = QStringLiteral("\r\n");

// Verification state: the last problem found, and what was found, a line each.
struct TProblem {
    // Race row and slot, both counted from 1, so 0 means that no position has been recorded. Later
    // checks overwrite earlier ones, which is why the last problem found is the one handed back.
    uint16_t Race = 0;
    uint16_t Driver = 0;
    TSetupFindings Findings;
    void Note(const QString& Finding)
    {
        // The same text is kept once, so a check that meets one problem from both sides, or in
        // several rows, still lists it on a single line.
        if (!Findings.Found.contains(Finding))
            Findings.Found << Finding;
    }
    void Set(int Row, int Slot)
    {
        Race = uint16_t(Row);
        Driver = uint16_t(Slot);
    }
    void SetPacked(int32_t Packed)
    {
        // The row sits in the upper 16 bits and the slot in the lower 16: 196613 is 3 * 65536 + 5,
        // so race row 3, slot 5. The cast to unsigned comes before the shift so that no sign bit
        // is carried down.
        Race = uint16_t(uint32_t(Packed) >> 16);
        Driver = uint16_t(uint32_t(Packed) & 0xFFFF);
    }
};

int ApplySetupMaximumCars() { return LivePreferences->MaximumCarsInRace; }
QString ApplySetupEntryName(int Row, int Slot) { return RaceEntries->Name.GetValue(Row, Slot); }
// A slot counts as taken when its name has something other than blanks; the checks below use this
// to pass over empty slots.
bool HasName(int Row, int Slot) { return !ApplySetupEntryName(Row, Slot).trimmed().isEmpty(); }
bool IsEnduroRow(int Row) { return RaceData->Method.GetValue(Row) == QChar(RACE_METHOD_ENDURO); }

bool DecoderInput() { return IsTransponderNumberInputMethod(LivePreferences->RaceInputMethod); }

QString ClubTransponderAdvice() { return QStringLiteral("(Use of club transponders is switched off in Preferences-View)"); }

// Checks durations, duplicate groups, class names that look like groups, and controlled practices
// without races. A meeting whose first row is an enduro is not checked here at all, while enduro
// rows further down are passed over one by one.
void CheckRaceRows(TProblem& Problem)
{
    if (IsEnduroRow(1))
        return;
    const int Rows = RaceRowCount();
    QStringList Untimed;
    // The first blank race name ends the list, so a named row after a gap would not be reached by
    // this loop.
    for (int r = 1; !RaceData->Name.GetValue(r).trimmed().isEmpty(); ++r) {
        if (IsEnduroRow(r))
            continue;
        const QString Name = RaceData->Name.GetValue(r);
        if (RaceData->DefaultHeatTime.GetValue(r) == 0) {
            Untimed << Name + QStringLiteral(" ") + RaceData->Group.GetValue(r);
            // The row numbers go back to the caller beside the text, so that it can find the rows
            // still lacking a duration.
            Problem.Findings.UnsetDurations << r;
            Problem.Race = uint16_t(r);
        }
        // The row number returned is the one recorded as the problem and used for the name in the
        // text; 0 means no duplicate.
        if (const int Duplicate = CheckDuplicateGroup(r); Duplicate != 0) {
            Problem.Race = uint16_t(Duplicate);
            Problem.Note(QStringLiteral("Duplicate group: ") + RaceData->Name.GetValue(Duplicate));
        }
        const QString b = Name.trimmed();
        // Looks for classes that differ only in one last letter after a space. "Stock A" and
        // "Stock B" are both 7 long, share the first 6 characters and have a space at index 5, so
        // they raise the warning; "Stock" used twice with groups A and B does not. Controlled
        // practice rows are left out on either side.
        for (int q = 1; q <= Rows; ++q) {
            if (q == r || RaceData->ControlPractice.GetValue(r) || RaceData->ControlPractice.GetValue(q))
                continue;
            const QString a = RaceData->Name.GetValue(q).trimmed();
            const int Length = int(a.length());
            // The length test comes first because it also keeps the index Length - 2 within both
            // strings. Names that differ only in case count as the same class and give no warning.
            if (Length > 3 && Length == b.length() && a.toUpper() != b.toUpper() && a.left(Length - 1) == b.left(Length - 1) &&
                a[Length - 2] == QLatin1Char(' ') && b[Length - 2] == QLatin1Char(' '))
                DisplayDialog(MessageMultiGroup,
                              DialogMessages[MessageMultiGroup] + ApplySetupCrLf + QStringLiteral("To run several groups in one class, do NOT ") +
                                  QStringLiteral("set their class names as \"Stock A\", \"Stock B\", etc,") +
                                  QStringLiteral(" rather set the class names all to \"Stock\", and ") +
                                  QStringLiteral("the groups to A, B, etc"));
        }
        if (RaceData->ControlPractice.GetValue(r) && RaceData->RestrictControlPractice.GetValue(r)) {
            bool Chosen = false;
            // Stops at the first race chosen, since a single one is enough for a restricted
            // practice.
            for (int q = 1; q <= RaceData->RacesInControlPractice.GetLength(r) && !Chosen; ++q)
                Chosen = RaceData->RacesInControlPractice.GetValue(r, q);
            // Like the group letter warning above, this is a dialog only: Problem stays as it is,
            // so it does not make VerifyMeetingSetup report a problem.
            if (!Chosen)
                DisplayDialog(MessageNoPracticeRaces, DialogMessages[MessageNoPracticeRaces] + ApplySetupCrLf + Name);
        }
    }
    // The rows without a duration are gathered first and shown in one message after the loop,
    // instead of one message for each row.
    if (!Untimed.isEmpty()) {
        const QString Finding = QStringLiteral("Zero race time for ") + Untimed.join(QStringLiteral(", "));
        PopupError(Finding + ApplySetupCrLf + QStringLiteral("Set the duration before leaving with OK."));
        Problem.Note(Finding);
    }
}

// The entries of Row's class over all its rows: Super Pole rows, blank names and promoted
// entries left out.
QStringList ClassEntries(int Row)
{
    // Class names are compared trimmed and in upper case, so "stock " and "Stock" belong to the
    // same class.
    const QString Class = TrimUpper(RaceData->Name.GetValue(Row));
    QStringList Names;
    for (int r = 1; r <= RaceRowCount(); ++r) {
        if (TrimUpper(RaceData->Name.GetValue(r)) != Class || RaceData->SuperPole.GetValue(r))
            continue;
        for (int s = 1; s <= ApplySetupMaximumCars(); ++s)
            if (HasName(r, s) && RaceEntries->Promoted.GetValue(r, s) != 1)
                Names << ApplySetupEntryName(r, s);
    }
    return Names;
}

// Looks for the same driver twice within a class, even when the two entries are in different
// groups. The same name in two different classes is not reported.
void CheckDuplicateDrivers(TProblem& Problem)
{
    QStringList Handled;
    for (int r = 1; r <= RaceRowCount(); ++r) {
        const QString Class = TrimUpper(RaceData->Name.GetValue(r));
        // ClassEntries already covers every row of the class, so the class is handled at its first
        // row and its further rows are skipped.
        if (Handled.contains(Class))
            continue;
        Handled << Class;
        const QStringList Names = ClassEntries(r);
        for (int i = 0; i < Names.size(); ++i)
            for (int j = 0; j < Names.size(); ++j)
                if (i != j && TrimUpper(Names[i]) == TrimUpper(Names[j])) {
                    const QString Finding = QStringLiteral("Duplicate drivers (") + Names[j].trimmed() +
                                            QStringLiteral(") in Race: ") + RaceData->Name.GetValue(r);
                    PopupError(Finding);
                    Problem.Note(Finding);
                    Problem.Race = uint16_t(r);
                }
    }
}

// Handles entries flagged to be regarded as running in another class. The flag is accepted when no
// race row has that class; it is cleared when it names the driver's own class, and reported as a
// problem when it names a different class that has rows of its own.
void CheckOtherClasses(TProblem& Problem)
{
    const int Others = OtherClassNames->GetLength();
    for (int r = 1; r <= RaceRowCount(); ++r)
        for (int s = 1; s <= ApplySetupMaximumCars(); ++s) {
            // The flag is an index into OtherClassNames counted from 1, with 0 for no other class.
            // Values outside the list are passed over, so the lookup below stays within it.
            const int k = RaceEntries->InAnotherClass.GetValue(r, s);
            if (!HasName(r, s) || k < 1 || k > Others || k > 255)
                continue;
            const QString Other = OtherClassNames->GetValue(k);
            int q = 1;
            while (q <= RaceRowCount() && TrimUpper(RaceData->Name.GetValue(q)) != TrimUpper(Other))
                ++q;
            // The search ran past the last row: the other class exists only as a name, which is
            // the normal use of the flag.
            if (q > RaceRowCount())
                continue;
            if (TrimUpper(RaceData->Name.GetValue(r)) == TrimUpper(Other)) {
                // This changes the entry itself during verification, so running the check can
                // alter the setup and not just report on it.
                RaceEntries->InAnotherClass.SetValue(r, s, 0);
                DisplayDialog(MessageOtherClassCleared,
                              DialogMessages[MessageOtherClassCleared] + QStringLiteral(" but this driver is ") +
                                  QStringLiteral("already in this class in entries, the \"other class\" flag has been cleared: ") +
                                  ApplySetupCrLf + Other + ApplySetupCrLf + ApplySetupEntryName(r, s));
            } else {
                PopupError(QStringLiteral("Driver ") + ApplySetupEntryName(r, s) + QStringLiteral(" is set to be regarded as running in ") +
                           Other + QStringLiteral(" which already exists ") + QStringLiteral(" in entries - this is not supported"));
                Problem.Note(QStringLiteral("Driver ") + ApplySetupEntryName(r, s).trimmed() + QStringLiteral(" in other class ") + Other);
                Problem.Set(r, s);
            }
        }
}

// Works in three passes: a blank chosen frequency, the same frequency given twice by one driver,
// and then ValidateFrequency for each named entry. The first pass takes entries with FreqBand1 at
// 0, the second those where it is not 0.
void CheckFrequencies(TProblem& Problem)
{
    for (int r = 1; r <= RaceRowCount(); ++r) {
        if (RaceData->Name.GetValue(r).trimmed().isEmpty() ||
            (IsEnduroRow(r) && RaceData->Group.GetValue(r) == QLatin1Char('T')))
            continue;
        for (int s = 1; s <= ApplySetupMaximumCars(); ++s) {
            if (HasName(r, s) && RaceEntries->FreqBand1.GetValue(r, s) == 0 &&
                RaceEntries->Frequencies.GetValue(r, s, RaceEntries->FreqUsed.GetValue(r, s)).isEmpty()) {
                const QString Finding = DialogMessages[MessageBlankFrequency] + QStringLiteral(" (") +
                                        ApplySetupEntryName(r, s).trimmed() + QStringLiteral(")");
                // The finding is recorded only when DisplayDialog returns true; otherwise the
                // blank frequency does not count as a problem.
                if (DisplayDialog(MessageBlankFrequency, Finding)) {
                    Problem.Note(Finding);
                    Problem.Set(r, s);
                }
                // One blank frequency is enough for a race row, so the user is asked once for the
                // row and not for each driver in it.
                break;
            }
        }
    }
    const int Items = LivePreferences->NumberFrequencies;
    for (int r = 1; r <= RaceRowCount(); ++r)
        for (int s = 1; s <= ApplySetupMaximumCars(); ++s) {
            if (!HasName(r, s) || RaceEntries->FreqBand1.GetValue(r, s) == 0)
                continue;
            for (int d = 1; d <= Items; ++d)
                for (int e = 1; e <= Items; ++e) {
                    const QString Text = RaceEntries->Frequencies.GetValue(r, s, d);
                    const QString Finding = DialogMessages[MessageDuplicateFrequency] + QStringLiteral(" (") +
                                            ApplySetupEntryName(r, s).trimmed() + QStringLiteral(")");
                    // The dialog call stands last so that it opens only after a real match: two
                    // different positions, a text that is not blank, and equal texts. Moving it
                    // forward would show it for every pair.
                    if (d != e && !Text.trimmed().isEmpty() && Text == RaceEntries->Frequencies.GetValue(r, s, e) &&
                        DisplayDialog(MessageDuplicateFrequency, Finding)) {
                        Problem.Note(Finding);
                        Problem.Set(r, s);
                    }
                }
        }
    for (int r = 1; r <= NamedRaceRows(); ++r)
        for (int s = 1; s <= ApplySetupMaximumCars(); ++s)
            if (HasName(r, s))
                ValidateFrequency(r, s);
}

// Compares the entries with the club transponder sets, then checks for seven digits, then for
// enduro drivers without a number, and last for duplicates. The first two apply only when races
// are timed through transponder numbers; the others run whatever the input method.
void CheckTransponders(TProblem& Problem)
{
    const TPreferences& P = *LivePreferences;
    const bool Enduro = IsEnduroRow(1);
    if (DecoderInput() && P.TransponderAColoursNum != 0)
        for (int r = 1; r <= RaceRowCount(); ++r)
            for (int s = 1; s <= ApplySetupMaximumCars(); ++s) {
                if (!HasName(r, s))
                    continue;
                const int Number = RaceEntries->AMBrc.GetValue(r, s);
                // Each entry is compared with every number of every club set. As with the
                // frequencies, the dialog is the last part of the condition and its answer decides
                // whether the match is recorded.
                for (int c = 1; c <= P.TransponderAColoursNum; ++c)
                    for (int n = 1; n <= P.AMBrcNumbers.GetLength(c); ++n)
                        if (P.AMBrcNumbers.GetValue(c, n) == Number &&
                            DisplayDialog(MessageClubTransponder,
                                          DialogMessages[MessageClubTransponder] + QStringLiteral("driver: ") + ApplySetupEntryName(r, s) +
                                              QStringLiteral(" (") + QString::number(Number) + QStringLiteral(") and ") +
                                              QStringLiteral("(set ") + QString::number(c) + QStringLiteral(" number ") +
                                              QString::number(n) + QStringLiteral(")"))) {
                            Problem.Note(DialogMessages[MessageClubTransponder] + QStringLiteral("driver: ") +
                                         ApplySetupEntryName(r, s).trimmed());
                            Problem.Set(r, s);
                        }
            }
    // Every driver without a proper number in one message: a meeting without transponders
    // entered yet would otherwise raise one for each driver.
    QStringList Unnumbered;
    if (DecoderInput())
        for (int r = 1; r <= RaceRowCount(); ++r) {
            // Row 1 of an enduro meeting is left out here, and the check for missing personal
            // transponders below also starts at row 2.
            if (Enduro && r == 1)
                continue;
            for (int s = 1; s <= ApplySetupMaximumCars(); ++s) {
                if (!HasName(r, s))
                    continue;
                const int Number = RaceEntries->AMBrc.GetValue(r, s);
                // With club transponders in use, 0 is accepted as a driver without a number of his
                // own. With that option off, 0 falls through to the range test and is listed.
                if (Number == 0 && P.OptionsClubTransponders)
                    continue;
                // Exactly seven digits pass: 1000000 to 9999999. A number such as 123456 is listed
                // with the driver's name.
                if (Number < 1000000 || Number > 9999999) {
                    Unnumbered << ApplySetupEntryName(r, s) + QStringLiteral(" (") + QString::number(Number) + QStringLiteral(")");
                    Problem.Set(r, s);
                }
            }
        }
    if (Unnumbered.size() == 1)
        PopupError(QStringLiteral("MyLaps# for driver: ") + Unnumbered[0] + QStringLiteral(" is not 7 digits") + ApplySetupCrLf +
                   ClubTransponderAdvice());
    else if (!Unnumbered.isEmpty())
        PopupError(QStringLiteral("MyLaps# is not 7 digits for these drivers:") + ApplySetupCrLf + Unnumbered.join(ApplySetupCrLf) + ApplySetupCrLf +
                   ClubTransponderAdvice());
    // Only the count goes into the findings, for example "MyLaps# not 7 digits: 3 drivers"; the
    // names were shown in the message above. The recorded position is that of the last driver
    // listed.
    if (!Unnumbered.isEmpty())
        Problem.Note(QStringLiteral("MyLaps# not 7 digits: ") + QString::number(Unnumbered.size()) +
                     (Unnumbered.size() == 1 ? QStringLiteral(" driver") : QStringLiteral(" drivers")));
    QStringList Personal;
    if (Enduro)
        for (int r = 2; r <= RaceRowCount(); ++r)
            for (int s = 1; s <= ApplySetupMaximumCars(); ++s)
                if (HasName(r, s) && RaceEntries->AMBrc.GetValue(r, s) == 0)
                    Personal << ApplySetupEntryName(r, s);
    if (!Personal.isEmpty())
        PopupError(QStringLiteral("Enduro races only support MyLaps Personal Transponders: ") + Personal.join(QStringLiteral(", ")));
    // Both duplicate checks return a packed row and slot, or 0 when nothing was found, and
    // SetPacked takes them apart.
    if (const int32_t Packed = CheckDuplicateMyLapsNumbers(); Packed != 0) {
        Problem.SetPacked(Packed);
        Problem.Note(QStringLiteral("Duplicate MyLaps# numbers"));
    }
    if (const int32_t Packed = CheckForControlPracticeDuplicateTransponders(); Packed != 0) {
        Problem.SetPacked(Packed);
        Problem.Note(QStringLiteral("Duplicate transponders in a controlled practice"));
    }
}

// Sorting at the end of a round needs the heat rounds to run in order. When they do not, the
// preference is changed to sorting during the round and saved, so this check can alter the
// preferences.
void CheckRoundsInOrder()
{
    if (LivePreferences->SortDuringRound)
        return;
    // Starts at 2 because each race is compared with the one before it; a pointer of 0 ends the
    // list.
    for (int p = 2; OverallRaces->RacePointer.GetValue(p) != 0; ++p) {
        const int Round = OverallRaces->RoundNo.GetValue(p);
        // Only heat rounds count, so rounds numbered above NumberOfHeatRounds are ignored. With
        // heat rounds 1, 2, 1 the third race has 1 < 2 and triggers the change.
        if (Round <= NumberOfHeatRounds && Round < OverallRaces->RoundNo.GetValue(p - 1)) {
            PopupError(QStringLiteral("Sort during round option is switched off (i.e. sorts are kept to the end of round): "
                                      "this is not available if the meeting is setup to have rounds run \"out of order\" ... "
                                      "Sort option changed to during round."));
            LivePreferences->SortDuringRound = true;
            SavePreferences();
            // One race out of order settles it; returning here keeps the message from appearing
            // again for later races.
            return;
        }
    }
}

// The automatic sort of every class after the entries changed.
void SortChangedEntries()
{
    const TPreferences& P = *LivePreferences;
    const QChar Order = P.AutoSortEntriesOrder;
    // Drivers are not moved between groups once the meeting has races or while one is running.
    if (MeetingRaces != 0 || RaceRunningState == RUNNING_RACE)
        return;
    // With no minimum groups, order 'N' and no uniform sort, no sort option is chosen, so the user
    // is not asked either.
    if (!P.AutoSortEntriesUseMinimumGroups && Order == QLatin1Char('N') && !P.AutoSortEntriesUniformly)
        return;
    if (!SetupServices().CheckEntryChangingEvent(
            QStringLiteral("Sort Drivers"),
            QStringLiteral("Options to sort drivers after changing entries are selected - continue with sort?")))
        return;
    // ArrangeDrivers gets 'A' where the preference says 'N'. The change of 'S' to 'N' when skill
    // is off comes afterwards, so that 'N' reaches ArrangeDrivers as it is.
    QChar Letter = Order == QLatin1Char('N') ? QLatin1Char('A') : Order;
    if (Letter == QLatin1Char('S') && !P.OptionsSkill)
        Letter = QLatin1Char('N');
    // Made from the preference and not from Letter. Order 'S' gives 11 or 12, and the top group
    // option adds 10, so the result is 21 or 22; any other order gives 0 or 10.
    int Extra = 0;
    if (Order == QLatin1Char('S'))
        Extra = P.AutoSortEntries10IsBest ? 11 : 12;
    if (P.AutoSortEntries10InTopGroup)
        Extra += 10;
    QStringList Sorted;
    for (int r = 1; !RaceData->Name.GetValue(r).trimmed().isEmpty(); ++r) {
        const QString Class = TrimUpper(RaceData->Name.GetValue(r));
        // ArrangeDrivers is called once for a class, with the first row that bears its name; later
        // rows of the class are skipped.
        if (Sorted.contains(Class))
            continue;
        Sorted << Class;
        // Automatic use: quiet, with the order code made above.
        ArrangeDrivers(uint16_t(r), Letter, P.AutoSortEntriesUseMinimumGroups ? 2 : 1, Extra, true);
    }
    // The sort has changed the entries after the caller saved them, so they are saved again, and
    // the frequencies are checked anew because drivers may now meet in other groups.
    SetupServices().SaveEntries();
    CheckIfClash(0, nullptr);
}

// Does nothing unless the database is in use, one is selected and DatabaseNewEntries is not 0. A
// value of 1 asks first; other values update without a question.
void OfferNewDatabaseDrivers()
{
    const TPreferences& P = *LivePreferences;
    if (!P.OptionsDatabase || P.DatabaseNewEntries == 0 || P.SelectedDataBase == 0)
        return;
    for (int r = 1; r <= RaceRowCount(); ++r)
        for (int s = 1; s <= ApplySetupMaximumCars(); ++s) {
            // The search is only for the first driver missing from the database. One is enough,
            // because DatabaseUpdate is called once for the meeting and the function then returns;
            // a refusal ends it as well.
            if (!HasName(r, s) || DbFindDriver(ApplySetupEntryName(r, s)) != -1)
                continue;
            if (P.DatabaseNewEntries == 1 &&
                !PopupAskYesNo(QStringLiteral("Update Database"),
                               QStringLiteral("There are driver(s) in entries that are not in the Database. These can be added "
                                              "to the Database at the end of the meeting, if they have not been removed from "
                                              "entries in the meanwhile.\r\nUpdate Database now?")))
                return;
            DatabaseUpdate();
            return;
        }
}

}  // namespace

// Returns true when a problem position was recorded, not when the setup is in order. Findings may
// be null when the caller does not want the texts. Warnings that are only shown as dialogs do not
// affect the result.
bool VerifyMeetingSetup(uint16_t& ProblemRace, uint16_t& ProblemDriver, TSetupFindings* Findings)
{
    TProblem Problem;
    // The groups are set up for every row before the checks read the race rows.
    for (int r = 1; r <= RaceRowCount(); ++r)
        SetupServices().SetupGroupsForRace(uint16_t(r), false);
    CheckRaceRows(Problem);
    // The order of the checks decides which position is handed back: a clash found here gives way
    // to anything a later check records.
    if (const int32_t Clash = CheckIfClash(0, nullptr); Clash != 0) {
        Problem.SetPacked(Clash);
        PopupError(QStringLiteral("Frequency clashes found!"));
        Problem.Note(QStringLiteral("Frequency clashes found"));
    }
    CheckDuplicateDrivers(Problem);
    CheckOtherClasses(Problem);
    CheckFrequencies(Problem);
    CheckTransponders(Problem);
    CheckOverallRaces();
    SetupServices().CheckMeetingSchedule();
    SetupServices().SetupGridHeadings();
    CheckRoundsInOrder();
    ProblemRace = Problem.Race;
    ProblemDriver = Problem.Driver;
    if (Findings)
        *Findings = Problem.Findings;
    return ProblemRace != 0 || ProblemDriver != 0;
}

// Preferences are written only when the side really changed.
void KeepDockSide(bool DockedLeft)
{
    if (LivePreferences->DockRaceDatabaseLeft == DockedLeft)
        return;
    LivePreferences->DockRaceDatabaseLeft = DockedLeft;
    SavePreferences();
}

// The order matters: entries are saved before the transponder test grid is filled again, and the
// sort comes before the transfer so that the slave receives the sorted entries.
void ApplyChangedEntries()
{
    const QString Name = QStringLiteral("SetupMeetingsForm.OkButtonClick");
    LogText(Name, QStringLiteral("Race data changed"));
    EntriesChanged = true;
    if (LivePreferences->SelectedTrackRecordsPBs != 0)
        LoadTrackRecords(false);
    SetupServices().SaveEntries();
    if (TransponderTestState == TRANSPONDER_TEST_QUICK_OPEN) {
        AddStatusBarMessage(QStringLiteral("Updating quick transponder test..."), QString());
        FillTransponderTestGrid();
        AddStatusBarMessage(QStringLiteral("Updated quick transponder test"), QString());
    }
    SortChangedEntries();
    // The slave starts the meeting with the master's entries; once races have run, each PC
    // keeps its own.
    if (MeetingRaces == 0 && LivePreferences->MasterSlaveOption == MASTER_SLAVE_MASTER)
        SetupServices().TransferFileMasterSlave(QLatin1Char('E'), 0);
    OfferNewDatabaseDrivers();
}

// Saves only when the option to update the database from entry fields is on and such a field has
// changed.
void SaveChangedDatabaseFields()
{
    if (LivePreferences->DatabaseUpdateDisabledEntryFields && DatabaseFieldsChanged)
        SaveDatabase();
}

// For each race row the drivers are sent first and the class after them, both with the same row
// number; the run, with the meeting description, goes out once at the end.
void SendRaceMonitorRecords()
{
    if (!LivePreferences->RaceMonitor)
        return;
    TMeetingSetupServices& Services = SetupServices();
    for (int r = 1; r <= RaceRowCount(); ++r) {
        for (int s = 1; s <= ApplySetupMaximumCars(); ++s) {
            if (!HasName(r, s))
                continue;
            // The slot serves as the car number, as text in both competitor records and again as a
            // number in the second.
            const QString Number = QString::number(s);
            Services.RaceMonitorSendCompetitor(Number, RaceEntries->AMBrc.GetValue(r, s), ApplySetupEntryName(r, s), QString(), r);
            Services.RaceMonitorSendCompetitorExt(Number, s, ApplySetupEntryName(r, s), QString(), RaceEntries->Specs.GetValue(r, s));
        }
        Services.RaceMonitorSendClass(r, RaceData->Name.GetValue(r));
    }
    Services.RaceMonitorSendRun(1, MeetingDescription);
}

