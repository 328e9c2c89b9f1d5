#pragma once
// What the benchmarks of meeting data share. TBenchDataArea is a data area in a temporary folder,
// with the global data made, the meeting layer's services in place, every question declined (its
// text on stderr) and, when asked for, the trace log open as at a meeting. TBigMeeting is a big
// club day stored in it.
#include "BenchMain.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "meeting/MeetingEntries.h"
#include "meeting/MeetingResultsServices.h"
#include "meeting/MeetingRoutines.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/DatabaseTables.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "model/WorkingTables.h"
#include "output/OutputServices.h"
#include "progression/RaceResultFile.h"
#include "results/ResultsServices.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/DriverDatabaseRecords.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

class TBenchDataArea {
public:
    explicit TBenchDataArea(bool Logging)
    {
        qputenv("HOME", Temp.path().toUtf8());
        qputenv("XDG_DATA_HOME", (Temp.path() + QStringLiteral("/.local/share")).toUtf8());
        CreateGlobalData();
        // Nobody answers here: every message goes to the console and every question is declined.
        SetDialogResponder([](const TDialogRequest& Request) {
            std::fprintf(stderr, "dialog: %s\n", qPrintable(Request.Text));
            return TDialogAnswer::Abort();
        });
        InstallMeetingRoutines();
        SetResultsServices(MeetingLayerResultsServices());
        SetOutputServices(MeetingLayerOutputServices());
        VersionDataArea = Temp.filePath(QStringLiteral("Race Data/2018.2"));
        SaveDirectory = VersionDataArea + QStringLiteral("/Meeting Results/Club Day");
        PreferenceFilesFolder = VersionDataArea + QStringLiteral("/Preference Files");
        DataBase = VersionDataArea + QStringLiteral("/Databases");
        FastTimes = VersionDataArea + QStringLiteral("/Fastest Times");
        DriverPointScore = VersionDataArea + QStringLiteral("/Driver Point Scores");
        MeetingReportsDirectory = VersionDataArea + QStringLiteral("/Reports");
        for (const QString& Folder : {SaveDirectory, PreferenceFilesFolder, DataBase, FastTimes, DriverPointScore, MeetingReportsDirectory})
            QDir().mkpath(Folder);
        if (Logging) {
            LogFolder = Temp.filePath(QStringLiteral("Log Files"));
            LoggingInitialise();
        }
    }
    ~TBenchDataArea()
    {
        LoggingClose(QStringLiteral("benchmark over"));
        FreeGlobalData();
    }
    TBenchDataArea(const TBenchDataArea&) = delete;
    TBenchDataArea& operator=(const TBenchDataArea&) = delete;

    QTemporaryDir Temp;
};

// A big club day: one class of Groups * CarsPerRace drivers in Rounds heat rounds of Groups races
// each (groups A to T, 240 stored race files), and its entries file.
class TBigMeeting {
public:
    static constexpr int Rounds = 12;
    static constexpr int Groups = 20;
    static constexpr int CarsPerRace = 10;

    TBigMeeting()
    {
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
                OverallRaces->RaceTime.SetValue(Entry, 5);
                StoreRace(uint16_t(Entry), g, Round);
            }
        OverallRaceNumber = uint16_t(Entry + 1);
        MeetingRaces = uint16_t(Entry);
        MeetingDataLoaded = true;
        EntriesSaved = SaveEntries(false);
    }

    bool EntriesSaved = false;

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
};

// A club's driver database of BigDatabaseDrivers drivers, each with a transponder in one class,
// written as database 1 of the data area; false when it was not written.
inline constexpr int BigDatabaseDrivers = 5000;
inline bool WriteBigDatabase()
{
    LivePreferences->SelectedDataBase = 1;
    DBNewDatabase();
    TResizeDatabaseDriver& Drivers = DriverDatabase->DriverData;
    TResizeDataBaseDriverSub& Subs = DriverDatabase->DriverSubRecords;
    for (int d = 1; d <= BigDatabaseDrivers; ++d) {
        if (d > 1)
            DbInsertRecord(d);
        Drivers.Name.SetValue(d, QStringLiteral("Driver %1").arg(d, 4, 10, QLatin1Char('0')));
        Drivers.Club.SetValue(d, QStringLiteral("Club %1").arg(d % 40));
        Drivers.Address1.SetValue(d, QStringLiteral("%1 High Street").arg(d));
        Drivers.Phone1.SetValue(d, QStringLiteral("0123 %1").arg(100000 + d));
        Drivers.EmailAddress.SetValue(d, QStringLiteral("driver%1@example.org").arg(d));
        Drivers.ID1.SetValue(d, d);
        if (d > 1)
            DbInsertSubRecord(d);
        Subs.ClassPtr.SetValue(DbSubRecordCount, 1);
        Subs.AMBrc.SetValue(DbSubRecordCount, 4000000 + d);
    }
    return SaveDatabase();
}

