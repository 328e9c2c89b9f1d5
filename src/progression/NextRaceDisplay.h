#pragma once
// The details of the next race as the main window's next-race grid shows them.

#include "model/MainScreenView.h"

#include <QChar>
#include <functional>

class QTextEdit;
class TPrintSystem;
class TResizeRunRace;

// What the next-race grid shows for the next race of the running order: a status text alone
// across the grid, or rows 1 to 11 of label and value (row 0 is never written).
TNextRaceDetails NextRaceDetails();

// The heading items of a race loaded from its result file, each label with its value.
struct TRaceHeadingItems {
    QString ClassText;
    QString RoundLabel, RoundText;
    QString RaceLabel, RaceText;  // "2 of 3"
    QString Duration;             // empty for Super Pole, as are the start and lap-1 items
    QString StartMethod;
    QString Lap1Note;
    QString Staggered;            // the staggered-start note, IFMAR called starts only
    QString MinLap;
    QString FirstLapMinimum;
    QString LastLap;
};
TRaceHeadingItems RaceHeadingItems(const TResizeRunRace& Race);

// Fills a next-race panel. 'M': the main window's details of the next race (Race is the race
// screen's race, which here stands for the next race of the running order). 'R': the heading of
// the results display, Edit, for Race loaded from its file, labels in bold.
void DisplayNextRace(QChar Target, TResizeRunRace* Race, QTextEdit* Edit = nullptr);
// 'P': the detail block of Race, loaded from its result file, printed into Job (the heading of a
// printed result): the class line on its class colour on screen and paper, round and race to
// the right, then the duration, start and lap rules, and when the race was run.
void DisplayNextRace(QChar Target, TResizeRunRace* Race, TPrintSystem* Job);

// Empties the Next Race Details window's details ("No entries made") while the window is open:
// the window sets here what does it while it lives.
void ClearNextRaceDetails();
extern TSeam<std::function<void()>> NextRaceDetailsClearer;

// The Next Race Details window's title of overall race OverallRace: class, group, the race's
// place in its round (finals as one) and the round.
QString NextRaceTitle(int OverallRace);
