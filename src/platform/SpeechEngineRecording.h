#pragma once
// A speech engine that keeps what it is asked to do and what then happens on each voice, for
// tests. A call's length follows its markup (a fixed time per character, plus its pauses); a
// sound file's is the file's own. Time is the kit clock: its waits move a stopped clock on, so
// a test runs speech from start to end without sleeping.

#include "platform/SpeechEngine.h"

#include <QList>

#include <vector>

class TRecordingSpeechEngine : public TSpeechEngine {
public:
    static constexpr int MsPerCharacter = 60;

    bool Open(QString& Error) override;
    QStringList VoiceNames() override;
    bool WaitUntilDone(TSpeechVoice Voice, int Milliseconds) override;
    void Delay(int Milliseconds) override;

    // The length a call in this markup takes here.
    static qint64 MarkupLengthMs(const QString& Markup);

    QList<TSpeechRequest> Requests() const;
    std::vector<TClipEvent> Events() const;
    // The markup of every Speak request of the voice, in order.
    QStringList SpokenTexts(TSpeechVoice Voice) const;
    void ClearRecord();
    int OpenCount() const { return FOpenCount; }
    int DelayedMs() const { return FDelayedMs; }

    // Faults on demand: Open fails with this reason; the next Count requests are refused with
    // Reason; OnRequest runs inside every request before it is taken (a test makes a request
    // hang there by moving the clock and running the watchdog).
    QString OpenFailure;
    void RefuseRequests(int Count, const QString& Reason);
    TSeam<std::function<void()>> OnRequest;
    // Reports that sound cannot be heard, as the real engine does when it finds no device.
    void SimulateOutputFailure(const QString& Reason) { ReportOutputFailure(Reason); }

protected:
    bool CanAccept(QString& Error) override;
    void Render(quint64 Id, const QString& Markup, const QString& VoiceName) override;
    void HandleClipEvents(const std::vector<TClipEvent>& Events) override;
    void Requested(const TSpeechRequest& Request) override;

private:
    mutable QMutex FRecordLock;
    QList<TSpeechRequest> FRequests;
    std::vector<TClipEvent> FEvents;  // under FLock, which HandleClipEvents runs in
    int FRefuseCount = 0;
    QString FRefuseReason;
    int FOpenCount = 0;
    int FDelayedMs = 0;
};
