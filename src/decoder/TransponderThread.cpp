#include "decoder/TransponderThread.h"

#include "decoder/BinaryProtocol.h"
#include "decoder/DecoderState.h"
#include "decoder/SerialProtocols.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvClock.h"
#include "kit/tvLog.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QSerialPort>
#include <QTcpSocket>
#include <array>
#include <atomic>
#include <memory>

QSerialPort* TransponderSerialPort = nullptr;
TSeam<TRawDataRoutine> RawDataView;

void AddRawDataRow(bool Written, const QByteArray& Data)
{
    RawDataView.Use([&](const TRawDataRoutine& View) {
        if (View)
            View(Data, Written);
    });
}

namespace {

const QString ThreadName = QStringLiteral("TTransponderThread");

// Entries 1 and 2; entry 0 is never used.
std::array<std::unique_ptr<TDecoderConnection>, 3> Connections;
std::unique_ptr<TTransponderThread> TransponderThread;

// The flush shows its dialog once this many reads brought something, and updates it every
// FLUSH_PROGRESS_STEP reads after that.
constexpr int FLUSH_DIALOG_AFTER = 2000;
constexpr int FLUSH_PROGRESS_STEP = 100;

const QByteArray EndByte(1, static_cast<char>(PACKET_END));


// Network decoders whose connection broke, and those connected again since the race looked.
std::array<std::atomic<bool>, 3> ConnectionLost{};
std::array<std::atomic<bool>, 3> ConnectionBack{};

const QString PortReadName = QStringLiteral("ReadFromTransponderPort");

// The next attempt to connect again waits Loss.RetryMs, and the one after it twice as long, up
// to the most.
void PutOffNextAttempt(TConnectionLoss& Loss)
{
    Loss.Connected = false;
    Loss.NextAttemptAt = TickCount() + Loss.RetryMs;
    Loss.RetryMs = std::min(Loss.RetryMs * 2, DECODER_RECONNECT_MOST_MS);
}

// The connection broke. A working link's break is the loss, told once (the operator through
// NetworkDecoderLost, the log here); a connection made again and closed before the decoder
// answered is one more failed attempt of the same loss.
void ConnectionBroke(int Which, TDecoderConnection& Connection, const QString& Error)
{
    TConnectionLoss& Loss = Connection.Loss;
    if (Loss.Since.Date == 0) {
        Loss = TConnectionLoss();
        Loss.Since = TimeStampNow();
        PutOffNextAttempt(Loss);
        ConnectionLost[Which] = true;
        LogText(PortReadName, QStringLiteral("error reading from TCP: %1; decoder %2 at %3 lost, connecting again as soon as it answers")
                              .arg(Error)
                              .arg(Which)
                              .arg(Connection.Address()));
        return;
    }
    const int Wait = Loss.RetryMs;
    PutOffNextAttempt(Loss);
    LogText(PortReadName, QStringLiteral("error reading from TCP: %1; decoder %2 closed the connection before answering, "
                                     "trying again in %3 ms")
                          .arg(Error)
                          .arg(Which)
                          .arg(Wait));
}

// A lost decoder is tried again when its attempt is due; true once a connection is made. The
// reader asks it over the new connection who it is (AskWho); a start asks for its clock instead.
bool ConnectAgain(int Which, TDecoderConnection& Connection, bool AskWho = true)
{
    TConnectionLoss& Loss = Connection.Loss;
    if (TickCount() < Loss.NextAttemptAt)
        return false;
    ++Loss.Attempts;
    QString Error;
    if (!Connection.Reconnect(DECODER_RECONNECT_TIMEOUT_MS, Error)) {
        PutOffNextAttempt(Loss);
        return false;
    }
    Loss.Connected = true;
    Loss.AnswerDueAt = TickCount() + DECODER_ANSWER_WAIT_MS;
    // A decoder with no passing to send answers this all the same.
    if (AskWho && !Connection.Write(EncodePacket(DecoderIdentityPacket())))
        LogText(PortReadName, QStringLiteral("=== ERROR error writing to TCP"));
    LogText(PortReadName, QStringLiteral("decoder %1 at %2 took connection attempt %3: waiting for its answer")
                          .arg(Which)
                          .arg(Connection.Address())
                          .arg(Loss.Attempts));
    return true;
}

// The decoder answered over the connection made again: the link is back. What it sent meanwhile
// is asked for (TellReturn), unless a start took it up, which wants nothing from before it.
void DecoderAnswered(int Which, TDecoderConnection& Connection, bool TellReturn = true)
{
    LogText(PortReadName, QStringLiteral("decoder %1 at %2 connected again after %3 ms")
                          .arg(Which)
                          .arg(Connection.Address())
                          .arg(TimeStampDiff(Connection.Loss.Since, TimeStampNow())));
    Connection.Loss = TConnectionLoss();
    ConnectionLost[Which] = false;
    ConnectionBack[Which] = TellReturn;
}

// Reads one frame of a network decoder for the reader: the text with its end byte, or nothing.
// A broken connection is told once and connected again until the decoder answers over it.
QByteArray ReadNetworkDecoder(int Which)
{
    TDecoderConnection* Connection = DecoderConnection(Which);
    if (!Connection)
        return QByteArray();
    TConnectionLoss& Loss = Connection->Loss;
    if (Loss.Since.Date != 0 && !Loss.Connected && !ConnectAgain(Which, *Connection))
        return QByteArray();
    if (LoggingActive.load(std::memory_order_relaxed))
        LogText(PortReadName, QStringLiteral("Reading from decoder ") + QString::number(Which));
    bool Failed = false;
    const QByteArray Frame = Connection->ReadFrame(DECODER_POLL_READ_MS, Failed);
    if (!Frame.isEmpty()) {
        if (Loss.Since.Date != 0)
            DecoderAnswered(Which, *Connection);
        LogTextNumber(PortReadName, QStringLiteral("Read: "), int32_t(Frame.size()));
        return Frame;
    }
    // What came before the break is read first.
    if (!Connection->IsConnected()) {
        ConnectionBroke(Which, *Connection, Connection->ErrorText());
    } else if (Loss.Connected && TickCount() >= Loss.AnswerDueAt) {
        LogText(PortReadName, QStringLiteral("decoder %1 did not answer within %2 ms: connecting again")
                              .arg(Which)
                              .arg(DECODER_ANSWER_WAIT_MS));
        Connection->Drop();
        PutOffNextAttempt(Loss);
    }
    return QByteArray();
}

// Reads from a network decoder until a read brings nothing; false after a read error.
bool FlushNetworkDecoder(TDecoderConnection& Connection)
{
    TCustomDialogForm* Dialog = nullptr;
    bool Ok = true;
    for (int Reads = 1;; ++Reads) {
        bool Failed = false;
        const QByteArray Frame = Connection.ReadFrame(DECODER_FLUSH_READ_MS, Failed);
        // A decoder that closed the connection has nothing left to flush: the start connects it
        // again (ConnectLostDecoderNow), which is no fault of the flush.
        if (Failed && !Connection.IsConnected()) {
            LogText(QStringLiteral("FlushTransponderPort"),
                    QStringLiteral("decoder at %1 closed the connection: nothing to flush").arg(Connection.Address()));
            break;
        }
        if (Failed) {
            if (Dialog)
                Dialog->CloseLock();
            Dialog = nullptr;
            PopupError(QStringLiteral("Error flushing AMBrc3 decoder on TCP port"));
            Ok = false;
            break;
        }
        if (Frame.isEmpty())
            break;
        if (Reads == FLUSH_DIALOG_AFTER) {
            Dialog = PopupLock(QStringLiteral("Flushing Transponder Buffer..."), true);
            Dialog->SetIcon(IconInformation);
        } else if (Dialog && Reads % FLUSH_PROGRESS_STEP == 0)
            Dialog->UpdateText(QStringLiteral("Flushing Transponder Buffer: ") + QString::number(Reads));
        if (Dialog && Dialog->Cancelled)
            break;
    }
    if (Dialog)
        Dialog->CloseLock();
    return Ok;
}

} // namespace

// ---- TDecoderConnection ----

TDecoderConnection::TDecoderConnection(const QString& Address) : FAddress(Address), FSocket(new QTcpSocket)
{
    // A peer that never sends an end byte must not fill the memory, in the socket or in here.
    FSocket->setReadBufferSize(TRANSPONDER_INPUT_LIMIT);
    // Taken as they come, on whichever thread owns the socket then, so that their moment is kept.
    QObject::connect(FSocket, &QTcpSocket::readyRead, FSocket, [this] { TakeReceived(); });
}

TDecoderConnection::~TDecoderConnection() { delete FSocket; }

bool TDecoderConnection::Connect(quint16 Port, int TimeoutMs, QString& Error)
{
    FPort = Port;
    FSocket->connectToHost(QHostAddress(FAddress), Port);
    if (FSocket->waitForConnected(TimeoutMs))
        return true;
    Error = FSocket->errorString();
    FSocket->abort();
    return false;
}

bool TDecoderConnection::IsConnected() const { return FSocket->state() == QAbstractSocket::ConnectedState; }

bool TDecoderConnection::Disconnect(QString& Error)
{
    FSocket->disconnectFromHost();
    if (FSocket->state() != QAbstractSocket::UnconnectedState && !FSocket->waitForDisconnected(1000)) {
        Error = FSocket->errorString();
        FSocket->abort();
        return false;
    }
    return true;
}

QByteArray TDecoderConnection::ReadFrame(int TimeoutMs, bool& Failed, TTimeStamp* ArrivedAt)
{
    Failed = false;
    SendQueued();
    TakeReceived();
    qsizetype End = FReceived.indexOf(static_cast<char>(PACKET_END));
    if (End < 0 && TimeoutMs > 0) {
        if (FSocket->waitForReadyRead(TimeoutMs))
            TakeReceived();
        else if (FSocket->error() != QAbstractSocket::SocketTimeoutError && FSocket->error() != QAbstractSocket::UnknownSocketError)
            Failed = true;
        End = FReceived.indexOf(static_cast<char>(PACKET_END));
    }
    if (End < 0)
        return QByteArray();
    const QByteArray Frame = FReceived.left(End);
    FReceived.remove(0, End + 1);
    FOverflowing = false;
    // The frame came whole with the piece that held its end byte.
    TTimeStamp Arrived;
    while (!FArrivals.isEmpty() && FArrivals.first().first <= End)
        FArrivals.removeFirst();
    if (!FArrivals.isEmpty())
        Arrived = FArrivals.first().second;
    for (auto& Piece : FArrivals)
        Piece.first -= End + 1;
    while (!FArrivals.isEmpty() && FArrivals.first().first <= 0)
        FArrivals.removeFirst();
    if (ArrivedAt != nullptr)
        *ArrivedAt = Arrived.Date != 0 ? Arrived : TimeStampNow();
    return Frame;
}

bool TDecoderConnection::AwaitFrame(int TimeoutMs)
{
    SendQueued();
    TakeReceived();
    if (!FReceived.contains(static_cast<char>(PACKET_END)) && FSocket->waitForReadyRead(TimeoutMs))
        TakeReceived();
    return FReceived.contains(static_cast<char>(PACKET_END));
}

bool TDecoderConnection::Write(const QByteArray& Bytes)
{
    if (FSocket->thread() != QThread::currentThread()) {
        QMutexLocker Locker(&FQueueLock);
        FQueued.append(Bytes);
        return true;
    }
    SendQueued();
    if (FSocket->write(Bytes) != Bytes.size())
        return false;
    FSocket->flush();
    return true;
}

void TDecoderConnection::SendQueued()
{
    QByteArray Queued;
    {
        QMutexLocker Locker(&FQueueLock);
        Queued.swap(FQueued);
    }
    if (!Queued.isEmpty() && FSocket->write(Queued) == Queued.size())
        FSocket->flush();
}

void TDecoderConnection::MoveToThread(QThread* Thread) { FSocket->moveToThread(Thread); }

void TDecoderConnection::Drop()
{
    FSocket->abort();
    FReceived.clear();
    FArrivals.clear();
    FOverflowing = false;
}

bool TDecoderConnection::Reconnect(int TimeoutMs, QString& Error)
{
    Drop();
    return Connect(FPort, TimeoutMs, Error);
}

QString TDecoderConnection::ErrorText() const { return FSocket->errorString(); }

bool ConnectLostDecoderNow(int Which)
{
    TDecoderConnection* Connection = DecoderConnection(Which);
    if (Connection == nullptr)
        return false;
    TConnectionLoss& Loss = Connection->Loss;
    if (Loss.Since.Date == 0 && Connection->IsConnected())
        return true;
    // Broken while nobody read it: the loss begins now, as a read would have found it.
    if (Loss.Since.Date == 0)
        ConnectionBroke(Which, *Connection, Connection->ErrorText());
    LogText(PortReadName, QStringLiteral("decoder %1 at %2 lost: connecting again at once").arg(Which).arg(Connection->Address()));
    // The start's wait for the clock is short: its attempts begin again from the first back-off.
    Loss.NextAttemptAt = 0;
    Loss.RetryMs = DECODER_RECONNECT_FIRST_MS;
    return ConnectAgain(Which, *Connection, false);
}

bool KeepConnectingLostDecoder(int Which)
{
    TDecoderConnection* Connection = DecoderConnection(Which);
    if (Connection == nullptr || Connection->IsConnected())
        return false;
    TConnectionLoss& Loss = Connection->Loss;
    // A working connection, or one made again, that broke: a loss begins, or one more attempt failed.
    if (Loss.Since.Date == 0 || Loss.Connected)
        ConnectionBroke(Which, *Connection, Connection->ErrorText());
    return ConnectAgain(Which, *Connection, false);
}

void NetworkDecoderAnsweredStart(int Which)
{
    if (TDecoderConnection* Connection = DecoderConnection(Which); Connection && Connection->Loss.Since.Date != 0)
        DecoderAnswered(Which, *Connection, false);
}

bool NetworkDecoderLost() { return ConnectionLost[MAIN_DECODER] || ConnectionLost[SECTOR_DECODER]; }

bool NetworkDecoderLost(int Which) { return (Which == MAIN_DECODER || Which == SECTOR_DECODER) && ConnectionLost[Which]; }

bool TakeNetworkDecoderReturn(int Which)
{
    return (Which == MAIN_DECODER || Which == SECTOR_DECODER) && ConnectionBack[Which].exchange(false);
}

void ForgetNetworkDecoderReturns()
{
    for (auto& Back : ConnectionBack)
        Back = false;
}

TDecoderConnection* DecoderConnection(int Which)
{
    return Which == MAIN_DECODER || Which == SECTOR_DECODER ? Connections[Which].get() : nullptr;
}

void SetDecoderConnection(int Which, TDecoderConnection* Connection)
{
    if (Which != MAIN_DECODER && Which != SECTOR_DECODER)
        return;
    Connections[Which].reset(Connection);
    // A new connection (or none) has lost nothing yet.
    ConnectionLost[Which] = false;
    ConnectionBack[Which] = false;
}

// ---- The port operations ----

QByteArray ReadFromTransponderPort(int Which)
{
    const QString Name = QStringLiteral("ReadFromTransponderPort");
    QByteArray Result;
    if (IsSerialInputMethod(ActiveInputMethod)) {
        Result = TakeTransponderInput();
        if (LoggingActive.load(std::memory_order_relaxed))
            LogText(Name, QStringLiteral("Result: ") + DataToHex(Result));
        if (!Result.isEmpty())
            AddRawDataRow(false, Result);
    } else if (IsNetworkInputMethod(ActiveInputMethod) && !TransponderEmulationActive) {
        QByteArray Frame;
        if (Which != SECTOR_DECODER)
            Frame = ReadNetworkDecoder(MAIN_DECODER);
        if (Frame.isEmpty() && (Which == SECTOR_DECODER || Which == EITHER_DECODER))
            Frame = ReadNetworkDecoder(SECTOR_DECODER);
        Result = Frame + EndByte;
        if (!Frame.isEmpty())
            AddRawDataRow(false, Result);
    }
    if (LoggingActive.load(std::memory_order_relaxed) && Result.size() > 1) {
        LogText(Name, QStringLiteral("ReadFromTransponderPort Returning:") + QString::fromLatin1(Result));
        LogText(Name, QStringLiteral("ReadFromTransponderPort, Returning: ") + DataToHex(Result));
    }
    return Result;
}

bool WriteToTransponderPort(QChar Method, const QByteArray& Text)
{
    const QString Name = QStringLiteral("WriteToTransponderPort");
    LogText(Name, QStringLiteral("WriteToTransponderPort, ") + Method + QStringLiteral(",") + DataToHex(Text));
    if (TransponderEmulationActive) {
        LogExit(Name);
        return true;
    }
    bool Written = true;
    auto Failed = [&] {
        LogText(Name, QStringLiteral("=== ERROR error writing"));
        Written = false;
    };
    if (IsNetworkInputMethod(Method)) {
        for (const int Which : {MAIN_DECODER, SECTOR_DECODER}) {
            TDecoderConnection* Connection = DecoderConnection(Which);
            if (!Connection)
                continue;
            if (Connection->Write(Text))
                AddRawDataRow(true, Text);
            else
                Failed();
        }
    } else if (IsSerialInputMethod(Method)) {
        QSerialPort* Port = TransponderSerialPort;
        if (!Port || !Port->isOpen())
            Failed();
        else if (Port->thread() == QThread::currentThread()) {
            if (Port->write(Text) == Text.size()) {
                Port->flush();
                AddRawDataRow(true, Text);
            } else
                Failed();
        } else {
            // The reader thread asks for lost messages: the port is written on its own thread.
            QMetaObject::invokeMethod(Port, [Port, Text] {
                if (Port->isOpen() && Port->write(Text) == Text.size()) {
                    Port->flush();
                    AddRawDataRow(true, Text);
                } else
                    LogText(QStringLiteral("WriteToTransponderPort"), QStringLiteral("=== ERROR error writing"));
            });
        }
    }
    LogExit(Name);
    return Written;
}

void WriteToActiveDecoder(const QByteArray& Command) { WriteToTransponderPort(ActiveInputMethod, Command); }

void FlushTransponderPort()
{
    const QString Name = QStringLiteral("FlushTransponderPort");
    LogEnter(Name);
    if (TransponderEmulationActive) {
        EmptyTransponderInput();
        EmptyCriticalBuffer();
    } else if (IsNetworkInputMethod(ActiveInputMethod)) {
        LogText(Name, QStringLiteral("TRANSPONDER_NETWORK_SET"));
        bool Ok = true;
        if (TDecoderConnection* Main = DecoderConnection(MAIN_DECODER))
            Ok = FlushNetworkDecoder(*Main);
        if (TDecoderConnection* Sector = DecoderConnection(SECTOR_DECODER); Ok && Sector)
            FlushNetworkDecoder(*Sector);
    } else if (IsSerialInputMethod(ActiveInputMethod) && TransponderSerialPort) {
        TransponderSerialPort->clear(QSerialPort::Input);
        TransponderSerialPort->readAll();
    }
    LogExit(Name);
}

void PollTransponderInput(TCriticalDataType& Record)
{
    const QChar Method = ActiveInputMethod;
    const bool Network = IsNetworkInputMethod(Method);
    // Frame by frame, so that the input stays small and each is cut as it is read.
    for (int Records = 0; Records < RECORDS_PER_POLL; ++Records) {
        bool Read = false;
        if (Network) {
            const QByteArray Frame = ReadFromTransponderPort(EITHER_DECODER);
            if (Frame.size() > 1) {
                if (LoggingActive.load(std::memory_order_relaxed))
                    LogText(ThreadName, QStringLiteral("AMBrc3-data read=") + DataToHex(Frame) + QStringLiteral(",")
                                            + QString::number(Frame.size()));
                AppendTransponderInput(Frame);
                Read = true;
            }
        }
        bool Cut = false;
        if (Method == u'S')
            Cut = ApplyAMBSerialRules(Record);
        if (Network)
            Cut = ApplyBinaryRules(Record);
        if (Method == u'A')
            Cut = ApplyAMBrcRules(Record);
        if (!Read && !Cut)
            break;
    }
}

// ---- The reader thread ----

TTransponderThread::TTransponderThread() { LogText(ThreadName, QStringLiteral("TTransponderThread.Create")); }

TTransponderThread::~TTransponderThread()
{
    RequestStop();
    wait();
}

void TTransponderThread::RequestStop()
{
    QMutexLocker Locker(&FSleepLock);
    FStopRequested = true;
    FWake.wakeAll();
}

void TTransponderThread::run()
{
    TCriticalDataType Record;
    for (;;) {
        {
            QMutexLocker Locker(&FSleepLock);
            if (FStopRequested)
                break;
        }
        PollTransponderInput(Record);
        QMutexLocker Locker(&FSleepLock);
        if (!FStopRequested)
            FWake.wait(&FSleepLock, InterfaceTransponderInterval);
    }
    // The connections go back to the thread that made this one.
    QThread* const Home = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    for (const int Which : {MAIN_DECODER, SECTOR_DECODER})
        if (TDecoderConnection* Connection = DecoderConnection(Which); Connection && Home)
            Connection->MoveToThread(Home);
    FStopped = true;
}

bool TransponderThreadRunning() { return TransponderThread != nullptr; }

void CreateTransponderThread()
{
    if (TransponderThread)
        return;
    TransponderThread = std::make_unique<TTransponderThread>();
    for (const int Which : {MAIN_DECODER, SECTOR_DECODER})
        if (TDecoderConnection* Connection = DecoderConnection(Which))
            Connection->MoveToThread(TransponderThread.get());
    // Serial input is only cut here, so "higher" does; a network decoder is read here too.
    // Raised priorities need rights this user may lack: best effort.
    TransponderThread->start(IsSerialInputMethod(ActiveInputMethod) ? QThread::HighPriority
                                                                    : QThread::TimeCriticalPriority);
}

void DestroyTransponderThread()
{
    if (!TransponderThread)
        return;
    TransponderThread->RequestStop();
    TransponderThread->wait();
    TransponderThread.reset();
}

void TDecoderConnection::TakeReceived()
{
    // Taken only up to the bound: what comes beyond it waits in the socket (bounded too) and with
    // the peer, so frames sent faster than they are taken are never dropped, and memory stays bounded.
    if (FReceived.size() < TRANSPONDER_INPUT_LIMIT) {
        const QByteArray Piece = FSocket->read(TRANSPONDER_INPUT_LIMIT - FReceived.size());
        if (!Piece.isEmpty()) {
            FReceived.append(Piece);
            FArrivals.append({FReceived.size(), TimeStampNow()});
        }
    }
    if (FReceived.size() < TRANSPONDER_INPUT_LIMIT || FReceived.contains(static_cast<char>(PACKET_END)))
        return;
    // No frame is this long: none of it can ever become one. Logged once until the decoder sends
    // a frame again.
    if (!FOverflowing)
        LogText(QStringLiteral("ReadFromTransponderPort"),
                QStringLiteral("no end byte in %1 bytes from %2: dropped").arg(FReceived.size()).arg(FAddress));
    FOverflowing = true;
    FReceived.clear();
    FArrivals.clear();
}
