#include "race/MasterSlave.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"

namespace {
const QString LogName = QStringLiteral("MasterSlave");
}

void MasterSlaveLoadSlaveFile()
{
    if (!RecordBoundaryCall(QStringLiteral("MasterSlaveLoadSlaveFile")))
        LogText(LogName, QStringLiteral("load slave file"));
}

void MasterSlaveDisplayReceivingFile()
{
    if (!RecordBoundaryCall(QStringLiteral("MasterSlaveDisplayReceivingFile")))
        LogText(LogName, QStringLiteral("receiving file"));
}

void MasterSlaveDisplayReceivedFile(bool Cancelled)
{
    if (!RecordBoundaryCall(QStringLiteral("MasterSlaveDisplayReceivedFile"), Cancelled))
        LogText(LogName, Cancelled ? QStringLiteral("transfer cancelled") : QStringLiteral("file received"));
}

void TransferFileMasterSlave(QChar Kind, int Option)
{
    if (!RecordBoundaryCall(QStringLiteral("TransferFileMasterSlave"), Kind, Option))
        LogText(LogName, QStringLiteral("transfer ") + Kind);
}

void MasterSlaveStartRace()
{
    if (!RecordBoundaryCall(QStringLiteral("MasterSlaveStartRace")))
        LogText(LogName, QStringLiteral("start the slave's race"));
}

void TellSlaveToCancelRace()
{
    if (!RecordBoundaryCall(QStringLiteral("TellSlaveToCancelRace")))
        LogText(LogName, QStringLiteral("cancel the slave's race"));
}

void RequestAckFromSlave()
{
    if (!RecordBoundaryCall(QStringLiteral("RequestAckFromSlave")))
        LogText(LogName, QStringLiteral("request the slave's acknowledgement"));
}

void RequestRaceResultsFromSlave(const QString& Race)
{
    if (!RecordBoundaryCall(QStringLiteral("RequestRaceResultsFromSlave"), Race))
        LogText(LogName, QStringLiteral("request results from the slave: ") + Race);
}
