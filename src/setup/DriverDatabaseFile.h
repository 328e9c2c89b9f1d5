#pragma once
// The driver database file.

// Reads the selected database file into DriverDatabase and sets DatabaseDescription and
// DatabaseLoaded. CheckFileFirst: the file must exist beforehand; ProgressToSplash: progress
// texts go to the splash screen.
// LEAST FORM: filled by the driver database (src/setup)
void LoadDatabase(bool CheckFileFirst, bool ProgressToSplash);
