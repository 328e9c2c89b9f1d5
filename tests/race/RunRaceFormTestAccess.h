/*
 * Lets tests reach the race screen's timer, tool bar, grids, labels, panels and menus through one
 * small wrapper around the form. Each accessor passes on the form's own pointer or list, so a test
 * works on the live control and not on a copy.
 */
#pragma once
// The race screen's controls that its tests read or use.

#include "race/RunRaceForm.h"
#include "kit/tvToolBar.h"

#include <QAction>
#include <QLabel>

class TRunRaceFormTestAccess {
public:
    // The pointer is stored unchecked and not owned, so Form must not be null and must outlive
    // this object.
    explicit TRunRaceFormTestAccess(TRunRaceForm* Form) : FForm(Form) {}

    QTimer* RunRaceTimer() const { return FForm->RunRaceTimer; }
    TtvToolbar* RunRaceToolBar() const { return FForm->RunRaceToolBar; }
    TtvStringGrid* RunRaceStringGrid() const { return FForm->RunRaceStringGrid; }
    TtvStringGrid* HistoryStringGrid() const { return FForm->HistoryStringGrid; }
    TtvStringGrid* MissedTranspondersStringGrid() const { return FForm->MissedTranspondersStringGrid; }
    QLabel* ElapsedLabel() const { return FForm->ElapsedLabel; }
    QLabel* ElapsedTimeLabel() const { return FForm->ElapsedTimeLabel; }
    QLabel* RemainingLabel() const { return FForm->RemainingLabel; }
    QLabel* RemainingTimeLabel() const { return FForm->RemainingTimeLabel; }
    QWidget* RunRaceSplitLapsPanel() const { return FForm->RunRaceSplitLapsPanel; }
    QLabel* RaceDetailsLabel() const { return FForm->RaceDetailsLabel; }
    QWidget* CurrentLapPanel() const { return FForm->CurrentLapPanel; }
    // A reference to the form's own list: it is valid only while the form exists.
    const QList<QLabel*>& EstimatedLapLabels() const { return FForm->EstimatedLapLabels; }
    QMenu* AddLapsPopupMenu() const { return FForm->AddLapsPopupMenu; }
    QMenu* LessLapsPopupMenu() const { return FForm->LessLapsPopupMenu; }
    QMenu* BlackFlagPopupMenu() const { return FForm->BlackFlagPopupMenu; }
    QMenu* BummerPopupMenu() const { return FForm->BummerPopupMenu; }
    QWidget* LeftPracticePanel() const { return FForm->LeftPracticePanel; }
    QWidget* ChangeRacePreferencesPanel() const { return FForm->ChangeRacePreferencesPanel; }
    // The tool bar's button of the action named Name (its "Finish": "ForceFinishToolButton");
    // null when the bar has none.
    QWidget* ToolButton(const QString& Name) const
    {
        // Name is matched against the action's object name, not its caption.
        QAction* Action = FForm->findChild<QAction*>(Name);
        // An action that exists but isn't on the bar gives null as well.
        return Action != nullptr ? FForm->RunRaceToolBar->widgetForAction(Action) : nullptr;
    }

private:
    TRunRaceForm* FForm;
};
