/*
 * Prints the races from the next one on as a table, one line per race, with a sort line ahead of
 * each round that is re-sorted. The schedule is calculated first if there is none and the user
 * agrees; the times are then printed only if the schedule flag is set. One walk over the overall
 * race table drives the printout, comparing each race's round with those beside it to place sort
 * lines and round breaks. The preferences and the race tables must be loaded before the call.
 */
#include "output/SchedulePrint.h"

#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/ShellServices.h"
#include "output/OutputServices.h"
#include "output/PrintJob.h"

namespace {

constexpr int RoundColumn = 2;
// Set in from the "Round" heading at column 2, so heat numbers stand beneath the word while the
// longer finals text starts at its left edge.
constexpr int RoundNumberColumn = 4;
constexpr int ClassColumn = 14;
constexpr int StartColumn = 35;
constexpr int StartTimeColumn = 58;
constexpr QChar FinalsSortMethod = QLatin1Char('F');

void NewLine(TPrintSystem& Job) { Job.Print(PRINT_NEW_LINE, QLatin1Char(' '), QString(), false, 0); }

// The entry of the heat sorts that sorts before Round; 0 when none does.
int SortEntryBefore(int Round)
{
    // Entries count from 1, which leaves 0 free to mean none. If a round is listed twice, the
    // first entry is used.
    const TResizeInteger& Rounds = LivePreferences->SortHeatsBeforeRoundNumbers;
    for (int Entry = 1; Entry <= Rounds.GetLength(); ++Entry)
        if (Rounds.GetValue(Entry) == Round)
            return Entry;
    return 0;
}

void PrintSortLine(TPrintSystem& Job, int Entry)
{
    const TPreferences& P = *LivePreferences;
    QString Text = QStringLiteral("   Sort - using :");
    // Entry selects the method and the excluded rounds alike, so the two preference tables must be
    // kept in step with the list SortEntryBefore searches.
    if (P.RegradedRoundSortMethod.GetValue(Entry) == FinalsSortMethod)
        Text += QStringLiteral(" Finals method (maximum of ") + QString::number(P.SortMaximumCars) +
                QStringLiteral(", minimum of ") + QString::number(P.SortMinimumCars) + QLatin1Char(')');
    else
        Text += QStringLiteral(" best fit method");
    Text += QStringLiteral("   Rounds excluded from sorting: ");
    // Unused places hold 0 and are passed over, so 3, 0, 5 is printed as "3 5 ".
    for (int k = 1; k <= NumberOfHeatRounds; ++k) {
        const int Excluded = P.SortHeatsExcludedRounds.GetValue(Entry, k);
        if (Excluded != 0)
            Text += QString::number(Excluded) + QLatin1Char(' ');
    }
    Job.Print(RoundColumn, QLatin1Char(' '), Text, false, 0);
    NewLine(Job);
}

void PrintRace(TPrintSystem& Job, int Race)
{
    const TPreferences& P = *LivePreferences;
    // The race's row in the class table; PrintSchedule stops at a pointer of 0, so a row is always
    // named here.
    const int Row = OverallRaces->RacePointer.GetValue(Race);
    const int Round = OverallRaces->RoundNo.GetValue(Race);
    // Rounds above the heats are finals. With six heat rounds, round 7 prints the finals text
    // alone and round 8 adds " Leg: 2".
    if (Round > NumberOfHeatRounds) {
        QString Text = P.DescriptionMeetingFinal;
        if (Round > NumberOfHeatRounds + 1)
            Text += QStringLiteral(" Leg: ") + QString::number(Round - NumberOfHeatRounds);
        Job.Print(RoundColumn, QLatin1Char(' '), Text, false, 0);
    } else {
        Job.Print(RoundNumberColumn, QLatin1Char(' '), QString::number(Round), false, 0);
    }
    Job.Print(ClassColumn, QLatin1Char(' '),
              RaceData->Name.GetValue(Row) + QLatin1Char(' ') + OutputCall::ConvertRaceGroup(Row, Round), false, 0);
    Job.Print(StartColumn, QLatin1Char(' '),
              GetDescriptionByKey(P.RaceStartDescriptions, int(P.RaceStartDescriptions.size()) - 1,
                                  OutputCall::GetStartMethod(Race)),
              false, 0);
    // The same flag decides on the "Start Time" heading, so the column has either both heading and
    // times or neither.
    if (MeetingScheduleSet)
        Job.Print(StartTimeColumn, QLatin1Char(' '),
                  FormatTimeOfDay(false, false, true, OverallRaces->ScheduleTime.GetValue(Race)), false, 0);
    NewLine(Job);
}

}  // namespace

void PrintSchedule()
{
    LogEnter(QStringLiteral("PrintSchedule"));
    const TPreferences& P = *LivePreferences;
    AddStatusBarMessage(QStringLiteral("Printing Meeting Schedule..."), QString());
    if (!MeetingScheduleSet) {
        // Declining ends the printout before a job is opened and before MeetingSchedulePrinted is
        // set.
        if (!PopupAskYesNo(QStringLiteral("Calculate Meeting Schedule"), QStringLiteral("Meeting Schedule not setup - set up now?"))) {
            LogExit(QStringLiteral("PrintSchedule"));
            return;
        }
        // The flag is tested again for the time column, so if it is still unset afterwards the
        // races are printed without times.
        OutputCall::CalculateMeetingSchedule();
    }
    MeetingSchedulePrinted = true;
    std::unique_ptr<TPrintSystem> Job =
        PrintSystemCreate(P.DescriptionMeeting + QStringLiteral(" Schedule"), P.PrinterDestinationAll, QString(), false);
    // No job means nothing to print or close; the log entry is still closed, as on every way out
    // of this routine.
    if (!Job) {
        LogExit(QStringLiteral("PrintSchedule"));
        return;
    }
    NewLine(*Job);
    Job->Print(RoundColumn, QLatin1Char('I'), QStringLiteral("Round"), false, 0);
    Job->Print(ClassColumn, QLatin1Char(' '), QStringLiteral("Class"), false, 0);
    Job->Print(StartColumn, QLatin1Char(' '), QStringLiteral("Start"), false, 0);
    if (MeetingScheduleSet)
        Job->Print(StartTimeColumn, QLatin1Char(' '), QStringLiteral("Start Time"), false, 0);
    NewLine(*Job);
    Job->Print(StartColumn, QLatin1Char(' '), QStringLiteral("Method"), false, 0);
    Job->Print(PRINT_NEW_LINE, QLatin1Char('D'), QString(), false, 0);

    const int LastRound = NumberOfHeatRounds + NumberOfFinalRounds;
    const int Races = OverallRaces->RacePointer.GetLength();
    // No round has this number, so the first race printed also gets its round's sort line, even
    // when printing starts in the middle of a round.
    int PreviousRound = -1;
    // Races count from 1, so a next race number of 0 starts at the first.
    for (int Race = std::max<int>(OverallRaceNumber, 1); Race <= Races; ++Race) {
        const int Round = OverallRaces->RoundNo.GetValue(Race);
        // The first empty place or round beyond the finals ends the list; races after it are not
        // looked for.
        if (OverallRaces->RacePointer.GetValue(Race) == 0 || Round > LastRound)
            break;
        // A re-sort happens once before its round, so it is shown once, ahead of the round's first race.
        if (Round != PreviousRound)
            if (const int Entry = SortEntryBefore(Round))
                PrintSortLine(*Job, Entry);
        PreviousRound = Round;
        PrintRace(*Job, Race);
        // The bound is tested first, which keeps Race + 1 inside the table. The empty line and the
        // break hint stand between rounds, so a page can turn there rather than within a round.
        if (Race < Races && OverallRaces->RoundNo.GetValue(Race + 1) != Round) {
            NewLine(*Job);
            Job->Print(PRINT_PAGE_BREAK_HINT, QLatin1Char(' '), QString(), false, 0);
        }
    }
    NewLine(*Job);
    Job->Print(RoundColumn, QLatin1Char(' '), QStringLiteral("***End of ") + P.DescriptionMeeting, false, 0);
    Job->PrinterClose(true);
    AddStatusBarMessage(QStringLiteral("Printed Meeting Schedule."), QString());
    LogExit(QStringLiteral("PrintSchedule"));
}
