#include "output/WebUpload.h"

#include "kit/tvDialogs.h"
#include "kit/tvEventWait.h"
#include "kit/tvExceptions.h"
#include "kit/tvFTP.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "kit/tvTextFile.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/ShellServices.h"
#include "output/HtmlWriter.h"
#include "output/ReportHeading.h"
#include "output/WebPublishing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <optional>

TSeam<TWebUploadWaitRoutine> WebUploadWait{TWebUploadWaitRoutine(WaitWithEvents)};

namespace {

const QString UploadLog = QStringLiteral("UploadWebFilesToServer");
const QString CheckLog = QStringLiteral("CheckWebFilesFTPConnection");
const QString LinkStart = QStringLiteral("<A HREF=\"");
const QString LinkEnd = QStringLiteral("</A><BR>");
const QString ConnectFailedText = QStringLiteral("Unable to connect to FTP site: ");
const QString SendFailedText = QStringLiteral("Error sending to FTP server:\r\n");
constexpr int ConnectedPauseMs = 200;
// The reply of a server that has no such file: the overall index does not exist yet.
const QString FileNotFoundReply = QStringLiteral("550");
// The overall index page: one link line a meeting.
constexpr qint64 OverallIndexPageLimit = 16 * 1024 * 1024;

void Status(const QString& Text, const QString& Options = QString())
{
    LogText(UploadLog, Text);
    AddStatusBarMessage(Text, Options);
}

void Pause(int Milliseconds)
{
    if (const TWebUploadWaitRoutine Wait = WebUploadWait.Get())
        Wait(Milliseconds);
}

// The component set for the web server of Settings. The password goes to the component only,
// never into a log line.
void SetAccount(TtvFTP& FTP, const TPreferences& Settings)
{
    FTP.Host = Settings.HTMLCreateWebFilesAddress.trimmed();
    FTP.Username = Settings.HTMLCreateWebFilesUsername;
    FTP.Password = Settings.HTMLCreateWebFilesPassword;
}

// Makes Folder (it may be there already, so a refusal is no error) and changes into it; the
// server's or the component's reason in Error when the change failed.
bool MakeAndEnterFolder(TtvFTP& FTP, const QString& Folder, QString& Error)
{
    try {
        FTP.MakeDir(Folder);
    } catch (const EFTPError& Refused) {
        LogText(QStringLiteral("MakeAndEnterFolder"), Refused.Message());
    }
    try {
        FTP.ChangeDir(Folder);
        return true;
    } catch (const EFTPError& Refused) {
        Error = Refused.Message();
        return false;
    }
}

// Changes into Folder; on failure shows Heading + Folder + the reason and disconnects.
bool EnterUploadFolder(TtvFTP& FTP, const QString& Folder, const QString& Heading)
{
    QString Error;
    // Without a name the files would land in the folder above, beside every other meeting's.
    if (Folder.isEmpty())
        Error = QStringLiteral("No folder name\r\n");
    else if (MakeAndEnterFolder(FTP, Folder, Error))
        return true;
    PopupError(Heading + Folder + QStringLiteral("\r\n") + Error);
    FTP.Disconnect();
    return false;
}

// The name of the meeting folder: the last part of SaveDirectory.
QString MeetingFolderName()
{
    QString Folder = QDir::fromNativeSeparators(SaveDirectory);
    while (Folder.size() > 1 && Folder.endsWith(QLatin1Char('/')))
        Folder.chop(1);
    return Folder.isEmpty() ? QString() : QFileInfo(Folder).fileName();
}

// A folder name that cannot reach elsewhere from the server's folder of meetings.
bool IsPlainFolderName(const QString& Folder)
{
    if (Folder.isEmpty())
        return false;
    for (const QString& Bad : {QStringLiteral("/"), QStringLiteral("\\"), QStringLiteral("..")})
        if (Folder.contains(Bad))
            return false;
    return true;
}

// The folder name a link's reference (HTML entities already decoded) names. Pages of earlier
// versions hold the name as it is ("Club Day"), later ones URL-encoded ("Club%20Day"): a
// reference that is exactly what the encoding makes of its decoded form was encoded, any other
// ("100% Club", "Truggy #2") stands as it is.
QString FolderOfReference(const QString& Reference)
{
    const QByteArray Bytes = Reference.toUtf8();
    const QString Decoded = QUrl::fromPercentEncoding(Bytes);
    return QUrl::toPercentEncoding(Decoded, "/") == Bytes ? Decoded : Reference;
}

struct TMeetingLink {
    QString Folder;  // the folder's own name
    QString Text;    // plain text
};

std::optional<TMeetingLink> ParseMeetingLink(const QString& Line, const QString& IndexName)
{
    const QString Trimmed = Line.trimmed();
    if (!Trimmed.startsWith(LinkStart) || !Trimmed.endsWith(LinkEnd) ||
        Trimmed.contains(QStringLiteral("Website:")))
        return std::nullopt;
    const QString Inner = Trimmed.mid(LinkStart.size(), Trimmed.size() - LinkStart.size() - LinkEnd.size());
    const qsizetype Quote = Inner.indexOf(QLatin1Char('"'));
    if (Quote < 0 || Inner.mid(Quote, 2) != QStringLiteral("\">"))
        return std::nullopt;
    const QString Held = Inner.left(Quote);
    // Markup inside the quotes: not a line this program wrote.
    if (Held.contains(QLatin1Char('<')))
        return std::nullopt;
    const QString Reference = UnescapeHTMLText(Held);
    const QString Page = IndexName + QStringLiteral(".html");
    QString Folder;
    for (const QString& Target : {QLatin1Char('/') + Page, QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(Page))})
        if (Folder.isEmpty() && Reference.endsWith(Target))
            Folder = FolderOfReference(Reference.chopped(Target.size()));
    if (!IsPlainFolderName(Folder))
        return std::nullopt;
    return TMeetingLink{Folder, UnescapeHTMLText(Inner.mid(Quote + 2))};
}

// The link is URL-encoded so that a folder named with "#", "%", "?", blanks or accented letters
// is reached.
QString MeetingLinkLine(const QString& Folder, const QString& Text, const QString& IndexName)
{
    return LinkStart + HTMLFileLink(Folder + QLatin1Char('/') + IndexName + QStringLiteral(".html")) + QStringLiteral("\">")
           + EscapeHTMLText(Text) + LinkEnd;
}

// True when the folder listing Lines (parsed by the component too) names the file Name; a line
// of a form the component cannot parse counts when it ends in the name, so that an unusual
// server is never taken for one without the file.
bool ListingHolds(const TtvFTP& FTP, const QStringList& Lines, const QString& Name)
{
    for (const TtvFTPListItem& Item : FTP.DirectoryListing())
        if (Item.FileName == Name)
            return true;
    for (const QString& Line : Lines)
        if (Line == Name || Line.endsWith(QLatin1Char(' ') + Name))
            return true;
    return false;
}

void WriteOverallIndexPage(const QString& FileName, const QStringList& Links)
{
    TTextFile Page;
    Page.OpenWrite(FileName);
    WriteHTMLHeader(&Page, 0);
    PrintHeading(&Page, QStringLiteral("h"), 0, QStringLiteral("Overall Meetings Index"));
    Page.WriteLine(QStringLiteral("    <CENTER>"));
    for (const QString& Link : Links)
        Page.WriteLine(Link);
    WriteHTMLIndexFooter(&Page);
    Page.Close();
}

// From the meeting's folder on the server: the overall index page downloaded, this meeting's
// line put in, and the page uploaded again. False when the upload must stop at once (the
// connection is closed then).
bool UpdateOverallIndex(TtvFTP& FTP, const QString& MeetingFolder)
{
    try {
        FTP.ChangeDirUp();
    } catch (const EFTPError& Refused) {
        PopupError(QStringLiteral("Unable to access server parent directory \r\n") + Refused.Message());
        FTP.Disconnect();
        return false;
    }
    const QString PageName = IndexFile + QStringLiteral(".html");
    QDir().mkpath(TempFiles);
    const QString LocalPage = QDir(TempFiles).filePath(PageName);
    // A passing failure must not cost every other meeting its link: the server's page stays.
    const auto LeaveIndex = [&] {
        PopupError(QStringLiteral("Error reading from FTP server:\r\n") + PageName + QStringLiteral("\r\n") +
                   FTPErrorText(FTP) + QStringLiteral("The overall index on the server was left as it is."));
        return true;
    };
    // The folder's listing tells whether there is a page yet; a download refused for a missing
    // file can leave a TLS session out of step with the server.
    const TScopedFTPLimit PageLimit(FTP.FileDownloadLimit, OverallIndexPageLimit);
    QStringList Listing;
    if (!FTP.List(Listing, QString(), true))
        return LeaveIndex();
    QStringList PageLines;
    if (!ListingHolds(FTP, Listing, PageName)) {
        LogText(UploadLog, QStringLiteral("No overall index on the server: a new one is begun"));
    } else if (FTP.Get(PageName, LocalPage, true, -1)) {
        PageLines = ReadTextFileLines(LocalPage, TFileKind::HelpPage);
    } else if (FTP.LastReply().value(0).startsWith(FileNotFoundReply)) {
        LogText(UploadLog, QStringLiteral("The overall index went from the server: a new one is begun"));
    } else {
        return LeaveIndex();
    }
    const QStringList Links = OverallIndexLinks(PageLines, MeetingFolder, MeetingDescription, IndexFile);
    try {
        WriteOverallIndexPage(LocalPage, Links);
    } catch (const ETarvexError& Error) {
        LogText(UploadLog, Error.Message());
        PopupError(QStringLiteral("Unable to open FTP Index file."));
        FTP.Disconnect();
        return false;
    }
    if (!FTP.Put(LocalPage, PageName, -1))
        PopupError(SendFailedText + PageName + QStringLiteral("\r\n") + FTPErrorText(FTP));
    return true;
}

} // namespace

QStringList OverallIndexLinks(const QStringList& PageLines, const QString& MeetingFolder, const QString& Description,
                              const QString& IndexName)
{
    const QString OwnLine = MeetingLinkLine(MeetingFolder, Description, IndexName);
    QStringList Links;
    bool OwnPlaced = false;
    for (const QString& Line : PageLines) {
        if (!Line.contains(QStringLiteral("<A HREF=")) || Line.contains(QStringLiteral("Website:")))
            continue;
        const std::optional<TMeetingLink> Link = ParseMeetingLink(Line, IndexName);
        // A link line of the club's own (not a meeting's line as this program writes it) is
        // the club's: it stays as it stands.
        if (!Link) {
            Links << Line;
            continue;
        }
        if (Link->Folder != MeetingFolder) {
            Links << MeetingLinkLine(Link->Folder, Link->Text, IndexName);
        } else if (!OwnPlaced) {
            Links << OwnLine;
            OwnPlaced = true;
        }
    }
    if (!OwnPlaced)
        Links << OwnLine;
    return Links;
}

void UploadWebFilesToServer(const QString& FileName)
{
    LogEnter(UploadLog);
    if (!LivePreferences)
        return;
    const TPreferences& Settings = *LivePreferences;
    QString Missing;
    if (Settings.HTMLCreateWebFilesAddress.trimmed().isEmpty())
        Missing += QStringLiteral("No host set in Preferences\r\n");
    if (Settings.HTMLCreateWebFilesUsername.trimmed().isEmpty())
        Missing += QStringLiteral("No Username set in Preferences\r\n");
    if (!Missing.isEmpty()) {
        PopupError(Missing);
        return;
    }

    QStringList Sources;
    if (FileName.isEmpty()) {
        const QDir Reports(MeetingReportsDirectory);
        if (MeetingReportsDirectory.isEmpty() || !Reports.exists()) {
            PopupError(QStringLiteral("Error searching for Web Files in:\r\n") + MeetingReportsDirectory);
            return;
        }
        // Files only: a folder inside the reports folder cannot be sent as a file.
        for (const QFileInfo& Entry : Reports.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
            if (!Entry.fileName().startsWith(QLatin1Char('.')))
                Sources << Entry.filePath();
    } else {
        Sources << FileName;
    }

    Status(QStringLiteral("Uploading files..."));
    const QString MeetingFolder = MeetingFolderName();
    TtvFTP FTP;
    bool Connected = false;
    for (const QString& Source : Sources) {
        if (!Connected) {
            Status(QStringLiteral("Connecting to FTP Site..."));
            SetAccount(FTP, Settings);
            if (!FTP.Connect(QLatin1Char('U'), 0)) {
                const QString Error = FTPErrorText(FTP);
                AddStatusBarMessage(Error, QStringLiteral("H"));
                PopupError(ConnectFailedText + FTP.Host + QStringLiteral("\r\n") + Error);
                return;
            }
            Connected = true;
            Status(QStringLiteral("Connected."));
            Pause(ConnectedPauseMs);
            Status(QStringLiteral("Creating server directories..."));
            if (!EnterUploadFolder(FTP, Settings.HTMLCreateWebFilesFolder,
                                   QStringLiteral("Unable to access server directory: \r\n")) ||
                !EnterUploadFolder(FTP, MeetingFolder, QStringLiteral("Unable to access server directory:\r\n")))
                return;
        }
        const QString Target = QFileInfo(Source).fileName();
        Status(QStringLiteral("Uploading Web Files..."));
        Status(QStringLiteral("Uploading ") + Target);
        if (!FTP.Put(Source, Target, -1)) {
            PopupError(SendFailedText + Target + QStringLiteral("\r\n") + FTPErrorText(FTP));
            FTP.Disconnect();
            return;
        }
        QCoreApplication::processEvents();
    }
    if (!Connected) {
        DisplayDialog(26, DialogMessages[26]);
        return;
    }

    WriteHTMLIndexFile(Settings);
    if (FileName.isEmpty() && !UpdateOverallIndex(FTP, MeetingFolder))
        return;
    FTP.Disconnect();
    Status(QStringLiteral("Web Files Uploaded."));
    LogExit(UploadLog);
}

bool RunWebFilesFTPCheck(const TPreferences& Settings, const std::function<void(const QString& Line)>& AddLine)
{
    const auto Line = [&AddLine](const QString& Text) {
        LogText(CheckLog, Text);
        AddLine(Text);
    };
    Line(QStringLiteral("Checking HTML FTP Server connection"));
    Line(QStringLiteral("Connecting to FTP site..."));
    TtvFTP FTP;
    SetAccount(FTP, Settings);
    if (!FTP.Connect(QLatin1Char('U'), 0)) {
        Line(ConnectFailedText + FTP.Host + QStringLiteral("\r\n") + FTPErrorText(FTP));
        return false;
    }
    Line(QStringLiteral("Connected to FTP site."));
    Pause(ConnectedPauseMs);
    const QString Folder = Settings.HTMLCreateWebFilesFolder;
    Line(QStringLiteral("Checking server directory: ") + Folder);
    QString Error;
    const bool Accessed = MakeAndEnterFolder(FTP, Folder, Error);
    if (Accessed) {
        Line(QStringLiteral("Accessed server directory: ") + Folder);
        Line(QStringLiteral("Checked HTML FTP server connection ... ok."));
    } else {
        Line(QStringLiteral("Unable to access server directory: \r\n") + Folder + QStringLiteral("\r\n") + Error);
    }
    FTP.Disconnect();
    return Accessed;
}
