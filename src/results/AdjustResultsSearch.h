#pragma once
// What the "Adjust Results" window shows while a driver's results are stepped through.

// Shows "Continue &Searching" and "&Cancel Searching" and disables "Lap &off from Best Result",
// "&Zero Best Result..." and the race and driver lists, so that only the search goes on.
// LEAST FORM: filled by the results (src/results)
void ShowDriverSearchControls();
