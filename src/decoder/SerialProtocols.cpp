/*
 * Cuts records of two text protocols out of the shared decoder input, puts them into the ring as
 * passings, status, echo or bad-data records, and builds the commands and answers of the first
 * protocol. Each of the two Apply functions bounds the input, works on a copy and removes what it
 * has dealt with; it returns true when bytes were consumed and false when it has to wait for more.
 * For the first protocol, sequence numbers are followed from record to record, and a gap is either
 * asked for again or reported as lost. That state lasts between calls until ResetSequenceResend
 * clears it.
 */
#include "decoder/SerialProtocols.h"

#include "decoder/DecoderState.h"
#include "decoder/TransponderThread.h"
#include "kit/tvLog.h"

#include <QMutex>

#include <limits>
#include <optional>

TSequenceResendCounts SequenceResendCounts;
// -1 means no number is known yet, so the first record after a start or reset opens no gap,
// whatever its number.
int32_t LastDecoderSequence = -1;
TSeam<TDecoderCommandWriter> DecoderCommandWriter{TDecoderCommandWriter(WriteToActiveDecoder)};

namespace {

// Latin-1 gives one character for each byte, so damaged input can be logged without a decoding
// error.
QString Text(const QByteArray& Bytes) { return QString::fromLatin1(Bytes); }
// Decoder input in a log record.
QString TextInput(QByteArrayView Input) { return LoggedTransponderInput(Input, Text); }

bool IsDigit(char Char) { return Char >= '0' && Char <= '9'; }

// The record kinds an 'A' decoder starts with SOH.
bool IsAMBrcRecordStart(const QByteArray& Input, qsizetype Index)
{
    if (Index + 1 >= Input.size() || Input[Index] != AMBRC_SOH)
        return false;
    const char Type = Input[Index + 1];
    // '?' also begins the commands built by AMBrcCommand, so an echoed command is recognised as a
    // record; the '$' of an answer is not.
    return Type == '@' || Type == '#' || Type == '?';
}

// An SOH at the very end may yet be followed by its type.
bool CanStartAMBrcRecord(const QByteArray& Input, qsizetype Index)
{
    return Input[Index] == AMBRC_SOH && (Index + 1 == Input.size() || IsAMBrcRecordStart(Input, Index));
}

bool CanStartAMBSerialRecord(const QByteArray& Input, qsizetype Index) { return Input[Index] == '@'; }

// Callers pass From as 1 to look past the front of the input; the result is -1 when no later start
// exists.
qsizetype FindAMBrcRecordStart(const QByteArray& Input, qsizetype From)
{
    for (qsizetype i = Input.indexOf(AMBRC_SOH, From); i >= 0; i = Input.indexOf(AMBRC_SOH, i + 1))
        if (IsAMBrcRecordStart(Input, i))
            return i;
    return -1;
}

// Clears only the fields that a following good record sets again, because the caller goes on to
// fill the same Record.
void AddAMBrcBadData(TCriticalDataType& Record)
{
    Record.Data = CRITICAL_DATA_BAD;
    Record.Time = 0;
    Record.Hits = 0;
    Record.Strength = 0;
    Record.Sequence = 0;
    AddToCriticalBuffer(Record);
}

void SendCommand(const QByteArray& Command)
{
    if (const TDecoderCommandWriter Writer = DecoderCommandWriter.Get())
        Writer(Command);
    else
        LogText("SendCommand", "No decoder port to send to: " + Text(Command).trimmed());
}

// Guards LostMessages alone, so the lost range can be taken by a thread other than the one that
// reads the decoder.
QMutex LostMessagesLock;
std::optional<TLostDecoderMessages> LostMessages;

// Asks again for every number between the last sequence number and this one (at most
// AMBRC_RESEND_MOST); without resending, reports them lost.
void RequestMissingSequences(int32_t Sequence)
{
    // Held in 64 bits so that Last + 1 cannot overflow at the largest 32-bit number.
    const int64_t Last = LastDecoderSequence;
    if (Last != -1 && Sequence > Last + 1 && !UseAMBrcResend) {
        LogText("RequestMissingSequences", "Missing sequence number(s), not asked for: Current=" + QString::number(Sequence)
                                               + " Last=" + QString::number(Last));
        ReportLostDecoderMessages(static_cast<int32_t>(Last + 1), Sequence - 1);
    } else if (Last != -1 && Sequence > Last + 1) {
        LogText("RequestMissingSequences", "Missing sequence number(s) Current=" + QString::number(Sequence)
                                               + " Last=" + QString::number(Last));
        // Last 10 and Sequence 15 give a span of 4, so 11 to 14 are asked for. In a gap wider than
        // AMBRC_RESEND_MOST only the newest numbers are asked for.
        const int64_t Span = std::min<int64_t>(Sequence - Last - 1, AMBRC_RESEND_MOST);
        for (int64_t Missing = Sequence - Span; Missing < Sequence; ++Missing) {
            const int32_t Number = static_cast<int32_t>(Missing);
            const int Count = SequenceResendCounts.GetValue(Number);
            // Stops asking for a number after AMBRC_RESEND_TRIES requests; one with a negative
            // count is not asked for at all.
            if (Count >= 0 && Count < AMBRC_RESEND_TRIES) {
                SendCommand(AMBrcResendMessageCommand(MainDecoderID, Number));
                SequenceResendCounts.SetValue(Number, Count + 1);
            }
        }
    }
    // Taken over even when Sequence is lower than the last one, so a decoder that starts numbering
    // again asks for nothing and is followed from its new number.
    LastDecoderSequence = Sequence;
}

// Two digits at a 0-based position of an 'S' record; no number reads as 0.
int TwoDigits(const QByteArray& Record, qsizetype Position)
{
    return DecoderTextToNumber(Record.mid(Position, 2));
}

} // namespace

// A number that was never stored counts as 0, which means not asked for yet.
int TSequenceResendCounts::GetValue(int32_t Sequence) const
{
    const auto Found = FCounts.find(Sequence);
    return Found == FCounts.end() ? 0 : Found->second;
}

// Keeps the table bounded by dropping whichever end lies farther from the number just set. After
// 900, a restart at 3 drops the high end, while steady counting upwards drops the low end, so the
// entries near the current number survive.
void TSequenceResendCounts::SetValue(int32_t Sequence, int Count)
{
    FCounts[Sequence] = Count;
    while (FCounts.size() > MAXIMUM_KEPT) {
        // 64-bit values keep the two distances from overflowing when the numbers lie at opposite
        // ends of the 32-bit range.
        const int64_t Low = FCounts.begin()->first;
        const int64_t High = FCounts.rbegin()->first;
        if (Sequence - Low >= High - Sequence)
            FCounts.erase(FCounts.begin());
        else
            FCounts.erase(std::prev(FCounts.end()));
    }
}

void TSequenceResendCounts::Clear() { FCounts.clear(); }

void ResetSequenceResend()
{
    LastDecoderSequence = -1;
    SequenceResendCounts.Clear();
    QMutexLocker Locker(&LostMessagesLock);
    LostMessages.reset();
}

// Reports not yet taken are joined into one range: 5 to 7 followed by 12 to 13 becomes 5 to 13,
// including the numbers in between that did arrive.
void ReportLostDecoderMessages(int32_t First, int32_t Last)
{
    QMutexLocker Locker(&LostMessagesLock);
    if (LostMessages)
        LostMessages->Last = Last;
    else
        LostMessages = TLostDecoderMessages{First, Last};
}

// Taking the range clears it, so it is handed out once; Lost is left alone when there is none.
bool TakeLostDecoderMessages(TLostDecoderMessages& Lost)
{
    QMutexLocker Locker(&LostMessagesLock);
    if (!LostMessages)
        return false;
    Lost = *LostMessages;
    LostMessages.reset();
    return true;
}

// Cuts the first field and its separator off Text: "7,12,345" returns "7" and leaves "12,345". Two
// separators in a row give an empty field. Without a separator the whole rest is returned and Text
// stays as it is.
QByteArray NextField(QByteArray& Text)
{
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const char Char = Text[i];
        if (Char == '\t' || Char == ',' || Char == ';') {
            const QByteArray Field = Text.left(i);
            Text.remove(0, i + 1);
            return Field;
        }
    }
    return Text;
}

// Puts a comma after every value, the last one included: {0, 0} becomes SOH, "?0,0," and CR LF.
QByteArray AMBrcCommand(std::initializer_list<int64_t> Values)
{
    QByteArray Command;
    Command.append(AMBRC_SOH).append('?');
    for (const int64_t Value : Values)
        Command.append(QByteArray::number(Value)).append(',');
    return Command.append("\r\n");
}

QByteArray AMBrcInformationRequest() { return AMBrcCommand({0, 0}); }
QByteArray AMBrcCommand37(int32_t Decoder) { return AMBrcCommand({Decoder, 0, AMBRC_COMMAND_37, 0}); }
QByteArray AMBrcResetTimeCommand(int32_t Decoder) { return AMBrcCommand({Decoder, 0, AMBRC_COMMAND_RESET_TIME}); }
QByteArray AMBrcSpeedTrapCommand(int32_t Decoder) { return AMBrcCommand({Decoder, 0, AMBRC_COMMAND_SPEED_TRAP, 1}); }

QByteArray AMBrcResendMessageCommand(int32_t Decoder, int32_t Sequence)
{
    return AMBrcCommand({Decoder, 0, AMBRC_COMMAND_RESEND, Sequence});
}

// Here the command number takes the second place, which holds 0 in the other commands that carry
// one.
QByteArray AMBrcResendPassingsCommand(int32_t Decoder) { return AMBrcCommand({Decoder, AMBRC_COMMAND_RESEND}); }

// Unlike in a command, the comma stands before each value: {5} becomes SOH, "$,5" and CR LF.
QByteArray AMBrcAnswer(std::initializer_list<int64_t> Values)
{
    QByteArray Answer;
    Answer.append(AMBRC_SOH).append('$');
    for (const int64_t Value : Values)
        Answer.append(',').append(QByteArray::number(Value));
    return Answer.append("\r\n");
}

QByteArray AMBrcInformationReply(int32_t Decoder) { return AMBrcAnswer({Decoder}); }

QByteArray AMBrcCommandAnswer(int32_t Decoder, const QByteArray& CommandNumber)
{
    // A command number that is not numeric is answered as 0.
    return AMBrcAnswer({Decoder, 0, CommandNumber.toLongLong()});
}

void ResendPassingRecords()
{
    LogText("ResendPassingRecords", "ResendPassingRecords");
    SendCommand(AMBrcResendPassingsCommand(MainDecoderID));
}

// Returns 0 for empty text, for text that is no number and for values outside 32 bits, so a caller
// cannot tell these from a real 0.
int32_t DecoderTextToNumber(const QByteArray& Text)
{
    bool Ok = false;
    const qlonglong Value = Text.trimmed().toLongLong(&Ok, 10);
    if (!Ok || Value < std::numeric_limits<int32_t>::min() || Value > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(Value);
}

// Takes an optional sign, digits and an optional fraction; "-1.5" gives -1500 and ".5" gives 500.
// Text without a digit, with other characters after the number or beyond 32 bits of milliseconds
// gives 0.
int32_t DecoderSecondsToMilliseconds(const QByteArray& Text)
{
    // Worked on the digits, so that 2.0625 is exactly half way and rounds to even.
    const QByteArray Number = Text.trimmed();
    qsizetype i = 0;
    const bool Negative = Number.startsWith('-');
    if (Negative || Number.startsWith('+'))
        i = 1;
    int64_t Whole = 0;
    int Digits = 0;
    for (; i < Number.size() && IsDigit(Number[i]); ++i, ++Digits) {
        Whole = Whole * 10 + (Number[i] - '0');
        // Stopping here also keeps a long run of digits from overflowing the 64-bit sum.
        if (Whole > std::numeric_limits<int32_t>::max())
            return 0;
    }
    int64_t Milli = Whole * 1000;
    if (i < Number.size() && Number[i] == '.') {
        ++i;
        int Place = 100;
        bool Rest = false;     // a non-zero digit beyond the half
        int Beyond = -1;       // first digit past the milliseconds
        for (; i < Number.size() && IsDigit(Number[i]); ++i, ++Digits) {
            const int Digit = Number[i] - '0';
            if (Place > 0) {
                Milli += Digit * Place;
                // Goes 100, 10, 1 and then 0, which marks that the milliseconds are complete and
                // later digits only decide the rounding.
                Place /= 10;
            } else if (Beyond < 0)
                Beyond = Digit;
            else if (Digit != 0)
                Rest = true;
        }
        // "2.0625" reaches 2062 with a 5 beyond and stays, as 2062 is even; "2.0635" goes from
        // 2063 to 2064. Any non-zero digit after the 5 rounds up.
        if (Beyond > 5 || (Beyond == 5 && (Rest || (Milli & 1))))
            ++Milli;
    }
    if (Digits == 0 || i != Number.size() || Milli > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(Negative ? -Milli : Milli);
}

namespace {

// How much of the input, as it stood after a count of front moves, has been searched for a
// record end without finding one.
struct TAMBrcEndSearch {
    // The default matches no count reached in practice, so a reset search begins at the front of
    // the input.
    uint64_t FrontMoves = UINT64_MAX;
    qsizetype Length = 0;
};
TAMBrcEndSearch AMBrcEndSearch;

} // namespace

// Deals with at most one line a call, but may add up to two bad-data records before it: one for
// text in front of the start and one for a record that lost its end.
bool ApplyAMBrcRules(TCriticalDataType& Record)
{
    const QString Name = "ApplyAMBrcRules";
    bool Consumed = BoundTransponderInput(CanStartAMBrcRecord) > 0;
    uint64_t FrontMoves = 0;
    // Copied after the limit has been applied, so the count already includes a cut made there.
    QByteArray Input = CopyTransponderInput(FrontMoves);
    if (Input.isEmpty())
        return Consumed;
    // The log text is built before LogText is called, so this check spares formatting the whole
    // waiting input on every poll while logging is off.
    if (LoggingActive.load(std::memory_order_relaxed))
        LogText(Name, "AMBrc-record: " + TextInput(Input));

    // Text in front of a record start: one bad-data record, and the record is read.
    if (!IsAMBrcRecordStart(Input, 0)) {
        // When no start is found the text is left in place; it goes as an invalid record once a CR
        // LF arrives.
        const qsizetype Start = FindAMBrcRecordStart(Input, 1);
        if (Start > 0) {
            LogText(Name, "AMBrc-missing start data: " + TextInput(Input) + "," + QString::number(Start + 1));
            AddAMBrcBadData(Record);
            DeleteTransponderInput(Start);
            // The copy is cut by the same amount as the shared input, so both still begin at the
            // same byte; bytes appended meanwhile wait for the next call.
            Input.remove(0, Start);
            LogText(Name, "AMBrc-invalid-left: " + TextInput(Input));
            Consumed = true;
        }
    }
    // Input only grows at its end while nothing leaves its front: what an earlier poll searched
    // holds no record end, so the search goes on from there (one byte back, for a split CR LF).
    const bool Searched = !Consumed && AMBrcEndSearch.FrontMoves == FrontMoves;
    // If an earlier poll saw 20 bytes ending in CR, the search resumes at position 19 and finds
    // the pair once LF has come.
    const qsizetype EndOfRecord = Input.indexOf("\r\n", Searched ? std::max<qsizetype>(0, AMBrcEndSearch.Length - 1) : 0);
    if (EndOfRecord < 0) {
        // After a front cut here the copy no longer matches the count; the next poll starts over.
        AMBrcEndSearch = Consumed ? TAMBrcEndSearch() : TAMBrcEndSearch{FrontMoves, Input.size()};
        return Consumed;
    }
    AMBrcEndSearch = TAMBrcEndSearch();
    QByteArray Line = Input.left(EndOfRecord + 2);
    // Removed before the fields are read, so a line that turns out invalid cannot hold up the
    // input.
    DeleteTransponderInput(Line.size());
    LogText(Name, "AMBrc-EOR found: " + TextInput(Line));
    // A record start inside the line: the record before it lost its end.
    const qsizetype Restart = FindAMBrcRecordStart(Line, 1);
    if (Restart > 0) {
        LogText(Name, "AMBrc-missing end data: " + TextInput(Line));
        Line.remove(0, Restart);
        AddAMBrcBadData(Record);
        LogText(Name, "AMBrc-invalid, left: " + TextInput(Line));
    }

    Line.chop(2);
    const char Type = IsAMBrcRecordStart(Line, 0) ? Line[1] : '\0';
    QByteArray Fields = Line;
    NextField(Fields); // SOH and the type
    switch (Type) {
    case '@': {
        LogText(Name, "AMBrc-passing: " + Text(Line));
        Record.DecoderID = DecoderTextToNumber(NextField(Fields));
        const QByteArray Sequence = NextField(Fields);
        const QByteArray Car = NextField(Fields);
        const QByteArray Time = NextField(Fields);
        const QByteArray Hits = NextField(Fields);
        const QByteArray Strength = NextField(Fields);
        LogText(Name, "AMBrc-sequence: " + Text(Sequence));
        LogText(Name, "AMBrc-car: " + Text(Car));
        LogText(Name, "AMBrc-time: " + Text(Time));
        LogText(Name, "AMBrc-hits: " + Text(Hits));
        LogText(Name, "AMBrc-strength: " + Text(Strength));
        Record.Sequence = DecoderTextToNumber(Sequence);
        Record.Data = DecoderTextToNumber(Car);
        Record.Time = DecoderSecondsToMilliseconds(Time);
        const int32_t HitCount = DecoderTextToNumber(Hits);
        // A hit count that does not fit 16 bits becomes 0 instead of wrapping, as 70000 would to
        // 4464.
        Record.Hits = HitCount >= 0 && HitCount <= std::numeric_limits<uint16_t>::max() ? static_cast<uint16_t>(HitCount) : 0;
        Record.Strength = DecoderTextToNumber(Strength);
        break;
    }
    case '#':
    case '?': {
        LogText(Name, (Type == '#' ? "AMBrc-status: " : "AMBrc-echo: ") + Text(Line));
        NextField(Fields);
        const QByteArray Sequence = NextField(Fields);
        LogText(Name, "AMBrc-sequence: " + Text(Sequence));
        Record.Data = Type == '#' ? CRITICAL_DATA_STATUS : CRITICAL_DATA_ECHO;
        Record.Sequence = DecoderTextToNumber(Sequence);
        Record.Time = 0;
        Record.Hits = 0;
        Record.Strength = 0;
        if (Type == '#')
            TimingReceived = true;
        break;
    }
    default:
        LogText(Name, "AMBrc-invalid record: " + TextInput(Line));
        // Leaves before the sequence handling, so a line of unknown type changes neither the last
        // number nor the resend counts.
        return true;
    }

    // A message that comes because it was asked for again fills its gap, after newer ones: it
    // opens no gap of its own.
    const bool AskedFor = UseAMBrcResend && Type != '#' && SequenceResendCounts.GetValue(Record.Sequence) > 0;
    if (UseAMBrcResend && Type != '#')
        SequenceResendCounts.MarkReceived(Record.Sequence);
    AddToCriticalBuffer(Record);
    // If 12 arrives on request after 15, taking it as the last number would make the following 16
    // ask for 13 to 15 once more.
    if (!AskedFor)
        RequestMissingSequences(Record.Sequence);
    return true;
}

// This protocol has no end mark, so a record is known by its '@', its length and the place of the
// next '@'. Fields that a record does not carry keep what the caller left in Record.
bool ApplyAMBSerialRules(TCriticalDataType& Record)
{
    const QString Name = "ApplyAMBSerialRules";
    constexpr qsizetype PassingLength = 15;
    constexpr qsizetype ClockLength = 11;
    bool Consumed = BoundTransponderInput(CanStartAMBSerialRecord) > 0;
    QByteArray Input = CopyTransponderInput();
    if (Input.isEmpty())
        return Consumed;
    LogText(Name, "AMB via serial - data=" + TextInput(Input) + "," + QString::number(Input.size()));

    // Text in front of the next "@" that cannot be a record is thrown away.
    const qsizetype Next = Input.indexOf('@', 1);
    if (Next > 0) {
        const bool Begins = Input.startsWith('@');
        const bool WholeClock = Next == ClockLength && Input.startsWith("@00");
        // Bytes before the next '@' stay only if they begin with '@' and are at least 15 long, or
        // are exactly an 11-byte clock record; the front of "@12@" is dropped as a broken record.
        if ((!Begins || Next < PassingLength) && !WholeClock) {
            LogText(Name, "AMB via serial-discarding: " + TextInput(Input) + "," + QString::number(Next + 1));
            DeleteTransponderInput(Next);
            Input = CopyTransponderInput();
            Consumed = true;
        }
    }
    const qsizetype Following = Input.indexOf('@', 1);
    // Capped at a passing's length: with the next '@' at 17, 15 bytes are read as the record and
    // the two stray ones are discarded by the next call.
    const qsizetype Length = std::min(Following > 0 ? Following : Input.size(), PassingLength);

    if (Length == ClockLength && Input.startsWith("@00")) {
        LogText(Name, "AMB via serial - clock value");
        TimingReceived = true;
        Record.Data = CRITICAL_DATA_STATUS;
        // The hours are not used.
        Record.Time = (TwoDigits(Input, 5) * 6000 + TwoDigits(Input, 7) * 100 + TwoDigits(Input, 9)) * 10;
        AddToCriticalBuffer(Record);
        DeleteTransponderInput(Length);
        LogText(Name, "AMBserial-after clock: " + TextInput(QByteArrayView(Input).sliced(Length)));
        return true;
    }
    if (Length == PassingLength && Input.startsWith('@')) {
        LogText(Name, "AMB via serial - passing record");
        const QByteArray Car = Input.mid(1, 2);
        DeleteTransponderInput(Length);
        LogText(Name, "AMBserial-after record: " + TextInput(QByteArrayView(Input).sliced(Length)));
        // Tested on the characters because the number conversion trims blanks and accepts a sign,
        // so " 5" or "+5" would pass as car 5.
        if (!IsDigit(Car[0]) || !IsDigit(Car[1])) {
            LogText(Name, "AMBserial-error");
            return true;
        }
        const int32_t CarNumber = DecoderTextToNumber(Car);
        // Car 0 equals NO_TRANSPONDER_NUMBER and belongs to nobody, so the record is consumed
        // without reaching the ring.
        if (CarNumber == 0)
            return true;
        Record.Data = CarNumber;
        Record.Hits = static_cast<uint16_t>(TwoDigits(Input, 11));
        // Hours count here, unlike in the clock record: 01, 02, 03 and 45 give 3723 seconds and
        // 450 milliseconds, so 3723450.
        Record.Time = ((TwoDigits(Input, 3) * 60 + TwoDigits(Input, 5)) * 60 + TwoDigits(Input, 7)) * 1000
                      + TwoDigits(Input, 9) * 10;
        LogText(Name, "AMBserial-car: " + QString::number(CarNumber));
        AddToCriticalBuffer(Record);
        return true;
    }
    // No whole record yet: what is left stays in the input until more bytes arrive.
    return Consumed;
}
