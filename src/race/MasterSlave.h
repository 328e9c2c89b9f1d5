#pragma once
// The master/slave link: a second PC kept in step with this one over UDP broadcasts. A listener
// thread takes the other PC's messages, answers them, sets the acknowledgement flags and posts
// what needs a window to the main window; everything else runs on the main thread. The wire
// rules are in MasterSlaveProtocol.

#include "kit/tvSeam.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <functional>

class TPreferences;

// Settings.ini [MasterSlave]: where broadcasts go (a test keeps them on 127.x), the address the
// sender speaks from, and the one peer whose messages count (blank: the first PC whose sealed
// message is taken). A named peer is talked to directly, and the listener then binds only the
// address that reaches it, so name each PC on the other or neither.
inline const QString MasterSlaveSection = QStringLiteral("MasterSlave");
inline const QString BroadcastAddressKey = QStringLiteral("BroadcastAddress");
inline const QString LocalAddressKey = QStringLiteral("LocalAddress");
inline const QString PeerAddressKey = QStringLiteral("PeerAddress");
inline const QString DefaultBroadcastAddress = QStringLiteral("255.255.255.255");

// Without a link key in the credential store the link does not start: the message says why and
// where the key is set; the status bar and the link's label say it too. A PC of a version that
// does not seal its datagrams with the key cannot take part in the link.
inline const QString MasterSlaveNoKeyText = QStringLiteral(
    "The Master/Slave link was not started: no link key is set on this PC.\r\n"
    "Enter the same key on both PCs under Preferences, \"Start\", \"Master/Slave link key\".\r\n"
    "A PC with a version of Tarvex that has no link key cannot take part in the link.");
inline const QString MasterSlaveNoKeyStatusText = QStringLiteral("Master/Slave link not started: no link key is set.");

// Shows the link's role in the main window's status label; set by the main window while it lives.
extern TSeam<std::function<void(const QString& Text)>> MasterSlaveLabelRoutine;

// Starts the link per LivePreferences (its label shows the role); on a master the handshake follows.
void SetupMasterSlave();
// Stops the link that Prefs describes (the settings before a change).
void ShutdownMasterSlave(const TPreferences& Prefs);

// What runs once a message's exchange is over: Answered when the other PC acknowledged it.
using TSlaveAnswered = std::function<void(bool Answered)>;

// The handshake; Then hears whether the slave answered.
void RequestAckFromSlave(TSlaveAnswered Then = {});
// Tells the slave PC to start, cancel (for a restart) or finish its race, or which race is next.
// Then runs when the slave answered or the time for it ran out; at once (not answered) when the
// link is off.
void TellSlaveToStartRace(TSlaveAnswered Then = {});
void TellSlaveToCancelRace();
void TellSlaveToFinishRace();
void TellSlaveToChangeRace(uint16_t OverallRace);
// Asks the slave for the race result of Parameter: round, ",", group letter, ",", class name.
void RequestRaceResultsFromSlave(const QString& Parameter);
// Sends a data file to the other PC: 'P' preferences, 'E' entries, 'R' race result Option,
// 'V' the result the master asked for.
void TransferFileMasterSlave(QChar Kind, int Option);

// Sends Message and awaits Ack (none when blank), in turn after the messages before it: two
// attempts, each given its time on the kit clock; unanswered, the status bar (and for the
// commands an error box) says so. Then hears the outcome: at once when nothing is awaited or the
// send failed, else from the link's own timer or the race tick (MoveMasterSlaveExchangeOn).
// Nothing here waits: the window's events and the race go on meanwhile.
void SendToUDPAndThen(const QString& Message, const QString& Ack, const QString& Description, TSlaveAnswered Then = {});
// Takes an answer that came, or a wait that ran out, and sends what is next. Main thread.
void MoveMasterSlaveExchangeOn();
// A message is sent or waits its turn.
bool MasterSlaveExchangePending();

// The main window's handlers of the listener's messages.
// A file received from the master is rebuilt, written and applied.
void MasterSlaveLoadSlaveFile();
// A transfer begins: the receive dialog opens.
void MasterSlaveDisplayReceivingFile();
// A transfer ended (Cancelled: given up by either side): the receive dialog closes.
void MasterSlaveDisplayReceivedFile(bool Cancelled);
// The next race the master named (its "J" message): taken into OverallRaceNumber when it is a
// race of the running order. While a received file is in hand, or waits, it is taken after it:
// received entries are loaded as a meeting, which sets the next race from its results. True when
// it became the next race now.
bool TakeNextRaceFromMaster(uint16_t Race);
// Cancel of the sending and of the receiving dialog.
void CancelSyncButtonClick();
void CancelSyncOnSlaveButtonClick();

// The link's state, as the other parts and tests see it.
bool MasterSlaveLinked();
// MASTER_SLAVE_SLAVE normally; MASTER_SLAVE_MASTER while a race result is fetched back.
int MasterSlaveReceivingRole();
// Answers of the other PC heard and not acted on since the program started: answers to another
// message than the one in hand (late, or played again) and answers heard a second time.
int MasterSlaveAnswersNotTaken();
// The peer's address once known (from Settings.ini or the first message of the other role).
QString MasterSlavePeerAddress();
// The address the listener takes datagrams on while the link runs ("0.0.0.0": every address);
// empty while it does not.
QString MasterSlaveListenAddress();

// Datagrams the listener does not act on are counted a period at a time: the first of a quiet
// time is logged at once, the rest of its period in one line, with at most this many of their
// sources named; so a flood from forged sources grows neither the memory nor the log.
inline constexpr qint64 MasterSlaveRefusalPeriodMs = 10000;
inline constexpr int MasterSlaveRefusalSourcesKept = 16;
// Sources noted in the period running now (at most MasterSlaveRefusalSourcesKept).
int MasterSlaveRefusalSourcesHeld();
// Genuine datagrams of an earlier link are answered with an announcement of this link's nonce,
// at most a burst of this many and then one every MasterSlaveStaleAnswerSpacingMs.
inline constexpr int MasterSlaveStaleAnswerBurst = 4;
inline constexpr qint64 MasterSlaveStaleAnswerSpacingMs = 500;

// How long a message's answer is awaited, and the pause before it goes again (kit clock).
inline constexpr qint64 MasterSlaveAnswerWaitMs = 5000;
inline constexpr qint64 MasterSlaveRetryPauseMs = 500;
// How long a received preference set waits for an open transponder test to close.
inline constexpr qint64 MasterSlaveTestCloseWaitMs = 10100;
// Loads preference set SetNo into the live settings and applies them to the running program;
// the boot sets it (the preferences layer sits above this one). Unset, the set is loaded and
// the run-time values copied, nothing more.
using TMasterSlavePreferencesLoader = std::function<void(uint16_t SetNo)>;
extern TSeam<TMasterSlavePreferencesLoader> MasterSlavePreferencesLoader;
inline void SetMasterSlavePreferencesLoader(TMasterSlavePreferencesLoader Loader)
{
    MasterSlavePreferencesLoader.Set(std::move(Loader));
}
