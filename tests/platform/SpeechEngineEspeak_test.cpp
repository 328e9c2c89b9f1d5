// The program's engine with the clock stopped: requests take their rendered length whether or
// not a sound device is there, and a missing device is reported, not fatal.

#include "platform/SpeechEngineEspeak.h"

#include "kit/tvClock.h"
#include "platform/SpeechMarkup.h"
#include "platform/SpeechSynthesis.h"

#include <QCoreApplication>
#include <QAudioDevice>
#include <QDeadlineTimer>
#include <QMediaDevices>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class SpeechEngineEspeakTest : public ::testing::Test {
protected:
    const TScopedTestClock Clock{QDateTime(QDate(2024, 5, 4), QTime(10, 0))};

    // Waits for work on the engine's thread (rendering, a report), not for time to pass.
    template <typename F>
    static bool WaitForWork(F Done)
    {
        QDeadlineTimer Deadline(10000);
        while (!Done() && !Deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        return Done();
    }
};

} // namespace

TEST_F(SpeechEngineEspeakTest, RequestsTakeTheirLengthAndAMissingDeviceIsReported)
{
    TEspeakSpeechEngine Engine;
    QString Error;
    ASSERT_TRUE(Engine.Open(Error)) << Error.toStdString();
    QMutex Lock;
    QStringList Failures;
    const TScopedSeam Reports(Engine.OutputFailureRoutine, [&](const QString& Reason) {
        QMutexLocker Guard(&Lock);
        Failures.append(Reason);
    });

    ASSERT_TRUE(Engine.Speak(SPEECH_MAIN_VOICE, WrapSpeechRate("Race one is about to start", 0), Error));
    ASSERT_TRUE(Engine.Speak(SPEECH_MAIN_VOICE, WrapSpeechRate("Grid one", 0), Error));
    ASSERT_TRUE(Engine.WaitUntilRendered(10000));
    EXPECT_TRUE(Engine.IsSpeaking(SPEECH_MAIN_VOICE));
    EXPECT_EQ(Engine.WaitingCount(SPEECH_MAIN_VOICE), 1);

    // Half a second in, the first call still sounds; well past both, the voice is done.
    AdvanceClockForTest(500);
    EXPECT_EQ(Engine.WaitingCount(SPEECH_MAIN_VOICE), 1);
    AdvanceClockForTest(30000);
    EXPECT_TRUE(Engine.WaitUntilDone(SPEECH_MAIN_VOICE, 2000));
    EXPECT_EQ(Engine.WaitingCount(SPEECH_MAIN_VOICE), 0);

    if (QMediaDevices::audioOutputs().isEmpty()) {
        ASSERT_TRUE(WaitForWork([&] {
            QMutexLocker Guard(&Lock);
            return Failures.size() >= 2;
        }));
        QMutexLocker Guard(&Lock);
        EXPECT_TRUE(Failures[0].contains("no sound output device")) << Failures[0].toStdString();
    }
}

TEST_F(SpeechEngineEspeakTest, PurgeStopsTheVoiceAndAnUnopenedEngineRefuses)
{
    TEspeakSpeechEngine Closed;
    QString Error;
    EXPECT_FALSE(Closed.Speak(SPEECH_MAIN_VOICE, "hello", Error));
    EXPECT_FALSE(Error.isEmpty());
    EXPECT_FALSE(Closed.IsSpeaking(SPEECH_MAIN_VOICE));

    TEspeakSpeechEngine Engine;
    ASSERT_TRUE(Engine.Open(Error)) << Error.toStdString();
    for (int I = 0; I < 3; ++I)
        ASSERT_TRUE(Engine.Speak(SPEECH_MAIN_VOICE, "call number " + QString::number(I), Error));
    Engine.Purge(SPEECH_MAIN_VOICE);
    EXPECT_FALSE(Engine.IsSpeaking(SPEECH_MAIN_VOICE));
    // Calls still being rendered when purged do not come back.
    ASSERT_TRUE(Engine.WaitUntilRendered(10000));
    EXPECT_FALSE(Engine.IsSpeaking(SPEECH_MAIN_VOICE));
    EXPECT_TRUE(Engine.WaitUntilDone(SPEECH_MAIN_VOICE, 0));
}

// Spoken into no device: the call takes the length its voice gives it, so the chosen voice
// shows in how long the call keeps the voice busy.
TEST_F(SpeechEngineEspeakTest, ACallIsSpokenInTheVoiceChosenWhenItWasMade)
{
    QString German;
    TEspeakSpeechEngine Engine;
    QString Error;
    ASSERT_TRUE(Engine.Open(Error)) << Error.toStdString();
    for (const QString& Line : Engine.VoiceNames())
        if (Line.endsWith(QStringLiteral("(de)")))
            German = SpeechSynthesisVoiceName(Line);
    ASSERT_FALSE(German.isEmpty());

    // Alone, each call: the English one is over well before the German one.
    const auto BusyAfter = [&](const QString& Voice, int Milliseconds) {
        Engine.SetVoiceName(Voice);
        EXPECT_EQ(Engine.VoiceName(), Voice);
        QString Refused;
        EXPECT_TRUE(Engine.Speak(SPEECH_MAIN_VOICE, WrapSpeechRate("Race three, heat two", 0), Refused));
        EXPECT_TRUE(Engine.WaitUntilRendered(10000));
        AdvanceClockForTest(Milliseconds);
        const bool Busy = Engine.IsSpeaking(SPEECH_MAIN_VOICE);
        AdvanceClockForTest(30000);
        EXPECT_TRUE(Engine.WaitUntilDone(SPEECH_MAIN_VOICE, 2000));
        return Busy;
    };
    EXPECT_FALSE(BusyAfter(QString(), 1480));
    EXPECT_TRUE(BusyAfter(German, 1480));
    EXPECT_FALSE(BusyAfter(QStringLiteral("No such voice"), 1480));
}
