/*
 * Builds the texts that screens, printouts and speech show for durations, clock times and numbers,
 * handles lines and names of the data files, and searches the live race tables. The functions
 * stand alone but share global state. CheckIOError leaves its verdict in IOState for the caller to
 * read. Notices go through MeetingNoticeRoutine, which ValidateTrackLayouts uses to report a bad
 * number. RaceData, RaceEntries and LivePreferences can be null, so each is tested before use and
 * then gives an empty or zero result. Class and driver names are compared trimmed and in upper
 * case.
 */
#include "model/DataLinesAndTexts.h"

#include "kit/tvCommaText.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvMessageTable.h"
#include "kit/tvUtilities.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/ShellServices.h"

#include "kit/tvVariableBinding.h"

#include <QDir>

#include <array>
#include <cmath>

TSeam<TMeetingNoticeRoutine> MeetingNoticeRoutine;

namespace {

// The race methods as offered, indexed from 1.
const std::array<TDescriptions, 6> RaceMethods = {{
    {},
    {QStringLiteral("Finals"), QChar(RACE_METHOD_FINALS)},
    {QStringLiteral("Christmas Trees"), QChar(RACE_METHOD_CHRISTMAS_TREES)},
    {QStringLiteral("Bump Ups"), QChar(RACE_METHOD_BUMP_UPS)},
    {QStringLiteral("Rounds"), QChar(RACE_METHOD_ROUNDS)},
    {QStringLiteral("Enduro"), QChar(RACE_METHOD_ENDURO)},
}};

}  // namespace

void ShowMeetingNotice(int MessageNumber, const QString& Text)
{
    LogText(QStringLiteral("MeetingNotice"), QStringLiteral("(%1) %2").arg(MessageNumber).arg(Text));
    // The routine is taken once into a local, so that the one tested is the one called; calling an
    // empty std::function would throw.
    if (const TMeetingNoticeRoutine Routine = MeetingNoticeRoutine.Get())
        Routine(MessageNumber, Text);
}

void ShowMeetingNoticeAsDialog(int MessageNumber, const QString& Text)
{
    // Only numbers 1 to DialogMessageCount - 1 may index the message table; any other number falls
    // back to the error box, which shows Text alone.
    if (MessageNumber <= NOTICE_ERROR || MessageNumber >= DialogMessageCount) {
        PopupError(Text);
        return;
    }
    DisplayDialog(uint16_t(MessageNumber), DialogMessages[MessageNumber] + Text);
}

void CheckIOError(const QString& Task, int Code, const EInOutError* Failure)
{
    // Set before any return, so that a success clears what an earlier operation left behind.
    IOState = QChar(IO_STATE_OK);
    // "###": the caller read the result itself and hands it over; nothing is tolerated then.
    const bool ResultGiven = Task.startsWith(QStringLiteral("###"));
    const QString Name = ResultGiven ? Task.mid(3) : Task;
    // With "###" the number in Code is the result itself; without it, Code is the tolerated one.
    // "###Read" with 5 gives Name "Read", Tolerated 0 and Result 5, which is shown. "Read" with 2
    // and a failure of code 2 gives Tolerated 2 and Result 2, which passes silently.
    const int Tolerated = ResultGiven ? 0 : Code;
    const int Result = ResultGiven ? Code : (Failure ? Failure->Code() : 0);
    // Without "###" the presence of Failure decides and not its code, so a failure that carries
    // code 0 still counts as one.
    if (ResultGiven ? Result == 0 : Failure == nullptr)
        return;
    LogText(QStringLiteral("CheckIOError"),
            Name + QStringLiteral(": ") + (Failure ? Failure->Message() : QString::number(Result)));
    // The test for 0 matters: a caller that tolerates nothing passes 0, and a failure of code 0
    // would otherwise match it and go unreported.
    if (Tolerated != 0 && Result == Tolerated) {
        IOState = QChar(IO_STATE_EXPECTED);
        return;
    }
    IOState = QChar(IO_STATE_FAILED);
    // Code 0 has no error text to look up, so such a failure speaks through its own message.
    const QString Error = Result != 0 || !Failure ? IOErrorText(Result) : Failure->Message();
    // The system's own words for what went wrong ("No space left on device") on a line of their own.
    const QString Reason = Failure != nullptr && !Failure->Reason().isEmpty() ? QStringLiteral("\r\n") + Failure->Reason() : QString();
    PopupError(QStringLiteral("I/O error - Task: ") + Name + QStringLiteral(" Error: ") + Error + Reason);
}

bool IsEndOfSection(const QString& Line)
{
    const QString Trimmed = TrimText(Line);
    return Trimmed == EndOfSectionRead1 || Trimmed == EndOfSectionRead2;
}

QString GetEndOfSectionMarker() { return EndOfSectionWrite; }

QString PrepareCommaText(const QString& Line)
{
    // For example "7, " becomes 7," " where the quoted blank holds the place of the last item.
    if (Line.size() >= 2 && Line.endsWith(QStringLiteral(", ")))
        return Line.left(Line.size() - 2) + QStringLiteral(",\" \"");
    return Line;
}

QString TrimUpper(const QString& Text) { return TrimText(Text).toUpper(); }

bool MatchesTrimUpper(const QString& Text, const QString& Upper)
{
    // A view into Text, not a copy; it is valid only as long as Text is left unchanged.
    const QStringView Trimmed = TrimmedView(Text);
    // Upper case maps an ASCII letter to one ASCII letter; a character beyond ASCII may become
    // another or several ("\u00DF" becomes "SS"), so then the full conversion decides.
    if (Trimmed.size() != Upper.size()) {
        // Lengths that differ settle the matter for pure ASCII: "ab" can never equal "ABC". One
        // character beyond ASCII is enough to need the full conversion.
        for (const QChar Character : Trimmed)
            if (Character.unicode() >= 128)
                return TrimUpper(Text) == Upper;
        return false;
    }
    for (qsizetype i = 0; i < Upper.size(); ++i) {
        const char16_t Letter = Trimmed[i].unicode();
        const char16_t Wanted = Upper[i].unicode();
        if (Letter >= 128 || Wanted >= 128)
            return TrimUpper(Text) == Upper;
        // Every character before this one was ASCII, so this one stands at the same place in
        // the upper-case text: a difference here is final.
        if ((Letter >= u'a' && Letter <= u'z' ? char16_t(Letter - 32) : Letter) != Wanted)
            return false;
    }
    return true;
}

namespace {
// The spoken word of a duration part; nothing before the settings exist.
QString SpokenWord(const TSpeechInfo TPreferences::*Word)
{
    return LivePreferences ? (LivePreferences->*Word).SpeechText : QString();
}
}  // namespace

// Traced with 65004 ms: 1 minute, 5 seconds and 4 thousandths. Style ' ' gives "1m5.004s", 'C'
// gives "1m5s" and 'P' gives "  1m 5.004s". 'U' gives "1", the minutes word, "5.00 4" and the
// seconds word. Text is overwritten, never appended to.
void FormatDuration(int64_t Milliseconds, QChar Style, QString& Text)
{
    Style = Style.toUpper();
    if (Milliseconds < 0) {
        Text = QStringLiteral("???");
        return;
    }
    const int64_t Thousandths = Milliseconds % 1000;
    const int64_t Seconds = Milliseconds / 1000;
    // The minute count has always been kept in 16 bits.
    const uint16_t AllMinutes = uint16_t(Seconds / 60);
    const int Minutes = AllMinutes % 60;
    const int Hours = AllMinutes / 60;
    const int Secs = int(Seconds % 60);
    const bool Aligned = Style == u'P' || Style == u'S';

    Text.clear();
    if (Aligned) {
        Text += u' ';
        if (Minutes < 10)
            Text += u' ';
    }
    // Speech leaves out minutes of 0, while the written styles keep them: 5004 ms is written
    // "0m5.004s" but spoken from the seconds on.
    if (Style == u'U') {
        if (Hours != 0)
            Text += QString::number(Hours) + u' ' + SpokenWord(&TPreferences::WavHours) + u' ';
        if (Minutes != 0)
            Text += QString::number(Minutes) + u' ' + SpokenWord(&TPreferences::WavMinutes) + u' ';
    } else {
        if (Hours != 0)
            Text += QString::number(Hours) + u'h';
        Text += QString::number(Minutes) + u'm';
    }
    if (Aligned && Secs < 10)
        Text += u' ';
    if (Style == u'C') {
        Text += QString::number(Secs) + u's';
    } else {
        // The thousandths are padded to three digits, since 4 of them must read ".004" and not
        // ".4".
        Text += QString::number(Secs) + u'.' + QStringLiteral("%1").arg(Thousandths, 3, 10, QLatin1Char('0'));
        if (Style == u'U') {
            // The last digit is spoken on its own: "5.43 2".
            Text.insert(Text.size() - 1, u' ');
            Text += u' ' + SpokenWord(&TPreferences::WavSeconds);
        } else {
            Text += u's';
        }
    }
    // These are as many blanks as 'P' puts before and inside the text, here placed at the end, so
    // both styles give texts of equal length for the same duration.
    if (Style == u'F') {
        Text += u' ';
        if (Minutes < 10)
            Text += u' ';
        if (Secs < 10)
            Text += u' ';
    }
}

QString FormatTimeOfDay(bool WithSeconds, bool TwelveHour, bool Wrap, double Seconds)
{
    if (Seconds < 0)
        return QStringLiteral("???");
    // Shown to the second, the time is rounded first, so that it never reads 59:60.
    const int64_t Whole = WithSeconds ? int64_t(std::nearbyint(Seconds)) : int64_t(std::trunc(Seconds));
    int64_t Hours = Whole / 3600;
    const int64_t Minutes = (Whole / 60) % 60;
    const int64_t Secs = Whole % 60;
    // Done before the choice of am or pm, which depends on the wrapped hour: 25 becomes 1 and so
    // "am".
    if (Wrap && Hours >= 24)
        Hours -= 24;
    QString Suffix;
    if (TwelveHour) {
        if (Hours < 12) {
            Suffix = QStringLiteral("am");
        } else {
            Hours -= 12;
            Suffix = QStringLiteral("pm");
        }
        // Catches both midnight, which is 0 from the start, and noon, which the subtraction above
        // has just made 0. 45296 seconds is 12:34:56, so the hour goes from 12 to 0 and back to 12
        // with "pm".
        if (Hours == 0)
            Hours = 12;
    }
    QString Text = QStringLiteral("%1:%2").arg(Hours).arg(Minutes, 2, 10, QLatin1Char('0'));
    if (WithSeconds)
        Text += QStringLiteral(":%1").arg(Secs, 2, 10, QLatin1Char('0'));
    // The blank is added on the 24-hour clock too, where Suffix is empty, so that text ends in a
    // blank.
    return Text + u' ' + Suffix;
}

QString FormatSeconds(bool WholeAsInteger, double Seconds)
{
    constexpr int MinimumWidth = 6;
    constexpr uint8_t SignificantDigits = 7;
    // Both texts are exactly six characters, the same as MinimumWidth, so they line up with the
    // padded numbers below.
    if (Seconds <= 0)
        return WholeAsInteger ? QStringLiteral("N/A   ") : QStringLiteral(" 0.000");
    // Less than a thousandth above a whole number counts as whole: 12.0004 is shown without
    // decimals. The test looks upward only, so 11.9996 goes on to the three-decimal form.
    if (WholeAsInteger && Seconds - std::floor(Seconds) < 0.001)
        return FormatRealNumber(Seconds, SignificantDigits, 0).leftJustified(MinimumWidth);
    return FormatRealNumber(Seconds, SignificantDigits, 3).rightJustified(MinimumWidth);
}

QString RightAlignNumber(int32_t Number, uint8_t Width)
{
    // Width cuts from the left, digits included: 7 in width 3 gives "  7", but 12345 in width 3
    // gives "345".
    const QString Text = QString(12, u' ') + QString::number(Number);
    return Width >= Text.size() ? Text : Text.right(Width);
}

QString GetOrdinalSuffix(int N)
{
    // Must come before the last digit is looked at, which would make 11 end in "st".
    if (N % 100 >= 11 && N % 100 <= 13)
        return QStringLiteral("th");
    switch (N % 10) {
    case 1: return QStringLiteral("st");
    case 2: return QStringLiteral("nd");
    case 3: return QStringLiteral("rd");
    default: return QStringLiteral("th");
    }
}

QString RaceMethodDescription(QChar Method)
{
    // Entry 0 of the list is an empty filler, so the highest index is one less than its size.
    return GetDescriptionByKey(RaceMethods, int(RaceMethods.size()) - 1, Method);
}

int ValidateTrackLayouts(int Number)
{
    LogText(QStringLiteral("ValidateTrackLayouts"), QStringLiteral("ValidateTrackLayouts, ") + QString::number(Number));
    // Without live settings the count is 0, so every positive number is refused. With 3 layouts, 3
    // is returned as it is and 4 becomes 0.
    const int Layouts = LivePreferences ? LivePreferences->TrackLayout.GetLength() : 0;
    if (Number <= Layouts)
        return Number;
    ShowMeetingNotice(NOTICE_ERROR, QStringLiteral("Invalid Track Layout (%1) - set to zero").arg(Number));
    return 0;
}

void ReplaceNullCharacters(QString& Text)
{
    if (!Text.contains(QChar(u'\0')))
        return;
    // Replaced before the message is built, so the status bar gets the text without the characters
    // of code 0.
    Text.replace(QChar(u'\0'), QChar(u' '));
    AddStatusBarMessage(QStringLiteral("Illegal character (ASCII 0) changed to blank\r\n") + Text, QStringLiteral("H"));
}

uint8_t GetHigherRaces(const QString& ClassName, QChar Group)
{
    if (RaceData == nullptr)
        return 0;
    const QString Class = TrimUpper(ClassName);
    const QChar Upper = Group.toUpper();
    uint8_t Higher = 0;
    // Rows count from 1. With groups A, B and C of one class, asking for C gives 2, asking for A
    // gives 0.
    for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row) {
        if (TrimUpper(RaceData->Name.GetValue(Row)) == Class && RaceData->Group.GetValue(Row).toUpper() < Upper)
            ++Higher;
    }
    return Higher;
}

void FindDriverInClass(const QString& ClassName, const QString& DriverName, int& Row, int& Slot)
{
    // Zeroed first, so that every way out without a match reads as not found.
    Row = 0;
    Slot = 0;
    if (RaceData == nullptr || RaceEntries == nullptr || LivePreferences == nullptr)
        return;
    const QString Class = TrimUpper(ClassName);
    const QString Driver = TrimUpper(DriverName);
    for (int Other = 1; Other <= RaceData->Name.GetLength(); ++Other) {
        // A class may fill several rows, one for each group, so a row without the driver does not
        // end the search; the first match does.
        if (!MatchesTrimUpper(RaceData->Name.GetValue(Other), Class))
            continue;
        for (int s = 1; s <= LivePreferences->MaximumCarsInRace; ++s) {
            if (MatchesTrimUpper(RaceEntries->Name.GetValue(Other, s), Driver)) {
                Row = Other;
                Slot = s;
                return;
            }
        }
    }
}

// The length test keeps a short name from matching when the stem and the extension would have to
// share characters.
QStringList RaceResultFilesIn(const QString& Folder)
{
    const QDir Dir(Folder);
    QStringList Files;
    // An empty path makes QDir stand for the current directory, whose files must not pass for race
    // results.
    if (Folder.isEmpty())
        return Files;
    // Whatever stands under a result's name, a FIFO or a folder too: its reader tells why it
    // cannot be read, rather than the race passing for one never run.
    for (const QString& Name : Dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        if (Name.size() >= RaceResultsMain.size() + RaceResultsExt.size()
            && Name.startsWith(RaceResultsMain, Qt::CaseInsensitive) && Name.endsWith(RaceResultsExt, Qt::CaseInsensitive))
            Files << Dir.filePath(Name);
    return Files;
}

QString RaceResultFileName(const QString& Folder, uint16_t Number)
{
    // Uses the same stem and extension that RaceResultFilesIn looks for, so a file stored under
    // this name is found there.
    return JoinPath(Folder, RaceResultsMain + NumberToFileCode(Number) + RaceResultsExt);
}

QString FormatDuration(int64_t Milliseconds, QChar Style)
{
    QString Text;
    FormatDuration(Milliseconds, Style, Text);
    return Text;
}
