#pragma once
// Version texts: the running program's version and the comparison of the dotted versions that
// head every data file.

#include <QString>

// The running program: year and release ("2018.2") and the build ("19"). A Linux program file
// has no version record, so both come from the build; start-up may set them again from
// GetFileVersionText.
extern QString ExeVersion;
extern QString ExeRelease;

// What GetFileVersionText gives when a file holds no version; normalises below every version.
inline const QString NoVersionText = QStringLiteral("ZZZZZ");

// The kinds of GetFileVersionText.
inline constexpr int VersionOfTextFile = 1;     // the first "Version" line of a text or HTML file
inline constexpr int VersionOfProgramFile = 5;  // the version record of a program file

// The version of a file: for VersionOfProgramFile the version ("2018.2") and build ("19") of
// the running program when File is its program file; for VersionOfTextFile what follows
// "Version " on the first line holding it (up to a "<"), within the first 100 lines. Version
// is "ZZZZZ" when the file does not exist or holds none; Build is set only for program files.
void GetFileVersionText(const QString& File, int Kind, QString& Version, QString& Build);

// Four fields of four digits: a.b.c.d as they stand, a.b.c as a 0 b c, a.b as a 0 0 b, a as
// 0 0 0 a; each field the leading digits of its part, its last four digits kept.
QString NormaliseVersion(const QString& Version);
// True for a version as the program writes one: year, release and build ("2018.2.19"), or the
// four fields of the older releases ("9.3.1.75"), separated by "." and of digits only
// (surrounding blanks aside).
inline constexpr int ShortestVersionFields = 3;
inline constexpr int LongestVersionFields = 4;
bool IsVersionText(const QString& Version);
// What a reader makes of the first line of a data file: Damaged unless IsVersionText (the
// reader then takes the file's damaged-file path and writes nothing), Newer when it names a
// release after the running one, whose later fields this one cannot know.
enum class TFileVersionVerdict { Readable, Damaged, Newer };
TFileVersionVerdict JudgeFileVersion(const QString& Version);
// The version in the first line of a file that opens with a report heading ("...Version:2018.2.19"):
// the text after the first ":" (at most 10 characters); a line too short to hold one was written
// by the running version; a longer one without ":" holds none (empty, which JudgeFileVersion
// finds Damaged).
QString HeadingLineVersion(const QString& Line);
// The running program's version as it heads the data files it writes ("2018.2.19").
QString RunningFileVersion();
// Tells the user that File comes from a newer release (Version): this one reads what it knows of it.
void TellNewerFileVersion(const QString& File, const QString& Version);
// Version Operator Reference, compared in normal form; Operator is one of "<", "<=", "=",
// "<>", ">=", ">"; any other gives false.
bool CompareVersions(const QString& Version, const QString& Operator, const QString& Reference);
