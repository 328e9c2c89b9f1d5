/*
 * Makes the running program follow the live settings. ApplyPreferencesToGlobals copies values one
 * way, from LivePreferences into the run-time values of forms, speech, labels and printing, and
 * compares nothing. ShutdownAndSetupPreferences compares the live set with Prior to decide which
 * services and windows to close, open or leave alone, so it has to run after the change. Its order
 * matters: view settings are enforced before the save, and an old connection is shut down before
 * its replacement is set up. Without live settings neither routine changes anything.
 */
#include "meeting/ApplyPreferences.h"

#include "decoder/DecoderLink.h"
#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "kit/tvFormScreen.h"
#include "kit/tvLabel.h"
#include "kit/tvLog.h"
#include "kit/tvSpeech.h"
#include "kit/tvWaitBox.h"
#include "model/InstallationFolders.h"
#include "model/MainScreenView.h"
#include "model/PreferenceSets.h"
#include "model/Validations.h"
#include "output/WebPublishing.h"
#include "progression/ClassGroups.h"
#include "progression/Marshals.h"
#include "progression/NextRaceDisplay.h"
#include "progression/NextRaceGrid.h"
#include "race/Countdown.h"
#include "setup/TurnDialFrequency.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "output/OutputDestination.h"
#include "output/PrintSettings.h"
#include "race/CurrentResultsForm.h"
#include "race/CurrentStandings.h"
#include "race/MultipleMonitorMainForm.h"
#include "race/MasterSlave.h"
#include "race/RaceMonitorFeed.h"
#include "race/RideScoreboard.h"
#include "progression/RaceTimings.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

// The print settings and the program font are edited in local copies and take effect only through
// SetPrintSettings and SetFormProgramFont; the other values go straight to their globals or
// setters.
void ApplyPreferencesToGlobals()
{
    if (!LivePreferences)
        return;
    const TPreferences& P = *LivePreferences;
    FormsMaximised = P.MaximizeAllForms;
    // Frequencies show in the form the settings force from the start, not only once the setup
    // screen has been opened: a meeting resumed after a fault shows them as before.
    FrequencyDisplayMode = uint8_t(P.FreqConvScreen);
    FormsOnTaskbar = P.AllFormsOnTaskbar;
    DialogsOnTaskbar = P.AllDialogsOnTaskbar;
    SetFormBackgroundColour(P.WindowBackgroundColour);

    // Page threads read the print settings while they are applied: they get a whole copy.
    TPrintSettings Print = PrintSettingsSnapshot();
    // The copy starts from the current print settings, so a field that no line below sets keeps
    // its value.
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
    SoundSetVoice(P.SpeechVoice);
    SoundSetPurgeQueueSpeech(P.WavPracticePurgeQueue);

    Print.LogoFile = P.PrinterLogoFile;
    Print.UsePrintoutImage = P.PrinterUsePrintoutImage;
    // Only the height is capped: were the limit 100, a height of 250 would become 100 and one of
    // 80 would stay.
    Print.ImageHeight = std::min(P.PrinterImageHeight, PrinterImageHeightLimit);
    Print.ImageWidth = P.PrinterImageWidth;
    HTMLviaLANFolder = P.HTMLviaLANDirectory;
    LabelQuickLinksShown = P.ShowQuickLinks;
    LabelQuickLinksOwnFont = P.QuickLinksOwnFont;
    SetCaseConversion(P.CaseConversion);
    P.ExcludedConversionNames.CopyTo(&ConversionExcludedNames());
    Print.SecondPrinter = P.PrintSecondPrinter;
    // The list is positional: the first element belongs to class 1 and the last to class 12, so
    // the order must follow the class numbers.
    Print.ClassBackground = {P.PrinterClass1Background,  P.PrinterClass2Background,  P.PrinterClass3Background,
                             P.PrinterClass4Background,  P.PrinterClass5Background,  P.PrinterClass6Background,
                             P.PrinterClass7Background,  P.PrinterClass8Background,  P.PrinterClass9Background,
                             P.PrinterClass10Background, P.PrinterClass11Background, P.PrinterClass12Background};
    // Must stay after the last assignment to Print: a field set later would change only the local
    // copy.
    SetPrintSettings(Print);
}

TSeam<std::function<void()>> RecalculateScheduleRoutine;

namespace {

bool ScheduleStartChanged(const TPreferences& Prior, const TPreferences& Live)
{
    // A prior start of 0:00 counts as no start time set, so going from 0:00 to 9:00 asks nothing,
    // while 9:00 to 9:30 does.
    if (Prior.ScheduleStartHour == 0 && Prior.ScheduleStartMinute == 0)
        return false;
    return Prior.ScheduleStartHour != Live.ScheduleStartHour || Prior.ScheduleStartMinute != Live.ScheduleStartMinute
           || Prior.FirstDayRounds != Live.FirstDayRounds || Prior.ScheduleMinimumGap != Live.ScheduleMinimumGap;
}

bool HTMLIndexPageMissing(const TPreferences& Live)
{
    // An empty name would make QDir stand for the current directory, so the name is tested as well
    // as the folder.
    const QDir Folder(Live.HTMLviaLANDirectory);
    return !Live.HTMLviaLANDirectory.isEmpty() && Folder.exists()
           && !QFileInfo::exists(Folder.filePath(IndexFile + QStringLiteral(".html")));
}

void WriteHTMLIndexFileLocked(const TPreferences& Live)
{
    TWaitBox Lock(QStringLiteral("Checking to write HTML via LAN Index file..."));
    WriteHTMLIndexFile(Live);
}

}  // namespace

void KeepMainScreenOnTopAsSet()
{
    if (TMainScreenView* Main = MainScreenView.Get(); Main != nullptr && LivePreferences)
        Main->KeepOnTop(LivePreferences->KeepMainScreenOnTop);
}

// Prior must be a copy taken before the change: passing the live object itself would make each
// comparison find nothing changed.
void ShutdownAndSetupPreferences(const TPreferences& Prior, bool RestartLink, bool SaveLive)
{
    LogText(QStringLiteral("ShutdownAndSetupPreferences"),
            QStringLiteral("ShutdownAndSetupPreferences, ") + BooleanToLogText(RestartLink));
    if (!LivePreferences)
        return;
    TPreferences& P = *LivePreferences;
    // Comes first so that the comparisons, the save and the set-up below work with the enforced
    // values.
    P.EnforceViewSettings();
    if (MeetingDataLoaded && ScheduleStartChanged(Prior, P)
        && PopupAskYesNo(QStringLiteral("Meeting Schedule"),
                         QStringLiteral("Meeting Schedule start times changed: recalculate the schedule?"))) {
        // Tested because the shell supplies this command; while none is set there is nothing to
        // call.
        if (const auto Recalculate = RecalculateScheduleRoutine.Get())
            Recalculate();
    }
    if (SaveLive) {
        LogText(QStringLiteral("ShutdownAndSetupPreferences"), QStringLiteral("Saving Prefs"));
        SavePreferences();
    }
    ValidatePreferences(QLatin1Char('G'));
    ClearNextRaceDetails();
    // Race rows count from 1, so the last one equals the length.
    if (MeetingDataLoaded && RaceData != nullptr)
        for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row)
            SetupGroupsForRace(uint16_t(Row), false);
    SetupGridHeadings();
    SetupMarshals();
    // A blank folder name is skipped because the output folder would otherwise be created relative
    // to the current directory. An existing folder is no error for mkpath.
    if (!SaveDirectory.trimmed().isEmpty())
        QDir().mkpath(QDir(SaveDirectory).filePath(FileOutput));
    RestartTranspondersForSettings(Prior, P, RestartLink);
    SortRaceTimes(P);
    SortCountdownTimes(P);
    SetupCountdownBeeps(0, false);
    ClockTickCounter = -1;
    ClearNextRaceDetails();

    // A changed port runs the shutdown and then the setup. With the port unchanged, switching on
    // runs only the setup and switching off only the shutdown.
    const bool RIDEPortChanged = P.RIDEScoreboardAtComPort != Prior.RIDEScoreboardAtComPort;
    if (P.RIDEScoreboardUse != Prior.RIDEScoreboardUse || RIDEPortChanged) {
        if (!P.RIDEScoreboardUse || RIDEPortChanged)
            ShutdownRIDE();
        if (!Prior.RIDEScoreboardUse || RIDEPortChanged)
            SetupRIDE();
    }
    // The standings' further-monitor copy follows its switch; a window the switch wants but that
    // is not open (the first set applied at start-up, or closed by the operator) opens too.
    if (P.MultipleMonitorsDisplayCurrent && (!Prior.MultipleMonitorsDisplayCurrent || !MultipleMonitorCurrentResultsForm)) {
        SetupMultipleMonitorCurrentResults();
        // The copy opens showing the standings: their update ends in the copy's. (Standings opened
        // further down by this apply are updated there.)
        UpdateCurrentResults(false);
    } else if (!P.MultipleMonitorsDisplayCurrent && Prior.MultipleMonitorsDisplayCurrent)
        ShutdownMultipleMonitorCurrentResults();
    // The further monitors' main screens open and close with their switches.
    ApplyMultipleMonitorMainScreens(Prior, P);

    if (Prior.HTMLviaLANUse && HTMLIndexPageMissing(P))
        WriteHTMLIndexFileLocked(P);
    // Switching publishing on, or naming another folder while it is on, asks for the page without
    // first looking for an existing one.
    if (P.HTMLviaLANUse && (!Prior.HTMLviaLANUse || P.HTMLviaLANDirectory != Prior.HTMLviaLANDirectory))
        WriteHTMLIndexFileLocked(P);

    // The link is closed with the settings it was opened under, even when they have not changed,
    // because the setup below runs on every apply.
    if (Prior.MasterSlaveOption != MASTER_SLAVE_OFF)
        ShutdownMasterSlave(Prior);
    SetupMasterSlave();
    // Follows the setup, and is repeated on every apply while this program is the master and the
    // switch is on.
    if (P.MasterSlaveOption == MASTER_SLAVE_MASTER && P.MasterSlaveSyncPreferences)
        TransferFileMasterSlave(QLatin1Char('P'), 0);

    if (!P.CurrentQualifyingList && Prior.CurrentQualifyingList)
        ShutdownCurrentResults();
    // Only a flip of the switch starts or stops the monitor; an unchanged one leaves it as it is.
    if (P.RaceMonitor && !Prior.RaceMonitor)
        RaceMonitorSetup(RaceMonitorPort);
    else if (!P.RaceMonitor && Prior.RaceMonitor)
        RaceMonitorShutdown();
    // Besides the switch going on, a link restart or a missing window sets the standings up again.
    if (P.CurrentQualifyingList && (!Prior.CurrentQualifyingList || RestartLink || !CurrentResultsForm)) {
        SetupCurrentResults();
        UpdateCurrentResults(false);
    }

    // The new set's default letters may write HTML into the local-network folder.
    CheckPrintDestination();
    RefreshOutputDestinationImage();
    // The label switch is set before the forms are recreated, so that they are built with the new
    // value.
    if (P.ShowQuickLinks != Prior.ShowQuickLinks) {
        LabelQuickLinksShown = P.ShowQuickLinks;
        RecreateAllForms(false);
    }
    if (P.QuickLinksOwnFont != Prior.QuickLinksOwnFont) {
        LabelQuickLinksOwnFont = P.QuickLinksOwnFont;
        RecreateAllForms(false);
    }
    // At once, not from the next start: the strip opened above is among the windows that follow.
    KeepMainScreenOnTopAsSet();
    WriteHTMLIndexFile(P);
}
