#pragma once
// Small routines the whole program shares.

#include <QString>

// One-line form of a text: a backslash is doubled; control characters, "<", ">" and codes
// 127 to 999 become a backslash and three decimal digits; codes of 1000 and above become
// a backslash, "u" and four hexadecimal digits (a form that older files cannot hold, since
// every backslash they hold stands doubled or before digits).
QString EscapeText(const QString& Text);
// The inverse; an escape that is not well formed is kept literally.
QString UnescapeText(const QString& Text);
