#include "kit/tvCommaText.h"

#include "kit/tvCodePage.h"

namespace {

constexpr QChar Quote = QLatin1Char('"');
constexpr QChar Comma = QLatin1Char(',');

bool IsControlOrBlank(QChar Char) { return Char.unicode() >= 1 && Char.unicode() <= 32; }

bool NeedsQuotes(const QString& Item)
{
    for (const QChar Char : Item) {
        if (Char.unicode() <= 32 || Char == Quote || Char == Comma)
            return true;
    }
    return false;
}

QString Quoted(const QString& Item)
{
    QString Result = Item;
    Result.replace(Quote, QStringLiteral("\"\""));
    return Quote + Result + Quote;
}

}  // namespace

QString CommaTextJoin(const QStringList& Items)
{
    if (Items.size() == 1 && Items.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList Written;
    Written.reserve(Items.size());
    for (const QString& Item : Items) {
        // A letter the code page lacks would come back as "?": such an item goes in its marked
        // form, which always stands in quotes (the mark is a control character).
        const QString Safe = CodePageSafeText(Item);
        Written.append(NeedsQuotes(Safe) ? Quoted(Safe) : Safe);
    }
    return Written.join(Comma);
}

QStringList CommaTextSplit(const QString& Text)
{
    // A NUL character ends the line, as it always has for these files.
    const qsizetype Nul = Text.indexOf(QChar(u'\0'));
    const QString Line = Nul < 0 ? Text : Text.left(Nul);
    QStringList Items;
    const qsizetype Length = Line.size();
    qsizetype i = 0;
    while (i < Length && IsControlOrBlank(Line[i]))
        ++i;
    while (i < Length) {
        QString Item;
        if (Line[i] == Quote) {
            // Up to the closing quote; a doubled quote stands for one. An unclosed item runs
            // to the end of the line.
            ++i;
            while (i < Length) {
                if (Line[i] == Quote) {
                    if (i + 1 < Length && Line[i + 1] == Quote) {
                        Item += Quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                Item += Line[i++];
            }
        } else {
            const qsizetype Start = i;
            while (i < Length && Line[i].unicode() > 32 && Line[i] != Comma)
                ++i;
            Item = Line.mid(Start, i - Start);
        }
        Items.append(UnmarkedText(Item));
        while (i < Length && IsControlOrBlank(Line[i]))
            ++i;
        if (i < Length && Line[i] == Comma) {
            if (i + 1 == Length)
                Items.append(QString());
            ++i;
            while (i < Length && IsControlOrBlank(Line[i]))
                ++i;
        }
    }
    return Items;
}

QStringView TrimmedView(const QString& Text)
{
    qsizetype First = 0;
    qsizetype Last = Text.size();
    while (First < Last && Text[First].unicode() <= 32)
        ++First;
    while (Last > First && Text[Last - 1].unicode() <= 32)
        --Last;
    return QStringView(Text).mid(First, Last - First);
}

QString TrimText(const QString& Text) { return TrimmedView(Text).toString(); }

QString SpreadsheetSafeCell(const QString& Text)
{
    if (Text.isEmpty())
        return Text;
    const QChar First = Text.front();
    if (First != u'=' && First != u'+' && First != u'-' && First != u'@' && First != u'\t' && First != u'\r')
        return Text;
    // A lone sign (a missing value) and a number stay as they are.
    if ((First == u'-' || First == u'+') && Text.size() == 1)
        return Text;
    bool Number = false;
    Text.toDouble(&Number);
    return Number ? Text : QLatin1Char('\'') + Text;
}
