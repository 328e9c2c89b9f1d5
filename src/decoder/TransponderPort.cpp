/*
 * Chooses a default port address from the input method letter and, for two of the letters, from
 * the transponder port in the live settings.
 */
#include "decoder/TransponderPort.h"

#include "model/Preferences.h"

namespace {

constexpr uint16_t FirstPortAddress = 1020;
constexpr uint16_t SecondPortAddress = 764;
constexpr uint16_t ParallelPortAddress = 888;

} // namespace

uint16_t DefaultTransponderPortAddress(QChar InputMethod)
{
    switch (InputMethod.unicode()) {
    case u'A':
    case u'S': {
        // Before the live settings exist their default port, 1, holds.
        const uint16_t Port = LivePreferences ? LivePreferences->TransponderPort : 1;
        // Port 1 gives the first address; any other port number, not just 2, gives the second.
        return Port == 1 ? FirstPortAddress : SecondPortAddress;
    }
    case u'D':
        return ParallelPortAddress;
    default:
        return 0;
    }
}
