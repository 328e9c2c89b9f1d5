/*
 * Checks the creation of web files for a meeting with five saved races in two classes: which
 * pages, index and data files a run writes, what they contain and whether the settings are
 * restored. The fixture saves the races to disk, switches most kinds of page off and collects the
 * progress lines of each run. The results are then read as text and by outside programs: a
 * headless browser follows the links, and Python and other tools parse the XML, CSV and PDF files.
 * The browser tests add the program's own page heading, whose link bar they follow. Services,
 * folders and print hooks are swapped only for the length of a test and released in the reverse
 * order.
 */
#include "printouts/WebFiles.h"

#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvUtilities.h"
#include "meeting/MeetingResultsServices.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "output/HtmlWriter.h"
#include "output/PrintSettings.h"
#include "output/ReportHeading.h"
#include "results/ResultsServices.h"
#include "support/RecordingPrintJob.h"
#include "progression/DriverResultFiles.h"

#include "model/MeetingStateTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <clocale>
#include <optional>

namespace {

// The three names test one thing each: characters that need escaping, a complete tag that a page
// could take for markup, and a letter outside ASCII.
const QString NameAmp = QStringLiteral("A & <B>");
const QString NameTag = QStringLiteral("<b>X</b>");
const QString NameUml = QString::fromUtf8("Zo\xC3\xAB");

// Gives -1 when the program cannot be started or is not done within 120 seconds, otherwise its
// exit code. Output receives the standard output only, and stays untouched in the -1 case.
int RunTool(const QString& Program, const QStringList& Arguments, QByteArray* Output = nullptr,
            const QProcessEnvironment& Environment = QProcessEnvironment::systemEnvironment())
{
    QProcess P;
    P.setProcessEnvironment(Environment);
    P.start(Program, Arguments);
    if (!P.waitForFinished(120000))
        return -1;
    if (Output)
        *Output = P.readAllStandardOutput();
    return P.exitCode();
}

// Two classes: Buggy with three heats and a final, Truggy with one heat; the names that must
// stay text everywhere.
class WebFilesTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        // The local-network pages are on below: they go into the test's area like the rest.
        FFolders.emplace(Path(QStringLiteral("data")));
        // The swapped services last as long as the optional holds them, so they must be in place
        // before the first race is written and stay until TearDown.
        FServices.emplace(ResultsServices, MeetingLayerResultsServices());
        SaveDirectory = Path(QStringLiteral("meeting"));
        MeetingReportsDirectory = JoinPath(SaveDirectory, FileOutput);
        // Only the meeting folder is made here. The reports folder inside it is left to the run,
        // which lets one test see that cancelling creates nothing and another put a file in its
        // place.
        QDir().mkpath(SaveDirectory);
        RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
        RaceData->Name.SetValue(2, QStringLiteral("Truggy"));
        MeetingDescription = QStringLiteral("Club Day");
        const QStringList Names = {NameAmp, NameTag, NameUml};
        // The three heats take race numbers 1 to 3, and the Truggy heat and the Buggy final follow
        // as 4 and 5. Races written by the tests therefore start at 6.
        for (int Round = 1; Round <= 3; ++Round)
            Write(uint16_t(Round), QStringLiteral("Buggy"), Round, 0, Names);
        Write(4, QStringLiteral("Truggy"), 1, 0, {QStringLiteral("Gus Hall")});
        // The first round after the heats makes this race a final; the XML and CSV files show it
        // as round F with leg 1.
        Write(5, QStringLiteral("Buggy"), NumberOfHeatRounds + 1, 1, Names);
        // Of the printed pages only the results are left on, so a run gives one page for each race
        // and the tests can count to exactly five.
        TPreferences& P = *LivePreferences;
        P.CreateWebFilesAs = 1;
        P.CreateWebFilesResults = true;
        P.CreateWebFilesAnalysis = false;
        P.CreateWebFilesQualifying = false;
        P.CreateWebFilesCombined = false;
        P.CreateWebFilesFullSummary = false;
        P.CreateWebFilesPresentation = false;
        P.CreateWebFilesDriverPScore = false;
        P.CreateWebFilesPersonalBests = false;
        P.CreateWebFilesCSVFile = true;
        P.CreateWebFilesXMLFile = true;
        P.CreateWebFilesIndexFile = true;
        // This value and the next are ones that a run changes for itself. The tests compare them
        // afterwards with P and true.
        P.PrinterDestinationAll = QStringLiteral("P");
        P.HTMLviaLANUse = true;
    }
    // Released in the reverse order of SetUp and before the base class, which the swapped services
    // and folders were laid over.
    void TearDown() override
    {
        FServices.reset();
        FFolders.reset();
        TMeetingStateTest::TearDown();
    }
    // Writes a race, loads it again, gives it the round and leg wanted and saves it over the same
    // file. A failed ASSERT here leaves only this function, not the test that called it.
    static void Write(uint16_t Number, const QString& ClassName, int Round, int Leg, const QStringList& Names)
    {
        const QString File = WriteDriverRace(Number, ClassName, Names);
        std::unique_ptr<TResizeRunRace> Race;
        ASSERT_TRUE(LoadRaceResult(Race, File, false, false));
        Race->RndNo = uint8_t(Round);
        Race->LegNo = uint16_t(Leg);
        // Names the file the save below writes to, so the adjusted race replaces the first version
        // instead of adding a second one.
        AdjustResultFile = File;
        QString Saved;
        ASSERT_TRUE(SaveRaceResults(Race.get(), QChar(SAVE_RESAVE_ADJUST), Saved));
    }
    // Both callbacks append to one list, so progress and closing lines stand in the order they
    // came. After a full run the last two entries are the closing message and the reports folder.
    QStringList RunAll(const QStringList& Classes = {QStringLiteral("Buggy"), QStringLiteral("Truggy")})
    {
        QStringList Lines;
        RunWebFiles(Classes, [&](const QString& L) { Lines << L; }, [&](const QString& F) { Lines << F; });
        return Lines;
    }
    static QString Report(const QString& Name) { return JoinPath(MeetingReportsDirectory, Name); }
    // The page File as the headless browser Browser builds it, with a home and profile of its own.
    static QString BrowserDom(const QString& Browser, const QString& File)
    {
        QByteArray Out;
        // The browser gets a profile and a home in a temporary folder that goes when the function
        // returns, so runs share no state with each other or with the user's own browser.
        QTemporaryDir Own;
        EXPECT_EQ(RunTool(Browser,
                          {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                           QStringLiteral("--user-data-dir=") + Own.filePath(QStringLiteral("profile")), QStringLiteral("--dump-dom"),
                           QUrl::fromLocalFile(File).toString()},
                          &Out, ToolEnvironmentIn(Own.filePath(QStringLiteral("home")))),
                  0);
        return QString::fromUtf8(Out);
    }
    // An unreadable file gives an empty text, so a check that the text is not empty also proves
    // that the file was there.
    static QString ReadText(const QString& Name)
    {
        QFile F(Name);
        return F.open(QIODevice::ReadOnly) ? QString::fromUtf8(F.readAll()) : QString();
    }

private:
    // Optionals, because the two objects may only be made after the base class has set up and must
    // be gone before it tears down.
    std::optional<TScopedDataFolders> FFolders;
    std::optional<TScopedSeam<TResultsServices>> FServices;
};

TEST(WebFilesTexts, XmlEscapingAndIndexTexts)
{
    // In the XML only the ampersand and the opening bracket are replaced; the closing one stays.
    // The bell is dropped, as XML 1.0 has no place for it, while the tab is allowed. The "e" is a
    // literal of its own because "\x07e" would be read as one longer hexadecimal escape.
    const struct {
        QString In, Want;
    } Cases[] = {
        {QStringLiteral("A & <B>"), QStringLiteral("A &amp; &lt;B>")},
        {QStringLiteral("<b>X</b>"), QStringLiteral("&lt;b>X&lt;/b>")},
        {QString::fromUtf8("Zo\xC3\xAB"), QString::fromUtf8("Zo\xC3\xAB")},
        {QStringLiteral("Bell\x07") + QStringLiteral("e"), QStringLiteral("Belle")},
        {QStringLiteral("Tab\tkept"), QStringLiteral("Tab\tkept")},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(EscapeXMLText(Case.In), Case.Want) << qPrintable(Case.In);
    // The word is taken off only together with its blank: "Print Race Results" loses it, "Printer
    // list" does not.
    EXPECT_EQ(IndexLinkText(QStringLiteral("Print Race Results")), QStringLiteral("Race Results"));
    EXPECT_EQ(IndexLinkText(QStringLiteral("Printer list")), QStringLiteral("Printer list"));
}

TEST_F(WebFilesTest, HtmlWithIndexRunsTwoPassesAndLinksOnlyWrittenPages)
{
    TScopedRealPrintSystem Real;
    TScriptedDialogs Dialogs;
    const QStringList Lines = RunAll();
    // Settings changed for the run are back; the run's list is gone.
    EXPECT_EQ(LivePreferences->PrinterDestinationAll, QStringLiteral("P"));
    EXPECT_TRUE(LivePreferences->HTMLviaLANUse);
    // The run keeps its printouts in this global list, which must be released at the end or the
    // next run would find it.
    EXPECT_FALSE(PrintoutList);
    ASSERT_FALSE(Lines.isEmpty());
    EXPECT_TRUE(Lines.first().startsWith(QStringLiteral("Pass 1 of 2 -- After race output: Buggy")));
    EXPECT_FALSE(Lines.filter(QStringLiteral("Pass 2 of 2 -- After race output: Truggy")).isEmpty());
    // One line for each of the five races, and all in the first pass: the data files do not depend
    // on the index, so the second pass leaves them out.
    EXPECT_EQ(Lines.filter(QStringLiteral("Pass 1 of 2 -- XML file: ")).size(), 5);
    EXPECT_TRUE(Lines.filter(QStringLiteral("Pass 2 of 2 -- XML file")).isEmpty());
    EXPECT_EQ(Lines.at(Lines.size() - 2), QStringLiteral("Web files written and Index created in: "));
    EXPECT_EQ(Lines.last(), MeetingReportsDirectory);

    const QString Index = ReadText(Report(IndexFile + QStringLiteral(".html")));
    ASSERT_FALSE(Index.isEmpty());
    EXPECT_TRUE(Index.contains(QStringLiteral("<CENTER>")));
    EXPECT_TRUE(Index.contains(QStringLiteral("Produced with Tarvex automatic Web File Creation")));
    // The link text may not hold an opening bracket, so a link with a raw name inside would not
    // match and the count of five would fall short.
    const QRegularExpression Link(QStringLiteral("<A HREF=\"([^\"]+)\">([^<]*)</A>"));
    int Links = 0;
    for (auto M = Link.globalMatch(Index); M.hasNext();) {
        const auto Match = M.next();
        ++Links;
        // Each target must exist, so the index may not name a page that the run did not write.
        EXPECT_TRUE(QFile::exists(Report(Match.captured(1)))) << qPrintable(Match.captured(1));
        EXPECT_FALSE(Match.captured(2).startsWith(QStringLiteral("Print "))) << qPrintable(Match.captured(2));
    }
    EXPECT_EQ(Links, 5) << "one page per race";
    // Names are text on the pages, never markup.
    bool Seen = false;
    for (const QString& Page : QDir(MeetingReportsDirectory).entryList({QStringLiteral("*.html")})) {
        const QString Text = ReadText(Report(Page));
        EXPECT_FALSE(Text.contains(NameTag) || Text.contains(NameAmp)) << qPrintable(Page);
        // The pages escape the closing bracket too, unlike the XML file, so the name to look for
        // differs from the one there.
        Seen = Seen || Text.contains(QStringLiteral("A &amp; &lt;B&gt;"));
    }
    // Without this the loop would also pass if no page were written or if the names were missing
    // from them.
    EXPECT_TRUE(Seen);
}

// The pages as the headless browser builds them, written through the real print system with the
// program's own page heading, which carries the link bar.
class WebFilesBrowserTest : public WebFilesTest {
protected:
    void SetUp() override
    {
        WebFilesTest::SetUp();
        FBrowser = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        // Skipping in SetUp keeps the test body from running, but TearDown still follows. The two
        // optionals are then empty, and resetting them does nothing.
        if (FBrowser.isEmpty())
            GTEST_SKIP() << "chromium not installed: browser check skipped";
        FReal.emplace();
        // Puts the program's own heading into each printed page. The link bar belongs to it, and
        // without the hook there would be no bar to follow.
        FHeading.emplace(PrintSystemHeadingHook, TPrintHeadingHook([](TPrintSystem& Job, const QString& Text, uint16_t Band) {
                             PrintHeading(Job, QStringLiteral("P"), Band, Text);
                         }));
    }
    void TearDown() override
    {
        FHeading.reset();
        FReal.reset();
        WebFilesTest::TearDown();
    }
    QString Dom(const QString& File) const { return BrowserDom(FBrowser, File); }

private:
    QString FBrowser;
    std::optional<TScopedRealPrintSystem> FReal;
    std::optional<TScopedSeam<TPrintHeadingHook>> FHeading;
};

// The pages as a browser reads them: the index's anchors, a results page's names as text, and
// every link of the pages' heading bar leading to a page that exists.
TEST_F(WebFilesBrowserTest, ABrowserReadsTheIndexAndThePages)
{
    TScriptedDialogs Dialogs;
    RunAll();
    const QString Index = Dom(Report(IndexFile + QStringLiteral(".html")));
    // Matched without regard to case: the file holds the tags in capitals, while the browser gives
    // its document back in small letters.
    const QRegularExpression Anchor(QStringLiteral("<a href=\"([^\"]+)\">([^<]*)</a>"), QRegularExpression::CaseInsensitiveOption);
    int Anchors = 0;
    QString Results;
    for (auto M = Anchor.globalMatch(Index); M.hasNext();) {
        const auto Match = M.next();
        ++Anchors;
        EXPECT_FALSE(Match.captured(2).startsWith(QStringLiteral("Print "))) << qPrintable(Match.captured(2));
        EXPECT_TRUE(QFile::exists(Report(Match.captured(1)))) << qPrintable(Match.captured(1));
        // The first link is kept as the sample page for the checks below.
        if (Results.isEmpty())
            Results = Report(Match.captured(1));
    }
    EXPECT_EQ(Anchors, 5);
    ASSERT_FALSE(Results.isEmpty());
    const QString Page = Dom(Results);
    // The names are text nodes: serialised escaped, and no element was made of them.
    EXPECT_TRUE(Page.contains(QStringLiteral("A &amp; &lt;B&gt;")));
    // A "b" followed by a closing bracket or a blank is the element itself; "<body" and "<br" do
    // not match. One hit would mean that the name was read as markup.
    EXPECT_FALSE(QRegularExpression(QStringLiteral("<b(>| )"), QRegularExpression::CaseInsensitiveOption).match(Page).hasMatch());
    // Links to a place within a page are left out by the "#", so only links to other pages are
    // looked up.
    const QRegularExpression Href(QStringLiteral("href=\"([^\"#]+\\.html)\""), QRegularExpression::CaseInsensitiveOption);
    int Bar = 0;
    for (auto M = Href.globalMatch(Page); M.hasNext();) {
        const QString Target = M.next().captured(1);
        ++Bar;
        EXPECT_TRUE(QFile::exists(Report(Target))) << qPrintable(Target);
    }
    EXPECT_GT(Bar, 0) << "the heading's link bar";
}

// Classes whose names hold what a URL gives a meaning of its own: every link of the index and of
// the pages' link bars, resolved as a browser resolves it, finds its page.
TEST_F(WebFilesBrowserTest, EveryLinkResolvesToItsPageWhateverTheClassName)
{
    TScriptedDialogs Dialogs;
    // In a URL "#" starts a fragment, "?" a query and "%" an escape. Written as it is, a link to
    // "Truggy #2" would end before the "#". The fourth name adds a letter outside ASCII.
    const QStringList Classes{QStringLiteral("Truggy #2"), QStringLiteral("Scale 50%"), QStringLiteral("Why?"),
                              QString::fromUtf8("\xC3\x89lan Buggy")};
    for (int I = 0; I < Classes.size(); ++I) {
        // Race numbers 6 to 9 and class slots 3 to 6 follow on from those filled in SetUp, so
        // nothing is overwritten.
        Write(uint16_t(6 + I), Classes[I], 1, 0, {QStringLiteral("Gus Hall")});
        RaceData->Name.SetValue(3 + I, Classes[I]);
    }
    RunAll(Classes);
    const QRegularExpression Href(QStringLiteral("href=\"([^\"]+)\""), QRegularExpression::CaseInsensitiveOption);
    // The local files the links of page File lead to.
    const auto Targets = [&](const QString& File) {
        QStringList Found;
        for (auto M = Href.globalMatch(Dom(File)); M.hasNext();) {
            // The attribute is first freed of its HTML escapes and then parsed strictly, so
            // characters that a tolerant parser would mend count as errors.
            const QUrl Link(UnescapeHTMLText(M.next().captured(1)), QUrl::StrictMode);
            EXPECT_TRUE(Link.isValid()) << qPrintable(Link.errorString());
            // Resolved against the page's own address, as a browser does. A link to another kind
            // of address is passed over.
            const QUrl Resolved = QUrl::fromLocalFile(File).resolved(Link);
            if (Resolved.isLocalFile())
                Found << Resolved.toLocalFile();
        }
        return Found;
    };
    const QStringList Pages = Targets(Report(IndexFile + QStringLiteral(".html")));
    // Only the four new classes were run, each with one race, so the index has four links.
    EXPECT_EQ(Pages.size(), Classes.size());
    for (const QString& Class : Classes)
        EXPECT_TRUE(std::any_of(Pages.begin(), Pages.end(), [&](const QString& P) {
            return P.contains(ConvertTitleToFileName(Class));
        })) << qPrintable(Class);
    for (const QString& Page : Pages) {
        ASSERT_TRUE(QFile::exists(Page)) << qPrintable(Page);
        int Links = 0;
        for (const QString& Target : Targets(Page)) {
            ++Links;
            EXPECT_TRUE(QFile::exists(Target)) << qPrintable(Page) << " -> " << qPrintable(Target);
        }
        // A page without links would pass the loop unseen, so at least one is asked for.
        EXPECT_GT(Links, 0) << "the link bar of " << qPrintable(Page);
    }
}

TEST_F(WebFilesTest, DataFilesHoldEveryNamedCarAndReadInTheirTools)
{
    TScopedRealPrintSystem Real;
    TScriptedDialogs Dialogs;
    // A decimal-comma locale must not reach the lap lists.
    const std::string OldLocale = std::setlocale(LC_NUMERIC, nullptr);
    // The C library and Qt have separate locales, so both are switched. The old name was copied
    // into a string first, because a later setlocale call may overwrite the text its pointer leads
    // to.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const QLocale OldDefault;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // With the results pages off as well, the run has only the data files left to write.
    LivePreferences->CreateWebFilesAs = 3;
    LivePreferences->CreateWebFilesResults = false;
    RunAll();
    // Both locales are put back before the first check, so a failed ASSERT cannot carry them into
    // the next test.
    QLocale::setDefault(OldDefault);
    std::setlocale(LC_NUMERIC, OldLocale.c_str());

    const QString Xml = ReadText(Report(QStringLiteral("AllDriverResults.xml")));
    EXPECT_TRUE(Xml.startsWith(QStringLiteral("<?xml version=\"1.0\"?>\r\n  <meeting>\r\n    <created>Tarvex Race Management System ")));
    EXPECT_TRUE(Xml.contains(QStringLiteral("        <name>A &amp; &lt;B></name>")));
    EXPECT_TRUE(Xml.contains(QStringLiteral("        <name>&lt;b>X&lt;/b></name>")));
    EXPECT_TRUE(Xml.contains(QStringLiteral("      <round>F</round>\r\n      <leg>1</leg>")));
    EXPECT_TRUE(Xml.contains(QStringLiteral("      <round>2</round>\r\n      <leg>")));
    EXPECT_TRUE(Xml.endsWith(QStringLiteral("  </meeting>\r\n")));
    const QRegularExpression Laps(QStringLiteral("<laps>([^<]*)</laps>"));
    for (auto M = Laps.globalMatch(Xml); M.hasNext();) {
        const QString List = M.next().captured(1);
        // Each lap has a dot and three decimals, and commas separate the laps. "28.500,29.125"
        // matches, while a decimal comma as in "28,500" does not and would look like two laps.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^-?\\d+\\.\\d{3}(,-?\\d+\\.\\d{3})*$")).match(List).hasMatch())
            << qPrintable(List);
    }
    if (!QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
        EXPECT_EQ(RunTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), Report(QStringLiteral("AllDriverResults.xml"))}), 0);
    else
        GTEST_LOG_(INFO) << "xmllint not installed: XML check skipped";

    const QString Csv = Report(WebCSVFile);
    // Finds the heading row by its first cell "Class" and prints the number of its columns, the
    // records, the last cell of the file's end, the names and the round and leg of two records.
    // From the row count it takes the rows before the heading, the heading itself and the end row,
    // hence "-head-2".
    const QString Script = QStringLiteral(
        "import csv,sys\n"
        "rows=list(csv.reader(open(sys.argv[1],encoding='cp1252',newline='')))\n"
        "head=[i for i,r in enumerate(rows) if r[:1]==['Class']][0]\n"
        "print(len(rows[head]));print(len(rows)-head-2);print(rows[-1][0])\n"
        "print(sorted(set(r[6] for r in rows[head+1:-1])))\n"
        "print(rows[head+1][4],rows[head+1][5]);print([r[4:6] for r in rows if r[:1]==['Buggy'] and r[4]=='F'][0])\n");
    QByteArray Out;
    ASSERT_EQ(RunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), Script, Csv}, &Out), 0);
    const QStringList Got = QString::fromUtf8(Out).split(QLatin1Char('\n'));
    EXPECT_EQ(Got.value(0), QStringLiteral("10"));
    // Three cars in three heats and one final make 12, and the single Truggy car makes 13.
    EXPECT_EQ(Got.value(1), QStringLiteral("13")) << "three named cars in four Buggy races, one in Truggy";
    EXPECT_EQ(Got.value(2), QStringLiteral("#EOF"));
    // Python sorts by character code, so "<" comes before the capital letters. The set removes the
    // repeats, as the same three cars drove four races.
    EXPECT_EQ(Got.value(3), QString::fromUtf8("['<b>X</b>', 'A & <B>', 'Gus Hall', 'Zo\xC3\xAB']"));
    EXPECT_EQ(Got.value(4), QStringLiteral("1 0"));
    EXPECT_EQ(Got.value(5), QStringLiteral("['F', '1']"));
}

// A car without a best lap (its one crossing timed from the start) has an empty best lap cell in
// the CSV data file, never the "none yet" value as milliseconds.
TEST_F(WebFilesTest, ACarWithoutABestLapHasNoneInTheCsvFile)
{
    // Built in memory, since the function under test takes a race and needs no file.
    TResizeRunRace Race;
    Race.Name = QStringLiteral("Buggy");
    TResizeRunRaceDriver& D = *Race.Drivers[0];
    D.Name.SetValue(1, QStringLiteral("Ann"));
    D.LapsDone.SetValue(1, 10);
    D.BestLap.SetValue(1, 28500);
    D.Name.SetValue(2, QStringLiteral("Bob"));
    // Bob has one lap and a final time but no best lap set, which is the state of a car that
    // crossed the line once.
    D.LapsDone.SetValue(2, 1);
    D.FinalTime.SetValue(2, 45000);
    const QStringList Records = WebFilesCsvRecords(Race);
    // Only the slots with a name give a record, so two names mean two records.
    ASSERT_EQ(Records.size(), 2);
    EXPECT_EQ(Records[0].split(QLatin1Char(',')).value(9), QStringLiteral("28500"));
    EXPECT_EQ(Records[1].split(QLatin1Char(',')).value(9), QString()) << Records[1].toStdString();
}

// Names as online entries may bring them: the XML stays well-formed and gives them back, and no
// CSV cell starts a spreadsheet formula.
TEST_F(WebFilesTest, HostileNamesKeepTheDataFilesSafe)
{
    TScopedRealPrintSystem Real;
    TScriptedDialogs Dialogs;
    // The first two names hold the sequence "]]>", which XML does not allow as plain text. The
    // other four start with characters that a spreadsheet takes for the start of a formula.
    const QStringList Hostile{"Ann ]]> Bee", "]]>", "=HYPERLINK(\"http://x\")", "+Bob", "-Carl", "@Dee"};
    Write(6, QStringLiteral("Stock"), 1, 0, Hostile);
    RaceData->Name.SetValue(3, QStringLiteral("Stock"));
    LivePreferences->CreateWebFilesAs = 3;
    LivePreferences->CreateWebFilesResults = false;
    RunAll({QStringLiteral("Stock")});

    const QString Xml = Report(QStringLiteral("AllDriverResults.xml"));
    QByteArray Out;
    // The parser stops with an error on XML that is not well-formed, which shows as an exit code
    // other than 0. Otherwise it prints the names with their escapes undone, to be compared with
    // those put in.
    ASSERT_EQ(RunTool(SystemPython,
                      {QStringLiteral("-c"),
                       QStringLiteral("import sys,xml.etree.ElementTree as E\n"
                                      "for n in E.parse(sys.argv[1]).getroot().iter('name'): print(n.text)"),
                       Xml},
                      &Out),
              0)
        << "not well-formed";
    EXPECT_EQ(QString::fromUtf8(Out).split(QLatin1Char('\n'), Qt::SkipEmptyParts), Hostile);
    if (!QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) {
        EXPECT_EQ(RunTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), Xml}), 0);
    }

    // Prints the names of the class and counts the cells that a spreadsheet would calculate. A
    // leading minus is let through for numbers: "-1.5" without its sign and dot is all digits,
    // "-Carl" is not.
    ASSERT_EQ(RunTool(SystemPython,
                      {QStringLiteral("-c"),
                       QStringLiteral("import csv,sys\n"
                                      "rows=list(csv.reader(open(sys.argv[1],encoding='cp1252',newline='')))\n"
                                      "for r in rows:\n"
                                      "  if r[:1]==['Stock']: print(r[6])\n"
                                      "bad=[c for r in rows for c in r if c[:1] in ('=','+','@') or (c[:1]=='-' and not c[1:].replace('.','').isdigit())]\n"
                                      "print('formulas:',len(bad))"),
                       Report(WebCSVFile)},
                      &Out),
              0);
    QStringList Want;
    // A name that starts with one of the four characters is expected with an apostrophe in front,
    // so "+Bob" becomes "'+Bob", while "]]>" stays unchanged. The XML file holds the names without
    // it.
    for (const QString& Name : Hostile)
        Want << (QStringLiteral("=+-@").contains(Name.front()) ? QLatin1Char('\'') + Name : Name);
    Want << QStringLiteral("formulas: 0");
    EXPECT_EQ(QString::fromUtf8(Out).split(QLatin1Char('\n'), Qt::SkipEmptyParts), Want);

    // The drivers' pages and the index reach the local-network folder the settings name.
    const QDir Lan(HTMLviaLANFolder);
    // One page for each driver, which ties the number of files to the list of names above.
    EXPECT_EQ(Lan.entryList({QStringLiteral("Print_Individual_Drivers_Stock_*.html")}).size(), Hostile.size());
    EXPECT_TRUE(Lan.exists(IndexFile + QStringLiteral(".html")));
}

TEST_F(WebFilesTest, PdfRunsOnePassWithoutIndex)
{
    TScopedRealPrintSystem Real;
    TScriptedDialogs Dialogs;
    LivePreferences->CreateWebFilesAs = 3;
    // The class is given in small letters and must still be found as Truggy, so the choice ignores
    // case.
    const QStringList Lines = RunAll({QStringLiteral("truggy")});
    // The pass is named only in runs that have two of them; here the lines come without it.
    EXPECT_TRUE(Lines.filter(QStringLiteral("Pass")).isEmpty());
    EXPECT_EQ(Lines.filter(QStringLiteral("After race output: ")).size(), 1) << "Buggy is deselected";
    EXPECT_EQ(Lines.at(Lines.size() - 2), QStringLiteral("Web files written in: "));
    EXPECT_FALSE(QFile::exists(Report(IndexFile + QStringLiteral(".html"))));
    const QStringList Pdfs = QDir(MeetingReportsDirectory).entryList({QStringLiteral("*.pdf")});
    // Truggy has a single race, so there is one PDF. It is asserted because the next check opens
    // the first in the list.
    ASSERT_EQ(Pdfs.size(), 1);
    if (!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
        EXPECT_EQ(RunTool(QStringLiteral("pdfinfo"), {Report(Pdfs.first())}), 0);
    }
    // Deselected classes are left out of the data files too.
    EXPECT_FALSE(ReadText(Report(QStringLiteral("AllDriverResults.xml"))).contains(QStringLiteral("Buggy")));
}

TEST_F(WebFilesTest, HtmlWithoutIndexWritesNoIndexPage)
{
    TScopedRealPrintSystem Real;
    TScriptedDialogs Dialogs;
    LivePreferences->CreateWebFilesIndexFile = false;
    const QStringList Lines = RunAll();
    // The second pass belongs to HTML output as such and takes place without the index too. Only
    // the index page and its mention in the closing line are missing.
    EXPECT_FALSE(Lines.filter(QStringLiteral("Pass 2 of 2 -- ")).isEmpty());
    EXPECT_EQ(Lines.at(Lines.size() - 2), QStringLiteral("Web files written in: "));
    EXPECT_FALSE(QFile::exists(Report(IndexFile + QStringLiteral(".html"))));
    EXPECT_GE(QDir(MeetingReportsDirectory).entryList({QStringLiteral("*.html")}).size(), 5);
}

TEST_F(WebFilesTest, AWriteErrorPutsTheSettingsBack)
{
    // The reports folder's place is taken by a file: nothing can be written inside it.
    WriteFileBytes(MeetingReportsDirectory, "not a folder");
    // Called directly, the run lets the error through to its caller. The settings and the list
    // must be in order by then, so they have to be restored on that path as well.
    EXPECT_THROW(RunAll(), EInOutError);
    EXPECT_EQ(LivePreferences->PrinterDestinationAll, QStringLiteral("P"));
    EXPECT_TRUE(LivePreferences->HTMLviaLANUse);
    EXPECT_FALSE(PrintoutList);
    // From the menu: the error is told and the progress dialog goes.
    TScriptedDialogs Dialogs;
    // The menu's way in catches the same error and shows it once. The dialogs are scripted, so
    // nothing waits for a user.
    CreateWebFiles(true);
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 1);
    EXPECT_EQ(LivePreferences->PrinterDestinationAll, QStringLiteral("P"));
}

TEST_F(WebFilesTest, TheDialogShowsAndStoresTheChoices)
{
    LivePreferences->CreateWebFilesAs = 3;
    // With this at 0 the box for personal bests is disabled and shown without its tick, although
    // the setting itself is on.
    LivePreferences->SelectedTrackRecordsPBs = 0;
    LivePreferences->CreateWebFilesPersonalBests = true;
    TCustomDialogForm Dialog;
    BuildWebFilesDialog(Dialog, false);
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Create Web Files"));
    EXPECT_TRUE(Dialog.findChild<QRadioButton*>(QStringLiteral("WebFilesRadio3"))->isChecked());
    auto* Pb = Dialog.findChild<QCheckBox*>(QStringLiteral("WebFilesBox7"));
    EXPECT_FALSE(Pb->isChecked());
    EXPECT_FALSE(Pb->isEnabled());
    EXPECT_EQ(Pb->text(), QStringLiteral("Racers' Personal Best Times"));
    auto* Box0 = Dialog.findChild<QCheckBox*>(QStringLiteral("WebFilesBox0"));
    auto* Box1 = Dialog.findChild<QCheckBox*>(QStringLiteral("WebFilesBox1"));
    auto* Box11 = Dialog.findChild<QCheckBox*>(QStringLiteral("WebFilesBox11"));
    EXPECT_EQ(Box1->y() - Box0->y(), 15);
    // The boxes stand 15 pixels apart, and the last has an extra gap of 25: 15 * 11 + 25 = 190
    // below the first.
    EXPECT_EQ(Box11->y() - Box0->y(), 15 * 11 + 25);
    auto* List = Dialog.findChild<QListWidget*>(QStringLiteral("WebFilesClassList"));
    ASSERT_EQ(List->count(), 2);
    // While all classes are included the list cannot be changed, and each class counts as chosen.
    EXPECT_FALSE(List->isEnabled());
    // Unticking "Include all classes" frees the list; ticking it again ticks every class.
    Box11->click();
    EXPECT_TRUE(List->isEnabled());
    List->item(0)->setCheckState(Qt::Unchecked);
    Box11->click();
    EXPECT_FALSE(List->isEnabled());
    EXPECT_EQ(List->item(0)->checkState(), Qt::Checked);
    // The list is freed once more, because the tick set back just above had chosen all the classes
    // again. Taking Buggy out then leaves Truggy as the one result.
    Box11->click();
    List->item(0)->setCheckState(Qt::Unchecked);
    Dialog.findChild<QRadioButton*>(QStringLiteral("WebFilesRadio2"))->setChecked(true);
    EXPECT_EQ(StoreWebFilesChoices(Dialog), QStringList{QStringLiteral("Truggy")});
    EXPECT_EQ(LivePreferences->CreateWebFilesAs, 2);
    EXPECT_FALSE(LivePreferences->CreateWebFilesIncludeAll);
    // The setting was on before, so storing writes what the disabled box shows and not what was
    // there.
    EXPECT_FALSE(LivePreferences->CreateWebFilesPersonalBests);
}

TEST_F(WebFilesTest, CancelWritesNothing)
{
    TScopedRealPrintSystem Real;
    // Queued before the call, because CreateWebFiles waits in the dialog's own event loop. The
    // timer fires there, when the dialog is already the active one.
    QTimer::singleShot(0, [] {
        if (auto* Dialog = qobject_cast<TCustomDialogForm*>(QApplication::activeModalWidget()))
            Dialog->CancelButton->click();
    });
    CreateWebFiles(false);
    // SetUp does not make this folder, so its absence shows that the run was not started.
    EXPECT_FALSE(QDir(MeetingReportsDirectory).exists());
}

} // namespace
