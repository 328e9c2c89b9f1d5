#include "model/MainScreenView.h"

TSeam<TMainScreenView*> MainScreenView;
bool ClashCheckDone = false;
bool PreRaceChecksDone = false;

void RearmMainScreenChecks()
{
    ClashCheckDone = false;
    PreRaceChecksDone = false;
}
