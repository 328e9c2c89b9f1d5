#pragma once
// The limits a class sets on its races.

// Reports the drivers entered beyond a class's own maximum of cars in a race.
// LEAST FORM: filled by the meeting progression (src/progression)
void CheckDriversOverClassMaximum();
