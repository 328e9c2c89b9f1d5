#pragma once
// The treasurer data of a meeting: one comma-text record per class and driver (class, driver,
// ID2, fee, owed, cash, PayPal, bank deposit, then the driver's misc item counts), kept for
// drivers who left the entries too, so the treasurer's report accounts for every fee taken.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class TResizeDriver;

// The treasurer file of Folder; empty: of the current meeting folder.
QString TreasurerFileName(const QString& Folder = QString());
// The lines of the meeting folder's treasurer file without its version line, older layouts
// brought to the current one; none when the file is missing or a line is damaged.
std::unique_ptr<QStringList> ReadTreasurerData();
// Sorts the lines and writes them, after the version line, as the meeting's treasurer file
// (keeping a rollback copy first), or as the treasurer file of another Folder (keeping none).
void SaveTreasurerData(QStringList& Lines, const QString& Folder = QString());
// The fields of a record written by a program of Version, brought to the current layout.
QStringList UpgradeTreasurerRecord(QStringList Items, const QString& Version);

// Brings the treasurer data in line with the entries: with RaceRow 0 every entry of the meeting,
// otherwise only Entry's entry [1, 1] under the class of race row RaceRow. The meeting's file is
// read and the result written back, or, given a Folder, into that folder's treasurer file (the
// meeting's own left as it is). A file that is there but unreadable is left as it is, and then
// nothing is written.
void UpdateTreasurerData(uint16_t RaceRow, const TResizeDriver* Entry, const QString& Folder = QString());
// Removes the first record of the class of race row Row and the driver at Slot, and saves.
void DeleteTreasurerRecord(int Row, int Slot);

// ---- The editor's data ----

// A record of a driver no longer entered, as the editor lists it.
struct TTreasurerEditRow {
    QString Driver;
    QString ClassName;
    int Line = 0;  // the record's position in the list
};
// The fee of a record; 0 when it does not read as a number.
double TreasurerRecordFee(const QString& Line);
// The records whose class and driver have no entry any more, in list order.
QList<TTreasurerEditRow> TreasurerEditRows(const QStringList& Lines);
// Writes the records with their fees set from Fees (one per line), after the version line,
// straight to the file: no sorting, no rollback copy.
void WriteEditedTreasurerData(QStringList Lines, const QList<double>& Fees);
// A fee as the file holds it: fixed-point, two decimals, "." whatever the locale.
QString TreasurerFeeText(double Fee);
