/*
 * Lets the main window's tests reach its widgets, timer and tool bars through one small wrapper,
 * so the tests do not depend on the window's members directly. The accessors look the member up on
 * the wrapped form at the moment of the call and hand back the plain pointer; ownership stays with
 * the form.
 */
#pragma once
// The main window's controls that its tests read or set.

#include "kit/tvElidedLabel.h"
#include "kit/tvToolBar.h"
#include "shell/MainForm.h"

class TMainFormTestAccess {
public:
    explicit TMainFormTestAccess(TMainForm* Form) : FForm(Form) {}

    QTimer* ClockTimer() const { return FForm->ClockTimer; }
    QLabel* VersionLabel2() const { return FForm->VersionLabel2; }
    QLabel* FacebookLink() const { return FForm->FacebookLink; }
    QToolBar* MainButtonToolBar() const { return FForm->MainButtonToolBar; }
    QToolBar* MainStorageToolBar() const { return FForm->MainStorageToolBar; }
    TtvElidedLabel* MeetingDescriptionLabel() const { return FForm->MeetingDescriptionLabel; }
    QLabel* MeetingElapsedTimeLabel() const { return FForm->MeetingElapsedTimeLabel; }
    QLabel* MeetingRacesCompleted() const { return FForm->MeetingRacesCompleted; }
    QLabel* MeetingNextRaceStartTime() const { return FForm->MeetingNextRaceStartTime; }
    TtvElidedLabel* CurrentPreferencesLabel() const { return FForm->CurrentPreferencesLabel; }
    TtvStringGrid* MainNextRaceStringGrid() const { return FForm->MainNextRaceStringGrid; }
    QLabel* NextRaceGridCaptionPanel() const { return FForm->NextRaceGridCaptionPanel; }
    TtvStringGrid* NextRaceGrid() const { return FForm->NextRaceGrid; }
    QPushButton* CallGridsButton() const { return FForm->CallGridsButton; }
    QLabel* MarshalsCaptionPanel() const { return FForm->MarshalsCaptionPanel; }
    TtvStringGrid* MarshalsDisplay() const { return FForm->MarshalsDisplay; }
    TtvStatusBar* StatusList() const { return FForm->StatusList; }
    QLabel* MainStatusMemPanel() const { return FForm->MainStatusMemPanel; }
    QLabel* MainStatusTimerPanel() const { return FForm->MainStatusTimerPanel; }
    QLabel* MemoryWarningPanel() const { return FForm->MemoryWarningPanel; }
    QMenu* SetCurrentPreferencesPopupMenu() const { return FForm->SetCurrentPreferencesPopupMenu; }
    QLabel* PauseSoundsLabel() const { return FForm->PauseSoundsLabel; }

private:
    // A plain pointer that is neither owned nor checked: with no main window, or after it has been
    // deleted, calling an accessor is undefined behaviour. Take a new wrapper after the window is
    // made again instead of keeping an old one.
    TMainForm* FForm;
};
