/*
 * Checks the printed meeting schedule against a small meeting of six races built in SetUp. Most
 * tests record the print calls and compare them as lines of "column:text" pieces, cut down by Body
 * to the part from the column heads on. The last two run the real print system and look at the
 * files it leaves. What is printed depends on three globals: OverallRaceNumber picks the first
 * race, MeetingScheduleSet decides whether the user is asked to set a schedule up, and
 * MeetingSchedulePrinted records that a schedule was printed.
 */
#include "output/SchedulePrint.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvDialogs.h"
#include "meeting/MeetingResultsServices.h"
#include "model/EntriesFile.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/ShellServices.h"
#include "output/PrintJob.h"
#include "support/PrintedItems.h"
#include "support/RecordingPrintJob.h"
#include "support/TestSupport.h"

#include "ReportFilesTest.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Schedule times are seconds since midnight, so noon is 43200 and 12:10 is 43800.
constexpr double Noon = 12 * 3600.0;

// Two heat rounds of Buggy A and B, then the Truggy final over two legs, each race 10 minutes
// after the one before from noon.
class SchedulePrintTest : public TReportFilesTest {
protected:
    void SetUp() override
    {
        TReportFilesTest::SetUp();
        // Installed after the base set-up and removed before the base tear-down, so the replaced
        // services never outlast the data they work on. The optional makes it possible to end the
        // seam at that exact point.
        FServices.emplace(OutputServices, MeetingLayerOutputServices());
        SaveDirectory = Path(QStringLiteral("meeting"));
        RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
        RaceData->Group.SetValue(1, QLatin1Char('A'));
        RaceData->Name.SetValue(2, QStringLiteral("Buggy"));
        RaceData->Group.SetValue(2, QLatin1Char('B'));
        RaceData->Name.SetValue(3, QStringLiteral("Truggy"));
        RaceData->Group.SetValue(3, QLatin1Char('A'));
        // Rounds above the heat rounds are legs of the final: this one prints as "Main", the next
        // as "Main Leg: 2".
        const int Final = NumberOfHeatRounds + 1;
        // Each pair is a row of RaceData and a round number, in running order.
        const QList<std::pair<int, int>> Order = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {3, Final}, {3, Final + 1}};
        for (int n = 1; n <= Order.size(); ++n) {
            OverallRaces->RacePointer.SetValue(n, Order[n - 1].first);
            OverallRaces->RoundNo.SetValue(n, Order[n - 1].second);
            OverallRaces->RaceTime.SetValue(n, 5);
            OverallRaces->StartMethod.SetValue(n, QChar(START_HEADS_UP));
            // Race 4, for example, gets 43200 + 600 * 3 = 45000, which prints as 12:30.
            OverallRaces->ScheduleTime.SetValue(n, Noon + 600.0 * (n - 1));
        }
        // Only Buggy B's first race rolls. Its second keeps the heads-up start, which shows that
        // the method is taken from the race and not from the class.
        OverallRaces->StartMethod.SetValue(2, QChar(START_ROLLING));
        OverallRaceNumber = 1;
        MeetingScheduleSet = true;
        MeetingDataLoaded = true;
    }
    void TearDown() override
    {
        FServices.reset();
        TReportFilesTest::TearDown();
    }

    // The printed lines from the column heads on, without trailing blanks.
    static QStringList Body(const TRecordedCalls& Recorded)
    {
        QStringList Lines;
        for (const QString& Line : RecordedPrintLines(Recorded))
            Lines << Line.trimmed();
        // indexOf with a regular expression has to match the whole line, hence the ".*" at both
        // ends. If there are no heads the result is an empty list, which callers must check before
        // indexing.
        const int Heads = int(Lines.indexOf(QRegularExpression(QStringLiteral(".*2:Round.*"))));
        return Heads < 0 ? QStringList() : Lines.mid(Heads);
    }

private:
    std::optional<TScopedSeam<TOutputServices>> FServices;
};

TEST_F(SchedulePrintTest, EveryRaceFromTheFirstWithItsRoundClassStartAndTime)
{
    TRecordedCalls Recorded;
    PrintSchedule();
    EXPECT_TRUE(MeetingSchedulePrinted);
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")),
              QList<QStringList>({{"Meet Schedule", LivePreferences->PrinterDestinationAll, QString(), "False"}}));
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrinterClose")), QList<QStringList>({{"True"}}));
    // The heads take two lines because "Start Method" is split over them. A blank line closes each
    // round, and each leg of the final counts as a round of its own.
    const QStringList Want = {
        "2:Round 14:Class 35:Start 58:Start Time",
        "35:Method",
        "4:1 14:Buggy A 35:Heads Up Start 58:12:00",
        "4:1 14:Buggy B 35:Rolling Start 58:12:10",
        "",
        "4:2 14:Buggy A 35:Heads Up Start 58:12:20",
        "4:2 14:Buggy B 35:Heads Up Start 58:12:30",
        "",
        "2:Main 14:Truggy A 35:Heads Up Start 58:12:40",
        "",
        "2:Main Leg: 2 14:Truggy A 35:Heads Up Start 58:12:50",
        "",
        "2:***End of Meet",
    };
    EXPECT_EQ(Body(Recorded), Want) << Body(Recorded).join(QLatin1Char('\n')).toStdString();
    // A page may break between rounds (each leg of a final is one), nowhere else.
    const QList<TItem> Items = PrintedItems(Recorded);
    // Four rounds are printed (two of heats, two legs), so there are three places between them.
    EXPECT_EQ(std::count_if(Items.begin(), Items.end(), [](const TItem& I) { return I.Position == PRINT_PAGE_BREAK_HINT; }), 3);
    // If the item is missing, indexOf gives -1 and value() returns a default item, so the check
    // fails instead of reading outside the list.
    EXPECT_EQ(Items.value(Items.indexOf(TItem{2, QStringLiteral("I"), QStringLiteral("Round")})).Font, QStringLiteral("I"));
}

TEST_F(SchedulePrintTest, MidMeetingItStartsAtTheNextRace)
{
    struct TCase {
        int Next;
        QString First;
    };
    // Next race 0 is treated like 1. Race 3 is the first of the second round, and race 6 is the
    // last one, leaving a single race to print.
    for (const TCase& Case : {TCase{0, "4:1 14:Buggy A"}, TCase{1, "4:1 14:Buggy A"}, TCase{3, "4:2 14:Buggy A"},
                              TCase{6, "2:Main Leg: 2 14:Truggy A"}}) {
        OverallRaceNumber = uint16_t(Case.Next);
        TRecordedCalls Recorded;
        PrintSchedule();
        const QStringList Lines = Body(Recorded);
        ASSERT_GE(Lines.size(), 3) << Case.Next;
        EXPECT_TRUE(Lines[2].startsWith(Case.First)) << Case.Next << ": " << Lines[2].toStdString();
    }
}

TEST_F(SchedulePrintTest, WithoutAScheduleTheQuestionNoPrintsNothing)
{
    MeetingScheduleSet = false;
    QStringList Status;
    const TScopedSeam<TStatusBarMessageRoutine> Bar(StatusBarMessageRoutine,
                                                    [&Status](const QString& Text, const QString&) { Status << Text; });
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Meeting Schedule not setup - set up now?"));
    TRecordedCalls Recorded;
    PrintSchedule();
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    EXPECT_EQ(Dialogs.Requests().first().Caption, QStringLiteral("Calculate Meeting Schedule"));
    EXPECT_FALSE(MeetingSchedulePrinted);
    EXPECT_FALSE(MeetingScheduleSet);
    EXPECT_EQ(Recorded.Count(QStringLiteral("PrintSystemCreate")), 0);
    // The opening message comes before the question, so it appears even after a No; the closing
    // one does not.
    EXPECT_EQ(Status, QStringList{QStringLiteral("Printing Meeting Schedule...")});
}

TEST_F(SchedulePrintTest, WithoutAScheduleYesWorksItOutAndSavesTheEntries)
{
    MeetingScheduleSet = false;
    // The times from SetUp are wiped, so any time on the printout must have been worked out by
    // this run.
    for (int n = 1; n <= 6; ++n)
        OverallRaces->ScheduleTime.SetValue(n, -1.0);
    QStringList Status;
    const TScopedSeam<TStatusBarMessageRoutine> Bar(StatusBarMessageRoutine,
                                                    [&Status](const QString& Text, const QString&) { Status << Text; });
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Meeting Schedule not setup - set up now?"));
    TRecordedCalls Recorded;
    PrintSchedule();
    EXPECT_TRUE(MeetingScheduleSet);
    EXPECT_TRUE(MeetingSchedulePrinted);
    // Saying Yes also writes the entries file to the meeting folder, so the new schedule is kept
    // on disk.
    EXPECT_TRUE(QFile::exists(EntriesFileName(SaveDirectory, false)));
    const QStringList Lines = Body(Recorded);
    ASSERT_FALSE(Lines.isEmpty());
    EXPECT_TRUE(Lines.first().endsWith(QStringLiteral("58:Start Time")));
    // Every race has its worked-out start.
    EXPECT_EQ(Lines.filter(QRegularExpression(QStringLiteral(" 58:\\d+:\\d\\d$"))).size(), 6);
    // Only the first and last messages are fixed; the calculation and the saving may report in
    // between.
    EXPECT_EQ(Status.first(), QStringLiteral("Printing Meeting Schedule..."));
    EXPECT_EQ(Status.last(), QStringLiteral("Printed Meeting Schedule."));
}

TEST_F(SchedulePrintTest, NoStartTimeColumnWithoutASchedule)
{
    // The schedule was asked for and answered before: as when the working-out found no start time.
    MeetingScheduleSet = false;
    // Lies over the services from SetUp and changes just the calculation, which now does nothing.
    // The user's Yes therefore leaves MeetingScheduleSet false, and the printout has to do without
    // column 58.
    const TScopedSeam<TOutputServices> NoSchedule(OutputServices, [] {
        TOutputServices Services = MeetingLayerOutputServices();
        Services.CalculateMeetingSchedule = [] {};
        return Services;
    }());
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    TRecordedCalls Recorded;
    PrintSchedule();
    const QStringList Lines = Body(Recorded);
    ASSERT_FALSE(Lines.isEmpty());
    EXPECT_EQ(Lines.first(), QStringLiteral("2:Round 14:Class 35:Start"));
    EXPECT_TRUE(Lines.filter(QStringLiteral("58:")).isEmpty());
}

TEST_F(SchedulePrintTest, ASortBeforeARoundIsShownOnceAheadOfIt)
{
    TPreferences& P = *LivePreferences;
    // Places sort 1 ahead of round 2, which is why its line is expected right before "4:2 14:Buggy
    // A".
    P.SortHeatsBeforeRoundNumbers.SetValue(1, 2);
    P.SortHeatsExcludedRounds.SetValue(1, 1, 1);
    struct TCase {
        QChar Method;
        QString Line;
    };
    // Only method F names a maximum and a minimum; both lines end with the excluded rounds.
    for (const TCase& Case :
         {TCase{QLatin1Char('F'), "2:   Sort - using : Finals method (maximum of 8, minimum of 3)   Rounds excluded from sorting: 1"},
          TCase{QLatin1Char('B'), "2:   Sort - using : best fit method   Rounds excluded from sorting: 1"}}) {
        P.RegradedRoundSortMethod.SetValue(1, Case.Method);
        TRecordedCalls Recorded;
        PrintSchedule();
        const QStringList Lines = Body(Recorded);
        const int Sort = int(Lines.indexOf(Case.Line));
        ASSERT_GE(Sort, 0) << Lines.join(QLatin1Char('\n')).toStdString();
        // Round 2 has two races, but the sort belongs to the round and must not be repeated for
        // the second.
        EXPECT_EQ(Lines.count(Case.Line), 1);
        EXPECT_TRUE(Lines.value(Sort + 1).startsWith(QStringLiteral("4:2 14:Buggy A")));
    }
}

TEST_F(SchedulePrintTest, NoDestinationPrintsNothingAndSaysNothing)
{
    TScopedRealPrintSystem Real;
    LivePreferences->PrinterDestinationAll = QStringLiteral("N");
    PrintSchedule();
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
    // With the real print system there are no recorded calls to look at, so the empty reports
    // folder is the proof.
    EXPECT_TRUE(QDir(MeetingReportsDirectory).isEmpty());
}

// The schedule as a PDF page: the rounds and the closing line.
TEST_F(SchedulePrintTest, ThePdfHoldsTheSchedule)
{
    TScopedRealPrintSystem Real;
    LivePreferences->PrinterDestinationAll = QStringLiteral("Q");
    PrintSchedule();
    const QStringList Pdfs = ReportFiles(QStringLiteral("pdf"));
    ASSERT_EQ(Pdfs.size(), 1);
    // The file is named after the job title, "Meet Schedule", with the blank turned into an
    // underscore.
    EXPECT_EQ(Pdfs.first(), QStringLiteral("Meet_Schedule.pdf"));
    if (const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_SCHEDULE_PDF"); !GrabFile.isEmpty())
        QFile::copy(ReportFile(Pdfs.first()), GrabFile);
    QProcess ToText;
    ToText.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), ReportFile(Pdfs.first()), QStringLiteral("-")});
    // A missing or failing pdftotext skips the text checks; the name and number of files have been
    // checked by then.
    if (!ToText.waitForFinished(30000) || ToText.exitCode() != 0)
        GTEST_SKIP() << "pdftotext did not run";
    const QString Text = QString::fromUtf8(ToText.readAllStandardOutput());
    // The gaps between columns depend on the page layout, so any number of blanks is accepted.
    EXPECT_TRUE(Text.contains(QRegularExpression(QStringLiteral("Main Leg: 2 +Truggy A +Heads Up Start +12:50"))))
        << Text.toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("***End of Meet")));
}

}  // namespace
