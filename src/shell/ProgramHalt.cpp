/*
 * Logs the message, shows it with one Abort button, then throws EProgramHalt carrying it.
 */
#include "shell/ProgramHalt.h"

#include "kit/tvDialogs.h"
#include "kit/tvLog.h"

[[noreturn]] void HaltWithAbortMessage(const QString& Message)
{
    LogText(QStringLiteral("Halt"), Message);
    PopupAskButtons(QStringLiteral("Error"), Message, QStringLiteral("Abort"));
    throw EProgramHalt(Message);
}
