#include "output/PrintJob.h"

#include "kit/tvBoundaryRecorder.h"

#include <algorithm>

void TPrintJob::Print(int Column, const QString& Text, QChar Font, int Translation)
{
    RecordBoundaryCall(QStringLiteral("Print"), Column, Text, Font, Translation);
}

void TPrintJob::PrinterClose(bool Done) { RecordBoundaryCall(QStringLiteral("PrinterClose"), Done); }

int GetMaximumPrintedSize(const QStringList& Texts, QChar Font)
{
    RecordBoundaryCall(QStringLiteral("GetMaximumPrintedSize"), Texts.join(QLatin1Char('|')), Font);
    // One column a character until the print system measures the font.
    int Widest = 0;
    for (const QString& Text : Texts)
        Widest = std::max(Widest, int(Text.size()));
    return Widest;
}

std::unique_ptr<TPrintJob> PrintSystemCreate(const QString& Title, int Destinations)
{
    RecordBoundaryCall(QStringLiteral("PrintSystemCreate"), Title, Destinations);
    return std::make_unique<TPrintJob>();
}

std::unique_ptr<TPrintJob> PrintSystemCreate(const QString& Title, const QString& Destinations, const QString& OutputFile,
                                             bool LocalNetworkCopy)
{
    RecordBoundaryCall(QStringLiteral("PrintSystemCreate"), Title, Destinations, OutputFile, LocalNetworkCopy);
    return std::make_unique<TPrintJob>();
}

bool CheckHTMLviaLANOutput(QChar ReportKind)
{
    RecordBoundaryCall(QStringLiteral("CheckHTMLviaLANOutput"), ReportKind);
    return false;
}

void PrintGrid(int RaceRow, int Round, TPrintJob& Job, bool FrequencyText, bool NoClashCheck)
{
    (void)Job;
    RecordBoundaryCall(QStringLiteral("PrintGrid"), RaceRow, Round, FrequencyText, NoClashCheck);
}
