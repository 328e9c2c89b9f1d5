/*
 * Drives a real main window over a temporary data area and checks what reaches its controls, its
 * dialogs, the trace log and the recorded calls. The fixture stops the clock, replaces the speech
 * engine and creates the window; the tests then fill the global meeting tables and act through
 * clock ticks, menu items or posted messages. A tick is a direct call of ScreenTimers after moving
 * the test clock, so minutes of countdown pass without waiting. Meeting, race and preference state
 * is global, so tests put back what they change where the fixture does not do it for them.
 */
#include "shell/MainForm.h"
#include "setup/RunningOrder.h"
#include "setup/TurnDialFrequency.h"
#include "setup/Frequencies.h"
#include "meeting/ApplyPreferences.h"
#include "kit/tvDateTime.h"
#include "model/RunRaceTables.h"
#include "shell/NextRaceDetailsForm.h"
#include "setup/MeetingsScreen.h"
#include "shell/HelpViewerForm.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvClock.h"
#include "kit/tvCommon.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvEdit.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvNamedControls.h"
#include "kit/tvSpeech.h"
#include "kit/tvStatusBar.h"
#include "kit/tvStringGrid.h"
#include "kit/tvTranslation.h"
#include "kit/tvVersion.h"
#include "model/BackupDataArea.h"
#include "model/GlobalData.h"
#include "model/PreferenceFile.h"
#include "preferences/PageExporting.h"
#include "preferences/PageInternational.h"
#include "preferences/PagesViewDisplay.h"
#include "shell/FirstRuns.h"
#include "preferences/PreferencesWindow.h"
#include "kit/tvModalResult.h"
#include <QListWidget>
#include <QApplication>
#include <QTimer>
#include "model/EntriesFile.h"
#include "model/RaceClassTable.h"
#include "model/Rollback.h"
#include "progression/RaceResultFile.h"
#include "support/ScopedMeetingRoutines.h"
#include "meeting/MeetingEntries.h"
#include "meeting/MeetingLoad.h"
#include "output/EmailStatus.h"
#include "output/MyLapsForm.h"
#include "output/OutputDestination.h"
#include "output/PrintTest.h"
#include "platform/DiskSpace.h"
#include "platform/SpeechEngineRecording.h"
#include "platform/WindowMessages.h"
#include "records/DriverPointScoresForm.h"
#include "records/TrackRecordsForm.h"
#include "resultswindow/AdjustResultsForm.h"
#include "progression/GridMethods.h"
#include "progression/Marshals.h"
#include "progression/MeetingProgress.h"
#include "progression/NextRaceDisplay.h"
#include "kit/tvColours.h"
#include "progression/NextRaceGrid.h"
#include "progression/PreRaceChecks.h"
#include "progression/ReminderMessages.h"
#include "race/CloseRace.h"
#include "race/Countdown.h"
#include "decoder/TransponderTest.h"
#include "race/RaceState.h"
#include "race/RaceStart.h"
#include "race/RunRaceForm.h"
#include "setup/FrequencyListForm.h"
#include "model/InstallationFolders.h"
#include "shell/InstallationSettings.h"
#include "shell/SendLogFilesForm.h"
#include "shell/UpdateCheck.h"
#include "model/ShellServices.h"
#include "model/UserReports.h"
#include "shell/WindowStyles.h"
#include "shell/ApplicationHook.h"
#include "shell/MainMenuCommands.h"
#include "decoder/TransponderMatching.h"
#include "kit/tvWindowUtilities.h"
#include "kit/tvUtilities.h"
#include "kit/tvCustomDialogForm.h"
#include "support/TestSupport.h"

#include "../race/RunRaceFormTestAccess.h"
#include "MainFormTestAccess.h"
#include "VersionAreaTest.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSysInfo>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <tuple>

namespace {

// What a start of the next race hands on once its checks have passed.
// The race screen's last step of a race start that crosses into the parts still to come.
// A race start shows as the race screen opened.
int RaceScreensOpen() { return RunRaceForm ? 1 : 0; }
// Shared start of the countdown calls' texts: SetUpCountdownCalls appends the seconds and
// SpokenCountdownCalls cuts the start off again, so a recorded call reads simply as "60" and
// cannot be mistaken for other speech.
const QString CountdownCallText = QStringLiteral("countdown call ");

// The controls of the main window that lives.
TMainFormTestAccess Controls() { return TMainFormTestAccess(MainForm.data()); }

// A version data area with its folders, the meeting state, a trace log, a recording speech
// engine, a stopped clock, the calls into the parts still to come, and the main window.
class MainFormTest : public TVersionAreaTest {
protected:
    void SetUp() override
    {
        TVersionAreaTest::SetUp();
        // A failed ASSERT in the base class returns from the base's own SetUp only, so the failure
        // has to be asked for here; otherwise the window would be built over an area that was not
        // set up.
        if (HasFatalFailure())
            return;
        ResetCountdown();
        // The tick raises the counter before it uses it, so -1 makes the first tick number 0, one
        // of the ticks that refresh the meeting panel and write the "Meeting Info" line.
        ClockTickCounter = -1;
        LoggingInitialise(Path(QStringLiteral("trace.log")));

        Engine = RestartSoundWithRecordingEngine();

        // The list of missing controls is kept for the whole process. Emptied just before the
        // window is made, it holds what this window failed to find, and the check below can demand
        // that it is empty.
        ClearMissingControls();
        CreateForm(MainForm, false, false, false);
        ASSERT_TRUE(MainForm);
        // Every command found the control it is connected to.
        EXPECT_TRUE(MissingControls().isEmpty()) << qPrintable(MissingControls().join(QLatin1Char(' ')));
    }
    void TearDown() override
    {
        // The race screen goes before the race state is reset and before the main window is
        // deleted, and the sound is freed after both windows. The log is closed before the base
        // class's TearDown, because its file lies in the temporary area.
        delete RunRaceForm.data();
        ResetRaceState();
        RaceRunningState = RUNNING_NOTHING;
        delete MainForm.data();
        SoundFree();
        SoundSetUseSpeech(true);
        QCoreApplication::processEvents();
        LoggingClose(QStringLiteral("test over"));
        ClearEmailStatus();
        ResetCountdown();
        TVersionAreaTest::TearDown();
    }

    // Two races of one class, groups A and B, in round 1; the next race is the first.
    static void SetUpTwoRaceMeeting()
    {
        const QStringList Drivers[] = {{QStringLiteral("Alice Brown"), QStringLiteral("Carl Dunn"), QStringLiteral("Eve Ford")},
                                       {QStringLiteral("Gus Hall"), QStringLiteral("Ivy Jones")}};
        for (int Row = 1; Row <= 2; ++Row) {
            RaceData->Name.SetValue(Row, QStringLiteral("Buggy 2WD"));
            RaceData->Group.SetValue(Row, QChar(Row == 1 ? u'A' : u'B'));
            // Entry-order grids, so each driver's grid place is known.
            RaceData->GridMethodHeats.SetValue(Row, QChar(u'E'));
            for (int Slot = 1; Slot <= Drivers[Row - 1].size(); ++Slot) {
                RaceEntries->Name.SetValue(Row, Slot, Drivers[Row - 1][Slot - 1]);
                // Numbers the transponders by class row and slot: 1001 to 1003 in the first race,
                // 2001 and 2002 in the second. A grid cell showing 1003 can therefore only be the
                // third driver of the first race.
                RaceEntries->AMBrc.SetValue(Row, Slot, int32_t(1000 * Row + Slot));
                // A fee is entered for each driver so that the check for unpaid drivers finds
                // nobody; tests of that check set single fees back to zero.
                RaceEntries->EntryFees.SetValue(Row, Slot, 10.0);
            }
            // Race n of the running order points to class row n, both in round 1. Race 3 keeps a
            // zero pointer, which ends the running order, so OverallRaceNumber 3 means that this
            // meeting is over.
            OverallRaces->RacePointer.SetValue(Row, int32_t(Row));
            OverallRaces->RoundNo.SetValue(Row, int32_t(1));
        }
        MeetingDataLoaded = true;
        MeetingDescription = QStringLiteral("Club Championship Round 3");
        OverallRaceNumber = 1;
    }

    // Countdown calls of sound set 1 at 120, 60, 30 and 10 seconds, each spoken as its time;
    // no other timed call.
    static void SetUpCountdownCalls()
    {
        TPreferences& P = *LivePreferences;
        const int Times[] = {120, 60, 30, 10};
        for (int i = 1; i <= CountdownCallSlots; ++i) {
            // Slots after the fourth get time 0, which overwrites calls that the default
            // preferences may hold. The time is split into minutes and seconds: 120 becomes 2 and
            // 0, 30 becomes 0 and 30.
            const int Time = i <= 4 ? Times[i - 1] : 0;
            P.CountdownLeftMins.SetValue(1, i, int32_t(Time / 60));
            P.CountdownLeftSecs.SetValue(1, i, int32_t(Time % 60));
            TSpeechInfo Call;
            Call.UseSpeech = true;
            Call.SpeechText = CountdownCallText + QString::number(Time);
            Call.BusyAction = QLatin1Char('Q');
            Call.CopyToResize(uint16_t(i), &P.WavCountdown1);
        }
        // The other calls that depend on the countdown are switched off by zero times, so what the
        // engine records in a countdown test comes from the four calls above unless the test sets
        // another.
        P.CallNextRaceBeforeMins = 0;
        P.CallNextRaceBeforeSecs = 0;
        P.GridCallAtToRaceMins = 0;
        P.GridCallAtToRaceSecs = 0;
        P.SoundSirenBeforeRace1 = {0, 0, 0};
        P.SoundSirenBeforeRace2 = {0, 0, 0};
    }

    // The test meeting set up from the menu and its setup screen closed with OK.
    static void SetUpTestMeetingFromTheMenu()
    {
        MainForm->Item(QStringLiteral("SetupTestMeeting"))->trigger();
        ASSERT_TRUE(SetupMeetingsForm);
        QTest::mouseClick(SetupMeetingsForm->findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
        // The screen is deleted later, not inside its own click, and no event loop is running here
        // to do it. Sending the deferred deletions by hand makes the pointer clear at once, which
        // the next check relies on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(SetupMeetingsForm);
    }

    // One tick one second later.
    void Tick()
    {
        // Moves the stopped clock first and then runs the tick by hand, since the tick reads the
        // time from that clock. A test of two minutes takes no real time and does not depend on
        // the window's own timer firing.
        AdvanceClockForTest(1000);
        MainForm->ScreenTimers();
    }

    QStringList SpokenCountdownCalls() const
    {
        QStringList Calls;
        for (const TSpeechRequest& Request : Engine->Requests()) {
            // Picks the countdown calls out of everything spoken. The text after the shared start
            // is cut at the first "<", where markup for the speech engine may follow, and trimmed,
            // so the result is the bare number of seconds.
            const qsizetype At = Request.Text.indexOf(CountdownCallText);
            if (Request.Kind == TSpeechRequest::Speak && At >= 0)
                Calls << Request.Text.mid(At + CountdownCallText.size()).section(QLatin1Char('<'), 0, 0).trimmed();
        }
        return Calls;
    }

    int TraceCount(const QString& Text) const
    {
        // Reads the whole log file again at each call and counts the text's occurrences since the
        // start of the test. Compare counts before and after an action when the same line may have
        // been written earlier.
        const QString Trace = QString::fromUtf8(ReadFileBytes(GetLogFileName()));
        return int(Trace.count(Text));
    }

    // Members are constructed before SetUp runs, so the time already stands at 10:00 on 2 May
    // 2026, and calls are already recorded, while the window is being made.
    const TScopedTestClock Clock{QDateTime(QDate(2026, 5, 2), QTime(10, 0))};
    TRecordedCalls Recorded;
    TRecordingSpeechEngine* Engine = nullptr;
};

TEST_F(MainFormTest, CountdownCallsSoundOncePerSlotAndNeverTwoInOneTick)
{
    SetUpTwoRaceMeeting();
    SetUpCountdownCalls();
    StartCountdown(120, false);
    QList<int> CallTicks;
    // After tick n the countdown has 120 - n seconds left. Stopping at 118 leaves 2 seconds, just
    // short of the one second at which the race itself would start.
    for (int TickNo = 1; TickNo <= 118; ++TickNo) {
        const qsizetype Before = SpokenCountdownCalls().size();
        Tick();
        const qsizetype After = SpokenCountdownCalls().size();
        ASSERT_LE(After - Before, 1) << "tick " << TickNo;
        if (After > Before)
            CallTicks << TickNo;
    }
    // Each call sounds on the first tick with less than its time left, the 120-second call of a
    // 120-second countdown on the first tick.
    EXPECT_EQ(SpokenCountdownCalls(), QStringList({"120", "60", "30", "10"}));
    // Worked out from the seconds left: tick 1 leaves 119, tick 61 leaves 59, tick 91 leaves 29
    // and tick 111 leaves 9, in each case the first value below the call's own time.
    EXPECT_EQ(CallTicks, QList<int>({1, 61, 91, 111}));
    EXPECT_TRUE(Controls().ClockTimer()->isActive());
}

TEST_F(MainFormTest, NoCountdownCallInTheLastTenSecondsOfARaceThatAsksSo)
{
    SetUpTwoRaceMeeting();
    SetUpCountdownCalls();
    // Marks race 1 only. The countdown starts at 70 seconds, so the 120-second call is not due;
    // the 60 and 30 calls still sound, and the call at 10 seconds is the one this setting
    // silences.
    OverallRaces->DoNotCallCountdown.SetValue(1, true);
    StartCountdown(70, false);
    for (int TickNo = 1; TickNo <= 68; ++TickNo)
        Tick();
    EXPECT_EQ(SpokenCountdownCalls(), QStringList({"60", "30"}));
}

TEST_F(MainFormTest, RaceStartsAtOneSecondLeftOnlyWhileTheCountdownRuns)
{
    SetUpTwoRaceMeeting();
    SetUpCountdownCalls();
    OverallRaces->RaceTime.SetValue(1, int32_t(5));
    TScriptedDialogs Dialogs;
    struct TCase {
        const char* Name;
        // Runs after the clock has reached one second left and before the tick that sees it, so
        // the four cases differ in nothing but the state that the deciding tick finds.
        std::function<void()> Prepare;  // at one second left
        int Starts;
    };
    const TCase Cases[] = {
        {"running", [] {}, 1},
        {"paused by the user", [] { DelayCountdown(false); }, 0},
        {"aborted", [] { CountdownStatus = COUNTDOWN_ABORTED; }, 0},
        {"used as a stop watch", [] { LivePreferences->UseCountdownasStopWatch = true; }, 0},
    };
    // The cases run in one window, so each round takes its own count of open race screens first
    // and cleans up at the end. A race screen or running state left by the first case would make
    // the later ones fail for the wrong reason.
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        LivePreferences->UseCountdownasStopWatch = false;
        const int Before = RaceScreensOpen();
        StartCountdown(5, false);
        // Three seconds in one step leave 2000 ms of the 5 seconds. The tick there must not start
        // the race, which pins the start to the next second and not to the whole range below the
        // last call.
        AdvanceClockForTest(3000);
        MainForm->ScreenTimers();  // 2000 ms left: too early
        EXPECT_EQ(RaceScreensOpen(), Before);
        AdvanceClockForTest(1000);  // 1000 ms left
        Case.Prepare();
        MainForm->ScreenTimers();
        EXPECT_EQ(RaceScreensOpen() - Before, Case.Starts);
        EXPECT_TRUE(Controls().ClockTimer()->isActive());
        // Clears the pause or abort that the case has set and deletes the race screen that the
        // running case has opened, so the next StartCountdown begins from a quiet state.
        ResetCountdown();
        delete RunRaceForm.data();
        RaceRunningState = RUNNING_NOTHING;
    }
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

TEST_F(MainFormTest, ATimeReminderIsShownAtTheMinuteCheckAfterItsTime)
{
    // The minute last checked is remembered outside the window, so an earlier test could have used
    // up the minutes this one needs. It is forgotten here and once more at the end for the tests
    // after it.
    ForgetTimedMessageCheck();
    // 10:00:30 as a fraction of the day x 10,000 (10:00:28 to the clock's resolution).
    TResizeUserMessages& Messages = LivePreferences->UserMessages;
    Messages.Key.SetValue(1, QChar(MESSAGE_KEY_AT_TIME));
    // 10:00:30 is 36,030 of the day's 86,400 seconds, or 0.41701, which is stored as 4170. Turned
    // back, 4170 gives 36,028.8 seconds, hence the slightly earlier 10:00:28.
    Messages.Value.SetValue(1, int32_t(4170));
    Messages.Text.SetValue(1, QStringLiteral("Practice closes"));
    Messages.UseSpeech.SetValue(1, false);
    TScriptedDialogs Dialogs;
    QList<int> ShownAfterTicks;
    for (int Second = 1; Second <= 121; ++Second) {
        Tick();
        ShownAfterTicks << int(Dialogs.Requests().size());
    }
    // The first tick checks the minute before 10:00:01; the sixty-first, at 10:01:01, shows it.
    EXPECT_EQ(ShownAfterTicks.indexOf(1), 60);
    EXPECT_EQ(ShownAfterTicks.last(), 1);
    EXPECT_EQ(Dialogs.Texts(), QStringList{QStringLiteral("\r\nPractice closes")});
    ForgetTimedMessageCheck();
}

TEST_F(MainFormTest, TheTickCarriesOutTheCallsTheCountdownDecidesInItsOrder)
{
    SetUpTwoRaceMeeting();
    SetUpCountdownCalls();
    TPreferences& P = *LivePreferences;
    // The three calls differ in their text alone; they share this small setter so that they are
    // spoken rather than played from a file and their texts can be found in the engine's record.
    const auto Speech = [](TSpeechInfo& Item, const QString& Text) {
        Item.UseSpeech = true;
        Item.SpeechText = Text;
        Item.BusyAction = QLatin1Char('Q');
    };
    Speech(P.WavSiren1, QStringLiteral("first siren"));
    Speech(P.WavRaceNext, QStringLiteral("The next race is"));
    Speech(P.WavRaceDirector, QStringLiteral("Race director"));
    // The times are chosen to fall between the countdown calls: the siren is set for 50 seconds
    // and the next-race call for 45, both after the 60-second call and before the one at 30. That
    // gives the expected list a single possible order.
    P.SoundSirenBeforeRace1 = {0, 50, 0};
    P.CallNextRaceBeforeSecs = 45;
    P.CallNextRaceDrivers = true;
    RaceData->RaceDirector.SetValue(1, QStringLiteral("Dan Evans"));
    StartCountdown(62, false);
    // 59 ticks of a 62-second countdown leave 3 seconds, so the call at 10 seconds has sounded and
    // the race has not started.
    for (int TickNo = 1; TickNo <= 59; ++TickNo)
        Tick();
    QStringList Spoken;
    for (const TSpeechRequest& Request : Engine->Requests())
        if (Request.Kind == TSpeechRequest::Speak)
            Spoken << Request.Text;
    // The timed call comes before the race director on the tick that has both.
    const QStringList Expected{CountdownCallText + QStringLiteral("60"), QStringLiteral("Race director Dan Evans"),
                               QStringLiteral("first siren"),
                               QStringLiteral("The next race is Buggy 2WD Group A, Round number 1, Race Number 1"),
                               QStringLiteral("Alice Brown"), QStringLiteral("Carl Dunn"), QStringLiteral("Eve Ford"),
                               CountdownCallText + QStringLiteral("30"), CountdownCallText + QStringLiteral("10")};
    qsizetype At = 0;
    for (const QString& Text : Expected) {
        // Searches from just after the last hit, so finding a text proves its place in the order
        // and not merely that it was spoken. Texts are matched by part, because the engine's text
        // may carry markup.
        const auto Found = std::find_if(Spoken.cbegin() + At, Spoken.cend(), [&](const QString& S) { return S.contains(Text); });
        ASSERT_NE(Found, Spoken.cend()) << Text.toStdString() << " in order, in " << Spoken.join(QLatin1Char('|')).toStdString();
        At = Found - Spoken.cbegin() + 1;
    }
    // Equal sizes close the gap the search leaves open: something spoken between two expected
    // texts would be skipped above but is counted here.
    EXPECT_EQ(Spoken.size(), Expected.size());
}

TEST_F(MainFormTest, MemoryPanelTurnsRedAbove250MegabytesAndTheWarningStaysOnceShown)
{
    constexpr quint64 MB = 1048576;
    quint64 Resident = 0;
    // The reader returns Resident by reference, so each case sets the figure and calls
    // DisplayMemoryUsage, with no dependence on the memory the test process really uses.
    const TScopedSeam Reader(ResidentMemoryReader, TResidentMemoryReader([&] { return Resident; }));
    MainForm->resize(1000, 700);
    QLabel* Panel = Controls().MainStatusMemPanel();
    QLabel* Warning = Controls().MemoryWarningPanel();
    struct TCase {
        quint64 Bytes;
        const char* Text;
        bool Red;
        bool WarningShown;
    };
    // The figure is cut down to whole megabytes before it is compared. One byte less than 251 MB
    // still counts as 250 and stays plain, while 251 turns red. The warning comes later, by 351,
    // and remains at 200 although the panel goes back to normal.
    const TCase Cases[] = {
        {250 * MB + MB - 1, "250.0", false, false},  // whole megabytes, rounded down
        {251 * MB, "251.0", true, false},
        {351 * MB, "351.0", true, true},
        {200 * MB, "200.0", false, true},  // back to normal; the warning is never hidden again
        {1234 * MB, "1,234.0", true, true},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        Resident = Case.Bytes;
        DisplayMemoryUsage();
        EXPECT_EQ(Panel->text(), QString::fromLatin1(Case.Text));
        const QString Sheet = Panel->styleSheet();
        if (Case.Red) {
            EXPECT_TRUE(Sheet.contains(QStringLiteral("color: ") + ProgramColour::AlertText.name())
                        && Sheet.contains(QStringLiteral("background: #ffffff")) && Sheet.contains(QStringLiteral("border: none")))
                << Sheet.toStdString();
        } else {
            // Normal means no style sheet at all, so the panel falls back to the window's own look
            // instead of being painted in a second set of fixed colours.
            EXPECT_TRUE(Sheet.isEmpty()) << Sheet.toStdString();
        }
        EXPECT_EQ(Warning->isVisibleTo(MainForm.data()), Case.WarningShown);
    }
    // Saves a picture for a person to look at when the environment variable names a file; in an
    // ordinary run it is unset and the window is not shown.
    if (const QByteArray Shot = qgetenv("TARVEX_SCREENSHOT"); !Shot.isEmpty()) {
        MainForm->show();
        QCoreApplication::processEvents();
        DisplayMemoryUsage();
        MainForm->grab().save(QString::fromLocal8Bit(Shot));
    }
    // Floating over the centre of the window.
    const QPoint Centre = Warning->geometry().center();
    // One pixel of tolerance covers the halving of odd widths and heights, where the two centres
    // may round in different directions.
    EXPECT_LE(std::abs(Centre.x() - MainForm->width() / 2), 1);
    EXPECT_LE(std::abs(Centre.y() - MainForm->height() / 2), 1);
    const QString Trace = QString::fromUtf8(ReadFileBytes(GetLogFileName()));
    EXPECT_TRUE(Trace.contains(QStringLiteral("Memory Usage")) && Trace.contains(QStringLiteral("351")));
}

TEST_F(MainFormTest, NextRaceGridShowsPlacesPlainlyInTheRowsFont)
{
    TtvStringGrid* Grid = Controls().NextRaceGrid();
    // Place 2 is left free by the draw; places 4 and after have nobody.
    TNextRaceGridDisplay Shown;
    Shown.Caption = QStringLiteral("Grid for Buggy 2WD A, Random");
    // The empty second row lies before an occupied one and is written as "(empty)", so a free
    // place in the middle of the grid can be told from the unused places at its end, which stay
    // blank.
    Shown.Rows = {{QStringLiteral(" 1"), QStringLiteral("Red"), QStringLiteral("Alice Brown"), QString(), QStringLiteral("Key 1")},
                  {QStringLiteral(" 2"), QString(), QString(), QString(), QString()},
                  {QStringLiteral(" 3"), QStringLiteral("Blu"), QStringLiteral("Carl Dunn"), QString(), QStringLiteral("Key 2")},
                  {QStringLiteral(" 4"), QString(), QString(), QString(), QString()}};
    MainScreenView.Get()->ShowNextRaceGrid(Shown);
    EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("Alice Brown"));
    EXPECT_EQ(Grid->Cells(2, 2), QStringLiteral("(empty)"));
    EXPECT_TRUE(Grid->Cells(2, 4).isEmpty());

    ASSERT_TRUE(Grid->OnGetCellColor);
    const QFont RowFont = Grid->font();
    struct TCase {
        int Row;
        bool Marked;
    };
    // Occupied places are marked and free ones are not, whether the free place lies inside the
    // grid or after the last driver. The cases cover both kinds.
    for (const TCase Case : {TCase{1, true}, TCase{2, false}, TCase{3, true}, TCase{4, false}}) {
        SCOPED_TRACE(Case.Row);
        QBrush Brush;
        QFont Font = RowFont;
        QColor Text;
        QChar Unused;
        // The colour handler is called directly, as the grid would do while painting, so the test
        // needs no visible window. It takes the row before the column, whereas Cells takes the
        // column first; column 0 holds the place number.
        Grid->OnGetCellColor(Grid, Case.Row, 0, TGridDrawState(), Brush, Font, Text, Unused);
        // The place number keeps the rows' font, so it lines up with the names.
        EXPECT_EQ(Font.pointSizeF(), RowFont.pointSizeF());
        EXPECT_GE(ContrastRatio(Text, Brush.color()), ReadableContrast);
        EXPECT_EQ(Brush.color() == QColor(Qt::white), Case.Marked);
    }
}

TEST_F(MainFormTest, NextRaceGridNamesTheCarsKeysUnderKeyboardInput)
{
    SetUpTwoRaceMeeting();
    LivePreferences->MaximumCarsInRace = 6;
    LivePreferences->RaceInputMethod = QChar(u'K');
    DisplayNextRaceGrid();
    TtvStringGrid* Grid = Controls().NextRaceGrid();
    EXPECT_EQ(Grid->Cells(4, 0), QStringLiteral("Transponder"));
    for (int Place = 1; Place <= 3; ++Place) {
        SCOPED_TRACE(Place);
        ASSERT_FALSE(Grid->Cells(2, Place).isEmpty());
        // NextRaceGridPlace leads from slot to place, but here the place is known and the slot is
        // wanted, so the slots are tried in turn. The bound of 6 is MaximumCarsInRace as set above
        // and stops the search if no slot matches.
        int Slot = 1;
        while (Slot < 6 && NextRaceGridPlace(Slot) != Place)
            ++Slot;
        EXPECT_EQ(Grid->Cells(4, Place), QStringLiteral("Key %1").arg(LivePreferences->CarKey.GetValue(Slot)));
    }
}

TEST_F(MainFormTest, TheWindowDrawsWhatTheLogicShowsWhileItLives)
{
    TMainScreenView* View = MainScreenView.Get();
    ASSERT_NE(View, nullptr);

    // Calls the window's drawing side with finished values, without the logic that works them out:
    // the text, whether it is red, and whether the warning shows. The second call proves that red
    // is taken off again.
    View->ShowMemoryUsage({QStringLiteral("400.0"), true, false});
    EXPECT_EQ(Controls().MainStatusMemPanel()->text(), QStringLiteral("400.0"));
    EXPECT_FALSE(Controls().MainStatusMemPanel()->styleSheet().isEmpty());
    View->ShowMemoryUsage({QStringLiteral("90.0"), false, false});
    EXPECT_TRUE(Controls().MainStatusMemPanel()->styleSheet().isEmpty());

    SetUpTwoRaceMeeting();
    StartCountdown(150, false);
    Tick();
    // One tick into a countdown of 150 seconds leaves 149. Started at 10:00:00, the race is due at
    // 10:02:30, which is shown without seconds as 10:02 am.
    EXPECT_EQ(Controls().MeetingNextRaceStartTime()->text(), CountdownDisplayText(149000));
    EXPECT_EQ(Controls().MeetingNextRaceStartTime()->text(), QStringLiteral("10:02 am"));

    // The grid's size and headings, its caption, its rows and the armed call button.
    LivePreferences->MaximumCarsInRace = 6;
    LivePreferences->RaceInputMethod = QChar(u'A');
    EXPECT_EQ(Controls().CallGridsButton()->text(), QStringLiteral("Call Grid"));
    DisplayNextRaceGrid();
    TtvStringGrid* Grid = Controls().NextRaceGrid();
    // Six cars and one heading row make seven rows. With input method 'A' the fifth column shows
    // the drivers' transponders, so the third place reads 1003; under keyboard input the same
    // column names the car's key.
    EXPECT_EQ(Grid->RowCount(), 7);
    EXPECT_EQ(Grid->Cells(4, 0), QStringLiteral("Transponder"));
    EXPECT_EQ(Controls().NextRaceGridCaptionPanel()->text(), QStringLiteral("Grid for Buggy 2WD A, Entry"));
    EXPECT_EQ(Grid->Cells(0, 3), QStringLiteral(" 3"));
    EXPECT_EQ(Grid->Cells(4, 3), QStringLiteral("1003"));
    EXPECT_EQ(Controls().CallGridsButton()->text(), QStringLiteral("Call Grids"));
    // While a grid is drawn the button offers to cancel the drawing.
    TMainScreenView* const Screen = MainScreenView.Get();
    ASSERT_TRUE(Screen);
    Screen->ShowCallGridsCaption(QStringLiteral("Cancel calc's"));
    EXPECT_EQ(Controls().CallGridsButton()->text(), QStringLiteral("Cancel calc's"));
    Screen->ShowCallGridsCaption(QStringLiteral("Call Grids"));
    // A race with fewer drivers leaves the places after them empty.
    OverallRaceNumber = 2;
    DisplayNextRaceGrid();
    EXPECT_EQ(Grid->Cells(2, 2), QStringLiteral("Ivy Jones"));
    EXPECT_TRUE(Grid->Cells(2, 3).isEmpty());
    EXPECT_EQ(Grid->Cells(0, 3), QStringLiteral(" 3"));
    LivePreferences->RaceInputMethod = QChar(u'K');

    // The marshal grid with its headings, and the caption and drivers of the race before the next.
    DisplayMarshals(0, false);
    TtvStringGrid* Marshals = Controls().MarshalsDisplay();
    EXPECT_EQ(Controls().MarshalsCaptionPanel()->text(), QStringLiteral("Marshals from Buggy 2WD A"));
    EXPECT_EQ(Marshals->Cells(0, 0), QStringLiteral("Car"));
    EXPECT_EQ(Marshals->Cells(1, 0), QStringLiteral("Name"));
    EXPECT_EQ(Marshals->Cells(2, 0), QStringLiteral("Freq"));
    EXPECT_EQ(Marshals->Cells(1, 1), QStringLiteral("Alice Brown"));
    EXPECT_EQ(Marshals->Cells(1, 3), QStringLiteral("Eve Ford"));

    // The window takes itself out of the seam when it is destroyed. Code that draws through
    // MainScreenView then finds a null pointer to test, not a dangling one.
    delete MainForm.data();
    EXPECT_EQ(MainScreenView.Get(), nullptr);
}

TEST_F(MainFormTest, MeetingLineEverySixtyTicksAndTimeStampAfterThreeHundred)
{
    SetUpTwoRaceMeeting();
    // The counter starts at -1, so 121 ticks run it from 0 to 120 and meet three multiples of 60.
    // The time stamp is not due yet.
    for (int TickNo = 1; TickNo <= 121; ++TickNo)
        Tick();
    // Ticks 0, 60 and 120 of the counter.
    EXPECT_EQ(TraceCount(QStringLiteral("Meeting Info: ")), 3);
    EXPECT_EQ(TraceCount(QStringLiteral("=== Logging current time- ")), 0);
    for (int TickNo = 122; TickNo <= 301; ++TickNo)
        Tick();
    EXPECT_EQ(TraceCount(QStringLiteral("=== Logging current time- ")), 1);
    // Tick 301 takes the counter to 300, where the time stamp is written and the counter goes back
    // to 0. With 0, 60, 120, 180 and 240 before it, this makes the sixth "Meeting Info" line.
    EXPECT_EQ(ClockTickCounter, 0);
    EXPECT_EQ(TraceCount(QStringLiteral("Meeting Info: ")), 6);
    // The meeting panel is filled on those ticks.
    EXPECT_TRUE(Controls().MeetingDescriptionLabel()->FullText().startsWith(QStringLiteral("Club Championship Round 3")));
}

// The description is the user's text: shown as it stands, never read as markup.
TEST_F(MainFormTest, TheMeetingDescriptionIsShownAsItStands)
{
    SetUpTwoRaceMeeting();
    MeetingDescription = QStringLiteral("<img src=\"x.png\"><b>Round 3</b>");
    for (int TickNo = 1; TickNo <= 61; ++TickNo)
        Tick();
    TtvElidedLabel* Label = Controls().MeetingDescriptionLabel();
    EXPECT_TRUE(Label->FullText().startsWith(MeetingDescription));
    EXPECT_EQ(Label->textFormat(), Qt::PlainText);
    // If the text were read as markup, the tags would vanish and the label would ask for less
    // room. Wanting at least the width of the raw string shows that the tags are drawn as letters.
    EXPECT_GE(Label->sizeHint().width(), Label->fontMetrics().horizontalAdvance(MeetingDescription));
}

TEST_F(MainFormTest, WithoutAMeetingThePanelShowsTheDescriptionPlaceholder)
{
    // The first tick refreshes the panel even without a meeting and puts the quoted placeholder
    // there; the trace gets no meeting line in that case.
    Tick();
    EXPECT_EQ(Controls().MeetingDescriptionLabel()->FullText(), QStringLiteral("\"Meeting Description\""));
    EXPECT_FALSE(Controls().MeetingElapsedTimeLabel()->isEnabled());
    EXPECT_EQ(TraceCount(QStringLiteral("Meeting Info: ")), 0);
}

TEST_F(MainFormTest, LongUserTextsAreCutInsteadOfWideningTheWindow)
{
    const QString Description = QStringLiteral("Club Championship Round 3 at the Riverside Raceway with the Junior "
                                               "Electric and Nitro Touring classes, heats and finals");
    const QString Preferences = QStringLiteral("Current Preferences: (7) ") + Description;
    Controls().CurrentPreferencesLabel()->SetText(Preferences);
    Controls().MeetingDescriptionLabel()->SetText(QStringLiteral("<img src=\"x\"> ") + Description);
    MainForm->adjustSize();

    // A small screen (1024 x 768) still holds the whole window.
    EXPECT_LE(MainForm->minimumSizeHint().width(), 1024 - 100);
    MainForm->resize(900, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(Controls().CurrentPreferencesLabel()->FullText(), Preferences);
    // Only the drawn text is shortened, ending in an ellipsis. FullText and the tool tip keep the
    // whole text, so a reader of the label's value should use FullText and not text().
    EXPECT_TRUE(Controls().CurrentPreferencesLabel()->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(Controls().CurrentPreferencesLabel()->toolTip(), Preferences);
    // The user's text is never read as markup.
    EXPECT_EQ(Controls().MeetingDescriptionLabel()->textFormat(), Qt::PlainText);
}

TEST_F(MainFormTest, NothingHappensOnceShutDownHasBegun)
{
    SetUpTwoRaceMeeting();
    StartCountdown(2, false);
    // One second of the two is left, the moment at which a tick would start the race. Doing
    // nothing is therefore a result of the shutdown flag and not of the time.
    AdvanceClockForTest(1000);
    Controls().ClockTimer()->start();
    SetConnectionTerminating();
    MainForm->ScreenTimers();
    // The figures are read while the flag is still set, and the flag is cleared before they are
    // checked. It belongs to the process, so left set it would stop the ticks of the tests that
    // follow.
    const int Starts = RaceScreensOpen();
    const int Counter = ClockTickCounter;
    ClearConnectionTerminatingForTest();
    EXPECT_EQ(Starts, 0);
    EXPECT_EQ(Counter, -1);
    EXPECT_TRUE(Controls().ClockTimer()->isActive());  // left as it was
    EXPECT_TRUE(Controls().MainStatusTimerPanel()->text().isEmpty());
}

TEST_F(MainFormTest, ResultsClosedAtTheLastRaceEndsTheMeetingOnce)
{
    SetUpTwoRaceMeeting();
    OverallRaceNumber = 2;
    RaceRunningState = RUNNING_RESULTS_CLOSED;
    // Five minutes in milliseconds, which the end of the race must add to RaceMinutesRun as 5.0.
    CurrentRaceTime = 5 * 60 * 1000;
    LivePreferences->DialogDisplays.SetValue(4, true);  // the user wants it as a dialog
    // The end-of-meeting web files write their CSV file into the meeting's reports folder.
    SaveDirectory = Path(QStringLiteral("meeting"));
    QDir().mkpath(SaveDirectory);
    const QString OldReports = MeetingReportsDirectory;
    MeetingReportsDirectory = Path(QStringLiteral("Reports"));
    LivePreferences->CreateWebFilesCSVFile = true;
    const QString WebCsv = MeetingReportsDirectory + QLatin1Char('/') + WebCSVFile;
    TScriptedDialogs Dialogs;
    ASSERT_TRUE(PostToMainWindow(WM_RACE_RESULTS_CLOSED, 0, 0));
    // Posting only queues the message. This call delivers what is queued for the main window at
    // once, so the results can be checked on the next line without running an event loop.
    QCoreApplication::sendPostedEvents(MainForm.data());
    EXPECT_EQ(RaceRunningState, RUNNING_NOTHING);
    // One past the last of the two races: a race number beyond the running order is how the
    // finished meeting is recorded.
    EXPECT_EQ(OverallRaceNumber, 3);
    EXPECT_EQ(MeetingRaces, 1);
    EXPECT_DOUBLE_EQ(RaceMinutesRun, 5.0);
    EXPECT_TRUE(MeetingEndProcessed);
    EXPECT_EQ(Dialogs.Texts().filter(QStringLiteral("Race meeting concluded")).size(), 1);
    // The status text alone, across the grid from row 1.
    EXPECT_EQ(Controls().MainNextRaceStringGrid()->Cells(0, 1), LivePreferences->DescriptionMeeting + QStringLiteral(" concluded"));
    EXPECT_TRUE(Controls().MainNextRaceStringGrid()->Cells(1, 1).isEmpty());
    EXPECT_TRUE(Controls().MainNextRaceStringGrid()->Cells(0, 2).isEmpty());
    EXPECT_TRUE(QFile::exists(WebCsv));
    // Taken away on purpose: if the second message ran the end-of-meeting reports again, the file
    // would come back, and the check further down looks for just that.
    QFile::remove(WebCsv);

    // Again, as from the developer menu: the meeting is not ended a second time.
    ASSERT_TRUE(PostToMainWindow(WM_RACE_RESULTS_CLOSED, 0, 0));
    QCoreApplication::sendPostedEvents(MainForm.data());
    EXPECT_EQ(Dialogs.Texts().filter(QStringLiteral("Race meeting concluded")).size(), 1);
    // The end-of-meeting reports ran once: their web files were not written again.
    EXPECT_FALSE(QFile::exists(WebCsv));
    MeetingReportsDirectory = OldReports;
    EXPECT_TRUE(Dialogs.Failures().isEmpty());
}

TEST_F(MainFormTest, ResultsClosedBeforeTheLastRaceMovesToTheNextRace)
{
    SetUpTwoRaceMeeting();
    RaceRunningState = RUNNING_RESULTS_CLOSED;
    // An arbitrary count in the middle of a minute. The change of race must set it back to -1, so
    // that the next tick refreshes the meeting panel instead of waiting for the next multiple of
    // 60.
    ClockTickCounter = 42;
    // A reminder after the first race of each round, one after the second, one for the end of the
    // round and one for a change of class: only the first is due here.
    TResizeUserMessages& Messages = LivePreferences->UserMessages;
    // Race 1 has just been run in round 1, so 'R' with 1 is due and 'R' with 2 is not. The round
    // still has race 2 to come, which rules out 'U', and both races are of the same class, which
    // rules out 'C'.
    const std::tuple<char16_t, int, QString> Reminders[] = {
        {u'R', 1, QStringLiteral("Refuel")}, {u'R', 2, QStringLiteral("Too early")},
        {u'U', 1, QStringLiteral("Round over")}, {u'C', 1, QStringLiteral("New class")}};
    for (int i = 1; i <= 4; ++i) {
        Messages.Key.SetValue(i, QChar(std::get<0>(Reminders[i - 1])));
        Messages.Value.SetValue(i, int32_t(std::get<1>(Reminders[i - 1])));
        Messages.Text.SetValue(i, std::get<2>(Reminders[i - 1]));
        Messages.UseSpeech.SetValue(i, false);
    }
    TScriptedDialogs Dialogs;
    SaveDirectory = Path(QStringLiteral("meeting"));
    QDir().mkpath(SaveDirectory);
    LivePreferences->CreateWebFilesCSVFile = true;
    // Calls the handler directly, without posting, so the whole sequence after a race has run by
    // the time the call returns.
    MainForm->HandleWindowMessage(WM_RACE_RESULTS_CLOSED, 0, 0);
    EXPECT_EQ(OverallRaceNumber, 2);
    EXPECT_EQ(ClockTickCounter, -1);
    EXPECT_FALSE(MeetingEndProcessed);
    // The reminders are decided for the race just run, before the meeting moves on.
    EXPECT_EQ(Dialogs.Texts(), QStringList{QStringLiteral("Reminder message set for after Race:1 Round:1\r\nRefuel")});
    EXPECT_EQ(Controls().MainNextRaceStringGrid()->Cells(1, 1), QStringLiteral("Buggy 2WD B"));
    EXPECT_EQ(Controls().MainNextRaceStringGrid()->Cells(1, 3), QStringLiteral("2 of 2"));
    EXPECT_EQ(Controls().NextRaceGrid()->Cells(2, 1), QStringLiteral("Gus Hall"));
    EXPECT_EQ(Controls().NextRaceGrid()->Cells(2, 2), QStringLiteral("Ivy Jones"));
    EXPECT_TRUE(Controls().NextRaceGrid()->Cells(2, 3).isEmpty());
    // The after-race tasks and the reminders of race 1 of round 1 come first, then the refresh of
    // the standings for the new next race; the meeting goes on.
    EXPECT_EQ(Recorded.Count(QStringLiteral("CheckClassCompleted")), 1);
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("UpdateCurrentResults")), QList<QStringList>{QStringList{"False"}});
    const QStringList Order = Recorded.Routines();
    // The class check belongs to the race just run and the standings to the race that comes next,
    // so their order shows that the first work is done before the meeting moves on.
    EXPECT_LT(Order.indexOf(QStringLiteral("CheckClassCompleted")), Order.indexOf(QStringLiteral("UpdateCurrentResults")));
    // No web files before the meeting ends.
    EXPECT_FALSE(QFile::exists(SaveDirectory + QLatin1Char('/') + FileOutput + QLatin1Char('/') + WebCSVFile));
}

// As at a restart with translation on (the main window made before the table is loaded, then made
// again, Next Race Details made after): the captions the program sets after the making read
// translated too, and the buttons still do what their own caption says. Next Race Details'
// "Pause" pauses and resumes the countdown by clicks, the main window's "Call Grids" shows its
// translation, and the setup screen opened later shows its "Cancel" translated.
TEST_F(MainFormTest, WithTranslationOnTheCaptionsSetAfterTheMakingReadTranslated)
{
    // A local object with a destructor, so translation is switched off and both tables are emptied
    // even when a failed ASSERT leaves the test early. Otherwise later tests would compare
    // captions against translated ones.
    struct TTranslationOff {
        ~TTranslationOff()
        {
            TranslationActive = false;
            NativeTexts.clear();
            TranslatedTexts.clear();
        }
    } Off;
    // The first line carries the version that the set-up call below is given; each further line
    // holds a native text and its translation with three equals signs between them.
    WriteFileBytes(JoinPath(PreferenceFilesFolder, LanguageConversionFileName),
                   "2026.1.1\r\nPause===Halte\r\nResume===Reprendre\r\nCall Grids===Appeler\r\nCancel===Annuler\r\n");
    LanguageTranslationSetup(QStringLiteral("2026.1.1"), PreferenceFilesFolder);
    ASSERT_TRUE(TranslationActive);
    // The window was made in SetUp, before the table existed. Making it again sends its captions
    // through the translation, as a restart of the program does.
    MainForm->RecreateForm();
    SetUpTwoRaceMeeting();
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::No());
    ShowNextRaceDetails();
    ASSERT_TRUE(NextRaceDetailsForm);
    StartCountdown(150, false);
    Tick();
    auto* Pause = NextRaceDetailsForm->findChild<QPushButton*>(QStringLiteral("PauseTimerButton"));
    ASSERT_TRUE(Pause);
    EXPECT_EQ(Pause->text(), QStringLiteral("Halte"));
    QTest::mouseClick(Pause, Qt::LeftButton);
    // The button now reads as its translation, yet the click still pauses. What it does must
    // follow the native caption, since comparing the shown text with "Pause" would fail in another
    // language.
    EXPECT_EQ(CountdownStatus, COUNTDOWN_USER_SUSPENDED);
    EXPECT_EQ(Pause->text(), QStringLiteral("Reprendre"));
    QTest::mouseClick(Pause, Qt::LeftButton);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_ACTIVE);
    EXPECT_EQ(Pause->text(), QStringLiteral("Halte"));

    LivePreferences->MaximumCarsInRace = 6;
    LivePreferences->RaceInputMethod = QChar(u'A');
    DisplayNextRaceGrid();
    EXPECT_EQ(Controls().CallGridsButton()->text(), QStringLiteral("Appeler"));
    // The native caption is kept beside the shown one; program code that needs to know what the
    // button stands for has to ask for it in this way.
    EXPECT_EQ(NativeCaptionOf(Controls().CallGridsButton()), QStringLiteral("Call Grids"));

    ShowMeetingsScreen(false, false);
    ASSERT_TRUE(SetupMeetingsForm);
    auto* Cancel = SetupMeetingsForm->findChild<QPushButton*>(QStringLiteral("CancelButton"));
    ASSERT_TRUE(Cancel);
    EXPECT_EQ(Cancel->text(), QStringLiteral("Annuler"));
    delete SetupMeetingsForm.data();
    delete NextRaceDetailsForm.data();
}

// The after-race tasks run while the meeting setup screen is open: the Next Race Details window
// names the new next race as the main window does, not the race just run.
TEST_F(MainFormTest, ResultsClosedWithTheSetupScreenOpenNameTheNewNextRaceInTheDetailsWindow)
{
    SetUpTwoRaceMeeting();
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::No());
    ShowNextRaceDetails();
    // The details window is open before the race closes, so what it shows afterwards must come
    // from a refresh and not from being filled for the first time.
    ASSERT_TRUE(NextRaceDetailsForm);
    ShowMeetingsScreen(false, false);
    ASSERT_TRUE(SetupMeetingsForm);
    EXPECT_TRUE(NextRaceDetailsForm->NextRaceText().startsWith(QStringLiteral("Buggy 2WD A")))
        << qPrintable(NextRaceDetailsForm->NextRaceText());
    RaceRunningState = RUNNING_RESULTS_CLOSED;
    MainForm->HandleWindowMessage(WM_RACE_RESULTS_CLOSED, 0, 0);
    EXPECT_EQ(OverallRaceNumber, 2);
    EXPECT_TRUE(NextRaceDetailsForm->NextRaceText().startsWith(QStringLiteral("Buggy 2WD B")))
        << qPrintable(NextRaceDetailsForm->NextRaceText());
    EXPECT_EQ(Controls().MainNextRaceStringGrid()->Cells(1, 1), QStringLiteral("Buggy 2WD B"));
    delete SetupMeetingsForm.data();
    delete NextRaceDetailsForm.data();
}

// A meeting completed earlier in the run leaves no "Meeting completed" beside the races of the
// test meeting set up from the Help menu after it.
TEST_F(MainFormTest, TheTestMeetingAfterACompletedMeetingShowsItsFinishNotCompleted)
{
    const TScopedMeetingRoutines Routines;
    SetUpTwoRaceMeeting();
    // Three is one past the end of the two-race meeting, which makes it a completed one without
    // running anything.
    OverallRaceNumber = 3;
    auto* Caption = MainForm->findChild<QLabel*>(QStringLiteral("EstdFinishDescrip1"));
    ASSERT_NE(Caption, nullptr);
    const QString Before = Caption->text();
    // Back to -1 so that the next tick is number 0 and fills the meeting panel, where the caption
    // belongs. Without it the change would show only at the counter's next multiple of 60.
    ClockTickCounter = -1;
    Tick();
    ASSERT_EQ(Caption->text(), QStringLiteral("Meeting completed"));

    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    MainForm->Item(QStringLiteral("SetupTestMeeting"))->trigger();
    ASSERT_TRUE(SetupMeetingsForm);
    QTest::mouseClick(SetupMeetingsForm->findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(SetupMeetingsForm);
    // Race 3 lay past the end of the old meeting but is inside the longer test meeting. This makes
    // sure that the new running order is loaded before the caption is judged.
    ASSERT_EQ(CheckMeetingOver(3), 0);
    ClockTickCounter = -1;
    Tick();
    EXPECT_EQ(Caption->text(), Before);
    EXPECT_EQ(Caption->text(), QStringLiteral("Meeting Finish"));
}

// Setting the test meeting up again over the one raced in its folder (the program's question
// answered Yes): the old races go with the old meeting, set aside under ".BRS" names, so the next
// start begins the new test meeting at its first race with nothing run.
TEST_F(MainFormTest, TheTestMeetingSetUpAgainSetsTheRacesOfTheOldOneAside)
{
    const TScopedMeetingRoutines Routines;
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    SetUpTestMeetingFromTheMenu();
    const QString Folder = SaveDirectory;
    // Races 1 and 2 run, race 3 under way (its interim copy written).
    const auto Save = [](int Overall, QChar Source) {
        OverallRaceNumber = uint16_t(Overall);
        RaceStartTime = DateTimeToTimeStamp(NowDateTime());
        TResizeRunRace& Race = *CurrentRunRace;
        Race.Clear();
        TResizeRunRaceDriver& Cars = *Race.Drivers[0];
        // Follows the running order from the race number to its class row, so the saved result
        // carries the names of the drivers who are entered in that race.
        const int Row = OverallRaces->RacePointer.GetValue(Overall);
        for (int Car = 1; Car <= 2; ++Car) {
            Cars.Name.SetValue(Car, RaceEntries->Name.GetValue(Row, Car));
            Cars.RaceTimes.SetValue(Car, 1, int32_t(20000 + Car));
            Cars.RaceTimes.SetValue(Car, 2, -1000);
            Cars.LapsDone.SetValue(Car, 1);
            Cars.FinalTime.SetValue(Car, int32_t(20000 + Car));
        }
        QString FileName;
        ASSERT_TRUE(SaveRaceResults(nullptr, Source, FileName));
    };
    Save(1, QChar(SAVE_AFTER_RACE));
    Save(2, QChar(SAVE_AFTER_RACE));
    // Race 3 is saved as an interim copy, so it exists as a .int file without a final result. The
    // load below therefore resumes at race 3 and not at race 4.
    Save(3, QChar(SAVE_INTERIM));
    const QStringList Old{QStringLiteral("Race Result01.dat"), QStringLiteral("Race Result02.dat"),
                          QStringLiteral("Race Result03.int")};
    for (const QString& Name : Old)
        ASSERT_TRUE(QFile::exists(Folder + QLatin1Char('/') + Name)) << qPrintable(Name);
    LoadMeetingData(true);
    ASSERT_EQ(OverallRaceNumber, 3);

    // This one question gets its own scripted answer, found by part of its text. The default would
    // also say Yes, but the script can then tell that the question has come.
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("already holds a meeting"));
    SetUpTestMeetingFromTheMenu();
    EXPECT_EQ(SaveDirectory, Folder);
    for (const QString& Name : Old)
        EXPECT_FALSE(QFile::exists(Folder + QLatin1Char('/') + Name)) << qPrintable(Name);
    // Final results change their .dat to .BRS, while the interim copy keeps .int and gets .BRS
    // behind it. The two kinds of one race can therefore lie side by side without taking the same
    // name.
    for (const QString& Name : {QStringLiteral("Race Result01.BRS"), QStringLiteral("Race Result02.BRS"),
                                QStringLiteral("Race Result03.int.BRS")})
        EXPECT_TRUE(QFile::exists(Folder + QLatin1Char('/') + Name)) << qPrintable(Name);

    // The next start: the test meeting from its first race.
    MeetingRaces = 7;
    LoadMeetingData(true);
    EXPECT_EQ(OverallRaceNumber, 1);
    EXPECT_EQ(MeetingRaces, 0);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << qPrintable(Dialogs.Failures().join(QLatin1Char('\n')));
}

// The test meeting set up again and again over raced ones: each setting-up sets the old race
// aside in the meeting folder beside the copies set aside before it, each under a name of its
// own, none overwritten, with no backup area in use (as a fresh installation runs).
TEST_F(MainFormTest, TheTestMeetingSetUpAgainKeepsEverySetAsideCopyOfTheOldRaces)
{
    const TScopedMeetingRoutines Routines;
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    // Both backup settings are global and are put back when the test ends. They are switched off
    // here so that the copies can only be looked for in the meeting folder itself.
    const TKeptValue<bool> Backup(UseBackupDataArea);
    const TKeptValue<QString> Root(BackupDataRoot);
    BackupDataRoot.clear();
    UseBackupDataArea = false;
    // The first race run, its winner's time telling the meetings apart.
    const auto RunFirstRace = [](int Time, QByteArray& Written) {
        OverallRaceNumber = 1;
        RaceStartTime = DateTimeToTimeStamp(NowDateTime());
        TResizeRunRace& Race = *CurrentRunRace;
        Race.Clear();
        TResizeRunRaceDriver& Cars = *Race.Drivers[0];
        Cars.Name.SetValue(1, RaceEntries->Name.GetValue(1, 1));
        Cars.RaceTimes.SetValue(1, 1, int32_t(Time));
        Cars.RaceTimes.SetValue(1, 2, -1000);
        Cars.LapsDone.SetValue(1, 1);
        Cars.FinalTime.SetValue(1, int32_t(Time));
        QString FileName;
        ASSERT_TRUE(SaveRaceResults(nullptr, QChar(SAVE_AFTER_RACE), FileName));
        Written = ReadFileBytes(FileName);
    };
    QList<QByteArray> Runs;
    // Four set-ups with three races run between them: the second, third and fourth each set one
    // old result aside. The winner's times 20001, 20002 and 20003 make the three files different
    // from each other.
    for (int Meeting = 1; Meeting <= 4; ++Meeting) {
        SetUpTestMeetingFromTheMenu();
        if (Meeting < 4)
            RunFirstRace(20000 + Meeting, Runs.emplace_back());
    }
    const QString Folder = SaveDirectory;
    // Every set-aside copy is in the folder, the first under the first name.
    EXPECT_EQ(ReadFileBytes(JoinPath(Folder, QStringLiteral("Race Result01.BRS"))), Runs.value(0));
    // The first copy takes the plain name and later ones get a number, starting with (2).
    // Comparing the contents shows that the older copies kept their names and were not shifted or
    // overwritten.
    EXPECT_EQ(ReadFileBytes(JoinPath(Folder, QStringLiteral("Race Result01 (2).BRS"))), Runs.value(1));
    EXPECT_EQ(ReadFileBytes(JoinPath(Folder, QStringLiteral("Race Result01 (3).BRS"))), Runs.value(2));
    EXPECT_NE(Runs.value(0), Runs.value(1));
    EXPECT_NE(Runs.value(1), Runs.value(2));
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << qPrintable(Dialogs.Failures().join(QLatin1Char('\n')));
}

// Set up over a meeting that had run races, the test meeting's own figures and date show on the
// main window at once, not at the clock's next round of them.
TEST_F(MainFormTest, TheTestMeetingShowsItsOwnFiguresAndDateAtOnce)
{
    const TScopedMeetingRoutines Routines;
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    SetUpTwoRaceMeeting();
    MeetingRaces = 1;
    MeetingStartSeconds = 9 * 3600;
    MeetingDateText = QStringLiteral("09:00 01/05/2017");
    // The first tick of the test fills the panel with the old meeting's description and date, so
    // there is something out of date for the set-up to replace.
    Tick();
    const QString Before = Controls().MeetingDescriptionLabel()->FullText();
    ASSERT_TRUE(Before.startsWith(QStringLiteral("Club Championship Round 3"))) << qPrintable(Before);
    ASSERT_TRUE(Before.contains(QStringLiteral("2017"))) << qPrintable(Before);

    MainForm->Item(QStringLiteral("SetupTestMeeting"))->trigger();
    ASSERT_TRUE(SetupMeetingsForm);
    EXPECT_EQ(MeetingRaces, 0);
    // No tick runs between the menu command and this reading. The new text must therefore have
    // been drawn by the set-up itself.
    const QString After = Controls().MeetingDescriptionLabel()->FullText();
    EXPECT_NE(After, Before);
    EXPECT_TRUE(After.startsWith(QStringLiteral("Meeting Description"))) << qPrintable(After);
    EXPECT_FALSE(After.contains(QStringLiteral("2017"))) << qPrintable(After);
    // A zero pointer ends the running order, so this counts the test meeting's races without
    // fixing their number in the test.
    int Races = 0;
    while (OverallRaces->RacePointer.GetValue(Races + 1) != 0)
        ++Races;
    EXPECT_EQ(Controls().MeetingRacesCompleted()->text(), QStringLiteral("0 of %1").arg(Races));
    delete SetupMeetingsForm.data();
}

// The test meeting's frequencies, typed as channels, show as channels on every screen: before its
// entries are saved, after the setup screen's Save (the file keeps them as frequencies) and after
// the meeting is read back from its folder as a restart after a fault reads it, on the next race's
// grid and among the marshals alike.
TEST_F(MainFormTest, TheTestMeetingsChannelsShowAsChannelsAfterASaveAndAResume)
{
    const TScopedMeetingRoutines Routines;
    // The display mode is a global outside the preference set, so the fixture does not look after
    // it; it is put back here when the test ends.
    const TKeptValue<uint8_t> Mode(FrequencyDisplayMode);
    LivePreferences->OptionsFrequencies = true;
    // As the start applies the preference set, before any screen is opened.
    ApplyPreferencesToGlobals();
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    MainForm->Item(QStringLiteral("SetupTestMeeting"))->trigger();
    ASSERT_TRUE(SetupMeetingsForm);
    // Draws both grids again and joins the first two rows of each into one text, with "|" between
    // cells. A search for "|66" thus finds a cell that begins with 66, and one look covers the
    // next race and the marshals alike.
    const auto Shown = [] {
        DisplayNextRaceGrid();
        DisplayMarshals(0, false);
        QStringList Texts;
        for (TtvStringGrid* Grid : {Controls().NextRaceGrid(), Controls().MarshalsDisplay()})
            for (int Row = 1; Row <= 2; ++Row)
                Texts << Grid->Rows(Row).join(QLatin1Char('|'));
        return Texts.join(QLatin1Char('/'));
    };
    // Both halves are needed: a channel must be there, and no text may hold the start of a
    // frequency such as "29." or "75.". A mixture of the two notations fails.
    const auto ShowsChannels = [](const QString& Texts) {
        return Texts.contains(QStringLiteral("|66")) && !Texts.contains(QStringLiteral("29.")) &&
               !Texts.contains(QStringLiteral("75."));
    };
    // Saving turns the entries into the form the file uses. The rows shown afterwards must
    // nevertheless keep the channels that were typed.
    SetupMeetingsForm->findChild<QAction*>(QStringLiteral("SaveButton"))->trigger();
    QTest::mouseClick(SetupMeetingsForm->findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(SetupMeetingsForm);
    EXPECT_EQ(EntryFrequencyText(1, 1), QStringLiteral("10"));
    const QString AfterSave = Shown();
    EXPECT_TRUE(ShowsChannels(AfterSave)) << qPrintable(AfterSave);

    // The restart: the entries file holds the frequencies as numbers.
    FrequencyDisplayMode = 3;
    ApplyPreferencesToGlobals();
    LoadMeetingData(true);
    // The stored text is the frequency itself, while the same entry is shown as channel 10 two
    // lines further down: the conversion happens at display time and leaves the data alone.
    ASSERT_EQ(RaceEntries->Frequencies.GetValue(1, 1, 1), QStringLiteral("29.725"));
    const QString AfterResume = Shown();
    EXPECT_TRUE(ShowsChannels(AfterResume)) << qPrintable(AfterResume);
    EXPECT_EQ(EntryFrequencyText(1, 1), QStringLiteral("10"));
}

// A race added on the setup screen while the main window showed it, then the changes discarded
// with Cancel: the main window shows the meeting as it was saved again, its next race and count.
TEST_F(MainFormTest, DiscardedSetupChangesLeaveTheMainWindowShowingTheSavedMeeting)
{
    const TScopedMeetingRoutines Routines;
    SetUpTwoRaceMeeting();
    SaveDirectory = Path(QStringLiteral("meeting"));
    QDir().mkpath(SaveDirectory);
    // Writes the two-race meeting to its folder first, because Cancel brings the entries back from
    // what was saved there.
    ASSERT_TRUE(SaveEntries(false));
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    MainForm->UpdateMainScreen();
    ASSERT_EQ(Controls().MainNextRaceStringGrid()->Cells(1, 3), QStringLiteral("1 of 2"));
    MainForm->Item(QStringLiteral("SetupMeetingMenu"))->trigger();
    ASSERT_TRUE(SetupMeetingsForm);
    QTest::mouseClick(SetupMeetingsForm->findChild<QPushButton*>(QStringLiteral("NewRaceButton")), Qt::LeftButton);
    // Checks that the new race really reached the running order. Otherwise the return to two races
    // at the end would prove nothing.
    ASSERT_GT(RunningOrderLength(), 2);
    MainForm->UpdateMainScreen();
    ASSERT_EQ(Controls().MainNextRaceStringGrid()->Cells(1, 3), QStringLiteral("1 of 3"));
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Discard changes to Races Entries?"));
    QTest::mouseClick(SetupMeetingsForm->findChild<QPushButton*>(QStringLiteral("CancelButton")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(SetupMeetingsForm);
    // The running order in memory is back to its saved length, and the window's "1 of 2" below was
    // drawn after that, with no call of UpdateMainScreen from the test.
    EXPECT_EQ(RunningOrderLength(), 2);
    // The class as the entries file gives it back (the kit's case conversion applied).
    EXPECT_EQ(Controls().MainNextRaceStringGrid()->Cells(1, 1).toUpper(), QStringLiteral("BUGGY 2WD A"));
    EXPECT_EQ(Controls().MainNextRaceStringGrid()->Cells(1, 3), QStringLiteral("1 of 2"));
}

// The race's close opens the next race's quick test itself (at once, or when its delay runs
// out): the close of the results window opens none, however the settings ask for it.
TEST_F(MainFormTest, TheResultsWindowsCloseOpensNoQuickTest)
{
    SetUpTwoRaceMeeting();
    QStringList Status;
    const TScopedSeam<TStatusBarMessageRoutine> Bar(StatusBarMessageRoutine,
                                                    [&](const QString& Text, const QString&) { Status << Text; });
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::No());
    SaveDirectory = Path(QStringLiteral("meeting"));
    QDir().mkpath(SaveDirectory);
    const TKeptValue<QChar> Method(LivePreferences->RaceInputMethod);
    const TKeptValue<bool> QuickStart(LivePreferences->TransponderQuickStartRace);
    const TKeptValue<decltype(LivePreferences->StartQuickTestAfterRace)> Delay(LivePreferences->StartQuickTestAfterRace);
    // The input method, quick start and zero delay together ask for a quick test after a race, so
    // that its absence below is a decision and not a matter of settings.
    LivePreferences->RaceInputMethod = QChar(INPUT_PURE_RC4_NETWORK);
    LivePreferences->TransponderQuickStartRace = true;
    LivePreferences->StartQuickTestAfterRace = 0;
    OverallRaceNumber = 1;
    RaceRunningState = RUNNING_RESULTS_CLOSED;
    MainForm->HandleWindowMessage(WM_RACE_RESULTS_CLOSED, 0, 0);
    EXPECT_TRUE(Status.filter(QStringLiteral("Starting quick transponder test...")).isEmpty());
    EXPECT_EQ(TransponderTestState, TRANSPONDER_TEST_CLOSED);
    // Takes away a quick test window if one did open, so a failure here does not spread to later
    // tests. The list is a copy, so windows can be deleted while going through it.
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (Window->objectName() == TransponderQuickFormName)
            delete Window;
}

TEST_F(MainFormTest, MessagesPostedFromAnotherThreadAreHandledOnTheMainThreadByNumber)
{
    SetUpTwoRaceMeeting();
    // The new next race gets the main screen's checks, whose warnings are answered here.
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    // The thread is joined before the main thread handles anything, so the three messages are
    // certain to wait in the queue. The race number still at 1 proves that posting does not call
    // the handler.
    std::thread Poster([] {
        PostToMainWindow(WM_CHANGE_NEXT_RACE, 2, 0);
        AddEmailStatus(QStringLiteral("E-mail sent to Alice Brown"));
        AddEmailStatus(QStringLiteral("E-mail sent to Carl Dunn"));
    });
    Poster.join();
    EXPECT_EQ(OverallRaceNumber, 1);  // nothing runs until the main thread takes the messages
    QCoreApplication::sendPostedEvents(MainForm.data());
    EXPECT_EQ(OverallRaceNumber, 2);
    EXPECT_EQ(Controls().NextRaceGrid()->Cells(2, 1), QStringLiteral("Gus Hall"));
    ASSERT_GE(Controls().StatusList()->count(), 2);
    // The status list keeps its newest line on top, so the second text is at index 0 although both
    // were taken in the order they were added.
    EXPECT_TRUE(Controls().StatusList()->itemText(0).endsWith(QStringLiteral("E-mail sent to Carl Dunn")));
    EXPECT_TRUE(Controls().StatusList()->itemText(1).endsWith(QStringLiteral("E-mail sent to Alice Brown")));
    QString Left;
    // The queue of e-mail texts is empty afterwards: the window took both and did not stop at one
    // text per message.
    EXPECT_FALSE(NextEmailStatus(Left));
}

TEST_F(MainFormTest, EmailStatusTextsAlsoReachTheExportingResultsPageWhileItIsShown)
{
    LivePreferences->OptionsHTMLviaLAN = true;
    QStringList Listed;
    bool Ran = false;
    // OpenPreferencesForm does not return until the window closes, so the work is queued
    // beforehand and runs inside that window's own event loop. Setting the modal result at its end
    // is what lets the test go on.
    QTimer::singleShot(0, [&] {
        auto* Page = PreferencesForm ? qobject_cast<TPreferencesHTMLviaLANForm*>(PreferencesForm->CurrentPreferencesTabForm()) : nullptr;
        ASSERT_NE(Page, nullptr);
        Ran = true;
        std::thread Poster([] { AddEmailStatus(QStringLiteral("E-mail sent to Alice Brown")); });
        Poster.join();
        QCoreApplication::sendPostedEvents(MainForm.data());
        for (int Row = 0; Row < Page->TestEmailMessagesListBox->count(); ++Row)
            Listed << Page->TestEmailMessagesListBox->item(Row)->text();
        PreferencesForm->SetModalResult(mrCancel);
    });
    OpenPreferencesForm(QStringLiteral("Exporting Results"), false, -1, false);
    // A failed ASSERT inside the queued function leaves that function only. This check makes the
    // test itself fail if the work did not get through.
    ASSERT_TRUE(Ran);
    EXPECT_EQ(Listed, QStringList{QStringLiteral("E-mail sent to Alice Brown")});
}

TEST_F(MainFormTest, ChangeOfNextRaceOutsideTheRunningOrderIsIgnoredAndLogged)
{
    SetUpTwoRaceMeeting();
    // With races 1 and 2 in the order, 0 and 3 are the nearest wrong numbers on either side.
    // 0x10003 does not fit in 16 bits and would turn into 3 if it were cut down, so the full value
    // has to be examined.
    for (const qintptr Race : {qintptr(0), qintptr(3), qintptr(7), qintptr(0x10003)}) {
        SCOPED_TRACE(Race);
        MainForm->HandleWindowMessage(WM_CHANGE_NEXT_RACE, Race, 0);
        EXPECT_EQ(OverallRaceNumber, 1);
    }
    EXPECT_EQ(TraceCount(QStringLiteral("ignored, not in the running order")), 4);
    // A number the window does not know is left to the base form.
    EXPECT_FALSE(MainForm->HandleWindowMessage(WM_USER + 0x7F, 0, 0));
    EXPECT_TRUE(MainForm->HandleWindowMessage(WM_FTP_WORK_END, 5, 1));
}

TEST_F(MainFormTest, ViewSettingsShowAndHideTheirItems)
{
    // Off comes first, then on, so each item has to change in both directions; an item that is
    // simply visible by default would fail the first round.
    for (const bool On : {false, true}) {
        SCOPED_TRACE(On);
        LivePreferences->OptionsDatabase = On;
        LivePreferences->OptionsBackDoors = On;
        LivePreferences->OptionsMasterSlave = On;
        MainForm->OnAccessChange(MainForm.data());
        for (const char* Name : {"DatabaseMenu", "DataBaseButton", "BackDoorButton", "ToolsBackDoors", "TestHardwareMasterSlave"}) {
            ASSERT_NE(MainForm->Item(QString::fromLatin1(Name)), nullptr) << Name;
            EXPECT_EQ(MainForm->Item(QString::fromLatin1(Name))->isVisible(), On) << Name;
        }
    }
    // Another window, or the tool bar being configured, changes nothing.
    LivePreferences->OptionsDatabase = false;
    // The setting is off by now, yet the menu stays: the handler acts only when it is given the
    // main window itself.
    MainForm->OnAccessChange(nullptr);
    EXPECT_TRUE(MainForm->Item(QStringLiteral("DatabaseMenu"))->isVisible());
}

TEST_F(MainFormTest, FrequencyItemsListAndPrintTheEntries)
{
    SetUpTwoRaceMeeting();
    // Two drivers share one frequency, so the list must bring them together in a single row with
    // their names joined by a comma, not in two rows.
    for (int Slot = 1; Slot <= 2; ++Slot) {
        RaceEntries->FreqBand1.SetValue(1, Slot, 0);
        RaceEntries->FreqUsed.SetValue(1, Slot, 1);
        RaceEntries->Frequencies.SetValue(1, Slot, 1, QStringLiteral("27.125"));
    }
    LivePreferences->FreqConvScreen = 3;
    MainForm->Item(QStringLiteral("ListAllUsedFrequenciesMenu"))->trigger();
    TDisplayAllFreqsForm* Shown = DisplayAllFreqsForms[int(TFrequencyListSource::Entries)];
    ASSERT_NE(Shown, nullptr);
    EXPECT_TRUE(Shown->isVisible());
    EXPECT_EQ(Shown->windowTitle(), QStringLiteral("List All Entry Frequencies"));
    EXPECT_EQ(FrequencyListColumn, 3);
    bool Listed = false;
    for (int Row = 0; Row < Shown->DriverListStringGrid->RowCount(); ++Row)
        Listed |= Shown->DriverListStringGrid->Cells(1, Row) == QStringLiteral("Alice Brown,Carl Dunn");
    EXPECT_TRUE(Listed);
    // Closes the list before printing, so that the form found and closed in the next part is the
    // one the print command opens for itself.
    delete Shown;

    {
        const TRecordedCalls Recorded;
        MainForm->Item(QStringLiteral("PrintAllFreqDisplay"))->trigger();
        // The print command's form is deleted later as well. Sending the deferred deletions here
        // makes the pointer check at the end of the block meaningful.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<QStringList> Opened{{QStringLiteral("List All Entry Frequencies"), QStringLiteral("P"), QStringLiteral("List All Entry Frequencies"), QStringLiteral("False")}};
        EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")), Opened);
        EXPECT_TRUE(Recorded.Arguments(QStringLiteral("Print")).contains(
            QStringList({QStringLiteral("10"), QStringLiteral(" "), QStringLiteral("Alice Brown,Carl Dunn"), QStringLiteral("False"), QStringLiteral("3")})));
        EXPECT_EQ(Recorded.Count(QStringLiteral("PrinterClose")), 1);
        EXPECT_EQ(DisplayAllFreqsForms[int(TFrequencyListSource::Entries)], nullptr) << "closed after printing";
    }

    // Without a meeting the guard refuses and nothing is printed.
    MeetingDataLoaded = false;
    TScriptedDialogs Dialogs;
    // A new recorder starts with no calls, so the count of zero below concerns the refused command
    // and not the printing before it.
    const TRecordedCalls Recorded;
    MainForm->Item(QStringLiteral("PrintAllFreqDisplay"))->trigger();
    EXPECT_EQ(Recorded.Count(QStringLiteral("PrintSystemCreate")), 0);
    EXPECT_EQ(Dialogs.Requests().size(), 1);
}

TEST_F(MainFormTest, StartButtonDropsDownTheSuperPoleCarsOnlyForASuperPoleRace)
{
    SetUpTwoRaceMeeting();
    RaceData->SuperPole.SetValue(1, true);
    // Gives the group three cars, and the menu is expected to have as many entries. In the test
    // after this one the size differs from the number of drivers.
    RaceData->InEachGroupAfterSorting.SetValue(1, 5, int32_t(3));
    MainForm->OnAccessChange(MainForm.data());
    auto* Button = qobject_cast<QToolButton*>(
        Controls().MainButtonToolBar()->widgetForAction(MainForm->Item(QStringLiteral("StartRaceButton"))));
    ASSERT_NE(Button, nullptr);
    ASSERT_NE(Button->menu(), nullptr);
    const QList<QAction*> Cars = Button->menu()->actions();
    ASSERT_EQ(Cars.size(), 3);
    EXPECT_TRUE(Cars[0]->text().endsWith(QStringLiteral(": Alice Brown")));
    EXPECT_TRUE(Cars[2]->text().endsWith(QStringLiteral(": Eve Ford")));

    OverallRaceNumber = 2;
    // The menu is rebuilt on this call. Race 2 is an ordinary race, so the button loses its menu
    // altogether and does not merely get an empty one.
    MainForm->OnAccessChange(MainForm.data());
    EXPECT_EQ(Button->menu(), nullptr);
}

// The Start button of a Super Pole race read back from the meeting's file drops down its cars:
// as many as its group's size, or every entered car when the row has no size. Choosing one
// starts the race at that car's warm-up on the race screen.
TEST_F(MainFormTest, TheStartButtonOfASuperPoleLoadedFromItsFileListsItsCars)
{
    SetUpTwoRaceMeeting();
    RaceData->SuperPole.SetValue(1, true);
    OverallRaces->RaceTime.SetValue(1, 5);
    LivePreferences->SuperPoleGap = 0;
    SaveDirectory = Path(QStringLiteral("meeting"));
    QDir().mkpath(SaveDirectory);
    // Reports one tebibyte free, so the check for low disk space has nothing to say and the test
    // does not depend on the machine it runs on.
    const TScopedSeam<TFreeDiskSpaceRoutine> Disk(FreeDiskSpaceRoutine, [](const QString&) { return int64_t(1) << 40; });
    TScriptedDialogs Dialogs;
    // Size 2 cuts the three entered drivers to the first two, and size 0 stands for no size given
    // and falls back to all three.
    const struct {
        int Size;
        QStringList Cars;
    } Cases[] = {
        {3, {QStringLiteral("Alice Brown"), QStringLiteral("Carl Dunn"), QStringLiteral("Eve Ford")}},
        {2, {QStringLiteral("Alice Brown"), QStringLiteral("Carl Dunn")}},
        {0, {QStringLiteral("Alice Brown"), QStringLiteral("Carl Dunn"), QStringLiteral("Eve Ford")}},
    };
    auto* Button = qobject_cast<QToolButton*>(
        Controls().MainButtonToolBar()->widgetForAction(MainForm->Item(QStringLiteral("StartRaceButton"))));
    ASSERT_NE(Button, nullptr);
    QList<QAction*> Entries;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Size);
        RaceData->InEachGroupAfterSorting.SetValue(1, 5, int32_t(Case.Size));
        // The size is written to the file and read back for each case, so the menu is built from
        // loaded data and not from the tables the test has just filled.
        ASSERT_TRUE(SaveEntries(false));
        LoadMeetingData(false);
        ASSERT_TRUE(MeetingDataLoaded);
        ASSERT_EQ(OverallRaceNumber, 1);
        MainForm->OnAccessChange(MainForm.data());
        ASSERT_NE(Button->menu(), nullptr);
        Entries = Button->menu()->actions();
        QStringList Names;
        for (QAction* Entry : Entries)
            Names << Entry->text().section(QStringLiteral(": "), 1);
        EXPECT_EQ(Names, Case.Cars);
    }

    // The entries are those of the last case, the one without a size, and belong to the button's
    // present menu. The second one must lead to car 2.
    ASSERT_EQ(Entries.size(), 3);
    Entries[1]->trigger();
    ASSERT_TRUE(RunRaceForm) << Dialogs.Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(RaceRunningState, RUNNING_RACE);
    EXPECT_EQ(RaceRun.SuperPoleStage, SUPER_POLE_INDIVIDUAL_WARMUP);
    EXPECT_EQ(RaceRun.SuperPoleCar, 2);
    // The class name as the load brought it into the configured case.
    EXPECT_EQ(TRunRaceFormTestAccess(RunRaceForm.data()).RaceDetailsLabel()->text(),
              RaceData->Name.GetValue(1) + QStringLiteral(" Warmup Carl Dunn"));
    delete RunRaceForm.data();
    RaceRunningState = RUNNING_NOTHING;
}

TEST_F(MainFormTest, ListingPreferenceSetsReadsDescriptionsOnlyAndLeavesTheLiveSettingsAlone)
{
    for (const auto& [Number, Description] : {std::pair{1, "Club nights"}, std::pair{3, "Nationals"}}) {
        TPreferences Set;
        Set.Description = QString::fromLatin1(Description);
        Set.AutoCalcMember = QLatin1Char('#');  // a value the full load would correct
        ASSERT_TRUE(Set.SaveToDisk(uint16_t(Number)));
    }
    // Trades the four characters of the file's extension for ".dat", which makes a preference file
    // in the old format for set 5. The menu lists it as an old version without reading a
    // description from it.
    const QString OldFormat = PreferenceFileName(5);
    WriteFileBytes(OldFormat.left(OldFormat.size() - 4) + QStringLiteral(".dat"), "old");
    LivePreferences->Description = QStringLiteral("Live set");
    LivePreferences->AutoCalcMember = QLatin1Char('M');
    CurrentPreferenceNumber = 3;
    Controls().CurrentPreferencesLabel()->SetText(QStringLiteral("Current Preferences: (3) Live set"));
    TScriptedDialogs Dialogs;

    QMenu* Menu = Controls().SetCurrentPreferencesPopupMenu();
    MainForm->AddPrefFilesToMenuItem(Menu, true, true, -1);
    QStringList Texts;
    QList<bool> Enabled;
    for (QAction* Entry : Menu->actions()) {
        Texts << Entry->text();
        Enabled << Entry->isEnabled();
    }
    EXPECT_EQ(Texts, QStringList({"   Default Preferences", "01 Club nights", "03 Nationals", "05 (Old version) "}));
    // The third entry is set 3, the current one, which is listed but cannot be chosen again.
    EXPECT_EQ(Enabled, QList<bool>({true, true, false, true}));

    QComboBox Combo;
    MainForm->AddPrefFilesToMenuItem(&Combo, true, false, -1);
    // With the third argument false, the default entry and the current set are left out, and sets
    // 1 and 5 remain. The number is kept as item data, so code need not take it from the text.
    ASSERT_EQ(Combo.count(), 2);
    EXPECT_EQ(Combo.itemText(0), QStringLiteral("01 Club nights"));
    EXPECT_EQ(Combo.itemData(1).toInt(), 5);

    EXPECT_EQ(LivePreferences->Description, QStringLiteral("Live set"));
    EXPECT_EQ(LivePreferences->AutoCalcMember, QLatin1Char('M'));
    EXPECT_EQ(Controls().CurrentPreferencesLabel()->FullText(), QStringLiteral("Current Preferences: (3) Live set"));
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

TEST_F(MainFormTest, ExternalProgramAfterARaceGetsItsArgumentsWithoutAShell)
{
    SetUpTwoRaceMeeting();
    RaceRunningState = RUNNING_RESULTS_CLOSED;
    const QString Script = Path(QStringLiteral("after race.sh"));
    const QString Output = Path(QStringLiteral("arguments.txt"));
    // The script writes each argument it receives on a line of its own, so the file shows exactly
    // how the parameter text was divided.
    WriteFileBytes(Script, ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + Output + "'\n").toUtf8());
    QFile::setPermissions(Script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    LivePreferences->AfterRaceExternalProgramName = QStringLiteral("  ") + Script + QStringLiteral("  ");
    // Divided at blanks outside quotes this gives four arguments: race;touch, then pwned, then two
    // words, then $HOME. A shell would instead run touch at the semicolon and replace the
    // variable.
    LivePreferences->AfterRaceExternalProgramParam = QStringLiteral("race;touch pwned \"two words\" $HOME");
    // The program inherits this folder, so a file made by a shell's touch would appear here, where
    // the check at the end looks for it.
    QDir::setCurrent(Path(QString()));

    MainForm->HandleWindowMessage(WM_RACE_RESULTS_CLOSED, 0, 0);
    // Until the program has ended (its end is traced) and written all four arguments.
    const QString Arguments = QStringLiteral("race;touch\npwned\ntwo words\n$HOME\n");
    // The program runs beside the test, so both its output and the trace of its end are awaited,
    // for ten seconds at most. Waiting for the file alone could find it before all of it is
    // written.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return QString::fromUtf8(ReadFileBytes(Output)) == Arguments && TraceCount(QStringLiteral("external program: 0")) > 0;
    }, 10000));
    EXPECT_EQ(QString::fromUtf8(ReadFileBytes(Output)), Arguments);
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("pwned"))));
    EXPECT_EQ(TraceCount(QStringLiteral("external program: 0")), 1);
}

// The program run after each race and its parameters are a path and a command line: typed into
// the Preferences window (the whole window, its tree, the Printing page), they are saved exactly
// as typed whatever the letter case of names, and the program runs after the next race.
TEST_F(MainFormTest, TheProgramTypedForAfterEachRaceIsSavedAsTypedAndRuns)
{
    SetUpTwoRaceMeeting();
    RaceRunningState = RUNNING_RESULTS_CLOSED;
    const QChar OldCase = GetCaseConversion();
    // The case conversion is global and is put back however the test ends. The setting is changed
    // in both places because the preferences and the conversion routine each keep their own value.
    const auto PutBack = qScopeGuard([OldCase] { SetCaseConversion(OldCase); });
    LivePreferences->CaseConversion = QLatin1Char('P');
    SetCaseConversion(QLatin1Char('P'));
    const QString Program = QStringLiteral("/usr/bin/touch");
    ASSERT_TRUE(QFileInfo(Program).isExecutable());
    // Lower-case throughout, as the temporary folder's own name may not be.
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("after race"))));
    const QString Touched = Path(QStringLiteral("after race/touched by x.txt"));
    // Quoted, as a command line with blanks in a file name needs.
    const QString Parameters = QLatin1Char('"') + Touched + QLatin1Char('"');

    bool Ran = false;
    // Runs inside the Preferences window's own event loop, since the menu command below returns
    // only after that window has closed. Ran then tells whether the typing got as far as the OK
    // button.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(PreferencesForm);
        TPreferencesForm& Form = *PreferencesForm;
        QApplication::setActiveWindow(&Form);
        QTreeWidgetItem* Automatic = Form.NodeOfPage(170);
        ASSERT_NE(Automatic, nullptr);
        // An item outside the visible part has no useful rectangle to click, so it is brought into
        // view first. The click goes to the viewport because that is the widget of the tree that
        // receives the mouse.
        Form.PrefTreeView->scrollToItem(Automatic);
        QTest::mouseClick(Form.PrefTreeView->viewport(), Qt::LeftButton, {},
                          Form.PrefTreeView->visualItemRect(Automatic).center());
        TPreferencePageForm* Page = Form.CurrentPreferencesTabForm();
        ASSERT_TRUE(Page != nullptr && Page->PageId() == 170);
        auto* ProgramEdit = qobject_cast<QLineEdit*>(Page->FindControl(QStringLiteral("ExternalProgramEdit")));
        auto* ParamEdit = qobject_cast<QLineEdit*>(Page->FindControl(QStringLiteral("AfterRaceExternalProgramParam")));
        ASSERT_TRUE(ProgramEdit != nullptr && ParamEdit != nullptr);
        QTest::mouseClick(ProgramEdit, Qt::LeftButton);
        QTest::keyClicks(ProgramEdit, Program);
        QTest::mouseClick(ParamEdit, Qt::LeftButton);
        QTest::keyClicks(ParamEdit, Parameters);
        // Left for OK, the second is written back too.
        EXPECT_EQ(LocalPreferences->AfterRaceExternalProgramName, Program);
        // TARVEX_GRAB_AFTER_RACE_PROGRAM names a picture of the page as typed, to be looked at.
        if (const QString Grab = qEnvironmentVariable("TARVEX_GRAB_AFTER_RACE_PROGRAM"); !Grab.isEmpty())
            Form.grab().save(Grab);
        Ran = true;
        QTest::mouseClick(Form.OkButton, Qt::LeftButton);
    });
    MainForm->Item(QLatin1String("Preferences1"))->trigger();
    ASSERT_TRUE(Ran);
    EXPECT_FALSE(PreferencesForm);

    // The set's file holds both as typed, each on the line after its key's comment.
    const QStringList Lines =
        QString::fromLatin1(ReadFileBytes(PreferenceFileName(uint16_t(CurrentPreferenceNumber)))).split(QStringLiteral("\r\n"));
    // In the file, a line with a semicolon and the key's name stands above the value. A missing
    // key gives a text of its own, so the comparison fails clearly and does not read past the end.
    const auto Saved = [&](const QString& Key) {
        const qsizetype At = Lines.indexOf(QLatin1Char(';') + Key);
        return At >= 0 && At + 1 < Lines.size() ? Lines[At + 1] : QStringLiteral("(missing)");
    };
    EXPECT_EQ(Saved(QStringLiteral("AfterRaceExternalProgramName")), Program);
    EXPECT_EQ(Saved(QStringLiteral("AfterRaceExternalProgramParam")), Parameters);
    EXPECT_EQ(LivePreferences->AfterRaceExternalProgramParam, Parameters);

    // The next race's results closed: the program runs and touches the file.
    QDir::setCurrent(Path(QString()));
    MainForm->HandleWindowMessage(WM_RACE_RESULTS_CLOSED, 0, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return QFile::exists(Touched) && TraceCount(QStringLiteral("external program: 0")) > 0;
    }, 10000));
    EXPECT_TRUE(QFile::exists(Touched));
    EXPECT_EQ(TraceCount(QStringLiteral("external program: 0")), 1);
}

TEST_F(MainFormTest, UpdateMainScreenRunsItsChecksOnceUntilRearmed)
{
    SetUpTwoRaceMeeting();
    // An earlier test of this process may have spent the marks.
    RearmMainScreenChecks();
    // Each check finds one thing to say: an unpaid driver, a low disk, an empty race and a
    // driver at a blank flag.
    RaceEntries->EntryFees.SetValue(1, 1, 0.0);
    RaceData->Name.SetValue(3, QStringLiteral("Stock"));
    LivePreferences->CarFlag.SetValue(3, QString());
    const QStringList PreRaceChecks{"ChkUnpaidDrs", "ChkDisk", "ChkEmpty", "ChkNA"};
    QStringList Run;
    // Answers each dialog and notes which check it came from, told by the start of its text. The
    // empty race is reported on the status bar and not in a dialog, so it is caught by the other
    // seam below.
    const TScopedSeam<TDialogResponder> Answers(DialogResponder, [&](const TDialogRequest& Request) {
        if (Request.Text.startsWith(QStringLiteral("Unpaid driver in next race: ")))
            Run << PreRaceChecks[0];
        else if (Request.Text.startsWith(QStringLiteral("Disk space in Save folder below 10 Megs")))
            Run << PreRaceChecks[1];
        else if (Request.Text.startsWith(QStringLiteral("Driver exists at N/A (blank) flag: ")))
            Run << PreRaceChecks[3];
        return TDialogAnswer::Yes();
    });
    const TScopedSeam<TFreeDiskSpaceRoutine> Disk(FreeDiskSpaceRoutine, [](const QString&) { return int64_t(0); });
    const TScopedSeam<TStatusBarMessageRoutine> Bar(StatusBarMessageRoutine, [&](const QString& Text, const QString&) {
        if (Text.startsWith(QStringLiteral("Empty Race! - Stock")))
            Run << PreRaceChecks[2];
    });
    const auto ChecksRun = [&] { return Run; };
    // Two refreshes in a row: the first raises the four warnings and spends their marks, and the
    // second has to stay silent.
    MainForm->UpdateMainScreen();
    MainForm->UpdateMainScreen();
    EXPECT_EQ(ChecksRun(), PreRaceChecks);
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("CheckIfClash")), QList<QStringList>{QStringList{"0"}});
    RearmMainScreenChecks();
    RaceRunningState = RUNNING_RACE;
    MainForm->UpdateMainScreen();  // the warnings wait while a race runs
    EXPECT_EQ(ChecksRun(), PreRaceChecks);
    // The frequency clash check ran on this refresh although the race is running, while the four
    // warnings held back. Their marks were not used up, so they still come when the race is over.
    EXPECT_EQ(Recorded.Count(QStringLiteral("CheckIfClash")), 2);
    RaceRunningState = RUNNING_NOTHING;
    MainForm->UpdateMainScreen();
    EXPECT_EQ(ChecksRun(), PreRaceChecks + PreRaceChecks);
    EXPECT_EQ(Controls().MainNextRaceStringGrid()->Cells(0, 1), QStringLiteral("Class: "));
    EXPECT_EQ(Controls().MainNextRaceStringGrid()->Cells(1, 1), QStringLiteral("Buggy 2WD A"));
    EXPECT_EQ(Controls().NextRaceGrid()->Cells(2, 3), QStringLiteral("Eve Ford"));
}

// A reload raises each check's findings at most once, in one dialog, however often the main
// window refreshes afterwards; a club that charges no fees hears nothing about fees, and the
// status history stays closed over the dialogs.
TEST_F(MainFormTest, ReloadingAMeetingRaisesEachCheckAtMostOnceAsOneDialog)
{
    SetUpTwoRaceMeeting();
    LivePreferences->OptionsFrequencies = true;
    for (int Row = 1; Row <= 2; ++Row)
        for (int Slot = 1; Slot <= 3; ++Slot) {
            // With no fee paid by anyone the club counts as one that charges nothing, so the
            // unpaid drivers are not mentioned in the first reload.
            RaceEntries->EntryFees.SetValue(Row, Slot, 0.0);
            // The three drivers of the first race are on one crystal.
            RaceEntries->FreqBand1.SetValue(Row, Slot, 0);
            RaceEntries->FreqUsed.SetValue(Row, Slot, 1);
            // The first race's drivers share 27.125 and so clash with each other, while those of
            // the second get 27.1, 27.2 and 27.3. Only the next race is thus worth a warning.
            RaceEntries->Frequencies.SetValue(Row, Slot, 1, Row == 1 ? QStringLiteral("27.125") : QStringLiteral("27.%1").arg(Slot));
        }
    SaveDirectory = Path(QStringLiteral("meeting"));
    QDir().mkpath(SaveDirectory);
    ASSERT_TRUE(SaveEntries(false));
    const TScopedSeam<TFreeDiskSpaceRoutine> Disk(FreeDiskSpaceRoutine, [](const QString&) { return int64_t(1) << 40; });
    // Leaves out the wait boxes and plain displays, which ask nothing of the user, so the lists
    // below hold just the dialogs that interrupt him.
    const auto ModalTexts = [](const TScriptedDialogs& Dialogs) {
        QStringList Texts;
        for (const TDialogRequest& Request : Dialogs.Requests())
            if (Request.Kind != TDialogKind::Lock && Request.Kind != TDialogKind::Display)
                Texts << Request.Text;
        return Texts;
    };
    // Loads the meeting and then refreshes the window three more times, returning the dialogs of
    // the whole sequence. A check that repeated itself on a refresh would show as a second text.
    const auto Reload = [&](const TScriptedDialogs& Dialogs) {
        LoadMeetingData(false);
        EXPECT_TRUE(MeetingDataLoaded);
        // The clock's refreshes that follow.
        for (int Refresh = 0; Refresh < 3; ++Refresh)
            MainForm->UpdateMainScreen();
        EXPECT_FALSE(Controls().StatusList()->view()->isVisible());
        return ModalTexts(Dialogs);
    };
    {
        TScriptedDialogs Dialogs;
        EXPECT_EQ(Reload(Dialogs), QStringList{QStringLiteral("Next race to be run contains frequency clashes!")});
    }
    // A club that charges: everyone of the next race who paid nothing, in one dialog.
    RaceEntries->EntryFees.SetValue(2, 1, 10.0);
    ASSERT_TRUE(SaveEntries(false));
    {
        TScriptedDialogs Dialogs;
        EXPECT_EQ(Reload(Dialogs), (QStringList{QStringLiteral("Next race to be run contains frequency clashes!"),
                                                QStringLiteral("Unpaid driver in next race: Alice Brown, Carl Dunn, Eve Ford")}));
    }
}

// The view settings chosen on a new build's first View page reach the menus and tool buttons at
// once.
TEST_F(MainFormTest, TheFirstRunViewSettingsReachTheMenusAtOnce)
{
    CurrentPreferenceNumber = 1;
    TPreferences& P = *LivePreferences;
    P.OptionsDatabase = false;
    P.OptionsBackDoors = false;
    P.OptionsHTMLviaLAN = true;
    MainForm->OnAccessChange(MainForm.data());
    ASSERT_FALSE(MainForm->Item(QStringLiteral("DatabaseMenu"))->isVisible());
    ASSERT_TRUE(MainForm->Item(QStringLiteral("MenuUploadWebFiles"))->isVisible());
    // These two values make the program see the first run of a new build, which is what brings up
    // the pages answered below. Both are put back after the call.
    NewBuildFirstRun = true;
    LastProgramVersion = QStringLiteral("2018.2.0");
    // Stands in for the user: the typical settings are chosen and confirmed on the View page,
    // while the International page after it is cancelled, so only the first page's choices can
    // have changed the menus.
    const TScopedSeam<TFirstRunViewResponder> View(FirstRunViewResponder, [](TPreferencesViewForm& Page) {
        Page.TypicalButton->click();
        Page.AccessOKButton->click();
    });
    const TScopedSeam<TFirstRunPageResponder> International(
        FirstRunPageResponder, [](TPreferencesInternationalForm& Page) { Page.InternationalCancelButton->click(); });
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::No());
    FirstRunActions();
    NewBuildFirstRun = false;
    LastProgramVersion.clear();
    EXPECT_TRUE(P.OptionsDatabase);
    for (const char* Shown : {"DatabaseMenu", "DataBaseButton", "BackDoorButton", "ToolsBackDoors"})
        EXPECT_TRUE(MainForm->Item(QString::fromLatin1(Shown))->isVisible()) << Shown;
    // The typical choice also switches something off. This item was visible before, so the refresh
    // must hide items as well as show them.
    EXPECT_FALSE(MainForm->Item(QStringLiteral("MenuUploadWebFiles"))->isVisible());
}

// The reminder of a missing printer test stands until the menu's printer test has run.
TEST_F(MainFormTest, ThePrinterTestReminderGoesOnceThePageIsPrinted)
{
    SetUpTwoRaceMeeting();
    LivePreferences->WarnIfNoPrinterTest = true;
    const bool OldDone = PrinterTestDone;
    // The mark belongs to the process and an earlier test may have printed already, so it is
    // cleared here and put back at the end.
    PrinterTestDone = false;
    QStringList Status;
    const TScopedSeam<TDialogResponder> Answers(DialogResponder, [](const TDialogRequest&) { return TDialogAnswer::Yes(); });
    const TScopedSeam<TStatusBarMessageRoutine> Bar(StatusBarMessageRoutine,
                                                    [&Status](const QString& Text, const QString&) { Status << Text; });
    const QString Reminder = QStringLiteral("A printer test has not yet been performed");
    // The check runs once until it is armed again. Arming it before both refreshes makes the
    // second silence a result of the printed page and not of the spent mark.
    RearmMainScreenChecks();
    MainForm->UpdateMainScreen();
    EXPECT_EQ(Status.count(Reminder), 1);
    MainForm->Item(QStringLiteral("MeetingPrinterTest"))->trigger();
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")).value(0).value(0), QStringLiteral("Test Printer"));
    Status.clear();
    RearmMainScreenChecks();
    MainForm->UpdateMainScreen();
    EXPECT_EQ(Status.count(Reminder), 0);
    PrinterTestDone = OldDone;
}

TEST_F(MainFormTest, EachMessageNumberReachesItsHandler)
{
    // The start passes its checks and opens the race screen for the race.
    SetUpTwoRaceMeeting();
    OverallRaces->RaceTime.SetValue(1, int32_t(5));
    struct TCase {
        TMessageNumber Msg;
        qintptr WParam;
        qintptr LParam;
        QString Routine;
        QStringList Arguments;
        QStringList Before = {};  // what crosses before it
    };
    // The Next Race Details window's clearing is recorded where the window would take it.
    const TScopedSeam<std::function<void()>> Clearer(NextRaceDetailsClearer,
                                                     [] { RecordBoundaryCall(QStringLiteral("ClearNextRaceDetails")); });
    const TRecordedResultsWindows Windows;
    // The start of a race comes first and stays running, because the refused practice at the end
    // needs a running race. Before lists the recorded calls that are expected ahead of the named
    // one.
    const TCase Cases[] = {
        {WM_START_RACE, 0, 0, "ClearNextRaceDetails", {}, {"UpdateCurrentResults"}},
        {WM_DISPLAY_RACE_RESULTS, 0, 0, "DisplayResultsProc", {"", "0", ""}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Routine.toStdString());
        Recorded.Clear();
        ASSERT_TRUE(PostToMainWindow(Case.Msg, Case.WParam, Case.LParam));
        // Shows that the message waits in the queue: nothing may be recorded until the events are
        // sent on the next line.
        EXPECT_TRUE(Recorded.Calls().isEmpty());  // posted, not sent
        QCoreApplication::sendPostedEvents(MainForm.data());
        EXPECT_EQ(Recorded.Routines(), Case.Before + QStringList{Case.Routine});
        ASSERT_FALSE(Recorded.Calls().isEmpty());
        EXPECT_EQ(Recorded.Calls().last().Arguments, Case.Arguments);
    }
    // The open practice the message asks for is refused while the race runs.
    ASSERT_EQ(RaceRunningState, RUNNING_RACE);
    TScriptedDialogs Dialogs;
    ASSERT_TRUE(PostToMainWindow(WM_START_OPEN_PRACTICE, 0, 0));
    QCoreApplication::sendPostedEvents(MainForm.data());
    EXPECT_EQ(Dialogs.Texts(), QStringList{PracticeRefusedRaceRunning});
}

// The link's messages open and close the receive dialog and send a result back.
TEST_F(MainFormTest, TheLinkMessagesReachTheMasterSlaveHandlers)
{
    QStringList Status;
    const TScopedSeam<TStatusBarMessageRoutine> Bar(StatusBarMessageRoutine,
                                                    [&Status](const QString& Text, const QString&) { Status << Text; });
    // The receive dialog is not reachable through a variable here, so it is looked for among the
    // application's open windows by its kind, its visibility and its title.
    const auto ReceiveDialogShown = [] {
        for (QWidget* Window : QApplication::topLevelWidgets())
            if (qobject_cast<TCustomDialogForm*>(Window) != nullptr && Window->isVisible()
                && Window->windowTitle().contains(QStringLiteral("Receiving file from Master")))
                return true;
        return false;
    };
    TScriptedDialogs Dialogs;
    ASSERT_TRUE(PostToMainWindow(WM_RECEIVING_FILE, 0, 0));
    QCoreApplication::sendPostedEvents(MainForm.data());
    EXPECT_TRUE(ReceiveDialogShown());
    // The 1 stands for a transfer broken off on the master, as the status text further down says.
    // The dialog closes in this case as well.
    ASSERT_TRUE(PostToMainWindow(WM_RECEIVED_FILE, 1, 0));
    QCoreApplication::sendPostedEvents(MainForm.data());
    EXPECT_FALSE(ReceiveDialogShown());
    EXPECT_TRUE(Status.contains(QStringLiteral("Sending of file cancelled on Master.")));
    // Nothing was received: nothing is written and nothing said.
    ASSERT_TRUE(PostToMainWindow(WM_LOAD_SLAVE_FILE, 0, 0));
    QCoreApplication::sendPostedEvents(MainForm.data());
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 0);
    // The master asked for a result this PC does not have.
    ASSERT_TRUE(PostToMainWindow(WM_SEND_RESULTS_TO_MASTER, 1, 0));
    QCoreApplication::sendPostedEvents(MainForm.data());
    ASSERT_EQ(Dialogs.Count(TDialogKind::Error), 1);
    EXPECT_TRUE(Dialogs.Requests().last().Text.startsWith(QStringLiteral("Recovering Race Results: unable to find results for: ")));
}

// The master's messages stop the running race for a restart, or finish it.
TEST_F(MainFormTest, TheRaceMessagesStopOrFinishTheRunningRace)
{
    SetUpTwoRaceMeeting();
    OverallRaces->RaceTime.SetValue(1, int32_t(5));
    const struct {
        TMessageNumber Msg;
        int Reason;
        TRaceRunningState After;
    } Cases[] = {{WM_CANCEL_RACE, 3, RUNNING_NOTHING}, {WM_CLOSE_RACE, 2, RUNNING_RACE_FINISHED}};
    // The finished race is stored in the meeting folder.
    SaveDirectory = Path(QStringLiteral("meeting"));
    QDir().mkpath(SaveDirectory);
    // The close refreshes the main window; counted here rather than drawn.
    int Refreshes = 0;
    // Replaces the refresh of the main window by a counter. One refresh for each of the two
    // endings gives the total of 2 below.
    const TScopedSeam<std::function<void()>> Refresh(UpdateMainScreenRoutine, [&Refreshes] { ++Refreshes; });
    for (const auto& Case : Cases) {
        ASSERT_TRUE(PostToMainWindow(WM_START_RACE, 0, 0));
        QCoreApplication::sendPostedEvents(MainForm.data());
        ASSERT_EQ(RaceRunningState, RUNNING_RACE);
        ASSERT_TRUE(PostToMainWindow(Case.Msg, 0, 0));
        QCoreApplication::sendPostedEvents(MainForm.data());
        EXPECT_EQ(RaceCloseReason, Case.Reason);
        EXPECT_EQ(RaceRunningState, Case.After);
    }
    EXPECT_EQ(Refreshes, 2);
}

// A race stopped for a restart gives the grid back its heading at once: the random grid drawn
// before the start is shown again under "Grid for ...", not under the running race's heading.
TEST_F(MainFormTest, TheGridHeadingFollowsARaceStoppedForARestart)
{
    // The program remembers for which class, group and method it drew the last random grid. These
    // globals are kept and restored, since the drawing below changes them.
    const TKeptValue<QString> KeptClass(LastRandomGridClass);
    const TKeptValue<QChar> KeptGroup(LastRandomGridGroup), KeptMethod(LastRandomGridMethod);
    SetUpTwoRaceMeeting();
    RaceData->GridMethodHeats.SetValue(1, QChar(u'R'));
    OverallRaces->RaceTime.SetValue(1, int32_t(5));
    SaveDirectory = Path(QStringLiteral("meeting"));
    QDir().mkpath(SaveDirectory);
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::No());
    DisplayNextRaceGrid();
    const QString Heading = Controls().NextRaceGridCaptionPanel()->text();
    ASSERT_TRUE(Heading.startsWith(QStringLiteral("Grid for Buggy 2WD"))) << Heading.toStdString();
    // A random draw has no order that could be written into the test, so the names are noted as
    // drawn and compared with those shown after the stop. A new draw could change their order.
    QStringList Grid;
    for (int Place = 1; Place <= 3; ++Place)
        Grid << Controls().NextRaceGrid()->Cells(2, Place);

    ASSERT_TRUE(PostToMainWindow(WM_START_RACE, 0, 0));
    QCoreApplication::sendPostedEvents(MainForm.data());
    ASSERT_EQ(RaceRunningState, RUNNING_RACE);
    ASSERT_TRUE(RunRaceForm);
    EXPECT_EQ(Controls().NextRaceGridCaptionPanel()->text(), QStringLiteral("Grid: (Race in progress)"));
    auto* Stop = RunRaceForm->findChild<QAction*>(QStringLiteral("CancelToolButton"));
    ASSERT_NE(Stop, nullptr);
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Stop this race and prepare for Restart?"));
    Stop->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(RaceRunningState, RUNNING_NOTHING);
    EXPECT_EQ(Controls().NextRaceGridCaptionPanel()->text(), Heading);
    QStringList After;
    for (int Place = 1; Place <= 3; ++Place)
        After << Controls().NextRaceGrid()->Cells(2, Place);
    EXPECT_EQ(After, Grid) << "the grid drawn before the start stands";
    // No answer is left over, so the question about the restart was really asked and the race was
    // not stopped by some other way.
    EXPECT_EQ(Dialogs.PendingAnswers(), 0);
}

// "Cancel a Round..." makes the first race of the next round the next race: the main window shows
// it as soon as the cancel is done, with the entries it restored.
TEST_F(MainFormTest, CancelARoundShowsTheNextRaceItSet)
{
    const TScopedMeetingRoutines MeetingRoutines;
    const TKeptValue<uint16_t> KeptRounds(NumberOfHeatRounds);
    const TKeptValue<QString> KeptAdjusted(AdjustResultFile);
    SetUpTwoRaceMeeting();
    NumberOfHeatRounds = 2;
    for (int Row = 1; Row <= 2; ++Row) {
        RaceData->NumberHeats.SetValue(Row, 2);
        // Races 3 and 4 repeat the two class rows in round 2, so the meeting has four races, and
        // cancelling round 1 must lead to race 3.
        OverallRaces->RacePointer.SetValue(Row + 2, int32_t(Row));
        OverallRaces->RoundNo.SetValue(Row + 2, int32_t(2));
    }
    for (int Race = 1; Race <= 4; ++Race)
        OverallRaces->RaceTime.SetValue(Race, int32_t(5));
    SaveDirectory = Path(QStringLiteral("meeting"));
    QDir().mkpath(SaveDirectory);
    ASSERT_TRUE(SaveEntries(false));
    // The entries as they stood before round 1, and race 1 run after them.
    const QDateTime Started(QDate(2018, 6, 8), QTime(9, 0));
    const QString Copy = RollbackCopyFile(QChar(ROLLBACK_ENTRIES), 0, 1);
    SaveEntriesFile(Copy);
    {
        QFile File(Copy);
        ASSERT_TRUE(File.open(QIODevice::ReadWrite));
        // Sets the copy's file time to 08:59, one minute before the race's start at 09:00, so that
        // it counts as the entries from before the round. The time of writing would lie years
        // after the race.
        ASSERT_TRUE(File.setFileTime(Started.addSecs(-60), QFileDevice::FileModificationTime));
    }
    {
        std::unique_ptr<TResizeRunRace> Race;
        // Takes a stored race as a model and gives it this meeting's class, group, round and start
        // time. Saved under the name of race 1, it is the result that cancelling the round has to
        // set aside.
        ASSERT_TRUE(LoadRaceResult(Race, QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/small_race.dat"), false, false));
        Race->Name = RaceData->Name.GetValue(1);
        Race->Group = QLatin1Char('A');
        Race->RndNo = 1;
        Race->Time = Started.toString(QStringLiteral("hh:mm dd/MM/yyyy"));
        AdjustResultFile = RaceResultFileName(SaveDirectory, 1);
        QString Saved;
        ASSERT_TRUE(SaveRaceResults(Race.get(), QChar(SAVE_RESAVE_ADJUST), Saved));
    }
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    MainForm->HandleWindowMessage(WM_CHANGE_NEXT_RACE, 2, 0);
    ASSERT_EQ(Controls().MainNextRaceStringGrid()->Cells(1, 1), RaceData->Name.GetValue(2) + QStringLiteral(" B"));
    ASSERT_EQ(Controls().NextRaceGrid()->Cells(2, 1), QStringLiteral("Gus Hall"));

    // Round 1 chosen, then OK to the question.
    RunOnModalDialog([](TCustomDialogForm* Dialog) {
        auto* List = Dialog->findChild<QListWidget*>(QStringLiteral("RoundList"));
        ASSERT_NE(List, nullptr);
        List->setCurrentRow(0);
        RunOnModalDialog([](TCustomDialogForm* Question) { Question->OKButton->click(); });
        Dialog->OKButton->click();
    });
    MainForm->Item(QStringLiteral("CancelRoundMenu"))->trigger();
    // Race 3 is the first of round 2. The window's lines below then show the first class as "1 of
    // 2" in its round, with no refresh asked for by the test.
    ASSERT_EQ(OverallRaceNumber, 3) << qPrintable(Dialogs.Texts().join(QLatin1Char('|')));
    EXPECT_TRUE(QFile::exists(JoinPath(SaveDirectory, RaceResultsMain + NumberToFileCode(1) + SetAsideResultExt)))
        << qPrintable(Dialogs.Texts().join(QLatin1Char('|')) + QDir(SaveDirectory).entryList().join(QLatin1Char('|')));
    EXPECT_EQ(Controls().MainNextRaceStringGrid()->Cells(1, 1), RaceData->Name.GetValue(1) + QStringLiteral(" A"));
    EXPECT_EQ(Controls().MainNextRaceStringGrid()->Cells(1, 3), QStringLiteral("1 of 2"));
    EXPECT_EQ(Controls().NextRaceGrid()->Cells(2, 1), QStringLiteral("Alice Brown"));
}

TEST_F(MainFormTest, TransferProgressNumberedOneGoesToTheLogFilesWindowAndTheRestToTheSetupDownload)
{
    TLogFilesForm LogFiles;
    UpdateDownloadTotal = 0;
    const struct {
        TMessageNumber Msg;
        qintptr WParam;
        qintptr LParam;
    } Posts[] = {{WM_FTP_WORK_BEGIN, 2048, 1}, {WM_FTP_WORK, 512, 1}, {WM_FTP_WORK_BEGIN, 4096, 7}, {WM_FTP_WORK, 256, 7}};
    for (const auto& Post : Posts)
        ASSERT_TRUE(PostToMainWindow(Post.Msg, Post.WParam, Post.LParam));
    QCoreApplication::sendPostedEvents(MainForm.data());
    EXPECT_EQ(LogFiles.ProgressPercent(), 25);  // 512 of 2048, not 256 of 4096
    EXPECT_EQ(UpdateDownloadTotal, 4096);
    UpdateDownloadTotal = 0;
}

TEST_F(MainFormTest, TheUpdateCheckColoursTheVersionPanel)
{
    auto* Label = MainForm->findChild<QLabel*>(QStringLiteral("CurrentVersionLabel"));
    ASSERT_NE(Label, nullptr);
    // The window put this routine into the seam when it was made, so calling it tests the very
    // path that the update check uses to colour the panel.
    const auto Draw = UpdatePanelRoutine.Get();
    ASSERT_TRUE(bool(Draw));
    // Yellow while checking, red for a newer build, green when up to date: each with dark text.
    const QString Text = QStringLiteral("color: ") + ProgramColour::FieldText.name();
    Draw(TUpdatePanelState::Checking, QString());
    EXPECT_TRUE(Label->styleSheet().contains(ProgramColour::UpdateChecking.name()));
    EXPECT_TRUE(Label->styleSheet().contains(Text));
    Draw(TUpdatePanelState::Newer, QStringLiteral("2018.2.25"));
    EXPECT_TRUE(Label->styleSheet().contains(ProgramColour::UpdateNewer.name()));
    EXPECT_EQ(Label->text(), QStringLiteral("2018.2.25"));
    Draw(TUpdatePanelState::Current, NoBuildVersion);
    EXPECT_TRUE(Label->styleSheet().contains(ProgramColour::UpdateCurrent.name()));
    EXPECT_EQ(Label->text(), QStringLiteral("0.0.0.0"));
}

TEST_F(MainFormTest, ThePreferencesCommandsOpenTheWholeWindowOnTheCurrentSet)
{
    CurrentPreferenceNumber = 3;
    int Opened = 0;
    for (const char* Name : {"LoadPreferencesButton", "Preferences1", "MeetingPreferences"}) {
        // Queued before the command is triggered, because the command stays inside the window's
        // own loop until it closes. If no window opens, Opened is not raised and the total of 3
        // fails.
        QTimer::singleShot(0, [&] {
            if (!PreferencesForm)
                return;
            ++Opened;
            // The current set is number 3, yet the window is opened with -1, which stands for the
            // set in use. It is therefore not treated as one of the stored sets being edited.
            EXPECT_EQ(LocalPreferenceNumber, -1) << "the current number counts as the current set";
            EXPECT_FALSE(PreferencesForm->LeftPanel->isHidden()) << "the whole window";
            PreferencesForm->SetModalResult(mrCancel);
        });
        MainForm->Item(QLatin1String(Name))->trigger();
    }
    EXPECT_EQ(Opened, 3);
}

TEST_F(MainFormTest, MakerItemsAreHiddenOnlyInTheReleasedVersion)
{
    const QString OldVersion = ExeVersion;
    for (const auto& [Version, Shown] : {std::pair{"2018.2", false}, std::pair{"2018.3", true}}) {
        SCOPED_TRACE(Version);
        ExeVersion = QString::fromLatin1(Version);
        // The window has to be made again for each version, since these items are shown or hidden
        // while it is being made; changing ExeVersion alone would not touch the existing one.
        delete MainForm.data();
        CreateForm(MainForm, false, false, false);
        for (const char* Name : {"ToolsLogMessage", "CompressAndSendLogFile", "LogMessagelButton", "HelpPhoneHome"})
            EXPECT_EQ(MainForm->Item(QString::fromLatin1(Name))->isVisible(), Shown) << Name;
        EXPECT_EQ(Controls().FacebookLink()->isVisibleTo(MainForm.data()), Shown);
        // Only a build that shows the Log button offers it in the tool-button pool.
        QAction* Log = MainForm->Item(QStringLiteral("LogMessagelButton"));
        EXPECT_EQ(Controls().MainStorageToolBar()->actions().contains(Log), Shown);
        EXPECT_FALSE(Controls().MainButtonToolBar()->actions().contains(Log));
        // The label splits the version at its dot: the first four characters are the year, and
        // mid(5) leaves "2" or "3" as the release.
        EXPECT_EQ(Controls().VersionLabel2()->text(), QStringLiteral("Version 2018 Release ") + QString::fromLatin1(Version).mid(5));
    }
    ExeVersion = OldVersion;
}

// The picture of the window with a small meeting, for a person to look at: written only when
// TARVEX_GRAB_MAIN_WINDOW_TEST names a file.
TEST_F(MainFormTest, PictureOfTheWindowWithASmallMeeting)
{
    const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_MAIN_WINDOW_TEST");
    if (GrabFile.isEmpty())
        GTEST_SKIP() << "no picture asked for";
    ApplyWindowStyle(ProgramWindowStyle);
    // The pre-race checks' questions are answered unseen, so the picture is taken unattended.
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::No());
    SetUpTwoRaceMeeting();
    MeetingDateText = QStringLiteral("10:00 2/5/2026");
    MeetingStartSeconds = 9 * 3600;
    MeetingRaces = 0;
    MainForm->setEnabled(true);
    MainForm->show();
    MainForm->UpdateMainScreen();
    MainForm->AddMessage(QStringLiteral("Tarvex booted."), QString());
    StartCountdown(150, false);
    Tick();
    // A short real wait with the event loop running, so that layout and painting are finished
    // before the picture is taken.
    QTest::qWait(200);
    EXPECT_TRUE(MainForm->grab().save(GrabFile));
    // And with the countdown paused, beside it.
    DelayCountdown(false);
    Tick();
    QTest::qWait(200);
    QString PausedFile = GrabFile;
    // Puts the addition before the last dot, so main.png is followed by main-paused.png in the
    // same folder.
    PausedFile.insert(PausedFile.lastIndexOf(QLatin1Char('.')), QStringLiteral("-paused"));
    EXPECT_TRUE(MainForm->grab().save(PausedFile));
}

// A lighter fixture for the status bar alone: it needs neither the version area nor sound, and the
// test makes and frees the window itself. The plain C locale keeps the time stamps independent of
// the machine's settings.
class MainFormStatusTest : public TTempAreaTest {
protected:
    void SetUp() override
    {
        TTempAreaTest::SetUp();
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override
    {
        FreeAllForms();
        TTempAreaTest::TearDown();
    }

    const TScopedTestClock Clock{QDateTime(QDate(2018, 6, 9), QTime(9, 15, 0))};
};

TEST_F(MainFormStatusTest, StatusMessagesGoToTheMainWindowsStatusBarWhileItLives)
{
    CreateForm(MainForm, false, false, false);
    ASSERT_NE(Controls().StatusList(), nullptr);
    AddStatusBarMessage("Saving Preferences...", "");
    AddStatusBarMessage("Saved Preferences.", "R");
    TtvStatusBar* Bar = Controls().StatusList();
    // The newest on top, in place of the line it replaces ("R"), with its time once; each line
    // also goes at the end, so the day reads in order there.
    AddStatusBarMessage("Loading Entry Data...", "");
    // The first text gives two lines, one on top and one at the end. The second replaces the top
    // line and adds one at the end, making three. The third adds two more: five in all, with the
    // end line of the first text now at index 2.
    ASSERT_EQ(Bar->count(), 5);
    EXPECT_EQ(Bar->itemText(0), "09:15:00: Loading Entry Data...");
    EXPECT_EQ(Bar->itemText(1), "09:15:00: Saved Preferences.");
    EXPECT_EQ(Bar->itemText(2), "09:15:00: Saving Preferences...");
    EXPECT_EQ(Bar->itemText(4), "09:15:00: Loading Entry Data...");

    FreeAllForms();
    AddStatusBarMessage("after the window", "H");  // nowhere to go, and no harm
}

} // namespace

namespace {

TEST_F(MainFormTest, CtrlAndALetterShowItsReminderAndCtrlAloneNothing)
{
    TResizeUserMessages& Messages = LivePreferences->UserMessages;
    Messages.Key.SetValue(1, QChar(MESSAGE_KEY_ON_KEYSTROKE));
    Messages.Value.SetValue(1, int32_t(2));  // Ctrl+B
    Messages.Text.SetValue(1, QStringLiteral("Marshals to the track"));
    Messages.UseSpeech.SetValue(1, false);
    TScriptedDialogs Dialogs;
    MainForm->setEnabled(true);
    MainForm->show();
    // Key presses go through the focused widget of an active window, so the window is enabled,
    // shown and activated before the edit field gets the focus.
    QApplication::setActiveWindow(MainForm.data());
    QWidget* Edit = MainForm->findChild<QLineEdit*>();
    ASSERT_NE(Edit, nullptr);
    Edit->setFocus();
    // Pressing Ctrl alone is a key event too and must not count as a letter. Ctrl+A after it is a
    // real combination, but no reminder is set for it.
    QTest::keyClick(Edit, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
    QTest::keyClick(Edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
    QTest::keyClick(Edit, Qt::Key_B, Qt::ControlModifier);
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    EXPECT_TRUE(Dialogs.Texts().first().endsWith(QStringLiteral("Marshals to the track")));
}

TEST_F(MainFormTest, BackDoorsOpenOnlyWithTheViewSettingAndSwitchTheWarnings)
{
    auto* Menu = MainForm->findChild<QMenu*>(QStringLiteral("BackDoorsMenu"));
    ASSERT_NE(Menu, nullptr);
    LivePreferences->OptionsBackDoors = false;
    MainForm->ToolsBackDoorsClick();
    EXPECT_FALSE(Menu->isVisible());

    LivePreferences->OptionsBackDoors = true;
    // Set against the other warning, so the two check marks in the menu differ and each is seen to
    // follow its own variable.
    WarnEmptyRaces = false;
    MainForm->ToolsBackDoorsClick();
    EXPECT_TRUE(Menu->isVisible());
    EXPECT_FALSE(MainForm->Item(QStringLiteral("WarningsEmptyRaces"))->isChecked());
    EXPECT_TRUE(MainForm->Item(QStringLiteral("WarningsDiskSpace"))->isChecked());
    if (qEnvironmentVariableIsSet("TARVEX_SHOTS"))
        Menu->grab().save(qEnvironmentVariable("TARVEX_SHOTS") + QStringLiteral("/backdoors.png"));
    Menu->hide();

    MainForm->Item(QStringLiteral("WarningsEmptyRaces"))->trigger();
    EXPECT_TRUE(WarnEmptyRaces);
    MainForm->Item(QStringLiteral("WarningsDiskSpace"))->trigger();
    EXPECT_FALSE(WarnLowDiskSpace);
    // This warning is put back because the check for low disk space reads it, and a later test
    // expects that check to speak.
    WarnLowDiskSpace = true;

    // Quicker grids stops at 0.
    const uint16_t OldVariation = MinimumVariation;
    // Starting at 1, the first click reaches 0 and the second must stay there. The value is an
    // unsigned 16-bit number, so counting on would turn it into 65535.
    MinimumVariation = 1;
    MainForm->Item(QStringLiteral("BackDoorsQuickerGrids"))->trigger();
    MainForm->Item(QStringLiteral("BackDoorsQuickerGrids"))->trigger();
    EXPECT_EQ(MinimumVariation, 0);
    MinimumVariation = OldVariation;
}


TEST_F(MainFormTest, TheRaceTransponderColourIsChosenFromTheColoursAndCancelKeepsIt)
{
    SetUpTwoRaceMeeting();
    LivePreferences->TransponderAColoursNum = 2;
    // The first name belongs to number 0 and is empty; the list shows "(default)" in its place.
    // The numbers of the colours thus equal their positions in the list.
    LivePreferences->TransponderColourName = {QString(), QStringLiteral("Red"), QStringLiteral("Blue")};
    ForcedTransponderColour = 1;
    TScriptedDialogs Dialogs;
    // The first answer is Cancel although it carries selection 2, so a handler that looked at the
    // selection alone would change the colour. The second picks the same item and confirms it.
    Dialogs.Answer(TDialogAnswer{mrCancel, 2}).Answer(TDialogAnswer::ListItem(2));
    MainForm->Item(QStringLiteral("SetRaceColourTransponder"))->trigger();
    EXPECT_EQ(ForcedTransponderColour, 1) << "cancelled";
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    EXPECT_EQ(Dialogs.Requests()[0].Items, (QStringList{"(default)", "Red", "Blue"}));
    EXPECT_EQ(Dialogs.Requests()[0].Selected, 1);
    EXPECT_TRUE(Dialogs.Requests()[0].Text.contains(QStringLiteral("{b{rNEXT}r}b race")));
    // With a race running the same command speaks of the current race and not the next one, and
    // here the choice is accepted.
    RaceRunningState = RUNNING_RACE;
    MainForm->Item(QStringLiteral("SetRaceColourTransponder"))->trigger();
    EXPECT_EQ(ForcedTransponderColour, 2);
    EXPECT_TRUE(Dialogs.Requests().last().Text.contains(QStringLiteral("{b{rCURRENT}r}b race")));
    RaceRunningState = RUNNING_NOTHING;

    // Without colours the guard refuses.
    LivePreferences->TransponderAColoursNum = 0;
    MainForm->Item(QStringLiteral("SetRaceColourTransponder"))->trigger();
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 1);
    EXPECT_EQ(ForcedTransponderColour, 2);
    ForcedTransponderColour = 0;
}

TEST_F(MainFormTest, TheScheduleIsSetUpOnlyAfterTheOverwriteQuestion)
{
    SetUpTwoRaceMeeting();
    MeetingScheduleSet = true;
    {
        TScriptedDialogs Dialogs;
        Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("This will overwrite the existing Meeting Schedule"));
        MainForm->Item(QStringLiteral("SetupMeetingSchedule"))->trigger();
        EXPECT_TRUE(Dialogs.Failures().isEmpty());
        EXPECT_EQ(Dialogs.PendingAnswers(), 0);
    }
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("This will overwrite the existing Meeting Schedule"));
    MainForm->Item(QStringLiteral("SetupMeetingSchedule"))->trigger();
    EXPECT_TRUE(Dialogs.Failures().isEmpty());
    EXPECT_EQ(Dialogs.PendingAnswers(), 0);
    MeetingScheduleSet = false;
}

TEST_F(MainFormTest, QuickSetupsAskFirstAndNoChangesNothing)
{
    SetUpTwoRaceMeeting();
    const QChar Old = LivePreferences->TieMethodLegs;
    TScriptedDialogs Dialogs;
    // The three answers are used in the order of the commands: No must leave the tie method alone,
    // Yes must change it, and the last Yes is for the speech set-up.
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Set up IFMAR, AARCMCC 2011 Tie Break Method?"))
        .Answer(TDialogAnswer::Yes(), QStringLiteral("Set up IFMAR, AARCMCC 2011 Tie Break Method?"))
        .Answer(TDialogAnswer::Yes(), QStringLiteral("Set up Speech for Nitro Finals (Grid Start)?"));
    MainForm->Item(QStringLiteral("QuickSetupsAARCMCCTieBreakMenu"))->trigger();
    EXPECT_EQ(LivePreferences->TieMethodLegs, Old);
    MainForm->Item(QStringLiteral("QuickSetupsAARCMCCTieBreakMenu"))->trigger();
    EXPECT_EQ(LivePreferences->TieMethodLegs, QLatin1Char('U'));

    LivePreferences->RaceStartDescriptions[3].Key = QLatin1Char('G');
    MainForm->Item(QStringLiteral("QuickSetupsNitroStartSpeechMenu"))->trigger();
    const TPreferences& P = *LivePreferences;
    // Looks at two of the slots that get the played countdown. Their speech has to be off, since
    // the call is now a sound file.
    for (int I : {13, 22}) {
        EXPECT_EQ(P.WavCountdown1.FileName.GetValue(I), QStringLiteral("Countdown last 10"));
        EXPECT_EQ(P.WavCountdown1.BusyAction.GetValue(I), QLatin1Char('I'));
        EXPECT_FALSE(P.WavCountdown1.UseSpeech.GetValue(I));
    }
    // The set-up works on the start kind with key 'G'. If the preferences already have one in slot
    // 1 that slot is looked at, otherwise slot 3, which was given the key above.
    const int Heads = P.RaceStartDescriptions[1].Key == QLatin1Char('G') ? 1 : 3;
    EXPECT_EQ(P.WavRaceReady1.SpeechText.GetValue(Heads), QStringLiteral("Cars Down"));
    EXPECT_TRUE(P.WavRaceReady1.UseSpeech.GetValue(Heads));
    EXPECT_EQ(P.WavRaceStart1.FileName.GetValue(Heads), QStringLiteral("Run Race Start"));
    EXPECT_EQ(P.RaceDelayStart1, 1);
    EXPECT_EQ(P.RaceDelayStart2, 0);
    EXPECT_TRUE(Dialogs.Failures().isEmpty());
}

TEST_F(MainFormTest, AfterRaceTasksRunTheResultsClosedSequenceForTheChosenRace)
{
    SetUpTwoRaceMeeting();
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::ListItem(1));
    PracticeSaveNumber = 0;
    // Hides the fixture's recorder of the same name, so the counts below begin at zero with this
    // command.
    TRecordedCalls Recorded;
    MainForm->Item(QStringLiteral("CheckClassCompletedMenu"))->trigger();
    EXPECT_EQ(PracticeSaveNumber, 1);
    // The race number has moved on already, while the class check is still waiting in the queue:
    // the command itself advances the meeting and leaves the rest to the posted message.
    EXPECT_EQ(OverallRaceNumber, 2);
    EXPECT_EQ(Recorded.Count(QStringLiteral("CheckClassCompleted")), 0) << "posted, not yet run";
    QCoreApplication::sendPostedEvents(MainForm.data());
    EXPECT_EQ(Recorded.Count(QStringLiteral("CheckClassCompleted")), 1);
}

TEST_F(MainFormTest, BackDoorsWithoutTheirWindowBeep)
{
    // Static because the replacement beep captures nothing and so cannot reach a local variable. A
    // static keeps its value between runs, hence the separate reset.
    static int Beeps = 0;
    Beeps = 0;
    const TScopedSeam<TBeepRoutine> Beep(BeepRoutine, [] { ++Beeps; });
    for (const char* Name : {"BackDoorsInitRacedStatus", "BackDoorsNewRaceTime", "BackDoorsOkAllLapProbs"})
        MainForm->Item(QString::fromLatin1(Name))->trigger();
    EXPECT_EQ(Beeps, 3);
}

TEST_F(MainFormTest, CommandsOfLaterPartsAreCalledWithTheirArguments)
{
    SetUpTwoRaceMeeting();
    TScriptedDialogs Dialogs;
    TRecordedCalls Recorded;
    // "&Adjust Race Results..." shows the adjust window on the meeting folder until it is closed.
    QStringList Adjusted;
    // Prepared before the commands are triggered: when the adjust window appears, its folder is
    // noted and it is closed, which lets the command go on.
    RunOnShownDialog([&Adjusted](TCustomDialogForm* Dialog) {
        auto* Form = qobject_cast<TWhatAdjustResultsForm*>(Dialog);
        ASSERT_NE(Form, nullptr);
        Adjusted << Form->ResultsDirectory;
        Form->CancelButton->click();
    });
    for (const char* Name : {"RaceAdjustResults", "DriverPointScoresMenu", "TrackRecordsPBs",
                             "TimerSet10SecondsMenu"})
        MainForm->Item(QString::fromLatin1(Name))->trigger();
    // "Cancel a Round..." asks for the round first.
    QString RoundRequest;
    RunOnModalDialog([&RoundRequest](TCustomDialogForm* Dialog) {
        RoundRequest = Dialog->windowTitle();
        Dialog->CancelButton->click();
    });
    MainForm->Item(QStringLiteral("CancelRoundMenu"))->trigger();
    EXPECT_EQ(RoundRequest, LivePreferences->DescriptionMeetingRound + QStringLiteral(" Number"));
    // One entry proves that the window was opened once and on the meeting's own folder. After the
    // refused command at the end the list must still have this single entry.
    EXPECT_EQ(Adjusted, QStringList{SaveDirectory});
    ASSERT_FALSE(DriverPointScoresForm.isNull());
    EXPECT_TRUE(DriverPointScoresForm->isVisible());
    DriverPointScoresForm->close();
    ASSERT_FALSE(TrackRecordsForm.isNull());
    EXPECT_TRUE(TrackRecordsForm->isVisible());
    TrackRecordsForm->close();
    EXPECT_EQ(CountdownSetSeconds, 10);  // "Set 10s"

    // Guard E refuses without a meeting.
    MeetingDataLoaded = false;
    MainForm->Item(QStringLiteral("RaceAdjustResults"))->trigger();
    EXPECT_EQ(Adjusted.size(), 1);
    EXPECT_EQ(OpenAdjustResultsWindow(), nullptr);
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 1);
}

TEST_F(MainFormTest, ChangeDriversNameAsksForTheOldNameOverTheWaitBox)
{
    SetUpTwoRaceMeeting();
    TScriptedDialogs Dialogs;
    // Button 4 leaves the request, so the command ends after its first question and the sequence
    // can be checked without renaming anybody.
    Dialogs.Answer(TDialogAnswer::Button(4), QStringLiteral("Entry of driver name"));
    MainForm->Item(QStringLiteral("DriverChangeName"))->trigger();
    ASSERT_EQ(Dialogs.Requests().size(), 2);
    // The wait box comes up before the question and counts as a request of its own, which makes
    // the question the second entry.
    EXPECT_EQ(Dialogs.Requests()[0].Kind, TDialogKind::Lock);
    EXPECT_EQ(Dialogs.Requests()[0].Text, QStringLiteral("Changing Name..."));
    EXPECT_EQ(Dialogs.Requests()[1].Caption, QStringLiteral("Enter driver's name to be changed"));
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << qPrintable(Dialogs.Failures().join("\n"));
}

// Answers the typed-name requests that come, in order: each is awaited by its prompt, so the one
// just answered (still closing) is passed over.
void TypeNamesAsAsked(QList<std::pair<QString, QString>> PromptsAndNames, int Tries = 400)
{
    if (PromptsAndNames.isEmpty())
        return;
    // Looks again at the next turn of the event loop as long as the right dialog is missing. Each
    // look uses up one of the tries, so a request that does not come ends in a failure and not in
    // an endless loop.
    QTimer::singleShot(0, [PromptsAndNames, Tries]() mutable {
        auto* Dialog = qobject_cast<TCustomDialogForm*>(QApplication::activeModalWidget());
        auto* Edit = Dialog != nullptr && Dialog->isVisible() ? Dialog->findChild<TtvEdit*>() : nullptr;
        // Comparing the prompt is what keeps the order right: the dialog just answered may still
        // be the active one for a moment, and the next name must not be typed into it.
        if (Edit == nullptr || Dialog->HeaderRichEdit->toPlainText() != PromptsAndNames.first().first) {
            if (Tries > 0)
                TypeNamesAsAsked(PromptsAndNames, Tries - 1);
            else
                ADD_FAILURE() << "no request \"" << qPrintable(PromptsAndNames.first().first) << "\" came";
            return;
        }
        const QString Name = PromptsAndNames.takeFirst().second;
        // The rest of the list is armed before OK is clicked, because the click may open the next
        // request and wait inside it. The list is shorter by the name just taken, and the tries
        // start afresh.
        TypeNamesAsAsked(PromptsAndNames);
        Edit->selectAll();
        QTest::keyClicks(Edit, Name);
        QTest::mouseClick(Dialog->OKButton, Qt::LeftButton);
    });
}

// A driver renamed (Tools, "Change Driver's Name") is shown by his new name on the next race's grid
// as soon as the rename is confirmed, not once the setup screen has been opened and closed.
TEST_F(MainFormTest, ARenamedDriverShowsOnTheNextRacesGridAtOnce)
{
    SetUpTwoRaceMeeting();
    DisplayNextRaceGrid();
    TtvStringGrid* Grid = Controls().NextRaceGrid();
    // Reads the names from the grid as it stands, without asking for a new drawing, so the checks
    // at the end see what the rename itself has drawn.
    const auto GridNames = [Grid] {
        QStringList Names;
        for (int Row = 1; Row < Grid->RowCount(); ++Row)
            if (!Grid->Cells(2, Row).trimmed().isEmpty())
                Names << Grid->Cells(2, Row);
        return Names;
    };
    ASSERT_TRUE(GridNames().contains(QStringLiteral("Carl Dunn"))) << qPrintable(GridNames().join('|'));
    TScriptedDialogs Dialogs;
    // The answers follow the rename step by step: type the old name, type the new one, confirm,
    // and leave when asked for the next driver. The typing itself happens in the real dialogs,
    // prepared just below.
    Dialogs.Answer(TDialogAnswer::Button(1), QStringLiteral("Entry of driver name"));
    Dialogs.Answer(TDialogAnswer::Button(1), QStringLiteral("Entry of driver name"));
    Dialogs.Answer(TDialogAnswer::Yes());
    Dialogs.Answer(TDialogAnswer::Button(4));
    TypeNamesAsAsked({{QStringLiteral("Name to be changed FROM:"), QStringLiteral("Carl Dunn")},
                      {QStringLiteral("Name to be changed To:"), QStringLiteral("McKay Jr")}});
    MainForm->Item(QStringLiteral("DriverChangeName"))->trigger();
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 2), QStringLiteral("McKay Jr"));
    EXPECT_TRUE(GridNames().contains(QStringLiteral("McKay Jr"))) << qPrintable(GridNames().join('|'));
    EXPECT_FALSE(GridNames().contains(QStringLiteral("Carl Dunn"))) << qPrintable(GridNames().join('|'));
}

TEST_F(MainFormTest, AboutTellsTheVersionAndThePlatform)
{
    TScriptedDialogs Dialogs;
    MainForm->Item(QStringLiteral("AboutMenu"))->trigger();
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    const QString Text = Dialogs.Texts().first();
    EXPECT_TRUE(Text.contains(QStringLiteral("Program version: ") + ExeVersion + QLatin1Char('.') + ExeRelease));
    // The platform's name is taken from Qt at run time, so the test holds on whatever system it
    // runs.
    EXPECT_TRUE(Text.contains(QStringLiteral("Running on ") + QSysInfo::prettyProductName()));
}

TEST_F(MainFormTest, F1OpensTheManualAtTheHelpContextOfTheControlOrItsParent)
{
    QWidget* Edit = MainForm->findChild<QLineEdit*>(QStringLiteral("SpeakEdit"));
    ASSERT_NE(Edit, nullptr);
    // Gives the parent a help number while the field has none, so the search has to climb. Once
    // the field gets its own number 77, that one is found first.
    Edit->parentWidget()->setProperty(HelpContextProperty, 2150);
    EXPECT_EQ(ApplicationOnHelp(HelpContextCommand), 0);
    EXPECT_FALSE(HelpViaHTMLForm) << "no manual";

    ASSERT_TRUE(QDir().mkpath(HelpFiles));
    // A one-line manual whose anchor carries the number 77. F1 in the field must open the viewer
    // at this anchor, which shows that the number becomes the place in the page.
    WriteFileBytes(QDir(HelpFiles).filePath(ManualFileName), "<html><body><h1><a name=\"77\"></a>Speech</h1></body></html>");
    EXPECT_EQ(HelpContextOf(Edit, QPoint()), 2150);
    Edit->setProperty(HelpContextProperty, 77);
    EXPECT_EQ(HelpContextOf(Edit, QPoint()), 77);
    // The window itself has the main window's place in the manual.
    EXPECT_EQ(HelpContextOf(MainForm.data(), QPoint()), 1000);
    MainForm->setEnabled(true);
    MainForm->show();
    QApplication::setActiveWindow(MainForm.data());
    Edit->setFocus();
    QTest::keyClick(Edit, Qt::Key_F1);
    ASSERT_TRUE(HelpViaHTMLForm);
    EXPECT_EQ(HelpViaHTMLForm->Location(), QStringLiteral("#77"));
    delete HelpViaHTMLForm.data();
    EXPECT_EQ(ApplicationOnHelp(2), 0);
    EXPECT_FALSE(HelpViaHTMLForm) << "only commands 1 and 8";
}

TEST_F(MainFormTest, OutputButtonShowsThePictureOfTheDefaultLetters)
{
    QAction* Button = MainForm->Item(QStringLiteral("PrinterRedirectionToolButton"));
    ASSERT_TRUE(Button);
    // The first setting comes back at the end, so the picture must change back as well and not
    // only move on to a new one.
    const std::pair<const char*, int> Cases[] = {{"D", 26}, {"PH", 126}, {"P?", 107}, {"R", 184}, {"D", 26}};
    for (const auto& [Letters, Index] : Cases) {
        LivePreferences->PrinterDestinationAll = QString::fromLatin1(Letters);
        RefreshOutputDestinationImage();
        EXPECT_EQ(Button->property("ImageIndex").toInt(), Index) << Letters;
        EXPECT_EQ(Button->toolTip(), QStringLiteral("Output: ") + QString::fromLatin1(Letters));
        ASSERT_FALSE(Button->icon().isNull()) << Letters;
    }
    // The index is only a property, so the drawn pictures are compared too: a different setting
    // must give a different image, and returning to "D" must give the same one again.
    const QImage First = Button->icon().pixmap(16, 16).toImage();
    LivePreferences->PrinterDestinationAll = QStringLiteral("PH");
    RefreshOutputDestinationImage();
    EXPECT_NE(Button->icon().pixmap(16, 16).toImage(), First);
    LivePreferences->PrinterDestinationAll = QStringLiteral("D");
    RefreshOutputDestinationImage();
    EXPECT_EQ(Button->icon().pixmap(16, 16).toImage(), First);

    // HTML taken out of the letters shows at once on the button.
    TScriptedDialogs Dialogs;
    const QString OldReports = MeetingReportsDirectory;
    MeetingReportsDirectory = Path(QStringLiteral("Reports"));
    // The output folder for the web pages is set to the same folder as the meeting's reports, and
    // in this set-up the check takes the letter H out. Nothing is left of the setting, and the
    // button has to follow without a further call.
    LivePreferences->PrinterDestinationAll = QStringLiteral("H");
    LivePreferences->HTMLviaLANUse = true;
    LivePreferences->HTMLviaLANDirectory = MeetingReportsDirectory;
    CheckPrintDestination();
    EXPECT_EQ(LivePreferences->PrinterDestinationAll, QString());
    EXPECT_EQ(Button->property("ImageIndex").toInt(), 126);
    EXPECT_EQ(Button->toolTip(), QStringLiteral("Output: "));
    EXPECT_EQ(Dialogs.Texts().filter(QStringLiteral("HTML removed from printer destination")).size(), 1);
    MeetingReportsDirectory = OldReports;

    // The window withdraws its refresh routine when it goes. The last line calls the refresh with
    // nobody listening, which must pass without effect.
    delete MainForm.data();
    EXPECT_FALSE(OutputDestinationImageRefresh.Get());
    RefreshOutputDestinationImage();
}

TEST_F(MainFormTest, UploadToMyLapsOpensItsWindowOnlyWithAMeeting)
{
    QAction* Upload = MainForm->Item(QStringLiteral("MenuUploadMyLaps"));
    ASSERT_NE(Upload, nullptr);
    EXPECT_EQ(Upload->text(), QStringLiteral("Upload to MyLaps"));
    {
        MeetingDataLoaded = false;
        TScriptedDialogs Dialogs;
        Upload->trigger();
        EXPECT_EQ(Dialogs.Requests().size(), 1);
        EXPECT_TRUE(MyLapsForm.isNull());
    }
    SetUpTwoRaceMeeting();
    QString Shown;
    // The upload window is modal and holds the command until it closes, so its title is read and
    // its Cancel button clicked from a function queued beforehand. The 1 in the text tells that
    // the window was inside its modal loop.
    QTimer::singleShot(0, [&Shown] {
        if (MyLapsForm) {
            Shown = MyLapsForm->windowTitle() + QStringLiteral(" modal=") + QString::number(MyLapsForm->InModalLoop());
            MyLapsForm->CancelButton->click();
        }
    });
    Upload->trigger();
    EXPECT_EQ(Shown, QStringLiteral("Upload Meeting to MyLaps modal=1"));
    EXPECT_TRUE(MyLapsForm.isNull());
}

}  // namespace
