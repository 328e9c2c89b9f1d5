/*
 * Checks when the user's reminder messages appear, with what text, and whether they are also
 * spoken. The fixture builds a nine-race running order, a fixed clock and a speech engine that
 * records its requests. Tests append messages to the preferences, set the current race and running
 * state, and call CheckForMessages with an event letter, a value and a round; scripted dialogs
 * then give back what was shown. Time reminders also depend on the previous check, so that memory
 * is cleared before and after each test. IsTimedMessageDue is tested on its own, as it takes all
 * its times as arguments.
 */
#include "progression/ReminderMessages.h"

#include "kit/tvClock.h"
#include "kit/tvDialogs.h"
#include "kit/tvSpeech.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "platform/SpeechEngineRecording.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The heading stands before the message text, separated by a line break in the dialog and by ", ,"
// in speech.
const QString RoundHeading = QStringLiteral("Reminder message set for after Round:2");
const QString ClassHeading = QStringLiteral("Reminder message set for change in class");
const QString LastRaceHeading = QStringLiteral("Reminder message set for after Last Race");

class ReminderMessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateGlobalData();
        // The time of the last check outlives a single test. Left in place, it would give a time
        // reminder a window that begins in an earlier test.
        ForgetTimedMessageCheck();
        Engine = RestartSoundWithRecordingEngine();

        // Heat rounds 1 and 2 of three buggy races each, then three truggy final legs (round 16).
        for (int Row = 1; Row <= 6; ++Row)
            RaceData->Name.SetValue(Row, Row <= 3 ? QStringLiteral("Buggy") : QStringLiteral("Truggy"));
        // Entry n of the running order pairs Rows[n - 1] with Rounds[n - 1]. Races 1 to 3 are
        // round 1, 4 to 6 round 2 and 7 to 9 round 16, so race 6 ends both round 2 and the buggy
        // races.
        const int Rows[] = {1, 2, 3, 1, 2, 3, 4, 5, 6};
        const int Rounds[] = {1, 1, 1, 2, 2, 2, 16, 16, 16};
        for (int n = 1; n <= 9; ++n) {
            OverallRaces->RacePointer.SetValue(n, int32_t(Rows[n - 1]));
            OverallRaces->RoundNo.SetValue(n, int32_t(Rounds[n - 1]));
        }
        MeetingDataLoaded = true;
    }
    void TearDown() override
    {
        // Sound is shut down first and waiting events are run while the global data still exists;
        // only then is that data freed.
        SoundFree();
        QCoreApplication::processEvents();
        ForgetTimedMessageCheck();
        FreeGlobalData();
    }

    static void AddMessage(char16_t Key, int Value, const QString& Text, bool Speak)
    {
        TResizeUserMessages& Messages = LivePreferences->UserMessages;
        // The index is taken before the first write, because setting Key lengthens the very list
        // it is computed from. All four columns must use the same index.
        const int i = Messages.Key.GetLength() + 1;
        Messages.Key.SetValue(i, QChar(Key));
        Messages.Value.SetValue(i, int32_t(Value));
        Messages.Text.SetValue(i, Text);
        Messages.UseSpeech.SetValue(i, Speak);
    }

    // Keeps only the Speak requests, in the order they were made. They add up over the whole test,
    // unlike the dialogs, which a test can start afresh for each case.
    QStringList Spoken() const
    {
        QStringList Texts;
        for (const TSpeechRequest& Request : Engine->Requests())
            if (Request.Kind == TSpeechRequest::Speak)
                Texts << Request.Text;
        return Texts;
    }

    // As a member it is in force before SetUp runs, so no test depends on the real time of day.
    const TScopedTestClock Clock{QDateTime(QDate(2026, 5, 2), QTime(10, 0))};
    // Set in SetUp and not deleted by the fixture; the tests read it before TearDown shuts the
    // sound down.
    TRecordingSpeechEngine* Engine = nullptr;
};

TEST_F(ReminderMessagesTest, EachMessageIsShownForItsOwnEventOnly)
{
    AddMessage(u'R', 3, QStringLiteral("Check tyres"), true);
    AddMessage(u'U', 2, QStringLiteral("Round two done"), false);
    AddMessage(u'C', 1, QStringLiteral("Class change"), false);
    AddMessage(u'M', 1, QStringLiteral("Meeting over"), false);
    AddMessage(u'K', 2, QStringLiteral("Ctrl B"), true);
    AddMessage(u'N', 3, QStringLiteral("Never"), true);
    AddMessage(u'R', 3, QStringLiteral("Second reminder"), false);

    const QString AfterThird2 = QStringLiteral("Reminder message set for after Race:3 Round:2\r\n");
    struct TCase {
        const char* Name;
        char16_t Event;
        uint16_t Value;
        uint8_t Round;
        uint16_t NextRace;  // OverallRaceNumber: the race just run
        TRaceRunningState State;
        QStringList Shown;
    };
    // NextRace picks the place in the running order. After race 6 comes race 7, a truggy race in
    // another round, so both the round and the class event fire; after race 5 comes race 6, which
    // changes neither. After race 9 nothing follows, and that counts as a change of class. A Ctrl
    // key arrives as its character code and a message holds the letter's number, so 66 - 64 = 2
    // matches the Ctrl+B message. The last case has a matching value, 3, yet an N message is not
    // shown.
    const TCase Cases[] = {
        {"third race of heat round 2", u'R', 3, 2, 6, RUNNING_RESULTS_CLOSED,
         {AfterThird2 + QStringLiteral("Check tyres"), AfterThird2 + QStringLiteral("Second reminder")}},
        {"third leg of the final", u'R', 3, 16, 9, RUNNING_RESULTS_CLOSED,
         {QStringLiteral("Reminder message set for after Race:3 Round:16\r\nCheck tyres"),
          QStringLiteral("Reminder message set for after Race:3 Round:16\r\nSecond reminder")}},
        {"second race", u'R', 2, 2, 5, RUNNING_RESULTS_CLOSED, {}},
        {"last race of round 2", u'U', 3, 2, 6, RUNNING_RESULTS_CLOSED, {RoundHeading + QStringLiteral("\r\nRound two done")}},
        {"inside round 2", u'U', 2, 2, 5, RUNNING_RESULTS_CLOSED, {}},
        {"last race of round 1", u'U', 3, 1, 3, RUNNING_RESULTS_CLOSED, {}},
        {"buggy to truggy", u'C', 3, 2, 6, RUNNING_RESULTS_CLOSED, {ClassHeading + QStringLiteral("\r\nClass change")}},
        {"buggy to buggy", u'C', 2, 2, 5, RUNNING_RESULTS_CLOSED, {}},
        {"last race of the meeting", u'C', 3, 16, 9, RUNNING_RESULTS_CLOSED, {ClassHeading + QStringLiteral("\r\nClass change")}},
        {"last results open", u'M', 0, 0, 9, RUNNING_RACE_FINISHED, {LastRaceHeading + QStringLiteral("\r\nMeeting over")}},
        {"moved past the last race", u'M', 0, 0, 10, RUNNING_NOTHING, {LastRaceHeading + QStringLiteral("\r\nMeeting over")}},
        {"races remain", u'M', 0, 0, 5, RUNNING_NOTHING, {}},
        {"Ctrl+B", u'K', 66, 0, 5, RUNNING_NOTHING, {QStringLiteral("\r\nCtrl B")}},
        {"Ctrl+A", u'K', 65, 0, 5, RUNNING_NOTHING, {}},
        {"Ctrl+1", u'K', 49, 0, 5, RUNNING_NOTHING, {}},
        {"Ctrl+F2", u'K', 113, 0, 5, RUNNING_NOTHING, {}},
        {"none", u'N', 3, 2, 6, RUNNING_NOTHING, {}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        OverallRaceNumber = Case.NextRace;
        RaceRunningState = Case.State;
        // New for each case, so the texts and counts below belong to this one call.
        TScriptedDialogs Dialogs;
        CheckForMessages(QChar(Case.Event), Case.Value, Case.Round);
        EXPECT_EQ(Dialogs.Texts(), Case.Shown);
        // One dialog per message, of either kind.
        EXPECT_EQ(Dialogs.Count(TDialogKind::Display) + Dialogs.Count(TDialogKind::Ok), int(Case.Shown.size()));
    }
    // Spoken before shown, heading and text joined by ", ,"; the unspoken ones never reach the engine.
    EXPECT_EQ(Spoken().filter(QStringLiteral("Check tyres")).size(), 2);
    // Check tyres was spoken twice, after round 2 and after round 16; only the first of these has
    // this heading.
    EXPECT_EQ(Spoken().filter(QStringLiteral("Reminder message set for after Race:3 Round:2, ,Check tyres")).size(), 1);
    EXPECT_EQ(Spoken().filter(QStringLiteral(", ,Ctrl B")).size(), 1);
    for (const QString& Silent : {QStringLiteral("Second reminder"), QStringLiteral("Round two done"),
                                  QStringLiteral("Class change"), QStringLiteral("Meeting over"), QStringLiteral("Never")})
        EXPECT_TRUE(Spoken().filter(Silent).isEmpty()) << Silent.toStdString();
}

TEST_F(ReminderMessagesTest, NothingWithoutMessagesAndBadValuesAreHarmless)
{
    OverallRaceNumber = 6;
    {
        TScriptedDialogs Dialogs;
        CheckForMessages(QChar(u'R'), 3, 2);
        EXPECT_TRUE(Dialogs.Requests().isEmpty());
    }
    // Numbers 0 and 27 lie just outside the letters 1 to 26. Keys 64 and 91 would match them by
    // plain subtraction, 64 - 64 = 0 and 91 - 64 = 27, but must show nothing.
    AddMessage(u'K', 0, QStringLiteral("zero"), false);
    AddMessage(u'K', 27, QStringLiteral("past Z"), false);
    AddMessage(u'U', 99, QStringLiteral("no such round"), false);
    AddMessage(u'R', 3, QString(), false);
    TScriptedDialogs Dialogs;
    for (const uint16_t Key : {uint16_t(64), uint16_t(91), uint16_t(0)})
        CheckForMessages(QChar(u'K'), Key, 0);
    OverallRaceNumber = 40;  // far past the running order
    // The message and the call both name round 99, but with the current race beyond the nine
    // entries no round has ended, so the equal numbers are not enough.
    CheckForMessages(QChar(u'U'), 1, 99);
    CheckForMessages(QChar(u'C'), 1, 99);
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
    // An empty text shows its heading alone.
    CheckForMessages(QChar(u'R'), 3, 1);
    // The current race is still 40, so the race and round in this heading come from the arguments
    // of the call.
    EXPECT_EQ(Dialogs.Texts(), QStringList{QStringLiteral("Reminder message set for after Race:3 Round:1\r\n")});
}

TEST_F(ReminderMessagesTest, TimeRemindersShowOnceAtTheFirstMinuteCheckAfterTheirTime)
{
    // 14:00 stored as a fraction of the day x 10,000.
    AddMessage(u'T', 5833, QStringLiteral("Lunch break over"), false);
    TScriptedDialogs Dialogs;
    // 5833 is rounded down and means about 13:59:57, which lies between the first two checks. The
    // third check must not show the reminder again.
    const QTime Checks[] = {QTime(13, 59, 30), QTime(14, 0, 30), QTime(14, 1, 30)};
    QList<int> Shown;
    for (const QTime& At : Checks) {
        SetClockForTest(QDateTime(QDate(2026, 5, 2), At));
        CheckForMessages(QChar(u'T'), 0, 0);
        Shown << int(Dialogs.Requests().size());
    }
    // The dialogs are shared by the three checks, so these are running totals: nothing, then one,
    // then still one.
    EXPECT_EQ(Shown, QList<int>({0, 1, 1}));
    EXPECT_EQ(Dialogs.Texts(), QStringList{QStringLiteral("\r\nLunch break over")});
}

TEST(TimedMessageDue, WindowFromThePreviousCheckToThisOne)
{
    struct TCase {
        int32_t Value;
        QTime Previous;
        QTime Now;
        bool Due;
    };
    // A value is a fraction of the day times 10,000, so 5000 is 12:00. The window leaves out the
    // previous check and includes the present one, so a time that falls on a check is due once and
    // not twice. When Now is earlier than Previous, the window runs over midnight: 100 is 00:14:24
    // and lies beyond 00:00:30. Values outside 0 to 10,000 are not due even in a window of almost
    // a whole day.
    const TCase Cases[] = {
        {5000, QTime(11, 59), QTime(12, 0), true},        // exactly at the check
        {5000, QTime(12, 0), QTime(12, 1), false},        // exactly at the previous check: already shown
        {5000, QTime(12, 1), QTime(12, 2), false},
        {10000, QTime(23, 59, 30), QTime(0, 0, 30), true},  // 10,000 is midnight again
        {0, QTime(23, 59, 30), QTime(0, 0, 30), true},
        {9999, QTime(23, 59, 30), QTime(0, 0, 30), true},   // 23:59:51, before midnight
        {100, QTime(23, 59, 30), QTime(0, 0, 30), false},
        {-1, QTime(0, 0), QTime(23, 59), false},
        {10001, QTime(0, 0), QTime(23, 59), false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Value << " " << Case.Previous.toString().toStdString() << ".."
                                        << Case.Now.toString().toStdString());
        EXPECT_EQ(IsTimedMessageDue(Case.Value, Case.Previous, Case.Now), Case.Due);
    }
}

}  // namespace

namespace {

// A picture of a reminder as the program shows it, when TARVEX_GRAB_REMINDER_DIALOG names a file.
TEST_F(ReminderMessagesTest, PictureOfAReminderDialog)
{
    const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_REMINDER_DIALOG");
    if (GrabFile.isEmpty())
        GTEST_SKIP() << "no picture asked for";
    AddMessage(u'R', 3, QStringLiteral("Marshals for the next race to the track, please."), false);
    OverallRaceNumber = 6;
    bool Saved = false;
    // The timer is set before the call because CheckForMessages waits in the open dialog, whose
    // event loop then runs this code. There are no scripted dialogs here, so a real window
    // appears.
    QTimer::singleShot(500, [&] {
        for (QWidget* Window : QApplication::topLevelWidgets())
            if (auto* Dialog = qobject_cast<QDialog*>(Window); Dialog && Dialog->isVisible()) {
                // The picture has to be taken before accept, which closes the dialog and lets
                // CheckForMessages return. Saved stays false if no visible dialog was found or the
                // file could not be written.
                Saved = Dialog->grab().save(GrabFile);
                Dialog->accept();
            }
    });
    CheckForMessages(QChar(u'R'), 3, 2);
    EXPECT_TRUE(Saved);
}

}  // namespace
