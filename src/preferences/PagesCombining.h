#pragma once
// The three "Combining Results" pages: heats into a qualifying order, rounds into an overall
// result, final legs into a final's result. Each binds its combine method, tie-break and points
// for drivers who did not start, and edits its table of points by finishing position in a grid
// beside buttons that fill the table with common schemes.

#include "preferences/PreferencePage.h"
#include "results/CombineChoices.h"

#include <QList>
#include <QString>
#include <QStringList>

class TResizeInteger;
class TtvEdit;
class TtvStringGrid;
class QPushButton;

// A scheme a "Set" button writes into a points table.
struct TPointsPreset {
    QString Label;
    QList<int> Points;  // element 1 first
};

// The schemes of a page; the legs page's depend on the record's MaximumCars.
QList<TPointsPreset> PointsPresets(TCombineKind Kind, int MaximumCars);
// Writes Preset into Table (emptied first); the number of elements written.
int ApplyPointsPreset(const TPointsPreset& Preset, TResizeInteger& Table);
// Grid row Row (from 0) of Table: position and points while Row is not above the table's
// length, blanks below that.
QStringList PointsGridRow(const TResizeInteger& Table, int Row);
// The rows a table is shown in: one per element, at least one.
int PointsGridRowCount(const TResizeInteger& Table);

class TCombiningPageForm : public TPreferencePageForm {
    Q_OBJECT

public:
    TCombiningPageForm(const TPrefPageSpec& Spec, TCombineKind Kind);

    TCombineKind Kind() const { return FKind; }
    // The points table of the edited record this page shows.
    TResizeInteger& PointsTable() const;

    TtvStringGrid* PointsStringGrid = nullptr;
    TtvEdit* PointsEdit = nullptr;
    QList<QPushButton*> PresetButtons;
    QList<QWidget*> PresetLabels;

    // What the "Set" button of preset Index does.
    void SetPresetClick(int Index);
    // Removes grid row Row's element and shows the shorter table.
    void DeletePointsRow(int Row);

protected:
    void PageCreated() override;

private:
    void KeepUnknownLetters();
    void FitToPanel();
    void DrawPointsLine(int Row);

    TCombineKind FKind;
    QList<TPointsPreset> FPresets;
};

// The page entries of the three pages.
TPrefPageTable CombiningPages();
