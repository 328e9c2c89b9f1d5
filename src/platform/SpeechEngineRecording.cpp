/*
 * Stands in for a real speech engine by answering each render at once with a silent clip whose
 * length follows the markup, and by moving the kit clock instead of sleeping. CanAccept may refuse
 * a request, Render hands its clip straight to ClipRendered, and what then happens on the voices
 * is gathered in FEvents. Requests and planned refusals are guarded by FRecordLock, events by
 * FLock.
 */
#include "platform/SpeechEngineRecording.h"

#include "kit/tvClock.h"
#include "platform/SpeechMarkup.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <algorithm>

bool TRecordingSpeechEngine::Open(QString& Error)
{
    ++FOpenCount;
    if (!OpenFailure.isEmpty()) {
        Error = OpenFailure;
        return false;
    }
    return true;
}

QStringList TRecordingSpeechEngine::VoiceNames()
{
    return {QStringLiteral("Recording voice (en)"), QStringLiteral("Second recording voice (en)")};
}

qint64 TRecordingSpeechEngine::MarkupLengthMs(const QString& Markup)
{
    qint64 Result = 0;
    // Text is counted after entities are decoded: "Hello" and a 500 ms pause take 5 * 60 + 500 =
    // 800 ms.
    for (const TSpeechSegment& Segment : ParseSpeechMarkup(Markup))
        Result += Segment.SilenceMs + qint64(Segment.Text.size()) * MsPerCharacter;
    return Result;
}

bool TRecordingSpeechEngine::WaitUntilDone(TSpeechVoice Voice, int Milliseconds)
{
    qint64 Left = std::max(0, Milliseconds);
    while (IsSpeaking(Voice)) {
        if (Left <= 0)
            return false;
        const qint64 Next = NextChangeAt();
        // Steps from change to change, at least 1 ms so that the loop moves on and at most what is
        // left. With 1000 ms left and a change 300 ms away it steps 300 and keeps 700; with no
        // change due it spends the rest at once.
        const qint64 Step = Next < 0 ? Left : std::clamp<qint64>(Next - TickCount(), 1, Left);
        AdvanceClockForTest(Step);
        Left -= Step;
    }
    return true;
}

void TRecordingSpeechEngine::Delay(int Milliseconds)
{
    FDelayedMs += std::max(0, Milliseconds);
    AdvanceClockForTest(std::max(0, Milliseconds));
    AdvanceToNow();
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::processEvents();
}

bool TRecordingSpeechEngine::CanAccept(QString& Error)
{
    // The hook runs before FRecordLock is taken, so it may call RefuseRequests or Requests without
    // a deadlock, and a refusal it sets already counts for this request.
    if (const auto Hook = OnRequest.Get())
        Hook();
    QMutexLocker Guard(&FRecordLock);
    if (FRefuseCount > 0) {
        --FRefuseCount;
        Error = FRefuseReason;
        return false;
    }
    return true;
}

void TRecordingSpeechEngine::Render(quint64 Id, const QString& Markup, const QString& VoiceName)
{
    // Every voice takes the same time here; the voice is kept with the request.
    Q_UNUSED(VoiceName);
    TPcmClip Clip;
    Clip.SampleRate = 1000;  // one frame per millisecond
    // At 1000 frames a second, 800 ms become 800 samples, or 1600 bytes.
    Clip.Samples = QByteArray(MarkupLengthMs(Markup) * qint64(sizeof(int16_t)), '\0');
    ClipRendered(Id, Clip);
}

void TRecordingSpeechEngine::HandleClipEvents(const std::vector<TClipEvent>& Events)
{
    FEvents.insert(FEvents.end(), Events.begin(), Events.end());
}

void TRecordingSpeechEngine::Requested(const TSpeechRequest& Request)
{
    QMutexLocker Guard(&FRecordLock);
    FRequests.append(Request);
}

QList<TSpeechRequest> TRecordingSpeechEngine::Requests() const
{
    QMutexLocker Guard(&FRecordLock);
    return FRequests;
}

std::vector<TClipEvent> TRecordingSpeechEngine::Events() const
{
    QMutexLocker Guard(const_cast<QMutex*>(&FLock));
    return FEvents;
}

QStringList TRecordingSpeechEngine::SpokenTexts(TSpeechVoice Voice) const
{
    QStringList Result;
    for (const TSpeechRequest& Request : Requests())
        if (Request.Kind == TSpeechRequest::Speak && Request.Voice == Voice)
            Result.append(Request.Text);
    return Result;
}

void TRecordingSpeechEngine::RefuseRequests(int Count, const QString& Reason)
{
    QMutexLocker Guard(&FRecordLock);
    FRefuseCount = Count;
    FRefuseReason = Reason;
}

void TRecordingSpeechEngine::ClearRecord()
{
    {
        // This lock is released before FLock is taken, so the two are not held together here.
        QMutexLocker Guard(&FRecordLock);
        FRequests.clear();
    }
    QMutexLocker Guard(&FLock);
    FEvents.clear();
}
