/*
 * Builds the heading of a report in two forms: sent item by item into a print job, or written as
 * lines into a text file. During a web-files run the job form also prints links between the pages,
 * taken from the shared title list and position. Each heading moves that position on by one, so
 * the titles must be listed in page order before the first heading is printed. The installed hooks
 * let the print system call the job form for its headings and the closing routine when a job ends.
 */
#include "output/ReportHeading.h"

#include "kit/tvDateTime.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvVersion.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/ShellServices.h"
#include "output/HtmlWriter.h"
#include "output/PrintJob.h"
#include "output/WebPublishing.h"

#include <algorithm>

// Null outside a web-files run; PrintHeading tests the pointer, so a list left set would put page
// links on ordinary reports too.
std::unique_ptr<QStringList> PrintoutList;
// Index, counted from 0, of the page whose heading is printed next. A new list needs it at 0, or
// its first page would be linked as a later one.
uint16_t PrintoutListPos = 0;
bool WebFilesIndexWanted = false;

namespace {

constexpr int CreateWebFilesAsHtml = 1;

QString ReportHeadingMeetingTitle()
{
    // A meeting description wins; without one the title is "Tarvex " and the description from the
    // preferences, or "Tarvex " alone while no preferences are loaded.
    if (!MeetingDescription.isEmpty())
        return MeetingDescription;
    return QStringLiteral("Tarvex ") + (LivePreferences ? LivePreferences->DescriptionMeeting : QString());
}

QString IndexLinkPrefix()
{
    return LivePreferences && LivePreferences->HTMLviaLANIncludeBackslash ? QStringLiteral("\\") : QString();
}

// The meeting's date without its time, in the report form.
QString MeetingDate()
{
    QString Date = MeetingDateText;
    // Only what follows the first blank is parsed; a text without a blank is parsed whole.
    if (const int Blank = Date.indexOf(QLatin1Char(' ')); Blank >= 0)
        Date = Date.mid(Blank + 1);
    QString Shown;
    ParseDateTimeText(u'P', Date, Shown);
    return Shown;
}

// Index must lie within the list. The link is derived from the title, so it meets its page only
// when the page's file was named from the same title by the same conversion.
QString PageFileName(int Index) { return HTMLFileLink(ConvertTitleToFileName(PrintoutList->at(Index)) + QStringLiteral(".html")); }

// The links of a web-files page to the pages before and after it and to the index.
void PrintWebFileLinks(TPrintSystem& Job)
{
    const int Count = int(PrintoutList->size());
    const int Pos = PrintoutListPos;
    const auto Markup = [&](int Position, QChar Font, const QString& Text) { Job.PrintMarkup(Position, Font, Text, false, PRINT_AS_IS); };
    if (WebFilesIndexWanted) {
        Markup(PRINT_CONTINUE, u'D', QStringLiteral("<TABLE BORDER=0 WIDTH=90% BGCOLOR=#DDDDDD><TR><TD WIDTH=40% ALIGN=CENTER>"));
        // The position can run past the list when more headings are printed than titles were
        // added. With three titles, page 0 gets no Previous link, page 1 links back to page 0, and
        // position 3 gets neither Previous nor Next.
        if (Pos > 0 && Pos < Count)
            Markup(PRINT_CONTINUE, u'H', QStringLiteral("<A HREF=\"") + PageFileName(Pos - 1) + QStringLiteral("\">Previous </A>"));
        Markup(PRINT_CONTINUE, u'D', QStringLiteral("</TD><TD WIDTH=20% ALIGN=CENTER>"));
        Markup(PRINT_CONTINUE, u'H', QStringLiteral("<A HREF=\"") + HTMLFileLink(ConvertTitleToFileName(IndexFile) + QStringLiteral(".html"))
                                        + QStringLiteral("\">Index</A>"));
        Markup(PRINT_CONTINUE, u'D', QStringLiteral("</TD><TD ALIGN=CENTER>"));
        // Count is signed, so an empty list compares with -1 and gives no Next link.
        if (Pos < Count - 1)
            Markup(1, u'H', QStringLiteral("<A HREF=\"") + PageFileName(Pos + 1) + QStringLiteral("\">Next </A>"));
        Markup(PRINT_CONTINUE, u'D', QStringLiteral("</TD></TR></TABLE>"));
    } else {
        QString Menu = QStringLiteral(
            "   <SCRIPT>\r\n"
            "   function OnClick(Page) {\r\n"
            "     if (Page.indexOf(\".\") < 0) Page = Page + \".html\";\r\n"
            "     window.location = Page;\r\n"
            "   }\r\n"
            "   </SCRIPT>\r\n"
            "<CENTER><FORM METHOD=\"GET\" ACTION=\"\"><SELECT NAME=\"Page\" onChange=\"OnClick(this.value)\">\r\n");
        // The file name comes from the whole title, but the text shown drops its first six
        // characters: "Abcde Results" is listed as "Results", and a title of six characters or
        // fewer shows as blank.
        for (int i = 0; i < Count; ++i)
            Menu += QStringLiteral("<OPTION ") + (i == Pos ? QStringLiteral("SELECTED ") : QString()) + QStringLiteral(" value=\"")
                    + PageFileName(i) + QStringLiteral("\">\r\n") + EscapeHTMLText(PrintoutList->at(i).mid(6))
                    + QStringLiteral("</OPTION>\r\n");
        if (LivePreferences) {
            const TPreferences& P = *LivePreferences;
            // The two preference lists are paired by number from 1, and the longer one sets the
            // count. A pair is left out only when both its halves are empty.
            const int Extra = std::max(P.HTMLMenuValues.GetLength(), P.HTMLMenuOptions.GetLength());
            for (int i = 1; i <= Extra; ++i)
                if (!P.HTMLMenuValues.GetValue(i).isEmpty() || !P.HTMLMenuOptions.GetValue(i).isEmpty())
                    Menu += QStringLiteral("<OPTION value=\"") + EscapeHTMLText(P.HTMLMenuValues.GetValue(i))
                            + QStringLiteral("\">\r\n") + EscapeHTMLText(P.HTMLMenuOptions.GetValue(i))
                            + QStringLiteral("</OPTION>\r\n");
        }
        Menu += QStringLiteral("</SELECT></FORM></CENTER>\r\n\r\n");
        Markup(PRINT_CONTINUE, u'D', Menu);
    }
    // Moved on in both forms, once per heading, so the next page of the run marks itself and finds
    // its neighbours.
    ++PrintoutListPos;
}

}  // namespace

QString ProgramVersionLine()
{
    return QStringLiteral("Tarvex Race Management System, Version:") + ExeVersion + QLatin1Char('.') + ExeRelease;
}

void PrintHeading(TPrintSystem& Job, const QString& Mode, uint16_t Index, const QString& Heading)
{
    const QChar Letter = Job.PrinterDestination;
    // A second letter "N" drops the meeting title and the date; the report title and the program
    // line are printed either way.
    const bool Short = Mode.size() > 1 && Mode[1].toUpper() == u'N';
    // Only the destinations P, S and R get a band; for the others the colour in Index is ignored.
    const bool Banded = Index != 0 && QStringLiteral("PSR").contains(Letter);
    const auto Text = [&](int Position, QChar Font, const QString& Value) { Job.Print(Position, Font, Value, false, PRINT_AS_IS); };
    const auto Markup = [&](int Position, QChar Font, const QString& Value) { Job.PrintMarkup(Position, Font, Value, false, PRINT_AS_IS); };
    if (Letter != u'H')
        Text(PRINT_NEW_LINE, u' ', QString());
    if (Letter == u'L') {
        Markup(PRINT_CONTINUE, u'H', QStringLiteral("<A HREF=\"") + IndexLinkPrefix() + HTMLFileLink(IndexFile + QStringLiteral(".html"))
                                         + QStringLiteral("\">Return to Index</A><BR>"));
        Text(PRINT_NEW_LINE, u'D', QString());
    }
    // Both conditions are needed: the preference alone does not say that a run is under way, and
    // PrintWebFileLinks uses the list without testing it.
    if (LivePreferences && LivePreferences->CreateWebFilesAs == CreateWebFilesAsHtml && PrintoutList)
        PrintWebFileLinks(Job);
    if (!Short)
        Text(PRINT_CONTINUE, u'H', ReportHeadingMeetingTitle());
    Text(PRINT_NEW_LINE, u'H', QString());
    Text(PRINT_CONTINUE, u'D', QString());
    // The band is switched on before the title and off only after the title's line has ended, so
    // it covers that whole line. Its colour number travels as the item's text.
    if (Banded)
        Text(PRINT_BAND, u' ', QString::number(Index));
    Text(PRINT_CONTINUE, u'H', Heading);
    Text(PRINT_NEW_LINE, u' ', QString());
    if (Banded)
        Text(PRINT_BAND_OFF, u' ', QString());
    // Trimmed, so an address of blanks only counts as none and no link is printed.
    const QString Site = LivePreferences ? LivePreferences->HTMLHeadingURL.trimmed() : QString();
    if (Letter == u'H' && !Site.isEmpty()) {
        // The link target is the address WebSiteAddress returns, while the text shown is the
        // preference in lower case. Both are escaped, because a quote or "<" in them would break
        // the tag.
        const QString Address = WebSiteAddress(Site);
        Markup(PRINT_RIGHT, u'D', QStringLiteral("Website: <A HREF=\"") + EscapeHTMLText(Address) + QStringLiteral("\" TARGET=\"_BLANK\">")
                                      + EscapeHTMLText(Site.toLower()) + QStringLiteral("</A>"));
        Text(1, u'S', Address);
    }
    Text(PRINT_NEW_LINE, u'S', QString());
    Text(PRINT_CONTINUE, u'D', QString());
    Text(PRINT_NEW_LINE, u'S', QStringLiteral("Tarvex Race Management System ") + ExeVersion + QLatin1Char('.') + ExeRelease);
    if (!Short) {
        // A blank before the date: where the right margin means nothing (text and forum files)
        // the date follows the version on the same line and must not run into it.
        Text(PRINT_CONTINUE, u'D', QStringLiteral(" "));
        Text(PRINT_RIGHT, u'S', MeetingDate());
    }
}

void PrintHeading(PTextFile File, const QString& Mode, uint16_t Index, const QString& Heading)
{
    // An empty mode becomes a blank, which matches none of the letters below, so nothing is
    // written.
    const QChar First = Mode.isEmpty() ? QChar(u' ') : Mode[0];
    // Case matters here and is passed on, since "h" asks for a different HTML heading than "H".
    if (First == u'H' || First == u'h') {
        PrintHTMLHeading(File, QString(First), Heading);
        return;
    }
    if (!QStringLiteral("WTFCD12").contains(First))
        return;
    try {
        File->WriteLine(ProgramVersionLine());
        File->WriteLine(QStringLiteral("Written by Tarvex"));
        // Modes "1" and "2", and any mode with "X" second, end after the two fixed lines. Mode "W"
        // with title A and meeting B goes on with an empty line, A, B and an empty line; mode "T"
        // with the same texts adds just the empty line and A.
        const bool Optional = !(Mode.size() > 1 && Mode[1].toUpper() == u'X') && QStringLiteral("CDFTW").contains(First);
        if (Optional && (!MeetingDescription.isEmpty() || !Heading.isEmpty())) {
            if (!Heading.isEmpty()) {
                File->WriteLine(QString());
                File->WriteLine(Heading);
            }
            if (First == u'W' && !MeetingDescription.isEmpty()) {
                File->WriteLine(MeetingDescription);
                File->WriteLine(QString());
            }
            if (First == u'D' && DpsDescriptions) {
                File->WriteLine(DpsDescriptions->GetValue(Index));
                File->WriteLine(QString());
            }
        }
    } catch (const ETarvexError& Error) {
        // A heading that could not be written leaves the file to its writer's own checks.
        LogText(QStringLiteral("PrintHeading"), Error.Message());
    }
}

void AddToPrintoutList(QStringList& List, const QString& Title) { List << Title; }

void OnPrinterClose(TPrintSystem& Job)
{
    QString Text;
    // Destinations without a case here, such as P and S, leave no message, as there is no file to
    // name.
    switch (Job.PrinterDestination.unicode()) {
    case u'L':
        LogText(QStringLiteral("OnPrinterClose"), QStringLiteral("Updating HTML via LAN index..."));
        // The local-network case writes its own message and returns, so the shared one at the end
        // is not added as well. Without preferences the index is left as it is, but the page is
        // still copied.
        if (LivePreferences)
            WriteHTMLIndexFile(*LivePreferences);
        AddStatusBarMessage(QStringLiteral("HTML via LAN output sent to: ") + Job.OutputFilename, QString());
        CopyFileToHTMLviaLAN(Job.OutputFilename);
        return;
    case u'C': Text = QStringLiteral("CSV output sent to: "); break;
    case u'D': Text = QStringLiteral("Disk output sent to: "); break;
    case u'F': Text = QStringLiteral("Forum output sent to: "); break;
    case u'H': Text = QStringLiteral("HTML output sent to: "); break;
    case u'J': Text = QStringLiteral("JPEG output sent to: "); break;
    case u'Q': Text = QStringLiteral("PDF output sent to: "); break;
    default: return;
    }
    AddStatusBarMessage(Text + Job.OutputFilename, QString());
}

void InstallReportHeadingHooks()
{
    // Jobs headed through the hook use mode "P" and so carry the meeting title and date; "PN" is
    // reached by calling PrintHeading directly. The job's background number serves as the band
    // colour.
    PrintSystemHeadingHook.Set([](TPrintSystem& Job, const QString& Heading, uint16_t Background) {
        PrintHeading(Job, QStringLiteral("P"), Background, Heading);
    });
    PrintSystemCloseHook.Set(OnPrinterClose);
}
