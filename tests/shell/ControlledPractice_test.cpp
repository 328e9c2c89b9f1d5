// A controlled practice as the operator sets one up and runs it: the test meeting, a practice of
// its first two groups made with "New Practice" on the meeting setup screen, started from the
// tool bar or by the countdown, laps keyed in on the race screen, its session file written while
// it runs and as it closes, its printout, and its class sorted into heats by its results after it.

#include "kit/tvClock.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvEdit.h"
#include "kit/tvStringGrid.h"
#include "kit/tvUtilities.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "progression/RaceResultFile.h"
#include "race/Countdown.h"
#include "race/RaceSession.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"
#include "setup/MeetingsScreen.h"
#include "support/RecordingPrintJob.h"

#include "MainWindowTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

enum class TPracticeStart { ToolBar, Countdown };

class ControlledPracticeTest : public TMeetingMainWindowTest, public ::testing::WithParamInterface<TPracticeStart> {
protected:
    void SetUp() override
    {
        TMeetingMainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        Dialogs->SetDefaultAnswer(TDialogAnswer::Yes());
        // The practice is printed to a text file and its classes sorted by it; the laps are keyed.
        TPreferences& P = *LivePreferences;
        P.RaceInputMethod = QLatin1Char('K');
        P.AutoPracticePrintSession = true;
        P.AutoPracticeAllLaps = true;
        P.AutoPracticeSort = true;
        P.PrinterDestinationAll = QStringLiteral("D");
        P.SavePracticeSessionsEvery = 2;
        P.PracticeSortLapsNo = 2;
        P.PracticeBestLapsConsecutive = true;
        // Every dialog that waits (the order the sort made) is read and closed with its OK.
        Modal.emplace(ModalWindowResponder, [this](QWidget& Window) {
            auto* Dialog = qobject_cast<TCustomDialogForm*>(&Window);
            ASSERT_NE(Dialog, nullptr) << Window.windowTitle().toStdString();
            Waited << Dialog->windowTitle();
            if (auto* Order = Dialog->findChild<QTableWidget*>(QStringLiteral("PracticeOrderGrid")))
                for (int Row = 0; Row < Order->rowCount(); ++Row)
                    SortedOrder << Order->item(Row, 0)->text() + QLatin1Char('=') + Order->item(Row, 1)->text();
            QTest::mouseClick(Dialog->OKButton, Qt::LeftButton);
        });
        ShowMainWindow();
    }
    void TearDown() override
    {
        if (RunRaceForm) {
            RunRaceForm->blockSignals(true);
            delete RunRaceForm.data();
        }
        delete SetupMeetingsForm.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetRaceState();
        RaceRunningState = RUNNING_NOTHING;
        Modal.reset();
        TMeetingMainWindowTest::TearDown();
    }

    // The test meeting from the Help menu, then "Setup Meet": a new practice of My First Class A
    // and B, one minute long.
    void SetUpThePractice()
    {
        ClickMenuItem(QStringLiteral("SetupTestMeeting"));
        ASSERT_TRUE(SetupMeetingsForm);
        QTest::mouseClick(SetupScreenControl<QPushButton>("OkButton"), Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_FALSE(SetupMeetingsForm && SetupMeetingsForm->isVisible()) << Dialogs->Texts().join(QLatin1Char('|')).toStdString();
        ClickToolButton(QStringLiteral("SetupRacesButton"));
        ASSERT_TRUE(SetupMeetingsForm);
        QTest::mouseClick(SetupScreenControl<QPushButton>("NewPracticeButton"), Qt::LeftButton);
        ASSERT_TRUE(RaceData->ControlPractice.GetValue(1));
        PracticeName = RaceData->Name.GetValue(1);
        // The races moved down with their drivers; the practice holds none of its own.
        EXPECT_TRUE(RaceEntries->Name.GetValue(1, 1).isEmpty()) << RaceEntries->Name.GetValue(1, 1).toStdString();
        EXPECT_EQ(RaceEntries->Name.GetValue(2, 1), QStringLiteral("My Driver 1"));

        auto* Duration = SetupScreenControl<TtvEdit>("PracticeDurationEdit");
        ASSERT_NE(Duration, nullptr);
        ASSERT_TRUE(Duration->isVisible());
        QApplication::setActiveWindow(SetupMeetingsForm.data());
        QTest::mouseClick(Duration, Qt::LeftButton);
        Duration->setFocus();
        Duration->selectAll();
        QTest::keyClicks(Duration, QStringLiteral("1"));
        // Leaving the field for the list of races keeps what was typed.
        auto* Races = SetupScreenControl<QListWidget>("RacesIncludedCheckListBox");
        ASSERT_NE(Races, nullptr);
        Races->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(RaceData->DefaultHeatTime.GetValue(1), 1);
        for (const QString& Group : {QStringLiteral("My First Class A"), QStringLiteral("My First Class B")}) {
            const QList<QListWidgetItem*> Found = Races->findItems(Group, Qt::MatchStartsWith);
            ASSERT_FALSE(Found.isEmpty()) << Group.toStdString();
            Races->scrollToItem(Found.first());
            QTest::mouseClick(Races->viewport(), Qt::LeftButton, {}, Races->visualItemRect(Found.first()).center());
            QTest::keyClick(Races->viewport(), Qt::Key_Space);
            EXPECT_EQ(Found.first()->checkState(), Qt::Checked) << Group.toStdString();
        }
        // Only these races practise in it, and so only their class is sorted by it.
        auto* Restrict = SetupScreenControl<QCheckBox>("RestrictPracticeCheckBox");
        ASSERT_NE(Restrict, nullptr);
        if (!Restrict->isChecked())
            QTest::mouseClick(Restrict, Qt::LeftButton, {}, QPoint(8, Restrict->height() / 2));
        ASSERT_TRUE(Restrict->isChecked());
        QTest::mouseClick(SetupScreenControl<QPushButton>("OkButton"), Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_FALSE(SetupMeetingsForm && SetupMeetingsForm->isVisible()) << Dialogs->Texts().join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(RaceData->RestrictControlPractice.GetValue(1));
        ASSERT_EQ(RaceData->DefaultHeatTime.GetValue(1), 1);
        ASSERT_TRUE(RaceData->RacesInControlPractice.GetValue(1, 2));
        ASSERT_TRUE(RaceData->RacesInControlPractice.GetValue(1, 3));
    }

    // Moves the clock on and lets the race screen take a tick.
    static void Tick(int64_t Ms)
    {
        AdvanceClockForTest(Ms);
        RaceSession().Tick();
        QCoreApplication::processEvents();
    }
    static QString CarKey(int Car) { return RacePreferences->CarKey.GetValue(Car); }
    QString PracticeFolder() const { return JoinPath(SaveDirectory, QStringLiteral("Practice Sessions")); }
    static QStringList FilesBelow(const QString& Folder, const QString& Pattern)
    {
        QStringList Files;
        QDirIterator It(Folder, {Pattern}, QDir::Files, QDirIterator::Subdirectories);
        while (It.hasNext())
            Files << It.next();
        return Files;
    }
    static QString TextOf(const QString& FileName) { return QString::fromLatin1(ReadFileBytes(FileName)); }

    const TScopedTestClock Clock{QDateTime(QDate(2026, 5, 2), QTime(10, 0))};
    // The printouts are written as the program writes them.
    const TScopedRealPrintSystem RealPrinting;
    std::optional<TScopedSeam<TModalWindowResponder>> Modal;
    QStringList Waited, SortedOrder;
    QString PracticeName;
};

TEST_P(ControlledPracticeTest, SetUpStartedRunSavedPrintedAndSortedBy)
{
    SetUpThePractice();
    if (HasFatalFailure())
        return;
    // The main window shows the practice as the next race, without a grid of its own.
    ASSERT_EQ(OverallRaces->RacePointer.GetValue(OverallRaceNumber), 1);
    TMainFormTestAccess Main(MainForm.data());
    EXPECT_EQ(Main.NextRaceGridCaptionPanel()->text(), QStringLiteral("Grid: Controlled Practice"));
    bool Named = false;
    TtvStringGrid* NextRace = Main.MainNextRaceStringGrid();
    for (int Row = 0; Row < NextRace->RowCount(); ++Row)
        for (int Col = 0; Col < NextRace->ColCount(); ++Col)
            Named |= NextRace->Cells(Col, Row).contains(PracticeName);
    EXPECT_TRUE(Named) << PracticeName.toStdString();

    // The printouts' folder of the meeting, as the operator's first printout leaves it.
    ASSERT_TRUE(QDir().mkpath(MeetingReportsDirectory));
    const int RequestsBefore = int(Dialogs->Requests().size());
    if (GetParam() == TPracticeStart::ToolBar) {
        ClickToolButton(QStringLiteral("StartRaceButton"));
    } else {
        StartCountdown(5, false);
        AdvanceClockForTest(4000);
        MainForm->ScreenTimers();
    }
    QCoreApplication::processEvents();
    for (int i = RequestsBefore; i < Dialogs->Requests().size(); ++i)
        ADD_FAILURE() << Dialogs->Requests()[i].Text.toStdString();
    ASSERT_TRUE(RunRaceForm);
    ASSERT_EQ(RaceRunningState, RUNNING_CONTROLLED_PRACTICE);
    EXPECT_EQ(RaceSessionKind, QChar(SESSION_CONTROLLED_PRACTICE));
    EXPECT_EQ(CountdownStatus, COUNTDOWN_STOPPED);
    RunRaceForm->findChild<QTimer*>(QStringLiteral("RunRaceTimer"))->blockSignals(true);
    // The drivers of groups A and B as they stand in the entries, and no other.
    const TResizeRunRaceDriver& Cars = *CurrentRunRace->Drivers[0];
    QStringList Entered;
    for (int Row : {2, 3})
        for (int Slot = 1; Slot <= 8; ++Slot)
            Entered << RaceEntries->Name.GetValue(Row, Slot);
    QStringList Seated;
    for (int Car = 1; Car <= Cars.Name.GetLength(); ++Car)
        Seated << Cars.Name.GetValue(Car);
    ASSERT_EQ(Seated, Entered);
    MinimumLapTime = 0;

    // Car 2 laps every 20 s, car 9 every 25 s, car 1 every 30 s; the rest stay in.
    struct TLapper {
        int Car;
        int EveryMs;
        int NextAt;
    };
    std::vector<TLapper> Lappers = {{2, 20000, 1000}, {9, 25000, 1000}, {1, 30000, 1000}};
    const QString First = Seated[0], Second = Seated[1], Third = Seated[2], Ninth = Seated[8];
    RunRaceForm->activateWindow();
    int Elapsed = 0;
    const QString Interim = JoinPath(PracticeFolder(), QStringLiteral("Practice Session01.int"));
    bool InterimSeen = false;
    while (RunRaceForm && RaceRunningState == RUNNING_CONTROLLED_PRACTICE && Elapsed < 70000) {
        Tick(500);
        Elapsed += 500;
        for (TLapper& L : Lappers) {
            if (Elapsed < L.NextAt || !RunRaceForm || RaceRunningState != RUNNING_CONTROLLED_PRACTICE)
                continue;
            // Typed as the operator types: to whatever has the focus on the race screen.
            QWidget* Focus = RunRaceForm->focusWidget();
            QTest::keyClicks(Focus != nullptr ? Focus : RunRaceForm.data(), CarKey(L.Car));
            L.NextAt += L.EveryMs;
        }
        InterimSeen |= QFile::exists(Interim);
    }
    QCoreApplication::processEvents();
    EXPECT_GE(Elapsed, 60000) << Dialogs->Texts().mid(RequestsBefore).join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(InterimSeen) << "the session is kept while it runs";
    // A minute on, the practice has closed; its after-race tasks have run and the meeting is on
    // at the next race, with the countdown running to it.
    EXPECT_FALSE(RunRaceForm);
    EXPECT_EQ(RaceRunningState, RUNNING_NOTHING);
    EXPECT_EQ(OverallRaceNumber, 2);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_ACTIVE);

    // The numbered session file: each driver, his transponder, his class and his passing times.
    const QString Saved = JoinPath(PracticeFolder(), QStringLiteral("Practice Session01.dat"));
    ASSERT_TRUE(QFile::exists(Saved));
    const QStringList Lines = TextOf(Saved).split(QStringLiteral("\r\n"));
    ASSERT_GE(Lines.size(), 2 + 2 * 16);
    EXPECT_EQ(Lines[1], PracticeName.contains(QLatin1Char(' ')) ? QStringLiteral("\"%1\",1").arg(PracticeName)
                                                                 : PracticeName + QStringLiteral(",1"));
    const auto Identity = [](const QString& Name) {
        return QStringLiteral("\"%1\",0,\"My First Class\"").arg(Name);
    };
    EXPECT_EQ(Lines[2], Identity(First));
    EXPECT_EQ(Lines[3], QStringLiteral("1.000,31.000,-1.000"));
    EXPECT_EQ(Lines[4], Identity(Second));
    EXPECT_EQ(Lines[5], QStringLiteral("1.000,21.000,41.000,-1.000"));
    EXPECT_EQ(Lines[6], Identity(Third));
    EXPECT_EQ(Lines[7], QStringLiteral("-1.000"));
    EXPECT_EQ(Lines[18], Identity(Ninth));
    EXPECT_EQ(Lines[19], QStringLiteral("1.000,26.000,51.000,-1.000"));

    // Printed as it closed: every driver with his best laps and, as asked, all his laps.
    const QStringList Printed = FilesBelow(MeetingReportsDirectory, QStringLiteral("*.prn"));
    ASSERT_EQ(Printed.size(), 1) << Printed.join(QLatin1Char(' ')).toStdString();
    const QString Printout = TextOf(Printed.first());
    EXPECT_TRUE(Printout.contains(QStringLiteral("Includes data from session: ") + PracticeName + QStringLiteral(" Round 1")));
    EXPECT_TRUE(Printout.contains(QStringLiteral("Best Lap(s): (2)")));
    EXPECT_TRUE(Printout.contains(QStringLiteral("All Driver Laps")));
    for (const QString& Name : Seated)
        EXPECT_TRUE(Printout.contains(Name)) << Name.toStdString();
    for (const char* Lap : {"20.000", "25.000", "30.000", "40.000", "50.000"})
        EXPECT_TRUE(Printout.contains(QString::fromLatin1(Lap))) << Lap;

    // The class sorted into its groups by the practice: its three lappers first.
    ASSERT_TRUE(Waited.contains(QStringLiteral("Sorted by Practice Results"))) << Waited.join(QLatin1Char('|')).toStdString();
    ASSERT_GE(SortedOrder.size(), 3);
    EXPECT_TRUE(SortedOrder[0].startsWith(Second + QLatin1Char('='))) << SortedOrder.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(SortedOrder[1].startsWith(Ninth + QLatin1Char('=')));
    // One lap is no best of two.
    EXPECT_TRUE(SortedOrder.contains(First + QStringLiteral("=no lap times")));
    EXPECT_EQ(RaceEntries->Name.GetValue(2, 1), Second);
}

INSTANTIATE_TEST_SUITE_P(StartedFrom, ControlledPracticeTest,
                         ::testing::Values(TPracticeStart::ToolBar, TPracticeStart::Countdown),
                         [](const auto& Info) {
                             return Info.param == TPracticeStart::ToolBar ? std::string("TheToolBar")
                                                                          : std::string("TheCountdown");
                         });

} // namespace
