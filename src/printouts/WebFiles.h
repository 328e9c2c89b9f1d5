#pragma once
// The meeting's web files in one run: the chosen reports as linked HTML pages with an index, or
// as JPEG or PDF files, and the XML and CSV files of every driver's race results, all written
// into the meeting's reports folder for uploading.

#include <QString>
#include <QStringList>
#include <functional>

class TResizeRunRace;
class TCustomDialogForm;

// With Automatic false the selection dialog is asked first (Cancel writes nothing); with true
// the stored choices are used for every class.
void CreateWebFiles(bool Automatic);

// The distinct class names of the meeting, rows from 1 up to the first empty name.
QStringList WebFilesClassNames();

// Builds the selection dialog's controls on Dialog from the settings in force (radio buttons,
// twelve boxes, the class list); OK stores them with StoreWebFilesChoices.
void BuildWebFilesDialog(TCustomDialogForm& Dialog, bool Automatic);
// Writes the dialog's choices into the settings in force and saves them; gives the ticked
// classes.
QStringList StoreWebFilesChoices(TCustomDialogForm& Dialog);

// The run with the settings in force, for the classes in Selected (compared without regard to
// case). Progress gets each progress line, FolderLine the reports folder at the end. Raises
// EInOutError when a data file cannot be written, after the settings changed for the run were
// put back.
void RunWebFiles(const QStringList& Selected, const std::function<void(const QString&)>& Progress,
                 const std::function<void(const QString&)>& FolderLine);

// One race of AllDriverResults.xml, "    <race>" to "    </race>"; Race has its positions.
QStringList WebFilesXmlRace(TResizeRunRace& Race);
// The CSV records of one race, one per named car.
QStringList WebFilesCsvRecords(TResizeRunRace& Race);
// The comma list of a car's laps in seconds with three decimals, always with ".".
QString WebFilesLapList(TResizeRunRace& Race, int Car);
// Text made safe for an XML value: "&" and "<" as entities; characters XML cannot carry left out.
QString EscapeXMLText(const QString& Text);
// The index page's text of a title: without a leading "Print ".
QString IndexLinkText(const QString& Title);
