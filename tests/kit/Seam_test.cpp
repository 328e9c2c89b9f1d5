/*
 * Tests a holder for a replaceable value that several threads may read and set. TScopedSeam puts a
 * value in for a block and restores what it found when the block ends, so nested scopes unwind in
 * reverse order. Use runs a callable while holding the seam, which makes a Set on another thread
 * wait.
 */
#include "kit/tvSeam.h"

#include <gtest/gtest.h>

#include <QString>
#include <atomic>
#include <functional>
#include <thread>

namespace {

TSeam<std::function<QString()>> NameSeam;

QString CurrentName()
{
    // The local copy keeps the check and the call on the same routine even if the seam changes in
    // between. An empty std::function would throw when called, hence the check.
    const auto Routine = NameSeam.Get();
    return Routine ? Routine() : QStringLiteral("unset");
}

}  // namespace

TEST(SeamTest, ScopesNestAndRestoreWhatTheyFound)
{
    EXPECT_EQ(CurrentName(), QStringLiteral("unset"));
    {
        TScopedSeam Outer(NameSeam, std::function<QString()>([] { return QStringLiteral("outer"); }));
        EXPECT_EQ(CurrentName(), QStringLiteral("outer"));
        {
            TScopedSeam Inner(NameSeam, std::function<QString()>([] { return QStringLiteral("inner"); }));
            EXPECT_EQ(CurrentName(), QStringLiteral("inner"));
        }
        EXPECT_EQ(CurrentName(), QStringLiteral("outer"));
    }
    EXPECT_EQ(CurrentName(), QStringLiteral("unset"));
}

TEST(SeamTest, ASettingMadeForGoodIsRestoredAfterATestScope)
{
    TSeam<int> Number(7);
    {
        TScopedSeam Scope(Number, 9);
        EXPECT_EQ(Number.Get(), 9);
    }
    EXPECT_EQ(Number.Get(), 7);
    EXPECT_EQ(Number.Exchange(3), 7);
    EXPECT_EQ(Number.Get(), 3);
}

TEST(SeamTest, ReadersOnOtherThreadsSeeAWholeSetting)
{
    TSeam<QString> Text(QStringLiteral("a"));
    std::thread Reader([&] {
        for (int I = 0; I < 20000; ++I) {
            const QString Seen = Text.Get();
            // The two values differ in length and content, so a mixture of both would match
            // neither.
            ASSERT_TRUE(Seen == QStringLiteral("a") || Seen == QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbb"));
        }
    });
    for (int I = 0; I < 20000; ++I)
        Text.Set(I % 2 ? QStringLiteral("a") : QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbb"));
    Reader.join();
}

TEST(SeamTest, ASettingWaitsForAUseThatHoldsTheSeam)
{
    TSeam<QString> Text(QStringLiteral("old"));
    std::atomic<bool> Using{false};
    std::atomic<bool> Set{false};
    // Declared outside the callable because it can only be joined after Use returns: joining
    // inside would deadlock, with Set waiting for Use and Use for the thread.
    std::thread Setter;
    const QString Seen = Text.Use([&](const QString& Value) {
        Setter = std::thread([&] {
            Text.Set(QStringLiteral("new"));
            Set = true;
        });
        Using = true;
        // The setter is running, but cannot change the value under this use.
        for (int I = 0; I < 1000 && !Set; ++I)
            std::this_thread::yield();
        EXPECT_FALSE(Set);
        return Value;
    });
    Setter.join();
    EXPECT_EQ(Seen, QStringLiteral("old"));
    EXPECT_TRUE(Using);
    EXPECT_EQ(Text.Get(), QStringLiteral("new"));
}

TEST(SeamTest, AScopeTakesAValueOfAnotherTypeThatMakesTheSeamsType)
{
    TSeam<std::function<int(int)>> Twice;
    {
        const TScopedSeam Scope(Twice, [](int Value) { return 2 * Value; });
        EXPECT_EQ(Twice.Get()(21), 42);
    }
    // The seam started with an empty function, and the scope must put that back too.
    EXPECT_FALSE(Twice.Get());
}
