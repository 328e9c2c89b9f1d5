#include "output/PrintSettings.h"

#include <mutex>

TPrintSettings PrintSettings;
QString HTMLviaLANFolder;

namespace {
std::mutex PrintSettingsLock;
}

TPrintSettings PrintSettingsSnapshot()
{
    std::lock_guard<std::mutex> Lock(PrintSettingsLock);
    return PrintSettings;
}

void SetPrintSettings(const TPrintSettings& Settings)
{
    std::lock_guard<std::mutex> Lock(PrintSettingsLock);
    PrintSettings = Settings;
}
