/*
 * Drives the operator commands of the race screen, such as lap corrections, pause, spoken calls,
 * rental karts and transponder allocation, and checks what they leave in the race tables, the
 * recorded speech and the scripted dialogs. A test first fills the entry and preference tables,
 * then calls Start, which builds CurrentRunRace and RunRaceForm from them; changes to a running
 * race come after that. The commands work on program globals such as RaceRun, RaceArrays and
 * RacePreferences, so a test sets the values it depends on and TearDown puts back the enduro team
 * size. Time stands still unless a test moves the clock, and a timed step needs both the clock
 * moved and the window's tick called. The derived fixtures add a race with a missed transponder
 * and the saved state of the tool bar.
 */
#include "race/RaceCommands.h"
#include "kit/tvColours.h"

#include "decoder/DecoderLink.h"
#include "decoder/DecoderState.h"
#include "kit/tvClock.h"
#include "kit/tvControlBar.h"
#include "kit/tvIniFile.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvToolBar.h"
#include "kit/tvDialogs.h"
#include "kit/tvSpeech.h"
#include "kit/tvSeam.h"
#include "kit/tvStringGrid.h"
#include "meeting/MeetingRoutines.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "platform/SpeechEngineRecording.h"
#include "platform/SpeechMarkup.h"
#include "decoder/MissedTransponderDialog.h"
#include "kit/tvCustomDialogForm.h"
#include "race/CloseRace.h"
#include "race/NewKartForm.h"
#include "race/PracticeSessions.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RaceTick.h"
#include "race/RaceWaits.h"
#include "race/RunRaceForm.h"
#include "setup/MeetingSetupServices.h"
#include "setup/MeetingsScreen.h"
#include "setup/PracticeSetup.h"
#include "setup/FrequencyListForm.h"
#include "support/TestSupport.h"

#include "RaceScreenTest.h"
#include "RunRaceFormTestAccess.h"
#include "support/SplitterDrag.h"

#include <QSize>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QSplitter>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Runs Action on the shown window of class T once the modal loop that shows it runs; Seen
// tells whether one came.
template <class T>
void OnShownWindow(bool& Seen, std::function<void(T*)> Action)
{
    // The zero timer has to be queued before the caller opens the dialog, since the call that
    // opens it does not return until the dialog closes. It fires once and does not look again, so
    // a window that is not visible by then leaves Seen false. Seen is held by reference and must
    // outlive the timer; Action is copied.
    QTimer::singleShot(0, [&Seen, Action] {
        // There is no break after a match, so Action runs on each visible window of class T. The
        // list is a copy, which lets Action close a window while the loop goes on.
        for (QWidget* Window : QApplication::topLevelWidgets())
            if (auto* Form = qobject_cast<T*>(Window); Form != nullptr && Form->isVisible()) {
                Seen = true;
                Action(Form);
            }
    });
}

// A six-car keyboard race (or practice) on the offscreen race screen, the clock stopped, the
// speech recorded and the dialogs scripted.
class RaceCommandsTest : public TRaceScreenTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the drivers and the recording engine are set up on
        // top of it.
        TRaceScreenTest::SetUp();
        EnterSixDrivers();
        FSpeech = RestartSoundWithRecordingEngine();
        // Status bar messages go to a routine that drops them for as long as this seam lives.
        FStatusBar.emplace(StatusBarMessageRoutine, [](const QString&, const QString&) {});
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, with the base fixture last. EnduroTeamSize is a
        // global that MakeEnduro changes; left at 2, it would reach into the tests that run
        // afterwards.
        FStatusBar.reset();
        SoundFree();
        EnduroTeamSize = DefaultEnduroTeamSize;
        TRaceScreenTest::TearDown();
    }

    // Opens the session with the count starting from lap 0 (the first crossing).
    void Start(QChar Kind = QLatin1Char('R'))
    {
        // The tables are read here, so entries, team size and race method must be in place before.
        // Kind is 'R' for a race and 'P' for an open practice.
        RunRaceInitLoad();
        RunRaceStart(Kind, 0);
        // A failed ASSERT in a helper leaves the helper but not the test that called it, so a test
        // whose form was not made still runs on.
        ASSERT_TRUE(RunRaceForm);
        // The running state is set by hand, so the commands find a race or practice already under
        // way without a start procedure being played.
        RaceRunningState = Kind == QLatin1Char('P') ? RUNNING_OPEN_PRACTICE : RUNNING_RACE;
        // With the count at -1 the first crossing brings a car to lap 0 and the next one to lap 1.
        // Three passings therefore give -1 + 3 = 2 laps, the figure the allocation tests expect.
        RaceRun.LapsStart = -1;
        // All rows get the same start count, the team drivers of an enduro race included, so that
        // LapsDone agrees with LapsStart whichever row a command works on.
        for (const auto& Entry : CurrentRunRace->Drivers)
            for (int Car = 1; Car <= 6; ++Car)
                Entry->LapsDone.SetValue(Car, RaceRun.LapsStart);
        // With no minimum, a crossing shortly after the start is not turned down as too quick.
        MinimumLapTime = 0;
    }
    // The first race row an enduro race of teams of TeamSize, each team driver named after
    // Prefix, its slot and its place in the team; the teams come from the rows that follow.
    static void MakeEnduro(int TeamSize, const QString& Prefix)
    {
        // Call this before Start, which makes the driver rows from these tables. The size is put
        // back in TearDown.
        EnduroTeamSize = uint16_t(TeamSize);
        RaceData->Method.SetValue(1, QLatin1Char('E'));
        // A team of two fills rows 2 and 3. The first arg replaces %1 with the slot and the second
        // %2 with the place in the team, so "Driver %2 of %1" in row 2, slot 2 becomes "Driver 1
        // of 2".
        for (int Row = 2; Row <= TeamSize + 1; ++Row)
            for (int Slot = 1; Slot <= 6; ++Slot)
                RaceEntries->Name.SetValue(Row, Slot, Prefix.arg(Slot).arg(Row - 1));
    }
    // Row 0 holds the cars themselves. In an ordinary race that is also the driver; in an enduro
    // race it carries the car's totals, with the team's drivers in the rows after it.
    TResizeRunRaceDriver& Cars() const { return *CurrentRunRace->Drivers[0]; }
    // Counts the team's drivers from 1, as row 0 is the one Cars() returns.
    TResizeRunRaceDriver& Team(int Driver) const { return *CurrentRunRace->Drivers[size_t(Driver)]; }
    // Car at Position on Laps laps, each lap 20 s plus the car's own second.
    void Place(int Car, int Position, int Laps)
    {
        // Car 2 on 5 laps ends at 5 * 20000 + 2 * 1000 = 102000 ms. The car's own second keeps the
        // times of two cars on the same lap apart, so a value taken from the wrong car shows.
        Cars().RacePosition.SetValue(Car, Position);
        Cars().LapsDone.SetValue(Car, Laps);
        // Lap 0 is the start crossing, so a car on Laps laps has Laps + 1 times.
        for (int Lap = 0; Lap <= Laps; ++Lap)
            Cars().RaceTimes.SetValue(Car, Lap, Lap * 20000 + Car * 1000);
        // FinalTime has to equal the time of the last lap stored above; the pause test relies on
        // this when a lap is taken back and the time before it becomes the final one.
        Cars().FinalTime.SetValue(Car, Laps * 20000 + Car * 1000);
    }
    QStringList Spoken() const
    {
        // The texts of the main voice come first and those of the priority voice after them,
        // whatever order they were spoken in. Use the list to see what was said, not when.
        return FSpeech->SpokenTexts(SPEECH_MAIN_VOICE) + FSpeech->SpokenTexts(SPEECH_PRIORITY_VOICE);
    }
    bool SpokenHolds(const QString& Part) const
    {
        // Part must lie within a single spoken text; words spread over two calls are not found.
        for (const QString& Text : Spoken())
            if (Text.contains(Part))
                return true;
        return false;
    }
    // Call this before checking that something is not spoken, or an earlier call in the same test
    // still answers.
    void ClearSpoken() { FSpeech->ClearRecord(); }

    // A member of the fixture, so the clock is already stopped at 14:05 when SetUp runs and stays
    // under test control until after TearDown.
    const TScopedTestClock Clock{QDateTime(QDate(2018, 6, 3), QTime(14, 5))};

private:
    // A plain pointer that the fixture does not delete; it is for use between SetUp and the
    // SoundFree in TearDown.
    TRecordingSpeechEngine* FSpeech = nullptr;
    // Optional, so that the seam can be put in place after the base SetUp and taken away at a
    // chosen point of TearDown.
    std::optional<TScopedSeam<TStatusBarMessageRoutine>> FStatusBar;
};

// ---- Laps and the black flag ----

TEST_F(RaceCommandsTest, ALapAddedOrTakenOnATeamDriverCountsForTheCarToo)
{
    MakeEnduro(2, QStringLiteral("Team %1 driver %2"));
    Start();
    // One row for the cars and one for each of the two team drivers.
    ASSERT_EQ(CurrentRunRace->Drivers.size(), 3u);
    // Driver 2 is now the one in car 3, so a lap for car 3 must go to Team(2) and to the car's
    // total, but not to Team(1).
    RaceArrays->ActiveEnduroDriver.SetValue(3, 2);
    ASSERT_EQ(Team(2).CarWithDriver.GetValue(3), QLatin1Char('T'));
    Team(2).LapsDone.SetValue(3, 0);

    RunRaceForm->AddLapsPopupMenuClick(3);
    EXPECT_EQ(Team(2).ManualLaps.GetValue(3), 1);
    EXPECT_EQ(Cars().ManualLaps.GetValue(3), 1);
    EXPECT_EQ(Team(1).ManualLaps.GetValue(3), 0);

    // Down to the lap the count started on, and no further.
    RunRaceForm->LessLapsPopupMenuClick(3);
    EXPECT_EQ(Team(2).ManualLaps.GetValue(3), 0);
    EXPECT_EQ(Cars().ManualLaps.GetValue(3), 0);
    RunRaceForm->LessLapsPopupMenuClick(3);
    EXPECT_EQ(Team(2).ManualLaps.GetValue(3), 0);
    EXPECT_EQ(Cars().ManualLaps.GetValue(3), 0);

    // The car that drives itself.
    Cars().LapsDone.SetValue(1, 4);
    // Car 1 has had no active team driver set, so the lap is counted on the car's own row alone.
    AddManualLap(1);
    EXPECT_EQ(Cars().ManualLaps.GetValue(1), 1);
    EXPECT_EQ(Team(1).ManualLaps.GetValue(1), 0);
}

TEST_F(RaceCommandsTest, OnlyARacingCarTakesLapsAndOnlyARacingOrFlaggedCarTheFlag)
{
    Start();
    Cars().LapsDone.SetValue(1, 3);
    ASSERT_EQ(Cars().CarWithDriver.GetValue(1), QLatin1Char('T'));
    // The flag is the first item of the pop-up menu. Its check mark must follow the car's state,
    // which goes from 'T' to 'B' and back as the same command is given twice.
    QAction* FlagItem = TRunRaceFormTestAccess(RunRaceForm.data()).BlackFlagPopupMenu()->actions().at(0);

    RunRaceForm->BlackFlagMenuItemClick(1);
    EXPECT_EQ(Cars().CarWithDriver.GetValue(1), QLatin1Char('B'));
    EXPECT_TRUE(FlagItem->isChecked());
    // A black-flagged car gets no lap from the operator either.
    AddManualLap(1);
    RemoveManualLap(1);
    EXPECT_EQ(Cars().ManualLaps.GetValue(1), 0);
    RunRaceForm->BlackFlagMenuItemClick(1);
    EXPECT_EQ(Cars().CarWithDriver.GetValue(1), QLatin1Char('T'));
    EXPECT_FALSE(FlagItem->isChecked());

    // A slot without a racing car, and slots off the table.
    Cars().CarWithDriver.SetValue(4, QLatin1Char('F'));
    // Car 4 exists but has no racing car; 0, 7 and -1 lie outside the six slots. The commands must
    // leave all four alone, and reading ManualLaps outside the slots must give 0 too.
    for (int Car : {4, 0, 7, -1}) {
        EXPECT_FALSE(ToggleBlackFlag(Car)) << Car;
        AddManualLap(Car);
        EXPECT_EQ(Cars().ManualLaps.GetValue(Car), 0) << Car;
    }
    EXPECT_EQ(Cars().CarWithDriver.GetValue(4), QLatin1Char('F'));
}

TEST_F(RaceCommandsTest, BummerCallsTheDriverByThePronouncedNameAndSpeaksMarkupInNamesAsText)
{
    Start();
    // Car 2 has no phonetic name yet, so the call falls back on the entered name.
    RunRaceForm->BummerPopupMenuItemClick(2);
    EXPECT_TRUE(SpokenHolds(RacePreferences->WavBummer.SpeechText + QStringLiteral(" Carl Dunn")));
    ClearSpoken();
    Cars().Phonetic.SetValue(2, QStringLiteral("Karl Dun"));
    // A black-flagged car is still called, unlike a slot marked 'F' further down.
    Cars().CarWithDriver.SetValue(2, QLatin1Char('B'));
    CallBummer(2);
    EXPECT_TRUE(SpokenHolds(QStringLiteral(" Karl Dun")));
    ClearSpoken();
    const QString Tag = QStringLiteral("<silence msec=\"9999\"/>");
    Cars().Phonetic.SetValue(3, QStringLiteral("A") + Tag);
    CallBummer(3);
    // Both checks are needed: the escaped form shows that the name was said in full, and the
    // absence of the raw tag shows that the speech engine was not handed a command from a driver's
    // name.
    EXPECT_TRUE(SpokenHolds(EscapeSpeechText(QStringLiteral("A") + Tag)));
    EXPECT_FALSE(SpokenHolds(Tag));
    ClearSpoken();
    Cars().CarWithDriver.SetValue(4, QLatin1Char('F'));
    CallBummer(4);
    EXPECT_TRUE(Spoken().isEmpty());
}

// ---- Pause and continue ----

TEST_F(RaceCommandsTest, APauseTakesBackTheLapOfTheLeaderAndOfEveryCarLevelWithIt)
{
    Start();
    Place(1, 3, 11);
    Place(2, 1, 12);
    Place(3, 2, 12);
    // Car 4 stands fourth behind car 1, yet has a lap more. The lap must go by the lap count and
    // not by running down the places until one falls short.
    Place(4, 4, 12);
    Place(5, 5, 11);
    Place(6, 6, 11);

    RunRaceForm->PauseButtonClick();
    EXPECT_TRUE(IsRacePaused());
    // An exact match is possible because the clock does not move between the pause and this line.
    EXPECT_EQ(RacePausedAt.load(), TimeStampNow());
    EXPECT_FALSE(RunRaceForm->RaceTimerActive());
    EXPECT_TRUE(RunRaceForm->PauseButtonDown());
    // Cars 2, 3 and 4 go from 12 laps to 11 and the others stay on 11. The final time falls back
    // with the lap: car 2 goes from 242000 to 222000.
    for (int Car = 1; Car <= 6; ++Car) {
        EXPECT_EQ(Cars().LapsDone.GetValue(Car), 11) << Car;
        EXPECT_EQ(Cars().FinalTime.GetValue(Car), 11 * 20000 + Car * 1000) << Car;
    }
    // Typed laps are dropped while the race stands.
    RunRaceForm->RunRaceStringGridKeyPress(RacePreferences->CarKey.GetValue(1));
    EXPECT_EQ(Cars().LapsDone.GetValue(1), 11);
}

TEST_F(RaceCommandsTest, ContinuingSoundsTheRestartAndMovesTheRaceAndDecoderClocksOnByThePause)
{
    Start();
    // The race began at 23:59:00 and is paused at 23:59:30, so the pause runs over midnight and
    // the moved start time has to change its date.
    SetClockForTest(QDateTime(QDate(2018, 6, 3), QTime(23, 59, 30)));
    RaceStartTime = DateTimeToTimeStamp(QDateTime(QDate(2018, 6, 3), QTime(23, 59)));
    const QStringList Calls = {QStringLiteral("Three"), QStringLiteral("Two"), QStringLiteral("One")};
    // The countdown items are a run of the WavCountdown1 table; subtracting the first index maps
    // them to the three words. UseSpeech makes them spoken texts, which the recording engine can
    // report.
    for (int Item = ContinueCountdownFirstItem; Item <= ContinueCountdownLastItem; ++Item) {
        RacePreferences->WavCountdown1.SpeechText.SetValue(Item, Calls.at(Item - ContinueCountdownFirstItem));
        RacePreferences->WavCountdown1.UseSpeech.SetValue(Item, true);
    }
    MainDecoderStartTime = 1000000;
    SectorDecoderStartTime = 2000000;
    PauseRace();
    // Both stamps are copied now, because continuing moves RaceStartTime and the checks need the
    // values from before.
    const TTimeStamp PausedAt = RacePausedAt.load();
    const TTimeStamp StartedAt = RaceStartTime;
    SetClockForTest(QDateTime(QDate(2018, 6, 4), QTime(0, 0, 30)));
    // The countdown is a wait of the window's tick: a call a second on the kit clock, the race
    // standing meanwhile, no window of its own and no loop inside the command. The operator
    // presses the bar's "un Pause" button.
    RunRaceForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(RunRaceForm.data()));
    // The click below goes to the real button, so the bar must be enabled and its window exposed
    // first.
    RunRaceForm->EnableToolBar();
    TtvToolbar* Bar = TRunRaceFormTestAccess(RunRaceForm.data()).RunRaceToolBar();
    QToolButton* PauseKey = Bar->ButtonWidget(RunRaceForm->findChild<QAction*>(QStringLiteral("PauseButton")));
    ASSERT_NE(PauseKey, nullptr);
    ASSERT_TRUE(PauseKey->isVisible());
    QTest::mouseClick(PauseKey, Qt::LeftButton);
    EXPECT_EQ(RaceWaitKind(), TRaceWaitKind::ContinueCountdown);
    EXPECT_EQ(RunRaceForm->StatusPanel(2), ContinuingPausedRaceText);
    EXPECT_TRUE(RunRaceForm->RaceTimerActive());
    QList<int> Counted;
    for (int Step = 0; Step < 5; ++Step) {
        // Counts how many of the three words have been heard so far. It is taken before the clock
        // moves, thus at 0, 500, 1000, 1500 and 2000 ms, which gives 1, 1, 2, 2 and 3.
        Counted << int(std::count_if(Calls.begin(), Calls.end(), [this](const QString& Call) { return SpokenHolds(Call); }));
        EXPECT_TRUE(IsRacePaused()) << Step;
        QTest::mouseClick(PauseKey, Qt::LeftButton);  // pressed again while it counts: nothing more
        EXPECT_TRUE(RunRaceForm->PauseButtonDown()) << "still down while the race stands: " << Step;
        // The clock moves first and the tick follows, since the wait compares the time when it is
        // ticked. Half-second steps show that a word is not repeated within its second.
        AdvanceClockForTest(500);
        RunRaceForm->RunRaceTimerTimer();
    }
    EXPECT_EQ(Counted, (QList<int>{1, 1, 2, 2, 3}));
    EXPECT_TRUE(IsRacePaused()) << "still counting until the third second is out";
    // The sixth half second brings the count to 3000 ms, and this tick ends the wait and takes the
    // race up again.
    AdvanceClockForTest(500);
    RunRaceForm->RunRaceTimerTimer();
    EXPECT_FALSE(RaceWaiting());
    EXPECT_TRUE(RunRaceForm->StatusPanel(2).isEmpty());

    // From 23:59:30 to the 00:00:30 set above is 60 s, and the countdown adds 3 s, making 63000
    // ms. The start time goes from 23:59:00 to 00:00:03 the next day, so the countdown is not
    // charged to the race.
    const int64_t Pause = TimeStampDiff(PausedAt, TimeStampNow());
    EXPECT_GE(Pause, 63000);
    EXPECT_EQ(RaceStartTime, AddToTimeStamp(StartedAt, Pause));
    EXPECT_EQ(RaceStartTime.Date, StartedAt.Date + 1);
    // The pause is in milliseconds while the decoder clocks take a thousand units for each:
    // 1000000 + 63000 * 1000 = 64000000. Without this shift, decoder times would run ahead of the
    // race by the length of the pause.
    EXPECT_EQ(MainDecoderStartTime.load(), 1000000 + Pause * 1000);
    EXPECT_EQ(SectorDecoderStartTime.load(), 2000000 + Pause * 1000);
    EXPECT_FALSE(IsRacePaused());
    EXPECT_TRUE(RunRaceForm->RaceTimerActive());
    EXPECT_FALSE(RunRaceForm->PauseButtonDown());
    for (const QString& Call : Calls)
        EXPECT_TRUE(SpokenHolds(Call)) << Call.toStdString();
    // The whole countdown ran without a dialog, which would have stopped the window's tick behind
    // a modal loop.
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

// The screen closed while the countdown runs: the race is not taken up again behind it.
TEST_F(RaceCommandsTest, ACloseDuringTheContinueCountdownEndsIt)
{
    Start();
    PauseRace();
    const TTimeStamp StartedAt = RaceStartTime;
    RunRaceForm->PauseButtonClick();
    // Makes sure that a countdown is really running; without one the checks after the close would
    // pass for nothing.
    ASSERT_EQ(RaceWaitKind(), TRaceWaitKind::ContinueCountdown);
    CheckCloseRace(CLOSE_CANCELLED);
    QCoreApplication::processEvents();
    EXPECT_FALSE(RaceWaiting());
    // The countdown's time runs out and the waits are moved on, whether the window is gone yet
    // or not: nothing takes the race up again.
    AdvanceClockForTest(5000);
    // Called directly and not through the form's timer, because the form may already be gone. Five
    // seconds are more than the three of the countdown, so a wait left behind would have run out
    // here.
    MoveRaceWaitOn();
    EXPECT_EQ(RaceStartTime, StartedAt);
}

TEST_F(RaceCommandsTest, AStartTimeMovedPastMidnightGoesOnInTheNextDay)
{
    struct TCase {
        TTimeStamp From;
        int64_t Ms;
        TTimeStamp To;
    };
    // A stamp is the milliseconds of the day and a day number, with the first kept from 0 to
    // 86399999. 86340000 + 120000 = 86460000, which less one day of 86400000 leaves 60000 on the
    // next day. The last rows test the exact turn of the day and a shift of several days.
    const TCase Cases[] = {
        {{86340000, 737000}, 120000, {60000, 737001}},      // 23:59:00 and two minutes: 00:01:00
        {{86370000, 737000}, 60000, {30000, 737001}},       // 23:59:30 and a minute
        {{1000, 737000}, 5000, {6000, 737000}},
        {{86399999, 737000}, 1, {0, 737001}},
        {{0, 737000}, 3 * 86400000LL + 7, {7, 737003}},
    };
    for (const TCase& Case : Cases) {
        const TTimeStamp Moved = AddToTimeStamp(Case.From, Case.Ms);
        EXPECT_EQ(Moved.Time, Case.To.Time) << Case.From.Time << " + " << Case.Ms;
        EXPECT_EQ(Moved.Date, Case.To.Date) << Case.From.Time << " + " << Case.Ms;
    }
}

// ---- Spoken positions and gaps ----

TEST_F(RaceCommandsTest, CallPosSaysEachPlaceWithTheLapsAndTimeOfItsCar)
{
    Start();
    TPreferences& P = *RacePreferences;
    // 'L' takes the laps and time really driven. With two places asked for, the text must hold two
    // lines and no more.
    P.AutoCallRacePosnUsing = QLatin1Char('L');
    P.AutoCallRacePositionsNo = 2;
    Place(2, 1, 5);
    Place(4, 2, 4);
    // This pause is markup that belongs to the call and must stay unescaped, in contrast to markup
    // that comes in with a name.
    const QString End = QStringLiteral(",<silence msec=\"1200\"/> ");
    // Rebuilds the words for one place: position, name, laps and time, each with its exact
    // separators. Car 2 in first place has 5 laps in 102000 ms, car 4 in second has 4 laps in
    // 84000 ms.
    const auto Line = [&P, &End](int Position, const QString& Name, int Laps, int64_t Time) {
        QString Duration;
        FormatDuration(Time, QLatin1Char('U'), Duration);
        return P.WavCarPositions.SpeechText.GetValue(Position) + QStringLiteral(",, ") + Name + QStringLiteral(", ")
               + QString::number(Laps) + QLatin1Char(' ') + P.WavLaps.SpeechText + QStringLiteral(", ") + Duration + End;
    };
    const QString Expected = P.WavPositionsInRace.SpeechText + QStringLiteral(", ") + Line(1, "Carl Dunn", 5, 102000)
                             + Line(2, "Gina Hart", 4, 84000);
    EXPECT_EQ(PositionsCallText(P, *CurrentRunRace), Expected);

    RunRaceForm->CallPlacesToolButtonClick();
    EXPECT_TRUE(SpokenHolds(Expected));

    // A name that holds markup is said, not obeyed.
    const QString Tag = QStringLiteral("<silence msec=\"9999\"/>");
    Cars().Name.SetValue(2, QStringLiteral("A") + Tag);
    const QString Text = PositionsCallText(P, *CurrentRunRace);
    EXPECT_TRUE(Text.contains(QStringLiteral(",, ") + EscapeSpeechText(QStringLiteral("A") + Tag)));
    EXPECT_FALSE(Text.contains(Tag));
}

TEST_F(RaceCommandsTest, CallPosTakesTheEstimateOrNothingByTheSetting)
{
    Start();
    TPreferences& P = *RacePreferences;
    P.AutoCallRacePositionsNo = 1;
    Place(3, 1, 6);
    // The 9 estimated laps differ from the 6 driven, so a text made from the wrong source cannot
    // match.
    Cars().EstimateLaps.SetValue(3, 9);
    Cars().EstimateTime.SetValue(3, 305000);
    // The estimate of 305000 lies 5000 ms past this race time. 'E' says those 5 seconds over, 'P'
    // says the whole 305000, and 'N' says neither laps nor time.
    CurrentRaceTime = 300000;
    const QString Head = P.WavPositionsInRace.SpeechText + QStringLiteral(", ") + P.WavCarPositions.SpeechText.GetValue(1)
                         + QStringLiteral(",, Eve Ford");
    const QString Laps = QStringLiteral(", 9 ") + P.WavLaps.SpeechText + QStringLiteral(", ");
    const QString End = QStringLiteral(",<silence msec=\"1200\"/> ");
    QString Over;
    FormatDuration(5000, QLatin1Char('W'), Over);
    QString Whole;
    FormatDuration(305000, QLatin1Char('W'), Whole);
    struct TCase {
        QChar Using;
        QString Expected;
    };
    const TCase Cases[] = {
        {QLatin1Char('E'), Head + Laps + Over + QLatin1Char(' ') + P.WavSeconds.SpeechText + End},
        {QLatin1Char('P'), Head + Laps + Whole + End},
        {QLatin1Char('N'), Head + End},
    };
    for (const TCase& Case : Cases) {
        P.AutoCallRacePosnUsing = Case.Using;
        EXPECT_EQ(PositionsCallText(P, *CurrentRunRace), Case.Expected) << Case.Using.toLatin1();
    }
    // No estimate yet: the place and the name only.
    Cars().EstimateLaps.SetValue(3, 0);
    P.AutoCallRacePosnUsing = QLatin1Char('P');
    // The setting still asks for the estimate, but zero laps means there is none to say, and the
    // line shrinks to the same text as 'N'.
    EXPECT_EQ(PositionsCallText(P, *CurrentRunRace), Head + End);
}

TEST_F(RaceCommandsTest, NoPositionsOrGapsAreCalledInSuperPoleNorPositionsInStaggeredHeatsWhenBarred)
{
    Start();
    TPreferences& P = *RacePreferences;
    Place(1, 1, 3);
    // The index is the place: entry 2 is the gap of second place and entry 3 that of third.
    // Entries 0 and 1 are fillers, as the leader has no gap.
    const QStringList Gaps = {QString(), QString(), QStringLiteral("1.5 seconds"), QString()};
    // Both texts must have something to say first, or their being empty below would prove nothing
    // about super pole.
    ASSERT_FALSE(PositionsCallText(P, *CurrentRunRace).isEmpty());
    ASSERT_FALSE(GapsCallText(P, Gaps, *CurrentRunRace).isEmpty());

    CurrentRunRace->SuperPole = true;
    EXPECT_TRUE(PositionsCallText(P, *CurrentRunRace).isEmpty());
    EXPECT_TRUE(GapsCallText(P, Gaps, *CurrentRunRace).isEmpty());
    // Switched off again before the staggered checks, since super pole alone would silence the
    // call.
    CurrentRunRace->SuperPole = false;

    P.NeverCallPosnsUnderStagd = true;
    RaceStartMethod = QLatin1Char('S');
    // The start method is held both in the global and in the running race, and the test keeps the
    // two the same.
    CurrentRunRace->StMth = RaceStartMethod;
    ClearSpoken();
    // Round 1 is a heat, where the setting bars the call. Rounds above NumberOfHeatRounds are
    // finals and are called even with a staggered start.
    CurrentRunRace->RndNo = 1;
    EXPECT_TRUE(PositionsCallText(P, *CurrentRunRace).isEmpty());
    // The button goes the same way as the text function: a barred call speaks nothing at all.
    RunRaceForm->CallPlacesToolButtonClick();
    EXPECT_TRUE(Spoken().isEmpty());
    // A final, or a start that is not staggered, is called.
    CurrentRunRace->RndNo = uint8_t(NumberOfHeatRounds + 1);
    EXPECT_FALSE(PositionsCallText(P, *CurrentRunRace).isEmpty());
    CurrentRunRace->RndNo = 1;
    RaceStartMethod = QLatin1Char('G');
    CurrentRunRace->StMth = RaceStartMethod;
    EXPECT_FALSE(PositionsCallText(P, *CurrentRunRace).isEmpty());
}

TEST_F(RaceCommandsTest, CallGapsSaysTheGapsOfSecondAndThirdPlace)
{
    Start();
    const TPreferences& P = *RacePreferences;
    const auto Item = [&P](int n) { return P.WavCarPositions.SpeechText.GetValue(n); };
    // The opening words belong to the part for second place, which ends in a comma so that the
    // third can follow.
    const QString Second = P.WavCallGaps.SpeechText + QStringLiteral(", ") + Item(1) + QStringLiteral(" to ") + Item(2)
                           + QStringLiteral(", 1.5 seconds, ");
    // Without a gap for second place this part stands alone, and so has no opening words.
    const QString Third = Item(2) + QStringLiteral(" to ") + Item(3) + QStringLiteral(", 1 lap");
    struct TCase {
        QString Gap2;
        QString Gap3;
        QString Expected;
    };
    const TCase Cases[] = {
        {QStringLiteral("1.5 seconds"), QStringLiteral("1 lap"), Second + Third},
        {QStringLiteral("1.5 seconds"), QString(), Second},
        {QString(), QStringLiteral("1 lap"), Third},
        {QString(), QString(), QString()},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(GapsCallText(P, {QString(), QString(), Case.Gap2, Case.Gap3}, *CurrentRunRace), Case.Expected);

    // The button takes its gaps from RaceArrays, not from a list passed in, so the texts are put
    // there by place number.
    RaceArrays->GapTexts.SetValue(2, QStringLiteral("1.5 seconds"));
    RaceArrays->GapTexts.SetValue(3, QStringLiteral("1 lap"));
    RunRaceForm->CallGapsToolButtonClick();
    EXPECT_TRUE(SpokenHolds(Second + Third));
}

TEST_F(RaceCommandsTest, AutoMakesThePositionsCallDueNow)
{
    Start();
    // The call was due at 90000; the button brings it forward to the elapsed time of 73000, so
    // that the next check of the race time finds it due.
    CurrentRunRace->RaceElap = 73000;
    RaceRun.NextPositionsCallAt = 90000;
    RunRaceForm->ToggleAutoToolButtonClick();
    EXPECT_EQ(RaceRun.NextPositionsCallAt, 73000);
}

// ---- Rental karts ----

TEST_F(RaceCommandsTest, NewKartInputIsRefusedWithTheFirstFault)
{
    Start(QLatin1Char('P'));
    struct TCase {
        QString Minutes;
        QString Kart;
        QString Error;
    };
    // A kart number is seven digits, a dash and one digit. Length and the place of the dash are
    // checked before the digits: "12345678-" is a format error although it has nine characters,
    // and "1234567-x" a digits error. The row with "-5" has both inputs wrong and shows that the
    // minutes are checked first.
    const TCase Cases[] = {
        {QStringLiteral("10"), QStringLiteral("12345678"), KartNumberFormatError},
        {QStringLiteral("10"), QStringLiteral("1234567-12"), KartNumberFormatError},
        {QStringLiteral("10"), QStringLiteral("12345678-"), KartNumberFormatError},
        {QStringLiteral("10"), QStringLiteral("123a567-1"), KartNumberDigitsError},
        {QStringLiteral("10"), QStringLiteral("1234567-x"), KartNumberDigitsError},
        {QStringLiteral("10a"), QStringLiteral("1234567-1"), PurchasedTimeFormatError},
        {QString(), QStringLiteral("1234567-1"), PurchasedTimeFormatError},
        {QStringLiteral("-5"), QStringLiteral("12345678"), PurchasedTimeFormatError},
        {QStringLiteral("10"), QStringLiteral("1234567-1"), QString()},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(NewKartInputError({QStringLiteral("Bob"), Case.Minutes, Case.Kart}), Case.Error) << Case.Kart.toStdString();

    // Takes the eight faulty rows and stops before the ninth, which is valid and would add a kart.
    // A refusal returns 0, shows one error and leaves the cars and classes untouched.
    for (int Row = 0; Row < 8; ++Row)
        EXPECT_EQ(AddNewKart({QStringLiteral("Bob"), Cases[Row].Minutes, Cases[Row].Kart}), 0);
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 8);
    EXPECT_EQ(Dialogs.Texts().at(0), KartNumberFormatError);
    EXPECT_EQ(Dialogs.Texts().at(3), KartNumberDigitsError);
    EXPECT_EQ(Dialogs.Texts().at(5), PurchasedTimeFormatError);
    EXPECT_TRUE(RaceArrays->PracticeClasses.isEmpty());
    for (int Car = 1; Car <= 6; ++Car)
        EXPECT_NE(Cars().Name.GetValue(Car), QStringLiteral("Bob"));
}

// "+Prac" on the setup screen: the entry becomes the next car of the open practice, which the race
// screen makes room for and draws.
TEST_F(RaceCommandsTest, AnEntryAddedToTheOpenPracticeIsTheNextCarAndIsDrawn)
{
    Start(QLatin1Char('P'));
    // Connects the setup screen's services to the meeting layer for this test, so that its button
    // acts on the open practice.
    const TScopedSeam<TMeetingSetupServices*> Services(MeetingSetupServices, MeetingLayerSetupServices());
    // Six cars already out on the track.
    for (int Car = 1; Car <= 6; ++Car)
        Cars().Name.SetValue(Car, SixDrivers()[Car - 1]);
    RaceEntries->Name.SetValue(2, 1, QStringLiteral("Zed Added"));
    RaceEntries->AMBrc.SetValue(2, 1, 7654321);
    TtvStringGrid* Grid = TRunRaceFormTestAccess(RunRaceForm.data()).RunRaceStringGrid();
    // A car takes two grid rows below one heading row, so seven cars need 2 * 7 + 1 = 15. Fewer
    // than that now means the command itself has to make room.
    ASSERT_LT(Grid->RowCount(), 2 * 7 + 1) << "the grid had room for six cars only";
    // The setup screen's "+Prac" on the highlighted entry.
    ShowMeetingsScreen(false, false);
    ASSERT_NE(SetupMeetingsForm, nullptr);
    // The highlighted entry is set again before each click, as the button works on race 2, driver
    // 1 from these globals. An ASSERT in here leaves only the lambda.
    const auto ClickAddToPractice = [] {
        ScreenRaceNumber = 2;
        ScreenDriverNumber = 1;
        auto* Button = SetupMeetingsForm->findChild<QPushButton*>(QStringLiteral("AddToPracticeButton"));
        ASSERT_NE(Button, nullptr);
        EXPECT_EQ(Button->text(), QStringLiteral("+Prac"));
        QTest::mouseClick(Button, Qt::LeftButton);
    };
    // In his class's window at once, before any lap of his.
    const auto ShownInItsClass = [] {
        // Searches the name column of each class window, starting at row 1 to pass over the
        // heading.
        for (int Class = 0; Class < RunRaceForm->PracticeClassWindowCount(); ++Class)
            if (TtvStringGrid* Listed = RunRaceForm->PracticeClassGrid(Class))
                for (int Row = 1; Row < Listed->RowCount(); ++Row)
                    if (Listed->Cells(1, Row) == QStringLiteral("Zed Added"))
                        return true;
        return false;
    };
    // The same entry is added twice, first as car 7 and then as car 8, so the driver is not looked
    // up and reused.
    for (int Added = 7; Added <= 8; ++Added) {
        SCOPED_TRACE(Added);
        ClickAddToPractice();
        EXPECT_TRUE(ShownInItsClass());
        EXPECT_EQ(Cars().Name.GetLength(), Added) << "the same driver again gets a car of its own";
        EXPECT_EQ(Cars().Name.GetValue(Added), QStringLiteral("Zed Added"));
        EXPECT_EQ(Cars().AMBrc.GetValue(Added), 7654321);
        EXPECT_EQ(Cars().CarWithDriver.GetValue(Added), QLatin1Char('T'));
        ASSERT_GE(Grid->RowCount(), 2 * Added + 1);
        // Car 7 has rows 13 and 14, car 8 rows 15 and 16. The name may stand in either of the two.
        EXPECT_TRUE(Grid->Rows(2 * Added - 1).contains(QStringLiteral("Zed Added")) ||
                    Grid->Rows(2 * Added).contains(QStringLiteral("Zed Added")));
    }
    // The setup window was opened here and is not closed by the fixture, so the test removes it
    // before the next one runs.
    delete SetupMeetingsForm.data();
}

TEST_F(RaceCommandsTest, ANewKartTakesTheFirstFreeOrFinishedPlaceAndOneRentalClass)
{
    Start(QLatin1Char('P'));
    // Cars 1 and 2 are running and 3 to 6 are free, which makes 3 the first place a new kart can
    // take.
    for (int Car = 1; Car <= 6; ++Car)
        Cars().CarWithDriver.SetValue(Car, Car <= 2 ? QLatin1Char('T') : QLatin1Char(' '));

    // A name of blanks counts as no name and is replaced by VisitorName. The number is split at
    // the dash into transponder 1234567 and car id 2.
    const int Car = AddNewKart({QStringLiteral("  "), QStringLiteral("15"), QStringLiteral("1234567-2")});
    ASSERT_EQ(Car, 3);
    EXPECT_EQ(Cars().Name.GetValue(3), VisitorName);
    EXPECT_EQ(Cars().CarWithDriver.GetValue(3), QLatin1Char('T'));
    EXPECT_EQ(Cars().AMBrc.GetValue(3), 1234567);
    EXPECT_EQ(Cars().AMBrcCarId.GetValue(3), 2);
    EXPECT_EQ(Cars().PracticeClass.GetValue(3), GoKartRentalClass);
    EXPECT_EQ(Cars().PracticeDurationGoKart.GetValue(3), 15);
    EXPECT_EQ(Cars().StartTcar.GetValue(3), -1000);
    EXPECT_EQ(Cars().LapsDone.GetValue(3), RaceRun.LapsStart);
    EXPECT_EQ(Cars().FinalTime.GetValue(3), 999999);
    EXPECT_EQ(Cars().Finished.GetValue(3), QLatin1Char(' '));
    EXPECT_TRUE(RaceArrays->PracticeCarIdentified.GetValue(3));
    EXPECT_EQ(RaceArrays->PracticeClasses, QStringList({GoKartRentalClass}));
    ASSERT_EQ(RunRaceForm->PracticeClassWindowCount(), 1);
    EXPECT_EQ(RunRaceForm->PracticeClassHeading(0), GoKartRentalClass);

    // A finished kart's place is used again; the class and its window stay one.
    Cars().Finished.SetValue(2, QLatin1Char('O'));
    // Places 4 to 6 are still free, but the finished kart in place 2 comes before them, so the
    // search takes the lowest usable place and does not prefer an unused one.
    EXPECT_EQ(AddNewKart({QStringLiteral("Dan"), QStringLiteral("5"), QStringLiteral("7654321-1")}), 2);
    EXPECT_EQ(Cars().Name.GetValue(2), QStringLiteral("Dan"));
    EXPECT_EQ(Cars().Finished.GetValue(2), QLatin1Char(' '));
    EXPECT_EQ(RaceArrays->PracticeClasses.size(), 1);
    EXPECT_EQ(RunRaceForm->PracticeClassWindowCount(), 1);
}

TEST_F(RaceCommandsTest, ANewKartIsRefusedWhenEveryPlaceHoldsARunningKart)
{
    Start(QLatin1Char('P'));
    // A place is usable when it has no driver or its kart has finished. Both are ruled out here
    // for all six.
    for (int Car = 1; Car <= 6; ++Car) {
        Cars().CarWithDriver.SetValue(Car, QLatin1Char('T'));
        Cars().Finished.SetValue(Car, QLatin1Char(' '));
    }
    EXPECT_EQ(AddNewKart({QStringLiteral("Eve"), QStringLiteral("5"), QStringLiteral("7654321-1")}), 0);
    EXPECT_EQ(Dialogs.Texts(), QStringList({AllKartPlacesInUseError}));
    // The table is not made longer for a rental kart; car 7 stays empty after the refusal, whereas
    // an entry added from the setup screen does get a new car.
    EXPECT_EQ(Cars().Name.GetValue(7), QString());
    EXPECT_EQ(Cars().CarWithDriver.GetValue(7), QLatin1Char(' '));
    EXPECT_TRUE(RaceArrays->PracticeClasses.isEmpty());
}

TEST_F(RaceCommandsTest, TheNewKartDialogMovesOnWithEnterAndAddsTheKart)
{
    Start(QLatin1Char('P'));
    for (int Car = 1; Car <= 6; ++Car)
        Cars().CarWithDriver.SetValue(Car, QLatin1Char(' '));
    bool Seen = false;
    // Queued before the button is clicked, because NewKartToolButtonClick stays in the dialog's
    // loop until the dialog is closed.
    OnShownWindow<TNewKartForm>(Seen, [](TNewKartForm* Form) {
        // The focus checks and the key presses need an active window, and offscreen nothing else
        // makes the dialog one.
        QApplication::setActiveWindow(Form);
        auto* Name = Form->findChild<QLineEdit*>(QStringLiteral("DriverNameEdit"));
        EXPECT_TRUE(Name->hasFocus());
        // As a scanner sends it: each field ended by Enter, the last one pressing OK.
        for (const QString& Field : {QStringLiteral("Fay Gold"), QStringLiteral("20"), QStringLiteral("2345678-3")}) {
            // The focused field is asked for anew each round, since Enter has moved it on. The
            // third Enter presses OK and ends the dialog.
            QWidget* Focused = QApplication::focusWidget();
            QTest::keyClicks(Focused, Field);
            QTest::keyClick(Focused, Qt::Key_Return);
        }
    });
    RunRaceForm->NewKartToolButtonClick();
    EXPECT_TRUE(Seen);
    EXPECT_EQ(Cars().Name.GetValue(1), QStringLiteral("Fay Gold"));
    EXPECT_EQ(Cars().PracticeDurationGoKart.GetValue(1), 20);
    EXPECT_EQ(Cars().AMBrc.GetValue(1), 2345678);
    EXPECT_EQ(Cars().AMBrcCarId.GetValue(1), 3);
    EXPECT_TRUE(Dialogs.Texts().isEmpty());
}

TEST_F(RaceCommandsTest, TheNewKartDialogKeepsWhatWasTypedWhenItRefusesAFormat)
{
    Start(QLatin1Char('P'));
    for (int Car = 1; Car <= 6; ++Car)
        Cars().CarWithDriver.SetValue(Car, QLatin1Char(' '));
    bool Seen = false;
    QStringList AfterRefusal;
    // What the fields hold is read while the dialog is open and compared after it has closed, when
    // the form may no longer be there.
    OnShownWindow<TNewKartForm>(Seen, [&AfterRefusal](TNewKartForm* Form) {
        QApplication::setActiveWindow(Form);
        // The scan lost its dash.
        for (const QString& Field : {QStringLiteral("Pat Alpha"), QStringLiteral("3"), QStringLiteral("00040011")}) {
            QWidget* Focused = QApplication::focusWidget();
            QTest::keyClicks(Focused, Field);
            QTest::keyClick(Focused, Qt::Key_Return);
        }
        for (const char* Name : {"DriverNameEdit", "PurchasedTimeEdit", "KartNumberEdit"})
            AfterRefusal << Form->findChild<QLineEdit*>(QString::fromLatin1(Name))->text();
        EXPECT_TRUE(Form->isVisible());
        // Scanned again: the number replaces the wrong one, the rest stays.
        auto* Kart = Form->findChild<QLineEdit*>(QStringLiteral("KartNumberEdit"));
        EXPECT_TRUE(Kart->hasFocus());
        // Typing without clearing the field first works only if the refused number is selected;
        // otherwise the new digits would be added to the old ones and be refused again.
        QTest::keyClicks(Kart, QStringLiteral("0004001-1"));
        QTest::keyClick(Kart, Qt::Key_Return);
    });
    RunRaceForm->NewKartToolButtonClick();
    EXPECT_TRUE(Seen);
    // Exactly one error is expected, so the second scan went through without another.
    EXPECT_EQ(Dialogs.Texts(), QStringList({KartNumberFormatError}));
    EXPECT_EQ(AfterRefusal, QStringList({"Pat Alpha", "3", "00040011"}));
    EXPECT_EQ(Cars().Name.GetValue(1), QStringLiteral("Pat Alpha"));
    EXPECT_EQ(Cars().PracticeDurationGoKart.GetValue(1), 3);
    // The transponder is stored as a number, so the leading zeros of "0004001" are gone.
    EXPECT_EQ(Cars().AMBrc.GetValue(1), 4001);
    EXPECT_EQ(Cars().AMBrcCarId.GetValue(1), 1);
}

// The serial decoder's cable out: the race window says so over the race grid, large, white on red,
// while it lasts.
TEST_F(RaceCommandsTest, ALostDecoderIsShownOverTheRaceGridWhileItLasts)
{
    Start();
    auto* Alarm = RunRaceForm->findChild<QLabel*>(QStringLiteral("AlarmLabel"));
    ASSERT_TRUE(Alarm);
    // isHidden is asked, not isVisible: the race window itself is not shown in this test, and a
    // child of an unshown window does not count as visible whatever its own state.
    EXPECT_TRUE(Alarm->isHidden());
    // The flag alone changes nothing on the screen. The window's tick reads it and shows or hides
    // the label, so each change is followed by a tick.
    SerialDecoderLost = true;
    RunRaceForm->RunRaceTimerTimer();
    EXPECT_FALSE(Alarm->isHidden());
    EXPECT_EQ(Alarm->text(), DecoderLostPanelText);
    EXPECT_TRUE(Alarm->styleSheet().contains(ProgramColour::Alarm.name())) << Alarm->styleSheet().toStdString();
    EXPECT_TRUE(Alarm->styleSheet().contains(ProgramColour::AlarmText.name()));
    SerialDecoderLost = false;
    RunRaceForm->RunRaceTimerTimer();
    EXPECT_TRUE(Alarm->isHidden());
}

// ---- Missed transponders ----

class AllocateTest : public RaceCommandsTest {
protected:
    // A race with one missed transponder that passed three times.
    void StartWithMissed(QChar StartMethod)
    {
        // The start method is set after Start, and tests choose it because it decides whether the
        // passings are counted from the car's own start or from the race start.
        Start();
        RaceStartMethod = StartMethod;
        RaceArrays->MissedTransponders = {QStringLiteral("7654321-1")};
        const int32_t Times[] = {5000, 25000, 45000};
        // The list of transponders counts from 0 but the tables of times and counts count from 1:
        // entry 0 of the list has its times in row 1. The count of 3 below must agree with the
        // times filled in.
        for (int n = 1; n <= 3; ++n)
            RaceArrays->MissedTransponderTimes.SetValue(1, n, Times[n - 1]);
        RaceArrays->MissedTransponderCounts.SetValue(1, 3);
    }
};

TEST_F(AllocateTest, AMissedTransponderBringsItsPassingsToTheDriver)
{
    StartWithMissed(QLatin1Char('S'));
    // The car was put on its way without a passing of its own. The allocation has to undo this,
    // clearing the flag and replacing the start time by the first real passing.
    Cars().ForceStarted.SetValue(2, true);
    Cars().StartTcar.SetValue(2, -1000);
    QStringList Offered;
    // Stands in for the modal dialog: it checks what is offered, writes the choice to the two
    // reference arguments and returns true as OK would. Choices count from 0, so driver 1 is car
    // 2.
    const TScopedSeam<TAllocateDialogRoutine> Ask(
        AllocateDialog, [&Offered](const QStringList& Transponders, int Selected, const QStringList& Drivers, int& Transponder,
                                   int& Driver) {
            EXPECT_EQ(Transponders, QStringList({QStringLiteral("7654321-1")}));
            EXPECT_EQ(Selected, 0);
            Offered = Drivers;
            Transponder = 0;
            Driver = 1;
            return true;
        });
    RunRaceForm->AllocateMissingLabelClick();

    EXPECT_EQ(Offered.size(), 6);
    EXPECT_EQ(Offered.at(0), QStringLiteral("Alice Brown"));
    EXPECT_EQ(Cars().AMBrc.GetValue(2), 7654321);
    EXPECT_EQ(Cars().AMBrcCarId.GetValue(2), 1);
    EXPECT_EQ(RaceArrays->AllocatedTransponders, QStringList({QStringLiteral("7654321-1")}));
    // Timed from its own start: the first passing.
    EXPECT_EQ(Cars().RaceTimes.GetValue(2, 0), 0);
    EXPECT_EQ(Cars().RaceTimes.GetValue(2, 1), 20000);
    EXPECT_EQ(Cars().RaceTimes.GetValue(2, 2), 40000);
    EXPECT_EQ(Cars().LapsDone.GetValue(2), RaceRun.LapsStart + 3);
    EXPECT_EQ(Cars().FinalTime.GetValue(2), 40000);
    EXPECT_EQ(Cars().StartTcar.GetValue(2), 5000);
    EXPECT_FALSE(Cars().ForceStarted.GetValue(2));
    EXPECT_TRUE(Dialogs.Texts().isEmpty());
}

TEST_F(AllocateTest, UnderAHeadsUpStartTheTimesStayAsTheyPassed)
{
    StartWithMissed(QLatin1Char('G'));
    Cars().StartTcar.SetValue(4, 0);
    // Driver index 3 is car 4. All cars share one start here, so nothing is taken off and the
    // start time stays 0.
    ASSERT_TRUE(AllocateMissedTransponder(0, 3));
    EXPECT_EQ(Cars().RaceTimes.GetValue(4, 0), 5000);
    EXPECT_EQ(Cars().RaceTimes.GetValue(4, 2), 45000);
    EXPECT_EQ(Cars().FinalTime.GetValue(4), 45000);
    EXPECT_EQ(Cars().StartTcar.GetValue(4), 0);
}

TEST_F(AllocateTest, ADriverWithLapsIsOnlyGivenTheTransponderWhenTheOperatorAgrees)
{
    StartWithMissed(QLatin1Char('G'));
    Place(3, 1, 2);
    // Brackets mark a driver who has laps already, so the operator sees it before choosing; the
    // others stand without.
    const QStringList Drivers = AllocationDriverList();
    EXPECT_EQ(Drivers.at(2), QStringLiteral("(Eve Ford)"));
    EXPECT_EQ(Drivers.at(3), QStringLiteral("Gina Hart"));

    // The answers are used in the order in which they are scripted. No must leave the transponder
    // at 0, and the same choice with Yes then goes through.
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Driver: Eve Ford has recorded laps - proceed?"));
    EXPECT_FALSE(AllocateMissedTransponder(0, 2));
    EXPECT_EQ(Dialogs.Requests().at(0).Caption, DriverHasLapsCaption);
    EXPECT_EQ(Cars().AMBrc.GetValue(3), 0);
    Dialogs.Answer(TDialogAnswer::Yes());
    EXPECT_TRUE(AllocateMissedTransponder(0, 2));
    EXPECT_EQ(Cars().AMBrc.GetValue(3), 7654321);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('\n')).toStdString();
}

TEST_F(AllocateTest, NothingIsAllocatedWithoutBothChoicesOrOnceTheRaceHasEnded)
{
    StartWithMissed(QLatin1Char('G'));
    // An index of -1 stands for no choice. Either one of the two is enough to refuse, and each
    // refusal shows the same text.
    EXPECT_FALSE(AllocateMissedTransponder(-1, 1));
    EXPECT_FALSE(AllocateMissedTransponder(0, -1));
    EXPECT_EQ(Dialogs.Texts(), QStringList({AllocateNothingChosenText, AllocateNothingChosenText}));

    // The race closes while the question stands.
    Place(2, 1, 1);
    {
        // The car's recorded laps make the question appear, and the responder ends the race before
        // it answers Yes. The state must therefore be looked at again after the question, not just
        // before it. The block takes the responder away again at its end.
        const TScopedSeam<TDialogResponder> Closing(DialogResponder, [](const TDialogRequest&) {
            RaceRunningState = RUNNING_RACE_FINISHED;
            return TDialogAnswer::Yes();
        });
        EXPECT_FALSE(AllocateMissedTransponder(0, 1));
    }
    EXPECT_EQ(Cars().AMBrc.GetValue(2), 0);
    EXPECT_TRUE(RaceArrays->AllocatedTransponders.isEmpty());

    // Nor is the dialog shown then.
    bool Asked = false;
    // The race is still marked as finished by the responder above, so the click has to stop before
    // it reaches the dialog.
    const TScopedSeam<TAllocateDialogRoutine> Ask(AllocateDialog,
                                                  [&Asked](const QStringList&, int, const QStringList&, int&, int&) {
                                                      Asked = true;
                                                      return true;
                                                  });
    RunRaceForm->AllocateMissingLabelClick();
    EXPECT_FALSE(Asked);
}

TEST_F(AllocateTest, AnEnduroTeamDriverIsChosenByCarAndPlaceInTheTeam)
{
    MakeEnduro(2, QStringLiteral("Driver %2 of %1"));
    StartWithMissed(QLatin1Char('G'));
    ASSERT_EQ(CurrentRunRace->Drivers.size(), 3u);
    // Driver 1 of car 2 has laps, which puts brackets round the name in the list and gives the
    // car's total something to add to.
    Team(1).LapsDone.SetValue(2, 4);
    // Driver 2 of car 2 has neither name nor a racing car. The list must still offer the place,
    // described by team and number, and the allocation has to make it a running driver.
    Team(2).Name.SetValue(2, QString());
    Team(2).CarWithDriver.SetValue(2, QLatin1Char('F'));
    const QStringList Drivers = AllocationDriverList();
    // Six cars with two drivers each, listed car by car. Car 2's drivers are therefore at indexes
    // 2 and 3.
    ASSERT_EQ(Drivers.size(), 12);
    EXPECT_EQ(Drivers.at(2), QStringLiteral("(Driver 1 of 2)"));
    EXPECT_EQ(Drivers.at(3), QStringLiteral("Team: Carl Dunn Driver: 2"));

    // Car 2's second driver: row 3.
    ASSERT_TRUE(AllocateMissedTransponder(0, 3));
    EXPECT_EQ(Team(2).AMBrc.GetValue(2), 7654321);
    EXPECT_EQ(Team(2).Name.GetValue(2), QStringLiteral("Team: Driver 2"));
    EXPECT_EQ(Team(2).CarWithDriver.GetValue(2), QLatin1Char('T'));
    // The team driver's own count is -1 + 3 = 2, and the car's total is the sum over the team, 4 +
    // 2 = 6. The transponder stays with the driver and is not written to the car's row.
    EXPECT_EQ(Team(2).LapsDone.GetValue(2), 2);
    EXPECT_EQ(Cars().LapsDone.GetValue(2), 4 + 2);
    EXPECT_EQ(Cars().AMBrc.GetValue(2), 0);
}

TEST_F(AllocateTest, TheAllocationDialogOffersBothListsAndGivesTheChoice)
{
    StartWithMissed(QLatin1Char('G'));
    bool Seen = false;
    // The lambda posts itself again every 10 ms until both lists are on the screen. It has to be a
    // named std::function to refer to itself, and it must live until the dialog is done.
    std::function<void()> Drive = [&] {
        QListWidget* Transponders = AllocationMissedList();
        QListWidget* Drivers = AllocationDriversList();
        if (!Transponders || !Drivers || !Transponders->isVisible()) {
            QTimer::singleShot(10, Drive);
            return;
        }
        Seen = true;
        auto* Dialog = qobject_cast<TCustomDialogForm*>(Transponders->window());
        ASSERT_NE(Dialog, nullptr);
        EXPECT_EQ(Dialog->windowTitle(), AllocateCaption);
        EXPECT_EQ(Transponders->count(), 1);
        // The missed transponder is chosen beforehand, but no driver is, so the operator cannot
        // give it to someone by pressing OK at once.
        EXPECT_EQ(Transponders->currentRow(), 0);
        EXPECT_EQ(Drivers->count(), 6);
        EXPECT_EQ(Drivers->currentRow(), -1);
        // Row 4 of the list is car 5. Pressing OK then ends the modal loop, and the click on the
        // label returns.
        Drivers->setCurrentRow(4);
        Dialog->OKButton->click();
    };
    QTimer::singleShot(0, Drive);
    RunRaceForm->AllocateMissingLabelClick();
    EXPECT_TRUE(Seen);
    EXPECT_EQ(Cars().AMBrc.GetValue(5), 7654321);
    EXPECT_EQ(Cars().LapsDone.GetValue(5), 2);
}

// ---- The screen's other controls ----

TEST_F(RaceCommandsTest, TheRacePreferencesBoxOpensThePageOfTheEntryChosen)
{
    Start();
    QStringList Opened;
    const TScopedSeam<TRacePreferencesPageOpener> Opener(RacePreferencesPageOpener,
                                                         [&Opened](const QString& Page) { Opened.append(Page); });
    // With multiple monitors off the entry is shown with its own caption, and choosing it opens no
    // page and does not mark a window as opened.
    RacePreferences->OptionsMultipleMonitors = false;
    RunRaceForm->ChangeRacePreferencesPanelClick();
    EXPECT_TRUE(RunRaceForm->RacePreferencesBoxShown());
    EXPECT_EQ(RacePreferencesEntryCaption(MultipleMonitorsEntry), MultipleMonitorsOffCaption);
    RunRaceForm->RacePreferencesBoxEntryClick(MultipleMonitorsEntry);
    EXPECT_TRUE(Opened.isEmpty());
    EXPECT_FALSE(RaceRun.RacePreferencesWindowOpened);

    RunRaceForm->ChangeRacePreferencesPanelClick();
    RunRaceForm->RacePreferencesBoxEntryClick(2);
    EXPECT_FALSE(RunRaceForm->RacePreferencesBoxShown());
    EXPECT_EQ(Opened, QStringList({QStringLiteral("Running & Finish")}));
    EXPECT_TRUE(RaceRun.RacePreferencesWindowOpened);

    RacePreferences->OptionsMultipleMonitors = true;
    EXPECT_EQ(RacePreferencesEntryCaption(MultipleMonitorsEntry), QStringLiteral("Multiple monitor settings"));
    OpenRacePreferencesEntry(MultipleMonitorsEntry);
    EXPECT_EQ(Opened.last(), QStringLiteral("Multiple Monitors"));

    RunRaceForm->ChangeRacePreferencesPanelClick();
    RunRaceForm->RacePreferencesBoxCloseClick();
    EXPECT_FALSE(RunRaceForm->RacePreferencesBoxShown());
    // Closing the box opens nothing: the two pages are those of entry 2 and of the monitors.
    EXPECT_EQ(Opened.size(), 2);

    int Colours = 0;
    const TScopedSeam<std::function<void()>> Colour(RaceTransponderColourCommand, [&Colours] { ++Colours; });
    RunRaceForm->ChangeTransponderColourPanelClick();
    EXPECT_EQ(Colours, 1);
}

// The frequency list (a practice command) and the preferences window (a race command) that the
// screen opened close with it; a preferences window opened elsewhere is left alone.
TEST_F(RaceCommandsTest, ClosingTheSessionClosesTheWindowsItsScreenOpened)
{
    QStringList Opened;
    int Closed = 0;
    const TScopedSeam<TRacePreferencesPageOpener> Opener(RacePreferencesPageOpener,
                                                         [&Opened](const QString& Page) { Opened.append(Page); });
    const TScopedSeam<std::function<void()>> Closer(RacePreferencesWindowCloser, [&Closed] { ++Closed; });
    const auto ShowScreen = [] {
        RunRaceForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(RunRaceForm.data()));
        RunRaceForm->findChild<QToolBar*>(QStringLiteral("RunRaceToolBar"))->show();
    };
    const auto CloseSession = [] {
        CheckCloseRace(CLOSE_CANCELLED);
        // processEvents leaves out objects marked with deleteLater, so their deletion is sent by
        // hand. Without it the closed race form would still be there when the next session starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    };

    Start(QLatin1Char('P'));
    ShowScreen();
    auto* ToolBar = RunRaceForm->findChild<QToolBar*>(QStringLiteral("RunRaceToolBar"));
    QAction* List = RunRaceForm->findChild<QAction*>(QStringLiteral("ListAllUsedFrequenciesToolButton"));
    ASSERT_NE(List, nullptr);
    QTest::mouseClick(ToolBar->widgetForAction(List), Qt::LeftButton);
    // Guarded, because closing the session may either hide the list or delete it. The check below
    // accepts both, and deleting a null pointer does nothing.
    const QPointer<TDisplayAllFreqsForm> FrequencyList = DisplayAllFreqsForms[int(TFrequencyListSource::RaceWindow)];
    ASSERT_TRUE(FrequencyList);
    EXPECT_TRUE(FrequencyList->isVisible());
    CloseSession();
    EXPECT_FALSE(FrequencyList && FrequencyList->isVisible()) << "the frequency list is closed";
    // The closer must be left alone here, since a preferences window opened from somewhere else
    // would be closed with it.
    EXPECT_EQ(Closed, 0) << "the race screen opened no preferences window";
    delete FrequencyList.data();

    Start();
    ShowScreen();
    auto* Panel = RunRaceForm->findChild<QWidget*>(QStringLiteral("ChangeRacePreferencesPanel"));
    ASSERT_NE(Panel, nullptr);
    QTest::mouseClick(Panel, Qt::LeftButton);
    auto* Entry = RunRaceForm->findChild<QPushButton*>(QStringLiteral("RacePreferencesEntry2"));
    ASSERT_NE(Entry, nullptr);
    ASSERT_TRUE(Entry->isVisible());
    QTest::mouseClick(Entry, Qt::LeftButton);
    EXPECT_EQ(Opened.size(), 1);
    CloseSession();
    EXPECT_EQ(Closed, 1) << "the preferences window it opened is closed";
    // The mark is taken back with the window; if it stayed, the end of a later session would close
    // a window that its screen had not opened.
    EXPECT_FALSE(RaceRun.RacePreferencesWindowOpened);
}

// A car added to the practice from the setup screen shows at once in the frequency list that
// the practice screen opened.
TEST_F(RaceCommandsTest, ACarAddedToThePracticeShowsInTheFrequencyListItsScreenOpened)
{
    Start(QLatin1Char('P'));
    RunRaceForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(RunRaceForm.data()));
    auto* ToolBar = RunRaceForm->findChild<QToolBar*>(QStringLiteral("RunRaceToolBar"));
    ToolBar->show();
    QAction* List = RunRaceForm->findChild<QAction*>(QStringLiteral("ListAllUsedFrequenciesToolButton"));
    ASSERT_NE(List, nullptr);
    QTest::mouseClick(ToolBar->widgetForAction(List), Qt::LeftButton);
    const QPointer<TDisplayAllFreqsForm> FrequencyList = DisplayAllFreqsForms[int(TFrequencyListSource::RaceWindow)];
    ASSERT_TRUE(FrequencyList);
    // Joins the name column into one string, read from the grid at each call, so the same lambda
    // serves before and after the car is added.
    const auto Listed = [&FrequencyList] {
        QStringList Drivers;
        for (int Row = 0; Row < FrequencyList->DriverListStringGrid->RowCount(); ++Row)
            Drivers << FrequencyList->DriverListStringGrid->Cells(1, Row);
        return Drivers.join(QLatin1Char(','));
    };
    EXPECT_FALSE(Listed().contains(QStringLiteral("Zoe Young")));

    // The car is written straight into the tables, and ShowAddedPracticeCar is what has to bring
    // it to the open windows. It needs name, driver state and frequency in place first.
    Cars().Name.SetValue(7, QStringLiteral("Zoe Young"));
    Cars().CarWithDriver.SetValue(7, QLatin1Char('T'));
    Cars().Frequencies.SetValue(7, 1, QStringLiteral("27.145"));
    ShowAddedPracticeCar(7);
    EXPECT_TRUE(Listed().contains(QStringLiteral("Zoe Young"))) << Listed().toStdString();
    CheckCloseRace(CLOSE_CANCELLED);
    QCoreApplication::processEvents();
    delete FrequencyList.data();
}

// The right-hand panel dragged wider with the mouse comes back at that width on the next race's
// screen, read from the layout file.
TEST_F(RaceCommandsTest, TheRaceSplitterComesBackWhereTheOperatorLeftIt)
{
    // Its window is wider than the test program's own screen: it runs on one of the size the
    // program is used on, where the window stays as the test sized it.
    if (RanOnScreen(QSize(1366, 768)))
        return;
    const auto ShowScreen = [] {
        RunRaceForm->resize(1200, 700);
        RunRaceForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(RunRaceForm.data()));
        QCoreApplication::processEvents();
    };
    Start();
    ShowScreen();
    auto* Splitter = RunRaceForm->findChild<QSplitter*>(QStringLiteral("RaceSplitter"));
    ASSERT_NE(Splitter, nullptr);
    QWidget* Right = RunRaceForm->findChild<QWidget*>(QStringLiteral("RightHolderPanel"));
    ASSERT_NE(Right, nullptr);
    const int Before = Right->width();
    // Pressed on the handle, moved 120 pixels to the left with the button held, released.
    DragSplitterHandle(Splitter, 1, -120);
    const int Dragged = Right->width();
    // More than half of the 120 pixels must reach the panel. The width it really got is kept in
    // Dragged and compared after the restart, so the test does not depend on the exact figure.
    EXPECT_GT(Dragged, Before + 60) << "the drag widened the panel";
    CheckCloseRace(CLOSE_CANCELLED);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // The old form must be gone, or the second half would find the panel still at its width
    // without the layout file being read.
    ASSERT_FALSE(RunRaceForm);

    Start();
    ShowScreen();
    Right = RunRaceForm->findChild<QWidget*>(QStringLiteral("RightHolderPanel"));
    // Both screens are sized to 1200 by 700, which makes the two widths comparable.
    EXPECT_EQ(Right->width(), Dragged);
    CheckCloseRace(CLOSE_CANCELLED);
    QCoreApplication::processEvents();
}

TEST_F(RaceCommandsTest, TheWindowsCloseButtonAsksWhetherToStopTheRace)
{
    Start();
    RunRaceForm->show();
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Stop this race and prepare for Restart?"));
    // A No makes the window refuse to close: close() returns false and the form stays visible. The
    // answer being used up shows that the question was really asked.
    EXPECT_FALSE(RunRaceForm->close());
    QCoreApplication::processEvents();
    EXPECT_TRUE(RunRaceForm);
    EXPECT_TRUE(RunRaceForm->isVisible());
    EXPECT_EQ(Dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('\n')).toStdString();
}

TEST_F(RaceCommandsTest, KeysReachTheLapEntryAndTheLapShortcutsFromAnywhereOnTheScreen)
{
    Start();
    RunRaceForm->show();
    RunRaceForm->EnableKeyboard();
    QApplication::setActiveWindow(RunRaceForm.data());
    // A key typed while another control has the focus is a lap all the same.
    auto* Other = RunRaceForm->findChild<QWidget*>(QStringLiteral("MissedTranspondersStringGrid"));
    Other->setFocus();
    CurrentRunRace->RaceElap = 4000;
    // The key is sent in lower case, so the lap entry must not depend on Shift. The crossing takes
    // the car from -1 to lap 0 and stores the elapsed 4000 as its final time.
    QTest::keyClick(Other, RacePreferences->CarKey.GetValue(2).toLower().toLatin1());
    EXPECT_EQ(Cars().LapsDone.GetValue(2), 0);
    EXPECT_EQ(Cars().FinalTime.GetValue(2), 4000);

    // Ctrl and the car's digit adds a lap, Alt and Ctrl takes it back.
    Cars().LapsDone.SetValue(2, 3);
    QTest::keyClick(RunRaceForm.data(), Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(Cars().ManualLaps.GetValue(2), 1);
    QTest::keyClick(RunRaceForm.data(), Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(Cars().ManualLaps.GetValue(2), 0);
}

// The race tool bar: docked along the top with nothing saved, a pop-up floated at its saved
// place by the grid's right button once hidden, and hidden again by the first button released.
class RaceToolBarTest : public RaceCommandsTest {
protected:
    // The bar's keys in the layout file.
    void SaveBar(std::initializer_list<std::pair<const char*, QString>> Keys) const
    {
        // Call this before ShowRace, as the bar takes its place from the layout file when the race
        // screen is made.
        ASSERT_TRUE(EditLayoutFile([&Keys](TIniFile& Ini) {
            for (const auto& [Key, Value] : Keys)
                Ini.WriteString(ToolBarDataSection, QStringLiteral("RunRaceToolBar.") + QLatin1String(Key), Value);
        }));
    }
    static int Saved(const char* Key)
    {
        // The fallback of -9999 is no value a test expects, so a key that was not written cannot
        // pass for a saved one.
        return ReadLayoutInteger(ToolBarDataSection, QStringLiteral("RunRaceToolBar.") + QLatin1String(Key), -9999);
    }
    // The race started and its screen shown, as the operator sees it, wider than the test
    // program's own screen: a test that clicks on it runs on a 1366x768 one.
    void ShowRace()
    {
        // The window is sized and moved to the corner before it is shown, so that places on the
        // screen are the same in each run. The bar is enabled last, once the form is exposed.
        Start();
        RunRaceForm->resize(1000, 600);
        RunRaceForm->move(0, 0);
        RunRaceForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(RunRaceForm.data()));
        RunRaceForm->EnableToolBar();
        QCoreApplication::processEvents();
    }
    // The race screen closed and gone, as at the end of the program.
    static void CloseRace()
    {
        CheckCloseRace(CLOSE_CANCELLED);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Looked up at each call, because CloseRace followed by ShowRace gives a new form and a new
    // bar.
    static TtvToolbar* Bar() { return TRunRaceFormTestAccess(RunRaceForm.data()).RunRaceToolBar(); }
    static void RightClickTheGrid()
    {
        // The click goes to the viewport, the part of a scrolling grid that receives the mouse,
        // and not to the grid's frame.
        QWidget* Grid = TRunRaceFormTestAccess(RunRaceForm.data()).RunRaceStringGrid()->viewport();
        QTest::mouseClick(Grid, Qt::RightButton, {}, QPoint(20, 20));
    }
    static QToolButton* Button(const char* Name)
    {
        auto* Action = RunRaceForm->findChild<QAction*>(QLatin1String(Name));
        return Action ? Bar()->ButtonWidget(Action) : nullptr;
    }
};

TEST_F(RaceToolBarTest, WithNothingSavedTheBarIsDockedAlongTheTopAndStaysThere)
{
    // The race screen is wider than the test program's own screen (see ShowRace).
    if (RanOnScreen(QSize(1366, 768)))
        return;
    // A dark window style: light captions on the windows' ground.
    struct TKeptPalette {
        // The palette belongs to the whole application. A destructor puts it back even when an
        // ASSERT leaves the test early.
        const QPalette Found = QApplication::palette();
        ~TKeptPalette() { QApplication::setPalette(Found); }
    } const KeptPalette;
    QPalette Dark = KeptPalette.Found;
    Dark.setColor(QPalette::Window, QColor(0x33, 0x44, 0x55));
    Dark.setColor(QPalette::WindowText, Qt::white);
    QApplication::setPalette(Dark);
    ShowRace();
    auto* Site = RunRaceForm->findChild<TtvControlBar*>(QStringLiteral("RunRaceControlBar"));
    ASSERT_NE(Site, nullptr);
    EXPECT_EQ(Bar()->DockSite(), Site);
    EXPECT_TRUE(Bar()->isVisible());
    EXPECT_LT(Bar()->mapTo(RunRaceForm.data(), QPoint(0, 0)).y(), 80) << "along the top of the screen";
    // Every button and panel of the bar is seen whole: the control bar holds the bar, the bar
    // its buttons.
    QCoreApplication::processEvents();
    // The visible region leaves out what the parents cut off, so it is smaller than the bar when
    // the control bar does not hold it whole.
    const QRect Shown = Bar()->visibleRegion().boundingRect();
    EXPECT_EQ(Shown.size(), Bar()->size()) << "the bar is cut";
    for (QAction* Action : Bar()->actions()) {
        QWidget* Widget = Bar()->widgetForAction(Action);
        if (!Action->isVisible() || !Widget)
            continue;
        EXPECT_TRUE(Bar()->rect().contains(Widget->geometry())) << Widget->objectName().toStdString();
        EXPECT_GE(Widget->height(), Widget->sizeHint().height()) << Widget->objectName().toStdString();
        // Buttons and panels write in the bar's readable colour, not the window's light one.
        EXPECT_EQ(Widget->palette().color(QPalette::WindowText).name(), Bar()->palette().color(QPalette::WindowText).name())
            << Widget->objectName().toStdString();
    }
    // Needed beside the comparison in the loop, which would also pass if bar and buttons were all
    // white.
    EXPECT_NE(Bar()->palette().color(QPalette::WindowText), QColor(Qt::white));
    // Shown, the grid's right button leaves it where it is, and so do its buttons.
    RightClickTheGrid();
    EXPECT_EQ(Bar()->DockSite(), Site);
    ASSERT_NE(Button("CallPlacesToollButton"), nullptr);
    QTest::mouseClick(Button("CallPlacesToollButton"), Qt::LeftButton);
    EXPECT_TRUE(Bar()->isVisible()) << "only a pop-up bar hides after a button";
    CloseRace();
}

TEST_F(RaceToolBarTest, TheHiddenBarPopsUpAtItsSavedPlaceAndTheFirstButtonHidesItAgain)
{
    // The race screen is wider than the test program's own screen (see ShowRace).
    if (RanOnScreen(QSize(1366, 768)))
        return;
    SaveBar({{"Dock", QString()}, {"Floating", "1"}, {"Closed", "1"}, {"TopX", "420"}, {"TopY", "260"},
             {"BottomX", "700"}, {"BottomY", "300"}});
    ShowRace();
    // Hidden and without a floating window: the saved place is kept, but the window is made only
    // when the bar is popped up.
    EXPECT_TRUE(Bar()->isHidden()) << "the layout file keeps it hidden";
    EXPECT_EQ(Bar()->FloatingWindow(), nullptr);

    RightClickTheGrid();
    const QPointer<TtvToolDockForm> Window = Bar()->FloatingWindow();
    ASSERT_NE(Window, nullptr);
    EXPECT_TRUE(Bar()->isVisible());
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(Window->pos(), QPoint(420, 260));
    // The new state is written to the file at once, not when the screen closes.
    EXPECT_EQ(Saved("Closed"), 0);
    // A window of its own, it goes and comes back with the screen.
    RunRaceForm->HideScreen();
    EXPECT_FALSE(Window->isVisible());
    RunRaceForm->ShowScreen();
    EXPECT_TRUE(Window->isVisible());

    // A button does its command and the bar goes, its window with it.
    ClearSpoken();
    QToolButton* CallPos = Button("CallPlacesToollButton");
    ASSERT_NE(CallPos, nullptr);
    QTest::mouseClick(CallPos, Qt::LeftButton);
    EXPECT_FALSE(Spoken().isEmpty()) << "the positions were called";
    EXPECT_TRUE(Bar()->isHidden());
    EXPECT_FALSE(Window->isVisible());

    // And the right button brings it back at the same place.
    RightClickTheGrid();
    // The same window comes back, so a button hides it and does not destroy it. Only the end of
    // the race screen does, which the guarded pointer shows below.
    ASSERT_EQ(Bar()->FloatingWindow(), Window);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(Window->pos(), QPoint(420, 260));
    CloseRace();
    EXPECT_FALSE(Window) << "the floating bar goes with the race screen";
}

TEST_F(RaceToolBarTest, TheBarDraggedToAnotherPlaceFloatsThereAfterARestart)
{
    // The race screen is wider than the test program's own screen (see ShowRace).
    if (RanOnScreen(QSize(1366, 768)))
        return;
    SaveBar({{"Dock", QString()}, {"Floating", "1"}, {"Closed", "1"}, {"Dragable", "1"}, {"TopX", "420"},
             {"TopY", "260"}, {"BottomX", "700"}, {"BottomY", "300"}});
    ShowRace();
    RightClickTheGrid();
    TtvToolDockForm* Window = Bar()->FloatingWindow();
    ASSERT_NE(Window, nullptr);
    // Taken by its caption and dropped 150 to the left and 200 lower, over the race grid.
    QWidget* Caption = Window->CaptionStrip();
    // The caption is held at this point and released at the same point shifted, so the window
    // moves by the shift alone: 420 - 150 = 270 and 260 + 200 = 460. The first move lies halfway
    // and must not be added to the second.
    const QPoint Hold(6, 6);
    QTest::mousePress(Caption, Qt::LeftButton, {}, Hold);
    QTest::mouseMove(Caption, Hold + QPoint(-75, 100));
    QTest::mouseMove(Caption, Hold + QPoint(-150, 200));
    QTest::mouseRelease(Caption, Qt::LeftButton, {}, Hold + QPoint(-150, 200));
    EXPECT_EQ(Window->pos(), QPoint(270, 460));
    EXPECT_EQ(Bar()->FloatingWindow(), Window) << "no control bar under the drop: it still floats";
    EXPECT_EQ(Saved("TopX"), 270);
    EXPECT_EQ(Saved("TopY"), 460);
    EXPECT_EQ(Saved("Floating"), 1);
    CloseRace();

    // A new start of the program reads the place back: the bar floats there as the screen shows.
    ShowRace();
    // No right click is needed this time, since popping the bar up saved it as not closed. The old
    // window pointer is not used again, as that window went with its race screen.
    TtvToolDockForm* Again = Bar()->FloatingWindow();
    ASSERT_NE(Again, nullptr);
    EXPECT_TRUE(Again->isVisible());
    EXPECT_EQ(Again->pos(), QPoint(270, 460));
    CloseRace();
}

TEST_F(RaceCommandsTest, PassingsThatAreNoLapsAreRedInTheHistory)
{
    Start();
    CurrentRunRace->NoPush = 2;
    CurrentRunRace->History.Status.SetValue(1, QChar(LAP_VALID));
    CurrentRunRace->History.Status.SetValue(2, QChar(LAP_MIN_LAP));
    ASSERT_TRUE(IsNonCountingLapStatus(QChar(LAP_MIN_LAP)));
    TtvStringGrid* History = TRunRaceFormTestAccess(RunRaceForm.data()).HistoryStringGrid();
    const auto Look = [History](int Row) {
        // Grey and black are starting values that tell whether the handler changed anything. A
        // counting passing must come back with both untouched.
        QBrush Brush(Qt::gray);
        QFont Font;
        QColor FontColor(Qt::black);
        QChar Align;
        // The handler is called directly, which gives the colours of a cell without painting the
        // grid.
        History->OnGetCellColor(History, Row, 0, TGridDrawState(), Brush, Font, FontColor, Align);
        return std::make_pair(Brush.color(), FontColor);
    };
    EXPECT_EQ(Look(2), std::make_pair(QColor(Qt::gray), QColor(Qt::black)));
    // Passing 1 is drawn in row 2 and passing 2 in row 3, so the passing below the minimum lap
    // time is the one that turns red on white.
    EXPECT_EQ(Look(3), std::make_pair(QColor(Qt::white), ProgramColour::AlertText));
}

TEST_F(RaceCommandsTest, TheEnduroBoxListsTheTeamWithLapsAndTimes)
{
    MakeEnduro(2, QStringLiteral("T%1 D%2"));
    Start();
    Team(1).LapsDone.SetValue(2, 3);
    Team(1).ManualLaps.SetValue(2, 1);
    Team(1).FinalTime.SetValue(2, 65000);
    QString Time;
    FormatDuration(65000, QLatin1Char('S'), Time);
    // The argument is the text of the name cell, with its trailing dots. The answer is the car's
    // name followed by one line for each of the two drivers.
    const QStringList Lines = EnduroDriverLines(QStringLiteral("Carl Dunn ..."));
    ASSERT_EQ(Lines.size(), 3);
    EXPECT_EQ(Lines.at(0), QStringLiteral("Carl Dunn"));
    // The laps shown include those added by hand: 3 + 1 = 4.
    EXPECT_EQ(Lines.at(1), QStringLiteral("T2 D1 4/") + Time);
    EXPECT_TRUE(EnduroDriverLines(QStringLiteral("Nobody ...")).isEmpty());
}

TEST_F(RaceCommandsTest, TheFirstTwoStatusPanelsShareSeventyPercentOfTheBar)
{
    Start();
    RunRaceForm->show();
    RunRaceForm->resize(1200, 700);
    QCoreApplication::processEvents();
    auto* Bar = RunRaceForm->findChild<QStatusBar*>(QStringLiteral("RunRaceStatusBar"));
    // The third panel's width is taken off the bar before the share is worked out, so it is read
    // from the screen and not assumed.
    const int Last = RunRaceForm->findChild<QLabel*>(QStringLiteral("StatusPanel3"))->width();
    for (const QString& Name : {QStringLiteral("StatusPanel0"), QStringLiteral("StatusPanel1")})
        EXPECT_EQ(RunRaceForm->findChild<QLabel*>(Name)->width(), RaceStatusPanelWidth(Bar->width(), Last));

    // (1060 - 60) * 35 / 100 = 350 for each of the two panels. The next lines fix the rounding: 1
    // pixel gives 0.35 and so 0, while 2 give 0.7 and so 1.
    EXPECT_EQ(RaceStatusPanelWidth(1060, 60), 350);
    EXPECT_EQ(RaceStatusPanelWidth(61, 60), 0);
    EXPECT_EQ(RaceStatusPanelWidth(62, 60), 1);
}

} // namespace

namespace {

// Pictures to look at, taken only when a file is named.
TEST_F(RaceCommandsTest, PictureOfTheRaceScreenWithTheRacePreferencesBox)
{
    // With the variable unset the test is skipped, so an ordinary run writes no file.
    const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_RACE_PREFERENCES_TEST");
    if (GrabFile.isEmpty())
        GTEST_SKIP() << "no picture asked for";
    Start();
    RaceRunningState = RUNNING_RACE;
    RunRaceForm->EnableToolBar();
    RunRaceForm->show();
    RunRaceForm->ChangeRacePreferencesPanelClick();
    // Gives the window time to lay out and paint before it is grabbed.
    QTest::qWait(300);
    EXPECT_TRUE(RunRaceForm->grab().save(GrabFile));
}

TEST_F(RaceCommandsTest, PictureOfTheNewKartDialog)
{
    const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_NEW_KART_TEST");
    if (GrabFile.isEmpty())
        GTEST_SKIP() << "no picture asked for";
    // Made and shown directly without a race or a modal loop, so the picture can be taken and the
    // form goes at the end of the test.
    TNewKartForm Form;
    Form.show();
    QTest::qWait(300);
    EXPECT_TRUE(Form.grab().save(GrabFile));
}

} // namespace
