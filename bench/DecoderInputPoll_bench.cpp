// What one poll of the decoder reader costs while the input holds a long text that never ends a
// record, for each protocol: the poll runs every few milliseconds, so its cost must not grow with
// the garbage. Each round appends a serial read's worth of garbage and polls once.
#include "decoder/BinaryProtocol.h"
#include "decoder/PassingBuffer.h"
#include "decoder/SerialProtocols.h"

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype ReadSize = 64;

// Text with none of the bytes that start or end a record of any protocol.
QByteArray Garbage(qsizetype Size)
{
    QByteArray Text(Size, 'x');
    for (qsizetype i = 0; i < Size; ++i)
        Text[i] = static_cast<char>('a' + i % 26);
    return Text;
}

template <typename TRules>
void PollWithGarbage(benchmark::State& State, const QByteArray& Opening, TRules Rules)
{
    EmptyTransponderInput();
    AppendTransponderInput(Opening + Garbage(State.range(0)));
    const QByteArray Read = Garbage(ReadSize);
    TCriticalDataType Record;
    for (auto _ : State) {
        AppendTransponderInput(Read);
        benchmark::DoNotOptimize(Rules(Record));
    }
    EmptyTransponderInput();
}

// A frame start byte that no end byte follows.
void BM_BinaryPollWithGarbage(benchmark::State& State)
{
    PollWithGarbage(State, QByteArray(1, static_cast<char>(PACKET_START)), ApplyBinaryRules);
}

// A passing record that never gets its CR LF.
void BM_AMBrcPollWithGarbage(benchmark::State& State)
{
    PollWithGarbage(State, QByteArray(1, AMBRC_SOH) + "@\t12\t", ApplyAMBrcRules);
}

// Text without any "@".
void BM_AMBSerialPollWithGarbage(benchmark::State& State) { PollWithGarbage(State, QByteArray(), ApplyAMBSerialRules); }

} // namespace

BENCHMARK(BM_BinaryPollWithGarbage)->Arg(4 << 10)->Arg(64 << 10)->Arg(2 << 20);
BENCHMARK(BM_AMBrcPollWithGarbage)->Arg(4 << 10)->Arg(64 << 10)->Arg(2 << 20);
BENCHMARK(BM_AMBSerialPollWithGarbage)->Arg(4 << 10)->Arg(64 << 10)->Arg(2 << 20);
