// A start of the program to its main window, as a club starts it at the track: a later start in
// a data area that exists (the first start, which sets everything up, is not timed), closed as
// soon as it has booted. The splash screen's fixed pauses are part of it.
#include "BenchMain.h"

#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int BootLimitMs = 120000;

// One start to the main window and straight out again; false when it did not end cleanly.
bool BootOnce(const QString& Home)
{
    QProcess Program;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("HOME"), Home);
    Env.remove(QStringLiteral("XDG_DATA_HOME"));
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Env.insert(QStringLiteral("TARVEX_QUIT_AFTER_BOOT"), QStringLiteral("1"));
    Program.setProcessEnvironment(Env);
    Program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    Program.setStandardErrorFile(QProcess::nullDevice());
    Program.start(QStringLiteral(TARVEX_PROGRAM), {});
    return Program.waitForFinished(BootLimitMs) && Program.exitStatus() == QProcess::NormalExit && Program.exitCode() == 0;
}

void BM_BootToMainWindow(benchmark::State& State)
{
    QTemporaryDir Home;
    if (!BootOnce(Home.path())) {
        State.SkipWithError("the first start failed");
        return;
    }
    for (auto _ : State) {
        if (!BootOnce(Home.path())) {
            State.SkipWithError("a start failed");
            break;
        }
    }
}
BENCHMARK(BM_BootToMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

TARVEX_BENCHMARK_MAIN()
