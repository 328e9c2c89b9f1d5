/*
 * Gives the meeting code its shared handling of notices, file errors and data-file text. Notices
 * are logged and then handed to a replaceable routine, so the reading code does not depend on
 * dialogs. File outcomes end up in the shared IOState, which callers can test after CheckIOError
 * returns. The remaining routines are small text and number conversions that leave their input
 * unchanged.
 */
#include "model/MeetingStateHelpers.h"

#include "kit/tvCommaText.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvMessageTable.h"
#include "kit/tvUtilities.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"

#include <array>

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
    // Logging comes first, so a trace remains even when no routine is set.
    LogText(QStringLiteral("MeetingNotice"), QStringLiteral("(%1) %2").arg(MessageNumber).arg(Text));
    if (const TMeetingNoticeRoutine Routine = MeetingNoticeRoutine.Get())
        Routine(MessageNumber, Text);
}

void ShowMeetingNoticeAsDialog(int MessageNumber, const QString& Text)
{
    // Only numbers from 1 to DialogMessageCount - 1 may index DialogMessages below; NOTICE_ERROR
    // and numbers outside the table become a plain error box.
    if (MessageNumber <= NOTICE_ERROR || MessageNumber >= DialogMessageCount) {
        PopupError(Text);
        return;
    }
    DisplayDialog(uint16_t(MessageNumber), DialogMessages[MessageNumber] + Text);
}

void CheckIOError(const QString& Task, int ExpectedCode, const EInOutError* Failure)
{
    // Success also resets IOState, so a failure left by an earlier operation is not taken for this
    // one's.
    if (!Failure) {
        IOState = QChar(IO_STATE_OK);
        return;
    }
    LogText(QStringLiteral("CheckIOError"), Task + QStringLiteral(": ") + Failure->Message());
    // Code 0 means the failure carries no result code. Without this test, an ExpectedCode of 0
    // would silence such failures.
    if (Failure->Code() != 0 && Failure->Code() == ExpectedCode) {
        IOState = QChar(IO_STATE_EXPECTED);
        return;
    }
    IOState = QChar(IO_STATE_FAILED);
    // A failure without a code has no table text to look up, so its own message is shown.
    const QString Error = Failure->Code() != 0 ? IOErrorText(Failure->Code()) : Failure->Message();
    PopupError(QStringLiteral("I/O error - Task: ") + Task + QStringLiteral(" Error: ") + Error);
}

bool IsEndOfSection(const QString& Line)
{
    const QString Trimmed = TrimText(Line);
    // Two markers are accepted on reading, while GetEndOfSectionMarker supplies a single one for
    // writing.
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
    // Element 0 is an empty filler, so the highest index is the size less one, here 5.
    return GetDescriptionByKey(RaceMethods, int(RaceMethods.size()) - 1, Method);
}

int ValidateTrackLayouts(int Number)
{
    LogText(QStringLiteral("ValidateTrackLayouts"), QStringLiteral("ValidateTrackLayouts, ") + QString::number(Number));
    // Without live preferences the count is 0, so a positive number is refused.
    const int Layouts = LivePreferences ? LivePreferences->TrackLayout.GetLength() : 0;
    // With 3 layouts, 3 is kept and 4 becomes 0 after the notice; 0 itself passes without one.
    if (Number <= Layouts)
        return Number;
    ShowMeetingNotice(NOTICE_ERROR, QStringLiteral("Invalid Track Layout (%1) - set to zero").arg(Number));
    return 0;
}
