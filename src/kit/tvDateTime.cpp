#include "kit/tvDateTime.h"

#include "kit/tvClock.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

constexpr const char* MonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr int MaxYear = 9999;

QString TwoDigits(int Value) { return QStringLiteral("%1").arg(Value, 2, 10, QLatin1Char('0')); }
QString Digits(int Value, int Width) { return QStringLiteral("%1").arg(Value, Width, 10, QLatin1Char('0')); }

// A year of two digits belongs to the current century.
int InCurrentCentury(int Year)
{
    // The integer division drops the last two digits of today's year: in 2025 it gives 2000, so 18
    // becomes 2018. Years from 100 on stay as they are.
    return Year < 100 ? Year + TodayDate().year() / 100 * 100 : Year;
}

// The digits at the start of Text after leading blanks, as a number; 0 when there are none.
int LeadingNumber(const QString& Text)
{
    qsizetype i = 0;
    while (i < Text.size() && Text[i] == QLatin1Char(' '))
        ++i;
    int Value = 0;
    for (; i < Text.size() && Text[i].isDigit() && Text[i].unicode() < 128; ++i) {
        Value = Value * 10 + (Text[i].unicode() - u'0');
        // Stops after a sixth significant digit, long before int could overflow; the value is then
        // already above MaxYear, so ParseDateTimeText refuses it as a year.
        if (Value > 99999)
            break;
    }
    return Value;
}

// A whole number of the text (blanks around it allowed); false when it is not one.
bool WholeNumber(const QString& Text, int& Value)
{
    // Nine digits at most keep the number within int. Value is left alone when the text does not
    // match, so callers rely on what they put there before.
    static const QRegularExpression Pattern(QStringLiteral("^\\s*[+-]?\\d{1,9}\\s*$"));
    if (!Pattern.match(Text).hasMatch())
        return false;
    Value = Text.trimmed().toInt();
    return true;
}

// The result has exactly Width characters: "5/3/18" at width 10 gets four blanks, and a longer
// text loses its end.
QString CutOrFill(const QString& Text, int Width) { return Text.left(Width).leftJustified(Width, QLatin1Char(' ')); }

bool HasTime(uint16_t Hour, uint16_t Minute) { return Hour != NoHourOrMinute && Minute != NoHourOrMinute; }

} // namespace

QString MonthAbbreviation(int Month)
{
    // The empty answer doubles as the range check for the month in shapes F and O.
    return Month >= 1 && Month <= 12 ? QLatin1String(MonthNames[Month - 1]) : QString();
}

QString ShortDateFormat() { return QLocale().dateFormat(QLocale::ShortFormat); }
QString LongDateFormat() { return QLocale().dateFormat(QLocale::LongFormat); }
QString ShortTimeFormat() { return QLocale().timeFormat(QLocale::ShortFormat); }

QString LongTimeFormat()
{
    // Qt's long time format names the time zone, which the program's texts never show.
    QString Format = QLocale().timeFormat(QLocale::LongFormat);
    // Tied to the end of the format, so that only a trailing zone field goes, together with the
    // blanks before it: "HH:mm:ss t" becomes "HH:mm:ss".
    static const QRegularExpression Zone(QStringLiteral("\\s*t+\\s*$"));
    Format.remove(Zone);
    return Format;
}

QString FourDigitYearFormat(const QString& DateFormat)
{
    if (DateFormat.contains(QLatin1String("yyyy")))
        return DateFormat;
    QString Result = DateFormat;
    // Appending suits formats that end with the year: "dd/MM/yy" becomes "dd/MM/" and then
    // "dd/MM/yyyy".
    Result.remove(QLatin1Char('y'));
    return Result + QLatin1String("yyyy");
}

QString FormatDateTimeCode(QChar Letter, const QDateTime& DateTime)
{
    const QDate Date = DateTime.date();
    const QTime Time = DateTime.time();
    const bool WithSeconds = Letter == QLatin1Char('M');
    QString Result;
    // Result starts empty and a letter without a shape leaves it so, which is how the caller gets
    // an empty text.
    FormatDateTimeFields(Letter, uint16_t(Date.day()), uint16_t(Date.month()), uint16_t(Date.year()),
                         uint16_t(Time.hour()), uint16_t(Time.minute()),
                         WithSeconds ? uint16_t(Time.second()) : NoSecond,
                         WithSeconds ? uint16_t(Time.msec()) : NoMillisecond, Result);
    return Result;
}

void FormatDateTimeFields(QChar Letter, uint16_t Day, uint16_t Month, uint16_t Year, uint16_t Hour,
                          uint16_t Minute, uint16_t Second, uint16_t Millisecond, QString& Result)
{
    const bool WithTime = HasTime(Hour, Minute);
    switch (Letter.unicode()) {
    case u'D':
    case u'P': {
        // The platform's formatting needs a real date and time; without one the result stays.
        const QDate Date(Year, Month, Day);
        if (!Date.isValid() || (WithTime && !QTime::isValid(Hour, Minute, 0)))
            return;
        const QString DateFormat = FourDigitYearFormat(Letter == QLatin1Char('D') ? ShortDateFormat() : LongDateFormat());
        const QLocale Locale;
        if (WithTime)
            Result = Locale.toString(QDateTime(Date, QTime(Hour, Minute)), ShortTimeFormat() + QLatin1Char(' ') + DateFormat);
        else
            Result = Locale.toString(Date, DateFormat);
        return;
    }
    case u'F': {
        const QString MonthName = MonthAbbreviation(Month);
        if (MonthName.isEmpty())
            return;
        QString Text = Digits(Year, 4) + QLatin1Char(' ') + MonthName + QLatin1Char(' ') + TwoDigits(Day) + QLatin1String(" at ");
        if (WithTime)
            Text += TwoDigits(Hour) + QLatin1Char(' ') + TwoDigits(Minute);
        Result = Text;
        return;
    }
    case u'I': {
        QString Text;
        if (WithTime)
            Text = TwoDigits(Hour) + QLatin1Char(':') + TwoDigits(Minute) + QLatin1Char(' ');
        // The numbers are written as they come, without a check that the date exists;
        // ParseDateTimeText checks its fields before it gets here.
        Result = Text + TwoDigits(Day) + QLatin1Char('/') + TwoDigits(Month) + QLatin1Char('/') + Digits(Year, 4);
        return;
    }
    case u'M': {
        QString Text = Digits(Year, 4) + QLatin1Char('-') + TwoDigits(Month) + QLatin1Char('-') + TwoDigits(Day) +
                       QLatin1Char(' ') + TwoDigits(Hour) + QLatin1Char(' ') + TwoDigits(Minute);
        if (Second != NoSecond) {
            Text += QLatin1Char(' ') + TwoDigits(Second);
            if (Millisecond != NoMillisecond)
                Text += QLatin1Char(' ') + Digits(Millisecond, 3);
        }
        Result = Text;
        return;
    }
    case u'O': {
        const QString MonthName = MonthAbbreviation(Month);
        if (MonthName.isEmpty())
            return;
        QString Text;
        if (WithTime)
            Text = QString::number(Hour) + QLatin1Char(':') + QString::number(Minute) + QLatin1Char(' ');
        Text += QString::number(Day) + QLatin1Char('-') + MonthName + QLatin1Char('-') + QString::number(InCurrentCentury(Year));
        // The widths fit the longest texts, "23:59 31-Dec-2018" with 17 characters and
        // "31-Dec-2018" with 11, so columns line up although day, hour and minute have no leading
        // zeros.
        Result = Text.leftJustified(WithTime ? 17 : 11, QLatin1Char(' '));
        return;
    }
    default:
        return;
    }
}

bool ParseDateTimeText(QChar Letter, const QString& Text, QString& Result)
{
    Result = Text;
    int Hour = NoHourOrMinute;
    int Minute = NoHourOrMinute;
    QString Rest = Text;

    const qsizetype Colon = Rest.indexOf(QLatin1Char(':'));
    if (Colon >= 0) {
        Result = CutOrFill(Text, 16);
        if (!WholeNumber(Rest.left(Colon), Hour))
            return false;
        Rest.remove(0, Colon + 1);
        qsizetype Digits = 0;
        // Only the digits right after the colon are the minute, since a "p" may follow without a
        // blank.
        while (Digits < Rest.size() && Rest[Digits].isDigit() && Rest[Digits].unicode() < 128)
            ++Digits;
        if (Digits == 0 || !WholeNumber(Rest.left(Digits), Minute))
            return false;
        Rest.remove(0, Digits);
        if (Rest.startsWith(QLatin1Char('P'), Qt::CaseInsensitive))
            Hour += 12;
        // Whatever stands between the minute and the blank is skipped, so "pm" works like "p".
        // Without a blank no date can follow.
        const qsizetype Blank = Rest.indexOf(QLatin1Char(' '));
        if (Blank < 0)
            return false;
        Rest.remove(0, Blank + 1);
    } else {
        Result = CutOrFill(Text, 10);
    }

    // One kind of separator: "1/1/-5" is no date, not the 5th month of "1/1/".
    if (Rest.contains(QLatin1Char('-')) && Rest.contains(QLatin1Char('/')))
        return false;
    const QChar Separator = Rest.contains(QLatin1Char('-')) ? QLatin1Char('-') : QLatin1Char('/');
    const QStringList Parts = Rest.split(Separator);
    const int Day = LeadingNumber(Parts.value(0));
    const QString MonthText = Parts.value(1);
    if (MonthText.isEmpty())
        return false;
    int Month = 0;
    // A month that does not begin with a digit must match an abbreviation exactly, including its
    // case: "Mar" is found, "mar" and "March" are not.
    if (MonthText[0].isDigit()) {
        Month = LeadingNumber(MonthText);
    } else {
        for (int i = 1; i <= 12 && Month == 0; ++i) {
            if (MonthText == MonthAbbreviation(i))
                Month = i;
        }
        if (Month == 0)
            return false;
    }
    // Takes everything after the second separator; LeadingNumber then stops at the first character
    // that is no digit, so "2018 x" still reads as 2018.
    const QString YearText = Parts.size() > 2 ? Rest.section(Separator, 2) : QString();
    const int Year = InCurrentCentury(LeadingNumber(YearText));

    // A typed date or time that cannot exist is as malformed as any other text, and so is a
    // year of more than four digits, which no shape shows.
    if (Year > MaxYear || !QDate::isValid(Year, Month, Day))
        return false;
    if (Hour != NoHourOrMinute && !QTime::isValid(Hour, Minute, 0))
        return false;
    FormatDateTimeFields(Letter, uint16_t(Day), uint16_t(Month), uint16_t(Year), uint16_t(Hour), uint16_t(Minute),
                         NoSecond, NoMillisecond, Result);
    return true;
}

QDateTime ZeroDateTime() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

// Reads the time up to the first blank after the colon, then a day, month and year that must each
// be a whole number. A part that fails stays 0, which no valid QDate has, so the single check near
// the end catches it. The year is taken as written, without the century that ParseDateTimeText
// adds.
QDateTime TextToDateTime(const QString& Text)
{
    QString Rest = Text;
    int Hour = 0;
    int Minute = 0;
    const qsizetype Colon = Rest.indexOf(QLatin1Char(':'));
    if (Colon >= 0) {
        const qsizetype Blank = Rest.indexOf(QLatin1Char(' '), Colon);
        if (Blank < 0 || !WholeNumber(Rest.left(Colon), Hour) || !WholeNumber(Rest.mid(Colon + 1, Blank - Colon - 1), Minute))
            Hour = Minute = 0;
        if (Blank >= 0)
            Rest.remove(0, Blank + 1);
    }
    const QStringList Parts = Rest.split(QLatin1Char('/'));
    int Day = 0, Month = 0, Year = 0;
    if (Parts.size() >= 3) {
        if (!WholeNumber(Parts[0], Day))
            Day = 0;
        if (!WholeNumber(Parts[1], Month))
            Month = 0;
        // The section holds all text after the second slash, so a fourth part as in "5/3/2018/1"
        // makes the year invalid instead of being ignored.
        if (!WholeNumber(Rest.section(QLatin1Char('/'), 2), Year))
            Year = 0;
    }
    const QDate Date(Year, Month, Day);
    if (!Date.isValid() || !QTime::isValid(Hour, Minute, 0))
        return ZeroDateTime();
    return QDateTime(Date, QTime(Hour, Minute));
}

QString TimeNowText() { return NowTime().toString(QStringLiteral("HH:mm:ss")); }

namespace {
// The Julian day before 1 January of year 1, the day numbers' day 0.
const qint64 DayNumberOrigin = QDate(1, 1, 1).toJulianDay() - 1;
} // namespace

TTimeStamp DateTimeToTimeStamp(const QDateTime& DateTime)
{
    TTimeStamp Stamp;
    // 1 January of year 1 gives 1, and the date of ZeroDateTime, 30 December 1899, gives 693594.
    Stamp.Date = int32_t(DateTime.date().toJulianDay() - DayNumberOrigin);
    Stamp.Time = DateTime.time().msecsSinceStartOfDay();
    return Stamp;
}

QDateTime TimeStampToDateTime(const TTimeStamp& Stamp)
{
    if (Stamp.Date < 1)
        return QDateTime();
    return QDateTime(QDate::fromJulianDay(Stamp.Date + DayNumberOrigin), QTime::fromMSecsSinceStartOfDay(Stamp.Time));
}

TTimeStamp TimeStampNow() { return DateTimeToTimeStamp(NowDateTime()); }

int32_t TimeStampDiff(const TTimeStamp& From, const TTimeStamp& To)
{
    // The day difference is widened before the multiplication, because 25 days in milliseconds
    // already exceed 32 bits. The result is 32 bits again, so the two stamps must lie within 24
    // days of each other. From 23:59:59 to 0:00:01 on the next day is 86400000 + 1000 - 86399000 =
    // 2000.
    return int32_t(int64_t(To.Date - From.Date) * 86400000 + To.Time - From.Time);
}

TTimeStamp AddToTimeStamp(const TTimeStamp& Stamp, int64_t Milliseconds)
{
    const int64_t Time = Stamp.Time + Milliseconds;
    // Rounds down to whole days also for a negative time, where plain division would round towards
    // zero and leave Time below 0. One second past midnight moved by -2000 gives -1000, so Days is
    // -1 and the time 86399000, that is 23:59:59 of the day before.
    const int64_t Days = Time >= 0 ? Time / MsPerDay : -((-Time + MsPerDay - 1) / MsPerDay);
    return {int32_t(Time - Days * MsPerDay), int32_t(Stamp.Date + Days)};
}
