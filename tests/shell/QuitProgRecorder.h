#pragma once
// Takes the restart and the end of the message loop that QuitProg asks for, for a test's scope;
// letting go of the decoder link on the way needs no real second of settling.

#include "decoder/DecoderLink.h"
#include "shell/QuitProg.h"

#include <QCoreApplication>

#include <QStringList>

struct TQuitProgRecorder {
    QStringList FRestarts;  // "program parameters" of each restart asked for
    int FExits = 0;
    const TScopedSeam<TQuitProgRestartRoutine> FRestartRecorder{
        QuitProgRestartRoutine, [this](const QString& Program, const QString& Parameters) {
            FRestarts.append(Program + QLatin1Char(' ') + Parameters);
            return 0;
        }};
    const TScopedSeam<TQuitProgExitRoutine> FExitRecorder{QuitProgExitRoutine, [this] { ++FExits; }};
    const TScopedSeam<TDecoderWaitRoutine> FQuickDecoderLink{
        DecoderWait, TDecoderWaitRoutine([](int) { QCoreApplication::processEvents(); })};
};
