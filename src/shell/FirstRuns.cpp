/*
 * Decides from the recorded program version which kind of start this is, and does the one-time
 * work that follows from it. WorkOutFirstRuns must come before FirstRunActions and
 * AutomaticSetupPreferences, since both read the flags it sets. Adjustments of an existing
 * installation are skipped on the very first run and are made only after the user says Yes.
 * CreateVersionDataArea stands apart and stops the program when its folder cannot be had.
 */
#include "shell/FirstRuns.h"

#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/PreferenceSets.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "shell/InstallationSettings.h"
#include "shell/MainForm.h"
#include "shell/ToolBarConfig.h"
#include "kit/tvToolBar.h"
#include "shell/ProgramHalt.h"
#include "model/ShellServices.h"
#include "model/Validations.h"
#include "preferences/PageInternational.h"
#include "preferences/PagesViewDisplay.h"
#include "setup/TestMeeting.h"
#include "shell/MainMenuCommands.h"

#include <QDir>
#include <QFileInfo>

// Both flags stay false until WorkOutFirstRuns has run.
bool FirstRunEver = false;
bool FirstRunOnRelease = false;

namespace {
// Stands for a missing recorded version, so an empty text and a literal "0.0" are treated alike.
const QString NoVersion = QStringLiteral("0.0");
const QString ManualName = QStringLiteral("Manual.html");
const QString FirstRunsName = QStringLiteral("FirstRunActions");
} // namespace

QString CreateVersionDataAreaErrorText(const QString& Folder)
{
    return QStringLiteral("Tarvex error\r\nUnable to create the Tarvex Version Data Area\r\n(") + Folder
           + QStringLiteral(")\r\n\r\nIf you wish to create the Tarvex Data Area at another location and/or drive, \r\n"
                            "use the Boot Menu, accessed by running Tarvex and holding down a shift key.\r\n"
                            "Tarvex halting...");
}

void CreateVersionDataArea()
{
    QDir().mkpath(VersionDataArea);
    // The folder itself is tested rather than mkpath's result, so a plain file under that name
    // also ends in the halt.
    if (!QFileInfo(VersionDataArea).isDir())
        HaltWithAbortMessage(CreateVersionDataAreaErrorText(VersionDataArea));
}

void WorkOutFirstRuns()
{
    const QString Read = LastProgramVersion.isEmpty() ? NoVersion : LastProgramVersion;
    FirstRunEver = Read == NoVersion;
    // The recorded text is version, dot, release: with ExeVersion "2018.2" and ExeRelease "7" it
    // is compared with "2018.2.7". Any difference counts as a new build, an older program
    // included.
    NewBuildFirstRun = Read != ExeVersion + QLatin1Char('.') + ExeRelease;
    RunsOnThisBuild = (FirstRunEver || NewBuildFirstRun) ? 1 : RunsOnThisBuild + 1;
    ++RunsOnThisRelease;
    // Cuts the last part off to compare releases: "2018.2.6" gives "2018.2", so under 2018.2.7 the
    // build is new but the release is not. A text without a dot is compared whole.
    const qsizetype Dot = Read.lastIndexOf(QLatin1Char('.'));
    FirstRunOnRelease = ExeVersion != (Dot < 0 ? Read : Read.left(Dot));
}

void FirstRunOfBuild()
{
    // A first installation has no earlier tool bar to adjust.
    if (FirstRunEver)
        return;
    // The version test comes first, so users of newer builds are never asked.
    if (CompareVersions(LastProgramVersion, QStringLiteral("<"), QStringLiteral("9.5.1.101"))
        && AskAutomaticSetup(QStringLiteral("Adding new ToolButton for View/Edit driver data."))) {
        TtvToolbar* Bar = MainForm ? MainForm->findChild<TtvToolbar*>(MainButtonToolBarName) : nullptr;
        // A failed move is only logged; the start goes on.
        if (!MoveButtonOntoBar(Bar, QStringLiteral("ViewDriversToolButton")))
            LogText(FirstRunsName, QStringLiteral("no main tool bar to take the View/Edit driver data button"));
    }
}

bool FirstRunActions()
{
    LogEnter(FirstRunsName);
    // The old tool bar is adjusted before the welcome and the preference pages appear.
    FirstRunOfBuild();
    if (NewBuildFirstRun) {
        DisplayDialog(0, FirstRunWelcomeText);
        // The menus and tool buttons follow the view settings at once, not from the next
        // opening of the Preferences window.
        if (ShowFirstRunViewPage() && MainForm)
            MainForm->OnAccessChange(MainForm.data());
        // The words chosen (meeting or meet, final or main) are the main window's from now.
        if (ShowFirstRunInternationalPage() && MainForm)
            MainForm->ShowOwnWords();
    }
    // Looked up once and used twice: a missing manual gives the status bar message and also holds
    // back the upgrade notes.
    const bool ManualThere = QFileInfo::exists(JoinPath(HelpFiles, ManualName));
    if (!ManualThere)
        AddStatusBarMessage(ManualMissingText, QString());
    if (NewBuildFirstRun && !FirstRunEver)
        WarnAboutRareFeatures(*LivePreferences);
    if (NewBuildFirstRun && ManualThere) {
        // Shown until the user has read them and closed them.
        ShowUpgradeNotes(true);
    }
    bool TestMeeting = false;
    // The question is reached only on the first run ever; on other starts, or after No, the result
    // stays false.
    if (FirstRunEver
        && PopupAskYesNo(QStringLiteral("Setup Test Meeting"), QStringLiteral("Setup a test meeting to start trying Tarvex?"))) {
        LogText(FirstRunsName, QStringLiteral("Test meeting asked for"));
        TestMeeting = SetupTestMeeting(WizardMode);
    }
    LogExit(FirstRunsName);
    return TestMeeting;
}

bool AskAutomaticSetup(const QString& Adjustment)
{
    return PopupAskYesNo(AutomaticSetupCaption,
                         QStringLiteral("Tarvex Automatic Setup\r\n\r\nThis runs on the first load of a build and makes any "
                                        "necessary setting changes automatically - \r\nit is strongly recommended to "
                                        "accept this by clicking \"Yes\"\r\n\r\nAdjustment: ")
                             + Adjustment);
}

// FileVersion belongs to the loaded set and may be older than the program, so an old set is
// offered its adjustments even on a current build. Each accepted adjustment is saved on its own,
// so declining a later one does not lose it.
void AutomaticSetupPreferences(const QString& FileVersion)
{
    if (FirstRunEver || LivePreferences == nullptr)
        return;
    TPreferences& Prefs = *LivePreferences;
    if (CompareVersions(FileVersion, QStringLiteral("<"), QStringLiteral("9.5.2.1"))
        && AskAutomaticSetup(QStringLiteral("Initializing Christmas Tree Group Speech."))) {
        const QStringList Texts = {"A Main", "Semi Odd", "Semi Even", "Quarter Odd", "Quarter Even", "Eighth Odd", "Eighth Even"};
        // Speech texts count from 1 and the list from 0: "A Main" goes to entry 1, "Eighth Even"
        // to entry 7.
        for (int n = 1; n <= Texts.size(); ++n)
            Prefs.WavChristmasTreeFinals.SpeechText.SetValue(n, Texts.at(n - 1));
        SavePreferences();
    }
    // Old sets held the non-member fee as an extra on the standard fee, so a standard of 10 and an
    // extra of 5 become 15. The version test matters: adding again would give 25. With either
    // value at zero the sum is not needed and nobody is asked.
    if (CompareVersions(FileVersion, QStringLiteral("<"), QStringLiteral("9.5.1.4")) && Prefs.AutoCalcNonMember != 0
        && Prefs.AutoCalcStandard != 0
        && AskAutomaticSetup(QStringLiteral("Entry fee for Non Members is now separate and no longer an addition to "
                                            "standard fee - adjust?"))) {
        Prefs.AutoCalcNonMember = Prefs.AutoCalcStandard + Prefs.AutoCalcNonMember;
        SavePreferences();
    }
    const int Cars = Prefs.MaximumCarsInRace;
    bool AnyBlank = false;
    // Not tied to a version: one blank text among the cars in use brings the offer, and the search
    // stops there.
    for (int n = 1; n <= Cars && !AnyBlank; ++n)
        AnyBlank = Prefs.WavFlagID.SpeechText.GetValue(n).isEmpty();
    if (AnyBlank
        && AskAutomaticSetup(QStringLiteral("Flag/Numbers speech text is blank for some cars - reset these values for "
                                            "all driver positions?"))) {
        static const QStringList Colours = {"Red", "Blu", "Blk", "Grn", "Wht", "Yel", "Brn", "Org", "Pnk", "Ncl"};
        const int Answer = PopupAskButtons(QStringLiteral("Reset Speech?"), QStringLiteral("Reset speech text for Flags/Numbers?"),
                                           QStringLiteral("Reset to Flags?,Reset to Numbers"));
        TResizeSpeechInfo& Flags = Prefs.WavFlagID;
        for (int n = 1; n <= Cars; ++n) {
            Flags.FileName.SetValue(n, QString());
            Flags.Volume.SetValue(n, -1);
            Flags.BusyAction.SetValue(n, QLatin1Char('I'));
            Flags.Pitch.SetValue(n, 0);
            Flags.UseSpeech.SetValue(n, true);
            Flags.Speed.SetValue(n, 0);
            // Flags use the colour codes for cars 1 to 10, then "Flag 11" and so on. Numbers speak
            // the last digit only, so car 10 is "0" and car 11 is "1".
            if (Answer == -1)
                Flags.SpeechText.SetValue(n, n <= Colours.size() ? Colours.at(n - 1) : QStringLiteral("Flag %1").arg(n));
            else if (Answer == -2)
                Flags.SpeechText.SetValue(n, QString::number(n % 10));
        }
        SavePreferences();
    }
}
