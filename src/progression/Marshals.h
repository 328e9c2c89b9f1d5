#pragma once
// The marshals of the next race on the main screen: which race supplies them, who they are and
// calling them out.

#include "kit/tvAutoArrays.h"
#include "model/MainScreenView.h"

// The marshals by slot 1..MaximumCarsInRace, as the last DisplayMarshals found and ordered them.
struct TMarshalList {
    TResizeString Name{QString()};
    TResizeString Car{QString()};        // what the grid's car column shows
    TResizeString Frequency{QString()};
    TResizeInteger Band1{0};             // -1: a 2.4 GHz open system
    TResizeInteger Band2{0};
    TResizeString Phonetic{QString()};
    TResizeInteger OrderKey{-1};         // finishing position (negative unplaced), or the slot
};
extern TMarshalList MarshalList;
// While the source race is chosen an overall race number; afterwards that race's race row.
extern int MarshalRaceNumber;

// The marshal box as DisplayMarshals last left it: caption, size, headings and rows.
const TMarshalsDisplay& MarshalsBoxDisplay();
// Sizes the marshal grid for the race row MarshalRaceNumber and writes its headings.
void SetupMarshals();
// The marshal box's caption, translated.
void ShowMarshalsLabel(const QString& Text);
// Decides and shows who marshals the next race. Slot 0 without Announce refreshes the box; with
// Announce it also calls every marshal (and volunteers for the places left); a slot above 0 with
// Announce speaks that grid row's marshal only.
void DisplayMarshals(int Slot, bool Announce);
