/*
 * Checks the three lookups on a lap's status letter: its text, whether it is non-counting, and
 * whether it is counted as a lap. The two flags are not opposites: 'B' (Blocked) is neither, so
 * each letter states both.
 */
#include "model/PassingStatus.h"

#include <gtest/gtest.h>

namespace {

TEST(PassingStatus, TextsAndCountingOfEveryLetter)
{
    struct TCase {
        // Letter case matters: 'H' and 'h' differ in text, and 'M' (Min lap(k)) is a keyed form of
        // 'm'.
        char16_t Letter;
        const char* Text;
        bool NonCounting;
        // Counted as a lap (a finishing lap too).
        bool Counted;
    };
    // Texts are compared exactly, including the trailing blank of "Valid car " and the capital K
    // of "Not started(K)".
    const TCase Cases[] = {
        {u' ', "Valid car ", false, true},     {u'?', "Bad data", true, false},        {u'B', "Blocked", false, false},
        {u'F', "Finished(k)", false, true},    {u'H', "Already fin(k)", false, false}, {u'M', "Min lap(k)", true, false},
        {u'N', "No Driver(k)", true, false},   {u'R', "Sector", false, false},         {u'S', "Not started(K)", true, false},
        {u'U', "Double Sector", false, false}, {u'e', "Echo", false, false},           {u'f', "Finished", false, true},
        {u'h', "Already fin", false, false},   {u'k', "Keyed", false, true},           {u'l', "Min Hits", false, false},
        {u'm', "Min lap", true, false},        {u'n', "No Driver", true, false},       {u'o', "Clock value", false, false},
        {u's', "Not started", true, false},    {u'x', "Max Hits", false, true},        {u'y', "Conflict", true, false},
        {u'z', "Invalid", true, false},
    };
    for (const TCase& Case : Cases) {
        EXPECT_EQ(GetLapStatusText(QChar(Case.Letter)), QString::fromLatin1(Case.Text)) << char(Case.Letter);
        EXPECT_EQ(IsNonCountingLapStatus(QChar(Case.Letter)), Case.NonCounting) << char(Case.Letter);
        EXPECT_EQ(IsCountedLapStatus(QChar(Case.Letter)), Case.Counted) << char(Case.Letter);
    }
}

TEST(PassingStatus, OtherCharactersHaveNoTextAndCount)
{
    // Covers unused letters, the NUL character and codes beyond Latin-1, where a lookup indexed by
    // an 8-bit letter would go wrong.
    for (const char16_t Other : {u'A', u'K', u'\0', u'Z', u'\x0100', u'\xFFFF'}) {
        EXPECT_TRUE(GetLapStatusText(QChar(Other)).isEmpty());
        EXPECT_FALSE(IsNonCountingLapStatus(QChar(Other)));
    }
}

}  // namespace
