/*
 * Checks how moments are written in the shapes named by a letter, how typed texts are read back
 * into those shapes, and how time stamps count days and milliseconds. Several shapes follow the
 * default locale, so a test that depends on one sets it first and the fixture puts the old one
 * back. The fixture also holds the clock at a fixed moment, since short years are completed from
 * the current century. Formatting and parsing are tested against each other as well as against
 * fixed texts.
 */
#include "kit/tvClock.h"
#include "kit/tvDateTime.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// An afternoon hour shows whether a shape uses 12 or 24 hours, and the one-digit day, month,
// minute and second show where it pads with zeros.
const QDateTime Moment(QDate(2018, 3, 5), QTime(14, 7, 9, 42));

// The clock and the user's regional settings as a test wants them, put back afterwards.
class DateTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A QLocale made without arguments is a copy of the current default, which is what
        // TearDown needs to restore.
        FOldLocale = QLocale();
    }
    void TearDown() override { QLocale::setDefault(FOldLocale); }

    // As a field it is set before SetUp runs and lasts until the fixture is destroyed. The year
    // 2024 is what turns 18 into 2018.
    const TScopedTestClock Clock{QDateTime(QDate(2024, 6, 1), QTime(12, 0))};
    static QString Fields(QChar Letter, int Day, int Month, int Year, int Hour, int Minute,
                          int Second = NoSecond, int Millisecond = NoMillisecond)
    {
        // The starting text tells a call that wrote nothing from one that wrote an empty text.
        QString Result = QStringLiteral("untouched");
        FormatDateTimeFields(Letter, Day, Month, Year, Hour, Minute, Second, Millisecond, Result);
        return Result;
    }
    static QString Parsed(QChar Letter, const QString& Text)
    {
        QString Result = QStringLiteral("untouched");
        ParseDateTimeText(Letter, Text, Result);
        return Result;
    }

private:
    QLocale FOldLocale;
};

} // namespace

TEST_F(DateTimeTest, EveryShapeOfAMoment)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(FormatDateTimeCode('D', Moment), "14:07 05/03/2018");
    EXPECT_EQ(FormatDateTimeCode('P', Moment), "14:07 Monday, 5 March 2018");
    EXPECT_EQ(FormatDateTimeCode('F', Moment), "2018 Mar 05 at 14 07");
    EXPECT_EQ(FormatDateTimeCode('I', Moment), "14:07 05/03/2018");
    EXPECT_EQ(FormatDateTimeCode('M', Moment), "2018-03-05 14 07 09 042");
    // With a time this shape is filled with blanks to 17 characters, the length of a two-digit day
    // and full time such as "14:07 15-Mar-2018". The text here has 14 and gets three blanks.
    EXPECT_EQ(FormatDateTimeCode('O', QDateTime(QDate(2018, 3, 5), QTime(9, 5))), "9:5 5-Mar-2018   ");
    EXPECT_EQ(FormatDateTimeCode('O', Moment).size(), 17);
    // An unknown letter gives an empty text here, while FormatDateTimeFields leaves its result
    // alone.
    EXPECT_EQ(FormatDateTimeCode('X', Moment), "");
}

TEST_F(DateTimeTest, ShapesWithoutATime)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(Fields('D', 5, 3, 2018, 99, 99), "05/03/2018");
    // An hour of 99 is enough to drop the time, even when the minute is a real one.
    EXPECT_EQ(Fields('P', 5, 3, 2018, 99, 0), "Monday, 5 March 2018");
    EXPECT_EQ(Fields('F', 5, 3, 2018, 99, 99), "2018 Mar 05 at ");
    EXPECT_EQ(Fields('I', 5, 3, 2018, 99, 99), "05/03/2018");
    // This shape writes the 99s out instead of dropping the time.
    EXPECT_EQ(Fields('M', 5, 3, 2018, 99, 99), "2018-03-05 99 99");
    EXPECT_EQ(Fields('M', 5, 3, 2018, 14, 7, 9), "2018-03-05 14 07 09");
    // The date alone is filled to 11 characters, so a one-digit day gets one blank.
    EXPECT_EQ(Fields('O', 5, 3, 2018, 99, 99), "5-Mar-2018 ");
    // A two-digit year belongs to the current century.
    EXPECT_EQ(Fields('O', 5, 3, 18, 9, 5), "9:5 5-Mar-2018   ");
    EXPECT_EQ(Fields('Z', 5, 3, 2018, 9, 5), "untouched");
    // Dates a shape cannot show leave the result as it was.
    EXPECT_EQ(Fields('D', 0, 3, 2018, 99, 99), "untouched");
    // This shape names the weekday, which 31 February does not have.
    EXPECT_EQ(Fields('P', 31, 2, 2018, 99, 99), "untouched");
    EXPECT_EQ(Fields('F', 5, 13, 2018, 99, 99), "untouched");
    EXPECT_EQ(Fields('O', 5, 0, 2018, 99, 99), "untouched");
}

TEST_F(DateTimeTest, RegionalShapesGetAFourDigitYear)
{
    EXPECT_EQ(FourDigitYearFormat("d/MM/yy"), "d/MM/yyyy");
    // A year that already has four letters must not be doubled.
    EXPECT_EQ(FourDigitYearFormat("dd.MM.yyyy"), "dd.MM.yyyy");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(FormatDateTimeCode('D', Moment), "2:07 PM 3/5/2018");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Fields('D', 5, 3, 2018, 99, 99), "05.03.2018");
    // In a Qt time format the letter t stands for the time zone, which must not get into the shown
    // times.
    EXPECT_FALSE(LongTimeFormat().contains('t'));
}

TEST_F(DateTimeTest, ParsedTextsTakeEveryShape)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // The moment has no seconds because the typed forms carry none, so nothing is lost on the way
    // through the parser.
    const QDateTime Minute(QDate(2018, 3, 5), QTime(14, 7));
    // What the I and O shapes write (the forms the parser reads) comes back in every shape.
    for (const QString& Typed : {FormatDateTimeCode('I', Minute), FormatDateTimeCode('O', Minute)}) {
        for (QChar Letter : QStringLiteral("DPFIO"))
            EXPECT_EQ(Parsed(Letter, Typed), FormatDateTimeCode(Letter, Minute)) << qPrintable(Typed) << " as " << Letter.toLatin1();
        // M is checked apart from the others: FormatDateTimeCode would add seconds and
        // milliseconds, which the parser has not read.
        EXPECT_EQ(Parsed('M', Typed), "2018-03-05 14 07");
    }
    // And a date alone.
    for (QChar Letter : QStringLiteral("DPFIMO")) {
        QString Expected;
        FormatDateTimeFields(Letter, 5, 3, 2018, NoHourOrMinute, NoHourOrMinute, NoSecond, NoMillisecond, Expected);
        EXPECT_EQ(Parsed(Letter, "05/03/2018"), Expected) << Letter.toLatin1();
        EXPECT_EQ(Parsed(Letter, "5-Mar-2018"), Expected) << Letter.toLatin1();
    }
}

TEST_F(DateTimeTest, ParsingTypedTexts)
{
    // A colon decides the length of a malformed text: "5-mar-18" is filled to 10 characters, while
    // "14:30 31-Feb-2018" has 17 and is cut to 16. Month names must match in case, so "5-mar-18"
    // fails where "5-Mar-18" reads. A missing year counts as 0 and gives 2000. Years such as 65537
    // must be refused before they are stored in a small type, as sixteen bits would turn it into
    // year 1.
    const struct {
        char Letter;
        const char* Text;
        const char* Result;
        bool Read;  // reformatted, rather than cut or filled
    } Cases[] = {
        {'I', "2:30p 5-Mar-18", "14:30 05/03/2018", true},
        {'I', "2:30pm 5/3/2018", "14:30 05/03/2018", true},
        {'F', "5/3/2018", "2018 Mar 05 at ", true},
        {'M', "5-3-18", "2018-03-05 99 99", true},
        {'I', "5/3", "05/03/2000", true},
        // Malformed texts: cut or filled to 10 characters, 16 with a time.
        {'I', "5-mar-18", "5-mar-18  ", false},
        {'I', "5-March-2018", "5-March-20", false},
        {'I', "5", "5         ", false},
        {'I', "ab:30 5/3/2018", "ab:30 5/3/2018  ", false},
        {'I', "14:xx 5/3/2018", "14:xx 5/3/2018  ", false},
        {'I', "14:30", "14:30           ", false},
        {'I', "14:30 5//2018", "14:30 5//2018   ", false},
        {'I', "14:30 on the fifth of March", "14:30 on the fif", false},
        // Dates and times that cannot exist are as malformed as any other text.
        {'D', "0/3/2018", "0/3/2018  ", false},
        {'P', "5/13/2018", "5/13/2018 ", false},
        {'I', "31/2/2018", "31/2/2018 ", false},
        {'F', "14:30 31-Feb-2018", "14:30 31-Feb-201", false},
        {'I', "25:30 5/3/2018", "25:30 5/3/2018  ", false},
        // A year no shape can show, and texts that mix the two separators.
        {'I', "1/1/70000", "1/1/70000 ", false},
        {'M', "1/1/65537", "1/1/65537 ", false},
        {'I', "10:00 1/1/99999", "10:00 1/1/99999 ", false},
        {'I', "1/1/-5", "1/1/-5    ", false},
        {'I', "1-1/2018", "1-1/2018  ", false},
        {'F', "5-Mar/18", "5-Mar/18  ", false},
        // The edges that still read.
        {'I', "31/12/9999", "31/12/9999", true},
        {'I', "1/1/1", "01/01/2001", true},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(Parsed(Case.Letter, Case.Text), QString(Case.Result)) << Case.Letter << " " << Case.Text;
        QString Result;
        // The flag is checked too because the text alone can hide a failure: "31/12/9999" looks
        // the same whether it was read or just cut to 10 characters.
        EXPECT_EQ(ParseDateTimeText(QLatin1Char(Case.Letter), QString::fromLatin1(Case.Text), Result), Case.Read)
            << Case.Letter << " " << Case.Text;
    }
}

TEST_F(DateTimeTest, TextToDateTimeReadsTheFixedForm)
{
    EXPECT_EQ(TextToDateTime("14:07 5/3/2018"), QDateTime(QDate(2018, 3, 5), QTime(14, 7)));
    EXPECT_EQ(TextToDateTime("05/03/2018"), QDateTime(QDate(2018, 3, 5), QTime(0, 0)));
    // An hour that is not a number costs only the time, and the date is kept at midnight. An hour
    // out of range, as in "25:00 5/3/2018" below, loses the whole moment.
    EXPECT_EQ(TextToDateTime("xx:07 5/3/2018"), QDateTime(QDate(2018, 3, 5), QTime(0, 0)));
    // The month name form fails here although ParseDateTimeText reads it, so the two functions do
    // not accept the same texts.
    for (const char* Bad : {"", "garbage", "5-Mar-2018", "0/3/2018", "31/2/2018", "5/x/2018", "25:00 5/3/2018"})
        EXPECT_EQ(TextToDateTime(Bad), ZeroDateTime()) << Bad;
    // The zero moment lies before real dates, so texts that could not be read sort first.
    EXPECT_LT(ZeroDateTime(), TextToDateTime("1/1/1900"));
}

TEST_F(DateTimeTest, CurrentTimeComesFromTheClock)
{
    SetClockForTest(QDateTime(QDate(2018, 3, 5), QTime(9, 5, 3, 500)));
    // The clock stands at 3.5 seconds, and the half second is cut, not rounded. Another 1500
    // milliseconds bring it to exactly 5.
    EXPECT_EQ(TimeNowText(), "09:05:03");
    const TTimeStamp Start = TimeStampNow();
    AdvanceClockForTest(1500);
    EXPECT_EQ(TimeStampDiff(Start, TimeStampNow()), 1500);
    EXPECT_EQ(TimeNowText(), "09:05:05");
}

TEST(TimeStamps, DifferenceCountsTheDayChange)
{
    const TTimeStamp Before = DateTimeToTimeStamp(QDateTime(QDate(2018, 3, 5), QTime(23, 59, 59, 500)));
    const TTimeStamp After = DateTimeToTimeStamp(QDateTime(QDate(2018, 3, 6), QTime(0, 0, 0, 250)));
    // The times of day alone differ by 250 - 86399500 = -86399250, and the day change adds
    // 86400000, which leaves 750.
    EXPECT_EQ(TimeStampDiff(Before, After), 750);
    EXPECT_EQ(TimeStampDiff(After, Before), -750);
    EXPECT_EQ(After.Date - Before.Date, 1);
    EXPECT_EQ(After.Time, 250);
}

TEST(TimeStamps, DaysCountFromTheFirstOfJanuaryOfYearOne)
{
    struct TCase {
        QDateTime At;
        int32_t Date;
        int32_t Time;
    };
    // Date is 1 on the first day, not 0, and Time is the milliseconds since midnight: 14:05 is 14
    // * 3600000 + 5 * 60000 = 50700000. The last case is the highest time a day can have.
    const TCase Cases[] = {
        {QDateTime(QDate(1, 1, 1), QTime(0, 0)), 1, 0},
        {QDateTime(QDate(1, 1, 2), QTime(0, 0, 0, 1)), 2, 1},
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 693594, 0},
        {QDateTime(QDate(2018, 6, 3), QTime(14, 5)), 736848, 50700000},
        {QDateTime(QDate(2026, 5, 2), QTime(23, 59, 59, 999)), 739738, 86399999},
    };
    for (const TCase& Case : Cases) {
        const TTimeStamp Stamp = DateTimeToTimeStamp(Case.At);
        EXPECT_EQ(Stamp.Date, Case.Date) << Case.At.toString().toStdString();
        EXPECT_EQ(Stamp.Time, Case.Time) << Case.At.toString().toStdString();
        EXPECT_EQ(TimeStampToDateTime(Stamp), Case.At);
    }
    // A default stamp becomes an invalid QDateTime and not the first day, so a caller can test for
    // it with isValid.
    EXPECT_FALSE(TimeStampToDateTime(TTimeStamp{}).isValid());
}
