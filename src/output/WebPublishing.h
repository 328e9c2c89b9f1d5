#pragma once
// The results pages that go out after a race: the e-mail of a driver's page and the index page
// of the local-network folder.

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

class TPreferences;

// Queues the page PageFile to the driver DriverName of ClassName as a results e-mail (Kind 'I':
// the driver's individual results, 'Q' a combined or qualifying page), silently nothing unless
// the e-mails are on, the driver has an address in the driver database and his entry asks for
// them; a name with a line break or an address that is not one plain address is refused and
// logged (output/HTMLviaEmail).
void QueueHTMLviaEmail(const QString& ClassName, const QString& DriverName, const QString& PageFile, QChar Kind);

// Rewrites the local-network index page of the working folder and copies it into the
// local-network folder; nothing when the local-network pages are off or on the second PC.
void WriteHTMLIndexFile(const TPreferences& Settings);

// A row of the index page: the link to a printout and the link to a driver's page, either
// may be empty.
struct TIndexRow {
    QString Printout;
    QString Driver;
};
// The rows for the pages FileNames of the working folder: printouts left, drivers' pages right,
// each sorted by its link; the index page itself, hidden files and practice pages left out.
QList<TIndexRow> HTMLIndexRows(const QStringList& FileNames, bool Backslash);
