/*
 * Checks the list of settings in force, first as data and then as a window. The cases fill the
 * global meeting tables and preferences, ask for the lines, and compare headings and texts by
 * position, so an added or moved line shifts the expected indexes. Class lines are also checked
 * singly, and the last two cases put the same lines into the overview window. Because the meeting
 * state is global, the fixture closes the window and resets what it changed before its base tears
 * down.
 */
#include "kit/tvDialogs.h"
#include "kit/tvStringGrid.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "shell/BootFolder.h"
#include "shell/SettingsOverview.h"
#include "shell/WindowStyles.h"

#include "VersionAreaTest.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SettingsOverviewTest : public TVersionAreaTest {
protected:
    void SetUp() override
    {
        TVersionAreaTest::SetUp();
        // Taken after the base has set up, so these are the values the base expects to find again;
        // entry 0 is the folder and entry 1 the description.
        FOld = {SaveDirectory, MeetingDescription};
    }
    void TearDown() override
    {
        // Deleting a null pointer does nothing, so cases that never opened the window pass through
        // here too.
        delete OverviewForm.data();
        // Back to no meeting, which the cases that expect "No entries made" depend on.
        MeetingDataLoaded = false;
        SaveDirectory = FOld[0];
        MeetingDescription = FOld[1];
        TVersionAreaTest::TearDown();
    }
    QStringList FOld;

    // A meeting of a touring class by combined result over two legged finals and a buggy class.
    static void LoadSmallMeeting()
    {
        MeetingDataLoaded = true;
        SaveDirectory = QStringLiteral("/data/Tarvex/2018.2/Meeting Results/Club Day");
        MeetingDescription = QStringLiteral("Club Day");
        RaceData->Name.SetValue(1, QStringLiteral("Touring"));
        RaceData->Group.SetValue(1, QLatin1Char('B'));
        RaceData->NumberHeats.SetValue(1, 3);
        RaceData->DefaultHeatTime.SetValue(1, 5);
        RaceData->NumberFinals.SetValue(1, 2);
        RaceData->DefaultFinalTime.SetValue(1, 8);
        RaceData->Start.SetValue(1, QLatin1Char('G'));
        RaceData->SortFinalsMethod.SetValue(1, QLatin1Char('A'));
        // The amount and its method are read together: 25 with method 2 is told as "25%", while
        // method 1 gives a plain "25".
        RaceData->DropHeatsQualifying.SetValue(1, 25);
        RaceData->DropHeatsQualifyingMethod.SetValue(1, 2);
        RaceData->DroppedLegs.SetValue(1, 1);
        RaceData->Name.SetValue(2, QStringLiteral("Buggy"));
        RaceData->Group.SetValue(2, QLatin1Char('A'));
        // Makes this class run by laps, so the 10 and 20 below are told as laps, not minutes. Its
        // numbers of heats and finals are left as they were, and the class line is expected to
        // tell 3 and 1.
        RaceData->DurnMth.SetValue(2, 2);
        RaceData->DefaultHeatTime.SetValue(2, 10);
        RaceData->DefaultFinalTime.SetValue(2, 20);
        // Two races in round 1, race 1 pointing at class row 1 and race 2 at class row 2.
        for (int Race = 1; Race <= 2; ++Race) {
            OverallRaces->RacePointer.SetValue(Race, int32_t(Race));
            OverallRaces->RoundNo.SetValue(Race, int32_t(1));
        }
    }
    static QStringList TextsOf(const QList<TOverviewLine>& Lines)
    {
        QStringList Texts;
        for (const TOverviewLine& Line : Lines)
            Texts << Line.Text;
        return Texts;
    }
    // Gives the first line with that heading, or -1 when there is none, so callers check the
    // result before using it as an index.
    static int IndexOfHeading(const QList<TOverviewLine>& Lines, const QString& Heading)
    {
        for (int I = 0; I < Lines.size(); ++I)
            if (Lines[I].Heading == Heading)
                return I;
        return -1;
    }
};

TEST_F(SettingsOverviewTest, WithoutAMeetingTheSectionHoldsOneLineBeforeTheDirectories)
{
    const QList<TOverviewLine> Lines = SettingsOverviewLines();
    // Stops the case here if the list is short, since the fixed indexes below would otherwise read
    // past its end.
    ASSERT_GE(Lines.size(), 5);
    EXPECT_EQ(Lines[0], (TOverviewLine{QStringLiteral("Tarvex"), QStringLiteral("Version ") + ExeVersion + QLatin1Char('.') + ExeRelease}));
    EXPECT_EQ(Lines[1], (TOverviewLine{QString(), QStringLiteral("Release Build")}));
    EXPECT_EQ(Lines[2], (TOverviewLine{LivePreferences->DescriptionMeeting + QStringLiteral(" Setup"), QStringLiteral("No entries made")}));
    EXPECT_EQ(Lines[3].Heading, QStringLiteral("Directories"));
    EXPECT_EQ(Lines[3].Text, QStringLiteral("Basic Data Area: ") + DataArea);
    // Every section, in order, and the race monitor off.
    QStringList Headings;
    // Only the first line of a section carries its heading; the lines after it, such as "Release
    // Build", leave it empty and are passed over.
    for (const TOverviewLine& Line : Lines)
        if (!Line.Heading.isEmpty())
            Headings << Line.Heading;
    EXPECT_EQ(Headings, QStringList({"Tarvex", LivePreferences->DescriptionMeeting + " Setup", "Directories",
                                     "Tarvex Settings:", "Tarvex Files:", "View Settings:", "Race Monitor"}));
    EXPECT_EQ(Lines.last().Text, QStringLiteral("Off"));
}

TEST_F(SettingsOverviewTest, ClassLinesTellHeatsFinalsStartSortingAndDrops)
{
    LoadSmallMeeting();
    const TPreferences& P = *LivePreferences;
    // Row 1 has everything optional: two finals with one dropped leg give "Multi-Finals: 2 Drop:
    // 1", and the dropped heats come before that.
    EXPECT_EQ(OverviewRaceRowText(1), QStringLiteral("Touring B, 3 ") + P.DescriptionMeetingHeat + QStringLiteral(" (5 mins) 2 ") +
                                          P.DescriptionMeetingFinal + QStringLiteral(" (8 mins) Start Method: ") +
                                          P.RaceStartDescriptions[1].Description +
                                          QStringLiteral(", Sorting: Combined Result, Drop: 25%, Multi-Finals: 2 Drop: 1"));
    // With a single final and no drops, the line ends after the sorting. The heats say "Laps" and
    // the finals "laps", and the comparison is exact.
    EXPECT_EQ(OverviewRaceRowText(2), QStringLiteral("Buggy A, 3 ") + P.DescriptionMeetingHeat + QStringLiteral(" (10 Laps) 1 ") +
                                          P.DescriptionMeetingFinal + QStringLiteral(" (20 laps) Start Method: ") +
                                          P.RaceStartDescriptions[1].Description + QStringLiteral(", Sorting: Best Laps/Times"));
    // Drop counted, not in per cent.
    RaceData->DropHeatsQualifyingMethod.SetValue(1, 1);
    EXPECT_TRUE(OverviewRaceRowText(1).endsWith(QStringLiteral(", Drop: 25, Multi-Finals: 2 Drop: 1")));
}

TEST_F(SettingsOverviewTest, MeetingSectionTellsOverridesAndExclusions)
{
    LoadSmallMeeting();
    TPreferences& P = *LivePreferences;
    P.SortFinalsExcludedRounds.SetValue(2, true);
    P.SortHeatsBeforeRoundNumbers.SetValue(1, 3);
    P.SortHeatsBeforeRoundNumbers.SetValue(2, 5);
    // The first index is the sort and the second the round it leaves out, so these two calls give
    // "1 Excl:1, 2, " while sort 2, which leaves none out, gives "2 Excl:None".
    P.SortHeatsExcludedRounds.SetValue(1, 1, 1);
    P.SortHeatsExcludedRounds.SetValue(1, 2, 1);
    // One race with its own time is enough for the "overridden" line; start methods are untouched,
    // so their line still says none.
    OverallRaces->RaceTime.SetValue(2, 300);
    const QList<TOverviewLine> Lines = SettingsOverviewLines();
    const QStringList Texts = TextsOf(Lines);
    const int At = int(Texts.indexOf(QStringLiteral("Meeting in: ") + SaveDirectory));
    ASSERT_GE(At, 0);
    const QString Round = P.DescriptionMeetingRound;
    // The section starts with the folder, the description and the two class lines, so the remarks
    // begin at offset 4. Eight of them fill offsets 4 to 11, and the next heading stands at 12.
    EXPECT_EQ(Texts.mid(At + 4, 8),
              QStringList({"Some race times have been overridden on the Meeting Tab",
                           "Above start methods will be used, none overridden on the Meeting Tab",
                           Round + "s excluded from sorting for " + P.DescriptionMeetingFinal + ": 2, ",
                           "Regrades/Heat Sorts: sort BEFORE " + Round + ": 3, 5, ",
                           Round + "s excluded from Regrades/Heat Sorts: " + Round + "1 Excl:1, 2, " + Round + "2 Excl:None",
                           "Maximum cars that can be entered into a race: " + QString::number(P.MaximumCarsInRace),
                           "Maximum cars placed in a race after a sort: " + QString::number(P.SortMaximumCars),
                           "Above maximum after a sort will be used, none overridden on the Races Tab"}));
    EXPECT_EQ(Lines[At + 12].Heading, QStringLiteral("Directories"));
}

TEST_F(SettingsOverviewTest, MeetingWithoutRaceRowsHasFolderDescriptionAndMaximums)
{
    MeetingDataLoaded = true;
    const QList<TOverviewLine> Lines = SettingsOverviewLines();
    const int Start = IndexOfHeading(Lines, LivePreferences->DescriptionMeeting + QStringLiteral(" Setup"));
    // Four lines from heading to heading: the folder, the description and the two maximums, with
    // no class lines or remarks on overrides.
    EXPECT_EQ(IndexOfHeading(Lines, QStringLiteral("Directories")), Start + 4);
}

TEST_F(SettingsOverviewTest, EachSelectedPointScoreHasItsLineBelowThePreferences)
{
    LivePreferences->SelectedDriverPScore.SetValue(2, true);
    LivePreferences->SelectedDriverPScore.SetValue(4, true);
    // Only score 2 gets a file, its number written with two digits. The fifth line holds the
    // series name that the overview shows; score 4 has no such file here and is told as
    // "Unassigned".
    WriteCrLfLines(JoinPath(DriverPointScore, DriverPointScoreMain + QStringLiteral("02") + DriverPointScoreExt),
                   {"Version:2018.2.1", "a", "b", "c", "Winter Series"});
    const QList<TOverviewLine> Lines = SettingsOverviewLines();
    const int At = IndexOfHeading(Lines, QStringLiteral("Tarvex Settings:"));
    ASSERT_GE(At, 0);
    EXPECT_TRUE(Lines[At].Text.startsWith(QStringLiteral("Current Preferences: (")));
    EXPECT_EQ(Lines[At + 1].Text, QStringLiteral("Driver Point Score: (02) Winter Series"));
    EXPECT_EQ(Lines[At + 2].Text, QStringLiteral("Driver Point Score: (04) Unassigned"));
    // The database line follows directly, so scores 1 and 3, which are not selected, take up no
    // line.
    EXPECT_EQ(Lines[At + 3].Text, QStringLiteral("Database:  (none)"));
}

TEST_F(SettingsOverviewTest, ShowingAgainRefillsTheOpenWindow)
{
    ShowSettingsOverview();
    ASSERT_TRUE(OverviewForm);
    TOverviewForm* First = OverviewForm.data();
    // The grid has one row more than there are lines, at the top, so grid row 3 shows Lines[2].
    // Cells takes the column first, and column 1 holds the text.
    EXPECT_EQ(First->Grid()->RowCount(), SettingsOverviewLines().size() + 1);
    EXPECT_EQ(First->Grid()->Cells(1, 3), QStringLiteral("No entries made"));
    LoadSmallMeeting();
    ShowSettingsOverview();
    // The second call must reuse the window, not open another; the row that said "No entries made"
    // now tells the meeting's folder.
    EXPECT_EQ(OverviewForm.data(), First);
    EXPECT_EQ(First->Grid()->RowCount(), SettingsOverviewLines().size() + 1);
    EXPECT_EQ(First->Grid()->Cells(1, 3), QStringLiteral("Meeting in: ") + SaveDirectory);
    EXPECT_EQ(First->Grid()->ColWidths(0), 125);
}

TEST_F(SettingsOverviewTest, PictureWithASmallMeeting)
{
    // Runs only on request: the variable names the file the picture is saved to, and without it
    // the case is skipped.
    const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_OVERVIEW_TEST");
    if (GrabFile.isEmpty())
        GTEST_SKIP() << "no picture asked for";
    ApplyWindowStyle(ProgramWindowStyle);
    LoadSmallMeeting();
    LivePreferences->SelectedDriverPScore.SetValue(2, true);
    ShowSettingsOverview();
    // Gives the event loop time to lay out and paint the window before it is grabbed.
    QTest::qWait(200);
    EXPECT_TRUE(OverviewForm->grab().save(GrabFile));
}

} // namespace
