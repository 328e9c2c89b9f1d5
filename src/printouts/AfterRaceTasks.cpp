/*
 * Does the follow-up work for the current race of the meeting: practice printouts, promotion
 * between finals, re-seeding, grids, qualifying lists and combined results. CheckClassCompleted
 * fills one TAfterRace and hands it from step to step; the promotion steps leave their outcome in
 * it for the grid printing that follows, so their order matters. Controlled practice takes a path
 * of its own, and a class with heats still to run in the round usually ends the run early. Race,
 * meeting and preference data are globals. CheckMeetingScreenClosed is asked before drivers are
 * promoted by time and before the re-seeding sorts.
 */
#include "printouts/AfterRaceTasks.h"

#include "decoder/TransponderTest.h"
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvCommaText.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvSpeech.h"
#include "kit/tvWindowUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "setup/ScreenWords.h"
#include "model/RaceClassTable.h"
#include "model/ShellServices.h"
#include "model/Validations.h"
#include "model/WorkingTables.h"
#include "output/OverallPrint.h"
#include "output/SchedulePrint.h"
#include "output/RecordListings.h"
#include "output/OutputDestination.h"
#include "output/PrintJob.h"
#include "progression/ClassGroups.h"
#include "printouts/CombinedResultsPrint.h"
#include "printouts/GridPrint.h"
#include "progression/MeetingLookups.h"
#include "progression/MeetingProgress.h"
#include "progression/DriverEntries.h"
#include "progression/Promotion.h"
#include "printouts/QualifyingListsPrint.h"
#include "progression/RaceTexts.h"
#include "progression/Reseeding.h"
#include "progression/SetupWindows.h"
#include "results/FrequencyClash.h"
#include "setup/ApplySetup.h"
#include "setup/ArrangeDrivers.h"
#include "setup/Frequencies.h"
#include "setup/MeetingSetupServices.h"
#include "setup/MeetingsScreen.h"
#include "setup/RunningOrder.h"

#include <QStringList>
#include <algorithm>
#include <memory>

namespace {

const QString AfterRaceTasksLogName = QStringLiteral("CheckClassCompleted");
const QString PromoteTitle = QStringLiteral("Promote Drivers");
const QString SortTitle = QStringLiteral("Sort Drivers");
const QString SortingTask = QStringLiteral("Sorting Drivers");
// Names the main window's button and the setup screen's menu as they read.
QString PromotionHint()
{
    return QStringLiteral("\r\n(can be manually started later using ") + SetupMeetingButtonCaption(*LivePreferences)
           + QStringLiteral(" - ") + SetupDriversMenuCaption(*LivePreferences)
           + QStringLiteral(" and one of the Promote menu items)");
}
// The transponder test window is open as the quick test.
constexpr uint8_t QuickTransponderTestOpen = 1;

// The Super Pole stages of one run.
constexpr int SuperPoleNone = 0;
constexpr int SuperPoleSeeded = 1;     // the best qualifiers went into the Super Pole race
constexpr int SuperPoleFinalsSeeded = 2;  // the drivers went into the finals after the Super Pole

TPreferences& Settings() { return *LivePreferences; }
void Log(const QString& Text) { LogText(AfterRaceTasksLogName, Text); }
void AfterRaceTasksStatus(const QString& Text) { AddStatusBarMessage(Text, QString()); }

// Row 0 marks the end of the running order; the loops over races below stop on it.
int RowOfRace(int Race) { return OverallRaces->RacePointer.GetValue(Race); }
int RoundOfRace(int Race) { return OverallRaces->RoundNo.GetValue(Race); }
// With 4 heat rounds, rounds 1 to 4 are heats and round 5 is the first leg of the finals.
bool IsFinalRound(int Round) { return Round > NumberOfHeatRounds; }
bool AfterRaceTasksSameClass(int Row, int Other)
{
    // Names match whatever their case and outer blanks, so "Stock " and "STOCK" are one class.
    return TrimUpper(RaceData->Name.GetValue(Row)) == TrimUpper(RaceData->Name.GetValue(Other));
}
bool IsSlave() { return Settings().MasterSlaveOption == MASTER_SLAVE_SLAVE; }
// False on a slave whatever the preference says, so callers need no slave check of their own.
bool AutoPrintGrids() { return Settings().AutoPrintGridsAfterSort != QLatin1Char('N') && !IsSlave(); }
// Grids are not printed after a class-wide frequency resolution unless asked for.
bool GridsWithheldByBRCA() { return Settings().FrequencyResolutionBRCA && !Settings().PrintGridAfterBRCA; }
// A Christmas-tree class that seeds its best qualifiers into a Super Pole race.
bool SeedsSuperPole(int Row)
{
    return RaceData->Method.GetValue(Row) == QLatin1Char(RACE_METHOD_CHRISTMAS_TREES) && Iegas(Row, 5) != 0 && Iegas(Row, 6) != 0;
}
QString SortQuestion(int Row)
{
    return QStringLiteral("Last round of qualifying - a sort of drivers is scheduled for ") +
           TrimText(RaceData->Name.GetValue(Row)) + QStringLiteral(" - sort?");
}

// What one run of the tasks works with.
struct TAfterRace {
    // Position in the running order of the whole meeting, as RowOfRace and RoundOfRace take it.
    int Race = 0;
    // Row in RaceData, which holds the class and group; one row can come up at several positions
    // of the running order.
    int Row = 0;
    int Round = 0;
    // Stays 0 until CheckClassCompleted is past its practice, enduro and meeting checks; the steps
    // after that rely on it.
    int NextRound = 0;
    QChar Method;
    QString Name;  // trimmed
    // Set by the Super Pole and promotion steps; PrintGridsAfterPromotion does nothing without it.
    bool Promoted = false;
    // The steps that sort put it back to 1 first, so a run in which no sort took place does not
    // count as re-seeded.
    int SortResult = 1;  // 0 = re-seeded
    int SuperPoleStage = SuperPoleNone;
};

// One race's grid into Job; once the operator has stopped the grids at a clash, Job is gone and
// no further grid is printed.
void PrintRaceGrid(int Row, int Round, std::unique_ptr<TPrintSystem>& Job, bool FrequencyText)
{
    // The job is taken by reference because a refusal has to reach the caller: the empty pointer
    // turns the remaining calls of its loop into no-ops.
    if (Job && !PrintGrid(Row, Round, *Job, FrequencyText, false))
        Job.reset();
}

// The grid listing job; FileSuffix ends its output file name.
std::unique_ptr<TPrintSystem> OpenGridJob(const TAfterRace& R, const QString& FileSuffix)
{
    const TPreferences& P = Settings();
    // Each final leg is headed as the first one: with 4 heat rounds, next round 6 gives min(6, 5)
    // = 5.
    const int PrintRound = std::min(R.NextRound, NumberOfHeatRounds + 1);
    return PrintSystemCreate(P.DescriptionGridListing + QStringLiteral(" for ") + GetRoundDescription(PrintRound, R.Method),
                             P.PrinterDestinationAll,
                             QStringLiteral("Print ") + P.DescriptionGridListing + QLatin1Char(' ') + FileSuffix,
                             CheckHTMLviaLANOutput(QLatin1Char('G')));
}

void CloseGridJob(std::unique_ptr<TPrintSystem>& Job)
{
    // An empty job was not opened or was stopped at a clash; then the sound is left out too.
    if (!Job)
        return;
    Job->PrinterClose(true);
    Job.reset();
    Sound(Settings().WavGridListPrinted);
}

// The "Frequency Changes" job around a re-seeding, when frequency changes are printed; its
// heading names Row's class.
std::unique_ptr<TPrintSystem> OpenFrequencyJob(int Row)
{
    const TPreferences& P = Settings();
    // An empty result is a normal case: SortReplace then gets a null job, and CloseJob accepts it.
    if (P.FrequencyResolution != QLatin1Char('P') || P.FrequencyResolutionBRCA || IsSlave())
        return nullptr;
    return OpenFrequencyChangesPrintJob(Row);
}

void CloseJob(std::unique_ptr<TPrintSystem>& Job)
{
    if (Job)
        Job->PrinterClose(true);
    Job.reset();
}

void OfferScheduleReprint()
{
    if (!MeetingSchedulePrinted || IsSlave())
        return;
    if (PopupAskButtons(QStringLiteral("Reprint race schedule"), QStringLiteral("Reprint Race Schedule"),
                        QStringLiteral("Re-print meeting schedule,Skip reprinting")) == -1)
        PrintSchedule();
}

// The rounds whose grids are printed after a re-seeding: every final leg, or only the next round
// when that is a heat round.
std::pair<int, int> RoundsToPrint(const TAfterRace& R)
{
    // With 4 heat rounds and 3 final rounds, next round 3 gives {3, 3}, and next round 5 gives {5,
    // 7}.
    if (!IsFinalRound(R.NextRound))
        return {R.NextRound, R.NextRound};
    return {NumberOfHeatRounds + 1, NumberOfHeatRounds + NumberOfFinalRounds};
}

void PrintPracticeAfterRace(QChar Mode, int Row)
{
    const TAfterRacePracticeRoutines Practice = AfterRacePractice.Get();
    if (Practice.Print)
        Practice.Print(Mode, Row);
}

void SortPracticeClassesAfterRace()
{
    const TAfterRacePracticeRoutines Practice = AfterRacePractice.Get();
    if (Practice.AutoSort)
        Practice.AutoSort();
}

void AfterControlledPractice(const TAfterRace& R)
{
    const TPreferences& P = Settings();
    AfterRaceTasksStatus(QStringLiteral("Processing after controlled practice tasks..."));
    if (P.AutoPracticePrintSession)
        PrintPracticeAfterRace(QLatin1Char('D'), R.Row);
    if (P.AutoPracticePrintClass) {
        const TResizeBooleanX2& Practising = RaceData->RacesInControlPractice;
        for (int q = 1; q <= Practising.GetLength(R.Row); ++q) {
            if (!Practising.GetValue(R.Row, q))
                continue;
            Log(QStringLiteral("Controlled Practice checking: ") + QString::number(q));
            bool PractisesAgain = false;
            // Looks through the rest of the running order for another practice race of the same
            // round that also has entry q set. The printout for q waits until the last such race:
            // if races 3 and 5 share q, it is printed after 5 and not after 3.
            for (int n = R.Race + 1; !PractisesAgain && RowOfRace(n) != 0; ++n) {
                const int Other = RowOfRace(n);
                PractisesAgain = RoundOfRace(n) == R.Round && RaceData->ControlPractice.GetValue(Other) &&
                                 Practising.GetValue(Other, q);
            }
            if (!PractisesAgain)
                PrintPracticeAfterRace(QLatin1Char('E'), q);
        }
    }
    if (P.AutoPracticeSort)
        SortPracticeClassesAfterRace();
}

// False (after saying so) while a later race of the class runs in this heat round.
bool ClassCompleteInRound(const TAfterRace& R)
{
    // Finals are handled race by race, so other finals of the class still to run do not hold it
    // back.
    if (IsFinalRound(R.Round))
        return true;
    // If this is race 12 in round 2 and race 14 is the same class in round 2, the class is not
    // complete yet; after race 14 it is.
    for (int n = R.Race + 1; RowOfRace(n) != 0; ++n) {
        const int Other = RowOfRace(n);
        // Super Pole races of the class do not count as outstanding, nor do its races in other
        // rounds.
        if (!AfterRaceTasksSameClass(Other, R.Row) || RaceData->SuperPole.GetValue(Other) || RoundOfRace(n) != R.Round)
            continue;
        // When the next round is regraded and sorted in groups, the class need not be complete:
        // the tasks go on after each race. The Rounds method also needs SortRegrades for this.
        const uint16_t Regrade = CheckIfRegraded(uint16_t(R.NextRound));
        if (Regrade > 0 && Settings().RegradedSortInGroups.GetValue(Regrade) &&
            (R.Method != QLatin1Char(RACE_METHOD_ROUNDS) || Settings().SortRegrades)) {
            Log(QStringLiteral("SortInGroups triggered"));
            return true;
        }
        Log(QStringLiteral("more races, exiting"));
        AfterRaceTasksStatus(QStringLiteral("Class not yet completed in this round."));
        SetupRaceDataIfRaceRunning(false);
        return false;
    }
    return true;
}

void SeedAfterSuperPole(TAfterRace& R)
{
    if (!IsFinalRound(R.NextRound) || R.Method != QLatin1Char(RACE_METHOD_CHRISTMAS_TREES) || !RaceData->SuperPole.GetValue(R.Row))
        return;
    if (CheckEntryChangingEvent(PromoteTitle, QStringLiteral("Promote drivers from Super Pole is scheduled for ") + R.Name +
                                                  QStringLiteral(" - promote?")))
        PromoteDriversFromSuperPole(R.Race);
    R.SortResult = 1;
    if (CheckEntryChangingEvent(SortTitle, SortQuestion(R.Row))) {
        // SortReplace gets a copy, so R.Row still names the finished race for the later steps.
        int Row = R.Row;
        R.SortResult = SortReplace(Row, false, false, 2, nullptr, R.NextRound);
    }
    // A result of 0 sets the stage that makes PrintGridsAfterPromotion print the other races of
    // the class and not the Super Pole race.
    if (R.SortResult == 0)
        R.SuperPoleStage = SuperPoleFinalsSeeded;
    SetupServices().SaveEntries();
    R.Promoted = true;
}

QString GroupText(const TAfterRace& R)
{
    return ConvertGroup(RaceData->Name.GetValue(R.Row), RaceData->Group.GetValue(R.Row), R.Method, NumberOfHeatRounds + 1,
                        RaceData->SuperPole.GetValue(R.Row), false);
}

int HigherRaces(int Row) { return GetHigherRaces(RaceData->Name.GetValue(Row), RaceData->Group.GetValue(Row)); }

void PromoteIntoHigherFinal(TAfterRace& R)
{
    // Leaves R.Promoted alone in heat rounds, so that what SeedAfterSuperPole set there survives.
    if (!IsFinalRound(R.Round))
        return;
    const int Higher = HigherRaces(R.Row);
    // With Christmas trees the count of higher races has to be odd: 1 or 3 promotes, 0 or 2 does
    // not. With bump-ups a race with one or more above it promotes.
    const bool ByMethod = (R.Method == QLatin1Char(RACE_METHOD_CHRISTMAS_TREES) && Higher % 2 == 1) ||
                          (R.Method == QLatin1Char(RACE_METHOD_BUMP_UPS) && Higher >= 1);
    // Closing the results of the last race of the order promotes into nothing.
    R.Promoted = ByMethod && CheckMeetingOver(6) != 3;
    if (!R.Promoted)
        return;
    const QString Group = GroupText(R).section(QLatin1Char(' '), 0, 0);
    if (CheckEntryChangingEvent(PromoteTitle, R.Name + QLatin1Char(' ') + Group +
                                                  QStringLiteral(" has been completed - promotion of drivers ") +
                                                  QStringLiteral("to the next higher final is scheduled - promote?") +
                                                  PromotionHint())) {
        PromoteDrivers(R.Race);
        SetupServices().SaveEntries();
    }
}

void PromoteByTime(TAfterRace& R)
{
    // Exactly one higher race is asked for. Such a race also meets the odd-count test in
    // PromoteIntoHigherFinal, so both promotions can be offered for it, this one second.
    if (R.Method != QLatin1Char(RACE_METHOD_CHRISTMAS_TREES) || !IsFinalRound(R.Round) || HigherRaces(R.Row) != 1)
        return;
    Log(QStringLiteral("Auto promote option on, Christmas Tree, and Semi in Finals"));
    if (!CheckEntryChangingEvent(PromoteTitle, R.Name + QLatin1Char(' ') + GroupText(R) +
                                                   QStringLiteral(" has been completed - promotion of drivers ") +
                                                   QStringLiteral("by time is scheduled - promote?") + PromotionHint()))
        return;
    R.Promoted = true;
    // If the task is aborted here, neither the promotion nor the saving is done.
    if (CheckMeetingScreenClosed(QStringLiteral("Promote Drivers by Time"))) {
        PromoteDriversByTime(R.Race);
        SetupServices().SaveEntries();
    }
}

void PrintGridsAfterPromotion(const TAfterRace& R)
{
    if (!R.Promoted || !AutoPrintGrids())
        return;
    Log(QStringLiteral("Auto print grids on, and we have promoted"));
    std::unique_ptr<TPrintSystem> Job = OpenGridJob(R, R.Name);
    if (!Job)
        return;
    const bool FrequencyText = !Settings().FrequencyResolutionBRCA;
    if (R.Method == QLatin1Char(RACE_METHOD_CHRISTMAS_TREES) && RaceData->SuperPole.GetValue(R.Row)) {
        if (R.SuperPoleStage == SuperPoleSeeded) {
            PrintRaceGrid(R.Row, R.NextRound, Job, FrequencyText);
        } else if (R.SuperPoleStage == SuperPoleFinalsSeeded) {
            for (int q = 1; q <= RaceData->Name.GetLength(); ++q)
                if (AfterRaceTasksSameClass(q, R.Row) && !RaceData->SuperPole.GetValue(q))
                    PrintRaceGrid(q, R.NextRound, Job, FrequencyText);
        }
    } else {
        // Race 0 means that no race was found; it has to be caught before RowOfRace is asked for
        // its row.
        const auto PrintMatching = [&](int Race) {
            if (Race == 0)
                PopupError(QStringLiteral("No matching race found to print"));
            else if (!GridsWithheldByBRCA())
                PrintRaceGrid(RowOfRace(Race), R.NextRound, Job, FrequencyText);
        };
        const int First = GetNextMatchingRace(R.Race, 2);
        PrintMatching(First);
        // A second race is looked up for Christmas trees when the first still has races above it.
        // First is tested before it is used as a position, since it may be 0.
        if (R.Method == QLatin1Char(RACE_METHOD_CHRISTMAS_TREES) && First != 0 && HigherRaces(RowOfRace(First)) > 0)
            PrintMatching(GetNextMatchingRace(R.Race, 0));
    }
    CloseGridJob(Job);
}

void PrintQualifyingList(const TAfterRace& R)
{
    const TPreferences& P = Settings();
    if (!P.AutoPrintQualList || IsFinalRound(R.Round) || R.Method == QLatin1Char(RACE_METHOD_ROUNDS) || IsSlave())
        return;
    // After round 1 the drivers are loaded to learn how many races the class has; with a single
    // race the list is left out. Later rounds skip this test and print.
    if (R.Round == 1 && !P.PrintQualListIf1Group) {
        TResizeTempDriver List;
        TResizeMatchDriverInfo Match;
        GetDrivers(uint16_t(R.Row), 1, false, false, false, List, Match);
        if (Match.Races == 1)
            return;
    }
    Log(QStringLiteral("Auto Qualify Print on, not final round, and not Rounds method"));
    // The further monitor takes up the new list.
    Top10QualifyingRaceRow = 0;
    PrintQual(R.Row);
    Sound(Settings().WavQualListPrinted);
}

// Whether the class is re-seeded now; Regrade gets the regrade number of the next round.
bool ReseedingDue(const TAfterRace& R, uint16_t& Regrade)
{
    Regrade = 0;
    // With the Rounds method a final next round is no reason by itself: a regrade, the preference
    // and a real change of round are needed.
    if (R.Method == QLatin1Char(RACE_METHOD_ROUNDS)) {
        Log(QStringLiteral("Rounds..."));
        Regrade = CheckIfRegraded(uint16_t(R.NextRound));
        return Settings().SortRegrades && Regrade != 0 && R.NextRound != R.Round;
    }
    if (IsFinalRound(R.Round)) {
        Log(QStringLiteral("Finals..."));
        return false;
    }
    // A final as the next round is reason enough, and Regrade then stays 0. With 4 heat rounds,
    // the class is due after round 4 in any case, but after round 2 only if round 3 is a regrade
    // and the class has HeatSort on.
    if (!IsFinalRound(R.NextRound)) {
        Log(QStringLiteral("Heats..."));
        Regrade = CheckIfRegraded(uint16_t(R.NextRound));
        if (Regrade == 0) {
            Log(QStringLiteral("Not a regrade..."));
            return false;
        }
        Log(QStringLiteral("Regrade..."));
        if (!RaceData->HeatSort.GetValue(R.Row)) {
            Log(QStringLiteral("Heat sort option for class off..."));
            return false;
        }
    }
    return true;
}

// Zero means no regrade and is ruled out before it is used as an index.
bool SortsInGroups(uint16_t Regrade) { return Regrade != 0 && Settings().RegradedSortInGroups.GetValue(Regrade); }

// Every class re-seeded together once the round is over.
void ReseedAtEndOfRound(TAfterRace& R, uint16_t Regrade)
{
    // Looks one race ahead: the round is over when the next race is number 1 of its round. If
    // rounds have 12 races, race 23 asks about 24 and stops here, while race 24 asks about 25 and
    // goes on.
    if (OverallToRaceNumberInRound(R.Race + 1, true) != 1) {
        Log(QStringLiteral("No sorting during round and this is not race 1 so abort"));
        return;
    }
    Log(QStringLiteral("No sorting during round but this is race 1"));
    R.SortResult = 1;
    std::unique_ptr<TPrintSystem> FrequencyJob;
    // "L" turns the sort off; SortResult stays 1, so no grids are printed either, but the reprint
    // of the schedule is still offered.
    if (Settings().MessagesOptionEntryChanging == QLatin1Char('L')) {
        AfterRaceTasksStatus(QStringLiteral("Auto sort not done, option is off"));
    } else {
        const bool InGroups = SortsInGroups(Regrade);
        QStringList Done;  // upper-cased class names
        // One job is shared by the sorts of this pass, so it is opened before the loop and closed
        // after the last of them.
        FrequencyJob = OpenFrequencyJob(R.Row);
        SetupServices().SaveEntries();
        for (int q = 1; q <= RaceData->Name.GetLength(); ++q) {
            const QString ClassName = TrimUpper(RaceData->Name.GetValue(q));
            if (ClassName.isEmpty() || Done.contains(ClassName))
                continue;
            if (SeedsSuperPole(q)) {
                Log(QStringLiteral("Sort at end of round, skipping Super Pole ") + RaceData->Name.GetValue(q));
            } else if (CheckEntryChangingEvent(SortTitle, SortQuestion(q))) {
                if (CheckMeetingScreenClosed(SortingTask)) {
                    int Row = q;
                    R.SortResult = SortReplace(Row, InGroups, false, 0, FrequencyJob.get(), R.NextRound);
                }
                // A sort that fails ends the pass over the classes, and its result also keeps the
                // grids from being printed below.
                if (R.SortResult != 0)
                    break;
            }
            // With a sort in groups the name is not noted, so each further row of the class gets
            // its own sort; otherwise the first row stands for the whole class.
            if (!InGroups)
                Done << ClassName;
        }
        if (Settings().PreviewSortBeforeSaving)
            ShowMeetingsScreen(false, true);
        // The sorts placed drivers and may have dropped or added groups: kept, so that a restart
        // finds the finals' grids and the running order as they are now.
        SetupServices().SaveEntries();
    }
    CloseJob(FrequencyJob);
    OfferScheduleReprint();
    if (R.SortResult != 0 || !AutoPrintGrids())
        return;
    Log(QStringLiteral("Sort was OK, Auto print grids option ON"));
    std::unique_ptr<TPrintSystem> Job = OpenGridJob(R, QStringLiteral("All Finals"));
    if (!Job)
        return;
    const auto [FirstRound, LastRound] = RoundsToPrint(R);
    // No class is tested here, since the pass above was not limited to one class; the grids come
    // out in running order.
    for (int n = 1; RowOfRace(n) != 0; ++n)
        if (RoundOfRace(n) >= FirstRound && RoundOfRace(n) <= LastRound)
            PrintRaceGrid(RowOfRace(n), RoundOfRace(n), Job, true);
    if (Job)
        Job->PrinterClose(true);
}

// This class re-seeded as soon as its round is complete.
void ReseedClass(TAfterRace& R, uint16_t Regrade)
{
    const TPreferences& P = Settings();
    Log(QStringLiteral("NOT Rounds method, Auto Sort option on, not in finals, next round is finals or regraded"));
    R.SortResult = 1;
    std::unique_ptr<TPrintSystem> FrequencyJob = OpenFrequencyJob(R.Row);
    SetupServices().SaveEntries();
    if (CheckMeetingScreenClosed(SortingTask)) {
        const bool InGroups = SortsInGroups(Regrade);
        int Row = R.Row;
        // Random placing asks the operator nothing more and is counted as a success, so grids can
        // follow it.
        if (Regrade != 0 && P.RegradedUseRandom.GetValue(Regrade)) {
            ArrangeDrivers(uint16_t(R.Row), QChar(ArrangeRandomly), 1, 0, true);
            R.SortResult = 0;
        } else if (SeedsSuperPole(R.Row)) {
            if (!RaceData->SuperPole.GetValue(R.Row) && CheckEntryChangingEvent(SortTitle, SortQuestion(R.Row))) {
                R.SortResult = SortReplace(Row, InGroups, false, 1, FrequencyJob.get(), R.NextRound);
                if (R.SortResult == 0)
                    R.SuperPoleStage = SuperPoleSeeded;
            }
        } else if (CheckEntryChangingEvent(SortTitle, SortQuestion(R.Row))) {
            R.SortResult = SortReplace(Row, InGroups, false, 0, FrequencyJob.get(), R.NextRound);
        }
    }
    if (P.PreviewSortBeforeSaving)
        ShowMeetingsScreen(false, true);
    CloseJob(FrequencyJob);
    OfferScheduleReprint();

    if (R.SortResult == 0 && AutoPrintGrids()) {
        Log(QStringLiteral("Sort was OK, Auto print grids option ON"));
        if (!GridsWithheldByBRCA()) {
            std::unique_ptr<TPrintSystem> Job = OpenGridJob(R, R.Name);
            if (Job) {
                auto [FirstRound, LastRound] = RoundsToPrint(R);
                const bool SuperPoleOnly = R.SuperPoleStage == SuperPoleSeeded;
                if (SuperPoleOnly)
                    FirstRound = LastRound = R.Round;
                for (int n = 1; RowOfRace(n) != 0; ++n) {
                    const int Other = RowOfRace(n);
                    if (AfterRaceTasksSameClass(Other, R.Row) && RoundOfRace(n) >= FirstRound && RoundOfRace(n) <= LastRound &&
                        (!SuperPoleOnly || RaceData->SuperPole.GetValue(Other)))
                        PrintRaceGrid(Other, RoundOfRace(n), Job, !P.FrequencyResolutionBRCA);
                }
                CloseGridJob(Job);
            }
        }
    }
    // AutoPrintGrids() is not used here, as it is false on a slave: the clashes are resolved and
    // the numbers checked there too, and just the printing is held back.
    if (R.SortResult == 0 && P.FrequencyResolutionBRCA && IsFinalRound(R.NextRound) &&
        P.AutoPrintGridsAfterSort != QLatin1Char('N')) {
        Log(QStringLiteral("Sort was OK, BRCA on, Auto print grids option ON"));
        ResolveFrequencyClashes(R.Row, R.NextRound, nullptr);
        CheckDuplicateMyLapsNumbers();
        if (!IsSlave()) {
            std::unique_ptr<TPrintSystem> Job = OpenGridJob(R, R.Name);
            if (Job) {
                int n = 1;
                while (RowOfRace(n) != 0 && RoundOfRace(n) != R.NextRound)
                    ++n;
                for (; RowOfRace(n) != 0; ++n)
                    PrintRaceGrid(RowOfRace(n), R.NextRound, Job, true);
                CloseGridJob(Job);
            }
        }
    }
    SetupServices().SaveEntries();
}

void PrintCombinedResults(const TAfterRace& R)
{
    if (IsSlave())
        return;
    const QChar Combined = Settings().AutoPrintCombined;
    // "N" prints nothing and "A" prints the results along the way as well as the last ones;
    // another value prints just the last ones.
    const bool Never = Combined == QLatin1Char('N');
    const bool Progressive = Combined == QLatin1Char('A');
    const bool Rounds = R.Method == QLatin1Char(RACE_METHOD_ROUNDS);
    // With 5 heat rounds this covers rounds 2 to 4: one round has nothing to combine, and the
    // result after the last one is left to the test below.
    if (Rounds && R.Round > 1 && R.Round < NumberOfHeatRounds) {
        Log(QStringLiteral("Aggn of rounds method, not last round"));
        if (Progressive)
            PrintCombinedResult(QLatin1Char('R'), R.Row, QLatin1Char('F'), false, nullptr, QLatin1Char(' '));
    }
    if (Rounds && IsFinalRound(R.NextRound)) {
        Log(QStringLiteral("Aggn of rounds method, LAST round"));
        if (!Never)
            PrintCombinedResult(QLatin1Char('R'), R.Row, QLatin1Char('F'), true, nullptr, QLatin1Char(' '));
    }
    if (IsFinalRound(R.Round) && ChkWithLegs(R.Row)) {
        Log(QStringLiteral("If final, and a leg"));
        // The legs of a final share one RaceData row, so this leg is the last when no later race
        // has the same row.
        bool LastLeg = true;
        for (int n = R.Race + 1; LastLeg && RowOfRace(n) != 0; ++n)
            LastLeg = RowOfRace(n) != R.Row;
        if (!LastLeg && Progressive) {
            Log(QStringLiteral("If progressive result, and option on, print it"));
            PrintCombinedResult(QLatin1Char('L'), R.Row, QLatin1Char('F'), false, nullptr, QLatin1Char(' '));
        } else if (LastLeg && !Never) {
            Log(QStringLiteral("If final result,and option on, print it"));
            PrintCombinedResult(QLatin1Char('L'), R.Row, QLatin1Char('F'), true, nullptr, QLatin1Char(' '));
        }
    }
    if (IsFinalRound(R.Round) && RaceData->Group.GetValue(R.Row).toUpper() == QLatin1Char('A') &&
        R.Method == QLatin1Char(RACE_METHOD_CHRISTMAS_TREES)) {
        Log(QStringLiteral("Main final, and Chistmas Tree"));
        if (!Never)
            PrintChristmasTreeOverall(R.Row);
    }
}

} // namespace

bool CheckMeetingScreenClosed(const QString& Task)
{
    // Two windows can hold entries being edited, so both are asked; one of them may be closed, and
    // the loop below skips it.
    const QList<TSetupMeetingsForm*> Screens = {SetupMeetingsForm.data(), DriverOnlyForm.data()};
    if (Screens[0] == nullptr && Screens[1] == nullptr)
        return true;
    LogText(QStringLiteral("CheckMeetingScreenClosed"), QStringLiteral("Entries open..."));
    const int Answer = PopupAskButtons(QStringLiteral("Cannot perform:  ") + Task,
                                       QStringLiteral("Entries are being edited - The program cannot continue."),
                                       QStringLiteral("Save and Close Entries?,Cancel and discard changes on Entries?,Abort Task?"));
    // The first button (-1) saves on the open screens and the second (-2) discards; either way the
    // caller goes on with its task.
    if (Answer == -1 || Answer == -2) {
        for (TSetupMeetingsForm* Screen : Screens) {
            if (Screen == nullptr)
                continue;
            if (Answer == -1)
                Screen->OkButtonClick();
            else
                Screen->CancelButtonClick();
        }
        return true;
    }
    // "Abort Task?", and the question closed any other way.
    return false;
}

void CheckClassCompleted()
{
    // The recorder sees the call; the tasks run all the same.
    RecordBoundaryCall(AfterRaceTasksLogName);
    // Each return below has its own LogExit; a new way out needs one too.
    LogEnter(AfterRaceTasksLogName);
    // Its printouts (the practice sessions, the grids) are the program's own doing, whatever
    // brought the tasks on: their previews leave the keys where the user works.
    const TActingOnItsOwn OnItsOwn;
    TAfterRace R;
    // The position is copied once, so the later steps use the same race whatever becomes of the
    // global in the meantime.
    R.Race = OverallRaceNumber;
    R.Row = RowOfRace(R.Race);
    R.Round = RoundOfRace(R.Race);
    R.Method = RaceData->Method.GetValue(R.Row);
    R.Name = TrimText(RaceData->Name.GetValue(R.Row));

    // Practice is dealt with before the meeting tests, so its printouts do not depend on
    // MeetingRaces or MeetingStartSeconds.
    if (RaceData->ControlPractice.GetValue(R.Row)) {
        AfterControlledPractice(R);
        LogExit(AfterRaceTasksLogName);
        return;
    }
    AfterRaceTasksStatus(QStringLiteral("Processing after race tasks..."));
    if (R.Method == QLatin1Char(RACE_METHOD_ENDURO)) {
        Log(QStringLiteral("Enduro..."));
        LogExit(AfterRaceTasksLogName);
        return;
    }
    if (MeetingRaces == 0 || MeetingStartSeconds == -1) {
        LogExit(AfterRaceTasksLogName);
        return;
    }
    R.NextRound = GetNextRoundOfClass(R.Race);
    Log(QStringLiteral("next round ") + QString::number(R.NextRound));
    if (!ClassCompleteInRound(R)) {
        LogExit(AfterRaceTasksLogName);
        return;
    }
    AfterRaceTasksStatus(QStringLiteral("Class completed for this round."));
    R.Promoted = false;

    // The order matters: in the finals PromoteIntoHigherFinal assigns Promoted anew, so
    // PromoteByTime has to come after it for its own true to last, and PrintGridsAfterPromotion
    // reads the outcome of all three.
    SeedAfterSuperPole(R);
    PromoteIntoHigherFinal(R);
    PromoteByTime(R);
    PrintGridsAfterPromotion(R);
    PrintQualifyingList(R);

    uint16_t Regrade = 0;
    // A Super Pole class is always re-seeded as soon as its round is complete.
    const bool SortDuringRound = Settings().SortDuringRound && !SeedsSuperPole(R.Row);
    if (ReseedingDue(R, Regrade)) {
        if (SortDuringRound)
            ReseedClass(R, Regrade);
        else
            ReseedAtEndOfRound(R, Regrade);
    }
    // Runs whether or not a sort took place, and reads neither SortResult nor Promoted.
    PrintCombinedResults(R);

    AfterRaceTasksStatus(QStringLiteral("Processed after race tasks."));
    if (TransponderTestState == QuickTransponderTestOpen) {
        AfterRaceTasksStatus(QStringLiteral("Updating quick transponder test..."));
        // Sorts and promotions may have changed the entries by now, so an open quick test is
        // filled again.
        FillTransponderTestGrid();
        AfterRaceTasksStatus(QStringLiteral("Updated quick transponder test"));
    }
    SetupRaceDataIfRaceRunning(false);
    UpdateMainScreen();
    LogExit(AfterRaceTasksLogName);
}

// Holds the practice Print and AutoSort routines; it is read anew at each use, and a routine that
// is not set is skipped.
TSeam<TAfterRacePracticeRoutines> AfterRacePractice;
