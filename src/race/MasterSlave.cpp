#include "race/MasterSlave.h"

#include "kit/tvLog.h"

namespace {
const QString LogName = QStringLiteral("MasterSlave");
}

void MasterSlaveLoadSlaveFile() { LogText(LogName, QStringLiteral("load slave file")); }

void MasterSlaveDisplayReceivingFile() { LogText(LogName, QStringLiteral("receiving file")); }

void MasterSlaveDisplayReceivedFile(bool Cancelled)
{
    LogText(LogName, Cancelled ? QStringLiteral("transfer cancelled") : QStringLiteral("file received"));
}

void TransferFileMasterSlave(QChar Kind, int) { LogText(LogName, QStringLiteral("transfer ") + Kind); }
