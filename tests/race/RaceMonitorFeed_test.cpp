#include "race/RaceMonitorFeed.h"

#include "kit/tvClock.h"
#include "model/GlobalData.h"
#include "model/MainScreenView.h"
#include "model/Preferences.h"
#include "race/RaceState.h"

#include "RaceMonitorRecordLayout.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHostAddress>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <list>
#include <map>
#include <memory>

namespace {

constexpr int WaitMs = 10000;

// What the feed logged while a test listened.
QMutex LoggedLock;
QStringList Logged;
void KeepLog(const QString&, const QString& Text)
{
    QMutexLocker Lock(&LoggedLock);
    Logged << Text;
}
QStringList LoggedLines()
{
    QMutexLocker Lock(&LoggedLock);
    return Logged;
}

// Empty when Record keeps its tag's layout, else what is wrong.
QString CheckRecord(const QString& Record) { return RaceMonitorLayout::Problem(Record); }

// Takes the CR LF off a record as the program queues it.
QString Bare(const QString& Record)
{
    EXPECT_TRUE(Record.endsWith(QStringLiteral("\r\n"))) << Record.toStdString();
    return Record.chopped(2);
}

// Loopback address number n (from 127.0.0.10 on), standing for another machine on the network.
QString LoopbackHost(int n)
{
    return QStringLiteral("127.0.0.%1").arg(10 + n);
}

// A race monitor display on the network: a real socket on loopback.
class TFeedClient {
public:
    // From: the loopback address the display speaks from (each stands for another machine); To:
    // the feed's address it connects to.
    explicit TFeedClient(int Port, const QString& From = QString(), const QHostAddress& To = QHostAddress(QHostAddress::LocalHost))
    {
        if (!From.isEmpty()) {
            EXPECT_TRUE(FSocket.bind(QHostAddress(From), 0));
        }
        FSocket.connectToHost(To, quint16(Port));
        EXPECT_TRUE(FSocket.waitForConnected(WaitMs));
    }
    // Waits until Count records have come; all received so far, in order. On the wire every
    // record is followed by an empty line.
    QStringList Records(int Count)
    {
        (void)QTest::qWaitFor([&] { return Split().size() >= Count; }, WaitMs);
        return Split();
    }
    QTcpSocket& Socket() { return FSocket; }

private:
    QStringList Split()
    {
        FReceived += FSocket.readAll();
        for (qsizetype End; (End = FReceived.indexOf("\r\n\r\n", FFrom)) >= 0; FFrom = End + 4) {
            const QString Record = QString::fromUtf8(FReceived.mid(FFrom, End - FFrom));
            EXPECT_FALSE(Record.contains(QLatin1Char('\r')) || Record.contains(QLatin1Char('\n')));
            FRecords << Record;
        }
        return FRecords;
    }

    QTcpSocket FSocket;
    QByteArray FReceived;
    qsizetype FFrom = 0;
    QStringList FRecords;
};

// Records the panel's texts as the main window would show them.
class TPanelView : public TMainScreenView {
public:
    void ShowNextRace(const TNextRaceDetails&) override {}
    void SetNextRaceGridHeadings(const TGridHeadings&) override {}
    void ShowNextRaceGrid(const TNextRaceGridDisplay&) override {}
    void ShowMarshals(const TMarshalsDisplay&) override {}
    void ShowCountdown(const QString&) override {}
    void ShowMemoryUsage(const TMemoryDisplay&) override {}
    void ShowRaceMonitorPanel(const QString& Text) override { Texts << Text; }
    QStringList Texts;
};

class RaceMonitorFeedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateGlobalData();
        {
            QMutexLocker Lock(&LoggedLock);
            Logged.clear();
        }
    }
    void TearDown() override
    {
        RaceMonitorShutdown();
        FreeGlobalData();
    }
    int StartFeed()
    {
        EXPECT_TRUE(RaceMonitorSetup(0));
        return RaceMonitorListeningPort();
    }
    // Two race rows, three named drivers.
    void TwoRowMeeting()
    {
        LivePreferences->MaximumCarsInRace = 4;
        RaceData->Name.SetValue(1, QStringLiteral("Buggy 2WD"));
        RaceData->Name.SetValue(2, QStringLiteral("Truck"));
        RaceEntries->Name.SetValue(1, 1, QStringLiteral("Alice Brown"));
        RaceEntries->AMBrc.SetValue(1, 1, int32_t(1234567));
        RaceEntries->Specs.SetValue(1, 1, QStringLiteral("Losi 22"));
        RaceEntries->Name.SetValue(1, 3, QStringLiteral("Bob Carter"));
        RaceEntries->Name.SetValue(2, 2, QStringLiteral("Jürgen Groß"));
        RaceEntries->Name.SetValue(2, 4, QStringLiteral("   "));
        MeetingDescription = QStringLiteral("Club Day");
    }
    bool WaitForClients(int Count)
    {
        return QTest::qWaitFor([Count] { return RaceMonitorClientCount() == Count; }, WaitMs);
    }
    // Waits until every client's thread has finished two more passes than now: the first may
    // have begun before the call, the second began after it.
    bool WaitForEveryClientPass()
    {
        const QList<int64_t> Before = RaceMonitorClientPasses();
        return QTest::qWaitFor([&Before] {
            const QList<int64_t> Now = RaceMonitorClientPasses();
            if (Now.size() != Before.size())
                return false;
            for (qsizetype i = 0; i < Now.size(); ++i)
                if (Now[i] < Before[i] + 2)
                    return false;
            return true;
        }, WaitMs);
    }

    const TScopedSeam<TLogRoutine> Log{RaceMonitorLog, KeepLog};
    const TScopedTestClock Clock{QDateTime(QDate(2025, 12, 13), QTime(14, 5, 9, 42))};
};

TEST(RaceMonitorRecords, NamesSplitAtTheLastBlankAndAreCut)
{
    struct {
        const char* Name;
        const char* First;
        const char* Last;
    } const Cases[] = {
        {"AAAA BBBBBBB CCC", "AAAA BBBB", "CCC"},
        {"Alice Brown", "Alice", "Brown"},
        {"Cher", "Cher", "Cher"},
        {"Maximilianus", "Maximilia", "Maximilianus"},
        {"Jo Abcdefghijklmnopqrstuvwxyz0123456789", "Jo", "Abcdefghijklmnopqrstuvwxyz0123"},
        {"", "", ""},
    };
    for (const auto& Case : Cases) {
        QString First, Last;
        RaceMonitorSplitName(QString::fromUtf8(Case.Name), First, Last);
        EXPECT_EQ(First, QString::fromUtf8(Case.First)) << Case.Name;
        EXPECT_EQ(Last, QString::fromUtf8(Case.Last)) << Case.Name;
    }
}

TEST(RaceMonitorRecords, TimesAreTimesOfDayThatWrapAtMidnight)
{
    struct {
        int64_t Ms;
        bool Zzz;
        const char* Text;
    } const Cases[] = {
        {83 * 60000 + 2500, true, "01:23:02.500"},
        {25LL * 3600000, true, "01:00:00.000"},
        {3599000, false, "00:59:59"},
        {3599999, false, "00:59:59"},
        {0, true, "00:00:00.000"},
        {86399999, true, "23:59:59.999"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(RaceMonitorTimeText(Case.Ms, Case.Zzz), QLatin1String(Case.Text)) << Case.Ms;
}

TEST(RaceMonitorRecords, EachTagKeepsItsLayout)
{
    const QLocale Previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const struct {
        QString Record;
        const char* Expected;
    } Cases[] = {
        {RaceMonitorInitRecord(QDateTime(QDate(2025, 12, 13), QTime(9, 8, 7, 6))), "$I,\"09:08:07.006\",\"13 Dec 25\""},
        {RaceMonitorHeartbeatRecord(9999, 0, 14 * 3600 + 5 * 60 + 9, " ", 3599000),
         "$F,9999,\"00:00:00\",\"14:05:09\",\"00:59:59\",\" \""},
        {RaceMonitorHeartbeatRecord(3, 75, 0, "Green", 25 * 3600000 + 1500),
         "$F,3,\"00:01:15\",\"00:00:00\",\"01:00:01\",\"Green\""},
        {RaceMonitorCompetitorRecord("2", 1234567, 1, "AAAA BBBBBBB CCC", ""),
         "$A,,\"2\",1234567,\"AAAA BBBB\",\"CCC\",\"\",1"},
        {RaceMonitorCompetitorExtRecord("2", 2, QString(60, QLatin1Char('s')), "Bob Carter", ""),
         "$COMP,\"\",\"2\",2,\"Bob\",\"Carter\",\"\",\"ssssssssssssssssssssssssssssssssssssssssssssssssss\""},
        {RaceMonitorRunRecord(1, QString(45, QLatin1Char('d'))), "$R,1,\"dddddddddddddddddddddddddddddddddddddddd\""},
        {RaceMonitorClassRecord(2, "Buggy 2WD"), "$C,2,\"Buggy 2WD\""},
        {RaceMonitorRaceInfoRecord(1, "ABCDEFGHIJ", 12, 83 * 60000 + 2500), "$G,1,\"ABCDEFGH\",12,\"01:23:02.500\""},
        {RaceMonitorBestLapRecord(3, "Red", 7, 12345), "$H,3,\"Red\",7,\"00:00:12.345\""},
        // No lap yet, no best lap: still a time, zero.
        {RaceMonitorRaceInfoRecord(2, "Red", 0, -1), "$G,2,\"Red\",0,\"00:00:00.000\""},
        {RaceMonitorBestLapRecord(2, "Red", 0, 999999), "$H,2,\"Red\",0,\"00:00:00.000\""},
        {RaceMonitorBestLapRecord(4, "Red", 0, -1), "$H,4,\"Red\",0,\"00:00:00.000\""},
        {RaceMonitorPassingRecord("Blue", 12345, 3 * 3600000LL * 9), "$J,\"Blue\",\"00:00:12.345\",\"03:00:00.000\""},
    };
    QLocale::setDefault(Previous);
    for (const auto& Case : Cases) {
        EXPECT_EQ(Bare(Case.Record), QString::fromUtf8(Case.Expected));
        EXPECT_EQ(CheckRecord(Bare(Case.Record)), QString());
    }
}

TEST(RaceMonitorRecords, TextsFromOutsideCannotMoveFieldsOrStartRecords)
{
    const QString Name = QStringLiteral("Smith, \"Jo\"\r\n$A,,\"9\" X,Y");
    const QString Flag = QStringLiteral("a,b\"c\nd");
    const QStringList Records = {
        RaceMonitorCompetitorRecord("1", 5, 1, Name, Name),
        RaceMonitorCompetitorExtRecord("1", 1, Name, Name, Name),
        RaceMonitorClassRecord(1, Name),
        RaceMonitorRunRecord(1, Name),
        RaceMonitorRaceInfoRecord(1, Flag, 1, 1),
        RaceMonitorBestLapRecord(1, Flag, 1, 1),
        RaceMonitorPassingRecord(Flag, 1, 1),
        RaceMonitorHeartbeatRecord(1, 1, 1, Flag, 1),
    };
    for (const QString& Record : Records) {
        const QString Line = Bare(Record);
        EXPECT_FALSE(Line.contains(QLatin1Char('\r')) || Line.contains(QLatin1Char('\n'))) << Line.toStdString();
        EXPECT_EQ(CheckRecord(Line), QString());
    }
    EXPECT_EQ(Bare(RaceMonitorCompetitorRecord("1", 5, 1, Name, "")), "$A,,\"1\",5,\"Smith   J\",\"X Y\",\"\",1");
}

TEST_F(RaceMonitorFeedTest, WhileOffNothingIsQueued)
{
    RaceMonitorLogSending = false;
    RaceMonitorSendClass(1, QStringLiteral("Buggy"));
    RaceMonitorSendAll();
    EXPECT_EQ(RaceMonitorWritePosition(), 0);
    EXPECT_EQ(LoggedLines(), QStringList({"Not set up yet"}));

    RaceMonitorLogSending = true;
    StartFeed();
    RaceMonitorSendRun(1, QStringLiteral("Club Day"));
    RaceMonitorLogSending = false;
    EXPECT_TRUE(LoggedLines().contains("AddToAccessDataBuffer, 0, $R,1,\"Club Day\"\r\n"));
    EXPECT_EQ(RaceMonitorWritePosition(), 1);
}

TEST_F(RaceMonitorFeedTest, TheRingWrapsAfterSlot999AndALappedReaderGoesOn)
{
    StartFeed();
    TPanelView View;
    const TScopedSeam<TMainScreenView*> Shown(MainScreenView, &View);
    TRaceMonitorReader Reader;
    for (int i = 1; i <= 999; ++i)
        AddToAccessDataBuffer(QString::number(i));
    EXPECT_EQ(RaceMonitorWritePosition(), 999);
    EXPECT_EQ(View.Texts.last(), "0,999");
    AddToAccessDataBuffer(QStringLiteral("1000"));
    EXPECT_EQ(RaceMonitorWritePosition(), 1);
    EXPECT_EQ(View.Texts.last(), "0,1");  // the reader is a whole ring behind

    int64_t Missed = 0;
    const QStringList Taken = Reader.Take(&Missed);
    EXPECT_EQ(Missed, 1);
    ASSERT_EQ(Taken.size(), 999);
    EXPECT_EQ(Taken.first(), "2");
    EXPECT_EQ(Taken.last(), "1000");
    EXPECT_EQ(Reader.ReadPosition(), 1);
    AddToAccessDataBuffer(QStringLiteral("1001"));
    EXPECT_EQ(Reader.Take(&Missed), QStringList({"1001"}));
    EXPECT_EQ(Missed, 0);
}

TEST_F(RaceMonitorFeedTest, OnePassWritesEverythingPendingAsLines)
{
    StartFeed();
    AddToAccessDataBuffer(QStringLiteral("before\r\n"));
    TRaceMonitorReader Reader;  // starts at the write position
    for (int i = 1; i <= 100; ++i)
        RaceMonitorSendClass(i, QStringLiteral("Class"));
    QBuffer Out;
    Out.open(QIODevice::WriteOnly);
    EXPECT_EQ(RaceMonitorWritePending(Reader, Out), 100);
    const QByteArray Written = Out.data();
    EXPECT_EQ(Written.count("\r\n\r\n"), 100);
    EXPECT_TRUE(Written.startsWith("$C,1,\"Class\"\r\n\r\n$C,2,"));
    EXPECT_EQ(RaceMonitorWritePending(Reader, Out), 0);
}

TEST_F(RaceMonitorFeedTest, AClientGetsTheFullPictureOnConnectingInOrder)
{
    TwoRowMeeting();
    const QLocale Previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const int Port = StartFeed();
    TFeedClient Client(Port);
    const QStringList Records = Client.Records(9);
    RaceMonitorSendInit();
    const QStringList WithInit = Client.Records(10);
    QLocale::setDefault(Previous);
    EXPECT_EQ(Records, QStringList({
                           "$A,,\"1\",1234567,\"Alice\",\"Brown\",\"\",1",
                           "$COMP,\"\",\"1\",1,\"Alice\",\"Brown\",\"\",\"Losi 22\"",
                           "$A,,\"3\",0,\"Bob\",\"Carter\",\"\",1",
                           "$COMP,\"\",\"3\",3,\"Bob\",\"Carter\",\"\",\"\"",
                           "$C,1,\"Buggy 2WD\"",
                           "$A,,\"2\",0,\"Jürgen\",\"Groß\",\"\",2",
                           "$COMP,\"\",\"2\",2,\"Jürgen\",\"Groß\",\"\",\"\"",
                           "$C,2,\"Truck\"",
                           "$R,1,\"Club Day\"",
                       }));
    ASSERT_EQ(WithInit.size(), 10);
    EXPECT_EQ(WithInit.last(), "$I,\"14:05:09.042\",\"13 Dec 25\"");
    for (const QString& Record : WithInit)
        EXPECT_EQ(CheckRecord(Record), QString());
    EXPECT_EQ(RaceMonitorWritePosition(), 1);  // the picture went to the new client alone
}

TEST_F(RaceMonitorFeedTest, ThePictureOfARunningRaceHasEveryPosition)
{
    TwoRowMeeting();
    CurrentRunRace->Drivers[0]->Name.SetValue(1, QStringLiteral("Alice Brown"));
    CurrentRunRace->Drivers[0]->Name.SetValue(2, QStringLiteral("Bob Carter"));
    CurrentRunRace->Drivers[0]->RacePosition.SetValue(1, int32_t(2));
    CurrentRunRace->Drivers[0]->RacePosition.SetValue(2, int32_t(1));
    CurrentRunRace->Drivers[0]->LapsDone.SetValue(1, int32_t(4));
    CurrentRunRace->Drivers[0]->LapsDone.SetValue(2, int32_t(5));
    CurrentRunRace->Drivers[0]->BestLapNo.SetValue(2, int32_t(3));
    CurrentRunRace->Drivers[0]->BestLap.SetValue(2, int32_t(12345));
    CurrentRunRace->Drivers[0]->RaceTimes.SetValue(1, 4, int32_t(58000));
    CurrentRunRace->Drivers[0]->RaceTimes.SetValue(2, 5, int32_t(60500));
    CurrentRunRace->RaceElap = 61000;
    LivePreferences->CarFlag.SetValue(1, QStringLiteral("Red"));
    LivePreferences->CarFlag.SetValue(2, QStringLiteral("Blue"));

    RaceRunningState = RUNNING_RACE;
    QStringList Picture = RaceMonitorFullPicture();
    // Each car's total is the race time of its last lap.
    EXPECT_EQ(Picture.mid(9), QStringList({RaceMonitorRaceInfoRecord(1, "Blue", 5, 60500),
                                           RaceMonitorRaceInfoRecord(2, "Red", 4, 58000)}));
    RaceRunningState = RUNNING_CONTROLLED_PRACTICE;
    Picture = RaceMonitorFullPicture();
    EXPECT_EQ(Picture.mid(9).value(0), RaceMonitorBestLapRecord(1, "Blue", 3, 12345));
    RaceRunningState = RUNNING_OPEN_PRACTICE;
    EXPECT_EQ(RaceMonitorFullPicture().size(), 9);
    RaceRunningState = RUNNING_NOTHING;
}

TEST_F(RaceMonitorFeedTest, TwoClientsBothReceiveEveryRecordOfALap)
{
    const int Port = StartFeed();
    TFeedClient First(Port), Second(Port);
    EXPECT_EQ(First.Records(1), QStringList({"$R,1,\"\""}));
    EXPECT_EQ(Second.Records(1), QStringList({"$R,1,\"\""}));
    ASSERT_TRUE(WaitForClients(2));
    // A lap of three cars: 2 x 3 + 1 records.
    for (int p = 1; p <= 3; ++p)
        RaceMonitorSendRaceInfo(p, QStringLiteral("F%1").arg(p), 4, 60000 + p);
    for (int p = 1; p <= 3; ++p)
        RaceMonitorSendBestLap(p, QStringLiteral("F%1").arg(p), 2, 15000 + p);
    RaceMonitorSendPassing(QStringLiteral("F2"), 15002, 60002);
    const QStringList A = First.Records(8), B = Second.Records(8);
    ASSERT_EQ(A.size(), 8);
    EXPECT_EQ(A, B);
    EXPECT_EQ(A.last(), "$J,\"F2\",\"00:00:15.002\",\"00:01:00.002\"");
}

TEST_F(RaceMonitorFeedTest, AStrangeClientCannotHoldUpTheOthers)
{
    const int Port = StartFeed();
    TFeedClient Good(Port), Garbage(Port);
    // One that never reads, with the smallest buffer the system grants.
    const int Silent = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(Silent, 0);
    const int Small = 1024;
    ::setsockopt(Silent, SOL_SOCKET, SO_RCVBUF, &Small, sizeof Small);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(quint16(Port));
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(Silent, reinterpret_cast<sockaddr*>(&Address), sizeof Address), 0);
    ASSERT_TRUE(WaitForClients(3));

    const QString Big = QString(2000, QLatin1Char('x')) + QStringLiteral("\r\n");
    int Sent = 0;
    const int Picture = 1;
    for (int Batch = 0; Batch < 40 && RaceMonitorClientCount() == 3; ++Batch) {
        Garbage.Socket().write("$A,,\"1\",\"garbage\r\n\xff\xfe\r\n");
        for (int i = 0; i < 300; ++i, ++Sent)
            AddToAccessDataBuffer(Big);
        // Both displays that read take each batch whole before the next: one whose socket this
        // thread only reads now and then would fall a megabyte behind on a loaded machine and
        // rightly count as not reading.
        ASSERT_EQ(Good.Records(Picture + Sent).size(), Picture + Sent);
        ASSERT_EQ(Garbage.Records(Picture + Sent).size(), Picture + Sent);
    }
    EXPECT_TRUE(WaitForClients(2));
    EXPECT_TRUE(LoggedLines().filter("dropped, not reading").size() == 1);
    AddToAccessDataBuffer(QStringLiteral("after\r\n"));
    EXPECT_EQ(Good.Records(Picture + Sent + 1).last(), "after");
    EXPECT_EQ(Garbage.Records(Picture + Sent + 1).last(), "after");
    ::close(Silent);
}

TEST_F(RaceMonitorFeedTest, TheSeventeenthClientIsRefused)
{
    const int Port = StartFeed();
    std::list<TFeedClient> Clients;
    for (int i = 0; i < RaceMonitorMaxClients; ++i)
        Clients.emplace_back(Port, LoopbackHost(i / RaceMonitorMaxClientsPerHost));
    ASSERT_TRUE(WaitForClients(RaceMonitorMaxClients));
    TFeedClient Late(Port, LoopbackHost(RaceMonitorMaxClients));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Late.Socket().state() == QAbstractSocket::UnconnectedState; }, WaitMs));
    EXPECT_EQ(RaceMonitorClientCount(), RaceMonitorMaxClients);
    EXPECT_EQ(LoggedLines().filter("Client refused").size(), 1);

    // One leaving makes room again.
    Clients.front().Socket().disconnectFromHost();
    ASSERT_TRUE(WaitForClients(RaceMonitorMaxClients - 1));
    TFeedClient Next(Port, LoopbackHost(RaceMonitorMaxClients));
    EXPECT_EQ(Next.Records(1).size(), 1);
}

// One machine takes at most its share of the places; others still get in, and a machine that
// keeps trying is logged once until it gets a place again.
TEST_F(RaceMonitorFeedTest, OneHostTakesAtMostItsShare)
{
    const int Port = StartFeed();
    std::list<TFeedClient> Clients;
    for (int i = 0; i < RaceMonitorMaxClientsPerHost; ++i)
        Clients.emplace_back(Port, LoopbackHost(1));
    ASSERT_TRUE(WaitForClients(RaceMonitorMaxClientsPerHost));
    for (int Attempt = 0; Attempt < 5; ++Attempt) {
        TFeedClient Extra(Port, LoopbackHost(1));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Extra.Socket().state() == QAbstractSocket::UnconnectedState; }, WaitMs));
    }
    EXPECT_EQ(RaceMonitorClientCount(), RaceMonitorMaxClientsPerHost);
    EXPECT_EQ(LoggedLines().filter("Client refused").size(), 1);
    TFeedClient Other(Port, LoopbackHost(2));
    EXPECT_EQ(Other.Records(1).size(), 1);
    EXPECT_TRUE(WaitForClients(RaceMonitorMaxClientsPerHost + 1));

    Clients.front().Socket().disconnectFromHost();
    ASSERT_TRUE(WaitForClients(RaceMonitorMaxClientsPerHost));
    TFeedClient Back(Port, LoopbackHost(1));
    EXPECT_EQ(Back.Records(1).size(), 1);
    TFeedClient Refused(Port, LoopbackHost(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Refused.Socket().state() == QAbstractSocket::UnconnectedState; }, WaitMs));
    EXPECT_EQ(LoggedLines().filter("Client refused").size(), 2);
}

// This machine speaking IPv4 and IPv6 in turn is still one machine: its IPv6 loopback shares the
// places of its IPv4 one.
TEST_F(RaceMonitorFeedTest, OneMachineOverIPv4AndIPv6TakesOneShare)
{
    const int Port = StartFeed();
    std::list<TFeedClient> Clients;
    for (int i = 0; i < RaceMonitorMaxClientsPerHost; ++i)
        Clients.emplace_back(Port, QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(WaitForClients(RaceMonitorMaxClientsPerHost));
    TFeedClient OverIPv6(Port, QStringLiteral("::1"), QHostAddress(QHostAddress::LocalHostIPv6));
    EXPECT_TRUE(QTest::qWaitFor([&] { return OverIPv6.Socket().state() == QAbstractSocket::UnconnectedState; }, WaitMs));
    EXPECT_EQ(RaceMonitorClientCount(), RaceMonitorMaxClientsPerHost);

    // Once the IPv4 places are given up, IPv6 gets in.
    Clients.clear();
    ASSERT_TRUE(WaitForClients(0));
    TFeedClient Back(Port, QStringLiteral("::1"), QHostAddress(QHostAddress::LocalHostIPv6));
    EXPECT_EQ(Back.Records(1).size(), 1);
}

// Connections that send nothing and take nothing fill every place; once they were idle for the
// idle time they are dropped and a display gets in.
TEST_F(RaceMonitorFeedTest, IdleClientsAreDroppedAndTheirPlacesFreed)
{
    const int Port = StartFeed();
    std::list<QTcpSocket> Idle;
    for (int i = 0; i < RaceMonitorMaxClients; ++i) {
        QTcpSocket& Socket = Idle.emplace_back();
        ASSERT_TRUE(Socket.bind(QHostAddress(LoopbackHost(i / RaceMonitorMaxClientsPerHost)), 0));
        Socket.connectToHost(QHostAddress::LocalHost, quint16(Port));
        ASSERT_TRUE(Socket.waitForConnected(WaitMs));
    }
    ASSERT_TRUE(WaitForClients(RaceMonitorMaxClients));
    for (int Attempt = 0; Attempt < 20; ++Attempt) {
        TFeedClient Display(Port, LoopbackHost(RaceMonitorMaxClients));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Display.Socket().state() == QAbstractSocket::UnconnectedState; }, WaitMs));
    }
    EXPECT_EQ(LoggedLines().filter("Client refused").size(), 1);

    AdvanceClockForTest(RaceMonitorIdleMs / 2);
    EXPECT_EQ(RaceMonitorClientCount(), RaceMonitorMaxClients);
    AdvanceClockForTest(RaceMonitorIdleMs / 2);
    EXPECT_TRUE(WaitForClients(0));
    EXPECT_EQ(LoggedLines().filter("dropped, idle").size(), RaceMonitorMaxClients);
    TFeedClient Display(Port, LoopbackHost(RaceMonitorMaxClients));
    EXPECT_EQ(Display.Records(1).size(), 1);
    RaceMonitorSendClass(1, QStringLiteral("Buggy"));
    EXPECT_EQ(Display.Records(2).size(), 2);
}

TEST_F(RaceMonitorFeedTest, AfterShutdownTheSamePortCanBeSetUpAgain)
{
    const int Port = StartFeed();
    EXPECT_TRUE(RaceMonitorHostAddress.isEmpty() || !QHostAddress(RaceMonitorHostAddress).isNull());
    TFeedClient Client(Port);
    EXPECT_EQ(Client.Records(1).size(), 1);
    ASSERT_TRUE(WaitForClients(1));
    RaceMonitorShutdown();
    EXPECT_FALSE(RaceMonitorIsSetUp());
    EXPECT_EQ(RaceMonitorClientCount(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Client.Socket().state() == QAbstractSocket::UnconnectedState; }, WaitMs));
    RaceMonitorSendClass(1, QStringLiteral("Buggy"));
    EXPECT_EQ(LoggedLines().last(), "Not set up yet");

    ASSERT_TRUE(RaceMonitorSetup(Port));
    EXPECT_EQ(RaceMonitorListeningPort(), Port);
    TFeedClient Again(Port);
    EXPECT_EQ(Again.Records(1), QStringList({"$R,1,\"\""}));
}

// A connection that never reads, with the smallest buffer the system grants, from From.
int ConnectNeverReading(int Port, const QString& From)
{
    const int Socket = ::socket(AF_INET, SOCK_STREAM, 0);
    const int Small = 1024;
    ::setsockopt(Socket, SOL_SOCKET, SO_RCVBUF, &Small, sizeof Small);
    sockaddr_in Local{};
    Local.sin_family = AF_INET;
    Local.sin_addr.s_addr = htonl(QHostAddress(From).toIPv4Address());
    EXPECT_EQ(::bind(Socket, reinterpret_cast<sockaddr*>(&Local), sizeof Local), 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(quint16(Port));
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address), 0);
    return Socket;
}

// Clients that never read used to count as taking data: the system took each heartbeat off the
// program's hands. Now what they have not taken is watched, and when it stops draining for the
// idle time they go; a display that reads stays, and a new one gets a place.
TEST_F(RaceMonitorFeedTest, ClientsThatNeverReadAreDroppedAndADisplayGetsAPlace)
{
    const int Port = StartFeed();
    std::list<int> NeverReading;
    for (int i = 0; i < RaceMonitorMaxClients - 1; ++i)
        NeverReading.push_back(ConnectNeverReading(Port, LoopbackHost(i / RaceMonitorMaxClientsPerHost)));
    TFeedClient Reading(Port, LoopbackHost(4));
    ASSERT_TRUE(WaitForClients(RaceMonitorMaxClients));
    {
        TFeedClient Refused(Port, LoopbackHost(5));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Refused.Socket().state() == QAbstractSocket::UnconnectedState; }, WaitMs));
    }

    // A race's worth of records: more than a client that does not read can hold.
    const QString Lap = QStringLiteral("$J,\"1\",\"") + QString(1000, QLatin1Char('0')) + QStringLiteral("\"\r\n");
    constexpr int Laps = 100;
    for (int i = 0; i < Laps; ++i)
        AddToAccessDataBuffer(Lap);
    ASSERT_EQ(Reading.Records(1 + Laps).size(), 1 + Laps);
    // Every client's thread has sent what it could: each buffer that is not read holds more than
    // the picture. Then one more pass of the threads, before the clock moves.
    const auto Held = [](int Socket) {
        int Bytes = 0;
        return ::ioctl(Socket, FIONREAD, &Bytes) == 0 ? Bytes : 0;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::all_of(NeverReading.begin(), NeverReading.end(), [&](int Socket) { return Held(Socket) > 1000; });
    }, WaitMs));
    ASSERT_TRUE(WaitForEveryClientPass());
    AdvanceClockForTest(RaceMonitorIdleMs / 2);
    RaceMonitorSendHeartbeat(9999, 0, 50400, QStringLiteral(" "), 3599000);
    ASSERT_EQ(Reading.Records(2 + Laps).size(), 2 + Laps);
    // The reading client's thread sees its heartbeat taken.
    ASSERT_TRUE(WaitForEveryClientPass());
    EXPECT_EQ(RaceMonitorClientCount(), RaceMonitorMaxClients);

    AdvanceClockForTest(RaceMonitorIdleMs / 2 + 1000);
    EXPECT_TRUE(WaitForClients(1)) << RaceMonitorClientCount();
    EXPECT_EQ(LoggedLines().filter("dropped, its data not taken").size(), RaceMonitorMaxClients - 1);
    TFeedClient Display(Port, LoopbackHost(5));
    EXPECT_EQ(Display.Records(1).size(), 1);
    RaceMonitorSendClass(1, QStringLiteral("Buggy"));
    EXPECT_EQ(Display.Records(2).size(), 2);
    EXPECT_EQ(Reading.Records(3 + Laps).size(), 3 + Laps);
    for (const int Socket : NeverReading)
        ::close(Socket);
}

// One machine that connects and leaves over and over: it gets in at the connection rate, and
// its refusals take one log line, not one each.
TEST_F(RaceMonitorFeedTest, ConnectionChurnFromOneHostIsTakenAtABoundedRate)
{
    const int Port = StartFeed();
    const QStringList Before = LoggedLines();
    const int64_t HandledBefore = RaceMonitorConnectionsHandled();
    const QString Churner = LoopbackHost(30);
    constexpr int Attempts = 300;
    for (int i = 0; i < Attempts; ++i) {
        const int Socket = ConnectNeverReading(Port, Churner);
        ::close(Socket);
        QCoreApplication::processEvents();
    }
    // Every attempt taken or refused (the refusals' lines come as the server gets to them), and
    // every thread of one taken gone.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return RaceMonitorConnectionsHandled() - HandledBefore >= Attempts && RaceMonitorClientCount() == 0;
    }, WaitMs));
    const QStringList During = LoggedLines().mid(Before.size());
    EXPECT_LE(During.filter("Client connected").size(), RaceMonitorConnectBurst);
    EXPECT_GE(During.filter("Client connected").size(), 1);
    // A run of refusals takes one line until the host gets in again.
    EXPECT_GE(During.filter("Client refused").size(), 1);
    EXPECT_LE(During.filter("Client refused").size(), During.filter("Client connected").size())
        << qPrintable(During.join(QLatin1Char('\n')));
    EXPECT_LE(During.size(), 3 * RaceMonitorConnectBurst + 1) << qPrintable(During.join(QLatin1Char('\n')));

    // Its turn comes again with time; other machines were never held up.
    TFeedClient Other(Port, LoopbackHost(31));
    EXPECT_EQ(Other.Records(1).size(), 1);
    AdvanceClockForTest(RaceMonitorConnectSpacingMs);
    TFeedClient Again(Port, Churner);
    EXPECT_EQ(Again.Records(1).size(), 1);
}

}  // namespace
