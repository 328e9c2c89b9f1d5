#include "results/DriverComments.h"

#include "kit/tvCommon.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "results/ResultsServices.h"

namespace {

const QString DriverCommentsLogName = QStringLiteral("GetDriverCommentString");
// The car flag of a black-flagged car.
constexpr char16_t BlackFlagged = u'B';
// Duration method of a race timed by the clock.
constexpr int DriverCommentsTimedRace = 1;
constexpr int32_t MillisecondsPerMinute = 60000;

QString SpeechItemText(const TSpeechInfo& Item) { return Item.UseSpeech ? Item.SpeechText : Item.FileName; }

// Laps in Time holds a mark of MarkLaps in MarkTime: more laps, or as many in no more time.
bool DriverCommentsHolds(int32_t Laps, int32_t Time, int32_t MarkLaps, int32_t MarkTime)
{
    return MarkLaps < Laps || (MarkLaps == Laps && MarkTime >= Time);
}

// A race whose result is each car's best run of consecutive laps (a qualifying start or Super
// Pole): its final time is that run, not the time the car stopped, so no car of it "did not
// finish".
bool IsQualifyingResult(const TResizeRunRace& Race) { return Race.SuperPole || Race.QulLaps > 0; }

} // namespace

QString GetDriverCommentString(TResizeRunRace& Race, uint16_t Car, bool Printing, bool UseEstimates, bool CheckDNF)
{
    LogText(DriverCommentsLogName, DriverCommentsLogName + QLatin1Char(',') + QString::number(Car) + QLatin1Char(',') + BooleanToLogText(Printing)
                         + QLatin1Char(',') + BooleanToLogText(UseEstimates) + QLatin1Char(',') + BooleanToLogText(CheckDNF));
    const TPreferences& P = *LivePreferences;
    const TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    // The lap count is a 16-bit count, as it always was.
    const int32_t Laps = uint16_t(UseEstimates ? Cars.EstimateLaps.GetValue(Car) : Cars.LapsDone.GetValue(Car));
    const int32_t Time = UseEstimates ? Cars.EstimateTime.GetValue(Car) : Cars.FinalTime.GetValue(Car);
    const bool RaceScreen = &Race == CurrentRunRace;
    QString Text;
    if (Printing && Laps == 0 && Cars.ManualLaps.GetValue(Car) != 0 && Cars.ManualTimes.GetValue(Car) != 0
        && P.PrintResultsDSQ)
        Text = P.PrintResultsTextDSQ;
    // The black flag stands over a disqualification, and is said as it is printed.
    if (Cars.CarWithDriver.GetValue(Car) == QChar(BlackFlagged))
        Text = P.PrintResultsTextBlackFlag;
    const auto Mark = [&](bool PrintSwitch, const QString& PrintText, bool CallSwitch, const QString& CallText) {
        if (Printing && PrintSwitch)
            Text = PrintText;
        else if (!Printing && CallSwitch)
            Text = CallText;
    };
    if (Text.isEmpty()) {
        const uint16_t Record = RaceScreen ? ResultsCall::GetRecordClass(nullptr, -1, 0, 0, false, false)
                                           : ResultsCall::GetRecordClass(&Race, 0, 0, 0, false, false);
        if (Record != 0 && DriverCommentsHolds(Laps, Time, TrackRecordLaps->GetValue(Record), TrackRecordTimes->GetValue(Record)))
            Mark(P.PrintResultsTR, P.PrintResultsTextTR, P.CallResultsTR, SpeechItemText(P.WavRaceResultsTR));
    }
    if (Text.isEmpty() && Race.RndNo > 1) {
        const uint16_t Ftd = ResultsCall::GetFtdCls(&Race, 0, 0, false);
        if (Ftd != 0 && DriverCommentsHolds(Laps, Time, FtdLaps->GetValue(Ftd), FtdTimes->GetValue(Ftd)))
            Mark(P.PrintResultsFTD, P.PrintResultsTextFTD, P.CallResultsFTD, SpeechItemText(P.WavRaceResultsFTD));
    }
    const int Row = ResultsCall::GetClass(Race.Name, Race.Group);
    if (Text.isEmpty() && Row != 0 && Race.RndNo > 1 && RaceEntries->PbLaps.GetValue(Row, Car) > 0
        && DriverCommentsHolds(Laps, Time, RaceEntries->PbLaps.GetValue(Row, Car), RaceEntries->PbTime.GetValue(Row, Car)))
        Mark(P.PrintResultsPB, P.PrintResultsTextPB, P.CallResultsPB, SpeechItemText(P.WavRaceResultsPB));
    if (Text.isEmpty() && Row != 0 && Race.RndNo > 1 && RaceEntries->PbdTime.GetValue(Row, Car) > 0
        && DriverCommentsHolds(Laps, Time, RaceEntries->PbdLaps.GetValue(Row, Car), RaceEntries->PbdTime.GetValue(Row, Car)))
        Mark(P.PrintResultsPBD, P.PrintResultsTextPBD, P.CallResultsPBD,
             SpeechItemText(RaceRunningState == RUNNING_RACE ? P.WavRaceResultsImproving : P.WavRaceResultsPBD));
    if (Text.isEmpty() && CheckDNF && Row != 0 && Race.DurnMth == DriverCommentsTimedRace && !IsQualifyingResult(Race)
        && Cars.FinalTime.GetValue(Car) < int64_t(Race.Rtime) * MillisecondsPerMinute)
        Mark(P.PrintResultsDNF, P.PrintResultsTextDNF, P.CallResultsDNF, SpeechItemText(P.WavRaceResultsDNF));
    if (!Text.isEmpty())
        Text.prepend(QLatin1Char(' '));
    LogText(DriverCommentsLogName, DriverCommentsLogName + QLatin1Char(',') + Text);
    return Text;
}
