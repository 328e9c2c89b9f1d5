#include "shell/QuitProg.h"

#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "kit/tvExecuteFile.h"
#include "kit/tvLog.h"
#include "shell/BootFolder.h"
#include "shell/BootProcess.h"
#include "shell/MainForm.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

bool QuitProgClosing = false;

namespace {
const QString QuitName = QStringLiteral("QuitProg");
} // namespace

bool QuitProg(const QString& Letters)
{
    LogEnter(QuitName + QLatin1Char(',') + Letters + QStringLiteral(", ")
             + (QuitProgClosing ? QStringLiteral("True") : QStringLiteral("False")));
    if (QuitProgClosing) {
        LogText(QuitName, QStringLiteral("already closing..."));
        return false;
    }
    QuitProgClosing = true;
    LogText(QuitName, QStringLiteral("continuing..."));

    const bool UserExit = Letters.contains(QLatin1Char(' '));
    if (UserExit && !CorvaneModeOnly
        && !PopupAskYesNo(QStringLiteral("Tarvex Exit"), QStringLiteral("Do you really want to exit?"))) {
        LogText(QuitName, QStringLiteral("not exiting..."));
        QuitProgClosing = false;
        return false;
    }
    LogText(QuitName, QStringLiteral("ok"));
    if (MainForm != nullptr && MainForm->ClockTimer != nullptr)
        MainForm->ClockTimer->stop();
    if (UserExit)
        LogText(QuitName, QStringLiteral("normal close"));

    LogText(QuitName, QStringLiteral("SetConnectionTerminating"));
    SetConnectionTerminating();

    LogText(QuitName, QStringLiteral("deleting TarvexNotClosed"));
    QFile::remove(NotClosedMarkerFile());

    if (LoggingActive)
        LoggingClose(QStringLiteral("System closing down, called by QuitProg"));

    if (Letters.contains(QLatin1Char('R')))
        ExecuteFile(QCoreApplication::applicationFilePath(), UserRestartedSwitch, false, false);

    // The loop ends once the handler that called us has returned.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    return true;
}
