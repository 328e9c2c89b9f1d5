#pragma once
// What the "Adjust Results" window shows while a driver's results are stepped through. The
// window lies above the search, so it puts its own routine here while it is open.

#include "kit/tvSeam.h"

#include <functional>

// Shows "Continue &Searching" and "&Cancel Searching" and disables "Lap &off from Best Result",
// "&Zero Best Result..." and the race and driver lists, so that only the search goes on. Nothing
// while no "Adjust Results" window is open.
void ShowDriverSearchControls();

// The open "Adjust Results" window's routine for ShowDriverSearchControls; empty while none is.
extern TSeam<std::function<void()>> DriverSearchControlsShower;
