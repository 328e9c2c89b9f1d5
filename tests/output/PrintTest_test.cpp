/*
 * Prints the printer test page through PrintTest() and checks what arrives at each kind of output.
 * Two tests put a recorder in place of the printer and read the print calls back; the others use
 * the real print system and look at the report folder, the text of a PDF, or the canvas handed to
 * the preview. The letters in LivePreferences->PrinterDestinationAll pick the output, so a test
 * that needs a certain one sets them before it calls PrintTest(). The page sets the global
 * PrinterTestDone, which the fixture clears after every test.
 */
#include "output/PrintTest.h"

#include "kit/tvBoundaryRecorder.h"
#include "model/Preferences.h"
#include "output/PrintCanvas.h"
#include "output/PrintJob.h"
#include "platform/Printers.h"
#include "support/PrintedItems.h"
#include "support/RecordingPrintJob.h"
#include "support/TestSupport.h"

#include "ReportFilesTest.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

class PrintTestTest : public TReportFilesTest {
protected:
    void TearDown() override
    {
        // The flag is global and outlives the fixture; left set, it would let a later test's check
        // of it pass without a page having been printed.
        PrinterTestDone = false;
        TReportFilesTest::TearDown();
    }
};

TEST_F(PrintTestTest, ThePageHoldsEveryTextInOrder)
{
    // The recorder has to be in place before PrintTest() runs, as the checks read only what it
    // caught.
    TRecordedCalls Recorded;
    PrintTest();
    EXPECT_TRUE(PrinterTestDone);
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")),
              QList<QStringList>({{"Test Printer", LivePreferences->PrinterDestinationAll, QString(), "False"}}));
    // Comparing the whole list also proves that the job was closed exactly once.
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrinterClose")), QList<QStringList>({{"True"}}));
    QStringList Texts;
    // Items with an empty text are dropped, so that positions in Texts count texts alone.
    for (const TItem& Item : PrintedItems(Recorded))
        if (!Item.Text.isEmpty())
            Texts << Item.Text;
    // The list ends with the first data label and its number as two entries, because the page
    // prints them as separate items. Blanks at the ends of the texts count in the comparison.
    const QStringList Opening = {"Start of Tarvex Printer Test",
                                 "This is the DEFAULT font used by Tarvex when printing. ",
                                 "ALL column spacing across the page is calculated using ",
                                 "THIS font size.",
                                 "If there is a problem fitting Printout onto the page, reduce this font.",
                                 "This should be at the left margin",
                                 "and at the right margin",
                                 "and the following should wrap and continue",
                                 "Data: ",
                                 "1"};
    EXPECT_EQ(Texts.mid(0, Opening.size()), Opening);
    const QStringList Closing = {"The next line contains samples of the different characters available, viz. normal, "
                                 "small, headings and highlights",
                                 "Normal ", "Small ", "Normal ", " Headings ", "Normal ", " Highlighed", " Normal ",
                                 "A divider line", "End of printer testing ..."};
    // Taken from the end, so the fifty data items in between need no listing.
    EXPECT_EQ(Texts.mid(Texts.size() - Closing.size()), Closing);
    EXPECT_EQ(Texts.count(QStringLiteral("Data: ")), 50);
}

TEST_F(PrintTestTest, TheDataItemsStepTenColumnsWithTheirNumbersTranslated)
{
    TRecordedCalls Recorded;
    PrintTest();
    const QList<QStringList> Calls = Recorded.Arguments(QStringLiteral("Print"));
    // The column expected for the next label: 1, 11, 21 and so on, up to 491 for the fiftieth.
    int Expected = 1;
    int Numbers = 0;
    for (int i = 0; i < Calls.size(); ++i) {
        if (Calls[i].value(2) != QStringLiteral("Data: "))
            continue;
        // A recording job wraps nothing, so the columns run on.
        EXPECT_EQ(Calls[i].value(0).toInt(), Expected);
        // The number is the call straight after its label. If the label were the last call,
        // value() would give an empty list and the text check below would fail instead of reading
        // past the end.
        const QStringList Number = Calls.value(i + 1);
        EXPECT_EQ(Number.value(0).toInt(), PRINT_CONTINUE);
        // The counter is raised before the comparison, so the first label expects "1".
        EXPECT_EQ(Number.value(2), QString::number(++Numbers));
        EXPECT_EQ(Number.value(4).toInt(), PRINT_TRANSLATE_NUMBER);
        Expected += 10;
    }
    // Without this count the loop would also pass if it had found no label at all.
    EXPECT_EQ(Numbers, 50);
    // The rule stands between the divider text and the last line; the right margin text is right-aligned.
    const QList<TItem> Items = PrintedItems(Recorded);
    // Gives the index of the first item with exactly this text, or Items.size() if there is none;
    // value() then yields a default item instead of reading out of range.
    const auto At = [&Items](const QString& Text) {
        return int(std::find_if(Items.begin(), Items.end(), [&Text](const TItem& I) { return I.Text == Text; }) - Items.begin());
    };
    EXPECT_EQ(Items.value(At(QStringLiteral("and at the right margin"))).Position, PRINT_RIGHT);
    const int Rule = int(std::find_if(Items.begin(), Items.end(), [](const TItem& I) { return I.Position == PRINT_RULE; }) -
                         Items.begin());
    EXPECT_LT(At(QStringLiteral("A divider line")), Rule);
    // Rule + 1 asks for the very next item, where the check above only asks for the order.
    EXPECT_EQ(At(QStringLiteral("End of printer testing ...")), Rule + 1);
}

TEST_F(PrintTestTest, NoDestinationPrintsNothingButTheTestCounts)
{
    LivePreferences->PrinterDestinationAll = QStringLiteral("N");
    // The real print system is used so that the empty folder tells something about this
    // destination. A folder that was never made counts as empty too.
    TScopedRealPrintSystem Real;
    PrintTest();
    EXPECT_TRUE(PrinterTestDone);
    EXPECT_TRUE(QDir(MeetingReportsDirectory).isEmpty());
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

// The text and spreadsheet files of the page, line for line as the kept copies.
TEST_F(PrintTestTest, TheTextAndCsvFilesMatchTheKeptCopies)
{
    TScopedRealPrintSystem Real;
    // Two letters in one setting give two files from a single run, one .prn and one .csv.
    LivePreferences->PrinterDestinationAll = QStringLiteral("DC");
    PrintTest();
    // These must stop the test, since first() on an empty list is not allowed.
    ASSERT_EQ(ReportFiles(QStringLiteral("prn")).size(), 1);
    ASSERT_EQ(ReportFiles(QStringLiteral("csv")).size(), 1);
    const QStringList Text = ReadCrLfLines(ReportFile(ReportFiles(QStringLiteral("prn")).first()));
    const QStringList Csv = ReadCrLfLines(ReportFile(ReportFiles(QStringLiteral("csv")).first()));
    EXPECT_EQ(Text, ReadCrLfLines(QStringLiteral(TARVEX_TEST_FIXTURES "/reports/PrinterTest.prn"))) << Text.join('\n').toStdString();
    EXPECT_EQ(Csv, ReadCrLfLines(QStringLiteral(TARVEX_TEST_FIXTURES "/reports/PrinterTest.csv"))) << Csv.join('\n').toStdString();
    // Checks the last data item apart from the kept copy, so a copy renewed from a page cut short
    // would still be noticed.
    EXPECT_TRUE(Text.join(QLatin1Char('\n')).contains(QStringLiteral("Data: 50")));
}

// The page as PDF: one page holding every text and data item.
TEST_F(PrintTestTest, ThePdfPageHoldsEveryDataItem)
{
    TScopedRealPrintSystem Real;
    LivePreferences->PrinterDestinationAll = QStringLiteral("Q");
    PrintTest();
    const QStringList Pdfs = ReportFiles(QStringLiteral("pdf"));
    ASSERT_EQ(Pdfs.size(), 1);
    QProcess ToText;
    ToText.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), ReportFile(Pdfs.first()), QStringLiteral("-")});
    // waitForFinished() also returns false when the program could not be started, so a machine
    // without pdftotext skips the test.
    if (!ToText.waitForFinished(30000) || ToText.exitCode() != 0)
        GTEST_SKIP() << "pdftotext did not run";
    const QString Text = QString::fromUtf8(ToText.readAllStandardOutput());
    // pdftotext ends every page with a form feed, so one form feed means one page.
    EXPECT_EQ(Text.count(QLatin1Char('\f')), 1);
    for (const char* Line : {"Start of Tarvex Printer Test", "and at the right margin", "A divider line",
                             "End of printer testing ..."})
        EXPECT_TRUE(Text.contains(QLatin1String(Line))) << Line;
    // The word boundary keeps "Data: 1" from being found in "Data: 10".
    for (int i = 1; i <= 50; ++i)
        EXPECT_TRUE(Text.contains(QRegularExpression(QStringLiteral("Data: %1\\b").arg(i)))) << i;
}

// On the preview the data items that pass the right margin go on, on a new line, at the column
// of the fifth item.
TEST_F(PrintTestTest, OnThePreviewTheDataItemsWrapAtTheFifthItemsColumn)
{
    TScopedRealPrintSystem Real;
    std::shared_ptr<TPrintCanvas> Shown;
    // Keeps the canvas instead of opening a window; the shared pointer holds it after the job is
    // gone.
    const TScopedSeam Preview(PrintPreviewOpener, std::function<void(std::shared_ptr<TPrintCanvas>, const QString&)>(
                                                      [&](std::shared_ptr<TPrintCanvas> Canvas, const QString&) { Shown = Canvas; }));
    // The preview lays its page out for the default printer; no printer is needed to draw it.
    const TScopedSeam<std::function<QStringList()>> Printers(PrinterNamesSource, [] { return QStringList{QStringLiteral("Office")}; });
    LivePreferences->PrinterDestinationAll = QStringLiteral("S");
    PrintTest();
    ASSERT_NE(Shown, nullptr);
    QList<int> Columns;
    int WrapLines = 0;
    bool InData = false;
    // A stored item is one string: its font letter, its position and its text, joined by the
    // separator.
    for (const QString& Item : Shown->Data()) {
        const QStringList Parts = Item.split(PrintItemSeparator);
        const int Position = Parts.value(1).toInt();
        if (Parts.value(2) == QStringLiteral("Data: ")) {
            InData = true;
            Columns << Position;
        } else if (InData && Position == PRINT_NEW_LINE && Columns.size() < 50) {
            // Only line ends after the first label and before the fiftieth are counted, so those
            // of the text around the data do not add to the wraps.
            ++WrapLines;
        }
    }
    ASSERT_EQ(Columns.size(), 50);
    // With no wrap at all the last check would hold as 1 == 0 + 1 and prove nothing.
    ASSERT_GT(WrapLines, 0) << "fifty items ten columns apart pass the margin";
    EXPECT_EQ(Columns.mid(0, 5), QList<int>({1, 11, 21, 31, 41}));
    // After each wrap the next item starts at the fifth item's column again.
    EXPECT_EQ(Columns.count(41), WrapLines + 1);
    // Saves the page as a picture for looking at when the variable names a file; no check depends
    // on it.
    if (const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_PRINTER_TEST_PREVIEW"); !GrabFile.isEmpty())
        Shown->RenderPage(1).save(GrabFile);
}

}  // namespace
