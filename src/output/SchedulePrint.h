#pragma once
// The meeting schedule printout: every race still to run with its round, class and group, start
// method and, once the meeting has a schedule, its start time.

// Prints the schedule from the next race on, offering to work the schedule out first when the
// meeting has none; sets MeetingSchedulePrinted.
void PrintSchedule();
