/*
 * Exercises RecordBoundaryCall with and without a living TRecordedCalls. While one exists the call
 * is taken, kept as a routine name plus a list of texts, and the caller skips its own work;
 * otherwise the call returns false and the caller goes on. The recorder made last takes the calls
 * until its scope ends.
 */
#include "kit/tvBoundaryRecorder.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// A routine at a boundary whose own body runs only when no recorder takes the call.
int BodiesRun = 0;
void LeastForm(bool Flag, QChar Letter, int Number, const QString& Text)
{
    if (!RecordBoundaryCall(QStringLiteral("LeastForm"), Flag, Letter, Number, Text))
        ++BodiesRun;
}

} // namespace

TEST(BoundaryRecorderTest, WithoutARecorderTheLeastFormRunsItsOwnBody)
{
    // The counter is shared by the tests, so each test that reads it resets it first.
    BodiesRun = 0;
    LeastForm(true, QLatin1Char('R'), 3, QStringLiteral("x"));
    EXPECT_EQ(BodiesRun, 1);
    EXPECT_FALSE(RecordBoundaryCall(QStringLiteral("Anything")));
}

TEST(BoundaryRecorderTest, CallsAreRecordedWithTheirArgumentsAsTexts)
{
    BodiesRun = 0;
    TRecordedCalls Recorded;
    LeastForm(true, QLatin1Char('R'), -7, QStringLiteral("Club \"night\""));
    LeastForm(false, QChar(u' '), 65536, QString());
    // The first value needs more than 32 bits and the second is the largest uint16_t, so a
    // narrowed or sign-changed conversion would show in the texts.
    RecordBoundaryCall(QStringLiteral("Other"), qint64(5000000000LL), uint16_t(65535));
    RecordBoundaryCall(QStringLiteral("NoArguments"));
    EXPECT_EQ(BodiesRun, 0);
    EXPECT_EQ(Recorded.Routines(), QStringList({"LeastForm", "LeastForm", "Other", "NoArguments"}));
    EXPECT_EQ(Recorded.Count(QStringLiteral("LeastForm")), 2);
    EXPECT_EQ(Recorded.Count(QStringLiteral("Missing")), 0);
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("LeastForm")),
              QList<QStringList>({{"True", "R", "-7", "Club \"night\""}, {"False", " ", "65536", ""}}));
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("Other")), QList<QStringList>{QStringList({"5000000000", "65535"})});
    EXPECT_TRUE(Recorded.Arguments(QStringLiteral("NoArguments")).first().isEmpty());
    Recorded.Clear();
    EXPECT_TRUE(Recorded.Calls().isEmpty());
}

TEST(BoundaryRecorderTest, AnInnerRecorderTakesTheCallsUntilItEnds)
{
    TRecordedCalls Outer;
    {
        // The inner scope ends before "Outside" is recorded; Outer then holds that call alone, as
        // "Inside" was not passed on to it.
        TRecordedCalls Inner;
        RecordBoundaryCall(QStringLiteral("Inside"));
        EXPECT_EQ(Inner.Count(QStringLiteral("Inside")), 1);
    }
    RecordBoundaryCall(QStringLiteral("Outside"));
    EXPECT_EQ(Outer.Routines(), QStringList({"Outside"}));
}

TEST(BoundaryRecorderTest, CallsFromOtherThreadsAreAllKept)
{
    TRecordedCalls Recorded;
    std::vector<std::thread> Workers;
    for (int Worker = 0; Worker < 4; ++Worker)
        Workers.emplace_back([Worker] {
            for (int Call = 0; Call < 500; ++Call)
                RecordBoundaryCall(QStringLiteral("FromWorker"), Worker);
        });
    // Joining comes before the counts are read, and a thread still joinable when destroyed would
    // end the program. Four workers with 500 calls give 2000.
    for (std::thread& Worker : Workers)
        Worker.join();
    EXPECT_EQ(Recorded.Count(QStringLiteral("FromWorker")), 2000);
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("FromWorker")).count(QStringList({"3"})), 500);
}
