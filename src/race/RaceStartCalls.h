#pragma once
// What a race start says and how long it holds the field: the start call of a staggered start
// (each car's name, then a pause of the class's gap) and the random delay between the ready
// call and the start, with its beeps.

#include "kit/tvEventWait.h"
#include "kit/tvSpeech.h"

#include <QList>

#include <QString>
#include <cstdint>

class TPreferences;

// The random delay never holds the start shorter or longer than this.
inline constexpr int RandomStartShortestMs = 2000;
inline constexpr int RandomStartLongestMs = 10000;
// RandomRaceStartBeeps: once a second, twice a second, none.
inline constexpr int RandomStartBeepsOnceASecond = 1;
inline constexpr int RandomStartBeepsTwiceASecond = 2;

// The delay for the settings' delay range (RaceDelayStart1 to RaceDelayStart2 seconds), its
// random part below the range's width, held within 2000 to 10000 ms.
int RandomStartDelayMs(const TPreferences& Settings);

// The steps of the delay of DelayMs, with a beep after each when the settings ask for beeps
// (RandomStartDelayBeeps; StartRaceSoundSet of the class row picks the beep): steps of 1000 or
// 500 ms, each moved by up to RandomRaceStartSpread either way but never below nothing, until
// the steps pass DelayMs; the whole wait never passes DelayMs plus one step. Without beeps one
// step of DelayMs. The race tick waits them out (race/RaceWaits.h).
QList<int> RandomStartDelaySteps(const TPreferences& Settings, int DelayMs);
bool RandomStartDelayBeeps(const TPreferences& Settings);
const TSpeechInfo& RandomStartDelayBeep(const TPreferences& Settings, int StartRaceSoundSet);

// The start call of a called staggered start: for each start position, its car's ID1 (with
// CallDriversUsingID1), phonetic name or name, or without SoundCallStaggered the speech text of
// its flag, each followed by a pause of GapSeconds. Names are escaped, so the pauses are the
// only markup the call holds.
QString StaggeredStartCallText(const TPreferences& Settings, double GapSeconds);


// A pause of Seconds (to the nearest millisecond) in a spoken call.
QString SpeechPauseTag(double Seconds);
