#include "race/RaceView.h"

#include "race/RaceState.h"

namespace {

TRaceView* OpenRaceView = nullptr;

} // namespace

TRaceView* RaceView() { return OpenRaceView; }

void SetRaceView(TRaceView* View) { OpenRaceView = View; }

TSeam<TRaceScreenOpener> RaceScreenOpener{TRaceScreenOpener(&OpenRunRaceScreen)};

TRaceView* OpenRaceScreen(std::unique_ptr<TRaceScreenData> Data)
{
    const TRaceScreenOpener Opener = RaceScreenOpener.Get();
    TRaceView* View = Opener ? Opener(std::move(Data)) : nullptr;
    SetRaceView(View);
    return View;
}
