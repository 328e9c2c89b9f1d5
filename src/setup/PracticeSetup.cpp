/*
 * Makes controlled practices into race rows and keeps the running order and the meeting screen in
 * step with them. Both creating commands turn away an enduro meeting before touching a row, fill
 * each new row through one helper, and refresh the screen last. The other two functions decide
 * which panels a row needs and copy an entry into the race now running.
 */
#include "setup/PracticeSetup.h"

#include "kit/tvClock.h"
#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "model/GlobalData.h"
#include "model/RunRaceTables.h"
#include "setup/MeetingSetupServices.h"
#include "setup/MeetingsScreen.h"
#include "setup/RaceRows.h"
#include "setup/RunningOrder.h"

namespace {

constexpr int MessageNotForEnduro = 66;
constexpr char16_t CarFromEntries = u'T';

// Tells the operator why and returns true for an enduro meeting; the callers then leave without a
// change.
bool RefusedForEnduro()
{
    if (!IsEnduroMeeting())
        return false;
    DisplayDialog(MessageNotForEnduro, DialogMessages[MessageNotForEnduro]);
    return true;
}

// Race row Row becomes a controlled practice named Name, in the letter case the settings keep
// names in (as a new group's row is made): the entries file is read back in that case, so the
// name shown is the name kept.
void MakePracticeRow(int Row, const QString& Name)
{
    RaceData->Name.SetValue(Row, Name);
    // Works on the stored element, so the name has to be set first.
    ConvertArrayElementCase(RaceData->Name, Row);
    RaceData->Group.SetValue(Row, QLatin1Char(' '));
    RaceData->ControlPractice.SetValue(Row, true);
    RaceData->NumberFinals.SetValue(Row, 0);
}

} // namespace

int NewPractice()
{
    LogEnter(QStringLiteral("NewPracticeButtonClick"));
    if (RefusedForEnduro())
        return 0;
    InsertRace(1);
    MakePracticeRow(1, QStringLiteral("Controlled Practice created ") + NowTime().toString(QStringLiteral("hh:mm:ss")));
    RaceData->RaceDirector.SetValue(1, QStringLiteral("Do not call for race director"));
    ScreenRaceNumber = 1;
    InsertOverallRaces(1, 1, false);
    RefreshMeetingScreen(true);
    return 1;
}

bool AllPractice()
{
    LogEnter(QStringLiteral("AllPracticeButtonClick"));
    if (RefusedForEnduro())
        return false;
    const int Races = RaceRowCount();
    if (Races == 0) {
        PopupError(QStringLiteral("This command requires at least one race to be setup"));
        return false;
    }
    // Each pass adds one row, so n races take n passes. With three races, pass 1 gives P1 R1 R2 R3
    // and reads row 2, pass 2 gives P1 P2 R1 R2 R3 and reads row 4, and pass 3 reads row 6.
    for (int k = 1; RaceRowCount() < 2 * Races; ++k) {
        InsertRace(k);
        // The race this practice is for has moved down to row 2k.
        const int Race = 2 * k;
        MakePracticeRow(k, QStringLiteral("Controlled Practice for: ") + RaceData->Name.GetValue(Race) + QLatin1Char(' ') +
                               RaceData->Group.GetValue(Race));
        RaceData->RacesInControlPractice.SetValue(k, Race, true);
        InsertOverallRaces(k, 1, false);
    }
    ScreenRaceNumber = 1;
    RefreshMeetingScreen(true);
    return true;
}

TPracticePageFace PracticePageFace(int Row)
{
    const bool Practice = RaceData->ControlPractice.GetValue(Row);
    TPracticePageFace Face;
    Face.ClassGroupBox = !Practice && !IsEnduroMeeting();
    Face.GroupControls = !Practice;
    Face.ControlledPracticeGroupBox = Practice;
    return Face;
}

int AddToPractice(int Row, int Slot)
{
    LogEnter(QStringLiteral("AddToPracticeButtonClick"));
    // The pointer is tested as well as the state, because its Drivers are dereferenced below.
    if (RaceRunningState != RUNNING_OPEN_PRACTICE || CurrentRunRace == nullptr)
        return 0;
    TResizeRunRaceDriver& Cars = *CurrentRunRace->Drivers.front();
    int Car = 1;
    // A gap is filled first: with cars 1, 2 and 4 named, the driver becomes car 3.
    while (!Cars.Name.GetValue(Car).isEmpty())
        ++Car;
    const int Used = RaceEntries->FreqUsed.GetValue(Row, Slot);
    Cars.AMBrc.SetValue(Car, RaceEntries->AMBrc.GetValue(Row, Slot));
    Cars.Name.SetValue(Car, RaceEntries->Name.GetValue(Row, Slot));
    Cars.Frequencies.SetValue(Car, 1, RaceEntries->Frequencies.GetValue(Row, Slot, Used));
    Cars.FreqUsed.SetValue(Car, Used);
    Cars.CarWithDriver.SetValue(Car, QChar(CarFromEntries));
    SetupServices().ShowAddedPracticeCar(Car);
    LogExit(QStringLiteral("AddToPracticeButtonClick"));
    return Car;
}
