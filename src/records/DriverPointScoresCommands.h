#pragma once
// What the Driver Point Scores window does, without the window: the texts it shows for a point
// score number, the preset points lists and the commands on the number's file (new, delete,
// update, zero round, merge, rollback).

#include "model/Preferences.h"

#include <QString>
#include <array>
#include <cstdint>

class TResizeIntegerX2;

// The ways places are turned into points (PointsAwardMethod), by letter.
inline const std::array<TDescriptions, 5> PointsAwardMethodDescriptions = {{
    {QStringLiteral("Points List"), QLatin1Char('1')},
    {QStringLiteral("Drivers in Class"), QLatin1Char('2')},
    {QStringLiteral("Combination Points"), QLatin1Char('3')},
    {QStringLiteral("Total Laps in Meeting"), QLatin1Char('4')},
    {QStringLiteral("Total Laps in Finals"), QLatin1Char('5')},
}};

// The point score shown while the window is open; 1 when it opens.
extern uint16_t CurrentDpsNumber;
// The final whose own points list the window shows (1 = the top final).
extern uint16_t CurrentPointsFinalNumber;

bool DpsFileExists(uint16_t Number);
// The point score's description, or "Point score #" + Number + " not in use" without a file.
QString DpsPanelText(uint16_t Number);
QString DisqualifyID1Caption();
QString DisqualifyID2Caption();

// Row Number of List emptied, then places 1 to Top worth Top + 1 - place.
void SetSequentialPoints(TResizeIntegerX2& List, uint16_t Number, int Top);
// Row Number of List emptied, then the Winston default: 54 places, 175 down to 1.
void SetWinstonPoints(TResizeIntegerX2& List, uint16_t Number);

// Creates the lowest free point score, taking the points lists of the one before it; with every
// number taken it says so and creates nothing. The number made, or 0.
uint16_t NewDriverPointScore();
// After its guard and the user's Yes, deletes point score Number's file and de-selects it.
bool DeleteDriverPointScore(uint16_t Number);
// After the guards and the user's Yes, adds the meeting to point score Number (and prints it
// when it is set to).
bool UpdateDriverPointScore(uint16_t Number);
// After its guard and the user's Yes, adds a "zero" round to point score Number.
bool ZeroRoundDriverPointScore(uint16_t Number);
// Merges two drivers of point score Number, each chosen by the user; a cancelled choice runs
// nothing.
bool MergeDriverPointScore(uint16_t Number);
// An older copy of point score Number restored under its guard.
void RollbackDriverPointScore(uint16_t Number);
