#include "setup/RaceRows.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/MeetingStateHelpers.h"
#include "setup/MeetingsScreen.h"
#include "setup/RunningOrder.h"

TResizeInteger KeptNumberHeats(0);
TResizeInteger KeptNumberFinals(0);

namespace {
// "The number of qualifiers/heats is being changed for Race :"
constexpr int NoticeHeatsChangedAfterStart = 70;

bool Named(int Row) { return !RaceData->Name.GetValue(Row).trimmed().isEmpty(); }

void Keep(int Row)
{
    KeptNumberHeats.SetValue(Row, RaceData->NumberHeats.GetValue(Row));
    KeptNumberFinals.SetValue(Row, RaceData->NumberFinals.GetValue(Row));
}
}  // namespace

void KeepHeatsAndFinalsCounts()
{
    KeptNumberHeats.Clear();
    KeptNumberFinals.Clear();
    const int Rows = RaceData->Name.GetLength();
    for (int Row = 1; Row <= Rows; ++Row)
        if (Named(Row))
            Keep(Row);
}

void FollowHeatsAndFinalsCounts()
{
    const int Rows = RaceData->Name.GetLength();
    for (int Row = 1; Row <= Rows; ++Row) {
        if (!Named(Row))
            continue;
        const int Heats = RaceData->NumberHeats.GetValue(Row);
        const int Finals = RaceData->NumberFinals.GetValue(Row);
        if (Heats > KeptNumberHeats.GetValue(Row) || Finals > KeptNumberFinals.GetValue(Row)) {
            InsertOverallRaces(Row, 1, false);
            Keep(Row);
        }
        if (MeetingRaces != 0 && Heats < KeptNumberHeats.GetValue(Row))
            ShowMeetingNotice(NoticeHeatsChangedAfterStart,
                              RaceData->Name.GetValue(Row) + QLatin1Char(' ') + RaceData->Group.GetValue(Row) +
                                  QStringLiteral(" after the meeting has been started - please be aware that any "
                                                 "\"automatic\" options (e.g. sorting) set to be run during the "
                                                 "qualifiers/heats deleted will NOT have been done, e.g. if you are "
                                                 "deleting the last round of qualifying sorts for the mains/finals "
                                                 "will not have been done, but a sort can easily be done using the "
                                                 "\"Sort\" toolbutton on the Setup Meeting screen."));
        if (Heats < KeptNumberHeats.GetValue(Row) || Finals < KeptNumberFinals.GetValue(Row)) {
            DeleteUnNeededOverall(Row);
            Keep(Row);
        }
    }
}

void DeleteRace(int RaceRow, bool Notice)
{
    if (!RecordBoundaryCall(QStringLiteral("DeleteRace"), RaceRow, Notice))
        LogText(QStringLiteral("DeleteRace"), QString::number(RaceRow));
}

void RefreshMeetingScreen(bool SetChanged)
{
    if (SetupMeetingsForm)
        SetupMeetingsForm->RefreshMeetingScreen(SetChanged);
}
