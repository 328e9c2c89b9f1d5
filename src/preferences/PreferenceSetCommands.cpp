#include "preferences/PreferenceSetCommands.h"

#include "kit/tvClock.h"
#include "kit/tvCommon.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/PreferenceFile.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"
#include "model/ShellServices.h"
#include "output/OutputDestination.h"
#include "preferences/LoadPreferences.h"
#include "preferences/PreferenceSetMenu.h"
#include "preferences/PreferencesWindow.h"
#include "progression/CommandGuard.h"
#include "progression/Marshals.h"
#include "progression/NextRaceGrid.h"
#include "race/Countdown.h"

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <utility>

void ChangeCurrentPreferences(uint16_t SetNumber, bool FromWindow)
{
    const QString Name = QStringLiteral("ChangeCurrentPreferences");
    LogTextNumber(Name, QStringLiteral("ChangeCurrentPreferences, "), SetNumber);
    if (FromWindow && PreferencesForm)
        PreferencesForm->CloseActiveControl(false);
    for (const QChar Guard : {QLatin1Char('R'), QLatin1Char('A'), QLatin1Char('3')})
        if (!CheckCommandRequirement(Guard, 0))
            return;
    TPreferences Chosen;
    Chosen.LoadFromDisk(SetNumber, true);
    if (!PopupAskYesNo(QStringLiteral("Change Current Preferences"),
                       QStringLiteral("This will change the currently used Pref to:\r\n") + NumberToFileCode(SetNumber)
                           + QLatin1Char(' ') + Chosen.Description))
        return;
    bool ViewCopyWasOpen = false;
    std::unique_ptr<TPreferences> OwnPrior;
    if (FromWindow && PreferencesForm) {
        if (PreferencesForm->AnyChangesMade()) {
            const int Answer = PopupAskButtons(DiscardChangesCaption, DiscardChangesText, DiscardChangesButtons);
            if (Answer != -1 && Answer != -2)
                return;
            // Saved to its own set without being applied: the set in force is about to change.
            if (Answer == -2 && LocalPreferences != nullptr)
                SaveLocalPreferencesToOwnSet();
        }
        ViewCopyWasOpen = CloseViewCopy();
    } else {
        OwnPrior = std::make_unique<TPreferences>();
        LivePreferences->CopyTo(*OwnPrior);
    }

    CurrentPreferenceNumber = SetNumber;
    MeetingDataLoaded = false;
    DelayCountdown(true);
    SetupGridHeadings();
    SetupMarshals();
    LivePreferences->LoadFromDisk(SetNumber, false);
    SetIniFileName(PreferenceLayoutFileName(SetNumber));
    // The window shows the new set as its file holds it: nothing in it is unsaved, but OK is
    // still to put it into force.
    ClearPreferenceChangeFlags();
    PreferencesSetToApply = true;
    RefreshOutputDestinationImage();
    ShowCurrentPreferences(SetNumber, LivePreferences->Description);

    if (FromWindow && PreferencesForm) {
        PreferencesForm->MarkUnchanged();
        OpenPreferencesForm(QString(), false, -1, true);
        if (ViewCopyWasOpen)
            OpenPreferencesForm(QString(), true, ViewCopyPreferenceNumber, false);
        return;
    }
    TPreferences* WindowPrior = std::exchange(PriorPreferences, OwnPrior.get());
    ShutdownAndSetupPreferences(false);
    PriorPreferences = WindowPrior;
}

uint16_t FirstFreePreferenceSet()
{
    for (int N = 1; N <= HighestPreferenceSet; ++N)
        if (!QFileInfo::exists(PreferenceFileName(uint16_t(N))))
            return uint16_t(N);
    return 0;
}

bool CreatePreferences(QChar Kind, const QString& Description)
{
    const QString Name = QStringLiteral("CreatePreferences");
    LogText(Name, QStringLiteral("CreatePreferences, ") + Kind);
    Q_UNUSED(Description);
    // Numbers beyond the highest would have no two-character code (and 255 is the meeting's set).
    const uint16_t Number = FirstFreePreferenceSet();
    if (Number == 0) {
        PopupError(NoFreePreferenceSetText);
        return false;
    }
    SaveAllFormSizes();
    // What the new set changes, kept so that a set whose file cannot be written changes nothing.
    const uint16_t PreviousNumber = CurrentPreferenceNumber;
    const QString PreviousDescription = LivePreferences->Description;
    bool LayoutCopied = false;
    CurrentPreferenceNumber = Number;
    // The new set takes the windows' places as they stand: without a layout of its own, every
    // open window would be placed afresh (centred) and jump under the user's hand.
    const QString Kept = GetIniFileName();
    const QString Layout = PreferenceLayoutFileName(Number);
    if (!Kept.isEmpty() && QFileInfo::exists(Kept) && !QFileInfo::exists(Layout)) {
        // Read through the door as a layout file: one that cannot be read (a FIFO, a device) is
        // refused at once, and the new set's windows take their default places.
        try {
            SafeCopyFile(Kept, TFileKind::LayoutFile, Layout);
            LayoutCopied = true;
        } catch (const EInOutError& Error) {
            LogText(Name, QStringLiteral("The layout file was not copied for the new set: ") + Error.Message());
        }
    }
    SetIniFileName(Layout);
    LoadAllFormSizes();
    // The window's record is replaced only once the new set is written.
    const bool NewRecord = Kind == QLatin1Char('N');
    std::unique_ptr<TPreferences> PreviousLocal;
    if (NewRecord) {
        PreviousLocal.reset(std::exchange(LocalPreferences, new TPreferences));
        LocalPreferences->LoadFromDisk(Number, false);
        LivePreferences->Description = QStringLiteral("New preferences: ") + FormatDateTimeCode(QLatin1Char('D'), NowDateTime());
    } else {
        LivePreferences->Description = QStringLiteral("Copy of ") + LivePreferences->Description;
    }
    if (!SavePreferences()) {
        // The save told why. A set that is not on disk never becomes current: the set in use, its
        // layout file and the default stay as they were, and no layout of the new set is left.
        LogText(Name, QStringLiteral("The new set could not be written: nothing changed"));
        CurrentPreferenceNumber = PreviousNumber;
        LivePreferences->Description = PreviousDescription;
        if (NewRecord)
            delete std::exchange(LocalPreferences, PreviousLocal.release());
        if (LayoutCopied)
            QFile::remove(Layout);
        SetIniFileName(Kept);
        LoadAllFormSizes();
        ApplyLivePreferences();
        return false;
    }
    QuerySetDefaultPreferenceFile(Number);
    ShowCurrentPreferences(Number, LivePreferences->Description);
    return true;
}
