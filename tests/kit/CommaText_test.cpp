#include "kit/tvCommaText.h"

#include <gtest/gtest.h>

namespace {

struct TSplitCase {
    const char* Line;
    QStringList Items;
};

TEST(CommaText, SplitFollowsTheDataFileRules)
{
    const std::vector<TSplitCase> Cases = {
        {"", {}},
        {"a,b,c", {"a", "b", "c"}},
        {"a,,c", {"a", "", "c"}},
        {",a", {"", "a"}},
        {"a,", {"a", ""}},           // a final comma adds one empty item
        {"a, ", {"a"}},              // ... but not when blanks follow it
        {"a,\" \"", {"a", " "}},
        {"  a , b ", {"a", "b"}},    // blanks around items are skipped
        {"a b", {"a", "b"}},         // an unquoted blank ends an item
        {"\"a b\",c", {"a b", "c"}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"\"1,5\",2", {"1,5", "2"}},
        {"\"\"", {""}},
        {"\"open", {"open"}},        // an unclosed quote runs to the end
        {"a\tb", {"a", "b"}},
    };
    for (const TSplitCase& Case : Cases)
        EXPECT_EQ(CommaTextSplit(QString::fromLatin1(Case.Line)), Case.Items) << Case.Line;
}

TEST(CommaText, NulEndsTheLine)
{
    EXPECT_EQ(CommaTextSplit(QStringLiteral("a,b") + QChar(u'\0') + QStringLiteral(",c")), (QStringList{"a", "b"}));
    EXPECT_EQ(CommaTextSplit(QString(2, QChar(u'\0'))), QStringList());
}

TEST(CommaText, JoinQuotesWhatTheSplitWouldCut)
{
    EXPECT_EQ(CommaTextJoin({"a", "", "c"}), QStringLiteral("a,,c"));
    EXPECT_EQ(CommaTextJoin({""}), QStringLiteral("\"\""));
    EXPECT_EQ(CommaTextJoin({}), QString());
    EXPECT_EQ(CommaTextJoin({"a b", "1,5", "x\"y", " ", "##_##3,7"}),
              QStringLiteral("\"a b\",\"1,5\",\"x\"\"y\",\" \",\"##_##3,7\""));
    EXPECT_EQ(CommaTextJoin({QStringLiteral("tab\there")}), QStringLiteral("\"tab\there\""));
}

TEST(CommaText, JoinedItemsSplitBackUnchanged)
{
    const std::vector<QStringList> Cases = {
        {"Alan Smith", "", "Northside RC", "\"quoted\"", ",", " ", "x"},
        {"", ""},
        {"", "a", ""},
        {"Zoë", "café", "1,25"},
    };
    for (const QStringList& Items : Cases)
        EXPECT_EQ(CommaTextSplit(CommaTextJoin(Items)), Items) << CommaTextJoin(Items).toStdString();
}

TEST(CommaText, TrimRemovesOnlyControlsAndBlanks)
{
    EXPECT_EQ(TrimText(QStringLiteral(" \t ##_## \r")), QStringLiteral("##_##"));
    EXPECT_EQ(TrimText(QString(2, QChar(u'\0'))), QString());
    EXPECT_EQ(TrimText(QStringLiteral("\u00A0a\u00A0")), QStringLiteral("\u00A0a\u00A0"));
}

}  // namespace
