#include "meeting/MeetingLoad.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "meeting/MeetingEntries.h"
#include "model/EntriesFile.h"
#include "model/GlobalData.h"
#include "model/ShellServices.h"

#include <QFile>

void LoadMeetingData(bool Quiet)
{
    const QString Name = QStringLiteral("LoadMeetingData");
    // The entries are loaded all the same: what the recorder sees is the call alone.
    RecordBoundaryCall(Name, Quiet);
    LogEnter(Name);
    TCustomDialogForm* Wait = Quiet ? nullptr : PopupLock(QStringLiteral("Loading Entry Data..."), false);
    const auto CloseWait = [Wait] {
        if (Wait != nullptr)
            Wait->CloseLock();
    };
    bool Go = true;
    if (QFile::exists(EntriesFileName(SaveDirectory))) {
        Go = LoadEntries(false);
    } else if (Quiet) {
        Go = false;
    } else {
        AddStatusBarMessage(QStringLiteral("No entry file found in:\r\n") + SaveDirectory, QStringLiteral("H"));
        InitEnt(false);
    }
    if (!Go) {
        CloseWait();
        LogExit(Name);
        return;
    }
    // No race result file is read back yet, so no race counts as run: the next is the first.
    OverallRaceNumber = 1;
    LogText(Name, QStringLiteral("OverallRaceNumber=") + QString::number(OverallRaceNumber));
    UpdateMainScreen();
    CloseWait();
    LogExit(Name);
}
