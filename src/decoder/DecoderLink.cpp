#include "decoder/DecoderLink.h"

#include "decoder/BinaryProtocol.h"
#include "decoder/DecoderState.h"
#include "decoder/SerialProtocols.h"
#include "decoder/TransponderCollection.h"
#include "decoder/TransponderCollectionDialog.h"
#include "decoder/TransponderMatching.h"
#include "decoder/TransponderTest.h"
#include "decoder/TransponderThread.h"
#include "kit/tvClock.h"
#include "kit/tvDateTime.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvEventWait.h"
#include "kit/tvLog.h"
#include "kit/tvModalResult.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/ShellServices.h"

#include <QCoreApplication>
#include <QMutex>
#include <QNetworkDatagram>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPort>
#include <QTimer>
#include <QUdpSocket>
#include <array>
#include <memory>

TDecoderNetwork DecoderNetwork;

TSeam<TTransponderLabelRoutine> TransponderLabelRoutine;
QDateTime DecoderLastSeen;
bool SpeedTrapMode = false;
bool DecoderLinkReady = false;
bool SerialDecoderLost = false;

TSeam<TDecoderWaitRoutine> DecoderWait{TDecoderWaitRoutine(WaitWithEvents)};

namespace {

const QString SetupName = QStringLiteral("SetupTransponders");
const QString StartName = QStringLiteral("StartTransponders");

const QString TimedOutSearching =
    QStringLiteral("Timed out searching for Decoder.\r\nPower on Decoder, and try a Transponder Test command");
const QString LastChanceCheck = QStringLiteral("Last chance check: \r\n");

// What discovery heard: entries 1 and 2, the addresses of the decoders that answered. The
// discovery handler and the waiting set-up share them.
QMutex AddressLock;
std::array<QString, 3> DecoderAddresses;
// The port the link was set up with (TransponderPort); it picks the serial device.
uint16_t LinkTransponderPort = 1;
// Whether the link was set up to time sectors with a second network decoder.
bool LinkSectorTiming = false;

void SetDecoderAddress(int Which, const QString& Address)
{
    QMutexLocker Locker(&AddressLock);
    DecoderAddresses[Which] = Address;
}

// The wait dialog of the set-up, of a start waited for in the link's own wait, and of the shutdown,
// the other windows locked while it is up; nothing at all while quiet. A set-up's and a start's
// have Cancel (their title bar's close box too), which ends the wait.
class TLinkWaitDialog {
public:
    explicit TLinkWaitDialog(bool Quiet) : FQuiet(Quiet) {}
    ~TLinkWaitDialog() { Close(); }
    TLinkWaitDialog(const TLinkWaitDialog&) = delete;
    TLinkWaitDialog& operator=(const TLinkWaitDialog&) = delete;

    void Open(const QString& Text, bool Cancellable)
    {
        if (FQuiet || FDialog)
            return;
        FDialog = PopupLock(Text, Cancellable);
        if (!Cancellable)
            return;
        QObject::connect(FDialog->CancelButton, &QPushButton::clicked, FDialog, [Dialog = FDialog] {
            if (Dialog)
                Dialog->CancelButtonClick();
        });
        CloseBoxPresses(FDialog, FDialog->CancelButton);
    }
    // Shows Text; the events run meanwhile (UpdateText serves them all).
    void Text(const QString& Text)
    {
        if (FDialog)
            FDialog->UpdateText(Text);
    }
    // The operator pressed Cancel: the wait under way ends and the set-up fails without a message.
    bool Cancelled() const { return FCancelled || (FDialog && FDialog->Cancelled); }
    // Shows the bar full at the start of a wait, emptying round by round.
    void Progress(int Rounds, int Round)
    {
        if (!FDialog)
            return;
        if (FDialog->ProgressBar->isHidden())
            FDialog->ShowProgressBar();
        FDialog->ProgressBar->setRange(0, Rounds);
        FDialog->ProgressBar->setValue(std::max(0, Rounds - Round));
    }
    void Close()
    {
        FCancelled = Cancelled();
        if (FDialog)
            FDialog->CloseLock();
        FDialog = nullptr;
    }
    // Closes the dialog and, unless quiet or cancelled, shows the error.
    void Fail(const QString& Error)
    {
        Close();
        if (FCancelled)
            LogText(QStringLiteral("SetupTransponders"), QStringLiteral("cancelled by the operator"));
        else if (!FQuiet)
            PopupError(Error);
    }

private:
    bool FQuiet;
    bool FCancelled = false;
    QPointer<TCustomDialogForm> FDialog;
};

bool AnyRaceOrTestOpen() { return TransponderTestState != 0 || RaceRunningState != RUNNING_NOTHING; }

void ShowTransponderLabel()
{
    const QString Text = TransponderLabelText(ActiveInputMethod, LinkSectorTiming);
    TransponderLabelRoutine.Use([&](const TTransponderLabelRoutine& Routine) {
        if (Routine)
            Routine(Text);
    });
}

// Reads whole frames of a decoder until a wanted record comes or the rounds run out; what else
// comes is skipped. Returns the wanted packet, empty when none came.
QByteArray AwaitRecord(TDecoderConnection& Connection, uint16_t Wanted, int Rounds, int RoundMs,
                       TLinkWaitDialog& Dialog, bool& ReadFailed)
{
    QByteArray Packet;
    ReadFailed = false;
    for (int Round = 1; Round <= Rounds && !Dialog.Cancelled(); ++Round) {
        LogTextNumber(SetupName, QStringLiteral("waiting for record, round"), Round);
        Dialog.Progress(Rounds, Round);
        WaitForDecoder(RoundMs);
        for (;;) {
            bool Failed = false;
            const QByteArray Frame = Connection.ReadFrame(0, Failed);
            if (Failed) {
                ReadFailed = true;
                return QByteArray();
            }
            if (Frame.isEmpty())
                break;
            const bool Valid = DecodeCheckedPacketInto(Frame + QByteArray(1, static_cast<char>(PACKET_END)), Packet);
            if (LoggingActive.load(std::memory_order_relaxed))
                LogText(SetupName, QStringLiteral("read ") + DataToHex(Packet));
            if (Valid && Packet.size() >= 9 && PacketRecordType(Packet) == Wanted)
                return Packet;
        }
    }
    return QByteArray();
}

// Asks a network decoder who it is; its status record answers. 0 when it did not answer.
int32_t IdentifyNetworkDecoder(int Which, TLinkWaitDialog& Dialog)
{
    TDecoderConnection* Connection = DecoderConnection(Which);
    if (!Connection)
        return 0;
    if (!Connection->Write(EncodePacket(DecoderIdentityPacket())))
        LogText(SetupName, QStringLiteral("=== ERROR error writing to TCP"));
    bool Failed = false;
    const QByteArray Status = AwaitRecord(*Connection, RECORD_STATUS, DECODER_WAIT_ROUNDS, IDENTITY_ROUND_MS, Dialog, Failed);
    if (Status.isEmpty())
        return 0;
    TCriticalDataType Record;
    ExtractAMBrc3Record(Status, Record);
    return Record.DecoderID;
}

// The challenge handshake of a PureRC4 decoder. The reply and the key are never logged: the key
// stays in its owner-only file.
bool AnswerChallenge(TLinkWaitDialog& Dialog)
{
    TDecoderConnection* Main = DecoderConnection(MAIN_DECODER);
    TChallengeKey Key;
    QString KeyError;
    if (!LoadChallengeKey(DecoderChallengeKeyFile, Key, KeyError)) {
        LogText(SetupName, KeyError);
        Dialog.Fail(KeyError);
        return false;
    }
    Dialog.Text(QStringLiteral("PureRC4: waiting for challenge..."));
    LogText(SetupName, QStringLiteral("AMBrc4, waiting for challenge..."));
    if (!Main || !Main->Write(EncodePacket(ChallengeRequestPacket()))) {
        Dialog.Fail(QStringLiteral("Error requesting a Purerc4 Challenge record."));
        return false;
    }
    bool Failed = false;
    const QByteArray Challenge = AwaitRecord(*Main, RECORD_CHALLENGE, DECODER_WAIT_ROUNDS, CHALLENGE_ROUND_MS, Dialog, Failed);
    if (Failed) {
        Dialog.Fail(QStringLiteral("Error reading PureRC4 Challenge response."));
        return false;
    }
    if (Challenge.isEmpty()) {
        Dialog.Fail(QStringLiteral("Timed out waiting for PureRC4 Challenge response."));
        return false;
    }
    LogText(SetupName, QStringLiteral("AMBrc4 challenge received..."));
    Dialog.Text(QStringLiteral("PurceRC4: challenge received."));
    LogText(SetupName, QStringLiteral("responding to challenge..."));
    Dialog.Text(QStringLiteral("PureRC4: responding to challenge..."));
    TCriticalDataType Record;
    ExtractAMBrc3Record(Challenge, Record);
    const QByteArray Reply = EncodePacket(ChallengeReplyPacket(Record.Challenge, Key));
    LogText(SetupName, QStringLiteral("sending response to challenge..."));
    if (!Main->Write(Reply)) {
        Dialog.Fail(QStringLiteral("Error sending PureRC4 Challenge response."));
        return false;
    }
    return true;
}

// Discovery: asks the decoders for their addresses and waits for one, or two when both are needed.
bool DiscoverNetworkDecoders(const TPreferences& P, TLinkWaitDialog& Dialog, bool& SecondChosen)
{
    LogText(SetupName, QStringLiteral("setting AMBrc3/4... via Network"));
    Dialog.Text(QStringLiteral("Setting up for AMBrc3/4 via Network"));
    SetDecoderAddress(1, QString());
    // An address of an earlier scan is no answer to this one.
    SetDecoderAddress(2, QString());

    QUdpSocket Listener;
    QObject::connect(&Listener, &QUdpSocket::readyRead, &Listener, [&Listener] {
        while (Listener.hasPendingDatagrams()) {
            const QNetworkDatagram Datagram = Listener.receiveDatagram();
            IdUDPServerUDPRead(Datagram.data(), Datagram.senderAddress());
        }
    });
    const QByteArray Question = EncodePacket(DiscoveryPacket());
    bool Sent = Listener.bind(QHostAddress::AnyIPv4, DecoderNetwork.ReplyPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
    // The question goes out from the reply port, where the answers come.
    for (const QHostAddress& Target : DecoderNetwork.DiscoveryTargets)
        Sent = Sent && Listener.writeDatagram(Question, Target, DecoderNetwork.DecoderPort) == Question.size();
    if (!Sent && !TransponderEmulationActive) {
        LogText(SetupName, QStringLiteral("Discovery not sent: ") + Listener.errorString());
        Dialog.Close();
        PopupError(QStringLiteral("Unable to connect to AMBrc3 decoder on UDP port: ") + QString::number(DecoderNetwork.DecoderPort));
        return false;
    }

    const bool WantTwo = P.AMBrcMultiNetworkScan && P.SectorTiming;
    bool Found = false;
    for (int Round = 1; Round <= DECODER_WAIT_ROUNDS && !Found && !Dialog.Cancelled(); ++Round) {
        LogText(SetupName, QStringLiteral("reading decoder IP, waiting: ") + QString::number(Round) + QStringLiteral(",")
                               + DecoderAddress(1) + QStringLiteral(",") + DecoderAddress(2));
        Dialog.Progress(DECODER_WAIT_ROUNDS, Round);
        WaitForDecoder(DISCOVERY_ROUND_MS);
        if (TransponderEmulationActive)
            break;
        Found = !DecoderAddress(1).isEmpty() && (!DecoderAddress(2).isEmpty() || !WantTwo);
    }
    if (TransponderEmulationActive) {
        SetDecoderAddress(1, QStringLiteral("192.168.4.1"));
        SetDecoderAddress(2, QStringLiteral("192.168.4.2"));
    } else if (!Found) {
        LogText(SetupName, QStringLiteral("Timed out reading decoder IP address via UDP."));
        Dialog.Fail(QStringLiteral("Timed out reading decoder IP address via UDP\r\n"
                                   "Is the decoder connected?\r\n"
                                   "Has the decoder obtained an IP address via APIPA? (push the right button on the "
                                   "decoder, and check an IP address has been found)\r\n"
                                   "Is \"P3\" selected as the protocol on the decoder?\r\n"
                                   "Is your LAN set up to auto-select IP addresses?"));
        return false;
    }
    LogText(SetupName, QStringLiteral("Decoder IP addresses: ") + DecoderAddress(1) + QStringLiteral(",") + DecoderAddress(2));

    SecondChosen = false;
    if (!DecoderAddress(2).isEmpty() && ((P.MasterSlaveOption != MASTER_SLAVE_OFF && P.AMBrcMultiNetworkScan) || P.SectorTiming)) {
        const QString Select = QStringLiteral("Select decoder with address: ");
        const int Answer = PopupAskButtons(
            QStringLiteral("Multiple AMBrc via Network decoders found"),
            QStringLiteral("Two AMBrc via Network decoders detected.\r\n"
                           "If using Master/Slave, please select below the decoder to be used for THIS computer (must "
                           "NOT be the same decoder as selected for the other computer in the pair).\r\n\r\n"
                           "If using Sector Timing, please select below the MAIN decoder (the other will be used as the "
                           "sector decoder)"),
            Select + DecoderAddress(1) + QStringLiteral(",") + Select + DecoderAddress(2));
        SecondChosen = Answer == -2;
        if (P.AMBrcMultiNetworkScan && SecondChosen) {
            const QString First = DecoderAddress(1);
            SetDecoderAddress(1, DecoderAddress(2));
            SetDecoderAddress(2, First);
        }
    }
    return true;
}

// Connects decoder Which at its discovered address; shows the error and returns false when it cannot.
bool ConnectNetworkDecoder(int Which, const QString& FailureText, TLinkWaitDialog& Dialog)
{
    auto* Connection = new TDecoderConnection(DecoderAddress(Which));
    SetDecoderConnection(Which, Connection);
    if (TransponderEmulationActive)
        return true;
    LogText(SetupName, QStringLiteral("Connecting via TCP..."));
    QString Error;
    if (!Connection->Connect(DecoderNetwork.DecoderPort, DecoderNetwork.ConnectTimeoutMs, Error)) {
        LogText(SetupName, QStringLiteral("Connect failed: ") + Error);
        Dialog.Close();
        PopupError(FailureText + QString::number(DecoderNetwork.DecoderPort) + QStringLiteral(" to host: ") + Connection->Address());
        return false;
    }
    LogText(SetupName, QStringLiteral("Connected via TCP..."));
    // Whatever the decoder sent on connecting is not wanted.
    bool Failed = false;
    Connection->ReadFrame(DECODER_POLL_READ_MS, Failed);
    return true;
}

bool SetupNetworkLink(const TPreferences& P, TLinkWaitDialog& Dialog)
{
    bool SecondChosen = false;
    if (!DiscoverNetworkDecoders(P, Dialog, SecondChosen))
        return false;
    if (!ConnectNetworkDecoder(MAIN_DECODER, QStringLiteral("Unable to connect to AMBrc3/4 decoder on TCP port: "), Dialog))
        return false;
    if (P.SectorTiming
        && !ConnectNetworkDecoder(SECTOR_DECODER, QStringLiteral("Unable to connect to AMBrc3 decoder on TCP port: "), Dialog))
        return false;

    LogText(SetupName, QStringLiteral("Searching for Decoder"));
    Dialog.Text(QStringLiteral("Searching for AMBrc3 via Network"));
    if (TransponderEmulationActive) {
        MainDecoderID = EMULATED_DECODER_IDS[SecondChosen ? 1 : 0];
        SectorDecoderID = EMULATED_DECODER_IDS[SecondChosen ? 0 : 1];
        return true;
    }
    MainDecoderID = IdentifyNetworkDecoder(MAIN_DECODER, Dialog);
    if (MainDecoderID == 0) {
        Dialog.Fail(TimedOutSearching);
        return false;
    }
    Dialog.Text(QStringLiteral("Found Decoder#1, ID: ") + QString::number(MainDecoderID));
    if (P.SectorTiming && DecoderConnection(SECTOR_DECODER)) {
        SectorDecoderID = IdentifyNetworkDecoder(SECTOR_DECODER, Dialog);
        if (SectorDecoderID == 0) {
            Dialog.Fail(TimedOutSearching);
            return false;
        }
        Dialog.Text(QStringLiteral("Found Decoder#2, ID: ") + QString::number(SectorDecoderID));
    }
    return ActiveInputMethod != u'4' || AnswerChallenge(Dialog);
}

// Whether the serial port should be open: set by an open, cleared by a close of the link's own.
// While it is set, a port the system took away (cable pulled, adapter gone) is opened again.
bool SerialPortWanted = false;
QPointer<QTimer> SerialReopenTimer;  // a child of the port, gone with it

bool ConfigureAndOpenSerialPort(QSerialPort& Port)
{
    Port.close();
    Port.setBaudRate(QSerialPort::Baud9600);
    Port.setStopBits(QSerialPort::TwoStop);
    return Port.open(QIODevice::ReadWrite);
}

// The link lets go of the port: no more attempts to open it again, nothing lost to tell of.
void ForgetLostSerialPort()
{
    SerialPortWanted = false;
    SerialDecoderLost = false;
    if (SerialReopenTimer)
        SerialReopenTimer->stop();
}

void TryReopenSerialPort()
{
    if (!TransponderSerialPort || !SerialPortWanted) {
        if (SerialReopenTimer)
            SerialReopenTimer->stop();
        return;
    }
    if (!ConfigureAndOpenSerialPort(*TransponderSerialPort))
        return;
    SerialReopenTimer->stop();
    SerialDecoderLost = false;
    LogText(QStringLiteral("SerialDecoder"), QStringLiteral("port open again: ") + TransponderSerialPort->portName());
    AddStatusBarMessage(QStringLiteral("Decoder connection restored on ") + TransponderSerialPort->portName()
                            + QStringLiteral(": timing continues."),
                        QStringLiteral("H"));
}

// A read or resource error leaves a port that reports ready with nothing to read: reading it
// again would spin. The port is closed, the operator told, and it is opened again once the
// device is back; a decoder that numbers its records is then asked for the ones it sent between.
void SerialPortFailed(QSerialPort::SerialPortError Error)
{
    if (Error != QSerialPort::ResourceError && Error != QSerialPort::ReadError && Error != QSerialPort::WriteError)
        return;
    if (!TransponderSerialPort || SerialDecoderLost)
        return;
    const QString Port = TransponderSerialPort->portName();
    LogText(QStringLiteral("SerialDecoder"), QStringLiteral("port error ") + QString::number(int(Error)) + QStringLiteral(": ")
                                                 + TransponderSerialPort->errorString());
    TransponderSerialPort->close();
    if (!SerialPortWanted)
        return;
    SerialDecoderLost = true;
    AddStatusBarMessage(QStringLiteral("Decoder connection lost on ") + Port
                            + QStringLiteral(": no passings are received. Check the decoder's cable; timing continues when it is back."),
                        QStringLiteral("H"));
    if (!SerialReopenTimer) {
        SerialReopenTimer = new QTimer(TransponderSerialPort);
        SerialReopenTimer->setInterval(SERIAL_REOPEN_MS);
        QObject::connect(SerialReopenTimer, &QTimer::timeout, SerialReopenTimer, TryReopenSerialPort);
    }
    SerialReopenTimer->start();
}

}  // namespace

bool SerialPortReopening() { return SerialReopenTimer && SerialReopenTimer->isActive(); }

bool DecoderConnectionLost() { return SerialDecoderLost || NetworkDecoderLost(); }

namespace {

// The serial port of TransponderPort 1 to 4; another number keeps the device the port had.
QSerialPort& HostSerialPort()
{
    if (!TransponderSerialPort) {
        TransponderSerialPort = new QSerialPort;
        TransponderSerialPort->setPortName(TransponderSerialDevices[0]);
        QObject::connect(TransponderSerialPort, &QSerialPort::readyRead, TransponderSerialPort,
                         [] { ZylSerialPort1Receive(TransponderSerialPort->readAll()); });
        QObject::connect(TransponderSerialPort, &QSerialPort::errorOccurred, TransponderSerialPort, SerialPortFailed);
    }
    if (LinkTransponderPort >= 1 && LinkTransponderPort <= TransponderSerialDevices.size())
        TransponderSerialPort->setPortName(TransponderSerialDevices[LinkTransponderPort - 1]);
    return *TransponderSerialPort;
}

bool OpenSerialPort(QString& Error)
{
    QSerialPort& Port = HostSerialPort();
    ForgetLostSerialPort();
    if (ConfigureAndOpenSerialPort(Port)) {
        SerialPortWanted = true;
        return true;
    }
    Error = Port.errorString();
    return false;
}

void CloseSerialPort()
{
    ForgetLostSerialPort();
    if (TransponderSerialPort && TransponderSerialPort->isOpen())
        TransponderSerialPort->close();
}

// The decoder number in an 'A' decoder's information reply ("$", a separator, the number).
bool ReadInformationReply(QByteArray Text)
{
    const qsizetype Dollar = Text.indexOf('$');
    if (Dollar < 0)
        return false;
    Text.remove(0, Dollar + 2);
    LogText(SetupName, QStringLiteral("After info: ") + QString::fromLatin1(Text));
    const QByteArray Number = NextField(Text);
    LogText(SetupName, QStringLiteral("ID: ") + QString::fromLatin1(Number));
    MainDecoderID = DecoderTextToNumber(Number);
    LogTextNumber(SetupName, QStringLiteral("AMBrc DecoderId="), MainDecoderID);
    return true;
}

bool SetupSerialLink(TLinkWaitDialog& Dialog, bool Quiet)
{
    LogText(SetupName, QStringLiteral("setting serial types..."));
    HostSerialPort();
    if (!TransponderEmulationActive) {
        LogText(SetupName, QStringLiteral("opening port..."));
        QString Error;
        if (!OpenSerialPort(Error)) {
            if (!Quiet) {
                Dialog.Close();
                PopupError(QStringLiteral("Unable to open serial port for transponders: ") + Error);
            }
            return false;
        }
        LogText(SetupName, QStringLiteral("opened port."));
    }
    LogText(SetupName, QStringLiteral("Searching for Decoder"));
    Dialog.Text(QStringLiteral("Searching for Decoder"));
    FlushTransponderPort();
    const QChar Method = ActiveInputMethod;
    if (!DoNotWriteDecoder) {
        LogText(SetupName, QStringLiteral("Writing to Decoder"));
        if (Method == u'A')
            WriteToTransponderPort(Method, AMBrcInformationRequest());
    }
    // A reply may come in pieces: what each round reads is kept until the reply is whole.
    QByteArray Read;
    bool Found = false;
    for (int Round = 1; Round <= DECODER_WAIT_ROUNDS && !Found && !Dialog.Cancelled(); ++Round) {
        LogTextNumber(SetupName, QStringLiteral("round"), Round);
        Dialog.Progress(DECODER_WAIT_ROUNDS, Round);
        WaitForDecoder(SERIAL_SEARCH_ROUND_MS);
        if (TransponderEmulationActive) {
            const QByteArray Emulated = Method == u'S'
                                            ? QByteArray("@0000000001")
                                            : AMBrcInformationReply(EMULATED_DECODER_IDS[0]);
            AddRawDataRow(false, Emulated);
            Read = Emulated;
        } else
            Read += ReadFromTransponderPort(EITHER_DECODER);
        LogText(SetupName, QStringLiteral("Read: ") + QString::fromLatin1(Read));
        Found = Method == u'A' ? ReadInformationReply(Read) : Read.contains("@00");
    }
    if (!Found) {
        Dialog.Fail(TimedOutSearching);
        return false;
    }
    if (Method == u'A' && !DoNotWriteDecoder) {
        const bool Written = WriteToTransponderPort(Method, AMBrcCommand37(MainDecoderID))
                             && WriteToTransponderPort(Method, AMBrcResetTimeCommand(MainDecoderID));
        if (!Written && !Quiet)
            PopupError(QStringLiteral("Unable to write to serial port for transponders."));
    }
    LogText(SetupName, QStringLiteral("closing COM port..."));
    CloseSerialPort();
    return true;
}

// A start of the link under way: the answer it waits for (a serial decoder's echo of a command,
// the network decoders' clocks), and what it has of them.
enum class TStartStep { ResetEcho, SpeedTrapEcho, Clocks };

// A network decoder's clock as a start read it: asked for, then answered.
struct TClockSample {
    bool Asked = false;
    bool Answered = false;
    int64_t Clock = 0; // microseconds on the decoder's clock, as its answer gave it
    TTimeStamp AskedAt;
    TTimeStamp ArrivedAt; // when the answer's bytes came
};

struct TLinkStart {
    bool UnderWay = false;
    // Which start this is: one given up and begun again is another.
    int Generation = 0;
    bool Quiet = false;
    int64_t ResumedAtMs = -1;
    TTimeStamp Entered;
    TStartStep Step = TStartStep::Clocks;
    int WaitedMs = 0; // of the step under way
    bool Echoed = false; // the step's command was echoed
    QByteArray Collected; // a serial decoder's text since the command
    std::array<TClockSample, 3> Clocks; // entries MAIN_DECODER and SECTOR_DECODER
};
TLinkStart LinkStartState;
QString LastStartFailure;
// Where a new start placed the network decoders' zeros (no date: none to move), and how far before
// them a passing made after them may be timed (DecoderZeroUncertaintyMs).
TTimeStamp ZeroMoment;
int32_t ZeroUncertaintyMs = 0;

// How long each step of a start waits for its answer.
constexpr int SerialEchoWaitMs = DECODER_WAIT_ROUNDS * SERIAL_ECHO_ROUND_MS;
constexpr int ClockWaitMs = CLOCK_ROUNDS * CLOCK_ROUND_MS;

const QByteArray FrameEndByte(1, static_cast<char>(PACKET_END));

int StartRoundMs() { return LinkStartState.Step == TStartStep::Clocks ? CLOCK_ROUND_MS : SERIAL_ECHO_ROUND_MS; }

TCriticalReadIndex FailStart(const QString& Error)
{
    LinkStartState.UnderWay = false;
    ZeroMoment = TTimeStamp();
    LastStartFailure = Error;
    LogText(StartName, Error);
    if (!LinkStartState.Quiet)
        PopupError(Error);
    LogExit(StartName);
    return TRANSPONDERS_NOT_STARTED;
}

TCriticalReadIndex FinishStart()
{
    LinkStartState.UnderWay = false;
    if (!TransponderThreadRunning()) {
        LogText(StartName, QStringLiteral("Creating Thread"));
        CreateTransponderThread();
    }
    DecoderLastSeen = NowDateTime();
    LogExit(StartName);
    return CriticalBufferWriteCount();
}

// Looks at one record of what an 'A' decoder sent since the command: true when it is the answer to
// the command, a record whose fourth field begins with the command's number.
bool TakeSerialEcho(const QByteArray& CommandNumber, const QString& CheckText, const QString& OkText)
{
    QByteArray& Collected = LinkStartState.Collected;
    Collected += TransponderEmulationActive ? AMBrcCommandAnswer(MainDecoderID, CommandNumber)
                                            : ReadFromTransponderPort(EITHER_DECODER);
    LogText(StartName, QStringLiteral("read ") + QString::fromLatin1(Collected));
    const qsizetype Soh = Collected.indexOf(AMBRC_SOH);
    if (Soh >= 0) {
        Collected.remove(0, Soh);
        QByteArray Rest = Collected;
        NextField(Rest);
        NextField(Rest);
        NextField(Rest);
        LogText(StartName, CheckText + QString::fromLatin1(Rest));
        if (Rest.startsWith(CommandNumber)) {
            LogText(StartName, OkText);
            return true;
        }
    }
    const qsizetype LineEnd = Collected.indexOf("\r\n");
    if (LineEnd >= 0)
        Collected.remove(0, LineEnd + 2);
    LogText(StartName, QStringLiteral("end of checking loop ") + QString::fromLatin1(Collected));
    return false;
}

void AskDecoderClock(TDecoderConnection& Connection)
{
    if (!Connection.Write(EncodePacket(ClockRequestPacket())))
        LogText(StartName, QStringLiteral("=== ERROR error writing to TCP"));
}

// Takes the frames the network decoders sent so far: a clock answer is its decoder's sample,
// placed by when its bytes came; anything else is kept for the reader thread, which cuts it once
// the start is over, so that a passing made while the start waited is not lost.
void TakeClockAnswers()
{
    for (const int Which : {MAIN_DECODER, SECTOR_DECODER}) {
        TClockSample& Sample = LinkStartState.Clocks[Which];
        TDecoderConnection* Connection = DecoderConnection(Which);
        if (!Sample.Asked || Sample.Answered || Connection == nullptr)
            continue;
        // A decoder whose connection is down is connected again as it allows, and asked again.
        if (!TransponderEmulationActive && KeepConnectingLostDecoder(Which))
            AskDecoderClock(*Connection);
        for (;;) {
            bool Failed = false;
            TTimeStamp Arrived;
            const QByteArray Frame = Connection->ReadFrame(0, Failed, &Arrived);
            if (Frame.isEmpty())
                break;
            // Any word from a decoder that was lost brings its link back.
            NetworkDecoderAnsweredStart(Which);
            const QByteArray Read = Frame + FrameEndByte;
            AddRawDataRow(false, Read);
            if (LoggingActive.load(std::memory_order_relaxed))
                LogText(StartName, QStringLiteral("read ") + DataToHex(Read));
            QByteArray Packet;
            if (DecodeCheckedPacketInto(Read, Packet) && Packet.size() >= 9
                && PacketRecordType(Packet) == RECORD_CLOCK) {
                TCriticalDataType Record;
                Sample.Clock = ExtractAMBrc3Record(Packet, Record);
                Sample.ArrivedAt = Arrived;
                Sample.Answered = true;
                const int32_t RoundTrip = TimeStampDiff(Sample.AskedAt, Arrived);
                LogText(StartName, QStringLiteral("RTC time recovered: ") + QString::number(Sample.Clock));
                LogText(StartName,
                        QStringLiteral("decoder %1 answered the clock request in %2 ms").arg(Which).arg(RoundTrip));
                if (RoundTrip > SLOW_CLOCK_ANSWER_MS)
                    LogText(StartName,
                            QStringLiteral("=== slow clock answer of decoder %1: %2 ms round trip, its zero placed by "
                                           "when the answer came")
                                .arg(Which)
                                .arg(RoundTrip));
                break;
            }
            AppendTransponderInput(Read);
        }
    }
}

// Waits up to TimeoutMs for each decoder whose clock answer has not come to send something.
void AwaitClockAnswers(int TimeoutMs)
{
    for (const int Which : {MAIN_DECODER, SECTOR_DECODER}) {
        const TClockSample& Sample = LinkStartState.Clocks[Which];
        if (TDecoderConnection* Connection = DecoderConnection(Which); Sample.Asked && !Sample.Answered && Connection)
            Connection->AwaitFrame(TimeoutMs);
    }
}

bool AllClocksAnswered()
{
    for (const int Which : {MAIN_DECODER, SECTOR_DECODER})
        if (LinkStartState.Clocks[Which].Asked && !LinkStartState.Clocks[Which].Answered)
            return false;
    return true;
}

// Each network decoder's zero from its own answer. A new start places it at the moment the main
// decoder's clock was asked for: the clock the answer carries, less the time from then to the
// answer's arrival. A resumed race keeps the zero it had, else takes the clock less the race time
// when the answer came.
TCriticalReadIndex PlaceDecoderZeros()
{
    const bool Resumed = LinkStartState.ResumedAtMs >= 0;
    const TClockSample& Main = LinkStartState.Clocks[MAIN_DECODER];
    const TClockSample& Sector = LinkStartState.Clocks[SECTOR_DECODER];
    const TTimeStamp Zero = Main.Asked ? Main.AskedAt : Sector.AskedAt;
    const auto ZeroOf = [&](const TClockSample& Sample, int64_t Kept) -> int64_t {
        if (!Resumed)
            return Sample.Clock - int64_t(TimeStampDiff(Zero, Sample.ArrivedAt)) * 1000;
        if (Kept != 0)
            return Kept;
        const int64_t RaceTimeMs = LinkStartState.ResumedAtMs + TimeStampDiff(LinkStartState.Entered, Sample.ArrivedAt);
        return Sample.Clock - RaceTimeMs * 1000;
    };
    int32_t RoundTrip = 0;
    if (Main.Asked && !TransponderEmulationActive) {
        MainDecoderStartTime = ZeroOf(Main, KeptDecoderZero.Kept ? KeptDecoderZero.Main : 0);
        RoundTrip = std::max(RoundTrip, TimeStampDiff(Main.AskedAt, Main.ArrivedAt));
    }
    if (Sector.Asked) {
        SectorDecoderStartTime = ZeroOf(Sector, KeptDecoderZero.Kept ? KeptDecoderZero.Sector : 0);
        RoundTrip = std::max(RoundTrip, TimeStampDiff(Sector.AskedAt, Sector.ArrivedAt));
    }
    if (!Resumed && !TransponderEmulationActive && (Main.Asked || Sector.Asked)) {
        ZeroMoment = Zero;
        // The decoder read its clock at most the round trip before its answer came, so a zero
        // placed by the arrival stands early by up to that, never late: a passing is timed late if
        // anything. Only the stamps' own millisecond can put one made after the zero before it.
        ZeroUncertaintyMs = 1;
        LogText(StartName, QStringLiteral("decoders' zero placed at the clock request, the slowest answer after %1 ms")
                               .arg(RoundTrip));
    }
    if (Resumed)
        LogText(StartName, QStringLiteral("time base kept for the resumed race: ")
                               + QString::number(MainDecoderStartTime.load())
                               + (KeptDecoderZero.Kept ? QStringLiteral(" (its own zero)")
                                                       : QStringLiteral(" (from the PC's clock)")));
    return FinishStart();
}

// The network decoders' clocks asked for (the emulation's read at once): the start waits for
// their answers, or goes on when there is nothing to await.
TCriticalReadIndex AskDecoderClocks()
{
    if (!IsNetworkInputMethod(ActiveInputMethod))
        return FinishStart();
    // The emulation's clock is the PC's: a new start's zero is now; a resumed race's is the zero
    // it kept (else its race time back from now), so the emulation goes on from it.
    if (TransponderEmulationActive) {
        const int64_t NowUs = NowDateTime().toMSecsSinceEpoch() * 1000;
        const int64_t ResumedAtMs = LinkStartState.ResumedAtMs;
        if (ResumedAtMs < 0) {
            MainDecoderStartTime = NowUs;
            LogText(StartName, QStringLiteral("RTC time fudged: ") + QString::number(NowUs));
        } else {
            MainDecoderStartTime = KeptDecoderZero.Kept && KeptDecoderZero.Main != 0 ? KeptDecoderZero.Main
                                                                                      : NowUs - ResumedAtMs * 1000;
            LogText(StartName, QStringLiteral("the emulation goes on from the race's zero: ")
                                   + QString::number(MainDecoderStartTime.load()));
        }
    }
    // A decoder whose connection was lost (in a race before, or while nothing read it) is
    // connected again now: nothing is flushed from or written to a dead connection. One still down
    // is tried again on the reader's back-off while the start waits for its clock.
    if (!TransponderEmulationActive)
        for (const int Which : {MAIN_DECODER, SECTOR_DECODER})
            ConnectLostDecoderNow(Which);
    if (DecoderConnection(MAIN_DECODER)) {
        FlushTransponderPort();
        if (UseAMBrcResend)
            ResetSequenceResend();
    }
    LinkStartState.Step = TStartStep::Clocks;
    LinkStartState.WaitedMs = 0;
    bool Awaited = false;
    for (const int Which : {MAIN_DECODER, SECTOR_DECODER}) {
        TDecoderConnection* Connection = DecoderConnection(Which);
        if (Connection == nullptr)
            continue;
        LogText(StartName, QStringLiteral("AMBrc P3 - get decoder %1 time at start").arg(Which));
        TClockSample& Sample = LinkStartState.Clocks[Which];
        Sample = TClockSample();
        Sample.Asked = true;
        Sample.AskedAt = TimeStampNow();
        if (TransponderEmulationActive) {
            Sample.Answered = true;
            Sample.Clock = NowDateTime().toMSecsSinceEpoch() * 1000;
            Sample.ArrivedAt = Sample.AskedAt;
            continue;
        }
        if (Connection->IsConnected())
            AskDecoderClock(*Connection);
        else
            LogText(StartName, QStringLiteral("decoder %1 not connected: its clock is asked for once it is connected again")
                                   .arg(Which));
        Awaited = true;
    }
    if (!Awaited)
        return PlaceDecoderZeros();
    return TakeStartAnswers() ? PlaceDecoderZeros() : TRANSPONDERS_STARTING;
}

// After the counter reset: speed trap mode when wanted, then on.
TCriticalReadIndex AfterCounterReset()
{
    if (!SpeedTrapMode)
        return AskDecoderClocks();
    LogText(StartName, QStringLiteral("AMBrc-setting speed trap mode"));
    LastDecoderSequence = -1;
    LinkStartState.Step = TStartStep::SpeedTrapEcho;
    LinkStartState.WaitedMs = 0;
    LinkStartState.Echoed = false;
    LinkStartState.Collected.clear();
    WriteToTransponderPort(ActiveInputMethod, AMBrcSpeedTrapCommand(MainDecoderID));
    return TakeStartAnswers() ? AskDecoderClocks() : TRANSPONDERS_STARTING;
}

} // namespace

void WaitForDecoder(int Milliseconds)
{
    const TDecoderWaitRoutine Wait = DecoderWait.Get();
    if (Wait)
        Wait(Milliseconds);
}

QString InputMethodDescription(QChar Method)
{
    switch (Method.unicode()) {
    case u'4': return QStringLiteral("MyLaps PureRC4 via Network");
    case u'N': return QStringLiteral("MyLaps RC3/RC4Hybrid via Network");
    case u'A': return QStringLiteral("AMBrc via serial");
    case u'S': return QStringLiteral("AMB20 Serial (Old style)/KO");
    case u'K': return QStringLiteral("Keyboard");
    default: return QString();
    }
}

QString TransponderLabelText(QChar Method, bool Sectors)
{
    QString Text = Method == u'K' ? QStringLiteral("Keyboard") : InputMethodDescription(Method);
    if (Sectors)
        Text += QStringLiteral("\r\nSectors");
    return Text;
}

QString DecoderAddress(int Which)
{
    QMutexLocker Locker(&AddressLock);
    return Which == 1 || Which == 2 ? DecoderAddresses[Which] : QString();
}

bool SetupTransponders(bool Quiet)
{
    LogText(SetupName, QStringLiteral("SetupTransponders, ") + (Quiet ? QStringLiteral("True") : QStringLiteral("False")));
    if (AnyRaceOrTestOpen()) {
        PopupError(LastChanceCheck + QStringLiteral("Cannot setup transponders with a transponder test, race or practice running"));
        return false;
    }
    const TPreferences& P = *LivePreferences;
    TransponderTestDone = false;
    ActiveInputMethod = P.RaceInputMethod;
    LinkTransponderPort = P.TransponderPort;
    SpeedTrapMode = P.SpeedTrapUse;
    LinkSectorTiming = P.SectorTiming;
    ShowTransponderLabel();
    TransponderColour(u'D', 0);
    if (!IsDecoderInputMethod(ActiveInputMethod)) {
        LogText(SetupName, QStringLiteral("No decoder for input method ") + ActiveInputMethod);
        return DecoderLinkReady = true;
    }

    TLinkWaitDialog Dialog(Quiet);
    Dialog.Open(QStringLiteral("Setting up transponders..."), true);
    LogText(SetupName, QStringLiteral("InitializeCriticalSection"));
    CriticalBufferLockActive = true;
    // Bytes an earlier link left uncut are no answer to this one.
    EmptyTransponderInput();
    if (UseAMBrcResend && ActiveInputMethod != u'S')
        ResetSequenceResend();

    DecoderLinkReady = IsNetworkInputMethod(ActiveInputMethod) ? SetupNetworkLink(P, Dialog) : SetupSerialLink(Dialog, Quiet);
    Dialog.Close();
    LogExit(SetupName);
    return DecoderLinkReady;
}

void AlignDecoderTimeBase(const TTimeStamp& RaceStart)
{
    if (ZeroMoment.Date == 0)
        return;
    const int64_t ShiftUs = int64_t(TimeStampDiff(ZeroMoment, RaceStart)) * 1000;
    ZeroMoment = TTimeStamp();
    if (LinkStartState.Clocks[MAIN_DECODER].Asked)
        MainDecoderStartTime += ShiftUs;
    if (LinkStartState.Clocks[SECTOR_DECODER].Asked)
        SectorDecoderStartTime += ShiftUs;
    LogText(StartName, QStringLiteral("time base moved to the race start by ") + QString::number(ShiftUs) + QStringLiteral(" us"));
}

int32_t DecoderZeroUncertaintyMs() { return ZeroUncertaintyMs; }

TCriticalReadIndex BeginStartTransponders(bool Quiet, int64_t ResumedAtMs)
{
    if (LinkStartState.UnderWay) {
        LogText(StartName, QStringLiteral("a start of the link is under way: not started again"));
        return TRANSPONDERS_NOT_STARTED;
    }
    LogEnter(StartName);
    const int Generation = LinkStartState.Generation + 1;
    LinkStartState = TLinkStart();
    LinkStartState.Generation = Generation;
    LinkStartState.UnderWay = true;
    LinkStartState.Quiet = Quiet;
    LinkStartState.ResumedAtMs = ResumedAtMs;
    LinkStartState.Entered = TimeStampNow();
    LastStartFailure.clear();
    ZeroMoment = TTimeStamp();
    ZeroUncertaintyMs = 0;
    RaceClockStartAfterDecoderZeroMs = 0;
    TimingReceived = false;
    // A decoder connected again before this start sent nothing this start's reader missed.
    ForgetNetworkDecoderReturns();
    EmptyTransponderInput();
    const QChar Method = ActiveInputMethod;
    if (Method == u'S')
        FlushTransponderPort();
    if (IsSerialInputMethod(Method)) {
        LogText(StartName, QStringLiteral("opening COM port..."));
        QString Error;
        if (!TransponderEmulationActive && !OpenSerialPort(Error)) {
            LogText(StartName, Error);
            return FailStart(QStringLiteral("Error opening COM port"));
        }
    }
    if (Method != u'A')
        return AskDecoderClocks();
    if (ResumedAtMs >= 0) {
        // The decoder's time counter still runs from the race's start.
        LogText(StartName, QStringLiteral("AMBrc timer kept for the resumed race at ") + QString::number(ResumedAtMs));
        return AskDecoderClocks();
    }
    LogText(StartName, QStringLiteral("AMBrc-resetting timer"));
    // Gaps are watched with resending off too: the operator is told of passings lost.
    ResetSequenceResend();
    const QByteArray Reset = AMBrcResetTimeCommand(MainDecoderID);
    LogText(StartName, QStringLiteral("Sending: ") + QString::fromLatin1(Reset).trimmed());
    WriteToTransponderPort(Method, Reset);
    LinkStartState.Step = TStartStep::ResetEcho;
    return TakeStartAnswers() ? AfterCounterReset() : TRANSPONDERS_STARTING;
}

bool TakeStartAnswers()
{
    TLinkStart& S = LinkStartState;
    if (!S.UnderWay)
        return true;
    switch (S.Step) {
    case TStartStep::ResetEcho:
    case TStartStep::SpeedTrapEcho: {
        const bool Reset = S.Step == TStartStep::ResetEcho;
        S.Echoed = S.Echoed
                   || TakeSerialEcho(
                       QByteArray::number(Reset ? AMBRC_COMMAND_RESET_TIME : AMBRC_COMMAND_SPEED_TRAP),
                       Reset ? QStringLiteral("checking for timer ") : QStringLiteral("checking for speed trap "),
                       Reset ? QStringLiteral("reset timer echoed ok") : QStringLiteral("speed trap echoed ok"));
        return S.Echoed;
    }
    case TStartStep::Clocks:
        TakeClockAnswers();
        return AllClocksAnswered();
    }
    return true;
}

TCriticalReadIndex MoveStartTranspondersOn(int WaitedMs)
{
    TLinkStart& S = LinkStartState;
    if (!S.UnderWay)
        return TRANSPONDERS_NOT_STARTED;
    const bool Answered = TakeStartAnswers();
    if (!Answered)
        S.WaitedMs += std::max(WaitedMs, 0);
    LogTextNumber(StartName, QStringLiteral("waiting ... "), S.WaitedMs);
    if (Answered) {
        switch (S.Step) {
        case TStartStep::ResetEcho:
            return AfterCounterReset();
        case TStartStep::SpeedTrapEcho:
            return AskDecoderClocks();
        case TStartStep::Clocks:
            return PlaceDecoderZeros();
        }
    }
    if (S.WaitedMs < (S.Step == TStartStep::Clocks ? ClockWaitMs : SerialEchoWaitMs))
        return TRANSPONDERS_STARTING;
    switch (S.Step) {
    case TStartStep::ResetEcho:
        // A developer works on without the decoder's answer.
        if (!WizardMode)
            return FailStart(QStringLiteral("Timed out waiting to reset AMBrc decoder time counter"));
        LogText(StartName, QStringLiteral("timer reset not echoed: link started all the same (Wizard mode)"));
        return AfterCounterReset();
    case TStartStep::SpeedTrapEcho:
        return FailStart(QStringLiteral("Timed out waiting to set speed trap mode"));
    case TStartStep::Clocks:
        return FailStart(QStringLiteral("Timed out waiting to recover AMBrc3 decoder time counter"));
    }
    return TRANSPONDERS_STARTING;
}

bool StartTranspondersUnderWay() { return LinkStartState.UnderWay; }

void AbandonStartTransponders()
{
    if (!LinkStartState.UnderWay)
        return;
    LinkStartState.UnderWay = false;
    ZeroMoment = TTimeStamp();
    LogText(StartName, QStringLiteral("start given up"));
    LogExit(StartName);
}

QString StartTranspondersFailure() { return LastStartFailure; }

TCriticalReadIndex StartTransponders(bool Quiet, int64_t ResumedAtMs)
{
    TCriticalReadIndex Index = BeginStartTransponders(Quiet, ResumedAtMs);
    const int Generation = LinkStartState.Generation;
    // Every event is served meanwhile: the box keeps the other windows out (a collection's own
    // dialog does so already), and its Cancel gives the start up.
    TLinkWaitDialog Dialog(Quiet || TransponderCollectionRunning());
    if (Index == TRANSPONDERS_STARTING)
        Dialog.Open(QStringLiteral("Starting transponders..."), true);
    while (Index == TRANSPONDERS_STARTING) {
        const int Round = StartRoundMs();
        const int Rounds = (LinkStartState.Step == TStartStep::Clocks ? ClockWaitMs : SerialEchoWaitMs) / Round;
        Dialog.Progress(Rounds, LinkStartState.WaitedMs / Round + 1);
        WaitForDecoder(Round);
        if (Dialog.Cancelled() && LinkStartState.Generation == Generation) {
            LogText(StartName, QStringLiteral("cancelled by the operator"));
            AbandonStartTransponders();
        }
        // The events ran: a stop of the link meanwhile gave this start up.
        if (!LinkStartState.UnderWay || LinkStartState.Generation != Generation)
            return TRANSPONDERS_NOT_STARTED;
        // As a reader's read does, each round gives a network decoder a moment to answer.
        if (LinkStartState.Step == TStartStep::Clocks && !TransponderEmulationActive)
            AwaitClockAnswers(DECODER_POLL_READ_MS);
        Index = MoveStartTranspondersOn(Round);
    }
    return Index;
}

bool RequestMissedPassings(int Which, uint32_t LastSequence)
{
    const QString Name = QStringLiteral("RequestMissedPassings");
    if (ActiveInputMethod == u'A') {
        ResendPassingRecords();
        return true;
    }
    TDecoderConnection* Connection = IsNetworkInputMethod(ActiveInputMethod) ? DecoderConnection(Which) : nullptr;
    if (Connection == nullptr) {
        LogText(Name, QStringLiteral("no decoder to ask"));
        return false;
    }
    const uint32_t From = LastSequence + 1;
    const uint32_t Until = LastSequence == 0 ? UINT32_MAX : From + (MISSED_PASSINGS_ASKED - 1);
    LogText(Name, QStringLiteral("decoder %1: passings %2 to %3").arg(Which).arg(From).arg(Until));
    if (TransponderEmulationActive)
        return true;
    const QByteArray Request = EncodePacket(ResendRequestPacket(From, Until));
    if (!Connection->Write(Request)) {
        LogText(Name, QStringLiteral("=== ERROR error writing to TCP"));
        return false;
    }
    AddRawDataRow(true, Request);
    return true;
}

void StopTransponders()
{
    const QString Name = QStringLiteral("StopTransponders");
    AbandonStartTransponders();
    LogText(Name, QStringLiteral("stopping thread..."));
    DestroyTransponderThread();
    LogText(Name, QStringLiteral("stopped thread."));
    if (IsSerialInputMethod(ActiveInputMethod)) {
        LogText(Name, QStringLiteral("closing COM port..."));
        CloseSerialPort();
        LogText(Name, QStringLiteral("closed COM port."));
    }
}

void ShutdownTransponders(QChar Method)
{
    const QString Name = QStringLiteral("ShutdownTransponders");
    LogText(Name, QStringLiteral("ShutdownTransponders, ") + Method);
    if (AnyRaceOrTestOpen()) {
        PopupError(LastChanceCheck + QStringLiteral("Cannot shutdown transponders with a transponder test, race or practice running"));
        return;
    }
    AbandonStartTransponders();
    TLinkWaitDialog Dialog(false);
    Dialog.Open(QStringLiteral("Shutting down Transponders..."), false);
    // Only a link that was open has anything to settle: keyboard input never waits.
    const bool LinkWasOpen = DecoderConnection(MAIN_DECODER) || DecoderConnection(SECTOR_DECODER) || TransponderSerialPort;
    // A reader still running would use the connections freed below.
    DestroyTransponderThread();
    // What the link was set up with goes, whatever the setting says now.
    if (DecoderConnection(MAIN_DECODER) || DecoderConnection(SECTOR_DECODER)) {
        LogText(Name, QStringLiteral("Shutting down AMBrc P3 via Network..."));
        for (const int Which : {MAIN_DECODER, SECTOR_DECODER}) {
            TDecoderConnection* Connection = DecoderConnection(Which);
            if (!Connection)
                continue;
            QString Error;
            if (Connection->IsConnected() && !Connection->Disconnect(Error))
                LogText(Name, QStringLiteral("Error disconnecting transponder network port: ") + Error);
            SetDecoderConnection(Which, nullptr);
        }
    }
    if (UseAMBrcResend)
        ResetSequenceResend();
    if (TransponderSerialPort) {
        QObject::disconnect(TransponderSerialPort, nullptr, nullptr, nullptr);
        QCoreApplication::processEvents();
        CloseSerialPort();
        delete std::exchange(TransponderSerialPort, nullptr);
        QCoreApplication::processEvents();
    }
    LogText(Name, QStringLiteral("deleting critical section..."));
    CriticalBufferLockActive = false;
    LogText(Name, QStringLiteral("deleted critical section."));
    if (LinkWasOpen)
        WaitForDecoder(SHUTDOWN_SETTLE_MS);
    Dialog.Close();
}

bool RestartTranspondersForSettings(const TPreferences& Prior, const TPreferences& Live, bool RestartLink)
{
    if (Prior.RaceInputMethod == Live.RaceInputMethod && Prior.SectorTiming == Live.SectorTiming && !RestartLink)
        return false;
    ShutdownTransponders(Live.RaceInputMethod);
    DecoderLinkReady = SetupTransponders(false);
    return true;
}

void ZylSerialPort1Receive(const QByteArray& Received)
{
    const QString Name = QStringLiteral("ZylSerialPort1Receive");
    if (LoggingActive.load(std::memory_order_relaxed))
        LogText(Name, QStringLiteral("ZylSerialPort1Receive, ") + QString::fromLatin1(Received));
    if (CriticalBufferLockActive)
        AppendTransponderInput(Received);
    else
        LogText(Name, QStringLiteral("Critical Section not current!"));
}

bool IdUDPServerUDPRead(const QByteArray& Datagram, const QHostAddress& Sender)
{
    const QString Name = QStringLiteral("IdUDPServerUDPRead");
    // Only a decoder's own reply is taken: any host may send to this port, and an address claimed
    // for another host would have the link connect there.
    QByteArray Packet;
    const bool Whole = Datagram.startsWith(static_cast<char>(PACKET_START)) && Datagram.endsWith(static_cast<char>(PACKET_END));
    const bool Valid = Whole && DecodeCheckedPacketInto(Datagram, Packet);
    TCriticalDataType Record;
    if (Valid)
        ExtractAMBrc3Record(Packet, Record);
    const QHostAddress Claimed(Record.IPAddress);
    bool FromItself = false;
    Sender.toIPv4Address(&FromItself);
    FromItself = FromItself && !Record.IPAddress.isEmpty() && Claimed.toIPv4Address() == Sender.toIPv4Address();
    if (!Valid || Record.Data == CRITICAL_DATA_BAD || !FromItself) {
        LogText(Name, QStringLiteral("Discovery reply dropped from ") + Sender.toString() + QStringLiteral(": ")
                          + (!Valid ? QStringLiteral("not a whole frame with a good check sum")
                                    : Record.IPAddress.isEmpty() ? QStringLiteral("no address in it")
                                                                 : QStringLiteral("it claims the address ") + Record.IPAddress));
        return false;
    }
    QMutexLocker Locker(&AddressLock);
    DecoderAddresses[DecoderAddresses[1].isEmpty() ? 1 : 2] = Record.IPAddress;
    LogText(Name, QStringLiteral("Read decoder IP address via UDP: ") + Record.IPAddress);
    return true;
}
