#pragma once
// The rules of the "User messages" page without its widgets: the trigger list, what each row of
// the message grid shows, the items its list editors offer, the time picker's conversion and the
// creation and deletion of messages.

#include "model/Preferences.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <cstdint>

class TResizeUserMessages;

// The seven triggers in the order offered (1 to 7; position 0 unused).
extern const std::array<TDescriptions, 8> UserMessageTriggers;


// The text of trigger Key ("None" ...); empty for a letter that is none.
QString UserMessageTriggerText(QChar Key);

// The five cells of message Message: trigger, its parameter, the text, "Yes"/"No" for speech
// and for modal. Triggers without a parameter show an empty second cell.
QStringList UserMessageRowCells(const TPreferences& Prefs, int Message);

// The second cell alone.
QString UserMessageParameterText(const TPreferences& Prefs, QChar Key, int32_t Value);

// The list editor of the parameter: its items in order and the value each stores.
struct TUserMessageChoice {
    QString Text;
    int32_t Value;
};
QList<TUserMessageChoice> UserMessageParameterChoices(const TPreferences& Prefs, QChar Key);
// Whether trigger Key takes its parameter from a list (the time has its picker; "None" and
// "After last race of meeting" have none).
bool UserMessageHasChoiceList(QChar Key);

// A time of day as stored: the fraction of the day x 10000, to the nearest step (halves to the
// even step); and back (10000 is midnight again).
int32_t UserMessageTimeValue(const QTime& Time);
QTime UserMessageValueTime(int32_t Value);

// Message Message made when a row beyond the list is used: no trigger, value 1, spoken, not modal.
void CreateUserMessage(TResizeUserMessages& Messages, int Message);
// Message Message removed; the later ones move up.
void DeleteUserMessage(TResizeUserMessages& Messages, int Message);
