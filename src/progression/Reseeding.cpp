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

uint8_t GetHigherRaces(const QString& ClassName, QChar Group)
{
    if (RaceData == nullptr)
        return 0;
    const QString Class = TrimUpper(ClassName);
    const QChar Upper = Group.toUpper();
    uint8_t Higher = 0;
    for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row) {
        if (TrimUpper(RaceData->Name.GetValue(Row)) == Class && RaceData->Group.GetValue(Row).toUpper() < Upper)
            ++Higher;
    }
    return Higher;
}
