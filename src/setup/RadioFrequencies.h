#pragma once
// Radio frequencies and their conversion table.

#include <QString>

// Text looked up in the frequency conversion table of the settings and given in Column's form
// (column 3: the number with three decimals); an unmatched text comes back unchanged.
QString ConvertFrequencyText(const QString& Text, int Column);
