/*
 * Produces report headings, page links and the index page of the local network folder in temporary
 * folders and reads the files back to check them. A heading is written either straight into a text
 * file or through a print job whose heading hook calls PrintHeading. Folder names, meeting texts
 * and the printout list are globals shared with the print code, so the fixture sets them before
 * each test and puts them back afterwards. Hooks last for a scope and are set before the job is
 * created. Index pages are built in a working folder and then sent to a second one, and the tests
 * look in both.
 */
#include "output/ReportHeading.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvDialogs.h"
#include "kit/tvTextFile.h"
#include "model/DataAreaTest.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "output/HtmlWriter.h"
#include "output/PrintJob.h"
#include "output/PrintSettings.h"
#include "output/WebPublishing.h"
#include "support/RecordingPrintJob.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Tests may change the globals held in FOld freely, since TearDown puts them back. A test that
// changes a further global needs it added to both SetUp and TearDown.
class ReportHeadingTest : public TDataAreaTest {
protected:
    void SetUp() override
    {
        TDataAreaTest::SetUp();
        // The order here is the index TearDown uses, from 0 for MeetingReportsDirectory to 5 for
        // IndexFile. The old values must be taken before the assignments below overwrite them.
        FOld = {MeetingReportsDirectory, HTMLviaLANTemp, MeetingDescription, MeetingDateText, HTMLviaLANFolder, IndexFile};
        MeetingReportsDirectory = Path("Reports");
        HTMLviaLANTemp = Path("LAN work");
        HTMLviaLANFolder = Path("LAN");
        QDir().mkpath(HTMLviaLANTemp);
        QDir().mkpath(HTMLviaLANFolder);
        // Without an extension: the links expected in the pages read index.html.
        IndexFile = QStringLiteral("index");
        MeetingDescription = QStringLiteral("Summer Club Meeting");
        // Time first, then day, month and year. The heading drops the time and spells out the
        // rest, so this one becomes "Sunday, 14 June 2026".
        MeetingDateText = QStringLiteral("09:30 14/06/2026");
    }
    void TearDown() override
    {
        // A list left behind would carry the neighbours and position of one test into the jobs of
        // the next.
        PrintoutList.reset();
        PrintoutListPos = 0;
        WebFilesIndexWanted = false;
        MeetingReportsDirectory = FOld[0];
        HTMLviaLANTemp = FOld[1];
        MeetingDescription = FOld[2];
        MeetingDateText = FOld[3];
        HTMLviaLANFolder = FOld[4];
        IndexFile = FOld[5];
        TDataAreaTest::TearDown();
    }
    // Returns the lines of a file that holds nothing but the heading. The file is closed before it
    // is read, so that all lines have reached the disk. Calls in one test reuse the same name, and
    // the line counts expected below rely on each call starting the file anew.
    QStringList FileHeading(const QString& Mode, uint16_t Index, const QString& Heading)
    {
        const QString Name = Path("heading.txt");
        TTextFile File;
        File.OpenWrite(Name);
        PrintHeading(&File, Mode, Index, Heading);
        File.Close();
        return ReadCrLfLines(Name);
    }
    // The text of the job Letters's file after the heading hook ran with Mode.
    QString JobText(const QString& Letters, const QString& Title, const QString& Mode = QStringLiteral("P"), uint16_t Band = 0)
    {
        // The hook ignores the number the print system hands it and passes Band instead. It
        // captures Mode and Band by reference, which holds because Hook is a local that ends with
        // this call.
        const TScopedSeam Hook(PrintSystemHeadingHook, TPrintHeadingHook([&](TPrintSystem& Job, const QString& Text, uint16_t) {
                                   PrintHeading(Job, Mode, Band, Text);
                               }));
        auto Job = PrintSystemCreate(Title, Letters, Title, false);
        // With no job the text is empty, so a test that looks for some text fails at its
        // expectation rather than on a null pointer.
        if (!Job)
            return QString();
        // The name is copied while the job is open; the text is read after PrinterClose, when the
        // output is complete.
        const QString File = Job->OutputFilename;
        Job->PrinterClose(true);
        return QString::fromLatin1(ReadFileBytes(File));
    }
    // A path in the working folder, where pages are built, not in HTMLviaLANFolder, where they are
    // sent.
    QString Lan(const QString& Name) const { return QDir(HTMLviaLANTemp).filePath(Name); }
    QStringList Errors() const { return DialogTexts(TDialogKind::Error); }

    // As a member it is in force before SetUp runs and until after TearDown, so jobs of the whole
    // test go through it.
    TScopedRealPrintSystem FReal;

private:
    // The globals as they were before the test, in the order given in SetUp.
    QStringList FOld;
};

TEST_F(ReportHeadingTest, DataFileHeadingsHaveTheirFixedLines)
{
    const QString Program = QStringLiteral("Tarvex Race Management System, Version:2018.2.7");
    // The second line, F[1], is not compared with a fixed text; the W heading below has to repeat
    // it.
    const QStringList F = FileHeading(QStringLiteral("F"), 0, QStringLiteral("Race Results"));
    ASSERT_EQ(F.size(), 4);
    EXPECT_EQ(F[0], Program);
    EXPECT_EQ(F[2], QString());
    EXPECT_EQ(F[3], QStringLiteral("Race Results"));
    // The first colon is the one after "Version", so the text behind it is "2018.2.7". Another
    // colon earlier in the program line would break such readers.
    EXPECT_EQ(F[0].mid(F[0].indexOf(u':') + 1), QStringLiteral("2018.2.7")) << "readers take the version after the colon";
    EXPECT_EQ(FileHeading(QStringLiteral("FX"), 0, QStringLiteral("Race Results")).size(), 2);
    EXPECT_EQ(FileHeading(QStringLiteral("1"), 0, QStringLiteral("Race Results")).size(), 2);
    EXPECT_EQ(FileHeading(QStringLiteral("W"), 0, QStringLiteral("Laps")),
              (QStringList{Program, F[1], "", "Laps", "Summer Club Meeting", ""}));
    // Mode D takes its title from the description at the given index, here 2. mid(2) skips the two
    // lines the other headings also start with.
    DpsDescriptions->SetValue(2, QStringLiteral("Winter Series"));
    EXPECT_EQ(FileHeading(QStringLiteral("D"), 2, QString()).mid(2), (QStringList{"Winter Series", ""}));
    // The description at index 2 is still "Winter Series": an empty meeting description alone
    // drops the title and the blank line after it, leaving two lines of the four.
    MeetingDescription.clear();
    EXPECT_EQ(FileHeading(QStringLiteral("D"), 2, QString()).size(), 2) << "nothing to head the file with";
}

TEST_F(ReportHeadingTest, TheJobHeadingWithAndWithoutMeetingTitleAndDate)
{
    const QString Full = JobText(QStringLiteral("D"), QStringLiteral("Heat 1"));
    EXPECT_TRUE(Full.contains(QStringLiteral("Summer Club Meeting")));
    EXPECT_TRUE(Full.contains(QStringLiteral("Tarvex - Heat 1")));
    EXPECT_TRUE(Full.contains(QStringLiteral("Tarvex Race Management System 2018.2.7")));
    EXPECT_TRUE(Full.contains(QStringLiteral("Sunday, 14 June 2026"))) << Full.toStdString();
    // PN keeps the job title but leaves out the meeting and its date. Looking for "2026" is enough
    // to show the date is gone, as the version 2018.2.7 does not contain it.
    const QString Short = JobText(QStringLiteral("D"), QStringLiteral("Heat 1"), QStringLiteral("PN"));
    EXPECT_TRUE(Short.contains(QStringLiteral("Tarvex - Heat 1")));
    EXPECT_FALSE(Short.contains(QStringLiteral("Summer Club Meeting")));
    EXPECT_FALSE(Short.contains(QStringLiteral("2026")));
    // Without a meeting description, the meeting word of the settings.
    MeetingDescription.clear();
    LivePreferences->DescriptionMeeting = QStringLiteral("Meet");
    EXPECT_TRUE(JobText(QStringLiteral("D"), QStringLiteral("Heat 1")).contains(QStringLiteral("Tarvex Meet")));
}

TEST_F(ReportHeadingTest, HtmlHeadingsEscapeDataAndLinkTheClubSite)
{
    MeetingDescription = QStringLiteral("<b>Club</b> & Co");
    LivePreferences->HTMLHeadingURL = QStringLiteral("www.Club.org");
    const QString Page = JobText(QStringLiteral("H"), QStringLiteral("Heat 1"));
    EXPECT_TRUE(Page.contains(QStringLiteral("&lt;b&gt;Club&lt;/b&gt; &amp; Co")));
    EXPECT_FALSE(Page.contains(QStringLiteral("<b>Club")));
    EXPECT_TRUE(Page.contains(QStringLiteral("Website: <A HREF=\"http://www.Club.org\" TARGET=\"_BLANK\">www.club.org</A>")));
    LivePreferences->HTMLHeadingURL = QStringLiteral("HTTP://club.org");
    EXPECT_TRUE(JobText(QStringLiteral("H"), QStringLiteral("Heat 1")).contains(QStringLiteral("HREF=\"HTTP://club.org\"")));
    // The same heading written straight into a file.
    const QStringList Lines = FileHeading(QStringLiteral("H"), 0, QStringLiteral("Index <1>"));
    EXPECT_TRUE(Lines.join('\n').contains(QStringLiteral("Index &lt;1&gt;")));
    EXPECT_TRUE(Lines.join('\n').contains(QStringLiteral("Website: ")));
    // The search is case-sensitive, so it would find the "Club" of the meeting description but not
    // the "club.org" of the address.
    EXPECT_FALSE(FileHeading(QStringLiteral("h"), 0, QStringLiteral("Index")).join('\n').contains(QStringLiteral("Club")))
        << "h leaves the meeting out";
}

TEST_F(ReportHeadingTest, LocalNetworkPagesLeadBackToTheIndex)
{
    LivePreferences->HTMLviaLANIncludeBackslash = false;
    // The mode is still P, as with the H jobs: the letter of the job makes the heading a page with
    // links, not the mode.
    const QString Page = JobText(QStringLiteral("L"), QStringLiteral("Heat 1"));
    EXPECT_TRUE(Page.contains(QStringLiteral("<A HREF=\"index.html\">Return to Index</A><BR>")));
}

TEST_F(ReportHeadingTest, WebFilePagesLinkToTheirNeighbours)
{
    LivePreferences->CreateWebFilesAs = 1;
    PrintoutList = std::make_unique<QStringList>();
    for (const char* Title : {"Print Race Results", "Print Qualifying", "Print Summary"})
        AddToPrintoutList(*PrintoutList, QString::fromLatin1(Title));
    WebFilesIndexWanted = true;
    // The jobs must run in list order, because each moves the position on by one: from 0 to 3
    // after three pages. The position decides the links: the first page has no Previous, the
    // second has a link to the page before it, and the last has no Next.
    PrintoutListPos = 0;
    QStringList Pages;
    for (const QString& Title : std::as_const(*PrintoutList))
        Pages << JobText(QStringLiteral("H"), Title);
    EXPECT_EQ(PrintoutListPos, 3);
    EXPECT_FALSE(Pages[0].contains(QStringLiteral("Previous")));
    EXPECT_TRUE(Pages[0].contains(QStringLiteral("<A HREF=\"index.html\">Index</A>")));
    // Link targets are the titles with underscores for blanks and ".html" added, so "Print
    // Qualifying" leads to Print_Qualifying.html.
    EXPECT_TRUE(Pages[0].contains(QStringLiteral("<A HREF=\"Print_Qualifying.html\">Next </A>")));
    EXPECT_TRUE(Pages[1].contains(QStringLiteral("<A HREF=\"Print_Race_Results.html\">Previous </A>")));
    EXPECT_TRUE(Pages[2].contains(QStringLiteral("<A HREF=\"Print_Qualifying.html\">Previous </A>")));
    EXPECT_TRUE(Pages[2].contains(QStringLiteral("Index</A>")));
    EXPECT_FALSE(Pages[2].contains(QStringLiteral("Next")));

    // The drop-down instead: the current page chosen, the settings' own entries after the pages.
    WebFilesIndexWanted = false;
    // Position 1 is the second title and has to match the job printed below, which makes it the
    // selected entry. Its label loses the leading "Print ", so "Print Qualifying" shows as
    // "Qualifying".
    PrintoutListPos = 1;
    // Target and label belong together by their index, here 1 in both lists.
    LivePreferences->HTMLMenuValues.SetValue(1, QStringLiteral("http://club.org"));
    LivePreferences->HTMLMenuOptions.SetValue(1, QStringLiteral("Club site"));
    const QString Menu = JobText(QStringLiteral("H"), QStringLiteral("Print Qualifying"));
    EXPECT_TRUE(Menu.contains(QStringLiteral("<OPTION SELECTED  value=\"Print_Qualifying.html\">\r\nQualifying</OPTION>")));
    EXPECT_TRUE(Menu.contains(QStringLiteral("<OPTION  value=\"Print_Summary.html\">\r\nSummary</OPTION>")));
    EXPECT_TRUE(Menu.contains(QStringLiteral("<OPTION value=\"http://club.org\">\r\nClub site</OPTION>")));
    QProcess Lint;
    const QString File = Path("menu.html");
    // xmllint reads from a file. JobText decoded the page as Latin-1, so encoding it the same way
    // gives back the same bytes.
    WriteFileBytes(File, Menu.toLatin1());
    Lint.start(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), File});
    // This is also false when the program could not be started, so the test needs xmllint to be
    // installed. With --noout it prints no document, and an empty error stream means it had no
    // complaint about the markup.
    ASSERT_TRUE(Lint.waitForFinished());
    EXPECT_EQ(Lint.readAllStandardError(), QByteArray());
}

TEST_F(ReportHeadingTest, TheIndexPageListsPrintoutsAndDriversApart)
{
    LivePreferences->HTMLviaLANUse = true;
    LivePreferences->HTMLviaLANIncludeBackslash = false;
    // Two of these names belong in the index: the race results in the first column and the
    // driver's page in the second. Labels lose "Print_" or "Print_Individual_Drivers_" but keep
    // their other underscores, giving Race_Results and Touring_Bob.
    for (const char* Name : {".x.html", "index.html", "Practice_Laps_1.html", "Print_Race_Results.html",
                             "Print_Individual_Drivers_Touring_Bob.html", "notes.txt"})
        WriteFileBytes(Lan(QString::fromLatin1(Name)), "<HTML></HTML>");
    WriteHTMLIndexFile(*LivePreferences);
    // Read from the folder the index is sent to, while the pages were put in the working folder,
    // so this covers both the listing and the sending.
    const QStringList Lines = ReadCrLfLines(QDir(HTMLviaLANFolder).filePath("index.html"));
    const QString Page = Lines.join('\n');
    EXPECT_TRUE(Page.contains(QStringLiteral("       <TR><TD>\n       <A HREF=\"Print_Race_Results.html\">Race_Results</A>\n"
                                             "       </TD><TD>\n       <A HREF=\"Print_Individual_Drivers_Touring_Bob.html\">Touring_Bob</A>\n"
                                             "       </TD></TR>")))
        << Page.toStdString();
    // One row holds both entries side by side; a name wrongly listed as a further printout would
    // need a second row.
    EXPECT_EQ(Page.count(QStringLiteral("<TR>")), 1);
    EXPECT_FALSE(Page.contains(QStringLiteral("Practice")));
    EXPECT_FALSE(Page.contains(QStringLiteral(".x.html")));
    EXPECT_FALSE(Page.contains(QStringLiteral("No printouts found")));
    EXPECT_EQ(Lines.last(), QStringLiteral("</HTML>"));
    QProcess Lint;
    Lint.start(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), QDir(HTMLviaLANFolder).filePath("index.html")});
    ASSERT_TRUE(Lint.waitForFinished());
    EXPECT_EQ(QString::fromUtf8(Lint.readAllStandardError()), QString());
    EXPECT_TRUE(Errors().isEmpty());
}

TEST_F(ReportHeadingTest, AnEmptyFolderGivesOneEmptyRowAndSaysSo)
{
    LivePreferences->HTMLviaLANUse = true;
    WriteHTMLIndexFile(*LivePreferences);
    const QString Page = ReadCrLfLines(QDir(HTMLviaLANFolder).filePath("index.html")).join('\n');
    // The table keeps one row with two empty cells, and the message follows after the table is
    // closed.
    EXPECT_TRUE(Page.contains(QStringLiteral("       <TR><TD>\n       </TD><TD>\n       </TD></TR>\n       </TABLE>\n"
                                             "No printouts found in the current directory")));
}

TEST_F(ReportHeadingTest, TheIndexOnlyWhenLocalNetworkPagesAreOnAndNotOnTheSecondPC)
{
    LivePreferences->HTMLviaLANUse = false;
    WriteHTMLIndexFile(*LivePreferences);
    // The working folder is where the index would be written first, so nothing there means it was
    // not even built. The second check relies on the first call having left no file.
    EXPECT_FALSE(QFile::exists(Lan("index.html")));
    LivePreferences->HTMLviaLANUse = true;
    LivePreferences->MasterSlaveOption = MASTER_SLAVE_SLAVE;
    WriteHTMLIndexFile(*LivePreferences);
    EXPECT_FALSE(QFile::exists(Lan("index.html")));
}

TEST_F(ReportHeadingTest, AnIndexThatCannotBeWrittenOrSentIsReported)
{
    LivePreferences->HTMLviaLANUse = true;
    // Opening a file for writing fails where a folder has the same name. The exact comparison
    // below also shows that a failed open gives one error and no second one about sending.
    QDir().mkpath(Lan("index.html"));  // a folder where the page would go
    WriteHTMLIndexFile(*LivePreferences);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Unable to open HTML Index file: ") + Lan("index.html")});
    // The folder has to go, or the next call would fail at opening again and not reach the
    // sending.
    QDir(Lan("index.html")).removeRecursively();
    HTMLviaLANFolder = Path("No Such Folder");
    WriteHTMLIndexFile(*LivePreferences);
    EXPECT_EQ(Errors().last(), QStringLiteral("Error sending Html via LAN Index file to LAN"));
    // A failed sending leaves the finished page in the working folder.
    EXPECT_TRUE(QFile::exists(Lan("index.html")));
}

TEST_F(ReportHeadingTest, AfterEachJobItsStatusLineAndTheLocalNetworkIndex)
{
    LivePreferences->HTMLviaLANUse = true;
    // PrinterClose runs this hook, which writes the status lines and renews the index, so it has
    // to be set before the job closes.
    const TScopedSeam Closed(PrintSystemCloseHook, TPrintCloseHook(OnPrinterClose));
    // Five letters give five outputs from one job. H and L both produce Heat_1.html, kept apart by
    // their folders: the reports folder for H, the working folder for L.
    auto Job = PrintSystemCreate(QStringLiteral("Heat 1"), QStringLiteral("DCFHL"), QStringLiteral("Heat 1"), false);
    ASSERT_NE(Job, nullptr);
    Job->PrinterClose(true);
    for (const QString& Line : {QStringLiteral("Disk output sent to: ") + QDir(MeetingReportsDirectory).filePath("Heat_1.prn"),
                                QStringLiteral("CSV output sent to: ") + QDir(MeetingReportsDirectory).filePath("Heat_1.csv"),
                                QStringLiteral("Forum output sent to: ") + QDir(MeetingReportsDirectory).filePath("Heat_1.forum"),
                                QStringLiteral("HTML output sent to: ") + QDir(MeetingReportsDirectory).filePath("Heat_1.html"),
                                QStringLiteral("HTML via LAN output sent to: ") + Lan("Heat_1.html")})
        EXPECT_TRUE(StatusLines.contains(Line)) << Line.toStdString();
    // The status line names the file in the working folder; the page must have been copied to the
    // network folder as well, with an index there that lists it.
    EXPECT_TRUE(QFile::exists(QDir(HTMLviaLANFolder).filePath("Heat_1.html")));
    EXPECT_TRUE(ReadFileBytes(QDir(HTMLviaLANFolder).filePath("index.html")).contains("Heat_1"));
}

// The program line and the meeting date share the heading's last line. On a PDF page the date
// stands at the right margin; in the disk text of the same job (where positions mean nothing)
// it follows the version on the same line: there a blank must part them.
TEST_F(ReportHeadingTest, TheDateStandsApartFromTheVersionOnThePageAndInTheText)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // Stands in for the viewer and reports success, so that a PDF job opens no window during the
    // test.
    const TScopedSeam Viewer(PdfViewerOpener, TPdfViewerOpener([](const QString&) { return true; }));
    // JobText returns the text of one file, but here the PDF and the disk text of the same job are
    // compared, so the test sets its own hook.
    const TScopedSeam Hook(PrintSystemHeadingHook, TPrintHeadingHook([](TPrintSystem& Job, const QString& Text, uint16_t) {
                               PrintHeading(Job, QStringLiteral("P"), 0, Text);
                           }));
    // This date takes 25 characters against 20 for "Sunday, 14 June 2026". Set at the right
    // margin, it starts further left and leaves less room after the version.
    MeetingDateText = QStringLiteral("09:30 15/12/2026");
    // At least one white space character must stand between version and date; how many does not
    // matter.
    const QRegularExpression Apart(QStringLiteral("System 2018\\.2\\.7\\s+Tuesday, 15 December 2026"));
    for (const QString& Title : {QStringLiteral("Frequency Changes"), QStringLiteral("Heat 1")}) {
        SCOPED_TRACE(Title.toStdString());
        auto Job = PrintSystemCreate(Title, QStringLiteral("DQ"), Title, false);
        ASSERT_NE(Job, nullptr);
        Job->PrinterClose(true);
        // Both outputs share this stem: "Frequency Changes" gives Frequency_Changes.pdf and
        // Frequency_Changes.prn. The title is copied first because replace changes the string it
        // is called on.
        const QString Stem = QDir(MeetingReportsDirectory).filePath(QString(Title).replace(u' ', u'_'));
        const QString Pdf = Stem + QStringLiteral(".pdf");
        ASSERT_TRUE(QFile::exists(Pdf)) << Pdf.toStdString();
        // pdftotext orders and spaces the text differently by default, with -layout and with -raw,
        // so the date must stay apart from the version in all three. The final "-" sends the text
        // to standard output.
        for (const QStringList& Arguments : {QStringList{Pdf, QStringLiteral("-")},
                                             QStringList{QStringLiteral("-layout"), Pdf, QStringLiteral("-")},
                                             QStringList{QStringLiteral("-raw"), Pdf, QStringLiteral("-")}}) {
            QProcess Reader;
            Reader.start(QStringLiteral("pdftotext"), Arguments);
            ASSERT_TRUE(Reader.waitForFinished(30000));
            const QString Page = QString::fromUtf8(Reader.readAllStandardOutput());
            EXPECT_TRUE(Page.contains(QStringLiteral("Tuesday, 15 December 2026"))) << Page.toStdString();
            EXPECT_FALSE(Page.contains(QStringLiteral("2018.2.7Tuesday"))) << Page.toStdString();
        }
        const QString Text = QString::fromLatin1(ReadFileBytes(Stem + QStringLiteral(".prn")));
        EXPECT_TRUE(Text.contains(Apart)) << Text.toStdString();
    }
}

}  // namespace
