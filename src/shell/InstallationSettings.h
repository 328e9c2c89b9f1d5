#pragma once
// Settings.ini: the installation-wide constants of one version data area (folder and file
// names, buffer limits, logging switches, printer tuning, race-screen and decoder timings,
// dialog and grid geometry) and the run counters of the boot. The boot reads it into
// program-wide variables, raises the counters and writes it back whole, so that the file always
// lists every key with its current value in a fixed order. An operator rarely touches it; a key
// edited by hand takes effect at the next start.
//
// The folder and file names live in InstallationFolders.h; the other values here. Values of the
// kit, the log, the speech service and the decoder link are kept where those units keep them.

#include "model/InstallationFolders.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// ---- [Boot] (ProgramVersion is LastProgramVersion of the global state) ----
extern int32_t RunsOnThisBuild;      // starts of this build
extern int32_t RunsOnThisRelease;    // starts of this release, never reset
extern bool PlayBootingSound;

// ---- [Database] ----
extern uint16_t DBDragDropDelay;     // ms a button stays down on a setup list before a drag

// ---- [Exit] ----
extern bool UseJokesOnExit;
extern bool PlayExitSound;

// ---- [Grids] ----
// MinimumVariation: model/InstallationFolders.h

// ---- [HeaderControls] ----
extern bool UseButtons;

// ---- [Logging] (LoggingMaxRecordsPerFile is the log's LogMaxRecords) ----
extern bool LogMainScreenTimer;
extern bool LogPrintout;
extern bool LogRawPrintout;
extern uint16_t CleanupOldLogsDays;
extern uint16_t CleanupOldZipsDays;
extern bool AutoCleanupOldLogs;

// ---- [Miscellaneous] (UseNativeFTP is the FTP component's, OwnerName the global state's) ----
extern int32_t SaveEntriesAfterChanges;
extern bool AllowGroupChanges;

// ---- [Printer] ----
extern int32_t AdditionalLineSpacing;
extern bool AllowBackground;
extern uint16_t CustomPageHeight;    // 0: the printer's own
extern uint16_t CustomPageWidth;
extern uint8_t HTMLTabeleBorders;
extern int32_t IndentPrinterOutput;
extern int32_t IndentScreenOutput;
extern bool UseIntelligentFormFeeds;
extern bool ValidateOutputasASCII;
extern uint16_t PrintSystemWrapAdjustment;

// ---- [RaceMonitor] RaceMonitorPort and LogSending are the race monitor feed's ----

// ---- [ResultsService] Address, CAFile, VendorID, PackageID and Usercode are the results
// upload's (output/MyLapsUpload.h) ----

// ---- [RunRace] ----
// InterfaceTransponderInterval is the decoder link's (decoder/DecoderState.h); RaceScreenInterval,
// the race screen's timer, and ShowAMBSerialClockValues, which its intake reads, are kept with
// the folders (model/InstallationFolders.h), and so is MaximumHistoryLines, which the race
// screen's passings history reads.
extern bool AlwaysEnableNumKeyPad;

// ---- [Screens] and [StringGrids] are the base form's and the string grid's values ----
// ---- [Sound] NoAdvancedFeatures is the speech service's switch ----

// ---- [Toolbars] DockPenSizeDockable and DockPenSizeFloat are the tool bars' (kit/tvToolBar.h) ----

// ---- [Transponders] (UseAMBrcResend, AcceptUncheckedDecoderFrames, DecoderChallengeKeyFile,
// DoNotWriteDecoder and the serial devices SerialPort1 to SerialPort4 are the decoder link's) ----
extern uint16_t InterfaceClearings;
extern uint16_t USBDecoderProductID;
extern uint16_t USBDecoderVendorID;

// ---- The file ----

// The full name of Settings.ini in the version data area.
QString InstallationSettingsFile();

// Puts every variable of the file back to its built-in value.
void InstallationSettingsDefaults();

// Reads FileName (a missing file reads as empty) into the variables. An absent key, or a
// number that does not read or does not fit its variable, takes the default. Folder names are
// reduced to their last element, except BackupDataRoot, which is made a full path under the
// version data area when it is relative. The three end-of-section texts are unescaped.
// [Boot] ProgramVersion goes to LastProgramVersion ("0.0" when absent). False when the file
// exists but could not be read (the defaults then apply), with the reason in Refused when given.
bool ReadInstallationSettings(const QString& FileName, QString* Refused = nullptr);

// Writes FileName whole, every section and key in their fixed order (but [BufferSizes], which is
// read only: a size set there by hand counts for the one start that reads it), with DefaultPreferenceCode
// as [Files] DefaultPreferenceFile (the older key DefaultPrefFile goes). The keys that units read
// from the file themselves ([MasterSlave] BroadcastAddress, LocalAddress and PeerAddress, [Email]
// SMTPCAFile) follow with their values, then every key the program does not know, as it was.
// The file is replaced only by a complete new one, so a failure leaves the old file as it was.
// ProgramVersion is the running version. False, with the reason in Error, when it cannot be
// written.
bool WriteInstallationSettings(const QString& FileName, const QString& DefaultPreferenceCode, QString& Error);

// The sections in the order they are written.
QStringList InstallationSettingsSections();

// The folders: each name made a full path under its base (the version data area, the
// temporary files folder or the program folder) and created.
void MakeInstallationFoldersFull(const QString& ProgramFolder);
// Creates the folders made full above; the names of those that could not be made.
QStringList CreateInstallationFolders();

// The error shown when Settings.ini cannot be written; the boot halts after it.
QString SettingsWriteErrorText(const QString& FileName);
