#pragma once
// A race taken up again after the program stopped while it ran: the laps it had are read back
// from its interim copy, the decoder keeps the race's time base, the passings sent while the
// program was down are asked for again, and a passing already held is not counted twice.

#include <cstdint>

#include <QString>

struct TCriticalDataType;

// The interim copy the running race is saved to (empty without a save folder).
QString RunningRaceInterimFile();
// The race time at which the race is taken up: from its stored start to now, in ms.
int64_t ResumedRaceElapsedMs();
// The decoders' time at which the race is taken up, in ms: its race time, and for a rolling start
// whose clock had started the time from the Start press to that start (RaceRun.RollingStartOffset,
// set by RestoreResumedRace).
int64_t ResumedDecoderTimeMs();
// Reads the laps, times and passings of the race screen's race back from its interim copy,
// after the start has prepared the screen; the count of laps read back (0: no copy of this
// race). Each car's finish comes back with its laps, and past the race's limit the race is
// finishing. The decoders' zero the copy keeps is the one the resumed start times on. The
// decoder time check is taken as done once the race is past it, and the timed calls whose
// moments passed while the program was down are skipped. A rolling start whose clock had started
// keeps that start after the Start press (kept by the crash state or the copy): its passings keep
// counting from the Start press, so the race's history keeps one base.
int RestoreResumedRace();
// Asks each decoder of the race for the passings after the last one held (every one it holds
// when none is held). Each decoder asked opens its wait for what it sends again: while any lasts
// the race does not close and no car is marked finished without a crossing, so a race taken up
// after its end still takes every lap the decoder holds up to each car's finish.
void AskForMissedPassings();
// A network decoder (MAIN_DECODER or SECTOR_DECODER) back during the race is asked for the
// passings after the last one the race had read of it when the loss showed (or the first not in
// of its earlier request still awaited), and the race waits for them as after a restart. A
// decoder asked again has one wait, which the answer to this request ends.
void AskForPassingsMissedByTheLink(int Which);
// The decoder's connection broke: what it sends again from now on counts once, and what the race
// had read of each decoder is where its request starts. Each decoder lost is noted with the race
// time of its loss, until it is back (NoteDecoderLinkBack, AskForPassingsMissedByTheLink).
void NoteDecoderLinkBroke();
// No decoder's connection is lost any more.
void NoteDecoderLinkBack();
// The race closes: each decoder whose link is still lost is named once, in a status line and the
// log, with the race time its link was lost from and the last passing received of it, after which
// none was received.
void NameWhatALostLinkMissed();
// Each decoder's wait ends once every passing it said it sends again (its answer to the request
// names the first and the newest) is in; or when it has been silent about them this long: no
// answer since the request, or none of those passings since the answer or the last of them.
// Passings made live meanwhile are no news of them.
constexpr int32_t ResentPassingsQuietMs = 10000;
// A record the race read from the ring: a passing a decoder said it sends again is one of its
// answer, counted once.
void NoteResentPassing(const TCriticalDataType& Record);
// Whether the race still waits for the passings asked for again. Each decoder's wait ends here, on
// the program's clock; when none is left, a status line and a log line name what did not come,
// once per decoder.
bool AwaitingResentPassings();
// True the first time in a wait that the finish rules are held by it (they log it once).
bool TakeFirstHoldOfTheFinish();
// The operator's finish ends the wait at once, naming what did not come as the wait's own end does.
void EndResentWaitAtFinish();
// The marks of cars without a lap at the race's limit ('N') are held back while passings may
// still bring them laps: kept here, and taken once (true when there are).
void HoldBackZeroLapMarks();
bool TakeZeroLapMarks();
// The operator's finish while the passings are awaited: the race finishes as the wait ends.
void FinishOnceResentPassingsIn();
bool TakeFinishOnceResentPassingsIn();
// The highest passing number the resumed race holds of any decoder (0: none).
uint32_t LastHeldSequence();
// A decoder passing the resumed race already holds (read back from its copy, or taken since the
// resume: a passing resent and sent live counts once), by its number or as the same crossing
// (decoder, transponder and time).
bool PassingAlreadyHeld(int32_t DecoderId, int32_t Sequence, int32_t TxNum, int32_t Time);
// A decoder passing timed at or before the race's zero, which no race takes: in a resumed race (a
// rolling start's zero there is its clock's start) one of a race before, resent when the decoder
// was asked for all it holds; in a race just started one the decoder sent while the start was
// still readying it; and one stamped with a decoder clock of 0, which reads as the zero itself.
bool PassingBeforeRaceZero(int32_t Time);
// Forgets the passings held and the decoders' zero kept for a resume; every start but a resume
// does.
void ForgetHeldPassings();
