/*
 * Checks reprinting of stored race results, from finding the race files in the meeting folder to
 * the print jobs they lead to. The fixture redirects the global meeting folder and round counts,
 * then tests fill that folder by loading one small race, changing its class and round, and saving
 * it under a new name. The tests call the listing and printing functions directly or drive the
 * form, and mostly judge the outcome by recorded print calls. One test prints for real and reads
 * the text back out of the PDF. Because the code under test reads globals such as SaveDirectory,
 * NumberOfHeatRounds and LivePreferences, these must be set before races are written or a form is
 * built.
 */
#include "printouts/RaceResultsReprint.h"
#include "printouts/WhatPrintResultsForm.h"
#include "printouts/RaceResultsPrint.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvUtilities.h"
#include "meeting/MeetingResultsServices.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "progression/ClassGroups.h"
#include "support/PrintedItems.h"
#include "progression/RaceResultFile.h"
#include "results/ResultsServices.h"
#include "support/RecordingPrintJob.h"

#include "model/MeetingStateTest.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <memory>
#include <optional>

namespace {

// Keeps the old values of the globals it changes, so that one test's folder and round counts do
// not leak into the next.
class RaceResultsReprintTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the steps below rely on what it prepares, and
        // TearDown undoes things in the opposite order.
        TMeetingStateTest::SetUp();
        FServices.emplace(ResultsServices, MeetingLayerResultsServices());
        FOldSaveDirectory = SaveDirectory;
        SaveDirectory = Path(QStringLiteral("meeting"));
        QDir().mkpath(SaveDirectory);
        // Saved before the two assignments below overwrite them; TearDown reads index 0 as heats
        // and index 1 as finals.
        FOldRounds = {NumberOfHeatRounds, NumberOfFinalRounds};
        // With 4 heats and 3 final legs, stored round numbers 1 to 4 are heats and 5 to 7 are
        // final legs 1 to 3. The expected texts and round choices in the tests depend on this
        // split.
        NumberOfHeatRounds = 4;
        NumberOfFinalRounds = 3;
        LivePreferences->DescriptionMeetingFinal = QStringLiteral("Main");
        LivePreferences->PrinterDestinationAll = QStringLiteral("P");
    }
    void TearDown() override
    {
        NumberOfHeatRounds = FOldRounds[0];
        NumberOfFinalRounds = FOldRounds[1];
        SaveDirectory = FOldSaveDirectory;
        // The replaced services are put back before the base class takes its own state down.
        FServices.reset();
        TMeetingStateTest::TearDown();
    }

    // The small fixture race as class ClassName in round Round, stored under FileName of the
    // meeting folder.
    void WriteRace(const QString& FileName, const QString& ClassName, int Round)
    {
        // A failed ASSERT here leaves only this helper, not the calling test, so a race that could
        // not be written also shows up later as a missing entry.
        std::unique_ptr<TResizeRunRace> Race;
        ASSERT_TRUE(LoadRaceResult(Race, QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/small_race.dat"), false, false));
        Race->Name = ClassName;
        Race->RndNo = uint8_t(Round);
        // The resave mode used below writes to the file named in this global, so it has to be set
        // before SaveRaceResults is called.
        AdjustResultFile = QDir(SaveDirectory).filePath(FileName);
        QString Saved;
        ASSERT_TRUE(SaveRaceResults(Race.get(), QChar(SAVE_RESAVE_ADJUST), Saved));
    }
    // The classes of the races printed, one per job opened, in order.
    static QStringList PrintedClasses(const TRecordedCalls& Recorded)
    {
        // The class is cut out of the third argument of the job: the part after the first " - ",
        // up to the next space. A text such as "X - Buggy A" gives "Buggy", so test classes must
        // be single words.
        QStringList Classes;
        for (const QStringList& A : Recorded.Arguments(QStringLiteral("PrintSystemCreate")))
            Classes << A.value(2).section(QStringLiteral(" - "), 1).section(QLatin1Char(' '), 0, 0);
        return Classes;
    }
    // Five stored races: heats 1 and 2 of two classes, and the first final leg.
    void WriteMeeting()
    {
        // File 03 is written before 01 and 02, so an order taken from creation time would not pass
        // for name order.
        WriteRace(QStringLiteral("Race Result03.dat"), QStringLiteral("Truggy"), 2);
        WriteRace(QStringLiteral("Race Result01.dat"), QStringLiteral("Buggy"), 1);
        // Copied from another system: the stem and extension in other cases.
        WriteRace(QStringLiteral("race result02.DAT"), QStringLiteral("Stadium"), 2);
        WriteRace(QStringLiteral("Race Result04.dat"), QStringLiteral("Buggy"), 2);
        WriteRace(QStringLiteral("Race Result05.dat"), QStringLiteral("Touring"), 5);
        // The table has a repeated class, a trailing space and an empty row 4 before Touring.
        // Stadium has a stored race but no row here, which shows that printing the whole meeting
        // does not depend on this table.
        RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
        RaceData->Name.SetValue(2, QStringLiteral("Truggy "));
        RaceData->Name.SetValue(3, QStringLiteral("Buggy"));
        RaceData->Name.SetValue(5, QStringLiteral("Touring"));
    }
    // The starting choice asks for the result sheet but selects no race; each test adds a round,
    // class, file or the whole meeting.
    static TReprintChoice Results() 
    {
        TReprintChoice Choice;
        Choice.Info.Results = true;
        return Choice;
    }

private:
    // Held in an optional so that the replacement starts in SetUp, after the base set-up, and ends
    // at a chosen point in TearDown rather than when the fixture is destroyed.
    std::optional<TScopedSeam<TResultsServices>> FServices;
    QString FOldSaveDirectory;
    std::array<uint16_t, 2> FOldRounds{};
};

TEST_F(RaceResultsReprintTest, RaceFilesAreTakenInNameOrderWhateverTheirCase)
{
    WriteMeeting();
    // Not race result files of the list: no two-character code, or another extension.
    WriteFileBytes(QDir(SaveDirectory).filePath(QStringLiteral("Race Result1.dat")), "x");
    WriteFileBytes(QDir(SaveDirectory).filePath(QStringLiteral("Race Result06.int")), "x");
    QStringList Names;
    for (const QString& File : ReprintRaceFiles())
        Names << QFileInfo(File).fileName();
    // A case-sensitive sort would put "race result02.DAT" last, because a lowercase r sorts after
    // an uppercase R. Expecting it second proves that case is ignored, in both the match and the
    // order.
    EXPECT_EQ(Names, (QStringList{"Race Result01.dat", "race result02.DAT", "Race Result03.dat", "Race Result04.dat",
                                  "Race Result05.dat"}));
}

TEST_F(RaceResultsReprintTest, ListEntriesNameCodeClassGroupAndRoundOrFinalLeg)
{
    TResizeRunRace Race;
    // The spaces around the name must be gone in the entry, which starts "B7:Buggy ". B7 is the
    // last two characters of the file's stem.
    Race.Name = QStringLiteral(" Buggy ");
    Race.Group = QLatin1Char('A');
    // The cases sit on both sides of the change from heats to finals. Round 4 is the last heat;
    // round 5 is leg 1 and shows the final's name alone; round 6 gives 6 - 4 = leg 2.
    const struct {
        int Round;
        QString Expected;
    } Cases[] = {
        {2, "Rnd: 2"},
        {4, "Rnd: 4"},
        {5, "Rnd: Main"},
        {6, "Rnd: Main Leg: 2"},
        {7, "Rnd: Main Leg: 3"},
    };
    for (const auto& Case : Cases) {
        Race.RndNo = uint8_t(Case.Round);
        // The group text comes from the same conversion the program offers, so this test checks
        // where it stands in the entry and not how it is worded.
        const QString Group = ConvertGroup(Race.Name, Race.Group, Race.Method, Case.Round, false, false);
        EXPECT_EQ(FormatRaceListEntry(QStringLiteral("/m/Race ResultB7.dat"), Race),
                  QStringLiteral("B7:Buggy ") + Group + QLatin1Char(' ') + Case.Expected)
            << Case.Round;
    }
}

TEST_F(RaceResultsReprintTest, ClassesOnceInRowOrderAndRoundsThenFinalLegs)
{
    RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
    RaceData->Name.SetValue(2, QStringLiteral(" Truggy "));
    RaceData->Name.SetValue(3, QStringLiteral("Buggy"));
    RaceData->Name.SetValue(5, QStringLiteral("After a gap"));
    // Row 3 repeats Buggy and is dropped, the spaces around Truggy are trimmed, and the list ends
    // at the empty row 4, so the name in row 5 is not reached.
    EXPECT_EQ(ReprintClassNames(), (QStringList{"Buggy", "Truggy"}));
    // The entry at index i stands for round i + 1, giving 4 + 3 = 7 entries. Unlike a race entry,
    // the first final leg carries its leg number here.
    EXPECT_EQ(ReprintRoundNames(), (QStringList{"Round: 1", "Round: 2", "Round: 3", "Round: 4", "Main Leg: 1",
                                                "Main Leg: 2", "Main Leg: 3"}));
}

TEST_F(RaceResultsReprintTest, EachChoicePrintsItsRacesInNameOrder)
{
    WriteMeeting();
    // Each call has its own recorder, so jobs from an earlier choice are not counted. The returned
    // count must match the jobs opened.
    const auto Printed = [&](const std::function<void(TReprintChoice&)>& Choose) {
        TRecordedCalls Recorded;
        TReprintChoice Choice = Results();
        Choose(Choice);
        const int Count = PrintStoredRaces(Choice, {});
        EXPECT_EQ(Count, int(PrintedClasses(Recorded).size()));
        return PrintedClasses(Recorded);
    };
    // Round 2 is held in files 02, 03 and 04, hence Stadium, Truggy, Buggy.
    EXPECT_EQ(Printed([](TReprintChoice& C) { C.Round = 2; }), (QStringList{"Stadium", "Truggy", "Buggy"}));
    // The first final leg is the round after the heats.
    EXPECT_EQ(Printed([](TReprintChoice& C) { C.Round = 5; }), (QStringList{"Touring"}));
    // Buggy was stored in files 01 and 04, so the same class is printed twice, one job for each
    // race.
    EXPECT_EQ(Printed([](TReprintChoice& C) { C.ClassName = QStringLiteral("Buggy"); }), (QStringList{"Buggy", "Buggy"}));
    EXPECT_EQ(Printed([](TReprintChoice& C) { C.AllMeeting = true; }),
              (QStringList{"Buggy", "Stadium", "Truggy", "Buggy", "Touring"}));
    EXPECT_EQ(Printed([&](TReprintChoice& C) { C.RaceFile = QDir(SaveDirectory).filePath("Race Result03.dat"); }),
              (QStringList{"Truggy"}));
    // Stopped before the first race.
    TRecordedCalls Recorded;
    TReprintChoice All = Results();
    All.AllMeeting = true;
    // The second argument is asked whether to stop. Answering true from the start gives a count of
    // 0 and opens no job; the empty argument used above lets the run finish.
    EXPECT_EQ(PrintStoredRaces(All, [] { return true; }), 0);
    EXPECT_EQ(Recorded.Count(QStringLiteral("PrintSystemCreate")), 0);
}

TEST_F(RaceResultsReprintTest, AnalysisTickedPrintsTheAnalysisWithTheResultsInside)
{
    WriteMeeting();
    TRecordedCalls Recorded;
    TReprintChoice Choice = Results();
    Choice.Info.Analysis = true;
    Choice.Info.ProgressiveTime = QLatin1Char('N');
    Choice.RaceFile = QDir(SaveDirectory).filePath(QStringLiteral("Race Result01.dat"));
    ASSERT_EQ(PrintStoredRaces(Choice, {}), 1);
    const QList<QStringList> Jobs = Recorded.Arguments(QStringLiteral("PrintSystemCreate"));
    // Results and analysis are both asked for, yet only one job may be opened. The assert also
    // guards the index used next.
    ASSERT_EQ(Jobs.size(), 1);
    EXPECT_EQ(Jobs[0].value(0), QStringLiteral("Race Analysis"));
    // The result sheet went into the analysis job.
    bool SheetRow = false;
    // Scans the third argument of every recorded Print call for the driver's exact name, since the
    // position of that row among the analysis rows does not matter here.
    for (const QStringList& A : Recorded.Arguments(QStringLiteral("Print")))
        SheetRow = SheetRow || A.value(2) == QStringLiteral("Alice Brown");
    EXPECT_TRUE(SheetRow);
}

// A race of five stored and read back has no positions in memory: the printout works them out
// and lists every driver, each on his own line with his place.
TEST_F(RaceResultsReprintTest, AStoredRaceOfFivePrintsEveryDriverWithHisPlaceToPdf)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    LivePreferences->MaximumCarsInRace = 5;
    std::unique_ptr<TResizeRunRace> Race;
    ASSERT_TRUE(LoadRaceResult(Race, QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/small_race.dat"), false, false));
    const QStringList Names{"Red George Hill", "Blue Ann Lee", "Green Cy Mo", "Black Di Ng", "White Ed Ox"};
    const int Laps[] = {10, 12, 9, 11, 8};
    TResizeRunRaceDriver& D = *Race->Drivers[0];
    // Cars count from 1 while the two arrays count from 0, hence Car - 1 throughout the loop.
    for (int Car = 1; Car <= 5; ++Car) {
        D.Name.SetValue(Car, Names[Car - 1]);
        D.Flag.SetValue(Car, Names[Car - 1].section(QLatin1Char(' '), 0, 0));
        // Clears any manual laps and times the loaded race may hold, so that the places follow
        // from the crossing times alone.
        D.ManualLaps.SetValue(Car, 0);
        D.ManualTimes.SetValue(Car, 0.0);
        // Runs from 0 to the lap count inclusive, so there is one more crossing than laps. Car 2
        // with 12 laps has crossings from 120 to 12 * 12000 + 120 = 144120; the 60 * Car offset
        // keeps the cars' times apart.
        for (int n = 0; n <= Laps[Car - 1]; ++n)
            D.RaceTimes.SetValue(Car, n, n * 12000 + 60 * Car);
        // Goes straight after the last crossing, at index 13 for 12 laps, so that crossings left
        // over from the loaded race are not counted.
        D.RaceTimes.SetValue(Car, Laps[Car - 1] + 1, TIMES_END_MARK);
    }
    const QString File = QDir(SaveDirectory).filePath(QStringLiteral("Race Result01.dat"));
    AdjustResultFile = File;
    QString Saved;
    ASSERT_TRUE(SaveRaceResults(Race.get(), QChar(SAVE_RESAVE_ADJUST), Saved));

    // Sends the job through the real print system while this object lives, since this test needs
    // an actual PDF and not recorded calls.
    TScopedRealPrintSystem Real;
    const QString OldReports = MeetingReportsDirectory;
    MeetingReportsDirectory = Path(QStringLiteral("Reports"));
    QDir().mkpath(MeetingReportsDirectory);
    LivePreferences->PrinterDestinationAll = QStringLiteral("Q");
    TReprintChoice Choice = Results();
    Choice.RaceFile = File;
    EXPECT_EQ(PrintStoredRaces(Choice, {}), 1);
    const QString Read = PdfTextIn(MeetingReportsDirectory);
    // Put back before the next ASSERT, which would otherwise leave the test with the global still
    // changed.
    MeetingReportsDirectory = OldReports;
    ASSERT_FALSE(Read.isEmpty());
    // Most laps first: Ann 12, Di 11, George 10, Cy 9, Ed 8.
    const QStringList Order{"1st.*Blue Ann Lee", "2nd.*Black Di Ng", "3rd.*Red George Hill", "4th.*Green Cy Mo",
                            "5th.*White Ed Ox"};
    qsizetype From = 0;
    for (const QString& Row : Order) {
        // Each search starts where the last match ended, so the rows must come in this order. The
        // dot does not match a line break, so place and name must share a line.
        const QRegularExpressionMatch Found = QRegularExpression(Row).match(Read, From);
        ASSERT_TRUE(Found.hasMatch()) << Row.toStdString() << "\n" << Read.toStdString();
        From = Found.capturedEnd();
    }
}

TEST_F(RaceResultsReprintTest, AFolderWithoutRacesListsNothingAndPrintsNothing)
{
    RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
    // A damaged file is skipped whatever is chosen.
    WriteFileBytes(QDir(SaveDirectory).filePath(QStringLiteral("Race Result09.dat")), "not a race\r\n");
    TRecordedCalls Recorded;
    // The form lists one entry for the unreadable file. This form is kept and used again below,
    // when that file is gone and its list is out of date.
    TWhatPrintResultsForm Form(false);
    ASSERT_EQ(Form.ListBoxRace->count(), 1);
    QDir(SaveDirectory).remove(QStringLiteral("Race Result09.dat"));
    TWhatPrintResultsForm Empty(false);
    EXPECT_EQ(Empty.ListBoxRace->count(), 0);
    // The class list is filled from the race class table and not from the folder, so a class can
    // be chosen and Print enabled with no race stored.
    Empty.ListBoxClass->setCurrentRow(0);
    Empty.ListBoxClassClick();
    ASSERT_TRUE(Empty.PrintButton->isEnabled());
    Empty.PrintButtonClick();
    // The first form now prints the whole meeting from a folder that has become empty. That too
    // must open no job and raise no unexpected dialog.
    Form.AllMeetingCheckBox->setChecked(true);
    Form.AllMeetingCheckBoxClick();
    Form.PrintButtonClick();
    EXPECT_EQ(Recorded.Count(QStringLiteral("PrintSystemCreate")), 0);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join('|').toStdString();
}

TEST_F(RaceResultsReprintTest, EachChoiceClearsTheOthersAndPrintFollowsThem)
{
    WriteMeeting();
    TWhatPrintResultsForm Form(false);
    EXPECT_EQ(Form.windowTitle(), QStringLiteral("Print Race Results"));
    EXPECT_FALSE(Form.PrintButton->isEnabled());
    ASSERT_EQ(Form.ListBoxRace->count(), 5);
    EXPECT_TRUE(Form.ListBoxRace->item(1)->text().startsWith(QStringLiteral("02:Stadium ")));

    // Setting the row from code is followed by a direct call of the click handler, which is where
    // the other choices are cleared and Print is updated.
    Form.ListBoxRace->setCurrentRow(1);
    Form.ListBoxRaceClick();
    EXPECT_TRUE(Form.PrintButton->isEnabled());
    // Rows count from 0, so row 1 is round 2.
    Form.ListBoxRound->setCurrentRow(1);
    Form.ListBoxRoundClick();
    EXPECT_TRUE(Form.ListBoxRace->selectedItems().isEmpty());
    EXPECT_EQ(Form.Choice().Round, 2);
    Form.ListBoxClass->setCurrentRow(0);
    Form.ListBoxClassClick();
    EXPECT_TRUE(Form.ListBoxRound->selectedItems().isEmpty());
    EXPECT_EQ(Form.Choice().ClassName, QStringLiteral("Buggy"));
    Form.AllMeetingCheckBox->setChecked(true);
    Form.AllMeetingCheckBoxClick();
    EXPECT_TRUE(Form.ListBoxClass->selectedItems().isEmpty());
    EXPECT_TRUE(Form.Choice().AllMeeting);

    // Taking both reports off leaves Print as it was; the race choice looks again.
    Form.ResultsCheckBox->setChecked(false);
    Form.ListBoxReportClick();
    EXPECT_TRUE(Form.PrintButton->isEnabled());
    // Choosing a race with neither report ticked disables Print, and also takes back the
    // whole-meeting choice made above.
    Form.ListBoxRace->setCurrentRow(0);
    Form.ListBoxRaceClick();
    EXPECT_FALSE(Form.PrintButton->isEnabled());
    EXPECT_FALSE(Form.Choice().AllMeeting);
    // With a race already selected, ticking a report is enough to enable Print again.
    Form.AnalysisCheckBox->setChecked(true);
    Form.ListBoxReportClick();
    EXPECT_TRUE(Form.PrintButton->isEnabled());
    const TReprintChoice Choice = Form.Choice();
    // N stands for the progressive box unticked and A for ticked; Choice reads the box afresh at
    // each call.
    EXPECT_EQ(Choice.Info.ProgressiveTime, QLatin1Char('N'));
    Form.ProgressiveCheckBox->setChecked(true);
    EXPECT_EQ(Form.Choice().Info.ProgressiveTime, QLatin1Char('A'));
}

TEST_F(RaceResultsReprintTest, TheTickedDestinationsBecomeTheLiveOnesForThisAndTheNextReport)
{
    WriteMeeting();
    // Set before the form is built, because its destination boxes start from the live preference.
    // The first box therefore starts ticked, and the click below takes it off.
    LivePreferences->PrinterDestinationAll = QStringLiteral("P");
    TRecordedCalls Recorded;
    TWhatPrintResultsForm Form(false);
    ASSERT_GE(Form.tvCheck.size(), 6);
    Form.show();
    QTest::mouseClick(Form.tvCheck[0], Qt::LeftButton);
    QTest::mouseClick(Form.tvCheck[5], Qt::LeftButton);  // "D", a text file
    ASSERT_FALSE(Form.tvCheck[0]->isChecked());
    ASSERT_TRUE(Form.tvCheck[5]->isChecked());
    // Row 3 is file 04, the second Buggy heat.
    Form.ListBoxRace->setCurrentRow(3);
    Form.ListBoxRaceClick();
    QTest::mouseClick(Form.PrintButton, Qt::LeftButton);
    const QList<QStringList> Jobs = Recorded.Arguments(QStringLiteral("PrintSystemCreate"));
    ASSERT_EQ(Jobs.size(), 1);
    EXPECT_EQ(Jobs[0].value(1), QStringLiteral("D"));
    EXPECT_EQ(PrintedClasses(Recorded), QStringList{"Buggy"});
    EXPECT_EQ(LivePreferences->PrinterDestinationAll, QStringLiteral("D"));
    // The wait box stood while the races spooled.
    EXPECT_EQ(Dialogs.Count(TDialogKind::Lock), 1);

    // A double click prints the race clicked, again to the ticked letters.
    Recorded.Clear();
    // The recorder was cleared just before, so the first job found below belongs to the double
    // click and not to the button.
    Form.ListBoxRace->setCurrentRow(0);
    Form.ListBoxRaceDblClick();
    EXPECT_EQ(PrintedClasses(Recorded), QStringList{"Buggy"});
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")).value(0).value(1), QStringLiteral("D"));
    Form.close();

    // The next report printed elsewhere goes where the user just chose.
    Recorded.Clear();
    std::unique_ptr<TResizeRunRace> Race;
    ASSERT_TRUE(LoadRaceResult(Race, QDir(SaveDirectory).filePath(QStringLiteral("Race Result01.dat")), false, false));
    // Called without the form, so the only way it can learn of destination D is through the live
    // preference the form changed.
    PrintResults(*Race, nullptr, nullptr, QChar(u' '));
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")).value(0).value(1), QStringLiteral("D"));
}

TEST_F(RaceResultsReprintTest, SelectOnlyShowsTheRacesAloneAndGivesTheChosenNumber)
{
    WriteMeeting();
    // A letter sorts after the digits, so this race lands in row 5, behind files 01 to 05.
    WriteRace(QStringLiteral("Race ResultA2.dat"), QStringLiteral("Late"), 1);
    {
        TWhatPrintResultsForm Form(true);
        EXPECT_EQ(Form.windowTitle(), QStringLiteral("Select Race"));
        EXPECT_TRUE(Form.tvCheck.isEmpty());
        // The form is never shown here, so isVisible would be false for every widget. isHidden is
        // true only for those hidden on purpose.
        for (QWidget* Hidden : std::initializer_list<QWidget*>{Form.ListBoxClass, Form.ListBoxRound, Form.GroupBox2,
                                                               Form.AllMeetingCheckBox, Form.PrintButton,
                                                               Form.SingleRaceLabel})
            EXPECT_TRUE(Hidden->isHidden());
        EXPECT_FALSE(Form.ListBoxRace->isHidden());
    }
    const auto Chosen = [&](int Row, bool Ok) {
        // Must be registered before PrintRaceResults, which runs the dialog modally and does not
        // return until a button closes it.
        RunOnModalDialog([Row, Ok](TCustomDialogForm* Dialog) {
            auto* Form = qobject_cast<TWhatPrintResultsForm*>(Dialog);
            ASSERT_NE(Form, nullptr);
            if (Row >= 0)
                Form->ListBoxRace->setCurrentRow(Row);
            (Ok ? Form->OKButton : Form->CancelButton)->click();
        });
        return PrintRaceResults(true);
    };
    // A row of -1 leaves the list untouched, and OK without a selection gives 0, the same answer
    // as Cancel.
    EXPECT_EQ(Chosen(-1, true), 0);
    EXPECT_EQ(Chosen(2, true), 3);
    // The number comes from the file's code and not from its row: row 2 is code 03 and gives 3,
    // while row 5 is code A2 and gives 102, with A counting as ten tens.
    EXPECT_EQ(Chosen(5, true), 102);
    EXPECT_EQ(Chosen(2, false), 0);
    // The printing form gives no number.
    RunOnModalDialog([](TCustomDialogForm* Dialog) { Dialog->CancelButton->click(); });
    EXPECT_EQ(PrintRaceResults(false), 0);
}

} // namespace
