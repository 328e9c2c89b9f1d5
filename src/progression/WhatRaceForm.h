#pragma once
// The race chooser's dialog ("Race Number"): the races or classes, the finals of the chosen
// class, the number of races to use and the links to the preference pages that decide them.

#include "kit/tvCustomDialogForm.h"
#include "progression/RaceChooser.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QRadioButton;

class TWhatRaceForm : public TCustomDialogForm {
    Q_OBJECT

public:
    // Options as for GetRaceNumber; InitialItem 1-based.
    TWhatRaceForm(const QString& Options, int InitialItem, bool MultiSelect, QObject* AOwner = nullptr);
    // The option letters it was opened with.
    const QString& Options() const { return FOptions; }

    QListWidget* RaceListBox = nullptr;
    QListWidget* TreeListBox = nullptr;
    QGroupBox* NumberOfRacesGroupBox = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QLabel* SortFinalsLinkLabel = nullptr;
    QLabel* CarsInRaceLinkLabel = nullptr;
    QLabel* HeatSortsLinkLabel = nullptr;
    QLabel* CombingHeatsLinkLabel = nullptr;

    // The race rows of the chosen items, in list order (the first item when none is chosen).
    QList<int> ChosenRows() const;
    // The number of the chosen final; 0 without the finals list.
    int ChosenFinal() const;
    // The number-of-races choice (1 to 3); 0 when the group is not shown.
    int NumberOfRacesChoice() const;

private:
    void FillFinals();

    QString FOptions;
    TRaceChooserList FList;
    QList<TRaceChooserFinal> FFinals;

    QRadioButton* RadioButton2 = nullptr;
    QLabel* ClashLabel = nullptr;
};
