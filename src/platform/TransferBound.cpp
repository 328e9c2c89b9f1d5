/*
 * Keeps a running count of bytes against a fixed limit and words the message for a transfer that
 * went past it.
 */
#include "platform/TransferBound.h"

#include <QLocale>

bool TTransferBound::Admit(qint64 Size)
{
    // Comparing with the remainder avoids overflowing a sum: with limit 100 and 90 received, 10
    // more pass and 11 fail.
    if (FExceeded || Size > FLimit - FReceived) {
        FExceeded = true;
        return false;
    }
    FReceived += Size;
    return true;
}

QString TransferBoundText(qint64 Limit)
{
    // The count with its thousands grouped, the same on every machine.
    const QString Bytes = QLocale(QLocale::English, QLocale::UnitedStates).toString(Limit);
    return QStringLiteral("The server sent more than %1 bytes, more than this transfer may take: the transfer was "
                          "stopped and nothing of it was kept.")
        .arg(Bytes);
}
