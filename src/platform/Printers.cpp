#include "platform/Printers.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

TSeam<std::function<QStringList()>> PrinterNamesSource;

QStringList AvailablePrinterNames()
{
    if (const auto Source = PrinterNamesSource.Get())
        return Source();
    return QPrinterInfo::availablePrinterNames();
}

bool PrinterPageSize(const QString& Name, TPrinterPage& Page)
{
    QPrinter Printer(QPrinter::HighResolution);
    if (!Name.isEmpty())
        Printer.setPrinterName(Name);
    const QRect Full = Printer.pageLayout().fullRectPixels(Printer.resolution());
    if (Full.width() <= 0 || Full.height() <= 0 || Printer.resolution() <= 0)
        return false;
    Page = {Full.width(), Full.height(), Printer.resolution()};
    return true;
}
