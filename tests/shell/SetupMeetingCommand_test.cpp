// The main window's Setup Meeting command while the setup screen is open: the screen comes
// forward as it stands, with what the operator typed and the changes it counted, so that OK
// saves them and Cancel asks before it drops them.

#include "kit/tvClock.h"
#include "kit/tvComboBoxHistory.h"
#include "kit/tvDialogs.h"
#include "kit/tvEdit.h"
#include "kit/tvStringGrid.h"
#include "kit/tvUtilities.h"
#include "meeting/MeetingEntries.h"
#include "model/EntriesFile.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "race/RaceSession.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"
#include "setup/MeetingsScreen.h"
#include "setup/RaceRows.h"

#include "MainFormTestAccess.h"
#include "MainWindowTest.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SetupMeetingCommandTest : public TMeetingMainWindowTest {
protected:
    void SetUp() override
    {
        TMeetingMainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // "Stock" A and B with two drivers each, saved in the meeting's folder.
        const char* Names[2][2] = {{"Ann Baker", "Bob Carter"}, {"Cy Dunn", "Di Evans"}};
        for (int Row = 1; Row <= 2; ++Row) {
            RaceData->Name.SetValue(Row, QStringLiteral("Stock"));
            RaceData->Group.SetValue(Row, QChar(Row == 1 ? u'A' : u'B'));
            RaceData->NumberHeats.SetValue(Row, 2);
            RaceData->NumberFinals.SetValue(Row, 1);
            RaceData->DefaultHeatTime.SetValue(Row, 5);
            for (int Slot = 1; Slot <= 2; ++Slot)
                RaceEntries->Name.SetValue(Row, Slot, QString::fromLatin1(Names[Row - 1][Slot - 1]));
        }
        SetupRaceByRaceData();
        MeetingDataLoaded = true;
        OverallRaceNumber = 1;
        // The screen opens at the first race row, whatever row an earlier case left it at.
        ScreenRaceNumber = 1;
        QDir().mkpath(SaveDirectory);
        ASSERT_TRUE(SaveEntries(false, SaveDirectory));
        ShowMainWindow();
    }
    void TearDown() override
    {
        // A race a case left running goes with its screen.
        if (RunRaceForm) {
            RunRaceForm->blockSignals(true);
            delete RunRaceForm.data();
        }
        ResetRaceState();
        RaceRunningState = RUNNING_NOTHING;
        TMeetingMainWindowTest::TearDown();
    }

    // "Setup Meet" on the main window's tool bar, the main window brought forward first.
    void PressSetupMeeting()
    {
        QApplication::setActiveWindow(MainForm.data());
        ClickToolButton(QStringLiteral("SetupRacesButton"));
    }

    // The class name of the focused race row typed afresh, and left with Tab.
    static void RenameClass(const QString& Name)
    {
        auto* Edit = SetupScreenControl<TtvEdit>("RaceNameEdit");
        ASSERT_NE(Edit, nullptr);
        QApplication::setActiveWindow(SetupMeetingsForm.data());
        ASSERT_TRUE(QTest::qWaitForWindowActive(SetupMeetingsForm.data()));
        QTest::mouseClick(Edit, Qt::LeftButton);
        Edit->selectAll();
        QTest::keyClicks(Edit, Name);
        QTest::keyClick(Edit, Qt::Key_Tab);
    }

    static void FinishClosing() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The meeting's description typed afresh on the open setup screen: a change the screen counts
    // while a race runs, since it locks nothing of it.
    static void RetypeDescription(const QString& Text)
    {
        auto* Box = SetupScreenControl<TtvComboBoxHistory>("MeetingDescriptionComboBox");
        ASSERT_NE(Box, nullptr);
        ASSERT_TRUE(Box->isEnabled());
        QApplication::setActiveWindow(SetupMeetingsForm.data());
        ASSERT_TRUE(QTest::qWaitForWindowActive(SetupMeetingsForm.data()));
        QTest::mouseClick(Box->lineEdit(), Qt::LeftButton);
        Box->lineEdit()->selectAll();
        QTest::keyClicks(Box->lineEdit(), Text);
        QTest::keyClick(Box->lineEdit(), Qt::Key_Tab);
    }

    // The drivers of the main window's next race grid, as one text.
    static std::string NextRaceGridText()
    {
        QStringList Cells;
        TtvStringGrid* Grid = TMainFormTestAccess(MainForm.data()).NextRaceGrid();
        for (int Row = 0; Row < Grid->RowCount(); ++Row)
            for (int Col = 0; Col < Grid->ColCount(); ++Col)
                Cells << Grid->Cells(Col, Row);
        return Cells.join(QLatin1Char('|')).toStdString();
    }
};

// A class renamed, Setup Meeting pressed again on the main window, then OK: the entries file is
// written with the new name.
TEST_F(SetupMeetingCommandTest, AnEditSurvivesSetupMeetingPressedWhileTheScreenIsOpen)
{
    PressSetupMeeting();
    ASSERT_TRUE(SetupMeetingsForm);
    TSetupMeetingsForm* Form = SetupMeetingsForm.data();
    RenameClass(QStringLiteral("Stock Zed"));
    ASSERT_EQ(RaceData->Name.GetValue(1), QStringLiteral("Stock Zed"));
    ASSERT_TRUE(Form->GetFormHasChanged());

    PressSetupMeeting();
    ASSERT_EQ(SetupMeetingsForm.data(), Form);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Form->GetFormHasChanged());
    EXPECT_EQ(SetupScreenControl<TtvEdit>("RaceNameEdit")->text(), QStringLiteral("Stock Zed"));

    QTest::mouseClick(SetupScreenControl<QPushButton>("OkButton"), Qt::LeftButton);
    FinishClosing();
    EXPECT_FALSE(SetupMeetingsForm);
    const QString Written = QString::fromLatin1(ReadFileBytes(EntriesFileName(SaveDirectory)));
    EXPECT_TRUE(Written.contains(QStringLiteral("Stock Zed"))) << qPrintable(Written.left(400));
    EXPECT_TRUE(Dialogs->Failures().isEmpty()) << qPrintable(Dialogs->Failures().join(QLatin1Char('\n')));
}

// The edits kept with "No" to the question, Setup Meeting pressed again: the screen still shows the
// page it was on with the edits, and Cancel asks again before it reads the entries file back.
TEST_F(SetupMeetingCommandTest, CancelStillAsksAfterSetupMeetingPressedWhileTheScreenIsOpen)
{
    PressSetupMeeting();
    ASSERT_TRUE(SetupMeetingsForm);
    RenameClass(QStringLiteral("Stock Zed"));
    Dialogs->Answer(TDialogAnswer::No(), QStringLiteral("Discard changes to Races Entries?"));
    QTest::mouseClick(SetupScreenControl<QPushButton>("CancelButton"), Qt::LeftButton);
    ASSERT_TRUE(SetupMeetingsForm && SetupMeetingsForm->isVisible());
    auto* Pages = SetupScreenControl<QTabWidget>("MeetingPageControl");
    Pages->setCurrentIndex(SetupRunningOrderPage);
    ASSERT_EQ(SetupMeetingsForm->CurrentPage(), SetupRunningOrderPage);

    PressSetupMeeting();
    ASSERT_TRUE(SetupMeetingsForm);
    EXPECT_EQ(SetupMeetingsForm->CurrentPage(), SetupRunningOrderPage);
    EXPECT_EQ(RaceData->Name.GetValue(1), QStringLiteral("Stock Zed"));
    Dialogs->Answer(TDialogAnswer::Yes(), QStringLiteral("Discard changes to Races Entries?"));
    QTest::mouseClick(SetupScreenControl<QPushButton>("CancelButton"), Qt::LeftButton);
    FinishClosing();
    EXPECT_FALSE(SetupMeetingsForm);
    EXPECT_EQ(Dialogs->Count(TDialogKind::AskYesNo), 2);
    EXPECT_EQ(RaceData->Name.GetValue(1), QStringLiteral("Stock"));
    EXPECT_EQ(Dialogs->PendingAnswers(), 0);
}

// Race 1 (Stock A) started from the tool bar, the setup screen opened while it runs and the
// meeting's description changed there, the race keyed to its end with the screen still open: the
// meeting moves on to race 2. Cancel, its changes discarded, leaves race 2 the next race, not
// race 1 already run. Opened again with no race ended while it is open, Cancel puts back the next
// race as it was when it opened.
TEST_F(SetupMeetingCommandTest, CancelAfterARaceEndedWhileTheScreenWasOpenKeepsTheRaceTheMeetingMovedOnTo)
{
    const TScopedTestClock Clock(QDateTime(QDate(2026, 5, 2), QTime(10, 0)));
    Dialogs->SetDefaultAnswer(TDialogAnswer::Yes());
    LivePreferences->RaceInputMethod = QLatin1Char('K');
    OverallRaces->RaceTime.SetValue(1, 1);
    ASSERT_TRUE(SaveEntries(false, SaveDirectory));
    ClickToolButton(QStringLiteral("StartRaceButton"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(RunRaceForm) << Dialogs->Texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(RaceRunningState, RUNNING_RACE);
    MinimumLapTime = 0;

    PressSetupMeeting();
    ASSERT_TRUE(SetupMeetingsForm);
    QPointer<TSetupMeetingsForm> Form = SetupMeetingsForm.data();
    RetypeDescription(QStringLiteral("Club night"));
    ASSERT_TRUE(Form->GetFormHasChanged());

    // Both cars keyed every 15 s until the race has closed and the meeting moved on.
    for (int Elapsed = 0; Elapsed < 180000 && OverallRaceNumber == 1; Elapsed += 500) {
        AdvanceClockForTest(500);
        RaceSession().Tick();
        QCoreApplication::processEvents();
        if (RunRaceForm && RaceRunningState == RUNNING_RACE && Elapsed % 15000 == 0)
            for (int Car : {1, 2}) {
                QWidget* Focus = RunRaceForm->focusWidget();
                QTest::keyClicks(Focus != nullptr ? Focus : RunRaceForm.data(), RacePreferences->CarKey.GetValue(Car));
            }
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(OverallRaceNumber, 2) << Dialogs->Texts().join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(RunRaceForm);
    ASSERT_TRUE(Form && Form->isVisible());
    EXPECT_EQ(MeetingRaces, 1);

    Dialogs->Answer(TDialogAnswer::Yes(), QStringLiteral("Discard changes to Races Entries?"));
    QTest::mouseClick(SetupScreenControl<QPushButton>("CancelButton"), Qt::LeftButton);
    FinishClosing();
    EXPECT_FALSE(SetupMeetingsForm);
    EXPECT_EQ(Dialogs->PendingAnswers(), 0);
    EXPECT_EQ(OverallRaceNumber, 2);
    EXPECT_NE(NextRaceGridText().find("Cy Dunn"), std::string::npos) << NextRaceGridText();
    EXPECT_EQ(NextRaceGridText().find("Ann Baker"), std::string::npos) << NextRaceGridText();

    // No race ends while it is open: Cancel puts back the next race it was opened with, whatever
    // the running order's pointer became meanwhile.
    PressSetupMeeting();
    ASSERT_TRUE(SetupMeetingsForm);
    RetypeDescription(QStringLiteral("Club night two"));
    ASSERT_TRUE(SetupMeetingsForm->GetFormHasChanged());
    OverallRaceNumber = 3;
    Dialogs->Answer(TDialogAnswer::Yes(), QStringLiteral("Discard changes to Races Entries?"));
    QTest::mouseClick(SetupScreenControl<QPushButton>("CancelButton"), Qt::LeftButton);
    FinishClosing();
    EXPECT_FALSE(SetupMeetingsForm);
    EXPECT_EQ(OverallRaceNumber, 2);
    EXPECT_NE(NextRaceGridText().find("Cy Dunn"), std::string::npos) << NextRaceGridText();
}

}  // namespace
