// The files a restart reads (the crash state, the kept next race, the program's own INI files,
// the preference set, the entries, a log copied into the log) are refused in well under a
// second and without memory when they are far larger than their kind can hold, or stand for a
// device or a FIFO: looked at, never read or waited for. A state of normal size reads in
// microseconds, and a large log is taken line by line within a small memory.
#include "kit/tvTextFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/stat.h>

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

namespace {

// A sparse file of Bytes under Name, its first line Head.
bool MakeSparseFile(const QString& Name, const QByteArray& Head, qint64 Bytes)
{
    QFile File(Name);
    return File.open(QIODevice::WriteOnly) && File.write(Head) == Head.size() && File.resize(Bytes);
}

// Reads Name as a file of Kind over and over through the door, as the start does.
void ReadAsKind(benchmark::State& State, const QString& Name, TFileKind Kind)
{
    for (auto _ : State) {
        const TBoundedFile File = ReadFileOfKind(Name, Kind);
        if (File.Read)
            State.SkipWithError("a file beyond its kind was read");
        benchmark::DoNotOptimize(File.Refused.data());
    }
    State.counters["peak_rss_kB"] = PeakResidentKilobytes();
}

} // namespace

// Settings.ini, Tarvex.ini, Meeting.ini, a layout file, a preference set and the entries, each
// a gigabyte: refused by their kinds' bounds.
static void BM_RefuseAGigabyteOfEachKind(benchmark::State& State)
{
    const TFileKind Kinds[] = {TFileKind::SettingsIni, TFileKind::BootIni, TFileKind::MeetingIni,
                               TFileKind::LayoutFile, TFileKind::PreferenceSet, TFileKind::Entries};
    const TFileKind Kind = Kinds[State.range(0)];
    QTemporaryDir Folder;
    const QString Name = Folder.filePath(QStringLiteral("Settings.ini"));
    if (!MakeSparseFile(Name, "[Boot]\r\n", qint64(1) << 30)) {
        State.SkipWithError("no sparse file");
        return;
    }
    State.SetLabel(FileKindName(Kind).toStdString());
    ReadAsKind(State, Name, Kind);
}
BENCHMARK(BM_RefuseAGigabyteOfEachKind)->DenseRange(0, 5);

// A FIFO with no writer under a preference set's name: refused at once, never waited for.
static void BM_RefuseAFifoPreferenceSet(benchmark::State& State)
{
    QTemporaryDir Folder;
    const QString Name = Folder.filePath(QStringLiteral("Preferences01.prf"));
    if (::mkfifo(QFile::encodeName(Name).constData(), 0600) != 0) {
        State.SkipWithError("no FIFO");
        return;
    }
    for (auto _ : State) {
        const TOpenedFile File = OpenFileOfKind(Name, TFileKind::PreferenceSet);
        if (File.File)
            State.SkipWithError("a FIFO was opened");
    }
}
BENCHMARK(BM_RefuseAFifoPreferenceSet);

// A log of 256 MiB read line by line through the door: the memory stays that of one line.
static void BM_ReadALargeLogLineByLine(benchmark::State& State)
{
    QTemporaryDir Folder;
    const QString Name = Folder.filePath(QStringLiteral("BlackBox.log"));
    {
        QFile File(Name);
        const QByteArray Line = "12:00:00:000--Enter proc           : BootProcess\r\n";
        if (!File.open(QIODevice::WriteOnly)) {
            State.SkipWithError("no log");
            return;
        }
        QByteArray Block;
        while (Block.size() < 1024 * 1024)
            Block += Line;
        for (int i = 0; i < 256; ++i)
            File.write(Block);
    }
    for (auto _ : State) {
        TOpenedFile Log = OpenFileOfKind(Name, TFileKind::Log);
        if (!Log.File) {
            State.SkipWithError("the log was refused");
            break;
        }
        qint64 Lines = 0;
        while (!Log.File->atEnd() && !Log.File->readLine(64 * 1024 + 1).isEmpty())
            ++Lines;
        benchmark::DoNotOptimize(Lines);
    }
    State.counters["peak_rss_kB"] = PeakResidentKilobytes();
}
BENCHMARK(BM_ReadALargeLogLineByLine)->Unit(benchmark::kMillisecond);
