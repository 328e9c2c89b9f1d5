/*
 * Keeps the shared print settings behind one mutex, so that a snapshot cannot mix values from two
 * updates, and picks the font for a report letter out of a settings record.
 */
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

TFont PrintLetterFont(const TPrintSettings& Settings, QChar Letter)
{
    switch (Letter.unicode()) {
    case u'H': return Settings.FontHeading;
    case u'I': return Settings.FontHigh;
    case u'S': return Settings.FontSmall;
    // Size, style and colour are fixed here; the rest follows the default font.
    case u'B': {
        TFont Font = Settings.FontDefault;
        Font.Size = 8;
        Font.Style = fsBold;
        Font.Color = clBlack;
        return Font;
    }
    default: return Settings.FontDefault;
    }
}
