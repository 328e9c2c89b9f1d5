// The main window's Setup Meeting command while the setup screen is open: the screen comes
// forward as it stands, with what the operator typed and the changes it counted, so that OK
// saves them and Cancel asks before it drops them.

#include "kit/tvDialogs.h"
#include "kit/tvEdit.h"
#include "kit/tvUtilities.h"
#include "meeting/MeetingEntries.h"
#include "model/EntriesFile.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "setup/MeetingsScreen.h"
#include "setup/RaceRows.h"

#include "MainWindowTest.h"

#include <QApplication>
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
        QDir().mkpath(SaveDirectory);
        ASSERT_TRUE(SaveEntries(false, SaveDirectory));
        ShowMainWindow();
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

}  // namespace
