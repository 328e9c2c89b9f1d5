#include "progression/NextRaceGrid.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/MeetingStateHelpers.h"
#include "progression/MeetingProgress.h"
#include "progression/MeetingStateRoutines.h"
#include "progression/RaceTexts.h"
#include "setup/TurnDialFrequency.h"

bool CancelGridCalculation = false;

namespace {
// The race row of the next race to show; 0 when there is none.
int NextRaceRow()
{
    if (!MeetingDataLoaded || OverallRaces == nullptr || RaceData == nullptr || OverallRaceNumber == 0)
        return 0;
    return OverallRaces->RacePointer.GetValue(OverallRaceNumber);
}

// The user's name of a start method, the letter itself when it has none.
QString StartMethodText(QChar Method)
{
    const QString Text = GetDescriptionByKey(LivePreferences->RaceStartDescriptions,
                                             int(LivePreferences->RaceStartDescriptions.size()) - 1, Method);
    return Text.isEmpty() ? QString(Method) : Text;
}

int CarsInRace() { return LivePreferences != nullptr ? LivePreferences->MaximumCarsInRace : 10; }

QString FrequencyText(int Row, int Slot)
{
    if (RaceEntries->FreqBand1.GetValue(Row, Slot) == OpenRadioBand)
        return OpenRadioFrequencyText;
    return RaceEntries->Frequencies.GetValue(Row, Slot, qMax(1, int(RaceEntries->FreqUsed.GetValue(Row, Slot))));
}
} // namespace

TGridHeadings NextRaceGridHeadings()
{
    return {qMax(2, CarsInRace() + 1),
            {QStringLiteral("Grid"), QStringLiteral("Flag"), QStringLiteral("Name"), QStringLiteral("Frequency"),
             QStringLiteral("Transponder")}};
}

TGridRows NextRaceDetails()
{
    const int Row = NextRaceRow();
    if (Row == 0)
        return {{QStringLiteral("Next race:"), MeetingDataLoaded && CheckMeetingOver(9) != 0
                                                   ? QStringLiteral("Meeting completed")
                                                   : QStringLiteral("No races have been setup")}};
    int Drivers = 0;
    for (int Slot = 1; Slot <= CarsInRace(); ++Slot)
        if (!RaceEntries->Name.GetValue(Row, Slot).trimmed().isEmpty())
            ++Drivers;
    const QChar Group = RaceData->Group.GetValue(Row);
    const int Round = OverallRaces->RoundNo.GetValue(OverallRaceNumber);
    return {
        {QStringLiteral("Class:"), RaceData->Name.GetValue(Row).trimmed()},
        {QStringLiteral("Group:"), Group == QLatin1Char(' ') ? QString() : QString(Group)},
        {QStringLiteral("Round:"), GetRoundDescription(Round, RaceData->Method.GetValue(Row))},
        {LivePreferences->DescriptionMeetingRace + QStringLiteral(":"),
         QStringLiteral("%1 of %2").arg(OverallRaceNumber).arg(OverallRaces->RacePointer.GetLength())},
        {QStringLiteral("Start:"), StartMethodText(GetStartMethod(nullptr, OverallRaceNumber))},
        {LivePreferences->DescriptionDriver + QStringLiteral("s:"), QString::number(Drivers)},
    };
}

TNextRaceGridDisplay NextRaceGridDisplay()
{
    TNextRaceGridDisplay Display;
    Display.Caption = QStringLiteral("Grid of next race");
    const int Row = NextRaceRow();
    if (Row == 0)
        return Display;
    const int Places = NextRaceGridHeadings().RowCount - 1;
    for (int Slot = 1; Slot <= CarsInRace() && Display.Rows.size() < Places; ++Slot) {
        const QString Name = RaceEntries->Name.GetValue(Row, Slot).trimmed();
        if (Name.isEmpty())
            continue;
        const int Transponder = RaceEntries->AMBrc.GetValue(Row, Slot);
        Display.Rows.append({QString::number(Display.Rows.size() + 1), LivePreferences->CarFlag.GetValue(Slot), Name,
                             FrequencyText(Row, Slot), Transponder != 0 ? QString::number(Transponder) : QString()});
    }
    Display.CallGridsArmed = true;
    return Display;
}

void SetupGridHeadings()
{
    if (TMainScreenView* View = MainScreenView.Get())
        View->SetNextRaceGridHeadings(NextRaceGridHeadings());
}

void DisplayNextRace(QChar Target, TResizeRunRace*)
{
    if (Target != QLatin1Char('M'))
        return;
    if (TMainScreenView* View = MainScreenView.Get())
        View->ShowNextRace(NextRaceDetails());
}

int NextRaceGridPlace(int Slot)
{
    RecordBoundaryCall(QStringLiteral("NextRaceGridPlace"), Slot);
    return Slot;
}

void ClearNextRaceDetails() { RecordBoundaryCall(QStringLiteral("ClearNextRaceDetails")); }

void DisplayNextRaceGrid()
{
    TMainScreenView* View = MainScreenView.Get();
    if (View == nullptr)
        return;
    SetupGridHeadings();
    View->ShowNextRaceGrid(NextRaceGridDisplay());
}

void CallGrids(int GridPlace, bool FinalsRestriction)
{
    if (!RecordBoundaryCall(QStringLiteral("CallGrids"), GridPlace, FinalsRestriction))
        LogText(QStringLiteral("CallGrids"), QStringLiteral("place %1, finals restriction %2").arg(GridPlace).arg(FinalsRestriction));
}
