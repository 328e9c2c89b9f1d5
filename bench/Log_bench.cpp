// Nearly every routine writes two records, so a record must stay cheap: formatted, appended,
// nothing more.
#include "kit/tvLog.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

static void BM_LogText(benchmark::State& State)
{
    // The threads meet before and after the loop; the first one opens and closes the log.
    static QTemporaryDir* Folder = nullptr;
    if (State.thread_index() == 0) {
        Folder = new QTemporaryDir;
        LogFolder = Folder->path();
        LogMaxRecords = -1;
        LoggingInitialise();
    }
    const QString Text = QStringLiteral("a typical record of a routine, with a number 12345");
    for (auto _ : State)
        LogText(QStringLiteral("TRunRaceForm.Tick"), Text);
    if (State.thread_index() == 0) {
        LoggingClose(QStringLiteral("benchmark over"));
        delete Folder;
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_LogText)->ThreadRange(1, 8)->UseRealTime();

static void BM_LogTextWhileOff(benchmark::State& State)
{
    for (auto _ : State)
        LogText(QStringLiteral("TRunRaceForm.Tick"), QStringLiteral("not written"));
}
BENCHMARK(BM_LogTextWhileOff);
