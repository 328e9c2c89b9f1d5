#pragma once
// The meeting schedule (a planned start for every race), its checks and the estimated finish of
// the meeting.

#include <cstdint>

// The estimated finish of the meeting in seconds of the day, a duration while no race has run,
// -1.0 when none can be made; RacesLeft receives the races still to run. WithGaps: by the gaps
// between races instead of the average time between races so far. Recalculate writes the
// schedule from the schedule start time and then counts down to its first race.
double CalculateEstimatedCompletion(bool Recalculate, uint16_t& RacesLeft, bool WithGaps);
// Reports, in one error dialog, races of an enforced schedule without a time, out of order or
// without room for their racing. Changes nothing.
void CheckMeetingSchedule();
// With an enforced schedule, counts down to the schedule's start time when it is still ahead.
void EnforceTimerForNextRace();
