#include "DecoderTest.h"

#include <QProcess>
#include <QSerialPort>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

const QByteArray SOH(1, AMBRC_SOH);

QByteArray AMBrcPassing(int Decoder, int Sequence, int Transponder, const char* Seconds, int Hits, int Strength)
{
    return SOH + "@\t" + QByteArray::number(Decoder) + "\t" + QByteArray::number(Sequence) + "\t"
           + QByteArray::number(Transponder) + "\t" + Seconds + "\t" + QByteArray::number(Hits) + "\t"
           + QByteArray::number(Strength) + "\r\n";
}

QByteArray AMBrcStatus(int Sequence) { return SOH + "#\t12\t" + QByteArray::number(Sequence) + "\t0\r\n"; }
QByteArray AMBrcEcho(int Sequence) { return SOH + "?\t12\t" + QByteArray::number(Sequence) + "\t4\r\n"; }

} // namespace

class SerialProtocolsTest : public TDecoderTest {
protected:
    void SetUp() override
    {
        TDecoderTest::SetUp();
        MainDecoderID = 12;
    }
    QList<int32_t> NewData()
    {
        QList<int32_t> Data;
        for (const TCriticalDataType& Record : NewRecords())
            Data.append(Record.Data);
        return Data;
    }
    QList<QByteArray> Sent;
    const TScopedSeam<TDecoderCommandWriter> SentRecorder{DecoderCommandWriter,
                                                          [this](const QByteArray& Command) { Sent.append(Command); }};
};

TEST_F(SerialProtocolsTest, NextFieldCutsAtAnySeparator)
{
    QByteArray Text("a\tb,c;;d");
    EXPECT_EQ(NextField(Text), "a");
    EXPECT_EQ(NextField(Text), "b");
    EXPECT_EQ(NextField(Text), "c");
    EXPECT_EQ(NextField(Text), "");
    EXPECT_EQ(NextField(Text), "d");
    // With no separator left the rest is the field and stays.
    EXPECT_EQ(NextField(Text), "d");
    EXPECT_EQ(Text, "d");
}

// SOH "?", then each value followed by ",": the first value comes straight after "?".
TEST_F(SerialProtocolsTest, CommandsByteForByte)
{
    const std::pair<QByteArray, QByteArray> Cases[] = {
        {AMBrcInformationRequest(), SOH + "?0,0,\r\n"},
        {AMBrcCommand37(12), SOH + "?12,0,37,0,\r\n"},
        {AMBrcResetTimeCommand(12), SOH + "?12,0,11,\r\n"},
        {AMBrcSpeedTrapCommand(12), SOH + "?12,0,24,1,\r\n"},
        {AMBrcResendMessageCommand(12, 345), SOH + "?12,0,4,345,\r\n"},
        {AMBrcResendPassingsCommand(12), SOH + "?12,4,\r\n"},
    };
    for (const auto& [Made, Wanted] : Cases)
        EXPECT_EQ(Made, Wanted);
    ResendPassingRecords();
    EXPECT_EQ(Sent, QList<QByteArray>{SOH + "?12,4,\r\n"});
}

TEST_F(SerialProtocolsTest, NumbersFromText)
{
    const std::pair<const char*, int32_t> Seconds[] = {
        {"2.0625", 2062}, {"1.5", 1500}, {"2.0635", 2064}, {"12.3455", 12346}, {"2.06251", 2063},
        {"0.0005", 0}, {"0.0015", 2}, {" 3.25\r\n", 3250}, {"7", 7000}, {".5", 500}, {"-1.5", -1500},
        {"abc", 0}, {"", 0}, {"1.2.3", 0}, {"1e3", 0}, {"9999999999", 0}};
    for (const auto& [Text, Milli] : Seconds)
        EXPECT_EQ(DecoderSecondsToMilliseconds(Text), Milli) << Text;
    EXPECT_EQ(DecoderTextToNumber(" 42 "), 42);
    EXPECT_EQ(DecoderTextToNumber("4x"), 0);
    EXPECT_EQ(DecoderTextToNumber("99999999999"), 0);
}

TEST_F(SerialProtocolsTest, AMBrcRecordKinds)
{
    AppendTransponderInput(AMBrcPassing(12, 3, 4711, "2.0625", 17, 88));
    EXPECT_EQ(PollAll(ApplyAMBrcRules), 1);
    auto Records = NewRecords();
    ASSERT_EQ(Records.size(), 1);
    EXPECT_EQ(Records[0].DecoderID, 12);
    EXPECT_EQ(Records[0].Sequence, 3);
    EXPECT_EQ(Records[0].Data, 4711);
    EXPECT_EQ(Records[0].Time, 2062);
    EXPECT_EQ(Records[0].Hits, 17);
    EXPECT_EQ(Records[0].Strength, 88);

    // Status and echo carry only their sequence; the decoder number of the last passing stays.
    AppendTransponderInput(AMBrcStatus(4) + AMBrcEcho(5) + SOH + "$\t12\t1\t2\r\n" + "junk\r\n");
    EXPECT_FALSE(TimingReceived);
    EXPECT_EQ(PollAll(ApplyAMBrcRules), 4);
    EXPECT_TRUE(TimingReceived);
    Records = NewRecords();
    ASSERT_EQ(Records.size(), 2);
    EXPECT_EQ(Records[0].Data, CRITICAL_DATA_STATUS);
    EXPECT_EQ(Records[0].Sequence, 4);
    EXPECT_EQ(Records[0].Time, 0);
    EXPECT_EQ(Records[0].Hits, 0);
    EXPECT_EQ(Records[0].DecoderID, 12);
    EXPECT_EQ(Records[1].Data, CRITICAL_DATA_ECHO);
    EXPECT_EQ(Records[1].Sequence, 5);
    EXPECT_TRUE(Sent.isEmpty()); // resend is off
    EXPECT_TRUE(CopyTransponderInput().isEmpty());
}

namespace {

// Bytes as a slow serial line hands them over, one a read.
QList<QByteArray> AMBrcByteReads(const QByteArray& Bytes)
{
    QList<QByteArray> Reads;
    for (const char Byte : Bytes)
        Reads << QByteArray(1, Byte);
    return Reads;
}

} // namespace

TEST_F(SerialProtocolsTest, AMBrcStreamIsResynchronised)
{
    const QByteArray Passing = AMBrcPassing(12, 8, 500, "1.5", 3, 60);
    struct TCase {
        const char* Name;
        QList<QByteArray> Reads;
        QList<int32_t> Data;
    };
    const TCase Cases[] = {
        {"split record", {Passing.left(4), Passing.mid(4, 9), Passing.mid(13)}, {500}},
        {"garbage before a record", {"xx\r\nyy" + Passing}, {CRITICAL_DATA_BAD, 500}},
        {"garbage before a status", {"zz" + AMBrcStatus(9) + Passing}, {CRITICAL_DATA_BAD, CRITICAL_DATA_STATUS, 500}},
        {"record that lost its end", {Passing.left(10) + Passing}, {CRITICAL_DATA_BAD, 500}},
        // A resent message comes back behind the echo of its request: both are read.
        {"echo then passing", {AMBrcEcho(7) + Passing}, {CRITICAL_DATA_ECHO, 500}},
        {"garbage without a record end waits", {"xyz"}, {}},
        // Each read is searched only from where the last search ended; an end split between
        // two reads, or coming after garbage that was cut off, is found all the same.
        {"CR and LF in two reads", {Passing.chopped(1), "\n" + Passing}, {500, 500}},
        {"one byte a read", AMBrcByteReads(Passing + AMBrcStatus(9)), {500, CRITICAL_DATA_STATUS}},
        {"garbage cut off before the end", {"zz" + Passing.chopped(2), "\r", "\n"}, {CRITICAL_DATA_BAD, 500}},
    };
    for (const TCase& Case : Cases) {
        EmptyTransponderInput();
        NewRecords();
        for (const QByteArray& Read : Case.Reads) {
            AppendTransponderInput(Read);
            PollAll(ApplyAMBrcRules);
        }
        EXPECT_EQ(NewData(), Case.Data) << Case.Name;
    }
}

TEST_F(SerialProtocolsTest, AMBrcResendAsksForMissingSequences)
{
    UseAMBrcResend = true;
    auto Feed = [&](const QByteArray& Record) {
        Sent.clear();
        AppendTransponderInput(Record);
        PollAll(ApplyAMBrcRules);
        return Sent;
    };
    // The first record has nothing before it.
    EXPECT_TRUE(Feed(AMBrcPassing(12, 3, 1, "1.0", 1, 1)).isEmpty());
    EXPECT_EQ(LastDecoderSequence, 3);
    // A status 7 after passing 3: 4, 5 and 6 are asked for once each.
    EXPECT_EQ(Feed(AMBrcStatus(7)),
              (QList<QByteArray>{AMBrcResendMessageCommand(12, 4), AMBrcResendMessageCommand(12, 5),
                                 AMBrcResendMessageCommand(12, 6)}));
    for (int k = 4; k <= 6; ++k)
        EXPECT_EQ(SequenceResendCounts.GetValue(k), 1);
    // 5 comes back behind the echo of its request; it is not asked for again.
    EXPECT_TRUE(Feed(AMBrcEcho(8) + AMBrcPassing(12, 5, 2, "2.0", 1, 1)).isEmpty());
    EXPECT_EQ(SequenceResendCounts.GetValue(5), -1);
    EXPECT_EQ(SequenceResendCounts.GetValue(8), -1);
    // A gap of 24 (a cable out for half a minute): every number of it is asked for.
    const QList<QByteArray> Gap = Feed(AMBrcPassing(12, 33, 3, "3.0", 1, 1));
    ASSERT_EQ(Gap.size(), 24);
    for (int k = 9; k <= 32; ++k) {
        EXPECT_EQ(Gap[k - 9], AMBrcResendMessageCommand(12, k)) << k;
        EXPECT_EQ(SequenceResendCounts.GetValue(k), 1) << k;
    }
    // A resent one arriving after newer ones opens no gap.
    EXPECT_TRUE(Feed(AMBrcPassing(12, 9, 4, "2.5", 1, 1) + AMBrcPassing(12, 34, 4, "3.5", 1, 1)).isEmpty());
    // Nothing was reported lost: each was asked for.
    TLostDecoderMessages Lost;
    EXPECT_FALSE(TakeLostDecoderMessages(Lost));
}

TEST_F(SerialProtocolsTest, WithoutResendingAGapIsReportedLost)
{
    UseAMBrcResend = false;
    ResetSequenceResend();
    AppendTransponderInput(AMBrcPassing(12, 3, 1, "1.0", 1, 1) + AMBrcStatus(4) + AMBrcPassing(12, 21, 2, "30.0", 1, 1));
    PollAll(ApplyAMBrcRules);
    EXPECT_TRUE(Sent.isEmpty());
    TLostDecoderMessages Lost;
    ASSERT_TRUE(TakeLostDecoderMessages(Lost));
    EXPECT_EQ(Lost.First, 5);
    EXPECT_EQ(Lost.Last, 20);
    // Told once; a second gap is told as its own.
    EXPECT_FALSE(TakeLostDecoderMessages(Lost));
    AppendTransponderInput(AMBrcPassing(12, 24, 2, "31.0", 1, 1));
    PollAll(ApplyAMBrcRules);
    ASSERT_TRUE(TakeLostDecoderMessages(Lost));
    EXPECT_EQ(Lost.First, 22);
    EXPECT_EQ(Lost.Last, 23);
    ResetSequenceResend();
}

TEST_F(SerialProtocolsTest, AMBrcMissingNumberIsAskedForAtMostThreeTimes)
{
    UseAMBrcResend = true;
    int Requests = 0;
    for (int Report = 1; Report <= 5; ++Report) {
        // Each round: passing 10, then status 12 reports 11 missing again.
        Sent.clear();
        AppendTransponderInput(AMBrcPassing(12, 10, 1, "1.0", 1, 1) + AMBrcStatus(12));
        PollAll(ApplyAMBrcRules);
        Requests += Sent.count(AMBrcResendMessageCommand(12, 11));
        EXPECT_EQ(Sent.size(), Report <= 3 ? 1 : 0) << Report;
    }
    EXPECT_EQ(Requests, 3);
    EXPECT_EQ(SequenceResendCounts.GetValue(11), 3);
}

// A wild sequence number used to size an array by itself.
TEST_F(SerialProtocolsTest, AMBrcResendCountsStaySmall)
{
    UseAMBrcResend = true;
    AppendTransponderInput(AMBrcPassing(12, 1, 1, "1.0", 1, 1) + AMBrcPassing(12, 2000000000, 1, "1.0", 1, 1));
    PollAll(ApplyAMBrcRules);
    EXPECT_EQ(Sent.size(), AMBRC_RESEND_MOST);
    for (int Sequence = 2; Sequence < 6000; ++Sequence)
        SequenceResendCounts.MarkReceived(Sequence);
    EXPECT_LE(SequenceResendCounts.Size(), TSequenceResendCounts::MAXIMUM_KEPT);
    // The numbers nearest the latest are the ones kept.
    EXPECT_EQ(SequenceResendCounts.GetValue(5999), -1);
    EXPECT_EQ(SequenceResendCounts.GetValue(2000000000), 0);
    ResetSequenceResend();
    EXPECT_EQ(SequenceResendCounts.Size(), 0u);
    EXPECT_EQ(LastDecoderSequence, -1);
}

TEST_F(SerialProtocolsTest, AMBSerialRecords)
{
    // Clock: hours 12 are not used; 34 minutes 56.78 seconds.
    AppendTransponderInput("@0012345678");
    EXPECT_EQ(PollAll(ApplyAMBSerialRules), 1);
    EXPECT_TRUE(TimingReceived);
    auto Records = NewRecords();
    ASSERT_EQ(Records.size(), 1);
    EXPECT_EQ(Records[0].Data, CRITICAL_DATA_STATUS);
    EXPECT_EQ(Records[0].Time, (34 * 60 + 56) * 1000 + 780);

    // Passing of car 7 at 10:15:20.30 with 42 hits, read once the next record begins.
    AppendTransponderInput("@07101520304299");
    AppendTransponderInput("@");
    EXPECT_EQ(PollAll(ApplyAMBSerialRules), 1);
    Records = NewRecords();
    ASSERT_EQ(Records.size(), 1);
    EXPECT_EQ(Records[0].Data, 7);
    EXPECT_EQ(Records[0].Hits, 42);
    EXPECT_EQ(Records[0].Time, ((10 * 60 + 15) * 60 + 20) * 1000 + 300);
    EXPECT_EQ(CopyTransponderInput(), "@");
}

TEST_F(SerialProtocolsTest, AMBSerialStreamIsResynchronised)
{
    const QByteArray Car9 = "@09000102030400";
    struct TCase {
        const char* Name;
        QList<QByteArray> Reads;
        QList<int32_t> Data;
        QByteArray Left;
    };
    const TCase Cases[] = {
        {"garbage before a record", {"xx" + Car9 + "@"}, {9}, "@"},
        {"eleven characters that are no clock", {"@1234567890" + Car9}, {9}, ""},
        {"clock then passing", {"@0000000001" + Car9}, {CRITICAL_DATA_STATUS, 9}, ""},
        {"record in pieces", {Car9.left(6), Car9.mid(6)}, {9}, ""},
        {"car zero adds nothing", {"@00000102030400@"}, {}, "@"},
        {"car that is no number adds nothing", {"@x9000102030400@"}, {}, "@"},
        {"short record is discarded", {"@0912@0011223344"}, {CRITICAL_DATA_STATUS}, ""},
        {"unfinished record waits", {"@091"}, {}, "@091"},
    };
    for (const TCase& Case : Cases) {
        EmptyTransponderInput();
        NewRecords();
        for (const QByteArray& Read : Case.Reads) {
            AppendTransponderInput(Read);
            PollAll(ApplyAMBSerialRules);
        }
        EXPECT_EQ(NewData(), Case.Data) << Case.Name;
        EXPECT_EQ(CopyTransponderInput(), Case.Left) << Case.Name;
    }
}

namespace {

// A pseudo-terminal pair made by socat: one end plays the decoder, the other is the program's
// serial port.
class TPtyPair {
public:
    ~TPtyPair()
    {
        if (FSocat.state() != QProcess::NotRunning) {
            FSocat.terminate();
            FSocat.waitForFinished(3000);
        }
    }
    bool Start(const QString& Socat)
    {
        FSocat.setProcessChannelMode(QProcess::MergedChannels);
        FSocat.start(Socat, {"-d", "-d", "pty,raw,echo=0", "pty,raw,echo=0"});
        if (!FSocat.waitForStarted(5000))
            return false;
        QByteArray Said;
        while (Ends.size() < 2 && FSocat.waitForReadyRead(5000)) {
            Said += FSocat.readAll();
            Ends.clear();
            for (const QByteArray& Line : Said.split('\n'))
                if (Line.contains("PTY is "))
                    Ends.append(QString::fromLocal8Bit(Line.mid(Line.indexOf("PTY is ") + 7)).trimmed());
        }
        // socat serves the pair once it says it is starting the transfer loop.
        while (!Said.contains("starting data transfer loop") && FSocat.waitForReadyRead(5000))
            Said += FSocat.readAll();
        return Ends.size() == 2;
    }
    QStringList Ends;

private:
    QProcess FSocat;
};

bool OpenPort(QSerialPort& Port, const QString& Name)
{
    Port.setPortName(Name);
    if (!Port.open(QIODevice::ReadWrite))
        return false;
    Port.setBaudRate(QSerialPort::Baud9600);
    Port.setStopBits(QSerialPort::TwoStop);
    return true;
}

// Reads until Count bytes came or the line stays quiet for two seconds.
QByteArray ReadBytes(QSerialPort& Port, qsizetype Count)
{
    QByteArray Bytes = Port.readAll();
    while (Bytes.size() < Count && Port.waitForReadyRead(2000))
        Bytes += Port.readAll();
    return Bytes;
}

} // namespace

class SerialPortTest : public SerialProtocolsTest {
protected:
    void SetUp() override
    {
        SerialProtocolsTest::SetUp();
        const QString Socat = QStandardPaths::findExecutable("socat");
        if (Socat.isEmpty())
            GTEST_SKIP() << "socat is not installed";
        ASSERT_TRUE(Pair.Start(Socat));
        ASSERT_TRUE(OpenPort(Decoder, Pair.Ends[0])) << Decoder.errorString().toStdString();
        ASSERT_TRUE(OpenPort(Program, Pair.Ends[1])) << Program.errorString().toStdString();
    }
    // What the decoder sent, appended to the input as the receive handler does, then polled.
    template <typename TRules> void Receive(const QByteArray& Sent, TRules Rules)
    {
        Decoder.write(Sent);
        Decoder.waitForBytesWritten(2000);
        qsizetype Got = 0;
        while (Got < Sent.size()) {
            const QByteArray Piece = ReadBytes(Program, 1);
            if (Piece.isEmpty())
                break;
            Got += Piece.size();
            AppendTransponderInput(Piece);
            PollAll(Rules);
        }
        ASSERT_EQ(Got, Sent.size());
    }
    TPtyPair Pair;
    QSerialPort Decoder, Program;
    // Commands go out through the program's port, as the port writer will send them.
    const TScopedSeam<TDecoderCommandWriter> PortWriter{DecoderCommandWriter, [this](const QByteArray& Command) {
                                                            Program.write(Command);
                                                            Program.waitForBytesWritten(2000);
                                                        }};
};

TEST_F(SerialPortTest, AMBrcDecoderOnAPort)
{
    UseAMBrcResend = true;
    Receive(AMBrcPassing(12, 3, 4711, "10.25", 9, 120) + AMBrcStatus(7), ApplyAMBrcRules);
    EXPECT_EQ(NewData(), (QList<int32_t>{4711, CRITICAL_DATA_STATUS}));
    const QByteArray Requests = AMBrcResendMessageCommand(12, 4) + AMBrcResendMessageCommand(12, 5)
                                + AMBrcResendMessageCommand(12, 6);
    EXPECT_EQ(ReadBytes(Decoder, Requests.size()), Requests);

    // The decoder answers each request with the echo of the request (a new sequence number) and
    // the message (its old one). A message asked for fills its gap: it opens none behind it.
    Receive(AMBrcEcho(8) + AMBrcPassing(12, 4, 4712, "11.5", 9, 120) + AMBrcEcho(9)
                + AMBrcPassing(12, 5, 4713, "12.5", 9, 120) + AMBrcEcho(10) + AMBrcPassing(12, 6, 4714, "13.5", 9, 120),
            ApplyAMBrcRules);
    const auto Records = NewRecords();
    QList<int32_t> Passings;
    for (const TCriticalDataType& Record : Records)
        if (Record.Data > 0)
            Passings.append(Record.Data);
    EXPECT_EQ(Passings, (QList<int32_t>{4712, 4713, 4714}));
    EXPECT_EQ(Records.size(), 6);
    for (int k = 4; k <= 6; ++k)
        EXPECT_EQ(SequenceResendCounts.GetValue(k), -1) << k;
    // Nothing was asked for again meanwhile: the next request on the line is the next gap's.
    Receive(AMBrcPassing(12, 12, 4715, "14.5", 9, 120), ApplyAMBrcRules);
    const QByteArray Next = AMBrcResendMessageCommand(12, 11);
    EXPECT_EQ(ReadBytes(Decoder, Next.size()), Next);
    EXPECT_EQ(SequenceResendCounts.GetValue(7), 0);
}

TEST_F(SerialPortTest, AMBSerialDecoderOnAPort)
{
    Receive("@0000010203@07101520304299@11000001020300@", ApplyAMBSerialRules);
    EXPECT_EQ(NewData(), (QList<int32_t>{CRITICAL_DATA_STATUS, 7, 11}));
    EXPECT_EQ(CopyTransponderInput(), "@");
}

// Text that never ends a record, sent down the line, is held to a bound; the record that comes
// after it is still read.
TEST_F(SerialPortTest, InputThatNeverEndsARecordStaysBounded)
{
    using TRules = bool (*)(TCriticalDataType&);
    struct TCase {
        const char* Name;
        TRules Rules;
        QByteArray Opening;
        QByteArray Record;
        int32_t Data;
    };
    const TCase Cases[] = {
        {"'A' passing without its CR LF", ApplyAMBrcRules, SOH + "@\t12\t3\t", AMBrcPassing(12, 4, 4711, "10.25", 9, 120),
         4711},
        {"'A' text without a record start", ApplyAMBrcRules, "noise", AMBrcPassing(12, 4, 4711, "10.25", 9, 120), 4711},
        {"'S' text without an @", ApplyAMBSerialRules, "noise", "@07101520304299@", 7},
    };
    const QByteArray Text = QByteArray("no record ends here ").repeated(50); // about 1 KiB
    const int Pieces = int(TRANSPONDER_INPUT_LIMIT / Text.size()) + 16;
    for (const TCase& Case : Cases) {
        EmptyTransponderInput();
        NewRecords();
        Receive(Case.Opening, Case.Rules);
        for (int i = 0; i < Pieces; ++i) {
            Receive(Text, Case.Rules);
            ASSERT_LE(CopyTransponderInput().size(), TRANSPONDER_INPUT_LIMIT) << Case.Name;
        }
        Receive(Case.Record, Case.Rules);
        const QList<int32_t> Data = NewData();
        ASSERT_FALSE(Data.isEmpty()) << Case.Name;
        EXPECT_EQ(Data.last(), Case.Data) << Case.Name;
        EXPECT_LE(CopyTransponderInput().size(), 1) << Case.Name;
    }
}
