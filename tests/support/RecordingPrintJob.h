#pragma once
// A print job that records what a report prints instead of writing it anywhere: the opening
// ("PrintSystemCreate": title, letters, file name, local-network copy), every item ("Print" and
// "PrintMarkup": position, font letter, text, kept from files, translation) and the closing
// ("PrinterClose"), taken by a living TRecordedCalls. The test program opens every job this way
// unless a test puts the print system back in place (TScopedRealPrintSystem).

#include "output/PrintJob.h"
#include "output/PrintSettings.h"

#include <optional>

class TRecordingPrintJob : public TPrintSystem {
public:
    bool Print(int pvPosition, QChar pvFont, const QString& pvOutput, bool pvDoNotPassToFiles,
               uint16_t pvTranslationOption) override;
    bool PrintMarkup(int pvPosition, QChar pvFont, const QString& pvOutput, bool pvDoNotPassToFiles,
                     uint16_t pvTranslationOption) override;
    void PrinterClose(bool pvShowOutput) override;
};

TPrintJobOpener RecordingPrintJobOpener();

class TRecordedCalls;
// What the recorded jobs printed, line by line: "column:text" items joined by blanks, a line
// end starting the next line with its own text; other commands as "#position", page-break
// hints left out.
QStringList RecordedPrintLines(const TRecordedCalls& Recorded);

// The real print system for a scope.
class TScopedRealPrintSystem {
public:
    TScopedRealPrintSystem() : FSeam(PrintJobOpener, TPrintJobOpener()) {}

private:
    TScopedSeam<TPrintJobOpener> FSeam;
};

// Reports written for real as PDF files into Folder, drawn with the print fonts of the settings
// as the program applies them (the heading's is the larger), the viewer left shut; all put back
// at the end.
class TScopedPdfReports {
public:
    explicit TScopedPdfReports(const QString& Folder);
    ~TScopedPdfReports();
    // The one PDF written (empty, and a failure, when not exactly one); with TARVEX_SCREENSHOT
    // set, also its pages as PNG pictures under that name.
    QString WrittenPdf() const;

private:
    TScopedRealPrintSystem FReal;
    TScopedSeam<TPdfViewerOpener> FViewer;
    TPrintSettings FOldPrint;
    QString FOldReports;
    QString FOldDestination;
    QString FFolder;
};
