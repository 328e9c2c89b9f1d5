// The real synthesis, rendered into memory: no sound device is needed.

#include "platform/SpeechSynthesis.h"

#include "platform/SpeechMarkup.h"

#include <gtest/gtest.h>

namespace {

TPcmClip Render(const QString& Markup)
{
    TPcmClip Clip;
    QString Error;
    EXPECT_TRUE(RenderSpeech(Markup, Clip, Error)) << Error.toStdString();
    return Clip;
}

// Milliseconds of the clip whose samples stand above the noise floor.
qint64 VoicedMs(const TPcmClip& Clip, int Floor = 500)
{
    const auto* S = reinterpret_cast<const int16_t*>(Clip.Samples.constData());
    const qint64 Window = Clip.SampleRate / 100;  // 10 ms
    qint64 Voiced = 0;
    for (qint64 Start = 0; Start + Window <= Clip.FrameCount(); Start += Window) {
        int Peak = 0;
        for (qint64 I = Start; I < Start + Window; ++I)
            Peak = std::max(Peak, std::abs(int(S[I])));
        if (Peak > Floor)
            Voiced += 10;
    }
    return Voiced;
}

} // namespace

TEST(SpeechSynthesis, ACallRendersAudibleSpeechOfPlausibleLength)
{
    QString Error;
    ASSERT_TRUE(SpeechSynthesisStart(Error)) << Error.toStdString();
    const TPcmClip Clip = Render(WrapSpeechPitch(WrapSpeechRate("Car 3, John Smith, 12 laps", 0), 0));
    EXPECT_EQ(Clip.Channels, 1);
    EXPECT_GT(Clip.SampleRate, 8000);
    // About a dozen syllables at the normal rate.
    EXPECT_GT(Clip.LengthMs(), 1000);
    EXPECT_LT(Clip.LengthMs(), 5000);
    EXPECT_GT(Clip.Peak(), 3000);
    EXPECT_GT(Clip.Rms(), 300.0);
    EXPECT_GT(VoicedMs(Clip), Clip.LengthMs() / 3);
    EXPECT_FALSE(SpeechSynthesisVoices().isEmpty());
}

TEST(SpeechSynthesis, VolumeRateAndSilenceShapeTheSound)
{
    const QString Text = "testing one two three four five";
    const TPcmClip Normal = Render(Text);
    const TPcmClip Half = Render(WrapSpeechVolume(Text, 50));
    const TPcmClip Mute = Render(WrapSpeechVolume(Text, 0));
    const TPcmClip Slow = Render(WrapSpeechRate(Text, -10));
    const TPcmClip Fast = Render(WrapSpeechRate(Text, 10));
    const TPcmClip Paused = Render("one two " + SpeechSilenceTag(1000) + " three");
    const TPcmClip Joined = Render("one two three");

    EXPECT_NEAR(Half.Rms(), Normal.Rms() / 2, Normal.Rms() * 0.05);
    EXPECT_EQ(Mute.Peak(), 0);
    EXPECT_NEAR(Mute.LengthMs(), Normal.LengthMs(), 50);
    EXPECT_GT(Slow.LengthMs(), Normal.LengthMs() * 3 / 2);
    EXPECT_LT(Fast.LengthMs(), Normal.LengthMs() * 2 / 3);
    EXPECT_GE(Paused.LengthMs(), Joined.LengthMs() + 900);
}

TEST(SpeechSynthesis, TagsInsideEscapedDataAddNothing)
{
    const QString Name = R"(Al<silence msec="10000"/>)";
    const TPcmClip Escaped = Render("Car 1 " + EscapeSpeechText(Name));
    const TPcmClip Obeyed = Render("Car 1 " + Name);
    EXPECT_GE(Obeyed.LengthMs(), 10000);
    EXPECT_LT(Escaped.LengthMs(), 8000);
    EXPECT_GT(Escaped.Peak(), 3000);
    // Nothing to say renders nothing, not a failure.
    EXPECT_EQ(Render(WrapSpeechRate("", 0)).LengthMs(), 0);
}

TEST(SpeechSynthesis, RateAndPitchMapOntoTheEngine)
{
    EXPECT_EQ(SpeechRateWordsPerMinute(0), 175);
    EXPECT_EQ(SpeechRateWordsPerMinute(-10), 80);   // a third, held at the engine's floor
    EXPECT_EQ(SpeechRateWordsPerMinute(10), 450);   // three times, held at its ceiling
    EXPECT_EQ(SpeechRateWordsPerMinute(5), 303);
    EXPECT_EQ(SpeechRateWordsPerMinute(500), 450);
    EXPECT_EQ(SpeechPitchBase(0), 50);
    EXPECT_EQ(SpeechPitchBase(-10), 0);
    EXPECT_EQ(SpeechPitchBase(10), 100);
    EXPECT_EQ(SpeechPitchBase(-99), 0);
}

TEST(SpeechSynthesis, AChosenVoiceSpeaksAndAnUnknownOneFallsBackToTheDefault)
{
    const QStringList Voices = SpeechSynthesisVoices();
    QString Other;
    for (const QString& Line : Voices)
        if (Line.endsWith(QStringLiteral("(de)")))
            Other = SpeechSynthesisVoiceName(Line);
    ASSERT_FALSE(Other.isEmpty()) << Voices.join(QStringLiteral(", ")).toStdString();

    const QString Text = WrapSpeechRate("Race three, heat two", 0);
    const TPcmClip Default = Render(Text);
    TPcmClip Chosen;
    TPcmClip Unknown;
    QString Error;
    ASSERT_TRUE(RenderSpeech(Text, Chosen, Error, Other)) << Error.toStdString();
    ASSERT_TRUE(RenderSpeech(Text, Unknown, Error, QStringLiteral("No such voice"))) << Error.toStdString();
    // The engine's output varies by a few samples from call to call, so the voices are told
    // apart by length: the German voice says these words quite differently.
    const auto Near = [&](const TPcmClip& Clip) {
        return std::abs(Clip.LengthMs() - Default.LengthMs()) * 20 < Default.LengthMs();
    };
    EXPECT_GT(VoicedMs(Chosen), 300);
    EXPECT_FALSE(Near(Chosen)) << Chosen.LengthMs() << " " << Default.LengthMs();
    EXPECT_TRUE(Near(Unknown)) << Unknown.LengthMs() << " " << Default.LengthMs();
    // The voice holds for its call only: the next call without one is in the default voice.
    EXPECT_TRUE(Near(Render(Text)));
}

TEST(SpeechSynthesis, AVoiceLineGivesItsName)
{
    EXPECT_EQ(SpeechSynthesisVoiceName(QStringLiteral("German (de)")), QStringLiteral("German"));
    EXPECT_EQ(SpeechSynthesisVoiceName(QStringLiteral("English_(America) (en-us)")),
              QStringLiteral("English_(America)"));
    EXPECT_EQ(SpeechSynthesisVoiceName(QStringLiteral("Plain")), QStringLiteral("Plain"));
}
