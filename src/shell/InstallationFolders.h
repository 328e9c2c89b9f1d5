#pragma once
// Folders the start-up reads from Settings.ini [Directories] and keeps for the whole run.

#include <QString>

// The folder of the program's pictures (key GraphicFiles, "Graphic Files" below the program's
// folder); empty until the start-up has read it.
extern QString GraphicFiles;
