#pragma once
// The free space of the file system that holds a folder.

#include "kit/tvSeam.h"

#include <QString>
#include <cstdint>
#include <functional>

// Bytes free to this user on the file system holding Folder; -1 when it cannot be read.
int64_t FreeDiskSpace(const QString& Folder);

// Where FreeDiskSpace asks; tests put a fixed answer here.
using TFreeDiskSpaceRoutine = std::function<int64_t(const QString& Folder)>;
extern TSeam<TFreeDiskSpaceRoutine> FreeDiskSpaceRoutine;
