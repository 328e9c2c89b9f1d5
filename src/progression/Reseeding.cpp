#include "progression/Reseeding.h"

#include "kit/tvCommaText.h"
#include "model/GlobalData.h"
#include "model/MeetingStateHelpers.h"

uint16_t CountDriversInRace(int RaceRow)
{
    if (RaceEntries == nullptr || LivePreferences == nullptr)
        return 0;
    uint16_t Drivers = 0;
    for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot) {
        if (!TrimText(RaceEntries->Name.GetValue(RaceRow, Slot)).isEmpty())
            ++Drivers;
    }
    return Drivers;
}

