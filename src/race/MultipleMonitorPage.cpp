/*
 * Writes a small HTML page again and again from a low-priority thread, which keeps the disk work
 * off the main thread. HandMultipleMonitorPage stores a copy of the screen's texts under
 * HTMLviaLANMultipleLock; run takes its own copy under the same lock, releases it, writes the page
 * and then waits for the resend time or a stop. StartHTMLviaLANMultiple copies the preferences
 * into the thread once, so a changed setting counts only after a shutdown and a new start. The
 * running flag and the thread pointer are not under the lock, so start and shutdown belong on one
 * thread.
 */
#include "race/MultipleMonitorPage.h"

#include "kit/tvLog.h"
#include "kit/tvSafeWrite.h"
#include "model/Preferences.h"
#include "output/HtmlWriter.h"

#include <QDir>
#include <exception>

QMutex HTMLviaLANMultipleLock;
bool HTMLviaLANMultipleRunning = false;
THTMLviaLANMultipleThread* HTMLviaLANMultipleThreadObject = nullptr;

namespace {

const QString MultipleMonitorPageStartName = QStringLiteral("StartHTMLviaLANMultiple");
const QString ShutdownName = QStringLiteral("ShutdownHTMLviaLANMultiple");
const QString ExecuteName = QStringLiteral("THTMLviaLANMultipleThread.Execute");
// A stopping thread that is still writing is left to end alone after this.
constexpr unsigned long StopWaitMs = 5000;

// The copy the main thread hands over; read and written under HTMLviaLANMultipleLock.
TMultipleMonitorPageData HandedPage;
// Wakes the thread's wait between pages when it is asked to stop.
QWaitCondition PageWake;

QString BoolText(bool Value) { return Value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

} // namespace

void WriteMultipleMonitorPage(PTextFile File, uint16_t RefreshSeconds, const TPrintSettings& Settings,
                              const TMultipleMonitorPageData& Data)
{
    const QString TopLeftCell = QStringLiteral("<TD VALIGN=\"TOP\" ALIGN=\"LEFT\">");
    WriteHTMLHeader(File, RefreshSeconds, Settings);
    File->WriteLine(QStringLiteral("<BODY>"));
    File->WriteLine(QStringLiteral("<TABLE BORDER=0>"));
    File->WriteLine(QStringLiteral("<TR>"));
    File->WriteLine(TopLeftCell);
    // value() gives an empty text for a missing label, so three spans are written even when the
    // list is shorter.
    for (int Label = 0; Label < 3; ++Label)
        File->WriteLine(QStringLiteral("<SPAN STYLE=\"color:#FF0000;font-size:36\">") + EscapeHTMLText(Data.NextRaceLabels.value(Label))
                        + QStringLiteral("</SPAN><BR>"));
    File->WriteLine(QStringLiteral("</TD>"));
    File->WriteLine(QStringLiteral("<TD WIDTH=300>"));
    File->WriteLine(QStringLiteral("<TABLE BORDER=1>"));
    File->WriteLine(QStringLiteral("<TR>"));
    File->WriteLine(QStringLiteral("<TD VALIGN=\"TOP\" ALIGN=\"LEFT\" COLSPAN=5>"));
    File->WriteLine(QStringLiteral("<SPAN STYLE=\"font-weight:bold\">") + EscapeHTMLText(Data.GridCaption) + QStringLiteral("</SPAN>"));
    File->WriteLine(QStringLiteral("</TD>"));
    File->WriteLine(QStringLiteral("</TR>"));
    File->WriteLine(QStringLiteral("<TR>"));
    // Without any rows this is an empty list, and the heading row is written with five blank
    // cells.
    const QStringList Headings = Data.GridRows.value(0);
    for (int Col = 0; Col < MultipleMonitorPageGridColumns; ++Col)
        File->WriteLine(TopLeftCell + EscapeHTMLText(Headings.value(Col)) + QStringLiteral("</TD>"));
    File->WriteLine(QStringLiteral("</TR>"));
    for (int Row = 1; Row < Data.GridRows.size(); ++Row) {
        File->WriteLine(QStringLiteral("<TR>"));
        // Cells go by the fixed column count, not by the row's length: a row of three texts gets
        // two empty cells, and a sixth text is left out.
        for (int Col = 0; Col < MultipleMonitorPageGridColumns; ++Col)
            File->WriteLine(QStringLiteral("<TD>") + EscapeHTMLText(Data.GridRows[Row].value(Col)) + QStringLiteral("</TD>"));
        File->WriteLine(QStringLiteral("</TR>"));
    }
    File->WriteLine(QStringLiteral("</TABLE>"));
    File->WriteLine(QStringLiteral("</TD>"));
    File->WriteLine(QStringLiteral("</TR>"));
    File->WriteLine(QStringLiteral("<TR>"));
    File->WriteLine(QStringLiteral("<TD>"));
    File->WriteLine(QStringLiteral("<SPAN STYLE=\"color:") + ColorToHTMLColor(Data.CountdownColour)
                    + QStringLiteral(";font-size:120\">") + EscapeHTMLText(Data.CountdownText) + QStringLiteral("</SPAN>"));
    File->WriteLine(QStringLiteral("</TD>"));
    File->WriteLine(QStringLiteral("</TR>"));
    File->WriteLine(QStringLiteral("</TABLE>"));
    File->WriteLine(QStringLiteral("</BODY>"));
    File->WriteLine(QStringLiteral("</HTML>"));
}

THTMLviaLANMultipleThread::THTMLviaLANMultipleThread(TMultipleMonitorPageSettings Settings)
    : FSettings(std::move(Settings))
{
}

void THTMLviaLANMultipleThread::RequestStop()
{
    // run holds this lock from its last look at FStop until it waits, so the wake cannot fall
    // between the two and be lost.
    const QMutexLocker Lock(&HTMLviaLANMultipleLock);
    FStop = true;
    PageWake.wakeAll();
}

void THTMLviaLANMultipleThread::run()
{
    while (!FStop) {
        TMultipleMonitorPageData Page;
        {
            // The lock covers only the copy. Held through the file write, it would make
            // HandMultipleMonitorPage, and with it the main thread, wait for the disk.
            const QMutexLocker Lock(&HTMLviaLANMultipleLock);
            Page = HandedPage;
        }
        // A failed write is tried again on the next turn.
        if (Page.ScreenOpen) {
            if (WritePage(Page))
                ++FPagesWritten;
            else
                ++FPagesFailed;
        }
        // FStop is looked at again under the lock because a stop may have come during the write;
        // the wait is then skipped. The wait releases the lock while it sleeps, so a new page can
        // be handed over; that does not wake it, and the page is written on the next turn. The
        // minimum of 1 ms keeps a resend time of 0 from looping without a pause and -1 from
        // waiting without end.
        QMutexLocker Lock(&HTMLviaLANMultipleLock);
        if (!FStop)
            PageWake.wait(&HTMLviaLANMultipleLock, QDeadlineTimer(std::max(1, FSettings.ResendMs)));
    }
    LogText(ExecuteName, QStringLiteral("terminated"));
}

bool THTMLviaLANMultipleThread::WritePage(const TMultipleMonitorPageData& Data)
{
    // An exception that left run would end the whole program, so a failed write becomes false
    // here, which run counts.
    try {
        SafeWriteTextFile(QDir(FSettings.Folder).filePath(MultipleMonitorPageFileName), [&](TTextFile& File) {
            WriteMultipleMonitorPage(&File, FSettings.RefreshSeconds, FSettings.Print, Data);
        });
        return true;
    } catch (const std::exception&) {
        LogText(ExecuteName, QStringLiteral("error writing output file"));
        return false;
    }
}

void HandMultipleMonitorPage(const TMultipleMonitorPageData& Data)
{
    const QMutexLocker Lock(&HTMLviaLANMultipleLock);
    // The copy outlives the thread: one started later begins with the page handed over last.
    HandedPage = Data;
}

void StartHTMLviaLANMultiple()
{
    const TPreferences& P = *LivePreferences;
    LogText(MultipleMonitorPageStartName, BoolText(P.HTMLviaLANUse) + QLatin1Char(',') + BoolText(P.MultipleMonitorsNormalRace) + QLatin1Char(',')
                           + BoolText(P.MultipleMonitorsCutDownMain) + QLatin1Char(',') + P.HTMLMultipleMonitor);
    if (HTMLviaLANMultipleRunning) {
        LogText(MultipleMonitorPageStartName, QStringLiteral("already setup"));
        return;
    }
    if (!P.HTMLviaLANUse || !P.MultipleMonitorsNormalRace || !P.MultipleMonitorsCutDownMain
        || P.HTMLMultipleMonitor != QChar(u'A'))
        return;
    LogText(MultipleMonitorPageStartName, QStringLiteral("creating thread..."));
    TMultipleMonitorPageSettings Settings;
    Settings.Folder = P.HTMLviaLANDirectory;
    Settings.RefreshSeconds = P.HTMLviaLANRaceRefresh;
    Settings.ResendMs = P.HTMLviaLANRaceResend;
    Settings.Print = PrintSettingsSnapshot();
    HTMLviaLANMultipleThreadObject = new THTMLviaLANMultipleThread(std::move(Settings));
    HTMLviaLANMultipleThreadObject->start(QThread::LowPriority);
    HTMLviaLANMultipleRunning = true;
}

void ShutdownHTMLviaLANMultiple()
{
    if (!HTMLviaLANMultipleRunning || HTMLviaLANMultipleThreadObject == nullptr) {
        LogText(ShutdownName, QStringLiteral("already stopped"));
        return;
    }
    LogText(ShutdownName, QStringLiteral("stopping thread..."));
    // The globals are cleared before the wait, so this local pointer is the one left to delete the
    // thread by.
    THTMLviaLANMultipleThread* Thread = HTMLviaLANMultipleThreadObject;
    HTMLviaLANMultipleThreadObject = nullptr;
    HTMLviaLANMultipleRunning = false;
    Thread->RequestStop();
    // Destroying a QThread that still runs aborts the program, so it is deleted here only when the
    // wait saw it end. The caller is held up for StopWaitMs at most.
    if (Thread->wait(QDeadlineTimer(StopWaitMs)))
        delete Thread;
    else
        QObject::connect(Thread, &QThread::finished, Thread, &QObject::deleteLater);
}
