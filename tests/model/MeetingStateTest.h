#pragma once
// A test with the program-wide meeting state made before it and freed after it, in its own
// temporary data area, where every folder setting points (a test sets its own where it needs
// another). Notices the meeting routines give are recorded instead of shown.

#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "meeting/MeetingEntries.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "setup/TurnDialFrequency.h"
#include "support/TestSupport.h"

#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

class TMeetingStateTest : public TTempAreaTest {
protected:
    // A small meeting: race rows "Buggy" (three drivers) and "Truggy" (one), each one race of
    // 5 minutes in round 1; the next race is the first.
    static void SetUpSmallMeeting()
    {
        RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
        RaceData->Name.SetValue(2, QStringLiteral("Truggy"));
        const QStringList Names = {QStringLiteral("Alice Brown"), QStringLiteral("Carl Dunn"), QStringLiteral("Eve Ford")};
        for (int Slot = 1; Slot <= Names.size(); ++Slot)
            RaceEntries->Name.SetValue(1, Slot, Names[Slot - 1]);
        RaceEntries->Name.SetValue(2, 1, QStringLiteral("Gus Hall"));
        for (int n = 1; n <= 2; ++n) {
            OverallRaces->RacePointer.SetValue(n, int32_t(n));
            OverallRaces->RoundNo.SetValue(n, int32_t(1));
            OverallRaces->RaceTime.SetValue(n, int32_t(5));
        }
        OverallRaceNumber = 1;
        MeetingDataLoaded = true;
    }

    void SetUp() override
    {
        TTempAreaTest::SetUp();
        CreateGlobalData();
        FFolders.emplace(Path(QStringLiteral("folders")));
        // A new meeting, as the program starts one: nothing of another test's load (a damaged
        // entries file that refuses saving) carries over.
        ResetMeetingLoadState();
        FOldCase = GetCaseConversion();
        SetCaseConversion(QLatin1Char('L'));
        // Opening the meeting setup screen sets the frequency display mode from the settings.
        FOldFrequencyDisplayMode = FrequencyDisplayMode;
        // After CreateGlobalData, which sets the program's own routine.
        FNoticeRecorder.emplace(MeetingNoticeRoutine,
                                [this](int Number, const QString& Text) { Notices.emplace_back(Number, Text); });
    }

    void TearDown() override
    {
        FNoticeRecorder.reset();
        SetCaseConversion(FOldCase);
        FrequencyDisplayMode = FOldFrequencyDisplayMode;
        ResetMeetingLoadState();
        FreeGlobalData();
        FFolders.reset();
        TTempAreaTest::TearDown();
    }

    // The message numbers of the notices given so far.
    std::vector<int> NoticeNumbers() const
    {
        std::vector<int> Numbers;
        for (const auto& Notice : Notices)
            Numbers.push_back(Notice.first);
        return Numbers;
    }

    std::vector<std::pair<int, QString>> Notices;
    // Dialogs the routines show directly are answered here.
    TScriptedDialogs Dialogs;

private:
    QChar FOldCase;
    uint8_t FOldFrequencyDisplayMode = 0;
    std::optional<TScopedDataFolders> FFolders;
    std::optional<TScopedSeam<TMeetingNoticeRoutine>> FNoticeRecorder;
};
