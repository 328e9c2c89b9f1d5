/*
 * Turns requests to speak a text or play a sound file into calls on a speech engine with a main
 * and a priority voice, and handles refusals and hangs. The state sits in one TSoundState, reached
 * through SpeechState(). SoundCreate must run before a request is played; Sound(item) then sets
 * the playing mark around PlayItem, which builds the markup or finds the file and passes it to
 * SubmitMain or SubmitPriority. The watchdog thread reads that mark under SoundLock and posts its
 * box to the main thread. SoundFree ends the thread and releases the engine.
 */
#include "kit/tvSpeech.h"

#include "kit/tvClock.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvTranslation.h"
#include "platform/CrashCapture.h"
#include "platform/SpeechEngine.h"
#include "platform/SpeechEngineEspeak.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QPushButton>
#include <QTime>

#include <algorithm>
#include <limits>
#include <vector>

TUnitLog SoundLog;
TSeam<std::function<void()>> SoundShutdownRoutine;

const QString SoundSetupErrorText = QStringLiteral("Error setting up speech - is espeak-ng installed?");
const QString SpeechErrorHeading = QStringLiteral("An error was encountered using Speech:");
const QString SpeechErrorButtons = QStringLiteral("Abort,Retry,Ignore");
const QString SoundNotRespondingButtons = QStringLiteral("OK,Abort");
const QString SoundNotRespondingTitle = QStringLiteral("Sound System Error");
const QString SoundNotRespondingText = QStringLiteral(
    "The Tarvex sound system is not responding. This is usually caused by the operating system hanging on a "
    "sound request. Please restart the computer and this program.");
const QString SoundTestTitle = QStringLiteral("Testing Tarvex Sound System");

namespace {

// 50 turns of 100 ms: SoundWaitUntilDone gives up on a voice after about 5 seconds, so about 10
// seconds for the two.
constexpr int WaitTurns = 50;
constexpr int WaitTurnMs = 100;
constexpr int InterruptionDelayMs = 1750;

const QString WatchdogName = QStringLiteral("SoundCheckingThread.Execute");
const QString SoundName = QStringLiteral("Sound");
const QString EnteringProc = QStringLiteral("Entering proc");
const QString ExitingProc = QStringLiteral("Exiting proc");
const QString WaveExtension = QStringLiteral(".wav");
const QString ErrorCaption = QStringLiteral("Error");
// The answers of the two questions: minus the position of the button.
constexpr int AnswerAbort = -1;
// These numbers follow the order in SpeechErrorButtons (Abort, Retry, Ignore); reordering that
// text means changing them too.
constexpr int AnswerRetry = -2;
// Abort is the second button in SoundNotRespondingButtons, so it has the same number here as Retry
// has in the other question.
constexpr int AnswerNotRespondingAbort = -2;
const QString OutputFailureAdvice =
    QStringLiteral("\nCalls and sounds cannot be heard until this is put right; everything else carries on.");

TSpeechInfo DefaultPurgeAnnouncement()
{
    // The other fields keep the defaults of TSpeechInfo.
    TSpeechInfo Item;
    Item.SpeechText = QStringLiteral("Clearing Speech Queue");
    Item.UseSpeech = true;
    // The system's own volume: a volume of 0 would make the announcement silent.
    Item.Volume = -1;
    return Item;
}

struct TSoundState {
    // Also set by SubmitMain when the operator answers Ignore, so it can change in the middle of a
    // request.
    std::atomic<bool> SpeechOff{false};
    std::atomic<bool> NoAdvancedFeatures{false};
    std::atomic<int32_t> OverallPitch{0};
    std::atomic<int32_t> OverallSpeed{0};
    // 0 turns purging off. With 3, a request that finds 4 waiting purges them, one that finds 3
    // does not.
    std::atomic<uint16_t> PurgeLimit{0};
    QString VoiceName;  // empty: the engine's default voice
    TSpeechInfo PurgeAnnouncement = DefaultPurgeAnnouncement();
    QString Folder;
    std::unique_ptr<TSpeechEngine> Engine;
    // Set once SoundCreate has tried to open the engine, even when that failed; SoundFree and
    // SoundSetEngine clear it.
    bool SetUp = false;
    std::unique_ptr<TSoundCheckingThread> Watchdog;

    // The sound lock: the playing mark and the request time, shared with the watchdog, and the
    // time the service's own error dialog has been open since (which is not the engine hanging).
    QMutex SoundLock;
    bool Playing = false;
    TTimeStamp RequestTime;
    // A count, not a flag, so that dialogs opened inside one another are timed once, from the
    // first opening to the last closing.
    int ErrorDialogsOpen = 0;
    TTimeStamp ErrorDialogOpened;
    // Dialog time that belongs to the current request; SetPlaying(true) starts it again from 0.
    qint64 ErrorDialogMs = 0;

    // Stays set after the first Abort until SoundFree, so later refusals are logged without asking
    // again.
    std::atomic<bool> ShutdownRequested{false};
    std::atomic<bool> OutputFailureReported{false};
    // How the user switches speech off, told with a failure to set it up or to be heard.
    QString SwitchOffAdvice;
    // True from the posting of the box until it is answered, so a box still held back also keeps a
    // second one away.
    std::atomic<bool> NotRespondingOpen{false};
    // Boxes held back while a TSoundBoxesHeld lives (main thread only).
    int BoxesHeld = 0;
    // Kept in the order in which they arrived, and posted again in that order.
    std::vector<std::function<void()>> HeldBoxes;
};

TSoundState& SpeechState()
{
    // Built on first use, so it is ready even when code that runs during static initialisation
    // asks for it.
    static TSoundState Instance;
    return Instance;
}

// The engine logs through the service's log routine, whatever it is at the time.
void EngineLog(const QString& Name, const QString& Text) { SoundLog(Name, Text); }

// Runs Work on the main thread's message loop; at once when there is no application.
void PostToMainThread(std::function<void()> Work)
{
    // The call is queued even when made from the main thread, so Work starts only after control is
    // back in the message loop and not in the middle of a request.
    if (QCoreApplication* App = QCoreApplication::instance())
        QMetaObject::invokeMethod(App, std::move(Work), Qt::QueuedConnection);
    else
        Work();
}

// A failure's message with the line on switching speech off, when there is one.
QString WithSwitchOffAdvice(const QString& Message)
{
    const QString& Advice = SpeechState().SwitchOffAdvice;
    return Advice.isEmpty() ? Message : Message + QLatin1Char('\n') + Advice;
}

// Opens a box of the service on the main thread, or keeps it for later while boxes are held.
void PostBox(std::function<void()> Box)
{
    // Whether boxes are held is decided when the work runs on the main thread, not when it is
    // posted. That is why BoxesHeld and HeldBoxes need no lock although the watchdog posts boxes
    // too.
    PostToMainThread([Box = std::move(Box)] {
        TSoundState& S = SpeechState();
        if (S.BoxesHeld > 0)
            S.HeldBoxes.push_back(Box);
        else
            Box();
    });
}

// Abort ends the program through its normal shut-down, after the request in hand has returned,
// so that nothing of the meeting is lost.
void RequestShutdown()
{
    TSoundState& S = SpeechState();
    // The exchange lets exactly one caller through, so two Aborts, one from each kind of box, run
    // the shut-down routine once.
    if (S.ShutdownRequested.exchange(true))
        return;
    SoundLog(SoundName, QStringLiteral("Shut-down asked for"));
    PostToMainThread([] {
        if (const auto Routine = SoundShutdownRoutine.Get())
            Routine();
        else if (QCoreApplication::instance() != nullptr)
            QCoreApplication::quit();
    });
}

// The engine's report that sound cannot be heard; any thread. Logged every time, shown once.
void ReportOutputFailure(const QString& Reason)
{
    SoundLog(SoundName, QStringLiteral("=== ERROR ") + SpeechErrorHeading + Reason);
    // One box is enough until SoundFree clears the mark; a failing output could otherwise bring up
    // a box with every request.
    if (SpeechState().OutputFailureReported.exchange(true))
        return;
    const QString Message = WithSwitchOffAdvice(SpeechErrorHeading + Reason + OutputFailureAdvice);
    PostBox([Message] { PopupError(Message); });
}

// Called by the watchdog on each look that finds the request over the limit. The mark is taken
// before the box is posted, so looks that follow while the box waits or stands open add no further
// one.
void PostNotResponding()
{
    if (SpeechState().NotRespondingOpen.exchange(true))
        return;  // the operator has not answered the last one yet
    PostBox([] {
        const bool Abort = PopupAskButtons(SoundNotRespondingTitle, SoundNotRespondingText, SoundNotRespondingButtons)
                           == AnswerNotRespondingAbort;
        // Cleared as soon as there is an answer: after OK, a request that still hangs is reported
        // again at a later look.
        SpeechState().NotRespondingOpen = false;
        if (Abort)
            RequestShutdown();
    });
}

// The engine, unless speech is off or not set up.
TSpeechEngine* ActiveEngine()
{
    TSoundState& S = SpeechState();
    return S.SpeechOff ? nullptr : S.Engine.get();
}

// Marks the start and end of a request for the watchdog. The time, the dialog total and the mark
// change under one lock, so the watchdog cannot pair a new mark with the time of an earlier
// request.
void SetPlaying(bool Playing)
{
    TSoundState& S = SpeechState();
    QMutexLocker Guard(&S.SoundLock);
    if (Playing) {
        S.RequestTime = TimeStampNow();
        S.ErrorDialogMs = 0;
    }
    S.Playing = Playing;
}

// While the operator reads the speech error dialog the request waits on the operator, not on
// the engine: the watchdog leaves that time out.
void SetErrorDialogOpen(bool Open)
{
    TSoundState& S = SpeechState();
    QMutexLocker Guard(&S.SoundLock);
    if (Open) {
        // Only the first opening notes the time; the matching last closing adds the whole span to
        // ErrorDialogMs. For a dialog open from second 1 to second 31 of a request, a look at
        // second 33 counts 33 - 30 = 3 seconds.
        if (S.ErrorDialogsOpen++ == 0)
            S.ErrorDialogOpened = TimeStampNow();
    } else if (--S.ErrorDialogsOpen == 0) {
        S.ErrorDialogMs += TimeStampDiff(S.ErrorDialogOpened, TimeStampNow());
    }
}

// The speech error dialog is open for as long as this lives.
class TErrorDialogOpen {
public:
    // Being tied to the scope, the count also comes down again when the dialog call leaves by an
    // exception.
    TErrorDialogOpen() { SetErrorDialogOpen(true); }
    ~TErrorDialogOpen() { SetErrorDialogOpen(false); }
    TErrorDialogOpen(const TErrorDialogOpen&) = delete;
    TErrorDialogOpen& operator=(const TErrorDialogOpen&) = delete;
};

// Expects forward slashes, so the caller turns backslashes round first. A colon as second
// character counts as a drive, which covers "C:/x" as well as "C:x".
bool IsNameAbsolute(const QString& Name)
{
    return Name.startsWith(u'/') || (Name.size() >= 2 && Name[1] == u':');
}

// The extension of the last part of a name, its dot included; empty when it has none.
QString NameExtension(const QString& Name)
{
    const int Dot = Name.lastIndexOf(u'.');
    // A dot before the last slash belongs to a folder: in "race.v2/start" the dot is at 4 and the
    // slash at 7, so the name has no extension.
    if (Dot < 0 || Dot < Name.lastIndexOf(u'/'))
        return QString();
    return Name.mid(Dot);
}

// The entry of Folder called Part, exactly or else without regard to case.
QString FindEntry(const QDir& Folder, const QString& Part)
{
    // The exact name is tried first, so where two entries differ only in case the one spelled as
    // asked for wins. The folder is read only when that fails.
    if (QFileInfo::exists(Folder.filePath(Part)))
        return Part;
    const QStringList Entries = Folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& Entry : Entries)
        if (Entry.compare(Part, Qt::CaseInsensitive) == 0)
            return Entry;
    return QString();
}

// Hands What to the engine: a file path for a sound item, markup for a spoken one. On false, Error
// holds the reason, which the callers log and SubmitMain also shows.
bool Submit(TSpeechVoice Voice, const TSpeechInfo& Item, const QString& What, QString& Error)
{
    TSpeechEngine* Engine = SpeechState().Engine.get();
    if (Engine == nullptr) {
        Error = QStringLiteral("the speech service is not set up");
        return false;
    }
    if (!Item.UseSpeech)
        return Engine->PlayFile(Voice, What, Error);
    // Set before each spoken request, so a change through SoundSetVoice holds from the next text
    // on.
    Engine->SetVoiceName(SpeechState().VoiceName);
    return Engine->Speak(Voice, What, Error);
}

// Plays on the main voice; a refusal asks the operator what to do, as often as Retry is chosen.
void SubmitMain(const TSpeechInfo& Item, const QString& What)
{
    TSoundState& S = SpeechState();
    QString Error;
    while (!Submit(SPEECH_MAIN_VOICE, Item, What, Error)) {
        SoundLog(SoundName, QStringLiteral("=== ERROR ") + SpeechErrorHeading + Error);
        // After an Abort the program is on its way out: the refusal is logged, but the operator is
        // not asked again.
        if (S.ShutdownRequested)
            return;
        const QString Text = SpeechErrorHeading + Error + QStringLiteral("\nAbort will abort the program")
                             + QStringLiteral("\nRetry will retry the speech")
                             + QStringLiteral("\nIgnore will switch speech support off and continue");
        // The block ends the TErrorDialogOpen before the answer is acted on, so after Retry the
        // watchdog counts the engine's time again.
        int Answer = 0;
        {
            const TErrorDialogOpen Open;
            Answer = PopupAskButtons(ErrorCaption, Text, SpeechErrorButtons);
        }
        if (Answer == AnswerAbort) {
            RequestShutdown();
            return;
        }
        // Ignore, and a dialog closed without an answer: the meeting goes on without speech.
        if (Answer != AnswerRetry) {
            SoundLog(SoundName, QStringLiteral("Speech switched off"));
            // From here on requests return at once, until SoundSetUseSpeech(true).
            S.SpeechOff = true;
            return;
        }
    }
}

// A refusal on the priority voice is only logged: there is no question and no retry, and speech
// stays on.
void SubmitPriority(const TSpeechInfo& Item, const QString& What)
{
    QString Error;
    if (!Submit(SPEECH_PRIORITY_VOICE, Item, What, Error))
        SoundLog(SoundName, QStringLiteral("=== ERROR ") + SpeechErrorHeading + Error);
}

// The body of Sound(item) inside the playing mark; the purge announcement comes through here
// too, so that it does not clear the mark of the request that caused the purge.
void PlayItem(TSpeechInfo& Item, bool MayPurge)
{
    TSoundState& S = SpeechState();
    SoundLog(EnteringProc, QStringLiteral("Sound, ")
                               + (Item.UseSpeech ? Item.SpeechText + QStringLiteral(", TRUE")
                                                 : Item.FileName + QStringLiteral(", FALSE")));
    TSpeechEngine* Engine = S.Engine.get();
    const uint16_t Limit = S.PurgeLimit;
    // MayPurge is false for the announcement, so that it cannot purge in its turn and call itself
    // without end.
    if (MayPurge && Limit != 0 && Engine != nullptr && Engine->WaitingCount(SPEECH_MAIN_VOICE) > Limit) {
        SoundLog(SoundName, QStringLiteral("Purging, queue size exceeded"));
        SoundPurge();
        // A copy is played, because PlayItem may blank the busy action of the item it is given.
        // The announcement goes in before the request that caused the purge, which is then handled
        // as usual and not lost.
        TSpeechInfo Announcement;
        TSpeechInfo* Target = &Announcement;
        S.PurgeAnnouncement.CopyTo(Target);
        PlayItem(Announcement, false);
    }

    // The markup or the full path; when it stays empty, for a blank text or a file not found,
    // nothing reaches the engine.
    QString What;
    if (Item.UseSpeech) {
        if (!Item.SpeechText.trimmed().isEmpty())
            What = SoundSpeechMarkup(Item);
    } else {
        What = SoundFileInFolder(Item.FileName, false);
        if (What.isEmpty())
            SoundLog(SoundName, QStringLiteral("No sound file ") + Item.FileName);
    }

    // Speech is checked again although Sound already did: the operator may have answered Ignore to
    // a refusal of the purge announcement just above.
    if (!What.isEmpty() && !S.SpeechOff) {
        if (S.NoAdvancedFeatures)
            Item.BusyAction = u' ';
        const QChar Action = Item.BusyAction;
        if (Action == u'I') {
            SoundLog(SoundName, QStringLiteral("Interrupting"));
            if (Engine != nullptr)
                Engine->SetPriority(SPEECH_PRIORITY_VOICE, TVoicePriority::Alert);
            SubmitPriority(Item, What);
        } else if (Action == u'O') {
            SoundLog(SoundName, QStringLiteral("Overlaying"));
            if (Engine != nullptr)
                Engine->SetPriority(SPEECH_PRIORITY_VOICE, TVoicePriority::Over);
            SubmitPriority(Item, What);
        } else if (Action == u'D' && Engine != nullptr && Engine->IsSpeaking(SPEECH_MAIN_VOICE)) {
            SoundLog(SoundName, QStringLiteral("Discarding"));
        } else {
            SubmitMain(Item, What);
        }
    }
    SoundLog(ExitingProc, SoundName);
}

// Adds in 64 bits, where two 32-bit values cannot overflow, and then limits the result: 2147483647
// + 10 gives 2147483647 instead of wrapping to a negative number.
int32_t ClampedSum(int32_t A, int32_t B)
{
    const qint64 Sum = qint64(A) + qint64(B);
    return int32_t(std::clamp<qint64>(Sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

QString TimeOfDayText(const TTimeStamp& Stamp)
{
    return QTime::fromMSecsSinceStartOfDay(Stamp.Time).toString(QStringLiteral("HH:mm:ss.zzz"));
}

} // namespace

// ---- Set-up and settings ----

void SoundCreate()
{
    TSoundState& S = SpeechState();
    SoundLog(EnteringProc, QStringLiteral("SoundCreate"));
    // With speech off nothing is opened and SetUp stays false. Switching speech on later is
    // therefore not enough: until SoundCreate runs again, Sound only logs that speech is not set
    // up.
    if (S.SpeechOff || S.SetUp)
        return;
    // An engine handed in through SoundSetEngine is kept.
    if (!S.Engine)
        S.Engine = std::make_unique<TEspeakSpeechEngine>();
    // Both routines are in place before Open, so whatever the engine reports while opening already
    // reaches them.
    S.Engine->SetLogRoutine(EngineLog);
    S.Engine->SetOutputFailureRoutine(ReportOutputFailure);
    QString Error;
    if (S.Engine->Open(Error)) {
        // Done before the thread starts, because the watchdog takes its first look at once and not
        // after an interval.
        SetPlaying(false);
        S.Watchdog = std::make_unique<TSoundCheckingThread>();
        S.Watchdog->setObjectName(QStringLiteral("SoundCheckingThread"));
        S.Watchdog->start();
    } else {
        SoundLog(QStringLiteral("SoundCreate"), QStringLiteral("=== ERROR ") + Error);
        PopupError(WithSwitchOffAdvice(SoundSetupErrorText));
    }
    // Set after a failure too, so that calling SoundCreate again does not repeat the error box.
    S.SetUp = true;
}

void SoundShutdown()
{
    TSoundState& S = SpeechState();
    // The watchdog is ended even when speech was switched off meanwhile: a thread left running
    // would outlive the program's objects.
    if (S.Watchdog) {
        // The order matters: Stop wakes the thread, wait lets run() return, and only then is the
        // object deleted. Qt ends the program when a QThread is destroyed while still running.
        S.Watchdog->Stop();
        S.Watchdog->wait();
        S.Watchdog.reset();
    }
}

// Puts the service back to where SoundCreate can run again. The user's settings stay: speech on or
// off, overall pitch and speed, voice, purge limit and the switch-off advice.
void SoundFree()
{
    TSoundState& S = SpeechState();
    SoundShutdown();
    S.Engine.reset();
    S.PurgeAnnouncement = DefaultPurgeAnnouncement();
    S.Folder.clear();
    S.SetUp = false;
    S.ShutdownRequested = false;
    S.OutputFailureReported = false;
    S.NotRespondingOpen = false;
    SetPlaying(false);
}

// Changes the flag alone: it neither opens the engine nor empties what is already queued.
void SoundSetUseSpeech(bool UseSpeech) { SpeechState().SpeechOff = !UseSpeech; }
void SoundSetSwitchOffAdvice(const QString& Advice) { SpeechState().SwitchOffAdvice = Advice; }
bool SoundGetUseSpeech() { return !SpeechState().SpeechOff; }
void SoundSetNoAdvancedFeatures(bool NoAdvancedFeatures) { SpeechState().NoAdvancedFeatures = NoAdvancedFeatures; }
bool SoundGetNoAdvancedFeatures() { return SpeechState().NoAdvancedFeatures; }
void SoundSetOverallPitch(int32_t Pitch) { SpeechState().OverallPitch = Pitch; }
void SoundSetOverallSpeed(int32_t Speed) { SpeechState().OverallSpeed = Speed; }
// A name of blanks becomes empty and so means the default voice.
void SoundSetVoice(const QString& VoiceName) { SpeechState().VoiceName = VoiceName.trimmed(); }
QString SoundGetVoice() { return SpeechState().VoiceName; }
void SoundSetPurgeQueueSize(uint16_t Size) { SpeechState().PurgeLimit = Size; }

void SoundSetPurgeQueueSpeech(const TSpeechInfo& Item)
{
    TSpeechInfo* Target = &SpeechState().PurgeAnnouncement;
    Item.CopyTo(Target);
}

void SoundSetFolder(const QString& Folder) { SpeechState().Folder = Folder; }

QStringList GetVoiceEngines()
{
    TSpeechEngine* Engine = ActiveEngine();
    return Engine != nullptr ? Engine->VoiceNames() : QStringList();
}

// Takes ownership, and the engine held before is destroyed. The watchdog is ended and SetUp
// cleared, so SoundCreate has to follow before requests are played.
void SoundSetEngine(std::unique_ptr<TSpeechEngine> Engine)
{
    TSoundState& S = SpeechState();
    SoundShutdown();
    S.Engine = std::move(Engine);
    S.SetUp = false;
}

// The service keeps ownership; the pointer is no longer valid after SoundFree or another
// SoundSetEngine.
TSpeechEngine* SoundEngine() { return SpeechState().Engine.get(); }

// ---- Requests ----

void Sound(TSpeechInfo& Item)
{
    TSoundState& S = SpeechState();
    if (S.SpeechOff)
        return;
    if (!S.SetUp) {
        SoundLog(SoundName, QStringLiteral("Speech is not set up"));
        return;
    }
    // The mark covers the whole of PlayItem, the purge announcement and any retries included, so
    // the watchdog times them as one request.
    SetPlaying(true);
    PlayItem(Item, true);
    SetPlaying(false);
}

// Checks for speech being off first, which spares the search of the sound folder. "gong" plays
// Gong.wav when the folder has it; "Smith/Jones" holds a slash, is never looked up as a file, and
// is spoken.
void Sound(const QString& Text)
{
    if (SpeechState().SpeechOff)
        return;
    const QString Name = Text.trimmed();
    if (Name.isEmpty())
        return;
    TSpeechInfo Item;
    // SoundSpeechMarkup adds a volume only from 0 up, so -1 leaves the volume untouched.
    Item.Volume = -1;
    Item.Pitch = 0;
    Item.Speed = 0;
    Item.BusyAction = u'Q';
    const QString File = SoundFileInFolder(Name, true);
    if (!File.isEmpty()) {
        Item.UseSpeech = false;
        // The name as the folder spells it, without its path; PlayItem looks it up in the folder
        // again.
        Item.FileName = QFileInfo(File).fileName();
    } else {
        Item.UseSpeech = true;
        Item.SpeechText = EscapeSpeechText(Text);
    }
    Sound(Item);
}

void Sound(const QString& Text, const QString& PhoneticText)
{
    if (!PhoneticText.trimmed().isEmpty())
        Sound(PhoneticText);
    else
        Sound(Text);
}

void SoundListItem(const TResizeSpeechInfo& List, int Index)
{
    if (SpeechState().SpeechOff)
        return;
    // A copy, because Sound may blank the busy action and the entry of the list must stay as it
    // is.
    TSpeechInfo Item = List.Element(Index);
    Sound(Item);
}

void SoundWaitUntilDone()
{
    TSpeechEngine* Engine = ActiveEngine();
    if (Engine == nullptr)
        return;
    for (TSpeechVoice Voice : {SPEECH_MAIN_VOICE, SPEECH_PRIORITY_VOICE})
        for (int Turn = 0; Turn < WaitTurns; ++Turn)
            if (Engine->WaitUntilDone(Voice, WaitTurnMs))
                break;
}

TSoundBoxesHeld::TSoundBoxesHeld() { ++SpeechState().BoxesHeld; }

TSoundBoxesHeld::~TSoundBoxesHeld()
{
    TSoundState& S = SpeechState();
    // With holders inside one another, only the last to go releases the boxes.
    if (--S.BoxesHeld > 0)
        return;
    // The list is emptied before the boxes are posted. Each goes through PostBox again, so if a
    // new TSoundBoxesHeld lives by the time it runs, it is held back once more.
    std::vector<std::function<void()>> Held;
    Held.swap(S.HeldBoxes);
    for (std::function<void()>& Box : Held)
        PostBox(std::move(Box));
}

void SoundPurge()
{
    // The priority voice is left alone, here as in SoundPause and SoundResume.
    if (TSpeechEngine* Engine = ActiveEngine())
        Engine->Purge(SPEECH_MAIN_VOICE);
}

void SoundPause()
{
    if (TSpeechEngine* Engine = ActiveEngine())
        Engine->Pause(SPEECH_MAIN_VOICE);
}

void SoundResume()
{
    if (TSpeechEngine* Engine = ActiveEngine())
        Engine->Resume(SPEECH_MAIN_VOICE);
}

// Each step checks for Cancel, shows its text, sends it through Sound like any other request and
// then settles. If the operator answers Ignore to a refusal, speech goes off and the remaining
// steps run through without sound.
void TestSoundSystem()
{
    TSoundState& S = SpeechState();
    if (S.SpeechOff)
        return;
    SoundLog(EnteringProc, QStringLiteral("TestSoundSystem"));
    const QString Welcome = QStringLiteral("Welcome! - this is the Tarvex sound system test");
    // A QPointer turns null when the dialog is destroyed, which can happen while Settle handles
    // messages; the helpers below therefore test it on each use.
    const QPointer<TCustomDialogForm> Dialog = PopupLock(Welcome, true);
    Dialog->setWindowTitle(TranslateText(SoundTestTitle));
    Dialog->SetIcon(IconInformation);
    QObject::connect(Dialog->CancelButton, &QPushButton::clicked, Dialog, [Dialog] { Dialog->CancelButtonClick(); });
    const auto ShowText = [&Dialog](const QString& Text) {
        if (Dialog)
            Dialog->UpdateText(Text);
    };
    // Cancel ends the script before the next step.
    const auto Cancelled = [&Dialog] {
        if (Dialog && !Dialog->Cancelled)
            return false;
        if (Dialog)
            Dialog->CloseLock();
        return true;
    };
    // Waits for both voices and then lets the message loop work, so that a click on Cancel is
    // handled before the next step asks Cancelled().
    const auto Settle = [] {
        SoundWaitUntilDone();
        if (QCoreApplication::instance() != nullptr)
            QCoreApplication::processEvents();
    };
    TSpeechInfo Item;
    Item.UseSpeech = true;
    // Sets every field that differs between steps, because the one item is used again and PlayItem
    // may have blanked its busy action.
    const auto SpeakItem = [&Item](const QString& Text, int32_t Volume, int32_t Speed, int32_t Pitch, QChar Action) {
        Item.SpeechText = Text;
        Item.Volume = Volume;
        Item.Speed = Speed;
        Item.Pitch = Pitch;
        Item.BusyAction = Action;
        Sound(Item);
    };
    // Steps 2 to 7 and 9: the one item with its fields for the step.
    struct TItemStep {
        QString Text;
        int32_t Volume, Speed, Pitch;
    };
    const TItemStep Steps[] = {
        {QStringLiteral("this is the current default settings"), -1, 0, 0},
        {QStringLiteral("this at half that volume,"), 50, 0, 0},
        {QStringLiteral("this very slowly,"), -1, -10, 0},
        {QStringLiteral("and this very fast,"), -1, 10, 0},
        {QStringLiteral("with high pitch,"), -1, 0, 10},
        {QStringLiteral("with low pitch,"), -1, -10, -10},
    };

    Sound(Welcome);
    Settle();

    for (const TItemStep& Step : Steps) {
        if (Cancelled())
            return;
        ShowText(Step.Text);
        SpeakItem(Step.Text, Step.Volume, Step.Speed, Step.Pitch, u'Q');
        Settle();
    }

    // The interruption cuts into the counting: no wait between the two.
    if (Cancelled())
        return;
    Sound(QStringLiteral("testing interruption ... 1 2 3 4 5 6 7 8 9 10"));
    if (S.Engine)
        S.Engine->Delay(InterruptionDelayMs);
    SpeakItem(QStringLiteral("Interruption!"), -1, 0, 0, u'I');
    Settle();

    if (Cancelled())
        return;
    const QString Delayed = QStringLiteral("Testing speech with a delay built in, 1 2 3 4 5 pausing ")
                            + SpeechSilenceTag(1000) + QStringLiteral(" 6 7 8 9 10");
    ShowText(Delayed);
    // Goes through the item form, since Sound(Text) would escape the silence tag and have it
    // spoken instead of obeyed.
    SpeakItem(Delayed, -1, 0, 0, u'Q');
    Settle();

    // The overlaid numbers sound together with the queued ones.
    if (Cancelled())
        return;
    Sound(QStringLiteral("Testing overlaying speech"));
    Settle();
    Sound(QStringLiteral("1 2 3 4 5"));
    const QString Overlay = QStringLiteral("6 7 8");
    ShowText(Overlay);
    SpeakItem(Overlay, -1, 0, 0, u'O');
    Settle();

    if (Cancelled())
        return;
    Sound(QStringLiteral("End of the Tarvex sound system test"));
    Settle();
    if (Dialog)
        Dialog->CloseLock();
}

// ---- Pieces ----

QString SoundSpeechMarkup(const TSpeechInfo& Item)
{
    const TSoundState& S = SpeechState();
    QString Text = Item.SpeechText;
    if (Item.Volume >= 0)
        Text = WrapSpeechVolume(Text, Item.Volume);
    Text = WrapSpeechRate(Text, ClampedSum(Item.Speed, S.OverallSpeed));
    return WrapSpeechPitch(Text, ClampedSum(Item.Pitch, S.OverallPitch));
}

// Resolves the name one part at a time, so that folders as well as the file are found whatever
// their case. "Bells\Start" becomes "Bells/Start.wav"; "Bells" is looked up and must be a folder,
// then "Start.wav" is looked up inside it. Any step that fails gives the empty text.
QString SoundFileInFolder(const QString& Name, bool BareNameOnly)
{
    const QString& Folder = SpeechState().Folder;
    if (Folder.isEmpty() || Name.isEmpty() || Name.contains(QChar(0)))
        return QString();
    // Names may come from a Windows data area with either delimiter.
    QString Relative = Name;
    Relative.replace(u'\\', u'/');
    if (IsNameAbsolute(Relative) || (BareNameOnly && Relative.contains(u'/')))
        return QString();
    if (NameExtension(Relative).isEmpty())
        Relative += WaveExtension;
    const QStringList Parts = Relative.split(u'/');
    QDir Current(Folder);
    QString Found;
    for (int I = 0; I < Parts.size(); ++I) {
        const QString& Part = Parts[I];
        // An empty part comes from a doubled or trailing slash; it is refused together with "."
        // and "..".
        if (Part.isEmpty() || Part == u"." || Part == u"..")
            return QString();
        const QString Entry = FindEntry(Current, Part);
        if (Entry.isEmpty())
            return QString();
        // Uses the entry as it is spelled on disk, which a case-sensitive file system needs.
        Found = Current.filePath(Entry);
        if (I + 1 < Parts.size()) {
            if (!QFileInfo(Found).isDir())
                return QString();
            Current.setPath(Found);
        }
    }
    const QFileInfo Info(Found);
    if (!Info.isFile())
        return QString();
    // A link inside the folder may not lead out of it.
    const QString Root = QFileInfo(Folder).canonicalFilePath();
    const QString Target = Info.canonicalFilePath();
    // The slash after Root keeps a neighbour such as "sounds2" from passing as part of "sounds".
    if (Root.isEmpty() || !Target.startsWith(Root + u'/'))
        return QString();
    return Found;
}

bool SoundIsPlaying()
{
    TSoundState& S = SpeechState();
    QMutexLocker Guard(&S.SoundLock);
    return S.Playing;
}

// ---- The watchdog ----

TSoundCheckingThread* SoundCheckingThread() { return SpeechState().Watchdog.get(); }

void TSoundCheckingThread::Stop()
{
    {
        // The flag is set under the lock the waiting thread uses. Without it, the change could
        // fall between that thread's test of the flag and its going to sleep, and the wake-up
        // would be missed for a whole interval.
        std::lock_guard<std::mutex> Guard(FWaitLock);
        FDoStop = true;
    }
    FWake.notify_all();
}

void TSoundCheckingThread::CheckOnce()
{
    TSoundState& S = SpeechState();
    bool Counting;
    TTimeStamp Started;
    qint64 NotCounted;
    {
        // The values are copied under the lock and logged after it, so a slow log routine does not
        // hold up SetPlaying on the main thread.
        QMutexLocker Guard(&S.SoundLock);
        Counting = S.Playing && S.ErrorDialogsOpen == 0;
        Started = S.RequestTime;
        NotCounted = S.ErrorDialogMs;
    }
    if (!Counting)
        return;
    const TTimeStamp Now = TimeStampNow();
    SoundLog(WatchdogName, QStringLiteral("Playing..."));
    SoundLog(WatchdogName, QStringLiteral("Last sound timestamp: %1, %2").arg(Started.Date).arg(Started.Time));
    SoundLog(WatchdogName, QStringLiteral("Current timestamp: %1, %2").arg(Now.Date).arg(Now.Time));
    // Whole days are added so that midnight does no harm: from 23:59:58 to 00:00:04 is 86400000 +
    // (4000 - 86398000) = 6000 ms, less the time spent in the error dialog.
    const qint64 Elapsed = qint64(Now.Date - Started.Date) * MsPerDay + (Now.Time - Started.Time) - NotCounted;
    SoundLog(WatchdogName, QStringLiteral("Diff: %1, %2").arg(Now.Date - Started.Date).arg(Elapsed));
    // Looks come 5 seconds apart, so a hang is noticed somewhere between 5 and about 10 seconds
    // in: a request begun 1 second after a look is 4 seconds old at the next one and 9 at the one
    // after.
    if (Elapsed > SoundHangLimitMs) {
        SoundLog(WatchdogName, TimeOfDayText(Now) + u',' + TimeOfDayText(Started));
        PostNotResponding();
    }
}

void TSoundCheckingThread::run()
{
    GuardThread(WatchdogName, [this] {
        while (true) {
            SoundLog(WatchdogName, QStringLiteral("running"));
            if (FDoStop)
                return;
            // Runs before FWaitLock is taken, so Stop is not blocked while a look is being logged.
            CheckOnce();
            std::unique_lock<std::mutex> Guard(FWaitLock);
            // The flag is tested before sleeping as well as after waking, so a Stop during
            // CheckOnce ends the thread without another wait.
            FWake.wait_for(Guard, std::chrono::milliseconds(SoundCheckIntervalMs), [this] { return FDoStop.load(); });
        }
    });
}

// Unlike Sound(Text), it neither looks for a sound file nor escapes the text, so data joined into
// Markup must be escaped beforehand.
void SpeakMarkup(const QString& Markup)
{
    if (Markup.isEmpty())
        return;
    TSpeechInfo Item;
    Item.SpeechText = Markup;
    Item.UseSpeech = true;
    Item.Volume = -1;
    Item.BusyAction = u'Q';
    Sound(Item);
}
