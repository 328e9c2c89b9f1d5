#pragma once
// The colours the program chooses itself, kept in one place so that every pair of text and
// background it draws can be checked for legibility, and the routines that give text a colour
// that reads on a background chosen by the user.

#include <QColor>
#include <QList>
#include <QString>

class QPalette;
class QWidget;

// The contrast ratio of two colours (1 to 21): relative luminances, lighter plus 0.05 over
// darker plus 0.05.
double ContrastRatio(const QColor& First, const QColor& Second);
// The least ratio at which normal text reads comfortably.
inline constexpr double ReadableContrast = 4.5;
// Near-black or near-white, whichever reads better on Background.
QColor ReadableTextOn(const QColor& Background);
// Wanted as the text colour on Background when it reads there; otherwise ReadableTextOn.
QColor ReadableTextOn(const QColor& Background, const QColor& Wanted);

// Text of a disabled control on Background: paler than Text, but still reading there.
QColor FadedTextOn(const QColor& Background, const QColor& Text);

// The faint outline of a button that cannot act, drawn flat on Background: a little of its
// caption's colour Text, enough to show where the button is.
QColor OffButtonEdgeOn(const QColor& Background, const QColor& Text);

// Gives Palette Background as its window and button colour, with window, button and link
// text that read on it.
void SetReadableWindowColours(QPalette& Palette, const QColor& Background);
// The same on a widget's own palette.
void SetReadableWindowColours(QWidget* Widget, const QColor& Background);

// ---- The program's own colours ----
namespace ProgramColour {
// The program palette: a dusky blue-grey frame with light text, light edit fields with dark text.
inline const QColor Frame(0x3A, 0x4F, 0x5C);
inline const QColor FrameText(0xEC, 0xF6, 0xF9);
inline const QColor Field(0xF4, 0xFB, 0xFD);
inline const QColor FieldAlternate(0xE1, 0xF1, 0xF5);
inline const QColor FieldText(0x10, 0x24, 0x2C);
inline const QColor Button(0x46, 0x63, 0x73);
// The raised edge of a button; the ground of the headings of grids that colour their own cells.
inline const QColor ButtonLight = Button.lighter(150);
inline const QColor Highlight(0x19, 0xB5, 0xD0);
inline const QColor HighlightedText(0x05, 0x1A, 0x20);
inline const QColor ToolTip(0xFF, 0xFF, 0xE1);
inline const QColor Link(0x9F, 0xEC, 0xF8);
inline const QColor LinkVisited(0xC8, 0xD6, 0xF6);
// Greyed captions on the frame, and greyed or passed-over text on the fields and on a greyed
// field: paler than the live text, still reading on their ground.
inline const QColor DisabledText(0xBC, 0xCB, 0xD2);
inline const QColor DisabledFieldText(0x3D, 0x51, 0x5B);
inline const QColor DisabledField(0xD5, 0xDF, 0xE3);
inline const QColor BrightText(0xFF, 0xE0, 0x66);
// Text that stands out on the light fields and on white: a deep red.
inline const QColor AlertText(0xB4, 0x00, 0x00);
// A shaded grid row: a step darker than the fields, still light.
inline const QColor ShadedRow(0xD2, 0xE4, 0xEA);
// The closing-gap bars behind the gap column: growing, shrinking, level.
inline const QColor GapGrowing(0xFF, 0x9C, 0x9C);
inline const QColor GapShrinking(0x8C, 0xF0, 0x8C);
inline const QColor GapLevel(0xFF, 0xF0, 0x60);
// A link that is up (with white text).
inline const QColor Connected(0x00, 0x7A, 0x00);
// The best lap's mark in lap lists.
inline const QColor BestLap(0xFF, 0xEB, 0x3B);
inline const QColor BestLapText(0x10, 0x10, 0x10);
// The update check's mark: running, a newer build, up to date (with FieldText).
inline const QColor UpdateChecking = GapLevel;
inline const QColor UpdateNewer = GapGrowing;
inline const QColor UpdateCurrent = GapShrinking;
// A note floating over a grid (with FieldText).
inline const QColor Note(0xFF, 0xFF, 0xD8);
// Quiet text on the window frame (nothing running, a place nobody takes).
inline const QColor QuietOnFrame(0xC4, 0xD2, 0xD9);
// Alert text on the window frame.
inline const QColor AlertOnFrame(0xFF, 0xB4, 0xA8);
// An alarm to be seen from across the room (the race screen's lost decoder): white on deep red.
inline const QColor Alarm = AlertText;
inline const QColor AlarmText(0xFF, 0xFF, 0xFF);
// The tool bars' own colour, a cream.
inline const QColor ToolBar(0xFF, 0xFB, 0xF0);
} // namespace ProgramColour

// Style sheet text giving a label these colours; an invalid Background leaves the one it has.
QString ColourStyleSheet(const QColor& Foreground, const QColor& Background = QColor());
// A label drawn on the window frame: alert text, or a link.
QString FrameAlertStyleSheet();
QString FrameLinkStyleSheet();

// A text colour and the background it is drawn on.
struct TColourPair {
    QString Name;
    QColor Foreground;
    QColor Background;
};
// Every pair of text and background colour the program sets itself.
QList<TColourPair> ProgramColourPairs();
