#pragma once
// The markup of a spoken call: the VOLUME, RATE and PITCH tags the speech service wraps around
// a text, and the SILENCE tag that texts of the settings may hold, written as XML:
//   <PITCH MIDDLE="0"><RATE SPEED="-2"><VOLUME LEVEL="80">text</VOLUME></RATE></PITCH>
// Only these four tags are obeyed, each value held within its range; any other tag is dropped
// unspoken. Texts that come from data (a driver's name) go through EscapeSpeechText before they
// join a call, so that whatever they hold is spoken, never obeyed.

#include <QList>
#include <QString>

inline constexpr int SpeechVolumeMax = 100;     // per cent of the voice's own volume
inline constexpr int SpeechRateLimit = 10;      // -10 a third of the normal speed, 10 three times
inline constexpr int SpeechPitchLimit = 10;     // -10 lowest, 10 highest
inline constexpr int SpeechSilenceMaxMs = 10000;

// One stretch of a call spoken with one set of values, or a pause.
struct TSpeechSegment {
    QString Text;       // empty for a pause
    int SilenceMs = 0;  // length of a pause
    int Volume = SpeechVolumeMax;
    int Rate = 0;
    int Pitch = 0;

    bool operator==(const TSpeechSegment&) const = default;
};

// The segments of a call in order; stretches of blanks alone are left out.
QList<TSpeechSegment> ParseSpeechMarkup(const QString& Markup);

// Text with "&", "<" and ">" written as entities, so that it reads as plain text.
QString EscapeSpeechText(const QString& Text);

// The tags around Text. The numbers are written as given; the reader holds them in range.
QString WrapSpeechVolume(const QString& Text, int Level);
QString WrapSpeechRate(const QString& Text, int Speed);
QString WrapSpeechPitch(const QString& Text, int Middle);
QString SpeechSilenceTag(int Milliseconds);
