#pragma once
// The printers of the system, by name, as the print dialogs and the print jobs know them.

#include "kit/tvSeam.h"

#include <QString>
#include <QStringList>
#include <functional>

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
