#pragma once
// The code page of the data files. Files written by the program use Windows-1252 so that a data
// area moves between installations unchanged; a character the code page lacks is written as "?".

#include <QByteArray>
#include <QString>

QString AnsiToText(const QByteArray& Bytes);
QByteArray TextToAnsi(const QString& Text);
