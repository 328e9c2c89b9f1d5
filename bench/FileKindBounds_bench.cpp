// Each kind of file the program reads whole at a start has a bound (FileKindBytes): a file larger
// is refused before it is read, and told. The bound is a size the program's own reader of the
// kind takes in about a second on a track-side laptop, so that a damaged or padded file never
// holds a start up for long. Here each reader is timed on a file of its kind: the INI files
// (the boot's, the settings, the meeting's, the layout, the kept choices, the FTP profiles) at
// their very bound, with the settings' whole start work (read, written back, copied into the
// log); the data files (driver database, entries, race result, preference set, treasurer's
// data) as the program writes them for a big club, the time at the bound worked out from the
// time a byte takes (their readers go line by line); the kinds read line by line by readers of
// their own, through the door and the line reading alone. The counter s_at_bound is that time: it
// stays under a second (most well under), so that a slower laptop takes about a second.
#include "BenchSupport.h"
#include "kit/tvIniFile.h"
#include "kit/tvUtilities.h"
#include "model/EntriesFile.h"
#include "model/PreferenceFile.h"
#include "setup/TreasurerData.h"
#include "shell/InstallationSettings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

void WriteBenchFile(const QString& Name, const QByteArray& Bytes)
{
    QFile File(Name);
    if (File.open(QIODevice::WriteOnly | QIODevice::Truncate))
        File.write(Bytes);
}

// An INI text of Bytes bytes: sections of keys as a padded file holds them.
QByteArray IniTextOf(qint64 Bytes)
{
    QByteArray Text;
    Text.reserve(qsizetype(Bytes));
    for (int Section = 0; Text.size() < Bytes; ++Section) {
        Text += "[Section" + QByteArray::number(Section) + "]\r\n";
        for (int Key = 0; Key < 40 && Text.size() < Bytes; ++Key)
            Text += "Key" + QByteArray::number(Key) + "=a value of the length a setting has, " + QByteArray::number(Key * 7919) + "\r\n";
    }
    Text.truncate(qsizetype(Bytes) - 2);
    Text += "\r\n";
    return Text;
}

// Records what a timed read of Bytes bytes of a kind bounded at Bound says of the bound.
void ReportBound(benchmark::State& State, qint64 Bytes, qint64 Bound, double SecondsARead)
{
    State.counters["bytes"] = double(Bytes);
    State.counters["bound_bytes"] = double(Bound);
    State.counters["s_at_bound"] = Bytes > 0 ? SecondsARead * double(Bound) / double(Bytes) : 0;
}

// A file of Kind at the kind's very bound, its text that of a padded INI file, read over and over
// by Read (false: the file was refused); the time a read takes is the time at the bound.
void TimeReadsAtTheBound(benchmark::State& State, TFileKind Kind, const std::function<bool(const QString& Name)>& Read)
{
    State.SetLabel(FileKindName(Kind).toStdString());
    QTemporaryDir Folder;
    const QString Name = Folder.filePath(QStringLiteral("file.dat"));
    WriteBenchFile(Name, IniTextOf(FileKindBytes(Kind)));
    QElapsedTimer Timer;
    qint64 Reads = 0;
    Timer.start();
    for (auto _ : State) {
        if (!Read(Name)) {
            State.SkipWithError("a file at its bound was refused");
            break;
        }
        ++Reads;
    }
    ReportBound(State, FileKindBytes(Kind), FileKindBytes(Kind), Reads > 0 ? Timer.elapsed() / 1000.0 / double(Reads) : 0);
}

const TFileKind IniKinds[] = {TFileKind::BootIni,    TFileKind::SettingsIni, TFileKind::MeetingIni,
                              TFileKind::LayoutFile, TFileKind::KeptChoice,  TFileKind::FtpProfile};

// An INI file of each kind at its bound, read as the program reads it.
void BM_IniFileAtItsBound(benchmark::State& State)
{
    const TFileKind Kind = IniKinds[State.range(0)];
    TimeReadsAtTheBound(State, Kind, [Kind](const QString& Name) {
        const TIniFile Ini(Name, Kind);
        benchmark::DoNotOptimize(Ini.ReadString(QStringLiteral("Section0"), QStringLiteral("Key1"), QString()));
        return !Ini.ReadFailed();
    });
}
BENCHMARK(BM_IniFileAtItsBound)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();

// Settings.ini at its bound as a start works on it: read, written back whole (its unknown keys
// kept), copied into the log.
void BM_SettingsStartWorkAtTheBound(benchmark::State& State)
{
    TBenchDataArea Area(true);
    const QString Name = JoinPath(VersionDataArea, QStringLiteral("Settings.ini"));
    const QByteArray Text = IniTextOf(FileKindBytes(TFileKind::SettingsIni));
    QElapsedTimer Timer;
    qint64 Runs = 0;
    for (auto _ : State) {
        State.PauseTiming();
        WriteBenchFile(Name, Text);
        State.ResumeTiming();
        Timer.start();
        QString Error;
        if (!ReadInstallationSettings(Name) || !WriteInstallationSettings(Name, QStringLiteral("01"), Error)) {
            State.SkipWithError("the settings were not read and written");
            break;
        }
        LoggingCopyToLogFile(Name);
        ++Runs;
    }
    ReportBound(State, FileKindBytes(TFileKind::SettingsIni), FileKindBytes(TFileKind::SettingsIni),
                Runs > 0 ? Timer.elapsed() / 1000.0 : 0);
    InstallationSettingsDefaults();
}
BENCHMARK(BM_SettingsStartWorkAtTheBound)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Times Read (one whole read of the file Name of Kind) and reports the time at the kind's bound.
void TimeDataRead(benchmark::State& State, const QString& Name, TFileKind Kind, const std::function<bool()>& Read)
{
    State.SetLabel(FileKindName(Kind).toStdString());
    QElapsedTimer Timer;
    qint64 Reads = 0;
    qint64 Elapsed = 0;
    for (auto _ : State) {
        Timer.start();
        if (!Read()) {
            State.SkipWithError("the file was not read");
            break;
        }
        Elapsed += Timer.nsecsElapsed();
        ++Reads;
    }
    ReportBound(State, QFileInfo(Name).size(), FileKindBytes(Kind), Reads > 0 ? Elapsed / 1e9 / double(Reads) : 0);
}

// A club's driver database of 5,000 drivers.
void BM_DatabaseTimeAtItsBound(benchmark::State& State)
{
    TBenchDataArea Area(false);
    if (!WriteBigDatabase()) {
        State.SkipWithError("the database was not written");
        return;
    }
    TimeDataRead(State, JoinPath(DataBase, DataBaseMain + QStringLiteral("01") + DataBaseExt), TFileKind::Database, [] {
        LoadDatabase(true, false);
        return DatabaseLoaded && DbDriverCount == BigDatabaseDrivers;
    });
}
BENCHMARK(BM_DatabaseTimeAtItsBound)->Unit(benchmark::kMillisecond)->UseRealTime();

// A big club day's entries and one of its race results, as the meeting's load reads them.
struct TBoundsDay {
    TBenchDataArea Area{false};
    TBigMeeting Meeting;
};

void BM_EntriesTimeAtItsBound(benchmark::State& State)
{
    const auto Day = std::make_unique<TBoundsDay>();
    TimeDataRead(State, EntriesFileName(SaveDirectory), TFileKind::Entries,
                 [] { return LoadEntries(false, QString(), false); });
}
BENCHMARK(BM_EntriesTimeAtItsBound)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RaceResultTimeAtItsBound(benchmark::State& State)
{
    const auto Day = std::make_unique<TBoundsDay>();
    const QString Name = RaceResultFileName(SaveDirectory, 1);
    TimeDataRead(State, Name, TFileKind::RaceResults, [&Name] {
        std::unique_ptr<TResizeRunRace> Race;
        return LoadRaceResult(Race, Name, false, false);
    });
}
BENCHMARK(BM_RaceResultTimeAtItsBound)->Unit(benchmark::kMillisecond)->UseRealTime();

// An endurance race of a rental day: 20 karts, 300 laps each, its passings kept.
void BM_LongRaceResultTimeAtItsBound(benchmark::State& State)
{
    TBenchDataArea Area(false);
    LivePreferences->MaximumCarsInRace = 20;
    RaceData->Name.SetValue(1, QStringLiteral("Karts"));
    RaceData->Group.SetValue(1, QLatin1Char('A'));
    TResizeRunRace Race;
    Race.Name = QStringLiteral("Karts");
    Race.Group = QLatin1Char('A');
    Race.RndNo = 1;
    Race.TotRnds = 1;
    Race.Rtime = 120;
    Race.Time = QStringLiteral("14:05 03/06/2018");
    Race.StMth = QChar(START_HEADS_UP);
    TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    constexpr int Laps = 300;
    for (int Car = 1; Car <= 20; ++Car) {
        Cars.Name.SetValue(Car, QStringLiteral("Kart driver %1").arg(Car));
        for (int Lap = 1; Lap <= Laps; ++Lap)
            Cars.RaceTimes.SetValue(Car, Lap, Lap * (24000 + Car * 37));
        Cars.RaceTimes.SetValue(Car, Laps + 1, TIMES_END_MARK);
    }
    AdjustResultFile = RaceResultFileName(SaveDirectory, 1);
    QString Name;
    if (!SaveRaceResults(&Race, QChar(SAVE_RESAVE_ADJUST), Name)) {
        State.SkipWithError("the race was not written");
        return;
    }
    TimeDataRead(State, Name, TFileKind::RaceResults, [&Name] {
        std::unique_ptr<TResizeRunRace> Read;
        return LoadRaceResult(Read, Name, false, false);
    });
}
BENCHMARK(BM_LongRaceResultTimeAtItsBound)->Unit(benchmark::kMillisecond)->UseRealTime();

// The kinds read line by line by readers of their own (fastest times, point scores, practice
// sessions, lists of lines, recorded passings, online-entry imports): the door and the line
// reading alone, on a file at the kind's bound. Their readers' own work per line is of the
// kind the readers timed above do.
const TFileKind LineKinds[] = {TFileKind::Records, TFileKind::PointScores, TFileKind::Practice,
                               TFileKind::TextList, TFileKind::Passings,  TFileKind::Import};

void BM_LinesOfAKindAtItsBound(benchmark::State& State)
{
    const TFileKind Kind = LineKinds[State.range(0)];
    TimeReadsAtTheBound(State, Kind, [Kind](const QString& Name) {
        TTextFile File;
        File.OpenRead(Name, Kind);
        qint64 Lines = 0;
        while (!File.Eof()) {
            benchmark::DoNotOptimize(File.ReadLine());
            ++Lines;
        }
        return Lines > 0;
    });
}
BENCHMARK(BM_LinesOfAKindAtItsBound)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreferenceSetTimeAtItsBound(benchmark::State& State)
{
    TBenchDataArea Area(false);
    LivePreferences->SaveToDisk(1);
    TimeDataRead(State, PreferenceFileName(1), TFileKind::PreferenceSet, [] {
        TPreferences Read;
        Read.LoadFromDisk(1, false);
        return true;
    });
}
BENCHMARK(BM_PreferenceSetTimeAtItsBound)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TreasurerTimeAtItsBound(benchmark::State& State)
{
    TBenchDataArea Area(false);
    QStringList Lines;
    for (int d = 1; d <= 5000; ++d)
        Lines << QStringLiteral("Buggy,\"Driver %1\",A,15.00,False,0.00,0.00,0.00,1,2").arg(d);
    SaveTreasurerData(Lines);
    TimeDataRead(State, TreasurerFileName(), TFileKind::Treasurer, [] { return ReadTreasurerData() != nullptr; });
}
BENCHMARK(BM_TreasurerTimeAtItsBound)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

TARVEX_BENCHMARK_MAIN()
