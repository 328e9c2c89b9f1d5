#pragma once
// The race chooser: the one dialog through which commands ask for a race row, several race rows
// or a race class. The lists it shows are worked out here without a window; the dialog is
// TWhatRaceForm (progression/WhatRaceForm).

#include <QList>
#include <QString>
#include <QStringList>

class TResizeInteger;

// The chooser's items: race rows without controlled practice ("12: Buggy A"), or with 'C' in
// Options each trimmed class name once (case ignored); Rows[i] is the race row item i stands for
// (for a class its first race row).
struct TRaceChooserList {
    QStringList Items;
    QList<int> Rows;
};
TRaceChooserList RaceChooserList(const QString& Options);
// The item (1-based, as GetRaceNumber takes its initial item) that stands for race row Row in the
// list Options make: the row's own item, or with 'C' its class's item; 1 when the list does not
// show it (no such row, controlled practice).
int RaceChooserItemOfRow(int Row, const QString& Options);
// The same for the next race in the running order.
int RaceChooserItemOfNextRace(const QString& Options);

// The finals of race row Row's class: "A Main", "1/2", "1/4" ... (numbers 1, 2, 4 ...) for a
// Christmas-tree class, "A", "B" ... (numbers 1, 2 ...) for a bump-up class.
struct TRaceChooserFinal {
    QString Text;
    int Number = 0;
    bool operator==(const TRaceChooserFinal&) const = default;
};
QList<TRaceChooserFinal> RaceChooserFinals(int Row);

// Asks for races: Result[1..] the chosen race rows (Result[1] = 0 when cancelled), with 'H'
// Result[2] the number of the chosen final. Option letters: 'C' classes, 'H' the finals of the
// class, 'N' the number of races to use, 'J' no preference links nor number of races, 'O' the
// output destinations. The result is the number-of-races choice (1 existing, 2 minimum, 3 an
// extra race) when that group was shown and OK pressed, else 0.
int GetRaceNumber(int InitialItem, const QString& Options, bool MultiSelect, TResizeInteger& Result);

// The number-of-races choice kept between calls (1 to 3).
extern int LastNumberOfRacesChoice;
