// The files a restart reads (the crash state, the kept next race) are refused in well under a
// second and without memory when they are far larger than any run writes, or stand for a
// device: looked at, never read. A state of normal size reads in microseconds.
#include "kit/tvTextFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

// The largest resident size of the process so far, in kilobytes.
double PeakResidentKilobytes()
{
    rusage Usage {};
    getrusage(RUSAGE_SELF, &Usage);
    return double(Usage.ru_maxrss);
}

// Reads Name under a bound of 1 MiB over and over; the peak resident size is reported, so that
// a read that took the file whole would show.
void ReadUnderTheBound(benchmark::State& State, const QString& Name, bool Expected)
{
    for (auto _ : State) {
        const TBoundedFile File = ReadFileBounded(Name, 1024 * 1024);
        if (File.Read != Expected)
            State.SkipWithError("the file was not judged as expected");
        benchmark::DoNotOptimize(File.Bytes.data());
    }
    State.counters["peak_rss_kB"] = PeakResidentKilobytes();
}

} // namespace

static void BM_RefuseAGigabyteState(benchmark::State& State)
{
    QTemporaryDir Folder;
    const QString Name = Folder.filePath(QStringLiteral("CrashState"));
    QFile File(Name);
    if (!File.open(QIODevice::WriteOnly) || File.write("ER\r\n36000123\r\n736856\r\n7\r\n\r\n") < 0 || !File.resize(qint64(1) << 30)) {
        State.SkipWithError("no sparse file");
        return;
    }
    File.close();
    ReadUnderTheBound(State, Name, false);
}
BENCHMARK(BM_RefuseAGigabyteState);

static void BM_RefuseDevZero(benchmark::State& State)
{
    QTemporaryDir Folder;
    const QString Name = Folder.filePath(QStringLiteral("Next Race Chosen.ini"));
    if (!QFile::link(QStringLiteral("/dev/zero"), Name)) {
        State.SkipWithError("no link");
        return;
    }
    ReadUnderTheBound(State, Name, false);
}
BENCHMARK(BM_RefuseDevZero);

static void BM_ReadANormalState(benchmark::State& State)
{
    QTemporaryDir Folder;
    const QString Name = Folder.filePath(QStringLiteral("CrashState"));
    QFile File(Name);
    if (!File.open(QIODevice::WriteOnly) || File.write("ER\r\n36000123\r\n736856\r\n7\r\n\r\nRollingStart=13445\r\n") < 0) {
        State.SkipWithError("no file");
        return;
    }
    File.close();
    ReadUnderTheBound(State, Name, true);
}
BENCHMARK(BM_ReadANormalState);
