#include "race/RaceSession.h"

#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/PassingStatus.h"
#include "model/Preferences.h"
#include "model/RaceCodes.h"
#include "race/CloseRace.h"
#include "race/FinishRules.h"
#include "race/LiveOutputs.h"
#include "race/RaceResume.h"
#include "race/RaceState.h"
#include "race/RaceTick.h"
#include "race/RaceWaits.h"

namespace {

const QString SessionLogName = QStringLiteral("RunRaceForm");

} // namespace

TRaceSession::TRaceSession() = default;

TRaceSession::~TRaceSession() = default;

TRaceView* TRaceSession::OpenScreen()
{
    FData = std::make_unique<TRaceScreenData>();
    const TRaceScreenOpener Opener = RaceScreenOpener.Get();
    FView = Opener ? Opener() : nullptr;
    if (FView == nullptr)
        FData.reset();
    return FView;
}

void TRaceSession::ScreenGone(const TRaceView* View)
{
    if (View == nullptr || View != FView)
        return;
    DropRaceWait();
    FView = nullptr;
    FData.reset();
}

void TRaceSession::ReleaseData() { FData.reset(); }

bool TRaceSession::CloseScreen(TRaceView* View, const QString& ScreenName)
{
    if (!RaceCloseAllowed)
        return false;
    FinishRaceScreenClose(View, ScreenName);
    if (ScreenName == OperatorRaceScreenName) {
        ReleaseData();
        // The session is over once its screen's close is done: a race started next opens a
        // screen of its own while this window is still on its way out.
        if (View == FView)
            FView = nullptr;
    }
    return true;
}

void TRaceSession::Tick() { RunRaceTick(); }

TLapOutcome TRaceSession::Passing(int Car, int Hits, int32_t Sequence, int32_t Strength, QChar Status, int32_t Time,
                                  int32_t TxNum, int32_t CarId, int32_t DecoderId)
{
    // A wait holds the race (race/RaceWaits.h): nothing is registered until it is over.
    if (RaceWaiting()) {
        LogText(SessionLogName, QStringLiteral("passing while the race waits: not taken"));
        return TLapOutcome();
    }
    // A resumed race asks the decoder again for what it missed: what it held already stays once.
    if (Status != QChar(LAP_KEYED) && PassingAlreadyHeld(DecoderId, Sequence, TxNum, Time)) {
        LogText(SessionLogName, QStringLiteral("passing %1 of decoder %2 already held").arg(Sequence).arg(DecoderId));
        return TLapOutcome();
    }
    // Only a decoder's passing carries its own time; a key pressed is taken when it is pressed.
    const bool DecoderTimed = Status != QChar(LAP_KEYED) && RacePreferences != nullptr
                              && IsTransponderNumberInputMethod(RacePreferences->RaceInputMethod);
    if (DecoderTimed && PassingBeforeRaceZero(Time)) {
        LogText(SessionLogName, QStringLiteral("passing %1 of decoder %2 timed at or before the race's zero (%3 ms): not taken")
                                    .arg(Sequence)
                                    .arg(DecoderId)
                                    .arg(Time));
        return TLapOutcome();
    }
    const TLapOutcome Lap = RunRaceProcessKey(Car, Hits, Sequence, Strength, Status, Time, TxNum, CarId, DecoderId);
    AnnounceLap(Lap);
    // Each lap a race takes is in its interim copy at once: a restart after a crash reads the
    // race back from it.
    if (Lap.Taken && Lap.Registered && RaceRunningState == RUNNING_RACE && RacePreferences != nullptr
        && RacePreferences->SaveRaceInterval != 0 && !IsPracticeSession(RaceSessionKind))
        SaveRaceInterimCopy(false);
    return Lap;
}

void TRaceSession::KeyedLap(QChar Key)
{
    if (IsRacePaused() || RacePreferences == nullptr || RaceWaiting())
        return;
    LogText(SessionLogName, QStringLiteral("continuing..."));
    RunRaceCheckOver(0, 0);
    // The check may have closed the race.
    if (RacePreferences == nullptr || RaceRun.RaceCloseStarted)
        return;
    const QChar Wanted = Key.toUpper();
    int Car = -1;
    for (int c = 1; c <= int(RacePreferences->MaximumCarsInRace); ++c)
        if (RacePreferences->CarKey.GetValue(c) == Wanted) {
            Car = c;
            break;
        }
    const QChar Status = RacePreferences->RaceInputMethod == QChar(INPUT_KEYBOARD) ? QChar(LAP_VALID) : QChar(LAP_KEYED);
    Passing(Car, 0, 0, 0, Status, 0, 0, 0, 0);
}

TRaceSession& RaceSession()
{
    static TRaceSession Session;
    return Session;
}
