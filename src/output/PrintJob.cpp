#include "output/PrintJob.h"

#include "kit/tvBoundaryRecorder.h"

void TPrintJob::Print(int Column, const QString& Text, QChar Font, int Translation)
{
    RecordBoundaryCall(QStringLiteral("Print"), Column, Text, Font, Translation);
}

void TPrintJob::PrinterClose(bool Done) { RecordBoundaryCall(QStringLiteral("PrinterClose"), Done); }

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
