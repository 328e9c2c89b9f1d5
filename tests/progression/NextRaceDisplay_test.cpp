/*
 * These tests check the description of the next race and the heading of a loaded race.
 * NextRaceDetails reads the running order, the race's row and the preferences, and returns twelve
 * rows of label and value, or a single status text when there is no race to describe.
 * DisplayNextRace takes a race passed to it and writes its heading into a text edit or a print
 * job, depending on its first letter. The fixture sets global flags as well as tables, so it
 * resets both after each test.
 */
#include "progression/NextRaceDisplay.h"

#include "model/GlobalData.h"
#include "model/RunRaceTables.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "progression/FinishingPositions.h"
#include "progression/RaceTimings.h"
#include "progression/RaceTexts.h"
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvDateTime.h"
#include "support/RecordingPrintJob.h"
#include "support/PrintedItems.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// Two races of one class in round 1 (groups A and B), then both again in round 2.
class NextRaceDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateGlobalData();
        for (int Row = 1; Row <= 2; ++Row) {
            // The spaces around the name are there to be trimmed: the expected text is Buggy 2WD
            // A.
            RaceData->Name.SetValue(Row, QStringLiteral(" Buggy 2WD "));
            RaceData->Group.SetValue(Row, QChar(Row == 1 ? u'A' : u'B'));
            RaceData->MinLap.SetValue(Row, int32_t(10));
        }
        for (int Race = 1; Race <= 4; ++Race) {
            // Races 1 to 4 get rows 1, 2, 1, 2 and rounds 1, 1, 2, 2, so race 4 is the second race
            // of round 2 and uses row 2.
            OverallRaces->RacePointer.SetValue(Race, int32_t((Race - 1) % 2 + 1));
            OverallRaces->RoundNo.SetValue(Race, int32_t((Race - 1) / 2 + 1));
        }
        LivePreferences->Lap1Min = 50.0;
        LivePreferences->MaximumLastLap = 30;
        MeetingDataLoaded = true;
        OverallRaceNumber = 1;
    }
    void TearDown() override
    {
        // These flags live outside the tables and would otherwise carry over to the next test,
        // telling it that a meeting is loaded when its tables are gone.
        MeetingDataLoaded = false;
        OverallRaceNumber = 0;
        RaceRunningState = RUNNING_NOTHING;
        FreeGlobalData();
    }
    // Column comes before row here, the reverse of the indexing inside. A missing row or cell
    // reads as empty text, so a short result fails its comparison instead of ending the program.
    static QString Cell(const TNextRaceDetails& Details, int Column, int Row) { return Details.Rows.value(Row).value(Column); }
};

TEST_F(NextRaceDisplayTest, RowsOfTheNextRace)
{
    const TNextRaceDetails Details = NextRaceDetails();
    ASSERT_FALSE(Details.StatusOnly);
    ASSERT_EQ(Details.Rows.size(), 12);
    // Unused rows stay in place as pairs of empty texts, which keeps each item at a fixed row
    // number that the other tests rely on. With Lap1Min at 50.0 the minimum lap of 10 seconds
    // gives 5 for the first lap.
    const TGridRows Expected{
        {QString(), QString()},
        {QStringLiteral("Class: "), QStringLiteral("Buggy 2WD A")},
        {QStringLiteral("Qualifier: "), GetRoundDescription(1, RaceData->Method.GetValue(1))},
        {QStringLiteral("Race: "), QStringLiteral("1 of 2")},
        {QStringLiteral("Duration: "), QString::number(GetRaceTime(1, 0)) + QStringLiteral(" mins+")},
        {QStringLiteral("Start Method: "), QStringLiteral("Heads Up Start")},
        {QString(), QStringLiteral("(Lap 1 counts as ") + QString::number(GetFirstLap()) + QStringLiteral(")")},
        {QString(), QString()},
        {QStringLiteral("Min'm Lap: "), QStringLiteral("10 secs")},
        {QString(), QStringLiteral(" (1st lap=5 secs)")},
        {QStringLiteral("Last Lap: "), QStringLiteral("30 secs")},
        {QString(), QString()},  // no race director
    };
    EXPECT_EQ(Details.Rows, Expected);
}

TEST_F(NextRaceDisplayTest, RowVariantsByRaceSettings)
{
    // Laps instead of minutes; a last lap of 0; the second race of round 2.
    RaceData->DurnMth.SetValue(2, int32_t(2));
    // A last lap of 0 is shown as NA, not as 0 secs.
    LivePreferences->MaximumLastLap = 0;
    OverallRaceNumber = 4;
    TNextRaceDetails Details = NextRaceDetails();
    EXPECT_EQ(Cell(Details, 1, 3), QStringLiteral("2 of 2"));
    EXPECT_TRUE(Cell(Details, 1, 4).endsWith(QStringLiteral(" laps+")));
    EXPECT_EQ(Cell(Details, 1, 10), QStringLiteral("NA "));

    // A final has no round label.
    OverallRaces->RoundNo.SetValue(4, int32_t(NumberOfHeatRounds + 1));
    EXPECT_EQ(Cell(NextRaceDetails(), 0, 2), QString());

    // Rolling and IFMAR starts have no first-lap minimum.
    for (QChar Start : {QChar(START_ROLLING), QChar(START_IFMAR_CALLED), QChar(START_IFMAR_UNCALLED)}) {
        // The minimum lap is still 10 seconds here, so the NA comes from the start method alone.
        RaceData->Start.SetValue(1, Start);
        OverallRaceNumber = 1;
        EXPECT_EQ(Cell(NextRaceDetails(), 1, 9), QStringLiteral(" (1st lap=NA   secs)")) << Start.toLatin1();
    }
}

TEST_F(NextRaceDisplayTest, SuperPoleHasNoDurationStartOrLapOneRule)
{
    RaceData->SuperPole.SetValue(1, true);
    const TNextRaceDetails Details = NextRaceDetails();
    // The three rows are emptied, not removed: the minimum lap label is still found in row 8.
    for (int Row = 4; Row <= 6; ++Row)
        EXPECT_EQ(Details.Rows[Row], QStringList({QString(), QString()})) << Row;
    EXPECT_EQ(Cell(Details, 0, 8), QStringLiteral("Min'm Lap: "));
}

TEST_F(NextRaceDisplayTest, ControlledPracticeShowsItsMinimumLapInTheStartRow)
{
    RaceData->ControlPractice.SetValue(1, true);
    const TNextRaceDetails Details = NextRaceDetails();
    EXPECT_EQ(Cell(Details, 0, 4), QStringLiteral("Duration: "));
    // The minimum lap moves up from row 8 to row 5, where the start method usually stands, and
    // rows 6 to 10 are left empty so that it does not appear twice.
    EXPECT_EQ(Details.Rows[5], QStringList({QStringLiteral("Min'm Lap: "), QStringLiteral("10 secs")}));
    for (int Row = 6; Row <= 10; ++Row)
        EXPECT_EQ(Details.Rows[Row], QStringList({QString(), QString()})) << Row;
}

TEST_F(NextRaceDisplayTest, EnduroRaceShowsNoRoundOrRaceNumber)
{
    // The method belongs to the race's row, so changing row 1 affects race 1, the next race.
    RaceData->Method.SetValue(1, QChar(RACE_METHOD_ENDURO));
    const TNextRaceDetails Details = NextRaceDetails();
    EXPECT_EQ(Cell(Details, 1, 1), QStringLiteral("Buggy 2WD"));  // no group either
    EXPECT_EQ(Cell(Details, 1, 2), QString());
    EXPECT_EQ(Details.Rows[3], QStringList({QString(), QString()}));
}

TEST_F(NextRaceDisplayTest, RaceDirectorOfTheRacePlaceInItsRound)
{
    struct TCase {
        QString Director;
        bool Shown;
    };
    const TCase Cases[] = {{QStringLiteral("Jo Marsh"), true}, {NoRaceDirector, false}, {QStringLiteral("  "), false}};
    // The director is looked up by place in the round, not by overall number, which would be 4.
    OverallRaceNumber = 4;  // second race of round 2: entry 2 of the race directors
    for (const TCase& Case : Cases) {
        RaceData->RaceDirector.SetValue(2, Case.Director);
        const TNextRaceDetails Details = NextRaceDetails();
        // The label is taken from the speech text in the preferences, so the test follows that
        // setting. The special no-director name and a blank name both leave the row empty.
        if (Case.Shown)
            EXPECT_EQ(Details.Rows[11], QStringList({LivePreferences->WavRaceDirector.SpeechText, Case.Director}));
        else
            EXPECT_EQ(Details.Rows[11], QStringList({QString(), QString()})) << Case.Director.toStdString();
    }
}

TEST_F(NextRaceDisplayTest, StatusTextStandsAlone)
{
    struct TCase {
        const char* Name;
        bool Loaded;
        uint16_t Race;
        int State;
        QString Text;
    };
    // The order holds four races, so race 5 is the first number past its end.
    const TCase Cases[] = {
        {"no meeting", false, 1, RUNNING_NOTHING, QStringLiteral("No races have been setup")},
        {"no next race", true, 0, RUNNING_NOTHING, QStringLiteral("No races have been setup")},
        {"order used up", true, 5, RUNNING_NOTHING, QStringLiteral("Meet concluded")},
        {"results open", true, 1, RUNNING_RACE_FINISHED, QStringLiteral("Displaying last race results")},
        {"after-race tasks", true, 1, RUNNING_RESULTS_CLOSED, QStringLiteral("After race tasks in progress")},
        {"race running", true, 1, RUNNING_RACE, QStringLiteral("Race is in progress")},
        // The last that applies wins.
        {"running with no meeting", false, 1, RUNNING_RACE, QStringLiteral("Race is in progress")},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        MeetingDataLoaded = Case.Loaded;
        OverallRaceNumber = Case.Race;
        RaceRunningState = TRaceRunningState(Case.State);
        const TNextRaceDetails Details = NextRaceDetails();
        EXPECT_TRUE(Details.StatusOnly);
        // The status goes into the label column of row 1 and the other cells stay empty, so
        // nothing of a race shows beside it.
        TGridRows Expected(12, QStringList{QString(), QString()});
        Expected[1][0] = Case.Text;
        EXPECT_EQ(Details.Rows, Expected);
    }
}

// A timed race of group B, the second of three in round 2, loaded from its file.
void FillLoadedRace(TResizeRunRace& Race, const QString& Name, QChar Method)
{
    // These values differ from the fixture's tables on purpose: 12 seconds against 10, and race 2
    // of 3 against a round of two. A heading that read the tables instead of the race passed in
    // would fail.
    Race.Name = Name;
    Race.Group = QLatin1Char('B');
    Race.Method = Method;
    Race.RndNo = 2;
    Race.RaceRnd = 2;
    Race.RacesRnd = 3;
    Race.Rtime = 7;
    Race.DurnMth = 1;
    Race.StMth = QChar(START_IFMAR_CALLED);
    Race.MinLap = 12;
    Race.Lap1min = 50.0;
}

TEST_F(NextRaceDisplayTest, HeadingOfALoadedRaceInTheResultsDisplay)
{
    TResizeRunRace Race;
    FillLoadedRace(Race, QStringLiteral(" Truggy "), QChar(RACE_METHOD_FINALS));
    // Number 3 with method T is shown as Time3. The print test below sets the number to 0 and gets
    // na.
    LivePreferences->StaggeredMaxRelStartNo = 3;
    LivePreferences->StaggeredMaxRelStartMethod = QLatin1Char('T');
    QTextEdit Edit;
    // The heading is added to the ends of the two lines already there: class to duration on the
    // first, start method to last lap on the second. The line count must stay at 2.
    Edit.setPlainText(QStringLiteral("Results\nPrinted"));
    DisplayNextRace(QLatin1Char('R'), &Race, &Edit);
    const QStringList Lines = Edit.toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(Lines.size(), 2);
    EXPECT_EQ(Lines[0], QStringLiteral("ResultsClass: Truggy B     Qualifier: ") + GetRoundDescription(2, Race.Method)
                            + QStringLiteral("     Race: 2 of 3     Duration: 7 mins     "));
    EXPECT_TRUE(Lines[1].startsWith(QStringLiteral("PrintedStart Method: ")));
    // The first lap is NA because of the called IFMAR start, although Lap1min is set. The last lap
    // of 30 seconds comes from the preferences, as the race was given none.
    EXPECT_TRUE(Lines[1].contains(QStringLiteral("(MRS: Time3) Min'm Lap: 12 secs (1st lap=NA   secs) Last Lap: 30 secs")))
        << Lines[1].toStdString();
    // The labels in bold, the values not.
    const auto BoldAt = [&Edit](const QString& Text) {
        // The cursor returned by find stands at the end of the match, and charFormat describes the
        // character before it, so the last character of the text is tested.
        QTextCursor Cursor = Edit.document()->find(Text);
        return Cursor.charFormat().fontWeight() == QFont::Bold;
    };
    EXPECT_TRUE(BoldAt(QStringLiteral("Class: ")));
    EXPECT_TRUE(BoldAt(QStringLiteral("Last Lap: ")));
    EXPECT_FALSE(BoldAt(QStringLiteral("Truggy B")));
}

} // namespace

namespace {

TEST_F(NextRaceDisplayTest, HeadingOfALoadedRacePrinted)
{
    TResizeRunRace Race;
    FillLoadedRace(Race, QStringLiteral(" Buggy 2WD "), RaceData->Method.GetValue(1));
    Race.Time = QStringLiteral("14:05 03/06/2018");
    LivePreferences->StaggeredMaxRelStartNo = 0;
    LivePreferences->PrinterUseClassBackground = true;
    // The wording of the variable parts is taken from the same helper, so this test pins down
    // their order and columns, not their text.
    const TRaceHeadingItems Heading = RaceHeadingItems(Race);
    QString Run;
    // The run time is put through the same parser to get the expected text, which avoids fixing a
    // date format here.
    ParseDateTimeText(QLatin1Char('D'), Race.Time, Run);
    // Both destinations share these items; they differ only in the class line put in front. A
    // plain number is a column, while the PRINT_ values place the text relative to the line or to
    // what was printed before it.
    const QList<TItem> Body{
        {PRINT_NEW_LINE, "D", ""},
        {PRINT_NEW_LINE, "D", ""},
        {1, "D", "Duration: "},
        {11, "D", "7 mins"},
        {32, "D", "Start Method: "},
        {PRINT_CONTINUE, "D", Heading.StartMethod},
        {PRINT_SPACE, "D", ""},
        {PRINT_CONTINUE, "D", Heading.Lap1Note},
        {PRINT_SPACE, "D", ""},
        {PRINT_CONTINUE, "D", " (MRS: na)"},
        {PRINT_NEW_LINE, "D", ""},
        {1, "D", "Min'm Lap: "},
        {11, "D", "12 secs"},
        {PRINT_SPACE, "D", ""},
        {PRINT_CONTINUE, "D", Heading.FirstLapMinimum},
        {32, "D", "Last Lap: "},
        {43, "D", "30 secs"},
        {PRINT_RIGHT, "D", "Race Run: " + Run},
    };
    const QString RoundAndRace = " " + Heading.RoundText + ", Race 2";

    // On screen the class line stands on the class's colour, which ends with the line.
    {
        // Each block has its own recorder, so the second comparison does not see the items of the
        // first.
        TRecordedCalls Recorded;
        TRecordingPrintJob Job;
        Job.PrinterDestination = QLatin1Char('S');
        DisplayNextRace(QLatin1Char('P'), &Race, &Job);
        // The band is ended before the body starts, so the colour stays behind the class line.
        const QList<TItem> Expected = QList<TItem>{{PRINT_BAND, "D", "1"},
                                                                 {1, "H", "Buggy 2WD B"},
                                                                 {PRINT_RIGHT, "H", RoundAndRace},
                                                                 {PRINT_BAND_OFF, "D", ""}}
                                             + Body;
        EXPECT_EQ(PrintedItems(Recorded), Expected);
    }
    // A text file has no colours.
    {
        TRecordedCalls Recorded;
        TRecordingPrintJob Job;
        // The class background preference is still on; the destination alone keeps the band items
        // out.
        Job.PrinterDestination = QLatin1Char('D');
        DisplayNextRace(QLatin1Char('P'), &Race, &Job);
        const QList<TItem> Expected = QList<TItem>{{1, "H", "Buggy 2WD B"}, {PRINT_RIGHT, "H", RoundAndRace}} + Body;
        EXPECT_EQ(PrintedItems(Recorded), Expected);
    }
}

} // namespace
