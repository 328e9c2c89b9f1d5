#pragma once
// The widths of printout columns in character cells, measured with the print fonts on an
// off-screen image, and the short texts columns print: a driver's details cut to the grid
// listing's width and the printable text of a driver's frequency.

#include "kit/tvSeam.h"

#include <QChar>
#include <QFont>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class TResizeDriver;
class TResizeRunRace;
class TResizeTempDriver;

// The print system's font of a letter: B small bold, D default, H heading, I highlighted, S
// small; a blank or unknown letter is D.
QFont PrintFontOfLetter(QChar Letter);
// The width in pixels of Text in the font of Letter, measured off screen.
int PrintedTextWidth(const QString& Text, QChar Letter);
// Whole character cells of the font for a width: a cell is half the width of "Dv".
int CellsForWidth(int Pixels, int DvPixels);
// The blank cells a measured column keeps after its widest text.
inline constexpr int PrintedColumnGap = 2;
// The cells the widest of Texts takes in the font of Letter.
int PrintedTextsCells(const QStringList& Texts, QChar Letter);

// What a column measures over, by field code group: the cars of a race object (5011-5021,
// 5041), the working set of a class (5081-5086), or the frequency number of code 5009.
struct TPrintedSizeSource {
    TResizeRunRace* Race = nullptr;
    TResizeTempDriver* Drivers = nullptr;
    uint16_t Frequency = 0;
};

// The width in character cells of the column of field Code: the widest value over the records
// of the code's group, or the heading when wider, plus two cells of gap. RaceNumber is the race
// row of the entry codes; Enduro measures each team member too. An unknown code is an error
// (the assertion dialog) and 0.
uint16_t GetMaximumPrintedSize(uint16_t Code, const QString& Heading, int RaceNumber, const TPrintedSizeSource& Object,
                               QChar HeadingFont, QChar ValueFont, bool Enduro);

// The first PrintGridListingsDetailsWidth characters of Text; all of it when that is 0.
QString CutDetailsToWidth(const QString& Text);

// The printable frequency of the driver in slot Slot of race row Race: number Number, or the one
// in use for 0. "TBA" while the frequencies are not Known. A band radio has only the one in use:
// "2.4Ghz Open" for the open band, else its dial frequency.
QString GetDriverFrequencyText(const TResizeDriver& Entries, int Race, uint16_t Slot, uint16_t Number, bool Known);

