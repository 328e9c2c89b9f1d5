#include "progression/MeetingHelpers.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"
#include "kit/tvStringGrid.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/RaceClassTable.h"
#include "setup/RunningOrder.h"

#include <QFontMetrics>

int GetRaceTime(uint16_t RaceNumber, uint16_t Round)
{
    const int Overall = Round != 0 ? RaceNumberInRoundToOverall(RaceNumber, Round) : RaceNumber;
    if (OverallRaces == nullptr || RaceData == nullptr)
        return 0;
    const int OwnTime = OverallRaces->RaceTime.GetValue(Overall);
    if (OwnTime != 0)
        return OwnTime;
    const int Row = OverallRaces->RacePointer.GetValue(Overall);
    if (OverallRaces->RoundNo.GetValue(Overall) <= NumberOfHeatRounds)
        return RaceData->DefaultHeatTime.GetValue(Row);
    return RaceData->DefaultFinalTime.GetValue(Row);
}

namespace {
// The smallest default cell a grid keeps, and what an empty cell measures as.
constexpr int MinimumDefaultColWidth = 10;
constexpr int MinimumDefaultRowHeight = 2;
const QString EmptyCellMeasure = QStringLiteral("A");
constexpr int BoldCellAttribute = 2;
constexpr int CellWidthMargin = 5;
constexpr int CellHeightMargin = 2;
} // namespace

void CheckGridSize(TtvStringGrid* Grid, int& TotalWidth, int& TotalHeight)
{
    LogEnter(QStringLiteral("CheckGridSize,") + Grid->objectName());
    if (Grid->DefaultColWidth() < MinimumDefaultColWidth)
        Grid->SetDefaultColWidth(MinimumDefaultColWidth);
    if (Grid->DefaultRowHeight() < MinimumDefaultRowHeight)
        Grid->SetDefaultRowHeight(MinimumDefaultRowHeight);
    QFont Bold = Grid->font();
    Bold.setBold(true);
    const QFontMetrics Plain(Grid->font());
    const QFontMetrics Strong(Bold);
    for (int Col = 0; Col < Grid->ColCount(); ++Col) {
        for (int Row = 0; Row < Grid->RowCount(); ++Row) {
            QString Text = Grid->Cells(Col, Row);
            if (Text.isEmpty())
                Text = EmptyCellMeasure;
            const QFontMetrics& Metrics = Grid->CellAttribute(Col, Row) == BoldCellAttribute ? Strong : Plain;
            const int Height = Metrics.height() + CellHeightMargin;
            const int Width = Metrics.horizontalAdvance(Text) + CellWidthMargin;
            if (Grid->RowHeights(Row) < Height)
                Grid->SetRowHeights(Row, Height);
            if (Grid->ColWidths(Col) < Width)
                Grid->SetColWidths(Col, Width);
        }
    }
    TotalWidth = 0;
    TotalHeight = 0;
    for (int Col = 0; Col < Grid->ColCount(); ++Col)
        TotalWidth += Grid->ColWidths(Col) + Grid->GridLineWidth();
    for (int Row = 0; Row < Grid->RowCount(); ++Row)
        TotalHeight += Grid->RowHeights(Row) + Grid->GridLineWidth();
    LogExit(QStringLiteral("CheckGridSize"));
}

int32_t RequestData(const QString& Prompt, const QString& Caption, QChar Kind, int32_t& Value)
{
    RecordBoundaryCall(QStringLiteral("RequestData"), Prompt, Caption, Kind, Value);
    // Nothing is asked yet: the request counts as cancelled.
    Value = -1;
    return Value;
}
