#include "output/SummaryPrint.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvDialogs.h"
#include "meeting/MeetingResultsServices.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "output/PrintJob.h"
#include "output/PrintSettings.h"
#include "support/PrintedItems.h"
#include "support/RecordingPrintJob.h"
#include "support/TestSupport.h"

#include "ReportFilesTest.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <optional>

namespace {

const QString SummaryQuestion = QStringLiteral("Unable to find Summary Report\rCreate new file?");
const QString PresentationQuestion = QStringLiteral("Unable to find Presentation Report\rCreate new file?");

// A meeting folder holding the kept summary and presentation files.
class SummaryPrintTest : public TReportFilesTest {
protected:
    void SetUp() override
    {
        TReportFilesTest::SetUp();
        FServices.emplace(OutputServices, MeetingLayerOutputServices());
        SaveDirectory = Path(QStringLiteral("meeting"));
        QDir().mkpath(SaveDirectory);
        for (const QString& Name : {SummaryFull, SummaryPres})
            ASSERT_TRUE(QFile::copy(Fixture(QString(Name).remove(QLatin1Char(' '))), MeetingFile(Name)));
    }
    void TearDown() override
    {
        FServices.reset();
        TReportFilesTest::TearDown();
    }
    static QString Fixture(const QString& Name) { return QStringLiteral(TARVEX_TEST_FIXTURES "/reports/") + Name; }
    static QString MeetingFile(const QString& Name) { return QDir(SaveDirectory).filePath(Name); }

    // The items printed as "position font text", commands by their number.
    static QStringList ItemTexts(const TRecordedCalls& Recorded)
    {
        QStringList Texts;
        for (const TItem& Item : PrintedItems(Recorded))
            Texts << QStringLiteral("%1 %2 %3").arg(Item.Position).arg(Item.Font.trimmed(), Item.Text);
        return Texts;
    }
    // The columns of the texts printed between the row mark that starts a row holding Text and
    // the next row mark.
    static QList<int> RowColumns(const TRecordedCalls& Recorded, const QString& Text, QString* RowFont = nullptr)
    {
        const QList<TItem> Items = PrintedItems(Recorded);
        int Row = -1;
        for (int i = 0; i < Items.size(); ++i) {
            if (Items[i].Position == PRINT_TABLE_ROW)
                Row = i;
            else if (Items[i].Text == Text && Row >= 0)
                break;
        }
        QList<int> Columns;
        if (Row < 0)
            return Columns;
        if (RowFont != nullptr)
            *RowFont = Items[Row].Font;
        const QList<int> RowEnds = {PRINT_TABLE_ROW, PRINT_TABLE_ROW_SPAN, PRINT_TABLE_END};
        for (int i = Row + 1; i < Items.size() && !RowEnds.contains(Items[i].Position); ++i)
            if (Items[i].Position < PRINT_CONTINUE)
                Columns << Items[i].Position;
        return Columns;
    }

private:
    std::optional<TScopedSeam<TOutputServices>> FServices;
};

TEST_F(SummaryPrintTest, TheSummaryPrintsItsTwoSectionsAsTables)
{
    TRecordedCalls Recorded;
    PrintMeetingSummary();
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")),
              QList<QStringList>({{"Meet Summary", LivePreferences->PrinterDestinationAll, "Print Meet Report", "False"}}));
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrinterClose")), QList<QStringList>({{"True"}}));
    const QStringList Texts = ItemTexts(Recorded);
    // The heading block and the run's notes are not printed; nor are the notes and the total.
    for (const char* Left : {"Directory", "Entries created", "Summary file created", "TOTAL", "**", "##_##", "Event Summary"})
        EXPECT_TRUE(Texts.filter(QLatin1String(Left)).isEmpty()) << Left;
    const int Fastest = int(Texts.indexOf(QStringLiteral("2 H Fastest Times of Day")));
    const int Results = int(Texts.indexOf(QStringLiteral("2 H Results of All Rounds")));
    ASSERT_GE(Fastest, 0);
    ASSERT_GT(Results, Fastest);
    EXPECT_EQ(Texts.value(Fastest - 1), QStringLiteral("999  "));
    EXPECT_EQ(Texts.value(Fastest + 1), QStringLiteral("1014  "));
    // The fastest-times table ends before the results heading's line.
    EXPECT_EQ(Texts.mid(Results - 2, 2), QStringList({QStringLiteral("1015  "), QStringLiteral("999 D ")}));
    EXPECT_EQ(Texts.value(Results + 1), QStringLiteral("1014  "));
    EXPECT_EQ(Texts.last(), QStringLiteral("1015  "));
    // An end of section closes the rows with a span and a place to break the page.
    EXPECT_EQ(Texts.count(QStringLiteral("1022 I ")), 3);
}

TEST_F(SummaryPrintTest, FieldsStandAtTheirSectionsColumnsInTheirFonts)
{
    TRecordedCalls Recorded;
    PrintMeetingSummary();
    struct TCase {
        QString Text;
        QList<int> Columns;
        QString Font;
    };
    const TCase Cases[] = {
        // The class line under a title and the field names are highlighted, the drivers' rows plain.
        // A class line ends in a comma: an empty second field.
        {"Buggy", {2, 23}, "I"},
        {"Fastest Lap", {2, 23, 37}, "I"},
        {"Bob Ray", {2, 23, 37}, "D"},
        {"Rnd 2", {2, 6, 22, 28, 34, 54, 74}, "I"},
        {"2nd", {2, 6, 22, 28, 34, 54, 74}, "D"},
    };
    for (const TCase& Case : Cases) {
        QString Font;
        EXPECT_EQ(RowColumns(Recorded, Case.Text, &Font), Case.Columns) << Case.Text.toStdString();
        EXPECT_EQ(Font, Case.Font) << Case.Text.toStdString();
    }
}

TEST_F(SummaryPrintTest, ThePresentationPutsItsFieldsAtTheSetColumns)
{
    TPreferences& P = *LivePreferences;
    P.PrintPresentationCol1 = 3;
    P.PrintPresentationCol2 = 9;
    P.PrintPresentationCol3 = 30;
    P.PrintPresentationCol4 = 34;
    P.PrintPresentationCol5 = 52;
    P.PrintPresentationCol6 = 58;
    TRecordedCalls Recorded;
    PrintPresentation();
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")),
              QList<QStringList>({{"Presentation Report", P.PrinterDestinationAll, "Print Presentation Report", "False"}}));
    // The seventh field of a row goes to the first column.
    EXPECT_EQ(RowColumns(Recorded, QStringLiteral("Ann Lee")), QList<int>({3, 9, 30, 34, 52, 58, 1}));
    EXPECT_EQ(RowColumns(Recorded, QStringLiteral("Bob Ray")), QList<int>({3, 9, 30, 34}));
    const QStringList Texts = ItemTexts(Recorded);
    // The key to the marks stands on lines of its own before the table.
    const int Key = int(Texts.indexOf(QStringLiteral("1 S Abbreviation used below:-")));
    ASSERT_GE(Key, 0);
    EXPECT_EQ(Texts.mid(Key + 1, 5), QStringList({"999  ", "1 S    TQ =Top Qualifier (in class)", "999  ",
                                                  "1 S    FTD=Fastest Time of Day (in class)", "1014  "}));
    EXPECT_TRUE(Texts.filter(QStringLiteral("Summer Club Meeting")).isEmpty());
    // The class line after the key's table start is a heading row; the drivers' rows plain.
    QString Font;
    RowColumns(Recorded, QStringLiteral("Buggy"), &Font);
    EXPECT_EQ(Font, QStringLiteral("H"));
    RowColumns(Recorded, QStringLiteral("Bob Ray"), &Font);
    EXPECT_EQ(Font, QStringLiteral("S"));
    RowColumns(Recorded, QStringLiteral("Truggy"), &Font);
    EXPECT_EQ(Font, QStringLiteral("H"));
    EXPECT_EQ(Texts.last(), QStringLiteral("1015  "));
}

TEST_F(SummaryPrintTest, ModeWOnlyListsTheTitlesAndOpensNoJob)
{
    QStringList List;
    TRecordedCalls Recorded;
    PrintMeetingSummary(&List, QLatin1Char('W'));
    PrintPresentation(&List, QLatin1Char('W'));
    EXPECT_EQ(List, QStringList({"Print Meet Report", "Print Presentation Report"}));
    EXPECT_EQ(Recorded.Count(QStringLiteral("PrintSystemCreate")), 0);
}

TEST_F(SummaryPrintTest, AnotherModeLetterPrintsWithoutShowing)
{
    QStringList List;
    TRecordedCalls Recorded;
    PrintMeetingSummary(&List, QLatin1Char('P'));
    // Without a list 'W' prints like any other letter.
    PrintPresentation(nullptr, QLatin1Char('W'));
    EXPECT_TRUE(List.isEmpty());
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrinterClose")), QList<QStringList>({{"False"}, {"False"}}));
}

TEST_F(SummaryPrintTest, AMissingFileAnsweredNoPrintsNothing)
{
    QFile::remove(MeetingFile(SummaryFull));
    QFile::remove(MeetingFile(SummaryPres));
    Dialogs.SetDefaultAnswer(TDialogAnswer::No());
    TRecordedCalls Recorded;
    PrintMeetingSummary();
    PrintPresentation();
    EXPECT_EQ(Dialogs.Texts(), QStringList({SummaryQuestion, PresentationQuestion}));
    for (const TDialogRequest& Request : Dialogs.Requests())
        EXPECT_EQ(Request.Caption, QStringLiteral("Create new file"));
    EXPECT_EQ(Recorded.Count(QStringLiteral("PrintSystemCreate")), 0);
    EXPECT_FALSE(QFile::exists(MeetingFile(SummaryFull)));
}

TEST_F(SummaryPrintTest, AMissingFileAnsweredYesIsWrittenAndPrinted)
{
    struct TCase {
        QString File;
        std::function<void()> Print;
        QString Title;
    };
    const TCase Cases[] = {{SummaryFull, [] { PrintMeetingSummary(); }, "Meet Summary"},
                           {SummaryPres, [] { PrintPresentation(); }, "Presentation Report"}};
    // The summary command needs a meeting set up.
    RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
    MeetingDataLoaded = true;
    for (const TCase& Case : Cases) {
        QFile::remove(MeetingFile(Case.File));
        Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
        TRecordedCalls Recorded;
        Case.Print();
        // The summary run of an empty meeting writes its file; that file is what prints.
        EXPECT_TRUE(QFile::exists(MeetingFile(Case.File))) << Case.File.toStdString() << Dialogs.Texts().join('|').toStdString();
        EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")).value(0).value(0), Case.Title);
    }
}

TEST_F(SummaryPrintTest, AnUnreadableFileIsReportedAndNothingPrints)
{
    QFile::remove(MeetingFile(SummaryFull));
    QDir().mkpath(MeetingFile(SummaryFull));  // a folder where the file should be
    TRecordedCalls Recorded;
    PrintMeetingSummary();
    EXPECT_EQ(Recorded.Count(QStringLiteral("PrintSystemCreate")), 0);
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    EXPECT_EQ(Dialogs.Requests().first().Kind, TDialogKind::Error);
    EXPECT_TRUE(Dialogs.Texts().first().contains(QStringLiteral("Opening ") + MeetingFile(SummaryFull)))
        << Dialogs.Texts().first().toStdString();
}

TEST_F(SummaryPrintTest, TheLocalNetworkCopyFollowsItsSetting)
{
    TPreferences& P = *LivePreferences;
    P.HTMLviaLANUse = true;
    for (const char Setting : {'A', 'N'}) {
        P.HTMLSummary = QLatin1Char(Setting);
        TRecordedCalls Recorded;
        PrintMeetingSummary();
        PrintPresentation();
        const QString Want = Setting == 'A' ? QStringLiteral("True") : QStringLiteral("False");
        for (const QStringList& Job : Recorded.Arguments(QStringLiteral("PrintSystemCreate")))
            EXPECT_EQ(Job.value(3), Want) << Setting;
    }
}

TEST_F(SummaryPrintTest, NoDestinationPrintsNothingAndSaysNothing)
{
    TScopedRealPrintSystem Real;
    LivePreferences->PrinterDestinationAll = QStringLiteral("N");
    PrintMeetingSummary();
    PrintPresentation();
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
    EXPECT_TRUE(QDir(MeetingReportsDirectory).isEmpty());
}

// The files of the printouts, line for line as the kept copies.
TEST_F(SummaryPrintTest, TheWrittenFilesMatchTheKeptCopies)
{
    TScopedRealPrintSystem Real;
    LivePreferences->PrinterDestinationAll = QStringLiteral("C");
    PrintMeetingSummary();
    LivePreferences->PrinterDestinationAll = QStringLiteral("D");
    PrintPresentation();
    ASSERT_EQ(ReportFiles(QStringLiteral("csv")), QStringList{QStringLiteral("Print_Meet_Report.csv")});
    ASSERT_EQ(ReportFiles(QStringLiteral("prn")), QStringList{QStringLiteral("Print_Presentation_Report.prn")});
    const QStringList Csv = ReadCrLfLines(ReportFile(QStringLiteral("Print_Meet_Report.csv")));
    const QStringList Text = ReadCrLfLines(ReportFile(QStringLiteral("Print_Presentation_Report.prn")));
    EXPECT_EQ(Csv, ReadCrLfLines(Fixture(QStringLiteral("MeetingSummaryPrinted.csv")))) << Csv.join('\n').toStdString();
    EXPECT_EQ(Text, ReadCrLfLines(Fixture(QStringLiteral("PresentationPrinted.prn")))) << Text.join('\n').toStdString();
    EXPECT_TRUE(Csv.filter(QStringLiteral("TOTAL")).isEmpty());
}

// The summary as a PDF page: both section titles and the drivers' rows, the left-out lines not.
TEST_F(SummaryPrintTest, ThePdfHoldsBothSections)
{
    TScopedRealPrintSystem Real;
    LivePreferences->PrinterDestinationAll = QStringLiteral("Q");
    PrintMeetingSummary();
    const QStringList Pdfs = ReportFiles(QStringLiteral("pdf"));
    ASSERT_EQ(Pdfs, QStringList{QStringLiteral("Print_Meet_Report.pdf")});
    if (const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_SUMMARY_PDF"); !GrabFile.isEmpty())
        QFile::copy(ReportFile(Pdfs.first()), GrabFile);
    QProcess ToText;
    ToText.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), ReportFile(Pdfs.first()), QStringLiteral("-")});
    if (!ToText.waitForFinished(30000) || ToText.exitCode() != 0)
        GTEST_SKIP() << "pdftotext did not run";
    const QString Text = QString::fromUtf8(ToText.readAllStandardOutput());
    EXPECT_TRUE(Text.contains(QStringLiteral("Fastest Times of Day")));
    EXPECT_TRUE(Text.contains(QStringLiteral("Results of All Rounds")));
    EXPECT_TRUE(Text.contains(QRegularExpression(QStringLiteral("2nd +Bob Ray +J +11/5m 299.004s \\(2\\)"))))
        << Text.toStdString();
    EXPECT_FALSE(Text.contains(QStringLiteral("TOTAL")));
}

// A driver who did not start stands apart from his "DNS" on the page, though the columns are
// measured in the small font and the row prints in the larger one.
TEST_F(SummaryPrintTest, DNSAndTheDriversNameStandApartOnThePage)
{
    QStringList Lines = ReadCrLfLines(MeetingFile(SummaryFull));
    const int Row = int(Lines.indexOf(QStringLiteral("** Bob Ray disqualified from Rnd 3")));
    ASSERT_GT(Row, 0);
    Lines.insert(Row, QStringLiteral("DNS  ,\"My Driver 1\",,\" \",DNS,DNS,DNS"));
    WriteCrLfLines(MeetingFile(SummaryFull), Lines);
    TScopedRealPrintSystem Real;
    // A large default font beside the usual small one.
    const TPrintSettings Before = PrintSettingsSnapshot();
    TPrintSettings Large = Before;
    Large.FontDefault.Size = 16;
    SetPrintSettings(Large);
    LivePreferences->PrinterDestinationAll = QStringLiteral("Q");
    PrintMeetingSummary();
    SetPrintSettings(Before);
    const QStringList Pdfs = ReportFiles(QStringLiteral("pdf"));
    ASSERT_EQ(Pdfs.size(), 1);
    // The words with their boxes on the page.
    if (!PdfReaderInstalled())
        GTEST_SKIP() << "pdftotext is not installed";
    const QList<TPdfWord> Words = PdfWords(ReportFile(Pdfs.first()));
    const TPdfWord Name = PdfWordNamed(Words, QStringLiteral("My"));
    ASSERT_FALSE(Name.Text.isEmpty());
    std::optional<TPdfWord> Dns;
    for (const TPdfWord& W : Words)
        if (W.Text == QStringLiteral("DNS") && std::abs(W.YMin - Name.YMin) < 2 && (!Dns || W.XMin < Dns->XMin))
            Dns = W;
    ASSERT_TRUE(Dns.has_value());
    EXPECT_LT(Dns->XMax + 2, Name.XMin) << "DNS ends at " << Dns->XMax << ", the name starts at " << Name.XMin;
    // The other rows keep their columns: the names stand one under the other.
    EXPECT_DOUBLE_EQ(PdfWordNamed(Words, QStringLiteral("Ann")).XMin, PdfWordNamed(Words, QStringLiteral("Bob")).XMin);
}

}  // namespace
