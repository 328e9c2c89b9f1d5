#pragma once
// Each driver's results over the meeting (one store entry per race name and driver, one column
// per round, his crossing times lap by lap), and his own results page for the local-network
// folder, which is also the body of his results e-mail.

#include <QString>

class TResizeRunRace;

// The entry of RaceName and DriverName (compared trimmed, without regard to case); the number of
// entries + 1 when there is none.
int FindIndividualResult(const QString& RaceName, const QString& DriverName);

// Adds the results of every driver of Race to the per-driver results store; the race's round
// run again overwrites that round.
void UpdateIndividualDriverResults(const TResizeRunRace& Race);

// Writes the results page of DriverName in ClassName when individual pages are in use; the
// page's file name, empty when none was written (also when the page could not be written).
QString WriteIndividualDriverHTMLFile(const QString& ClassName, const QString& DriverName);

// Writes the local-network results page of entry Entry (from 1) of the per-driver results store
// and copies it into the local-network folder; the page's file name. A page that cannot be
// written is reported on the status line and in the log and gives an empty name: the other
// drivers' pages still go out.
QString WriteIndividualDriverHTMLPage(int Entry);
