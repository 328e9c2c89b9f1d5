/*
 * Defines the one list of owned entries that the header declares.
 */
#include "model/DriverPasteBuffer.h"

std::vector<std::unique_ptr<TResizeDriver>> DriverBuffer;
