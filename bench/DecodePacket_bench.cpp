// How many network decoder frames a second DecodePacket and ExtractAMBrc3Record turn into records,
// with the trace log off as at a meeting where nobody traces. The hot path must build no log text
// and allocate nothing per frame beyond the record; the aim is 3 million frames a second on one
// core. The frames captured from real decoders are run too when the shared fixtures are present,
// their passings apart from their status records.
#include "decoder/BinaryProtocol.h"
#include "decoder/DecoderState.h"
#include "kit/tvLog.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <benchmark/benchmark.h>

namespace {

QByteArray Field(uint8_t Tag, int Width, uint64_t Value)
{
    return QByteArray(1, static_cast<char>(Tag)) + QByteArray(1, static_cast<char>(Width)) + NumberToBytesLE(Width, Value);
}

// A passing as real decoders send it, with a value that needs escaping.
QByteArray PassingFrame()
{
    QByteArray Packet = QByteArray::fromHex("8E02330000000000") + NumberToBytesLE(2, RECORD_PASSING);
    Packet += Field(0x01, 4, 0x0002688E) + Field(0x03, 4, 5691251) + Field(0x04, 8, 1551542808933000)
              + Field(0x05, 2, 178) + Field(0x06, 2, 52) + Field(0x08, 2, 0) + Field(0x81, 4, 0x00041813);
    Packet += static_cast<char>(PACKET_END);
    return EncodePacket(Packet);
}

QByteArray StatusFrame()
{
    QByteArray Packet = QByteArray::fromHex("8E021F0000000000") + NumberToBytesLE(2, RECORD_STATUS);
    Packet += Field(0x01, 2, 39) + Field(0x07, 2, 22) + Field(0x0C, 1, 0x76) + Field(0x06, 1, 0) + Field(0x81, 4, 0x00041813);
    Packet += static_cast<char>(PACKET_END);
    return EncodePacket(Packet);
}

// The folder of the frames captured from real decoders.
QString CapturedFolder() { return QStringLiteral(TARVEX_SHARED_FIXTURES "/decoder-p3"); }

// The captured frames, one a line in hexadecimal, in two lists: the passings and the status
// records (and whatever else the decoders sent) apart, since a meeting's load is mostly the one
// and its decoders' chatter the other.
struct TCapturedFrames {
    QList<QByteArray> Passings;
    QList<QByteArray> Others;
};

TCapturedFrames ReadCapturedFrames()
{
    TCapturedFrames Frames;
    for (const char* Name : {"amb.out", "amb-short.out"}) {
        QFile File(QDir(CapturedFolder()).filePath(QString::fromLatin1(Name)));
        if (!File.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& Line : File.readAll().split('\n')) {
            if (Line.trimmed().isEmpty())
                continue;
            const QByteArray Frame = QByteArray::fromHex(Line.trimmed());
            QByteArray Packet;
            DecodePacketInto(Frame, Packet);
            (PacketRecordType(Packet) == RECORD_PASSING ? Frames.Passings : Frames.Others).append(Frame);
        }
    }
    return Frames;
}

void DecodeAndExtract(benchmark::State& State, const QList<QByteArray>& Frames)
{
    LoggingActive = false;
    MainDecoderStartTime = 1551542800000000;
    TCriticalDataType Record;
    QByteArray Packet;
    qsizetype Next = 0;
    for (auto _ : State) {
        DecodePacketInto(Frames[Next], Packet);
        benchmark::DoNotOptimize(ExtractAMBrc3Record(Packet, Record));
        benchmark::DoNotOptimize(Record.Data);
        if (++Next == Frames.size())
            Next = 0;
    }
    State.SetItemsProcessed(State.iterations());
    State.counters["frames/s"] = benchmark::Counter(static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
    State.counters["frames"] = static_cast<double>(Frames.size());
}

void BM_DecodePassing(benchmark::State& State) { DecodeAndExtract(State, {PassingFrame()}); }
void BM_DecodeStatus(benchmark::State& State) { DecodeAndExtract(State, {StatusFrame()}); }

// The captured frames are benchmarked where they are found; elsewhere the program says it left
// them out, rather than passing over them in silence.
bool RegisterCapturedFrames()
{
    static const TCapturedFrames Frames = ReadCapturedFrames();
    if (Frames.Passings.isEmpty() && Frames.Others.isEmpty()) {
        std::fprintf(stderr, "DecodePacket_bench: no captured frames in %s: their benchmarks are left out\n",
                     qPrintable(CapturedFolder()));
        return false;
    }
    if (!Frames.Passings.isEmpty())
        benchmark::RegisterBenchmark("BM_DecodeCapturedPassings", [](benchmark::State& State) { DecodeAndExtract(State, Frames.Passings); });
    if (!Frames.Others.isEmpty())
        benchmark::RegisterBenchmark("BM_DecodeCapturedStatusAndOthers",
                                     [](benchmark::State& State) { DecodeAndExtract(State, Frames.Others); });
    return true;
}
[[maybe_unused]] const bool CapturedFramesRegistered = RegisterCapturedFrames();

} // namespace

BENCHMARK(BM_DecodePassing);
BENCHMARK(BM_DecodeStatus);
