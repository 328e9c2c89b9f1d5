#pragma once
// The "All Driver Data" window: every entry of the meeting in one grid, one row per driver and
// class, the entry's data followed by the driver's result in every round run. A heading sorts,
// an entry cell opens the entry in the driver-only setup screen, a result cell the race's
// results display. The rows come from TAllDriverData.

#include "kit/tvFormScreen.h"
#include "setup/AllDriversGrid.h"

#include <QImage>

class QLabel;
class TCustomDialogForm;
class QPushButton;
class TtvStringGrid;

class TAllDriverDataForm : public TtvFormScreen {
public:
    explicit TAllDriverDataForm(QWidget* Parent = nullptr);

    // Numbers the columns, reads the meeting's race result files twice (the rounds, then the
    // results) and builds, sorts and shows the rows. Wait, when given, shows the step.
    void Gather(TCustomDialogForm* Wait);

    TtvStringGrid* ViewStringGrid = nullptr;
    const TAllDriverData& Data() const { return FData; }

    // The grid's handlers.
    void ViewStringGridFixedRowClick(int Col);
    void ViewStringGridFixedColClick(int Row);
    void ViewStringGridOnCellEditor(int Col, int Row);

private:
    void FillAllDriverDataGrid();
    void FitColumns(const QList<QStringList>& Rows);
    void SortAllDriverData();
    // Reads every race result file of the meeting; CountOnly finds the rounds, else merges.
    void ReadResults(bool CountOnly);
    void MergeFile(const QString& FileName);
    void MarkSortHeading();

    TAllDriverData FData;
    QImage CellImage1;
    QLabel* HeadingLabel = nullptr;
    QPushButton* CloseButton = nullptr;
    // The next cell click only selects the row (it followed a click in the first column).
    bool FRowClickOnly = false;
    int FSelectedRow = -1;
};

// The command: refused while the setup screen is open; otherwise the window, modally.
void ShowAllDriverData();
// The text of that refusal.
extern const QString EntriesAlreadyOpenText;
