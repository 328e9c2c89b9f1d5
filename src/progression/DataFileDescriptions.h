#pragma once
// The description line that the numbered data files (driver databases, point scores,
// fastest-times lists, practice sessions) carry a few lines below their version line.

#include <QChar>
#include <QString>
#include <cstdint>

using TDataFileKind = QChar;

// Lines between a data file's version line and its description line: 'B' 1, 'D' and 'F' 3,
// any other kind 0.
uint16_t GetDescriptionLineOffset(const QString& VersionLine, TDataFileKind Kind);
// The data file of Kind: 'B' and 'F' the selected one whatever Number says, 'D' and 'P' file
// Number; empty for any other kind.
QString DataFileOfKind(TDataFileKind Kind, uint16_t Number);
// The description of the file, "Unassigned" when it cannot be read or the kind has none; a
// practice session gives its class and round ("Stock Heat: 2").
QString GetDataFileDescription(TDataFileKind Kind, uint16_t Number);
// Rewrites the description line of a 'B', 'D' or 'F' file through a copy in the temporary files
// folder; a file that cannot be opened is left alone. 'B' and 'F' also change the description
// held in memory. A failure after the file was opened throws std::runtime_error.
void SetDataFileDescription(const QString& Description, TDataFileKind Kind, uint16_t Number);
