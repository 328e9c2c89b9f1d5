#pragma once
// The master/slave link's wire rules, without sockets or windows: the message texts, which
// message a PC of a role handles, the records a file travels in, the file rebuilt from them and
// the checks that keep a received file inside the data area.

#include <QByteArray>
#include <QChar>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace MasterSlaveText {
inline const QString RequestHandshake = QStringLiteral("Tarvex Request Handshake");
inline const QString RequestAck = QStringLiteral("Tarvex Request ACK");
inline const QString StartRace = QStringLiteral("Tarvex Start Slave Race");
inline const QString StartRaceAck = QStringLiteral("Tarvex Start Slave Race ACK");
inline const QString CancelRace = QStringLiteral("Tarvex Cancel Slave Race");
inline const QString CancelRaceAck = QStringLiteral("Tarvex Cancel Slave Race ACK");
inline const QString FinishRace = QStringLiteral("Tarvex Finish Slave Race");
inline const QString FinishRaceAck = QStringLiteral("Tarvex Finish Slave Race ACK");
inline const QString ChangeRace = QStringLiteral("J");
inline const QString ChangeRaceAck = QStringLiteral("Tarvex Change Race ACK");
inline const QString RecoverRequest = QStringLiteral("Tarvex Recover Request");
inline const QString RecoverAck = QStringLiteral("Tarvex Recover ACK");
inline const QString Sof = QStringLiteral("Tarvex File Transfer SOF");
inline const QString SofAck = QStringLiteral("Tarvex File Transfer SOF ACK");
inline const QString Record = QStringLiteral("Tarvex File Transfer Record");
inline const QString RecordAck = QStringLiteral("Tarvex File Transfer Rec ACK");
inline const QString Eof = QStringLiteral("Tarvex File Transfer EOF");
inline const QString EofAck = QStringLiteral("Tarvex File Transfer EOF ACK");
inline const QString Cancelled = QStringLiteral("Tarvex File Transfer Cancelled");
inline const QString ChecksumError = QStringLiteral("Checksum error in file sent from Master, file is unusable");
} // namespace MasterSlaveText

// Every message a PC may act on; None for anything it must ignore.
enum class TSlaveMessage {
    None,
    RequestHandshake, RequestAck,
    StartRace, StartRaceAck,
    CancelRace, CancelRaceAck,
    FinishRace, FinishRaceAck,
    ChangeRace, ChangeRaceAck,
    RecoverRequest, RecoverAck,
    Sof, SofAck, Record, RecordAck, Eof, EofAck, Cancelled
};

// What a PC of option Option (2 master, 3 slave) does with Text while ReceivingRole receives
// files: the role test comes first, so a PC never acts on its own broadcasts. Record and EOF
// and Cancelled are only taken while Receiving; record acknowledgements only while Sending.
TSlaveMessage ClassifySlaveMessage(const QString& Text, int Option, int ReceivingRole, bool Receiving, bool Sending);

// The overall race number of a "J" message: characters 2 to 100, 0 when they are not a number.
int ChangeRaceNumber(const QString& Text);
// The expected data records of an SOF message (0 when not a number).
int SofRecordCount(const QString& Text);
// The recover parameter of a recover request: its text from character 24 on.
QString RecoverParameter(const QString& Text);

// Chunks close after this many lines, or as soon as they grow past ChunkCloseLength.
inline constexpr int LinesPerChunk = 30;
inline constexpr int ChunkCloseLength = 500;
// A chunk up to PieceLength travels whole; a longer one in CutLength pieces marked PieceCut.
inline constexpr int PieceLength = 400;
inline constexpr int CutLength = 390;
inline const QString PieceCut = QStringLiteral("~~~");
inline const QString LineMark = QStringLiteral("|||");
// Records 1 and 2 carry the kind and the parameter; the file's pieces follow from 3.
inline constexpr int FirstDataRecord = 3;
// The largest datagram either side sends or takes.
inline constexpr int DatagramBufferSize = 8192;
// A transfer that runs on past its announcement by more than this, or past RecordLimit, is
// dropped as cancelled.
inline constexpr int RecordsBeyondAnnounced = 2;
// The largest file that travels: a race result with a whole day's passings stays well below it,
// a preference set or an entries file far below.
inline constexpr qsizetype LargestTransferText = 4 * 1024 * 1024;
// The most data records such a file needs: chunks close at 30 lines, so short lines give about
// one record per 200 characters of text at worst.
inline constexpr int RecordLimit = int(LargestTransferText / 200);
// The longest record message a sender builds (the header, six digits and a whole piece).
inline constexpr int LongestRecordMessage = 27 + 6 + PieceLength;

// "Tarvex File Transfer Record", the number in six digits and Payload.
QString FileTransferRecord(int Number, const QString& Payload);
// The record number a record message carries or a record acknowledgement echoes; -1 for any
// other text, or one without its six digits.
int TransferRecordNumber(const QString& Text);
// "Tarvex File Transfer SOF," and the count of data records.
QString SofMessage(int DataRecords);
// The file's lines cut into the pieces the data records carry (before numbering).
QStringList BuildFilePieces(const QStringList& Lines);
// The data records of Lines, numbered from 3.
QStringList BuildDataRecords(const QStringList& Lines);
// True when a file of Lines, cut into Records, stays within what a receiver takes.
bool TransferWithinBounds(const QStringList& Lines, const QStringList& Records);
// The first line (0-based) that holds a line mark or a piece cut, which the receiver would
// split or join; -1 when none does.
int UnsendableLine(const QStringList& Lines);

// A received transfer rebuilt. Valid false: Error says why (the checksum text, or a log text
// when there was nothing to rebuild).
struct TReceivedFile {
    bool Valid = false;
    bool Empty = false;      // no record at all was stored
    QString Error;
    QChar Kind;
    QString Parameter;
    QStringList Lines;
};
// Rebuilds the file from the record messages in arrival order: adjacent repeats removed, the
// numbering checked, pieces joined and lines split.
TReceivedFile RebuildReceivedFile(const QStringList& Received);

// Where a received file goes, worked out from its kind and parameter before anything is
// written. Valid false when the parameter could lead outside the data area.
struct TTransferTarget {
    bool Valid = false;
    QString Problem;         // for the log
    uint16_t Number = 0;     // the preference set or race result number
    QString Folder;          // the meeting folder relative to the data area ('/' separated)
};
TTransferTarget CheckTransferTarget(QChar Kind, const QString& Parameter);
// A folder below the data area: plain parts only, "\" read as "/"; no "..", root, drive or NUL.
bool IsSafeRelativeFolder(const QString& Folder);

// ---- Sealed datagrams ----
// The master/slave link's datagrams carry a tag after their message text, so that only a PC that
// holds the link key (the same on both PCs) can steer the other, and nothing heard once can be
// played again:
//   message, 0x1F, "TVK2", sender nonce, echoed nonce, counter, answered counter (16 hex digits
//   each), HMAC
// where the HMAC-SHA256 under the key covers everything before it (64 hex digits). Each PC draws
// a fresh nonce when its link starts and counts its datagrams from 1. A message is acted on only
// when it echoes the receiver's own nonce of this link (so it was made after the link started)
// and its counter is new within a small window. An answer names the counter of the message it
// answers (0 in everything else), so that the PC awaiting it knows an answer to the message it
// sent from an answer to an earlier one. A datagram that is genuine but echoes an older nonce is
// answered with an announcement (a tag without a message) that tells the sender the current one.
// A PC without the tag (an older version) is not heard at all.

// The key kept in the credential store under the installation's number, never in a file of
// settings; empty when none is set.
inline const QString MasterSlaveKeyField = QStringLiteral("MasterSlaveLinkKey");
QString StoredMasterSlaveKey();
// Keeps Key (trimmed) as the link key; an empty one removes it. Raises EInOutError when the
// store cannot be written.
void StoreMasterSlaveKey(const QString& Key);
// A new random key, readable enough to be typed on the other PC.
QString GenerateMasterSlaveKey();
// Why Key cannot be used (too short, or of so little variety that it is soon guessed: few
// different characters, one part repeated, characters in sequence); empty when it can.
inline constexpr int ShortestMasterSlaveKey = 16;
inline constexpr int FewestKeyCharacters = 8;
QString MasterSlaveKeyProblem(const QString& Key);

inline constexpr char TagMark = '\x1F';
inline const QByteArray TagVersion = QByteArrayLiteral("TVK2");
inline constexpr int TagHexField = 16;
inline constexpr int TagHexFields = 4;
inline constexpr int TagMacLength = 64;
inline constexpr int TagLength = 1 + 4 + TagHexFields * TagHexField + TagMacLength;
// How far a datagram may arrive behind the newest one of its sender and still be taken.
inline constexpr int ReplayWindow = 64;
// A counter this high is at its end: the sender starts a new link number (its nonce) and counts
// from 1 again before it gets there, and a receiver that is handed one starts a new link number
// of its own rather than take it, which would leave no higher counter for the sender's next
// datagrams.
inline constexpr uint64_t CounterEnd = ~uint64_t(0) - 0xFFFFFFFFull;

struct TOpenedDatagram {
    bool Authentic = false;
    QByteArray Message;
    uint64_t Sender = 0;
    uint64_t Echo = 0;
    uint64_t Counter = 0;
    uint64_t Answers = 0;   // the counter of the message this one answers; 0: not an answer
};
// The datagram of Message with its tag.
QByteArray SealDatagram(const QByteArray& Key, const QByteArray& Message, uint64_t Sender, uint64_t Echo,
                        uint64_t Counter, uint64_t Answers = 0);
// The message and tag of Datagram; Authentic false when the tag is missing, malformed or not
// made with Key.
TOpenedDatagram OpenDatagram(const QByteArray& Key, const QByteArray& Datagram);

// The counters taken from one sender: the newest and which of the ReplayWindow before it.
class TReplayWindow {
public:
    // True, and the counter noted, when Counter was not taken before and is not too old.
    bool Take(uint64_t Counter);
    void Reset();

private:
    uint64_t FNewest = 0;
    uint64_t FSeen = 0;   // bit i: FNewest - i was taken
};

// One PC's side of the link's tags: seals what it sends and judges what it hears. Used by the
// listener thread and the main thread at once.
class TLinkGuard {
public:
    enum class TVerdict {
        Take,        // act on Message (an empty one is an announcement: nothing to do)
        Announce,    // genuine but not fresh: answer with an announcement, act on nothing
        Refuse       // not from a key holder, from an earlier link, or heard before
    };
    struct TJudgement {
        TVerdict Verdict = TVerdict::Refuse;
        QByteArray Message;
        QString Reason;     // for the log, when refused; empty for this PC's own datagram
        bool EchoLearnt = false;  // the peer's nonce became known or changed
        // Refused only because its counter was taken already (or is too old): a genuine datagram
        // of this link heard again, which the sender may have repeated for want of an answer.
        // Message is set then too, not to be acted on but to be recognised.
        bool Repeat = false;
        uint64_t Sender = 0;       // the sender's nonce and counter, for Take and Repeat
        uint64_t Counter = 0;
        uint64_t Answers = 0;      // the counter of this PC's message it answers, for Take and Repeat
    };

    TLinkGuard(const QByteArray& Key, uint64_t OwnNonce);
    TJudgement Judge(const QByteArray& Datagram);
    // Message with the next counter and the peer's nonce as known now (given in EchoUsed, the
    // counter in CounterUsed), as the answer to the peer's message of counter Answers (0: none);
    // a counter at its end starts a new link number first.
    QByteArray Seal(const QByteArray& Message, uint64_t Answers = 0, uint64_t* EchoUsed = nullptr,
                    uint64_t* CounterUsed = nullptr);
    QByteArray Announcement() { return Seal(QByteArray()); }
    uint64_t Echo() const;
    uint64_t OwnNonce() const;
    // Tests only: the counter of the next datagram sealed becomes Next.
    void SetNextCounterForTest(uint64_t Next);
    // Whether Datagram names this PC's nonce as its sender (its own broadcast heard back); the
    // tag is not checked, so the answer only decides what is logged.
    bool LooksOwn(const QByteArray& Datagram) const;

private:
    // A new link number for this PC; the old one is kept as its own (its datagrams may still be
    // heard back). Under FLock.
    void NewOwnNonce();

    const QByteArray FKey;
    mutable QMutex FLock;
    uint64_t FOwnNonce;
    QSet<quint64> FOwnRetired;   // this PC's link numbers before a counter ran to its end
    uint64_t FCounter = 0;
    uint64_t FEcho = 0;          // the peer's nonce as last heard
    uint64_t FPeerSession = 0;   // the peer's nonce of its messages taken in this link
    QSet<quint64> FRetired;      // the peer's nonces of its earlier links
    TReplayWindow FWindow;
};

// A nonce for a link that starts now: random, never 0.
uint64_t NewLinkNonce();
