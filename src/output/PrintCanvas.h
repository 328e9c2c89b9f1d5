#pragma once
// The page layout of the drawing print jobs (printer, preview, JPEG and PDF). While a report
// runs, each item is measured, placed and stored, and the pages are broken, preferably at the
// last page-break hint; nothing is drawn. The stored items are drawn afterwards, once per
// output: a preview page, the printer's pages, the JPEG picture or the PDF file. No widgets
// here: the preview window only shows the pictures this unit paints.

#include "output/PrintSettings.h"
#include "platform/Printers.h"

#include <QChar>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

class QPainter;
class QPagedPaintDevice;

// The kinds of canvas: the page-sized picture of the printer and the preview (2, P, S), the
// long JPEG picture (J) and the PDF pages (Q, R).
enum class TCanvasKind { Page, Jpeg, Pdf };

// Canvas units per inch of the page picture, the JPEG picture and the printer: the window's
// pixels. PDF pages are measured in points.
inline constexpr int CanvasPixelsPerInch = 96;
inline constexpr int PdfPointsPerInch = 72;
inline constexpr int JpegWidth = 1000;
inline constexpr int JpegOutputHeight = 30000;
inline constexpr int PdfPageWidth = 600;
inline constexpr int PdfPageHeight = 800;

class TPrintCanvas {
public:
    // Letter is the job's destination; Page the printer's page for 2, P and S (the custom
    // size of the settings already applied).
    TPrintCanvas(QChar Letter, const TPrintSettings& Settings, const TPrinterPage& Page);

    // One item of the report, first pass: measured, placed and stored.
    void Item(int Position, QChar Font, const QString& Text);
    // Stored directly, without layout (the page footer that ends every job).
    void StorePrintItem(int Position, QChar Font, const QString& Text);
    // The continued heading of a new page: printed through the job (so that it is laid out
    // like any item) while the stored items take it in at the page break.
    std::function<void(const QString& Heading)> PrintContinuedHeading;

    // Ends the layout: the widest line is known.
    void Finish();

    // The stored items, font letter + ÿ + position + ÿ + text.
    const QStringList& Data() const { return FData; }
    void SetData(const QStringList& Data) { FData = Data; }
    // Picture width and page height in canvas units.
    int PageWidth() const { return FPageWidth; }
    int OutputHeight() const { return FOutputHeight; }
    int MaxLineX() const { return FMaxLineX; }
    int LastY() const { return FY; }
    int PageCount() const;
    // Column measures.
    double CharWidth() const { return FCharWidth; }
    int GetPageWidthInChars() const;
    int PrinterGetTextWidth(const QString& Text) const;
    // A text's width in columns in the font of Letter.
    int TextColumns(QChar Letter, const QString& Text) const;
    void SetCharDefPrinter(QChar Letter);
    QChar CharDefPrinter() const { return FCharDefPrinter; }

    void SetPageHeading(const QString& Heading) { FPageHeading = Heading; }
    void SetFooterText(const QString& Footer) { FFooterText = Footer; }
    void SetLogo(const QImage& Logo) { FLogo = Logo; }
    const QImage& Logo() const { return FLogo; }

    // The width the pages are drawn at: the page's, or, when a line runs past it, the widest
    // line's with the same blank at its right as at its left, as the PDF pages take it.
    int DrawingWidth() const;
    // Drawing. Page (from 1) on a white page picture as wide as DrawingWidth; past the last page
    // an empty page.
    QImage RenderPage(int Page);
    // The whole report as one picture, as wide as the widest line and as high as the last line.
    QImage RenderJpeg();
    // The PDF pages into FileName; false with Error when the file could not be written.
    bool WritePdf(const QString& FileName, const QString& Title, QString& Error);
    // Every page on Device (a printer), page ends starting new device pages; pages wider than
    // the paper (DrawingWidth) drawn smaller to fit it.
    void SendToDevice(QPagedPaintDevice& Device);

private:
    QFont FontOf(QChar Letter) const;
    QColor ColourOf(QChar Letter) const;
    void SetPrintFonts(QChar Letter);
    void SetCharHeight();
    void SetCharWidth();
    int TextWidth(const QString& Text) const;
    int TextWidthIn(const QFont& Font, const QString& Text) const;
    void Place(int Position, QChar Font, QString Text, bool Drawing);
    void PrinterNewPage(bool Forced, int YBeforeItem);
    void PrintPageFooter(bool Eject);
    void Replay(QPainter& Painter, int From, int To, bool StopAtPageEnd);
    void ResetForDrawing();

    QChar FLetter;
    TCanvasKind FKind;
    TPrintSettings FSettings;
    double FUnitsPerPoint = 1;
    int FPageWidth = 0;
    int FOutputHeight = 0;
    QStringList FData;
    QString FPageHeading;
    QString FFooterText;
    QImage FLogo;
    bool FFontRefusalTold = false;
    // Layout state.
    QFont FFont;
    QColor FFontColour;
    QChar FLastFontSet = QLatin1Char(' ');
    QChar FCharDefPrinter = QLatin1Char('D');
    double FCharWidth = 1;
    int FCharHeight = 0;
    int FX = 0;
    int FY = 0;
    int FTopOfPage = 0;
    int FConditionalFFPosn = 0;
    int FDataInsertPos = 0;
    int FPageNumber = 1;
    int FMaxLineX = 0;
    int FLastLinePrinted = 0;
    int FTextBottom = 0;
    bool FInPageBreak = false;
    // Drawing state.
    QPainter* FPainter = nullptr;
    bool FUsingPrinter = false;
    QPagedPaintDevice* FDevice = nullptr;
    QColor FBrush = Qt::white;
};

// Keeps the codes 32 to 127 and 169, so that a printer's font never meets a character it lacks:
// a letter with an accent becomes its plain letter (ë -> e, ß -> ss, Ł -> L), anything else
// without a plain form a blank.
QString MakePrintableASCII(const QString& Text);
