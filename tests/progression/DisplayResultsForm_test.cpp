/*
 * Drives the results window through its real widgets and compares grid cells, list entries,
 * dialogs and spoken texts with a small race of known figures. The fixture fills Race and points
 * CurrentRunRace at it; OpenResultsWindow with an empty file name then shows that race, while a
 * file name loads a stored one. Open windows are held in the global ResultsWindows slots, which
 * TearDown empties. Tests that alter the race do so before opening the window, since its lists are
 * filled on opening.
 */
#include "progression/DisplayResultsForm.h"

#include "kit/tvDialogs.h"
#include "kit/tvSpeech.h"
#include "kit/tvStringGrid.h"
#include "meeting/MeetingResultsServices.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "platform/SpeechEngineRecording.h"
#include "progression/FinishingPositions.h"
#include "progression/DriverResultFiles.h"
#include "progression/RaceResultFile.h"
#include "results/DisplayResults.h"
#include "results/ResultsServices.h"

#include "model/MeetingStateTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <optional>

namespace {

// The race screen's race of a small Buggy meeting: Alice 1st with four laps, Carl disqualified,
// Eve with a best lap of 100 s; passing 2 was a lap that counts nothing ('m').
class DisplayResultsFormTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        SetUpSmallMeeting();
        // The services are replaced for as long as this object lives; holding it in an optional
        // lets SetUp start that and TearDown end it.
        FServices.emplace(ResultsServices, MeetingLayerResultsServices());
        LivePreferences->MaximumCarsInRace = 3;
        LivePreferences->CloseResultsIfOK = false;
        Race.Name = QStringLiteral("Buggy");
        Race.Group = QLatin1Char(' ');
        Race.Rtime = 5;
        Race.DurnMth = 1;
        // Lap times start at this index, so everything below is placed relative to it instead of
        // assuming 0 or 1.
        First = GetFirstLap(&Race);
        TResizeRunRaceDriver& D = *Race.Drivers[0];
        const QStringList Names{"Alice Brown", "Carl Dunn", "Eve Ford"};
        // Cars count from 1 and the name list from 0. An end mark at the first lap gives each car
        // an empty lap list, and Carl keeps his.
        for (int Car = 1; Car <= 3; ++Car) {
            D.Name.SetValue(Car, Names[Car - 1]);
            D.Flag.SetValue(Car, QString::number(Car));
            D.RaceTimes.SetValue(Car, First, TIMES_END_MARK);
        }
        // Times are running totals in milliseconds: 30000, 60000, 90000 and 120000, so each lap
        // took 30 seconds.
        for (int n = 0; n < 4; ++n)
            D.RaceTimes.SetValue(1, First + n, (n + 1) * 30000);
        D.RaceTimes.SetValue(1, First + 4, TIMES_END_MARK);
        // The count is stored less First: four laps give 4 when First is 0 and 3 when it is 1.
        D.LapsDone.SetValue(1, 4 - First);
        D.FinalTime.SetValue(1, 120000);
        D.BestLap.SetValue(1, 30000);
        // These two manual values together are what makes Carl disqualified.
        D.ManualLaps.SetValue(2, -1);
        D.ManualTimes.SetValue(2, 1.0);
        // This overwrites the end mark set in the loop, so a new one has to follow it.
        D.RaceTimes.SetValue(3, First, 100000);
        D.RaceTimes.SetValue(3, First + 1, TIMES_END_MARK);
        D.LapsDone.SetValue(3, 1 - First);
        D.FinalTime.SetValue(3, 100000);
        D.BestLap.SetValue(3, 100000);
        // NoPush is the number of passings in the history. All three belong to car 1, and only the
        // second has a status other than LAP_VALID.
        Race.NoPush = 3;
        for (int v = 1; v <= 3; ++v) {
            Race.History.CarNo.SetValue(v, 1);
            Race.History.Status.SetValue(v, v == 2 ? QChar(u'm') : QChar(LAP_VALID));
            Race.History.Time.SetValue(v, v * 30000);
        }
        // The global now points into this fixture, so TearDown must restore it before Race is
        // destroyed.
        FOldRace = CurrentRunRace;
        CurrentRunRace = &Race;
    }
    void TearDown() override
    {
        // The windows go first, while the race and the services they were opened with are still in
        // place. An empty slot gives null, which delete ignores.
        for (auto& Window : ResultsWindows)
            delete Window.data();
        CurrentRunRace = FOldRace;
        FServices.reset();
        TMeetingStateTest::TearDown();
    }
    // Finds a driver by the name in column 4, skipping the header in row 0. The result is -1 when
    // the name is missing, so callers check for a value above 0 before using it as a row.
    static int Row(TtvStringGrid* Grid, const QString& Name)
    {
        for (int r = 1; r < Grid->RowCount(); ++r)
            if (Grid->Cells(4, r) == Name)
                return r;
        return -1;
    }

    TResizeRunRace Race;
    int First = 0;

private:
    TResizeRunRace* FOldRace = nullptr;
    std::optional<TScopedSeam<TResultsServices>> FServices;
};

TEST_F(DisplayResultsFormTest, TheSortedPageMarksDisqualifiedAndLeavesNoFastestLap)
{
    TDisplayResultsForm* Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Form->RaceResultsPageControl->currentIndex(), 0);
    EXPECT_EQ(Form->RaceResultsPageControl->tabText(0), QStringLiteral("Race Results"));
    TtvStringGrid* Grid = Form->SortedStringGrid;
    // One header row and two rows for each of the three cars make 7.
    EXPECT_EQ(Grid->RowCount(), 2 * 3 + 1);
    const int Alice = Row(Grid, "Alice Brown"), Carl = Row(Grid, "Carl Dunn"), Eve = Row(Grid, "Eve Ford");
    ASSERT_GT(Alice, 0);
    ASSERT_GT(Carl, 0);
    ASSERT_GT(Eve, 0);
    EXPECT_EQ(Grid->Cells(0, Alice), QStringLiteral("1st"));
    EXPECT_EQ(Grid->Cells(6, Alice), QStringLiteral("30.000"));
    EXPECT_EQ(Grid->Cells(6, Carl), QStringLiteral("Disq"));
    // For a disqualified driver column 6 carries the mark, and the cells on either side stay
    // blank.
    EXPECT_TRUE(Grid->Cells(5, Carl).isEmpty());
    EXPECT_TRUE(Grid->Cells(7, Carl).isEmpty());
    EXPECT_TRUE(Grid->Cells(6, Eve).isEmpty()) << "a best lap of 100 s is none";
    // Only the fastest lap is left out; the rest of Eve's result is still shown.
    EXPECT_FALSE(Grid->Cells(5, Eve).isEmpty());
}

TEST_F(DisplayResultsFormTest, FourLapsFillTheFirstFourPairsOfRowOne)
{
    TDisplayResultsForm* Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_NE(Form, nullptr);
    Form->DisplayResultsSplits(1);
    TtvStringGrid* Grid = Form->SplitsStringGrid;
    EXPECT_EQ(Form->RaceResultsPageControl->tabText(Form->RaceResultsPageControl->currentIndex()), QStringLiteral("Lap Times"));
    // Ten columns are five pairs of lap and time. Pair 3 fills columns 6 and 7, so four laps leave
    // column 8 and the whole second row empty.
    ASSERT_EQ(Grid->ColCount(), 10);
    EXPECT_EQ(Grid->Cells(0, 0), QStringLiteral("Lap"));
    EXPECT_EQ(Grid->Cells(1, 0), QStringLiteral("Time"));
    for (int Pair = 0; Pair < 4; ++Pair) {
        EXPECT_EQ(Grid->Cells(2 * Pair, 1), QString::number(First + Pair));
        // The cell holds the lap's own time, not the running total: 60000 less 30000 gives 30.000.
        EXPECT_EQ(Grid->Cells(2 * Pair + 1, 1), QStringLiteral("30.000"));
    }
    EXPECT_TRUE(Grid->Cells(8, 1).isEmpty());
    EXPECT_TRUE(Grid->Cells(0, 2).isEmpty());
    EXPECT_EQ(Form->DriverDetailsLabel1->text(), QStringLiteral(" Flag: 1"));
}

TEST_F(DisplayResultsFormTest, APassingThatCountsNoLapIsRed)
{
    TDisplayResultsForm* Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_NE(Form, nullptr);
    Form->DisplayResultsDump();
    TtvStringGrid* Grid = Form->DumpStringGrid;
    ASSERT_EQ(Grid->RowCount(), 4);
    EXPECT_EQ(Grid->Cells(0, 0), QStringLiteral("No"));
    // Passing v stands in row v below the header, so row 2 is the 'm' passing. Its neighbours are
    // checked to show that the colour does not spread.
    EXPECT_EQ(Grid->CellAttribute(2, 2), 1);
    EXPECT_EQ(Grid->CellAttribute(2, 1), 0);
    EXPECT_EQ(Grid->CellAttribute(2, 3), 0);
}

TEST_F(DisplayResultsFormTest, TransponderNumbersAreListedOnceWithTheirCounts)
{
    Race.NoPush = 5;
    // Index 0 is a filler because passings count from 1. Passings 1, 3 and 5 carry 4711 and
    // passing 4 carries 99; the zero of passing 2 must not be listed.
    const int Numbers[] = {0, 4711, 0, 4711, 99, 4711};
    for (int v = 1; v <= 5; ++v)
        Race.History.TxNum.SetValue(v, Numbers[v]);
    TDisplayResultsForm* Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_NE(Form, nullptr);
    QStringList Listed, Counts;
    for (int i = 0; i < Form->AMBrcNumsListBox->count(); ++i)
        Listed << Form->AMBrcNumsListBox->item(i)->text();
    for (int i = 0; i < Form->AMBrcInfoListBox->count(); ++i)
        Counts << Form->AMBrcInfoListBox->item(i)->text();
    // The two list boxes run in parallel: the count in row i belongs to the number in row i.
    EXPECT_EQ(Listed, (QStringList{"4711", "99"}));
    EXPECT_EQ(Counts, (QStringList{"3", "1"}));
}

TEST_F(DisplayResultsFormTest, CallResultsSpeaksTheRaceAndEachPlace)
{
    TRecordingSpeechEngine* Speech = RestartSoundWithRecordingEngine();
    LivePreferences->CallRaceResultsNo = 2;
    TDisplayResultsForm* Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_NE(Form, nullptr);
    // Drops whatever was spoken up to here, so that only the button's own announcement is checked.
    Speech->ClearRecord();
    Form->CallResultsButton->click();
    // Speech may still be under way when click returns, so the record is read only after it has
    // finished, and before SoundFree.
    SoundWaitUntilDone();
    const QString Spoken = (Speech->SpokenTexts(SPEECH_MAIN_VOICE) + Speech->SpokenTexts(SPEECH_PRIORITY_VOICE)).join('|');
    SoundFree();
    EXPECT_TRUE(Spoken.contains(LivePreferences->WavRaceResults.SpeechText + QStringLiteral(", Buggy"))) << Spoken.toStdString();
    EXPECT_TRUE(Spoken.contains(QStringLiteral("Alice Brown"))) << Spoken.toStdString();
    // One pause of a second goes with each place called, and CallRaceResultsNo asks for two.
    EXPECT_EQ(Spoken.count(QStringLiteral("<silence msec=\"1000\"/>")), 2) << Spoken.toStdString();
}

TEST_F(DisplayResultsFormTest, TheWindowAfterTheLastSlotIsRefused)
{
    TScriptedDialogs Dialogs;
    // Fills every slot, so that the next request is the first one without room.
    for (int i = 0; i < ResultsWindowSlots; ++i)
        ASSERT_NE(OpenResultsWindow(QString(), 0, QString()), nullptr) << i;
    EXPECT_EQ(OpenResultsWindow(QString(), 0, QString()), nullptr);
    ASSERT_EQ(Dialogs.Texts().size(), 1);
    EXPECT_TRUE(Dialogs.Texts()[0].contains(QStringLiteral("results windows"))) << Dialogs.Texts()[0].toStdString();
    // Closing one frees its slot.
    ResultsWindows[7]->close();
    // Closing leaves the deletion to a posted event. No event loop runs here, so it is delivered
    // by hand; until then the slot would still be taken.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(OpenResultsWindow(QString(), 0, QString()), nullptr);
}

TEST_F(DisplayResultsFormTest, AStoredRaceOpensFromItsFileAndAnUnknownDriverOpensNothing)
{
    SaveDirectory = Path(QStringLiteral("meeting"));
    QDir().mkpath(SaveDirectory);
    // With no race on the screen, whatever the window shows must have come from the file.
    CurrentRunRace = nullptr;
    const QString FileName = WriteDriverRace(1, QStringLiteral("Buggy"), {QStringLiteral("Alice Brown"), QStringLiteral("Bob Cole")});
    TScriptedDialogs Dialogs;
    // An unknown driver gives one error naming driver and file, and no slot may be left holding a
    // half-opened window.
    DisplayResultsProc(FileName, 0, QStringLiteral("Nobody"));
    EXPECT_EQ(Dialogs.Texts(), QStringList{QStringLiteral("Error searching for driver: Nobody in race: ") + FileName});
    for (const auto& Window : ResultsWindows)
        EXPECT_TRUE(Window.isNull());
    TDisplayResultsForm* Form = OpenResultsWindow(FileName, 1, QString());
    ASSERT_NE(Form, nullptr);
    EXPECT_TRUE(Form->windowTitle().startsWith(QStringLiteral("Results: Buggy"))) << Form->windowTitle().toStdString();
    EXPECT_GT(Row(Form->SortedStringGrid, "Alice Brown"), 0);
    // A file that cannot be read opens no window.
    EXPECT_EQ(OpenResultsWindow(Path(QStringLiteral("missing.dat")), 0, QString()), nullptr);
}

}  // namespace

namespace {

// Pictures of the two main pages, when asked for (TARVEX_RESULTS_SCREENSHOTS names a folder).
TEST_F(DisplayResultsFormTest, PicturesOfThePages)
{
    const QString Folder = qEnvironmentVariable("TARVEX_RESULTS_SCREENSHOTS");
    if (Folder.isEmpty())
        GTEST_SKIP() << "no folder for the pictures";
    TDisplayResultsForm* Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_NE(Form, nullptr);
    Form->resize(1000, 600);
    // Lets the new size and layout take effect before the window is grabbed. The pictures are only
    // saved, not compared with anything.
    QCoreApplication::processEvents();
    Form->grab().save(Folder + QStringLiteral("/race_results.png"));
    Form->DisplayResultsSplits(1);
    QCoreApplication::processEvents();
    Form->grab().save(Folder + QStringLiteral("/lap_times.png"));
}

}  // namespace
