#pragma once
// Preference pages with tables of their own: Frequencies (conversion table, turn-dial bands,
// validation patterns), Race settings > Running & Finish (the decoder address table and its
// drag), Flags/Numbers (the car positions) and Transponders > MyLaps (the club transponder sets).
// Their tables' rules are in FrequencyTables, DecoderAddressTable and CarIdentityTables.

#include "kit/tvSeam.h"
#include "kit/tvAutoArrays.h"
#include "preferences/PreferencePage.h"

#include <QPointer>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TtvCheckListBox;
class TtvComboBox;
class TtvEdit;
class TtvStringGrid;

// The page entries of these four pages.
TPrefPageTable RunningPreferencePages();

// Places a page's own widgets below the controls of its table.
void AddBelowTable(TPreferencePageForm& Page, QWidget* Widget);
// A page's grid of Columns columns, FixedRows heading rows and FixedCols fixed columns.
TtvStringGrid* MakePageGrid(QWidget* Parent, const QString& Name, int Columns, int FixedRows, int FixedCols);
// A cell editor of a page's grid, hidden until a cell is edited and again when left.
TtvEdit* MakeCellEdit(QWidget* Parent, const QString& Name);

// The set chosen on the MyLaps page (from 1); 1 each time the page is made.
extern int32_t ClubTransponderSelectedSet;

class TPreferencesFrequencyForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;
    ~TPreferencesFrequencyForm() override;

    TtvStringGrid* FreqConvStringGrid = nullptr;
    TtvCheckListBox* TurnDialCheckListBox = nullptr;
    QLabel* TurnDialLabel = nullptr;
    TtvStringGrid* FrequencyValidationStringGrid = nullptr;
    QLineEdit* FrequencyValidationEdit = nullptr;

    // The band shown in the member list (from 1).
    int SelectedBand() const { return FBand; }
    // Shows the members of Band, storing the ticks of the band shown before.
    void SelectBand(int Band);
    // Puts pattern Row (from 1) into the pattern edit.
    void SelectPattern(int Row);

protected:
    void PageCreated() override;
    void CopyBackUnbound() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void DrawBandMembers();
    void StoreTicks();
    void PatternTextChanged(const QString& Text);

    std::unique_ptr<TResizeIntegerX2> FBandDataCopy;
    TtvEdit* FConvEdit = nullptr;
    TtvEdit* FBandEdit = nullptr;
    int FBand = 1;
    int FPatternRow = 0;
    bool FFillingPattern = false;

    TtvStringGrid* TurnDialStringGrid = nullptr;
};

class TPreferencesRaceSettingsRunningForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;
    ~TPreferencesRaceSettingsRunningForm() override;

    TtvStringGrid* IntermediateAddressesStringGrid = nullptr;
    QPushButton* ScanButton = nullptr;
    QLabel* InUseLabel = nullptr;
    QWidget* DragForm = nullptr;
    QLabel* DragLabel = nullptr;
    QTimer* DragTimer = nullptr;

    int DragState() const { return FDragState; }
    // The enabling of the intermediate decoder controls, as at creation and on each click of
    // the box that uses them.
    void EnableIntermediateControls();
    void ResetAddressRows();
    void ScanButtonClick();
    // The hold timer's handler.
    void DragTimerTimer();

protected:
    void PageCreated() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void AddressMouseDown(int Y);
    void AddressMouseUp();
    void DragMove(const QPoint& GlobalPos);
    void DragDrop();
    QList<QWidget*> IntermediateControls() const;

    uint8_t FDragState = 0;
    int FDropElement = 0;
    bool FLocked = false;
};

class TPreferencesFlagNumbersForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;

    TtvStringGrid* GeneralCarFlagStringGrid = nullptr;
    QPushButton* NumbersButton = nullptr;
    QPushButton* ColoursButton = nullptr;

    void ResetRows();

protected:
    void PageCreated() override;

private:
    void ApplyPreset(int Preset);

    TtvEdit* FFlagEdit = nullptr;
    TtvEdit* FKeyEdit = nullptr;
};

class TPreferencesTranspondersAMBrcForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;

    TtvStringGrid* AMBrcStringGrid = nullptr;
    TtvComboBox* SetComboBox = nullptr;
    QPushButton* CollectButton = nullptr;
    QWidget* SetGroup = nullptr;

    // Draws car Car's row.
    void DrawCar(int Car);
    void DrawAllCars();
    // After the number of sets changed.
    void SetsChanged();
    void CollectButtonClick();

protected:
    void PageCreated() override;
    void FormClose(TCloseAction& Action) override;

private:
    TtvEdit* FNumberEdit = nullptr;
};
