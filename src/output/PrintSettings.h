#pragma once
// The print system's working copies of the print settings. The settings are copied in here
// whenever they are applied, so that a print job or an HTML page in progress reads one
// consistent set rather than the settings record a window may be editing.

#include "platform/Graphics.h"

#include <QChar>
#include <QString>
#include <array>
#include <cstdint>

// The tallest logo a report page leaves room for, in the settings' units.
inline constexpr uint16_t PrinterImageHeightLimit = 75;
inline constexpr int PrinterClassBandColours = 12;

struct TPrintSettings {
    // The working fonts of the report roles.
    TFont FontDefault;
    TFont FontHeading;
    TFont FontSmall;
    TFont FontHigh;
    TFont HTMLDefaultFont;
    TFont HTMLSmallFont;
    TFont HTMLHeadingFont;
    TFont HTMLSecondHeadingFont;
    // Put into the head, at the start and at the end of the body of every HTML page.
    QString HTMLHeadText;
    QString HTMLStartBodyText;
    QString HTMLEndBodyText;
    QString LogoFile;
    bool UsePrintoutImage = true;
    uint16_t ImageHeight = 50;  // at most PrinterImageHeightLimit
    uint16_t ImageWidth = 130;
    QString SecondPrinter;
    // The background of the bands of classes 1 to 12, element 0 for class 1.
    std::array<TColor, PrinterClassBandColours> ClassBackground{};
    // From the installation settings: the border of report tables, and whether every stored
    // item of a printout goes to the log.
    uint8_t HTMLTableBorders = 0;
    bool LogRawPrintout = true;
    // The page layout of printed and drawn reports, from the installation settings: a line
    // for each line end in the log; the page size in printer dots (0: the printer's own); the
    // left indents; the part line feed in per cent of a line; the breaks at page-break hints;
    // printable characters only; the columns kept free at the right before a line wraps.
    bool LogPrintout = true;
    uint16_t CustomPageWidth = 0;
    uint16_t CustomPageHeight = 0;
    int32_t IndentScreenOutput = 10;
    int32_t IndentPrinterOutput = 0;
    int32_t AdditionalLineSpacing = 50;
    bool UseIntelligentFormFeeds = true;
    bool ValidateOutputasASCII = true;
    uint16_t PrintSystemWrapAdjustment = 3;
};

// The font of report font letter Letter (D, H, I, S; B is the fixed small bold one; any other
// letter is D).
TFont PrintLetterFont(const TPrintSettings& Settings, QChar Letter);

// The settings in force. Written only through SetPrintSettings (or by a test on the main thread
// with no page thread running); a thread reads them through PrintSettingsSnapshot.
extern TPrintSettings PrintSettings;
TPrintSettings PrintSettingsSnapshot();
void SetPrintSettings(const TPrintSettings& Settings);
// The folder that receives the pages copied for the local-network web folder.
extern QString HTMLviaLANFolder;
