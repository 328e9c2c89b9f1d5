#pragma once
// The master/slave link's wire rules, without sockets or windows: the message texts, which
// message a PC of a role handles, the records a file travels in, the file rebuilt from them and
// the checks that keep a received file inside the data area.

#include <QChar>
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
