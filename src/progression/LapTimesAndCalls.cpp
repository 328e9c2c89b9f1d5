#include "progression/LapTimesAndCalls.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvLog.h"
#include "kit/tvSpeech.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "progression/ClassGroups.h"
#include "progression/Reseeding.h"

#include <algorithm>
#include <vector>

namespace {

constexpr double NoLapDistance = 0.01;
constexpr double InchesPerFoot = 12.0;
constexpr double InchesPerMetre = 39.37;
constexpr double MilesPerKilometre = 0.6214;
// Every group below the second takes the count kept for the third.
constexpr int LowestCountedGroup = 3;
constexpr int SecondSoundSet = 2;

bool IsSortedGroupMethod(QChar Method)
{
    return Method == QChar(RACE_METHOD_CHRISTMAS_TREES) || Method == QChar(RACE_METHOD_BUMP_UPS);
}

}  // namespace

void RunRaceDisplayLapTime(uint16_t Laps, int32_t Time, QChar DistanceUnit, QString& Text, QChar SpeedUnit,
                           double LapDistance)
{
    LogText(QStringLiteral("RunRaceDisplayLapTime"),
            QStringLiteral("RunRaceDisplayLapTime, %1, %2").arg(Laps).arg(Time));
    Text = QStringLiteral("***");
    if (LapDistance <= NoLapDistance) {
        if (Time < NO_LAP_TIME) {
            const double Seconds = Time / 1000.0;
            Text = QString::number(Seconds, 'f', Seconds < 100.0 ? 3 : 2);
        }
    } else if (Laps != 0 && IsLapTimeSet(Time)) {
        // No lap time (above all the "none yet" value) is no speed either.
        double Speed = LapDistance / Time * 1000.0 * 60.0 * 60.0;
        if (DistanceUnit == QLatin1Char('E'))
            Speed = Speed * InchesPerFoot / InchesPerMetre;
        Speed /= 1000.0;
        if (SpeedUnit == QLatin1Char('S'))
            Speed = Speed * 1000.0 / 3600.0;
        else if (SpeedUnit == QLatin1Char('M'))
            Speed *= MilesPerKilometre;
        Text = QString::number(Speed, 'f', 2);
    }
}

void PlayReadyOrStartCall(QChar StartKey, QChar Kind)
{
    TPreferences& P = *LivePreferences;
    const int Row = OverallRaces->RacePointer.GetValue(OverallRaceNumber);
    const bool SecondSet = RaceData->StartRaceSoundSet.GetValue(Row) == SecondSoundSet;
    const bool Ready = Kind == QLatin1Char('R');
    if (!Ready && Kind != QLatin1Char('S'))
        return;
    if (StartKey.unicode() == 0) {
        if (Ready)
            Sound(SecondSet ? P.WavControlPracticeReady2 : P.WavControlPracticeReady1);
        else
            Sound(SecondSet ? P.WavControlPracticeStart2 : P.WavControlPracticeStart1);
        return;
    }
    for (int i = 1; i <= 7; ++i) {
        if (P.RaceStartDescriptions[size_t(i)].Key != StartKey)
            continue;
        if (Ready)
            SoundListItem(SecondSet ? P.WavRaceReady2 : P.WavRaceReady1, i);
        else
            SoundListItem(SecondSet ? P.WavRaceStart2 : P.WavRaceStart1, i);
        return;
    }
}

std::unique_ptr<TResizeLongint> GetSectorSplits(const TResizeRunRace& Race, uint16_t Car)
{
    struct TPassing {
        int32_t Time;
        bool Lap;
    };
    const TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    std::vector<TPassing> Passings;
    // Column 0 of the lap times is the start crossing.
    for (int Column = 0; Column <= Cars.RaceTimes.GetLength(Car); ++Column)
        Passings.push_back({Cars.RaceTimes.GetValue(Car, Column), true});
    // Sector times are kept by lap; a lap without a sector passing keeps 0.
    for (int Column = 0; Column <= Cars.SectorTimes.GetLength(Car); ++Column)
        if (Cars.SectorTimes.GetValue(Car, Column) != 0)
            Passings.push_back({Cars.SectorTimes.GetValue(Car, Column), false});
    // Stable: a lap passing stays ahead of a sector passing at the same time.
    std::stable_sort(Passings.begin(), Passings.end(),
                     [](const TPassing& A, const TPassing& B) { return A.Time < B.Time; });

    // Splits are never negative; -1 as the default lets a split of 0 count in the length.
    auto Splits = std::make_unique<TResizeLongint>(-1);
    int Count = 0;
    int32_t Reference = -1;
    for (const TPassing& Passing : Passings) {
        if (Passing.Lap) {
            Reference = Passing.Time;
        } else {
            if (Reference >= 0)
                Splits->SetValue(++Count, Passing.Time - Reference);
            Reference = -1;
        }
    }
    return Splits;
}

uint16_t GetMaximumCarsInRace(int RaceRow)
{
    const uint16_t Maximum = LivePreferences->MaximumCarsInRace;
    const int ByClass = RaceData->MaximumCarsInRaceByClass.GetValue(RaceRow);
    return uint16_t(std::min<int>(ByClass != 0 ? ByClass : Maximum, Maximum));
}

uint16_t GetCarsInGroupAfterSorting(int RaceRow, int Group)
{
    // Finals fed by promotion all take the sorting maximum, but no more than a race of the row
    // holds: a driver put beyond that would stand where no race of the row reaches him.
    if (IsSortedGroupMethod(RaceData->Method.GetValue(RaceRow)))
        return uint16_t(std::min<int>(LivePreferences->SortMaximumCars, GetMaximumCarsInRace(RaceRow)));
    const int Counted = std::min(Group, LowestCountedGroup);
    int Cars = RaceData->InEachGroupAfterSorting.GetValue(RaceRow, Counted);
    if (Cars == 0)
        Cars = LivePreferences->SortMaximumCars;
    return uint16_t(std::min<int>(Cars, GetMaximumCarsInRace(RaceRow)));
}

uint16_t GetCarsInGroupOfRace(int RaceRow, QChar Group)
{
    // Held to what the group's own row holds, so that drivers promoted into its last places
    // stand in slots its race reaches.
    if (IsSortedGroupMethod(RaceData->Method.GetValue(RaceRow))) {
        const int GroupRow = GetCl(RaceData->Name.GetValue(RaceRow), Group);
        return uint16_t(std::min<int>(LivePreferences->SortMaximumCars, GetMaximumCarsInRace(GroupRow > 0 ? GroupRow : RaceRow)));
    }
    // Other rows: the group's place in its class picks its count as after sorting.
    return GetCarsInGroupAfterSorting(RaceRow, GetHigherRaces(RaceData->Name.GetValue(RaceRow), Group) + 1);
}
