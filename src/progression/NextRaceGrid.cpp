#include "progression/NextRaceGrid.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"
#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "progression/MeetingProgress.h"
#include "progression/MeetingStateHelpers.h"
#include "shell/MainForm.h"

#include <QLabel>
#include <QPushButton>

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

void ClearGrid(TtvStringGrid* Grid, int FirstRow)
{
    for (int Row = FirstRow; Row < Grid->RowCount(); ++Row)
        for (int Col = 0; Col < Grid->ColCount(); ++Col)
            Grid->SetCells(Col, Row, QString());
}

QString FrequencyText(int Row, int Slot)
{
    if (RaceEntries->FreqBand1.GetValue(Row, Slot) == -1)
        return QStringLiteral("2.4Ghz Open");
    return RaceEntries->Frequencies.GetValue(Row, Slot, qMax(1, int(RaceEntries->FreqUsed.GetValue(Row, Slot))));
}
} // namespace

void SetupGridHeadings()
{
    if (MainForm == nullptr)
        return;
    TtvStringGrid* Grid = MainForm->NextRaceGrid;
    Grid->SetRowCount(qMax(2, CarsInRace() + 1));
    const QStringList Headings{QStringLiteral("Grid"), QStringLiteral("Flag"), QStringLiteral("Name"),
                               QStringLiteral("Frequency"), QStringLiteral("Transponder")};
    for (int Col = 0; Col < Headings.size(); ++Col)
        Grid->SetCells(Col, 0, Headings[Col]);
}

void DisplayNextRace(QChar Target, TResizeRunRace*)
{
    if (Target != QLatin1Char('M') || MainForm == nullptr)
        return;
    TtvStringGrid* Grid = MainForm->MainNextRaceStringGrid;
    ClearGrid(Grid, 0);
    const int Row = NextRaceRow();
    if (Row == 0) {
        Grid->SetCells(0, 0, QStringLiteral("Next race:"));
        Grid->SetCells(1, 0, MeetingDataLoaded && CheckMeetingOver(9) != 0 ? QStringLiteral("Meeting completed")
                                                                            : QStringLiteral("No races have been setup"));
        return;
    }
    int Drivers = 0;
    for (int Slot = 1; Slot <= CarsInRace(); ++Slot)
        if (!RaceEntries->Name.GetValue(Row, Slot).trimmed().isEmpty())
            ++Drivers;
    const QChar Group = RaceData->Group.GetValue(Row);
    const int Round = OverallRaces->RoundNo.GetValue(OverallRaceNumber);
    const QList<QPair<QString, QString>> Lines{
        {QStringLiteral("Class:"), RaceData->Name.GetValue(Row).trimmed()},
        {QStringLiteral("Group:"), Group == QLatin1Char(' ') ? QString() : QString(Group)},
        {QStringLiteral("Round:"), GetRoundDescription(Round, RaceData->Method.GetValue(Row))},
        {LivePreferences->DescriptionMeetingRace + QStringLiteral(":"),
         QStringLiteral("%1 of %2").arg(OverallRaceNumber).arg(OverallRaces->RacePointer.GetLength())},
        {QStringLiteral("Start:"), StartMethodText(GetStartMethod(nullptr, OverallRaceNumber))},
        {LivePreferences->DescriptionDriver + QStringLiteral("s:"), QString::number(Drivers)},
    };
    for (int i = 0; i < Lines.size(); ++i) {
        Grid->SetCells(0, i, Lines[i].first);
        Grid->SetCells(1, i, Lines[i].second);
    }
}

void ClearNextRaceDetails() { RecordBoundaryCall(QStringLiteral("ClearNextRaceDetails")); }

void DisplayNextRaceGrid()
{
    RecordBoundaryCall(QStringLiteral("DisplayNextRaceGrid"));
    if (MainForm == nullptr)
        return;
    SetupGridHeadings();
    TtvStringGrid* Grid = MainForm->NextRaceGrid;
    ClearGrid(Grid, 1);
    MainForm->NextRaceGridCaptionPanel->setText(QStringLiteral("Grid of next race"));
    const int Row = NextRaceRow();
    if (Row == 0)
        return;
    int Place = 0;
    for (int Slot = 1; Slot <= CarsInRace() && Place + 1 < Grid->RowCount(); ++Slot) {
        const QString Name = RaceEntries->Name.GetValue(Row, Slot).trimmed();
        if (Name.isEmpty())
            continue;
        ++Place;
        Grid->SetCells(0, Place, QString::number(Place));
        Grid->SetCells(1, Place, LivePreferences->CarFlag.GetValue(Slot));
        Grid->SetCells(2, Place, Name);
        Grid->SetCells(3, Place, FrequencyText(Row, Slot));
        const int Transponder = RaceEntries->AMBrc.GetValue(Row, Slot);
        Grid->SetCells(4, Place, Transponder != 0 ? QString::number(Transponder) : QString());
    }
    MainForm->CallGridsButton->setText(QStringLiteral("Call Grids"));
}

void CallGrids(int GridPlace, bool FinalsRestriction)
{
    if (!RecordBoundaryCall(QStringLiteral("CallGrids"), GridPlace, FinalsRestriction))
        LogText(QStringLiteral("CallGrids"), QStringLiteral("place %1, finals restriction %2").arg(GridPlace).arg(FinalsRestriction));
}
