/*
 * Drives the running order page of the meetings screen with mouse, keyboard and menu events or by
 * direct calls, then checks the global race tables behind it. A typical test fills those tables,
 * opens the screen, acts on the page and compares the order text, the fields of the entries and
 * OverallRaceNumber, the position of the next race. When a test changes shown data while the
 * screen is open, it refreshes the page itself, with FillMeetingOverallGrid or by selecting the
 * entry again. The tables are shared globals, so the fixture sets a known state first and deletes
 * the screen afterwards.
 */
#include "setup/RunningOrderPage.h"
#include "kit/tvColours.h"

#include "kit/tvCheckBox.h"
#include "kit/tvComboBox.h"
#include "kit/tvEdit.h"
#include "kit/tvStringGrid.h"
#include "kit/tvWindowUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "setup/MeetingsScreen.h"
#include "setup/RaceRows.h"
#include "setup/RunningOrder.h"

#include "SetupTest.h"

#include <QCheckBox>
#include <QPushButton>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QMenu>
#include <QAction>
#include <QContextMenuEvent>
#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Beeps heard since the last reset. The counting function is put in place of BeepRoutine by its
// address, so the count has to live at namespace level.
int RunningOrderPageBeeps = 0;
void RunningOrderPageCountBeep() { ++RunningOrderPageBeeps; }

// Fixture that opens the meetings screen on its running order page. Grid, RowPoint and Drag look
// for controls in the open screen, so they can be used only after Open has succeeded.
class RunningOrderPageTest : public TSetupTest {
protected:
    void SetUp() override
    {
        TSetupTest::SetUp();
        LivePreferences->MaximumCarsInRace = 10;
        // ShowMeetingsScreen is given no page, so the start page is chosen here beforehand.
        // TearDown sets it back to the race data page.
        SetupPageIndex = SetupRunningOrderPage;
        ScreenRaceNumber = 1;
        RaceRunningState = RUNNING_NOTHING;
        // Counts the group finals setting as already offered, so that a drop does not bring up the
        // question. The test about that question sets this to false itself.
        GroupFinalsSettingOffered = true;
    }

    void TearDown() override
    {
        // The screen goes before the base fixture cleans up. Deleting a null pointer does nothing,
        // so a test that opened no screen passes through here too.
        delete SetupMeetingsForm.data();
        SetupPageIndex = SetupRaceDataPage;
        TSetupTest::TearDown();
    }

    // Stock A, Stock B and Buggy with two heats each: six entries, each with fields of its own
    // (RaceTime and PriorGap its old position, ScheduleTime 100 times it, every other one
    // without the countdown call).
    static void SixEntries()
    {
        RaceRow(1, QStringLiteral("Stock"), QLatin1Char('A'), 2, 0);
        RaceRow(2, QStringLiteral("Stock"), QLatin1Char('B'), 2, 0);
        RaceRow(3, QStringLiteral("Buggy"), QLatin1Char('C'), 2, 0);
        // Each item is race row, dot, round: "2.1" is the first heat of Stock B. All first heats
        // come before the second ones, so entry 4 is Stock A again.
        SetOrderText(QStringLiteral("1.1 2.1 3.1 1.2 2.2 3.2"));
        // Entry 2 gets 2, 2, 200 and no countdown call. As the values differ between entries,
        // Fields can show where an entry went and whether one of its fields stayed behind.
        for (int p = 1; p <= 6; ++p) {
            OverallRaces->RaceTime.SetValue(p, p);
            OverallRaces->PriorGap.SetValue(p, p);
            OverallRaces->ScheduleTime.SetValue(p, p * 100.0);
            OverallRaces->DoNotCallCountdown.SetValue(p, p % 2 == 0);
        }
        MeetingDescription = QStringLiteral("Club Day");
        MeetingDataLoaded = true;
        // Entry 3 is a middle position, so drags can pass the next race from above and from below.
        OverallRaceNumber = 3;
    }

    TRunningOrderPage* Open()
    {
        // Null is returned when no screen came up, so callers assert on the page before they use
        // it.
        ShowMeetingsScreen(false, false);
        return SetupMeetingsForm ? SetupMeetingsForm->findChild<TRunningOrderPage*>() : nullptr;
    }

    // Six entries, every class with one final not yet in the running order; entry 3 selected.
    TRunningOrderPage* OpenOnEntryThreeWithFinals()
    {
        SixEntries();
        // The finals are set before the screen opens but are not added to the order, which is why
        // the totals line counts 0 of them.
        for (int Row = 1; Row <= 3; ++Row)
            RaceData->NumberFinals.SetValue(Row, 1);
        TRunningOrderPage* Page = Open();
        if (Page != nullptr)
            Page->MeetingOverallStringGridSelectCell(3);
        return Page;
    }

    TtvStringGrid* Grid() const { return Control<TtvStringGrid>("MeetingOrderStringGrid"); }

    // The middle of grid row Row's first cell, in the co-ordinates of the grid's viewport.
    QPoint RowPoint(int Row) const { return Grid()->viewport()->mapFrom(Grid(), Grid()->CellRect(0, Row).center()); }

    // Every entry's old position (kept in RaceTime) and the fields that travel with it.
    static QString Fields()
    {
        // Position 2 of the untouched order gives "2/2/200/1". The loop ends at the current
        // length, so inserted and deleted entries change the text as well.
        QStringList Lines;
        for (int p = 1; p <= RunningOrderLength(); ++p)
            Lines << QStringLiteral("%1/%2/%3/%4")
                         .arg(OverallRaces->RaceTime.GetValue(p))
                         .arg(OverallRaces->PriorGap.GetValue(p))
                         .arg(OverallRaces->ScheduleTime.GetValue(p))
                         .arg(OverallRaces->DoNotCallCountdown.GetValue(p) ? 1 : 0);
        return Lines.join(QLatin1Char(' '));
    }

    // A drag with the mouse: press on row From, the drag timer firing, a move and the release
    // over row To.
    void Drag(TRunningOrderPage* Page, int From, int To)
    {
        // A failing ASSERT below leaves only this helper, not the test that called it.
        QWidget* Viewport = Grid()->viewport();
        QTest::mousePress(Viewport, Qt::LeftButton, {}, RowPoint(From));
        // State 1 is a press waiting for the timer, 2 a drag under way and 0 neither.
        ASSERT_EQ(Page->DragState(), 1);
        ASSERT_NE(Page->DragTimer(), nullptr);
        EXPECT_EQ(Page->DragTimer()->interval(), RunningOrderDragDelayMs);
        // Called directly instead of waiting for the interval, which keeps the test independent of
        // the clock. From here on the drag window shows.
        Page->DragTimerFired();
        ASSERT_EQ(Page->DragState(), 2);
        EXPECT_TRUE(Page->DragWindow()->isVisible());
        EXPECT_FALSE(Page->DragWindow()->text().isEmpty());
        // The bottom of a QRect is the last pixel row inside it, so the check after this move adds
        // 1 to reach the height of the pointer.
        QTest::mouseMove(Viewport, RowPoint(To));
        // The drag window stands just above the pointer; the cursor tells the drop is taken.
        EXPECT_EQ(Page->DragWindow()->geometry().bottom() + 1, Viewport->mapToGlobal(RowPoint(To)).y());
        EXPECT_EQ(Grid()->cursor().shape(), Qt::DragMoveCursor);
        // The release ends the drag: state, window and cursor must be back at rest, also when the
        // entry is dropped on its own row.
        QTest::mouseRelease(Viewport, Qt::LeftButton, {}, RowPoint(To));
        EXPECT_EQ(Page->DragState(), 0);
        EXPECT_FALSE(Page->DragWindow()->isVisible());
        EXPECT_EQ(Grid()->cursor().shape(), Qt::ArrowCursor);
    }
};

TEST_F(RunningOrderPageTest, DraggingAnEntryMovesEveryFieldAndKeepsTheNextRace)
{
    SixEntries();
    TRunningOrderPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    Drag(Page, 2, 5);
    // Entry 2 left, 3 to 5 moved up one and 2 landed at 5. The first number of each group is the
    // old position: 1 3 4 5 2 6.
    EXPECT_EQ(Fields(), "1/1/100/0 3/3/300/0 4/4/400/1 5/5/500/0 2/2/200/1 6/6/600/1");
    EXPECT_EQ(OrderText(), "1.1 3.1 1.2 2.2 2.1 3.2");
    // After this move down the row before the old place is selected, 2 - 1 = 1. The upward drag
    // below keeps its starting row 5 instead.
    EXPECT_EQ(Page->SelectedRow(), 1);
    EXPECT_EQ(Grid()->Row(), 1);
    // The race that was next (Buggy's first heat) is still next.
    EXPECT_EQ(OverallRaceNumber, 2);
    EXPECT_TRUE(SetupMeetingsForm->GetFormHasChanged());

    // Fills the tables afresh while the screen stays open, so the grid is refilled by hand before
    // the next drag.
    SixEntries();
    Page->FillMeetingOverallGrid();
    Drag(Page, 5, 2);
    EXPECT_EQ(Fields(), "1/1/100/0 5/5/500/0 2/2/200/1 3/3/300/0 4/4/400/1 6/6/600/1");
    EXPECT_EQ(Page->SelectedRow(), 5);
    // Entry 5 went in at 2 and pushed entries 2 to 4 down one, and the next race with them, from 3
    // to 4.
    EXPECT_EQ(OverallRaceNumber, 4);
    // Row 5 now holds the old entry 4, Stock A's second heat, so the grid shows the new order too.
    EXPECT_EQ(Grid()->Rows(5).value(0), "Stock A");

    // The next race itself runs at its new place.
    SixEntries();
    Page->FillMeetingOverallGrid();
    Drag(Page, 3, 6);
    // The pointer goes with the dragged entry from 3 to 6 and does not stay for the entry that
    // takes its place.
    EXPECT_EQ(OverallRaceNumber, 6);
    EXPECT_EQ(OverallRaces->RaceTime.GetValue(6), 3);
}

TEST_F(RunningOrderPageTest, DragsThatGoNowhereChangeNothing)
{
    SixEntries();
    TRunningOrderPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    const QString Before = Fields();
    // On itself, and with a release before the timer: only the row is selected.
    Drag(Page, 2, 2);
    EXPECT_EQ(Fields(), Before);
    QTest::mousePress(Grid()->viewport(), Qt::LeftButton, {}, RowPoint(4));
    QTest::mouseRelease(Grid()->viewport(), Qt::LeftButton, {}, RowPoint(4));
    EXPECT_EQ(Page->DragState(), 0);
    EXPECT_EQ(Page->SelectedRow(), 4);
    // A timer that fires after the button is up must not start a drag: the state is 0 again, so no
    // window appears.
    Page->DragTimerFired();
    EXPECT_FALSE(Page->DragWindow()->isVisible());
    EXPECT_EQ(Page->DragState(), 0);
    // Dragging entry 1 downwards leaves row 1 selected.
    Drag(Page, 1, 3);
    // One row up from row 1 would be the heading, so the selection stops at 1.
    EXPECT_EQ(Page->SelectedRow(), 1);
    // This drag did move something: the old entries 2 and 3 now stand at 1 and 2. The last of the
    // drop tests below relies on that.
    EXPECT_EQ(OverallRaces->RaceTime.GetValue(3), 1);

    // Drop tests: the heading, an empty row below the entries, and past row 255.
    EXPECT_EQ(Page->MeetingOverallCheckIfDropOk(Grid()->CellRect(0, 0).center()), NoDropRow);
    // The point is given in the grid's own co-ordinates, not in those of the viewport as for the
    // mouse events.
    EXPECT_EQ(Page->MeetingOverallCheckIfDropOk(Grid()->CellRect(0, 3).center()), 3);
    // With six entries the targets 0, 7 and 256 lie outside 1 to 6 and are ignored, so position 2
    // still holds the old entry 3.
    Page->EntryDropped(2, 0);
    Page->EntryDropped(2, 7);
    Page->EntryDropped(2, 256);
    EXPECT_EQ(OverallRaces->RaceTime.GetValue(2), 3);

    // While a race holds the meeting nothing drags.
    RaceRunningState = RUNNING_RACE;
    // The screen is already open, so it is brought up to date with the new running state by this
    // call.
    SetupMeetingsForm->SetupRaceDataIfRaceRunning(false);
    QTest::mousePress(Grid()->viewport(), Qt::LeftButton, {}, RowPoint(2));
    EXPECT_EQ(Page->DragState(), 0);
    // There is not even a timer, so nothing could turn this press into a drag later.
    EXPECT_EQ(Page->DragTimer(), nullptr);
    QTest::mouseRelease(Grid()->viewport(), Qt::LeftButton, {}, RowPoint(2));
    RaceRunningState = RUNNING_NOTHING;
}

TEST_F(RunningOrderPageTest, TheGroupFinalsSettingIsOfferedOncePerRun)
{
    SixEntries();
    TRunningOrderPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    GroupFinalsSettingOffered = false;
    LivePreferences->GroupOrderForFinals = QLatin1Char('R');
    // The answer has to be in place before the drop, because the question is asked while
    // EntryDropped runs.
    Dialogs.Answer(TDialogAnswer::Yes());
    Page->EntryDropped(2, 5);
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    EXPECT_EQ(Dialogs.Requests().last().Caption, "Group Finals Setting");
    EXPECT_TRUE(Dialogs.Requests().last().Text.contains("is not set to \"User settable\""));
    Page->EntryDropped(5, 2);
    // The requests are a running total: a count still at 1 means that the drop back asked nothing.
    EXPECT_EQ(Dialogs.Requests().size(), 1);

    // Never with "User settable".
    GroupFinalsSettingOffered = false;
    LivePreferences->GroupOrderForFinals = QLatin1Char('U');
    Page->EntryDropped(2, 5);
    EXPECT_EQ(Dialogs.Requests().size(), 1);
}

TEST_F(RunningOrderPageTest, TheGridShowsEffectiveValuesAndOverridesInRed)
{
    SixEntries();
    // Takes away the times that SixEntries stored, since 0 stands for the time of the class. Entry
    // 1 then shows the 5 of race row 1, while entry 2 has its own 7.
    for (int p = 1; p <= 6; ++p)
        OverallRaces->RaceTime.SetValue(p, 0);
    RaceData->DefaultHeatTime.SetValue(1, 5);
    OverallRaces->RaceTime.SetValue(2, 7);
    OverallRaces->StartMethod.SetValue(3, QLatin1Char('I'));
    LivePreferences->OptionsIGridStart = true;
    TRunningOrderPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    const TPreferences& P = *LivePreferences;
    EXPECT_EQ(Grid()->Rows(1), QStringList({"Stock A", P.DescriptionMeetingHeat + ":1", "5", "Heads Up Start"}));
    EXPECT_EQ(Grid()->Rows(2).value(2), "7");
    EXPECT_EQ(Grid()->Rows(3).value(3), "Individual Grid Start");

    // Asks the grid's colour handler about a single cell, starting from a white background and no
    // font colour, and returns the two colours it leaves.
    const auto Look = [this](int Row, int Col) {
        QBrush Brush(Qt::white);
        QFont Font;
        QColor FontColor;
        QChar Style;
        Grid()->OnGetCellColor(Grid(), Row, Col, 0, Brush, Font, FontColor, Style);
        return std::pair{Brush.color(), FontColor};
    };
    Page->MeetingOverallStringGridSelectCell(2);
    // Row 2 is selected, yet its overridden duration stays white with alert text, while column 1
    // of the same row has the highlight.
    EXPECT_EQ(Look(2, 2), std::pair(QColor(Qt::white), ProgramColour::AlertText));
    EXPECT_EQ(Look(3, 3), std::pair(QColor(Qt::white), ProgramColour::AlertText));
    // Entry 1 runs on the class time, so its duration has the ordinary text colour.
    EXPECT_EQ(Look(1, 2).second, Grid()->palette().color(QPalette::Text));
    EXPECT_EQ(Look(2, 1).first, Grid()->palette().color(QPalette::Highlight));

    // In a final the individual start becomes the heads-up start.
    RaceData->NumberFinals.SetValue(3, 1);
    // The first round after the heats is final 1. Entry 3 was stored with 'I', but the grid shows
    // the start that applies in a final. The label has a blank after the colon here, which the
    // heat label in the grid lacks.
    OverallRaces->RoundNo.SetValue(3, NumberOfHeatRounds + 1);
    Page->FillMeetingOverallGrid();
    EXPECT_EQ(Grid()->Rows(3).mid(1), QStringList({P.DescriptionMeetingFinal + ": 1", "0", "Heads Up Start"}));
}

TEST_F(RunningOrderPageTest, TheDetailPanelShowsTheScheduleAndTheOverrides)
{
    SixEntries();
    LivePreferences->ScheduleEnforce = true;
    MeetingScheduleSet = true;
    // 5430 seconds are 1 hour, 30 minutes and 30 seconds, and the panel drops the last 30. The
    // negative time puts entry 4 outside the schedule.
    OverallRaces->ScheduleTime.SetValue(2, 5430.0);
    OverallRaces->ScheduleTime.SetValue(4, -1.0);
    // These three values stand for "use default": 0 for the time, -1 for the gap and false for the
    // countdown. Entry 4 keeps values of its own, so the two entries show both states of the
    // panel.
    OverallRaces->RaceTime.SetValue(2, 0);
    OverallRaces->PriorGap.SetValue(2, -1);
    OverallRaces->DoNotCallCountdown.SetValue(2, false);
    TRunningOrderPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    // One entry outside the schedule is enough for this note, and the star in the grid marks the
    // entry concerned.
    EXPECT_TRUE(Control<QLabel>("NotInScheduleLabel")->isVisible());
    EXPECT_EQ(Grid()->Rows(4).value(0), "Stock A *");
    EXPECT_EQ(Grid()->Rows(2).value(0), "Stock B");

    Page->MeetingOverallStringGridSelectCell(2);
    EXPECT_EQ(Control<QLabel>("MeetingPanel")->text(), " Race: Stock B " + LivePreferences->DescriptionMeetingHeat + ":1");
    EXPECT_EQ(Control<QLabel>("ScheduleLabel")->text(), "Scheduled start time for this race: 1 hr 30 mins");
    EXPECT_FALSE(Control<QLabel>("ScheduleWarningLabel")->isVisible());
    EXPECT_TRUE(Control<QCheckBox>("MeetingRaceTimeDefaultCheckBox")->isChecked());
    // With the default box ticked the edit is hidden and a label takes its place.
    EXPECT_FALSE(Control<TtvEdit>("MeetingRaceTimeEdit")->isVisible());
    EXPECT_TRUE(Control<QLabel>("MeetingDefaultRaceTimeLabel")->isVisible());
    EXPECT_TRUE(Control<QCheckBox>("MeetingPriorGapDefaultCheckBox")->isChecked());
    EXPECT_FALSE(Control<TtvCheckBox>("MeetingDoNotCallCountdownCheckBox")->isVisible());
    EXPECT_EQ(Control<TtvComboBox>("OverallRaceComboBox")->currentText(), "Stock B");
    EXPECT_EQ(Control<TtvComboBox>("MeetingRoundComboBox")->currentText(), LivePreferences->DescriptionMeetingHeat + ": 1");

    Page->MeetingOverallStringGridSelectCell(4);
    EXPECT_TRUE(Control<QLabel>("ScheduleWarningLabel")->isVisible());
    // The stored -1 is not shown as such: the time reads as zero and the warning stands beside it.
    EXPECT_EQ(Control<QLabel>("ScheduleLabel")->text(), "Scheduled start time for this race: 0 hr 0 mins");
    EXPECT_FALSE(Control<QCheckBox>("MeetingRaceTimeDefaultCheckBox")->isChecked());
    EXPECT_TRUE(Control<TtvEdit>("MeetingRaceTimeEdit")->isVisible());
    EXPECT_EQ(Control<TtvEdit>("MeetingRaceTimeEdit")->text(), "4");

    // "Use default" puts the default back and hides the override.
    QTest::mouseClick(Control<QCheckBox>("MeetingRaceTimeDefaultCheckBox"), Qt::LeftButton);
    // The click reaches the table at once, without the screen being closed with OK.
    EXPECT_EQ(OverallRaces->RaceTime.GetValue(4), 0);
    EXPECT_FALSE(Control<TtvEdit>("MeetingRaceTimeEdit")->isVisible());
    QTest::mouseClick(Control<QCheckBox>("MeetingPriorGapDefaultCheckBox"), Qt::LeftButton);
    EXPECT_EQ(OverallRaces->PriorGap.GetValue(4), -1);
    QTest::mouseClick(Control<QCheckBox>("MeetingCallCountdownDefaultCheckBox"), Qt::LeftButton);
    EXPECT_FALSE(OverallRaces->DoNotCallCountdown.GetValue(4));
    EXPECT_FALSE(Control<TtvCheckBox>("MeetingDoNotCallCountdownCheckBox")->isVisible());
    // Written straight to the table, so the entry is selected again to make the panel show its
    // start method.
    OverallRaces->StartMethod.SetValue(4, QLatin1Char('G'));
    Page->MeetingOverallStringGridSelectCell(4);
    EXPECT_TRUE(Control<TtvComboBox>("MeetingStartMethodComboBox")->isVisible());
    QTest::mouseClick(Control<QCheckBox>("MeetingStartMethodDefaultCheckBox"), Qt::LeftButton);
    EXPECT_EQ(OverallRaces->StartMethod.GetValue(4), QLatin1Char('D'));
    EXPECT_FALSE(Control<TtvComboBox>("MeetingStartMethodComboBox")->isVisible());
    // Unchecked again, the override shows and the value stays.
    QTest::mouseClick(Control<QCheckBox>("MeetingRaceTimeDefaultCheckBox"), Qt::LeftButton);
    EXPECT_TRUE(Control<TtvEdit>("MeetingRaceTimeEdit")->isVisible());
    EXPECT_EQ(OverallRaces->RaceTime.GetValue(4), 0);
    MeetingScheduleSet = false;
}

TEST_F(RunningOrderPageTest, TheOverridesKeepTheirLimitsWithABeep)
{
    SixEntries();
    const TScopedSeam<TBeepRoutine> BeepCounter{BeepRoutine, &RunningOrderPageCountBeep};
    TRunningOrderPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    // Entry 3 has a time and a gap of its own, so both edits are showing and can take the focus.
    Page->MeetingOverallStringGridSelectCell(3);
    struct TCase {
        const char* Edit;
        QString Typed;
        int Stored;
        int BeepsHeard;
    };
    // Both fields stop at 9999: 12000 is cut to it with one beep, while 9999 itself passes in
    // silence. The cases run in turn on the same entry.
    const QList<TCase> Cases = {
        {"MeetingRaceTimeEdit", "0", 0, 0},
        {"MeetingRaceTimeEdit", "12000", 9999, 1},
        {"MeetingRaceTimeEdit", "9999", 9999, 0},
        {"MeetingPriorGapEdit", "25000", 9999, 1},
        {"MeetingPriorGapEdit", "45", 45, 0},
    };
    for (const TCase& Case : Cases) {
        RunningOrderPageBeeps = 0;
        auto* Edit = Control<TtvEdit>(Case.Edit);
        Edit->setFocus();
        // With the old text selected, typing replaces it instead of adding to it, and Return
        // completes the input.
        Edit->selectAll();
        QTest::keyClicks(Edit, Case.Typed);
        QTest::keyClick(Edit, Qt::Key_Return);
        // The QByteArray makes this a comparison of text, where two char pointers would compare
        // addresses.
        const int Stored = QByteArray(Case.Edit) == "MeetingRaceTimeEdit" ? OverallRaces->RaceTime.GetValue(3)
                                                                          : OverallRaces->PriorGap.GetValue(3);
        EXPECT_EQ(Stored, Case.Stored) << Case.Edit << " " << Case.Typed.toStdString();
        EXPECT_EQ(RunningOrderPageBeeps, Case.BeepsHeard) << Case.Edit << " " << Case.Typed.toStdString();
    }
    // The grid shows the limited duration at once.
    EXPECT_EQ(Grid()->Rows(3).value(2), "9999");
}

TEST_F(RunningOrderPageTest, InsertRunsAnEntryTwiceAndDeleteRemovesIt)
{
    TRunningOrderPage* Page = OpenOnEntryThreeWithFinals();
    ASSERT_NE(Page, nullptr);
    Page->InsertClick();
    EXPECT_EQ(RunningOrderLength(), 7);
    // The copy has all the fields of entry 3 and stands right beside it, at 3 and 4.
    EXPECT_EQ(Fields().split(' ').mid(2, 2), QStringList({"3/3/300/0", "3/3/300/0"}));
    Page->MeetingOverallStringGridSelectCell(7);
    Page->DeleteClick();
    EXPECT_EQ(RunningOrderLength(), 6);
    // Race row 0 means no entry: the freed position must not keep the run that stood there.
    EXPECT_EQ(OverallRaces->RacePointer.GetValue(7), 0);
    // The totals line counts the running order.
    const TPreferences& P = *LivePreferences;
    // The order is now 1.1 2.1 3.1 3.1 1.2 2.2, which makes four runs in round 1 and two in round
    // 2. Final 1 is listed although its count is 0.
    EXPECT_EQ(Control<QLabel>("InfoLabel")->text(), "Total " + P.DescriptionMeetingRace + "s in " + P.DescriptionMeeting + ": 6, " +
                                                        P.DescriptionMeetingRound + " 1:4, " + P.DescriptionMeetingRound + " 2:2, " +
                                                        P.DescriptionMeetingFinal + " 1:0");

    // With race row 1 an enduro, both commands are refused: the length stays at 6 and each gives
    // notice 66.
    RaceData->Method.SetValue(1, QChar(RACE_METHOD_ENDURO));
    Page->InsertClick();
    Page->DeleteClick();
    EXPECT_EQ(RunningOrderLength(), 6);
    EXPECT_EQ(NoticeNumbers(), std::vector<int>({66, 66}));
    Notices.clear();
}

TEST_F(RunningOrderPageTest, TheRightClickMenuNamesTheEntryAndRunsThePageCommands)
{
    TRunningOrderPage* Page = OpenOnEntryThreeWithFinals();
    ASSERT_NE(Page, nullptr);
    auto* Grid = Control<TtvStringGrid>("MeetingOrderStringGrid");
    QMenu* Menu = RightClickMenu(Grid, 0, 3, "MeetingSetupRightClickPopupMenu");
    ASSERT_NE(Menu, nullptr);
    const QStringList Cells = Grid->Rows(3);
    auto* Delete = Menu->findChild<QAction*>(QStringLiteral("DeleteMeetingRightClickMenuItem"));
    ASSERT_NE(Delete, nullptr);
    // The caption is made from two cells of the clicked row and so changes with the entry, which
    // is why the check of the captions at the end skips it.
    EXPECT_EQ(Delete->text(), QStringLiteral("Delete: ") + Cells.value(0) + QStringLiteral(" ") + Cells.value(1));
    Menu->findChild<QAction*>(QStringLiteral("InsertMeetingRightClickMenuItem"))->trigger();
    Menu->close();
    EXPECT_EQ(RunningOrderLength(), 7);
    Page->MeetingOverallStringGridSelectCell(7);
    // The action is still usable after the menu has closed, here with another row selected.
    Delete->trigger();
    EXPECT_EQ(RunningOrderLength(), 6);
    EXPECT_EQ(MenuCaptions(Menu).mid(1), QStringList({"Insert Race", "Initialise Meeting Data", "Group Similar Finals"}));
}

TEST_F(RunningOrderPageTest, GroupFinalsGathersTheLegsOfEachKind)
{
    RaceRow(1, QStringLiteral("Stock"), QLatin1Char('A'), 1, 3);
    RaceRow(2, QStringLiteral("Buggy"), QLatin1Char('A'), 1, 3);
    const int F = NumberOfHeatRounds;
    // The legs are listed class by class, so the command has to interleave them.
    SetOrderText(QStringLiteral("1.1 2.1 1.%1 1.%2 1.%3 2.%1 2.%2 2.%3").arg(F + 1).arg(F + 2).arg(F + 3));
    OverallRaceNumber = 1;
    // Heats stay at 1 and 2, first legs take 3 and 4, middle legs 5 and 6, last legs 7 and 8. The
    // result of 3 matches these three kinds of leg.
    EXPECT_EQ(GroupSimilarFinals(nullptr), 3);
    // First legs, then middle legs, then last legs.
    EXPECT_EQ(OrderText(), QStringLiteral("1.1 2.1 1.%1 2.%1 2.%2 1.%2 1.%3 2.%3").arg(F + 1).arg(F + 2).arg(F + 3));
    EXPECT_EQ(OverallRaceNumber, 1);

    SetOrderText(QStringLiteral("1.1 2.1"));
    EXPECT_EQ(GroupSimilarFinals(nullptr), 0);
    EXPECT_EQ(OrderText(), "1.1 2.1");
}

// A class of four groups whose A group runs three legs, grouped by the command (its middle leg
// among the first legs) and the screen then closed with OK: the groups of the first legs keep the
// lowest final first, and no leg of A runs before the leg it follows.
TEST_F(RunningOrderPageTest, GroupedFinalsKeepTheirLegsInOrderAfterOk)
{
    LivePreferences->GroupOrderForFinals = QLatin1Char('R');
    for (int Row = 1; Row <= 4; ++Row)
        RaceRow(Row, QStringLiteral("Buggy"), QChar(u'A' + (Row - 1)), 1, Row == 1 ? 3 : 1);
    for (int Row = 1; Row <= 4; ++Row)
        for (int Slot = 1; Slot <= 2; ++Slot)
            RaceEntries->Name.SetValue(Row, Slot, QStringLiteral("Driver %1%2").arg(Row).arg(Slot));
    MeetingDataLoaded = true;
    OverallRaceNumber = 1;
    // Builds the order from the race rows, so they are filled first. With 'R' the finals start
    // with row 4 and end with the three legs of row 1.
    SetupRaceByRaceData();
    const int F = NumberOfHeatRounds;
    const QString Built = QStringLiteral("1.1 2.1 3.1 4.1 4.%1 3.%1 2.%1 1.%1 1.%2 1.%3").arg(F + 1).arg(F + 2).arg(F + 3);
    ASSERT_EQ(OrderText(), Built);
    TRunningOrderPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    QTest::mouseClick(Control<QPushButton>("MeetingGroupFinalsButton"), Qt::LeftButton);
    // The command spreads A's legs: its first leg first, its middle leg among the first legs.
    ASSERT_EQ(OrderText(), QStringLiteral("1.1 2.1 3.1 4.1 1.%1 4.%1 1.%2 3.%1 2.%1 1.%3").arg(F + 1).arg(F + 2).arg(F + 3));
    QTest::mouseClick(Control<QPushButton>("OkButton"), Qt::LeftButton);
    // A deletion requested with deleteLater waits for the event loop, which does not run here.
    // Sending such events by hand carries out what is pending before the order is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QString Order = OrderText();
    // indexOf gives -1 for a leg that is absent, so the comparison of the whole text after the
    // loop is needed as well.
    for (int Leg = 2; Leg <= 3; ++Leg)
        EXPECT_LT(Order.indexOf(QStringLiteral("1.%1").arg(F + Leg - 1)), Order.indexOf(QStringLiteral("1.%1").arg(F + Leg)))
            << qPrintable(Order);
    // Closing with OK brings back the order as it was first built, so the spread of A's legs does
    // not last.
    EXPECT_EQ(Order, Built);
}

TEST_F(RunningOrderPageTest, ScreenshotOfTheRunningOrderPage)
{
    SixEntries();
    OverallRaces->StartMethod.SetValue(3, QLatin1Char('G'));
    TRunningOrderPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    // A fixed size keeps the pictures of different runs comparable.
    SetupMeetingsForm->resize(1100, 650);
    Page->MeetingOverallStringGridSelectCell(2);
    const QImage Picture = SetupMeetingsForm->grab().toImage();
    EXPECT_FALSE(Picture.isNull());
    // Without the variable the test only proves that the screen can be drawn; with it the picture
    // is kept too.
    if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty())
        Picture.save(Folder + QStringLiteral("/RunningOrderPage.png"));
}

}  // namespace
