// A bump-up class run as a club runs it, in one session of the main window: each race saved as
// the race screen saves it, its results closed through the main window's message, the after-race
// tasks answered as an operator answers them; then the overall printout from its menu item.

#include "kit/tvCustomDialogForm.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "meeting/MeetingEntries.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "platform/WindowMessages.h"
#include "progression/RaceChooser.h"
#include "progression/RaceResultFile.h"
#include "progression/WhatRaceForm.h"
#include "race/RaceState.h"
#include "shell/MainForm.h"
#include "support/RecordingPrintJob.h"
#include "support/ScopedMeetingRoutines.h"
#include "support/TestSupport.h"

#include "MainWindowTest.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QString FirstClass = QStringLiteral("My First Class");

QString Driver(int Number) { return QStringLiteral("My Driver %1").arg(Number); }

// The drivers of Numbers, as one text.
std::string Drivers(std::initializer_list<int> Numbers)
{
    QStringList Names;
    for (int Number : Numbers)
        Names << Driver(Number);
    return Names.join(QStringLiteral(", ")).toStdString();
}

QStringList Ranked(std::initializer_list<int> Numbers)
{
    QStringList Names;
    for (int Number : Numbers)
        Names << Driver(Number);
    return Names;
}

class BumpUpMeetingTest : public TMainWindowTest {
protected:
    // The meeting layer as the boot puts it in place, the recording bodies back after the test.
    const TScopedMeetingRoutines MeetingRoutines;

    void SetUp() override
    {
        TMainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        SaveDirectory = Path(QStringLiteral("Meeting"));
        MeetingReportsDirectory = Path(QStringLiteral("Meeting/Reports"));
        ASSERT_TRUE(QDir().mkpath(MeetingReportsDirectory));
        TPreferences& P = *LivePreferences;
        P.MaximumCarsInRace = 8;
        P.SortMaximumCars = 6;
        P.SortMinimumCars = 2;
        P.SortDuringRound = true;
        P.MessagesOptionEntryChanging = QLatin1Char('A');
        P.PreviewSortBeforeSaving = false;
        P.AutoPrintQualList = false;
        P.AutoPrintGridsAfterSort = QLatin1Char('N');
        P.AutoPrintCombined = QLatin1Char('N');
        P.FrequencyResolution = QLatin1Char('N');
        SetUpMeeting();
    }
    void TearDown() override
    {
        RaceRunningState = RUNNING_NOTHING;
        TMainWindowTest::TearDown();
    }

    // My First Class in three heat groups of four, run as bump-up finals A, B and C that keep two
    // places each for drivers from the final below; My Second Class after it. One heat round,
    // then the finals from the lowest up. The entries file is written; the first race is next.
    static void SetUpMeeting()
    {
        for (int Row = 1; Row <= 4; ++Row) {
            const bool First = Row <= 3;
            RaceData->Name.SetValue(Row, First ? FirstClass : QStringLiteral("My Second Class"));
            RaceData->Group.SetValue(Row, First ? QChar(u'A' + Row - 1) : QChar(u' '));
            RaceData->Method.SetValue(Row, QChar(First ? RACE_METHOD_BUMP_UPS : RACE_METHOD_FINALS));
            RaceData->NumberHeats.SetValue(Row, 1);
            RaceData->NumberFinals.SetValue(Row, 1);
            RaceData->HeatSort.SetValue(Row, true);
            for (int Column = 1; Column <= 3; ++Column)
                RaceData->InEachGroupAfterSorting.SetValue(Row, Column, First ? 2 : 0);
            for (int Slot = 1; Slot <= (First ? 4 : 2); ++Slot)
                RaceEntries->Name.SetValue(Row, Slot, Driver(First ? (Row - 1) * 4 + Slot : 40 + Slot));
        }
        const int Final = NumberOfHeatRounds + 1;
        const std::pair<int, int> Order[] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {3, Final}, {2, Final}, {1, Final}, {4, Final}};
        for (int n = 1; n <= 8; ++n) {
            const auto [Row, Round] = Order[n - 1];
            OverallRaces->RacePointer.SetValue(n, int32_t(Row));
            OverallRaces->RoundNo.SetValue(n, int32_t(Round));
            OverallRaces->RaceTime.SetValue(n, 5);
        }
        // Saved, and waiting for its first race.
        MeetingDataLoaded = true;
        OverallRaceNumber = 1;
        MeetingRaces = 0;
        MeetingStartSeconds = -1;
        RaceRunningState = RUNNING_NOTHING;
        ASSERT_TRUE(SaveEntries(false));
    }

    // Runs the next race as the race screen saves it, each car in its entry's slot, the drivers
    // finishing in the order of Ranking (the first the winner, Laps laps, each place one lap
    // fewer; those not named after them), then closes its results through the main window.
    void RunNextRace(const QStringList& Ranking, int Laps)
    {
        const int Overall = OverallRaceNumber;
        const int Row = OverallRaces->RacePointer.GetValue(Overall);
        const QStringList Cars = EnteredNames(Row);
        QStringList Order = Ranking;
        for (const QString& Name : Cars)
            if (!Order.contains(Name))
                Order << Name;
        RaceStartTime = DateTimeToTimeStamp(QDateTime(QDate(2026, 5, 2), QTime(9, 0).addSecs(600 * Overall)));
        CurrentRaceTime = 300000;
        TResizeRunRace& Race = *CurrentRunRace;
        Race.Clear();
        Race.FinalsStart = 1;
        TResizeRunRaceDriver& Results = *Race.Drivers[0];
        for (int Car = 1; Car <= LivePreferences->MaximumCarsInRace; ++Car) {
            const QString Name = RaceEntries->Name.GetValue(Row, Car).trimmed();
            if (Name.isEmpty())
                continue;
            Results.Name.SetValue(Car, Name);
            const int Done = Laps - int(Order.indexOf(Name));
            const int Lap = 300000 / Done;
            for (int l = 1; l <= Done; ++l)
                Results.RaceTimes.SetValue(Car, l, int32_t(Lap * l));
            Results.RaceTimes.SetValue(Car, Done + 1, -1000);
            Results.LapsDone.SetValue(Car, Done);
            Results.FinalTime.SetValue(Car, int32_t(Lap * Done));
        }
        QString FileName;
        ASSERT_TRUE(SaveRaceResults(nullptr, QChar(SAVE_AFTER_RACE), FileName));
        if (MeetingStartSeconds < 0)
            MeetingStartSeconds = 9 * 3600;
        RaceRunningState = RUNNING_RESULTS_CLOSED;
        ASSERT_TRUE(PostToMainWindow(WM_RACE_RESULTS_CLOSED, 0, 0));
        QCoreApplication::sendPostedEvents(MainForm.data());
        ASSERT_EQ(OverallRaceNumber, Overall + 1);
    }

    // The drivers entered in Row, slot by slot.
    static QStringList EnteredNames(int Row)
    {
        QStringList Names;
        for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot)
            if (const QString Name = RaceEntries->Name.GetValue(Row, Slot).trimmed(); !Name.isEmpty())
                Names << Name;
        return Names;
    }
    static std::string Entered(int Row) { return EnteredNames(Row).join(QStringLiteral(", ")).toStdString(); }

    struct TLine {
        int Position = 0;
        QString Name;
        int Laps = 0;
        QString Race;
    };
    // The driver lines of the overall printout's spreadsheet file, in the order printed.
    static std::vector<TLine> PrintedLines()
    {
        const QStringList Files = QDir(MeetingReportsDirectory).entryList({QStringLiteral("*.csv")}, QDir::Files);
        EXPECT_EQ(Files.size(), 1) << Files.join(u' ').toStdString();
        std::vector<TLine> Lines;
        if (Files.isEmpty())
            return Lines;
        // ,position,,name,,ID,,"laps/ ",,race
        static const QRegularExpression Line(QStringLiteral(R"re(^,(\d+),,"?([^,"]+)"?,,\d+,,"?(\d+)[^,]*,,"([^"]*)")re"));
        for (const QString& Text : ReadCrLfLines(QDir(MeetingReportsDirectory).filePath(Files.first())))
            if (const QRegularExpressionMatch M = Line.match(Text); M.hasMatch())
                Lines.push_back({M.captured(1).toInt(), M.captured(2), M.captured(3).toInt(), M.captured(4)});
        return Lines;
    }
};

// The heats put the best four into the A final (heat group C's drivers), the next four into B and
// the slowest into C. The C final's best two go up into B as its results close, in the same
// session as the sort; B's best two into A; the overall printout lists A's drivers first with
// their A results, then B's and C's that went no higher, each once with his highest final.
TEST_F(BumpUpMeetingTest, PromotionsAfterTheSortInOneSessionAndTheOverallInTheOrderOfTheFinals)
{
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    // The heats: the higher his number, the more laps a driver does.
    RunNextRace(Ranked({4, 3, 2, 1}), 9);
    RunNextRace(Ranked({8, 7, 6, 5}), 13);
    RunNextRace(Ranked({12, 11, 10, 9}), 17);
    ASSERT_EQ(Dialogs.Texts().filter(QStringLiteral("a sort of drivers is scheduled for My First Class")).size(), 1)
        << Dialogs.Texts().join(u'|').toStdString();
    EXPECT_EQ(Entered(1), Drivers({12, 11, 10, 9}));
    EXPECT_EQ(Entered(2), Drivers({8, 7, 6, 5}));
    EXPECT_EQ(Entered(3), Drivers({4, 3, 2, 1}));
    RunNextRace(Ranked({41, 42}), 10);  // My Second Class

    // The C final: 4 and 2 go up into the last two places B keeps.
    RunNextRace(Ranked({4, 2, 3, 1}), 20);
    EXPECT_EQ(Entered(2), Drivers({8, 7, 6, 5, 4, 2}));
    EXPECT_EQ(RaceEntries->Name.GetValue(2, 5).toStdString(), Driver(4).toStdString());
    EXPECT_EQ(RaceEntries->Promoted.GetValue(2, 6), 1);
    EXPECT_EQ(Entered(3), Drivers({4, 3, 2, 1}));

    // The B final: 2 and 7 go up into A.
    RunNextRace(Ranked({2, 7, 5, 4, 6, 8}), 25);
    EXPECT_EQ(Entered(1), Drivers({12, 11, 10, 9, 2, 7}));
    EXPECT_EQ(RaceEntries->Promoted.GetValue(1, 5), 1);

    // The A final, then the overall.
    RunNextRace(Ranked({10, 2, 9, 12, 7, 11}), 30);
    EXPECT_EQ(Dialogs.Texts().filter(QStringLiteral("to the next higher final is scheduled - promote?")).size(), 2);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(u'|').toStdString();
    for (const TDialogRequest& Request : Dialogs.Requests())
        EXPECT_NE(Request.Kind, TDialogKind::Error) << Request.Text.toStdString();

    TScopedRealPrintSystem Real;
    LivePreferences->PrinterDestinationAll = QStringLiteral("C");
    bool Chosen = false;
    RunOnModalDialog([&Chosen](TCustomDialogForm* Dialog) {
        auto* Chooser = qobject_cast<TWhatRaceForm*>(Dialog);
        ASSERT_NE(Chooser, nullptr);
        const QList<QListWidgetItem*> Items = Chooser->RaceListBox->findItems(FirstClass, Qt::MatchContains);
        ASSERT_FALSE(Items.isEmpty());
        Chooser->RaceListBox->setCurrentItem(Items.first());
        Chosen = true;
        Dialog->OKButton->click();
    });
    MainForm->Item(QStringLiteral("MenuPrintBumpUpsOverall"))->trigger();
    ASSERT_TRUE(Chosen);
    const std::vector<TLine> Lines = PrintedLines();
    struct TExpected {
        int Number;
        QChar Final;
        int Laps;
    };
    // Each final's winner did its laps, each place one fewer.
    const TExpected Expected[] = {{10, u'A', 30}, {2, u'A', 29}, {9, u'A', 28}, {12, u'A', 27}, {7, u'A', 26}, {11, u'A', 25},
                                  {5, u'B', 23},  {4, u'B', 22}, {6, u'B', 21}, {8, u'B', 20},  {3, u'C', 18}, {1, u'C', 17}};
    ASSERT_EQ(Lines.size(), std::size(Expected));
    for (size_t i = 0; i < Lines.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(Lines[i].Position, int(i) + 1);
        EXPECT_EQ(Lines[i].Name.toStdString(), Driver(Expected[i].Number).toStdString());
        EXPECT_EQ(Lines[i].Race.toStdString(), (FirstClass + u' ' + Expected[i].Final).toStdString());
        EXPECT_EQ(Lines[i].Laps, Expected[i].Laps);
    }

    // What the entries file holds: the promoted drivers in the finals they went up to.
    ASSERT_TRUE(LoadEntries(false));
    EXPECT_EQ(Entered(1), Drivers({12, 11, 10, 9, 2, 7}));
    EXPECT_EQ(Entered(2), Drivers({8, 7, 6, 5, 4, 2}));
    EXPECT_EQ(RaceEntries->Promoted.GetValue(1, 6), 1);
}

}  // namespace
