#include "model/MainScreenView.h"

TSeam<TMainScreenView*> MainScreenView;
int ClockTickCounter = -1;
bool ClashCheckDone = false;
bool PreRaceChecksDone = false;
bool RaceDirectorCalled = false;

void RearmMainScreenChecks()
{
    ClashCheckDone = false;
    PreRaceChecksDone = false;
}
