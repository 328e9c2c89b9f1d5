/*
 * Shows and edits the fee of one selected entry, either as a calculated amount with its details or
 * as a fee typed by hand with a reason. Select stores the row and slot first, since every binding
 * and calculation here uses them. SetupForAutoCalc then chooses which controls are visible and
 * starts the calculation through SpreadAutoCalcFlag, and AutoCalculate answers by calling the
 * TFeeScreen methods of this panel. The fees, flags and item counts themselves stay in
 * RaceEntries.
 */
#include "setup/EntryFeePanel.h"
#include "kit/tvColours.h"

#include "kit/tvCheckBox.h"
#include "kit/tvEdit.h"
#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "setup/MeetingSetupServices.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int MiscItemColumn = 1;

// The longer list counts, so an item with only a description or only a fee still gets a row: 3
// descriptions and 5 fees give 5 rows.
int MiscItemRows()
{
    return std::max(LivePreferences->AutoCalcMiscDesc.GetLength(), LivePreferences->AutoCalcMiscFee.GetLength());
}

}  // namespace

TEntryFeePanel::TEntryFeePanel(QWidget* Parent, TtvEdit* FeeEdit, std::function<void(bool)> Refresh)
    : QWidget(Parent), FFeeEdit(FeeEdit), FRefresh(std::move(Refresh))
{
    setObjectName(QStringLiteral("EntryFeePanel"));
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    const auto Label = [&](const char* Name, const QString& Text) {
        auto* Shown = new QLabel(Text, this);
        Shown->setObjectName(QString::fromLatin1(Name));
        Shown->setTextFormat(Qt::PlainText);
        Layout->addWidget(Shown);
        return Shown;
    };
    AutoCalcSettingsQuickLink = new QPushButton(QStringLiteral("Auto Calc Settings"), this);
    AutoCalcSettingsQuickLink->setObjectName(QStringLiteral("AutoCalcSettingsQuickLink"));
    AutoCalcSettingsQuickLink->setFlat(true);
    AutoCalcSettingsQuickLink->setCursor(Qt::PointingHandCursor);
    AutoCalcSettingsQuickLink->setStyleSheet(FrameLinkStyleSheet() + QStringLiteral(" text-align: left;"));
    Layout->addWidget(AutoCalcSettingsQuickLink);
    connect(AutoCalcSettingsQuickLink, &QPushButton::clicked, this, [this] { AutoCalcSettingsQuickLinkClick(); });
    UseAutoCalcCheckBox = new TtvCheckBox(this);
    UseAutoCalcCheckBox->setObjectName(QStringLiteral("UseAutoCalcCheckBox"));
    UseAutoCalcCheckBox->setText(QStringLiteral("Use Auto Calc for this driver"));
    Layout->addWidget(UseAutoCalcCheckBox);
    connect(UseAutoCalcCheckBox, &QCheckBox::clicked, this, [this] { UseAutoCalcCheckBoxClick(); });
    ClassNoLabel = Label("ClassNoLabel", QString());
    AutoCalcDetailsComboBox = new QComboBox(this);
    AutoCalcDetailsComboBox->setObjectName(QStringLiteral("AutoCalcDetailsComboBox"));
    Layout->addWidget(AutoCalcDetailsComboBox);
    TotalEntryFeeLabel = Label("TotalEntryFeeLabel", QString());
    Misc3Label = Label("Misc3Label", QStringLiteral("Select Misc Fees"));
    MiscFeesStringGrid = new TtvStringGrid(this);
    MiscFeesStringGrid->setObjectName(QStringLiteral("MiscFeesStringGrid"));
    MiscFeesStringGrid->SetColCount(2);
    MiscFeesStringGrid->SetFixedCols(0);
    MiscFeesStringGrid->SetFixedRows(1);
    MiscFeesStringGrid->setMinimumHeight(90);
    Layout->addWidget(MiscFeesStringGrid);
    MiscItemsEdit = new TtvEdit(MiscFeesStringGrid);
    MiscItemsEdit->setObjectName(QStringLiteral("MiscItemsEdit"));
    MiscItemsEdit->hide();
    MiscFeesStringGrid->OnCellEditor = [this](TtvStringGrid*, int Col, int Row, QWidget*& Ctrl1, QWidget*&) {
        // Row 0 is the heading. With no items set up the grid still has a blank row 1, and Row > 0
        // items keeps the editor off it.
        if (Col != MiscItemColumn || Row < 1 || Row > MiscItemRows())
            return;
        // The grid row is also the item number, as both count from 1. FRow and FSlot are read when
        // the cell opens, so the edit follows the entry selected at that moment.
        MiscItemsEdit->Setup(TtvBinding(RaceEntries->AutoCalcMiscItems, FRow, FSlot, Row), TV_INTEGER_NUMBER);
        Ctrl1 = MiscItemsEdit;
    };
    connect(MiscItemsEdit, &QLineEdit::editingFinished, this, [this] {
        // The edit is closed before the calculation, because AutoCalculate reads the item counts
        // from RaceEntries and not from the edit. The grid is filled last to show the count as
        // stored.
        MiscItemsEdit->Close();
        AutoCalculate(FRow, FSlot, this, false, false);
        FillMiscGrid();
    });
    ReasonManualLabel = Label("ReasonManualLabel", QStringLiteral("Reason for Manual Fee"));
    ReasonManuaEdit = new TtvEdit(this);
    ReasonManuaEdit->setObjectName(QStringLiteral("ReasonManuaEdit"));
    Layout->addWidget(ReasonManuaEdit);
}

void TEntryFeePanel::Select(int Row, int Slot)
{
    FRow = Row;
    FSlot = Slot;
    // With true the selected entry takes over the flag of the driver's other entries; false here
    // would let a mere selection overwrite theirs.
    SetupForAutoCalc(true);
    FillMiscGrid();
}

void TEntryFeePanel::SetupForAutoCalc(bool Reverse)
{
    const TPreferences& P = *LivePreferences;
    // The calculation needs the ID2 codes, so with OptionsID2 off the panel lays itself out for a
    // typed fee even when AutoCalcUse is on.
    const bool Shown = P.AutoCalcUse && P.OptionsID2;
    AutoCalcSettingsQuickLink->setVisible(Shown);
    UseAutoCalcCheckBox->setVisible(P.AutoCalcUse);
    const bool Calculated = Shown && RaceEntries->AutoCalcFees.GetValue(FRow, FSlot);
    // A fee typed by hand has no calculation to detail.
    for (QWidget* Control : std::initializer_list<QWidget*>{ClassNoLabel, AutoCalcDetailsComboBox, TotalEntryFeeLabel, Misc3Label,
                                                            MiscFeesStringGrid})
        Control->setVisible(Calculated);
    ReasonManualLabel->setVisible(!Calculated && P.AutoCalcUse);
    ReasonManuaEdit->setVisible(!Calculated && P.AutoCalcUse);
    // Only the typed fee is bound and enabled here; for a calculated one ShowCalculated binds the
    // same field and disables it.
    if (!Calculated) {
        FFeeEdit->setEnabled(true);
        FFeeEdit->Setup(TtvBinding(RaceEntries->EntryFees, FRow, FSlot), TV_REAL_NUMBER);
        if (P.AutoCalcUse)
            ReasonManuaEdit->Setup(TtvBinding(RaceEntries->FeeReason, FRow, FSlot), TV_LONG_STRING);
    }
    // This calculates each entry of the driver, and calls back into ShowCalculated when the
    // selected one is reached.
    SpreadAutoCalcFlag(FRow, FSlot, Reverse, this);
    // The box is bound after the spreading, which may have changed the flag of the selected entry.
    UseAutoCalcCheckBox->Setup(TtvBinding(RaceEntries->AutoCalcFees, FRow, FSlot), TV_CHECKBOX_BOOLEAN);
}

void TEntryFeePanel::UseAutoCalcCheckBoxClick()
{
    if (!LivePreferences->AutoCalcUse)
        return;
    // The box is closed first because SetupForAutoCalc reads the flag from RaceEntries. Passing
    // false then copies the new choice to the driver's other entries.
    UseAutoCalcCheckBox->Close();
    SetupForAutoCalc(false);
}

void TEntryFeePanel::AutoCalcSettingsQuickLinkClick()
{
    SetupServices().OpenPreferencesPage(QStringLiteral("Driver Entry"));
    // The settings may have changed the codes, the fees or the switch itself.
    SetupForAutoCalc(false);
    if (LivePreferences->AutoCalcUse)
        AutoCalculate(FRow, FSlot, this, false, false);
}

void TEntryFeePanel::FillMiscGrid()
{
    const int Items = MiscItemRows();
    MiscFeesStringGrid->SetRowCount(1 + std::max(1, Items));
    MiscFeesStringGrid->SetRows(0, {QStringLiteral("Description"), QStringLiteral("# Items")});
    // Row 1 is cleared for the case of no items, when the loop below writes nothing.
    MiscFeesStringGrid->SetRows(1, {QString(), QString()});
    for (int Item = 1; Item <= Items; ++Item)
        MiscFeesStringGrid->SetRows(Item, {LivePreferences->AutoCalcMiscDesc.GetValue(Item),
                                           QString::number(RaceEntries->AutoCalcMiscItems.GetValue(FRow, FSlot, Item))});
}

void TEntryFeePanel::ShowNoDriver()
{
    // The details of the driver shown before would otherwise stay in the box.
    AutoCalcDetailsComboBox->clear();
    MiscFeesStringGrid->setEnabled(true);
}

// AutoCalculate calls this once it has found a driver's name, before it may ask about differing
// codes.
void TEntryFeePanel::DisableFeeEdit() { FFeeEdit->setEnabled(false); }

// AutoCalculate calls this only for the entry that SelectedRow and SelectedSlot name, so binding
// by FRow and FSlot fits the figures in Shown.
void TEntryFeePanel::ShowCalculated(const TFeeShown& Shown)
{
    FFeeEdit->Setup(TtvBinding(RaceEntries->EntryFees, FRow, FSlot), TV_REAL_NUMBER);
    FFeeEdit->setEnabled(false);
    ClassNoLabel->setText(Shown.ClassLabel);
    AutoCalcDetailsComboBox->clear();
    AutoCalcDetailsComboBox->addItems(Shown.Details.Lines);
    // The first line is the heading of the details, which is what the closed box then shows.
    AutoCalcDetailsComboBox->setCurrentIndex(0);
    TotalEntryFeeLabel->setText(QStringLiteral("Total fee for Driver: ") + QString::number(Shown.Details.Total, 'f', 2));
    UseAutoCalcCheckBox->setEnabled(Shown.UseAutoCalcEnabled);
    if (Shown.FeeChanged)
        MarkChanged();
    // FeeChanged speaks of the selected entry alone. Other entries may have got new fees in the
    // same calculation, so a list that shows fees is redrawn in either case, without counting a
    // change.
    if (LivePreferences->ShowEntryFeeInList)
        FRefresh(false);
}

void TEntryFeePanel::MarkChanged() { FRefresh(true); }
