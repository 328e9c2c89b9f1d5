#pragma once
// The decoder reader thread and the port operations of the whole decoder link: reading and
// writing the decoder of the active input method, and flushing what it sent before a start.
//
// A network connection is used by one thread at a time: the link's set-up and start use it on
// the main thread before the reader thread exists; the reader thread takes it over while it runs
// and gives it back when it ends. A serial port always lives on the main thread, where its
// receive handler appends to TransponderInput.

#include "decoder/PassingBuffer.h"
#include "kit/tvDateTime.h"
#include "kit/tvSeam.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <functional>
#include <utility>

class QSerialPort;
class QTcpSocket;

// The main decoder (1) and the sector decoder (2) of a network link.
constexpr int MAIN_DECODER = 1;
constexpr int SECTOR_DECODER = 2;
// ReadFromTransponderPort from whichever decoder has something.
constexpr int EITHER_DECODER = 0;

// Milliseconds a reader-thread read waits for a frame, and a flushing read.
constexpr int DECODER_POLL_READ_MS = 10;
constexpr int DECODER_FLUSH_READ_MS = 100;
// A network decoder whose connection broke is connected again by the reader: the first attempt
// a quarter of a second after the break, each failed one doubling the wait before the next up to
// two seconds (a decoder that comes back is connected within that), each attempt given this long
// to connect. Timed on the program's clock.
constexpr int DECODER_RECONNECT_FIRST_MS = 250;
constexpr int DECODER_RECONNECT_MOST_MS = 2000;
constexpr int DECODER_RECONNECT_TIMEOUT_MS = 500;
// A connection made again is the decoder's only once it has answered over it: it is asked who it
// is, and its answer (or any record) brings the link back. One that stays silent this long is
// dropped and tried again; one closed before answering is a failed attempt, not a new loss.
constexpr int DECODER_ANSWER_WAIT_MS = 3000;

// The reader's record of a network decoder's broken connection, from the break until the decoder
// answers over a connection made again.
struct TConnectionLoss {
    TTimeStamp Since;          // no date: the connection is not lost
    qint64 NextAttemptAt = 0;  // the program's tick of the next attempt to connect again
    int RetryMs = DECODER_RECONNECT_FIRST_MS; // the wait after the next failed attempt
    bool Connected = false;    // connected again, its answer awaited until AnswerDueAt
    qint64 AnswerDueAt = 0;
    int Attempts = 0;
};

// A TCP connection to a network decoder. Frames are read up to their end byte. Bytes are taken
// from the socket as they come (on the owner's events, or its own waits), each with the moment
// they arrived: a clock answer is placed by when it came, not by when it was looked at.
class TDecoderConnection {
public:
    explicit TDecoderConnection(const QString& Address);
    ~TDecoderConnection();
    TDecoderConnection(const TDecoderConnection&) = delete;
    TDecoderConnection& operator=(const TDecoderConnection&) = delete;

    const QString& Address() const { return FAddress; }
    // Connects within TimeoutMs; false with Error set when it cannot.
    bool Connect(quint16 Port, int TimeoutMs, QString& Error);
    bool IsConnected() const;
    // Disconnects; false with Error set when the socket reported one.
    bool Disconnect(QString& Error);
    // The bytes before the next end byte, which is consumed and not returned; empty when no whole
    // frame came within TimeoutMs (0: only what has arrived already). Failed is set when the
    // connection broke. ArrivedAt, when given, gets the moment the frame's end byte arrived. Only
    // on the thread that owns the connection.
    QByteArray ReadFrame(int TimeoutMs, bool& Failed, TTimeStamp* ArrivedAt = nullptr);
    // Waits up to TimeoutMs for bytes to come when no whole frame is held yet; true when one is.
    // Only on the thread that owns the connection.
    bool AwaitFrame(int TimeoutMs);
    // Sends Bytes; from another thread than the owner's they wait for the owner's next read.
    bool Write(const QByteArray& Bytes);
    // Gives the connection to Thread (the reader thread at its start, the main thread at its end).
    void MoveToThread(QThread* Thread);
    // Connects again to the same address, what the broken connection held dropped; only on the
    // thread that owns the connection.
    bool Reconnect(int TimeoutMs, QString& Error);
    // Closes the connection at once, what it held dropped; only on the owner's thread.
    void Drop();
    // The socket's last error, as text.
    QString ErrorText() const;
    // The reader's record of a broken connection.
    TConnectionLoss Loss;

    // The bytes kept for the next frames: at most TRANSPONDER_INPUT_LIMIT without an end byte,
    // and what one more read brought.
    qsizetype PendingBytes() const { return FReceived.size(); }

private:
    void SendQueued();
    // Appends what the socket holds, keeping at most TRANSPONDER_INPUT_LIMIT bytes without an end byte.
    void TakeReceived();

    QString FAddress;
    quint16 FPort = 0;        // the port it was connected to
    QTcpSocket* FSocket;
    QByteArray FReceived;     // bytes read from the socket that no frame has taken yet
    // When each piece of FReceived arrived: the end of the piece in FReceived, and the moment.
    QList<std::pair<qsizetype, TTimeStamp>> FArrivals;
    bool FOverflowing = false; // bytes without an end byte were dropped since the last frame
    QMutex FQueueLock;
    QByteArray FQueued;       // written from a thread that does not own the socket
};

// The connection to decoder 1 or 2; null when it does not exist.
TDecoderConnection* DecoderConnection(int Which);
// Makes (or, with a null one, frees) the connection to decoder 1 or 2.
void SetDecoderConnection(int Which, TDecoderConnection* Connection);

// The serial port of a serial decoder while the link has one (main thread only).
extern QSerialPort* TransponderSerialPort;

// The raw data view, when open, gets every text read from and written to the decoder; it is
// called on the reading thread.
using TRawDataRoutine = std::function<void(const QByteArray& Bytes, bool Written)>;
extern TSeam<TRawDataRoutine> RawDataView;
// Hands Data to the raw data view, when one is open; any thread.
void AddRawDataRow(bool Written, const QByteArray& Data);

// Reads the decoder of the active input method (EITHER_DECODER, MAIN_DECODER or
// SECTOR_DECODER). A serial link takes all of TransponderInput. A network link reads one frame,
// waiting DECODER_POLL_READ_MS, and returns it with its end byte; a lone end byte when nothing
// came. Empty while the emulation is active.
QByteArray ReadFromTransponderPort(int Which);
// Sends Text to the decoder (both network decoders when sectors are timed); silent while the
// emulation is active. Failures are logged, never shown; false after one.
bool WriteToTransponderPort(QChar Method, const QByteArray& Text);
// Discards what the decoder sent and nobody read (emulation: empties the input and the ring).
void FlushTransponderPort();
// Sends a command to the decoder of the active input method (the protocols' command writer).
void WriteToActiveDecoder(const QByteArray& Command);

// One poll of the reader: reads what a network decoder sent into TransponderInput and cuts every
// whole record there into the ring (at most RECORDS_PER_POLL), so that a burst of records (a
// decoder's stored passings, records ahead of its clock answer) is worked through at once and
// never holds a live passing back. Record is the reader's own.
constexpr int RECORDS_PER_POLL = 20000;
void PollTransponderInput(TCriticalDataType& Record);

// A start of the link (the connection's owner, no reader running) takes up a network decoder whose
// connection is lost, or found broken: it is connected again at once, whatever wait its last failed
// attempt set, so that nothing is written to a dead connection. True when the connection is up.
bool ConnectLostDecoderNow(int Which);
// While a start waits for decoder Which's answer and its connection is down (or broke again): the
// next attempt when the back-off allows it. True when a connection was just made, over which the
// start asks again.
bool KeepConnectingLostDecoder(int Which);
// Decoder Which answered a start over its connection: a loss ends there. A start wants nothing the
// decoder made before it, so no return is told (TakeNetworkDecoderReturn).
void NetworkDecoderAnsweredStart(int Which);
// Whether a network decoder's connection is broken: from the break until the decoder has answered
// over a connection made again, however many were made and closed meanwhile; any thread.
bool NetworkDecoderLost();
// The same for network decoder Which (MAIN_DECODER or SECTOR_DECODER) alone.
bool NetworkDecoderLost(int Which);
// True once after network decoder Which (MAIN_DECODER or SECTOR_DECODER) answered over a connection
// made again: what it sent meanwhile is to be asked for. A start of the link forgets earlier ones.
bool TakeNetworkDecoderReturn(int Which);
void ForgetNetworkDecoderReturns();

// The reader: polls every InterfaceTransponderInterval ms until asked to stop.
class TTransponderThread : public QThread {
public:
    TTransponderThread();
    ~TTransponderThread() override;
    // Asks the loop to end and wakes it from its sleep; a read under way finishes first.
    void RequestStop();
    bool Stopped() const { return FStopped.load(); }

protected:
    void run() override;

private:
    std::atomic<bool> FStopped{false};
    QMutex FSleepLock;
    QWaitCondition FWake;
    bool FStopRequested = false;
};

// Whether a reader thread exists.
bool TransponderThreadRunning();
// Creates and starts the reader thread (the network connections go over to it).
void CreateTransponderThread();
// Stops the reader thread and waits for its end; the connections come back to this thread.
void DestroyTransponderThread();
