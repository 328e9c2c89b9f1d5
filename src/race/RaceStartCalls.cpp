/*
 * Works out how long a start holds the field and what its call says; nothing here waits or plays a
 * sound. The delay is drawn first, and the same figure then goes to RandomStartDelaySteps, which
 * cuts it into waits. StaggeredStartCallText reads the start order and the first driver table, so
 * the race screen's arrays and the running race must exist by then.
 */
#include "race/RaceStartCalls.h"

#include "kit/tvSpeech.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "platform/SpeechMarkup.h"
#include "race/RaceState.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {

constexpr int OnceASecondStepMs = 1000;
constexpr int TwiceASecondStepMs = 500;

} // namespace

int RandomStartDelayMs(const TPreferences& Settings)
{
    const int First = Settings.RaceDelayStart1;
    const int Last = Settings.RaceDelayStart2;
    int Delay = First * 1000;
    // A range of 3 to 5 seconds gives 3000 plus 0 to 1999 ms. With equal or reversed bounds
    // nothing is drawn and the first bound stands alone.
    if (First < Last)
        Delay += int(QRandomGenerator::global()->bounded((Last - First) * 1000));
    return std::clamp(Delay, RandomStartShortestMs, RandomStartLongestMs);
}

QList<int> RandomStartDelaySteps(const TPreferences& Settings, int DelayMs)
{
    const int Beeps = Settings.RandomRaceStartBeeps;
    if (Beeps != RandomStartBeepsOnceASecond && Beeps != RandomStartBeepsTwiceASecond)
        return {DelayMs};
    const int Step = Beeps == RandomStartBeepsOnceASecond ? OnceASecondStepMs : TwiceASecondStepMs;
    const int Spread = std::max(0, int(Settings.RandomRaceStartSpread));
    // Without a spread, a delay of 2500 at 1000 ms a step gives three steps, 3000 in all; a delay
    // of exactly 3000 gives a fourth and ends at this limit.
    const int Longest = DelayMs + Step;
    QList<int> Steps;
    int Waited = 0;
    while (Waited <= DelayMs) {
        int Moved = Step;
        if (Spread > 0)
            Moved += int(QRandomGenerator::global()->bounded(2 * Spread)) - Spread;
        // The upper bound cuts the last step to what is left of the limit, the lower one stops a
        // large spread from making a step negative.
        Moved = std::clamp(Moved, 0, Longest - Waited);
        Steps.append(Moved);
        Waited += Moved;
        // A spread wider than the step may give steps of nothing; the wait still ends.
        if (Waited >= Longest)
            break;
    }
    return Steps;
}

bool RandomStartDelayBeeps(const TPreferences& Settings)
{
    return Settings.RandomRaceStartBeeps == RandomStartBeepsOnceASecond
           || Settings.RandomRaceStartBeeps == RandomStartBeepsTwiceASecond;
}

const TSpeechInfo& RandomStartDelayBeep(const TPreferences& Settings, int StartRaceSoundSet)
{
    return StartRaceSoundSet == 1 ? Settings.WavRaceDelayBeep1 : Settings.WavRaceDelayBeep2;
}

QString StaggeredStartCallText(const TPreferences& Settings, double GapSeconds)
{
    const TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
    QString Call;
    for (int Position = 1; Position <= Settings.MaximumCarsInRace; ++Position) {
        const int Car = RaceArrays->StartOrderCars.GetValue(Position);
        QString Said;
        if (Settings.SoundCallStaggered) {
            if (Settings.CallDriversUsingID1)
                Said = QString::number(D.ID1.GetValue(Car));
            else
                Said = D.Phonetic.GetValue(Car).isEmpty() ? D.Name.GetValue(Car) : D.Phonetic.GetValue(Car);
        } else {
            Said = Settings.WavFlagID.SpeechText.GetValue(Car);
        }
        Call += EscapeSpeechText(Said) + SpeechPauseTag(GapSeconds);
    }
    return Call;
}


QString SpeechPauseTag(double Seconds)
{
    return QStringLiteral("<silence msec=\"%1\"/>").arg(std::lround(Seconds * 1000));
}
