#pragma once
// The meeting summed up: the summary and presentation report files, each driver point score's
// lines of the meeting and the meeting's fastest times (the two temporary files the point-score
// update and the track records merge read), all in one pass over the stored races.

#include "model/Preferences.h"

#include <QChar>
#include <QString>
#include <array>
#include <cstdint>

// What a run writes: 'B' both report files, 'F' the full summary, 'L' full without fastest
// laps, 'N' full without DNQ check or fastest laps, 'P' the presentation list, 'T' full for the
// track records (no disqualification messages); 'S' puts each class's drivers of the loaded
// entries in the order of their combined results instead.
using TSummaryMode = QChar;

// The summary options by letter, 1 to 5; 'L' and 'T' have no text.
inline const std::array<TDescriptions, 6> SummaryOptionDescriptions = {{
    {QString(), QChar()},
    {QStringLiteral("Both (Full, Presentation)"), QLatin1Char('B')},
    {QStringLiteral("Full summary"), QLatin1Char('F')},
    {QStringLiteral("Presentation list"), QLatin1Char('P')},
    {QStringLiteral("Full, with no DNQ checking, no FTDs"), QLatin1Char('N')},
    {QStringLiteral("Off"), QLatin1Char('O')},
}};

// PointScoreNumber below 0 writes the report files only; 0 the report files and the lines of
// every selected driver point score; above 0 only that point score's lines. UseOtherClasses
// false counts every driver as having no other class. True when the run completed: only then
// do the temporary files stand under their own names for their readers.
bool WriteSummary(TSummaryMode Mode, int PointScoreNumber = -1, bool UseOtherClasses = true);

// The points of overall place Place (1 or more) through the per-final lists of point score Score.
int16_t PointsByFinalPlace(int Score, int Place);
// Named drivers not disqualified from point score Score entered in the races of Row's class with
// an earlier group letter.
int16_t CountEligibleInHigherFinals(int Row, int Score);

// One line more in the open summary progress window.
void AddItemToList(const QString& Text);

// The window title, heading and progress lines of a run, for its window; empty while none runs.
QStringList SummaryProgressLines();
