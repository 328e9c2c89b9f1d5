#pragma once
// The small dialogs that ask for one value of the meeting: a driver's name from a list, a date,
// a driver's result as laps and time, and a round.

#include <QString>
#include <QStringList>
#include <cstdint>

class QWidget;
class TCustomDialogForm;

// A dialog with its caption, heading and the question icon, OK and Cancel, ready for its user
// area (from TopOfUserArea down).
TCustomDialogForm* NewRequestDialog(const QString& Caption, const QString& Heading);

// Where WhatDriverName takes its names from.
enum TDriverNameSource : uint16_t { NamesFromEntries = 0, NamesFromDatabase = 1, NamesFromPointScore = 2 };

// The names the list offers, in its order, and for point scores the driver line behind each
// (class name first, comma text); a point score file that cannot be read, or is cut short,
// gives what was read before.
struct TDriverNameList {
    QStringList Items;
    QStringList Lines;
};
TDriverNameList DriverNameList(TDriverNameSource Source, uint16_t PointScore);

// Asks for a driver's name from the list of Source; empty when none was chosen. From a point
// score the chosen driver's whole line is given, its class name first.
QString WhatDriverName(TDriverNameSource Source, uint16_t PointScore);

// Asks for a date under Prompt, starting from the date of Start (the date-time form 'I', the
// time before the first blank); the date picked with the time of day at which it was asked, in
// the form 'I'; empty on Cancel. A start text without a valid date starts at today.
QString WhatDateTime(const QString& Prompt, const QString& Start);

// Asks for the laps and time of Name; on OK Laps and Seconds take what was entered, on Cancel
// they stay. True on OK.
bool GetDriverResult(const QString& Name, int32_t& Laps, double& Seconds);

// The round chooser's items and the item (from 1) preselected for Round.
struct TRoundChoices {
    QStringList Items;
    int Heats = 0;  // the "Rnd:" items come first
    int Legs = 0;
    int Selected = 1;
};
TRoundChoices RoundChoices(int Round, const QString& Options);
// The round that item Item (from 1) of Choices stands for.
int RoundOfChoice(const TRoundChoices& Choices, int Item);
// Asks for a round of the meeting, Round preselected; Options "H" gives one final item, "A"
// adds "All Legs". With OutputChoice the output destinations are offered as well and stored
// whatever ended the dialog. 255 on Cancel.
int GetRound(int Round, const QString& Options, bool OutputChoice);

// Fills a combo box or list box with the rounds to choose from. A combo box: "(None)" first for
// Kind 'E' and 'R', one item per heat round (from round 2 for 'X'), then the final word unless
// Kind is 'X'. A list box: "Rnd:" and each heat round, then the final word.
void FillRoundList(QWidget* Control, QChar Kind);
