// A big club day: one class of 200 drivers in 12 heat rounds of 20 races each (groups A to T,
// 10 cars a race, 240 stored race files). The qualifying order over all of them is worked out
// from the files after every round, and its printout goes out as a PDF, so both must stay quick.
#include "kit/tvDialogs.h"
#include "kit/tvUtilities.h"
#include "meeting/MeetingResultsServices.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/MeetingStateHelpers.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "model/WorkingTables.h"
#include "output/OutputServices.h"
#include "progression/CombinedResultsPrint.h"
#include "progression/RaceResultFile.h"
#include "results/CombinedResults.h"
#include "results/ResultsServices.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int Rounds = 12;
constexpr int Groups = 20;
constexpr int CarsPerRace = 10;

// The meeting, written once for every benchmark of the program.
class TBigMeeting {
public:
    TBigMeeting()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int Argc = 1;
        static char Name[] = "CombinedResults_bench";
        static char* Argv[] = {Name, nullptr};
        App = std::make_unique<QApplication>(Argc, Argv);
        qputenv("HOME", Temp.path().toUtf8());
        qputenv("XDG_DATA_HOME", (Temp.path() + "/.local/share").toUtf8());
        CreateGlobalData();
        // Nobody answers here: every message goes to the console and every question is declined.
        SetDialogResponder([](const TDialogRequest& Request) {
            fprintf(stderr, "dialog: %s\n", qPrintable(Request.Text));
            return TDialogAnswer::Abort();
        });
        SetResultsServices(MeetingLayerResultsServices());
        SetOutputServices(MeetingLayerOutputServices());
        SaveDirectory = Temp.filePath(QStringLiteral("meeting"));
        MeetingReportsDirectory = Temp.filePath(QStringLiteral("Reports"));
        QDir().mkpath(SaveDirectory);
        QDir().mkpath(MeetingReportsDirectory);
        TPreferences& P = *LivePreferences;
        P.MaximumCarsInRace = CarsPerRace;
        // By distance: the made-up times leave no ties to report.
        P.CombineMethodHeats = QLatin1Char('D');
        P.PrinterDestinationAll = QStringLiteral("Q");
        for (int Place = 1; Place <= CarsPerRace; ++Place)
            P.PointsHeats.SetValue(Place, CarsPerRace + 1 - Place);
        for (int g = 0; g < Groups; ++g) {
            const int Row = g + 1;
            RaceData->Name.SetValue(Row, QStringLiteral("Buggy"));
            RaceData->Group.SetValue(Row, QChar(u'A' + g));
            RaceData->NumberHeats.SetValue(Row, Rounds);
            for (int Slot = 1; Slot <= CarsPerRace; ++Slot)
                RaceEntries->Name.SetValue(Row, Slot, DriverName(g * CarsPerRace + Slot));
        }
        int Entry = 0;
        for (int Round = 1; Round <= Rounds; ++Round)
            for (int g = 0; g < Groups; ++g) {
                ++Entry;
                OverallRaces->RacePointer.SetValue(Entry, g + 1);
                OverallRaces->RoundNo.SetValue(Entry, Round);
                StoreRace(uint16_t(Entry), g, Round);
            }
        OverallRaceNumber = uint16_t(Entry + 1);
        MeetingRaces = uint16_t(Entry);
    }
    ~TBigMeeting() { FreeGlobalData(); }

private:
    static QString DriverName(int n) { return QStringLiteral("Driver %1").arg(n, 3, 10, QLatin1Char('0')); }

    // The race of group g in Round: each driver's laps and time vary with the round.
    static void StoreRace(uint16_t Number, int g, int Round)
    {
        TResizeRunRace Race;
        Race.Name = QStringLiteral("Buggy");
        Race.Group = QChar(u'A' + g);
        Race.RndNo = uint8_t(Round);
        Race.TotRnds = uint8_t(Rounds);
        Race.Rtime = 5;
        Race.Time = QStringLiteral("14:05 03/06/2018");
        Race.FinalsStart = 1;
        Race.StMth = QChar(START_HEADS_UP);
        TResizeRunRaceDriver& Cars = *Race.Drivers[0];
        for (int Car = 1; Car <= CarsPerRace; ++Car) {
            const int Driver = g * CarsPerRace + Car;
            Cars.Name.SetValue(Car, DriverName(Driver));
            const int Laps = 12 + (Driver * 7 + Round * 3) % 5;
            const int Total = 300000 + (Driver * 7919 + Round * 104729) % 20000;
            for (int Lap = 1; Lap <= Laps; ++Lap)
                Cars.RaceTimes.SetValue(Car, Lap, Lap == Laps ? Total : Total / Laps * Lap);
            Cars.RaceTimes.SetValue(Car, Laps + 1, TIMES_END_MARK);
        }
        AdjustResultFile = RaceResultFileName(SaveDirectory, Number);
        QString FileName;
        SaveRaceResults(&Race, QChar(SAVE_RESAVE_ADJUST), FileName);
    }

    QTemporaryDir Temp;
    std::unique_ptr<QApplication> App;
};

TBigMeeting& Meeting()
{
    static TBigMeeting Made;
    return Made;
}

void BM_GetCombinedResultHeats(benchmark::State& State)
{
    Meeting();
    for (auto _ : State) {
        TResizeTempDriver List;
        TResizeMatchDriverInfo Match;
        const bool Made = GetCombinedResult(uint16_t(NumberOfHeatRounds + 1), QLatin1Char('H'), 1, true, Match, List, 0, true, 0, false);
        benchmark::DoNotOptimize(Made);
        if (!Made || Match.Drivers != Groups * CarsPerRace)
            State.SkipWithError("the combined result was not made");
    }
}
BENCHMARK(BM_GetCombinedResultHeats)->Unit(benchmark::kMillisecond);

void BM_PrintCombinedResultPdf(benchmark::State& State)
{
    Meeting();
    for (auto _ : State)
        PrintCombinedResult(QLatin1Char('H'), 1, QLatin1Char('H'), false, nullptr, QLatin1Char('N'));
    if (QDir(MeetingReportsDirectory).entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty())
        State.SkipWithError("no PDF was written");
}
BENCHMARK(BM_PrintCombinedResultPdf)->Unit(benchmark::kMillisecond);

}  // namespace
