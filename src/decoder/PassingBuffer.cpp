/*
 * Keeps two stores that threads share under one mutex: the ring of decoded records and the raw
 * decoder bytes still waiting to be cut into records. Bytes are appended at the back, copied out
 * for parsing and removed from the front; the finished records go into the ring. Readers keep
 * their own position as a running count of records written, so reading takes nothing away from
 * other readers. The ring never waits for a slow reader but overwrites its oldest entry.
 */
#include "decoder/PassingBuffer.h"

#include "kit/tvLog.h"

#include <algorithm>
#include <utility>
#include <vector>

QMutex CriticalBufferLock;
std::atomic<bool> CriticalBufferLockActive{false};
TSeam<TRacePausedCheck> RacePausedCheck;

namespace {

// Entry 0 is never used so that positions match the ring's 1-based numbering.
std::vector<TCriticalDataType> CriticalBuffer(CRITICAL_BUFFER_SIZE + 1);
// Only grows, even when the ring is emptied; the readers' positions are compared with it.
TCriticalReadIndex WriteCount = 0;
QByteArray TransponderInput;
// Counts the times bytes left the front of TransponderInput.
uint64_t TransponderInputFrontMoves = 0;
// Set while input is being dropped at the limit, so that the log tells of it once.
bool TransponderInputOverflowing = false;

// Maps a running count to its entry from 1 to 10000: count 10000 gives entry 10000, count 10001
// gives entry 1 again, and 0 means nothing has been written yet.
uint16_t EntryOf(TCriticalReadIndex Count)
{
    return Count <= 0 ? 0 : static_cast<uint16_t>((Count - 1) % CRITICAL_BUFFER_SIZE + 1);
}

} // namespace

void ClearCriticalData(TCriticalDataType& Record) { Record = TCriticalDataType(); }

uint16_t CriticalBufferIndex()
{
    QMutexLocker Locker(&CriticalBufferLock);
    return EntryOf(WriteCount);
}

TCriticalReadIndex CriticalBufferWriteCount()
{
    QMutexLocker Locker(&CriticalBufferLock);
    return WriteCount;
}

void AddToCriticalBuffer(TCriticalDataType Record)
{
    LogEnter("AddToCriticalBuffer");
    // The check runs before the lock is taken, because the mutex is not recursive and a check that
    // asked this buffer anything would otherwise deadlock.
    const TRacePausedCheck Paused = RacePausedCheck.Get();
    if (Paused && Paused()) {
        LogText("AddToCriticalBuffer", "Paused");
        return;
    }
    uint16_t Before, Entry;
    {
        QMutexLocker Locker(&CriticalBufferLock);
        Before = EntryOf(WriteCount);
        ++WriteCount;
        Entry = EntryOf(WriteCount);
        CriticalBuffer[Entry] = std::move(Record);
    }
    LogTextNumber("AddToCriticalBuffer", "index", Before);
    LogTextNumber("AddToCriticalBuffer", "new index", Entry);
}

// A reader that is behind still steps through the emptied entries and gets default records with
// Data 0.
void EmptyCriticalBuffer()
{
    QMutexLocker Locker(&CriticalBufferLock);
    for (TCriticalDataType& Record : CriticalBuffer)
        ClearCriticalData(Record);
}

bool CheckCriticalBuffer(TCriticalReadIndex ReadIndex)
{
    const TCriticalReadIndex Written = CriticalBufferWriteCount();
    LogText("CheckCriticalBuffer", QString::number(ReadIndex) + "," + QString::number(Written));
    // Compares for difference, not for greater, so a stale position ahead of the writer also gives
    // true; ReadCriticalBuffer then corrects it and returns false.
    return Written != ReadIndex;
}

bool ReadCriticalBuffer(TCriticalReadIndex& ReadIndex, TCriticalDataType& Record)
{
    QMutexLocker Locker(&CriticalBufferLock);
    if (ReadIndex == WriteCount)
        return false;
    // The writer lapped this reader: what it missed is gone, so it goes on from the oldest
    // record still held. A position ahead of the writer is stale and goes on from the newest.
    if (WriteCount - ReadIndex > CRITICAL_BUFFER_SIZE || ReadIndex > WriteCount) {
        // With 25000 written and a reader at 12000, the reader resumes at 15000 and next reads
        // record 15001 from entry 5001, the one the writer would overwrite next.
        const TCriticalReadIndex Resumed =
            ReadIndex > WriteCount ? WriteCount : WriteCount - CRITICAL_BUFFER_SIZE;
        LogText("ReadCriticalBuffer", "Reader out of step, read=" + QString::number(ReadIndex)
                                          + " written=" + QString::number(WriteCount)
                                          + ", resuming at " + QString::number(Resumed));
        ReadIndex = Resumed;
        if (ReadIndex == WriteCount)
            return false;
    }
    ++ReadIndex;
    Record = CriticalBuffer[EntryOf(ReadIndex)];
    return true;
}


void AppendTransponderInput(const QByteArray& Text)
{
    QMutexLocker Locker(&CriticalBufferLock);
    TransponderInput.append(Text);
}

QByteArray CopyTransponderInput()
{
    QMutexLocker Locker(&CriticalBufferLock);
    return TransponderInput;
}

// Count and bytes are taken under one lock, so that the count belongs to exactly these bytes.
QByteArray CopyTransponderInput(uint64_t& FrontMoves)
{
    QMutexLocker Locker(&CriticalBufferLock);
    FrontMoves = TransponderInputFrontMoves;
    return TransponderInput;
}

void DeleteTransponderInput(qsizetype Count)
{
    QMutexLocker Locker(&CriticalBufferLock);
    TransponderInput.remove(0, std::min(Count, TransponderInput.size()));
    ++TransponderInputFrontMoves;
    TransponderInputOverflowing = false;
}

QByteArray TakeTransponderInput()
{
    QMutexLocker Locker(&CriticalBufferLock);
    TransponderInputOverflowing = false;
    ++TransponderInputFrontMoves;
    return std::exchange(TransponderInput, QByteArray());
}

void EmptyTransponderInput()
{
    QMutexLocker Locker(&CriticalBufferLock);
    TransponderInput.clear();
    ++TransponderInputFrontMoves;
    TransponderInputOverflowing = false;
}

// CanStartRecord runs with the lock held, so it must not call back into this buffer. An input of
// 65600 bytes loses at least its first 64, then each further byte up to the next possible record
// start.
qsizetype BoundTransponderInput(TRecordStartCheck CanStartRecord)
{
    qsizetype Dropped = 0;
    bool Tell = false;
    {
        QMutexLocker Locker(&CriticalBufferLock);
        const QByteArray& Input = TransponderInput;
        const qsizetype Size = Input.size();
        if (Size <= TRANSPONDER_INPUT_LIMIT)
            return 0;
        Dropped = Size - TRANSPONDER_INPUT_LIMIT;
        while (Dropped < Size && !CanStartRecord(Input, Dropped))
            ++Dropped;
        TransponderInput.remove(0, Dropped);
        ++TransponderInputFrontMoves;
        // Decided under the lock but logged after it is released.
        Tell = !TransponderInputOverflowing;
        TransponderInputOverflowing = true;
    }
    if (Tell)
        LogText("BoundTransponderInput", "Decoder input past " + QString::number(TRANSPONDER_INPUT_LIMIT)
                                             + " bytes without a record: " + QString::number(Dropped)
                                             + " bytes dropped (more go unlogged until input is read again)");
    return Dropped;
}

QString LoggedTransponderInput(QByteArrayView Input, TInputFormat Format)
{
    // An input of 300 bytes shows its first 256, followed by "... (300 bytes)".
    if (Input.size() <= TRANSPONDER_LOG_BYTES)
        return Format(Input.toByteArray());
    return Format(Input.first(TRANSPONDER_LOG_BYTES).toByteArray()) + "... (" + QString::number(Input.size()) + " bytes)";
}
