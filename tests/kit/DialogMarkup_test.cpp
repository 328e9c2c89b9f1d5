/*
 * Checks the brace markup of dialog messages at two levels. ParseDialogMarkup turns a text into
 * plain text and a list of formatted ranges, which the table cases compare whole, and
 * ApplyDialogMarkup puts the same markup into a QTextDocument, whose character formats and lists
 * are read back afterwards. A pair opens with a brace and a small letter and closes with the other
 * brace and the same letter; what is not part of a working pair stays in the text as typed.
 */
#include "kit/tvDialogMarkup.h"

#include <QBrush>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

namespace {

struct TMarkupCase {
    const char* Name;
    QString Text;
    QString Plain;
    // Half-open positions counted in Plain, not in Text. The comparison minds the order, and the
    // pair that closes first stands first: in "a {b{rword}r}b z" the r range precedes the b range.
    QList<TMarkupRange> Ranges;
};

// Position counts from zero in toPlainText(), where a line break takes one place.
QTextCharFormat FormatAt(QTextDocument& Document, int Position)
{
    QTextCursor Cursor(&Document);
    Cursor.setPosition(Position + 1);  // the format of the character before the cursor
    return Cursor.charFormat();
}

} // namespace

TEST(DialogMarkup, ParsesMarkersPairsAndPlainText)
{
    // In "{bone {btwo}b" the second opening replaces start 0 with 4, so only "two" (4 to 7) is
    // bold, yet both openings vanish from the plain text.
    const TMarkupCase Cases[] = {
        {"bold word then colon", "{bNote}b: read this", "Note: read this", {{0, 4, 'b'}}},
        {"nested bold red", "a {b{rword}r}b z", "a word z", {{2, 6, 'r'}, {2, 6, 'b'}}},
        {"overlapping", "{bab{rcd}bef}r", "abcdef", {{0, 4, 'b'}, {2, 6, 'r'}}},
        {"green and bullet", "{gok}g {nitem}n", "ok item", {{0, 2, 'g'}, {3, 7, 'n'}}},
        {"brace with another letter", "a{xb}y", "a{xb}y", {}},
        {"capital letter is no marker", "{Bx}B", "{Bx}B", {}},
        {"brace standing last", "end{", "end{", {}},
        {"closing brace standing last", "end}", "end}", {}},
        {"closing marker with no opening", "x}b y", "x}b y", {}},
        {"opening marker never closed", "{b never closed", "{b never closed", {}},
        {"closing before its opening", "}ba{b", "}ba{b", {}},
        {"second opening moves the start", "{bone {btwo}b", "one two", {{4, 7, 'b'}}},
        {"brace before a marker", "{{bx}b", "{x", {{1, 2, 'b'}}},
        {"empty pair formats nothing", "a{b}bc", "ac", {}},
        {"unpaired beside a pair", "{r{bX}b", "{rX", {{2, 3, 'b'}}},
        {"hostile names stay text", "<img src=x>{b<b>&amp;</b>}b", "<img src=x><b>&amp;</b>", {{11, 23, 'b'}}},
        {"no braces at all", "plain <i>text</i>", "plain <i>text</i>", {}},
    };
    for (const TMarkupCase& Case : Cases) {
        const TMarkupText Result = ParseDialogMarkup(Case.Text);
        EXPECT_EQ(Result.Plain, Case.Plain) << Case.Name;
        EXPECT_EQ(Result.Ranges, Case.Ranges) << Case.Name;
    }
}

// The walk ends with the text, however long: formatting near the end of a long message stays.
TEST(DialogMarkup, LongTextKeepsItsFormattingToTheEnd)
{
    const QString Filler(5000, u'a');
    const QString Text = QStringLiteral("{bStart}b ") + Filler + QStringLiteral(" {rEND}r {b") + Filler +
                         QStringLiteral("}b");
    const TMarkupText Result = ParseDialogMarkup(Text);
    // An assertion, because the checks below index the list.
    ASSERT_EQ(Result.Ranges.size(), 3);
    EXPECT_FALSE(Result.Plain.contains(u'{'));
    EXPECT_FALSE(Result.Plain.contains(u'}'));
    // "Start " takes 6 places, the filler 5000 and a blank one more, so this range starts at 5007.
    EXPECT_EQ(Result.Plain.mid(Result.Ranges[1].Start, 3), "END");
    EXPECT_EQ(Result.Ranges[2].End, Result.Plain.size());
}

TEST(DialogMarkup, DocumentGetsBoldRedGreenAndBullets)
{
    QTextDocument Document;
    // Each "\r\n" becomes one line break, so the plain text has N at 0, the colon at 4, B at 6 and
    // G at 9.
    ASSERT_TRUE(ApplyDialogMarkup(&Document, QStringLiteral("{bNote}b: {b{rBR}r}b {gG}g\r\n{nOne\r\nTwo}n\r\nThree")));
    EXPECT_EQ(Document.toPlainText(), "Note: BR G\nOne\nTwo\nThree");

    EXPECT_EQ(FormatAt(Document, 0).fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatAt(Document, 3).fontWeight(), QFont::Bold);
    EXPECT_NE(FormatAt(Document, 4).fontWeight(), QFont::Bold);  // the colon
    EXPECT_NE(FormatAt(Document, 4).foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(FormatAt(Document, 6).fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatAt(Document, 6).foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(FormatAt(Document, 9).foreground().color(), QColor(0, 128, 0));
    EXPECT_NE(FormatAt(Document, 9).fontWeight(), QFont::Bold);

    const QTextBlock First = Document.firstBlock();
    EXPECT_EQ(First.textList(), nullptr);
    const QTextBlock One = First.next(), Two = One.next(), Three = Two.next();
    ASSERT_NE(One.textList(), nullptr);
    // The same pointer means that both lines share one list, not two lists of one item each.
    EXPECT_EQ(One.textList(), Two.textList());
    EXPECT_EQ(One.textList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(Three.textList(), nullptr);
}

TEST(DialogMarkup, DocumentShowsHtmlLiterally)
{
    QTextDocument Document;
    const QString Hostile = QStringLiteral("Driver <img src=\"file:///etc/passwd\"> <b>x</b> &lt; {bDone}b");
    ApplyDialogMarkup(&Document, Hostile);
    EXPECT_EQ(Document.toPlainText(), "Driver <img src=\"file:///etc/passwd\"> <b>x</b> &lt; Done");
    const int InsideTags = int(Document.toPlainText().indexOf(QStringLiteral("x</b>")));
    EXPECT_NE(FormatAt(Document, InsideTags).fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatAt(Document, int(Document.toPlainText().indexOf(QStringLiteral("Done")))).fontWeight(), QFont::Bold);
    // The HTML export would hold a real img tag if the text had been read as HTML; literal text
    // comes out escaped.
    EXPECT_FALSE(Document.toHtml().contains(QStringLiteral("<img")));
    EXPECT_TRUE(Document.toHtml().contains(QStringLiteral("&lt;img")));
}
