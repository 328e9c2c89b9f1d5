/*
 * Builds small RIFF/WAVE files byte by byte, writes them into the fixture's temporary area and
 * loads them through LoadWaveFile. The helpers nest: Format makes the body of a format chunk,
 * Chunk frames a body, and Riff wraps the finished chunks. The tests then compare the samples, the
 * error text, or a clip saved and loaded again.
 */
#include "platform/SoundClip.h"

#include "support/TestSupport.h"

#include <cstdint>
#include <cstring>

namespace {

// Shifts the bytes out lowest first, so the files are the same on a host of either byte order:
// 0x12340000 becomes 00 00 34 12.
QByteArray Le32(uint32_t V)
{
    QByteArray B;
    for (int S = 0; S < 32; S += 8)
        B.append(char((V >> S) & 0xFF));
    return B;
}

QByteArray Le16(uint16_t V) { return Le32(V).left(2); }

// The size field counts the body without its pad byte: "abc" is written with size 3 but takes 12
// bytes in all. Id must have four characters, hence the blank in "fmt ".
QByteArray Chunk(const char* Id, const QByteArray& Body)
{
    QByteArray B(Id, 4);
    B += Le32(uint32_t(Body.size())) + Body;
    if (Body.size() % 2 != 0)
        B.append('\0');
    return B;
}

// Align is the bytes of one frame, so 16-bit stereo at 8000 Hz gives 4 and a byte rate of 32000.
QByteArray Format(uint16_t Tag, uint16_t Channels, uint32_t Rate, uint16_t Bits)
{
    const uint16_t Align = uint16_t(Channels * Bits / 8);
    return Le16(Tag) + Le16(Channels) + Le32(Rate) + Le32(Rate * Align) + Le16(Align) + Le16(Bits);
}

// The 4 counts the "WAVE" word; "RIFF" and the size field itself stay outside the size.
QByteArray Riff(const QByteArray& Chunks) { return "RIFF" + Le32(uint32_t(4 + Chunks.size())) + "WAVE" + Chunks; }

std::vector<int16_t> SamplesOf(const TPcmClip& Clip)
{
    std::vector<int16_t> Result(size_t(Clip.Samples.size()) / 2);
    std::memcpy(Result.data(), Clip.Samples.constData(), Result.size() * 2);
    return Result;
}

class SoundClipTest : public TTempAreaTest {};

} // namespace

TEST_F(SoundClipTest, SampleFormatsBecomeSixteenBits)
{
    const float Half = 0.5f;
    uint32_t HalfBits;
    // Copies the bit pattern of the float, as a cast to uint32_t would convert 0.5 to 0.
    std::memcpy(&HalfBits, &Half, 4);
    struct TCase {
        const char* Name;
        QByteArray Fmt;
        QByteArray Data;
        int Channels;
        std::vector<int16_t> Expected;
    };
    // Eight-bit samples are unsigned around 0x80, so 0xFF is 127 steps up and 0x00 is 128 down,
    // each step worth 256. Wider integers keep their top 16 bits: the 24-bit 0x123400 gives
    // 0x1234. Float 0.5 gives half of 32768.
    const TCase Cases[] = {
        {"8-bit", Format(1, 1, 8000, 8), QByteArray("\x80\xFF\x00", 3), 1, {0, 127 << 8, -32768}},
        {"16-bit stereo", Format(1, 2, 8000, 16), Le16(1000) + Le16(uint16_t(-1000)), 2, {1000, -1000}},
        {"24-bit", Format(1, 1, 8000, 24), QByteArray("\x00\x34\x12", 3), 1, {0x1234}},
        {"32-bit", Format(1, 1, 8000, 32), Le32(0x12340000u), 1, {0x1234}},
        {"float", Format(3, 1, 8000, 32), Le32(HalfBits), 1, {16384}},
        // The extensible form, naming PCM in the first bytes of its sub-format.
        {"extensible", Format(0xFFFE, 1, 8000, 16) + Le16(22) + Le16(16) + Le32(4) + Le16(1) + QByteArray(14, '\0'),
         Le16(7), 1, {7}},
    };
    for (const TCase& Case : Cases) {
        // An unknown chunk before the data is skipped, odd sizes padded.
        WriteFileBytes(Path("a.wav"), Riff(Chunk("fmt ", Case.Fmt) + Chunk("LIST", "abc") + Chunk("data", Case.Data)));
        TPcmClip Clip;
        QString Error;
        ASSERT_TRUE(LoadWaveFile(Path("a.wav"), Clip, Error)) << Case.Name << ": " << Error.toStdString();
        EXPECT_EQ(Clip.Channels, Case.Channels) << Case.Name;
        EXPECT_EQ(Clip.SampleRate, 8000) << Case.Name;
        EXPECT_EQ(SamplesOf(Clip), Case.Expected) << Case.Name;
    }
}

TEST_F(SoundClipTest, DamagedFilesGiveAClearReason)
{
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        const char* Reason;
    };
    // In the huge chunk the body starts at offset 20, and 20 + 0xFFFFFFF0 wraps to 4 in 32 bits,
    // so an end computed that way would look valid. Its reason is the missing data, not the
    // format, whose 16 bytes are all there.
    const TCase Cases[] = {
        {"text", "hello, this is not a sound", "not a WAVE file"},
        {"empty", "", "not a WAVE file"},
        {"no format", Riff(Chunk("data", Le16(1))), "no format chunk"},
        {"ADPCM", Riff(Chunk("fmt ", Format(2, 1, 8000, 4)) + Chunk("data", Le16(1))), "cannot be played"},
        {"no channels", Riff(Chunk("fmt ", Format(1, 0, 8000, 16)) + Chunk("data", Le16(1))), "cannot be played"},
        {"silly rate", Riff(Chunk("fmt ", Format(1, 1, 5, 16)) + Chunk("data", Le16(1))), "cannot be played"},
        {"no data", Riff(Chunk("fmt ", Format(1, 1, 8000, 16))), "no sound data"},
        // A chunk size running past the end of the file must not read past it.
        {"huge chunk", Riff(QByteArray("fmt ") + Le32(0xFFFFFFF0u) + Format(1, 1, 8000, 16)), "no sound data"},
    };
    for (const TCase& Case : Cases) {
        WriteFileBytes(Path("bad.wav"), Case.Bytes);
        TPcmClip Clip;
        // A marker, to show below that a failed load leaves the caller's samples as they were.
        Clip.Samples = "kept";
        QString Error;
        EXPECT_FALSE(LoadWaveFile(Path("bad.wav"), Clip, Error)) << Case.Name;
        EXPECT_TRUE(Error.contains(Case.Reason)) << Case.Name << ": " << Error.toStdString();
        EXPECT_EQ(Clip.Samples, QByteArray("kept")) << Case.Name;
    }
    TPcmClip Clip;
    QString Error;
    EXPECT_FALSE(LoadWaveFile(Path("missing.wav"), Clip, Error));
    EXPECT_TRUE(Error.contains("Cannot open")) << Error.toStdString();
}

TEST_F(SoundClipTest, CutShortDataGivesItsWholeFramesAndSavedClipsReadBack)
{
    // The data chunk is put together by hand because Chunk would write the true size. It claims
    // 1000 bytes but holds 6: one stereo frame of 4 bytes and half of another, so the 7 is
    // dropped.
    QByteArray Cut = Riff(Chunk("fmt ", Format(1, 2, 8000, 16)) + QByteArray("data") + Le32(1000) + Le16(5) + Le16(6) + Le16(7));
    WriteFileBytes(Path("cut.wav"), Cut);
    TPcmClip Clip;
    QString Error;
    ASSERT_TRUE(LoadWaveFile(Path("cut.wav"), Clip, Error)) << Error.toStdString();
    EXPECT_EQ(SamplesOf(Clip), std::vector<int16_t>({5, 6}));

    TPcmClip Tone;
    Tone.SampleRate = 16000;
    // 8000 bytes are 4000 samples, a quarter of a second at 16000 Hz in one channel.
    Tone.Samples.resize(16000 * 2 / 4);  // 250 ms
    auto* S = reinterpret_cast<int16_t*>(Tone.Samples.data());
    for (int I = 0; I < 4000; ++I)
        S[I] = int16_t(I % 2 == 0 ? 12000 : -12000);
    ASSERT_TRUE(SaveWaveFile(Path("tone.wav"), Tone, Error));
    TPcmClip Back;
    ASSERT_TRUE(LoadWaveFile(Path("tone.wav"), Back, Error)) << Error.toStdString();
    EXPECT_EQ(Back.Samples, Tone.Samples);
    EXPECT_EQ(Back.LengthMs(), 250);
    // Each sample is 12000 away from zero, so peak and RMS agree.
    EXPECT_EQ(Back.Peak(), 12000);
    EXPECT_NEAR(Back.Rms(), 12000.0, 0.5);
}
