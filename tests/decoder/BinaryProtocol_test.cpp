/*
 * Checks how the decoder's binary packets are built, escaped, check-summed, decoded and read into
 * records. Field and Packet put together unescaped bytes with the check sum left at 0, and
 * EncodePacket turns them into a frame as it travels. From there a test either decodes the frame
 * and hands it to ExtractAMBrc3Record directly, or feeds it through AppendTransponderInput and
 * PollAll(ApplyBinaryRules) and collects the outcome with NewRecords. The input buffer, the ring
 * and the decoder start times are shared state, so the start times must be set before a passing is
 * read, and looped cases empty the input and the ring first.
 */
#include "DecoderTest.h"
#include "decoder/BinaryProtocol.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cmath>
#include <random>

namespace {

// Lays out one field as tag, width and the value's low bytes, lowest first: Field(0x05, 2, 178)
// gives 05 02 B2 00.
QByteArray Field(uint8_t Tag, int Width, uint64_t Value)
{
    return QByteArray(1, static_cast<char>(Tag)) + QByteArray(1, static_cast<char>(Width)) + NumberToBytesLE(Width, Value);
}

// An unescaped packet of the given type and fields, 0 in the check sum field.
QByteArray Packet(uint16_t Type, const QByteArray& Fields, uint8_t Flags = 0)
{
    // Ten header bytes: the start byte at offset 0, the length at 2 and 3, the check sum at 4 and
    // 5, the flags at 6 and the type at 8 and 9. The index here counts from zero, but the
    // positions handed to PutWordLE below count from one, so 3 and 9 there mean offsets 2 and 8.
    QByteArray Bytes = HexBytes("8E 02 00 00 00 00 00 00 00 00");
    Bytes[6] = static_cast<char>(Flags);
    // The length counts header, fields and end byte before escaping. A status packet has fields of
    // 4 and 6 bytes, so it is 10 + 10 + 1 = 21.
    PutWordLE(Bytes, 3, static_cast<uint16_t>(Bytes.size() + Fields.size() + 1));
    PutWordLE(Bytes, 9, Type);
    return Bytes + Fields + QByteArray(1, static_cast<char>(PACKET_END));
}

// One passing with plausible defaults; a test changes just the values it is about. With a start
// time of 1551542800000000 the default clock lies 8933000 microseconds later, which reads as 8933
// ms.
struct TPassing {
    uint32_t Sequence = 1;
    uint32_t Transponder = 1234567;
    uint64_t Clock = 1551542808933000;
    uint16_t Strength = 178;
    uint16_t Hits = 52;
    uint32_t Decoder = 0x00041813;
};

// The fields take 6 + 6 + 10 + 4 + 4 + 6 = 36 bytes, so the packet is 47 bytes long and the first
// byte of the sequence value is at offset 12.
QByteArray PassingPacket(const TPassing& P)
{
    return Packet(RECORD_PASSING, Field(0x01, 4, P.Sequence) + Field(0x03, 4, P.Transponder) + Field(0x04, 8, P.Clock)
                                      + Field(0x05, 2, P.Strength) + Field(0x06, 2, P.Hits) + Field(0x81, 4, P.Decoder));
}

// Tag 0x01 carries the noise here, though in a passing it carries the sequence: the meaning of a
// tag depends on the record type. The noise ends up in the record's Strength.
QByteArray StatusPacket(uint16_t Noise) { return Packet(RECORD_STATUS, Field(0x01, 2, Noise) + Field(0x81, 4, 0x00041813)); }

} // namespace

class BinaryProtocolTest : public TDecoderTest {};

TEST_F(BinaryProtocolTest, CheckSumOfKnownTexts)
{
    EXPECT_EQ(CalculateCRC16("abc"), 0xD278);
    EXPECT_EQ(CalculateCRC16("123456789"), 0xA69D);
    // No bytes give 0xFFFF rather than 0, so an empty input cannot be told by a zero check sum.
    EXPECT_EQ(CalculateCRC16(QByteArray()), 0xFFFF);
    // In a table for a CRC that takes the highest bit first, entry 1 is the polynomial itself.
    // This line thus pins both the polynomial and the bit order; the table for the reversed order
    // has another value there.
    EXPECT_EQ(BuildCRCTable()[1], 0x1021);
}

TEST_F(BinaryProtocolTest, ByteHelpers)
{
    QByteArray Bytes("\x01", 1);
    // Positions count from one: position 3 is offsets 2 and 3. The one-byte array grows to reach
    // them, with 0 filling the gap at offset 1, and the position after the word, 5, comes back.
    EXPECT_EQ(PutWordLE(Bytes, 3, 0xA1B2), 5);
    EXPECT_EQ(Bytes, HexBytes("01 00 B2 A1"));
    EXPECT_EQ(PutWordLE(Bytes, 1, 0x0102), 3);
    EXPECT_EQ(Bytes, HexBytes("02 01 B2 A1"));
    // A width smaller than the number keeps the low bytes: the 0x11 at the top is dropped.
    EXPECT_EQ(NumberToBytesLE(3, 0x11223344), HexBytes("44 33 22"));
    EXPECT_EQ(NumberToBytesLE(8, 0x0102030405060708), HexBytes("08 07 06 05 04 03 02 01"));
    // A leading zero digit is written as a blank, so 0E becomes " E" and 00 becomes " 0", and a
    // dash follows the last byte too.
    EXPECT_EQ(DataToHex(HexBytes("0E 8E 00 FF")), " E-8E- 0-FF-");
    EXPECT_EQ(DataToHex(QByteArray()), "");
}

TEST_F(BinaryProtocolTest, SentPacketsByteForByte)
{
    // Packet is what the builder makes, Unescaped the bytes it must equal, and Frame the same
    // packet with its check sum filled in and special bytes escaped.
    struct TCase {
        const char* Name;
        QByteArray Packet, Unescaped, Frame;
    };
    // In the identity frame the check sum byte 8D travels as the pair 8D AD, which makes the frame
    // 13 bytes long for a packet of 12. The length word of these requests is 0, unlike in the
    // packets that Packet builds.
    const TCase Cases[] = {
        {"discovery", DiscoveryPacket(), HexBytes("8E 00 00 00 00 00 00 00 16 00 08 00 8F"),
         HexBytes("8E 00 00 00 98 82 00 00 16 00 08 00 8F")},
        // Its check sum holds 0x8D, which travels escaped.
        {"identity", DecoderIdentityPacket(), HexBytes("8E 00 00 00 00 00 00 00 03 00 81 8F"),
         HexBytes("8E 00 00 00 E5 8D AD 00 00 03 00 81 8F")},
        {"clock", ClockRequestPacket(), HexBytes("8E 00 00 00 00 00 00 00 24 00 01 8F"),
         HexBytes("8E 00 00 00 94 92 00 00 24 00 01 8F")},
        {"challenge request", ChallengeRequestPacket(), HexBytes("8E 00 00 00 00 00 00 00 1C 00 01 00 8F"),
         HexBytes("8E 00 00 00 70 D4 00 00 1C 00 01 00 8F")},
    };
    for (const TCase& Case : Cases) {
        EXPECT_EQ(Case.Packet, Case.Unescaped) << Case.Name;
        EXPECT_EQ(EncodePacket(Case.Packet), Case.Frame) << Case.Name;
        QByteArray Decoded;
        // Decoding must undo the escapes and also set the check sum field back to 0, or the result
        // would differ from Unescaped.
        EXPECT_TRUE(DecodeCheckedPacketInto(Case.Frame, Decoded)) << Case.Name;
        EXPECT_EQ(Decoded, Case.Unescaped) << Case.Name;
    }
}

TEST_F(BinaryProtocolTest, ChallengeReplyIsTeaOfTheChallenge)
{
    // The published TEA vector: zero key, zero block.
    uint32_t High = 0, Low = 0;
    // The two halves of the block are encoded in place, so the inputs are gone after the call.
    EncodeChallenge(High, Low, {0, 0, 0, 0});
    EXPECT_EQ(High, 0x41EA3A0Au);
    EXPECT_EQ(Low, 0x94BAA940u);

    TChallengeKey Zero;
    Zero.ProgramID = 0x0A0B0C0D;
    // The reply carries the low half first, each half lowest byte first: 94BAA940 becomes 40 A9 BA
    // 94 and 41EA3A0A becomes 0A 3A EA 41. The program ID follows in a field of its own, 0A0B0C0D
    // as 0D 0C 0B 0A.
    EXPECT_EQ(ChallengeReplyPacket(0, Zero),
              HexBytes("8E 00 00 00 00 00 00 00 1C 00 02 08 40 A9 BA 94 0A 3A EA 41 03 04 0D 0C 0B 0A 8F"));
}

TEST_F(BinaryProtocolTest, ChallengeKeyComesFromAnOwnerOnlyFile)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const QString Name = Folder.filePath("challenge.key");
    // A throw-away key, made here and gone with the folder.
    TChallengeKey Made;
    for (uint32_t& Word : Made.Key)
        Word = QRandomGenerator::system()->generate();
    Made.ProgramID = QRandomGenerator::system()->generate();
    QString Text = "; operator's decoder key\nKey=";
    // The key words are written in hexadecimal without a prefix and the program ID with 0x, so
    // loading them back equal shows that both spellings are read as hexadecimal. The line before
    // them starts with a semicolon and must be passed over.
    for (int i = 0; i < 4; ++i)
        Text += QString::number(Made.Key[i], 16) + (i < 3 ? ", " : "\n");
    Text += "ProgramID=0x" + QString::number(Made.ProgramID, 16) + "\n";
    WriteFileBytes(Name, Text.toLatin1());

    TChallengeKey Key;
    QString Error;
    // A key file that group and others can read is refused. The message has to name the wanted
    // mode and the file, but must not give away the first key word.
    QFile::setPermissions(Name, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_FALSE(LoadChallengeKey(Name, Key, Error));
    EXPECT_TRUE(Error.contains("0600") && Error.contains(Name)) << Error.toStdString();
    EXPECT_FALSE(Error.contains(QString::number(Made.Key[0], 16)));

    // The content is unchanged, so loading now shows that the mode alone caused the refusal.
    QFile::setPermissions(Name, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(LoadChallengeKey(Name, Key, Error)) << Error.toStdString();
    EXPECT_EQ(Key.Key, Made.Key);
    EXPECT_EQ(Key.ProgramID, Made.ProgramID);

    const uint64_t Challenge = 0x1122334455667788;
    // High and Low are the upper and lower 32 bits of Challenge. They are encoded here separately
    // to check that ChallengeReplyPacket splits the number the same way and sends Low before High.
    uint32_t High = 0x11223344, Low = 0x55667788;
    EncodeChallenge(High, Low, Made.Key);
    const QByteArray Reply = ChallengeReplyPacket(Challenge, Key);
    EXPECT_EQ(Reply, HexBytes("8E 00 00 00 00 00 00 00 1C 00 02 08") + NumberToBytesLE(4, Low) + NumberToBytesLE(4, High)
                         + HexBytes("03 04") + NumberToBytesLE(4, Made.ProgramID) + HexBytes("8F"));

    struct TBad {
        const char* Text;
        const char* Says;
    };
    // In order: a key of three words instead of four, a missing program ID, a word that is no
    // hexadecimal number, and a line without an equals sign. Says is the part of the message that
    // tells the kinds of failure apart.
    for (const TBad Bad : {TBad{"Key=1,2,3\nProgramID=1\n", "cannot read"}, TBad{"Key=1,2,3,4\n", "ProgramID"},
                           TBad{"Key=1,2,3,zz\nProgramID=1\n", "cannot read"}, TBad{"Secret 1 2 3 4\n", "cannot read"}}) {
        WriteFileBytes(Name, Bad.Text);
        EXPECT_FALSE(LoadChallengeKey(Name, Key, Error)) << Bad.Text;
        EXPECT_TRUE(Error.contains(Bad.Says)) << Error.toStdString();
    }
    EXPECT_FALSE(LoadChallengeKey(Folder.filePath("absent.key"), Key, Error));
    EXPECT_TRUE(Error.contains("not found"));
    EXPECT_FALSE(LoadChallengeKey(QString(), Key, Error));
}

// Every special byte in every value of a passing survives the frame.
TEST_F(BinaryProtocolTest, EscapingAtEverySpecialByte)
{
    MainDecoderStartTime = 1551542800000000;
    for (const uint8_t Special : {PACKET_ESCAPE, PACKET_START, PACKET_END}) {
        const uint64_t S = Special;
        const TPassing Base;
        std::vector<std::pair<const char*, TPassing>> Cases;
        TPassing P = Base;
        // The special byte sits at both ends of the value; for 0x8D the sequence is 0x8D00008D.
        P.Sequence = static_cast<uint32_t>(S | S << 24);
        Cases.push_back({"sequence", P});
        P = Base;
        // Two special bytes side by side, 0x008D8D01 for 0x8D, so that an escaped byte is followed
        // at once by another escape.
        P.Transponder = static_cast<uint32_t>(S << 8 | S << 16 | 0x01);
        Cases.push_back({"transponder", P});
        P = Base;
        P.Clock = (Base.Clock & ~uint64_t(0xFF)) | S;
        Cases.push_back({"time", P});
        P = Base;
        P.Strength = static_cast<uint16_t>(S);
        P.Hits = static_cast<uint16_t>(S << 8 | S);
        Cases.push_back({"strength and hits", P});
        P = Base;
        P.Decoder = static_cast<uint32_t>(S << 24 | S);
        Cases.push_back({"decoder", P});
        for (const auto& [Name, Passing] : Cases) {
            const QByteArray Unescaped = PassingPacket(Passing);
            const QByteArray Frame = EncodePacket(Unescaped);
            // Without the frame's own first and last byte, a start or end byte left in the body
            // would be an unescaped value.
            const QByteArray Body = Frame.mid(1, Frame.size() - 2);
            EXPECT_FALSE(Body.contains(static_cast<char>(PACKET_START)) || Body.contains(static_cast<char>(PACKET_END)))
                << Name;
            // Each special byte travels as the escape byte and then itself plus the offset: 8E
            // becomes 8D AE.
            EXPECT_TRUE(Body.contains(QByteArray(1, static_cast<char>(PACKET_ESCAPE))
                                      + QByteArray(1, static_cast<char>(Special + PACKET_ESCAPE_OFFSET))))
                << Name;
            QByteArray Decoded;
            EXPECT_TRUE(DecodeCheckedPacketInto(Frame, Decoded)) << Name;
            EXPECT_EQ(Decoded, Unescaped) << Name;
            TCriticalDataType Record;
            ExtractAMBrc3Record(Decoded, Record);
            // The casts compare bit patterns: 0x8D00008D has its top bit set and is negative as a
            // signed 32-bit number.
            EXPECT_EQ(static_cast<uint32_t>(Record.Sequence), Passing.Sequence) << Name;
            EXPECT_EQ(static_cast<uint32_t>(Record.Data), Passing.Transponder) << Name;
            // Changing the low byte moves the clock by less than 256 microseconds from the whole
            // millisecond 8933. An exact half cannot occur, so llround, which rounds halves away
            // from zero, agrees here with a reader that rounds them to even.
            EXPECT_EQ(Record.Time, std::llround((Passing.Clock - 1551542800000000) / 1000.0)) << Name;
            EXPECT_EQ(Record.Strength, Passing.Strength) << Name;
            EXPECT_EQ(Record.Hits, Passing.Hits) << Name;
            EXPECT_EQ(static_cast<uint32_t>(Record.DecoderID), Passing.Decoder) << Name;
        }
    }
}

TEST_F(BinaryProtocolTest, DecodePacketKeepsTheLastPacketOfItsInput)
{
    const QByteArray First = EncodePacket(StatusPacket(1));
    const QByteArray Second = EncodePacket(StatusPacket(2));
    uint16_t Received = 0;
    QByteArray Expected = StatusPacket(2);
    EXPECT_EQ(DecodePacket(First + Second, &Received), Expected);
    // Received is the check sum the frame carried. The sum is computed over the packet with 0 in
    // that field, so it can be checked only after DecodePacket has cleared it.
    EXPECT_EQ(CalculateCRC16(Expected), Received);
    // Without a start byte there is no packet, and the result is empty.
    EXPECT_EQ(DecodePacket(HexBytes("01 02 03")), QByteArray());
    // Cut before its end byte, the frame comes back as it came, the check sum bytes at offsets 4
    // and 5 still in place.
    EXPECT_EQ(DecodePacket(Second.left(7)), Second.left(7));
    // A runt frame has no check sum field to clear.
    EXPECT_EQ(DecodePacket(HexBytes("8E 01 8F")), HexBytes("8E 01 8F"));
    QByteArray Runt;
    EXPECT_FALSE(DecodeCheckedPacketInto(HexBytes("8E 01 8F"), Runt));
}

TEST_F(BinaryProtocolTest, ExtractReadsEachRecordType)
{
    MainDecoderStartTime = 1000000;
    TCriticalDataType Record;

    TPassing P;
    P.Clock = 1000000 + 8933500; // a half: rounds to the even millisecond
    QByteArray Passing = PassingPacket(P);
    // The fields go in before the end byte, while the length word in the header keeps its old
    // value; the fields must be read all the same.
    Passing.insert(Passing.size() - 1, Field(0x30, 1, 71) + Field(0x31, 1, 125) + Field(0x40, 1, 3) + Field(0x77, 3, 0));
    EXPECT_EQ(ExtractAMBrc3Record(Passing, Record), 0);
    EXPECT_EQ(Record.Data, 1234567);
    EXPECT_EQ(Record.Sequence, 1);
    EXPECT_EQ(Record.Time, 8934);
    EXPECT_EQ(Record.Strength, 178);
    EXPECT_EQ(Record.Hits, 52);
    EXPECT_EQ(Record.Voltage, 71);
    EXPECT_EQ(Record.Temperature, 125);
    EXPECT_EQ(Record.CarId, 3);
    EXPECT_EQ(Record.DecoderID, 0x00041813);

    // The same Record is used again, so Time 0 below also shows that the 8934 of the passing was
    // cleared.
    EXPECT_EQ(ExtractAMBrc3Record(StatusPacket(39), Record), 0);
    EXPECT_EQ(Record.Data, CRITICAL_DATA_STATUS);
    EXPECT_EQ(Record.Strength, 39);
    EXPECT_EQ(Record.Time, 0);

    // The decoder's clock is the return value, in whole microseconds and not reduced by the start
    // time; the record's Data stays 0.
    EXPECT_EQ(ExtractAMBrc3Record(Packet(RECORD_CLOCK, Field(0x01, 8, 1551542808933000)), Record), 1551542808933000);
    EXPECT_EQ(Record.Data, 0);

    ExtractAMBrc3Record(Packet(RECORD_CHALLENGE, Field(0x01, 8, 0x1122334455667788)), Record);
    EXPECT_EQ(Record.Challenge, 0x1122334455667788u);
    // The value promises 8 bytes and has 3. The challenge read just before must not survive, and
    // unlike a cut passing this leaves Data at 0, not bad data.
    ExtractAMBrc3Record(Packet(RECORD_CHALLENGE, HexBytes("01 08 11 22 33")), Record);
    EXPECT_EQ(Record.Challenge, 0u);
    EXPECT_EQ(Record.Data, 0);

    // Discovery reply: the address as the little-endian number written most significant first.
    ExtractAMBrc3Record(Packet(RECORD_DISCOVERY, Field(0x08, 4, 0xC0A80401)), Record);
    // 0xC0A80401 travels as 01 04 A8 C0 and is written from the top byte down: 192, 168, 4, 1.
    EXPECT_EQ(Record.IPAddress, "192.168.4.1");

    // Codes without a text come last, so the empty text must replace "Length too long" from the
    // case before.
    const std::pair<int, const char*> Errors[] = {{1, "CRC Error"}, {2, "SOR missing"}, {3, "Header corrupt"},
                                                 {4, "TOR unknown"}, {5, "Parameters missing"}, {6, "Length too long"},
                                                 {0, ""}, {9, ""}};
    for (const auto& [Code, Text] : Errors) {
        ExtractAMBrc3Record(Packet(RECORD_ERROR, Field(0x01, 1, Code)), Record);
        EXPECT_EQ(Record.ErrorCode, Text) << Code;
        EXPECT_EQ(Record.Data, 0);
    }

    // Too short for a record: the record stays as it was.
    Record.Data = 55;
    // Nine bytes hold only the first half of the type word at offsets 8 and 9.
    EXPECT_EQ(ExtractAMBrc3Record(HexBytes("8E 02 00 00 00 00 00 00 01"), Record), 0);
    EXPECT_EQ(Record.Data, 55);
}

// With flag 0x01 the reader takes four value bytes after each tag and length byte, whatever the
// length says: 01 00 is followed by 7, 03 09 by 2A, which is 42, and 05 00 by 10, which is 16.
// Trusting the length 0 of the first field would lose step with all that follow.
TEST_F(BinaryProtocolTest, ExtractStepsFourBytesWhenTheFlagSaysSo)
{
    // Length bytes that lie; the flag makes each field four bytes long.
    const QByteArray Flagged = Packet(RECORD_PASSING, HexBytes("01 00 07 00 00 00  03 09 2A 00 00 00  05 00 10 00 00 00"), 0x01);
    TCriticalDataType Record;
    ExtractAMBrc3Record(Flagged, Record);
    EXPECT_EQ(Record.Sequence, 7);
    EXPECT_EQ(Record.Data, 42);
    EXPECT_EQ(Record.Strength, 16);
}

// The time field promises 8 bytes and has 3. Transponder 1234 was already read by then, yet Data
// must end as bad data so that no lap comes from half a passing.
TEST_F(BinaryProtocolTest, PassingCutInsideItsTimeIsBadData)
{
    const QByteArray Cut = Packet(RECORD_PASSING, Field(0x01, 4, 9) + Field(0x03, 4, 1234) + HexBytes("04 08 01 02 03"));
    TCriticalDataType Record;
    ExtractAMBrc3Record(Cut, Record);
    EXPECT_EQ(Record.Data, CRITICAL_DATA_BAD);
    EXPECT_EQ(Record.Sequence, 9); // what came before stays
    EXPECT_EQ(Record.Time, 0);
}

// A value must end before the frame's end byte; one byte short, the end byte would be read as
// its last byte.
TEST_F(BinaryProtocolTest, ValueThatWouldReachTheEndByteIsBadData)
{
    struct TCase {
        const char* Name;
        QByteArray Field;
        int32_t Data;
        uint16_t Hits;
    };
    // With one byte missing, 11 22 33 and the end byte 8F would read as transponder 0x8F332211,
    // and 34 8F as hits 0x8F34. The fitting cases end right before the end byte and must still be
    // read. The hits cases carry no transponder, hence Data 0 when all is well.
    const TCase Cases[] = {
        {"transponder one byte short", HexBytes("03 04 11 22 33"), CRITICAL_DATA_BAD, 0},
        {"transponder exactly fitting", HexBytes("03 04 11 22 33 44"), 0x44332211, 0},
        {"hits one byte short", HexBytes("06 02 34"), CRITICAL_DATA_BAD, 0},
        {"hits exactly fitting", HexBytes("06 02 34 00"), 0, 0x34},
    };
    for (const TCase& Case : Cases) {
        const QByteArray Unescaped = Packet(RECORD_PASSING, Field(0x01, 4, 9) + Case.Field);
        TCriticalDataType Record;
        ExtractAMBrc3Record(Unescaped, Record);
        EXPECT_EQ(Record.Data, Case.Data) << Case.Name;
        EXPECT_EQ(Record.Hits, Case.Hits) << Case.Name;
        EXPECT_EQ(Record.Sequence, 9) << Case.Name;

        // The same frame from the decoder's stream reaches the ring as the same record.
        AppendTransponderInput(EncodePacket(Unescaped));
        PollAll(ApplyBinaryRules);
        const auto Records = NewRecords();
        ASSERT_EQ(Records.size(), 1) << Case.Name;
        EXPECT_EQ(Records[0].Data, Case.Data) << Case.Name;
    }
}

TEST_F(BinaryProtocolTest, PassingTimesCountFromTheirDecodersStart)
{
    // A passing from the decoder named by SectorDecoderID counts from the sector start, one from
    // decoder 21 from the main start.
    MainDecoderStartTime = 5000000;
    SectorDecoderStartTime = 7000000;
    SectorDecoderID = 22;
    struct TCase {
        uint32_t Decoder;
        uint64_t Clock;
        int32_t Time;
    };
    // Halves round to the even millisecond: 2500 microseconds are 2.5 and give 2, 3500 are 3.5 and
    // give 4, while 2501 gives 3. For decoder 22, 7002500 - 7000000 is again 2500. A clock before
    // the start is allowed: 4998500 - 5000000 is -1.5 ms, which gives -2.
    for (const TCase Case : {TCase{21, 5002500, 2}, TCase{21, 5003500, 4}, TCase{21, 5002501, 3},
                             TCase{22, 7002500, 2}, TCase{22, 7010000, 10}, TCase{21, 4998500, -2}}) {
        TPassing P;
        P.Decoder = Case.Decoder;
        P.Clock = Case.Clock;
        TCriticalDataType Record;
        ExtractAMBrc3Record(PassingPacket(P), Record);
        EXPECT_EQ(Record.Time, Case.Time) << Case.Decoder << " " << Case.Clock;
        EXPECT_EQ(Record.Data, 1234567);
    }
    // Without a start time the passing is days away: no lap from it.
    MainDecoderStartTime = 0;
    TCriticalDataType Record;
    // Counted from 0, the default clock is 1551542808933 ms, far beyond the 2147483647 that a
    // signed 32-bit number can hold.
    ExtractAMBrc3Record(PassingPacket(TPassing()), Record);
    EXPECT_EQ(Record.Data, CRITICAL_DATA_BAD);
}

TEST_F(BinaryProtocolTest, InputInPiecesBecomesRecords)
{
    MainDecoderStartTime = 1551542800000000;
    TPassing P1, P2;
    P1.Sequence = 11;
    P2.Sequence = 12;
    P2.Transponder = 555;
    const QByteArray F1 = EncodePacket(PassingPacket(P1));
    const QByteArray F2 = EncodePacket(PassingPacket(P2));
    const QByteArray Status = EncodePacket(StatusPacket(40));
    QByteArray Damaged = F1;
    // With no escape before it, offset 12 is the low byte of the sequence, which turns from 11 to
    // 10. The transponder is untouched, so the frame still yields 1234567 when unchecked frames
    // are accepted.
    Damaged[12] = static_cast<char>(Damaged[12] ^ 0x01);
    // A whole frame with a good check sum, but of a type that is not turned into a record; it must
    // not count as bad data either.
    const QByteArray Other = EncodePacket(Packet(0x0099, Field(0x01, 2, 1)));

    // Each entry of Reads is appended and polled before the next, so an entry's end is a cut in
    // the stream.
    struct TCase {
        const char* Name;
        QList<QByteArray> Reads;
        QList<int32_t> Data; // the records, in order
        bool Unchecked = false;
    };
    // A run of garbage gives one bad record for each poll that sees part of it: 41 42 is used up
    // by its own poll, and 43 before the frame gives a second. An end byte inside garbage does not
    // split it. A frame without its end is given up when the next start byte comes, so the second
    // passing is still read.
    const TCase Cases[] = {
        {"two frames in one read", {F1 + F2}, {1234567, 555}},
        {"frame split across reads", {F1.left(5), F1.mid(5, 20), F1.mid(25) + F2.left(1), F2.mid(1)}, {1234567, 555}},
        {"garbage before a start byte", {HexBytes("01 02 8F 03") + F1}, {CRITICAL_DATA_BAD, 1234567}},
        {"garbage split from its frame", {HexBytes("41 42"), HexBytes("43") + F1}, {CRITICAL_DATA_BAD, CRITICAL_DATA_BAD, 1234567}},
        {"garbage alone", {HexBytes("41 42 43")}, {CRITICAL_DATA_BAD}},
        {"bad check sum", {Damaged + F2}, {CRITICAL_DATA_BAD, 555}},
        {"bad check sum accepted", {Damaged}, {1234567}, true},
        {"frame that lost its end", {F1.left(F1.size() - 6) + F2}, {CRITICAL_DATA_BAD, 555}},
        {"other record types are dropped", {Other + Status}, {CRITICAL_DATA_STATUS}},
    };
    for (const TCase& Case : Cases) {
        // Input and ring outlive a case; what one leaves behind would show up in the next.
        EmptyTransponderInput();
        NewRecords();
        AcceptUncheckedDecoderFrames = Case.Unchecked;
        for (const QByteArray& Read : Case.Reads) {
            AppendTransponderInput(Read);
            PollAll(ApplyBinaryRules);
        }
        QList<int32_t> Data;
        for (const TCriticalDataType& Record : NewRecords())
            Data.append(Record.Data);
        EXPECT_EQ(Data, Case.Data) << Case.Name;
        EXPECT_TRUE(CopyTransponderInput().isEmpty()) << Case.Name;
        // Polls on nothing add nothing.
        EXPECT_FALSE(ApplyBinaryRules(ThreadRecord)) << Case.Name;
    }
}

// A start byte that no end byte follows must not make the input grow for ever; the frame that
// comes after the text is still read.
TEST_F(BinaryProtocolTest, InputThatNeverEndsAFrameStaysBounded)
{
    MainDecoderStartTime = 1551542800000000;
    const QByteArray Start(1, static_cast<char>(PACKET_START));
    const QByteArray Frame = EncodePacket(PassingPacket(TPassing()));
    const QByteArray Text = QByteArray("no frame ends here ").repeated(54); // about 1 KiB
    // About twice the limit in text of 1026 bytes a piece, so input that was merely collected
    // would break the bound.
    const int Reads = int(2 * TRANSPONDER_INPUT_LIMIT / Text.size());
    const QList<QByteArray> InReads = QList<QByteArray>{Start} + QList<QByteArray>(Reads, Text) + QList<QByteArray>{Frame};
    struct TCase {
        const char* Name;
        QList<QByteArray> Reads;
    };
    const TCase Cases[] = {
        {"text in many reads", InReads},
        {"text and frame in one read", {InReads.join()}},
    };
    for (const TCase& Case : Cases) {
        EmptyTransponderInput();
        NewRecords();
        for (const QByteArray& Read : Case.Reads) {
            AppendTransponderInput(Read);
            PollAll(ApplyBinaryRules);
            // The size is checked after polling, because the second case appends more than the
            // limit in one read.
            ASSERT_LE(CopyTransponderInput().size(), TRANSPONDER_INPUT_LIMIT) << Case.Name;
        }
        const auto Records = NewRecords();
        ASSERT_FALSE(Records.isEmpty()) << Case.Name;
        // How many bad records the text gives is left open; what matters is that the passing comes
        // last and intact.
        EXPECT_EQ(Records.last().Data, 1234567) << Case.Name;
        EXPECT_TRUE(CopyTransponderInput().isEmpty()) << Case.Name;
    }
}

TEST_F(BinaryProtocolTest, OnePollTakesOneFrame)
{
    AppendTransponderInput(EncodePacket(StatusPacket(1)) + EncodePacket(StatusPacket(2)));
    EXPECT_TRUE(ApplyBinaryRules(ThreadRecord));
    EXPECT_TRUE(TimingReceived);
    // NewRecords hands over only what came since its last call, so one record here and one below
    // mean one frame for each poll.
    ASSERT_EQ(NewRecords().size(), 1);
    EXPECT_TRUE(ApplyBinaryRules(ThreadRecord));
    const auto Records = NewRecords();
    ASSERT_EQ(Records.size(), 1);
    EXPECT_EQ(Records[0].Strength, 2);
}

// A decoder's answer to a request for its passings again is kept for the race, not put in the
// ring; each value read at its own width. One cut short (a value reaching the end byte) or
// missing a number is no answer.
TEST_F(BinaryProtocolTest, AResendAnswerIsKeptForTheRace)
{
    // Takes away answers that may be left from before, since the list is shared.
    TakeResendAnswers();
    struct TCase {
        const char* Name;
        QByteArray Fields;
        bool Read;
    };
    // Fields may come in any order. A newest of 36 below a first of 37 means that the decoder
    // holds none of those asked for, and is still an answer. Were the two-byte first read as four
    // bytes, it would take in the next field's tag and width, 25 00 02 04. In the last case the
    // third byte of 46 00 00 is followed by the end byte.
    const TCase Cases[] = {
        {"whole", Field(0x01, 4, 37) + Field(0x02, 4, 70) + Field(0x81, 4, 1301), true},
        {"holding none", Field(0x81, 4, 1301) + Field(0x02, 4, 36) + Field(0x01, 4, 37), true},
        {"first two bytes wide", Field(0x01, 2, 37) + Field(0x02, 4, 70) + Field(0x81, 4, 1301), true},
        {"no newest", Field(0x01, 4, 37) + Field(0x81, 4, 1301), false},
        {"newest one byte short", Field(0x01, 4, 37) + HexBytes("02 04 46 00 00"), false},
    };
    for (const TCase& Case : Cases) {
        const QByteArray Unescaped = Packet(RECORD_RESEND, Case.Fields);
        TResendAnswer Answer;
        EXPECT_EQ(ReadResendAnswer(Unescaped, Answer), Case.Read) << Case.Name;
        AppendTransponderInput(EncodePacket(Unescaped));
        PollAll(ApplyBinaryRules);
        // A broken answer leaves no bad data record in the ring either.
        EXPECT_TRUE(NewRecords().empty()) << Case.Name;
        const QList<TResendAnswer> Kept = TakeResendAnswers();
        ASSERT_EQ(Kept.size(), Case.Read ? 1 : 0) << Case.Name;
        if (Case.Read) {
            EXPECT_EQ(Kept[0].DecoderID, 1301) << Case.Name;
            EXPECT_EQ(Kept[0].First, 37u) << Case.Name;
            // The expected newest follows from the fields: the bytes 46 00 00 00 are there only in
            // the cases with 70; the other answer has 36.
            EXPECT_EQ(Kept[0].Newest, Case.Fields.contains(NumberToBytesLE(4, 70)) ? 70u : 36u) << Case.Name;
        }
    }
    // A passing is no answer.
    TResendAnswer Answer;
    EXPECT_FALSE(ReadResendAnswer(PassingPacket(TPassing()), Answer));
}

// A decoder that sends answers nobody asked for, with no resumed race to take them: only the
// newest are kept, so they cannot fill the memory.
TEST_F(BinaryProtocolTest, UnaskedResendAnswersKeepOnlyTheNewest)
{
    TakeResendAnswers();
    // Three times what is kept, so that most answers must be pushed out.
    const int Sent = int(RESEND_ANSWERS_KEPT) * 3;
    for (int i = 1; i <= Sent; ++i) {
        AppendTransponderInput(EncodePacket(Packet(RECORD_RESEND, Field(0x01, 4, i) + Field(0x02, 4, i) + Field(0x81, 4, 1301))));
        PollAll(ApplyBinaryRules);
    }
    const QList<TResendAnswer> Kept = TakeResendAnswers();
    ASSERT_EQ(Kept.size(), RESEND_ANSWERS_KEPT);
    // The oldest go first: if 10 were kept, 30 would be sent, and 21 to 30 would remain.
    EXPECT_EQ(Kept.first().First, uint32_t(Sent - RESEND_ANSWERS_KEPT + 1));
    EXPECT_EQ(Kept.last().First, uint32_t(Sent));
    // Taking the answers also empties the list.
    EXPECT_TRUE(TakeResendAnswers().isEmpty());
}

TEST_F(BinaryProtocolTest, PassingsMarkTheirSequenceWhenResendIsOn)
{
    UseAMBrcResend = true;
    MainDecoderStartTime = 1551542800000000;
    TPassing P;
    P.Sequence = 321;
    AppendTransponderInput(EncodePacket(PassingPacket(P)));
    PollAll(ApplyBinaryRules);
    EXPECT_EQ(LastDecoderSequence, 321);
    // The -1 is a mark that the number has arrived, not a count of requests.
    EXPECT_EQ(SequenceResendCounts.GetValue(321), -1);
}

namespace {

// Each line that is not blank holds one frame in hexadecimal. The order of the two files matters,
// as the first and last passing are checked by value.
QList<QByteArray> ReadCaptureFrames(const QString& Folder)
{
    QList<QByteArray> Frames;
    for (const char* Name : {"amb.out", "amb-short.out"}) {
        for (const QByteArray& Line : ReadFileBytes(Folder + "/" + Name).split('\n'))
            if (!Line.trimmed().isEmpty())
                Frames.append(QByteArray::fromHex(Line.trimmed()));
    }
    return Frames;
}

} // namespace

// Frames captured from real decoders, fed as one byte stream cut at random places, with some
// frames damaged and garbage between others.
TEST_F(BinaryProtocolTest, CapturedFramesConformWhenCutAtRandomPlaces)
{
    const QString Shared = SharedFixturesFolder();
    const QString Folder = Shared + "/decoder-p3";
    if (Shared.isEmpty() || !QDir(Folder).exists())
        GTEST_SKIP() << "decoder captures not present";
    const QList<QByteArray> Frames = ReadCaptureFrames(Folder);
    ASSERT_EQ(Frames.size(), 1759);

    MainDecoderStartTime = 1551542800000000;
    // First pass: every frame is decoded on its own, and the records become the standard that the
    // stream is measured against below.
    QList<TCriticalDataType> Expected;
    int Passings = 0;
    qint64 TransponderSum = 0;
    for (const QByteArray& Frame : Frames) {
        uint16_t Received = 0;
        const QByteArray Packet = DecodePacket(Frame, &Received);
        ASSERT_EQ(CalculateCRC16(Packet), Received) << DataToHex(Frame).toStdString();
        const uint16_t Type = PacketRecordType(Packet);
        ASSERT_TRUE(Type == RECORD_PASSING || Type == RECORD_STATUS);
        TCriticalDataType Record;
        ExtractAMBrc3Record(Packet, Record);
        EXPECT_EQ(Record.DecoderID, 0x00041813);
        if (Type == RECORD_PASSING) {
            ++Passings;
            TransponderSum += Record.Data;
            EXPECT_GT(Record.Data, 0);
            EXPECT_GT(Record.Hits, 0);
        } else
            EXPECT_EQ(Record.Data, CRITICAL_DATA_STATUS);
        Expected.append(Record);
    }
    // Values read from the captures by hand.
    EXPECT_EQ(Passings, 167);
    EXPECT_EQ(TransponderSum, 688455524);
    const auto FirstPassing = std::find_if(Expected.begin(), Expected.end(), [](auto& R) { return R.Data > 0; });
    EXPECT_EQ(FirstPassing->Sequence, 157777);
    EXPECT_EQ(FirstPassing->Data, 5691251);
    EXPECT_EQ(FirstPassing->Time, 8933);
    const auto LastPassing = std::find_if(Expected.rbegin(), Expected.rend(), [](auto& R) { return R.Data > 0; });
    EXPECT_EQ(LastPassing->Sequence, 157860);
    EXPECT_EQ(LastPassing->Data, 3438895);
    EXPECT_EQ(LastPassing->Time, 5643067);
    EXPECT_EQ(Expected.first().Strength, 39);

    for (const bool Damage : {false, true}) {
        SCOPED_TRACE(Damage ? "damaged stream" : "clean stream");
        // Fixed seeds make the same damage, garbage and cuts on each run, so a failure can be
        // repeated.
        std::mt19937 Random(Damage ? 4711 : 1759);
        QByteArray Stream;
        QList<int32_t> Wanted;
        int Garbage = 0;
        for (qsizetype i = 0; i < Frames.size(); ++i) {
            QByteArray Frame = Frames[i];
            int32_t Data = Expected[i].Data;
            if (Damage && Random() % 40 == 0) {
                // Flip a bit of an unescaped body byte: the check sum must catch it.
                const qsizetype At = 6 + Random() % (Frame.size() - 8);
                const auto Byte = static_cast<uint8_t>(Frame[At]);
                const auto Before = static_cast<uint8_t>(Frame[At - 1]);
                const auto Flipped = static_cast<uint8_t>(Byte ^ 0x01);
                // Neither the old nor the new byte may be special, or the flip would change the
                // framing and not just a value: 0x8C would turn into the escape 0x8D. A frame that
                // does not qualify goes in whole, and its wanted Data stays.
                if (Byte < 0x8C && Before != PACKET_ESCAPE && Flipped < 0x8C) {
                    Frame[At] = static_cast<char>(Flipped);
                    Data = CRITICAL_DATA_BAD;
                }
            }
            if (Damage && Random() % 50 == 0) {
                // Seven bytes with an end byte but no start byte, so they can neither open a frame
                // nor swallow the next one.
                Stream.append("noise\x8F\x01", 7);
                ++Garbage;
            }
            Stream.append(Frame);
            Wanted.append(Data);
        }
        // Guards the test itself: with too little damage or garbage, passing would prove nothing.
        ASSERT_TRUE(!Damage || Wanted.count(CRITICAL_DATA_BAD) > 10);
        ASSERT_TRUE(!Damage || Garbage > 10);

        EmptyTransponderInput();
        NewRecords();
        TimingReceived = false;
        for (qsizetype At = 0; At < Stream.size();) {
            // Pieces of 1 to 90 bytes cut frames, escape pairs and garbage alike; the last piece
            // is simply shorter when the stream ends.
            const qsizetype Piece = 1 + Random() % 90;
            AppendTransponderInput(Stream.mid(At, Piece));
            At += Piece;
            PollAll(ApplyBinaryRules);
        }
        EXPECT_TRUE(CopyTransponderInput().isEmpty());
        EXPECT_TRUE(TimingReceived);

        QList<TCriticalDataType> Records = NewRecords();
        // Garbage yields bad data of its own (once, or twice when a cut splits it).
        QList<TCriticalDataType> Read;
        qsizetype Next = 0;
        int GarbageRecords = 0;
        for (const TCriticalDataType& Record : Records) {
            // A bad record where a good frame is due belongs to garbage. When garbage comes right
            // before a damaged frame, its record is taken for the frame's and the frame's own is
            // then counted as garbage; both are just bad data, so the counts still hold.
            if (Record.Data == CRITICAL_DATA_BAD && (Next >= Wanted.size() || Wanted[Next] != CRITICAL_DATA_BAD)) {
                ++GarbageRecords;
                continue;
            }
            Read.append(Record);
            ++Next;
        }
        // In the clean stream Garbage is 0, and the two bounds together allow no extra bad record
        // at all.
        EXPECT_GE(GarbageRecords, Garbage);
        EXPECT_LE(GarbageRecords, 2 * Garbage);
        ASSERT_EQ(Read.size(), Expected.size());
        for (qsizetype i = 0; i < Read.size(); ++i) {
            ASSERT_EQ(Read[i].Data, Wanted[i]) << "frame " << i;
            // The other values of a damaged frame are not compared, as only the bad data mark is
            // expected of it.
            if (Wanted[i] == CRITICAL_DATA_BAD)
                continue;
            EXPECT_EQ(Read[i].Sequence, Expected[i].Sequence) << i;
            EXPECT_EQ(Read[i].Time, Expected[i].Time) << i;
            EXPECT_EQ(Read[i].Hits, Expected[i].Hits) << i;
            EXPECT_EQ(Read[i].Strength, Expected[i].Strength) << i;
            EXPECT_EQ(Read[i].DecoderID, Expected[i].DecoderID) << i;
        }
    }
}
