// The history of restarts after a crash: how many lie within the last hour decides whether a
// crash may start the program again.
#include "kit/tvClock.h"
#include "platform/CrashCapture.h"
#include "support/TestSupport.h"

#include <optional>

namespace {

class CrashRestartTest : public TTempAreaTest {
protected:
    std::optional<TScopedTestClock> FClock;
    void SetUp() override
    {
        TTempAreaTest::SetUp();
        FClock.emplace(Start);
    }
    void TearDown() override
    {
        FClock.reset();
        TTempAreaTest::TearDown();
    }

    QString History() const { return Path(QStringLiteral("CrashRestarts")); }
    QList<QByteArray> Lines() const
    {
        QList<QByteArray> Lines;
        for (const QByteArray& Line : ReadFileBytes(History()).split('\n'))
            if (!Line.trimmed().isEmpty())
                Lines.append(Line.trimmed());
        return Lines;
    }
    static QByteArray Stamp(const QDateTime& At) { return At.toString(Qt::ISODateWithMs).toLatin1() + "\r\n"; }
    static QByteArray MinutesAgo(int Minutes) { return Stamp(Start.addSecs(-60 * Minutes)); }

    static inline const QDateTime Start{QDate(2018, 6, 2), QTime(14, 0), Qt::UTC};
};

TEST_F(CrashRestartTest, ThreeRestartsWithinAnHourLeaveNoRoomForAnother)
{
    struct TStep {
        int Minutes;  // the clock moves on this far first
        bool Restart; // this start is a restart after a crash
        bool Left;    // a crash may start the program again
        qsizetype Kept;
    };
    const TStep Steps[] = {
        {0, false, true, 0},   // an ordinary start adds nothing
        {0, true, true, 1},    {20, true, true, 2},
        {20, true, false, 3},  // the third restart within the hour
        {21, false, true, 2},  // the first is more than an hour old now
        {0, true, false, 3},   {60, false, true, 0},
    };
    int Minutes = 0;
    for (const TStep& Step : Steps) {
        Minutes += Step.Minutes;
        AdvanceClockForTest(qint64(Step.Minutes) * 60 * 1000);
        EXPECT_EQ(RecordCrashRestart(History(), Step.Restart), Step.Left) << "minute " << Minutes;
        EXPECT_EQ(Lines().size(), Step.Kept) << "minute " << Minutes;
    }
}

TEST_F(CrashRestartTest, ADamagedHistoryOrOneFromALaterClockCountsAsEmpty)
{
    const std::pair<const char*, QByteArray> Cases[] = {
        {"not a time", MinutesAgo(5) + "garbage\r\n" + MinutesAgo(3) + MinutesAgo(1)},
        {"no such date", MinutesAgo(5) + MinutesAgo(3) + "2018-13-45T99:00:00.000Z\r\n"},
        {"bytes of anything", QByteArray("\x01\xff\x00\x7f", 4) + MinutesAgo(1)},
        {"times after now", MinutesAgo(-5) + MinutesAgo(-10) + MinutesAgo(-20)},
    };
    for (const auto& [Name, Text] : Cases) {
        WriteFileBytes(History(), Text);
        EXPECT_TRUE(RecordCrashRestart(History(), true)) << Name;
        // Only this start is kept, and the file reads again.
        EXPECT_EQ(Lines(), QList<QByteArray>{Stamp(Start).trimmed()}) << Name;
    }
}

TEST_F(CrashRestartTest, TheMarkOfARestartNotMadeIsTakenOnce)
{
    const QByteArray Mark = QByteArray(CrashRestartRefusedMark) + "\r\n";
    EXPECT_FALSE(TakeCrashRestartRefusal(History()));

    // As the crash leaves it: the mark appended to the restarts.
    WriteFileBytes(History(), MinutesAgo(30) + MinutesAgo(10) + Mark);
    EXPECT_TRUE(RecordCrashRestart(History(), false));
    EXPECT_TRUE(ReadFileBytes(History()).endsWith(Mark));
    EXPECT_TRUE(TakeCrashRestartRefusal(History()));
    EXPECT_EQ(ReadFileBytes(History()), MinutesAgo(30) + MinutesAgo(10));
    EXPECT_FALSE(TakeCrashRestartRefusal(History()));

    // A crash with no history yet leaves the mark alone in a new file.
    WriteFileBytes(History(), Mark);
    EXPECT_TRUE(TakeCrashRestartRefusal(History()));
    EXPECT_TRUE(ReadFileBytes(History()).isEmpty());
}

} // namespace
