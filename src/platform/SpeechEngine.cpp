/*
 * Keeps the queue of both voices and the sounds that belong to it, and leaves rendering and
 * playing to the derived engine. A request enters the schedule under FLock; a file brings its
 * length along, while a call gets its length later through ClipRendered. Each change ends in
 * DispatchLocked, which hands the schedule's events to the engine, forgets the sounds no longer
 * needed and wakes the waiting threads. Requested and Render are called with the lock released, so
 * that overrides can take it themselves.
 */
#include "platform/SpeechEngine.h"

#include "kit/tvClock.h"

#include <QMutexLocker>

void TSpeechEngine::SetVoiceName(const QString& Name)
{
    QMutexLocker Guard(&FLock);
    FVoiceName = Name;
}

QString TSpeechEngine::VoiceName()
{
    QMutexLocker Guard(&FLock);
    return FVoiceName;
}

// The schedule is told a priority only when Queue adds a request, so a change counts for later
// requests and not for those already queued.
void TSpeechEngine::SetPriority(TSpeechVoice Voice, TVoicePriority Priority)
{
    {
        QMutexLocker Guard(&FLock);
        FPriority[Voice] = Priority;
    }
    Requested({TSpeechRequest::SetPriority, Voice, Priority, QString(), 0, QString()});
}

quint64 TSpeechEngine::Queue(TSpeechVoice Voice, qint64 LengthMs, const TPcmClip* Clip)
{
    QMutexLocker Guard(&FLock);
    const quint64 Id = FSchedule.Add(Voice, FPriority[Voice], LengthMs, TickCount());
    // Stored before the dispatch, because the new request may start at once and the event handler
    // then looks for its sound.
    if (Clip != nullptr)
        FClips[Id] = *Clip;
    DispatchLocked();
    return Id;
}

bool TSpeechEngine::Speak(TSpeechVoice Voice, const QString& Markup, QString& Error)
{
    if (!CanAccept(Error))
        return false;
    TVoicePriority Priority;
    QString Name;
    {
        QMutexLocker Guard(&FLock);
        Priority = FPriority[Voice];
        Name = FVoiceName;
    }
    // The length -1 holds the place until the call is rendered. Queueing comes before Render,
    // since ClipRendered throws away a sound whose Id the schedule doesn't contain.
    const quint64 Id = Queue(Voice, -1, nullptr);
    Requested({TSpeechRequest::Speak, Voice, Priority, Markup, Id, Name});
    Render(Id, Markup, Name);
    return true;
}

bool TSpeechEngine::PlayFile(TSpeechVoice Voice, const QString& FileName, QString& Error)
{
    if (!CanAccept(Error))
        return false;
    TPcmClip Clip;
    // Read on the caller's thread and outside the lock, so a slow disk holds up nobody else, and a
    // bad file is refused before anything is queued.
    if (!LoadWaveFile(FileName, Clip, Error))
        return false;
    TVoicePriority Priority;
    {
        QMutexLocker Guard(&FLock);
        Priority = FPriority[Voice];
    }
    const quint64 Id = Queue(Voice, Clip.LengthMs(), &Clip);
    Requested({TSpeechRequest::PlayFile, Voice, Priority, FileName, Id, QString()});
    return true;
}

// The common path of Purge, Pause and Resume: Change names the schedule's method, Kind the record
// passed to Requested. The resulting events are handed on under the same lock, so no other change
// gets between.
void TSpeechEngine::ChangeVoice(TSpeechVoice Voice, int Kind, void (TVoiceSchedule::*Change)(TSpeechVoice, qint64))
{
    {
        QMutexLocker Guard(&FLock);
        (FSchedule.*Change)(Voice, TickCount());
        DispatchLocked();
    }
    Requested({TSpeechRequest::TKind(Kind), Voice, TVoicePriority::Normal, QString(), 0, QString()});
}

void TSpeechEngine::Purge(TSpeechVoice Voice) { ChangeVoice(Voice, TSpeechRequest::Purge, &TVoiceSchedule::Purge); }
void TSpeechEngine::Pause(TSpeechVoice Voice) { ChangeVoice(Voice, TSpeechRequest::Pause, &TVoiceSchedule::Pause); }
void TSpeechEngine::Resume(TSpeechVoice Voice) { ChangeVoice(Voice, TSpeechRequest::Resume, &TVoiceSchedule::Resume); }

bool TSpeechEngine::IsSpeaking(TSpeechVoice Voice)
{
    QMutexLocker Guard(&FLock);
    // Brings the schedule up to the present first, so the answer doesn't depend on when the last
    // tick ran.
    AdvanceLocked();
    return FSchedule.IsSpeaking(Voice);
}

int TSpeechEngine::WaitingCount(TSpeechVoice Voice)
{
    QMutexLocker Guard(&FLock);
    AdvanceLocked();
    return FSchedule.Waiting(Voice);
}

void TSpeechEngine::ClipRendered(quint64 Id, const TPcmClip& Clip)
{
    QMutexLocker Guard(&FLock);
    if (!FSchedule.Contains(Id))
        return;  // purged while it was being rendered
    // The sound must be in place before the length is set, as the dispatch may pass on a start
    // that needs it.
    FClips[Id] = Clip;
    FSchedule.SetLength(Id, Clip.LengthMs(), TickCount());
    DispatchLocked();
}

void TSpeechEngine::AdvanceLocked()
{
    FSchedule.Advance(TickCount());
    DispatchLocked();
}

// FLock must be held. The sounds are erased only after the handler has run, since it may still
// fetch them with LockedClip. Waiters are woken even without events, because a count or state they
// ask for may have changed.
void TSpeechEngine::DispatchLocked()
{
    const std::vector<TClipEvent> Events = FSchedule.TakeEvents();
    if (!Events.empty())
        HandleClipEvents(Events);
    for (const TClipEvent& Event : Events)
        if (Event.Kind == TClipEventKind::Finished || Event.Kind == TClipEventKind::Dropped)
            FClips.erase(Event.Id);
    FChanged.wakeAll();
}

void TSpeechEngine::AdvanceToNow()
{
    QMutexLocker Guard(&FLock);
    AdvanceLocked();
}

bool TSpeechEngine::ScheduleEmpty()
{
    QMutexLocker Guard(&FLock);
    return FSchedule.Empty();
}

qint64 TSpeechEngine::NextChangeAt()
{
    QMutexLocker Guard(&FLock);
    return FSchedule.NextChangeAt();
}

// Doesn't lock, as the caller holds FLock already and the mutex is not recursive. The pointer is
// good only until the lock is released or the entry erased.
const TPcmClip* TSpeechEngine::LockedClip(quint64 Id) const
{
    const auto It = FClips.find(Id);
    return It == FClips.end() ? nullptr : &It->second;
}

void TSpeechEngine::Log(const QString& Name, const QString& Text) const { LogRoutine(Name, Text); }

void TSpeechEngine::ReportOutputFailure(const QString& Reason)
{
    // The local copy keeps the routine alive during the call, even if another thread sets a new
    // one meanwhile.
    if (const TOutputFailureRoutine Routine = OutputFailureRoutine.Get())
        Routine(Reason);
}
