#pragma once
// Transponder numbers as the user writes them, the match of a passing to a driver (the running
// race's cars, the meeting's entries, the driver database and the club's own transponder sets),
// the club colour set of a race, the club transponder of a grid position, and the temperature
// that PureRC4 transponders report.

#include "decoder/PassingBuffer.h"
#include "kit/tvSeam.h"
#include "model/RaceCodes.h"
#include "platform/Graphics.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class TPreferences;

// Who a passing belongs to: Race is a race row (entries), a class record (database) or 1 (a car
// of the running race); Driver a driver slot, car or driver record; 0 when none.
struct TTransponderMatch {
    uint16_t Race = 0;
    uint16_t Driver = 0;
    QChar Kind = u'?';
};

// Match kinds.
constexpr char16_t MATCH_ENTRY = u'E';      // a driver of the entries, or a car of the running race
constexpr char16_t MATCH_PRACTICE = u'P';   // a car of a running practice session
constexpr char16_t MATCH_DATABASE = u'B';   // a driver of the driver database
constexpr char16_t MATCH_CLUB = u'C';       // a club transponder
constexpr char16_t MATCH_CONFLICT = u'O';   // a club transponder for a slot with a personal one
constexpr char16_t MATCH_STATUS = u'S';     // a status or clock record
constexpr char16_t MATCH_NONE = u'?';       // no match, or bad data

// Where FindMatchAMBrc looks.
constexpr char16_t TRANSPONDER_FIND_CURRENT_RACE = u'C';
constexpr char16_t TRANSPONDER_FIND_SUPER_POLE = u'Y';
constexpr char16_t TRANSPONDER_FIND_QUICK_TEST = u'Q';
constexpr char16_t TRANSPONDER_FIND_PRACTICE = u'P';
constexpr char16_t TRANSPONDER_FIND_ENTRIES = u'E';
constexpr char16_t TRANSPONDER_FIND_ENTRIES_AND_DATABASE = u'N';
constexpr char16_t TRANSPONDER_FIND_DATABASE = u'D';

// A colour set chosen by hand for the next race on the main window (0 none); the race close
// clears it.
extern uint16_t ForcedTransponderColour;

// The number before "-" (the whole text without one); 0 when it is no number.
int32_t CombinedNumberToTranNo(const QString& Text);
// The one character after "-" as a digit; 0 without "-" or when it is no digit.
int32_t CombinedNumberToCarId(const QString& Text);
// The digits spaced for speech: 1234567 and 5 give "1 2 3 4 5 6 7  5".
QString SpacedNumberText(int32_t Number, int32_t CarId);

// Matches a passing in Mode. SuperPoleCar (above 0) is the only car a Super Pole run may time;
// Allocated tells that the operator gave this transponder to a driver during the race: every
// club set is searched and no conflict is raised.
void FindMatchAMBrc(const TCriticalDataType& Record, QChar Mode, int SuperPoleCar, bool Allocated,
                    TTransponderMatch& Result);

// The club transponder position of grid position Position of race row RaceRow (0: the next race).
int GetClubTransponderIndex(const TPreferences& Settings, int RaceRow, int Position);

// The Next Race Details window's view of the transponder colour, when the window is open.
struct TNextRaceTransponderDisplay {
    int OverallRace = 0;        // the race shown
    bool EntriesMade = false;
    bool MeetingOver = false;   // beyond the last race of the running order
    QString RaceLabel;          // "Meeting Over" or "No entries made"; empty: the race's own title
    bool ShowPanel = false;     // no panel for keyed-in laps
    QString PanelText;
    TColor PanelColour = 0;
    TColor PanelTextColour = 0;
};
using TNextRaceTransponderView = std::function<void(const TNextRaceTransponderDisplay& Display)>;
extern TSeam<TNextRaceTransponderView> NextRaceTransponderView;

// A line a print job takes: its position (1008 right-aligned), font letter and text.
using TColourLinePrinter = std::function<void(int Position, QChar Font, const QString& Text)>;
constexpr int PRINT_RIGHT_ALIGNED = 1008;

// The club colour set (from 1) of overall race OverallRace (0: the next race) for Mode; 0 when
// none, -1 for 'N' and 'X' with keyed-in laps. 'D' also refreshes the Next Race Details view,
// 'P' prints the colour line to Print.
int TransponderColour(QChar Mode, int OverallRace, const TColourLinePrinter& Print = {});

// Degrees of a transponder's temperature code, in Fahrenheit when the settings say so.
int DecoderTemperature(const TPreferences& Settings, int32_t Code);

// Every known transponder number: club sets, the driver database and the entries, sorted.
QStringList AllAMBrcNumberLines();
// Shows them in an information list.
void ListAllAMBrcNumbers();
