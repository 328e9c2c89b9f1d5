#pragma once
// Zip archives through libzip: the log-file tools pack session logs into one archive.

#include <QString>
#include <QStringList>
#include <functional>

// Overall progress of writing an archive, 0.0 to 1.0.
using TZipProgress = std::function<void(double Fraction)>;

// Writes a new archive at ArchivePath holding each of Files (names relative to BaseFolder,
// stored under those names) with the fastest compression, no encryption and no Zip64 unless a
// file needs it, and Comment as the archive's comment. An existing file at ArchivePath is
// replaced. False with Error set when a file cannot be added or the archive not written; no
// partial archive is left behind.
bool WriteZipArchive(const QString& ArchivePath, const QString& BaseFolder, const QStringList& Files,
                     const QString& Comment, const TZipProgress& Progress, QString& Error);

// What an archive holds: its comment and its entry names in stored order. False when the file is
// no readable archive.
bool ReadZipArchive(const QString& ArchivePath, QString& Comment, QStringList& Names);
// The content of one entry; empty when it is missing.
QByteArray ReadZipEntry(const QString& ArchivePath, const QString& Name);
