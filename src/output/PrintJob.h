#pragma once
// A print job of the print system. A report opens it with PrintSystemCreate, feeds it item by
// item with Print and finishes it with PrinterClose. A job writes to one destination letter; a
// report asked for several letters gets a chain of jobs, each handing its items on to the next.
// Text-file jobs (C, D, F, H, L) write their file as the items come; canvas jobs (2, P, S, J,
// Q, R) keep the items for drawing.

#include "kit/tvFormScreen.h"
#include "kit/tvSeam.h"
#include "output/PrintSettings.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class TTextFile;
class TPrintCanvas;
struct TPrintJobRequest;

// Positions of an item: 1 to 997 is the column the text starts at, these are commands.
// What a print on paper says when the computer has no printer.
inline const QString NoPrintersFoundText = QStringLiteral(
    "No printers found\r\nChoose another destination with Hardware > Output... or the Output button of the tool bar.");

inline constexpr int PRINT_CONTINUE = 998;
inline constexpr int PRINT_NEW_LINE = 999;
inline constexpr int PRINT_NEW_PAGE = 1000;
inline constexpr int PRINT_PAGE_BREAK_HINT = 1001;
inline constexpr int PRINT_RULE = 1004;
inline constexpr int PRINT_LINE = 1005;
inline constexpr int PRINT_AT_XY = 1006;
inline constexpr int PRINT_PART_LINE_FEED = 1007;
inline constexpr int PRINT_RIGHT = 1008;
inline constexpr int PRINT_CENTRE = 1009;
inline constexpr int PRINT_SMALL_LINE_FEED = 1010;
inline constexpr int PRINT_PAGE_FOOTER_EJECT = 1011;
inline constexpr int PRINT_PAGE_FOOTER = 1012;
inline constexpr int PRINT_TABLE_START = 1014;
inline constexpr int PRINT_TABLE_END = 1015;
inline constexpr int PRINT_TABLE_CELL = 1016;
inline constexpr int PRINT_TABLE_ROW = 1017;
inline constexpr int PRINT_SPACE = 1020;
inline constexpr int PRINT_TABLE_ROW_SPAN = 1022;
inline constexpr int PRINT_SET_DEFAULT_FONT = 1023;
inline constexpr int PRINT_BAND = 1030;
inline constexpr int PRINT_BAND_OFF = 1035;

// What happens to an item's text before it is printed.
inline constexpr uint16_t PRINT_TRANSLATE_TEXT = 1;
inline constexpr uint16_t PRINT_TRANSLATE_NUMBER = 2;
inline constexpr uint16_t PRINT_AS_IS = 3;

// Separates the parts of a stored item: font letter, position, text.
inline constexpr QChar PrintItemSeparator = QChar(0xFF);

using TPrinterDestination = QChar;

class TPrintSystem : public TtvFormScreen {
public:
    TPrintSystem();
    ~TPrintSystem() override;

    // One item: a text at a column or a position command, in a font letter (D, H, I, S, B, F;
    // blank keeps the font). DoNotPassToFiles keeps it from a text-file child. In HTML files
    // the text is data and is escaped.
    virtual bool Print(int pvPosition, QChar pvFont, const QString& pvOutput, bool pvDoNotPassToFiles,
                       uint16_t pvTranslationOption);
    // The text first, then the font, was the order once: such a call must not build.
    bool Print(int, const QString&, QChar, int) = delete;
    // As Print, for markup the report means (links, headings it builds itself): written into
    // HTML files as it stands.
    virtual bool PrintMarkup(int pvPosition, QChar pvFont, const QString& pvOutput, bool pvDoNotPassToFiles,
                             uint16_t pvTranslationOption);
    // Finishes this job and then the rest of the chain.
    virtual void PrinterClose(bool pvShowOutput);
    // Ends every job of the chain without finishing its output; files the jobs began are removed.
    void PrinterAbort();
    // Closes the text file of a text-file job and drops its items, without the closing texts.
    void CloseOutput();
    // True for the printer, the preview and the PDF shown at once.
    bool CheckIfScreenOrPrinter() const;

    // Column measures of drawing jobs (0 for text files): the page width and a text's width in
    // columns; the font letter whose width makes a column.
    int GetPageWidthInChars() const;
    int PrinterGetTextWidth(const QString& pvTextString) const;
    // The same width of a text drawn in the font of Letter.
    int PrinterGetTextWidthIn(QChar Letter, const QString& Text) const;
    void PrinterSetSpaceCharSize(QChar option);
    // The column a wrapped line goes on at (-1: none), and the wrap itself: on the printer and
    // the preview, a text that would pass the right margin starts a new line at that column.
    void SetIndentNewLine(int pvValue) { FIndentNewLine = pvValue; }
    void CheckForLineWrap(int& pvPosition, const QString& pvOutput, uint16_t pvLine = 0);
    // A line in canvas units; pen styles 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none.
    void PrinterDrawLine(int xpos1, int ypos1, int xpos2, int ypos2, uint8_t penwidth, uint8_t penstyle);
    // The page layout of a drawing job; null for text files.
    const TPrintCanvas* Canvas() const { return FCanvas.get(); }

    TPrinterDestination PrinterDestination = QLatin1Char('N');
    QString OutputFilename;
    bool HtmlOutputExisted = false;
    // The stored items: of the canvas for drawing jobs.
    const QStringList& PrinterData() const;
    TPrintSystem* Child() const { return FChild.get(); }
    QString PageHeading() const { return FPageHeading; }

private:
    friend std::unique_ptr<TPrintSystem> OpenPrintJob(const TPrintJobRequest& Request, bool FirstOfChain);

    bool PrintItem(int Position, QChar Font, QString Text, bool DoNotPassToFiles, uint16_t Translation, bool Markup);
    void AddCSVField(int Position, const QString& Text);
    void WriteCSVRecord();
    void WriteTextItem(int Position, QChar Font, const QString& Text);
    void WriteHTMLItem(int Position, QChar Font, const QString& Text);
    void SetHTMLFont(QChar Font);
    void SetForumFont(QChar Font);
    void CloseForumTags();
    void CloseSpanLine();
    void StorePrintItem(int Position, QChar Font, const QString& Text);
    void PrintContinuedHeading(const QString& Heading);
    void SendToPrinter(const QString& PrinterName);
    void FinishCanvasJob(bool pvShowOutput);
    void Write(const QString& Text);
    void EndLine();
    void CloseTextFile();
    void RemoveBegunFile();
    void Status(const QString& Text, const QString& Option) const;
    void LogPrintData();
    bool IsTextFileJob() const;

    // The print settings as they were when the job opened: one consistent set for the whole
    // job, whatever the settings window applies meanwhile.
    TPrintSettings FSettings;
    std::unique_ptr<TPrintSystem> FChild;
    bool FPassToChild = false;
    // Shared with the preview window, which outlives the job.
    std::shared_ptr<TPrintCanvas> FCanvas;
    int FIndentNewLine = -1;
    std::unique_ptr<TTextFile> FOutputFile;
    QString FLine;  // the file line being built
    QStringList FCSVRecordBuffer;
    QString FPrinterDestinationAll;
    QString FPageHeading;
    QString FFooterText;
    uint16_t FHeadingBackground = 0;
    QChar FLastFontSet = QLatin1Char(' ');
    int FItemDepth = 0;  // canvas items being placed now, one inside another at a page break
    QChar FCharDefPrinter = QLatin1Char('D');
    // The forum tags this job's file has left open.
    struct TForumTags {
        bool Bold = false;
        bool Italic = false;
        bool Size = false;
        bool Colour = false;
    } FForumTags;
    bool FOpenSpan = false;
    bool FUsingHtmlTable = false;
    bool FClosed = false;
};

// What a report asks of PrintSystemCreate.
struct TPrintJobRequest {
    QString Title;
    QString Destinations;
    QString FileName;
    bool WantLAN = false;
    uint16_t RefreshSeconds = 0;
    bool NoHeading = false;
    QString Footer;
    uint16_t HeadingBackground = 0;
};

// Opens the chain of jobs for Destinations; null when no job could be opened (the user has
// been told why, except for "N" and no letters at all). FileName is the output file's name
// without extension: only an absolute path keeps its folder; otherwise the folder of each letter
// is used.
std::unique_ptr<TPrintSystem> PrintSystemCreate(const QString& Title, const QString& Destinations,
                                                const QString& FileName, bool WantLAN, uint16_t RefreshSeconds = 0,
                                                bool NoHeading = false, const QString& Footer = QString(),
                                                uint16_t HeadingBackground = 0);

// Opens jobs instead of the print system while set (tests record what reports print).
using TPrintJobOpener = std::function<std::unique_ptr<TPrintSystem>(const TPrintJobRequest& Request)>;
extern TSeam<TPrintJobOpener> PrintJobOpener;

// Opens a finished PDF of letter R for viewing; the desktop's viewer unless set. False when no
// viewer took the file.
using TPdfViewerOpener = std::function<bool(const QString& FileName)>;
extern TSeam<TPdfViewerOpener> PdfViewerOpener;
// What the user is told when no viewer opened the PDF; the file's name follows.
inline const QString NoPdfViewerText = QStringLiteral("No program opened the PDF file; it is kept as:\r\n");
// Shows the preview of a finished S job; the preview window unless set.
extern TSeam<std::function<void(std::shared_ptr<TPrintCanvas> Canvas, const QString& Heading)>> PrintPreviewOpener;

// Held only while a job is being opened; a job may open another on the same thread.
extern std::recursive_mutex PrintJobCriticalSection;

// The print system's hooks into the reports, the main window and the destination dialog.
using TPrintHeadingHook = std::function<void(TPrintSystem& Job, const QString& Heading, uint16_t Background)>;
using TPrintCloseHook = std::function<void(TPrintSystem& Job)>;
using TPrintAskDestinationHook = std::function<void(QString& Letters)>;
using TPrintStatusHook = std::function<void(const QString& Text, const QString& Option)>;
extern TSeam<TPrintHeadingHook> PrintSystemHeadingHook;
extern TSeam<TPrintCloseHook> PrintSystemCloseHook;
extern TSeam<TPrintAskDestinationHook> PrintSystemAskDestinationHook;
extern TSeam<TPrintStatusHook> PrintSystemStatusHook;
// The front of every page heading.
extern QString PrintHeadingLinePrefix;
