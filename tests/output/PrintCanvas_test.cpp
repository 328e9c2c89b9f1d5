/*
 * Drives print jobs from creation to close and checks what they leave behind: PDF pages, a JPEG,
 * stored print items, error dialogs and previewed canvases. The letters given to PrintSystemCreate
 * choose the outputs: S the preview, Q a PDF among the reports, R a PDF in the temporary folder
 * that is then opened, J a JPEG, H an HTML file, D a text file, P and 2 paper. A test usually
 * changes settings, creates a job, prints items, closes the job, then reads the result through
 * poppler tools or from the canvas handed to the preview hook. The fixture replaces the heading,
 * viewer, preview and printer list hooks with its own.
 */
#include "output/PrintCanvas.h"

#include "kit/tvDialogs.h"
#include "model/DataAreaTest.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "output/HtmlWriter.h"
#include "output/PrintJob.h"
#include "output/PrintPreviewForm.h"
#include "output/PrintSettings.h"
#include "output/ReportHeading.h"
#include "platform/Printers.h"
#include "support/RecordingPrintJob.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QPrinter>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Runs a poppler tool and gives its standard output.
QString Poppler(const QString& Tool, const QStringList& Arguments)
{
    // The exit code and standard error are not looked at. A tool that is missing or runs longer
    // than a minute gives a null string, so callers see empty text and fail in their own
    // expectations.
    QProcess Run;
    Run.start(Tool, Arguments);
    if (!Run.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(Run.readAllStandardOutput());
}

// Picks the number out of the pdfinfo line that starts with "Pages:", so "Pages:   2" gives 2.
// Returns 0 when the tool gave nothing or the line is not there.
int PdfPages(const QString& FileName)
{
    const QRegularExpressionMatch Match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Poppler(QStringLiteral("pdfinfo"), {FileName}));
    return Match.hasMatch() ? Match.captured(1).toInt() : 0;
}

// Passing the same number to -f and -l limits the text to one page, counted from 1. The -layout
// option keeps the printed rows as rows, which lets the tests split the text at line ends, and the
// final "-" sends it to standard output.
QString PdfPageText(const QString& FileName, int Page)
{
    return Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(Page),
                                                 QStringLiteral("-l"), QString::number(Page), FileName, QStringLiteral("-")});
}

// The left-most column of Image holding a dark pixel in rows Top to Bottom; -1 when none.
int FirstDarkColumn(const QImage& Image, int Top, int Bottom)
{
    // Columns are the outer loop, so the first dark pixel met is the left-most one, whatever its
    // row. The rows are clamped to the image, and Bottom itself is not included.
    for (int x = 0; x < Image.width(); ++x)
        for (int y = std::max(0, Top); y < std::min(Image.height(), Bottom); ++y)
            if (qGray(Image.pixel(x, y)) < 128)
                return x;
    return -1;
}

// The tolerance applies to each channel on its own. With the default of 6, a wanted value of 0xAA
// (170) accepts 164 to 176, which absorbs small rounding differences in a rendered page.
bool HasColour(const QImage& Image, QRgb Colour, int Tolerance = 6)
{
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) {
            const QRgb P = Image.pixel(x, y);
            if (std::abs(qRed(P) - qRed(Colour)) <= Tolerance && std::abs(qGreen(P) - qGreen(Colour)) <= Tolerance
                && std::abs(qBlue(P) - qBlue(Colour)) <= Tolerance)
                return true;
        }
    return false;
}

// Redirects the report folders, settings and print hooks for one test and puts them back
// afterwards. The hook members are scoped objects, so they are in place before SetUp runs and are
// undone after TearDown.
class PrintCanvasTest : public TDataAreaTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first and its tear-down last, so the values saved and restored
        // here are nested inside those of the base class.
        TDataAreaTest::SetUp();
        // TearDown restores these by index, so the order here and the indices there must change
        // together.
        FOld = {MeetingReportsDirectory, HTMLviaLANTemp, TempFiles, MeetingDescription, MeetingDateText, HTMLviaLANFolder};
        FOldSettings = PrintSettingsSnapshot();
        MeetingReportsDirectory = Path("Reports");
        HTMLviaLANTemp = Path("LAN work");
        TempFiles = Path("Temporary Files");
        HTMLviaLANFolder = Path("LAN");
        QDir().mkpath(HTMLviaLANFolder);
        MeetingDescription = QStringLiteral("Summer Club Meeting");
        MeetingDateText = QStringLiteral("09:30 14/06/2026");
        // Measurements repeat only with fonts that are there: DejaVu everywhere.
        TPrintSettings Settings = FOldSettings;
        // The pointers lead into the local copy, so nothing takes effect until SetPrintSettings is
        // called at the end.
        for (TFont* Font : {&Settings.FontDefault, &Settings.FontHeading, &Settings.FontSmall, &Settings.FontHigh}) {
            Font->Name = QStringLiteral("DejaVu Sans");
            Font->Color = clBlack;
            Font->Style = fsNone;
        }
        Settings.FontDefault.Size = 10;
        Settings.FontHeading.Size = 12;
        Settings.FontHigh.Size = 10;
        Settings.FontSmall.Size = 8;
        // Twelve entries, one for each class band from 1 to 12. Band 1 uses the first: 11184895 is
        // 0xAAAAFF with blue in the high byte, so it shows as #ffaaaa, the colour the band test
        // looks for. Band 13 has no entry and must draw nothing.
        Settings.ClassBackground = {11184895, 11206570, 16755370, 13421738, 13413068, 11193548,
                                    14540287, 14548957, 16768477, 15658751, 15663086, 16772846};
        Settings.LogoFile.clear();
        Settings.LogPrintout = false;
        Settings.LogRawPrintout = false;
        Settings.CustomPageWidth = 0;
        Settings.CustomPageHeight = 0;
        Settings.UseIntelligentFormFeeds = true;
        Settings.ValidateOutputasASCII = true;
        // The two indents differ on purpose for the tests that measure the left edge: column one
        // is expected near dot 10 in the preview and at the edge on paper. The JPEG width test
        // adds the same 10.
        Settings.IndentScreenOutput = 10;
        Settings.IndentPrinterOutput = 0;
        SetPrintSettings(Settings);
    }
    void TearDown() override
    {
        MeetingReportsDirectory = FOld[0];
        HTMLviaLANTemp = FOld[1];
        TempFiles = FOld[2];
        MeetingDescription = FOld[3];
        MeetingDateText = FOld[4];
        HTMLviaLANFolder = FOld[5];
        SetPrintSettings(FOldSettings);
        TDataAreaTest::TearDown();
    }

    // Starts from the settings in force, so successive calls in one test add up and fields left
    // alone keep their values. The tests call it before creating the job that should see the
    // change; TearDown puts the saved settings back.
    static void Change(const std::function<void(TPrintSettings&)>& Edit)
    {
        TPrintSettings Settings = PrintSettingsSnapshot();
        Edit(Settings);
        SetPrintSettings(Settings);
    }
    QString Report(const QString& Name) const { return QDir(MeetingReportsDirectory).filePath(Name); }
    QStringList Errors() const { return DialogTexts(TDialogKind::Error); }

    // Lines "Line 001" to "Line <Count>", a page-break hint before every tenth when Hints.
    static void PrintNumberedLines(TPrintSystem& Job, int Count, bool Hints)
    {
        for (int i = 1; i <= Count; ++i) {
            if (Hints && i > 1 && i % 10 == 1)
                Job.Print(PRINT_PAGE_BREAK_HINT, u' ', QString(), false, PRINT_AS_IS);
            // Numbers are padded to three digits, so 7 prints as "007". The PDF tests find the
            // lines again by looking for three-character words that start with a digit.
            Job.Print(PRINT_NEW_LINE, u'D', QStringLiteral("Line %1").arg(i, 3, 10, QLatin1Char('0')), false, PRINT_AS_IS);
        }
        Job.Print(PRINT_NEW_LINE, u'D', QString(), false, PRINT_AS_IS);
    }

    TScopedRealPrintSystem FReal;
    // A heading that is always drawn through PrintHeading with the same first argument, so the
    // tests know its text. One test lays a failing hook over this one for its own length.
    TScopedSeam<TPrintHeadingHook> FHeading{PrintSystemHeadingHook, TPrintHeadingHook([](TPrintSystem& Job, const QString& Text, uint16_t Band) {
                                                PrintHeading(Job, QStringLiteral("P"), Band, Text);
                                            })};
    // The recorded files and the answer are declared before the hook that uses them through this.
    // Members are destroyed in reverse order, so the hook is gone before what it refers to.
    QStringList FViewed;
    bool FViewerOpens = true;
    TScopedSeam<TPdfViewerOpener> FViewer{PdfViewerOpener, [this](const QString& File) {
                                              FViewed << File;
                                              return FViewerOpens;
                                          }};
    // Holding shared pointers keeps each canvas alive, so its pages can still be rendered after
    // the job has closed.
    QList<std::shared_ptr<TPrintCanvas>> FPreviews;
    TScopedSeam<std::function<void(std::shared_ptr<TPrintCanvas>, const QString&)>> FPreview{
        PrintPreviewOpener, [this](std::shared_ptr<TPrintCanvas> Canvas, const QString&) { FPreviews << Canvas; }};
    // A fixed list with one printer makes the tests independent of the printers installed on the
    // machine.
    TScopedSeam<std::function<QStringList()>> FPrinters{PrinterNamesSource, [] { return QStringList{QStringLiteral("Office")}; }};

private:
    QStringList FOld;
    TPrintSettings FOldSettings;
};

// A default font that does not take its size is told once for the report, on the screen and in
// a PDF alike; a sound font is never told.
TEST_F(PrintCanvasTest, ADefaultFontThatWillNotTakeItsSizeIsToldOnceAReport)
{
    // First the sound font, on the preview and in a PDF, to show that no error appears; then the
    // same two outputs with a size of 0.
    for (const char* Letters : {"S", "Q"}) {
        auto Job = PrintSystemCreate(QStringLiteral("Sound"), QString::fromLatin1(Letters), QStringLiteral("Sound"), false);
        ASSERT_NE(Job, nullptr);
        PrintNumberedLines(*Job, 5, false);
        Job->PrinterClose(false);
    }
    EXPECT_TRUE(Errors().isEmpty()) << qPrintable(Errors().join(u'|'));
    Change([](TPrintSettings& Settings) { Settings.FontDefault.Size = 0; });
    for (const char* Letters : {"S", "Q"}) {
        auto Job = PrintSystemCreate(QStringLiteral("Broken"), QString::fromLatin1(Letters), QStringLiteral("Broken"), false);
        ASSERT_NE(Job, nullptr);
        PrintNumberedLines(*Job, 5, false);
        Job->PrinterClose(false);
    }
    // Two equal messages, one for each of the two jobs. Five lines were printed in each, so a
    // message for every item would give a longer list.
    EXPECT_EQ(Errors(), QStringList(2, QStringLiteral("Unable to set printer font to DejaVu Sans 0")));
}

// A fault while an item is placed (here the continued heading of a page break failing) is told
// once and reaches the report that printed the item.
TEST_F(PrintCanvasTest, AFaultWhileAnItemIsPlacedIsToldOnceAndPassedOn)
{
    // Replaces the fixture's heading hook until the end of the test. It throws just for the
    // continued heading, so the heading of page 1 succeeds and the job can be created.
    const TScopedSeam<TPrintHeadingHook> Failing(
        PrintSystemHeadingHook, TPrintHeadingHook([](TPrintSystem& Job, const QString& Text, uint16_t Band) {
            if (Text.contains(QStringLiteral("(continued-page")))
                throw std::runtime_error("the heading could not be written");
            PrintHeading(Job, QStringLiteral("P"), Band, Text);
        }));
    auto Job = PrintSystemCreate(QStringLiteral("Long"), QStringLiteral("Q"), QStringLiteral("Long"), false);
    ASSERT_NE(Job, nullptr);
    // Two hundred lines are more than one page holds, so a page break, and with it the failing
    // heading, is certain to come while an item is being placed.
    EXPECT_THROW(PrintNumberedLines(*Job, 200, true), std::runtime_error);
    // Comparing the whole list checks the text and the count: a second message, for instance one
    // from an outer call that saw the same exception, would fail here.
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Error in PrintSystem.Print")});
    Job->PrinterAbort();
}

// Runs the same report twice, with and without hints. In both cases page 2 must open with the
// meeting name and the continued heading, and no line may be lost, doubled or cut off at the page
// foot.
TEST_F(PrintCanvasTest, ALongReportBreaksIntoPdfPagesWithAContinuedHeading)
{
    for (const bool Hints : {true, false}) {
        SCOPED_TRACE(Hints ? "at the hints" : "no hints: at the line that no longer fits");
        auto Job = PrintSystemCreate(QStringLiteral("Results"), QStringLiteral("Q"), QStringLiteral("Results"), false);
        ASSERT_NE(Job, nullptr);
        PrintNumberedLines(*Job, 200, Hints);
        Job->PrinterClose(true);
        const QString Pdf = Report("Results.pdf");
        const int Pages = PdfPages(Pdf);
        ASSERT_GE(Pages, 2);
        // Empty rows are dropped, so the first two entries are the first two rows with text,
        // however much space the layout leaves above them.
        const QStringList Second = PdfPageText(Pdf, 2).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_GE(Second.size(), 2);
        EXPECT_EQ(Second[0].trimmed(), QStringLiteral("Summer Club Meeting"));
        EXPECT_EQ(Second[1].trimmed(), QStringLiteral("Tarvex - Results (continued-page 2)"));
        // Every line once, and each within its page.
        QList<double> Heights;
        // Gives each word with its box and page, and fills Heights with one entry for each page.
        // Word.Page counts from 1, hence the index Word.Page - 1.
        const QList<TPdfWord> Words = PdfWords(Pdf, &Heights);
        QMap<QString, int> Seen;
        for (const TPdfWord& Word : Words)
            if (Word.Text.size() == 3 && Word.Text[0].isDigit()) {
                ++Seen[Word.Text];
                EXPECT_LE(Word.YMax, Heights.value(Word.Page - 1)) << Word.Text.toStdString();
            }
        for (int i = 1; i <= 200; ++i)
            EXPECT_EQ(Seen.value(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))), 1) << i;
        if (Hints) {
            // The first page ends at a hint: after a tenth line.
            const QStringList First = PdfPageText(Pdf, 1).split(u'\n', Qt::SkipEmptyParts);
            QString LastLine;
            for (const QString& Line : First)
                if (Line.trimmed().startsWith(QStringLiteral("Line ")))
                    LastLine = Line.trimmed();
            EXPECT_TRUE(LastLine.endsWith(QStringLiteral("0"))) << LastLine.toStdString();
        }
    }
}

TEST_F(PrintCanvasTest, WithoutIntelligentBreaksAFullPageStillEndsAtItsFoot)
{
    // With this off, the hints printed below no longer decide where a page ends. The text must
    // still stay within each page, and page 2 then starts without a continued heading.
    Change([](TPrintSettings& S) { S.UseIntelligentFormFeeds = false; });
    auto Job = PrintSystemCreate(QStringLiteral("Results"), QStringLiteral("Q"), QStringLiteral("Results"), false);
    ASSERT_NE(Job, nullptr);
    PrintNumberedLines(*Job, 120, true);
    Job->PrinterClose(true);
    QList<double> Heights;
    const QList<TPdfWord> Words = PdfWords(Report("Results.pdf"), &Heights);
    ASSERT_GE(Heights.size(), 2);
    int Numbers = 0;
    for (const TPdfWord& Word : Words)
        if (Word.Text.size() == 3 && Word.Text[0].isDigit()) {
            ++Numbers;
            EXPECT_LE(Word.YMax, Heights.value(Word.Page - 1)) << Word.Text.toStdString();
        }
    // All 120 numbers must come through, so a line that no longer fits has to move to the next
    // page instead of being dropped.
    EXPECT_EQ(Numbers, 120);
    EXPECT_FALSE(PdfPageText(Report("Results.pdf"), 2).contains(QStringLiteral("continued-page")));
}

// Checks the stored items as well as the PDF: a new page item is not kept as such but turned into
// a footer item that ejects the page, followed by the continued heading.
TEST_F(PrintCanvasTest, ANewPageItemBreaksAtOnceWithTheContinuedHeading)
{
    auto Job = PrintSystemCreate(QStringLiteral("Heats"), QStringLiteral("Q"), QStringLiteral("Heats"), false);
    ASSERT_NE(Job, nullptr);
    Job->Print(PRINT_NEW_LINE, u'D', QStringLiteral("Heat one"), false, PRINT_AS_IS);
    Job->Print(PRINT_NEW_PAGE, u' ', QString(), false, PRINT_AS_IS);
    Job->Print(PRINT_NEW_LINE, u'D', QStringLiteral("Heat two"), false, PRINT_AS_IS);
    const QStringList Items = Job->PrinterData();
    const QString Sep(PrintItemSeparator);
    // Contains on a string list compares whole entries. An item is stored as font letter, position
    // and text with separators between them, so this one has a blank as its font and no text.
    EXPECT_TRUE(Items.contains(QStringLiteral(" ") + Sep + QString::number(PRINT_PAGE_FOOTER_EJECT) + Sep));
    EXPECT_FALSE(std::any_of(Items.begin(), Items.end(), [&](const QString& I) { return I.contains(Sep + QString::number(PRINT_NEW_PAGE) + Sep); }));
    Job->PrinterClose(true);
    EXPECT_EQ(PdfPages(Report("Heats.pdf")), 2);
    const QString Second = PdfPageText(Report("Heats.pdf"), 2);
    EXPECT_TRUE(Second.contains(QStringLiteral("Tarvex - Heats (continued-page 2)")));
    EXPECT_TRUE(Second.contains(QStringLiteral("Heat two")));
    EXPECT_FALSE(Second.contains(QStringLiteral("Heat one")));
}

// A continue item with a blank font letter takes over the font of the item before it. The text is
// joined to the stored entry, so "Alice" at position 3 followed by " Brown" stays one item at
// position 3.
TEST_F(PrintCanvasTest, AContinueInTheSameFontExtendsTheStoredLine)
{
    auto Job = PrintSystemCreate(QStringLiteral("Heats"), QStringLiteral("S"), QStringLiteral("Heats"), false);
    ASSERT_NE(Job, nullptr);
    Job->Print(3, u'D', QStringLiteral("Alice"), false, PRINT_AS_IS);
    Job->Print(PRINT_CONTINUE, u' ', QStringLiteral(" Brown"), false, PRINT_AS_IS);
    const QString Sep(PrintItemSeparator);
    EXPECT_EQ(Job->PrinterData().last(), QStringLiteral("D") + Sep + QStringLiteral("3") + Sep + QStringLiteral("Alice Brown"));
    Job->PrinterClose(true);
}

// The PDF must be written, and the viewer asked for exactly once, even though opening fails. The
// message then names the file so that the user can find it.
TEST_F(PrintCanvasTest, ScreenViaPdfSaysSoWhenNoViewerOpens)
{
    FViewerOpens = false;
    auto Job = PrintSystemCreate(QStringLiteral("Heat"), QStringLiteral("R"), QStringLiteral("Heat"), false);
    ASSERT_NE(Job, nullptr);
    Job->Print(1, u'D', QStringLiteral("1  Alice Brown"), false, PRINT_AS_IS);
    Job->PrinterClose(true);
    const QString Pdf = QDir(TempFiles).filePath(QStringLiteral("Heat.pdf"));
    EXPECT_EQ(FViewed, QStringList{Pdf});
    EXPECT_TRUE(QFile::exists(Pdf));
    EXPECT_EQ(Errors(), QStringList{NoPdfViewerText + Pdf});
}

TEST_F(PrintCanvasTest, TheClassBandLiesBehindTheHeadingAndOnlyForKnownClasses)
{
    // Band 1 is the first known class, and 13 is one past the twelve colours set up by the
    // fixture.
    for (const auto& [Band, Drawn] : {std::pair{1, true}, std::pair{13, false}}) {
        SCOPED_TRACE(Band);
        FViewed.clear();
        auto Job = PrintSystemCreate(QStringLiteral("Touring Heats"), QStringLiteral("R"), QStringLiteral("Touring Heats"), false, 0,
                                     false, QString(), uint16_t(Band));
        ASSERT_NE(Job, nullptr);
        Job->Print(1, u'D', QStringLiteral("1  Alice Brown"), false, PRINT_AS_IS);
        Job->PrinterClose(true);
        // The blank in the title becomes an underscore in the file name.
        const QString Pdf = QDir(TempFiles).filePath(QStringLiteral("Touring_Heats.pdf"));
        EXPECT_EQ(FViewed, QStringList{Pdf}) << "R opens its PDF when done";
        const QString Prefix = Path(QStringLiteral("page%1").arg(Band));
        // At 72 dots an inch one pixel is one PDF point, so the word boxes read further down can
        // be used directly as pixel positions. The tool adds "-1" to the prefix for page 1.
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                                      QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                      QStringLiteral("1"), Pdf, Prefix});
        const QImage Page(Prefix + QStringLiteral("-1.png"));
        ASSERT_FALSE(Page.isNull());
        // Setting this variable to a file name saves the drawn page for a look by eye; it plays no
        // part in the checks.
        if (const QString Grab = qEnvironmentVariable("TARVEX_GRAB_PDF_PAGE"); !Grab.isEmpty() && Drawn)
            Page.save(Grab);
        EXPECT_EQ(HasColour(Page, qRgb(0xFF, 0xAA, 0xAA)), Drawn);
        if (Drawn) {
            // The band holds the heading's row: its colour right beside the heading's text.
            const QList<TPdfWord> Words = PdfWords(Pdf);
            const auto Heading = std::find_if(Words.begin(), Words.end(), [](const TPdfWord& W) { return W.Text == QStringLiteral("Heats"); });
            ASSERT_NE(Heading, Words.end());
            // Samples halfway up the word and four pixels to its right. That spot is clear of the
            // letters but still inside the band if the band covers the heading's row.
            const int Row = int((Heading->YMin + Heading->YMax) / 2);
            const QRgb Beside = Page.pixel(int(Heading->XMax) + 4, Row);
            EXPECT_EQ(QColor(Beside).name(), QStringLiteral("#ffaaaa"));
        }
    }
}

TEST_F(PrintCanvasTest, ColumnOneStartsAtTheScreenIndentAndAtTheEdgeOnPaper)
{
    auto Job = PrintSystemCreate(QStringLiteral("Columns"), QStringLiteral("S"), QStringLiteral("Columns"), true);
    ASSERT_NE(Job, nullptr);
    Job->Print(PRINT_NEW_LINE, u'D', QString(), false, PRINT_AS_IS);
    Job->Print(1, u'D', QStringLiteral("IIII"), false, PRINT_AS_IS);
    Job->PrinterClose(true);
    ASSERT_EQ(FPreviews.size(), 1);
    const QImage Page = FPreviews[0]->RenderPage(1);
    // The text's row: the last line before the page end.
    const int Left = FirstDarkColumn(Page, 0, Page.height());
    EXPECT_GE(Left, 10);
    EXPECT_LE(Left, 12);

    // On paper: the same line drawn on a printer-like device.
    TPrinterPage Paper{794, 1123, 96};
    // The page is A4 at 96 dots an inch: 210 mm / 25.4 * 96 is about 794, and 297 mm gives about
    // 1123. The canvas is built directly, without a job, so the test also stores the footer item
    // itself.
    TPrintCanvas OnPaper(u'P', PrintSettingsSnapshot(), Paper);
    OnPaper.Item(PRINT_NEW_LINE, u'D', QString());
    OnPaper.Item(1, u'D', QStringLiteral("IIII"));
    OnPaper.StorePrintItem(PRINT_PAGE_FOOTER, u' ', QString());
    const QString Pdf = Path("paper.pdf");
    {
        // The writer lives in its own block because the PDF is complete only once the writer is
        // destroyed, and the file is read right after.
        QPdfWriter Writer(Pdf);
        // Matching the canvas resolution makes one canvas dot one device dot. With the margins at
        // zero, any distance from the left edge must come from the canvas itself.
        Writer.setResolution(CanvasPixelsPerInch);
        Writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        OnPaper.SendToDevice(Writer);
    }
    const QList<TPdfWord> Words = PdfWords(Pdf);
    ASSERT_FALSE(Words.isEmpty());
    EXPECT_LT(Words[0].XMin, 2.0) << "no indent on paper";
}

TEST_F(PrintCanvasTest, CanvasesShowOnlyPrintableCharactersWhileFilesKeepThem)
{
    // One job with two outputs, so the same text can be compared in the drawn PDF, where the
    // umlaut becomes a plain u, and in the HTML file, where it stays.
    auto Job = PrintSystemCreate(QStringLiteral("Drivers"), QStringLiteral("QH"), QStringLiteral("Drivers"), false);
    ASSERT_NE(Job, nullptr);
    Job->Print(PRINT_NEW_LINE, u'D', QStringLiteral("M\u00fcller \u00a9"), false, PRINT_AS_IS);
    Job->PrinterClose(true);
    const QString Text = Poppler(QStringLiteral("pdftotext"), {Report("Drivers.pdf"), QStringLiteral("-")});
    EXPECT_TRUE(Text.contains(QStringLiteral("Muller \u00a9"))) << Text.toStdString();
    EXPECT_TRUE(QString::fromLatin1(ReadFileBytes(Report("Drivers.html"))).contains(QStringLiteral("M\u00fcller")));
    // With the check off, the PDF keeps the letter.
    Change([](TPrintSettings& S) { S.ValidateOutputasASCII = false; });
    // Writes to the same Drivers.pdf as before, so the text read below comes from this second job.
    Job = PrintSystemCreate(QStringLiteral("Drivers"), QStringLiteral("Q"), QStringLiteral("Drivers"), false);
    Job->Print(PRINT_NEW_LINE, u'D', QStringLiteral("M\u00fcller"), false, PRINT_AS_IS);
    Job->PrinterClose(true);
    EXPECT_TRUE(Poppler(QStringLiteral("pdftotext"), {Report("Drivers.pdf"), QStringLiteral("-")}).contains(QStringLiteral("M\u00fcller")));
}

TEST(PrintCanvasLetters, AccentedLettersPrintAsTheirPlainLetters)
{
    const struct {
        const char* In;
        const char* Want;
    } Cases[] = {
        {"Zo\u00eb M\u00fcller", "Zoe Muller"},
        {"Stra\u00dfe", "Strasse"},
        {"\u0141ukasz \u0141\u00f3d\u017a", "Lukasz Lodz"},
        {"S\u00f8ren \u00c6b\u00f8", "Soren AEbo"},
        {"Fran\u00e7ois \u00c9lise", "Francois Elise"},
        {"\u0160\u010dep\u00e1nek", "Scepanek"},
        {"\u00a9 Club", "\u00a9 Club"},
        {"5 \u20ac", "5  "},
        {"\u4e2d Li", "  Li"},
        {"Tab\there", "Tab here"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(MakePrintableASCII(QString::fromUtf8(Case.In)), QString::fromUtf8(Case.Want)) << Case.In;
}

TEST_F(PrintCanvasTest, TheJpegIsAsWideAsTheWidestLineAndAsHighAsTheLast)
{
    auto Job = PrintSystemCreate(QStringLiteral("Picture"), QStringLiteral("J"), QStringLiteral("Picture"), false, 0, true);
    ASSERT_NE(Job, nullptr);
    const QString Widest = QStringLiteral("The widest line of this small report");
    Job->Print(PRINT_NEW_LINE, u'D', QStringLiteral("Short"), false, PRINT_AS_IS);
    Job->Print(PRINT_NEW_LINE, u'D', Widest, false, PRINT_AS_IS);
    Job->Print(PRINT_NEW_LINE, u'D', QStringLiteral("Last"), false, PRINT_AS_IS);
    Job->PrinterClose(true);
    const QImage Picture(Report("Picture.jpeg"), "JPEG");
    ASSERT_FALSE(Picture.isNull());
    // The fonts are measured for a device of 3780 dots a metre, which is 3780 * 0.0254, or about
    // 96 dots an inch. Measured at another resolution, the same 10 point font would give other
    // widths.
    QImage Probe(1, 1, QImage::Format_RGB32);
    Probe.setDotsPerMeterX(3780);
    Probe.setDotsPerMeterY(3780);
    QFont D(QStringLiteral("DejaVu Sans"));
    D.setPointSize(10);
    const QFontMetricsF Metrics(D, &Probe);
    // The 10 is the screen indent set by the fixture, so the JPEG follows the indent of the
    // preview, not that of paper. Two dots are allowed for rounding.
    EXPECT_NEAR(Picture.width(), 10 + Metrics.horizontalAdvance(Widest), 2);
    // The canvas can still be asked after the close, and the picture is cut to exactly its widest
    // line.
    EXPECT_EQ(Picture.width(), Job->Canvas()->MaxLineX());
    // The job's opening line end, the three lines each on a new line, and the last one whole.
    const int Line = int(std::lround(Metrics.height())) + 1;
    EXPECT_NEAR(Picture.height(), 5 * Line, 2);
    EXPECT_GE(FirstDarkColumn(Picture, Picture.height() - Line, Picture.height()), 0) << "the last line is in the picture";
}

TEST_F(PrintCanvasTest, NoPrinterOpensNoDrawingJobOnPaper)
{
    // The fixture does not save this directory, so the test keeps the old value itself and puts it
    // back at the end.
    const QString OldMeeting = SaveDirectory;
    SaveDirectory = Path("Meeting");
    // Hides the fixture's one printer for the rest of the test by answering with an empty list.
    const TScopedSeam None(PrinterNamesSource, std::function<QStringList()>([] { return QStringList(); }));
    for (const char* Letters : {"P", "2"}) {
        EXPECT_EQ(PrintSystemCreate(QStringLiteral("Heat"), QString::fromLatin1(Letters), QStringLiteral("Heat"), false), nullptr);
    }
    // Told once for the meeting; the second job only on the status line.
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors().first().startsWith(QStringLiteral("No printers found\r\n"))) << Errors().first().toStdString();
    // The preview is not a printer; with paper among others, the others are made.
    for (const char* Letters : {"S", "D2"}) {
        auto Shown = PrintSystemCreate(QStringLiteral("Heat"), QString::fromLatin1(Letters), QStringLiteral("Heat"), false);
        ASSERT_NE(Shown, nullptr) << Letters;
        EXPECT_EQ(Shown->PrinterDestination, QChar::fromLatin1(Letters[0]));
        // For "D2" the paper part is left out instead of failing the whole job, so the text output
        // stands alone with no child. "S" asked for one output and has no child either.
        EXPECT_EQ(Shown->Child(), nullptr);
        Shown->PrinterClose(false);
    }
    EXPECT_EQ(Errors().size(), 1);
    // PDF and JPEG need no printer.
    auto Job = PrintSystemCreate(QStringLiteral("Heat"), QStringLiteral("QJ"), QStringLiteral("Heat"), false);
    ASSERT_NE(Job, nullptr);
    Job->PrinterClose(true);
    EXPECT_TRUE(QFile::exists(Report("Heat.pdf")));
    EXPECT_TRUE(QFile::exists(Report("Heat.jpeg")));
    SaveDirectory = OldMeeting;
}

// "Print Setup..." keeps the printer and paper chosen for the rest of the run: every later job on
// paper or in the preview is laid out on that paper; a cancelled setup keeps the last choice.
TEST_F(PrintCanvasTest, ThePaperChosenInPrintSetupLaysOutEveryLaterJob)
{
    // Creates a short preview job just to read the page width of its layout, then aborts it so
    // nothing is shown. It returns 0 when there is no job or canvas, which the first assertion
    // catches.
    const auto PageWidth = [] {
        auto Job = PrintSystemCreate(QStringLiteral("Heat"), QStringLiteral("S"), QStringLiteral("Heat"), false);
        const int Width = Job && Job->Canvas() ? Job->Canvas()->PageWidth() : 0;
        if (Job)
            Job->PrinterAbort();
        return Width;
    };
    const int Portrait = PageWidth();
    ASSERT_GT(Portrait, 0);
    int Asked = 0;
    {
        // Stands in for the setup dialogs: it turns the page and returns true, as if the user had
        // accepted. The block ends the replacement before the next one is installed.
        const TScopedSeam Answer(PrinterSetupDialogs, TPrinterSetupDialogs([&Asked](QPrinter& Printer) {
                                     ++Asked;
                                     Printer.setPageOrientation(QPageLayout::Landscape);
                                     return true;
                                 }));
        EXPECT_TRUE(PrinterSetupDialog(nullptr));
    }
    const int Landscape = PageWidth();
    EXPECT_GT(Landscape, Portrait);
    EXPECT_EQ(PageWidth(), Landscape) << "kept for every job";
    {
        const TScopedSeam Cancel(PrinterSetupDialogs, TPrinterSetupDialogs([&Asked](QPrinter& Printer) {
                                     ++Asked;
                                     // The dialogs open on the paper chosen before.
                                     EXPECT_EQ(Printer.pageLayout().orientation(), QPageLayout::Landscape);
                                     Printer.setPageOrientation(QPageLayout::Portrait);
                                     return false;
                                 }));
        EXPECT_FALSE(PrinterSetupDialog(nullptr));
    }
    EXPECT_EQ(Asked, 2);
    EXPECT_EQ(PageWidth(), Landscape) << "a cancelled setup changes nothing";
    // The choice outlasts a job, so it is set back to the default here; otherwise later tests in
    // the same run would be laid out in landscape.
    SetPrinterChoice(TPrinterChoice());
    EXPECT_EQ(PageWidth(), Portrait);
}

TEST_F(PrintCanvasTest, AnUnreadableLogoIsReportedAndTheJobGoesOn)
{
    const QString Logo = Path("logo.bmp");
    WriteFileBytes(Logo, "not a picture");
    Change([&](TPrintSettings& S) {
        S.UsePrintoutImage = true;
        S.LogoFile = Logo;
    });
    auto Job = PrintSystemCreate(QStringLiteral("Logo"), QStringLiteral("Q"), QStringLiteral("Logo"), false);
    ASSERT_NE(Job, nullptr);
    // The error is already there before anything is printed or closed, so the logo is loaded while
    // the job is being created.
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Unable to load image file from disk: ") + Logo});
    Job->PrinterClose(true);
    EXPECT_EQ(PdfPages(Report("Logo.pdf")), 1);
    // A file that is not there is simply no logo.
    Change([&](TPrintSettings& S) { S.LogoFile = Path("none.bmp"); });
    Job = PrintSystemCreate(QStringLiteral("Logo"), QStringLiteral("Q"), QStringLiteral("Logo"), false);
    ASSERT_NE(Job, nullptr);
    Job->PrinterClose(true);
    EXPECT_EQ(Errors().size(), 1);
    // A FIFO picked as the logo is refused without waiting for a writer, and told the same way.
    const QString Fifo = Path("logo.png");
    // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
    // here does. Code that simply opened the logo file would hang the test at the next job.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
    Change([&](TPrintSettings& S) { S.LogoFile = Fifo; });
    Job = PrintSystemCreate(QStringLiteral("Logo"), QStringLiteral("Q"), QStringLiteral("Logo"), false);
    ASSERT_NE(Job, nullptr);
    Job->PrinterClose(true);
    // Using value instead of an index gives an empty string when there is no second message, so
    // the comparison fails without stopping the run.
    EXPECT_EQ(Errors().value(1), QStringLiteral("Unable to load image file from disk: ") + Fifo);
    // A real picture is the logo, without a word.
    QImage Picture(40, 20, QImage::Format_RGB32);
    Picture.fill(Qt::red);
    ASSERT_TRUE(Picture.save(Path("good.png")));
    Change([&](TPrintSettings& S) { S.LogoFile = Path("good.png"); });
    Job = PrintSystemCreate(QStringLiteral("Logo"), QStringLiteral("Q"), QStringLiteral("Logo"), false);
    ASSERT_NE(Job, nullptr);
    Job->PrinterClose(true);
    // Still two messages, for the unreadable bitmap and the FIFO; neither the absent file nor the
    // good picture adds one.
    EXPECT_EQ(Errors().size(), 2);
}

TEST_F(PrintCanvasTest, ALogoStandsInTheTopRightCorner)
{
    QImage Red(40, 20, QImage::Format_RGB32);
    Red.fill(Qt::red);
    const QString Logo = Path("logo.png");
    ASSERT_TRUE(Red.save(Logo));
    Change([&](TPrintSettings& S) {
        S.UsePrintoutImage = true;
        S.LogoFile = Logo;
        S.ImageWidth = 40;
        S.ImageHeight = 20;
    });
    auto Job = PrintSystemCreate(QStringLiteral("Logo"), QStringLiteral("S"), QStringLiteral("Logo"), false);
    ASSERT_NE(Job, nullptr);
    Job->PrinterClose(true);
    ASSERT_EQ(FPreviews.size(), 1);
    const QImage Page = FPreviews[0]->RenderPage(1);
    // With a gap of two dots at the right and a width of 40, the logo covers columns width - 42 to
    // width - 3. The three samples take its last column, the white gap beside it, and column width
    // - 43 just left of it.
    EXPECT_EQ(QColor(Page.pixel(Page.width() - 3, 3)).name(), QStringLiteral("#ff0000"));
    EXPECT_EQ(QColor(Page.pixel(Page.width() - 1, 1)).name(), QStringLiteral("#ffffff"));
    EXPECT_EQ(QColor(Page.pixel(Page.width() - 2 - 41, 10)).name(), QStringLiteral("#ffffff"));
}

TEST_F(PrintCanvasTest, ALongTextWrapsToTheIndentOnScreenOnly)
{
    // The preview is the main job and the text file its child, so one test can ask both for their
    // width.
    auto Job = PrintSystemCreate(QStringLiteral("Wrap"), QStringLiteral("SD"), QStringLiteral("Wrap"), false, 0, true);
    ASSERT_NE(Job, nullptr);
    const int Width = Job->GetPageWidthInChars();
    ASSERT_GT(Width, 40);
    const QString Long = QString(30, u'W');
    // Only ten columns are left at this position, far too few for thirty W's, so a wrap is due as
    // soon as an indent is set.
    int Position = Width - 10;
    Job->CheckForLineWrap(Position, Long);
    EXPECT_EQ(Position, Width - 10) << "no indent set: no wrap";
    // From here on CheckForLineWrap may change the position it is given: the text that does not
    // fit moves to column 5, while a short text at column 1 stays where it is.
    Job->SetIndentNewLine(5);
    Job->CheckForLineWrap(Position, Long);
    EXPECT_EQ(Position, 5);
    Position = 1;
    Job->CheckForLineWrap(Position, QStringLiteral("short"));
    EXPECT_EQ(Position, 1);
    EXPECT_GT(Job->PrinterGetTextWidth(Long), 20);
    EXPECT_EQ(Job->Child()->GetPageWidthInChars(), 0) << "text files have no columns to measure";
    Job->PrinterClose(true);
}

TEST_F(PrintCanvasTest, EveryPageEndsWithTheFooterAboveItsFoot)
{
    auto Job = PrintSystemCreate(QStringLiteral("Results"), QStringLiteral("Q"), QStringLiteral("Results"), false, 0, false,
                                 QStringLiteral("Clubfooter"));
    ASSERT_NE(Job, nullptr);
    PrintNumberedLines(*Job, 80, true);
    Job->PrinterClose(true);
    QList<double> Heights;
    const QList<TPdfWord> Words = PdfWords(Report("Results.pdf"), &Heights);
    // Exactly two pages are needed, because the list of footer pages at the end is compared with 1
    // and 2.
    ASSERT_EQ(Heights.size(), 2);
    QList<int> Pages;
    for (const TPdfWord& Word : Words)
        if (Word.Text == QStringLiteral("Clubfooter")) {
            Pages << Word.Page;
            // The top of the footer text must lie 65 points above the foot of the page, at the
            // same height on the full first page and the partly filled second one.
            EXPECT_NEAR(Word.YMin, PdfPageHeight - 65, 2.0);
        }
    EXPECT_EQ(Pages, (QList<int>{1, 2}));
}

TEST_F(PrintCanvasTest, DrawnLinesKeepTheirPlaceAndPen)
{
    auto Job = PrintSystemCreate(QStringLiteral("Lines"), QStringLiteral("SD"), QStringLiteral("Lines"), false, 0, true);
    ASSERT_NE(Job, nullptr);
    // A level line from (100, 300) to (300, 300), three dots wide, so it covers about rows 299 to
    // 301. The samples below take its middle, its lower edge, a row clear beneath it and a column
    // past its right end.
    Job->PrinterDrawLine(100, 300, 300, 300, 3, 0);
    Job->PrinterClose(true);
    EXPECT_FALSE(ReadFileBytes(Report("Lines.prn")).contains("300")) << "no canvas numbers in a text file";
    ASSERT_EQ(FPreviews.size(), 1);
    const QImage Page = FPreviews[0]->RenderPage(1);
    EXPECT_LT(qGray(Page.pixel(200, 300)), 64);
    EXPECT_LT(qGray(Page.pixel(200, 301)), 64) << "three dots wide";
    EXPECT_GT(qGray(Page.pixel(200, 305)), 200);
    EXPECT_GT(qGray(Page.pixel(320, 300)), 200);
}

TEST_F(PrintCanvasTest, PreviewPagesTurnAndKeepTheirSize)
{
    auto Job = PrintSystemCreate(QStringLiteral("Results"), QStringLiteral("S"), QStringLiteral("Results"), false);
    ASSERT_NE(Job, nullptr);
    PrintNumberedLines(*Job, 80, true);
    Job->PrinterClose(true);
    ASSERT_EQ(FPreviews.size(), 1);
    ASSERT_EQ(FPreviews[0]->PageCount(), 2);
    // The guarded pointer turns null when the form is deleted, which is how the last check sees
    // that closing has freed it.
    QPointer<TPrintPreviewForm> Form = ShowPrintPreview(FPreviews[0], Job->PageHeading());
    ASSERT_TRUE(Form);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Tarvex - Results (Preview)"));
    const QSize Full = Form->PictureSize();
    Form->PreviousButtonClick();
    EXPECT_EQ(Form->PreviewPageNo(), 1) << "Previous on page 1 stays";
    Form->ReduceFontButtonClick();
    const QSize Reduced = Form->PictureSize();
    EXPECT_LT(Reduced.height(), Full.height());
    Form->NextButtonClick();
    EXPECT_EQ(Form->PreviewPageNo(), 2);
    EXPECT_EQ(Form->PictureSize(), Reduced) << "Next keeps the reduced size";
    EXPECT_FALSE(Form->UsingLargeScreen());
    EXPECT_GE(FirstDarkColumn(Form->Picture(), 0, Form->Picture().height()), 0) << "page 2 has its lines";
    // Setting this variable to a file name saves a picture of the form. The size is changed only
    // here, after the size checks, and the short wait gives the window time to paint.
    if (const QString Grab = qEnvironmentVariable("TARVEX_GRAB_PRINT_PREVIEW"); !Grab.isEmpty()) {
        Form->IncreaseFontButtonClick();
        Form->resize(900, 700);
        QTest::qWait(300);
        EXPECT_TRUE(Form->grab().save(Grab));
    }
    // Next does not stop at the last page: the report has two, and the form moves on to an empty
    // page 3. Previous, in contrast, stays at page 1.
    Form->NextButtonClick();
    EXPECT_EQ(Form->PreviewPageNo(), 3);
    EXPECT_EQ(FirstDarkColumn(Form->Picture(), 0, Form->Picture().height()), -1) << "past the last page: an empty page";
    Form->CloseButtonClick();
    // Closing only schedules the deletion, and no event loop runs here to carry it out. Sending
    // the deferred delete events by hand makes it happen before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Form.isNull()) << "a closed preview frees itself";
}

}  // namespace
