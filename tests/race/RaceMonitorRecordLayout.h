#pragma once
// A race monitor display's reading of a feed record, as strict as the record table: every tag's
// fields in order, texts in double quotes within their lengths, numbers bare, every time a time
// of the day in its own layout. A record a display could misread is named with what is wrong.

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace RaceMonitorLayout {

enum class TField {
    Empty,      // nothing, not even quotes
    NoText,     // "" and nothing in it
    Integer,    // a bare whole number
    Text,       // quoted, at most Length characters (0: any length)
    Time,       // quoted hh:nn:ss.zzz
    Clock,      // quoted hh:mm:ss
    Date        // quoted dd Mmm yy
};

struct TFieldRule {
    TField Kind;
    int Length = 0;
};

inline const std::map<QString, std::vector<TFieldRule>>& Table()
{
    using F = TField;
    static const std::map<QString, std::vector<TFieldRule>> Rules = {
        {QStringLiteral("$I"), {{F::Time}, {F::Date}}},
        {QStringLiteral("$F"), {{F::Integer}, {F::Clock}, {F::Clock}, {F::Clock}, {F::Text}}},
        {QStringLiteral("$A"),
         {{F::Empty}, {F::Text}, {F::Integer}, {F::Text, 9}, {F::Text, 30}, {F::Text, 50}, {F::Integer}}},
        {QStringLiteral("$COMP"),
         {{F::NoText}, {F::Text}, {F::Integer}, {F::Text, 9}, {F::Text, 30}, {F::Text, 50}, {F::Text, 50}}},
        {QStringLiteral("$R"), {{F::Integer}, {F::Text, 40}}},
        {QStringLiteral("$C"), {{F::Integer}, {F::Text, 40}}},
        {QStringLiteral("$G"), {{F::Integer}, {F::Text, 8}, {F::Integer}, {F::Time}}},
        {QStringLiteral("$H"), {{F::Integer}, {F::Text, 8}, {F::Integer}, {F::Time}}},
        {QStringLiteral("$J"), {{F::Text, 8}, {F::Time}, {F::Time}}},
    };
    return Rules;
}

// Hours 00-23, minutes and seconds 00-59 (a time of the day: longer race times wrap).
inline bool TimeOfDay(const QString& Field, bool Milliseconds)
{
    static const QRegularExpression WithMs(QStringLiteral("^\"([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d\\.\\d{3}\"$"));
    static const QRegularExpression WithoutMs(QStringLiteral("^\"([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d\"$"));
    return (Milliseconds ? WithMs : WithoutMs).match(Field).hasMatch();
}

inline bool FieldKeepsRule(const QString& Field, const TFieldRule& Rule)
{
    static const QRegularExpression Integer(QStringLiteral("^-?\\d+$"));
    static const QRegularExpression Quoted(QStringLiteral("^\"[^\"\\r\\n,]*\"$"));
    static const QRegularExpression Date(
        QStringLiteral("^\"(0[1-9]|[12]\\d|3[01]) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d\\d\"$"));
    switch (Rule.Kind) {
    case TField::Empty: return Field.isEmpty();
    case TField::NoText: return Field == QStringLiteral("\"\"");
    case TField::Integer: return Integer.match(Field).hasMatch();
    case TField::Text: return Quoted.match(Field).hasMatch() && (Rule.Length == 0 || Field.size() - 2 <= Rule.Length);
    case TField::Time: return TimeOfDay(Field, true);
    case TField::Clock: return TimeOfDay(Field, false);
    case TField::Date: return Date.match(Field).hasMatch();
    }
    return false;
}

// Empty when Record (without its CR LF) keeps its tag's layout, else what is wrong with it.
inline QString Problem(const QString& Record)
{
    if (Record.contains(QLatin1Char('\r')) || Record.contains(QLatin1Char('\n')))
        return QStringLiteral("a line break inside: ") + Record;
    // No text may hold a comma, so the fields are what lies between commas.
    const QStringList Fields = Record.split(QLatin1Char(','));
    const auto Found = Table().find(Fields.value(0));
    if (Found == Table().end())
        return QStringLiteral("unknown tag: ") + Record;
    const std::vector<TFieldRule>& Rules = Found->second;
    if (Fields.size() != qsizetype(Rules.size()) + 1)
        return QStringLiteral("%1 fields, not %2: ").arg(Fields.size() - 1).arg(Rules.size()) + Record;
    for (size_t i = 0; i < Rules.size(); ++i)
        if (!FieldKeepsRule(Fields[qsizetype(i) + 1], Rules[i]))
            return QStringLiteral("field %1 (%2): ").arg(i + 1).arg(Fields[qsizetype(i) + 1]) + Record;
    return QString();
}

} // namespace RaceMonitorLayout
