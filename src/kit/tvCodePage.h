#pragma once
// The code page of the data files. Files written by the program use Windows-1252 so that a data
// area moves between installations unchanged; a character the code page lacks is written as "?"
// unless the writer keeps the value in its marked form (CodePageSafeText).

#include <QByteArray>
#include <QChar>
#include <QString>

QString AnsiToText(const QByteArray& Bytes);
QByteArray TextToAnsi(const QString& Text);
// The byte of one character; "?" when the code page lacks it.
char CharToAnsi(QChar Char);
// UTF-8 text, or Windows-1252 when the bytes are not UTF-8 (files of older installations).
QString Utf8OrAnsiToText(const QByteArray& Bytes);
// True when every character of Text has its own byte in the code page.
bool FitsCodePage(const QString& Text);

// A value of a data file that begins with this mark holds the rest in its EscapeText form.
inline constexpr QChar EscapeMark = QChar(1);
// The mark and the EscapeText form of Text.
QString MarkedText(const QString& Text);
// Text as a code-page data file keeps it: unchanged when the code page holds every character of
// it and it does not begin with the mark itself, else in its marked form, so that no letter of a
// name turns into "?" and older files (which hold no marked values) read as they always did.
QString CodePageSafeText(const QString& Text);
// The inverse of both: a value beginning with the mark is unescaped, any other is the text.
QString UnmarkedText(const QString& Value);
