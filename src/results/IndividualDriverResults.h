#pragma once
// The results of each driver across the meeting, for the individual driver pages.

class TResizeRunRace;

// Finds or adds the record of each class and driver of a race just saved (key: class name,
// U+00FF, driver name) and fills the values of the race's round from its cars.
void UpdateIndividualDriverResults(TResizeRunRace* Race);
