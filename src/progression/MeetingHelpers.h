#pragma once
// Helpers that much of the meeting flow shares: race durations, gaps, texts and values.

#include <QChar>
#include <QString>
#include <cstdint>

// The duration in minutes of a race: RaceNumber is the overall race number, or with Round not 0
// the race's position within that round. The race's own time when set, else its class's
// default heat or final time.
int GetRaceTime(uint16_t RaceNumber, uint16_t Round);

class TtvStringGrid;

// Widens the columns and heightens the rows of Grid to fit every cell's text in the grid's font
// (bold where a cell's attribute is 2; an empty cell measures as "A"); nothing is made smaller.
// TotalWidth and TotalHeight receive the grid's extent with its grid lines.
void CheckGridSize(TtvStringGrid* Grid, int& TotalWidth, int& TotalHeight);

// Asks for one value in a dialog with Prompt under Caption; Kind 'I' is a whole number. Value
// comes in as the default and goes out as the answer, -1 when the dialog was cancelled.
// LEAST FORM: filled by the meeting progression (src/progression)
int32_t RequestData(const QString& Prompt, const QString& Caption, QChar Kind, int32_t& Value);
