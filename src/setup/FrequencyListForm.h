#pragma once
// The frequency list: every frequency value with the drivers who use it, for the meeting's
// entries, the cars of the race window or the driver database, shown in a window of its own per
// source or printed.

#include "kit/tvFormScreen.h"

#include <QList>
#include <QPointer>
#include <QString>

class QCheckBox;
class QPushButton;
class TtvStringGrid;

enum class TFrequencyListSource { Entries = 0, RaceWindow = 1, Database = 2 };

struct TFrequencyListLine {
    QString Value;
    QString Drivers;  // the names joined by ","
    bool operator==(const TFrequencyListLine&) const = default;
};

// The lines of Source in Column's form (as for ConvertFrequencyText), sorted by value: every
// value of the conversion table with ShowUnused, else only the used ones; for the database each
// sub-record's selected frequency only with SelectedOnly, else all of its frequencies.
QList<TFrequencyListLine> BuildFrequencyLines(TFrequencyListSource Source, int Column, bool ShowUnused, bool SelectedOnly);

// The conversion column of the last list built in any frequency list window.
extern int FrequencyListColumn;

class TDisplayAllFreqsForm : public TtvFormScreen {
public:
    TDisplayAllFreqsForm();

    void SetSource(TFrequencyListSource Source) { FSource = Source; }
    TFrequencyListSource Source() const { return FSource; }
    // Shows the list of the window's source in the grid, or prints it.
    void BuildList(bool Print, int Column);
    void ShowAllCheckBoxClick();
    void tvButton1Click();

    TtvStringGrid* DriverListStringGrid = nullptr;
    QCheckBox* ShowUnusedCheckBox = nullptr;
    QCheckBox* ShowSelectedCheckBox = nullptr;
    QPushButton* tvButton1 = nullptr;

protected:
    void FormClose(TCloseAction& Action) override;

private:
    TFrequencyListSource FSource = TFrequencyListSource::Entries;
};

// The window of each source while it is open.
extern QPointer<TDisplayAllFreqsForm> DisplayAllFreqsForms[3];
// Opens (or reuses) the window of Source, builds its list in Column and shows it on top.
TDisplayAllFreqsForm* ShowFrequencyList(TFrequencyListSource Source, int Column);
// The same in the settings' conversion column (FreqConvScreen), as the windows' "List" commands do.
TDisplayAllFreqsForm* ShowFrequencyList(TFrequencyListSource Source);
// Prints the list of Source in Column through the window of that source (the open one or a new
// one), which is closed afterwards.
void PrintFrequencyList(TFrequencyListSource Source, int Column);
