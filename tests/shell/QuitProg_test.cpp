/*
 * Exercises the program's shut-down by calling QuitProg, or the tray menu's clicks that lead to
 * it, and judging the result by the return value, the dialogs asked, the log, the marker file and
 * the recorded restarts. Each fixture joins a data area with TQuitProgRecorder, so neither a
 * restart nor the end of the message loop really happens. The end of the loop is posted, so it
 * counts only once events are processed, and every TearDown does that while the recorder still
 * lives. QuitProgClosing is shared by all the tests: while it is set a further QuitProg is
 * refused, so a test that closes twice clears it and opens a new log in between.
 */
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "decoder/TransponderTest.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "race/CurrentResultsForm.h"
#include "race/CurrentStandings.h"
#include "shell/BootFolder.h"
#include "shell/BootProcess.h"
#include "shell/InstallationSettings.h"
#include "shell/QuitProg.h"
#include "meeting/MeetingEntries.h"
#include "meeting/MeetingRoutines.h"
#include "support/ScopedMeetingRoutines.h"
#include "model/EntriesFile.h"
#include "setup/MeetingsScreen.h"
#include "VersionAreaTest.h"
#include "shell/TrayMenu.h"
#include "QuitProgRecorder.h"
#include "shell/UpdateCheck.h"
#include "kit/tvClock.h"
#include "model/ShellServices.h"
#include "support/TestSupport.h"
#include "decoder/DecoderLink.h"
#include "decoder/TransponderThread.h"
#include "model/DataAreaTest.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/DriverDatabaseOperations.h"
#include "setup/DriverDatabaseRecords.h"
#include "setup/MeetingsScreen.h"
#include "../decoder/FakeDecoders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The letters passed to QuitProg choose the path: a space asks the user first, R adds a restart,
// and W closes without the exit question. The recorder is the second base, so it is destroyed
// before the temporary area but after TearDown, which still needs its seams.
class QuitProgTest : public TTempAreaTest, protected TQuitProgRecorder {
protected:

    // Builds the look of a running session: the marker file exists and the log is open under a
    // name that says it is not closed. Both have to be there first, or their removal and renaming
    // could not be seen.
    void SetUp() override
    {
        TTempAreaTest::SetUp();
        FOldArea = VersionDataArea;
        VersionDataArea = Path(QStringLiteral("area"));
        QDir().mkpath(VersionDataArea);
        ASSERT_TRUE(WriteMarkerFile(NotClosedMarkerFile()));
        LoggingInitialise(Path(QStringLiteral("session== Not Closed.log")));
    }
    // Runs after each test, also one that left the program open, so the globals are put back
    // whether or not QuitProg got as far as changing them.
    void TearDown() override
    {
        // The loop end that QuitProg posts is spent here and recorded.
        QCoreApplication::processEvents();
        LoggingClose(QStringLiteral("test over"));
        QuitProgClosing = false;
        WasRestarted = false;
        UseJokesOnExit = false;
        VersionDataArea = FOldArea;
        TTempAreaTest::TearDown();
    }
    // Asks for the log's name at each call, because closing the log gives it another name; the
    // text can therefore be read before and after the exit.
    QString Log() const { return QString::fromUtf8(ReadFileBytes(GetLogFileName())); }

private:
    QString FOldArea;
};

TEST_F(QuitProgTest, CloseWithoutQuestionDeletesTheMarkerAndClosesTheLog)
{
    TScriptedDialogs Dialogs;
    EXPECT_TRUE(QuitProg(QStringLiteral("W")));
    EXPECT_EQ(Dialogs.Requests().size(), 0);
    EXPECT_FALSE(QFile::exists(NotClosedMarkerFile()));
    EXPECT_FALSE(LoggingActive);
    EXPECT_TRUE(FRestarts.isEmpty());
    const QString Text = Log();
    EXPECT_TRUE(GetLogFileName().contains(QStringLiteral("== Closed ")));
    for (const char* Line : {"Enter proc           : QuitProg,W, False", "QuitProg             : ok",
                             "closing transponder test", "SetConnectionTerminating", "RemoveFromTray",
                             "deleting TarvexNotClosed", "=== System closing down, called by QuitProg"})
        EXPECT_TRUE(Text.contains(QLatin1String(Line))) << Line;
    // This text belongs to the exit that asks the user, as the next test shows, so a close with W
    // must not log it.
    EXPECT_FALSE(Text.contains(QStringLiteral("normal close")));
    // The message loop is told to end once, after the calling handler returns.
    EXPECT_EQ(FExits, 0);
    // QuitProg only posts the end of the loop. The count is 0 until this call delivers it, then 1.
    QCoreApplication::processEvents();
    EXPECT_EQ(FExits, 1);

    // Once closing, a second call is refused.
    LoggingInitialise(Path(QStringLiteral("second.log")));
    // The first exit closed its log, so the refusal can be read only because a second log was
    // opened just before.
    EXPECT_FALSE(QuitProg(QStringLiteral(" ")));
    EXPECT_TRUE(Log().contains(QStringLiteral("already closing...")));
}

TEST_F(QuitProgTest, UserExitAsksAndNoGoesOn)
{
    {
        // Lives in its own block so that these scripted dialogs are gone before the second set
        // below is made.
        TScriptedDialogs Dialogs;
        Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Do you really want to exit?"));
        EXPECT_FALSE(QuitProg(QStringLiteral(" ")));
        EXPECT_TRUE(Dialogs.Failures().isEmpty());
    }
    // Gives a wrongly posted end of the loop the chance to arrive; without this the count of 0
    // would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(FExits, 0);
    EXPECT_FALSE(QuitProgClosing);
    EXPECT_TRUE(QFile::exists(NotClosedMarkerFile()));
    EXPECT_TRUE(LoggingActive);
    EXPECT_TRUE(Log().contains(QStringLiteral("not exiting...")));

    UseJokesOnExit = true;
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Do you really want to exit?"));
    EXPECT_TRUE(QuitProg(QStringLiteral(" R")));
    EXPECT_TRUE(Dialogs.Failures().isEmpty());
    // The question comes first and the exit line second. The assertion also guards the access to
    // index 1 below.
    ASSERT_EQ(Dialogs.Requests().size(), 2);
    const QString Line = Dialogs.Requests().at(1).Text;
    EXPECT_TRUE(std::find(ExitLines.begin(), ExitLines.end(), Line) != ExitLines.end()) << Line.toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral("normal close")));
    EXPECT_FALSE(QFile::exists(NotClosedMarkerFile()));
    ASSERT_EQ(FRestarts.size(), 1);
    // The recorder joins program and parameters with one space, so the leading space here shows
    // that UserRestarted is the whole last parameter and not the tail of a longer word.
    EXPECT_TRUE(FRestarts.at(0).endsWith(QStringLiteral(" UserRestarted")));
}

// Both flags are set, so the two texts compete for the closing dialog. One request, with the text
// about the restarted session, shows that this text takes the joke's place.
TEST_F(QuitProgTest, RestartAfterACrashAsksForTheLogAndNeverTellsAJoke)
{
    WasRestarted = true;
    UseJokesOnExit = true;
    TScriptedDialogs Dialogs;
    EXPECT_TRUE(QuitProg(QStringLiteral("WR")));
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    EXPECT_EQ(Dialogs.Requests().at(0).Text, RestartedSessionText);
    EXPECT_EQ(FRestarts.size(), 1);
}

// State 2 stands for an open test here. QuitProg has to raise it to 5 as its request and keep
// events running while it waits, since only then can the timer fire and set the state to 0.
TEST_F(QuitProgTest, AnOpenTransponderTestIsAskedToCloseFirst)
{
    TransponderTestState = 2;
    // Starts at a value the state does not take here, so a timer that never fired during QuitProg
    // fails the check for 5.
    int Asked = -1;
    // The test window closes itself a little later, as it does on the request.
    QTimer::singleShot(150, [&Asked] {
        Asked = TransponderTestState;
        TransponderTestState = 0;
    });
    EXPECT_TRUE(QuitProg(QStringLiteral("W")));
    EXPECT_EQ(Asked, 5);
    const QString Text = QString::fromUtf8(ReadFileBytes(GetLogFileName()));
    EXPECT_TRUE(Text.contains(QStringLiteral("closing transponder test: 1")));
    // The text searched for above is also the beginning of a line ending in 10, so this check is
    // needed to show that the wait ended early.
    EXPECT_FALSE(Text.contains(QStringLiteral("closing transponder test: 10")));
    // A missing text has index -1 and would count as earlier than anything; the check above that
    // the first text is present rules that out.
    EXPECT_LT(Text.indexOf(QStringLiteral("closing transponder test: 1")), Text.indexOf(QStringLiteral("SetConnectionTerminating")));
}

// Removing duplicates shortens the list, so one repeated line among nineteen would leave 18 and
// fail.
TEST(ExitLines, NineteenDistinctLines)
{
    QStringList Lines(ExitLines.begin(), ExitLines.end());
    Lines.removeDuplicates();
    EXPECT_EQ(Lines.size(), 19);
}

// One set of dialogs serves both clicks, so its requests add up: one question for the No, one for
// the Yes. A third would be the exit question, which the restart has to skip.
TEST_F(QuitProgTest, TheTrayMenusRestartAsksFirstThenRestartsWithoutTheExitQuestion)
{
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("ALL unsaved changes will be lost, restart?"));
    TrayRestartClick();
    EXPECT_TRUE(FRestarts.isEmpty());
    EXPECT_TRUE(QFile::exists(NotClosedMarkerFile()));
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("ALL unsaved changes will be lost, restart?"));
    TrayRestartClick();
    EXPECT_EQ(Dialogs.Requests().size(), 2) << "no exit question";
    EXPECT_EQ(FRestarts.size(), 1);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('\n')).toStdString();
}

// Has the same visible effects as a close with W: no dialog, a closed log and no restart.
TEST_F(QuitProgTest, TheTrayMenusWizardHaltClosesAtOnce)
{
    TScriptedDialogs Dialogs;
    TrayWizardHaltClick();
    EXPECT_EQ(Dialogs.Requests().size(), 0);
    EXPECT_FALSE(LoggingActive);
    EXPECT_TRUE(FRestarts.isEmpty());
}

} // namespace

TEST_F(QuitProgTest, AStalledUpdateCheckHoldsTheShutDownForAtMost201Rounds)
{
    // The clock stands still unless the test moves it, so the long wait costs no real time.
    const TScopedTestClock Clock(QDateTime(QDate(2026, 12, 13), QTime(22, 0)));
    const qint64 Start = TickCount();
    int Rounds = 0;
    // Each wait only moves the test clock by the time asked for. 201 rounds that add up to 20100
    // ms make 100 ms a round.
    const TScopedSeam<TUpdateCheckWaitRoutine> Wait(UpdateCheckWaitRoutine, [&](int Milliseconds) {
        ++Rounds;
        AdvanceClockForTest(Milliseconds);
    });
    UpdateCheckRunning = true;
    EXPECT_TRUE(QuitProg(QStringLiteral("W")));
    // The stalled check never ends by itself, so the flag is cleared by hand before the next part.
    UpdateCheckRunning = false;
    EXPECT_EQ(Rounds, 201);
    EXPECT_EQ(TickCount() - Start, 20100);
    EXPECT_TRUE(Log().contains(QStringLiteral("timed out ...")));

    // A check that ends while the shut-down waits lets it go on at once.
    QuitProgClosing = false;
    // A new file is needed because the first log holds the time-out text that the last check must
    // not find.
    LoggingInitialise(Path(QStringLiteral("again.log")));
    Rounds = 0;
    // Laid over the first wait routine, which is still in scope; being made later, it is also
    // destroyed earlier. The flag drops in round 3, and the count staying at 3 shows that no
    // further round is started.
    const TScopedSeam<TUpdateCheckWaitRoutine> Ending(UpdateCheckWaitRoutine, [&](int) {
        if (++Rounds == 3)
            UpdateCheckRunning = false;
    });
    UpdateCheckRunning = true;
    EXPECT_TRUE(QuitProg(QStringLiteral("W")));
    EXPECT_EQ(Rounds, 3);
    EXPECT_FALSE(Log().contains(QStringLiteral("timed out ...")));
}

TEST_F(QuitProgTest, TheStandingsWindowClosesWithTheProgram)
{
    // The fixture does not make the global data, so the test creates and frees it itself.
    CreateGlobalData();
    LivePreferences->CurrentQualifyingList = true;
    SetupCurrentResults();
    ASSERT_TRUE(CurrentResultsForm);
    // A second guarded pointer to the same window. The global one is cleared by the exit, while
    // this one turns null only if the window is really deleted, so the two together tell hidden
    // from destroyed.
    const QPointer<TCurrentResultsForm> Form = CurrentResultsForm;
    TScriptedDialogs Dialogs;
    EXPECT_TRUE(QuitProg(QStringLiteral("W")));
    EXPECT_FALSE(CurrentResultsForm);
    EXPECT_FALSE(StandingsDriversCopy);
    // Closed while the program ends, the window is hidden and left to the process's end.
    ASSERT_TRUE(Form);
    EXPECT_FALSE(Form->isVisible());
    FreeGlobalData();
}

namespace {

// Exit with the meeting setup screen open and changes unsaved: the operator is asked, as the
// screen's own Cancel asks, and keeps the program with Cancel or has the changes saved.
class QuitProgSetupTest : public TVersionAreaTest, protected TQuitProgRecorder {
protected:
    // The meeting layer in place for the test, the recording bodies back after it.
    const TScopedMeetingRoutines MeetingRoutines;

    // Makes a small loaded meeting: one race class with a single heat of 5, one driver, and an
    // overall race pointing to that class. The base SetUp has to run first, as the later lines
    // write into the global race data.
    void SetUp() override
    {
        TVersionAreaTest::SetUp();
        FOldSave = SaveDirectory;
        SaveDirectory = Path(QStringLiteral("meeting"));
        QDir().mkpath(SaveDirectory);
        RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
        RaceData->NumberHeats.SetValue(1, 1);
        RaceData->DefaultHeatTime.SetValue(1, 5);
        RaceEntries->Name.SetValue(1, 1, QStringLiteral("Ann Baker"));
        OverallRaces->RacePointer.SetValue(1, 1);
        OverallRaces->RoundNo.SetValue(1, 1);
        MeetingDescription = QStringLiteral("Club Day");
        MeetingDataLoaded = true;
        OverallRaceNumber = 1;
    }
    void TearDown() override
    {
        // An exit that was refused leaves the screen open, so it is removed here; if it is already
        // gone the pointer is null and delete does nothing.
        delete SetupMeetingsForm.data();
        QCoreApplication::processEvents();
        QuitProgClosing = false;
        MeetingDataLoaded = false;
        SaveDirectory = FOldSave;
        TVersionAreaTest::TearDown();
    }

private:
    QString FOldSave;
};

TEST_F(QuitProgSetupTest, UnsavedSetupChangesAreOfferedForSavingBeforeTheExit)
{
    ShowMeetingsScreen(false, false);
    ASSERT_TRUE(SetupMeetingsForm);
    RaceData->Name.SetValue(2, QStringLiteral("Truggy"));
    // The name was written straight into the race data, past the screen's own fields, so the
    // screen has to be told that something changed.
    SetupMeetingsForm->SetFormAsChanged();
    const QString Entries = EntriesFileName(SaveDirectory);
    // With the old file gone, its mere existence later tells whether the exit saved.
    QFile::remove(Entries);
    const QString Asked = QStringLiteral("The meeting setup screen has changes that are not saved.");
    {
        TScriptedDialogs Dialogs;
        Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Do you really want to exit?"));
        // Buttons count from 1 in the order of the items checked below: 1 is Save, 2 is Do not
        // save, 3 is Cancel.
        Dialogs.Answer(TDialogAnswer::Button(3), Asked);
        EXPECT_FALSE(QuitProg(QStringLiteral(" ")));
        EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('|')).toStdString();
        ASSERT_GE(Dialogs.Requests().size(), 2);
        EXPECT_EQ(Dialogs.Requests().at(1).Items, QStringList({"Save", "Do not save", "Cancel"}));
    }
    EXPECT_FALSE(QuitProgClosing);
    EXPECT_FALSE(QFile::exists(Entries));
    ASSERT_TRUE(SetupMeetingsForm);
    EXPECT_TRUE(SetupMeetingsForm->GetFormHasChanged());

    TScriptedDialogs Dialogs;
    // Covers questions that the saving itself may ask; the two answers scripted below are tied to
    // their texts.
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Do you really want to exit?"));
    Dialogs.Answer(TDialogAnswer::Button(1), Asked);
    EXPECT_TRUE(QuitProg(QStringLiteral(" ")));
    ASSERT_TRUE(QFile::exists(Entries));
    EXPECT_TRUE(ReadFileBytes(Entries).contains("Truggy"));
}

// A user's exit while a meeting whose entries changed is loaded with its driver database.
class QuitProgExitTasksTest : public TDataAreaTest, protected TQuitProgRecorder {
protected:
    // Writes a new database to disk before the meeting's entries are marked as changed, so a
    // driver found in the file later can only have come from the exit's update.
    void SetUp() override
    {
        TDataAreaTest::SetUp();
        LoggingInitialise(Path(QStringLiteral("exit.log")));
        SetUpSmallMeeting();
        MeetingDateText = QStringLiteral("Sat 09/06/2018");
        LivePreferences->SelectedDataBase = 1;
        DBNewDatabase();
        SaveDatabase();
        DatabaseLoaded = true;
        EntriesChanged = true;
    }
    void TearDown() override
    {
        QCoreApplication::processEvents();
        if (LoggingActive)
            LoggingClose(QStringLiteral("test over"));
        QuitProgClosing = false;
        EntriesChanged = false;
        DatabaseLoaded = false;
        CorvaneModeOnly = false;
        TDataAreaTest::TearDown();
    }
    // Whether the database file, read again, knows the driver.
    static bool SavedDatabaseHolds(const QString& Name)
    {
        // Works on the live database in memory, which is replaced by what the file holds. A caller
        // that goes on afterwards has to set up its database again, as the loop over the cases
        // does.
        InitialiseDatabase();
        LoadDatabase(false, false);
        return DbFindDriver(Name) > 0;
    }
    static QString LogOfTheExit() { return QString::fromUtf8(ReadFileBytes(GetLogFileName())); }
};

TEST_F(QuitProgExitTasksTest, AUserExitOffersTheChangedEntriesToTheDriverDatabase)
{
    struct TCase {
        const char* Letters;
        bool Asked;
        bool Update;  // the answer to the offer
        bool Saved;   // the meeting's drivers are in the database file afterwards
    };
    // The space decides: with it the offer appears, also together with R, and without it the exit
    // neither offers nor saves.
    const TCase Cases[] = {
        {" ", true, true, true},
        {" ", true, false, false},
        {" R", true, true, true},
        {"W", false, false, false},
        {"R", false, false, false},
    };
    // EntriesChanged is set once in SetUp and not again here, so the later cases rely on it still
    // being set after an earlier exit.
    for (const TCase& Case : Cases) {
        QuitProgClosing = false;
        LivePreferences->SelectedDataBase = 1;
        // Starts each case from an empty file. Otherwise Alice Brown, saved by the first case,
        // would still be found in the second, where the answer is No.
        DBNewDatabase();
        SaveDatabase();
        DatabaseLoaded = true;
        const QString Letters = QLatin1String(Case.Letters);
        if (Letters.contains(QLatin1Char(' ')))
            Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Do you really want to exit?"));
        if (Case.Asked)
            Dialogs.Answer(Case.Update ? TDialogAnswer::Yes() : TDialogAnswer::No(),
                           QStringLiteral("Entries were changed, update Database for these changes?"));
        EXPECT_TRUE(QuitProg(Letters)) << Case.Letters;
        // Shows that each scripted question was really asked; an answer left over would also spill
        // into the next case.
        EXPECT_EQ(Dialogs.PendingAnswers(), 0) << Case.Letters;
        EXPECT_EQ(SavedDatabaseHolds(QStringLiteral("Alice Brown")), Case.Saved) << Case.Letters;
        EXPECT_EQ(SavedDatabaseHolds(QStringLiteral("Gus Hall")), Case.Saved) << Case.Letters;
        // The exit closed the log, so the next round needs an open one.
        LoggingInitialise(Path(QStringLiteral("exit.log")));
    }
    // Holds the requests of all the cases together, so this looks for at least one offer with the
    // right kind and caption.
    const QList<TDialogRequest> Asked = Dialogs.Requests();
    const auto Offer = std::find_if(Asked.begin(), Asked.end(), [](const TDialogRequest& Request) {
        return Request.Kind == TDialogKind::AskYesNo && Request.Caption == QStringLiteral("Save Database?");
    });
    EXPECT_NE(Offer, Asked.end());
}

TEST_F(QuitProgExitTasksTest, TheDatabaseOnlyModeOffersTheUpdateWithoutTheExitQuestion)
{
    CorvaneModeOnly = true;
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Entries were changed, update Database for these changes?"));
    EXPECT_TRUE(QuitProg(QStringLiteral(" ")));
    // One yes/no question in total, and the answered offer is that one, so the exit question was
    // left out.
    EXPECT_EQ(Dialogs.Count(TDialogKind::AskYesNo), 1);
    EXPECT_TRUE(SavedDatabaseHolds(QStringLiteral("Alice Brown")));
}

// The decoder on the network loses its connection when the program ends, after the transponder
// test is closed and before the tray icon goes; the database-only mode never linked one.
TEST_F(QuitProgExitTasksTest, TheDecoderLinkIsShutDownOutsideTheDatabaseOnlyMode)
{
    const TDecoderNetwork OldNetwork = DecoderNetwork;
    DecoderNetwork.ReplyPort = 0;
    // Discovery is sent to the local machine only, where the fake decoder listens.
    DecoderNetwork.DiscoveryTargets = {QHostAddress(QStringLiteral("127.0.0.1"))};
    LivePreferences->RaceInputMethod = u'N';
    EntriesChanged = false;
    for (const bool DatabaseOnly : {false, true}) {
        TFakeNetworkDecoder Decoder(TFakeNetworkDecoder::Options(QStringLiteral("127.0.0.1"), 1001));
        DecoderNetwork.DecoderPort = ListenOnOnePort({&Decoder});
        ASSERT_NE(DecoderNetwork.DecoderPort, 0);
        ASSERT_TRUE(SetupTransponders(false)) << Dialogs.Texts().join(" | ").toStdString();
        ASSERT_NE(DecoderConnection(MAIN_DECODER), nullptr);

        QuitProgClosing = false;
        // Set only after the link is up, so both passes start with a live connection. In the
        // second, the link still standing after QuitProg shows that the exit left it alone.
        CorvaneModeOnly = DatabaseOnly;
        // Gives decoder0.log and decoder1.log, so the second pass cannot find the shut-down line
        // of the first.
        LoggingInitialise(Path(QStringLiteral("decoder%1.log").arg(int(DatabaseOnly))));
        EXPECT_TRUE(QuitProg(QStringLiteral("W")));
        const QString Log = LogOfTheExit();
        EXPECT_EQ(DecoderConnection(MAIN_DECODER) == nullptr, !DatabaseOnly) << DatabaseOnly;
        EXPECT_EQ(Log.contains(QStringLiteral("ShutdownTransponders, N")), !DatabaseOnly) << DatabaseOnly;
        if (!DatabaseOnly) {
            EXPECT_LT(Log.indexOf(QStringLiteral("SetConnectionTerminating")), Log.indexOf(QStringLiteral("ShutdownTransponders, N")));
            EXPECT_LT(Log.indexOf(QStringLiteral("ShutdownTransponders, N")), Log.indexOf(QStringLiteral("RemoveFromTray")));
        }
        CorvaneModeOnly = false;
        // Ends the link that the database-only pass leaves standing, while its fake decoder still
        // exists.
        ShutdownTransponders(u'K');
    }
    DecoderNetwork = OldNetwork;
}

} // namespace

namespace {

TEST_F(QuitProgSetupTest, AnExitWhileTheEntriesCannotBeSavedOffersAnotherFolderAndNeverWritesOverTheDamagedFile)
{
    const QString Entries = EntriesFileName(SaveDirectory);
    // A good file is written first, then one race row in it is spoilt. The bytes returned are kept
    // to compare the file with after each exit.
    ASSERT_TRUE(SaveEntries(false));
    const QByteArray Damaged = DamageEntriesRaceRow(Entries, QStringLiteral("Buggy"));
    ASSERT_FALSE(Damaged.isEmpty());
    {
        TScriptedDialogs Offer;
        // Declining the backup makes the load fail, and from then on saving the entries is
        // refused, which is the state this test needs.
        Offer.Answer(TDialogAnswer::No(), QStringLiteral("Load data from a backup copy?"));
        ASSERT_FALSE(LoadEntries(false));
    }
    ASSERT_TRUE(EntriesSaveRefused());
    // Set by hand after the failed load, so that the exit finds a loaded meeting.
    MeetingDataLoaded = true;
    ShowMeetingsScreen(false, false);
    ASSERT_TRUE(SetupMeetingsForm);
    RaceData->Name.SetValue(2, QStringLiteral("Truggy"));
    SetupMeetingsForm->SetFormAsChanged();

    const QString Refused = QStringLiteral("The entries cannot be saved");
    {
        TScriptedDialogs Dialogs;
        Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Do you really want to exit?"));
        // Button 2 is Do not exit. The refusal takes the place of the usual question about unsaved
        // changes, so there are exactly two requests.
        Dialogs.Answer(TDialogAnswer::Button(2), Refused);
        EXPECT_FALSE(QuitProg(QStringLiteral(" ")));
        EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(Dialogs.Requests().size(), 2);
        EXPECT_EQ(Dialogs.Requests().at(1).Caption, "Entries cannot be saved");
        EXPECT_EQ(Dialogs.Requests().at(1).Items, QStringList({"Save to another folder", "Do not exit", "Exit without saving"}));
    }
    EXPECT_FALSE(QuitProgClosing);
    ASSERT_TRUE(SetupMeetingsForm);
    EXPECT_TRUE(SetupMeetingsForm->GetFormHasChanged());
    EXPECT_EQ(RaceData->Name.GetValue(2), "Truggy");
    EXPECT_EQ(ReadFileBytes(Entries), Damaged);

    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Do you really want to exit?"));
    // Button 3 is Exit without saving: the program closes, and the damaged file must still be the
    // same byte for byte.
    Dialogs.Answer(TDialogAnswer::Button(3), Refused);
    EXPECT_TRUE(QuitProg(QStringLiteral(" ")));
    EXPECT_EQ(ReadFileBytes(Entries), Damaged);
    // Clears the refusal left by the failed load, so it does not reach the tests that follow.
    ResetMeetingLoadState();
}

}  // namespace
