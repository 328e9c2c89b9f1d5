#pragma once
// The printers of the system, by name, as the print dialogs and the print jobs know them.

#include "kit/tvSeam.h"

#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <functional>

class QPrinter;
class QWidget;

// Names the printers instead of the system while set (tests give their own list).
extern TSeam<std::function<QStringList()>> PrinterNamesSource;
QStringList AvailablePrinterNames();

// A printer's page in its dots, and its dots per inch.
struct TPrinterPage {
    int Width = 0;
    int Height = 0;
    int DotsPerInch = 0;
};
// The page of the printer Name (the default printer when empty); false when it has none.
bool PrinterPageSize(const QString& Name, TPrinterPage& Page);

// The printer and paper chosen with "Print Setup...", kept for the rest of the run as the
// system's printer set-up keeps them: every print job on paper and every page laid out for paper
// uses them. Not chosen: the system's default printer with its own paper.
struct TPrinterChoice {
    bool Chosen = false;
    QString PrinterName;
    QPageLayout Layout;
};
TPrinterChoice PrinterChoice();
void SetPrinterChoice(const TPrinterChoice& Choice);
// Readies Printer for a job on the printer Name, or on the chosen (else the default) printer
// when Name is empty; the chosen paper goes with the chosen printer.
void PreparePrinter(QPrinter& Printer, const QString& Name);

// The printer dialog, then the page dialog, on Printer; false when either was cancelled. Tests
// answer them through PrinterSetupDialogs instead of the real dialogs.
using TPrinterSetupDialogs = std::function<bool(QPrinter& Printer)>;
extern TSeam<TPrinterSetupDialogs> PrinterSetupDialogs;
// "Print Setup...": the dialogs open on the present choice; OK on both keeps the new one.
bool PrinterSetupDialog(QWidget* Parent);
