#pragma once
// The printed result sheet of one run race.

#include <QChar>
#include <QStringList>

class TPrintSystem;
class TResizeRunRace;

// The mode of a report routine: blank prints and shows the output, 'W' only adds the page's
// title to the list of a web-files run, any other letter prints without showing.
using TReportMode = QChar;

// The result sheet of Race. With Job the rows go into that job (no detail block) and the job
// stays open; without, a job is opened for the race results destinations and closed here.
void PrintResults(TResizeRunRace& Race, TPrintSystem* Job, QStringList* List, TReportMode Mode);
