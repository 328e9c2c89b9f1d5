#pragma once
// Starting a program or opening a document, folder or address with the desktop's own choice.
// A program is started with its parameters as an argument list, never through a shell, so no
// text of the caller is ever run as a command line.

#include <QString>

// Opens File: a program is started with Parameters (split into arguments as a command line
// splits them, with quotes grouping), anything else goes to the desktop's opener. With Wait,
// returns only when a started program has ended, keeping the program's events flowing.
// StartInFolder runs it in File's folder. 0 on success, else the system's error number
// (ENOENT when the file does not exist).
int ExecuteFile(const QString& File, const QString& Parameters, bool Wait, bool StartInFolder);
