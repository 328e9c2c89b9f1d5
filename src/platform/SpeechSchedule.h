#pragma once
// When each request of the two voices sounds. Every request has a length; a voice plays its
// requests one after the other; the priority voice's requests carry the priority the voice had
// when they were given: an alert request holds the main voice while it sounds, an "over"
// request sounds together with it. Time is the caller's millisecond tick, so the same rules run
// on the machine's clock and on a test's stopped one. Not thread-safe: the engine locks.

#include <QtGlobal>

#include <deque>
#include <vector>

enum TSpeechVoice : int { SPEECH_MAIN_VOICE = 0, SPEECH_PRIORITY_VOICE = 1 };
inline constexpr int SpeechVoiceCount = 2;

enum class TVoicePriority { Normal, Alert, Over };

enum class TClipEventKind { Started, Suspended, Resumed, Finished, Dropped };

struct TClipEvent {
    TClipEventKind Kind;
    TSpeechVoice Voice;
    quint64 Id;

    bool operator==(const TClipEvent&) const = default;
};

class TVoiceSchedule {
public:
    // LengthMs -1: not known yet (still being rendered); the request then waits at the head of
    // its voice until SetLength gives it one.
    quint64 Add(TSpeechVoice Voice, TVoicePriority Priority, qint64 LengthMs, qint64 Now);
    void SetLength(quint64 Id, qint64 LengthMs, qint64 Now);
    // Drops every request of the voice, the sounding one included.
    void Purge(TSpeechVoice Voice, qint64 Now);
    void Pause(TSpeechVoice Voice, qint64 Now);
    void Resume(TSpeechVoice Voice, qint64 Now);
    void Advance(qint64 Now);

    // True while the voice holds any request, paused or not.
    bool IsSpeaking(TSpeechVoice Voice) const;
    bool IsPaused(TSpeechVoice Voice) const;
    // Requests of the voice that have not begun to sound.
    int Waiting(TSpeechVoice Voice) const;
    bool Empty() const;
    // Whether request Id is still queued or sounding.
    bool Contains(quint64 Id) const;
    // The tick of the next change that time alone brings; -1 when none will come.
    qint64 NextChangeAt() const;
    // What happened since the last call, in order.
    std::vector<TClipEvent> TakeEvents();

private:
    struct TClip {
        quint64 Id;
        TVoicePriority Priority;
        qint64 Length;
        qint64 Played = 0;
        bool Started = false;
        bool Running = false;
    };
    struct TVoice {
        std::deque<TClip> Queue;
        bool Paused = false;
    };

    bool CanRun(int Voice) const;
    void Settle();
    void MoveTo(qint64 Now);

    TVoice FVoices[SpeechVoiceCount];
    bool FTimeKnown = false;
    qint64 FNow = 0;
    quint64 FNextId = 1;
    std::vector<TClipEvent> FEvents;
};
