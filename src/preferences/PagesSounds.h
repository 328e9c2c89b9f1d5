#pragma once
// The sound pages of the Preferences window: the Sound Files page, one page class for every
// section under "Sound Files" (a grid with a row per sound; choosing a row opens the speech
// settings dialog), and Sound options > Overall Speech Settings (the overall speed and pitch
// offsets, the voice and a speech test). The sections' rows are SoundFilesSections; the dialog is
// SpeechSettingsDialog.

#include "preferences/PreferencePage.h"

#include <cstdint>

class QLabel;
class QPushButton;
class QSlider;
class TtvStringGrid;

// The page entries of the Sound Files sections and of Overall Speech Settings.
TPrefPageTable SoundPreferencePages();

inline constexpr uint8_t OverallSpeechPageId = 140;
// The name of a Sound Files page's grid, which Multi Edit knows by it.
inline const QString SoundFilesGridName = QStringLiteral("SoundFilesStringGrid");
// Spoken (or played, when the sound folder has a file of that name) by "Test Speech".
extern const QString SpeechTestText;

// The voice question of "Voice": the default voice first, then each installed voice line.
extern const QString SpeechVoiceCaption;
extern const QString SpeechVoiceHeading;
extern const QString SpeechDefaultVoiceText;
QStringList SpeechVoiceChoices(const QStringList& Installed);
// The item of SpeechVoiceChoices that is VoiceName (0, the default, for an empty name); -1 when
// that voice is not installed here.
int SpeechVoiceChoiceOf(const QStringList& Installed, const QString& VoiceName);
// The voice name item Choice stands for; empty for the default.
QString SpeechVoiceOfChoice(const QStringList& Installed, int Choice);
// What the page shows of a voice name.
QString SpeechVoiceShown(const QString& VoiceName);

class TPreferencesSoundsFilesForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;

    TtvStringGrid* SoundFilesStringGrid = nullptr;
    QLabel* RightClickLabel = nullptr;

    uint16_t Section() const { return PageId(); }
    void SoundFilesStringGridDrawLine(int Line);
    // Opens the speech settings dialog on the row; no editor control is placed over the cell.
    void SoundFilesStringGridOnCellEditor(TtvStringGrid* Sender, int Col, QWidget*& Ctrl1, QWidget*& Ctrl2, int Row);
    void SoundFilesStringGridDeleteLine(int Line);
    // Sizes the grid to the section's rows and draws them all.
    void ResetRows();

protected:
    void PageCreated() override;
};

class TPreferencesSpeechForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;

    QSlider* SpeedTrackBar = nullptr;
    QSlider* PitchTrackBar = nullptr;
    QPushButton* TestSpeechButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* ChangeVoiceButton = nullptr;
    QLabel* VoiceNameLabel = nullptr;

    // The voice being edited; stored into the set when the page closes.
    const QString& ChosenVoice() const { return FVoice; }

    void TestSpeechButtonClick();
    void ChangeVoiceButtonClick();
    void CancelButtonClick();
    void PitchTrackBarChange();

protected:
    void PageCreated() override;
    void CopyBackUnbound() override;

private:
    QString FVoice;

    QLabel* ChangeVoiceLabel = nullptr;
};
