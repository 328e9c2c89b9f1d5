/*
 * Asks the routine in FreeDiskSpaceRoutine when one is set, otherwise QStorageInfo; an empty
 * folder name gives -1 there.
 */
#include "platform/DiskSpace.h"

#include <QStorageInfo>

TSeam<TFreeDiskSpaceRoutine> FreeDiskSpaceRoutine;

int64_t FreeDiskSpace(const QString& Folder)
{
    if (const auto Routine = FreeDiskSpaceRoutine.Get())
        return Routine(Folder);
    const QStorageInfo Storage(Folder);
    if (Folder.isEmpty() || !Storage.isValid() || !Storage.isReady())
        return -1;
    return Storage.bytesAvailable();
}
