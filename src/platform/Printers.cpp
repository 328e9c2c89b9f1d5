#include "platform/Printers.h"

#include <QPrinterInfo>

TSeam<std::function<QStringList()>> PrinterNamesSource;

QStringList AvailablePrinterNames()
{
    if (const auto Source = PrinterNamesSource.Get())
        return Source();
    return QPrinterInfo::availablePrinterNames();
}
