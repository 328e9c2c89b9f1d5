/*
 * Turns WAVE files into clips of 16-bit samples held in memory and back, and measures such clips.
 * Loading checks the file's frame, walks its chunks for the format and the sound, and only then
 * converts sample by sample into a new clip, which replaces the caller's at the very end. Saving
 * builds the whole file image in memory before the file is opened. File numbers pass through the
 * little-endian helpers, so the byte order of the machine doesn't matter.
 */
#include "platform/SoundClip.h"
#include "kit/tvTextFile.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// A sound file larger than this is not one of our calls or sirens.
constexpr int MaxChannels = 8;
constexpr int MinSampleRate = 1000;
constexpr int MaxSampleRate = 384000;
constexpr uint16_t FormatPcm = 1;
constexpr uint16_t FormatFloat = 3;
// This tag only says that the real one stands further on in the format chunk; LoadWaveFile swaps
// it for that one before it judges the format.
constexpr uint16_t FormatExtensible = 0xFFFE;

// The bytes are read as unsigned, since a plain char of 0x80 or more may be negative and would
// fill the upper bits with ones. The bytes 44 AC 00 00 give 0xAC44, which is 44100.
uint32_t ReadLe32(const char* P)
{
    const auto* U = reinterpret_cast<const unsigned char*>(P);
    return uint32_t(U[0]) | uint32_t(U[1]) << 8 | uint32_t(U[2]) << 16 | uint32_t(U[3]) << 24;
}

uint16_t ReadLe16(const char* P)
{
    const auto* U = reinterpret_cast<const unsigned char*>(P);
    return uint16_t(U[0] | U[1] << 8);
}

// Lowest byte first, the reverse of ReadLe32: 44100 goes out as 44 AC 00 00.
void AppendLe32(QByteArray& Out, uint32_t Value)
{
    for (int Shift = 0; Shift < 32; Shift += 8)
        Out.append(char((Value >> Shift) & 0xFF));
}

void AppendLe16(QByteArray& Out, uint16_t Value)
{
    Out.append(char(Value & 0xFF));
    Out.append(char(Value >> 8));
}

// Brings one little-endian sample to 16 bits. The caller must have checked the format: a width
// other than 8, 16 or 24 is read as 32 bits, and Float takes four bytes whatever Bits says.
int16_t ToSample16(const char* P, int Bits, bool Float)
{
    const auto* U = reinterpret_cast<const unsigned char*>(P);
    if (Float) {
        float Value;
        const uint32_t Raw = ReadLe32(P);
        std::memcpy(&Value, &Raw, sizeof Value);
        // A NaN would pass through clamp unchanged and has no integer value to round to, so it
        // becomes silence, as infinities do.
        if (!std::isfinite(Value))
            return 0;
        // Scaling by 32767 keeps both ends within 16 bits: 1.0 gives 32767, -1.0 gives -32767, and
        // 0.5 gives 16383.5, rounded to 16384.
        const float Scaled = std::clamp(Value, -1.0f, 1.0f) * 32767.0f;
        return int16_t(std::lround(Scaled));
    }
    switch (Bits) {
    case 8:
        // Samples of 8 bits are unsigned with silence at 128: 128 gives 0, 0 gives -32768 and 255
        // gives 32512.
        return int16_t((int(U[0]) - 128) << 8);
    case 16:
        return int16_t(ReadLe16(P));
    case 24:
        // Only the upper two bytes are kept; the lowest is cut off, not rounded. The 32-bit case
        // drops its two lowest bytes likewise.
        return int16_t(U[1] | U[2] << 8);
    default:
        return int16_t(U[2] | U[3] << 8);
    }
}

} // namespace

// Counts whole frames, one sample for each channel; a rest too short for a frame is left out. Ten
// bytes in stereo make two frames of four bytes.
qint64 TPcmClip::FrameCount() const
{
    if (Channels <= 0)
        return 0;
    return Samples.size() / qint64(sizeof(int16_t) * Channels);
}

// Rounded down to whole milliseconds: 11025 frames at 22050 Hz give 500. The product is formed
// before the division, in 64 bits, so short clips don't come out as 0.
qint64 TPcmClip::LengthMs() const
{
    if (SampleRate <= 0)
        return 0;
    return FrameCount() * 1000 / SampleRate;
}

// The result can be 32768, one more than a 16-bit sample holds, because each sample is widened to
// int before its sign is dropped. An empty clip gives 0.
int TPcmClip::Peak() const
{
    const auto* S = reinterpret_cast<const int16_t*>(Samples.constData());
    const qint64 Count = Samples.size() / qint64(sizeof(int16_t));
    int Result = 0;
    for (qint64 I = 0; I < Count; ++I)
        Result = std::max(Result, std::abs(int(S[I])));
    return Result;
}

double TPcmClip::Rms() const
{
    const auto* S = reinterpret_cast<const int16_t*>(Samples.constData());
    const qint64 Count = Samples.size() / qint64(sizeof(int16_t));
    if (Count == 0)
        return 0.0;
    // Summed in double, since a single square can reach 2^30 and a 32-bit integer would overflow
    // after a few samples.
    double Sum = 0.0;
    for (qint64 I = 0; I < Count; ++I)
        Sum += double(S[I]) * double(S[I]);
    return std::sqrt(Sum / double(Count));
}

// Clip is left untouched when this returns false. A data chunk of length 0 is no error: it gives a
// clip without samples.
bool LoadWaveFile(const QString& FileName, TPcmClip& Clip, QString& Error)
{
    const TBoundedFile File = ReadFileOfKind(FileName, TFileKind::SoundClip);
    if (!File.Read) {
        Error = QStringLiteral("Cannot open sound file %1: %2")
                    .arg(FileName, File.Present ? File.Refused : QStringLiteral("No such file or directory"));
        return false;
    }
    const QByteArray& Bytes = File.Bytes;
    const char* Data = Bytes.constData();
    const qint64 Size = Bytes.size();
    if (Size < 12 || std::memcmp(Data, "RIFF", 4) != 0 || std::memcmp(Data + 8, "WAVE", 4) != 0) {
        Error = QStringLiteral("Sound file %1 is not a WAVE file").arg(FileName);
        return false;
    }

    bool HaveFormat = false;
    uint16_t FormatTag = 0, Channels = 0, Bits = 0, BlockAlign = 0;
    uint32_t SampleRate = 0;
    const char* SoundData = nullptr;
    qint64 SoundBytes = 0;
    qint64 Pos = 12;
    while (Pos + 8 <= Size) {
        const char* Id = Data + Pos;
        // Held in 64 bits, so that a size near 4 GiB in a damaged header moves Pos past the end
        // and ends the loop instead of wrapping round.
        const qint64 ChunkSize = ReadLe32(Data + Pos + 4);
        const qint64 Body = Pos + 8;
        // The part of the chunk that is really in the file; reads below stay within it.
        const qint64 Available = std::min(ChunkSize, Size - Body);
        if (std::memcmp(Id, "fmt ", 4) == 0 && Available >= 16) {
            FormatTag = ReadLe16(Data + Body);
            Channels = ReadLe16(Data + Body + 2);
            SampleRate = ReadLe32(Data + Body + 4);
            BlockAlign = ReadLe16(Data + Body + 12);
            Bits = ReadLe16(Data + Body + 14);
            // The extensible form names the real format in the first two bytes of its GUID.
            if (FormatTag == FormatExtensible && Available >= 26)
                FormatTag = ReadLe16(Data + Body + 24);
            HaveFormat = true;
        } else if (std::memcmp(Id, "data", 4) == 0) {
            // The walk ends at the sound, so a format chunk has to come before it; one that
            // follows is not seen and the file is refused.
            SoundData = Data + Body;
            SoundBytes = Available;
            break;
        }
        // Chunks start at even offsets, so an odd size is followed by a filler byte: a body at 20
        // with 5 bytes puts the next chunk at 26.
        Pos = Body + ChunkSize + (ChunkSize & 1);
    }

    if (!HaveFormat) {
        Error = QStringLiteral("Sound file %1 has no format chunk").arg(FileName);
        return false;
    }
    const bool Float = FormatTag == FormatFloat && Bits == 32;
    const bool Pcm = FormatTag == FormatPcm && (Bits == 8 || Bits == 16 || Bits == 24 || Bits == 32);
    // The block size must match channels and width exactly. This also keeps it above zero for the
    // division below, and makes the sample offsets in the copying loop right.
    if ((!Float && !Pcm) || Channels < 1 || Channels > MaxChannels || SampleRate < MinSampleRate
        || SampleRate > MaxSampleRate || BlockAlign != Channels * (Bits / 8)) {
        Error = QStringLiteral("Sound file %1 has a sample format that cannot be played").arg(FileName);
        return false;
    }
    if (SoundData == nullptr) {
        Error = QStringLiteral("Sound file %1 holds no sound data").arg(FileName);
        return false;
    }

    const int BytesPerSample = Bits / 8;
    // An incomplete last frame is dropped: 10 bytes of 16-bit stereo give two frames, thus four
    // samples.
    const qint64 Frames = SoundBytes / BlockAlign;
    TPcmClip Result;
    Result.SampleRate = int(SampleRate);
    Result.Channels = Channels;
    Result.Samples.resize(Frames * Channels * qint64(sizeof(int16_t)));
    auto* Out = reinterpret_cast<int16_t*>(Result.Samples.data());
    for (qint64 I = 0; I < Frames * Channels; ++I)
        Out[I] = ToSample16(SoundData + I * BytesPerSample, Bits, Float);
    Clip = std::move(Result);
    return true;
}

bool SaveWaveFile(const QString& FileName, const TPcmClip& Clip, QString& Error)
{
    // Taken from the frame count and not from the array's size, so header and samples agree when
    // the clip ends in part of a frame.
    const uint32_t DataBytes = uint32_t(Clip.FrameCount() * Clip.Channels * qint64(sizeof(int16_t)));
    const uint16_t BlockAlign = uint16_t(Clip.Channels * sizeof(int16_t));
    QByteArray Out("RIFF");
    // The 36 bytes are what follows this field besides the samples: 4 for WAVE, 24 for the format
    // chunk, 8 for the head of the data chunk. One second of mono at 22050 Hz has 44100 bytes of
    // samples and gives 44136.
    AppendLe32(Out, 36 + DataBytes);
    Out.append("WAVEfmt ");
    AppendLe32(Out, 16);
    AppendLe16(Out, FormatPcm);
    AppendLe16(Out, uint16_t(Clip.Channels));
    AppendLe32(Out, uint32_t(Clip.SampleRate));
    AppendLe32(Out, uint32_t(Clip.SampleRate) * BlockAlign);
    AppendLe16(Out, BlockAlign);
    AppendLe16(Out, 16);
    Out.append("data");
    AppendLe32(Out, DataBytes);
    const auto* S = reinterpret_cast<const int16_t*>(Clip.Samples.constData());
    for (uint32_t I = 0; I < DataBytes / sizeof(int16_t); ++I)
        AppendLe16(Out, uint16_t(S[I]));
    // Through the door: a FIFO or a device under the name is refused, never waited on.
    const TOpenedFile Opened = OpenFileForWriting(FileName, TWriteOpening::Anew);
    if (!Opened.File) {
        Error = QStringLiteral("Cannot write sound file %1: %2").arg(FileName, Opened.Refused);
        return false;
    }
    // The file buffers what it is given, so an error such as a full disk may show only at the
    // flush.
    if (Opened.File->write(Out) != Out.size() || !Opened.File->flush()) {
        Error = QStringLiteral("Cannot write sound file %1: %2").arg(FileName, Opened.File->errorString());
        return false;
    }
    return true;
}
