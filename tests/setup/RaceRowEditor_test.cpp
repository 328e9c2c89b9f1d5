/*
 * Checks the editor of a single race row, both alone, as a TRaceRowEditor bound to a row, and
 * inside the setup form, where FocusRaceRow chooses the row. Input goes in as key and mouse
 * events, and the outcome is read from the global tables, the run order and the controls
 * themselves. Class-wide settings spread to the rows that share a class name, so the common
 * meeting has two Stock groups to receive them and one Buggy row to stay untouched. Preferences
 * and rows are set up before the form opens or the editor is bound.
 */
#include "setup/RaceRowEditor.h"

#include "kit/tvCheckBox.h"
#include "kit/tvComboBox.h"
#include "kit/tvEdit.h"
#include "kit/tvWindowUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "meeting/MeetingRoutines.h"
#include "setup/EntryFees.h"
#include "setup/MeetingsScreen.h"
#include "setup/RaceRows.h"

#include "SetupTest.h"
#include "support/ManagedDisplay.h"

#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// CountBeep takes no argument and has no object, so its count has to live outside the fixture.
int Beeps = 0;
void CountBeep() { ++Beeps; }

// A test starts on race row 1 of the race data page with nothing running and ten cars allowed in a
// race. The expected limits and row numbers in the tests rest on these values.
class RaceRowEditorTest : public TSetupTest {
protected:
    void SetUp() override
    {
        // The base class goes first, so that the values below are set on top of whatever it
        // prepares.
        TSetupTest::SetUp();
        // The counter outlives a fixture, so beeps of the previous test would otherwise be counted
        // here.
        Beeps = 0;
        LivePreferences->MaximumCarsInRace = 10;
        SetupPageIndex = SetupRaceDataPage;
        ScreenRaceNumber = 1;
        RaceRunningState = RUNNING_NOTHING;
    }

    void TearDown() override
    {
        // The form goes before the base class tears down. Deleting a null pointer does nothing, so
        // tests that open no form can pass through here too.
        delete SetupMeetingsForm.data();
        TSetupTest::TearDown();
    }

    // Stock A and B (two heats, two finals) and Buggy (two heats, one final), heats then finals.
    static void FinalsMeeting()
    {
        RaceRow(1, QStringLiteral("Stock"), QLatin1Char('A'), 2, 2);
        RaceRow(2, QStringLiteral("Stock"), QLatin1Char('B'), 2, 2);
        RaceRow(3, QStringLiteral("Buggy"), QLatin1Char(' '), 2, 1);
        // Finals are numbered after the meeting's full number of heat rounds, not after the heats
        // a class runs. Stock has two heats, yet its first final is round NumberOfHeatRounds + 1.
        const int Final = NumberOfHeatRounds + 1;
        // The first arg fills each %1 and the second each %2, so Stock gets two finals per group
        // while Buggy, without a "3.%2", gets one.
        SetOrderText(QStringLiteral("1.1 2.1 3.1 1.2 2.2 3.2 1.%1 2.%1 3.%1 1.%2 2.%2").arg(Final).arg(Final + 1));
        MeetingDescription = QStringLiteral("Club Day");
        MeetingDataLoaded = true;
        OverallRaceNumber = 1;
    }

    // Types Text into a bound edit with real keys and leaves it with Enter.
    void TypeKeys(const char* Name, const QString& Text) { TypeInto(Control<TtvEdit>(Name), Text); }
    // Selecting the old text makes the first key replace it: 5 typed over 10 gives 5 and not 105.
    // Setting the text directly would skip the key handling and the leaving of the edit, where
    // limits, beeps and storing are tested.
    static void TypeInto(TtvEdit* Edit, const QString& Text)
    {
        Edit->setFocus();
        Edit->selectAll();
        QTest::keyClicks(Edit, Text);
        QTest::keyClick(Edit, Qt::Key_Return);
    }

    // The notice's number is the first half of each recorded pair.
    int NoticeCount(int Number) const
    {
        return int(std::count_if(Notices.begin(), Notices.end(), [Number](const auto& Notice) { return Notice.first == Number; }));
    }

    // As a member it exists from before SetUp until after TearDown, so beeps made while the form
    // is being deleted still reach the counter.
    const TScopedSeam<TBeepRoutine> BeepCounter{BeepRoutine, &CountBeep};
};

// Joins text and key, as in "Finals=F", so that one comparison covers wording, key and order
// together.
QStringList Texts(const QList<TKeyedItem>& Items)
{
    QStringList Result;
    for (const TKeyedItem& Item : Items)
        Result << Item.Text + QLatin1Char('=') + Item.Key;
    return Result;
}

TEST_F(RaceRowEditorTest, TheMethodListFollowsTheOptionsAndTheEnduroMeeting)
{
    struct TCase {
        bool ChTrees;
        bool Rounds;
        QStringList Expected;
    };
    // The four cases are all combinations of the two options. Christmas Trees goes in between
    // Finals and Bump Ups while Rounds goes to the end, so Bump Ups is at index 1 or 2 depending
    // on the options.
    const TCase Cases[] = {
        {false, false, {"Finals=F", "Bump Ups=P"}},
        {true, false, {"Finals=F", "Christmas Trees=C", "Bump Ups=P"}},
        {false, true, {"Finals=F", "Bump Ups=P", "Rounds=R"}},
        {true, true, {"Finals=F", "Christmas Trees=C", "Bump Ups=P", "Rounds=R"}},
    };
    RaceRow(1, QStringLiteral("Stock"), QLatin1Char('A'), 2, 1);
    for (const TCase& Case : Cases) {
        LivePreferences->OptionsChTrees = Case.ChTrees;
        LivePreferences->OptionsRoundsRaces = Case.Rounds;
        EXPECT_EQ(Texts(RaceMethodItems()), Case.Expected);
    }
    // Both options are still on from the last case, yet the Enduro row leaves its own method as
    // the sole choice.
    RaceData->Method.SetValue(1, QChar(RACE_METHOD_ENDURO));
    EXPECT_EQ(Texts(RaceMethodItems()), QStringList({"Enduro=E"}));
}

TEST_F(RaceRowEditorTest, TheStartListLeavesOutTheStartsNotInUse)
{
    TPreferences& P = *LivePreferences;
    P.OptionsIGridStart = false;
    P.OptionsRollStart = false;
    EXPECT_EQ(Texts(StartMethodItems(false)),
              QStringList({"Heads Up Start=G", "Fastest lap(s)=Q", "IFMAR (called)=S", "IFMAR (uncalled)=U"}));
    P.OptionsIGridStart = true;
    P.OptionsRollStart = true;
    // The four starts listed above plus the two that the options had switched off.
    EXPECT_EQ(StartMethodItems(false).size(), 6);
    // Passing true adds a default entry, and it comes last.
    EXPECT_EQ(Texts(StartMethodItems(true)).last(), "(default)=D");
    EXPECT_EQ(GridMethodItems().size(), 9);
    const QList<TKeyedItem> Grids = GridMethodItems();
    // Key Q, the fastest laps, is a way to start a race but is not offered as a grid.
    EXPECT_TRUE(std::none_of(Grids.begin(), Grids.end(), [](const TKeyedItem& Item) { return Item.Key == QLatin1Char('Q'); }));
}

TEST_F(RaceRowEditorTest, ListsAndCountsTheEditorWorksOut)
{
    RaceRow(1, QStringLiteral("Stock"), QLatin1Char('A'), 2, 1);
    RaceRow(2, QStringLiteral("Stock"), QLatin1Char('B'), 2, 1);
    EXPECT_EQ(MarshalGroupItems(), QStringList({"(No group)", "Group: 1", "Group: 2"}));
    // With group 3 in use the list runs to 4, which leaves one unused number to begin a new group
    // with.
    RaceData->MarshalGroup.SetValue(2, 3);
    EXPECT_EQ(MarshalGroupItems().last(), "Group: 4");

    // With three finals two may be dropped, so that at least one counts. With one final or none
    // the answer is -1 and not 0, which sets "nothing to drop" apart from a real limit.
    EXPECT_EQ(DroppedLegsLimit(1), -1);
    EXPECT_EQ(DroppedLegsLimit(0), -1);
    EXPECT_EQ(DroppedLegsLimit(3), 2);

    EXPECT_EQ(GroupCaptionsForMethod(QLatin1Char('F')).Labels, QStringList({"A Final", "B Final", "Lower Finals"}));
    EXPECT_EQ(GroupCaptionsForMethod(QLatin1Char('C')).Labels.size(), 4);
    EXPECT_EQ(GroupCaptionsForMethod(QLatin1Char('P')).Labels, QStringList({"to A", "to B", "to C"}));
    EXPECT_TRUE(GroupCaptionsForMethod(QLatin1Char('R')).Labels.isEmpty());
    EXPECT_EQ(GroupCaptionsForMethod(QLatin1Char('R')).Explanation, "Rounds - not used");
    EXPECT_TRUE(GroupCaptionsForMethod(QLatin1Char('E')).Keep);

    RaceEntries->Name.SetValue(1, 1, QStringLiteral("Ann Baker"));
    // Slots 2 and 3 stay empty. The text counts names, so it says 2 although the last name is in
    // slot 4.
    RaceEntries->Name.SetValue(1, 4, QStringLiteral("Bob Carter"));
    EXPECT_EQ(ContainedDriversText(1), "(contains 2 " + LivePreferences->DescriptionDriver + "s)");
    // A practice row gets an empty text, even with names in its slots.
    RaceData->ControlPractice.SetValue(1, true);
    EXPECT_EQ(ContainedDriversText(1), QString());
}

TEST_F(RaceRowEditorTest, TheRaceDirectorListHoldsEveryEnteredDriverOnce)
{
    RaceRow(1, QStringLiteral("Stock"), QLatin1Char('A'), 2, 1);
    RaceRow(2, QStringLiteral("Buggy"), QLatin1Char(' '), 2, 1);
    RaceEntries->Name.SetValue(1, 1, QStringLiteral("  zoe Hart "));
    RaceEntries->Name.SetValue(1, 3, QStringLiteral("Ann Baker"));
    RaceEntries->Name.SetValue(2, 2, QStringLiteral("ANN BAKER"));
    RaceEntries->Name.SetValue(2, 5, QStringLiteral("bob Carter"));
    // Slot 10 is the last in use, since SetUp allows ten cars. Al Dunn is written late but is
    // listed first among the drivers.
    RaceEntries->Name.SetValue(2, 10, QStringLiteral("Al Dunn"));
    // Past the slots in use: not entered.
    RaceEntries->Name.SetValue(2, 11, QStringLiteral("Cy Roe"));
    // Names are trimmed before sorting; with its leading spaces "zoe Hart" would come first. The
    // two spellings of Ann Baker differ in case alone and become one entry, in the spelling met
    // first.
    EXPECT_EQ(RaceDirectorItems(), QStringList({NoRaceDirector, "Al Dunn", "Ann Baker", "bob Carter", "zoe Hart"}));

    // The editor offers them, and a row's earlier choice stays in its list.
    RaceData->RaceDirector.SetValue(2, QStringLiteral("Old Hand"));
    TRaceRowEditor Editor;
    Editor.Bind(2);
    auto* Box = Editor.findChild<TtvComboBox*>(QStringLiteral("RaceDirectorComboBox"));
    // Six entries are the "no director" line, the four drivers and Old Hand, who is not entered
    // and is therefore added after the sorted names.
    ASSERT_EQ(Box->count(), 6);
    EXPECT_EQ(Box->itemText(2), "Ann Baker");
    EXPECT_EQ(Box->itemText(5), "Old Hand");
    EXPECT_EQ(Box->currentText(), "Old Hand");
}

TEST_F(RaceRowEditorTest, LimitsHoldWithABeep)
{
    FinalsMeeting();
    ASSERT_NE(Open(), nullptr);
    // 12000 is brought down to the limit rather than refused, and the table, the edit and the
    // single beep have to agree on it.
    TypeKeys("DefaultHeatDurationEdit", QStringLiteral("12000"));
    EXPECT_EQ(RaceData->DefaultHeatTime.GetValue(1), 9999);
    EXPECT_EQ(Control<TtvEdit>("DefaultHeatDurationEdit")->text(), "9999");
    EXPECT_EQ(Beeps, 1);

    struct TCase {
        const char* Edit;
        const char* Typed;
        int Expected;
        int ExpectedBeeps;
    };
    const int Heats = NumberOfHeatRounds;
    // A value outside the range becomes the nearest limit with one beep, at the bottom too: 0
    // heats becomes 1. 9999 and 10000 lie on either side of a limit, so the first must stay
    // silent. Stock A has two finals, so 5 dropped becomes 1, and 11 cars become the ten set in
    // SetUp.
    const TCase Cases[] = {
        {"DefaultFinalDurationEdit", "9999", 9999, 0},
        {"DefaultFinalDurationEdit", "10000", 9999, 1},
        {"NumHeatsEdit", "99", Heats, 1},
        {"NumHeatsEdit", "0", 1, 1},
        {"NumDroppedFinalsEdit", "5", 1, 1},
        {"MaxCarsInRaceClassEdit", "11", 10, 1},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QString::fromLatin1(Case.Edit), QString::fromLatin1(Case.Typed)).toStdString());
        // Starting from zero makes the count belong to this case alone.
        Beeps = 0;
        TypeKeys(Case.Edit, QString::fromLatin1(Case.Typed));
        EXPECT_EQ(Control<TtvEdit>(Case.Edit)->text().toInt(), Case.Expected);
        EXPECT_EQ(Beeps, Case.ExpectedBeeps);
    }
    // The loop read the text of the edits; these lines check that the limited values reached the
    // table as well.
    EXPECT_EQ(RaceData->DefaultFinalTime.GetValue(1), 9999);
    EXPECT_EQ(RaceData->DroppedLegs.GetValue(1), 1);

    // With one final only no final may be dropped.
    SetupMeetingsForm->FocusRaceRow(3);
    Beeps = 0;
    TypeKeys("NumDroppedFinalsEdit", QStringLiteral("1"));
    EXPECT_EQ(RaceData->DroppedLegs.GetValue(3), 0);
}

// Binding a row does more than show it: a count of 0 finals is raised to 1 in the table when the
// row's method runs finals. Practices, Super Pole and rounds keep their 0.
TEST_F(RaceRowEditorTest, AFocusedRowWithFinalsRunsAtLeastOne)
{
    // Switches the rounds method on, so that the last case uses a method the list offers.
    LivePreferences->OptionsRoundsRaces = true;
    struct TCase {
        const char* What;
        QChar Method;
        bool Practice;
        bool SuperPole;
        int Finals;
    };
    const TCase Cases[] = {
        {"finals", u'F', false, false, 1},
        {"bump ups", u'P', false, false, 1},
        {"controlled practice", u'F', true, false, 0},
        {"Super Pole", u'F', false, true, 0},
        {"rounds", u'R', false, false, 0},
    };
    for (const TCase& Case : Cases) {
        // The row is written afresh because the previous Bind may have raised its finals to 1,
        // which would hide a failure in this case.
        RaceRow(1, QStringLiteral("Stock"), QLatin1Char('A'), 2, 0);
        RaceData->Method.SetValue(1, Case.Method);
        RaceData->ControlPractice.SetValue(1, Case.Practice);
        RaceData->SuperPole.SetValue(1, Case.SuperPole);
        TRaceRowEditor Editor;
        Editor.Bind(1);
        EXPECT_EQ(RaceData->NumberFinals.GetValue(1), Case.Finals) << Case.What;
        EXPECT_EQ(Editor.findChild<TtvEdit*>(QStringLiteral("NumFinalsEdit"))->text().toInt(), Case.Finals) << Case.What;
    }
    // A count already set is left alone.
    RaceRow(1, QStringLiteral("Stock"), QLatin1Char('A'), 2, 3);
    RaceData->Method.SetValue(1, QLatin1Char('F'));
    RaceData->ControlPractice.SetValue(1, false);
    RaceData->SuperPole.SetValue(1, false);
    TRaceRowEditor Editor;
    Editor.Bind(1);
    EXPECT_EQ(RaceData->NumberFinals.GetValue(1), 3);
}

TEST_F(RaceRowEditorTest, APracticeRowShowsItsOwnSettingsWithTheirLimits)
{
    RaceRow(1, QStringLiteral("Controlled Practice"), QLatin1Char(' '), 3, 0);
    RaceData->ControlPractice.SetValue(1, true);
    RaceData->PracticeEliminateMinSecs2.SetValue(1, QLatin1Char('S'));
    RaceData->GapMinsSecs.SetValue(1, QLatin1Char('S'));
    RaceRow(2, QStringLiteral("Stock"), QLatin1Char('A'), 2, 1);
    // A widget counts as visible only when its parents are shown too, so the editor needs a shown
    // window before visibility can be tested. The window also owns the editor and deletes it at
    // the end of the test.
    QWidget Window;
    auto* Editor = new TRaceRowEditor(&Window);
    Window.show();
    Editor->Bind(1);
    const auto Shown = [&](const char* Name) { return Editor->findChild<QWidget*>(QString::fromLatin1(Name))->isVisible(); };
    EXPECT_TRUE(Shown("ControlPracticeGroupBox"));
    EXPECT_FALSE(Shown("ClassWideGroupBox"));
    EXPECT_FALSE(Shown("GroupSettingsPanel"));
    EXPECT_FALSE(Shown("InEachGroupBox"));
    EXPECT_TRUE(Shown("RaceDirectorComboBox"));
    // Each of these lists reads its own field. The first elimination's unit was not set above and
    // shows "Mins", while the two set to S show "Secs".
    EXPECT_EQ(Editor->findChild<TtvComboBox*>(QStringLiteral("PracticeEliminateMinSecs2ComboBox"))->currentText(), "Secs");
    EXPECT_EQ(Editor->findChild<TtvComboBox*>(QStringLiteral("PracticeEliminateMinSecs1ComboBox"))->currentText(), "Mins");
    EXPECT_EQ(Editor->findChild<TtvComboBox*>(QStringLiteral("PracticeGapMinsSecsComboBox"))->currentText(), "Secs");
    EXPECT_EQ(Editor->findChild<TtvEdit*>(QStringLiteral("PracticeSessionsEdit"))->text(), "3");

    struct TCase {
        const char* Edit;
        const char* Typed;
        int Stored;
        int BeepsHeard;
    };
    // The first two edits get a value over their limit and then a valid one, so the table ends up
    // with the valid one. The other edits get a single value within their range.
    const TCase Cases[] = {
        {"PracticeDurationEdit", "12000", 9999, 1},
        {"PracticeDurationEdit", "15", 15, 0},
        {"PracticeSessionsEdit", "99", NumberOfHeatRounds, 1},
        {"PracticeSessionsEdit", "4", 4, 0},
        {"PracticeMinimumLapEdit", "6", 6, 0},
        {"PracticeGapEdit", "30", 30, 0},
        {"PracticeEliminateDrivers1Edit", "2", 2, 0},
        {"PracticeEliminateTime1Edit", "10", 10, 0},
        {"PracticeEliminateDrivers2Edit", "1", 1, 0},
        {"PracticeEliminateTime2Edit", "5", 5, 0},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QString::fromLatin1(Case.Edit), QString::fromLatin1(Case.Typed)).toStdString());
        Beeps = 0;
        auto* Edit = Editor->findChild<TtvEdit*>(QString::fromLatin1(Case.Edit));
        TypeInto(Edit, QString::fromLatin1(Case.Typed));
        EXPECT_EQ(Edit->text().toInt(), Case.Stored);
        EXPECT_EQ(Beeps, Case.BeepsHeard);
    }
    // A practice keeps its settings in the fields a race uses: the duration is in DefaultHeatTime
    // and the sessions are in NumberHeats. A change to how those fields are stored or limited
    // therefore touches both kinds of row.
    const TResizeRaceClass& D = *RaceData;
    EXPECT_EQ(D.DefaultHeatTime.GetValue(1), 15);
    EXPECT_EQ(D.NumberHeats.GetValue(1), 4);
    EXPECT_EQ(D.MinLap.GetValue(1), 6);
    EXPECT_EQ(D.Gap.GetValue(1), 30);
    EXPECT_EQ(D.PracticeEliminateDrivers1.GetValue(1), 2);
    EXPECT_EQ(D.PracticeEliminateTime1.GetValue(1), 10);
    EXPECT_EQ(D.PracticeEliminateDrivers2.GetValue(1), 1);
    EXPECT_EQ(D.PracticeEliminateTime2.GetValue(1), 5);

    // A race row shows the class and group settings again.
    Editor->Bind(2);
    EXPECT_FALSE(Shown("ControlPracticeGroupBox"));
    EXPECT_TRUE(Shown("ClassWideGroupBox"));
    EXPECT_TRUE(Shown("GroupSettingsPanel"));
}


TEST_F(RaceRowEditorTest, APracticeRowSaysWhereItsDriversComeFrom)
{
    RaceRow(1, QStringLiteral("Controlled Practice"), QLatin1Char(' '), 1, 0);
    RaceData->ControlPractice.SetValue(1, true);
    // While this flag is off, the practice draws on all races and no ticks are needed.
    RaceData->RestrictControlPractice.SetValue(1, false);
    RaceRow(2, QStringLiteral("Stock"), QLatin1Char('A'), 2, 1);
    RaceRow(3, QStringLiteral("Buggy"), QLatin1Char(' '), 2, 1);
    QWidget Window;
    auto* Editor = new TRaceRowEditor(&Window);
    Window.show();
    Editor->Bind(1);
    auto* Caption = Editor->findChild<QLabel*>(QStringLiteral("RacesIncludedLabel"));
    ASSERT_NE(Caption, nullptr);
    EXPECT_EQ(Caption->text(), QStringLiteral("Session contains drivers from: every race of the meeting"));
    // The races list says it on the practice's row too.
    const auto ListedSource = [] { return RaceListRows().value(0).value(4); };
    // ListedSource builds the list anew at each call, so it shows the data as it is now and not as
    // it was when the editor was bound.
    EXPECT_EQ(ListedSource(), QStringLiteral("all races"));
    auto* Restrict = Editor->findChild<TtvCheckBox*>(QStringLiteral("RestrictPracticeCheckBox"));
    // The click lands near the left edge, on the check mark. The middle of a wide check box can
    // lie beyond its text, where a click does nothing.
    QTest::mouseClick(Restrict, Qt::LeftButton, {}, QPoint(8, Restrict->height() / 2));
    EXPECT_TRUE(RaceData->RestrictControlPractice.GetValue(1));
    // Restricting with nothing ticked means no race at all; it does not fall back to every race.
    EXPECT_EQ(Caption->text(), QStringLiteral("Session contains drivers from: no race ticked yet (tick them below)"));
    EXPECT_EQ(ListedSource(), QStringLiteral("no race"));
    auto* Races = Editor->findChild<QListWidget*>(QStringLiteral("RacesIncludedCheckListBox"));
    // Two items for three rows: the practice itself is not offered as a source.
    ASSERT_EQ(Races->count(), 2);
    for (int Item = 0; Item < 2; ++Item)
        Races->item(Item)->setCheckState(Qt::Checked);
    // The caption follows the ticks without a new Bind. It names the races, while the list has
    // room for a count only.
    EXPECT_EQ(Caption->text(), QStringLiteral("Session contains drivers from: Stock A, Buggy"));
    EXPECT_EQ(ListedSource(), QStringLiteral("2 races"));
    // Binding again reads the ticks back from the table, so the same caption shows that they were
    // stored.
    Editor->Bind(1);
    EXPECT_EQ(Caption->text(), QStringLiteral("Session contains drivers from: Stock A, Buggy"));
}

TEST_F(RaceRowEditorTest, ThePracticeLinkOpensThePracticePreferences)
{
    RaceRow(1, QStringLiteral("Controlled Practice"), QLatin1Char(' '), 3, 0);
    RaceData->ControlPractice.SetValue(1, true);
    QStringList Opened;
    // Records the page name instead of opening a window. It is declared after Opened and so is
    // destroyed before it, which keeps the captured reference valid.
    const TScopedSeam<TPreferencesPageOpener> Opener(PreferencesPageOpener, [&Opened](const QString& Page) { Opened << Page; });
    QWidget Window;
    auto* Editor = new TRaceRowEditor(&Window);
    Window.resize(900, 700);
    Window.show();
    Editor->Bind(1);
    auto* Link = Editor->findChild<QLabel*>(QStringLiteral("PracticeQuickLinkLabel"));
    ASSERT_NE(Link, nullptr);
    EXPECT_TRUE(Link->isVisible());
    EXPECT_TRUE(Link->text().contains(QStringLiteral("Practice Preferences")));
    // The text of the link begins at the left, so the click is placed there; the middle of the
    // label may be empty.
    QTest::mouseClick(Link, Qt::LeftButton, {}, QPoint(4, Link->height() / 2));
    EXPECT_EQ(Opened, QStringList{QStringLiteral("Practice")});
}
TEST_F(RaceRowEditorTest, RoundsHidesTheFinalsAndDropsTheLegsOfTheClass)
{
    LivePreferences->OptionsRoundsRaces = true;
    LivePreferences->OptionsChTrees = false;
    FinalsMeeting();
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(Control<TtvEdit>("NumFinalsEdit")->isVisible());
    EXPECT_FALSE(Control<QLabel>("RoundsNoFinalsLabel")->isVisible());
    auto* Method = Control<TtvComboBox>("RaceMethodComboBox");
    // Finals, Bump Ups and Rounds, since Christmas Trees is switched off above.
    ASSERT_EQ(Method->count(), 3);
    EXPECT_EQ(Method->currentText(), "Finals");
    Method->setFocus();
    // End goes to the last item, which is Rounds because that method is appended after the others.
    QTest::keyClick(Method, Qt::Key_End);
    EXPECT_EQ(Method->currentText(), "Rounds");

    EXPECT_EQ(RaceData->Method.GetValue(1), QLatin1Char('R'));
    // Row 2 was not edited. It changes because it is the other group of Stock, and it loses its
    // finals in the same step.
    EXPECT_EQ(RaceData->Method.GetValue(2), QLatin1Char('R'));
    EXPECT_EQ(RaceData->NumberFinals.GetValue(1), 0);
    EXPECT_EQ(RaceData->NumberFinals.GetValue(2), 0);
    EXPECT_FALSE(Control<TtvEdit>("NumFinalsEdit")->isVisible());
    EXPECT_FALSE(Control<TtvEdit>("NumDroppedFinalsEdit")->isVisible());
    EXPECT_TRUE(Control<QLabel>("RoundsNoFinalsLabel")->isVisible());
    EXPECT_EQ(Control<QLabel>("InEachGroupExplanation")->text(), "Rounds - not used");
    EXPECT_FALSE(Control<TtvEdit>("Group1Edit")->isVisible());
    // Buggy keeps its final; Stock's legs are gone.
    EXPECT_EQ(OrderText(), QStringLiteral("1.1 2.1 3.1 1.2 2.2 3.2 3.%1").arg(NumberOfHeatRounds + 1));
    EXPECT_TRUE(SetupMeetingsForm->GetFormHasChanged());
}

// Two quick clicks of the mouse on a list of keys, delivered as the window system delivers them
// (the first press would open the list, the second land in it): the list moves to its next item,
// from the last back to the first, and no list is left open.
TEST_F(RaceRowEditorTest, ADoubleClickOnAKeyListMovesToItsNextItemAndWraps)
{
    // With both options off, the method list has two items, which is enough to test a step and the
    // wrap.
    LivePreferences->OptionsRoundsRaces = false;
    LivePreferences->OptionsChTrees = false;
    FinalsMeeting();
    ASSERT_NE(Open(), nullptr);
    SetupMeetingsForm->resize(1300, 740);
    SetupMeetingsForm->show();
    QApplication::setActiveWindow(SetupMeetingsForm.data());
    // The clicks below go to the native window, so it has to exist and be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(SetupMeetingsForm.data()));
    for (const char* Name : {"FirstLapComboBox", "RaceMethodComboBox"}) {
        SCOPED_TRACE(Name);
        auto* Box = Control<TtvComboBox>(Name);
        ASSERT_NE(Box, nullptr);
        ASSERT_TRUE(Box->isVisible());
        ASSERT_GE(Box->count(), 2);
        const int First = Box->currentIndex();
        // One step more than there are items after the first, so the last step returns to the
        // start. With two items, starting at 0, the index goes 1 and then 0.
        for (int Step = 1; Step <= Box->count(); ++Step) {
            QWidget* Window = Box->window();
            // The click is sent to the window and not to the box, so that Qt decides which widget
            // receives each press. Sent to the box itself, the second press could not land in an
            // opened list.
            QTest::mouseDClick(Window->windowHandle(), Qt::LeftButton, {}, Box->mapTo(Window, Box->rect().center()));
            QApplication::processEvents();
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a list left open";
            // Closes a list left open by a failure, so that it does not swallow the clicks of the
            // next step.
            if (QWidget* Open = QApplication::activePopupWidget())
                Open->close();
            EXPECT_EQ(Box->currentIndex(), (First + Step) % Box->count()) << Step;
        }
    }
}

using RaceRowEditorUnderAWindowManagerTest = RaceRowEditorTest;

// The same with a hand's double-click on a laptop's screen held by a window manager: the list
// moves on and keeps the focus, and leaving it with Tab stores the item shown.
TEST_F(RaceRowEditorUnderAWindowManagerTest, AHandsDoubleClickMovesAKeyListAndTabStoresIt)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_TRUE(TManagedDisplay::CanClick());
    LivePreferences->OptionsRoundsRaces = false;
    LivePreferences->OptionsChTrees = false;
    FinalsMeeting();
    ASSERT_NE(Open(), nullptr);
    SetupMeetingsForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(SetupMeetingsForm.data()));
    struct TCase {
        const char* Name;
        // Both readers answer a character so that one loop can serve a number and a letter; a
        // FinalsStart of 0 reads as '0'.
        std::function<QChar()> Stored;
    };
    const TCase Cases[] = {
        {"FirstLapComboBox", [] { return QChar(u'0' + RaceData->FinalsStart.GetValue(1)); }},
        {"RaceMethodComboBox", [] { return RaceData->Method.GetValue(1); }},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        auto* Box = Control<TtvComboBox>(Case.Name);
        ASSERT_NE(Box, nullptr);
        const QChar Before = Case.Stored();
        // Worked out before the click, with the same wrap from the last item to the first.
        const int Next = (Box->currentIndex() + 1) % Box->count();
        DoubleClickOnThisDisplay(Box->mapToGlobal(Box->rect().center()));
        // Input travels through the display and arrives later, so the result is polled for up to
        // ten seconds rather than read at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Box->currentIndex() == Next && !QApplication::activePopupWidget(); }, 10000))
            << Box->currentText().toStdString();
        // Nothing more arrives: the double-click moved the list once.
        QTest::qWait(QApplication::doubleClickInterval());
        EXPECT_EQ(Box->currentIndex(), Next);
        EXPECT_EQ(Case.Stored(), Before) << "stored before the list was left";
        EXPECT_TRUE(QTest::qWaitFor([&] { return Box->hasFocus(); }, 5000));
        PressKeysOnThisDisplay(QStringLiteral("Tab"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Case.Stored() != Before; }, 10000));
    }
    // The loop waits for some change; these lines pin down the values. The method moved one item
    // on, from Finals to Bump Ups, which is key P.
    EXPECT_EQ(RaceData->FinalsStart.GetValue(1), 0);
    EXPECT_EQ(RaceData->Method.GetValue(1), QLatin1Char('P'));
}

TEST_F(RaceRowEditorTest, ClearingDriverPointScoreWarnsAndClearsTheClass)
{
    FinalsMeeting();
    ASSERT_NE(Open(), nullptr);
    auto* Box = Control<TtvCheckBox>("IncludeInDPSCheckBox");
    ASSERT_TRUE(Box->isChecked());
    QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(4, Box->height() / 2));
    EXPECT_FALSE(RaceData->IncludeInDPS.GetValue(1));
    // Rows 1 and 2 are both Stock and are cleared together; Buggy in row 3 keeps its score. The
    // warning comes once for the class and not once for each row.
    EXPECT_FALSE(RaceData->IncludeInDPS.GetValue(2));
    EXPECT_TRUE(RaceData->IncludeInDPS.GetValue(3));
    EXPECT_EQ(NoticeCount(NoticeDriverPointScoreCleared), 1);

    // Setting it again copies it to the class without the warning.
    QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(4, Box->height() / 2));
    EXPECT_TRUE(RaceData->IncludeInDPS.GetValue(2));
    EXPECT_EQ(NoticeCount(NoticeDriverPointScoreCleared), 1);
    // "Records" is class-wide too, without the warning.
    auto* Records = Control<TtvCheckBox>("IncludeInTrackRecordsCheckBox");
    QTest::mouseClick(Records, Qt::LeftButton, {}, QPoint(4, Records->height() / 2));
    EXPECT_FALSE(RaceData->IncludeInTR.GetValue(2));
    EXPECT_EQ(NoticeCount(NoticeDriverPointScoreCleared), 1);
    Notices.clear();
}

TEST_F(RaceRowEditorTest, LoweringTheClassMaximumLowersTheGroupCounts)
{
    FinalsMeeting();
    // One count lies above the coming maximum of 5 and one below it: 8 has to come down to 5,
    // while 3 has to stay.
    RaceData->InEachGroupAfterSorting.SetValue(1, 1, 8);
    RaceData->InEachGroupAfterSorting.SetValue(1, 2, 3);
    ASSERT_NE(Open(), nullptr);
    TypeKeys("MaxCarsInRaceClassEdit", QStringLiteral("5"));
    EXPECT_EQ(RaceData->MaximumCarsInRaceByClass.GetValue(1), 5);
    EXPECT_EQ(RaceData->InEachGroupAfterSorting.GetValue(1, 1), 5);
    EXPECT_EQ(RaceData->InEachGroupAfterSorting.GetValue(1, 2), 3);
    // The class's other group follows, and the group edits now stop at the class's maximum.
    EXPECT_EQ(RaceData->MaximumCarsInRaceByClass.GetValue(2), 5);
    EXPECT_EQ(RaceData->InEachGroupAfterSorting.GetValue(2, 1), 5);
    Beeps = 0;
    // 7 is within the ten cars of the meeting, so being held at 5 shows that the class's own
    // maximum decides.
    TypeKeys("Group2Edit", QStringLiteral("7"));
    EXPECT_EQ(RaceData->InEachGroupAfterSorting.GetValue(1, 2), 5);
    EXPECT_EQ(Beeps, 1);
    Notices.clear();
}

TEST_F(RaceRowEditorTest, TheFixedClassFeeRecalculatesTheFeesOfTheWholeClass)
{
    FinalsMeeting();
    // The class fee controls need both settings: fees are calculated, and by ID#2.
    LivePreferences->AutoCalcUse = true;
    LivePreferences->OptionsID2 = true;
    // Ann (member) races Stock A, her first class, and Buggy; Bob (exempt) races Stock B.
    const auto Enter = [](int Row, int Slot, const char* Name, char16_t Code) {
        RaceEntries->Name.SetValue(Row, Slot, QString::fromLatin1(Name));
        RaceEntries->ID2.SetValue(Row, Slot, QChar(Code));
    };
    // Ann's Buggy entry is written before her Stock one, yet row 1 gets the full 10 and row 3 the
    // reduced 5. Which class is her first follows from the row, not from the order of writing.
    Enter(3, 1, "Ann Lee", u'M');
    Enter(1, 1, "Ann Lee", u'M');
    Enter(2, 2, "Bob Hay", u'X');
    AutoCalculateAll();
    // These are the starting amounts for the comparisons below, so the test stops if they are off.
    ASSERT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(1, 1), 10);
    ASSERT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(3, 1), 5);
    ASSERT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(2, 2), 0);
    ASSERT_NE(Open(), nullptr);

    TypeKeys("AutoCalcRaceFeeEdit", QStringLiteral("12"));
    // The amount alone goes to the class; nobody pays it until the box is checked.
    EXPECT_DOUBLE_EQ(RaceData->AutoCalcRaceFee.GetValue(2), 12);
    EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(1, 1), 10);

    auto* Box = Control<TtvCheckBox>("AutoCalcRaceCheckBox");
    QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(4, Box->height() / 2));
    EXPECT_TRUE(RaceData->AutoCalcUseRaceFee.GetValue(2));
    // The fixed fee overrides the driver's code: Bob, exempt a moment ago, now pays 12 as Ann
    // does. Her Buggy fee stays at 5 because that row is of another class.
    EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(1, 1), 12);
    EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(2, 2), 12);
    EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(3, 1), 5);
    EXPECT_TRUE(SetupMeetingsForm->GetFormHasChanged());

    // With the box checked, a new amount recalculates the fees as soon as the edit is left.
    TypeKeys("AutoCalcRaceFeeEdit", QStringLiteral("8.5"));
    EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(1, 1), 8.5);
    EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(2, 2), 8.5);

    // Clearing the box brings back the fees by code, 10 for the member and 0 for the exempt
    // driver.
    QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(4, Box->height() / 2));
    EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(1, 1), 10);
    EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(2, 2), 0);
}

TEST_F(RaceRowEditorTest, TheMethodCaptionsFollowTheFocusedRow)
{
    LivePreferences->OptionsChTrees = true;
    FinalsMeeting();
    RaceData->Method.SetValue(3, QLatin1Char('C'));
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Control<QLabel>("Group1EditLabel")->text(), "A Final");
    // The number of group edits shown follows the captions: three for Finals and four for
    // Christmas Trees. That is why the fourth is hidden here and shown for row 3, where the fifth
    // is still hidden.
    EXPECT_FALSE(Control<TtvEdit>("Group4Edit")->isVisible());
    SetupMeetingsForm->FocusRaceRow(3);
    EXPECT_EQ(Control<QLabel>("InEachGroupExplanation")->text(), "No. to be promoted");
    EXPECT_EQ(Control<QLabel>("Group3EditLabel")->text(), "from Semi(time)");
    EXPECT_TRUE(Control<TtvEdit>("Group4Edit")->isVisible());
    EXPECT_FALSE(Control<TtvEdit>("Group5Edit")->isVisible());
    EXPECT_EQ(Control<TtvComboBox>("RaceMethodComboBox")->currentText(), "Christmas Trees");
}

// The editor's heading names the focused row: its class (the name to edit), its group and its
// drivers; a controlled practice, which has no class-wide settings, keeps its name there too.
TEST_F(RaceRowEditorTest, TheHeadingNamesTheClassGroupAndDrivers)
{
    FinalsMeeting();
    RaceEntries->Name.SetValue(2, 1, QStringLiteral("Ann Lee"));
    RaceRow(4, QStringLiteral("Controlled Practice"), QLatin1Char(' '), 1, 0);
    RaceData->ControlPractice.SetValue(4, true);
    ASSERT_NE(Open(), nullptr);
    auto* Name = Control<TtvEdit>("RaceNameEdit");
    auto* Group = Control<QLabel>("GroupLabel");
    auto* Drivers = Control<QLabel>("NoDriversLabel");
    auto* ClassWide = Control<QWidget>("ClassWideGroupBox");
    // Positions are taken relative to the window, because the widgets may have different parents
    // and their own coordinates could not be compared.
    const auto Top = [](QWidget* Widget) { return Widget->mapTo(Widget->window(), QPoint(0, 0)).y(); };
    const auto Left = [](QWidget* Widget) { return Widget->mapTo(Widget->window(), QPoint(0, 0)).x(); };
    const struct {
        int Row;
        const char* Name;
        const char* Group;
    } Cases[] = {{2, "Stock", "B"}, {3, "Buggy", ""}, {4, "Controlled Practice", ""}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Row);
        SetupMeetingsForm->FocusRaceRow(Case.Row);
        // Moving to another row changes texts and visibility; the pending layout has to run before
        // positions are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(Name->text(), QLatin1String(Case.Name));
        EXPECT_EQ(Group->text().trimmed(), QLatin1String(Case.Group));
        // A practice takes its drivers from the races: it has no count of its own.
        const QString Count = Case.Row == 2 ? QStringLiteral("(contains 1 Racers)")
                              : Case.Row == 3 ? QStringLiteral("(contains 0 Racers)")
                                              : QString();
        EXPECT_EQ(Drivers->text(), Count);
        // One line, above the class-wide settings, in the order class, group, drivers.
        EXPECT_TRUE(Name->isVisible());
        EXPECT_EQ(Control<QLabel>("RaceNameEditLabel")->text(), QStringLiteral("Race Class"));
        // Compares the vertical centres, since the edit and the label may differ in height. Less
        // than the edit's height apart counts as the same line.
        EXPECT_LT(qAbs(Top(Name) + Name->height() / 2 - Top(Group) - Group->height() / 2), Name->height());
        EXPECT_LT(Left(Name), Left(Group));
        EXPECT_LT(Left(Group), Left(Drivers));
        // On the practice row the class-wide box is hidden and has no position worth comparing.
        if (ClassWide->isVisible()) {
            EXPECT_LT(Top(Name), Top(ClassWide));
        }
    }
    // The name typed in the heading is the row's.
    SetupMeetingsForm->FocusRaceRow(3);
    TypeKeys("RaceNameEdit", QStringLiteral("Buggy 2WD"));
    EXPECT_EQ(RaceData->Name.GetValue(3), QStringLiteral("Buggy 2WD"));
}

TEST_F(RaceRowEditorTest, ScreenshotOfTheRaceDataPage)
{
    FinalsMeeting();
    ASSERT_NE(Open(), nullptr);
    SetupMeetingsForm->resize(1200, 800);
    const QImage Picture = SetupMeetingsForm->grab().toImage();
    EXPECT_FALSE(Picture.isNull());
    // The picture is written to disk only when the environment variable names a folder; otherwise
    // the test just checks that the page can be drawn.
    if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty())
        Picture.save(Folder + QStringLiteral("/RaceDataPage.png"));
}

TEST_F(RaceRowEditorTest, TheEnduroTeamSizeLaysTheRowsOutAgain)
{
    RaceRow(1, QStringLiteral("Enduro"), QLatin1Char(' '), 1, 0);
    RaceData->Method.SetValue(1, QChar(RACE_METHOD_ENDURO));
    // The team size is global and SetupEnduro lays the rows out by it, so it has to be set first.
    EnduroTeamSize = 4;
    SetupEnduro(1);
    MeetingDescription = QStringLiteral("Club Day");
    MeetingDataLoaded = true;
    ASSERT_NE(Open(), nullptr);
    // Row 1 is the race and the team's members follow, so member 4 is in row 5. With a size of 3
    // the last member is in row 4, and row 5 has to be emptied.
    EXPECT_EQ(RaceData->Group.GetValue(5), QLatin1Char('4'));
    EXPECT_FALSE(Control<TtvComboBox>("RaceMethodComboBox")->isEnabled());
    TypeKeys("EnduroPerTeamEdit", QStringLiteral("3"));
    EXPECT_EQ(EnduroTeamSize, 3);
    EXPECT_EQ(RaceData->Group.GetValue(4), QLatin1Char('3'));
    EXPECT_TRUE(RaceData->Name.GetValue(5).trimmed().isEmpty());
    EXPECT_TRUE(SetupMeetingsForm->GetFormHasChanged());
    // Puts the global size back for the tests that follow.
    EnduroTeamSize = DefaultEnduroTeamSize;
}

// The class fee on the race data page and the per-driver fee controls show as the fee settings
// say: the "use auto calc" box whenever fees are calculated, the class fee and the calculation's
// details only when they are calculated by ID#2.
TEST_F(RaceRowEditorTest, TheFeeControlsFollowTheFeeSettings)
{
    FinalsMeeting();
    RaceEntries->Name.SetValue(1, 1, QStringLiteral("Ann Lee"));
    struct TFeeCase {
        bool AutoCalcUse;
        bool OptionsID2;
        bool UseBox;
        bool ClassFee;
    };
    // ID#2 without calculated fees shows nothing at all; calculated fees without ID#2 show the box
    // for the driver but not the class fee.
    for (const TFeeCase& Case : {TFeeCase{false, false, false, false}, TFeeCase{false, true, false, false},
                                 TFeeCase{true, false, true, false}, TFeeCase{true, true, true, true}}) {
        SCOPED_TRACE(QStringLiteral("AutoCalcUse %1, OptionsID2 %2").arg(Case.AutoCalcUse).arg(Case.OptionsID2).toStdString());
        LivePreferences->AutoCalcUse = Case.AutoCalcUse;
        LivePreferences->OptionsID2 = Case.OptionsID2;
        // The form is opened again in each pass, after the settings have been changed.
        ASSERT_NE(Open(), nullptr);
        SetupMeetingsForm->SelectPage(SetupRaceDataPage);
        SetupMeetingsForm->FocusRaceRow(1);
        auto* Box = Control<TtvCheckBox>("AutoCalcRaceCheckBox");
        EXPECT_EQ(Box->text(), "Ignore auto-calc, set all drivers in class to fee of:");
        EXPECT_EQ(Box->isVisible(), Case.ClassFee);
        EXPECT_EQ(Control<TtvEdit>("AutoCalcRaceFeeEdit")->isVisible(), Case.ClassFee);
        // Selects Ann, the one driver entered, so that the drivers page has somebody whose fee
        // controls it can show.
        ScreenDriverNumber = 1;
        ASSERT_TRUE(SetupMeetingsForm->SelectPage(SetupDriversPage));
        SetupMeetingsForm->RefreshMeetingScreen(false);
        EXPECT_EQ(Control<QCheckBox>("UseAutoCalcCheckBox")->isVisible(), Case.UseBox);
        EXPECT_EQ(Control<QLabel>("ClassNoLabel")->isVisible(), Case.ClassFee);
        // Goes back to the race data page, where the next pass begins.
        SetupMeetingsForm->SelectPage(SetupRaceDataPage);
    }
}

}  // namespace
