#pragma once
// The destinations a report goes to beyond the default letters: the second printer, the copy
// for the local-network folder per report kind, the default letters kept from writing HTML into
// that folder, and the output tool button's picture.

#include "kit/tvSeam.h"

#include <QChar>
#include <QString>
#include <functional>
#include <optional>

// The letters the reports opened now go to: PrinterDestinationAll, or while a
// TScopedPrintDestinations lives the letters a dialog's own boxes chose for the print it runs.
QString PrinterDestinationsInForce();
// Main thread only: the reports print there, and the setting itself is never touched.
class TScopedPrintDestinations {
public:
    explicit TScopedPrintDestinations(const QString& Letters);
    ~TScopedPrintDestinations();
    TScopedPrintDestinations(const TScopedPrintDestinations&) = delete;
    TScopedPrintDestinations& operator=(const TScopedPrintDestinations&) = delete;

private:
    std::optional<QString> FPrevious;
};

// PrinterDestinationsInForce, with "2" when AddSecond and a second printer is named.
void GetPrinterDestinations(bool AddSecond, QString& Letters);
// Whether a report of Kind (C combined, Q qualifying, R after race, G grids, S summaries) also
// goes to the local-network folder: always ('A'), asked ('K') or never.
bool CheckHTMLviaLANOutput(QChar Kind);
// Takes "H" out of the default letters when HTML files would land in the local-network folder.
void CheckPrintDestination();
// The picture index of the output tool button for the default letters.
int OutputDestinationImageIndex(const QString& Letters);
// Redraws the output tool button's picture; set by the main window while it lives.
extern TSeam<std::function<void()>> OutputDestinationImageRefresh;
// Redraws the picture for the letters in force, when a main window shows it.
void RefreshOutputDestinationImage();
