#pragma once
// The per-user boot folder and what lives in it before the program knows its data area: the
// boot ini file (where the data area is, developer and automatic-start options, the speech
// switch), the boot log, the boot-failed marker and the single-instance lock. It lies below the
// user's data folder (XDG_DATA_HOME, else ~/.local/share) as "Tarvex".

#include "kit/tvSeam.h"

#include <QString>
#include <cstdint>
#include <functional>

// ---- Folders and files ----

// (BootFolder, set by SetUpBootFolder, and BootIniFileName, the full name of Tarvex.ini, are kept
// with the global state.)

inline const QString BootIniName = QStringLiteral("Tarvex.ini");
// The boot ini file of an older release, copied when Tarvex.ini is missing.
inline const QString OlderBootIniName = QStringLiteral("2017.1/Tarvex.ini");
inline const QString BootLogName = QStringLiteral("Boot.log");
inline const QString BootFailedMarkerName = QStringLiteral("TarvexBootFailed");
inline const QString NotClosedMarkerName = QStringLiteral("TarvexNotClosed");
inline const QString BypassBootChecksName = QStringLiteral("BypassBootChecks");

// The boot folder below the user's data folder; follows XDG_DATA_HOME and HOME.
QString DefaultBootFolder();
// Makes the boot folder, sets BootFolder and BootIniFileName and copies the older release's
// boot ini file when Tarvex.ini is missing (never over an existing file; read through the door,
// so a FIFO or a device under the older name is refused at once; a failed copy is not reported
// to the user, the start goes on with the defaults). False when the folder cannot be made.
bool SetUpBootFolder();
// Why SetUpBootFolder did not copy the older release's boot ini file; empty when it did or had
// nothing to copy. For the log, which is not open while the copy is tried.
QString OlderBootIniNotCopied();

QString BootLogFile();
QString BootFailedMarkerFile();
// In the version data area.
QString NotClosedMarkerFile();

// ---- The boot ini file ----

// The data area when the boot ini file names none: "Tarvex" in the user's home folder.
QString DefaultDataArea();
// The data area a boot ini's DataArea names: "~" and "~/..." stand for the user's home folder,
// and a relative path lies in the home folder too, whatever folder the program was started in.
// A blank setting gives DefaultDataArea().
QString DataAreaOfSetting(const QString& Setting);

struct TBootIniSettings {
    QString DataArea;             // [Directories] empty: DefaultDataArea()
    QString StartInWizard = QStringLiteral("0");   // [Development]
    int32_t SplashScreenAtTopLeft = 0;             // [Development]
    bool ForceToSecondMonitor = false;             // [Development]
    QString ForceLogFile;                          // [Development] the session log's name
    bool DoNotUseSpeech = false;                   // [Sounds]
    int32_t AutoStartupOption = 0;                 // [Development] 0 to 13
    bool AutoEmulateOption = false;                // [Development]
    bool AutoRawData = false;                      // [Development]
};
// What the boot read from the boot ini file; every key at its default until then.
extern TBootIniSettings BootIni;
// Reads every key of BootIniFileName; an absent key or a value that does not read keeps its
// default, and an automatic start option outside 0 to 13 reads as 0.
void ReadBootIni();
// Writes every key that BootIniFileName lacks with its default, so that a user finds the keys
// there to change (DoNotUseSpeech first of all); the keys it has are left as they are. The file
// is made when missing; a file that cannot be written is left alone.
void CompleteBootIni();

// The data area in use: DataAreaOfSetting of the boot ini's DataArea.
extern QString DataArea;

// ---- Marker files: only their presence counts ----

// The two lines a marker holds. False when it could not be written.
bool WriteMarkerFile(const QString& FileName);

// ---- One running program per user ----

// Takes the boot folder's lock of the running program. A second program finds the lock held
// and is refused at once; a restarted one (WaitForOld) waits for the old one to end, up to
// 40 tries of 100 ms. A lock left by a program that died is taken over. The lock is held until
// ReleaseSingleInstance or the end of the process.
bool AcquireSingleInstance(bool WaitForOld);
void ReleaseSingleInstance();
inline const QString SingleInstanceLockName = QStringLiteral("Tarvex.lock");
inline const QString AlreadyRunningText = QStringLiteral("Tarvex is already running!");

// ---- The boot log ----

// Deletes an old Boot.log and opens a new one as the log, under the header given.
void StartBootLog(const QString& Header);

// ---- The boot menu ----

// The choices the boot menu offers; without the menu every one keeps its default.
struct TBootMenuChoices {
    bool DoNotLoadIni = false;            // "Do not load settings from INI file"
    bool DoNotLoadPreferences = false;    // "Do not load Preference settings"
    bool DoNotLoadDatabase = false;       // "Do not load Database"
    bool DoNotLoadFormSizes = false;      // "Do not load Form sizes and positions (defaults used)"
    bool SwitchOffMasterSlave = false;    // "Switch off Master/Slave"
    bool SwitchOffTransponders = false;   // "Switch off Transponders"
    int32_t AutoStartupOption = 0;
    bool AutoStartEmulation = false;
    bool DisplayRawTransponderData = false;
};

class TBootingForm;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

// The controls the boot menu puts on the booting window.
struct TBootMenuControls {
    QCheckBox* Boxes[7] = {};       // the seven check boxes, "Do not load settings..." first
    QLineEdit* DriveEdit = nullptr;
    QToolButton* DriveUp = nullptr;
    QToolButton* DriveDown = nullptr;
    QCheckBox* AutoStartEmulation = nullptr;
    QCheckBox* DisplayRawTransponderData = nullptr;
    QComboBox* AutoStartupOptions = nullptr;
};
inline constexpr int BootMenuBoxCount = 7;
extern const QString BootMenuBoxTexts[BootMenuBoxCount];
// The texts of the automatic start options 0 to 13.
extern const QString AutoStartupOptionTexts[14];

// Answers the boot menu instead of the user: it gets the window (shown) and its controls, may set
// them, and returns when the menu is to be read back. Unset, the window is shown modally and OK
// ends it. Tests and the program's unattended runs set one.
using TBootMenuResponder = std::function<void(TBootingForm& Form, TBootMenuControls& Controls)>;
extern TSeam<TBootMenuResponder> BootMenuResponder;
inline void SetBootMenuResponder(TBootMenuResponder Responder) { BootMenuResponder.Set(std::move(Responder)); }

// The boot menu. Turns the booting window into its dialog, shows it modally (not in the
// database-only mode, where every choice keeps its starting value), reads the choices back, puts
// the chosen drive into DataArea and writes the choices to the boot ini file.
void RunBootMenu(TBootMenuChoices& Choices, bool AfterUnfinishedBoot, TBootingForm* Form);

// The drive letter of a data area: its first character when it is a letter and the second is
// ":"; empty for a data area without a drive (every path of this system).
QString DataAreaDrive(const QString& Area);
// The next or previous drive letter, "Z" wrapping to "A" and back.
QChar StepDriveLetter(QChar Letter, bool Up);
// Area on drive Letter: its first character replaced, when it has a drive; else Area unchanged.
QString DataAreaOnDrive(const QString& Area, QChar Letter);
