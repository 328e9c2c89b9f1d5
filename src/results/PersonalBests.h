#pragma once
// The personal best and the personal best of the day of each entry, kept current after a race.

class TResizeRunRace;

// Entry (RaceRow, Slot) takes car Car's laps and final time of Race as its personal best of the
// day (UpdatePBD) or personal best (UpdatePB) when they are more laps, or equal laps in less
// time, than the entry holds; a tie keeps the earlier result.
void UpdatePB(int Car, int Slot, int RaceRow, const TResizeRunRace& Race);
void UpdatePBD(int Car, int Slot, int RaceRow, const TResizeRunRace& Race);
// Each named car of Race that is an entry of the race's class raises that entry's personal best
// of the day (OfDay) and personal best (AllTime).
void UpdatePersonalBestsFromRace(const TResizeRunRace& Race, bool OfDay, bool AllTime);
