#include "kit/tvAutoArrays.h"
#include "kit/tvCommon.h"
#include "kit/tvExceptions.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Each test starts in proper-case mode with no excluded names.
class ConvertCaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetCaseConversion(QLatin1Char('P'));
        ConversionExcludedNames().Clear();
    }
    void TearDown() override { SetUp(); }

    static QString Converted(QString Text)
    {
        ConvertCase(Text);
        return Text;
    }
};

} // namespace

TEST_F(ConvertCaseTest, ProperCaseRules)
{
    const struct {
        const char* In;
        const char* Out;
    } Cases[] = {
        {"RED CAR CLUB", "Red Car Club"},
        {"no.5 road", "No.5 Road"},
        {"o'xyz", "O'Xyz"},
        {"mcxyz", "McXyz"},
        {"macxyz", "MacXyz"},
        {"up-hill", "Up-Hill"},
        {"a/b", "A/B"},
        {"", ""},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(Converted(QString::fromUtf8(Case.In)), QString::fromUtf8(Case.Out)) << Case.In;
}

// Names from every country: a letter is raised or lowered by its own case, in any script, and a
// name already written right comes back as it went in.
TEST_F(ConvertCaseTest, ProperCaseKnowsEveryLettersCase)
{
    const struct {
        const char* In;
        const char* Out;
    } Cases[] = {
        {"Élan Buggy", "Élan Buggy"},
        {"élan buggy", "Élan Buggy"},
        {"ÉLAN BUGGY", "Élan Buggy"},
        {"émile zola", "Émile Zola"},
        {"ØYVIND ødegård", "Øyvind Ødegård"},
        {"åsa öberg", "Åsa Öberg"},
        {"jean-émile o'élan", "Jean-Émile O'Élan"},
        {"mcéwan macélan", "McÉwan MacÉlan"},
        {"σοφία ΠΑΠΠΆ", "Σοφία Παππά"},
        {"иван ПЕТРОВ", "Иван Петров"},
        {"İlker çelik", "İlker Çelik"},  // the dotted capital stays one letter
        {"straße", "Straße"},
        {"ǆemal", "ǅemal"},  // a digraph takes its title form at a word's start
        {"\xf0\x90\x90\xa8\xf0\x90\x90\x80", "\xf0\x90\x90\x80\xf0\x90\x90\xa8"},  // beyond the first plane
        {"no.5 ÉTAGE", "No.5 Étage"},
    };
    for (const auto& Case : Cases) {
        const QString In = QString::fromUtf8(Case.In);
        const QString Out = QString::fromUtf8(Case.Out);
        EXPECT_EQ(Converted(In), Out) << Case.In;
        EXPECT_EQ(Converted(Out), Out) << Case.Out << " is already right";
    }
}

// An excluded name is found and restored whatever the letters of the text around it.
TEST_F(ConvertCaseTest, ExcludedNamesAmongAccentedLetters)
{
    ConversionExcludedNames().SetValue(1, QStringLiteral("DuPré"));
    EXPECT_EQ(Converted(QStringLiteral("ÉLODIE DUPRÉ")), QStringLiteral("Élodie DuPré"));
}

TEST_F(ConvertCaseTest, ExcludedNamesRestoreTheirSpelling)
{
    ConversionExcludedNames().SetValue(1, "XyZ");
    EXPECT_EQ(Converted("abc xyz"), "Abc XyZ");

    // A name is found anywhere, also inside a longer word; only the first match is applied.
    ConversionExcludedNames().Clear();
    ConversionExcludedNames().SetValue(1, "Yz");
    ConversionExcludedNames().SetValue(2, "ABC");
    EXPECT_EQ(Converted("abc xyz"), "Abc XYz");

    // An empty name does not stop the names after it.
    ConversionExcludedNames().Clear();
    ConversionExcludedNames().SetValue(1, "");
    ConversionExcludedNames().SetValue(2, "McDONALD");
    EXPECT_EQ(Converted("ronald mcdonald"), "Ronald McDONALD");
}

TEST_F(ConvertCaseTest, UpperAndLeaveModes)
{
    ConversionExcludedNames().SetValue(1, "XyZ");
    SetCaseConversion(QLatin1Char('U'));
    EXPECT_EQ(Converted("abc xyz"), "ABC XYZ");
    SetCaseConversion(QLatin1Char('L'));
    EXPECT_EQ(Converted("abc xYz"), "abc xYz");
}

TEST_F(ConvertCaseTest, ArrayElements)
{
    TResizeString Names(QString{});
    Names.SetValue(2, "john smith");
    ConvertArrayElementCase(Names, 2);
    EXPECT_EQ(Names.GetValue(2), "John Smith");
    TResizeStringX2 Grid(QString{});
    Grid.SetValue(1, 3, "ANN LEE");
    ConvertArrayElementCaseX2(Grid, 1, 3);
    EXPECT_EQ(Grid.GetValue(1, 3), "Ann Lee");
}

TEST(ParseDecimal, ReadsEitherSeparator)
{
    const struct {
        const char* In;
        double Out;
    } Cases[] = {
        {"12", 12},     {"3,75", 3.75},     {"1.05", 1.05},  {"7.", 7},
        {"-2.5", -2.5}, {"-0.5", -0.5},     {"-3.25", -3.25}, {"     0.750", 0.75},
        {"1234567.891", 1234567.891}, {"0.000", 0},
    };
    for (const auto& Case : Cases)
        EXPECT_DOUBLE_EQ(ParseDecimal(QString::fromLatin1(Case.In)), Case.Out) << Case.In;
}

TEST(ParseDecimal, RejectsWhatIsNotANumber)
{
    for (const char* Bad : {"1.2.3", "", "abc", "1.5x", "12 ", "--1", "1e5", "1.-5", "1,-5", "1.+5", "-1.-5"})
        EXPECT_THROW(ParseDecimal(QString::fromLatin1(Bad)), EConvertError) << Bad;
    // Too many digits for a double: no infinity comes out of a data file.
    const QString Huge = QString(320, QLatin1Char('9'));
    for (const QString& Bad : {Huge, "-" + Huge, Huge + ".5", "1." + Huge})
        EXPECT_THROW(ParseDecimal(Bad), EConvertError) << Bad.size();
    EXPECT_DOUBLE_EQ(ParseDecimal(QString(300, QLatin1Char('9'))), 1e300) << "a large number within range";
}

TEST(BooleanText, OnlyExactTrueIsTrue)
{
    EXPECT_EQ(BooleanToText(true), "TRUE");
    EXPECT_EQ(BooleanToText(false), "FALSE");
    EXPECT_TRUE(TextToBoolean("TRUE"));
    for (const char* Other : {"True", "true", "TRUE ", "-1", ""})
        EXPECT_FALSE(TextToBoolean(QString::fromLatin1(Other))) << Other;
}

TEST(ProgramSwitches, LayoutPathIsKeptUntilTheEnd)
{
    SetIniFileName("/data/Components01.dat");
    EXPECT_EQ(GetIniFileName(), "/data/Components01.dat");
    FinaliseCommon();
    EXPECT_EQ(GetIniFileName(), "");
}

// The terminating flag never goes back, so it is raised in a child process of its own.
TEST(ProgramSwitchesDeathTest, TerminatingStaysSet)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_FALSE(GetConnectionTerminating());
    EXPECT_EXIT(
        {
            SetConnectionTerminating();
            SetConnectionTerminating();
            std::exit(GetConnectionTerminating() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(GetConnectionTerminating());
}
