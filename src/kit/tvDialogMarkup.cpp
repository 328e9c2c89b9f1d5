#include "kit/tvDialogMarkup.h"

#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <vector>

namespace {

const QString MarkupLetters = QStringLiteral("bgnr");

// The colours of "{r" and "{g": the platform's red and green.
const QColor MarkupRed(255, 0, 0);
const QColor MarkupGreen(0, 128, 0);

struct TMarker {
    int Position = 0;   // of the brace in the text
    bool Opening = false;
    QChar Letter;
    bool Paired = false;
    int Partner = -1;   // of a closing marker: the opening marker whose start it formats to
};

bool IsMarkerAt(const QString& Text, int Position)
{
    const QChar Brace = Text.at(Position);
    return (Brace == u'{' || Brace == u'}') && Position + 1 < Text.size() &&
           MarkupLetters.contains(Text.at(Position + 1));
}

// The markers of the text, in order, each marked whether it has a partner. A closing marker
// formats from the latest opening marker of its letter; earlier openings of the same letter
// still waiting are replaced by it and vanish with it.
std::vector<TMarker> FindMarkers(const QString& Text)
{
    std::vector<TMarker> Markers;
    for (int Position = 0; Position < Text.size();) {
        if (IsMarkerAt(Text, Position)) {
            Markers.push_back({Position, Text.at(Position) == u'{', Text.at(Position + 1)});
            Position += 2;
        } else {
            ++Position;
        }
    }
    std::vector<int> Waiting[4];
    for (int Index = 0; Index < int(Markers.size()); ++Index) {
        TMarker& Marker = Markers[Index];
        std::vector<int>& Open = Waiting[MarkupLetters.indexOf(Marker.Letter)];
        if (Marker.Opening) {
            Open.push_back(Index);
        } else if (!Open.empty()) {
            for (int OpenIndex : Open)
                Markers[OpenIndex].Paired = true;
            Marker.Paired = true;
            Marker.Partner = Open.back();
            Open.clear();
        }
    }
    return Markers;
}

void FormatCharacters(QTextDocument* Document, const TMarkupRange& Range)
{
    QTextCharFormat Format;
    if (Range.Letter == u'b')
        Format.setFontWeight(QFont::Bold);
    else if (Range.Letter == u'r')
        Format.setForeground(MarkupRed);
    else
        Format.setForeground(MarkupGreen);
    QTextCursor Cursor(Document);
    Cursor.setPosition(Range.Start);
    Cursor.setPosition(Range.End, QTextCursor::KeepAnchor);
    Cursor.mergeCharFormat(Format);
}

// Every paragraph that the range touches becomes an item of one bulleted list.
void BulletParagraphs(QTextDocument* Document, const TMarkupRange& Range)
{
    QTextBlock Block = Document->findBlock(Range.Start);
    const QTextBlock Last = Document->findBlock(Range.End - 1);
    QTextList* List = Block.textList();
    if (!List) {
        QTextCursor Cursor(Block);
        QTextListFormat Format;
        Format.setStyle(QTextListFormat::ListDisc);
        List = Cursor.createList(Format);
    }
    while (Block.isValid() && Block.blockNumber() <= Last.blockNumber()) {
        if (!Block.textList())
            List->add(Block);
        Block = Block.next();
    }
}

} // namespace

TMarkupText ParseDialogMarkup(const QString& Text)
{
    TMarkupText Result;
    if (!Text.contains(u'{')) {
        Result.Plain = Text;
        return Result;
    }
    const std::vector<TMarker> Markers = FindMarkers(Text);
    std::vector<int> StartInPlain(Markers.size(), 0);
    Result.Plain.reserve(Text.size());
    size_t Next = 0;  // the next marker of the walk
    for (int Position = 0; Position < Text.size();) {
        if (Next < Markers.size() && Markers[Next].Position == Position) {
            const TMarker& Marker = Markers[Next];
            if (Marker.Paired) {
                Result.HadMarkup = true;
                if (Marker.Opening) {
                    StartInPlain[Next] = Result.Plain.size();
                } else {
                    const int Start = StartInPlain[Marker.Partner];
                    if (Start < Result.Plain.size())
                        Result.Ranges.append({Start, int(Result.Plain.size()), Marker.Letter});
                }
            } else {
                Result.Plain += Text.mid(Position, 2);
            }
            Position += 2;
            ++Next;
        } else {
            Result.Plain += Text.at(Position);
            ++Position;
        }
    }
    return Result;
}

bool ApplyDialogMarkup(QTextDocument* Document, const QString& Text)
{
    QString Lines = Text;
    Lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Lines.replace(u'\r', u'\n');
    const TMarkupText Markup = ParseDialogMarkup(Lines);
    Document->setPlainText(Markup.Plain);
    for (const TMarkupRange& Range : Markup.Ranges) {
        if (Range.Letter == u'n')
            BulletParagraphs(Document, Range);
        else
            FormatCharacters(Document, Range);
    }
    return Markup.HadMarkup;
}
