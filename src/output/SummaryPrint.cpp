#include "output/SummaryPrint.h"


#include "kit/tvCommaText.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvTextFile.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "output/OutputDestination.h"
#include "output/OutputServices.h"
#include "output/PrintJob.h"

#include <QFile>
#include <array>
#include <optional>

namespace {

// The lines of the summary files before their own content: the heading block.
constexpr int HeadingLines = 5;
constexpr int SummaryIndent = 34;
constexpr int FirstFieldColumn = 2;
constexpr QChar SummaryLANKind = QLatin1Char('S');
const QString WrapSample = QStringLiteral("99/99m 12.345s (99)");
// How far each field of a row lies past the one before it; the last step repeats.
constexpr std::array<int, 5> FastestTimesSteps = {21, 14, 14, 14, 16};
constexpr std::array<int, 5> ResultsSteps = {4, 16, 6, 6, 20};
// Presentation fields past this many go to the first column.
constexpr int PresentationColumns = 6;

// The lines of a summary file; none when it could not be read, which has been reported.
std::optional<QStringList> ReadSummaryFile(const QString& Path)
{
    QStringList Lines;
    TTextFile File;
    try {
        File.OpenRead(Path, TFileKind::Summary);
        while (!File.Eof())
            Lines << File.ReadLine();
        File.Close();
    } catch (const EInOutError& Error) {
        CheckIOError(QStringLiteral("Opening ") + Path, 0, &Error);
        return std::nullopt;
    }
    return Lines;
}

// What the two printouts share before their lines are printed: the file found or written, read,
// and either listed ('W') or given a job. Empty Lines or no job: nothing more to do.
struct TSummarySource {
    QString FileName;      // in the meeting folder
    QString Question;
    QChar SummaryCommand;  // the summary run that writes the file
    QString ListTitle;
};

struct TSummaryStart {
    QStringList Lines;
    std::unique_ptr<TPrintSystem> Job;
};

std::optional<TSummaryStart> StartSummary(const TSummarySource& Source, const QString& Title, QStringList* List,
                                          TReportMode Mode)
{
    const QString Path = JoinPath(SaveDirectory, Source.FileName);
    if (!QFile::exists(Path)) {
        if (!PopupAskYesNo(QStringLiteral("Create new file"), Source.Question))
            return std::nullopt;
        OutputCall::RunSummaryCommand(Source.SummaryCommand);
    }
    std::optional<QStringList> Lines = ReadSummaryFile(Path);
    if (!Lines)
        return std::nullopt;
    if (List != nullptr && Mode == QLatin1Char('W')) {
        AddToPrintoutList(*List, Source.ListTitle);
        return std::nullopt;
    }
    TSummaryStart Start;
    Start.Job = PrintSystemCreate(Title, LivePreferences->PrinterDestinationAll, Source.ListTitle,
                                  CheckHTMLviaLANOutput(SummaryLANKind));
    if (!Start.Job)
        return std::nullopt;
    Start.Lines = std::move(*Lines);
    Start.Job->PrinterSetSpaceCharSize(QLatin1Char('S'));
    return Start;
}

void Command(TPrintSystem& Job, int Position, QChar Font = QLatin1Char(' '))
{
    Job.Print(Position, Font, QString(), false, 0);
}

void PrintSummaryRow(TPrintSystem& Job, const QString& Line, QChar Font, bool FastestTimes)
{
    const auto& Steps = FastestTimes ? FastestTimesSteps : ResultsSteps;
    Command(Job, PRINT_TABLE_ROW, Font);
    Command(Job, PRINT_NEW_LINE);
    int Position = FirstFieldColumn;
    // The columns are measured in font S but the row prints in its own font (a canvas takes no
    // font from the row mark, so each field names it): a field that runs past the next column
    // ("DNS  " before a name) pushes only the next field along.
    int PreviousEnd = 0;
    const QStringList Fields = CommaTextSplit(Line);
    for (int i = 0; i < Fields.size(); ++i) {
        if (i > 0)
            Position += Steps[size_t(std::min<int>(i - 1, int(Steps.size()) - 1))];
        int At = i > 0 && PreviousEnd >= Position ? PreviousEnd + 1 : Position;
        const int Before = At;
        Job.CheckForLineWrap(At, WrapSample);
        // A wrapped field moves the ones after it along with it.
        if (At != Before)
            Position = At;
        Job.Print(At, Font, Fields[i], false, 0);
        Command(Job, PRINT_TABLE_CELL);
        const int Width = Fields[i].isEmpty() ? 0 : Job.PrinterGetTextWidthIn(Font, Fields[i]);
        PreviousEnd = Width > 0 ? At + Width : 0;
    }
}

// A section head of the summary: its title on a line of its own, then a table of its rows.
void PrintSectionHead(TPrintSystem& Job, const QString& Title)
{
    Job.Print(FirstFieldColumn, QLatin1Char('H'), Title, false, 0);
    Command(Job, PRINT_TABLE_START);
}

}  // namespace

void PrintMeetingSummary(QStringList* List, TReportMode Mode)
{
    LogEnter(QStringLiteral("PrintMeetingSummary"));
    const TPreferences& P = *LivePreferences;
    const TSummarySource Source{SummaryFull, QStringLiteral("Unable to find Summary Report\rCreate new file?"),
                                QLatin1Char('F'), QStringLiteral("Print ") + P.DescriptionMeeting + QStringLiteral(" Report")};
    std::optional<TSummaryStart> Start = StartSummary(Source, P.DescriptionMeeting + QStringLiteral(" Summary"), List, Mode);
    if (!Start) {
        LogExit(QStringLiteral("PrintMeetingSummary"));
        return;
    }
    TPrintSystem& Job = *Start->Job;
    const QStringList& Lines = Start->Lines;
    Job.SetIndentNewLine(SummaryIndent);
    Job.Print(1, QLatin1Char('S'), QStringLiteral(" "), false, 0);
    // The heading block and the run's own notes down to the first section end are not printed.
    int n = HeadingLines;
    while (n < Lines.size() && !IsEndOfSection(Lines[n]))
        ++n;
    ++n;
    QChar Font = QLatin1Char('H');
    bool FastestTimes = false;
    for (; n < Lines.size(); ++n) {
        const QString& Line = Lines[n];
        if (Line.contains(QStringLiteral("\"Fastest Times of Day\""))) {
            FastestTimes = true;
            Command(Job, PRINT_NEW_LINE);
            PrintSectionHead(Job, QStringLiteral("Fastest Times of Day"));
            ++n;  // the line under the title is not printed
            Font = QLatin1Char('I');
        } else if (Line.contains(QStringLiteral("\"Results of All Rounds\""))) {
            if (FastestTimes)
                Command(Job, PRINT_TABLE_END);
            FastestTimes = false;
            Command(Job, PRINT_NEW_LINE, QLatin1Char('D'));
            PrintSectionHead(Job, QStringLiteral("Results of All Rounds"));
            ++n;
            Font = QLatin1Char('I');
        } else if (IsEndOfSection(Line)) {
            Command(Job, PRINT_TABLE_ROW_SPAN, QLatin1Char('I'));
            Command(Job, PRINT_PAGE_BREAK_HINT);
            Font = QLatin1Char('I');
        } else if (Line.startsWith(QStringLiteral("**")) || Line.startsWith(QStringLiteral("TOTAL"))) {
            continue;
        } else {
            if (Line.startsWith(QStringLiteral("Name,")) || Line.startsWith(QStringLiteral("Pos,")))
                Font = QLatin1Char('I');
            PrintSummaryRow(Job, Line, Font, FastestTimes);
            Font = QLatin1Char('D');
        }
    }
    Command(Job, PRINT_TABLE_END);
    Job.PrinterClose(Mode == QLatin1Char(' '));
    LogExit(QStringLiteral("PrintMeetingSummary"));
}

void PrintPresentation(QStringList* List, TReportMode Mode)
{
    LogEnter(QStringLiteral("PrintPresentation"));
    const TPreferences& P = *LivePreferences;
    const TSummarySource Source{SummaryPres, QStringLiteral("Unable to find Presentation Report\rCreate new file?"),
                                QLatin1Char('P'), QStringLiteral("Print Presentation Report")};
    std::optional<TSummaryStart> Start = StartSummary(Source, QStringLiteral("Presentation Report"), List, Mode);
    if (!Start) {
        LogExit(QStringLiteral("PrintPresentation"));
        return;
    }
    TPrintSystem& Job = *Start->Job;
    const QStringList& Lines = Start->Lines;
    const std::array<int, PresentationColumns> Columns = {P.PrintPresentationCol1, P.PrintPresentationCol2,
                                                          P.PrintPresentationCol3, P.PrintPresentationCol4,
                                                          P.PrintPresentationCol5, P.PrintPresentationCol6};
    Job.Print(1, QLatin1Char('S'), QStringLiteral(" "), false, 0);
    QChar Font = QLatin1Char('S');
    for (int n = HeadingLines; n < Lines.size(); ++n) {
        const QString& Line = Lines[n];
        if (Line == QStringLiteral("Abbreviation used below:-")) {
            // The key to the marks, as it stands, down to the empty line that ends it.
            for (; n < Lines.size() && !Lines[n].isEmpty(); ++n) {
                Command(Job, PRINT_NEW_LINE);
                Job.Print(1, Font, Lines[n], false, 0);
            }
            ++n;  // the line after the key is not printed
            Command(Job, PRINT_TABLE_START);
            Font = QLatin1Char('H');
        } else if (IsEndOfSection(Line)) {
            Command(Job, PRINT_TABLE_ROW_SPAN, Font);
            Command(Job, PRINT_PAGE_BREAK_HINT);
            Font = QLatin1Char('H');
        } else {
            Command(Job, PRINT_TABLE_ROW, Font);
            Command(Job, PRINT_NEW_LINE);
            const QStringList Fields = CommaTextSplit(Line);
            for (int i = 0; i < Fields.size(); ++i) {
                Job.Print(i < PresentationColumns ? Columns[size_t(i)] : 1, QLatin1Char(' '), Fields[i], false, 0);
                Command(Job, PRINT_TABLE_CELL, QLatin1Char('S'));
            }
            Font = QLatin1Char('S');
        }
    }
    Command(Job, PRINT_TABLE_END);
    Job.PrinterClose(Mode == QLatin1Char(' '));
    LogExit(QStringLiteral("PrintPresentation"));
}
