#pragma once
// Moving the best drivers of a finished lower final (bump-ups, Christmas trees) or of a Super
// Pole race into free slots of the higher final, where they then stand as entered drivers.

class TResizeMatchDriverInfo;
class TResizeTempDriver;

// The next race of the same class after overall race Race that its drivers go to (Kind 0 the
// same Christmas-tree side, 1 the other, 2 any); 0 when none.
int GetNextMatchingRace(int Race, int Kind);

// Promotes the leading drivers of lower final Race into the next final up.
void PromoteDrivers(int Race);

// Promotes the fastest of the Christmas-tree semi-final Race's remaining drivers into the main
// final, after the seeded and the directly promoted ones.
void PromoteDriversByTime(int Race);

// Promotes the best of Super Pole race Race into the class's top final and empties their
// Super Pole slots.
void PromoteDriversFromSuperPole(int Race);

// Leaves in List the drivers of Row's class with qualifying results who are entered in none of
// the class's races; false when the results could not be gathered.
bool GetDNQ(int Row, TResizeMatchDriverInfo& Match, TResizeTempDriver& List);
