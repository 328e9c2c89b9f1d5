/*
 * Collects a printout as a list of text items and draws that list on a page image, a JPEG picture,
 * a PDF or a printer. Each item passes through Place twice: the layout pass stores it in FData,
 * moves FX and FY on and breaks pages, and the drawing pass, run by Replay, works out the same
 * positions again with a painter. Both passes share the position, font and column width fields, so
 * ResetForDrawing has to run before a Replay. Measures come from a picture of fixed density, not
 * from the device drawn on.
 */
#include "output/PrintCanvas.h"

#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "output/PrintJob.h"
#include "platform/GraphicsQt.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QString PrintCanvasLogName = QStringLiteral("PrintSystem");
// Seventeen letters whose average width in the column font is the width of one column; see
// SetCharWidth.
const QString MeasureText = QStringLiteral("ABCDEFGHIJKLMNOPQ");
// PrinterNewPage finds a hint by this start of an item's text, not by its position code, and
// Replay leaves such items out of PDF files by the same test.
const QString HintStart = QStringLiteral("-----");
constexpr int RightMargin = 25;
// A hint is never shorter than this many pairs of minus signs, so that it is found as one.
constexpr int HintLeastPairs = 3;
const QColor HintColour(Qt::gray);
constexpr int FooterAboveNextPage = 65;
constexpr int LogoInset = 2;
constexpr int BandOverhang = 5;
constexpr int SmallLineFeed = 3;
constexpr double MetresPerInch = 0.0254;

// Measures are taken on a picture of the canvas's own density, so that they are what the
// drawing will give.
const QImage& MeasureDevice(int DotsPerInch)
{
    // QImage takes its density in whole dots per metre, so 96 dots per inch would be 96 / 0.0254 =
    // 3779.5, stored as 3780. One pixel is enough because only the density is used.
    static const auto Make = [](int Dpi) {
        QImage Image(1, 1, QImage::Format_RGB32);
        Image.setDotsPerMeterX(int(std::lround(Dpi / MetresPerInch)));
        Image.setDotsPerMeterY(int(std::lround(Dpi / MetresPerInch)));
        return Image;
    };
    static const QImage Screen = Make(CanvasPixelsPerInch);
    static const QImage Pdf = Make(PdfPointsPerInch);
    return DotsPerInch == PdfPointsPerInch ? Pdf : Screen;
}

// An item is font letter, separator, position, separator, text. Only the first two separators
// divide it, so the text may hold separators of its own, as the numbers of PRINT_LINE do. With
// fewer than two the text is empty and ItemPosition gives 0.
QString ItemText(const QString& Item)
{
    const int First = Item.indexOf(PrintItemSeparator);
    const int Second = Item.indexOf(PrintItemSeparator, First + 1);
    return Second < 0 ? QString() : Item.mid(Second + 1);
}

int ItemPosition(const QString& Item)
{
    const int First = Item.indexOf(PrintItemSeparator);
    const int Second = Item.indexOf(PrintItemSeparator, First + 1);
    return Second < 0 ? 0 : Item.mid(First + 1, Second - First - 1).toInt();
}

// The font letter is written even when it is a blank, because Replay reads the item's first
// character as the font.
QString MakeItem(QChar Font, int Position, const QString& Text)
{
    return QString(Font) + PrintItemSeparator + QString::number(Position) + PrintItemSeparator + Text;
}

// PRINT_PAGE_FOOTER_EJECT ends a page that another follows; PRINT_PAGE_FOOTER ends the whole
// printout, and Replay and PageCount go no further than it.
bool IsPageEnd(int Position) { return Position == PRINT_PAGE_FOOTER_EJECT || Position == PRINT_PAGE_FOOTER; }

bool IsTablePosition(int Position)
{
    return Position == PRINT_TABLE_START || Position == PRINT_TABLE_END || Position == PRINT_TABLE_CELL
           || Position == PRINT_TABLE_ROW || Position == PRINT_TABLE_ROW_SPAN;
}

// The numbers at the front of a text, each ended by the separator; Rest is what follows.
QList<int> LeadingNumbers(const QString& Text, int Count, QString* Rest = nullptr)
{
    // A number counts only when a separator ends it. With Count 2, the parts 10, 20 and "Title"
    // joined by separators give 10 and 20 with Rest "Title", while 10 and 20 alone give 10 and 0
    // with Rest "20".
    QList<int> Numbers;
    int From = 0;
    while (Numbers.size() < Count) {
        const int End = Text.indexOf(PrintItemSeparator, From);
        if (End < 0)
            break;
        Numbers << Text.mid(From, End - From).trimmed().toInt();
        From = End + 1;
    }
    // Missing numbers become 0, so callers can index up to Count - 1 without looking at the size.
    while (Numbers.size() < Count)
        Numbers << 0;
    if (Rest)
        *Rest = Text.mid(From);
    return Numbers;
}

Qt::PenStyle PenStyleOf(int Style)
{
    switch (Style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

// The page width the drawing takes for a scope; the layout's width back after it.
class TDrawingWidth {
public:
    // FPageWidth is a reference to the canvas's own field. std::exchange puts the new width there
    // and hands the old one to FLayoutWidth, all before the scope's first drawing step.
    TDrawingWidth(int& PageWidth, int Width) : FPageWidth(PageWidth), FLayoutWidth(std::exchange(PageWidth, Width)) {}
    ~TDrawingWidth() { FPageWidth = FLayoutWidth; }
    // A copy would put the width back a second time, possibly over a width set since.
    TDrawingWidth(const TDrawingWidth&) = delete;
    TDrawingWidth& operator=(const TDrawingWidth&) = delete;

private:
    int& FPageWidth;
    int FLayoutWidth;
};

}  // namespace

namespace {

bool PrintableAsIs(char16_t U) { return (U >= 32 && U <= 127) || U == 169; }

// Letters whose plain form no decomposition gives.
QString PlainLetters(char16_t U)
{
    // An empty result means the letter is not listed here, and MakePrintableASCII then tries its
    // decomposition.
    switch (U) {
    case u'\u00df': return QStringLiteral("ss");
    case u'\u0141': return QStringLiteral("L");
    case u'\u0142': return QStringLiteral("l");
    case u'\u00d8': return QStringLiteral("O");
    case u'\u00f8': return QStringLiteral("o");
    case u'\u00c6': return QStringLiteral("AE");
    case u'\u00e6': return QStringLiteral("ae");
    case u'\u0152': return QStringLiteral("OE");
    case u'\u0153': return QStringLiteral("oe");
    case u'\u0110': return QStringLiteral("D");
    case u'\u0111': return QStringLiteral("d");
    case u'\u00d0': return QStringLiteral("D");
    case u'\u00f0': return QStringLiteral("d");
    case u'\u00de': return QStringLiteral("Th");
    case u'\u00fe': return QStringLiteral("th");
    case u'\u0131': return QStringLiteral("i");
    case u'\u0127': return QStringLiteral("h");
    case u'\u0126': return QStringLiteral("H");
    default: return QString();
    }
}

}  // namespace

// Each character leaves at least a blank, so words stay apart, and the result can be longer than
// Text: "Müßig" becomes "Mussig", with ü decomposed to u and ß taken from PlainLetters. Control
// characters and signs such as the euro become blanks.
QString MakePrintableASCII(const QString& Text)
{
    QString Printable;
    Printable.reserve(Text.size());
    for (const QChar C : Text) {
        const char16_t U = C.unicode();
        if (PrintableAsIs(U)) {
            Printable += C;
            continue;
        }
        QString Plain = PlainLetters(U);
        if (Plain.isEmpty() && C.isLetter()) {
            // A letter with an accent: its base letter without the marks.
            for (const QChar Part : QString(C).normalized(QString::NormalizationForm_KD))
                if (PrintableAsIs(Part.unicode()))
                    Plain += Part;
                else if (Part.category() != QChar::Mark_NonSpacing) {
                    // A part that is neither printable nor an accent means the letter has no plain
                    // form, as with Cyrillic й. What was gathered is dropped, so the letter
                    // becomes one blank and not a fragment.
                    Plain.clear();
                    break;
                }
        }
        Printable += Plain.isEmpty() ? QStringLiteral(" ") : Plain;
    }
    return Printable;
}

// The letter decides the kind: J is one JPEG picture, Q and R are PDF pages, anything else is the
// printer page converted to canvas pixels. A page 4800 dots wide at 600 dots per inch is 8 inches,
// so 8 * CanvasPixelsPerInch. A density of 0 or less counts as the canvas's own, which leaves the
// size unchanged.
TPrintCanvas::TPrintCanvas(QChar Letter, const TPrintSettings& Settings, const TPrinterPage& Page)
    : FLetter(Letter), FSettings(Settings)
{
    switch (Letter.unicode()) {
    case u'J':
        FKind = TCanvasKind::Jpeg;
        FPageWidth = JpegWidth;
        FOutputHeight = JpegOutputHeight;
        break;
    case u'Q':
    case u'R':
        FKind = TCanvasKind::Pdf;
        FPageWidth = PdfPageWidth;
        FOutputHeight = PdfPageHeight;
        break;
    default: {
        FKind = TCanvasKind::Page;
        const int Dpi = Page.DotsPerInch > 0 ? Page.DotsPerInch : CanvasPixelsPerInch;
        FPageWidth = int(std::lround(double(Page.Width) / Dpi * CanvasPixelsPerInch));
        FOutputHeight = int(std::lround(double(Page.Height) / Dpi * CanvasPixelsPerInch));
        LogText(PrintCanvasLogName, QStringLiteral("Width=%1/%2*%3=%4").arg(Page.Width).arg(Dpi).arg(CanvasPixelsPerInch).arg(FPageWidth));
        LogText(PrintCanvasLogName, QStringLiteral("Height=%1/%2*%3=%4").arg(Page.Height).arg(Dpi).arg(CanvasPixelsPerInch).arg(FOutputHeight));
        break;
    }
    }
    FX = 100;
    // The font comes first because SetCharHeight measures FFont. SetCharWidth measures the font of
    // FCharDefPrinter instead.
    SetPrintFonts(u'D');
    SetCharHeight();
    SetCharWidth();
}

QFont TPrintCanvas::FontOf(QChar Letter) const { return FontToQFont(PrintLetterFont(FSettings, Letter)); }

QColor TPrintCanvas::ColourOf(QChar Letter) const
{
    const TColor Colour = PrintLetterFont(FSettings, Letter).Color;
    // System colours are the window's; on paper they are plain black.
    return Colour < 0 ? QColor(Qt::black) : ColorToQColor(Colour);
}

// A blank or F keeps the font in use, so an item can go on in the font of the one before it.
// FLastFontSet lets PrinterNewPage bring that font back after a continued heading.
void TPrintCanvas::SetPrintFonts(QChar Letter)
{
    if (Letter == u' ' || Letter == u'F')
        return;
    FFont = FontOf(Letter);
    FFontColour = ColourOf(Letter);
    FLastFontSet = Letter;
    // The default font measures every column: a font that would not take its face or size
    // (a size of 0, say) is told, once a report.
    if (Letter == u'D' && !FFontRefusalTold) {
        const TFont Wanted = PrintLetterFont(FSettings, Letter);
        if (FFont.family() != Wanted.Name || FFont.pointSize() != Wanted.Size) {
            FFontRefusalTold = true;
            LogText(QStringLiteral("PrintSystem"), QStringLiteral("Unable to set printer font"));
            PopupError(QStringLiteral("Unable to set printer font to ") + Wanted.Name + QLatin1Char(' ')
                       + QString::number(Wanted.Size));
        }
    }
}

// Measures the current font, so it has to follow SetPrintFonts. JPEG and PDF lines get one unit
// more: a measured 15.4 rounds to 15 and becomes 16.
void TPrintCanvas::SetCharHeight()
{
    const int Dpi = FKind == TCanvasKind::Pdf ? PdfPointsPerInch : CanvasPixelsPerInch;
    FCharHeight = int(std::lround(QFontMetricsF(FFont, &MeasureDevice(Dpi)).height()));
    if (FKind != TCanvasKind::Page)
        ++FCharHeight;
}

int TPrintCanvas::TextWidthIn(const QFont& Font, const QString& Text) const
{
    const int Dpi = FKind == TCanvasKind::Pdf ? PdfPointsPerInch : CanvasPixelsPerInch;
    return int(std::lround(QFontMetricsF(Font, &MeasureDevice(Dpi)).horizontalAdvance(Text)));
}

int TPrintCanvas::TextWidth(const QString& Text) const { return TextWidthIn(FFont, Text); }

// One column is the average letter width of MeasureText: 153 units over 17 letters make 9.0. The
// floor of 1.0 keeps the divisions by FCharWidth from dividing by zero.
void TPrintCanvas::SetCharWidth()
{
    FCharWidth = std::max(1.0, TextWidthIn(FontOf(FCharDefPrinter), MeasureText) / double(MeasureText.size()));
}

// Moves the column grid for the items that follow; items already laid out keep their places.
void TPrintCanvas::SetCharDefPrinter(QChar Letter)
{
    FCharDefPrinter = Letter;
    SetCharWidth();
}

int TPrintCanvas::GetPageWidthInChars() const { return int(std::lround(FPageWidth / FCharWidth)); }

int TPrintCanvas::PrinterGetTextWidth(const QString& Text) const { return int(std::lround(TextWidth(Text) / FCharWidth)); }

// Measures in the font of Letter without making it the current font, so a caller can size a column
// in the middle of a line.
int TPrintCanvas::TextColumns(QChar Letter, const QString& Text) const
{
    return int(std::lround(TextWidthIn(FontOf(Letter), Text) / FCharWidth));
}

// FDataInsertPos chooses where the item goes: 0 appends, a positive value inserts there and steps
// on, and a negative value replaces the item at that index, or appends when there is none. A
// continuation in the same font joins the last item only while appending, since during an
// insertion the last item belongs further down.
void TPrintCanvas::StorePrintItem(int Position, QChar Font, const QString& Text)
{
    if (Position == PRINT_CONTINUE && Font == u' ' && !FData.isEmpty() && FDataInsertPos == 0) {
        FData.last() += Text;
        return;
    }
    const QString Item = MakeItem(Font, Position, Text);
    if (FDataInsertPos > 0)
        FData.insert(std::min<qsizetype>(FDataInsertPos++, FData.size()), Item);
    else if (FDataInsertPos < 0 && -FDataInsertPos < FData.size())
        FData[-FDataInsertPos] = Item;
    else
        FData << Item;
}

void TPrintCanvas::Item(int Position, QChar Font, const QString& Text) { Place(Position, Font, Text, false); }

// Place records a line's width only when the next item arrives, so the end of the last item has to
// be taken in here before FMaxLineX is used.
void TPrintCanvas::Finish() { FMaxLineX = std::max(FMaxLineX, FX); }

// Does the layout and the drawing in one routine so that both reach the same x and y for an item.
// With Drawing false it stores the item and may break the page; with Drawing true it needs
// FPainter set and stores nothing. Text is a copy because hints and PRINT_AT_XY change it.
void TPrintCanvas::Place(int Position, QChar Font, QString Text, bool Drawing)
{
    if (IsTablePosition(Position))
        return;
    SetPrintFonts(Font);
    SetCharHeight();
    // A JPEG is one continuous picture, so page ends do nothing on it.
    if (IsPageEnd(Position)) {
        if (FKind != TCanvasKind::Jpeg)
            PrintPageFooter(Position == PRINT_PAGE_FOOTER_EJECT);
        return;
    }
    // Stored as well as applied, so that the replay switches to the new column width at the same
    // item as the layout did.
    if (Position == PRINT_SET_DEFAULT_FONT) {
        if (Font != u' ')
            SetCharDefPrinter(Font);
        if (!Drawing)
            StorePrintItem(Position, Font, Text);
        return;
    }
    const int Indent = FUsingPrinter ? FSettings.IndentPrinterOutput : FSettings.IndentScreenOutput;
    // Kept for PrinterNewPage, which needs to know how far this item alone moved down the page.
    const int YBefore = FY;
    int x = FX;
    int y = FY;
    bool Hint = false;
    switch (Position) {
    case PRINT_CONTINUE: break;
    case PRINT_NEW_LINE:
    case PRINT_PART_LINE_FEED:
    case PRINT_SMALL_LINE_FEED:
        x = Indent;
        // The part line feed is a percentage of the line height in whole numbers: a height of 15
        // at 50 percent gives 7.
        y += Position == PRINT_NEW_LINE        ? FCharHeight
             : Position == PRINT_PART_LINE_FEED ? FCharHeight * FSettings.AdditionalLineSpacing / 100
                                                : SmallLineFeed;
        if (FSettings.LogPrintout)
            LogText(PrintCanvasLogName, QStringLiteral("CR"));
        break;
    case PRINT_PAGE_BREAK_HINT:
        // The printer shows no hints; elsewhere a hint marks where the page may break.
        if (FUsingPrinter)
            return;
        x = FSettings.IndentScreenOutput;
        // This is where the text after the hint begins. If the page is broken at this hint,
        // PrinterNewPage subtracts it from FY to find how much of the new page the moved lines
        // take up.
        FConditionalFFPosn = y + FCharHeight;
        // Pairs of minus signs across the page; the page break looks for a hint by its first five.
        if (!Drawing)
            Text = QStringLiteral("--").repeated(std::max(HintLeastPairs, GetPageWidthInChars()));
        Hint = true;
        break;
    case PRINT_RULE:
    case PRINT_SPACE:
    case PRINT_BAND:
    case PRINT_BAND_OFF:
    case PRINT_NEW_PAGE: break;
    case PRINT_LINE: {
        const QList<int> N = LeadingNumbers(Text, 2);
        x = N[0];
        y = N[1];
        break;
    }
    case PRINT_AT_XY: x = LeadingNumbers(Text, 1)[0]; break;
    case PRINT_RIGHT: x = FPageWidth - TextWidth(Text) - RightMargin; break;
    case PRINT_CENTRE: x = (FPageWidth - TextWidth(Text)) / 2; break;
    default:
        // Columns count from 1 and leave y alone, so several cells can share a line. At 9.0 units
        // a column, column 8 starts at 63, or at 73 with a screen indent of 10. Rounding comes
        // after the multiplication, so errors do not add up across the line.
        if (Position >= 1 && Position <= 997)
            x = int(std::lround((Position - 1) * FCharWidth)) + (FUsingPrinter ? 0 : FSettings.IndentScreenOutput);
        break;
    }

    const bool Rule = Position == PRINT_RULE;
    const bool Band = Position == PRINT_BAND || Position == PRINT_BAND_OFF;
    if (!Drawing) {
        StorePrintItem(Position, Font, Text);
        if (Position != PRINT_RIGHT)
            FMaxLineX = std::max(FMaxLineX, FX);
        // Two lines are kept free at the foot: with a page height of 1000 and a line height of 16
        // the page is full at 968 units below its top. FInPageBreak keeps the lines of a continued
        // heading from starting another break inside the first.
        const bool Full = y - FTopOfPage >= FOutputHeight - 2 * FCharHeight;
        if (Position == PRINT_NEW_PAGE || (Full && !FInPageBreak)) {
            // FX and FY have to be up to date before PrinterNewPage, which works out the new
            // page's height from FY. The item is in FData already, as its last entry when
            // appended.
            FX = x + (Hint || Rule || Band || Position == PRINT_LINE ? 0 : TextWidth(Text));
            FY = y;
            if (FKind != TCanvasKind::Jpeg)
                PrinterNewPage(Position == PRINT_NEW_PAGE, YBefore);
            return;
        }
    } else {
        QPainter& P = *FPainter;
        switch (Position) {
        case PRINT_RULE:
            P.setPen(QPen(Qt::black, 1, Qt::SolidLine));
            P.drawLine(x, y, FPageWidth, y);
            break;
        case PRINT_LINE: {
            const QList<int> N = LeadingNumbers(Text, 6);
            // A pen width of 0, negative or missing is drawn as 1.
            P.setPen(QPen(Qt::black, std::max(1, N[4]), PenStyleOf(N[5])));
            P.drawLine(N[0], N[1], N[2], N[3]);
            break;
        }
        case PRINT_BAND_OFF: FBrush = Qt::white; break;
        case PRINT_BAND: {
            // Only the twelve class colours exist; any other index draws no band.
            const int Index = Text.trimmed().toInt();
            if (Index >= 1 && Index <= PrinterClassBandColours) {
                FBrush = ColorToQColor(FSettings.ClassBackground[size_t(Index - 1)]);
                // The band is filled over whatever is there already, so it has to come before the
                // text of its line. Outside PDF it begins 5 units left of the indent and 2 above
                // the line.
                if (FKind == TCanvasKind::Pdf)
                    P.fillRect(FSettings.IndentScreenOutput, y, FPageWidth - x, FCharHeight + BandOverhang, FBrush);
                else
                    P.fillRect(Indent - BandOverhang, y - 2, FPageWidth, FCharHeight + BandOverhang, FBrush);
            }
            break;
        }
        case PRINT_AT_XY: {
            // Takes the two numbers off Text, so that only the words behind them are drawn and
            // measured.
            const QList<int> N = LeadingNumbers(Text, 2, &Text);
            x = N[0];
            y = N[1];
            break;
        }
        default: break;
        }
        if (Hint && FKind != TCanvasKind::Pdf) {
            // The hint's minus signs in grey on its own line, where the page may break: a line
            // drawn below it would lie under whatever the next line fills (a class band).
            // On a line that holds text already they begin where the text ends.
            const int From = std::max(x, FX);
            // The clip, font and pen serve the hint alone and must not reach the next item. The
            // signs are laid out wider than the page, and the clip cuts them off at the right
            // margin.
            P.save();
            P.setClipRect(QRect(From, y, std::max(0, FPageWidth - RightMargin - From), FCharHeight), Qt::IntersectClip);
            P.setFont(FFont);
            P.setPen(HintColour);
            P.drawText(QPointF(From, y + QFontMetricsF(FFont, P.device()).ascent()), Text);
            P.restore();
        } else if (Position != PRINT_LINE && !Band && !Hint && !Text.isEmpty()) {
            // Only the drawn text is reduced; the stored item and the width that moves x on keep
            // the original.
            const QString Shown = FSettings.ValidateOutputasASCII ? MakePrintableASCII(Text) : Text;
            P.setFont(FFont);
            P.setPen(FFontColour);
            // y is the top of the line, while drawText wants the baseline, hence the added ascent.
            P.drawText(QPointF(x, y + QFontMetricsF(FFont, P.device()).ascent()), Shown);
            if (FSettings.LogPrintout)
                LogText(PrintCanvasLogName, QStringLiteral("NOCR ") + Shown);
        }
    }
    // A colour lasts for one item: a following item with a blank font letter keeps the font but is
    // drawn in black.
    FFontColour = Qt::black;
    // Rules, bands, lines and hints take no width, so text after a band starts where the band's
    // item was placed.
    if (!Hint && !Rule && !Band && Position != PRINT_LINE)
        x += TextWidth(Text);
    FX = x;
    FY = y;
    FLastLinePrinted = std::max(FLastLinePrinted, y);
    // FY is only the top of the last line; RenderJpeg needs its lower edge so as not to cut the
    // text off.
    if (!Text.isEmpty() && !Band && !Hint)
        FTextBottom = std::max(FTextBottom, y + FCharHeight);
}

// Ends the page during layout, once the item that filled it is stored. The break goes to the last
// hint on the page, or straight before that item when there is none, and everything behind the
// break moves to the new page. A forced break turns the new page item itself into the page end.
void TPrintCanvas::PrinterNewPage(bool Forced, int YBeforeItem)
{
    LogText(PrintCanvasLogName, QStringLiteral("PrinterNewPage, %1, FALSE").arg(FY));
    const int Last = int(FData.size()) - 1;
    // A break never reaches back past the page end before it.
    int PageStart = 1;
    for (int i = Last - 1; i >= 1; --i)
        if (IsPageEnd(ItemPosition(FData[i]))) {
            PageStart = i + 1;
            break;
        }
    int Break = -1;
    if (Forced) {
        Break = Last;
    } else if (FSettings.UseIntelligentFormFeeds) {
        LogText(PrintCanvasLogName, QStringLiteral("moving back from %1").arg(FData.size()));
        // Runs backwards and stops at the first match, so the hint nearest the foot wins and as
        // few lines as possible move over.
        for (int i = Last; i >= PageStart && Break < 0; --i)
            if (ItemText(FData[i]).startsWith(HintStart))
                Break = i;
    }
    const QString PageEnd = MakeItem(u' ', PRINT_PAGE_FOOTER_EJECT, QString());
    if (Break >= 0) {
        LogText(PrintCanvasLogName, QStringLiteral("CondFF found at %1").arg(Break));
        // Overwriting the hint keeps the other indices valid. With the text after the hint
        // starting at 900 and FY at 968, the moved lines leave FY at 68 on the new page.
        FData[Break] = PageEnd;
        FY = Forced ? 0 : std::max(0, FY - FConditionalFFPosn);
    } else {
        // No place to break at: the page ends before the item that no longer fits, rather
        // than run on past the foot of the page.
        Break = Last;
        FData.insert(Break, PageEnd);
        // Only the item's own step down is carried over: a new line from 952 to 968 leaves FY at
        // 16.
        FY = std::max(0, FY - YBeforeItem);
    }
    FTopOfPage = 0;
    if (FSettings.UseIntelligentFormFeeds || Forced) {
        ++FPageNumber;
        // The heading goes in directly behind the page end and so in front of the moved items,
        // with StorePrintItem moving the place on for each heading item.
        FDataInsertPos = Break + 1;
        FInPageBreak = true;
        const QChar Font = FLastFontSet;
        if (PrintContinuedHeading && !FPageHeading.isEmpty())
            PrintContinuedHeading(FPageHeading + QStringLiteral(" (continued-page ") + QString::number(FPageNumber)
                                  + QLatin1Char(')'));
        Place(PRINT_NEW_LINE, u'D', QString(), false);
        FInPageBreak = false;
        // Later items are appended again. This comes after the closing new line, which still
        // belongs between the heading and the moved items.
        FDataInsertPos = 0;
        SetPrintFonts(Font);
        SetCharHeight();
    }
    LogText(PrintCanvasLogName, QStringLiteral("finished"));
}

// Runs in both passes, but draws only when a painter is set; the layout takes just the new
// position from it.
void TPrintCanvas::PrintPageFooter(bool Eject)
{
    const int PageHeight = std::max(1, FOutputHeight);
    // The next whole multiple of the page height below FY: 1850 on pages of 1000 gives 2000, and
    // exactly 2000 gives 3000.
    const int NextTop = PageHeight * (FY / PageHeight + 1);
    const QFont Small = FontOf(u'S');
    const int Dpi = FKind == TCanvasKind::Pdf ? PdfPointsPerInch : CanvasPixelsPerInch;
    const int SmallHeight = int(std::lround(QFontMetricsF(Small, &MeasureDevice(Dpi)).height()));
    if (FPainter) {
        QPainter& P = *FPainter;
        if (!FFooterText.isEmpty()) {
            P.setFont(Small);
            P.setPen(Qt::black);
            const int Width = TextWidthIn(Small, FFooterText);
            P.drawText(QPointF((FPageWidth - Width) / 2.0, NextTop - FooterAboveNextPage + QFontMetricsF(Small, P.device()).ascent()),
                       FSettings.ValidateOutputasASCII ? MakePrintableASCII(FFooterText) : FFooterText);
        }
        // NextTop less one page height is the top of the page being ended, so the logo lands in
        // that page's upper right corner.
        if (!FLogo.isNull())
            P.drawImage(QPoint(FPageWidth - LogoInset - FLogo.width(), NextTop - PageHeight + LogoInset), FLogo);
    }
    FY = NextTop + 3 * SmallHeight + 3;
    FTopOfPage = FY;
    // A printer's sheet is turned here and y starts again at 0; for a PDF, Replay turns the page
    // once this footer is drawn.
    if (FUsingPrinter && Eject && FDevice) {
        FDevice->newPage();
        FY = 0;
        FTopOfPage = 0;
    }
}

// Counts page ends up to and including the final footer; a list without any still counts as one
// page.
int TPrintCanvas::PageCount() const
{
    int Pages = 0;
    for (const QString& Item : FData) {
        const int Position = ItemPosition(Item);
        if (IsPageEnd(Position))
            ++Pages;
        if (Position == PRINT_PAGE_FOOTER)
            break;
    }
    return std::max(1, Pages);
}

// Undoes what the layout or an earlier drawing left behind. FCharDefPrinter is put back before
// SetCharWidth, which measures its font; stored changes of the default font are met again during
// the replay.
void TPrintCanvas::ResetForDrawing()
{
    FX = 10;
    FY = 0;
    FTopOfPage = 0;
    FBrush = Qt::white;
    FCharDefPrinter = u'D';
    SetPrintFonts(u'D');
    SetCharHeight();
    SetCharWidth();
}

// Draws the items From to To, both included. FPainter is set only for this run, so that a later
// layout call of PrintPageFooter draws nothing.
void TPrintCanvas::Replay(QPainter& Painter, int From, int To, bool StopAtPageEnd)
{
    FPainter = &Painter;
    for (int i = From; i <= To && i < FData.size(); ++i) {
        const QString& Item = FData[i];
        const int Position = ItemPosition(Item);
        const QString Text = ItemText(Item);
        const QChar Font = Item.isEmpty() ? QChar(u' ') : Item.front();
        // PDF files leave the hints out.
        if (!(FKind == TCanvasKind::Pdf && Text.startsWith(HintStart)))
            Place(Position, Font, Text, true);
        if (IsPageEnd(Position)) {
            // The final footer ends the replay in any case, a page end between pages only when a
            // single page is wanted.
            if (Position == PRINT_PAGE_FOOTER || StopAtPageEnd)
                break;
            if (FKind == TCanvasKind::Pdf && FDevice) {
                FDevice->newPage();
                FY = 0;
                FTopOfPage = 0;
            }
        }
    }
    FPainter = nullptr;
}

// Widens the page when a line runs past it: with a page of 800, a widest line of 820 and an indent
// of 10, the drawing takes 830.
int TPrintCanvas::DrawingWidth() const
{
    return std::max(FPageWidth, FMaxLineX + std::max(0, FSettings.IndentScreenOutput));
}

QImage TPrintCanvas::RenderPage(int Page)
{
    LogText(QStringLiteral("PreviewPrintout"), QString::number(Page));
    // Set before the image is made, which takes its size from FPageWidth, and in force through the
    // replay, so right-aligned and centred items follow the wider page.
    const TDrawingWidth Width(FPageWidth, DrawingWidth());
    QImage Image(std::max(1, FPageWidth), std::max(1, FOutputHeight), QImage::Format_RGB32);
    Image.setDotsPerMeterX(int(std::lround(CanvasPixelsPerInch / MetresPerInch)));
    Image.setDotsPerMeterY(int(std::lround(CanvasPixelsPerInch / MetresPerInch)));
    Image.fill(Qt::white);
    ResetForDrawing();
    int From = 0;
    // Pages count from 1. Skipping Page - 1 page ends leaves From on the first item behind the
    // last one skipped. If the final footer comes too early, From is put past the list and the
    // image stays white.
    for (int Ends = 0; Ends < Page - 1 && From < FData.size(); ++From) {
        const int Position = ItemPosition(FData[From]);
        if (IsPageEnd(Position))
            ++Ends;
        if (Position == PRINT_PAGE_FOOTER && Ends < Page - 1) {
            From = int(FData.size());
            break;
        }
    }
    QPainter Painter(&Image);
    Replay(Painter, From, int(FData.size()) - 1, true);
    return Image;
}

QImage TPrintCanvas::RenderJpeg()
{
    Finish();
    // Finish and the height come before ResetForDrawing, which sets FX and FY back to the start.
    const int Height = std::max({1, FY, FTextBottom});
    QImage Image(std::max(1, FMaxLineX), Height, QImage::Format_RGB32);
    Image.setDotsPerMeterX(int(std::lround(CanvasPixelsPerInch / MetresPerInch)));
    Image.setDotsPerMeterY(int(std::lround(CanvasPixelsPerInch / MetresPerInch)));
    Image.fill(Qt::white);
    ResetForDrawing();
    QPainter Painter(&Image);
    Replay(Painter, 0, int(FData.size()) - 1, false);
    return Image;
}

// Returns false with a reason in Error when the painter cannot begin or no file exists afterwards.
// The inner block ends the painter, destroys the writer and puts the page width back before the
// file is looked for.
bool TPrintCanvas::WritePdf(const QString& FileName, const QString& Title, QString& Error)
{
    Finish();
    {
        QPdfWriter Writer(FileName);
        Writer.setResolution(PdfPointsPerInch);
        Writer.setTitle(Title);
        Writer.setCreator(QStringLiteral("Tarvex"));
        // Pages as wide as the widest line with the same blank at its right as at the left, so
        // that the last column never touches the edge; as high as the layout's page.
        const TDrawingWidth Width(FPageWidth, std::max(1, FMaxLineX + std::max(0, FSettings.IndentScreenOutput)));
        // The page size is set before the painter begins, so that it holds for the first page too.
        // ExactMatch keeps Qt from taking a standard size that is merely close.
        Writer.setPageSize(QPageSize(QSizeF(FPageWidth, FOutputHeight), QPageSize::Point, QString(), QPageSize::ExactMatch));
        Writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter Painter;
        if (!Painter.begin(&Writer)) {
            Error = QStringLiteral("the PDF file could not be begun");
            return false;
        }
        ResetForDrawing();
        // Gives the first page its logo even when the items hold no page end, where
        // PrintPageFooter would draw it.
        if (!FLogo.isNull())
            Painter.drawImage(QPoint(FPageWidth - LogoInset - FLogo.width(), LogoInset), FLogo);
        // Replay turns PDF pages through FDevice; it is cleared before the writer goes out of
        // scope.
        FDevice = &Writer;
        Replay(Painter, 0, int(FData.size()) - 1, false);
        FDevice = nullptr;
        Painter.end();
    }
    if (!QFile::exists(FileName)) {
        Error = QStringLiteral("the PDF file was not written");
        return false;
    }
    return true;
}

// Throws when the printer cannot be begun, before any field is changed, so the caller has to catch
// it.
void TPrintCanvas::SendToDevice(QPagedPaintDevice& Device)
{
    QPainter Painter;
    if (!Painter.begin(&Device))
        throw std::runtime_error("the printer could not be begun");
    FUsingPrinter = true;
    FDevice = &Device;
    // A line wider than the paper: the pages are drawn smaller, so that it is printed whole.
    const int Paper = FPageWidth;
    const TDrawingWidth Width(FPageWidth, DrawingWidth());
    // Both directions shrink by the same factor: paper of 800 and a drawing width of 1000 give
    // 0.8.
    if (FPageWidth > Paper)
        Painter.scale(double(Paper) / FPageWidth, double(Paper) / FPageWidth);
    ResetForDrawing();
    Replay(Painter, 0, int(FData.size()) - 1, false);
    // Replay has cleared FPainter, and Place dereferences it when drawing, so it is set again for
    // the closing new line.
    FPainter = &Painter;
    Place(PRINT_NEW_LINE, u' ', QString(), true);
    FPainter = nullptr;
    FDevice = nullptr;
    Painter.end();
}
