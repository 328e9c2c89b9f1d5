/*
 * Writes the web page of a running race or practice on a thread of its own and hands each finished
 * file to the copy routine for the local network. StartLocalNetworkRacePage empties the shared
 * page data, fixes the file name and settings, and starts the thread, which then sleeps.
 * RequestPage raises PageRequested and wakes it; run writes one page from the race or practice
 * data, copies it, and PageDone lowers the flag again. The page data has no lock of its own, so it
 * may be changed only while that flag is down. A stop travels by the same wake-up, and after a
 * failure the thread still answers requests but writes nothing more.
 */
#include "race/RacePageThread.h"

#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "model/InstallationFolders.h"
#include "output/HtmlWriter.h"
#include "race/PracticeLapPage.h"
#include "race/RaceState.h"

#include <QDir>
#include <QMutexLocker>
#include <exception>

namespace {

const QString CreateName = QStringLiteral("THTMLviaLANRaceThread.Create");
const QString ExecuteEnterName = QStringLiteral("HTMLviaLANRaceThread.Execute");
const QString RacePageThreadExecuteName = QStringLiteral("THTMLviaLANRaceThread.Execute");
const QString CurrentRaceTitle = QStringLiteral("Current Race");
const QString TableLine = QStringLiteral("<TABLE BORDER=0 CELLPADDING=0 CELLSPACING=0>");

// Rows count from 0, so with shading on rows 0, 2, 4 are coloured and 1, 3, 5 stay plain. The
// result begins with a blank because callers append it straight to an open TD tag.
QString Shade(const TRacePageSettings& Settings, int Row)
{
    if (!Settings.ShadeRows || Row % 2 != 0)
        return QString();
    return QStringLiteral(" BGCOLOR=") + ColorToHTMLColor(Settings.ShadeColour);
}

// The lines every page begins with: head, navigation and heading.
void WritePageStart(PTextFile File, const TRacePageSettings& Settings)
{
    WriteHTMLHeader(File, Settings.RefreshSeconds);
    PrintNavigationIndex(File);
    File->WriteLine(QStringLiteral("<BODY>"));
    File->WriteLine(QStringLiteral("<SPAN CLASS=\"Small\">"));
    PrintHTMLHeading(File, QStringLiteral("W"), Settings.Title);
    File->WriteLine(QStringLiteral("</SPAN><BR>"));
}

// Closes the table that the caller opened after WritePageStart, which opens none itself.
void WritePageEnd(PTextFile File)
{
    File->WriteLine(QStringLiteral("</TABLE>"));
    File->WriteLine(QStringLiteral("</BODY>"));
    File->WriteLine(QStringLiteral("</HTML>"));
}

// A heading of the race table: a second line of it starts on a line of its own.
QString RaceHeading(const QString& Heading)
{
    // Escaping must come before the break goes in; the other way round the BR tag would itself be
    // escaped and show as text. Only the first carriage return becomes a break.
    QString Safe = EscapeHTMLText(Heading);
    const qsizetype Break = Safe.indexOf(QLatin1Char('\r'));
    if (Break >= 0)
        Safe.replace(Break, 1, QStringLiteral("<BR>"));
    return Safe;
}

}  // namespace

TSeam<TRacePageCopyRoutine> RacePageCopy{TRacePageCopyRoutine(CopyFileToHTMLviaLAN)};
TRacePageThread* HTMLviaLANRaceThread = nullptr;

// A practice title carries the session's stamp, so another stamp gives another title; the race
// title is constant, "Print Current Race", so each race page reuses it.
QString LocalNetworkRacePageFileName(bool Practice, const QString& Stamp)
{
    const QString Title = QStringLiteral("Print ")
                          + (Practice ? PracticeSessionsMain + QLatin1Char(' ') + Stamp : CurrentRaceTitle);
    return QDir(HTMLviaLANTemp).filePath(ConvertTitleToFileName(Title) + QStringLiteral(".html"));
}

// Copies preferences and globals once, on the caller's thread, so later changes to them do not
// reach a page thread already created. HTMLviaLANRaceFileName must be set before the call.
TRacePageSettings MakeRacePageSettings(const TPreferences& P, bool Practice)
{
    TRacePageSettings Settings;
    Settings.Practice = Practice;
    Settings.FileName = HTMLviaLANRaceFileName;
    Settings.Title = Practice ? PracticeSessionsMain + QLatin1Char(' ') + RaceRun.PracticeSessionStamp : CurrentRaceTitle;
    // The cast keeps 16 bits, so the preference has to lie within 0 to 65535.
    Settings.RefreshSeconds = uint16_t(P.HTMLviaLANRaceRefresh);
    Settings.ShadeRows = P.PrinterHTMLShadeSecondRows;
    Settings.ShadeColour = P.PrinterHTMLShadeColor;
    Settings.PracticeStamp = RaceRun.PracticeSessionStamp;
    return Settings;
}

void WriteRacePage(PTextFile File, const TRacePageSettings& Settings, const THTMLRacePassedData& Data)
{
    WritePageStart(File, Settings);
    File->WriteLine(QStringLiteral("<SPAN CLASS=\"Heading\">Current Race</SPAN>"));
    File->WriteLine(QStringLiteral("<SPAN CLASS=\"Heading\">") + EscapeHTMLText(Data.RaceHeading1)
                    + QStringLiteral("</SPAN><BR>"));
    File->WriteLine(QStringLiteral("<SPAN CLASS=\"Heading\">") + EscapeHTMLText(Data.RaceHeading2)
                    + QStringLiteral("</SPAN><BR><BR>"));
    File->WriteLine(QStringLiteral("<SPAN CLASS=\"SecondHeading\">") + EscapeHTMLText(Data.RemainingLabel)
                    + QStringLiteral(": ") + EscapeHTMLText(Data.RemainingTime) + QStringLiteral("&nbsp;")
                    + EscapeHTMLText(Data.ElapsedLabel) + QStringLiteral(": ") + EscapeHTMLText(Data.ElapsedTime)
                    + QStringLiteral("</SPAN><BR><BR>"));
    File->WriteLine(TableLine);
    File->WriteLine(QStringLiteral("<TR>"));
    // Each heading is followed by a narrow spacer cell, and the data rows below write the same
    // pair, which keeps headings above their columns.
    for (const QString& Heading : Data.HeaderRow)
        File->WriteLine(QStringLiteral("<TD VALIGN=\"TOP\"><SPAN CLASS=\"SecondHeading\">") + RaceHeading(Heading)
                        + QStringLiteral("</SPAN></TD><TD WIDTH=10></TD>"));
    File->WriteLine(QStringLiteral("</TR>"));
    // The first column sets the number of rows; a shorter column gives empty cells through
    // value().
    const qsizetype Rows = Data.CellData.isEmpty() ? 0 : Data.CellData.first().size();
    for (qsizetype Row = 0; Row < Rows; ++Row) {
        File->WriteLine(QStringLiteral("<TR>"));
        for (const QStringList& Column : Data.CellData)
            File->WriteLine(QStringLiteral("<TD VALIGN=\"TOP\"") + Shade(Settings, int(Row)) + QLatin1Char('>')
                            + EscapeHTMLText(Column.value(Row))
                            + QStringLiteral("</TD><TD WIDTH=10><SPAN CLASS=\"SecondHeading\">&nbsp;</SPAN></TD>"));
        File->WriteLine(QStringLiteral("</TR>"));
    }
    WritePageEnd(File);
}

void WritePracticePage(PTextFile File, const TRacePageSettings& Settings, const THTMLPracticePassedData& Data)
{
    WritePageStart(File, Settings);
    File->WriteLine(QStringLiteral("<SPAN CLASS=\"Heading\">Current Practice Session</SPAN>"));
    File->WriteLine(TableLine);
    // The columns up to the last one with a heading.
    qsizetype Columns = Data.HeaderRow.size();
    // Only trailing blank headings are cut: "Car", "", "Laps", "" leaves three columns, the blank
    // one in the middle included.
    while (Columns > 0 && Data.HeaderRow.at(Columns - 1).trimmed().isEmpty())
        --Columns;
    // The first window with a blank name ends the page, even if named windows follow it.
    for (qsizetype Window = 0; Window < Data.ClassName.size() && !Data.ClassName.at(Window).trimmed().isEmpty(); ++Window) {
        const QString& ClassName = Data.ClassName.at(Window);
        File->WriteLine(QStringLiteral("<TR>"));
        File->WriteLine(QStringLiteral("<TD COLSPAN=4><SPAN CLASS=\"SecondHeading\">") + EscapeHTMLText(ClassName)
                        + QStringLiteral("</SPAN></TD>"));
        File->WriteLine(QStringLiteral("</TR>"));
        File->WriteLine(QStringLiteral("<TR>"));
        for (qsizetype Column = 0; Column < Columns; ++Column)
            File->WriteLine(QStringLiteral("<TD><SPAN CLASS=\"SecondHeading\">") + EscapeHTMLText(Data.HeaderRow.at(Column))
                            + QStringLiteral("</SPAN></TD><TD WIDTH=10></TD>"));
        File->WriteLine(QStringLiteral("</TR>"));
        const QList<QStringList> Cells = Data.CellData.value(Window);
        // Both value() calls give an empty result outside the lists, so a window without cells or
        // a row past the end reads as blank. The row loop relies on this to stop: it ends at the
        // first blank cell in column 0.
        const auto Cell = [&Cells](qsizetype Column, qsizetype Row) { return Cells.value(Column).value(Row); };
        for (qsizetype Row = 0; !Cell(0, Row).trimmed().isEmpty(); ++Row) {
            const QString RowShade = Shade(Settings, int(Row));
            File->WriteLine(QStringLiteral("<TR>"));
            for (qsizetype Column = 0; Column < Columns; ++Column)
                File->WriteLine(QStringLiteral("<TD") + RowShade + QLatin1Char('>') + EscapeHTMLText(Cell(Column, Row))
                                + QStringLiteral("</TD><TD") + RowShade + QStringLiteral(" WIDTH=10></TD>"));
            const QString Link = PracticeLapPageLink(Settings.PracticeStamp, Cell(1, Row), ClassName);
            File->WriteLine(QStringLiteral("<TD") + RowShade + QStringLiteral("><A HREF=\"") + HTMLFileLink(Link)
                            + QStringLiteral("\" TARGET=_TOP>  Lap times</A></TD>"));
            File->WriteLine(QStringLiteral("</TR>"));
        }
    }
    WritePageEnd(File);
}

void TRacePageThread::RequestPage()
{
    // Flag and wake-up share the mutex with the waiting side, so a request cannot slip in between
    // its test of the flag and its sleep.
    const QMutexLocker Lock(&FHandOver);
    PageRequested = true;
    FAsked.wakeAll();
}

void TRacePageThread::RequestStop()
{
    // Set before the wake-up: otherwise the thread could finish its pass, find no stop and sleep
    // again for good. A thread woken from its wait by this still writes one last page unless it
    // has failed earlier.
    FDoStop = true;
    RequestPage();
}

void TRacePageThread::WaitForPageRequest()
{
    QMutexLocker Lock(&FHandOver);
    // The loop covers wake-ups without a request, and a request made earlier returns at once. The
    // flag stays up until PageDone, marking the page data as in use.
    while (!PageRequested)
        FAsked.wait(&FHandOver);
}

void TRacePageThread::PageDone()
{
    const QMutexLocker Lock(&FHandOver);
    // A request made while the page was being written is cleared along with it and brings no
    // second page.
    PageRequested = false;
}

THTMLviaLANRaceThread::THTMLviaLANRaceThread(TRacePageSettings Settings) : FSettings(std::move(Settings)) {}

void THTMLviaLANRaceThread::run()
{
    LogEnter(ExecuteEnterName);
    while (!FDoStop) {
        LogText(RacePageThreadExecuteName, QStringLiteral("waiting for event"));
        WaitForPageRequest();
        LogText(RacePageThreadExecuteName, QStringLiteral("waited for event"));
        // After a failure no page follows; the thread only waits to be stopped.
        if (!FatalError) {
            LogText(RacePageThreadExecuteName, QStringLiteral("waiting for critical section"));
            const QMutexLocker Lock(&FPageLock);
            LogText(RacePageThreadExecuteName, QStringLiteral("waited for critical section"));
            WritePage();
        }
        LogText(RacePageThreadExecuteName, QStringLiteral("leave critical section"));
        // Reached after a failure too, so whoever waits for the flag to fall is not held up by a
        // page that was never written.
        PageDone();
        LogText(RacePageThreadExecuteName, QStringLiteral("reset event"));
    }
    LogText(RacePageThreadExecuteName, QStringLiteral("terminated"));
    FDoStop = false;
}

// Failures end up in FatalError because an exception leaving QThread::run would end the program.
// Written turns true only once the whole body is out.
void THTMLviaLANRaceThread::WritePage()
{
    bool Written = false;
    TTextFile File;
    try {
        LogText(RacePageThreadExecuteName, QStringLiteral("opening output file"));
        File.OpenWrite(FSettings.FileName);
        LogText(RacePageThreadExecuteName, QStringLiteral("opened output file"));
        LogText(RacePageThreadExecuteName, QStringLiteral("writing output file"));
        if (FSettings.Practice)
            WritePracticePage(&File, FSettings, HTMLviaLANPracticeData);
        else
            WriteRacePage(&File, FSettings, HTMLviaLANRaceData);
        Written = true;
    } catch (const std::exception&) {
        LogText(RacePageThreadExecuteName, QStringLiteral("error opening/writing output file"));
        FatalError = true;
    }
    LogText(RacePageThreadExecuteName, QStringLiteral("FINALLY block"));
    try {
        // Closing has its own try because it runs after a failed write as well, and a failure here
        // withdraws Written so that the file is not copied.
        File.Close();
    } catch (const std::exception&) {
        LogText(RacePageThreadExecuteName, QStringLiteral("error closing output file"));
        FatalError = true;
        Written = false;
    }
    // Only a whole page goes to the local-network folder.
    if (Written && !RacePageCopy.Get()(FSettings.FileName)) {
        LogText(RacePageThreadExecuteName, QStringLiteral("error sending file to LAN"));
        FatalError = true;
    }
}

// Call it only when no earlier page thread is running, since the page data and the thread pointer
// are replaced here without a lock. RacePreferences must be set.
void StartLocalNetworkRacePage(bool Practice)
{
    LogEnter(CreateName);
    HTMLviaLANRaceData = THTMLRacePassedData();
    HTMLviaLANPracticeData = THTMLPracticePassedData();
    QDir().mkpath(HTMLviaLANTemp);
    // Has to precede MakeRacePageSettings, which takes the file name from this global.
    HTMLviaLANRaceFileName = LocalNetworkRacePageFileName(Practice, RaceRun.PracticeSessionStamp);
    RaceRun.HTMLviaLANIndexWritten = false;
    auto* Thread = new THTMLviaLANRaceThread(MakeRacePageSettings(*RacePreferences, Practice));
    HTMLviaLANRaceThread = Thread;
    RaceRun.HTMLviaLANRaceThreadRunning = true;
    // The thread goes straight into its wait; no page appears until the first RequestPage.
    Thread->start(QThread::LowestPriority);
    LogExit(CreateName);
}
