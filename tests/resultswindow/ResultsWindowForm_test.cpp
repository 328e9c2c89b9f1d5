/*
 * Drives the race results window as an operator would and checks what it shows, changes, prints,
 * speaks and saves. A window opened without a file name works directly on CurrentRunRace, here the
 * fixture's race, while one opened with a file name works on a race loaded from that file.
 * Corrections mark the window as changed; closing it writes a changed race back, and for the race
 * just run also moves RaceRunningState on and posts a message to the main window. Windows delete
 * themselves later through posted events, so tests deliver those events before looking at the
 * window slots.
 */
#include "resultswindow/ResultsWindowForm.h"
#include "resultswindow/ResultsCorrection.h"

#include "kit/tvColours.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvCommaText.h"
#include "platform/WindowMessages.h"
#include "support/FailingFolder.h"
#include "support/RecordingPrintJob.h"
#include "support/TestSupport.h"
#include "model/GlobalData.h"
#include "model/ShellServices.h"
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvSpeech.h"
#include "kit/tvStringGrid.h"
#include "meeting/MeetingResultsServices.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "platform/SpeechEngineRecording.h"
#include "progression/FinishingPositions.h"
#include "progression/DriverResultFiles.h"
#include "progression/RaceResultFile.h"
#include "progression/RaceTimings.h"
#include "model/RaceClassTable.h"
#include "results/ResultsWindowOpener.h"
#include "results/ResultsServices.h"
#include "output/MyLapsUpload.h"
#include "output/OutputServices.h"

#include "model/MeetingStateTest.h"
#include "resultswindow/ResultsWindowRows.h"
#include "shell/WindowStyles.h"

#include <QAction>
#include <QTest>
#include <QTabBar>
#include <QCheckBox>
#include <QComboBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QTextEdit>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QImage>
#include <QApplication>
#include <QPalette>
#include <algorithm>
#include <optional>

namespace {

// The race screen's race of a small Buggy meeting: Alice 1st with four laps, Carl disqualified,
// Eve with a best lap of 100 s; passing 2 was a lap that counts nothing ('m').
class ResultsWindowFormTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        SetUpSmallMeeting();
        FServices.emplace(ResultsServices, MeetingLayerResultsServices());
        LivePreferences->MaximumCarsInRace = 3;
        // With this setting on, a race without lap problems closes its window while it is being
        // opened, and the tests would get no window to look at.
        LivePreferences->CloseResultsIfOK = false;
        Race.Name = QStringLiteral("Buggy");
        Race.Group = QLatin1Char(' ');
        Race.Rtime = 5;
        Race.DurnMth = 1;
        // Asked for once the race's fields are set. Tests count crossings from First and not from
        // a fixed index, because the first lap column depends on how the race starts.
        First = GetFirstLap(&Race);
        TResizeRunRaceDriver& D = *Race.Drivers[0];
        const QStringList Names{"Alice Brown", "Carl Dunn", "Eve Ford"};
        for (int Car = 1; Car <= 3; ++Car) {
            D.Name.SetValue(Car, Names[Car - 1]);
            D.Flag.SetValue(Car, QString::number(Car));
            // Gives each car an empty list to begin with; the cars that did laps get theirs, with
            // a new end mark, below.
            D.RaceTimes.SetValue(Car, First, TIMES_END_MARK);
        }
        for (int n = 0; n < 4; ++n)
            D.RaceTimes.SetValue(1, First + n, (n + 1) * 30000);
        D.RaceTimes.SetValue(1, First + 4, TIMES_END_MARK);
        D.LapsDone.SetValue(1, 4 - First);
        D.FinalTime.SetValue(1, 120000);
        D.BestLap.SetValue(1, 30000);
        // Carl has no crossings and a negative manual lap count, which is what the window shows as
        // disqualified.
        D.ManualLaps.SetValue(2, -1);
        D.ManualTimes.SetValue(2, 1.0);
        D.RaceTimes.SetValue(3, First, 100000);
        D.RaceTimes.SetValue(3, First + 1, TIMES_END_MARK);
        D.LapsDone.SetValue(3, 1 - First);
        D.FinalTime.SetValue(3, 100000);
        D.BestLap.SetValue(3, 100000);
        Race.NoPush = 3;
        for (int v = 1; v <= 3; ++v) {
            Race.History.CarNo.SetValue(v, 1);
            Race.History.Status.SetValue(v, v == 2 ? QChar(u'm') : QChar(LAP_VALID));
            Race.History.Time.SetValue(v, v * 30000);
        }
        // The global is pointed at a member of the fixture, so the earlier value is kept and put
        // back before that member is destroyed.
        FOldRace = CurrentRunRace;
        CurrentRunRace = &Race;
    }
    void TearDown() override
    {
        // The windows go first, while the race and the services they work with are still in place.
        // Slots without a window hold a null pointer, and deleting that does nothing.
        for (auto& Window : ResultsWindows)
            delete Window.data();
        CurrentRunRace = FOldRace;
        FServices.reset();
        TMeetingStateTest::TearDown();
    }
    // Finds a driver by the name in column 4, beginning below the heading row. The page is sorted
    // by result, so a car number says nothing about its row. Gives -1 when the name is not listed,
    // which callers rule out before they use the row.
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

TEST_F(ResultsWindowFormTest, TheSortedPageMarksDisqualifiedAndLeavesNoFastestLap)
{
    TDisplayResultsForm* Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Form->RaceResultsPageControl->currentIndex(), 0);
    EXPECT_EQ(Form->RaceResultsPageControl->tabText(0), QStringLiteral("Race Results"));
    TtvStringGrid* Grid = Form->SortedStringGrid;
    // Two rows for each of the three cars and one heading row make 7.
    EXPECT_EQ(Grid->RowCount(), 2 * 3 + 1);
    const int Alice = Row(Grid, "Alice Brown"), Carl = Row(Grid, "Carl Dunn"), Eve = Row(Grid, "Eve Ford");
    ASSERT_GT(Alice, 0);
    ASSERT_GT(Carl, 0);
    ASSERT_GT(Eve, 0);
    EXPECT_EQ(Grid->Cells(0, Alice), QStringLiteral("1st"));
    EXPECT_EQ(Grid->Cells(6, Alice), QStringLiteral("30.000"));
    // The word takes the place of the best lap in column 6, and the cells on either side of it
    // stay empty, so a disqualified driver shows no result by mistake.
    EXPECT_EQ(Grid->Cells(6, Carl), QStringLiteral("Disq"));
    EXPECT_TRUE(Grid->Cells(5, Carl).isEmpty());
    EXPECT_TRUE(Grid->Cells(7, Carl).isEmpty());
    EXPECT_TRUE(Grid->Cells(6, Eve).isEmpty()) << "a best lap of 100 s is none";
    EXPECT_FALSE(Grid->Cells(5, Eve).isEmpty());
}

// The race just run holds no car flags of its own: its Car column shows the settings' flags, as
// the same race shows once stored and opened again.
TEST_F(ResultsWindowFormTest, TheRaceJustRunShowsTheSettingsCarFlags)
{
    const QStringList Names{"Alice Brown", "Carl Dunn", "Eve Ford"};
    for (int Car = 1; Car <= 3; ++Car) {
        // With the race's own flags emptied, the texts found in the Car column can come from the
        // settings alone.
        Race.Drivers[0]->Flag.SetValue(Car, QString());
        LivePreferences->CarFlag.SetValue(Car, QStringLiteral("Red %1").arg(Car));
    }
    TDisplayResultsForm* Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_NE(Form, nullptr);
    for (int Car = 1; Car <= 3; ++Car) {
        const int At = Row(Form->SortedStringGrid, Names[Car - 1]);
        ASSERT_GT(At, 0) << Car;
        EXPECT_EQ(Form->SortedStringGrid->Cells(2, At), QStringLiteral("Red %1").arg(Car));
    }
}

TEST_F(ResultsWindowFormTest, FourLapsFillTheFirstFourPairsOfRowOne)
{
    TDisplayResultsForm* Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_NE(Form, nullptr);
    // Chooses the car and also turns to its page, which is why the page is checked here without a
    // tab being clicked.
    Form->DisplayResultsSplits(1);
    TtvStringGrid* Grid = Form->SplitsStringGrid;
    EXPECT_EQ(Form->RaceResultsPageControl->tabText(Form->RaceResultsPageControl->currentIndex()), QStringLiteral("Lap Times"));
    ASSERT_EQ(Grid->ColCount(), 10);
    EXPECT_EQ(Grid->Cells(0, 0), QStringLiteral("Lap"));
    EXPECT_EQ(Grid->Cells(1, 0), QStringLiteral("Time"));
    // Ten columns make five pairs, lap number in the even column and lap time in the odd one. Four
    // laps fill columns 0 to 7, so the fifth pair and the next row have to be empty.
    for (int Pair = 0; Pair < 4; ++Pair) {
        EXPECT_EQ(Grid->Cells(2 * Pair, 1), QString::number(First + Pair));
        EXPECT_EQ(Grid->Cells(2 * Pair + 1, 1), QStringLiteral("30.000"));
    }
    EXPECT_TRUE(Grid->Cells(8, 1).isEmpty());
    EXPECT_TRUE(Grid->Cells(0, 2).isEmpty());
    // The race just run carries the settings' flags.
    EXPECT_EQ(Form->DriverDetailsLabel1->text(), QStringLiteral(" Flag: ") + LivePreferences->CarFlag.GetValue(1));
}

TEST_F(ResultsWindowFormTest, APassingThatCountsNoLapIsRed)
{
    TDisplayResultsForm* Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_NE(Form, nullptr);
    Form->DisplayResultsDump();
    TtvStringGrid* Grid = Form->DumpStringGrid;
    ASSERT_EQ(Grid->RowCount(), 4);
    EXPECT_EQ(Grid->Cells(0, 0), QStringLiteral("No"));
    // Attribute 1 is the red marking. Passing 2 stands in row 2 under the heading and has the
    // status 'm'; its neighbours count as laps and keep attribute 0.
    EXPECT_EQ(Grid->CellAttribute(2, 2), 1);
    EXPECT_EQ(Grid->CellAttribute(2, 1), 0);
    EXPECT_EQ(Grid->CellAttribute(2, 3), 0);
}

TEST_F(ResultsWindowFormTest, TransponderNumbersAreListedOnceWithTheirCounts)
{
    Race.NoPush = 5;
    // Entry 0 is a filler, as passings count from 1. Passing 2 has number 0, meaning none, and is
    // left out of the list; 4711 comes three times and 99 once, in the order they were first met.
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
    EXPECT_EQ(Listed, (QStringList{"4711", "99"}));
    EXPECT_EQ(Counts, (QStringList{"3", "1"}));
}

TEST_F(ResultsWindowFormTest, CallResultsSpeaksTheRaceAndEachPlace)
{
    TRecordingSpeechEngine* Speech = RestartSoundWithRecordingEngine();
    LivePreferences->CallRaceResultsNo = 2;
    TDisplayResultsForm* Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_NE(Form, nullptr);
    // Drops whatever was spoken while the window opened, so the texts checked below belong to the
    // button.
    Speech->ClearRecord();
    Form->CallResultsButton->click();
    // Speech is worked off apart from the click, so the record is read after the queue has run
    // empty, and copied before the sound system is shut down.
    SoundWaitUntilDone();
    const QString Spoken = (Speech->SpokenTexts(SPEECH_MAIN_VOICE) + Speech->SpokenTexts(SPEECH_PRIORITY_VOICE)).join('|');
    SoundFree();
    EXPECT_TRUE(Spoken.contains(LivePreferences->WavRaceResults.SpeechText + QStringLiteral(", Buggy"))) << Spoken.toStdString();
    EXPECT_TRUE(Spoken.contains(QStringLiteral("Alice Brown"))) << Spoken.toStdString();
    // CallRaceResultsNo is 2, and the spoken text has to hold two pauses of one second.
    EXPECT_EQ(Spoken.count(QStringLiteral("<silence msec=\"1000\"/>")), 2) << Spoken.toStdString();
}

TEST_F(ResultsWindowFormTest, TheWindowAfterTheLastSlotIsRefused)
{
    TScriptedDialogs Dialogs;
    // Fills the slots one by one; the next request has to give null and one message box, not take
    // over a window in use.
    for (int i = 0; i < ResultsWindowSlots; ++i)
        ASSERT_NE(OpenResultsWindow(QString(), 0, QString()), nullptr) << i;
    EXPECT_EQ(OpenResultsWindow(QString(), 0, QString()), nullptr);
    ASSERT_EQ(Dialogs.Texts().size(), 1);
    EXPECT_TRUE(Dialogs.Texts()[0].contains(QStringLiteral("results windows"))) << Dialogs.Texts()[0].toStdString();
    // Closing one frees its slot.
    ResultsWindows[7]->close();
    // close() just schedules the deletion. No event loop runs here, so the deferred deletion is
    // delivered by hand; until then the slot still holds its window and the next opening would be
    // refused.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(OpenResultsWindow(QString(), 0, QString()), nullptr);
}

TEST_F(ResultsWindowFormTest, AStoredRaceOpensFromItsFileAndAnUnknownDriverOpensNothing)
{
    SaveDirectory = Path(QStringLiteral("meeting"));
    QDir().mkpath(SaveDirectory);
    // Without a current race, what the window shows can come from nowhere but the file.
    CurrentRunRace = nullptr;
    const QString FileName = WriteDriverRace(1, QStringLiteral("Buggy"), {QStringLiteral("Alice Brown"), QStringLiteral("Bob Cole")});
    TScriptedDialogs Dialogs;
    // The third argument names a driver to search for. When he is not in the race there is one
    // error box, and no window may be left behind in a slot.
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
TEST_F(ResultsWindowFormTest, PicturesOfThePages)
{
    const QString Folder = qEnvironmentVariable("TARVEX_RESULTS_SCREENSHOTS");
    // Skipped in a normal run, as the test checks nothing about the pictures; it just writes them
    // where the environment variable says.
    if (Folder.isEmpty())
        GTEST_SKIP() << "no folder for the pictures";
    TDisplayResultsForm* Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_NE(Form, nullptr);
    Form->resize(1000, 600);
    // Lets the new size and the drawing take effect before the picture is taken.
    QCoreApplication::processEvents();
    Form->grab().save(Folder + QStringLiteral("/race_results.png"));
    Form->DisplayResultsSplits(1);
    QCoreApplication::processEvents();
    Form->grab().save(Folder + QStringLiteral("/lap_times.png"));
}

}  // namespace

namespace {

// The corrections and the closing of the window, on the race just run and on stored races.
class ResultsCorrectionWindowTest : public ResultsWindowFormTest {
protected:
    void SetUp() override
    {
        ResultsWindowFormTest::SetUp();
        SaveDirectory = Path(QStringLiteral("meeting"));
        QDir().mkpath(SaveDirectory);
        // The file that a changed race just run is written to on closing. It does not exist at the
        // start of a test, so finding it later shows that something was saved.
        LastResultFile = QDir(SaveDirectory).filePath(QStringLiteral("Race Result01.dat"));
        LivePreferences->CallRaceResults = false;
        // Questions without a scripted answer get No, so an unexpected question does not discard
        // or confirm anything for the test.
        Dialogs.SetDefaultAnswer(TDialogAnswer::No());
    }
    // A lap twice the best makes the car's laps suspect: a lap problem to confirm.
    void MakeSuspect(int Car)
    {
        LivePreferences->SuspectLapsIgnore = false;
        LivePreferences->SuspectLapsVarn1 = 50;
        LivePreferences->SuspectLapsVarn2 = 0;
        TResizeRunRaceDriver& D = *Race.Drivers[0];
        // Crossings at 30, 60, 120 and 150 s make laps of 30, 30, 60 and 30 s; the third is the
        // suspect one.
        const int32_t Crossings[] = {30000, 60000, 120000, 150000};
        for (int n = 0; n < 4; ++n)
            D.RaceTimes.SetValue(Car, First + n, Crossings[n]);
        D.RaceTimes.SetValue(Car, First + 4, TIMES_END_MARK);
        D.LapsDone.SetValue(Car, First + 3);  // the index of the last crossing, as a file reads back
        D.FinalTime.SetValue(Car, 150000);
        D.BestLap.SetValue(Car, 30000);
        // Clears an earlier adjustment as well. Car 2 starts out disqualified through its manual
        // laps, and without this it could not take part as a car with a lap problem.
        D.ManualLaps.SetValue(Car, 0);
        D.ManualTimes.SetValue(Car, 0.0);
    }
    // The race just run, finished with lap problems on Cars, in its window shown on screen.
    QPointer<TDisplayResultsForm> ShowRaceJustRun(std::initializer_list<int> Cars)
    {
        // Kept off so that confirming the last problem turns to the results page and the window
        // stays open for further checks.
        LivePreferences->CloseResultsIfOK = false;
        for (const int Car : Cars)
            MakeSuspect(Car);
        // The state in which the race screen hands a finished race to this window; a completed
        // close moves it to RUNNING_RESULTS_CLOSED.
        RaceRunningState = RUNNING_RACE_FINISHED;
        QPointer<TDisplayResultsForm> Form = OpenResultsWindow(QString(), 0, QString());
        if (Form)
            Form->show();
        return Form;
    }
    // Clicks the tab itself and does not set the page index, so the page change comes about the
    // way an operator causes it, together with what the window updates on it.
    static void ClickTab(TDisplayResultsForm* Form, int Index)
    {
        QTabBar* Tabs = Form->RaceResultsPageControl->tabBar();
        QTest::mouseClick(Tabs, Qt::LeftButton, {}, Tabs->tabRect(Index).center());
    }
    // Tells whether the window has really been deleted. A closed window is deleted by a posted
    // event, so that event is delivered first; the QPointer then turns null by itself. Call it
    // right after an action that should close the window or leave it open.
    static bool Gone(const QPointer<TDisplayResultsForm>& Form)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return Form.isNull();
    }
    // Text typed into the named field of a dialog, replacing what it held.
    static void TypeInDialog(TCustomDialogForm* Dialog, const char* Name, const QString& Text)
    {
        auto* Edit = Dialog->findChild<QLineEdit*>(QString::fromLatin1(Name));
        ASSERT_NE(Edit, nullptr) << Name;
        Edit->setFocus();
        Edit->selectAll();
        Edit->insert(Text);
    }
    // Add Driver's list of names answered with Name picked in it.
    static void PickDriverToAdd(const QString& Name)
    {
        // Has to be set up before the button that opens the dialog is clicked: the click does not
        // return until the dialog is answered, so the answer must already be waiting. A name that
        // is not in the list leaves the selection as it was.
        RunOnShownDialog([Name](TCustomDialogForm* Dialog) {
            auto* List = Dialog->findChild<QListWidget*>(QStringLiteral("DriverNameList"));
            for (int i = 0; i < List->count(); ++i)
                if (List->item(i)->text() == Name)
                    List->setCurrentRow(i);
            Dialog->OKButton->click();
        });
    }
    // Reads a race from its file, independent of what a window still holds in memory. A failed
    // load is reported here and can leave the result null, which is why callers assert it before
    // use.
    static std::unique_ptr<TResizeRunRace> Reload(const QString& FileName)
    {
        std::unique_ptr<TResizeRunRace> Stored;
        EXPECT_TRUE(LoadRaceResult(Stored, FileName, false, false)) << FileName.toStdString();
        return Stored;
    }

    TScriptedDialogs Dialogs;
    TMainWindowStandIn Main;
    const TScopedSeam<QPointer<QObject>> Target{MainWindowTarget, &Main};
};

// Closing the race just run while a car still has a lap problem is refused without a box, but never
// silently: whichever way the close is asked for and from whichever page, the window turns to the
// laps of the car that holds it (the current car when it has a problem, else the next one with a
// problem) and says why in its status text and on the main window's status line.
TEST_F(ResultsCorrectionWindowTest, ARefusedCloseShowsTheCarThatHoldsItAndWhy)
{
    enum class TRoute { CloseClicked, ReturnOnClose, TitleBarClose };
    struct TCase {
        const char* Name;
        TRoute Route;
        int Page;       // the page shown when the close is asked for
        int ShownCar;   // the current car then
        int HeldBy;     // the car the window turns to
    };
    const TCase Cases[] = {
        {"Close clicked on Race Results", TRoute::CloseClicked, 0, 1, 1},
        {"Close clicked on Recorded Laps, a clean car current", TRoute::CloseClicked, 3, 2, 3},
        {"Return on Close, on Race Results", TRoute::ReturnOnClose, 0, 1, 1},
        {"Return on Close, a clean car's laps shown", TRoute::ReturnOnClose, 1, 2, 3},
        {"the title bar's close on Recorded Laps", TRoute::TitleBarClose, 3, 1, 1},
        {"the title bar's close, a clean car's laps shown", TRoute::TitleBarClose, 1, 2, 3},
    };
    // Declared before the recorder, whose routine writes into it by reference.
    QStringList Status;
    const TScopedSeam<TStatusBarMessageRoutine> Recorder{StatusBarMessageRoutine,
                                                         [&Status](const QString& Text, const QString&) { Status << Text; }};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // A new window for each case, with problems on cars 1 and 3. Car 2 is clean, so a close
        // asked for from car 2 has to move on to car 3, while one from car 1 stays there.
        QPointer<TDisplayResultsForm> Form = ShowRaceJustRun({1, 3});
        ASSERT_FALSE(Form.isNull());
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
        ClickTab(Form, 1);
        Form->MoveToDriverComboBox->setCurrentIndex(Case.ShownCar - 1);
        // Qt sends activated for a choice made by the user and not for setCurrentIndex, so the
        // signal is sent by hand; otherwise the list would show the new driver while the window
        // stayed with the old one.
        emit Form->MoveToDriverComboBox->activated(Case.ShownCar - 1);
        ASSERT_EQ(Form->GetCurrentCarNo(), Case.ShownCar);
        if (Case.Page != 1)
            ClickTab(Form, Case.Page);
        ASSERT_EQ(Form->RaceResultsPageControl->currentIndex(), Case.Page);
        // Empties the label and the recorded lines so that the words found later were written by
        // the refused close and not by the steps leading up to it.
        Form->StatusMessage1->clear();
        Status.clear();
        const int Boxes = int(Dialogs.Requests().size());

        switch (Case.Route) {
        case TRoute::CloseClicked: QTest::mouseClick(Form->CloseButton, Qt::LeftButton); break;
        case TRoute::ReturnOnClose:
            Form->CloseButton->setFocus();
            QTest::keyClick(Form->CloseButton, Qt::Key_Return);
            break;
        case TRoute::TitleBarClose: {
            // What the window manager's close (the X, Alt+F4) delivers to the window.
            QCloseEvent Close;
            // Sent to the native window object and not to the widget, so it takes the same path
            // through Qt as a close from outside the program.
            QCoreApplication::sendEvent(Form->windowHandle(), &Close);
            break;
        }
        }
        ASSERT_FALSE(Gone(Form)) << "a lap problem left keeps the window";
        EXPECT_EQ(int(Dialogs.Requests().size()), Boxes) << "no box";
        EXPECT_EQ(Form->RaceResultsPageControl->currentIndex(), 1) << "the Lap Times page";
        EXPECT_EQ(Form->GetCurrentCarNo(), Case.HeldBy);
        EXPECT_TRUE(Form->ConfirmButton->isEnabled());
        const QString Why = Form->StatusMessage1->text();
        EXPECT_TRUE(Why.contains(QStringLiteral("Close waits until every car is confirmed"))) << Why.toStdString();
        EXPECT_TRUE(Why.contains(QStringLiteral("car %1 (%2)").arg(Case.HeldBy).arg(Race.Drivers[0]->Name.GetValue(Case.HeldBy).trimmed())))
            << Why.toStdString();
        EXPECT_TRUE(Form->StatusMessage1->isVisible());
        // A label can be visible and yet squeezed to nothing; the width has to hold at least the
        // opening words.
        EXPECT_GT(Form->StatusMessage1->width(), QFontMetrics(Form->StatusMessage1->font()).horizontalAdvance(QStringLiteral("Close waits")));
        ASSERT_FALSE(Status.isEmpty());
        EXPECT_TRUE(Status.constLast().contains(QStringLiteral("Close waits until every car is confirmed")));
        // The problems are still there and a normal close would be refused again, so the window is
        // deleted directly to free its slot for the next case.
        delete Form.data();
    }
}

TEST_F(ResultsCorrectionWindowTest, ConfirmingTheLastProblemAfterAnAddedLapClosesResavesAndHandsOver)
{
    // With the setting on, confirming the last problem closes the window by itself, and no click
    // on Close follows in this test.
    LivePreferences->CloseResultsIfOK = true;
    MakeSuspect(1);
    RaceRunningState = RUNNING_RACE_FINISHED;
    QPointer<TDisplayResultsForm> Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_FALSE(Form.isNull());
    EXPECT_EQ(Form->RaceResultsPageControl->currentIndex(), 1) << "the lap problem's laps first";
    EXPECT_EQ(Form->GetCurrentCarNo(), 1);
    EXPECT_TRUE(Form->CancelButton->isHidden()) << "the race just run offers no Cancel";
    EXPECT_TRUE(Form->ConfirmButton->isEnabled());
    // A problem left: Close does nothing.
    Form->CloseButton->click();
    ASSERT_FALSE(Gone(Form));
    const int Laps = Race.Drivers[0]->LapsDone.GetValue(1);
    Form->AddLapButton->click();
    // The window works on the current race itself, so the added lap can be read there at once; the
    // file follows at the close.
    EXPECT_EQ(Race.Drivers[0]->LapsDone.GetValue(1), Laps + 1);
    EXPECT_TRUE(Form->GetFormHasChanged());
    Form->ConfirmButton->click();
    EXPECT_TRUE(Gone(Form));
    EXPECT_EQ(RaceRunningState, RUNNING_RESULTS_CLOSED);
    const std::unique_ptr<TResizeRunRace> Stored = Reload(LastResultFile);
    ASSERT_TRUE(Stored);
    EXPECT_EQ(Stored->Drivers[0]->LapsDone.GetValue(1), Laps + 1);
    EXPECT_EQ(Stored->Drivers[0]->ManualLaps.GetValue(1), 1);
    QCoreApplication::sendPostedEvents(&Main);
    EXPECT_EQ(Main.Count(WM_RACE_RESULTS_CLOSED), 1);
}

// The suspect lap's "?" on the Race Results page lasts until the lap is confirmed: gone after
// Confirm on the race just run, and not back when the stored race is opened again.
TEST_F(ResultsCorrectionWindowTest, TheSuspectMarkGoesWithTheConfirmation)
{
    QPointer<TDisplayResultsForm> Form = ShowRaceJustRun({1});
    ASSERT_FALSE(Form.isNull());
    // Reads the laps cell, column 5, by the driver's name, since the sorted row may differ between
    // the race just run and the stored one.
    const auto LapsText = [](TDisplayResultsForm* Window) {
        return Window->SortedStringGrid->Cells(5, Row(Window->SortedStringGrid, QStringLiteral("Alice Brown")));
    };
    Race.Drivers[0]->Name.SetValue(1, QStringLiteral("Alice Brown"));
    ClickTab(Form, 0);
    ASSERT_EQ(Form->RaceResultsPageControl->currentIndex(), 0);
    EXPECT_TRUE(LapsText(Form).endsWith(QLatin1Char('?'))) << LapsText(Form).toStdString();

    ClickTab(Form, 1);
    // The lap gives the window something to save. With a bare confirmation the close would write
    // no file, and the reopening below would have nothing to read.
    QTest::mouseClick(Form->AddLapButton, Qt::LeftButton);
    ASSERT_TRUE(Form->ConfirmButton->isEnabled());
    QTest::mouseClick(Form->ConfirmButton, Qt::LeftButton);
    ASSERT_EQ(Form->RaceResultsPageControl->currentIndex(), 0);
    EXPECT_FALSE(LapsText(Form).endsWith(QLatin1Char('?'))) << LapsText(Form).toStdString();
    QTest::mouseClick(Form->CloseButton, Qt::LeftButton);
    ASSERT_TRUE(Gone(Form));
    ASSERT_TRUE(QFile::exists(LastResultFile));

    QPointer<TDisplayResultsForm> Stored = OpenResultsWindow(LastResultFile, 1, QString());
    ASSERT_FALSE(Stored.isNull());
    EXPECT_FALSE(LapsText(Stored).endsWith(QLatin1Char('?'))) << LapsText(Stored).toStdString();
    EXPECT_FALSE(LapsText(Stored).isEmpty());
    delete Stored.data();
}

// Printing and calling the results wait until every lap problem of the race just run is
// confirmed, whichever page shows and however it was reached.
TEST_F(ResultsCorrectionWindowTest, PrintAndCallResultsWaitForEveryLapProblem)
{
    QPointer<TDisplayResultsForm> Form = ShowRaceJustRun({1, 2, 3});
    ASSERT_FALSE(Form.isNull());
    // Counts the question marks in the laps column over the whole page, so a driver's second row
    // may be included without harm as long as it has no mark.
    const auto Marked = [&Form] {
        int Count = 0;
        for (int Row = 1; Row < Form->SortedStringGrid->RowCount(); ++Row)
            Count += Form->SortedStringGrid->Cells(5, Row).endsWith(QLatin1Char('?')) ? 1 : 0;
        return Count;
    };
    // Print depends on the number of problems left and nothing else; Call Results also needs the
    // Race Results page to be showing. The marks are compared on that page alone, where the grid
    // is in view.
    const auto Check = [&](const char* Step, int Problems) {
        SCOPED_TRACE(Step);
        const bool OnResults = Form->RaceResultsPageControl->currentIndex() == 0;
        if (OnResults) {
            EXPECT_EQ(Marked(), Problems);
        }
        EXPECT_EQ(Form->PrintButton->isEnabled(), Problems == 0);
        EXPECT_EQ(Form->CallResultsButton->isEnabled(), Problems == 0 && OnResults);
    };
    Check("opened on the first problem's laps", 3);
    ClickTab(Form, 0);
    Check("the Race Results page", 3);
    ClickTab(Form, 3);
    Check("the Recorded Laps page", 3);
    ClickTab(Form, 1);
    QTest::mouseClick(Form->ConfirmButton, Qt::LeftButton);
    Check("one confirmed", 2);
    ClickTab(Form, 0);
    Check("the Race Results page with two left", 2);
    QTest::mouseClick(Form->CloseButton, Qt::LeftButton);
    ASSERT_FALSE(Gone(Form));
    ClickTab(Form, 1);
    QTest::mouseClick(Form->ConfirmButton, Qt::LeftButton);
    // Each Confirm moves the window on to the next car with a problem, so two clicks in a row
    // settle two different cars. After the last one the window is on the Race Results page, where
    // Call Results can be used again.
    QTest::mouseClick(Form->ConfirmButton, Qt::LeftButton);
    Check("all confirmed", 0);
}

TEST_F(ResultsCorrectionWindowTest, AConfirmWithoutCorrectionSavesNothingAndWithTheSettingOffShowsTheResults)
{
    MakeSuspect(1);
    QPointer<TDisplayResultsForm> Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_FALSE(Form.isNull());
    Form->ConfirmButton->click();
    ASSERT_FALSE(Gone(Form));
    EXPECT_EQ(Form->RaceResultsPageControl->currentIndex(), 0);
    EXPECT_FALSE(Form->UnresolvedProbs());
    QCoreApplication::sendPostedEvents(&Main);
    // Confirming with the setting off leaves the window open, so the meeting must not have been
    // handed on yet; the one message comes with the close further down.
    EXPECT_EQ(Main.Count(WM_RACE_RESULTS_CLOSED), 0);
    Form->CloseButton->click();
    EXPECT_TRUE(Gone(Form));
    EXPECT_FALSE(QFile::exists(LastResultFile)) << "nothing changed, nothing saved";
    QCoreApplication::sendPostedEvents(&Main);
    EXPECT_EQ(Main.Count(WM_RACE_RESULTS_CLOSED), 1);
}

TEST_F(ResultsCorrectionWindowTest, ConfirmMovesOnToTheNextProblemCarWrapping)
{
    MakeSuspect(1);
    MakeSuspect(3);
    TDisplayResultsForm* Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_NE(Form, nullptr);
    // Begins at the last car, so the next problem, car 1, can be found only by going round past
    // the end.
    Form->DisplayResultsSplits(3);
    Form->ConfirmButton->click();
    EXPECT_EQ(Form->GetCurrentCarNo(), 1);
    EXPECT_EQ(Form->RaceResultsPageControl->currentIndex(), 1);
    EXPECT_TRUE(Form->UnresolvedProbs());
}

TEST_F(ResultsCorrectionWindowTest, AStoredRaceChangedAndClosedIsResavedAndReadsBackEqual)
{
    const QString FileName = WriteDriverRace(3, QStringLiteral("Buggy"), {QStringLiteral("Alice Brown"), QStringLiteral("Bob Cole")});
    // Emptied so that the name found after the close was set by this window.
    AdjustResultFile.clear();
    QPointer<TDisplayResultsForm> Form = OpenResultsWindow(FileName, 1, QString());
    ASSERT_FALSE(Form.isNull());
    EXPECT_FALSE(Form->CancelButton->isHidden());
    Form->DisplayResultsSplits(2);
    // The lap count already adjusted in the file is the base for the comparison, so the test does
    // not rely on the writer having stored 0.
    const int BobAdjusted = Form->Race().Drivers[0]->ManualLaps.GetValue(2);
    Form->AddLapButton->click();
    // Next from car 2 goes to car 3, a slot without a driver in this race of two. Two steps back
    // then lead over car 2 to car 1, and Bob's added lap has to survive the moves.
    Form->NextDriverAction->trigger();
    EXPECT_EQ(Form->GetCurrentCarNo(), 3);
    Form->PreviousDriverAction->trigger();
    Form->PreviousDriverAction->trigger();
    EXPECT_EQ(Form->GetCurrentCarNo(), 1);
    Form->DisqualifyButton->click();
    const int BobLaps = Form->Race().Drivers[0]->LapsDone.GetValue(2);
    Form->CloseButton->click();
    EXPECT_TRUE(Gone(Form));
    EXPECT_EQ(AdjustResultFile, FileName);
    const std::unique_ptr<TResizeRunRace> Stored = Reload(FileName);
    ASSERT_TRUE(Stored);
    const TResizeRunRaceDriver& Cars = *Stored->Drivers[0];
    EXPECT_EQ(Cars.LapsDone.GetValue(2), BobLaps);
    EXPECT_EQ(Cars.ManualLaps.GetValue(2), BobAdjusted + 1);
    EXPECT_EQ(Cars.LapsDone.GetValue(1), 0);
    // A disqualification is stored as no laps done with a negative manual lap count, so it can be
    // told apart from a car that merely did no lap.
    EXPECT_LT(Cars.ManualLaps.GetValue(1), 0);
    EXPECT_TRUE(Dialogs.Texts().filter(QStringLiteral("disqualified")).isEmpty());
}

TEST_F(ResultsCorrectionWindowTest, CancelOfAStoredRaceAsksAndKeepsTheFile)
{
    const QString FileName = WriteDriverRace(3, QStringLiteral("Buggy"), {QStringLiteral("Alice Brown"), QStringLiteral("Bob Cole")});
    const QByteArray Before = ReadFileBytes(FileName);
    QPointer<TDisplayResultsForm> Form = OpenResultsWindow(FileName, 1, QString());
    ASSERT_FALSE(Form.isNull());
    Form->DisplayResultsSplits(1);
    Form->AddLapButton->click();
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Discard changes to rhis race results?"));
    Form->CancelButton->click();
    ASSERT_FALSE(Gone(Form));
    // The same click now gets Yes. The first round shows that No leaves window and correction
    // alone, this one that the window goes without a byte of the file having changed.
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Discard changes"));
    Form->CancelButton->click();
    EXPECT_TRUE(Gone(Form));
    EXPECT_EQ(ReadFileBytes(FileName), Before);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join('|').toStdString();
}

TEST_F(ResultsCorrectionWindowTest, DisqualifyTwiceIsRefusedAndDeductAtTheFirstCrossingOnlyMarksTheWindow)
{
    TDisplayResultsForm* Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_NE(Form, nullptr);
    Form->DisplayResultsSplits(1);
    EXPECT_TRUE(Form->DisqualifyButton->isEnabled());
    Form->DeductLapButton->click();
    Form->DisqualifyButton->click();
    EXPECT_EQ(Form->StatusMessage1->text(), QStringLiteral("Disqualified driver."));
    Form->DisqualifyButton->click();
    EXPECT_EQ(Dialogs.Texts().filter(QStringLiteral("Driver is already disqualified!")).size(), 1);
    // Eve has one lap.
    Form->DisplayResultsSplits(3);
    // The deduction and the disqualification above have already marked the window as changed.
    // Resetting the mark shows that the clicks on Deduct Lap set it again by themselves.
    Form->SetChangesMade(0);
    const int Laps = Race.Drivers[0]->LapsDone.GetValue(3);
    // More clicks than Eve has laps to lose. The count goes down no further than First, and stays
    // where it was if it was already at or below that, which is what the minimum says.
    for (int i = 0; i < 3; ++i)
        Form->DeductLapButton->click();
    EXPECT_EQ(Race.Drivers[0]->LapsDone.GetValue(3), std::min(Laps, First));
    EXPECT_TRUE(Form->GetFormHasChanged());
}

TEST_F(ResultsCorrectionWindowTest, ALapTimeEditedInTheGridMovesTheLaterCrossings)
{
    TDisplayResultsForm* Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_NE(Form, nullptr);
    Form->DisplayResultsSplits(1);
    // Without "Split/Edit" a click edits nothing.
    Form->SplitsStringGridOnCellEditor(3, 1);
    EXPECT_EQ(Race.Drivers[0]->RaceTimes.GetValue(1, First + 1), 60000);
    // Arms the grid: after this button a click on a lap time opens the entry dialog, and a message
    // box tells the operator so.
    Form->SplitEditButton->click();
    EXPECT_TRUE(Dialogs.Texts().filter(QStringLiteral("click on a lap time to edit.")).size() == 1);
    const QString Pictures = qEnvironmentVariable("TARVEX_RESULTS_SCREENSHOTS");
    RunOnShownDialog([Pictures](TCustomDialogForm* Dialog) {
        if (!Pictures.isEmpty())
            Dialog->grab().save(Pictures + QStringLiteral("/lap_time.png"));
        EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Direct entry of driver lap time"));
        EXPECT_TRUE(Dialog->HeaderRichEdit->toPlainText().contains(QStringLiteral("Enter lap time for driver: Alice Brown")));
        // The typed 20 s replaces Alice's second lap of 30 s, and Split then halves it. The
        // crossing at 60000 becomes 40000 and 50000, the later ones drop by 10 s to 80000 and
        // 110000, and the end mark moves up one index.
        TypeInDialog(Dialog, "LapTimeEdit", QStringLiteral("20.000"));
        Dialog->findChild<QPushButton*>(QStringLiteral("SplitButton"))->click();
    });
    Form->SplitsStringGridOnCellEditor(3, 1);
    const TResizeLongintX2& Times = Race.Drivers[0]->RaceTimes;
    EXPECT_EQ(Times.GetValue(1, First), 30000);
    EXPECT_EQ(Times.GetValue(1, First + 1), 40000);
    EXPECT_EQ(Times.GetValue(1, First + 2), 50000);
    EXPECT_EQ(Times.GetValue(1, First + 3), 80000);
    EXPECT_EQ(Times.GetValue(1, First + 4), 110000);
    EXPECT_EQ(Times.GetValue(1, First + 5), TIMES_END_MARK);
    EXPECT_EQ(Form->SplitsStringGrid->Cells(3, 1), QStringLiteral("10.000"));
    EXPECT_TRUE(Form->GetFormHasChanged());
}

TEST_F(ResultsCorrectionWindowTest, AMissedTransponderIsAllocatedThroughTheDialog)
{
    // Raises the race to four cars so that car 4 is a blank slot the transponder can go to.
    LivePreferences->MaximumCarsInRace = 4;
    Race.NoPush = 6;
    for (int v = 4; v <= 6; ++v) {
        // Passings 4 to 6 come at 100, 125 and 150 s with one unknown number, so the allocated car
        // gets three crossings and a final time of 150 s.
        Race.History.TxNum.SetValue(v, 4711);
        Race.History.Time.SetValue(v, v * 25000);
    }
    TDisplayResultsForm* Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_NE(Form, nullptr);
    ASSERT_EQ(Form->AMBrcNumsListBox->count(), 1);
    // With a single number the list is just one row high, plus 10 pixels.
    EXPECT_EQ(Form->AMBrcNumsListBox->height(), Form->AMBrcNumsListBox->sizeHintForRow(0) + 10);
    const QString Pictures = qEnvironmentVariable("TARVEX_RESULTS_SCREENSHOTS");
    // OK without a driver chosen allocates nothing.
    RunOnShownDialog([](TCustomDialogForm* Dialog) {
        EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Allocate Missed Transponders"));
        // Picks a transponder and no driver. OK has to answer with a message and leave car 4
        // without a name.
        Dialog->findChild<QListWidget*>(QStringLiteral("TransponderList"))->setCurrentRow(0);
        Dialog->OKButton->click();
    });
    Form->AllocateButton->click();
    EXPECT_EQ(Dialogs.Texts().filter(QStringLiteral("A driver and a missing transponder need to be both selected - nothing allocated")).size(), 1);
    EXPECT_TRUE(TrimText(Race.Drivers[0]->Name.GetValue(4)).isEmpty());
    RunOnShownDialog([Pictures](TCustomDialogForm* Dialog) {
        auto* Drivers = Dialog->findChild<QListWidget*>(QStringLiteral("DriverList"));
        QStringList Lines;
        for (int i = 0; i < Drivers->count(); ++i)
            Lines << Drivers->item(i)->text();
        EXPECT_EQ(Lines.last(), QStringLiteral("Driver 4"));
        Dialog->findChild<QListWidget*>(QStringLiteral("TransponderList"))->setCurrentRow(0);
        // Row 3 is car 4, as the rows count from 0 and the cars from 1.
        Drivers->setCurrentRow(3);
        if (!Pictures.isEmpty())
            Dialog->grab().save(Pictures + QStringLiteral("/allocate.png"));
        Dialog->OKButton->click();
    });
    Form->AllocateButton->click();
    const TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    EXPECT_EQ(Cars.Name.GetValue(4), QStringLiteral("Driver 4"));
    EXPECT_EQ(Cars.AMBrc.GetValue(4), 4711);
    // Three crossings beginning at index First end at First + 2, and the lap count of the car is
    // that last index.
    EXPECT_EQ(Cars.LapsDone.GetValue(4), 3 + First - 1);
    EXPECT_EQ(Cars.FinalTime.GetValue(4), 150000);
    EXPECT_TRUE(Form->GetFormHasChanged());
    EXPECT_GT(Row(Form->SortedStringGrid, QStringLiteral("Driver 4")), 0);
    // The race just run is stored with its new driver and his laps.
    Form->CloseButton->click();
    // Lets the closed window finish its deletion before the file is read back.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const std::unique_ptr<TResizeRunRace> Stored = Reload(LastResultFile);
    ASSERT_TRUE(Stored);
    EXPECT_EQ(Stored->Drivers[0]->Name.GetValue(4), QStringLiteral("Driver 4"));
    EXPECT_EQ(Stored->Drivers[0]->LapsDone.GetValue(4), 3 + First - 1);
}

TEST_F(ResultsCorrectionWindowTest, AddDriverTakesTheFirstBlankSlotOrSaysThereIsNone)
{
    TDisplayResultsForm* Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_NE(Form, nullptr);
    // The three slots all have names, so even with a driver picked there is nowhere to put him.
    PickDriverToAdd(QStringLiteral("Gus Hall"));
    Form->AddDriverButton->click();
    EXPECT_EQ(Dialogs.Texts().filter(QStringLiteral("No blank driver name to add a driver")).size(), 1);
    // Blanking the name is enough to free the slot: the search for a place goes by the name.
    Race.Drivers[0]->Name.SetValue(2, QString());
    PickDriverToAdd(QStringLiteral("Carl Dunn"));
    Form->AddDriverButton->click();
    EXPECT_EQ(Race.Drivers[0]->Name.GetValue(2), QStringLiteral("Carl Dunn"));
}

// A driver already in the race is not put in a second time: his result would be split between
// two cars. The race stays as it was; another entry takes the free slot.
TEST_F(ResultsCorrectionWindowTest, AddDriverRefusesADriverAlreadyInTheRace)
{
    // Stored in capitals and then picked in ordinary spelling, so the check for a driver already
    // present has to ignore case.
    const QString FileName =
        WriteDriverRace(4, QStringLiteral("Buggy"), {QStringLiteral("ALICE BROWN"), QStringLiteral("Bob Cole")});
    QPointer<TDisplayResultsForm> Form = OpenResultsWindow(FileName, 1, QString());
    ASSERT_FALSE(Form.isNull());
    // Refers to the race owned by the window, so it is not used after the close; from there on the
    // names come from the file.
    const TResizeString& Names = Form->Race().Drivers[0]->Name;
    PickDriverToAdd(QStringLiteral("Alice Brown"));
    Form->AddDriverButton->click();
    EXPECT_EQ(Dialogs.Texts(), QStringList{QStringLiteral("Alice Brown is already in this race")});
    EXPECT_TRUE(TrimText(Names.GetValue(3)).isEmpty());
    EXPECT_FALSE(Form->GetFormHasChanged());

    PickDriverToAdd(QStringLiteral("Carl Dunn"));
    Form->AddDriverButton->click();
    EXPECT_EQ(Names.GetValue(3), QStringLiteral("Carl Dunn"));
    Form->CloseButton->click();
    ASSERT_TRUE(Gone(Form));
    const QStringList Stored = DriverRaceNames(FileName);
    EXPECT_EQ(Stored.size(), 3) << qPrintable(Stored.join(QLatin1Char('|')));
    EXPECT_EQ(Stored.filter(QStringLiteral("Alice Brown"), Qt::CaseInsensitive).size(), 1);
    EXPECT_EQ(Stored.value(2), QStringLiteral("Carl Dunn"));
}

TEST_F(ResultsCorrectionWindowTest, TheSearchedDriverOpensModallyAndItsSlotIsFreedOnClosing)
{
    const QString FileName = WriteDriverRace(3, QStringLiteral("Buggy"), {QStringLiteral("Alice Brown"), QStringLiteral("Bob Cole")});
    bool Seen = false;
    // Opening by driver name does not return until the window closes, so the checks run from a
    // timer inside that loop. The close at their end is what lets the call below come back.
    QTimer::singleShot(0, [&Seen] {
        TDisplayResultsForm* Form = ResultsWindows[0];
        ASSERT_NE(Form, nullptr);
        Seen = true;
        EXPECT_TRUE(Form->InModalLoop());
        EXPECT_EQ(Form->RaceResultsPageControl->currentIndex(), 1);
        EXPECT_EQ(Form->GetCurrentCarNo(), 2);
        // The window was opened for one driver, so moving to another through the list is turned
        // off.
        EXPECT_FALSE(Form->MoveToDriverComboBox->isEnabled());
        Form->close();
    });
    // The blanks around the name must not keep it from matching; Bob Cole is car 2.
    DisplayResultsProc(FileName, 0, QStringLiteral(" Bob Cole "));
    // Without this the test would pass even if the timer's checks had not run.
    EXPECT_TRUE(Seen);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& Window : ResultsWindows)
        EXPECT_TRUE(Window.isNull());
}

TEST_F(ResultsCorrectionWindowTest, LapProblemsOpenTheFirstProblemCarsLapsUnlessTheSortedPageIsAsked)
{
    TRecordingSpeechEngine* Speech = RestartSoundWithRecordingEngine();
    MakeSuspect(3);
    TDisplayResultsForm* Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_NE(Form, nullptr);
    SoundWaitUntilDone();
    const QString Spoken = (Speech->SpokenTexts(SPEECH_MAIN_VOICE) + Speech->SpokenTexts(SPEECH_PRIORITY_VOICE)).join('|');
    SoundFree();
    EXPECT_TRUE(Spoken.contains(LivePreferences->WavLapProblems.SpeechText)) << Spoken.toStdString();
    EXPECT_EQ(Form->RaceResultsPageControl->currentIndex(), 1);
    EXPECT_EQ(Form->GetCurrentCarNo(), 3);
    EXPECT_TRUE(Form->StatusMessage1->text().startsWith(QStringLiteral(" Lap problems! Adjust laps/time and use Confirm")));
    EXPECT_FALSE(Form->PrintButton->isEnabled());
    // The second argument 1 asks for the sorted page, which wins over the rule that lap problems
    // open the laps first, although car 3 still has its problem.
    TDisplayResultsForm* Sorted = OpenResultsWindow(QString(), 1, QString());
    ASSERT_NE(Sorted, nullptr);
    EXPECT_EQ(Sorted->RaceResultsPageControl->currentIndex(), 0);
}

TEST_F(ResultsCorrectionWindowTest, ARollingStartNumbersTheGridAndShowsItOnTheLapsPage)
{
    Race.StMth = QLatin1Char('R');
    TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    Cars.Grid2.SetValue(1, 2);
    Cars.Grid2.SetValue(2, 1);  // disqualified: no laps, no grid number
    Cars.Grid2.SetValue(3, 3);
    TDisplayResultsForm* Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_NE(Form, nullptr);
    // The grid places 2, 1 and 3 are numbered afresh over the cars that ran: with car 2 out, place
    // 2 becomes 1 and place 3 becomes 2.
    EXPECT_EQ(Cars.GridRelative.GetValue(1), 1);
    EXPECT_EQ(Cars.GridRelative.GetValue(2), 0);
    EXPECT_EQ(Cars.GridRelative.GetValue(3), 2);
    Form->DisplayResultsSplits(3);
    EXPECT_FALSE(Form->RollPanel->isHidden());
    EXPECT_TRUE(Form->RollPanel->text().startsWith(QStringLiteral("RGrid: 2"))) << Form->RollPanel->text().toStdString();
    Form->DisplayResultsSplits(2);
    EXPECT_TRUE(Form->RollPanel->isHidden());
    // Car 1 has a grid number, so the panel being hidden now can only be due to the start no
    // longer being a rolling one.
    Race.StMth = QLatin1Char('I');
    Form->DisplayResultsSplits(1);
    EXPECT_TRUE(Form->RollPanel->isHidden());
}

}  // namespace

namespace {

TEST_F(ResultsCorrectionWindowTest, ARaceWithoutProblemsClosesAtOnceAndHandsOver)
{
    LivePreferences->CloseResultsIfOK = true;
    // The window finds no lap problem, closes itself while opening, and the caller gets null. The
    // meeting still has to be handed on exactly as after a close by hand, and since nothing was
    // changed no file is written.
    EXPECT_EQ(OpenResultsWindow(QString(), 0, QString()), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& Window : ResultsWindows)
        EXPECT_TRUE(Window.isNull());
    EXPECT_EQ(RaceRunningState, RUNNING_RESULTS_CLOSED);
    EXPECT_FALSE(QFile::exists(LastResultFile));
    QCoreApplication::sendPostedEvents(&Main);
    EXPECT_EQ(Main.Count(WM_RACE_RESULTS_CLOSED), 1);
}

TEST_F(ResultsCorrectionWindowTest, TheAutomaticPrintoutOnClosingFollowsTheSettings)
{
    struct Case {
        const char* Name;
        int MasterSlave;
        bool Delay;
        bool Analysis;
        bool Printed;
        bool DelayedNote;
    };
    // The rows cover plain results, an analysis printed by a master, a slave that leaves printing
    // to others, and a delayed printout, which gives a status line in place of paper.
    const Case Cases[] = {
        {"results", MASTER_SLAVE_OFF, false, false, true, false},
        {"analysis", MASTER_SLAVE_MASTER, false, true, true, false},
        {"a slave prints nothing", MASTER_SLAVE_SLAVE, false, false, false, false},
        {"delayed", MASTER_SLAVE_OFF, true, false, false, true},
    };
    // The meeting goes on after this race, so a delay holds.
    OverallRaces->RacePointer.SetValue(3, 1);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        LivePreferences->MasterSlaveOption = C.MasterSlave;
        LivePreferences->PrintRaceInfo.Results = true;
        LivePreferences->PrintRaceInfo.Analysis = C.Analysis;
        LivePreferences->PrintRaceInfo.DelayPrintout = C.Delay;
        QStringList Status;
        const TScopedSeam<TStatusBarMessageRoutine> Recorder{StatusBarMessageRoutine,
                                                             [&Status](const QString& Text, const QString&) { Status << Text; }};
        // Created anew in each round, so a printout from one case cannot be counted in the next.
        TRecordedCalls Recorded;
        QPointer<TDisplayResultsForm> Form = OpenResultsWindow(QString(), 0, QString());
        ASSERT_FALSE(Form.isNull());
        Form->CloseButton->click();
        EXPECT_TRUE(Gone(Form));
        const QStringList Printed = Recorded.Arguments(QStringLiteral("Print")).isEmpty() ? QStringList() : QStringList{"printed"};
        EXPECT_EQ(!Printed.isEmpty(), C.Printed);
        EXPECT_EQ(Status.contains(QStringLiteral("Printing results delayed ... ")), C.DelayedNote) << Status.join('|').toStdString();
        EXPECT_TRUE(Status.contains(QStringLiteral("Closed race results display.")));
    }
    QCoreApplication::sendPostedEvents(&Main);
    // Each of the four closes posts one message, whether it printed or not; they are delivered
    // together here.
    EXPECT_EQ(Main.Count(WM_RACE_RESULTS_CLOSED), 4);
}

TEST_F(ResultsCorrectionWindowTest, EnterTimeStoresTheTypedResultToTheMillisecond)
{
    TDisplayResultsForm* Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_NE(Form, nullptr);
    Form->DisplayResultsSplits(1);
    RunOnShownDialog([](TCustomDialogForm* Dialog) {
        EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Request Driver Result"));
        TypeInDialog(Dialog, "LapsEdit", QStringLiteral("12"));
        TypeInDialog(Dialog, "MinutesEdit", QStringLiteral("5"));
        // 5 minutes and 0.0625 s make 300062.5 ms, stored as 300062.
        TypeInDialog(Dialog, "SecondsEdit", QStringLiteral("0.0625"));
        Dialog->OKButton->click();
    });
    Form->EnterTimeButton->click();
    const TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    EXPECT_EQ(Cars.LapsDone.GetValue(1), 12);
    EXPECT_EQ(Cars.FinalTime.GetValue(1), 300062);
    EXPECT_TRUE(Form->DriverDetailsLabel2->text().contains(QStringLiteral("(Adjustment: ")));
    EXPECT_TRUE(Form->GetFormHasChanged());
}

}  // namespace

namespace {

TEST_F(ResultsCorrectionWindowTest, PrintFollowsTheWindowsOptionsAndTheTitledPrintoutHasItsOwnJob)
{
    LivePreferences->PrintRaceInfo.Analysis = false;
    TDisplayResultsForm* Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_NE(Form, nullptr);
    ASSERT_TRUE(Form->PrintButton->isEnabled());
    {
        // Each print job gets a recorder and a block of its own, so exactly one job is expected in
        // each.
        TRecordedCalls Recorded;
        Form->PrintButton->click();
        const QList<QStringList> Jobs = Recorded.Arguments(QStringLiteral("PrintSystemCreate"));
        ASSERT_EQ(Jobs.size(), 1);
        EXPECT_EQ(Jobs[0][0], LivePreferences->DescriptionRaceResults);
    }
    // The check boxes on the window decide for this window; the setting for the analysis was
    // switched off above and stays off.
    Form->PrintAnalysisCheckBox->setChecked(true);
    Form->PrintProgressiveCheckBox->setChecked(true);
    EXPECT_EQ(Form->PrintOptions().ProgressiveTime, QLatin1Char('A'));
    EXPECT_TRUE(Form->PrintOptions().Analysis);
    {
        TRecordedCalls Recorded;
        Form->PrintButton->click();
        const QList<QStringList> Jobs = Recorded.Arguments(QStringLiteral("PrintSystemCreate"));
        ASSERT_EQ(Jobs.size(), 1);
        EXPECT_EQ(Jobs[0][0], QStringLiteral("Race Analysis"));
    }
    {
        TRecordedCalls Recorded;
        // The titled printout names its job Race Results even though the analysis box is still
        // ticked, and has to close the printer it opened.
        Form->PrtResultsClick();
        const QList<QStringList> Jobs = Recorded.Arguments(QStringLiteral("PrintSystemCreate"));
        ASSERT_EQ(Jobs.size(), 1);
        EXPECT_EQ(Jobs[0][0], QStringLiteral("Race Results"));
        EXPECT_TRUE(Jobs[0][2].startsWith(QStringLiteral("Print ") + LivePreferences->DescriptionMeetingRace + QStringLiteral(" Results - ")))
            << Jobs[0][2].toStdString();
        EXPECT_EQ(Recorded.Count(QStringLiteral("PrinterClose")), 1);
        EXPECT_TRUE(RecordedPrintLines(Recorded).join('\n').contains(QStringLiteral("Alice Brown")));
    }
}

}  // namespace

namespace {

TEST_F(ResultsCorrectionWindowTest, AStoredRaceClosedRefreshesTheMonitorsAndTheStandings)
{
    LivePreferences->MultipleMonitorsNormalRace = true;
    LivePreferences->MultipleMonitorsCutDownMain = true;
    LivePreferences->MultipleMonitorsResults = true;
    // The race number in the file name, 12, is what the monitors are asked to refresh.
    const QString FileName = WriteDriverRace(12, QStringLiteral("Buggy"), {QStringLiteral("Alice Brown"), QStringLiteral("Bob Cole")});
    TRecordedCalls Recorded;
    QPointer<TDisplayResultsForm> Form = OpenResultsWindow(FileName, 1, QString());
    ASSERT_FALSE(Form.isNull());
    Form->CloseButton->click();
    EXPECT_TRUE(Gone(Form));
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("RefreshMonitorResults")), (QList<QStringList>{{QStringLiteral("12")}}));
    EXPECT_EQ(Recorded.Count(QStringLiteral("UpdateCurrentResults")), 1);
    QCoreApplication::sendPostedEvents(&Main);
    EXPECT_EQ(Main.Count(WM_RACE_RESULTS_CLOSED), 0) << "only the race just run hands the meeting on";
}

TEST_F(ResultsCorrectionWindowTest, ARightClickOnThePageTabsBringsTheToolBarUpToDate)
{
    TDisplayResultsForm* Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_NE(Form, nullptr);
    Form->DisplayResultsSplits(1);
    EXPECT_FALSE(Form->ConfirmButton->isEnabled());
    // Changed behind the window's back, so the buttons are out of date until something makes the
    // window look again.
    Race.TmpClean.SetValue(1, 1);
    QTabBar* Tabs = Form->RaceResultsPageControl->tabBar();
    // The signal is sent directly, as a right click on the tabs would cause it, and the tool bar
    // has to follow the new mark without the page changing.
    emit Tabs->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(Form->ConfirmButton->isEnabled());
    EXPECT_FALSE(Form->PrintButton->isEnabled()) << "a problem left blocks printing";
}

}  // namespace

namespace {

TEST_F(ResultsCorrectionWindowTest, CtrlAndTheArrowKeysMoveBetweenTheDrivers)
{
    TDisplayResultsForm* Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_NE(Form, nullptr);
    Form->DisplayResultsSplits(1);
    // The key presses are meant for an active window, so the test waits until it is one.
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    QTest::keyClick(Form->SplitsStringGrid, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(Form->GetCurrentCarNo(), 2);
    // From car 2 the first press leads to car 1 and the second round to car 3, the highest of the
    // three.
    QTest::keyClick(Form->SplitsStringGrid, Qt::Key_Left, Qt::ControlModifier);
    QTest::keyClick(Form->SplitsStringGrid, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(Form->GetCurrentCarNo(), 3) << "wrapping to the last car";
    EXPECT_EQ(Form->MoveToDriverComboBox->currentIndex(), 2);
}

}  // namespace

namespace {

TEST_F(ResultsCorrectionWindowTest, AFinishedCarGetsNoFinishLapAndACarWithLapsIsAskedAbout)
{
    Race.Rtime = 2;  // Alice's two minutes are the whole race
    Race.NoPush = 4;
    // Gives the allocation dialog one transponder number to offer.
    Race.History.TxNum.SetValue(4, 4711);
    Race.History.Time.SetValue(4, 99000);
    TDisplayResultsForm* Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_NE(Form, nullptr);
    Form->DisplayResultsSplits(1);
    const TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    const int Laps = Cars.LapsDone.GetValue(1);
    Form->AddFinishButton->click();
    EXPECT_EQ(Dialogs.Texts().filter(AlreadyFinishedText).size(), 1);
    EXPECT_EQ(Cars.LapsDone.GetValue(1), Laps);
    EXPECT_FALSE(Form->GetFormHasChanged());
    // Alice has laps: No leaves her as she was.
    RunOnShownDialog([](TCustomDialogForm* Dialog) {
        Dialog->findChild<QListWidget*>(QStringLiteral("TransponderList"))->setCurrentRow(0);
        Dialog->findChild<QListWidget*>(QStringLiteral("DriverList"))->setCurrentRow(0);
        Dialog->OKButton->click();
    });
    // The answer has to be in place before the click, since the question comes up while the
    // allocation is still running.
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Driver: Alice Brown has recorded laps - proceed?"));
    Form->AllocateButton->click();
    EXPECT_EQ(Cars.LapsDone.GetValue(1), Laps);
    // The number must not have been written either, so the question is asked before anything about
    // the car is changed.
    EXPECT_EQ(Cars.AMBrc.GetValue(1), 0);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join('|').toStdString();
}

}  // namespace


namespace {

// The contrast of a rendered label.
double RenderedContrast(QWidget* Widget) { return PictureContrast(Widget->grab().toImage()); }

// The colour keys under the grids read on the window's plain grey as on the program's dark frame.
TEST_F(ResultsWindowFormTest, TheLapColourKeysReadWhateverTheWindowsColour)
{
    TDisplayResultsForm* Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_NE(Form, nullptr);
    QPalette Dark = Form->palette();
    Dark.setColor(QPalette::Window, ProgramColour::Frame);
    Dark.setColor(QPalette::WindowText, ProgramColour::FrameText);
    // The list takes copies of both palettes before the first one is set, so the plain palette is
    // the one the window came with.
    for (const QPalette& Colours : {Form->palette(), Dark}) {
        Form->setPalette(Colours);
        for (const char* Key : {"SuspectLapKey", "BestLapKey"}) {
            auto* Label = Form->findChild<QLabel*>(QLatin1String(Key));
            ASSERT_NE(Label, nullptr) << Key;
            EXPECT_GE(RenderedContrast(Label), ReadableContrast) << Key << " on " << Colours.color(QPalette::Window).name().toStdString();
        }
    }
}

} // namespace

namespace {

// A stored race corrected with every command and closed is written as its first save was: only
// the corrected cars' lap and summary lines change (and a heat's leg, blank after the race, is
// "0" in a correction's save), and the added driver's block has the shape of a car that did no
// lap.
TEST_F(ResultsCorrectionWindowTest, AStoredRaceSavedAgainKeepsTheFirstSavesLayout)
{
    LivePreferences->MaximumCarsInRace = 4;
    TResizeRunRaceDriver& D = *Race.Drivers[0];
    for (int Car = 1; Car <= 4; ++Car) {
        D.StartTcar.SetValue(Car, START_NOT_SET);
        D.RaceTimes.SetValue(4, First, TIMES_END_MARK);
    }
    D.AvgeLap.SetValue(1, 30000);
    RaceStartTime = DateTimeToTimeStamp(QDateTime(QDate(2026, 5, 2), QTime(10, 30)));
    CurrentRaceTime = 300000;
    QString FileName;
    ASSERT_TRUE(SaveRaceResults(nullptr, QChar(SAVE_AFTER_RACE), FileName));
    const QStringList FirstSave = ReadCrLfLines(FileName);
    ASSERT_GT(FirstSave.size(), 12);
    EXPECT_EQ(CommaTextSplit(FirstSave[1]).value(3), QStringLiteral(" ")) << "a heat's leg";

    // From here on the window has just the file to work from, as after a restart of the program.
    CurrentRunRace = nullptr;
    QPointer<TDisplayResultsForm> Form = OpenResultsWindow(FileName, 1, QString());
    ASSERT_FALSE(Form.isNull());
    Form->DisplayResultsSplits(1);
    // The corrections are strung together on one car so that the save has to cope with added,
    // deducted, finished, typed and split laps at once.
    Form->AddLapButton->click();
    Form->DeductLapButton->click();
    Form->AddFinishButton->click();
    RunOnShownDialog([](TCustomDialogForm* Dialog) {
        TypeInDialog(Dialog, "LapsEdit", QStringLiteral("6"));
        TypeInDialog(Dialog, "MinutesEdit", QStringLiteral("2"));
        TypeInDialog(Dialog, "SecondsEdit", QStringLiteral("31.5"));
        Dialog->OKButton->click();
    });
    Form->EnterTimeButton->click();
    Form->SplitEditButton->click();
    // The typed result counts 6 laps in 2:31.5; the lap edited afterwards changes the crossings
    // under it.
    RunOnShownDialog([](TCustomDialogForm* Dialog) {
        TypeInDialog(Dialog, "LapTimeEdit", QStringLiteral("20.000"));
        Dialog->findChild<QPushButton*>(QStringLiteral("SplitButton"))->click();
    });
    Form->SplitsStringGridOnCellEditor(3, 1);
    Form->DisplayResultsSplits(3);
    Form->DisqualifyButton->click();
    PickDriverToAdd(QStringLiteral("Gus Hall"));
    Form->AddDriverButton->click();
    Form->CloseButton->click();
    ASSERT_TRUE(Gone(Form));

    const QStringList Saved = ReadCrLfLines(FileName);
    // Blocks of three lines: Alice (corrected), Carl (untouched), Eve (disqualified), then Gus.
    const int Blocks = 3;
    ASSERT_EQ(Saved.size(), FirstSave.size() + 3) << Saved.join('\n').toStdString();
    for (int i = 0; i < FirstSave.size(); ++i) {
        const int Line = i < Blocks + 9 ? i : i + 3;
        const bool Corrected = i == 4 || i == 5 || i == 10 || i == 11;
        if (i == 1) {
            QStringList Header = CommaTextSplit(FirstSave[i]);
            // Field 3 is the leg, the one header field that may differ between the two saves.
            Header[3] = QStringLiteral("0");
            EXPECT_EQ(CommaTextSplit(Saved[Line]), Header) << "the header";
        } else if (Corrected)
            EXPECT_EQ(CommaTextSplit(Saved[Line]).size() > 1, CommaTextSplit(FirstSave[i]).size() > 1) << "line " << i + 1;
        else
            EXPECT_EQ(Saved[Line], FirstSave[i]) << "line " << i + 1;
    }
    EXPECT_NE(Saved[4], FirstSave[4]) << "Alice's laps were corrected";
    EXPECT_NE(Saved[11], FirstSave[11]) << "Eve was disqualified";
    EXPECT_EQ(CommaTextSplit(Saved[12]).value(1), QStringLiteral("Gus Hall"));
    EXPECT_EQ(CommaTextSplit(Saved[12]).value(0), LivePreferences->CarFlag.GetValue(4));
    EXPECT_EQ(Saved[13], QStringLiteral("-1.000,-1.000"));
    EXPECT_EQ(CommaTextSplit(Saved[14]).value(2), QStringLiteral("-1.000"));
    // Carl did no lap either and was written by the first save, so his summary is the pattern for
    // the added driver's.
    EXPECT_EQ(CommaTextSplit(Saved[14]).value(2), CommaTextSplit(Saved[8]).value(2));
}

}  // namespace

namespace {

// The corrections of one driver's laps are offered on the "Lap Times" page alone, in a stored
// race's window and in the race just run's, whichever tab the operator clicks; a click on a
// command the page does not offer changes nothing.
TEST_F(ResultsCorrectionWindowTest, TheLapCorrectionsAreOfferedOnTheLapTimesPageAlone)
{
    const QString FileName = WriteDriverRace(3, QStringLiteral("Buggy"), {QStringLiteral("Alice Brown"), QStringLiteral("Bob Cole")});
    MakeSuspect(1);
    RaceRunningState = RUNNING_RACE_FINISHED;
    for (const bool Stored : {true, false}) {
        SCOPED_TRACE(Stored ? "a stored race" : "the race just run");
        // Opened with the sorted page asked for, so both kinds of race begin on page 0 although
        // car 1 of the race just run has a lap problem.
        QPointer<TDisplayResultsForm> Form = OpenResultsWindow(Stored ? FileName : QString(), 1, QString());
        ASSERT_FALSE(Form.isNull());
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
        const QList<QPushButton*> Corrections{Form->DeductLapButton, Form->EnterTimeButton,  Form->AddLapButton,
                                              Form->AddFinishButton, Form->ConfirmButton,    Form->SplitEditButton,
                                              Form->DisqualifyButton};
        // Collects the captions of the enabled buttons, so a failure names the command that was
        // offered wrongly.
        const auto Offered = [&Corrections] {
            QStringList Captions;
            for (const QPushButton* Button : Corrections)
                if (Button->isEnabled())
                    Captions << Button->text();
            return Captions;
        };
        // Confirm only for a car with a lap problem left: the race just run's car 1.
        const QStringList OnLapTimes = Stored ? QStringList{"Deduct Lap", "Enter Time", "Add Lap", "Add Finish", "Split/Edit", "Disqualify"}
                                              : QStringList{"Deduct Lap", "Enter Time", "Add Lap", "Add Finish", "Confirm", "Split/Edit", "Disqualify"};
        EXPECT_EQ(Form->RaceResultsPageControl->currentIndex(), 0);
        EXPECT_EQ(Offered(), QStringList());
        // Goes to the Lap Times page from the results and from the recorded laps, and leaves it
        // both ways, so a button left enabled by one of the changes shows up.
        for (const int Page : {1, 0, 1, 3, 1, 0}) {
            ClickTab(Form, Page);
            ASSERT_EQ(Form->RaceResultsPageControl->currentIndex(), Page);
            EXPECT_EQ(Offered(), Page == 1 ? OnLapTimes : QStringList()) << "page " << Page;
        }
        const TResizeRunRaceDriver& Cars = *Form->Race().Drivers[0];
        const int Laps = Cars.LapsDone.GetValue(Form->GetCurrentCarNo());
        // The last page in the list is 0, where Add Lap is disabled. The click must change neither
        // the laps nor the changed mark.
        QTest::mouseClick(Form->AddLapButton, Qt::LeftButton);
        EXPECT_EQ(Cars.LapsDone.GetValue(Form->GetCurrentCarNo()), Laps);
        EXPECT_FALSE(Form->GetFormHasChanged());
        delete Form.data();
    }
}

// The meeting folder stops taking writes before the corrected race is saved, in each way a disk
// does: the operator is told why and tries again once the space is freed; the meeting moves on
// only after the file is written.
class ResultsResaveWriteFailureTest : public ResultsCorrectionWindowTest, public ::testing::WithParamInterface<TWriteFault> {
protected:
    // The results window of the stored race FileName shown, a lap added to its current car on its
    // Lap Times page (null when it did not open).
    QPointer<TDisplayResultsForm> OpenWithALapAdded(const QString& FileName)
    {
        QPointer<TDisplayResultsForm> Form = OpenResultsWindow(FileName, 1, QString());
        if (Form.isNull())
            return Form;
        Form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form));
        ClickTab(Form, 1);
        // Reads which car is current and does not assume one, as the callers make their comparison
        // with the same car.
        const int Car = Form->GetCurrentCarNo();
        const int Laps = Form->Race().Drivers[0]->LapsDone.GetValue(Car);
        QTest::mouseClick(Form->AddLapButton, Qt::LeftButton);
        EXPECT_EQ(Form->Race().Drivers[0]->LapsDone.GetValue(Car), Laps + 1);
        return Form;
    }
};

TEST_P(ResultsResaveWriteFailureTest, TheCorrectedRaceIsWrittenBeforeTheMeetingMovesOn)
{
    TFailingFolder Disk(SaveDirectory, GetParam());
    // Some faults cannot be brought about on each machine or by each user; the test is then
    // skipped with the reason.
    if (!Disk.Unavailable().isEmpty())
        GTEST_SKIP() << Disk.Unavailable().toStdString();
    LivePreferences->CloseResultsIfOK = true;
    MakeSuspect(1);
    RaceRunningState = RUNNING_RACE_FINISHED;
    QPointer<TDisplayResultsForm> Form = OpenResultsWindow(QString(), 0, QString());
    ASSERT_FALSE(Form.isNull());
    const int Laps = Race.Drivers[0]->LapsDone.GetValue(1);
    Form->AddLapButton->click();
    // The fault begins after the window is open and the lap is added, so it hits the save and not
    // the preparation.
    Disk.Fail();
    // Called for each question about the failed save. The first Try Again meets the same fault and
    // brings question 2; the folder is healed before that one is answered, so the next attempt
    // succeeds. While a question is open, neither the message nor the state may have moved on.
    TFailedSaveAnswers Answers(QStringLiteral("Save Race Results"), [&](const QString&, int Number) {
        QCoreApplication::sendPostedEvents(&Main);
        EXPECT_EQ(Main.Count(WM_RACE_RESULTS_CLOSED), 0) << Number;
        EXPECT_EQ(RaceRunningState, RUNNING_RACE_FINISHED) << Number;
        if (Number == 2)
            Disk.Heal();
        return TDialogAnswer::Button(1);
    });
    Form->ConfirmButton->click();
    EXPECT_TRUE(Gone(Form));
    ASSERT_EQ(Answers.Questions.size(), 2);
    // Compares the part before the first blank line, which names the file and the reason; the
    // explanations of the choices follow after it.
    EXPECT_EQ(Answers.Questions[0].section(QStringLiteral("\r\n\r\n"), 0, 0),
              QStringLiteral("Unable to save race results to: ") + LastResultFile + QStringLiteral("\r\n") + Disk.Reason());
    const std::unique_ptr<TResizeRunRace> Stored = Reload(LastResultFile);
    ASSERT_TRUE(Stored);
    EXPECT_EQ(Stored->Drivers[0]->LapsDone.GetValue(1), Laps + 1);
    EXPECT_EQ(RaceRunningState, RUNNING_RESULTS_CLOSED);
    QCoreApplication::sendPostedEvents(&Main);
    EXPECT_EQ(Main.Count(WM_RACE_RESULTS_CLOSED), 1);
}

// Runs the tests of this suite once for each kind of write fault, including those defined further
// down, since GoogleTest joins tests and parameters when the program starts.
INSTANTIATE_TEST_SUITE_P(EveryWayADiskFails, ResultsResaveWriteFailureTest, EveryWriteFault, TWriteFaultTestName());

// A stored race corrected (a lap added on its Lap Times page) and closed while the meeting folder
// takes no writes: the operator is told why and offered Try Again and Save in Another Folder; the
// window stays with the correction until the file is written, and the lap is in the file after.
TEST_P(ResultsResaveWriteFailureTest, AStoredRaceCorrectedIsKeptUntilItIsWritten)
{
    TFailingFolder Disk(SaveDirectory, GetParam());
    if (!Disk.Unavailable().isEmpty())
        GTEST_SKIP() << Disk.Unavailable().toStdString();
    const QString FileName = WriteDriverRace(3, QStringLiteral("Buggy"), {QStringLiteral("Alice Brown"), QStringLiteral("Bob Cole")});
    const QByteArray Before = ReadFileBytes(FileName);
    QPointer<TDisplayResultsForm> Form = OpenWithALapAdded(FileName);
    ASSERT_FALSE(Form.isNull());
    const int Car = Form->GetCurrentCarNo();
    // The lap has already been added in memory, so one is taken off to get the count the file
    // still holds; the final check expects that count plus one.
    const int Laps = Form->Race().Drivers[0]->LapsDone.GetValue(Car) - 1;
    Disk.Fail();
    TFailedSaveAnswers Answers(QStringLiteral("Save Race Results"), [&](const QString&, int Number) {
        EXPECT_FALSE(Form.isNull()) << Number;
        // Compared byte for byte at each question, so a failed attempt may not leave a shortened
        // or half-written file in place of the good one.
        EXPECT_EQ(ReadFileBytes(FileName), Before) << Number;
        if (Number == 2)
            Disk.Heal();
        return TDialogAnswer::Button(1);
    });
    QTest::mouseClick(Form->CloseButton, Qt::LeftButton);
    EXPECT_TRUE(Gone(Form));
    ASSERT_EQ(Answers.Questions.size(), 2);
    EXPECT_EQ(Answers.Questions[0].section(QStringLiteral("\r\n\r\n"), 0, 0),
              QStringLiteral("Unable to save race results to: ") + FileName + QStringLiteral("\r\n") + Disk.Reason());
    EXPECT_TRUE(Answers.Questions[0].contains(QStringLiteral("Try Again")));
    const std::unique_ptr<TResizeRunRace> Stored = Reload(FileName);
    ASSERT_TRUE(Stored);
    EXPECT_EQ(Stored->Drivers[0]->LapsDone.GetValue(Car), Laps + 1);
}

// The same correction when the disk cannot be freed: the operator drops it, confirmed by a second
// question that says what is lost (No asks again); the stored file stays as it was and the
// window closes.
TEST_P(ResultsResaveWriteFailureTest, ACorrectionThatCannotBeWrittenCanBeDropped)
{
    TFailingFolder Disk(SaveDirectory, GetParam());
    if (!Disk.Unavailable().isEmpty())
        GTEST_SKIP() << Disk.Unavailable().toStdString();
    const QString FileName = WriteDriverRace(3, QStringLiteral("Buggy"), {QStringLiteral("Alice Brown"), QStringLiteral("Bob Cole")});
    const QByteArray Before = ReadFileBytes(FileName);
    QPointer<TDisplayResultsForm> Form = OpenWithALapAdded(FileName);
    ASSERT_FALSE(Form.isNull());
    Disk.Fail();
    QStringList Confirmations;
    TFailedSaveAnswers Answers(QStringLiteral("Save Race Results"), [&](const QString&, int Number) {
        EXPECT_EQ(ReadFileBytes(FileName), Before) << Number;
        // A program without the way out would ask for ever: the disk is freed at last.
        if (Number >= 4)
            Disk.Heal();
        // Question 1 is answered with the third button, Drop the Correction, and the No to its
        // confirmation brings question 2. Try Again fails there and leads to question 3, where
        // dropping is chosen again and confirmed. That makes three questions and two
        // confirmations.
        return TDialogAnswer::Button(Number == 1 ? 3 : Number == 2 ? 1 : 3);
    });
    // The second question: No the first time (asked again), Yes the second.
    TScopedSeam<TDialogResponder> Confirm(DialogResponder, [&, Inner = DialogResponder.Get()](const TDialogRequest& Request) {
        if (Request.Kind == TDialogKind::AskYesNo && Request.Caption == QStringLiteral("Drop the Correction")) {
            Confirmations.append(Request.Text);
            return Confirmations.size() == 1 ? TDialogAnswer::No() : TDialogAnswer::Yes();
        }
        return Inner(Request);
    });
    QTest::mouseClick(Form->CloseButton, Qt::LeftButton);
    EXPECT_TRUE(Gone(Form));
    EXPECT_EQ(Answers.Buttons, (QStringList{QStringLiteral("Try Again"), QStringLiteral("Save in Another Folder"),
                                            QStringLiteral("Drop the Correction")}));
    ASSERT_EQ(Answers.Questions.size(), 3);
    ASSERT_EQ(Confirmations.size(), 2);
    EXPECT_TRUE(Confirmations[0].contains(FileName + QStringLiteral(" stays as it was"))) << Confirmations[0].toStdString();
    EXPECT_EQ(ReadFileBytes(FileName), Before);
}

}  // namespace

namespace {

// The comments of the sorted page, by driver.
QString SortedComment(TDisplayResultsForm* Form, const QString& Name)
{
    TtvStringGrid* Grid = Form->SortedStringGrid;
    for (int r = 1; r < Grid->RowCount(); ++r)
        if (Grid->Cells(4, r) == Name)
            return Grid->Cells(9, r);
    // A text no comment would have, so a driver who is not listed cannot pass for one with an
    // empty comment.
    return QStringLiteral("<no row>");
}

// The race just run as the race screen leaves it: stored at its close, then shown in its window.
class RaceJustRunWindowTest : public ResultsCorrectionWindowTest {
protected:
    // Stores the race as the close does (started at 10:30, run against RaceTimeMs); the file's name.
    static QString StoreAsRun(int32_t RaceTimeMs = 300000)
    {
        // A fixed start time keeps the stored race the same from one run of the test to the next.
        RaceStartTime = DateTimeToTimeStamp(QDateTime(QDate(2026, 5, 2), QTime(10, 30)));
        CurrentRaceTime = RaceTimeMs;
        QString FileName;
        EXPECT_TRUE(SaveRaceResults(nullptr, QChar(SAVE_AFTER_RACE), FileName));
        return FileName;
    }
    // Its window, shown; with Car, on that car's laps (chosen in the driver list).
    static QPointer<TDisplayResultsForm> ShowWindow(int Car = 0)
    {
        // Set before the window opens, as the window of a race just run relies on this state when
        // it is closed.
        RaceRunningState = RUNNING_RACE_FINISHED;
        QPointer<TDisplayResultsForm> Form = OpenResultsWindow(QString(), 0, QString());
        if (Form.isNull())
            return Form;
        Form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form));
        if (Car != 0) {
            ClickTab(Form, 1);
            Form->MoveToDriverComboBox->setCurrentIndex(Car - 1);
            emit Form->MoveToDriverComboBox->activated(Car - 1);
            EXPECT_EQ(Form->GetCurrentCarNo(), Car);
        }
        return Form;
    }
};

// A timed heat whose running order names no duration of its own runs the class's heat time (two
// minutes); the operator finished it at 48 s. Every car stopped before the two minutes: "Did not
// Finish" on the results page, in the comments spoken and in the printout of the race just run,
// and on the same race read back from its file.
TEST_F(RaceJustRunWindowTest, AHeatFinishedEarlyDidNotFinishOnEveryRoute)
{
    // 0 stands for no time in the running order, so GetRaceTime has to fall back on the class's
    // default of 2 minutes, which the assertion below makes sure of.
    OverallRaces->RaceTime.SetValue(1, 0);
    RaceData->DefaultHeatTime.SetValue(1, 2);
    RaceData->DurnMth.SetValue(1, 1);
    // What the race start takes as the heat's duration.
    Race.Rtime = GetRaceTime(1, 0);
    ASSERT_EQ(Race.Rtime, 2);
    Race.RndNo = 1;
    TResizeRunRaceDriver& D = *Race.Drivers[0];
    // Alice crosses at 12, 24, 36 and 48 s and Eve once at 40 s, both well short of 120 s.
    for (int n = 0; n < 4; ++n)
        D.RaceTimes.SetValue(1, First + n, (n + 1) * 12000);
    D.FinalTime.SetValue(1, 48000);
    D.BestLap.SetValue(1, 12000);
    D.RaceTimes.SetValue(3, First, 40000);
    D.FinalTime.SetValue(3, 40000);
    LivePreferences->PrintRaceInfo.Results = true;
    LivePreferences->PrintRaceInfo.Analysis = false;
    LivePreferences->PrintRaceInfo.DelayPrintout = false;
    LivePreferences->CallRaceCommentsNo = 3;
    // 2 minutes times 60000 gives the 120000 ms the race was run against.
    const QString FileName = StoreAsRun(Race.Rtime * 60000);
    const QString DidNotFinish = QLatin1Char(' ') + LivePreferences->PrintResultsTextDNF;
    const QString SpokenDNF = LivePreferences->WavRaceResultsDNF.SpeechText;

    TRecordingSpeechEngine* Speech = RestartSoundWithRecordingEngine();
    QPointer<TDisplayResultsForm> Form = ShowWindow();
    ASSERT_FALSE(Form.isNull());
    EXPECT_EQ(SortedComment(Form, QStringLiteral("Alice Brown")), DidNotFinish);
    EXPECT_EQ(SortedComment(Form, QStringLiteral("Eve Ford")), DidNotFinish);
    EXPECT_EQ(SortedComment(Form, QStringLiteral("Carl Dunn")), QLatin1Char(' ') + LivePreferences->PrintResultsTextDSQ);

    Speech->ClearRecord();
    auto* CallComments = Form->findChild<QPushButton*>(QStringLiteral("CallCommentsButton"));
    ASSERT_NE(CallComments, nullptr);
    QTest::mouseClick(CallComments, Qt::LeftButton);
    SoundWaitUntilDone();
    const QString Spoken = (Speech->SpokenTexts(SPEECH_MAIN_VOICE) + Speech->SpokenTexts(SPEECH_PRIORITY_VOICE)).join('|');
    // Alice and Eve each get the comment once; Carl is disqualified and has a comment of his own,
    // so the count is 2.
    EXPECT_EQ(Spoken.count(SpokenDNF), 2) << Spoken.toStdString();

    {
        // The recorder spans just the close, so the lines counted are those of the automatic
        // printout.
        TRecordedCalls Recorded;
        QTest::mouseClick(Form->CloseButton, Qt::LeftButton);
        ASSERT_TRUE(Gone(Form));
        const QString Printed = RecordedPrintLines(Recorded).join('\n');
        EXPECT_EQ(Printed.count(LivePreferences->PrintResultsTextDNF), 2) << Printed.toStdString();
    }
    SoundFree();

    // The meeting has moved on to a race of another length: the stored race says the same.
    OverallRaceNumber = 2;
    QPointer<TDisplayResultsForm> Stored = OpenResultsWindow(FileName, 1, QString());
    ASSERT_FALSE(Stored.isNull());
    EXPECT_EQ(SortedComment(Stored, QStringLiteral("Alice Brown")), DidNotFinish);
    EXPECT_EQ(SortedComment(Stored, QStringLiteral("Eve Ford")), DidNotFinish);
    delete Stored.data();
}

// A car that crossed no line, given its result by hand (Enter Time: 5 laps in 1:05.5), keeps it
// when the race is read back from its file: in a stored race's window, and as the standings and
// every later reading see it.
TEST_F(ResultsCorrectionWindowTest, AResultTypedForACarWithoutLapsReadsBackAsTyped)
{
    LivePreferences->MaximumCarsInRace = 4;
    const QString FileName = WriteDriverRace(3, QStringLiteral("Buggy"), {QStringLiteral("Alice Brown"), QStringLiteral("Bob Cole")});
    QPointer<TDisplayResultsForm> Form = OpenResultsWindow(FileName, 1, QString());
    ASSERT_FALSE(Form.isNull());
    // Ian Wood joins the race without a lap, then his result is typed in.
    PickDriverToAdd(QStringLiteral("Gus Hall"));
    QTest::mouseClick(Form->AddDriverButton, Qt::LeftButton);
    // The added driver's car is looked up by name, as is his car in the file read back, so the
    // test does not depend on which slot he was given.
    const int Car = CarOfDriver(Form->Race(), 4, QStringLiteral("Gus Hall"));
    ASSERT_GT(Car, 0);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    ClickTab(Form, 1);
    Form->MoveToDriverComboBox->setCurrentIndex(Car - 1);
    emit Form->MoveToDriverComboBox->activated(Car - 1);
    ASSERT_EQ(Form->GetCurrentCarNo(), Car);
    RunOnShownDialog([](TCustomDialogForm* Dialog) {
        TypeInDialog(Dialog, "LapsEdit", QStringLiteral("5"));
        TypeInDialog(Dialog, "MinutesEdit", QStringLiteral("1"));
        TypeInDialog(Dialog, "SecondsEdit", QStringLiteral("5.5"));
        Dialog->OKButton->click();
    });
    QTest::mouseClick(Form->EnterTimeButton, Qt::LeftButton);
    EXPECT_EQ(Form->Race().Drivers[0]->LapsDone.GetValue(Car), 5);
    QTest::mouseClick(Form->CloseButton, Qt::LeftButton);
    ASSERT_TRUE(Gone(Form));

    const std::unique_ptr<TResizeRunRace> Read = Reload(FileName);
    ASSERT_TRUE(Read);
    const int ReadCar = CarOfDriver(*Read, 4, QStringLiteral("Gus Hall"));
    ASSERT_GT(ReadCar, 0);
    EXPECT_EQ(Read->Drivers[0]->LapsDone.GetValue(ReadCar), 5);
    // 1 minute and 5.5 s are 60000 + 5500 = 65500 ms. There are no crossings this total could be
    // worked out from, so the typed values themselves must come through the file.
    EXPECT_EQ(Read->Drivers[0]->FinalTime.GetValue(ReadCar), 65500);
    QPointer<TDisplayResultsForm> Again = OpenResultsWindow(FileName, 1, QString());
    ASSERT_FALSE(Again.isNull());
    const int At = Row(Again->SortedStringGrid, QStringLiteral("Gus Hall"));
    ASSERT_GT(At, 0);
    EXPECT_TRUE(Again->SortedStringGrid->Cells(5, At).startsWith(QStringLiteral("5/"))) << Again->SortedStringGrid->Cells(5, At).toStdString();
    delete Again.data();
}

// Split of the slow third lap of a heads-up heat whose first lap column is 1 (the crossing there
// timed from the start): the fastest lap is a real lap (4.775), as the race screen and the race
// read back from its file have it, and no real lap is marked suspect against the start's 2.081.
TEST_F(RaceJustRunWindowTest, SplitEditsFastestLapLeavesTheStartCrossingOut)
{
    LivePreferences->SuspectLapsIgnore = false;
    LivePreferences->SuspectLapsVarn1 = 50;
    LivePreferences->SuspectLapsVarn2 = 0;
    Race.StMth = QChar(START_HEADS_UP);
    Race.FinalsStart = 1;
    // Worked out again because the start method and FinalsStart have changed since SetUp; the
    // crossings below have to begin at the new index.
    First = GetFirstLap(&Race);
    ASSERT_EQ(First, 1);
    TResizeRunRaceDriver& D = *Race.Drivers[0];
    // The first value is the time from the start to the line. The laps after it take 4946, 9550
    // and 5150 ms, and halving 9550 gives two of 4775, the new fastest.
    const int32_t Crossings[] = {2081, 7027, 16577, 21727};
    for (int n = 0; n < 4; ++n)
        D.RaceTimes.SetValue(1, First + n, Crossings[n]);
    D.RaceTimes.SetValue(1, First + 4, TIMES_END_MARK);
    D.StartTcar.SetValue(1, 0);
    D.LapsDone.SetValue(1, First + 3);
    D.FinalTime.SetValue(1, 21727);
    D.BestLap.SetValue(1, 4946);
    const QString FileName = StoreAsRun();
    QPointer<TDisplayResultsForm> Form = ShowWindow(1);
    ASSERT_FALSE(Form.isNull());
    QTest::mouseClick(Form->SplitEditButton, Qt::LeftButton);
    TtvStringGrid* Grid = Form->SplitsStringGrid;
    ASSERT_EQ(Grid->Cells(5, 1), QStringLiteral("9.550"));
    RunOnShownDialog([](TCustomDialogForm* Dialog) { Dialog->findChild<QPushButton*>(QStringLiteral("SplitButton"))->click(); });
    // The mouse event goes to the grid's viewport, so the centre of the cell is converted from the
    // grid's coordinates first.
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->viewport()->mapFrom(Grid, Grid->CellRect(5, 1).center()));
    ASSERT_EQ(D.LapsDone.GetValue(1), First + 4);
    EXPECT_EQ(D.BestLap.GetValue(1), 4775);
    const QStringList Laps{Grid->Cells(1, 1), Grid->Cells(3, 1), Grid->Cells(5, 1), Grid->Cells(7, 1), Grid->Cells(9, 1)};
    EXPECT_EQ(Laps, (QStringList{"2.081", "4.946", "4.775", "4.775", "5.150"}));
    // The odd columns hold the times. Attribute 1 marks a suspect lap; measured against 2.081 as
    // best lap, the real laps of about 5 s would be more than twice as long.
    for (int Col = 1; Col < 10; Col += 2)
        EXPECT_NE(Grid->CellAttribute(Col, 1), 1) << "lap " << Laps[Col / 2].toStdString() << " is no suspect lap";
    EXPECT_EQ(Grid->CellAttribute(1, 1), 0) << "the start's crossing is not the best lap";
    // Attribute 2 marks the best lap. The two halves are equal, so either of them may carry it.
    EXPECT_TRUE(Grid->CellAttribute(5, 1) == 2 || Grid->CellAttribute(7, 1) == 2) << "a lap of 4.775 is the best";
    // The slow lap made a lap problem: confirmed, the results page shows.
    QTest::mouseClick(Form->ConfirmButton, Qt::LeftButton);
    ASSERT_EQ(Form->RaceResultsPageControl->currentIndex(), 0);
    EXPECT_EQ(Form->SortedStringGrid->Cells(6, Row(Form->SortedStringGrid, QStringLiteral("Alice Brown"))), QStringLiteral("4.775"));
    QTest::mouseClick(Form->CloseButton, Qt::LeftButton);
    ASSERT_TRUE(Gone(Form));
    const std::unique_ptr<TResizeRunRace> Read = Reload(FileName);
    ASSERT_TRUE(Read);
    EXPECT_EQ(Read->Drivers[0]->BestLap.GetValue(1), 4775);
}

// Split/Edit deleting every lap after the crossing timed from the start leaves the car without a
// best lap: nothing is shown, printed or sent to the results service as a time for it once the
// race is stored.
TEST_F(RaceJustRunWindowTest, DeletingEveryLapLeavesNoBestLapShownPrintedOrSent)
{
    Race.FinalsStart = 1;
    First = GetFirstLap(&Race);
    ASSERT_EQ(First, 1);
    TResizeRunRaceDriver& D = *Race.Drivers[0];
    // SetUp wrote crossings from the first lap column in force then, so the table is emptied
    // before the race is laid out again from the new one.
    D.RaceTimes.Clear();
    for (int n = 0; n < 4; ++n)
        D.RaceTimes.SetValue(1, First + n, (n + 1) * 30000);
    D.RaceTimes.SetValue(1, First + 4, TIMES_END_MARK);
    D.LapsDone.SetValue(1, First + 3);
    D.RaceTimes.SetValue(2, First, TIMES_END_MARK);
    D.RaceTimes.SetValue(3, First, 100000);
    D.RaceTimes.SetValue(3, First + 1, 150000);
    D.RaceTimes.SetValue(3, First + 2, TIMES_END_MARK);
    D.LapsDone.SetValue(3, First + 1);
    D.FinalTime.SetValue(3, 150000);
    D.BestLap.SetValue(3, 50000);
    StoreAsRun();
    QPointer<TDisplayResultsForm> Form = ShowWindow(3);
    ASSERT_FALSE(Form.isNull());
    QTest::mouseClick(Form->SplitEditButton, Qt::LeftButton);
    TtvStringGrid* Grid = Form->SplitsStringGrid;
    ASSERT_EQ(Grid->Cells(3, 1), QStringLiteral("50.000"));
    RunOnShownDialog([](TCustomDialogForm* Dialog) { Dialog->findChild<QPushButton*>(QStringLiteral("DeleteButton"))->click(); });
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->viewport()->mapFrom(Grid, Grid->CellRect(3, 1).center()));
    // Eve had crossings at 100 and 150 s. With the second deleted just the one timed from the
    // start is left, which is no lap, so there is nothing to take a best lap from.
    ASSERT_EQ(D.LapsDone.GetValue(3), First);
    EXPECT_FALSE(IsLapTimeSet(D.BestLap.GetValue(3)));
    ClickTab(Form, 0);
    const int At = Row(Form->SortedStringGrid, QStringLiteral("Eve Ford"));
    ASSERT_GT(At, 0);
    EXPECT_TRUE(Form->SortedStringGrid->Cells(6, At).isEmpty());
    {
        TRecordedCalls Recorded;
        QTest::mouseClick(Form->PrintButton, Qt::LeftButton);
        const QString Printed = RecordedPrintLines(Recorded).join('\n');
        EXPECT_FALSE(Printed.contains(QStringLiteral("999"))) << Printed.toStdString();
    }
    QTest::mouseClick(Form->CloseButton, Qt::LeftButton);
    ASSERT_TRUE(Gone(Form));

    // The document is built from the saved race files in the folder, so the window has to be
    // closed first, and the output services are put in place for as long as it is built.
    const TScopedSeam<TOutputServices> Output(OutputServices, MeetingLayerOutputServices());
    const QString Document = QString::fromUtf8(BuildMyLapsDocument(SaveDirectory, [](const QString&) {}));
    const int Eve = Document.indexOf(QStringLiteral("DisplayName=\"Eve Ford\""));
    ASSERT_GE(Eve, 0) << Document.toStdString();
    // Cut off at the end of Eve's own element, so an empty best time of some other driver cannot
    // satisfy the check.
    const QString EveLine = Document.mid(Eve, Document.indexOf(QStringLiteral("/>"), Eve) - Eve);
    EXPECT_TRUE(EveLine.contains(QStringLiteral("BestTm=\"\""))) << EveLine.toStdString();
    const int Alice = Document.indexOf(QStringLiteral("DisplayName=\"Alice Brown\""));
    ASSERT_GE(Alice, 0);
    // Alice keeps her laps of 30 s, which shows that a real best lap is still sent, in seconds.
    EXPECT_TRUE(Document.mid(Alice, 80).contains(QStringLiteral("BestTm=\"30\""))) << Document.mid(Alice, 80).toStdString();
}

}  // namespace

namespace {

// The program's own look for a scope, the toolkit's put back after it.
class TScopedProgramLook {
public:
    // The initialisers take down style and palettes before the body changes them. The style is
    // kept by name and not by pointer, because QApplication deletes the old style object when a
    // new one is set.
    TScopedProgramLook() : FStyle(QApplication::style()->name()), FPalette(QApplication::palette()), FMenus(QApplication::palette("QMenu"))
    {
        ApplyWindowStyle(ProgramWindowStyle);
    }
    ~TScopedProgramLook()
    {
        // The style goes back first and the palettes after it, since changing the style can change
        // the palette too; menus have a palette of their own.
        QApplication::setStyle(FStyle);
        QApplication::setPalette(FPalette);
        QApplication::setPalette(FMenus, "QMenu");
    }

private:
    const QString FStyle;
    const QPalette FPalette;
    const QPalette FMenus;
};

// True when a button is drawn raised (a face of its own above the frame), as a button that acts
// is; one drawn off shows the frame through it.
bool DrawnRaised(QPushButton* Button)
{
    // Looks at one pixel near the top left corner, inside the border and clear of the caption, and
    // takes the largest difference from the frame's colour over red, green and blue. Up to 8 steps
    // still count as the same colour, so slight shading does not pass for a raised face.
    const QColor Face = Button->grab().toImage().pixelColor(6, 4);
    const QColor Frame = ProgramColour::Frame;
    return std::max({std::abs(Face.red() - Frame.red()), std::abs(Face.green() - Frame.green()),
                     std::abs(Face.blue() - Frame.blue())}) > 8;
}

// The race just run with lap problems left, in the program's own look: on every page a command
// drawn raised acts and one that cannot act is drawn off, and the status line says why. Print
// drawn off prints nothing; once every car is confirmed it is drawn on and prints.
TEST_F(ResultsCorrectionWindowTest, ACommandDrawnOnActsAndOneDrawnOffSaysWhy)
{
    // In place before the window is created, so its buttons are drawn in this look from the start.
    const TScopedProgramLook Look;
    QPointer<TDisplayResultsForm> Form = ShowRaceJustRun({1, 3});
    ASSERT_FALSE(Form.isNull());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    auto* CallComments = Form->findChild<QPushButton*>(QStringLiteral("CallCommentsButton"));
    const QList<QPushButton*> Tools{Form->ConfirmButton,   Form->AddLapButton,       Form->DeductLapButton, Form->DisqualifyButton,
                                    Form->EnterTimeButton, Form->SplitEditButton,    Form->AddFinishButton, Form->CallResultsButton,
                                    CallComments,          Form->PrintButton};
    const auto CheckDrawing = [&](const char* Step) {
        SCOPED_TRACE(Step);
        // Enabling or disabling a button only asks for a redraw, so pending events are worked off
        // before the pictures are compared.
        QCoreApplication::processEvents();
        for (QPushButton* Button : Tools)
            EXPECT_EQ(DrawnRaised(Button), Button->isEnabled()) << Button->text().toStdString();
    };
    // Page 0 comes twice, the second time straight from the Lap Times page, where Confirm was
    // enabled and has to be drawn off again.
    for (const int Page : {0, 3, 1, 0}) {
        ClickTab(Form, Page);
        CheckDrawing(("page " + std::to_string(Page)).c_str());
        EXPECT_FALSE(Form->PrintButton->isEnabled());
        EXPECT_FALSE(Form->CallResultsButton->isEnabled());
        const QString Status = Form->StatusMessage1->text();
        if (Page == 1) {
            EXPECT_TRUE(Form->ConfirmButton->isEnabled());
            EXPECT_TRUE(Status.startsWith(QStringLiteral(" Lap problems! Adjust laps/time and use Confirm"))) << Status.toStdString();
        } else {
            EXPECT_FALSE(Form->ConfirmButton->isEnabled());
            EXPECT_TRUE(Status.contains(QStringLiteral("use Confirm on the Lap Times page"))) << Status.toStdString();
            EXPECT_TRUE(Status.contains(QStringLiteral("Print and Call Results wait"))) << Status.toStdString();
        }
    }
    {
        TRecordedCalls Recorded;
        ClickTab(Form, 0);
        QTest::mouseClick(Form->PrintButton, Qt::LeftButton);
        EXPECT_EQ(Recorded.Count(QStringLiteral("PrintSystemCreate")), 0);
    }
    // Car 1 confirmed: the Lap Times page of a car without a problem says the others wait.
    ClickTab(Form, 1);
    QTest::mouseClick(Form->ConfirmButton, Qt::LeftButton);
    ASSERT_EQ(Form->GetCurrentCarNo(), 3);
    // Confirm has moved the window on to car 3, so the list is used to go back to car 1, which has
    // no problem left while car 3 still has one.
    Form->MoveToDriverComboBox->setCurrentIndex(0);
    emit Form->MoveToDriverComboBox->activated(0);
    CheckDrawing("a car without a problem, another left");
    EXPECT_FALSE(Form->ConfirmButton->isEnabled());
    EXPECT_TRUE(Form->StatusMessage1->text().startsWith(OtherCarsProblemsText)) << Form->StatusMessage1->text().toStdString();
    Form->MoveToDriverComboBox->setCurrentIndex(2);
    emit Form->MoveToDriverComboBox->activated(2);
    // Car 3 was the last problem, and the setting to close by itself is off, so the window turns
    // to the Race Results page and stays open.
    QTest::mouseClick(Form->ConfirmButton, Qt::LeftButton);
    ASSERT_EQ(Form->RaceResultsPageControl->currentIndex(), 0);
    CheckDrawing("every car confirmed");
    EXPECT_TRUE(Form->PrintButton->isEnabled());
    EXPECT_TRUE(Form->CallResultsButton->isEnabled());
    EXPECT_FALSE(Form->StatusMessage1->text().contains(QStringLiteral("use Confirm")));
    // A new recorder counts from zero, so the single print job belongs to this click.
    TRecordedCalls Recorded;
    QTest::mouseClick(Form->PrintButton, Qt::LeftButton);
    EXPECT_EQ(Recorded.Count(QStringLiteral("PrintSystemCreate")), 1);
}

}  // namespace
