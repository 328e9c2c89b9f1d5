/*
 * Checks how wide a printed column becomes for a numeric column code. The expected width is worked
 * out here from the pixel width of the widest text, turned into cells of half the width of "Dv"
 * plus two spare cells, and compared with GetMaximumPrintedSize. The values measured come from the
 * meeting tables of the fixture, or from a working set or race object passed in
 * TPrintedSizeSource. The last tests cover the texts that go into such columns: the frequency of a
 * driver and the shortened details.
 */
#include "output/ColumnWidths.h"

#include "model/DatabaseTables.h"
#include "model/EntriesTables.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "model/WorkingTables.h"

#include "model/MeetingStateTest.h"

namespace {

using ColumnWidthsTest = TMeetingStateTest;

// The column of a widest value of Pixels in the default font.
uint16_t ColumnFor(int Pixels) { return uint16_t(CellsForWidth(Pixels, PrintedTextWidth(QStringLiteral("Dv"), QLatin1Char('D'))) + 2); }

// A started cell counts as a whole one. With Dv 14 a cell is 7 pixels, so 28 gives exactly 4 and
// 29 already gives 5. An exact half of 15 or the half rounded down both give 5 for 31 pixels,
// while rounding it up to 8 would give 4. The pair 1 and 1 must give 1, where a cell of half a
// pixel would give 2.
TEST(ColumnCells, AreWholeCellsOfHalfTheWidthOfDv)
{
    const struct {
        int Pixels, Dv, Cells;
    } Cases[] = {{31, 14, 5}, {28, 14, 4}, {29, 14, 5}, {0, 14, 0}, {31, 15, 5}, {1, 1, 1}};
    for (const auto& Case : Cases)
        EXPECT_EQ(CellsForWidth(Case.Pixels, Case.Dv), Case.Cells) << Case.Pixels << " px, Dv " << Case.Dv;
}

TEST_F(ColumnWidthsTest, SomeCodesMeasureTheHeadingOnly)
{
    // The long text is put into the race name, the entry name, the specs and the working set, so a
    // code that measured one of these would come out wider than the heading.
    const QString Long = QStringLiteral("A very long name indeed, longer than any heading");
    RaceData->Name.SetValue(1, Long);
    RaceEntries->Name.SetValue(1, 1, Long);
    RaceEntries->Specs.SetValue(1, 1, Long);
    TResizeTempDriver Drivers;
    Drivers.NoDrivers = 1;
    Drivers.DriverData.Name.SetValue(1, 1, Long);
    const QString Heading = QStringLiteral("Heading");
    // The heading is measured in font H but the cell size still comes from "Dv" in font D; mixing
    // these up would change the result.
    const uint16_t HeadingOnly =
        uint16_t(CellsForWidth(PrintedTextWidth(Heading, QLatin1Char('H')), PrintedTextWidth(QStringLiteral("Dv"), QLatin1Char('D'))) + 2);
    // These codes get no source object, and the long values in the meeting tables must leave their
    // width alone.
    for (const uint16_t Code : {5026, 5029, 5071})
        EXPECT_EQ(GetMaximumPrintedSize(Code, Heading, 1, {}, QLatin1Char('H'), QLatin1Char(' '), false), HeadingOnly) << Code;
    TPrintedSizeSource Set;
    Set.Drivers = &Drivers;
    // Here a filled working set is passed, yet the width still follows the heading. The next check
    // is the reverse: code 5083 does measure a working set, but falls back to the heading when
    // none is given.
    EXPECT_EQ(GetMaximumPrintedSize(5086, Heading, 1, Set, QLatin1Char('H'), QLatin1Char('D'), false), HeadingOnly);
    EXPECT_EQ(GetMaximumPrintedSize(5083, Heading, 1, {}, QLatin1Char('H'), QLatin1Char('D'), false), HeadingOnly)
        << "no working set";
    // Measured codes take the long values.
    EXPECT_EQ(GetMaximumPrintedSize(5081, Heading, 1, Set, QLatin1Char('H'), QLatin1Char('D'), false),
              ColumnFor(PrintedTextWidth(Long, QLatin1Char('D'))));
    // Without a source object this code still finds the long text, so it reads the meeting tables,
    // whereas 5081 above is given the working set.
    EXPECT_EQ(GetMaximumPrintedSize(5028, Heading, 1, {}, QLatin1Char('H'), QLatin1Char('D'), false),
              ColumnFor(PrintedTextWidth(Long, QLatin1Char('D'))));
}

TEST_F(ColumnWidthsTest, WorkingSetResultsAreMeasuredWhenTheDriverHasOne)
{
    TResizeTempDriver Drivers;
    Drivers.NoDrivers = 2;
    Drivers.LapsRnd.SetValue(1, 1, 12);
    Drivers.TimesRnd.SetValue(1, 1, 301234.4);
    // The second driver has zero laps and no time, so only the first one supplies a result to
    // measure.
    Drivers.LapsRnd.SetValue(2, 1, 0);
    TPrintedSizeSource Set;
    Set.Drivers = &Drivers;
    QString Time;
    // The stored time is 301234.4, but the expected text is formatted from 301234: the fraction
    // does not reach the printed duration.
    FormatDuration(301234, QLatin1Char('P'), Time);
    EXPECT_EQ(GetMaximumPrintedSize(5083, QStringLiteral("L"), 1, Set, QLatin1Char('D'), QLatin1Char('D'), false),
              ColumnFor(PrintedTextWidth(QStringLiteral("12/") + Time, QLatin1Char('D'))));
    // The second driver now gets a result at round 3, which the next code takes into account along
    // with the first driver's.
    Drivers.LapsRnd.SetValue(2, 3, 9);
    Drivers.TimesRnd.SetValue(2, 3, 5000);
    QString Short;
    FormatDuration(5000, QLatin1Char('P'), Short);
    // This code also reserves room for " (999)" after the result. Both candidate texts are
    // measured and the larger is taken, because the width depends on the characters and not only
    // on their number.
    const int Widest = std::max(PrintedTextWidth(QStringLiteral("12/") + Time + QStringLiteral(" (999)"), QLatin1Char('D')),
                                PrintedTextWidth(QStringLiteral("9/") + Short + QStringLiteral(" (999)"), QLatin1Char('D')));
    EXPECT_EQ(GetMaximumPrintedSize(5084, QStringLiteral("L"), 1, Set, QLatin1Char('D'), QLatin1Char('D'), false), ColumnFor(Widest));
}

TEST_F(ColumnWidthsTest, EnduroColumnsMeasureTheTeamToo)
{
    // Rows 3 and 4 form the pair: with the last argument false only row 3 is measured, with true
    // the following row counts as well.
    RaceEntries->Name.SetValue(3, 2, QStringLiteral("Al"));
    RaceEntries->Name.SetValue(4, 2, QStringLiteral("A much longer team member"));
    const uint16_t Car = GetMaximumPrintedSize(5001, QString(), 3, {}, QLatin1Char('D'), QLatin1Char('D'), false);
    const uint16_t Team = GetMaximumPrintedSize(5001, QString(), 3, {}, QLatin1Char('D'), QLatin1Char('D'), true);
    EXPECT_EQ(Car, ColumnFor(PrintedTextWidth(QStringLiteral("Al"), QLatin1Char('D'))));
    EXPECT_EQ(Team, ColumnFor(PrintedTextWidth(QStringLiteral("A much longer team member"), QLatin1Char('D'))));
    TResizeRunRace Race;
    // A new race already holds one driver, so adding one makes index 1 valid for the second name.
    Race.Drivers.push_back(std::make_unique<TResizeRunRaceDriver>());
    Race.Drivers[0]->Name.SetValue(1, QStringLiteral("Team Bolt"));
    Race.Drivers[1]->Name.SetValue(1, QStringLiteral("A much longer team member"));
    TPrintedSizeSource Object;
    Object.Race = &Race;
    // The same rule for a race object: false stops at the first driver, true includes the second,
    // whose longer name then sets the width.
    EXPECT_EQ(GetMaximumPrintedSize(5011, QString(), 0, Object, QLatin1Char('D'), QLatin1Char('D'), false),
              ColumnFor(PrintedTextWidth(QStringLiteral("Team Bolt"), QLatin1Char('D'))));
    EXPECT_EQ(GetMaximumPrintedSize(5011, QString(), 0, Object, QLatin1Char('D'), QLatin1Char('D'), true),
              ColumnFor(PrintedTextWidth(QStringLiteral("A much longer team member"), QLatin1Char('D'))));
}

TEST_F(ColumnWidthsTest, AnUnknownCodeIsRefused)
{
    // The refused codes lie among the accepted ones as well as at their edges: 5010 is refused
    // although 5008 and 5011 are known, and 5087 although 5086 is.
    for (const uint16_t Code : {5000, 5010, 5038, 5075, 5087}) {
        // Created anew for each code, so the count of one text below belongs to this call alone.
        TScriptedDialogs Assertion;
        EXPECT_EQ(GetMaximumPrintedSize(Code, QStringLiteral("Heading"), 1, {}, QLatin1Char('D'), QLatin1Char('D'), false), 0)
            << Code;
        // This must stop the test on failure, since the following lines index the first text.
        ASSERT_EQ(Assertion.Texts().size(), 1) << Code;
        EXPECT_TRUE(Assertion.Texts()[0].contains(QStringLiteral("Caller: GetMaximumPrintedSize")));
        EXPECT_TRUE(Assertion.Texts()[0].contains(QStringLiteral("Condition: Illegal parameter")));
    }
}

TEST_F(ColumnWidthsTest, FrequencyTextsOfCrystalsAndBands)
{
    TResizeDriver& E = *RaceEntries;
    E.Frequencies.SetValue(1, 1, 1, QStringLiteral("27.145"));
    E.Frequencies.SetValue(1, 1, 2, QStringLiteral("40.665"));
    // Number 0 asks for the crystal in use, so with 2 stored here it yields the second frequency,
    // 40.665, while number 1 names the first one directly.
    E.FreqUsed.SetValue(1, 1, 2);
    // In these band values 0 leaves slot 1 with its crystals, and -1 makes slot 2 the open band.
    E.FreqBand1.SetValue(1, 1, 0);
    E.FreqBand1.SetValue(1, 2, -1);
    const struct {
        const char* Title;
        int Slot, Number;
        bool Known;
        const char* Want;
    } Cases[] = {
        {"crystal in use", 1, 0, true, "40.665"},
        {"crystal by number", 1, 1, true, "27.145"},
        {"not yet allocated", 1, 0, false, "TBA"},
        {"open band", 2, 0, true, "2.4Ghz Open"},
        {"open band, not allocated", 2, 0, false, "TBA"},
        {"a band has no numbered frequency", 2, 1, true, ""},
        {"nor when not allocated", 2, 1, false, ""},
    };
    // An unallocated frequency reads "TBA" only when number 0 is asked for; slot 2 with number 1
    // stays empty whether or not it is allocated.
    for (const auto& Case : Cases)
        EXPECT_EQ(GetDriverFrequencyText(E, 1, uint16_t(Case.Slot), uint16_t(Case.Number), Case.Known).toStdString(),
                  std::string(Case.Want))
            << Case.Title;
    // The open band column is at least as wide as its text.
    EXPECT_EQ(GetMaximumPrintedSize(5008, QString(), 1, {}, QLatin1Char('D'), QLatin1Char('D'), false),
              ColumnFor(PrintedTextWidth(QStringLiteral("2.4Ghz Open"), QLatin1Char('D'))));
}

TEST_F(ColumnWidthsTest, DetailsAreCutToTheGridListingWidth)
{
    // A width of 5 keeps five characters, including the blank after "Losi"; a width of 0 switches
    // the cut off.
    LivePreferences->PrintGridListingsDetailsWidth = 5;
    EXPECT_EQ(CutDetailsToWidth(QStringLiteral("Losi 22 5.0")), QStringLiteral("Losi "));
    LivePreferences->PrintGridListingsDetailsWidth = 0;
    EXPECT_EQ(CutDetailsToWidth(QStringLiteral("Losi 22 5.0")), QStringLiteral("Losi 22 5.0"));
}

} // namespace
