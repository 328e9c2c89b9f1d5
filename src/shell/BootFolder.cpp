#include "shell/BootFolder.h"

#include "kit/tvIniFile.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "shell/BootingForm.h"
#include "shell/ShellServices.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
#include <memory>

QString BootFolder;
TBootIniSettings BootIni;
QString DataArea;

namespace {

const QString BootName = QStringLiteral("BootProcess");
const QString Directories = QStringLiteral("Directories");
const QString Development = QStringLiteral("Development");
const QString Sounds = QStringLiteral("Sounds");

constexpr int32_t HighestAutoStartupOption = 13;
constexpr int RestartWaits = 40;
constexpr int RestartWaitMs = 100;

std::unique_ptr<QLockFile>& InstanceLock()
{
    static std::unique_ptr<QLockFile> Lock;
    return Lock;
}

} // namespace

QString DefaultBootFolder()
{
    return JoinPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), QStringLiteral("Tarvex"));
}

bool SetUpBootFolder()
{
    BootFolder = DefaultBootFolder();
    BootIniFileName = JoinPath(BootFolder, BootIniName);
    if (!QDir().mkpath(BootFolder))
        return false;
    const QString Older = JoinPath(BootFolder, OlderBootIniName);
    if (!QFile::exists(BootIniFileName) && QFile::exists(Older))
        QFile::copy(Older, BootIniFileName);
    return true;
}

QString BootLogFile() { return JoinPath(BootFolder, BootLogName); }
QString BootFailedMarkerFile() { return JoinPath(BootFolder, BootFailedMarkerName); }
QString NotClosedMarkerFile() { return JoinPath(VersionDataArea, NotClosedMarkerName); }

QString DefaultDataArea() { return JoinPath(QDir::homePath(), QStringLiteral("Tarvex")); }

void ReadBootIni()
{
    const TIniFile Ini(BootIniFileName);
    const TBootIniSettings Defaults;
    BootIni.DataArea = Ini.ReadString(Directories, QStringLiteral("DataArea"), Defaults.DataArea);
    BootIni.StartInWizard = Ini.ReadString(Development, QStringLiteral("StartInWizard"), Defaults.StartInWizard);
    BootIni.SplashScreenAtTopLeft =
        Ini.ReadInteger(Development, QStringLiteral("SplashScreenAtTopLeft"), Defaults.SplashScreenAtTopLeft);
    BootIni.ForceToSecondMonitor =
        Ini.ReadBool(Development, QStringLiteral("ForceToSecondMonitor"), Defaults.ForceToSecondMonitor);
    BootIni.ForceLogFile = Ini.ReadString(Development, QStringLiteral("ForceLogFile"), Defaults.ForceLogFile);
    BootIni.DoNotUseSpeech = Ini.ReadBool(Sounds, QStringLiteral("DoNotUseSpeech"), Defaults.DoNotUseSpeech);
    BootIni.AutoStartupOption =
        Ini.ReadInteger(Development, QStringLiteral("AutoStartupOption"), Defaults.AutoStartupOption);
    if (BootIni.AutoStartupOption < 0 || BootIni.AutoStartupOption > HighestAutoStartupOption)
        BootIni.AutoStartupOption = 0;
    BootIni.AutoEmulateOption = Ini.ReadBool(Development, QStringLiteral("AutoEmulateOption"), Defaults.AutoEmulateOption);
    BootIni.AutoRawData = Ini.ReadBool(Development, QStringLiteral("AutoRawData"), Defaults.AutoRawData);
    DataArea = BootIni.DataArea.trimmed().isEmpty() ? DefaultDataArea() : BootIni.DataArea;
}

bool WriteMarkerFile(const QString& FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return File.write("Tarvex dummy file\r\ncontains no data\r\n") > 0 && File.flush();
}

bool AcquireSingleInstance(bool WaitForOld)
{
    auto& Lock = InstanceLock();
    Lock = std::make_unique<QLockFile>(JoinPath(BootFolder, SingleInstanceLockName));
    // A program may run for days: only a lock whose owner is gone counts as stale.
    Lock->setStaleLockTime(0);
    if (Lock->tryLock(0))
        return true;
    if (Lock->error() != QLockFile::LockFailedError) {
        // The lock cannot be made at all (a read-only folder, say): there is nothing to guard with.
        Lock.reset();
        return true;
    }
    for (int Count = 0; WaitForOld && Count < RestartWaits; ++Count)
        if (Lock->tryLock(RestartWaitMs))
            return true;
    Lock.reset();
    return false;
}

void ReleaseSingleInstance() { InstanceLock().reset(); }

void StartBootLog(const QString& Header)
{
    const QString Name = BootLogFile();
    if (QFile::exists(Name)) {
        QFile::setPermissions(Name, QFile::permissions(Name) | QFileDevice::WriteOwner);
        QFile::remove(Name);
    }
    SetLogFileHeader(Header);
    LoggingInitialise(Name);
}

void RunBootMenu(TBootMenuChoices& Choices, bool AfterUnfinishedBoot, TBootingForm* Form)
{
    Q_UNUSED(Choices);
    LogText(BootName, QStringLiteral("Running boot menu..."));
    if (Form != nullptr)
        Form->SetLabel(QStringLiteral("Running boot menu..."));
    if (AfterUnfinishedBoot)
        LogText(BootName, QStringLiteral("...did not appear to have loaded completely at the previous attempt"));
}
