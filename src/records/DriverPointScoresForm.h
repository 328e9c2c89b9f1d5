#pragma once
// The Driver Point Scores window: the settings of one point score at a time, chosen by number,
// every control bound to that number's element of its setting and bound again when the number
// changes; the commands come from records/DriverPointScoresCommands. It frees itself when
// closed, saving the set when anything changed.

#include "kit/tvFormScreen.h"

#include <QList>
#include <QPointer>
#include <functional>

class QLabel;
class QPushButton;
class QSpinBox;
class TtvCheckBox;
class TtvComboBox;
class TtvEdit;
class TtvRadioButton;
class TtvStringGrid;

class TDriverPointScoresForm : public TtvFormScreen {
    Q_OBJECT

public:
    TDriverPointScoresForm();

    // Shows CurrentDpsNumber: enables, binds and fills every control, or says it is not in use.
    void ShowNumber();
    void SetNumber(int Number);

    QPushButton* Command(const QString& Caption) const;
    TtvStringGrid* Grid(const QString& Name) const;

protected:
    void FormClose(TCloseAction& Action) override;

private:
    TtvStringGrid* MakePointsGrid(QWidget* Parent, const QString& Name);
    void FillGrids();

    QSpinBox* DPSNoEdit = nullptr;
    QLabel* PreferenceNameLabel = nullptr;
    QLabel* CurrentPanel1 = nullptr;
    QWidget* SettingsPanel = nullptr;
    TtvEdit* DescriptionEdit = nullptr;
    TtvCheckBox* AutoUpdateCheckBox = nullptr;
    TtvEdit* NumberMeetingsEdit = nullptr;
    TtvEdit* NumberDroppedEdit = nullptr;
    TtvEdit* WeightEdit = nullptr;
    TtvComboBox* ComboBox1 = nullptr;
    TtvComboBox* PointsMethodComboBox = nullptr;
    TtvComboBox* ComboBox3 = nullptr;
    TtvCheckBox* CheckBox1 = nullptr;
    TtvCheckBox* ConsecutiveCheckBox = nullptr;
    TtvCheckBox* NoPointsDNSCheckBox = nullptr;
    TtvCheckBox* QualifyingCheckBox = nullptr;
    TtvCheckBox* WinstonCheckBox = nullptr;
    TtvCheckBox* DropDPSFromFirstCheckBox2 = nullptr;
    TtvComboBox* ID2DisqComboBox = nullptr;
    TtvRadioButton* EqualRadioButton = nullptr;
    TtvRadioButton* NotEqualRadioButton = nullptr;
    QLabel* DisqualifyID2Label = nullptr;
    TtvCheckBox* DisqualifyByID1CheckBox = nullptr;
    TtvCheckBox* SkipDisqualifyCheckBox = nullptr;
    TtvEdit* EachLeadEdit = nullptr;
    TtvEdit* MostLeadEdit = nullptr;
    QSpinBox* FinalNumberEdit = nullptr;
    TtvStringGrid* ExcludedMeetingsStringGrid = nullptr;
    TtvStringGrid* PointsForFinalsStringGrid = nullptr;
    TtvStringGrid* PointsForQualStringGrid = nullptr;
    TtvStringGrid* WinstonStringGrid = nullptr;
    TtvStringGrid* PointsByFinalsStringGrid = nullptr;
    TtvEdit* CellEdit = nullptr;
};

extern QPointer<TDriverPointScoresForm> DriverPointScoresForm;

// Opens the window on point score 1 (or brings the open one forward).
void ShowDriverPointScoresWindow();
