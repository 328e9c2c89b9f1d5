#pragma once
// The printers of the system, by name, as the print dialogs and the print jobs know them.

#include "kit/tvSeam.h"

#include <QStringList>
#include <functional>

// Names the printers instead of the system while set (tests give their own list).
extern TSeam<std::function<QStringList()>> PrinterNamesSource;
QStringList AvailablePrinterNames();
