/*
 * Checks the rules two linked PCs follow when they talk: the exact message texts, which PC acts on
 * which message, how a file is cut into numbered records and rebuilt, and which datagrams a guard
 * accepts. The first half feeds texts and line lists to plain functions and compares the results.
 * The second half seals datagrams with a shared key and passes them by hand between guards, so
 * there is no network and the order of calls is the scenario itself. A guard learns its peer's
 * link number from an announcement, so these tests exchange one before expecting a message to be
 * taken.
 */
#include "race/MasterSlaveProtocol.h"

#include "model/CredentialStore.h"
#include "model/Preferences.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace MasterSlaveText;

TEST(MasterSlaveProtocol, EveryMessageTextIsExact)
{
    // The texts are spelled out again rather than taken from the constants, so that a changed
    // constant fails here. Both PCs compare these texts, and a one-sided change would leave one
    // deaf to the other.
    const QList<std::pair<QString, const char*>> Texts = {
        {RequestHandshake, "Tarvex Request Handshake"},      {RequestAck, "Tarvex Request ACK"},
        {StartRace, "Tarvex Start Slave Race"},              {StartRaceAck, "Tarvex Start Slave Race ACK"},
        {CancelRace, "Tarvex Cancel Slave Race"},            {CancelRaceAck, "Tarvex Cancel Slave Race ACK"},
        {FinishRace, "Tarvex Finish Slave Race"},            {FinishRaceAck, "Tarvex Finish Slave Race ACK"},
        {ChangeRace, "J"},                                   {ChangeRaceAck, "Tarvex Change Race ACK"},
        {RecoverRequest, "Tarvex Recover Request"},          {RecoverAck, "Tarvex Recover ACK"},
        {Sof, "Tarvex File Transfer SOF"},                   {SofAck, "Tarvex File Transfer SOF ACK"},
        {Record, "Tarvex File Transfer Record"},             {RecordAck, "Tarvex File Transfer Rec ACK"},
        {Eof, "Tarvex File Transfer EOF"},                   {EofAck, "Tarvex File Transfer EOF ACK"},
        {Cancelled, "Tarvex File Transfer Cancelled"}};
    for (const auto& [Text, Expected] : Texts)
        EXPECT_EQ(Text, QString::fromLatin1(Expected));
    EXPECT_EQ(SofMessage(12), QStringLiteral("Tarvex File Transfer SOF,12"));
    // The number is padded to six digits and the text follows with no separator, which is why it
    // can be read back by column even when the text itself begins with a digit.
    EXPECT_EQ(FileTransferRecord(3, QStringLiteral("abc")), QStringLiteral("Tarvex File Transfer Record000003abc"));
}

TEST(MasterSlaveProtocol, EachRowIsTakenOnlyByItsRole)
{
    // Option is what the PC is set up as, Role the part it plays in the exchange. They differ in
    // most of the master's rows, and only the row of a result fetched back gives Role as master.
    constexpr int M = MASTER_SLAVE_MASTER, S = MASTER_SLAVE_SLAVE;
    struct TCase {
        QString Text;
        int Option, Role;
        bool Receiving, Sending;
        TSlaveMessage Expected;
    };
    // Several answers begin with the text of their request: the start's ACK is the start text plus
    // " ACK". The SofAck row for a slave therefore expects None, not Sof, and the start text with
    // a "!" added expects None as well. Records and Eof count only while receiving, and a
    // RecordAck only while sending, so a stray one outside a transfer does nothing.
    const QList<TCase> Cases = {
        {RequestHandshake, S, S, false, false, TSlaveMessage::RequestHandshake},
        {RequestHandshake, M, S, false, false, TSlaveMessage::None},  // a master's own broadcast
        {RequestAck, M, S, false, false, TSlaveMessage::RequestAck},
        {RequestAck, S, S, false, false, TSlaveMessage::None},
        {StartRace, S, S, false, false, TSlaveMessage::StartRace},
        {StartRaceAck, M, S, false, false, TSlaveMessage::StartRaceAck},
        {CancelRace, S, S, false, false, TSlaveMessage::CancelRace},
        {FinishRace, S, S, false, false, TSlaveMessage::FinishRace},
        {QStringLiteral("J12"), S, S, false, false, TSlaveMessage::ChangeRace},
        {QStringLiteral("J12"), M, S, false, false, TSlaveMessage::None},
        {ChangeRaceAck, M, S, false, false, TSlaveMessage::ChangeRaceAck},
        {RecoverRequest + QStringLiteral(",1,A,Buggy"), S, S, false, false, TSlaveMessage::RecoverRequest},
        {RecoverAck, M, S, false, false, TSlaveMessage::RecoverAck},
        {SofMessage(4), S, S, false, false, TSlaveMessage::Sof},
        {SofMessage(4), M, S, false, false, TSlaveMessage::None},
        {SofMessage(4), M, M, false, false, TSlaveMessage::Sof},     // a result fetched back
        {SofAck, M, S, false, false, TSlaveMessage::SofAck},
        {SofAck, S, S, false, false, TSlaveMessage::None},
        {FileTransferRecord(3, QStringLiteral("x")), S, S, true, false, TSlaveMessage::Record},
        {FileTransferRecord(3, QStringLiteral("x")), S, S, false, false, TSlaveMessage::None},
        {RecordAck + QStringLiteral("000003x"), M, S, false, true, TSlaveMessage::RecordAck},
        {RecordAck + QStringLiteral("000003x"), M, S, false, false, TSlaveMessage::None},
        {Eof, S, S, true, false, TSlaveMessage::Eof},
        {Eof, S, S, false, false, TSlaveMessage::None},
        {EofAck, M, S, false, false, TSlaveMessage::EofAck},
        {Cancelled, S, S, true, false, TSlaveMessage::Cancelled},
        {QStringLiteral("Tarvex Start Slave Race!"), S, S, false, false, TSlaveMessage::None},
        {StartRace, MASTER_SLAVE_OFF, S, false, false, TSlaveMessage::None},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(ClassifySlaveMessage(Case.Text, Case.Option, Case.Role, Case.Receiving, Case.Sending), Case.Expected)
            << Case.Text.toStdString() << " option " << Case.Option << " role " << Case.Role;
}

TEST(MasterSlaveProtocol, NumbersAndParametersAreReadFromTheirColumns)
{
    EXPECT_EQ(ChangeRaceNumber(QStringLiteral("J12")), 12);
    // A number that is missing or not numeric reads as 0, which no race has, so the caller can
    // tell it from a real race.
    EXPECT_EQ(ChangeRaceNumber(QStringLiteral("Jx")), 0);
    EXPECT_EQ(ChangeRaceNumber(QStringLiteral("J")), 0);
    EXPECT_EQ(SofRecordCount(SofMessage(27)), 27);
    // Only the first comma separates the request from its parameter; the later commas and the
    // blank in the class name belong to the parameter and must come through unchanged.
    EXPECT_EQ(RecoverParameter(RecoverRequest + QStringLiteral(",2,B,Touring Cars")), QStringLiteral("2,B,Touring Cars"));
    // A record's number, as sent and as its answer echoes it.
    EXPECT_EQ(TransferRecordNumber(FileTransferRecord(12, QStringLiteral("a|||b"))), 12);
    EXPECT_EQ(TransferRecordNumber(RecordAck + QStringLiteral("000004Q|||")), 4);
    // Five digits are one too few for the six columns, and a letter among them spoils the number
    // as well. Both give -1, as do messages that carry no record number, so -1 cannot be mistaken
    // for a record.
    EXPECT_EQ(TransferRecordNumber(RecordAck + QStringLiteral("00004")), -1);
    EXPECT_EQ(TransferRecordNumber(RecordAck + QStringLiteral("0000x4")), -1);
    EXPECT_EQ(TransferRecordNumber(Cancelled), -1);
    EXPECT_EQ(TransferRecordNumber(StartRaceAck), -1);
}

TEST(MasterSlaveProtocol, ThirtyOneLinesMakeTwoChunks)
{
    QStringList Lines;
    for (int i = 1; i <= 31; ++i)
        Lines << QStringLiteral("L%1").arg(i);
    // The 30 lines L1 to L30 come to only 171 characters with their marks, far below the length
    // limits, so it is the count of 30 that closes the first chunk. The last line starts a chunk
    // of its own.
    const QStringList Pieces = BuildFilePieces(Lines);
    ASSERT_EQ(Pieces.size(), 2);
    EXPECT_EQ(Pieces[0].count(LineMark), 30);
    EXPECT_EQ(Pieces[1], QStringLiteral("L31|||"));
}

TEST(MasterSlaveProtocol, LongChunksAreCutInto390AndMarked)
{
    // The line and its three-character mark make 1003 characters, cut as 390 + 390 + 223. The cut
    // mark is added to a piece that continues in the next one; the last piece goes without it,
    // which tells the receiver that the chunk ends there.
    const QStringList Pieces = BuildFilePieces({QString(1000, QLatin1Char('a'))});
    ASSERT_EQ(Pieces.size(), 3);
    EXPECT_EQ(Pieces[0], QString(390, QLatin1Char('a')) + PieceCut);
    EXPECT_EQ(Pieces[1], QString(390, QLatin1Char('a')) + PieceCut);
    EXPECT_EQ(Pieces[2], QString(220, QLatin1Char(u'a')) + LineMark);
    EXPECT_EQ(Pieces[2].size(), 223);

    // Lines of 100 characters: the chunk closes once it passes 500, after five lines.
    const QStringList Hundreds = BuildFilePieces(QStringList(7, QString(100, QLatin1Char('b'))));
    ASSERT_EQ(Hundreds.size(), 3);
    // Four lines with their marks are 412 characters and the chunk stays open; the fifth makes 515
    // and closes it. It is then cut into 390 plus the cut mark, 393, and the remaining 125. The
    // two lines left over make the third piece, 2 × 103 = 206.
    EXPECT_EQ(Hundreds[0].size(), 393);
    EXPECT_EQ(Hundreds[1].size(), 515 - 390);
    EXPECT_EQ(Hundreds[2].size(), 206);
    // A chunk of exactly 400 travels whole.
    EXPECT_EQ(BuildFilePieces({QString(397, QLatin1Char('c'))}).size(), 1);
}

// Builds a whole transfer as it goes over the link: record 1 holds the kind, record 2 the
// parameter, and the data follows from record 3 on. The numbering must run through without a gap,
// or the rebuild refuses the file.
QStringList Transfer(QChar Kind, const QString& Parameter, const QStringList& Lines)
{
    return QStringList{FileTransferRecord(1, QString(Kind)), FileTransferRecord(2, Parameter)} + BuildDataRecords(Lines);
}

TEST(MasterSlaveProtocol, AFileTravelsWholeWithEmptyAndLongLines)
{
    QStringList Lines;
    for (int i = 1; i <= 40; ++i)
        Lines << (i == 5 ? QString() : i == 9 ? QString(1000, QLatin1Char('x')) : QStringLiteral("line %1").arg(i));
    Lines << QString();
    QStringList Received = Transfer(QLatin1Char('E'), QStringLiteral("Meetings/Club"), Lines);
    EXPECT_TRUE(Received[2].startsWith(Record + QStringLiteral("000003")));
    // A record whose acknowledgement was lost comes twice.
    Received.insert(4, Received[3]);
    const TReceivedFile File = RebuildReceivedFile(Received);
    ASSERT_TRUE(File.Valid) << File.Error.toStdString();
    EXPECT_EQ(File.Kind, QLatin1Char('E'));
    EXPECT_EQ(File.Parameter, QStringLiteral("Meetings/Club"));
    EXPECT_EQ(File.Lines, Lines);
}

TEST(MasterSlaveProtocol, BrokenNumberingRejectsTheWholeFile)
{
    // Forty short lines give two chunks, of 30 and 10 lines, so with the kind and the parameter
    // there are four records. The size is asserted because the changes below reach into indexes 2
    // and 3.
    const QStringList Good = Transfer(QLatin1Char('E'), QStringLiteral("M"), QStringList(40, QStringLiteral("a")));
    ASSERT_GE(Good.size(), 4);
    QStringList Swapped = Good;
    Swapped.swapItemsAt(2, 3);
    QStringList Gap = Good;
    Gap.removeAt(2);
    QStringList LateRepeat = Good;
    LateRepeat << Good[2];
    // The numbers arrive as 1 2 4 3, as 1 2 4, and as 1 2 3 4 3. The last shows that a repeat is
    // accepted only straight after its original; later on it counts as broken numbering.
    for (const QStringList& Bad : {Swapped, Gap, LateRepeat}) {
        const TReceivedFile File = RebuildReceivedFile(Bad);
        EXPECT_FALSE(File.Valid);
        EXPECT_EQ(File.Error, ChecksumError);
    }
    // No records at all is also not valid, but it is flagged as Empty so that the caller can tell
    // it from a damaged file.
    const TReceivedFile None = RebuildReceivedFile({});
    EXPECT_FALSE(None.Valid);
    EXPECT_TRUE(None.Empty);
}

TEST(MasterSlaveProtocol, LinesHoldingTheMarksCannotBeSent)
{
    // The result is the index of the first line that cannot travel, or -1 when there is none. A
    // mark inside a line would be read at the other end as the end of a line or a cut piece, and
    // the file would be rebuilt differently.
    EXPECT_EQ(UnsendableLine({QStringLiteral("a"), QStringLiteral("b")}), -1);
    EXPECT_EQ(UnsendableLine({QStringLiteral("a"), QStringLiteral("x|||y")}), 1);
    EXPECT_EQ(UnsendableLine({QStringLiteral("a~~~"), QStringLiteral("b")}), 0);
}

TEST(MasterSlaveProtocol, ReceivedFilesStayInsideTheDataArea)
{
    struct TCase {
        QChar Kind;
        QString Parameter;
        bool Valid;
        uint16_t Number;
        QString Folder;
    };
    // For E the whole parameter is the folder, with backslashes turned into slashes. R has a
    // two-character number before the folder, V uses just the number and gives no folder, and P
    // must be exactly the number. A letter may stand in the tens column: A counts as ten, so A3 is
    // 10 × 10 + 3 = 103. The number 00 is refused, as are folders that are absolute, name a drive,
    // or hold a "." or ".." step or a null character.
    const QList<TCase> Cases = {
        {u'E', QStringLiteral("Meetings\\Club Day"), true, 0, QStringLiteral("Meetings/Club Day")},
        {u'E', QStringLiteral("../../evil"), false, 0, {}},
        {u'E', QStringLiteral("/tmp/x"), false, 0, {}},
        {u'E', QStringLiteral("..\\..\\x"), false, 0, {}},
        {u'E', QStringLiteral("C:\\Meetings"), false, 0, {}},
        {u'E', QStringLiteral("a/./b"), false, 0, {}},
        {u'E', QStringLiteral("a") + QChar(0) + QStringLiteral("b"), false, 0, {}},
        {u'E', QString(), false, 0, {}},
        {u'R', QStringLiteral("05Meetings/Club"), true, 5, QStringLiteral("Meetings/Club")},
        {u'R', QStringLiteral("A3Club"), true, 103, QStringLiteral("Club")},
        {u'R', QStringLiteral("ZZClub"), false, 0, {}},
        {u'R', QStringLiteral("00Club"), false, 0, {}},
        {u'R', QStringLiteral("05../x"), false, 0, {}},
        {u'V', QStringLiteral("07Anything"), true, 7, {}},
        {u'V', QStringLiteral("x"), false, 0, {}},
        {u'P', QStringLiteral("01"), true, 1, {}},
        {u'P', QStringLiteral("1"), false, 0, {}},
        {u'P', QStringLiteral("../01"), false, 0, {}},
        {u'Q', QStringLiteral("01"), false, 0, {}},
    };
    for (const TCase& Case : Cases) {
        const TTransferTarget Target = CheckTransferTarget(Case.Kind, Case.Parameter);
        EXPECT_EQ(Target.Valid, Case.Valid) << QString(Case.Kind).toStdString() << " " << Case.Parameter.toStdString();
        // Number and folder are compared only for an accepted target; a refused one promises
        // nothing about them, so callers must look at Valid first.
        if (Case.Valid) {
            EXPECT_EQ(Target.Number, Case.Number);
            EXPECT_EQ(Target.Folder, Case.Folder);
        }
    }
}

} // namespace

TEST(MasterSlaveProtocol, AFileLargerThanAnyThatTravelsIsNotSent)
{
    const QStringList Day(20000, QString(100, QLatin1Char('p')));
    EXPECT_TRUE(TransferWithinBounds(Day, BuildDataRecords(Day)));
    // The lines' own characters come to about LargestTransferText, and the marks take them past
    // it, with 103 characters sent for each 100 of text.
    const QStringList TooLong(LargestTransferText / 100, QString(100, QLatin1Char('p')));
    EXPECT_FALSE(TransferWithinBounds(TooLong, BuildDataRecords(TooLong)));
    // These lines hold no text, but at 30 to a chunk, RecordLimit × 31 of them need more than
    // RecordLimit records. The number of records is thus bounded separately from the amount of
    // text.
    const QStringList Empty(RecordLimit * 31, QString());
    EXPECT_FALSE(TransferWithinBounds(Empty, BuildDataRecords(Empty)));
}

// ---- Sealed datagrams: sealing, checking, and which datagrams a PC acts on ----

namespace {

const QByteArray AuthKey = QByteArrayLiteral("0123-4567-89ab-cdef-club");

TEST(MasterSlaveAuth, ASealedDatagramOpensOnlyWithItsKeyAndUnchanged)
{
    const QByteArray Message = QByteArrayLiteral("Tarvex Start Slave Race");
    // After the message come the sender's link number, the link number it believes the other PC
    // has, the counter and the counter of the message answered. The four values differ so that two
    // swapped fields would show up below.
    const QByteArray Datagram = SealDatagram(AuthKey, Message, 0x1234, 0x5678, 9, 7);
    EXPECT_TRUE(Datagram.startsWith(Message));
    EXPECT_EQ(Datagram.size(), Message.size() + TagLength);
    const TOpenedDatagram Opened = OpenDatagram(AuthKey, Datagram);
    ASSERT_TRUE(Opened.Authentic);
    EXPECT_EQ(Opened.Message, Message);
    EXPECT_EQ(Opened.Sender, 0x1234u);
    EXPECT_EQ(Opened.Echo, 0x5678u);
    EXPECT_EQ(Opened.Counter, 9u);
    EXPECT_EQ(Opened.Answers, 7u);
    // Left out, the answered counter reads back as 0, meaning that nothing is answered. No real
    // message can be confused with that, since the replay window refuses counter 0.
    EXPECT_EQ(OpenDatagram(AuthKey, SealDatagram(AuthKey, Message, 0x1234, 0x5678, 10)).Answers, 0u);

    QByteArray OtherMessage = Datagram;
    OtherMessage[7] = 'X';
    QByteArray OtherCounter = Datagram;
    // The tag ends with the counter, the answered counter and the code, so stepping back over the
    // last two fields lands on the counter's final digit. It turns 9 into 8, and the next change
    // turns the answered 7 into 8; both remain well-formed and fail only because the code no
    // longer matches.
    OtherCounter[OtherCounter.size() - TagMacLength - TagHexField - 1] = '8';
    QByteArray OtherAnswer = Datagram;
    OtherAnswer[OtherAnswer.size() - TagMacLength - 1] = '8';
    QByteArray OtherMac = Datagram;
    OtherMac[OtherMac.size() - 1] = OtherMac.at(OtherMac.size() - 1) == '0' ? '1' : '0';
    const QList<std::pair<const char*, QByteArray>> Refused = {
        {"the message of an older version, without a tag", Message},
        {"a changed message", OtherMessage},
        {"a changed counter", OtherCounter},
        {"another message answered", OtherAnswer},
        {"a changed code", OtherMac},
        {"cut short", Datagram.left(Datagram.size() - 1)},
        {"empty", QByteArray()}};
    for (const auto& [Case, Bytes] : Refused)
        EXPECT_FALSE(OpenDatagram(AuthKey, Bytes).Authentic) << Case;
    EXPECT_FALSE(OpenDatagram(QByteArrayLiteral("another key of the same length!"), Datagram).Authentic);
    EXPECT_FALSE(OpenDatagram(QByteArray(), Datagram).Authentic);
}

TEST(MasterSlaveAuth, TheReplayWindowTakesEachCounterOnceAndNotTooLate)
{
    struct TStep {
        uint64_t Counter;
        bool Taken;
    };
    // Up to 63 behind the highest counter is still taken: after 100, 37 passes and 36 does not;
    // after 400, 337 passes and 336 does not. The 0 is refused while the highest is only 3, so it
    // fails for being 0 and not for its age.
    const QList<TStep> Steps = {{1, true},  {1, false}, {3, true},   {2, true},  {2, false}, {0, false},
                                {100, true}, {37, true}, {36, false}, {37, false}, {99, true}, {100, false},
                                {400, true}, {336, false}, {337, true}};
    TReplayWindow Window;
    for (const TStep& Step : Steps)
        EXPECT_EQ(Window.Take(Step.Counter), Step.Taken) << Step.Counter;
}

// Two PCs' guards passing datagrams by hand.
TEST(MasterSlaveAuth, OnlyFreshDatagramsOfTheCurrentLinkAreActedOn)
{
    using V = TLinkGuard::TVerdict;
    TLinkGuard Master(AuthKey, 0xA1);
    TLinkGuard Slave(AuthKey, 0xB1);

    // The master does not know the slave's nonce yet: the slave answers with its own.
    const QByteArray Early = Master.Seal(QByteArrayLiteral("Tarvex Request Handshake"));
    // The datagram is authentic but carries no link number of the slave's, so it could have been
    // recorded on an earlier link. The slave gives its caller no message to act on and asks for an
    // announcement instead.
    const TLinkGuard::TJudgement First = Slave.Judge(Early);
    EXPECT_EQ(First.Verdict, V::Announce);
    EXPECT_TRUE(First.Message.isEmpty());
    const TLinkGuard::TJudgement Told = Master.Judge(Slave.Announcement());
    EXPECT_EQ(Told.Verdict, V::Take);
    EXPECT_TRUE(Told.EchoLearnt);
    EXPECT_EQ(Master.Echo(), 0xB1u);

    const QByteArray Start = Master.Seal(QByteArrayLiteral("Tarvex Start Slave Race"));
    const TLinkGuard::TJudgement Taken = Slave.Judge(Start);
    EXPECT_EQ(Taken.Verdict, V::Take);
    EXPECT_EQ(Taken.Message, QByteArrayLiteral("Tarvex Start Slave Race"));
    const TLinkGuard::TJudgement Again = Slave.Judge(Start);
    EXPECT_EQ(Again.Verdict, V::Refuse) << "played again";
    // Known for a repeat of what was taken, so that it can be answered again without acting.
    EXPECT_TRUE(Again.Repeat);
    // Sender and counter are filled in even on a refusal, so the caller can find the answer it
    // gave the first time and send it again when that answer was lost.
    EXPECT_EQ(std::pair(Again.Sender, Again.Counter), std::pair(Taken.Sender, Taken.Counter));
    // The answer names the message it answers.
    const TLinkGuard::TJudgement Answer = Master.Judge(Slave.Seal(QByteArrayLiteral("Tarvex Start Slave Race ACK"), Taken.Counter));
    EXPECT_EQ(Answer.Verdict, V::Take);
    EXPECT_EQ(Answer.Answers, Taken.Counter);
    // This datagram has been seen before but was not taken, so it is no repeat, and there is no
    // earlier answer to send again.
    EXPECT_FALSE(Slave.Judge(Early).Repeat);
    EXPECT_EQ(Slave.Judge(Early).Verdict, V::Announce) << "made before the slave was known";
    EXPECT_EQ(Slave.Judge(Slave.Seal(QByteArrayLiteral("own"))).Verdict, V::Refuse);

    // The slave's link starts again: what the master made for the earlier one does nothing.
    TLinkGuard Restarted(AuthKey, 0xB2);
    EXPECT_EQ(Restarted.Judge(Start).Verdict, V::Announce);
    EXPECT_EQ(Master.Judge(Restarted.Announcement()).Verdict, V::Take);
    EXPECT_EQ(Restarted.Judge(Master.Seal(QByteArrayLiteral("J4"))).Verdict, V::Take);

    // The master's link starts again: once its new link is heard, its earlier one is over.
    const QByteArray OldMaster = Master.Seal(QByteArrayLiteral("Tarvex Cancel Slave Race"));
    TLinkGuard NewMaster(AuthKey, 0xA2);
    EXPECT_EQ(Restarted.Judge(NewMaster.Announcement()).Verdict, V::Announce);
    EXPECT_EQ(NewMaster.Judge(Restarted.Announcement()).Verdict, V::Take);
    EXPECT_EQ(Restarted.Judge(NewMaster.Seal(QByteArrayLiteral("J5"))).Verdict, V::Take);
    // This one carries the right link number of the slave and a counter not used before. It is
    // refused purely because its sender, 0xA1, was replaced when the datagram from 0xA2 was taken.
    EXPECT_EQ(Restarted.Judge(OldMaster).Verdict, V::Refuse);

    // A stranger without the key.
    TLinkGuard Stranger(QByteArrayLiteral("guessed-key-guessed-key"), 0xC1);
    EXPECT_EQ(Restarted.Judge(Stranger.Seal(QByteArrayLiteral("Tarvex Start Slave Race"))).Verdict, V::Refuse);
}

// A refusal carries its reason for the log, except for a PC's own broadcast heard back, which
// every datagram it sends would otherwise add to the log.
TEST(MasterSlaveAuth, OnlyTheOwnDatagramIsRefusedWithoutAReason)
{
    TLinkGuard Master(AuthKey, 0xA1);
    TLinkGuard Slave(AuthKey, 0xB1);
    Master.Judge(Slave.Announcement());
    const TLinkGuard::TJudgement Own = Slave.Judge(Slave.Seal(QByteArrayLiteral("own")));
    EXPECT_EQ(Own.Verdict, TLinkGuard::TVerdict::Refuse);
    EXPECT_TRUE(Own.Reason.isEmpty()) << Own.Reason.toStdString();

    const QByteArray Start = Master.Seal(QByteArrayLiteral("Tarvex Start Slave Race"));
    ASSERT_EQ(Slave.Judge(Start).Verdict, TLinkGuard::TVerdict::Take);
    TLinkGuard Stranger(QByteArrayLiteral("guessed-key-guessed-key"), 0xC1);
    // One datagram already taken, one sealed with another key and one without a seal: three
    // different grounds for refusal, and each must leave something in the log.
    for (const QByteArray& Refused : {Start, Stranger.Seal(QByteArrayLiteral("J1")), QByteArrayLiteral("J1")}) {
        const TLinkGuard::TJudgement Judged = Slave.Judge(Refused);
        EXPECT_EQ(Judged.Verdict, TLinkGuard::TVerdict::Refuse);
        EXPECT_FALSE(Judged.Reason.isEmpty());
    }
}

TEST(MasterSlaveAuth, AReorderedDatagramWithinTheWindowIsStillTaken)
{
    TLinkGuard Master(AuthKey, 0xA1);
    TLinkGuard Slave(AuthKey, 0xB1);
    Master.Judge(Slave.Announcement());
    QList<QByteArray> Sent;
    // The counters run from 1, so the last is ReplayWindow + 2 and the first lies ReplayWindow + 1
    // behind it. The first was not judged earlier, so its refusal at the end can only come from
    // its age.
    for (int i = 0; i < ReplayWindow + 2; ++i)
        Sent << Master.Seal(QByteArrayLiteral("J") + QByteArray::number(i));
    EXPECT_EQ(Slave.Judge(Sent[2]).Verdict, TLinkGuard::TVerdict::Take);
    EXPECT_EQ(Slave.Judge(Sent[1]).Verdict, TLinkGuard::TVerdict::Take);
    EXPECT_EQ(Slave.Judge(Sent.last()).Verdict, TLinkGuard::TVerdict::Take);
    EXPECT_EQ(Slave.Judge(Sent[0]).Verdict, TLinkGuard::TVerdict::Refuse) << "beyond the window";
}

class MasterSlaveKeyStore : public TTempAreaTest {};

TEST_F(MasterSlaveKeyStore, TheKeyIsKeptInTheOwnerOnlyStore)
{
    EXPECT_TRUE(StoredMasterSlaveKey().isEmpty());
    const QString Key = GenerateMasterSlaveKey();
    EXPECT_TRUE(MasterSlaveKeyProblem(Key).isEmpty());
    EXPECT_NE(Key, GenerateMasterSlaveKey());
    // Blanks around a key, as pasting may leave, are dropped before it is stored; otherwise the
    // two PCs would seal with different keys and refuse each other.
    StoreMasterSlaveKey(QStringLiteral("  ") + Key + QStringLiteral(" "));
    EXPECT_EQ(StoredMasterSlaveKey(), Key);
    EXPECT_EQ(ReadCredential(InstallationCredentialSet, MasterSlaveKeyField), Key);
    const QFileDevice::Permissions Mode = QFile::permissions(CredentialStoreFileName());
    EXPECT_TRUE(Mode & QFileDevice::ReadOwner);
    EXPECT_FALSE(Mode & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
    // Storing an empty key removes the stored one, after which the store reads as it did at the
    // start of the test.
    StoreMasterSlaveKey(QString());
    EXPECT_TRUE(StoredMasterSlaveKey().isEmpty());
    EXPECT_FALSE(MasterSlaveKeyProblem(QStringLiteral("short")).isEmpty());
}

// Every datagram is broadcast with its seal, so a key can be tried offline: one of little
// variety is refused with the reason, and what Generate makes always passes.
TEST(MasterSlaveKeys, KeysOfLittleVarietyAreRefusedWithTheReason)
{
    // Some rows pass one rule to reach the next: "abcdefghabcdefgh" and "password1password1" have
    // exactly 8 different characters, enough for the first rule, and fail for repeating a part.
    // "1234567890abcdef" still counts as a sequence although it steps from 9 to 0 and from 0 to a.
    const struct {
        const char* Key;
        const char* Reason;
    } Weak[] = {
        {"aaaaaaaaaaaaaaaa", "fewer than 8 different characters"},
        {"AAAAaaaaAAAAaaaaAAAA", "fewer than 8 different characters"},
        {"abababababababababab", "fewer than 8 different characters"},
        {"abcdefghabcdefgh", "one part repeated"},
        {"password1password1", "one part repeated"},
        {"abcdefghijklmnop", "run in sequence"},
        {"0123456789012345", "run in sequence"},
        {"ponmlkjihgfedcba", "run in sequence"},
        {"1234567890abcdef", "run in sequence"},
        {"short", "at least 16 characters"},
    };
    for (const auto& Case : Weak) {
        const QString Problem = MasterSlaveKeyProblem(QString::fromLatin1(Case.Key));
        EXPECT_TRUE(Problem.contains(QLatin1String(Case.Reason))) << Case.Key << ": " << qPrintable(Problem);
        EXPECT_FALSE(Problem.contains(QLatin1String(Case.Key))) << "the key itself is never shown";
        if (QByteArray(Case.Key) != "short") {
            EXPECT_TRUE(Problem.contains(QStringLiteral("Generate"))) << Case.Key;
        }
    }
    // Blanks and punctuation inside a key are allowed, and blanks around it do not count against
    // it.
    for (const char* Good : {"our club's own link key", "Tq7-mZ2p-Lr9x-Kw4v", "  9f3a-77c2-e01b-4d5e  "})
        EXPECT_TRUE(MasterSlaveKeyProblem(QString::fromLatin1(Good)).isEmpty()) << Good;
    // Generated keys differ from call to call, so a single good one would prove little; 200 make a
    // generator that sometimes breaks the rules likely to show.
    for (int Made = 0; Made < 200; ++Made) {
        const QString Key = GenerateMasterSlaveKey();
        EXPECT_TRUE(MasterSlaveKeyProblem(Key).isEmpty()) << qPrintable(Key);
    }
}

// A datagram with the key and a counter at its end used to leave the slave no higher counter to
// take: every later datagram of the master was refused until the master started its link again.
// The slave starts a new link number instead, and the master's next datagram counts afresh.
TEST(MasterSlaveAuth, ACounterAtItsEndStartsANewLinkNumber)
{
    using V = TLinkGuard::TVerdict;
    TLinkGuard Master(AuthKey, 0xA1);
    TLinkGuard Slave(AuthKey, 0xB1);
    Slave.Judge(Master.Announcement());
    ASSERT_EQ(Master.Judge(Slave.Announcement()).Verdict, V::Take);
    ASSERT_EQ(Slave.Judge(Master.Seal(QByteArrayLiteral("J1"))).Verdict, V::Take);

    // Both the largest 64-bit value and CounterEnd itself are tried, which fixes the limit as
    // inclusive.
    for (const uint64_t AtTheEnd : {~uint64_t(0), CounterEnd}) {
        const uint64_t OldNonce = Slave.OwnNonce();
        // Sealed by hand with the right key, the master's number and the slave's current one,
        // because a guard renumbers itself before it would send such a counter.
        const TLinkGuard::TJudgement Judged =
            Slave.Judge(SealDatagram(AuthKey, QByteArrayLiteral("J2"), 0xA1, OldNonce, AtTheEnd));
        EXPECT_EQ(Judged.Verdict, V::Announce) << "not taken";
        EXPECT_TRUE(Judged.Reason.contains(QStringLiteral("new link number"))) << Judged.Reason.toStdString();
        EXPECT_NE(Slave.OwnNonce(), OldNonce);
        // Made for the old number: the announcement tells the master, which is heard again.
        EXPECT_EQ(Slave.Judge(Master.Seal(QByteArrayLiteral("J3"))).Verdict, V::Announce);
        const TLinkGuard::TJudgement Told = Master.Judge(Slave.Announcement());
        EXPECT_EQ(Told.Verdict, V::Take);
        EXPECT_TRUE(Told.EchoLearnt);
        const TLinkGuard::TJudgement Next = Slave.Judge(Master.Seal(QByteArrayLiteral("J4")));
        EXPECT_EQ(Next.Verdict, V::Take);
        EXPECT_EQ(Next.Message, QByteArrayLiteral("J4"));
        // The slave's own datagrams of its old number, heard back, are still its own.
        EXPECT_TRUE(Slave.Judge(SealDatagram(AuthKey, QByteArrayLiteral("x"), OldNonce, 0xA1, 5)).Reason.isEmpty());
    }

    // A sender whose own counter reaches its end starts a new link number and counts from 1.
    const uint64_t MasterNonce = Master.OwnNonce();
    // Seal notices the end before using the counter, so the datagram already goes out under the
    // new number with counter 1.
    Master.SetNextCounterForTest(CounterEnd);
    const QByteArray Renumbered = Master.Seal(QByteArrayLiteral("J5"));
    const TOpenedDatagram Opened = OpenDatagram(AuthKey, Renumbered);
    ASSERT_TRUE(Opened.Authentic);
    EXPECT_NE(Opened.Sender, MasterNonce);
    EXPECT_EQ(Opened.Counter, 1u);
    // The slave takes the new sender at once, without an announcement between them, because the
    // datagram still names the slave's current link number. J6 then shows that counting goes on
    // normally from there.
    EXPECT_EQ(Slave.Judge(Renumbered).Verdict, V::Take);
    EXPECT_EQ(Slave.Judge(Master.Seal(QByteArrayLiteral("J6"))).Verdict, V::Take);
}

} // namespace
