#pragma once
// The destinations a report goes to beyond the default letters: the second printer, the copy
// for the local-network folder per report kind, the default letters kept from writing HTML into
// that folder, and the output tool button's picture.

#include "kit/tvSeam.h"

#include <QChar>
#include <QString>
#include <functional>

// PrinterDestinationAll, with "2" when AddSecond and a second printer is named.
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
