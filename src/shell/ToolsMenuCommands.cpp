/*
 * Runs the menu commands that print lists, switch data and backup folders, pause or test sounds,
 * and drive the slave computer. Most handlers follow one path: ask the operator or test a
 * condition, leave early on a refusal, then change shared state and store or send it. The handlers
 * work on globals such as LivePreferences, DataArea, UseBackupDataArea, RaceData and OverallRaces,
 * so preferences and race tables must exist before a command that uses them runs. Changing the
 * data area only writes the boot ini and restarts, whereas the backup and output settings take
 * effect in memory at once.
 */
#include "shell/ToolsMenuCommands.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvCodePage.h"
#include "kit/tvDialogs.h"
#include "kit/tvFolderChooser.h"
#include "kit/tvFormScreen.h"
#include "kit/tvIniFile.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "kit/tvSpeech.h"
#include "kit/tvUtilities.h"
#include "model/BackupDataArea.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/Rollback.h"
#include "model/ShellServices.h"
#include "output/OverallPrint.h"
#include "output/PrintJob.h"
#include "output/OutputDestination.h"
#include "output/RequestOutput.h"
#include "progression/ClassGroups.h"
#include "resultswindow/AdjustResultsForm.h"
#include "progression/CommandGuard.h"
#include "progression/DataFileDescriptions.h"
#include "progression/RaceChooser.h"
#include "progression/LapTimesAndCalls.h"
#include "progression/RequestDialogs.h"
#include "race/MasterSlave.h"
#include "setup/RunningOrder.h"
#include "shell/BootFolder.h"
#include "shell/MainMenuCommands.h"
#include "shell/QuitProg.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <cmath>

namespace {

constexpr int ToolsMenuCommandsHighestPointScore = 99;
// These numbers index DialogMessages and are also passed to DisplayDialog, so number and text must
// stay paired.
constexpr uint16_t BackupFolderChangedMessage = 5;
constexpr uint16_t BackupSwitchedOnMessage = 6;
constexpr uint16_t BackupSwitchedOffMessage = 7;
constexpr uint16_t NotMasterMessage = 37;
// The print system's translation option for these lists.
constexpr uint16_t PrintTranslation = PRINT_AS_IS;
constexpr int ToolsMenuCommandsFrequencyColumn = 3;
constexpr int ChannelsColumn = 17;
constexpr int ColourColumn = 32;

const QString ToolsMenuCommandsDirectories = QStringLiteral("Directories");

// Chooses a class through the race chooser; 0 when none was chosen.
int ChooseClass()
{
    // The chooser fills a list, and the single choice is read from position 1, not 0.
    TResizeInteger Chosen(0);
    GetRaceNumber(1, QStringLiteral("CO"), false, Chosen);
    return Chosen.GetValue(1);
}

// The path is put together on each call, so it follows the value VersionDataArea has at that
// moment.
QString SettingsIniFile() { return JoinPath(VersionDataArea, SettingsIniName); }

// A refusal shows its message here, so callers just stop and add no message of their own.
bool MasterChecked()
{
    if (IsMasterComputer())
        return true;
    DisplayDialog(NotMasterMessage, DialogMessages[NotMasterMessage]);
    return false;
}

}  // namespace

bool CheckCommandRequirements(const char* Letters)
{
    // Letters must not be null, as it is read at once. An empty string passes, and stopping at the
    // first refusal keeps the operator from getting several in a row.
    for (const char* L = Letters; *L; ++L)
        if (!CheckCommandRequirement(QLatin1Char(*L)))
            return false;
    return true;
}

QList<TPointScoreMenuItem> DriverPointScoreMenuItems()
{
    QList<TPointScoreMenuItem> Items;
    for (int N = 1; N <= ToolsMenuCommandsHighestPointScore; ++N) {
        // A file that does not read, or ends before its description, gets no item.
        bool Whole = false;
        // Both results are needed: the optional tells whether a line was read, and Whole whether
        // the file reached it. Testing one alone would let a damaged file into the menu.
        const std::optional<QString> Description =
            ReadDataFileDescriptionLine(QChar(ROLLBACK_POINT_SCORE), uint16_t(N), &Whole);
        if (!Description || !Whole)
            continue;
        // Tag carries the plain number, so the file can be identified without parsing the caption.
        // Skipped files leave gaps: with 1 and 3 readable, the tags are 1 and 3.
        Items.append({N, NumberToFileCode(uint16_t(N)) + QLatin1Char(' ') + *Description});
    }
    return Items;
}

QString ConversionFrequencyText(double Frequency)
{
    // Rounding to six significant digits comes before the fixed three decimals: 1234.5678 becomes
    // 1234.57 and prints as "1,234.570", while 1234567 prints as "1,234,570.000". The test for
    // zero also turns a negative zero into a plain one, so no "-0.000" appears.
    const double Rounded = Frequency == 0.0 ? 0.0 : QString::number(Frequency, 'g', 6).toDouble();
    // The fixed English locale keeps the comma and point the same whatever the computer's regional
    // settings are.
    return QLocale(QLocale::English).toString(Rounded, 'f', 3);
}

void PrintListofFrequencyConversionsClick()
{
    const QString Name = QStringLiteral("PrintListofFrequencyConversionsClick");
    LogEnter(Name);
    const QString Title = QStringLiteral("List of Frequency Conversions");
    // No job means nothing to print to. The log entry is still closed before leaving, as on every
    // path here.
    std::unique_ptr<TPrintSystem> Job = PrintSystemCreate(Title, LivePreferences->PrinterDestinationAll, Title, false);
    if (!Job) {
        LogExit(Name);
        return;
    }
    const QChar Heading = QLatin1Char('I');
    const QChar Plain = QLatin1Char(' ');
    Job->Print(ToolsMenuCommandsFrequencyColumn, Heading, QStringLiteral("Frequency"), false, PrintTranslation);
    Job->Print(ChannelsColumn, Heading, QStringLiteral("Channels"), false, PrintTranslation);
    Job->Print(ColourColumn, Heading, QStringLiteral("Colour"), false, PrintTranslation);
    Job->Print(PRINT_NEW_LINE, Plain, QString(), false, PrintTranslation);
    Job->Print(0, QLatin1Char('D'), QString(), false, PrintTranslation);
    const TPreferences& P = *LivePreferences;
    // Frequencies are counted without zeros, the two text lists by their full length, so the three
    // counts can differ.
    const int Frequencies = P.FreqConv1.GetNonZeroLength();
    const int Channels = P.FreqConv2.GetLength();
    const int Colours = P.FreqConv3.GetLength();
    // At least one row is printed, even for an empty table. With 4 frequencies, 6 channels and 2
    // colours there are 6 rows, and row 5 has text only under Channels; the tests in the loop keep
    // each list from being read past its count.
    const int Rows = std::max({1, Frequencies, Channels, Colours});
    for (int I = 1; I <= Rows; ++I) {
        Job->Print(ToolsMenuCommandsFrequencyColumn, Plain, I <= Frequencies ? ConversionFrequencyText(P.FreqConv1.GetValue(I)) : QString(),
                   false, PrintTranslation);
        Job->Print(ChannelsColumn, Plain, I <= Channels ? P.FreqConv2.GetValue(I) : QString(), false, PrintTranslation);
        Job->Print(ColourColumn, Plain, I <= Colours ? P.FreqConv3.GetValue(I) : QString(), false, PrintTranslation);
        Job->Print(PRINT_NEW_LINE, Plain, QString(), false, PrintTranslation);
        Job->Print(PRINT_PAGE_BREAK_HINT, Plain, QString(), false, PrintTranslation);
    }
    Job->PrinterClose(true);
    LogExit(Name);
}

void PrintChristmasTreeOverallClick()
{
    // Row 0 means no class was chosen, and then nothing is printed.
    if (const int Row = ChooseClass(); Row > 0)
        PrintChristmasTreeOverall(Row);
}

void PrintBumpUpsOverallClick()
{
    if (const int Row = ChooseClass(); Row > 0)
        PrintBumpUpsOverall(Row);
}

void ToolsRestartClick()
{
    if (PopupAskYesNo(QStringLiteral("Restart Tarvex?"), QStringLiteral("ALL unsaved changes will be lost, restart?")))
        QuitProg(QStringLiteral(" R"));
}

void ChangeDataAreaClick()
{
    const QString Name = QStringLiteral("MainForm.ChangeDataAreaMenuClick");
    LogEnter(Name);
    const QString Text = QStringLiteral(
        "All data in Tarvex is stored in directories below what is called the Tarvex \"Data Area\"\r\n"
        "This command allows the Data Area to be changed.\r\n"
        "{r{bNOTE (1):}b}r ALL DATA stored in the current Data Area will not be able to accessed by Tarvex if you "
        "proceed and change the Data Area.\r\n"
        "{r{bNOTE (2):}b}r Tarvex will be force closed and restarted and ALL unsaved changes will be lost.");
    // Only the answer -1 goes on; every other one leaves with nothing changed.
    if (PopupAskButtons(ChangeDataAreaCaption, Text, QStringLiteral("OK,Cancel")) != -1) {
        LogExit(Name);
        return;
    }
    LogText(Name, QStringLiteral("Ok"));
    // The chooser works on a copy. DataArea itself is never assigned here, so the running program
    // keeps its old area until the restart reads the new one.
    QString Folder = DataArea;
    if (!GetDirectory(QStringLiteral("Enter a new directory to be used as the Tarvex Data Area"), Folder, QString(),
                      QStringLiteral("NR"))) {
        LogText(Name, QStringLiteral("aborted"));
        LogExit(Name);
        return;
    }
    TIniFile Ini(BootIniFileName, TFileKind::BootIni);
    Ini.WriteString(ToolsMenuCommandsDirectories, QStringLiteral("DataArea"), Folder);
    // A boot ini that cannot be written keeps the data area: no restart into the same one.
    if (!WriteIniChanges(Ini, Name)) {
        LogExit(Name);
        return;
    }
    LogText(Name, Folder);
    // The log entry is closed before QuitProg, which starts the way out of the program.
    LogExit(Name);
    QuitProg(QStringLiteral("R"));
}

namespace {

// The backup switch as it stands, into Settings.ini.
void StoreBackupSwitch(TIniFile& Ini) { Ini.WriteBool(QStringLiteral("Files"), QStringLiteral("UseBackupDataArea"), UseBackupDataArea); }

} // namespace

bool AutoBackupDataAreaClick()
{
    // Switched on with no area set: the area is the user's choice, asked for now.
    if (!UseBackupDataArea && BackupDataRoot.trimmed().isEmpty())
        return SetBackupDataAreaClick();
    UseBackupDataArea = !UseBackupDataArea;
    // The message is picked after the flip, so it reports the new state.
    const uint16_t Message = UseBackupDataArea ? BackupSwitchedOnMessage : BackupSwitchedOffMessage;
    DisplayDialog(Message, DialogMessages[Message]);
    TIniFile Ini(SettingsIniFile(), TFileKind::SettingsIni);
    StoreBackupSwitch(Ini);
    WriteIniChanges(Ini, QStringLiteral("AutoBackupDataAreaClick"));
    return UseBackupDataArea;
}

bool SetBackupDataAreaClick()
{
    // None set yet: the chooser starts in the user's home, from which another drive is reached.
    QString Folder = BackupDataRoot.trimmed().isEmpty() ? QDir::homePath() : BackupDataRoot;
    // Cancelling returns before any assignment, so an earlier folder and the switch stay as they
    // were. False therefore means "no folder chosen", not "backup off": the backup may still be
    // on.
    if (!GetDirectory(QStringLiteral("Select folder to be used as the Tarvex Data Area {bBackup}b\r\n"
                                     "(Copies of all Tarvex data will stored under this folder)"),
                      Folder, QString(), QStringLiteral("NR")))
        return false;
    BackupDataRoot = Folder;
    // The area chosen is the area used.
    UseBackupDataArea = true;
    TIniFile Ini(SettingsIniFile(), TFileKind::SettingsIni);
    // Folder and switch go into the same ini object and are written by one call, so the stored
    // pair belongs together.
    Ini.WriteString(ToolsMenuCommandsDirectories, QStringLiteral("BackupDataRoot"), Folder);
    StoreBackupSwitch(Ini);
    WriteIniChanges(Ini, QStringLiteral("SetBackupDataAreaClick"));
    DisplayDialog(BackupFolderChangedMessage, DialogMessages[BackupFolderChangedMessage] + Folder);
    // mkpath also makes missing parent folders and accepts a folder that already exists.
    QDir().mkpath(Folder);
    return true;
}

namespace {
// Remembers the pause between clicks and is changed only by the handler below. It starts false, so
// the first click pauses.
bool SoundsPausedByOperator = false;
}  // namespace

bool ToolsSoundsPauseClick()
{
    // The old value picks the call and is flipped afterwards; flipping first would swap pause and
    // resume.
    if (SoundsPausedByOperator)
        SoundResume();
    else
        SoundPause();
    SoundsPausedByOperator = !SoundsPausedByOperator;
    return SoundsPausedByOperator;
}

QString PauseLinkText(bool Paused) { return Paused ? QStringLiteral("Resume Sounds") : QStringLiteral("Pause Sounds"); }

void TestHardwareRaceStartClick()
{
    // RacePointer turns the overall race number into a row of RaceData. With no current overall
    // race, row 0 is used instead of looking one up.
    const int Row = OverallRaceNumber > 0 ? OverallRaces->RacePointer.GetValue(OverallRaceNumber) : 0;
    PlayReadyOrStartCall(RaceData->Start.GetValue(Row), QLatin1Char('S'));
}

void TestHardwareCallClassesClick()
{
    if (!MeetingDataLoaded)
        return;
    const int Round = OverallRaces->RoundNo.GetValue(OverallRaceNumber);
    // Rows count from 1 and the first blank name ends the list: with names in rows 1 to 3 and row
    // 4 blank, three titles are spoken, and rows after the blank are not reached.
    for (int I = 1; !RaceData->Name.GetValue(I).trimmed().isEmpty(); ++I) {
        QString Title;
        // The spoken name is looked up by overall race number, so class row and round are
        // converted first.
        GetSpokenRaceName(RaceNumberInRoundToOverall(I, Round), Title);
        Sound(Title);
    }
}

bool IsMasterComputer() { return LivePreferences->MasterSlaveOption == MASTER_SLAVE_MASTER; }

void RequestSlaveAcknowledgmentClick()
{
    if (MasterChecked())
        RequestAckFromSlave();
}

void StartRaceOnSlaveClick()
{
    if (MasterChecked())
        TellSlaveToStartRace();
}

void SendPreferencesToSlaveClick()
{
    if (MasterChecked())
        TransferFileMasterSlave(QLatin1Char('P'), 0);
}

void SendEntriesToSlaveClick()
{
    // The master test comes first, and && stops at a refusal, so the operator sees one message at
    // most.
    if (MasterChecked() && CheckCommandRequirement(QLatin1Char('E')))
        TransferFileMasterSlave(QLatin1Char('E'), 0);
}

void SendRaceResultsToSlaveClick()
{
    // Here the requirement is tested before the master, so when both would fail, the guard's
    // refusal is the one shown.
    if (CheckCommandRequirement(QLatin1Char('E')) && MasterChecked())
        AdjustRaceResults(SaveDirectory, QStringLiteral("S"));
}

void RecoverRaceResultsFromSlaveClick()
{
    if (!CheckCommandRequirement(QLatin1Char('E')) || !MasterChecked())
        return;
    TResizeInteger Chosen(0);
    GetRaceNumber(1, QStringLiteral(" "), false, Chosen);
    const int Row = Chosen.GetValue(1);
    if (Row <= 0)
        return;
    // The class is asked for first, then the round. Leaving either one ends the command before
    // anything is sent; 255 is the round value that stands for no choice.
    const int Round = GetRound(1, QStringLiteral("A"), false);
    if (Round == 255)
        return;
    RequestRaceResultsFromSlave(RecoverRaceText(Row, Round));
}

QString RecoverRaceText(int Row, int Round)
{
    // The order is round, group, name, separated by commas without spaces. Row must be a real
    // class row, which the caller has checked to be above 0.
    return QString::number(Round) + QLatin1Char(',') + RaceData->Group.GetValue(Row) + QLatin1Char(',') +
           RaceData->Name.GetValue(Row);
}

QString ToolsOutputClick()
{
    QString Letters;
    // Cancelled, the dialog leaves the setting and the preference file as they were.
    if (!RequestOutputDestination(Letters))
        return LivePreferences->PrinterDestinationAll;
    // The new letters must be in LivePreferences before SavePreferences, which takes no argument
    // and so works from shared state. The frequency list reads the same setting when it creates
    // its print job.
    LivePreferences->PrinterDestinationAll = Letters;
    SavePreferences();
    CheckPrintDestination();
    return LivePreferences->PrinterDestinationAll;
}

