#pragma once
// Keeps a text such as a password from standing in a data file as plain text. The scrambled form
// has one byte per character of the text in the data files' code page; no key is needed, so this
// hides a value from a casual glance and protects nothing.

#include <QByteArray>
#include <QString>

QByteArray ScrambleText(const QString& Text);
// UnscrambleText(ScrambleText(t)) == t for every text t the code page can hold.
QString UnscrambleText(const QByteArray& Scrambled);

// The amount added to the byte at 1-based position Position.
int ScrambleOffset(int Position);
