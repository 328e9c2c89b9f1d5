#pragma once
// The decoder emulation: a meeting runs without a decoder. Emulated records for the drivers of
// the next race (or of the practice) go into TransponderInput exactly as a decoder's port would
// deliver them, on a lap rhythm or by hand, and every passing is kept in a passings file so that
// a race resumed after a crash gets them again. No widgets here: the window
// (TransponderEmulationForm) draws the lists and forwards its input.

#include "kit/tvAutoArrays.h"
#include "kit/tvSeam.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What the window shows of the emulation; the window sets itself here while it lives.
class TEmulationView {
public:
    virtual ~TEmulationView() = default;
    // The driver list and its heading were built again.
    virtual void DriversChanged() = 0;
    // A line was added to the info list (already in InfoLines).
    virtual void InfoAdded(const QString& Line) = 0;
    // The tick's timer goes off (false) or on again (true).
    virtual void SetTimerActive(bool Active) = 0;
};

// One line of the driver list: the entry it sends for.
struct TEmulationLine {
    int Row = 0;
    int Slot = 0;
    bool Enduro = false;
    QString Name;
};

// Per-line settings default to these (the initial delay is staggered when the window opens).
constexpr int32_t EMULATION_DEFAULT_PERCENT = 100;
constexpr int32_t EMULATION_DEFAULT_AVERAGE_LAP = 12;
constexpr int32_t EMULATION_DEFAULT_INITIAL_DELAY = 10;
constexpr int32_t EMULATION_DEFAULT_VARIATION = 3;
constexpr int32_t EMULATION_DEFAULT_ENDURO_SWAP = 300;
constexpr int EMULATION_TICK_MS = 125;
constexpr int EMULATION_INFO_LINES = 500;
constexpr int EMULATION_MANUAL_ITEMS = 10;
// Network decoders send their status every 5.4 s, the old serial one its clock every second; a
// record goes out once within the first 150 ms of each period.
constexpr qint64 NETWORK_CLOCK_PERIOD_MS = 5400;
constexpr qint64 SERIAL_CLOCK_PERIOD_MS = 1000;
constexpr qint64 CLOCK_WINDOW_MS = 150;
// Lines of the driver list in open practice: rows are added until the list passes this.
constexpr int OPEN_PRACTICE_LINES = 20;
// Line numbers of BuildEmulatedPassing besides the list lines.
constexpr int EMULATE_SELECTED_DRIVER = 0;
constexpr int EMULATE_MANUAL_GROUP = -1;

// The emulation's state while its window exists. Lines count from 1.
struct TTransponderEmulationState {
    std::vector<TEmulationLine> Lines;   // element 0 is line 1
    TResizeInteger AutoSendPercent{EMULATION_DEFAULT_PERCENT};
    TResizeInteger AverageLap{EMULATION_DEFAULT_AVERAGE_LAP};
    TResizeInteger InitialDelay{EMULATION_DEFAULT_INITIAL_DELAY};
    TResizeInteger LapVariation{EMULATION_DEFAULT_VARIATION};
    TResizeBoolean AutoSendDisabled{false};
    std::vector<double> DueTime;         // seconds of race time, element 0 is line 1
    int32_t EnduroSwapSeconds = EMULATION_DEFAULT_ENDURO_SWAP;
    bool EnduroMode = false;
    int RotationIndex = 1;
    int32_t NextSwapTime = 0;
    bool Paused = false;
    uint32_t Sequence = 0;
    qint64 ClockStartTick = 0;
    bool ClockSent = false;
    int DecoderIndex = 0;                // "Send from decoder:" 0 to 3
    int SelectedLine = 1;
    // The selected driver's labels and the manual group's fields.
    QString SelectedTransponder = QStringLiteral("0");
    QString SelectedCarId = QStringLiteral("0");
    QString ManualTransponder = QStringLiteral("0");
    QString ManualCarId = QStringLiteral("0");
    QStringList ManualItems;             // the drop-down, newest first
    QString RaceHeading;
    QStringList InfoLines;
    TEmulationView* View = nullptr;
};
extern std::unique_ptr<TTransponderEmulationState> EmulationState;
// The seed of the emulation's lap times; unset, each start seeds from the tick count. Tests set
// it to repeat one run's laps.
extern TSeam<std::optional<uint32_t>> EmulationRandomSeed;

// Refusals of the start: a race, practice or transponder test running, an emulation already
// running, an input method that is not emulated, the guard. Each refusal is shown; true to go on.
bool EmulationMayStart();
// The refusal of an input method the emulation does not send for: which methods it sends for,
// which is set, and where to change it.
QString EmulationInputMethodText(QChar Method);
// Starts the state (the window is opened by SetupTransponderEmulation in the window's unit).
// KeepPassings appends to the passings file instead of emptying it.
void StartTransponderEmulation(bool KeepPassings);
// Stops the emulation and writes its settings; nothing when it does not run.
void ShutdownTransponderEmulation();
// The refusal of the "Shutdown" button, shown; true when the window may close.
bool EmulationMayShutdown();

// Rebuilds the driver list, when the emulation runs; OpenPractice lists the open practice.
void UpdateTransponderEmulation(bool OpenPractice);
// The drivers of the list whose entries have no transponder number: the emulation sends them as
// transponder 0, which no car of the race has, so none of their passings counts a lap.
QStringList EmulatedDriversWithoutTransponder();
// What the race start tells of them.
QString EmulationWithoutTransponderText(const QStringList& Names);
// Starts the emulated clock again from now and clears the due times (a new Super Pole run).
void ResetTransponderEmulationClock();
// A resumed race holds the passings numbered up to Sequence: the emulation numbers its next ones
// after it, as a decoder that ran on while the program was down does.
void ContinueEmulationSequenceAfter(uint32_t Sequence);
// A race or practice begins at its zero: the passings file keeps what the emulation sends from
// now on, so that a resume of it replays its own passings and none of a race before.
void BeginEmulationPassingsOfSession();
// Feeds in the passings file again at the start of a race resumed after a crash: the passings the
// emulation sent during the race, after its zero.
void ResendEmulationPassings();

// One 125 ms tick: clock records, passings due, enduro rotation.
void EmulationTick();
// Builds, feeds in and logs one passing of list line Line (1 and up), or
// EMULATE_SELECTED_DRIVER or EMULATE_MANUAL_GROUP.
void BuildEmulatedPassing(int Line);
// Adds a time-stamped line to the info list (500 kept).
void AddToInfoList(const QString& Text);

// The records as they go in.
QByteArray EmulatedClockRecord(QChar Method, qint64 EmulatedMs);
// Serial 'S' passing; empty for a car above 99. Network passing: encoded.
QByteArray EmulatedSerialPassing(int CarNumber, qint64 EmulatedMs);
QByteArray EmulatedNetworkPassing(QChar Method, uint32_t Sequence, uint32_t Transponder, uint64_t TimeMicros,
                                  int32_t DecoderId, uint8_t CarId);
// A record as a passings-file line ("142,000,...", three digits and a comma each byte).
QString PassingsFileLine(const QByteArray& Record);
// The record of a passings-file line; empty when the line is no whole record of Method.
QByteArray PassingsFileRecord(const QString& Line, QChar Method);
QString EmulationPassingsFile();
QString EmulationSettingsFile();

// The selected line's values for the window, and the driver's labels.
void SelectEmulationLine(int Line);
// "Toggle All Auto": every line's flag becomes the opposite of the selected line's.
void ToggleAllAutoSending();
// A typed manual number not yet in the drop-down goes first; at most 10 are kept.
void RememberManualTransponder(const QString& Number);
// Only digits and backspace may be typed into the manual number.
bool ManualTransponderKeyAccepted(QChar Key);

void LoadTransponderEmulation();
void SaveTransponderEmulation();
