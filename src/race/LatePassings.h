#pragma once
// A decoder passing that arrives after newer ones of its car (asked for again after a gap in the
// decoder's messages, or resent after a restart) is a lap in its place by its decoder time, not a
// lap that came too soon.

#include <cstdint>

// The lap a passing of Car at OwnTime (race time, or from the car's own start where the start
// method times each car from its own) belongs before: the first counted lap whose time is later;
// 0 when the passing is not earlier than the car's last counted crossing.
int LatePassingPlace(int Car, int32_t OwnTime);
// Puts the passing in at lap Place: the laps from there move up one, the car has a lap more, its
// best lap is found again and its rows redrawn. The time of the lap the passing ends.
int32_t PlaceLatePassing(int Car, int32_t OwnTime, int Place);
