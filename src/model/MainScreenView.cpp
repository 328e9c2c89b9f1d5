/*
 * Holds the seams and flags through which other units reach the main screens, and passes a show
 * call to whichever of the two views is set.
 */
#include "model/MainScreenView.h"

TSeam<TMainScreenView*> MainScreenView;
TSeam<TMainScreenView*> FurtherMonitorsView;

void ShowOnScreenViews(const std::function<void(TMainScreenView&)>& Show)
{
    // The main window is served first; an unset view is skipped.
    for (TSeam<TMainScreenView*>* Seam : {&MainScreenView, &FurtherMonitorsView})
        if (TMainScreenView* View = Seam->Get())
            Show(*View);
}
int ClockTickCounter = -1;
bool ClashCheckDone = false;
bool PreRaceChecksDone = false;
bool RaceDirectorCalled = false;

void RearmMainScreenChecks()
{
    ClashCheckDone = false;
    PreRaceChecksDone = false;
}
