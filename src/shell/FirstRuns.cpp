#include "shell/FirstRuns.h"

#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/GlobalData.h"
#include "shell/InstallationFolders.h"
#include "shell/InstallationSettings.h"
#include "shell/ProgramHalt.h"
#include "shell/ShellServices.h"

#include <QDir>
#include <QFileInfo>

bool FirstRunEver = false;
bool FirstRunOnRelease = false;

namespace {
const QString NoVersion = QStringLiteral("0.0");
const QString ManualName = QStringLiteral("Manual.html");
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
    if (!QFileInfo(VersionDataArea).isDir())
        HaltWithAbortMessage(CreateVersionDataAreaErrorText(VersionDataArea));
}

void WorkOutFirstRuns()
{
    const QString Read = LastProgramVersion.isEmpty() ? NoVersion : LastProgramVersion;
    FirstRunEver = Read == NoVersion;
    NewBuildFirstRun = Read != ExeVersion + QLatin1Char('.') + ExeRelease;
    RunsOnThisBuild = (FirstRunEver || NewBuildFirstRun) ? 1 : RunsOnThisBuild + 1;
    ++RunsOnThisRelease;
    const qsizetype Dot = Read.lastIndexOf(QLatin1Char('.'));
    FirstRunOnRelease = ExeVersion != (Dot < 0 ? Read : Read.left(Dot));
}

void FirstRunActions()
{
    if (!QFileInfo::exists(JoinPath(HelpFiles, ManualName)))
        AddStatusBarMessage(QStringLiteral("The Tarvex Manual has not been installed.\r\nF1 Help will not be available"),
                            QString());
}
