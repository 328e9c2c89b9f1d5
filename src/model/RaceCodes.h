#pragma once
// Letters that the race screen, the decoder link, the main window and the meeting data share.

#include <QChar>
#include <QString>
#include <cstdint>

// How laps reach the program: the RaceInputMethod setting, one letter.
using TRaceInputMethod = QChar;

inline constexpr char16_t INPUT_PURE_RC4_NETWORK = u'4';  // "MyLaps PureRC4 via Network"
inline constexpr char16_t INPUT_RC3_NETWORK = u'N';       // "MyLaps RC3/RC4Hybrid via Network"
inline constexpr char16_t INPUT_AMBRC_SERIAL = u'A';      // "AMBrc via serial"
inline constexpr char16_t INPUT_AMB20_SERIAL = u'S';      // "AMB20 Serial (Old style)/KO"
inline constexpr char16_t INPUT_KEYBOARD = u'K';          // "Keyboard": laps are keyed in

// A decoder times the race (every method but the keyboard).
inline bool IsDecoderInputMethod(TRaceInputMethod Method)
{
    switch (Method.unicode()) {
    case INPUT_PURE_RC4_NETWORK:
    case INPUT_RC3_NETWORK:
    case INPUT_AMBRC_SERIAL:
    case INPUT_AMB20_SERIAL:
        return true;
    default:
        return false;
    }
}
// The decoder is reached over the network.
inline bool IsNetworkInputMethod(TRaceInputMethod Method)
{
    return Method == QChar(INPUT_PURE_RC4_NETWORK) || Method == QChar(INPUT_RC3_NETWORK);
}
// The decoder sends transponder numbers that a driver's entry can hold.
inline bool IsTransponderNumberInputMethod(TRaceInputMethod Method)
{
    return IsNetworkInputMethod(Method) || Method == QChar(INPUT_AMBRC_SERIAL);
}

// What the race screen runs, one letter (RaceSessionKind).
using TRaceSessionKind = QChar;

inline constexpr char16_t SESSION_RACE = u'R';                  // a race
inline constexpr char16_t SESSION_RACE_RESUMED = u'T';          // a race taken up after a crash restart
inline constexpr char16_t SESSION_RACE_FROM_PASSINGS = u'S';    // a race whose time comes from the passings
inline constexpr char16_t SESSION_CONTROLLED_PRACTICE = u'C';   // practice of one class row
inline constexpr char16_t SESSION_OPEN_PRACTICE = u'P';         // any car may run

inline bool IsPracticeSession(TRaceSessionKind Kind)
{
    return Kind == QChar(SESSION_CONTROLLED_PRACTICE) || Kind == QChar(SESSION_OPEN_PRACTICE);
}

// A transponder number as text; for PureRC4 followed by "-" and the car id (1234567-3).
inline QString TransponderNumberText(QChar InputMethod, int32_t Number, int32_t CarId)
{
    QString Text = QString::number(Number);
    if (InputMethod == QChar(INPUT_PURE_RC4_NETWORK))
        Text += QLatin1Char('-') + QString::number(CarId);
    return Text;
}
