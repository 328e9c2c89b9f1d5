/*
 * Checks growable arrays of one, two and three dimensions through their public calls alone. Typed
 * suites run the same steps over each class of a dimension, taking their values from TSample, and
 * plain tests then pin down what differs from class to class. Most checks write past the end,
 * copy, trim or delete, and then read a range that runs beyond the stored positions, so that
 * stored values, fill values and the default read outside the array show up side by side. The
 * tests of the index limit share one list of log lines, which each of them clears before it
 * starts.
 */
#include "kit/tvAutoArrays.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The values an array reads at positions From to To.
template <class A> auto Values(const A& Array, int From, int To)
{
    // The element type follows what GetValue returns, so bool arrays give a std::vector<bool> that
    // compares directly with the expected lists. It must return by value, since a vector of
    // references does not compile.
    std::vector<decltype(Array.GetValue(0))> Result;
    // To is included, and neither end is checked against the array: callers pass -1 or a position
    // past the end on purpose to read the default there. With From 1 and To 0 the result is empty.
    for (int i = From; i <= To; ++i)
        Result.push_back(Array.GetValue(i));
    return Result;
}

// The same reading for one row of a two-dimensional array: Index1 stays fixed while the second
// index runs from From to To, both included.
template <class A> auto Row(const A& Array, int Index1, int From, int To)
{
    std::vector<decltype(Array.GetValue(0, 0))> Result;
    for (int i = From; i <= To; ++i)
        Result.push_back(Array.GetValue(Index1, i));
    return Result;
}

using Ints = std::vector<int32_t>;
using Texts = std::vector<QString>;

// Outlives the single tests, so a test that counts lines has to clear it first or it would also
// count those of an earlier test.
QStringList AutoArraysLoggedLines;
void AutoArraysCaptureLog(const QString& Name, const QString& Text) { AutoArraysLoggedLines << Name + " : " + Text; }

// Three values per element type: the default an array is made with, another value, and the
// zero value that three-dimensional growth and trimming leave.
template <class A> struct TSample;
// Other and Zero are both false for booleans, so here only a fill with the default, true, can be
// told apart from the other two.
template <> struct TSample<TResizeBoolean> {
    static bool Default() { return true; }
    static bool Other() { return false; }
    static bool Zero() { return false; }
};
template <> struct TSample<TResizeChar> {
    static QChar Default() { return QLatin1Char('d'); }
    static QChar Other() { return QLatin1Char('x'); }
    static QChar Zero() { return QChar(0); }
};
template <> struct TSample<TResizeDouble> {
    static double Default() { return 2.5; }
    static double Other() { return -7.25; }
    static double Zero() { return 0.0; }
};
template <> struct TSample<TResizeInteger> {
    static int32_t Default() { return 9; }
    static int32_t Other() { return -4; }
    static int32_t Zero() { return 0; }
};
// Classes with the same element type inherit the sample values, so changing one set changes the
// expectations in every dimension that uses it.
template <> struct TSample<TResizeLongint> : TSample<TResizeInteger> {};
template <> struct TSample<TResizeString> {
    static QString Default() { return QStringLiteral("def"); }
    static QString Other() { return QStringLiteral("x"); }
    static QString Zero() { return QString(); }
};
template <> struct TSample<TResizeBooleanX2> : TSample<TResizeBoolean> {};
template <> struct TSample<TResizeCharX2> : TSample<TResizeChar> {};
template <> struct TSample<TResizeDoubleX2> : TSample<TResizeDouble> {};
template <> struct TSample<TResizeIntegerX2> : TSample<TResizeInteger> {};
template <> struct TSample<TResizeLongintX2> : TSample<TResizeInteger> {};
template <> struct TSample<TResizeStringX2> : TSample<TResizeString> {};
template <> struct TSample<TResizeDoubleX3> : TSample<TResizeDouble> {};
template <> struct TSample<TResizeIntegerX3> : TSample<TResizeInteger> {};
template <> struct TSample<TResizeStringX3> : TSample<TResizeString> {};

} // namespace

// ---------------------------------------------------------------------------------------------
// What every class of a dimension shares

template <class A> class OneDimension : public ::testing::Test {};
using OneDimensionClasses =
    ::testing::Types<TResizeBoolean, TResizeChar, TResizeDouble, TResizeInteger, TResizeLongint, TResizeString>;
// Each TYPED_TEST below runs once per listed class; a new one-dimensional class needs an entry in
// that list and a TSample specialisation.
TYPED_TEST_SUITE(OneDimension, OneDimensionClasses);

TYPED_TEST(OneDimension, GrowsWithTheDefaultFromPositionZero)
{
    using S = TSample<TypeParam>;
    TypeParam Array(S::Default());
    EXPECT_EQ(Array.GetValue(0), S::Default());
    EXPECT_EQ(Array.GetValue(3), S::Default());

    // Writing position 3 of an empty array creates positions 0 to 3, with 0 to 2 holding the
    // default. The range read next adds -1 and 4, which lie outside and also read as the default.
    Array.SetValue(3, S::Other());
    EXPECT_EQ(Values(Array, -1, 4),
              (std::vector{S::Default(), S::Default(), S::Default(), S::Default(), S::Other(), S::Default()}));
    Array.SetValue(0, S::Other());
    EXPECT_EQ(Array.GetValue(0), S::Other());

    // Before this the array holds Other, Default, Default, Other. Removing the first moves the
    // last from position 3 to 2, and position 3 then lies outside and reads the default.
    Array.Delete(0);  // position 0 is a position like any other
    EXPECT_EQ(Values(Array, 0, 3), (std::vector{S::Default(), S::Default(), S::Other(), S::Default()}));

    Array.Clear();
    EXPECT_EQ(Array.GetValue(2), S::Default());
}

TYPED_TEST(OneDimension, CopyIsExactAndKeepsTheDestinationDefault)
{
    using S = TSample<TypeParam>;
    TypeParam Source(S::Default());
    // The two defaults are swapped between source and destination, so a value read past the copied
    // part tells whose default is in force.
    TypeParam Destn(S::Other());
    Source.SetValue(0, S::Other());
    Source.SetValue(2, S::Other());
    Destn.SetValue(5, S::Default());

    // Source holds positions 0 to 2. Destn takes over that length as well, so its old position 5
    // is gone and positions 3 and 4 read its own default, Other.
    Source.CopyTo(&Destn);
    EXPECT_EQ(Values(Destn, 0, 4), (std::vector{S::Other(), S::Default(), S::Other(), S::Other(), S::Other()}));

    // A source holding nothing beyond position 0 leaves the destination empty.
    TypeParam OnlyZero(S::Default());
    OnlyZero.SetValue(0, S::Other());
    // Fills Destn again so that position 1 holds Default. When it reads Other after the next copy,
    // the old contents must have been dropped.
    Source.CopyTo(&Destn);
    OnlyZero.CopyTo(&Destn);
    EXPECT_EQ(Destn.GetValue(0), S::Other());  // absent: the destination's own default
    EXPECT_EQ(Destn.GetValue(1), S::Other());
}

TYPED_TEST(OneDimension, IndexOutsideTheLimitIsIgnoredAndLoggedOnce)
{
    using S = TSample<TypeParam>;
    AutoArraysLoggedLines.clear();
    TypeParam Array(S::Default());
    {
        // The hook is in place only up to the closing brace, while Array lives on, so the last
        // write of the test runs without it.
        TScopedSeam Log(AutoArraysLog, AutoArraysCaptureLog);
        // 65535 is the highest position accepted. Of the three writes outside the range only the
        // first leaves a line, which is why the line has to name 65536.
        Array.SetValue(65536, S::Other());
        Array.SetValue(2000000000, S::Other());
        Array.SetValue(-1, S::Other());
        EXPECT_EQ(Array.GetValue(65536), S::Default());
        EXPECT_EQ(Array.GetValue(1), S::Default());  // nothing was allocated
        // An assertion that ends the test, because the next line indexes the list and would read
        // past its end if nothing had been logged.
        ASSERT_EQ(AutoArraysLoggedLines.size(), 1);
        EXPECT_TRUE(AutoArraysLoggedLines[0].contains("65536")) << AutoArraysLoggedLines[0].toStdString();

        Array.SetValue(65535, S::Other());
        EXPECT_EQ(Array.GetValue(65535), S::Other());
        EXPECT_EQ(Array.GetValue(65534), S::Default());
    }
    Array.SetValue(70000, S::Other());  // unset: silent
    EXPECT_EQ(AutoArraysLoggedLines.size(), 1);
}

template <class A> class TwoDimensions : public ::testing::Test {};
using TwoDimensionClasses = ::testing::Types<TResizeBooleanX2, TResizeCharX2, TResizeDoubleX2, TResizeIntegerX2,
                                             TResizeLongintX2, TResizeStringX2>;
TYPED_TEST_SUITE(TwoDimensions, TwoDimensionClasses);

// New rows get the default from position 1 and the zero value at position 0; growing an
// existing row (even an emptied one) fills with the default, position 0 included.
TYPED_TEST(TwoDimensions, GrowthFillsRowsWithDefaultsAndZeroAtPositionZero)
{
    using S = TSample<TypeParam>;
    const auto D = S::Default(), O = S::Other(), Z = S::Zero();
    TypeParam Array(D);
    // Creates rows 0 to 3, each with positions 0 to 2. Position 3 in the rows read below is
    // already outside and shows the default without being stored.
    Array.SetValue(3, 2, O);
    for (int r = 0; r <= 2; ++r)
        EXPECT_EQ(Row(Array, r, 0, 3), (std::vector{Z, D, D, D})) << r;
    EXPECT_EQ(Row(Array, 3, 0, 3), (std::vector{Z, D, O, D}));

    // Row 1 already exists with positions 0 to 2, so only 3 and 4 are added. Its zero at position
    // 0 stays, as growth does not touch stored values.
    Array.SetValue(1, 4, O);
    EXPECT_EQ(Row(Array, 1, 0, 5), (std::vector{Z, D, D, D, O, D}));

    Array.SetValue(5, 1, O);  // rows 4 and 5 are new, of two positions
    EXPECT_EQ(Row(Array, 4, 0, 2), (std::vector{Z, D, D}));

    // The row is emptied but keeps its place. The next write therefore counts as growing an
    // existing row and puts the default, not zero, at position 0.
    Array.Clear(1);
    EXPECT_EQ(Row(Array, 1, 0, 4), (std::vector{D, D, D, D, D}));
    Array.SetValue(1, 2, O);
    EXPECT_EQ(Row(Array, 1, 0, 3), (std::vector{D, D, O, D}));
    EXPECT_EQ(Array.GetValue(-1, 1), D);
    EXPECT_EQ(Array.GetValue(6, 1), D);
    EXPECT_EQ(Row(Array, 3, 0, 3), (std::vector{Z, D, O, D}));  // other rows untouched
}

TYPED_TEST(TwoDimensions, RowCopyCoversEveryCase)
{
    using S = TSample<TypeParam>;
    const auto D = S::Default(), O = S::Other(), Z = S::Zero();
    TypeParam Source(D), Destn(D);
    // Row 2 becomes zero, default, default, Other. Destn starts with rows 0 and 1 only, so a copy
    // to row 6 has to create the rows between.
    Source.SetValue(2, 3, O);  // rows 0 to 2
    Destn.SetValue(1, 1, O);

    // An existing source row: the destination gains rows up to the source's and posto.
    Source.CopyTo(2, 6, &Destn);
    EXPECT_EQ(Row(Destn, 6, 0, 4), (std::vector{Z, D, D, O, D}));
    EXPECT_EQ(Row(Destn, 1, 0, 2), (std::vector{Z, O, D}));

    // A source row with nothing beyond position 0 empties the destination row.
    Source.Clear(1);
    // Leaves source row 1 with position 0 alone. That value is not carried over: the destination
    // row reads its default at position 0 as well.
    Source.SetValue(1, 0, O);
    Source.CopyTo(1, 1, &Destn);
    EXPECT_EQ(Destn.GetValue(1, 0), D);
    EXPECT_EQ(Destn.GetValue(1, 1), D);

    // The destination gains as many rows as the source has, even for a lower posto.
    TypeParam Fresh(D);
    // Source has rows 0 to 2, so Fresh receives all three although only row 0 is the target. Row 1
    // is there but empty, which the next write makes visible.
    Source.CopyTo(2, 0, &Fresh);
    Fresh.SetValue(1, 1, O);  // row 1 exists (empty), so growing it fills position 0 too
    EXPECT_EQ(Row(Fresh, 1, 0, 1), (std::vector{D, O}));

    // An absent source row empties the destination row and does not grow it.
    Destn.SetValue(4, 1, O);
    Source.CopyTo(9, 4, &Destn);
    EXPECT_EQ(Destn.GetValue(4, 1), D);
    // Destn has rows 0 to 6 here. Had the copy grown it to row 20, row 7 would exist as an empty
    // row and the write below would put the default at position 0 instead of zero.
    Source.CopyTo(9, 20, &Destn);
    Destn.SetValue(7, 1, O);  // row 7 is new (zero at position 0) only if the copy did not grow
    EXPECT_EQ(Row(Destn, 7, 0, 1), (std::vector{Z, O}));

    // Within one array.
    Source.CopyTo(2, 0, &Source);
    EXPECT_EQ(Row(Source, 0, 0, 3), (std::vector{Z, D, D, O}));
}

TYPED_TEST(TwoDimensions, WholeCopyLeavesRowsTheSourceDoesNotFill)
{
    using S = TSample<TypeParam>;
    const auto D = S::Default(), O = S::Other();
    // Destn has Other as its default and Default written into its rows, so a row that was kept
    // reads differently from one that was dropped.
    TypeParam Source(D), Destn(O);
    Source.SetValue(2, 2, O);
    Source.Clear(1);
    for (int r = 1; r <= 4; ++r)
        Destn.SetValue(r, 1, D);

    Source.CopyTo(&Destn);
    EXPECT_EQ(Destn.GetValue(1, 1), D);  // empty source row: kept
    EXPECT_EQ(Row(Destn, 2, 1, 3), (std::vector{D, O, O}));  // copied; beyond reads the destn default
    EXPECT_EQ(Destn.GetValue(3, 1), D);
    EXPECT_EQ(Destn.GetValue(4, 1), D);

    // Changes the source after the copy; a row shared between the two arrays would show the new
    // value in Destn too.
    Source.SetValue(2, 1, O);
    EXPECT_EQ(Destn.GetValue(2, 1), D);  // the copy is the destination's own
}

template <class A> class ThreeDimensions : public ::testing::Test {};
using ThreeDimensionClasses = ::testing::Types<TResizeDoubleX3, TResizeIntegerX3, TResizeStringX3>;
TYPED_TEST_SUITE(ThreeDimensions, ThreeDimensionClasses);

TYPED_TEST(ThreeDimensions, GrowthFillsWithZeroAndCopiesAreOwn)
{
    using S = TSample<TypeParam>;
    const auto D = S::Default(), O = S::Other(), Z = S::Zero();
    TypeParam Array(D);
    // Creates row 1 of slice 1 with positions 0 to 4. The gap 0 to 3 gets the zero value here,
    // unlike the one-dimensional classes, while position 5 lies outside and reads the default.
    Array.SetValue(1, 1, 4, O);
    EXPECT_EQ(Array.GetValue(1, 1, 2), Z);
    EXPECT_EQ(Array.GetValue(1, 1, 0), Z);
    EXPECT_EQ(Array.GetValue(1, 1, 4), O);
    EXPECT_EQ(Array.GetValue(1, 1, 5), D);
    EXPECT_EQ(Array.GetValue(1, 0, 0), D);  // row 0 exists, empty
    EXPECT_EQ(Array.GetValue(0, 0, 0), D);
    EXPECT_EQ(Array.GetLength(1, 1), 4);
    EXPECT_EQ(Array.GetLength(1, 0), 0);
    EXPECT_EQ(Array.GetLength(2, 1), 0);

    TypeParam Destn(O);
    Destn.SetValue(3, 1, 1, D);  // slice 3 is surplus for a source of slices 0 and 1
    Array.CopyTo(&Destn);
    // Overwrites the copied position in the source first, so that the checks below also show that
    // Destn holds its own values.
    Array.SetValue(1, 1, 4, D);
    EXPECT_EQ(Destn.GetValue(1, 1, 2), Z);
    EXPECT_EQ(Destn.GetValue(1, 1, 4), O);
    EXPECT_EQ(Destn.GetValue(3, 1, 1), O);  // discarded: reads the destination's default

    Array.Clear();
    EXPECT_EQ(Array.GetValue(1, 1, 4), D);
    EXPECT_EQ(Array.GetLength(1, 1), 0);
}

// ---------------------------------------------------------------------------------------------
// One dimension, class by class

TEST(ResizeString, NeverWrittenReadsItsDefault)
{
    TResizeString Array(QStringLiteral("none"));
    EXPECT_EQ(Array.GetValue(5), "none");
    EXPECT_EQ(Array.GetLength(), 0);
    EXPECT_EQ(Array.GetRealLength(), 0);
    // The result is 1 even though nothing is stored: position 1 of an empty array is still
    // examined, and it reads as the default.
    EXPECT_EQ(Array.SearchFor(QStringLiteral("none")), 1);
    EXPECT_EQ(Array.SearchFor(QStringLiteral("other")), -1);
}

TEST(ResizeString, LengthsCountLastNonDefaultAndAllocated)
{
    TResizeString Array(QStringLiteral("a"));
    Array.SetValue(1, QStringLiteral("b"));
    Array.SetValue(2, QStringLiteral("a"));
    Array.SetValue(3, QStringLiteral("a"));
    // Positions 2 and 3 hold the default, so the last one that differs is 1, while storage reaches
    // position 3.
    EXPECT_EQ(Array.GetLength(), 1);
    EXPECT_EQ(Array.GetRealLength(), 3);
    Array.SetValue(3, QStringLiteral("A"));  // compared exactly, case included
    EXPECT_EQ(Array.GetLength(), 3);
}

TEST(ResizeString, SearchesWalkToTheLastNonDefault)
{
    // Position 3 is never written and is filled with the empty default, which lets the cases below
    // search across a gap.
    TResizeString Array(QString{});
    Array.SetValue(1, QStringLiteral("Club"));
    Array.SetValue(2, QStringLiteral("A"));
    Array.SetValue(4, QStringLiteral("b"));
    struct TCase {
        const char* Text;
        int In;
        int Exact;
    };
    // SearchForIn returns the first position whose stored text occurs inside the given text: "Abc"
    // contains "A", so 2. Case matters, and the empty text at position 3 is passed over, or "xyz"
    // would give 3. SearchFor wants the whole text to match, so an empty search text does find
    // position 3.
    const TCase Cases[] = {
        {"My Club", 1, -1}, {"Abc", 2, -1}, {"A", 2, 2}, {"CLUB", -1, -1},
        {"xyz", -1, -1},    {"", -1, 3},    {"bb", 4, -1},
    };
    for (const TCase& Case : Cases) {
        EXPECT_EQ(Array.SearchForIn(QString::fromUtf8(Case.Text)), Case.In) << Case.Text;
        EXPECT_EQ(Array.SearchFor(QString::fromUtf8(Case.Text)), Case.Exact) << Case.Text;
    }
    EXPECT_EQ(TResizeString(QString{}).SearchForIn(QStringLiteral("anything")), -1);
}

TEST(ResizeInteger, GrowthAndBothLengths)
{
    TResizeInteger Array(0);
    Array.SetValue(3, 7);
    EXPECT_EQ(Values(Array, -1, 4), (Ints{0, 0, 0, 0, 7, 0}));
    EXPECT_EQ(Array.GetLength(), 3);
    EXPECT_EQ(Array.GetRealLength(), 3);
    // Writing the default still allocates, so the real length goes to 6 while the last value
    // differing from the default stays at 3.
    Array.SetValue(6, 0);
    EXPECT_EQ(Array.GetLength(), 3);
    EXPECT_EQ(Array.GetRealLength(), 6);
}

TEST(ResizeInteger, MinusTwoFiftyFiveReadsAsTheIdentityOrder)
{
    TResizeInteger Array(-255);
    // With this default a position that is not stored reads as its own index, negative ones
    // included.
    EXPECT_EQ(Values(Array, -2, 6), (Ints{-2, -1, 0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Array.SearchFor(1), 1);
    EXPECT_EQ(Array.SearchFor(2), -1);  // only position 1 is examined of an empty array

    // Positions 0 and 1 are now stored and read as the plain -255; only those past the end, from 3
    // on, still read as their index.
    Array.SetValue(2, 9);
    EXPECT_EQ(Values(Array, 0, 4), (Ints{-255, -255, 9, 3, 4}));
    EXPECT_EQ(Array.SearchFor(9), 2);
    // The search starts at position 1, so the -255 stored at position 0 is not the one reported.
    EXPECT_EQ(Array.SearchFor(-255), 1);

    // Only this class has the identity default.
    TResizeLongint Longint(-255);
    EXPECT_EQ(Longint.GetValue(6), -255);
    TResizeIntegerX2 X2(-255);
    EXPECT_EQ(X2.GetValue(1, 6), -255);
}

TEST(ResizeInteger, DeleteAndTrim)
{
    TResizeInteger Array(9);
    for (int i = 1; i <= 5; ++i)
        Array.SetValue(i, i * 10);
    // Positions outside the array are ignored and the length stays 5. Deleting position 2 then
    // closes the gap: 30, 40 and 50 move down, and position 5 reads the default 9.
    Array.Delete(10);
    Array.Delete(-1);
    EXPECT_EQ(Array.GetRealLength(), 5);
    Array.Delete(2);
    EXPECT_EQ(Values(Array, 1, 5), (Ints{10, 30, 40, 50, 9}));
    EXPECT_EQ(Array.GetRealLength(), 4);

    Array.TrimLength(2);
    EXPECT_EQ(Values(Array, 1, 3), (Ints{10, 30, 9}));
    // Trimming to a greater length extends the array, and the added positions 3 to 6 hold 0 rather
    // than the default 9. Position 7 is outside and shows 9.
    Array.TrimLength(6);
    EXPECT_EQ(Values(Array, 1, 7), (Ints{10, 30, 0, 0, 0, 0, 9}));
    EXPECT_EQ(Array.GetRealLength(), 6);
    EXPECT_EQ(Array.GetLength(), 6);  // the zeros differ from the default

    TResizeInteger Empty(9);
    Empty.TrimLength(0);  // position 0 now exists, with the zero value
    EXPECT_EQ(Values(Empty, 0, 1), (Ints{0, 9}));
    // The real length is the highest stored position, so an array holding position 0 alone reports
    // 0.
    EXPECT_EQ(Empty.GetRealLength(), 0);
}

TEST(ResizeBoolean, LengthIsAllocatedAndInsertStopsPastTheEnd)
{
    TResizeBoolean Array(false);
    Array.SetValue(4, false);
    // Every stored value equals the default and the length is still 4: this class counts what is
    // allocated, not what differs from the default.
    EXPECT_EQ(Array.GetLength(), 4);

    TResizeBoolean Three(false);
    Three.SetValue(3, true);
    Three.SetValue(1, true);
    // The array ends at position 3. Position 4, the first one past the end, may be inserted and
    // lengthens the array by one; 5 would leave a gap and is ignored, as is -1 below.
    Three.Insert(5);
    EXPECT_EQ(Three.GetLength(), 3);
    Three.Insert(4);
    EXPECT_EQ(Three.GetLength(), 4);
    EXPECT_EQ(Values(Three, 1, 4), (std::vector<bool>{true, false, true, false}));
    // Shifts everything from position 1 upwards by one and leaves false in the freed place, so the
    // true at position 1 moves to 2.
    Three.Insert(1);
    EXPECT_EQ(Values(Three, 0, 5), (std::vector<bool>{false, false, true, false, true, false}));
    Three.Insert(-1);
    EXPECT_EQ(Three.GetLength(), 5);
}

TEST(ResizeDouble, NonZeroLengthAndTrim)
{
    TResizeDouble Array(1.0);
    // Small values count as zero whatever their sign: 0.004 and 0.0049 do not count, while -0.2
    // and 0.005 do. The first three writes therefore give 2, and 0.005 at position 3 raises it to
    // 3.
    Array.SetValue(1, 0.004);
    Array.SetValue(2, -0.2);
    Array.SetValue(3, 0.0049);
    EXPECT_EQ(Array.GetNonZeroLength(), 2);
    EXPECT_EQ(Array.GetLength(), 3);
    Array.SetValue(3, 0.005);
    EXPECT_EQ(Array.GetNonZeroLength(), 3);
    Array.TrimLength(4);
    EXPECT_EQ(Array.GetValue(4), 0.0);
    EXPECT_EQ(Array.GetValue(5), 1.0);
    // Only stored positions count, so a default of 5.0 does not make an empty array non-zero.
    EXPECT_EQ(TResizeDouble(5.0).GetNonZeroLength(), 0);
}

TEST(ResizeChar, TrimFillsWithCodeZero)
{
    TResizeChar Array(QLatin1Char('Q'));
    Array.SetValue(1, QLatin1Char('I'));
    // Added positions 2 and 3 hold code zero, while position 4 is outside and reads the default Q.
    Array.TrimLength(3);
    EXPECT_EQ(Values(Array, 0, 4),
              (std::vector<QChar>{QLatin1Char('Q'), QLatin1Char('I'), QChar(0), QChar(0), QLatin1Char('Q')}));
    EXPECT_EQ(Array.GetLength(), 3);
}

TEST(ResizeLongint, SortIsAscendingUpToTheLastNonDefault)
{
    struct TCase {
        int32_t Default;
        Ints Before, After;
    };
    // A default lying before the last other value is sorted like the rest: 5, 0, 1 becomes 0, 1,
    // 5. In the second case the last value that is not the default is at position 3, so only 3,
    // -1, 2 are ordered and the two zeros stay behind them.
    const TCase Cases[] = {
        {999999, {50, 30, 999999, 40}, {30, 40, 50, 999999}},
        {0, {3, -1, 2, 0, 0}, {-1, 2, 3, 0, 0}},  // trailing defaults stay outside the sort
        {0, {5, 0, 1}, {0, 1, 5}},
        {-1, {7, 7, 2, 7}, {2, 7, 7, 7}},
        {0, {}, {}},
    };
    for (const TCase& Case : Cases) {
        TResizeLongint Array(Case.Default);
        // The lists count from 0 and the array is used from position 1, hence the shift by one.
        // For the empty list nothing is written and Sort meets an array without storage.
        for (int i = 0; i < int(Case.Before.size()); ++i)
            Array.SetValue(i + 1, Case.Before[i]);
        Array.Sort();
        EXPECT_EQ(Values(Array, 1, int(Case.After.size())), Case.After);
    }
}

// ---------------------------------------------------------------------------------------------
// Two dimensions, class by class

TEST(ResizeIntegerX2, GrowthOnEmptyAndTheLengths)
{
    TResizeIntegerX2 Array(5);
    Array.SetValue(3, 2, 1);
    // GetLength2 gives the highest row, GetLength the last position in one row that differs from
    // the default. Row 1 holds 0, 5, 5 and measures 0, since a difference at position 0 adds
    // nothing. Absent rows, -1 and 4, give 0 too.
    EXPECT_EQ(Array.GetLength2(), 3);
    EXPECT_EQ(Array.GetLength(1), 0);
    EXPECT_EQ(Array.GetLength(3), 2);
    EXPECT_EQ(Array.GetLength(0), 0);
    EXPECT_EQ(Array.GetLength(-1), 0);
    EXPECT_EQ(Array.GetLength(4), 0);
    for (int r = 0; r <= 2; ++r)
        EXPECT_EQ(Row(Array, r, 0, 3), (Ints{0, 5, 5, 5}));
    EXPECT_EQ(Row(Array, 3, 0, 3), (Ints{0, 5, 1, 5}));
    Array.SetValue(0, 1, 8);
    EXPECT_EQ(Array.GetLength(0), 1);  // row 0 measured like any other
}

TEST(ResizeIntegerX2, DeleteRowsAndElementsAndTrimOneRow)
{
    TResizeIntegerX2 Array(0);
    for (int r = 1; r <= 3; ++r)
        for (int p = 1; p <= 3; ++p)
            Array.SetValue(r, p, r * 10 + p);
    // Rows above the deleted one move down, so the old row 3 with 31, 32, 33 is now row 2.
    // Deleting an absent row changes nothing.
    Array.DeleteByIndex1(2);
    EXPECT_EQ(Array.GetLength2(), 2);
    EXPECT_EQ(Row(Array, 2, 1, 3), (Ints{31, 32, 33}));
    Array.DeleteByIndex1(5);
    EXPECT_EQ(Array.GetLength2(), 2);

    Array.DeleteByIndex2(1, 1);
    EXPECT_EQ(Row(Array, 1, 1, 3), (Ints{12, 13, 0}));
    Array.DeleteByIndex2(1, 9);
    Array.DeleteByIndex2(7, 1);
    EXPECT_EQ(Row(Array, 1, 1, 2), (Ints{12, 13}));

    // Lengthens the row with zeros at 4 and 5; the shorter trim that follows drops everything
    // after position 1.
    Array.TrimLength(2, 5);
    EXPECT_EQ(Row(Array, 2, 1, 5), (Ints{31, 32, 33, 0, 0}));
    Array.TrimLength(2, 1);
    EXPECT_EQ(Row(Array, 2, 1, 2), (Ints{31, 0}));
    Array.TrimLength(8, 4);  // absent row: nothing
    EXPECT_EQ(Array.GetLength2(), 2);
}

TEST(ResizeIntegerX2, WholeCopyFromAnEmptySourceEmptiesTheDestination)
{
    TResizeIntegerX2 Destn(0);
    for (int r = 1; r <= 4; ++r)
        Destn.SetValue(r, 1, r);
    TResizeIntegerX2 Source(0);
    // Rows 0 and 1 are created along with row 2 and hold defaults. Row 1 is thus not empty and
    // overwrites the 1 in Destn with 0, while rows 3 and 4, which the source lacks, are kept.
    Source.SetValue(2, 1, 20);
    Source.CopyTo(&Destn);
    EXPECT_EQ(Destn.GetLength2(), 4);
    EXPECT_EQ((Ints{Destn.GetValue(1, 1), Destn.GetValue(2, 1), Destn.GetValue(3, 1), Destn.GetValue(4, 1)}),
              (Ints{0, 20, 3, 4}));  // source row 1 has positions 0..1 (defaults): copied

    TResizeIntegerX2 Empty(0);
    // A source without any rows clears the destination completely in this class, where a source
    // with fewer rows leaves the surplus ones alone.
    Empty.CopyTo(&Destn);
    EXPECT_EQ(Destn.GetLength2(), 0);
    EXPECT_EQ(Destn.GetValue(2, 1), 0);

    // The other classes leave the destination as it was.
    TResizeStringX2 Strings(QString{});
    Strings.SetValue(2, 1, QStringLiteral("kept"));
    TResizeStringX2 EmptyStrings(QString{});
    // With row 0 as its highest row this source counts as empty: nothing is copied, not even row 0
    // itself.
    EmptyStrings.SetValue(0, 3, QStringLiteral("row 0 only"));
    EmptyStrings.CopyTo(&Strings);
    EXPECT_EQ(Strings.GetValue(2, 1), "kept");
    EXPECT_EQ(Strings.GetValue(0, 3), "");
}

TEST(ResizeStringX2, TrimRowsAndDeleteRows)
{
    TResizeStringX2 Array(QStringLiteral("-"));
    Array.SetValue(2, 2, QStringLiteral("b"));
    Array.SetValue(4, 1, QStringLiteral("d"));
    EXPECT_EQ(Array.GetLength(), 4);
    EXPECT_EQ(Array.GetLength(2), 2);

    // TrimLength with two arguments sets the length of one row, and with one argument the number
    // of rows. The added position 3 gets an empty string, not the default "-".
    Array.TrimLength(2, 3);  // one row
    EXPECT_EQ(Row(Array, 2, 1, 4), (Texts{"-", "b", "", "-"}));
    EXPECT_EQ(Array.GetLength(2), 3);

    Array.TrimLength(3);  // the row count: row 4 goes
    EXPECT_EQ(Array.GetLength(), 3);
    EXPECT_EQ(Array.GetValue(4, 1), "-");
    Array.TrimLength(6);  // new rows are empty
    EXPECT_EQ(Array.GetLength(), 6);
    EXPECT_EQ(Array.GetLength(5), 0);
    // Rows added by trimming store nothing, so position 0 reads the default. Rows added by a write
    // would hold an empty string there.
    EXPECT_EQ(Array.GetValue(5, 0), "-");

    Array.DeleteByIndex1(1);
    EXPECT_EQ(Row(Array, 1, 1, 3), (Texts{"-", "b", ""}));
    EXPECT_EQ(Array.GetLength(), 5);
}

TEST(ResizeCharX2, TrimSetsTheRowCount)
{
    TResizeCharX2 Array(QLatin1Char(' '));
    Array.SetValue(3, 1, QLatin1Char('c'));
    Array.TrimLength(1);
    EXPECT_EQ(Array.GetLength(), 1);
    EXPECT_EQ(Array.GetValue(3, 1), QLatin1Char(' '));
    Array.TrimLength(2);
    EXPECT_EQ(Array.GetLength(2), 0);
    // Row 1 held positions 0 and 1 from the first write, so only position 0 is left and the length
    // falls to 0.
    Array.DeleteByIndex2(1, 1);
    EXPECT_EQ(Array.GetLength(1), 0);
}

TEST(ResizeBooleanX2, InsertOnlyAtAPresentPosition)
{
    TResizeBooleanX2 Array(false);
    Array.SetValue(1, 2, true);
    // Stricter than Insert of the one-dimensional class, which accepts the first position past the
    // end.
    Array.InsertByIndex2(1, 3);  // the first position past the end: not present
    EXPECT_EQ(Array.GetLength(1), 2);
    Array.InsertByIndex2(1, 2);
    EXPECT_EQ(Row(Array, 1, 0, 3), (std::vector<bool>{false, false, false, true}));
    Array.InsertByIndex2(4, 1);
    EXPECT_EQ(Array.GetLength(), 1);

    Array.TrimLength(1, 5);
    EXPECT_EQ(Array.GetLength(1), 5);
    Array.TrimLength(3, 5);
    EXPECT_EQ(Array.GetLength(3), 0);
    // Removes the only true value. The length is still 4 with nothing but defaults left, so here
    // too it counts stored positions.
    Array.DeleteByIndex2(1, 3);
    EXPECT_EQ(Row(Array, 1, 2, 4), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(Array.GetLength(1), 4);
}

TEST(ResizeLongintX2, ClearOneRowKeepsTheOthersInPlace)
{
    TResizeLongintX2 Array(-1);
    Array.SetValue(1, 2, 12);
    Array.SetValue(2, 3, 23);
    // Row 1 keeps its place when emptied, so row 2 is still found under index 2; deleting the row
    // would move it down. Clearing the absent row 7 has no effect.
    Array.Clear(1);
    Array.Clear(7);
    EXPECT_EQ(Array.GetLength(1), 0);
    EXPECT_EQ(Array.GetValue(1, 2), -1);
    EXPECT_EQ(Array.GetValue(2, 3), 23);
    EXPECT_EQ(Array.GetLength(2), 3);
}

TEST(ResizeLongintX2, RowCountIsTheHighestRowWrittenEvenWhenCleared)
{
    TResizeLongintX2 Array(-1);
    EXPECT_EQ(Array.GetLength(), 0);
    // A single value at position 0 is enough to make row 3 count.
    Array.SetValue(3, 0, 7);
    EXPECT_EQ(Array.GetLength(), 3);
    Array.Clear(3);
    EXPECT_EQ(Array.GetLength(), 3) << "the row stays, empty";
    Array.Clear();
    EXPECT_EQ(Array.GetLength(), 0);
}

// ---------------------------------------------------------------------------------------------
// Three dimensions, class by class

TEST(ResizeIntegerX3, LengthsClearAndTrim)
{
    TResizeIntegerX3 Array(-1);
    Array.SetValue(1, 3, 2, 5);
    Array.SetValue(2, 1, 1, 6);
    // One index gives the highest row of a slice, two give the highest position of a row. Row 2
    // was created only to reach row 3 and is empty, so it measures 0.
    EXPECT_EQ(Array.GetLength(1), 3);
    EXPECT_EQ(Array.GetLength(1, 3), 2);
    EXPECT_EQ(Array.GetLength(1, 2), 0);
    EXPECT_EQ(Array.GetLength(5), 0);

    // Row 3 ended at position 2; positions 3 and 4 are added with 0, and 5 is outside and reads
    // -1.
    Array.TrimLength(1, 3, 4);
    EXPECT_EQ((Ints{Array.GetValue(1, 3, 4), Array.GetValue(1, 3, 5)}), (Ints{0, -1}));
    Array.TrimLength(1, 7, 4);  // absent row: nothing
    EXPECT_EQ(Array.GetLength(1), 3);

    Array.Clear(1);  // the whole slice
    EXPECT_EQ(Array.GetLength(1), 0);
    EXPECT_EQ(Array.GetValue(1, 3, 2), -1);
    EXPECT_EQ(Array.GetValue(2, 1, 1), 6);
}

TEST(ResizeIntegerX3, WholeCopyTakesTheSliceCountAndKeepsUnfilledSlices)
{
    TResizeIntegerX3 Source(0), Destn(0);
    Source.SetValue(1, 2, 1, 12);
    Source.SetValue(3, 0, 1, 30);  // slice 3 has row 0 only
    Destn.SetValue(3, 1, 1, 31);
    Destn.SetValue(5, 1, 1, 51);
    // Destn goes from slices 0 to 5 down to 0 to 3. Slice 1 is taken from the source, slice 3
    // stays because the source has only row 0 there, and slice 5 disappears.
    Source.CopyTo(&Destn);
    EXPECT_EQ(Destn.GetValue(1, 2, 1), 12);
    EXPECT_EQ(Destn.GetValue(3, 1, 1), 31);  // source slice 3 has no row beyond 0: kept
    EXPECT_EQ(Destn.GetValue(5, 1, 1), 0);   // surplus slice discarded
    Source.SetValue(1, 2, 1, 99);
    EXPECT_EQ(Destn.GetValue(1, 2, 1), 12);

    TResizeIntegerX3 Empty(0);
    // An empty source leaves the destination alone here, unlike in TResizeIntegerX2.
    Empty.CopyTo(&Destn);
    EXPECT_EQ(Destn.GetValue(1, 2, 1), 12);
}

TEST(ResizeIntegerX3, RowCopyGrowsSlicesAndRows)
{
    TResizeIntegerX3 Source(0), Destn(-1);
    Source.SetValue(2, 3, 2, 7);  // slices 0..2; slice 2 rows 0..3
    Destn.SetValue(1, 1, 1, 11);

    // The arguments are source slice and row, then target slice and row, so row 3 of slice 2 lands
    // in row 1 of slice 4.
    Source.CopyTo(2, 3, 4, 1, &Destn);
    EXPECT_EQ(Destn.GetValue(4, 1, 2), 7);
    EXPECT_EQ(Destn.GetLength(4), 3);  // as many rows as the source slice
    EXPECT_EQ(Destn.GetValue(1, 1, 1), 11);

    // An empty source row empties the destination row; an absent one too, without growth.
    Source.CopyTo(2, 1, 1, 1, &Destn);
    EXPECT_EQ(Destn.GetValue(1, 1, 1), -1);
    Destn.SetValue(1, 1, 1, 11);
    Source.CopyTo(9, 1, 1, 1, &Destn);
    EXPECT_EQ(Destn.GetValue(1, 1, 1), -1);
    Source.CopyTo(9, 1, 12, 1, &Destn);
    TResizeIntegerX3 Probe(-1);
    Probe.SetValue(10, 1, 1, 5);
    // Destn ends at slice 4, so Probe is cut there and loses slice 10. Had Destn grown to slice
    // 12, its slice 10 would be empty, and Probe would have kept its 5.
    Destn.CopyTo(&Probe);  // takes Destn's slice count: slice 10 survives only if Destn grew
    EXPECT_EQ(Probe.GetValue(10, 1, 1), -1);

    // A source slice of row 0 alone still lands where it is sent.
    TResizeIntegerX3 RowZero(0);
    RowZero.SetValue(1, 0, 2, 4);
    // The whole copy passes over a slice that has row 0 only, but a row copy does not, and it
    // grows the target slice to row 8.
    RowZero.CopyTo(1, 0, 1, 8, &Destn);
    EXPECT_EQ(Destn.GetValue(1, 8, 2), 4);

    // An emptied source slice gives the destination its slices but no rows.
    TResizeIntegerX3 Emptied(0), Target(0);
    Emptied.SetValue(1, 1, 1, 1);
    Emptied.Clear(1);
    // The target slice takes its row count from the source slice, which has none left, so the
    // requested row 5 is not created either.
    Emptied.CopyTo(1, 1, 2, 5, &Target);
    EXPECT_EQ(Target.GetLength(2), 0);

    // Within one array.
    Source.CopyTo(2, 3, 0, 0, &Source);
    EXPECT_EQ(Source.GetValue(0, 0, 2), 7);
}

TEST(ResizeDoubleX3, RowCopyAndClear)
{
    TResizeDoubleX3 Source(0.0), Destn(1.0);
    Source.SetValue(1, 1, 1, 0.5);
    Source.CopyTo(1, 1, 2, 2, &Destn);
    EXPECT_EQ(Destn.GetValue(2, 2, 1), 0.5);
    EXPECT_EQ(Destn.GetValue(2, 2, 2), 1.0);
    // Only the contents of the row go; row 2 itself stays, so the slice still measures 2.
    Destn.Clear(2, 2);
    EXPECT_EQ(Destn.GetValue(2, 2, 1), 1.0);
    EXPECT_EQ(Destn.GetLength(2), 2);
}

TEST(ResizeStringX3, WholeCopyAndClear)
{
    TResizeStringX3 Source(QStringLiteral("?")), Destn(QStringLiteral("!"));
    Source.SetValue(1, 2, 3, QStringLiteral("x"));
    Source.CopyTo(&Destn);
    // The empty string was stored when the source row grew and is copied as it stands. Only
    // position 4, past the end, reads the destination's own default.
    EXPECT_EQ(Destn.GetValue(1, 2, 2), "");
    EXPECT_EQ(Destn.GetValue(1, 2, 3), "x");
    EXPECT_EQ(Destn.GetValue(1, 2, 4), "!");
    EXPECT_EQ(Destn.GetLength(1, 2), 3);
    Destn.Clear(1, 2);
    EXPECT_EQ(Destn.GetLength(1, 2), 0);
    Destn.Clear(8, 8);
    Destn.Clear();
    EXPECT_EQ(Destn.GetValue(1, 2, 3), "!");
}

TEST(AutoArraysLimit, TwoAndThreeDimensionWritesIgnoreAnyDimensionAboveTheLimit)
{
    AutoArraysLoggedLines.clear();
    {
        TScopedSeam Log(AutoArraysLog, AutoArraysCaptureLog);
        TResizeStringX2 X2(QString{});
        // A write is refused as a whole if either index is too high. No rows appear although 1 is
        // a valid row, and the length stays 0.
        X2.SetValue(1, 65536, QStringLiteral("x"));
        X2.SetValue(70000, 1, QStringLiteral("x"));
        EXPECT_EQ(X2.GetLength(), 0);
        TResizeIntegerX3 X3(0);
        X3.SetValue(1, 1, 100000, 1);
        X3.SetValue(1, 1, 65535, 2);
        EXPECT_EQ(X3.GetLength(1, 1), 65535);
        // A negative length is ignored and does not shorten the row.
        X3.TrimLength(1, 1, -3);
        EXPECT_EQ(X3.GetLength(1, 1), 65535);
    }
    // Three writes were refused, two of them on X2, which reports only its first.
    EXPECT_EQ(AutoArraysLoggedLines.size(), 2);  // once per array
}
