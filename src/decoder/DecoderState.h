#pragma once
// What the decoder link knows about its decoders and the switches its protocols obey. Link set-up
// fills the decoder numbers and start times; the reader thread and the protocols read them.

#include "model/RaceCodes.h"

#include <QChar>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>

// Decoder numbers: the main decoder, and the second network decoder that times sectors.
extern int32_t MainDecoderID;
extern int32_t SectorDecoderID;

// Decoder clock values (microseconds) at the race start; passing times count from them. The race
// screen's pause moves them while the reader thread converts times, hence atomic.
extern std::atomic<int64_t> MainDecoderStartTime;
extern std::atomic<int64_t> SectorDecoderStartTime;

// A race taken up again after the program stopped keeps the zero it was timed on: read back from
// the crash state or the race's interim copy, it is what the resumed start takes instead of a
// zero worked out from the PC's clock (which runs apart from the decoder's). Kept false: none.
struct TKeptDecoderZero {
    bool Kept = false;
    int64_t Main = 0;
    int64_t Sector = 0;
};
extern TKeptDecoderZero KeptDecoderZero;
// A rolling start's race clock starts at its first crossing, this long after the decoder's zero.
// The zero kept for a resume is the decoder's clock at that crossing, so a resumed race takes its
// passings as race times as they come. Back to 0 whenever the link starts for a race.
extern std::atomic<int32_t> RaceClockStartAfterDecoderZeroMs;
// A race taken up again after the program stopped once its rolling start's clock had started: how
// long after the decoders' zero (the Start press) that clock started, read back from the crash
// state or the race's interim copy; 0 when none was kept. Its passings then keep the base the
// race's history had before the stop.
extern int32_t KeptRollingStartMs;
// RaceClockStartAfterDecoderZeroMs as the line the crash state and the interim copy keep it in,
// "RollingStart=" and the milliseconds; empty while it is 0 (no rolling start's clock started
// after the zero).
QString RollingStartLine();
// Line read as such a line into Ms; false (Ms untouched) for any other line, and for one whose
// value no race can have: not a whole number, 0 or less, or a day or more after the Start press
// (the clock starts at the first crossing after it). Refused, when given, then says what was
// refused and why, quoted at a bounded length for the log; it stays empty for any other line.
bool ReadRollingStartLine(const QString& Line, int32_t& Ms, QString* Refused = nullptr);
// The zero of the running race as the line the crash state and the interim copy keep it in:
// "DecoderZero=" and the main and sector decoders' clocks at the race clock's start; empty when no
// network decoder times.
QString DecoderZeroLine();
// Line read as such a line; false (Zero untouched) for any other line or one that does not read,
// which Refused, when given, then names as ReadRollingStartLine does.
bool ReadDecoderZeroLine(const QString& Line, TKeptDecoderZero& Zero, QString* Refused = nullptr);

// Set when a status or clock record arrives: the decoder is alive.
extern std::atomic<bool> TimingReceived;

// The input method the link was set up for, copied from the settings by SetupTransponders; the
// reader thread and the port operations go by it, never by the live setting. Changed only while
// no reader thread runs.
extern QChar ActiveInputMethod;

// While the decoder emulation plays passings the ports are never read or written.
extern std::atomic<bool> TransponderEmulationActive;

// Settings.ini switches; plain values until the boot reads them.
// [Transponders] Ask serial decoders again for messages whose sequence numbers went missing.
extern bool UseAMBrcResend;
// [Transponders] Take network frames whose check sum does not match (for decoders that send none).
extern bool AcceptUncheckedDecoderFrames;
// [Transponders] The operator-only file with the challenge key of PureRC4 decoders.
extern QString DecoderChallengeKeyFile;
// [Transponders] Set-up and start send no command to a serial decoder.
extern bool DoNotWriteDecoder;
// [Transponders] The serial devices that transponder ports 1 to 4 name.
extern std::array<QString, 4> TransponderSerialDevices;
// [RunRace] Milliseconds between polls of the decoder reader.
extern uint16_t InterfaceTransponderInterval;

// Decoders on a serial port ('A', 'S'); the network ones and all decoder methods: model/RaceCodes.h.
inline bool IsSerialInputMethod(QChar Method)
{
    return Method == QChar(INPUT_AMBRC_SERIAL) || Method == QChar(INPUT_AMB20_SERIAL);
}
