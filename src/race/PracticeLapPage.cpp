/*
 * Builds one car's lap-time page as a complete HTML file in the temporary page folder, then passes
 * it on to be copied for the local network. The file name is derived from the stamp, driver and
 * class alone, so a link made from the same three values always points at the page written here.
 * The race table holds crossing times and not laps, so each time shown is the difference between
 * two neighbouring crossings of the car's row.
 */
#include "race/PracticeLapPage.h"

#include "kit/tvClock.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvTextFile.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "output/HtmlWriter.h"
#include "race/RaceState.h"

#include <QDir>

namespace {

const QString PageName = QStringLiteral("WritePracticeLapPage");

// Each time makes two cells, the figure and a narrow spacer of the same colour, so a shaded row
// shows no gap. 12345 ms becomes 12.345 padded to eight characters; an empty Colour leaves the
// attribute out.
QString LapCell(const QString& Colour, int32_t Milliseconds)
{
    const QString Open = Colour.isEmpty() ? QStringLiteral("<TD") : QStringLiteral("<TD BGCOLOR=") + Colour;
    return Open + QLatin1Char('>') + QString::number(Milliseconds / 1000.0, 'f', 3).rightJustified(8)
           + QStringLiteral("</TD>") + Open + QStringLiteral(" WIDTH=10></TD>");
}

}  // namespace

QString PracticeLapPageLink(const QString& Stamp, const QString& Driver, const QString& ClassHeading)
{
    return ConvertTitleToFileName(QStringLiteral("Print Practice Laps ") + Stamp + QLatin1Char(' ') + Driver
                                  + QLatin1Char(' ') + ClassHeading)
           + QStringLiteral(".html");
}

QString WritePracticeLapPage(int Car, const QString& ClassHeading)
{
    const TPreferences& P = *RacePreferences;
    const TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
    const QString Name = D.Name.GetValue(Car);
    const QString Title = QStringLiteral("Print Practice Laps ") + RaceRun.PracticeSessionStamp + QLatin1Char(' ') + Name
                          + QLatin1Char(' ') + ClassHeading;
    QDir().mkpath(HTMLviaLANTemp);
    const QString FileName = QDir(HTMLviaLANTemp).filePath(PracticeLapPageLink(RaceRun.PracticeSessionStamp, Name, ClassHeading));
    try {
        TTextFile File;
        File.OpenWrite(FileName);
        WriteHTMLHeader(&File, uint16_t(P.HTMLviaLANRaceRefresh));
        File.WriteLine(QStringLiteral("<BODY>"));
        PrintNavigationIndex(&File);
        PrintHTMLHeading(&File, QStringLiteral("W"), Title);
        File.WriteLine(QStringLiteral("File Written: ") + NowTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("<BR>"));
        File.WriteLine(QStringLiteral("<SPAN CLASS=\"Heading\">Current Practice Session</SPAN><BR>"));
        File.WriteLine(QStringLiteral("<SPAN CLASS=\"SecondHeading\">Lap Times: ") + EscapeHTMLText(Name)
                       + QStringLiteral("</SPAN><BR>"));
        File.WriteLine(QStringLiteral("<TABLE BORDER=0 CELLPADDING=0 CELLSPACING=0>"));
        const int Laps = D.LapsDone.GetValue(Car);
        const QString Shade = ColorToHTMLColor(P.PrinterHTMLShadeColor);
        QString Row;
        // Crossing 0 has no earlier time to subtract, so it shows 0.000 and still takes one of the
        // eight places: with 10 laps the first row holds 0 to 7 and the second 8 to 10.
        for (int Lap = 0; Lap <= Laps; ++Lap) {
            const int TableRow = Lap / PracticeLapsPerRow;
            const QString Colour = P.PrinterHTMLShadeSecondRows && TableRow % 2 == 0 ? Shade : QString();
            const int32_t Time = Lap == 0 ? 0 : int32_t(D.RaceTimes.GetValue(Car, Lap) - D.RaceTimes.GetValue(Car, Lap - 1));
            Row += LapCell(Colour, Time);
            // One test covers both the full row and the last lap, so a last lap that also fills
            // its row is written once and no empty row follows.
            if ((Lap + 1) % PracticeLapsPerRow == 0 || Lap == Laps) {
                File.WriteLine(QStringLiteral("<TR>") + Row + QStringLiteral("</TR>"));
                Row.clear();
            }
        }
        File.WriteLine(QStringLiteral("</TABLE>"));
        File.WriteLine(QStringLiteral("</BODY>"));
        File.WriteLine(QStringLiteral("</HTML>"));
        File.Close();
    } catch (const EInOutError&) {
        LogText(PageName, QStringLiteral("cannot write ") + FileName);
        return QString();
    }
    // A failed copy is only logged, and the caller still gets the name of the page that was
    // written; only a failed write returns an empty name.
    if (!CopyFileToHTMLviaLAN(FileName))
        LogText(PageName, QStringLiteral("cannot copy to the local-network folder: ") + FileName);
    return FileName;
}
