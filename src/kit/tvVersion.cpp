/*
 * Finds the version a file holds and puts dotted versions in order. Each comparison goes through
 * NormaliseVersion, whose fixed sixteen digits let two versions be compared as plain text. That
 * form takes damaged text without complaint, so JudgeFileVersion asks IsVersionText first and
 * compares afterwards. The running side is joined from ExeVersion and ExeRelease at each call, so
 * a change of either counts from the next comparison on.
 */
#include "kit/tvVersion.h"

#include "kit/tvDialogs.h"
#include "kit/tvTextFile.h"

#include <QFileInfo>
#include <algorithm>

QString ExeVersion = QStringLiteral(TARVEX_EXE_VERSION);
QString ExeRelease = QStringLiteral(TARVEX_EXE_RELEASE);

namespace {

constexpr int VersionLinesRead = 100;

bool IsRunningProgram(const QString& File)
{
    const QString Running = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    // Without the test for an empty path, a missing File, whose canonical path is empty too, would
    // match whenever /proc cannot be read.
    return !Running.isEmpty() && QFileInfo(File).canonicalFilePath() == Running;
}

QString VersionFromTextFile(const QString& File)
{
    try {
        TTextFile Text;
        Text.OpenRead(File, TFileKind::DataFile);
        for (int Line = 0; Line < VersionLinesRead && !Text.Eof(); ++Line) {
            const QString Read = Text.ReadLine();
            if (!Read.contains(QLatin1String("Version")))
                continue;
            qsizetype Start = 0;
            while (Start < Read.size() && Read[Start] == QLatin1Char(' '))
                ++Start;
            // Skips the seven letters of the word and the character after it: in "  Version
            // 2018.2<br>" Start is 2, the text from 10 on is "2018.2<br>" and the result "2018.2".
            // Without a "<" the result is empty, not NoVersionText, and no later line is tried.
            const QString Rest = Read.mid(Start + 8);
            const qsizetype Bracket = Rest.indexOf(QLatin1Char('<'));
            return Bracket < 0 ? QString() : Rest.left(Bracket);
        }
    } catch (const std::exception&) {
        // An unreadable file holds no version.
    }
    return NoVersionText;
}

// The leading digits of a field as four digits.
QString NormaliseField(const QString& Field)
{
    qsizetype Count = 0;
    while (Count < Field.size() && Field[Count].unicode() >= u'0' && Field[Count].unicode() <= u'9')
        ++Count;
    // Padding never shortens, so the cut to four follows: "7b" gives "0007", an empty field "0000"
    // and "12345" gives "2345".
    const QString Digits = Field.left(Count).rightJustified(4, QLatin1Char('0'));
    return Digits.right(4);
}

// The text before the first "." (empty when there is none), which is then cut off Rest.
QString TakeField(QString& Rest)
{
    const qsizetype Dot = Rest.indexOf(QLatin1Char('.'));
    // Rest stays whole here, so the caller still finds the last number in it.
    if (Dot < 0)
        return QString();
    const QString Field = Rest.left(Dot);
    Rest.remove(0, Dot + 1);
    return Field;
}

} // namespace

void GetFileVersionText(const QString& File, int Kind, QString& Version, QString& Build)
{
    Version = NoVersionText;
    if (!QFileInfo::exists(File))
        return;
    if (Kind == VersionOfProgramFile) {
        if (IsRunningProgram(File)) {
            // Taken from the build and not from ExeVersion: a caller may pass ExeVersion itself as
            // Version, which holds NoVersionText by now.
            Version = QStringLiteral(TARVEX_EXE_VERSION);
            Build = QStringLiteral(TARVEX_EXE_RELEASE);
        }
    } else if (Kind == VersionOfTextFile) {
        Version = VersionFromTextFile(File);
    }
}

QString NormaliseVersion(const QString& Version)
{
    QString Rest = Version;
    QString Fields[4];
    Fields[0] = TakeField(Rest);
    Fields[1] = TakeField(Rest);
    const qsizetype Dot = Rest.indexOf(QLatin1Char('.'));
    Fields[2] = Dot >= 0 ? Rest.left(Dot) : Rest;
    if (Dot >= 0 && Dot + 1 < Rest.size()) {
        Fields[3] = Rest.mid(Dot + 1);
    } else {
        // Fewer than four numbers: the last ones move to the end.
        Fields[3] = Fields[2];
        Fields[2] = Fields[1];
        Fields[1].clear();
    }
    QString Result;
    for (const QString& Field : Fields)
        Result += NormaliseField(Field);
    return Result;
}

bool IsVersionText(const QString& Version)
{
    // Only digits and dots, in the field counts that were ever written: a line that merely
    // begins with a digit ("1garbage", "3;DROP") is damage, not the oldest layout.
    const QStringList Fields = Version.trimmed().split(QLatin1Char('.'));
    if (Fields.size() < ShortestVersionFields || Fields.size() > LongestVersionFields)
        return false;
    return std::all_of(Fields.begin(), Fields.end(), [](const QString& Field) {
        // The inner all_of holds for an empty field, so only this test refuses "2018..19".
        return !Field.isEmpty()
               && std::all_of(Field.begin(), Field.end(), [](QChar C) { return C >= QLatin1Char('0') && C <= QLatin1Char('9'); });
    });
}

TFileVersionVerdict JudgeFileVersion(const QString& Version)
{
    if (!IsVersionText(Version))
        return TFileVersionVerdict::Damaged;
    // Trimmed because a leading blank would stop NormaliseField at once and turn the year into
    // 0000.
    if (CompareVersions(Version.trimmed(), QStringLiteral(">"), RunningFileVersion()))
        return TFileVersionVerdict::Newer;
    return TFileVersionVerdict::Readable;
}

QString HeadingLineVersion(const QString& Line)
{
    constexpr int ShortestHeadingLine = 6;
    constexpr int LongestHeadingVersion = 10;
    if (Line.size() < ShortestHeadingLine)
        return RunningFileVersion();
    const qsizetype Colon = Line.indexOf(QLatin1Char(':'));
    // The ten characters are counted before the trim, so a blank after the colon uses up one of
    // them.
    return Colon < 0 ? QString() : Line.mid(Colon + 1, LongestHeadingVersion).trimmed();
}

QString RunningFileVersion() { return ExeVersion + QLatin1Char('.') + ExeRelease; }

void TellNewerFileVersion(const QString& File, const QString& Version)
{
    PopupWarning(QStringLiteral("The file ") + File + QStringLiteral("\r\nwas written by a newer version of Tarvex (")
                 + Version.trimmed() + QStringLiteral(") than this one (") + RunningFileVersion()
                 + QStringLiteral(").\r\nWhat this version does not know of it is not read, and is lost if this version saves the file."));
}

bool CompareVersions(const QString& Version, const QString& Operator, const QString& Reference)
{
    const int Order = NormaliseVersion(Version).compare(NormaliseVersion(Reference));
    if (Operator == QLatin1String("<"))
        return Order < 0;
    if (Operator == QLatin1String("<="))
        return Order <= 0;
    if (Operator == QLatin1String("="))
        return Order == 0;
    if (Operator == QLatin1String("<>"))
        return Order != 0;
    if (Operator == QLatin1String(">="))
        return Order >= 0;
    if (Operator == QLatin1String(">"))
        return Order > 0;
    return false;
}
