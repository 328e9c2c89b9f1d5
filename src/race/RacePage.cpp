#include "race/RacePage.h"

#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "race/RaceView.h"

THTMLRacePassedData HTMLviaLANRaceData;
THTMLPracticePassedData HTMLviaLANPracticeData;

bool LocalNetworkPageWanted(const TPreferences& P, bool Practice)
{
    return P.HTMLviaLANUse && (Practice ? P.HTMLPractice == QChar(u'A') : P.HTMLCurrentRace == QChar(u'A'));
}
QString HTMLviaLANRaceFileName;

namespace {

// A page column: the grid column it shows, the line of that column's heading it takes, and
// whether a car's cell comes from its lower grid row.
struct TPageColumn {
    int GridColumn;
    int HeadingLine;
    bool LowerRow;
};
// Position, transponder, car, name, details, laps, time, best lap, last lap, gap to the leader.
constexpr TPageColumn PageColumns[RacePageColumns] = {{0, 1, false}, {1, 2, true},  {2, 1, false}, {4, 1, false},
                                                      {4, 2, true},  {5, 1, false}, {6, 1, false}, {7, 2, true},
                                                      {7, 1, false}, {8, 2, true}};

// Line Number (from 1) of a grid cell that may hold two; empty when it has none.
QString CellLine(const QString& Cell, int Number)
{
    const QStringList Lines = Cell.split(QLatin1Char('\r'));
    return Number <= Lines.size() ? Lines.at(Number - 1) : QString();
}

void FillPracticeData(const TRaceView& View)
{
    THTMLPracticePassedData& Data = HTMLviaLANPracticeData;
    const int Windows = View.PracticeClassWindowCount();
    if (Windows < 1)
        return;
    const TtvTextCells* First = View.PracticeClassCells(0);
    Data.HeaderRow.clear();
    for (int Column = 0; First != nullptr && Column < First->ColCount(); ++Column)
        Data.HeaderRow.append(First->Cells(Column, 0));
    Data.ClassName.clear();
    Data.CellData.clear();
    for (int Window = 0; Window < Windows; ++Window) {
        Data.ClassName.append(View.PracticeClassHeading(Window));
        QList<QStringList> Columns;
        if (const TtvTextCells* Grid = View.PracticeClassCells(Window))
            for (int Column = 0; Column < Grid->ColCount(); ++Column) {
                QStringList Rows;
                for (int Row = 1; Row < Grid->RowCount(); ++Row)
                    Rows.append(Grid->Cells(Column, Row));
                Columns.append(Rows);
            }
        Data.CellData.append(Columns);
    }
}

void FillRaceData(const TRaceView& View)
{
    THTMLRacePassedData& Data = HTMLviaLANRaceData;
    const TtvTextCells& Grid = View.RaceCells();
    // Built afresh each time, so a heading of an earlier race that had a second line does
    // not stay behind.
    Data.HeaderRow.clear();
    for (const TPageColumn& Column : PageColumns)
        Data.HeaderRow.append(CellLine(Grid.Cells(Column.GridColumn, 0), Column.HeadingLine));
    const int Cars = (Grid.RowCount() - 1) / 2;
    // The page has its ten columns, however many the grid has.
    Data.CellData = QList<QStringList>(RacePageColumns, QStringList(Cars));
    for (int Car = 0; Car < Cars; ++Car)
        for (int Page = 0; Page < RacePageColumns; ++Page) {
            const TPageColumn& Column = PageColumns[Page];
            Data.CellData[Page][Car] = Grid.Cells(Column.GridColumn, 2 * Car + (Column.LowerRow ? 2 : 1));
        }
    const QStringList Times = View.TimeLabelTexts();
    Data.RemainingLabel = Times.value(0);
    Data.RemainingTime = Times.value(1);
    Data.ElapsedLabel = Times.value(2);
    Data.ElapsedTime = Times.value(3);
}

}  // namespace

void FillLocalNetworkPageData(const TRaceView& View, bool Practice)
{
    // The headings go into the race record for either kind; the practice page shows neither.
    HTMLviaLANRaceData.RaceHeading1 = MeetingDescription;
    HTMLviaLANRaceData.RaceHeading2 = View.RaceDetailsText();
    if (Practice)
        FillPracticeData(View);
    else
        FillRaceData(View);
}
