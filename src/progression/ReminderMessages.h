#pragma once
// The race director's reminder messages: each stored message is tied to an event of the meeting
// and is shown (and first spoken, when it asks for that) when the event happens.

#include "model/UserReports.h"

#include <QChar>
#include <QDateTime>
#include <cstdint>

// Shows every reminder message of the settings in force that is due for Event: 'R' after the
// Value-th race of a round (Round its round), 'C' when the next race is of another class, 'U'
// when the next race lies in another round, 'M' once the last race is done, 'K' on Ctrl with the
// key of virtual-key code Value, 'T' on the clock's minute check. One dialog a message, in order.
void CheckForMessages(QChar Event, uint16_t Value, uint8_t Round);

// Whether a time reminder set for TimeValue (the fraction of a day x 10,000) falls after the
// previous minute check and at or before this one; the window runs across midnight when Now
// is earlier than Previous.
bool IsTimedMessageDue(int32_t TimeValue, const QTime& Previous, const QTime& Now);

// Forgets the last minute check, so that the next looks back one minute (a new program run).
void ForgetTimedMessageCheck();
