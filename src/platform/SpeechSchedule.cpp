/*
 * Plays two queues of requests against the caller's ticks and notes each start, hold, resume, end
 * and drop as an event until TakeEvents collects them. Only the head of a queue can run. All time
 * passes through MoveTo, which goes from one clip end to the next and lets Settle apply the rules
 * in between. The methods that change a queue call it twice: first to charge the time gone by
 * under the old rules, then to apply the new ones at the same tick.
 */
#include "platform/SpeechSchedule.h"

#include <algorithm>

bool TVoiceSchedule::CanRun(int Voice) const
{
    const TVoice& V = FVoices[Voice];
    if (V.Queue.empty() || V.Paused || V.Queue.front().Length < 0)
        return false;
    if (Voice == SPEECH_MAIN_VOICE) {
        const TVoice& P = FVoices[SPEECH_PRIORITY_VOICE];
        // Only an alert that is really sounding holds the main voice; one that is paused or has no
        // length yet does not.
        if (!P.Queue.empty() && P.Queue.front().Running && P.Queue.front().Priority == TVoicePriority::Alert)
            return false;
    }
    return true;
}

// Starts, holds or resumes the head of each voice as the rules now say. The priority voice is
// settled first, since whether the main voice may sound depends on it.
void TVoiceSchedule::Settle()
{
    for (int Voice : {int(SPEECH_PRIORITY_VOICE), int(SPEECH_MAIN_VOICE)}) {
        TVoice& V = FVoices[Voice];
        if (V.Queue.empty())
            continue;
        TClip& Head = V.Queue.front();
        const bool Run = CanRun(Voice);
        if (Run && !Head.Running) {
            // Started stays set through a hold, which tells a resume from a first start and keeps
            // held clips out of Waiting.
            FEvents.push_back({Head.Started ? TClipEventKind::Resumed : TClipEventKind::Started,
                               TSpeechVoice(Voice), Head.Id});
            Head.Started = true;
            Head.Running = true;
        } else if (!Run && Head.Running) {
            FEvents.push_back({TClipEventKind::Suspended, TSpeechVoice(Voice), Head.Id});
            Head.Running = false;
        }
    }
}

void TVoiceSchedule::MoveTo(qint64 Now)
{
    // The first tick seen becomes the origin, so time before it is not played.
    if (!FTimeKnown) {
        FNow = Now;
        FTimeKnown = true;
    }
    // A clock set back (a test resetting it) moves nothing.
    while (true) {
        Settle();
        qint64 Boundary = -1;
        for (const TVoice& V : FVoices)
            if (!V.Queue.empty() && V.Queue.front().Running) {
                // Example: a main clip of 1000 ms is held at tick 0 by an alert of 300 ms.
                // Advance(500) stops at 300, finishes the alert, resumes the main clip on the next
                // turn and gives it the remaining 200 ms.
                const qint64 End = FNow + (V.Queue.front().Length - V.Queue.front().Played);
                Boundary = Boundary < 0 ? End : std::min(Boundary, End);
            }
        if (Boundary < 0 || Boundary > Now) {
            if (Now > FNow) {
                for (TVoice& V : FVoices)
                    if (!V.Queue.empty() && V.Queue.front().Running)
                        V.Queue.front().Played += Now - FNow;
                FNow = Now;
            }
            return;
        }
        // A clip of length 0 ends at FNow itself: the step is 0 and it finishes right after it
        // started.
        const qint64 Step = std::max<qint64>(0, Boundary - FNow);
        for (int Voice = 0; Voice < SpeechVoiceCount; ++Voice) {
            TVoice& V = FVoices[Voice];
            if (V.Queue.empty() || !V.Queue.front().Running)
                continue;
            V.Queue.front().Played += Step;
            if (V.Queue.front().Played >= V.Queue.front().Length) {
                FEvents.push_back({TClipEventKind::Finished, TSpeechVoice(Voice), V.Queue.front().Id});
                V.Queue.pop_front();
            }
        }
        FNow = std::max(FNow, Boundary);
    }
}

void TVoiceSchedule::Advance(qint64 Now) { MoveTo(Now); }

quint64 TVoiceSchedule::Add(TSpeechVoice Voice, TVoicePriority Priority, qint64 LengthMs, qint64 Now)
{
    MoveTo(Now);
    const quint64 Id = FNextId++;
    // Any negative length is stored as -1, the mark for not yet known.
    FVoices[Voice].Queue.push_back({Id, Priority, LengthMs < 0 ? -1 : LengthMs});
    MoveTo(Now);
    return Id;
}

void TVoiceSchedule::SetLength(quint64 Id, qint64 LengthMs, qint64 Now)
{
    MoveTo(Now);
    for (TVoice& V : FVoices)
        for (TClip& Clip : V.Queue)
            if (Clip.Id == Id && Clip.Length < 0)
                Clip.Length = std::max<qint64>(0, LengthMs);
    MoveTo(Now);
}

void TVoiceSchedule::Purge(TSpeechVoice Voice, qint64 Now)
{
    MoveTo(Now);
    for (const TClip& Clip : FVoices[Voice].Queue)
        FEvents.push_back({TClipEventKind::Dropped, Voice, Clip.Id});
    FVoices[Voice].Queue.clear();
    // With an alert gone, this second move resumes the main voice it held. A pause of the purged
    // voice stays in force.
    MoveTo(Now);
}

void TVoiceSchedule::Pause(TSpeechVoice Voice, qint64 Now)
{
    MoveTo(Now);
    // The head keeps its place and what it has played. Pausing a sounding alert also lets the main
    // voice go on.
    FVoices[Voice].Paused = true;
    MoveTo(Now);
}

void TVoiceSchedule::Resume(TSpeechVoice Voice, qint64 Now)
{
    MoveTo(Now);
    FVoices[Voice].Paused = false;
    MoveTo(Now);
}

bool TVoiceSchedule::IsSpeaking(TSpeechVoice Voice) const { return !FVoices[Voice].Queue.empty(); }

bool TVoiceSchedule::IsPaused(TSpeechVoice Voice) const { return FVoices[Voice].Paused; }

int TVoiceSchedule::Waiting(TSpeechVoice Voice) const
{
    return int(std::count_if(FVoices[Voice].Queue.begin(), FVoices[Voice].Queue.end(),
                             [](const TClip& Clip) { return !Clip.Started; }));
}

bool TVoiceSchedule::Empty() const { return FVoices[0].Queue.empty() && FVoices[1].Queue.empty(); }

bool TVoiceSchedule::Contains(quint64 Id) const
{
    for (const TVoice& V : FVoices)
        for (const TClip& Clip : V.Queue)
            if (Clip.Id == Id)
                return true;
    return false;
}

qint64 TVoiceSchedule::NextChangeAt() const
{
    // Held heads are left out, as time alone does not move them.
    qint64 Result = -1;
    for (const TVoice& V : FVoices)
        if (!V.Queue.empty() && V.Queue.front().Running) {
            const qint64 End = FNow + (V.Queue.front().Length - V.Queue.front().Played);
            Result = Result < 0 ? End : std::min(Result, End);
        }
    return Result;
}

std::vector<TClipEvent> TVoiceSchedule::TakeEvents()
{
    std::vector<TClipEvent> Result;
    Result.swap(FEvents);
    return Result;
}
