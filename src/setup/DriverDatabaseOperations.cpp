#include "setup/DriverDatabaseOperations.h"

#include "kit/tvCommaText.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "model/DatabaseTables.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/MeetingStateHelpers.h"
#include "model/Preferences.h"
#include "model/RaceCodes.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/DriverDatabaseRecords.h"
#include "setup/DriverDatabaseWindow.h"
#include "setup/MeetingsScreen.h"

bool DatabaseWindowOpen = false;

namespace {

const QString LogName = QStringLiteral("DriverDatabase");

// Application messages of the update.
constexpr uint16_t MessageAutoSaveOff = 76;

// The number of the database class named Name (trimmed, upper case), else the first free one.
int DatabaseClassNumber(const QString& Name)
{
    const TResizeRaceClass& C = DriverDatabase->RaceClass;
    int k = 1;
    while (!C.Name.GetValue(k).isEmpty() && TrimUpper(C.Name.GetValue(k)) != Name)
        ++k;
    return k;
}

// The group number of a race row within its class: 0 for the first group.
int GroupNumber(int Row) { return GetHigherRaces(RaceData->Name.GetValue(Row), RaceData->Group.GetValue(Row)); }

}  // namespace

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

bool DbCheckEntriesClasses()
{
    if (!MeetingDataLoaded || !DatabaseLoaded || LivePreferences == nullptr || !LivePreferences->EnforceDataBaseClasses)
        return true;
    const TResizeRaceClass& C = DriverDatabase->RaceClass;
    for (int Row = 1; !TrimText(RaceData->Name.GetValue(Row)).isEmpty(); ++Row) {
        const QString Name = TrimUpper(RaceData->Name.GetValue(Row));
        const int k = DatabaseClassNumber(Name);
        if (C.Name.GetValue(k).isEmpty() || !C.Valid.GetValue(k)) {
            PopupError(QStringLiteral("Entries contain a class that is either not in the Database, or is set as not "
                                      "valid in the Database\r\n") +
                       RaceData->Name.GetValue(Row));
        }
    }
    return true;
}

int DBUpdateClass(int Row, const QString& ClassName)
{
    LogText(LogName, QStringLiteral("DBUpdateClass,") + QString::number(Row));
    const QString RowClass = TrimUpper(RaceData->Name.GetValue(Row));
    if (RowClass.isEmpty() || GroupNumber(Row) != 0)
        return 0;
    TResizeRaceClass& C = DriverDatabase->RaceClass;
    const int k = DatabaseClassNumber(ClassName.isEmpty() ? RowClass : TrimUpper(ClassName));
    const bool Valid = C.Valid.GetValue(k);
    RaceData->CopyTo(uint16_t(Row), uint16_t(k), &C);
    C.Valid.SetValue(k, Valid);
    if (!ClassName.isEmpty())
        C.Name.SetValue(k, ClassName);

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
        C.FinalTimeByGroup.SetValue(k, g + 1, RaceData->DefaultFinalTime.GetValue(r));
        C.FinalsNumberByGroup.SetValue(k, g + 1, RaceData->NumberFinals.GetValue(r));
    }
    return 1;
}

int UpdateDriverInDatabase(int Row, int Slot)
{
    LogText(LogName, QStringLiteral("UpdateDriverInDatabase, ") + QString::number(Row) + QLatin1Char(',') +
                         QString::number(Slot));
    const TPreferences& P = *LivePreferences;
    const TResizeDriver& E = *RaceEntries;
    QString Class = TrimUpper(RaceData->Name.GetValue(Row));
    const int Other = E.InAnotherClass.GetValue(Row, Slot);
    if (Other >= 1 && Other <= OtherClassNames->GetLength()) {
        Class = TrimUpper(OtherClassNames->GetValue(Other));
        DBUpdateClass(Row, Class);
    }
    const QString EntryName = E.Name.GetValue(Row, Slot);
    if (TrimText(EntryName).isEmpty())
        return -1;
    const qsizetype Blank = MeetingDateText.indexOf(QLatin1Char(' '));
    const QString Date = Blank < 0 ? QString() : MeetingDateText.mid(Blank + 1);

    TResizeDatabaseDriver& D = DriverDatabase->DriverData;
    TResizeDataBaseDriverSub& S = DriverDatabase->DriverSubRecords;
    const TResizeRaceClass& C = DriverDatabase->RaceClass;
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
    const bool NewSub = S.DrsPtr.GetValue(k) == 0;
    const int ClassNumber = DatabaseClassNumber(Class);
    if (NewDriver) {
        ++DbDriverCount;
        D.Name.SetValue(p, EntryName);
    }

    const QString Transponder = TransponderNumberText(QChar(INPUT_PURE_RC4_NETWORK), E.AMBrc.GetValue(Row, Slot),
                                                      E.AMBrcCarId.GetValue(Row, Slot));
    bool Known = false;
    for (int h = 1; h <= D.AMBrcHistory.GetLength(p) && !Known; ++h)
        Known = D.AMBrcHistory.GetValue(p, h) == Transponder;
    if (!Known)
        D.AMBrcHistory.SetValue(p, D.AMBrcHistory.GetLength(p) + 1, Transponder);

    const bool Blanks = P.DatabaseUpdateBlankOverwrite;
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
    D.Skill.SetValue(p, E.Skill.GetValue(Row, Slot));

    S.DrsPtr.SetValue(k, p);
    S.ClassPtr.SetValue(k, ClassNumber);
    Update(S.Flag, k, P.CarFlag.GetValue(Slot));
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
    if (NewSub)
        ++DbSubRecordCount;
    return p;
}

void DBUpdate(const QString& Letters)
{
    LogText(LogName, QStringLiteral("DBUpdate"));
    if (!Letters.contains(QLatin1Char('A')) &&
        !PopupAskYesNo(QStringLiteral("Updating Database"),
                       QStringLiteral("Update database with race/driver data from current entries?")))
        return;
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
    LogText(LogName, QStringLiteral("DatabaseUpdate"));
    DBUpdate(QStringLiteral("DC"));
    if (!DatabaseWindowOpen) {
        SaveDatabase();
        return;
    }
    DatabaseChanged = true;
    DbRefreshDisplay();
}

void UpdateAndSortDatabase(bool Ask)
{
    LogText(LogName, QStringLiteral("UpdateAndSortDatabase"));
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
    DBUpdate(QStringLiteral("ADC"));
    if (LivePreferences->DatabaseAutoSort != QLatin1Char('O'))
        SortDatabase(LivePreferences->DatabaseAutoSort, DriverDatabase);
    SaveDatabase();
}
