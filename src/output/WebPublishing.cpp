/*
 * Builds the index page that links the HTML printouts in the LAN temp folder, and passes it on to
 * the LAN. WriteHTMLIndexFile lists the folder, has HTMLIndexRows turn the file names into table
 * rows, writes the page around them and copies it once it is closed. Each row holds two unrelated
 * links, a general printout on the left and a driver page on the right.
 */
#include "output/WebPublishing.h"

#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvTextFile.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "output/HtmlWriter.h"
#include "output/ReportHeading.h"

#include <QDir>
#include <algorithm>

// Sorts the names into two lists of finished links and then pairs the lists by position. Backslash
// puts a "\" before the file link in each HREF.
QList<TIndexRow> HTMLIndexRows(const QStringList& FileNames, bool Backslash)
{
    const QString Index = IndexFile + QStringLiteral(".html");
    const QString Practice = ConvertTitleToFileName(QStringLiteral("Practice Laps"));
    const QString Print = ConvertTitleToFileName(QStringLiteral("Print ")) + QLatin1Char('_');
    const QString Drivers = ConvertTitleToFileName(QStringLiteral("Individual Drivers"));
    QStringList Printouts, DriverPages;
    for (const QString& Name : FileNames) {
        // Left out are names starting with a dot, the index page itself in whatever case, so that
        // it does not link to itself, and the practice lap pages.
        if (Name.startsWith(QLatin1Char('.')) || Name.compare(Index, Qt::CaseInsensitive) == 0 || Name.contains(Practice))
            continue;
        LogText(QStringLiteral("WriteHTMLIndexFile"), QStringLiteral("adding to index: ") + Name);
        QString Text = Name.left(Name.lastIndexOf(QLatin1Char('.')));
        // The two prefixes are taken off in this order, as the driver prefix can follow the print
        // one. The + 1 below also drops the character after the driver prefix. Only the shown text
        // is shortened; the link keeps the full name.
        if (Text.startsWith(Print))
            Text = Text.mid(Print.size());
        if (Text.startsWith(Drivers))
            Text = Text.mid(Drivers.size() + 1);
        const QString Link = QStringLiteral("<A HREF=\"") + (Backslash ? QStringLiteral("\\") : QString()) + HTMLFileLink(Name)
                             + QStringLiteral("\">") + EscapeHTMLText(Text) + QStringLiteral("</A>");
        (Name.contains(Drivers) ? DriverPages : Printouts) << Link;
    }
    // Compares whole links, but they all begin alike, so the file name decides the order,
    // regardless of case.
    const auto ByLink = [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; };
    std::sort(Printouts.begin(), Printouts.end(), ByLink);
    std::sort(DriverPages.begin(), DriverPages.end(), ByLink);
    QList<TIndexRow> Rows;
    // The longer list sets the number of rows, and value() gives an empty string past the end of
    // the shorter: three printouts and one driver page make three rows, the last two with an empty
    // Driver.
    for (int i = 0; i < std::max<qsizetype>(Printouts.size(), DriverPages.size()); ++i)
        Rows << TIndexRow{Printouts.value(i), DriverPages.value(i)};
    return Rows;
}

void WriteHTMLIndexFile(const TPreferences& Settings)
{
    if (!Settings.HTMLviaLANUse || Settings.MasterSlaveOption == MASTER_SLAVE_SLAVE)
        return;
    const QString LogName = QStringLiteral("WriteHTMLIndexFile");
    const QString Name = QDir(HTMLviaLANTemp).filePath(IndexFile + QStringLiteral(".html"));
    LogText(LogName, QStringLiteral("Opening ") + Name);
    // Also finds an index page left by an earlier run, so Found can have entries while
    // HTMLIndexRows returns none; NoneAdded therefore looks at the rows. A folder that does not
    // exist yet gives an empty list and is created below.
    const QStringList Found = QDir(HTMLviaLANTemp).entryList({QStringLiteral("*.html")}, QDir::Files | QDir::Hidden, QDir::Name);
    try {
        QDir().mkpath(HTMLviaLANTemp);
        TTextFile Page;
        Page.OpenWrite(Name);
        WriteHTMLHeader(&Page, Settings.HTMLviaLANIndexRefresh);
        // The page closes its body and centring at the end: they are opened here.
        Page.WriteLine(QStringLiteral("  <BODY>"));
        Page.WriteLine(QStringLiteral("  <CENTER>"));
        PrintHeading(&Page, QStringLiteral("H"), 0, QStringLiteral("Index"));
        Page.WriteLine(QStringLiteral("    <SPAN CLASS=\"Heading\">Index</SPAN>"));
        Page.WriteLine(QString());
        Page.WriteLine(QStringLiteral("    <TABLE>"));
        if (!Found.isEmpty())
            LogText(LogName, QStringLiteral("files found..."));
        QList<TIndexRow> Rows = HTMLIndexRows(Found, Settings.HTMLviaLANIncludeBackslash);
        const bool NoneAdded = Rows.isEmpty();
        // One empty row keeps the table from having no rows at all; the text after the table then
        // tells the reader that nothing was found.
        if (NoneAdded)
            Rows << TIndexRow();
        for (const TIndexRow& Row : std::as_const(Rows)) {
            Page.WriteLine(QStringLiteral("       <TR><TD>"));
            if (!Row.Printout.isEmpty())
                Page.WriteLine(QStringLiteral("       ") + Row.Printout);
            Page.WriteLine(QStringLiteral("       </TD><TD>"));
            if (!Row.Driver.isEmpty())
                Page.WriteLine(QStringLiteral("       ") + Row.Driver);
            Page.WriteLine(QStringLiteral("       </TD></TR>"));
        }
        Page.WriteLine(QStringLiteral("       </TABLE>"));
        if (NoneAdded) {
            LogText(LogName, QStringLiteral("no files found..."));
            Page.WriteLine(QStringLiteral("No printouts found in the current directory"));
        }
        WriteHTMLIndexFooter(&Page);
        Page.Close();
    } catch (const ETarvexError& Error) {
        LogText(LogName, Error.Message());
        PopupError(QStringLiteral("Unable to open HTML Index file: ") + Name);
        return;
    }
    // Runs only after Close, so that the copy is taken from the complete page; a failure while
    // writing has already returned above.
    if (!CopyFileToHTMLviaLAN(Name))
        PopupError(QStringLiteral("Error sending Html via LAN Index file to LAN"));
}
