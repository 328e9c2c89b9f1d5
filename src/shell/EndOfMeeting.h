#pragma once
// The end-of-meeting processing.

#include <QtGlobal>

// The end-of-meeting reports; marks the meeting as processed (MeetingEndProcessed).
// LEAST FORM: filled by the results (src/results)
void ProcessEndOfMeeting();
