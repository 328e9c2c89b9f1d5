#pragma once
// The driver database window.

// Redraws the window, when it is open, from DriverDatabase.
void DbRefreshDisplay();
