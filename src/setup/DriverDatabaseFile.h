#pragma once
// The driver database file: one comma-text file per database (1 to 99) in the database folder,
// the selected one (SelectedDataBase) held in DriverDatabase while it is loaded. The layout is
// described in DriverDatabaseFile.cpp.

#include "kit/tvExceptions.h"
#include "kit/tvSeam.h"
#include "kit/tvTextFile.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>

// The record the database window shows and most record commands act on, from 1.
extern uint16_t DbCurrentDriver;
// Driver records and sub-records in use.
extern uint16_t DbDriverCount;
extern uint16_t DbSubRecordCount;
// The database, or the settings shown beside it, were changed while its window was open.
extern bool DatabaseChanged;
extern bool DatabaseSettingsChanged;

// A line of a database file that cannot be read. The message names the line (from 1).
class EDatabaseFileError : public ETarvexError {
public:
    EDatabaseFileError(int LineNumber, const QString& Problem);
    int LineNumber() const { return FLineNumber; }

private:
    int FLineNumber;
};

// The file of the selected database: the database folder, DataBaseMain, the number's file code
// and DataBaseExt.
QString DatabaseFileName();

// Empties DriverDatabase, makes driver 1 current, counts nothing and describes the memory as a
// new database of now. DatabaseLoaded is left as it is.
void InitialiseDatabase();

// The lines of the file for DriverDatabase. ForLog: the copy the log gets, with the personal
// fields of every driver (name, addresses, phones, e-mail, web site, note, phonetic text,
// transponder history) replaced by "Data wiped".
QStringList DatabaseFileLines(bool ForLog);

// Reads a database file into DriverDatabase (emptied by the caller), DatabaseDescription and the
// counts. Every line read goes to Trace (when given), a driver's personal fields wiped. A damaged line, or
// the end of the file where a line must follow, raises EDatabaseFileError; what was read before
// stays in memory.
class TDatabaseFileReader {
public:
    using TTrace = std::function<void(const QString& Line)>;
    using TProgress = std::function<void(const QString& Text)>;
    TDatabaseFileReader(PTextFile File, TTrace Trace, TProgress Progress);

    void Read();
    const QString& FileVersion() const { return FFileVersion; }
    // Lines read so far, also when the read failed.
    int LinesRead() const { return FLineNumber; }

private:
    QString NextLine(bool Required = true);
    // Hands Line to the trace, when there is one.
    void Trace(const QString& Line) const;
    bool Passes(const char* Gate) const;
    // False at the end line of the class section.
    bool ReadClass(int Class);
    void ReadClassSettings(int Class, const QString& Line, int Position);
    void ReadDriver(int Driver, const QString& Line);
    // False once the record read ends the list (DrsPtr 0).
    bool ReadSubRecord(int Record, const QString& Line);

    PTextFile FFile;
    TTrace FTrace;
    TProgress FProgress;
    int FLineNumber = 0;
    QString FFileVersion;
    // The answers of Passes, asked for every driver and sub-record, by gate; the version is
    // read before the first question.
    mutable std::map<const char*, bool> FPasses;
};

// Progress texts of a load that reports to the splash screen; unset, they go nowhere.
using TSplashProgressRoutine = std::function<void(const QString& Text)>;
extern TSeam<TSplashProgressRoutine> DatabaseSplashProgress;

// Reads the selected database file into DriverDatabase and sets DatabaseDescription and
// DatabaseLoaded. CheckFileFirst: the file must exist beforehand; ProgressToSplash: progress
// texts go to the splash screen, otherwise to a wait box. A damaged file leaves nothing loaded
// (DatabaseLoaded false, so no save can write the part read over the file) and offers a backup
// copy.
void LoadDatabase(bool CheckFileFirst, bool ProgressToSplash);

// Writes DriverDatabase to the selected database's file, keeping the old file as a rollback
// copy and copying the new one to the backup data area. Refused while no database is loaded.
// True when the file was written.
bool SaveDatabase();
