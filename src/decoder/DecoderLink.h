#pragma once
// The four stages of the decoder link: SetupTransponders finds, connects and identifies the
// decoder of the chosen input method; StartTransponders readies it for timing and starts the
// reader thread; StopTransponders stops the thread; ShutdownTransponders lets everything go.
// All of it runs on the main thread. The set-up's waits run every window event under their lock
// box, whose Cancel ends them. A start is a state of its own (BeginStartTransponders): the race
// moves it on from its tick, so nothing of the operator's is held back meanwhile; the other
// callers wait for it in the link's own wait.

#include "decoder/PassingBuffer.h"
#include "kit/tvDateTime.h"
#include "kit/tvSeam.h"

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <functional>

// Where network decoders are found and reached. The program asks every decoder on the local
// network through the broadcast address; a test names its own decoders and ports instead.
struct TDecoderNetwork {
    QList<QHostAddress> DiscoveryTargets{QHostAddress(QHostAddress::Broadcast)};
    quint16 DecoderPort = 5403;   // the decoders' TCP and UDP port
    quint16 ReplyPort = 5303;     // discovery replies come to this UDP port
    int ConnectTimeoutMs = 5000;
};
extern TDecoderNetwork DecoderNetwork;

// The rounds of each wait of the set-up and the start, and the length of a round.
constexpr int DECODER_WAIT_ROUNDS = 50;
constexpr int DISCOVERY_ROUND_MS = 50;
constexpr int IDENTITY_ROUND_MS = 50;
constexpr int SERIAL_SEARCH_ROUND_MS = 150;
constexpr int CHALLENGE_ROUND_MS = 150;
constexpr int SERIAL_ECHO_ROUND_MS = 50;
constexpr int CLOCK_ROUNDS = 100;
constexpr int CLOCK_ROUND_MS = 25;
constexpr int SHUTDOWN_SETTLE_MS = 1000;
// How often a serial port the system took away is tried again.
constexpr int SERIAL_REOPEN_MS = 1000;

// Every wait of the link goes through here: Milliseconds of the window's events (the program's
// is the kit's WaitWithEvents, every event served). A test counts the rounds, or shortens them
// where nothing is to come.
using TDecoderWaitRoutine = std::function<void(int Milliseconds)>;
extern TSeam<TDecoderWaitRoutine> DecoderWait;
void WaitForDecoder(int Milliseconds);
// A decoder's clock answer slower than this is logged as slow.
constexpr int SLOW_CLOCK_ANSWER_MS = 100;

// The emulated decoders ("Decoder 1" to "Decoder 4") and the addresses they claim.
constexpr int32_t EMULATED_DECODER_IDS[4] = {123456, 234567, 345678, 456789};

// The main window's label of the input method; unset, nothing is shown.
using TTransponderLabelRoutine = std::function<void(const QString& Text)>;
extern TSeam<TTransponderLabelRoutine> TransponderLabelRoutine;
inline void SetTransponderLabelRoutine(TTransponderLabelRoutine Routine) { TransponderLabelRoutine.Set(std::move(Routine)); }
// "MyLaps PureRC4 via Network" and the others; empty for a letter that names no method.
QString InputMethodDescription(QChar Method);
// "Keyboard", or the method's description, with a line "Sectors" when sectors are timed.
QString TransponderLabelText(QChar Method, bool Sectors);

// The decoders' addresses as discovery found them (1 the main decoder, 2 the sector decoder).
QString DecoderAddress(int Which);
// When the last passing or status of a running link was seen; the start sets it.
extern QDateTime DecoderLastSeen;
// What StartTransponders copied from the settings at the set-up.
extern bool SpeedTrapMode;

// True when the link is ready, or the input method needs none. Quiet leaves out the wait dialog
// and the time-out messages.
bool SetupTransponders(bool Quiet);
// StartTransponders's answer when the decoder could not be readied.
constexpr TCriticalReadIndex TRANSPONDERS_NOT_STARTED = -1;
// The answer of a start still waiting for its decoder (BeginStartTransponders).
constexpr TCriticalReadIndex TRANSPONDERS_STARTING = -2;
// The ring's write position, from which the caller reads the passings that follow, or
// TRANSPONDERS_NOT_STARTED. Quiet leaves out the error messages. A race resumed ResumedAtMs into
// its time keeps the decoders' time base: the AMBrc time counter is not reset, and a network
// decoder's start time is the zero kept for the race (KeptDecoderZero), else its clock less the
// race time when its answer came (negative: a new race). Waits in the link's own wait, every
// event served, under a box whose Cancel gives the start up (a collection's own dialog stands for
// it); a stop of the link meanwhile ends it unstarted too.
TCriticalReadIndex StartTransponders(bool Quiet, int64_t ResumedAtMs = -1);
// The same as a state: sends what the decoder must answer (a serial decoder's counter reset, a
// network decoder's clock request) and returns TRANSPONDERS_STARTING, or the answer at once when
// nothing is to be awaited. Refused (TRANSPONDERS_NOT_STARTED) while another start is under way.
TCriticalReadIndex BeginStartTransponders(bool Quiet, int64_t ResumedAtMs = -1);
// Moves the start under way on: what the decoders answered meanwhile is taken, and WaitedMs more
// of its time counted against the time it allows. StartTransponders's answer once it is over,
// TRANSPONDERS_STARTING until then; TRANSPONDERS_NOT_STARTED when none is under way.
TCriticalReadIndex MoveStartTranspondersOn(int WaitedMs);
// Takes what the decoders answered so far into the start under way; true when it has every
// answer it waits for (the next move ends it), or none is under way.
bool TakeStartAnswers();
// Whether a start is under way, and giving it up (the race that waited for it closed): nothing
// more is awaited and the link is left unstarted.
bool StartTranspondersUnderWay();
void AbandonStartTransponders();
// Why the last start failed, as its message says; empty after one that did not.
QString StartTranspondersFailure();
// A new start places each network decoder's zero at the moment it asked for the main decoder's
// clock, from that decoder's own answer placed by when it arrived. This is how far before the
// placed zero a passing made after it may be timed, in milliseconds. An answer placed by its
// arrival sets a zero early if anything (the decoder read its clock before it answered), so this
// is the stamps' own millisecond whatever the round trip; 0 when no zero was placed.
int32_t DecoderZeroUncertaintyMs();
// Moves the zeros a new start placed to RaceStart, the race's stored start, so that the race clock
// and the passings share one zero and a resumed race finds the same base from that start; each
// decoder moves from its own answer. Once per start.
void AlignDecoderTimeBase(const TTimeStamp& RaceStart);
// How many passings a resume asks a network decoder for at most, after the last one held.
constexpr uint32_t MISSED_PASSINGS_ASKED = 10000;
// Asks the decoder Which (network: MAIN_DECODER or SECTOR_DECODER) for the passings sent after
// the one numbered LastSequence; with 0 (none held) for every passing it holds, since the number
// it had at the race's start is not known. A serial AMBrc decoder resends what it holds.
// False when the request could not be written or the method has no such request.
bool RequestMissedPassings(int Which, uint32_t LastSequence);
// Stops the reader thread; a start under way is given up.
void StopTransponders();
// Disconnects the decoders and closes the port the link was set up with; Method is the caller's
// input method setting.
void ShutdownTransponders(QChar Method);

class TPreferences;
// Whether the last set-up made the link ready.
extern bool DecoderLinkReady;
// True from a serial decoder's port failing (cable pulled) until it is open again.
extern bool SerialDecoderLost;
// Whether the link is trying to open a lost serial port again.
bool SerialPortReopening();
// Whether the decoder's connection is lost: a serial port gone, or a network connection broken
// (each is opened again as soon as the decoder is back); any thread.
bool DecoderConnectionLost();
// Applying changed settings: when the input method or sector timing differs from Prior, or
// RestartLink asks for it, the link is shut down and set up again (DecoderLinkReady takes the
// set-up's answer). True when it was.
bool RestartTranspondersForSettings(const TPreferences& Prior, const TPreferences& Live, bool RestartLink);

// A serial decoder's bytes as its port received them (main thread).
void ZylSerialPort1Receive(const QByteArray& Received);
// A datagram that came to the discovery port. It counts as a decoder's reply only when it is a
// whole frame with a good check sum whose claimed address is the address it came from; anything
// else is logged and dropped. True when it was taken.
bool IdUDPServerUDPRead(const QByteArray& Datagram, const QHostAddress& Sender);
