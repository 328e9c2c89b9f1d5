#pragma once
// A piece of sound held in memory: 16-bit signed samples, channels interleaved. Spoken calls are
// rendered into one and sound files are read into one, so that both play the same way.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct TPcmClip {
    int SampleRate = 22050;
    int Channels = 1;
    QByteArray Samples;  // 16-bit signed, native byte order

    qint64 FrameCount() const;
    qint64 LengthMs() const;
    // The largest absolute sample value and the root mean square of all samples.
    int Peak() const;
    double Rms() const;
};

// Reads a WAVE file (PCM of 8, 16, 24 or 32 bits, or 32-bit float; up to 8 channels) into Clip.
// False with the reason in Error when the file cannot be read or is not such a file; a data
// chunk cut short by a damaged file gives the whole frames that are there.
bool LoadWaveFile(const QString& FileName, TPcmClip& Clip, QString& Error);

// Writes Clip as a 16-bit PCM WAVE file; false with the reason in Error when it cannot.
bool SaveWaveFile(const QString& FileName, const TPcmClip& Clip, QString& Error);
