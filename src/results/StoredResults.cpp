/*
 * Gathers the stored results of a class from the race files in the save folder into a list of
 * drivers. GetResults splits up the mode and calls GatherFiles, unless a replacement source is
 * set. GatherFiles reads a file's header, lets Takes decide by mode, reads the whole race only on
 * a match and has StoreCar enter each named car in its driver's slot. Depending on the mode, the
 * list's columns hold rounds and legs or just the best result. The last two functions count
 * scheduled and excluded rounds.
 */
#include "results/StoredResults.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "model/WorkingTables.h"
#include "results/ResultsServices.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <set>

TSeam<TStoredResultsSource> StoredResultsSource;

namespace {

const QString StoredResultsLogName = QStringLiteral("GetResults");
// The mark of a leg column no leg has taken yet.
const QChar FreeLegColumn = QChar(char16_t(255));

QChar UpperGroup(QChar Group) { return Group.toUpper(); }

// The race result files of Folder, sorted by name: the order decides the slots of appended
// drivers and which of two equal best results stays, so it must not depend on the file system.
// Error is the code of a failed search (0 when the search worked).
QStringList RaceResultFiles(const QString& Folder, int& Error)
{
    Error = 0;
    const QDir Dir(Folder);
    // An empty path needs its own test: QDir takes it as the current directory, which exists, and
    // files from there would be gathered.
    if (Folder.isEmpty() || !Dir.exists()) {
        Error = IO_PATH_NOT_FOUND;
        return {};
    }
    const QStringList Files = RaceResultFilesIn(Folder);
    if (Files.isEmpty())
        Error = IO_FILE_NOT_FOUND;
    return Files;
}

// The sort round for modes 9, 15 and 16: the next race's round as the re-grading table places it.
uint16_t SortRound()
{
    int Round = OverallRaces->RoundNo.GetValue(OverallRaceNumber);
    // The current race may be a final, whose round lies beyond the heats; it is looked up as the
    // last heat round. The finals' exclusions are chosen only when the look-up gives 0.
    Round = std::clamp(Round, 1, int(NumberOfHeatRounds));
    const uint16_t Regraded = ResultsCall::CheckIfRegraded(uint16_t(Round));
    return Regraded == 0 ? uint16_t(NumberOfHeatRounds + 1) : Regraded;
}

// For a sort after the heats, the finals' table holds one flag per round; otherwise row Sort lists
// the round numbers to leave out, so its columns are searched.
bool ExcludedBySort(uint16_t Sort, int RoundNumber)
{
    const TPreferences& Prefs = *LivePreferences;
    if (Sort > NumberOfHeatRounds)
        return Prefs.SortFinalsExcludedRounds.GetValue(RoundNumber);
    for (int k = 1; k <= NumberOfHeatRounds; ++k)
        if (Prefs.SortHeatsExcludedRounds.GetValue(Sort, k) == RoundNumber)
            return true;
    return false;
}

// These modes keep the legs of a final apart, a column each; a final in the other modes that store
// by column goes to one shared column.
bool UsesLegColumns(int Mode) { return Mode == 2 || Mode == 3 || Mode == 4 || Mode == 7 || Mode == 10; }
bool AppendsDrivers(int Mode) { return Mode == 5 || Mode == 7 || Mode == 15; }
// Columns stand for no rounds here: column 1 holds the best result so far, column 2 the best lap
// or, in mode 14, the number of the file the best result came from.
bool KeepsBest(int Mode) { return Mode == 8 || Mode == 11 || Mode == 12 || Mode == 14; }

// Puts a final's leg into its leg column, opening the column when a later leg holds it; gives
// the column.
int LegColumn(TResizeTempDriver& List, int LegNo)
{
    const int Legs = NumberOfFinalRounds;
    const int Heats = NumberOfHeatRounds;
    const QChar Key = QChar(char16_t(u'0' + LegNo));
    int w = 1;
    // Taken columns stand in ascending leg order with the free ones behind, so the search stops at
    // the leg's own column, the first later leg or the first free column.
    while (w <= Legs && List.AggnsNo.GetValue(w).toUpper() < Key && List.AggnsNo.GetValue(w) != FreeLegColumn)
        ++w;
    if (w > Legs || (List.AggnsNo.GetValue(w) != FreeLegColumn && List.AggnsNo.GetValue(Legs) != FreeLegColumn)) {
        PopupError(QStringLiteral("Too many Legs, ChTree Finals  (or similar races) found-Data unable to be stored!"));
        w = std::min(w, Legs);
    }
    // A later leg holds the column and must move up. With legs 1 and 3 in columns 1 and 2, leg 2
    // stops at 2: leg 3 goes to column 3, leg 2 takes column 2 and Aggns becomes 3.
    if (List.AggnsNo.GetValue(w) != FreeLegColumn && List.AggnsNo.GetValue(w) != Key) {
        for (int Slot = 1; !List.DriverData.Name.GetValue(Slot, 1).isEmpty(); ++Slot) {
            // Runs from the right so that a column is copied on before its left neighbour
            // overwrites it.
            for (int c = Legs - 1; c >= w; --c) {
                List.LapsRnd.SetValue(Slot, Heats + c + 1, List.LapsRnd.GetValue(Slot, Heats + c));
                List.TimesRnd.SetValue(Slot, Heats + c + 1, List.TimesRnd.GetValue(Slot, Heats + c));
            }
            // The opened column still holds the moved leg's figures; -1 marks no result for
            // drivers who did not run this leg.
            List.LapsRnd.SetValue(Slot, Heats + w, -1);
            List.TimesRnd.SetValue(Slot, Heats + w, -1.0);
        }
        for (int c = Legs - 1; c >= w; --c)
            List.AggnsNo.SetValue(c + 1, List.AggnsNo.GetValue(c));
    }
    List.AggnsNo.SetValue(w, Key);
    List.Aggns = 0;
    for (int c = 1; c <= Legs; ++c)
        if (List.AggnsNo.GetValue(c) != FreeLegColumn)
            List.Aggns = c;
    return Heats + w;
}

// The slot of a car's driver; 0 when none qualifies.
int FindSlot(const TResizeTempDriver& List, const TResizeMatchDriverInfo& Match, int Mode, const QString& CarName)
{
    // Modes 7 and 15 also look one slot past the count, where a new name goes. Mode 7 starts
    // empty: the first car gets slot 1, the count becomes 1, and the next new name finds slot 2.
    const int Last = (Mode == 7 || Mode == 15) ? Match.Drivers + 1 : Match.Drivers;
    const QString Wanted = CarName.trimmed().toUpper();
    for (int Slot = 1; Slot <= Last; ++Slot) {
        const QString Name = List.DriverData.Name.GetValue(Slot, 1);
        if (Name.trimmed().toUpper() == Wanted || (AppendsDrivers(Mode) && Name.trimmed().isEmpty()))
            return Slot;
    }
    return 0;
}

// The date part of a race's time text.
QString RaceDate(const QString& Time)
{
    const int Blank = Time.indexOf(QLatin1Char(' '));
    return (Blank < 0 ? QString() : Time.mid(Blank + 1)).left(99);
}

// The fixed inputs of one gathering, worked out by GatherFiles before it reads the files and the
// same for each race and car.
struct TGathering {
    int Mode = 0;
    uint16_t Parameter = 0;
    int Duration = 0;  // mode 11
    bool SuperPole = false;
    uint16_t Sort = 0;
    QString ClassName;
    QChar Group;
    QChar ClassMethod;
};

// Whether the mode takes a stored race whose header is Race (before the Super Pole rule).
bool Takes(const TGathering& G, TResizeRunRace& Race, bool Excluded, TResizeMatchDriverInfo& Match, TResizeTempDriver& List)
{
    // Judged by the race's own number of heat rounds: with TotRnds 4, round 4 is a heat and round
    // 5 a final.
    const bool Heat = Race.RndNo < Race.TotRnds + 1;
    const QChar Group = UpperGroup(Race.Group);
    const bool Tree = G.ClassMethod == QChar(RACE_METHOD_CHRISTMAS_TREES);
    switch (G.Mode) {
    case 1:
        return Heat;
    case 2:
    case 7:
    case 8:
    case 14:
        return true;
    case 3:
    case 10:
        return !Heat && Group == G.Group;
    case 4:
        // A Christmas tree class also takes the finals of groups later in the alphabet: for group
        // B those of C and D, not A.
        return Heat || (!Heat && Group == G.Group) || (!Heat && Tree && Group > G.Group);
    case 5:
        return !Heat && Tree && GetHigherRaces(G.ClassName, Group) == G.Parameter;
    case 6:
        return !Heat && Tree && Group == G.Group;
    case 9:
    case 16: {
        // Marks the round -1 for each driver before deciding, so the mark stays if the race is
        // left out; if it is taken, GatherFiles overwrites it with the round number. A Super Pole
        // race that was not asked for leaves no mark.
        if (!Race.SuperPole || G.SuperPole)
            for (int Slot = 1; Slot <= Match.Drivers; ++Slot)
                List.AggnOrgRnd.SetValue(Slot, Race.RndNo, -1);
        bool Taken = !Excluded;
        // A Parameter of 0 sets no limit; 3 drops rounds 4 and later.
        if (G.Mode == 16 && G.Parameter != 0 && Race.RndNo > G.Parameter)
            Taken = false;
        return Taken;
    }
    case 11:
        return Race.Rtime == G.Duration;
    case 12:
        return Race.Rtime == 0;
    case 15:
        return Heat && !Excluded;
    case 17:
        return Race.SuperPole;
    default:
        return false;
    }
}

void StoreCar(const TGathering& G, const TResizeRunRace& Race, int Car, int RndNo, uint16_t FileNumber,
              TResizeMatchDriverInfo& Match, TResizeTempDriver& List)
{
    const TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    const QString CarName = Cars.Name.GetValue(Car);
    const int Slot = FindSlot(List, Match, G.Mode, CarName);
    if (Slot == 0)
        return;
    LogText(StoredResultsLogName, CarName);
    TResizeDriver& D = List.DriverData;
    if (G.Mode == 5 || G.Mode == 6 || AppendsDrivers(G.Mode)) {
        if (D.Name.GetValue(Slot, 1).isEmpty()) {
            // Match.Drivers must rise before the next car is looked up, since FindSlot's range
            // follows it. The fields are reset because mode 7 clears only the names, so the slot
            // may still hold an earlier driver's data.
            ++Match.Drivers;
            ++List.NoDrivers;
            D.EntryFeeOwed.SetValue(Slot, 1, false);
            D.HasRaced.SetValue(Slot, 1, 0);
            D.Promoted.SetValue(Slot, 1, 0);
            D.InAnotherClass.SetValue(Slot, 1, 0);
            D.Specs.SetValue(Slot, 1, QString());
            D.ID1.SetValue(Slot, 1, 0);
            D.ID2.SetValue(Slot, 1, QLatin1Char(' '));
            List.AggnOrgRnd.SetValue(Slot, 1, RndNo);
        }
        D.Name.SetValue(Slot, 1, CarName);
        D.Club.SetValue(Slot, 1, Cars.Club.GetValue(Car));
        if (G.Mode == 5) {
            D.EntryFeeOwed.SetValue(Slot, 1, Cars.EntryFeeOwed.GetValue(Car));
            D.HasRaced.SetValue(Slot, 1, Cars.HasRaced.GetValue(Car));
            D.InAnotherClass.SetValue(Slot, 1, Cars.InAnotherClass.GetValue(Car));
            D.Promoted.SetValue(Slot, 1, Cars.Promoted.GetValue(Car));
        }
    }
    const int32_t Laps = Cars.LapsDone.GetValue(Car);
    const double Seconds = Cars.FinalTime.GetValue(Car) / 1000.0;
    if (KeepsBest(G.Mode)) {
        // More laps win; equal laps need less time. With 20 laps in 305.2 held, 21 in 310.0 or 20
        // in 304.9 replaces it, while an exact tie keeps the file read first.
        if (Laps > List.LapsRnd.GetValue(Slot, 1) ||
            (Laps == List.LapsRnd.GetValue(Slot, 1) && Seconds < List.TimesRnd.GetValue(Slot, 1))) {
            List.LapsRnd.SetValue(Slot, 1, Laps);
            List.TimesRnd.SetValue(Slot, 1, Seconds);
            List.TmpRdates.SetValue(Slot, 1, RaceDate(Race.Time));
            if (G.Mode == 14)
                List.TimesRnd.SetValue(Slot, 2, double(FileNumber));
        }
        // A car without a best lap leaves the column at its own "none".
        const double BestLap = Cars.BestLap.GetValue(Car) / 1000.0;
        if (G.Mode != 14 && IsLapTimeSet(Cars.BestLap.GetValue(Car)) && BestLap < List.TimesRnd.GetValue(Slot, 2)) {
            List.TimesRnd.SetValue(Slot, 2, BestLap);
            List.TmpRdates.SetValue(Slot, 2, RaceDate(Race.Time));
        }
    } else if (RndNo <= NumberOfHeatRounds + NumberOfFinalRounds) {
        LogTextNumber(StoredResultsLogName, QStringLiteral("Laps"), Laps);
        // A driver in two races of one heat round (put into a second one when its results were
        // corrected) keeps the better of them, whichever file is read later.
        const bool HeatColumn = G.Mode != 5 && G.Mode != 6 && RndNo <= NumberOfHeatRounds;
        const int32_t Held = List.LapsRnd.GetValue(Slot, RndNo);
        // Held below 0 means no result yet. With 12 laps in 301.0 held, 11 laps or 12 in 301.0
        // count as worse, and 12 in 300.5 is stored. Final columns and modes 5 and 6 ignore this,
        // so there the file read last stays.
        const bool Worse = Held >= 0 && (Laps < Held || (Laps == Held && Seconds >= List.TimesRnd.GetValue(Slot, RndNo)));
        if (!HeatColumn || !Worse) {
            List.LapsRnd.SetValue(Slot, RndNo, Laps);
            List.TimesRnd.SetValue(Slot, RndNo, Seconds);
        }
    }
    // The test on laps keeps a -1 from lowering the sums. GatherFiles does not reset these totals,
    // so the caller must hand them over cleared.
    if ((G.Mode == 3 || G.Mode == 4) && Laps > 0) {
        List.TotalLapsDone.SetValue(Slot, List.TotalLapsDone.GetValue(Slot) + Laps);
        if (RndNo > NumberOfHeatRounds)
            List.TotalLapsFinals.SetValue(Slot, List.TotalLapsFinals.GetValue(Slot) + Laps);
    }
}

// Returns false only for row 0 or when no result files are found; files that match nothing still
// give true, with RacesFound 0. The resets come first, so even a false return has changed List.
// Quiet silences only the message about missing files.
bool GatherFiles(uint16_t RaceRow, int Mode, int Duration, uint16_t Parameter, TResizeMatchDriverInfo& Match,
                 TResizeTempDriver& List, bool SuperPole, bool Quiet)
{
    const bool Sorting = Mode == 9 || Mode == 15 || Mode == 16;
    TGathering G;
    G.Mode = Mode;
    G.Parameter = Parameter;
    G.Duration = Duration;
    G.SuperPole = SuperPole;
    List.Aggns = 0;
    List.RacesFound = 0;
    List.AggnOrgRnd.Clear();
    if (Mode == 7) {
        Match.Drivers = 0;
        List.NoDrivers = 0;
        List.DriverData.Name.Clear();
    }
    for (int w = 1; w <= NumberOfFinalRounds; ++w)
        List.AggnsNo.SetValue(w, FreeLegColumn);
    if (Sorting) {
        G.Sort = SortRound();
        LogTextNumber(StoredResultsLogName, QStringLiteral("Sort for round: "), G.Sort);
    }
    if (RaceRow == 0) {
        PopupError(QStringLiteral("Unsupported call to GetResults"));
        return false;
    }
    G.ClassName = RaceData->Name.GetValue(RaceRow);
    G.Group = UpperGroup(RaceData->Group.GetValue(RaceRow));
    G.ClassMethod = RaceData->Method.GetValue(RaceRow);
    const QString WantedClass = G.ClassName.toUpper();

    int Error = 0;
    const QStringList Files = RaceResultFiles(SaveDirectory, Error);
    if (Error != 0) {
        if (!Quiet)
            PopupError(QStringLiteral("Gathering Race Results: no race results found - ") + IOErrorText(Error));
        return false;
    }
    for (const QString& FileName : Files) {
        const uint16_t FileNumber = FileCodeToNumber(FileName);
        std::unique_ptr<TResizeRunRace> Race;
        ResultsCall::LoadRaceResult(Race, FileName, true);
        if (!Race)
            continue;
        const bool Excluded = Sorting && ExcludedBySort(G.Sort, Race->RndNo);
        if (Sorting)
            LogText(StoredResultsLogName, QStringLiteral("Exclude: ") + (Excluded ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
        if (Race->Name.toUpper() != WantedClass)
            continue;
        bool Taken = Takes(G, *Race, Excluded, Match, List);
        const bool Final = !(Race->RndNo < Race->TotRnds + 1);
        // A class entered without a group may have its finals stored as group A, which the group
        // comparison of mode 3 refuses. The operator's answer replaces what Takes decided and is
        // asked for at each such file.
        if ((Mode == 3 || Mode == 4) && Final && UpperGroup(Race->Group) == QLatin1Char('A') &&
            G.Group == QLatin1Char(' ') && GetHigherRaces(G.ClassName, QLatin1Char(' ')) == 0)
            Taken = PopupAskYesNo(QStringLiteral("Pssible group match"),
                                  QStringLiteral("Match race for ") + G.ClassName + QStringLiteral(" and group ") +
                                      Race->Group + QStringLiteral(" to blank group in entries?"));
        // Comes after the question so that a yes cannot bring in a Super Pole race. Mode 17 is
        // exempt because it takes nothing else.
        if (Race->SuperPole && !SuperPole && Mode != 17)
            Taken = false;
        if (!Taken)
            continue;
        ++List.RacesFound;
        LogText(StoredResultsLogName, QStringLiteral("Matched"));
        if (!ResultsCall::LoadRaceResult(Race, FileName, false))
            continue;  // its reader has said what is wrong with it
        // AggnOrgRnd is set under the race's real round number, so this must come before RndNo is
        // turned into a column.
        int RndNo = Race->RndNo;
        for (int Slot = 1; Slot <= Match.Drivers; ++Slot)
            List.AggnOrgRnd.SetValue(Slot, RndNo, RndNo);
        if (Final)
            RndNo = NumberOfHeatRounds + 1;
        else if (Mode == 1 || Sorting)
            List.Aggns = std::max<int32_t>(List.Aggns, RndNo);
        if (UsesLegColumns(Mode) && Final)
            RndNo = LegColumn(List, Race->LegNo);
        if (Mode == 5) {
            ResultsCall::GetPos(*Race);
            RndNo = 1;
        } else if (Mode == 6) {
            RndNo = 1;
        }
        for (int Car = 1; Car <= LivePreferences->MaximumCarsInRace; ++Car)
            if (!Race->Drivers[0]->Name.GetValue(Car).trimmed().isEmpty())
                StoreCar(G, *Race, Car, RndNo, FileNumber, Match, List);
    }
    return true;
}

}  // namespace

bool GetResults(uint16_t Race, TResultsSelectionMode Mode, uint16_t Parameter, TResizeMatchDriverInfo& Match,
                TResizeTempDriver& List, bool SuperPole, bool Quiet)
{
    RecordBoundaryCall(StoredResultsLogName, Race, Mode, Parameter, SuperPole, Quiet);
    LogText(StoredResultsLogName, QStringLiteral("GetResults,%1,%2,%3").arg(Race).arg(Mode).arg(Parameter));
    if (const TStoredResultsSource Source = StoredResultsSource.Get())
        return Source("GetResults", Race, Mode, List, Match);
    // Only mode 11 carries a value in its high byte; elsewhere a high byte leaves no rule.
    const bool ByDuration = (Mode & 0xFF) == RESULTS_BY_DURATION;
    // Mode 1291 is 5 * 256 + 11: rule 11 with duration 5. Mode 264 (256 + 8) stays 264, which
    // matches no case in Takes, so no race is taken.
    const int Rule = ByDuration ? int(RESULTS_BY_DURATION) : int(Mode);
    const int Duration = ByDuration ? Mode >> 8 : 0;
    return GatherFiles(Race, Rule, Duration, Parameter, Match, List, SuperPole, Quiet);
}

// For heats, gives the largest count among the rows sharing the class name, not their sum: rows
// with 4, 4 and 3 heats give 4. For finals, counts the entries of row Race alone.
uint16_t GetNumberOfRounds(uint16_t Race, bool Heats)
{
    const int Entries = OverallRaces->RacePointer.GetLength();
    int Result = 0;
    if (Heats) {
        const QString Class = RaceData->Name.GetValue(Race).toUpper();
        for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row) {
            if (RaceData->Name.GetValue(Row).toUpper() != Class)
                continue;
            int Count = 0;
            for (int n = 1; n <= Entries; ++n)
                if (OverallRaces->RacePointer.GetValue(n) == Row && OverallRaces->RoundNo.GetValue(n) <= NumberOfHeatRounds)
                    ++Count;
            Result = std::max(Result, Count);
        }
    } else {
        for (int n = 1; n <= Entries; ++n)
            if (OverallRaces->RacePointer.GetValue(n) == Race && OverallRaces->RoundNo.GetValue(n) > NumberOfHeatRounds)
                ++Result;
    }
    return uint16_t(Result);
}

// A Round past the heats counts the rounds flagged in the finals' table. The first argument is
// unused, as the exclusions come from the preferences and not from the class.
uint16_t GetNumberOfExcludedRounds(uint16_t, uint16_t Round)
{
    const TPreferences& Prefs = *LivePreferences;
    if (Round > NumberOfHeatRounds) {
        int Count = 0;
        for (int k = 1; k <= Prefs.SortFinalsExcludedRounds.GetLength(); ++k)
            if (Prefs.SortFinalsExcludedRounds.GetValue(k))
                ++Count;
        return uint16_t(Count);
    }
    // Being a set, it counts a round listed twice once, and 0 is skipped as an empty entry: 2, 2,
    // 0 and 3 give 2.
    std::set<int32_t> Values;
    for (int k = 1; k <= Prefs.SortHeatsBeforeRoundNumbers.GetLength(); ++k)
        if (Prefs.SortHeatsBeforeRoundNumbers.GetValue(k) == Round)
            if (const int32_t Value = Prefs.SortHeatsExcludedRounds.GetValue(k, Round); Value != 0)
                Values.insert(Value);
    return uint16_t(Values.size());
}
