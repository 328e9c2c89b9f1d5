/*
 * Moves the installation settings between Settings.ini and global variables, driven by one table
 * that gives each key its section, target variable, default and kind. Reading, writing and
 * resetting walk that table and pick the conversion from the type of the target pointer.
 * VersionDataArea has to be set before a read, since a backup root is resolved against it. After a
 * read the folder variables hold bare names; MakeInstallationFoldersFull turns most of them into
 * full paths, and CreateInstallationFolders then makes the folders. A write rebuilds the whole
 * file and carries over keys the table does not know.
 */
#include "shell/InstallationSettings.h"

#include "decoder/DecoderState.h"
#include "kit/tvExceptions.h"
#include "kit/tvFTP.h"
#include "kit/tvFormScreen.h"
#include "kit/tvIniFile.h"
#include "kit/tvLog.h"
#include "kit/tvSpeech.h"
#include "kit/tvStringGrid.h"
#include "kit/tvToolBar.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/ShellServices.h"
#include "output/MyLapsUpload.h"
#include "output/SendEmail.h"
#include "race/MasterSlave.h"
#include "race/RaceMonitorFeed.h"

#include <QDir>
#include <QVariant>
#include <limits>
#include <variant>

// The initial values from here to USBDecoderVendorID repeat the defaults in the Keys table. Change
// both together, or code that runs before the settings are read works with another value than code
// that runs after.
int32_t RunsOnThisBuild = 0;
int32_t RunsOnThisRelease = 0;
bool PlayBootingSound = false;
uint16_t DBDragDropDelay = 250;
bool UseJokesOnExit = true;
bool PlayExitSound = false;
bool UseButtons = true;
bool LogMainScreenTimer = false;
bool LogPrintout = true;
bool LogRawPrintout = true;
uint16_t CleanupOldLogsDays = 30;
uint16_t CleanupOldZipsDays = 7;
bool AutoCleanupOldLogs = true;
int32_t SaveEntriesAfterChanges = 30;
bool AllowGroupChanges = false;
int32_t AdditionalLineSpacing = 50;
bool AllowBackground = true;
uint16_t CustomPageHeight = 0;
uint16_t CustomPageWidth = 0;
uint8_t HTMLTabeleBorders = 0;
int32_t IndentPrinterOutput = 0;
int32_t IndentScreenOutput = 10;
bool UseIntelligentFormFeeds = true;
bool ValidateOutputasASCII = true;
uint16_t PrintSystemWrapAdjustment = 3;
bool AlwaysEnableNumKeyPad = true;
uint16_t InterfaceClearings = 500;
uint16_t USBDecoderProductID = 256;
uint16_t USBDecoderVendorID = 1959;

namespace {

const QString Boot = QStringLiteral("Boot");
const QString BufferSizes = QStringLiteral("BufferSizes");
const QString Database = QStringLiteral("Database");
const QString DirectoriesSection = QStringLiteral("Directories");
const QString Exit = QStringLiteral("Exit");
const QString Files = QStringLiteral("Files");
const QString Grids = QStringLiteral("Grids");
const QString HeaderControls = QStringLiteral("HeaderControls");
const QString Logging = QStringLiteral("Logging");
const QString Miscellaneous = QStringLiteral("Miscellaneous");
const QString Printer = QStringLiteral("Printer");
const QString RaceMonitor = QStringLiteral("RaceMonitor");
const QString ResultsService = QStringLiteral("ResultsService");
const QString RunRace = QStringLiteral("RunRace");
const QString Screens = QStringLiteral("Screens");
const QString SoundSection = QStringLiteral("Sound");
const QString StringGrids = QStringLiteral("StringGrids");
const QString Toolbars = QStringLiteral("Toolbars");
const QString InstallationSettingsTransponders = QStringLiteral("Transponders");

// Default for ProgramVersion, so a settings file without that key leaves 0.0 in
// LastProgramVersion.
const QString NoProgramVersion = QStringLiteral("0.0");
// The longest relative backup root written, as the file has always allowed.
constexpr int MaxRelativeRoot = 999;

// The speech service keeps its switch itself.
struct TSettingSwitch {
    // Both pointers are called without a null check, so a table row has to supply the two of them.
    bool (*Get)();
    void (*Set)(bool);
};

using TSettingTarget = std::variant<QString*, int32_t*, uint16_t*, uint8_t*, int64_t*, std::atomic<int64_t>*, bool*,
                             double*, TSettingSwitch>;

// Folder, BackupRoot and Escaped have an effect on QString targets only; a number or switch with
// such a kind is handled as Plain. WarningLine and WriteOnly are skipped by ReadKey and
// SetDefault, while ReadOnly is honoured by WriteInstallationSettings and not by WriteKey itself.
enum class TKeyKind {
    Plain,
    Folder,       // reduced to its last path element when read
    BackupRoot,   // full path when read, relative to the version data area when written
    Escaped,      // kept unescaped in memory, written escaped
    WarningLine,  // written with an empty value, never read
    WriteOnly,    // written as its built-in value, never read
    ReadOnly,     // read, never written back: a value set by hand counts for the one start that reads it
};

// One row of the table. The pointer type held in Target decides how the text in the file is
// converted, and Default is converted to that same type when it is needed, so a whole-number
// default has to fit its target.
struct TKey {
    QString Section;
    QString Key;
    TSettingTarget Target;
    QVariant Default;
    // Rows that name no kind are read and written back unchanged.
    TKeyKind Kind = TKeyKind::Plain;
};

// Every key in the order of the file. [Files] DefaultPreferenceFile is written after the rest
// of its section, with the code the boot remembered.
const QList<TKey>& Keys()
{
    // These locals back rows that have no variable elsewhere. ReadKey and SetDefault skip such
    // rows, so the two names keep the values given here, and NoValue merely puts the warning line
    // on the QString path of WriteKey.
    static QString RacedDriversMain = QStringLiteral("RacedDrivers");
    static QString RacedDriversExt = QStringLiteral(".dat");
    static QString NoValue;
    // Built on the first call, when the constants of other units used as defaults are normally
    // initialised. Rows of one section have to stand together: WriteInstallationSettings adds the
    // default preference key on leaving Files, so a later second group of Files rows would make it
    // write that key twice.
    static const QList<TKey> List = {
        {Boot, QStringLiteral("ProgramVersion"), &LastProgramVersion, NoProgramVersion},
        {Boot, QStringLiteral("RunsOnThisBuild"), &RunsOnThisBuild, 0},
        {Boot, QStringLiteral("RunsOnThisRelease"), &RunsOnThisRelease, 0},
        {Boot, QStringLiteral("PlayBootingSound"), &PlayBootingSound, false},

        {BufferSizes, QStringLiteral("NumberOfFinalRounds"), &NumberOfFinalRounds, 6, TKeyKind::ReadOnly},
        {BufferSizes, QStringLiteral("NumberOfHeatRounds"), &NumberOfHeatRounds, 15, TKeyKind::ReadOnly},

        {Database, QStringLiteral("DBDragDropDelay"), &DBDragDropDelay, 250},

        {DirectoriesSection, QStringLiteral("Backup"), &Backup, QStringLiteral("Backup"), TKeyKind::Folder},
        {DirectoriesSection, QStringLiteral("BackupDataRoot"), &BackupDataRoot, QString(), TKeyKind::BackupRoot},
        {DirectoriesSection, QStringLiteral("BlackBox"), &BlackBox, QStringLiteral("Log Files"), TKeyKind::Folder},
        {DirectoriesSection, QStringLiteral("DataBase"), &DataBase, QStringLiteral("Databases"), TKeyKind::Folder},
        {DirectoriesSection, QStringLiteral("DriverPointScore"), &DriverPointScore, QStringLiteral("Driver Point Scores"),
         TKeyKind::Folder},
        {DirectoriesSection, QStringLiteral("FastTimes"), &FastTimes, QStringLiteral("Fastest Times"), TKeyKind::Folder},
        {DirectoriesSection, QStringLiteral("GraphicFiles"), &GraphicFiles, QStringLiteral("Graphic Files"), TKeyKind::Folder},
        {DirectoriesSection, QStringLiteral("HelpFiles"), &HelpFiles, QStringLiteral("Help Files"), TKeyKind::Folder},
        {DirectoriesSection, QStringLiteral("Preferences"), &PreferenceFilesFolder, QStringLiteral("Preference Files"),
         TKeyKind::Folder},
        {DirectoriesSection, QStringLiteral("SaveResultsRoot"), &SaveResultsRoot, QStringLiteral("Meeting Results"),
         TKeyKind::Folder},
        {DirectoriesSection, QStringLiteral("Sounds"), &Sounds, QStringLiteral("Sound Files"), TKeyKind::Folder},
        {DirectoriesSection, QStringLiteral("TempFiles"), &TempFiles, QStringLiteral("Temporary Files"), TKeyKind::Folder},
        {DirectoriesSection, QStringLiteral("HTMLviaLANTemp"), &HTMLviaLANTemp, QStringLiteral("HTMLviaLANTemp"),
         TKeyKind::Folder},
        {DirectoriesSection, QStringLiteral("FileOutput"), &FileOutput, QStringLiteral("Reports"), TKeyKind::Folder},
        {DirectoriesSection, QStringLiteral("HTMLviaLANOutput"), &HTMLviaLANOutput, QStringLiteral("HTML via LAN"),
         TKeyKind::Folder},
        {DirectoriesSection, QStringLiteral("Practice"), &Practice, QStringLiteral("Practice Sessions"), TKeyKind::Folder},
        {DirectoriesSection, QStringLiteral("Templates"), &Templates, QStringLiteral("Templates"), TKeyKind::Folder},
        {DirectoriesSection, QStringLiteral("Installation"), &Installation, QStringLiteral("Installation Files"),
         TKeyKind::Folder},

        {Exit, QStringLiteral("UseJokesOnExit"), &UseJokesOnExit, true},
        {Exit, QStringLiteral("PlayExitSound"), &PlayExitSound, false},

        {Files, QStringLiteral("ComponentsMain"), &ComponentsMain, QStringLiteral("Components")},
        {Files, QStringLiteral("ComponentsExt"), &ComponentsExt, QStringLiteral(".dat")},
        {Files, QStringLiteral("DataBaseMain"), &DataBaseMain, QStringLiteral("Database")},
        {Files, QStringLiteral("DataBaseExt"), &DataBaseExt, QStringLiteral(".dat")},
        {Files, QStringLiteral("DataBaseBakMain"), &DataBaseBakMain, QStringLiteral("Database Backup")},
        {Files, QStringLiteral("DataBaseBakExt"), &DataBaseBakExt, QStringLiteral(".bak")},
        {Files, QStringLiteral("DriverPointScoreMain"), &DriverPointScoreMain, QStringLiteral("Driver Point Score")},
        {Files, QStringLiteral("DriverPointScoreExt"), &DriverPointScoreExt, QStringLiteral(".dat")},
        {Files, QStringLiteral("DriverPointScoreTempMain"), &DriverPointScoreTempMain,
         QStringLiteral("Driver Point Score Temp")},
        {Files, QStringLiteral("DriverPointScoreTempExt"), &DriverPointScoreTempExt, QStringLiteral(".tmp")},
        {Files, QStringLiteral("TransponderEmulation"), &TransponderEmulation,
         QStringLiteral("TransponderEmulation.dat")},
        {Files, QStringLiteral("EndOfSectionRead1"), &EndOfSectionRead1, DefaultEndOfSection, TKeyKind::Escaped},
        {Files, QStringLiteral("EndOfSectionRead2"), &EndOfSectionRead2, QString(2, QChar(u'\0')), TKeyKind::Escaped},
        {Files, QStringLiteral("EndOfSectionWrite"), &EndOfSectionWrite, DefaultEndOfSection, TKeyKind::Escaped},
        {Files, QStringLiteral("FastestMain"), &FastestMain, QStringLiteral("Fastest Times")},
        {Files, QStringLiteral("FastestExt"), &FastestExt, QStringLiteral(".dat")},
        {Files, QStringLiteral("FastestBakMain"), &FastestBakMain, QStringLiteral("Fastest Times Backup")},
        {Files, QStringLiteral("FastestBakExt"), &FastestBakExt, QStringLiteral(".bak")},
        {Files, QStringLiteral("FastestTempMain"), &FastestTempMain, QStringLiteral("Fastest Times Temp")},
        {Files, QStringLiteral("FastestTempExt"), &FastestTempExt, QStringLiteral(".tmp")},
        {Files, QStringLiteral("LogFileMain"), &LogFilePrefix, QStringLiteral("BlackBox")},
        {Files, QStringLiteral("LogFileExt"), &LogFileExtension, QStringLiteral(".log")},
        {Files, QStringLiteral("PreferencesIndex"), &PreferencesIndex, QStringLiteral("Preferences.idx")},
        {Files, QStringLiteral("PreferencesMain"), &PreferencesMain, QStringLiteral("Preferences")},
        {Files, QStringLiteral("PreferencesExt"), &PreferencesExt, QStringLiteral(".prf")},
        {Files, QStringLiteral("RaceEntriesMain"), &RaceEntriesMain, QStringLiteral("Entries Data")},
        {Files, QStringLiteral("RaceEntriesExt"), &RaceEntriesExt, QStringLiteral(".dat")},
        {Files, QStringLiteral("EntriesBakMain"), &EntriesBakMain, QStringLiteral("Entries Data Backup")},
        {Files, QStringLiteral("EntriesBakExt"), &EntriesBakExt, QStringLiteral(".bak")},
        {Files, QStringLiteral("RaceResultsMain"), &RaceResultsMain, QStringLiteral("Race Result")},
        {Files, QStringLiteral("RaceResultsExt"), &RaceResultsExt, QStringLiteral(".dat")},
        {Files, QStringLiteral("RacedDriversMain"), &RacedDriversMain, QStringLiteral("RacedDrivers"),
         TKeyKind::WriteOnly},
        {Files, QStringLiteral("RacedDriversExt"), &RacedDriversExt, QStringLiteral(".dat"), TKeyKind::WriteOnly},
        {Files, QStringLiteral("SummaryFull"), &SummaryFull, QStringLiteral("Meeting Summary.prn")},
        {Files, QStringLiteral("SummaryPres"), &SummaryPres, QStringLiteral("Presentation Summary.prn")},
        {Files, QStringLiteral("IndexFile"), &IndexFile, QStringLiteral("index")},
        {Files, QStringLiteral("WebCSVFile"), &WebCSVFile, QStringLiteral("AllDriverResults.csv")},
        {Files, QStringLiteral("PracticeSessionsMain"), &PracticeSessionsMain, QStringLiteral("Practice Session")},
        {Files, QStringLiteral("PracticeSessionsExt"), &PracticeSessionsExt, QStringLiteral(".dat")},
        {Files, QStringLiteral("TreasurersDataMain"), &TreasurersDataMain, QStringLiteral("Treasurers Data")},
        {Files, QStringLiteral("TreasurersDataExt"), &TreasurersDataExt, QStringLiteral(".dat")},
        // Off until the user sets the backup area (Tools - Set Backup Data Area).
        {Files, QStringLiteral("UseBackupDataArea"), &UseBackupDataArea, false},

        {Grids, QStringLiteral("MinimumVariation"), &MinimumVariation, 1},

        {HeaderControls, QStringLiteral("UseButtons"), &UseButtons, true},

        {Logging, QStringLiteral("LogMainScreenTimer"), &LogMainScreenTimer, false},
        {Logging, QStringLiteral("LogPrintout"), &LogPrintout, true},
        {Logging, QStringLiteral("LogRawPrintout"), &LogRawPrintout, true},
        {Logging, QStringLiteral("CleanupOldLogsDays"), &CleanupOldLogsDays, 30},
        {Logging, QStringLiteral("CleanupOldZipsDays"), &CleanupOldZipsDays, 7},
        {Logging, QStringLiteral("AutoCleanupOldLogs"), &AutoCleanupOldLogs, true},
        {Logging, QStringLiteral("LoggingMaxRecordsPerFile"), &LogMaxRecords, qint64(20000000)},

        {Miscellaneous, QStringLiteral("SaveEntriesAfterChanges"), &SaveEntriesAfterChanges, 30},
        {Miscellaneous, QStringLiteral("AllowGroupChanges"), &AllowGroupChanges, false},
        {Miscellaneous, QStringLiteral("UseNativeFTP"), &UseNativeFTP, false},
        {Miscellaneous, QStringLiteral("OwnerName"), &OwnerName, QString()},

        {Printer, QStringLiteral("AdditionalLineSpacing"), &AdditionalLineSpacing, 50},
        {Printer, QStringLiteral("AllowBackground"), &AllowBackground, true},
        {Printer, QStringLiteral("CustomPageHeight"), &CustomPageHeight, 0},
        {Printer, QStringLiteral("CustomPageWidth"), &CustomPageWidth, 0},
        {Printer, QStringLiteral("HTMLTabeleBorders"), &HTMLTabeleBorders, 0},
        {Printer, QStringLiteral("IndentPrinterOutput"), &IndentPrinterOutput, 0},
        {Printer, QStringLiteral("IndentScreenOutput"), &IndentScreenOutput, 10},
        {Printer, QStringLiteral("UseIntelligentFormFeeds"), &UseIntelligentFormFeeds, true},
        {Printer, QStringLiteral("ValidateOutputasASCII"), &ValidateOutputasASCII, true},
        {Printer, QStringLiteral("PrintSystemWrapAdjustment"), &PrintSystemWrapAdjustment, 3},

        {RaceMonitor, QStringLiteral("RaceMonitorPort"), &RaceMonitorPort, 50000},
        {RaceMonitor, QStringLiteral("LogSending"), &RaceMonitorLogSending, false},

        {ResultsService, QStringLiteral("Address"), &ResultsServiceAddress, QString()},
        {ResultsService, QStringLiteral("CAFile"), &ResultsServiceCAFile, QString()},
        {ResultsService, QStringLiteral("VendorID"), &ResultsServiceVendorID, DefaultResultsServiceVendorID},
        {ResultsService, QStringLiteral("PackageID"), &ResultsServicePackageID, DefaultResultsServicePackageID},
        {ResultsService, QStringLiteral("Usercode"), &ResultsServiceUsercode, DefaultResultsServiceUsercode},

        {RunRace, QStringLiteral("--- VERY DANGEROUS TO CHANGE !!! --"), &NoValue, QString(), TKeyKind::WarningLine},
        {RunRace, QStringLiteral("InterfaceTransponderInterval"), &InterfaceTransponderInterval, 10},
        {RunRace, QStringLiteral("RaceScreenInterval"), &RaceScreenInterval, 50},
        {RunRace, QStringLiteral("AlwaysEnableNumKeyPad"), &AlwaysEnableNumKeyPad, true},
        {RunRace, QStringLiteral("ShowAMBSerialClockValues"), &ShowAMBSerialClockValues, true},
        {RunRace, QStringLiteral("MaximumHistoryLines"), &MaximumHistoryLines, 2000},

        {Screens, QStringLiteral("DialogHeightLines"), &DialogHeightLines, 15},
        {Screens, QStringLiteral("DialogSizesEnforce"), &DialogSizesEnforce, true},
        {Screens, QStringLiteral("DialogWidthRatio"), &DialogWidthRatio, 1.5},

        {SoundSection, QStringLiteral("NoAdvancedFeatures"), TSettingSwitch{&SoundGetNoAdvancedFeatures, &SoundSetNoAdvancedFeatures},
         false},

        {StringGrids, QStringLiteral("DefaultRowHeight"), &GridBaseRowHeight, 22},
        {StringGrids, QStringLiteral("GridLineWidth"), &GridLineWidthSetting, 0},
        {StringGrids, QStringLiteral("OwnerDrawMargin"), &GridOwnerDrawMargin, 3},

        {Toolbars, QStringLiteral("DockPenSizeDockable"), &DockPenSizeDockable, 4},
        {Toolbars, QStringLiteral("DockPenSizeFloat"), &DockPenSizeFloat, 2},

        {InstallationSettingsTransponders, QStringLiteral("DoNotWriteDecoder"), &DoNotWriteDecoder, false},
        {InstallationSettingsTransponders, QStringLiteral("UseAMBrcResend"), &UseAMBrcResend, false},
        {InstallationSettingsTransponders, QStringLiteral("InterfaceClearings"), &InterfaceClearings, 500},
        {InstallationSettingsTransponders, QStringLiteral("USBDecoderProductID"), &USBDecoderProductID, 256},
        {InstallationSettingsTransponders, QStringLiteral("USBDecoderVendorID"), &USBDecoderVendorID, 1959},
        {InstallationSettingsTransponders, QStringLiteral("AcceptUncheckedDecoderFrames"), &AcceptUncheckedDecoderFrames, false},
        {InstallationSettingsTransponders, QStringLiteral("DecoderChallengeKeyFile"), &DecoderChallengeKeyFile, QString()},
        {InstallationSettingsTransponders, QStringLiteral("SerialPort1"), &TransponderSerialDevices[0], QStringLiteral("/dev/ttyS0")},
        {InstallationSettingsTransponders, QStringLiteral("SerialPort2"), &TransponderSerialDevices[1], QStringLiteral("/dev/ttyS1")},
        {InstallationSettingsTransponders, QStringLiteral("SerialPort3"), &TransponderSerialDevices[2], QStringLiteral("/dev/ttyS2")},
        {InstallationSettingsTransponders, QStringLiteral("SerialPort4"), &TransponderSerialDevices[3], QStringLiteral("/dev/ttyS3")},
    };
    // The rows hold addresses, not values, so the one shared list serves reads and writes at any
    // time and shows the variables as they are at that moment.
    return List;
}

// Not a row of the table, because its value comes from the caller of WriteInstallationSettings and
// not from a variable.
const QString DefaultPreferenceKey = QStringLiteral("DefaultPreferenceFile");
// The key that named the default set before DefaultPreferenceFile; the boot has taken its set,
// and a copy left behind would be read before the new key.
const QString OlderDefaultPreferenceKey = QStringLiteral("DefaultPrefFile");

// Keys that their units read from the file themselves when they need them: the rewrite keeps
// each with the value it held (a key the file lacks stays out, so its unit's default applies).
struct TUnitKey {
    // Only the name is kept, with no target or default: the value passes through a rewrite as text
    // and no variable here sees it.
    QString Section;
    QString Key;
};
// A key added here also counts as known in IsTableKey, which keeps it from being collected a
// second time among the unknown keys.
const QList<TUnitKey>& UnitReadKeys()
{
    static const QList<TUnitKey> List = {
        {MasterSlaveSection, BroadcastAddressKey},
        {MasterSlaveSection, LocalAddressKey},
        {MasterSlaveSection, PeerAddressKey},
        {EmailSettingsSection, SMTPCAFileKey},
    };
    // WriteInstallationSettings writes the values of these keys in this order, after the table's
    // own rows.
    return List;
}

// Tells whether a rewrite already deals with a key, so that it is not carried over as unknown.
// ReadOnly rows match as well although they are not written, and that is how their keys leave the
// file: a NumberOfHeatRounds set by hand is read once and gone after the next rewrite.
bool IsTableKey(const QString& Section, const QString& Key)
{
    // Letter case is ignored, so a key typed by hand as "databasemain" is taken for DataBaseMain
    // and not kept as a second, unknown key beside it.
    const auto Same = [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) == 0; };
    // Without this test the old preference key would be collected as unknown and, as unknown keys
    // are written last, would replace the code just passed in.
    if (Same(Section, Files) && (Same(Key, DefaultPreferenceKey) || Same(Key, OlderDefaultPreferenceKey)))
        return true;
    for (const TKey& Known : Keys())
        if (Same(Known.Section, Section) && Same(Known.Key, Key))
            return true;
    for (const TUnitKey& Known : UnitReadKeys())
        if (Same(Known.Section, Section) && Same(Known.Key, Key))
            return true;
    // Reached by keys that a later version or an installer put in the file; the caller keeps them
    // with their values.
    return false;
}

// A value copied out of the file before it is emptied, held as plain text so that it goes back
// without any conversion.
struct TKeptValue {
    QString Section;
    QString Key;
    QString Value;
};

// A whole number that fits Target; anything else takes the default.
template <class T>
void ReadWhole(const TIniFile& Ini, const TKey& Key, T* Target)
{
    // Parsed as an int first and only then compared with the limits of T, in 64 bits so that
    // signed and unsigned limits compare correctly. For a uint16_t such as CleanupOldLogsDays,
    // 70000 is above 65535 and -1 is below 0, so either one gives the default 30 instead of a
    // wrapped number.
    int Value = 0;
    // The order matters: Value means something only once the key exists and its text has parsed,
    // so the range tests come last.
    const bool Read = Ini.ValueExists(Key.Section, Key.Key)
                      && ParseIniInteger(Ini.ReadString(Key.Section, Key.Key, QString()), Value)
                      && qint64(Value) >= qint64(std::numeric_limits<T>::min())
                      && qint64(Value) <= qint64(std::numeric_limits<T>::max());
    *Target = Read ? T(Value) : T(Key.Default.toLongLong());
}

// The last element of a folder name, by either delimiter; an empty element, "." and ".." (which
// would lead out of the base folder) give the default.
QString LastPathElement(const QString& Value, const QString& Default)
{
    // Blanks around the value go first, so that a value of blanks alone ends as empty and takes
    // the default.
    QString Name = Value.trimmed();
    // lastIndexOf gives -1 when a delimiter is absent, so a bare name starts at position 0 and
    // stays whole. In "C:\Race\Databases" the last delimiter is at 7 and the text from 8 on,
    // "Databases", is kept; "Databases/" leaves nothing and takes the default.
    const qsizetype Delimiter = std::max(Name.lastIndexOf(QLatin1Char('/')), Name.lastIndexOf(QLatin1Char('\\')));
    Name = Name.mid(Delimiter + 1);
    if (Name.isEmpty() || Name == QStringLiteral(".") || Name == QStringLiteral(".."))
        return Default;
    // The result holds no delimiter, which lets MakeInstallationFoldersFull place the folder
    // directly below its base.
    return Name;
}

// Sets the target of one row from the file, or from the row's default when the key is absent or,
// for whole numbers, unusable. A folder ends as a bare name here, even if the file holds a full
// path.
void ReadKey(const TIniFile& Ini, const TKey& Key)
{
    // The warning line has no value to take, and a write-only name has to keep its built-in value
    // whatever the file says.
    if (Key.Kind == TKeyKind::WarningLine || Key.Kind == TKeyKind::WriteOnly)
        return;
    // The lambda gets a copy of the pointer, or of the function pair, so an assignment through it
    // still reaches the real variable.
    std::visit(
        [&](auto Target) {
            using T = decltype(Target);
            // Each branch is compiled only for its own pointer type. A type newly added to
            // TSettingTarget without a branch lands in the last one, which suits plain integers
            // only.
            if constexpr (std::is_same_v<T, QString*>) {
                // Kept as a local because the folder case needs it twice: as the value for an
                // absent key and as the substitute for an unusable one.
                const QString Default = Key.Default.toString();
                switch (Key.Kind) {
                case TKeyKind::Folder:
                    *Target = LastPathElement(Ini.ReadString(Key.Section, Key.Key, Default), Default);
                    break;
                case TKeyKind::BackupRoot: {
                    // Blank until the user sets a backup area (on another drive, by choice): a
                    // copy on the same disk, unasked, would only double every save.
                    const QString Value = Ini.ReadString(Key.Section, Key.Key, QString()).trimmed();
                    // A blank value names no backup area, never the data area itself.
                    *Target = Value.isEmpty() ? QString() : MakeFullPath(VersionDataArea, Value);
                    break;
                }
                // The default is escaped before it is handed over, because the result is unescaped
                // whether it came from the file or from the default. Handing over the raw text
                // would unescape it once too often.
                case TKeyKind::Escaped:
                    *Target = UnescapeText(Ini.ReadString(Key.Section, Key.Key, EscapeText(Default)));
                    break;
                default:
                    *Target = Ini.ReadString(Key.Section, Key.Key, Default);
                }
            } else if constexpr (std::is_same_v<T, bool*>) {
                *Target = Ini.ReadBool(Key.Section, Key.Key, Key.Default.toBool());
            } else if constexpr (std::is_same_v<T, TSettingSwitch>) {
                // The value goes straight to the owning service through its setter; no copy is
                // kept here.
                Target.Set(Ini.ReadBool(Key.Section, Key.Key, Key.Default.toBool()));
            } else if constexpr (std::is_same_v<T, double*>) {
                *Target = Ini.ReadFloat(Key.Section, Key.Key, Key.Default.toDouble());
            } else if constexpr (std::is_same_v<T, std::atomic<int64_t>*>) {
                // Read into a plain integer first: ReadWhole takes its range from numeric_limits,
                // which knows int64_t but not the atomic type. The atomic is then set by a single
                // store, so another thread sees the old or the new number and no default in
                // between.
                int64_t Value = 0;
                ReadWhole(Ini, Key, &Value);
                *Target = Value;
            } else {
                // T is deduced from the pointer, so each integer width is checked against its own
                // range.
                ReadWhole(Ini, Key, Target);
            }
        },
        Key.Target);
}

// The counterpart of ReadKey. Folder rows are written as they stand in memory, often as full
// paths, and ReadKey cuts them down again: "/data/v1/Databases" in the file is read back as
// "Databases" and placed below the version data area of that run.
void WriteKey(TIniFile& Ini, const TKey& Key)
{
    // Nothing is skipped here: the caller leaves out the ReadOnly rows, and the other kinds each
    // put a line in the file.
    std::visit(
        [&](auto Target) {
            using T = decltype(Target);
            if constexpr (std::is_same_v<T, QString*>) {
                switch (Key.Kind) {
                case TKeyKind::BackupRoot: {
                    // JoinPath with an empty name gives the base in the same form that joined
                    // paths start with, so cutting off this prefix leaves the relative part.
                    const QString Prefix = JoinPath(VersionDataArea, QString());
                    // A root inside the data area is stored relative to it, so it follows when
                    // that area moves; a root elsewhere is stored in full. The test for an empty
                    // area is needed because an empty base cannot tell inside from outside.
                    const QString Value = Target->startsWith(Prefix) && !VersionDataArea.isEmpty()
                                              ? Target->mid(Prefix.size()).left(MaxRelativeRoot)
                                              : *Target;
                    Ini.WriteString(Key.Section, Key.Key, Value);
                    break;
                }
                // Control characters such as the two NULs of EndOfSectionRead2 could not stand in
                // a line of the file as they are.
                case TKeyKind::Escaped:
                    Ini.WriteString(Key.Section, Key.Key, EscapeText(*Target));
                    break;
                // The key's own text is the message to whoever opens the file, so the value stays
                // empty whatever the target holds.
                case TKeyKind::WarningLine:
                    Ini.WriteString(Key.Section, Key.Key, QString());
                    break;
                default:
                    Ini.WriteString(Key.Section, Key.Key, *Target);
                }
            } else if constexpr (std::is_same_v<T, bool*>) {
                Ini.WriteBool(Key.Section, Key.Key, *Target);
            } else if constexpr (std::is_same_v<T, TSettingSwitch>) {
                // Asks the service at the moment of writing, so a change made there since the read
                // is saved too.
                Ini.WriteBool(Key.Section, Key.Key, Target.Get());
            } else if constexpr (std::is_same_v<T, double*>) {
                Ini.WriteFloat(Key.Section, Key.Key, *Target);
            } else if constexpr (std::is_same_v<T, std::atomic<int64_t>*>) {
                // The atomic is loaded once and the number is written from that copy, even if
                // another thread changes it meanwhile.
                Ini.WriteString(Key.Section, Key.Key, QString::number(Target->load()));
            } else {
                // A uint8_t is promoted to int in this call, so HTMLTabeleBorders is written as
                // digits and not as a character.
                Ini.WriteString(Key.Section, Key.Key, QString::number(*Target));
            }
        },
        Key.Target);
}

// Sets the in-memory value of one row without any file. Folder rows get their bare default name,
// so the folders have to be made full again afterwards.
void SetDefault(const TKey& Key)
{
    // The built-in names of these rows are their only source and are not changed elsewhere, so
    // there is nothing to restore.
    if (Key.Kind == TKeyKind::WarningLine || Key.Kind == TKeyKind::WriteOnly)
        return;
    // Whole numbers are converted without the range check of ReadWhole; a default too large for
    // its target would be cut silently.
    std::visit(
        [&](auto Target) {
            using T = decltype(Target);
            if constexpr (std::is_same_v<T, QString*>)
                *Target = Key.Default.toString();
            else if constexpr (std::is_same_v<T, bool*>)
                *Target = Key.Default.toBool();
            else if constexpr (std::is_same_v<T, TSettingSwitch>)
                Target.Set(Key.Default.toBool());
            else if constexpr (std::is_same_v<T, double*>)
                *Target = Key.Default.toDouble();
            else if constexpr (std::is_same_v<T, std::atomic<int64_t>*>)
                *Target = Key.Default.toLongLong();
            else
                *Target = std::remove_pointer_t<T>(Key.Default.toLongLong());
        },
        Key.Target);
}

} // namespace

// Put together on each call, so the path follows VersionDataArea and is only meaningful once that
// is set.
QString InstallationSettingsFile() { return JoinPath(VersionDataArea, SettingsIniName); }

// Resets the read-only round counts too. The backup root becomes blank, which means no backup
// area.
void InstallationSettingsDefaults()
{
    for (const TKey& Key : Keys())
        SetDefault(Key);
}

// Returns false when the file could not be read, yet the rows have been gone through by then, so
// the variables may have changed even on failure.
bool ReadInstallationSettings(const QString& FileName, QString* Refused)
{
    // The file is opened once and each row is taken from this one object.
    const TIniFile Ini(FileName, TFileKind::SettingsIni);
    for (const TKey& Key : Keys())
        ReadKey(Ini, Key);
    // A caller that does not want the refusal text may pass null.
    if (Refused != nullptr)
        *Refused = Ini.ReadRefused();
    return !Ini.ReadFailed();
}

// Rebuilds the file in three steps: collect what the table does not cover, empty the file object,
// then write the table followed by the collected values. Failures do not leave as exceptions of
// the two kinds caught below; they give false and a text in Error, which is left untouched on
// success.
bool WriteInstallationSettings(const QString& FileName, const QString& DefaultPreferenceCode, QString& Error)
{
    try {
        TIniFile Ini(FileName, TFileKind::SettingsIni);
        // A file that could not be read has to stay as it is: its unknown keys cannot be
        // collected, and going on would replace it with a file that lacks them.
        if (Ini.ReadFailed())
            throw EInOutError(QStringLiteral("\"%1\" could not be read").arg(FileName));
        // Rewritten whole, every key of the table in order with its value; what the units read
        // themselves and what this version does not know (a later version's keys, an
        // installer's) follow as the file held them.
        QList<TKeptValue> UnitValues;
        // The existence test matters: writing an absent key with an empty value would hide the
        // default of the unit that reads it.
        for (const TUnitKey& Key : UnitReadKeys())
            if (Ini.ValueExists(Key.Section, Key.Key))
                UnitValues.append({Key.Section, Key.Key, Ini.ReadString(Key.Section, Key.Key, QString())});
        // Has to be complete before Clear, which empties the object these values are read from.
        QList<TKeptValue> Unknown;
        for (const QString& Section : Ini.ReadSections())
            for (const QString& Key : Ini.ReadSection(Section))
                if (!IsTableKey(Section, Key))
                    Unknown.append({Section, Key, Ini.ReadString(Section, Key, QString())});
        // Starting from nothing is what puts the sections and keys in table order and drops the
        // read-only and outdated keys.
        Ini.Clear();
        // The section of the last row written, empty before the first one, which is how the loop
        // notices that it leaves Files.
        QString Section;
        for (const TKey& Key : Keys()) {
            // Skipped before Section is updated, so these rows take no part in noticing the end of
            // Files.
            if (Key.Kind == TKeyKind::ReadOnly)
                continue;
            // True once, at the first Grids row after the last Files row. It depends on a written
            // row of another section following Files; with Files last in the table the code would
            // not be saved.
            if (Section == Files && Key.Section != Files)
                Ini.WriteString(Files, DefaultPreferenceKey, DefaultPreferenceCode);
            Section = Key.Section;
            // The file gets the version of the running program, while LastProgramVersion keeps
            // what was read at the start. The index test comes first because std::get throws when
            // the variant holds another type. With ExeVersion "5.1" and ExeRelease "3" the line
            // reads 5.1.3.
            if (Key.Target.index() == 0 && std::get<QString*>(Key.Target) == &LastProgramVersion)
                Ini.WriteString(Key.Section, Key.Key, ExeVersion + QLatin1Char('.') + ExeRelease);
            else
                WriteKey(Ini, Key);
        }
        // Written after the table. The two lists cannot share a key, since IsTableKey leaves the
        // unit keys out of the unknown ones.
        for (const TKeptValue& Kept : UnitValues + Unknown)
            Ini.WriteString(Kept.Section, Kept.Key, Kept.Value);
        // Stands inside the try block, so a failure to save that is thrown here becomes false and
        // an error text like the others.
        Ini.UpdateFile();
        return true;
    } catch (const ETarvexError& E) {
        // Caught ahead of the general handler so that the text comes from the program's own
        // Message.
        Error = E.Message();
    } catch (const std::exception& E) {
        // Standard exceptions carry bytes in the local encoding, which are converted for display.
        Error = QString::fromLocal8Bit(E.what());
    }
    return false;
}

// Names the sections that a rewrite produces from the table, each once and in file order.
// BufferSizes is absent because both of its keys are read-only; sections that only hold
// carried-over keys are not listed either.
QStringList InstallationSettingsSections()
{
    QStringList Sections;
    for (const TKey& Key : Keys())
        if (Key.Kind != TKeyKind::ReadOnly && !Sections.contains(Key.Section))
            Sections.append(Key.Section);
    return Sections;
}

// Turns the bare names left by a read or a reset into full paths, so it has to run after one of
// them and before the folders are used. Backup, Practice, FileOutput and HTMLviaLANOutput are left
// as names.
void MakeInstallationFoldersFull(const QString& ProgramFolder)
{
    // The loop runs over addresses, so the global variables themselves are changed and not copies.
    for (QString* Folder : {&DataBase, &SaveResultsRoot, &PreferenceFilesFolder, &DriverPointScore, &FastTimes,
                            &TempFiles, &BlackBox, &Templates, &Installation})
        *Folder = MakeFullPath(VersionDataArea, *Folder);
    // Comes after the loop because its base, TempFiles, is only a full path from then on.
    HTMLviaLANTemp = MakeFullPath(TempFiles, HTMLviaLANTemp);
    QString ProgramBase = ProgramFolder;
    // Trailing delimiters of either kind are removed, so "/opt/app//" becomes "/opt/app". The size
    // test keeps one character, so the root "/" does not turn into an empty base.
    while (ProgramBase.size() > 1 && (ProgramBase.endsWith(QLatin1Char('/')) || ProgramBase.endsWith(QLatin1Char('\\'))))
        ProgramBase.chop(1);
    // These three are based on the program's folder and not on the version data area.
    for (QString* Folder : {&Sounds, &GraphicFiles, &HelpFiles})
        *Folder = MakeFullPath(ProgramBase, *Folder);
}

// Makes the folders along with any missing parents and returns those that failed, so an empty list
// means success. It has to run after MakeInstallationFoldersFull: a bare name would be created
// below the current directory.
QStringList CreateInstallationFolders()
{
    QStringList Failed;
    // HTMLviaLANOutput is joined to the data area here because its variable still holds the bare
    // name. mkpath also succeeds for a folder that already exists, so repeated starts report
    // nothing, and one failure does not stop the rest.
    for (const QString& Folder :
         {SaveResultsRoot, DataBase, Sounds, GraphicFiles, PreferenceFilesFolder, DriverPointScore, FastTimes, TempFiles,
          HTMLviaLANTemp, HelpFiles, Templates, Installation, JoinPath(VersionDataArea, HTMLviaLANOutput)})
        if (!QDir().mkpath(Folder))
            Failed.append(Folder);
    return Failed;
}

// Builds the message only; showing it and ending the program is up to the caller.
QString SettingsWriteErrorText(const QString& FileName)
{
    // The file name is appended with + and not put in through a placeholder, so a percent sign in
    // the path stays as it is.
    return QStringLiteral("Tarvex error\r\nUnable to write to Settings.ini\r\n") + FileName
           + QStringLiteral("\r\nDoes Tarvex have write/create access to that directory?\r\nTarvex halting...");
}
