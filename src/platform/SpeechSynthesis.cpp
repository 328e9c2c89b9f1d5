/*
 * Renders the markup of a call into 16-bit mono samples with espeak-ng. The library has one state
 * for the whole process, so the functions that use it take one mutex and go through StartLocked
 * first. RenderSpeech sets rate and pitch for each parsed segment, the callback appends the
 * samples to the clip, and the volume is applied to them afterwards.
 */
#include "platform/SpeechSynthesis.h"

#include "platform/SpeechMarkup.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace {

constexpr int NormalWordsPerMinute = 175;
constexpr int MinWordsPerMinute = 80;
constexpr int MaxWordsPerMinute = 450;
constexpr int NormalPitch = 50;
constexpr int PitchStep = 5;
// espeak-ng's own volume; our volume scales the samples, so both ends stay exact.
constexpr int EngineVolume = 100;
const char* const DefaultVoice = "en";

// The start is tried once. Tried and Error keep a failure, so later calls report the same reason
// without asking the library again.
struct TSynthesisState {
    std::mutex Lock;
    bool Tried = false;
    bool Started = false;
    QString Error;
    int SampleRate = 0;
};

TSynthesisState& SpeechSynthesisState()
{
    static TSynthesisState Instance;
    return Instance;
}

// Count is in samples, not bytes. The library also calls with a null Wave when a text is finished,
// which adds nothing; returning 0 tells it to go on.
int CollectSamples(short* Wave, int Count, espeak_EVENT* Events)
{
    if (Wave == nullptr || Count <= 0 || Events == nullptr)
        return 0;
    auto* Target = static_cast<QByteArray*>(Events->user_data);
    if (Target != nullptr)
        Target->append(reinterpret_cast<const char*>(Wave), qsizetype(Count) * qsizetype(sizeof(short)));
    return 0;
}

bool StartLocked(TSynthesisState& S)
{
    if (S.Tried)
        return S.Started;
    S.Tried = true;
    // Without DONT_EXIT a missing data folder ends the whole program inside the library.
    const int Rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    // On success the call returns the sample rate, on failure a negative number.
    if (Rate <= 0) {
        S.Error = QStringLiteral("espeak-ng could not be started (its voice data may be missing)");
        return false;
    }
    espeak_SetSynthCallback(CollectSamples);
    espeak_SetVoiceByName(DefaultVoice);
    S.SampleRate = Rate;
    S.Started = true;
    return true;
}

// From is the byte offset where the segment begins, so earlier segments are not scaled a second
// time. The product is formed as an int to avoid overflow: a sample of -1000 at volume 80 becomes
// -800.
void ScaleSamples(QByteArray& Samples, qsizetype From, int Volume)
{
    if (Volume >= SpeechVolumeMax)
        return;
    auto* S = reinterpret_cast<int16_t*>(Samples.data());
    const qsizetype Count = Samples.size() / qsizetype(sizeof(int16_t));
    for (qsizetype I = From / qsizetype(sizeof(int16_t)); I < Count; ++I)
        S[I] = int16_t(int(S[I]) * Volume / SpeechVolumeMax);
}

} // namespace

int SpeechRateWordsPerMinute(int Rate)
{
    // Each step of the markup rate multiplies the speed by the tenth root of 3.
    const double Factor = std::pow(3.0, std::clamp(Rate, -SpeechRateLimit, SpeechRateLimit) / 10.0);
    // Rate 0 gives 175 words a minute and 5 gives 303. The ends are cut: 10 would give 525 and
    // becomes 450, -10 would give 58 and becomes 80.
    return std::clamp(int(std::lround(NormalWordsPerMinute * Factor)), MinWordsPerMinute, MaxWordsPerMinute);
}

int SpeechPitchBase(int Pitch)
{
    // Ten steps of 5 around 50 fill the range 0 to 100; pitch 4 gives 70.
    return std::clamp(NormalPitch + PitchStep * std::clamp(Pitch, -SpeechPitchLimit, SpeechPitchLimit), 0, 100);
}

bool SpeechSynthesisStart(QString& Error)
{
    TSynthesisState& S = SpeechSynthesisState();
    std::lock_guard<std::mutex> Guard(S.Lock);
    if (!StartLocked(S)) {
        Error = S.Error;
        return false;
    }
    return true;
}

bool RenderSpeech(const QString& Markup, TPcmClip& Clip, QString& Error, const QString& VoiceName)
{
    TSynthesisState& S = SpeechSynthesisState();
    std::lock_guard<std::mutex> Guard(S.Lock);
    if (!StartLocked(S)) {
        Error = S.Error;
        return false;
    }
    // The voice is chosen anew for each call, since the library keeps the one set by the call
    // before. An empty or unknown name falls back to the default voice.
    if (VoiceName.trimmed().isEmpty()
        || espeak_SetVoiceByName(VoiceName.trimmed().toUtf8().constData()) != EE_OK)
        espeak_SetVoiceByName(DefaultVoice);
    TPcmClip Result;
    Result.SampleRate = S.SampleRate;
    Result.Channels = 1;
    for (const TSpeechSegment& Segment : ParseSpeechMarkup(Markup)) {
        if (Segment.Text.isEmpty()) {
            // Multiplied before dividing to keep the precision: at 22050 Hz, 500 ms are 11025
            // frames.
            const qsizetype Frames = qsizetype(S.SampleRate) * Segment.SilenceMs / 1000;
            Result.Samples.append(QByteArray(Frames * qsizetype(sizeof(int16_t)), '\0'));
            continue;
        }
        espeak_SetParameter(espeakRATE, SpeechRateWordsPerMinute(Segment.Rate), 0);
        espeak_SetParameter(espeakPITCH, SpeechPitchBase(Segment.Pitch), 0);
        espeak_SetParameter(espeakVOLUME, EngineVolume, 0);
        const QByteArray Utf8 = Segment.Text.toUtf8();
        const qsizetype Before = Result.Samples.size();
        // The size counts the closing zero byte. The last argument comes back to CollectSamples as
        // user_data, so Result must stay in place until espeak_Synchronize returns.
        const espeak_ERROR Status = espeak_Synth(Utf8.constData(), size_t(Utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                                 espeakCHARS_UTF8, nullptr, &Result.Samples);
        if (Status != EE_OK) {
            Error = QStringLiteral("espeak-ng could not render the text (error %1)").arg(int(Status));
            return false;
        }
        espeak_Synchronize();
        ScaleSamples(Result.Samples, Before, Segment.Volume);
    }
    // Clip is replaced only here, so a failed call leaves it untouched and drops the segments
    // already rendered.
    Clip = std::move(Result);
    return true;
}

QStringList SpeechSynthesisVoices()
{
    TSynthesisState& S = SpeechSynthesisState();
    std::lock_guard<std::mutex> Guard(S.Lock);
    QStringList Result;
    if (!StartLocked(S))
        return Result;
    // The list belongs to the library and ends with a null pointer; names are copied into strings
    // while the lock is held.
    const espeak_VOICE** Voices = espeak_ListVoices(nullptr);
    for (int I = 0; Voices != nullptr && Voices[I] != nullptr; ++I) {
        const espeak_VOICE* Voice = Voices[I];
        // The languages field starts with a priority byte before the first language name.
        const QString Language = Voice->languages != nullptr && Voice->languages[0] != 0
                                     ? QString::fromUtf8(Voice->languages + 1)
                                     : QString();
        const QString Name = QString::fromUtf8(Voice->name != nullptr ? Voice->name : "");
        Result.append(Language.isEmpty() ? Name : QStringLiteral("%1 (%2)").arg(Name, Language));
    }
    return Result;
}

QString SpeechSynthesisVoiceName(const QString& Line)
{
    const QString Text = Line.trimmed();
    // The last bracket is the language added by SpeechSynthesisVoices, so "English (America)
    // (en-us)" gives "English (America)". A line without brackets comes back whole.
    const qsizetype Open = Text.lastIndexOf(QStringLiteral(" ("));
    return Text.endsWith(u')') && Open > 0 ? Text.left(Open) : Text;
}
