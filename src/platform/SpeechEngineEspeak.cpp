/*
 * Renders calls and plays sounds on one worker thread, while callers only post work to it. Render
 * posts a call to the player, which hands the finished sound to ClipRendered; the schedule's
 * events come back through HandleClipEvents as further posts and start, halt or end an audio sink
 * for each voice. A timer on the worker moves the schedule on as long as it holds anything, so the
 * queue advances by the clock even without a device. Open has to succeed before requests are
 * taken, and the destructor stops the player on its own thread before it ends that thread.
 */
#include "platform/SpeechEngineEspeak.h"

#include "platform/SpeechSynthesis.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMediaDevices>
#include <QMutexLocker>
#include <QTimer>

#include <algorithm>

namespace {

// How often the worker moves the schedule on while anything is queued.
constexpr int TickIntervalMs = 20;
// A finished request's sink gets this long to play out what the device still holds.
constexpr int DrainGraceMs = 1000;
// Slices of the waits, so that a change signalled between check and wait costs little.
constexpr int SpeechEngineEspeakWaitSliceMs = 20;

const QString EngineName = QStringLiteral("SpeechEngine");

} // namespace

// Lives on the worker thread: renders calls and owns the audio sinks.
class TEspeakSpeechEngine::TPlayer : public QObject {
public:
    explicit TPlayer(TEspeakSpeechEngine* Engine) : FEngine(Engine) {}

    void Render(quint64 Id, const QString& Markup, const QString& VoiceName)
    {
        TPcmClip Clip;
        QString Error;
        // Speak has returned true long before or may do so any moment, so a failure can't reach
        // the caller any more and goes to the log.
        if (!RenderSpeech(Markup, Clip, Error, VoiceName)) {
            FEngine->Log(EngineName, QStringLiteral("=== ERROR ") + Error);
            Clip = TPcmClip();  // takes no time, so the queue goes on
        }
        FEngine->ClipRendered(Id, Clip);
        {
            // Counted down only after ClipRendered, so that when WaitUntilRendered returns true
            // the schedule has the lengths too. ClipRendered takes FLock itself and must stay
            // outside this block.
            QMutexLocker Guard(&FEngine->FLock);
            --FEngine->FPendingRenders;
            FEngine->FChanged.wakeAll();
        }
        KeepTicking();
    }

    // Carries out one event on the voice's sink. Except for a start, an event acts only if its Id
    // is the one in the slot: when request 7 is dropped while 5 sounds, the sound of 5 goes on.
    void Handle(const TClipEvent& Event, const TPcmClip& Clip)
    {
        TSink& Current = FCurrent[Event.Voice];
        switch (Event.Kind) {
        case TClipEventKind::Started:
            // Cuts off whatever the voice still has in its slot. A request that finished normally
            // has left it through Drain, so its last sound isn't cut here.
            Stop(Current);
            Start(Current, Event.Id, Clip);
            break;
        case TClipEventKind::Suspended:
            if (Current.Id == Event.Id && Current.Sink != nullptr)
                Current.Sink->suspend();
            break;
        case TClipEventKind::Resumed:
            if (Current.Id == Event.Id && Current.Sink != nullptr)
                Current.Sink->resume();
            break;
        case TClipEventKind::Finished:
            if (Current.Id == Event.Id)
                Drain(Current);
            break;
        case TClipEventKind::Dropped:
            if (Current.Id == Event.Id)
                Stop(Current);
            break;
        }
        KeepTicking();
    }

    // Must run on the worker thread, where the sinks and the timer live. Sinks still draining are
    // no longer in FCurrent; as children of the player they go when it is deleted.
    void StopAll()
    {
        for (TSink& Sink : FCurrent)
            Stop(Sink);
        delete FTimer;
        FTimer = nullptr;
    }

private:
    // What a voice is playing. Id may be set while Sink is null, when the request has no sound or
    // no device could play it; Sink and Buffer are set and cleared together.
    struct TSink {
        quint64 Id = 0;
        QAudioSink* Sink = nullptr;
        QBuffer* Buffer = nullptr;
    };

    void KeepTicking()
    {
        // Made on first use, which happens on the worker thread, because a timer has to be started
        // and stopped in the thread it belongs to.
        if (FTimer == nullptr) {
            FTimer = new QTimer(this);
            FTimer->setInterval(TickIntervalMs);
            QObject::connect(FTimer, &QTimer::timeout, this, [this] {
                FEngine->AdvanceToNow();
                KeepTicking();
            });
        }
        // Rests while nothing is queued; Render and Handle call here again. A running timer isn't
        // started anew, since that would begin its interval again and events closer together than
        // 20 ms could put off the tick.
        if (FEngine->ScheduleEmpty())
            FTimer->stop();
        else if (!FTimer->isActive())
            FTimer->start();
    }

    // Each early return leaves the slot with the Id but no sink. The schedule isn't told: the
    // request runs out its length in silence and the queue goes on.
    void Start(TSink& Target, quint64 Id, const TPcmClip& Clip)
    {
        Target.Id = Id;
        if (Clip.Samples.isEmpty())
            return;
        // Asked for at each start, so a change of the default output takes effect with the next
        // request.
        const QAudioDevice Device = QMediaDevices::defaultAudioOutput();
        if (Device.isNull()) {
            FEngine->ReportOutputFailure(QStringLiteral("no sound output device was found"));
            return;
        }
        QAudioFormat Format;
        Format.setSampleRate(Clip.SampleRate);
        Format.setChannelCount(Clip.Channels);
        Format.setSampleFormat(QAudioFormat::Int16);
        // The sink pulls its data from this buffer while it plays and doesn't own it, so the
        // buffer has to live as long as the sink does; Release ends both.
        auto* Buffer = new QBuffer(this);
        Buffer->setData(Clip.Samples);
        Buffer->open(QIODevice::ReadOnly);
        auto* Sink = new QAudioSink(Device, Format, this);
        Sink->start(Buffer);
        if (Sink->error() != QAudio::NoError) {
            FEngine->ReportOutputFailure(
                QStringLiteral("the sound output device \"%1\" could not be opened").arg(Device.description()));
            delete Sink;
            delete Buffer;
            return;
        }
        // Connected only after the start has succeeded, so a failed start is reported once, above.
        QObject::connect(Sink, &QAudioSink::stateChanged, this, [this, Sink, Buffer](QAudio::State State) {
            // The buffer is played out. If this comes before the Finished event, Release has
            // emptied the slot and that event finds no matching Id.
            if (State == QAudio::IdleState) {
                Release(Sink, Buffer);
            } else if (State == QAudio::StoppedState && Sink->error() != QAudio::NoError) {
                FEngine->ReportOutputFailure(QStringLiteral("the sound output device failed while playing"));
                Release(Sink, Buffer);
            }
        });
        Target.Sink = Sink;
        Target.Buffer = Buffer;
    }

    // Lets the device play out the end of a finished request; a sink that never goes idle is
    // stopped after the grace time.
    void Drain(TSink& Target)
    {
        if (Target.Sink != nullptr) {
            QAudioSink* Sink = Target.Sink;
            QBuffer* Buffer = Target.Buffer;
            // The sink is the timer's context: if it goes idle and is deleted earlier, the call is
            // dropped and doesn't touch the dead sink or buffer.
            QTimer::singleShot(DrainGraceMs, Sink, [this, Sink, Buffer] { Release(Sink, Buffer); });
        }
        // The slot is free at once, so the voice's next request can start while the old sink plays
        // its tail.
        Target = TSink();
    }

    void Stop(TSink& Target)
    {
        if (Target.Sink != nullptr)
            Release(Target.Sink, Target.Buffer);
        Target = TSink();
    }

    // Ends a sink, whether it is still in a slot or draining; a slot that holds it is emptied, so
    // no later event reaches it.
    void Release(QAudioSink* Sink, QBuffer* Buffer)
    {
        for (TSink& Current : FCurrent)
            if (Current.Sink == Sink)
                Current = TSink();
        // Must come before stop, whose change of state would otherwise call the handler again for
        // a sink that is being given up.
        Sink->disconnect(this);
        Sink->stop();
        // Deleted later and not here, because this may run inside a signal of that very sink.
        Sink->deleteLater();
        Buffer->deleteLater();
    }

    TEspeakSpeechEngine* FEngine;
    // One slot for each voice, indexed by TSpeechVoice. Used on the worker thread only, hence
    // without a lock.
    TSink FCurrent[SpeechVoiceCount];
    QTimer* FTimer = nullptr;
};

TEspeakSpeechEngine::TEspeakSpeechEngine() = default;

TEspeakSpeechEngine::~TEspeakSpeechEngine()
{
    if (FPlayer != nullptr) {
        // Waits until the worker has done the work posted earlier and then StopAll. It would wait
        // for ever if the engine were destroyed on the worker thread itself. The thread must have
        // ended before the members it uses go.
        QMetaObject::invokeMethod(FPlayer, [Player = FPlayer] { Player->StopAll(); }, Qt::BlockingQueuedConnection);
        FThread.quit();
        FThread.wait();
    }
}

// A second call after success does nothing. When the synthesis can't start, nothing has been
// created yet, so Open may be tried again.
bool TEspeakSpeechEngine::Open(QString& Error)
{
    if (FOpen)
        return true;
    if (!SpeechSynthesisStart(Error))
        return false;
    FThread.setObjectName(QStringLiteral("SpeechEngine"));
    FPlayer = new TPlayer(this);
    // Possible only because the player has no parent; from here on its slots and posted calls run
    // on the worker.
    FPlayer->moveToThread(&FThread);
    QObject::connect(&FThread, &QThread::finished, FPlayer, &QObject::deleteLater);
    FThread.start();
    FOpen = true;
    return true;
}

QStringList TEspeakSpeechEngine::VoiceNames() { return SpeechSynthesisVoices(); }

bool TEspeakSpeechEngine::CanAccept(QString& Error)
{
    if (FOpen)
        return true;
    Error = QStringLiteral("the speech engine is not running");
    return false;
}

void TEspeakSpeechEngine::Render(quint64 Id, const QString& Markup, const QString& VoiceName)
{
    {
        QMutexLocker Guard(&FLock);
        // Raised before the call is posted, so the worker can't count down first and a
        // WaitUntilRendered right after Speak sees the call as pending.
        ++FPendingRenders;
    }
    QMetaObject::invokeMethod(FPlayer, [Player = FPlayer, Id, Markup, VoiceName] { Player->Render(Id, Markup, VoiceName); },
                              Qt::QueuedConnection);
}

void TEspeakSpeechEngine::HandleClipEvents(const std::vector<TClipEvent>& Events)
{
    // Purge, Pause and Resume don't ask CanAccept and can therefore bring events here before Open.
    if (FPlayer == nullptr)
        return;
    // Posted in order under the engine's lock, so the worker sees them in the schedule's order.
    for (const TClipEvent& Event : Events) {
        // The sound is copied while the lock is held, as its entry may be erased before the worker
        // gets to the event. QByteArray shares its data, so the copy is cheap. Only a start needs
        // it.
        TPcmClip Clip;
        if (Event.Kind == TClipEventKind::Started)
            if (const TPcmClip* Sound = LockedClip(Event.Id))
                Clip = *Sound;
        QMetaObject::invokeMethod(FPlayer, [Player = FPlayer, Event, Clip] { Player->Handle(Event, Clip); },
                                  Qt::QueuedConnection);
    }
}

// Done runs without the lock, as both conditions passed here take it themselves. It is asked at
// least once, so 0 or a negative time merely tests, and once more after the time is up. With 50 ms
// and no signal the waits are about 20, 20 and 10 ms.
bool TEspeakSpeechEngine::WaitFor(const std::function<bool()>& Done, int Milliseconds)
{
    QDeadlineTimer Deadline(std::max(0, Milliseconds));
    while (!Done()) {
        if (Deadline.hasExpired())
            return false;
        QMutexLocker Guard(&FLock);
        FChanged.wait(&FLock, QDeadlineTimer(std::min<qint64>(SpeechEngineEspeakWaitSliceMs, Deadline.remainingTime())));
    }
    return true;
}

bool TEspeakSpeechEngine::WaitUntilDone(TSpeechVoice Voice, int Milliseconds)
{
    // IsSpeaking moves the schedule on itself, so the wait ends on time even if the worker is busy
    // rendering.
    return WaitFor([this, Voice] { return !IsSpeaking(Voice); }, Milliseconds);
}

bool TEspeakSpeechEngine::WaitUntilRendered(int Milliseconds)
{
    return WaitFor(
        [this] {
            QMutexLocker Guard(&FLock);
            return FPendingRenders == 0;
        },
        Milliseconds);
}

void TEspeakSpeechEngine::Delay(int Milliseconds)
{
    // Without an application object there are no events to process, so the thread simply sleeps.
    if (QCoreApplication::instance() == nullptr) {
        QThread::msleep(ulong(std::max(0, Milliseconds)));
        return;
    }
    // Events of the calling thread are handled in here, so its slots and timers may run before
    // Delay returns, and callers must allow for state changed by them.
    QEventLoop Loop;
    QTimer::singleShot(std::max(0, Milliseconds), &Loop, &QEventLoop::quit);
    Loop.exec();
}
