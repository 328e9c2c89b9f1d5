#include "meeting/MeetingRoutines.h"

#include "kit/tvTranslation.h"
#include "kit/tvVersion.h"
#include "meeting/ApplyPreferences.h"
#include "meeting/MeetingEntries.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"
#include "model/Rollback.h"
#include "model/ShellServices.h"
#include "results/TrackRecords.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/DriverDatabaseWindow.h"

void InstallMeetingRoutines()
{
    ApplyPreferencesRoutine.Set(ApplyPreferencesToGlobals);
    ReloadRestoredRoutine.Set(ReloadRestored);
}

void ReloadRestored(QChar Kind, uint16_t Number)
{
    switch (Kind.unicode()) {
    case ROLLBACK_DATABASE:
        LoadDatabase(false, false);
        DbRefreshDisplay();
        break;
    case ROLLBACK_ENTRIES:
        LoadEntries(true, SaveDirectory);
        break;
    case ROLLBACK_FASTEST_TIMES:
        LoadTrackRecords(true);
        break;
    case ROLLBACK_PREFERENCES:
        // Only the current set is in the live settings; a record loaded from another set reads
        // its restored file back itself.
        if (LivePreferences && Number == CurrentPreferenceNumber)
            LivePreferences->LoadFromDisk(Number, false);
        break;
    case ROLLBACK_LANGUAGE:
        LanguageTranslationSetup(ExeVersion + QLatin1Char('.') + ExeRelease, PreferenceFilesFolder);
        break;
    default:
        break;  // point scores and treasurer data are read when they are next needed
    }
}
