#include "shell/BootProcess.h"
#include "shell/TrayMenu.h"
#include "decoder/TransponderEmulationForm.h"
#include "decoder/TransponderRawDataForm.h"
#include "decoder/DecoderLink.h"
#include "decoder/DecoderState.h"
#include "model/RaceCodes.h"
#include "shell/StartupWizard.h"

#include "kit/tvFTP.h"
#include "shell/LogFileTools.h"
#include "shell/SendLogFilesForm.h"
#include "shell/UpdateCheck.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvCheckBox.h"
#include "kit/tvComboBox.h"
#include "kit/tvComboBoxHistory.h"
#include "kit/tvClock.h"
#include "kit/tvCommon.h"
#include "kit/tvControlBar.h"
#include "kit/tvDialogs.h"
#include "kit/tvEdit.h"
#include "kit/tvExceptions.h"
#include "kit/tvFormScreen.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvIniFile.h"
#include "kit/tvLog.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvRadioButton.h"
#include "kit/tvSpeech.h"
#include "kit/tvStringGrid.h"
#include "kit/tvToolBar.h"
#include "kit/tvTranslation.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "kit/tvWindowUtilities.h"
#include "model/BackupDataArea.h"
#include "model/PreferenceSets.h"
#include "model/GlobalData.h"
#include "meeting/ApplyPreferences.h"
#include "meeting/MeetingEntries.h"
#include "meeting/MeetingLoad.h"
#include "model/PreferenceFile.h"
#include "meeting/MeetingRoutines.h"
#include "preferences/LoadPreferences.h"
#include "preferences/PagesViewDisplay.h"
#include "preferences/PreferencesWindow.h"
#include "race/CurrentStandings.h"
#include "race/MasterSlave.h"
#include "race/RaceCommands.h"
#include "shell/MainMenuCommands.h"
#include "race/RaceStart.h"
#include "results/TrackRecords.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/DriverDatabaseWindow.h"
#include "setup/MeetingFolder.h"
#include "setup/RaceRows.h"
#include "platform/CrashCapture.h"
#include "platform/GraphicsQt.h"
#include "progression/CrashState.h"
#include "progression/GridMethods.h"
#include "shell/AutoStartup.h"
#include "shell/BootFolder.h"
#include "shell/BootingForm.h"
#include "shell/DeveloperMode.h"
#include "shell/FirstRuns.h"
#include "shell/NextRaceDetailsForm.h"
#include "shell/HandleExceptionRoutines.h"
#include "model/InstallationFolders.h"
#include "shell/InstallationSettings.h"
#include "shell/MainForm.h"
#include "shell/ProgramHalt.h"
#include "shell/QuitProg.h"
#include "model/ShellServices.h"
#include "output/HTMLviaEmail.h"
#include "output/ReportHeading.h"
#include "output/PrintJob.h"
#include "output/RequestOutput.h"
#include "output/OutputDestination.h"
#include "output/PrintSettings.h"
#include "shell/SplashForm.h"
#include "shell/WindowStyles.h"
#include "shell/OldReleaseCopy.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>
#include <pwd.h>
#include <unistd.h>

namespace {

const QString BootProcessBootName = QStringLiteral("BootProcess");
constexpr int CommandLineArguments = 3;
constexpr int UserNameLimit = 255;
constexpr int SplashCloseDelayMs = 250;
constexpr uint16_t FirstSet = 1;
constexpr uint16_t UnsavedSet = 255;

void BootProcessLog(const QString& Text) { LogText(BootProcessBootName, Text); }

// Meeting.ini read at the boot; when not, the folder the damaged file still seemed to name.
bool MeetingIniRead = true;
QString MeetingIniNamed;

void Label(TBootingForm* Form, const QString& Text)
{
    if (Form != nullptr)
        Form->SetLabel(Text);
}

void ProcessPendingMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }


void HandOutLogRoutines()
{
    SetAutoArraysLogRoutine(LogText);
    SetCheckBoxLogRoutine(LogText);
    SetComboBoxLogRoutine(LogText);
    SetComboBoxHistoryLogRoutine(LogText);
    SetControlBarLogRoutine(LogText);
    SetEditLogRoutine(LogText);
    SetRadioButtonLogRoutine(LogText);
    SetStringGridLogRoutine(LogText);
    SetToolBarLogRoutine(LogText);
    SetFormLogRoutine(LogText);
    SetCustomDialogLogProc(LogText);
}

void LogScreen()
{
    if (const QScreen* Screen = QGuiApplication::primaryScreen())
        BootProcessLog(QStringLiteral("Screen Resolution: %1 x %2").arg(Screen->size().width()).arg(Screen->size().height()));
    const QFontMetrics Metrics(MainForm != nullptr ? MainForm->font() : QApplication::font());
    BootProcessLog(QStringLiteral("Screen Char size: %1 x %2")
            .arg(Metrics.boundingRect(QLatin1Char('X')).height())
            .arg(Metrics.horizontalAdvance(QLatin1Char('W'))));
    BootProcessLog(QStringLiteral("Reference-800 x 600 small is 14 x 10"));
    BootProcessLog(QStringLiteral("CPU: %1").arg(QThread::idealThreadCount()));
}

// The session log under the name Tarvex.ini forces, when it names one; a name the log cannot be
// opened under (a FIFO, a folder; the log has said so in a box) gives way to the default name, so
// that the session keeps its log.
void OpenSessionLog()
{
    const QString Forced = BootIni.ForceLogFile.trimmed();
    LoggingInitialise(Forced);
    if (LoggingActive || Forced.isEmpty())
        return;
    LoggingInitialise(QString());
    BootProcessLog(QStringLiteral("The log file named by ForceLogFile in Tarvex.ini could not be opened: ") + Forced
                   + QStringLiteral("; this session is logged under the default name"));
}

void StartSessionLog()
{
    SetLogFileHeader(CorvaneModeOnly ? QStringLiteral("Corvane Log File") : QStringLiteral("Tarvex Log File"));
    LoggingClose(QStringLiteral("Closing Boot.log"));
    LogFolder = BlackBox;
    SetBugReportFolder(LogFolder);
    OpenSessionLog();
    BootProcessLog(QStringLiteral("Tarvex: booting ") + ExeVersion + QLatin1Char('.') + ExeRelease);
    LoggingCopyToLogFile(BootLogFile());
    BootProcessLog(QStringLiteral("Tarvex: booting ") + ExeVersion + QStringLiteral(" build: ") + ExeRelease);
    if (AutoCleanupOldLogs)
        CleanupOldLogFiles(LogFolder, CleanupOldZipsDays, CleanupOldLogsDays);
}

void CheckVoices()
{
    for (const QString& Voice : GetVoiceEngines())
        if (Voice.toUpper().contains(QStringLiteral("CEPSTRAL")))
            PopupError(QStringLiteral("Speech Voice appears to be set to a Cepstral voice\r\n"
                                      "This is NOT compatible with Tarvex, you will need to select another voice!"));
}

// The backup root inside the version data area lies on a drive that is surely there, so it is
// made rather than reported missing.
void CreateBackupRootInDataArea()
{
    const QString Root = BackupDataRoot.trimmed();
    if (!Root.isEmpty() && Root.startsWith(JoinPath(VersionDataArea, QString())))
        QDir().mkpath(Root);
}

void SetUpLayoutFile()
{
    const QString LayoutFile = PreferenceLayoutFileName(CurrentPreferenceNumber);
    const QFileInfo Info(LayoutFile);
    SetIniFileName(Info.exists() && !Info.isWritable() ? QString() : LayoutFile);
    for (TtvFormScreen* Form : AllForms()) {
        ShowSplashProgress(QStringLiteral("Setting form attributes...") + Form->objectName());
        Form->RecreateForm();
    }
}

// A report the previous session left in File: copied into the log, which is then closed and
// opened again, so that the report travels in a log file of its own; the user is told which
// one (Message with that file's name) and the report goes.
void CopyLeftReportIntoTheLog(const QString& File, const QString& Reason,
                              const std::function<QString(const QString& ClosedLog)>& Message)
{
    if (!QFile::exists(File))
        return;
    LoggingCopyToLogFile(File);
    LoggingClose(Reason);
    const QString Closed = GetLogFileName();
    OpenSessionLog();
    PopupOk(Message(Closed));
    QFile::remove(File);
}

// The reports of the previous session: a resource leak, and a crash after its log had closed.
void ReportsOfThePreviousSession()
{
    CopyLeftReportIntoTheLog(JoinPath(TempFiles, ResourceLeakReportName), QStringLiteral("Closing for Leak Report"),
                             [](const QString& Closed) {
                                 return QStringLiteral("The previous session of Tarvex contained a resource leak. "
                                                       "Information has been retrieved and copied to the current log "
                                                       "file: ")
                                        + Closed + QStringLiteral(" Please send this file using the Tools-Send Log File command");
                             });
    CopyLeftReportIntoTheLog(LateCrashFile(), QStringLiteral("Closing for Late Crash"), [](const QString& Closed) {
        return QStringLiteral("The previous session of Tarvex contained a report from a program crash that occurred after "
                              "logging had closed. Information has been retrieved and copied to a log file: \r\n\r\n")
               + Closed + QStringLiteral("\r\n\r\nPlease send this file using the Tools-Send Log File command");
    });
}

// The state a program stopped from outside (killed, power cut) left with a race running; no
// letters otherwise. The file stays as it is for a crash restart to come.
TCrashState RaceLeftRunning()
{
    // Read where it lies, never copied first: a name that stands for a device or a file of any
    // size is refused before a byte of it is read or written anywhere.
    TCrashState State = ReadCrashState(CrashStateFileName(), false);
    if (!State.Letters.contains(QLatin1Char('R'))) {
        TCrashState NoRace;
        NoRace.Refused = State.Refused;
        State = NoRace;
    }
    return State;
}

// An exit asked for while a step of the boot waited (the main window's close box or Exit, the tray
// menu, Abort in a speech error box) has shut the program down already: the boot goes no further,
// and the program ends without entering its message loop. Such a boot did not fail: the next start
// opens no boot menu for it.
bool BootEndedByExit()
{
    if (!QuitProgClosing)
        return false;
    QFile::remove(BootFailedMarkerFile());
    return true;
}

// Takes up what the crashed session was doing: the meeting, then an open practice or the race
// with its stored start.
void ResumeAfterCrash(const TCrashState& State)
{
    if (State.Letters.contains(QLatin1Char('R')))
        RaceStartTime = State.RaceStartTime;
    TCustomDialogForm* Wait = PopupLock(QStringLiteral("Tarvex Restarting..."), false);
    // Before the meeting shows its next race's grid: a random grid drawn before is not drawn anew.
    TakeUpCrashStateRandomGrid(State);
    // The meeting that was open is not known: nothing is resumed into the meeting results root.
    if (!MeetingIniRead && (State.Letters.contains(QLatin1Char('E')) || State.Letters.contains(QLatin1Char('R')))) {
        const QString Meeting = MeetingIniNamed.isEmpty() ? QStringLiteral("the meeting that was open") : MeetingIniNamed;
        BootProcessLog(QStringLiteral("Not resumed: through Meeting.ini, ") + Meeting + QStringLiteral(" could not be found"));
        if (Wait != nullptr)
            Wait->CloseLock();
        PopupError(QStringLiteral("Tarvex restarted after a fault, but through Meeting.ini ") + Meeting
                   + QStringLiteral(" could not be found") + (State.Letters.contains(QLatin1Char('R')) ? QStringLiteral(" and the race that was running is not resumed") : QString())
                   + QStringLiteral(".\r\nUse Load in the meeting setup to open the meeting."));
        if (MainForm != nullptr)
            MainForm->ShowAutoRestartWarning();
        return;
    }
    if (State.Letters.contains(QLatin1Char('E'))) {
        BootProcessLog(QStringLiteral("Resuming the meeting"));
        RunAutoStartupPlan(LoadMeetingPlan(true));
    }
    if (State.Letters.contains(QLatin1Char('P'))) {
        BootProcessLog(QStringLiteral("Resuming the open practice"));
        StartPracticeSession(true);
    }
    if (State.Letters.contains(QLatin1Char('R'))) {
        TakeUpCrashStateRace(State);
        BootProcessLog(QStringLiteral("OverallRaceNumber=") + QString::number(OverallRaceNumber));
        BootProcessLog(QStringLiteral("Resuming the race started at ") + QString::number(RaceStartTime.Time) + QLatin1Char(',')
            + QString::number(RaceStartTime.Date));
        CheckStartRace(true, 0);
    }
    if (Wait != nullptr)
        Wait->CloseLock();
    if (MainForm != nullptr)
        MainForm->ShowAutoRestartWarning();
}

// The database window is the whole program in the database-only mode: closing it is the user's
// exit.
void OpenDatabaseOnlyWindow()
{
    BootProcessLog(QStringLiteral("Database-only mode: opening the driver database window"));
    ShowDatabaseWindow();
    if (DatabaseForm)
        QObject::connect(DatabaseForm, &QObject::destroyed, QCoreApplication::instance(),
                         [] { QuitProg(QStringLiteral(" ")); });
    else
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QuitProg(QStringLiteral(" ")); });
}

} // namespace

// The pause between two rounds of processing messages while the boot waits.
constexpr int WaitStepMs = 10;

void WaitProcessingMessages(int Milliseconds)
{
    // Timed through the program's clock; the steps also bound the wait, so a test that stopped
    // the clock is not held for ever.
    const qint64 Start = TickCount();
    for (int Step = 0; Step <= Milliseconds / WaitStepMs && TickCount() - Start < Milliseconds; ++Step) {
        ProcessPendingMessages();
        QThread::msleep(WaitStepMs);
    }
}

QString ApplicationTitle() { return CorvaneModeOnly ? QStringLiteral("Corvane") : QStringLiteral("Tarvex 2018"); }

QString BootCommandLine(const QStringList& Arguments)
{
    QString Text;
    for (int i = 1; i <= CommandLineArguments && i < Arguments.size(); ++i)
        Text += Arguments.at(i) + QLatin1Char(' ');
    return Text;
}

QString VersionGreeting(const QString& Version)
{
    const qsizetype FirstDot = Version.indexOf(QLatin1Char('.'));
    const qsizetype SecondDot = FirstDot < 0 ? -1 : Version.indexOf(QLatin1Char('.'), FirstDot + 1);
    const qsizetype Split = SecondDot >= 0 ? SecondDot : FirstDot;
    const QString First = Split < 0 ? Version : Version.left(Split);
    const QString Second = Split < 0 ? QString() : Version.mid(Split + 1);
    QString Sentence = QStringLiteral("This is Tarvex, version ") + First + QStringLiteral(" release ") + Second;
    const qsizetype Dot = Sentence.indexOf(QLatin1Char('.'));
    Sentence.insert(Dot < 0 ? 0 : Dot, QLatin1Char(' '));
    return Sentence;
}

QString SignedInUserName()
{
    QString Name;
    if (const passwd* Entry = getpwuid(getuid()); Entry != nullptr && Entry->pw_name != nullptr)
        Name = QString::fromLocal8Bit(Entry->pw_name);
    if (Name.isEmpty())
        Name = qEnvironmentVariable("USER");
    return Name.isEmpty() ? QStringLiteral("Default") : Name.left(UserNameLimit);
}

uint16_t FirstFreePreferenceNumber()
{
    for (uint16_t Number = FirstSet; Number <= HighestNewPreferenceNumber; ++Number)
        if (!QFile::exists(PreferenceFileName(Number)))
            return Number;
    return 0;
}

void CheckNotClosed()
{
    if (!WasRestarted && QFile::exists(NotClosedMarkerFile())
        && !QFile::exists(JoinPath(ExeFolder, BypassBootChecksName)) && ExeVersion != QuietVersion) {
        const bool Send = PopupAskYesNo(
            QStringLiteral("Not Closed Correctly"),
            QStringLiteral("Tarvex did not appear to have closed normally at the previous attempt.\r\n\r\n"
                           "If Tarvex experienced a problem, and you wish to send the log file, please select \"Yes\"\r\n\r\n"
                           "Otherwise, select \"No\""));
        if (Send)
            CompressLogFile();
    }
    if (!WriteMarkerFile(NotClosedMarkerFile()))
        BootProcessLog(QStringLiteral("Unable to write ") + NotClosedMarkerFile());
}

void StartupNewPreferences()
{
    const uint16_t Number = FirstFreePreferenceNumber();
    if (Number == 0) {
        // Saving would overwrite set 99: the built-in settings run as a set that is never saved.
        BootProcessLog(QStringLiteral("No free Preferences number"));
        CurrentPreferenceNumber = UnsavedSet;
        SetIniFileName(QString());
        PopupWarning(QStringLiteral("No Preferences loaded - no free Preferences number: sets 01 to 99 all exist.\r\n"
                                    "The built-in Preferences are used for this session and will not be saved."));
        return;
    }
    CurrentPreferenceNumber = Number;
    PopupOk(QStringLiteral("No Preferences loaded - New Preferences (") + NumberToFileCode(Number)
            + QStringLiteral(") setup"));
    ShowSplashProgress(QStringLiteral("Creating Preferences..."));
    LoadPreferences(Number, false, -1, false, true);
    SavePreferences();
    ShowCurrentPreferences(CurrentPreferenceNumber, LivePreferences->Description);
}

void StartupLoadPreferences(bool LoadDatabase)
{
    QString Path;
    GetDefaultPreferenceFile(false, Path);
    if (QFile::exists(Path)) {
        CurrentPreferenceNumber = FileCodeToNumber(Path);
        ShowSplashProgress(QStringLiteral("Loading Preferences..."));
        LoadPreferences(CurrentPreferenceNumber, true, -1, true, LoadDatabase);
        SetCurrentStyle(*LivePreferences);
        return;
    }
    if (FileCodeToNumber(Path) != FirstSet)
        PopupError(QStringLiteral("Unable to open Preferences:\r\n") + Path
                   + QStringLiteral("\r\nPreferences #1 will be used (or created if non-existent)"));
    CurrentPreferenceNumber = FirstSet;
    try {
        SetDefaultPreferenceFile(FirstSet);
    } catch (const ETarvexError& Error) {
        BootProcessLog(Error.Message());
    }
    LoadPreferences(FirstSet, true, -1, true, false);
    SetCurrentStyle(*LivePreferences);
    ShowSplashProgress(QStringLiteral("Creating new Preference file..."));
    SavePreferences();
    // There was no file to load, so the label is shown for the set just made.
    ShowCurrentPreferences(CurrentPreferenceNumber, LivePreferences->Description);
}

bool SetAsideDamagedSettings(const QString& FileName, const QString& Why)
{
    QString NotKept;
    const QString Kept = SetAsideDamagedFile(FileName, &NotKept);
    const bool Moved = !Kept.isEmpty();
    // A power cut leaves the file whole up to NUL bytes: what it held before them is used again.
    const bool Restored = Moved && RestoreIniTextBeforeDamage(Kept, FileName, TFileKind::SettingsIni)
                          && ReadInstallationSettings(FileName);
    const QString Reason = Why.isEmpty() ? QString() : QStringLiteral(" (") + Why + QLatin1Char(')');
    BootProcessLog(QStringLiteral("Settings.ini could not be read") + Reason + (Moved ? QStringLiteral(", kept as ") + Kept : QString())
                   + (Restored ? QStringLiteral("; the settings it held before the damage are used") : QString()));
    QString Text = QStringLiteral("Settings.ini could not be read") + Reason + QStringLiteral(":\r\n") + FileName;
    if (Restored)
        Text += QStringLiteral("\r\nThe settings it held before the damage are used; the damaged file is kept as:\r\n") + Kept;
    else
        Text += QStringLiteral("\r\nThe built-in settings are used")
                + (Moved ? QStringLiteral(" and the unreadable file is kept as:\r\n") + Kept
                         : QStringLiteral("; the unreadable file could not be set aside (") + NotKept + QStringLiteral(")."));
    PopupWarning(Text);
    return Moved;
}

void SetupPrintSystem()
{
    TPrintSettings Print = PrintSettingsSnapshot();
    Print.HTMLTableBorders = HTMLTabeleBorders;
    Print.LogRawPrintout = LogRawPrintout;
    Print.LogPrintout = LogPrintout;
    Print.CustomPageWidth = CustomPageWidth;
    Print.CustomPageHeight = CustomPageHeight;
    Print.IndentScreenOutput = IndentScreenOutput;
    Print.IndentPrinterOutput = IndentPrinterOutput;
    Print.AdditionalLineSpacing = AdditionalLineSpacing;
    Print.UseIntelligentFormFeeds = UseIntelligentFormFeeds;
    Print.ValidateOutputasASCII = ValidateOutputasASCII;
    Print.PrintSystemWrapAdjustment = PrintSystemWrapAdjustment;
    SetPrintSettings(Print);
    CheckPrintDestination();
    RefreshOutputDestinationImage();
}

void BootProcess()
{
    // Nothing of the boot is a command of the user's: the emulation it opens leaves the keys with
    // the window worked in.
    const TActingOnItsOwn OnItsOwn;
    // Command line, version and boot folder
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    SetLogErrorRoutine(PopupError);
    const QString CommandLine = BootCommandLine(QCoreApplication::arguments());
    CorvaneModeOnly = CommandLine.contains(DatabaseOnlySwitch);
    QGuiApplication::setApplicationDisplayName(ApplicationTitle());
    ExeFolder = GetExePath();
    GetFileVersionText(QCoreApplication::applicationFilePath(), VersionOfProgramFile, ExeVersion, ExeRelease);
    SetUpBootFolder();
    WindowsUserName = SignedInUserName();
    WasRestarted = TakeCrashRestartIndication() && !CorvaneModeOnly;
    TCrashState CrashState;
    if (WasRestarted) {
        CrashState = ReadCrashState(CrashStateFileName());
        if (CrashState.Letters.contains(QLatin1Char('R')))
            RaceStartTime = CrashState.RaceStartTime;
        // The crashed program may still be going: its lock is taken over once it has gone, and a
        // restart after a crash is never refused.
        AcquireSingleInstance(true);
    } else if (!AcquireSingleInstance(CommandLine.contains(UserRestartedSwitch))) {
        PopupError(AlreadyRunningText);
        throw EProgramHalt(AlreadyRunningText);
    } else {
        CrashState = RaceLeftRunning();
    }
    StartBootLog(QStringLiteral("Tarvex Log File"));
    BootProcessLog(QStringLiteral("Was restarted: ") + (WasRestarted ? QStringLiteral("True") : QStringLiteral("False")));
    if (CommandLine.contains(UserRestartedSwitch))
        BootProcessLog(QStringLiteral("Restarted by the program: ") + UserRestartedSwitch);
    if (WasRestarted)
        BootProcessLog(QStringLiteral("Crash state: \"") + CrashState.Letters + QLatin1Char('"')
            + (CrashState.Damaged ? QStringLiteral(" (the file was damaged and is ignored in part)") : QString()));
    // Read before the log was open: what it refused is told now.
    LogCrashStateRefusals(CrashState);
    if (const QString Refused = OlderBootIniNotCopied(); !Refused.isEmpty())
        BootProcessLog(QStringLiteral("The older release's boot ini file was not copied: ") + Refused);
    BootProcessLog(QStringLiteral("loading DataArea from INI: ") + BootIniFileName);
    ReadBootIni();
    CompleteBootIni();
    if (WizardMode)
        BootProcessLog(QStringLiteral("Starting in the developer mode"));
    SoundSetUseSpeech(!BootIni.DoNotUseSpeech);
    SoundSetSwitchOffAdvice(QStringLiteral("To run without speech, set DoNotUseSpeech=1 in the [Sounds] section of ") +
                            BootIniFileName + QStringLiteral(" and start Tarvex again."));
    bool BootFailed = QFile::exists(BootFailedMarkerFile());

    auto Booting = std::make_unique<TBootingForm>(CorvaneModeOnly);
    Booting->show();
    Booting->repaint();
    ProcessPendingMessages();

    if (WasRestarted)
        BootFailed = false;
    if (BootFailed && QFile::exists(JoinPath(ExeFolder, BypassBootChecksName))) {
        BootProcessLog(QStringLiteral("Boot menu bypassed"));
        BootFailed = false;
    }
    TBootMenuChoices Choices;
    Choices.AutoStartupOption = BootIni.AutoStartupOption;
    Choices.AutoStartEmulation = BootIni.AutoEmulateOption;
    Choices.DisplayRawTransponderData = BootIni.AutoRawData;
    if ((QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) || CommandLine.contains(BootMenuSwitch)
        || BootFailed)
        RunBootMenu(Choices, BootFailed, Booting.get());
    LoggingCopyToLogFile(BootIniFileName);

    // Data area and installation settings
    Label(Booting.get(), QStringLiteral("Creating Data Area..."));
    VersionDataArea = JoinPath(DataArea, ExeVersion);
    BootProcessLog(QStringLiteral("Creating Data Area"));
    CreateVersionDataArea();
    // Saves cut short by a crash or a power cut leave their temporary files beside the data files.
    for (const QString& Folder : {DataArea, BootFolder})
        for (const QString& Name : RemoveStaleTemporaryFiles(Folder))
            BootProcessLog(QStringLiteral("Removed the temporary file of an interrupted save: ") + Name);
    InstallationSettingsDefaults();
    LastProgramVersion = QStringLiteral("0.0");
    const QString SettingsFile = InstallationSettingsFile();
    if (!Choices.DoNotLoadIni) {
        Label(Booting.get(), QStringLiteral("Loading from Settings.ini..."));
        BootProcessLog(QStringLiteral("Loading from Settings.ini..."));
        if (QString Why; !ReadInstallationSettings(SettingsFile, &Why)) {
            SetAsideDamagedSettings(SettingsFile, Why);
            // A file that was there is no first run: its loss is told, the meeting still loads.
            if (LastProgramVersion == QStringLiteral("0.0"))
                LastProgramVersion = ExeVersion + QLatin1Char('.') + ExeRelease;
        }
    }
    QString NamedSetFile;
    GetDefaultPreferenceFile(true, NamedSetFile);
    const uint16_t NamedSet = FileCodeToNumber(NamedSetFile);
    WorkOutFirstRuns();
    if (FirstRunOnRelease)
        BootProcessLog(QStringLiteral("First run on release..."));
    if (!WriteMarkerFile(BootFailedMarkerFile()))
        BootProcessLog(QStringLiteral("Unable to write ") + BootFailedMarkerFile());
    BootProcessLog(QStringLiteral("Tarvex: booting ") + ExeVersion + QStringLiteral(" build: ") + ExeRelease);
    if (!Choices.DoNotLoadIni) {
        Label(Booting.get(), QStringLiteral("Updating Settings.ini file..."));
        QString Error;
        if (!WriteInstallationSettings(SettingsFile, NumberToFileCode(NamedSet), Error)) {
            BootProcessLog(Error);
            HaltWithAbortMessage(SettingsWriteErrorText(SettingsFile));
        }
        LoggingCopyToLogFile(SettingsFile);
    }
    Label(Booting.get(), QStringLiteral("Creating directories..."));
    MakeInstallationFoldersFull(ExeFolder);
    for (const QString& Folder : CreateInstallationFolders())
        BootProcessLog(QStringLiteral("Unable to create directory: ") + Folder);
    CreateBackupRootInDataArea();
    try {
        SetDefaultPreferenceFile(NamedSet);
    } catch (const ETarvexError& Error) {
        BootProcessLog(Error.Message());
    }
    if (Choices.DoNotLoadFormSizes) {
        SetRestoreFormSizes(false);
        PopupOk(QStringLiteral("Form sizes and positions will NOT be restored from Preference files"));
    }

    // Main window and session log
    Label(Booting.get(), QStringLiteral("Creating Main screen..."));
    CreateForm(MainForm, false, false, false);
    // The developer menu is there only for a start in the developer mode.
    if (auto* Wizard = MainForm->findChild<QMenu*>(QStringLiteral("WizardMenu")))
        Wizard->menuAction()->setVisible(WizardMode);
    LogScreen();
    Label(Booting.get(), QStringLiteral("Starting logging..."));
    StartSessionLog();
    Booting.reset();
    ReportsOfThePreviousSession();
    ReportRefusedCrashRestart();

    if (!CorvaneModeOnly) {
        if (!SplashSuppressed())
            ShowSplashScreen(true);
        ShowSplashProgress(QStringLiteral("Tarvex booting..."));
    }
    SoundCreate();
    // Abort in the speech service's error boxes ends the program the orderly way.
    SetSoundShutdownRoutine([] { QuitProg(QStringLiteral("W")); });
    CheckVoices();
    if (BootEndedByExit())
        return;
    if (!CorvaneModeOnly)
        Sound(VersionGreeting(ExeVersion));
    LoggingLogDirectory(ExeFolder);
    HandOutLogRoutines();
    GridMouseUpMessage = WM_GRID_MOUSE_UP;

    // Global data
    ShowSplashProgress(QStringLiteral("Initialising Preferences..."));
    CreateGlobalData();
    InstallMeetingRoutines();
    PrintHeadingLinePrefix = QStringLiteral("Tarvex - ");
    PrintSystemAskDestinationHook.Set(RequestOutputDestination);
    InstallReportHeadingHooks();
    // Print progress lines are plain lines of the status history.
    PrintSystemStatusHook.Set([](const QString& Text, const QString&) { AddStatusBarMessage(Text, QString()); });
    const auto OpenPreferencesPage = [](const QString& Page) {
        OpenPreferencesForm(Page, false, CurrentPreferenceNumber, false);
    };
    SetPreferencesPageOpener(OpenPreferencesPage);
    SetPreferencesCanceller(CancelOpenPreferencesWindow);
    SetRacePreferencesPageOpener(OpenPreferencesPage);
    SetRacePreferencesWindowCloser(CancelOpenPreferencesWindow);
    SetRaceTransponderColourCommand(SetRaceColourTransponderClick);
    SaveEntriesAfterChangesSetting.Set([] { return int(SaveEntriesAfterChanges); });
    DragDropDelaySetting.Set([] { return int(DBDragDropDelay); });
    GridCalculationEvents.Set([] { QCoreApplication::processEvents(); });
    AutomaticSetupRoutine.Set(AutomaticSetupPreferences);
    BecomeWizardRoutine.Set(BecomeWizard);
    WindowStyleNamesSource.Set(GetStyleNames);
    RecalculateScheduleRoutine.Set(SetupMeetingScheduleClick);
    // A preference set received from the master is applied as a load of the set would be.
    SetMasterSlavePreferencesLoader([](uint16_t SetNo) {
        LoadPreferences(SetNo, true, CurrentPreferenceNumber, true, true);
        SetCurrentStyle(*LivePreferences);
    });
    if (CorvaneModeOnly) {
        StartupLoadPreferences(true);
        MainForm->setFont(FontToQFont(GetFormProgramFont()));
        QFile::remove(BootFailedMarkerFile());
        LoadDatabase(true, true);
        OpenDatabaseOnlyWindow();
        QGuiApplication::restoreOverrideCursor();
        return;
    }
    LivePreferences->DoNotLoadMasterSlave = Choices.SwitchOffMasterSlave;
    LivePreferences->DoNotLoadTransponders = Choices.SwitchOffTransponders;
    ShowSplashProgress(QStringLiteral("Initialising Entries..."));
    InitEnt(false);
    ShowSplashProgress(QStringLiteral("Initialising Fastest Times..."));
    ClearTrackRecords();
    CheckForValidBackupDataArea();
    // The emulation started at the boot stands in for the decoder from the first set-up of the
    // link (the preferences' load below): no real decoder is looked for, nor waited for.
    if (Choices.AutoStartEmulation)
        TransponderEmulationActive = true;
    if (Choices.DoNotLoadPreferences)
        StartupNewPreferences();
    else
        StartupLoadPreferences(!Choices.DoNotLoadDatabase);
    MeetingIniRead = ReadMeetingIni(&MeetingIniNamed);
    if (BootEndedByExit())
        return;
    ShowSplashProgress(QStringLiteral("Setting up Print System..."));
    SetupPrintSystem();
    SetupHTMLviaEmail();
    ShowSplashProgress(QStringLiteral("Setting up Sound System..."));
    SetSoundLogProc(LogText);
    SoundSetFolder(Sounds);
    if (PlayBootingSound)
        Sound(LivePreferences->WavBooting);
    ShowSplashProgress(QStringLiteral("Setting up customised components..."));
    SetUpLayoutFile();
    ShowSplashProgress(QStringLiteral("Setting up Main Screen..."));
    LoadFormAttributes(MainForm);
    PlaceMainWindow();
    KeepMainScreenOnTopAsSet();
    MainForm->UpdateMainScreen();
    MainForm->StartClock();
    ShowSplashProgress(QStringLiteral("Initialising main screen toolbars..."));
    MainForm->RestoreToolBars();
    ShowSplashProgress(QStringLiteral("Tarvex booted."));
    ProcessPendingMessages();
    if (SplashScreenOpen()) {
        WaitProcessingMessages(SplashPauseMs(SplashCloseDelayMs));
        CloseSplashScreen();
        ProcessPendingMessages();
    }
    if (LivePreferences->LanguageSupport) {
        LanguageTranslationSetup(ExeVersion + QLatin1Char('.') + ExeRelease, PreferenceFilesFolder);
        LanguageTranslationTranslateMenu(MainForm);
        MainForm->RecreateForm();
    }
    MainForm->show();
    AddToTray();
    if (LivePreferences->GroupOrderForFinals == QLatin1Char('U'))
        AddStatusBarMessage(QStringLiteral("Sort groups is \"User settable\"-no auto group order"), QStringLiteral("H"));
    CheckNotClosed();
    if (BootEndedByExit())
        return;
    QGuiApplication::restoreOverrideCursor();
    MainForm->setEnabled(true);
    Sound(QStringLiteral("Tarvex loaded"));
    AddStatusBarMessage(QStringLiteral("Tarvex booted."), QString());
    bool TestMeetingSetUp = false;
    if (!WasRestarted)
        TestMeetingSetUp = FirstRunActions();
    if (BootEndedByExit())
        return;
    ShowNextRaceDetails();
    if (WizardMode)
        ShowSizingForm();
    QFile::remove(BootFailedMarkerFile());
    bool WizardOpenedSetup = false;
    bool WizardLoadedMeeting = false;
    // The start-up wizard's look at the meeting reads its race result files; the load that
    // follows (the wizard's or the automatic start's) takes the races from that reading.
    const TKeptRaceResults ReadOnce;
    // A race left running by a program that was stopped from outside (kill -9, power): the
    // operator is asked first, before the wizard offers other meetings; a resume needs none.
    bool ResumeLeftRace = WasRestarted;
    if (!WasRestarted && CrashState.Letters.contains(QLatin1Char('R'))) {
        BootProcessLog(QStringLiteral("Crash state left by a stopped program: \"") + CrashState.Letters + QLatin1Char('"'));
        ResumeLeftRace = PopupAskYesNo(ResumeRaceCaption, ResumeRaceQuestion);
        if (!ResumeLeftRace)
            BootProcessLog(QStringLiteral("The race left running is not resumed"));
        if (BootEndedByExit())
            return;
    }
    // A random grid drawn before the fault is shown again by whatever loads the meeting first (the
    // automatic start, then the resume itself), not drawn anew.
    TakingUpInterruptedRace = ResumeLeftRace;
    if (ResumeLeftRace)
        TakeUpCrashStateRandomGrid(CrashState);
    if (!ResumeLeftRace && LivePreferences->UseStartupWizard && !TestMeetingSetUp)
        StartupWizard(WizardOpenedSetup, &WizardLoadedMeeting);
    if (BootEndedByExit())
        return;
    if (!TestMeetingSetUp && !WizardOpenedSetup) {
        MainForm->raise();
        MainForm->activateWindow();
        // Shown before the main window, the strip and the floating next race details would lie
        // under it (the strip only where the user placed the main window over its column). A main
        // window not mapped yet comes forward only once it is, over them: they go above it again
        // then, under the window the automatic start has opened meanwhile.
        RaiseOverOnceForward(MainForm, [] {
            RaiseCurrentResultsWindow();
            RaiseNextRaceDetails();
        });
    }
    // Before the automatic start, whose race or practice it is the decoder of (started first, a
    // race would refuse the emulation), and before a resumed race, so that its passings are
    // replayed from the emulation's file.
    if (Choices.AutoStartEmulation && !SetupTransponderEmulation(ResumeLeftRace)) {
        // Refused (its message said why): the link stood in for by nothing is set up for the
        // real decoder after all.
        TransponderEmulationActive = false;
        if (IsDecoderInputMethod(LivePreferences->RaceInputMethod))
            RestartTranspondersForSettings(*LivePreferences, *LivePreferences, true);
    }
    if (BootEndedByExit())
        return;
    // A race left running is taken up below (the resume loads the meeting itself): the automatic
    // start's own race or window would stand in its place, with another race's drivers.
    if (ResumeLeftRace && Choices.AutoStartupOption > 0)
        BootProcessLog(QStringLiteral("The automatic start is left out: the race left running is resumed"));
    else
        RunAutoStartupOption(Choices.AutoStartupOption, WizardLoadedMeeting);
    if (BootEndedByExit())
        return;
    // What the start's quiet reading of the meeting found and no load since asked about.
    TellResultsLeftUntold();
    if (Choices.DisplayRawTransponderData)
        ShowTransponderRawData();
    if (BootEndedByExit())
        return;
    if (ResumeLeftRace)
        ResumeAfterCrash(CrashState);
    TakingUpInterruptedRace = false;
    if (BootEndedByExit())
        return;
    if (FirstRunOnRelease) {
        // A first start with no older release beside this one has nothing to offer.
        if (MakeOldReleaseCopyOffer(false).HasOlderVersion())
            CopyOldDataArea(false);
        else
            BootProcessLog(QStringLiteral("First run on release: no older release to copy from"));
        if (BootEndedByExit())
            return;
    }
    AllowCrashRestart(WasRestarted, CrashRestartHistoryFile());
    // Only a configured update server is asked; without one there is nothing to look at.
    if (FTPProfileSettings(QLatin1Char('N')).HasAccount())
        CheckLatestBuildAuto();
}
