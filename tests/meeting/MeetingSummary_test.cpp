// The meeting summed up from races stored by the real race result file writer: the report files
// by mode, the point-score and fastest-times temporary files, and the points rules.
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvComboBox.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvTextFile.h"
#include "kit/tvUtilities.h"
#include "meeting/MeetingResultsServices.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/MeetingStateTest.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "progression/RaceResultFile.h"
#include "results/FastestTimesFile.h"
#include "records/DriverPointScoresCommands.h"
#include "records/DriverPointScoresForm.h"
#include "results/DriverPointScores.h"
#include "results/MeetingSummary.h"
#include "results/ResultsServices.h"
#include "results/TrackRecords.h"
#include "support/FileSizeLimit.h"
#include "support/RecordingPrintJob.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QListWidget>
#include <QLocale>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

// One driver's run in a stored race. TimeMs is the time of the last crossing in milliseconds,
// counted from the start, so a lap takes about TimeMs / Laps; Laps of 0 stands for a car that made
// no crossing.
struct TCar {
    QString Name;
    int Laps = 0;
    int TimeMs = 0;
};

// Fixture for tests that store races as real result files and then run WriteSummary over them.
// AddRow fills the race and entry tables, Store writes a result file and enters it in
// OverallRaces, and the helpers below read back what the run wrote. The tables, LivePreferences
// and the folder names are globals, so a test changes them directly, and WriteSummary sees
// whatever they hold when it is called.
class MeetingSummaryTest : public TMeetingStateTest {
protected:
    // The base class sets up first, because the lines below overwrite globals such as
    // SaveDirectory, TempFiles and LivePreferences. Result files and reports go to one folder
    // under the test's own path, and the point-score and fastest-times files to another.
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        SaveDirectory = Path(QStringLiteral("meeting"));
        QDir().mkpath(SaveDirectory);
        // TempFiles is kept so that TearDown can put it back; some tests point it at a folder that
        // does not exist.
        FOldTempFiles = TempFiles;
        TempFiles = Path(QStringLiteral("Temporary Files"));
        QDir().mkpath(TempFiles);
        // The seam is built here and not as a plain member so that it starts after the base SetUp
        // and ends before the base TearDown.
        FServices.emplace(ResultsServices, MeetingLayerResultsServices());
        // Ten cars to a race matters to the points tests: a full top final takes places 1 to 10,
        // so the winner of the next final is place 11.
        LivePreferences->MaximumCarsInRace = 10;
        MeetingDescription = QStringLiteral("Club Day");
    }
    // Undoes SetUp in reverse order: the services seam goes first, then the folder name, and the
    // base class last.
    void TearDown() override
    {
        FServices.reset();
        TempFiles = FOldTempFiles;
        TMeetingStateTest::TearDown();
    }

    // Stores one race of Row in Round (a final leg when Round is above the heat rounds).
    void Store(int Row, int Round, int Minutes, const std::vector<TCar>& Cars)
    {
        // The file and the OverallRaces entry are both needed for a race: the file holds the laps,
        // and the entry ties its number to the row, round and duration. Files are numbered by
        // FStored and entries by FOverall, which advance together, so calls must be made in the
        // order the races were run.
        TResizeRunRace Race;
        Race.Name = RaceData->Name.GetValue(Row);
        Race.Group = RaceData->Group.GetValue(Row);
        Race.RndNo = uint8_t(Round);
        // Final rounds are numbered on from the heats: with Final as NumberOfHeatRounds + 1, Final
        // gives leg 1 and Final + 1 gives leg 2. A heat has leg 0.
        Race.LegNo = uint16_t(Round > NumberOfHeatRounds ? Round - NumberOfHeatRounds : 0);
        Race.TotRnds = 3;
        Race.Rtime = Minutes;
        Race.Time = QStringLiteral("14:05 03/06/2026");
        Race.FinalsStart = 1;
        Race.StMth = QChar(START_HEADS_UP);
        TResizeRunRaceDriver& Drivers = *Race.Drivers[0];
        for (int Car = 1; Car <= int(Cars.size()); ++Car) {
            const TCar& C = Cars[size_t(Car - 1)];
            Drivers.Name.SetValue(Car, C.Name);
            // The last lap gets TimeMs itself because the integer division drops a remainder. For
            // 9 laps in 301000 the step is 33444, so lap 8 is at 267552 and lap 9 at 301000, where
            // 9 steps would give 300996. With 0 laps the loop does not run, so nothing is divided
            // by zero.
            for (int Lap = 1; Lap <= C.Laps; ++Lap)
                Drivers.RaceTimes.SetValue(Car, Lap, Lap == C.Laps ? C.TimeMs : C.TimeMs / C.Laps * Lap);
            // The mark goes straight after the last crossing; for a car with 0 laps it stands at
            // lap 1.
            Drivers.RaceTimes.SetValue(Car, C.Laps + 1, TIMES_END_MARK);
        }
        // A new name for each stored race keeps it from overwriting the one before.
        AdjustResultFile = QDir(SaveDirectory).filePath(
            QStringLiteral("Race Result%1.dat").arg(NumberToFileCode(uint16_t(++FStored))));
        QString FileName;
        // An ASSERT here leaves Store and not the calling test, which then goes on without this
        // race in OverallRaces.
        ASSERT_TRUE(SaveRaceResults(&Race, QChar(SAVE_RESAVE_ADJUST), FileName));
        const int Overall = ++FOverall;
        OverallRaces->RacePointer.SetValue(Overall, Row);
        OverallRaces->RoundNo.SetValue(Overall, Round);
        OverallRaces->RaceTime.SetValue(Overall, Minutes);
        // The overall race number is that of the next race, one past the last entry filled: after
        // the ten races of SmallMeeting it is 11.
        OverallRaceNumber = uint16_t(Overall + 1);
    }
    // Fills one row of the race table and its entry slots, counted from 1. The group is set to A,
    // so a test that needs a lower final changes it to B after this call. Slots past the list are
    // left as they were, which lets a test add a late entrant in the next one.
    static void AddRow(int Row, const QString& Class, QChar Method, int Finals, const QStringList& Drivers)
    {
        RaceData->Name.SetValue(Row, Class);
        RaceData->Group.SetValue(Row, QLatin1Char('A'));
        RaceData->Method.SetValue(Row, Method);
        RaceData->NumberFinals.SetValue(Row, Finals);
        for (int Slot = 1; Slot <= Drivers.size(); ++Slot)
            RaceEntries->Name.SetValue(Row, Slot, Drivers[Slot - 1]);
    }

    // Buggy: two heats and a final in two legs; Truck: a Rounds class of two rounds, Eve
    // missing the second; Stock: heats at three durations and a single final.
    void SmallMeeting()
    {
        // The slot order matters to the tests that set values by row and slot: in Stock, row 3,
        // Fay is slot 1 and Gus slot 2. Gus wins the Stock final although Fay is entered first, so
        // a result that merely followed entry order would show up.
        const int Final = NumberOfHeatRounds + 1;
        AddRow(1, QStringLiteral("Buggy"), QChar(RACE_METHOD_FINALS), 2,
               {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")});
        AddRow(2, QStringLiteral("Truck"), QChar(RACE_METHOD_ROUNDS), 1, {QStringLiteral("Dee"), QStringLiteral("Eve")});
        AddRow(3, QStringLiteral("Stock"), QChar(RACE_METHOD_FINALS), 1, {QStringLiteral("Fay"), QStringLiteral("Gus")});
        Store(1, 1, 5, {{QStringLiteral("Ann"), 10, 300000}, {QStringLiteral("Bob"), 9, 301000}, {QStringLiteral("Cy"), 8, 302000}});
        Store(1, 2, 5, {{QStringLiteral("Ann"), 11, 299000}, {QStringLiteral("Bob"), 10, 300500}, {QStringLiteral("Cy"), 8, 301000}});
        Store(2, 1, 5, {{QStringLiteral("Dee"), 12, 300000}, {QStringLiteral("Eve"), 11, 300000}});
        Store(2, 2, 5, {{QStringLiteral("Dee"), 12, 299000}});
        Store(3, 1, 5, {{QStringLiteral("Fay"), 7, 300000}, {QStringLiteral("Gus"), 8, 300000}});
        Store(3, 2, 6, {{QStringLiteral("Fay"), 9, 360000}, {QStringLiteral("Gus"), 8, 361000}});
        Store(3, 3, 7, {{QStringLiteral("Fay"), 10, 420000}, {QStringLiteral("Gus"), 11, 420000}});
        Store(1, Final, 8, {{QStringLiteral("Bob"), 16, 480000}, {QStringLiteral("Ann"), 15, 480000}, {QStringLiteral("Cy"), 14, 481000}});
        // Cy's 0 laps make a stored leg without a crossing, which the full summary shows as
        // 0/0m0.000s and the presentation leaves out.
        Store(1, Final + 1, 8, {{QStringLiteral("Ann"), 16, 479000}, {QStringLiteral("Bob"), 16, 480000}, {QStringLiteral("Cy"), 0, 0}});
        Store(3, Final, 5, {{QStringLiteral("Gus"), 9, 300000}, {QStringLiteral("Fay"), 8, 300000}});
    }

    // Reads through the program's own text reader, with the file kind used for summaries, so the
    // checks compare lines and not raw bytes.
    static QStringList Lines(const QString& FileName) { return ReadTextFileLines(FileName, TFileKind::Summary); }
    QString SummaryFile() const { return QDir(SaveDirectory).filePath(SummaryFull); }
    QString PresentationFile() const { return QDir(SaveDirectory).filePath(SummaryPres); }
    static QString ScoreFile(int n) { return MeetingPointScoreFileName(uint16_t(n)); }
    // The lines between the first line equal to From and the next marker line.
    static QStringList Block(const QStringList& All, const QString& From)
    {
        // The first match counts, and the line must equal From in full. If it is missing the
        // result is empty, so callers test the size or use value(), which gives an empty string,
        // before they index into the block.
        const int Start = int(All.indexOf(From));
        if (Start < 0)
            return {};
        QStringList Out;
        for (int i = Start; i < All.size() && All[i] != QStringLiteral("##_##"); ++i)
            Out << All[i];
        return Out;
    }

    // Stands in for the user at message boxes: it records the requests made and gives the answers
    // a test has prepared.
    TScriptedDialogs Dialogs;
    std::optional<TScopedSeam<TResultsServices>> FServices;
    QString FOldTempFiles;
    // Counters of stored files and overall entries. GoogleTest makes a new fixture object for each
    // test, so both start from 0.
    int FStored = 0;
    int FOverall = 0;
};

TEST_F(MeetingSummaryTest, FullSummaryListsFastestTimesAndEveryRound)
{
    SmallMeeting();
    // Point score 1 is selected so that this run from the menu goes through the point-score side
    // as well as the reports.
    LivePreferences->SelectedDriverPScore.SetValue(1, true);
    ASSERT_TRUE(WriteSummary(QLatin1Char('F'), -1, true));
    const QStringList All = Lines(SummaryFile());
    ASSERT_FALSE(All.isEmpty());
    EXPECT_TRUE(All.contains(QStringLiteral("Summary file created using option: Full summary")));
    EXPECT_TRUE(All.contains(QStringLiteral("\"Fastest Times of Day\"")));
    EXPECT_TRUE(All.contains(QStringLiteral("\"Results of All Rounds\"")));
    // Each fastest-laps block opens with a marker line.
    const int Fastest = int(All.indexOf(QStringLiteral("\"Buggy\",")));
    ASSERT_GT(Fastest, 0);
    EXPECT_EQ(All[Fastest - 1], QStringLiteral("##_##"));
    EXPECT_EQ(All[Fastest + 1], QStringLiteral("Name,Status,\"Fastest Lap\""));
    // Stock ran at 5, 6 and 7 minutes: two durations listed.
    EXPECT_TRUE(All.contains(QStringLiteral("\"Stock (5 mins)\"")));
    EXPECT_TRUE(All.contains(QStringLiteral("\"Stock (6 mins)\"")));
    EXPECT_FALSE(All.contains(QStringLiteral("\"Stock (7 mins)\"")));
    // Buggy's final runs in two legs, so its final duration is listed.
    EXPECT_TRUE(All.contains(QStringLiteral("\"Buggy (8 mins)\"")));
    // The Rounds class: Eve did not start the second round.
    const QStringList Truck = Block(All, QStringLiteral("\"Truck\""));
    ASSERT_GE(Truck.size(), 4) << All.join(u'\n').toStdString();
    EXPECT_EQ(Truck[1], QStringLiteral("Pos,Name,,Status,\"Rnd 1\",\"Rnd 2\",Combined"));
    // Combined is the sum of the places in brackets: Dee has 1 + 1 = 2. Eve was second in round 1,
    // and her missing round counts as place 2 as well, which gives 4.
    EXPECT_EQ(Truck[2], QStringLiteral("1st,Dee,,\" \",\"12/5m0.000s(1) \",\"12/4m59.000s(1) \",2"));
    EXPECT_EQ(Truck[3], QStringLiteral("2nd,Eve,,\" \",\"11/5m0.000s(2) \",\"DNS(2) \",4"));
    EXPECT_TRUE(Truck.last().startsWith(QStringLiteral("\"*Qualifier dropped\"")));
    // The final of Buggy in legs with its combined cell and the dropped-leg line.
    const QStringList Buggy = Block(All, QStringLiteral("\"Buggy A\""));
    ASSERT_GE(Buggy.size(), 5) << All.join(u'\n').toStdString();
    // The heat columns carry no places; the combined figure comes from the two legs. Ann has 2 + 1
    // = 3, Bob 1 + 2 = 3 and Cy 3 + 3 = 6. Ann and Bob are level on 3, and the report is expected
    // to put Ann first.
    EXPECT_EQ(Buggy.mid(1, 4),
              (QStringList{QStringLiteral("Pos,Name,Qual,,\"Rnd 1\",\"Rnd 2\",\"Main Leg 1\",\"Main Leg 2\",Combined"),
                           QStringLiteral("1st,Ann,(TQ),\" \",\"10/5m0.000s \",\"11/4m59.000s \",\"15/8m0.000s(2) \",\"16/7m59.000s(1) \",3"),
                           QStringLiteral("2nd,Bob,(Q2),\" \",\"9/5m1.000s \",\"10/5m0.500s \",\"16/8m0.000s(1) \",\"16/8m0.000s(2) \",3"),
                           QStringLiteral("3rd,Cy,(Q3),\" \",\"8/5m2.000s \",\"8/5m1.000s \",\"14/8m1.000s(3) \",\"0/0m0.000s(3) \",6")}));
    // A single final adds only its heat durations; its column follows the heat rounds.
    EXPECT_EQ(Block(All, QStringLiteral("\"Stock A\"")).value(1), QStringLiteral("Pos,Name,Qual,,\"Rnd 1\",\"Rnd 2\",\"Rnd 3\",Main"));
    EXPECT_EQ(Buggy.last(), QStringLiteral("\"* Main dropped\""));
    // Seven different names are entered over the three classes; a driver counts once however many
    // races he ran.
    EXPECT_EQ(All.last(), QStringLiteral("TOTAL DRIVERS:7"));
}

TEST_F(MeetingSummaryTest, PresentationListsEachRaceFromLastPlaceUp)
{
    SmallMeeting();
    // Stock's track record at its final's duration.
    TrackRecordClasses->SetValue(1, QStringLiteral("Stock"));
    // The record's class, duration and layout have to fit the race for it to be shown. Stock's
    // final was stored with 5 minutes, and the time of 299500 ms below appears in the report as
    // 4m59.500s.
    TrackRecordDurations->SetValue(1, 5);
    TrackRecordLayouts->SetValue(1, QLatin1Char(' '));
    TrackRecordHolders->SetValue(1, QStringLiteral("Old Tom"));
    TrackRecordLaps->SetValue(1, 12);
    TrackRecordTimes->SetValue(1, 299500);
    TrackRecordDates->SetValue(1, QStringLiteral("01-May-2026"));
    TrackRecordsLoaded = true;
    const bool Done = WriteSummary(QLatin1Char('P'), -1, true);
    // The flag is cleared before the ASSERT, which would otherwise leave the test with the records
    // still marked as loaded for the tests after it.
    TrackRecordsLoaded = false;
    ASSERT_TRUE(Done);
    EXPECT_FALSE(QFile::exists(SummaryFile()));
    // Asking for the presentation alone must not create the full summary, so the remaining checks
    // read a different file from the test above.
    const QStringList All = Lines(PresentationFile());
    const int Abbreviations = int(All.indexOf(QStringLiteral("Abbreviation used below:-")));
    ASSERT_GE(Abbreviations, 0);
    EXPECT_EQ(All.mid(Abbreviations + 1, 5),
              (QStringList{QStringLiteral("   TQ =Top Qualifier (in class)"), QStringLiteral("   FTD=Fastest Time of Day (in class)"),
                           QStringLiteral("   PBD=Personal Best of Day (for that driver)"),
                           QStringLiteral("   PB =Personal Best (on this track for that driver)"),
                           QStringLiteral("   TR =Track Record (for class)")}));
    EXPECT_FALSE(All.contains(QStringLiteral("\"Fastest Times of Day\"")));
    EXPECT_FALSE(All.contains(QStringLiteral("\"Results of All Rounds\"")));
    EXPECT_FALSE(All.contains(QStringLiteral("\"Truck\"")));
    const QStringList Stock = Block(All, QStringLiteral("\"Stock A\""));
    ASSERT_GE(Stock.size(), 3) << All.join(u'\n').toStdString();
    // From last place to the winner.
    EXPECT_EQ(Stock.value(1), QStringLiteral("\"TQ: \",Gus,11/7m0.000s"));
    EXPECT_EQ(Stock.value(2), QStringLiteral("\"TR: \",\"Old Tom\",\"12/4m59.500s on 01-May-2026\""));
    EXPECT_TRUE(Stock.value(3).startsWith(QStringLiteral("2nd,Fay"))) << Stock.join(u'\n').toStdString();
    EXPECT_TRUE(Stock.value(4).startsWith(QStringLiteral("1st,Gus")));
    // Only results that carry a mark, with where they were made.
    EXPECT_TRUE(Stock.value(4).endsWith(QStringLiteral("\"9/5m0.000s(PBD in Final Leg: 1 \"")));
    const QStringList Buggy = Block(All, QStringLiteral("\"Buggy A\""));
    // The heading, one line above the drivers and three drivers make five. No track record was set
    // for Buggy, so Cy in third place is already at index 2, one line higher than the last driver
    // in Stock's block.
    ASSERT_EQ(Buggy.size(), 5);
    EXPECT_TRUE(Buggy[2].startsWith(QStringLiteral("3rd,Cy,(Q3)")));
    EXPECT_FALSE(Buggy[2].contains(QStringLiteral("0/0m0.000s")));
}

TEST_F(MeetingSummaryTest, BothWritesEachRowToBothFilesAndListAndNoDnqLeaveOutRounds)
{
    SmallMeeting();
    // Mode B fills two files in one run, so the same race heading is looked for in each. Truck, a
    // Rounds class, is checked in the full summary.
    ASSERT_TRUE(WriteSummary(QLatin1Char('B'), -1, true));
    EXPECT_FALSE(Block(Lines(PresentationFile()), QStringLiteral("\"Buggy A\"")).isEmpty());
    EXPECT_FALSE(Block(Lines(SummaryFile()), QStringLiteral("\"Buggy A\"")).isEmpty());
    EXPECT_FALSE(Block(Lines(SummaryFile()), QStringLiteral("\"Truck\"")).isEmpty());
    // Modes L and N both write the full summary's file, so each pass reads what its own run has
    // just written over the last one. The finals stay while the Rounds class and the fastest times
    // go.
    for (char Mode : {'L', 'N'}) {
        ASSERT_TRUE(WriteSummary(QLatin1Char(Mode), -1, true)) << Mode;
        const QStringList All = Lines(SummaryFile());
        EXPECT_FALSE(All.contains(QStringLiteral("\"Truck\""))) << Mode;
        EXPECT_FALSE(All.contains(QStringLiteral("\"Fastest Times of Day\""))) << Mode;
        EXPECT_FALSE(Block(All, QStringLiteral("\"Stock A\"")).isEmpty()) << Mode;
    }
}

TEST_F(MeetingSummaryTest, EverySelectedPointScoreTakesTheMeeting)
{
    SmallMeeting();
    // The folder name is a global that the fixture does not keep, so the test saves it and puts it
    // back at the end. The checks in between are EXPECTs, which do not leave the test early.
    const QString OldFolder = DriverPointScore;
    DriverPointScore = Path(QStringLiteral("Driver Point Scores"));
    QDir().mkpath(DriverPointScore);
    TPreferences& P = *LivePreferences;
    // 1 selected with a file, 2 with a file but not selected, 3 selected without a file.
    for (const uint16_t Score : {1, 2})
        DpsCreate(Score);
    P.SelectedDriverPScore.SetValue(1, true);
    P.SelectedDriverPScore.SetValue(3, true);
    // The bytes of score 2 are taken before the update, so that any rewriting of an unselected
    // file would be noticed.
    const QByteArray Second = ReadFileBytes(DriverPointScoreFileName(2));
    DpsUpdateAll(QLatin1Char('A'));
    const QStringList First = ReadTextFileLines(DriverPointScoreFileName(1), TFileKind::PointScores);
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 0) << Dialogs.Texts().join(u'\n').toStdString();
    EXPECT_EQ(First.value(6), QStringLiteral("Meetings included : 1    Total meetings: 6    Dropped meetings: 2    Method: Normal"));
    EXPECT_TRUE(First.value(7).endsWith(QStringLiteral(",\"Club Day\""))) << First.value(7).toStdString();
    for (const char* Class : {"Buggy", "Truck", "Stock"})
        EXPECT_TRUE(First.contains(QLatin1String(Class))) << Class;
    // The final's winner of Stock leads his class with the points of first place.
    const int Winner = P.DPSPointsForFinals.GetValue(1, 1);
    // The line after the class name is its leader. With a single meeting included, both numbers on
    // it are the points for first place.
    EXPECT_EQ(First.value(int(First.indexOf(QStringLiteral("Stock"))) + 1), QStringLiteral("1,Gus,,%1,%1").arg(Winner))
        << First.join(u'\n').toStdString();
    EXPECT_EQ(ReadFileBytes(DriverPointScoreFileName(2)), Second);
    EXPECT_FALSE(QFile::exists(DriverPointScoreFileName(3)));
    DriverPointScore = OldFolder;
}

TEST_F(MeetingSummaryTest, PointScoreRunLeavesReportsAndWritesItsLines)
{
    SmallMeeting();
    LivePreferences->SelectedDriverPScore.SetValue(1, true);
    ASSERT_TRUE(WriteSummary(QLatin1Char('F'), 0, true));
    // The time stamp and the lines are noted between the two runs, so that the second, for point
    // score 1, can be shown to leave the summary as it was.
    const QDateTime Written = QFileInfo(SummaryFile()).lastModified();
    const QStringList Before = Lines(SummaryFile());
    QFile::remove(PresentationFile());
    ASSERT_TRUE(WriteSummary(QLatin1Char('F'), 1, true));
    EXPECT_EQ(QFileInfo(SummaryFile()).lastModified(), Written);
    EXPECT_EQ(Lines(SummaryFile()), Before);
    EXPECT_FALSE(QFile::exists(PresentationFile()));
    const QStringList Score = Lines(ScoreFile(1));
    ASSERT_FALSE(Score.isEmpty());
    // Class, name, points, club; the final's winner first.
    EXPECT_TRUE(Score.contains(QStringLiteral("Stock,Gus,%1,").arg(LivePreferences->DPSPointsForFinals.GetValue(1, 1))))
        << Score.join(u'\n').toStdString();
    // Three commas mean four fields, and the last comma is there even when the club is empty, as
    // in the line for Gus above.
    for (const QString& Line : Score)
        EXPECT_EQ(Line.count(u','), 3) << Line.toStdString();
    // A run from the menu empties the selected point score's file.
    ASSERT_TRUE(WriteSummary(QLatin1Char('F'), -1, true));
    EXPECT_TRUE(QFile::exists(ScoreFile(1)));
    EXPECT_TRUE(Lines(ScoreFile(1)).isEmpty());
}

TEST_F(MeetingSummaryTest, FastestTimesTakeThePointUnderAGermanLocaleAndMerge)
{
    SmallMeeting();
    RaceData->TrackLayout.SetValue(3, 1);
    // The selected file number has to be set before TRACK_RECORDS_CREATE, since the create here
    // and the merge below both work on the selected fastest-times file.
    LivePreferences->SelectedTrackRecordsPBs = 1;
    UpdateTrackRecords(QChar(TRACK_RECORDS_CREATE), nullptr);
    const QLocale Old;
    // German writes 37.5 as 37,5. The locale is changed for the run alone and put back before the
    // ASSERT, so a failure cannot leave it set for other tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const bool Done = WriteSummary(QLatin1Char('F'), 0, true);
    QLocale::setDefault(Old);
    ASSERT_TRUE(Done);
    const QStringList Fastest = Lines(FastestTimesTempFile());
    ASSERT_FALSE(Fastest.isEmpty());
    bool SeenStock = false;
    for (const QString& Line : Fastest) {
        const QStringList Items = Line.split(u',');
        // A decimal comma would split its number in two and make ten items of the nine, so the
        // count itself checks the point.
        ASSERT_EQ(Items.size(), 9) << Line.toStdString();
        EXPECT_TRUE(Items[3].contains(u'.') || !Items[3].contains(u',')) << Line.toStdString();
        if (Items[0] == QStringLiteral("Stock")) {
            SeenStock = true;
            // The track layout set as 1 for row 3 is written as the letter A.
            EXPECT_EQ(Items[8], QStringLiteral("A"));
        }
    }
    EXPECT_TRUE(SeenStock);
    // Fay's best 5 minute run is the final with 8 laps, not the heat with 7. The best lap is
    // 300000 / 8 = 37500 ms, written as 37.5, and the total is written as 300 seconds.
    EXPECT_TRUE(Fastest.contains(QStringLiteral("Stock,Fay,8,300,03/06/2026,37.5,\"3-Jun-2026 \",5,A")))
        << Fastest.join(u'\n').toStdString();
    UpdateTrackRecords(QChar(TRACK_RECORDS_MERGE), nullptr);
    // The merge reads the temporary file and writes the total with three decimals, so 300 there is
    // 300.000 here.
    EXPECT_FALSE(Lines(SelectedFastestTimesFile()).filter(QStringLiteral("Fay,8,300.000")).isEmpty())
        << Lines(SelectedFastestTimesFile()).join(u'\n').toStdString();
}

// A driver whose one crossing was timed from the start has no best lap: the meeting's merge input
// says so as the fastest-times file does ("0.00", "??????"), the merged file keeps it so, and the
// personal bests printed from it show no time for him.
TEST_F(MeetingSummaryTest, ADriverWithoutABestLapIsMergedAndPrintedWithoutOne)
{
    AddRow(1, QStringLiteral("Buggy"), QChar(RACE_METHOD_FINALS), 1, {QStringLiteral("Ann"), QStringLiteral("Bob")});
    // Bob's single crossing at 45000 ms is timed from the start, so there is no lap between two
    // crossings to take as his best.
    Store(1, 1, 5, {{QStringLiteral("Ann"), 10, 300000}, {QStringLiteral("Bob"), 1, 45000}});
    LivePreferences->SelectedTrackRecordsPBs = 1;
    UpdateTrackRecords(QChar(TRACK_RECORDS_CREATE), nullptr);
    ASSERT_TRUE(WriteSummary(QLatin1Char('F'), 0, true));
    const QStringList Fastest = Lines(FastestTimesTempFile());
    const QStringList Bob = Fastest.filter(QStringLiteral(",Bob,"));
    ASSERT_EQ(Bob.size(), 1) << Fastest.join(u'\n').toStdString();
    // Items 5 and 6 are the best lap and its date.
    EXPECT_EQ(Bob[0].split(u',').mid(5, 2), (QStringList{"0.00", "??????"})) << Bob[0].toStdString();
    // A large number used inside the program for "no time" must not reach the file.
    EXPECT_FALSE(Fastest.join(u'\n').contains(QStringLiteral("999"))) << Fastest.join(u'\n').toStdString();

    UpdateTrackRecords(QChar(TRACK_RECORDS_MERGE), nullptr);
    const QStringList Merged = Lines(SelectedFastestTimesFile()).filter(QStringLiteral("Bob"));
    ASSERT_EQ(Merged.size(), 1);
    EXPECT_TRUE(Merged[0].endsWith(QStringLiteral(",0.00,??????"))) << Merged[0].toStdString();

    // The print is captured by the recorder and not sent to a printer; RecordedPrintLines turns
    // the recorded calls back into text lines.
    TRecordedCalls Recorded;
    TRecordingPrintJob Job;
    UpdateTrackRecords(QChar(TRACK_RECORDS_PRINT), &Job);
    const QString Printed = RecordedPrintLines(Recorded).join(u'\n');
    EXPECT_TRUE(Printed.contains(QStringLiteral("    0.00   ??????  "))) << Printed.toStdString();
    // 999 seconds is 16 minutes 39, so this text would show that a "no time" value had been
    // printed as a real lap.
    EXPECT_FALSE(Printed.contains(QStringLiteral("16m39"))) << Printed.toStdString();
}

TEST_F(MeetingSummaryTest, AFailedWriteLeavesNoTemporaryFileUnderItsName)
{
    SmallMeeting();
    LivePreferences->SelectedDriverPScore.SetValue(1, true);
    LivePreferences->SelectedTrackRecordsPBs = 1;
    // An older score file is put in place first, to show that a failed run removes it too and does
    // not leave its lines to be taken for this meeting's.
    WriteCrLfLines(ScoreFile(1), {QStringLiteral("Old,Line,1,Club")});
    bool Done = true;
    {
        // The limit holds within this block alone, so it is lifted before the folder is examined.
        // It is set after the races are stored, since their files must be written in full.
        TFileSizeLimit Limit(600);
        Done = WriteSummary(QLatin1Char('F'), 0, true);
    }
    EXPECT_FALSE(Done);
    EXPECT_FALSE(QFile::exists(ScoreFile(1)));
    EXPECT_FALSE(QFile::exists(FastestTimesTempFile()));
    // Looking at the whole folder also finds a part-written file left under some other name.
    EXPECT_TRUE(QDir(TempFiles).entryList(QDir::Files).isEmpty()) << QDir(TempFiles).entryList().join(u' ').toStdString();
    // The list of progress steps must be empty after a failure as well.
    EXPECT_TRUE(SummaryProgressLines().isEmpty());
}

TEST_F(MeetingSummaryTest, FilesThatCannotBeCreatedEndTheRunWithTheirTask)
{
    SmallMeeting();
    LivePreferences->SelectedDriverPScore.SetValue(1, true);
    // SetUp made the usual folder, so the name is changed to one whose parent is missing too,
    // where no file can be opened. TearDown puts the old name back.
    TempFiles = Path(QStringLiteral("no such folder/deeper"));
    EXPECT_FALSE(WriteSummary(QLatin1Char('F'), 0, true));
    ASSERT_FALSE(Dialogs.Requests().isEmpty());
    EXPECT_TRUE(Dialogs.Requests().last().Text.contains(QStringLiteral("Opening Drivers Point Score TMD 1 file")));

    // This comes after SmallMeeting because Store writes the race files to SaveDirectory.
    // TempFiles is still the missing folder, yet the last message must name the summary file.
    SaveDirectory = Path(QStringLiteral("no such meeting"));
    EXPECT_FALSE(WriteSummary(QLatin1Char('F'), -1, true));
    EXPECT_TRUE(Dialogs.Requests().last().Text.contains(QStringLiteral("Opening Event Summary file")));
    EXPECT_TRUE(SummaryProgressLines().isEmpty());
}

TEST_F(MeetingSummaryTest, PointsByFinalPlaceWalksThePerFinalLists)
{
    TPreferences& P = *LivePreferences;
    // The lists are emptied first so that no default points are left in places this test does not
    // fill.
    P.DPSPointsByFinal.Clear();
    for (int Place = 1; Place <= 10; ++Place)
        P.DPSPointsByFinal.SetValue(1, 1, Place, 110 - Place * 10);
    for (int Place = 1; Place <= 5; ++Place)
        P.DPSPointsByFinal.SetValue(1, 2, Place, 50 - Place * 5);
    // Final 1 gives 100, 90 and so on down to 10 for places 1 to 10, and final 2 gives 45, 40 and
    // so on. Place 10 is the end of the first list; place 11 is the first of the second, 50 - 5 =
    // 45, and place 12 gives 40.
    const struct {
        int Place;
        int Want;
    } Cases[] = {{1, 100}, {10, 10}, {11, 45}, {12, 40}};
    for (const auto& Case : Cases)
        EXPECT_EQ(PointsByFinalPlace(1, Case.Place), Case.Want) << Case.Place;
    // Score 2 has a first entry of 0, so the answer must be 0 with no search for another list.
    P.DPSPointsByFinal.SetValue(2, 1, 1, 0);
    EXPECT_EQ(PointsByFinalPlace(2, 1), 0);
}

TEST_F(MeetingSummaryTest, EligibleDriversInHigherFinalsLeaveOutTheDisqualified)
{
    AddRow(1, QStringLiteral("Buggy"), QChar(RACE_METHOD_FINALS), 1,
           {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")});
    AddRow(2, QStringLiteral("Buggy"), QChar(RACE_METHOD_FINALS), 1, {QStringLiteral("Dee")});
    RaceData->Group.SetValue(2, QLatin1Char('B'));
    // Bob, slot 2 of the A final, is barred from the point scores, so the B row finds two eligible
    // drivers above it out of three. The A row has no final above it and finds none.
    RaceEntries->DisqFromDPS.SetValue(1, 2, true);
    EXPECT_EQ(CountEligibleInHigherFinals(2, 1), 2);
    EXPECT_EQ(CountEligibleInHigherFinals(1, 1), 0);
}

TEST_F(MeetingSummaryTest, ADisqualifiedDriverScoresNothingAndTheNextTakesHisPlace)
{
    SmallMeeting();
    TPreferences& P = *LivePreferences;
    P.SelectedDriverPScore.SetValue(1, true);
    // Consecutive points take the place from the DPSPointsForFinals list, which is why the
    // expected values are read from there.
    P.UsePSPointsConsecutive.SetValue(1, true);
    RaceEntries->DisqFromDPS.SetValue(3, 2, true);  // Gus, Stock's winner
    ASSERT_TRUE(WriteSummary(QLatin1Char('T'), 1, true));
    const QStringList Score = Lines(ScoreFile(1));
    EXPECT_TRUE(Score.contains(QStringLiteral("Stock,Gus,0,"))) << Score.join(u'\n').toStdString();
    EXPECT_TRUE(Score.contains(QStringLiteral("Stock,Fay,%1,").arg(P.DPSPointsForFinals.GetValue(1, 1))));
    // With this setting on, Gus still uses up first place, so Fay drops from the points of place 1
    // to those of place 2.
    P.DPSSkipDisqualify.SetValue(1, true);
    ASSERT_TRUE(WriteSummary(QLatin1Char('T'), 1, true));
    EXPECT_TRUE(Lines(ScoreFile(1)).contains(QStringLiteral("Stock,Fay,%1,").arg(P.DPSPointsForFinals.GetValue(1, 2))));
}

TEST_F(MeetingSummaryTest, SortModePutsEachClassInCombinedOrder)
{
    SmallMeeting();
    // Stock's heats: Gus is ahead of Fay on the combined result.
    ASSERT_TRUE(WriteSummary(QLatin1Char('S')));
    EXPECT_EQ(RaceEntries->Name.GetValue(3, 1), QStringLiteral("Gus"));
    EXPECT_EQ(RaceEntries->Name.GetValue(3, 2), QStringLiteral("Fay"));
}

TEST_F(MeetingSummaryTest, ProgressWindowListsEachStepWhileTheRestIsLocked)
{
    SmallMeeting();
    LivePreferences->DescriptionMeeting = QStringLiteral("Meet");
    // An ordinary window of the program, shown so that the test can see whether it is disabled
    // during the run and enabled again afterwards.
    QWidget Other;
    Other.show();
    QString Caption;
    int ListHeight = 0;
    int ListLines = 0;
    bool OtherLocked = false;
    // Runs when the summary first serves the message loop.
    QTimer::singleShot(0, [&] {
        for (QWidget* Window : QApplication::topLevelWidgets()) {
            auto* Dialog = qobject_cast<TCustomDialogForm*>(Window);
            // The cast gives null for windows of other types, Other among them, and hidden dialogs
            // are passed over so that a window left from elsewhere is not measured.
            if (Dialog == nullptr || !Dialog->isVisible())
                continue;
            Caption = Dialog->windowTitle();
            if (auto* List = Dialog->findChild<QListWidget*>()) {
                ListHeight = List->height();
                ListLines = List->count();
            }
            OtherLocked = !Other.isEnabled();
            // A picture of the window is saved if the environment variable names a file; otherwise
            // nothing is written.
            if (const QByteArray Shot = qgetenv("TARVEX_SCREENSHOT"); !Shot.isEmpty())
                Dialog->grab().save(QString::fromLocal8Bit(Shot));
        }
    });
    ASSERT_TRUE(WriteSummary(QLatin1Char('F'), -1, true));
    EXPECT_EQ(Caption, QStringLiteral("Meet Summary"));
    EXPECT_EQ(ListHeight, 150);
    EXPECT_GE(ListLines, 3);
    EXPECT_TRUE(OtherLocked);
    EXPECT_TRUE(Other.isEnabled());
}

TEST_F(MeetingSummaryTest, WithoutOtherClassesEveryDriverScoresInHisRace)
{
    SmallMeeting();
    OtherClassNames->SetValue(1, QStringLiteral("Veterans"));
    // The value 1 is the number of the other class, whose name was set as Veterans on the line
    // above.
    RaceEntries->InAnotherClass.SetValue(3, 2, 1);  // Gus
    LivePreferences->SelectedDriverPScore.SetValue(1, true);
    ASSERT_TRUE(WriteSummary(QLatin1Char('F'), 1, true));
    EXPECT_FALSE(Lines(ScoreFile(1)).filter(QStringLiteral("Veterans,Gus,")).isEmpty()) << Lines(ScoreFile(1)).join(u'\n').toStdString();
    // The third argument turns the other classes off. The entry still carries its number, so the
    // difference comes from the argument and Gus moves back to Stock.
    ASSERT_TRUE(WriteSummary(QLatin1Char('F'), 1, false));
    EXPECT_TRUE(Lines(ScoreFile(1)).filter(QStringLiteral("Veterans")).isEmpty());
    EXPECT_FALSE(Lines(ScoreFile(1)).filter(QStringLiteral("Stock,Gus,")).isEmpty());
}

TEST_F(MeetingSummaryTest, ConsecutivePlacesCountOnThroughTheHigherFinal)
{
    QStringList TopTen;
    std::vector<TCar> TopFinal;
    // The laps fall from 19 for A1 to 10 for A10, so the finishing order is the entry order, and
    // the ten drivers fill every place of the top final.
    for (int i = 1; i <= 10; ++i) {
        TopTen << QStringLiteral("A%1").arg(i);
        TopFinal.push_back({TopTen.last(), 20 - i, 300000});
    }
    AddRow(1, QStringLiteral("Buggy"), QChar(RACE_METHOD_FINALS), 1, TopTen);
    AddRow(2, QStringLiteral("Buggy"), QChar(RACE_METHOD_FINALS), 1, {QStringLiteral("Bea"), QStringLiteral("Ben")});
    RaceData->Group.SetValue(2, QLatin1Char('B'));
    const int Final = NumberOfHeatRounds + 1;
    Store(1, 1, 5, TopFinal);
    // Bea wins the heat and Ben the final, so the points expected for Ben can come only from the
    // final.
    Store(2, 1, 5, {{QStringLiteral("Bea"), 9, 300000}, {QStringLiteral("Ben"), 8, 300000}});
    Store(1, Final, 5, TopFinal);
    Store(2, Final, 5, {{QStringLiteral("Ben"), 9, 300000}, {QStringLiteral("Bea"), 8, 300000}});
    TPreferences& P = *LivePreferences;
    P.SelectedDriverPScore.SetValue(1, true);
    for (int Place = 1; Place <= 20; ++Place)
        P.DPSPointsForFinals.SetValue(1, Place, 100 - Place);
    P.UsePSPointsConsecutive.SetValue(1, true);
    ASSERT_TRUE(WriteSummary(QLatin1Char('F'), 1, true));
    // Ben's first place in B follows the ten drivers of A, so he is place 11 and gets 100 - 11 =
    // 89. A1 gets 100 - 1 = 99.
    EXPECT_TRUE(Lines(ScoreFile(1)).contains(QStringLiteral("Buggy,Ben,89,"))) << Lines(ScoreFile(1)).join(u'\n').toStdString();
    EXPECT_TRUE(Lines(ScoreFile(1)).contains(QStringLiteral("Buggy,A1,99,")));

    // Without it, place 11 is the first of the second final's own list.
    P.UsePSPointsConsecutive.SetValue(1, false);
    P.DPSPointsByFinal.Clear();
    for (int Place = 1; Place <= 10; ++Place)
        P.DPSPointsByFinal.SetValue(1, 1, Place, 50 - Place);
    P.DPSPointsByFinal.SetValue(1, 2, 1, 7);
    P.DPSPointsByFinal.SetValue(1, 2, 2, 6);
    ASSERT_TRUE(WriteSummary(QLatin1Char('F'), 1, true));
    EXPECT_TRUE(Lines(ScoreFile(1)).contains(QStringLiteral("Buggy,Ben,7,"))) << Lines(ScoreFile(1)).join(u'\n').toStdString();
    // A second final whose list begins with 0 gives nothing.
    P.DPSPointsByFinal.SetValue(1, 2, 1, 0);
    ASSERT_TRUE(WriteSummary(QLatin1Char('F'), 1, true));
    EXPECT_TRUE(Lines(ScoreFile(1)).contains(QStringLiteral("Buggy,Ben,0,")));
}

// A bump-up class whose B final sends its winner up while the places it keeps from scoring are
// set to none: Cy, promoted from B into A, scores once, in A among all who raced it, whether
// the finals run in one leg or two; B's places go to those who stayed.
class MeetingSummaryPromotedTest : public MeetingSummaryTest, public ::testing::WithParamInterface<int> {};

TEST_P(MeetingSummaryPromotedTest, APromotedDriverScoresOnceInTheFinalHeReached)
{
    // The number of legs is the test's parameter. It goes into the rows as the number of finals
    // and also sets how often each final is stored below.
    const int Legs = GetParam();
    const QChar BumpUps = QChar(RACE_METHOD_BUMP_UPS);
    AddRow(1, QStringLiteral("Stock"), BumpUps, Legs, {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")});
    AddRow(2, QStringLiteral("Stock"), BumpUps, Legs, {QStringLiteral("Cy"), QStringLiteral("Dee"), QStringLiteral("Eve")});
    RaceData->Group.SetValue(2, QLatin1Char('B'));
    // Cy is entered in both rows; the mark on slot 3 of row 1 says that he came up into A. His
    // entry in row 2 stays, and that is where he could score a second time.
    RaceEntries->Promoted.SetValue(1, 3, 1);
    for (int Row = 1; Row <= 2; ++Row) {
        RaceData->InEachGroupAfterSorting.SetValue(Row, 1, 1);
        RaceData->InEachGroupAfterSorting.SetValue(Row, 2, 0);
    }
    const int Final = NumberOfHeatRounds + 1;
    Store(1, 1, 5, {{QStringLiteral("Ann"), 9, 300000}, {QStringLiteral("Bob"), 8, 300000}});
    Store(2, 1, 5, {{QStringLiteral("Cy"), 7, 300000}, {QStringLiteral("Dee"), 6, 300000}, {QStringLiteral("Eve"), 5, 300000}});
    // All legs of B are stored before those of A, since Cy must have won B before he can race in
    // A.
    for (int Leg = 0; Leg < Legs; ++Leg)
        Store(2, Final + Leg, 5, {{QStringLiteral("Cy"), 12, 300000}, {QStringLiteral("Dee"), 11, 300000}, {QStringLiteral("Eve"), 10, 300000}});
    for (int Leg = 0; Leg < Legs; ++Leg)
        Store(1, Final + Leg, 5, {{QStringLiteral("Ann"), 15, 300000}, {QStringLiteral("Bob"), 13, 300000}, {QStringLiteral("Cy"), 14, 300000}});
    LivePreferences->SelectedDriverPScore.SetValue(1, true);
    LivePreferences->PointsAwardMethod.SetValue(1, QLatin1Char('2'));
    ASSERT_TRUE(WriteSummary(QLatin1Char('F'), 1, true));
    // In A three cars raced, giving Ann 3, Cy 2 and Bob 1 by their 15, 14 and 13 laps. In B three
    // raced too, so the points start at 3, but Cy is left out and Dee and Eve move up to 3 and 2.
    const QStringList Expected{QStringLiteral("Stock,Ann,3,"), QStringLiteral("Stock,Cy,2,"), QStringLiteral("Stock,Bob,1,"),
                               QStringLiteral("Stock,Dee,3,"), QStringLiteral("Stock,Eve,2,")};
    // The whole file is compared as one text, so a wrong order or an extra line for Cy would fail
    // as well.
    EXPECT_EQ(Lines(ScoreFile(1)).join(u'\n').toStdString(), Expected.join(u'\n').toStdString());
}

// The same meeting is run with finals of one leg and of two, and the expected points are the same
// for both.
INSTANTIATE_TEST_SUITE_P(OneLegAndTwo, MeetingSummaryPromotedTest, ::testing::Values(1, 2));

TEST_F(MeetingSummaryTest, LapsLedSchemeGivesBothBonusesAndThePlacePoints)
{
    SmallMeeting();
    TPreferences& P = *LivePreferences;
    P.SelectedDriverPScore.SetValue(1, true);
    P.DPSWInstonUse.SetValue(1, true);
    P.DPSWinstonPts.SetValue(1, 1, 30);
    P.DPSWinstonPts.SetValue(1, 2, 20);
    P.DriverPScoreWinstonPtsMostLead.SetValue(1, 5);
    P.DriverPScoreWinstonPtsEachLead.SetValue(1, 3);
    // Slot 2 is Gus, who led the most laps; Fay in slot 1 led fewer but still some.
    RaceEntries->LapsLed.SetValue(3, 2, 6);  // Gus
    RaceEntries->LapsLed.SetValue(3, 1, 2);  // Fay
    ASSERT_TRUE(WriteSummary(QLatin1Char('F'), 1, true));
    const QStringList Score = Lines(ScoreFile(1));
    // Gus has 30 for the win, 5 for leading most and 3 for leading at all, together 38. Fay has 20
    // + 3 = 23, as the bonus for most laps led goes to Gus alone.
    EXPECT_TRUE(Score.contains(QStringLiteral("Stock,Gus,38,"))) << Score.join(u'\n').toStdString();
    EXPECT_TRUE(Score.contains(QStringLiteral("Stock,Fay,23,")));
}

TEST_F(MeetingSummaryTest, NoPointsForAFinalistWhoStartedNoFinal)
{
    SmallMeeting();
    // Ivy is put in slot 3 of Stock's entries after the races are stored, so she is a finalist
    // without a single result.
    RaceEntries->Name.SetValue(3, 3, QStringLiteral("Ivy"));
    TPreferences& P = *LivePreferences;
    P.SelectedDriverPScore.SetValue(1, true);
    ASSERT_TRUE(WriteSummary(QLatin1Char('F'), 1, true));
    EXPECT_FALSE(Lines(ScoreFile(1)).filter(QStringLiteral("Stock,Ivy,")).isEmpty());
    // The first run shows that Ivy has a line while the setting is off; without that, her absence
    // after this change would prove nothing.
    P.DPSNoPointsIfDns.SetValue(1, true);
    ASSERT_TRUE(WriteSummary(QLatin1Char('F'), 1, true));
    EXPECT_TRUE(Lines(ScoreFile(1)).filter(QStringLiteral("Stock,Ivy,")).isEmpty());
    EXPECT_TRUE(Lines(ScoreFile(1)).contains(QStringLiteral("Stock,Gus,%1,").arg(P.DPSPointsForFinals.GetValue(1, 1))));
}

TEST_F(MeetingSummaryTest, DriversWhoDidNotQualifyFollowTheClassLastRow)
{
    SmallMeeting();
    // Hal ran a heat of Stock but is entered in none of its races.
    Store(3, 1, 5, {{QStringLiteral("Hal"), 6, 300000}});
    LivePreferences->SelectedDriverPScore.SetValue(1, true);
    ASSERT_TRUE(WriteSummary(QLatin1Char('F'), -1, true));
    const QStringList All = Lines(SummaryFile());
    // Hal is looked for at index 2, which is why at least three lines are asked for. He also
    // raises the total from seven drivers to eight.
    const QStringList Dnq = Block(All, QStringLiteral("\"Stock DNQ\""));
    ASSERT_GE(Dnq.size(), 3) << All.join(u'\n').toStdString();
    EXPECT_TRUE(Dnq[2].contains(QStringLiteral("Hal")));
    EXPECT_EQ(All.last(), QStringLiteral("TOTAL DRIVERS:8"));
    ASSERT_TRUE(WriteSummary(QLatin1Char('N'), -1, true));
    EXPECT_FALSE(Lines(SummaryFile()).contains(QStringLiteral("\"Stock DNQ\"")));
}

TEST_F(MeetingSummaryTest, AChristmasTreeScoresOnlyInItsTopRace)
{
    AddRow(1, QStringLiteral("Kart"), QChar(RACE_METHOD_CHRISTMAS_TREES), 1, {QStringLiteral("Ann"), QStringLiteral("Bob")});
    AddRow(2, QStringLiteral("Kart"), QChar(RACE_METHOD_CHRISTMAS_TREES), 1, {QStringLiteral("Cy"), QStringLiteral("Dee")});
    RaceData->Group.SetValue(2, QLatin1Char('B'));
    // Cy won the lower race and went up into the top one.
    RaceEntries->Name.SetValue(1, 3, QStringLiteral("Cy"));
    // AddRow filled two slots of the top race, so Cy goes into the third, marked as promoted as in
    // the bump-up test.
    RaceEntries->Promoted.SetValue(1, 3, 1);
    const int Final = NumberOfHeatRounds + 1;
    Store(1, 1, 5, {{QStringLiteral("Ann"), 9, 300000}, {QStringLiteral("Bob"), 8, 300000}});
    Store(2, 1, 5, {{QStringLiteral("Cy"), 7, 300000}, {QStringLiteral("Dee"), 6, 300000}});
    Store(2, Final, 5, {{QStringLiteral("Cy"), 8, 300000}, {QStringLiteral("Dee"), 7, 300000}});
    // The top race runs after the lower one, as the next final round.
    Store(1, Final + 1, 5,
          {{QStringLiteral("Bob"), 10, 300000}, {QStringLiteral("Ann"), 9, 300000}, {QStringLiteral("Cy"), 8, 300000}});
    LivePreferences->SelectedDriverPScore.SetValue(1, true);
    ASSERT_TRUE(WriteSummary(QLatin1Char('F'), 1, true));
    const QStringList Score = Lines(ScoreFile(1));
    // One line each, from the top race only: the lower race awards nothing.
    EXPECT_EQ(Score.filter(QStringLiteral("Kart,Bob,")), QStringList{QStringLiteral("Kart,Bob,100,")}) << Score.join(u'\n').toStdString();
    EXPECT_EQ(Score.filter(QStringLiteral("Kart,Ann,")), QStringList{QStringLiteral("Kart,Ann,99,")});
    EXPECT_EQ(Score.filter(QStringLiteral("Kart,Cy,")), QStringList{QStringLiteral("Kart,Cy,98,")});
    // Dee never reached the top race.
    EXPECT_EQ(Score.filter(QStringLiteral("Kart,Dee,")), QStringList{});
}

}  // namespace

namespace {

// The awarding method chosen on the Driver Point Scores window, kept when the window closes and
// used by the next Update: the meeting's points are the combined points, not the points list's.
TEST_F(MeetingSummaryTest, TheAwardingMethodChosenInTheWindowIsKeptAndUsedByUpdate)
{
    const uint16_t OldCurrent = CurrentPreferenceNumber;
    // Preference file 1 is the one saved here, changed through the window and read back at the end
    // of the window's first visit.
    CurrentPreferenceNumber = 1;
    // Both folders must exist before the settings are saved and before the window makes a
    // point-score file.
    QDir().mkpath(PreferenceFilesFolder);
    QDir().mkpath(DriverPointScore);
    SmallMeeting();
    MeetingDataLoaded = true;
    SetSequentialPoints(LivePreferences->DPSPointsForFinals, 1, 100);
    ASSERT_TRUE(LivePreferences->SaveToDisk(1));
    // What the combined points give, with the settings set directly.
    TPreferences Saved;
    LivePreferences->CopyTo(Saved);
    LivePreferences->SelectedDriverPScore.SetValue(1, true);
    LivePreferences->PointsAwardMethod.SetValue(1, QLatin1Char('3'));
    ASSERT_TRUE(WriteSummary(QLatin1Char('F'), 1, true));
    const QStringList Combined = Lines(ScoreFile(1));
    LivePreferences->PointsAwardMethod.SetValue(1, QLatin1Char('1'));
    ASSERT_TRUE(WriteSummary(QLatin1Char('F'), 1, true));
    // If both methods gave the same lines, the last comparison in this test would pass whichever
    // one Update used, so the test stops here.
    ASSERT_NE(Lines(ScoreFile(1)), Combined) << "the two methods give the same points here";
    Saved.CopyTo(*LivePreferences);
    // With the file gone, what is read after Update must have been written by Update.
    QFile::remove(ScoreFile(1));

    // New, the method picked with the keyboard, the focus moved on, the window closed.
    ShowDriverPointScoresWindow();
    ASSERT_TRUE(DriverPointScoresForm);
    DriverPointScoresForm->show();
    QApplication::setActiveWindow(DriverPointScoresForm);
    QTest::mouseClick(DriverPointScoresForm->Command(QStringLiteral("New")), Qt::LeftButton);
    ASSERT_EQ(CurrentDpsNumber, 1);
    auto* Method = DriverPointScoresForm->findChild<TtvComboBox*>(QStringLiteral("PointsMethodComboBox"));
    ASSERT_NE(Method, nullptr);
    Method->setFocus();
    // Two steps down from the first method reach the third, which is stored as the character 3.
    // Real key presses are used so that the choice goes through the same events as a user's.
    QTest::keyClick(Method, Qt::Key_Down);
    QTest::keyClick(Method, Qt::Key_Down);
    ASSERT_EQ(Method->currentText(), QStringLiteral("Combination Points"));
    // Tab moves the focus away before the window closes, so the box gets its focus-out event as it
    // would from a user.
    QTest::keyClick(Method, Qt::Key_Tab);
    DriverPointScoresForm->close();
    // The events are processed so that closing can finish; the pointer to the form must then be
    // empty.
    QApplication::processEvents();
    ASSERT_FALSE(DriverPointScoresForm);
    TPreferences File;
    // A separate object is loaded from disk, so the check proves that the choice was saved and not
    // just changed in LivePreferences.
    File.LoadFromDisk(1, false);
    EXPECT_EQ(File.PointsAwardMethod.GetValue(1), QLatin1Char('3'));
    EXPECT_TRUE(File.SelectedDriverPScore.GetValue(1));
    EXPECT_EQ(LivePreferences->PointsAwardMethod.GetValue(1), QLatin1Char('3'));

    // Opened again it shows the method; Update, answered Yes, writes the combined points.
    ShowDriverPointScoresWindow();
    ASSERT_TRUE(DriverPointScoresForm);
    DriverPointScoresForm->show();
    Method = DriverPointScoresForm->findChild<TtvComboBox*>(QStringLiteral("PointsMethodComboBox"));
    EXPECT_EQ(Method->currentText(), QStringLiteral("Combination Points"));
    // The answer is prepared before the click, because the question is asked while the click is
    // still being handled. It is matched by part of the question's text.
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("using race and entry data in folder:"));
    QTest::mouseClick(DriverPointScoresForm->Command(QStringLiteral("Update")), Qt::LeftButton);
    // These lines must equal the ones made earlier with method 3 set directly, which ties the
    // choice in the window to the points awarded.
    EXPECT_EQ(Lines(ScoreFile(1)), Combined) << qPrintable(Dialogs.Texts().join(QLatin1Char('|')));
    DriverPointScoresForm->close();
    QApplication::processEvents();
    CurrentPreferenceNumber = OldCurrent;
}

}  // namespace
