/*
 * Holds program-wide start-up state and the routines through which other code reaches the main
 * window without depending on it. Each forwarding function fetches its routine and calls it only
 * if one is set, so a call with none set does nothing.
 */
#include "model/ShellServices.h"

#include "kit/tvStatusBar.h"

#include <QPointer>

TSeam<TAutomaticSetupRoutine> AutomaticSetupRoutine;

QString VersionDataArea;
bool CorvaneModeOnly = false;
bool WasRestarted = false;
bool TakingUpInterruptedRace = false;
bool WizardMode = false;
TSeam<std::function<void()>> BecomeWizardRoutine;
bool NewBuildFirstRun = false;
QString PreferenceFilesFolder;

TSeam<TStatusBarMessageRoutine> StatusBarMessageRoutine;
TSeam<std::function<void()>> UpdateMainScreenRoutine;
TSeam<TCurrentPreferencesLabelRoutine> CurrentPreferencesLabelRoutine;

void AddStatusBarMessage(const QString& Text, const QString& Options)
{
    if (const auto Routine = StatusBarMessageRoutine.Get())
        Routine(Text, Options);
}

TStatusBarMessageRoutine StatusBarWriter(TtvStatusBar* StatusBar)
{
    // The captured QPointer turns null when the bar is destroyed, so a routine that outlives the
    // bar drops its messages instead of using a dangling pointer.
    return [Bar = QPointer<TtvStatusBar>(StatusBar)](const QString& Text, const QString& Options) {
        if (Bar)
            Bar->AddMessage(Text, Options);
    };
}

void UpdateMainScreen()
{
    if (const auto Routine = UpdateMainScreenRoutine.Get())
        Routine();
}

void SetCurrentPreferencesLabel(const QString& Text)
{
    if (const auto Routine = CurrentPreferencesLabelRoutine.Get())
        Routine(Text);
}

void ShowCurrentPreferences(uint16_t Number, const QString& Description)
{
    // Description is filled in last, so a "%1" inside it stays plain text.
    SetCurrentPreferencesLabel(QStringLiteral("Current Preferences: (%1) %2").arg(Number).arg(Description));
}

