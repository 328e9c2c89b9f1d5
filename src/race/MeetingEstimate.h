#pragma once
// The estimated finish of the meeting.

#include <cstdint>

// The estimated finish of the meeting in seconds of the day (a duration while no race has run),
// negative when none can be made; RacesLeft receives the races still to run. SecondKind: by the
// gaps between races instead of their average. SetupMode writes the schedule. Until the estimate
// is filled in it counts the races left and makes no estimate.
// LEAST FORM: filled by the race screen (src/race)
int32_t CalculateEstimatedCompletion(bool SetupMode, int& RacesLeft, bool SecondKind);
