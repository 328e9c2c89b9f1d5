/*
 * Runs the routine held in DriverSearchControlsShower and does nothing while it is empty.
 */
#include "results/AdjustResultsSearch.h"

TSeam<std::function<void()>> DriverSearchControlsShower;

void ShowDriverSearchControls()
{
    if (const std::function<void()> Show = DriverSearchControlsShower.Get())
        Show();
}
