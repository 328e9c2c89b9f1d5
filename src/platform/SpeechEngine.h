#pragma once
// The speech engine under the speech service: two voices, the main voice on which requests
// queue and the priority voice that interrupts it (alert) or sounds together with it (over).
// A request is a call in speech markup (SpeechMarkup.h) or a WAVE file; it is accepted at once
// and sounds later. Purge, pause and resume act on one voice; the running state and the count
// of waiting requests answer at any time. The timing of every request follows its length on
// the kit clock (TVoiceSchedule), so that the queue keeps moving when nothing can be heard.
//
// Two engines derive from this class: TEspeakSpeechEngine renders with espeak-ng and plays with
// Qt Multimedia; TRecordingSpeechEngine keeps what it was asked for and lets tests move time.
// All public routines may be called from any thread.

#include "kit/tvLogRoutine.h"
#include "platform/SoundClip.h"
#include "platform/SpeechSchedule.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <map>

// One thing the engine was asked to do, as the recording engine keeps it.
struct TSpeechRequest {
    enum TKind { Speak, PlayFile, Purge, Pause, Resume, SetPriority };
    TKind Kind;
    TSpeechVoice Voice;
    TVoicePriority Priority = TVoicePriority::Normal;  // the voice's priority when asked
    QString Text;                                      // the markup, or the file's path
    quint64 Id = 0;                                    // the request's number in the schedule
    QString VoiceName;                                 // the installed voice a call is spoken in
};

class TSpeechEngine {
public:
    virtual ~TSpeechEngine() = default;

    // Makes the voices ready; false with the reason when this engine cannot speak at all.
    virtual bool Open(QString& Error) = 0;
    // One line per voice installed for the engine.
    virtual QStringList VoiceNames() = 0;

    // The installed voice (a name from VoiceNames, without its language) later calls are
    // spoken in; empty for the engine's default. A name the engine does not have speaks in the
    // default voice.
    void SetVoiceName(const QString& Name);
    QString VoiceName();

    void SetPriority(TSpeechVoice Voice, TVoicePriority Priority);
    // False with the reason when the request was refused; nothing is then queued.
    bool Speak(TSpeechVoice Voice, const QString& Markup, QString& Error);
    bool PlayFile(TSpeechVoice Voice, const QString& FileName, QString& Error);
    void Purge(TSpeechVoice Voice);
    void Pause(TSpeechVoice Voice);
    void Resume(TSpeechVoice Voice);
    bool IsSpeaking(TSpeechVoice Voice);
    int WaitingCount(TSpeechVoice Voice);
    // True once the voice has finished; false when Milliseconds passed first.
    virtual bool WaitUntilDone(TSpeechVoice Voice, int Milliseconds) = 0;
    // Lets Milliseconds pass while window messages are processed.
    virtual void Delay(int Milliseconds) = 0;

    // Where the engine logs; unset, it writes nothing.
    TUnitLog LogRoutine;
    void SetLogRoutine(TLogRoutine Routine) { LogRoutine.Set(Routine); }
    // Called, on any thread, each time sound cannot be heard (no output device, a device lost).
    // The request still counts as played after its length.
    using TOutputFailureRoutine = std::function<void(const QString& Reason)>;
    TSeam<TOutputFailureRoutine> OutputFailureRoutine;
    void SetOutputFailureRoutine(TOutputFailureRoutine Routine) { OutputFailureRoutine.Set(std::move(Routine)); }

protected:
    // Whether a request can be taken now; the reason in Error when not.
    virtual bool CanAccept(QString& Error) = 0;
    // Renders the accepted call Id; the engine hands the result to ClipRendered, now or later.
    virtual void Render(quint64 Id, const QString& Markup, const QString& VoiceName) = 0;
    // Every event of the schedule, in order. Called under the engine's lock: it must neither
    // block nor call back into the engine.
    virtual void HandleClipEvents(const std::vector<TClipEvent>& Events) = 0;
    // Every request, as it is made (the recording engine keeps them).
    virtual void Requested(const TSpeechRequest& Request) { Q_UNUSED(Request); }

    // The rendered sound of call Id: gives it its length in the schedule.
    void ClipRendered(quint64 Id, const TPcmClip& Clip);
    // Moves the schedule to the clock's tick and hands on its events.
    void AdvanceToNow();
    bool ScheduleEmpty();
    qint64 NextChangeAt();
    // The sound of request Id, or null while it has none; for HandleClipEvents only (the clip
    // is forgotten once its request has ended or been dropped).
    const TPcmClip* LockedClip(quint64 Id) const;

    void Log(const QString& Name, const QString& Text) const;
    void ReportOutputFailure(const QString& Reason);

    // Guards the schedule and the clips; FChanged is signalled after every change.
    QMutex FLock;
    QWaitCondition FChanged;

private:
    void AdvanceLocked();
    void DispatchLocked();
    void ChangeVoice(TSpeechVoice Voice, int Kind, void (TVoiceSchedule::*Change)(TSpeechVoice, qint64));
    quint64 Queue(TSpeechVoice Voice, qint64 LengthMs, const TPcmClip* Clip);

    TVoiceSchedule FSchedule;
    std::map<quint64, TPcmClip> FClips;
    TVoicePriority FPriority[SpeechVoiceCount] = {TVoicePriority::Normal, TVoicePriority::Normal};
    QString FVoiceName;
};
