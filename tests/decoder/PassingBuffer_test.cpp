/*
 * Checks the ring that carries decoder passings from a writer to its readers, and the text input
 * buffer that is consumed from the front. AddToCriticalBuffer fills the entries round and round,
 * while each reader keeps its own TCriticalReadIndex, a running write count that
 * ReadCriticalBuffer moves on. The tests cover the wrap, a pause, independent readers, readers too
 * far behind or ahead, and a writer on another thread.
 */
#include "DecoderTest.h"

#include <QThread>
#include <atomic>

namespace {

// IsPaused returns this to the RacePausedCheck seam. It outlives a test, so the pause test has to
// leave it false.
std::atomic<bool> Paused{false};
bool IsPaused() { return Paused; }

// The address is derived from the sequence, so a reader can check a string field against a number:
// sequence 300 ends in 44.
TCriticalDataType Passing(int32_t Transponder, int32_t Sequence)
{
    TCriticalDataType Record;
    Record.Data = Transponder;
    Record.Sequence = Sequence;
    Record.IPAddress = QString("10.0.0.%1").arg(Sequence % 256);
    return Record;
}

// Fills the ring until the entry written last is Entry.
void AddUntilEntry(uint16_t Entry)
{
    // Adds nothing when the ring already stands at Entry, otherwise goes round to it. Entry must
    // not exceed CRITICAL_BUFFER_SIZE, and no pause may be on, or the loop never ends.
    while (CriticalBufferIndex() != Entry)
        AddToCriticalBuffer(Passing(1, 0));
}

} // namespace

class PassingBufferTest : public TDecoderTest {};

TEST_F(PassingBufferTest, ClearCriticalDataZeroesEveryField)
{
    // The fields checked below start non-zero or non-empty, so one left uncleared shows.
    TCriticalDataType Record = Passing(5, 6);
    Record.Challenge = 7;
    Record.ErrorCode = "CRC Error";
    Record.ErrorDesc = "x";
    Record.Hits = 3;
    ClearCriticalData(Record);
    EXPECT_EQ(Record.Data, 0);
    EXPECT_EQ(Record.Sequence, 0);
    EXPECT_EQ(Record.Hits, 0);
    EXPECT_EQ(Record.Challenge, 0u);
    EXPECT_TRUE(Record.IPAddress.isEmpty() && Record.ErrorCode.isEmpty() && Record.ErrorDesc.isEmpty());
}

TEST_F(PassingBufferTest, ReaderAtTheWriteIndexReadsNothingAndKeepsItsRecord)
{
    // 42 is a marker: a read that finds nothing must leave both the record and the index as they
    // were.
    TCriticalDataType Record = Passing(42, 1);
    const TCriticalReadIndex Before = ReadIndex;
    EXPECT_FALSE(CheckCriticalBuffer(ReadIndex));
    EXPECT_FALSE(ReadCriticalBuffer(ReadIndex, Record));
    EXPECT_EQ(ReadIndex, Before);
    EXPECT_EQ(Record.Data, 42);

    AddToCriticalBuffer(Passing(7, 2));
    EXPECT_TRUE(CheckCriticalBuffer(ReadIndex));
    ASSERT_TRUE(ReadCriticalBuffer(ReadIndex, Record));
    EXPECT_EQ(Record.Data, 7);
    EXPECT_EQ(Record.IPAddress, "10.0.0.2");
    EXPECT_FALSE(CheckCriticalBuffer(ReadIndex));
}

TEST_F(PassingBufferTest, WrapsFromEntry10000ToEntry1)
{
    AddUntilEntry(CRITICAL_BUFFER_SIZE - 1);
    // Taken with one entry left before the wrap. The reader's count simply runs on while the entry
    // number falls back to 1, so it needs no wrap of its own.
    TCriticalReadIndex Reader = CriticalBufferWriteCount();
    AddToCriticalBuffer(Passing(100, 1));
    EXPECT_EQ(CriticalBufferIndex(), CRITICAL_BUFFER_SIZE);
    AddToCriticalBuffer(Passing(200, 2));
    EXPECT_EQ(CriticalBufferIndex(), 1);

    TCriticalDataType Record;
    ASSERT_TRUE(ReadCriticalBuffer(Reader, Record));
    EXPECT_EQ(Record.Data, 100);
    ASSERT_TRUE(ReadCriticalBuffer(Reader, Record));
    EXPECT_EQ(Record.Data, 200);
    EXPECT_FALSE(CheckCriticalBuffer(Reader));
}

TEST_F(PassingBufferTest, RecordAddedDuringAPauseNeverReachesTheRing)
{
    const TScopedSeam Pause(RacePausedCheck, IsPaused);
    Paused = true;
    const uint16_t Entry = CriticalBufferIndex();
    AddToCriticalBuffer(Passing(9, 1));
    EXPECT_EQ(CriticalBufferIndex(), Entry);
    EXPECT_TRUE(NewRecords().isEmpty());

    // Passings of the pause are lost, not queued.
    Paused = false;
    // Only this record may turn up, which proves 9 was dropped and not held back.
    AddToCriticalBuffer(Passing(10, 2));
    const auto Records = NewRecords();
    ASSERT_EQ(Records.size(), 1);
    EXPECT_EQ(Records[0].Data, 10);
}

TEST_F(PassingBufferTest, TwoReadersFromOneIndexReadTheSameRecords)
{
    // The reads are interleaved to show that one reader neither moves the other nor uses up its
    // records.
    TCriticalReadIndex First = ReadIndex, Second = ReadIndex;
    for (int i = 1; i <= 3; ++i)
        AddToCriticalBuffer(Passing(i, i));
    TCriticalDataType Record;
    ASSERT_TRUE(ReadCriticalBuffer(First, Record));
    EXPECT_EQ(Record.Data, 1);
    ASSERT_TRUE(ReadCriticalBuffer(First, Record));
    EXPECT_EQ(Record.Data, 2);
    ASSERT_TRUE(ReadCriticalBuffer(Second, Record));
    EXPECT_EQ(Record.Data, 1);
    ASSERT_TRUE(ReadCriticalBuffer(First, Record));
    EXPECT_EQ(Record.Data, 3);
    ASSERT_TRUE(ReadCriticalBuffer(Second, Record));
    EXPECT_EQ(Record.Data, 2);
}

// A reader a whole ring behind notices: it used to see nothing (its index equal to the writer's)
// or silently read overwritten records.
TEST_F(PassingBufferTest, ReaderLappedByTheWriterResumesAtTheOldestRecordHeld)
{
    // Behind records are written after the reader's index is taken, and FirstRead is Behind -
    // CRITICAL_BUFFER_SIZE + 1. With 10000 entries, 10005 behind loses 1 to 5 and resumes at 6;
    // exactly 10000 behind loses nothing.
    struct TCase {
        int Behind;
        int FirstRead;
    };
    for (const TCase Case : {TCase{CRITICAL_BUFFER_SIZE, 1}, TCase{CRITICAL_BUFFER_SIZE + 5, 6},
                             TCase{3 * CRITICAL_BUFFER_SIZE, 2 * CRITICAL_BUFFER_SIZE + 1}}) {
        TCriticalReadIndex Reader = CriticalBufferWriteCount();
        for (int i = 1; i <= Case.Behind; ++i)
            AddToCriticalBuffer(Passing(i, i));
        EXPECT_TRUE(CheckCriticalBuffer(Reader)) << Case.Behind;
        TCriticalDataType Record;
        ASSERT_TRUE(ReadCriticalBuffer(Reader, Record));
        EXPECT_EQ(Record.Data, Case.FirstRead) << Case.Behind;
        // Starts at 1 for the record read above, so the total must come to one full ring.
        int Read = 1;
        int Last = Record.Data;
        while (ReadCriticalBuffer(Reader, Record)) {
            EXPECT_EQ(Record.Data, Last + 1);
            Last = Record.Data;
            ++Read;
        }
        EXPECT_EQ(Read, CRITICAL_BUFFER_SIZE);
        EXPECT_EQ(Last, Case.Behind);
    }
}

TEST_F(PassingBufferTest, ReaderAheadOfTheWriterWaitsForTheNextRecord)
{
    // The failed read pulls the index back to the write count; left 50 ahead, the reader would
    // miss the next records.
    TCriticalReadIndex Reader = CriticalBufferWriteCount() + 50;
    TCriticalDataType Record;
    EXPECT_FALSE(ReadCriticalBuffer(Reader, Record));
    EXPECT_EQ(Reader, CriticalBufferWriteCount());
    AddToCriticalBuffer(Passing(77, 1));
    ASSERT_TRUE(ReadCriticalBuffer(Reader, Record));
    EXPECT_EQ(Record.Data, 77);
}

// The reader thread writes while the main thread reads: every record arrives once, in order.
TEST_F(PassingBufferTest, ReaderKeepsUpWithAWriterThread)
{
    // More than one ring of records, so the entries are reused while both threads run.
    constexpr int Count = 30000;
    std::atomic<bool> Done{false};
    // The writer's view of how far the main thread has read. ReadIndex itself is not touched by
    // the writer, which waits once it is more than half a ring ahead; lapping the reader would
    // lose records and break the count.
    std::atomic<TCriticalReadIndex> Progress{ReadIndex};
    QThread* Writer = QThread::create([&] {
        for (int i = 1; i <= Count; ++i) {
            AddToCriticalBuffer(Passing(i, i));
            // Stay within one ring of the reader.
            while (CriticalBufferWriteCount() - Progress > CRITICAL_BUFFER_SIZE / 2)
                QThread::yieldCurrentThread();
        }
        Done = true;
    });
    Writer->start();
    int Expected = 1;
    TCriticalDataType Record;
    while (Expected <= Count) {
        if (CheckCriticalBuffer(ReadIndex) && ReadCriticalBuffer(ReadIndex, Record)) {
            ASSERT_EQ(Record.Data, Expected);
            ASSERT_EQ(Record.IPAddress, QString("10.0.0.%1").arg(Expected % 256));
            ++Expected;
            // Published only after the record has been read and checked, since this is what lets a
            // waiting writer go on.
            Progress = ReadIndex;
        } else
            QThread::yieldCurrentThread();
    }
    // The thread must have finished before its QThread is deleted, and it uses Done and Progress
    // by reference.
    Writer->wait();
    delete Writer;
    EXPECT_TRUE(Done);
}

TEST_F(PassingBufferTest, TransponderInputIsConsumedFromTheFrontOnly)
{
    AppendTransponderInput("abc");
    AppendTransponderInput("def");
    DeleteTransponderInput(2);
    EXPECT_EQ(CopyTransponderInput(), QByteArray("cdef"));
    // Asking for more than the four bytes left just empties the buffer.
    DeleteTransponderInput(100);
    EXPECT_TRUE(CopyTransponderInput().isEmpty());
}
