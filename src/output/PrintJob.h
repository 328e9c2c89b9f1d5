#pragma once
// A print job of the print system: items placed at a column (or at one of the special
// positions below) in a font letter, closed when done.

#include <QChar>
#include <QString>
#include <QStringList>
#include <memory>

// Special positions of an item: at the current position, the end of the line, and the hint
// that a page may break here.
inline constexpr int PrintAtCurrentPosition = 998;
inline constexpr int PrintLineEnd = 999;
inline constexpr int PrintPageBreakHint = 1001;
// Every destination the settings name for a report.
inline constexpr int PrinterDestinationAll = 0;

class TPrintJob {
public:
    virtual ~TPrintJob() = default;
    // LEAST FORM: filled by the print system (src/output)
    virtual void Print(int Column, const QString& Text, QChar Font, int Translation);
    // LEAST FORM: filled by the print system (src/output)
    virtual void PrinterClose(bool Done);
};

// The width of the widest of Texts printed in Font, in the columns items are placed at.
// LEAST FORM: filled by the print system (src/output)
int GetMaximumPrintedSize(const QStringList& Texts, QChar Font);

// Opens a print job titled Title for Destinations; null when none opened.
// LEAST FORM: filled by the print system (src/output)
std::unique_ptr<TPrintJob> PrintSystemCreate(const QString& Title, int Destinations);

// Opens a print job titled Title to the destination letters Destinations, written to
// OutputFile (without its extension), with a copy in the local-network folder when
// LocalNetworkCopy; null when none opened.
// LEAST FORM: filled by the print system (src/output)
std::unique_ptr<TPrintJob> PrintSystemCreate(const QString& Title, const QString& Destinations, const QString& OutputFile,
                                             bool LocalNetworkCopy);
// Whether reports of kind ReportKind ('G' grids) also go to the local-network folder.
// LEAST FORM: filled by the print system (src/output)
bool CheckHTMLviaLANOutput(QChar ReportKind);
// Prints the grid listing of race row RaceRow for Round into Job; NoClashCheck leaves out the
// frequency clash check.
// LEAST FORM: filled by the print system (src/output)
void PrintGrid(int RaceRow, int Round, TPrintJob& Job, bool FrequencyText, bool NoClashCheck);
