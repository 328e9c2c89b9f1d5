#pragma once
// The master/slave link's handlers that the main window's messages reach. Least forms until
// the link is in place.

#include <QChar>

// A file received from the master is loaded.
void MasterSlaveLoadSlaveFile();
// A transfer begins; a transfer ended (Cancelled: the master gave it up).
void MasterSlaveDisplayReceivingFile();
void MasterSlaveDisplayReceivedFile(bool Cancelled);
// Sends a data file to the other PC: 'P' preferences, 'E' entries, 'V' the requested result.
void TransferFileMasterSlave(QChar Kind, int Option);
