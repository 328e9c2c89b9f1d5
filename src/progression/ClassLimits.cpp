/*
 * Walks the race rows of the loaded meeting and shows one message for each named driver in a slot
 * above the class's own maximum but within the meeting's; it changes no entry.
 */
#include "progression/ClassLimits.h"

#include "kit/tvCommaText.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"

namespace {
constexpr uint16_t MessageBeyondClassMaximum = 80;
}  // namespace

void CheckDriversOverClassMaximum()
{
    LogEnter(QStringLiteral("CheckDriversOverClassMaximum"));
    if (!MeetingDataLoaded || RaceData == nullptr || RaceEntries == nullptr || LivePreferences == nullptr)
        return;
    const int Overall = LivePreferences->MaximumCarsInRace;
    for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row) {
        const int ClassMaximum = RaceData->MaximumCarsInRaceByClass.GetValue(Row);
        // Zero or less sets no class limit, and a limit at or above the meeting's leaves no slots
        // between the two to look at.
        if (ClassMaximum <= 0 || ClassMaximum >= Overall)
            continue;
        // With a class maximum of 8 and a meeting maximum of 10, slots 9 and 10 are checked.
        for (int Slot = ClassMaximum + 1; Slot <= Overall; ++Slot) {
            const QString Name = RaceEntries->Name.GetValue(Row, Slot);
            if (TrimText(Name).isEmpty())
                continue;
            DisplayDialog(MessageBeyondClassMaximum, DialogMessages[MessageBeyondClassMaximum] + QStringLiteral("Driver:")
                                                         + Name + QStringLiteral(" in ") + RaceData->Name.GetValue(Row)
                                                         + QLatin1Char(' ') + RaceData->Group.GetValue(Row));
        }
    }
}
