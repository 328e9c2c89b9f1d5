#pragma once
// The version data area and the first runs. Every release keeps its data in its own folder, the
// data area plus the release's version text; a new build of the same release finds its
// predecessor's data there. The boot tells the first run ever, the first run of a new build and
// the first run of a new release from the version that Settings.ini recorded at the last start.
// (LastProgramVersion holds that version; NewBuildFirstRun tells a new build.)

#include <QString>

// The version recorded was "0.0": no Settings.ini, or no version in it.
extern bool FirstRunEver;
// The release ("2018.2") differs from the one recorded.
extern bool FirstRunOnRelease;

// Makes VersionDataArea with every missing parent; when it is not there afterwards, shows the
// error (Abort) and halts the program.
void CreateVersionDataArea();
QString CreateVersionDataAreaErrorText(const QString& Folder);

// The flags above and NewBuildFirstRun from LastProgramVersion as read, and the run counters of
// Settings.ini raised: RunsOnThisBuild starts again at 1 on a first run and a new build.
void WorkOutFirstRuns();

// What a first run does once the main window is up (not after a crash restart): the tool-bar
// adjustment of an old build, the welcome of a new build, the word that the manual is missing,
// and on the very first run the offer of a test meeting. True when a test meeting was set up.
bool FirstRunActions();
// The one first-run tool-bar adjustment, for a build older than 9.5.1.101.
void FirstRunOfBuild();

// Asks whether to make one automatic adjustment of a first load; true for Yes.
bool AskAutomaticSetup(const QString& Adjustment);
// Offers the version-keyed adjustments of the live settings after a preference set was loaded
// with the given file version; nothing on the first run ever. The boot makes it the routine that
// loading a set calls.
void AutomaticSetupPreferences(const QString& FileVersion);
inline const QString AutomaticSetupCaption = QStringLiteral("Tarvex Automatic Setup");

inline const QString FirstRunWelcomeText = QStringLiteral(
    "{b{rFirst run on this build of Tarvex}r}b\r\n\r\n{b{rWelcome to Tarvex}r}b\r\n{bPlease note}b---\r\n"
    "\"Help\" is available throughout the program by pushing F1.\r\n\r\nWhen you close this box:\r\n"
    "{nthe \"View\" screen of Tarvex preferences will be displayed, allowing you to select which areas of the "
    "program you wish to use - this can be changed later by using the View screen of Preferences, }n\r\n"
    "{nthe \"International\" screen of Tarvex preferences will be displayed, allowing you to select English or "
    "American to be used for language terms, measurements, etc. - this can be changed later by using the "
    "International screen of Preferences, }n\r\n"
    "{nand an option will be given to setup a small test meeting to try Tarvex}n");
inline const QString ManualMissingText =
    QStringLiteral("The Tarvex Manual has not been installed.\r\nF1 Help will not be available");
