/*
 * Holds text, code and range checks that loading and editing a meeting can share. The validating
 * routines do not fail: they return a usable value and report what they replaced through
 * ShowMeetingNotice. That routine logs first and then calls the installed notice routine, if there
 * is one. ValidateID2Value can also change the preferences it is given.
 */
#include "progression/MeetingStateHelpers.h"

#include "kit/tvCommaText.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"

#include <array>

namespace {

// Empty until SetMeetingNoticeRoutine is called; until then notices reach the log only.
TMeetingNoticeRoutine MeetingNoticeRoutine;

// The race methods as offered, indexed from 1.
const std::array<TDescriptions, 6> RaceMethods = {{
    {},
    {QStringLiteral("Finals"), QChar(RACE_METHOD_FINALS)},
    {QStringLiteral("Christmas Trees"), QChar(RACE_METHOD_CHRISTMAS_TREES)},
    {QStringLiteral("Bump Ups"), QChar(RACE_METHOD_BUMP_UPS)},
    {QStringLiteral("Rounds"), QChar(RACE_METHOD_ROUNDS)},
    {QStringLiteral("Enduro"), QChar(RACE_METHOD_ENDURO)},
}};

// Where the description of an ID2 letter is kept: A-Z 1 to 26, blank 27, 0-9 28 to 37; 0 for
// a letter that is not an ID2 code.
int ID2CodeIndex(QChar Letter)
{
    const char16_t Code = Letter.unicode();
    // Capitals only: 'B' gives 2 and '7' gives 35, but 'b' gives 0 and counts as invalid.
    if (Code >= u'A' && Code <= u'Z')
        return Code - u'A' + 1;
    if (Code == u' ')
        return 27;
    if (Code >= u'0' && Code <= u'9')
        return Code - u'0' + 28;
    return 0;
}

}  // namespace

void ShowMeetingNotice(int MessageNumber, const QString& Text)
{
    LogText(QStringLiteral("MeetingNotice"), QStringLiteral("(%1) %2").arg(MessageNumber).arg(Text));
    if (MeetingNoticeRoutine)
        MeetingNoticeRoutine(MessageNumber, Text);
}

void SetMeetingNoticeRoutine(TMeetingNoticeRoutine Routine) { MeetingNoticeRoutine = std::move(Routine); }

bool IsEndOfSection(const QString& Line)
{
    // Two spellings of the marker are accepted when reading, with blanks around them ignored;
    // GetEndOfSectionMarker gives the one to write.
    const QString Trimmed = TrimText(Line);
    return Trimmed == EndOfSectionRead1 || Trimmed == EndOfSectionRead2;
}

QString GetEndOfSectionMarker() { return EndOfSectionWrite; }

QString PrepareCommaText(const QString& Line)
{
    // Turns a bare blank last field into a quoted one: A,B, followed by a blank becomes A,B," ".
    // Only the end of the line is looked at.
    if (Line.size() >= 2 && Line.endsWith(QStringLiteral(", ")))
        return Line.left(Line.size() - 2) + QStringLiteral(",\" \"");
    return Line;
}

QString TrimUpper(const QString& Text) { return TrimText(Text).toUpper(); }

QString RaceMethodDescription(QChar Method)
{
    // Entry 0 is an empty filler, so the highest index is one less than the size.
    return GetDescriptionByKey(RaceMethods, int(RaceMethods.size()) - 1, Method);
}

QChar ValidateID2Value(QChar Value, const QString& Context, TPreferences& Prefs)
{
    const int Index = ID2CodeIndex(Value);
    // Index 0 must be caught here, before it is used to look up a description.
    if (Index == 0) {
        ShowMeetingNotice(NOTICE_ERROR,
                          QStringLiteral("Invalid %1 value \"%2\" for %3\r\n"
                                         "Expected A..Z 0..9 or blank - value set to <blank>")
                              .arg(Prefs.DescriptionID2, QString(Value), Context));
        return QChar(u' ');
    }
    // The missing description is filled in, so the notice comes once per letter: 'K' is stored at
    // 11 as "K" with its quotes, and the next call finds it there.
    if (TrimText(Prefs.DescriptionID2Codes[Index]).isEmpty()) {
        const QString Described = QStringLiteral("\"%1\"").arg(Value);
        ShowMeetingNotice(44, QStringLiteral("%1 (%2) has no description - described as %1").arg(Described, Context));
        Prefs.DescriptionID2Codes[Index] = Described;
    }
    return Value;
}

int ValidateTrackLayouts(int Number)
{
    // Without preferences the count is 0, so any number above 0 is reported and set to 0. Number 0
    // itself passes without a notice.
    const int Layouts = LivePreferences ? LivePreferences->TrackLayout.GetLength() : 0;
    if (Number <= Layouts)
        return Number;
    ShowMeetingNotice(NOTICE_ERROR, QStringLiteral("Invalid Track Layout (%1) - set to zero").arg(Number));
    return 0;
}
