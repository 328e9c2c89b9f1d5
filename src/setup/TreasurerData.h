#pragma once
// The treasurer data of a meeting.

#include <QString>
#include <QStringList>
#include <memory>

// The treasurer file of the current meeting folder.
QString TreasurerFileName();
// The lines of the meeting folder's treasurer file without its version line, older layouts
// brought to the current one; none when the file is missing or a line is damaged.
std::unique_ptr<QStringList> ReadTreasurerData();
// Sorts the lines and writes them, after the version line, as the meeting's treasurer file
// (keeping a rollback copy first).
void SaveTreasurerData(QStringList& Lines);
