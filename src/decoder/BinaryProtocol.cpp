/*
 * Turns the byte stream of an AMBrc3 decoder into timing records and builds the packets that go
 * the other way. ApplyBinaryRules takes one frame at a time from the shared transponder input,
 * undoes its escapes, compares the check sum and passes passings and status records to the
 * critical buffer; resend answers go to a locked list instead. Outgoing packets are built bare,
 * with a zero check sum field, and become frames only through EncodePacket. Passing times count
 * from the start time of the main or the sector decoder, so that must be taken before passings are
 * converted.
 */
#include "decoder/BinaryProtocol.h"
#include "kit/tvTextFile.h"

#include "decoder/DecoderState.h"
#include "decoder/SerialProtocols.h"
#include "kit/tvLog.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringList>
#include <cstdio>
#include <limits>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr TCRCTable CRCTable = BuildCRCTable();

// The cast keeps bytes above 0x7F positive where char is signed; a negative value would spoil the
// shifts and comparisons built on it. The caller keeps Index within the array.
uint8_t ByteAt(const QByteArray& Bytes, qsizetype Index) { return static_cast<uint8_t>(Bytes[Index]); }

// Starts at the highest byte and shifts downwards, so the bytes 34 12 read with Width 2 give
// 0x1234. Width may be at most 8, and the caller has checked that Position + Width stays inside
// Bytes.
uint64_t ReadLE(const QByteArray& Bytes, qsizetype Position, int Width)
{
    uint64_t Value = 0;
    for (int i = Width - 1; i >= 0; --i)
        Value = (Value << 8) | ByteAt(Bytes, Position + i);
    return Value;
}

// A code outside 1 to 6 gives a null string, so an unknown error leaves no text in the record.
QString ErrorCodeText(uint64_t Code)
{
    switch (Code) {
    case 1: return QStringLiteral("CRC Error");
    case 2: return QStringLiteral("SOR missing");
    case 3: return QStringLiteral("Header corrupt");
    case 4: return QStringLiteral("TOR unknown");
    case 5: return QStringLiteral("Parameters missing");
    case 6: return QStringLiteral("Length too long");
    default: return QString();
    }
}

// The address as dotted text, most significant byte first; one allocation, for the record's text.
QString DottedAddress(uint32_t Address)
{
    // Four numbers of three digits, three dots and the closing zero need exactly 16 characters.
    char Text[16];
    const int Length = std::snprintf(Text, sizeof Text, "%u.%u.%u.%u", Address >> 24, (Address >> 16) & 0xFF,
                                     (Address >> 8) & 0xFF, Address & 0xFF);
    return QString::fromLatin1(Text, Length);
}

// A packet of a bare header and the given field bytes.
QByteArray HeaderPacket(uint16_t RecordType, const QByteArray& Fields)
{
    // Header bytes not set below stay 0. For the check sum field this is required, as EncodePacket
    // sums the packet with that field still empty.
    QByteArray Packet(PACKET_FIELDS_OFFSET, '\0');
    Packet[0] = static_cast<char>(PACKET_START);
    PutWordLE(Packet, PACKET_TYPE_OFFSET + 1, RecordType);
    Packet.append(Fields);
    Packet.append(static_cast<char>(PACKET_END));
    return Packet;
}

// Clearing first keeps fields of an earlier record out of the bad one. The caller's Record holds
// the bad-data mark afterwards.
void AddBadData(TCriticalDataType& Record)
{
    ClearCriticalData(Record);
    Record.Data = CRITICAL_DATA_BAD;
    AddToCriticalBuffer(Record);
}

bool IsPacketStart(const QByteArray& Input, qsizetype Index) { return ByteAt(Input, Index) == PACKET_START; }

// Decoder input in a log record, in hexadecimal.
QString HexInput(QByteArrayView Input) { return LoggedTransponderInput(Input, DataToHex); }

// Value is written only on success. Blanks around the number and one 0x prefix are allowed.
bool ParseHexWord(const QString& Text, uint32_t& Value)
{
    bool Ok = false;
    QString Digits = Text.trimmed();
    if (Digits.startsWith("0x", Qt::CaseInsensitive))
        Digits = Digits.mid(2);
    // Parsed at 64 bits so that a number such as 1FFFFFFFF is seen to be too large instead of
    // being cut to 32 bits.
    const qulonglong Number = Digits.toULongLong(&Ok, 16);
    if (!Ok || Digits.isEmpty() || Number > std::numeric_limits<uint32_t>::max())
        return false;
    Value = static_cast<uint32_t>(Number);
    return true;
}

} // namespace

// Sums every byte handed in, start and end bytes included, so both sides must have the check sum
// field at 0. The table is indexed by the register's high byte alone, and the new byte enters at
// the low end; mixing it into the index instead would give different sums.
uint16_t CalculateCRC16(const QByteArray& Packet)
{
    uint16_t Register = 0xFFFF;
    for (const char Char : Packet)
        Register = CRCTable[Register >> 8] ^ static_cast<uint16_t>(Register << 8) ^ static_cast<uint8_t>(Char);
    return Register;
}

// Position counts from 1, unlike the PACKET_ offsets, hence the + 1 at the callers. Writing 0x1234
// at Position 1 puts 34 at index 0 and 12 at index 1 and returns 3, the position for the next
// word. A packet that is too short is first filled up with zeros.
int PutWordLE(QByteArray& Packet, int Position, uint16_t Value)
{
    if (Packet.size() < Position + 1)
        Packet.append(QByteArray(Position + 1 - Packet.size(), '\0'));
    Packet[Position - 1] = static_cast<char>(Value & 0xFF);
    Packet[Position] = static_cast<char>(Value >> 8);
    return Position + 2;
}

// Gives the lowest byte first: Count 4 and Value 0x01020304 yield 04 03 02 01. Bytes of Value
// beyond Count are dropped.
QByteArray NumberToBytesLE(int Count, uint64_t Value)
{
    QByteArray Bytes;
    Bytes.reserve(Count);
    for (int i = 0; i < Count; ++i) {
        Bytes.append(static_cast<char>(Value & 0xFF));
        Value >>= 8;
    }
    return Bytes;
}

// The check sum is taken over the unescaped packet and stored before escaping, because its own two
// bytes may need an escape too. Packet must come with that field at 0, as HeaderPacket leaves it.
QByteArray EncodePacket(const QByteArray& Packet)
{
    QByteArray Summed = Packet;
    PutWordLE(Summed, PACKET_CRC_OFFSET + 1, CalculateCRC16(Summed));
    QByteArray Frame;
    Frame.reserve(Summed.size() + 8);
    Frame.append(static_cast<char>(PACKET_START));
    // The first and last byte are left out and written as plain markers instead; escaped, they
    // would no longer bound the frame.
    for (qsizetype i = 1; i + 1 < Summed.size(); ++i) {
        const uint8_t Byte = ByteAt(Summed, i);
        // With these three values escaped, a bare start or end byte in the stream can only be a
        // frame boundary, which ApplyBinaryRules relies on when it searches the raw input.
        if (Byte == PACKET_ESCAPE || Byte == PACKET_START || Byte == PACKET_END) {
            Frame.append(static_cast<char>(PACKET_ESCAPE));
            Frame.append(static_cast<char>(Byte + PACKET_ESCAPE_OFFSET));
        } else
            Frame.append(static_cast<char>(Byte));
    }
    Frame.append(static_cast<char>(PACKET_END));
    return Frame;
}

// Copies what lies between a start and an end byte, markers included, and undoes the escapes.
// Input without a start byte gives an empty Output; a frame without an end gives the part that was
// there. ReceivedCRC may be null and is left untouched for a runt, so the caller sets it
// beforehand. Input must not be a view of Output, which is resized and overwritten.
void DecodePacketInto(QByteArrayView Input, QByteArray& Output, uint16_t* ReceivedCRC)
{
    // Written through a pointer into room for the whole input (no packet grows when unescaped),
    // so a buffer used again allocates nothing.
    Output.resize(Input.size());
    char* const First = Output.data();
    char* Out = First;
    bool Inside = false;
    bool Escape = false;
    for (const char Char : Input) {
        const uint8_t Byte = static_cast<uint8_t>(Char);
        if (!Inside) {
            if (Byte == PACKET_START) {
                // Each start byte met outside a packet begins again at the front, so of two frames
                // in Input only the last remains.
                Out = First;
                *Out++ = Char;
                Inside = true;
                Escape = false;
            }
        } else if (Escape) {
            *Out++ = static_cast<char>(Byte - PACKET_ESCAPE_OFFSET);
            // The restored byte is not compared with the markers, so a data byte equal to
            // PACKET_END does not close the packet.
            Escape = false;
        } else if (Byte == PACKET_ESCAPE)
            Escape = true;
        else {
            *Out++ = Char;
            if (Byte == PACKET_END) {
                // The check sum was taken with 0 in its field; a runt packet has no field to clear.
                if (Out - First > PACKET_CRC_OFFSET + 1) {
                    if (ReceivedCRC)
                        *ReceivedCRC = static_cast<uint16_t>(static_cast<uint8_t>(First[PACKET_CRC_OFFSET])
                                                             | static_cast<uint8_t>(First[PACKET_CRC_OFFSET + 1]) << 8);
                    First[PACKET_CRC_OFFSET] = 0;
                    First[PACKET_CRC_OFFSET + 1] = 0;
                }
                Inside = false;
            }
        }
    }
    // Cuts the room taken for the whole input down to the bytes written.
    Output.resize(Out - First);
    // The hexadecimal dumps cost more than the decoding: made only when the log will write them.
    if (LoggingActive.load(std::memory_order_relaxed)) {
        LogText(QStringLiteral("DecodePacket"), QStringLiteral("DecodePacket, In: ") + DataToHex(Input.toByteArray()));
        LogText(QStringLiteral("DecodePacket"), QStringLiteral("DecodePacket, Out: ") + DataToHex(Output));
    }
}

QByteArray DecodePacket(const QByteArray& Input, uint16_t* ReceivedCRC)
{
    QByteArray Output;
    DecodePacketInto(Input, Output, ReceivedCRC);
    return Output;
}

// Packet is filled even when the answer is false, so the caller can log what came.
// AcceptUncheckedDecoderFrames lets everything through, runts too; readers of the packet therefore
// need their own length checks.
bool DecodeCheckedPacketInto(QByteArrayView Frame, QByteArray& Packet)
{
    uint16_t Received = 0;
    DecodePacketInto(Frame, Packet, &Received);
    const bool Whole = Packet.size() > PACKET_CRC_OFFSET + 1 && ByteAt(Packet, Packet.size() - 1) == PACKET_END;
    return AcceptUncheckedDecoderFrames || (Whole && CalculateCRC16(Packet) == Received);
}

// Returns 0 when the packet is too short to hold a whole header.
uint16_t PacketRecordType(const QByteArray& Packet)
{
    return Packet.size() < PACKET_FIELDS_OFFSET ? 0 : static_cast<uint16_t>(ReadLE(Packet, PACKET_TYPE_OFFSET, 2));
}

// Converts microseconds to milliseconds since StartTime, rounding an exact half to the even
// number: 1500 and 2500 both give 2.
int64_t DecoderClockToMilliseconds(int64_t Clock, int64_t StartTime)
{
    const int64_t Micro = Clock - StartTime;
    int64_t Milli = Micro / 1000;
    int64_t Rest = Micro % 1000;
    // Division cuts towards zero, so a clock before the start time leaves a negative rest. This
    // moves it into 0 to 999: -1500 becomes -2 with rest 500, and the rounding below leaves it at
    // -2.
    if (Rest < 0) {
        Rest += 1000;
        --Milli;
    }
    if (Rest > 500 || (Rest == 500 && (Milli & 1)))
        ++Milli;
    return Milli;
}

// Fills Record from the tagged fields of an unescaped packet. The result is the raw clock value of
// a clock record and 0 for every other type. A packet shorter than the header returns before the
// clearing, so Record then keeps its old contents.
int64_t ExtractAMBrc3Record(const QByteArray& Packet, TCriticalDataType& Record)
{
    const QString Name = QStringLiteral("ExtractAMBrc3Record");
    // Log text is built only when the log will write it: this runs for every frame received.
    const bool Logging = LoggingActive.load(std::memory_order_relaxed);
    if (Logging)
        LogText(Name, QStringLiteral("ExtractAMBrc3Record,") + DataToHex(Packet));
    if (Packet.size() < PACKET_FIELDS_OFFSET)
        return 0;
    ClearCriticalData(Record);
    const uint16_t Type = PacketRecordType(Packet);
    const bool FourByteSteps = (ByteAt(Packet, PACKET_FLAGS_OFFSET) & 1) != 0;
    const qsizetype Last = Packet.size() - 1;
    int64_t ClockTime = 0;
    int64_t ClockValue = 0;
    // Set before the fields are read, so that a cut field further on can still replace it with the
    // bad-data mark.
    if (Type == RECORD_STATUS)
        Record.Data = CRITICAL_DATA_STATUS;

    qsizetype p = PACKET_FIELDS_OFFSET;
    bool Stopped = false;
    // Each tag has its own width, whatever its length byte says; a value must end before the
    // packet's end byte, which is no part of any value.
    auto Take = [&](int Width, uint64_t& Value) {
        // The value lies behind the tag and length bytes: with p at 10 and Width 4 it fills 12 to
        // 15, so Last must be at least 16.
        if (p + 1 + Width >= Last) {
            Stopped = true;
            return false;
        }
        Value = ReadLE(Packet, p + 2, Width);
        return true;
    };
    // After the last whole field p stands on the end byte, and p + 1 is past Last. The test also
    // keeps the read of the length byte inside the packet.
    while (!Stopped && p + 1 <= Last) {
        const uint8_t Tag = ByteAt(Packet, p);
        int Length = ByteAt(Packet, p + 1);
        if (FourByteSteps) {
            // Moves the next tag to p + 6, whatever the length byte holds.
            Length = 4;
            if (Logging)
                LogText(Name, QStringLiteral("4 byte length flag!"));
        }
        uint64_t Value = 0;
        bool Bad = false;
        // These two tags are tested before the record type and so count in every record. Tag 0x01
        // means something different in each type and is tested together with it.
        if (Tag == 0x81) {
            if (Take(4, Value)) Record.DecoderID = static_cast<int32_t>(Value); else Bad = true;
        } else if (Tag == 0x08) {
            if (Take(4, Value))
                Record.IPAddress = DottedAddress(static_cast<uint32_t>(Value));
            else
                Bad = true;
        } else if (Type == RECORD_STATUS && Tag == 0x01) {
            if (Take(2, Value)) Record.Strength = static_cast<int32_t>(Value); else Bad = true;
        } else if (Type == RECORD_CLOCK && Tag == 0x01) {
            if (Take(8, Value)) ClockValue = static_cast<int64_t>(Value); else Bad = true;
        } else if (Type == RECORD_PASSING) {
            switch (Tag) {
            case 0x01: if (Take(4, Value)) Record.Sequence = static_cast<int32_t>(Value); else Bad = true; break;
            case 0x03: if (Take(4, Value)) Record.Data = static_cast<int32_t>(Value); else Bad = true; break;
            case 0x04: if (Take(8, Value)) ClockTime = static_cast<int64_t>(Value); else Bad = true; break;
            case 0x05: if (Take(2, Value)) Record.Strength = static_cast<int32_t>(Value); else Bad = true; break;
            case 0x06: if (Take(2, Value)) Record.Hits = static_cast<uint16_t>(Value); else Bad = true; break;
            case 0x30: if (Take(1, Value)) Record.Voltage = static_cast<int32_t>(Value); else Bad = true; break;
            case 0x31: if (Take(1, Value)) Record.Temperature = static_cast<int32_t>(Value); else Bad = true; break;
            case 0x40: if (Take(1, Value)) Record.CarId = static_cast<int32_t>(Value); else Bad = true; break;
            // An unknown tag is no error; it is stepped over by its length.
            default: break;
            }
        } else if (Type == RECORD_CHALLENGE && Tag == 0x01) {
            if (Take(8, Value))
                Record.Challenge = Value;
            else
                Record.Challenge = 0; // a cut challenge is no challenge, but not bad data either
        } else if (Type == RECORD_ERROR && Tag == 0x01) {
            if (Take(1, Value)) Record.ErrorCode = ErrorCodeText(Value); else Bad = true;
        }
        // A failed Take has also stopped the loop, so no later tag 0x03 can overwrite this mark.
        if (Bad)
            Record.Data = CRITICAL_DATA_BAD;
        // The 2 covers the tag and length bytes, so even a field of length 0 moves p on and the
        // loop ends.
        p += 2 + Length;
    }

    if (Logging)
        LogText(Name, QStringLiteral("Raw Time: ") + QString::number(ClockTime));
    if (ClockTime != 0) {
        // Decided after the loop, because the decoder's ID may follow the time in the packet. A
        // SectorDecoderID of 0 stands for none, and the main start time is used.
        const bool FromSector = SectorDecoderID != 0 && Record.DecoderID == SectorDecoderID;
        const int64_t Start = FromSector ? SectorDecoderStartTime.load() : MainDecoderStartTime.load();
        // Kept at 64 bits until the range is checked; 32 bits of milliseconds reach about 24.8
        // days either way.
        const int64_t Time = DecoderClockToMilliseconds(ClockTime, Start);
        // Only a start time that was never taken puts a passing this far away; no lap from it.
        if (Time < std::numeric_limits<int32_t>::min() || Time > std::numeric_limits<int32_t>::max()) {
            LogText(Name, QStringLiteral("Passing time out of range: ") + QString::number(Time));
            Record.Data = CRITICAL_DATA_BAD;
        } else
            Record.Time = static_cast<int32_t>(Time);
    }
    if (Logging)
        LogText(Name, QStringLiteral("ExtractAMBrc3Record,") + QStringList{QString::number(Record.Data), QString::number(Record.CarId),
                                                       QString::number(Record.Hits), QString::number(Record.Time),
                                                       QString::number(Record.Sequence), QString::number(Record.DecoderID),
                                                       Record.IPAddress, QString::number(Record.Challenge)}
                                              .join(","));
    return Type == RECORD_CLOCK ? ClockValue : 0;
}

// Writes three characters a byte, with a blank for a leading zero: the bytes 8E 0A become "8E-
// A-". The string is sized beforehand because the loop writes through a bare pointer.
QString DataToHex(const QByteArray& Text)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    QString Hex;
    Hex.resize(Text.size() * 3);
    QChar* Out = Hex.data();
    for (const char Char : Text) {
        const uint8_t Byte = static_cast<uint8_t>(Char);
        *Out++ = QLatin1Char(Byte < 16 ? ' ' : Digits[Byte >> 4]);
        *Out++ = QLatin1Char(Digits[Byte & 0x0F]);
        *Out++ = QLatin1Char('-');
    }
    return Hex;
}

// The length is given to QByteArray because a literal holding a zero byte would otherwise end
// there. This packet and the three below still need EncodePacket for check sum and escapes.
QByteArray DiscoveryPacket() { return HeaderPacket(RECORD_DISCOVERY, QByteArray("\x08\x00", 2)); }
QByteArray DecoderIdentityPacket() { return HeaderPacket(RECORD_IDENTITY, QByteArray("\x81", 1)); }
QByteArray ClockRequestPacket() { return HeaderPacket(RECORD_CLOCK, QByteArray("\x01", 1)); }
QByteArray ChallengeRequestPacket() { return HeaderPacket(RECORD_CHALLENGE, QByteArray("\x01\x00", 2)); }

QByteArray ResendRequestPacket(uint32_t From, uint32_t Until)
{
    QByteArray Fields;
    // Both fields have the same shape: the tag, the length 4, then the number with its lowest byte
    // first, so 0x0102 goes out as 02 01 00 00.
    for (const auto& [Tag, Value] : {std::pair<char, uint32_t>{0x01, From}, std::pair<char, uint32_t>{0x02, Until}}) {
        Fields.append(Tag).append(char(4));
        for (int Byte = 0; Byte < 4; ++Byte)
            Fields.append(static_cast<char>((Value >> (8 * Byte)) & 0xFF));
    }
    return HeaderPacket(RECORD_RESEND, Fields);
}

// Accepts the fields in any order and skips those of unknown tag or unfit length. Both the first
// and the newest number must be there; the decoder's ID may be missing and then keeps its default.
// Answer changes only on success.
bool ReadResendAnswer(const QByteArray& Packet, TResendAnswer& Answer)
{
    if (PacketRecordType(Packet) != RECORD_RESEND)
        return false;
    const qsizetype Last = Packet.size() - 1;
    bool HasFirst = false;
    bool HasNewest = false;
    TResendAnswer Read;
    for (qsizetype p = PACKET_FIELDS_OFFSET; p + 1 < Last;) {
        const uint8_t Tag = ByteAt(Packet, p);
        const int Length = ByteAt(Packet, p + 1);
        // Each value is read at its own width, up to four bytes, and must end before the
        // packet's end byte.
        if (Length >= 1 && Length <= 4 && p + 1 + Length < Last) {
            const uint32_t Value = static_cast<uint32_t>(ReadLE(Packet, p + 2, Length));
            if (Tag == 0x01) {
                Read.First = Value;
                HasFirst = true;
            } else if (Tag == 0x02) {
                Read.Newest = Value;
                HasNewest = true;
            } else if (Tag == 0x81) {
                Read.DecoderID = static_cast<int32_t>(Value);
            }
        }
        p += 2 + Length;
    }
    if (!HasFirst || !HasNewest)
        return false;
    Answer = Read;
    return true;
}

namespace {
// Guards ResendAnswers, which is touched only in the two functions below.
QMutex ResendAnswersLock;
QList<TResendAnswer> ResendAnswers;
}

void KeepResendAnswer(const TResendAnswer& Answer)
{
    QMutexLocker Locker(&ResendAnswersLock);
    // Nothing takes them but a resumed race: answers a decoder sends unasked must not fill the
    // memory over a day. The newest are kept, the ones a request waits for.
    if (ResendAnswers.size() >= RESEND_ANSWERS_KEPT)
        ResendAnswers.removeFirst();
    ResendAnswers.append(Answer);
}

// Hands over the whole list and empties it under one lock, so an answer added meanwhile is neither
// lost nor delivered twice.
QList<TResendAnswer> TakeResendAnswers()
{
    QMutexLocker Locker(&ResendAnswersLock);
    return std::exchange(ResendAnswers, {});
}

// Checks the file itself first, then reads its lines. Every failure puts a message in Error and
// leaves Key as it was; blank lines and lines starting with a semicolon are skipped.
bool LoadChallengeKey(const QString& FileName, TChallengeKey& Key, QString& Error)
{
    if (FileName.isEmpty()) {
        Error = "No challenge key file is set for PureRC4 decoders.";
        return false;
    }
    struct stat Status;
    // Only a regular file passes, so a directory, device or FIFO is turned down before anything is
    // opened.
    if (::stat(QFile::encodeName(FileName).constData(), &Status) != 0 || !S_ISREG(Status.st_mode)) {
        Error = "Challenge key file not found: " + FileName;
        return false;
    }
    // Any permission bit for group or others is enough to refuse: 0640 fails, while 0600 and 0400
    // pass.
    if (Status.st_uid != ::getuid() || (Status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        Error = "Challenge key file must belong to this user and be readable by nobody else (mode 0600): "
                + FileName;
        return false;
    }
    TOpenedFile Opened = OpenFileOfKind(FileName, TFileKind::Credentials);
    if (!Opened.File) {
        Error = "Unable to read challenge key file: " + FileName;
        return false;
    }
    QFile& File = *Opened.File;
    // Collects the values apart from Key, so that a file failing halfway leaves no mixed key
    // behind.
    TChallengeKey Read;
    bool HaveKey = false, HaveID = false;
    while (!File.atEnd()) {
        const QString Line = QString::fromLatin1(File.readLine()).trimmed();
        if (Line.isEmpty() || Line.startsWith(';'))
            continue;
        const qsizetype Equals = Line.indexOf('=');
        const QString Name = Line.left(Equals).trimmed();
        const QString Value = Line.mid(Equals + 1);
        // Equals is -1 without an equals sign and 0 with nothing in front of it; either makes the
        // line unreadable.
        bool Ok = Equals > 0;
        if (Ok && Name.compare("Key", Qt::CaseInsensitive) == 0) {
            // Commas and blanks may be mixed: "1, 2 3,4" gives four words. Any other count fails
            // the line.
            const QStringList Words = Value.split(QRegularExpression("[,\\s]+"), Qt::SkipEmptyParts);
            Ok = Words.size() == 4;
            for (int i = 0; Ok && i < 4; ++i)
                Ok = ParseHexWord(Words[i], Read.Key[i]);
            HaveKey = Ok;
        } else if (Ok && Name.compare("ProgramID", Qt::CaseInsensitive) == 0) {
            Ok = ParseHexWord(Value, Read.ProgramID);
            HaveID = Ok;
        } else
            Ok = false;
        if (!Ok) {
            Error = "Challenge key file has a line it cannot read: " + FileName;
            return false;
        }
    }
    if (!HaveKey || !HaveID) {
        Error = "Challenge key file needs a Key line and a ProgramID line: " + FileName;
        return false;
    }
    Key = Read;
    return true;
}

// Runs the 32 cycles of the TEA block cipher over the two halves in place. The sums must wrap at
// 32 bits, which unsigned arithmetic provides.
void EncodeChallenge(uint32_t& High, uint32_t& Low, const std::array<uint32_t, 4>& Key)
{
    constexpr uint32_t Delta = 0x9E3779B9;
    uint32_t V0 = High, V1 = Low, Sum = 0;
    for (int Cycle = 0; Cycle < 32; ++Cycle) {
        Sum += Delta;
        V0 += ((V1 << 4) + Key[0]) ^ (V1 + Sum) ^ ((V1 >> 5) + Key[1]);
        // Uses the V0 just changed by the line above; swapping or merging the two steps would give
        // another result.
        V1 += ((V0 << 4) + Key[2]) ^ (V0 + Sum) ^ ((V0 >> 5) + Key[3]);
    }
    High = V0;
    Low = V1;
}

// Splits the challenge into two words, encrypts them and joins them again in the same order. The
// reply goes out as an eight-byte field, lowest byte first, followed by the program's ID in four
// bytes.
QByteArray ChallengeReplyPacket(uint64_t Challenge, const TChallengeKey& Key)
{
    uint32_t High = static_cast<uint32_t>(Challenge >> 32);
    uint32_t Low = static_cast<uint32_t>(Challenge & 0xFFFFFFFF);
    // The decoder's challenge may be logged; the reply and the key never are.
    LogText("ChallengeReplyPacket", "Challenge value from decoder:" + QString::number(Challenge));
    LogText("ChallengeReplyPacket", "LO/Hi: " + QString::number(Low) + "," + QString::number(High));
    EncodeChallenge(High, Low, Key.Key);
    const uint64_t Reply = (static_cast<uint64_t>(High) << 32) | Low;
    return HeaderPacket(RECORD_CHALLENGE, QByteArray("\x02\x08", 2) + NumberToBytesLE(8, Reply)
                                              + QByteArray("\x03\x04", 2) + NumberToBytesLE(4, Key.ProgramID));
}

// Handles at most one frame a call, besides garbage or a broken frame in front of it. True means
// that input was consumed, false that nothing could be done until more bytes arrive. Record is
// working space and holds the last record made.
bool ApplyBinaryRules(TCriticalDataType& Record)
{
    const QString Name = "ApplyBinaryRules";
    bool Consumed = BoundTransponderInput(IsPacketStart) > 0;
    // The search runs on a copy, so each cut below must be made in both the shared input and the
    // copy, or the lengths would no longer match.
    QByteArray Input = CopyTransponderInput();
    if (Input.isEmpty())
        return Consumed;
    const bool Logging = LoggingActive.load(std::memory_order_relaxed);
    if (Logging)
        LogText(Name, "AMBrc3-data buffer: " + HexInput(Input));

    // Garbage in front of a start byte becomes one bad-data record; the start byte stays, so the
    // frame behind the garbage is still read.
    if (ByteAt(Input, 0) != PACKET_START) {
        const qsizetype Start = Input.indexOf(static_cast<char>(PACKET_START));
        // Without any start byte the whole input is garbage.
        const qsizetype Garbage = Start < 0 ? Input.size() : Start;
        LogText(Name, "AMBrc3-missing start data: " + HexInput(Input) + "," + QString::number(Start + 1));
        AddBadData(Record);
        DeleteTransponderInput(Garbage);
        Input.remove(0, Garbage);
        LogText(Name, "AMBrc3-invalid-left: " + HexInput(Input));
        Consumed = true;
    }
    const qsizetype End = Input.indexOf(static_cast<char>(PACKET_END));
    // An unfinished frame stays in the shared input until its end byte has arrived.
    if (End < 0)
        return Consumed;
    // A start byte inside the frame means the frame before it lost its end: bad data, and the
    // frame that starts there is read.
    const qsizetype Restart = Input.lastIndexOf(static_cast<char>(PACKET_START), End);
    if (Restart > 0) {
        LogText(Name, "AMBrc3-missing end data: " + HexInput(QByteArrayView(Input).first(Restart)));
        AddBadData(Record);
        DeleteTransponderInput(Restart);
        Input.remove(0, Restart);
    }
    // End was found before the cut, so Restart is taken off here: starts at 0 and 7 with an end at
    // 20 leave a frame of 14 bytes.
    const qsizetype FrameLength = End - std::max<qsizetype>(Restart, 0) + 1;
    LogText(Name, "AMBrc3-EOR found: " + QString::number(FrameLength));
    // One packet buffer per reader, used again for every frame.
    thread_local QByteArray Packet;
    const bool Valid = DecodeCheckedPacketInto(QByteArrayView(Input).first(FrameLength), Packet);
    // Removed before the verdict is looked at; a bad frame left in place would be met again at the
    // next call.
    DeleteTransponderInput(FrameLength);
    if (!Valid) {
        LogText(Name, "AMBrc3-check sum mismatch: " + DataToHex(Packet));
        AddBadData(Record);
        return true;
    }
    switch (PacketRecordType(Packet)) {
    case RECORD_PASSING:
        ExtractAMBrc3Record(Packet, Record);
        AddToCriticalBuffer(Record);
        if (UseAMBrcResend) {
            LastDecoderSequence = Record.Sequence;
            SequenceResendCounts.MarkReceived(Record.Sequence);
        }
        if (Logging) {
            LogText(Name, "AMBrc3-passing: " + QStringList{QString::number(Record.Data), QString::number(Record.Hits),
                                                            QString::number(Record.Time), QString::number(Record.Strength),
                                                            QString::number(Record.Sequence)}
                                                   .join(","));
            LogText(Name, "AMBrc3-passing: " + DataToHex(Packet));
        }
        break;
    case RECORD_RESEND: {
        TResendAnswer Answer;
        // An answer lacking one of its numbers is dropped without a record, yet its frame still
        // counts as consumed.
        if (ReadResendAnswer(Packet, Answer)) {
            LogText(Name, QStringLiteral("AMBrc3-resend answer of decoder %1: from %2, newest %3")
                              .arg(Answer.DecoderID).arg(Answer.First).arg(Answer.Newest));
            KeepResendAnswer(Answer);
        }
        break;
    }
    case RECORD_STATUS:
        // A status record shows that the decoder is heard from even while no car passes.
        TimingReceived = true;
        ExtractAMBrc3Record(Packet, Record);
        AddToCriticalBuffer(Record);
        if (Logging)
            LogText(Name, "AMBrc3-status: " + DataToHex(Packet));
        break;
    default:
        break; // other records are consumed and dropped
    }
    return true;
}
