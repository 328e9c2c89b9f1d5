#pragma once
// The running race or practice apart from its window. The session opens its screen (a view,
// race/RaceView.h) with its own settings copy and working arrays, and is what the tick, the
// passings, the lap rules, the finish rules and the operator's commands work on; it reaches
// the screen only through the view, so a test runs a whole race with a recording view.
//
// What the session works on is kept where the lower parts and the race routines read it: the
// run race (CurrentRunRace) and the race clock's marks (RaceStartTime, RacePausedAt,
// CurrentRaceTime) with the meeting state, the settings copy, the working arrays and the
// per-race values (RacePreferences, RaceArrays, RaceRun) in race/RaceState.h. The session makes
// and frees the settings copy and the arrays; it has no second way in to them.

#include "race/LapRegistration.h"
#include "race/RaceState.h"
#include "race/RaceView.h"

#include <memory>

class TRaceSession {
public:
    TRaceSession();
    ~TRaceSession();
    TRaceSession(const TRaceSession&) = delete;
    TRaceSession& operator=(const TRaceSession&) = delete;

    // Opens the screen through RaceScreenOpener with a fresh settings copy (of the live
    // settings) and fresh working arrays, which the session keeps until the screen goes.
    TRaceView* OpenScreen();
    // The screen View has gone: the session forgets it and frees its settings copy and
    // arrays. Another view going changes nothing.
    void ScreenGone(const TRaceView* View);
    // The close of the screen named ScreenName (the operator's is "RunRaceForm", a further
    // screen has its own name): refused (false) until the race allows it; else the session is
    // finished and saved, and for the operator's screen the settings copy and arrays go before
    // the window does.
    bool CloseScreen(TRaceView* View, const QString& ScreenName);
    void ReleaseData();

    TRaceView* View() const { return FView; }

    // ---- What moves the race on ----
    // One tick of the race timer.
    void Tick();
    // A passing of Car (negative: no car) through the lap rules, then shown and told.
    TLapOutcome Passing(int Car, int Hits, int32_t Sequence, int32_t Strength, QChar Status, int32_t Time,
                        int32_t TxNum, int32_t CarId, int32_t DecoderId);
    // A key typed for a lap: the car with that key (case folded), after the finish rules;
    // nothing while paused or without a race.
    void KeyedLap(QChar Key);

private:
    TRaceView* FView = nullptr;
    std::unique_ptr<TRaceScreenData> FData;
};

// The one session of the program.
TRaceSession& RaceSession();
