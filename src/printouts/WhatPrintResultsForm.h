#pragma once
// The dialog that prints stored races again ("Print Race Results"): one race, a class, a round or
// final leg or the whole meeting, as results and/or analysis, to the destinations ticked beside
// it. Its select-only form ("Select Race") only picks one stored race for another dialog.

#include "kit/tvCustomDialogForm.h"
#include "printouts/RaceResultsReprint.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;

class TWhatPrintResultsForm : public TCustomDialogForm {
    Q_OBJECT

public:
    explicit TWhatPrintResultsForm(bool SelectOnly, QObject* AOwner = nullptr);

    QPushButton* PrintButton = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* SingleRaceLabel = nullptr;
    QListWidget* ListBoxRace = nullptr;
    QListWidget* ListBoxClass = nullptr;
    QListWidget* ListBoxRound = nullptr;
    QCheckBox* AllMeetingCheckBox = nullptr;
    QCheckBox* ResultsCheckBox = nullptr;
    QCheckBox* AnalysisCheckBox = nullptr;
    QCheckBox* ProgressiveCheckBox = nullptr;

    // The handlers of the lists and boxes (a click acts on the item already chosen).
    void ListBoxRaceClick();
    void ListBoxClassClick();
    void ListBoxRoundClick();
    void AllMeetingCheckBoxClick();
    void ListBoxReportClick();
    void ListBoxRaceDblClick();
    void PrintButtonClick();
    void UpdatePrintResultsButton();

    // What the lists and boxes say now.
    TReprintChoice Choice() const;
    // The number of the chosen race's file; 0 when none is chosen.
    int ChosenRaceNumber() const;
    // The race files in list order (full paths).
    const QStringList& RaceFiles() const { return FRaceFiles; }

private:
    bool FSelectOnly;
    QStringList FRaceFiles;

    QGroupBox* GroupBox1 = nullptr;
    QLabel* AllRacesInClassLabel = nullptr;
    QLabel* AllRacesInRoundLabel = nullptr;
    QCheckBox* RecordedCheckBox = nullptr;
};

// Opens the dialog. SelectOnly: only the race list, and the number of the chosen race's file is
// the result (0 when none was chosen or the dialog was cancelled); otherwise the result is 0.
int PrintRaceResults(bool SelectOnly);
