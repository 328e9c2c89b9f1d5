#pragma once
// The limits a class sets on its races.

// Reports the drivers entered beyond a class's own maximum of cars in a race.
void CheckDriversOverClassMaximum();
