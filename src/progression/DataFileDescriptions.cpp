/*
 * Finds, reads and rewrites the one description line inside a data file. A kind letter and a
 * number become a file name through DataFileOfKind, and the file's version line gives the
 * description's offset through GetDescriptionLineOffset. Reader and writer both count from that
 * offset, so they must stay in step. The reader stops at the line it wants; the writer takes the
 * whole file in as raw bytes, swaps that one line and replaces the file through SafeWriteFile.
 */
#include "progression/DataFileDescriptions.h"
#include "kit/tvTextFile.h"

#include "kit/tvCodePage.h"
#include "kit/tvCommaText.h"
#include "kit/tvExceptions.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvUtilities.h"
#include "model/BackupDataArea.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/Rollback.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

namespace {

const QString Unassigned = QStringLiteral("Unassigned");

// The file's lines, each with its own line end, so a rewrite keeps every other byte.
QList<QByteArray> ReadLinesWithEnds(QFile& File)
{
    QList<QByteArray> Lines;
    while (!File.atEnd())
        Lines << File.readLine();
    return Lines;
}

// The line end to put behind a replaced line. CRLF is tested before LF, since a CRLF line also
// ends in LF; a last line without any end gets CRLF.
QByteArray LineEndOf(const QByteArray& Line)
{
    if (Line.endsWith("\r\n"))
        return QByteArrayLiteral("\r\n");
    if (Line.endsWith('\n'))
        return QByteArrayLiteral("\n");
    return QByteArrayLiteral("\r\n");
}

QString LineText(const QByteArray& Line)
{
    QByteArray Text = Line;
    while (Text.endsWith('\n') || Text.endsWith('\r'))
        Text.chop(1);
    return AnsiToText(Text);
}

} // namespace

QString DataFileOfKind(TDataFileKind Kind, uint16_t Number)
{
    if (Kind == QChar(ROLLBACK_DATABASE) || Kind == QChar(ROLLBACK_FASTEST_TIMES))
        return BackupSourceFile(Kind, QString());
    if (Kind == QChar(ROLLBACK_POINT_SCORE))
        return BackupSourceFile(Kind, NumberToFileCode(Number));
    if (Kind == QLatin1Char('P'))
        return JoinPath(JoinPath(SaveDirectory, Practice), PracticeSessionsMain + NumberToFileCode(Number) + PracticeSessionsExt);
    return QString();
}

QStringList PracticeFileHeading(const QString& FileName)
{
    TOpenedFile Opened = OpenFileOfKind(FileName, TFileKind::Practice);
    if (!Opened.File)
        return {};
    QFile& File = *Opened.File;
    File.readLine();
    return CommaTextSplit(LineText(File.readLine()));
}

std::optional<QString> ReadDataFileDescriptionLine(TDataFileKind Kind, uint16_t Number, bool* Whole)
{
    const QString Name = DataFileOfKind(Kind, Number);
    TOpenedFile Opened = OpenFileOfKind(Name, TFileKind::DataFile);
    if (!Opened.File)
        return std::nullopt;
    QFile& File = *Opened.File;
    const QString Version = LineText(File.readLine());
    // The version line is already read, so an offset of 2 skips two more lines and the fourth line
    // is returned; SetDataFileDescription reaches the same line as index 1 + 2 = 3.
    for (int i = GetDescriptionLineOffset(Version, Kind); i > 0 && !File.atEnd(); --i)
        File.readLine();
    // Asked before the read below: afterwards atEnd would also hold for a file whose last line is
    // the description.
    if (Whole)
        *Whole = !File.atEnd();
    return LineText(File.readLine());
}

QString GetDataFileDescription(TDataFileKind Kind, uint16_t Number)
{
    const std::optional<QString> Read = ReadDataFileDescriptionLine(Kind, Number);
    if (!Read)
        return Unassigned;
    const QString& Line = *Read;
    if (Kind != QLatin1Char('P'))
        return Line;
    const QStringList Values = CommaTextSplit(Line);
    const QString RoundWord = LivePreferences ? LivePreferences->DescriptionMeetingRound : QString();
    // value() gives an empty text for a missing item, so a short heading leaves gaps instead of
    // failing.
    return Values.value(0) + QLatin1Char(' ') + RoundWord + QStringLiteral(": ") + Values.value(1);
}

void SetDataFileDescription(const QString& Description, TDataFileKind Kind, uint16_t Number)
{
    if (Kind != QChar(ROLLBACK_DATABASE) && Kind != QChar(ROLLBACK_POINT_SCORE)
        && Kind != QChar(ROLLBACK_FASTEST_TIMES))
        return;
    const QString Name = DataFileOfKind(Kind, Number);
    TOpenedFile Opened = OpenFileOfKind(Name, TFileKind::DataFile);
    if (!Opened.File)
        return;
    QFile& Source = *Opened.File;
    QList<QByteArray> Lines = ReadLinesWithEnds(Source);
    // Closed before the file is replaced under the same name: Windows can refuse to rename over a
    // file that is still open.
    Source.close();
    const int At = 1 + (Lines.isEmpty() ? 0 : GetDescriptionLineOffset(LineText(Lines.first()), Kind));
    while (Lines.size() <= At)
        Lines << QByteArrayLiteral("\r\n");
    // A line break in the new text would move every later line.
    QString OneLine = Description;
    OneLine.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    Lines[At] = TextToAnsi(OneLine) + LineEndOf(Lines[At]);

    // Written beside the file and renamed over it in one step, so the file is whole at every
    // moment, whatever folder the temporary files use.
    SafeWriteFile(Name, [&Lines](QIODevice& Device) {
        for (const QByteArray& Line : std::as_const(Lines)) {
            if (Device.write(Line) != Line.size())
                throw EInOutError(QStringLiteral("Cannot write the description"), IO_DISK_WRITE_ERROR);
        }
    });
    // Reached only when the write raised nothing, so a failed write leaves the text in memory as
    // it was. OneLine is kept, with its line breaks already blanked, not Description.
    if (Kind == QChar(ROLLBACK_DATABASE))
        DatabaseDescription = OneLine;
    else if (Kind == QChar(ROLLBACK_FASTEST_TIMES))
        FastestTimesDescription = OneLine;
}
