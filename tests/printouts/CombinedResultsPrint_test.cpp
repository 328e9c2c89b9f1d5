/*
 * Runs the printing of combined results against recorded print calls and compares driver lines,
 * headers, titles, status texts, refusals and mails with fixed expectations. The fixture sets up
 * one rounds class and replaces the source of stored results, so a test first hands in drivers and
 * then calls the print function or a menu command. What was printed lands in a recorder, from
 * which the fixture rebuilds the driver lines as lists of cells. Ranks and totals are handed in
 * ready-made, so the tests cover how they are shown and not how they are worked out. One test
 * prints to a real PDF and reads its text back.
 */
#include "printouts/CombinedResultsPrint.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvDialogs.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/ShellServices.h"
#include "model/WorkingTables.h"
#include "output/PrintJob.h"
#include "printouts/ChooserAnswer.h"
#include "printouts/MailedReports.h"
#include "support/PrintedItems.h"
#include "progression/WhatRaceForm.h"
#include "results/StoredResults.h"
#include "support/RecordingPrintJob.h"

#include "model/MeetingStateTest.h"

#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QPushButton>
#include <vector>

namespace {

// One handed-in slot of a driver's sorted results: the round it came from, laps, seconds, points.
struct TSlot {
    // Counted from 1. It picks the column the slot is printed in: cell Round + 1 of a driver line,
    // after name and rank.
    int Round;
    int Laps;
    // 999999.0 together with 0 laps is printed as DNS, while 0 laps in 0.0 seconds is printed as
    // "0/".
    double Seconds;
    // The DNS slots handed in by HandThree carry 100000, or -100000 for a driver with a negative
    // rank.
    int Points;
};

// One driver of the combined result. Slots stand best first and not in round order, because the
// stars for dropped results go to the slots at the end. TotalPoints is shown when combining by
// points, TotalLaps and TotalSeconds when combining by distance.
struct TDriver {
    QString Name;
    // May be negative: -2 is still printed as "2nd" and sorted second.
    int Rank;
    int32_t TotalPoints;
    std::vector<TSlot> Slots;
    int TotalLaps = 0;
    double TotalSeconds = 0.0;
};

// A rounds class "Buggy" A in race row 1, five rounds in the running order, one dropped; the
// combined result handed in instead of being gathered from files.
class CombinedResultsPrintTest : public TMeetingStateTest {
protected:
    // The base class has to run first, as the lines after it write into the tables and preferences
    // of the meeting.
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
        RaceData->Group.SetValue(1, QLatin1Char('A'));
        RaceData->Method.SetValue(1, QChar(RACE_METHOD_ROUNDS));
        // With method 1 this is a number of rounds: one is dropped, so four rounds run leave three
        // that count in a final result.
        RaceData->DropHeatsQualifying.SetValue(1, 1);
        RaceData->DropHeatsQualifyingMethod.SetValue(1, 1);
        // All five entries of the running order point to race row 1, which makes five scheduled
        // rounds. A progressive result takes its count from these and not from the rounds run.
        for (int n = 1; n <= 5; ++n) {
            OverallRaces->RacePointer.SetValue(n, 1);
            OverallRaces->RoundNo.SetValue(n, n);
        }
        // The fifth entry is the current one; the chooser test changes the race row of exactly
        // this entry to move the next race.
        OverallRaceNumber = 5;
        LivePreferences->CombineMethodRounds = QLatin1Char('P');
        LivePreferences->TieMethodRounds = QLatin1Char('W');
        // Only the first of the two status texts is kept. The lambda holds this, so the seam must
        // not outlive the fixture.
        FStatus.emplace(StatusBarMessageRoutine, [this](const QString& Text, const QString&) { Status << Text; });
    }
    // Both seams go before the base class tears down, in the reverse order of SetUp.
    void TearDown() override
    {
        FStatus.reset();
        FHanded.reset();
        TMeetingStateTest::TearDown();
    }

    // Hands Drivers in as the combined result over Aggns rounds.
    void Hand(const std::vector<TDriver>& Drivers, int Aggns, bool Succeeds = true)
    {
        // emplace destroys the seam of an earlier Hand before it builds the new one, so a second
        // call in a test replaces the answer. Drivers is captured by copy, because the source is
        // called later, when the caller's temporary list is gone.
        FHanded.emplace(StoredResultsSource, [Drivers, Aggns, Succeeds](const char*, int, int, TResizeTempDriver& List,
                                                                         TResizeMatchDriverInfo& Match) {
            List.Aggns = Aggns;
            // The number of drivers is given in both structures, and the two must agree.
            List.NoDrivers = uint16_t(Drivers.size());
            Match.Drivers = uint16_t(Drivers.size());
            // The result tables count drivers and slots from 1, the vectors from 0, hence the i -
            // 1 and s - 1 below.
            for (int i = 1; i <= int(Drivers.size()); ++i) {
                const TDriver& D = Drivers[size_t(i - 1)];
                List.DriverData.Name.SetValue(i, 1, D.Name);
                List.DriverData.RacePosition.SetValue(i, 1, D.Rank);
                List.AggnTotPts.SetValue(i, D.TotalPoints);
                List.AggnTotLaps.SetValue(i, D.TotalLaps);
                List.AggnTotTime.SetValue(i, D.TotalSeconds);
                // s is the place in the best-first order, not the round. The round goes into
                // AggnOrgRnd, so slot 1 of Alice, for example, says round 2.
                for (int s = 1; s <= int(D.Slots.size()); ++s) {
                    const TSlot& S = D.Slots[size_t(s - 1)];
                    List.AggnOrgRnd.SetValue(i, s, S.Round);
                    List.LapsRnd.SetValue(i, s, S.Laps);
                    List.TimesRnd.SetValue(i, s, S.Seconds);
                    List.AggnPts.SetValue(i, s, S.Points);
                }
            }
            // False stands for a combination that failed, whatever was filled in above.
            return Succeeds;
        });
    }

    // Three drivers over four rounds, each best result first.
    void HandThree()
    {
        // Alice's total is 1 + 1 + 1 + 100000 = 100003 and Bob's 3 + 2 + 2 - 100000 = -99993.
        // Carl's four slots add up to 47, but his total is given as 42, which leaves out his worst
        // slot of 5; a print that added the slots itself would show the wrong figure.
        Hand({{QStringLiteral("Alice Brown"), 1, 100003, {{2, 12, 301.5, 1}, {1, 12, 303.25, 1}, {4, 11, 300.0, 1}, {3, 0, 999999.0, 100000}}},
              {QStringLiteral("Bob Cole"), -2, -99993, {{1, 11, 302.0, 3}, {2, 11, 305.0, 2}, {3, 10, 299.0, 2}, {4, 0, 999999.0, -100000}}},
              {QStringLiteral("Carl Dunn"), 3, 42, {{4, 10, 300.0, 20}, {3, 9, 301.0, 12}, {1, 9, 310.0, 10}, {2, 8, 300.0, 5}}}},
             4);
    }

    // The driver lines: name, rank, one cell per round, the total.
    static QList<QStringList> DriverLines(const TRecordedCalls& Recorded)
    {
        // A line is stored when the next row marker arrives, so texts after the last marker are
        // not returned.
        QList<QStringList> Lines;
        QStringList Line;
        for (const TItem& I : PrintedItems(Recorded)) {
            if (I.Position == PRINT_TABLE_ROW) {
                // Rows that gave no cells, such as headings in another font, leave no empty entry
                // behind.
                if (!Line.isEmpty())
                    Lines << Line;
                Line.clear();
                continue;
            }
            // Blank cells are skipped and the cells after them move up, so a driver without a
            // total simply has a shorter line.
            if (I.Font == QStringLiteral("S") && !I.Text.isEmpty() && I.Text != QStringLiteral(" "))
                Line << I.Text;
        }
        return Lines;
    }

    QStringList Status;
    // Records from before the test body starts. Tests that print more than once declare a further
    // recorder to keep the later prints apart.
    TRecordedCalls Recorded;

private:
    // Optional, so that a seam can be set in the middle of a test and released at a chosen moment
    // in TearDown.
    std::optional<TScopedSeam<TStoredResultsSource>> FHanded;
    std::optional<TScopedSeam<TStatusBarMessageRoutine>> FStatus;
};

// The same drivers are printed twice, with the final flag off and then on. The flag changes how
// many results count, and with it the stars, but not the totals.
TEST_F(CombinedResultsPrintTest, TotalsPointsDNSAndDroppedMarksProgressiveAndFinal)
{
    HandThree();
    PrintCombinedResult(QLatin1Char('R'), 1, QLatin1Char('F'), false, nullptr, QLatin1Char('N'));
    // Read before the second recorder exists, so these lines come from the progressive print
    // alone.
    const QList<QStringList> Progressive = DriverLines(Recorded);
    ASSERT_EQ(Progressive.size(), 3);
    // Five rounds scheduled less one dropped counts the four run: nothing starred.
    EXPECT_EQ(Progressive[0], (QStringList{"Alice Brown", "1st", "12/5m3.250s (1)", "12/5m1.500s (1)", "DNS", "11/5m0.000s (1)",
                                           "(3+DNS)"}));
    EXPECT_EQ(Progressive[1][0], QStringLiteral("Bob Cole"));
    EXPECT_EQ(Progressive[1][1], QStringLiteral("2nd")) << "an unplaced driver shows his rank";
    EXPECT_EQ(Progressive[1].last(), QStringLiteral("(7+DNS)"));
    EXPECT_EQ(Progressive[2].last(), QStringLiteral("(42)"));
    for (const QStringList& Line : Progressive)
        for (const QString& Cell : Line)
            EXPECT_FALSE(Cell.endsWith(QLatin1Char('*'))) << Cell.toStdString();

    // The final result counts three: the worst slot of each driver is starred.
    TRecordedCalls Final;
    PrintCombinedResult(QLatin1Char('R'), 1, QLatin1Char('F'), true, nullptr, QLatin1Char('N'));
    const QList<QStringList> Lines = DriverLines(Final);
    ASSERT_EQ(Lines.size(), 3);
    // The starred cell sits in the column of the round the last slot came from: Alice's is round
    // 3, so cell 4; Bob's is round 4, so cell 5; Carl's is round 2, so cell 3.
    EXPECT_EQ(Lines[0][4], QStringLiteral("DNS*"));
    EXPECT_EQ(Lines[1][5], QStringLiteral("DNS*"));
    EXPECT_EQ(Lines[2][3], QStringLiteral("8/5m0.000s (5)*"));
    for (const QStringList& Line : Lines)
        EXPECT_EQ(Line.filter(QStringLiteral("*")).size(), 1) << Line.join('|').toStdString();
    EXPECT_EQ(Status.last(), QStringLiteral("Printed combined results."));
}

// Checks the texts around the table. The range is given as a small 'f' here, and the title still
// carries the group letter A.
TEST_F(CombinedResultsPrintTest, HeaderTitleAndHeadings)
{
    HandThree();
    PrintCombinedResult(QLatin1Char('R'), 1, QLatin1Char('f'), true, nullptr, QLatin1Char('N'));
    const QStringList Create = Recorded.Arguments(QStringLiteral("PrintSystemCreate")).value(0);
    ASSERT_FALSE(Create.isEmpty());
    EXPECT_EQ(Create[0], QStringLiteral("Rounds (Combined) - Buggy A"));
    EXPECT_EQ(Create[2], QStringLiteral("Print Rounds (Combined) - Buggy A"));
    const QStringList Lines = RecordedPrintLines(Recorded);
    const QString Text = Lines.join(QLatin1Char('\n'));
    for (const char* Expected : {"998: Ranking of drivers is based on combined result.", "998: Total no. of Rounds: 998:4",
                                 "998: Rounds dropped: 1", "998: Drivers' results combined based on : 998:Points",
                                 "998: If drivers are equal, tie-break method: 998:IFMAR, AARCMCC 2018 On Road: Best counted points, "
                                 "second best points, laps/times from best",
                                 "3:Racer Name", "Round 1", "Round 4", "Combined", "1:* Main dropped"})
        EXPECT_TRUE(Text.contains(QString::fromUtf8(Expected))) << Expected << "\n" << Text.toStdString();
    // Five rounds are scheduled but the result covers four, so the columns must stop at the rounds
    // combined.
    EXPECT_FALSE(Text.contains(QStringLiteral("Round 5")));

    // Counted instead of dropped: the same stars.
    LivePreferences->DroppingRounds = QLatin1Char('C');
    // The header now names the rounds that count, 4 - 1 = 3. The driver lines are compared with
    // those in Recorded, which has to hold the first print only.
    TRecordedCalls Counted;
    PrintCombinedResult(QLatin1Char('R'), 1, QLatin1Char('F'), true, nullptr, QLatin1Char('N'));
    EXPECT_TRUE(RecordedPrintLines(Counted).join('\n').contains(QStringLiteral("998: Rounds counted: 3")));
    EXPECT_EQ(DriverLines(Counted), DriverLines(Recorded));
}

// Kind and range choose the wording: 'H' over the range 'H' gives a title without a group letter,
// 'L' over 'F' gives one with the group and takes its dropped number from DroppedLegs.
TEST_F(CombinedResultsPrintTest, TitlesAndHeaderTextsByKind)
{
    struct TCase {
        char Kind;
        char Extent;
        int DropMethod;
        const char* Title;
        const char* Total;
        const char* Dropped;
        const char* Column;
    };
    LivePreferences->DescriptionMeetingFinal = QStringLiteral("Main");
    LivePreferences->DescriptionMeetingHeat = QStringLiteral("Heat");
    RaceData->DroppedLegs.SetValue(1, 2);
    // The first two cases differ in the drop method only. The stored value stays 1, which drops
    // one heat by number but none of the four by percent.
    const TCase Cases[] = {
        {'H', 'H', 1, "Qualifying (Combined) - Buggy", " Total no. of Heats :",
         " Heats dropped: 1 (dropped by number of rounds, only dropped when sufficient rounds completed)", "Heat  2"},
        {'H', 'H', 2, "Qualifying (Combined) - Buggy", " Total no. of Heats :",
         " Heats dropped: 0 (dropped by percent of rounds run, dropped from start of meeting)", "Heat  2"},
        {'L', 'F', 1, "Mains (Combined) - Buggy A", " Total no. of Finals (Legs)  :", " Mains (Legs) dropped: 2", "Leg  2"},
    };
    for (const TCase& Case : Cases) {
        RaceData->DropHeatsQualifyingMethod.SetValue(1, Case.DropMethod);
        HandThree();
        TRecordedCalls Calls;
        PrintCombinedResult(QLatin1Char(Case.Kind), 1, QLatin1Char(Case.Extent), true, nullptr, QLatin1Char('N'));
        EXPECT_EQ(Calls.Arguments(QStringLiteral("PrintSystemCreate")).value(0).value(0), QString::fromUtf8(Case.Title));
        QStringList Texts;
        for (const TItem& I : PrintedItems(Calls))
            Texts << I.Text;
        // A string list compares whole texts, so the leading blanks and the double blank in "Heat
        // 2" have to match exactly.
        for (const char* Expected : {Case.Total, Case.Dropped, Case.Column})
            EXPECT_TRUE(Texts.contains(QString::fromUtf8(Expected))) << Case.Kind << ": " << Expected;
    }
}

// The points 7 and 6 are handed in to show that they stay out of the cells. The total is the given
// 23 laps in 601.5 seconds, printed as 23/10m1.500s, although the second of the two rounds is
// starred as dropped.
TEST_F(CombinedResultsPrintTest, DistanceShowsNoPointsAndLapsTimeAsTotal)
{
    LivePreferences->CombineMethodRounds = QLatin1Char('D');
    Hand({{QStringLiteral("Alice Brown"), 1, 0, {{1, 12, 301.5, 7}, {2, 11, 300.0, 6}}, 23, 601.5},
          {QStringLiteral("Bob Cole"), 2, 0, {{1, 0, 999999.0, 0}, {2, 0, 0.0, 0}}, 0, 0.0}},
         2);
    PrintCombinedResult(QLatin1Char('R'), 1, QLatin1Char('F'), true, nullptr, QLatin1Char('N'));
    const QList<QStringList> Lines = DriverLines(Recorded);
    ASSERT_EQ(Lines.size(), 2);
    EXPECT_EQ(Lines[0], (QStringList{"Alice Brown", "1st", "12/5m1.500s", "11/5m0.000s*", "23/10m1.500s"}));
    // No laps: no total.
    EXPECT_EQ(Lines[1], (QStringList{"Bob Cole", "2nd", "DNS", "0/*"}));
}

TEST_F(CombinedResultsPrintTest, MissingRoundAndUnheldRankAndEmptyName)
{
    // Nobody holds rank 2: Carl has rank 4 of three drivers.
    Hand({{QStringLiteral("Alice Brown"), 1, 5, {{1, 12, 301.5, 2}, {3, 12, 302.0, 3}}},
          {QStringLiteral(" "), 3, 9, {{1, 10, 301.0, 4}, {2, 10, 300.0, 5}}},
          {QStringLiteral("Carl Dunn"), 4, 12, {{2, 9, 301.0, 6}, {1, 9, 302.0, 6}}}},
         3);
    PrintCombinedResult(QLatin1Char('R'), 1, QLatin1Char('F'), false, nullptr, QLatin1Char('N'));
    const QList<QStringList> Lines = DriverLines(Recorded);
    // Rank 2 is held by nobody and the driver of rank 3 has no name: one line only, Alice once.
    ASSERT_EQ(Lines.size(), 1);
    EXPECT_EQ(Lines[0], (QStringList{"Alice Brown", "1st", "12/5m1.500s (2)", "???", "12/5m2.000s (3)", "(5)"}));
}

// With mode 'W' and a list, the whole result becomes one entry of that list and no print job is
// created.
TEST_F(CombinedResultsPrintTest, WebListModeAndFailedCombination)
{
    HandThree();
    QStringList List;
    PrintCombinedResult(QLatin1Char('H'), 1, QLatin1Char('H'), false, &List, QLatin1Char('W'));
    EXPECT_EQ(List.size(), 1);
    EXPECT_TRUE(List.value(0).contains(QStringLiteral("Qualifying (Combined) - Buggy")));
    EXPECT_TRUE(Recorded.Arguments(QStringLiteral("PrintSystemCreate")).isEmpty());

    // The combination fails: nothing is printed and no "Printed" status follows.
    Hand({}, 0, false);
    // Clears the texts of the print before, so the checks below see only those of the failed one.
    Status.clear();
    PrintCombinedResult(QLatin1Char('R'), 1, QLatin1Char('F'), true, nullptr, QLatin1Char('N'));
    EXPECT_TRUE(Recorded.Arguments(QStringLiteral("PrintSystemCreate")).isEmpty());
    EXPECT_FALSE(Status.contains(QStringLiteral("Printed combined results.")));
    EXPECT_TRUE(Status.contains(QStringLiteral("Printing combined results...")));
}

// The text shows the rest after 100000s are taken off, and a negative total is first raised by
// 100000: 200010 gives 10, -99993 gives 7 and -5 gives 99995. Totals from 0 that stay below 100000
// are shown plain.
TEST_F(CombinedResultsPrintTest, PointsTotalTexts)
{
    const std::pair<int32_t, const char*> Cases[] = {
        {100003, "3+DNS"}, {-99993, "7+DNS"}, {42, "42"}, {0, "0"}, {200010, "10+DNS"}, {-5, "99995+DNS"}};
    for (const auto& [Total, Text] : Cases)
        EXPECT_EQ(CombinedPointsTotalText(Total), QString::fromUtf8(Text)) << Total;
}

// Buggy becomes a finals class whose number of finals is not set here, Truggy a rounds class. So
// the round command refuses Buggy, and the leg command refuses both, each for a different half of
// the same message.
TEST_F(CombinedResultsPrintTest, MenuCommandsRefuseTheWrongKindOfClass)
{
    HandThree();
    RaceData->Method.SetValue(1, QChar(RACE_METHOD_FINALS));
    RaceData->Name.SetValue(2, QStringLiteral("Truggy"));
    RaceData->Method.SetValue(2, QChar(RACE_METHOD_ROUNDS));
    // Has to be called before the command it answers, because the command does not return until
    // its modal dialog is closed.
    const auto Choose = [](int Item) {
        RunOnModalDialog([Item](TCustomDialogForm* Dialog) {
            auto* Form = qobject_cast<TWhatRaceForm*>(Dialog);
            ASSERT_NE(Form, nullptr);
            Form->RaceListBox->setCurrentRow(Item);
            Form->OKButton->click();
        });
    };
    Choose(0);
    PrintRoundAggnLists();
    Choose(0);
    PrintLegAggnLists();
    Choose(1);
    PrintLegAggnLists();
    QStringList Errors;
    for (const TDialogRequest& Request : Dialogs.Requests())
        if (Request.Kind == TDialogKind::Error)
            Errors << Request.Text;
    EXPECT_EQ(Errors, (QStringList{"Race Buggy is not a \"Rounds\" race",
                                   "Race Buggy is a \"Rounds\" race (no finals) or does not have multiple finals",
                                   "Race Truggy is a \"Rounds\" race (no finals) or does not have multiple finals"}));
    EXPECT_TRUE(Recorded.Arguments(QStringLiteral("PrintSystemCreate")).isEmpty());

    // A rounds class prints its round aggregate.
    Choose(1);
    PrintRoundAggnLists();
    // Row 2 was given no group, so the title ends in two blanks where "Buggy A" has a blank and a
    // letter.
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")).value(0).value(0),
              QStringLiteral("Rounds (Combined) - Truggy  "));
}

// Each command's chooser opens on the next race to run: its class in the list of classes, its own
// row in the list of races (which leaves out controlled practice), and OK prints what it shows.
TEST_F(CombinedResultsPrintTest, TheMenuCommandsOpenOnTheNextRaceAndPrintIt)
{
    LivePreferences->DescriptionMeetingFinal = QStringLiteral("Main");
    // Row 1 controlled practice; "Truggy" A and B over two legs; "Buggy" A and B and "Kart" by rounds.
    const struct {
        const char* Name;
        char Group;
        char16_t Method;
    } Rows[] = {{"Practice", ' ', RACE_METHOD_FINALS}, {"Truggy", 'A', RACE_METHOD_FINALS}, {"Truggy", 'B', RACE_METHOD_FINALS},
                {"Buggy", 'A', RACE_METHOD_ROUNDS},    {"Buggy", 'B', RACE_METHOD_ROUNDS},  {"Kart", 'A', RACE_METHOD_ROUNDS}};
    for (int Row = 1; Row <= 6; ++Row) {
        RaceData->Name.SetValue(Row, QString::fromLatin1(Rows[Row - 1].Name));
        RaceData->Group.SetValue(Row, QLatin1Char(Rows[Row - 1].Group));
        RaceData->Method.SetValue(Row, QChar(Rows[Row - 1].Method));
        RaceData->NumberFinals.SetValue(Row, 2);
    }
    // Takes row 1 out of the list of races, while the entries keep their row numbers: Truggy B
    // still reads 3.
    RaceData->ControlPractice.SetValue(1, true);
    const struct {
        const char* Command;
        void (*Run)();
        // For the round command the next race is row 5, Buggy B, but its chooser lists classes, so
        // "Buggy" is offered and the print is titled with group A.
        int NextRow;
        const char* Preselected;
        const char* Title;
    } Cases[] = {
        {"Round Combined Result", PrintRoundAggnLists, 5, "Buggy", "Rounds (Combined) - Buggy A"},
        {"Main (Leg) Combined Result", PrintLegAggnLists, 3, " 3: Truggy B", "Mains (Combined) - Truggy B"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Command);
        OverallRaces->RacePointer.SetValue(OverallRaceNumber, Case.NextRow);
        HandThree();
        TRecordedCalls Calls;
        QString Shown;
        // Armed before the command runs. It fills Shown while the dialog is open, so Shown can be
        // checked only after Run returns.
        AcceptChooserAsOpened(Shown);
        Case.Run();
        EXPECT_EQ(Shown, QString::fromLatin1(Case.Preselected));
        EXPECT_EQ(Calls.Arguments(QStringLiteral("PrintSystemCreate")).value(0).value(0), QString::fromLatin1(Case.Title));
        EXPECT_EQ(DriverLines(Calls).value(0).value(0), QStringLiteral("Alice Brown"));
    }
    // Neither command may have ended in a message instead of a print.
    EXPECT_TRUE(Dialogs.Texts().isEmpty()) << Dialogs.Texts().join('|').toStdString();
}

// Goes through the real print system, so it also covers what recorded calls cannot show: that the
// texts reach the page.
TEST_F(CombinedResultsPrintTest, ThePdfHoldsTheHeaderAndTheTable)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    HandThree();
    TScopedRealPrintSystem Real;
    const QString OldReports = MeetingReportsDirectory;
    MeetingReportsDirectory = Path(QStringLiteral("Reports"));
    QDir().mkpath(MeetingReportsDirectory);
    LivePreferences->PrinterDestinationAll = QStringLiteral("Q");
    PrintCombinedResult(QLatin1Char('R'), 1, QLatin1Char('F'), true, nullptr, QLatin1Char('N'));
    // Put back before the first ASSERT, which would leave the test at once and keep the global
    // path on this test's folder for later tests.
    MeetingReportsDirectory = OldReports;
    const QStringList Pdfs = QDir(Path(QStringLiteral("Reports"))).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(Pdfs.size(), 1);
    const QString Pdf = QDir(Path(QStringLiteral("Reports"))).filePath(Pdfs[0]);
    QProcess ToText;
    // The option -layout keeps the cells of a row on one line, and the final "-" sends the text to
    // standard output.
    ToText.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Pdf, QStringLiteral("-")});
    ASSERT_TRUE(ToText.waitForFinished(30000));
    const QString Text = QString::fromUtf8(ToText.readAllStandardOutput());
    for (const char* Want : {"Ranking of drivers is based on combined result.", "Total no. of Rounds:", "Rounds dropped: 1",
                             "laps/times from best", "Alice Brown", "(3+DNS)", "(7+DNS)", "(42)", "DNS*", "Combined"})
        EXPECT_TRUE(Text.contains(QString::fromUtf8(Want))) << Want << "\n" << Text.toStdString();
    // A pattern is used because the gap between label and number depends on the page layout.
    EXPECT_TRUE(Text.contains(QRegularExpression(QStringLiteral("Total no\\. of Rounds:\\s*4")))) << Text.toStdString();
    // A copy of the page to look at, when asked for.
    if (const QByteArray Keep = qgetenv("TARVEX_KEEP_PAGES"); !Keep.isEmpty())
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), Pdf,
                                                       QString::fromLocal8Bit(Keep) + QStringLiteral("/combined")});
}

// Two mails are expected for three drivers. The count runs on through the test, so it must still
// be 2 after the rounds print.
TEST_F(CombinedResultsPrintTest, TheQualifyingCombinationIsMailedToEachDriverWithItsLocalNetworkCopy)
{
    HandThree();
    // Alice and Carl have addresses and ask for mails; Bob has no address.
    TMailedReportArea Area(Path(QString()), {{QStringLiteral("Alice Brown"), QStringLiteral("alice@example.org")},
                                             {QStringLiteral("Bob Cole"), QString()},
                                             {QStringLiteral("Carl Dunn"), QStringLiteral("carl@example.org")}});
    // Set after the area is built and before the print that is to be mailed.
    LivePreferences->HTMLCombine = QLatin1Char('A');
    PrintCombinedResult(QLatin1Char('H'), 1, QLatin1Char('H'), false, nullptr, QLatin1Char('N'));
    EXPECT_EQ(Area.Queued(), 2);
    // Rounds are not mailed.
    PrintCombinedResult(QLatin1Char('R'), 1, QLatin1Char('F'), true, nullptr, QLatin1Char('N'));
    EXPECT_EQ(Area.Queued(), 2);
}

}  // namespace
