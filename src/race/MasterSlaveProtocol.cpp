#include "race/MasterSlaveProtocol.h"

#include "kit/tvUtilities.h"
#include "model/Preferences.h"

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

int LeadingNumber(const QString& Digits)
{
    bool Ok = false;
    const int Value = Digits.trimmed().toInt(&Ok);
    return Ok ? Value : 0;
}

} // namespace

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

int ChangeRaceNumber(const QString& Text) { return LeadingNumber(Text.mid(1, ChangeRaceNumberLength)); }

int SofRecordCount(const QString& Text) { return LeadingNumber(Text.mid(SofCountStart)); }

QString RecoverParameter(const QString& Text) { return Text.mid(RecoverParameterStart); }

QString FileTransferRecord(int Number, const QString& Payload)
{
    return MasterSlaveText::Record + QStringLiteral("%1").arg(Number, RecordNumberDigits, 10, QLatin1Char('0')) + Payload;
}

QString SofMessage(int DataRecords) { return MasterSlaveText::Sof + QLatin1Char(',') + QString::number(DataRecords); }

QStringList BuildFilePieces(const QStringList& Lines)
{
    QStringList Chunks;
    QString Chunk;
    int InChunk = 0;
    for (qsizetype i = 0; i < Lines.size(); ++i) {
        Chunk += Lines[i] + LineMark;
        ++InChunk;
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

QStringList BuildDataRecords(const QStringList& Lines)
{
    QStringList Records;
    int Number = FirstDataRecord;
    for (const QString& Piece : BuildFilePieces(Lines))
        Records << FileTransferRecord(Number++, Piece);
    return Records;
}

int UnsendableLine(const QStringList& Lines)
{
    for (qsizetype i = 0; i < Lines.size(); ++i)
        if (Lines[i].contains(LineMark) || Lines[i].contains(PieceCut))
            return int(i);
    return -1;
}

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
        if (Entries[i].left(RecordNumberDigits) == Entries[i + 1].left(RecordNumberDigits))
            Entries.removeAt(i);
        else
            ++i;
    }
    for (qsizetype m = 0; m < Entries.size(); ++m) {
        bool Ok = false;
        const int Number = Entries[m].left(RecordNumberDigits).toInt(&Ok);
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
            Chunk += Entries[++i];
        }
        QStringList Split = Chunk.split(LineMark, Qt::KeepEmptyParts);
        if (Chunk.endsWith(LineMark))
            Split.removeLast();
        Lines << Split;
    }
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

TTransferTarget CheckTransferTarget(QChar Kind, const QString& Parameter)
{
    TTransferTarget Target;
    const auto Refuse = [&Target](const QString& Problem) {
        Target.Valid = false;
        Target.Problem = Problem;
        return Target;
    };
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

bool TransferWithinBounds(const QStringList& Lines, const QStringList& Records)
{
    qsizetype Text = 0;
    for (const QString& Line : Lines)
        Text += Line.size() + 2;
    return Text <= LargestTransferText && Records.size() <= RecordLimit;
}
