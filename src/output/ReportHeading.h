#pragma once
// The heading every report begins with (meeting title, report title on its band, the club's
// web address on HTML pages, the program line and the meeting date), printed into a job or
// written into a file; the list of printout titles a web-files run collects; and what happens
// after each job (status lines, the local-network index page).

#include "kit/tvTextFile.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class TPrintSystem;

// The heading on a job. Mode "P", or "PN" without meeting title and date; Index is the band
// colour (0 none).
void PrintHeading(TPrintSystem& Job, const QString& Mode, uint16_t Index, const QString& Heading);
// The heading written into File. Modes "H" and "h" (HTML, "h" without the meeting title); the
// text modes "W", "T", "F", "C", "D" (Index: the point score), "1" and "2"; a second letter "X"
// leaves out the lines after the first two.
void PrintHeading(PTextFile File, const QString& Mode, uint16_t Index, const QString& Heading);
// The program line of the text-file headings; readers take the version after its first ":".
QString ProgramVersionLine();

// The titles of a web-files run, in the order of its pages: set while the run lasts.
extern std::unique_ptr<QStringList> PrintoutList;
extern uint16_t PrintoutListPos;
// A bar of Previous, Index and Next links instead of the drop-down list of pages.
extern bool WebFilesIndexWanted;
void AddToPrintoutList(QStringList& List, const QString& Title);

// The mode of a report routine: blank prints and shows the output, 'W' only adds the page's
// title to the list of a web-files run, any other letter prints without showing.
using TReportMode = QChar;

// After each job: the status line of its file, and for local-network pages the index page and
// the copy into the local-network folder.
void OnPrinterClose(TPrintSystem& Job);
// Sets the print system's heading and after-job hooks to the routines above.
void InstallReportHeadingHooks();
