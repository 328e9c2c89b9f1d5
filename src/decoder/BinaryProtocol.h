#pragma once
// The framed binary protocol of network decoders (TCP port 5403, UDP discovery): the frame, its
// escaping and check sum, the records read and sent, decoder clock to race time, and the
// challenge handshake of PureRC4 decoders.
//
// Bytes travel as QByteArray, one char per byte.

#include "decoder/PassingBuffer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>

constexpr uint8_t PACKET_START = 0x8E;
constexpr uint8_t PACKET_END = 0x8F;
constexpr uint8_t PACKET_ESCAPE = 0x8D;
// An escaped byte travels as PACKET_ESCAPE and the byte plus this.
constexpr uint8_t PACKET_ESCAPE_OFFSET = 0x20;

constexpr uint16_t RECORD_PASSING = 0x0001;
constexpr uint16_t RECORD_STATUS = 0x0002;
constexpr uint16_t RECORD_IDENTITY = 0x0003;
constexpr uint16_t RECORD_RESEND = 0x0004;
constexpr uint16_t RECORD_DISCOVERY = 0x0016;
constexpr uint16_t RECORD_CHALLENGE = 0x001C;
constexpr uint16_t RECORD_CLOCK = 0x0024;
constexpr uint16_t RECORD_ERROR = 0xFFFF;

// Offsets in an unescaped packet.
constexpr int PACKET_CRC_OFFSET = 4;
constexpr int PACKET_FLAGS_OFFSET = 6;
constexpr int PACKET_TYPE_OFFSET = 8;
constexpr int PACKET_FIELDS_OFFSET = 10;

using TCRCTable = std::array<uint16_t, 256>;
// CRC-16 with polynomial 0x1021; built at compile time so no packet can be summed before it.
constexpr TCRCTable BuildCRCTable()
{
    TCRCTable Table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned Value = i << 8;
        for (int Bit = 0; Bit < 8; ++Bit)
            Value = ((Value & 0x8000) ? (Value << 1) ^ 0x1021 : Value << 1) & 0xFFFF;
        Table[i] = static_cast<uint16_t>(Value);
    }
    return Table;
}

// Over the whole packet, start and end byte included, with 0 in the check sum field.
uint16_t CalculateCRC16(const QByteArray& Packet);
// Stores Value little-endian at the 1-based Position, lengthening Packet with zeros as needed;
// returns Position + 2.
int PutWordLE(QByteArray& Packet, int Position, uint16_t Value);
// The lowest Count bytes of Value, least significant first.
QByteArray NumberToBytesLE(int Count, uint64_t Value);

// Packet: the whole unescaped packet, start and end byte included, 0 in the check sum field.
// Returns the frame with the check sum filled in and the body escaped.
QByteArray EncodePacket(const QByteArray& Packet);
// The last packet that began in Input, unescaped, its check sum field set to 0; a packet cut
// short is returned as far as it came. ReceivedCRC, when given, gets the check sum it carried.
QByteArray DecodePacket(const QByteArray& Input, uint16_t* ReceivedCRC = nullptr);
// DecodePacket into Output, whose room is used again: the form for every frame received.
void DecodePacketInto(QByteArrayView Input, QByteArray& Output, uint16_t* ReceivedCRC = nullptr);
// DecodePacket of one whole frame into Packet, whose room is used again; true when the check
// sum it carried holds (always while AcceptUncheckedDecoderFrames is on). The form for every
// frame received.
bool DecodeCheckedPacketInto(QByteArrayView Frame, QByteArray& Packet);
// Record type of an unescaped packet; 0 when it is too short to have one.
uint16_t PacketRecordType(const QByteArray& Packet);

// Fills Record from an unescaped packet; returns the decoder clock of a clock time reply
// (0 otherwise). A packet too short to hold a record leaves Record as it was.
int64_t ExtractAMBrc3Record(const QByteArray& Packet, TCriticalDataType& Record);
// Race milliseconds of a decoder clock value (microseconds): halves round to even.
int64_t DecoderClockToMilliseconds(int64_t Clock, int64_t StartTime);

// Each byte as two upper-case hexadecimal digits (a blank in front of values under 16) and "-".
QString DataToHex(const QByteArray& Text);

// The packets the system sends, unescaped and with 0 in the check sum field (EncodePacket them).
QByteArray DiscoveryPacket();
QByteArray DecoderIdentityPacket();
QByteArray ClockRequestPacket();
QByteArray ChallengeRequestPacket();
// Asks the decoder to send its passings numbered From to Until again.
QByteArray ResendRequestPacket(uint32_t From, uint32_t Until);

// The operator's challenge key and program identification number. They come from an
// owner-only file and are never logged.
struct TChallengeKey {
    std::array<uint32_t, 4> Key{};
    uint32_t ProgramID = 0;
};
// Reads a key file: lines "Key=" with four hexadecimal words and "ProgramID=" with one;
// ";" begins a comment. The file must belong to this user and grant nothing to group or others.
// False with Error set (naming the file, never its values) when it cannot be used.
bool LoadChallengeKey(const QString& FileName, TChallengeKey& Key, QString& Error);
// TEA, encryption direction, 32 cycles: High is the first block word, Low the second.
void EncodeChallenge(uint32_t& High, uint32_t& Low, const std::array<uint32_t, 4>& Key);
// The reply to a decoder's challenge record, unescaped (EncodePacket it).
QByteArray ChallengeReplyPacket(uint64_t Challenge, const TChallengeKey& Key);

// A decoder's answer to a request for its passings again (a record of the resend type it sends
// ahead of them): field 0x01 the first passing it sends again, 0x02 the newest it holds (below the
// first: it holds none of those asked for), 0x81 its number.
struct TResendAnswer {
    int32_t DecoderID = 0;
    uint32_t First = 0;
    uint32_t Newest = 0;
};
// Reads such an answer out of an unescaped packet; false for any other record or one cut short.
bool ReadResendAnswer(const QByteArray& Packet, TResendAnswer& Answer);
// The reader thread keeps each answer it reads, the newest RESEND_ANSWERS_KEPT at most; the race
// takes them on its tick (oldest first).
constexpr qsizetype RESEND_ANSWERS_KEPT = 64;
void KeepResendAnswer(const TResendAnswer& Answer);
QList<TResendAnswer> TakeResendAnswers();

// One poll of the reader thread for network decoders: cuts at most one frame from the front of
// TransponderInput into Record and the ring, after holding the input to its bound
// (BoundTransponderInput). True when it consumed or dropped input.
bool ApplyBinaryRules(TCriticalDataType& Record);
