#pragma once
// The speech service: speaks the program's calls, announcements and countdown texts and plays
// its recorded sounds (.wav files from the sound folder) on two voices. Requests queue on the
// main voice; a request may instead interrupt it or sound over it on the priority voice, or be
// dropped while the main voice speaks. A watchdog thread warns the operator when a request
// hangs in the engine. Every routine here runs on the main thread unless it says otherwise;
// while speech is off every request does nothing.
//
// Texts from data (drivers' names, class names) must be escaped with EscapeSpeechText before
// they join a call, so that markup they hold is spoken, not obeyed; Sound(Text) does it itself.

#include "kit/tvAutoArrays.h"
#include "kit/tvDateTime.h"
#include "kit/tvLogRoutine.h"
#include "platform/SpeechMarkup.h"

#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class TSpeechEngine;

// ---- Set-up and settings ----

// Opens the engine's voices and starts the watchdog; a failure is reported and the service
// stays without voices.
void SoundCreate();
// Ends the watchdog; runs when the program ends.
void SoundShutdown();
// Program end: releases the voices and forgets the purge announcement and the sound folder.
void SoundFree();
// The log routine of the service and its engine (start-up sets the trace log's LogText); unset,
// nothing is written.
extern TUnitLog SoundLog;
inline void SetSoundLogProc(TLogRoutine Routine) { SoundLog.Set(Routine); }
void SoundSetUseSpeech(bool UseSpeech);
// The line that tells how to switch speech off; added to the message when speech cannot be
// set up or heard.
void SoundSetSwitchOffAdvice(const QString& Advice);
bool SoundGetUseSpeech();
// On: every request is queued on the main voice and its busy action ignored.
void SoundSetNoAdvancedFeatures(bool NoAdvancedFeatures);
bool SoundGetNoAdvancedFeatures();
// Added to every request's pitch and speed.
void SoundSetOverallPitch(int32_t Pitch);
void SoundSetOverallSpeed(int32_t Speed);
// The installed voice (a name from VoiceNames, without its language) that speaks the texts;
// empty for the engine's default.
void SoundSetVoice(const QString& VoiceName);
QString SoundGetVoice();
// More requests than this waiting on the main voice purge it (0: never).
void SoundSetPurgeQueueSize(uint16_t Size);
// Spoken after such a purge.
void SoundSetPurgeQueueSpeech(const TSpeechInfo& Item);
void SoundSetFolder(const QString& Folder);
// One line per installed voice; empty while speech is off.
QStringList GetVoiceEngines();

// The engine SoundCreate opens; without one it makes the espeak-ng engine. Tests hand in a
// recording engine here before SoundCreate.
void SoundSetEngine(std::unique_ptr<TSpeechEngine> Engine);
TSpeechEngine* SoundEngine();

// ---- Requests ----

// Plays one item: its text when UseSpeech, else its sound file. With the no-advanced-features
// switch on, the item's busy action is set to a blank.
void Sound(TSpeechInfo& Item);
// Plays the file of the sound folder named by the trimmed text (".wav" added when it has no
// extension) when there is one, else speaks the text: queued, at the default volume, pitch and
// speed. Only a bare file name is looked for; the text is spoken as plain text.
void Sound(const QString& Text);
// Speaks Markup (speech markup allowed) as it is, queued behind what is being said, at the
// default volume; nothing for an empty text.
void SpeakMarkup(const QString& Markup);
// Sound(PhoneticText) when it is not blank, else Sound(Text): a name and the form of it the
// voice pronounces better.
void Sound(const QString& Text, const QString& PhoneticText);
// Plays entry Index of the list.
void SoundListItem(const TResizeSpeechInfo& List, int Index);
// Waits for the main voice, then the priority voice, to finish: each at most 50 waits of 100 ms.
void SoundWaitUntilDone();
// While one lives, the service's boxes (sound cannot be heard, a request hangs) wait, and open
// once the last one has gone: a race taken up again has its clock and decoder running before
// the operator is asked anything. Main thread only.
class TSoundBoxesHeld {
public:
    TSoundBoxesHeld();
    ~TSoundBoxesHeld();
    TSoundBoxesHeld(const TSoundBoxesHeld&) = delete;
    TSoundBoxesHeld& operator=(const TSoundBoxesHeld&) = delete;
};
// Empties the main voice's queue, the sounding request included.
void SoundPurge();
void SoundPause();
void SoundResume();
// Speaks the test script, step by step, in a wait box with Cancel.
void TestSoundSystem();

// ---- Pieces, visible for the tests ----

// The markup that Sound gives the engine for a spoken item.
QString SoundSpeechMarkup(const TSpeechInfo& Item);
// The full path of the sound file Name names inside the sound folder, or the empty text when
// there is none or the name may not be used: an absolute name, a ".." part, or (BareNameOnly)
// any folder part. ".wav" is added when the name has no extension; a name that differs from the
// file's only in case still finds it, as the data area may come from Windows.
QString SoundFileInFolder(const QString& Name, bool BareNameOnly);
// The playing mark: set from the moment a request starts until the engine has taken it.
bool SoundIsPlaying();

// ---- How the service ends the program ----

// Messages and questions go through the kit's dialog routines (tvDialogs.h). Abort in the speech
// error dialog or in the box of a hanging request asks for the program's normal shut-down, which
// runs from the main thread's message loop after the current request has returned; until this
// routine is set, the application's event loop is ended.
extern TSeam<std::function<void()>> SoundShutdownRoutine;
inline void SetSoundShutdownRoutine(std::function<void()> Routine) { SoundShutdownRoutine.Set(std::move(Routine)); }

// The texts the service shows.
extern const QString SoundSetupErrorText;
extern const QString SpeechErrorHeading;
extern const QString SpeechErrorButtons;         // Abort, Retry, Ignore
extern const QString SoundNotRespondingButtons;  // OK, Abort
extern const QString SoundNotRespondingTitle;
extern const QString SoundNotRespondingText;
extern const QString SoundTestTitle;

// ---- The watchdog ----

inline constexpr int SoundCheckIntervalMs = 5000;
// A request that has not reached a voice this long after it started counts as hanging; the time
// the service's own error dialog stands open (the operator reading it) is not counted.
inline constexpr int SoundHangLimitMs = 5000;

class TSoundCheckingThread : public QThread {
public:
    // Asks the thread to end; it ends at once, not after its current sleep.
    void Stop();
    // One look at the playing mark: logs how long the current request has been under way and,
    // past the limit, posts the box to the main thread (one at a time). Any thread.
    void CheckOnce();

    std::atomic<bool> FDoStop{false};

protected:
    void run() override;

private:
    std::mutex FWaitLock;
    std::condition_variable FWake;
};

// The running watchdog, or null.
TSoundCheckingThread* SoundCheckingThread();
