// How many network decoder frames a second DecodePacket and ExtractAMBrc3Record turn into records.
#include "decoder/BinaryProtocol.h"
#include "decoder/DecoderState.h"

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

void DecodeAndExtract(benchmark::State& State, const QByteArray& Frame)
{
    MainDecoderStartTime = 1551542800000000;
    TCriticalDataType Record;
    for (auto _ : State) {
        const QByteArray Packet = DecodePacket(Frame);
        benchmark::DoNotOptimize(ExtractAMBrc3Record(Packet, Record));
        benchmark::DoNotOptimize(Record.Data);
    }
    State.SetItemsProcessed(State.iterations());
    State.counters["frames/s"] = benchmark::Counter(static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
}

void BM_DecodePassing(benchmark::State& State) { DecodeAndExtract(State, PassingFrame()); }
void BM_DecodeStatus(benchmark::State& State) { DecodeAndExtract(State, StatusFrame()); }

} // namespace

BENCHMARK(BM_DecodePassing);
BENCHMARK(BM_DecodeStatus);
