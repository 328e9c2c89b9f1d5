#pragma once
// The preferences' test of the web server settings, shown line by line in a kit dialog.

class TPreferences;

// Opens the "Checking FTP Connection" dialog over the locked program, runs the test of the web
// server settings of Settings (those being edited) into its list, then waits for OK.
void CheckWebFilesFTPConnection(const TPreferences& Settings);
