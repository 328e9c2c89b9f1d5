#pragma once
// The drivers page's commands over many entries: the sort commands, numbering the entries by
// ID#1, the next free ID#1 and deleting the entries without a fee. The page commits its focused
// control first and calls these; each asks its own questions and redraws the setup screen.

#include <QChar>
#include <cstdint>
#include <functional>

// Which entries AllocateID1 numbers.
enum class TID1Range { AllRaces, Class, OneRace };

// "Number of races to use:" of the rearrange sort, kept for its next use.
extern int RearrangeRacesChoice;

// Sort - Randomly: one class, drawn at random into its groups.
void SortDriversRandomly();
// Sort - Rearrange: one class spread over its groups in its present order.
void SortDriversRearrange();
// Sort - Freq Resolution Spread: checks that each chosen class has drivers.
void SortDriversFreqResolutionSpread();
// Sort - by Skill and by ID#3: several classes, after the two questions.
void SortDriversBySkill();
void SortByID3();
// Sort - by ID#1: several classes.
void SortByID1();
// Sort - by Practice Results: one class.
void SortDriversByPractice();
// The results sort of one class; Variant 0 plain, 1 before Super Pole, 2 after Super Pole.
void SortDriversByResults(int Variant);
// The "Sort" tool button: the plain results sort, or the refusal without a meeting.
void SortToolButton();

// Gives every named entry of the rows Range takes an ID#1 from Start on, counting every slot up
// to a row's last driver, so the numbers follow the slots. ChosenRow names the class or race.
void AllocateID1(uint32_t Start, TID1Range Range, int ChosenRow);
// "Allocate Drivers ID1...": asks which entries and the first number, then numbers them.
void AllocateDriversID1();
// One more than the largest ID#1 of the loaded driver database and of the entries.
uint32_t GetNextID();
// "Get Next ID#1": the selected entry (Row, Slot) gets GetNextID, when the guard lets it.
void FollowingID(int Row, int Slot);

// Deletes, after asking, every named entry whose fee is at most half a cent, each through
// DeleteADriver(row, slot), slots from the last so that closing up skips nobody. Returns the
// number deleted.
int DeleteDriversWithZeroFees(const std::function<void(int Row, int Slot)>& DeleteADriver);
