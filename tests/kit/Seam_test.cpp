#include "kit/tvSeam.h"

#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <thread>

namespace {

TSeam<std::function<QString()>> NameSeam;

QString CurrentName()
{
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
            ASSERT_TRUE(Seen == QStringLiteral("a") || Seen == QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbb"));
        }
    });
    for (int I = 0; I < 20000; ++I)
        Text.Set(I % 2 ? QStringLiteral("a") : QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbb"));
    Reader.join();
}
