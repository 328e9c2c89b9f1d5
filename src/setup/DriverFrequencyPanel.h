#pragma once
// The frequencies of the selected entry on the drivers page (the edits of a crystal radio, the
// pick list, the radio kind and the frequency in use), and the screen's frequency commands:
// the display mode, the frequency list, clash resolution and Restore.

#include <QList>
#include <functional>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class TSetupMeetingsForm;
class TtvComboBox;
class TtvEdit;

class TDriverFrequencyPanel : public QWidget {
public:
    TDriverFrequencyPanel(TSetupMeetingsForm* Form, QWidget* Parent);

    // The panel and its commands, or the note that frequencies are not used.
    void SetFrequenciesUsed(bool Used);
    // Creates the NumberFrequencies edits; nothing when they exist.
    void SetupFrequencyEdits();
    // Shows and binds the frequencies of the entry at Row, Slot (converted to the display mode).
    void ShowEntry(int Row, int Slot);
    // The pick list filled from the conversion table and the bands.
    void FillFrequencyPickList();
    // The caption of the display-mode command for FrequencyDisplayMode.
    static QString DisplayModeCaption();
    // Shows the display mode on its button.
    void SetupViewFreqToolButton();
    // Rebuilds the entries grid after a frequency edit.
    std::function<void()> RebuildGrid;

    // ---- Commands ----
    void ViewFreqToolButtonClick();
    void ListSameFrequenciesButtonClick();
    void FreqResolnClick();
    void BRCAFreqButtonClick();
    void RestoreFreqsButtonClick();
    void QuickFrequencyComboBoxClick(int Position);
    void ClearSpecialLabelClick();
    void FrequenciesSettingsLabelClick();
    void SelectedFrequencyComboBoxChange();
    void DriverFrequencyEditExit(TtvEdit* Edit);

    const QList<TtvEdit*>& FrequencyEdits() const { return FFrequencyEdits; }

private:
    void ConvertEntryTexts(int Row, int Slot);
    void BuildSelectedFrequencyList();
    void Refresh(bool Changed);

    TSetupMeetingsForm* FForm;
    QWidget* FrequencyTools = nullptr;
    QPushButton* ViewFreqToolButton = nullptr;
    QWidget* FrequenciesPanel = nullptr;
    QComboBox* QuickFrequencyComboBox = nullptr;
    QLabel* SpecialFrequencyLabel = nullptr;
    QPushButton* ClearSpecialLabel = nullptr;
    QPushButton* FrequenciesSettingsLabel = nullptr;
    QWidget* SelectedFrequencyPanel = nullptr;
    QLabel* SelectedFrequencyLabel = nullptr;
    TtvComboBox* SelectedFrequencyComboBox = nullptr;
    QLabel* NoFrequenciesPanel = nullptr;
    QList<TtvEdit*> FFrequencyEdits;
    bool FFilling = false;
};
