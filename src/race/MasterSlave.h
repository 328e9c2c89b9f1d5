#pragma once
// The master/slave link's handlers that the main window's messages reach.

#include <QChar>
#include <QString>

// A file received from the master is loaded.
// LEAST FORM: filled by the live outputs (src/race)
void MasterSlaveLoadSlaveFile();
// A transfer begins.
// LEAST FORM: filled by the live outputs (src/race)
void MasterSlaveDisplayReceivingFile();
// A transfer ended (Cancelled: the master gave it up).
// LEAST FORM: filled by the live outputs (src/race)
void MasterSlaveDisplayReceivedFile(bool Cancelled);
// Sends a data file to the other PC: 'P' preferences, 'E' entries, 'V' the requested result.
// LEAST FORM: filled by the live outputs (src/race)
void TransferFileMasterSlave(QChar Kind, int Option);
// Tells the slave PC to start its race.
// LEAST FORM: filled by the live outputs (src/race)
void MasterSlaveStartRace();
// Tells the slave PC that the race was stopped for a restart.
// LEAST FORM: filled by the live outputs (src/race)
void TellSlaveToCancelRace();
// Sends the handshake to the slave and waits for its answer.
// LEAST FORM: filled by the live outputs (src/race)
void RequestAckFromSlave();
// Asks the slave for the result of Race ("round,group letter,class name") and waits for it.
// LEAST FORM: filled by the live outputs (src/race)
void RequestRaceResultsFromSlave(const QString& Race);
