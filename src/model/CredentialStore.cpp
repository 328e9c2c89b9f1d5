#include "model/CredentialStore.h"
#include "kit/tvTextFile.h"

#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QStandardPaths>

// Each line of the store: the set number, a tab, the field name, a tab and the value in its
// one-line form (EscapeText), so no value can break a line. The file is text in UTF-8.

namespace {

const QString StoreFolderName = QStringLiteral("Tarvex");
const QString StoreFileName = QStringLiteral("Credentials.dat");
constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

using TCredentials = QMap<QPair<uint16_t, QString>, QString>;

TCredentials ReadStore()
{
    TCredentials Entries;
    TOpenedFile Opened = OpenFileOfKind(CredentialStoreFileName(), TFileKind::Credentials);
    if (!Opened.File)
        return Entries;
    QFile& File = *Opened.File;
    while (!File.atEnd()) {
        const QString Line = QString::fromUtf8(File.readLine()).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        const QStringList Parts = Line.split(QLatin1Char('\t'));
        bool Ok = false;
        const uint SetNo = Parts.value(0).toUInt(&Ok);
        if (Parts.size() != 3 || !Ok || SetNo > 0xFFFF || Parts[1].isEmpty())
            continue;  // a damaged line is dropped; the others still count
        Entries.insert({static_cast<uint16_t>(SetNo), Parts[1]}, UnescapeText(Parts[2]));
    }
    return Entries;
}

} // namespace

QString CredentialStoreFileName()
{
    const QString DataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return JoinPath(JoinPath(DataFolder, StoreFolderName), StoreFileName);
}

QString ReadCredential(uint16_t SetNo, const QString& Field)
{
    return ReadStore().value({SetNo, Field});
}

void StoreCredentials(uint16_t SetNo, const QList<QPair<QString, QString>>& Values)
{
    TCredentials Entries = ReadStore();
    const TCredentials Before = Entries;
    for (const auto& [Field, Value] : Values) {
        if (Value.isEmpty())
            Entries.remove({SetNo, Field});
        else
            Entries.insert({SetNo, Field}, Value);
    }
    const QString FileName = CredentialStoreFileName();
    if (Entries == Before)
        return;

    LogText(QStringLiteral("StoreCredentials"), QStringLiteral("set %1").arg(SetNo));
    const auto Fail = [&FileName](const QString& Detail) {
        throw EInOutError(QStringLiteral("I/O error: cannot write the password store \"%1\" (%2)").arg(FileName, Detail));
    };
    if (!QDir().mkpath(QFileInfo(FileName).path()))
        Fail(QStringLiteral("cannot create its folder"));
    QSaveFile File(FileName);
    // The owner-only mode is set before a secret is written, on the temporary file as well.
    if (!File.open(QIODevice::WriteOnly) || !File.setPermissions(OwnerOnly))
        Fail(File.errorString());
    for (auto Entry = Entries.cbegin(); Entry != Entries.cend(); ++Entry) {
        const QString Line = QStringLiteral("%1\t%2\t%3\n").arg(Entry.key().first).arg(Entry.key().second, EscapeText(Entry.value()));
        File.write(Line.toUtf8());
    }
    if (!File.commit())
        Fail(File.errorString());
}
