#include "race/MasterSlave.h"

#include "kit/tvClock.h"
#include "kit/tvCodePage.h"
#include "kit/tvExceptions.h"
#include "kit/tvFTP.h"
#include "kit/tvCommon.h"
#include "kit/tvIniFile.h"
#include "kit/tvLog.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvSpeech.h"
#include "kit/tvTextFile.h"
#include "kit/tvUtilities.h"
#include "decoder/TransponderTest.h"
#include "model/DataLinesAndTexts.h"
#include "model/CredentialStore.h"
#include "model/EntriesFile.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/PreferenceFile.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "platform/WindowMessages.h"
#include "progression/MeetingProgress.h"
#include "progression/NextRaceChoice.h"
#include "progression/RaceResultFile.h"
#include "race/MasterSlaveDialogs.h"
#include "race/MasterSlaveProtocol.h"
#include "race/RaceStartCalls.h"
#include "race/RaceView.h"
#include "setup/MeetingFolder.h"
#include "setup/MeetingSetupServices.h"

#include <QCoreApplication>
#include <QPointer>
#include <QDir>
#include <QHostAddress>
#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <array>
#include <atomic>
#include <deque>
#include <iterator>
#include <memory>
#include <utility>

TSeam<TMasterSlavePreferencesLoader> MasterSlavePreferencesLoader;

namespace {

const QString MasterSlaveLogName = QStringLiteral("MasterSlave");
const QString SendName = QStringLiteral("SendLinkStep");
const QString TransferName = QStringLiteral("TransferFileMasterSlave");
const QString MasterSlaveLoadName = QStringLiteral("MasterSlaveLoadSlaveFile");
const QString ReceivingFileText = QStringLiteral("Receiving file from Master");
const QString CancelledOnMasterText = QStringLiteral("Sending of file cancelled on Master.");
const QString TransferBusyText = QStringLiteral("Another file is being sent or received: try again when it is done.");
const QString NoKeyLabelText = QStringLiteral("M/S: no key");

// The link's own timer looks at the message in hand this often.
constexpr int ExchangeCheckMs = 50;
// A master that asked for a race result gives the slave this long to begin the transfer, and
// again after each record, before it takes files the other way again.
constexpr qint64 RecoveryWaitMs = 30000;
constexpr int RecoveryCheckMs = 1000;
constexpr int SendAttempts = 2;
// How often the answer to the last message taken goes again when that message is heard again.
constexpr int RepeatAnswers = 3;

// The awaited answers, one flag each; the recover request's own flag last.
enum TAckFlag { AckRequest, AckStart, AckCancel, AckFinish, AckChange, AckSof, AckEof, AckRecord, AckRecover,
                AckRecoverSeen, AckFlagCount };

int AckFlagOf(const QString& Ack)
{
    using namespace MasterSlaveText;
    static const QList<std::pair<QString, int>> Pairs = {
        {RequestAck, AckRequest}, {StartRaceAck, AckStart},   {CancelRaceAck, AckCancel},
        {FinishRaceAck, AckFinish}, {SofAck, AckSof},         {EofAck, AckEof},
        {RecordAck, AckRecord},   {RecoverAck, AckRecover},   {ChangeRaceAck, AckChange},
        {RecoverRequest, AckRecoverSeen}};
    for (const auto& [Text, Flag] : Pairs)
        if (Text == Ack)
            return Flag;
    return -1;
}

// What the listener did not act on, counted for the log a period at a time: a flood of
// datagrams from forged sources, or of replays, must grow neither the memory nor the log. The
// first refusal of a quiet time is logged at once, with its source and reason; the rest of its
// period goes into one line when the period is over. Stale datagrams (genuine, but made for an
// earlier link) are answered with an announcement, which a few of them a second need.
struct TRefusalTally {
    bool Open = false;
    qint64 PeriodStart = 0;
    qint64 Refused = 0;
    qint64 StaleAnswered = 0;
    qint64 StaleUnanswered = 0;
    QStringList Sources;   // at most MasterSlaveRefusalSourcesKept, for the log line
    bool MoreSources = false;
    double Answers = MasterSlaveStaleAnswerBurst;
    qint64 AnswersAt = 0;
};

// The link's state shared by the listener thread and the main thread.
struct TLinkState {
    std::array<std::atomic<bool>, AckFlagCount> Flags{};
    std::atomic<bool> On{false};
    std::atomic<int> Option{MASTER_SLAVE_OFF};
    std::atomic<int> ReceivingRole{MASTER_SLAVE_SLAVE};
    std::atomic<qint64> RecoveryDeadline{0};  // tick; 0 while no fetched-back result is awaited
    std::atomic<bool> Receiving{false};
    std::atomic<bool> Sending{false};
    std::atomic<bool> CancelRequested{false};
    std::atomic<int> ExpectedRecords{0};
    std::atomic<int> ReceivedRecords{0};
    std::atomic<int> AnswersNotTaken{0};
    QMutex Lock;                  // guards what follows
    QStringList Received;
    QString RecoverParameter;
    QString Peer;                 // blank until known
    TRefusalTally Tally;
    quint16 Port = 0;
    QHostAddress Local;
    QHostAddress Listen;          // where the listener binds
    QHostAddress Target;          // where datagrams go: the named peer, else the broadcast address
    // The message whose answer the main thread awaits, and the peer's nonce it was sealed for:
    // sent again at once when the peer's current nonce becomes known meanwhile.
    QByteArray Awaited;
    uint64_t AwaitedEcho = 0;
    // The datagram last sent for the message in hand: its second attempt goes as these very
    // bytes, so the other PC knows it for a repeat of what it may have acted on already.
    QByteArray SentDatagram;
    // The answer the message in hand awaits: its flag (-1: none), the counters its datagrams went
    // with (one for both attempts, another when it was sealed again for the peer's new nonce)
    // and, for a file record, the record's number. An answer counts only when it names one of
    // these counters (and echoes that record): an answer to an earlier message, late or said
    // again, or one played again by anyone, acknowledges nothing else.
    int AnswerFlag = -1;
    QList<uint64_t> AnswerCounters;
    int AnswerRecord = -1;
    // The counter of the last end of file taken: the rebuilt file's own EOF answer names it too.
    uint64_t EofCounter = 0;
    // Seals and judges the datagrams; made before the listener starts, freed after it ended.
    std::unique_ptr<TLinkGuard> Guard;
};

TLinkState& Link()
{
    static TLinkState State;
    return State;
}

QString SourceText(const QHostAddress& From)
{
    return QHostAddress(From.toIPv4Address()).toString();
}

// The line for the period that ends now; empty when nothing was counted in it. Under the lock.
QString CloseRefusalPeriod(TRefusalTally& Tally, qint64 Now)
{
    QString Line;
    if (Tally.Refused > 0 || Tally.StaleAnswered > 0 || Tally.StaleUnanswered > 0)
        Line = QStringLiteral("in the last %1 s: %2 more datagrams refused, from %3%4 sources (%5); %6 stale datagrams "
                              "answered, %7 not answered")
                   .arg((Now - Tally.PeriodStart + 999) / 1000)
                   .arg(Tally.Refused)
                   .arg(Tally.MoreSources ? QStringLiteral("more than ") : QString())
                   .arg(Tally.Sources.size())
                   .arg(Tally.Sources.join(QStringLiteral(", ")))
                   .arg(Tally.StaleAnswered)
                   .arg(Tally.StaleUnanswered);
    const double Answers = Tally.Answers;
    const qint64 AnswersAt = Tally.AnswersAt;
    Tally = TRefusalTally();
    Tally.Answers = Answers;
    Tally.AnswersAt = AnswersAt;
    return Line;
}

// Opens the period of Now when none is open, closing one that ran out; gives the line of the
// closed one. Under the lock.
QString OpenRefusalPeriod(TRefusalTally& Tally, qint64 Now, bool& Opened)
{
    QString Line;
    if (Tally.Open && Now - Tally.PeriodStart >= MasterSlaveRefusalPeriodMs)
        Line = CloseRefusalPeriod(Tally, Now);
    Opened = !Tally.Open;
    if (Opened) {
        Tally.Open = true;
        Tally.PeriodStart = Now;
    }
    return Line;
}

void LogRefusalLine(const QString& Line)
{
    if (!Line.isEmpty())
        LogText(MasterSlaveLogName, Line);
}

QString LoggedMessage(const QString& Message)
{
    // A record and its answer carry file text (a preference set's too): only the record's number
    // and the length go to the log.
    for (const QString& Head : {MasterSlaveText::Record, MasterSlaveText::RecordAck})
        if (Message.startsWith(Head))
            return Message.left(Head.size() + 6) + QStringLiteral(" (%1 characters)").arg(Message.size());
    return Message;
}

void PostFromListener(TMessageNumber Msg, qintptr WParam = 0)
{
    PostToMainWindow(Msg, WParam, 0);
}

// An answer came (Text, naming this PC's message of counter Answers). It acknowledges the message
// in hand only when it answers that very message; then the main thread takes it at once rather
// than at its timer's next turn. The flag is set under the lock under which the main thread
// clears it for the next message, so an answer judged for one message never lands on the next.
void Acknowledged(int Flag, const QString& Text, uint64_t Answers)
{
    TLinkState& L = Link();
    {
        QMutexLocker Guard(&L.Lock);
        const bool Counts = Flag == L.AnswerFlag && Answers != 0 && L.AnswerCounters.contains(Answers)
                            && (Flag != AckRecord || (L.AnswerRecord >= 0 && TransferRecordNumber(Text) == L.AnswerRecord));
        if (!Counts) {
            Guard.unlock();
            ++L.AnswersNotTaken;
            LogText(MasterSlaveLogName, QStringLiteral("an answer to another message, not taken: ") + LoggedMessage(Text));
            return;
        }
        L.Flags[size_t(Flag)] = true;
        // The slave starts sending the result right after this answer, and its start of file
        // must find the master receiving: the main thread, busy with a window or the race, may
        // take the answer only after it came, and a start not taken is not taken when it is
        // said again either.
        if (Flag == AckRecover) {
            L.ReceivingRole = MASTER_SLAVE_MASTER;
            L.RecoveryDeadline = TickCount() + RecoveryWaitMs;
        }
    }
    QMetaObject::invokeMethod(qApp, [] { MoveMasterSlaveExchangeOn(); }, Qt::QueuedConnection);
}

// A transfer that ends on the receiving PC: a fetched-back result was the only thing the master
// receives, so the slave receives again afterwards.
void EndReceiving()
{
    Link().Receiving = false;
    Link().ReceivingRole = MASTER_SLAVE_SLAVE;
    Link().RecoveryDeadline = 0;
}

// The slave is still delivering the result the master asked for: its time starts again.
void ExtendRecovery()
{
    TLinkState& L = Link();
    if (L.RecoveryDeadline != 0)
        L.RecoveryDeadline = TickCount() + RecoveryWaitMs;
}

// The receiving role, after giving up a fetched-back result that did not come (or stopped
// coming) in time: the master takes files the other way again.
int ReceivingRoleNow()
{
    TLinkState& L = Link();
    qint64 Deadline = L.RecoveryDeadline;
    if (Deadline != 0 && TickCount() >= Deadline && L.RecoveryDeadline.compare_exchange_strong(Deadline, 0)) {
        LogText(MasterSlaveLogName, QStringLiteral("race result from the Slave not received in time"));
        const bool WasReceiving = L.Receiving.exchange(false);
        L.ReceivingRole = MASTER_SLAVE_SLAVE;
        if (WasReceiving)
            PostFromListener(WM_RECEIVED_FILE, 1);
    }
    return L.ReceivingRole;
}

bool IsAnswer(TSlaveMessage Row)
{
    switch (Row) {
    case TSlaveMessage::RequestAck:
    case TSlaveMessage::StartRaceAck:
    case TSlaveMessage::CancelRaceAck:
    case TSlaveMessage::FinishRaceAck:
    case TSlaveMessage::ChangeRaceAck:
    case TSlaveMessage::RecoverAck:
    case TSlaveMessage::SofAck:
    case TSlaveMessage::RecordAck:
    case TSlaveMessage::EofAck: return true;
    default: return false;
    }
}

// The listener: lives in its own thread; only sets flags, stores records, answers and posts.
class TMasterSlaveListener : public QThread {
public:
    // Released once the listener takes datagrams (or could not bind).
    QSemaphore Bound;

    void run() override
    {
        QUdpSocket Socket;
        QUdpSocket Answer;
        TLinkState& L = Link();
        if (!Socket.bind(L.Listen, L.Port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
            LogText(MasterSlaveLogName, QStringLiteral("listener cannot bind port %1: %2").arg(L.Port).arg(Socket.errorString()));
            Bound.release();
            return;
        }
        LogText(MasterSlaveLogName, QStringLiteral("listening on %1 port %2").arg(L.Listen.toString()).arg(L.Port));
        Answer.bind(L.Local, 0);
        FAnswer = &Answer;
        connect(&Socket, &QUdpSocket::readyRead, &Socket, [this, &Socket] { ReadAll(Socket); }, Qt::DirectConnection);
        Bound.release();
        // Tells the other PC this link's nonce, so its first message already counts.
        SendSealed(QByteArray());
        exec();
        FAnswer = nullptr;
    }

private:
    void ReadAll(QUdpSocket& Socket)
    {
        while (Socket.hasPendingDatagrams()) {
            const qint64 Size = Socket.pendingDatagramSize();
            QByteArray Data(int(std::max<qint64>(Size, 0)), '\0');
            QHostAddress From;
            Socket.readDatagram(Data.data(), Data.size(), &From);
            if (Size > DatagramBufferSize + TagLength) {
                Refused(From, QStringLiteral("longer than any message"));
                continue;
            }
            // Once the other PC is known, no one else is heard: a third PC, even one that holds
            // the key, must not take its place in the guard.
            if (!MayBePeer(From)) {
                if (!Link().Guard->LooksOwn(Data))
                    Refused(From, QStringLiteral("not the other PC of the link"));
                continue;
            }
            const TLinkGuard::TJudgement Judgement = Link().Guard->Judge(Data);
            switch (Judgement.Verdict) {
            case TLinkGuard::TVerdict::Refuse:
                if (Judgement.Repeat && Judgement.Sender == FLastSender && Judgement.Counter == FLastCounter) {
                    // The other PC said its last message again, having missed the answer: an
                    // answered message gets its answer again and is not acted on twice; one this
                    // PC did not answer (not for it at the time it came) is handled as new, but
                    // never an answer, and nothing at all on the master (an answer heard again,
                    // a replay of the slave's last one say, would otherwise acknowledge whatever
                    // the master awaits now). A sender says a message at most twice, so a few of
                    // these serve it; replays beyond them do nothing.
                    if (FRepeatsAnswered < RepeatAnswers) {
                        ++FRepeatsAnswered;
                        if (!FLastAnswer.isEmpty())
                            SendSealed(FLastAnswer, FLastCounter);
                        else if (!Judgement.Message.isEmpty())
                            Handle(AnsiToText(Judgement.Message), Judgement.Counter, Judgement.Answers, true);
                    }
                } else {
                    if (Judgement.Repeat && !Judgement.Message.isEmpty() && IsAnswer(Classify(AnsiToText(Judgement.Message))))
                        ++Link().AnswersNotTaken;
                    Refused(From, Judgement.Reason);
                }
                break;
            case TLinkGuard::TVerdict::Announce:
                if (MayAnswerStale(From, Judgement.Reason))
                    SendSealed(QByteArray());
                break;
            case TLinkGuard::TVerdict::Take:
                NotePeer(From);
                if (Judgement.Message.isEmpty()) {
                    ResendAwaited();
                } else {
                    FLastSender = Judgement.Sender;
                    FLastCounter = Judgement.Counter;
                    FLastAnswer.clear();
                    FRepeatsAnswered = 0;
                    Handle(AnsiToText(Judgement.Message), Judgement.Counter, Judgement.Answers, false);
                }
                break;
            }
        }
    }

    // A datagram not acted on: counted, and logged by the period (see TRefusalTally). This PC's
    // own datagrams heard back come without a reason and are not counted.
    void Refused(const QHostAddress& From, const QString& Reason)
    {
        if (Reason.isEmpty())
            return;
        const QString Source = SourceText(From);
        TLinkState& L = Link();
        const qint64 Now = TickCount();
        QMutexLocker Guard(&L.Lock);
        bool Opened = false;
        const QString Closed = OpenRefusalPeriod(L.Tally, Now, Opened);
        if (!Opened) {
            ++L.Tally.Refused;
            if (!L.Tally.Sources.contains(Source)) {
                if (L.Tally.Sources.size() < MasterSlaveRefusalSourcesKept)
                    L.Tally.Sources << Source;
                else
                    L.Tally.MoreSources = true;
            }
        }
        Guard.unlock();
        LogRefusalLine(Closed);
        if (Opened)
            LogText(MasterSlaveLogName, QStringLiteral("datagram from %1 refused: %2").arg(Source, Reason));
    }

    // A genuine datagram that is not fresh gets an announcement of this link's nonce, so that
    // its sender can say it again; replays of an earlier link would otherwise each be answered
    // with a broadcast. Answers are rationed and counted.
    bool MayAnswerStale(const QHostAddress& From, const QString& Reason)
    {
        TLinkState& L = Link();
        const qint64 Now = TickCount();
        QMutexLocker Guard(&L.Lock);
        TRefusalTally& Tally = L.Tally;
        bool Opened = false;
        const QString Closed = OpenRefusalPeriod(Tally, Now, Opened);
        Tally.Answers = std::min<double>(MasterSlaveStaleAnswerBurst,
                                         Tally.Answers + double(Now - Tally.AnswersAt) / MasterSlaveStaleAnswerSpacingMs);
        Tally.AnswersAt = Now;
        const bool Answer = Tally.Answers >= 1;
        if (Answer) {
            Tally.Answers -= 1;
            ++Tally.StaleAnswered;
        } else {
            ++Tally.StaleUnanswered;
        }
        Guard.unlock();
        LogRefusalLine(Closed);
        if (Opened)
            LogText(MasterSlaveLogName, QStringLiteral("datagram from %1 not fresh: %2").arg(SourceText(From), Reason));
        return Answer;
    }

    // The peer's nonce became known while the main thread awaits an answer to a message sealed
    // for an older one, which the peer refused: it goes again now rather than after the wait.
    void ResendAwaited()
    {
        TLinkState& L = Link();
        QMutexLocker Guard(&L.Lock);
        if (L.Awaited.isEmpty() || L.AwaitedEcho == L.Guard->Echo() || FAnswer == nullptr)
            return;
        uint64_t Counter = 0;
        L.SentDatagram = L.Guard->Seal(L.Awaited, 0, &L.AwaitedEcho, &Counter);
        L.AnswerCounters << Counter;
        FAnswer->writeDatagram(L.SentDatagram, L.Target, L.Port);
    }

    // Message sealed as the answer to the other PC's message of counter Answers (0: not an answer).
    bool SendSealed(const QByteArray& Message, uint64_t Answers = 0)
    {
        TLinkState& L = Link();
        return FAnswer != nullptr && FAnswer->writeDatagram(L.Guard->Seal(Message, Answers), L.Target, L.Port) >= 0;
    }

    bool MayBePeer(const QHostAddress& From)
    {
        TLinkState& L = Link();
        QMutexLocker Guard(&L.Lock);
        return L.Peer.isEmpty() || L.Peer == QHostAddress(From.toIPv4Address()).toString();
    }

    // The first PC whose fresh datagram is taken is the other PC of the link, unless one is named.
    void NotePeer(const QHostAddress& From)
    {
        TLinkState& L = Link();
        const QString Address = QHostAddress(From.toIPv4Address()).toString();
        QMutexLocker Guard(&L.Lock);
        if (!L.Peer.isEmpty())
            return;
        L.Peer = Address;
        Guard.unlock();
        LogText(MasterSlaveLogName, QStringLiteral("peer: ") + Address);
    }

    bool Reply(const QString& Text)
    {
        // Kept as the message's answer only once sent: the callers act on a sent answer alone,
        // so a repeat of a message whose answer failed is handled as new, never answered as done.
        const QByteArray Answer = TextToAnsi(Text);
        if (SendSealed(Answer, FHandling)) {
            FLastAnswer = Answer;
            return true;
        }
        const QString Error = FAnswer != nullptr ? FAnswer->errorString() : QString();
        QMetaObject::invokeMethod(qApp, [Text, Error] {
            RaceOperator().ShowNotice(QStringLiteral("Error sending via UDP: ") + Text + QStringLiteral("\r\n")
                                      + Error);
        });
        return false;
    }

    void DropTransfer()
    {
        if (!Link().Receiving)
            return;
        LogText(MasterSlaveLogName, QStringLiteral("transfer dropped as cancelled"));
        EndReceiving();
        PostFromListener(WM_RECEIVED_FILE, 1);
    }

    void Store(const QString& Text)
    {
        TLinkState& L = Link();
        if (Text.size() > LongestRecordMessage) {
            LogText(MasterSlaveLogName, QStringLiteral("record of %1 characters").arg(Text.size()));
            DropTransfer();
            return;
        }
        bool Repeat = false;
        {
            QMutexLocker Guard(&L.Lock);
            Repeat = !L.Received.isEmpty()
                     && L.Received.last().left(MasterSlaveText::Record.size() + 6) == Text.left(MasterSlaveText::Record.size() + 6);
            if (!Repeat && (L.ReceivedRecords >= L.ExpectedRecords + RecordsBeyondAnnounced || L.ReceivedRecords >= RecordLimit)) {
                Guard.unlock();
                LogText(MasterSlaveLogName, QStringLiteral("more records than announced (%1)").arg(L.ExpectedRecords.load()));
                DropTransfer();
                return;
            }
            L.Received << Text;
        }
        if (!Repeat)
            ++L.ReceivedRecords;
        Reply(MasterSlaveText::RecordAck + Text.mid(MasterSlaveText::Record.size()));
    }

    static TSlaveMessage Classify(const QString& Text)
    {
        TLinkState& L = Link();
        return ClassifySlaveMessage(Text, L.Option, ReceivingRoleNow(), L.Receiving, L.Sending);
    }

    // Text of the other PC's message of counter Counter, answering this PC's of counter Answers;
    // Repeat: heard before and not answered then.
    void Handle(const QString& Text, uint64_t Counter, uint64_t Answers, bool Repeat)
    {
        using namespace MasterSlaveText;
        TLinkState& L = Link();
        if (!L.On)
            return;
        const TSlaveMessage Row = Classify(Text);
        if (Row == TSlaveMessage::None)
            return;
        if (Repeat && (L.Option == MASTER_SLAVE_MASTER || IsAnswer(Row))) {
            if (IsAnswer(Row))
                ++L.AnswersNotTaken;
            LogText(MasterSlaveLogName, QStringLiteral("heard again, not acted on: ") + LoggedMessage(Text));
            return;
        }
        FHandling = Counter;
        const auto Acknowledged = [&Text, Answers](int Flag) { ::Acknowledged(Flag, Text, Answers); };
        switch (Row) {
        case TSlaveMessage::RequestHandshake: Reply(RequestAck); break;
        case TSlaveMessage::RequestAck: Acknowledged(AckRequest); break;
        case TSlaveMessage::StartRace:
            if (Reply(StartRaceAck))
                PostFromListener(WM_START_RACE);
            break;
        case TSlaveMessage::StartRaceAck: Acknowledged(AckStart); break;
        case TSlaveMessage::CancelRace:
            if (Reply(CancelRaceAck))
                PostFromListener(WM_CANCEL_RACE);
            break;
        case TSlaveMessage::CancelRaceAck: Acknowledged(AckCancel); break;
        case TSlaveMessage::FinishRace:
            if (Reply(FinishRaceAck))
                PostFromListener(WM_CLOSE_RACE);
            break;
        case TSlaveMessage::FinishRaceAck: Acknowledged(AckFinish); break;
        case TSlaveMessage::ChangeRace:
            if (Reply(ChangeRaceAck))
                PostFromListener(WM_CHANGE_NEXT_RACE, ChangeRaceNumber(Text));
            break;
        case TSlaveMessage::ChangeRaceAck: Acknowledged(AckChange); break;
        case TSlaveMessage::RecoverRequest:
            L.Flags[AckRecoverSeen] = true;
            {
                QMutexLocker Guard(&L.Lock);
                L.RecoverParameter = RecoverParameter(Text);
            }
            if (Reply(RecoverAck))
                PostFromListener(WM_SEND_RESULTS_TO_MASTER, 1);
            break;
        case TSlaveMessage::RecoverAck: Acknowledged(AckRecover); break;
        case TSlaveMessage::Sof:
            if (SofRecordCount(Text) > RecordLimit) {
                // Larger than any file that travels: not taken, so the sender stops at once.
                LogText(MasterSlaveLogName, QStringLiteral("transfer of %1 records refused").arg(SofRecordCount(Text)));
                DropTransfer();
                break;
            }
            L.ExpectedRecords = SofRecordCount(Text);
            L.ReceivedRecords = 0;
            if (!Reply(SofAck))
                break;
            {
                QMutexLocker Guard(&L.Lock);
                L.Received.clear();
            }
            L.Receiving = true;
            ExtendRecovery();
            PostFromListener(WM_RECEIVING_FILE);
            break;
        case TSlaveMessage::SofAck: Acknowledged(AckSof); break;
        case TSlaveMessage::Record:
            ExtendRecovery();
            Store(Text);
            break;
        case TSlaveMessage::RecordAck: Acknowledged(AckRecord); break;
        case TSlaveMessage::Eof:
            L.Receiving = false;
            L.RecoveryDeadline = 0;
            {
                QMutexLocker Guard(&L.Lock);
                L.EofCounter = Counter;
            }
            if (Reply(EofAck)) {
                PostFromListener(WM_RECEIVED_FILE, 0);
                PostFromListener(WM_LOAD_SLAVE_FILE);
            }
            break;
        case TSlaveMessage::EofAck: Acknowledged(AckEof); break;
        case TSlaveMessage::Cancelled:
            EndReceiving();
            PostFromListener(WM_RECEIVED_FILE, 1);
            break;
        case TSlaveMessage::None: break;
        }
    }

    QUdpSocket* FAnswer = nullptr;
    // The counter of the message being handled, which its answer names.
    uint64_t FHandling = 0;
    // The last message taken (its sender's nonce and counter) and this PC's answer to it.
    uint64_t FLastSender = 0;
    uint64_t FLastCounter = 0;
    QByteArray FLastAnswer;
    int FRepeatsAnswered = 0;
};

// What lives while the link is set up: the listener and the main thread's sender.
struct TLinkParts {
    std::unique_ptr<TMasterSlaveListener> Listener;
    std::unique_ptr<QUdpSocket> Sender;
    // Gives up a fetched-back result that does not come, while one is awaited.
    std::unique_ptr<QTimer> RecoveryCheck;
};

TLinkParts& Parts()
{
    static TLinkParts Value;
    return Value;
}

// Sends Message once; an awaited one is kept for the listener to send again (see ResendAwaited),
// and the counter it goes with is one its answer may name. Again: the same message once more after
// an unanswered wait, as the datagram sent before while it still reaches the other PC's link, so
// that a PC that acted on it only answers again. Answers: the counter of the other PC's message
// that this one answers (0: not an answer).
bool SendOnly(const QString& Message, const QString& Description, bool Awaited, bool Again, uint64_t Answers)
{
    QUdpSocket* Sender = Parts().Sender.get();
    TLinkState& L = Link();
    QByteArray Datagram;
    if (L.Guard != nullptr) {
        QMutexLocker Guard(&L.Lock);
        if (Again && !L.SentDatagram.isEmpty() && L.AwaitedEcho == L.Guard->Echo()) {
            Datagram = L.SentDatagram;
        } else {
            uint64_t Echo = 0;
            uint64_t Counter = 0;
            Datagram = L.Guard->Seal(TextToAnsi(Message), Answers, &Echo, &Counter);
            L.AwaitedEcho = Echo;
            if (Awaited)
                L.AnswerCounters << Counter;
        }
        L.SentDatagram = Datagram;
        L.Awaited = Awaited ? TextToAnsi(Message) : QByteArray();
    }
    if (Sender != nullptr && !Datagram.isEmpty() && Sender->writeDatagram(Datagram, L.Target, L.Port) >= 0)
        return true;
    // Sent from the race's tick too: a notice, which leaves the race running.
    RaceOperator().ShowNotice(
        QStringLiteral("Error sending via UDP: ") + Description + QStringLiteral("\r\n")
        + (Sender != nullptr ? Sender->errorString() : QStringLiteral("the link is not started")));
    return false;
}

bool ErrorWhenUnanswered(const QString& Message)
{
    using namespace MasterSlaveText;
    return Message == RequestHandshake || Message == StartRace || Message == CancelRace || Message == FinishRace
           || Message.startsWith(ChangeRace) || Message.startsWith(Sof) || Message == Eof || Message.startsWith(Record);
}

// What the link does in turn on the main thread: a message sent and its answer awaited, or (with
// Until set) a wait for something else of this PC. Each goes on from the link's timer, an answer
// that came or the race tick, never from a loop that waits.
struct TLinkStep {
    QString Message;
    QString Ack;
    QString Description;
    std::function<bool()> Until;
    qint64 Limit = 0;
    TSlaveAnswered Then;
    uint64_t Answers = 0;   // the other PC's message this one answers (0: none)
    bool Begun = false;
    int Attempt = 0;
    bool Pausing = false;
    qint64 EndsAt = 0;
};

struct TLinkSteps {
    std::deque<TLinkStep> Queue;
    bool Moving = false;
    QPointer<QTimer> Timer;
};

TLinkSteps& LinkSteps()
{
    static TLinkSteps Value;
    return Value;
}

void QueueLinkStep(TLinkStep Step)
{
    TLinkSteps& X = LinkSteps();
    X.Queue.push_back(std::move(Step));
    if (X.Timer == nullptr) {
        // Owned by the application, so it goes before the program's statics do.
        X.Timer = new QTimer(qApp);
        X.Timer->setInterval(ExchangeCheckMs);
        QObject::connect(X.Timer, &QTimer::timeout, [] { MoveMasterSlaveExchangeOn(); });
    }
    if (!X.Timer->isActive())
        X.Timer->start();
    MoveMasterSlaveExchangeOn();
}

void ForgetAwaited()
{
    QMutexLocker Guard(&Link().Lock);
    Link().Awaited.clear();
}

// From now on only an answer to Step's message counts; its flag is clear until one comes.
void AwaitAnswerTo(const TLinkStep& Step)
{
    const int Flag = AckFlagOf(Step.Ack);
    TLinkState& L = Link();
    QMutexLocker Guard(&L.Lock);
    if (Flag >= 0)
        L.Flags[size_t(Flag)] = false;
    L.AnswerFlag = Flag;
    L.AnswerCounters.clear();
    L.AnswerRecord = Flag == AckRecord ? TransferRecordNumber(Step.Message) : -1;
}

// The message in hand is done with: no answer counts any more.
void EndAwaiting()
{
    TLinkState& L = Link();
    QMutexLocker Guard(&L.Lock);
    L.Awaited.clear();
    L.AnswerFlag = -1;
    L.AnswerCounters.clear();
    L.AnswerRecord = -1;
}

// Sends the step's message (an attempt after the first as the datagram before); false when it
// could not go, which the send reported.
bool SendStepAttempt(TLinkStep& Step)
{
    ++Step.Attempt;
    if (Step.Attempt == 1) {
        LogText(SendName, QStringLiteral("SendLinkStep, ") + LoggedMessage(Step.Message) + QStringLiteral(", ")
                              + Step.Ack + QStringLiteral(", ") + Step.Description);
        // The flag is the answer to this message only from now on.
        AwaitAnswerTo(Step);
    }
    const bool Awaited = !Step.Ack.trimmed().isEmpty();
    if (!SendOnly(Step.Message, Step.Description, Awaited, Step.Attempt > 1, Step.Answers))
        return false;
    Step.Pausing = false;
    Step.EndsAt = TickCount() + MasterSlaveAnswerWaitMs;
    if (Step.Attempt == 1)
        LogText(SendName, QStringLiteral("AwaitLinkAnswer, ") + Step.Ack);
    return true;
}

// Reported from the race's tick: the notice leaves the race running while it is read.
void ReportUnanswered(const TLinkStep& Step)
{
    AddStatusBarMessage(QStringLiteral("No acknowledgement received for :") + Step.Description, QStringLiteral("H"));
    if (ErrorWhenUnanswered(Step.Message))
        RaceOperator().ShowNotice(QStringLiteral("Did not receive an acknowledgement for: ") + Step.Description);
}

// Moves the step in hand on; true when it is over, with its outcome in Answered.
bool MoveStepOn(TLinkStep& Step, bool& Answered)
{
    if (Step.Until) {
        if (!Step.Begun) {
            Step.Begun = true;
            Step.EndsAt = TickCount() + Step.Limit;
        }
        Answered = Step.Until();
        return Answered || TickCount() >= Step.EndsAt;
    }
    if (!Step.Begun) {
        Step.Begun = true;
        if (!SendStepAttempt(Step)) {
            Answered = false;
            return true;
        }
        if (Step.Ack.trimmed().isEmpty()) {
            Answered = true;
            return true;
        }
        return false;
    }
    if (Step.Pausing) {
        if (TickCount() < Step.EndsAt)
            return false;
        if (Step.Attempt < SendAttempts) {
            if (!SendStepAttempt(Step)) {
                Answered = false;
                return true;
            }
            return false;
        }
        EndAwaiting();
        ReportUnanswered(Step);
        LogText(SendName, SendName + QLatin1Char(' ') + BooleanToLogText(false));
        Answered = false;
        return true;
    }
    const int Flag = AckFlagOf(Step.Ack);
    if (Flag >= 0 && Link().Flags[size_t(Flag)]) {
        EndAwaiting();
        LogText(SendName, SendName + QLatin1Char(' ') + BooleanToLogText(true));
        Answered = true;
        return true;
    }
    if (TickCount() >= Step.EndsAt) {
        // Unanswered: a pause, then the same datagram again (or the report after the last).
        ForgetAwaited();
        Step.Pausing = true;
        Step.EndsAt = TickCount() + MasterSlaveRetryPauseMs;
    }
    return false;
}

// The link stops: what waits for it hears that no answer came; nothing more is sent.
void GiveUpLinkSteps()
{
    TLinkSteps& X = LinkSteps();
    std::deque<TLinkStep> Left;
    if (X.Moving && !X.Queue.empty() && X.Queue.front().Begun) {
        // Stopped from a message box of the step in hand: that step ends where it is moved on.
        // (Stopped from what follows a step, the one next in line has not begun: it goes too.)
        Left.insert(Left.end(), std::make_move_iterator(X.Queue.begin() + 1), std::make_move_iterator(X.Queue.end()));
        X.Queue.erase(X.Queue.begin() + 1, X.Queue.end());
    } else {
        Left.swap(X.Queue);
        if (X.Timer != nullptr)
            X.Timer->stop();
    }
    EndAwaiting();
    for (TLinkStep& Step : Left)
        if (Step.Then)
            Step.Then(false);
}

// Waits on the link's timer until Done holds or LimitMs passed, in turn with the messages; then
// Then (true when Done held).
void WaitOnLinkUntil(qint64 LimitMs, std::function<bool()> Done, TSlaveAnswered Then)
{
    TLinkStep Step;
    Step.Until = std::move(Done);
    Step.Limit = LimitMs;
    Step.Then = std::move(Then);
    QueueLinkStep(std::move(Step));
}

void TellSlave(const QString& Message, const QString& Ack, const QString& Description, TSlaveAnswered Then = {})
{
    if (LivePreferences == nullptr || !LivePreferences->OptionsMasterSlave || !Link().On) {
        // Not started (no key): the operator was told when it did not start, not at each race.
        if (LivePreferences != nullptr && LivePreferences->OptionsMasterSlave)
            LogText(SendName, QStringLiteral("link not started: ") + Description);
        if (Then)
            Then(false);
        return;
    }
    SendToUDPAndThen(Message, Ack, Description, std::move(Then));
}

QString LinkLabelText(const TPreferences& P)
{
    if (!P.OptionsMasterSlave || P.MasterSlaveOption == MASTER_SLAVE_OFF)
        return QStringLiteral("M/S off");
    return (P.MasterSlaveOption == MASTER_SLAVE_MASTER ? QStringLiteral("Master (") : QStringLiteral("Slave ("))
           + QString::number(P.MasterSlavePort) + QLatin1Char(')');
}

QString RelativeMeetingFolder()
{
    return SaveDirectory.mid(VersionDataArea.size() + 1);
}

// The slave's race result that matches the master's recover request; 0 when none does.
uint16_t FindRecoveredResult(const QString& Parameter)
{
    const QStringList Parts = Parameter.split(QLatin1Char(','));
    const int Round = Parts.value(0).toInt();
    const QString Group = Parts.value(1);
    const QString ClassName = Parts.mid(2).join(QLatin1Char(',')).trimmed();
    for (const QString& Name : RaceResultFilesIn(SaveDirectory)) {
        std::unique_ptr<TResizeRunRace> Race;
        if (!LoadRaceResult(Race, Name, false, false) || Race == nullptr)
            continue;
        if (Race->RndNo == Round && Race->Name.trimmed().compare(ClassName, Qt::CaseInsensitive) == 0
            && QString(Race->Group).compare(Group.trimmed(), Qt::CaseInsensitive) == 0) {
            const uint16_t Number = FileCodeToNumber(Name);
            if (Number != NoFileCode)
                return Number;
        }
    }
    return 0;
}

// One file at a time on this PC, sent or taken in: a file's messages go one by one between the
// window's events, so a request that arrives meanwhile is noted and run once the file in hand is
// done, never beside it.
struct TFileTurn {
    bool Busy = false;
    bool RecoverWaiting = false;
    bool LoadWaiting = false;
    // The next race the master named while a file was in hand: loading received entries sets the
    // next race from the meeting's results, so the master's choice is taken after it (0: none).
    uint16_t NextRaceWaiting = 0;
};

TFileTurn& FileTurn()
{
    static TFileTurn Turn;
    return Turn;
}

// Holds the turn for one transfer or load; at its end what waited is posted again.
class TFileTurnScope {
public:
    TFileTurnScope() { FileTurn().Busy = true; }
    ~TFileTurnScope()
    {
        TFileTurn& Turn = FileTurn();
        Turn.Busy = false;
        const bool LoadAgain = std::exchange(Turn.LoadWaiting, false);
        if (LoadAgain)
            PostToMainWindow(WM_LOAD_SLAVE_FILE, 0, 0);
        if (std::exchange(Turn.RecoverWaiting, false))
            PostToMainWindow(WM_SEND_RESULTS_TO_MASTER, 1, 0);
        // A file that waited goes first: the next race is taken once that one is loaded too.
        if (!LoadAgain && Turn.NextRaceWaiting != 0)
            PostToMainWindow(WM_CHANGE_NEXT_RACE, std::exchange(Turn.NextRaceWaiting, 0), 0);
    }
    TFileTurnScope(const TFileTurnScope&) = delete;
    TFileTurnScope& operator=(const TFileTurnScope&) = delete;
};

// The received set, kept while an open transponder test closes, and then applied.
struct TReceivedSet {
    uint16_t SetNo = 0;
    QList<QPair<QString, QString>> StagingSecrets;
    QList<QPair<QString, QString>> OwnSecrets;
    TPreferences Received;
    std::shared_ptr<void> Box;
    std::shared_ptr<TFileTurnScope> Hold;
};

void ApplyReceivedSet(TReceivedSet& Set)
{
    const uint16_t SetNo = Set.SetNo;
    Set.Received.SaveToDisk(0);
    CurrentPreferenceNumber = SetNo;
    if (const TMasterSlavePreferencesLoader Loader = MasterSlavePreferencesLoader.Get()) {
        Loader(0);
    } else {
        LivePreferences->LoadFromDisk(0, false);
        ApplyLivePreferences();
    }
    CurrentPreferenceNumber = SetNo;
    SavePreferences();
    try {
        StoreCredentials(SetNo, Set.OwnSecrets);
        if (SetNo != 0)
            StoreCredentials(0, Set.StagingSecrets);
    } catch (const EInOutError& Error) {
        LogText(MasterSlaveLoadName, Error.Message());
    }
    AddStatusBarMessage(QStringLiteral("Preferences copied from Master."), QStringLiteral("H"));
}

void ApplyReceivedPreferences(uint16_t SetNo, std::shared_ptr<TFileTurnScope> Hold)
{
    const auto Set = std::make_shared<TReceivedSet>();
    Set->SetNo = SetNo;
    Set->Hold = std::move(Hold);
    Set->Box = ShowLinkWaitBox(QStringLiteral("Updating Preferences from Master..."));
    // The passwords are this PC's own: the staging set and the set taken over keep what this PC
    // stored for them, whatever the received file carries (a master writes those rows empty).
    Set->StagingSecrets = StoredSetSecrets(0);
    Set->OwnSecrets = StoredSetSecrets(SetNo);
    // The online entries' server and account are held outside the record, and reading the set
    // would put the other PC's in their place: they go back with this PC's password.
    const QString OwnEntriesServer = LocalFTPServer;
    const QString OwnEntriesUser = LocalFTPUsername;
    TPreferences& Received = Set->Received;
    Received.LoadFromDisk(0, false);
    LocalFTPServer = OwnEntriesServer;
    LocalFTPUsername = OwnEntriesUser;
    TakeSetSecrets(Received, Set->OwnSecrets);
    const TPreferences& Own = *LivePreferences;
    Received.MasterSlaveOption = MASTER_SLAVE_SLAVE;
    KeepMachineLocalPreferences(Received, Own);
    Received.HTMLviaLANUse = false;
    Received.MultipleMonitorsNormalRace = false;
    Received.MultipleMonitorsSimpleRace = false;
    Received.CurrentQualifyingList = false;
    Received.MultipleMonitorsDisplayCurrent = false;
    Received.RIDEScoreboardUse = false;
    SoundSetUseSpeech(false);
    if (TransponderTestState != TRANSPONDER_TEST_CLOSED || RaceRunningState != RUNNING_NOTHING) {
        LogText(MasterSlaveLoadName, QStringLiteral("Closing transponders %1 %2").arg(TransponderTestState).arg(int(RaceRunningState)));
        // Only an open transponder test answers the close request; a race alone has nothing to close.
        // The test closes on its own timer: the set is applied once it has, or its time ran out.
        if (TransponderTestState != TRANSPONDER_TEST_CLOSED) {
            TransponderTestState = TRANSPONDER_TEST_CLOSE_REQUESTED;
            WaitOnLinkUntil(
                MasterSlaveTestCloseWaitMs, [] { return TransponderTestState == TRANSPONDER_TEST_CLOSED; },
                [Set](bool) { ApplyReceivedSet(*Set); });
            return;
        }
    }
    ApplyReceivedSet(*Set);
}

// The listener ends before the guard it uses goes.
void StopLink()
{
    Link().On = false;
    GiveUpLinkSteps();
    TLinkParts& Owned = Parts();
    if (Owned.Listener != nullptr) {
        Owned.Listener->quit();
        Owned.Listener->wait();
        Owned.Listener.reset();
    }
    {
        TLinkState& L = Link();
        QMutexLocker Guard(&L.Lock);
        const QString Line = CloseRefusalPeriod(L.Tally, TickCount());
        Guard.unlock();
        LogRefusalLine(Line);
    }
    Owned.Sender.reset();
    Link().Guard.reset();
}

// This PC's address on the network that reaches Peer (the system's route decides).
QHostAddress LocalAddressTowards(const QHostAddress& Peer, quint16 Port)
{
    QUdpSocket Probe;
    Probe.connectToHost(Peer, Port);
    if (Probe.waitForConnected(1000) && !Probe.localAddress().isNull())
        return Probe.localAddress();
    LogText(MasterSlaveLogName, QStringLiteral("no route to the peer ") + Peer.toString());
    return QHostAddress(QHostAddress::AnyIPv4);
}

void ShowMeetingAfterChange()
{
    SetupServices().LoadMeetingData(false);
    RefreshAfterChangeNextRace();
}

} // namespace

TSeam<std::function<void(const QString&)>> MasterSlaveLabelRoutine;

void SetupMasterSlave()
{
    if (LivePreferences == nullptr)
        return;
    TPreferences& P = *LivePreferences;
    if (const auto Label = MasterSlaveLabelRoutine.Get())
        Label(LinkLabelText(P));
    if (!P.OptionsMasterSlave) {
        P.MasterSlaveOption = MASTER_SLAVE_OFF;
        return;
    }
    if (P.MasterSlaveOption == MASTER_SLAVE_OFF)
        return;
    TLinkState& L = Link();
    TLinkParts& Owned = Parts();
    StopLink();
    const QString Key = StoredMasterSlaveKey();
    if (Key.isEmpty()) {
        LogText(MasterSlaveLogName, QStringLiteral("no link key: the link is not started"));
        if (const auto Label = MasterSlaveLabelRoutine.Get())
            Label(NoKeyLabelText);
        AddStatusBarMessage(MasterSlaveNoKeyStatusText, QStringLiteral("H"));
        RaceOperator().ShowError(MasterSlaveNoKeyText);
        return;
    }
    {
        const std::shared_ptr<void> Box = ShowLinkWaitBox(QStringLiteral("Setting up Master/Slave connection"));
        const TIniFile Ini(JoinPath(VersionDataArea, SettingsIniName), TFileKind::SettingsIni);
        QString PeerText = Ini.ReadString(MasterSlaveSection, PeerAddressKey, QString()).trimmed();
        const QHostAddress Peer(PeerText);
        if (!PeerText.isEmpty() && Peer.protocol() != QAbstractSocket::IPv4Protocol) {
            LogText(MasterSlaveLogName, QStringLiteral("PeerAddress is not an IPv4 address: ") + PeerText);
            PeerText.clear();
        }
        const bool PeerNamed = !PeerText.isEmpty();
        const QString LocalText = Ini.ReadString(MasterSlaveSection, LocalAddressKey, QString()).trimmed();
        const QHostAddress Local = !LocalText.isEmpty() ? QHostAddress(LocalText)
                                   : PeerNamed          ? LocalAddressTowards(Peer, P.MasterSlavePort)
                                                        : QHostAddress(QHostAddress::AnyIPv4);
        {
            QMutexLocker Guard(&L.Lock);
            L.Port = P.MasterSlavePort;
            L.Peer = PeerText;
            L.Local = Local;
            // With a named peer the two PCs talk directly, so the listener needs no broadcasts and
            // takes nothing from the club's other networks.
            L.Listen = PeerNamed ? Local : QHostAddress(QHostAddress::AnyIPv4);
            const QString BroadcastText = Ini.ReadString(MasterSlaveSection, BroadcastAddressKey, QString()).trimmed();
            L.Target = PeerNamed ? Peer : QHostAddress(BroadcastText.isEmpty() ? DefaultBroadcastAddress : BroadcastText);
            L.Tally = TRefusalTally();
            L.Awaited.clear();
            L.SentDatagram.clear();
        }
        L.Guard = std::make_unique<TLinkGuard>(Key.toUtf8(), NewLinkNonce());
        for (auto& Flag : L.Flags)
            Flag = false;
        L.Option = P.MasterSlaveOption;
        L.On = true;
        Owned.Sender = std::make_unique<QUdpSocket>();
        LogText(MasterSlaveLogName, QStringLiteral("Connecting via UDP"));
        if (!Owned.Sender->bind(L.Local, 0)) {
            RaceOperator().ShowError(QStringLiteral("Failed to connect to UDP on port: ") + QString::number(L.Port));
            Owned.Sender.reset();
        }
        Owned.Listener = std::make_unique<TMasterSlaveListener>();
        Owned.Listener->start();
        Owned.Listener->Bound.acquire();
    }
    L.Receiving = false;
    L.Sending = false;
    if (P.MasterSlaveOption == MASTER_SLAVE_MASTER)
        RequestAckFromSlave();
}

void ShutdownMasterSlave(const TPreferences& Prefs)
{
    if (!Prefs.OptionsMasterSlave || Prefs.MasterSlaveOption == MASTER_SLAVE_OFF)
        return;
    StopLink();
    TLinkParts& Owned = Parts();
    Owned.RecoveryCheck.reset();
    CloseReceivingProgress();
}

void RequestAckFromSlave(TSlaveAnswered Then)
{
    std::shared_ptr<void> Box = ShowLinkWaitBox(QStringLiteral("Sending confirm request to Slave..."));
    SendToUDPAndThen(MasterSlaveText::RequestHandshake, MasterSlaveText::RequestAck,
                     QStringLiteral("Sending confirm request to Slave"), [Box, Then](bool Answered) mutable {
                         if (Answered)
                             AddStatusBarMessage(QStringLiteral("Received acknowledgement from Slave."), QStringLiteral("H"));
                         Box.reset();
                         if (Then)
                             Then(Answered);
                     });
}

void TellSlaveToStartRace(TSlaveAnswered Then)
{
    TellSlave(MasterSlaveText::StartRace, MasterSlaveText::StartRaceAck, QStringLiteral("Starting race on Slave"),
              std::move(Then));
}

void TellSlaveToCancelRace()
{
    TellSlave(MasterSlaveText::CancelRace, MasterSlaveText::CancelRaceAck, QStringLiteral("Cancelling race on Slave"));
}

void TellSlaveToFinishRace()
{
    TellSlave(MasterSlaveText::FinishRace, MasterSlaveText::FinishRaceAck, QStringLiteral("Finishing race on Slave"));
}

void TellSlaveToChangeRace(uint16_t OverallRace)
{
    TellSlave(MasterSlaveText::ChangeRace + QString::number(OverallRace), MasterSlaveText::ChangeRaceAck,
              QStringLiteral("Changing next race on Slave"));
}

void RequestRaceResultsFromSlave(const QString& Parameter)
{
    SendToUDPAndThen(MasterSlaveText::RecoverRequest + QLatin1Char(',') + Parameter, MasterSlaveText::RecoverAck,
                     QStringLiteral("Requesting race results from Slave: ") + Parameter, [](bool Answered) {
                         // The listener made this PC the receiver as it took the answer; the
                         // result may have come whole since.
                         if (!Answered)
                             return;
                         TLinkParts& Owned = Parts();
                         if (Owned.RecoveryCheck == nullptr) {
                             Owned.RecoveryCheck = std::make_unique<QTimer>();
                             QObject::connect(Owned.RecoveryCheck.get(), &QTimer::timeout, [] {
                                 if (ReceivingRoleNow() == MASTER_SLAVE_SLAVE)
                                     Parts().RecoveryCheck->stop();
                             });
                         }
                         Owned.RecoveryCheck->start(RecoveryCheckMs);
                     });
}

void SendToUDPAndThen(const QString& Message, const QString& Ack, const QString& Description, TSlaveAnswered Then)
{
    TLinkStep Step;
    Step.Message = Message;
    Step.Ack = Ack;
    Step.Description = Description;
    Step.Then = std::move(Then);
    QueueLinkStep(std::move(Step));
}

void MoveMasterSlaveExchangeOn()
{
    TLinkSteps& X = LinkSteps();
    // What runs after a step may send again (it is queued and taken by this loop) or show a
    // message box whose own loop turns the timer: the step in hand moves on from one place only.
    if (X.Moving)
        return;
    X.Moving = true;
    const std::shared_ptr<void> Moved(nullptr, [&X](void*) { X.Moving = false; });
    while (!X.Queue.empty()) {
        bool Answered = false;
        if (!MoveStepOn(X.Queue.front(), Answered))
            break;
        TSlaveAnswered Then = std::move(X.Queue.front().Then);
        X.Queue.pop_front();
        if (Then)
            Then(Answered);
    }
    if (X.Timer != nullptr && X.Queue.empty())
        X.Timer->stop();
    else if (X.Timer != nullptr && !X.Timer->isActive())
        X.Timer->start();
}

bool MasterSlaveExchangePending() { return !LinkSteps().Queue.empty(); }

namespace {

// A file on its way to the other PC, message by message: each goes when the one before was
// answered; the file turn is held until the last is done.
struct TFileSending {
    TFileTurnScope Hold;
    QChar Kind;
    bool Recovery = false;
    QStringList Records;
    QList<std::pair<QString, QString>> Heads;
    QString SendingText;
    qsizetype Next = 0;
    bool CancelMark = false;
};

void EndFileSending(TFileSending& Sending)
{
    CloseSendingProgress();
    if (Sending.Recovery)
        Link().ReceivingRole = MASTER_SLAVE_SLAVE;
    LogText(TransferName, QStringLiteral("exit"));
}

void SendFileEnd(const std::shared_ptr<TFileSending>& Sending)
{
    if (Sending->CancelMark) {
        AddStatusBarMessage(QStringLiteral("Sending file cancelled by user."), QStringLiteral("H"));
        EndFileSending(*Sending);
        return;
    }
    ShowSendingText(QStringLiteral("File sent... awaiting confirmation..."));
    SendToUDPAndThen(MasterSlaveText::Eof, MasterSlaveText::EofAck, QStringLiteral("File transfer EOF"),
                     [Sending](bool Answered) {
                         EndFileSending(*Sending);
                         // The slave loads the entries as a meeting, which sets its next race from
                         // the results it holds: a race set by hand, or one skipped, on the master
                         // would be lost, and the slave would run another race at the next start.
                         if (Answered && Sending->Kind == QLatin1Char('E') && OverallRaceNumber != 0
                             && Link().Option == MASTER_SLAVE_MASTER)
                             TellSlaveToChangeRace(OverallRaceNumber);
                     });
}

void SendFileRecord(const std::shared_ptr<TFileSending>& Sending)
{
    const qsizetype k = Sending->Next;
    QString Message = Sending->Records[k];
    if (Sending->CancelMark) {
        Message = MasterSlaveText::Cancelled;
        LogText(TransferName, QStringLiteral("File transfer cancelled by user"));
    }
    LogText(TransferName, QStringLiteral("Sending ") + LoggedMessage(Message));
    SendToUDPAndThen(Message, MasterSlaveText::RecordAck, QStringLiteral("File transfer: Record ") + QString::number(k + 3),
                     [Sending, k](bool Answered) {
                         if (!Answered) {
                             EndFileSending(*Sending);
                             return;
                         }
                         ShowSendingProgress(int(k) + 3);
                         // Cancel, pressed meanwhile, sends the cancel mark in the next record's place.
                         if (!Sending->CancelMark) {
                             Sending->CancelMark = Link().CancelRequested;
                             if (++Sending->Next < Sending->Records.size()) {
                                 SendFileRecord(Sending);
                                 return;
                             }
                         }
                         SendFileEnd(Sending);
                     });
}

void SendFileHead(const std::shared_ptr<TFileSending>& Sending, qsizetype Head)
{
    if (Head >= Sending->Heads.size()) {
        StartSendingProgress(int(Sending->Records.size()) + 2);
        if (Sending->Records.isEmpty())
            SendFileEnd(Sending);
        else
            SendFileRecord(Sending);
        return;
    }
    const auto& [Message, Description] = Sending->Heads[Head];
    LogText(TransferName, QStringLiteral("Sending ") + LoggedMessage(Message));
    SendToUDPAndThen(Message, MasterSlaveText::RecordAck, Description, [Sending, Head](bool Answered) {
        if (Answered)
            SendFileHead(Sending, Head + 1);
        else
            EndFileSending(*Sending);
    });
}

} // namespace

void TransferFileMasterSlave(QChar Kind, int Option)
{
    LogText(TransferName, QStringLiteral("TransferFileMasterSlave, ") + Kind);
    TFileTurn& Turn = FileTurn();
    if (Turn.Busy) {
        if (Kind == QLatin1Char('V')) {
            LogText(TransferName, QStringLiteral("another file is in hand: the recovery waits for it"));
            Turn.RecoverWaiting = true;
        } else {
            LogText(TransferName, QStringLiteral("another file is in hand: not sent"));
            AddStatusBarMessage(TransferBusyText, QStringLiteral("H"));
        }
        return;
    }
    const auto Sending = std::make_shared<TFileSending>();
    TLinkState& L = Link();
    L.CancelRequested = false;
    const bool Recovery = Kind == QLatin1Char('V');
    Sending->Kind = Kind;
    Sending->Recovery = Recovery;
    OpenSendingProgress(Recovery ? QStringLiteral("Recovering File From Slave...") : QStringLiteral("Sending File To Slave..."),
                        [] { CancelSyncButtonClick(); });
    const auto Finish = [Sending] { EndFileSending(*Sending); };
    QString FileName;
    QString Parameter;
    QString SendingText;
    switch (Kind.unicode()) {
    case u'P':
        FileName = PreferenceFileName(CurrentPreferenceNumber);
        Parameter = NumberToFileCode(CurrentPreferenceNumber);
        SendingText = QStringLiteral("Sending Preferences to Slave...");
        break;
    case u'E':
        FileName = EntriesFileName(SaveDirectory);
        Parameter = RelativeMeetingFolder();
        SendingText = QStringLiteral("Sending Entries to Slave...");
        break;
    case u'R':
        FileName = RaceResultFileName(SaveDirectory, uint16_t(Option));
        Parameter = NumberToFileCode(uint16_t(Option)) + RelativeMeetingFolder();
        SendingText = QStringLiteral("Sending Race Results (") + NumberToFileCode(uint16_t(Option)) + QStringLiteral(" to Slave...");
        break;
    case u'V': {
        L.ReceivingRole = MASTER_SLAVE_MASTER;
        QString Request;
        {
            QMutexLocker Guard(&L.Lock);
            Request = L.RecoverParameter;
        }
        const uint16_t Number = FindRecoveredResult(Request);
        if (Number == 0) {
            const QStringList Parts = Request.split(QLatin1Char(','));
            RaceOperator().ShowError(QStringLiteral("Recovering Race Results: unable to find results for: ")
                                     + Parts.mid(2).join(QLatin1Char(',')) + QLatin1Char(' ') + Parts.value(1)
                                     + QLatin1Char(' ')
                                     + SetupServices().RoundDescription(Parts.value(0).toInt(), QChar(u' ')));
            Finish();
            return;
        }
        FileName = RaceResultFileName(SaveDirectory, Number);
        Parameter = NumberToFileCode(Number) + RelativeMeetingFolder();
        SendingText = QStringLiteral("Recovering Race Results (") + NumberToFileCode(Number) + QStringLiteral(") to Master...");
        break;
    }
    default:
        Finish();
        return;
    }
    LogText(TransferName, QStringLiteral("reading file..."));
    bool Read = false;
    const QStringList Lines = ReadTextFileLines(FileName, TFileKind::DataFile, &Read);
    if (!Read) {
        RaceOperator().ShowError(QStringLiteral("Error opening file: ") + FileName);
        Finish();
        return;
    }
    // The receiver splits lines at the line mark and joins pieces at the cut mark: a file line
    // holding either would arrive changed, so such a file is not sent at all.
    const int Unsendable = UnsendableLine(Lines);
    if (Unsendable >= 0) {
        RaceOperator().ShowError(
            QStringLiteral("This file cannot be sent to the other PC: line %1 holds \"%2\" or \"%3\":\r\n")
                .arg(Unsendable + 1)
                .arg(LineMark, PieceCut)
            + Lines[Unsendable]);
        Finish();
        return;
    }
    LogText(TransferName, QStringLiteral("compressing..."));
    const QStringList Records = BuildDataRecords(Lines);
    if (!TransferWithinBounds(Lines, Records)) {
        RaceOperator().ShowError(QStringLiteral("This file is too large to be sent to the other PC: ") + FileName);
        Finish();
        return;
    }
    ShowSendingText(QStringLiteral("Handshaking via UDP..."));
    L.Sending = true;
    Sending->Records = Records;
    Sending->SendingText = SendingText;
    Sending->Heads = {{FileTransferRecord(1, QString(Kind)), QStringLiteral("File transfer: record 000001")},
                      {FileTransferRecord(2, Parameter), QStringLiteral("File transfer: Record 2")}};
    LogText(TransferName, QStringLiteral("Sending SOF"));
    SendToUDPAndThen(SofMessage(int(Records.size())), MasterSlaveText::SofAck, QStringLiteral("File transfer: sending SOF"),
                     [Sending](bool Answered) {
                         if (!Answered) {
                             EndFileSending(*Sending);
                             return;
                         }
                         ShowSendingText(Sending->SendingText);
                         LogText(TransferName, QStringLiteral("Sending file..."));
                         SendFileHead(Sending, 0);
                     });
}

void MasterSlaveDisplayReceivingFile()
{
    OpenReceivingProgress(ReceivingFileText, Link().ExpectedRecords + 2, [] { return Link().ReceivedRecords.load(); },
                          [] { CancelSyncOnSlaveButtonClick(); });
}

void MasterSlaveDisplayReceivedFile(bool Cancelled)
{
    if (Cancelled)
        AddStatusBarMessage(CancelledOnMasterText, QStringLiteral("H"));
    CloseReceivingProgress();
}

void CancelSyncButtonClick()
{
    LogText(TransferName, QStringLiteral("CancelSyncButtonClick"));
    Link().CancelRequested = true;
}

void CancelSyncOnSlaveButtonClick()
{
    LogText(MasterSlaveLogName, QStringLiteral("Cancelled"));
    EndReceiving();
    PostToMainWindow(WM_RECEIVED_FILE, 1, 0);
}

void MasterSlaveLoadSlaveFile()
{
    if (FileTurn().Busy) {
        LogText(MasterSlaveLoadName, QStringLiteral("another file is in hand: the received file waits for it"));
        FileTurn().LoadWaiting = true;
        return;
    }
    auto Hold = std::make_shared<TFileTurnScope>();
    TLinkState& L = Link();
    QStringList Received;
    uint64_t EofCounter = 0;
    {
        QMutexLocker Guard(&L.Lock);
        Received = L.Received;
        L.Received.clear();
        EofCounter = L.EofCounter;
    }
    L.ReceivingRole = MASTER_SLAVE_SLAVE;
    const TReceivedFile File = RebuildReceivedFile(Received);
    if (File.Empty) {
        LogText(MasterSlaveLoadName, QStringLiteral("end of file without records: nothing written"));
        return;
    }
    if (!File.Valid) {
        RaceOperator().ShowError(File.Error);
        return;
    }
    LogText(MasterSlaveLoadName, QStringLiteral("Option: ") + File.Kind);
    const TTransferTarget Target = CheckTransferTarget(File.Kind, File.Parameter);
    if (!Target.Valid) {
        LogText(MasterSlaveLoadName, QStringLiteral("file refused: ") + Target.Problem);
        RaceOperator().ShowError(MasterSlaveText::ChecksumError);
        return;
    }
    QString FileName;
    bool MeetingChanged = false;
    switch (File.Kind.unicode()) {
    case u'P':
        FileName = PreferenceFileName(0);
        break;
    case u'E':
        SaveDirectory = JoinPath(VersionDataArea, Target.Folder);
        FileName = EntriesFileName(SaveDirectory);
        break;
    case u'R': {
        const QString Folder = JoinPath(VersionDataArea, Target.Folder);
        if (QDir::cleanPath(Folder) != QDir::cleanPath(SaveDirectory)) {
            SaveDirectory = Folder;
            MeetingChanged = true;
        }
        FileName = RaceResultFileName(SaveDirectory, Target.Number);
        break;
    }
    default:
        FileName = RaceResultFileName(SaveDirectory, Target.Number);
        break;
    }
    if (File.Kind == QLatin1Char('E') || File.Kind == QLatin1Char('R')) {
        QDir().mkpath(SaveDirectory);
        WriteMeetingIni();
    }
    if (MeetingChanged)
        ShowMeetingAfterChange();
    LogText(MasterSlaveLoadName, QStringLiteral("Opening: ") + FileName);
    try {
        SafeWriteTextFile(FileName, [&File](TTextFile& Out) {
            for (const QString& Line : File.Lines)
                Out.WriteLine(Line);
        });
    } catch (const std::exception&) {
        RaceOperator().ShowError(QStringLiteral("Error opening file on destination: ") + FileName);
        return;
    }
    const QChar Kind = File.Kind;
    const uint16_t Number = Target.Number;
    // The end of file is answered again, as an answer to it.
    TLinkStep EofAnswer;
    EofAnswer.Message = MasterSlaveText::EofAck;
    EofAnswer.Description = QStringLiteral("Sending file transfer EOF ACK");
    EofAnswer.Answers = EofCounter;
    EofAnswer.Then = [Kind, Number, Hold](bool) {
                         switch (Kind.unicode()) {
                         case u'P':
                             ApplyReceivedPreferences(Number, Hold);
                             break;
                         case u'E':
                             ShowMeetingAfterChange();
                             AddStatusBarMessage(QStringLiteral("Entries copied from Master."), QStringLiteral("H"));
                             AddStatusBarMessage(QStringLiteral("Entries saved to: ") + SaveDirectory, QString());
                             break;
                         case u'R':
                             RaceOperator().ShowMessage(QStringLiteral("Race result file copied from Master.\r\nIf "
                                                                       "necessary, you should re-sort, etc on the Slave"));
                             break;
                         default:
                             break;
                         }
                     };
    QueueLinkStep(std::move(EofAnswer));
}

bool TakeNextRaceFromMaster(uint16_t Race)
{
    const QString Name = QStringLiteral("TakeNextRaceFromMaster");
    TFileTurn& Turn = FileTurn();
    if (Turn.Busy || Turn.LoadWaiting) {
        LogText(Name, QStringLiteral("taken once the file in hand is done: OverallRaceNumber=%1").arg(Race));
        Turn.NextRaceWaiting = Race;
        // The meeting loaded from that file takes the master's choice up, and tells it as the
        // next race, rather than the race after its newest result.
        if (Race >= 1 && OverallRaces != nullptr && OverallRaces->RacePointer.GetValue(Race) != 0)
            RecordNextRaceChoice(Race);
        return false;
    }
    Turn.NextRaceWaiting = 0;
    // The number comes from the other PC: only a race of this meeting's running order is taken.
    const int Races = OverallRaces != nullptr ? OverallRaces->RacePointer.GetLength() : 0;
    if (Race < 1 || Race > Races || OverallRaces->RacePointer.GetValue(Race) == 0) {
        LogText(Name, QStringLiteral("ignored, not in the running order: OverallRaceNumber=%1 of %2").arg(Race).arg(Races));
        return false;
    }
    OverallRaceNumber = Race;
    LogText(Name, QStringLiteral("OverallRaceNumber=") + QString::number(Race));
    RecordNextRaceChoice(Race);
    RefreshAfterChangeNextRace();
    return true;
}

bool MasterSlaveLinked() { return Link().On; }

int MasterSlaveReceivingRole() { return ReceivingRoleNow(); }

int MasterSlaveAnswersNotTaken() { return Link().AnswersNotTaken; }

QString MasterSlaveListenAddress()
{
    QMutexLocker Guard(&Link().Lock);
    return Link().On ? Link().Listen.toString() : QString();
}

int MasterSlaveRefusalSourcesHeld()
{
    QMutexLocker Guard(&Link().Lock);
    return int(Link().Tally.Sources.size());
}

QString MasterSlavePeerAddress()
{
    QMutexLocker Guard(&Link().Lock);
    return Link().Peer;
}
