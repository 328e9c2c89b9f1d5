/*
 * Turns the items of a report into one or more outputs, each named by a destination letter.
 * OpenPrintJob builds a chain of jobs, one for a letter, joined through FChild; PrintItem hands an
 * item down the chain before it deals with the item itself. A text-file job writes its lines as
 * the items come, while a canvas job only lays them out and makes its picture, PDF, preview or
 * paper in PrinterClose. A job therefore has to be opened, printed to, and then ended by
 * PrinterClose or dropped by PrinterAbort. Once FClosed is set, further items and a second close
 * do nothing.
 */
#include "output/PrintJob.h"

#include "kit/tvCommaText.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvTextFile.h"
#include "kit/tvTranslation.h"
#include "model/InstallationFolders.h"
#include "output/HtmlWriter.h"
#include "output/MeetingPrinterNotice.h"
#include "output/PrintCanvas.h"
#include "output/PrintPreviewForm.h"
#include "output/PrintSettings.h"
#include "platform/Printers.h"

#include <QDesktopServices>
#include <QDir>
#include <QImageReader>
#include <QPrinter>
#include <QUrl>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

// Any of these seams may be empty, so what Get returns is tested before it is called. Without an
// opener the code does the work itself; without a hook the step is left out.
TSeam<TPrintJobOpener> PrintJobOpener;
TSeam<TPdfViewerOpener> PdfViewerOpener;
TSeam<std::function<void(std::shared_ptr<TPrintCanvas> Canvas, const QString& Heading)>> PrintPreviewOpener;
// Held by OpenPrintJob from the reading of the settings until the heading is printed. It is
// recursive because the hooks run meanwhile, and one that opens a job on the same thread would
// otherwise wait for itself.
std::recursive_mutex PrintJobCriticalSection;
TSeam<TPrintHeadingHook> PrintSystemHeadingHook;
TSeam<TPrintCloseHook> PrintSystemCloseHook;
TSeam<TPrintAskDestinationHook> PrintSystemAskDestinationHook;
TSeam<TPrintStatusHook> PrintSystemStatusHook;
// Put before the title to make the page heading; Status takes it off again.
QString PrintHeadingLinePrefix = QStringLiteral("Tarvex - ");

namespace {

const QString PrintJobLogName = QStringLiteral("PrintSystem");
// These jobs own an FOutputFile and no canvas. Any other letter except N gets a canvas and no
// FOutputFile, and much of the code tells the two sorts apart by which pointer is set.
const QString TextFileLetters = QStringLiteral("CDFHL");
// The letters that get an OutputFilename: the text files, and J, Q and R, whose file is written
// only when the job closes.
const QString FileLetters = QStringLiteral("CDFHJLQR");
// The letters laid out on the printer's page, so that opening them fails when its size cannot be
// had. Line wrapping is also limited to them.
const QString PrinterLetters = QStringLiteral("PS2");
// The letters that go on paper.
const QString PaperLetters = QStringLiteral("P2");


// Added to the end of the finished name, not put in place of an ending, so a dot already in the
// name stays. Letters that share an ending are told apart by LetterFolder when the name brings no
// folder of its own.
QString Extension(QChar Letter)
{
    switch (Letter.unicode()) {
    case u'D': return QStringLiteral(".prn");
    case u'H':
    case u'L': return QStringLiteral(".html");
    case u'C': return QStringLiteral(".csv");
    case u'J': return QStringLiteral(".jpeg");
    case u'Q':
    case u'R': return QStringLiteral(".pdf");
    case u'F': return QStringLiteral(".forum");
    default: return QString();
    }
}

// Used only for names without a kept folder; a whole path given by the report overrides it.
QString LetterFolder(QChar Letter)
{
    switch (Letter.unicode()) {
    case u'L': return HTMLviaLANTemp;
    case u'R': return TempFiles;
    default: return MeetingReportsDirectory;
    }
}

// Only a whole path names its folder; any other name (a class "1/10 Touring", "../x") is one
// file name, so a report can never make folders of its own.
QString OutputFileFor(QChar Letter, const QString& Title, const QString& FileName)
{
    // A blank file name falls back on the title, so a file can be made for a report that names
    // none.
    const QString Name = FileName.trimmed().isEmpty() ? Title : FileName;
    // An absolute path with a part that is exactly ".." loses its folder too: "C:/Reports/../x" is
    // converted as one name, while "C:/Reports/a..b" keeps C:/Reports.
    const bool KeepsFolder = QDir::isAbsolutePath(Name) && !QDir::fromNativeSeparators(Name).split(u'/').contains(QStringLiteral(".."));
    if (KeepsFolder) {
        // Only the last part is converted; the separators before it would not survive as part of a
        // file name.
        const QFileInfo Info(Name);
        return QDir(Info.path()).filePath(ConvertTitleToFileName(Info.fileName()));
    }
    return QDir(LetterFolder(Letter)).filePath(ConvertTitleToFileName(Name));
}

QString CSVField(const QString& Text)
{
    // The cell is made fit for a spreadsheet first, so that the test for quotes sees the text that
    // is really written.
    const QString Field = SpreadsheetSafeCell(Text);
    const bool Quote = std::any_of(Field.begin(), Field.end(), [](QChar C) {
        return C == u' ' || C == u',' || C == u'"' || C.unicode() < 0x20 || C.unicode() == 0x7F;
    });
    if (!Quote)
        return Field;
    // Inner quotes are doubled before the outer pair is added, otherwise the outer ones would be
    // doubled as well. A field 5" tyre that comes through the first step unchanged is written as
    // "5"" tyre".
    QString Quoted = Field;
    Quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + Quoted + QLatin1Char('"');
}

// An option other than the two named gives the text back unchanged. PrintItem relies on this when
// it hands an already translated text to the next job as PRINT_AS_IS.
QString Translated(const QString& Text, uint16_t Option)
{
    switch (Option) {
    case PRINT_TRANSLATE_TEXT: return TranslateText(Text);
    case PRINT_TRANSLATE_NUMBER: return TranslateNumber(Text);
    default: return Text;
    }
}

// Lines up the texts that follow each "***END***" marker of a forum file into columns.
void AlignForumColumns(const QString& FileName)
{
    static const QString Marker = QStringLiteral("***END***");
    QStringList Lines;
    {
        // The reader lives in its own block so that it is gone before the same file is opened for
        // writing below.
        TTextFile In;
        In.OpenRead(FileName, TFileKind::DataFile);
        while (!In.Eof())
            Lines << In.ReadLine();
    }
    // Without a marker there is nothing to move, and the file is not rewritten.
    if (!std::any_of(Lines.begin(), Lines.end(), [](const QString& L) { return L.contains(Marker); }))
        return;
    // Ends[k] is the column, counted from 1, where the text after the k-th marker is to begin;
    // Ends[0] is only the starting point for the sums. With one marker a line after "Ann" and
    // "Robert", d is 4 and 7, so Ends[1] becomes 7.
    std::vector<int> Ends(1, 0);
    for (const QString& Line : Lines) {
        int From = 0, k = 1;
        for (int At = Line.indexOf(Marker); At >= 0; At = Line.indexOf(Marker, From), ++k) {
            // Lines may hold different numbers of markers, so the table grows when a line has more
            // than those before it.
            if (int(Ends.size()) <= k)
                Ends.resize(k + 1, 0);
            const int d = At - From + 1;
            Ends[k] = std::max(Ends[k], Ends[k - 1] + d);
            From = At + Marker.size();
        }
    }
    for (QString& Line : Lines) {
        int From = 0, k = 1;
        for (int At = Line.indexOf(Marker); At >= 0; At = Line.indexOf(Marker, From), ++k) {
            // The marker goes first, so that At is then the place where the following text stands.
            // For "Ann" x is 4 against 7 and three blanks go in; for "Robert" x is 7 and none are
            // needed.
            Line.remove(At, Marker.size());
            const int x = At + 1;
            if (x < Ends[k])
                Line.insert(At, QString(Ends[k] - x, u' '));
            // The search goes on behind the blanks just put in, where the next column's text
            // starts; the marker's length no longer counts because it has been removed.
            From = At + std::max(0, Ends[k] - x);
        }
    }
    TTextFile Out;
    Out.OpenWrite(FileName);
    for (const QString& Line : Lines)
        Out.WriteLine(Line);
    Out.Close();
}

}  // namespace

TPrintSystem::TPrintSystem() { setObjectName(QStringLiteral("PrintSystem")); }

TPrintSystem::~TPrintSystem()
{
    // The preview may keep the pages; the layout no longer reaches this job.
    if (FCanvas)
        FCanvas->PrintContinuedHeading = nullptr;
    // A job dropped without PrinterClose still lets go of its file.
    if (FOutputFile && FOutputFile->IsOpen())
        FOutputFile->Close();
}

bool TPrintSystem::IsTextFileJob() const { return TextFileLetters.contains(PrinterDestination); }

bool TPrintSystem::CheckIfScreenOrPrinter() const { return QStringLiteral("PSR").contains(PrinterDestination); }

// The texts passed in begin with a hyphen because they are joined straight to the title: "Heat 3"
// and "-Finished" show as "Heat 3-Finished".
void TPrintSystem::Status(const QString& Text, const QString& Option) const
{
    const QString Title = FPageHeading.startsWith(PrintHeadingLinePrefix) ? FPageHeading.mid(PrintHeadingLinePrefix.size())
                                                                          : FPageHeading;
    if (const auto Hook = PrintSystemStatusHook.Get())
        Hook(Title + Text, Option);
}

bool TPrintSystem::Print(int pvPosition, QChar pvFont, const QString& pvOutput, bool pvDoNotPassToFiles,
                         uint16_t pvTranslationOption)
{
    return PrintItem(pvPosition, pvFont, pvOutput, pvDoNotPassToFiles, pvTranslationOption, false);
}

// The text reaches an H or L file without escaping, so the caller must have escaped any plain text
// inside it. For the other letters this does the same as Print, and the mark travels down the
// chain for a later HTML job.
bool TPrintSystem::PrintMarkup(int pvPosition, QChar pvFont, const QString& pvOutput, bool pvDoNotPassToFiles,
                               uint16_t pvTranslationOption)
{
    return PrintItem(pvPosition, pvFont, pvOutput, pvDoNotPassToFiles, pvTranslationOption, true);
}

bool TPrintSystem::PrintItem(int Position, QChar Font, QString Text, bool DoNotPassToFiles, uint16_t Translation,
                             bool Markup)
{
    // A closed or N job answers true, so a report need not care that its items go nowhere. Nothing
    // is passed to the child in that case either.
    if (PrinterDestination == u'N' || FClosed)
        return true;
    Text = Translated(Text, Translation);
    // The child gets the translated text with PRINT_AS_IS, or it would be translated once for each
    // job of the chain. The text is passed before any escaping, which belongs to the job that
    // writes HTML. Items with a negative position stay with this job.
    if (Position >= 0 && FChild && FPassToChild && !(DoNotPassToFiles && FChild->IsTextFileJob()))
        FChild->PrintItem(Position, Font, Text, false, PRINT_AS_IS, Markup);
    switch (PrinterDestination.unicode()) {
    case u'C': AddCSVField(Position, Text); break;
    case u'D': WriteTextItem(Position, Font, Text); break;
    case u'H':
    case u'L': WriteHTMLItem(Position, Font, Markup ? Text : EscapeHTMLText(Text)); break;
    case u'F': WriteHTMLItem(Position, Font, Text); break;
    default:
        if (Position >= 0 && FCanvas) {
            // A fault while an item is placed is told once, where it began (a page break
            // prints its heading through this job again), and passed on to the report.
            ++FItemDepth;
            try {
                // Placing an item can break the page, which prints the heading through this
                // function again. A fault there is caught at depth 2, lowered to 1 and passed on
                // silently; the outer call lowers it to 0 and reports it. The catch lowers the
                // count itself because the line after the switch of control is not reached.
                FCanvas->Item(Position, Font, Text);
            } catch (...) {
                if (--FItemDepth == 0) {
                    LogText(PrintJobLogName, QStringLiteral("Error in PrintSystem.Print"));
                    PopupError(QStringLiteral("Error in PrintSystem.Print"));
                }
                throw;
            }
            --FItemDepth;
        }
        break;
    }
    return true;
}

const QStringList& TPrintSystem::PrinterData() const
{
    // The function returns a reference, so a job without a canvas needs an empty list that
    // outlives the call.
    static const QStringList None;
    return FCanvas ? FCanvas->Data() : None;
}

// Called by the canvas at a page break. The hook prints the heading as ordinary items, which
// PrintItem would pass on to the child while FPassToChild is set; the old value is put back
// because a break can also come before a child is joined.
void TPrintSystem::PrintContinuedHeading(const QString& Heading)
{
    // Each job of a chain breaks its own pages: the heading stays with this one.
    const bool Pass = FPassToChild;
    FPassToChild = false;
    if (const auto Hook = PrintSystemHeadingHook.Get())
        Hook(*this, Heading, FHeadingBackground);
    FPassToChild = Pass;
}

// Zero means that this job has no page to measure, as with a text file, not that the page is
// narrow.
int TPrintSystem::GetPageWidthInChars() const { return FCanvas ? FCanvas->GetPageWidthInChars() : 0; }

int TPrintSystem::PrinterGetTextWidth(const QString& pvTextString) const
{
    return FCanvas ? FCanvas->PrinterGetTextWidth(pvTextString) : 0;
}

int TPrintSystem::PrinterGetTextWidthIn(QChar Letter, const QString& Text) const
{
    return FCanvas ? FCanvas->TextColumns(Letter, Text) : 0;
}

void TPrintSystem::PrinterSetSpaceCharSize(QChar option)
{
    if (!FCanvas)
        return;
    FCanvas->SetCharDefPrinter(option);
    // Stored too, so that the drawing measures the columns as the layout did.
    Print(PRINT_SET_DEFAULT_FONT, option, QString(), false, PRINT_AS_IS);
}

// Changes the caller's position, so it must be called before the item itself is printed. It acts
// only for a paper or preview job with a positive FIndentNewLine, and the width is measured in
// font D whatever font the item will use.
void TPrintSystem::CheckForLineWrap(int& pvPosition, const QString& pvOutput, uint16_t)
{
    if (!FCanvas || !PrinterLetters.contains(PrinterDestination) || FIndentNewLine <= 0)
        return;
    // With position 70, a text of 15 columns, a page of 90 and an adjustment of 6, 85 is more than
    // 84: a new line is printed and the item goes to the indent. At position 69 it would just fit.
    if (pvPosition + FCanvas->TextColumns(u'D', pvOutput)
        > FCanvas->GetPageWidthInChars() - FSettings.PrintSystemWrapAdjustment) {
        pvPosition = FIndentNewLine;
        Print(PRINT_NEW_LINE, u' ', QString(), false, PRINT_AS_IS);
    }
}

void TPrintSystem::PrinterDrawLine(int xpos1, int ypos1, int xpos2, int ypos2, uint8_t penwidth, uint8_t penstyle)
{
    // Canvas coordinates mean nothing in a text file.
    if (!FCanvas) {
        // The call moves down the chain until a job with a canvas takes it; from there PrintItem
        // carries it on.
        if (FChild && FPassToChild)
            FChild->PrinterDrawLine(xpos1, ypos1, xpos2, ypos2, penwidth, penstyle);
        return;
    }
    QString Text;
    // A separator follows each number, the last one too, and the order is that of the parameters.
    // What draws the line has to split the text in the same way.
    for (const int Number : {xpos1, ypos1, xpos2, ypos2, int(penwidth), int(penstyle)})
        Text += QString::number(Number) + PrintItemSeparator;
    // The true keeps the item away from a text-file child, which would write the numbers out as
    // text.
    Print(PRINT_LINE, u' ', Text, true, PRINT_AS_IS);
}

void TPrintSystem::StorePrintItem(int Position, QChar Font, const QString& Text)
{
    // Only a canvas job keeps its items: a text-file job has written them already.
    if (FCanvas)
        FCanvas->StorePrintItem(Position, Font, Text);
}

// Only gathers text in FLine. Nothing reaches the file before EndLine, so whatever is written last
// needs an EndLine or the one in CloseTextFile.
void TPrintSystem::Write(const QString& Text) { FLine += Text; }

void TPrintSystem::EndLine()
{
    if (FOutputFile)
        FOutputFile->WriteLine(FLine);
    FLine.clear();
}

void TPrintSystem::AddCSVField(int Position, const QString& Text)
{
    // A page break hint only tells paged outputs where a page may end: it holds no value, and a
    // field for it would put the next line's values one column to the right.
    if (Position == PRINT_PAGE_BREAK_HINT)
        return;
    // A new line without text only ends the record. With text, the text becomes the last field of
    // the record being ended: A, B and then a new line with C give A,B,C.
    if (!(Text.isEmpty() && Position == PRINT_NEW_LINE))
        FCSVRecordBuffer << Text;
    // Other positions are not looked at: the fields stand in the order in which they were printed.
    if (Position == PRINT_NEW_LINE || Position == PRINT_NEW_PAGE)
        WriteCSVRecord();
}

void TPrintSystem::WriteCSVRecord()
{
    // An empty buffer gives an empty line, so a blank line of the report stays one in the file.
    QStringList Fields;
    for (const QString& Field : std::as_const(FCSVRecordBuffer))
        Fields << CSVField(Field);
    Write(Fields.join(QLatin1Char(',')));
    EndLine();
    FCSVRecordBuffer.clear();
}

// Unlike in a CSV file, the text of a new line item starts the new line: the old one is ended
// first. Texts between two new lines are joined without padding to their positions.
void TPrintSystem::WriteTextItem(int Position, QChar, const QString& Text)
{
    if (Position == PRINT_NEW_LINE)
        EndLine();
    Write(Text);
}

void TPrintSystem::CloseSpanLine()
{
    // Ends the line only when there was a span to close, so callers that need a line end in either
    // case call EndLine themselves.
    if (!FOpenSpan)
        return;
    Write(QStringLiteral("</SPAN>"));
    EndLine();
    FOpenSpan = false;
}

// Leaves the new span open and closes the one before, so that at most one font span is open at a
// time and FOpenSpan can be a plain flag.
void TPrintSystem::SetHTMLFont(QChar Font)
{
    if (FOpenSpan)
        Write(QStringLiteral("</SPAN>"));
    switch (Font.unicode()) {
    case u'H': Write(QStringLiteral("<SPAN CLASS=\"Heading\">")); break;
    case u'S': Write(QStringLiteral("<SPAN CLASS=\"Small\">")); break;
    case u'B': Write(QStringLiteral("<SPAN CLASS=\"Small\" STYLE=\"font-weight:bold\">")); break;
    case u'I': Write(QStringLiteral("<SPAN CLASS=\"SecondHeading\">")); break;
    default: Write(QStringLiteral("<SPAN CLASS=\"DefaultFont\">")); break;
    }
    FOpenSpan = true;
}

void TPrintSystem::CloseForumTags()
{
    // Closed innermost first, so that every board reads them as nested.
    if (FForumTags.Italic)
        Write(QStringLiteral("[/i]"));
    if (FForumTags.Bold)
        Write(QStringLiteral("[/b]"));
    if (FForumTags.Colour)
        Write(QStringLiteral("[/color]"));
    if (FForumTags.Size)
        Write(QStringLiteral("[/size]"));
    // Forgetting the tags makes a second call harmless: it writes nothing.
    FForumTags = TForumTags();
}

// Tags of the old font are closed before new ones open, so they never overlap. Each tag written
// here must also be noted in FForumTags, or it would stay open in the post.
void TPrintSystem::SetForumFont(QChar Font)
{
    CloseForumTags();
    switch (Font.unicode()) {
    case u'I':
        Write(QStringLiteral("[size=2][b]"));
        FForumTags.Size = FForumTags.Bold = true;
        break;
    case u'S':
        Write(QStringLiteral("[size=1]"));
        FForumTags.Size = true;
        break;
    case u'B':
        Write(QStringLiteral("[size=1][b]"));
        FForumTags.Size = FForumTags.Bold = true;
        break;
    default: {
        const TFont& D = FSettings.FontDefault;
        // A default font of 9 gives size 1, one of 10 gives 2 and one of 11 or more gives 3.
        const int Size = D.Size < 10 ? 1 : D.Size == 10 ? 2 : 3;
        Write(QStringLiteral("[size=") + QString::number(Size) + QStringLiteral("][color=") + ColorToHTMLColor(D.Color)
              + QLatin1Char(']'));
        FForumTags.Size = FForumTags.Colour = true;
        // Bold wins: a default font that is both bold and italic is written as bold only.
        if (D.Style & fsBold) {
            Write(QStringLiteral("[b]"));
            FForumTags.Bold = true;
        } else if (D.Style & fsItalic) {
            Write(QStringLiteral("[i]"));
            FForumTags.Italic = true;
        }
        break;
    }
    }
}

// Writes the font change, then what the position asks for, then the text, then what has to be
// closed after it. The text is written as it comes, so escaping must have been done by PrintItem.
void TPrintSystem::WriteHTMLItem(int Position, QChar Font, const QString& Text)
{
    const bool Forum = PrinterDestination == u'F';
    // A new cell or row of a table opens its own span in the item's font.
    const bool NewCell = !Forum && FUsingHtmlTable
                         && (Position == PRINT_TABLE_CELL || Position == PRINT_TABLE_ROW || Position == PRINT_TABLE_ROW_SPAN);
    // A blank font means "as before". In HTML the letter F is written as D.
    if (Font != u' ' && Font != FLastFontSet && !NewCell) {
        if (Forum)
            SetForumFont(Font);
        else
            SetHTMLFont(Font == u'F' ? QChar(u'D') : Font);
    }
    switch (Position) {
    // In a forum file the line ends here, before the text, so the text begins the new line. Inside
    // an HTML table a new line adds nothing, since the cells and rows set the layout there.
    case PRINT_NEW_LINE:
        if (Forum)
            EndLine();
        else if (!FUsingHtmlTable) {
            Write(QStringLiteral("<BR>"));
            EndLine();
        }
        break;
    case PRINT_RULE: Write(QStringLiteral("<HR>")); break;
    case PRINT_SPACE: Write(QStringLiteral("&nbsp;")); break;
    // This span is not noted in FOpenSpan, because it is closed right after the text below and
    // must not be closed again by CloseSpanLine.
    case PRINT_RIGHT:
        if (!Forum)
            Write(QStringLiteral("<SPAN STYLE=\"float:right\">"));
        break;
    case PRINT_CENTRE:
        if (!Forum)
            Write(QStringLiteral("<CENTER>"));
        break;
    case PRINT_TABLE_START:
        if (Forum)
            break;
        // A span opened before the table would end inside a cell.
        CloseSpanLine();
        EndLine();
        for (const QString& Line : {QStringLiteral("<BR>"),
                                    QStringLiteral("<TABLE ALIGN=CENTER BORDER=\"") + QString::number(FSettings.HTMLTableBorders)
                                        + QStringLiteral("\" CELLPADDING=\"0\">"),
                                    QStringLiteral("<TR>")}) {
            Write(Line);
            EndLine();
        }
        // The first row and cell are opened together with the table, so later cells and rows can
        // each begin by closing the one before, and the table's end always finds one of each to
        // close.
        Write(QStringLiteral("<TD>"));
        FUsingHtmlTable = true;
        // No font has this letter, so the next item with a font opens its span again inside the
        // cell. A font named by this very item replaces it at the end of the function.
        FLastFontSet = u'?';
        break;
    case PRINT_TABLE_END:
        if (Forum)
            break;
        CloseSpanLine();
        EndLine();
        for (const QString& Line : {QStringLiteral("</TD>"), QStringLiteral("</TR>"), QStringLiteral("</TABLE>")}) {
            Write(Line);
            EndLine();
        }
        FUsingHtmlTable = false;
        break;
    case PRINT_TABLE_CELL:
        if (Forum || !FUsingHtmlTable)
            break;
        // A span may not reach across cells, so it is closed before the cell and opened again in
        // the next one.
        CloseSpanLine();
        EndLine();
        Write(QStringLiteral("</TD>"));
        EndLine();
        Write(QStringLiteral("<TD>"));
        // A cell without a font of its own goes on in the last one. The question mark set at the
        // table's start means there is none yet, and then no span is opened.
        if (const QChar CellFont = Font != u' ' ? Font : FLastFontSet; CellFont != u'?' && CellFont != u' ')
            SetHTMLFont(CellFont == u'F' ? QChar(u'D') : CellFont);
        break;
    case PRINT_TABLE_ROW:
    case PRINT_TABLE_ROW_SPAN:
        if (Forum) {
            // A forum post has no table; a row is just the next line.
            EndLine();
        } else if (FUsingHtmlTable) {
            CloseSpanLine();
            EndLine();
            for (const QString& Line : {QStringLiteral("</TD>"), QStringLiteral("</TR>"), QStringLiteral("<TR>")}) {
                Write(Line);
                EndLine();
            }
            Write(QStringLiteral("         <TD>"));
            const QChar RowFont = Font != u' ' ? Font : FLastFontSet;
            if (RowFont != u'?' && RowFont != u' ')
                SetHTMLFont(RowFont == u'F' ? QChar(u'D') : RowFont);
        } else {
            Write(Position == PRINT_TABLE_ROW_SPAN ? QStringLiteral("         <TD COLSPAN=\"5\">") : QStringLiteral("         <TD>"));
        }
        break;
    default: break;
    }
    Write(Text);
    if (!Forum) {
        if (Position == PRINT_RIGHT)
            Write(QStringLiteral("</SPAN><BR><BR>"));
        else if (Position == PRINT_CENTRE)
            Write(QStringLiteral("</CENTER>"));
        // Each HTML item ends its line in the file, which a browser reads as mere white space. In
        // a forum file a line end is visible, so there only new lines and rows make one.
        EndLine();
        // Within a table the span stays open for further texts of the same cell.
        if (!FUsingHtmlTable)
            CloseSpanLine();
    }
    if (Font != u' ')
        FLastFontSet = Font;
}

void TPrintSystem::LogPrintData()
{
    if (!FSettings.LogRawPrintout)
        return;
    Status(QStringLiteral("-Logging data"), QStringLiteral("M"));
    for (const QString& Item : PrinterData())
        LogText(QStringLiteral("LogPrintData"), Item);
    Status(QStringLiteral("-Data logged"), QStringLiteral("N"));
}

void TPrintSystem::CloseTextFile()
{
    // An unfinished line is still written, but fields waiting in the CSV buffer are thrown away.
    // PrinterClose therefore writes the last record before it calls this.
    if (FOutputFile && FOutputFile->IsOpen()) {
        if (!FLine.isEmpty())
            EndLine();
        FOutputFile->Close();
    }
    FCSVRecordBuffer.clear();
}

void TPrintSystem::CloseOutput() { CloseTextFile(); }

// Closes this job and then the rest of the chain. The order matters: the output is finished first,
// the close hook sees the finished job, and only then does the child begin.
void TPrintSystem::PrinterClose(bool pvShowOutput)
{
    if (PrinterDestination == u'N' || FClosed)
        return;
    LogText(QStringLiteral("PrinterClose"), QString(PrinterDestination) + QLatin1Char(' ') + OutputFilename);
    // Set before anything is finished, so that a hook or preview which prints or closes again
    // finds the job closed.
    FClosed = true;
    // Goes straight to the canvas because Print no longer takes items now. Being stored last, the
    // footer follows all that the report printed.
    StorePrintItem(PRINT_PAGE_FOOTER, u' ', QString());
    if (IsTextFileJob()) {
        // A report need not end with a new line; its last fields would otherwise be lost with the
        // buffer.
        if (PrinterDestination == u'C' && !FCSVRecordBuffer.isEmpty())
            WriteCSVRecord();
        if (PrinterDestination == u'H' || PrinterDestination == u'L') {
            CloseSpanLine();
            if (!FLine.isEmpty())
                EndLine();
            for (const QString& Line : {QStringLiteral("   </blockquote>"), FSettings.HTMLEndBodyText,
                                        QStringLiteral("   </BODY>"), QStringLiteral("   </HTML>")})
                if (!Line.isEmpty()) {
                    Write(Line);
                    EndLine();
                }
        } else if (PrinterDestination == u'F') {
            // Font tags were opened inside the code block, so they are closed before it.
            CloseForumTags();
            Write(QStringLiteral("[/code]"));
            EndLine();
        }
        // The file has to be complete and closed here, because AlignForumColumns reads it back and
        // writes it anew.
        CloseTextFile();
        if (PrinterDestination == u'F')
            AlignForumColumns(OutputFilename);
        Status(QStringLiteral("-Output to ") + OutputFilename, pvShowOutput ? QStringLiteral("X") : QStringLiteral("N"));
    } else if (FCanvas) {
        FinishCanvasJob(pvShowOutput);
    }
    if (const auto Hook = PrintSystemCloseHook.Get())
        Hook(*this);
    // The caller's choice to show the output counts for this job only; the jobs behind it are
    // closed with true.
    if (FChild)
        FChild->PrinterClose(true);
}

void TPrintSystem::SendToPrinter(const QString& PrinterName)
{
    Status(QStringLiteral("-Sending to printer"), QStringLiteral("M"));
    // A fault is told here and not passed on, so the remaining jobs of the chain are still closed.
    try {
        LogText(QStringLiteral("SendToPrinter"), QStringLiteral("Setting up print job..."));
        QPrinter Printer(QPrinter::HighResolution);
        PreparePrinter(Printer, PrinterName);
        // The printer draws in the units the pages were laid out in.
        Printer.setFullPage(true);
        // At 96 units an inch, a page 8 inches wide is 768 units, the measure the layout used.
        // This comes after PreparePrinter so that the value stands when drawing begins.
        Printer.setResolution(CanvasPixelsPerInch);
        Printer.setDocName(FPageHeading);
        LogText(QStringLiteral("SendToPrinter"), QStringLiteral("Sending to printer..."));
        FCanvas->SendToDevice(Printer);
    } catch (const std::exception& Error) {
        LogText(QStringLiteral("SendToPrinter"), QString::fromUtf8(Error.what()));
        PopupError(QStringLiteral("Error setting up printer"));
    }
    Status(QStringLiteral("-Sent to printer"), QStringLiteral("N"));
}

void TPrintSystem::FinishCanvasJob(bool)
{
    // Has to come before anything is drawn: the widest line is known only now, and the width of
    // the drawn pages and the JPEG picture follow from it.
    FCanvas->Finish();
    switch (PrinterDestination.unicode()) {
    case u'2':
    case u'P': {
        // Only 2 names a printer. P passes an empty name and is not looked up in the list.
        const QString Name = PrinterDestination == u'2' ? FSettings.SecondPrinter : QString();
        if (PrinterDestination == u'2' && !AvailablePrinterNames().contains(Name)) {
            // The rest of the chain still finishes, so its outputs are not lost.
            LogText(PrintJobLogName, QStringLiteral("Cannot access printer: ") + Name);
            PopupError(QStringLiteral("Cannot access printer: ") + Name);
            return;
        }
        LogPrintData();
        SendToPrinter(Name);
        Status(QStringLiteral("-Finished"), QStringLiteral("N"));
        break;
    }
    case u'J': {
        LogPrintData();
        Status(QStringLiteral("-Constructing JPG file..."), QStringLiteral("M"));
        const QImage Picture = FCanvas->RenderJpeg();
        if (!Picture.save(OutputFilename, "JPEG")) {
            LogText(PrintJobLogName, QStringLiteral("error writing output file: ") + OutputFilename);
            PopupError(QStringLiteral("Unable to write JPEG file: ") + OutputFilename);
        }
        break;
    }
    case u'Q':
    case u'R': {
        LogPrintData();
        Status(QStringLiteral("-Constructing PDF file..."), QStringLiteral("M"));
        QString Error;
        if (!FCanvas->WritePdf(OutputFilename, FPageHeading, Error)) {
            LogText(PrintJobLogName, QStringLiteral("error writing output file: ") + OutputFilename + QStringLiteral("\r\n") + Error);
            PopupError(QStringLiteral("Unable to write PDF file: ") + OutputFilename + QStringLiteral("\r\n") + Error);
            // Leaves the switch before the viewer is started, since there is no complete file to
            // show.
            break;
        }
        // Q and R make the same file; R also opens it. An opener that answers false counts as no
        // viewer, and the message then tells where the file is.
        if (PrinterDestination == u'R') {
            const auto Open = PdfViewerOpener.Get();
            const bool Opened = Open ? Open(OutputFilename) : QDesktopServices::openUrl(QUrl::fromLocalFile(OutputFilename));
            if (!Opened) {
                LogText(PrintJobLogName, QStringLiteral("no PDF viewer opened: ") + OutputFilename);
                PopupError(NoPdfViewerText + OutputFilename);
            }
        }
        Status(QStringLiteral("-Constructed PDF file."), QStringLiteral("N"));
        break;
    }
    case u'S':
        LogPrintData();
        Status(QStringLiteral("-Previewing"), QStringLiteral("M"));
        // The canvas is handed over as a shared pointer, so a preview window can go on painting
        // pages after the job has gone.
        if (const auto Open = PrintPreviewOpener.Get())
            Open(FCanvas, FPageHeading);
        else
            ShowPrintPreview(FCanvas, FPageHeading);
        Status(QStringLiteral("-Previewed"), QStringLiteral("N"));
        break;
    default: break;
    }
}

void TPrintSystem::RemoveBegunFile()
{
    // A canvas job has no FOutputFile, and nothing of it is written under OutputFilename before
    // PrinterClose, so there is no begun file to remove.
    const bool Began = FOutputFile != nullptr;
    // What was begun never takes the file's place.
    if (FOutputFile)
        FOutputFile->Discard();
    CloseTextFile();
    if (Began && !OutputFilename.isEmpty())
        QFile::remove(OutputFilename);
}

void TPrintSystem::PrinterAbort()
{
    // Walks the whole chain, as a child has output of its own. Jobs already closed are passed
    // over, so their finished files stay.
    for (TPrintSystem* Job = this; Job; Job = Job->FChild.get()) {
        if (Job->FClosed)
            continue;
        // Marks the job first, so that later items and a later PrinterClose do nothing; neither
        // the output nor the close hook follows.
        Job->FClosed = true;
        Job->RemoveBegunFile();
        Job->FCanvas.reset();
    }
    unsetCursor();
}

namespace {

void ShowOpenFailure(const QString& Log, const QString& Message)
{
    LogText(PrintJobLogName, Log);
    PopupError(Message);
}

// A destination left out while the others are made: one line on the status bar.
void ShowLeftOut(const QString& Log, const QString& Status)
{
    LogText(PrintJobLogName, Log);
    if (const auto Hook = PrintSystemStatusHook.Get())
        Hook(Status, QStringLiteral("M"));
}

void ShowNoPrinter(const QString& Title, bool OthersMade)
{
    // The first time, the pop-up is shown, with a status line as well when other outputs are made.
    // Once it has been told, only the status line appears.
    const bool ToldBefore = NoPrinterToldThisMeeting();
    if (OthersMade || ToldBefore)
        ShowLeftOut(QStringLiteral("no default printer"),
                    (OthersMade ? QStringLiteral("No printers found, not printed on paper: ")
                                : QStringLiteral("No printers found, not printed: "))
                        + Title);
    if (!ToldBefore)
        ShowOpenFailure(QStringLiteral("no default printer"), NoPrintersFoundText);
}

// Takes the letters Left out of Destinations; false when nothing else would be made.
bool LeaveOutDestinations(QString& Destinations, const QString& Left)
{
    // Works on a copy, so Destinations is unchanged when the answer is false. Without "P2", "P2S"
    // becomes "S" and gives true; "P2" leaves nothing and "PN" only N, and both give false.
    QString Rest = Destinations;
    for (const QChar L : Left)
        Rest.remove(L);
    if (Rest.trimmed().isEmpty() || Rest == QStringLiteral("N"))
        return false;
    Destinations = Rest;
    return true;
}

// The printer's page, asked once for each printer and paper chosen and kept while they stay;
// the custom size of the settings, where given, in its place.
bool PrinterPageInUse(const TPrintSettings& Settings, TPrinterPage& Page)
{
    // Kept between jobs without a lock of their own: OpenPrintJob calls this while it holds
    // PrintJobCriticalSection.
    static TPrinterPage Known;
    static QString KnownFor;
    const TPrinterChoice Choice = PrinterChoice();
    // The key is made of printer, paper size and orientation, so a change in any of them asks
    // again. With nothing chosen it is empty, the same as KnownFor at the start.
    const QString For = Choice.Chosen ? Choice.PrinterName + QLatin1Char('|') + Choice.Layout.pageSize().key()
                                            + QLatin1Char('|') + QString::number(int(Choice.Layout.orientation()))
                                      : QString();
    if (For != KnownFor)
        Known = TPrinterPage();
    // A resolution of 0 marks a page that has not been asked for yet, or was dropped just above.
    if (Known.DotsPerInch == 0 && !PrinterPageSize(QString(), Known))
        return false;
    KnownFor = For;
    // The custom sizes go into the copy, so Known remains the printer's own page and a changed or
    // cleared setting counts for the next job. Zero means not set, and width and height are looked
    // at separately.
    Page = Known;
    if (Settings.CustomPageWidth != 0)
        Page.Width = Settings.CustomPageWidth;
    if (Settings.CustomPageHeight != 0)
        Page.Height = Settings.CustomPageHeight;
    return true;
}

// The logo of drawn pages at its set size; none when it is off or its file absent. A file that
// is there but cannot be read is reported, and the job goes on without it.
QImage LoadLogo(const TPrintSettings& Settings)
{
    if (!Settings.UsePrintoutImage || Settings.LogoFile.isEmpty() || !QFile::exists(Settings.LogoFile))
        return QImage();
    const TBoundedFile File = ReadFileOfKind(Settings.LogoFile, TFileKind::Picture);
    QImage Logo;
    if (!File.Read || !Logo.loadFromData(File.Bytes)) {
        LogText(PrintJobLogName, QStringLiteral("Unable to load image file from disk: ") + Settings.LogoFile);
        PopupError(QStringLiteral("Unable to load image file from disk: ") + Settings.LogoFile);
        return QImage();
    }
    // Stretched to the set width and height without keeping its proportions; a height above the
    // limit is cut down to it.
    return Logo.scaled(Settings.ImageWidth, std::min(Settings.ImageHeight, PrinterImageHeightLimit), Qt::IgnoreAspectRatio,
                       Qt::SmoothTransformation);
}

}  // namespace

// Opens a job for the first letter and calls itself for the rest. Null means that nothing can be
// printed here: no destination, a cancelled choice, or a fault already shown to the user. Callers
// must be ready for it.
std::unique_ptr<TPrintSystem> OpenPrintJob(const TPrintJobRequest& Request, bool FirstOfChain)
{
    const QString& Title = Request.Title;
    QString Destinations = Request.Destinations;
    LogText(PrintJobLogName, QStringLiteral("PrintSystemCreate: ") + Title + QLatin1Char(' ') + Destinations);
    if (Destinations.trimmed().isEmpty())
        return nullptr;
    // A report without a file name cannot make an HTML page: the other destinations still get it.
    if (Request.FileName.trimmed().isEmpty() && Destinations.contains(u'H')) {
        // The letter is removed from the string handed down the chain, so the jobs that follow do
        // not report it again.
        if (!LeaveOutDestinations(Destinations, QStringLiteral("H"))) {
            ShowOpenFailure(QStringLiteral("HTML not supported: ") + Title,
                            QStringLiteral("HTML output is not supported for this report:\r\n") + Title);
            return nullptr;
        }
        ShowLeftOut(QStringLiteral("HTML not supported: ") + Title,
                    QStringLiteral("HTML output is not supported for this report, left out: ") + Title);
    }
    if (const auto Hook = PrintSystemStatusHook.Get())
        Hook(Title + QStringLiteral("-Initialising"), QStringLiteral("M"));
    if (Destinations == QStringLiteral("N"))
        return nullptr;
    // Only paper needs a printer: the preview, the PDF and the files are made without one.
    if (std::any_of(PaperLetters.begin(), PaperLetters.end(), [&](QChar L) { return Destinations.contains(L); })
        && AvailablePrinterNames().isEmpty()) {
        // The paper letters are already gone from Destinations when this gives true, and the job
        // is then opened for the first of the others.
        const bool OthersMade = LeaveOutDestinations(Destinations, PaperLetters);
        ShowNoPrinter(Title, OthersMade);
        if (!OthersMade)
            return nullptr;
    }

    std::unique_lock<std::recursive_mutex> Lock(PrintJobCriticalSection);
    auto Job = std::make_unique<TPrintSystem>();
    Job->FSettings = PrintSettingsSnapshot();
    // Only the first job asks: the letters chosen then are the whole chain's, even if they ask
    // again.
    if (FirstOfChain && Destinations.contains(u'?'))
        if (const auto Ask = PrintSystemAskDestinationHook.Get())
            Ask(Destinations);
    // A dialog cancelled while the letters still say "ask" leaves nothing to print to.
    if (Destinations.isEmpty() || Destinations.front() == u'?')
        return nullptr;
    // "PSH" makes this job P and leaves "SH" for the child, which takes S and leaves "H".
    Job->PrinterDestination = Destinations.front();
    Job->FPrinterDestinationAll = Destinations.mid(1, 99);
    Job->FPageHeading = Title.trimmed().isEmpty() ? QString() : PrintHeadingLinePrefix + Title;
    Job->FFooterText = Request.Footer;
    Job->FHeadingBackground = Request.HeadingBackground;

    const QChar Letter = Job->PrinterDestination;
    if (FileLetters.contains(Letter)) {
        Job->OutputFilename = OutputFileFor(Letter, Title, Request.FileName);
        const QString Folder = QFileInfo(Job->OutputFilename).path();
        if (!QDir().mkpath(Folder) || !QDir(Folder).exists()) {
            ShowOpenFailure(QStringLiteral("Unable to create printer spool directory: ") + Folder,
                            QStringLiteral("Unable to create printer spool directory: ") + Folder);
            return nullptr;
        }
        // Added only now, after the folder was taken from the name and made.
        Job->OutputFilename += Extension(Letter);
        // Must be asked before OpenWrite below, after which a file of this name could be the new
        // one.
        if (Letter == u'H' && QFile::exists(Job->OutputFilename)) {
            LogText(PrintJobLogName, QStringLiteral("Html output exists"));
            Job->HtmlOutputExisted = true;
        }
        if (TextFileLetters.contains(Letter)) {
            Job->FOutputFile = std::make_unique<TTextFile>();
            try {
                Job->FOutputFile->OpenWrite(Job->OutputFilename);
            } catch (const EInOutError& Error) {
                ShowOpenFailure(QStringLiteral("error opening output file: ") + Job->OutputFilename + QStringLiteral("\r\n")
                                    + Error.Message(),
                                QStringLiteral("Unable to open printer spool file: ") + Job->OutputFilename
                                    + QStringLiteral("\r\n") + Error.Message());
                Job->FOutputFile.reset();
                return nullptr;
            }
        }
        if (Letter == u'H' || Letter == u'L') {
            // Written straight to the file, not through FLine, so it stands before anything the
            // report prints. PrinterClose writes the matching ends of the body and the blockquote.
            WriteHTMLHeader(Job->FOutputFile.get(), Request.RefreshSeconds, Job->FSettings);
            for (const QString& Line : {QString(), QStringLiteral("   <BODY>"), Job->FSettings.HTMLStartBodyText,
                                        QStringLiteral("   <blockquote>"), QString()})
                if (!Line.isNull())
                    Job->FOutputFile->WriteLine(Line);
        } else if (Letter == u'F') {
            // PrinterClose writes the closing tag after the last item.
            Job->FOutputFile->WriteLine(QStringLiteral("[code]"));
        } else if ((Letter == u'Q' || Letter == u'R') && QFile::exists(Job->OutputFilename)
                   && !QFile::remove(Job->OutputFilename)) {
            // An old PDF that cannot be removed stops the job now, before the report runs, instead
            // of when the finished pages are to be written.
            ShowOpenFailure(QStringLiteral("error deleting old output file: ") + Job->OutputFilename,
                            QStringLiteral("Unable to delete old spool file: ") + Job->OutputFilename);
            return nullptr;
        }
    }

    if (!TextFileLetters.contains(Letter) && Letter != u'N') {
        TPrinterPage Page;
        // Only P, S and 2 ask for the printer's page. J, Q and R pass Page on as it was made.
        if (PrinterLetters.contains(Letter) && !PrinterPageInUse(Job->FSettings, Page)) {
            ShowOpenFailure(QStringLiteral("error retrieving Printer Page Width"),
                            QStringLiteral("Error retrieving Printer sizes - is a default printer set?"));
            return nullptr;
        }
        Job->FCanvas = std::make_shared<TPrintCanvas>(Letter, Job->FSettings, Page);
        Job->FCanvas->SetPageHeading(Job->FPageHeading);
        Job->FCanvas->SetFooterText(Request.Footer);
        Job->FCanvas->SetLogo(LoadLogo(Job->FSettings));
        // The function holds a bare pointer to the job, while the canvas may be shared and outlive
        // it. The destructor clears the function for that reason.
        Job->FCanvas->PrintContinuedHeading = [Owner = Job.get()](const QString& Heading) { Owner->PrintContinuedHeading(Heading); };
    }

    if (!Request.NoHeading)
        if (const auto Heading = PrintSystemHeadingHook.Get())
            Heading(*Job, Job->FPageHeading, Job->FHeadingBackground);
    // Printed, like the heading, before a child is joined: the child's own opening prints both for
    // itself, and passing them on would give it two.
    Job->Print(PRINT_NEW_LINE, u'D', QString(), false, PRINT_AS_IS);
    // Released before the child is opened, which takes the lock for itself.
    Lock.unlock();
    LogText(PrintJobLogName, QStringLiteral("Left critical section"));

    TPrintJobRequest Next = Request;
    // Only the first job can make a page that reloads itself; the jobs behind it are opened with
    // 0.
    Next.RefreshSeconds = 0;
    if (!Job->FPrinterDestinationAll.isEmpty() && Job->FPrinterDestinationAll != QStringLiteral("?")) {
        Next.Destinations = Job->FPrinterDestinationAll;
        // The copy for the local network is made once, by the last job, and not when an L is asked.
        Next.WantLAN = Request.WantLAN && !Destinations.contains(u'L');
        // The child may be null when its opening failed. FChild is tested wherever it is used, so
        // this job goes on without it.
        Job->FChild = OpenPrintJob(Next, false);
        Job->FPassToChild = true;
    } else if (Job->FPrinterDestinationAll.isEmpty() && Request.WantLAN && !Destinations.contains(u'L')) {
        if (!Request.FileName.trimmed().isEmpty()) {
            // With "PS" and WantLAN, P opens S, and S, having no letters left, opens L. The L job
            // still has WantLAN set but finds its own letter in Destinations, and so the chain
            // ends.
            Next.Destinations = QStringLiteral("L");
            Job->FChild = OpenPrintJob(Next, false);
            Job->FPassToChild = true;
        } else {
            PopupError(QStringLiteral("HTML via LAN output is not supported for this report:\r\n") + Title);
        }
    }
    return Job;
}

std::unique_ptr<TPrintSystem> PrintSystemCreate(const QString& Title, const QString& Destinations,
                                                const QString& FileName, bool WantLAN, uint16_t RefreshSeconds,
                                                bool NoHeading, const QString& Footer, uint16_t HeadingBackground)
{
    // The braces fill the members by position, so the order here must stay that of
    // TPrintJobRequest; two swapped texts would still compile.
    const TPrintJobRequest Request{Title, Destinations, FileName, WantLAN, RefreshSeconds, NoHeading, Footer, HeadingBackground};
    if (const auto Opener = PrintJobOpener.Get())
        return Opener(Request);
    // True only here: the jobs a chain opens for itself pass false, so the user is asked for a
    // destination at most once.
    return OpenPrintJob(Request, true);
}
