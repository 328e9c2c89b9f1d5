#pragma once
// Speech rendered in memory by espeak-ng: a whole call in speech markup becomes one clip of
// 16-bit mono samples, no sound device needed. espeak-ng keeps one state per process, so every
// routine here serialises on one lock and may be called from any thread.

#include "platform/SoundClip.h"

#include <QString>
#include <QStringList>

// Starts espeak-ng on first use; false with the reason when it cannot start. Later calls give
// the first answer again.
bool SpeechSynthesisStart(QString& Error);
// Renders Markup (SpeechMarkup.h) into Clip: each segment with its volume, rate and pitch,
// pauses as silence. VoiceName (a name of SpeechSynthesisVoices) speaks it in that voice; empty,
// or a voice that is not installed (a set brought from another computer), speaks it in the
// default voice rather than not at all.
bool RenderSpeech(const QString& Markup, TPcmClip& Clip, QString& Error, const QString& VoiceName = QString());
// The installed voices, one line each: the name and, in brackets, the language.
QStringList SpeechSynthesisVoices();
// The voice's name in such a line (the line without its bracketed language).
QString SpeechSynthesisVoiceName(const QString& Line);

// espeak-ng's speaking rate (words per minute) and base pitch (0 to 100) for a markup rate
// and pitch of -10 to 10.
int SpeechRateWordsPerMinute(int Rate);
int SpeechPitchBase(int Pitch);
