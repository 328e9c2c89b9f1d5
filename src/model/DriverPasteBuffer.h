#pragma once
// The meeting setup screen's cut, copy and paste buffer: single entries (row 1, slot 1), oldest
// first. It lives for the program's run, so a cut entry outlasts the screen that cut it.

#include "model/EntriesTables.h"

#include <memory>
#include <vector>

extern std::vector<std::unique_ptr<TResizeDriver>> DriverBuffer;
