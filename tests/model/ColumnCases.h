#pragma once
// Helpers for the tests of the meeting tables: each test names the columns of a table with the
// default it expects (its own list, not the table's), and can write a value into one record of
// every column that differs from the default and from every other record's value, so that a
// copy that drops, shifts or swaps a column shows.

#include <QChar>
#include <QString>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

// Texts shown as texts in the failure messages.
inline void PrintTo(const QString& Text, std::ostream* Stream) { *Stream << '"' << Text.toStdString() << '"'; }
inline void PrintTo(QChar Char, std::ostream* Stream) { *Stream << "'" << QString(Char).toStdString() << "'"; }

inline QString ValueText(bool Value) { return Value ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString ValueText(QChar Value) { return QStringLiteral("'%1'").arg(Value); }
inline QString ValueText(double Value) { return QString::number(Value, 'f', 3); }
inline QString ValueText(int32_t Value) { return QString::number(Value); }
inline QString ValueText(int64_t Value) { return QString::number(Value); }
inline QString ValueText(uint16_t Value) { return QString::number(Value); }
inline QString ValueText(uint8_t Value) { return QString::number(Value); }
inline QString ValueText(const QString& Value) { return QStringLiteral("\"%1\"").arg(Value); }

// A value of the column's type for sample Seed (1, 2, ...), never equal to Default.
inline bool SampleValue(bool Default, int) { return !Default; }
inline QChar SampleValue(QChar, int Seed) { return QChar(u'a' + Seed % 26); }
inline double SampleValue(double, int Seed) { return 1000.25 + Seed; }
inline int32_t SampleValue(int32_t, int Seed) { return 1000 + Seed; }
inline int64_t SampleValue(int64_t, int Seed) { return 5000000000LL + Seed; }
inline uint16_t SampleValue(uint16_t, int Seed) { return static_cast<uint16_t>(2000 + Seed); }
inline uint8_t SampleValue(uint8_t, int Seed) { return static_cast<uint8_t>(100 + Seed); }
inline QString SampleValue(const QString&, int Seed) { return QStringLiteral("Sample %1").arg(Seed); }

// One column of table TTable, read and written at one record (Key: a row, or a pair).
template <class TTable, class TKey>
struct TColumnCase {
    const char* Name;
    QString Default;  // as ValueText shows it
    std::function<QString(const TTable&, TKey)> Read;
    // Writes the sample for Seed and returns its text.
    std::function<QString(TTable&, TKey, int Seed)> Write;
};

// Expects every column of the record to read its default.
template <class TTable, class TKey>
void ExpectDefaults(const std::vector<TColumnCase<TTable, TKey>>& Cases, const TTable& Table, TKey Key,
                    const char* Where)
{
    for (const auto& Case : Cases)
        EXPECT_EQ(Case.Read(Table, Key), Case.Default) << Where << ": column " << Case.Name;
}

// Writes a distinct sample into every column of the record; the texts written, column by column.
template <class TTable, class TKey>
std::vector<QString> WriteSamples(const std::vector<TColumnCase<TTable, TKey>>& Cases, TTable& Table, TKey Key,
                                  int Seed)
{
    std::vector<QString> Written;
    int Column = 0;
    for (const auto& Case : Cases)
        Written.push_back(Case.Write(Table, Key, Seed * 100 + ++Column));
    return Written;
}

template <class TTable, class TKey>
void ExpectValues(const std::vector<TColumnCase<TTable, TKey>>& Cases, const TTable& Table, TKey Key,
                  const std::vector<QString>& Expected, const char* Where)
{
    for (size_t i = 0; i < Cases.size(); ++i)
        EXPECT_EQ(Cases[i].Read(Table, Key), Expected[i]) << Where << ": column " << Cases[i].Name;
}

// The texts of every column of the record.
template <class TTable, class TKey>
std::vector<QString> ReadAll(const std::vector<TColumnCase<TTable, TKey>>& Cases, const TTable& Table, TKey Key)
{
    std::vector<QString> Values;
    for (const auto& Case : Cases)
        Values.push_back(Case.Read(Table, Key));
    return Values;
}

// The position of a column in a list of cases.
template <class TTable, class TKey>
size_t ColumnIndex(const std::vector<TColumnCase<TTable, TKey>>& Cases, const char* Name)
{
    for (size_t i = 0; i < Cases.size(); ++i)
        if (QString::fromLatin1(Cases[i].Name) == QString::fromLatin1(Name))
            return i;
    ADD_FAILURE() << "no column " << Name;
    return 0;
}

inline QString QuotedText(const char* Text) { return ValueText(QString::fromUtf8(Text)); }

// A one-dimensional column (record = position) and a list column (record = row, read and
// written at list position 2).
#define COLUMN_1D(TTable, Field, DefaultText)                                                         \
    TColumnCase<TTable, int>                                                                          \
    {                                                                                                 \
        #Field, DefaultText, [](const TTable& T, int R) { return ValueText(T.Field.GetValue(R)); },    \
            [](TTable& T, int R, int Seed) {                                                          \
                const auto Value = SampleValue(T.Field.GetValue(-1), Seed);                           \
                T.Field.SetValue(R, Value);                                                           \
                return ValueText(Value);                                                              \
            }                                                                                         \
    }
#define COLUMN_LIST(TTable, Field, DefaultText)                                                       \
    TColumnCase<TTable, int>                                                                          \
    {                                                                                                 \
        #Field, DefaultText, [](const TTable& T, int R) { return ValueText(T.Field.GetValue(R, 2)); }, \
            [](TTable& T, int R, int Seed) {                                                          \
                const auto Value = SampleValue(T.Field.GetValue(-1, -1), Seed);                       \
                T.Field.SetValue(R, 2, Value);                                                        \
                return ValueText(Value);                                                              \
            }                                                                                         \
    }
