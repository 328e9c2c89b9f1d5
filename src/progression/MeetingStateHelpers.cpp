#include "progression/MeetingStateHelpers.h"

#include "kit/tvCommaText.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"

#include <array>

namespace {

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
    const QString Trimmed = TrimText(Line);
    return Trimmed == EndOfSectionRead1 || Trimmed == EndOfSectionRead2;
}

QString GetEndOfSectionMarker() { return EndOfSectionWrite; }

QString PrepareCommaText(const QString& Line)
{
    if (Line.size() >= 2 && Line.endsWith(QStringLiteral(", ")))
        return Line.left(Line.size() - 2) + QStringLiteral(",\" \"");
    return Line;
}

QString TrimUpper(const QString& Text) { return TrimText(Text).toUpper(); }

QString RaceMethodDescription(QChar Method)
{
    return GetDescriptionByKey(RaceMethods, int(RaceMethods.size()) - 1, Method);
}

int ValidateTrackLayouts(int Number)
{
    const int Layouts = LivePreferences ? LivePreferences->TrackLayout.GetLength() : 0;
    if (Number <= Layouts)
        return Number;
    ShowMeetingNotice(NOTICE_ERROR, QStringLiteral("Invalid Track Layout (%1) - set to zero").arg(Number));
    return 0;
}
