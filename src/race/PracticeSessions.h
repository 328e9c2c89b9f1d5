#pragma once
// The practice session file: every passing time of a practice, written while the session runs
// and at its close, read back (several files merged into one list of cars) for the heat sort and
// the printout; the choice of saved sessions and the practice printout itself.

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

class TResizeRunRace;

// The entry of the chooser that stands for the open practice still running.
inline const QString CurrentPracticeSession = QStringLiteral("Current Session");
// The go-kart rental sessions' folder in the data area.
inline const QString GoKartRentalsFolder = QStringLiteral("Go Kart Rentals");

// The folder of the saved sessions: the go-kart rental folder with OptionsGoKartRental, else the
// meeting's practice folder.
QString PracticeSessionsFolderInUse();

// Times in a practice file: seconds with three decimals and "." whatever the locale.
QString PracticeTimeText(int64_t Milliseconds);

// Writes Race's cars to FileName in the practice file layout: the version line, Heading (class and
// round, or the open practice's stamp), then per car up to the last named one its identity line
// and its times line. Raises EInOutError when the file cannot be written; the copy already on the
// disk stays whole.
void WritePracticeSessionFile(const QString& FileName, const TResizeRunRace& Race, const QStringList& Heading,
                              QChar InputMethod);

// Counts a registered passing of the running practice and, at every SavePracticeSessionsEvery-th
// one or when Final, writes CurrentRunRace: numbered (".int" unless Final) for a Controlled
// practice, else under the open practice's stamp; into Folder instead of its own folder when one
// is given. False after a failure, and the session goes on: the failure ("Unable to save practice
// session to: ", the file and the system's reason) goes to Failure when the caller takes it;
// otherwise the first of a run of failures is told in a box that leaves the session running and
// on the status bar, and the next ones only in the log, until the file is written again.
bool SavePracticeSession(bool Final, bool Controlled, QString* Failure = nullptr, const QString& Folder = QString());
// What the operator is told when the practice file cannot be written, after the failure itself.
inline const QString PracticeSaveFailedText = QStringLiteral(
    "\r\nThe session goes on and every passing is counted; the file is tried again at its next save.");

// Reads practice file FileName into Race. Without Merge Race is emptied first; with Merge each car
// joins the car of the same transponder (a keyed-in car, numbered 0, the car of the same name)
// and its run follows that car's last run after an end marker. Rescan names the cars still
// without a class from the meeting's entries. False when the file could not be opened or its
// version line is damaged (shown; a newer release's file is told, then read).
bool LoadPracticeSession(TResizeRunRace& Race, const QString& FileName, bool Merge, bool Rescan);

// The chooser's options: 'M' several files, 'R' the re-scan box, 'U' the running open practice,
// 'C' the driver list, 'B' best laps or all laps.
using TPracticeChooserOptions = QString;

// One entry of the chooser's session list: its text and the file (empty for the running session).
struct TPracticeSessionEntry {
    QString Text;
    QString FileName;
    bool operator==(const TPracticeSessionEntry&) const = default;
};
// The saved session files of the folder in use, listed as the chooser shows them (sorted; with
// 'U' while an open practice runs, the running session first and its own file left out).
// Empty when the folder holds no session file at all.
QList<TPracticeSessionEntry> PracticeSessionEntries(const TPracticeChooserOptions& Options);
// True when the folder in use holds any session file.
bool PracticeSessionFilesExist();

// One line of the chooser's driver list: "All Classes", a class, or a driver of the entries.
struct TPracticeDriverEntry {
    QString Text;
    QString ClassName;  // empty for "All Classes"
    int32_t TxNumber = 0;
    bool operator==(const TPracticeDriverEntry&) const = default;
};
QList<TPracticeDriverEntry> PracticeDriverEntries();

// What the chooser gave: the chosen files (names in the folder in use, or CurrentPracticeSession),
// the re-scan box, all laps rather than best laps, and the chosen driver's transponder or class.
struct TPracticeChoice {
    QStringList Files;
    bool Rescan = false;
    bool AllLaps = false;
    int32_t TxNumber = 0;
    QString ClassName;
};

// Asks the race's operator for saved practice sessions. No session file: nothing asked and no
// files. Nothing chosen or Cancel: no files.
TPracticeChoice WhatPracticeSession(const TPracticeChooserOptions& Options);

// The print modes: the controlled practice just saved, every file of the meeting for one class,
// any other letter asks through the chooser.
inline constexpr char16_t PRACTICE_PRINT_SAVED = u'D';
inline constexpr char16_t PRACTICE_PRINT_CLASS = u'E';
inline constexpr char16_t PRACTICE_PRINT_CHOOSE = u'U';

// Prints practice sessions: Mode as above, ClassRow the race row whose class mode 'E' prints.
void PrintPracticeSession(QChar Mode, uint16_t ClassRow);

// After a controlled practice that restricts its classes: each class it ran (not itself a
// controlled practice) sorted into heats by the practice results, each class name once.
void AutoSortPracticeClasses();

// The race screen shows car Car just added to the open practice: the grid grown to hold it,
// frequency clashes checked again, the car's rows drawn, the race's frequency list rebuilt
// when its window is open.
void ShowAddedPracticeCar(int Car);
