/*
 * Keeps the texts and the dialog kinds of the numbered messages in two constant arrays under one
 * index, and sends a message either to the status bar or to a dialog. The text does not pass
 * through here by itself: a caller takes the entry of its number, appends the details and hands
 * the same number and the finished text to DisplayDialog. There the number only selects the user's
 * setting and the kind of dialog, so a number that does not belong to the text shows the right
 * words in the wrong way.
 */
#include "kit/tvMessageTable.h"

#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "model/Preferences.h"
#include "model/ShellServices.h"

// The position in the list is the number, so a text put in or taken out in the middle would shift
// all later ones away from their kinds in MakeKinds and from the settings, which are read by the
// same number. A new message goes at the end, as number 83 with DialogMessageCount raised to 84.
// Texts that take details mostly end in a blank, so that a caller can append directly. With fewer
// texts than the count the remaining entries would be empty; more do not compile.
const std::array<QString, DialogMessageCount> DialogMessages = {
    QString(), // 0
    QStringLiteral("The following drivers had their meeting count incremented: "), // 1
    QStringLiteral("Direct editing of lap times enabled for driver: "), // 2
    QStringLiteral("New Driver Point Score#"), // 3
    QStringLiteral("Race meeting concluded"), // 4
    QStringLiteral("Tarvex Data Area Backup changed to "), // 5
    QStringLiteral("Backup to Data Area switched on"), // 6
    QStringLiteral("Backup to Data Area switched off"), // 7
    QStringLiteral("Finished changing names"), // 8
    QStringLiteral("The following races were deleted:"), // 9
    QStringLiteral("Some features selected via Preferences-View are rarely used - "), // 10
    QStringLiteral("Send to Server connection ok."), // 11
    QStringLiteral("The \"pointer\" to next race to be run has been changed to "), // 12
    QStringLiteral("New Meeting Setup aborted"), // 13
    QStringLiteral("Driver records overwritten: "), // 14
    QStringLiteral("Enduro Meeting setup."), // 15
    QStringLiteral("Race ready to be restarted"), // 16
    QStringLiteral("Manual adjustments already made for cars: "), // 17
    QStringLiteral("Race(s) have been deleted - the \"pointer\" to the next race "), // 18
    QStringLiteral("Rescanning entries found the following new matches: "), // 19
    QStringLiteral("All classes from the database added to the list"), // 20
    QStringLiteral("\"Other class\" values shown below copied to current entries"), // 21
    QStringLiteral("Data recovered from: "), // 22
    QStringLiteral("No results found for Driver: "), // 23
    QStringLiteral("Auto backup is switched off."), // 24
    QStringLiteral("Meeting start time has already passed"), // 25
    QStringLiteral("No web files found to upload"), // 26
    QStringLiteral("No transponders found."), // 27
    QStringLiteral("Quick Transponder Test: Command only supported for AMBrc's"), // 28
    QStringLiteral("Invalid \"Last Run\" date: "), // 29
    QStringLiteral("No blank frequencies for driver: "), // 30
    QStringLiteral("Unresolved Problems for cars: "), // 31
    QStringLiteral("Option for multiple finals is off"), // 32
    QStringLiteral("There were no rollback files found"), // 33
    QStringLiteral("Unpaid driver in next race: "), // 34
    QStringLiteral("Group order is being changed after the meeting has been setup "), // 35
    QStringLiteral("Frequency change for driver "), // 36
    QStringLiteral("Computer must be set as Master under Master/Slave to use this option."), // 37
    QStringLiteral("Unresolvable tie-break in calculating Combining results "), // 38
    QStringLiteral("Invalid frequency"), // 39
    QStringLiteral("No practice sessions found"), // 40
    QStringLiteral("Rescanning entries did not find any additional matches"), // 41
    QStringLiteral("AMBrc transponders are selected, "), // 42
    QStringLiteral("There are missing MyLaps sequence numbers found in this race - "), // 43
    QStringLiteral("Value for ID2 "), // 44
    QStringLiteral("Option for \"Rounds\" races is off"), // 45
    QStringLiteral("\"Other Class\" value for Driver entry for "), // 46
    QStringLiteral("Data discarded for drivers beyond maximum cars: "), // 47
    QStringLiteral("The Preference setting for \"Group order within a class\" is set to "), // 48
    QStringLiteral("No race results found"), // 49
    QStringLiteral("Driver name not changed! - Driver is already in race: "), // 50
    QStringLiteral("Driver name not changed! - Driver is already in entries."), // 51
    QStringLiteral("Disk space in Save folder below 10 Megs"), // 52
    QStringLiteral("Driver exists at N/A (blank) flag: "), // 53
    QStringLiteral("DNS driver(s) not promoted"), // 54
    QStringLiteral("Christmas Tree: the following drivers have been promoted to "), // 55
    QStringLiteral("Group sequence has been enforced for class: "), // 56
    QStringLiteral("The round number found in the restored race: "), // 57
    QStringLiteral("Missing or corrupt MyLaps sequence data in file: "), // 58
    QStringLiteral("Missing or corrupt MyLaps strength data in file: "), // 59
    QStringLiteral("Missing or corrupt hits data in file: "), // 60
    QStringLiteral("Missing or corrupt decoder time data in file: "), // 61
    QStringLiteral("Missing or corrupt Tx numbers data in file: "), // 62
    QStringLiteral("Missing or corrupt decoder data in file: "), // 63
    QStringLiteral("Class wide settings have been enforced for Class: "), // 64
    QStringLiteral("No available non-N/A flags!"), // 65
    QStringLiteral("Command not available in Enduro-type races"), // 66
    QStringLiteral("Possible incorrect multi-group setup"), // 67
    QStringLiteral("Multi-Editing not supported for the current field"), // 68
    QStringLiteral("Could not match driver in Database: "), // 69
    QStringLiteral("The number of qualifiers/heats is being changed for Race :"), // 70
    QStringLiteral("MyLaps# is the same as a club transponder-"), // 71
    QStringLiteral("Chosen frequency blank"), // 72
    QStringLiteral("Duplicate frequency"), // 73
    QStringLiteral("Driver is set to be regarded as running in \"Other Class\""), // 74
    QStringLiteral("Race is running or sorts, etc. being done, some race data cannot be edited"), // 75
    QStringLiteral("Update of Database for drivers and classes from this meeting not done - option is switched off"), // 76
    QStringLiteral("Driver not found in Database when attempting to to increment meetings competed: "), // 77
    QStringLiteral("Meeting reloaded: next race to be run set to: "), // 78
    QStringLiteral("Controlled practice, restricted to races but no races selected: "), // 79
    QStringLiteral("Drivers exist in entries beyond the maximum number of cars in a race - drivers will be discarded with this value, use Sort-Rearrange on driver setup to spread drivers: "), // 80
    QStringLiteral("This will remove any records for drivers in this class already in the Driver Point Score when the next update is done"), // 81
    QStringLiteral("Deleting a class or group after the meeting is started is NOT recommended, delete from overall setup if you do not want the race run"), // 82
};

namespace {

// Builds the kinds by exception: all entries start as warnings and the listed numbers are then
// turned into information. A number missing from the list therefore stays a warning, which is what
// a newly added message gets until it is entered there. With the present list 19 numbers are
// information and the other 64 of the 83 are warnings.
constexpr std::array<uint16_t, DialogMessageCount> MakeKinds()
{
    // The braces zero the array; before C++20 a constexpr function may not leave a local variable
    // uninitialised.
    std::array<uint16_t, DialogMessageCount> Kinds{};
    for (uint16_t& Kind : Kinds)
        Kind = DialogKindWarning;
    // This must follow the filling loop, which would otherwise overwrite these entries. For
    // example, 22 (data recovered) becomes information, while 23 (no results found) keeps the
    // warning set above.
    for (int Index : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 15, 16, 19, 20, 21, 22, 55, 78})
        Kinds[Index] = DialogKindInformation;
    return Kinds;
}

} // namespace

// The initialiser is a constant expression, so the table is complete before start-up code in other
// units runs.
const std::array<uint16_t, DialogMessageCount> DialogMessageKinds = MakeKinds();

// The tests of the first condition depend on their order: number 0 skips the setting altogether,
// and LivePreferences is checked for null before it is used. With message 39, "Invalid frequency",
// and its setting false, the text goes to the status bar and the result is false; with the setting
// true, the kind found is 2, PopupWarning shows the text and the result is true.
bool DisplayDialog(uint16_t Index, const QString& Text)
{
    // The number and the whole text are logged before the route is chosen, so the trace holds the
    // message whichever way it is shown.
    LogEnter(QStringLiteral("DisplayDialog, ") + QString::number(Index) + QStringLiteral(", ") + Text);
    // Until the settings exist every message is a dialog, as the setting's default says.
    if (Index != 0 && LivePreferences && !LivePreferences->DialogDisplays.GetValue(Index)) {
        // This second record, or its counterpart for the dialog below, tells from the log which
        // route the message took.
        LogText(QStringLiteral("DisplayDialog"), QStringLiteral("using status bar"));
        AddStatusBarMessage(Text, QString());
        // Leaving here keeps the message from being shown a second time as a dialog.
        return false;
    }
    LogText(QStringLiteral("DisplayDialog"), QStringLiteral("using dialog"));
    // The range check has to come first, as it keeps a number of 83 or more from reading past the
    // end of the table; such a number falls through to PopupOk. No check for negative values is
    // needed because Index is unsigned. Message 4 has kind 1 and also goes to PopupOk, message 23
    // has kind 2 and goes to PopupWarning.
    if (Index < DialogMessageCount && DialogMessageKinds[Index] == DialogKindWarning)
        PopupWarning(Text);
    else
        PopupOk(Text);
    return true;
}
