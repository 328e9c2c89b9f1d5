#pragma once
// The speech settings dialog: one sound of the settings (a spoken text or a sound file of the
// sound folder, with its volume, pitch, speed and what to do while something else plays) and,
// for timed calls, the minutes and seconds that go with it. The dialog edits a copy and writes
// it back only when it closes with OK, so Cancel leaves the settings as they were whatever was
// clicked meanwhile. The Multi Edit of the Preferences window opens it unshown.

#include "kit/tvAutoArrays.h"
#include "kit/tvCustomDialogForm.h"

#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class TtvComboBox;
class TtvEdit;
class TtvSpinButton;

class TGetSpeechSettingsForm;

// The step of a Multi Edit in progress: 0 none; 1 opens SpeechSettingsDialog on the source row
// and 2 SpeechSettingsTargetDialog on the destination row, both unshown.
extern int MultiEditSpeechStep;
extern QPointer<TGetSpeechSettingsForm> SpeechSettingsDialog;
extern QPointer<TGetSpeechSettingsForm> SpeechSettingsTargetDialog;

// Receives the time pair of a timed row when the dialog closes with OK.
using TSpeechTimeStore = std::function<void(int32_t Minutes, int32_t Seconds)>;

// Edits element Index (0 counts as 1) of List. True when the user confirmed, or when a Multi
// Edit step left the dialog open; Minutes and Seconds are written only when the shown dialog was
// confirmed, while StoreTime (when given) gets them whenever the dialog closes with OK, the
// unshown one of a Multi Edit too. A blank TimeLabel shows no time pair.
bool EditSpeechListItem(const QString& Description, TResizeSpeechInfo& List, uint16_t Index, const QString& TimeLabel,
                        int32_t& Minutes, int32_t& Seconds, TSpeechTimeStore StoreTime = {});
// The same for a single item.
bool EditSpeechItem(const QString& Description, TSpeechInfo& Item, int32_t& Minutes, const QString& TimeLabel,
                    int32_t& Seconds, TSpeechTimeStore StoreTime = {});

// The dialog's texts.
extern const QString SpeechSettingsCaption;
extern const QString SpeechSettingsHeading;  // followed by the row's description
inline constexpr int SpeechSettingsClientWidth = 350;
// The speed and pitch bars (here and on the overall speech page) run from -10 to 10.
inline constexpr int SpeechOffsetLimit = 10;
QSlider* MakeSpeechBar(QWidget* Parent, const QString& Name, int Minimum, int Maximum);

// What "Test" plays: the item as the controls show it, with the bars' own speed and pitch (the
// speech service adds the overall offsets, as it does for the stored item), queued.
TSpeechInfo SpeechTestRequest(bool UseSpeech, const QString& Text, const QString& FileWithExtension, int32_t Speed,
                              int32_t Pitch, bool DefaultVolume, int32_t Volume);

class TGetSpeechSettingsForm;
// Multi Edit: the state of From's controls (speech or file, text, bars, volume choice, selected
// file, busy action, time pair) set on To's, so that To's OK stores what From shows.
void CopySpeechSettingsControls(const TGetSpeechSettingsForm& From, TGetSpeechSettingsForm& To);

class TGetSpeechSettingsForm : public TCustomDialogForm {
    Q_OBJECT

public:
    // Store receives the edited item and time pair when the dialog closes with OK.
    using TStore = std::function<void(const TSpeechInfo& Item, int32_t Minutes, int32_t Seconds)>;
    TGetSpeechSettingsForm(const TSpeechInfo& Item, const QString& TimeLabel, int32_t Minutes, int32_t Seconds,
                           TStore Store, QObject* AOwner = nullptr);

    QWidget* SoundDescriptionPanel = nullptr;
    QLabel* MinsSecsLabel = nullptr;
    TtvEdit* SpeechValue1Edit = nullptr;
    TtvEdit* SpeechValue2Edit = nullptr;
    QRadioButton* SpeechRadioButton = nullptr;
    QRadioButton* WavFileRadioButton = nullptr;
    QGroupBox* SpeechGroupBox = nullptr;
    TtvEdit* SpeechTextEdit = nullptr;
    QSlider* SpeedTrackBar = nullptr;
    QSlider* PitchTrackBar = nullptr;
    QRadioButton* DefaultVolumeRadioButton = nullptr;
    QRadioButton* SelectVolumeRadioButton = nullptr;
    QSlider* VolumeTrackBar = nullptr;
    QGroupBox* WavGroupBox = nullptr;
    QLabel* FilenameLabel = nullptr;
    QListWidget* WavFileListBox = nullptr;
    QPushButton* SoundNoneButton = nullptr;
    TtvComboBox* BusyActionComboBox = nullptr;
    QPushButton* TestSoundsButton = nullptr;
    QPushButton* CancelTestButton = nullptr;

    void SetupSpeechForm();
    void SetupGroupBoxes();
    // Places the controls, then OK below "Test" and Cancel at the right of the sound file group.
    void ArrangeControls();

    void TestSoundsClick();
    void CancelTestButtonClick();
    void SpeechRadioButtonClick();
    void SelectVolumeRadioButtonClick();
    void WavFileListBoxChange();
    void SoundNoneButtonClick();
    // Runs as the dialog closes: with OK the controls' values go back through Store.
    void FormClose();

    // The copy the controls edit.
    const TSpeechInfo& Edited() const { return FItem; }
    // The selected sound file's name with its extension; empty when none.
    QString SelectedFile() const;

private:
    static void ClosedCallBack(QObject* Sender, int ReturnedModalResult);
    void BuildControls();

    TSpeechInfo FItem;
    QString FTimeLabel;
    int32_t FMinutes = 0;
    int32_t FSeconds = 0;
    TStore FStore;

    TtvSpinButton* SpeechValue1Spin = nullptr;
    TtvSpinButton* SpeechValue2Spin = nullptr;
};
