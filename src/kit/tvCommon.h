#pragma once
// The kit's common routines: case conversion of typed names, locale-independent decimals,
// Boolean words of the data files, the layout file's path and the program-wide switches.

#include "kit/tvLogRoutine.h"

#include <QChar>
#include <QString>

class TResizeString;
class TResizeStringX2;

// Case conversion of names: 'L' leaves them, 'U' upper-cases, 'P' proper case (with the
// Mc, Mac and O' rules), then the excluded names of the settings restore their own spelling.
void ConvertCase(QString& Text);
void ConvertArrayElementCase(TResizeString& Strings, int Index);
void ConvertArrayElementCaseX2(TResizeStringX2& Strings, int Index1, int Index2);
void SetCaseConversion(QChar Mode);
QChar GetCaseConversion();
// The names whose capitalisation ConvertCase restores; the settings copy theirs in here.
TResizeString& ConversionExcludedNames();

// Reads a decimal number written with "." or "," whatever the locale; raises EConvertError,
// also for a sign after the separator ("1.-5") and for a number too large for a double.
double ParseDecimal(const QString& Text);
// Value as a data file may hold it: infinity and not-a-number, which no reader takes back,
// become 0.
double WritableDecimal(double Value);

// "TRUE" or "FALSE", as the data files hold Booleans; only an exact "TRUE" reads as true.
void BooleanToText(bool Value, QString& Text);
QString BooleanToText(bool Value);
bool TextToBoolean(const QString& Text);
// "True" or "False", as the log lines and recorded calls show Booleans.
QString BooleanToLogText(bool Value);

// The full path of the layout file of the current preference set; empty = no layouts.
void SetIniFileName(const QString& Name);
void GetIniFileName(QString& Name);
QString GetIniFileName();

// Set once at shut-down; background work stops when it is set.
void SetConnectionTerminating();
bool GetConnectionTerminating();
// Clears the flag again, for tests that run a shut-down and go on.
void ClearConnectionTerminatingForTest();

// The log routine of this unit; unset, the unit writes nothing.
extern TUnitLog CommonLog;
inline void SetCommonLogRoutine(TLogRoutine Routine) { CommonLog.Set(Routine); }

// Frees the module state at the end of the program.
void FinaliseCommon();
