/*
 * Checks the screens and the web page that show a race meeting on further monitors. The first
 * tests call plain rules with values made by hand: columns, row heights, labels, result rows and
 * page lines. The screen tests then work through global state: they set LivePreferences, open
 * screens with ApplySwitches or StartRace, feed them through the display functions and read grids
 * and labels back. Closed screens are deleted by a posted event, so a test that expects a null
 * screen pointer delivers the deferred deletes first. The last fixture adds the thread that writes
 * the HTML page again and again while the normal main screen is open.
 */
#include "race/MultipleMonitors.h"
#include "kit/tvColours.h"

#include "kit/tvClock.h"
#include "kit/tvStringGrid.h"
#include "kit/tvTextFile.h"
#include "meeting/MeetingResultsServices.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "model/WorkingTables.h"
#include "progression/NextRaceDisplay.h"
#include "progression/RaceResultFile.h"
#include "results/ResultsServices.h"
#include "results/TrackRecords.h"
#include "results/StoredResults.h"
#include "race/CloseRace.h"
#include "race/LiveOutputs.h"
#include "race/MultipleMonitorMainForm.h"
#include "race/MultipleMonitorPage.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"
#include "support/ManagedDisplay.h"
#include "support/TestSupport.h"

#include "kit/tvLayoutFile.h"
#include "kit/tvFormScreen.h"
#include "RaceScreenTest.h"
#include "RunRaceFormTestAccess.h"
#include "progression/DriverResultFiles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace {

// The operator's headings as a race with km/h and sector timing writes them.
const QStringList OperatorHeadings = {"Pos'n\r/Led",
                                      "Car No.",
                                      "ID",
                                      "",
                                      "Name\rDetails",
                                      "Laps\rEst.",
                                      "Time\rEst.",
                                      "Last Lap (km/h)(This Lap)\rFastest Lap (km/h)",
                                      "Gap to in front\rGap to Leader",
                                      "Frequency",
                                      "Transponder",
                                      "Comments"};

// Turns the six switched columns on or off together. The laps, the fastest lap and the transponder
// have no switch here, which is why they keep their widths in the case with all switches off.
void SetSimpleSwitches(TPreferences& P, bool On)
{
    P.MultipleMonitorsSimplePosition = On;
    P.MultipleMonitorsSimpleName = On;
    P.MultipleMonitorsSimpleElapsed = On;
    P.MultipleMonitorsSimpleLastLap = On;
    P.MultipleMonitorsSimpleGapNext = On;
    P.MultipleMonitorsSimpleComments = On;
}

// Writes the page into memory and cuts it at CR LF, so a test can compare it line by line without
// a file on disk. SkipEmptyParts also drops the empty piece after the last line end; a blank line
// inside the page would therefore go unnoticed. The refresh value 5 passed here is the one the
// page test looks for in the meta line.
QStringList PageLines(const TMultipleMonitorPageData& Data)
{
    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    TTextFile File;
    File.Attach(&Buffer);
    WriteMultipleMonitorPage(&File, 5, PrintSettingsSnapshot(), Data);
    File.Close();
    return QString::fromLatin1(Buffer.data()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// A small page with the awkward values in it: a name holding markup, an empty frequency cell and
// an empty third label. They let the page test see that text is escaped and that an empty value
// still gets its element.
TMultipleMonitorPageData SamplePage()
{
    TMultipleMonitorPageData Data;
    Data.ScreenOpen = true;
    Data.NextRaceLabels = {"Buggy A", "Heat 1 Race: 1 of 2", ""};
    Data.GridCaption = "Grid by entries";
    Data.GridRows = {{"Grid", "Car", "Name", "Freq", "Transponder"}, {"1", "3", "<i>x</i>", "", "1234"}};
    Data.CountdownText = "2m 00s";
    Data.CountdownColour = clRed;
    return Data;
}

} // namespace

// The expected list is by column of the simple grid, not by operator heading. Operator heading 7
// holds two lines and feeds columns 7 and 8, and heading 8 then gives its second line to column 9.
TEST(SimpleMonitorColumnsRule, HeadingsAndWidthsFollowTheOperatorsGridAndTheSwitches)
{
    TPreferences P;
    SetSimpleSwitches(P, true);
    const QList<TSimpleMonitorColumn> All = SimpleMonitorColumns(OperatorHeadings, P);
    ASSERT_EQ(All.size(), 12);
    // A heading of two lines is cut at its carriage return: "Pos'n\r/Led" gives "Pos'n". The last
    // lap is cut at its first bracket as well, and the blank before the bracket stays, so "Last
    // Lap (km/h)(This Lap)" gives "Last Lap " with a trailing space. The fastest lap keeps its
    // bracket. Column 11 has no heading but still a width of 100.
    const QList<TSimpleMonitorColumn> Expected = {
        {true, "Pos'n", 50},    {false, "", 0},     {true, "ID", 80},      {false, "", 0},
        {true, "Name", 220},    {true, "Laps", 60}, {true, "Time", 230},   {true, "Last Lap ", 100},
        {true, "Fastest Lap (km/h)", 100}, {true, "Gap to Leader", 100}, {true, "Transponder", -1},
        {false, "", 100}};
    for (int Col = 0; Col < 12; ++Col) {
        // Names the column in a failure message, since the comparison covers the whole entry at
        // once.
        SCOPED_TRACE(Col);
        EXPECT_EQ(All[Col], Expected[Col]);
    }

    // Every switch off: the laps, the best lap and column 10 still show.
    SetSimpleSwitches(P, false);
    const QList<TSimpleMonitorColumn> None = SimpleMonitorColumns(OperatorHeadings, P);
    // These columns fall to width 0 or have it in both cases. Column 2, the ID, is not in the
    // list, so this loop says nothing about it.
    for (int Col : {0, 1, 3, 4, 6, 7, 9, 11})
        EXPECT_EQ(None[Col].Width, 0) << Col;
    EXPECT_EQ(None[5].Width, 60);
    EXPECT_EQ(None[8].Width, 100);
    // Column 10 has the width -1 with the switches on and off alike, so code that adds up column
    // widths must not take it as a number of pixels.
    EXPECT_EQ(None[10].Width, -1);

    // A last-lap heading without a bracket is taken whole.
    QStringList Plain = OperatorHeadings;
    Plain[7] = "Last Lap\rFastest Lap";
    // The switches are still off here; the heading text is filled in all the same, and a hidden
    // column differs by its width.
    EXPECT_EQ(SimpleMonitorColumns(Plain, P)[7].Heading, "Last Lap");
    EXPECT_EQ(SimpleMonitorColumns(Plain, P)[8].Heading, "Fastest Lap");
}

// Both kinds of screen scale the default row height by a percentage, but each takes its own
// preference. The cases give the other preference a different value, so a mix-up of the two shows
// as a wrong height.
TEST(MultipleMonitorRowHeightsRule, SimpleRowsByItsFontNormalRowsByTheLargerFont)
{
    struct TCase {
        const char* Name;
        bool Simple;
        int Default, SimpleFont, Larger;
        TMonitorRowHeights Heights;
    };
    // Heights holds the heading row first, then a car's row. Simple: 22 at 250 percent is 55 for
    // both. Rounding: 21 at 133 percent is 27.93, so 28. Normal: 22 at 150 percent is 33, and the
    // heading is twice that, 66.
    const TCase Cases[] = {
        {"simple: every row the same", true, 22, 250, 100, {55, 55}},
        {"simple rounds to the nearest pixel", true, 21, 133, 100, {28, 28}},
        {"normal: heading twice a row", false, 22, 250, 100, {44, 22}},
        {"normal, larger font", false, 22, 250, 150, {66, 33}},
        {"normal rounds", false, 21, 250, 133, {56, 28}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TPreferences P;
        P.MultipleMonitorsSimpleFont = Case.SimpleFont;
        P.RaceLargerFontSize = Case.Larger;
        EXPECT_EQ(MultipleMonitorGridRowHeights(Case.Simple, Case.Default, P), Case.Heights);
    }
    // The operator's grid has one heading row and two rows a car, the simple grid one row a car.
    // Thirteen rows are 1 + 6 x 2, so six cars, and the simple grid needs 1 + 6 = 7. A grid with
    // its heading alone stays at one row.
    EXPECT_EQ(SimpleMonitorRowCount(13), 7);
    EXPECT_EQ(SimpleMonitorRowCount(1), 1);
}

// The second argument chooses the layout: false spreads class and round over two labels, true puts
// them on the first label. The answer has three entries in each of these cases, with empty strings
// for unused lines, so a label that is no longer needed is blanked.
TEST(FurtherMonitorNextRaceLabelsRule, StatusWholeClassAndRoundSplitByScreen)
{
    TNextRaceDetails Status;
    Status.StatusOnly = true;
    // All twelve rows get two empty cells first, so that the rows this test leaves alone can still
    // be indexed.
    Status.Rows = TGridRows(12, QStringList{QString(), QString()});
    Status.Rows[1][0] = "Meet concluded";
    // With StatusOnly set, the text comes from the first cell of row 1 alone. A text without the
    // "Class: " caption goes through unchanged; the next case shows the caption being taken off.
    EXPECT_EQ(FurtherMonitorNextRaceLabels(Status, false), (QStringList{"Meet concluded", "", ""}));
    Status.Rows[1][0] = "Class: Buggy";
    EXPECT_EQ(FurtherMonitorNextRaceLabels(Status, true), (QStringList{"Buggy", "", ""}));

    TNextRaceDetails Details;
    Details.Rows = TGridRows(12, QStringList{QString(), QString()});
    Details.Rows[1] = QStringList{"Class: ", "Buggy A"};
    Details.Rows[2] = QStringList{"Round: ", "Heat 2"};
    Details.Rows[3] = QStringList{"Race: ", "1 of 3"};
    // The caption "Round: " is dropped while "Race: " is kept. That caption ends in a blank and
    // another one is put before the value, hence the two blanks in "Race:  1 of 3".
    EXPECT_EQ(FurtherMonitorNextRaceLabels(Details, false), (QStringList{"Buggy A", "Heat 2 Race:  1 of 3", ""}));
    EXPECT_EQ(FurtherMonitorNextRaceLabels(Details, true), (QStringList{"Buggy A Heat 2 Race:  1 of 3", "", ""}));
}

// Row V looks for the first car whose position is V or -V. With the positions 1, 3, 3, -2 the rows
// are Ann, Di, Bob and an empty one.
TEST(MonitorResultsRule, RowVShowsTheFirstCarAtPlaceVAndEmptyRowsWhereNoneIs)
{
    TPreferences P;
    // The comment column reads the running program's settings.
    const TKeptValue<TPreferences*> Live(LivePreferences);
    // The global now points at an object of this test, so it must not keep that value once P is
    // gone. Live is declared after P and is therefore destroyed before it.
    LivePreferences = &P;
    TResizeRunRace Race;
    Race.Name = "Buggy ";
    // The cars are stored by column in the first Drivers entry, and car numbers start at 1, so
    // Names and Positions are read at Car - 1.
    TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    const QStringList Names = {"Ann", "Bob", "Cy", "Di"};
    // Place 2 is held by nobody outright, place 3 is shared by Bob and Cy, and Di has a negative
    // position.
    const int Positions[] = {1, 3, 3, -2};
    for (int Car = 1; Car <= 4; ++Car) {
        Cars.Name.SetValue(Car, Names[Car - 1]);
        Cars.RacePosition.SetValue(Car, Positions[Car - 1]);
        // Laps and times differ from car to car, so a row that mixes two cars is noticed. Car 1
        // gets 9 laps and 301000 ms, the values checked in the first row.
        Cars.LapsDone.SetValue(Car, 10 - Car);
        Cars.FinalTime.SetValue(Car, 300000 + Car * 1000);
    }
    const TMonitorResults Results = MonitorResultRows(Race, P);
    ASSERT_EQ(Results.Rows.size(), 4);
    EXPECT_EQ(Results.Rows[0].value(0), "1st");
    EXPECT_EQ(Results.Rows[0].value(1), "Ann");
    EXPECT_EQ(Results.Rows[0].value(2), "9");
    EXPECT_EQ(Results.Rows[0].value(3), FormatDuration(301000, QLatin1Char('S')));
    // A car not placed (negative position) shows its name without a place.
    EXPECT_EQ(Results.Rows[1].value(0), "");
    EXPECT_EQ(Results.Rows[1].value(1), "Di");
    EXPECT_EQ(Results.Rows[2].value(0), "3rd");
    EXPECT_EQ(Results.Rows[2].value(1), "Bob");
    // Cy shares place 3 with Bob, who comes first in the list, so Cy gets no row of his own. No
    // car has place 4, and that row keeps its seven empty cells; the number of rows follows the
    // number of cars.
    EXPECT_EQ(Results.Rows[3], QStringList(7));
    EXPECT_TRUE(Results.Header.startsWith("Results: Buggy "));
}

// Twelve drivers go in and ten rows come out, in the order of the list. The list is taken as
// already sorted: places are numbered by index and the test does not ask for any sorting.
TEST(MonitorTopTenRule, AtMostTenRowsAndDNSWithoutATime)
{
    TResizeTempDriver List;
    List.NoDrivers = 12;
    for (int d = 1; d <= 12; ++d) {
        List.DriverData.Name.SetValue(d, 1, QStringLiteral("Driver %1").arg(d));
        List.LapsRnd.SetValue(d, 1, 20 - d);
        // Driver 2 gets the value that stands for no time. He does have 18 laps, but his row must
        // show "DNS" in the laps cell and leave the time empty.
        List.TimesRnd.SetValue(d, 1, d == 2 ? 999999.0 : 300.5);
    }
    const TMonitorTopTen Top = MonitorTopTen("Buggy", List);
    EXPECT_EQ(Top.Header, "Top 10 Qualifiers for Buggy");
    ASSERT_EQ(Top.Rows.size(), 10);
    // The list holds seconds and FormatDuration takes milliseconds, so 300.5 becomes 300500.
    EXPECT_EQ(Top.Rows[0], (QStringList{"1st", "Driver 1", "19", FormatDuration(300500, QLatin1Char('P'))}));
    EXPECT_EQ(Top.Rows[1], (QStringList{"2nd", "Driver 2", "DNS", ""}));
    EXPECT_EQ(Top.Rows[9].value(0), "10th");
}

// The best round of a driver is moved into round 1 and his other rounds are emptied, so code that
// reads round 1 afterwards sees his best single heat. The list is changed in place.
TEST(KeepBestSingleHeatRule, MoreLapsThenTheLowerTime)
{
    // Driver 1 has 10 laps in 300 s, 11 in 310 s and 11 in 305 s. More laps win first, which drops
    // the quickest time of all, and the lower time then decides between the two rounds of 11 laps.
    TResizeTempDriver List;
    List.NoDrivers = 2;
    List.LapsRnd.SetValue(1, 1, 10);
    List.TimesRnd.SetValue(1, 1, 300.0);
    List.LapsRnd.SetValue(1, 2, 11);
    List.TimesRnd.SetValue(1, 2, 310.0);
    List.LapsRnd.SetValue(1, 3, 11);
    List.TimesRnd.SetValue(1, 3, 305.0);
    // Driver 2 has run no heat, marked by -1 laps. His time must end as 999999, not as the zero of
    // a fresh list, or he would seem to have the lowest time.
    List.LapsRnd.SetValue(2, 1, -1);
    KeepBestSingleHeat(List);
    EXPECT_EQ(List.LapsRnd.GetValue(1, 1), 11);
    EXPECT_DOUBLE_EQ(List.TimesRnd.GetValue(1, 1), 305.0);
    // An emptied round holds -1 laps and the time 999999, the same pair that marks a heat not run.
    EXPECT_EQ(List.LapsRnd.GetValue(1, 2), -1);
    EXPECT_DOUBLE_EQ(List.TimesRnd.GetValue(1, 3), 999999.0);
    EXPECT_DOUBLE_EQ(List.TimesRnd.GetValue(2, 1), 999999.0);
}

// Compares the body from its first tag to the end of the page, so an added, lost or moved line
// fails. The head is checked just for its first line and the refresh line.
TEST(MultipleMonitorPageRule, ThePageLineForLineWithEveryTextEscaped)
{
    const QStringList Lines = PageLines(SamplePage());
    const int Body = int(Lines.indexOf("<BODY>"));
    // indexOf gives -1 when the tag is not there; the test stops then, as the comparison below
    // starts at this index.
    ASSERT_GT(Body, 0);
    EXPECT_EQ(Lines.first(), "<HTML>");
    EXPECT_TRUE(Lines.contains("<meta http-equiv=\"refresh\" content=\"5\" >"));
    // The first entry of GridRows is written as headings with alignment, the later ones as plain
    // cells, and the caption's COLSPAN of 5 matches the five columns. The empty third label still
    // gives a SPAN, and clRed comes out as #FF0000.
    const QStringList Expected = {
        "<BODY>", "<TABLE BORDER=0>", "<TR>", "<TD VALIGN=\"TOP\" ALIGN=\"LEFT\">",
        "<SPAN STYLE=\"color:#FF0000;font-size:36\">Buggy A</SPAN><BR>",
        "<SPAN STYLE=\"color:#FF0000;font-size:36\">Heat 1 Race: 1 of 2</SPAN><BR>",
        "<SPAN STYLE=\"color:#FF0000;font-size:36\"></SPAN><BR>", "</TD>", "<TD WIDTH=300>", "<TABLE BORDER=1>", "<TR>",
        "<TD VALIGN=\"TOP\" ALIGN=\"LEFT\" COLSPAN=5>", "<SPAN STYLE=\"font-weight:bold\">Grid by entries</SPAN>", "</TD>",
        "</TR>", "<TR>", "<TD VALIGN=\"TOP\" ALIGN=\"LEFT\">Grid</TD>", "<TD VALIGN=\"TOP\" ALIGN=\"LEFT\">Car</TD>",
        "<TD VALIGN=\"TOP\" ALIGN=\"LEFT\">Name</TD>", "<TD VALIGN=\"TOP\" ALIGN=\"LEFT\">Freq</TD>",
        "<TD VALIGN=\"TOP\" ALIGN=\"LEFT\">Transponder</TD>", "</TR>", "<TR>", "<TD>1</TD>", "<TD>3</TD>",
        "<TD>&lt;i&gt;x&lt;/i&gt;</TD>", "<TD></TD>", "<TD>1234</TD>", "</TR>", "</TABLE>", "</TD>", "</TR>", "<TR>", "<TD>",
        "<SPAN STYLE=\"color:#FF0000;font-size:120\">2m 00s</SPAN>", "</TD>", "</TR>", "</TABLE>", "</BODY>", "</HTML>"};
    EXPECT_EQ(Lines.mid(Body), Expected);
}

// ---- The screens ----

class MultipleMonitorsTest : public TRaceScreenTest {
protected:
    // The base fixture and its six drivers come first, then the settings these tests rely on.
    // Tests still have to turn on the normal or simple switch themselves, through the preferences
    // or ApplySwitches.
    void SetUp() override
    {
        TRaceScreenTest::SetUp();
        EnterSixDrivers();
        FOldRowHeight = GridBaseRowHeight;
        // The row height is a global that outlives the test, so the old value is kept. With a
        // fixed 22 the tests can state pixels: 150 percent of it is the 33 expected of the main
        // screens.
        GridBaseRowHeight = 22;
        LivePreferences->OptionsMultipleMonitors = true;
        LivePreferences->MultipleMonitorsCutDownMain = true;
    }
    // Takes down the screens before the base fixture goes, then clears the globals a later test
    // would inherit. In CloseMultipleMonitorMainScreen false means the normal screen and true the
    // simple one.
    void TearDown() override
    {
        CloseMultipleMonitorMainScreen(false);
        CloseMultipleMonitorMainScreen(true);
        CloseMultipleMonitorRaceScreens();
        ForgetMultipleMonitorResultRaces();
        // Once a class is set for the top ten, calls for another class are ignored. Without this
        // reset the next test could not show its own list.
        Top10QualifyingRaceRow = 0;
        GridBaseRowHeight = FOldRowHeight;
        TRaceScreenTest::TearDown();
    }
    // The further race screens open as part of the start, so a test sets its switches before it
    // calls this. The kind defaults to 'R' for a race; 'P' starts practice.
    void StartRace(QChar Kind = QLatin1Char('R'))
    {
        RunRaceInitLoad();
        RunRaceStart(Kind, 0);
    }
    // A five-minute race started with the simple race screen at its font Percent, its own timer
    // held: the test ticks it (SimpleRaceTick) on the moved clock.
    void StartSimpleScreenRace(int Percent)
    {
        LivePreferences->MultipleMonitorsSimpleRace = true;
        LivePreferences->MultipleMonitorsSimpleFont = uint16_t(Percent);
        StartRace();
        ASSERT_TRUE(RunRaceForm && MultipleMonitorsSimpleRaceForm);
        SetRaceLength(0, 5);
        // With its signals blocked the timer may keep running but its timeout reaches no slot. The
        // race then advances by SimpleRaceTick alone and does not depend on how fast the machine
        // is.
        TRunRaceFormTestAccess(RunRaceForm.data()).RunRaceTimer()->blockSignals(true);
        ASSERT_TRUE(SettledFrameOf(MultipleMonitorsSimpleRaceForm).isValid());
    }
    // One second of race: the clock moves by 1000 ms, the timer's handler is called directly, and
    // the events that follow are processed so that layouts are up to date when the test measures.
    // The clock has to move first, as the handler works out the time from it.
    static void SimpleRaceTick()
    {
        AdvanceClockForTest(1000);
        // A tick may end the race and close its form, so the pointer is looked at each time.
        if (RunRaceForm)
            RunRaceForm->RunRaceTimerTimer();
        QCoreApplication::processEvents();
    }
    // Opens or closes the main screens the way a change of preferences does. The same two switches
    // also rule the further race screens, so a race started afterwards opens those too.
    void ApplySwitches(bool Normal, bool Simple)
    {
        TPreferences Prior;
        // The copy is made before the switches are written; taken later, it would equal the new
        // settings and the call would get no picture of what went before.
        LivePreferences->CopyTo(Prior);
        LivePreferences->MultipleMonitorsNormalRace = Normal;
        LivePreferences->MultipleMonitorsSimpleRace = Simple;
        ApplyMultipleMonitorMainScreens(Prior, *LivePreferences);
    }

    // As a member the clock is set before SetUp runs and released after TearDown, so screens are
    // opened and closed on test time throughout.
    const TScopedTestClock Clock{QDateTime(QDate(2018, 6, 3), QTime(14, 5))};

private:
    uint16_t FOldRowHeight = 22;
};

// The main screen's three splitters come back at the sizes saved in the layout file.
TEST_F(MultipleMonitorsTest, TheMainScreensSplittersComeBackWhereTheyWereLeft)
{
    ApplySwitches(true, false);
    ASSERT_TRUE(MultipleMonitorsNormalMainScreen);
    // The layout keys are built from the form's object name, so it is read while the screen still
    // exists.
    const QString Form = MultipleMonitorsNormalMainScreen->objectName();
    CloseMultipleMonitorMainScreen(false);
    // The closed screen is really deleted here, before the sizes are written, so it cannot
    // overwrite them on its way out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(WriteLayoutInteger(SplitterDataSection, Form + QStringLiteral(".MultipleMonitorsRowsSplitter.Top"), 210));
    ASSERT_TRUE(WriteLayoutInteger(SplitterDataSection, Form + QStringLiteral(".MultipleMonitorsGridSplitter.Left"), 300));
    ASSERT_TRUE(WriteLayoutInteger(SplitterDataSection, Form + QStringLiteral(".MultipleMonitorsResults1Splitter.Left"), 260));
    ApplySwitches(false, false);
    // The screen is made anew after the layout has been written, so the sizes it shows can come
    // from the file alone.
    ApplySwitches(true, false);
    ASSERT_TRUE(MultipleMonitorsNormalMainScreen);
    TMultipleMonitorMainForm& Screen = *MultipleMonitorsNormalMainScreen;
    Screen.resize(1200, 700);
    Screen.show();
    // Widget sizes are final once the window has been shown and laid out, so the panels are not
    // measured before that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Screen));
    QCoreApplication::processEvents();
    // Each splitter value sizes the panel before it: the rows splitter's Top of 210 is the height
    // of TopPanel, and the two Left values, 300 and 260, are the widths of NextRacePanel and
    // RaceResultsPanel.
    for (const auto& [Name, Size] : {std::pair{"TopPanel", 210}, {"NextRacePanel", 300}, {"RaceResultsPanel", 260}}) {
        const QWidget* Panel = Screen.findChild<QWidget*>(QString::fromLatin1(Name));
        ASSERT_NE(Panel, nullptr) << Name;
        EXPECT_EQ(std::string(Name) == "TopPanel" ? Panel->height() : Panel->width(), Size) << Name;
    }
}

// Follows both further race screens from the start of a race to its end: names and titles, the
// controls taken away, each screen's own grid layout, the time texts and the closing.
TEST_F(MultipleMonitorsTest, ARaceOpensTheNormalAndTheSimpleRaceScreen)
{
    LivePreferences->MultipleMonitorsNormalRace = true;
    LivePreferences->MultipleMonitorsSimpleRace = true;
    LivePreferences->MultipleMonitorsSimpleFont = 200;
    StartRace();
    ASSERT_TRUE(MultipleMonitorsNormalRaceForm);
    ASSERT_TRUE(MultipleMonitorsSimpleRaceForm);
    TRunRaceForm& Normal = *MultipleMonitorsNormalRaceForm;
    TRunRaceForm& Simple = *MultipleMonitorsSimpleRaceForm;
    EXPECT_EQ(Normal.objectName(), "MultipleMonitorsNormalRaceScreen");
    EXPECT_EQ(Simple.objectName(), "MultipleMonitorsSimpleRaceScreen");
    EXPECT_EQ(Normal.windowTitle(), "Multiple Monitors Normal Race Screen: " + RunRaceForm->windowTitle());
    EXPECT_EQ(Simple.windowTitle(), "Multiple Monitors Simple Race Screen: " + RunRaceForm->windowTitle());
    // The same details as the operator's screen: the further screens show his race and do not run
    // one of their own.
    EXPECT_EQ(Normal.RaceDetails(), RunRaceForm->RaceDetails());
    for (TRunRaceForm* Screen : {&Normal, &Simple}) {
        // A further screen is for watching, so the tool bar, the status bar and the top control
        // bar are hidden on it.
        EXPECT_FALSE(Screen->ControlShown("RunRaceToolBar"));
        EXPECT_FALSE(Screen->ControlShown("RunRaceStatusBar"));
        EXPECT_FALSE(Screen->ControlShown("RunRaceTopControlBar"));
    }
    EXPECT_TRUE(RunRaceForm->ControlShown("RunRaceTopControlBar")) << "the operator keeps his";
    // The simple screen: the time left where the split laps were, one row a car.
    EXPECT_FALSE(Simple.ControlShown("RightHolderPanel"));
    EXPECT_TRUE(Simple.ControlShown("RunRaceSplitLapsPanel"));
    EXPECT_FALSE(Simple.ControlShown("RunRaceSplitLapsStringGrid"));
    TRunRaceFormTestAccess SimpleAccess(&Simple);
    EXPECT_EQ(SimpleAccess.RemainingTimeLabel()->parentWidget(), SimpleAccess.RunRaceSplitLapsPanel());
    TtvStringGrid& Grid = *Simple.RaceGrid();
    // Six cars with one row each and one heading row, where the operator's grid has two rows a
    // car.
    EXPECT_EQ(Grid.RowCount(), 7);
    EXPECT_EQ(Grid.Cells(4, 0), "Name");
    // A column that the simple screen does not use stays in the grid at width 0. Column numbers
    // are therefore the same on both screens, and column 4 is the name on each.
    EXPECT_EQ(Grid.ColWidths(1), 0);
    // The heading is included: on the simple screen all rows share one height, here 200 percent of
    // the default.
    for (int Row = 0; Row < Grid.RowCount(); ++Row)
        EXPECT_EQ(Grid.RowHeights(Row), PercentOf(200, Grid.DefaultRowHeight())) << Row;
    // The normal screen: a copy of the operator's grid with its widths.
    EXPECT_EQ(Normal.RaceGrid()->RowCount(), RunRaceForm->RaceGrid()->RowCount());
    EXPECT_EQ(Normal.RaceGrid()->Cells(4, 0), RunRaceForm->RaceGrid()->Cells(4, 0));
    EXPECT_EQ(Normal.RaceGrid()->RowHeights(0), 2 * Normal.RaceGrid()->DefaultRowHeight());

    // The tick's texts follow.
    RunRaceForm->ShowTimeLabels("1m 00s", "4m 00s");
    // ShowTimeLabels changes the operator's screen alone. The two copies get the texts when the
    // tick is copied to them.
    CopyRaceTickToMultipleMonitors();
    EXPECT_EQ(Simple.RemainingTimeText(), "4m 00s");
    EXPECT_EQ(Normal.RemainingTimeText(), "4m 00s");

    CloseMultipleMonitorRaceScreens();
    // Closing only posts the deletion. Without this call the screen pointers would still be set
    // when they are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(MultipleMonitorsNormalRaceForm);
    EXPECT_FALSE(MultipleMonitorsSimpleRaceForm);
}

// Both further race screens are copies of the operator's screen from the race's start: before the
// first lap every car's row is there (position and name), not blank rows.
TEST_F(MultipleMonitorsTest, TheFurtherRaceScreensListEveryCarBeforeTheFirstLap)
{
    LivePreferences->MultipleMonitorsNormalRace = true;
    LivePreferences->MultipleMonitorsSimpleRace = true;
    StartRace();
    ASSERT_TRUE(RunRaceForm && MultipleMonitorsNormalRaceForm && MultipleMonitorsSimpleRaceForm);
    const TtvStringGrid& Operator = *RunRaceForm->RaceGrid();
    const TtvStringGrid& Simple = *MultipleMonitorsSimpleRaceForm->RaceGrid();
    const TtvStringGrid& Normal = *MultipleMonitorsNormalRaceForm->RaceGrid();
    ASSERT_EQ(Simple.RowCount(), 7);
    for (int Position = 1; Position <= 6; ++Position) {
        // The operator's upper row for position P is 2P - 1, since row 0 is the heading and a car
        // takes two rows. Position 3 is row 5 there and row 3 on the simple screen; the normal
        // screen uses the operator's row numbers.
        const int Upper = 2 * Position - 1;
        // Stops on a blank name first, as two blank cells would compare equal and prove nothing.
        ASSERT_FALSE(Operator.Cells(4, Upper).isEmpty()) << Position;
        EXPECT_EQ(Simple.Cells(4, Position), Operator.Cells(4, Upper)) << Position;
        EXPECT_EQ(Simple.Cells(0, Position), Operator.Cells(0, Upper)) << Position;
        EXPECT_EQ(Normal.Cells(4, Upper), Operator.Cells(4, Upper)) << Position;
    }
}

TEST_F(MultipleMonitorsTest, StoppingTheRaceClosesItsFurtherScreensAndShowsTheResultsPanel)
{
    LivePreferences->MultipleMonitorsNormalRace = true;
    LivePreferences->MultipleMonitorsSimpleRace = true;
    // Opens the two main screens beside the race screens. The results panel checked below is on
    // the simple main screen, which stays open when the race ends.
    ApplySwitches(true, true);
    StartRace();
    ASSERT_TRUE(MultipleMonitorsNormalRaceForm);
    ASSERT_TRUE(MultipleMonitorsSimpleRaceForm);
    // Makes sure the panel is hidden during the race, so that seeing it later is an effect of the
    // stop.
    ASSERT_FALSE(MultipleMonitorsSimpleMainScreen->PanelShown("RaceResultsPanel"));
    CheckCancelRace(false);
    // The stop may leave work in the event queue, so that is run first; the deletions are then
    // delivered by their own call.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(MultipleMonitorsNormalRaceForm);
    EXPECT_FALSE(MultipleMonitorsSimpleRaceForm);
    EXPECT_TRUE(MultipleMonitorsSimpleMainScreen->PanelShown("RaceResultsPanel"));
}

// Under a window manager, three races one after the other, each stopped by the operator's
// "Stop": the normal race screen for a further monitor opens each time where the user left it,
// to the pixel, and that is the place its layout keeps (it climbed a title bar's height between
// two races).
TEST_F(MultipleMonitorsTest, UnderAWindowManagerTheNormalRaceScreenStaysPutRaceAfterRace)
{
    // Where a window lands and how much its frame adds is up to the window manager, so these
    // checks have a meaning only with one running.
    if (!InProcessUnderWindowManager())
        return;
    LivePreferences->MultipleMonitorsNormalRace = true;
    // The click on Stop below runs inside the test, so a question it raises has to be answered
    // without a user.
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    // Where the user left it at the last meeting.
    const QString Screen = QStringLiteral("MultipleMonitorsNormalRaceScreen");
    const QRect Left(240, 108, 900, 560);
    // The file keeps the corners as QRect gives them, and right() and bottom() name the last pixel
    // inside. A left edge of 240 and a width of 900 give 1139, not 1140; likewise 108 and 560 give
    // 667.
    for (const auto& [Key, Value] : {std::pair{".TopX", Left.left()}, {".TopY", Left.top()}, {".BottomX", Left.right()},
                                     {".BottomY", Left.bottom()}})
        ASSERT_TRUE(WriteLayoutInteger(FormsDataSection, Screen + QLatin1String(Key), Value));
    // Three rounds, since an error of one title bar's height adds up from race to race: each
    // screen opens at the place the one before it saved.
    for (int Race = 1; Race <= 3; ++Race) {
        SCOPED_TRACE(Race);
        StartRace();
        ASSERT_TRUE(RunRaceForm && MultipleMonitorsNormalRaceForm);
        // No tick may arrive while the frame settles and is measured.
        TRunRaceFormTestAccess(RunRaceForm.data()).RunRaceTimer()->blockSignals(true);
        const QRect Frame = SettledFrameOf(MultipleMonitorsNormalRaceForm);
        ASSERT_TRUE(Frame.isValid());
        // The position is compared on the frame, title bar included, and the size on the window's
        // inside. Mixing the two is what would shift the window by the height of its title bar.
        EXPECT_EQ(Frame.topLeft(), Left.topLeft()) << Frame.x() << "," << Frame.y();
        EXPECT_EQ(MultipleMonitorsNormalRaceForm->size(), Left.size());
        // The click goes to the button that the tool bar made for the action, so the stop takes
        // the same path as the operator's.
        QWidget* Stop = TRunRaceFormTestAccess(RunRaceForm.data()).RunRaceToolBar()->widgetForAction(RunRaceForm->findChild<QAction*>(QStringLiteral("CancelToolButton")));
        ASSERT_NE(Stop, nullptr);
        QTest::mouseClick(Stop, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The old screen must be gone before the next round, or that round would measure it in
        // place of a new one.
        ASSERT_FALSE(MultipleMonitorsNormalRaceForm);
        // Reads back what closing the screen has saved. The default of -1 is outside the expected
        // place, so an entry that was not written fails too.
        EXPECT_EQ(QPoint(ReadLayoutInteger(FormsDataSection, Screen + QStringLiteral(".TopX"), -1),
                         ReadLayoutInteger(FormsDataSection, Screen + QStringLiteral(".TopY"), -1)),
                  Left.topLeft())
            << "the place kept is the frame's";
    }
}

// Under a window manager, a minute of a five-minute race on the simple race screen of a further
// monitor, tick after tick on the moved clock: the screen keeps the one layout it opened with, the
// window, the time's panel and the cars' grid their sizes, every car's row in sight, and the time
// left whole on its panel. (The time's font was the first size that overfilled its panel: the panel
// grew under it each tick, the window past the screen's foot, the grid was squeezed out and
// "1m42" showed as "m42".)
TEST_F(MultipleMonitorsTest, UnderAWindowManagerTheSimpleRaceScreenKeepsItsLayoutTheWholeRace)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_NO_FATAL_FAILURE(StartSimpleScreenRace(150));
    TRunRaceForm& Simple = *MultipleMonitorsSimpleRaceForm;
    TRunRaceFormTestAccess Access(&Simple);
    QWidget* Panel = Access.RunRaceSplitLapsPanel();
    QLabel* Time = Access.RemainingTimeLabel();
    TtvStringGrid* Grid = Simple.RaceGrid();
    const auto Tick = [] { SimpleRaceTick(); };
    // One tick comes before the measuring, so that the time left has its text and its font before
    // the sizes are taken as the standard for the rest of the minute.
    Tick();
    const QSize Window = Simple.size();
    const QRect PanelPlace = Panel->geometry();
    const QRect GridPlace = Grid->geometry();
    // The font in use after the first tick. It must be larger than 9 points, since a tiny font
    // would pass all the checks for fitting.
    const int Font = Time->font().pointSize();
    EXPECT_GT(Font, 9) << "as large as the panel takes";
    // Begins at 2 because the first tick is already done. Sixty seconds of a five-minute race
    // leave four minutes, the "4m0s" checked after the loop.
    for (int Second = 2; Second <= 60; ++Second) {
        Tick();
        SCOPED_TRACE(Second);
        ASSERT_TRUE(MultipleMonitorsSimpleRaceForm);
        EXPECT_EQ(Simple.size(), Window);
        EXPECT_EQ(Panel->geometry(), PanelPlace);
        EXPECT_EQ(Grid->geometry(), GridPlace);
        const QString Text = Time->text();
        // Compares with the operator's screen, which shows that the text really moves on with each
        // tick. A frozen label would keep its layout with no trouble.
        ASSERT_EQ(Text, RunRaceForm->RemainingTimeText());
        const QFontMetrics Metrics(Time->font());
        // The text's width is measured against the label's inside and its height against the
        // panel. If either is larger, digits are cut off or the panel is pushed to grow.
        EXPECT_LE(Metrics.horizontalAdvance(Text), Time->contentsRect().width()) << Text.toStdString() << " whole";
        EXPECT_LE(Metrics.height(), Panel->height()) << Text.toStdString();
        // Stops at the first second that fails, as the later ones would mostly repeat the same
        // message.
        if (HasFailure())
            break;
    }
    EXPECT_EQ(Time->text(), QStringLiteral("4m0s"));
    // Every car's row in sight below the headings.
    EXPECT_EQ(Grid->TopRow(), Grid->FixedRows());
    // The rows that fit must be at least the car rows, that is all rows less the fixed heading.
    // Together with the top row at its start this means that nothing has to be scrolled.
    EXPECT_GE(Grid->VisibleRowCount(), Grid->RowCount() - Grid->FixedRows());
    EXPECT_LE(Simple.frameGeometry().bottom(), Simple.screen()->availableGeometry().bottom());
    // Saves a picture for a person to look at when the environment variable names a folder.
    // grabWindow(0) takes the whole screen, so the window's place on it can be seen as well.
    if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty()) {
        EXPECT_TRUE(Simple.screen()->grabWindow(0).save(Folder + QStringLiteral("/simple_race_after_a_minute.png")));
    }
}

// Under a window manager, the simple race screen at the size it opens with, its font as a new
// preference set has it and a race of the most cars: every car's row in sight and the time left
// whole below them, large enough to be read across the pits. (The cars' rows took the whole
// height: the time left showed only once the window was made larger by hand.)
TEST_F(MultipleMonitorsTest, UnderAWindowManagerTheSimpleRaceScreenShowsTheTimeLeftAtItsOpeningSize)
{
    if (!InProcessUnderWindowManager())
        return;
    // A fresh TPreferences supplies the values of a new set for the number of cars and, below, for
    // the font. The test follows the defaults if they change.
    LivePreferences->MaximumCarsInRace = TPreferences().MaximumCarsInRace;
    ASSERT_NO_FATAL_FAILURE(StartSimpleScreenRace(TPreferences().MultipleMonitorsSimpleFont));
    TRunRaceForm& Simple = *MultipleMonitorsSimpleRaceForm;
    TRunRaceFormTestAccess Access(&Simple);
    // One tick gives the time label its text; the checks below need one that is not empty.
    SimpleRaceTick();
    if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty()) {
        EXPECT_TRUE(Simple.grab().save(Folder + QStringLiteral("/simple_race_as_it_opens.png")));
    }
    TtvStringGrid* Grid = Simple.RaceGrid();
    // The grid is not scrolled: its first row below the headings is the first car.
    EXPECT_EQ(Grid->TopRow(), Grid->FixedRows());
    EXPECT_GE(Grid->VisibleRowCount(), Grid->RowCount() - Grid->FixedRows()) << "every car's row in sight";
    const QLabel* Time = Access.RemainingTimeLabel();
    const QWidget* Panel = Access.RunRaceSplitLapsPanel();
    const QString Text = Time->text();
    ASSERT_FALSE(Text.isEmpty());
    EXPECT_TRUE(Time->isVisible());
    const QFontMetrics Metrics(Time->font());
    EXPECT_LE(Metrics.horizontalAdvance(Text), Time->contentsRect().width()) << Text.toStdString() << " whole";
    EXPECT_LE(Metrics.height(), Panel->height()) << Text.toStdString();
    // As large as the cars' names at least.
    EXPECT_GE(Metrics.height(), QFontMetrics(Grid->font()).height()) << "the time left reads as well as the rows";
    EXPECT_LE(Simple.frameGeometry().bottom(), Simple.screen()->availableGeometry().bottom());
}

// The simple main screen starts with only the next race, also when the start then makes every
// open window again and shows it (as after a restart), both "Show Top" settings on; the normal
// screen shows the panels its settings ask for. (After a restart the simple screen showed the
// empty top ten and top qualifiers panels over its lower half.)
TEST_F(MultipleMonitorsTest, TheSimpleMainScreenStartsWithOnlyTheNextRaceAfterARestartToo)
{
    LivePreferences->MultipleMonitorsShowTop10Qualifying = true;
    LivePreferences->MultipleMonitorsShowTopQualifiers = true;
    ApplySwitches(true, true);
    ASSERT_TRUE(MultipleMonitorsSimpleMainScreen && MultipleMonitorsNormalMainScreen);
    const QStringList Hidden = {QStringLiteral("Top10Panel"), QStringLiteral("TopQualifiersPanel"),
                                QStringLiteral("RaceResultsPanel"), QStringLiteral("PreviousRaceResultsPanel"),
                                QStringLiteral("MultipleMonitorsNextRaceGridPanel")};
    // Run once as the screens open and once after they are made again. The text it is given tells
    // in a failure which of the two it was.
    const auto OnlyTheNextRace = [&Hidden](const char* When) {
        SCOPED_TRACE(When);
        for (const QString& Panel : Hidden)
            EXPECT_FALSE(MultipleMonitorsSimpleMainScreen->PanelShown(Panel)) << Panel.toStdString();
        // The normal screen serves as the counterpart: it shows both panels, so the settings are
        // on and the simple screen is leaving them out by itself.
        for (const char* Panel : {"Top10Panel", "TopQualifiersPanel"})
            EXPECT_TRUE(MultipleMonitorsNormalMainScreen->PanelShown(QString::fromLatin1(Panel))) << Panel;
    };
    OnlyTheNextRace("as it opens");
    // The start makes every open window again, and shows it.
    RecreateAllForms(false);
    // The pointers are read again after the forms have been made anew. Hiding and showing then
    // runs the show handling once more, where a panel could come back.
    for (TMultipleMonitorMainForm* Screen : {MultipleMonitorsSimpleMainScreen.data(), MultipleMonitorsNormalMainScreen.data()}) {
        Screen->hide();
        Screen->show();
    }
    QCoreApplication::processEvents();
    OnlyTheNextRace("made again and shown again");
    // A setting switched off still hides its panel.
    LivePreferences->MultipleMonitorsShowTop10Qualifying = false;
    // Making the forms again reads the settings again, so a setting changed in the meantime takes
    // effect here.
    RecreateAllForms(false);
    EXPECT_FALSE(MultipleMonitorsNormalMainScreen->PanelShown(QStringLiteral("Top10Panel")));
}

// Practice has no simple race screen, even with its switch on. The normal one opens without the
// panel for split laps.
TEST_F(MultipleMonitorsTest, PracticeOpensOnlyTheNormalScreenWithoutItsSplitLaps)
{
    LivePreferences->MultipleMonitorsNormalRace = true;
    LivePreferences->MultipleMonitorsSimpleRace = true;
    StartRace(QLatin1Char('P'));
    ASSERT_TRUE(MultipleMonitorsNormalRaceForm);
    EXPECT_FALSE(MultipleMonitorsSimpleRaceForm);
    EXPECT_FALSE(MultipleMonitorsNormalRaceForm->ControlShown("RunRaceSplitLapsPanel"));
}

TEST_F(MultipleMonitorsTest, TheMainScreensFontsAndRowsScaleByTheirPercent)
{
    LivePreferences->MultipleMonitorsNormalMainFontSize = 150;
    TFont Font = GetFormProgramFont();
    Font.Size = 10;
    // Keeps the program font, which all forms share, so that it can be put back at the end.
    const TFont Old = GetFormProgramFont();
    // The font is set before the screen opens, as the screen works out its own size from it: 150
    // percent of 10 points is 15.
    SetFormProgramFont(Font);
    ApplySwitches(true, false);
    ASSERT_TRUE(MultipleMonitorsNormalMainScreen);
    EXPECT_EQ(TMultipleMonitorMainForm::MainWindowFontSize(), 10);
    TMultipleMonitorMainForm& Screen = *MultipleMonitorsNormalMainScreen;
    EXPECT_EQ(Screen.font().pointSize(), 15);
    // All three grids follow the one percentage, in the font and in the rows: 22 pixels at 150
    // percent are 33.
    for (TtvStringGrid* Grid : {Screen.NextRaceGrid(), Screen.ResultsGrid(true), Screen.TopTenGrid()}) {
        EXPECT_EQ(Grid->font().pointSize(), 15);
        EXPECT_EQ(Grid->RowHeights(1), 33);
    }
    SetFormProgramFont(Old);
}

// Every start opens the main screens as it loads the preferences and then gives every open
// window the program font again (as applying some preferences does): the screens' next-race lines
// keep their screen's size through it, as the grids do. (The lines came up at the program font's
// size at every start but the first, a third as high as the first run drew them.)
TEST_F(MultipleMonitorsTest, UnderAWindowManagerTheMainScreensNextRaceLinesKeepTheirSizeStartAfterStart)
{
    if (!InProcessUnderWindowManager())
        return;
    // The percentages are far from 100 and differ between the screens, so a line that falls back
    // to the program font, or takes the other screen's size, stands out.
    LivePreferences->MultipleMonitorsNormalMainFontSize = 200;
    LivePreferences->MultipleMonitorsSimpleMainFontSize = 250;
    ApplySwitches(true, true);
    ASSERT_TRUE(MultipleMonitorsNormalMainScreen && MultipleMonitorsSimpleMainScreen);
    // These pointers are used again after RecreateAllForms, so the test counts on the form objects
    // staying the same while their contents are made anew.
    const QList<TMultipleMonitorMainForm*> Screens = {MultipleMonitorsNormalMainScreen.data(), MultipleMonitorsSimpleMainScreen.data()};
    QList<int> Heights;
    for (TMultipleMonitorMainForm* Screen : Screens) {
        ASSERT_TRUE(SettledFrameOf(Screen).isValid());
        const QLabel* Line = Screen->findChild<QLabel*>(QStringLiteral("NextRaceDetailsLabel1"));
        ASSERT_NE(Line, nullptr);
        EXPECT_EQ(Line->font().pointSize(), Screen->NextRaceGrid()->font().pointSize()) << "the screen's size";
        // Keeps the height as first drawn, the standard for both later rounds.
        Heights.append(QFontMetrics(Line->font()).height());
    }
    // Two rounds, as a size may survive the first time the forms are made again and still be lost
    // or scaled once more at the second.
    for (int Start = 1; Start <= 2; ++Start) {
        SCOPED_TRACE(Start);
        RecreateAllForms(false);
        QCoreApplication::processEvents();
        for (int Index = 0; Index < Screens.size(); ++Index) {
            const QLabel* Line = Screens[Index]->findChild<QLabel*>(QStringLiteral("NextRaceDetailsLabel1"));
            EXPECT_EQ(QFontMetrics(Line->font()).height(), Heights[Index]) << Screens[Index]->objectName().toStdString();
            // The font alone is not enough: the label must also have grown to hold it, or the text
            // would be cut off.
            EXPECT_GE(Line->height(), Heights[Index]) << "drawn whole";
            EXPECT_EQ(Line->font().pointSize(), Screens[Index]->NextRaceGrid()->font().pointSize());
        }
    }
    if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty()) {
        QTest::qWait(300);
        // Takes the whole screen, so both main screens can be in the one picture. The short wait
        // before it gives them time to paint.
        EXPECT_TRUE(Screens[1]->screen()->grabWindow(0).save(Folder + QStringLiteral("/main_screens_after_recreate.png")));
    }
}

TEST_F(MultipleMonitorsTest, TheSimpleMainScreenClosesAndOpensWithOnlyTheNextRacePanel)
{
    ApplySwitches(false, true);
    ASSERT_TRUE(MultipleMonitorsSimpleMainScreen);
    TMultipleMonitorMainForm& Screen = *MultipleMonitorsSimpleMainScreen;
    EXPECT_EQ(Screen.windowTitle(), SimpleMainScreenCaption);
    EXPECT_TRUE(Screen.PanelShown("NextRacePanel"));
    for (const char* Hidden : {"RaceResultsPanel", "MultipleMonitorsNextRaceGridPanel", "Top10Panel", "TopQualifiersPanel",
                               "PreviousRaceResultsPanel"})
        EXPECT_FALSE(Screen.PanelShown(Hidden)) << Hidden;
    // The user cannot close it.
    Screen.close();
    // The pointer must still be set after close(), and the rest of the test goes on using the same
    // screen. The screen goes away when its switch is turned off, as shown further down.
    EXPECT_TRUE(MultipleMonitorsSimpleMainScreen);

    // After a race the results, before the next one the grid.
    MultipleMonitorsShowRaceResults();
    EXPECT_TRUE(Screen.PanelShown("RaceResultsPanel"));
    EXPECT_FALSE(Screen.PanelShown("MultipleMonitorsNextRaceGridPanel"));
    // The results and the grid of the next race take turns: showing one hides the other.
    MultipleMonitorsShowNextRaceGrid();
    EXPECT_FALSE(Screen.PanelShown("RaceResultsPanel"));
    EXPECT_TRUE(Screen.PanelShown("MultipleMonitorsNextRaceGridPanel"));

    ApplySwitches(false, false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(MultipleMonitorsSimpleMainScreen);
    // The grid panel was showing when the screen was closed. The new screen must not bring that
    // back but start with the next race alone.
    ApplySwitches(false, true);
    ASSERT_TRUE(MultipleMonitorsSimpleMainScreen);
    EXPECT_TRUE(MultipleMonitorsSimpleMainScreen->PanelShown("NextRacePanel"));
    EXPECT_FALSE(MultipleMonitorsSimpleMainScreen->PanelShown("RaceResultsPanel"));
    EXPECT_FALSE(MultipleMonitorsSimpleMainScreen->PanelShown("MultipleMonitorsNextRaceGridPanel"));
}

TEST_F(MultipleMonitorsTest, TheMainScreensShowTheNextRaceItsGridAndTheCountdown)
{
    // The last seconds in the alert red, as the page's colour number (blue, green, red from the top byte down).
    const QColor Alert = ProgramColour::AlertText;
    // Puts red in the lowest byte and blue in the third, the reverse of the usual #RRGGBB order.
    // Pure red would be 0x0000FF.
    const TColor UrgentCountdownColour = TColor(Alert.red() | (Alert.green() << 8) | (Alert.blue() << 16));
    // The next race's grid in entry order: its first place is the first slot's driver, whatever
    // random grid an earlier case drew.
    RaceData->GridMethodHeats.SetValue(1, QLatin1Char('E'));
    ApplySwitches(true, true);
    ASSERT_TRUE(MultipleMonitorsNormalMainScreen);
    TMultipleMonitorMainForm& Normal = *MultipleMonitorsNormalMainScreen;
    EXPECT_EQ(Normal.NextRaceGrid()->Cells(2, 0), "Name");
    EXPECT_EQ(Normal.NextRaceGrid()->Cells(2, 1), SixDrivers().value(0));
    EXPECT_FALSE(Normal.NextRaceLabels().value(0).isEmpty());
    // The simple screen joins class and round on its first line, so its second label is empty
    // while the normal screen uses both.
    EXPECT_TRUE(MultipleMonitorsSimpleMainScreen->NextRaceLabels().value(1).isEmpty());
    // 90000 ms is a minute and a half, still in the ordinary colour. At 20000 ms the colour has
    // changed; the test fixes these two points and not where the change lies between them.
    DisplayCountdown(90000);
    EXPECT_EQ(Normal.CountdownText(), FormatDuration(90000, QLatin1Char('C')));
    // One call updates both main screens.
    EXPECT_EQ(MultipleMonitorsSimpleMainScreen->CountdownText(), Normal.CountdownText());
    EXPECT_NE(Normal.PageData().CountdownColour, UrgentCountdownColour);
    DisplayCountdown(20000);
    EXPECT_EQ(Normal.PageData().CountdownColour, UrgentCountdownColour);

    // A race in progress shows its status text alone.
    RaceRunningState = RUNNING_RACE;
    DisplayNextRace(QLatin1Char('M'), nullptr);
    EXPECT_EQ(Normal.NextRaceLabels(), (QStringList{LivePreferences->DescriptionMeetingRace + " is in progress", "", ""}));
    // The running state is a global and is put back by hand, so that the next test does not find a
    // race in progress.
    RaceRunningState = RUNNING_NOTHING;
}

TEST_F(MultipleMonitorsTest, StoredResultsFillTheResultsGridsAndABadFileLeavesThemAlone)
{
    LivePreferences->MultipleMonitorsResultsComments = false;
    ApplySwitches(true, false);
    TMultipleMonitorMainForm& Screen = *MultipleMonitorsNormalMainScreen;
    WriteDriverRace(1, "Buggy", {"Ann", "Bob", "Cy"});
    WriteDriverRace(2, "Truck", {"Dee", "Eve"});
    // Number 0 has no race behind it, and the last result number stays 0.
    DisplayMultipleMonitorsResults(0, true);
    EXPECT_EQ(MultipleMonitorsLastResultNumber, 0);
    // The second argument chooses the grid: true for the last race, false for the one before. Each
    // grid remembers its own number.
    DisplayMultipleMonitorsResults(2, true);
    DisplayMultipleMonitorsResults(1, false);
    EXPECT_EQ(MultipleMonitorsLastResultNumber, 2);
    EXPECT_EQ(MultipleMonitorsPreviousResultNumber, 1);
    EXPECT_TRUE(Screen.ResultsHeader(true).startsWith("Results: Truck"));
    EXPECT_TRUE(Screen.ResultsHeader(false).startsWith("Results: Buggy"));
    TtvStringGrid& Grid = *Screen.ResultsGrid(true);
    EXPECT_EQ(Grid.Cells(0, 0), "Pos'n");
    EXPECT_EQ(Grid.Cells(6, 0), "Cons");
    EXPECT_EQ(Grid.ColWidths(4), 0);  // comments switched off
    EXPECT_GT(Grid.ColWidths(1), 0);
    QStringList Names;
    // The names are collected first, because the order of the rows depends on the places in the
    // stored race and the test is not about that.
    for (int Row = 1; Row < Grid.RowCount(); ++Row)
        Names << Grid.Cells(1, Row);
    EXPECT_TRUE(Names.contains("Dee"));
    EXPECT_TRUE(Names.contains("Eve"));

    // A file that does not load changes nothing shown.
    QFile::remove(RaceResultFileName(SaveDirectory, 3));
    WriteFileBytes(RaceResultFileName(SaveDirectory, 3), "not a race");
    DisplayMultipleMonitorsResults(3, true);
    EXPECT_TRUE(Screen.ResultsHeader(true).startsWith("Results: Truck"));
    // The grid still holds a driver of the Truck race, so the failed load cleared neither the
    // header nor the rows.
    EXPECT_TRUE(Names.contains(Grid.Cells(1, 1)));
}

// The results grid of a further monitor gives each driver the comment his printed results give
// him, never the item the results are called out with: the holders of the track record the
// record's printed text, a black-flagged car the black flag's.
TEST_F(MultipleMonitorsTest, TheResultsGridShowsThePrintedCommentsNotTheCalledOnes)
{
    // Swaps in the results services of the meeting layer for this test, as the comments come from
    // there and not from the grid itself.
    const TScopedSeam<TResultsServices> Services(ResultsServices, MeetingLayerResultsServices());
    const TKeptValue<bool> Records(TrackRecordsLoaded);
    TPreferences& P = *LivePreferences;
    P.MultipleMonitorsResultsComments = true;
    P.PrintResultsTR = true;
    P.PrintResultsTextTR = QStringLiteral("New Track Record");
    // The called version of the comment is switched on with a speech text and a sound file of its
    // own. Were the grid to use either, its text would differ from the printed one.
    P.CallResultsTR = true;
    P.WavRaceResultsTR.UseSpeech = true;
    P.WavRaceResultsTR.SpeechText = QStringLiteral("a new track record for");
    P.WavRaceResultsTR.FileName = QStringLiteral("TrackRecord.wav");
    P.PrintResultsTextBlackFlag = QStringLiteral("Black Flagged");
    // Cy has no laps, and with this comment off in both its forms his cell must stay empty.
    P.PrintResultsDNF = false;
    P.CallResultsDNF = false;
    ApplySwitches(true, false);
    // Ann 3 laps in 60 s, the class's track record to the time; Bob 3 laps in 44.5 s; Cy none.
    const QString File = WriteDriverRace(1, QStringLiteral("Buggy"), {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")});
    std::unique_ptr<TResizeRunRace> Race;
    ASSERT_TRUE(LoadRaceResult(Race, File, false, false));
    // The record below is built with three laps, so the stored race has to give Ann exactly that
    // many.
    ASSERT_EQ(Race->Drivers[0]->LapsDone.GetValue(1), 3);
    TrackRecordClasses->SetValue(1, QStringLiteral("Buggy"));
    // Duration and layout are copied from the loaded race, so the record belongs to the same
    // class, length and layout. With Ann's own time as the record, she equals it and Bob beats it;
    // both get the comment.
    TrackRecordDurations->SetValue(1, Race->Rtime);
    TrackRecordLayouts->SetValue(1, Race->Layout);
    TrackRecordLaps->SetValue(1, 3);
    TrackRecordTimes->SetValue(1, Race->Drivers[0]->FinalTime.GetValue(1));
    TrackRecordsLoaded = true;
    TtvStringGrid& Grid = *MultipleMonitorsNormalMainScreen->ResultsGrid(true);
    // Gathers the comments by driver name, so the checks do not depend on who stands in which row.
    // Column 1 is the name and column 4 the comment.
    const auto Comments = [&Grid] {
        QMap<QString, QString> ByName;
        for (int Row = 1; Row < Grid.RowCount(); ++Row)
            ByName[Grid.Cells(1, Row)] = Grid.Cells(4, Row).trimmed();
        return ByName;
    };

    // The stored race, as the closing of its results shows it.
    DisplayMultipleMonitorsResults(1, true);
    EXPECT_GT(Grid.ColWidths(4), 0);
    EXPECT_EQ(Comments(), (QMap<QString, QString>{{QStringLiteral("Ann"), QStringLiteral("New Track Record")},
                                                  {QStringLiteral("Bob"), QStringLiteral("New Track Record")},
                                                  {QStringLiteral("Cy"), QString()}}));

    // A race whose Bob was black-flagged (a flag the race holds, not its file).
    Race->Drivers[0]->CarWithDriver.SetValue(2, QLatin1Char('B'));
    // Shown straight from memory, since reading the file again would lose the flag just set. The
    // first argument, false, means the normal screen and the last, true, the grid of the last
    // race.
    ShowResultsOnFurtherMainScreen(false, MonitorResults(*Race, P), true);
    // Bob's laps and time are unchanged and still beat the record, so the black flag takes the
    // place of that comment and is not added to it.
    EXPECT_EQ(Comments(), (QMap<QString, QString>{{QStringLiteral("Ann"), QStringLiteral("New Track Record")},
                                                  {QStringLiteral("Bob"), QStringLiteral("Black Flagged")},
                                                  {QStringLiteral("Cy"), QString()}}));
}

TEST_F(MultipleMonitorsTest, ACorrectedStoredRaceIsShownAgainOnlyWhereItIsShown)
{
    ApplySwitches(true, false);
    TMultipleMonitorMainForm& Screen = *MultipleMonitorsNormalMainScreen;
    WriteDriverRace(1, "Buggy", {"Ann", "Bob"});
    WriteDriverRace(2, "Truck", {"Dee", "Eve"});
    // Race 2 goes to the last grid and race 1 to the previous one. The corrected race below is
    // thus in the second grid, and a refresh that wrote to the first would be noticed.
    DisplayMultipleMonitorsResults(2, true);
    DisplayMultipleMonitorsResults(1, false);
    // The stored races are corrected: a race not shown changes nothing, a shown one is read again
    // into its own grid.
    WriteDriverRace(1, "Sedan", {"Ann", "Bob"});
    WriteDriverRace(3, "Kart", {"Fay"});
    RefreshMultipleMonitorsResults(3);
    EXPECT_TRUE(Screen.ResultsHeader(true).startsWith("Results: Truck"));
    EXPECT_TRUE(Screen.ResultsHeader(false).startsWith("Results: Buggy"));
    // The class in the file has changed from Buggy to Sedan, so the new header proves that the
    // file was read again.
    RefreshMultipleMonitorsResults(1);
    EXPECT_TRUE(Screen.ResultsHeader(true).startsWith("Results: Truck"));
    EXPECT_TRUE(Screen.ResultsHeader(false).startsWith("Results: Sedan"));
    // A refresh replaces contents and leaves alone which race each grid stands for.
    EXPECT_EQ(MultipleMonitorsLastResultNumber, 2);
    EXPECT_EQ(MultipleMonitorsPreviousResultNumber, 1);
}

TEST_F(MultipleMonitorsTest, AClosedResultBecomesTheLastRaceShownOrWaitsForTheNextStart)
{
    std::optional<TScopedSeam<TStatusBarMessageRoutine>> Status;
    QStringList Messages;
    // Collects the status bar texts, as the message is the one sign that a result has been held
    // back.
    Status.emplace(StatusBarMessageRoutine, [&Messages](const QString& Text, const QString&) { Messages << Text; });
    ApplySwitches(true, false);
    TMultipleMonitorMainForm& Screen = *MultipleMonitorsNormalMainScreen;
    WriteDriverRace(1, "Buggy", {"Ann", "Bob"});
    WriteDriverRace(2, "Truck", {"Dee", "Eve"});
    DisplayMultipleMonitorsResults(1, true);
    // The closed race moves into the last grid, and the race shown there before moves to the
    // previous one: 1 gives way to 2.
    MultipleMonitorsResultsClosed(2);
    EXPECT_EQ(MultipleMonitorsLastResultNumber, 2);
    EXPECT_EQ(MultipleMonitorsPreviousResultNumber, 1);
    EXPECT_TRUE(Screen.ResultsHeader(true).startsWith("Results: Truck"));
    EXPECT_TRUE(Screen.ResultsHeader(false).startsWith("Results: Buggy"));

    // Held back: nothing changes until the next race starts.
    LivePreferences->MultipleMonitorsDelayResults = true;
    WriteDriverRace(3, "Kart", {"Fay"});
    MultipleMonitorsResultsClosed(3);
    EXPECT_TRUE(Messages.contains("Multiple Monitor display of results delayed ... "));
    // The held race has been announced but not shown, so the Truck race keeps its place.
    EXPECT_TRUE(Screen.ResultsHeader(true).startsWith("Results: Truck"));
    // Sets by hand the number and file of the held race, which the call below then shows.
    ResultSaveNumber = 3;
    DelayedPrintResultFile = RaceResultFileName(SaveDirectory, 3);
    ShowDelayedMultipleMonitorsResults();
    EXPECT_TRUE(Messages.contains("Displaying Multiple Monitor delayed results ... "));
    EXPECT_TRUE(Screen.ResultsHeader(true).startsWith("Results: Kart"));
    EXPECT_EQ(MultipleMonitorsLastResultNumber, 3);
    // The name of the held file is a global; left filled, it would make a later test show a
    // delayed result.
    DelayedPrintResultFile.clear();
}

TEST_F(MultipleMonitorsTest, TheTopTenKeepsItsClassOnceSet)
{
    ApplySwitches(true, false);
    TResizeTempDriver List;
    TResizeMatchDriverInfo Match;
    List.NoDrivers = 1;
    List.DriverData.Name.SetValue(1, 1, "Ann");
    List.LapsRnd.SetValue(1, 1, 10);
    List.TimesRnd.SetValue(1, 1, 300.0);
    DisplayMultipleMonitorsTop10Qualifying(1, Match, List);
    EXPECT_EQ(Top10QualifyingRaceRow, 1);
    EXPECT_EQ(MultipleMonitorsNormalMainScreen->TopTenGrid()->Cells(1, 1), "Ann");
    List.DriverData.Name.SetValue(1, 1, "Bob");
    // The call for class row 2 changes neither the chosen row nor the grid: the first class set,
    // row 1 with Ann, stays.
    DisplayMultipleMonitorsTop10Qualifying(2, Match, List);
    EXPECT_EQ(Top10QualifyingRaceRow, 1);
    EXPECT_EQ(MultipleMonitorsNormalMainScreen->TopTenGrid()->Cells(1, 1), "Ann");
}

// ---- The page thread ----

class MultipleMonitorPageTest : public MultipleMonitorsTest {
protected:
    // Adds a folder and the settings for the page. They are in place before a test opens the
    // normal screen, because that is what starts the thread, and the folder must exist for its
    // first page to succeed.
    void SetUp() override
    {
        MultipleMonitorsTest::SetUp();
        Folder = Path("lan");
        QDir().mkpath(Folder);
        LivePreferences->HTMLviaLANUse = true;
        LivePreferences->HTMLMultipleMonitor = QLatin1Char('A');
        LivePreferences->HTMLviaLANDirectory = Folder;
        LivePreferences->HTMLviaLANRaceResend = 20;
    }
    // The thread is stopped first; otherwise it could still be writing while the screens and the
    // folder are taken away.
    void TearDown() override
    {
        ShutdownHTMLviaLANMultiple();
        MultipleMonitorsTest::TearDown();
    }
    QString PageFile() const { return QDir(Folder).filePath(MultipleMonitorPageFileName); }
    QString Folder;
};

TEST_F(MultipleMonitorPageTest, ThePageIsRewrittenWhileTheNormalScreenIsOpenAndReadersSeeWholePages)
{
    // The first entry's name is set before the screen opens, so it is in the grid from which the
    // page is filled.
    RaceEntries->Name.SetValue(1, 1, "<i>x</i>");
    ApplySwitches(true, false);
    ASSERT_TRUE(HTMLviaLANMultipleRunning);
    THTMLviaLANMultipleThread* Thread = HTMLviaLANMultipleThreadObject;
    // Three pages show that the thread repeats its work. qWaitFor keeps the event loop turning
    // while it waits, which a plain sleep would not do.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Thread->PagesWritten() >= 3; }, 5000));
    const QString Page = QString::fromLatin1(ReadFileBytes(PageFile()));
    EXPECT_TRUE(Page.contains("<TD>&lt;i&gt;x&lt;/i&gt;</TD>"));
    EXPECT_FALSE(Page.contains("<i>x</i>"));

    // A reader polling the folder while the pages are rewritten only ever finds whole pages.
    std::atomic<int> Broken{0}, Read{0};
    // Reads the page up to 300 times from a second thread. A moment in which the file cannot be
    // opened is passed over; a page that opens must end with its closing tag. The outcome is kept
    // in atomic counters and checked after the join.
    std::thread Reader([&] {
        for (int i = 0; i < 300; ++i) {
            QFile File(PageFile());
            if (!File.open(QIODevice::ReadOnly))
                continue;
            const QByteArray Bytes = File.readAll();
            ++Read;
            if (!Bytes.trimmed().endsWith("</HTML>"))
                ++Broken;
        }
    });
    const int Before = Thread->PagesWritten();
    // At least five pages are written after the reader has started, so the two have a chance to
    // overlap.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Thread->PagesWritten() >= Before + 5; }, 5000));
    Reader.join();
    // If no read had succeeded, a count of no broken pages would mean nothing.
    EXPECT_GT(Read.load(), 0);
    EXPECT_EQ(Broken.load(), 0);

    // Closed, no page is written any more: the thread is gone (at once, or when it ends its
    // turn), so nothing can write the page again.
    const QPointer<THTMLviaLANMultipleThread> Stopping(Thread);
    ApplySwitches(false, false);
    EXPECT_FALSE(HTMLviaLANMultipleRunning);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Stopping.isNull(); }, 5000));
    // The last page is removed, so a file found here afterwards could only come from a new write.
    QFile::remove(PageFile());
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(PageFile()));
}

TEST_F(MultipleMonitorPageTest, APageThatCannotBeWrittenIsTriedAgain)
{
    // The folder has not been made, so the first pages must fail and be counted as failed without
    // ending the thread.
    LivePreferences->HTMLviaLANDirectory = Path("missing");
    ApplySwitches(true, false);
    THTMLviaLANMultipleThread* Thread = HTMLviaLANMultipleThreadObject;
    ASSERT_NE(Thread, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Thread->PagesFailed() > 0; }, 5000));
    EXPECT_EQ(Thread->PagesWritten(), 0);
    // The folder appears while the thread runs. Nothing is restarted, so the page that now
    // succeeds comes from the thread's own next try.
    QDir().mkpath(Path("missing"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Thread->PagesWritten() > 0; }, 5000));
}

TEST_F(MultipleMonitorPageTest, ABrowserReadsTheGridAsATable)
{
    if (!QFile::exists("/usr/bin/chromium"))
        GTEST_SKIP() << "chromium is not installed";
    ApplySwitches(true, false);
    THTMLviaLANMultipleThread* Thread = HTMLviaLANMultipleThreadObject;
    ASSERT_TRUE(QTest::qWaitFor([&] { return Thread->PagesWritten() > 0; }, 5000));
    const QString Copy = Path("page.html");
    // The browser gets a copy, as the thread goes on replacing the page itself.
    QFile::copy(PageFile(), Copy);
    QProcess Browser;
    // Its own files (settings, crash reports) go with the test's folder.
    Browser.setProcessEnvironment(ToolEnvironmentIn(Path("chromium-home")));
    Browser.start("/usr/bin/chromium", {"--headless", "--no-sandbox", "--disable-gpu", "--user-data-dir=" + Path("chromium"),
                                        "--dump-dom", QUrl::fromLocalFile(Copy).toString()});
    ASSERT_TRUE(Browser.waitForFinished(60000));
    const QString Dom = QString::fromUtf8(Browser.readAllStandardOutput());
    // A browser prints its parsed document with tags in small letters and attributes in quotes, so
    // the page's <TABLE BORDER=1> appears as shown here. Finding it means the browser took the
    // markup as a table.
    EXPECT_TRUE(Dom.contains("<table border=\"1\">")) << Dom.left(400).toStdString();
    EXPECT_TRUE(Dom.contains("<td>" + SixDrivers().value(0) + "</td>"));
}

TEST_F(MultipleMonitorsTest, TheTopQualifiersAreEachClassBestByItsBestSingleHeat)
{
    ApplySwitches(true, false);
    // Heat results by driver: round 1 and round 2 (laps, seconds). Carl's second heat is the best
    // single heat although Alice leads the first round.
    const QMap<QString, QList<std::pair<int, double>>> Heats = {
        {"Alice Brown", {{10, 300.0}, {10, 310.0}}},
        {"Carl Dunn", {{9, 280.0}, {11, 305.0}}},
        {"Eve Ford", {{10, 305.0}, {9, 250.0}}},
    };
    // Stands in for the reading of stored heats. The list arrives with its drivers' names filled
    // in, and the laps and times are looked up by name, so the order of the entries does not
    // matter.
    const TScopedSeam<TStoredResultsSource> Source(
        StoredResultsSource, [&Heats](const char*, int Row, int Mode, TResizeTempDriver& List, TResizeMatchDriverInfo&) {
            EXPECT_EQ(Mode, 1);
            // Classes other than the first report success but add no heats. This gives the second
            // class its row with a name and no result.
            if (Row != 1)
                return true;
            for (int d = 1; d <= List.NoDrivers; ++d) {
                // A driver not in the map gets an empty list of runs, so his laps and times are
                // left as they came.
                const auto Runs = Heats.value(List.DriverData.Name.GetValue(d, 1));
                for (int r = 1; r <= Runs.size(); ++r) {
                    List.LapsRnd.SetValue(d, r, Runs[r - 1].first);
                    List.TimesRnd.SetValue(d, r, Runs[r - 1].second);
                }
            }
            return true;
        });

    DisplayMultipleMonitorsTopQualifiers();
    const TtvStringGrid& Grid = *MultipleMonitorsNormalMainScreen->TopQualifiersGrid();
    EXPECT_EQ(Grid.Rows(0).mid(0, 4), (QStringList{"Class", "Driver Name", "Laps", "Time"}));
    // Carl's 11 laps beat the 10 of Alice and Eve, so his slower time does not count against him.
    // The 305.0 s of the list are 305000 ms here.
    EXPECT_EQ(Grid.Rows(1).mid(0, 4), (QStringList{"Buggy", "Carl Dunn", "11", FormatDuration(305000, QLatin1Char('P'))}));
    // A class without a race run names its first driver without laps or time.
    EXPECT_EQ(Grid.Cells(0, 2), "Truggy");
    EXPECT_EQ(Grid.Cells(1, 2), "Gus Hall");
    EXPECT_TRUE(Grid.Cells(2, 2).isEmpty());
}

TEST_F(MultipleMonitorsTest, PictureOfTheFurtherMonitors)
{
    const QString Folder = qEnvironmentVariable("TARVEX_GRAB_FURTHER_MONITORS");
    // Without a folder there is nothing to check, and the test is reported as skipped, not as
    // passed.
    if (Folder.isEmpty())
        GTEST_SKIP() << "no picture asked for";
    LivePreferences->MultipleMonitorsSimpleName = true;
    LivePreferences->MultipleMonitorsSimpleFont = 200;
    LivePreferences->MultipleMonitorsSimpleMainFontSize = 150;
    LivePreferences->MultipleMonitorsNormalMainFontSize = 120;
    ApplySwitches(true, true);
    WriteDriverRace(1, "Buggy", {"Ann Smith", "Bob Jones", "Cy Twombly"});
    WriteDriverRace(2, "Truck", {"Dee Dee", "Eve Long"});
    DisplayMultipleMonitorsResults(2, true);
    DisplayMultipleMonitorsResults(1, false);
    DisplayCountdown(95000);
    // The same window size for all pictures makes them easy to compare, and the wait lets the new
    // size be laid out and painted before the grab.
    const auto Grab = [&Folder](QWidget* Window, const QString& Name) {
        Window->resize(1000, 650);
        QTest::qWait(300);
        EXPECT_TRUE(Window->grab().save(QDir(Folder).filePath(Name + ".png")));
    };
    Grab(MultipleMonitorsNormalMainScreen, "normal_main");
    // Taken before any panel is switched on. The results and grid pictures follow in that order,
    // since each call changes what the same screen shows.
    Grab(MultipleMonitorsSimpleMainScreen, "simple_main_start");
    MultipleMonitorsShowRaceResults();
    Grab(MultipleMonitorsSimpleMainScreen, "simple_main_results");
    MultipleMonitorsShowNextRaceGrid();
    Grab(MultipleMonitorsSimpleMainScreen, "simple_main_grid");
    StartRace();
    RaceRun.LapsStart = -1;
    for (int Car = 1; Car <= 6; ++Car)
        CurrentRunRace->Drivers[0]->LapsDone.SetValue(Car, -1);
    MinimumLapTime = 0;
    for (int Lap = 1; Lap <= 3; ++Lap)
        for (int Car = 1; Car <= 6; ++Car) {
            // Times are worked out so that the cars cross in a steady order: lap 2 of car 3 is at
            // 2 x 20000 + 3 x 700 = 42100 ms. The last car is 4200 ms into a lap, well before the
            // next lap begins.
            CurrentRunRace->RaceElap = Lap * 20000 + Car * 700;
            // Laps are entered through each car's key, as an operator would type them, so the grid
            // is filled by the ordinary lap code.
            RunRaceForm->RunRaceStringGridKeyPress(RacePreferences->CarKey.GetValue(Car));
        }
    // The two texts add up to five minutes. They are set on the operator's screen and have to be
    // copied before the pictures, or the further screens would not show them.
    RunRaceForm->ShowTimeLabels("1m 02s", "3m 58s");
    CopyRaceTickToMultipleMonitors();
    Grab(MultipleMonitorsSimpleRaceForm, "simple_race");
    Grab(MultipleMonitorsNormalRaceForm, "normal_race");
}
