#pragma once
// The backup data area: a second folder tree (BackupDataRoot, usually on another drive) that
// receives a copy of each user data file whenever it is saved, at the same place relative to the
// version data area, so that a failed disk or a lost PC does not lose a meeting. It is in use
// while UseBackupDataArea is on; a missing drive or a failed copy switches it off for the run.
// Apart from it, BackupSettingsFiles copies the settings files into the meeting folder.

#include <QChar>
#include <QString>
#include <cstdint>

// Folder below the backup root that receives files lying outside the version data area, each at
// its own full path (a drive letter kept as a folder name).
inline const QString OutsideDataAreaFolder = QStringLiteral("Outside Data Area");

// Tests that the backup root is there (a folder path beginning with two delimiters, a network
// share, is not tested); while it is not, asks to try again or to switch the backup off.
void CheckForValidBackupDataArea();
// The data file a kind names (the TRollbackKind letters B, D, E, F and G, with a two-character
// number code or, when Code is empty, the selected file), or for 'R' the full path in Code.
QString BackupSourceFile(QChar Kind, const QString& Code);
// Lines between a numbered data file's version line and its description line: 'B' 1, 'D' and
// 'F' 3, any other kind 0.
uint16_t GetDescriptionLineOffset(const QString& VersionLine, QChar Kind);
// Where the backup of Source goes: its place relative to the version data area repeated below
// the backup root; a file outside the data area goes below OutsideDataAreaFolder. Never a place
// outside the backup root; empty when no root is set.
QString BackupDataAreaPath(const QString& Source);
// Copies one data file into the backup data area, asking first when the backup there is newer.
void CopyFileToBackupDataArea(QChar Kind, const QString& Code = QString());
// Copies File, which the program is about to replace, into the backup data area beside the
// copies kept there before: under its own name the first time, then under the first numbered
// name still free ("Race Result01 (2).BRS"), so that no copy kept there is overwritten.
void KeepCopyInBackupDataArea(const QString& File);
// Copies every database, point score, fastest-times list, preference set and the meeting's
// entries into the backup data area.
void InitialCopyFileToBackupDataArea();
// Copies Settings.ini and the current preference set, database and fastest-times files into the
// folder Backup inside the meeting folder.
void BackupSettingsFiles();
