#include "output/PrintSettings.h"

TPrintSettings PrintSettings;
QString HTMLviaLANFolder;
