#pragma once
// The race monitor feed: live timing displays on the local network connect over TCP and receive
// the meeting's competitors and classes and, while a race runs, positions, best laps, passings
// and a heartbeat, as comma-separated text records. The program queues records into one ring;
// every client has its own thread and its own read position in that ring, so each record goes to
// every client and a slow client never holds up the race.

#include "kit/tvLogRoutine.h"
#include "kit/tvSeam.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

class QIODevice;
class TResizeRunRaceDriver;

// Settings.ini [RaceMonitor].
extern int32_t RaceMonitorPort;     // 50000
extern bool RaceMonitorLogSending;  // key LogSending: every queued record into the trace log

constexpr int RaceMonitorRingSlots = 1000;            // slot 0 stays empty
constexpr int RaceMonitorMaxClients = 16;
constexpr int RaceMonitorMaxClientsPerHost = 4;        // one machine cannot take every place
// A client whose unread data has not drained this long, or to which nothing went either way,
// is dropped.
constexpr int RaceMonitorIdleMs = 120000;
// Unread data drains when it falls to this or by this much.
constexpr int64_t RaceMonitorSmallUnread = 4096;
// Each host may connect this many times at once, then once every RaceMonitorConnectSpacingMs;
// faster attempts are refused (one log line for a run of them).
constexpr int RaceMonitorConnectBurst = 8;
constexpr int RaceMonitorConnectSpacingMs = 1000;
constexpr int RaceMonitorRefusingHostsLogged = 64;
constexpr int64_t RaceMonitorMaxUnsentBytes = 1 << 20;  // a client that stops reading is dropped
constexpr int RaceMonitorShutdownWaitMs = 2000;

// Where the feed logs; the trace log unless a test listens.
extern TSeam<TLogRoutine> RaceMonitorLog;

// ---- records: each one text line ending in CR LF ----
// Milliseconds past midnight as "hh:mm:ss.zzz" (or "hh:mm:ss"), wrapping at 24 hours, with ":"
// whatever the locale says.
QString RaceMonitorTimeText(int64_t Milliseconds, bool WithMilliseconds);
// "13 Dec 25": English month abbreviations whatever the locale says.
QString RaceMonitorDateText(const QDate& Date);
// A name split at its last blank into the first name (9 characters) and the last (30).
void RaceMonitorSplitName(const QString& Name, QString& First, QString& Last);

QString RaceMonitorInitRecord(const QDateTime& Now);
QString RaceMonitorHeartbeatRecord(int LapsToGo, int SecondsToGo, int TimeOfDaySeconds, const QString& Flag,
                                   int RaceTimeMs);
QString RaceMonitorCompetitorRecord(const QString& Number, int32_t Transponder, int RaceNumber, const QString& Name,
                                    const QString& Extra);
QString RaceMonitorCompetitorExtRecord(const QString& Number, int Car, const QString& Specs, const QString& Name,
                                       const QString& Extra);
QString RaceMonitorRunRecord(int Run, const QString& Text);
QString RaceMonitorClassRecord(int RaceNumber, const QString& ClassName);
// A time below 0 ($G: a car without a lap) or a best lap of none ($H) is sent as
// "00:00:00.000": every time field of a record holds a time.
QString RaceMonitorRaceInfoRecord(int Position, const QString& Flag, int Laps, int64_t RaceTimeMs);
QString RaceMonitorBestLapRecord(int Position, const QString& Flag, int32_t BestLapNo, int32_t BestLap);
QString RaceMonitorPassingRecord(const QString& Flag, int32_t LapTime, int64_t RaceTimeMs);

// The full picture from the meeting tables: per race row its competitors and class, the run,
// then the positions of a running race or the best laps of a controlled practice. Main thread.
QStringList RaceMonitorFullPicture();
// Car's race time at its last counted lap; -1 before its first (laps up to LapsStart do not count).
int64_t RaceMonitorCarTime(const TResizeRunRaceDriver& D, int Car, int LapsStart);

// ---- the feed ----
// Notes the host's address, empties the ring and listens on Port (0: any free port); false when
// the port cannot be had, and the feed stays off.
bool RaceMonitorSetup(int Port);
// Stops listening and waits (at most RaceMonitorShutdownWaitMs) for the clients' threads to end.
void RaceMonitorShutdown();
bool RaceMonitorIsSetUp();
// The port listened on while set up, else 0.
int RaceMonitorListeningPort();
// Clients connected now.
int RaceMonitorClientCount();
// Passes each connected client's thread has finished through its sending loop, in the order the
// clients connected: whoever must know a thread has looked again (at the clock, at what its
// client took) waits for its count to move.
QList<int64_t> RaceMonitorClientPasses();
// Connections the feed has taken or refused since it was set up.
int64_t RaceMonitorConnectionsHandled();

// Queues one record for every client.
void AddToAccessDataBuffer(const QString& Record);
// The ring's write position: the slot of the last record queued (0 before the first).
int RaceMonitorWritePosition();

// One client's read position in the ring; it starts at the write position.
class TRaceMonitorReader {
public:
    TRaceMonitorReader();
    ~TRaceMonitorReader();
    TRaceMonitorReader(const TRaceMonitorReader&) = delete;
    TRaceMonitorReader& operator=(const TRaceMonitorReader&) = delete;
    // Takes every record not yet taken, oldest first; a reader the ring has lapped loses what was
    // overwritten (counted in Missed) and goes on from the oldest record still held.
    QStringList Take(int64_t* Missed = nullptr);
    // Waits up to Milliseconds for a record to take.
    void WaitForRecords(int Milliseconds);
    // The slot of the last record taken.
    int ReadPosition() const;

private:
    int FId;
};

// One pass of a client's sending: every record pending for Reader written to Out as UTF-8 lines;
// gives the number written.
int RaceMonitorWritePending(TRaceMonitorReader& Reader, QIODevice& Out);
// A record as a client receives it: the line write adds its own CR LF.
void RaceMonitorWriteLine(QIODevice& Out, const QString& Record);

// ---- what the program sends ----
void RaceMonitorSendAll();
void RaceMonitorSendInit();
void RaceMonitorSendHeartbeat(int LapsToGo, int SecondsToGo, int TimeOfDaySeconds, const QString& Flag, int RaceTimeMs);
void RaceMonitorSendCompetitor(const QString& Number, int32_t Transponder, int RaceNumber, const QString& Name,
                               const QString& Extra);
void RaceMonitorSendCompetitorExt(const QString& Number, int Car, const QString& Specs, const QString& Name,
                                  const QString& Extra);
void RaceMonitorSendRun(int Run, const QString& Text);
void RaceMonitorSendClass(int RaceNumber, const QString& ClassName);
void RaceMonitorSendRaceInfo(int Position, const QString& Flag, int Laps, int64_t RaceTimeMs);
void RaceMonitorSendBestLap(int Position, const QString& Flag, int32_t BestLapNo, int32_t BestLap);
void RaceMonitorSendPassing(const QString& Flag, int32_t LapTime, int64_t RaceTimeMs);
