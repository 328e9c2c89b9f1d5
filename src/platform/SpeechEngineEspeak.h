#pragma once
// The speech engine of the program: espeak-ng renders each call into memory on a worker
// thread and Qt Multimedia plays it, one audio sink per sounding request, so the priority voice
// mixes with the main voice. Without an output device (or when one fails) every failure goes to
// the output failure routine and the requests still take their length, so the queue moves on.

#include "platform/SpeechEngine.h"

#include <QThread>

class TEspeakSpeechEngine : public TSpeechEngine {
public:
    TEspeakSpeechEngine();
    ~TEspeakSpeechEngine() override;

    bool Open(QString& Error) override;
    QStringList VoiceNames() override;
    bool WaitUntilDone(TSpeechVoice Voice, int Milliseconds) override;
    void Delay(int Milliseconds) override;
    // Waits until every accepted call has been rendered; false when Milliseconds passed first.
    bool WaitUntilRendered(int Milliseconds);

protected:
    bool CanAccept(QString& Error) override;
    void Render(quint64 Id, const QString& Markup, const QString& VoiceName) override;
    void HandleClipEvents(const std::vector<TClipEvent>& Events) override;

private:
    class TPlayer;
    bool WaitFor(const std::function<bool()>& Done, int Milliseconds);

    QThread FThread;
    TPlayer* FPlayer = nullptr;
    std::atomic<bool> FOpen{false};
    int FPendingRenders = 0;  // under FLock
};
