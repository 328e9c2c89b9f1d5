/*
 * Edits and sorts the driver database held in memory, where drivers, sub-records and classes sit
 * in tables numbered from 1. A sub-record joins a driver to a class by number, so code that moves
 * a driver or class must rewrite DrsPtr or ClassPtr to match. The sub-record list has no gaps and
 * ends at the first DrsPtr of 0, where the scanning loops stop. DbDriverCount and DbSubRecordCount
 * are kept beside the tables and have to change with them.
 */
#include "setup/DriverDatabaseRecords.h"

#include "kit/tvCommaText.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "model/DatabaseTables.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/ShellServices.h"
#include "setup/DatabaseAccess.h"
#include "setup/DriverDatabaseFile.h"

#include <QLocale>
#include <algorithm>
#include <numeric>
#include <vector>

namespace {

const QString DriverDatabaseRecordsLogName = QStringLiteral("DriverDatabase");

// Characters of a name's word that count when sorting by first or last name.
constexpr int SortWordLength = 20;
// Modified Julian Date day 0 as a Julian Day Number.
constexpr qint64 ModifiedJulianDayZero = 2400001;


// The sub-records in use: from 1 up to the first whose DrsPtr is 0.
int SubRecordsInUse(const TResizeDataBaseDriverSub& S)
{
    int r = 0;
    while (S.DrsPtr.GetValue(r + 1) != 0)
        ++r;
    return r;
}

// The date a sub-record's LastRun names; the program's zero date when it names none.
QDateTime LastRunDate(const TResizeDataBaseDriverSub& S, int r) { return TextToDateTime(S.LastRun.GetValue(r)); }

// The first word in capitals: "Anna de Vries" gives "ANNA". Only a name without a blank is cut at
// SortWordLength; a first word before a blank counts in full.
QString FirstNameKey(const QString& Name)
{
    const qsizetype Blank = Name.indexOf(QLatin1Char(' '));
    return TrimUpper(Blank < 0 ? Name.left(SortWordLength) : Name.left(Blank + 1));
}

// The last word in capitals: "Anna de Vries" gives "VRIES". Without a blank, lastIndexOf gives -1
// and the cut starts at 0, so a single word is its own key.
QString LastNameKey(const QString& Name)
{
    const qsizetype Blank = Name.lastIndexOf(QLatin1Char(' '));
    return TrimUpper(Name.mid(Blank + 1, SortWordLength));
}

// A sort key computed once per record: a number or a text.
struct TSortKey {
    // A text key leaves this 0 and a number key leaves Text empty, so one comparison serves both
    // kinds.
    qint64 Number = 0;
    QString Text;
    bool operator<(const TSortKey& Other) const
    {
        return Number != Other.Number ? Number < Other.Number : Text < Other.Text;
    }
};

// The day a sub-record was last raced as a Modified Julian Date; 0 when LastRun names no date
// (such a record counts as never raced).
qint64 LastRunDay(const TResizeDataBaseDriverSub& S, int r)
{
    const QDateTime When = LastRunDate(S, r);
    // Example: 1 January 2000 is Julian day 2451545, which gives 51544.
    return When > ZeroDateTime() ? When.date().toJulianDay() - ModifiedJulianDayZero : 0;
}

// The "R" text: the newest day raced, with the locale's thousands separator, and the name.
QString DateRacedText(qint64 Newest, const QString& Name) { return QLocale().toString(Newest) + QLatin1Char(',') + Name; }

bool IsSortKey(QChar Key)
{
    return QStringLiteral("FLIMCR").contains(Key);
}

// Each driver's newest day raced, in one pass over the sub-records.
std::vector<qint64> NewestDaysRaced(int Count)
{
    // Index 0 stays unused so that a driver's number is its index; a driver without a dated
    // sub-record keeps 0.
    std::vector<qint64> Newest(size_t(Count) + 1, 0);
    const TResizeDataBaseDriverSub& S = DatabaseSubRecords();
    for (int r = 1; r <= DbSubRecordCount; ++r) {
        const int d = S.DrsPtr.GetValue(r);
        if (d >= 1 && d <= Count)
            Newest[size_t(d)] = std::max(Newest[size_t(d)], LastRunDay(S, r));
    }
    return Newest;
}

TSortKey DriverSortKey(QChar Key, int d, const std::vector<qint64>& Newest)
{
    const TResizeDatabaseDriver& D = DatabaseDrivers();
    switch (Key.unicode()) {
    case u'F':
        return {0, FirstNameKey(D.Name.GetValue(d))};
    case u'L':
        return {0, LastNameKey(D.Name.GetValue(d))};
    case u'I':
        return {D.ID1.GetValue(d), QString()};
    case u'M':
        return {D.UserField1.GetValue(d), QString()};
    case u'C':
        return {0, TrimUpper(D.Club.GetValue(d))};
    // SortDatabase lets only the IsSortKey letters through, so this is R. The key is compared as
    // text: day numbers of five digits have equal length and fall in date order, oldest first,
    // while drivers never raced start with "0" and come before them.
    default:
        return {0, DateRacedText(Newest[size_t(d)], D.Name.GetValue(d))};
    }
}

// 1 to Count in order.
std::vector<int> RecordNumbers(int Count)
{
    std::vector<int> Numbers(static_cast<size_t>(Count));
    std::iota(Numbers.begin(), Numbers.end(), 1);
    return Numbers;
}

// Reorders records 1 .. Order.size() of a table so that new record i is old record Order[i - 1].
template <class TTable>
void ApplyOrder(TTable& Table, const std::vector<int>& Order)
{
    // The moves go through a second table because writing in place would overwrite records still
    // to be read. With Order 3, 1, 2 old record 3 lands in 1, old 1 in 2 and old 2 in 3; records
    // past Order.size() stay as they are.
    TTable Scratch;
    for (size_t i = 0; i < Order.size(); ++i)
        Table.CopyTo(uint16_t(Order[i]), uint16_t(i + 1), &Scratch);
    for (size_t i = 0; i < Order.size(); ++i)
        Scratch.CopyTo(uint16_t(i + 1), uint16_t(i + 1), &Table);
}

}  // namespace

void DbInsertRecord(int p)
{
    LogText(DriverDatabaseRecordsLogName, QStringLiteral("DbInsertRecord"));
    TResizeDatabaseDriver& D = DatabaseDrivers();
    const int Last = D.Name.GetLength();
    // From the end down, so each record is copied before its place is overwritten: with 3 drivers
    // and p = 2, 3 goes to 4, then 2 to 3.
    for (int i = Last; i >= p; --i)
        D.CopyTo(uint16_t(i), uint16_t(i + 1), &D);
    TResizeDataBaseDriverSub& S = DatabaseSubRecords();
    for (int r = 1; r <= S.DrsPtr.GetRealLength(); ++r) {
        // The pointers follow the shift. p has to be 1 or more, or the zeros that end the list
        // would be raised too.
        if (S.DrsPtr.GetValue(r) >= p)
            S.DrsPtr.SetValue(r, S.DrsPtr.GetValue(r) + 1);
    }
    // Place p still holds the driver that moved up, so a blank record is copied over it before the
    // new driver's values are set.
    const TResizeDatabaseDriver Fresh;
    Fresh.CopyTo(1, uint16_t(p), &D);
    D.Name.SetValue(p, NewDriverName);
    D.Club.SetValue(p, QStringLiteral("  "));
    D.AMBrcHistory.Clear(p);
    D.NumWarnings.Clear(p);
    ++DbDriverCount;
}

void DbDeleteRecord(int d)
{
    LogText(DriverDatabaseRecordsLogName, QStringLiteral("DbDeleteRecord,") + QString::number(d));
    DatabaseDrivers().Delete(d);
    if (DbDriverCount > 0)
        --DbDriverCount;
    if (DbCurrentDriver > DbDriverCount)
        DbCurrentDriver = DbDriverCount;
    TResizeDataBaseDriverSub& S = DatabaseSubRecords();
    // These go before the renumbering below: afterwards driver d + 1 would carry number d and lose
    // its sub-records as well. The index stands still after a deletion because the next record has
    // moved into its place.
    for (int r = 1; S.DrsPtr.GetValue(r) != 0;) {
        if (S.DrsPtr.GetValue(r) == d)
            DbDeleteSubRecord(-r);
        else
            ++r;
    }
    for (int r = 1; r <= S.DrsPtr.GetRealLength(); ++r) {
        if (S.DrsPtr.GetValue(r) > d)
            S.DrsPtr.SetValue(r, S.DrsPtr.GetValue(r) - 1);
    }
}

void DbInsertSubRecord(int Driver)
{
    LogText(DriverDatabaseRecordsLogName, QStringLiteral("DbInsertSubRecord"));
    // The new record goes right behind the last one, so the count must be exact: too high leaves a
    // gap that ends the list early, too low overwrites a record.
    ++DbSubRecordCount;
    const int r = DbSubRecordCount;
    TResizeDataBaseDriverSub& S = DatabaseSubRecords();
    S.DrsPtr.SetValue(r, Driver);
    S.ClassPtr.SetValue(r, 1);
    S.Status.SetValue(r, 0);
    S.Flag.SetValue(r, LivePreferences ? LivePreferences->CarFlag.GetValue(1) : QString());
    S.Fees.SetValue(r, 0);
    S.FUsed.SetValue(r, 1);
    S.Specs.SetValue(r, QString());
}

void DbDeleteSubRecord(int n)
{
    LogText(DriverDatabaseRecordsLogName, QStringLiteral("DbDeleteSubRecord"));
    TResizeDataBaseDriverSub& S = DatabaseSubRecords();
    int Record = 0;
    if (n > 0) {
        int Seen = 0;
        for (int r = 1; S.DrsPtr.GetValue(r) != 0; ++r) {
            // Seen rises only on the current driver's records, since && skips the count for
            // others. With DrsPtr 3, 5, 3 and DbCurrentDriver 3, n = 2 picks record 3.
            if (S.DrsPtr.GetValue(r) == DbCurrentDriver && ++Seen == n) {
                Record = r;
                break;
            }
        }
    } else {
        Record = -n;
    }
    if (Record < 1)
        return;
    S.Delete(Record);
    if (DbSubRecordCount > 0)
        --DbSubRecordCount;
}

int WhatSubRecord(int n)
{
    LogText(DriverDatabaseRecordsLogName, QStringLiteral("WhatSubRecord:") + QString::number(n));
    const TResizeDataBaseDriverSub& S = DatabaseSubRecords();
    int Seen = 0;
    int r = 1;
    for (; S.DrsPtr.GetValue(r) != 0; ++r) {
        if (S.DrsPtr.GetValue(r) == DbCurrentDriver && ++Seen == n)
            return r;
    }
    // The sign tells the two results apart, and neither can be 0: with DrsPtr 3, 5, 3, 0 and
    // DbCurrentDriver 3, n = 2 gives 3 and n = 3 gives -4.
    return -r;
}

int InsertNewClass(const QString& Name)
{
    LogText(DriverDatabaseRecordsLogName, QStringLiteral("InsertNewClass"));
    TResizeRaceClass& C = DatabaseClasses();
    const QString Wanted = TrimUpper(Name);
    int k = 1;
    // An existing class is reset in place and keeps its number, so the ClassPtr values that refer
    // to it stay valid. Its name is then stored as given here, which can change its capitals.
    while (!C.Name.GetValue(k).isEmpty() && TrimUpper(C.Name.GetValue(k)) != Wanted)
        ++k;
    C.Name.SetValue(k, Name);
    C.Group.SetValue(k, QChar(u' '));
    C.Start.SetValue(k, QChar(START_HEADS_UP));
    C.DurnMth.SetValue(k, 1);
    C.FinalsStart.SetValue(k, 0);
    C.DefaultHeatTime.SetValue(k, 0);
    C.MinLap.SetValue(k, 0);
    C.Gap.SetValue(k, 0);
    C.LapDis.SetValue(k, 0);
    C.RefuelDelay.SetValue(k, 0);
    C.RefuelFreq.SetValue(k, 0);
    C.Valid.SetValue(k, true);
    return k;
}

void DbDeleteClass(int c)
{
    LogText(DriverDatabaseRecordsLogName, QStringLiteral("DbDeleteClass,") + QString::number(c));
    TResizeDataBaseDriverSub& S = DatabaseSubRecords();
    for (int r = 1; S.DrsPtr.GetValue(r) != 0;) {
        if (S.ClassPtr.GetValue(r) == c)
            S.Delete(r);
        else
            ++r;
    }
    // The loop above calls S.Delete directly, without the count that DbDeleteSubRecord keeps, so
    // it is taken afresh before the loops below use it.
    DbSubRecordCount = uint16_t(SubRecordsInUse(S));
    TResizeRaceClass& C = DatabaseClasses();
    // Rising k moves each pointer once: 5 becomes 4 in the round for k = 5, and later rounds look
    // for 6 and up. The classes must not be shifted yet, as their names bound this loop.
    for (int k = c; !C.Name.GetValue(k).isEmpty(); ++k) {
        for (int r = 1; r <= DbSubRecordCount; ++r) {
            if (S.ClassPtr.GetValue(r) == k)
                S.ClassPtr.SetValue(r, k - 1);
        }
    }
    int k = c;
    // The last class is overwritten by the unnamed record behind it, which ends the list one place
    // earlier.
    for (; !C.Name.GetValue(k).isEmpty(); ++k)
        C.CopyTo(uint16_t(k + 1), uint16_t(k), &C);
    if (C.Name.GetValue(1).isEmpty())
        C.Name.SetValue(1, DummyClassName);
}

void DBNewDatabase()
{
    LogText(DriverDatabaseRecordsLogName, QStringLiteral("DBNewDatabase"));
    InitialiseDatabase();
    // The driver comes before its sub-record: DbInsertRecord raises pointers of 1 and up, so a
    // sub-record made first would end up at driver 2.
    DbInsertRecord(1);
    DatabaseLoaded = true;
    if (DatabaseClasses().Name.GetValue(1).isEmpty())
        DatabaseClasses().Name.SetValue(1, DummyClassName);
    DbInsertSubRecord(1);
}

QString DBConstruct(QChar Key, int d)
{
    LogText(DriverDatabaseRecordsLogName, QStringLiteral("DBConstruct, ") + Key + QString::number(d));
    const TResizeDatabaseDriver& D = DatabaseDrivers();
    if (d > D.Name.GetLength())
        return QString();
    const QString Name = D.Name.GetValue(d);
    switch (Key.unicode()) {
    case u'C':
        return D.Club.GetValue(d) + QLatin1Char(',') + Name;
    case u'I':
        return QString::number(D.ID1.GetValue(d)) + QLatin1Char(',') + Name;
    case u'M':
        return QString::number(D.UserField1.GetValue(d)) + QLatin1Char(',') + Name;
    case u'L': {
        // "Anna de Vries" becomes "Vries,Anna de"; a single word keeps the comma with nothing
        // behind it.
        const qsizetype Blank = Name.lastIndexOf(QLatin1Char(' '));
        if (Blank < 0)
            return Name + QLatin1Char(',');
        return Name.mid(Blank + 1) + QLatin1Char(',') + Name.left(Blank);
    }
    case u'R': {
        // A LastRun that names no date counts as never raced.
        const TResizeDataBaseDriverSub& S = DatabaseSubRecords();
        qint64 Newest = 0;
        for (int r = 1; r <= DbSubRecordCount; ++r) {
            if (S.DrsPtr.GetValue(r) == d)
                Newest = std::max(Newest, LastRunDay(S, r));
        }
        return DateRacedText(Newest, Name);
    }
    default:
        return Name;
    }
}

QString DbDriverDisplayText(int d, QChar Key)
{
    if (QStringLiteral("CILM").contains(Key))
        return DBConstruct(Key, d);
    return DatabaseDrivers().Name.GetValue(d);
}

void SortDatabase(QChar Key, TResizeDatabase* Database)
{
    LogText(DriverDatabaseRecordsLogName, QStringLiteral("SortDatabase"));
    if (Database == nullptr)
        return;
    AddStatusBarMessage(QStringLiteral("Sorting database..."), QString());
    TCustomDialogForm* Box = PopupLock(QStringLiteral("Sorting Database..."), false);

    // Each key is computed once; a stable sort keeps equal keys in their order, as the
    // neighbour exchanges did, and the drivers' new numbers are carried into every DrsPtr.
    const int Count = DbDriverCount;
    if (IsSortKey(Key) && Count > 1) {
        if (Box != nullptr)
            Box->UpdateText(QStringLiteral("at driver: 1 of ") + QString::number(Count));
        // Keys are read from the loaded database while the records of Database are moved, so the
        // two must be the same one.
        const std::vector<qint64> Newest = Key == QLatin1Char('R') ? NewestDaysRaced(Count) : std::vector<qint64>(size_t(Count) + 1, 0);
        std::vector<TSortKey> Keys(size_t(Count) + 1);
        for (int d = 1; d <= Count; ++d)
            Keys[size_t(d)] = DriverSortKey(Key, d, Newest);
        std::vector<int> Order = RecordNumbers(Count);
        std::stable_sort(Order.begin(), Order.end(), [&](int a, int b) { return Keys[size_t(a)] < Keys[size_t(b)]; });
        // The inverse of Order: Order 3, 1, 2 gives NewNumber[3] = 1, NewNumber[1] = 2 and
        // NewNumber[2] = 3, so a sub-record of old driver 3 now points to 1.
        std::vector<int> NewNumber(size_t(Count) + 1, 0);
        for (int i = 0; i < Count; ++i)
            NewNumber[size_t(Order[size_t(i)])] = i + 1;
        ApplyOrder(Database->DriverData, Order);
        TResizeDataBaseDriverSub& S = Database->DriverSubRecords;
        for (int r = 1; r <= S.DrsPtr.GetRealLength(); ++r) {
            const int Driver = S.DrsPtr.GetValue(r);
            if (Driver >= 1 && Driver <= Count)
                S.DrsPtr.SetValue(r, NewNumber[size_t(Driver)]);
        }
    }

    // Sub-records newest first; nothing points to them.
    const int SubCount = DbSubRecordCount;
    if (SubCount > 1) {
        if (Box != nullptr)
            Box->UpdateText(QStringLiteral("at sub-record: 1 of ") + QString::number(SubCount));
        TResizeDataBaseDriverSub& S = Database->DriverSubRecords;
        std::vector<QDateTime> Dates(size_t(SubCount) + 1);
        for (int r = 1; r <= SubCount; ++r)
            Dates[size_t(r)] = LastRunDate(S, r);
        std::vector<int> Order = RecordNumbers(SubCount);
        // Undated sub-records carry the zero date and so sink behind those with a later one.
        std::stable_sort(Order.begin(), Order.end(), [&](int a, int b) { return Dates[size_t(a)] > Dates[size_t(b)]; });
        ApplyOrder(S, Order);
    }

    if (Box != nullptr)
        Box->CloseLock();
    AddStatusBarMessage(QStringLiteral("Sorted database."), QString());
}
