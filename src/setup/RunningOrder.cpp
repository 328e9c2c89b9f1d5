/*
 * Keeps the running order in the parallel arrays of OverallRaces and compares it with the race
 * rows of RaceData. Inserting copies the later entries up one place to open a gap, and removing
 * copies them down to close it; the shared OverallRaceNumber is then corrected by the routine that
 * asked for the change, not by the copying. The counting routines translate between a place in the
 * whole order and a place within a round by scanning from 1. The rest turns entries into text for
 * the page. The global tables must be set before these routines run.
 */
#include "setup/RunningOrder.h"

#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "setup/MeetingSetupServices.h"

#include <QSet>
#include <algorithm>

bool RaceRowDragAllowed = true;

namespace {

// The notice that the next race moved because races before it went.
constexpr int NoticeRacesDeleted = 18;

// OverallRaces is dereferenced afresh on each call, so no old table is held on to. Loops that stop
// at Row(p) == 0 rely on a read past the last entry giving 0.
TResizeOverall& Order() { return *OverallRaces; }
int Row(int Position) { return Order().RacePointer.GetValue(Position); }
int Round(int Position) { return Order().RoundNo.GetValue(Position); }
bool IsRun(int Position, int Race, int RoundNumber) { return Row(Position) == Race && Round(Position) == RoundNumber; }
int RunningOrderEntries() { return Order().RacePointer.GetLength(); }
// Round NumberOfHeatRounds is still a heat and the next one is final leg 1, which is why legs are
// shown as the round less NumberOfHeatRounds.
bool IsFinalLeg(int RoundNumber) { return RoundNumber > NumberOfHeatRounds; }

// Searched from position 1 up to the end of the running order.
bool RunExists(int Race, int RoundNumber)
{
    for (int p = 1; Row(p) != 0; ++p)
        if (IsRun(p, Race, RoundNumber))
            return true;
    return false;
}

// The entry at Position as the new run (Race, RoundNumber) that uses its class's defaults.
void WriteNewEntry(int Position, int Race, int RoundNumber)
{
    // After the shift in InsertOverallRaces this place still holds the entry that moved up, so a
    // field left out here would keep that entry's value. Duration 0, START_DEFAULT and gap -1
    // stand for the class's values; schedule time -1 stands for not scheduled.
    TResizeOverall& O = Order();
    O.RacePointer.SetValue(Position, Race);
    O.RoundNo.SetValue(Position, RoundNumber);
    O.RaceTime.SetValue(Position, 0);
    O.StartMethod.SetValue(Position, QChar(START_DEFAULT));
    O.PriorGap.SetValue(Position, -1);
    O.ScheduleTime.SetValue(Position, -1.0);
    O.DoNotCallCountdown.SetValue(Position, false);
}

// Where a run of race row Race in round RoundNumber goes among its class's groups.
int InsertPosition(int Race, int RoundNumber, bool Descending)
{
    const bool Practice = RaceData->ControlPractice.GetValue(Race);
    int p = 1;
    // An ascending example without practice sessions: the order holds row 1 round 1, row 2 round 1
    // and row 1 round 2. Row 3 round 1 passes positions 1 and 2 and stops at 3, where the round is
    // greater than its own.
    for (;; ++p) {
        if (Descending && IsRun(p, Race - 1, RoundNumber))
            break;
        if (Race == 1 && IsRun(p, 2, RoundNumber))
            break;
        if (!Descending && IsRun(p, Race + 1, RoundNumber))
            break;
        if (Round(p) > RoundNumber || Row(p) == 0)
            break;
        // The end of the block of controlled practice sessions.
        if (Practice && RaceData->ControlPractice.GetValue(Row(p - 1)) && !RaceData->ControlPractice.GetValue(Row(p)))
            break;
    }
    if (IsRun(p, Race - 1, RoundNumber))
        ++p;
    return p;
}

// Behind the heats: before the first final leg or Super Pole race of a later race row.
int InsertPositionBeforeFinals(int Race)
{
    const int Last = RunningOrderEntries();
    for (int p = 1; p <= Last; ++p)
        if ((RaceData->SuperPole.GetValue(Row(p)) && Row(p) > Race) || IsFinalLeg(Round(p)))
            return p;
    // With no such entry the run goes at the end of the order.
    return Last + 1;
}

void TellNextRaceMoved()
{
    ShowMeetingNotice(NoticeRacesDeleted,
                      QStringLiteral("to be run has been changed to ") + NextRaceNoticeText(OverallRaceNumber));
}

}  // namespace

QString NextRaceNoticeText(int OverallRace)
{
    const int Race = Row(OverallRace);
    return QStringLiteral("maintain the meeting order, the next race is: ") + RaceData->Name.GetValue(Race) +
           QLatin1Char(' ') + RaceData->Group.GetValue(Race) + QStringLiteral(" Round: ") +
           SetupServices().RoundDescription(Round(OverallRace), RaceData->Method.GetValue(Race));
}

void InsertOverallRaces(int Race, int FirstRound, bool BeforeFinals)
{
    const QString Name = QStringLiteral("InsertOverallRaces");
    LogEnter(Name + QLatin1Char(',') + QString::number(Race));
    const int Heats = RaceData->NumberHeats.GetValue(Race);
    const int Finals = RaceData->NumberFinals.GetValue(Race);
    // Rounds are taken in ascending order and each insertion is finished before the next round is
    // placed, so the search for round 2 already sees a new round 1 entry.
    for (int r = 1; r <= NumberOfHeatRounds + NumberOfFinalRounds; ++r) {
        const bool Descending = IsFinalLeg(r) ? LivePreferences->GroupOrderForFinals == QLatin1Char('R')
                                              : LivePreferences->CreateGroupsDescending;
        if (r < FirstRound)
            continue;
        const bool Runs = IsFinalLeg(r) ? r <= NumberOfHeatRounds + Finals : r <= Heats;
        // Runs already in the order stay as they are, so a repeated call adds only what is
        // missing.
        if (!Runs || RunExists(Race, r))
            continue;
        const int p = BeforeFinals ? InsertPositionBeforeFinals(Race) : InsertPosition(Race, r, Descending);
        // Works from the last entry down, so that each is copied before its place is overwritten:
        // with 3 entries and p = 2, entry 3 goes to 4 and then 2 to 3.
        for (int From = RunningOrderEntries(); From >= p; --From)
            Order().CopyTo(uint16_t(From), uint16_t(From + 1), OverallRaces);
        WriteNewEntry(p, Race, r);
        // The current entry moves up too when p equals its position, hence <=. With
        // OverallRaceNumber 4, an insertion at 2 or at 4 puts the same race at 5.
        if (!BeforeFinals && p <= OverallRaceNumber) {
            ++OverallRaceNumber;
            LogTextNumber(Name, QStringLiteral("OverallRaceNumber="), OverallRaceNumber);
        }
    }
    LogExit(Name);
}

// Each step overwrites a place with its follower, and the last one brings in the empty entry that
// ends the order: removing 2 of 3 copies 3 to 2 and then 4 to 3. OverallRaceNumber is left to the
// callers, which differ on a removal at that very position.
void RemoveOverallEntry(int Position)
{
    // Up to the end of the running order: the place of its last entry reads as defaults after.
    for (int p = Position; Row(p) != 0; ++p)
        Order().CopyTo(uint16_t(p + 1), uint16_t(p), OverallRaces);
}

void DeleteUnNeededOverall(int Race)
{
    const QString Name = QStringLiteral("DeleteUnNeededOverall");
    LogEnter(Name + QLatin1Char(',') + QString::number(Race));
    const int Heats = RaceData->NumberHeats.GetValue(Race);
    const int Finals = RaceData->NumberFinals.GetValue(Race);
    int p = 1;
    while (Row(p) != 0) {
        const int r = Round(p);
        // With NumberHeats 2 and NumberFinals 1, rounds 3 to NumberOfHeatRounds and legs from 2 on
        // go. A count of 0 removes every run of its kind.
        const bool Unneeded = Row(p) == Race && (IsFinalLeg(r) ? r - NumberOfHeatRounds > Finals : r > Heats);
        if (!Unneeded) {
            ++p;
            continue;
        }
        // p is not advanced after a removal, since the following entry has moved into this place
        // and must be tested too.
        RemoveOverallEntry(p);
        // At the pointer itself too: the race it named is gone, so the race after it moves up.
        if (p <= OverallRaceNumber) {
            --OverallRaceNumber;
            LogTextNumber(Name, QStringLiteral("OverallRaceNumber="), OverallRaceNumber);
            TellNextRaceMoved();
        }
    }
    LogExit(Name);
}

void DeleteOverallRaces(int Race, int Start, bool Tell)
{
    const QString Name = QStringLiteral("DeleteOverallRaces");
    LogEnter(Name + QLatin1Char(',') + QString::number(Race));
    constexpr int Marked = -1;
    const int First = Start == 0 ? 1 : Start;
    // -1 is neither a race row nor the 0 that ends the order, so the second walk does not stop at
    // a marked entry.
    for (int p = First; Row(p) != 0; ++p)
        if (Row(p) == Race)
            Order().RacePointer.SetValue(p, Marked);
    int p = First;
    while (Row(p) != 0) {
        if (Row(p) != Marked) {
            ++p;
            continue;
        }
        RemoveOverallEntry(p);
        // Only a removal ahead of the current race shifts it. With OverallRaceNumber 5 and the
        // race at 2 and 5, the first removal lowers the number to 4; the second run now sits at 4,
        // so the number stays and names the entry that followed.
        if (p < OverallRaceNumber) {
            --OverallRaceNumber;
            LogTextNumber(Name, QStringLiteral("OverallRaceNumber="), OverallRaceNumber);
            if (Tell)
                TellNextRaceMoved();
        }
    }
    // After race row 2 has gone, pointer 3 becomes 2 and 4 becomes 3. With a nonzero Start the
    // race row still exists, so the pointers must stay.
    if (Start == 0) {
        // The race rows after the deleted one have moved up.
        const int Last = RunningOrderEntries();
        for (int q = 1; q <= Last; ++q)
            if (Row(q) > Race)
                Order().RacePointer.SetValue(q, Row(q) - 1);
    }
    LogExit(Name);
}

int GetFirstFinalOverallRace()
{
    const int Last = RunningOrderEntries();
    for (int p = 1; p <= Last; ++p)
        if (IsFinalLeg(Round(p)))
            return p;
    return Last + 1;
}

// Compares class and group text instead of row numbers, ignoring case and the class's outer
// blanks, so another race row with the same class and group counts as well.
bool IsRaceInRound(int Race, int RoundNumber)
{
    const QString Class = TrimUpper(RaceData->Name.GetValue(Race));
    const QChar Group = RaceData->Group.GetValue(Race).toUpper();
    for (int p = 1; Row(p) != 0; ++p) {
        const int Other = Row(p);
        if (TrimUpper(RaceData->Name.GetValue(Other)) != Class || RaceData->Group.GetValue(Other).toUpper() != Group)
            continue;
        if (Round(p) == RoundNumber || (RoundNumber >= NumberOfHeatRounds && Round(p) >= NumberOfHeatRounds))
            return true;
    }
    return false;
}

int GetNextRaceNumber()
{
    const int Next = OverallRaceNumber + 1;
    LogTextNumber(QStringLiteral("GetNextRaceNumber"), QStringLiteral("OverallRaceNumber+1="), Next);
    return Next;
}

// Counts the entries of the same round ahead of OverallRace and adds 1. With rounds 1, 1, 2, 2,
// entry 4 has one round 2 entry before it and gives 2.
int OverallToRaceNumberInRound(int OverallRace, bool FinalsAsOne)
{
    if (OverallRace == 0)
        return 0;
    const int RoundNumber = Round(OverallRace);
    const bool AllFinals = FinalsAsOne && IsFinalLeg(RoundNumber);
    const int Last = std::min(OverallRace - 1, RunningOrderEntries());
    int Before = 0;
    for (int p = 1; p <= Last; ++p)
        if (Round(p) == RoundNumber || (AllFinals && IsFinalLeg(Round(p))))
            ++Before;
    return Before + 1;
}

int GetTotalRacesInRound(int RoundNumber)
{
    if (TrimUpper(RaceData->Name.GetValue(1)).isEmpty())
        return 0;
    const int Last = RunningOrderEntries();
    int Total = 0;
    for (int p = 1; p <= Last; ++p)
        if (Round(p) == RoundNumber)
            ++Total;
    return Total;
}

int GetRaceNumberInRound(int Race, int RoundNumber)
{
    const int Last = RunningOrderEntries();
    int Count = 0;
    for (int p = 1; p <= Last; ++p) {
        if (Round(p) != RoundNumber)
            continue;
        ++Count;
        if (Row(p) == Race)
            break;
    }
    return Count;
}

// The inverse of OverallToRaceNumberInRound with each final leg as its own round: with rounds 1,
// 1, 2, 2, the second race of round 2 is entry 4. The count starts over for each candidate, so the
// cost grows with the square of the order's length.
int RaceNumberInRoundToOverall(int Position, int RoundNumber)
{
    const int Last = RunningOrderEntries();
    for (int p = 1; p <= Last; ++p)
        if (Round(p) == RoundNumber && OverallToRaceNumberInRound(p, false) == Position)
            return p;
    return 0;
}

bool CheckOverallRaces()
{
    // The method of race row 1 decides for the whole meeting. An empty order ends here without a
    // message, which CheckMeetingDataSetUp gives instead.
    if (RunningOrderEntries() == 0 || RaceData->Method.GetValue(1) == QChar(RACE_METHOD_ENDURO))
        return true;
    TMeetingSetupServices& Services = SetupServices();
    const auto Red = [](const QString& Text) { return QStringLiteral("\r\n{r") + Text + QStringLiteral("}r"); };
    QString Findings;
    const int Last = RunningOrderEntries();
    int End = 1;
    while (Row(End) != 0)
        ++End;
    for (int i = 1; i <= Last && Row(i) != 0; ++i) {
        const int Race = Row(i);
        const int r = Round(i);
        // j covers the whole order and not just the entries after i, so a run doubled at 3 and 7
        // is reported from each side.
        for (int j = 1; j < End; ++j) {
            if (j != i && Row(j) == Race && Round(j) == r)
                Findings += Red(QStringLiteral("Races ") + QString::number(i) + QStringLiteral(" and ") + QString::number(j) +
                                QStringLiteral(" are both to set to run ") + RaceData->Name.GetValue(Race).trimmed() +
                                QStringLiteral(" Group ") + RaceData->Group.GetValue(Race) + QLatin1Char(' ') +
                                Services.RoundDescription(r, RaceData->Method.GetValue(Race)));
        }
        const QString Opening = QStringLiteral("Race: ") + QString::number(i) +
                                QStringLiteral(" on the Meeting Setup screen is set for ");
        if (!IsFinalLeg(r) && RaceData->NumberHeats.GetValue(Race) < r)
            Findings += Red(Opening + QStringLiteral(" round: ") + QString::number(r) +
                            QStringLiteral(" which exceeds the number of  heats set on the Race Setup screen of ") +
                            QString::number(RaceData->NumberHeats.GetValue(Race)));
        if (IsFinalLeg(r) && RaceData->NumberFinals.GetValue(Race) + NumberOfHeatRounds < r)
            Findings += Red(Opening + QStringLiteral(" final: ") + QString::number(r - NumberOfHeatRounds) +
                            QStringLiteral(" which exceeds the number of  finals set on the Race Setup screen of ") +
                            QString::number(RaceData->NumberFinals.GetValue(Race)));
    }

    const int Rows = RaceData->Name.GetLength();
    const int Slots = LivePreferences->MaximumCarsInRace;
    // The opposite check: rounds that a race row should run but that the order lacks. Sets are
    // enough, as only presence counts here and doubled runs were reported above.
    for (int k = 1; k <= Rows; ++k) {
        QSet<int> Heats, Legs;
        for (int p = 1; p <= Last; ++p) {
            if (Row(p) != k || Round(p) > 255)
                continue;
            if (IsFinalLeg(Round(p)))
                Legs.insert(Round(p) - NumberOfHeatRounds);
            else
                Heats.insert(Round(p));
        }
        const QString Race = QStringLiteral("\r\nRace: ") + RaceData->Name.GetValue(k) + QLatin1Char(' ') +
                             RaceData->Group.GetValue(k) + QStringLiteral(" is set not to be run in round: ");
        const QString Warning = QStringLiteral("(valid setup, just a warning)");
        if (RaceData->Method.GetValue(k) != QChar(RACE_METHOD_CHRISTMAS_TREES)) {
            for (int h = 1; h <= RaceData->NumberHeats.GetValue(k); ++h)
                if (!Heats.contains(h))
                    Findings += Race + QString::number(h) + Warning;
        }
        bool HasDriver = false;
        for (int Slot = 1; Slot <= Slots && !HasDriver; ++Slot)
            HasDriver = !RaceEntries->Name.GetValue(k, Slot).trimmed().isEmpty();
        // Missing finals are reported only for a row with at least one driver's name in its slots;
        // the heat warnings above do not depend on that.
        if (HasDriver) {
            for (int l = 1; l <= RaceData->NumberFinals.GetValue(k); ++l)
                if (!Legs.contains(l))
                    Findings += Race + QStringLiteral(" Final ") + QString::number(l) + Warning;
        }
    }
    if (!Findings.isEmpty())
        PopupError(QStringLiteral("{bOn the Meeting Setup screen:}b\r\n") + Findings +
                   QStringLiteral("\r\n\r\n{bTo correct errors, amend the entry on the Meeting Setup screen or use "
                                  "\"Initialise\" on the Meeting Setup screen.}b"));
    return true;
}

bool CheckMeetingDataSetUp()
{
    if (OverallRaces->RacePointer.GetLength() > 0)
        return true;
    PopupError(QStringLiteral("No data has been set up on the \"") + LivePreferences->DescriptionMeeting +
               QStringLiteral(" Setup\" screen - use the \"Initialise...\" command there and then change the data if "
                              "required."));
    return false;
}

// ---- What the running-order page shows ----

QString OverallRoundText(int OverallRace)
{
    const TPreferences& P = *LivePreferences;
    const int RoundNumber = Round(OverallRace);
    if (IsFinalLeg(RoundNumber))
        return P.DescriptionMeetingFinal + QStringLiteral(": ") + QString::number(RoundNumber - NumberOfHeatRounds);
    const bool Rounds = RaceData->Method.GetValue(Row(OverallRace)) == QLatin1Char('R');
    return (Rounds ? P.DescriptionMeetingRound : P.DescriptionMeetingHeat) + QStringLiteral(":") + QString::number(RoundNumber);
}

QString OverallEntryTitle(int OverallRace)
{
    const int Race = Row(OverallRace);
    return RaceData->Name.GetValue(Race).trimmed() + QStringLiteral(" ") +
           SetupServices().GroupDisplay(Race, Round(OverallRace)) + QStringLiteral(" ") + OverallRoundText(OverallRace);
}

QStringList RunningOrderLine(int OverallRace)
{
    const TPreferences& P = *LivePreferences;
    TMeetingSetupServices& Services = SetupServices();
    const int Race = Row(OverallRace);
    QString ClassText = RaceData->Name.GetValue(Race).trimmed() + QStringLiteral(" ") + Services.GroupDisplay(Race, Round(OverallRace));
    // WriteNewEntry stores -1 as the schedule time, so a newly inserted entry carries the star
    // until it is given a time of 0 or more.
    if (P.ScheduleEnforce && MeetingScheduleSet && Order().ScheduleTime.GetValue(OverallRace) < 0)
        ClassText += QStringLiteral(" *");
    return {ClassText, OverallRoundText(OverallRace), QString::number(Services.EntryRaceTime(OverallRace)),
            GetDescriptionByKey(P.RaceStartDescriptions, 7, Services.EntryStartMethod(OverallRace))};
}

// Counts up to the first RacePointer of 0 instead of reading the array's length. The page takes
// the result as the limit for a valid row.
int RunningOrderLength()
{
    int Length = 0;
    while (Row(Length + 1) != 0)
        ++Length;
    return Length;
}

TScheduledStart ScheduledStart(int OverallRace)
{
    const double Seconds = Order().ScheduleTime.GetValue(OverallRace);
    if (Seconds < 0)
        return {};
    // 45059 seconds give 12 hours with 1859 seconds over, which is 30 whole minutes; the odd
    // seconds are dropped.
    const int Hours = int(Seconds / 3600);
    return {true, Hours, int((Seconds - Hours * 3600.0) / 60)};
}

QString RunningOrderTotalsText()
{
    const TPreferences& P = *LivePreferences;
    int MostHeats = 0;
    int MostFinals = 0;
    // The highest counts among the race rows, up to the first blank class name, decide how many
    // rounds and legs are listed. Rows with 3 and 4 heats give rounds 1 to 4, and a round without
    // entries is listed with 0.
    for (int Race = 1; !RaceData->Name.GetValue(Race).trimmed().isEmpty(); ++Race) {
        MostHeats = std::max(MostHeats, RaceData->NumberHeats.GetValue(Race));
        MostFinals = std::max(MostFinals, RaceData->NumberFinals.GetValue(Race));
    }
    const int Length = RunningOrderLength();
    const auto InRound = [Length](int RoundNumber) {
        int Count = 0;
        for (int p = 1; p <= Length; ++p)
            Count += Round(p) == RoundNumber ? 1 : 0;
        return Count;
    };
    QString Text = QStringLiteral("Total ") + P.DescriptionMeetingRace + QStringLiteral("s in ") + P.DescriptionMeeting +
                   QStringLiteral(": ") + QString::number(Length);
    for (int i = 1; i <= MostHeats; ++i)
        Text += QStringLiteral(", ") + P.DescriptionMeetingRound + QStringLiteral(" ") + QString::number(i) +
                QStringLiteral(":") + QString::number(InRound(i));
    for (int j = 1; j <= MostFinals; ++j)
        Text += QStringLiteral(", ") + P.DescriptionMeetingFinal + QStringLiteral(" ") + QString::number(j) +
                QStringLiteral(":") + QString::number(InRound(NumberOfHeatRounds + j));
    return Text;
}

QString RaceDataTotalsText()
{
    int Rows = 0;
    while (!RaceData->Name.GetValue(Rows + 1).trimmed().isEmpty())
        ++Rows;
    return QStringLiteral("Total ") + LivePreferences->DescriptionMeetingRace + QStringLiteral("s: ") + QString::number(Rows);
}
