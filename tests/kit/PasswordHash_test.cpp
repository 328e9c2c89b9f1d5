/*
 * Checks that a hash made by MakePasswordHash verifies with its own password and fails with
 * others. The stored text is PasswordHashMarker followed by three parts joined by '$': the round
 * count, the salt and the hash. The last test takes a good text apart and builds damaged ones from
 * its parts, so it depends on that layout.
 */
#include "kit/tvPasswordHash.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {
// Few rounds keep the tests quick; the stored count is what a check uses.
constexpr int TestIterations = 1000;
} // namespace

TEST(PasswordHash, ChecksTheRightPasswordOnly)
{
    const QString Stored = MakePasswordHash(QStringLiteral("Open Sesame"), TestIterations);
    EXPECT_TRUE(IsPasswordHash(Stored));
    EXPECT_FALSE(Stored.contains(QStringLiteral("Sesame")));
    EXPECT_FALSE(Stored.contains(u'\n'));
    EXPECT_TRUE(VerifyPasswordHash(Stored, QStringLiteral("Open Sesame")));
    EXPECT_FALSE(VerifyPasswordHash(Stored, QStringLiteral("open sesame")));
    EXPECT_FALSE(VerifyPasswordHash(Stored, QString()));
    EXPECT_TRUE(VerifyPasswordHash(MakePasswordHash(QString::fromUtf16(u"\u00ff\u20ac"), TestIterations),
                                   QString::fromUtf16(u"\u00ff\u20ac")));
}

TEST(PasswordHash, EveryHashHasItsOwnSalt)
{
    const QString First = MakePasswordHash(QStringLiteral("same"), TestIterations);
    const QString Second = MakePasswordHash(QStringLiteral("same"), TestIterations);
    // The password and count are equal, so the salt makes the difference. Stored texts therefore
    // cannot be compared to tell whether two passwords are the same.
    EXPECT_NE(First, Second);
    EXPECT_TRUE(VerifyPasswordHash(First, QStringLiteral("same")));
    EXPECT_TRUE(VerifyPasswordHash(Second, QStringLiteral("same")));
}

TEST(PasswordHash, DamagedStoredTextsNeverMatch)
{
    const QString Good = MakePasswordHash(QStringLiteral("pw"), TestIterations);
    // The marker is cut off first, so whatever it contains cannot disturb the split at '$'.
    const QStringList Parts = Good.mid(PasswordHashMarker.size()).split(u'$');
    // Parts[0] to Parts[2] are indexed below, so any other count has to stop the test here.
    ASSERT_EQ(Parts.size(), 3);
    const QString Damaged[] = {
        QStringLiteral("pw"),                                                    // no marker
        PasswordHashMarker,                                                      // nothing after it
        PasswordHashMarker + Parts[0] + u'$' + Parts[1],                         // hash missing
        PasswordHashMarker + QStringLiteral("x$") + Parts[1] + u'$' + Parts[2],  // count not a number
        PasswordHashMarker + QStringLiteral("0$") + Parts[1] + u'$' + Parts[2],
        PasswordHashMarker + QStringLiteral("2000000000$") + Parts[1] + u'$' + Parts[2],  // would stall
        PasswordHashMarker + Parts[0] + QStringLiteral("$$") + Parts[2],          // no salt
        PasswordHashMarker + Parts[0] + u'$' + Parts[1] + QStringLiteral("$AAAA"),  // short hash
    };
    for (const QString& Stored : Damaged)
        EXPECT_FALSE(VerifyPasswordHash(Stored, QStringLiteral("pw"))) << Stored.toStdString();
}
