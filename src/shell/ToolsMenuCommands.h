#pragma once
// The commands of the main window's Print, Tools and Hardware menus that have logic of their
// own: the point-score print list, the frequency conversion list, the data area and backup
// area switches, the sound pause, the class calls, the master/slave tests and the output
// destination. The window only connects its items here.

#include <QList>
#include <QString>

// Tests each requirement letter of Letters in turn through the command guard; false at the
// first refusal (the guard has shown it).
bool CheckCommandRequirements(const char* Letters);

// One item of the point-score print sub-menu: the file's number and "07 Club Series".
struct TPointScoreMenuItem {
    int Tag = 0;
    QString Caption;
    bool operator==(const TPointScoreMenuItem&) const = default;
};
inline const QString PointScoreMenuHint = QStringLiteral("Prints this Driver Point Score file");
// The point-score files 01 to 99 that exist, in number order. A file that cannot be read or
// ends before its description line is left out.
QList<TPointScoreMenuItem> DriverPointScoreMenuItems();

// "List of Frequency Conversions": the conversion table printed, as many rows as the longest
// of its three lists.
void PrintListofFrequencyConversionsClick();
// The frequency as the list prints it: three decimals, thousands separated, six significant
// digits.
QString ConversionFrequencyText(double Frequency);

// Christmas Tree Overall and Bump Ups Overall: a class chosen, then its report.
void PrintChristmasTreeOverallClick();
void PrintBumpUpsOverallClick();

// "Restart Tarvex": asked first; a restart through the user's way out.
void ToolsRestartClick();
// "Change Data Area": warned, a folder chosen, written to the boot ini, then a restart.
void ChangeDataAreaClick();
inline const QString ChangeDataAreaCaption = QStringLiteral("Change Tarvex Data Area");
// "Auto Backup Data Area": switches the backup and stores it; the new state. Switched on while no
// backup area is set, it asks for the folder first (Set Backup Data Area) and stays off without one.
bool AutoBackupDataAreaClick();
// "Set Backup Data Area...": a folder chosen, stored and made; the backup is switched on with it
// (it is off until the user sets an area). False when no folder was chosen.
bool SetBackupDataAreaClick();

// "Pause on/off": pauses the spoken calls, or resumes them when the operator paused them; true
// while paused. PauseLinkText gives what the sound link then reads.
bool ToolsSoundsPauseClick();
QString PauseLinkText(bool Paused);

// "Race Start": the next race's start call.
void TestHardwareRaceStartClick();
// "Call Classes": the spoken title of each race of the next race's round, queued.
void TestHardwareCallClassesClick();

// The master/slave tests; each refuses (message 37) unless this computer is the master.
bool IsMasterComputer();
void RequestSlaveAcknowledgmentClick();
void StartRaceOnSlaveClick();
void SendPreferencesToSlaveClick();
void SendEntriesToSlaveClick();
void SendRaceResultsToSlaveClick();
void RecoverRaceResultsFromSlaveClick();
// What the recovery asks the slave for: "2,B,Touring" for round 2 of race row Row.
QString RecoverRaceText(int Row, int Round);

// "Output...": the destination letters chosen with OK are saved; the letters in force after it
// (a cancelled dialog changes and writes nothing).
QString ToolsOutputClick();

// Routines of later parts that these menus call.
