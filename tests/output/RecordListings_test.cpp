/*
 * Runs the listings of point scores, fastest times, track records, frequency changes and personal
 * bests, and checks what they print. Most tests fill the global tables or copy a point-score file
 * into the test's folder, call one print function and read the result. With TRecordedCalls that is
 * the list of print calls; with TScopedRealPrintSystem it is a report file or the canvas given to
 * the preview, as PrinterDestinationAll says. The fixture points the global folders at places of
 * its own and puts them back afterwards, so tables and settings must be ready before the print
 * call.
 */
#include "output/RecordListings.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvCommaText.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "meeting/MeetingResultsServices.h"
#include "model/InstallationFolders.h"
#include "model/RaceClassTable.h"
#include "output/OutputServices.h"
#include "output/PrintJob.h"
#include "output/PrintCanvas.h"
#include "platform/Printers.h"
#include "output/PrintSettings.h"
#include "results/DriverPointScores.h"
#include "support/PdfPictures.h"
#include "support/TestSupport.h"
#include "support/RecordingPrintJob.h"

#include "model/MeetingStateTest.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <optional>

namespace {

// The path ends in a slash, so file names are simply appended.
const QString Fixtures = QStringLiteral(TARVEX_TEST_FIXTURES "/pointscores/");

// A point-score folder and a reports folder of the test's own, with the output services of the
// meeting layer, so that the point-score table is written by the point scores themselves.
class RecordListingsTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        // Held in an optional so that the replaced services begin after the base class is set up
        // and can be dropped before it is torn down.
        FServices.emplace(OutputServices, MeetingLayerOutputServices());
        // Both globals are saved before they are changed, and the new folders are made here
        // because a test may copy files into them at once.
        FOldFolder = DriverPointScore;
        FOldReports = MeetingReportsDirectory;
        DriverPointScore = Path(QStringLiteral("Driver Point Scores"));
        MeetingReportsDirectory = Path(QStringLiteral("Reports"));
        QDir().mkpath(DriverPointScore);
        QDir().mkpath(MeetingReportsDirectory);
    }
    void TearDown() override
    {
        DriverPointScore = FOldFolder;
        MeetingReportsDirectory = FOldReports;
        // Dropped by hand: left to the destructor, the replaced services would stay in force
        // through the base class's teardown.
        FServices.reset();
        TMeetingStateTest::TearDown();
    }

    void CopyFixture(int Number) const
    {
        // Every number gets a copy of the same file, so point scores made this way differ in their
        // file number, not in their contents.
        const QString To = DriverPointScoreFileName(uint16_t(Number));
        // QFile::copy() does not overwrite, so an earlier copy has to go first.
        QFile::remove(To);
        // An ASSERT in a helper leaves only the helper; the calling test runs on, though it is
        // marked as failed.
        ASSERT_TRUE(QFile::copy(Fixtures + QStringLiteral("Driver Point Score01.dat"), To));
        // The copy takes over the fixture's permissions, which may be read-only.
        QFile(To).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    // The titles of the jobs opened.
    static QStringList Opened(const TRecordedCalls& Recorded)
    {
        QStringList Titles;
        // The title is the first argument of PrintSystemCreate; the list keeps the order in which
        // the jobs were opened.
        for (const QStringList& Call : Recorded.Arguments(QStringLiteral("PrintSystemCreate")))
            Titles << Call.value(0);
        return Titles;
    }
    QString ReportFile(const QString& Pattern) const
    {
        // The names come sorted, so the first match is taken by name. An empty string means that
        // no report was written.
        const QStringList Files = QDir(MeetingReportsDirectory).entryList({Pattern}, QDir::Files);
        return Files.isEmpty() ? QString() : QDir(MeetingReportsDirectory).filePath(Files.first());
    }

private:
    std::optional<TScopedSeam<TOutputServices>> FServices;
    QString FOldFolder, FOldReports;
};

TEST_F(RecordListingsTest, AnEmptyFolderPrintsNothingAndSaysSoInTheLog)
{
    // This file has a fitting name but lies beside the point-score folder, not in it, so finding
    // it would be an error.
    QFile::copy(Fixtures + QStringLiteral("Driver Point Score01.dat"), Path(QStringLiteral("Driver Point Score02.dat")));
    LoggingInitialise(Path(QStringLiteral("trace.log")));
    TRecordedCalls Recorded;
    PrintDriverPScoreAll(nullptr, QLatin1Char('R'));
    // The log is closed before it is read, so that all its lines are in the file.
    LoggingClose(QStringLiteral("test over"));
    EXPECT_TRUE(Recorded.Arguments(QStringLiteral("PrintSystemCreate")).isEmpty());
    EXPECT_EQ(ReadCrLfLines(GetLogFileName()).filter(QStringLiteral("No DPS files found")).size(), 1);
}

TEST_F(RecordListingsTest, EveryPointScoreFilePrintsInOrderOfName)
{
    // Written 03 first: the folder's own order is not the one printed.
    CopyFixture(3);
    CopyFixture(1);
    // Small letters in the name and capitals in the extension must not keep a file out: this one
    // is expected as number 5.
    QFile::copy(Fixtures + QStringLiteral("Driver Point Score01.dat"), JoinPath(DriverPointScore, QStringLiteral("driver point score05.DAT")));
    // Each name breaks the pattern in one way: no number, number 00, a letter in the number,
    // another beginning, another extension.
    for (const char* Skipped : {"Driver Point Score.dat", "Driver Point Score00.dat", "Driver Point ScoreA1.dat",
                                "Other Score04.dat", "Driver Point Score06.bak1"})
        QFile::copy(Fixtures + QStringLiteral("Driver Point Score01.dat"), JoinPath(DriverPointScore, QLatin1String(Skipped)));
    TPreferences& P = *LivePreferences;
    // Only 1 and 3 are selected. Number 5 has a file but no selection, which is what tells the
    // modes below apart.
    P.SelectedDriverPScore.SetValue(1, true);
    P.SelectedDriverPScore.SetValue(3, true);
    struct TCase {
        char Mode;
        QStringList Titles;
        QStringList Closed;
    };
    // A blank mode prints the selected point scores and closes each job with True. Mode R prints
    // every file found, number 5 included, and closes with False.
    const TCase Cases[] = {
        {' ', {"Season Results 1", "Season Results 3"}, {"True", "True"}},
        {'R', {"Season Results 1", "Season Results 3", "Season Results 5"}, {"False", "False", "False"}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Mode);
        // A new recorder for every case, so that the calls of the case before are not counted
        // again.
        TRecordedCalls Recorded;
        PrintDriverPScoreAll(nullptr, QLatin1Char(Case.Mode));
        EXPECT_EQ(Opened(Recorded), Case.Titles);
        QStringList Closed;
        for (const QStringList& Call : Recorded.Arguments(QStringLiteral("PrinterClose")))
            Closed << Call.value(0);
        EXPECT_EQ(Closed, Case.Closed);
    }
    // A web-files run only collects the titles.
    QStringList List;
    TRecordedCalls Recorded;
    PrintDriverPScoreAll(&List, QLatin1Char('W'));
    EXPECT_TRUE(Opened(Recorded).isEmpty());
    // Number 5 is listed too, so this mode does not look at the selection either. The extra
    // parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(List, (QStringList{"Print Season Results 1", "Print Season Results 3", "Print Season Results 5"}));
}

TEST_F(RecordListingsTest, APointScoreJobIsNamedForItsNumber)
{
    CopyFixture(4);
    TRecordedCalls Recorded;
    PrintDriverPScore(4);
    // The row holds title, destination, the third text and the flag as recorded; the two blanks
    // after "Print" are part of the comparison.
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")),
              QList<QStringList>({{"Season Results 4", "P", "Print  Season Results 4", "False"}}));
    // A recorded line is written as position:text for each of its items, so the check below covers
    // columns as well as texts. The points 10, 8 and 0 stand at columns 32, 36 and 40, and their
    // total of 18 at column 44.
    const QStringList Lines = RecordedPrintLines(Recorded);
    EXPECT_TRUE(Lines.contains(QStringLiteral("998:Winter series 2026")));
    EXPECT_TRUE(Lines.contains(QStringLiteral("#1017 1:1st #1016 5:Alice Brown #1016 25:Hills #1016 32:  10 #1016 36:   8 #1016 "
                                              "40:   0 #1016 44:  18")))
        << Lines.join('\n').toStdString();
    // Printing reads the file and writes nothing.
    EXPECT_TRUE(QDir(DriverPointScore).entryList({QStringLiteral("*.bak*")}, QDir::Files).isEmpty());
}

TEST_F(RecordListingsTest, APointScoreAsTextMatchesTheTypedReport)
{
    TScopedRealPrintSystem Real;
    CopyFixture(1);
    LivePreferences->PrinterDestinationAll = QStringLiteral("D");
    PrintDriverPScore(1, nullptr, QLatin1Char('R'));
    const QString Written = ReportFile(QStringLiteral("*.prn"));
    ASSERT_FALSE(Written.isEmpty());
    const QStringList Want = ReadCrLfLines(Fixtures + QStringLiteral("Driver Point Score01 printed.prn"));
    const QStringList Got = ReadCrLfLines(Written);
    // The heading's first lines carry the meeting and the program's version: compared from the
    // description on.
    const qsizetype From = Got.indexOf(QStringLiteral("Winter series 2026"));
    // indexOf() gives -1 when the description is not there, and then there is no line to begin the
    // comparison at.
    ASSERT_GE(From, 0) << Got.join('\n').toStdString();
    const QStringList Body = Got.mid(From);
    // Runs to the end of the longer list. Past its end value() gives an empty string, so a line of
    // text too many on either side is reported. Line numbers count from the description.
    for (int i = 0; i < std::max(Body.size(), Want.size()); ++i)
        EXPECT_EQ(Body.value(i).toStdString(), Want.value(i).toStdString()) << "line " << i + 1;
}

TEST_F(RecordListingsTest, APointScoreAsPdfShowsItsTable)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    TScopedRealPrintSystem Real;
    CopyFixture(1);
    LivePreferences->PrinterDestinationAll = QStringLiteral("Q");
    // Takes the place of the PDF viewer and reports success, so no program is opened by the test.
    TScopedSeam<TPdfViewerOpener> Viewer(PdfViewerOpener, [](const QString&) { return true; });
    PrintDriverPScore(1, nullptr, QLatin1Char('R'));
    const QString Pdf = ReportFile(QStringLiteral("*.pdf"));
    ASSERT_FALSE(Pdf.isEmpty());
    QProcess Text;
    Text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Pdf, QStringLiteral("-")});
    ASSERT_TRUE(Text.waitForFinished(30000));
    const QString Page = QString::fromUtf8(Text.readAllStandardOutput());
    // Only asks that the words are on the page; their places are covered by the text report's
    // test.
    for (const char* Seen : {"Winter series 2026", "Buggy", "Alice Brown", "1st", "2nd", "3rd", "Tot", "Truggy", "Gus Hall"})
        EXPECT_TRUE(Page.contains(QLatin1String(Seen))) << Seen << "\n" << Page.toStdString();
}

TEST_F(RecordListingsTest, ManyMeetingsWrapUnderTheFirstMeetingColumn)
{
    // A season of 40 meetings is written by hand, because its row of points must be too long for
    // one line of the page.
    QStringList Lines{"V:1", "", "", "SEASON RESULTS SUMMARY", "Long series", "",
                      "Meetings included : 40    Total meetings: 40    Dropped meetings: 0    Method: Normal"};
    QStringList Driver{"1", "Alice Brown", ""};
    // Meeting k gives the driver k points, so every column has a value of its own and the total is
    // 40 * 41 / 2 = 820.
    for (int k = 1; k <= 40; ++k) {
        Lines << QStringLiteral("%1,1-May-2026,R%1").arg(k);
        Driver << QString::number(k);
    }
    Driver << QStringLiteral("820");
    Lines << QString() << QStringLiteral("Buggy") << CommaTextJoin(Driver) << QStringLiteral("##_##");
    // The settings for point score 1 repeat the figures in the file's heading: 40 meetings, none
    // dropped.
    LivePreferences->DPSMeetings.SetValue(1, 40);
    LivePreferences->DPSDrop.SetValue(1, 0);
    WriteCrLfLines(DriverPointScoreFileName(1), Lines);
    TScopedRealPrintSystem Real;
    LivePreferences->PrinterDestinationAll = QStringLiteral("S");
    // Names a printer for the preview to lay its page out for, so the test does not depend on
    // those of the machine.
    TScopedSeam<std::function<QStringList()>> Printers(PrinterNamesSource, [] { return QStringList{QStringLiteral("Office")}; });
    std::shared_ptr<TPrintCanvas> Shown;
    TScopedSeam<std::function<void(std::shared_ptr<TPrintCanvas>, const QString&)>> Preview(
        PrintPreviewOpener, [&Shown](std::shared_ptr<TPrintCanvas> Canvas, const QString&) { Shown = std::move(Canvas); });
    PrintDriverPScore(1);
    ASSERT_NE(Shown, nullptr);
    // The items as placed: a line end, then the column at which each item of a line stands.
    QList<QList<int>> Rows{{}};
    QStringList Texts;
    for (const QString& Item : Shown->Data()) {
        const QStringList Parts = Item.split(PrintItemSeparator);
        const int Position = Parts.value(1).toInt();
        // Numbers below PRINT_CONTINUE are taken as columns, but a line end is looked for first.
        // Rows begins with one empty row, so last() is valid even before the first line end. Blank
        // texts are left out, as they show no column.
        if (Position == PRINT_NEW_LINE)
            Rows << QList<int>();
        else if (Position < PRINT_CONTINUE && !Parts.value(2).trimmed().isEmpty())
            Rows.last() << Position;
        Texts << Parts.value(2);
    }
    // The meeting numbers and the points go on over several lines, each continuation starting
    // at column 32 with the next column four to the right.
    QList<QList<int>> Continued;
    // A row that begins at column 32 has nothing in the columns for place and name, which marks it
    // as a continuation. Single items are passed over because they show no step.
    for (const QList<int>& Row : Rows)
        if (!Row.isEmpty() && Row.first() == 32 && Row.size() > 1)
            Continued << Row;
    // Both the heading's meeting numbers and the driver's points have to wrap; this also keeps the
    // loop below from passing on an empty list.
    ASSERT_GE(Continued.size(), 2) << Texts.join('|').toStdString();
    for (const QList<int>& Row : Continued)
        for (int i = 1; i < Row.size(); ++i)
            EXPECT_EQ(Row[i], Row[i - 1] + 4);
    // The heading of the total and the total itself come once, not again on each continued line.
    // The total is padded to four characters, hence the blank before 820.
    EXPECT_EQ(Texts.count(QStringLiteral("Tot")), 1);
    EXPECT_EQ(Texts.count(QStringLiteral(" 820")), 1);
}

TEST_F(RecordListingsTest, FastestTimesOfTheDayLeaveOutTimesWithoutLaps)
{
    // The second entry has laps and a time but no class, and is left out. The third has a class
    // but no laps: its line is printed, only without a result, so the time of 999999999 must not
    // show.
    const struct {
        const char* Class;
        int Duration;
        const char* Holder;
        int Laps;
        int Time;
    } Entries[] = {{"Buggy", 5, "Alice Brown", 12, 301500}, {"", 5, "Nobody", 3, 1000}, {"Truggy", 7, "Gus Hall", 0, 999999999}};
    for (int i = 0; i < 3; ++i) {
        // The tables count from 1, the array from 0.
        FtdClassNames->SetValue(i + 1, QLatin1String(Entries[i].Class));
        FtdRaceTimes->SetValue(i + 1, Entries[i].Duration);
        FtdDriverNames->SetValue(i + 1, QLatin1String(Entries[i].Holder));
        FtdLaps->SetValue(i + 1, Entries[i].Laps);
        FtdTimes->SetValue(i + 1, Entries[i].Time);
    }
    TRecordedCalls Recorded;
    PrintFTD();
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")),
              QList<QStringList>({{"Fastest Times of the Day", "P", "", "False"}}));
    // The result is laps, a slash and the time. The expected time is built with FormatDuration(),
    // so this test fixes where the time stands and not how it is written.
    EXPECT_EQ(RecordedPrintLines(Recorded),
              (QStringList{"", "0:Class 22:Time 28:Name 50:FTD", "0:Buggy 22:5 28:Alice Brown 50:12/" + FormatDuration(301500, QLatin1Char(' ')),
                           "0:Truggy 22:7 28:Gus Hall", ""}));
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrinterClose")), QList<QStringList>({{"True"}}));
}

TEST_F(RecordListingsTest, TrackRecordsTakeTheirColumnsFromTheSettings)
{
    // Each setting is a width, and a column starts where the widths before it end: class at 2,
    // time at 2 + 10 = 12, layout at 17, name at 21, record at 41 and date at 53.
    TPreferences& P = *LivePreferences;
    P.PrintTrackRecordsMargin = 2;
    P.PrintTrackRecordsClass = 10;
    P.PrintTrackRecordsTime = 5;
    P.PrintTrackRecordsLayout = 4;
    P.PrintTrackRecordsName = 20;
    P.PrintTrackRecordsRecord = 12;
    // A class of blanks alone counts as empty and the record is skipped. With -1 laps the line is
    // printed up to the holder's name, and neither record nor date follows.
    const struct {
        const char* Class;
        int Duration;
        char Layout;
        const char* Holder;
        int Laps;
        int Time;
        const char* Date;
    } Records[] = {{"Buggy", 5, 'A', "Alice Brown", 12, 300000, "12-Jun-2026"}, {"  ", 5, ' ', "Nobody", 3, 1000, "x"},
                   {"Truggy", 7, ' ', "Gus Hall", -1, 999999, "13-Jun-2026"}};
    for (int i = 0; i < 3; ++i) {
        TrackRecordClasses->SetValue(i + 1, QLatin1String(Records[i].Class));
        TrackRecordDurations->SetValue(i + 1, Records[i].Duration);
        TrackRecordLayouts->SetValue(i + 1, QLatin1Char(Records[i].Layout));
        TrackRecordHolders->SetValue(i + 1, QLatin1String(Records[i].Holder));
        TrackRecordLaps->SetValue(i + 1, Records[i].Laps);
        TrackRecordTimes->SetValue(i + 1, Records[i].Time);
        TrackRecordDates->SetValue(i + 1, QLatin1String(Records[i].Date));
    }
    TRecordedCalls Recorded;
    PrintFTRecords();
    EXPECT_EQ(Opened(Recorded), QStringList{"Track Records"});
    EXPECT_EQ(RecordedPrintLines(Recorded),
              (QStringList{"", "#1014 2:Class #1016 12:Time #1016 17:Layout #1016 21:Racer Name #1016 41:Record #1016 53:Date",
                           "#1017 2:Buggy #1016 12:5 #1016 17:A #1016 21:Alice Brown #1016 41:12/"
                               + FormatDuration(300000, QLatin1Char(' ')) + " #1016 53:12-Jun-2026",
                           "#1017 2:Truggy #1016 12:7 #1016 17:  #1016 21:Gus Hall #1016", "#1017 #1015"}));
}

// Three track records with long names and dates.
void StoreLongTrackRecords()
{
    // The long class and holder are there to fill their columns. The dates must be the same as in
    // TrackRecordDates, which the tests look for.
    const struct {
        const char* Class;
        char Layout;
        const char* Holder;
        const char* Date;
    } Records[] = {{"1/10 Electric Touring Car", 'A', "Alice Brown-Whitfield", "03/06/2026"},
                   {"Buggy", 'B', "Bob Cole", "14/06/2026"},
                   {"Truggy", ' ', "Gus Hall", "28/06/2026"}};
    for (int i = 0; i < 3; ++i) {
        TrackRecordClasses->SetValue(i + 1, QLatin1String(Records[i].Class));
        TrackRecordDurations->SetValue(i + 1, 5);
        TrackRecordLayouts->SetValue(i + 1, QLatin1Char(Records[i].Layout));
        TrackRecordHolders->SetValue(i + 1, QLatin1String(Records[i].Holder));
        // Gives 12, 13 and 14 laps with times of 301500, 302500 and 303500, so no two records are
        // alike.
        TrackRecordLaps->SetValue(i + 1, 12 + i);
        TrackRecordTimes->SetValue(i + 1, 301500 + 1000 * i);
        TrackRecordDates->SetValue(i + 1, QLatin1String(Records[i].Date));
    }
}

// Has to stay in step with the dates in StoreLongTrackRecords().
const QStringList TrackRecordDates{"03/06/2026", "14/06/2026", "28/06/2026"};

// The column of the rightmost dark pixel of Picture.
int RightmostInk(const QImage& Picture)
{
    // Stays -1 for a picture without dark pixels. A blank page would therefore pass a check
    // against the right edge, so the tests also check that the dates are there.
    int Rightmost = -1;
    for (int y = 0; y < Picture.height(); ++y)
        for (int x = Picture.width() - 1; x > Rightmost; --x)
            if (Picture.pixelColor(x, y).lightness() < 128) {
                Rightmost = x;
                // The first dark pixel from the right is the outermost of its row. The next row is
                // searched only to the right of the best column so far.
                break;
            }
    return Rightmost;
}

// With the column settings as they come, the track records as a PDF page: every word stands on
// the page with a blank edge at its right, the dates whole.
TEST_F(RecordListingsTest, TheTrackRecordsStayOnTheirPdfPage)
{
    if (!PdfReaderInstalled() || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "poppler's tools are not installed";
    StoreLongTrackRecords();
    TScopedRealPrintSystem Real;
    LivePreferences->PrinterDestinationAll = QStringLiteral("Q");
    TScopedSeam<TPdfViewerOpener> Viewer(PdfViewerOpener, [](const QString&) { return true; });
    PrintFTRecords();
    const QString Pdf = ReportFile(QStringLiteral("*.pdf"));
    ASSERT_FALSE(Pdf.isEmpty());
    // At 72 dots per inch a pixel is a point, so the edges of the PDF's words can be held against
    // the picture's width.
    const QImage Picture = RenderPdfFirstPage(Pdf, Path(QStringLiteral("track records")), 72);
    ASSERT_FALSE(Picture.isNull());
    QStringList Words;
    for (const TPdfWord& Word : PdfWords(Pdf)) {
        Words << Word.Text;
        EXPECT_LT(Word.XMax, Picture.width() - 2) << Word.Text.toStdString() << " reaches the page's right edge";
    }
    // A date cut off or broken over two lines would not appear as this one word.
    for (const QString& Date : TrackRecordDates)
        EXPECT_TRUE(Words.contains(Date)) << Date.toStdString() << " in " << Words.join(' ').toStdString();
    EXPECT_LT(RightmostInk(Picture), Picture.width() - 3) << "the text touches the right edge";
}

// On a narrow paper the columns close up where they have room to spare, so that the dates stay
// on the preview's page.
TEST_F(RecordListingsTest, TheTrackRecordsFitANarrowPreviewPage)
{
    StoreLongTrackRecords();
    TScopedRealPrintSystem Real;
    LivePreferences->PrinterDestinationAll = QStringLiteral("S");
    TScopedSeam<std::function<QStringList()>> Printers(PrinterNamesSource, [] { return QStringList{QStringLiteral("Office")}; });
    // The printer choice is global, so the present one is kept to be put back.
    const TPrinterChoice Before = PrinterChoice();
    TPrinterChoice Narrow = Before;
    Narrow.Chosen = true;
    // A5 upright without margins, narrow enough that the columns cannot stay where the settings
    // put them.
    Narrow.Layout = QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF());
    SetPrinterChoice(Narrow);
    std::shared_ptr<TPrintCanvas> Shown;
    TScopedSeam<std::function<void(std::shared_ptr<TPrintCanvas>, const QString&)>> Preview(
        PrintPreviewOpener, [&Shown](std::shared_ptr<TPrintCanvas> Canvas, const QString&) { Shown = std::move(Canvas); });
    PrintFTRecords();
    // Put back right after printing and before the first ASSERT, which could leave the test early
    // and hand the narrow paper on to the next one.
    SetPrinterChoice(Before);
    ASSERT_NE(Shown, nullptr);
    // The settings would start the dates at column 86, beyond what this page holds.
    const int PageColumns = Shown->GetPageWidthInChars();
    // Makes sure that the case is a real one: if a date at column 86 fitted this page, nothing
    // would have to close up and the checks below would prove nothing.
    ASSERT_LT(PageColumns, 86 + Shown->TextColumns(QLatin1Char('D'), TrackRecordDates.first()));
    int DatesSeen = 0;
    for (const QString& Item : Shown->Data()) {
        const QStringList Parts = Item.split(PrintItemSeparator);
        const int Position = Parts.value(1).toInt();
        // Only items with a text and a column of their own are measured; line ends and other
        // special positions have no column.
        if (Position < 1 || Position >= PRINT_CONTINUE || Parts.value(2).isEmpty())
            continue;
        // Columns count from 1, so a text 10 columns wide at column 41 ends at 41 - 1 + 10 = 50.
        // The item's own font letter goes into the width.
        EXPECT_LE(Position - 1 + Shown->TextColumns(Parts.value(0).at(0), Parts.value(2)), PageColumns)
            << Parts.value(2).toStdString() << " at " << Position;
        // Adds one for each item that is exactly one of the dates, so a shortened date is not
        // counted.
        DatesSeen += TrackRecordDates.contains(Parts.value(2));
    }
    EXPECT_EQ(DatesSeen, 3);
    const QImage Page = Shown->RenderPage(1);
    EXPECT_LT(RightmostInk(Page), Page.width() - 2) << "the text runs to the right edge";
}

TEST_F(RecordListingsTest, FrequencyChangesHeadingNamesTheClass)
{
    RaceData->Name.SetValue(2, QStringLiteral("Truggy"));
    // This listing writes into a job that the caller has opened, so the test hands one over
    // instead of looking for a PrintSystemCreate call.
    TRecordingPrintJob Job;
    TRecordedCalls Recorded;
    PrintFreqChanges(2, Job);
    // With only the class's name filled in, the listing comes down to its heading, and the name
    // must be that of class 2.
    EXPECT_EQ(RecordedPrintLines(Recorded), (QStringList{"998:Class:Truggy", "", "998:"}));
}

TEST_F(RecordListingsTest, PersonalBestsJobOrTitle)
{
    QStringList List;
    TRecordedCalls Recorded;
    // With a list and mode W only the title is added and no job is opened.
    PrintPersonalBests(&List, QLatin1Char('W'));
    EXPECT_EQ(List, QStringList{"Print Racers' Personal Bests"});
    EXPECT_TRUE(Opened(Recorded).isEmpty());
    PrintPersonalBests();
    // The same recorder serves both calls. As the first opened nothing, the single row here
    // belongs to the second.
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")),
              QList<QStringList>({{"Racers' Personal Bests", "P", "Print Racers' Personal Bests", "False"}}));
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrinterClose")), QList<QStringList>({{"True"}}));
}

}  // namespace
