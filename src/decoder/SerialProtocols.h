#pragma once
// The line-oriented text protocols of serial decoders: method 'A' (AMBrc via serial) with its
// commands and the re-request of lost messages, and method 'S' (AMB20 serial, old style, and KO).

#include "decoder/PassingBuffer.h"

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>

constexpr char AMBRC_SOH = '\x01';

// Command numbers of an 'A' decoder.
constexpr int AMBRC_COMMAND_RESEND = 4;       // with a sequence number: resend that message
constexpr int AMBRC_COMMAND_RESET_TIME = 11;  // reset the decoder's time counter
constexpr int AMBRC_COMMAND_SPEED_TRAP = 24;
constexpr int AMBRC_COMMAND_37 = 37;          // sent with 0 at set-up
// A missing message is asked for at most this often. Every number of a gap is asked for (a
// cable out for half a minute leaves a gap of dozens); a gap wider than AMBRC_RESEND_MOST is a
// wild number rather than lost messages, and only the numbers just below the new one are asked for.
constexpr int AMBRC_RESEND_TRIES = 3;
constexpr int AMBRC_RESEND_MOST = 500;

// Resend requests per sequence number: -1 once the message arrived, else the requests sent.
// At most MAXIMUM_KEPT numbers are kept, those farthest from the latest going first, so a wild
// sequence number costs nothing.
class TSequenceResendCounts {
public:
    static constexpr size_t MAXIMUM_KEPT = 2048;
    int GetValue(int32_t Sequence) const;
    void SetValue(int32_t Sequence, int Count);
    void MarkReceived(int32_t Sequence) { SetValue(Sequence, -1); }
    void Clear();
    size_t Size() const { return FCounts.size(); }

private:
    std::map<int32_t, int> FCounts;
};

extern TSequenceResendCounts SequenceResendCounts;
// Sequence number of the last passing, echo or status record; -1 when none yet.
extern int32_t LastDecoderSequence;
// Forgets every sequence number (race start).
void ResetSequenceResend();

// Messages of an 'A' decoder that never arrived while it is not asked for them again
// (UseAMBrcResend off): the reader thread reports each gap, the race screen takes them and
// tells the operator that the passings among them are lost.
struct TLostDecoderMessages {
    int32_t First = 0;
    int32_t Last = 0;
};
void ReportLostDecoderMessages(int32_t First, int32_t Last);
// The gaps reported since the last call, as one span; false when there is none.
bool TakeLostDecoderMessages(TLostDecoderMessages& Lost);

// Where commands to the decoder go (the port writer of the active input method).
using TDecoderCommandWriter = std::function<void(const QByteArray& Command)>;
extern TSeam<TDecoderCommandWriter> DecoderCommandWriter;

// Cuts the text up to the first TAB, "," or ";" and removes it with the separator; with no
// separator left the whole rest is the field and the text stays as it is.
QByteArray NextField(QByteArray& Text);
// SOH, "?", each value followed by ",", CR LF.
QByteArray AMBrcCommand(std::initializer_list<int64_t> Values);
QByteArray AMBrcInformationRequest();
QByteArray AMBrcCommand37(int32_t Decoder);
QByteArray AMBrcResetTimeCommand(int32_t Decoder);
QByteArray AMBrcSpeedTrapCommand(int32_t Decoder);
QByteArray AMBrcResendMessageCommand(int32_t Decoder, int32_t Sequence);
QByteArray AMBrcResendPassingsCommand(int32_t Decoder);
// What an 'A' decoder answers: SOH, "$", each value after a ",", CR LF. The emulation answers so.
QByteArray AMBrcAnswer(std::initializer_list<int64_t> Values);
// The answer to the information request, carrying the decoder number.
QByteArray AMBrcInformationReply(int32_t Decoder);
// The answer that confirms a command (its number after the decoder number and 0).
QByteArray AMBrcCommandAnswer(int32_t Decoder, const QByteArray& CommandNumber);

// Asks the main decoder to send its passing records again (after a crash restart).
void ResendPassingRecords();

// A decimal text as a number; a text that is no number, or too large, reads as 0.
int32_t DecoderTextToNumber(const QByteArray& Text);
// Seconds with an optional decimal fraction as milliseconds, halves to even; no number reads as 0.
int32_t DecoderSecondsToMilliseconds(const QByteArray& Text);

// One poll of the reader thread: cuts at most one record from the front of TransponderInput,
// after holding the input to its bound (BoundTransponderInput). Record is the thread's own;
// fields a record does not carry keep their values. True when input was consumed or dropped.
bool ApplyAMBrcRules(TCriticalDataType& Record);
bool ApplyAMBSerialRules(TCriticalDataType& Record);
