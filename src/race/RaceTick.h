#pragma once
// One tick of the race screen's timer, the heartbeat of a running race or practice: every waiting
// decoder record, the race clock, the labels and progress bar, the timed calls, the interim
// saves, the staggered releases, the finish rules and the stop handshake with the close. Every
// timed call is driven by a next-time value that only moves forward. Main thread.

#include <cstdint>

#include <QString>

// The decoder's silence warning, shown once a race.
inline const QString NoTimingValuesText = QStringLiteral(
    "No timing values being received from MyLaps Decoder\r\nRecommended step is to \"Restart\" this race,\r\n"
    "ensure the MyLaps Decoder has power,\r\nand run a \"Transponder Test\"");
inline const QString PageThreadFailedText = QStringLiteral(
    "An error has occurred sending HTML data to the LAN server\r\nHTML via LAN for the current race/practice will be "
    "switched off.\r\nAfter the race, restart your LAN hardware and restart Tarvex.");
// The heartbeat goes out when the tick counter passes this (every 21st tick).
inline constexpr int HeartbeatTicks = 20;
// The decoder silence check comes this far into a race.
inline constexpr int64_t DecoderSilenceCheckAtMs = 15000;

// Status panel 2's text, and the alarm over the race grid, while the serial decoder's connection
// is lost.
inline const QString DecoderLostPanelText = QStringLiteral("Decoder connection lost");
// What the operator is told of decoder messages First to Last that were lost and not asked for
// again.
inline QString LostDecoderMessagesText(int32_t First, int32_t Last)
{
    return QStringLiteral("Decoder messages %1 to %2 did not arrive and are not asked for again (resending is "
                          "switched off: Settings.ini [Transponders] UseAMBrcResend).\r\nThe passings among them "
                          "are lost: check the laps of every car with the lap counts.")
        .arg(First)
        .arg(Last);
}

// The race tick; the race screen's timer calls it.
void RunRaceTick();
// A race taken up again at race time ElapsedMs: the timed calls whose moments passed while the
// program was down are skipped, so the next of each comes at its own moment, not all at once.
void SkipPassedTimedCalls(int64_t ElapsedMs);
// Writes the running race's interim copy: every shown car's times end after its last lap. The
// copy at each lap (AtInterval false) is not tried while the copies fail: the next one is at the
// next SaveRaceInterval. A failure never holds the race: the first is told in a box that leaves
// the race running (the file and the system's reason) and on the status bar, the next ones only
// in the log, until a copy is written again.
void SaveRaceInterimCopy(bool AtInterval);
// What the operator is told when the interim copy cannot be written, after the failure itself.
inline const QString InterimCopyFailedText = QStringLiteral(
    "\r\nThe race goes on and every passing is counted; the copy is tried again at the next save interval, "
    "and the result is saved when the race finishes.");

// Seconds of a time-left call: whole minutes and seconds, seconds above 55 made a whole minute
// more ("2 min 57 s" is said as 3 minutes).
void SplitRemainingCall(int Seconds, int& Minutes, int& RestSeconds);
