#pragma once
// The page of one practice car's lap times for the local-network folder, rewritten on each of
// its counted laps.

#include <QString>

// Writes the lap page of Car, whose class window is headed ClassHeading, and copies it to the
// local-network folder; returns the page's file in the temporary page folder.
QString WritePracticeLapPage(int Car, const QString& ClassHeading);
// The file name (no folder) of the lap page of Driver in the class ClassHeading of the practice
// of Stamp; the practice's own page links to it.
QString PracticeLapPageLink(const QString& Stamp, const QString& Driver, const QString& ClassHeading);

// Lap times a table row of the page holds.
inline constexpr int PracticeLapsPerRow = 8;
