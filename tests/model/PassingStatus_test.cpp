#include "model/PassingStatus.h"

#include <gtest/gtest.h>

namespace {

TEST(PassingStatus, TextsAndCountingOfEveryLetter)
{
    struct TCase {
        char16_t Letter;
        const char* Text;
        bool NonCounting;
    };
    const TCase Cases[] = {
        {u' ', "Valid car ", false},     {u'?', "Bad data", true},      {u'B', "Blocked", false},
        {u'F', "Finished(k)", false},    {u'H', "Already fin(k)", false}, {u'M', "Min lap(k)", true},
        {u'N', "No Driver(k)", true},    {u'R', "Sector", false},       {u'S', "Not started(K)", true},
        {u'U', "Double Sector", false},  {u'e', "Echo", false},         {u'f', "Finished", false},
        {u'h', "Already fin", false},    {u'k', "Keyed", false},        {u'l', "Min Hits", false},
        {u'm', "Min lap", true},         {u'n', "No Driver", true},     {u'o', "Clock value", false},
        {u's', "Not started", true},     {u'x', "Max Hits", false},     {u'y', "Conflict", true},
        {u'z', "Invalid", true},
    };
    for (const TCase& Case : Cases) {
        EXPECT_EQ(GetLapStatusText(QChar(Case.Letter)), QString::fromLatin1(Case.Text)) << char(Case.Letter);
        EXPECT_EQ(IsNonCountingLapStatus(QChar(Case.Letter)), Case.NonCounting) << char(Case.Letter);
    }
}

TEST(PassingStatus, OtherCharactersHaveNoTextAndCount)
{
    for (const char16_t Other : {u'A', u'K', u'\0', u'Z', u'\x0100', u'\xFFFF'}) {
        EXPECT_TRUE(GetLapStatusText(QChar(Other)).isEmpty());
        EXPECT_FALSE(IsNonCountingLapStatus(QChar(Other)));
    }
}

}  // namespace
