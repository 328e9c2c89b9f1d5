/*
 * Finds rows in the track records and in the fastest times of the day, labels a performance
 * against them, and reorders a gathered driver list in place. Both look-ups scan global tables
 * from row 1, compare class names trimmed and in upper case, and answer with a row number the
 * caller must test for 0 before using it. GetBetter calls both without a race object and without
 * FirstFree, so labelling a result writes to no table. The two sorts share one bubble sort and
 * differ only in their comparison.
 */
#include "progression/RecordLookups.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "model/WorkingTables.h"
#include "progression/ClassGroups.h"
#include "progression/RaceTimings.h"
#include "results/TrackRecords.h"

namespace {

// Other classes are numbered in a byte.
constexpr int MaximumOtherClassNumber = 255;

// A layout stored as the null character counts as a blank, so that it matches the blank RowLayout
// gives for a track with one layout.
QChar BlankLayout(QChar Layout) { return Layout.unicode() == 0 ? QChar(u' ') : Layout; }

// Layout n of a race row is the letter n of the alphabet; 0 means the track has one layout.
QChar RowLayout(int Row)
{
    const int Number = RaceData->TrackLayout.GetValue(Row);
    // 64 is the code just before 'A', so layout 1 gives 65, 'A', and layout 3 gives 'C'.
    return Number == 0 ? QChar(u' ') : QChar(char16_t(64 + Number));
}

// True when Laps in Time equals or beats StoredLaps in StoredTime.
bool EqualsOrBeats(int32_t Laps, int32_t Time, int32_t StoredLaps, int32_t StoredTime)
{
    // Time matters only when the laps are equal. Against a stored 20 laps in 300,000, both 21 laps
    // in whatever time and 20 laps in exactly 300,000 succeed, while 20 laps in 300,001 fails.
    return StoredLaps < Laps || (StoredLaps == Laps && StoredTime >= Time);
}

// Exchanges drivers A and B of a gathered list: the entry, the laps of column 1 and the times
// and dates of columns 1 and 2.
void ExchangeDrivers(TResizeTempDriver& List, int A, int B)
{
    // Held keeps A's entry while B's is copied over it; without it A's entry would be lost.
    TResizeDriver Held;
    List.DriverData.CopyTo(uint16_t(A), 1, 1, 1, &Held);
    List.DriverData.CopyTo(uint16_t(B), 1, uint16_t(A), 1, &List.DriverData);
    Held.CopyTo(1, 1, uint16_t(B), 1, &List.DriverData);
    const int32_t Laps = List.LapsRnd.GetValue(A, 1);
    List.LapsRnd.SetValue(A, 1, List.LapsRnd.GetValue(B, 1));
    List.LapsRnd.SetValue(B, 1, Laps);
    for (int Column = 1; Column <= 2; ++Column) {
        const double Time = List.TimesRnd.GetValue(A, Column);
        List.TimesRnd.SetValue(A, Column, List.TimesRnd.GetValue(B, Column));
        List.TimesRnd.SetValue(B, Column, Time);
        const QString Date = List.TmpRdates.GetValue(A, Column);
        List.TmpRdates.SetValue(A, Column, List.TmpRdates.GetValue(B, Column));
        List.TmpRdates.SetValue(B, Column, Date);
    }
}

// A bubble sort of drivers 1 to Count that exchanges neighbours only when After says the
// second belongs before the first, so equal drivers keep their order.
template <typename TBefore>
void BubbleSortDrivers(TResizeTempDriver& List, int Count, TBefore Before)
{
    // Before receives positions, not values, so it must read the list afresh on each call, since
    // an exchange moves the data under those positions. It must also be a strict comparison: one
    // that held for equal drivers would exchange them in each pass. With a Count of 0 or 1 nothing
    // is compared.
    for (int Pass = 1; Pass <= Count; ++Pass)
        for (int i = 1; i < Count; ++i)
            if (Before(i + 1, i))
                ExchangeDrivers(List, i, i + 1);
}

}  // namespace

uint16_t GetRecordClass(TResizeRunRace* Race, int Row, uint16_t Duration, uint16_t Slot, bool FirstFree, bool Store)
{
    const QString LogName = QStringLiteral("GetRecordClass");
    LogEnter(LogName);
    QString ClassName;
    QChar Layout;
    QString DriverName;
    if (Row == 0) {
        if (!Race) {
            PopupError(QStringLiteral("===ERROR Nil pointer passed to GetRecCls"));
            LogExit(LogName);
            return 0;
        }
        ClassName = Race->Name;
        Duration = uint16_t(Race->Rtime);
        Layout = BlankLayout(Race->Layout);
        if (Slot != 0)
            DriverName = Race->Drivers[0]->Name.GetValue(Slot);
    } else {
        // For -1 the running order points to the race row that supplies class and layout, and the
        // duration comes from that race instead of the argument.
        const int ClassRow = Row == -1 ? OverallRaces->RacePointer.GetValue(OverallRaceNumber) : Row;
        ClassName = RaceData->Name.GetValue(ClassRow);
        if (Row == -1)
            Duration = uint16_t(GetRaceTime(OverallRaceNumber, 0));
        Layout = RowLayout(ClassRow);
        if (Slot != 0)
            DriverName = RaceEntries->Name.GetValue(ClassRow, Slot);
    }
    if (Slot != 0) {
        int EntryRow = 0;
        int EntrySlot = 0;
        FindDriverInClass(ClassName, DriverName, EntryRow, EntrySlot);
        // EntryRow starts at 0, so unless the search reports a row the class of the race stays in
        // use.
        if (EntryRow > 0) {
            const int Other = RaceEntries->InAnotherClass.GetValue(EntryRow, EntrySlot);
            // The number is checked before it serves as an index: 0 keeps the driver's class, and
            // so does a number beyond the configured other classes.
            if (Other >= 1 && Other <= LivePreferences->DPSInitAltClasses.GetLength() && Other <= MaximumOtherClassNumber)
                ClassName = OtherClassNames->GetValue(Other);
        }
    }
    ClassName = TrimUpper(ClassName);

    uint16_t Result = 0;
    if (TrackRecordsLoaded) {
        const int Count = TrackRecordDurations->GetLength();
        for (int i = 1; i <= Count; ++i) {
            const QString RecordClass = TrimUpper(TrackRecordClasses->GetValue(i));
            if (RecordClass == ClassName && uint16_t(TrackRecordDurations->GetValue(i)) == Duration
                && BlankLayout(TrackRecordLayouts->GetValue(i)) == Layout) {
                Result = uint16_t(i);
                break;
            }
            // The scan ends at a match or, with FirstFree, at the first record without a class,
            // whichever comes first.
            if (FirstFree && RecordClass.isEmpty()) {
                Result = uint16_t(i);
                break;
            }
        }
    }
    // Only the three values that identify the record are written here; its laps and time are not
    // touched. On a match the class name is written back in its trimmed upper-case form.
    if (Store && Result != 0) {
        TrackRecordClasses->SetValue(Result, ClassName);
        TrackRecordDurations->SetValue(Result, Duration);
        TrackRecordLayouts->SetValue(Result, Layout);
    }
    LogExit(LogName);
    return Result;
}

uint16_t GetFtdCls(TResizeRunRace* Race, int Row, uint16_t Duration, bool FirstFree)
{
    QString ClassName;
    // Unlike in GetRecordClass, -1 has no special meaning here: a Row other than 0 is used
    // directly as a race row.
    if (Row != 0) {
        ClassName = RaceData->Name.GetValue(Row);
    } else {
        if (!Race) {
            PopupError(QStringLiteral("=== ERROR Nil pointer passed to GetFTDCls"));
            return 0;
        }
        ClassName = Race->Name;
        Duration = uint16_t(Race->Rtime);
    }
    ClassName = TrimUpper(ClassName);
    const int Count = std::max(FtdClassNames->GetLength(), FtdRaceTimes->GetLength());
    uint16_t Result = 0;
    // The extra turn lets FirstFree answer with a new row. With three used entries, row 4 is read,
    // found empty and returned; without FirstFree the loop leaves before comparing it.
    for (int i = 1; i <= Count + 1; ++i) {
        const QString EntryClass = TrimUpper(FtdClassNames->GetValue(i));
        if (FirstFree && EntryClass.isEmpty()) {
            Result = uint16_t(i);
            break;
        }
        if (i > Count)
            break;
        if (EntryClass == ClassName && uint16_t(FtdRaceTimes->GetValue(i)) == Duration) {
            Result = uint16_t(i);
            break;
        }
    }
    LogNumber(QStringLiteral("GetFtdCls,"), Result);
    return Result;
}

void GetBetter(int Row, uint16_t Duration, uint16_t Slot, int32_t Laps, int32_t Time, QString& Label)
{
    Label.clear();
    if (TrackRecordsLoaded) {
        // Slot 0 is passed, so the record of the race's class is looked up even for a driver who
        // counts for another class. Row must be a real race row, as it also indexes the entries
        // below.
        const uint16_t Record = GetRecordClass(nullptr, Row, Duration, 0, false, false);
        if (Record != 0 && EqualsOrBeats(Laps, Time, TrackRecordLaps->GetValue(Record), TrackRecordTimes->GetValue(Record))) {
            Label = QStringLiteral("TR ");
            return;
        }
    }
    const uint16_t Ftd = GetFtdCls(nullptr, Row, Duration, false);
    // The tests run from the rarest distinction to the most common, and the first that holds gives
    // the label. A class without an entry for the day falls through to the driver's own bests.
    if (Ftd != 0 && EqualsOrBeats(Laps, Time, FtdLaps->GetValue(Ftd), FtdTimes->GetValue(Ftd)))
        Label = QStringLiteral("FTD");
    else if (EqualsOrBeats(Laps, Time, RaceEntries->PbdLaps.GetValue(Row, Slot), RaceEntries->PbdTime.GetValue(Row, Slot)))
        Label = QStringLiteral("PBD");
    else if (EqualsOrBeats(Laps, Time, RaceEntries->PbLaps.GetValue(Row, Slot), RaceEntries->PbTime.GetValue(Row, Slot)))
        Label = QStringLiteral("PB ");
}

void SortByFastestLap(const TResizeMatchDriverInfo& Info, TResizeTempDriver& List)
{
    LogEnter(QStringLiteral("SortByFastestLap"));
    BubbleSortDrivers(List, Info.Drivers,
                      [&List](int A, int B) { return List.TimesRnd.GetValue(A, 2) < List.TimesRnd.GetValue(B, 2); });
    LogExit(QStringLiteral("SortByFastestLap"));
}

void SortFT(const TResizeMatchDriverInfo& Info, TResizeTempDriver& List)
{
    LogEnter(QStringLiteral("SortFT"));
    // More laps win whatever the time: 20 laps in 301 seconds go before 19 laps in 290.
    BubbleSortDrivers(List, Info.Drivers, [&List](int A, int B) {
        const int32_t LapsA = List.LapsRnd.GetValue(A, 1);
        const int32_t LapsB = List.LapsRnd.GetValue(B, 1);
        return LapsA > LapsB || (LapsA == LapsB && List.TimesRnd.GetValue(A, 1) < List.TimesRnd.GetValue(B, 1));
    });
    LogExit(QStringLiteral("SortFT"));
}
