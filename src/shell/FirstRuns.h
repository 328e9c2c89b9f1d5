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

// What a first run does once the main window is up. The welcome, the preference screens, the
// upgrade notes and the test-meeting offer join here; for now only the missing manual is told.
void FirstRunActions();
