#pragma once
// The sound pages of the Preferences window: the Sound Files page, one page class for every
// section under "Sound Files" (a grid with a row per sound; choosing a row opens the speech
// settings dialog), and Sound options > Overall Speech Settings (the overall speed and pitch
// offsets and a speech test). The sections' rows are SoundFilesSections; the dialog is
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
    QLabel* ChangeVoiceLabel = nullptr;
    QPushButton* ChangeVoiceButton = nullptr;

    void TestSpeechButtonClick();
    void CancelButtonClick();
    void PitchTrackBarChange();

protected:
    void PageCreated() override;
    void CopyBackUnbound() override;
};
