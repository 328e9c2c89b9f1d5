/*
 * Drives TVoiceSchedule with made-up millisecond times, so no clock or sound device takes part.
 * Calls enter through Add with a length and the present time, Advance moves time on, and
 * TakeEvents hands over what happened since it was last asked. The event lists are compared in
 * order, including events that fall on the same millisecond.
 */
#include "platform/SpeechSchedule.h"

#include <gtest/gtest.h>

namespace {

using K = TClipEventKind;
constexpr TSpeechVoice Main = SPEECH_MAIN_VOICE;
constexpr TSpeechVoice Priority = SPEECH_PRIORITY_VOICE;

} // namespace

TEST(SpeechSchedule, MainVoicePlaysItsQueueInTurn)
{
    TVoiceSchedule S;
    const quint64 A = S.Add(Main, TVoicePriority::Normal, 1000, 0);
    const quint64 B = S.Add(Main, TVoicePriority::Normal, 500, 10);
    // Only B counts as waiting, since A began to sound when it was added.
    EXPECT_EQ(S.Waiting(Main), 1);
    EXPECT_EQ(S.NextChangeAt(), 1000);
    S.Advance(999);
    EXPECT_EQ(S.TakeEvents(), std::vector<TClipEvent>({{K::Started, Main, A}}));
    // One step passes the end of A at 1000. B must start there and not at 1400, which its end at
    // 1500 confirms below.
    S.Advance(1400);
    EXPECT_EQ(S.TakeEvents(), std::vector<TClipEvent>({{K::Finished, Main, A}, {K::Started, Main, B}}));
    EXPECT_TRUE(S.IsSpeaking(Main));
    EXPECT_EQ(S.Waiting(Main), 0);
    S.Advance(1500);
    EXPECT_EQ(S.TakeEvents(), std::vector<TClipEvent>({{K::Finished, Main, B}}));
    EXPECT_FALSE(S.IsSpeaking(Main));
    EXPECT_EQ(S.NextChangeAt(), -1);
}

TEST(SpeechSchedule, AlertHoldsTheMainVoiceWhileOverSoundsWithIt)
{
    TVoiceSchedule S;
    const quint64 A = S.Add(Main, TVoicePriority::Normal, 1000, 0);
    S.Advance(400);
    // A has played 400 of its 1000 ms here, so 600 remain when the alert ends at 700.
    const quint64 Alert = S.Add(Priority, TVoicePriority::Alert, 300, 400);
    S.Advance(700);
    // The main voice stood still for the 300 ms of the alert, so it ends at 1300, not 1000.
    EXPECT_EQ(S.NextChangeAt(), 1300);
    S.Advance(1300);
    EXPECT_EQ(S.TakeEvents(), std::vector<TClipEvent>({{K::Started, Main, A},
                                                       {K::Started, Priority, Alert},
                                                       {K::Suspended, Main, A},
                                                       {K::Finished, Priority, Alert},
                                                       {K::Resumed, Main, A},
                                                       {K::Finished, Main, A}}));

    const quint64 B = S.Add(Main, TVoicePriority::Normal, 1000, 2000);
    // Unlike an alert, this one suspends nothing: B still ends at 3000, with no Suspended or
    // Resumed among the events.
    const quint64 Over = S.Add(Priority, TVoicePriority::Over, 300, 2100);
    S.Advance(3000);
    EXPECT_EQ(S.TakeEvents(), std::vector<TClipEvent>({{K::Started, Main, B},
                                                       {K::Started, Priority, Over},
                                                       {K::Finished, Priority, Over},
                                                       {K::Finished, Main, B}}));
}

TEST(SpeechSchedule, PurgePauseAndRequestsStillRendering)
{
    TVoiceSchedule S;
    // A length of -1 keeps A at the head of the queue, and B waits behind it although its own
    // length is known.
    const quint64 A = S.Add(Main, TVoicePriority::Normal, -1, 0);  // still being rendered
    const quint64 B = S.Add(Main, TVoicePriority::Normal, 100, 0);
    S.Advance(5000);
    EXPECT_TRUE(S.TakeEvents().empty());
    EXPECT_EQ(S.Waiting(Main), 2);
    // A starts only now and would end at 5200. The pause at 5100 leaves 100 ms, which run from the
    // resume at 9000 to 9100.
    S.SetLength(A, 200, 5000);
    S.Advance(5100);
    S.Pause(Main, 5100);
    S.Advance(9000);
    EXPECT_EQ(S.TakeEvents(), std::vector<TClipEvent>({{K::Started, Main, A}, {K::Suspended, Main, A}}));
    EXPECT_TRUE(S.IsPaused(Main));
    EXPECT_EQ(S.NextChangeAt(), -1);
    S.Resume(Main, 9000);
    S.Advance(9100);
    EXPECT_EQ(S.TakeEvents(), std::vector<TClipEvent>({{K::Resumed, Main, A}, {K::Finished, Main, A}, {K::Started, Main, B}}));
    const quint64 C = S.Add(Main, TVoicePriority::Normal, 100, 9100);
    // B is sounding and C is waiting; both are reported as Dropped, in queue order, and neither as
    // Finished.
    S.Purge(Main, 9150);
    EXPECT_EQ(S.TakeEvents(), std::vector<TClipEvent>({{K::Dropped, Main, B}, {K::Dropped, Main, C}}));
    EXPECT_TRUE(S.Empty());
    EXPECT_FALSE(S.Contains(B));
}

TEST(SpeechSchedule, EmptyCallsPassAndTimeNeverRunsBack)
{
    TVoiceSchedule S;
    // With no length the call starts and finishes within Add, without any Advance.
    const quint64 A = S.Add(Main, TVoicePriority::Normal, 0, 100);
    EXPECT_EQ(S.TakeEvents(), std::vector<TClipEvent>({{K::Started, Main, A}, {K::Finished, Main, A}}));
    const quint64 B = S.Add(Main, TVoicePriority::Normal, 100, 200);
    S.Advance(50);  // a clock set back moves nothing
    EXPECT_TRUE(S.IsSpeaking(Main));
    // B was added at 200 and still ends at 300, so the step back to 50 did not lengthen it.
    S.Advance(300);
    EXPECT_FALSE(S.IsSpeaking(Main));
    // A finished call is forgotten at once, even with its events not yet taken.
    EXPECT_FALSE(S.Contains(B));
}
