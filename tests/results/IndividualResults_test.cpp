/*
 * Checks how race results build up into one page for each pair of race name and driver. Each test
 * feeds rounds through Run, which fills a race table and hands it to
 * UpdateIndividualDriverResults; the shared IndividualResults table then holds one entry per pair.
 * The write calls turn an entry into an HTML file in the temporary folder, with a copy in the
 * local-network folder, and the tests compare the stored values or the text read back. A round
 * must be fed in before its page is asked for, because the pages are made from the stored entries
 * alone.
 */
#include "results/IndividualResults.h"

#include "meeting/MeetingResultsServices.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/WorkingTables.h"
#include "output/PrintSettings.h"
#include "results/ResultsServices.h"

#include "model/MeetingStateTest.h"
#include "support/LocalNetworkPages.h"

#include <QDir>
#include <QProcess>
#include <optional>

namespace {

// Crossing times are milliseconds since the start; the list ends with the end mark.
struct TCarRun {
    QString Name;
    int Position;
    QList<int> Crossings;
};

// The base state is set up first, then the services, then the page folders. TearDown goes the
// other way, so the base state is still in place while the other two are dropped.
class IndividualResultsTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        FServices.emplace(ResultsServices, MeetingLayerResultsServices());
        FPages.emplace(Path(QStringLiteral("work")), Path(QStringLiteral("lan")));
        LivePreferences->PrinterHTMLShadeSecondRows = true;
        // The three colour bytes are equal, so the pages show #EEEEEE whichever end the number is
        // read from.
        LivePreferences->PrinterHTMLShadeColor = 0xEEEEEE;
        MeetingDescription = QStringLiteral("Club Day");
    }
    void TearDown() override
    {
        FPages.reset();
        FServices.reset();
        TMeetingStateTest::TearDown();
    }
    // Plays one round for a list of cars. The car number is the place in the list counted from 1,
    // and the race table is new on each call, so two calls share nothing but the stored results.
    static void Run(const QString& RaceName, int Round, const QList<TCarRun>& Cars, int32_t BestLap = 12345)
    {
        TResizeRunRace Race;
        Race.Name = RaceName;
        Race.RndNo = uint8_t(Round);
        for (int Car = 1; Car <= Cars.size(); ++Car) {
            const TCarRun& Run = Cars[Car - 1];
            TResizeRunRaceDriver& D = *Race.Drivers[0];
            D.Name.SetValue(Car, Run.Name);
            D.RacePosition.SetValue(Car, Run.Position);
            // The first crossing only opens lap 1, so the laps are one fewer than the crossings:
            // 5000, 17500, 30250 make 2 laps. A 999999 in the list counts as a crossing here, so
            // 4000, 999999 makes 1 lap.
            D.LapsDone.SetValue(Car, int(Run.Crossings.size()) - 1);
            D.BestLap.SetValue(Car, BestLap);
            for (int k = 0; k < Run.Crossings.size(); ++k)
                D.RaceTimes.SetValue(Car, k, Run.Crossings[k]);
            // Crossings fill places 0 to size - 1, so the mark goes at place size: three crossings
            // put it at 3.
            D.RaceTimes.SetValue(Car, int(Run.Crossings.size()), TIMES_END_MARK);
        }
        UpdateIndividualDriverResults(Race);
    }
    // Lines are joined with a bare line feed, so that one expected text can run over several lines
    // of the page.
    static QString PageText(const QString& FileName) { return ReadCrLfLines(FileName).join(QLatin1Char('\n')); }

private:
    // Optionals, because both objects must be built inside SetUp, after the base class has done
    // its part, and dropped before its TearDown.
    std::optional<TScopedSeam<TResultsServices>> FServices;
    std::optional<TScopedLocalNetworkPages> FPages;
};

TEST_F(IndividualResultsTest, ThePageShowsEachRoundLapByLap)
{
    // Round 1 three crossings; round 2 one crossing, then a lap that never came (999999).
    Run(QStringLiteral("Buggy"), 1, {{QStringLiteral("Alice Brown"), 2, {5000, 17500, 30250}}});
    Run(QStringLiteral("Buggy"), 2, {{QStringLiteral("Alice Brown"), 1, {4000, 999999}}});
    // The search ignores letter case and outer spaces. Entries count from 1, so the first pair
    // stored is entry 1.
    const int Entry = FindIndividualResult(QStringLiteral(" buggy"), QStringLiteral("ALICE BROWN "));
    ASSERT_EQ(Entry, 1);
    // The first index is the entry and the second the round.
    EXPECT_EQ(IndividualResults->DriverLaps.GetValue(1, 1), 3 - 1);
    EXPECT_EQ(IndividualResults->RacePosition.GetValue(1, 2), 1);

    const QString File = WriteIndividualDriverHTMLFile(QStringLiteral("Buggy"), QStringLiteral("Alice Brown"));
    // The name joins race name and driver, with the space inside the driver's name turned into an
    // underscore.
    EXPECT_EQ(File, QDir(HTMLviaLANTemp).filePath(QStringLiteral("Print_Individual_Drivers_Buggy_Alice_Brown.html")));
    const QStringList Lines = ReadCrLfLines(File);
    const QString Text = Lines.join(QLatin1Char('\n'));
    EXPECT_TRUE(Text.contains(QStringLiteral("<BODY>")));
    EXPECT_TRUE(Text.contains(QStringLiteral("<SPAN CLASS=\"HEADING\">Club Day\n</SPAN><BR>\n")));
    EXPECT_TRUE(Text.contains(QStringLiteral("<SPAN CLASS=\"Heading\">Individual Driver Results</SPAN><BR>\n"
                                             "<SPAN CLASS=\"Heading\">Driver: Buggy Alice Brown</SPAN><BR><BR>\n"
                                             "<SPAN CLASS=\"Small\">\nTarvex Race Management System, Version:")));
    EXPECT_TRUE(Text.contains(QStringLiteral("<SPAN CLASS=\"Small\">File Written: ")));
    // Both rounds have lap times: two columns.
    EXPECT_EQ(Text.count(QStringLiteral("<TD CLASS=\"SecondHeading\">")), 1 + 2 + 6);
    // Row 0 the first crossing itself, row 1 the difference; round 2 ends after row 0.
    EXPECT_TRUE(Text.contains(QStringLiteral("<TD BGCOLOR=#EEEEEE\n CLASS=\"SecondHeading\">0</TD>\n<TD BGCOLOR=#EEEEEE\n WIDTH=10></TD>\n"
                                             "<TD BGCOLOR=#EEEEEE>\n5.000</TD>\n<TD BGCOLOR=#EEEEEE\n WIDTH=10></TD>\n"
                                             "<TD BGCOLOR=#EEEEEE>\n4.000</TD>\n<TD BGCOLOR=#EEEEEE\n WIDTH=10></TD>\n</TR>\n<TR>\n")));
    EXPECT_TRUE(Text.contains(QStringLiteral("<TD\n CLASS=\"SecondHeading\">1</TD>\n<TD\n WIDTH=10></TD>\n"
                                             "<TD>\n12.500</TD>\n<TD\n WIDTH=10></TD>\n<TD>\n</TD>\n<TD\n WIDTH=10></TD>\n")));
    // Row 2 is 30250 - 17500 = 12750 ms, shown as 12.750. Shading falls on the even rows, so rows
    // 0 and 2 have the colour and row 1 has none.
    EXPECT_TRUE(Text.contains(QStringLiteral("<TD BGCOLOR=#EEEEEE>\n12.750</TD>")));
    // Row 3 has no crossing in any round: the last lap row.
    EXPECT_TRUE(Text.contains(QStringLiteral(" CLASS=\"SecondHeading\">3</TD>")));
    EXPECT_FALSE(Text.contains(QStringLiteral(" CLASS=\"SecondHeading\">4</TD>")));
    // Summary rows: Laps Done, Position and Average Lap shaded, the others not.
    EXPECT_TRUE(Text.contains(QStringLiteral("<TD CLASS=\"SecondHeading\">Laps Done</TD><TD WIDTH-10></TD>\n<TD BGCOLOR=#EEEEEE>\n"
                                             "2</TD><TD BGCOLOR=#EEEEEE\n WIDTH=10></TD>\n")));
    EXPECT_TRUE(Text.contains(QStringLiteral("<TD CLASS=\"SecondHeading\">Position</TD><TD WIDTH-10></TD>\n<TD BGCOLOR=#EEEEEE>\n"
                                             "2</TD><TD WIDTH=10></TD><TD BGCOLOR=#EEEEEE>\n1</TD><TD WIDTH=10></TD></TR>\n<TR>\n")));
    // The default best lap of Run, 12345 ms, shown in seconds with three decimals.
    EXPECT_TRUE(Text.contains(QStringLiteral("<TD CLASS=\"SecondHeading\">Best Lap</TD><TD WIDTH-10></TD>\n<TD>12.345</TD><TD WIDTH=10></TD>")));
    // Only the start of this row and the next is compared, so the average and consistency figures
    // themselves are not checked here.
    EXPECT_TRUE(Text.contains(QStringLiteral("<TD CLASS=\"SecondHeading\">Average Lap</TD><TD WIDTH-10></TD>\n<TD BGCOLOR=#EEEEEE>\n")));
    EXPECT_TRUE(Text.contains(QStringLiteral("<TD CLASS=\"SecondHeading\">Consistency</TD><TD WIDTH-10></TD>\n<TD>")));
    EXPECT_TRUE(Text.endsWith(QStringLiteral("</TD><TD WIDTH=10></TD></TR>\n</TABLE>")));
    // Copied whole into the local-network folder.
    EXPECT_EQ(ReadFileBytes(QDir(HTMLviaLANFolder).filePath(QFileInfo(File).fileName())), ReadFileBytes(File));

    // Python's own HTML parser reads the page.
    QProcess Parser;
    // With -c, the argument after the program text arrives as sys.argv[1], so File must come last.
    // The page is decoded as cp1252, and an error in reading or parsing ends the program before it
    // prints ok.
    Parser.start(SystemPython, {QStringLiteral("-c"), QStringLiteral("import sys, html.parser\n"
                                                                    "p = html.parser.HTMLParser()\n"
                                                                    "p.feed(open(sys.argv[1], encoding='cp1252').read()); p.close()\n"
                                                                    "print('ok')"),
                                File});
    // An ASSERT, since the output below means nothing while the parser is still running; the wait
    // ends after 10 seconds.
    ASSERT_TRUE(Parser.waitForFinished(10000));
    EXPECT_EQ(Parser.readAllStandardOutput().trimmed(), QByteArray("ok"));
}

TEST_F(IndividualResultsTest, ARoundStaysFinishedAfterItsFirstMissingCrossing)
{
    LivePreferences->PrinterHTMLShadeSecondRows = false;
    // The gap is in the middle: 20000 comes after the missing crossing. Row 0 shows 5.000, row 1
    // stays empty and is the last row.
    Run(QStringLiteral("Buggy"), 1, {{QStringLiteral("Alice Brown"), 1, {5000, 999999, 20000}}});
    const QString Text = PageText(WriteIndividualDriverHTMLFile(QStringLiteral("Buggy"), QStringLiteral("Alice Brown")));
    EXPECT_TRUE(Text.contains(QStringLiteral(" CLASS=\"SecondHeading\">1</TD>\n<TD\n WIDTH=10></TD>\n<TD>\n</TD>\n")));
    EXPECT_FALSE(Text.contains(QStringLiteral(" CLASS=\"SecondHeading\">2</TD>")));
    // 20000 - 5000 = 15000 ms would appear if the gap were skipped and the later crossing measured
    // against the first one.
    EXPECT_FALSE(Text.contains(QStringLiteral("15.000")));
}

TEST_F(IndividualResultsTest, ShadingOffLeavesEveryCellPlain)
{
    LivePreferences->PrinterHTMLShadeSecondRows = false;
    // Row 0 is coloured when shading is on, so a single crossing is enough to show the setting at
    // work.
    Run(QStringLiteral("Buggy"), 1, {{QStringLiteral("Alice Brown"), 1, {5000}}});
    const QString File = WriteIndividualDriverHTMLFile(QStringLiteral("Buggy"), QStringLiteral("Alice Brown"));
    EXPECT_FALSE(PageText(File).contains(QStringLiteral("BGCOLOR")));
}

TEST_F(IndividualResultsTest, ARoundRunAgainOverwritesIt)
{
    Run(QStringLiteral("Buggy"), 1, {{QStringLiteral("Alice Brown"), 2, {5000, 10000, 15000, 20000}}});
    Run(QStringLiteral("Buggy"), 1, {{QStringLiteral("Alice Brown"), 1, {6000}}});
    // Race name, driver and round are the same as before, so the entry is reused and no second one
    // is added.
    EXPECT_EQ(IndividualResults->RaceDriverDetail.GetLength(), 1);
    EXPECT_EQ(IndividualResults->RacePosition.GetValue(1, 1), 1);
    EXPECT_EQ(IndividualResults->DriverLapTimes.GetValue(1, 1, 0), 6000.0);
    // The second run has one crossing, so lap 1 now holds a negative value as its end. Lap 2 held
    // 15000 from the first run and must be back at 999999, or old times would linger behind the
    // shorter round.
    EXPECT_LT(IndividualResults->DriverLapTimes.GetValue(1, 1, 1), 0.0);
    EXPECT_EQ(IndividualResults->DriverLapTimes.GetValue(1, 1, 2), 999999.0);
}

// A round without a best lap (one crossing, timed from the start) leaves its best lap cell empty:
// the race's "none yet" is never shown as seconds.
TEST_F(IndividualResultsTest, ARoundWithoutABestLapShowsNone)
{
    // One crossing gives 0 laps done, and NO_LAP_TIME replaces the default best lap of Run.
    Run(QStringLiteral("Buggy"), 1, {{QStringLiteral("Alice Brown"), 1, {45000}}}, NO_LAP_TIME);
    const QString Text = PageText(WriteIndividualDriverHTMLPage(1));
    EXPECT_FALSE(Text.contains(QStringLiteral("999.999"))) << Text.toStdString();
    const int Heading = int(Text.indexOf(QStringLiteral("Best Lap</TD>")));
    ASSERT_GE(Heading, 0) << Text.toStdString();
    // Cuts the text from the heading to the end of its table row, so that an empty cell in another
    // row cannot satisfy the check.
    const QString Row = Text.mid(Heading, Text.indexOf(QStringLiteral("</TR>"), Heading) - Heading);
    EXPECT_TRUE(Row.contains(QStringLiteral("<TD></TD>"))) << Row.toStdString();
}

TEST_F(IndividualResultsTest, TwoRaceNamesGiveTwoPages)
{
    Run(QStringLiteral("Buggy"), 1, {{QStringLiteral("Alice Brown"), 1, {5000}}, {QStringLiteral("Carl Dunn"), 2, {5500}}});
    Run(QStringLiteral("Truggy"), 1, {{QStringLiteral("Alice Brown"), 1, {7000}}});
    EXPECT_EQ(IndividualResults->RaceDriverDetail.GetLength(), 3);
    // Entries are numbered in the order they were first stored: Alice in Buggy 1, Carl in Buggy 2,
    // Alice in Truggy 3.
    EXPECT_EQ(FindIndividualResult(QStringLiteral("Truggy"), QStringLiteral("Alice Brown")), 3);
    // A pair that is not stored gives one more than the number of entries, here 3 + 1, and not
    // zero or a negative value. Callers have to compare the result with the length before using it
    // as an index.
    EXPECT_EQ(FindIndividualResult(QStringLiteral("Truggy"), QStringLiteral("Nobody")), 4);
    const QString A = WriteIndividualDriverHTMLFile(QStringLiteral("Buggy"), QStringLiteral("Alice Brown"));
    const QString B = WriteIndividualDriverHTMLFile(QStringLiteral("Truggy"), QStringLiteral("Alice Brown"));
    EXPECT_NE(A, B);
    EXPECT_TRUE(PageText(B).contains(QStringLiteral(">\n7.000</TD>")));
    EXPECT_EQ(QDir(HTMLviaLANFolder).entryList(QDir::Files).size(), 2);
}

TEST_F(IndividualResultsTest, TextsFromDataAreEscaped)
{
    MeetingDescription = QStringLiteral("Tom & Jerry");
    Run(QStringLiteral("Buggy"), 1, {{QStringLiteral("<script>alert(1)</script>"), 1, {5000}}});
    // This call takes the entry number, where WriteIndividualDriverHTMLFile takes the two names.
    const QString Text = PageText(WriteIndividualDriverHTMLPage(1));
    EXPECT_FALSE(Text.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(Text.contains(QStringLiteral("Driver: Buggy &lt;script&gt;alert(1)&lt;/script&gt;</SPAN>")));
    EXPECT_TRUE(Text.contains(QStringLiteral("Tom &amp; Jerry")));
}

TEST_F(IndividualResultsTest, TheFeatureOffWritesNothing)
{
    Run(QStringLiteral("Buggy"), 1, {{QStringLiteral("Alice Brown"), 1, {5000}}});
    // Each pair turns off one of the two settings and leaves the other on, which shows that either
    // alone stops the page.
    for (const auto& [Use, Letter] : {std::pair{false, u'A'}, std::pair{true, u'N'}}) {
        LivePreferences->HTMLviaLANUse = Use;
        LivePreferences->HTMLIndividualDriver = QChar(Letter);
        EXPECT_EQ(WriteIndividualDriverHTMLFile(QStringLiteral("Buggy"), QStringLiteral("Alice Brown")), QString());
    }
    EXPECT_TRUE(QDir(HTMLviaLANTemp).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(HTMLviaLANFolder).entryList(QDir::Files).isEmpty());
}

TEST_F(IndividualResultsTest, APageThatCannotBeWrittenSparesTheOthers)
{
    Run(QStringLiteral("Buggy"), 1, {{QStringLiteral("Alice Brown"), 1, {5000}}, {QStringLiteral("Carl Dunn"), 2, {5500}}});
    // A folder stands where Alice's page would go.
    QDir().mkpath(QDir(HTMLviaLANTemp).filePath(QStringLiteral("Print_Individual_Drivers_Buggy_Alice_Brown.html")));
    // A failed write is reported by an empty file name, the same answer as when the feature is
    // off.
    EXPECT_EQ(WriteIndividualDriverHTMLFile(QStringLiteral("Buggy"), QStringLiteral("Alice Brown")), QString());
    const QString Carl = WriteIndividualDriverHTMLFile(QStringLiteral("Buggy"), QStringLiteral("Carl Dunn"));
    EXPECT_FALSE(Carl.isEmpty());
    // Nothing of Alice's page may reach the local-network folder, so Carl's file stands there
    // alone.
    EXPECT_EQ(QDir(HTMLviaLANFolder).entryList(QDir::Files), QStringList({QFileInfo(Carl).fileName()}));
}

} // namespace
