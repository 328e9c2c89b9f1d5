#pragma once
// Comma text: several items on one line of a data file, as the entries file, the treasurer data
// and the driver database write them. An item holding a blank, a control character, a double
// quote or a comma is enclosed in double quotes (a quote inside doubled); an empty item is
// written as nothing, and a line whose only item is empty as "". An item holding a character the
// code page lacks is written in its marked form (CodePageSafeText, tvCodePage.h), which the
// reader turns back.

#include <QString>
#include <QStringView>
#include <QStringList>

// The items joined into one line.
QString CommaTextJoin(const QStringList& Items);

// The items of a line. Characters of code 1 to 32 before and after an item are skipped; an
// unquoted item ends at a comma or at such a character (so "a b" gives two items). A comma at
// the very end of the line adds one empty item; a comma followed only by blanks adds none. A
// NUL character ends the line.
QStringList CommaTextSplit(const QString& Text);

// The text without the characters of code 0 to 32 at either end (the trim of the data files;
// unlike QString::trimmed it leaves other Unicode spaces alone).
QString TrimText(const QString& Text);
// What TrimText keeps, as a view into Text (no copy).
QStringView TrimmedView(const QString& Text);

// A cell of a CSV file that a spreadsheet opens: a text starting with =, +, -, @, a tab or a
// carriage return would run as a formula there, so it gets a leading apostrophe (which the
// spreadsheet hides). Numbers such as "-5" stay as they are.
QString SpreadsheetSafeCell(const QString& Text);
