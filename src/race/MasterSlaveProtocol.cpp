/*
 * Turns the link's messages into text and back, and seals and judges the datagrams that carry
 * them. A file's lines are packed into chunks, cut into pieces and numbered as records; the
 * receiver drops repeats, checks the numbering and joins them again. Each message then goes out
 * with a tag of link numbers, a counter and a keyed hash over all before it. TLinkGuard keeps the
 * session state under one lock, for sealing and judging alike: both PCs must have heard each
 * other's current number before a message is taken, and a replay window refuses repeats.
 */
#include "race/MasterSlaveProtocol.h"

#include "kit/tvUtilities.h"
#include "model/CredentialStore.h"
#include "model/Preferences.h"

#include <QMutexLocker>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

constexpr int RecordNumberDigits = 6;
// Roles add up to this: the sending PC is the one that is not the receiving one.
constexpr int RoleSum = MASTER_SLAVE_MASTER + MASTER_SLAVE_SLAVE;
// A "J" message's number: characters 2 to 100.
constexpr int ChangeRaceNumberLength = 99;
// Characters of a recover request before its parameter ("Tarvex Recover Request,").
constexpr int RecoverParameterStart = 23;
constexpr int SofCountStart = 25;

bool Begins(const QString& Text, const QString& Head) { return Text.startsWith(Head); }

TSlaveMessage MasterRow(const QString& Text)
{
    using namespace MasterSlaveText;
    if (Text == RequestAck)
        return TSlaveMessage::RequestAck;
    if (Text == StartRaceAck)
        return TSlaveMessage::StartRaceAck;
    if (Text == CancelRaceAck)
        return TSlaveMessage::CancelRaceAck;
    if (Text == FinishRaceAck)
        return TSlaveMessage::FinishRaceAck;
    if (Text == ChangeRaceAck)
        return TSlaveMessage::ChangeRaceAck;
    if (Text == RecoverAck)
        return TSlaveMessage::RecoverAck;
    return TSlaveMessage::None;
}

// The two messages that carry a value, the race number and the recover parameter, are matched by
// their beginning; the others must match whole.
TSlaveMessage SlaveRow(const QString& Text)
{
    using namespace MasterSlaveText;
    if (Text == RequestHandshake)
        return TSlaveMessage::RequestHandshake;
    if (Text == StartRace)
        return TSlaveMessage::StartRace;
    if (Text == CancelRace)
        return TSlaveMessage::CancelRace;
    if (Text == FinishRace)
        return TSlaveMessage::FinishRace;
    if (Begins(Text, ChangeRace))
        return TSlaveMessage::ChangeRace;
    if (Begins(Text, RecoverRequest))
        return TSlaveMessage::RecoverRequest;
    return TSlaveMessage::None;
}

// An opening is accepted even when nothing is being received, since it is what begins a transfer;
// records, end and cancel count only during one. The SofAck test keeps an acknowledgement from
// being read as an opening.
TSlaveMessage ReceivingRow(const QString& Text, bool Receiving)
{
    using namespace MasterSlaveText;
    if (Begins(Text, Sof) && !Begins(Text, SofAck))
        return TSlaveMessage::Sof;
    if (!Receiving)
        return TSlaveMessage::None;
    if (Begins(Text, Record))
        return TSlaveMessage::Record;
    if (Text == Eof)
        return TSlaveMessage::Eof;
    if (Text == Cancelled)
        return TSlaveMessage::Cancelled;
    return TSlaveMessage::None;
}

// Only record acknowledgements depend on Sending; those for the opening and the end are reported
// at any time.
TSlaveMessage SendingRow(const QString& Text, bool Sending)
{
    using namespace MasterSlaveText;
    if (Begins(Text, SofAck))
        return TSlaveMessage::SofAck;
    if (Text == EofAck)
        return TSlaveMessage::EofAck;
    if (Sending && Begins(Text, RecordAck))
        return TSlaveMessage::RecordAck;
    return TSlaveMessage::None;
}

// The whole trimmed text must be a number: " 12 " gives 12, but "12x" gives 0, as does an empty
// text. A minus sign is accepted, so the result can be negative and callers must check its range.
int LeadingNumber(const QString& Digits)
{
    bool Ok = false;
    const int Value = Digits.trimmed().toInt(&Ok);
    return Ok ? Value : 0;
}

} // namespace

// The commands and answers of the PC's fixed role are tried first, then the transfer messages by
// who receives at the moment. With the slave receiving, the master falls to SendingRow; while a
// result is fetched back the roles swap and the master reads ReceivingRow.
TSlaveMessage ClassifySlaveMessage(const QString& Text, int Option, int ReceivingRole, bool Receiving, bool Sending)
{
    TSlaveMessage Row = TSlaveMessage::None;
    if (Option == MASTER_SLAVE_MASTER)
        Row = MasterRow(Text);
    else if (Option == MASTER_SLAVE_SLAVE)
        Row = SlaveRow(Text);
    if (Row != TSlaveMessage::None)
        return Row;
    if (Option == ReceivingRole)
        return ReceivingRow(Text, Receiving);
    if (Option == RoleSum - ReceivingRole)
        return SendingRow(Text, Sending);
    return TSlaveMessage::None;
}

// Skips the one-letter head: "J12" gives 12, and a text without a usable number gives 0.
int ChangeRaceNumber(const QString& Text) { return LeadingNumber(Text.mid(1, ChangeRaceNumberLength)); }

int SofRecordCount(const QString& Text) { return LeadingNumber(Text.mid(SofCountStart)); }

QString RecoverParameter(const QString& Text) { return Text.mid(RecoverParameterStart); }

// Number 7 is written "000007". The width is only a minimum, so a number above 999999 would push a
// digit into the payload. The payload is appended after arg() has run, so a percent sign in it
// stays as it is.
QString FileTransferRecord(int Number, const QString& Payload)
{
    return MasterSlaveText::Record + QStringLiteral("%1").arg(Number, RecordNumberDigits, 10, QLatin1Char('0')) + Payload;
}

// Reads the number of a record or of its acknowledgement, and gives -1 for other text or fewer
// than six digits. Digits are checked one by one because toInt alone would let through a sign or
// blanks, such as "   +12".
int TransferRecordNumber(const QString& Text)
{
    qsizetype At = -1;
    if (Text.startsWith(MasterSlaveText::RecordAck))
        At = MasterSlaveText::RecordAck.size();
    else if (Text.startsWith(MasterSlaveText::Record))
        At = MasterSlaveText::Record.size();
    const QString Digits = At < 0 ? QString() : Text.mid(At, RecordNumberDigits);
    if (Digits.size() != RecordNumberDigits)
        return -1;
    for (const QChar C : Digits)
        if (C < QLatin1Char('0') || C > QLatin1Char('9'))
            return -1;
    return Digits.toInt();
}

QString SofMessage(int DataRecords) { return MasterSlaveText::Sof + QLatin1Char(',') + QString::number(DataRecords); }

// Lines are first gathered into chunks, each line closed by LineMark, and chunks that are too long
// are then cut. Every piece of a cut chunk but its last ends in PieceCut, which tells
// RebuildReceivedFile to join the next one on.
QStringList BuildFilePieces(const QStringList& Lines)
{
    QStringList Chunks;
    QString Chunk;
    int InChunk = 0;
    for (qsizetype i = 0; i < Lines.size(); ++i) {
        Chunk += Lines[i] + LineMark;
        ++InChunk;
        // The length is tested after the line is added, so a chunk can end up well past
        // ChunkCloseLength; the cutting below takes care of that. The last line closes its chunk
        // however short, or it would be lost.
        if (InChunk == LinesPerChunk || i == Lines.size() - 1 || Chunk.size() > ChunkCloseLength) {
            Chunks << Chunk;
            Chunk.clear();
            InChunk = 0;
        }
    }
    QStringList Pieces;
    for (QString Rest : Chunks) {
        while (Rest.size() > PieceLength) {
            Pieces << Rest.left(CutLength) + PieceCut;
            Rest.remove(0, CutLength);
        }
        Pieces << Rest;
    }
    return Pieces;
}

// The numbers run on without a gap, which RebuildReceivedFile insists on.
QStringList BuildDataRecords(const QStringList& Lines)
{
    QStringList Records;
    int Number = FirstDataRecord;
    for (const QString& Piece : BuildFilePieces(Lines))
        Records << FileTransferRecord(Number++, Piece);
    return Records;
}

// A mark inside a line would be taken for a line end or a cut on the other PC and change the file.
// Gives the index of the first such line, or -1 when there is none.
int UnsendableLine(const QStringList& Lines)
{
    for (qsizetype i = 0; i < Lines.size(); ++i)
        if (Lines[i].contains(LineMark) || Lines[i].contains(PieceCut))
            return int(i);
    return -1;
}

// Strips the heads, drops repeats, checks the numbering, joins the pieces and splits them into
// lines. The first two lines are the kind and the parameter; the rest is the file. Valid is set
// only at the very end, so an early return leaves Error to tell why.
TReceivedFile RebuildReceivedFile(const QStringList& Received)
{
    TReceivedFile File;
    if (Received.isEmpty()) {
        File.Empty = true;
        File.Error = QStringLiteral("no record received");
        return File;
    }
    QStringList Entries;
    for (const QString& Message : Received)
        Entries << Message.mid(MasterSlaveText::Record.size());
    // A record whose acknowledgement was lost comes again right after itself.
    for (qsizetype i = 0; i + 1 < Entries.size();) {
        // The index stays put after a removal, so several repeats collapse: 1, 2, 2, 2, 3 becomes
        // 1, 2, 3. Only neighbours are compared; 1, 2, 1 is left alone and fails the check below.
        if (Entries[i].left(RecordNumberDigits) == Entries[i + 1].left(RecordNumberDigits))
            Entries.removeAt(i);
        else
            ++i;
    }
    for (qsizetype m = 0; m < Entries.size(); ++m) {
        bool Ok = false;
        const int Number = Entries[m].left(RecordNumberDigits).toInt(&Ok);
        // Numbers must run from 1 in the order received: after 000001, a 000003 at index 1 is
        // refused because 2 is due.
        if (!Ok || Entries[m].size() < RecordNumberDigits || Number != m + 1) {
            File.Error = MasterSlaveText::ChecksumError;
            return File;
        }
        Entries[m].remove(0, RecordNumberDigits);
    }
    QStringList Lines;
    for (qsizetype i = 0; i < Entries.size(); ++i) {
        QString Chunk = Entries[i];
        while (Chunk.contains(PieceCut)) {
            Chunk.remove(PieceCut);
            if (i + 1 >= Entries.size())
                break;
            // Advancing the outer index here uses the piece up, so it is not read again as a chunk
            // of its own. It may end in a cut itself, hence the loop.
            Chunk += Entries[++i];
        }
        QStringList Split = Chunk.split(LineMark, Qt::KeepEmptyParts);
        // The mark closing the last line leaves an empty part after it: lines "a" and "" split
        // into "a", "", "", and only the last goes. Blank lines of the file survive.
        if (Chunk.endsWith(LineMark))
            Split.removeLast();
        Lines << Split;
    }
    // The size is tested first so that Lines[0] exists, and an empty first line would leave no
    // character for Kind.
    if (Lines.size() < 2 || Lines[0].isEmpty()) {
        File.Error = MasterSlaveText::ChecksumError;
        return File;
    }
    File.Kind = Lines.takeFirst().at(0);
    File.Parameter = Lines.takeFirst();
    File.Lines = Lines;
    File.Valid = true;
    return File;
}

// Judges the text alone, without looking at the disk. Backslashes count as slashes, so "a\..\b" is
// refused like "a/../b"; a colon rules out drive letters. A doubled or trailing slash gives an
// empty part and is refused too.
bool IsSafeRelativeFolder(const QString& Folder)
{
    QString Path = Folder;
    Path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (Path.isEmpty() || Path.contains(QChar(0)) || Path.contains(QLatin1Char(':')) || Path.startsWith(QLatin1Char('/')))
        return false;
    for (const QString& Part : Path.split(QLatin1Char('/')))
        if (Part.isEmpty() || Part == QStringLiteral(".") || Part == QStringLiteral(".."))
            return false;
    return true;
}

// What Parameter means depends on Kind: a two-character code for 'P', a folder for 'E', a code
// followed directly by a folder for 'R', and for 'V' a code of which only the first two characters
// are read. Number and Folder may already be filled on a refusal, so callers must look at Valid
// first.
TTransferTarget CheckTransferTarget(QChar Kind, const QString& Parameter)
{
    TTransferTarget Target;
    const auto Refuse = [&Target](const QString& Problem) {
        Target.Valid = false;
        Target.Problem = Problem;
        return Target;
    };
    // left(2) of a short parameter can give fewer than two characters, hence the size test. Zero
    // is refused for a result, whereas a preference set is refused only on NoFileCode.
    const auto ResultNumber = [&Target](const QString& Code) {
        Target.Number = Code.size() == 2 ? FileCodeToNumber(Code) : NoFileCode;
        return Target.Number >= 1 && Target.Number < NoFileCode;
    };
    switch (Kind.unicode()) {
    case u'P':
        Target.Number = Parameter.size() == 2 ? FileCodeToNumber(Parameter) : NoFileCode;
        if (Target.Number == NoFileCode)
            return Refuse(QStringLiteral("not a preference set code: ") + Parameter);
        break;
    case u'E':
        if (!IsSafeRelativeFolder(Parameter))
            return Refuse(QStringLiteral("unsafe meeting folder: ") + Parameter);
        Target.Folder = QString(Parameter).replace(QLatin1Char('\\'), QLatin1Char('/'));
        break;
    case u'R':
        if (!ResultNumber(Parameter.left(2)))
            return Refuse(QStringLiteral("not a race result number: ") + Parameter.left(2));
        if (!IsSafeRelativeFolder(Parameter.mid(2)))
            return Refuse(QStringLiteral("unsafe meeting folder: ") + Parameter.mid(2));
        Target.Folder = Parameter.mid(2).replace(QLatin1Char('\\'), QLatin1Char('/'));
        break;
    case u'V':
        if (!ResultNumber(Parameter.left(2)))
            return Refuse(QStringLiteral("not a race result number: ") + Parameter.left(2));
        break;
    default:
        return Refuse(QStringLiteral("unknown file kind: ") + QString(Kind));
    }
    Target.Valid = true;
    return Target;
}

// Each line counts two characters beyond its own, so lines of 10 and 5 make 19. Both limits are
// inclusive.
bool TransferWithinBounds(const QStringList& Lines, const QStringList& Records)
{
    qsizetype Text = 0;
    for (const QString& Line : Lines)
        Text += Line.size() + 2;
    return Text <= LargestTransferText && Records.size() <= RecordLimit;
}

namespace {

QByteArray LinkRandomBytes(int Count)
{
    QByteArray Bytes(Count, '\0');
    // RAND_bytes returns 1 only on success. Going on otherwise would make a key or link number out
    // of zero bytes, so it throws.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(Bytes.data()), Count) != 1)
        throw std::runtime_error("no random bytes for the master/slave link");
    return Bytes;
}

// Padded with zeros to a fixed width, since OpenDatagram finds the fields by position.
QByteArray TagHexText(uint64_t Value)
{
    return QByteArray::number(qulonglong(Value), 16).rightJustified(TagHexField, '0');
}

// Only lower-case hex, as TagHexText writes it, is let through; toULongLong alone would also take
// capitals, blanks or a "0x" prefix.
bool ReadTagHex(const QByteArray& Text, uint64_t& Value)
{
    for (const char C : Text)
        if (!((C >= '0' && C <= '9') || (C >= 'a' && C <= 'f')))
            return false;
    bool Ok = false;
    Value = Text.toULongLong(&Ok, 16);
    return Ok;
}

QByteArray TagMac(const QByteArray& Key, const QByteArray& Covered)
{
    unsigned char Mac[EVP_MAX_MD_SIZE];
    unsigned int Length = 0;
    if (HMAC(EVP_sha256(), Key.constData(), int(Key.size()), reinterpret_cast<const unsigned char*>(Covered.constData()),
             size_t(Covered.size()), Mac, &Length)
        == nullptr)
        throw std::runtime_error("HMAC failed");
    return QByteArray(reinterpret_cast<const char*>(Mac), int(Length)).toHex();
}

} // namespace

QString StoredMasterSlaveKey()
{
    return ReadCredential(InstallationCredentialSet, MasterSlaveKeyField).trimmed();
}

// Blanks around the key are cut here and on reading, so one typed by accident cannot make the two
// PCs' keys differ.
void StoreMasterSlaveKey(const QString& Key)
{
    StoreCredentials(InstallationCredentialSet, {{MasterSlaveKeyField, Key.trimmed()}});
}

// The 40 hex digits make ten groups, 49 characters with the hyphens.
QString GenerateMasterSlaveKey()
{
    // 20 random bytes in groups of four hex digits: 160 bits, typed without ambiguous letters.
    const QByteArray Hex = LinkRandomBytes(20).toHex();
    QStringList Groups;
    for (qsizetype At = 0; At < Hex.size(); At += 4)
        Groups << QString::fromLatin1(Hex.mid(At, 4));
    return Groups.join(QLatin1Char('-'));
}

// Gives the text to show the user, or an empty string when no test objects. Lower case is used for
// judging only, so capitals neither add different characters nor break a run.
QString MasterSlaveKeyProblem(const QString& Key)
{
    const QString Text = Key.trimmed().toLower();
    if (Text.size() < ShortestMasterSlaveKey)
        return QStringLiteral("The Master/Slave link key must have at least %1 characters.").arg(ShortestMasterSlaveKey);
    // Every datagram carries a seal made with the key, so anyone on the network may try keys
    // against one heard datagram at leisure: a key of few characters, one part over and over,
    // or a run such as "abcdef..." or "123456..." is among the first tried.
    const QString GenerateAdvice = QStringLiteral("\r\nUse \"Generate\" for a key of random characters.");
    if (QSet<QChar>(Text.begin(), Text.end()).size() < FewestKeyCharacters)
        return QStringLiteral("The Master/Slave link key is too easy to guess: it uses fewer than %1 different characters.")
                   .arg(FewestKeyCharacters)
               + GenerateAdvice;
    for (qsizetype Part = 1; Part <= Text.size() / 2; ++Part) {
        bool Repeats = true;
        // Part is the distance at which the text must equal itself, so an incomplete last copy
        // still counts: "abcabcab" repeats at 3.
        for (qsizetype At = Part; At < Text.size() && Repeats; ++At)
            Repeats = Text[At] == Text[At - Part];
        if (Repeats)
            return QStringLiteral("The Master/Slave link key is too easy to guess: it is one part repeated.") + GenerateAdvice;
    }
    qsizetype Steps = 0;
    for (qsizetype At = 1; At < Text.size(); ++At)
        if (std::abs(int(Text[At].unicode()) - int(Text[At - 1].unicode())) <= 1)
            ++Steps;
    // Neighbours that are equal or one code apart count as steps. "abcd1234" has 6 among its 7
    // pairs, and 12 > 7 refuses it; exactly half would pass.
    if (Steps * 2 > Text.size() - 1)
        return QStringLiteral("The Master/Slave link key is too easy to guess: its characters run in sequence or repeat.")
               + GenerateAdvice;
    return QString();
}

// The layout is message, mark, version, four hex fields, hash. The hash covers all before it, so a
// change to the message or to a field breaks the seal.
QByteArray SealDatagram(const QByteArray& Key, const QByteArray& Message, uint64_t Sender, uint64_t Echo, uint64_t Counter,
                        uint64_t Answers)
{
    QByteArray Datagram = Message;
    Datagram += TagMark;
    Datagram += TagVersion;
    Datagram += TagHexText(Sender) + TagHexText(Echo) + TagHexText(Counter) + TagHexText(Answers);
    return Datagram + TagMac(Key, Datagram);
}

// Works back from the end, where the tag has a fixed length, so the message may itself contain
// TagMark. The number fields are filled before the hash is checked; they mean nothing unless
// Authentic is set.
TOpenedDatagram OpenDatagram(const QByteArray& Key, const QByteArray& Datagram)
{
    TOpenedDatagram Opened;
    const qsizetype TagAt = Datagram.size() - TagLength;
    if (Key.isEmpty() || TagAt < 0 || Datagram.at(TagAt) != TagMark || Datagram.mid(TagAt + 1, 4) != TagVersion)
        return Opened;
    const qsizetype Fields = TagAt + 5;
    const qsizetype MacAt = Fields + TagHexFields * TagHexField;
    if (!ReadTagHex(Datagram.mid(Fields, TagHexField), Opened.Sender)
        || !ReadTagHex(Datagram.mid(Fields + TagHexField, TagHexField), Opened.Echo)
        || !ReadTagHex(Datagram.mid(Fields + 2 * TagHexField, TagHexField), Opened.Counter)
        || !ReadTagHex(Datagram.mid(Fields + 3 * TagHexField, TagHexField), Opened.Answers))
        return Opened;
    const QByteArray Expected = TagMac(Key, Datagram.left(MacAt));
    const QByteArray Given = Datagram.mid(MacAt);
    // CRYPTO_memcmp takes the same time wherever the bytes differ, so timing does not tell how
    // much of a guessed hash was right. It compares equal lengths only, hence the size test first.
    if (Given.size() != Expected.size() || CRYPTO_memcmp(Given.constData(), Expected.constData(), size_t(Expected.size())) != 0)
        return Opened;
    Opened.Authentic = true;
    Opened.Message = Datagram.left(TagAt);
    return Opened;
}

// Bit n of FSeen stands for the counter n below FNewest. After 5 and 7 the bits are 101; a late 6
// finds bit 1 clear, is taken and makes them 111, and a second 6 is refused. Zero is never taken.
bool TReplayWindow::Take(uint64_t Counter)
{
    if (Counter == 0)
        return false;
    if (Counter > FNewest) {
        const uint64_t Shift = Counter - FNewest;
        // After a jump of the whole window no earlier counter is still in reach, and shifting by
        // the full width of the type would be undefined.
        FSeen = Shift >= ReplayWindow ? 0 : FSeen << Shift;
        FSeen |= 1;
        FNewest = Counter;
        return true;
    }
    const uint64_t Behind = FNewest - Counter;
    if (Behind >= ReplayWindow || (FSeen & (uint64_t(1) << Behind)) != 0)
        return false;
    FSeen |= uint64_t(1) << Behind;
    return true;
}

void TReplayWindow::Reset()
{
    FNewest = 0;
    FSeen = 0;
}

TLinkGuard::TLinkGuard(const QByteArray& Key, uint64_t OwnNonce) : FKey(Key), FOwnNonce(OwnNonce) {}

// Callers hold FLock. The old number is retired before the draw, so it cannot come up again and
// its datagrams are still known as this PC's own. Counting restarts with the new number.
void TLinkGuard::NewOwnNonce()
{
    FOwnRetired.insert(FOwnNonce);
    do
        FOwnNonce = NewLinkNonce();
    while (FOwnRetired.contains(FOwnNonce));
    FCounter = 0;
}

// The tests run from seal to sender, echo, counter end and replay window. Only a datagram that
// passes all is given as Take; Announce means the other PC should hear this PC's number.
TLinkGuard::TJudgement TLinkGuard::Judge(const QByteArray& Datagram)
{
    TJudgement Result;
    const TOpenedDatagram Opened = OpenDatagram(FKey, Datagram);
    if (!Opened.Authentic) {
        Result.Reason = QStringLiteral("not sealed with this link's key");
        return Result;
    }
    // The hash is checked before the lock is taken, so a flood of datagrams does not hold up Seal
    // for that work.
    QMutexLocker Guard(&FLock);
    if (Opened.Sender == FOwnNonce || FOwnRetired.contains(Opened.Sender) || Opened.Sender == 0)
        return Result;  // its own broadcast heard back: refused without a reason to log
    if (FRetired.contains(Opened.Sender)) {
        Result.Reason = QStringLiteral("from an earlier link of the other PC");
        return Result;
    }
    // Noted before the echo is checked, as that is how a link begins. If this PC is 11 and the
    // other 22, a first datagram from 22 without echo 11 is not taken, but the next one sealed
    // here carries echo 22 and can be.
    if (FEcho != Opened.Sender) {
        FEcho = Opened.Sender;
        Result.EchoLearnt = true;
    }
    if (Opened.Echo != FOwnNonce) {
        // Made before this PC's link started, or by a sender that has not heard it yet.
        Result.Verdict = TVerdict::Announce;
        Result.Reason = QStringLiteral("made before this link started");
        return Result;
    }
    // Only a sender that has echoed this PC's current number gets here, so an old recording cannot
    // displace the session. The former session is retired for good, and the window is cleared
    // because the new one counts from its own start.
    if (Opened.Sender != FPeerSession) {
        if (FPeerSession != 0)
            FRetired.insert(FPeerSession);
        FPeerSession = Opened.Sender;
        FWindow.Reset();
    }
    if (Opened.Counter >= CounterEnd) {
        // Taken, it would leave the sender no higher counter: every later datagram of this link
        // would be refused until the other PC started its link again. This PC starts a new link
        // number instead; the announcement tells the sender, whose next datagrams then count
        // afresh.
        NewOwnNonce();
        FWindow.Reset();
        // Zero stands for no session, so the same sender can be taken up again without landing in
        // FRetired.
        FPeerSession = 0;
        Result.Verdict = TVerdict::Announce;
        Result.Reason = QStringLiteral("counter at its end: this PC starts a new link number");
        return Result;
    }
    Result.Sender = Opened.Sender;
    Result.Counter = Opened.Counter;
    Result.Answers = Opened.Answers;
    // A repeat still carries its message, sender and counter, so the caller can recognise what was
    // sent again; the verdict is not Take.
    if (!FWindow.Take(Opened.Counter)) {
        Result.Reason = QStringLiteral("heard before or too late");
        Result.Repeat = true;
        Result.Message = Opened.Message;
        return Result;
    }
    Result.Verdict = TVerdict::Take;
    Result.Message = Opened.Message;
    return Result;
}

// Number, echo and counter are fixed under one lock, so no two datagrams share a counter and the
// values handed back are those sealed in.
QByteArray TLinkGuard::Seal(const QByteArray& Message, uint64_t Answers, uint64_t* EchoUsed, uint64_t* CounterUsed)
{
    QMutexLocker Guard(&FLock);
    if (EchoUsed != nullptr)
        *EchoUsed = FEcho;
    // Renewed before counting on, so the highest counter sent is CounterEnd - 1, which Judge still
    // accepts; the next datagram has a new number and counter 1.
    if (FCounter + 1 >= CounterEnd)
        NewOwnNonce();
    ++FCounter;
    if (CounterUsed != nullptr)
        *CounterUsed = FCounter;
    return SealDatagram(FKey, Message, FOwnNonce, FEcho, FCounter, Answers);
}

// Reads the sender field, which follows the mark and four version characters, without checking the
// hash. It is a quick hint, not proof of where the datagram came from.
bool TLinkGuard::LooksOwn(const QByteArray& Datagram) const
{
    uint64_t Sender = 0;
    if (Datagram.size() < TagLength || !ReadTagHex(Datagram.mid(Datagram.size() - TagLength + 5, TagHexField), Sender))
        return false;
    QMutexLocker Guard(&FLock);
    return Sender == FOwnNonce || FOwnRetired.contains(Sender);
}

uint64_t TLinkGuard::OwnNonce() const
{
    QMutexLocker Guard(&FLock);
    return FOwnNonce;
}

void TLinkGuard::SetNextCounterForTest(uint64_t Next)
{
    QMutexLocker Guard(&FLock);
    // Seal counts up before use: Next 10 stores 9, and the next datagram bears 10.
    FCounter = Next - 1;
}

uint64_t TLinkGuard::Echo() const
{
    QMutexLocker Guard(&FLock);
    return FEcho;
}

// Zero is drawn again, because Judge refuses a sender of 0 and uses 0 for no session.
uint64_t NewLinkNonce()
{
    uint64_t Nonce = 0;
    while (Nonce == 0) {
        const QByteArray Bytes = LinkRandomBytes(sizeof Nonce);
        std::memcpy(&Nonce, Bytes.constData(), sizeof Nonce);
    }
    return Nonce;
}
