#pragma once
// Helpers that much of the meeting flow shares: race durations, gaps, texts and values.

#include "kit/tvConstants.h"

#include <QChar>
#include <QString>
#include <cstdint>

// The duration in minutes of a race: RaceNumber is the overall race number, or with Round not 0
// the race's position within that round. The race's own time when set, else its class's
// default heat or final time.
int GetRaceTime(uint16_t RaceNumber, uint16_t Round);

// ---------------------------------------------------------------------------------------------

class QWidget;
class TResizeRunRace;
class TtvBinding;

// Seconds to wait before the next race: the countdown length chosen by hand when there is one;
// else for the next race (the race after the one on the race screen while one is on) its
// PriorGap when set, else the gap of its round when it opens one, else its class's gap; when
// that comes to 0, the settings' default gap. 0 with no next race.
int GetGapBeforeNextRace();

// The lap distance of Race's class row: the next race's row for the race screen's race, else
// the row of Race's class and group; 0 when there is none.
double GetLapDistance(const TResizeRunRace& Race);

// Fills a combo box or list box with the rounds to choose from. A combo box: "(None)" first for
// Kind 'E' and 'R', one item per heat round (from round 2 for 'X'), then the final word unless
// Kind is 'X'. A list box: "Rnd:" and each heat round, then the final word.
void FillRoundList(QWidget* Control, QChar Kind);

// The current time of day in parts.
void GetTimeOfDayParts(uint16_t& Hour, uint16_t& Minute, uint16_t& Second, uint16_t& Millisecond);

// ---- One value asked of the user (RequestData) ----

// The text a text request gives when nothing was given.
inline const QString NoTextGiven = QStringLiteral("\u00FF");

// How a request of each kind letter edits its value: 'I' integer, 'L' longint, 'W' word (each
// with a spin button), 'R' real, 'T' text kept in its case, 'P' masked text (no cancel value).
struct TRequestDataKind {
    TtvVariableType VariableType;
    uint8_t FormatNumber;
    uint8_t FormatDecimal;
    bool SpinButton;
    bool Masked;               // shown as '*', the edit emptied first
    bool KeepCase;             // DoNotUseCaseConversion
};
// The way Kind is edited; false for a letter that is no kind.
bool GetRequestDataKind(QChar Kind, TRequestDataKind& Info);
// Gives the value of a request of Kind that was not ended with OK its cancel value: -1 for 'I'
// and 'L', 65535 for 'W', -1.0 for 'R', NoTextGiven for 'T'; 'P' keeps what was typed.
void SetRequestDataCancelValue(QChar Kind, const TtvBinding& Value);

class TtvStringGrid;

// Widens the columns and heightens the rows of Grid to fit every cell's text in the grid's font
// (bold where a cell's attribute is 2; an empty cell measures as "A"); nothing is made smaller.
// TotalWidth and TotalHeight receive the grid's extent with its grid lines.
void CheckGridSize(TtvStringGrid* Grid, int& TotalWidth, int& TotalHeight);
