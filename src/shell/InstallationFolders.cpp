#include "shell/InstallationFolders.h"

QString GraphicFiles;
