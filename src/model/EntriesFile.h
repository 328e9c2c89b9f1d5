#pragma once
// The entries file of a meeting: the race rows, the driver entries of every row, the other
// classes, the meeting's date and description, the running order and the optional schedule,
// one record per line in a fixed order (see EntriesFile.cpp for the layout). The writer
// composes the whole file from the meeting state before anything touches the disk; the reader
// fills the meeting state line by line, reading a late item only from files of the version that
// introduced it.

#include "kit/tvExceptions.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvTextFile.h"

#include <QString>
#include <QStringList>

// A line of the entries file that cannot be read, or meeting data the file cannot hold. The
// message names the line (counted from 1) when there is one.
class EEntriesFileError : public ETarvexError {
public:
    EEntriesFileError(int LineNumber, const QString& Problem);
    int LineNumber() const { return FLineNumber; }  // 0 when the error is not about a line

private:
    int FLineNumber;
};

// The temporary variant of the file ends in this instead of RaceEntriesExt.
inline const QString EntriesTempExtension = QStringLiteral(".temp");
// The entries file of the meeting in Folder (RaceEntriesMain and RaceEntriesExt), or its
// temporary variant.
QString EntriesFileName(const QString& Folder, bool TempCopy = false);

// An entry names its other class in five bits of the status word.
inline constexpr int MaximumOtherClasses = 31;

// The lines of the file for the meeting state, in order. An ID2 letter of character 0 is made a
// blank in RaceEntries first. The meeting's date and description keep a line break in the
// escaped form of the arrays' text lines. Raises EEntriesFileError, before anything is written,
// when an entry names an other class the file cannot hold or a text item (a name, a club, a
// frequency ...) holds a line break.
QStringList EntriesFileLines();
// Writes the whole file under FileName through the kit's safe write: the previous file stays as
// it was unless the new one was written completely; BeforeReplace runs once the new file is on
// the disk, just before it takes the old one's place. Raises EEntriesFileError or EInOutError.
void SaveEntriesFile(const QString& FileName, const TBeforeReplace& BeforeReplace = {});

// An amount of money as the file writes it: two decimals, rounded half away from zero to the
// cent, the locale's decimal separator, never in exponent form.
QString MoneyText(double Value);

// Reads an entries file into the meeting state (RaceData, RaceEntries, OverallRaces,
// OtherClassNames, MeetingDateText, MeetingDescription, EnduroTeamSize, MeetingScheduleSet),
// which the caller has emptied. Every line read is traced (but the first line of each driver
// slot and the lines it drops). Data it must change is reported through ShowMeetingNotice:
// driver slots beyond MaximumCarsInRace (dropped), other classes beyond the meeting's,
// invalid round numbers, track layouts and ID2 letters. A damaged line raises
// EEntriesFileError naming it, and so does an end of the file before the end line behind the
// running order, in a file of a version that always writes it; what was read before stays in the
// tables.
class TEntriesFileReader {
public:
    explicit TEntriesFileReader(PTextFile File) : FFile(File) {}

    // Line 1: the version of the program that wrote the file.
    QString ReadVersion();
    // Everything after line 1.
    void ReadMeeting();

    const QString& FileVersion() const { return FFileVersion; }
    int LineNumber() const { return FLineNumber; }

private:
    // The next line; the end of the file raises EEntriesFileError where a line must follow.
    QString NextLine(bool Trace = true);
    // The next line of the file's tail, or false at its end where the file's version may end;
    // otherwise the end raises EEntriesFileError saying Where the file ends.
    bool NextTailLine(QString& Line, const QString& Where);
    [[noreturn]] void EndsEarly(const QString& Where) const;
    // True when the file is of the version Gate that introduced an item, or later.
    bool Passes(const QString& Gate) const;
    bool Passes(const char* Gate) const;
    void ReadRaceBlock(int Row, const QString& FirstLine);
    void ReadRaceSettings(int Row);
    void ReadDriverSlot(int Row, int Slot, const QString& FirstLine);
    void ReadTail();

    PTextFile FFile;
    int FLineNumber = 0;
    QString FFileVersion;
};

// Opens FileName and reads it whole into the meeting state (see TEntriesFileReader).
void LoadEntriesFile(const QString& FileName);
