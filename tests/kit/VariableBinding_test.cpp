/*
 * Checks how text and variables are converted into each other: TextToValue reads a text by its TV_
 * kind and stores the result through a binding, and ValueToText makes the text to show. A binding
 * forms on the spot from a plain variable, or from an auto array with one to three indices, and
 * some kinds treat the two differently. Beeps, case conversion and the default locale are state
 * outside the bindings that the tests count or change. The last test follows the parent chain from
 * a control to the owner that is told of changes.
 */
#include "ControlTest.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvExceptions.h"
#include "kit/tvVariableBinding.h"

#include <QLocale>

namespace {

class VariableBindingTest : public TControlTest {};

// One text with its limits and what a single store must leave behind. Beeps is the count for one
// store, and the test makes two for each case.
struct TLimitCase {
    const char* Text;
    int MinValue;
    int MaxValue;
    int Stored;
    int Beeps;
};

// A text that is no number becomes 0 first, and the limits apply to that 0: "abc" with a minimum
// of 3 ends as 3 with a beep. A limit of 0 means no limit, which is why "-5" passes a minimum of 0
// and "0" is raised to 1 despite a maximum of 0. A number too large for 32 bits counts as 0,
// without a beep.
TEST_F(VariableBindingTest, IntegerLimitsInOrderWithBeeps)
{
    const TLimitCase Cases[] = {
        {"75", 0, 59, 59, 1},    // above the maximum
        {"40", 0, 59, 40, 0},
        {"12", 0, -1, 0, 0},     // a maximum of −1 is a silent limit of 0
        {"-5", 0, -1, -5, 0},
        {"0", 1, 0, 1, 1},       // below the minimum
        {"-20", -10, 0, -10, 1},
        {"abc", 0, 0, 0, 0},     // not a number
        {"abc", 3, 0, 3, 1},     // not a number, then the minimum
        {"99999999999", 0, 0, 0, 0},
    };
    for (const TLimitCase& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        // No case expects 77, so a store that does not happen shows up.
        int32_t Plain = 77;
        TResizeIntegerX3 Cube(0);
        BeepCount = 0;
        TextToValue(QString::fromLatin1(Case.Text), Plain, TV_INTEGER_NUMBER, 0, 0, false, Case.MinValue,
                    Case.MaxValue);
        // The same text goes into a three-index element, to hold plain variables and arrays to the
        // same limits.
        TextToValue(QString::fromLatin1(Case.Text), {Cube, 2, 3, 4}, TV_INTEGER_NUMBER, 0, 0, false,
                    Case.MinValue, Case.MaxValue);
        EXPECT_EQ(Plain, Case.Stored);
        EXPECT_EQ(Cube.GetValue(2, 3, 4), Case.Stored);
        EXPECT_EQ(BeepCount, 2 * Case.Beeps);
    }
}

TEST_F(VariableBindingTest, WordKeepsTheLow16BitsOfAPlainWordAndLimitsLikeIntegers)
{
    uint16_t Word = 1;
    // 70000 does not fit 16 bits: 70000 - 65536 = 4464 stays.
    TextToValue(QStringLiteral("70000"), Word, TV_WORD_NUMBER);
    EXPECT_EQ(Word, 4464);
    TextToValue(QStringLiteral("150"), Word, TV_WORD_NUMBER, 0, 0, false, 0, 100);
    EXPECT_EQ(Word, 100);
    // Counted over both stores: cutting 150 to 100 beeps, wrapping 70000 does not.
    EXPECT_EQ(BeepCount, 1);

    TResizeInteger Counts(0);
    // An array element of the word kind is a full integer, so nothing is cut off here.
    TextToValue(QStringLiteral("70000"), {Counts, 3}, TV_WORD_NUMBER);
    EXPECT_EQ(Counts.GetValue(3), 70000);
}

// The boolean kind takes "-1" alone as true. The check box kind takes every text here but "0" as
// true, even an empty one.
TEST_F(VariableBindingTest, BooleanTextsOfTheTwoBooleanKinds)
{
    struct TCase {
        const char* Text;
        bool Value;
        bool CheckBoxValue;
    };
    const TCase Cases[] = {{"-1", true, true}, {"1", false, true}, {"TRUE", false, true},
                           {"", false, true},  {"abc", false, true}, {"0", false, false}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        // Both start as the opposite of what is expected, so that a missing store fails.
        bool Value = !Case.Value;
        bool CheckBoxValue = !Case.CheckBoxValue;
        TextToValue(QString::fromLatin1(Case.Text), Value, TV_BOOLEAN_VALUE);
        TextToValue(QString::fromLatin1(Case.Text), CheckBoxValue, TV_CHECKBOX_BOOLEAN);
        EXPECT_EQ(Value, Case.Value);
        EXPECT_EQ(CheckBoxValue, Case.CheckBoxValue);
    }
    bool Flag = true;
    // True is shown as -1, the one text the boolean kind reads back as true.
    EXPECT_EQ(ValueToText(Flag, TV_BOOLEAN_VALUE), QStringLiteral("-1"));
    Flag = false;
    EXPECT_EQ(ValueToText(Flag, TV_BOOLEAN_VALUE), QStringLiteral("0"));

    // The check box kind stores nothing into a two-dimensional element.
    TResizeBooleanX2 Flags(false);
    TextToValue(QStringLiteral("-1"), {Flags, 1, 2}, TV_CHECKBOX_BOOLEAN);
    EXPECT_FALSE(Flags.GetValue(1, 2));
    // The same element does take the plain boolean kind, so it is the kind that decides, not the
    // binding.
    TextToValue(QStringLiteral("-1"), {Flags, 1, 2}, TV_BOOLEAN_VALUE);
    EXPECT_TRUE(Flags.GetValue(1, 2));
}

TEST_F(VariableBindingTest, DisplayTextsAreCutToFormatNumberAndLoseTrailingBlanks)
{
    QString Name = QStringLiteral("Smith   ");
    EXPECT_EQ(ValueToText(Name, TV_LONG_STRING), QStringLiteral("Smith"));
    // Without a format number the text is shown whole; with 3, the first three characters remain.
    EXPECT_EQ(ValueToText(Name, TV_LONG_STRING, 3), QStringLiteral("Smi"));
    int32_t Number = 12345;
    EXPECT_EQ(ValueToText(Number, TV_INTEGER_NUMBER, 3), QStringLiteral("123"));
    EXPECT_EQ(ValueToText(Number, TV_INTEGER_NUMBER, 2), QStringLiteral("12"));
    EXPECT_EQ(ValueToText(Number, TV_LONGINT_NUMBER), QStringLiteral("12345"));
    QChar Blank = QLatin1Char(' ');
    // A lone blank is itself a trailing blank, so the text is empty. Reading an empty text stores
    // a blank again, so the round trip holds.
    EXPECT_EQ(ValueToText(Blank, TV_CHARACTER), QString());
    uint16_t Word = 65535;
    EXPECT_EQ(ValueToText(Word, TV_WORD_NUMBER), QStringLiteral("65535"));
}

// A text that did not match the element would overwrite it when written back, so showing and
// storing must agree on the word kind.
TEST_F(VariableBindingTest, AWordInAnArrayShowsItsValueSoThatLeavingKeepsIt)
{
    TResizeIntegerX2 Laps(0);
    Laps.SetValue(2, 5, 42);
    const TtvBinding Binding(Laps, 2, 5);
    const QString Text = ValueToText(Binding, TV_WORD_NUMBER);
    EXPECT_EQ(Text, QStringLiteral("42"));
    TextToValue(Text, Binding, TV_WORD_NUMBER);
    EXPECT_EQ(Laps.GetValue(2, 5), 42);
}

TEST_F(VariableBindingTest, KindsWithoutATextOfTheirOwnLeaveTheTextAsPassed)
{
    int32_t Number = 5;
    QString Text = QStringLiteral("kept");
    // This form writes into the caller's text, which lets a kind with nothing to show leave it
    // alone.
    ValueToText(Number, TV_COMBOBOX_NUMBER, 0, 0, Text);
    EXPECT_EQ(Text, QStringLiteral("kept"));
    ValueToText(Number, TV_CHECKBOX, 0, 0, Text);
    EXPECT_EQ(Text, QStringLiteral("kept"));
    // A binding of another type than the kind reads shows and stores nothing.
    QString Name = QStringLiteral("Jones");
    ValueToText(Name, TV_INTEGER_NUMBER, 0, 0, Text);
    EXPECT_EQ(Text, QStringLiteral("kept"));
    TextToValue(QStringLiteral("12"), Name, TV_INTEGER_NUMBER);
    EXPECT_EQ(Name, QStringLiteral("Jones"));
    // Nor does an unbound binding.
    TextToValue(QStringLiteral("12"), TtvBinding(), TV_INTEGER_NUMBER);
    ValueToText(TtvBinding(), TV_LONG_STRING, 0, 0, Text);
    EXPECT_EQ(Text, QStringLiteral("kept"));
}

TEST_F(VariableBindingTest, CombinedKindsStoreIntoPlainVariablesOnly)
{
    QChar Letter = QLatin1Char('A');
    TextToValue(QStringLiteral("Nx"), Letter, TV_COMBOBOX_CHAR);
    EXPECT_EQ(Letter, QLatin1Char('N'));
    TextToValue(QString(), Letter, TV_COMBOBOX_CHAR_INDEX);
    EXPECT_EQ(Letter, QLatin1Char(' '));
    int32_t Number = 9;
    // The text is no number, so 0 replaces the 9.
    TextToValue(QStringLiteral("x"), Number, TV_COMBOBOX_NUMBER);
    EXPECT_EQ(Number, 0);
    QString Text;
    TextToValue(QStringLiteral("Beta"), Text, TV_COMBOBOX_STRING);
    EXPECT_EQ(Text, QStringLiteral("Beta"));

    TResizeChar Letters(QLatin1Char('-'));
    TextToValue(QStringLiteral("N"), {Letters, 1}, TV_COMBOBOX_CHAR);
    EXPECT_EQ(Letters.GetValue(1), QLatin1Char('-'));
    // Nothing is stored for the kinds whose owners convert first.
    TextToValue(QStringLiteral("2"), Number, TV_CHECKBOX);
    TextToValue(QStringLiteral("2"), Number, TV_COMBOBOX_NUMBER_INDEX);
    // Still the 0 from the "x" above; either store would have made it 2.
    EXPECT_EQ(Number, 0);
}

TEST_F(VariableBindingTest, CharactersTakeTheFirstCharacterAfterCaseConversion)
{
    QChar Letter = QLatin1Char('x');
    TextToValue(QString(), Letter, TV_CHARACTER);
    EXPECT_EQ(Letter, QLatin1Char(' '));
    TextToValue(QStringLiteral("bq"), Letter, TV_CHARACTER);
    EXPECT_EQ(Letter, QLatin1Char('b'));
    // The conversion stays set for the calls that follow. It applies only where the last argument
    // is true: "bq" gives B, while the final "smith" keeps its small letters.
    SetCaseConversion(QLatin1Char('U'));
    TextToValue(QStringLiteral("bq"), Letter, TV_CHARACTER, 0, 0, true);
    EXPECT_EQ(Letter, QLatin1Char('B'));
    QString Name;
    TextToValue(QStringLiteral("smith"), Name, TV_LONG_STRING, 0, 0, true);
    EXPECT_EQ(Name, QStringLiteral("SMITH"));
    TextToValue(QStringLiteral("smith"), Name, TV_LONG_STRING, 0, 0, false);
    EXPECT_EQ(Name, QStringLiteral("smith"));
}

TEST_F(VariableBindingTest, ArrayElementsByTheirIndices)
{
    // Braces are needed, as Names(QString()) would declare a function.
    TResizeString Names{QString()};
    TextToValue(QStringLiteral("Third"), {Names, 3}, TV_LONG_STRING);
    EXPECT_EQ(Names.GetValue(3), QStringLiteral("Third"));
    EXPECT_EQ(ValueToText({Names, 3}, TV_LONG_STRING), QStringLiteral("Third"));

    TResizeStringX2 Grid{QString()};
    TextToValue(QStringLiteral("Cell"), {Grid, 3, 4}, TV_LONG_STRING);
    EXPECT_EQ(Grid.GetValue(3, 4), QStringLiteral("Cell"));
    // The swapped indices still give the default, so the order of the indices counts.
    EXPECT_EQ(Grid.GetValue(4, 3), QString());

    TResizeLongintX2 Times(0);
    TextToValue(QStringLiteral("123456"), {Times, 2, 7}, TV_LONGINT_NUMBER);
    EXPECT_EQ(Times.GetValue(2, 7), 123456);

    TResizeDoubleX2 Fees(0.0);
    TextToValue(QStringLiteral("12.5"), {Fees, 1, 2}, TV_REAL_NUMBER);
    EXPECT_DOUBLE_EQ(Fees.GetValue(1, 2), 12.5);

    TResizeCharX2 Groups(QLatin1Char(' '));
    TextToValue(QStringLiteral("B"), {Groups, 5, 1}, TV_CHARACTER);
    EXPECT_EQ(ValueToText({Groups, 5, 1}, TV_CHARACTER), QStringLiteral("B"));
}

// The first number is the count of significant digits, the second the decimals. 3.14159 with 3 and
// 4 is rounded to 3.14 and then filled up to 3.1400. A value that rounds to zero loses its minus
// sign, and a very small one stays in the fixed form.
TEST_F(VariableBindingTest, RealNumbersShowFixedDecimalsOrTheGeneralForm)
{
    double Value = 2.5;
    EXPECT_EQ(ValueToText(Value, TV_REAL_NUMBER, 8, 2), QStringLiteral("2.50"));
    Value = 3.14159;
    EXPECT_EQ(ValueToText(Value, TV_REAL_NUMBER, 3, 4), QStringLiteral("3.1400"));
    Value = -0.001;
    EXPECT_EQ(ValueToText(Value, TV_REAL_NUMBER, 8, 2), QStringLiteral("0.00"));
    // More integer digits than the precision (0 counts as 2): the general form.
    Value = 123.0;
    EXPECT_EQ(ValueToText(Value, TV_REAL_NUMBER, 0, 0), QStringLiteral("1.2E2"));
    EXPECT_EQ(FormatRealNumber(5e-7, 2, 2), QStringLiteral("0.00"));
}

TEST_F(VariableBindingTest, RealNumbersReadDotAndCommaOnEveryLocale)
{
    for (const QLocale::Language Language : {QLocale::C, QLocale::German}) {
        // Replaces the default for the whole program; each QLocale() made afterwards follows it.
        QLocale::setDefault(QLocale(Language));
        SCOPED_TRACE(QLocale().name().toStdString());
        struct TCase {
            const char* Text;
            double Value;
        };
        // Dot and comma both mark the decimals, whichever the locale uses, so a comma does not
        // group thousands. Texts that are no number, such as "1.2.3", store 0.
        const TCase Cases[] = {{"1.5", 1.5}, {"1,5", 1.5}, {"", 0.0}, {"abc", 0.0},
                               {" 7 ", 7.0}, {"1.2E2", 120.0}, {"1.2.3", 0.0}};
        for (const TCase& Case : Cases) {
            SCOPED_TRACE(Case.Text);
            double Value = 99.0;
            TextToValue(QString::fromLatin1(Case.Text), Value, TV_REAL_NUMBER);
            EXPECT_DOUBLE_EQ(Value, Case.Value);
        }
    }
    // Shown with the locale's own separator, read back to the same value.
    QLocale::setDefault(QLocale(QLocale::German));
    double Value = 2.5;
    const QString Shown = ValueToText(Value, TV_REAL_NUMBER, 8, 2);
    EXPECT_EQ(Shown, QStringLiteral("2,50"));
    // Cleared so that 2.5 can only come from reading the text.
    Value = 0;
    TextToValue(Shown, Value, TV_REAL_NUMBER);
    EXPECT_DOUBLE_EQ(Value, 2.5);
    // Called directly, the parser throws on an exponent without digits, where the stores above
    // turn bad texts into 0.
    EXPECT_THROW(ParseRealNumber(QStringLiteral("1E")), EConvertError);
}

TEST_F(VariableBindingTest, ChangesReachTheNearestOwnerAboveTheControl)
{
    QWidget Inner(Form);
    // Declared after Inner so that it is destroyed first and leaves its parent; the other way
    // round Inner would delete an object on the stack. Inner is a plain widget, so the search has
    // to pass over it to reach Form.
    QWidget Control(&Inner);
    EXPECT_EQ(FindChangeSink(&Control), Form);
    ReportControlChange(&Control);
    EXPECT_EQ(Form->Changes, 1);
    EXPECT_EQ(Form->LastChanged, &Control);
    EXPECT_FALSE(IsOwnerReadOnly(&Control));
    Form->ReadOnly = true;
    EXPECT_TRUE(IsOwnerReadOnly(&Control));

    // A control without an owner tells nobody.
    QWidget Loose;
    ReportControlChange(&Loose);
    EXPECT_EQ(FindChangeSink(&Loose), nullptr);
    EXPECT_FALSE(IsOwnerReadOnly(&Loose));
}

} // namespace
