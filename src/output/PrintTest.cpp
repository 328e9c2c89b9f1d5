/*
 * Prints a fixed test page through a print job, showing the fonts, both margins, line wrapping and
 * a divider line. The page is built purely by the order of the calls: two helpers send texts and
 * line ends to the job, and each text either starts at a given column or continues after the one
 * before it. Closing the job comes last, once every item has been sent.
 */
#include "output/PrintTest.h"

#include "kit/tvLog.h"
#include "model/Preferences.h"
#include "output/PrintJob.h"

bool PrinterTestDone = false;

namespace {

constexpr int FirstColumn = 1;
constexpr int DataItems = 50;
constexpr int DataSpacing = 10;
// The data item from which a wrapped line goes on at that item's column.
constexpr int DataIndentItem = 5;

void NewLines(TPrintSystem& Job, int Count)
{
    // A Count of 3 after a text ends its line and leaves two blank ones.
    for (int i = 0; i < Count; ++i)
        Job.Print(PRINT_NEW_LINE, QLatin1Char(' '), QString(), false, 0);
}

void PrintTestText(TPrintSystem& Job, int Position, char Font, const QString& Output)
{
    Job.Print(Position, QLatin1Char(Font), Output, false, 0);
}

}  // namespace

void PrintTest()
{
    LogEnter(QStringLiteral("PrintTest"));
    PrinterTestDone = true;
    std::unique_ptr<TPrintSystem> Job =
        PrintSystemCreate(QStringLiteral("Test Printer"), LivePreferences->PrinterDestinationAll, QString(), false);
    // Without a job there is nothing to close but the log entry made above.
    if (!Job) {
        LogExit(QStringLiteral("PrintTest"));
        return;
    }
    TPrintSystem& J = *Job;
    PrintTestText(J, FirstColumn, 'D', QStringLiteral("Start of Tarvex Printer Test"));
    NewLines(J, 3);

    PrintTestText(J, FirstColumn, 'D', QStringLiteral("This is the DEFAULT font used by Tarvex when printing. "));
    PrintTestText(J, PRINT_CONTINUE, 'D', QStringLiteral("ALL column spacing across the page is calculated using "));
    NewLines(J, 1);
    PrintTestText(J, FirstColumn, 'D', QStringLiteral("THIS font size."));
    NewLines(J, 1);
    PrintTestText(J, FirstColumn, 'D', QStringLiteral("If there is a problem fitting Printout onto the page, reduce this font."));
    NewLines(J, 4);

    PrintTestText(J, FirstColumn, 'D', QStringLiteral("This should be at the left margin"));
    PrintTestText(J, PRINT_RIGHT, 'D', QStringLiteral("and at the right margin"));
    NewLines(J, 1);
    PrintTestText(J, FirstColumn, 'D', QString());
    NewLines(J, 1);
    PrintTestText(J, FirstColumn, 'D', QStringLiteral("and the following should wrap and continue"));
    NewLines(J, 2);

    int Position = FirstColumn;
    for (int i = 1; i <= DataItems; ++i) {
        // Set before this item is checked for wrapping, so that a wrap here or later finds the
        // indent in place. If nothing has moved Position before, item 5 stands at column 1 + 4 *
        // 10 = 41.
        if (i == DataIndentItem)
            J.SetIndentNewLine(Position);
        const QString Number = QString::number(i);
        // The label and the number are checked as one text although they are printed as two items,
        // so that the check covers the room for both: "Data: 12" takes 8 characters, the label
        // alone 6.
        J.CheckForLineWrap(Position, QStringLiteral("Data: ") + Number);
        PrintTestText(J, Position, 'D', QStringLiteral("Data: "));
        J.Print(PRINT_CONTINUE, QLatin1Char('D'), Number, false, PRINT_TRANSLATE_NUMBER);
        Position += DataSpacing;
    }
    NewLines(J, 3);

    PrintTestText(J, FirstColumn, 'D',
         QStringLiteral("The next line contains samples of the different characters available, viz. normal, small, "
                        "headings and highlights"));
    NewLines(J, 1);
    PrintTestText(J, FirstColumn, 'D', QStringLiteral("Normal "));
    PrintTestText(J, PRINT_CONTINUE, 'S', QStringLiteral("Small "));
    PrintTestText(J, PRINT_CONTINUE, 'D', QStringLiteral("Normal "));
    PrintTestText(J, PRINT_CONTINUE, 'H', QStringLiteral(" Headings "));
    PrintTestText(J, PRINT_CONTINUE, 'D', QStringLiteral("Normal "));
    PrintTestText(J, PRINT_CONTINUE, 'I', QStringLiteral(" Highlighed"));
    PrintTestText(J, PRINT_CONTINUE, 'D', QStringLiteral(" Normal "));
    NewLines(J, 3);

    PrintTestText(J, FirstColumn, 'D', QStringLiteral("A divider line"));
    NewLines(J, 1);
    J.Print(PRINT_RULE, QLatin1Char(' '), QString(), false, 0);
    PrintTestText(J, FirstColumn, 'D', QStringLiteral("End of printer testing ..."));
    J.PrinterClose(true);
    LogExit(QStringLiteral("PrintTest"));
}
