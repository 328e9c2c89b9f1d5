/*
 * Finds cars of one race whose radio frequencies are the same or too close together. CheckIfClash
 * wraps the cars of a race row or of the race screen in a TSlots, so that LastClash can compare
 * them pair by pair in the same way, with ClashRule judging each pair. Only a check of all rows
 * reports clashes to the user, and it clears NextRaceClashFree when the next race to run is among
 * them.
 */
#include "results/FrequencyClash.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "results/ResultsServices.h"

#include <cmath>
#include <functional>

bool NextRaceClashFree = true;

namespace {

const QString FrequencyClashLogName = QStringLiteral("CheckIfClash");
// Frequency numbers closer than the allowed difference by less than this still clash.
constexpr double DifferenceMargin = 0.0001;
// Leaves the low 16 bits for the slot: row 3, slot 5 gives 196613, and dividing by 65536 gives
// back 3 with remainder 5.
constexpr int RowShift = 65536;

// A driver whose radio band's top byte is negative (an open 2.4 GHz radio) never clashes.
bool ClashesAtAll(int32_t Band) { return int8_t(uint32_t(Band) >> 24) >= 0; }

// A band other than 0 has its frequency worked out from the band values; band 0 takes the text
// from the stored list at position FreqUsed. A position below 1 is corrected to 1 in RaceEntries
// itself, so this lookup can change the table.
QString EntryFrequency(int Row, int Slot)
{
    const int32_t Band = RaceEntries->FreqBand1.GetValue(Row, Slot);
    if (Band != 0)
        return ResultsCall::GetDriverTurnDialFrequency(Band, RaceEntries->FreqBand2.GetValue(Row, Slot),
                                                       RaceEntries->FreqUsed.GetValue(Row, Slot), 0);
    if (RaceEntries->FreqUsed.GetValue(Row, Slot) < 1)
        RaceEntries->FreqUsed.SetValue(Row, Slot, 1);
    return RaceEntries->Frequencies.GetValue(Row, Slot, RaceEntries->FreqUsed.GetValue(Row, Slot));
}

// Holds lookups instead of values because race rows are addressed by row and slot, the race screen
// by slot alone. Slots count from 1.
struct TSlots {
    std::function<QString(int Slot)> Name;
    std::function<int32_t(int Slot)> Band;
    std::function<QString(int Slot)> Frequency;
};

// The rule (1 to 3) by which texts A and B clash; 0 when they do not.
int ClashRule(const QString& A, const QString& B)
{
    // Tested before the empty case, so two empty texts give rule 1, not rule 2.
    if (A.trimmed().toUpper() == B.trimmed().toUpper())
        return 1;
    if (A.isEmpty())
        return 2;
    const double First = ResultsCall::FrequencyToNumber(A);
    const double Second = ResultsCall::FrequencyToNumber(B);
    // The margin is taken off the allowed difference: with 10 allowed, a gap of 9.9998 clashes and
    // one of 9.99995 does not. Both numbers must be above 0 to be compared.
    if (First > 0 && Second > 0 && std::abs(First - Second) < LivePreferences->FrequencyAllowedDiff - DifferenceMargin)
        return 3;
    return 0;
}

// The earlier slot of the last clashing pair of a race's slots (0 none); each clashing slot is
// handed to Mark.
int LastClash(const TSlots& Slots, const std::function<void(int Slot)>& Mark)
{
    const int Cars = LivePreferences->MaximumCarsInRace;
    int Result = 0;
    // Stops one short of the last car, since b starts after a and each pair is compared once.
    for (int a = 1; a < Cars; ++a) {
        if (Slots.Name(a).trimmed().isEmpty() || !ClashesAtAll(Slots.Band(a)))
            continue;
        const QString TextA = Slots.Frequency(a);
        for (int b = a + 1; b <= Cars; ++b) {
            if (Slots.Name(b).trimmed().isEmpty() || !ClashesAtAll(Slots.Band(b)))
                continue;
            const int Rule = ClashRule(TextA, Slots.Frequency(b));
            if (Rule == 0)
                continue;
            LogText(FrequencyClashLogName, QStringLiteral("clash (%1):%2,%3").arg(Rule).arg(a).arg(b));
            // Overwritten by each later pair: with clashes 2/5 and 4/6 the result is 4.
            Result = a;
            Mark(a);
            Mark(b);
            if (Rule == 2)
                break;  // an empty text clashes with everyone: one report is enough
        }
    }
    return Result;
}

// The running-order round of Row's next race, for the group's display name.
int NextRoundOf(int Row)
{
    // Searches from the current place in the running order; the lower bound of 1 covers an
    // OverallRaceNumber of 0. A row with no place from there on gets round 1.
    for (int n = std::max<int>(OverallRaceNumber, 1); n <= OverallRaces->RacePointer.GetLength(); ++n)
        if (OverallRaces->RacePointer.GetValue(n) == Row)
            return OverallRaces->RoundNo.GetValue(n);
    return 1;
}

}  // namespace

int32_t CheckIfClash(int Start, TResizeBoolean* Marks)
{
    RecordBoundaryCall(FrequencyClashLogName, Start);
    LogTextNumber(FrequencyClashLogName, QStringLiteral("CheckIfClash,"), Start);
    // With frequencies not in use the flag must read true, or an earlier clash would still count
    // against the next race.
    if (!LivePreferences->OptionsFrequencies) {
        NextRaceClashFree = true;
        return 0;
    }
    const int Rows = RaceData->Name.GetLength();
    // Leaves before Marks and the flag are touched, so both keep their earlier state.
    if (Start > Rows)
        return 0;
    if (Marks)
        Marks->Clear();
    NextRaceClashFree = true;

    // The race screen has no race row, so the bare slot is returned. Marks, if given, has been
    // cleared but gets no marks here.
    if (Start < 0) {
        const TResizeRunRaceDriver& Cars = *CurrentRunRace->Drivers[0];
        const TSlots Slots{[&](int s) { return Cars.Name.GetValue(s); }, [&](int s) { return Cars.FreqBand1.GetValue(s); },
                           [&](int s) { return Cars.Frequencies.GetValue(s, 1); }};
        return LastClash(Slots, [](int) {});
    }
    int32_t Result = 0;
    // Runs once for a positive Start and over rows 1 to Rows for 0.
    for (int Row = Start > 0 ? Start : 1; Row <= (Start > 0 ? Start : Rows); ++Row) {
        const QString ClassName = RaceData->Name.GetValue(Row);
        if (ClassName.isEmpty() ||
            (RaceData->Method.GetValue(Row) == QChar(RACE_METHOD_ENDURO) && RaceData->Group.GetValue(Row) == QLatin1Char('T')))
            continue;
        const TSlots Slots{[Row](int s) { return RaceEntries->Name.GetValue(Row, s); },
                           [Row](int s) { return RaceEntries->FreqBand1.GetValue(Row, s); },
                           [Row](int s) { return EntryFrequency(Row, s); }};
        const int Slot = LastClash(Slots, [&](int s) {
            // Marks are indexed by slot alone, so those of several rows would mix; they are set
            // only when one row is checked.
            if (Start > 0 && Marks)
                Marks->SetValue(s, true);
        });
        if (Slot == 0)
            continue;
        // Later rows overwrite earlier ones, so a full check returns the last clashing row.
        Result = Row * RowShift + Slot;
        if (Start != 0)
            continue;
        AddStatusBarMessage(QStringLiteral("Clash of Frequency in Race: ") + ClassName.trimmed() + QStringLiteral(" group ") +
                                ResultsCall::ConvertGroup(ClassName, RaceData->Group.GetValue(Row), RaceData->Method.GetValue(Row),
                                                          NextRoundOf(Row)),
                            QStringLiteral("H"));
        // While a race is running, the next one is a place further on: with OverallRaceNumber 7
        // that is place 8, otherwise place 7 itself.
        const int Next = OverallRaceNumber + (RaceRunningState != RUNNING_NOTHING ? 1 : 0);
        if (ResultsCall::CheckMeetingOver(0) == 0 && OverallRaces->RacePointer.GetValue(Next) == Row) {
            NextRaceClashFree = false;
            PopupError(QStringLiteral("Next race to be run contains frequency clashes!"));
        }
    }
    return Result;
}
