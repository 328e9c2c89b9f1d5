#pragma once
// Each driver's results over the meeting, and his own results page.

#include <QString>

class TResizeRunRace;

// Adds the results of every driver of Race to the per-driver results store.
// LEAST FORM: filled by the results (src/results)
void UpdateIndividualDriverResults(const TResizeRunRace& Race);

// Writes the results page of DriverName in ClassName when individual pages are in use; the
// page's file name, empty when none was written.
// LEAST FORM: filled by the results (src/results)
QString WriteIndividualDriverHTMLFile(const QString& ClassName, const QString& DriverName);

// Writes the local-network results page of entry Entry (from 1) of the per-driver results store.
// LEAST FORM: filled by the results (src/results)
void WriteIndividualDriverHTMLPage(int Entry);
