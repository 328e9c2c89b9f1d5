#pragma once
// The meeting setup tests of sorting drivers into heats and of practice rows: classes laid out
// as race rows with drivers, and the meeting layer's services with the questions nobody has
// built a window for yet (the one-value request, the practice chooser and its loader, the race
// chooser) answered from the test.

#include "kit/tvVariableBinding.h"
#include "meeting/MeetingRoutines.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "setup/MeetingSetupServices.h"
#include "setup/MeetingsScreen.h"

#include "SetupTest.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

// The meeting layer's services, with the answers of a test.
class THeatsServices : public TMeetingSetupServices {
public:
    TMeetingSetupServices& Base = *MeetingLayerSetupServices();

    // The answers of RequestData in turn (no answer left: cancelled), and what it was asked with
    // the value it was offered.
    QList<int> RequestAnswers;
    QStringList RequestPrompts;
    QList<int> RequestOffered;
    // The practice chooser's files; the sessions LoadPracticeSession reads, by file name.
    QStringList PracticeFiles;
    std::function<void(TResizeRunRace&, const QString&)> PracticeLoader;
    QStringList LoadedPaths;
    // The race chooser's rows (0 ends them; {0} is cancelled) and its races choice.
    QList<int> ChosenRows{0};
    int ChosenRaces = 1;
    int OfferedRaces = 0;
    QStringList ChooserOptions;  // of each race chooser asked, in order

    void GetDrivers(uint16_t Row, uint16_t Mode, bool ExcludeSuperPole, bool IncludePromoted, TResizeTempDriver& List,
                    TResizeMatchDriverInfo& Match) override
    {
        Base.GetDrivers(Row, Mode, ExcludeSuperPole, IncludePromoted, List, Match);
    }
    void PutBackDrivers(QChar Mode, int Round, bool KeepFlags, int SeedingMode, TResizeTempDriver& List,
                        TResizeMatchDriverInfo& Match, const TResizeInteger& Counts) override
    {
        Base.PutBackDrivers(Mode, Round, KeepFlags, SeedingMode, List, Match, Counts);
    }
    void DeleteEmptyMatchedRaces(const TResizeMatchDriverInfo& Match) override { Base.DeleteEmptyMatchedRaces(Match); }
    uint16_t MaximumCarsInRace(int Row) override { return Base.MaximumCarsInRace(Row); }
    QChar GetNextGroup(uint16_t Row) override { return Base.GetNextGroup(Row); }
    void SetupGroupsForRace(uint16_t Row, bool Refresh) override { Base.SetupGroupsForRace(Row, Refresh); }
    bool CheckCommandRequirement(QChar Letter, int Number) override { return Base.CheckCommandRequirement(Letter, Number); }
    void MoveDrs(int Position, uint16_t RaceRow, uint16_t Slot, QChar Letter, TResizeTempDriver* List) override
    {
        Base.MoveDrs(Position, RaceRow, Slot, Letter, List);
    }

    bool RequestData(const QString& Prompt, const QString&, QChar, const TtvBinding& Value) override
    {
        RequestPrompts << Prompt;
        int32_t* Variable = Value.Target<int32_t>();
        RequestOffered << (Variable != nullptr ? *Variable : -1);
        if (RequestAnswers.isEmpty() || Variable == nullptr)
            return false;
        *Variable = RequestAnswers.takeFirst();
        return true;
    }
    QStringList WhatPracticeSession(const QString&, uint8_t& Choice) override
    {
        Choice = 0;
        return PracticeFiles;
    }
    bool LoadPracticeSession(TResizeRunRace& Race, const QString& Path, bool, uint8_t) override
    {
        LoadedPaths << Path;
        if (PracticeLoader)
            PracticeLoader(Race, Path.section(QLatin1Char('/'), -1));
        return true;
    }
    QList<int> GetRaceNumber(const QString& Options, int& Races) override
    {
        ChooserOptions << Options;
        OfferedRaces = Races;
        Races = ChosenRaces;
        return ChosenRows;
    }
};

class THeatsTest : public TSetupTest {
protected:
    void SetUp() override
    {
        TSetupTest::SetUp();
        LivePreferences->CreateGroupsDescending = false;
        LivePreferences->SwapGroups123ToABC = false;
        LivePreferences->MaximumCarsInRace = 8;
        ScreenRaceNumber = 1;
        OverallRaceNumber = 0;
        Installed.emplace(MeetingSetupServices, &Services);
    }

    // Flags on car slots 1 to Count only.
    static void CarFlags(int Count)
    {
        for (int Slot = 1; Slot <= 100; ++Slot)
            LivePreferences->CarFlag.SetValue(Slot, Slot <= Count ? QStringLiteral("F%1").arg(Slot) : QString());
    }

    // Race row Row of class Name, group Group, holding Drivers ("name" or "name:skill").
    static void Group(int Row, const QString& Name, QChar Group, const QStringList& Drivers)
    {
        RaceRow(Row, Name, Group, 1, 0);
        for (int Slot = 1; Slot <= Drivers.size(); ++Slot) {
            RaceEntries->Name.SetValue(Row, Slot, Drivers[Slot - 1].section(QLatin1Char(':'), 0, 0));
            RaceEntries->Skill.SetValue(Row, Slot, Drivers[Slot - 1].section(QLatin1Char(':'), 1, 1).toInt());
        }
    }

    // The drivers of race row Row, slots 1 to MaximumCarsInRace, blanks left out.
    static QStringList DriversOf(int Row)
    {
        QStringList Names;
        for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot) {
            if (!RaceEntries->Name.GetValue(Row, Slot).isEmpty())
                Names << RaceEntries->Name.GetValue(Row, Slot);
        }
        return Names;
    }

    // "name group" of every race row.
    static QStringList RowsText()
    {
        QStringList Texts;
        for (int Row = 1; !RaceData->Name.GetValue(Row).isEmpty(); ++Row)
            Texts << (RaceData->Name.GetValue(Row) + QLatin1Char(' ') + RaceData->Group.GetValue(Row)).trimmed();
        return Texts;
    }

    THeatsServices Services;
    std::optional<TScopedSeam<TMeetingSetupServices*>> Installed;
};
