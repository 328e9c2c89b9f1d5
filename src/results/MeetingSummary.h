#pragma once
// The meeting summary: the combined results of every class of the meeting.

#include <QChar>

// Writes the summary of the meeting in SaveDirectory; with 'S' it instead puts the drivers of
// every class of the loaded entries in the order of their combined results at that meeting.
// LEAST FORM: filled by results (src/results)
void WriteSummary(QChar Kind);
