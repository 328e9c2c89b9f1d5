/*
 * Decides whether a command may run now, from a one-character requirement code, and tells the user
 * why when it may not. CheckCommandRequirement puts the code to Refuses and, on a refusal, shows
 * the sentence that CommandRequirementText holds for it. The tests keep no state of their own:
 * they read the global race tables, the preferences, the running state and the state of the setup
 * windows at the moment of asking. A command with several requirements therefore needs one call
 * for each of them.
 */
#include "progression/CommandGuard.h"

#include "decoder/TransponderTest.h"
#include "kit/tvDialogs.h"
#include "kit/tvUtilities.h"
#include "model/EntriesFile.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/RaceCodes.h"
#include "progression/RaceTimings.h"
#include "progression/MeetingProgress.h"
#include "progression/SetupWindows.h"
#include "results/FrequencyClash.h"
#include "results/TrackRecords.h"

#include <QFile>

namespace {

// What CheckMeetingOver answers once no race is left to run.
constexpr int NoRaceLeft = 2;

// A name made up of blanks counts as no driver, and likewise as no race.
bool Blank(const QString& Text) { return Text.trimmed().isEmpty(); }

bool RunningStateIs(std::initializer_list<TRaceRunningState> States)
{
    for (const TRaceRunningState State : States)
        if (RaceRunningState == State)
            return true;
    return false;
}

// 'K' stands in when there are no preferences, so the tests of the input method still have a value
// to judge.
QChar RaceInputMethod() { return LivePreferences != nullptr ? LivePreferences->RaceInputMethod : QLatin1Char('K'); }

// The race row of the next race to run.
int RowOfNextRaceToRun() { return OverallRaces != nullptr ? OverallRaces->RacePointer.GetValue(OverallRaceNumber) : 0; }

// Looks at the slots up to the meeting's maximum of cars, so a driver in a higher slot does not
// count. Without preferences the maximum is 0 and the race counts as empty.
bool SelectedRaceHasDrivers(uint16_t Row)
{
    const int Cars = LivePreferences != nullptr ? LivePreferences->MaximumCarsInRace : 0;
    for (int Slot = 1; Slot <= Cars; ++Slot)
        if (!Blank(RaceEntries->Name.GetValue(Row, Slot)))
            return true;
    return false;
}

// A controlled practice row holds no entries of its own: its cars are the drivers of the race
// rows it includes, as many of each as the practice seats.
bool ControlledPracticeHasDrivers(int Row)
{
    // The included races form a row of flags under the practice's own row, with one flag for each
    // race row. One included race with a driver is enough.
    for (int Included = 1; Included <= RaceData->RacesInControlPractice.GetLength(Row); ++Included)
        if (RaceData->RacesInControlPractice.GetValue(Row, Included) && SelectedRaceHasDrivers(uint16_t(Included)))
            return true;
    return false;
}

bool NextRaceHasDrivers()
{
    const int Row = RowOfNextRaceToRun();
    // A controlled practice has to be sent off here, because the loop below would find its own
    // slots without names and call it empty.
    if (RaceData->ControlPractice.GetValue(Row))
        return ControlledPracticeHasDrivers(Row);
    for (int Slot = 1; Slot <= RaceEntries->Name.GetLength(Row); ++Slot)
        if (!Blank(RaceEntries->Name.GetValue(Row, Slot)))
            return true;
    return false;
}

// True when Letter refuses; a letter without a test never does.
bool Refuses(QChar Letter, int Number)
{
    // What Number means depends on the letter: a race row for '2', '5' and '6', the number of a
    // point score for 'D'. The other letters ignore it and look at the next race, the selected row
    // or the general state.
    const TSetupWindowsState Windows = SetupWindowsState();
    switch (Letter.unicode()) {
    case u'1':
        // Open practice is left out here and does not refuse, unlike under 'Q'.
        return RunningStateIs({RUNNING_RACE, RUNNING_CONTROLLED_PRACTICE});
    case u'2':
        return RaceData->ControlPractice.GetValue(Number);
    case u'3':
        return Windows.SetupMeetingsOpen;
    case u'4':
        return Windows.DatabaseOpen;
    case u'5':
        return RaceData->Method.GetValue(Number) != QLatin1Char('C');
    case u'6':
        return RaceData->Method.GetValue(Number) != QLatin1Char('P');
    case u'A':
        // Either test holds the decoder link: while one is open the link cannot be shut down
        // and set up again, so nothing that would do so may run.
        return TransponderTestState != TRANSPONDER_TEST_CLOSED;
    case u'B':
        // Needs a database both selected and loaded. Declining the backup offer after a failed
        // database load sets the selection to 0, which makes this refuse.
        return !DatabaseLoaded || LivePreferences->SelectedDataBase == 0;
    case u'C':
        return LivePreferences->TransponderAColoursNum == 0;
    case u'D':
        return !QFile::exists(DriverPointScoreFileName(uint16_t(Number)));
    case u'E':
        // A meeting whose first race row has no name counts as not set up, even when its data is
        // loaded.
        return !MeetingDataLoaded || Blank(RaceData->Name.GetValue(1));
    case u'F':
        return LivePreferences->SelectedTrackRecordsPBs == 0 || !TrackRecordsLoaded;
    case u'I':
        return true;
    case u'K':
        // Row 0 means that no race row is selected.
        return Windows.SelectedRaceRow == 0;
    case u'L':
        return Blank(RaceData->Name.GetValue(Windows.SelectedRaceRow));
    case u'M':
        // The order of the tests matters: the next race is examined only while a race is left to
        // run. Without a meeting, or with a finished one, this letter does not refuse; those cases
        // belong to 'E' and 'O'.
        return MeetingDataLoaded && CheckMeetingOver(0) != NoRaceLeft && !NextRaceHasDrivers();
    case u'N':
        // Reads a result worked out elsewhere, so it is only as fresh as the last frequency check.
        return MeetingDataLoaded && !NextRaceClashFree;
    case u'O':
        return MeetingDataLoaded && CheckMeetingOver(0) == NoRaceLeft;
    case u'P':
        // The method of the first race row decides for the whole meeting, whatever Number says.
        return RaceData->Method.GetValue(1) == QLatin1Char('E');
    case u'Q':
        return RunningStateIs({RUNNING_RACE, RUNNING_OPEN_PRACTICE, RUNNING_CONTROLLED_PRACTICE});
    case u'R':
        // The same test as 'U', but it applies only with a meeting loaded.
        return MeetingDataLoaded && RaceRunningState != RUNNING_NOTHING;
    case u'S':
        return LivePreferences->UseCountdownasStopWatch;
    case u'T':
        return !IsDecoderInputMethod(RaceInputMethod());
    case u'U':
        // Any state other than nothing refuses, so this is stricter than 'Q', which names three
        // states.
        return RaceRunningState != RUNNING_NOTHING;
    case u'V':
        // Looks at the selected slot of the selected row, so both must be on a named driver.
        return Blank(RaceEntries->Name.GetValue(Windows.SelectedRaceRow, Windows.SelectedSlot));
    case u'W':
        return !IsTransponderNumberInputMethod(RaceInputMethod());
    case u'X':
        // Refuses when drivers are found, the reverse of 'M', because the command needs the race
        // to be empty.
        return SelectedRaceHasDrivers(Windows.SelectedRaceRow);
    case u'Y':
        // The meeting is judged by the disk and not by the tables: it counts as empty when there
        // is no entries file in the save directory.
        return QFile::exists(EntriesFileName(SaveDirectory));
    case u'Z':
        // Asks for the time of the next race to run. With no meeting loaded there is no such race
        // and the letter does not refuse.
        return MeetingDataLoaded && GetRaceTime(OverallRaceNumber, 0) == 0;
    default:
        return false;
    }
}

} // namespace

// The cases here must keep step with those in Refuses: a letter that can refuse but has no text
// would give the user an empty message.
QString CommandRequirementText(TCommandRequirement Letter)
{
    switch (Letter.unicode()) {
    case u'1':
        return QStringLiteral("This command cannot be used whilst a race or controlled practice session is in progress.");
    case u'2':
        return QStringLiteral("Not available using Controlled Practice");
    case u'3':
        return QStringLiteral("This command cannot be used if Setup Meeting is open");
    case u'4':
        return QStringLiteral("This command cannot be used if the Database is open");
    case u'5':
        return QStringLiteral("This command requires the race to be Christmas Trees");
    case u'6':
        return QStringLiteral("This command requires the race to be Bump Ups");
    case u'A':
        return QStringLiteral("This command requires the transponder test to be NOT running.");
    case u'B':
        return QStringLiteral("This command requires a database to be loaded. This can be achieved by using \"Database - Create "
                              "New\" or \"Database - Select as Current\" from the Database screen.");
    case u'C':
        return QStringLiteral("This command requires transponder colours to have been set up in "
                              "Preferences-Transponders-Colours");
    case u'D':
        return QStringLiteral("This command requires a Driver Point Score to have been created - this can be achieved by "
                              "using \"Driver Point Score\" on the main menu and updating it from a meeting.");
    case u'E':
        return QStringLiteral("This command requires meeting data to have been set up. This can be achieved by using \"Run a "
                              "Meeting - Setup, Adjust Meeting\" and then either \"Load, New or Reload\".");
    case u'F':
        return QStringLiteral("This command requires a Track Records/PBs to be loaded. This can be achieved by using \"Track "
                              "Records/PBs\" on the main menu and selecting \"New\" or \"Select as Current\". Loading a "
                              "meeting will also load Track Records/PBs.");
    case u'I':
        return QStringLiteral("This command requires at least one driver to exist in this class - drivers can be typed in or "
                              "\"pasted\" from the database");
    case u'K':
        return QStringLiteral("This command requires at least one race to have been setup on the setup meeting tab.");
    case u'L':
        return QStringLiteral("This command requires a race to be selected. This can be achieved by clicking on a line if the "
                              "race entries display.");
    case u'M':
        return QStringLiteral("This command requires some drivers to be entered in the next race. This can be achieved by "
                              "using \"Setup Meeting\" and \"Drivers\".");
    case u'N':
        return QStringLiteral("This command requires there to be no clashes of frequency in the next race. This can be "
                              "achieved by using \"Setup Meeting\" and \"Drivers\" and rectifying the clashes.");
    case u'O':
        return QStringLiteral("This command cannot be used when the meeting has been completed.");
    case u'P':
        return QStringLiteral("This command is not supported under Enduro races");
    case u'Q':
        return QStringLiteral("This command cannot be used whilst a race or practice session is in progress.");
    case u'R':
        return QStringLiteral("This command requires the race screen and the practice screen to be closed.");
    case u'S':
        return QStringLiteral("This command requires the countdown timer to NOT be set to \"use as stopwatch\". This can be "
                              "achieved by clearing \"Preferences - Times - Schedule - Use countdown as stopwatch\".");
    case u'T':
        return QStringLiteral("This command requires transponders to be in use. This can be achieved by using "
                              "\"Preferences-Transponders-General\".");
    case u'U':
        return QStringLiteral("This command cannot be used whilst a race is in progress or results are being displayed.");
    case u'V':
        return QStringLiteral("This command requires a driver to be selected. This can be achieved by clicking on a line that "
                              "has a driver entered.");
    case u'W':
        return QStringLiteral("This command requires MyLaps transponders to be in use. This can be achieved by using "
                              "\"Preferences-Transponders-General\".");
    case u'X':
        // The tab's name is put together from the user's own word for a driver: "Driver" gives
        // "Setup Drivers". Without preferences only the "s" is left.
        return QStringLiteral("This command requires the race to be empty, that is to contain no drivers. This can be "
                              "achieved by using the \"Setup ")
               + (LivePreferences != nullptr ? LivePreferences->DescriptionDriver : QString())
               + QStringLiteral("s\" tab and deleting the drivers.");
    case u'Y':
        return QStringLiteral("This command requires an empty meeting. This can be achieved by using \"Run a Meeting - "
                              "Setup, Adjust Meeting\" and then \"New\".");
    case u'Z':
        return QStringLiteral("This command requires the next race to not be set to a zero race time. This can be achieved "
                              "by using \"Setup Meeting\" and \"Races\" and changing the race time.");
    // Letters without a test end here too; as they do not refuse, their empty text is not shown by
    // CheckCommandRequirement.
    default:
        return QString();
    }
}

// True lets the command go on. On false the user has already been told why, so the caller only has
// to stop and needs no message of its own.
bool CheckCommandRequirement(TCommandRequirement Letter, int Number)
{
    if (!Refuses(Letter, Number))
        return true;
    PopupError(CommandRequirementText(Letter));
    return false;
}
