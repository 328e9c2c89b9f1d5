#pragma once
// The records of the driver database: adding, removing and moving drivers, sub-records and
// classes with every DrsPtr and ClassPtr kept right, a new database in memory, the display texts
// of a driver and the sorting of the drivers and sub-records.

#include <QChar>
#include <QString>
#include <cstdint>

class TResizeDatabase;

// The name a new driver gets, and the class a database always has.
inline const QString NewDriverName = QStringLiteral("A New Driver");
inline const QString DummyClassName = QStringLiteral("Dummy Class");

// A new driver record at Position; the drivers from there move one up.
void DbInsertRecord(int Position);
// Driver Driver and all its sub-records go; later drivers move one down.
void DbDeleteRecord(int Driver);
// A sub-record for Driver at the end of the list.
void DbInsertSubRecord(int Driver);
// N above 0: the N-th sub-record of DbCurrentDriver (nothing when it has fewer); N of 0 or below:
// sub-record -N.
void DbDeleteSubRecord(int N);
// The number of the N-th sub-record of DbCurrentDriver, or minus the first free number.
int WhatSubRecord(int N);
// A class record named Name (the one of that name, else the first free), its main settings
// reset; its number.
int InsertNewClass(const QString& Name);
// Class Class and its sub-records go; later classes move one down.
void DbDeleteClass(int Class);
// The memory becomes a new database of one driver with one sub-record in class 1.
void DBNewDatabase();
// The display text of driver Driver for the sort key Key ("C" club, "I" ID1, "L" last name,
// "M" user field 1, "R" newest date raced), the name for any other key; empty beyond the drivers.
QString DBConstruct(QChar Key, int Driver);
// The same texts for the keys C, I, L and M; the name for any other.
QString DbDriverDisplayText(int Driver, QChar Key);
// Sorts the drivers by Key (F, L, I, M, C or R; any other letter leaves them), equal keys keeping
// their order, and the sub-records newest first.
void SortDatabase(QChar Key, TResizeDatabase* Database);
