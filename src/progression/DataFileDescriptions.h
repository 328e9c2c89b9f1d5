#pragma once
// The description line that the numbered data files (driver databases, point scores,
// fastest-times lists, practice sessions) carry a few lines below their version line.

#include "model/BackupDataArea.h"

#include <QChar>
#include <QString>
#include <optional>
#include <QStringList>
#include <cstdint>

using TDataFileKind = QChar;

// The data file of Kind: 'B' and 'F' the selected one whatever Number says, 'D' and 'P' file
// Number; empty for any other kind.
QString DataFileOfKind(TDataFileKind Kind, uint16_t Number);
// The values of a practice session file's second line (its class and round); empty when the
// file cannot be read.
QStringList PracticeFileHeading(const QString& FileName);
// The description line of the file as it stands; none when the file does not open. Whole tells
// whether the file reached that line (a file that ends before it gives an empty line).
std::optional<QString> ReadDataFileDescriptionLine(TDataFileKind Kind, uint16_t Number, bool* Whole = nullptr);
// The description of the file, "Unassigned" when it cannot be read or the kind has none; a
// practice session gives its class and round ("Stock Heat: 2").
QString GetDataFileDescription(TDataFileKind Kind, uint16_t Number);
// Rewrites the description line of a 'B', 'D' or 'F' file (line breaks in Description become
// blanks); a file that cannot be opened is left alone. The file is replaced whole or not at all.
// 'B' and 'F' also change the description held in memory. A failure after the file was opened
// raises EInOutError.
void SetDataFileDescription(const QString& Description, TDataFileKind Kind, uint16_t Number);
