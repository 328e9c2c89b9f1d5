#include "setup/RunningOrder.h"

#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"

namespace {

// Race Race of the running order taken out; the later races move up one place.
void DeleteOverallRace(int Race)
{
    TResizeOverall& O = *OverallRaces;
#define TARVEX_DELETE_RACE(Kind, Column, Default, Rule) O.Column.Delete(Race);
    TARVEX_OVERALL_COLUMNS(TARVEX_DELETE_RACE)
#undef TARVEX_DELETE_RACE
}

}  // namespace

bool CheckMeetingDataSetUp()
{
    if (OverallRaces->RacePointer.GetLength() > 0)
        return true;
    const QString Screen = QStringLiteral("Setup ") + LivePreferences->DescriptionMeeting;
    PopupError(QStringLiteral("No data has been set up on the \"") + Screen +
               QStringLiteral("\" screen.\r\nUse its \"Initialise\" command to set up the races of this meeting."));
    return false;
}

void DeleteUnNeededOverall(int RaceRow)
{
    LogEnter(QStringLiteral("DeleteUnNeededOverall, ") + QString::number(RaceRow));
    TResizeOverall& O = *OverallRaces;
    const int HeatRounds = NumberOfHeatRounds;
    const int Heats = RaceData->NumberHeats.GetValue(RaceRow);
    const int Finals = RaceData->NumberFinals.GetValue(RaceRow);
    const int Races = O.RacePointer.GetLength();
    const bool NextKnown = OverallRaceNumber >= 1 && OverallRaceNumber <= Races;
    const int32_t NextRow = O.RacePointer.GetValue(OverallRaceNumber);
    const int32_t NextRound = O.RoundNo.GetValue(OverallRaceNumber);

    for (int Race = Races; Race >= 1; --Race) {
        if (O.RacePointer.GetValue(Race) != RaceRow)
            continue;
        const int32_t Round = O.RoundNo.GetValue(Race);
        const bool Unneeded = Round <= HeatRounds ? Round > Heats : Round - HeatRounds > Finals;
        if (!Unneeded)
            continue;
        DeleteOverallRace(Race);
        if (Race < OverallRaceNumber)
            --OverallRaceNumber;
    }

    if (NextKnown && (O.RacePointer.GetValue(OverallRaceNumber) != NextRow || O.RoundNo.GetValue(OverallRaceNumber) != NextRound))
        PopupOk(QStringLiteral("The next race to be run has changed to race ") + QString::number(OverallRaceNumber));
    LogExit(QStringLiteral("DeleteUnNeededOverall"));
}

int GetNextRaceNumber() { return OverallRaceNumber + 1; }

int OverallToRaceNumberInRound(int OverallRace)
{
    if (OverallRaces == nullptr || OverallRace < 1 || OverallRace > OverallRaces->RacePointer.GetLength())
        return 0;
    const int Round = OverallRaces->RoundNo.GetValue(OverallRace);
    int Position = 0;
    for (int n = 1; n <= OverallRace; ++n)
        if (OverallRaces->RoundNo.GetValue(n) == Round)
            ++Position;
    return Position;
}

int RaceNumberInRoundToOverall(int Position, int Round)
{
    if (OverallRaces == nullptr)
        return 0;
    const int Races = OverallRaces->RacePointer.GetLength();
    for (int p = 1; p <= Races; ++p)
        if (OverallRaces->RoundNo.GetValue(p) == Round && OverallToRaceNumberInRound(p) == Position)
            return p;
    return 0;
}
