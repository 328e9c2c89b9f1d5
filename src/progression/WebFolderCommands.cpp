/*
 * Clears the published HTML pages from the local-network folders and sends individual result pages
 * by e-mail again. Clearing passes a chain of checks (the setting, the folder path, the operator's
 * yes) before the first file goes. Re-sending gathers rows from the race tables and the driver
 * database, takes back indexes into that list from a dialog, then writes and queues one page per
 * valid index.
 */
#include "progression/WebFolderCommands.h"

#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "output/WebPublishing.h"
#include "progression/CommandGuard.h"
#include "progression/ReSendEmailForm.h"
#include "results/IndividualResults.h"
#include "setup/DriverDatabaseOperations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString LanPagePattern = QStringLiteral("*.html");
constexpr QChar IndividualResultsMail = u'I';
constexpr QChar NoIndividualResults = u'N';

// Deletes the pages of Folder; a page that will not go is reported and the rest still go.
void DeleteLanPages(const QString& Folder)
{
    const QDir Dir(Folder);
    // entryList returns a finished list of names, so removing files inside the loop cannot disturb
    // the walk. Without the Hidden and System flags such files would be left off the list and stay
    // behind.
    for (const QString& Name : Dir.entryList({LanPagePattern}, QDir::Files | QDir::Hidden | QDir::System)) {
        QFile Page(Dir.filePath(Name));
        if (!Page.remove())
            PopupError(QStringLiteral("Error deleting HTML via LAN file: ") + Page.fileName() + QStringLiteral("\r\n")
                       + Page.errorString());
    }
}

// A relative or blank folder would name the working folder, whose pages are not ours to delete.
bool IsExistingFullPath(const QString& Folder)
{
    const QFileInfo Info(Folder);
    return !Folder.trimmed().isEmpty() && Info.isAbsolute() && Info.isDir();
}

} // namespace

TSeam<TReSendEmailDialog> ReSendEmailDialog;

void CleanOutHTMLviaLANFolder()
{
    const TPreferences& Settings = *LivePreferences;
    if (!Settings.HTMLviaLANUse)
        return;
    // The copy keeps the folder confirmed and the folder emptied the same, even if the preference
    // changes while the question is open.
    const QString Folder = Settings.HTMLviaLANDirectory;
    if (!IsExistingFullPath(Folder)) {
        PopupError(QStringLiteral("Clean Out HTML via LAN Folder:\r\nThe HTML via LAN folder \"") + Folder
                   + QStringLiteral("\" is not an existing folder given by its full path; nothing was deleted.\r\n"
                                    "Set it in Preferences."));
        return;
    }
    if (!PopupAskYesNo(QString(), QStringLiteral("Clean Out HTML via LAN Folder:\r\n") + Folder
                                      + QStringLiteral("\r\nDelete all files and recreate index?")))
        return;
    LogText(QStringLiteral("CleanOutHTMLviaLANFolder"), Folder);
    DeleteLanPages(Folder);
    // Unlike the main folder, an unusable temporary folder is skipped without a message.
    if (IsExistingFullPath(HTMLviaLANTemp))
        DeleteLanPages(HTMLviaLANTemp);
    // Comes last, as an index page written earlier would be deleted again if its name matched the
    // pattern.
    WriteHTMLIndexFile(Settings);
}

QList<TReSendEmailRow> ReSendEmailRows()
{
    QList<TReSendEmailRow> Rows;
    if (RaceData == nullptr || RaceEntries == nullptr)
        return Rows;
    for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row) {
        for (int Slot = 1; Slot <= RaceEntries->Name.GetLength(Row); ++Slot) {
            const QString Name = RaceEntries->Name.GetValue(Row, Slot);
            if (Name.trimmed().isEmpty() || !RaceEntries->SendHTMLviaEmail.GetValue(Row, Slot))
                continue;
            // A negative result means there is no database record to read; it is tested first
            // because the address is looked up by this index.
            const int Driver = DbFindDriver(Name);
            if (Driver < 0 || DriverDatabase->DriverData.EmailAddress.GetValue(Driver).trimmed().isEmpty())
                continue;
            Rows.append({Name, RaceData->Name.GetValue(Row)});
        }
    }
    return Rows;
}

void ReSendHTMLviaEmail()
{
    const TPreferences& Settings = *LivePreferences;
    if (!Settings.HTMLviaLANUse || !Settings.HTMLviaEmailSendEmails || Settings.HTMLIndividualDriver == NoIndividualResults) {
        PopupError(QStringLiteral("Requires HTML via LAN, HTML via Email, and printing of individual driver results to be "
                                  "selected in Preferences"));
        return;
    }
    if (!CheckCommandRequirement(QLatin1Char('E')))
        return;
    const QList<TReSendEmailRow> Rows = ReSendEmailRows();
    const TReSendEmailDialog Dialog = ReSendEmailDialog.Get();
    const QList<int> Chosen = Dialog ? Dialog(Rows) : AskReSendEmailRows(Rows);
    // Indexes count from 0 into Rows; one outside it, such as 5 with five rows, is passed over and
    // the others still go.
    for (const int Index : Chosen) {
        if (Index < 0 || Index >= Rows.size())
            continue;
        const TReSendEmailRow& Row = Rows[Index];
        const QString Page = WriteIndividualDriverHTMLFile(Row.ClassName, Row.DriverName);
        QueueHTMLviaEmail(Row.ClassName, Row.DriverName, Page, IndividualResultsMail);
    }
}
