#pragma once
// A test with the program-wide meeting state made before it and freed after it, in its own
// temporary data area. Notices the meeting routines give are recorded instead of shown.

#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "model/GlobalData.h"
#include "model/MeetingStateHelpers.h"
#include "support/TestSupport.h"

#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

class TMeetingStateTest : public TTempAreaTest {
protected:
    void SetUp() override
    {
        TTempAreaTest::SetUp();
        CreateGlobalData();
        FOldCase = GetCaseConversion();
        SetCaseConversion(QLatin1Char('L'));
        // After CreateGlobalData, which sets the program's own routine.
        FNoticeRecorder.emplace(MeetingNoticeRoutine,
                                [this](int Number, const QString& Text) { Notices.emplace_back(Number, Text); });
    }

    void TearDown() override
    {
        FNoticeRecorder.reset();
        SetCaseConversion(FOldCase);
        FreeGlobalData();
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
    std::optional<TScopedSeam<TMeetingNoticeRoutine>> FNoticeRecorder;
};
