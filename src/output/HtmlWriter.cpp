/*
 * Writes the fixed parts of an HTML page line by line into a text file the caller has opened;
 * nothing here opens or closes that file. A page starts with WriteHTMLHeader, which stops at the
 * end of the head, so the caller writes the BODY tag and the content itself. Headings pass through
 * EscapeHTMLText and file names through HTMLFileLink before they reach a line.
 * CopyFileToHTMLviaLAN works on the finished file afterwards, by name.
 */
#include "output/HtmlWriter.h"
#include "kit/tvTextFile.h"

#include "kit/tvExceptions.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "output/PrintSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

// Selector brings its own opening brace and "font-size:", so the number can follow at once. "body
// {font-size:" with a black bold Arial of size 10 gives "body
// {font-size:10pt;color:#000000;font-family:Arial;font-weight:bold;}".
QString StyleRule(const QString& Selector, const TFont& Font, bool WithStyle)
{
    QString Rule = Selector + QString::number(Font.Size) + QStringLiteral("pt;color:") + ColorToHTMLColor(Font.Color)
                   + QStringLiteral(";font-family:") + Font.Name + QLatin1Char(';');
    // Without the style the rule says nothing of weight or slant, so the text takes both from the
    // element around it.
    if (WithStyle) {
        if (Font.Style & fsBold)
            Rule += QStringLiteral("font-weight:bold;");
        if (Font.Style & fsItalic)
            Rule += QStringLiteral("font-style:italic");
    }
    return Rule + QLatin1Char('}');
}

QString MeetingTitle()
{
    // A meeting without a description of its own is headed by "Tarvex " and the general
    // description from the preferences.
    return MeetingDescription.isEmpty() ? QStringLiteral("Tarvex ") + LivePreferences->DescriptionMeeting
                                        : MeetingDescription;
}

}  // namespace

// One snapshot serves the whole head, so its style rules come from the same settings.
void WriteHTMLHeader(PTextFile File, uint16_t RefreshSeconds) { WriteHTMLHeader(File, RefreshSeconds, PrintSettingsSnapshot()); }

void WriteHTMLHeader(PTextFile File, uint16_t RefreshSeconds, const TPrintSettings& Settings)
{
    File->WriteLine(QStringLiteral("<HTML>"));
    File->WriteLine(QStringLiteral("<HEAD>"));
    File->WriteLine(QStringLiteral("<META http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">"));
    // An old editor's window tag is left out: no browser knows it and validators reject it.
    if (RefreshSeconds != 0)
        File->WriteLine(QStringLiteral("<meta http-equiv=\"refresh\" content=\"") + QString::number(RefreshSeconds)
                        + QStringLiteral("\" >"));
    // The head text goes out unescaped, so tags in it work as tags. It stands before the style
    // block, so for equal selectors the rules below win over its own.
    if (!Settings.HTMLHeadText.isEmpty())
        File->WriteLine(Settings.HTMLHeadText);
    File->WriteLine(QStringLiteral("<STYLE>"));
    File->WriteLine(StyleRule(QStringLiteral("body {font-size:"), Settings.HTMLDefaultFont, true));
    // The page has no doctype, and browsers then do not pass the size, colour, weight and slant of
    // the body's font on to tables; without this rule tables would fall back to the browser's own.
    File->WriteLine(StyleRule(QStringLiteral("table{font-size:"), Settings.HTMLDefaultFont, true));
    File->WriteLine(StyleRule(QStringLiteral(".Heading{font-size:"), Settings.HTMLHeadingFont, true));
    File->WriteLine(StyleRule(QStringLiteral(".SecondHeading{font-size:"), Settings.HTMLSecondHeadingFont, true));
    File->WriteLine(StyleRule(QStringLiteral(".DefaultFont{font-size:"), Settings.HTMLDefaultFont, false));
    File->WriteLine(QStringLiteral(".Footer{font-size:10pt;color:#000000;font-weight:normal;font-family:Arial}"));
    File->WriteLine(StyleRule(QStringLiteral(".Small{font-size:"), Settings.HTMLSmallFont, false));
    File->WriteLine(QStringLiteral("</STYLE>"));
    File->WriteLine(QStringLiteral("</HEAD>"));
    File->WriteLine(QString());
}

void PrintNavigationIndex(PTextFile File)
{
    // The backslash is put in front outside HTMLFileLink, which would turn it into "%5C". Browsers
    // read it as a slash on a web address, so the link then starts at the server's root instead of
    // the page's folder.
    File->WriteLine(QStringLiteral("<SPAN CLASS=\"Heading\"><A HREF=\"")
                    + (LivePreferences->HTMLviaLANIncludeBackslash ? QStringLiteral("\\") : QString())
                    + HTMLFileLink(IndexFile + QStringLiteral(".html")) + QStringLiteral("\">Return to Index</A><BR></SPAN>"));
}

void PrintHTMLHeading(PTextFile File, const QString& Mode, const QString& Heading)
{
    // Only the first letter of Mode counts, and its case matters: "H" prints the meeting title,
    // "h" does not.
    if (Mode.startsWith(QLatin1Char('H'))) {
        File->WriteLine(QStringLiteral("<SPAN CLASS=\"Heading\">") + EscapeHTMLText(MeetingTitle()));
        File->WriteLine(QStringLiteral("</SPAN>"));
        File->WriteLine(QStringLiteral("<BR>"));
    }
    File->WriteLine(QStringLiteral("<SPAN CLASS=\"Heading\">") + EscapeHTMLText(Heading) + QStringLiteral("</SPAN>"));
    File->WriteLine(QStringLiteral("<BR>"));
    // Report pages carry the club's address; the local-network pages (written by their own
    // threads) do not.
    const bool ReportPage = !Mode.startsWith(QLatin1Char('W'));
    // ReportPage is tested first, so a "W" page does not touch LivePreferences here. A setting of
    // blanks only counts as no address.
    const QString Site = ReportPage && LivePreferences ? LivePreferences->HTMLHeadingURL.trimmed() : QString();
    if (!Site.isEmpty()) {
        const QString Address = EscapeHTMLText(WebSiteAddress(Site));
        // The link target keeps the case as typed, because the path of a web address can depend on
        // it; only the link text is lower-cased.
        File->WriteLine(QStringLiteral("<SPAN STYLE=\"float:right\">Website: <A HREF=\"") + Address
                        + QStringLiteral("\" TARGET=\"_BLANK\">") + EscapeHTMLText(Site.toLower())
                        + QStringLiteral("</A><SPAN CLASS=\"Small\">") + Address + QStringLiteral("</SPAN></SPAN><BR>"));
    }
    File->WriteLine(QString());
    File->WriteLine(QStringLiteral("<SPAN CLASS=\"Small\">Tarvex Race Management System ") + ExeVersion
                    + QLatin1Char('.') + ExeRelease + QStringLiteral("</SPAN>"));
    File->WriteLine(QStringLiteral("<BR>"));
    File->WriteLine(QStringLiteral("<BR>"));
}

QString WebSiteAddress(const QString& Site)
{
    // The comparison ignores case, so a prefix typed in capitals is not doubled. Text shorter than
    // seven characters simply fails it and gets the prefix.
    return Site.left(7).compare(QStringLiteral("http://"), Qt::CaseInsensitive) == 0 ? Site : QStringLiteral("http://") + Site;
}

// The title Race 3: A/B "Final" becomes Race_3_A_B_Final. Titles that differ only in the replaced
// characters get the same name, and one made of nothing else, such as "---", gives an empty name.
QString ConvertTitleToFileName(const QString& Title)
{
    QString Name = Title;
    for (const QChar Bad : QStringLiteral("-:/\\.\"<>"))
        Name.replace(Bad, QLatin1Char('_'));
    Name.replace(QLatin1Char(' '), QLatin1Char('_'));
    // One pass only shortens a run of underscores, so it is repeated: four become two, then one.
    while (Name.contains(QStringLiteral("__")))
        Name.replace(QStringLiteral("__"), QStringLiteral("_"));
    // Runs are already collapsed, so at most one underscore is left at the end.
    if (Name.endsWith(QLatin1Char('_')))
        Name.chop(1);
    return Name;
}

QString HTMLFileLink(const QString& Name)
{
    // The slash is exempt so that folders in a relative path stay folders; "Heat #2.html" becomes
    // "Heat%20%232.html". The encoded text is pure ASCII, so fromLatin1 loses nothing.
    return EscapeHTMLText(QString::fromLatin1(QUrl::toPercentEncoding(Name, "/")));
}

// The platform number holds red in its lowest byte and blue in the third, the reverse of the HTML
// order. 0xFF8000 therefore gives "#0080FF"; bits above the third byte are dropped.
QString ColorToHTMLColor(TColor Colour)
{
    const auto Pair = [](int Value) { return QStringLiteral("%1").arg(Value & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); };
    return QLatin1Char('#') + Pair(Colour) + Pair(Colour >> 8) + Pair(Colour >> 16);
}

// Must be applied once to a text, when it is written: a second call would turn "&lt;" into
// "&amp;lt;", and the reader would see the entity itself.
QString EscapeHTMLText(const QString& Text)
{
    QString Safe;
    Safe.reserve(Text.size());
    for (const QChar C : Text) {
        switch (C.unicode()) {
        case u'&': Safe += QStringLiteral("&amp;"); break;
        case u'<': Safe += QStringLiteral("&lt;"); break;
        case u'>': Safe += QStringLiteral("&gt;"); break;
        case u'"': Safe += QStringLiteral("&quot;"); break;
        // The numeric form is used because HTML 4 does not define "&apos;".
        case u'\'': Safe += QStringLiteral("&#39;"); break;
        default: Safe += C;
        }
    }
    return Safe;
}

QString UnescapeHTMLText(const QString& Text)
{
    static const std::pair<QStringView, QChar> Entities[] = {
        {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}, {u"&#39;", u'\''}};
    QString Plain;
    Plain.reserve(Text.size());
    // The scan goes on behind each decoded entity, so its result is not decoded again: "&amp;lt;"
    // ends as "&lt;", not as "<".
    for (qsizetype Position = 0; Position < Text.size();) {
        bool Decoded = false;
        if (Text[Position] == u'&') {
            const QStringView Rest = QStringView(Text).mid(Position);
            for (const auto& [Entity, Character] : Entities) {
                if (Rest.startsWith(Entity)) {
                    Plain += Character;
                    Position += Entity.size();
                    Decoded = true;
                    break;
                }
            }
        }
        // An ampersand that starts none of the listed entities is copied like other characters, so
        // "&nbsp;" stays as it is.
        if (!Decoded)
            Plain += Text[Position++];
    }
    return Plain;
}

// Closes a CENTER and a BODY that WriteHTMLHeader does not open, so the caller must have written
// both.
void WriteHTMLIndexFooter(PTextFile File)
{
    File->WriteLine(QStringLiteral("    <SPAN CLASS=\"Footer\">Produced with Tarvex \"HTML via LAN\"</SPAN>"));
    File->WriteLine(QStringLiteral("  </CENTER>"));
    File->WriteLine(QStringLiteral("  </BODY>"));
    File->WriteLine(QStringLiteral("</HTML>"));
}

bool CopyFileToHTMLviaLAN(const QString& FileName)
{
    // The page is read as a page and takes the old one's place only once it is whole there: a
    // browser on the network never reads half a page, nor an empty one.
    try {
        // Only the name of the file is taken over, not its folder, so pages of the same name from
        // different folders replace each other.
        SafeCopyFile(FileName, TFileKind::HelpPage, QDir(HTMLviaLANFolder).filePath(QFileInfo(FileName).fileName()));
        return true;
    } catch (const EInOutError&) {
        // Only an EInOutError becomes false; other exceptions go on to the caller.
        return false;
    }
}
