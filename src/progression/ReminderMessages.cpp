/*
 * Turns an event of the meeting into the reminder messages stored for it. CheckForMessages walks
 * through the stored messages, IsDue tests each against the event, and Heading supplies the line
 * above its text. Time events also depend on LastTimedCheck, which carries the moment of one check
 * to the next so that their windows join up. Round and class events compare the race at
 * OverallRaceNumber with the one after it, so that number must be right when the event is raised.
 */
#include "progression/ReminderMessages.h"

#include "kit/tvClock.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "kit/tvSpeech.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/UserReports.h"
#include "progression/MeetingProgress.h"

#include <optional>

namespace {

constexpr int LetterKeyCodeBase = 64;  // virtual-key code of 'A' is 65
constexpr int LettersInAlphabet = 26;
constexpr int TimeValuePerDay = 10000;
constexpr int FirstTimedCheckLookBackMs = 60000;
constexpr int MeetingOverNoRaceLeft = 2;
constexpr int MeetingOverLastRaceDone = 3;

// The time of the previous minute check; none before the first.
std::optional<QTime> LastTimedCheck;

// A race without a class row gives an empty name, which differs from a real class and so counts as
// a change.
QString ClassNameOfRace(int OverallRace)
{
    const int Row = OverallRaces->RacePointer.GetValue(OverallRace);
    return Row > 0 ? RaceData->Name.GetValue(Row) : QString();
}

bool IsDue(QChar Event, QChar Key, int32_t MessageValue, uint16_t Value, const QTime& Previous, const QTime& Now)
{
    if (Event != Key)
        return false;
    switch (Key.unicode()) {
    case MESSAGE_KEY_ON_KEYSTROKE:
        // A stored 3 answers to key code 67, the letter C. The range test keeps values such as 0
        // or 27 from matching a key that is no letter.
        return MessageValue >= 1 && MessageValue <= LettersInAlphabet && Value == LetterKeyCodeBase + MessageValue;
    case MESSAGE_KEY_AFTER_RACE:
        return MessageValue == Value;
    case MESSAGE_KEY_AFTER_MEETING: {
        // The event comes with the end-of-meeting reports, after the running order has moved
        // past its last race; the last race's results still open count as well.
        const int Over = CheckMeetingOver(5);
        return Over == MeetingOverLastRaceDone || Over == MeetingOverNoRaceLeft;
    }
    case MESSAGE_KEY_AFTER_ROUND: {
        if (OverallRaces == nullptr)
            return false;
        const int Round = OverallRaces->RoundNo.GetValue(OverallRaceNumber);
        // Past the last race the running order gives its default round: the round is complete.
        return OverallRaces->RoundNo.GetValue(OverallRaceNumber + 1) != Round && Round == MessageValue;
    }
    case MESSAGE_KEY_AFTER_CLASS_CHANGE:
        // Only the current race has to lie within the running order; the race after it may be past
        // the end.
        if (OverallRaces == nullptr || RaceData == nullptr || OverallRaces->RacePointer.GetLength() < OverallRaceNumber)
            return false;
        // Exactly, case included; past the last race there is no class, so that counts as a change.
        return ClassNameOfRace(OverallRaceNumber + 1) != ClassNameOfRace(OverallRaceNumber);
    case MESSAGE_KEY_AT_TIME:
        return IsTimedMessageDue(MessageValue, Previous, Now);
    default:
        return false;
    }
}

QString Heading(QChar Key, uint16_t Value, uint8_t Round)
{
    switch (Key.unicode()) {
    case MESSAGE_KEY_AFTER_RACE:
        return QStringLiteral("Reminder message set for after Race:") + QString::number(Value) + QStringLiteral(" Round:")
               + QString::number(Round);
    case MESSAGE_KEY_AFTER_MEETING:
        return QStringLiteral("Reminder message set for after Last Race");
    case MESSAGE_KEY_AFTER_ROUND:
        return QStringLiteral("Reminder message set for after Round:") + QString::number(Round);
    case MESSAGE_KEY_AFTER_CLASS_CHANGE:
        return QStringLiteral("Reminder message set for change in class");
    // Keystroke and time messages have no heading, so their dialog text starts with the line
    // break.
    default:
        return QString();
    }
}

}  // namespace

// The product is formed in 64 bits because 10,000 times the milliseconds of a day does not fit in
// 32. A TimeValue of 7,500 gives 64,800,000 ms, that is 18:00.
bool IsTimedMessageDue(int32_t TimeValue, const QTime& Previous, const QTime& Now)
{
    if (TimeValue < 0 || TimeValue > TimeValuePerDay)
        return false;
    // 10,000 is midnight again.
    const qint64 At = qint64(TimeValue) * MsPerDay / TimeValuePerDay % MsPerDay;
    const int From = Previous.msecsSinceStartOfDay();
    const int To = Now.msecsSinceStartOfDay();
    // The start is excluded and the end included, so a message on the border of two checks is
    // shown once.
    if (From <= To)
        return At > From && At <= To;
    // From 23:59:30 to 00:00:30, a message for midnight has At 0 and is due by the second test.
    return At > From || At <= To;
}

void ForgetTimedMessageCheck() { LastTimedCheck.reset(); }

void CheckForMessages(QChar Event, uint16_t Value, uint8_t Round)
{
    LogEnter(QStringLiteral("CheckForMessages"));
    const QTime Now = NowDateTime().time();
    QTime Previous = Now;
    if (Event == QChar(MESSAGE_KEY_AT_TIME)) {
        Previous = LastTimedCheck.value_or(Now.addMSecs(-FirstTimedCheckLookBackMs));
        // Stored before a dialog opens, so the next window starts at this moment however long the
        // messages stay on screen. It also moves on when there are no preferences.
        LastTimedCheck = Now;
    }
    if (LivePreferences == nullptr)
        return;
    const TResizeUserMessages& Messages = LivePreferences->UserMessages;
    const int Count = Messages.Key.GetLength();
    for (int i = 1; i <= Count; ++i) {
        const QChar Key = Messages.Key.GetValue(i);
        if (!IsDue(Event, Key, Messages.Value.GetValue(i), Value, Previous, Now))
            continue;
        const QString Head = Heading(Key, Value, Round);
        const QString Text = Messages.Text.GetValue(i);
        if (Messages.UseSpeech.GetValue(i))
            Sound(Head + QStringLiteral(", ,") + Text);
        DisplayDialog(0, Head + QStringLiteral("\r\n") + Text);
    }
}
