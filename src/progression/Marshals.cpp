/*
 * Works out who marshals the next race, shows them in the marshal box and, on request, calls them
 * out. DisplayMarshalsSteps deals with the states that need no marshals, then picks a source race,
 * fills MarshalList from that race's newest result file or else its entries, sorts it, copies it
 * into Box and passes Box to the main screen. MarshalList, MarshalRaceNumber and Box keep their
 * contents between calls, so a step that returns early leaves the earlier values in place.
 * MarshalRaceNumber has to be set before SetupMarshals, which sizes the grid from it.
 */
#include "progression/Marshals.h"

#include "kit/tvLog.h"
#include "kit/tvSpeech.h"
#include "kit/tvTranslation.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "progression/ClassGroups.h"
#include "progression/FinishingPositions.h"
#include "progression/GridMethods.h"
#include "progression/MeetingProgress.h"
#include "progression/LapTimesAndCalls.h"
#include "progression/RaceResultFile.h"
#include "setup/RunningOrder.h"
#include "setup/TurnDialFrequency.h"

#include <cstdlib>
#include <memory>

TMarshalList MarshalList;
int MarshalRaceNumber = 0;

namespace {
const QString MarshalsUnit = QStringLiteral("DisplayMarshals");
constexpr int MarshalColumns = 3;

// The one copy of what the box shows. The functions here change it first and then push it whole
// with ShowBox; with no main screen view the changes are still kept.
TMarshalsDisplay Box;

void MarshalsLog(const QString& Text) { LogText(MarshalsUnit, Text); }

void ShowBox()
{
    if (TMainScreenView* View = MainScreenView.Get())
        View->ShowMarshals(Box);
}

// Rows 1 to the last row of the grid, each with its three cells.
void SizeRows()
{
    // RowCount includes the heading row, so a count of 11 gives 10 text rows. Rows that remain
    // keep their text; the surplus is dropped from the end.
    const int Rows = qMax(0, Box.Grid.RowCount - 1);
    while (Box.Rows.size() > Rows)
        Box.Rows.removeLast();
    while (Box.Rows.size() < Rows)
        Box.Rows.append(QStringList(MarshalColumns, QString()));
}

void MarshalsFillGrid(const QString& Text)
{
    SizeRows();
    for (QStringList& Row : Box.Rows)
        Row = QStringList(MarshalColumns, Text);
}

void ClearGrid() { MarshalsFillGrid(QString()); }

// A cell beyond the grid's rows shows nothing and changes nothing.
void SetCell(int Column, int Row, const QString& Text)
{
    SizeRows();
    if (Row >= 1 && Row <= Box.Rows.size())
        Box.Rows[Row - 1][Column] = Text;
}

// RaceData is indexed by race row, while races are numbered through the running order; this turns
// the second into the first.
int RowOf(int OverallRace) { return OverallRaces->RacePointer.GetValue(OverallRace); }

// Exchanges two slots in all the lists of TMarshalList. A list added to that struct has to be
// swapped here too, or sorting would part its values from their driver.
void SwapSlots(int a, int b)
{
    const auto SwapText = [a, b](TResizeString& List) {
        const QString Keep = List.GetValue(a);
        List.SetValue(a, List.GetValue(b));
        List.SetValue(b, Keep);
    };
    const auto SwapNumber = [a, b](TResizeInteger& List) {
        const int32_t Keep = List.GetValue(a);
        List.SetValue(a, List.GetValue(b));
        List.SetValue(b, Keep);
    };
    SwapText(MarshalList.Name);
    SwapText(MarshalList.Car);
    SwapText(MarshalList.Frequency);
    SwapNumber(MarshalList.Band1);
    SwapNumber(MarshalList.Band2);
    SwapText(MarshalList.Phonetic);
    SwapNumber(MarshalList.OrderKey);
}

// The overall race that supplies the marshals of Start (round Round), stepping as RaceToMarshal
// says; 0 when none does. One pass over the running order at most: a meeting whose every
// reachable race is set to no marshalling ends there, and a race never marshals itself.
int ChooseSourceRace(int Start, int Round)
{
    // From race 5, choice 1 tries race 4, choice 2 race 3 and choice 3 race 6. Choice 4 goes back
    // to the nearest race of the same class name, and choice 5 to the nearest of the same marshal
    // group.
    const int Choice = LivePreferences->RaceToMarshal;
    const int Next = OverallRaceNumber;
    const int Races = OverallRaces->RacePointer.GetLength();
    MarshalsLog(QStringLiteral("Starting with race: %1, Round: %2").arg(Start).arg(Round));
    int M = Start;
    int R = Round;
    // Done once, ahead of the loop, so choice 2 starts two races back but then moves one race at a
    // time past those set to no marshalling.
    if (Choice == 2)
        --M;
    for (int Steps = 0; Steps <= Races; ++Steps) {
        if (Choice == 1 || Choice == 2)
            --M;
        else if (Choice == 3)
            ++M;
        if (Choice == 5) {
            const int Group = RaceData->MarshalGroup.GetValue(RowOf(Next));
            // Steps before testing, so the starting race is not matched with itself. M > 0 is
            // tested first, so no row is looked up for race 0.
            do
                --M;
            while (M > 0 && RaceData->MarshalGroup.GetValue(RowOf(M)) != Group);
        }
        if (Choice == 4) {
            const QString ClassName = TrimUpper(RaceData->Name.GetValue(RowOf(Next)));
            do
                --M;
            while (M > 0 && TrimUpper(RaceData->Name.GetValue(RowOf(M))) != ClassName);
        }
        MarshalsLog(QStringLiteral("Race: %1").arg(M));
        if (M == 0) {
            MarshalsLog(QStringLiteral("Race is 0"));
            // Stepping back past the first race goes on from the end of the round. With ten races
            // in each round, a start at race 1 of round 1 sets M to 11, the first race of round 2,
            // and the next step back with choice 1 gives race 10.
            ++R;
            M = RaceNumberInRoundToOverall(1, R);
            if (M != 0)
                continue;
            // There is no such round, and putting M back to Start makes the test below return 0.
            M = Start;
        } else if (M < 0) {
            MarshalsLog(QStringLiteral("Race is <0"));
            ++R;
            M = RaceNumberInRoundToOverall(GetTotalRacesInRound(R), R);
            if (M != 0)
                continue;
            M = Start;
        } else if (M > Races) {
            MarshalsLog(QStringLiteral("Race is >total races"));
            R = 1;
            M = RaceNumberInRoundToOverall(GetTotalRacesInRound(1), 1);
            if (M != 0)
                continue;
            M = Start;
        }
        // Also ends the search for a choice outside 1 to 5, as M has then not moved.
        if (M == Start)
            return 0;
        if (!RaceData->NoMarshalling.GetValue(RowOf(M)))
            return M;
        MarshalsLog(QStringLiteral("Set to no marshalling"));
    }
    return 0;
}

// The newest result file of race row Row at or below Round; empty when there is none. Files of
// one round: the first listed.
QString NewestResultFile(int Row, int Round)
{
    // Class names are compared trimmed and in upper case, whereas the group letter must match
    // exactly.
    const QString ClassName = TrimUpper(RaceData->Name.GetValue(Row));
    const QChar Group = RaceData->Group.GetValue(Row);
    QString Chosen;
    int Best = 0;
    for (const QString& File : ResultFilesOfMeeting()) {
        std::unique_ptr<TResizeRunRace> Header;
        LoadRaceResult(Header, File, true, false);
        if (!Header || TrimUpper(Header->Name) != ClassName || Header->Group != Group)
            continue;
        MarshalsLog(QStringLiteral("Found: ") + Header->Name + QLatin1Char(' ') + Group);
        // With files for rounds 1, 2 and 4 and Round 3, round 2 is chosen. The strict comparison
        // with Best keeps the first file listed for a round, and a file with round number 0 is not
        // taken.
        if (Header->RndNo <= Round && Header->RndNo > Best) {
            Best = Header->RndNo;
            Chosen = File;
        }
    }
    return Chosen;
}

// The marshals from the cars of a stored race, ranked; false when it cannot be read whole.
bool TakeMarshalsFromResult(const QString& File)
{
    MarshalsLog(QStringLiteral("Restoring: ") + File);
    std::unique_ptr<TResizeRunRace> Race;
    // Returns before MarshalList is touched, so the caller can fill it from the entries instead.
    if (!LoadRaceResult(Race, File, false, false) || !Race)
        return false;
    const bool Estimates = Race->StMth == QChar(START_IFMAR_CALLED) || Race->StMth == QChar(START_IFMAR_UNCALLED);
    // Has to run before the loop, which takes RacePosition as the sort key.
    GetPos(0, false, Estimates, Race.get());
    const TResizeRunRaceDriver& Cars = *Race->Drivers[0];
    // Goes through all slots up to the maximum, empty ones included, so that names from an earlier
    // source race are overwritten.
    for (int s = 1; s <= LivePreferences->MaximumCarsInRace; ++s) {
        MarshalList.Name.SetValue(s, Cars.Name.GetValue(s));
        MarshalList.Car.SetValue(s, Cars.Flag.GetValue(s));
        MarshalList.Frequency.SetValue(s, Cars.Frequencies.GetValue(s, Cars.FreqUsed.GetValue(s)));
        // The file holds each driver's frequency as the race showed it, 2.4 GHz or a turn-dial
        // band already put into words; it keeps no band, so the loaded race's band would be its
        // default, which reads as 2.4 GHz. The stored text is shown as it stands.
        MarshalList.Band1.SetValue(s, FixedFrequenciesBand);
        MarshalList.Band2.SetValue(s, 0);
        MarshalList.Phonetic.SetValue(s, Cars.Phonetic.GetValue(s));
        MarshalList.OrderKey.SetValue(s, Cars.RacePosition.GetValue(s));
    }
    return true;
}

// The fallback when no result file can be used. The sort key is the slot number itself, so
// OrderMarshals leaves the entries in their order, and the car column comes from the settings'
// flag for the slot.
void TakeMarshalsFromEntries(int Row)
{
    MarshalsLog(QStringLiteral("no race found, using entries"));
    for (int s = 1; s <= LivePreferences->MaximumCarsInRace; ++s) {
        MarshalList.Name.SetValue(s, RaceEntries->Name.GetValue(Row, s));
        MarshalList.Car.SetValue(s, LivePreferences->CarFlag.GetValue(s));
        MarshalList.Frequency.SetValue(s, RaceEntries->Frequencies.GetValue(Row, s, RaceEntries->FreqUsed.GetValue(Row, s)));
        MarshalList.Band1.SetValue(s, RaceEntries->FreqBand1.GetValue(Row, s));
        MarshalList.Band2.SetValue(s, RaceEntries->FreqBand2.GetValue(Row, s));
        MarshalList.Phonetic.SetValue(s, RaceEntries->Phonetic.GetValue(Row, s));
        MarshalList.OrderKey.SetValue(s, s);
    }
}

// Placed cars first in finishing order, then the unplaced in slot order; equal keys keep theirs.
void OrderMarshals()
{
    // Compares the keys without their sign: 2, -3, 1 becomes 1, 2, -3. Each pass moves the largest
    // remaining key to the end, so as many passes as there are cars are enough.
    const int Cars = LivePreferences->MaximumCarsInRace;
    for (int Pass = 1; Pass <= Cars; ++Pass)
        for (int s = 1; s < Cars; ++s)
            if (std::abs(MarshalList.OrderKey.GetValue(s)) > std::abs(MarshalList.OrderKey.GetValue(s + 1)))
                SwapSlots(s, s + 1);
}

QString MarshalFrequencyText(int s)
{
    const int Band1 = MarshalList.Band1.GetValue(s);
    // Tested ahead of the general non-zero case, which would otherwise take this band for a
    // turn-dial one and look it up in the tables.
    if (Band1 == OpenRadioBand)
        return QStringLiteral("2.4Ghz Open");
    // Two lookups: the band pair gives an index, and the index gives the text to show.
    if (Band1 != 0)
        return LivePreferences->FreqTurnDialBands.GetValue(
            LivePreferences->FreqTurnDialBandData.GetValue(Band1, MarshalList.Band2.GetValue(s)));
    // In the form the next race's grid shows frequencies, whether taken from a result file or
    // the entries.
    return DisplayedFrequencyText(MarshalList.Frequency.GetValue(s));
}

// Speaks the marshal of one slot, or with Slot 0 all named marshals and then a call for
// volunteers. Slots are positions in the sorted list, so OrderMarshals has to have run.
void CallMarshals(int Slot)
{
    const TPreferences& P = *LivePreferences;
    const int Cars = P.MaximumCarsInRace;
    // One longer than the number of cars, because slots count from 1 and entry 0 stays unused.
    QList<bool> Called(Cars + 1, false);
    for (int s = 1; s <= Cars; ++s)
        if ((Slot == 0 || s == Slot) && !MarshalList.Name.GetValue(s).isEmpty()) {
            Sound(MarshalList.Name.GetValue(s), MarshalList.Phonetic.GetValue(s));
            Called[s] = true;
        }
    if (Slot != 0 || P.CallVolunteerMarshals == 0)
        return;
    // CallVolunteerMarshals is the number of marshals wanted: at 10, eight names called lead to a
    // call for volunteers, ten do not.
    if (Called.count(true) >= P.CallVolunteerMarshals)
        return;
    // A local copy, since flag names are added to its text below.
    TSpeechInfo Volunteers = P.WavVolunteerMarshals;
    if (!P.CallVolunteerNoFlag)
        for (int q = 1; q <= P.CallVolunteerMarshals; ++q)
            if (q > Cars || !Called[q])
                Volunteers.SpeechText += P.WavFlagID.SpeechText.GetValue(q) + QStringLiteral(", ");
    Volunteers.UseSpeech = true;
    Sound(Volunteers);
}
} // namespace

const TMarshalsDisplay& MarshalsBoxDisplay() { return Box; }

void SetupMarshals()
{
    if (LivePreferences == nullptr || RaceData == nullptr)
        return;  // before the meeting tables exist
    LogEnter(QStringLiteral("SetupMarshals"));
    // One more than the cars the race row holds, for the heading row.
    Box.Grid.RowCount = GetMaximumCarsInRace(MarshalRaceNumber) + 1;
    Box.Grid.Headings = {QStringLiteral("Car"), QStringLiteral("Name"), QStringLiteral("Freq")};
    SizeRows();
    ShowBox();
    LogExit(QStringLiteral("SetupMarshals"));
}

void ShowMarshalsLabel(const QString& Text)
{
    // Pushes the whole box and not just the caption, so callers that change cells do so before
    // calling this.
    Box.Caption = TranslateText(Text);
    ShowBox();
}

// The steps of DisplayMarshals; each way out leaves the log to it.
static void DisplayMarshalsSteps(int Slot, bool Announce)
{
    if (LivePreferences == nullptr || RaceData == nullptr || OverallRaces == nullptr)
        return;
    const TPreferences& P = *LivePreferences;
    // The states are tested in order and the first that applies ends the call. This one clears the
    // old names first, so that they do not stand beside the message.
    if (RaceRunningState == RUNNING_RACE) {
        MarshalsLog(QStringLiteral("Race running"));
        ClearGrid();
        SetCell(1, 2, P.DescriptionMeetingRace + QStringLiteral(" is in"));
        SetCell(1, 3, QStringLiteral("progress"));
        ShowBox();
        return;
    }
    // An announcement goes ahead without MeetingDataLoaded, but the current round must still
    // contain races.
    const bool Entries = (Announce || MeetingDataLoaded) && OverallRaces != nullptr
                         && GetTotalRacesInRound(OverallRaces->RoundNo.GetValue(OverallRaceNumber)) != 0;
    if (!Entries) {
        MarshalsLog(QStringLiteral("No entries"));
        ClearGrid();
        ShowMarshalsLabel(QStringLiteral("Marshals: "));
        return;
    }
    if (!Announce && CheckMeetingOver(0) != 0) {
        MarshalsLog(QStringLiteral("Meeting over"));
        ClearGrid();
        ShowMarshalsLabel(QStringLiteral("Marshals: (Meeting over)"));
        return;
    }
    if (P.RaceToMarshal == 0) {
        MarshalsLog(QStringLiteral("Marshal display off"));
        return;
    }
    // Reached with the meeting over when announcing: nothing is called and the box stays as it
    // was.
    if (CheckMeetingOver(0) != 0)
        return;
    // A refresh starts from an empty grid; an announcement leaves the shown marshals in place
    // until they are written again.
    if (!Announce) {
        Box.ShowBox = true;
        ClearGrid();
    }
    if (RaceData->Method.GetValue(1) == QChar(RACE_METHOD_ENDURO) || RaceData->NoMarshalling.GetValue(RowOf(OverallRaceNumber))
        || RaceData->Name.GetLength() <= 1) {
        SetCell(1, 2, QStringLiteral("No marshals"));
        SetCell(1, 3, QStringLiteral("requested"));
        SetCell(1, 4, QStringLiteral("for this"));
        SetCell(1, 5, P.DescriptionMeetingRace);
        MarshalsLog(QStringLiteral("No marshals for this race"));
        ShowBox();
        return;
    }
    // The general call comes before the names and is left out when a single marshal is called.
    if (Announce && Slot == 0) {
        TSpeechInfo Call = P.WavMarshalsCall;
        Sound(Call);
    }
    int Start = OverallRaceNumber;
    if (Start == 0)
        return;
    // Once a race is finished the marshals wanted are those for the race after it: with race 7
    // just finished, Start is 8.
    if (RaceRunningState == RUNNING_RACE_FINISHED || RaceRunningState == RUNNING_RESULTS_CLOSED)
        ++Start;
    if (RaceData->ControlPractice.GetValue(RowOf(Start))) {
        MarshalsFillGrid(QStringLiteral(" "));
        ShowMarshalsLabel(QStringLiteral("Marshals: Controlled Practice"));
        return;
    }
    int Round = OverallRaces->RoundNo.GetValue(OverallRaceNumber);
    int Source = Start;
    bool SearchFiles = true;
    // With 4 heat rounds this can first apply to race 1 of round 5. Source stays at Start and no
    // result file is looked for.
    if (P.Marshal1stFinal == QLatin1Char('E') && Round > NumberOfHeatRounds && OverallToRaceNumberInRound(Start, true) == 1) {
        // The first race after sorting takes its own entries.
        MarshalsLog(QStringLiteral("First race after sorting..."));
        SearchFiles = false;
    } else {
        Source = ChooseSourceRace(Start, Round);
        if (Source == 0) {
            SetCell(1, 1, QStringLiteral("No marshals"));
            SetCell(1, 2, QStringLiteral("found!"));
            MarshalsLog(QStringLiteral("No marshals found!"));
            ShowBox();
            return;
        }
    }
    // From here on the round is the source race's own. If that race is in round 3 and has no
    // result yet, its class and group's file from round 2 can still serve.
    Round = OverallRaces->RoundNo.GetValue(Source);
    MarshalRaceNumber = RowOf(Source);
    const int Row = MarshalRaceNumber;
    MarshalsLog(QStringLiteral("Data race: %1").arg(Row));
    SetupMarshals();

    const QString File = SearchFiles ? NewestResultFile(Row, Round) : QString();
    // An empty name and a file that cannot be read both lead to the entries.
    if (File.isEmpty() || !TakeMarshalsFromResult(File))
        TakeMarshalsFromEntries(Row);
    OrderMarshals();
    // The loop covers the settings' maximum, but SetCell drops slots beyond the source race's
    // rows: with 12 against 10, slots 11 and 12 are not shown.
    for (int s = 1; s <= P.MaximumCarsInRace; ++s) {
        SetCell(0, s, MarshalList.Car.GetValue(s));
        SetCell(1, s, MarshalList.Name.GetValue(s));
        if (!MarshalList.Name.GetValue(s).trimmed().isEmpty())
            SetCell(2, s, MarshalFrequencyText(s));
    }
    QString Caption = QStringLiteral("Marshals from ") + RaceData->Name.GetValue(Row).trimmed();
    const QChar Group = RaceData->Group.GetValue(Row);
    // A blank group letter means there is no group to name, so the caption ends with the class
    // name.
    if (Group != QLatin1Char(' '))
        Caption += QLatin1Char(' ')
                   + ConvertGroup(RaceData->Name.GetValue(Row), Group, RaceData->Method.GetValue(Row), Round,
                                  RaceData->SuperPole.GetValue(Row), false);
    ShowMarshalsLabel(Caption);
    // Comes last, so the slot spoken is the one just sorted into that grid row.
    if (Announce)
        CallMarshals(Slot);
}

void DisplayMarshals(int Slot, bool Announce)
{
    LogEnter(MarshalsUnit);
    DisplayMarshalsSteps(Slot, Announce);
    LogExit(MarshalsUnit);
}
