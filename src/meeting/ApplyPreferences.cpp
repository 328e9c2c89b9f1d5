#include "meeting/ApplyPreferences.h"

#include "decoder/DecoderLink.h"
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "kit/tvFormScreen.h"
#include "kit/tvLabel.h"
#include "kit/tvLog.h"
#include "kit/tvSpeech.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "output/OutputDestination.h"
#include "output/PrintSettings.h"
#include "race/CurrentResultsForm.h"
#include "race/CurrentStandings.h"
#include "race/MasterSlave.h"
#include "race/RaceMonitorFeed.h"
#include "race/RideScoreboard.h"

#include <algorithm>

void ApplyPreferencesToGlobals()
{
    if (!LivePreferences)
        return;
    const TPreferences& P = *LivePreferences;
    FormsMaximised = P.MaximizeAllForms;
    FormsOnTaskbar = P.AllFormsOnTaskbar;
    DialogsOnTaskbar = P.AllDialogsOnTaskbar;
    SetFormBackgroundColour(P.WindowBackgroundColour);

    // Page threads read the print settings while they are applied: they get a whole copy.
    TPrintSettings Print = PrintSettingsSnapshot();
    CopyFontProperties(P.PrinterFontDefault, Print.FontDefault);
    CopyFontProperties(P.PrinterFontHeading, Print.FontHeading);
    CopyFontProperties(P.PrinterFontSmall, Print.FontSmall);
    CopyFontProperties(P.PrinterFontHigh, Print.FontHigh);
    CopyFontProperties(P.PrinterHTMLDefaultFont, Print.HTMLDefaultFont);
    CopyFontProperties(P.PrinterHTMLSmallFont, Print.HTMLSmallFont);
    CopyFontProperties(P.PrinterHTMLHeadingFont, Print.HTMLHeadingFont);
    CopyFontProperties(P.PrinterHTMLSecondHeadingFont, Print.HTMLSecondHeadingFont);
    Print.HTMLHeadText = P.HTMLHeadText;
    Print.HTMLStartBodyText = P.HTMLStartBodyText;
    Print.HTMLEndBodyText = P.HTMLEndBodyText;

    TFont ProgramFont = GetFormProgramFont();
    CopyFontProperties(P.ProgramFont, ProgramFont);
    SetFormProgramFont(ProgramFont);

    SoundSetOverallSpeed(P.SpeechOverallSpeed);
    SoundSetOverallPitch(P.SpeechOverallPitch);
    SoundSetPurgeQueueSpeech(P.WavPracticePurgeQueue);

    Print.LogoFile = P.PrinterLogoFile;
    Print.UsePrintoutImage = P.PrinterUsePrintoutImage;
    Print.ImageHeight = std::min(P.PrinterImageHeight, PrinterImageHeightLimit);
    Print.ImageWidth = P.PrinterImageWidth;
    HTMLviaLANFolder = P.HTMLviaLANDirectory;
    LabelQuickLinksShown = P.ShowQuickLinks;
    LabelQuickLinksOwnFont = P.QuickLinksOwnFont;
    SetCaseConversion(P.CaseConversion);
    P.ExcludedConversionNames.CopyTo(&ConversionExcludedNames());
    Print.SecondPrinter = P.PrintSecondPrinter;
    Print.ClassBackground = {P.PrinterClass1Background,  P.PrinterClass2Background,  P.PrinterClass3Background,
                             P.PrinterClass4Background,  P.PrinterClass5Background,  P.PrinterClass6Background,
                             P.PrinterClass7Background,  P.PrinterClass8Background,  P.PrinterClass9Background,
                             P.PrinterClass10Background, P.PrinterClass11Background, P.PrinterClass12Background};
    SetPrintSettings(Print);
}

void ShutdownAndSetupPreferences(const TPreferences& Prior, bool RestartLink)
{
    RecordBoundaryCall(QStringLiteral("ShutdownAndSetupPreferences"), RestartLink);
    LogText(QStringLiteral("ShutdownAndSetupPreferences"),
            QStringLiteral("ShutdownAndSetupPreferences, ") + BooleanToLogText(RestartLink));
    if (!LivePreferences)
        return;
    const TPreferences& P = *LivePreferences;
    const bool RIDEPortChanged = P.RIDEScoreboardAtComPort != Prior.RIDEScoreboardAtComPort;
    if (P.RIDEScoreboardUse != Prior.RIDEScoreboardUse || RIDEPortChanged) {
        if (!P.RIDEScoreboardUse || RIDEPortChanged)
            ShutdownRIDE();
        if (!Prior.RIDEScoreboardUse || RIDEPortChanged)
            SetupRIDE();
    }
    RestartTranspondersForSettings(Prior, P, RestartLink);
    if (P.RaceMonitor && !Prior.RaceMonitor)
        RaceMonitorSetup(RaceMonitorPort);
    else if (!P.RaceMonitor && Prior.RaceMonitor)
        RaceMonitorShutdown();
    // The standings and their further-monitor copy follow their switches; a window the switch
    // wants but that is not open (the first set applied at start-up, or closed by the operator)
    // opens too.
    if (P.MultipleMonitorsDisplayCurrent && (!Prior.MultipleMonitorsDisplayCurrent || !MultipleMonitorCurrentResultsForm))
        SetupMultipleMonitorCurrentResults();
    else if (!P.MultipleMonitorsDisplayCurrent && Prior.MultipleMonitorsDisplayCurrent)
        ShutdownMultipleMonitorCurrentResults();
    if (Prior.MasterSlaveOption != MASTER_SLAVE_OFF)
        ShutdownMasterSlave(Prior);
    SetupMasterSlave();
    if (P.MasterSlaveOption == MASTER_SLAVE_MASTER && P.MasterSlaveSyncPreferences)
        TransferFileMasterSlave(QLatin1Char('P'), 0);
    if (!P.CurrentQualifyingList && Prior.CurrentQualifyingList) {
        ShutdownCurrentResults();
    } else if (P.CurrentQualifyingList && (!Prior.CurrentQualifyingList || RestartLink || !CurrentResultsForm)) {
        SetupCurrentResults();
        UpdateCurrentResults(false);
    }
    // The new set's default letters may write HTML into the local-network folder.
    CheckPrintDestination();
    RefreshOutputDestinationImage();
}
