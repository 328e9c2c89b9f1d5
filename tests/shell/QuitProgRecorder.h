#pragma once
// Takes the restart and the end of the message loop that QuitProg asks for, for a test's scope.

#include "shell/QuitProg.h"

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
};
