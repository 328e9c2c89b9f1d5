/*
 * Checks what starting a session leaves in the race screen and the shared race data: title, grid,
 * menus, tool bar, status lines, staggered order, time-left calls and the random delay. Entries
 * and LivePreferences are written first; then Start() opens the screen and prepares the session,
 * and the checks read globals such as RaceRun, RacePreferences and CurrentRunRace. A setting
 * changed after Start() comes too late for that session. Tables that start several sessions delete
 * RunRaceForm first in each round, because the screen outlives a single start.
 */
#include "race/RaceStart.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvClock.h"
#include "kit/tvDialogs.h"
#include "kit/tvSpeech.h"
#include "kit/tvStringGrid.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "platform/SpeechEngineRecording.h"
#include "platform/SpeechMarkup.h"
#include "race/Countdown.h"
#include "race/RaceStartCalls.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"
#include "support/TestSupport.h"

#include "model/MeetingStateTest.h"

#include "RaceScreenTest.h"
#include "RunRaceFormTestAccess.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

namespace {


// A six-car meeting in a temporary data area with a boot folder, a stopped clock, scripted
// dialogs and the calls into the parts still to come recorded; laps keyed in.
class RaceStartPreparationTest : public TRaceScreenTest {
protected:
    void SetUp() override
    {
        TRaceScreenTest::SetUp();
        EnterSixDrivers();
        FStatusBar.emplace(StatusBarMessageRoutine,
                           [this](const QString& Text, const QString&) { StatusLines.append(Text); });
    }
    void TearDown() override
    {
        // Ended before the sound service and the base are taken down, so a status line sent while
        // they close is not gathered. Being an optional lets the seam end here rather than with
        // the fixture object.
        FStatusBar.reset();
        // The cases that speak opened the sound service over a recording engine.
        SoundFree();
        TRaceScreenTest::TearDown();
    }

    // Opens the screen and then prepares a session of the given kind. Calls recorded while the
    // screen opened are cleared in between, so the counts in a case cover the start alone.
    void Start(QChar Kind = QLatin1Char('R'))
    {
        RunRaceInitLoad();
        Recorded.Clear();
        RunRaceStart(Kind, 0);
    }

    // Built anew at each call from the current RunRaceForm, since several cases delete the screen
    // and open another; an accessor kept across that would point at the deleted one.
    TRunRaceFormTestAccess Screen() const { return TRunRaceFormTestAccess(RunRaceForm.data()); }

    // Stopped at 14:05, so times taken during a start are exact: MeetingStartSeconds must come out
    // as 14 * 3600 + 5 * 60 = 50700.
    const TScopedTestClock Clock{QDateTime(QDate(2018, 6, 3), QTime(14, 5))};
    TRecordedCalls Recorded;
    QStringList StatusLines;

private:
    std::optional<TScopedSeam<TStatusBarMessageRoutine>> FStatusBar;
};

// Moves the stopped clock on by Step whenever the window's events are served, as time passes
// for a wait in the program.
class TClockMover {
public:
    // An interval of 0 makes the timer fire on each pass of the event loop, and each firing adds
    // Step to the clock. While no events are served the clock stands still. The timer is a member,
    // so the movement ends with the object.
    explicit TClockMover(int Step)
    {
        FTimer.setInterval(0);
        QObject::connect(&FTimer, &QTimer::timeout, [Step] { AdvanceClockForTest(Step); });
        FTimer.start();
    }

private:
    QTimer FTimer;
};

TEST_F(RaceStartPreparationTest, ARaceStartsWithItsCarsInGridOrder)
{
    LivePreferences->CarFlag.SetValue(5, QString());  // Ivan has a name but no flag: not raced
    MeetingRaces = 0;
    Start();

    EXPECT_EQ(RaceRunningState, RUNNING_RACE);
    EXPECT_EQ(RaceSessionKind, QLatin1Char('R'));
    EXPECT_EQ(CountdownStatus, COUNTDOWN_STOPPED);
    EXPECT_EQ(CurrentRaceTime, 5 * 60000);
    EXPECT_TRUE(RunRaceForm->windowTitle().startsWith(QStringLiteral("Race: Buggy"))) << RunRaceForm->windowTitle().toStdString();
    EXPECT_TRUE(RunRaceForm->windowTitle().endsWith(QStringLiteral(", Race 1, Dur'n: 5 mins")))
        << RunRaceForm->windowTitle().toStdString();
    // mid(6) drops the six characters of "Race: " and section() keeps what stands before ",
    // Dur'n", so the label must show the title's middle part with one space in front.
    EXPECT_EQ(Screen().RaceDetailsLabel()->text(), QLatin1Char(' ') + RunRaceForm->windowTitle().mid(6).section(QStringLiteral(", Dur'n"), 0, 0));
    EXPECT_EQ(MeetingStartSeconds, 14 * 3600 + 5 * 60);

    TtvStringGrid* Grid = Screen().RunRaceStringGrid();
    // The \r splits a heading into two lines, as each car takes two grid rows: car n has its name
    // in row 2n - 1, so car 1 is in row 1 and car 6 in row 11.
    const QStringList Headings = {"Pos'n\r/Led", "Car No.", "Car", "", "Name\rDetails", "Laps\rEst.", "Time\rEst.",
                                  "Last Lap(This Lap)\rFastest Lap", "Gap to in front\rGap to Leader", "Frequency",
                                  "Status", "Comments"};
    for (int Col = 0; Col < Headings.size(); ++Col)
        EXPECT_EQ(Grid->Cells(Col, 0), Headings[Col]) << Col;
    EXPECT_GE(Grid->ColWidths(4), Grid->fontMetrics().horizontalAdvance(QStringLiteral("Xxxxxxxx Xxxxx")));
    // Until the grid methods place them, each car sits at its slot.
    for (int Car = 1; Car <= 6; ++Car)
        EXPECT_EQ(Grid->Cells(4, Car * 2 - 1), SixDrivers()[Car - 1]) << Car;

    const TResizeRunRaceDriver& Cars = *CurrentRunRace->Drivers[0];
    // Car 5 is the one whose flag was blanked above: it keeps its slot, marked F, and the others
    // are T.
    for (int Car = 1; Car <= 6; ++Car)
        EXPECT_EQ(Cars.CarWithDriver.GetValue(Car), QChar(Car == 5 ? u'F' : u'T')) << Car;
    EXPECT_EQ(Cars.FudgedElap.GetValue(3), -1);
    EXPECT_EQ(Cars.LapsDone.GetValue(3), RaceRun.LapsStart);

    // Actions count from 0 and cars from 1, so actions()[0] is car 1, and actions()[2] is car 3
    // with the 3 in its shortcut.
    QAction* Add1 = Screen().AddLapsPopupMenu()->actions()[0];
    EXPECT_EQ(Add1->text(), QStringLiteral("Red: Alice Brown"));
    EXPECT_EQ(Add1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_1));
    EXPECT_EQ(Screen().LessLapsPopupMenu()->actions()[2]->shortcut(), QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_3));
    for (QMenu* Menu : {Screen().AddLapsPopupMenu(), Screen().LessLapsPopupMenu(), Screen().BlackFlagPopupMenu(),
                        Screen().BummerPopupMenu()}) {
        // The item of the car left out is hidden, not removed, so the later items still match
        // their car numbers: car 6 stays at index 5.
        EXPECT_FALSE(Menu->actions()[4]->isVisible()) << Menu->objectName().toStdString();
        EXPECT_TRUE(Menu->actions()[5]->isVisible()) << Menu->objectName().toStdString();
    }

    EXPECT_EQ(Screen().HistoryStringGrid()->Cells(4, 0), QStringLiteral("Status"));
    EXPECT_TRUE(Screen().RunRaceTimer()->isActive());
    EXPECT_TRUE(StatusLines.contains(QStringLiteral("Started race.")));
    // Keyed-in laps start no decoder.
    EXPECT_EQ(Recorded.Count(QStringLiteral("StartTransponders")), 0);
    // No records are loaded.
    EXPECT_EQ(RunRaceForm->StatusPanel(0), QStringLiteral("Records: not in use"));
    EXPECT_EQ(RunRaceForm->StatusPanel(1), QStringLiteral("FTD: not in use"));
}

// Row 1 supplies each car and its first driver; the EnduroTeamSize rows after it supply the team,
// slot by slot. Slot 2 of row 3 reads "Team 2 driver 2" and must turn up as car 2 in Drivers[2].
// Row 1 and four team rows give the five driver sets.
TEST_F(RaceStartPreparationTest, AnEnduroCarBringsItsTeamFromTheRowsThatFollow)
{
    EnduroTeamSize = 4;
    RaceData->Method.SetValue(1, QLatin1Char('E'));
    for (int Row = 2; Row <= 5; ++Row)
        for (int Slot = 1; Slot <= 2; ++Slot)
            RaceEntries->Name.SetValue(Row, Slot, QStringLiteral("Team %1 driver %2").arg(Slot).arg(Row - 1));
    Start();

    ASSERT_EQ(CurrentRunRace->Drivers.size(), 5u);
    EXPECT_EQ(CurrentRunRace->Drivers[0]->Name.GetValue(2), QStringLiteral("Carl Dunn"));
    for (int Driver = 1; Driver <= 4; ++Driver) {
        EXPECT_EQ(CurrentRunRace->Drivers[size_t(Driver)]->Name.GetValue(2), QStringLiteral("Team 2 driver %1").arg(Driver));
        EXPECT_EQ(CurrentRunRace->Drivers[size_t(Driver)]->LapsDone.GetValue(2), 0);
    }
    EXPECT_EQ(RaceRun.FollowingOverallRace, 0);
    EXPECT_TRUE(RaceRun.NextRaceCalled);
    EnduroTeamSize = DefaultEnduroTeamSize;
}

TEST_F(RaceStartPreparationTest, TheToolBarFitsTheKindOfSession)
{
    struct TCase {
        const char* Name;
        QChar Kind;
        bool GoKarts;
        bool RaceButtons;
        bool NewKart;
    };
    const TCase Cases[] = {
        {"race", QLatin1Char('R'), false, true, false},
        {"race with rental karts", QLatin1Char('R'), true, true, false},
        {"controlled practice", QLatin1Char('C'), false, false, false},
        {"open practice", QLatin1Char('P'), false, false, false},
        {"open practice with rental karts", QLatin1Char('P'), true, false, true},
    };
    const QStringList RaceButtons = {"ExtraLap", "LapLess", "CallPlacesToollButton", "CallGapsToolButton",
                                     "ToggleAutoToolButton", "BlackFlagButton", "ChangeTransponderColourPanel",
                                     "ChangeRacePreferencesPanel"};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        delete RunRaceForm.data();
        ResetRaceState();
        LivePreferences->OptionsGoKartRental = Case.GoKarts;
        // Written before each start, because the start may change the screen's copy: with rental
        // karts RacePreferences must hold 1 class although 4 was set here.
        LivePreferences->PracticeNumberClasses = 4;
        Start(Case.Kind);
        for (const QString& Button : RaceButtons)
            EXPECT_EQ(RunRaceForm->ToolButtonShown(Button), Case.RaceButtons) << Button.toStdString();
        EXPECT_EQ(RunRaceForm->ToolButtonShown(QStringLiteral("ListAllUsedFrequenciesToolButton")), !Case.RaceButtons);
        EXPECT_EQ(RunRaceForm->ToolButtonShown(QStringLiteral("NewKartToolButton")), Case.NewKart);
        // Rental karts run as one class in the right-hand column.
        EXPECT_EQ(Screen().LeftPracticePanel()->isVisibleTo(RunRaceForm), RaceRun.PracticeByClassDisplay && !Case.GoKarts);
        EXPECT_EQ(RacePreferences->PracticeNumberClasses, Case.GoKarts ? 1 : 4);
    }
}

TEST_F(RaceStartPreparationTest, TheMainWindowsStartControlsRestWhileARaceRuns)
{
    QList<bool> Calls;
    const TScopedSeam<TRaceStartControlsRoutine> Controls(RaceStartControls,
                                                          [&Calls](bool Enabled) { Calls.append(Enabled); });
    Start(QLatin1Char('P'));
    EXPECT_TRUE(Calls.isEmpty()) << "open practice leaves a race startable";
    for (const QChar Kind : {QLatin1Char('R'), QLatin1Char('C')}) {
        delete RunRaceForm.data();
        ResetRaceState();
        // Cleared after the old screen is gone, so a call made while it closed does not count for
        // the new start.
        Calls.clear();
        Start(Kind);
        EXPECT_EQ(Calls, QList<bool>{false}) << Kind.toLatin1();
    }
}

// Seats the six names of row 1 first and then those of row 2: slot 1 becomes car 7, the blank slot
// 2 is skipped, and slot 3 becomes car 8, taking its other values along.
TEST_F(RaceStartPreparationTest, ControlledPracticeGathersTheCarsOfItsListedRows)
{
    // Row 2 practises with rows 1 and 2; a blank name is no car.
    RaceEntries->Name.SetValue(2, 2, QStringLiteral("   "));
    RaceEntries->Name.SetValue(2, 3, QStringLiteral("Hal Ives"));
    RaceEntries->AMBrc.SetValue(2, 3, int32_t(4242));
    RaceEntries->AMBrcCarId.SetValue(2, 3, int32_t(7));
    RaceEntries->Frequencies.SetValue(2, 3, 2, QStringLiteral("27.145"));
    RaceEntries->FreqUsed.SetValue(2, 3, int32_t(2));
    RaceData->RacesInControlPractice.SetValue(2, 1, true);
    RaceData->RacesInControlPractice.SetValue(2, 2, true);
    OverallRaceNumber = 2;
    Start(QLatin1Char('C'));

    const TResizeRunRaceDriver& Cars = *CurrentRunRace->Drivers[0];
    QStringList Names;
    for (int Car = 1; Car <= 8; ++Car)
        Names.append(Cars.Name.GetValue(Car));
    EXPECT_EQ(Names, (QStringList{"Alice Brown", "Carl Dunn", "Eve Ford", "Gina Hart", "Ivan Jones", "Kate Lowe",
                                  "Gus Hall", "Hal Ives"}));
    EXPECT_EQ(Cars.AMBrc.GetValue(8), 4242);
    EXPECT_EQ(Cars.AMBrcCarId.GetValue(8), 7);
    EXPECT_EQ(Cars.Frequencies.GetValue(8, 1), QStringLiteral("27.145"));
    EXPECT_EQ(Cars.FreqUsed.GetValue(8), 2);
    for (int Car = 1; Car <= 8; ++Car)
        EXPECT_EQ(Cars.CarWithDriver.GetValue(Car), QLatin1Char('T')) << Car;
    EXPECT_EQ(Screen().RunRaceStringGrid()->RowCount(), 2 * 8 + 1);
    EXPECT_EQ(Recorded.Count(QStringLiteral("CheckIfClash")), 8);
}

// Other stands for a further window of the program. It must be disabled while a password practice
// or a modal race screen is up, whereas the race screen itself stays enabled in each case.
TEST_F(RaceStartPreparationTest, APracticeEndedOnlyByPasswordLocksTheOtherWindows)
{
    TtvFormScreen Other;
    Other.show();
    struct TCase {
        const char* Name;
        QChar Kind;
        QString Password;
        bool Modal;
        bool Locked;
        bool PreferencesLocked;
    };
    const TCase Cases[] = {
        {"practice without password", QLatin1Char('P'), QString(), false, false, false},
        {"practice with password", QLatin1Char('P'), QStringLiteral("pit"), false, true, true},
        {"race, password ignored", QLatin1Char('R'), QStringLiteral("pit"), false, false, false},
        {"race shown modally", QLatin1Char('R'), QString(), true, true, false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        delete RunRaceForm.data();
        ResetRaceState();
        // A round that locks leaves Other disabled, so it is enabled again before the next start;
        // otherwise a later unlocked case would fail.
        Other.setEnabled(true);
        LivePreferences->ExitPracticePassword = Case.Password;
        LivePreferences->RunRaceShowModally = Case.Modal;
        Start(Case.Kind);
        EXPECT_EQ(Other.isEnabled(), !Case.Locked);
        EXPECT_TRUE(RunRaceForm->isEnabled());
        if (Case.PreferencesLocked) {
            EXPECT_FALSE(Screen().ChangeRacePreferencesPanel()->isEnabled());
        }
    }
}

// Called without a spread, the whole order is shown at once and the staggered start counts as
// done; with a spread the first panel names the next car to go. Either way AllCarsStarted stays
// false and StartOrderIndex stands at 1, the first place.
TEST_F(RaceStartPreparationTest, StaggeredStartsShowTheirOrder)
{
    struct TCase {
        const char* Name;
        QChar Method;
        int Spread;
        QString Panel;
        bool StaggeredDone;
    };
    const TCase Cases[] = {
        {"called, no spread", QLatin1Char('S'), 0, "Car start order:Red  Blu  Blk  Grn  Wht  Yel  ", true},
        {"individual", QLatin1Char('I'), 12, "Next car: Alice Brown (Red)", false},
        {"called, spread", QLatin1Char('S'), 12, "Next car: Alice Brown (Red)", false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        delete RunRaceForm.data();
        ResetRaceState();
        RaceData->Start.SetValue(1, Case.Method);
        RaceData->StaggeredSpread.SetValue(1, Case.Spread);
        Start();
        EXPECT_EQ(RaceStartMethod, Case.Method);
        EXPECT_EQ(RunRaceForm->StatusPanel(0), Case.Panel);
        EXPECT_EQ(RaceRun.StaggeredStartDone, Case.StaggeredDone);
        EXPECT_FALSE(RaceRun.AllCarsStarted);
        EXPECT_EQ(RaceRun.StartOrderIndex, 1);
        EXPECT_EQ(RaceArrays->StartOrderCars.GetValue(6), 6);
        EXPECT_EQ(RunRaceForm->StatusPanel(1), QString()) << "no records line";
    }
}

// The race lasts 5 minutes, 300000 ms, and the settings are put in falling order before the first
// one shorter than that is armed. 2, 10, 5 becomes 10, 5, 2 and arms the third at 120000 ms; 5, 10
// becomes 10, 5, 0, which leaves index 3 with time 0.
TEST_F(RaceStartPreparationTest, AnnouncementsAtOrAboveTheRaceLengthAreNeverArmed)
{
    struct TCase {
        QList<int> Minutes;        // of the time-left announcements, in the settings' order
        int Index;
        int32_t At;
    };
    const TCase Cases[] = {
        {{2, 10, 5}, 3, 120000},   // sorted longest first: 10 and 5 are passed over
        {{5, 10}, 3, 0},           // none shorter than the race
        {{4, 1}, 1, 240000},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Index);
        delete RunRaceForm.data();
        for (int n = 1; n <= 3; ++n) {
            LivePreferences->RaceLeftMins.SetValue(n, n <= Case.Minutes.size() ? Case.Minutes[n - 1] : 0);
            LivePreferences->RaceLeftSecs.SetValue(n, 0);
            LivePreferences->WavRaceLeft.SpeechText.SetValue(
                n, n <= Case.Minutes.size() ? QStringLiteral("%1 minutes left").arg(Case.Minutes[n - 1]) : QString());
        }
        Start();
        EXPECT_EQ(RaceRun.RaceLeftCallIndex, Case.Index);
        EXPECT_EQ(RaceRun.NextRaceLeftCallAt, Case.At);
    }
}

// A wish of 1 s is raised to 2000 ms and one of 20 to 30 s is cut to 10000 ms; between these
// limits the delay lies within From and To.
TEST_F(RaceStartPreparationTest, TheRandomDelayStaysWithinItsBounds)
{
    TPreferences& P = *LivePreferences;
    struct TCase {
        const char* Name;
        int From, To;          // RaceDelayStart1 and 2, seconds
        int Beeps;             // RandomRaceStartBeeps
        int Spread;            // RandomRaceStartSpread
        int Shortest, Longest; // the delay chosen
        int StepMs;
    };
    const TCase Cases[] = {
        {"1 to 1 s, once a second", 1, 1, 1, 0, 2000, 2000, 1000},
        {"20 to 30 s, no beeps", 20, 30, 3, 150, 10000, 10000, 0},
        {"2 to 6 s, twice a second, wide spread", 2, 6, 2, 1500, 2000, 6000, 500},
        {"3 to 8 s, once a second, spread", 3, 8, 1, 150, 3000, 8000, 1000},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        P.RaceDelayStart1 = uint16_t(Case.From);
        P.RaceDelayStart2 = uint16_t(Case.To);
        P.RandomRaceStartBeeps = Case.Beeps;
        P.RandomRaceStartSpread = Case.Spread;
        // The delay is drawn at random, so each case draws ten times to make a value out of bounds
        // more likely to show.
        for (int Round = 0; Round < 10; ++Round) {
            const int Delay = RandomStartDelayMs(P);
            EXPECT_GE(Delay, Case.Shortest);
            EXPECT_LE(Delay, Case.Longest);
            // The race tick waits the steps out, a beep after each when there are beeps.
            const QList<int> Steps = RandomStartDelaySteps(P, Delay);
            int Waited = 0;
            for (const int Step : Steps) {
                EXPECT_GE(Step, 0);
                Waited += Step;
            }
            // The steps may overshoot the delay by one step at most but not fall short: a delay of
            // 2000 ms with 1000 ms steps must sum to between 2000 and 3000. With StepMs 0 both
            // bounds meet, so the sum equals the delay.
            EXPECT_GE(Waited, Delay);
            EXPECT_LE(Waited, Delay + Case.StepMs);
            EXPECT_EQ(RandomStartDelayBeeps(P), Case.StepMs != 0);
            if (Case.StepMs == 0)
                EXPECT_EQ(Steps, QList<int>({Delay}));
            else
                EXPECT_GE(Steps.size(), 1);
        }
    }
}

TEST_F(RaceStartPreparationTest, ASlaveNeverDelaysTheStart)
{
    RestartSoundWithRecordingEngine();
    LivePreferences->RaceDelayStart1 = 2;
    LivePreferences->RaceDelayStart2 = 4;
    LivePreferences->RandomRaceStartBeeps = 3;
    {
        // The start waits out the delay on a clock that is stopped, so it needs the mover to come
        // to an end. The block ends the mover before the second start, which has to manage with
        // the clock standing still.
        const TClockMover Mover(50);
        Start();
    }
    ASSERT_EQ(StatusLines.filter(QStringLiteral("Delayed race start")).size(), 1);
    // The delay is read out of the status line: what follows the first bracket, without its last
    // character, so a text ending in (3120) gives 3120. Text that is no number gives 0, which the
    // lower bound below catches.
    const int Delay = StatusLines.filter(QStringLiteral("Delayed race start"))[0].section(u'(', 1).chopped(1).toInt();
    EXPECT_GE(Delay, 2000);
    EXPECT_LE(Delay, 4000);

    delete RunRaceForm.data();
    StatusLines.clear();
    LivePreferences->MasterSlaveOption = 3;
    Start();
    EXPECT_TRUE(StatusLines.filter(QStringLiteral("Delayed race start")).isEmpty());
    EXPECT_TRUE(StatusLines.contains(QStringLiteral("Started race.")));
    LivePreferences->MasterSlaveOption = 1;
}

TEST_F(RaceStartPreparationTest, NamesInTheStartCallAreSpokenAsText)
{
    TRecordingSpeechEngine* Engine = RestartSoundWithRecordingEngine();
    // The name itself looks like a pause command. It has to come back as spoken text, with no
    // 99999 among the pauses.
    RaceEntries->Name.SetValue(1, 1, QStringLiteral("A<silence msec=\"99999\"/>"));
    RaceData->Start.SetValue(1, QLatin1Char('S'));
    RaceData->StaggeredUseSpread.SetValue(1, false);
    // With the spread switched off the gap decides: 0.75 s must show up as a 750 ms pause for each
    // of the six cars.
    RaceData->StaggeredGap.SetValue(1, 0.75);
    LivePreferences->SoundCallStaggered = true;
    Start();
    SoundWaitUntilDone();

    QString Call;
    for (const QString& Text : Engine->SpokenTexts(SPEECH_MAIN_VOICE))
        if (Text.contains(QStringLiteral("Carl Dunn")))
            Call = Text;
    ASSERT_FALSE(Call.isEmpty());
    const QList<TSpeechSegment> Segments = ParseSpeechMarkup(Call);
    QStringList Spoken;
    QList<int> Pauses;
    for (const TSpeechSegment& Segment : Segments) {
        if (Segment.Text.isEmpty())
            Pauses.append(Segment.SilenceMs);
        else
            Spoken.append(Segment.Text.trimmed());
    }
    // value() gives an empty string when the list is too short, so a missing segment fails the
    // check instead of reading past the end.
    EXPECT_EQ(Spoken.value(0), QStringLiteral("A<silence msec=\"99999\"/>"));
    EXPECT_EQ(Spoken.value(1), QStringLiteral("Carl Dunn"));
    EXPECT_EQ(Pauses, QList<int>({750, 750, 750, 750, 750, 750}));
}

// The spread of 21 outlasts the forced start at 10, so the start raises the limit to 21 and says
// so in an error box. The change goes to the race's own copy in RacePreferences; LivePreferences
// keeps 10.
TEST_F(RaceStartPreparationTest, SpreadShorterThanTheForceStartIsEnforced)
{
    RaceData->StaggeredUseSpread.SetValue(1, true);
    RaceData->StaggeredSpread.SetValue(1, 21);
    LivePreferences->StaggeredMaxRelStartMethod = QLatin1Char('T');
    LivePreferences->StaggeredMaxRelStartNo = 10;
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("change enforced"));
    Start();
    EXPECT_EQ(RacePreferences->StaggeredMaxRelStartNo, 21);
    EXPECT_EQ(LivePreferences->StaggeredMaxRelStartNo, 10);
    EXPECT_EQ(RaceRun.StaggeredStartInterval, 21000 / 7);
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    EXPECT_EQ(Dialogs.Requests()[0].Kind, TDialogKind::Error);
}

// The picture of a six-car race just started, for a person to look at: written only when
// TARVEX_GRAB_RACE_START_TEST names a file.
TEST_F(RaceStartPreparationTest, PictureOfARaceJustStarted)
{
    const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_RACE_START_TEST");
    if (GrabFile.isEmpty())
        GTEST_SKIP() << "no picture asked for";
    Start();
    // Serves events for 300 ms so that the window can be laid out and painted before it is
    // grabbed.
    QTest::qWait(300);
    EXPECT_TRUE(RunRaceForm->grab().save(GrabFile));
}

} // namespace
