#pragma once
// The one limit on what a network transfer may bring, whatever the protocol: a server whose answer
// never ends must not fill the memory or the disk, nor keep the transfer running for ever. Each
// transfer is given a limit fitting what it fetches; the receiving side counts every byte through
// Admit and stops the transfer at the first false.

#include <QString>
#include <QtGlobal>

class TTransferBound {
public:
    explicit TTransferBound(qint64 Limit) : FLimit(Limit) {}

    // Counts Size more bytes; false when they take the transfer past its limit (and from then on).
    bool Admit(qint64 Size);
    bool Exceeded() const { return FExceeded; }
    qint64 Limit() const { return FLimit; }
    qint64 Received() const { return FReceived; }

private:
    qint64 FLimit;
    qint64 FReceived = 0;
    bool FExceeded = false;
};

// What the user is told when a transfer was stopped at its limit.
QString TransferBoundText(qint64 Limit);
