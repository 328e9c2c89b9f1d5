/*
 * Exercises CheckClassCompleted, which runs after a race: it may re-seed a class, offer
 * promotions, and print grids, lists or the schedule. Each test using it fills the shared race
 * tables, sets OverallRaceNumber to the running-order position just raced and makes the call.
 * Questions are answered from a queue prepared beforehand. The outcome is read from the status
 * lines, the dialog requests and the routine calls kept in Recorded, so printing is judged by its
 * recorded arguments and not by paper.
 */
#include "printouts/AfterRaceTasks.h"

#include "decoder/TransponderTest.h"
#include "kit/tvBoundaryRecorder.h"
#include "model/DataAreaTest.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/WorkingTables.h"
#include "results/StoredResults.h"
#include "setup/MeetingsScreen.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <set>

namespace {

// Finals continue the numbering of the heat rounds, so the first final is one past the last heat
// round.
int FirstFinal() { return NumberOfHeatRounds + 1; }

// Builds small meetings in the shared tables and turns the recorded calls into lists of race rows
// that tests can compare.
class AfterRaceTasksTest : public TDataAreaTest {
protected:
    void SetUp() override
    {
        // The base comes first, since the settings below are laid over what it prepares.
        TDataAreaTest::SetUp();
        TPreferences& P = *LivePreferences;
        // The qualifying list is covered by its own test; the others stay clear of it.
        P.AutoPrintQualList = false;
        P.FrequencyResolution = QLatin1Char('N');
        MeetingDataLoaded = true;
        // Both this and the start time have to be set: with 0 races or a start of -1 the
        // processing ends after its first status line. The start is nine o'clock in seconds,
        // 32400.
        MeetingRaces = 3;
        MeetingStartSeconds = 9 * 3600;
        RaceRunningState = RUNNING_RESULTS_CLOSED;
    }

    // Race row Row: class Name, group Group, method Method, three drivers.
    static void AddRow(int Row, const QString& Name, QChar Group, QChar Method)
    {
        RaceData->Name.SetValue(Row, Name);
        RaceData->Group.SetValue(Row, Group);
        RaceData->Method.SetValue(Row, Method);
        RaceData->NumberHeats.SetValue(Row, 1);
        // Slots count from 1 and the names tell where a driver began: row 3 as Truggy A gets
        // Truggy A1, Truggy A2 and Truggy A3. A re-seeding can then be read from the names.
        for (int Slot = 1; Slot <= 3; ++Slot)
            RaceEntries->Name.SetValue(Row, Slot, QStringLiteral("%1 %2%3").arg(Name).arg(Group).arg(Slot));
    }
    // Running-order entries, each (race row, round).
    static void SetRunningOrder(const QList<std::pair<int, int>>& Races)
    {
        // Positions in the running order count from 1, the list from 0. Only the positions given
        // are written; later ones keep what they held, so a shorter order needs a Clear first if
        // the old tail matters.
        for (int n = 1; n <= Races.size(); ++n) {
            OverallRaces->RacePointer.SetValue(n, int32_t(Races[n - 1].first));
            OverallRaces->RoundNo.SetValue(n, int32_t(Races[n - 1].second));
            OverallRaces->RaceTime.SetValue(n, 5);
        }
    }
    // Buggy A and B and Truggy A: one heat round, then the finals.
    static void SetUpHeatsAndFinals()
    {
        // Races 1 to 3 are the heats and 4 to 6 the finals, with Buggy B before Buggy A. Race 2
        // therefore completes Buggy's first round, and race 3 completes Truggy's and the whole
        // round.
        AddRow(1, QStringLiteral("Buggy"), QLatin1Char('A'), QChar(RACE_METHOD_FINALS));
        AddRow(2, QStringLiteral("Buggy"), QLatin1Char('B'), QChar(RACE_METHOD_FINALS));
        AddRow(3, QStringLiteral("Truggy"), QLatin1Char('A'), QChar(RACE_METHOD_FINALS));
        SetRunningOrder({{1, 1}, {2, 1}, {3, 1}, {2, FirstFinal()}, {1, FirstFinal()}, {3, FirstFinal()}});
    }
    // Christmas-tree finals of "Sedan": the quarter (C), the semi (B), the main (A), in that order.
    static void SetUpChristmasTree(QChar Method = QChar(RACE_METHOD_CHRISTMAS_TREES))
    {
        // Rows follow the letters but the order is reversed: race 1 is row 3, race 2 is row 2 and
        // race 3 is row 1. A test has to keep row numbers and race numbers apart.
        AddRow(1, QStringLiteral("Sedan"), QLatin1Char('A'), Method);
        AddRow(2, QStringLiteral("Sedan"), QLatin1Char('B'), Method);
        AddRow(3, QStringLiteral("Sedan"), QLatin1Char('C'), Method);
        SetRunningOrder({{3, FirstFinal()}, {2, FirstFinal()}, {1, FirstFinal()}});
    }

    QStringList QuestionTexts() const { return DialogTexts(TDialogKind::AskYesNo); }
    // The race rows whose results were gathered, in order, each once.
    QList<int> GatheredRows() const
    {
        // The first recorded argument of GetResults is the race row. A row gathered again keeps
        // its first place.
        QList<int> Rows;
        for (const QStringList& Arguments : Recorded.Arguments(QStringLiteral("GetResults")))
            if (!Rows.contains(Arguments[0].toInt()))
                Rows << Arguments[0].toInt();
        return Rows;
    }
    QList<int> PrintedGridRows() const
    {
        QList<int> Rows;
        // Each grid listing begins with its class and group in the heading font.
        for (const QStringList& Arguments : Recorded.Arguments(QStringLiteral("Print"))) {
            // Keeps just the prints whose first two arguments mark a heading; other printed text
            // would not name a grid.
            if (Arguments[0] != QStringLiteral("1") || Arguments[1] != QStringLiteral("H"))
                continue;
            // The heading is matched by its beginning: one that starts with Buggy B gives row 2.
            // The rows come out in the order of printing, so tests can check that order too.
            for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row)
                if (Arguments[2].startsWith(RaceData->Name.GetValue(Row) + QLatin1Char(' ') + RaceData->Group.GetValue(Row)))
                    Rows << Row;
        }
        return Rows;
    }

    // Collects the routines called during one test, with their arguments as text, so a boolean is
    // compared as the word False.
    TRecordedCalls Recorded;
};

TEST_F(AfterRaceTasksTest, ARaceNotLastOfItsClassInTheRoundChangesNothing)
{
    SetUpHeatsAndFinals();
    // Race 1 is Buggy A, and Buggy B still has to run in the same round.
    OverallRaceNumber = 1;
    CheckClassCompleted();
    EXPECT_EQ(StatusLines, (QStringList{QStringLiteral("Processing after race tasks..."),
                                        QStringLiteral("Class not yet completed in this round.")}));
    EXPECT_EQ(Recorded.Routines(), (QStringList{QStringLiteral("CheckClassCompleted"), QStringLiteral("SetupRaceDataIfRaceRunning")}));
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("SetupRaceDataIfRaceRunning")), QList<QStringList>{QStringList{"False"}});
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
    // The main screen is updated at the end of the full processing, which this early return does
    // not reach.
    EXPECT_EQ(MainScreenUpdates, 0);
}

TEST_F(AfterRaceTasksTest, AfterTheFirstRaceOnlyTheProcessingStatusIsShown)
{
    SetUpHeatsAndFinals();
    // Race 2 completes Buggy and would normally start a sort, so the quiet outcome is due to the
    // two cases below and not to the running order.
    OverallRaceNumber = 2;
    for (const auto& [Races, Start] : {std::pair{0, 9 * 3600}, std::pair{1, -1}}) {
        // Both records grow from call to call and are emptied, so that the second case is not
        // judged by the first one's entries.
        StatusLines.clear();
        Recorded.Clear();
        MeetingRaces = uint16_t(Races);
        MeetingStartSeconds = Start;
        CheckClassCompleted();
        EXPECT_EQ(StatusLines, QStringList{QStringLiteral("Processing after race tasks...")}) << Races;
        EXPECT_EQ(Recorded.Routines(), QStringList{QStringLiteral("CheckClassCompleted")}) << Races;
    }
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

TEST_F(AfterRaceTasksTest, EnduroAndControlledPracticeStopEarly)
{
    SetUpHeatsAndFinals();
    // Race 3 would complete both its class and the round; the method alone now ends the processing
    // early.
    RaceData->Method.SetValue(3, QChar(RACE_METHOD_ENDURO));
    OverallRaceNumber = 3;
    CheckClassCompleted();
    EXPECT_EQ(StatusLines, QStringList{QStringLiteral("Processing after race tasks...")});

    // A controlled practice of rows 1 and 2, where row 2 practises again later in the round.
    AddRow(4, QStringLiteral("Practice"), QLatin1Char(' '), QChar(RACE_METHOD_FINALS));
    // Rows 4 and 5 are practice sessions, and their flags tell which race rows take part: 1 and 2
    // in the first session, 2 alone in the second.
    AddRow(5, QStringLiteral("Practice 2"), QLatin1Char(' '), QChar(RACE_METHOD_FINALS));
    for (int Row : {4, 5})
        RaceData->ControlPractice.SetValue(Row, true);
    RaceData->RacesInControlPractice.SetValue(4, 1, true);
    RaceData->RacesInControlPractice.SetValue(4, 2, true);
    RaceData->RacesInControlPractice.SetValue(5, 2, true);
    // Race 1 is now the first practice session and race 2 the second, so row 2 still has a session
    // to come in this round.
    SetRunningOrder({{4, 1}, {5, 1}, {1, 1}});
    LivePreferences->AutoPracticePrintSession = true;
    LivePreferences->AutoPracticePrintClass = true;
    LivePreferences->AutoPracticeSort = true;
    QList<QStringList> Printed;
    int Sorts = 0;
    // Puts recording lambdas in place of the practice printing and sorting for as long as this
    // object lives, so the calls are noted without any output.
    const TScopedSeam<TAfterRacePracticeRoutines> Practice(
        AfterRacePractice, {[&Printed](QChar Mode, int Row) { Printed.append({Mode, QString::number(Row)}); },
                            [&Sorts] { ++Sorts; }});
    StatusLines.clear();
    OverallRaceNumber = 1;
    CheckClassCompleted();
    EXPECT_EQ(StatusLines, QStringList{QStringLiteral("Processing after controlled practice tasks...")});
    // The session print, D, names practice row 4. The class print, E, names row 1 but not row 2,
    // whose class is finished only after the second session.
    EXPECT_EQ(Printed, (QList<QStringList>{{"D", "4"}, {"E", "1"}}));
    EXPECT_EQ(Sorts, 1);
}

TEST_F(AfterRaceTasksTest, WithoutSortingDuringTheRoundEveryClassIsAskedOnceWhenTheNextRoundBegins)
{
    SetUpHeatsAndFinals();
    // With this off, a completed class waits until the whole round has been run, and then the
    // classes are taken together.
    LivePreferences->SortDuringRound = false;
    // Buggy is complete, but Truggy still runs in this round.
    OverallRaceNumber = 2;
    CheckClassCompleted();
    EXPECT_TRUE(QuestionTexts().isEmpty());
    EXPECT_TRUE(GatheredRows().isEmpty());
    EXPECT_EQ(Recorded.Count(QStringLiteral("SaveEntries")), 0);
    EXPECT_EQ(Recorded.Count(QStringLiteral("PrintSystemCreate")), 0);

    // Forgets the calls of race 2, so that the counts below belong to the end of the round.
    Recorded.Clear();
    // An answer is tied to its question by a part of the text, so the wrong class or an unexpected
    // question would not pass for the right one.
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("a sort of drivers is scheduled for Buggy - sort?"))
        .Answer(TDialogAnswer::Yes(), QStringLiteral("a sort of drivers is scheduled for Truggy - sort?"));
    OverallRaceNumber = 3;
    CheckClassCompleted();
    EXPECT_EQ(QuestionTexts().size(), 2);
    // One row stands for each class: row 1 for Buggy, although it has two groups, and row 3 for
    // Truggy.
    EXPECT_EQ(GatheredRows(), (QList<int>{1, 3}));
    // Nothing was gathered, so no class changed and the finals' grids go out.
    const QList<QStringList> Jobs = Recorded.Arguments(QStringLiteral("PrintSystemCreate"));
    ASSERT_EQ(Jobs.size(), 1);
    EXPECT_EQ(Jobs[0][2], QStringLiteral("Print Grid Listings All Finals"));
    // The grids follow the running order of the finals, B before A, and not the row numbers.
    EXPECT_EQ(PrintedGridRows(), (QList<int>{2, 1, 3}));
    EXPECT_EQ(Recorded.Count(QStringLiteral("PrinterClose")), 1);
    EXPECT_TRUE(StatusLines.contains(QStringLiteral("Processed after race tasks.")));
    // Both runs reached the end.
    EXPECT_EQ(MainScreenUpdates, 2);
}

TEST_F(AfterRaceTasksTest, ClassesWithoutResultsDoNotStopTheLaterClassesBeingReseeded)
{
    SetUpHeatsAndFinals();
    LivePreferences->SortDuringRound = false;
    // With D the sort is carried out without asking, which the empty list of questions confirms.
    LivePreferences->MessagesOptionEntryChanging = QLatin1Char('D');
    // Only Truggy has results to re-seed by: its drivers come back in reverse order.
    const TScopedSeam<TStoredResultsSource> Source{
        StoredResultsSource, [](const char*, int Row, int, TResizeTempDriver& List, TResizeMatchDriverInfo& Match) {
            if (Row != 3)
                return false;
            // Position i gets driver 4 - i, so Truggy A3 comes first with 19 laps and Truggy A1
            // last with 17. Equal times leave the laps to decide.
            for (int i = 1; i <= 3; ++i) {
                List.DriverData.Name.SetValue(i, 1, QStringLiteral("Truggy A%1").arg(4 - i));
                List.DriverData.RacePosition.SetValue(i, 1, int32_t(i));
                List.LapsRnd.SetValue(i, 1, int32_t(20 - i));
                List.TimesRnd.SetValue(i, 1, 300.0);
            }
            // The number of drivers is kept in both records, and both are filled so that they
            // agree.
            Match.Drivers = 3;
            List.NoDrivers = 3;
            return true;
        }};
    OverallRaceNumber = 3;
    CheckClassCompleted();
    EXPECT_TRUE(QuestionTexts().isEmpty());
    EXPECT_EQ(GatheredRows(), (QList<int>{1, 3}));
    // Row 1 was tried first and had no results; the new name in slot 1 shows that the work still
    // went on to row 3.
    EXPECT_EQ(RaceEntries->Name.GetValue(3, 1), QStringLiteral("Truggy A3"));
}

TEST_F(AfterRaceTasksTest, OptionLeavesTheEndOfRoundSortUndone)
{
    SetUpHeatsAndFinals();
    LivePreferences->SortDuringRound = false;
    // With L the sort is left out, and a status line says so instead of a question.
    LivePreferences->MessagesOptionEntryChanging = QLatin1Char('L');
    OverallRaceNumber = 3;
    CheckClassCompleted();
    EXPECT_TRUE(StatusLines.contains(QStringLiteral("Auto sort not done, option is off")));
    EXPECT_TRUE(GatheredRows().isEmpty());
    EXPECT_EQ(Recorded.Count(QStringLiteral("PrintSystemCreate")), 0);
}

TEST_F(AfterRaceTasksTest, SortingDuringTheRoundReseedsTheClassAsItsRoundEnds)
{
    SetUpHeatsAndFinals();
    // Switched on here, against the fixture's setting, to see the list come out ahead of the
    // grids.
    LivePreferences->AutoPrintQualList = true;
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("a sort of drivers is scheduled for Buggy - sort?"));
    // Race 2 ends Buggy's round while Truggy has still to run, so a sort at this point is one
    // during the round.
    OverallRaceNumber = 2;
    CheckClassCompleted();
    // Here the row gathered is that of the race just run, unlike the sort at the end of a round,
    // which takes the first row of the class.
    EXPECT_EQ(GatheredRows(), QList<int>{2});
    EXPECT_EQ(Top10QualifyingRaceRow, 0);
    // The grids of Buggy's finals, each for its own round, after its qualifying list.
    EXPECT_EQ(PrintedGridRows(), (QList<int>{2, 1}));
    const QList<QStringList> Jobs = Recorded.Arguments(QStringLiteral("PrintSystemCreate"));
    ASSERT_EQ(Jobs.size(), 2);
    EXPECT_EQ(Jobs[0][2], QStringLiteral("Print Qualifying List Buggy"));
    EXPECT_EQ(Jobs[1][2], QStringLiteral("Print Grid Listings Buggy"));
    EXPECT_EQ(Recorded.Count(QStringLiteral("SaveEntries")), 2);
}

TEST_F(AfterRaceTasksTest, EscapeOnTheOpenSetupScreenQuestionSortsNothing)
{
    SetUpHeatsAndFinals();
    // An open setup screen may hold entries being edited, which a sort would change underneath it.
    // The guard therefore asks before any class is touched.
    ShowMeetingsScreen(false, false);
    ASSERT_TRUE(SetupMeetingsForm);
    Dialogs.Answer(TDialogAnswer::Abort(), QStringLiteral("Entries are being edited - The program cannot continue."));
    OverallRaceNumber = 3;
    CheckClassCompleted();
    ASSERT_EQ(Dialogs.Count(TDialogKind::AskButtons), 1);
    EXPECT_EQ(Dialogs.Requests().last().Caption, QStringLiteral("Cannot perform:  Sorting Drivers"));
    EXPECT_TRUE(QuestionTexts().isEmpty());
    EXPECT_TRUE(GatheredRows().isEmpty());
    EXPECT_TRUE(PrintedGridRows().isEmpty());
    EXPECT_TRUE(SetupMeetingsForm);
    // The screen was opened by this test and the refusal leaves it open, so it is deleted here;
    // otherwise a later test would find it and be asked the same question.
    delete SetupMeetingsForm.data();
    QCoreApplication::processEvents();
}

TEST_F(AfterRaceTasksTest, TheSetupScreenGuardAsksOnlyWhileTheScreenIsOpen)
{
    // Without the screen there is nothing to ask, and the task may go on.
    EXPECT_TRUE(CheckMeetingScreenClosed(QStringLiteral("Promote Drivers by Time")));
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
    ShowMeetingsScreen(false, false);
    ASSERT_TRUE(SetupMeetingsForm);
    // These answers carry no text, so they fit any question. Button 3 counts from 1 and is the
    // third item listed below, Abort Task.
    Dialogs.Answer(TDialogAnswer::Button(3)).Answer(TDialogAnswer::No());
    // False means that the task must not run. Closing the question without a choice has the same
    // effect as the abort button, and neither closes the setup screen.
    EXPECT_FALSE(CheckMeetingScreenClosed(QStringLiteral("Promote Drivers by Time"))) << "Abort Task?";
    EXPECT_FALSE(CheckMeetingScreenClosed(QStringLiteral("Promote Drivers by Time"))) << "closed otherwise";
    ASSERT_EQ(Dialogs.Count(TDialogKind::AskButtons), 2);
    EXPECT_EQ(Dialogs.Requests()[0].Items,
              (QStringList{QStringLiteral("Save and Close Entries?"), QStringLiteral("Cancel and discard changes on Entries?"),
                           QStringLiteral("Abort Task?")}));
    EXPECT_TRUE(SetupMeetingsForm);
    delete SetupMeetingsForm.data();
    QCoreApplication::processEvents();
}

TEST_F(AfterRaceTasksTest, AChristmasTreeSemiFinalOffersBothPromotions)
{
    SetUpChristmasTree();
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("to the next higher final is scheduled - promote?"))
        .Answer(TDialogAnswer::Yes(), QStringLiteral("by time is scheduled - promote?"));
    // Race 2 is the semi, group B. The main final is still to run, so there is a higher final to
    // promote into, both by finishing place and by time.
    OverallRaceNumber = 2;
    CheckClassCompleted();
    ASSERT_EQ(QuestionTexts().size(), 2);
    EXPECT_TRUE(QuestionTexts()[0].startsWith(QStringLiteral("Sedan ")));
    // The button and the menu named as they read in the set's words.
    EXPECT_TRUE(QuestionTexts()[0].endsWith(QStringLiteral("(can be manually started later using Setup ") + LivePreferences->DescriptionMeeting
                                            + QStringLiteral(" - Setup ") + LivePreferences->DescriptionDriver
                                            + QStringLiteral("s and one of the Promote menu items)")))
        << QuestionTexts()[0].toStdString();
    EXPECT_EQ(Recorded.Count(QStringLiteral("SaveEntries")), 2);
    // The main final's grid, in a job named for the class.
    const QList<QStringList> Jobs = Recorded.Arguments(QStringLiteral("PrintSystemCreate"));
    // The recorded job arguments are used by position: 0 is the job's name, 1 the printer
    // destination and 2 the description.
    ASSERT_EQ(Jobs.size(), 1);
    EXPECT_TRUE(Jobs[0][0].startsWith(QStringLiteral("Grid Listings for ")));
    EXPECT_EQ(Jobs[0][1], LivePreferences->PrinterDestinationAll);
    EXPECT_EQ(Jobs[0][2], QStringLiteral("Print Grid Listings Sedan"));
    // Only the main final, row 1, is still to be run, so it is the one grid worth printing.
    EXPECT_EQ(PrintedGridRows(), QList<int>{1});
    EXPECT_EQ(Recorded.Count(QStringLiteral("CheckIfClash")), 1);
}

TEST_F(AfterRaceTasksTest, ASlavePromotesButPrintsNothing)
{
    SetUpChristmasTree();
    LivePreferences->MasterSlaveOption = MASTER_SLAVE_SLAVE;
    // Turned on so that the lack of printouts is due to the slave setting and not to this option.
    LivePreferences->AutoPrintQualList = true;
    // Both promotions are accepted without naming their texts; the count below shows that no other
    // question came up.
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    OverallRaceNumber = 2;
    CheckClassCompleted();
    EXPECT_EQ(QuestionTexts().size(), 2);
    EXPECT_EQ(Recorded.Count(QStringLiteral("SaveEntries")), 2);
    EXPECT_TRUE(PrintedGridRows().isEmpty());
    for (const QString& Routine : {QStringLiteral("PrintSystemCreate")})
        EXPECT_EQ(Recorded.Count(Routine), 0) << qPrintable(Routine);
}

TEST_F(AfterRaceTasksTest, TheMainFinalAndTheLastRaceOfferNoPromotion)
{
    // Order lists race rows with a round that is only a placeholder, Race is the position just
    // run, and Questions is how many promotions should be offered.
    struct TCase {
        QChar Method;
        QList<std::pair<int, int>> Order;
        int Race;
        int Questions;
    };
    const TCase Cases[] = {
        // The Christmas-tree main final: its overall result is printed instead.
        {QChar(RACE_METHOD_CHRISTMAS_TREES), {{3, 0}, {2, 0}, {1, 0}}, 3, 0},
        // A bump-up B final run last: closing its results promotes into nothing.
        {QChar(RACE_METHOD_BUMP_UPS), {{1, 0}, {2, 0}}, 2, 0},
        {QChar(RACE_METHOD_BUMP_UPS), {{2, 0}, {1, 0}}, 1, 1},
    };
    for (const TCase& Case : Cases) {
        SetUpChristmasTree(Case.Method);
        // SetUpChristmasTree has just filled three positions. Without clearing, the second case
        // would keep row 1 at position 3, and its B final would no longer be the last race.
        OverallRaces->Clear();
        QList<std::pair<int, int>> Order;
        // Replaces the placeholder round of 0 with the first final round.
        for (const auto& Entry : Case.Order)
            Order << std::pair{Entry.first, FirstFinal()};
        SetRunningOrder(Order);
        Recorded.Clear();
        // The requests of earlier cases are still listed, so each case is judged by the
        // difference.
        const int Asked = QuestionTexts().size();
        // An answer is queued only where a question is due; a spare one would wait in the queue
        // and could serve a later case. The third case runs B before A and so has a final to
        // promote into.
        if (Case.Questions > 0)
            Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("to the next higher final is scheduled"));
        OverallRaceNumber = uint16_t(Case.Race);
        CheckClassCompleted();
        EXPECT_EQ(QuestionTexts().size() - Asked, Case.Questions) << Case.Method.toLatin1() << Case.Race;
    }
}

TEST_F(AfterRaceTasksTest, TheChristmasTreeMainFinalPrintsItsOverallResult)
{
    SetUpChristmasTree();
    // Race 3 is the A final, the top of the tree, so there is nothing left to promote into and the
    // overall result can be printed.
    OverallRaceNumber = 3;
    CheckClassCompleted();
    const QList<QStringList> Jobs = Recorded.Arguments(QStringLiteral("PrintSystemCreate"));
    ASSERT_EQ(Jobs.size(), 1);
    EXPECT_EQ(Jobs[0][0], QStringLiteral("Christmas Tree Overall Sedan"));
    EXPECT_EQ(Jobs[0][2], QStringLiteral("Print Christmas Tree Overall - Sedan"));
    EXPECT_TRUE(QuestionTexts().isEmpty());
}

TEST_F(AfterRaceTasksTest, TheQuickTransponderTestIsRefilledForTheNextRace)
{
    SetUpChristmasTree();
    // The state is shared by the whole program, so it is put back right after the call, ahead of
    // the ASSERT that could leave the test early.
    const uint8_t Old = TransponderTestState;
    TransponderTestState = 1;
    OverallRaceNumber = 3;
    CheckClassCompleted();
    TransponderTestState = Old;
    // indexOf gives -1 when the line is missing, which the next check catches before the position
    // is used.
    const int Processed = int(StatusLines.indexOf(QStringLiteral("Processed after race tasks.")));
    ASSERT_GE(Processed, 0);
    // Taking the tail from that line on shows that the refill comes after the other tasks and is
    // the last thing reported.
    EXPECT_EQ(StatusLines.mid(Processed), (QStringList{QStringLiteral("Processed after race tasks."),
                                                       QStringLiteral("Updating quick transponder test..."),
                                                       QStringLiteral("Updated quick transponder test")}));
}

TEST_F(AfterRaceTasksTest, TheScheduleIsOfferedAgainAfterAReseeding)
{
    SetUpHeatsAndFinals();
    // A schedule already printed is out of date once drivers have moved, which is when a reprint
    // is offered.
    MeetingSchedulePrinted = true;
    MeetingScheduleSet = true;
    // Keeps the grids from being printed after the sort, so that the schedule is left as the
    // single job.
    LivePreferences->AutoPrintGridsAfterSort = QLatin1Char('N');
    // Race 3 completes Truggy alone while sorting during the round is on, so one sort question
    // comes first and the reprint choice follows it.
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("scheduled for Truggy - sort?"))
        .Answer(TDialogAnswer::Button(1), QStringLiteral("Reprint Race Schedule"));
    OverallRaceNumber = 3;
    CheckClassCompleted();
    // The schedule is the one printout.
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")),
              QList<QStringList>({{LivePreferences->DescriptionMeeting + QStringLiteral(" Schedule"),
                                   LivePreferences->PrinterDestinationAll, QString(), "False"}}));
}

} // namespace
