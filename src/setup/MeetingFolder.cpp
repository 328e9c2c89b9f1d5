#include "setup/MeetingFolder.h"

#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvIniFile.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/ShellServices.h"

QString MeetingReportsDirectory;

namespace {
const QString Meeting = QStringLiteral("Meeting");
const QString SaveDirectoryKey = QStringLiteral("SaveDirectory");
// The longest relative folder written, as the file has always allowed.
constexpr int MaxRelativeFolder = 999;

QString MeetingIniFile() { return JoinPath(VersionDataArea, MeetingIniName); }
} // namespace

void ReadMeetingIni()
{
    const TIniFile Ini(MeetingIniFile());
    const QString Value = Ini.ReadString(Meeting, SaveDirectoryKey, QString()).trimmed();
    SaveDirectory = Value.isEmpty() ? SaveResultsRoot : MakeFullPath(VersionDataArea, Value);
    MeetingReportsDirectory = JoinPath(SaveDirectory, FileOutput);
    LogText(QStringLiteral("ReadMeetingIni"), SaveDirectory);
}

bool WriteMeetingIni()
{
    const QString Prefix = JoinPath(VersionDataArea, QString());
    const QString Value =
        SaveDirectory.startsWith(Prefix) ? SaveDirectory.mid(Prefix.size()).left(MaxRelativeFolder) : SaveDirectory;
    try {
        TIniFile Ini(MeetingIniFile());
        Ini.WriteString(Meeting, SaveDirectoryKey, Value);
        Ini.UpdateFile();
        return true;
    } catch (const ETarvexError& Error) {
        LogText(QStringLiteral("WriteMeetingIni"), Error.Message());
        PopupError(QStringLiteral("Unable to write ") + MeetingIniFile() + QStringLiteral("\r\n") + Error.Message());
    }
    return false;
}
