#pragma once
// The fee controls of the drivers page: the auto-calc switch of the selected entry, the class
// count, the fee details and the driver's total, the misc items grid, and the reason for a fee
// typed by hand. The calculation tells the panel what to show.

#include "setup/EntryFees.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class TtvCheckBox;
class TtvEdit;
class TtvStringGrid;

class TEntryFeePanel : public QWidget, public TFeeScreen {
public:
    // FeeEdit is the page's fee field; Refresh redraws the entries grid (true: count a change).
    TEntryFeePanel(QWidget* Parent, TtvEdit* FeeEdit, std::function<void(bool)> Refresh);

    // The entry at Row, Slot was selected: the controls are laid out for it and it is calculated.
    void Select(int Row, int Slot);
    // Lays out the fee controls for the selected entry and spreads its auto-calc flag.
    void SetupForAutoCalc(bool Reverse);
    void UseAutoCalcCheckBoxClick();
    // Opens the preferences at the fee settings, then lays out and calculates the entry again.
    void AutoCalcSettingsQuickLinkClick();

    int SelectedRow() const override { return FRow; }
    int SelectedSlot() const override { return FSlot; }
    void ShowNoDriver() override;
    void DisableFeeEdit() override;
    void ShowCalculated(const TFeeShown& Shown) override;
    void MarkChanged() override;

    QPushButton* AutoCalcSettingsQuickLink = nullptr;
    QComboBox* AutoCalcDetailsComboBox = nullptr;

private:
    void FillMiscGrid();

    TtvEdit* FFeeEdit;
    std::function<void(bool)> FRefresh;
    int FRow = 1;
    int FSlot = 1;

    TtvCheckBox* UseAutoCalcCheckBox = nullptr;
    QLabel* ClassNoLabel = nullptr;
    QLabel* TotalEntryFeeLabel = nullptr;
    QLabel* Misc3Label = nullptr;
    TtvStringGrid* MiscFeesStringGrid = nullptr;
    TtvEdit* MiscItemsEdit = nullptr;
    QLabel* ReasonManualLabel = nullptr;
    TtvEdit* ReasonManuaEdit = nullptr;
};
