#pragma once
// The passing record that every decoder message becomes, and the ring of them that the reader
// thread fills and the race screen, the transponder test and number collection read.

#include "kit/tvSeam.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QMutex>
#include <QString>
#include <atomic>
#include <cstdint>

// Kind codes carried in Data instead of a transponder number.
constexpr int32_t CRITICAL_DATA_STATUS = -1; // clock or status record: the decoder is alive
constexpr int32_t CRITICAL_DATA_BAD = -2;    // a damaged or unreadable record
constexpr int32_t CRITICAL_DATA_ECHO = -3;   // echo of a command sent to a text decoder
// The number stored for a driver without a transponder: a passing that carries it (the emulation
// sends it for such a driver) belongs to nobody.
constexpr int32_t NO_TRANSPONDER_NUMBER = 0;

// One decoder message, copied by value.
struct TCriticalDataType {
    int32_t Data = 0;        // transponder (or car) number, or one of the kind codes above
    uint16_t Hits = 0;
    int32_t Time = 0;        // milliseconds on the decoder's time base
    int32_t Strength = 0;    // signal strength; the noise level of a network status record
    int32_t Sequence = 0;
    int32_t DecoderID = 0;
    QString IPAddress;       // dotted text, from discovery replies
    int32_t CarId = 0;
    int32_t Voltage = 0;     // tenths of a volt
    int32_t Temperature = 0; // degrees plus 100
    uint64_t Challenge = 0;
    QString ErrorCode;
    QString ErrorDesc;
};

void ClearCriticalData(TCriticalDataType& Record);

// Entries 1 to 10000 of the ring hold records; a reader's position is the count of records
// written when it last read, so a reader that fell a whole ring behind can tell.
constexpr int CRITICAL_BUFFER_SIZE = 10000;
using TCriticalReadIndex = int64_t;

// Guards the ring, its write position and TransponderInput.
extern QMutex CriticalBufferLock;
extern std::atomic<bool> CriticalBufferLockActive;

// The entry written last (1 to 10000; 0 before the first record).
uint16_t CriticalBufferIndex();
// Records written since the program started; a new reader starts from it.
TCriticalReadIndex CriticalBufferWriteCount();

// Appends a copy of the record; the reader thread is the one writer. Dropped while the race
// is paused.
void AddToCriticalBuffer(TCriticalDataType Record);
// Empties every record of the ring; the write position stays, so readers keep their places.
void EmptyCriticalBuffer();
// True when the ring holds a record newer than the reader's position.
bool CheckCriticalBuffer(TCriticalReadIndex ReadIndex);
// Copies the reader's next record and advances its position; false, both untouched, when there
// is none. A reader overtaken by the writer is moved to the oldest record still held.
bool ReadCriticalBuffer(TCriticalReadIndex& ReadIndex, TCriticalDataType& Record);

// The race screen tells the ring whether its pause is in force (called on the reader thread).
using TRacePausedCheck = bool (*)();
extern TSeam<TRacePausedCheck> RacePausedCheck;
inline void SetRacePausedCheck(TRacePausedCheck Check) { RacePausedCheck.Set(Check); }

// Decoder bytes not yet cut into records, one char per byte; only the reader thread removes
// from the front, so text appended meanwhile survives.
void AppendTransponderInput(const QByteArray& Text);
// The text as it stands; it shares the bytes, so taking it copies nothing.
QByteArray CopyTransponderInput();
// The same, with the count of the times bytes left its front so far: while the count stays, a
// later copy holds this one's bytes at its start.
QByteArray CopyTransponderInput(uint64_t& FrontMoves);
void DeleteTransponderInput(qsizetype Count);
// All of the text, which is left empty.
QByteArray TakeTransponderInput();
void EmptyTransponderInput();

// No record is anywhere near this long: input beyond it that never ends a record is dropped.
constexpr qsizetype TRANSPONDER_INPUT_LIMIT = 64 * 1024;
// Whether a record of the reader's protocol may begin at Index of Input.
using TRecordStartCheck = bool (*)(const QByteArray& Input, qsizetype Index);
// Keeps TransponderInput within TRANSPONDER_INPUT_LIMIT: when it is longer, what lies in front of
// the first place in its last TRANSPONDER_INPUT_LIMIT bytes where a record may begin is dropped
// (all of it when there is none). Logged once until the input is next consumed or emptied.
// Returns the bytes dropped.
qsizetype BoundTransponderInput(TRecordStartCheck CanStartRecord);

// Log records show at most this much of the decoder input.
constexpr qsizetype TRANSPONDER_LOG_BYTES = 256;
using TInputFormat = QString (*)(const QByteArray& Bytes);
// Input as a log record shows it: its front formatted by Format, and its length when there is more.
QString LoggedTransponderInput(QByteArrayView Input, TInputFormat Format);
