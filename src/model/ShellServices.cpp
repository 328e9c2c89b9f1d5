#include "model/ShellServices.h"

#include "kit/tvStatusBar.h"

#include <QPointer>

TSeam<TAutomaticSetupRoutine> AutomaticSetupRoutine;

QString VersionDataArea;
bool NewBuildFirstRun = false;
QString PreferenceFilesFolder;

namespace {
std::function<void(const QString&, const QString&)> StatusBarMessageRoutine;
std::function<void()> UpdateMainScreenRoutine;
std::function<void(const QString&)> CurrentPreferencesLabelRoutine;
} // namespace

void AddStatusBarMessage(const QString& Text, const QString& Options)
{
    if (StatusBarMessageRoutine)
        StatusBarMessageRoutine(Text, Options);
}

void SetStatusBarMessageRoutine(std::function<void(const QString&, const QString&)> Routine)
{
    StatusBarMessageRoutine = std::move(Routine);
}

void UpdateMainScreen()
{
    if (UpdateMainScreenRoutine)
        UpdateMainScreenRoutine();
}

void SetUpdateMainScreenRoutine(std::function<void()> Routine)
{
    UpdateMainScreenRoutine = std::move(Routine);
}

void SetCurrentPreferencesLabel(const QString& Text)
{
    if (CurrentPreferencesLabelRoutine)
        CurrentPreferencesLabelRoutine(Text);
}

void ShowCurrentPreferences(uint16_t Number, const QString& Description)
{
    SetCurrentPreferencesLabel(QStringLiteral("Current Preferences: (%1) %2").arg(Number).arg(Description));
}

void SetCurrentPreferencesLabelRoutine(std::function<void(const QString&)> Routine)
{
    CurrentPreferencesLabelRoutine = std::move(Routine);
}

void SetMainStatusBar(TtvStatusBar* StatusBar)
{
    if (!StatusBar) {
        SetStatusBarMessageRoutine(nullptr);
        return;
    }
    SetStatusBarMessageRoutine([Bar = QPointer<TtvStatusBar>(StatusBar)](const QString& Text, const QString& Options) {
        if (Bar)
            Bar->AddMessage(Text, Options);
    });
}
