#pragma once
// The standings window: the class shown, the legend of the two row marks and a grid of place,
// driver and result. It draws what WorkOutCurrentStandings returns; a second instance is the copy
// on a further monitor.

#include "kit/tvFormScreen.h"
#include "race/CurrentStandings.h"

#include <QPointer>

class TtvLabel;
class TtvPanel;
class TtvStringGrid;

// The window's place when nothing is saved: this wide, down the right-hand edge.
inline constexpr int CurrentResultsFormWidth = 200;

class TCurrentResultsForm : public TtvFormScreen {
    Q_OBJECT

public:
    TCurrentResultsForm();

    // CurrentResultsFormWidth wide, its whole frame down the work area's right-hand edge from top
    // to bottom.
    void PlaceAtRightEdge(const QRect& WorkArea);
    // The legend's colours and the grid's headings, with one empty row.
    void SetUpLooks();
    // Draws one update with the window's drawing held until the grid is whole.
    void ApplyStandings(const TStandingsChange& Change);
    // Blanks every cell below the heading; the row count stays.
    void ClearGrid();
    // Caption, the whole grid with the row marks, and the label into Copy.
    void CopyInto(TCurrentResultsForm* Copy) const;

    TtvStringGrid* Grid() const { return CurrentResultsDisplayStringGrid; }
    QString ClassText() const;
    // The row mark of grid row Row.
    int RowMark(int Row) const;
    // The colours a data cell of Row is drawn in.
    void RowColours(int Row, QColor& Background, QColor& Text) const;
    TtvLabel* InRaceLegend() const { return InThisRaceLabel; }
    TtvLabel* EstimateLegend() const { return BasedOnEstimateLabel; }
    TtvPanel* EstimateLegendPanel() const { return tvPanel3; }

protected:
    void FormClose(TCloseAction& Action) override;

private:
    TtvPanel* CurrentResultsDisplayPanel = nullptr;
    TtvLabel* CurrentResultsDisplayLabel = nullptr;
    TtvPanel* tvPanel1 = nullptr;
    TtvLabel* InThisRaceLabel = nullptr;
    TtvPanel* tvPanel3 = nullptr;
    TtvLabel* BasedOnEstimateLabel = nullptr;
    TtvPanel* tvPanel2 = nullptr;
    TtvStringGrid* CurrentResultsDisplayStringGrid = nullptr;
};

// The window and its copy on a further monitor; empty while closed.
extern QPointer<TCurrentResultsForm> CurrentResultsForm;
extern QPointer<TCurrentResultsForm> MultipleMonitorCurrentResultsForm;
