#pragma once
// Takes the restart and the end of the message loop that QuitProg asks for, for a test's scope;
// letting go of the decoder link on the way needs no real second of settling. The program's
// closing state that QuitProg sets (the connections told to end, the closing flag) is put back at
// the end of the scope: the tests after it run in a program that is not closing down.

#include "decoder/DecoderLink.h"
#include "kit/tvCommon.h"
#include "shell/QuitProg.h"

#include <QCoreApplication>

#include <QStringList>

// Puts back the closing state QuitProg leaves behind, as it was when made.
struct TKeptClosingState {
    const bool FTerminating = GetConnectionTerminating();
    const bool FClosing = QuitProgClosing;
    TKeptClosingState() = default;
    TKeptClosingState(const TKeptClosingState&) = delete;
    TKeptClosingState& operator=(const TKeptClosingState&) = delete;
    ~TKeptClosingState()
    {
        if (!FTerminating)
            ClearConnectionTerminatingForTest();
        QuitProgClosing = FClosing;
    }
};

struct TQuitProgRecorder {
    // First made, so last put back.
    const TKeptClosingState FClosingState;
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
