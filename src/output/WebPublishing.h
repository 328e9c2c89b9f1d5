#pragma once
// The results pages that go out after a race: the e-mail of a driver's page and the index page
// of the local-network folder.

#include <QChar>
#include <QString>

class TPreferences;

// Queues the page PageFile to the driver DriverName of ClassName as a results e-mail (Kind 'I':
// the driver's individual results). The driver name becomes part of the mail's subject, so the
// mail routine must refuse a name holding a carriage return or line feed.
// LEAST FORM: filled by the web files and e-mail (src/output)
void QueueHTMLviaEmail(const QString& ClassName, const QString& DriverName, const QString& PageFile, QChar Kind);

// Rewrites the local-network index page of the working folder under Settings.
// LEAST FORM: filled by the web files and e-mail (src/output)
void WriteHTMLIndexFile(const TPreferences& Settings);
