#include "preferences/LoadPreferences.h"

#include "kit/tvCommon.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "meeting/ApplyPreferences.h"
#include "model/GlobalData.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"
#include "model/InstallationFolders.h"
#include "model/ShellServices.h"
#include "preferences/PreferencesWindow.h"

void LoadPreferences(uint16_t SetNo, bool Apply, int Save, bool LoadDatabase, int SetupArgument)
{
    LogEnter(QStringLiteral("LoadPreferences,") + QString::number(SetNo));
    Q_UNUSED(Save);
    Q_UNUSED(LoadDatabase);
    Q_UNUSED(SetupArgument);
    if (LivePreferences == nullptr)
        return;
    TPreferences Prior;
    LivePreferences->CopyTo(Prior);
    LivePreferences->LoadFromDisk(SetNo, false);
    ApplyPreferencesToGlobals();
    SetIniFileName(PreferenceLayoutFileName(SetNo));
    if (Apply && !CorvaneModeOnly)
        ShutdownAndSetupPreferences(Prior, false);
}

void MakeEditedPreferencesLive(bool RestartLink)
{
    if (LocalPreferences == nullptr || LivePreferences == nullptr)
        return;
    TPreferences Prior;
    LivePreferences->CopyTo(Prior);
    LocalPreferences->CopyTo(*LivePreferences);
    LivePreferences->EnforceViewSettings();
    SavePreferences();
    ShutdownAndSetupPreferences(Prior, RestartLink);
}
