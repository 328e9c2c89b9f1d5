#pragma once
// The limits a class sets on its races.

// With a meeting loaded, reports (message 80) every driver entered beyond the maximum of cars
// that his race row's class sets below the meeting's own maximum: sorting would drop him.
void CheckDriversOverClassMaximum();
