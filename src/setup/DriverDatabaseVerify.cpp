/*
 * Finds and removes duplicate classes, drivers and sub-records in the loaded database, and makes
 * bulk edits to its drivers. VerifyDatabaseLines only reports; VerifyDatabaseRepair asks, runs one
 * repair and marks the database changed. A repair first settles which records are duplicates while
 * the numbers stand still, then removes them from the end. Merging classes or drivers can leave
 * one driver twice in the same class, so the sub-record repair belongs after the other two.
 */
#include "setup/DriverDatabaseVerify.h"

#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "model/DatabaseTables.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/ShellServices.h"
#include "model/Validations.h"
#include "setup/DatabaseAccess.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/DriverDatabaseRecords.h"
#include "setup/DriverDatabaseWindow.h"
#include "setup/MeetingSetupServices.h"

#include <QPointer>
#include <vector>

namespace {

const QString DriverDatabaseVerifyLogName = QStringLiteral("VerifyDatabase");


// The classes up to the first without a name.
int ClassCount()
{
    // Right only while the names have no gap; RepairDuplicateClasses empties names in between and
    // therefore uses LastNamedClass afterwards.
    int k = 0;
    while (!DatabaseClasses().Name.GetValue(k + 1).isEmpty())
        ++k;
    return k;
}

// The last class with a name, looking past emptied ones.
int LastNamedClass()
{
    const TResizeRaceClass& C = DatabaseClasses();
    // Searched from the end, since an emptied name may lie before a used one: with A, an empty
    // name and C this gives 3 where ClassCount gives 1.
    for (int k = C.Name.GetLength(); k >= 1; --k) {
        if (!C.Name.GetValue(k).isEmpty())
            return k;
    }
    return 0;
}

bool SameName(const QString& A, const QString& B) { return TrimUpper(A) == TrimUpper(B); }

// Shared end of the repairs and bulk edits. Calls that are refused or get unusable input return
// before it, so they leave DatabaseChanged as it was.
void MarkChangedAndRefresh()
{
    DatabaseChanged = true;
    DbRefreshDisplay();
}

// Removes class k, keeping the sub-records: later classes and their pointers move down by one.
void RemoveClassRecord(int k, int Last)
{
    TResizeRaceClass& C = DatabaseClasses();
    // Rising j moves each later class down before its own place is overwritten. Last must be the
    // last named class, so that the unnamed record behind it is pulled into its place and ends the
    // list.
    for (int j = k; j <= Last; ++j)
        C.CopyTo(uint16_t(j + 1), uint16_t(j), &C);
    TResizeDataBaseDriverSub& S = DatabaseSubRecords();
    for (int r = 1; S.DrsPtr.GetValue(r) != 0; ++r) {
        // Pointers equal to k are left alone, so the caller must have redirected them first.
        if (S.ClassPtr.GetValue(r) > k)
            S.ClassPtr.SetValue(r, S.ClassPtr.GetValue(r) - 1);
    }
}

const QString NoValueToMatch = QStringLiteral("No value entered to match");

} // namespace

QStringList VerifyDatabaseLines()
{
    LogText(DriverDatabaseVerifyLogName, QStringLiteral("VerifyDatabaseList"));
    QStringList Lines;
    if (DriverDatabase == nullptr)
        return Lines;
    const TResizeRaceClass& C = DatabaseClasses();
    const int Count = ClassCount();
    if (Count > 1) {
        Lines << QStringLiteral("Verifying class names...");
        for (int i = 1; i <= Count; ++i) {
            for (int j = i + 1; j <= Count; ++j) {
                // The numbers are filled in before the name is appended, so a name containing "%1"
                // is not taken for a placeholder.
                if (SameName(C.Name.GetValue(i), C.Name.GetValue(j)))
                    Lines << QStringLiteral("Duplicate class names: Classes #%1 and %2 - ").arg(i).arg(j) + C.Name.GetValue(i);
            }
        }
    }
    const TResizeDatabaseDriver& D = DatabaseDrivers();
    if (DbDriverCount > 1) {
        Lines << QStringLiteral("Verifying driver names...");
        for (int i = 1; i <= DbDriverCount; ++i) {
            for (int j = i + 1; j <= DbDriverCount; ++j) {
                if (SameName(D.Name.GetValue(i), D.Name.GetValue(j)))
                    Lines << QStringLiteral("Duplicate driver names: Drivers #%1 and %2 - ").arg(i).arg(j) + D.Name.GetValue(i);
            }
        }
    }
    Lines << QStringLiteral("Verifying sub-records...");
    const TResizeDataBaseDriverSub& S = DatabaseSubRecords();
    for (int i = 1; i <= DbSubRecordCount; ++i) {
        for (int j = i + 1; j <= DbSubRecordCount; ++j) {
            if (S.DrsPtr.GetValue(i) == S.DrsPtr.GetValue(j) && S.ClassPtr.GetValue(i) == S.ClassPtr.GetValue(j))
                Lines << QStringLiteral("Duplicate sub-records: Sub-records %1 and %2 Name: ").arg(i).arg(j)
                             + D.Name.GetValue(S.DrsPtr.GetValue(i)) + QStringLiteral(" Class: ")
                             + C.Name.GetValue(S.ClassPtr.GetValue(i));
        }
    }
    Lines << QStringLiteral("Database verified.");
    return Lines;
}

void RepairDuplicateClasses()
{
    LogText(DriverDatabaseVerifyLogName, QStringLiteral("RepairDuplicateClasses"));
    TResizeRaceClass& C = DatabaseClasses();
    TResizeDataBaseDriverSub& S = DatabaseSubRecords();
    // Taken before names are emptied below, since ClassCount would then stop at the first gap.
    const int Count = ClassCount();
    for (int i = 1; i <= Count; ++i) {
        if (C.Name.GetValue(i).isEmpty())
            continue;
        for (int j = i + 1; j <= Count; ++j) {
            if (C.Name.GetValue(j).isEmpty() || !SameName(C.Name.GetValue(i), C.Name.GetValue(j)))
                continue;
            // Class j's sub-records go to class i, the lowest number with that name, before j is
            // emptied. No class moves yet, so i and j stay valid through both loops.
            for (int r = 1; S.DrsPtr.GetValue(r) != 0; ++r) {
                if (S.ClassPtr.GetValue(r) == j)
                    S.ClassPtr.SetValue(r, i);
            }
            // An empty name marks the class for removal and keeps it out of later comparisons.
            C.Name.SetValue(j, QString());
        }
    }
    int Last = LastNamedClass();
    // Closes the gaps from the end. For A, B, a, C class 3 was emptied: class 4 moves to 3, its
    // pointers turn from 4 to 3, and Last falls to 3.
    for (int k = Last; k >= 1; --k) {
        if (C.Name.GetValue(k).isEmpty()) {
            RemoveClassRecord(k, Last);
            --Last;
        }
    }
}

void RepairDuplicateDrivers()
{
    LogText(DriverDatabaseVerifyLogName, QStringLiteral("RepairDuplicateDrivers"));
    TResizeDatabaseDriver& D = DatabaseDrivers();
    TResizeDataBaseDriverSub& S = DatabaseSubRecords();
    // DbDeleteRecord lowers DbDriverCount, so the starting count is kept for the vector and the
    // loops.
    const int Count = DbDriverCount;
    std::vector<bool> Emptied(size_t(Count) + 1, false);
    for (int i = 1; i <= Count; ++i) {
        if (Emptied[size_t(i)])
            continue;
        for (int j = i + 1; j <= Count; ++j) {
            if (Emptied[size_t(j)] || !SameName(D.Name.GetValue(i), D.Name.GetValue(j)))
                continue;
            // The sub-records must leave j before DbDeleteRecord(j) runs, as that deletes the ones
            // still pointing to it. Only they are merged: the other fields of j go with its
            // record.
            for (int r = 1; S.DrsPtr.GetValue(r) != 0; ++r) {
                if (S.DrsPtr.GetValue(r) == j)
                    S.DrsPtr.SetValue(r, i);
            }
            Emptied[size_t(j)] = true;
        }
    }
    // From the end, so the numbers still to delete stay where they were.
    for (int d = Count; d >= 1; --d) {
        // If 2 and 5 shared a name, deleting 5 turns 6 into 5 and leaves 2 where it was.
        if (Emptied[size_t(d)])
            DbDeleteRecord(d);
    }
}

void RepairDuplicateSubRecords()
{
    LogText(DriverDatabaseVerifyLogName, QStringLiteral("RepairDuplicateSubRecords"));
    TResizeDataBaseDriverSub& S = DatabaseSubRecords();
    const int Count = DbSubRecordCount;
    std::vector<bool> Marked(size_t(Count) + 1, false);
    for (int j = 2; j <= Count; ++j) {
        // The lowest number of a group is kept; right after SortDatabase that is the sub-record
        // with the newest date.
        for (int i = 1; i < j; ++i) {
            if (S.DrsPtr.GetValue(i) == S.DrsPtr.GetValue(j) && S.ClassPtr.GetValue(i) == S.ClassPtr.GetValue(j)) {
                Marked[size_t(j)] = true;
                break;
            }
        }
    }
    for (int r = Count; r >= 1; --r) {
        // The minus sign makes DbDeleteSubRecord take r as a record number instead of counting the
        // current driver's sub-records. Going down keeps the marks in step with the numbers still
        // to delete.
        if (Marked[size_t(r)])
            DbDeleteSubRecord(-r);
    }
}

// Repairs one kind of duplicate: 1 classes, 2 drivers, 3 sub-records. Without a database, on a
// refusal or for another number it returns false with no record altered.
bool VerifyDatabaseRepair(int Number)
{
    LogText(DriverDatabaseVerifyLogName, QStringLiteral("VerifyDatabaseRepairClick,") + QString::number(Number));
    if (DriverDatabase == nullptr)
        return false;
    switch (Number) {
    case 1:
        if (!PopupAskYesNo(QStringLiteral("Repair Duplicate Class Records"),
                           QStringLiteral("This will repair all duplicate \"class\" records - this is done by changing "
                                          "references to duplicate classes to the first of the duplicate class found. "
                                          "Note that this can then result in duplicate \"sub-records\" which can be "
                                          "repaired subsequently.Continue with the repair?")))
            return false;
        RepairDuplicateClasses();
        break;
    case 2:
        if (!PopupAskYesNo(QStringLiteral("Repair Duplicate Driver Name Records"),
                           QStringLiteral("This will repair all duplicate driver name records - this is done by "
                                          "changing sub-record references to duplicate driver names to the first of "
                                          "the duplicate driver name found. Note that this can then result in "
                                          "duplicate \"sub-records\" which can be repaired subsequently.Continue with "
                                          "the repair?")))
            return false;
        RepairDuplicateDrivers();
        break;
    case 3:
        if (!PopupAskYesNo(QStringLiteral("Repair Duplicate Sub-records"),
                           QStringLiteral("This will repair all duplicate sub-record, that is two or more sub-records "
                                          "for the same driver and for the same class - this is done by {bdeleting}b "
                                          "such sub-records after the first for each driver. Continue with the repair?")))
            return false;
        RepairDuplicateSubRecords();
        break;
    default:
        return false;
    }
    MarkChangedAndRefresh();
    return true;
}

bool ZeroID1ForID2(const QString& Input)
{
    LogText(DriverDatabaseVerifyLogName, QStringLiteral("ZeroID1ToolButtonClick"));
    if (Input.trimmed().isEmpty()) {
        PopupError(NoValueToMatch);
        return false;
    }
    // QPointer turns null if the dialog is destroyed while the loop runs, so the test before
    // CloseLock then skips it.
    QPointer<TCustomDialogForm> Lock = PopupLock(QStringLiteral("Zero values..."), false);
    TResizeDatabaseDriver& D = DatabaseDrivers();
    // ID2 holds one character, so a longer input such as "K1" matches nobody.
    for (int i = 1; i <= DbDriverCount; ++i) {
        AddStatusBarMessage(QStringLiteral("Checking database: at %1 of %2").arg(i).arg(DbDriverCount), QStringLiteral("R"));
        // Matched exactly as typed: the codes are stored in capitals, so "a" finds nobody.
        if (QString(D.ID2.GetValue(i)) == Input)
            D.ID1.SetValue(i, 0);
    }
    AddStatusBarMessage(QStringLiteral("Finished zero'ing values."), QString());
    if (Lock)
        Lock->CloseLock();
    MarkChangedAndRefresh();
    return true;
}

bool SetEveryID2(const QString& Input)
{
    LogText(DriverDatabaseVerifyLogName, QStringLiteral("SetID2ToolButtonClick"));
    if (Input.trimmed().isEmpty()) {
        PopupError(QStringLiteral("No value entered"));
        return false;
    }
    // A code the database cannot hold would be blanked for every driver at the next load.
    const QChar Code = ValidateID2Value(Input.at(0).toUpper(), QStringLiteral("all drivers"), *LivePreferences);
    QPointer<TCustomDialogForm> Lock =
        PopupLock(QStringLiteral("Setting ") + LivePreferences->DescriptionID2 + QStringLiteral("(ID2) values"), false);
    TResizeDatabaseDriver& D = DatabaseDrivers();
    // Code comes from the first character only: "kart" hands "K" to ValidateID2Value, and each
    // driver gets that one result.
    for (int i = 1; i <= DbDriverCount; ++i)
        D.ID2.SetValue(i, Code);
    if (Lock)
        Lock->CloseLock();
    MarkChangedAndRefresh();
    return true;
}

bool DeleteDriversByID(int Which, const QString& Input)
{
    LogText(DriverDatabaseVerifyLogName, QStringLiteral("DeleteIDToolButtonClick,") + QString::number(Which));
    if (Input.trimmed().isEmpty()) {
        PopupError(NoValueToMatch);
        return false;
    }
    bool Numeric = false;
    const int Number = Input.trimmed().toInt(&Numeric);
    // Only the ID2 search takes letters; otherwise the trimmed text must be a whole number, so "
    // 12 " searches for 12. A failed toInt leaves Number at 0, which without this return would
    // delete drivers whose ID is 0.
    if (Which != 2 && !Numeric) {
        PopupError(QStringLiteral("Cannot search for ID1 or ID3 for non-numeric values"));
        return false;
    }
    QPointer<TCustomDialogForm> Lock = PopupLock(QStringLiteral("Deleting drivers..."), false);
    TResizeDatabaseDriver& D = DatabaseDrivers();
    // DbDeleteRecord moves the next driver into place i and lowers DbDriverCount, so i stands
    // still after a deletion and the limit is read afresh. With drivers 2 and 3 both matching, 3
    // becomes 2 and is tested next.
    for (int i = 1; i <= DbDriverCount;) {
        const bool Matches = Which == 1   ? D.ID1.GetValue(i) == Number
                             : Which == 3 ? D.ID3.GetValue(i) == Number
                                          : QString(D.ID2.GetValue(i)) == Input;
        if (Matches)
            DbDeleteRecord(i);
        else
            ++i;
    }
    if (Lock)
        Lock->CloseLock();
    MarkChangedAndRefresh();
    return true;
}

bool ZeroMeetingsCounts()
{
    LogText(DriverDatabaseVerifyLogName, QStringLiteral("ZeroMeetingsToolButtonClick"));
    if (!PopupAskYesNo(QStringLiteral("Reset Number Meetings"),
                       QStringLiteral("This resets the meetings run counter for ALL drivers in the Database - proceed?")))
        return false;
    // Both checks come before the first write, so a refusal at either leaves the counts as they
    // are.
    if (!SetupServices().CheckCommandRequirement(QLatin1Char('B'), 0))
        return false;
    QPointer<TCustomDialogForm> Lock = PopupLock(QStringLiteral("Resetting Meetings Competed to zero..."), false);
    TResizeDatabaseDriver& D = DatabaseDrivers();
    for (int i = 1; i <= DbDriverCount; ++i) {
        if (Lock)
            Lock->UpdateText(QStringLiteral("at %1 of %2").arg(i).arg(DbDriverCount));
        D.NumMeetings.SetValue(i, 0);
    }
    if (Lock)
        Lock->CloseLock();
    // Marked changed so that OK keeps the reset, as it keeps every other bulk edit.
    MarkChangedAndRefresh();
    return true;
}

bool ClearNoCheckMarks()
{
    LogText(DriverDatabaseVerifyLogName, QStringLiteral("NoCheckToolButtonClick"));
    if (!PopupAskYesNo(QStringLiteral("Switch off \"Do not check\""),
                       QStringLiteral("Switch off \"Do not check for any meetings competed for this driver\" for all "
                                      "drivers?")))
        return false;
    TResizeDatabaseDriver& D = DatabaseDrivers();
    // Only the exclusion mark is cleared; the counts that ZeroMeetingsCounts resets keep their
    // values.
    for (int i = 1; i <= DbDriverCount; ++i)
        D.ExcludeMeetingWarnings.SetValue(i, false);
    MarkChangedAndRefresh();
    return true;
}
