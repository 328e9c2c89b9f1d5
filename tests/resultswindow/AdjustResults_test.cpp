/*
 * Exercises correcting stored race results: the race and driver lists, taking a lap off or zeroing
 * a driver's best result, setting a race file aside, and the window that offers these commands.
 * Tests write real result files into a temporary meeting folder, queue the dialog answers, run the
 * operation and read the files back, so what is checked is what a later load would see. Answers
 * must be queued before the call that raises the question. The meeting data, AdjustResultFile and
 * the driver search state are global, so the fixtures reset or replace them around a test. Window
 * tests build the form unshown, except those that go through AdjustRaceResults and act from a
 * callback while the dialog is up.
 */
#include "resultswindow/AdjustResults.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvDialogs.h"
#include "kit/tvUtilities.h"
#include "meeting/MeetingResultsServices.h"
#include "model/DataAreaTest.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "resultswindow/AdjustResultsForm.h"
#include "resultswindow/DriverResultSearch.h"
#include "progression/RaceResultFile.h"
#include "results/AdjustResultsSearch.h"
#include "results/ResultLists.h"
#include "results/ResultsServices.h"
#include "support/FailingFolder.h"
#include "support/LocalNetworkPages.h"
#include "kit/tvSafeWrite.h"
#include "support/ScopedMeetingRoutines.h"
#include "support/TestSupport.h"
#include "kit/tvStringGrid.h"
#include "race/CurrentResultsForm.h"
#include "race/CurrentStandings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <optional>

namespace {

// One car of a stored race: its name, the crossings recorded (one every 20 s) and its manual
// laps.
struct TStoredCar {
    // An empty name together with no crossings stands for an unused slot.
    QString Name;
    int Crossings = 0;
    // Added to the crossings when the file is loaded: 10 crossings with 2 manual laps read back as
    // 12 laps, and with -10 as none. The final time does not move with it.
    int ManualLaps = 0;
};

// The small meeting (Buggy: Alice Brown, Carl Dunn, Eve Ford; Truggy: Gus Hall) with its race
// result files written by the program's own save.
class AdjustResultsTest : public TDataAreaTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines below change what it prepares. The four
        // cars set here match the four slots that WriteRace fills.
        TDataAreaTest::SetUp();
        SetUpSmallMeeting();
        LivePreferences->MaximumCarsInRace = 4;
        // Both replacements sit in optionals so that they start after the base set-up and end
        // before the base tear-down, in the reverse order of their creation.
        FServices.emplace(ResultsServices, MeetingLayerResultsServices());
        FWindows.emplace();
        // The driver search keeps its name and file number outside the window, so a search left
        // unfinished by one test would otherwise carry on into the next.
        DriverSearchName.clear();
        DriverSearchFileNumber = 0;
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the recorded windows go first, then the services, and the data
        // area they work on goes last.
        FWindows.reset();
        FServices.reset();
        TDataAreaTest::TearDown();
    }

    static QString File(uint16_t Number) { return RaceResultFileName(SaveDirectory, Number); }

    // Result file Number: a race of ClassName in Round with Cars in slots 1 on.
    static QString WriteRace(uint16_t Number, const QString& ClassName, const QList<TStoredCar>& Cars, int Round = 1,
                             QChar Group = QLatin1Char(' '))
    {
        // A stored fixture race supplies everything a valid file needs; the lines below overwrite
        // just the parts the tests depend on. A failed load is reported but does not stop the
        // function, since a function that returns a value cannot use ASSERT.
        std::unique_ptr<TResizeRunRace> Race;
        EXPECT_TRUE(LoadRaceResult(Race, QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/small_race.dat"), false, false));
        Race->Name = ClassName;
        Race->Group = Group;
        Race->RndNo = uint8_t(Round);
        Race->TotRnds = 3;
        TResizeRunRaceDriver& D = *Race->Drivers[0];
        for (int Car = 1; Car <= 4; ++Car) {
            // QList::value gives a default TStoredCar past the end of Cars, so slots without a car
            // are blanked and do not keep the fixture's driver, crossings or manual laps.
            const TStoredCar Stored = Cars.value(Car - 1);
            D.Name.SetValue(Car, Stored.Name);
            for (int r = 1; r <= Stored.Crossings; ++r)
                D.RaceTimes.SetValue(Car, r, r * 20000);
            // The negative entry ends the crossings. With 3 crossings the slot holds 20000, 40000,
            // 60000, -1000, and later entries still present from the fixture are not counted as
            // laps.
            D.RaceTimes.SetValue(Car, Stored.Crossings + 1, -1000);
            D.ManualLaps.SetValue(Car, Stored.ManualLaps);
            D.ManualTimes.SetValue(Car, 0.0);
        }
        // The save takes no file name as an argument, so the target has to be set here beforehand.
        // As a side effect AdjustResultFile names the race written last, and a test that checks it
        // later must clear it or expect a different file.
        AdjustResultFile = File(Number);
        QString Saved;
        EXPECT_TRUE(SaveRaceResults(Race.get(), QChar(SAVE_RESAVE_ADJUST), Saved));
        return Saved;
    }

    // Laps, final time and manual laps of car Car of file FileName as it reads back.
    static std::tuple<int, int, int> ReadBack(const QString& FileName, int Car)
    {
        // A fresh load makes the laps and the time come from the crossings and manual adjustments
        // in the file, not from values left in memory by the code under test. The tuple is laps,
        // final time in milliseconds, manual laps.
        std::unique_ptr<TResizeRunRace> Race;
        EXPECT_TRUE(LoadRaceResult(Race, FileName, false, false));
        const TResizeRunRaceDriver& D = *Race->Drivers[0];
        return {D.LapsDone.GetValue(Car), D.FinalTime.GetValue(Car), D.ManualLaps.GetValue(Car)};
    }

    // Calls to open results or send a file end up here under the routine's name with their
    // arguments as text, so tests can check them without a real window or transfer.
    TRecordedCalls Recorded;

private:
    std::optional<TScopedSeam<TResultsServices>> FServices;
    std::optional<TRecordedResultsWindows> FWindows;
};

// The files are written out of order, so the sorted list cannot come from the order of creation.
// Number 100 is stored under the two-character code A0, which sorts after 10, while the copies
// numbered 7 and 007 have the wrong length and are left out.
TEST_F(AdjustResultsTest, TheRaceListIsSortedByNameAndTakesOnlyTwoCharacterNumbers)
{
    WriteRace(10, QStringLiteral("Truggy"), {{QStringLiteral("Gus Hall"), 3}}, 2);
    WriteRace(3, QStringLiteral("Buggy"), {{QStringLiteral("Alice Brown"), 3}}, 1, QLatin1Char('A'));
    WriteRace(100, QStringLiteral("Buggy"), {{QStringLiteral("Alice Brown"), 3}}, 3);
    WriteRace(1, QStringLiteral("  Buggy  "), {{QStringLiteral("Eve Ford"), 3}});
    // Neither a set-aside file nor a name with another number length is a race result.
    QFile::copy(File(1), ChangeExtension(File(2), SetAsideResultExt));
    QFile::copy(File(1), JoinPath(SaveDirectory, RaceResultsMain + QStringLiteral("7") + RaceResultsExt));
    QFile::copy(File(1), JoinPath(SaveDirectory, RaceResultsMain + QStringLiteral("007") + RaceResultsExt));

    const QList<TAdjustRaceItem> Items = AdjustRaceItems(SaveDirectory);
    QStringList Texts, Codes;
    for (const TAdjustRaceItem& Item : Items) {
        Texts << Item.Text;
        Codes << Item.Code;
    }
    EXPECT_EQ(Codes, (QStringList{"01", "03", "10", "A0"}));
    // The class name is trimmed but a blank group keeps its column, hence the three spaces in
    // "01:Buggy   Qualifier 1" where a race of group A shows "Buggy A".
    EXPECT_EQ(Texts, (QStringList{"01:Buggy   Qualifier 1", "03:Buggy A Qualifier 1", "10:Truggy   Qualifier 2",
                               "A0:Buggy   Qualifier 3"}));
    EXPECT_EQ(Items[2].FileName, File(10));
    // A folder that does not exist gives an empty list, not a failure.
    EXPECT_TRUE(AdjustRaceItems(Path(QStringLiteral("no such folder"))).isEmpty());
}

TEST_F(AdjustResultsTest, TheDriverListNamesEveryEntryWithItsClass)
{
    // Slot 2 of the Truggy race stays empty, so this entry shows that a gap does not end the row
    // and that the item keeps its real slot: Ian Jay is place {2, 3}, not {2, 2}.
    // AdjustDriverResult takes that same row and slot.
    RaceEntries->Name.SetValue(2, 3, QStringLiteral("Ian Jay"));
    // A slot past the cars of a race is no entry of it.
    RaceEntries->Name.SetValue(2, 5, QStringLiteral("Nobody"));
    QStringList Texts;
    QList<std::pair<int, int>> Places;
    for (const TAdjustDriverItem& Item : AdjustDriverItems()) {
        Texts << Item.Text;
        Places << std::pair<int, int>{Item.Row, Item.Slot};
    }
    EXPECT_EQ(Texts, (QStringList{"Alice Brown: Buggy", "Carl Dunn: Buggy", "Eve Ford: Buggy", "Gus Hall: Truggy",
                                  "Ian Jay: Truggy"}));
    EXPECT_EQ(Places, (QList<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 3}}));
}

TEST_F(AdjustResultsTest, LapOffLowersTheManualLapsByOneSoTheFileReadsBackAsShown)
{
    WriteRace(1, QStringLiteral("Buggy"), {{QStringLiteral("Eve Ford"), 12}, {QStringLiteral("Alice Brown"), 6}});
    // Alice's best is this race, with 10 crossings and 2 manual laps making 12 against 6 in race
    // 1. Her name is stored in lower case with a trailing blank, so the search has to ignore both.
    // Eve's 12 laps in race 1 must not draw the change to that file.
    WriteRace(2, QStringLiteral("Buggy"), {{QStringLiteral("Eve Ford"), 3}, {QStringLiteral("alice brown "), 10, 2}});
    ASSERT_EQ(std::get<0>(ReadBack(File(2), 2)), 12);
    // Kept to show that the race which is not her best stays the same byte for byte.
    const QByteArray Other = ReadFileBytes(File(1));

    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Deduct lap from Driver Best Result? -Driver: Alice Brown"));
    // Row 1, slot 1 of the race entries is Alice Brown. The driver is looked up there, and her
    // best race is then found by name among the stored files.
    AdjustDriverResult(1, 1, QChar(ADJUST_LAP_OFF));
    EXPECT_EQ(AdjustResultFile, File(2));
    const auto [Laps, Time, Manual] = ReadBack(File(2), 2);
    // One manual lap less takes 12 laps to 11. The time stays at 200000, the tenth crossing at 20
    // s a lap, because no crossing is removed.
    EXPECT_EQ(Laps, 11);
    EXPECT_EQ(Manual, 1);
    EXPECT_EQ(Time, 200000);
    EXPECT_EQ(ReadFileBytes(File(1)), Other);

    // Again: the best is still race 2, now with one lap fewer. Her result made the fastest time of
    // the day, which is now worse: the list is offered for a rebuild.
    Dialogs.Answer(TDialogAnswer::Yes());
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Rebuild FTD list? (FTD has been changed)"));
    AdjustDriverResult(1, 1, QChar(ADJUST_LAP_OFF));
    EXPECT_EQ(ReadBack(File(2), 2), std::make_tuple(10, 200000, 0));
}

TEST_F(AdjustResultsTest, ZeroLeavesNoLapsAndNoTimeAfterTheFileIsReadAgain)
{
    WriteRace(4, QStringLiteral("Buggy"), {{QStringLiteral("Alice Brown"), 10, 2}, {QStringLiteral("Carl Dunn"), 4}});
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Zero Driver Best Result? -Driver: Alice Brown"));
    AdjustDriverResult(1, 1, QChar(ADJUST_ZERO));
    // Zeroing cannot delete crossings, so the manual laps have to cancel them: 10 crossings and
    // -10 manual laps load as 0. Storing 0 manual laps would bring the 10 laps back at the next
    // load.
    EXPECT_EQ(ReadBack(File(4), 1), std::make_tuple(0, 0, -10));
    // The other car keeps its result.
    EXPECT_EQ(std::get<0>(ReadBack(File(4), 2)), 4);
    EXPECT_EQ(Dialogs.Requests().constFirst().Caption, QStringLiteral("Zeroing best result"));
}

// Checks the arithmetic on a car in memory, without files or questions. Laps and time are totals
// that already include the manual part, so a change must move the total and the adjustment
// together or the next load would disagree with what was shown.
TEST_F(AdjustResultsTest, TheChangeWorksOnTheManualAdjustments)
{
    struct TCase {
        const char* Title;
        char16_t Mode;
        int Laps, Time, Manual;
        double ManualTime;
        int WantLaps, WantTime, WantManual;
        double WantManualTime;
    };
    // For the zero case, 12 laps with 2 manual ones leave 10 crossings, so the manual laps become
    // 2 - 12 = -10. The time of 200500 ms includes 0.5 s by hand, so the manual time becomes 0.5 -
    // 200.5 = -200.0 s. A lap off at no laps changes nothing, so the total never goes below zero,
    // and an unknown mode leaves the car alone.
    const TCase Cases[] = {
        {"lap off", ADJUST_LAP_OFF, 12, 200000, 2, 0.0, 11, 200000, 1, 0.0},
        {"lap off with manual laps taken", ADJUST_LAP_OFF, 5, 100000, -1, 1.5, 4, 100000, -2, 1.5},
        {"lap off at no laps", ADJUST_LAP_OFF, 0, 0, 0, 0.0, 0, 0, 0, 0.0},
        {"zero", ADJUST_ZERO, 12, 200500, 2, 0.5, 0, 0, -10, -200.0},
        {"another mode", u'X', 12, 200000, 2, 0.0, 12, 200000, 2, 0.0},
    };
    for (const TCase& Case : Cases) {
        TResizeRunRaceDriver Cars;
        Cars.LapsDone.SetValue(3, Case.Laps);
        Cars.FinalTime.SetValue(3, Case.Time);
        Cars.ManualLaps.SetValue(3, Case.Manual);
        Cars.ManualTimes.SetValue(3, Case.ManualTime);
        // Slot 3 is used so that a change made to a fixed first slot would fail the checks.
        AdjustCarResult(Cars, 3, QChar(Case.Mode));
        EXPECT_EQ(Cars.LapsDone.GetValue(3), Case.WantLaps) << Case.Title;
        EXPECT_EQ(Cars.FinalTime.GetValue(3), Case.WantTime) << Case.Title;
        EXPECT_EQ(Cars.ManualLaps.GetValue(3), Case.WantManual) << Case.Title;
        EXPECT_DOUBLE_EQ(Cars.ManualTimes.GetValue(3), Case.WantManualTime) << Case.Title;
    }
}

TEST_F(AdjustResultsTest, NoStoredResultOrNoAnswerChangesNothing)
{
    WriteRace(1, QStringLiteral("Buggy"), {{QStringLiteral("Alice Brown"), 10}});
    const QByteArray Before = ReadFileBytes(File(1));
    // WriteRace has just set this, so it is cleared to let the check below prove that neither
    // attempt picked a file to correct.
    AdjustResultFile.clear();

    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Zero Driver Best Result? -Driver: Carl Dunn"));
    // Row 1, slot 2 is Carl Dunn, who is entered but has no stored race. The question is still
    // asked first, and the search fails only after the Yes, ending in notice 23 with his name.
    AdjustDriverResult(1, 2, QChar(ADJUST_ZERO));
    ASSERT_EQ(Notices.size(), 1u);
    EXPECT_EQ(Notices[0], std::make_pair(23, QStringLiteral("Carl Dunn")));

    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Deduct lap from Driver Best Result? -Driver: Alice Brown"));
    AdjustDriverResult(1, 1, QChar(ADJUST_LAP_OFF));
    // After a No the file is untouched, no file is selected and no further notice appears.
    EXPECT_EQ(ReadFileBytes(File(1)), Before);
    EXPECT_TRUE(AdjustResultFile.isEmpty());
    EXPECT_EQ(Notices.size(), 1u);

    // A meeting with no result file at all: the same message, nothing more.
    QFile::remove(File(1));
    Dialogs.Answer(TDialogAnswer::Yes());
    AdjustDriverResult(1, 1, QChar(ADJUST_LAP_OFF));
    EXPECT_EQ(Notices.size(), 2u);
    EXPECT_EQ(DialogTexts(TDialogKind::Error), QStringList());
}

// Deleting renames the file to the set-aside extension in the same folder, which takes it out of
// the results while keeping its contents. The return value tells the caller whether the race has
// really gone from the list.
TEST_F(AdjustResultsTest, DeleteSetsTheFileAsideAndASecondDeleteKeepsBoth)
{
    WriteRace(3, QStringLiteral("Buggy"), {{QStringLiteral("Alice Brown"), 10}});
    const QString SetAside = JoinPath(SaveDirectory, QStringLiteral("Race Result03.BRS"));
    const QByteArray First = ReadFileBytes(File(3));

    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Delete file from all results, etc? -") + File(3));
    EXPECT_FALSE(DeleteRaceResults(SaveDirectory, File(3)));
    EXPECT_TRUE(QFileInfo::exists(File(3)));

    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Delete file from all results, etc? -") + File(3));
    EXPECT_TRUE(DeleteRaceResults(SaveDirectory, File(3)));
    EXPECT_FALSE(QFileInfo::exists(File(3)));
    EXPECT_TRUE(QFileInfo::exists(SetAside));
    EXPECT_EQ(Dialogs.Requests().last().Caption, QStringLiteral("Deleting file"));

    // The race run again and deleted again: the copy set aside first stays, the second takes
    // the next free name.
    WriteRace(3, QStringLiteral("Buggy"), {{QStringLiteral("Carl Dunn"), 4}});
    const QByteArray Second = ReadFileBytes(File(3));
    Dialogs.Answer(TDialogAnswer::Yes());
    EXPECT_TRUE(DeleteRaceResults(SaveDirectory, File(3)));
    EXPECT_FALSE(QFileInfo::exists(File(3)));
    // Comparing both contents shows which race is under which name: the older keeps the plain name
    // and the newer gets " (2)".
    EXPECT_EQ(ReadFileBytes(SetAside), First);
    EXPECT_EQ(ReadFileBytes(JoinPath(SaveDirectory, QStringLiteral("Race Result03 (2).BRS"))), Second);
}

TEST_F(AdjustResultsTest, ADeletedRaceThatHeldTheFastestTimeOffersARebuildWithoutIt)
{
    WriteRace(3, QStringLiteral("Buggy"), {{QStringLiteral("Alice Brown"), 10}});
    WriteRace(4, QStringLiteral("Buggy"), {{QStringLiteral("Carl Dunn"), 6}});
    // The lists of best results are fed by hand from the two files. Alice's 10 laps beat Carl's 6,
    // so deleting race 3 removes the current holder.
    for (const uint16_t Number : {3, 4}) {
        std::unique_ptr<TResizeRunRace> Race;
        ASSERT_TRUE(LoadRaceResult(Race, File(Number), false, false));
        UpdateResLists(false, false, *Race);
    }
    // Gives the first entry in use as "name,laps", skipping entries whose laps are negative, or an
    // empty string when there is none.
    auto Holder = [] {
        for (int Entry = 1; Entry <= FtdLaps->GetLength(); ++Entry)
            if (FtdLaps->GetValue(Entry) >= 0)
                return FtdDriverNames->GetValue(Entry) + QStringLiteral(",%1").arg(FtdLaps->GetValue(Entry));
        return QString();
    };
    ASSERT_EQ(Holder(), QStringLiteral("Alice Brown,10"));

    // A copy of the race in another folder is not the meeting's: nothing to check.
    const QString Other = Path(QStringLiteral("other"));
    QDir().mkpath(Other);
    // Same file name and same contents as the meeting's race, so the folder is the one difference
    // that can keep the fastest time from being checked.
    QFile::copy(File(3), JoinPath(Other, QStringLiteral("Race Result03.dat")));
    Dialogs.Answer(TDialogAnswer::Yes());
    EXPECT_TRUE(DeleteRaceResults(Other, JoinPath(Other, QStringLiteral("Race Result03.dat"))));
    // One request means that the delete question was asked and no rebuild was offered.
    EXPECT_EQ(Dialogs.Requests().size(), 1);

    // The meeting's own: the rebuild reads the races left, so the next best holds it.
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Delete file from all results, etc? -") + File(3));
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Rebuild FTD list? (FTD has been changed)"));
    // Her personal bests came from it too.
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("PB for driver will be rebuilt - (No=list will be out of date (PB changed)"));
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("PBD for driver will be rebuilt No=list will be out of date (PBD changed)"));
    EXPECT_TRUE(DeleteRaceResults(SaveDirectory, File(3)));
    // By the time the list is rebuilt race 3 must already be set aside, otherwise the rebuild
    // would read it again and Alice would keep the first place.
    EXPECT_EQ(Holder(), QStringLiteral("Carl Dunn,6"));
}

TEST_F(AdjustResultsTest, AFailedMoveKeepsTheResultAndSaysWhy)
{
    WriteRace(3, QStringLiteral("Buggy"), {{QStringLiteral("Alice Brown"), 10}});
    const QByteArray Before = ReadFileBytes(File(3));
    // Every set-aside name is taken (the first by a folder): nothing kept before is written
    // over, and the race stays a result.
    const QString SetAside = JoinPath(SaveDirectory, QStringLiteral("Race Result03.BRS"));
    // The folder inside makes the first name a directory with contents, which a file cannot simply
    // replace. The loop below takes the numbered names from 2 up to MostKeptNames, so no free name
    // is left.
    ASSERT_TRUE(QDir().mkpath(SetAside + QStringLiteral("/inside")));
    for (int Number = 2; Number <= MostKeptNames; ++Number)
        WriteFileBytes(NumberedFileName(SetAside, Number), "kept");
    Dialogs.Answer(TDialogAnswer::Yes());
    EXPECT_FALSE(DeleteRaceResults(SaveDirectory, File(3)));
    // The failure costs nothing: the race is still a result with the same bytes, and the single
    // error names the last file name tried.
    EXPECT_EQ(ReadFileBytes(File(3)), Before);
    EXPECT_TRUE(QFileInfo(SetAside + QStringLiteral("/inside")).isDir());
    const QStringList Errors = DialogTexts(TDialogKind::Error);
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_EQ(Errors[0], QStringLiteral("Error renaming results file to backup: every name up to ")
                             + NumberedFileName(SetAside, MostKeptNames) + QStringLiteral(" is taken"));
}

// The window itself, built on the meeting folder without being shown.
class AdjustResultsFormTest : public AdjustResultsTest {
protected:
    template <typename T = QPushButton>
    static T* Control(const TWhatAdjustResultsForm& Form, const char* Name)
    {
        // Children are found by object name, so renaming a control in the form breaks these tests
        // at run time and not at compile time. The name is added to the failure message for that
        // reason.
        T* Found = Form.findChild<T*>(QString::fromLatin1(Name));
        EXPECT_NE(Found, nullptr) << Name;
        return Found;
    }
    // The names of the enabled ones of the five choice buttons.
    static QStringList Enabled(const TWhatAdjustResultsForm& Form)
    {
        // Names come out in the fixed order of the list below, so expected lists in the tests have
        // to follow that order.
        QStringList Names;
        for (const char* Name :
             {"RaceResultsButton", "DeleteRaceResultsButton", "FindDriverResultsButton", "LapOffBestButton", "ZeroBestButton"})
            if (Control(Form, Name)->isEnabled())
                Names << QString::fromLatin1(Name);
        return Names;
    }
    static QStringList Shown(const TWhatAdjustResultsForm& Form)
    {
        // Uses isHidden and not isVisible, because children of a window that was never shown all
        // count as not visible. Direct children keep out the inner widgets of the list boxes, and
        // sorting makes the result independent of the order of creation.
        QStringList Names;
        for (QWidget* Child : Form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!Child->isHidden() && !Child->objectName().isEmpty())
                Names << Child->objectName();
        Names.sort();
        return Names;
    }
};

TEST_F(AdjustResultsFormTest, ChoosingARaceOrADriverEnablesItsCommands)
{
    WriteRace(3, QStringLiteral("Buggy"), {{QStringLiteral("Alice Brown"), 10}});
    WriteRace(1, QStringLiteral("Truggy"), {{QStringLiteral("Gus Hall"), 10}});
    TWhatAdjustResultsForm Form(SaveDirectory, QString());
    EXPECT_EQ(Form.windowTitle(), QStringLiteral("Adjust Race Results"));
    EXPECT_EQ(Form.ResultsDirectory, SaveDirectory);
    EXPECT_EQ(Form.RaceTexts().size(), 2);
    EXPECT_TRUE(Form.RaceTexts()[0].startsWith(QStringLiteral("01:Truggy")));
    EXPECT_EQ(Form.DriverTexts().size(), 4);
    EXPECT_TRUE(Enabled(Form).isEmpty());
    EXPECT_TRUE(Control(Form, "ContinueSearchingButton")->isHidden());
    EXPECT_TRUE(Control(Form, "CancelSearchingButton")->isHidden());
    EXPECT_TRUE(Control(Form, "SendToSlaveButton")->isHidden());
    EXPECT_EQ(Control(Form, "CloseButton")->text(), QStringLiteral("&Close"));

    // Indexes count from 0 in the sorted list, so 1 is race 03 and 0 is race 01, although race 03
    // was written first.
    Form.ChooseRace(1);
    EXPECT_EQ(Enabled(Form), (QStringList{"RaceResultsButton", "DeleteRaceResultsButton"}));
    Form.ChooseDriver(2);
    // The two lists exclude each other: choosing a driver clears the chosen race and switches the
    // enabled commands, and the other way round. A command can therefore never meet two selections
    // here.
    EXPECT_EQ(Enabled(Form), (QStringList{"FindDriverResultsButton", "LapOffBestButton", "ZeroBestButton"}));
    EXPECT_TRUE(Control<QListWidget>(Form, "ListBoxRace")->selectedItems().isEmpty());
    Form.ChooseRace(0);
    EXPECT_TRUE(Control<QListWidget>(Form, "ListBoxDriver")->selectedItems().isEmpty());

    // "Race Results" opens the chosen file for correction; so does a double click.
    Control(Form, "RaceResultsButton")->click();
    EXPECT_EQ(AdjustResultFile, File(1));
    Form.DoubleClickRace(1);
    EXPECT_EQ(AdjustResultFile, File(3));
    const QList<QStringList> Opened = Recorded.Arguments(QStringLiteral("DisplayResultsProc"));
    EXPECT_EQ(Opened, (QList<QStringList>{{File(1), "0", ""}, {File(3), "0", ""}}));
}

// In this mode the driver list is not filled at all and the send button replaces the correction
// commands.
TEST_F(AdjustResultsFormTest, ModeSShowsOnlyTheRaceListAndSendsTheChosenRace)
{
    WriteRace(3, QStringLiteral("Buggy"), {{QStringLiteral("Alice Brown"), 10}});
    TWhatAdjustResultsForm Form(SaveDirectory, QStringLiteral("S"));
    EXPECT_EQ(Shown(Form), (QStringList{"CloseButton", "ListBoxRace", "RaceLabel", "SendToSlaveButton"}));
    EXPECT_TRUE(Form.DriverTexts().isEmpty());
    Control(Form, "SendToSlaveButton")->click();
    // A click with no race chosen sends nothing.
    EXPECT_EQ(Recorded.Count(QStringLiteral("TransferFileMasterSlave")), 0);
    Form.ChooseRace(0);
    Control(Form, "SendToSlaveButton")->click();
    // The number sent is 3, taken from the race itself and not from its list index 0, and without
    // the leading zero of the file name.
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("TransferFileMasterSlave")), (QList<QStringList>{{"R", "3"}}));
}

TEST_F(AdjustResultsFormTest, DeleteTakesTheEntryOutOfTheList)
{
    WriteRace(1, QStringLiteral("Buggy"), {{QStringLiteral("Alice Brown"), 10}});
    WriteRace(3, QStringLiteral("Buggy"), {{QStringLiteral("Carl Dunn"), 10}});
    TWhatAdjustResultsForm Form(SaveDirectory, QString());
    Form.ChooseRace(1);
    Dialogs.Answer(TDialogAnswer::No());
    Control(Form, "DeleteRaceResultsButton")->click();
    EXPECT_EQ(Form.RaceTexts().size(), 2);
    // Even after a No the commands are disabled again, though both entries remain, so the race has
    // to be chosen anew before the second attempt.
    EXPECT_TRUE(Enabled(Form).isEmpty());

    Form.ChooseRace(1);
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Delete file from all results, etc? -") + File(3));
    Control(Form, "DeleteRaceResultsButton")->click();
    ASSERT_EQ(Form.RaceTexts().size(), 1);
    EXPECT_TRUE(Form.RaceTexts()[0].startsWith(QStringLiteral("01:")));
    EXPECT_TRUE(QFileInfo::exists(JoinPath(SaveDirectory, QStringLiteral("Race Result03.BRS"))));
    EXPECT_FALSE(QFileInfo::exists(File(3)));
    EXPECT_TRUE(Enabled(Form).isEmpty());
}

TEST_F(AdjustResultsFormTest, TheDriverSearchShowsItsButtonsUntilCancelled)
{
    WriteRace(2, QStringLiteral("Buggy"), {{QStringLiteral("Eve Ford"), 3}, {QStringLiteral("Alice Brown"), 4}});
    WriteRace(5, QStringLiteral("Buggy"), {{QStringLiteral("Alice Brown"), 6}});
    TWhatAdjustResultsForm Form(SaveDirectory, QString());
    Form.ChooseDriver(0);
    Control(Form, "FindDriverResultsButton")->click();
    // WriteRace left AdjustResultFile at race 5, so race 2 here shows that the search set it. It
    // stops at the first file, in order, that holds the driver, even though she is in slot 2 and
    // does better in race 5.
    EXPECT_EQ(AdjustResultFile, File(2));
    EXPECT_FALSE(Control(Form, "ContinueSearchingButton")->isHidden());
    EXPECT_FALSE(Control(Form, "CancelSearchingButton")->isHidden());
    // While a search is under way the lists and the correcting buttons are locked, so the driver
    // being searched for cannot change between two steps. Cancelling gives them back.
    for (const char* Name : {"LapOffBestButton", "ZeroBestButton"})
        EXPECT_FALSE(Control(Form, Name)->isEnabled()) << Name;
    EXPECT_FALSE(Control<QListWidget>(Form, "ListBoxRace")->isEnabled());
    EXPECT_FALSE(Control<QListWidget>(Form, "ListBoxDriver")->isEnabled());

    Control(Form, "ContinueSearchingButton")->click();
    EXPECT_EQ(AdjustResultFile, File(5));
    EXPECT_EQ(Recorded.Count(QStringLiteral("DisplayResultsProc")), 2);

    Control(Form, "CancelSearchingButton")->click();
    EXPECT_TRUE(Control(Form, "ContinueSearchingButton")->isHidden());
    EXPECT_TRUE(Control(Form, "CancelSearchingButton")->isHidden());
    for (const char* Name : {"LapOffBestButton", "ZeroBestButton"})
        EXPECT_TRUE(Control(Form, Name)->isEnabled()) << Name;
    EXPECT_TRUE(Control<QListWidget>(Form, "ListBoxRace")->isEnabled());
    EXPECT_TRUE(Control<QListWidget>(Form, "ListBoxDriver")->isEnabled());
}

// The standings ("Current Qualifying") follow a race taken out of the results and a driver's best
// result zeroed at once, not when a stored race's window is next closed.
TEST_F(AdjustResultsFormTest, TheStandingsFollowADeletedRaceAndAZeroedBestAtOnce)
{
    const TScopedMeetingRoutines Routines;
    // Covers the follow-up questions that the changes may raise; the answers queued below are for
    // the questions this test is about.
    Dialogs.SetDefaultAnswer(TDialogAnswer::No());
    // Set before SetupCurrentResults, which the next check expects to have created the standings
    // window.
    LivePreferences->CurrentQualifyingList = true;
    SetupCurrentResults();
    ASSERT_TRUE(CurrentResultsForm);
    // Reads rows from 1 on as the name and the part of the second column before the slash, so a
    // row shows as "Carl Dunn 12" and the times do not matter.
    const auto Standings = [] {
        QStringList Rows;
        const TtvStringGrid* Grid = CurrentResultsForm->Grid();
        for (int Row = 1; Row < Grid->RowCount(); ++Row)
            Rows << Grid->Cells(1, Row).trimmed() + QLatin1Char(' ') + Grid->Cells(2, Row).trimmed().section(QLatin1Char('/'), 0, 0);
        return Rows;
    };
    WriteRace(1, QStringLiteral("Buggy"), {{QStringLiteral("Alice Brown"), 10}, {QStringLiteral("Eve Ford"), 8}});
    WriteRace(3, QStringLiteral("Buggy"), {{QStringLiteral("Carl Dunn"), 12}});
    // Brings the standings up to the two files just written. After this the test makes no such
    // call, so later changes in the grid must come from the window's own commands.
    UpdateCurrentResults(false);
    ASSERT_EQ(Standings(), (QStringList{"Carl Dunn 12", "Alice Brown 10", "Eve Ford 8"}));

    TWhatAdjustResultsForm Form(SaveDirectory, QString());
    Form.ChooseRace(1);
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Delete file from all results, etc? -") + File(3));
    Control(Form, "DeleteRaceResultsButton")->click();
    ASSERT_FALSE(QFileInfo::exists(File(3)));
    // With race 3 gone Carl has no result left, yet he stays in the list as an entry and moves to
    // the end as DNS.
    EXPECT_EQ(Standings(), (QStringList{"Alice Brown 10", "Eve Ford 8", "Carl Dunn DNS"}));

    Form.ChooseDriver(0);
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Zero Driver Best Result? -Driver: Alice Brown"));
    Control(Form, "ZeroBestButton")->click();
    ASSERT_EQ(std::get<0>(ReadBack(File(1), 1)), 0);
    const QStringList Zeroed = Standings();
    ASSERT_EQ(Zeroed.size(), 3);
    // Eve's 8 laps now lead. The order of the two drivers without laps is left open on purpose of
    // the check, which needs just the new leader and the unchanged count of three.
    EXPECT_EQ(Zeroed[0], QStringLiteral("Eve Ford 8"));
    ShutdownCurrentResults();
}

// Ties the list position to the right driver: index 0 is Alice, whose 10 + 2 laps go to 11, and
// index 2 is Eve, whose 8 crossings are cancelled by -8 manual laps. Both are in one file, so the
// second save must also load and keep a race already corrected.
TEST_F(AdjustResultsFormTest, LapOffAndZeroActOnTheChosenDriver)
{
    WriteRace(1, QStringLiteral("Buggy"), {{QStringLiteral("Alice Brown"), 10, 2}, {QStringLiteral("Eve Ford"), 8}});
    TWhatAdjustResultsForm Form(SaveDirectory, QString());
    Form.ChooseDriver(0);
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Deduct lap from Driver Best Result? -Driver: Alice Brown"));
    Control(Form, "LapOffBestButton")->click();
    EXPECT_EQ(std::get<0>(ReadBack(File(1), 1)), 11);
    Form.ChooseDriver(2);
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Zero Driver Best Result? -Driver: Eve Ford"));
    Control(Form, "ZeroBestButton")->click();
    EXPECT_EQ(ReadBack(File(1), 2), std::make_tuple(0, 0, -8));
}

// Zero Best Result while the meeting folder takes no writes: the operator is asked once, and a
// correction given up there ("Drop the Correction", then Yes) is not saved or asked about again;
// the stored race stays as it was.
class AdjustResultsWriteFailureTest : public AdjustResultsFormTest, public ::testing::WithParamInterface<TWriteFault> {};

TEST_P(AdjustResultsWriteFailureTest, ACorrectionDroppedIsAskedAboutOnce)
{
    TFailingFolder Disk(SaveDirectory, GetParam());
    if (!Disk.Unavailable().isEmpty())
        GTEST_SKIP() << Disk.Unavailable().toStdString();
    // The race is written and read before the folder starts failing, since the preparation itself
    // needs a working disk.
    WriteRace(1, QStringLiteral("Buggy"), {{QStringLiteral("Alice Brown"), 10, 2}, {QStringLiteral("Eve Ford"), 8}});
    const QByteArray Before = ReadFileBytes(File(1));
    TWhatAdjustResultsForm Form(SaveDirectory, QString());
    Form.ChooseDriver(0);
    Disk.Fail();
    // Number counts the questions. The first gets button 3, which gives the correction up; a later
    // one would get button 1 on a disk that works again.
    TFailedSaveAnswers Answers(QStringLiteral("Save Race Results"), [&](const QString&, int Number) {
        // Asked again, the disk is freed: a program that asks twice writes the correction.
        if (Number > 1)
            Disk.Heal();
        return TDialogAnswer::Button(Number == 1 ? 3 : 1);
    });
    Control(Form, "ZeroBestButton")->click();
    // Writing is possible again before the comparison and the clean-up, so an unchanged file comes
    // from the dropped correction and not from a folder that still refuses writes.
    Disk.Heal();
    EXPECT_EQ(Answers.Questions.size(), 1) << Answers.Questions.join(u'|').toStdString();
    EXPECT_EQ(ReadFileBytes(File(1)), Before);
}

// Runs the test once for each fault in EveryWriteFault, with the fault in the test's name. A fault
// that the machine cannot produce is skipped, not failed.
INSTANTIATE_TEST_SUITE_P(EveryWayADiskFails, AdjustResultsWriteFailureTest, EveryWriteFault, TWriteFaultTestName());

// The drivers' pages of a race corrected from the window give each driver his place in the race
// as corrected: the lap off drops Alice behind Carl, who did as many laps in less time.
TEST_F(AdjustResultsFormTest, TheDriversPagesOfACorrectedRaceShowTheCorrectedPlaces)
{
    const TScopedLocalNetworkPages Pages(Path(QStringLiteral("work")), Path(QStringLiteral("lan")));
    // The place in the page's Position row (the one round of the race).
    const auto PagePlace = [](const QString& Driver) {
        // The page's file name is built from the class and the driver, with the blanks of the name
        // as underscores: "Print_Individual_Drivers_Buggy_Carl_Dunn.html".
        const QStringList Lines = ReadCrLfLines(QDir(HTMLviaLANTemp).filePath(QStringLiteral("Print_Individual_Drivers_Buggy_")
                                                                              + QString(Driver).replace(QLatin1Char(' '), QLatin1Char('_'))
                                                                              + QStringLiteral(".html")));
        // The heading has to match a whole line, and the place stands two lines below it in front
        // of the closing tag. When the heading is missing a readable text is returned, so the
        // failed comparison tells the cause.
        const qsizetype Heading = Lines.indexOf(QStringLiteral("<TD CLASS=\"SecondHeading\">Position</TD><TD WIDTH-10></TD>"));
        return Heading < 0 ? QStringLiteral("no Position row") : Lines.value(Heading + 2).section(QStringLiteral("</TD>"), 0, 0);
    };
    WriteRace(1, QStringLiteral("Buggy"),
              {{QStringLiteral("Alice Brown"), 11}, {QStringLiteral("Carl Dunn"), 10}, {QStringLiteral("Eve Ford"), 6}});
    TWhatAdjustResultsForm Form(SaveDirectory, QString());
    Dialogs.SetDefaultAnswer(TDialogAnswer::No());
    Form.ChooseDriver(0);
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Deduct lap from Driver Best Result? -Driver: Alice Brown"));
    Control(Form, "LapOffBestButton")->click();
    // Both now have 10 laps, but Alice keeps her time of 11 crossings, 220000, against Carl's
    // 200000. Equal laps are decided by the time, so Carl comes first and Eve with 6 laps stays
    // third.
    EXPECT_EQ(std::get<0>(ReadBack(File(1), 1)), std::get<0>(ReadBack(File(1), 2)));
    EXPECT_EQ(PagePlace(QStringLiteral("Carl Dunn")), QStringLiteral("1"));
    EXPECT_EQ(PagePlace(QStringLiteral("Alice Brown")), QStringLiteral("2"));
    EXPECT_EQ(PagePlace(QStringLiteral("Eve Ford")), QStringLiteral("3"));
}

TEST_F(AdjustResultsFormTest, TheWindowShowsUntilClosedAndTheSearchNoLongerReachesIt)
{
    WriteRace(1, QStringLiteral("Buggy"), {{QStringLiteral("Alice Brown"), 10}});
    QString Folder, Texts;
    // Set up before AdjustRaceResults, which does not return until the window is closed. The
    // callback runs while it is open and ends by clicking the cancel button.
    RunOnShownDialog([&](TCustomDialogForm* Dialog) {
        auto* Form = qobject_cast<TWhatAdjustResultsForm*>(Dialog);
        ASSERT_NE(Form, nullptr);
        EXPECT_EQ(OpenAdjustResultsWindow(), Form);
        // Copied out because the form can no longer be reached after the call returns.
        Folder = Form->ResultsDirectory;
        Texts = Form->RaceTexts().join(QLatin1Char('|'));
        Form->CancelButton->click();
    });
    AdjustRaceResults(SaveDirectory, QString());
    EXPECT_EQ(Folder, SaveDirectory);
    EXPECT_TRUE(Texts.startsWith(QStringLiteral("01:Buggy")));
    // Once closed, the window is no longer registered and the search has no routine left to show
    // its buttons, so a late call cannot reach a form that is gone.
    EXPECT_EQ(OpenAdjustResultsWindow(), nullptr);
    EXPECT_FALSE(DriverSearchControlsShower.Get());
    // Without the window the search's call shows nothing and does no harm.
    ShowDriverSearchControls();
}

}  // namespace

namespace {

// The window as it shows, for a person to look at: written only when TARVEX_GRAB_ADJUST_TEST
// names a file (beside it "-search" while a driver's results are searched, "-S" in mode "S").
TEST_F(AdjustResultsFormTest, PictureOfTheWindow)
{
    const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_ADJUST_TEST");
    if (GrabFile.isEmpty())
        GTEST_SKIP() << "no picture asked for";
    WriteRace(1, QStringLiteral("Buggy"), {{QStringLiteral("Alice Brown"), 10}}, 1, QLatin1Char('A'));
    WriteRace(2, QStringLiteral("Truggy"), {{QStringLiteral("Gus Hall"), 10}}, 1);
    WriteRace(3, QStringLiteral("Buggy"), {{QStringLiteral("Carl Dunn"), 10}}, 2, QLatin1Char('A'));
    const QFileInfo Grab(GrabFile);
    for (const QString& Mode : {QString(), QStringLiteral("S")}) {
        // Starts as false so that the check after the call fails when the callback never got as
        // far as saving.
        bool Saved = false;
        RunOnShownDialog([&](TCustomDialogForm* Dialog) {
            auto* Form = qobject_cast<TWhatAdjustResultsForm*>(Dialog);
            ASSERT_NE(Form, nullptr);
            Form->ChooseDriver(1);
            if (!Mode.isEmpty())
                Form->ChooseRace(2);
            // Lets pending layout and paint events run, so the picture shows the selection just
            // made.
            QCoreApplication::processEvents();
            // With "adjust.png" as the file asked for, the normal window goes there, the search to
            // "adjust-search.png" and mode S to "adjust-S.png", in the same folder.
            const QString Name = Mode.isEmpty() ? GrabFile
                                                : JoinPath(Grab.path(), Grab.completeBaseName() + QStringLiteral("-S.") + Grab.suffix());
            Saved = Form->grab().save(Name);
            if (Mode.isEmpty()) {
                // The search is started after the first picture because it changes the buttons;
                // the second save is combined with the first, so either failing fails the test.
                Form->FindDriverResultsClick();
                Saved = Saved && Form->grab().save(JoinPath(Grab.path(), Grab.completeBaseName() + QStringLiteral("-search.") + Grab.suffix()));
            }
            Form->CancelButton->click();
        });
        AdjustRaceResults(SaveDirectory, Mode);
        EXPECT_TRUE(Saved);
    }
}

}  // namespace
