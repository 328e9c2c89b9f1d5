/*
 * Turns stored user messages into grid cell texts and list choices, and times of day into stored
 * numbers and back. A message is no record of its own but one index shared by five parallel
 * columns, and the meaning of its Value depends on its Key: a race row, a round, a letter or a
 * step of the day. UserMessageParameterText decodes the values that UserMessageParameterChoices
 * encodes, so the two must change together. Race and class names come from the global RaceData
 * while a meeting is loaded.
 */
#include "preferences/UserMessageRows.h"

#include "kit/tvDateTime.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/RaceClassTable.h"
#include "model/UserReports.h"

#include <cmath>

const std::array<TDescriptions, 8> UserMessageTriggers = {{
    {QString(), QChar()},
    {QStringLiteral("None"), QChar(MESSAGE_KEY_NONE)},
    {QStringLiteral("After designated race"), QChar(MESSAGE_KEY_AFTER_RACE)},
    {QStringLiteral("After last race of meeting"), QChar(MESSAGE_KEY_AFTER_MEETING)},
    {QStringLiteral("After a class change"), QChar(MESSAGE_KEY_AFTER_CLASS_CHANGE)},
    {QStringLiteral("After completion of a round"), QChar(MESSAGE_KEY_AFTER_ROUND)},
    {QStringLiteral("At designated time"), QChar(MESSAGE_KEY_AT_TIME)},
    {QStringLiteral("On designated keystroke"), QChar(MESSAGE_KEY_ON_KEYSTROKE)},
}};

namespace {

// One step is 86400 / 10000 = 8.64 seconds, so a stored time can differ from the picked one by up
// to 4.32 seconds.
constexpr int32_t StepsPerDay = 10000;
constexpr int SecondsPerDay = 24 * 60 * 60;

bool MeetingShown() { return MeetingDataLoaded && RaceData != nullptr; }

int UserMessageRowsRaceRows() { return RaceData != nullptr ? RaceData->Name.GetLength() : 0; }

QString YesNo(bool Value) { return Value ? QStringLiteral("Yes") : QStringLiteral("No"); }

QString RaceRowText(int Row)
{
    if (MeetingShown())
        return RaceData->Name.GetValue(Row) + QLatin1Char(' ') + RaceData->Group.GetValue(Row);
    return QStringLiteral("Race ") + QString::number(Row);
}

}  // namespace

QString UserMessageTriggerText(QChar Key)
{
    return GetDescriptionByKey(UserMessageTriggers, int(UserMessageTriggers.size()) - 1, Key);
}

QString UserMessageParameterText(const TPreferences& Prefs, QChar Key, int32_t Value)
{
    switch (Key.unicode()) {
    case MESSAGE_KEY_AFTER_RACE:
        return RaceRowText(Value);
    case MESSAGE_KEY_AFTER_CLASS_CHANGE:
        return MeetingShown() ? RaceData->Name.GetValue(Value) : QStringLiteral("Race ") + QString::number(Value);
    case MESSAGE_KEY_AFTER_ROUND:
        if (Value <= NumberOfHeatRounds)
            return QStringLiteral("Round: ") + QString::number(Value);
        // With 4 heat rounds, value 3 gives "Round: 3", value 5 the name of the final alone and
        // value 6 that name followed by leg number 2.
        if (Value == NumberOfHeatRounds + 1)
            return Prefs.DescriptionMeetingFinal;
        return Prefs.DescriptionMeetingFinal + QStringLiteral(": ") + QString::number(Value - NumberOfHeatRounds);
    case MESSAGE_KEY_AT_TIME:
        return UserMessageValueTime(Value).toString(LongTimeFormat());
    case MESSAGE_KEY_ON_KEYSTROKE:
        // 64 is the code before "A", so value 1 gives Ctrl-A and 26 gives Ctrl-Z.
        return QStringLiteral("Ctrl-") + QChar(char16_t(64 + Value));
    default:
        // A row changed to a trigger without a parameter must not keep the old one's text.
        return QString();
    }
}

QStringList UserMessageRowCells(const TPreferences& Prefs, int Message)
{
    const TResizeUserMessages& Messages = Prefs.UserMessages;
    const QChar Key = Messages.Key.GetValue(Message);
    return {UserMessageTriggerText(Key), UserMessageParameterText(Prefs, Key, Messages.Value.GetValue(Message)),
            Messages.Text.GetValue(Message), YesNo(Messages.UseSpeech.GetValue(Message)),
            YesNo(Messages.DisplayModal.GetValue(Message))};
}

bool UserMessageHasChoiceList(QChar Key)
{
    // Names the same four keys as the cases of UserMessageParameterChoices; a trigger added to one
    // needs the other as well.
    return Key == QChar(MESSAGE_KEY_AFTER_RACE) || Key == QChar(MESSAGE_KEY_AFTER_CLASS_CHANGE)
        || Key == QChar(MESSAGE_KEY_AFTER_ROUND) || Key == QChar(MESSAGE_KEY_ON_KEYSTROKE);
}

QList<TUserMessageChoice> UserMessageParameterChoices(const TPreferences& Prefs, QChar Key)
{
    QList<TUserMessageChoice> Choices;
    switch (Key.unicode()) {
    case MESSAGE_KEY_AFTER_RACE:
        for (int Row = 1; Row <= UserMessageRowsRaceRows(); ++Row) {
            // The first row without a name ends the list. Without a loaded meeting the names are
            // not looked at, and the rows are offered as "Race 1", "Race 2" and so on.
            if (MeetingShown() && RaceData->Name.GetValue(Row).isEmpty())
                break;
            Choices.append({RaceRowText(Row), Row});
        }
        break;
    case MESSAGE_KEY_AFTER_CLASS_CHANGE: {
        if (!MeetingShown())
            break;
        // Each class once, standing for its first race row, so that the row's class shows the choice.
        QStringList Seen;
        // Rows named Stock, Stock, Modified give Stock with value 1 and Modified with value 3.
        // Names are compared exactly, so a difference in case or spacing makes another class.
        for (int Row = 1; Row <= UserMessageRowsRaceRows(); ++Row) {
            const QString Name = RaceData->Name.GetValue(Row);
            if (Name.isEmpty())
                break;
            if (Seen.contains(Name))
                continue;
            Seen.append(Name);
            Choices.append({Name, Row});
        }
        break;
    }
    case MESSAGE_KEY_AFTER_ROUND:
        for (int Round = 1; Round <= NumberOfHeatRounds; ++Round)
            Choices.append({QStringLiteral("Round: ") + QString::number(Round), Round});
        if (NumberOfFinalRounds >= 1)
            Choices.append({Prefs.DescriptionMeetingFinal, NumberOfHeatRounds + 1});
        for (int Leg = 2; Leg <= NumberOfFinalRounds; ++Leg)
            Choices.append({Prefs.DescriptionMeetingFinal + QStringLiteral(" Leg: ") + QString::number(Leg),
                            NumberOfHeatRounds + Leg});
        break;
    case MESSAGE_KEY_ON_KEYSTROKE:
        for (int Letter = 1; Letter <= 26; ++Letter)
            Choices.append({QStringLiteral("Ctrl-") + QChar(char16_t(64 + Letter)), Letter});
        break;
    default:
        break;
    }
    return Choices;
}

// Noon is 43200 seconds and is stored as 5000. 00:01:48 is 108 seconds or 12.5 steps and goes to
// 12, while 00:05:24 gives 37.5 and goes to 38.
int32_t UserMessageTimeValue(const QTime& Time)
{
    // An invalid time counts as midnight and is stored as 0.
    const int Seconds = Time.isValid() ? QTime(0, 0).secsTo(Time) : 0;
    // nearbyint rounds halves to the even step in the default rounding mode.
    return int32_t(std::nearbyint(double(Seconds) * StepsPerDay / SecondsPerDay));
}

QTime UserMessageValueTime(int32_t Value)
{
    const double Seconds = double(Value) * SecondsPerDay / StepsPerDay;
    // The remainder keeps the sum within one day: 10000 gives 86400000 ms, which leaves 0.
    // Milliseconds are kept, so value 1 is 00:00:08.640.
    return QTime(0, 0).addMSecs(int(std::llround(Seconds * 1000.0) % (qint64(SecondsPerDay) * 1000)));
}

void CreateUserMessage(TResizeUserMessages& Messages, int Message)
{
    Messages.Key.SetValue(Message, QChar(MESSAGE_KEY_NONE));
    // 1 stands for the first race row, the first round and Ctrl-A alike, so it fits whichever of
    // these triggers is chosen next.
    Messages.Value.SetValue(Message, 1);
    Messages.Text.SetValue(Message, QString());
    Messages.UseSpeech.SetValue(Message, true);
    Messages.DisplayModal.SetValue(Message, false);
}

void DeleteUserMessage(TResizeUserMessages& Messages, int Message)
{
    // All five columns lose the same index; leaving one out would pair the later messages with
    // another message's fields.
    Messages.Key.Delete(Message);
    Messages.Value.Delete(Message);
    Messages.Text.Delete(Message);
    Messages.UseSpeech.Delete(Message);
    Messages.DisplayModal.Delete(Message);
}
