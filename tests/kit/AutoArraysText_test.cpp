/*
 * Pins down the text form in which the resizable arrays are saved and loaded: one value a line, an
 * end line closing a list, a row or a slice, and comment lines starting with a semicolon. In a
 * round trip, values set in one array go through SaveToDisk into bytes, the bytes through
 * LoadFromDisk into a second array, and saving that one must give the same bytes. Other tests hand
 * made-up bytes straight to the readers to fix what they accept, skip or refuse. Arrays can follow
 * one another in a file because a reader stops just behind its own end line. The captured log
 * lines sit in one list shared by the tests, so a test that counts them clears it first.
 */
#include "kit/tvAutoArrays.h"
#include "kit/tvExceptions.h"
#include "TextFileFixture.h"

#include <QStringList>

#include <limits>

namespace {

// The end line is handed to both the save and the load, and the two must agree. A text value equal
// to it has to be escaped, or it would end the array early.
const QString E = QStringLiteral("##_##");

QStringList TextLoggedLines;
// Name and text are joined with " : ", and the filter "SetValue : Value" further down relies on
// exactly that separator.
void CaptureTextLog(const QString& Name, const QString& Text) { TextLoggedLines << Name + " : " + Text; }

class AutoArraysText : public TTextFileTest {
protected:
    // Saves Array, reads the file into Fresh and saves Fresh again: both files must be equal.
    template <class A> QByteArray RoundTrip(const A& Array, A& Fresh)
    {
        // Equal files alone do not prove that nothing was lost: 0.0004 is saved as 0.000, reads
        // back as 0 and is saved as 0.000 again. That is why the first file is returned, for
        // callers to compare with literal bytes, and why they also look at the values in Fresh.
        const QByteArray First = Written([&](PTextFile File) { Array.SaveToDisk(File, E); });
        ReadBack(First, [&](PTextFile File) { Fresh.LoadFromDisk(File, E); });
        const QByteArray Second = Written([&](PTextFile File) { Fresh.SaveToDisk(File, E); });
        EXPECT_EQ(Second, First);
        return First;
    }
};

} // namespace

TEST_F(AutoArraysText, ReadDataLineSkipsCommentsAndTreatsATrailingCommentAsTheEnd)
{
    // The two leading comments are skipped in a single call that returns "value". The blank line
    // is data, and so is the semicolon behind a space, since only a semicolon in the first column
    // makes a comment. With "; tail" no data is left, so the caller gets the end line itself and a
    // reader's loop can finish normally.
    ReadBack(QByteArray("; field\r\n;another\r\nvalue\r\n\r\n ;not a comment\nlast\r\n; tail"), [](PTextFile File) {
        EXPECT_EQ(ReadDataLine(File, E), "value");
        EXPECT_EQ(ReadDataLine(File, E), "");
        EXPECT_EQ(ReadDataLine(File, E), " ;not a comment");
        EXPECT_EQ(ReadDataLine(File, E), "last");
        EXPECT_EQ(ReadDataLine(File, E), E);
        EXPECT_EQ(ReadDataLine(File, E), "");  // past the end
    });
}

TEST_F(AutoArraysText, ValueLinesAreWrittenInTheirFixedForms)
{
    // Reals are written with three decimals, right-aligned to ten characters. 0.75 gets five
    // spaces in front, while 1234567.891 needs eleven characters and is written in full, not cut.
    TResizeDouble Doubles(0.0);
    const double DoubleValues[] = {0.75, 1234567.891, 0.0004, -2.5, 12, -1234567.5};
    for (int i = 0; i < 6; ++i)
        Doubles.SetValue(i + 1, DoubleValues[i]);
    // The default 9.0 is none of the expected values, so a position the reader failed to fill
    // would show.
    TResizeDouble DoublesBack(9.0);
    EXPECT_EQ(RoundTrip(Doubles, DoublesBack),
              Lines({"     0.750", "1234567.891", "     0.000", "    -2.500", "    12.000", "-1234567.500", "##_##"}));
    const double Expected[] = {0.75, 1234567.891, 0.0, -2.5, 12, -1234567.5};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(DoublesBack.GetValue(i + 1), Expected[i]) << i;

    TResizeInteger Integers(0);
    Integers.SetValue(1, -42);
    Integers.SetValue(2, 2147483647);
    // The lowest 32-bit integer is spelled as a subtraction because 2147483648 does not fit an
    // int, so the minus sign would be applied to a wider type.
    Integers.SetValue(3, -2147483647 - 1);
    TResizeInteger IntegersBack(0);
    EXPECT_EQ(RoundTrip(Integers, IntegersBack), Lines({"-42", "2147483647", "-2147483648", "##_##"}));
    EXPECT_EQ(IntegersBack.GetValue(3), -2147483647 - 1);

    TResizeBoolean Falses(false);
    // Setting position 4 to the default still allocates four positions, and a Boolean array writes
    // its allocated length. A string array leaves trailing defaults out instead, as a later test
    // shows.
    Falses.SetValue(4, false);
    TResizeBoolean FalsesBack(true);
    EXPECT_EQ(RoundTrip(Falses, FalsesBack), Lines({"FALSE", "FALSE", "FALSE", "FALSE", "##_##"}));
    EXPECT_EQ(FalsesBack.GetLength(), 4);
}

TEST_F(AutoArraysText, LinesAreReadByTheirOwnRules)
{
    // Only the exact text TRUE gives true; "True", "true" and "yes" become false without an error.
    // The default is true, so the expected false values can only have come from the file.
    TResizeBoolean Booleans(true);
    ReadBack(Lines({"TRUE", "True", "true", "FALSE", "yes", "##_##"}),
             [&](PTextFile File) { Booleans.LoadFromDisk(File, E); });
    EXPECT_EQ(Booleans.GetLength(), 5);
    const bool ExpectedBooleans[] = {true, false, false, false, false};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Booleans.GetValue(i + 1), ExpectedBooleans[i]) << i;

    TResizeDouble Doubles(0.0);
    // The reader takes a comma as the decimal point, blanks in front, and a point with no digits
    // behind it, so "3,75" gives 3.75 and "7." gives 7.
    ReadBack(Lines({"3,75", "  12", "-0.5", "7.", "     0.750", "##_##"}),
             [&](PTextFile File) { Doubles.LoadFromDisk(File, E); });
    const double ExpectedDoubles[] = {3.75, 12, -0.5, 7, 0.75};
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(Doubles.GetValue(i + 1), ExpectedDoubles[i]) << i;

    TResizeInteger Integers(0);
    // Lines ending in a bare line feed are read like those with a carriage return. Blanks in front
    // and a plus sign are accepted; a blank behind the number is an error, as the conversion test
    // shows.
    ReadBack(QByteArray("  7\n-3\n+4\n##_##\n"), [&](PTextFile File) { Integers.LoadFromDisk(File, E); });
    EXPECT_EQ(Integers.GetRealLength(), 3);
    EXPECT_EQ(Integers.GetValue(1), 7);
    EXPECT_EQ(Integers.GetValue(2), -3);
    EXPECT_EQ(Integers.GetValue(3), 4);

    // An empty line is the empty text in a string array and a space in a character array.
    TResizeString Strings(QStringLiteral("none"));
    TResizeChar Chars(QLatin1Char('Q'));
    // Both arrays load from the same open file. Strings stops behind the first end line, so Chars
    // starts at "x"; the order of the two loads must match the order of the data.
    ReadBack(Lines({"a", "", " b ", "##_##", "x", "", "yz", "##_##"}), [&](PTextFile File) {
        Strings.LoadFromDisk(File, E);
        Chars.LoadFromDisk(File, E);
    });
    EXPECT_EQ(Strings.GetRealLength(), 3);
    EXPECT_EQ(Strings.GetValue(2), "");
    EXPECT_EQ(Strings.GetValue(3), " b ");
    EXPECT_EQ(Chars.GetLength(), 3);
    EXPECT_EQ(Chars.GetValue(2), QLatin1Char(' '));
    // Of a longer line only the first character is kept, so "yz" gives y.
    EXPECT_EQ(Chars.GetValue(3), QLatin1Char('y'));
}

TEST_F(AutoArraysText, TrailingDefaultsAreNotWrittenAndReadBackThroughTheDefault)
{
    TResizeString Array(QStringLiteral("none"));
    Array.SetValue(1, QStringLiteral("a"));
    // Position 2 is set, but to the default, so the file holds only "a". After the load the real
    // length is 1, and asking for position 2 still gives "none" through the default of Back.
    Array.SetValue(2, QStringLiteral("none"));
    TResizeString Back(QStringLiteral("none"));
    EXPECT_EQ(RoundTrip(Array, Back), Lines({"a", "##_##"}));
    EXPECT_EQ(Back.GetValue(2), "none");
    EXPECT_EQ(Back.GetRealLength(), 1);

    // Filled from text, position 0 holds the zero value, not the default.
    TResizeInteger Order(-255);
    ReadBack(Lines({"5", "##_##"}), [&](PTextFile File) { Order.LoadFromDisk(File, E); });
    EXPECT_EQ(Order.GetValue(0), 0);
    EXPECT_EQ(Order.GetValue(1), 5);
    // Position 2 was not in the file, yet the answer is 2 and not -255: an array made with the
    // default -255 answers an unfilled position with the position's own number.
    EXPECT_EQ(Order.GetValue(2), 2);
    EXPECT_EQ(Back.GetValue(0), "");
}

TEST_F(AutoArraysText, ReadingEmptiesTheArrayFirst)
{
    TResizeInteger Integers(0);
    Integers.SetValue(4, 4);
    TResizeStringX2 Strings(QString{});
    Strings.SetValue(2, 2, QStringLiteral("x"));
    TResizeIntegerX3 Cube(0);
    Cube.SetValue(1, 1, 1, 1);
    // The arrays hold values beforehand, so lengths of 0 afterwards show that loading clears them.
    // An empty array is a single end line whatever its dimensions; the three loads therefore use
    // up exactly three lines, which the check for the end of the file confirms.
    ReadBack(Lines({"##_##", "##_##", "##_##"}), [&](PTextFile File) {
        Integers.LoadFromDisk(File, E);
        Strings.LoadFromDisk(File, E);
        Cube.LoadFromDisk(File, E);
        EXPECT_TRUE(File->Eof());
    });
    EXPECT_EQ(Integers.GetRealLength(), 0);
    EXPECT_EQ(Strings.GetLength(), 0);
    EXPECT_EQ(Cube.GetLength(1), 0);
}

TEST_F(AutoArraysText, CommentsInsideAndAtTheEnd)
{
    TResizeInteger Integers(0);
    TResizeString Strings(QString{});
    // A comment may stand before an array, between its values and behind the last end line. The
    // one between 1 and 2 takes up no position, so the real length is 2.
    ReadBack(QByteArray("; Integers\r\n1\r\n; between\r\n2\r\n##_##\r\n; Strings\r\na\r\nb\r\n; the end"),
             [&](PTextFile File) {
                 Integers.LoadFromDisk(File, E);
                 Strings.LoadFromDisk(File, E);
             });
    EXPECT_EQ(Integers.GetRealLength(), 2);
    EXPECT_EQ(Integers.GetValue(2), 2);
    EXPECT_EQ(Strings.GetRealLength(), 2);
    EXPECT_EQ(Strings.GetValue(2), "b");

    // A trailing comment also ends a numeric array without an error.
    TResizeInteger Numbers(0);
    // The comment is the last line of the file, so the line reader returns the end line in its
    // place. Without it the numeric reader would meet an empty text at the end of the file and
    // raise a conversion error.
    EXPECT_NO_THROW(ReadBack(QByteArray("3\n4\n; tail\n"), [&](PTextFile File) { Numbers.LoadFromDisk(File, E); }));
    EXPECT_EQ(Numbers.GetRealLength(), 2);
}

TEST_F(AutoArraysText, TwoDimensionalRowsStopAtTheFirstEmptyRow)
{
    struct TCase {
        const char* Name;
        std::vector<std::vector<int32_t>> Rows;
        QByteArray Bytes;
    };
    // The value -999999 is an end mark inside a row unless it stands at position 1. {5, -999999,
    // 7} is therefore written as 5 alone and the 7 is left out, while {-999999, 8} is written
    // whole. The last end line closes the table, so an empty table is just that line.
    const TCase Cases[] = {
        // The worked example: row 2 holds only defaults, so it ends the array.
        {"worked example", {{4, 0, 6}, {0, 0}}, Lines({"4", "0", "6", "##_##", "##_##"})},
        {"row 2 of defaults hides row 3", {{1, 2}, {0}, {3}}, Lines({"1", "2", "##_##", "##_##"})},
        {"end mark after position 1", {{5, -999999, 7}}, Lines({"5", "##_##", "##_##"})},
        {"end mark at position 1", {{-999999, 8}, {9}}, Lines({"-999999", "8", "##_##", "9", "##_##", "##_##"})},
        {"empty", {}, Lines({"##_##"})},
    };
    for (const TCase& Case : Cases) {
        // A new array for each case keeps rows of an earlier case out of the bytes compared below.
        TResizeIntegerX2 Array(0);
        for (int r = 0; r < int(Case.Rows.size()); ++r)
            for (int p = 0; p < int(Case.Rows[r].size()); ++p)
                Array.SetValue(r + 1, p + 1, Case.Rows[r][p]);
        const QByteArray Bytes = Written([&](PTextFile File) { Array.SaveToDisk(File, E); });
        EXPECT_EQ(Bytes, Case.Bytes) << Case.Name;
    }

    TResizeIntegerX2 Back(0);
    ReadBack(Lines({"4", "0", "6", "##_##", "##_##"}), [&](PTextFile File) { Back.LoadFromDisk(File, E); });
    // The empty second row ends the table and is not counted as a row.
    EXPECT_EQ(Back.GetLength2(), 1);
    EXPECT_EQ(Back.GetValue(1, 3), 6);
    EXPECT_EQ(Back.GetValue(2, 1), 0);
    EXPECT_EQ(Back.GetLength(0), 0);  // row 0 is empty after reading

    // A string table's row of defaults ends it the same way; a Boolean row counts its allocation.
    TResizeStringX2 Strings(QStringLiteral("-"));
    // Position 1 of this row is filled with the default "-" by the growth. It is written because a
    // value that differs follows it; only defaults at the end of a row are dropped.
    Strings.SetValue(1, 2, QStringLiteral("b"));
    Strings.SetValue(2, 1, QStringLiteral("-"));
    Strings.SetValue(3, 1, QStringLiteral("c"));
    EXPECT_EQ(Written([&](PTextFile File) { Strings.SaveToDisk(File, E); }), Lines({"-", "b", "##_##", "##_##"}));
    TResizeBooleanX2 Flags(false);
    // Both values of row 2 are the default, yet the row is written because its positions are
    // allocated. Row 1 also comes out two wide, as TRUE and FALSE, though only its first position
    // is set.
    Flags.SetValue(2, 2, false);
    Flags.SetValue(1, 1, true);
    EXPECT_EQ(Written([&](PTextFile File) { Flags.SaveToDisk(File, E); }),
              Lines({"TRUE", "FALSE", "##_##", "FALSE", "FALSE", "##_##", "##_##"}));
}

TEST_F(AutoArraysText, ThreeDimensionalSlicesStopAtTheFirstEmptySlice)
{
    TResizeIntegerX3 Array(-1);
    Array.SetValue(1, 1, 1, 1);
    Array.SetValue(1, 1, 2, 2);
    Array.SetValue(1, 2, 1, 3);
    Array.SetValue(1, 4, 1, 4);  // row 3 of slice 1 is missing: row 4 is not written
    Array.SetValue(3, 1, 1, 5);  // slice 2 is empty: slice 3 is not written
    TResizeIntegerX3 Back(-1);
    // The file reads: row 1 is 1, 2 and an end line; row 2 is 3 and an end line; the third end
    // line stands for the missing row 3 and closes the slice; the fourth stands for the empty
    // slice 2 and closes the array. The 4 and the 5 are lost, and Back answers -1 for them.
    EXPECT_EQ(RoundTrip(Array, Back), Lines({"1", "2", "##_##", "3", "##_##", "##_##", "##_##"}));
    EXPECT_EQ(Back.GetValue(1, 1, 2), 2);
    EXPECT_EQ(Back.GetValue(1, 2, 1), 3);
    EXPECT_EQ(Back.GetLength(1), 2);
    EXPECT_EQ(Back.GetValue(1, 4, 1), -1);
    EXPECT_EQ(Back.GetValue(3, 1, 1), -1);

    // Positions hold what they hold: the zeros of growth are written too.
    TResizeIntegerX3 Sparse(-1);
    Sparse.SetValue(1, 1, 3, 7);
    Sparse.SetValue(2, 1, 1, 8);
    TResizeIntegerX3 SparseBack(-1);
    // The three end lines behind the 8 close the row, the slice and the array, in that order.
    EXPECT_EQ(RoundTrip(Sparse, SparseBack),
              Lines({"0", "0", "7", "##_##", "##_##", "8", "##_##", "##_##", "##_##"}));
    EXPECT_EQ(SparseBack.GetValue(2, 1, 1), 8);
}

TEST_F(AutoArraysText, EveryClassRoundTripsByteForByte)
{
    TResizeBoolean Booleans(true);
    // Setting position 3 fills positions 1 and 2 with the default true, and they are written as
    // TRUE.
    Booleans.SetValue(3, false);
    TResizeBoolean BooleansBack(false);
    EXPECT_EQ(RoundTrip(Booleans, BooleansBack), Lines({"TRUE", "TRUE", "FALSE", "##_##"}));

    TResizeChar Chars(QLatin1Char(' '));
    Chars.SetValue(1, QLatin1Char('I'));
    // Position 2 is left to the default, a space, which goes out as a line holding one space. The
    // accented letter takes a single byte, E9, because the file is in a one-byte code page and not
    // in UTF-8.
    Chars.SetValue(3, QChar(0x00E9));
    TResizeChar CharsBack(QLatin1Char('x'));
    EXPECT_EQ(RoundTrip(Chars, CharsBack), QByteArray("I\r\n \r\n\xe9\r\n##_##\r\n"));
    EXPECT_EQ(CharsBack.GetValue(3), QChar(0x00E9));

    TResizeString Strings(QString{});
    Strings.SetValue(1, QString::fromUtf8("caf\u00e9 \u20ac"));
    Strings.SetValue(2, QStringLiteral(" lead and trail "));
    TResizeString StringsBack(QString{});
    // Blanks around a text are part of it and must survive both ways; trimming a line in the
    // reader would break this.
    EXPECT_EQ(RoundTrip(Strings, StringsBack), QByteArray("caf\xe9 \x80\r\n lead and trail \r\n##_##\r\n"));

    TResizeBooleanX2 Flags(false);
    Flags.SetValue(1, 3, true);
    Flags.SetValue(2, 1, true);
    // The default true here is the opposite of the one saved, so the false at (1, 2) must have
    // come from the file.
    TResizeBooleanX2 FlagsBack(true);
    RoundTrip(Flags, FlagsBack);
    EXPECT_EQ(FlagsBack.GetValue(1, 3), true);
    EXPECT_EQ(FlagsBack.GetValue(1, 2), false);

    TResizeStringX2 Table(QString{});
    Table.SetValue(1, 2, QStringLiteral("b"));
    Table.SetValue(2, 1, QStringLiteral("c"));
    TResizeStringX2 TableBack(QString{});
    EXPECT_EQ(RoundTrip(Table, TableBack), Lines({"", "b", "##_##", "c", "##_##", "##_##"}));
    EXPECT_EQ(TableBack.GetValue(2, 1), "c");
}

TEST_F(AutoArraysText, SixtyFiveThousandStringsRoundTripWhole)
{
    // The cycle mixes a text that needs escaping, an empty one and a plain one. 65535 is 3 times
    // 21845, so the last position holds "a"; if it held the empty default, it would not be written
    // and the real length would come back shorter.
    const QString Cycle[] = {QStringLiteral(";x"), QString(), QStringLiteral("a")};
    TResizeString Array(QString{});
    for (int i = 1; i <= 65535; ++i)
        Array.SetValue(i, Cycle[(i - 1) % 3]);
    ASSERT_EQ(Array.GetLength(), 65535);
    TResizeString Back(QStringLiteral("unused"));
    const QByteArray Bytes = RoundTrip(Array, Back);
    EXPECT_TRUE(Bytes.startsWith("\x01;x\r\n\r\na\r\n\x01;x\r\n"));
    ASSERT_EQ(Back.GetRealLength(), 65535);
    // Differences are counted and checked once, so a broken reader gives one failure and not
    // thousands.
    int Wrong = 0;
    for (int i = 1; i <= 65535; ++i)
        Wrong += Back.GetValue(i) != Cycle[(i - 1) % 3];
    EXPECT_EQ(Wrong, 0);
}

// A text that would read back as a comment, as more than one line or as the end line is
// written as character 1 and its escaped form; other texts stay exactly as older files hold them.
TEST_F(AutoArraysText, TextsThatWouldReadBackWrongAreEscaped)
{
    struct TCase {
        QString Value;
        QByteArray Line;
    };
    // In an escaped line a backslash and three decimal digits stand for a character: 013 is the
    // carriage return, 010 the line feed, 060 and 062 the angle brackets. A backslash is doubled.
    // Texts that need no escape keep their backslashes and brackets as they are, and a semicolon
    // counts only as the first character.
    const TCase Cases[] = {
        {QStringLiteral(";x"), "\x01;x"},
        {QStringLiteral(";"), "\x01;"},
        {QStringLiteral("one\r\ntwo"), "\x01one\\013\\010two"},
        {QStringLiteral("lf\n"), "\x01lf\\010"},
        {QString(QChar(1)) + QStringLiteral("raw"), "\x01\\001raw"},
        {QStringLiteral("##_##"), "\x01##_##"},
        {QStringLiteral(";<\\>\u20ac"), "\x01;\\060\\\\\\062\\u20AC"},
        {QStringLiteral("back\\slash <b>"), "back\\slash <b>"},
        {QStringLiteral("a;b"), "a;b"},
        {QStringLiteral(" ;lead"), " ;lead"},
    };
    TResizeString Array(QString{});
    TResizeStringX2 Table(QString{});
    QByteArray Expected;
    int Position = 0;
    for (const TCase& Case : Cases) {
        ++Position;
        Array.SetValue(Position, Case.Value);
        // The same texts also fill row 1 of a table, so its file must be the same lines with one
        // more end line, the one that closes the table.
        Table.SetValue(1, Position, Case.Value);
        Expected.append(Case.Line).append("\r\n");
    }
    TResizeString Back(QString{});
    EXPECT_EQ(RoundTrip(Array, Back), Expected + "##_##\r\n");
    TResizeStringX2 TableBack(QString{});
    EXPECT_EQ(RoundTrip(Table, TableBack), Expected + "##_##\r\n##_##\r\n");
    for (int i = 1; i <= Position; ++i) {
        EXPECT_EQ(Back.GetValue(i), Cases[i - 1].Value) << i;
        EXPECT_EQ(TableBack.GetValue(1, i), Cases[i - 1].Value) << i;
    }

    TResizeChar Chars(QLatin1Char(' '));
    // A lone backslash needs no escape, as only a line starting with character 1 is decoded.
    // Character 0 goes out as a raw zero byte.
    const QChar CharValues[] = {QLatin1Char(';'), QLatin1Char('\n'), QChar(1), QLatin1Char('\\'), QChar(0)};
    for (int i = 0; i < 5; ++i)
        Chars.SetValue(i + 1, CharValues[i]);
    TResizeChar CharsBack(QLatin1Char(' '));
    const char CharBytes[] = "\x01;\r\n\x01\\010\r\n\x01\\001\r\n\\\r\n\0\r\n##_##\r\n";
    // The length is given explicitly because the bytes contain a zero, at which a plain C string
    // would end; the 1 taken off is the literal's own terminator.
    EXPECT_EQ(RoundTrip(Chars, CharsBack), QByteArray(CharBytes, sizeof(CharBytes) - 1));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(CharsBack.GetValue(i + 1), CharValues[i]) << i;
}

// Names in letters the code page lacks keep every letter; the file stays in the code page, and a
// name the code page holds is written as it always was.
TEST_F(AutoArraysText, NamesOutsideTheCodePageComeBackWhole)
{
    // The names cover letters with codes below 1000, letters above that, a name the code page
    // holds completely, a real question mark that must not be confused with a replaced letter, and
    // a character outside the 16-bit range.
    const QStringList Names = {QStringLiteral("\u0141ukasz \u010Cern\u00FD"),
                               QStringLiteral("\u0393\u03B9\u03CE\u03C1\u03B3\u03BF\u03C2 \u03A0\u03B1\u03C0\u03AC\u03C2"),
                               QStringLiteral("\u0421\u0435\u0440\u0433\u0435\u0439 \u0418\u0432\u0430\u043D\u043E\u0432"),
                               QStringLiteral("Jos\u00E9 M\u00FCller \u20AC5"),
                               QStringLiteral("Hana ?"),
                               QStringLiteral("Zo\u00EB \U0001F3C1")};
    TResizeString Array(QString{});
    TResizeStringX2 Table(QString{});
    for (int i = 0; i < Names.size(); ++i) {
        Array.SetValue(i + 1, Names[i]);
        Table.SetValue(1, i + 1, Names[i]);
    }
    TResizeString Back(QString{});
    const QByteArray Bytes = RoundTrip(Array, Back);
    TResizeStringX2 TableBack(QString{});
    RoundTrip(Table, TableBack);
    for (int i = 0; i < Names.size(); ++i) {
        EXPECT_EQ(Back.GetValue(i + 1), Names[i]) << i;
        EXPECT_EQ(TableBack.GetValue(1, i + 1), Names[i]) << i;
    }
    // Splitting at the line feed leaves the carriage return on each piece, hence the \r in the
    // expected lines. The local name hides the helper Lines for the rest of this test.
    const QList<QByteArray> Lines = Bytes.split('\n');
    // Once a text is escaped, its other accented letters are escaped too: 253 is the last letter
    // of the name, although the code page could hold it.
    EXPECT_EQ(Lines[0], "\x01\\321ukasz \\268ern\\253\r");
    EXPECT_TRUE(Lines[1].startsWith("\x01\\915\\953\\974"));
    EXPECT_TRUE(Lines[2].startsWith("\x01\\u0421\\u0435"));
    // The literal is split before the 5 because a hexadecimal escape takes in every hexadecimal
    // digit that follows it.
    EXPECT_EQ(Lines[3], "Jos\xe9 M\xfcller \x80" "5\r");
    EXPECT_EQ(Lines[4], "Hana ?\r");
    // The flag character lies beyond 16 bits and is written as its two surrogate halves, which the
    // reader has to join again in the same order.
    EXPECT_TRUE(Lines[5].startsWith("\x01Zo\\235 \\uD83C\\uDFC1"));
}

// Infinity and not-a-number are never taken, so the file a real array writes always reads back,
// and the values after such a one are not lost.
TEST_F(AutoArraysText, RealArraysRefuseWhatTheirFileCannotCarry)
{
    const double Refused[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    TextLoggedLines.clear();
    SetAutoArraysLogRoutine(CaptureTextLog);
    TResizeDouble Fees(0.0);
    TResizeDoubleX2 Gaps(0.5);
    TResizeDoubleX3 Times(0.0);
    Fees.SetValue(1, 2.5);
    Gaps.SetValue(1, 1, 2.5);
    Times.SetValue(1, 1, 1, 2.5);
    for (const double Value : Refused) {
        Fees.SetValue(1, Value);
        Fees.SetValue(2, Value);
        Gaps.SetValue(1, 1, Value);
        Times.SetValue(1, 1, 1, Value);
    }
    // The hook is taken out before the round trip, so only the refused SetValue calls can be in
    // the list counted below.
    SetAutoArraysLogRoutine(nullptr);
    EXPECT_EQ(Fees.GetValue(1), 2.5);
    EXPECT_EQ(Fees.GetLength(), 1) << "a refused value does not grow the array";
    EXPECT_EQ(Gaps.GetValue(1, 1), 2.5);
    EXPECT_EQ(Times.GetValue(1, 1, 1), 2.5);
    // Three refused values with four calls each, two on Fees and one each on Gaps and Times, make
    // twelve lines.
    EXPECT_EQ(TextLoggedLines.filter("SetValue : Value").size(), 12);

    Fees.SetValue(2, 7.0);
    TResizeDouble Back(0.0);
    EXPECT_EQ(RoundTrip(Fees, Back), "     2.500\r\n     7.000\r\n##_##\r\n");
    EXPECT_EQ(Back.GetValue(2), 7.0);

    // What no reader takes is written as 0: an array made with such a default is the one way in.
    TResizeDouble Odd(std::numeric_limits<double>::infinity());
    // Setting position 2 fills position 1 with the default, infinity, without passing it through
    // the check in SetValue.
    Odd.SetValue(2, 1.0);
    EXPECT_EQ(Written([&](PTextFile File) { Odd.SaveToDisk(File, E); }), "     0.000\r\n     1.000\r\n##_##\r\n");
}

TEST_F(AutoArraysText, OldFilesReadAsBefore)
{
    TResizeString Array(QString{});
    // Escapes are decoded only in a line that starts with character 1. "\013abc" therefore stays
    // eight... characters as written, and a character 1 further inside a text is ordinary data.
    ReadBack(Lines({"\\013abc", "<b>\\\\", "; a comment", "x\x01y", "##_##"}),
             [&](PTextFile File) { Array.LoadFromDisk(File, E); });
    EXPECT_EQ(Array.GetRealLength(), 3);
    EXPECT_EQ(Array.GetValue(1), "\\013abc");
    EXPECT_EQ(Array.GetValue(2), "<b>\\\\");
    EXPECT_EQ(Array.GetValue(3), QStringLiteral("x") + QChar(1) + QStringLiteral("y"));
}

TEST_F(AutoArraysText, ANonNumericLineRaisesAConversionErrorAndKeepsWhatCameBefore)
{
    TResizeInteger Integers(0);
    try {
        // 1 and 2 are stored before "x3" raises the error, and the 4 behind it is not read. The
        // error is caught by hand because its message must name the offending line in quotes.
        ReadBack(Lines({"1", "2", "x3", "4", "##_##"}), [&](PTextFile File) { Integers.LoadFromDisk(File, E); });
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& Error) {
        EXPECT_TRUE(Error.Message().contains("'x3'")) << Error.what();
    }
    EXPECT_EQ(Integers.GetRealLength(), 2);
    EXPECT_EQ(Integers.GetValue(2), 2);

    struct TCase {
        const char* Name;
        QByteArray Bytes;
        const char* Named;
        std::function<void(PTextFile)> Load;
    };
    TResizeDouble Doubles(0.0);
    TResizeIntegerX2 Table(0);
    TResizeIntegerX3 Cube(0);
    // The cases share the arrays above, and a load empties its array before reading. "2147483648"
    // is one above the largest 32-bit value. In the end-of-file case the reader gets an empty text
    // once the lines run out, which is no number, so the message names ''. The cube stores 7,
    // leaves slice 1 after two end lines and fails on "-" in slice 2.
    const TCase Cases[] = {
        {"double", Lines({"1.5", "abc", "##_##"}), "'abc'", [&](PTextFile F) { Doubles.LoadFromDisk(F, E); }},
        {"double of two points", Lines({"1.2.3"}), "'1.2.3'", [&](PTextFile F) { Doubles.LoadFromDisk(F, E); }},
        {"integer with trailing text", Lines({"12 "}), "'12 '", [&](PTextFile F) { Integers.LoadFromDisk(F, E); }},
        {"integer out of range", Lines({"2147483648"}), "'2147483648'",
         [&](PTextFile F) { Integers.LoadFromDisk(F, E); }},
        {"end of file in an integer array", Lines({"1"}), "''", [&](PTextFile F) { Integers.LoadFromDisk(F, E); }},
        {"table", Lines({"7", "##_##", "8", "9x"}), "'9x'", [&](PTextFile F) { Table.LoadFromDisk(F, E); }},
        {"cube", Lines({"7", "##_##", "##_##", "-"}), "'-'", [&](PTextFile F) { Cube.LoadFromDisk(F, E); }},
    };
    for (const TCase& Case : Cases) {
        try {
            ReadBack(Case.Bytes, Case.Load);
            ADD_FAILURE() << Case.Name << ": no error";
        } catch (const EConvertError& Error) {
            EXPECT_TRUE(Error.Message().contains(QString::fromUtf8(Case.Named))) << Case.Name << ": " << Error.what();
        }
    }
    EXPECT_DOUBLE_EQ(Doubles.GetValue(1), 0.0);  // the second case emptied it first
    // This 1 comes from the end-of-file case, the last one to load Integers.
    EXPECT_EQ(Integers.GetValue(1), 1);
    EXPECT_EQ(Table.GetValue(1, 1), 7);
    EXPECT_EQ(Table.GetValue(2, 1), 8);
    EXPECT_EQ(Cube.GetValue(1, 1, 1), 7);
}

TEST_F(AutoArraysText, TextReadersStopWithoutStoringTheFileLastLine)
{
    TResizeString Strings(QStringLiteral("-"));
    // With no end line, a text reader cannot fail on a bad value as a numeric one does; it stops
    // at the last line of the file. That line, "b", is taken for the end and not stored, so
    // position 2 answers with the default.
    ReadBack(QByteArray("a\r\nb\r\n"), [&](PTextFile File) { Strings.LoadFromDisk(File, E); });
    EXPECT_EQ(Strings.GetRealLength(), 1);
    EXPECT_EQ(Strings.GetValue(2), "-");

    TResizeBoolean Booleans(false);
    TResizeChar Chars(QLatin1Char('-'));
    TResizeStringX2 Table(QString{});
    TResizeBooleanX2 Flags(false);
    ReadBack(QByteArray("TRUE\nTRUE"), [&](PTextFile File) { Booleans.LoadFromDisk(File, E); });
    ReadBack(QByteArray("a\nb\n"), [&](PTextFile File) { Chars.LoadFromDisk(File, E); });
    // Row 1 is "a". Row 2 keeps "b" and drops "c", the last line, which leaves two rows with one
    // position in the second.
    ReadBack(QByteArray("a\n##_##\nb\nc\n"), [&](PTextFile File) { Table.LoadFromDisk(File, E); });
    ReadBack(QByteArray("TRUE\n"), [&](PTextFile File) { Flags.LoadFromDisk(File, E); });
    EXPECT_EQ(Booleans.GetLength(), 1);
    EXPECT_EQ(Chars.GetLength(), 1);
    EXPECT_EQ(Table.GetLength(), 2);
    EXPECT_EQ(Table.GetLength(2), 1);
    // The only line is also the last one, so no row comes into being.
    EXPECT_EQ(Flags.GetLength(), 0);
}

TEST_F(AutoArraysText, ADamagedFileCannotGrowAnArrayBeyondTheLimit)
{
    TextLoggedLines.clear();
    const TScopedSeam Log(AutoArraysLog, CaptureTextLog);
    QByteArray Bytes;
    // The file holds 65540 values, five more than the 65535 positions an array may have.
    for (int i = 1; i <= 65540; ++i)
        Bytes.append(QByteArray::number(i)).append('\n');
    Bytes.append("##_##\nafter\n");
    TResizeInteger Array(0);
    ReadBack(Bytes, [&](PTextFile File) {
        Array.LoadFromDisk(File, E);
        // The surplus lines must still be read and dropped; stopping at the limit would leave the
        // next array in the file to start in the middle of this one.
        EXPECT_EQ(File->ReadLine(), "after");  // the reader still ends at the end line
    });
    EXPECT_EQ(Array.GetRealLength(), 65535);
    EXPECT_EQ(Array.GetValue(65535), 65535);
    // The five dropped values together give one log line, not one each.
    EXPECT_EQ(TextLoggedLines.size(), 1);
}
