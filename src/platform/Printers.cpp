/*
 * Keeps one printer choice for the whole program and applies it to QPrinter objects.
 * PreparePrinter is the common step: the set-up dialog uses it to open on the present choice, and
 * PrinterPageSize to measure the page a job would get. Both seams are asked first, and the
 * system's list or dialogs are used only when nothing is set.
 */
#include "platform/Printers.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

TSeam<std::function<QStringList()>> PrinterNamesSource;
TSeam<TPrinterSetupDialogs> PrinterSetupDialogs;

namespace {
QMutex PrinterChoiceLock;
// The static is made on first use, whatever the order in which globals are initialised. Callers
// hold PrinterChoiceLock while they use the reference.
TPrinterChoice& PrinterChoiceKept()
{
    static TPrinterChoice Choice;
    return Choice;
}
}  // namespace

// Returns a copy, so the lock is not held while a caller works with it or a dialog is open.
TPrinterChoice PrinterChoice()
{
    QMutexLocker Lock(&PrinterChoiceLock);
    return PrinterChoiceKept();
}

void SetPrinterChoice(const TPrinterChoice& Choice)
{
    QMutexLocker Lock(&PrinterChoiceLock);
    PrinterChoiceKept() = Choice;
}

void PreparePrinter(QPrinter& Printer, const QString& Name)
{
    const TPrinterChoice Choice = PrinterChoice();
    const QString Target = Name.isEmpty() && Choice.Chosen ? Choice.PrinterName : Name;
    if (!Target.isEmpty())
        Printer.setPrinterName(Target);
    // Asking for the chosen printer by name also gets the chosen paper; another printer keeps its
    // own.
    if (Choice.Chosen && Choice.Layout.isValid() && Target == Choice.PrinterName)
        Printer.setPageLayout(Choice.Layout);
}

bool PrinterSetupDialog(QWidget* Parent)
{
    QPrinter Printer(QPrinter::HighResolution);
    PreparePrinter(Printer, QString());
    bool Accepted = false;
    if (const auto Dialogs = PrinterSetupDialogs.Get()) {
        Accepted = Dialogs(Printer);
    } else {
        QPrintDialog PrintDialog(&Printer, Parent);
        PrintDialog.setWindowTitle(QStringLiteral("Print Setup"));
        // Only the printer and its properties: the pages and copies are the report's.
        PrintDialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
        if (PrintDialog.exec() == QDialog::Accepted) {
            // Works on the same Printer, so it starts from the printer just picked.
            QPageSetupDialog PageDialog(&Printer, Parent);
            Accepted = PageDialog.exec() == QDialog::Accepted;
        }
    }
    // Cancelling either dialog leaves the earlier choice as it was.
    if (Accepted)
        SetPrinterChoice({true, Printer.printerName(), Printer.pageLayout()});
    return Accepted;
}

QStringList AvailablePrinterNames()
{
    if (const auto Source = PrinterNamesSource.Get())
        return Source();
    return QPrinterInfo::availablePrinterNames();
}

bool PrinterPageSize(const QString& Name, TPrinterPage& Page)
{
    QPrinter Printer(QPrinter::HighResolution);
    PreparePrinter(Printer, Name);
    // The full page, margins included: 8.5 inches at 600 dots per inch is 5100 dots wide.
    const QRect Full = Printer.pageLayout().fullRectPixels(Printer.resolution());
    if (Full.width() <= 0 || Full.height() <= 0 || Printer.resolution() <= 0)
        return false;
    Page = {Full.width(), Full.height(), Printer.resolution()};
    return true;
}
