#pragma once
// The driver database window.

// Redraws the window, when it is open, from DriverDatabase.
// LEAST FORM: filled by the driver database (src/setup)
void DbRefreshDisplay();
