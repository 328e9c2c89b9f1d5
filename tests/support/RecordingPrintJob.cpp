#include "support/RecordingPrintJob.h"

#include "kit/tvBoundaryRecorder.h"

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
