/*
 * Opens real print jobs through PrintSystemCreate, feeds them report items and checks the files,
 * dialogs, status lines and hook calls that come out. A string of destination letters becomes a
 * chain of jobs linked by Child(), and items printed to the first job travel down that chain. The
 * usual order is create, Print, PrinterClose, then read the files, since a report appears under
 * its name only once it is whole. The fixture points the global folders into the test's own data
 * area and puts them and the print settings back afterwards. Printer lists and hooks are swapped
 * through scoped seams that end with the test.
 */
#include "output/PrintJob.h"

#include "kit/tvDialogs.h"
#include "output/HtmlWriter.h"
#include "model/DataAreaTest.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "output/PrintSettings.h"
#include "platform/Printers.h"
#include "support/RecordingPrintJob.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The folders and PrintSettings are globals that outlive a test, so whatever SetUp redirects here
// TearDown has to put back, or the next test would write into this one's folders.
class PrintJobTest : public TDataAreaTest {
protected:
    void SetUp() override
    {
        // The base goes first, so the values saved below are the ones it leaves in place; TearDown
        // mirrors this and restores them before the base's own TearDown runs.
        TDataAreaTest::SetUp();
        // The position in this list is the only link to TearDown: 0 is the reports folder, 1 the
        // LAN folder, 2 the temporary files, 3 the save directory. A folder added here needs the
        // same index there.
        FOld = {MeetingReportsDirectory, HTMLviaLANTemp, TempFiles, SaveDirectory};
        FOldSettings = PrintSettings;
        // A meeting of this test's own: what a PC without a printer is told goes by the meeting.
        SaveDirectory = Path("Meeting");
        // The folder is only named, not created. Opening a job has to make it, which
        // ADestinationThatCannotBeMadeLeavesTheOthers relies on when it deletes the folder before
        // every case.
        MeetingReportsDirectory = Path("Reports");
        HTMLviaLANTemp = Path("LAN work");
        TempFiles = Path("Temporary Files");
    }
    void TearDown() override
    {
        MeetingReportsDirectory = FOld[0];
        HTMLviaLANTemp = FOld[1];
        TempFiles = FOld[2];
        SaveDirectory = FOld[3];
        SetPrintSettings(FOldSettings);
        TDataAreaTest::TearDown();
    }

    QString Report(const QString& Name) const { return QDir(MeetingReportsDirectory).filePath(Name); }
    // Latin-1 turns each byte into exactly one character, so no byte of the file is lost or merged
    // before the markup is searched.
    QString Text(const QString& FileName) const { return QString::fromLatin1(ReadFileBytes(FileName)); }
    // Only error dialogs count here, so a test that must prove complete silence looks at
    // Dialogs.Requests() instead.
    QStringList Errors() const { return DialogTexts(TDialogKind::Error); }

    // A small table report: a heading, then two rows of two cells.
    static void PrintTable(TPrintSystem& Job)
    {
        Job.Print(PRINT_CONTINUE, u'H', QStringLiteral("Results"), false, PRINT_AS_IS);
        Job.Print(PRINT_NEW_LINE, u'D', QString(), false, PRINT_AS_IS);
        // The start code carries the first cell itself and the row code does the same for the
        // second row. Pos and Name make row one, 1 and Smith, J row two, which gives the two TR
        // and four TD counted in the HTML.
        Job.Print(PRINT_TABLE_START, u'D', QStringLiteral("Pos"), false, PRINT_AS_IS);
        Job.Print(PRINT_TABLE_CELL, u'D', QStringLiteral("Name"), false, PRINT_AS_IS);
        Job.Print(PRINT_NEW_LINE, u'D', QString(), false, PRINT_AS_IS);
        Job.Print(PRINT_TABLE_ROW, u'D', QStringLiteral("1"), false, PRINT_AS_IS);
        // The comma in the name forces quotes in the CSV file, and the change from font D to B
        // makes the bold span in the HTML file visible.
        Job.Print(PRINT_TABLE_CELL, u'B', QStringLiteral("Smith, J"), false, PRINT_AS_IS);
        Job.Print(PRINT_NEW_LINE, u'D', QString(), false, PRINT_AS_IS);
        Job.Print(PRINT_TABLE_END, u' ', QString(), false, PRINT_AS_IS);
    }

    // A member rather than a local, so its scope covers SetUp, the test body and TearDown; gtest
    // builds a fresh fixture object for each test.
    TScopedRealPrintSystem FReal;

private:
    QStringList FOld;
    TPrintSettings FOldSettings;
};

TEST_F(PrintJobTest, NoneOpensNoJobAndSaysNothing)
{
    // A null job is a normal answer when no destination is chosen, so callers must test for it.
    // Letters made only of blanks count as no destination, just like N.
    EXPECT_EQ(PrintSystemCreate(QStringLiteral("Report"), QStringLiteral("N"), QStringLiteral("Report"), false), nullptr);
    EXPECT_EQ(PrintSystemCreate(QStringLiteral("Report"), QStringLiteral("  "), QStringLiteral("Report"), false), nullptr);
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

TEST_F(PrintJobTest, ATableReportReachesTextHtmlCsvAndForumFiles)
{
    // Four letters give four files that share one base name. The title's space, colon and slash
    // are replaced, and the colon with its following space yields a single underscore: "Race
    // Results: Heat 1/2" becomes Race_Results_Heat_1_2.
    auto Job = PrintSystemCreate(QStringLiteral("Race Results: Heat 1/2"), QStringLiteral("DHCF"),
                                 QStringLiteral("Race Results: Heat 1/2"), false);
    ASSERT_NE(Job, nullptr);
    PrintTable(*Job);
    Job->PrinterClose(true);
    Job.reset();

    const QString Name = QStringLiteral("Race_Results_Heat_1_2");
    // Plain text: the texts of a line run together.
    const QStringList Prn = ReadCrLfLines(Report(Name + ".prn"));
    EXPECT_TRUE(Prn.contains(QStringLiteral("PosName"))) << Prn.join('|').toStdString();
    EXPECT_TRUE(Prn.contains(QStringLiteral("1Smith, J"))) << Prn.join('|').toStdString();

    // HTML: one table, one row a row, the span of the cell's font opened in each cell.
    const QString Html = Text(Report(Name + ".html"));
    EXPECT_EQ(Html.count(QStringLiteral("<TABLE")), 1);
    EXPECT_EQ(Html.count(QStringLiteral("<TR>")), 2);
    EXPECT_EQ(Html.count(QStringLiteral("<TD>")), 4);
    EXPECT_TRUE(Html.contains(QStringLiteral("<SPAN CLASS=\"DefaultFont\">Name")));
    // Font D maps to the class DefaultFont with no style, font B to the class Small with bold
    // added inline.
    EXPECT_TRUE(Html.contains(QStringLiteral("<SPAN CLASS=\"Small\" STYLE=\"font-weight:bold\">Smith, J")));
    EXPECT_TRUE(Html.trimmed().endsWith(QStringLiteral("</HTML>")));
    QProcess Lint;
    Lint.start(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), Report(Name + ".html")});
    // waitForFinished returns false when the program could not start, so a machine without xmllint
    // fails this test instead of skipping it.
    ASSERT_TRUE(Lint.waitForFinished());
    EXPECT_EQ(Lint.exitCode(), 0);
    // The parser's complaints go to standard error, so even a warning that leaves the exit code at
    // 0 fails here.
    EXPECT_EQ(Lint.readAllStandardError(), QByteArray());

    // CSV, as Python's reader sees it.
    const QStringList Csv = ReadCrLfLines(Report(Name + ".csv"));
    EXPECT_TRUE(Csv.contains(QStringLiteral("1,\"Smith, J\""))) << Csv.join('|').toStdString();
    QProcess Python;
    // Prints the number of fields before the fields themselves. With proper quoting the row reads
    // "2 1|Smith, J"; without the quotes the comma in the name would split it into three fields.
    // The newline='' leaves line endings to the csv module.
    Python.start(SystemPython, {QStringLiteral("-c"),
                                QStringLiteral("import csv,sys\nfor r in csv.reader(open(sys.argv[1], newline='')):\n"
                                               "  print(len(r), '|'.join(r))"),
                                Report(Name + ".csv")});
    ASSERT_TRUE(Python.waitForFinished());
    EXPECT_TRUE(QString::fromUtf8(Python.readAllStandardOutput()).contains(QStringLiteral("2 1|Smith, J")));

    // Forum: between "[code]" and "[/code]", every tag closed.
    const QStringList Forum = ReadCrLfLines(Report(Name + ".forum"));
    // Stops here on an empty file, because first() may not be called on an empty list.
    ASSERT_FALSE(Forum.isEmpty());
    EXPECT_EQ(Forum.first(), QStringLiteral("[code]"));
    const QString All = Forum.join('\n');
    EXPECT_TRUE(All.trimmed().endsWith(QStringLiteral("[/code]")));
    // A tag may open with a value, as in [size=1], or without one, as in [b], so both forms are
    // added up and compared with the closing tags. This proves equal counts, not correct nesting.
    for (const QString& Tag : {QStringLiteral("b"), QStringLiteral("size"), QStringLiteral("color")})
        EXPECT_EQ(All.count(QStringLiteral("[") + Tag + QStringLiteral("=")) + All.count(QStringLiteral("[") + Tag + QStringLiteral("]")),
                  All.count(QStringLiteral("[/") + Tag + QStringLiteral("]")))
            << Tag.toStdString();
}

TEST_F(PrintJobTest, CsvFieldsAreQuotedWhenTheyMustBe)
{
    auto Job = PrintSystemCreate(QStringLiteral("Fields"), QStringLiteral("C"), QStringLiteral("Fields"), false);
    ASSERT_NE(Job, nullptr);
    // Each continued item becomes a field of its own. Commas, blanks and double quotes make a
    // field quoted, with inner quotes doubled, while a tab does not. The empty item still counts
    // as a field and leaves the comma at the end of the line.
    for (const char* Field : {"Pos", "Smith, J", "two words", "say \"hi\"", "tab\there", ""})
        Job->Print(PRINT_CONTINUE, u'D', QString::fromLatin1(Field), false, PRINT_AS_IS);
    Job->Print(PRINT_NEW_LINE, u'D', QString(), false, PRINT_AS_IS);
    Job->Print(PRINT_CONTINUE, u'D', QStringLiteral("last"), false, PRINT_AS_IS);
    Job->PrinterClose(true);
    // The empty first entry is the line a job begins with, before any item of the report. The new
    // line with empty text adds no field, so "last" stands alone in its row.
    EXPECT_EQ(ReadCrLfLines(Report("Fields.csv")),
              (QStringList{"", "Pos,\"Smith, J\",\"two words\",\"say \"\"hi\"\"\",\"tab\there\",", "last"}));
}

// Names come in from online entries: none may reach a spreadsheet as a formula, and Python's
// reader gets each back whole behind the apostrophe.
TEST_F(PrintJobTest, CsvCellsNeverStartAFormula)
{
    // A leading =, +, - or @ gets an apostrophe unless the whole field is a plain number: -2+3 is
    // changed, -5 and +3.5 are not. The minus inside "Ann -Lee" is harmless because it is not the
    // first character. "=1,2" needs both the apostrophe and the quotes for its comma.
    const QStringList Hostile{"=HYPERLINK(\"http://x\",\"y\")", "+1+2", "-2+3", "@SUM(A1)", "=1,2", "Ann -Lee", "-5", "+3.5"};
    auto Job = PrintSystemCreate(QStringLiteral("Formulas"), QStringLiteral("C"), QStringLiteral("Formulas"), false);
    ASSERT_NE(Job, nullptr);
    for (const QString& Field : Hostile)
        Job->Print(PRINT_CONTINUE, u'D', Field, false, PRINT_AS_IS);
    Job->PrinterClose(true);
    Job.reset();
    QProcess Python;
    Python.start(SystemPython, {QStringLiteral("-c"),
                                QStringLiteral("import csv,sys\nfor r in csv.reader(open(sys.argv[1], newline='')):\n"
                                               "  print('\\n'.join(r))"),
                                Report(QStringLiteral("Formulas.csv"))});
    ASSERT_TRUE(Python.waitForFinished());
    // Dropping empty parts removes the blank line that comes from the empty opening row as well as
    // the one after the last line break, so only the eight cells remain to be compared.
    const QStringList Cells = QString::fromUtf8(Python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList Want{"'=HYPERLINK(\"http://x\",\"y\")", "'+1+2", "'-2+3", "'@SUM(A1)", "'=1,2", "Ann -Lee", "-5", "+3.5"};
    EXPECT_EQ(Cells, Want);
}

TEST_F(PrintJobTest, ForumSizesFollowTheDefaultFont)
{
    const struct {
        int Points;
        QChar Font;
        const char* Opened;
    } Cases[] = {
        {9, u'D', "[size=1][color=#000000]"}, {10, u'D', "[size=2][color=#000000]"}, {12, u'D', "[size=3][color=#000000]"},
        {9, u'B', "[size=1][b]"},             {9, u'I', "[size=2][b]"},              {9, u'S', "[size=1]"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Opened);
        TPrintSettings Settings = PrintSettingsSnapshot();
        Settings.FontDefault.Size = Case.Points;
        // Colour 0 is what appears as #000000 in the expected tags. With the style cleared, a [b]
        // can come only from the font letter and not from the default font.
        Settings.FontDefault.Color = 0;
        Settings.FontDefault.Style = fsNone;
        SetPrintSettings(Settings);
        auto Job = PrintSystemCreate(QStringLiteral("Forum"), QStringLiteral("F"), QStringLiteral("Forum"), false);
        ASSERT_NE(Job, nullptr);
        Job->Print(PRINT_CONTINUE, Case.Font, QStringLiteral("X"), false, PRINT_AS_IS);
        Job->PrinterClose(true);
        // Joining with a line feed keeps the line breaks searchable. For font D the text is
        // expected on the line after the tags, for the other fonts directly behind them.
        const QString All = ReadCrLfLines(Report("Forum.forum")).join('\n');
        // Font D is already set by the line that opens every job.
        EXPECT_TRUE(All.contains(QString::fromLatin1(Case.Opened) + (Case.Font == u'D' ? "\nX" : "X"))) << All.toStdString();
        EXPECT_FALSE(All.contains(QStringLiteral("SPAN")));
        EXPECT_EQ(All.count(QStringLiteral("[b]")), All.count(QStringLiteral("[/b]")));
        EXPECT_EQ(All.count(QStringLiteral("[size=")), All.count(QStringLiteral("[/size]")));
    }
}

TEST_F(PrintJobTest, AJobKeepsTheSettingsItOpenedWith)
{
    TPrintSettings Settings = PrintSettingsSnapshot();
    Settings.FontDefault.Size = 9;
    Settings.FontDefault.Color = 0;
    Settings.FontDefault.Style = fsNone;
    Settings.HTMLTableBorders = 0;
    Settings.HTMLEndBodyText = QStringLiteral("<P>before</P>");
    SetPrintSettings(Settings);
    auto Job = PrintSystemCreate(QStringLiteral("Kept"), QStringLiteral("FH"), QStringLiteral("Kept"), false);
    ASSERT_NE(Job, nullptr);
    // Applied while the report runs: the job goes on with what it began with.
    Settings.FontDefault.Size = 12;
    Settings.HTMLTableBorders = 3;
    Settings.HTMLEndBodyText = QStringLiteral("<P>after</P>");
    SetPrintSettings(Settings);
    Job->Print(PRINT_CONTINUE, u'I', QStringLiteral("Top"), false, PRINT_AS_IS);
    Job->Print(PRINT_NEW_LINE, u'D', QStringLiteral("Row"), false, PRINT_AS_IS);
    // The table starts after the change too, so BORDER="0" proves that the border comes from the
    // job's own copy and not from the 3 now in force.
    Job->Print(PRINT_TABLE_START, u'D', QStringLiteral("Cell"), false, PRINT_AS_IS);
    Job->Print(PRINT_TABLE_END, u' ', QString(), false, PRINT_AS_IS);
    Job->PrinterClose(true);
    const QString Forum = ReadCrLfLines(Report("Kept.forum")).join('\n');
    EXPECT_TRUE(Forum.contains(QStringLiteral("[size=1][color=#000000]\nRow"))) << Forum.toStdString();
    EXPECT_FALSE(Forum.contains(QStringLiteral("[size=3]")));
    const QString Html = Text(Report("Kept.html"));
    EXPECT_TRUE(Html.contains(QStringLiteral("BORDER=\"0\""))) << Html.toStdString();
    EXPECT_TRUE(Html.contains(QStringLiteral("<P>before</P>")));
    EXPECT_FALSE(Html.contains(QStringLiteral("<P>after</P>")));
}

TEST_F(PrintJobTest, ForumColumnsLineUpAtTheirMarkers)
{
    auto Job = PrintSystemCreate(QStringLiteral("Columns"), QStringLiteral("F"), QStringLiteral("Columns"), false);
    ASSERT_NE(Job, nullptr);
    // The padding of a line depends on lines printed after it: A is filled up to the width of
    // "Long", which comes later. Counted from 0, the texts 1 and 22 start at 4, and x and y both
    // start at 7, leaving a blank after 22.
    Job->Print(PRINT_NEW_LINE, u' ', QStringLiteral("A***END***1***END***x"), false, PRINT_AS_IS);
    Job->Print(PRINT_NEW_LINE, u' ', QStringLiteral("Long***END***22***END***y"), false, PRINT_AS_IS);
    Job->Print(PRINT_NEW_LINE, u' ', QString(), false, PRINT_AS_IS);
    Job->PrinterClose(true);
    const QStringList Lines = ReadCrLfLines(Report("Columns.forum"));
    // Each column starts after the widest text before it in any line.
    EXPECT_TRUE(Lines.contains(QStringLiteral("A   1  x"))) << Lines.join('|').toStdString();
    EXPECT_TRUE(Lines.contains(QStringLiteral("Long22 y"))) << Lines.join('|').toStdString();
}

TEST_F(PrintJobTest, DataIsEscapedInHtmlWhileMarkupStands)
{
    auto Job = PrintSystemCreate(QStringLiteral("Drivers"), QStringLiteral("H"), QStringLiteral("Drivers"), false);
    ASSERT_NE(Job, nullptr);
    // Print treats its text as data and escapes it for HTML. PrintMarkup passes its text through
    // unchanged, so it is meant for tags built by the program and not for names or other entered
    // text.
    Job->Print(PRINT_NEW_LINE, u'D', QStringLiteral("<b>X</b>"), false, PRINT_AS_IS);
    Job->PrintMarkup(PRINT_NEW_LINE, u'D', QStringLiteral("<A HREF=\"index.html\">Index</A>"), false, PRINT_AS_IS);
    Job->PrinterClose(true);
    const QString Html = Text(Report("Drivers.html"));
    EXPECT_TRUE(Html.contains(QStringLiteral("&lt;b&gt;X&lt;/b&gt;")));
    EXPECT_FALSE(Html.contains(QStringLiteral("<b>X")));
    EXPECT_TRUE(Html.contains(QStringLiteral("<A HREF=\"index.html\">Index</A>")));
}

TEST_F(PrintJobTest, FileNamesNeverMakeFolders)
{
    // An absolute path into a folder that exists keeps its folder, and only the last part is
    // turned into a file name: "Heat 1" becomes Heat_1.prn.
    const QString Elsewhere = Path("Elsewhere/Heat 1");
    QDir().mkpath(Path("Elsewhere"));
    // A slash inside a title must not split it into folders, so 1/10 becomes 1_10 and "../x"
    // becomes _x, both in the reports folder. The last case is absolute but climbs through "..":
    // its whole text is flattened into one name there. That name contains the test's own path, so
    // it is computed instead of written out.
    const struct {
        QString FileName;
        QString Written;
    } Cases[] = {
        {QStringLiteral("Print Qualifying Lists 1/10 Touring"), Report("Print_Qualifying_Lists_1_10_Touring.prn")},
        {QStringLiteral("../x"), Report("_x.prn")},
        {QStringLiteral("Heat:1"), Report("Heat_1.prn")},
        {Elsewhere, Path("Elsewhere/Heat_1.prn")},
        {Path("Elsewhere/../y"), Report(ConvertTitleToFileName(Path("Elsewhere/../y")) + ".prn")},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.FileName.toStdString());
        auto Job = PrintSystemCreate(QStringLiteral("Title"), QStringLiteral("D"), Case.FileName, false);
        ASSERT_NE(Job, nullptr);
        // The final name is known as soon as the job is open, before anything is printed. Closing
        // then writes the file even though this job received no items.
        EXPECT_EQ(Job->OutputFilename, Case.Written);
        Job->PrinterClose(true);
        EXPECT_TRUE(QFile::exists(Case.Written));
    }
    // The reports folder must hold no subfolder after all the cases, which would catch a slash
    // that got through in any of them.
    EXPECT_EQ(QDir(MeetingReportsDirectory).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(PrintJobTest, TheLocalNetworkCopyIsAddedOnce)
{
    {
        // The last argument asks for the network copy. It becomes a child job with letter L, which
        // writes HTML into the LAN folder while the D job writes its text file to the reports
        // folder.
        auto Job = PrintSystemCreate(QStringLiteral("Grid"), QStringLiteral("D"), QStringLiteral("Grid"), true);
        ASSERT_NE(Job, nullptr);
        ASSERT_NE(Job->Child(), nullptr);
        EXPECT_EQ(Job->Child()->PrinterDestination, u'L');
        EXPECT_EQ(Job->Child()->Child(), nullptr);
        Job->Print(PRINT_NEW_LINE, u'D', QStringLiteral("Row"), false, PRINT_AS_IS);
        Job->PrinterClose(true);
        EXPECT_TRUE(QFile::exists(Report("Grid.prn")));
        EXPECT_TRUE(Text(QDir(HTMLviaLANTemp).filePath("Grid.html")).contains(QStringLiteral("Row")));
    }
    // L is already among the letters, so the request for a copy must not add a second one. Both
    // orders are tried, because L is the child in one chain and the head in the other.
    for (const QString& Letters : {QStringLiteral("DL"), QStringLiteral("LD")}) {
        auto Job = PrintSystemCreate(QStringLiteral("Grid"), Letters, QStringLiteral("Grid"), true);
        ASSERT_NE(Job, nullptr);
        ASSERT_NE(Job->Child(), nullptr);
        EXPECT_EQ(Job->Child()->Child(), nullptr) << Letters.toStdString();
        Job->PrinterClose(true);
    }
    // Without a file name the text report still opens, but the network copy is refused with an
    // error. The job is a temporary that is destroyed at the end of this expression without being
    // closed.
    EXPECT_EQ(PrintSystemCreate(QStringLiteral("Grid"), QStringLiteral("D"), QString(), true)->Child(), nullptr);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("HTML via LAN output is not supported for this report:\r\nGrid")});
}

TEST_F(PrintJobTest, BadRequestsOpenNoJob)
{
    // HTML needs a file name from the caller. As H is the only letter, nothing is left to open, so
    // the user gets an error dialog and the caller a null job.
    EXPECT_EQ(PrintSystemCreate(QStringLiteral("Heat"), QStringLiteral("H"), QString(), false), nullptr);
    // The reports folder cannot be made under a file.
    WriteFileBytes(Path("Blocked"), "x");
    MeetingReportsDirectory = Path("Blocked/Reports");
    EXPECT_EQ(PrintSystemCreate(QStringLiteral("Heat"), QStringLiteral("D"), QStringLiteral("Heat"), false), nullptr);
    // A folder where the file should be.
    MeetingReportsDirectory = Path("Reports");
    // A folder already named Heat.prn makes opening the file of that name fail although the
    // reports folder itself is fine.
    QDir().mkpath(Report("Heat.prn"));
    EXPECT_EQ(PrintSystemCreate(QStringLiteral("Heat"), QStringLiteral("D"), QStringLiteral("Heat"), false), nullptr);
    // No printers at all.
    const TScopedSeam NoPrinters(PrinterNamesSource, std::function<QStringList()>([] { return QStringList(); }));
    // P and 2 both need a printer, yet together they raise one dialog, which keeps the total at
    // four.
    EXPECT_EQ(PrintSystemCreate(QStringLiteral("Heat"), QStringLiteral("P2"), QStringLiteral("Heat"), false), nullptr);
    const QStringList Texts = Errors();
    // The texts are read by index below, in the order the four requests were made, so a wrong
    // count has to stop the test first.
    ASSERT_EQ(Texts.size(), 4);
    EXPECT_EQ(Texts[0], QStringLiteral("HTML output is not supported for this report:\r\nHeat"));
    EXPECT_EQ(Texts[1], QStringLiteral("Unable to create printer spool directory: ") + Path("Blocked/Reports"));
    // Only the start is compared; the text after the line break is left open.
    EXPECT_TRUE(Texts[2].startsWith(QStringLiteral("Unable to open printer spool file: ") + Report("Heat.prn") + "\r\n"));
    EXPECT_EQ(Texts[3], QStringLiteral("No printers found\r\nChoose another destination with Hardware > Output... "
                                       "or the Output button of the tool bar."));
    // The lock was let go each time: another thread may open a job.
    std::thread Other([] { EXPECT_TRUE(PrintJobCriticalSection.try_lock()); PrintJobCriticalSection.unlock(); });
    // The join is required, since destroying a joinable std::thread ends the program. The attempt
    // runs on a second thread because a recursive lock could be taken again by the thread that
    // still holds it.
    Other.join();
}

// What one destination cannot make is left out with one status line; the others are made.
TEST_F(PrintJobTest, ADestinationThatCannotBeMadeLeavesTheOthers)
{
    QStringList Status;
    const TScopedSeam Hook(PrintSystemStatusHook, TPrintStatusHook([&](const QString& Text, const QString&) {
                               // The jobs' own progress lines start with the title.
                               if (!Text.startsWith(QStringLiteral("Track Records")))
                                   Status << Text;
                           }));
    const TScopedSeam NoPrinters(PrinterNamesSource, std::function<QStringList()>([] { return QStringList(); }));
    // Named tells whether a file name is passed. Without one HTML is dropped, while text and PDF
    // take their names from the title. HDH drops HTML twice but reports it once. With PQD other
    // outputs remain, so the line says "not printed on paper"; with 2HP nothing remains, so it
    // says "not printed" and no job is returned.
    const struct {
        const char* Letters;
        bool Named;
        QStringList Made, Said;
    } Cases[] = {
        {"DQH", false, {"Track Records.prn", "Track Records.pdf"},
         {"HTML output is not supported for this report, left out: Track Records"}},
        {"HDH", false, {"Track Records.prn"}, {"HTML output is not supported for this report, left out: Track Records"}},
        {"SQ", true, {"Track Records.pdf"}, {}},
        {"PQD", true, {"Track Records.pdf", "Track Records.prn"}, {"No printers found, not printed on paper: Track Records"}},
        {"2HP", false, {}, {"HTML output is not supported for this report, left out: Track Records",
                            "No printers found, not printed: Track Records"}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Letters);
        Status.clear();
        // Files left by the previous case would otherwise be counted in this one.
        QDir(MeetingReportsDirectory).removeRecursively();
        auto Job = PrintSystemCreate(QStringLiteral("Track Records"), QString::fromLatin1(Case.Letters),
                                     Case.Named ? QStringLiteral("Track Records") : QString(), false);
        if (Case.Made.isEmpty()) {
            EXPECT_EQ(Job, nullptr);
            EXPECT_EQ(Status, Case.Said);
            continue;
        }
        ASSERT_NE(Job, nullptr);
        PrintTable(*Job);
        Job->PrinterClose(false);
        Job.reset();
        // Underscores are turned back into blanks below and both lists are sorted, so
        // Track_Records.prn matches the wanted "Track Records.prn" and the order of writing does
        // not matter.
        QStringList Files = QDir(MeetingReportsDirectory).entryList(QDir::Files);
        QStringList Want = Case.Made;
        for (QString& F : Files)
            F.replace(QLatin1Char('_'), QLatin1Char(' '));
        Files.sort();
        Want.sort();
        EXPECT_EQ(Files, Want);
        EXPECT_EQ(Status, Case.Said);
    }
    // The first job without its paper says where to choose another destination; the later ones
    // only on the status line.
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("No printers found\r\nChoose another destination with Hardware > Output... "
                                                   "or the Output button of the tool bar.")});
}

// After every race a printout on paper: a PC without a printer tells it once a meeting, then
// on the status line only; a new meeting tells it once again.
TEST_F(PrintJobTest, NoPrinterIsToldOnceAMeetingThenOnTheStatusLine)
{
    QStringList Status;
    const TScopedSeam Hook(PrintSystemStatusHook, TPrintStatusHook([&](const QString& Text, const QString&) {
                               if (Text.startsWith(QStringLiteral("No printers")))
                                   Status << Text;
                           }));
    const TScopedSeam NoPrinters(PrinterNamesSource, std::function<QStringList()>([] { return QStringList(); }));
    const QString Told = QStringLiteral("No printers found\r\nChoose another destination with Hardware > Output... "
                                        "or the Output button of the tool bar.");
    // Heat 1 raises the dialog; Heat 2 and Heat 3 add one status line each. All three return null,
    // as paper was their only destination.
    for (const char* Race : {"Heat 1", "Heat 2", "Heat 3"})
        EXPECT_EQ(PrintSystemCreate(QString::fromLatin1(Race), QStringLiteral("P"), QString::fromLatin1(Race), false), nullptr);
    EXPECT_EQ(Errors(), QStringList{Told});
    EXPECT_EQ(Status, (QStringList{QStringLiteral("No printers found, not printed: Heat 2"),
                                   QStringLiteral("No printers found, not printed: Heat 3")}));
    // The meeting is recognised by SaveDirectory, so changing that value alone brings the dialog
    // back, even for a race name already used.
    SaveDirectory = Path("Next Meeting");
    EXPECT_EQ(PrintSystemCreate(QStringLiteral("Heat 1"), QStringLiteral("P"), QStringLiteral("Heat 1"), false), nullptr);
    EXPECT_EQ(Errors(), (QStringList{Told, Told}));
}

TEST_F(PrintJobTest, AbortLeavesNoFilesBehind)
{
    auto Job = PrintSystemCreate(QStringLiteral("Heat"), QStringLiteral("DH"), QStringLiteral("Heat"), false);
    ASSERT_NE(Job, nullptr);
    Job->Print(PRINT_NEW_LINE, u'D', QStringLiteral("half"), false, PRINT_AS_IS);
    // Closing after an abort is allowed and must not bring the files back, so a caller can close
    // in the same way whether or not the report was completed.
    Job->PrinterAbort();
    Job->PrinterClose(true);
    EXPECT_FALSE(QFile::exists(Report("Heat.prn")));
    EXPECT_FALSE(QFile::exists(Report("Heat.html")));
}

TEST_F(PrintJobTest, AbortedChainWritesNothingAndIsFreedWhole)
{
    auto Job = PrintSystemCreate(QStringLiteral("Heat"), QStringLiteral("DHC"), QStringLiteral("Heat"), false);
    ASSERT_NE(Job, nullptr);
    int Jobs = 0;
    int Freed = 0;
    // Follows Child() from the head and listens to the destroyed signal of every link, so the
    // count at the end shows whether the whole chain was freed and not just its first job.
    for (TPrintSystem* Link = Job.get(); Link; Link = Link->Child()) {
        ++Jobs;
        QObject::connect(Link, &QObject::destroyed, [&Freed] { ++Freed; });
    }
    EXPECT_EQ(Jobs, 3);
    Job->Print(PRINT_NEW_LINE, u'D', QStringLiteral("half"), false, PRINT_AS_IS);
    Job->Print(1, u'D', QStringLiteral("Smith, J"), false, PRINT_AS_IS);
    // A report stands under its name only once it is whole.
    for (const char* Name : {"Heat.prn", "Heat.html", "Heat.csv"})
        ASSERT_FALSE(QFile::exists(Report(Name))) << "begun: " << Name;
    Job->PrinterAbort();
    Job->PrinterClose(true);
    for (const char* Name : {"Heat.prn", "Heat.html", "Heat.csv"})
        EXPECT_FALSE(QFile::exists(Report(Name))) << Name;
    // The explicit reset frees the chain while the counter can still be read. The test owns only
    // the head, so reaching 3 means each job takes its child with it.
    Job.reset();
    EXPECT_EQ(Freed, 3);
}

TEST_F(PrintJobTest, ItemsReachTheChainAndAreStoredForTheCanvas)
{
    const TScopedSeam Printers(PrinterNamesSource, std::function<QStringList()>([] { return QStringList{"Office"}; }));
    auto Job = PrintSystemCreate(QStringLiteral("Heat"), QStringLiteral("SD"), QStringLiteral("Heat"), false);
    ASSERT_NE(Job, nullptr);
    // A stored item is font, position and text joined by the separator. The next item has a blank
    // font and continues the line, so it is appended to this one: H, 5, "Alice Brown". The third
    // names font D and therefore starts an entry of its own.
    Job->Print(5, u'H', QStringLiteral("Alice"), false, PRINT_AS_IS);
    Job->Print(PRINT_CONTINUE, u' ', QStringLiteral(" Brown"), false, PRINT_AS_IS);
    // The true flag keeps an item in the first job only: it is stored for the screen but does not
    // reach the text file further down the chain.
    Job->Print(PRINT_CONTINUE, u'D', QStringLiteral("screen only"), true, PRINT_AS_IS);
    const QString Sep(PrintItemSeparator);
    ASSERT_GE(Job->PrinterData().size(), 2);
    // Only the last two entries are compared, whatever the job stored when it opened; the size
    // check before it keeps the start index from going negative.
    EXPECT_EQ(Job->PrinterData().mid(Job->PrinterData().size() - 2),
              (QStringList{"H" + Sep + "5" + Sep + "Alice Brown", "D" + Sep + "998" + Sep + "screen only"}));
    Job->PrinterClose(true);
    const QString Prn = ReadCrLfLines(Report("Heat.prn")).join('|');
    EXPECT_TRUE(Prn.contains(QStringLiteral("Alice Brown")));
    EXPECT_FALSE(Prn.contains(QStringLiteral("screen only")));
}

TEST_F(PrintJobTest, AMissingSecondPrinterStillClosesTheChain)
{
    const TScopedSeam Printers(PrinterNamesSource, std::function<QStringList()>([] { return QStringList{"Office"}; }));
    TPrintSettings Settings = PrintSettingsSnapshot();
    // "Gone" is not in the printer list, which holds only "Office". Because the list is not empty,
    // the job still opens and the missing printer costs one error dialog.
    Settings.SecondPrinter = QStringLiteral("Gone");
    SetPrintSettings(Settings);
    auto Job = PrintSystemCreate(QStringLiteral("Heat"), QStringLiteral("2D"), QStringLiteral("Heat"), false);
    ASSERT_NE(Job, nullptr);
    Job->Print(PRINT_NEW_LINE, u'D', QStringLiteral("row"), false, PRINT_AS_IS);
    // The failure of the first link must not stop the close from reaching the D job, or its text
    // file would never appear under its name.
    Job->PrinterClose(true);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Cannot access printer: Gone")});
    EXPECT_TRUE(ReadCrLfLines(Report("Heat.prn")).contains(QStringLiteral("row")));
}

TEST_F(PrintJobTest, AskedLettersAndTheRefreshOfTheFirstPage)
{
    // The hook receives the letters by reference and overwrites them. Both lambda and test share
    // this variable, so changing it later changes the next answer.
    QString Answer = QStringLiteral("?");
    const TScopedSeam Ask(PrintSystemAskDestinationHook, TPrintAskDestinationHook([&](QString& Letters) { Letters = Answer; }));
    // Cancelled: the letters still say "ask", and nothing is printed.
    EXPECT_EQ(PrintSystemCreate(QStringLiteral("Heat"), QStringLiteral("?"), QStringLiteral("Heat"), false), nullptr);
    Answer = QStringLiteral("HL?");
    // The 30 is the refresh interval and goes only into the page of the first job: Heat.html in
    // the reports folder carries it, the network copy does not.
    auto Job = PrintSystemCreate(QStringLiteral("Heat"), QStringLiteral("?"), QStringLiteral("Heat"), false, 30);
    ASSERT_NE(Job, nullptr);
    ASSERT_NE(Job->Child(), nullptr);
    EXPECT_EQ(Job->Child()->Child(), nullptr) << "a remaining \"?\" opens nothing";
    Job->PrinterClose(true);
    EXPECT_TRUE(Text(Report("Heat.html")).contains(QStringLiteral("content=\"30\"")));
    EXPECT_FALSE(Text(QDir(HTMLviaLANTemp).filePath("Heat.html")).contains(QStringLiteral("refresh")));
}

TEST_F(PrintJobTest, HooksSeeTheHeadingAndEveryClose)
{
    QStringList Seen;
    // Records letter, heading text and band number for each job, so the order of the chain and the
    // passing on of the last create argument, 3, can be checked together.
    const TScopedSeam Heading(PrintSystemHeadingHook, TPrintHeadingHook([&](TPrintSystem& Job, const QString& Text, uint16_t Band) {
        Seen << QString(Job.PrinterDestination) + ":" + Text + ":" + QString::number(Band);
    }));
    const TScopedSeam Closed(PrintSystemCloseHook, TPrintCloseHook([&](TPrintSystem& Job) { Seen << "closed " + QString(Job.PrinterDestination); }));
    auto Job = PrintSystemCreate(QStringLiteral("Heat"), QStringLiteral("DC"), QStringLiteral("Heat"), false, 0, false, QString(), 3);
    ASSERT_NE(Job, nullptr);
    Job->PrinterClose(true);
    // The title reaches the hook with a prefix in front. Both headings come before the first
    // close, and the closes follow the chain from its head.
    EXPECT_EQ(Seen, (QStringList{"D:Tarvex - Heat:3", "C:Tarvex - Heat:3", "closed D", "closed C"}));
}

}  // namespace
