/*
 * Builds, stores and loads the topic index of an HTML help file. BuildHelpIndex takes the inner
 * HTML of each element, lets HelpAnchorOf pick out those that begin with a named anchor, and
 * AddHelpIndexEntry puts name and text at the same position of two parallel lists. Those lists go
 * to disk as two files, one line an entry, so that line n of one belongs to line n of the other.
 * HelpIndexOutOfDate decides whether the stored pair can still be loaded or must be built again.
 */
#include "shell/HelpIndex.h"

#include "kit/tvExceptions.h"
#include "kit/tvTextFile.h"
#include "kit/tvUtilities.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

// Elements that have no end tag. They get an empty span and are not put on the open list, where
// they would wait for an end that does not come.
const QSet<QString> VoidElements{QStringLiteral("area"),  QStringLiteral("base"),  QStringLiteral("br"),
                                 QStringLiteral("col"),   QStringLiteral("embed"), QStringLiteral("hr"),
                                 QStringLiteral("img"),   QStringLiteral("input"), QStringLiteral("link"),
                                 QStringLiteral("meta"),  QStringLiteral("param"), QStringLiteral("source"),
                                 QStringLiteral("track"), QStringLiteral("wbr")};

// Removes the tag that starts at Position (up to and including its ">").
void RemoveTagAt(QString& Text, int Position)
{
    if (Text.size() <= Position || Text.at(Position) != u'<')
        return;
    const int End = Text.indexOf(QLatin1Char('>'), Position);
    if (End >= 0)
        Text.remove(Position, End - Position + 1);
}

} // namespace

// One pass over the tags: a start tag adds a span and, unless void or self-closed, an entry on the
// open stack; an end tag fills in where the spans end. In "<p><b>x</p>" the spans start at 3 and 6
// and both end at 7, which gives "<b>x" and "x".
QStringList HtmlElementsInnerHtml(const QString& Html)
{
    struct TOpen {
        QString Tag;
        int Span;
    };
    QList<QPair<int, int>> Spans;  // inner start and end of each element, in document order
    QList<TOpen> Open;
    const int Length = int(Html.size());
    int Pos = 0;
    while ((Pos = int(Html.indexOf(QLatin1Char('<'), Pos))) >= 0) {
        if (Html.mid(Pos, 4) == u"<!--") {
            const int End = int(Html.indexOf(QStringLiteral("-->"), Pos + 4));
            // A comment is skipped whole, so tags inside it make no elements; one that is not
            // closed swallows the rest.
            Pos = End < 0 ? Length : End + 3;
            continue;
        }
        const int Close = int(Html.indexOf(QLatin1Char('>'), Pos));
        if (Close < 0)
            break;
        const bool EndTag = Pos + 1 < Length && Html.at(Pos + 1) == u'/';
        int NameEnd = Pos + (EndTag ? 2 : 1);
        const int NameStart = NameEnd;
        while (NameEnd < Close && (Html.at(NameEnd).isLetterOrNumber()))
            ++NameEnd;
        const QString Tag = Html.mid(NameStart, NameEnd - NameStart).toLower();
        if (Tag.isEmpty()) {  // a doctype, a processing instruction or a lone "<"
            Pos = Html.at(Pos + 1) == u'!' || Html.at(Pos + 1) == u'?' ? Close + 1 : Pos + 1;
            continue;
        }
        if (EndTag) {
            // Closes the element of that name and any left open inside it.
            int Match = int(Open.size()) - 1;
            while (Match >= 0 && Open.at(Match).Tag != Tag)
                --Match;
            // An end tag that matches nothing open leaves Match at -1 and changes nothing.
            while (Match >= 0 && Open.size() > Match)
                Spans[Open.takeLast().Span].second = Pos;
            Pos = Close + 1;
            continue;
        }
        // The end starts out equal to the start, so an element without content yields an empty
        // string and still keeps its place in the order.
        Spans.append({Close + 1, Close + 1});
        const bool SelfClosed = Html.at(Close - 1) == u'/';
        if (!VoidElements.contains(Tag) && !SelfClosed)
            Open.append({Tag, int(Spans.size()) - 1});
        Pos = Close + 1;
        // Script and style hold text, not elements.
        if (Tag == u"script" || Tag == u"style") {
            const int End = int(Html.indexOf(QStringLiteral("</") + Tag, Pos, Qt::CaseInsensitive));
            // Stops at the end tag rather than after it, so that the next round closes the element
            // in the usual way.
            Pos = End < 0 ? Length : End;
        }
    }
    // Elements still open at the end of the document reach to its end.
    for (const TOpen& Left : Open)
        Spans[Left.Span].second = Length;
    QStringList Inner;
    for (const auto& [Start, End] : Spans)
        Inner << Html.mid(Start, std::max(0, End - Start));
    return Inner;
}

// From <A NAME="Top">Start</A> it takes the name Top and the text Start. Name and Text may already
// be changed when the answer is false, so use them only after true.
bool HelpAnchorOf(const QString& InnerHtml, QString& Name, QString& Text)
{
    if (!InnerHtml.toUpper().startsWith(QStringLiteral("<A NAME")))
        return false;
    // Drops the seven characters of "<A NAME" and the "=" after them; the quotes around the name
    // are optional.
    QString Rest = InnerHtml.mid(8);
    if (Rest.startsWith(QLatin1Char('"')))
        Rest.remove(0, 1);
    const int End = int(Rest.indexOf(QLatin1Char('>'), 1));
    if (End < 0)
        return false;
    Name = Rest.left(End);
    if (Name.endsWith(QLatin1Char('"')))
        Name.chop(1);
    Text = Rest.mid(End + 1);
    if (Text.isEmpty())
        return false;
    if (Text.startsWith(QLatin1Char('<'))) {
        const int TagEnd = int(Text.indexOf(QLatin1Char('>')));
        Text = TagEnd < 0 ? QString() : Text.mid(TagEnd + 1);
    }
    if (Text.isEmpty())
        return false;
    // Formatting that begins after the first or second character is taken out before the text is
    // cut at the next tag: "1<B>. Start</B>" becomes "1. Start</B>" and then "1. Start".
    RemoveTagAt(Text, 1);
    RemoveTagAt(Text, 2);
    const int Cut = int(Text.indexOf(QLatin1Char('<'), 4));
    if (Cut >= 0)
        Text = Text.left(Cut);
    return true;
}

bool AddHelpIndexEntry(THelpIndex& Index, const QString& Name, const QString& Text)
{
    const bool Duplicate = Index.Locations.contains(Name);
    // The order ignores case, and a text equal to one already there goes in front of it. Both
    // inserts must use the same position, or names and texts no longer belong together.
    const auto Place = std::lower_bound(Index.Texts.cbegin(), Index.Texts.cend(), Text, [](const QString& A, const QString& B) {
        return QString::compare(A, B, Qt::CaseInsensitive) < 0;
    });
    const qsizetype At = Place - Index.Texts.cbegin();
    Index.Texts.insert(At, Text);
    Index.Locations.insert(At, Name);
    return Duplicate;
}

THelpIndex BuildHelpIndex(const QString& Html, QStringList* Duplicates)
{
    THelpIndex Index;
    for (const QString& Inner : HtmlElementsInnerHtml(Html)) {
        QString Name, Text;
        if (!HelpAnchorOf(Inner, Name, Text))
            continue;
        // A name met three times is listed twice here, once for each repeat.
        if (AddHelpIndexEntry(Index, Name, Text) && Duplicates)
            *Duplicates << Name;
    }
    return Index;
}

QString HelpIndexFileName(const QString& IndexDirectory, const QString& HelpFileName, const QString& Ext)
{
    // Only the last extension is replaced: "manual.v2.html" gives "manual.v2.lidx".
    return QDir(IndexDirectory).filePath(QFileInfo(HelpFileName).completeBaseName() + Ext);
}

bool HelpIndexOutOfDate(const QString& IndexDirectory, const QString& HelpFileName)
{
    const QString Locations = HelpIndexFileName(IndexDirectory, HelpFileName, HelpLocationIndexExt);
    if (!QFileInfo::exists(Locations) || !QFileInfo::exists(HelpIndexFileName(IndexDirectory, HelpFileName, HelpTextIndexExt)))
        return true;
    // Equal dates count as up to date.
    return GetFileDate(HelpFileName) > GetFileDate(Locations);
}

namespace {
bool WriteLines(const QString& FileName, const QStringList& Lines)
{
    try {
        TTextFile File;
        File.OpenWrite(FileName);
        for (const QString& Line : Lines)
            File.WriteLine(Line);
        File.Close();
        return true;
    } catch (const ETarvexError&) {
        return false;
    }
}

} // namespace

bool SaveHelpIndex(const THelpIndex& Index, const QString& IndexDirectory, const QString& HelpFileName)
{
    QDir().mkpath(IndexDirectory);
    const bool Locations = WriteLines(HelpIndexFileName(IndexDirectory, HelpFileName, HelpLocationIndexExt), Index.Locations);
    // The texts are written first in this expression so that they are tried even when the names
    // failed.
    return WriteLines(HelpIndexFileName(IndexDirectory, HelpFileName, HelpTextIndexExt), Index.Texts) && Locations;
}

THelpIndex LoadHelpIndex(const QString& IndexDirectory, const QString& HelpFileName)
{
    THelpIndex Index;
    Index.Locations = ReadTextFileLines(HelpIndexFileName(IndexDirectory, HelpFileName, HelpLocationIndexExt), TFileKind::TextList);
    Index.Texts = ReadTextFileLines(HelpIndexFileName(IndexDirectory, HelpFileName, HelpTextIndexExt), TFileKind::TextList);
    return Index;
}
