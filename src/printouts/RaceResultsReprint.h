#pragma once
// Stored races printed again: the lists the print dialog offers (race files, classes, rounds and
// final legs), when its Print button may be pressed, and the print run over the chosen races.
// No widgets; the dialog is TWhatPrintResultsForm (printouts/WhatPrintResultsForm).

#include "model/Preferences.h"

#include <QString>
#include <QStringList>
#include <functional>

class TResizeRunRace;

// The meeting folder's race result files the dialog lists and prints: "Race Result" plus a
// two-character number code plus ".dat", stem and extension in any case, in name order (the
// folder's own order depends on the file system). Full paths.
QStringList ReprintRaceFiles();

// The list entry of race result file FileName holding Race (its header is enough): the number
// code, ":", the class, the group as shown, " Rnd: " and the round, or for a final the final's
// name and from the second leg on " Leg: " and the leg.
QString FormatRaceListEntry(const QString& FileName, const TResizeRunRace& Race);
// The entries of Files, each read header only.
QStringList ReprintRaceEntries(const QStringList& Files);
// The distinct class names of the race rows, trimmed, in row order up to the first empty row.
QStringList ReprintClassNames();
// "Round: 1" .. the heat rounds, then each final leg ("Main Leg: 1" ...); item i is round i + 1.
QStringList ReprintRoundNames();

// What the operator chose: one race file (full path), a class, a round (1-based, a final leg k
// is the heat rounds + k), or the whole meeting, and what is printed of each race.
struct TReprintChoice {
    QString RaceFile;
    QString ClassName;
    int Round = 0;
    bool AllMeeting = false;
    TPrintRaceInfo Info;

    bool SomethingChosen() const { return !RaceFile.isEmpty() || !ClassName.isEmpty() || Round > 0 || AllMeeting; }
    bool ReportChosen() const { return Info.Results || Info.Analysis; }
};
// Whether Print may run: something chosen and results or analysis ticked.
bool ReprintPossible(const TReprintChoice& Choice);

// Prints the races of Choice, each read whole, printed (the analysis when it is ticked, else the
// results) and freed, in file order, until Cancelled says stop. The races go to the
// destinations in force. The number of races printed.
int PrintStoredRaces(const TReprintChoice& Choice, const std::function<bool()>& Cancelled);
