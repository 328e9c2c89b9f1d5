/*
 * Moves data both ways between the current meeting's entries and the driver database in memory.
 * DBUpdate and the functions it calls carry race rows and drivers into the database;
 * PasteDriverRecord and PasteRace copy database records into the entries and refresh the open
 * setup screen. Race rows, classes, drivers and sub-records are numbered from 1, and the search
 * loops stop at an empty name or a DrsPtr of 0, so these lists must stay free of gaps.
 * DatabaseUpdate and UpdateAndSortDatabase can also write the file through SaveDatabase; the other
 * functions change memory only.
 */
#include "setup/DriverDatabaseOperations.h"

#include "kit/tvCommaText.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "kit/tvWaitBox.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "model/DatabaseTables.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/InstallationFolders.h"
#include "model/RaceCodes.h"
#include "model/RunRaceTables.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/DriverDatabaseRecords.h"
#include "setup/DriverDatabaseWindow.h"
#include "setup/DriverSlots.h"
#include "setup/MeetingSetupServices.h"
#include "setup/MeetingsScreen.h"

#include <QDir>
#include <algorithm>
#include <memory>

// DatabaseUpdate reads this to decide between saving the file at once and only marking the
// database as changed for the open window.
bool DatabaseWindowOpen = false;

TSeam<TSetupDatabaseControls*> SetupDatabaseControls;

// The base class answers as if nothing were chosen. A Driver of 0 makes PasteDriverRecord give up,
// because it accepts numbers from 1 to DbDriverCount only.
void TSetupDatabaseControls::SelectedTreeNode(int& Driver, int& Child) const
{
    Driver = 0;
    Child = 0;
}
// Minus one means no choice at all, which differs from item 0: FillEntryFromDatabase takes 0 as a
// choice and stores it, while ChooseSubRecord looks at the other class only from item 1.
int TSetupDatabaseControls::OtherClassItem() const { return -1; }
QString TSetupDatabaseControls::OtherClassText() const { return QString(); }
QList<int> TSetupDatabaseControls::SelectedDatabaseClasses() const { return {}; }
// Class 0 is skipped by PasteRace, so modes 2 and 3 paste nothing while no controls are shown.
int TSetupDatabaseControls::CurrentDatabaseClass() const { return 0; }
int TSetupDatabaseControls::LookUpDatabaseClass() const { return 0; }
void TSetupDatabaseControls::DeselectDatabaseClasses() {}

namespace {

const QString DriverDatabaseOperationsLogName = QStringLiteral("DriverDatabase");

// Application messages of the update.
constexpr uint16_t MessageAutoSaveOff = 76;
constexpr uint16_t MessageRacedDriverMissing = 77;
constexpr uint16_t MessageRacedDriversCounted = 1;

// The setup screen's database controls; the least ones (nothing chosen) while none is shown.
TSetupDatabaseControls& DatabaseControls()
{
    // One static object stands in while the seam is empty, so callers can use the returned
    // reference without a null check.
    static TSetupDatabaseControls Nothing;
    TSetupDatabaseControls* Shown = SetupDatabaseControls.Get();
    return Shown != nullptr ? *Shown : Nothing;
}

// The open setup screen (the meeting's or the drivers-only one), or null.
TSetupMeetingsForm* OpenSetupScreen()
{
    // The meeting's screen wins when both exist. The result can be null, so callers test it before
    // each use.
    if (SetupMeetingsForm)
        return SetupMeetingsForm.data();
    return DriverOnlyForm.data();
}

// The number of the database class named Name (trimmed, upper case), else the first free one.
int DatabaseClassNumber(const QString& Name)
{
    // Name must arrive trimmed and in upper case, since only the stored names are converted here.
    // With classes "A" and "B" stored, "B" gives 2 and "X" gives 3, the first number with an empty
    // name. A caller that must know whether the class exists has to test the name at the returned
    // number.
    const TResizeRaceClass& C = DriverDatabase->RaceClass;
    int k = 1;
    while (!C.Name.GetValue(k).isEmpty() && TrimUpper(C.Name.GetValue(k)) != Name)
        ++k;
    return k;
}

// The group number of a race row within its class: 0 for the first group.
int GroupNumber(int Row) { return GetHigherRaces(RaceData->Name.GetValue(Row), RaceData->Group.GetValue(Row)); }

}  // namespace

// Compares trimmed names without regard to case and returns the first match, so of two drivers
// with equal names the lower number is found. The result is -1 both for an unknown name and while
// no database is loaded.
int DbFindDriver(const QString& Name)
{
    if (!DatabaseLoaded || DriverDatabase == nullptr)
        return -1;
    const QString Wanted = TrimUpper(Name);
    const TResizeDatabaseDriver& D = DriverDatabase->DriverData;
    for (int d = 1; d <= D.Name.GetLength(); ++d) {
        if (TrimUpper(D.Name.GetValue(d)) == Wanted)
            return d;
    }
    return -1;
}

// Looks up each race row's class and shows an error for one that is absent or not valid. The
// result is true on every path, so the check informs the user but does not stop the caller.
bool DbCheckEntriesClasses()
{
    if (!MeetingDataLoaded || !DatabaseLoaded || LivePreferences == nullptr || !LivePreferences->EnforceDataBaseClasses)
        return true;
    const TResizeRaceClass& C = DriverDatabase->RaceClass;
    for (int Row = 1; !TrimText(RaceData->Name.GetValue(Row)).isEmpty(); ++Row) {
        const QString Name = TrimUpper(RaceData->Name.GetValue(Row));
        const int k = DatabaseClassNumber(Name);
        // DatabaseClassNumber returns the first free number for an unknown class, so an empty name
        // there means the class was not found.
        if (C.Name.GetValue(k).isEmpty() || !C.Valid.GetValue(k)) {
            PopupError(QStringLiteral("Entries contain a class that is either not in the Database, or is set as not "
                                      "valid in the Database\r\n") +
                       RaceData->Name.GetValue(Row));
        }
    }
    return true;
}

// Copies a race row into the database class of the same name, or into the class ClassName when one
// is given, and adds the round times and finals of all groups of the row's class. Returns 1 when
// the class was written and 0 when the row was passed over.
int DBUpdateClass(int Row, const QString& ClassName)
{
    LogText(DriverDatabaseOperationsLogName, QStringLiteral("DBUpdateClass,") + QString::number(Row));
    const QString RowClass = TrimUpper(RaceData->Name.GetValue(Row));
    // Only the first group's row writes the class. Later groups are skipped because the loops
    // below already gather their values by class name.
    if (RowClass.isEmpty() || GroupNumber(Row) != 0)
        return 0;
    TResizeRaceClass& C = DriverDatabase->RaceClass;
    const int k = DatabaseClassNumber(ClassName.isEmpty() ? RowClass : TrimUpper(ClassName));
    // Whether a class is valid is a setting of the database, so it is kept aside and put back
    // after the copy from the race row.
    const bool Valid = C.Valid.GetValue(k);
    RaceData->CopyTo(uint16_t(Row), uint16_t(k), &C);
    C.Valid.SetValue(k, Valid);
    // The settings come from the row, but the class keeps the name the caller asked for, so it is
    // set after the copy.
    if (!ClassName.isEmpty())
        C.Name.SetValue(k, ClassName);

    // Round times are stored as one flat list of triples: group number, round, race time. A class
    // whose group 0 runs 300 and group 1 runs 240 in round 1 gives 0,1,300,1,1,240. PasteRace
    // reads the list back in the same order.
    QStringList Triples;
    for (int n = 1; n <= OverallRaces->RacePointer.GetLength(); ++n) {
        const int Race = OverallRaces->RacePointer.GetValue(n);
        if (TrimUpper(RaceData->Name.GetValue(Race)) != RowClass)
            continue;
        Triples << QString::number(GroupNumber(Race)) << QString::number(OverallRaces->RoundNo.GetValue(n))
                << QString::number(OverallRaces->RaceTime.GetValue(n));
    }
    C.RaceTimesByRnd.SetValue(k, CommaTextJoin(Triples));

    for (int r = 1; !RaceData->Name.GetValue(r).isEmpty(); ++r) {
        if (TrimUpper(RaceData->Name.GetValue(r)) != RowClass)
            continue;
        const int g = GroupNumber(r);
        // Group numbers start at 0 but the by-group columns at 1, so group 0 is kept at position
        // 1. ApplyGroupFinals expects the same shifted position.
        C.FinalTimeByGroup.SetValue(k, g + 1, RaceData->DefaultFinalTime.GetValue(r));
        C.FinalsNumberByGroup.SetValue(k, g + 1, RaceData->NumberFinals.GetValue(r));
    }
    return 1;
}

// Stores one entry as a driver record plus a sub-record for the class it ran in, creating either
// when it is not there yet. Returns the driver's number, or -1 for a slot without a name, which
// lets DBUpdate call it for every slot of a race.
int UpdateDriverInDatabase(int Row, int Slot)
{
    LogText(DriverDatabaseOperationsLogName, QStringLiteral("UpdateDriverInDatabase, ") + QString::number(Row) + QLatin1Char(',') +
                         QString::number(Slot));
    const TPreferences& P = *LivePreferences;
    const TResizeDriver& E = *RaceEntries;
    QString Class = TrimUpper(RaceData->Name.GetValue(Row));
    // An entry can run in another class than its race row. A number within OtherClassNames
    // replaces the row's class for the sub-record search below; 0 or a number beyond the list
    // keeps the row's class.
    const int Other = E.InAnotherClass.GetValue(Row, Slot);
    if (Other >= 1 && Other <= OtherClassNames->GetLength()) {
        Class = TrimUpper(OtherClassNames->GetValue(Other));
        DBUpdateClass(Row, Class);
    }
    const QString EntryName = E.Name.GetValue(Row, Slot);
    if (TrimText(EntryName).isEmpty())
        return -1;
    // The date is what follows the first blank of the meeting's date text; without a blank it is
    // empty. It ends up in LastRun, which ChooseSubRecord compares to find the class raced last.
    const qsizetype Blank = MeetingDateText.indexOf(QLatin1Char(' '));
    const QString Date = Blank < 0 ? QString() : MeetingDateText.mid(Blank + 1);

    TResizeDatabaseDriver& D = DriverDatabase->DriverData;
    TResizeDataBaseDriverSub& S = DriverDatabase->DriverSubRecords;
    const TResizeRaceClass& C = DriverDatabase->RaceClass;
    // A DrsPtr of 0 marks the end of the sub-records, so the first one found is where a new
    // sub-record goes.
    const auto FirstFreeSub = [&] {
        int r = 1;
        while (S.DrsPtr.GetValue(r) != 0)
            ++r;
        return r;
    };
    const QString Wanted = TrimUpper(EntryName);
    int p = 1;
    int k = 0;
    bool NewDriver = false;
    // Walks the drivers until the name matches or an empty name ends the list; in the second case
    // p is already the number for the new driver. For a known driver, k becomes the sub-record
    // that belongs to p and has the same class name, else a free one. Sub-records without a class
    // (ClassPtr 0) are not considered.
    for (;; ++p) {
        if (D.Name.GetValue(p).isEmpty()) {
            NewDriver = true;
            k = FirstFreeSub();
            break;
        }
        if (TrimUpper(D.Name.GetValue(p)) == Wanted) {
            for (int r = 1; S.DrsPtr.GetValue(r) != 0 && k == 0; ++r) {
                const int Cls = S.ClassPtr.GetValue(r);
                if (S.DrsPtr.GetValue(r) == p && Cls != 0 && TrimUpper(C.Name.GetValue(Cls)) == Class)
                    k = r;
            }
            if (k == 0)
                k = FirstFreeSub();
            break;
        }
    }
    // This must be asked before DrsPtr is written further down, because a value of 0 is the only
    // sign that the sub-record is new and has to be counted.
    const bool NewSub = S.DrsPtr.GetValue(k) == 0;
    const int ClassNumber = DatabaseClassNumber(Class);
    if (NewDriver) {
        ++DbDriverCount;
        D.Name.SetValue(p, EntryName);
    }

    // The history keeps each transponder text once: a text not yet listed is added behind the last
    // one, and a known one leaves the history as it is.
    const QString Transponder = TransponderNumberText(QChar(INPUT_PURE_RC4_NETWORK), E.AMBrc.GetValue(Row, Slot),
                                                      E.AMBrcCarId.GetValue(Row, Slot));
    bool Known = false;
    for (int h = 1; h <= D.AMBrcHistory.GetLength(p) && !Known; ++h)
        Known = D.AMBrcHistory.GetValue(p, h) == Transponder;
    if (!Known)
        D.AMBrcHistory.SetValue(p, D.AMBrcHistory.GetLength(p) + 1, Transponder);

    // Decides whether an empty entry field may clear a stored one. With ID1 at 7 in the database
    // and 0 in the entry, the 7 stays unless this option is on; DatabaseUpdateID1 must be on in
    // either case.
    const bool Blanks = P.DatabaseUpdateBlankOverwrite;
    // Index is a driver number or a sub-record number, depending on the column handed in. The
    // column is written only when the value differs.
    const auto Update = [](auto& Column, int Index, auto Value) {
        if (Column.GetValue(Index) != Value)
            Column.SetValue(Index, Value);
    };
    if (P.DatabaseUpdateID1 && (E.ID1.GetValue(Row, Slot) != 0 || Blanks))
        Update(D.ID1, p, E.ID1.GetValue(Row, Slot));
    if (P.DatabaseUpdateID2 && (E.ID2.GetValue(Row, Slot) != QLatin1Char(' ') || Blanks))
        Update(D.ID2, p, E.ID2.GetValue(Row, Slot));
    if (P.DatabaseUpdateID3 && (E.ID3.GetValue(Row, Slot) != 0 || Blanks))
        Update(D.ID3, p, E.ID3.GetValue(Row, Slot));
    if (!TrimText(E.Club.GetValue(Row, Slot)).isEmpty() || Blanks)
        Update(D.Club, p, E.Club.GetValue(Row, Slot));
    if (E.UserField1.GetValue(Row, Slot) != 0 || Blanks)
        Update(D.UserField1, p, E.UserField1.GetValue(Row, Slot));
    if (!TrimText(E.Phonetic.GetValue(Row, Slot)).isEmpty() || Blanks)
        D.Phonetic.SetValue(p, E.Phonetic.GetValue(Row, Slot));
    // Skill has no blank test, so the entry's value replaces the stored one each time.
    D.Skill.SetValue(p, E.Skill.GetValue(Row, Slot));

    // Setting DrsPtr takes the sub-record into use and extends the list that the loops over
    // sub-records walk.
    S.DrsPtr.SetValue(k, p);
    S.ClassPtr.SetValue(k, ClassNumber);
    Update(S.Flag, k, P.CarFlag.GetValue(Slot));
    // An empty frequency leaves the stored one in place, whatever the blank-overwrite option says,
    // whereas the bands and the position in use below are taken over as they are.
    for (int n = 1; n <= E.Frequencies.GetLength(Row, Slot); ++n) {
        const QString Freq = E.Frequencies.GetValue(Row, Slot, n);
        if (!Freq.isEmpty() && S.Freq.GetValue(k, n) != Freq)
            S.Freq.SetValue(k, n, Freq);
    }
    S.FreqBand1.SetValue(k, E.FreqBand1.GetValue(Row, Slot));
    S.FreqBand2.SetValue(k, E.FreqBand2.GetValue(Row, Slot));
    S.FUsed.SetValue(k, E.FreqUsed.GetValue(Row, Slot));
    if (E.EntryFees.GetValue(Row, Slot) != 0 || Blanks)
        S.Fees.SetValue(k, E.EntryFees.GetValue(Row, Slot));
    S.LastRun.SetValue(k, Date);
    if (!TrimText(E.Specs.GetValue(Row, Slot)).isEmpty() || Blanks)
        S.Specs.SetValue(k, E.Specs.GetValue(Row, Slot));
    if (P.DatabaseUpdateOtherClass)
        S.InAnotherClass.SetValue(k, Other);
    if (P.DatabaseUpdateDPSDisqualify)
        S.DisqFromDPS.SetValue(k, E.DisqFromDPS.GetValue(Row, Slot));
    if (E.AMBrc.GetValue(Row, Slot) > 0 || Blanks)
        S.AMBrc.SetValue(k, E.AMBrc.GetValue(Row, Slot));
    S.AMBrcCarId.SetValue(k, E.AMBrcCarId.GetValue(Row, Slot));
    // The count follows the list: it grows only when a free sub-record was taken, not when the
    // driver's sub-record for this class was updated.
    if (NewSub)
        ++DbSubRecordCount;
    return p;
}

// Letters selects the work: C for classes, D for drivers, and A to go ahead without asking the
// user. The order of the letters does not matter.
void DBUpdate(const QString& Letters)
{
    LogText(DriverDatabaseOperationsLogName, QStringLiteral("DBUpdate"));
    if (!Letters.contains(QLatin1Char('A')) &&
        !PopupAskYesNo(QStringLiteral("Updating Database"),
                       QStringLiteral("Update database with race/driver data from current entries?")))
        return;
    // Classes go first, so that a class new to the database already has its name and number when
    // UpdateDriverInDatabase looks it up for a sub-record.
    if (Letters.contains(QLatin1Char('C'))) {
        for (int Row = 1; !RaceData->Name.GetValue(Row).isEmpty(); ++Row)
            DBUpdateClass(Row);
    }
    if (Letters.contains(QLatin1Char('D'))) {
        for (int Row = 1; !RaceData->Name.GetValue(Row).isEmpty(); ++Row) {
            for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot)
                UpdateDriverInDatabase(Row, Slot);
        }
    }
}

void DatabaseUpdate()
{
    LogText(DriverDatabaseOperationsLogName, QStringLiteral("DatabaseUpdate"));
    DBUpdate(QStringLiteral("DC"));
    // With the database window closed the file is written straight away. With it open, the change
    // is only flagged and shown, and the file is left alone here.
    if (!DatabaseWindowOpen) {
        SaveDatabase();
        return;
    }
    DatabaseChanged = true;
    DbRefreshDisplay();
}

// Takes changed entries into the database, sorts it and saves it. Nothing happens unless a
// database is loaded and the entries were changed, and with automatic saving switched off the user
// only gets a message.
void UpdateAndSortDatabase(bool Ask)
{
    LogText(DriverDatabaseOperationsLogName, QStringLiteral("UpdateAndSortDatabase"));
    if (!DatabaseLoaded || !EntriesChanged)
        return;
    if (!LivePreferences->DatabaseAutoSave) {
        DisplayDialog(MessageAutoSaveOff, QStringLiteral("Update of Database for drivers and classes from this meeting "
                                                         "not done - option is switched off"));
        return;
    }
    if (Ask && !PopupAskYesNo(QStringLiteral("Save Database?"),
                              QStringLiteral("Entries were changed, update Database for these changes?")))
        return;
    // The letter A keeps DBUpdate from asking a second time, as the question was either put above
    // or not wanted by the caller.
    DBUpdate(QStringLiteral("ADC"));
    // Sorting comes after the update because new drivers are added at the end of the list, and
    // before the save so that the file gets the sorted order. The letter O leaves the order alone.
    if (LivePreferences->DatabaseAutoSort != QLatin1Char('O'))
        SortDatabase(LivePreferences->DatabaseAutoSort, DriverDatabase);
    SaveDatabase();
}

namespace {

// The sub-records of Driver in number order.
QList<int> SubRecordsOf(int Driver)
{
    const TResizeDataBaseDriverSub& S = DriverDatabase->DriverSubRecords;
    QList<int> Found;
    // The first DrsPtr of 0 ends the search, so a gap in the list would hide the sub-records
    // behind it.
    for (int r = 1; S.DrsPtr.GetValue(r) != 0; ++r) {
        if (S.DrsPtr.GetValue(r) == Driver)
            Found << r;
    }
    return Found;
}

// The sub-record of Driver that a paste into race row Row uses when the tree gave only the
// driver: its only one, else the one of the wanted class, else the one raced last.
int ChooseSubRecord(int Driver, int Row)
{
    const QList<int> Subs = SubRecordsOf(Driver);
    // With no sub-records, value(0) gives 0, which callers take as no sub-record; with one, there
    // is nothing to choose.
    if (Subs.size() <= 1)
        return Subs.value(0);
    // The wanted class is that of the race on screen. When another class is chosen in the
    // controls, it is the class of race row Row, or the chosen text if no row was given.
    QString Wanted = RaceData->Name.GetValue(ScreenRaceNumber);
    const TSetupDatabaseControls& Controls = DatabaseControls();
    if (Controls.OtherClassItem() >= 1)
        Wanted = Row > 0 ? RaceData->Name.GetValue(Row) : Controls.OtherClassText();
    const TResizeDataBaseDriverSub& S = DriverDatabase->DriverSubRecords;
    const TResizeRaceClass& C = DriverDatabase->RaceClass;
    for (int r : Subs) {
        if (TrimUpper(C.Name.GetValue(S.ClassPtr.GetValue(r))) == TrimUpper(Wanted))
            return r;
    }
    // Starts from the first sub-record so that there is a result even if no run date is later than
    // the zero date. Only a strictly later date replaces it, so the lower number wins between
    // equal dates.
    int Latest = Subs.first();
    QDateTime LatestRun = ZeroDateTime();
    for (int r : Subs) {
        const QDateTime Run = TextToDateTime(S.LastRun.GetValue(r));
        if (Run > LatestRun) {
            LatestRun = Run;
            Latest = r;
        }
    }
    return Latest;
}

// Fills the entry at Row, Slot from database driver Driver and its sub-record Sub.
void FillEntryFromDatabase(int Row, int Slot, int Driver, int Sub, QChar Mode)
{
    const TPreferences& P = *LivePreferences;
    const TResizeDatabaseDriver& D = DriverDatabase->DriverData;
    const TResizeDataBaseDriverSub& S = DriverDatabase->DriverSubRecords;
    TResizeDriver& E = *RaceEntries;
    E.Name.SetValue(Row, Slot, D.Name.GetValue(Driver));
    if (P.DatabasePasteID1)
        E.ID1.SetValue(Row, Slot, D.ID1.GetValue(Driver));
    if (P.DatabasePasteID2)
        E.ID2.SetValue(Row, Slot, D.ID2.GetValue(Driver));
    if (P.DatabasePasteID3)
        E.ID3.SetValue(Row, Slot, D.ID3.GetValue(Driver));
    E.Club.SetValue(Row, Slot, D.Club.GetValue(Driver));
    E.UserField1.SetValue(Row, Slot, D.UserField1.GetValue(Driver));
    E.Phonetic.SetValue(Row, Slot, D.Phonetic.GetValue(Driver));
    E.Skill.SetValue(Row, Slot, D.Skill.GetValue(Driver));
    E.SendHTMLviaEmail.SetValue(Row, Slot, D.SendHTMLviaEmail.GetValue(Driver));

    const int Band1 = S.FreqBand1.GetValue(Sub);
    E.FreqBand1.SetValue(Row, Slot, Band1);
    E.FreqBand2.SetValue(Row, Slot, S.FreqBand2.GetValue(Sub));
    for (int n = 1; n <= S.Freq.GetLength(Sub); ++n)
        E.Frequencies.SetValue(Row, Slot, n, S.Freq.GetValue(Sub, n));
    // The number is held back to the positions available on band 0: a stored 5 with
    // NumberFrequencies at 3 becomes 3. On other bands it is taken over unchanged.
    int Used = S.FUsed.GetValue(Sub);
    // A crystal radio has only the positions the settings show.
    if (Band1 == 0 && Used > int(P.NumberFrequencies))
        Used = P.NumberFrequencies;
    E.FreqUsed.SetValue(Row, Slot, Used);
    // D takes the fee stored with the sub-record and S the fixed fee from the preferences. With
    // another setting the entry's fee becomes 0, also when it had one before.
    double Fee = 0;
    if (P.DatabasePasteFee == QLatin1Char('D'))
        Fee = S.Fees.GetValue(Sub);
    else if (P.DatabasePasteFee == QLatin1Char('S'))
        Fee = P.DatabaseFeeToPaste;
    E.EntryFees.SetValue(Row, Slot, Fee);
    E.Specs.SetValue(Row, Slot, S.Specs.GetValue(Sub));
    // With the option off this writes false, so a mark left in the slot by an earlier entry is
    // cleared and not kept.
    E.DisqFromDPS.SetValue(Row, Slot, P.DatabasePasteDPSDisqualify && S.DisqFromDPS.GetValue(Sub));
    if (P.DatabasePasteOtherClass)
        E.InAnotherClass.SetValue(Row, Slot, S.InAnotherClass.GetValue(Sub));
    // Comes after the stored value so that the class chosen on screen wins when pasting from the
    // combo box, including item 0.
    if (Mode == QLatin1Char('k') && DatabaseControls().OtherClassItem() >= 0)
        E.InAnotherClass.SetValue(Row, Slot, DatabaseControls().OtherClassItem());
    E.AMBrc.SetValue(Row, Slot, S.AMBrc.GetValue(Sub));
    E.AMBrcCarId.SetValue(Row, Slot, S.AMBrcCarId.GetValue(Sub));
    E.AutoCalcFees.SetValue(Row, Slot, true);
}

// The slot whose car flag is Flag (trimmed, case-blind); 0 when none.
int SlotWithFlag(const QString& Flag)
{
    // The lowest slot wins when two slots carry the same flag. Slots count from 1, so 0 is free to
    // mean no match.
    for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot) {
        if (TrimUpper(LivePreferences->CarFlag.GetValue(Slot)) == TrimUpper(Flag))
            return Slot;
    }
    return 0;
}

}  // namespace

// Modes C, b and k paste from the database, and D copies the entry at the cursor to another place.
// The database modes first settle the driver and sub-record, then the target race and slot are
// worked out, and the data is written last, so a failure on the way leaves the entries untouched.
// With LookUpOnly a database mode returns the sub-record number instead of pasting, though
// DbCurrentDriver has moved by then.
int PasteDriverRecord(int Position, int Row, QChar Mode, bool LookUpOnly)
{
    const QString Log = QStringLiteral("PasteDriverRecord");
    LogText(Log, QStringLiteral("PasteDriverRecord, %1,%2,").arg(Position).arg(Row) + Mode);
    if (!SetupServices().CheckCommandRequirement(QLatin1Char('K'), 0))
        return PASTE_FAILED;
    const bool FromDatabase = Mode == QLatin1Char('C') || Mode == QLatin1Char('b') || Mode == QLatin1Char('k');
    int Driver = 0;
    int Sub = 0;
    if (FromDatabase) {
        LogText(Log, QStringLiteral("Branch 1"));
        LogText(Log, QStringLiteral("Race: ") + QString::number(ScreenRaceNumber));
        int Child = 0;
        // In mode k, Position carries the driver number and not a slot. The other database modes
        // take the driver and child from the selected tree node.
        if (Mode == QLatin1Char('k')) {
            LogText(Log, QStringLiteral("PASTE_FROM_COMBO_BOX"));
            LogText(Log, QStringLiteral("Branch: ") + QString::number(Position));
            Driver = Position;
        } else {
            DatabaseControls().SelectedTreeNode(Driver, Child);
        }
        if (!DatabaseLoaded || Driver < 1 || Driver > DbDriverCount)
            return PASTE_FAILED;
        // A double click on the driver node itself is ignored while the option is off. It returns
        // PASTE_DONE, so the caller does not see it as a failed paste.
        if (Mode == QLatin1Char('C') && Child == 0 && !LivePreferences->DatabaseUseDoubleClick) {
            LogText(Log, QStringLiteral("DblClick, exiting"));
            return PASTE_DONE;
        }
        if (Child > 0) {
            LogText(Log, QStringLiteral("Level>0"));
            // Set before the call because WhatSubRecord is given only the child's number and not
            // the driver's. A negative answer is turned into 0, which leads to the automatic
            // choice below.
            DbCurrentDriver = uint16_t(Driver);
            Sub = std::max(WhatSubRecord(Child), 0);
        }
        LogText(Log, QStringLiteral("tempdb1=") + QString::number(Driver));
        LogText(Log, QStringLiteral("tempdb2=") + QString::number(Sub));
        if (Sub == 0) {
            DbCurrentDriver = uint16_t(Driver);
            Sub = ChooseSubRecord(Driver, Row);
        }
        if (LookUpOnly)
            return Sub;
    }

    // Row 0 stands for the race on screen. The slot is Position when that is positive, else the
    // cursor's slot; mode k also uses the cursor, since its Position is a driver number.
    const int Target = Row != 0 ? Row : ScreenRaceNumber;
    int Slot = Position > 0 && Mode != QLatin1Char('k') ? Position : ScreenDriverNumber;
    LogText(Log, QStringLiteral("Paste position=") + QString::number(Slot));
    LogText(Log, QStringLiteral("Race=") + QString::number(Target));
    if (Position == PASTE_FIRST_FLAGGED_SLOT) {
        // When the paste goes into the race on screen, the cursor moves along to the slot found. A
        // race without such a slot ends the paste.
        Slot = FirstEmptyFlaggedSlot(Target);
        if (Slot == 0)
            return PASTE_FAILED;
        if (Target == ScreenRaceNumber)
            ScreenDriverNumber = uint16_t(Slot);
    } else if (Position == PASTE_AT_LAST_FLAG) {
        // Uses the flag the driver had when the sub-record was last updated. If no slot has that
        // flag now, the user may paste at the cursor instead; answering no ends the paste with
        // nothing written.
        const QString Flag = DriverDatabase->DriverSubRecords.Flag.GetValue(Sub);
        Slot = SlotWithFlag(Flag);
        if (Slot == 0) {
            if (!PopupAskYesNo(QStringLiteral("Paste driver"),
                               QStringLiteral("No match for flag ") + Flag + QStringLiteral(" in race.") +
                                   QStringLiteral("\r\n\r\nPaste at current cursor position?")))
                return PASTE_FAILED;
            Slot = ScreenDriverNumber;
        }
    }
    if (Target < 1 || Slot < 1)
        return PASTE_FAILED;

    if (Mode == QLatin1Char('D')) {
        LogText(Log, QStringLiteral("Copying driver"));
        RaceEntries->CopyTo(ScreenRaceNumber, ScreenDriverNumber, uint16_t(Target), uint16_t(Slot), RaceEntries);
    } else if (FromDatabase) {
        LogText(Log, QStringLiteral("Pasting driver, %1,%2,%3,%4").arg(Target).arg(Slot).arg(Driver).arg(Sub));
        FillEntryFromDatabase(Target, Slot, Driver, Sub, Mode);
    }
    // The entries changed: the screen counts it, so OK saves the paste and Cancel asks.
    if (TSetupMeetingsForm* Screen = OpenSetupScreen())
        Screen->RefreshMeetingScreen(true);
    return PASTE_DONE;
}

// GroupPosition counts from 1, one more than the group number. A stored value of 0 means nothing
// is known for that group, so the row keeps what it has.
void ApplyGroupFinals(int Row, int Class, int GroupPosition)
{
    const TResizeRaceClass& C = DriverDatabase->RaceClass;
    if (C.FinalTimeByGroup.GetValue(Class, GroupPosition) > 0)
        RaceData->DefaultFinalTime.SetValue(Row, C.FinalTimeByGroup.GetValue(Class, GroupPosition));
    if (C.FinalsNumberByGroup.GetValue(Class, GroupPosition) > 0)
        RaceData->NumberFinals.SetValue(Row, C.FinalsNumberByGroup.GetValue(Class, GroupPosition));
}

// A negative Mode names the class directly: -4 pastes class 4 and leaves the screen alone. Modes
// 1, 2 and 3 take the selected, the current or the looked-up class from the controls, and other
// values paste class 1. Mode 3 starts at the race on screen, the others at the first row that is
// empty or holds a placeholder name. Each further class goes one row down.
void PasteRace(int Mode)
{
    LogText(DriverDatabaseOperationsLogName, QStringLiteral("PasteRace,") + QString::number(Mode));
    int Row = 1;
    if (Mode == 3) {
        Row = ScreenRaceNumber;
    } else {
        for (;; ++Row) {
            const QString Name = TrimText(RaceData->Name.GetValue(Row));
            if (Name.isEmpty() || Name == QLatin1String("<New Race>") || Name == QLatin1String("<inserted>"))
                break;
        }
    }
    TSetupDatabaseControls& Controls = DatabaseControls();
    QList<int> Classes;
    if (Mode < 0)
        Classes << -Mode;
    else if (Mode == 1)
        Classes = Controls.SelectedDatabaseClasses();
    else if (Mode == 2)
        Classes << Controls.CurrentDatabaseClass();
    else if (Mode == 3)
        Classes << Controls.LookUpDatabaseClass();
    else
        Classes << 1;

    const TResizeRaceClass& C = DriverDatabase->RaceClass;
    TSetupMeetingsForm* Screen = OpenSetupScreen();
    for (int Class : Classes) {
        if (Class < 1 || Row < 1)
            continue;
        const QString ClassName = TrimUpper(C.Name.GetValue(Class));
        if (C.ControlPractice.GetValue(Class)) {
            bool Exists = false;
            for (int r = 1; !RaceData->Name.GetValue(r).isEmpty() && !Exists; ++r)
                Exists = TrimUpper(RaceData->Name.GetValue(r)) == ClassName;
            // A controlled practice session may exist only once in the entries. Finding it ends
            // the whole paste, so the classes after it are dropped while those already pasted
            // stay.
            if (Exists) {
                PopupError(QStringLiteral("Cannot paste controlled practice session:\r\n") + C.Name.GetValue(Class) +
                           QStringLiteral("\r\nSession already exists in entries"));
                break;
            }
        }
        C.CopyTo(uint16_t(Class), uint16_t(Row), RaceData);
        // The group is blanked first, so that the row holds no group letter from the copied class
        // while GetNextGroup works out the new one.
        RaceData->Group.SetValue(Row, QLatin1Char(' '));
        RaceData->Group.SetValue(Row, SetupServices().GetNextGroup(uint16_t(Row)));
        SetupServices().SetupGroupsForRace(uint16_t(Row), false);
        if (Mode >= 0 && Screen != nullptr)
            Screen->OnRaceDataChange();

        // The group has to be settled by now, since its number picks the stored times and finals
        // that belong to this row.
        const int g = GroupNumber(Row);
        const QStringList Times = CommaTextSplit(C.RaceTimesByRnd.GetValue(Class));
        // Reads the triples written by DBUpdateClass; an incomplete one at the end is ignored.
        // From 0,1,300,1,1,240 a row with group number 1 takes only the second triple and sets 240
        // for round 1. A time of 0 changes nothing, and neither does a round with no entry for
        // this row in OverallRaces.
        for (int t = 0; t + 2 < Times.size(); t += 3) {
            const int RaceTime = Times[t + 2].toInt();
            if (Times[t].toInt() != g || RaceTime == 0)
                continue;
            const int Round = Times[t + 1].toInt();
            for (int n = 1; n <= OverallRaces->RacePointer.GetLength(); ++n) {
                if (OverallRaces->RacePointer.GetValue(n) == Row && OverallRaces->RoundNo.GetValue(n) == Round) {
                    OverallRaces->RaceTime.SetValue(n, RaceTime);
                    break;
                }
            }
        }
        // Follows the copy of the class so that values kept for this group replace the general
        // ones.
        ApplyGroupFinals(Row, Class, g + 1);
        RaceData->ControlPractice.SetValue(Row, C.ControlPractice.GetValue(Class));
        // A controlled practice session carries no group, so the letter is removed again once the
        // group's values have been looked up.
        if (RaceData->ControlPractice.GetValue(Row))
            RaceData->Group.SetValue(Row, QLatin1Char(' '));
        ++Row;
    }
    if (Mode >= 0) {
        if (Screen != nullptr)
            Screen->RefreshMeetingScreen(false);
        Controls.DeselectDatabaseClasses();
    }
}

// Collects the drivers with at least one lap in the saved race results and adds one meeting to
// each. Nothing records that the results were counted, so it must run once per meeting. The new
// counts are in memory only until the database is saved.
void UpdateDatabaseForRacedDrivers(bool Quiet)
{
    const QString Log = QStringLiteral("UpdateDatabaseForRacedDrivers");
    LogText(Log, Log);
    TWaitBox Wait(QStringLiteral("Updating Meetings Raced values in Database"));
    QStringList Raced;
    const QDir Folder(SaveDirectory);
    // The two question marks match exactly two characters, so only files with a two-character
    // ending after the main name are read.
    const QStringList Files =
        Folder.entryList({RaceResultsMain + QStringLiteral("??.dat")}, QDir::Files, QDir::Name);
    for (const QString& File : Files) {
        LogText(Log, QStringLiteral("checking race ") + File);
        std::unique_ptr<TResizeRunRace> Race;
        SetupServices().LoadRaceResult(Race, Folder.filePath(File));
        if (!Race)
            continue;
        Wait.SetText(QStringLiteral("Checking ") + Race->Name + QLatin1Char(' ') + Race->Group);
        const TResizeRunRaceDriver& Cars = *Race->Drivers[0];
        for (int Car = 1; Car <= Cars.Name.GetLength(); ++Car) {
            const QString Name = Cars.Name.GetValue(Car);
            LogText(Log, QStringLiteral("checking ") + Name);
            if (Cars.LapsDone.GetValue(Car) <= 0)
                continue;
            LogText(Log, QStringLiteral("done laps ") + Name);
            // A driver usually appears in several races of a meeting; the list keeps the name
            // once, ignoring case, so the meeting counts only once.
            if (Raced.contains(Name, Qt::CaseInsensitive))
                continue;
            LogText(Log, QStringLiteral("adding ") + Name);
            Raced << Name;
        }
    }
    if (!Raced.isEmpty()) {
        Wait.SetText(QStringLiteral("Updating Database..."));
        QString Counted;
        TResizeDatabaseDriver& D = DriverDatabase->DriverData;
        for (const QString& Name : Raced) {
            const int Driver = DbFindDriver(Name);
            // A raced driver who is not in the database is reported and passed over, and the rest
            // are still counted. This message appears even when Quiet is set, which silences only
            // the closing summary.
            if (Driver < 0) {
                DisplayDialog(MessageRacedDriverMissing,
                              QStringLiteral("Driver not found in Database when attempting to to increment meetings "
                                             "competed: ") +
                                  Name);
                continue;
            }
            LogText(Log, QStringLiteral("incrementing ") + Name);
            D.NumMeetings.SetValue(Driver, D.NumMeetings.GetValue(Driver) + 1);
            D.NumMeetingsEver.SetValue(Driver, D.NumMeetingsEver.GetValue(Driver) + 1);
            Counted += Name + QLatin1Char(',');
        }
        if (!Quiet)
            DisplayDialog(MessageRacedDriversCounted,
                          QStringLiteral("The following drivers had their meeting count incremented: ") + Counted);
    }
    LogText(Log, QStringLiteral("Exit ") + Log);
}
