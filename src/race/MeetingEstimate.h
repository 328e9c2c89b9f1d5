#pragma once
#include <cstdint>
// The estimated finish of the meeting.

// The estimated finish of the meeting in seconds of the day (a duration while no race has run),
// negative when none can be made; RacesLeft receives the races still to run. SecondKind: by the
// gaps between races instead of their average. SetupMode writes the schedule. Least form until
// the estimate is in place: it counts the races left and makes no estimate.
int32_t CalculateEstimatedCompletion(bool SetupMode, int& RacesLeft, bool SecondKind);
