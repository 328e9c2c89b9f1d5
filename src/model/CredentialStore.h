#pragma once
// The passwords of the preference sets, kept out of the set files: those files travel to
// backups, into the trace log and to a second PC. One file per user, readable and writable by
// its owner only (mode 0600), in the folder "Tarvex" of the user's data folder (XDG_DATA_HOME,
// else ~/.local/share), keyed by set number and field name.

#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>

QString CredentialStoreFileName();

// Secrets of the installation rather than of one preference set are kept under this number,
// which no set has.
inline constexpr uint16_t InstallationCredentialSet = 0xFFFF;

// The value kept for a field of a set; empty when there is none or the store cannot be read.
QString ReadCredential(uint16_t SetNo, const QString& Field);

// Keeps the values of fields of a set (field name, value); an empty value removes the field's
// entry. The store is replaced whole, never left half written; raises EInOutError when it cannot
// be written.
void StoreCredentials(uint16_t SetNo, const QList<QPair<QString, QString>>& Values);
