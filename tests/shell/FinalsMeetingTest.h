#pragma once
// A meeting run as a club runs it, in one session of the main window: each race saved as the race
// screen saves it, its results closed through the main window's message, the after-race tasks
// answered as an operator answers them. The drivers are "My Driver 1", "My Driver 2" ...

#include "kit/tvComboBox.h"
#include "kit/tvCommaText.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "meeting/MeetingEntries.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "platform/WindowMessages.h"
#include "progression/RaceResultFile.h"
#include "records/DriverPointScoresCommands.h"
#include "records/DriverPointScoresForm.h"
#include "results/RenumberList.h"
#include "race/RaceState.h"
#include "shell/MainForm.h"
#include "support/ScopedMeetingRoutines.h"
#include "support/TestSupport.h"

#include "MainWindowTest.h"

#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <initializer_list>
#include <map>

class TFinalsMeetingTest : public TMainWindowTest {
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
    }
    void TearDown() override
    {
        RaceRunningState = RUNNING_NOTHING;
        TMainWindowTest::TearDown();
    }

    static QString Driver(int Number) { return QStringLiteral("My Driver %1").arg(Number); }
    static std::string DriverText(int Number) { return Driver(Number).toStdString(); }
    // The drivers of Numbers, as one text.
    static std::string Drivers(std::initializer_list<int> Numbers) { return Ranked(Numbers).join(QStringLiteral(", ")).toStdString(); }
    static QStringList Ranked(std::initializer_list<int> Numbers)
    {
        QStringList Names;
        for (int Number : Numbers)
            Names << Driver(Number);
        return Names;
    }

    // The running order Order (race row and round of each race), saved, waiting for its first race.
    static void SaveWaitingForTheFirstRace(const std::vector<std::pair<int, int>>& Order)
    {
        for (int n = 1; n <= int(Order.size()); ++n) {
            const auto [Row, Round] = Order[size_t(n) - 1];
            OverallRaces->RacePointer.SetValue(n, int32_t(Row));
            OverallRaces->RoundNo.SetValue(n, int32_t(Round));
            OverallRaces->RaceTime.SetValue(n, 5);
        }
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
            if (Done <= 0) {
                // No lap: the car is saved as the race screen saves a car that never crossed.
                Results.RaceTimes.SetValue(Car, 1, -1000);
                continue;
            }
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

    // Point score #1 made on the Driver Point Scores window as the operator makes it: the window
    // opened from its menu item, New, the awarding method Method picked in its box with the
    // keyboard, then Update, answered Yes. Dialogs answers the questions on the way.
    void UpdateNewPointScore(const QString& Method, TScriptedDialogs& Dialogs)
    {
        Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("using race and entry data in folder:"));
        LivePreferences->OptionsDriverPScore = true;
        MainForm->OnAccessChange(MainForm);
        // Shown as the boot leaves it once it is ready.
        MainForm->setEnabled(true);
        MainForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm));
        QMenuBar* Bar = MainForm->menuBar();
        const QRect Command = Bar->actionGeometry(MainForm->Item(QStringLiteral("DriverPointScoresMenu")));
        ASSERT_TRUE(Command.isValid());
        QTest::mouseClick(Bar, Qt::LeftButton, Qt::NoModifier, Command.center());
        ASSERT_TRUE(DriverPointScoresForm);
        QApplication::setActiveWindow(DriverPointScoresForm);
        QTest::mouseClick(DriverPointScoresForm->Command(QStringLiteral("New")), Qt::LeftButton);
        ASSERT_EQ(CurrentDpsNumber, 1);
        auto* Box = DriverPointScoresForm->findChild<TtvComboBox*>(QStringLiteral("PointsMethodComboBox"));
        ASSERT_NE(Box, nullptr);
        Box->setFocus();
        QTest::keyClick(Box, Qt::Key_Home);
        for (int i = 0; i < Box->count() && Box->currentText() != Method; ++i)
            QTest::keyClick(Box, Qt::Key_Down);
        ASSERT_EQ(Box->currentText(), Method);
        QTest::keyClick(Box, Qt::Key_Tab);
        QTest::mouseClick(DriverPointScoresForm->Command(QStringLiteral("Update")), Qt::LeftButton);
        DriverPointScoresForm->close();
        QApplication::processEvents();
    }

    // What point score #1's file gives each driver of Class: his total, by name.
    static std::map<std::string, int> PointScoreTotals(const QString& Class)
    {
        std::map<std::string, int> Totals;
        const QStringList Lines = ReadCrLfLines(RenumberFileName(QLatin1Char('D'), 1));
        const qsizetype Start = Lines.indexOf(Class);
        EXPECT_GE(Start, 0) << Lines.join(u'\n').toStdString();
        for (qsizetype i = Start + 1; Start >= 0 && i < Lines.size() && Lines[i] != QStringLiteral("##_##"); ++i) {
            const QStringList Items = CommaTextSplit(Lines[i]);
            EXPECT_GE(Items.size(), 4) << Lines[i].toStdString();
            if (Items.size() >= 4) {
                EXPECT_TRUE(Totals.emplace(Items[1].toStdString(), Items.last().toInt()).second) << "twice: " << Lines[i].toStdString();
            }
        }
        return Totals;
    }
};
