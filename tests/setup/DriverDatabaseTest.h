#pragma once
// A driver database of one new driver in a temporary data area, and helpers that lay out drivers
// with their sub-records and read them back as short texts.

#include "model/DatabaseTables.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/DriverDatabaseRecords.h"
#include "setup/SetupTest.h"

#include <QList>
#include <QStringList>

class TDriverDatabaseTest : public TSetupTest {
protected:
    void SetUp() override
    {
        TSetupTest::SetUp();
        LivePreferences->SelectedDataBase = 1;
        DBNewDatabase();
    }

    // Drivers named Names, driver i with one sub-record per class in Classes[i - 1].
    void MakeDrivers(const QStringList& Names, const QList<QList<int>>& Classes = {})
    {
        InitialiseDatabase();
        DatabaseLoaded = true;
        for (int i = 1; i <= Names.size(); ++i) {
            DbInsertRecord(i);
            Drivers().Name.SetValue(i, Names[i - 1]);
            for (int Class : Classes.value(i - 1)) {
                DbInsertSubRecord(i);
                Subs().ClassPtr.SetValue(DbSubRecordCount, Class);
            }
        }
    }

    // The names of the drivers in order, joined by "|".
    QString NameOrder() const
    {
        QStringList Names;
        for (int d = 1; d <= DbDriverCount; ++d)
            Names << Drivers().Name.GetValue(d);
        return Names.join(QLatin1Char('|'));
    }

    // "driver:class" of every sub-record in use.
    QString SubRecordText() const
    {
        QStringList Items;
        for (int r = 1; Subs().DrsPtr.GetValue(r) != 0; ++r)
            Items << QStringLiteral("%1:%2").arg(Subs().DrsPtr.GetValue(r)).arg(Subs().ClassPtr.GetValue(r));
        return Items.join(QLatin1Char(' '));
    }

    // The tables exist only once the fixture has made the global data.
    static TResizeDatabaseDriver& Drivers() { return DriverDatabase->DriverData; }
    static TResizeDataBaseDriverSub& Subs() { return DriverDatabase->DriverSubRecords; }
    static TResizeRaceClass& Classes() { return DriverDatabase->RaceClass; }
};
