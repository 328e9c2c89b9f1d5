#pragma once
// The table of decoder addresses on the Running & Finish page, without widgets: its rows (the
// primary decoder, then the intermediate ones), the drag that reassigns an address to another
// row, and when the decoder settings may not change.

#include <QString>
#include <QStringList>
#include <cstdint>

class TPreferences;

// The caption of table row Row (from 0).
QString DecoderAddressCaption(int Row);
// The cells of table row Row: caption and address.
QStringList DecoderAddressCells(const TPreferences& Prefs, int Row);
// Swaps the addresses of elements From and To (from 1); nothing when either is below 1.
void SwapDecoderAddresses(TPreferences& Prefs, int From, int To);
// The element a drop at Y (the table's co-ordinates) lands on.
int DecoderDropElement(int Y, int DefaultRowHeight, int TopRow);

// The stages of a drag: idle, button held (waiting for the timer), dragging.
enum TAddressDragState : uint8_t { ADDRESS_DRAG_IDLE = 0, ADDRESS_DRAG_HELD = 1, ADDRESS_DRAG_MOVING = 2 };
// How long the button must be held before a drag begins.
constexpr int ADDRESS_DRAG_DELAY_MS = 500;

// Whether the decoder settings are held fixed: the current set is edited while transponders are
// in use (a race or a practice runs, or a transponder test is open).
bool DecoderSettingsLocked(bool EditingCurrent, uint8_t RunningState, uint8_t TestState);
inline const QString DecoderSettingsLockedText =
    QStringLiteral("This setting cannot be changed when transponders are in use - please close any practice sessions, "
                   "race, transponder tests or quick transponder test.");
inline const QString DragFormError = QStringLiteral("Error accessing drag form - please close and re-open Preferences");
