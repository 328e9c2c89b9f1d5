#pragma once
// The "Transponder Emulation" window: the drivers the emulation sends for, their lap rhythm, the
// manual send and the info list. What it sends and when is decided in TransponderEmulation.

#include "decoder/TransponderEmulation.h"
#include "kit/tvFormScreen.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class TtvCheckBox;
class TtvEdit;
class TtvListBox;

class TTransponderEmulationForm : public TtvFormScreen, public TEmulationView {
    Q_OBJECT
public:
    TTransponderEmulationForm();
    ~TTransponderEmulationForm() override;

    // Shows the emulation's state and becomes its view; the timer starts.
    void Attach();

    // TEmulationView
    void DriversChanged() override;
    void InfoAdded(const QString& Line) override;
    void SetTimerActive(bool Active) override;

    // The handlers, callable as the controls call them.
    void SelectDriverListBoxClick();
    void ManualSendButtonClick();
    void ManualEnterSendButtonClick();
    void ManualTransponderComboBoxExit();
    void MissSequenceButtonClick();
    void PauseAllButtonClick();
    void DisableAllButtonClick();
    void ShowOpenPracticeButtonClick();
    void ShowRaceButtonClick();
    void ShutdownButtonClick();
    void EmulationTimerTimer();

    // For tests and screenshots.
    QListWidget* DriverList() const;
    QListWidget* InfoList() const;
    QComboBox* ManualTransponderBox() const { return ManualTransponderComboBox; }
    QComboBox* DecoderBox() const { return DecoderComboBox; }
    QTimer* Timer() const { return EmulationTimer; }
    QString DriverGroupCaption() const;
    // The race shown at the top and the selected driver's transponder, as they read.
    QString RaceCaption() const;
    QString TransponderCaption() const;

protected:
    void FormClose(TCloseAction& Action) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ShowManualItems();

    QLabel* NextRaceLabel = nullptr;
    QGroupBox* DriverGroupBox = nullptr;
    QLabel* TranNoLabel = nullptr;
    QLabel* CarIdLabel = nullptr;
    TtvListBox* SelectDriverListBox = nullptr;
    TtvListBox* InfoListBox = nullptr;
    TtvEdit* AutoSendEdit = nullptr;
    TtvEdit* InitialDelayEdit = nullptr;
    TtvEdit* AverageLapEdit = nullptr;
    TtvEdit* LapVariationEdit = nullptr;
    TtvEdit* EnduroSwapDriversEdit = nullptr;
    TtvEdit* ManualCarIdEdit = nullptr;
    TtvCheckBox* DisableThisDriverCheckBox = nullptr;
    QComboBox* ManualTransponderComboBox = nullptr;
    QComboBox* DecoderComboBox = nullptr;
    QTimer* EmulationTimer = nullptr;
};
extern QPointer<TTransponderEmulationForm> TransponderEmulationForm;

// Opens the window and starts the emulation, after its refusals (each shown). KeepPassings
// appends to the passings file (a restart after a crash). True when it started.
bool SetupTransponderEmulation(bool KeepPassings);
