/*
 * Drives the choice of the next race to run, from the list of races offered, through the dialog,
 * to what becomes of a result already stored for it. The fixture fills the class table and running
 * order in memory and has helpers that write result and session files; most tests then call
 * SelectJumpToRace and look at OverallRaceNumber, the files and the questions asked. That call
 * blocks while its dialog is open, so the handler and scripted answers have to be in place
 * beforehand. The next race and display settings are globals, which outlive a test unless put
 * back.
 */
#include "progression/JumpToRace.h"
#include <QTest>
#include "support/ScopedMeetingRoutines.h"
#include "decoder/DecoderState.h"
#include "decoder/TransponderEmulationForm.h"
#include "decoder/TransponderEmulation.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvDialogs.h"
#include "kit/tvUtilities.h"
#include "model/BackupDataArea.h"
#include "model/DataAreaTest.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/MainScreenView.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "progression/JumpToRaceForm.h"
#include "progression/RaceResultFile.h"
#include "meeting/MeetingLoad.h"
#include "meeting/MeetingResultsServices.h"
#include "results/ResultLists.h"
#include "results/ResultsServices.h"
#include "race/MeetingEstimate.h"
#include "kit/tvSafeWrite.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Rows "Buggy" A, "Buggy" B, "Truggy" and the controlled practice "Stock"; the running order
// runs the four rows in each of three rounds: race n is row (n - 1) % 4 + 1 in round
// (n - 1) / 4 + 1, so race 7 is Truggy in round 2 and race 8 Stock's practice in round 2.
class JumpToRaceTest : public TDataAreaTest {
protected:
    void SetUp() override
    {
        TDataAreaTest::SetUp();
        // The number of heat rounds is a global, so the value found here is kept for TearDown. The
        // 3 set next has to agree with the twelve races below: four rows in each of three rounds.
        FOldHeatRounds = NumberOfHeatRounds;
        NumberOfHeatRounds = 3;
        const char* Names[] = {"Buggy", "Buggy", "Truggy", "Stock"};
        // A row without a group holds a space, not an empty value; WriteResult tests for that
        // space.
        const char Groups[] = {'A', 'B', ' ', ' '};
        for (int Row = 1; Row <= 4; ++Row) {
            RaceData->Name.SetValue(Row, QString::fromLatin1(Names[Row - 1]));
            RaceData->Group.SetValue(Row, QLatin1Char(Groups[Row - 1]));
            RaceData->NumberHeats.SetValue(Row, 3);
        }
        // As a controlled practice, row 4 has its races 4, 8 and 12 matched with session files in
        // the practice folder instead of results in the save directory.
        RaceData->ControlPractice.SetValue(4, true);
        for (int n = 1; n <= 12; ++n) {
            OverallRaces->RacePointer.SetValue(n, int32_t((n - 1) % 4 + 1));
            OverallRaces->RoundNo.SetValue(n, int32_t((n - 1) / 4 + 1));
            OverallRaces->RaceTime.SetValue(n, 5);
        }
        MeetingDataLoaded = true;
        // Race 5 is Buggy A in round 2. Tests in which the choice must have no effect check that
        // this 5 is still there.
        OverallRaceNumber = 5;
        // WritePractice writes straight into this folder, so it has to exist before a test begins.
        QDir().mkpath(MeetingPracticeFolder());
    }
    void TearDown() override
    {
        // The mobile display settings go back here as well, so a test that stops halfway at a
        // failed assertion does not leave later dialogs wide or enlarged.
        MobileInterfaceActive = false;
        DialogScaleFactor = 1.0;
        NumberOfHeatRounds = FOldHeatRounds;
        TDataAreaTest::TearDown();
    }

    // A stored result of overall race Overall under Number.
    static QString WriteResult(int Overall, int Number)
    {
        // Class, group and round come from the running order, so the file agrees with the tables.
        // Number goes into the file name alone: WriteResult(7, 12) stores Truggy's round 2 as
        // result 12.
        const int Row = OverallRaces->RacePointer.GetValue(Overall);
        // A blank group is written as a space in quotes, a real one as the bare letter: race 1
        // begins Buggy,A,1 and race 7 has the quoted space between Truggy and 2.
        const QString Group = RaceData->Group.GetValue(Row) == QLatin1Char(' ') ? QStringLiteral("\" \"")
                                                                                 : QString(RaceData->Group.GetValue(Row));
        const QString Name = JoinPath(SaveDirectory, RaceResultsMain + NumberToFileCode(Number) + RaceResultsExt);
        WriteCrLfLines(Name, {QStringLiteral("9.3.1.75"),
                              RaceData->Name.GetValue(Row) + QLatin1Char(',') + Group + QLatin1Char(',')
                                  + QString::number(OverallRaces->RoundNo.GetValue(Overall))
                                  + QStringLiteral(",\" \",1,1,15,5,5,T,G,0,0.0,\" \",,0,1,F,FALSE"),
                              QStringLiteral("14:05 03/06/2018"), QStringLiteral("##_##"), QStringLiteral("0"), QString()});
        return Name;
    }
    // A session file tells its race by class and round. The class is fixed to Stock, row 4, so
    // Round 2 stands for race 8 whatever Number is.
    static QString WritePractice(int Round, int Number)
    {
        const QString Name = JoinPath(MeetingPracticeFolder(), PracticeSessionsMain + NumberToFileCode(Number) + PracticeSessionsExt);
        WriteCrLfLines(Name, {QStringLiteral("V1"), QStringLiteral("Stock,%1").arg(Round)});
        return Name;
    }

    // Opens the dialog, chooses Item (0: leaves the choice as it opened) and presses OK or Cancel;
    // the item the dialog opened on goes to Preselected.
    static void Choose(int Item, bool Ok = true, int* Preselected = nullptr, bool RePrompt = true)
    {
        // The handler is registered first and runs once SelectJumpToRace, called last, has its
        // dialog open; that call returns after the click on OK or Cancel.
        RunOnModalDialog([=](TCustomDialogForm* Dialog) {
            auto* Form = qobject_cast<TJumpToRaceForm*>(Dialog);
            ASSERT_NE(Form, nullptr);
            // Read before ChooseItem, which would replace the item the dialog opened on.
            if (Preselected)
                *Preselected = Form->ChosenItem();
            if (Item != 0)
                Form->ChooseItem(Item);
            // The re-prompt choice has to be set before the click, as the click ends the dialog
            // and the form's values are taken from then on.
            Form->SetRePrompt(RePrompt);
            (Ok ? Form->OKButton : Form->CancelButton)->click();
        });
        SelectJumpToRace();
    }

    TRecordedCalls Recorded;

private:
    int FOldHeatRounds = 0;
};

// Files are matched to races by what they contain, not by their number: result 12 marks race 7 and
// session 3 marks race 8.
TEST_F(JumpToRaceTest, ItemsNameEachRaceAndMarkTheRunOnes)
{
    WriteResult(1, 1);
    WriteResult(7, 12);
    WritePractice(2, 3);
    // A result of another group, and a set-aside one, mark nothing.
    QFile::copy(WriteResult(2, 2), JoinPath(SaveDirectory, RaceResultsMain + QStringLiteral("04.BRS")));
    // With the .dat file gone, the .BRS copy is the one trace of race 2. Were set-aside files
    // counted, 2 would turn up in the list of run races below.
    QFile::remove(JoinPath(SaveDirectory, RaceResultsMain + QStringLiteral("02") + RaceResultsExt));
    const QList<TJumpRaceItem> Items = JumpToRaceItems();
    ASSERT_EQ(Items.size(), 12);
    EXPECT_TRUE(Items[0].Text.startsWith(QStringLiteral(" 1: Buggy A "))) << qPrintable(Items[0].Text);
    QList<int> Run;
    for (int i = 0; i < Items.size(); ++i)
        if (Items[i].Run)
            Run << i + 1;
    // Run holds race numbers, which start at 1, while Items is indexed from 0; race 7 is therefore
    // Items[6] and race 8 is Items[7].
    EXPECT_EQ(Run, QList<int>({1, 7, 8}));
    EXPECT_EQ(Items[6].FileNumber, 12);
    EXPECT_EQ(Items[7].FileNumber, 3);
    EXPECT_TRUE(Items[7].Practice);
    EXPECT_EQ(JumpItemFile(Items[7]), JoinPath(MeetingPracticeFolder(), PracticeSessionsMain + QStringLiteral("03") + PracticeSessionsExt));
}

// The preselection looks one race ahead and no further. With 5 run it gives 6, but with 5 and 6
// both run it falls back to 1 although 7 is still to run. A next race outside the list, 0 or 13 of
// twelve, gives 1, and so does 12 when run, as nothing follows it.
TEST_F(JumpToRaceTest, PreselectsTheNextRaceOrTheOneAfterItWhenRun)
{
    struct TCase {
        QList<int> RunRaces;
        int Next;
        int Expected;
    };
    const TCase Cases[] = {
        {{}, 5, 5},
        {{5}, 5, 6},
        {{5, 6}, 5, 1},
        {{}, 0, 1},
        {{}, 13, 1},
        {{12}, 12, 1},
    };
    for (const TCase& Case : Cases) {
        // A new list for each case keeps the run marks of one case out of the next.
        QList<TJumpRaceItem> Items(12);
        for (int Race : Case.RunRaces)
            Items[Race - 1].Run = true;
        EXPECT_EQ(JumpToRacePreselect(Items, Case.Next), Case.Expected) << Case.Next;
    }
}

// Race 5 is next but already has a result, so the dialog has to open on 6. Cancelling must leave
// the next race at 5.
TEST_F(JumpToRaceTest, TheDialogOpensOnTheNextRaceAndShowsTheRunOnesTicked)
{
    WriteResult(5, 1);
    int Preselected = 0;
    // Both start at the opposite of what is expected, so the checks after the dialog fail if the
    // handler did not run.
    bool Shown5 = false, Shown6 = true;
    RunOnModalDialog([&](TCustomDialogForm* Dialog) {
        auto* Form = qobject_cast<TJumpToRaceForm*>(Dialog);
        ASSERT_NE(Form, nullptr);
        Preselected = Form->ChosenItem();
        Shown5 = Form->ItemShownRun(5);
        Shown6 = Form->ItemShownRun(6);
        // This state has to be read while the dialog is up; after Cancel it is back to
        // JUMP_REPROMPT_OFF, as checked below.
        EXPECT_EQ(JumpToRaceRePrompt, JUMP_REPROMPT_OPEN);
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("Set Next Race to Run"));
        // Saves a picture of the dialog when the environment variable gives a file name; the
        // outcome of the test does not depend on it.
        if (const QByteArray Shot = qgetenv("TARVEX_SCREENSHOT"); !Shot.isEmpty())
            Form->grab().save(QString::fromLocal8Bit(Shot));
        Form->CancelButton->click();
    });
    SelectJumpToRace();
    EXPECT_EQ(Preselected, 6);
    EXPECT_TRUE(Shown5);
    EXPECT_FALSE(Shown6);
    EXPECT_EQ(JumpToRaceRePrompt, JUMP_REPROMPT_OFF);
    EXPECT_EQ(OverallRaceNumber, 5);
}

// The stored result belongs to race 1, so choosing race 9 has nothing to set aside: no question
// may appear and the file must keep its bytes.
TEST_F(JumpToRaceTest, AnUnrunRaceChangesOnlyTheNextRace)
{
    const QString Kept = WriteResult(1, 1);
    const QByteArray Before = ReadFileBytes(Kept);
    // These flags and the tick counter belong to the race that was next. They start at values the
    // change has to clear, so that the false flags and the -1 below prove the reset.
    ClashCheckDone = PreRaceChecksDone = RaceDirectorCalled = true;
    ClockTickCounter = 17;
    LivePreferences->MasterSlaveOption = MASTER_SLAVE_MASTER;
    QList<uint16_t> SlaveTold;
    // With this machine set as master, the new race number is passed on through SlaveRaceChange.
    // The seam puts a recorder in its place, which shows that 9 was sent exactly once.
    TScopedSeam<std::function<void(uint16_t)>> Slave(SlaveRaceChange, [&SlaveTold](uint16_t Race) { SlaveTold << Race; });
    TScriptedDialogs Dialogs;
    Choose(9, true, nullptr, false);
    EXPECT_EQ(OverallRaceNumber, 9);
    EXPECT_EQ(JumpToRaceRePrompt, JUMP_REPROMPT_OFF);
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
    EXPECT_EQ(ReadFileBytes(Kept), Before);
    // One file is the result of race 1; a second would mean that something had been copied or
    // renamed.
    EXPECT_EQ(QDir(SaveDirectory).entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(ClashCheckDone || PreRaceChecksDone || RaceDirectorCalled);
    EXPECT_EQ(ClockTickCounter, -1);
    EXPECT_EQ(MainScreenUpdates, 1);
    EXPECT_EQ(SlaveTold, QList<uint16_t>({9}));

    // The second choice goes backwards, from 9 to 3, and asks for the re-prompt, which now waits
    // until after the race instead of being off.
    Choose(3, true, nullptr, true);
    EXPECT_EQ(OverallRaceNumber, 3);
    EXPECT_EQ(JumpToRaceRePrompt, JUMP_REPROMPT_AFTER_RACE);
}

// A race run again is set aside beside the copy set aside before: the older copy stays under its
// name, the newer takes the next free one, with or without a backup area.
TEST_F(JumpToRaceTest, ARunRaceIsSetAsideBesideTheOlderCopy)
{
    // The question names the file number 12, while the next race becomes 7; mixing up the two
    // numbers would fail one of the checks.
    const QString Result = WriteResult(7, 12);
    // Read now, because after the choice these bytes are to be found under another name.
    const QByteArray NewerBytes = ReadFileBytes(Result);
    const QString SetAside = ChangeExtension(Result, SetAsideResultExt);
    // This takes the plain set-aside name, so the newer result has to move on to the name
    // NumberedFileName gives for 2.
    WriteFileBytes(SetAside, "older set-aside result\r\n");
    UseBackupDataArea = false;
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("This race/practice has already been run!\r\nDelete previous results - Race Result12.dat"));
    Choose(7);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << qPrintable(Dialogs.Failures().join(QLatin1Char('\n')));
    EXPECT_EQ(Dialogs.Requests().value(0).Caption, QStringLiteral("Deleting file"));
    EXPECT_EQ(OverallRaceNumber, 7);
    EXPECT_FALSE(QFile::exists(Result));
    EXPECT_EQ(ReadFileBytes(SetAside), QByteArray("older set-aside result\r\n"));
    EXPECT_EQ(ReadFileBytes(NumberedFileName(SetAside, 2)), NewerBytes);
}

TEST_F(JumpToRaceTest, ARunRaceSetAsideAsksToRebuildTheFastestOfTheDayItHeld)
{
    // Buggy A of round 2 (race 5), won by Alice Brown, who holds the fastest of the day with it.
    const QString Result = JoinPath(SaveDirectory, RaceResultsMain + QStringLiteral("12") + RaceResultsExt);
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/small_race.dat"), Result));
    TScopedSeam Services(ResultsServices, MeetingLayerResultsServices());
    // The list entry and the prior values agree on the same holder and the same 3 laps in 60000,
    // and the entry points to race 5, whose result is set aside below.
    FtdClassNames->SetValue(1, QStringLiteral("Buggy"));
    FtdRaceTimes->SetValue(1, 5);
    FtdDriverNames->SetValue(1, QStringLiteral("Alice Brown"));
    FtdLaps->SetValue(1, 3);
    FtdTimes->SetValue(1, 60000);
    PriorFtdLaps = 3;
    PriorFtdTime = 60000;
    PriorFtdHolder = QStringLiteral("Alice Brown");
    PriorLapsDone->SetValue(1, 3);
    PriorFinalTimes->SetValue(1, 60000);
    TScriptedDialogs Dialogs;
    // The answers are given in the order the questions come: first the one about the results, then
    // the one about the list. No pending answer at the end proves that both were asked.
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Delete previous results - Race Result12.dat"))
        .Answer(TDialogAnswer::No(), QStringLiteral("Rebuild FTD list? (FTD has been changed)"));
    Choose(5);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << qPrintable(Dialogs.Failures().join(QLatin1Char('\n')));
    EXPECT_EQ(Dialogs.PendingAnswers(), 0);
    EXPECT_EQ(OverallRaceNumber, 5);
    EXPECT_FALSE(QFile::exists(Result));
    EXPECT_EQ(FtdLaps->GetValue(1), 3) << "No leaves the list";
}

TEST_F(JumpToRaceTest, TheRebuildReadsTheRacesLeftAfterTheSetAside)
{
    // Race 5 (Buggy A, round 2) holds the fastest of the day.
    const QString Fixture = QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/small_race.dat");
    const QString Result = JoinPath(SaveDirectory, RaceResultsMain + QStringLiteral("12") + RaceResultsExt);
    ASSERT_TRUE(QFile::copy(Fixture, Result));
    TScopedSeam Services(ResultsServices, MeetingLayerResultsServices());
    uint16_t Newest = 0, Second = 0;
    // The list is built from the stored file here, not filled by hand. Race 5 is the sole result
    // at this point, so the holder comes from it.
    GetRD(ReloadFastestOfDay, Newest, Second, true);
    const QString Holder = FtdDriverNames->GetValue(1);
    ASSERT_FALSE(Holder.isEmpty());
    std::unique_ptr<TResizeRunRace> Shown;
    LoadRaceResult(Shown, Result, false, false);
    UpdateResListsInit(*Shown);
    // Race 6 (Buggy B) run since by other drivers, as fast.
    QString Other = QString::fromLatin1(ReadFileBytes(Fixture));
    // Changing the group turns the copy into race 6: row (6 - 1) % 4 + 1 = 2, which is Buggy B, in
    // round (6 - 1) / 4 + 1 = 2.
    Other.replace(QStringLiteral("Buggy,A,2,"), QStringLiteral("Buggy,B,2,"));
    // With new names and untouched times, the list's holder tells which file he was read from.
    Other.replace(QStringLiteral("Alice Brown"), QStringLiteral("Zed Young")).replace(QStringLiteral("Carl Dunn"), QStringLiteral("Yan Xu"));
    // Written after the list was built, so the list knows nothing of race 6 until the rebuild
    // reads the folder again.
    WriteFileBytes(JoinPath(SaveDirectory, RaceResultsMain + QStringLiteral("13") + RaceResultsExt), Other.toLatin1());
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Delete previous results - Race Result12.dat"))
        .Answer(TDialogAnswer::Yes(), QStringLiteral("Rebuild FTD list? (FTD has been changed)"));
    Choose(5);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << qPrintable(Dialogs.Failures().join(QLatin1Char('\n')));
    EXPECT_EQ(Dialogs.PendingAnswers(), 0);
    // Now the winner of the race left.
    const QString Rebuilt = FtdDriverNames->GetValue(1);
    // Either new name will do. An old one would mean that the list was left as it was or that race
    // 5 was still read.
    EXPECT_TRUE(Rebuilt == QStringLiteral("Zed Young") || Rebuilt == QStringLiteral("Yan Xu")) << Rebuilt.toStdString();
}

// Race 1 run and its only result set aside to run it again: the meeting's count of completed
// races goes back to what it was before race 1 ran ("0 of 12"), not "1 of 13".
TEST_F(JumpToRaceTest, ARaceSetAsideIsNoLongerCountedAsCompleted)
{
    const QString Result = WriteResult(1, 1);
    // WriteResult stores a file but does not touch the count, so the completed race is entered by
    // hand.
    MeetingRaces = 1;
    OverallRaceNumber = 2;
    uint16_t RacesLeft = 0;
    // RacesLeft comes back as 11, which with the one completed race makes the total of 12.
    CalculateEstimatedCompletion(false, RacesLeft, false);
    EXPECT_EQ(QStringLiteral("%1 of %2").arg(MeetingRaces).arg(MeetingRaces + RacesLeft), QStringLiteral("1 of 12"));
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Delete previous results - Race Result01.dat"));
    Choose(1);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << qPrintable(Dialogs.Failures().join(QLatin1Char('\n')));
    ASSERT_TRUE(QFile::exists(ChangeExtension(Result, SetAsideResultExt)));
    EXPECT_EQ(OverallRaceNumber, 1);
    // Counted again from the new state: 0 completed and 12 left. A count left at 1 with race 1 to
    // run again would give 1 of 13.
    CalculateEstimatedCompletion(false, RacesLeft, false);
    EXPECT_EQ(QStringLiteral("%1 of %2").arg(MeetingRaces).arg(MeetingRaces + RacesLeft), QStringLiteral("0 of 12"));
}

// Declining the question has to stop the whole change: the result keeps its name and the next race
// stays 5, not 7.
TEST_F(JumpToRaceTest, NoKeepsTheRunRaceAndTheNextRace)
{
    const QString Result = WriteResult(7, 12);
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::No());
    Choose(7);
    EXPECT_EQ(OverallRaceNumber, 5);
    EXPECT_TRUE(QFile::exists(Result));
}

// Every set-aside name taken (the first by a folder): the race stays a result, nothing kept is
// written over, and the user is told why.
TEST_F(JumpToRaceTest, EverySetAsideNameTakenKeepsTheFile)
{
    const QString Result = WriteResult(7, 12);
    const QString SetAside = ChangeExtension(Result, SetAsideResultExt);
    // Making the inner folder also makes a folder under the plain set-aside name, so that name is
    // taken by something that is neither a file nor empty.
    QDir().mkpath(JoinPath(SetAside, QStringLiteral("inside")));
    // The plain name counts as the first, so the numbered ones begin at 2 and run up to and
    // including MostKeptNames.
    for (int Number = 2; Number <= MostKeptNames; ++Number)
        WriteFileBytes(NumberedFileName(SetAside, Number), "kept");
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Yes());
    Choose(7);
    EXPECT_EQ(OverallRaceNumber, 5);
    EXPECT_TRUE(QFile::exists(Result));
    EXPECT_TRUE(QFileInfo(SetAside).isDir());
    // Asserted before the text is read: with one error shown, the list of requests cannot be empty
    // when its last entry is taken.
    ASSERT_EQ(Dialogs.Count(TDialogKind::Error), 1);
    const QString Text = Dialogs.Requests().last().Text;
    EXPECT_EQ(Text, QStringLiteral("Error renaming results file to backup: every name up to ") + NumberedFileName(SetAside, MostKeptNames)
                        + QStringLiteral(" is taken"));
}

// Race 8 is Stock's practice in round 2, so the file set aside is session 3 in the practice
// folder, and the question names that file.
TEST_F(JumpToRaceTest, APracticeRunAgainMovesItsSessionFile)
{
    const QString Session = WritePractice(2, 3);
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Delete previous results - Practice Session03.dat"));
    Choose(8);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << qPrintable(Dialogs.Failures().join(QLatin1Char('\n')));
    EXPECT_EQ(OverallRaceNumber, 8);
    EXPECT_FALSE(QFile::exists(Session));
    EXPECT_TRUE(QFile::exists(ChangeExtension(Session, SetAsideResultExt)));
}

TEST_F(JumpToRaceTest, TheMobileInterfaceWidensTheDialogAndEnlargesTheList)
{
    struct TLook {
        int Width;
        double FontSize;
        int ListTop;
    };
    // Opens the dialog under the display settings in force, measures it, cancels it and returns
    // the measures, so the three looks differ by those settings alone.
    const auto Look = [] {
        TLook Seen{};
        RunOnModalDialog([&Seen](TCustomDialogForm* Dialog) {
            auto* Form = qobject_cast<TJumpToRaceForm*>(Dialog);
            ASSERT_NE(Form, nullptr);
            auto* List = Form->findChild<QListWidget*>(QStringLiteral("RaceCheckList"));
            ASSERT_NE(List, nullptr);
            // Below the user area's top, whose place follows how the heading wraps.
            Seen = {Form->ClientWidth(), List->font().pointSizeF(), List->y() - Form->TopOfUserArea};
            Form->CancelButton->click();
        });
        SelectJumpToRace();
        return Seen;
    };
    const TLook Normal = Look();
    EXPECT_EQ(Normal.Width, 520);
    MobileInterfaceActive = true;  // the Mobile Interface mode at scale 2
    DialogScaleFactor = 2.0;
    const TLook Scaled = Look();
    // "Font -" brings the mode's scale down to 1: the dialog is still the mobile one.
    DialogScaleFactor = 1.0;
    const TLook AtOne = Look();
    MobileInterfaceActive = false;
    // The width follows the mode, not the scale: 650 at scale 2 and at scale 1, against 520
    // outside the mode.
    EXPECT_EQ(Scaled.Width, 650);
    EXPECT_DOUBLE_EQ(Scaled.FontSize, Normal.FontSize * 2);
    // The list moves down by 10 for each unit of scale: 20 at scale 2 and 10 at scale 1.
    EXPECT_EQ(Scaled.ListTop, Normal.ListTop + 20);
    EXPECT_EQ(AtOne.Width, 650);
    EXPECT_DOUBLE_EQ(AtOne.FontSize, Normal.FontSize);
    EXPECT_EQ(AtOne.ListTop, Normal.ListTop + 10);
}

// The emulation window lists the drivers of the race chosen to run next: its heading names that
// race as the next race's headings do (a final by the final's word, the class once) and the
// driver shown is one of the new race, with his transponder.
TEST_F(JumpToRaceTest, TheEmulationWindowFollowsTheRaceChosen)
{
    const TScopedMeetingRoutines Routines;
    const TKeptValue<QString> Temp(TempFiles);
    TempFiles = JoinPath(QFileInfo(VersionDataArea).path(), QStringLiteral("Temporary Files"));
    QDir().mkpath(TempFiles);
    const TKeptValue<QChar> Input(ActiveInputMethod);
    LivePreferences->RaceInputMethod = u'N';
    ActiveInputMethod = u'N';
    RaceData->NumberFinals.SetValue(3, 1);
    OverallRaces->RacePointer.SetValue(13, int32_t(3));
    // Round 4, one past the three heat rounds, makes race 13 a final; its row 3 is Truggy, given
    // one final above.
    OverallRaces->RoundNo.SetValue(13, int32_t(NumberOfHeatRounds + 1));
    const std::pair<int, const char*> Drivers[] = {{1, "Alice Brown"}, {1, "Carl Dunn"}, {3, "Gus Hall"}};
    int Slot = 0;
    for (const auto& [Row, Name] : Drivers) {
        // Slots count up within row 1 and start again for row 3: Alice Brown gets 1, Carl Dunn 2
        // and Gus Hall 1.
        Slot = Row == 1 ? Slot + 1 : 1;
        RaceEntries->Name.SetValue(Row, Slot, QString::fromLatin1(Name));
        // The number tells row and slot: 1001 and 1002 for Buggy A, 3001 for Truggy.
        RaceEntries->AMBrc.SetValue(Row, Slot, int32_t(1000 * Row + Slot));
    }
    OverallRaceNumber = 1;
    TScriptedDialogs Dialogs;
    ASSERT_TRUE(SetupTransponderEmulation(false));
    TTransponderEmulationForm* Form = TransponderEmulationForm;
    QListWidget* List = Form->DriverList();
    ASSERT_EQ(List->count(), 2);
    // Picks the second driver by a real click, so the race change has to replace a selection the
    // user made. The new race has one driver, and the second place in the list no longer exists.
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualItemRect(List->item(1)).center());
    ASSERT_EQ(Form->DriverGroupCaption(), QStringLiteral("Carl Dunn"));
    ASSERT_EQ(Form->TransponderCaption(), QStringLiteral("1002"));
    EXPECT_TRUE(Form->RaceCaption().startsWith(QStringLiteral("Buggy A "))) << qPrintable(Form->RaceCaption());

    Choose(13, true, nullptr, false);
    ASSERT_EQ(OverallRaceNumber, 13);
    EXPECT_EQ(List->count(), 1);
    EXPECT_EQ(Form->DriverGroupCaption(), QStringLiteral("Gus Hall"));
    EXPECT_EQ(Form->TransponderCaption(), QStringLiteral("3001"));
    const QString Heading = Form->RaceCaption();
    EXPECT_EQ(Heading.count(QStringLiteral("Truggy")), 1) << qPrintable(Heading);
    EXPECT_TRUE(Heading.endsWith(LivePreferences->DescriptionMeetingFinal)) << qPrintable(Heading);
    // Race 13 is stored as round 4, but a final's heading must not call it a round.
    EXPECT_FALSE(Heading.contains(QStringLiteral("Round"))) << qPrintable(Heading);
    delete Form;
    ShutdownTransponderEmulation();
}

TEST_F(JumpToRaceTest, WithoutAMeetingNothingOpens)
{
    // An empty running order leaves nothing to choose from. No dialog handler is registered here,
    // since one error message is all that may appear.
    OverallRaces->Clear();
    TScriptedDialogs Dialogs;
    SelectJumpToRace();
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 1);
    EXPECT_EQ(OverallRaceNumber, 5);
}

} // namespace
