/*
 * Works out which destination letters a print uses and whether a copy goes to the HTML via LAN
 * folder. PrinterDestinationsInForce is the base: a scoped override if one is set, otherwise the
 * saved preference. GetPrinterDestinations builds on it. CheckPrintDestination changes the saved
 * preference itself and then has the tool button redrawn through the OutputDestinationImageRefresh
 * hook.
 */
#include "output/OutputDestination.h"

#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"

TSeam<std::function<void()>> OutputDestinationImageRefresh;

namespace {
const QString NoSecondPrinter = QStringLiteral("(none)");
// The letters of the print a dialog runs now, when it chose its own.
std::optional<QString> PrintDestinationsOverride;
}

QString PrinterDestinationsInForce()
{
    // The test is whether an override exists, not whether it has letters: an empty override also
    // hides the preference.
    if (PrintDestinationsOverride)
        return *PrintDestinationsOverride;
    return LivePreferences ? LivePreferences->PrinterDestinationAll : QString();
}

// The earlier override is saved before the body replaces it, so scopes can nest as long as they
// end in reverse order.
TScopedPrintDestinations::TScopedPrintDestinations(const QString& Letters) : FPrevious(PrintDestinationsOverride)
{
    PrintDestinationsOverride = Letters;
}

TScopedPrintDestinations::~TScopedPrintDestinations() { PrintDestinationsOverride = FPrevious; }

void GetPrinterDestinations(bool AddSecond, QString& Letters)
{
    // Dereferenced without a test, so LivePreferences must be set before this is called.
    const TPreferences& P = *LivePreferences;
    Letters = PrinterDestinationsInForce();
    if (AddSecond && !P.PrintSecondPrinter.isEmpty() && P.PrintSecondPrinter != NoSecondPrinter)
        Letters += QLatin1Char('2');
}

bool CheckHTMLviaLANOutput(QChar Kind)
{
    const TPreferences& P = *LivePreferences;
    if (!P.HTMLviaLANUse)
        return false;
    // The Kind picks the preference that decides and the wording of the question, which is shown
    // only for 'K'. An unknown Kind gives false without asking.
    QChar Setting;
    QString Question;
    switch (Kind.unicode()) {
    case u'C': Setting = P.HTMLCombine; Question = QStringLiteral("Printing Combined Result"); break;
    case u'Q': Setting = P.HTMLQualify; Question = QStringLiteral("Printing Qualifying List"); break;
    case u'R': Setting = P.HTMLAfterRace; Question = QStringLiteral("Printing After Race Tasks"); break;
    case u'G': Setting = P.HTMLGrids; Question = QStringLiteral("Printing Grid Listing"); break;
    case u'S': Setting = P.HTMLSummary; Question = QStringLiteral("Printing Summaries"); break;
    default: return false;
    }
    if (Setting == u'A')
        return true;
    if (Setting == u'K')
        return PopupAskYesNo(QStringLiteral("Output to HTML via LAN"),
                             QStringLiteral("Send output to HTML via LAN: \r\n") + Question);
    return false;
}

void CheckPrintDestination()
{
    LogText(QStringLiteral("CheckPrintDestination"), QStringLiteral("CheckPrintDestination"));
    if (!LivePreferences)
        return;
    TPreferences& P = *LivePreferences;
    // All three must hold: "H" among the letters, HTML via LAN switched on, and both directories
    // equal apart from case.
    if (!P.PrinterDestinationAll.contains(u'H') || !P.HTMLviaLANUse
        || P.HTMLviaLANDirectory.compare(MeetingReportsDirectory, Qt::CaseInsensitive) != 0)
        return;
    // Takes out the first "H" only, so "PH" becomes "P". The test above ensures that one is found.
    P.PrinterDestinationAll.remove(P.PrinterDestinationAll.indexOf(u'H'), 1);
    SavePreferences();
    RefreshOutputDestinationImage();
    PopupError(QStringLiteral("Printer destination includes HTML, HTML via LAN is on, and HTML via LAN directory is set to "
                              "the same as the directory for printer file outputs, HTML removed from printer destination"));
}

void RefreshOutputDestinationImage()
{
    if (const auto Refresh = OutputDestinationImageRefresh.Get())
        Refresh();
}

int OutputDestinationImageIndex(const QString& Letters)
{
    // A "?" anywhere wins over the other letters. After that only a single letter matches: "H"
    // gives 18, while "PH" falls through to 126.
    if (Letters.contains(u'?'))
        return 107;
    static const QList<QPair<QString, int>> Pictures{{"R", 184}, {"Q", 182}, {"J", 54}, {"C", 173}, {"H", 18},
                                                     {"D", 26},  {"S", 15},  {"P", 11}};
    for (const auto& [Exact, Index] : Pictures)
        if (Letters == Exact)
            return Index;
    return 126;
}
