/*
 * Runs CheckCommandRequirement over a table of letters and situations and checks two results each
 * time: the returned permission and the error box shown on a refusal. A case works by changing
 * what the guard reads: the global meeting data, the live preferences, loose flags such as
 * TransponderTestState, files in two folders, and the window state handed over through
 * SetupWindowsRoutine. As those globals outlive a case, the loop rebuilds or resets them before
 * each one, sets up the small meeting, and only then applies the case's own change. The expected
 * wording is kept here in full, so a changed text in the program fails a test. A second test
 * checks which letters have a text at all.
 */
#include "progression/CommandGuard.h"

#include "decoder/TransponderTest.h"
#include "kit/tvUtilities.h"
#include "model/EntriesFile.h"
#include "model/InstallationFolders.h"
#include "progression/SetupWindows.h"
#include "results/FrequencyClash.h"
#include "results/TrackRecords.h"
#include "support/TestSupport.h"

#include "model/MeetingStateTest.h"

#include <QDir>
#include <QHash>
#include <functional>

namespace {

// Every refusal as the user reads it.
const QHash<QChar, QString> RefusalTexts = {
    {u'1', "This command cannot be used whilst a race or controlled practice session is in progress."},
    {u'2', "Not available using Controlled Practice"},
    {u'3', "This command cannot be used if Setup Meeting is open"},
    {u'4', "This command cannot be used if the Database is open"},
    {u'5', "This command requires the race to be Christmas Trees"},
    {u'6', "This command requires the race to be Bump Ups"},
    {u'A', "This command requires the transponder test to be NOT running."},
    {u'B', "This command requires a database to be loaded. This can be achieved by using \"Database - Create New\" or "
           "\"Database - Select as Current\" from the Database screen."},
    {u'C', "This command requires transponder colours to have been set up in Preferences-Transponders-Colours"},
    {u'D', "This command requires a Driver Point Score to have been created - this can be achieved by using \"Driver "
           "Point Score\" on the main menu and updating it from a meeting."},
    {u'E', "This command requires meeting data to have been set up. This can be achieved by using \"Run a Meeting - "
           "Setup, Adjust Meeting\" and then either \"Load, New or Reload\"."},
    {u'F', "This command requires a Track Records/PBs to be loaded. This can be achieved by using \"Track Records/PBs\" "
           "on the main menu and selecting \"New\" or \"Select as Current\". Loading a meeting will also load Track "
           "Records/PBs."},
    {u'I', "This command requires at least one driver to exist in this class - drivers can be typed in or \"pasted\" "
           "from the database"},
    {u'K', "This command requires at least one race to have been setup on the setup meeting tab."},
    {u'L', "This command requires a race to be selected. This can be achieved by clicking on a line if the race entries "
           "display."},
    {u'M', "This command requires some drivers to be entered in the next race. This can be achieved by using \"Setup "
           "Meeting\" and \"Drivers\"."},
    {u'N', "This command requires there to be no clashes of frequency in the next race. This can be achieved by using "
           "\"Setup Meeting\" and \"Drivers\" and rectifying the clashes."},
    {u'O', "This command cannot be used when the meeting has been completed."},
    {u'P', "This command is not supported under Enduro races"},
    {u'Q', "This command cannot be used whilst a race or practice session is in progress."},
    {u'R', "This command requires the race screen and the practice screen to be closed."},
    {u'S', "This command requires the countdown timer to NOT be set to \"use as stopwatch\". This can be achieved by "
           "clearing \"Preferences - Times - Schedule - Use countdown as stopwatch\"."},
    {u'T', "This command requires transponders to be in use. This can be achieved by using "
           "\"Preferences-Transponders-General\"."},
    {u'U', "This command cannot be used whilst a race is in progress or results are being displayed."},
    {u'V', "This command requires a driver to be selected. This can be achieved by clicking on a line that has a driver "
           "entered."},
    {u'W', "This command requires MyLaps transponders to be in use. This can be achieved by using "
           "\"Preferences-Transponders-General\"."},
    {u'X', "This command requires the race to be empty, that is to contain no drivers. This can be achieved by using the "
           "\"Setup Pilots\" tab and deleting the drivers."},
    {u'Y', "This command requires an empty meeting. This can be achieved by using \"Run a Meeting - Setup, Adjust "
           "Meeting\" and then \"New\"."},
    {u'Z', "This command requires the next race to not be set to a zero race time. This can be achieved by using \"Setup "
           "Meeting\" and \"Races\" and changing the race time."},
};

// The small meeting, on which every letter that can pass does.
class CommandGuardTest : public TMeetingStateTest {
protected:
    // Points the two folder globals at folders of the test's own and creates both, since the cases
    // for 'D' and 'Y' write real files into them. The base's SetUp comes first, before any use of
    // Path().
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        // The old value has to be taken before the next line overwrites it; otherwise TearDown
        // would put the test's own folder back.
        FOldDriverPointScore = DriverPointScore;
        DriverPointScore = Path(QStringLiteral("Driver Point Scores"));
        QDir().mkpath(DriverPointScore);
        SaveDirectory = Path(QStringLiteral("Meeting"));
        QDir().mkpath(SaveDirectory);
        Windows = TSetupWindowsState();
    }
    // Undoes the globals that this fixture and its cases changed and then hands over to the base,
    // the reverse of the order in SetUp. The three flags get the same neutral values the loop uses
    // between cases, so the last case of the table leaves none of them set for the next test.
    void TearDown() override
    {
        DriverPointScore = FOldDriverPointScore;
        TransponderTestState = 0;
        TrackRecordsLoaded = false;
        NextRaceClashFree = true;
        TMeetingStateTest::TearDown();
    }

public:
    // What the setup windows show; the cases set it.
    TSetupWindowsState Windows;
    // The lambda reads Windows at the moment the guard asks, so a case can still change it after
    // the fixture is built. It must stay declared after Windows: members are destroyed in reverse
    // order, so the seam goes before the state its lambda refers to.
    const TScopedSeam<TSetupWindowsRoutine> WindowsSeam{SetupWindowsRoutine, [this] { return Windows; }};

private:
    // DriverPointScore as it stood before SetUp; TearDown writes it back.
    QString FOldDriverPointScore;
};

// One pass per table row: reset, small meeting, the row's change, the call, then the dialogs. A
// refusal must return false and show exactly one error box with the letter's text; a permitted
// command must return true and show nothing.
TEST_F(CommandGuardTest, EachLetterRefusesWithItsOwnTextOnlyWhenItsConditionHolds)
{
    struct TCase {
        char Letter;
        // Passed as the second argument of the guard. For '2', '5' and '6' it is the race row to
        // look at: with row 2 made a controlled practice, '2' refuses number 2 and lets number 1
        // through. For 'D' it picks the point score file, 3 standing for "Driver Point
        // Score03.dat". The other letters are called with 0.
        int Number;
        // Used only in the trace of a failure, to tell apart the rows that share a letter.
        const char* Situation;
        // Makes the one change the row is about, on top of the freshly built small meeting. It
        // gets the fixture as a CommandGuardTest&, and Windows has to be public for that: the test
        // body is a class derived from the fixture, and protected members cannot be reached there
        // through a reference to the base.
        std::function<void(CommandGuardTest&)> Prepare;
        bool Refused;
    };
    // Letters mostly come with a refusing and a passing row, so that a guard which always refuses
    // or always passes fails. Rows without a meeting fix what happens when there is nothing to
    // check: 'M', 'N', 'O', 'R' and 'Z' then pass, while 'A', 'E' and 'U' refuse. Names of spaces
    // only count as blank for 'E' and 'M'. For 'Z' a race time of 0 falls back on the class
    // default, so 0 with a default of 6 passes. Letters without a condition pass whatever the
    // state.
    const TCase Cases[] = {
        {'1', 0, "race running", [](auto&) { RaceRunningState = RUNNING_RACE; }, true},
        {'1', 0, "controlled practice", [](auto&) { RaceRunningState = RUNNING_CONTROLLED_PRACTICE; }, true},
        {'1', 0, "open practice", [](auto&) { RaceRunningState = RUNNING_OPEN_PRACTICE; }, false},
        {'2', 2, "controlled practice row", [](auto&) { RaceData->ControlPractice.SetValue(2, true); }, true},
        {'2', 1, "other row", [](auto&) { RaceData->ControlPractice.SetValue(2, true); }, false},
        {'3', 0, "setup open", [](auto& T) { T.Windows.SetupMeetingsOpen = true; }, true},
        {'3', 0, "setup closed", [](auto&) {}, false},
        {'4', 0, "database open", [](auto& T) { T.Windows.DatabaseOpen = true; }, true},
        {'4', 0, "database closed", [](auto& T) { T.Windows.SetupMeetingsOpen = true; }, false},
        {'5', 2, "Christmas trees", [](auto&) { RaceData->Method.SetValue(2, QChar(u'C')); }, false},
        {'5', 1, "other method", [](auto&) { RaceData->Method.SetValue(2, QChar(u'C')); }, true},
        {'6', 2, "bump ups", [](auto&) { RaceData->Method.SetValue(2, QChar(u'P')); }, false},
        {'6', 2, "Christmas trees", [](auto&) { RaceData->Method.SetValue(2, QChar(u'C')); }, true},
        {'A', 0, "full test open", [](auto&) { TransponderTestState = 2; }, true},
        {'A', 0, "only the quick test open", [](auto&) { TransponderTestState = 1; }, true},
        {'A', 0, "quick test closing for a start", [](auto&) { TransponderTestState = 3; }, true},
        {'A', 0, "full test, no meeting", [](auto&) { TransponderTestState = 2; MeetingDataLoaded = false; }, true},
        {'A', 0, "no test open", [](auto&) { TransponderTestState = 0; }, false},
        {'B', 0, "no database", [](auto&) { LivePreferences->SelectedDataBase = 1; }, true},
        {'B', 0, "database 0", [](auto&) { DatabaseLoaded = true; LivePreferences->SelectedDataBase = 0; }, true},
        {'B', 0, "database 1", [](auto&) { DatabaseLoaded = true; LivePreferences->SelectedDataBase = 1; }, false},
        {'C', 0, "no colours", [](auto&) {}, true},
        {'C', 0, "three colours", [](auto&) { LivePreferences->TransponderAColoursNum = 3; }, false},
        {'D', 3, "no point score 03", [](auto&) {}, true},
        {'D', 3, "point score 03",
         [](auto&) { WriteFileBytes(JoinPath(DriverPointScore, QStringLiteral("Driver Point Score03.dat")), "2018.2\r\n"); },
         false},
        {'E', 0, "no meeting", [](auto&) { MeetingDataLoaded = false; }, true},
        {'E', 0, "blank first row", [](auto&) { RaceData->Name.SetValue(1, QStringLiteral("   ")); }, true},
        {'E', 0, "meeting", [](auto&) {}, false},
        {'F', 0, "none selected", [](auto&) { TrackRecordsLoaded = true; }, true},
        {'F', 0, "selected, not read", [](auto&) { LivePreferences->SelectedTrackRecordsPBs = 1; }, true},
        {'F', 0, "selected and read",
         [](auto&) {
             // Both halves are needed: the two rows before this one set just one of them each and
             // are refused.
             LivePreferences->SelectedTrackRecordsPBs = 1;
             TrackRecordsLoaded = true;
         },
         false},
        {'I', 0, "always", [](auto&) {}, true},
        {'K', 0, "no row selected", [](auto&) {}, true},
        {'K', 0, "row selected", [](auto& T) { T.Windows.SelectedRaceRow = 2; }, false},
        {'L', 0, "blank row selected", [](auto& T) { T.Windows.SelectedRaceRow = 3; }, true},
        {'L', 0, "named row selected", [](auto& T) { T.Windows.SelectedRaceRow = 2; }, false},
        {'M', 0, "next race empty", [](auto&) { OverallRaceNumber = 2; RaceEntries->Name.SetValue(2, 1, QStringLiteral(" ")); }, true},
        {'M', 0, "drivers entered", [](auto&) {}, false},
        {'M', 0, "no meeting", [](auto&) { MeetingDataLoaded = false; RaceEntries->Name.SetValue(1, 1, QString()); }, false},
        {'M', 0, "no race left", [](auto&) { OverallRaceNumber = 3; }, false},
        // A controlled practice has no entries of its own: its drivers are those of the races it
        // includes, counted in the slots a race seats.
        {'M', 0, "controlled practice of a race with drivers",
         [](auto&) {
             RaceData->ControlPractice.SetValue(2, true);
             // Race 2 loses the name in its own first slot, so the pass has to come from race 1,
             // which the next line includes in the practice.
             RaceEntries->Name.SetValue(2, 1, QString());
             RaceData->RacesInControlPractice.SetValue(2, 1, true);
             OverallRaceNumber = 2;
         },
         false},
        {'M', 0, "controlled practice including no race",
         [](auto&) {
             // No race is included, and the entries of race 2 stay as the small meeting left them;
             // they must not make the practice count as having drivers.
             RaceData->ControlPractice.SetValue(2, true);
             OverallRaceNumber = 2;
         },
         true},
        {'M', 0, "controlled practice of an empty race",
         [](auto&) {
             RaceData->ControlPractice.SetValue(2, true);
             RaceEntries->Name.SetValue(2, 1, QString());
             // Includes race 3, which has no drivers, so the practice is refused even though a
             // race is included.
             RaceData->RacesInControlPractice.SetValue(2, 3, true);
             OverallRaceNumber = 2;
         },
         true},
        {'M', 0, "controlled practice of drivers only past the seated slots",
         [](auto&) {
             // With two cars to a race only slots 1 and 2 are counted. The one driver of the
             // included race 3 sits in slot 3, so the practice still has nobody to run.
             LivePreferences->MaximumCarsInRace = 2;
             RaceData->ControlPractice.SetValue(2, true);
             RaceEntries->Name.SetValue(2, 1, QString());
             RaceEntries->Name.SetValue(3, 3, QStringLiteral("Gus Hall"));
             RaceData->RacesInControlPractice.SetValue(2, 3, true);
             OverallRaceNumber = 2;
         },
         true},
        {'N', 0, "clash", [](auto&) { NextRaceClashFree = false; }, true},
        {'N', 0, "clash, no meeting", [](auto&) { NextRaceClashFree = false; MeetingDataLoaded = false; }, false},
        {'O', 0, "no race left", [](auto&) { OverallRaceNumber = 3; }, true},
        {'O', 0, "no race left, no meeting", [](auto&) { OverallRaceNumber = 3; MeetingDataLoaded = false; }, false},
        {'O', 0, "races left", [](auto&) {}, false},
        {'P', 0, "enduro", [](auto&) { RaceData->Method.SetValue(1, QChar(u'E')); }, true},
        {'P', 0, "not enduro", [](auto&) { RaceData->Method.SetValue(2, QChar(u'E')); }, false},
        {'Q', 0, "open practice", [](auto&) { RaceRunningState = RUNNING_OPEN_PRACTICE; }, true},
        {'Q', 0, "results open", [](auto&) { RaceRunningState = RUNNING_RACE_FINISHED; }, false},
        {'R', 0, "results open", [](auto&) { RaceRunningState = RUNNING_RACE_FINISHED; }, true},
        {'R', 0, "results open, no meeting", [](auto&) { RaceRunningState = RUNNING_RACE_FINISHED; MeetingDataLoaded = false; }, false},
        {'S', 0, "stop watch", [](auto&) { LivePreferences->UseCountdownasStopWatch = true; }, true},
        {'S', 0, "countdown", [](auto&) {}, false},
        {'T', 0, "serial AMB20", [](auto&) { LivePreferences->RaceInputMethod = QLatin1Char('S'); }, false},
        {'T', 0, "keyboard", [](auto&) { LivePreferences->RaceInputMethod = QLatin1Char('K'); }, true},
        {'U', 0, "after-race tasks", [](auto&) { RaceRunningState = RUNNING_RESULTS_CLOSED; MeetingDataLoaded = false; }, true},
        {'U', 0, "nothing running", [](auto&) {}, false},
        {'V', 0, "blank slot", [](auto& T) { T.Windows.SelectedRaceRow = 1; T.Windows.SelectedSlot = 4; }, true},
        {'V', 0, "driver selected", [](auto& T) { T.Windows.SelectedRaceRow = 1; T.Windows.SelectedSlot = 2; }, false},
        {'W', 0, "serial AMB20", [](auto&) { LivePreferences->RaceInputMethod = QLatin1Char('S'); }, true},
        {'W', 0, "keyboard", [](auto&) { LivePreferences->RaceInputMethod = QLatin1Char('K'); }, true},
        {'W', 0, "network MyLaps", [](auto&) { LivePreferences->RaceInputMethod = QLatin1Char('N'); }, false},
        {'X', 0, "driver in the counted slots",
         [](auto& T) {
             // The text for 'X' names its tab after this preference: "Pilot" gives the "Setup
             // Pilots" that RefusalTexts expects.
             LivePreferences->DescriptionDriver = QStringLiteral("Pilot");
             LivePreferences->MaximumCarsInRace = 2;
             T.Windows.SelectedRaceRow = 1;
         },
         true},
        {'X', 0, "driver only past the counted slots",
         [](auto& T) {
             LivePreferences->MaximumCarsInRace = 2;
             // Slots 1 and 2 are emptied and slot 3 is filled. With a limit of two cars the third
             // slot is not looked at, so the race counts as empty and the command is allowed.
             RaceEntries->Name.SetValue(1, 1, QString());
             RaceEntries->Name.SetValue(1, 2, QString());
             RaceEntries->Name.SetValue(1, 3, QStringLiteral("Gus Hall"));
             T.Windows.SelectedRaceRow = 1;
         },
         false},
        {'Y', 0, "entries file there", [](auto&) { WriteFileBytes(EntriesFileName(SaveDirectory), "2018.2\r\n"); }, true},
        {'Y', 0, "no entries file", [](auto&) {}, false},
        {'Z', 0, "zero race time", [](auto&) { OverallRaces->RaceTime.SetValue(1, int32_t(0)); }, true},
        {'Z', 0, "class default", [](auto&) { OverallRaces->RaceTime.SetValue(1, int32_t(0)); RaceData->DefaultHeatTime.SetValue(1, int32_t(6)); }, false},
        {'Z', 0, "zero, no meeting", [](auto&) { OverallRaces->RaceTime.SetValue(1, int32_t(0)); MeetingDataLoaded = false; }, false},
        {'G', 0, "no test", [](auto&) { MeetingDataLoaded = false; RaceRunningState = RUNNING_RACE; }, false},
        {'H', 0, "no test", [](auto&) { MeetingDataLoaded = false; }, false},
        {'J', 0, "no test", [](auto&) { MeetingDataLoaded = false; }, false},
        {'7', 0, "no test", [](auto&) { RaceRunningState = RUNNING_RACE; }, false},
        {'0', 0, "no test", [](auto&) { RaceRunningState = RUNNING_RACE; }, false},
        {'[', 0, "no test", [](auto&) { MeetingDataLoaded = false; }, false},
        {'a', 0, "no test", [](auto&) { MeetingDataLoaded = false; }, false},
    };
    for (const TCase& Case : Cases) {
        // All rows fail at the same few lines below; the trace adds the letter and situation to
        // the message.
        SCOPED_TRACE(testing::Message() << "'" << Case.Letter << "' " << Case.Situation);
        // Starts each row from new global data, so a preference or race changed by one row cannot
        // decide the next. What follows depends on this order: the small meeting is filled into
        // the new data, and Prepare comes after it, or the meeting would overwrite the row's
        // change.
        FreeGlobalData();
        CreateGlobalData();
        SaveDirectory = Path(QStringLiteral("Meeting"));
        // Point score files written by an earlier 'D' row would let a later one pass. The list of
        // names is complete before the first file is removed, so deleting inside the loop is fine.
        for (const QString& Name : QDir(DriverPointScore).entryList(QDir::Files))
            QFile::remove(JoinPath(DriverPointScore, Name));
        // The same for the entries file of the 'Y' row, whose presence is what makes a meeting not
        // empty.
        QFile::remove(EntriesFileName(SaveDirectory));
        TransponderTestState = 0;
        TrackRecordsLoaded = false;
        NextRaceClashFree = true;
        Windows = TSetupWindowsState();
        SetUpSmallMeeting();
        Case.Prepare(*this);
        // Dialogs keeps the requests of all rows so far. Remembering the count here, after
        // Prepare, lets mid() below pick out just those the guard itself raised.
        const qsizetype Before = Dialogs.Requests().size();

        EXPECT_EQ(CheckCommandRequirement(QLatin1Char(Case.Letter), Case.Number), !Case.Refused);
        const QList<TDialogRequest> Shown = Dialogs.Requests().mid(Before);
        if (Case.Refused) {
            // ASSERT rather than EXPECT, because Shown[0] is read next and must exist. A failure
            // here ends the whole test, so the rows after it are not run.
            ASSERT_EQ(Shown.size(), 1);
            EXPECT_EQ(Shown[0].Kind, TDialogKind::Error);
            // QHash::value gives an empty string for a letter that is not in the table, so a new
            // refusing letter needs its entry in RefusalTexts too.
            EXPECT_EQ(Shown[0].Text, RefusalTexts.value(QLatin1Char(Case.Letter)));
        } else {
            EXPECT_TRUE(Shown.isEmpty());
        }
    }
}

// Checks the texts by themselves, without any state. The table above reaches a text only through a
// refusal.
TEST_F(CommandGuardTest, EveryLetterWithATestHasItsText)
{
    // The same letters as the keys of RefusalTexts; a letter added to one belongs in the other.
    for (const QChar Letter : QStringLiteral("123456ABCDEFIKLMNOPQRSTUVWXYZ"))
        EXPECT_FALSE(CommandRequirementText(Letter).isEmpty()) << Letter.toLatin1();
    // Besides the unused letters and digits these include the neighbours of the used ranges, ':'
    // just after '9' and '@' just before 'A', where a range check that is off by one would show.
    for (const QChar Letter : QStringLiteral("789:@GHJ0 "))
        EXPECT_TRUE(CommandRequirementText(Letter).isEmpty()) << Letter.toLatin1();
}

} // namespace
