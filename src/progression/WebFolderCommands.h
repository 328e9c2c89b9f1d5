#pragma once
// Two operator commands around a meeting's published results: emptying the local-network page
// folders (so that a new meeting does not show the old one's pages) and sending the results
// e-mails again to drivers the operator picks.

#include "kit/tvSeam.h"

#include <QList>
#include <QString>
#include <functional>

// Asks first, then deletes every "*.html" of the local-network folder and of its temporary
// folder and writes the index page again. Nothing while the local-network pages are off; a folder
// setting that is not an existing full path is refused, with a message, and nothing is deleted.
void CleanOutHTMLviaLANFolder();

// One driver who receives his results by e-mail, in one class.
struct TReSendEmailRow {
    QString DriverName;
    QString ClassName;
    bool operator==(const TReSendEmailRow&) const = default;
};

// Every driver slot whose driver has an e-mail address in the database and whose entry asks for
// results e-mails, one row per race row and slot.
QList<TReSendEmailRow> ReSendEmailRows();

// Shows the rows and gives the indexes of those chosen for sending (empty on Close). Unset, the
// dialog shows; tests put their own here.
using TReSendEmailDialog = std::function<QList<int>(const QList<TReSendEmailRow>& Rows)>;
extern TSeam<TReSendEmailDialog> ReSendEmailDialog;

// Lists the e-mail drivers and writes and queues the results page of each one chosen.
void ReSendHTMLviaEmail();
