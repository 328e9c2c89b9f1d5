/*
 * Checks a file of credentials kept by set number and field name. The fixture works in a temporary
 * area, and the store's path is expected inside it. Each test writes through the store's own call
 * and then reads values back, or inspects the mode or raw bytes of the file. A write has to keep
 * the entries of other sets, restore the narrow file mode and leave out lines that cannot be read.
 */
#include "model/CredentialStore.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class CredentialStoreTest : public TTempAreaTest {};

// The mask keeps the nine permission bits and drops the file type. A file that cannot be examined
// gives 0, which cannot pass for the expected 0600.
mode_t ModeOf(const QString& FileName)
{
    struct stat Status {};
    if (stat(QFile::encodeName(FileName).constData(), &Status) != 0)
        return 0;
    return Status.st_mode & 0777;
}

} // namespace

TEST_F(CredentialStoreTest, LivesInTheUsersDataFolderReadableByTheOwnerOnly)
{
    EXPECT_EQ(CredentialStoreFileName(), Path(QStringLiteral(".local/share/Tarvex/Credentials.dat")));
    // Reading from a store that does not exist gives an empty text, and the next line checks that
    // it did not create the file.
    EXPECT_EQ(ReadCredential(1, QStringLiteral("OnlineEntriesPassword")), QString());
    EXPECT_FALSE(QFile::exists(CredentialStoreFileName()));

    StoreCredentials(1, {{QStringLiteral("OnlineEntriesPassword"), QStringLiteral("pw")}});
    EXPECT_EQ(ModeOf(CredentialStoreFileName()), 0600u);

    // A store whose mode was widened is narrowed again by the next write.
    QFile::setPermissions(CredentialStoreFileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    StoreCredentials(2, {{QStringLiteral("OnlineEntriesPassword"), QStringLiteral("pw2")}});
    EXPECT_EQ(ModeOf(CredentialStoreFileName()), 0600u);
}

TEST_F(CredentialStoreTest, KeepsEachSetsFieldsApart)
{
    // Tabs and line breaks would split an entry in a file of tab-separated lines, and a backslash
    // could be taken for an escape. The text must come back unchanged, including the letters
    // outside ASCII.
    const QString Awkward = QStringLiteral("tab\there, line\r\nbreak, back\\slash, caf\u00e9 \u20ac");
    StoreCredentials(1, {{QStringLiteral("A"), QStringLiteral("one-a")}, {QStringLiteral("B"), Awkward}});
    StoreCredentials(2, {{QStringLiteral("A"), QStringLiteral("two-a")}});
    EXPECT_EQ(ReadCredential(1, QStringLiteral("A")), QStringLiteral("one-a"));
    EXPECT_EQ(ReadCredential(1, QStringLiteral("B")), Awkward);
    EXPECT_EQ(ReadCredential(2, QStringLiteral("A")), QStringLiteral("two-a"));
    EXPECT_EQ(ReadCredential(2, QStringLiteral("B")), QString());

    // An empty value removes the entry and leaves the others.
    StoreCredentials(1, {{QStringLiteral("A"), QString()}});
    EXPECT_EQ(ReadCredential(1, QStringLiteral("A")), QString());
    EXPECT_EQ(ReadCredential(1, QStringLiteral("B")), Awkward);
    EXPECT_EQ(ReadCredential(2, QStringLiteral("A")), QStringLiteral("two-a"));
    // Looks at the bytes on disk: the removed value must be gone from the file, not just hidden
    // from reading.
    EXPECT_FALSE(ReadFileBytes(CredentialStoreFileName()).contains("one-a"));
}

TEST_F(CredentialStoreTest, DamagedLinesAreDroppedTheRestStillCounts)
{
    StoreCredentials(5, {{QStringLiteral("A"), QStringLiteral("kept")}});
    QByteArray Bytes = ReadFileBytes(CredentialStoreFileName());
    // The bad lines have no tabs, a set that is not a number, and a set number of 70000. They
    // stand before the good entry, so reading has to go on past them.
    Bytes.prepend("garbage without tabs\nx\tA\tnot a set\n70000\tA\ttoo big\n");
    WriteFileBytes(CredentialStoreFileName(), Bytes);
    EXPECT_EQ(ReadCredential(5, QStringLiteral("A")), QStringLiteral("kept"));
    StoreCredentials(6, {{QStringLiteral("A"), QStringLiteral("six")}});
    EXPECT_EQ(ReadCredential(5, QStringLiteral("A")), QStringLiteral("kept"));
    // Storing set 6 wrote the file anew from the entries that could be read, which is how the
    // damaged lines disappeared.
    EXPECT_FALSE(ReadFileBytes(CredentialStoreFileName()).contains("garbage"));
}
