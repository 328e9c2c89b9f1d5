/*
 * Makes and checks one-line password hashes with OpenSSL's PBKDF2. Making and checking share
 * DeriveHash; the iteration count and salt travel in the stored text, so older lines still check
 * after the default count changes.
 */
#include "kit/tvPasswordHash.h"

#include "kit/tvLog.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace {

constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;
// A stored count above this is taken as damage: checking it would stall the program.
constexpr int MaximumIterations = 10000000;

// Throws when OpenSSL fails, which also reaches callers of VerifyPasswordHash.
QByteArray DeriveHash(const QString& Password, const QByteArray& Salt, int Iterations)
{
    const QByteArray Utf8 = Password.toUtf8();
    QByteArray Hash(HashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(Utf8.constData(), Utf8.size(), reinterpret_cast<const unsigned char*>(Salt.constData()),
                          Salt.size(), Iterations, EVP_sha256(), Hash.size(),
                          reinterpret_cast<unsigned char*>(Hash.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return Hash;
}

} // namespace

bool IsPasswordHash(const QString& Stored)
{
    return Stored.startsWith(PasswordHashMarker);
}

QString MakePasswordHash(const QString& Password, int Iterations)
{
    QByteArray Salt(SaltBytes, '\0');
    // A fresh salt each time gives equal passwords different lines.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(Salt.data()), Salt.size()) != 1)
        throw std::runtime_error("no random bytes for a password salt");
    return PasswordHashMarker + QString::number(Iterations) + u'$' + QString::fromLatin1(Salt.toBase64()) + u'$'
           + QString::fromLatin1(DeriveHash(Password, Salt, Iterations).toBase64());
}

bool VerifyPasswordHash(const QString& Stored, const QString& Password)
{
    if (!IsPasswordHash(Stored))
        return false;
    // The marker ends in "$" and is cut off first, which leaves exactly three parts; base64 itself
    // contains no "$".
    const QStringList Parts = Stored.mid(PasswordHashMarker.size()).split(u'$');
    bool IterationsRead = false;
    // With another number of parts IterationsRead stays false and the line is rejected below.
    const int Iterations = Parts.size() == 3 ? Parts[0].toInt(&IterationsRead) : 0;
    const QByteArray Salt = Parts.size() == 3 ? QByteArray::fromBase64(Parts[1].toLatin1()) : QByteArray();
    const QByteArray Hash = Parts.size() == 3 ? QByteArray::fromBase64(Parts[2].toLatin1()) : QByteArray();
    // The length check matters because the comparison reads 32 bytes from Hash.
    if (!IterationsRead || Iterations < 1 || Iterations > MaximumIterations || Salt.isEmpty()
        || Hash.size() != HashBytes) {
        LogText(QStringLiteral("VerifyPasswordHash"), QStringLiteral("stored password hash is damaged"));
        return false;
    }
    const QByteArray Candidate = DeriveHash(Password, Salt, Iterations);
    // Takes the same time wherever the bytes differ, so timing does not show how much matched.
    return CRYPTO_memcmp(Candidate.constData(), Hash.constData(), HashBytes) == 0;
}
