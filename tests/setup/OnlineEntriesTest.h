#pragma once
// Records as the online entry system writes them, and a meeting with a driver database in a
// temporary data area to import them into.

#include "kit/tvCodePage.h"
#include "kit/tvVersion.h"
#include "setup/DriverDatabaseTest.h"
#include "setup/OnlineEntries.h"
#include "support/TestSupport.h"

#include <QStringList>

// A meeting record: Optional holds the items written after ClubTrans by newer writers.
inline QString MeetingRecord(const QString& Code, bool Closed, const QStringList& Optional = {}, const QString& Version = "4.1.18")
{
    QStringList Items{Code, "Touring", "Buggy", "##_##", "1/2/2026", "10:00", "\"Club Day\"", "True", "0", "Member",
                      Closed ? "True" : "False", "12", "03", "2026", "Notes", "\"Tyres\"", "##_##", "2", "0", "##_##",
                      "-1", "20", "##_##", "7"};
    Items += Optional;
    Items << Version;
    return Items.join(QLatin1Char(','));
}

inline const QStringList NewerItems{"1", "2", "##_##", "3", "##_##", "False", "Anna", "4", "5", "##_##", "pay@club",
                             "2.50", "3.75", "##_##", "10", "11", "12.5", "2", "20", "21", "22", "30", "31",
                             "32", "True", "-1", "NZD"};

// A driver entry record of the version; Misc are the miscellaneous values.
inline QString DriverRecord(const QString& Class, const QString& Driver, const QString& Version, const QStringList& Misc = {},
                     const QString& Fee = "25.00", int Transponder = 1234, const QString& Details = "\"Red car\"",
                     const QString& Frequency = "\"2.4Ghz Open\"")
{
    QStringList Items{Class, Driver, Details, "RCC", "3", QString::number(Transponder), "2", Frequency, "27.095", "",
                      "a@b.c", "555", "17", "x"};
    Items += Misc;
    Items << "##_##";
    if (CompareVersions(Version, ">=", "4.1.1"))
        Items << Fee;
    Items << "1";
    if (CompareVersions(Version, ">=", "4.1.18"))
        Items << "-1";
    Items << "88" << "1/2/2026" << "09:30" << Version;
    return Items.join(QLatin1Char(','));
}


// A meeting loaded, the database in use, eight cars a race; the entries file in the test area.
class OnlineImportTest : public TDriverDatabaseTest {
protected:
    void SetUp() override
    {
        TDriverDatabaseTest::SetUp();
        MakeDrivers({});
        LivePreferences->OptionsDatabase = true;
        LivePreferences->MaximumCarsInRace = 8;
        LivePreferences->DatabaseUpdateOnlineDBOnly = false;
        MeetingDataLoaded = true;
        OnlineMeetings.Clear();
        SelectedOnlineMeeting = 0;
        ImportFileName = Path("DriverData-CLUB.dat");
    }
    void TearDown() override
    {
        if (SetupMeetingsForm)
            delete SetupMeetingsForm.data();
        ImportFileName.clear();
        OnlineMeetings.Clear();
        TDriverDatabaseTest::TearDown();
    }

    void WriteEntries(const QStringList& Lines) { WriteFileBytes(ImportFileName, TextToAnsi(Lines.join("\r\n") + "\r\n")); }
    static QStringList Touring(int From, int To)
    {
        QStringList Lines;
        for (int n = From; n <= To; ++n)
            Lines << DriverRecord("Touring", QStringLiteral("\"Driver %1\"").arg(n), "4.1.18");
        return Lines;
    }
    static int DriversIn(int Row)
    {
        int Count = 0;
        for (int s = 1; s <= 20; ++s)
            Count += RaceEntries->Name.GetValue(Row, s).isEmpty() ? 0 : 1;
        return Count;
    }
    void Import(bool ReImport, TOnlineImportChoices Choices = {})
    {
        ImportEntries(ReImport, Choices, [this](const QString& Line) { Progress << Line; });
    }
    QStringList Progress;
};

