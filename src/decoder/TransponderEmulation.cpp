#include "decoder/TransponderEmulation.h"

// No emulation window exists yet, so none is ever open.
void UpdateTransponderEmulation(uint16_t) {}
