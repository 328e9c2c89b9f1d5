/*
 * Replaces printing with recording, or lets reports be written as real PDF files for a scope. Jobs
 * opened through RecordingPrintJobOpener turn each call into a boundary record, which
 * RecordedPrintLines later folds into readable lines. TScopedPdfReports works the other way: it
 * changes global print settings, the reports folder and the live destination, and puts them back
 * when it ends.
 */
#include "support/RecordingPrintJob.h"

#include "kit/tvBoundaryRecorder.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "platform/Graphics.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

bool TRecordingPrintJob::Print(int pvPosition, QChar pvFont, const QString& pvOutput, bool pvDoNotPassToFiles,
                               uint16_t pvTranslationOption)
{
    RecordBoundaryCall(QStringLiteral("Print"), pvPosition, pvFont, pvOutput, pvDoNotPassToFiles, pvTranslationOption);
    return true;
}

bool TRecordingPrintJob::PrintMarkup(int pvPosition, QChar pvFont, const QString& pvOutput, bool pvDoNotPassToFiles,
                                     uint16_t pvTranslationOption)
{
    RecordBoundaryCall(QStringLiteral("PrintMarkup"), pvPosition, pvFont, pvOutput, pvDoNotPassToFiles,
                       pvTranslationOption);
    return true;
}

void TRecordingPrintJob::PrinterClose(bool pvShowOutput) { RecordBoundaryCall(QStringLiteral("PrinterClose"), pvShowOutput); }

TPrintJobOpener RecordingPrintJobOpener()
{
    return [](const TPrintJobRequest& Request) -> std::unique_ptr<TPrintSystem> {
        RecordBoundaryCall(QStringLiteral("PrintSystemCreate"), Request.Title, Request.Destinations, Request.FileName,
                           Request.WantLAN);
        return std::make_unique<TRecordingPrintJob>();
    };
}

QStringList RecordedPrintLines(const TRecordedCalls& Recorded)
{
    // Starts with one empty line for items printed before the first line end, so the result is
    // never empty, even without calls.
    QStringList Lines{QString()};
    for (const QStringList& Call : Recorded.Arguments(QStringLiteral("Print"))) {
        const int Column = Call[0].toInt();
        // The text given with a line end opens the new line without a column. Items at columns 10
        // and 40 then add "10:abc 40:def".
        if (Column == PRINT_NEW_LINE) {
            Lines << Call[2];
            continue;
        }
        if (Column == PRINT_PAGE_BREAK_HINT)
            continue;
        const QString Item = Column > PRINT_NEW_LINE ? QStringLiteral("#") + Call[0] : Call[0] + QLatin1Char(':') + Call[2];
        Lines.last() += (Lines.last().isEmpty() ? QString() : QStringLiteral(" ")) + Item;
    }
    return Lines;
}

TScopedPdfReports::TScopedPdfReports(const QString& Folder)
    : FViewer(PdfViewerOpener, TPdfViewerOpener([](const QString&) { return true; })), FOldPrint(PrintSettingsSnapshot()),
      FOldReports(MeetingReportsDirectory), FOldDestination(LivePreferences->PrinterDestinationAll), FFolder(Folder)
{
    TPrintSettings Print = FOldPrint;
    CopyFontProperties(LivePreferences->PrinterFontDefault, Print.FontDefault);
    CopyFontProperties(LivePreferences->PrinterFontHeading, Print.FontHeading);
    SetPrintSettings(Print);
    MeetingReportsDirectory = Folder;
    QDir().mkpath(Folder);
    LivePreferences->PrinterDestinationAll = QStringLiteral("Q");
}

TScopedPdfReports::~TScopedPdfReports()
{
    // The live preferences may already be gone when the scope ends; the other two values do not
    // depend on them.
    if (LivePreferences != nullptr)
        LivePreferences->PrinterDestinationAll = FOldDestination;
    MeetingReportsDirectory = FOldReports;
    SetPrintSettings(FOldPrint);
}

QString TScopedPdfReports::WrittenPdf() const
{
    const QStringList Files = QDir(FFolder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    // A failed expectation does not stop the test, so callers can receive the empty path.
    EXPECT_EQ(Files.size(), 1) << Files.join(QLatin1Char(' ')).toStdString();
    if (Files.size() != 1)
        return QString();
    const QString Pdf = QDir(FFolder).filePath(Files.first());
    if (const QByteArray Shot = qgetenv("TARVEX_SCREENSHOT"); !Shot.isEmpty())
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), Pdf,
                                                       QString::fromLocal8Bit(Shot)});
    return Pdf;
}
