/*
 * Feeds lines to the comma text routines and compares what comes out. The split takes a line apart
 * and the join builds one, and the two depend on each other: the join has to quote whatever the
 * split would cut or drop, or a list would not survive being written and read. The line must also
 * survive the code page conversion of its file. Trimming and the guard for spreadsheet cells are
 * checked on their own.
 */
#include "kit/tvCommaText.h"

#include "kit/tvCodePage.h"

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
    // Of the six characters here just "a,b" is read, and the comma behind the NUL adds no empty
    // item. Two NULs give an empty list, as the empty line does.
    EXPECT_EQ(CommaTextSplit(QStringLiteral("a,b") + QChar(u'\0') + QStringLiteral(",c")), (QStringList{"a", "b"}));
    EXPECT_EQ(CommaTextSplit(QString(2, QChar(u'\0'))), QStringList());
}

TEST(CommaText, JoinQuotesWhatTheSplitWouldCut)
{
    EXPECT_EQ(CommaTextJoin({"a", "", "c"}), QStringLiteral("a,,c"));
    // An empty item may stay bare between commas, but alone it would give an empty line, which
    // splits into no items. The quoted pair keeps a list of one empty item apart from an empty
    // list.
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

// The files of comma text are in the code page: an item the code page cannot hold goes in its
// marked form, so that the line comes back whole through the file's conversion.
TEST(CommaText, ItemsOutsideTheCodePageComeBackThroughTheFile)
{
    // The sixth item begins with character 1, which also opens a marked item, so it must not be
    // mistaken for one on the way back.
    const QStringList Items = {QStringLiteral("\u0141ukasz \u010Cern\u00FD"), QStringLiteral("Club"),
                               QStringLiteral("\u0393\u03B9\u03CE\u03C1\u03B3\u03BF\u03C2"),
                               QStringLiteral("\u0421\u0435\u0440\u0433\u0435\u0439, \u0418\u0432\u0430\u043D\u043E\u0432"),
                               QStringLiteral("Zo\u00EB"), QString(QChar(1)) + QStringLiteral("x"), QString()};
    const QString Line = CommaTextJoin(Items);
    EXPECT_EQ(AnsiToText(TextToAnsi(Line)), Line) << "the line fits the code page";
    EXPECT_EQ(CommaTextSplit(AnsiToText(TextToAnsi(Line))), Items);
    // The numbers in a marked item are decimal: U+0141 is 321, U+010C is 268 and U+00FD is 253.
    EXPECT_TRUE(Line.startsWith(QStringLiteral("\"\x01\\321ukasz \\268ern\\253\",Club,")));
    EXPECT_TRUE(Line.contains(QStringLiteral(",Zo\u00EB,"))) << "a name the code page holds stays as it was";

    // Lines of older files, which hold no marked item, read as before.
    EXPECT_EQ(CommaTextSplit(QStringLiteral("Jos\u00E9,\"a \\321b\",\\u0141")),
              (QStringList{QStringLiteral("Jos\u00E9"), QStringLiteral("a \\321b"), QStringLiteral("\\u0141")}));
}

TEST(CommaText, TrimRemovesOnlyControlsAndBlanks)
{
    // A no-break space stays, although QString::trimmed would remove it, so the two cannot be
    // swapped.
    EXPECT_EQ(TrimText(QStringLiteral(" \t ##_## \r")), QStringLiteral("##_##"));
    EXPECT_EQ(TrimText(QString(2, QChar(u'\0'))), QString());
    EXPECT_EQ(TrimText(QStringLiteral("\u00A0a\u00A0")), QStringLiteral("\u00A0a\u00A0"));
}

TEST(CommaText, SpreadsheetCellsNeverStartAFormula)
{
    // The first character decides, but a signed number or a lone minus stays as it is: "-5" is
    // kept while "-Carl" gets the apostrophe.
    const struct {
        const char* In;
        const char* Want;
    } Cases[] = {
        {"=SUM(A1:A9)", "'=SUM(A1:A9)"}, {"+44 7700", "'+44 7700"}, {"-Carl", "'-Carl"}, {"@Dee", "'@Dee"},
        {"\tTab", "'\tTab"},           {"\rCr", "'\rCr"},        {"-5", "-5"},          {"+3.25", "+3.25"},
        {"-", "-"},                     {"Ann = Bee", "Ann = Bee"}, {"", ""},            {"'quoted", "'quoted"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(SpreadsheetSafeCell(QString::fromUtf8(Case.In)), QString::fromUtf8(Case.Want)) << Case.In;
}

}  // namespace
