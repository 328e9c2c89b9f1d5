// The race monitor feed of a whole race as a display on the network reads it: a real client on
// loopback connected before the start, a race timed by a network decoder on loopback, the
// finish; every record the display gets is read against the record table.
#include "decoder/DecoderLink.h"
#include "decoder/PassingBuffer.h"
#include "kit/tvClock.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "race/RaceMonitorFeed.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"
#include "support/TestSupport.h"

#include "LoopbackDecoderRace.h"
#include "RaceMonitorRecordLayout.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr uint64_t FeedDecoderClock = 1'620'000'000'000'000;
constexpr int32_t FeedDecoderNumber = 1002;
constexpr int32_t FeedFirstTransponder = 7300000;
constexpr int FeedCars = 6;
constexpr int FeedTickMs = 50;
constexpr int FeedWaitMs = 30000;

// A display: reads records as they come; on the wire each is followed by an empty line.
class TRaceFeedDisplay {
public:
    explicit TRaceFeedDisplay(int Port)
    {
        FSocket.connectToHost(QHostAddress(QHostAddress::LocalHost), quint16(Port));
        EXPECT_TRUE(FSocket.waitForConnected(FeedWaitMs));
    }
    const QStringList& Records()
    {
        FReceived += FSocket.readAll();
        for (qsizetype End; (End = FReceived.indexOf("\r\n\r\n", FFrom)) >= 0; FFrom = End + 4)
            FRecords << QString::fromUtf8(FReceived.mid(FFrom, End - FFrom));
        return FRecords;
    }

private:
    QTcpSocket FSocket;
    QByteArray FReceived;
    qsizetype FFrom = 0;
    QStringList FRecords;
};

class RaceMonitorFeedRaceTest : public TLoopbackDecoderRaceTest {
protected:
    void SetUp() override
    {
        TLoopbackDecoderRaceTest::SetUp();
        RaceData->Name.SetValue(1, QStringLiteral("Buggy 2WD"));
        const QStringList Names = {QStringLiteral("Alice Brown"), QStringLiteral("Bob Carter"),  QStringLiteral("Cleo"),
                                   QStringLiteral("Dan de Vries"), QStringLiteral("Eve Long-Surname-That-Runs-On-And-On"),
                                   QStringLiteral("Frank Slow")};
        for (int Slot = 1; Slot <= FeedCars; ++Slot) {
            RaceEntries->Name.SetValue(1, Slot, Names[Slot - 1]);
            RaceEntries->AMBrc.SetValue(1, Slot, FeedFirstTransponder + Slot);
        }
        MeetingDescription = QStringLiteral("Club Day");
        LivePreferences->RaceMonitor = true;
        LinkLoopbackDecoder(FeedDecoderNumber, FeedDecoderClock, FeedCars);
    }
    void TearDown() override
    {
        RaceMonitorShutdown();
        TLoopbackDecoderRaceTest::TearDown();
    }
    void Tick()
    {
        AdvanceClockForTest(FeedTickMs);
        if (RunRaceForm)
            RunRaceForm->RunRaceTimerTimer();
        QCoreApplication::processEvents();
    }
    void DecoderSends(const TLoopbackPassing& Passing)
    {
        Decoder->Send(PassingFrame(FeedDecoderNumber, uint32_t(FeedFirstTransponder + Passing.Car),
                                   FeedDecoderClock + uint64_t(Passing.TimeMs) * 1000, Passing.Sequence));
        ASSERT_TRUE(ProcessEventsUntil([] { return CheckCriticalBuffer(RaceReadIndex); }));
    }

    const TScopedTestClock Clock{QDateTime(QDate(2019, 7, 6), QTime(11, 30))};
};

// Some cars lap, one crosses the line once and never again, one only late: the feed tells of cars
// without a lap or a best lap as well as of leaders, and each such record still holds a time.
TEST_F(RaceMonitorFeedRaceTest, EveryRecordOfAWholeRaceKeepsItsLayout)
{
    ASSERT_TRUE(RaceMonitorSetup(0));
    TRaceFeedDisplay Display(RaceMonitorListeningPort());
    ASSERT_TRUE(ProcessEventsUntil([&Display] { return !Display.Records().isEmpty(); }, FeedWaitMs));

    RunRaceInitLoad();
    RunRaceStart(QChar(SESSION_RACE), 0);
    ASSERT_TRUE(RunRaceForm);
    QTimer* const ScreenTimer = RunRaceForm->findChild<QTimer*>(QStringLiteral("RunRaceTimer"));
    ASSERT_TRUE(ScreenTimer);
    ScreenTimer->blockSignals(true);
    FinishStartOnTheDecodersAnswers();
    MinimumLapTime = 0;
    CurrentRunRace->DurnMth = 1;
    CurrentRaceTime = 60 * 60000;

    std::vector<TLoopbackPassing> Race;
    uint32_t Sequence = 0;
    for (int Car = 1; Car <= 5; ++Car)
        Race.push_back({400 + 150 * Car, Car, ++Sequence});
    for (int Lap = 1; Lap <= 4; ++Lap)
        for (int Car = 1; Car <= 4; ++Car)
            Race.push_back({400 + 150 * Car + Lap * (19000 + 250 * Car), Car, ++Sequence});
    Race.push_back({45000, 6, ++Sequence});
    std::sort(Race.begin(), Race.end(),
              [](const TLoopbackPassing& A, const TLoopbackPassing& B) { return A.TimeMs < B.TimeMs; });
    for (const TLoopbackPassing& Passing : Race) {
        while (CurrentRunRace->RaceElap < Passing.TimeMs)
            Tick();
        ASSERT_NO_FATAL_FAILURE(DecoderSends(Passing));
        Tick();
    }
    for (int i = 0; i < 100; ++i)
        Tick();
    ScreenTimer->blockSignals(false);
    RunRaceForm->Forcefinish1Click();
    QCoreApplication::processEvents();
    ASSERT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);

    // A record queued last: everything before it has reached the display once it has.
    RaceMonitorSendRun(2, QStringLiteral("end of the test"));
    const QString Last = QStringLiteral("$R,2,\"end of the test\"");
    ASSERT_TRUE(ProcessEventsUntil([&Display, &Last] { return Display.Records().contains(Last); }, FeedWaitMs));
    const QStringList Records = Display.Records();

    QStringList Problems;
    for (const QString& Record : Records)
        if (const QString Problem = RaceMonitorLayout::Problem(Record); !Problem.isEmpty())
            Problems << Problem;
    EXPECT_TRUE(Problems.isEmpty()) << Problems.size() << " of " << Records.size() << ":\n"
                                    << Problems.join(QLatin1Char('\n')).toStdString();
    // The race was all there: competitors, heartbeats, positions, best laps and passings.
    const auto Tagged = [&Records](const char* Tag) {
        return Records.filter(QRegularExpression(QStringLiteral("^\\") + QLatin1String(Tag) + QLatin1Char(','))).size();
    };
    EXPECT_GE(Tagged("$A"), FeedCars);
    EXPECT_GE(Tagged("$F"), 2);
    EXPECT_GE(Tagged("$J"), 16);
    EXPECT_GE(Tagged("$G"), 16 * 5);
    EXPECT_GE(Tagged("$H"), 16 * 5);
    // Cars without a best lap were told of, with a time of zero.
    const QStringList NoBest = Records.filter(QRegularExpression(QStringLiteral("^\\$H,\\d+,\"[^\"]*\",0,\"00:00:00\\.000\"$")));
    EXPECT_FALSE(NoBest.isEmpty());
}

// The reader of the test above is as strict as the table: it refuses what a display could misread.
TEST(RaceMonitorRecordLayoutReader, RefusesRecordsOutsideTheTable)
{
    const char* const Good[] = {
        "$I,\"09:08:07.006\",\"13 Dec 25\"",
        "$F,9999,\"00:00:00\",\"14:05:09\",\"00:59:59\",\" \"",
        "$A,,\"2\",1234567,\"AAAA BBBB\",\"CCC\",\"\",1",
        "$COMP,\"\",\"2\",2,\"Bob\",\"Carter\",\"\",\"Losi 22\"",
        "$R,1,\"Club Day\"",
        "$C,2,\"Buggy 2WD\"",
        "$G,1,\"ABCDEFGH\",12,\"01:23:02.500\"",
        "$H,2,\"Red\",0,\"00:00:00.000\"",
        "$J,\"Blue\",\"00:00:12.345\",\"23:59:59.999\"",
    };
    for (const char* Record : Good)
        EXPECT_EQ(RaceMonitorLayout::Problem(QString::fromUtf8(Record)), QString()) << Record;
    const char* const Bad[] = {
        "$G,2,\"Red\",0,\"\"",                              // no time
        "$H,2,\"Red\",0,\"\"",                              // no best lap time
        "$G,1,\"ABCDEFGHI\",12,\"01:23:02.500\"",           // flag text longer than 8
        "$J,\"Blue\",\"24:00:00.000\",\"00:00:01.000\"",    // not a time of the day
        "$J,\"Blue\",\"00:00:12.34\",\"00:00:01.000\"",     // two-digit milliseconds
        "$F,9999,\"00:00:00.000\",\"14:05:09\",\"00:59:59\",\" \"",  // milliseconds where none go
        "$A,\"\",\"2\",1234567,\"AAAA\",\"CCC\",\"\",1",    // the first field is bare and empty
        "$COMP,\"x\",\"2\",2,\"Bob\",\"Carter\",\"\",\"\"", // the first field is an empty text
        "$C,2,Buggy",                                       // text without quotes
        "$R,1,\"Club Day\",1",                              // a field too many
        "$I,\"09:08:07.006\",\"13 Dez 25\"",                // not a month name of the table
        "$X,1",                                             // unknown tag
    };
    for (const char* Record : Bad)
        EXPECT_NE(RaceMonitorLayout::Problem(QString::fromUtf8(Record)), QString()) << Record;
}

}  // namespace
