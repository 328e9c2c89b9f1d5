/*
 * Holds settings shared by the shell and two replaceable callbacks, through which callers reach
 * the status bar and the main screen without knowing the window behind them.
 */
#include "shell/ShellServices.h"

QString VersionDataArea;
bool NewBuildFirstRun = false;
QString PreferenceFilesFolder;
uint16_t NumberOfHeatRounds = 15;
uint16_t NumberOfFinalRounds = 6;
QString RaceEntriesMain = QStringLiteral("Entries Data");
QString RaceEntriesExt = QStringLiteral(".dat");

namespace {
std::function<void(const QString&, const QString&)> StatusBarMessageRoutine;
std::function<void()> UpdateMainScreenRoutine;
} // namespace

void AutomaticSetupPreferences(const QString&) {}

void AddStatusBarMessage(const QString& Text, const QString& Options)
{
    // Calling an empty std::function throws, so until a routine is set the message is simply
    // dropped.
    if (StatusBarMessageRoutine)
        StatusBarMessageRoutine(Text, Options);
}

void SetStatusBarMessageRoutine(std::function<void(const QString&, const QString&)> Routine)
{
    StatusBarMessageRoutine = std::move(Routine);
}

void UpdateMainScreen()
{
    // Does nothing until a routine is set.
    if (UpdateMainScreenRoutine)
        UpdateMainScreenRoutine();
}

void SetUpdateMainScreenRoutine(std::function<void()> Routine)
{
    UpdateMainScreenRoutine = std::move(Routine);
}
