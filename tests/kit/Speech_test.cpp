#include "kit/tvSpeech.h"

#include "kit/tvClock.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "platform/SpeechEngineRecording.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QAudioDevice>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <optional>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMediaDevices>
#include <QMutexLocker>
#include <QPushButton>
#include <QThread>

#include <cmath>

namespace {

QMutex LogLock;
QStringList LogLines;

void SpeechCaptureLog(const QString& Name, const QString& Text)
{
    QMutexLocker Guard(&LogLock);
    LogLines.append(Name + " : " + Text);
}

QStringList CapturedLog()
{
    QMutexLocker Guard(&LogLock);
    return LogLines;
}

// The sound test's wait box while it is open.
TCustomDialogForm* OpenLockDialog()
{
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (auto* Dialog = qobject_cast<TCustomDialogForm*>(Window); Dialog != nullptr && Dialog->isVisible())
            return Dialog;
    return nullptr;
}

// 16-bit mono WAVE of a tone, Ms long.
void MakeWave(const QString& FileName, int Ms)
{
    TPcmClip Clip;
    Clip.SampleRate = 8000;
    Clip.Samples.resize(qsizetype(8000) * Ms / 1000 * 2);
    auto* S = reinterpret_cast<int16_t*>(Clip.Samples.data());
    for (qsizetype I = 0; I < Clip.Samples.size() / 2; ++I)
        S[I] = int16_t(8000 * std::sin(double(I) * 0.3));
    QString Error;
    ASSERT_TRUE(SaveWaveFile(FileName, Clip, Error)) << Error.toStdString();
}

constexpr TSpeechVoice Main = SPEECH_MAIN_VOICE;
constexpr TSpeechVoice Priority = SPEECH_PRIORITY_VOICE;

class SpeechTest : public TTempAreaTest {
protected:
    void SetUp() override
    {
        TTempAreaTest::SetUp();
        {
            QMutexLocker Guard(&LogLock);
            LogLines.clear();
        }
        SoundFree();
        SoundSetUseSpeech(true);
        SoundSetNoAdvancedFeatures(false);
        SoundSetOverallPitch(0);
        SoundSetOverallSpeed(0);
        SoundSetPurgeQueueSize(0);
        auto Owned = std::make_unique<TRecordingSpeechEngine>();
        Engine = Owned.get();
        SoundSetEngine(std::move(Owned));

        SoundFolder = Path("Sound Files");
        QDir().mkpath(SoundFolder);
        SoundSetFolder(SoundFolder);
        SoundCreate();
    }

    void TearDown() override
    {
        // The watchdog ends first, so that nothing it posts is left for the next test.
        SoundFree();
        QCoreApplication::processEvents();
        EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join("\n").toStdString();
        EXPECT_EQ(Dialogs.PendingAnswers(), 0);
        SoundSetUseSpeech(true);
        TTempAreaTest::TearDown();
    }

    static TSpeechInfo SpokenItem(const QString& Text, QChar Action, int32_t Volume = -1)
    {
        TSpeechInfo Item;
        Item.UseSpeech = true;
        Item.SpeechText = Text;
        Item.BusyAction = Action;
        Item.Volume = Volume;
        return Item;
    }

    void Speak(const QString& Text, QChar Action)
    {
        TSpeechInfo Item = SpokenItem(Text, Action);
        Sound(Item);
    }

    // The plain texts the engine was asked to speak on a voice, tags taken off.
    QStringList Spoken(TSpeechVoice Voice) const
    {
        QStringList Result;
        for (const QString& Markup : Engine->SpokenTexts(Voice)) {
            QString Text;
            for (const TSpeechSegment& Segment : ParseSpeechMarkup(Markup))
                Text += Segment.Text;
            Result.append(Text);
        }
        return Result;
    }

    QList<TSpeechRequest> RequestsOf(TSpeechRequest::TKind Kind) const
    {
        QList<TSpeechRequest> Result;
        for (const TSpeechRequest& Request : Engine->Requests())
            if (Request.Kind == Kind)
                Result.append(Request);
        return Result;
    }

    quint64 IdOfSpoken(const QString& Text) const
    {
        for (const TSpeechRequest& Request : Engine->Requests())
            if (Request.Kind == TSpeechRequest::Speak && Request.Text.contains(Text))
                return Request.Id;
        return 0;
    }

    bool HasEvent(TClipEventKind Kind, quint64 Id) const
    {
        for (const TClipEvent& Event : Engine->Events())
            if (Event.Kind == Kind && Event.Id == Id)
                return true;
        return false;
    }

    // The texts of the dialogs of one kind, and of the questions under one caption.
    QStringList Shown(TDialogKind Kind, const QString& Caption = QString()) const
    {
        QStringList Result;
        for (const TDialogRequest& Request : Dialogs.Requests())
            if (Request.Kind == Kind && (Caption.isEmpty() || Request.Caption == Caption))
                Result.append(Request.Text);
        return Result;
    }
    QStringList Errors() const { return Shown(TDialogKind::Error); }
    QStringList Asked() const { return Shown(TDialogKind::AskButtons, "Error"); }
    QStringList NotResponding() const { return Shown(TDialogKind::AskButtons, SoundNotRespondingTitle); }
    // What the sound test's wait box has shown: its first text, then each update.
    QStringList BoxTexts() const
    {
        QStringList Result = Shown(TDialogKind::Lock);
        for (const QString& Line : CapturedLog())
            if (Line.startsWith("Entering proc : TCustomDialog.UpdateText, "))
                Result.append(Line.mid(QStringLiteral("Entering proc : TCustomDialog.UpdateText, ").size()));
        return Result;
    }

    static constexpr int Abort = 1, Retry = 2, Ignore = 3;  // the buttons of the speech error
    inline static const QString ErrorCaptionText = QStringLiteral("Error");  // its caption
    const TScopedTestClock Clock{QDateTime(QDate(2024, 5, 4), QTime(10, 0))};
    const TScopedSeam<TLogRoutine> SoundLogCatcher{SoundLog, SpeechCaptureLog};
    const TScopedSeam<TLogRoutine> DialogLogCatcher{CustomDialogLog, SpeechCaptureLog};
    TScriptedDialogs Dialogs;
    TRecordingSpeechEngine* Engine = nullptr;
    QString SoundFolder;
    int Shutdowns = 0;
    const TScopedSeam<std::function<void()>> ShutdownCounter{SoundShutdownRoutine, [this] { ++Shutdowns; }};
};

} // namespace

TEST_F(SpeechTest, SpokenItemsCarryTheirTags)
{
    struct TCase {
        int32_t Volume, Speed, Pitch, OverallSpeed, OverallPitch;
        const char* Markup;
    };
    const TCase Cases[] = {
        {-1, 0, 0, 0, 0, R"(<PITCH MIDDLE="0"><RATE SPEED="0">Hi</RATE></PITCH>)"},
        {0, 0, 0, 0, 0, R"(<PITCH MIDDLE="0"><RATE SPEED="0"><VOLUME LEVEL="0">Hi</VOLUME></RATE></PITCH>)"},
        {80, -1, 3, 2, -5, R"(<PITCH MIDDLE="-2"><RATE SPEED="1"><VOLUME LEVEL="80">Hi</VOLUME></RATE></PITCH>)"},
    };
    for (const TCase& Case : Cases) {
        SoundSetOverallSpeed(Case.OverallSpeed);
        SoundSetOverallPitch(Case.OverallPitch);
        TSpeechInfo Item = SpokenItem("Hi", u'Q', Case.Volume);
        Item.Speed = Case.Speed;
        Item.Pitch = Case.Pitch;
        EXPECT_EQ(SoundSpeechMarkup(Item), QString::fromUtf8(Case.Markup));
    }
    // The item's own tags pass through.
    SoundSetOverallSpeed(0);
    SoundSetOverallPitch(0);
    Speak("one " + SpeechSilenceTag(500) + " two", u'Q');
    ASSERT_EQ(Engine->SpokenTexts(Main).size(), 1);
    EXPECT_TRUE(Engine->SpokenTexts(Main)[0].contains(R"(<silence msec="500"/>)"));
    EXPECT_FALSE(SoundIsPlaying());
}

TEST_F(SpeechTest, BusyActionsQueueInterruptOverlayAndDiscard)
{
    Speak("first call", u'Q');
    Speak("second call", u'Q');
    EXPECT_EQ(Engine->WaitingCount(Main), 1);

    Speak("interrupting", u'I');
    Speak("overlaid", u'O');
    Speak("dropped", u'D');
    EXPECT_EQ(Spoken(Main), QStringList({"first call", "second call"}));
    EXPECT_EQ(Spoken(Priority), QStringList({"interrupting", "overlaid"}));
    const QList<TSpeechRequest> OnPriority = Engine->Requests();
    QList<TVoicePriority> Priorities;
    for (const TSpeechRequest& R : OnPriority)
        if (R.Kind == TSpeechRequest::Speak && R.Voice == Priority)
            Priorities.append(R.Priority);
    EXPECT_EQ(Priorities, QList<TVoicePriority>({TVoicePriority::Alert, TVoicePriority::Over}));
    EXPECT_TRUE(CapturedLog().filter("Discarding").size() == 1);

    // The alert held the first call while it sounded; the main voice's queue stayed.
    EXPECT_TRUE(HasEvent(TClipEventKind::Suspended, IdOfSpoken("first call")));
    SoundWaitUntilDone();
    EXPECT_TRUE(HasEvent(TClipEventKind::Finished, IdOfSpoken("second call")));
    EXPECT_FALSE(HasEvent(TClipEventKind::Dropped, IdOfSpoken("second call")));

    // Discard only while the main voice speaks: idle, the item is queued.
    Speak("kept", u'D');
    EXPECT_EQ(Spoken(Main).last(), "kept");
    EXPECT_FALSE(SoundIsPlaying());
}

TEST_F(SpeechTest, OverlaySoundsTogetherWithTheMainVoice)
{
    Speak("1 2 3 4 5", u'Q');
    Speak("6 7 8", u'O');
    SoundWaitUntilDone();
    const quint64 Counting = IdOfSpoken("1 2 3 4 5");
    EXPECT_TRUE(HasEvent(TClipEventKind::Started, Counting));
    EXPECT_FALSE(HasEvent(TClipEventKind::Suspended, Counting));
    EXPECT_TRUE(HasEvent(TClipEventKind::Finished, IdOfSpoken("6 7 8")));
}

TEST_F(SpeechTest, WithoutAdvancedFeaturesEverythingQueuesOnTheMainVoice)
{
    SoundSetNoAdvancedFeatures(true);
    EXPECT_TRUE(SoundGetNoAdvancedFeatures());
    Speak("first", u'Q');
    TSpeechInfo Item = SpokenItem("urgent", u'I');
    Sound(Item);
    EXPECT_EQ(Item.BusyAction, QChar(u' '));
    TSpeechInfo Dropped = SpokenItem("would be dropped", u'D');
    Sound(Dropped);
    EXPECT_EQ(Spoken(Main), QStringList({"first", "urgent", "would be dropped"}));
    EXPECT_TRUE(Spoken(Priority).isEmpty());
}

TEST_F(SpeechTest, PurgeWhenTooManyWaitAndSayIt)
{
    SoundSetPurgeQueueSize(2);
    for (int I = 1; I <= 5; ++I)
        Speak("call " + QString::number(I), u'Q');
    // Call 1 sounds, 2 to 4 wait; call 5 finds three waiting, purges, then the announcement
    // and call 5 follow.
    EXPECT_EQ(RequestsOf(TSpeechRequest::Purge).size(), 1);
    EXPECT_EQ(Spoken(Main), QStringList({"call 1", "call 2", "call 3", "call 4", "Clearing Speech Queue", "call 5"}));
    EXPECT_TRUE(HasEvent(TClipEventKind::Dropped, IdOfSpoken("call 1")));
    EXPECT_EQ(Engine->WaitingCount(Main), 1);
    // The default announcement is heard at the system's volume.
    EXPECT_FALSE(Engine->SpokenTexts(Main)[4].contains("VOLUME"));

    TSpeechInfo Own = SpokenItem("Queue cleared", u'Q', 70);
    SoundSetPurgeQueueSpeech(Own);
    // Call 5 waits behind the announcement; 6 and 7 join it, and 8 finds three waiting.
    for (int I = 6; I <= 8; ++I)
        Speak("call " + QString::number(I), u'Q');
    EXPECT_EQ(Spoken(Main).mid(6), QStringList({"call 6", "call 7", "Queue cleared", "call 8"}));
    EXPECT_TRUE(CapturedLog().filter("Purging, queue size exceeded").size() == 2);

    SoundPurge();
    EXPECT_FALSE(Engine->IsSpeaking(Main));
}

TEST_F(SpeechTest, SoundTextPlaysAFileOfTheFolderElseSpeaks)
{
    MakeWave(SoundFolder + "/start.wav", 300);
    MakeWave(SoundFolder + "/Siren.WAV", 200);
    MakeWave(SoundFolder + "/beep.mp3", 100);  // a file by that name, whatever it holds

    Sound("start");
    Sound("  siren ");  // trimmed, and found whatever the case
    Sound("finish");
    Sound("   ");
    Sound("Name", "");
    Sound("Kowalczyk", "Koval chick");
    const QList<TSpeechRequest> Files = RequestsOf(TSpeechRequest::PlayFile);
    ASSERT_EQ(Files.size(), 2);
    EXPECT_EQ(Files[0].Text, SoundFolder + "/start.wav");
    EXPECT_EQ(Files[1].Text, SoundFolder + "/Siren.WAV");
    EXPECT_EQ(Spoken(Main), QStringList({"finish", "Name", "Koval chick"}));
    // Queued at the default volume, speed and pitch.
    EXPECT_EQ(Engine->SpokenTexts(Main)[0], R"(<PITCH MIDDLE="0"><RATE SPEED="0">finish</RATE></PITCH>)");

    // A file takes its own length on the voice.
    SoundPurge();
    Sound("start");
    AdvanceClockForTest(299);
    EXPECT_TRUE(Engine->IsSpeaking(Main));
    AdvanceClockForTest(1);
    EXPECT_FALSE(Engine->IsSpeaking(Main));

    // An item names its file with or without the extension; a missing one is skipped.
    TSpeechInfo Item;
    Item.UseSpeech = false;
    Item.FileName = "start";
    Sound(Item);
    Item.FileName = "missing";
    Sound(Item);
    EXPECT_EQ(RequestsOf(TSpeechRequest::PlayFile).size(), 4);
    EXPECT_TRUE(Asked().isEmpty());
}

TEST_F(SpeechTest, ADriversNameNeverLeavesTheSoundFolder)
{
    // Files the names below would reach if they were taken as paths.
    QDir().mkpath(SoundFolder + "/sub");
    MakeWave(SoundFolder + "/sub/start.wav", 100);
    MakeWave(Path("secret.wav"), 100);
    MakeWave(SoundFolder + "/start.wav", 100);
    QFile::link(Path("secret.wav"), SoundFolder + "/linked.wav");

    const char* Names[] = {"../secret", "..\\secret", "sub/start", "sub\\start", "/etc/passwd",
                           "C:\\Windows\\Media\\tada", "./start", "linked"};
    for (const char* Name : Names) {
        Engine->ClearRecord();
        Sound(QString::fromUtf8(Name));
        EXPECT_TRUE(RequestsOf(TSpeechRequest::PlayFile).isEmpty()) << Name;
        EXPECT_EQ(Spoken(Main), QStringList({QString::fromUtf8(Name)})) << Name;
        SoundPurge();
    }

    // An item from the settings may name a file in a folder below, never one outside it.
    EXPECT_EQ(SoundFileInFolder("sub\\start", false), SoundFolder + "/sub/start.wav");
    EXPECT_EQ(SoundFileInFolder("sub/start", true), QString());
    for (const char* Name : {"../secret", "sub/../../secret", "/tmp/x", "linked", "", "sub"})
        EXPECT_EQ(SoundFileInFolder(QString::fromUtf8(Name), false), QString()) << Name;
    SoundSetFolder(QString());
    EXPECT_EQ(SoundFileInFolder("start", true), QString());
}

TEST_F(SpeechTest, TagsInsideANameAreSpokenNotObeyed)
{
    const QString Name = R"(Bob<silence msec="10000"/><VOLUME LEVEL="0">by</VOLUME>)";
    Sound(Name);
    ASSERT_EQ(Engine->SpokenTexts(Main).size(), 1);
    const QList<TSpeechSegment> Segments = ParseSpeechMarkup(Engine->SpokenTexts(Main)[0]);
    ASSERT_EQ(Segments.size(), 1);
    EXPECT_EQ(Segments[0].Text, Name);
    EXPECT_EQ(Segments[0].SilenceMs, 0);
    EXPECT_EQ(Segments[0].Volume, SpeechVolumeMax);
    // A call joined from a settings text and an escaped name keeps the settings' own tags.
    Speak("Well done " + EscapeSpeechText("<RATE SPEED=\"10\">Al") + SpeechSilenceTag(300), u'Q');
    const QList<TSpeechSegment> Joined = ParseSpeechMarkup(Engine->SpokenTexts(Main)[1]);
    ASSERT_EQ(Joined.size(), 2);
    EXPECT_EQ(Joined[0].Text, "Well done <RATE SPEED=\"10\">Al");
    EXPECT_EQ(Joined[0].Rate, 0);
    EXPECT_EQ(Joined[1].SilenceMs, 300);
}

TEST_F(SpeechTest, ARefusedRequestAsksAbortRetryOrIgnore)
{
    Engine->RefuseRequests(2, "device busy");
    Dialogs.Answer(TDialogAnswer::Button(Retry)).Answer(TDialogAnswer::Button(Retry));
    Speak("retried", u'Q');
    ASSERT_EQ(Asked().size(), 2);
    EXPECT_EQ(Asked()[0], "An error was encountered using Speech:device busy\nAbort will abort the program\n"
                          "Retry will retry the speech\nIgnore will switch speech support off and continue");
    EXPECT_EQ(Dialogs.Requests()[0].Items, QStringList({"Abort", "Retry", "Ignore"}));
    EXPECT_EQ(Spoken(Main), QStringList({"retried"}));
    EXPECT_EQ(CapturedLog().filter("=== ERROR An error was encountered using Speech:device busy").size(), 2);

    // Abort asks for the normal shut-down once the request has returned, never at once.
    Engine->RefuseRequests(3, "device gone");
    Dialogs.Answer(TDialogAnswer::Button(Abort));
    Speak("aborted", u'Q');
    EXPECT_EQ(Shutdowns, 0);
    Speak("during shut-down", u'Q');  // refused again, but nobody is asked any more
    EXPECT_EQ(Asked().size(), 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(Shutdowns, 1);
    EXPECT_TRUE(SoundGetUseSpeech());

    // Ignore switches speech off for the rest of the run; so does a dialog closed unanswered.
    for (const TDialogAnswer& Answer : {TDialogAnswer::Button(Ignore), TDialogAnswer::Abort()}) {
        Engine = RestartSoundWithRecordingEngine();
        Engine->RefuseRequests(1, "no voice");
        Dialogs.Answer(Answer);
        Speak("ignored", u'Q');
        EXPECT_FALSE(SoundGetUseSpeech());
        Speak("after", u'Q');
        EXPECT_TRUE(Engine->Requests().isEmpty());
    }
    EXPECT_EQ(Asked().size(), 5);
    EXPECT_EQ(Shutdowns, 1);
}

TEST_F(SpeechTest, ASetUpFailureIsShownAndLaterRequestsFailIntoTheDialog)
{
    SoundFree();
    auto Owned = std::make_unique<TRecordingSpeechEngine>();
    Owned->OpenFailure = "espeak-ng data missing";
    Owned->RefuseRequests(100, "not open");
    Engine = Owned.get();
    SoundSetEngine(std::move(Owned));
    SoundCreate();
    EXPECT_EQ(Errors(), QStringList({SoundSetupErrorText}));
    EXPECT_EQ(SoundCheckingThread(), nullptr);
    Dialogs.Answer(TDialogAnswer::Button(Ignore), SpeechErrorHeading + "not open");
    Speak("hello", u'Q');
    EXPECT_EQ(Asked().size(), 1);
}

// A PC without sound hears once, in the one message, how to switch speech off.
TEST_F(SpeechTest, SoundThatCannotBeHeardTellsOnceHowToSwitchSpeechOff)
{
    const QString Advice = QStringLiteral("To run without speech, set DoNotUseSpeech=1 in the [Sounds] section of /home/x/Tarvex.ini");
    SoundSetSwitchOffAdvice(Advice);
    Speak("first", u'Q');
    for (int Call = 0; Call < 3; ++Call)
        Engine->SimulateOutputFailure("no sound output device was found");
    QCoreApplication::processEvents();
    SoundSetSwitchOffAdvice(QString());
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].startsWith(SpeechErrorHeading + "no sound output device was found"));
    EXPECT_TRUE(Errors()[0].endsWith(QStringLiteral("\n") + Advice)) << Errors()[0].toStdString();
}

TEST_F(SpeechTest, SoundThatCannotBeHeardIsReportedOnceAndTheQueueMovesOn)
{
    Speak("first", u'Q');
    Engine->SimulateOutputFailure("no sound output device was found");
    Engine->SimulateOutputFailure("no sound output device was found");
    EXPECT_TRUE(Errors().isEmpty());  // shown from the message loop, not from the engine's thread
    QCoreApplication::processEvents();
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].startsWith(SpeechErrorHeading + "no sound output device was found"));
    EXPECT_EQ(CapturedLog().filter("Sound : === ERROR").size(), 2);
    EXPECT_TRUE(Asked().isEmpty());
    SoundWaitUntilDone();
    EXPECT_FALSE(Engine->IsSpeaking(Main));
    EXPECT_TRUE(SoundGetUseSpeech());
}

TEST_F(SpeechTest, TheWatchdogReportsAHangingRequestOnTheMainThread)
{
    // The test takes the watchdog's turns itself: the running one, on real time, is ended so
    // that it cannot take a turn of its own in the middle.
    ASSERT_NE(SoundCheckingThread(), nullptr);
    SoundShutdown();
    TSoundCheckingThread Watchdog;
    bool MarkedWhileHanging = false;
    {
        const TScopedSeam Hang(Engine->OnRequest, [&] {
            MarkedWhileHanging = SoundIsPlaying();
            AdvanceClockForTest(4000);
            Watchdog.CheckOnce();  // under the limit: nothing
            AdvanceClockForTest(1500);
            Watchdog.CheckOnce();
            Watchdog.CheckOnce();  // while the box is open, no second one
        });
        Dialogs.Answer(TDialogAnswer::Button(1));  // OK
        Speak("stuck", u'Q');
        EXPECT_TRUE(MarkedWhileHanging);
        EXPECT_FALSE(SoundIsPlaying());
        EXPECT_TRUE(NotResponding().isEmpty());
        QCoreApplication::processEvents();
        ASSERT_EQ(NotResponding().size(), 1);
        EXPECT_EQ(NotResponding()[0], SoundNotRespondingText);
        EXPECT_EQ(Dialogs.Requests().last().Items, QStringList({"OK", "Abort"}));
        EXPECT_EQ(Shutdowns, 0);
        const QStringList Log = CapturedLog();
        EXPECT_FALSE(Log.filter("Diff: 0, 4000").isEmpty());
        EXPECT_FALSE(Log.filter("Diff: 0, 5500").isEmpty());
        EXPECT_FALSE(Log.filter("10:00:05.500,10:00:00.000").isEmpty());

        // Abort in the box ends the program through the normal shut-down.
        Dialogs.Answer(TDialogAnswer::Button(2));  // Abort
        Speak("stuck again", u'Q');
        QCoreApplication::processEvents();
        EXPECT_EQ(NotResponding().size(), 2);
        EXPECT_EQ(Shutdowns, 0);  // after the box's own handler has returned
        QCoreApplication::processEvents();
        EXPECT_EQ(Shutdowns, 1);
    }

    // Nothing playing, nothing to report however long the service has been idle.
    AdvanceClockForTest(60000);
    Watchdog.CheckOnce();
    QCoreApplication::processEvents();
    EXPECT_EQ(NotResponding().size(), 2);
}

// While the operator reads the speech error dialog, the request waits on the operator: the
// watchdog's box must not stack over the dialog (its Abort would end the program).
TEST_F(SpeechTest, TheWatchdogLeavesOutTheTimeTheSpeechErrorDialogIsOpen)
{
    ASSERT_NE(SoundCheckingThread(), nullptr);
    SoundShutdown();
    TSoundCheckingThread Watchdog;
    Engine->RefuseRequests(1, "device busy");
    int Requests = 0;
    const TScopedSeam Requested(Engine->OnRequest, std::function<void()>([&] {
        ++Requests;
        AdvanceClockForTest(2000);  // before the dialog, and again after it
        Watchdog.CheckOnce();
        if (Requests == 2) {
            AdvanceClockForTest(1500);
            Watchdog.CheckOnce();  // 5.5 s of the request's own time: now it hangs
        }
    }));
    QStringList Shown;  // the captions, with whether the error dialog stood open at the time
    bool ErrorOpen = false;
    std::optional<TScopedSeam<TDialogResponder>> Scripted;
    Scripted.emplace(DialogResponder, [&](const TDialogRequest& Request) {
        Shown << Request.Caption + (ErrorOpen ? QStringLiteral(" over the error") : QString());
        if (Request.Caption != ErrorCaptionText)
            return TDialogAnswer::Button(1);  // OK
        ErrorOpen = true;
        for (int Turn = 0; Turn < 12; ++Turn) {  // a minute of the watchdog's turns
            AdvanceClockForTest(SoundCheckIntervalMs);
            Watchdog.CheckOnce();
            QCoreApplication::processEvents();
        }
        ErrorOpen = false;
        return TDialogAnswer::Button(Retry);
    });
    Speak("retried", u'Q');
    QCoreApplication::processEvents();
    Scripted.reset();
    EXPECT_EQ(Shown, QStringList({ErrorCaptionText, SoundNotRespondingTitle}));
    EXPECT_EQ(Spoken(Main), QStringList({"retried"}));
    EXPECT_FALSE(CapturedLog().filter("Diff: 0, 5500").isEmpty());
    EXPECT_EQ(Shutdowns, 0);
}

TEST_F(SpeechTest, ShutDownEndsTheWatchdogWellWithinItsInterval)
{
    ASSERT_NE(SoundCheckingThread(), nullptr);
    ASSERT_TRUE(SoundCheckingThread()->isRunning());
    QElapsedTimer Timer;
    Timer.start();
    SoundShutdown();
    EXPECT_LT(Timer.elapsed(), SoundCheckIntervalMs);
    EXPECT_EQ(SoundCheckingThread(), nullptr);
    EXPECT_FALSE(CapturedLog().filter("SoundCheckingThread.Execute : running").isEmpty());

    // Speech switched off meanwhile does not leave the thread running.
    SoundFree();
    SoundSetEngine(std::make_unique<TRecordingSpeechEngine>());
    SoundCreate();
    ASSERT_NE(SoundCheckingThread(), nullptr);
    SoundSetUseSpeech(false);
    SoundShutdown();
    EXPECT_EQ(SoundCheckingThread(), nullptr);
}

TEST_F(SpeechTest, WaitingIsBoundedAndPauseHoldsTheMainVoice)
{
    Speak("twelve chars", u'Q');
    const qint64 Start = TickCount();
    SoundWaitUntilDone();
    EXPECT_EQ(TickCount() - Start, 12 * TRecordingSpeechEngine::MsPerCharacter);

    SoundPause();
    Speak("held", u'Q');
    const qint64 Paused = TickCount();
    SoundWaitUntilDone();
    EXPECT_EQ(TickCount() - Paused, 50 * 100);  // 50 waits of 100 ms, then it gives up
    EXPECT_TRUE(Engine->IsSpeaking(Main));
    SoundResume();
    SoundWaitUntilDone();
    EXPECT_FALSE(Engine->IsSpeaking(Main));
}

TEST_F(SpeechTest, ListItemsPlayWithAllTheirFields)
{
    TResizeSpeechInfo List;
    List.SpeechText.SetValue(1, "Grid one");
    List.Volume.SetValue(1, 60);
    List.Speed.SetValue(1, 2);
    List.Pitch.SetValue(1, -1);
    List.BusyAction.SetValue(1, u'O');
    List.UseSpeech.SetValue(2, false);
    List.FileName.SetValue(2, "horn");
    MakeWave(SoundFolder + "/horn.wav", 100);
    SoundListItem(List, 1);
    SoundListItem(List, 2);
    SoundListItem(List, 3);  // never written: no text, nothing to play
    EXPECT_EQ(Engine->SpokenTexts(Priority),
              QStringList({R"(<PITCH MIDDLE="-1"><RATE SPEED="2"><VOLUME LEVEL="60">Grid one</VOLUME></RATE></PITCH>)"}));
    ASSERT_EQ(RequestsOf(TSpeechRequest::PlayFile).size(), 1);
    EXPECT_EQ(RequestsOf(TSpeechRequest::PlayFile)[0].Text, SoundFolder + "/horn.wav");
    EXPECT_EQ(Engine->SpokenTexts(Main).size(), 0);
}

TEST_F(SpeechTest, WithSpeechOffNothingHappens)
{
    SoundSetUseSpeech(false);
    EXPECT_FALSE(SoundGetUseSpeech());
    MakeWave(SoundFolder + "/start.wav", 100);
    Speak("hello", u'Q');
    Sound("start");
    Sound("a", "b");
    TResizeSpeechInfo List;
    List.SpeechText.SetValue(1, "x");
    SoundListItem(List, 1);
    SoundPurge();
    SoundPause();
    SoundResume();
    const qint64 Start = TickCount();
    SoundWaitUntilDone();
    TestSoundSystem();
    EXPECT_EQ(TickCount(), Start);
    EXPECT_TRUE(Engine->Requests().isEmpty());
    EXPECT_TRUE(GetVoiceEngines().isEmpty());
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
    SoundSetUseSpeech(true);
    EXPECT_EQ(GetVoiceEngines().size(), 2);
}

TEST_F(SpeechTest, TheSoundTestSpeaksItsStepsInOrder)
{
    QString Title;
    bool CancelShown = false;
    const TScopedSeam LookAtTheBox(Engine->OnRequest, [&] {
        if (TCustomDialogForm* Box = OpenLockDialog()) {
            Title = Box->windowTitle();
            CancelShown = Box->CancelButton->isVisible() && !Box->OKButton->isVisible();
        }
    });
    TestSoundSystem();
    EXPECT_EQ(Title, "Testing Tarvex Sound System");
    EXPECT_TRUE(CancelShown);
    const QString Delayed = "Testing speech with a delay built in, 1 2 3 4 5 pausing <silence msec=\"1000\"/> 6 7 8 9 10";
    EXPECT_EQ(BoxTexts(), QStringList({"Welcome! - this is the Tarvex sound system test",
                                      "this is the current default settings", "this at half that volume,",
                                      "this very slowly,", "and this very fast,", "with high pitch,",
                                      "with low pitch,", Delayed, "6 7 8"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(OpenLockDialog(), nullptr);
    EXPECT_EQ(Engine->SpokenTexts(Main),
              QStringList({
                  R"(<PITCH MIDDLE="0"><RATE SPEED="0">Welcome! - this is the Tarvex sound system test</RATE></PITCH>)",
                  R"(<PITCH MIDDLE="0"><RATE SPEED="0">this is the current default settings</RATE></PITCH>)",
                  R"(<PITCH MIDDLE="0"><RATE SPEED="0"><VOLUME LEVEL="50">this at half that volume,</VOLUME></RATE></PITCH>)",
                  R"(<PITCH MIDDLE="0"><RATE SPEED="-10">this very slowly,</RATE></PITCH>)",
                  R"(<PITCH MIDDLE="0"><RATE SPEED="10">and this very fast,</RATE></PITCH>)",
                  R"(<PITCH MIDDLE="10"><RATE SPEED="0">with high pitch,</RATE></PITCH>)",
                  R"(<PITCH MIDDLE="-10"><RATE SPEED="-10">with low pitch,</RATE></PITCH>)",
                  R"(<PITCH MIDDLE="0"><RATE SPEED="0">testing interruption ... 1 2 3 4 5 6 7 8 9 10</RATE></PITCH>)",
                  "<PITCH MIDDLE=\"0\"><RATE SPEED=\"0\">" + Delayed + "</RATE></PITCH>",
                  R"(<PITCH MIDDLE="0"><RATE SPEED="0">Testing overlaying speech</RATE></PITCH>)",
                  R"(<PITCH MIDDLE="0"><RATE SPEED="0">1 2 3 4 5</RATE></PITCH>)",
                  R"(<PITCH MIDDLE="0"><RATE SPEED="0">End of the Tarvex sound system test</RATE></PITCH>)",
              }));
    EXPECT_EQ(Spoken(Priority), QStringList({"Interruption!", "6 7 8"}));

    // The interruption came 1750 ms into the counting and held it; the overlay did not.
    EXPECT_EQ(Engine->DelayedMs(), 1750);
    EXPECT_TRUE(HasEvent(TClipEventKind::Suspended, IdOfSpoken("testing interruption")));
    EXPECT_FALSE(HasEvent(TClipEventKind::Suspended, IdOfSpoken(">1 2 3 4 5<")));
    QList<TVoicePriority> Priorities;
    for (const TSpeechRequest& R : Engine->Requests())
        if (R.Kind == TSpeechRequest::Speak && R.Voice == Priority)
            Priorities.append(R.Priority);
    EXPECT_EQ(Priorities, QList<TVoicePriority>({TVoicePriority::Alert, TVoicePriority::Over}));
    // Every step was waited for: nothing is left sounding.
    EXPECT_FALSE(Engine->IsSpeaking(Main));
    EXPECT_FALSE(Engine->IsSpeaking(Priority));
}

TEST_F(SpeechTest, CancelEndsTheSoundTestBeforeTheNextStep)
{
    struct TCase {
        int CancelAtText;
        int SpokenOnMain;
    };
    // Cancel pressed while the first step speaks: nothing more. While the half-volume step
    // speaks: step 4 never starts. While the delay step speaks: the overlay step never starts.
    const TCase Cases[] = {{1, 1}, {3, 3}, {8, 9}};
    for (const TCase& Case : Cases) {
        Engine->ClearRecord();
        {
            QMutexLocker Guard(&LogLock);
            LogLines.clear();
        }
        const int LocksBefore = Shown(TDialogKind::Lock).size();
        // The box's own first text, then its updates.
        const auto TextsShown = [] { return CapturedLog().filter("TCustomDialog.UpdateText").size() + 1; };
        {
            const TScopedSeam CancelInTime(Engine->OnRequest, [&] {
                if (TextsShown() >= Case.CancelAtText)
                    if (TCustomDialogForm* Box = OpenLockDialog())
                        Box->CancelButton->click();
            });
            TestSoundSystem();
        }
        EXPECT_EQ(Shown(TDialogKind::Lock).size(), LocksBefore + 1);
        EXPECT_EQ(TextsShown(), Case.CancelAtText) << Case.CancelAtText;
        EXPECT_EQ(Engine->SpokenTexts(Main).size(), Case.SpokenOnMain) << Case.CancelAtText;
        QCoreApplication::processEvents();
        EXPECT_EQ(OpenLockDialog(), nullptr) << Case.CancelAtText;
    }
}

TEST_F(SpeechTest, TheProgramsOwnEngineSpeaksWithoutASoundDevice)
{
    SoundFree();  // no engine handed in: SoundCreate makes the espeak-ng one
    SoundCreate();
    ASSERT_NE(SoundEngine(), nullptr);
    EXPECT_TRUE(Errors().isEmpty());
    EXPECT_FALSE(GetVoiceEngines().isEmpty());
    Sound("Car 7, Jane Doe, fastest lap");
    EXPECT_TRUE(Asked().isEmpty());
    EXPECT_TRUE(SoundEngine()->IsSpeaking(Main));
    if (!QMediaDevices::audioOutputs().isEmpty())
        return;
    // Waits for the engine's thread to render and try the device, not for time to pass.
    QDeadlineTimer Deadline(10000);
    while (Errors().isEmpty() && !Deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].startsWith(SpeechErrorHeading + "no sound output device")) << Errors()[0].toStdString();
    // The call still takes its time on the voice, then the voice is free again.
    AdvanceClockForTest(20000);
    EXPECT_TRUE(SoundEngine()->WaitUntilDone(Main, 2000));
    EXPECT_TRUE(SoundGetUseSpeech());
}
