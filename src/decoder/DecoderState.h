#pragma once
// What the decoder link knows about its decoders and the switches its protocols obey. Link set-up
// fills the decoder numbers and start times; the reader thread and the protocols read them.

#include <QString>
#include <atomic>
#include <cstdint>

// Decoder numbers: the main decoder, and the second network decoder that times sectors.
extern int32_t MainDecoderID;
extern int32_t SectorDecoderID;

// Decoder clock values (microseconds) at the race start; passing times count from them. The race
// screen's pause moves them while the reader thread converts times, hence atomic.
extern std::atomic<int64_t> MainDecoderStartTime;
extern std::atomic<int64_t> SectorDecoderStartTime;

// Set when a status or clock record arrives: the decoder is alive.
extern std::atomic<bool> TimingReceived;

// Settings.ini [Transponders] switches; plain values until the boot reads them.
// Ask serial decoders again for messages whose sequence numbers went missing.
extern bool UseAMBrcResend;
// Take network frames whose check sum does not match (for decoders that send none).
extern bool AcceptUncheckedDecoderFrames;
// The operator-only file with the challenge key of PureRC4 decoders.
extern QString DecoderChallengeKeyFile;

// The race input methods that read a transponder decoder ('4', 'A', 'N', 'S'); the others are
// keyed in or manual.
inline bool IsDecoderInputMethod(QChar Method) { return QStringLiteral("4ANS").contains(Method); }
