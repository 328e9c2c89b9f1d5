/*
 * Drives the frequency panel of the drivers page through its own widgets, then checks what reached
 * the global race entries, the driver grid, the recorded dialogs and the recorded calls. The
 * fixture lays out two race rows with named drivers and Open() builds the window on them. Stored
 * texts and preferences the window should start from are therefore written before Open(), while a
 * value changed afterwards tests how the panel catches up. Preferences, entries, the race and
 * driver on screen and the display mode are globals shared with the code under test.
 */
#include "setup/DriverFrequencyPanel.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvEdit.h"
#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "progression/SetupWindows.h"
#include "setup/DriversPage.h"
#include "setup/Frequencies.h"
#include "setup/MeetingsScreen.h"
#include "setup/TurnDialFrequency.h"

#include "SetupTest.h"
#include "../support/TestSupport.h"

#include <QSize>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QApplication>
#include <QTest>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

class DriverFrequencyPanelTest : public TSetupTest {
protected:
    // The base runs first, so the values set here are laid over whatever it prepared. Race row 1
    // gets Ann in slot 1 and Bob in slot 2, row 2 gets Cy, and the screen starts on race 1, slot
    // 1, which makes Ann the selected entry.
    void SetUp() override
    {
        TSetupTest::SetUp();
        TPreferences& P = *LivePreferences;
        P.MaximumCarsInRace = 4;
        P.OptionsFrequencies = true;
        // Three positions for each entry: this limit is what makes the fourth pick run out of room
        // in the picking test.
        P.NumberFrequencies = 3;
        P.FreqConvScreen = 3;
        // The colour test expects 29.745 to turn into exactly this text, so the two have to be
        // changed together.
        P.FreqConv3.SetValue(2, QStringLiteral("Red"));
        SetupPageIndex = SetupDriversPage;
        ScreenRaceNumber = 1;
        ScreenDriverNumber = 1;
        RaceRunningState = RUNNING_NOTHING;
        RaceRow(1, QStringLiteral("Stock"), QLatin1Char(' '), 1, 0);
        RaceRow(2, QStringLiteral("Buggy"), QLatin1Char(' '), 1, 0);
        RaceEntries->Name.SetValue(1, 1, QStringLiteral("Ann"));
        RaceEntries->Name.SetValue(1, 2, QStringLiteral("Bob"));
        RaceEntries->Name.SetValue(2, 1, QStringLiteral("Cy"));
        SetOrderText(QStringLiteral("1.1 2.1"));
        MeetingDataLoaded = true;
        OverallRaceNumber = 1;
        // The View button changes this global mode, so it is kept here and put back in TearDown;
        // otherwise one test's last mode would be the next one's first.
        FKeptMode = FrequencyDisplayMode;
        GuardWindows.emplace(SetupWindowsRoutine, &SetupScreenShownState);
    }

    // The window goes first, while the replaced routine and the globals it was built on are still
    // in place. Deleting null does nothing, so a test that never opened the window passes through
    // here as well.
    void TearDown() override
    {
        delete SetupMeetingsForm.data();
        GuardWindows.reset();
        FrequencyDisplayMode = FKeptMode;
        TSetupTest::TearDown();
    }

    // Returns null when the window is missing or its page has another type. The check inside is an
    // EXPECT because gtest's ASSERT macros return without a value and cannot be used in a function
    // that returns one; callers assert on the result instead.
    TDriversPage* Open()
    {
        ShowMeetingsScreen(false, false);
        EXPECT_TRUE(SetupMeetingsForm);
        return SetupMeetingsForm ? dynamic_cast<TDriversPage*>(SetupMeetingsForm->findChild<QWidget*>(QStringLiteral("DriversPage")))
                                 : nullptr;
    }

    // Finds a child by object name and type, so it serves actions as well as widgets. The window
    // must be open, and the result is null when the name or the type does not match.
    template <class T>
    T* Control(const char* Name) const
    {
        return SetupMeetingsForm->findChild<T*>(QString::fromLatin1(Name));
    }

    // Column 2 holds the frequency, and the grid row equals the slot, so slot 1 is read from row
    // 1.
    QString GridFrequency(int Slot) const { return Control<TtvStringGrid>("MeetingDriversStringGrid")->Cells(2, Slot); }

    // Matching by prefix lets an item carry more text after the frequency. The signal is emitted
    // by hand because Qt sends activated for a user's choice, not for an index set in code. A
    // failed ASSERT leaves only this helper, and the calling test goes on.
    void Pick(const QString& Text)
    {
        auto* Box = Control<QComboBox>("QuickFrequencyComboBox");
        const int Index = Box->findText(Text, Qt::MatchStartsWith);
        ASSERT_GE(Index, 0) << Text.toStdString();
        emit Box->activated(Index);
    }

    int Count(const QString& Start) const
    {
        int Found = 0;
        for (const QString& Text : Dialogs.Texts())
            Found += Text.startsWith(Start) ? 1 : 0;
        return Found;
    }

    // Optional because the replacement has to begin inside SetUp and end inside TearDown, not with
    // the fixture object's own lifetime.
    std::optional<TScopedSeam<TSetupWindowsRoutine>> GuardWindows;
    uint8_t FKeptMode = 3;
};

// An entry with no band stored counts as open: the button names what it would switch off and the
// edits are hidden. Switching off moves it to the fixed band, and its grid cell turns blank since
// no frequency has been given yet.
TEST_F(DriverFrequencyPanelTest, ANewEntryIsOpenUntilSwitchedOff)
{
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    EXPECT_EQ(GridFrequency(1), QStringLiteral("2.4Ghz Open"));
    auto* Clear = Control<QPushButton>("ClearSpecialLabel");
    EXPECT_EQ(Clear->text(), QStringLiteral("Switch off 2.4Ghz Open"));
    EXPECT_TRUE(Control<TtvEdit>("FrequencyEdit1")->isHidden());
    Clear->click();
    EXPECT_EQ(RaceEntries->FreqBand1.GetValue(1, 1), FixedFrequenciesBand);
    EXPECT_FALSE(Control<TtvEdit>("FrequencyEdit1")->isHidden());
    EXPECT_EQ(GridFrequency(1), QString());
}

TEST_F(DriverFrequencyPanelTest, PicksFillPositionsInTurnAndAFourthIsRefused)
{
    ASSERT_NE(Open(), nullptr);
    Pick(QStringLiteral("29.745"));
    Pick(QStringLiteral("40.665"));
    EXPECT_EQ(RaceEntries->Frequencies.GetValue(1, 1, 1), QStringLiteral("29.745"));
    EXPECT_EQ(RaceEntries->Frequencies.GetValue(1, 1, 2), QStringLiteral("40.665"));
    EXPECT_EQ(Control<TtvEdit>("FrequencyEdit2")->text(), QStringLiteral("40.665"));
    // The grid still shows position 1 after the second pick; filling a further position does not
    // change the frequency in use.
    EXPECT_EQ(GridFrequency(1), QStringLiteral("29.745"));
    Pick(QStringLiteral("40.675"));
    // The third pick takes the last free position silently, so the message counted below can only
    // come from the fourth.
    EXPECT_EQ(Count(QStringLiteral("No blank frequencies")), 0);
    Pick(QStringLiteral("40.685"));
    EXPECT_EQ(Count(QStringLiteral("No blank frequencies for driver: Ann")), 1);
    // The refused 40.685 must not have overwritten the last position.
    EXPECT_EQ(RaceEntries->Frequencies.GetValue(1, 1, 3), QStringLiteral("40.675"));
}

// Bob's entry holds one text the conversion table knows and one it does not: 29.745 becomes Red,
// while Purple stays as it is. The button steps through Frequency, Channels and Colour and then
// starts again.
TEST_F(DriverFrequencyPanelTest, TheColourModeRewritesKnownFrequencies)
{
    RaceEntries->FreqBand1.SetValue(1, 2, FixedFrequenciesBand);
    RaceEntries->Frequencies.SetValue(1, 2, 1, QStringLiteral("29.745"));
    RaceEntries->Frequencies.SetValue(1, 2, 2, QStringLiteral("Purple"));
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    auto* View = Control<QPushButton>("ViewFreqToolButton");
    EXPECT_EQ(View->text(), QStringLiteral("Frequency"));
    View->click();
    EXPECT_EQ(View->text(), QStringLiteral("Channels"));
    View->click();
    EXPECT_EQ(View->text(), QStringLiteral("Colour"));
    // Choosing the entry is what rewrites its stored texts, so this has to follow the mode
    // changes.
    Page->MeetingDriversStringGridSelectCell(2);
    EXPECT_EQ(RaceEntries->Frequencies.GetValue(1, 2, 1), QStringLiteral("Red"));
    EXPECT_EQ(RaceEntries->Frequencies.GetValue(1, 2, 2), QStringLiteral("Purple"));
    EXPECT_EQ(Control<TtvEdit>("FrequencyEdit1")->text(), QStringLiteral("Red"));
    View->click();
    EXPECT_EQ(View->text(), QStringLiteral("Frequency"));
}

TEST_F(DriverFrequencyPanelTest, TypingTheOpenRadioTextMakesTheEntryOpen)
{
    RaceEntries->FreqBand1.SetValue(1, 1, FixedFrequenciesBand);
    ASSERT_NE(Open(), nullptr);
    auto* Edit = Control<TtvEdit>("FrequencyEdit1");
    Edit->setText(LivePreferences->FrequencySetToOpenRadio);
    // Setting the text in code does not send editingFinished, so the end of typing is signalled by
    // hand.
    emit Edit->editingFinished();
    EXPECT_EQ(RaceEntries->FreqBand1.GetValue(1, 1), OpenRadioBand);
    EXPECT_EQ(GridFrequency(1), QStringLiteral("2.4Ghz Open"));
}

TEST_F(DriverFrequencyPanelTest, TypedFrequenciesAreKeptWhenTheEditIsLeftByTabOrAClick)
{
    // Its window is wider than the test program's own screen: it runs on one of the size the
    // program is used on, where the window stays as the test sized it.
    if (RanOnScreen(QSize(1366, 768)))
        return;
    RaceEntries->FreqBand1.SetValue(1, 1, FixedFrequenciesBand);
    ASSERT_NE(Open(), nullptr);
    SetupMeetingsForm->resize(1300, 760);
    SetupMeetingsForm->show();
    QApplication::setActiveWindow(SetupMeetingsForm);
    // A widget has keyboard focus only in the active window, so the focus check in the loop
    // depends on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(SetupMeetingsForm));
    auto* Grid = Control<TtvStringGrid>("MeetingDriversStringGrid");
    const std::pair<const char*, std::function<void(TtvEdit*)>> Ways[] = {
        {"FrequencyEdit1", [](TtvEdit* Edit) { QTest::keyClick(Edit, Qt::Key_Tab); }},
        {"FrequencyEdit2",
         [Grid](TtvEdit*) {
             // CellRect is relative to the grid, but the click goes to its viewport, hence the
             // mapping. Row 1 is Ann's own line, so the click takes the focus away without
             // choosing another driver.
             QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->viewport()->mapFrom(Grid, Grid->CellRect(1, 1).center()));
         }},
    };
    const QString Typed[] = {QStringLiteral("29.745"), QStringLiteral("40.665")};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(Ways[i].first);
        auto* Edit = Control<TtvEdit>(Ways[i].first);
        Edit->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(Edit->hasFocus());
        Edit->selectAll();
        QTest::keyClicks(Edit, Typed[i]);
        Ways[i].second(Edit);
        // Positions count from 1 and the arrays from 0: with i = 1, FrequencyEdit2 must have put
        // 40.665 in position 2.
        EXPECT_EQ(RaceEntries->Frequencies.GetValue(1, 1, i + 1), Typed[i]);
    }
    EXPECT_EQ(GridFrequency(1), QStringLiteral("29.745"));
}

// The copy dates from opening, when both rows held 29.745; both are then overwritten with 40.665.
// Restoring on row 2 leaves 40.665, and restoring back on row 1 brings 29.745 again, which also
// shows that the copy outlives a visit to another race.
TEST_F(DriverFrequencyPanelTest, RestoreTouchesOnlyTheRowTheCopyWasTakenFrom)
{
    for (int Row = 1; Row <= 2; ++Row) {
        RaceEntries->FreqBand1.SetValue(Row, 1, FixedFrequenciesBand);
        RaceEntries->Frequencies.SetValue(Row, 1, 1, QStringLiteral("29.745"));
    }
    ASSERT_NE(Open(), nullptr);
    RaceEntries->Frequencies.SetValue(1, 1, 1, QStringLiteral("40.665"));
    RaceEntries->Frequencies.SetValue(2, 1, 1, QStringLiteral("40.665"));
    ScreenRaceNumber = 2;
    SetupMeetingsForm->RefreshMeetingScreen(false);
    Control<QAction>("RestoreFreqsButton")->trigger();
    EXPECT_EQ(RaceEntries->Frequencies.GetValue(2, 1, 1), QStringLiteral("40.665")) << "another race row keeps its own";
    ScreenRaceNumber = 1;
    SetupMeetingsForm->RefreshMeetingScreen(false);
    Control<QAction>("RestoreFreqsButton")->trigger();
    EXPECT_EQ(RaceEntries->Frequencies.GetValue(1, 1, 1), QStringLiteral("29.745"));
}

// Ann and Bob clash on 29.745 and only Bob has a second choice, so the clash can be solved only by
// moving him to position 2. FreqUsed holds that position number, and the grid shows the frequency
// found there.
TEST_F(DriverFrequencyPanelTest, FixFreqResolvesTheRaceShown)
{
    for (int Slot = 1; Slot <= 2; ++Slot) {
        RaceEntries->FreqBand1.SetValue(1, Slot, FixedFrequenciesBand);
        RaceEntries->Frequencies.SetValue(1, Slot, 1, QStringLiteral("29.745"));
    }
    RaceEntries->Frequencies.SetValue(1, 2, 2, QStringLiteral("40.665"));
    ASSERT_NE(Open(), nullptr);
    Control<QPushButton>("FreqResolnButton")->click();
    EXPECT_EQ(RaceEntries->FreqUsed.GetValue(1, 2), 2);
    EXPECT_EQ(GridFrequency(2), QStringLiteral("40.665"));
}

TEST_F(DriverFrequencyPanelTest, BrcaAsksFirstThenForTheRoundOfTheNextRace)
{
    ASSERT_NE(Open(), nullptr);
    auto* Brca = Control<QPushButton>("BRCAFreqButton");
    {
        // The inner block gives the refused attempt a recorder of its own, so its count is not
        // mixed with the second attempt's.
        const TRecordedCalls Recorded;
        Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("frequency resolution across ALL races"));
        Brca->click();
        EXPECT_EQ(Recorded.Count(QStringLiteral("GetRound")), 0);
    }
    const TRecordedCalls Recorded;
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("frequency resolution across ALL races"));
    // The round chooser opens on the round of the next race with one final item; it is cancelled.
    bool Asked = false;
    // Registered before the click, because a modal dialog keeps the click from returning until it
    // is closed.
    RunOnModalDialog([&Asked](TCustomDialogForm* Dialog) {
        Asked = true;
        EXPECT_EQ(Dialog->windowTitle(), LivePreferences->DescriptionMeetingRound + QStringLiteral(" Number"));
        auto* List = Dialog->findChild<QListWidget*>(QStringLiteral("RoundList"));
        // A missing list is reported without leaving the handler: the Cancel click below must
        // still be reached, or the dialog would stay open and the test would hang.
        if (List != nullptr) {
            EXPECT_EQ(List->currentRow(), 0);
            EXPECT_EQ(List->item(List->count() - 1)->text(), LivePreferences->DescriptionMeetingFinal);
        } else {
            ADD_FAILURE() << "no round list";
        }
        Dialog->CancelButton->click();
    });
    Brca->click();
    // Without this, a chooser that never opened would skip the handler's checks unnoticed.
    EXPECT_TRUE(Asked);
    EXPECT_EQ(Recorded.Count(QStringLiteral("SaveTemporaryEntries")), 0) << "the chooser was cancelled";
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join('\n').toStdString();
}

TEST_F(DriverFrequencyPanelTest, FreqSettingsMakesTheEditsAgain)
{
    ASSERT_NE(Open(), nullptr);
    // Changed after opening, in place of a user editing the preferences form, so the panel has to
    // go from three edits to five.
    LivePreferences->NumberFrequencies = 5;
    const TRecordedCalls Recorded;
    Control<QPushButton>("FrequenciesSettingsLabel")->click();
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("OpenPreferencesForm")), QList<QStringList>{{QStringLiteral("Frequencies")}});
    EXPECT_NE(Control<TtvEdit>("FrequencyEdit5"), nullptr);
    // Counting catches old edits left behind: three old ones beside five new ones would give
    // eight. The pattern takes a single digit, so it covers up to nine positions.
    EXPECT_EQ(SetupMeetingsForm->findChildren<TtvEdit*>(QRegularExpression(QStringLiteral("^FrequencyEdit\\d$"))).size(), 5);
}

TEST_F(DriverFrequencyPanelTest, SwitchedOffFrequenciesHideThePanelAndCommands)
{
    LivePreferences->OptionsFrequencies = false;
    ASSERT_NE(Open(), nullptr);
    // isHidden reports the panel's own state, whereas isVisible on a widget would also depend on
    // its window being shown.
    EXPECT_TRUE(Control<QWidget>("FrequenciesPanel")->isHidden());
    EXPECT_FALSE(Control<QWidget>("NoFrequenciesPanel")->isHidden());
    EXPECT_FALSE(Control<QAction>("RestoreFreqsButton")->isVisible());
}

}  // namespace

namespace {

// Switched to channels, the selected entry's texts are converted at once: its "Selected" list,
// its edits and its line of the grid show channels; another entry keeps its texts until chosen.
TEST_F(DriverFrequencyPanelTest, TheSelectedEntryShowsTheNewFormAtOnce)
{
    for (int Slot : {1, 2})
        RaceEntries->FreqBand1.SetValue(1, Slot, FixedFrequenciesBand);
    RaceEntries->Frequencies.SetValue(1, 1, 1, QStringLiteral("29.765"));
    RaceEntries->Frequencies.SetValue(1, 1, 2, QStringLiteral("40.665"));
    RaceEntries->Frequencies.SetValue(1, 2, 1, QStringLiteral("40.675"));
    // The expected texts come from the converter itself, so no channel name is fixed here; 1 is
    // the form that a single click on the View button leads to.
    const QString First = ConvertFrequencyText(QStringLiteral("29.765"), 1);
    const QString Second = ConvertFrequencyText(QStringLiteral("40.665"), 1);
    // If the text came back unchanged, the comparisons below would hold even with no conversion
    // done.
    ASSERT_NE(First, QStringLiteral("29.765")) << "the table knows the frequency";
    TDriversPage* Page = Open();
    ASSERT_NE(Page, nullptr);
    ASSERT_EQ(ScreenDriverNumber, 1);
    auto* Selected = Control<QComboBox>("SelectedFrequencyComboBox");
    // List items are the position, a space and the text, which is why the later checks put "1 "
    // and "2 " in front.
    ASSERT_EQ(Selected->itemText(0), QStringLiteral("1 29.765"));

    QTest::mouseClick(Control<QPushButton>("ViewFreqToolButton"), Qt::LeftButton);
    ASSERT_EQ(Control<QPushButton>("ViewFreqToolButton")->text(), QStringLiteral("Channels"));
    EXPECT_EQ(RaceEntries->Frequencies.GetValue(1, 1, 1), First);
    EXPECT_EQ(RaceEntries->Frequencies.GetValue(1, 1, 2), Second);
    ASSERT_GE(Selected->count(), 2);
    EXPECT_EQ(Selected->itemText(0), QStringLiteral("1 ") + First);
    EXPECT_EQ(Selected->itemText(1), QStringLiteral("2 ") + Second);
    EXPECT_EQ(Control<TtvEdit>("FrequencyEdit1")->text(), First);
    EXPECT_EQ(GridFrequency(1), First);
    // Bob's entry shows in the new form too; its text is rewritten when he is chosen.
    EXPECT_EQ(GridFrequency(2), ConvertFrequencyText(QStringLiteral("40.675"), 1));
    EXPECT_EQ(RaceEntries->Frequencies.GetValue(1, 2, 1), QStringLiteral("40.675"));
}

}  // namespace
