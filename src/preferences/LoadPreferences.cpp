/*
 * Replaces the live settings and makes the running program follow them. Both entry points copy the
 * settings in force into Prior before they change LivePreferences; where the change is to be
 * applied, Prior then goes to the three-argument ShutdownAndSetupPreferences as the state to
 * compare with. LoadPreferences takes the new settings from disk, the other function from the
 * record in LocalPreferences, if there is one. Without LivePreferences neither changes anything.
 */
#include "preferences/LoadPreferences.h"

#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvFormScreen.h"
#include "kit/tvLog.h"
#include "kit/tvTranslation.h"
#include "kit/tvVersion.h"
#include "meeting/ApplyPreferences.h"
#include "model/GlobalData.h"
#include "model/PreferenceFile.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"
#include "model/ShellServices.h"
#include "preferences/PreferencesWindow.h"
#include "preferences/OptionPageRules.h"
#include "results/TrackRecords.h"
#include "setup/DriverDatabaseFile.h"

#include <utility>

void LoadPreferences(int SetNumber, bool Apply, int SaveAsCurrent, bool RestartLink, bool ReloadDatabase)
{
    const QString Name = QStringLiteral("LoadPreferences");
    LogText(Name, QStringLiteral("LoadPreferences, ") + QString::number(SetNumber));
    if (LivePreferences == nullptr)
        return;
    // Kept locally: the Preferences window may hold its own prior set meanwhile.
    TPreferences Prior;
    LivePreferences->CopyTo(Prior);

    SetIniFileName(PreferenceLayoutFileName(CurrentPreferenceNumber));
    LoggingCopyToLogFile(PreferenceFileName(uint16_t(SetNumber)));
    LivePreferences->LoadFromDisk(uint16_t(SetNumber), false);

    // Translation is switched before the forms are made again, so that they are built under the
    // new setting.
    if (LivePreferences->LanguageSupport != Prior.LanguageSupport) {
        if (LivePreferences->LanguageSupport)
            LanguageTranslationSetup(ExeVersion + QLatin1Char('.') + ExeRelease, PreferenceFilesFolder);
        else
            LanguageTranslationShutdown();
        RecreateAllForms(false);
    }
    // A selection of 0 leads to no load here, even when it differs from the one before.
    if (ReloadDatabase && LivePreferences->SelectedDataBase != Prior.SelectedDataBase && LivePreferences->SelectedDataBase != 0)
        LoadDatabase(false, true);
    if (!CorvaneModeOnly && LivePreferences->SelectedTrackRecordsPBs != Prior.SelectedTrackRecordsPBs
        && LivePreferences->SelectedTrackRecordsPBs != 0)
        LoadTrackRecords(true);
    // Any value but -1 has the same effect: the target is CurrentPreferenceNumber, not this value.
    // A failed write is shown, and the loading goes on with the settings in memory.
    if (SaveAsCurrent != -1) {
        try {
            LivePreferences->SaveToDisk(CurrentPreferenceNumber);
        } catch (const EInOutError& Error) {
            PopupError(Error.Message());
        }
    }

    // A developer working on the program is offered to switch off what would take over his screens.
    if (WizardMode) {
        TPreferences& P = *LivePreferences;
        const std::pair<const char*, bool*> Offered[] = {
            {"MaximizeAllForms", &P.MaximizeAllForms},
            {"HTMLviaLANUse", &P.HTMLviaLANUse},
            {"MultipleMonitorsNormalRace", &P.MultipleMonitorsNormalRace},
            {"MultipleMonitorsSimpleRace", &P.MultipleMonitorsSimpleRace},
            {"MultipleMonitorsDisplayCurrent", &P.MultipleMonitorsDisplayCurrent},
            {"RIDEScoreboardUse", &P.RIDEScoreboardUse}};
        bool SwitchedOff = false;
        for (const auto& [Field, Value] : Offered) {
            // The flag is cleared when the answer is -1; any other answer leaves it on.
            if (*Value && PopupAskButtons(QStringLiteral("Wizard"), QStringLiteral("Switch off ") + QLatin1String(Field) + QLatin1Char('?'),
                                          QStringLiteral("Yes,No"))
                              == -1) {
                *Value = false;
                SwitchedOff = true;
            }
        }
        // The save above ran before these questions, so the cleared flags need one of their own.
        if (SwitchedOff)
            SavePreferences();
    }

    // Done after the questions, so that the globals take the flags as answered.
    ApplyPreferencesToGlobals();
    if (LivePreferences->GroupOrderForFinals == QLatin1Char('U'))
        AddStatusBarMessage(QStringLiteral("Sort groups is \"User settable\"-no auto group order"), QStringLiteral("H"));
    if (Apply && !CorvaneModeOnly) {
        // The set loaded is already live: the program follows it from the set it had before,
        // and an open window's edits are no part of it.
        ShutdownAndSetupPreferences(Prior, RestartLink);
    }
}

void ShutdownAndSetupPreferences(bool RestartLink)
{
    if (LivePreferences == nullptr)
        return;
    const QString Name = QStringLiteral("ShutdownAndSetupPreferences");
    TPreferences Prior;
    // Taken before the edits reach LivePreferences, as without PriorPreferences the live set
    // itself is the state to compare with.
    if (PriorPreferences != nullptr)
        PriorPreferences->CopyTo(Prior);
    else
        LivePreferences->CopyTo(Prior);
    const bool Edited = LocalPreferences != nullptr;
    if (Edited) {
        // The link key is kept apart from the preference record, so CopyTo below does not carry
        // it; it is stored on its own here.
        CommitPendingMasterSlaveKey();
        LogText(Name, QStringLiteral("Copying local to live"));
        LogText(Name, LocalPreferences->Description + QStringLiteral(" to ") + LivePreferences->Description);
        LocalPreferences->CopyTo(*LivePreferences);
    }
    ShutdownAndSetupPreferences(Prior, RestartLink, Edited);
    // The program is in line with the set in force now.
    PreferencesSetToApply = false;
}
