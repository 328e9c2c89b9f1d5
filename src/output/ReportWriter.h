#pragma once
// A thin writer over one print job for the reports that print item by item as they are, and the
// money texts those reports share.

#include "output/PrintJob.h"

#include <QLocale>

inline constexpr QChar PrintFontD = u'D';
inline constexpr QChar PrintFontH = u'H';
inline constexpr QChar PrintFontI = u'I';
inline constexpr QChar PrintFontS = u'S';
inline constexpr QChar PrintFontB = u'B';
inline constexpr QChar PrintKeepFont = u' ';

// Every item goes to the job untranslated.
class TReportWriter {
public:
    explicit TReportWriter(TPrintSystem& Job) : FJob(Job) {}
    void At(int Column, const QString& Text, QChar Font = PrintKeepFont) { FJob.Print(Column, Font, Text, false, PRINT_AS_IS); }
    void NewLine(QChar Font = PrintKeepFont, const QString& Text = QString()) { At(PRINT_NEW_LINE, Text, Font); }
    void Command(int Position, QChar Font = PrintKeepFont) { At(Position, QString(), Font); }
    void BreakHint() { Command(PRINT_PAGE_BREAK_HINT); }

private:
    TPrintSystem& FJob;
};

// An amount with the locale's separators: grouped as a number, or fixed without grouping.
inline QString NumberMoney(double Value, int Decimals = 2) { return QLocale().toString(Value, 'f', Decimals); }
inline QString FixedMoney(double Value, int Decimals = 2)
{
    QLocale Locale;
    Locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return Locale.toString(Value, 'f', Decimals);
}
