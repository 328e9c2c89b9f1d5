// What one poll of the decoder reader costs while the input holds a long text that never ends a
// record, for each protocol: the poll runs every few milliseconds, so its cost must not grow with
// the garbage. Each round appends a serial read's worth of garbage to an input of about the size
// given and polls once.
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

// Every RoundsPerInput rounds the input starts again at the size asked for (below the input's
// bound, which would cut it), so each poll meets about that size, not a buffer the rounds before
// filled up; between the new starts the reads pile up as they do at the track.
constexpr int RoundsPerInput = 16;

template <typename TRules>
void PollWithGarbage(benchmark::State& State, const QByteArray& Opening, TRules Rules)
{
    const QByteArray Start = Opening + Garbage(State.range(0) - Opening.size());
    const QByteArray Read = Garbage(ReadSize);
    TCriticalDataType Record;
    int Round = 0;
    for (auto _ : State) {
        if (Round++ % RoundsPerInput == 0) {
            State.PauseTiming();
            EmptyTransponderInput();
            {
                // Room for the reads, so that appending them copies nothing.
                QByteArray Input;
                Input.reserve(Start.size() + (RoundsPerInput + 1) * ReadSize);
                Input.append(Start);
                AppendTransponderInput(Input);
            }
            State.ResumeTiming();
        }
        AppendTransponderInput(Read);
        benchmark::DoNotOptimize(Rules(Record));
    }
    EmptyTransponderInput();
    State.counters["input bytes"] = static_cast<double>(Start.size());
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

// Sizes up to the rounds' reads short of the input's bound.
constexpr int64_t LargestInput = TRANSPONDER_INPUT_LIMIT - (RoundsPerInput + 1) * ReadSize;
BENCHMARK(BM_BinaryPollWithGarbage)->Arg(1 << 10)->Arg(8 << 10)->Arg(LargestInput);
BENCHMARK(BM_AMBrcPollWithGarbage)->Arg(1 << 10)->Arg(8 << 10)->Arg(LargestInput);
BENCHMARK(BM_AMBSerialPollWithGarbage)->Arg(1 << 10)->Arg(8 << 10)->Arg(LargestInput);
