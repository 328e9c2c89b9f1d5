#pragma once
// Stored race results adjusted after the meeting has moved on: the lists of the "Adjust Results"
// window (the race results of a folder, the drivers of the entries), a race result taken out of
// the results, a lap taken off a driver's best result or that result zeroed, and a result sent to
// the slave PC. The window is TWhatAdjustResultsForm (resultswindow/AdjustResultsForm).

#include <QChar>
#include <QList>
#include <QString>
#include <cstdint>

class TResizeRunRaceDriver;

// One race result file of the folder: "03:Buggy A Heat 2".
struct TAdjustRaceItem {
    QString Code;      // the file's two-character number
    QString FileName;  // full path
    QString Text;
};

// One named entry of the meeting: "Bob Jones: Buggy".
struct TAdjustDriverItem {
    QString Text;
    uint16_t Row = 0;
    uint16_t Slot = 0;
};

// What AdjustDriverResult does to the best result.
inline constexpr char16_t ADJUST_LAP_OFF = u'L';
inline constexpr char16_t ADJUST_ZERO = u'Z';

// The race result files of Folder ("Race Result" + two characters + ".dat"), sorted by name, each
// described from its header.
QList<TAdjustRaceItem> AdjustRaceItems(const QString& Folder);
// Every named slot of every race row of the entries, rows in order, slots 1 to MaximumCarsInRace.
QList<TAdjustDriverItem> AdjustDriverItems();

// Asks, then takes race result file FileName of Folder out of the results: the file is set aside
// under its ".BRS" name, or the next free one (SetResultFileAside), and for the meeting's own folder the lists the
// race held are checked against its cleared result. False, with the file kept, when the answer is
// No or the move fails (after saying why).
bool DeleteRaceResults(const QString& Folder, const QString& FileName);

// Takes one lap off (ADJUST_LAP_OFF) or zeroes (ADJUST_ZERO) the best stored result of the driver
// of entry Row, Slot, after asking; the corrected race is saved to AdjustResultFile and the lists
// brought up to date. Message 23 when he has no stored result.
void AdjustDriverResult(uint16_t Row, uint16_t Slot, QChar Mode);
// The change itself on car Car. Both work on the manual adjustments, so that the file read back
// gives the laps and time shown: a lap off lowers the manual laps by one, a zero cancels every
// lap and all the time.
void AdjustCarResult(TResizeRunRaceDriver& Cars, int Car, QChar Mode);

// Sends race result file FileName (by its number) to the slave PC; nothing for an empty name.
void SendRaceResultToSlave(const QString& FileName);
