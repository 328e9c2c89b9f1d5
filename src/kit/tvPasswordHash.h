#pragma once
// A password kept as a salted, slow hash on one line of text:
//   "!PBKDF2-SHA256$" iterations "$" salt (base64) "$" hash (base64)
// The password itself cannot be read back from it; it can only be checked.

#include <QString>

inline const QString PasswordHashMarker = QStringLiteral("!PBKDF2-SHA256$");
constexpr int PasswordHashIterations = 100000;

bool IsPasswordHash(const QString& Stored);
QString MakePasswordHash(const QString& Password, int Iterations = PasswordHashIterations);
// False for a wrong password and for a stored text that is not a well-formed hash.
bool VerifyPasswordHash(const QString& Stored, const QString& Password);
