#pragma once

#include <memory>
// The listings of the lists a meeting keeps: driver point scores (one or every file of the
// point-score folder), the drivers' personal bests, the fastest times of the day, the track
// records, and the class heading of a frequency changes job. The point-score table and the
// personal bests are written by their owners through the output services.

#include <QChar>
#include <QString>
#include <QStringList>

class TPrintSystem;

// Prints driver point score Number. Mode "W" with a List only adds the printout's title to it;
// otherwise the job goes to the default destinations and is shown when Mode is " ".
void PrintDriverPScore(int Number, QStringList* List = nullptr, QChar Mode = QLatin1Char(' '));
// Prints every point score file of the point-score folder in order of name; in Mode " " only the
// selected point scores. A file whose name holds no number from 1 to 99 is skipped.
void PrintDriverPScoreAll(QStringList* List = nullptr, QChar Mode = QLatin1Char(' '));
// Prints the drivers' personal bests of the selected fastest-times file; Mode as above.
void PrintPersonalBests(QStringList* List = nullptr, QChar Mode = QLatin1Char(' '));
// Prints the fastest times of the day.
void PrintFTD();
// Prints the track records.
void PrintFTRecords();
// Prints into Job the heading of the frequency changes of race row Row's class.
void PrintFreqChanges(int Row, TPrintSystem& Job);
// Opens the "Frequency Changes" job and prints its heading for race row Row's class; null when
// the job did not open. The caller writes the changes and closes it.
std::unique_ptr<TPrintSystem> OpenFrequencyChangesPrintJob(int Row);
