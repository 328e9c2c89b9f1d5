#pragma once
// Port addresses of the decoder input methods.

#include <QChar>
#include <cstdint>

// The default port address of an input method letter: 'A' and 'S' give 1020 when the live
// settings use transponder port 1 and 764 otherwise, 'D' gives 888, every other letter 0.
uint16_t DefaultTransponderPortAddress(QChar InputMethod);
