/*
 * Brings the race grid up to date after a crossing and decides how its cells look. A refresh works
 * out estimates and positions, tables each position's laps and time, moves the two text rows of
 * cars that changed place, and then rewrites cells, gaps and lapping notes car by car before
 * results and extra monitors take their copy. That order matters, because each step reads what the
 * one before it stored in Drivers[0] of CurrentRunRace, in RaceArrays or in RaceRun. The remaining
 * routines read the same state to word spoken gaps, choose colours and fonts, start or disqualify
 * cars that have not started, show the records line and work out sizes for the screen.
 */
#include "race/RaceGridRefresh.h"
#include "kit/tvColours.h"

#include "decoder/TransponderMatching.h"
#include "kit/tvDateTime.h"
#include "kit/tvLog.h"
#include "kit/tvSpeech.h"
#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RaceCodes.h"
#include "model/RunRaceTables.h"
#include "platform/SpeechMarkup.h"
#include "progression/DriverRaceRows.h"
#include "progression/FinishingPositions.h"
#include "progression/LapTimesAndCalls.h"
#include "progression/RaceTexts.h"
#include "progression/RecordLookups.h"
#include "race/CurrentStandings.h"
#include "race/LiveOutputs.h"
#include "race/PracticeGrids.h"
#include "race/RaceStartCalls.h"
#include "race/RaceState.h"
#include "race/RaceView.h"
#include "results/DriverComments.h"
#include "results/TrackRecords.h"

#include <QFontMetrics>
#include <QtGlobal>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <limits>
#include <vector>

namespace {

const QString RefreshName = QStringLiteral("RunRaceRefreshScreen");
constexpr int MaximumSuspectMarks = 5;
// Written into CarWithDriver by CheckForceStartedCars and tested in RefreshCarCells, which then
// shows the disqualification in place of laps and time.
constexpr char16_t CarDisqualified = u'D';
const QString FinishedText = QStringLiteral("Finished");
// Also serves as a mark: the refresh compares the note cell with this text to know that it must
// not blank it.
const QString ForceStartedText = QStringLiteral("force started");
const QString DisqualifiedText = QStringLiteral("Disqualified");
const QString MrsExceededText = QStringLiteral("(MRS exceeded)");
// The refresh recognises a lapping note by this ending, both to keep it and to clear it later, so
// a note must end with exactly this text.
const QString BehindText = QStringLiteral(" behind!");

int CarsOnGrid()
{
    // With no view the count is 0, so loops over the cars do nothing. Otherwise row 0 is the
    // heading and each car has two rows: 21 grid rows hold 10 cars, cut to the length of the
    // driver arrays if that is shorter.
    if (RaceView() == nullptr)
        return 0;
    return std::min((RaceView()->RaceCells().RowCount() - 1) / 2, CurrentRunRace->Drivers[0]->Name.GetLength());
}

// A car without a position is drawn at its own number, and a negative position counts by its size.
// Place 7 owns grid rows 13 and 14, that is 2 * Place - 1 and 2 * Place.
int RowOfPlace(int Position, int Car) { return Position == 0 ? Car : std::abs(Position); }

QString RaceGridRefreshSecondsText(int64_t Milliseconds) { return QString::number(Milliseconds / 1000.0, 'f', 3).rightJustified(5); }

// The estimated laps and time of every car at the end of the horizon.
void MakeEstimates(const TPreferences& P, bool Practice)
{
    TResizeRunRace& Race = *CurrentRunRace;
    TResizeRunRaceDriver& D = *Race.Drivers[0];
    const int Cars = CarsOnGrid();
    for (int Car = 1; Car <= Cars; ++Car) {
        D.EstimateLaps.SetValue(Car, -1);
        D.EstimateTime.SetValue(Car, 999999);
    }
    // Everything here is in milliseconds: the practice horizon and the refuel interval are set in
    // minutes, the refuel delay in seconds. Practice has no refuel stops.
    const int64_t Horizon = Practice ? int64_t(P.PracticeEstimateTime) * 60000 : int64_t(CurrentRaceTime);
    const int Row = OverallRaces->RacePointer.GetValue(OverallRaceNumber);
    const int64_t RefuelEvery = Practice ? 0 : int64_t(RaceData->RefuelFreq.GetValue(Row)) * 60000;
    const int64_t RefuelDelay = Practice ? 0 : int64_t(RaceData->RefuelDelay.GetValue(Row)) * 1000;
    for (int Car = 1; Car <= Cars; ++Car) {
        // Zero laps stands for no estimate, since RefreshCarCells shows one only above zero. A car
        // that leaves the loop early without setting its laps therefore shows none.
        D.EstimateLaps.SetValue(Car, 0);
        const int Laps = D.LapsDone.GetValue(Car);
        const int AllLaps = Laps + D.ManualLaps.GetValue(Car);
        const int64_t Last = D.RaceTimes.GetValue(Car, std::max(Laps, 0));
        int Base = RaceRun.LapsStart + 1;
        // In a practice longer than the horizon the average is taken over recent laps alone. With
        // a horizon of 300000 and a last crossing at 720000, Base becomes the latest lap that was
        // completed before 420000.
        if (Practice && Last > Horizon) {
            for (int k = Laps; k >= 2; --k)
                if (Last - D.RaceTimes.GetValue(Car, k) > Horizon) {
                    Base = k;
                    break;
                }
        }
        // This runs before the refresh calls GetPos, so the row is that of the position held until
        // now. MoveCarRows takes the text along if the car then changes place, as column 11 is not
        // among those it blanks.
        if (D.CarWithDriver.GetValue(Car) == QChar(CAR_BLACK_FLAGGED) && RaceView() != nullptr)
            RaceView()->RaceCells().SetCells(11, 2 * RowOfPlace(D.RacePosition.GetValue(Car), Car),
                                              P.PrintResultsTextBlackFlag);
        // At least one lap beyond Base is needed, with manual laps counted and without; this also
        // keeps the divisor of the average above zero.
        if (!(Laps > Base && AllLaps > Base && Last > 0))
            continue;
        // Now is the race clock set back by the seconds an estimate may stay on screen. With 20
        // seconds and a last crossing at 100000, the estimate gives way once the clock reaches
        // 120000. Cars with an IFMAR start are timed from their own start, so that start is taken
        // off before comparing.
        int64_t Now = Race.RaceElap - int64_t(P.EstimateOnScreen) * 1000;
        if (IsIfmarStart(Race.StMth))
            Now -= D.StartTcar.GetValue(Car);
        if (P.EstimateOnScreen != 0 && Now >= Last) {
            D.EstimateLaps.SetValue(Car, Laps);
            D.EstimateTime.SetValue(Car, D.FinalTime.GetValue(Car));
            // An old position of 0 makes the refresh treat a placed car as moved, so a car still
            // running gets its cells rewritten although it did not cross.
            D.OldPositions.SetValue(Car, 0);
            continue;
        }
        if (Race.DurnMth != 1) {
            D.EstimateTime.SetValue(Car, 0);
            continue;
        }
        // Stops are counted back from the horizon, one for each interval mark not earlier than the
        // last crossing. With a horizon of 1800000, an interval of 600000 and a last crossing at
        // 500000, the marks at 1200000 and 600000 count, giving two stops.
        int Stops = 0;
        if (RefuelEvery > 0)
            for (int k = 1; Horizon - k * RefuelEvery >= Last; ++k)
                ++Stops;
        const int64_t AtBase = D.RaceTimes.GetValue(Car, Base);
        const double Average = double(Last - AtBase) / double(AllLaps - Base);
        // No estimate from a lap average or a remaining run that is not positive.
        if (Average <= 0)
            continue;
        const double Remaining = double(Horizon - Stops * RefuelDelay - AtBase) / Average;
        if (Remaining <= 0)
            continue;
        // The lap under way at the horizon is counted as completed. With Base 1 at 20000, a
        // horizon of 300000, an average of 30000 and no stops, Remaining is 9.33, so the estimate
        // is 11 laps in 320000. Dividing the full span by Remaining, not using Average, spreads
        // the time of the stops over the laps.
        const int64_t Whole = int64_t(std::trunc(Remaining));
        D.EstimateLaps.SetValue(Car, Base + Whole + 1);
        D.EstimateTime.SetValue(Car, std::llround(double(Horizon - AtBase) / Remaining * double(Whole + 1) + double(AtBase)));
    }
}

// The gap text against the car at Ahead, and the gap in ms (MaxInt a lap or more behind). The
// gap as a call would say it is kept in Spoken, put into words only when a call asks.
QString GapText(int Laps, int64_t Time, int AheadLaps, int64_t AheadTime, int32_t& Gap, TSpokenGap& Spoken)
{
    // On equal laps, 125400 against 123000 gives " 2.400"; one lap down and 500 ms later gives "
    // 1/0.500". The leading blank takes the place of a minus sign.
    const int64_t h = Time - AheadTime;
    QString Text = h >= 0 ? QStringLiteral(" ") : QString();
    Gap = int32_t(std::clamp<int64_t>(h, INT_MIN, INT_MAX));
    // The last value marks the slot as due, so SpokenGapText words it afresh at the next call and
    // drops the text it had kept.
    Spoken = {AheadLaps - Laps, h, true};
    if (Laps != AheadLaps) {
        // INT_MAX is the mark for "not on the same lap". RefreshGaps tests for it to decide which
        // gap to keep for comparison.
        Gap = INT_MAX;
        Text += QString::number(AheadLaps - Laps) + QStringLiteral("/");
        // A lapped car's last crossing may come before that of the car ahead: its gap is the
        // laps alone, never a time below nothing (spoken as the laps alone too).
        if (h < 0)
            return Text;
    }
    // A time gap of 999999 ms or more is left out, leaving the laps or just the blank.
    if (h < 999999)
        Text += RaceGridRefreshSecondsText(h);
    return Text;
}

// The slot of Position in a list of spoken gaps, made when new.
TSpokenGap& SpokenGapAt(QList<TSpokenGap>& Gaps, int Position)
{
    // Slots are indexed by position from 1, so the list is one longer than the highest position
    // seen. The reference holds until the list grows again.
    if (Gaps.size() <= Position)
        Gaps.resize(Position + 1);
    return Gaps[Position];
}

// The car's estimate beats its driver's best of the day: more laps, or the same laps sooner.
bool BeatsPersonalBestOfDay(int Car)
{
    // Best laps of 0 mean there is no best to beat, and the answer is false. Against a best of 20
    // laps in 305000, an estimate of 20 laps in 304500 beats it, and so does 21 laps in whatever
    // time.
    const TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
    const int Row = OverallRaces->RacePointer.GetValue(OverallRaceNumber);
    const int64_t BestLaps = RaceEntries->PbdLaps.GetValue(Row, Car);
    const int64_t BestTime = RaceEntries->PbdTime.GetValue(Row, Car);
    const int64_t Laps = D.EstimateLaps.GetValue(Car);
    return BestLaps > 0 && (BestLaps < Laps || (BestLaps == Laps && BestTime > D.EstimateTime.GetValue(Car)));
}

// Redraw is false for the refreshed car and a running car that moved: a suspect last lap is
// counted as their cells are written. A finished car drawn again at a new place counts none.
void RefreshCarCells(const TPreferences& P, int Car, int Position, int Place, bool Practice, int Refreshed, bool Redraw)
{
    TResizeRunRace& Race = *CurrentRunRace;
    TResizeRunRaceDriver& D = *Race.Drivers[0];
    TtvTextCells& Grid = RaceView()->RaceCells();
    const int Upper = 2 * Place - 1;
    const int Lower = 2 * Place;
    const int Laps = D.LapsDone.GetValue(Car);
    const int LapsStart = RaceRun.LapsStart;
    if (Practice)
        Grid.SetCells(4, Lower, PracticeClassOfCar(Car));
    if (D.CarWithDriver.GetValue(Car) == QChar(CarDisqualified)) {
        Grid.SetCells(6, Upper, DisqualifiedText);
        Grid.SetCells(6, Lower, MrsExceededText);
    } else {
        if (P.RaceShowTempVoltage && P.RaceInputMethod == QChar(INPUT_PURE_RC4_NETWORK))
            Grid.SetCells(10, Lower, TemperatureVoltageText(Car));
        if (Laps > LapsStart) {
            Grid.SetCells(5, Upper, QString::number(Laps + D.ManualLaps.GetValue(Car)));
            QString Time;
            FormatDuration(D.FinalTime.GetValue(Car), QChar(u'S'), Time);
            Grid.SetCells(6, Upper, Time);
        }
    }
    int32_t LastLap = 0;
    // A lap time is the difference of two crossings, so the car needs two beyond LapsStart. Until
    // then LastLap stays 0, which also holds back the estimate further down.
    if (Laps > LapsStart + 1) {
        LastLap = int32_t(D.RaceTimes.GetValue(Car, Laps) - D.RaceTimes.GetValue(Car, Laps - 1));
        QString Last = RaceLapText(LastLap);
        QString Best = RaceLapText(D.BestLap.GetValue(Car));
        if (P.SectorTiming) {
            // The split runs from the car's last passing of the line to its sector time for this
            // lap. Zero or less means there is no usable split, so it is neither shown nor allowed
            // to become the best sector.
            const int64_t Split = D.SectorTimes.GetValue(Car, Laps) - RaceArrays->LastLinePassingTime.GetValue(Car);
            if (Split > 0) {
                Last += QStringLiteral(" (") + RaceLapText(int32_t(Split)) + QStringLiteral(")");
                // The best sector is kept up here, as part of drawing. Skipping the draw for a
                // crossing would lose that split.
                if (Split < D.BestSector.GetValue(Car))
                    D.BestSector.SetValue(Car, Split);
                Best += QStringLiteral(" (") + RaceLapText(D.BestSector.GetValue(Car)) + QStringLiteral(")");
            }
        }
        const int32_t BestLap = D.BestLap.GetValue(Car);
        // NO_LAP_TIME means the car has no best lap yet, and with nothing to measure against, no
        // lap is suspect.
        if (!Redraw && BestLap < NO_LAP_TIME && IsSuspectLap(BestLap, LastLap))
            D.SuspectLaps.SetValue(Car, D.SuspectLaps.GetValue(Car) + 1);
        // Each manual lap given to the car cancels one suspect lap: three suspect laps and one
        // manual lap leave two stars. At most five stars are drawn.
        const int Excess = D.SuspectLaps.GetValue(Car) - D.ManualLaps.GetValue(Car);
        if (Excess > 0)
            Last += QString(std::min(Excess, MaximumSuspectMarks), QLatin1Char('*'));
        Grid.SetCells(7, Upper, Last);
        Grid.SetCells(7, Lower, Best);
    }
    if (!RaceRun.PracticeByClassDisplay && !Race.SuperPole && P.DisplayEstimate && LastLap > 0
        && Race.StMth != QChar(START_FASTEST_LAPS) && D.EstimateLaps.GetValue(Car) > 0) {
        Grid.SetCells(5, Lower, QString::number(D.EstimateLaps.GetValue(Car)));
        QString Time;
        FormatDuration(D.EstimateTime.GetValue(Car), QChar(u'C'), Time);
        Grid.SetCells(6, Lower, Time);
    }
    if (P.ShowDriverCommentsInRace)
        Grid.SetCells(11, Lower, GetDriverCommentString(Race, uint16_t(Car), true, true, false));
    // FtdIndex is set by ShowRecordsLine; while it is 0 the flag is left as it was.
    // RaceGridCellLook draws the driver's name in red when the flag is 1.
    if (RaceRun.FtdIndex != 0)
        D.Improving.SetValue(Car, int32_t(BeatsPersonalBestOfDay(Car) ? 1 : 0));
    // Comments are spoken just for the car being refreshed, not for others redrawn along with it.
    // The comment is stored even when it is not spoken, so the next crossing compares with the
    // latest one. It is escaped because the speech routine takes markup.
    if (Car == Refreshed && P.CallRaceComments) {
        const QString Comment = GetDriverCommentString(Race, uint16_t(Car), false, true, false);
        TRaceWorkingArrays& A = *RaceArrays;
        if (!Comment.isEmpty() && (!P.OnlyCallChangedComments || Comment != A.LastComments.GetValue(Car)))
            SpeakMarkup(EscapeSpeechText(Comment));
        A.LastComments.SetValue(Car, Comment);
    }
    if (!RaceRun.PracticeByClassDisplay && Position > 0) {
        // The number shown comes from RacePosition2, while the row follows RacePosition, so the
        // two may differ.
        const int Shown = D.RacePosition2.GetValue(Car);
        Grid.SetCells(0, Upper, QString::number(Shown) + OrdinalSuffix(Shown));
        Grid.SetCells(0, Lower, QString::number(D.LapsLed.GetValue(Car)));
    }
}

// Relies on PositionLaps and PositionTimes being filled for the current order, because it reads
// the entry of the position ahead and that of the leader. The leader has no gap, so its lower cell
// is blanked, and a car without a position is left alone.
void RefreshGaps(int Car, int Position, int Place, int Refreshed)
{
    TResizeRunRace& Race = *CurrentRunRace;
    TResizeRunRaceDriver& D = *Race.Drivers[0];
    TtvTextCells& Grid = RaceView()->RaceCells();
    TRaceWorkingArrays& A = *RaceArrays;
    const int Upper = 2 * Place - 1;
    const int Lower = 2 * Place;
    if (Position == 1) {
        Grid.SetCells(3, Lower, QString());
        return;
    }
    if (Position < 1)
        return;
    const int Laps = D.LapsDone.GetValue(Car) + D.ManualLaps.GetValue(Car);
    const int64_t Time = D.FinalTime.GetValue(Car);
    int32_t Gap = 0;
    const QString Ahead = GapText(Laps, Time, A.PositionLaps.GetValue(Position - 1), A.PositionTimes.GetValue(Position - 1),
                                  Gap, SpokenGapAt(A.AheadGaps, Position));
    // The close-racing colour compares the gap at this crossing with the gap at the car's last
    // one. The car ahead crosses first and leaves this car a lap behind until it crosses too:
    // the gap it had is kept as the one to compare with, not the lap behind.
    const int32_t Was = A.PositionGaps.GetValue(Position);
    // Say the gap was 1200. The car ahead crosses, this one falls a lap behind, and 1200 is kept
    // as the prior gap. When this car crosses 900 behind, the stored INT_MAX is passed over, so
    // 900 is compared with 1200 and the gap counts as shrinking.
    if (Car == Refreshed) {
        if (Was != INT_MAX)
            A.PriorPositionGaps.SetValue(Position, Was);
    } else if (Gap == INT_MAX && Was != INT_MAX) {
        A.PriorPositionGaps.SetValue(Position, Was);
    }
    A.PositionGaps.SetValue(Position, Gap);
    if (!Race.SuperPole)
        Grid.SetCells(8, Upper, Ahead);
    Grid.SetCells(3, Upper, QStringLiteral(" "));
    Grid.SetCells(3, Lower, QStringLiteral(" "));
    // The gap to the leader is needed only as text and for the spoken call; the number itself is
    // dropped.
    int32_t LeaderGap = 0;
    Grid.SetCells(8, Lower, GapText(Laps, Time, A.PositionLaps.GetValue(1), A.PositionTimes.GetValue(1), LeaderGap,
                                    SpokenGapAt(A.LeaderGaps, Position)));
}

// Rows change hands when cars change places. A car whose place is not the one its rows were
// last drawn at takes their texts along (its notes and marks are its own; its position and the
// gaps are the new place's, written for it), all taken before any is put down, as several cars
// may move at once; a car whose rows are nowhere starts from blank ones. Answers, by car,
// whether its rows moved.
std::vector<bool> MoveCarRows(int Cars)
{
    const TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
    TtvTextCells& Grid = RaceView()->RaceCells();
    TResizeInteger& Owners = RaceArrays->RaceGridPlaceCars;
    // Turns the place-to-car table round into car-to-place. 0 means the car's rows have not been
    // drawn, and car numbers outside the present grid are ignored.
    std::vector<int> DrawnAt(size_t(Cars) + 1, 0);
    for (int Place = 1; Place <= Owners.GetLength(); ++Place)
        if (const int Car = Owners.GetValue(Place); Car >= 1 && Car <= Cars)
            DrawnAt[size_t(Car)] = Place;
    struct TTakenRows {
        int Place;
        QStringList Upper;
        QStringList Lower;
    };
    std::vector<TTakenRows> Taken;
    std::vector<bool> Moved(size_t(Cars) + 1, false);
    for (int Car = 1; Car <= Cars; ++Car) {
        const int Place = RowOfPlace(D.RacePosition.GetValue(Car), Car);
        const int From = DrawnAt[size_t(Car)];
        if (From == Place)
            continue;
        Moved[size_t(Car)] = true;
        Taken.push_back({Place, From > 0 ? Grid.Rows(2 * From - 1) : QStringList(),
                         From > 0 ? Grid.Rows(2 * From) : QStringList()});
    }
    for (TTakenRows& Rows : Taken) {
        // Columns 0, 3 and 8 hold the position and the gaps, which belong to the place and not to
        // the car. The size test covers the empty lists of a car that had no rows.
        for (QStringList* Row : {&Rows.Upper, &Rows.Lower})
            for (const int Col : {0, 3, 8})
                if (Col < Row->size())
                    (*Row)[Col] = QString();
        Grid.SetRows(2 * Rows.Place - 1, Rows.Upper);
        Grid.SetRows(2 * Rows.Place, Rows.Lower);
    }
    // The table must match the rows just put down, or the next refresh would take a car's texts
    // from another car's rows.
    Owners.Clear();
    for (int Car = 1; Car <= Cars; ++Car)
        Owners.SetValue(RowOfPlace(D.RacePosition.GetValue(Car), Car), int32_t(Car));
    return Moved;
}

// The refreshed car closes on a car out of the top three: that car is being lapped.
void CheckLapping(const TPreferences& P, int Car, int Position)
{
    // Works on two crossings in a row: LastCarRegistered is the earlier car and Car the one now
    // refreshed. Car must hold one of the first three positions and have at least two laps beyond
    // LapsStart.
    TResizeRunRace& Race = *CurrentRunRace;
    TResizeRunRaceDriver& D = *Race.Drivers[0];
    const int Previous = RaceRun.LastCarRegistered;
    if (Previous <= 0 || Previous == Car || P.LappingGap == 0 || D.LapsDone.GetValue(Car) < RaceRun.LapsStart + 2
        || Position < 1 || Position > 3)
        return;
    const int PreviousPosition = D.RacePosition.GetValue(Previous);
    if (PreviousPosition >= 1 && PreviousPosition <= 3)
        return;
    // Final times of cars on their own clocks count from different moments. Adding the difference
    // of their starts puts both on the race clock: 60000 after a start at 5000 and 63000 after a
    // start at 1000 are 1000 ms apart, not 3000.
    int64_t Difference = D.FinalTime.GetValue(Car) - D.FinalTime.GetValue(Previous);
    if (StartsOwnClock(Race.StMth))
        Difference += D.StartTcar.GetValue(Car) - D.StartTcar.GetValue(Previous);
    if (Difference > int64_t(P.LappingGap) * 1000)
        return;
    // The time is noted even when no note is shown. RunRaceRefreshScreen uses it to take the note
    // away after LappingTime seconds.
    RaceArrays->LappedAt.SetValue(Previous, Race.RaceElap);
    if (Race.RaceElap <= CurrentRaceTime)
        RaceView()->RaceCells().SetCells(11, 2 * RowOfPlace(PreviousPosition, Previous) - 1,
                                          QString::number(Position) + OrdinalSuffix(Position) + BehindText);
    // From here on it is about the spoken call alone; the note on the grid has already been
    // written.
    if ((IsStaggeredHeat(Race) && P.NeverCallLappingUnderStagd) || !RaceRun.LappingCallPositions[Position])
        return;
    const QString BeingLapped = EscapeSpeechText(P.WavBeingLapped.SpeechText.GetValue(Position));
    QString Call;
    // "F" builds the call from the flag texts and "N" from the drivers; with another setting Call
    // stays empty and nothing is spoken.
    if (P.SoundCallLapping == QChar(u'F')) {
        Call = EscapeSpeechText(P.WavFlagID.SpeechText.GetValue(Car)) + QStringLiteral(", ") + BeingLapped
               + QStringLiteral(" ") + EscapeSpeechText(P.WavFlagID.SpeechText.GetValue(Previous));
    } else if (P.SoundCallLapping == QChar(u'N')) {
        // A phonetic spelling is preferred to the plain name when it is not blank, and ID1
        // replaces either when calls go by that number.
        QString Name = D.Phonetic.GetValue(Car).trimmed().isEmpty() ? D.Name.GetValue(Car) : D.Phonetic.GetValue(Car);
        if (P.CallDriversUsingID1)
            Name = QString::number(D.ID1.GetValue(Car));
        Call = EscapeSpeechText(Name) + QStringLiteral(", ") + BeingLapped + QStringLiteral(" ")
               + EscapeSpeechText(D.Name.GetValue(Previous));
    }
    if (!Call.isEmpty())
        SpeakMarkup(Call);
}

}  // namespace

// Tells whether a car's times count from its own start, so that StartTcar must be added before two
// cars are compared on the race clock. It differs from IsStaggeredStart by including the
// fastest-laps start.
bool StartsOwnClock(QChar Method)
{
    return Method == QChar(START_INDIVIDUAL_GRID) || Method == QChar(START_FASTEST_LAPS) || IsIfmarStart(Method);
}

bool IsStaggeredStart(QChar Method) { return Method == QChar(START_INDIVIDUAL_GRID) || IsIfmarStart(Method); }

bool IsIfmarStart(QChar Method) { return Method == QChar(START_IFMAR_CALLED) || Method == QChar(START_IFMAR_UNCALLED); }

// Rounds beyond NumberOfHeatRounds do not count as heats, even with an IFMAR start.
bool IsStaggeredHeat(const TResizeRunRace& Race) { return Race.RndNo <= NumberOfHeatRounds && IsIfmarStart(Race.StMth); }

// Reads RacePreferences and CurrentRunRace without a test, so both must be set before it is
// called.
QString RaceLapText(int32_t Time)
{
    QString Text;
    RunRaceDisplayLapTime(1, Time, RacePreferences->DistanceInput, Text, RacePreferences->SpeedDisplay,
                          CurrentRunRace->LapDist);
    return Text;
}

QString OrdinalSuffix(int Position)
{
    // The last two digits are looked at first, as 11, 12 and 13 take "th" in each hundred: 111th,
    // but 21st and 101st.
    const int Tens = Position % 100;
    if (Tens >= 11 && Tens <= 13)
        return QStringLiteral("th");
    switch (Position % 10) {
    case 1:
        return QStringLiteral("st");
    case 2:
        return QStringLiteral("nd");
    case 3:
        return QStringLiteral("rd");
    default:
        return QStringLiteral("th");
    }
}

// Car is the car that has just crossed. With 0 the grid is redrawn without counting a led lap,
// speaking a comment or checking for lapping. A repeated call for the same crossing is not
// harmless, since it can add another led lap and another suspect lap.
void RunRaceRefreshScreen(int Car)
{
    LogTextNumber(RefreshName, QStringLiteral("RunRaceRefreshScreen,"), Car);
    if (CurrentRunRace == nullptr || RacePreferences == nullptr || RaceArrays == nullptr || RaceView() == nullptr)
        return;
    const TPreferences& P = *RacePreferences;
    TResizeRunRace& Race = *CurrentRunRace;
    TResizeRunRaceDriver& D = *Race.Drivers[0];
    TRaceWorkingArrays& A = *RaceArrays;
    const bool Practice = IsPracticeSession(RaceSessionKind);
    const int LapsStart = RaceRun.LapsStart;

    if (P.DisplayEstimate && Race.StMth != QChar(START_FASTEST_LAPS) && (!Practice || P.PracticeEstimateTime != 0))
        MakeEstimates(P, Practice);

    if (Practice)
        GetPos(LapsStart, true, false, &Race, &D.PracticeClass, 0);
    else
        GetPos(LapsStart, true, IsIfmarStart(Race.StMth), &Race);
    // Must follow GetPos, so that the lap goes to the car leading after this crossing.
    if (!Practice && Car > 0 && D.RacePosition.GetValue(Car) == 1)
        D.LapsLed.SetValue(Car, D.LapsLed.GetValue(Car) + 1);

    const int Cars = CarsOnGrid();
    // The tables are completed before gaps are drawn, because the loop below goes by car number:
    // car 1 may be fifth and need the entry of the fourth-placed car, which has a higher number.
    if (!Practice)
        for (int c = 1; c <= Cars; ++c) {
            const int Position = D.RacePosition.GetValue(c);
            if (Position > 0) {
                A.PositionLaps.SetValue(Position, D.LapsDone.GetValue(c) + D.ManualLaps.GetValue(c));
                A.PositionTimes.SetValue(Position, D.FinalTime.GetValue(c));
            }
        }

    TtvTextCells& Grid = RaceView()->RaceCells();
    // Rows move before cells are written. The other way round, fresh texts would be carried off or
    // overwritten by the move.
    const std::vector<bool> RowsMoved = MoveCarRows(Cars);
    for (int c = 1; c <= Cars; ++c) {
        const int Position = D.RacePosition.GetValue(c);
        const int Place = RowOfPlace(Position, c);
        // Moved compares positions since the last refresh, or is forced by an old position of 0;
        // RowsMoved tells whether the drawn rows belong elsewhere. Either one calls for the fixed
        // driver cells to be drawn again.
        const bool Moved = Position != D.OldPositions.GetValue(c);
        if (Moved || RowsMoved[size_t(c)])
            DisplayDriverRaceRows(&Race, uint16_t(c), uint16_t(Place), false, false, P, Grid);
        // A finished car whose rows moved is drawn whole at its new place too.
        if (c == Car || (D.Finished.GetValue(c) == QChar(u' ') && Moved))
            RefreshCarCells(P, c, Position, Place, Practice, Car, false);
        else if (RowsMoved[size_t(c)])
            RefreshCarCells(P, c, Position, Place, Practice, Car, true);
        if (!Practice && Race.StMth != QChar(START_FASTEST_LAPS))
            RefreshGaps(c, Position, Place, Car);
        const bool Finished = D.Finished.GetValue(c) != QChar(u' ') && D.LapsDone.GetValue(c) > LapsStart;
        if (Finished) {
            // Writes the entry's own name over whatever column 4 showed during the race. The
            // "Finished" note also replaces a lapping or force-started note.
            Grid.SetCells(4, 2 * Place - 1, RaceEntries->Name.GetValue(OverallRaces->RacePointer.GetValue(OverallRaceNumber), c));
            Grid.SetCells(11, 2 * Place - 1, FinishedText);
        } else if (Grid.Cells(11, 2 * Place - 1) != ForceStartedText && !Grid.Cells(11, 2 * Place - 1).endsWith(BehindText)) {
            // Lapping and force-started notes survive this blanking. The first may have been
            // written earlier in this same loop, when the lapping car has the lower number.
            Grid.SetCells(11, 2 * Place - 1, QString());
        }
        D.OldPositions.SetValue(c, Position);
        // Comes after the note cells of this car are settled, and may write a note on the rows of
        // the previous car.
        if (c == Car)
            CheckLapping(P, c, Position);
        // The note is cleared only while race time is still running, and once it has stood longer
        // than LappingTime seconds. The ending is tested so that another note in the cell is left
        // alone.
        if (Race.RaceElap <= CurrentRaceTime && P.LappingGap != 0 && A.LappedAt.GetValue(c) > 0
            && Race.RaceElap - A.LappedAt.GetValue(c) > int64_t(P.LappingTime) * 1000
            && Grid.Cells(11, 2 * Place - 1).endsWith(BehindText))
            Grid.SetCells(11, 2 * Place - 1, QString());
        // Column 8 is free for the best run of laps here, as gaps are not drawn in practice.
        if (RaceSessionKind == QChar(SESSION_CONTROLLED_PRACTICE) && !RaceRun.PracticeByClassDisplay
            && D.LapsDone.GetValue(c) > LapsStart + 1)
            Grid.SetCells(8, 2 * Place - 1,
                          RaceLapText(P.PracticeBestLapsConsecutive ? D.BestLapsConsecutive.GetValue(c)
                                                                : D.BestLapsNonConsecutive.GetValue(c)));
    }
    if (!Practice)
        UpdateCurrentResults(false);
    // The monitors copy the finished grid, so this has to wait until the loop is done with the
    // cells.
    if (!Practice && P.MultipleMonitorsSimpleRace) {
        ShowSimpleMonitorRaceRows(SimpleMonitorRows(Grid, Cars));
    }
    if (P.MultipleMonitorsNormalRace)
        CopyRaceGridToNormalMonitor();
    LogExit(RefreshName);
}

QString SpokenGapText(int Position, bool ToLeader)
{
    // The words are made on the first call after a refresh and kept until GapText marks the slot
    // due again. One lap and 2400 ms gives "1 lap, " followed by the duration, while one lap and a
    // negative time gives just "1 lap". Without a due slot, the stored text is returned as it
    // stands.
    if (RaceArrays == nullptr || Position < 1)
        return QString();
    TRaceWorkingArrays& A = *RaceArrays;
    TResizeString& Texts = ToLeader ? A.LeaderGapTexts : A.GapTexts;
    QList<TSpokenGap>& Gaps = ToLeader ? A.LeaderGaps : A.AheadGaps;
    if (Position < Gaps.size() && Gaps[Position].Due) {
        TSpokenGap& Gap = Gaps[Position];
        QString Spoken;
        if (Gap.LapsBehind != 0 && Gap.Ms < 0) {
            Spoken = QString::number(Gap.LapsBehind) + QStringLiteral(" lap");
        } else {
            if (Gap.LapsBehind != 0)
                Spoken = QString::number(Gap.LapsBehind) + QStringLiteral(" lap, ");
            QString Duration;
            FormatDuration(Gap.Ms, QChar(u'U'), Duration);
            Spoken += Duration;
        }
        Texts.SetValue(Position, Spoken);
        Gap.Due = false;
    }
    return Texts.GetValue(Position);
}

QColor CloseRacingColour(int Position)
{
    if (RaceArrays == nullptr || RacePreferences == nullptr)
        return QColor();
    // CloseInRace1 is in seconds and CloseInRace2 in milliseconds. With 2 and 100, a gap of 1500
    // after 1800 is shrinking and one of 1500 after 1550 is level. Zero, negative and larger gaps
    // give an invalid colour, which the caller takes as no bar.
    const int64_t Gap = RaceArrays->PositionGaps.GetValue(Position);
    if (Gap <= 0 || Gap > int64_t(RacePreferences->CloseInRace1) * 1000)
        return QColor();
    const int64_t Prior = RaceArrays->PriorPositionGaps.GetValue(Position);
    if (std::llabs(Gap - Prior) > int64_t(RacePreferences->CloseInRace2))
        return Gap > Prior ? ProgramColour::GapGrowing : ProgramColour::GapShrinking;
    return ProgramColour::GapLevel;
}

QString TemperatureVoltageText(int Car)
{
    // A reading of 0 counts as not available and leaves its side of the slash blank; with both
    // missing the text is empty. Voltage is held in tenths, so 74 shows as 7.4.
    const TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
    const int Temperature = D.Temperature.GetValue(Car);
    const int Voltage = D.Voltage.GetValue(Car);
    QString Text;
    if (Temperature != 0)
        Text += QString::number(DecoderTemperature(*RacePreferences, Temperature));
    Text += QLatin1Char('/');
    if (Voltage != 0)
        Text += QString::number(Voltage / 10.0, 'f', 1).rightJustified(3);
    return Text == QStringLiteral("/") ? QString() : Text;
}

std::vector<int> StackedLapMarkerTops(const std::vector<int>& Wanted, int MarkerHeight, int StripHeight)
{
    // Indexes are sorted instead of the values, so the answer comes back in the caller's order;
    // markers wanting the same top keep their given order.
    std::vector<size_t> Order(Wanted.size());
    for (size_t i = 0; i < Order.size(); ++i)
        Order[i] = i;
    std::stable_sort(Order.begin(), Order.end(), [&Wanted](size_t A, size_t B) { return Wanted[A] < Wanted[B]; });
    std::vector<int> Tops(Wanted.size());
    // Down from the top, each below the one before; then up from the bottom, each above the one
    // after, so that the last stays in the strip while the markers fit in it.
    int Below = std::numeric_limits<int>::min() / 2;
    for (const size_t i : Order) {
        // With markers 10 high in a strip of 100, wanted tops 85 and 88 become 85 and 95 on the
        // way down, then 90 and 80 on the way up.
        Tops[i] = std::max(Wanted[i], Below);
        Below = Tops[i] + MarkerHeight;
    }
    int Above = StripHeight;
    for (auto It = Order.rbegin(); It != Order.rend(); ++It) {
        // When the markers do not all fit, the limit of 0 keeps them from leaving the top of the
        // strip, and they overlap there instead.
        Tops[*It] = std::max(0, std::min(Tops[*It], Above - MarkerHeight));
        Above = Tops[*It];
    }
    return Tops;
}

std::optional<TRaceGridSplit> RaceGridSplit(int GridNow, int Total, int Need, int Comments, int CommentsHeading,
                                            int PanelHint, int PanelLeast)
{
    // No value means the grid already has what it needs and the present split can stay.
    if (GridNow >= Need)
        return std::nullopt;
    TRaceGridSplit Split{GridNow, Comments};
    // With a total of 1000, a need of 600 and a panel hint of 450, the grid is 50 short. Comments
    // of 300 give up those 50, though not below their heading, and the grid is then asked to reach
    // 550. A heading of 0 leaves the comments as they are.
    const int Short = Need - (Total - PanelHint);
    if (Short > 0 && CommentsHeading > 0)
        Split.Comments = std::max(CommentsHeading, Comments - Short);
    const int Given = Comments - Split.Comments;
    // The panel keeps at least PanelLeast unless the grid already reaches into it, as the grid is
    // not made smaller here.
    Split.Grid = std::max(GridNow, std::min(Need - Given, Total - PanelLeast));
    return Split;
}

int64_t RaceElapsedNow()
{
    // A rolling start's clock was restarted at its first crossing: no offset to take off here.
    return int64_t(TimeStampDiff(RaceStartTime, TimeStampNow())) + RaceRun.RaceElapOffset;
}

void CheckForceStartedCars()
{
    if (RacePreferences == nullptr || CurrentRunRace == nullptr)
        return;
    const TPreferences& P = *RacePreferences;
    TResizeRunRace& Race = *CurrentRunRace;
    TResizeRunRaceDriver& D = *Race.Drivers[0];
    // The race clock is brought up to date before the start method is looked at, so a call does
    // this for the other kinds of start too.
    Race.RaceElap = RaceElapsedNow();
    if (!IsIfmarStart(Race.StMth) || P.StaggeredMaxRelStartNo == 0)
        return;
    const int Cars = CarsOnGrid();
    bool Due = false;
    // With "T" the limit is in seconds of race time. Otherwise it is a number of laps, reached as
    // soon as one car still racing has done that many. A limit of 0 has already switched the whole
    // check off.
    if (P.StaggeredMaxRelStartMethod == QChar(u'T')) {
        Due = Race.RaceElap / 1000 >= int64_t(P.StaggeredMaxRelStartNo);
    } else {
        for (int c = 1; c <= Cars; ++c)
            if (D.CarWithDriver.GetValue(c) == QChar(CAR_RACED) && D.Finished.GetValue(c) == QChar(u' ')
                && D.LapsDone.GetValue(c) >= int(P.StaggeredMaxRelStartNo))
                Due = true;
    }
    if (!Due)
        return;
    for (int c = 1; c <= Cars; ++c) {
        // Picks the cars still without a start time. Both outcomes below take a car out of this
        // test, one by changing its state and the other by giving it a start, so it is not dealt
        // with again.
        if (D.CarWithDriver.GetValue(c) != QChar(CAR_RACED) || D.Finished.GetValue(c) != QChar(u' ')
            || D.StartTcar.GetValue(c) != START_NOT_SET)
            continue;
        const int Place = RowOfPlace(D.RacePosition.GetValue(c), c);
        if (P.StaggeredMaxRelStartEffect == QChar(u'D')) {
            D.CarWithDriver.SetValue(c, QChar(CarDisqualified));
        } else {
            // The car's own clock starts at this moment, so its final time and its time at lap 0
            // are set to zero.
            D.StartTcar.SetValue(c, int32_t(Race.RaceElap));
            D.FinalTime.SetValue(c, 0);
            D.RaceTimes.SetValue(c, 0, 0);
            D.ForceStarted.SetValue(c, true);
            if (RaceView() != nullptr)
                RaceView()->RaceCells().SetCells(11, 2 * Place - 1, ForceStartedText);
        }
        // Forces the driver's cells to be redrawn as well for a placed car. The note written above
        // survives the refresh, which carries it along if the row moves.
        D.OldPositions.SetValue(c, 0);
        RunRaceRefreshScreen(c);
    }
}

void ShowRecordsLine()
{
    if (CurrentRunRace == nullptr || RacePreferences == nullptr || RaceView() == nullptr)
        return;
    TResizeRunRace& Race = *CurrentRunRace;
    QString Records = QStringLiteral("Records: not in use");
    if (TrackRecordsLoaded) {
        Records = QStringLiteral("Records: ") + RaceRun.RaceClassName + QLatin1Char(' ') + QString::number(Race.Rtime)
                  + QStringLiteral("mins");
        // Layouts are letters from 'A' for the first.
        if (Race.Layout >= QChar(u'A'))
            Records += QLatin1Char(' ') + RacePreferences->TrackLayout.GetValue(Race.Layout.unicode() - 'A' + 1);
        // This ending stands unless a record class is found, in which case the whole text is
        // replaced.
        Records += QStringLiteral(" not found");
        const uint16_t Record = GetRecordClass(&Race, 0, 0, 0, false, false);
        if (Record != 0)
            Records = QStringLiteral("Records: ") + TrackRecordHolders->GetValue(Record) + QLatin1Char(' ')
                      + LapsInTimeText(TrackRecordLaps->GetValue(Record), TrackRecordTimes->GetValue(Record));
    }
    RaceView()->SetStatusPanel(0, Records);
    const uint16_t Ftd = GetFtdCls(&Race, 0, 0, false);
    // More than display: RefreshCarCells compares estimates with the best of the day only when
    // this index is not 0.
    RaceRun.FtdIndex = Ftd;
    RaceView()->SetStatusPanel(1, Ftd == 0 ? QStringLiteral("FTD: not in use")
                                            : QStringLiteral("FTD: ") + FtdDriverNames->GetValue(Ftd) + QLatin1Char(' ')
                                                  + LapsInTimeText(FtdLaps->GetValue(Ftd), FtdTimes->GetValue(Ftd)));
}

QString LapsInTimeText(int64_t Laps, int64_t Time)
{
    QString Duration;
    FormatDuration(Time, QChar(u'S'), Duration);
    return QString::number(Laps) + QLatin1Char('/') + Duration;
}

namespace {

// The car at Position, 0 when none holds it.
int CarAtPosition(int Position)
{
    const TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
    // The sign of a position is ignored, as in RowOfPlace. A car without a position is not found,
    // even though its rows are drawn at its own number.
    for (int Car = 1; Car <= D.RacePosition.GetLength(); ++Car)
        if (std::abs(D.RacePosition.GetValue(Car)) == Position)
            return Car;
    return 0;
}

} // namespace

TRaceCellLook RaceGridCellLook(int Row, int Col, const TtvStringGrid& Grid, bool Simple, const QPalette& Style,
                               double BaseSize)
{
    // Later rules override earlier ones for the same cell, so their order decides which colour
    // wins. The heading row, and a grid without a race or settings, get the plain look.
    TRaceCellLook Look;
    Look.Font = Style.color(QPalette::Text);
    Look.Brush = Style.color(QPalette::Base);
    Look.Size = BaseSize;
    if (Row == 0 || CurrentRunRace == nullptr || RacePreferences == nullptr)
        return Look;
    const TPreferences& P = *RacePreferences;
    if (Simple)
        Look.Size = BaseSize * P.MultipleMonitorsSimpleFont / 100.0;
    else if (P.RaceLargerFontSize != 100)
        Look.Size = BaseSize * P.RaceLargerFontSize / 100.0;
    // On the operator's grid rows 5 and 6 both belong to position 3; the simple screen has one row
    // for each position, treated as an upper row.
    const int Position = Simple ? Row : (Row + 1) / 2;
    const bool Upper = Simple || Row % 2 == 1;
    if (Grid.ShadeEvenSecondRows() && (Simple ? Row % 2 == 0 : Position % 2 == 1))
        Look.Brush = ProgramColour::ShadedRow;
    // Each size change is counted from this value, so a second change replaces the first and they
    // do not add up. The result does not go below 1.
    const double Base = Look.Size;
    // Size changes are for the operator's grids; the simple screen is large already.
    auto Grow = [&Look, Base, Simple](double Points) {
        if (!Simple)
            Look.Size = std::max(1.0, Base + Points);
    };
    const int Car = CarAtPosition(Position);
    const TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
    const QColor Red = ProgramColour::AlertText;
    const bool RaceLayoutPractice =
        RaceSessionKind == QChar(SESSION_CONTROLLED_PRACTICE) && !RaceRun.PracticeByClassDisplay;
    if (Col == 0 && Upper) {
        Look.Font = Red;
        Grow(3);
    }
    if (Col == 2) {
        Look.Font = Red;
        Grow(4);
        if (Car != 0 && D.CarWithDriver.GetValue(Car) == QChar(u'T'))
            Look.Brush = QColor(Qt::white);
    }
    // The lower row's transponder (an empty slot's club number "(0)" too) is drawn at the grid's
    // own size: made smaller and condensed, its strokes thinned to a blur that hardly read.
    if (Col == 3 && P.CloseInRace1 != 0 && RaceArrays != nullptr) {
        // The upper row shows the gap to the car ahead and the lower row the gap of the car
        // behind, so one colour spans the two neighbouring rows of a close pair.
        const QColor Bar = CloseRacingColour(Upper ? Position : Position + 1);
        if (Bar.isValid())
            Look.Brush = Bar;
    }
    if (Col == 4 && Upper && Car != 0 && D.Improving.GetValue(Car) == 1)
        Look.Font = Red;
    if (Col == 4 && !Upper && Car != 0
        && (D.Finished.GetValue(Car) == QChar(u'N') || D.Finished.GetValue(Car) == QChar(u'I'))) {
        Look.Font = Style.color(QPalette::HighlightedText);
        Look.Brush = Style.color(QPalette::Highlight);
    }
    if (Col == 4 && !Upper && IsPracticeSession(RaceSessionKind) && !Grid.Cells(Col, Row).isEmpty()
        && Grid.Cells(Col, Row + 1) != NoMatchingPracticeClass)
        Look.Font = Red;
    if ((Col == 5 || Col == 6) && Upper && !RaceLayoutPractice) {
        Look.Font = Red;
        Grow(4);
    }
    if ((Col == 5 || Col == 6) && !Upper)
        Grow(2);
    if (Col == 8 && (Upper || RaceLayoutPractice)) {
        Look.Font = Red;
        if (RaceLayoutPractice)
            Grow(4);
    }
    if ((Col == 3 || Col == 11) && Upper && Car != 0 && D.Finished.GetValue(Car) != QChar(u' ')
        && D.LapsDone.GetValue(Car) > RaceRun.LapsStart)
        Look.Font = Red;
    // Stands last so that a paused race greys the text whatever the rules above chose; the
    // backgrounds stay.
    if (IsRacePaused())
        Look.Font = Style.color(QPalette::Disabled, QPalette::Text);
    return Look;
}

QStringList SimpleMonitorRow(const TtvTextCells& Grid, int Position)
{
    const int Upper = 2 * Position - 1;
    const int Lower = 2 * Position;
    // Folds a car's two rows into one. Columns not filled below, 1 and 10 among them, stay empty.
    QStringList Row(RaceGridColumnCount);
    for (int Col : {0, 2, 3, 4, 5, 6})
        Row[Col] = Grid.Cells(Col, Upper);
    // Cuts the sector split off the last lap, so "12.345 (5.678)" leaves "12.345 ". Stars written
    // after a split go with it, while those on a lap without one remain.
    Row[7] = Grid.Cells(7, Upper).section(QLatin1Char('('), 0, 0);
    Row[8] = Grid.Cells(7, Lower);
    Row[9] = Grid.Cells(8, Lower);
    Row[11] = Grid.Cells(11, Upper);
    return Row;
}

QList<QStringList> SimpleMonitorRows(const TtvTextCells& Grid, int Cars)
{
    QList<QStringList> Rows;
    for (int Position = 1; Position <= Cars; ++Position)
        Rows.append(SimpleMonitorRow(Grid, Position));
    return Rows;
}

namespace {

// Pixels above and below a heading's lines.
constexpr int HeadingTextMargin = 2;
// The smallest font size the remaining time is tried at.
constexpr int RemainingTimeFirstSize = 9;
// Beyond this a panel is taller than any font is drawn.
constexpr int RemainingTimeLastSize = 2000;

} // namespace

TRaceGridRowHeights RaceGridRowHeights(int DefaultRowHeight, int LargerFontSize, int LineSpacing, int HeadingLines)
{
    TRaceGridRowHeights Heights;
    // The heading has room for at least two default rows. With a default of 20 and three lines of
    // 15, the text needs 49 and wins over 40; a font setting of 150 makes the other rows 30.
    Heights.Heading = std::max(2 * DefaultRowHeight, HeadingLines * LineSpacing + 2 * HeadingTextMargin);
    Heights.Row = int(std::lround(DefaultRowHeight * LargerFontSize / 100.0));
    return Heights;
}

int HeadingLineCount(const QStringList& Headings)
{
    // Starts at two, so shorter headings do not shrink the heading row.
    int Lines = 2;
    for (const QString& Heading : Headings)
        Lines = std::max(Lines, int(Heading.count(QLatin1Char('\n'))) + 1);
    return Lines;
}

void SetRaceGridRowHeights()
{
    if (TRaceView* View = RaceView(); View != nullptr && RacePreferences != nullptr)
        View->SetRaceGridRowHeights();
}

int RemainingTimeFontSize(const QSize& Panel, const std::function<QSize(int Size)>& TextSize)
{
    const auto Fits = [&](int Size) {
        const QSize Text = TextSize(Size);
        return Text.height() <= Panel.height() && Text.width() <= Panel.width();
    };
    // The first size is returned even if it does not fit. From there the size grows until the next
    // one would be too high or too wide, and the upper limit ends the search for a text that fits
    // at each size, such as one measured as empty.
    int Size = RemainingTimeFirstSize;
    while (Size < RemainingTimeLastSize && Fits(Size + 1))
        ++Size;
    return Size;
}
