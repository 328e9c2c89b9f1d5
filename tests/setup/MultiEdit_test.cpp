/*
 * Tests copying one field's value from a source row to a chosen set of other rows, both in the
 * race data and in the running order. A control name is turned into a choice by
 * MultiEditChoiceForControl, MultiEditItems lists the possible targets for a source row, and
 * ApplyMultiEdit writes the value to the targets whose flag is true and remembers those flags.
 * Some tests call these functions directly, some build the dialog without running it, and some
 * drive the setup screen and answer the dialog from a timer. The page index and the remembered
 * selections are global, so the fixture sets them before each test.
 */
#include "setup/MultiEdit.h"

#include "kit/tvComboBox.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvEdit.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "setup/MeetingsScreen.h"
#include "setup/RunningOrderPage.h"

#include "SetupTest.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Fixes the global state the tests depend on and removes the setup screen afterwards. Its helpers
// build a meeting with predictable row numbers and operate the dialog.
class MultiEditTest : public TSetupTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, so the values set below override whatever it leaves behind,
        // not the other way round.
        TSetupTest::SetUp();
        LivePreferences->MaximumCarsInRace = 10;
        SetupPageIndex = SetupRaceDataPage;
        ScreenRaceNumber = 1;
        RaceRunningState = RUNNING_NOTHING;
        GroupFinalsSettingOffered = true;
        // The remembered choices last for the program's run; each test starts with none.
        for (bool ClassWide : {false, true})
            MultiEditSelection(ClassWide).Clear();
    }

    void TearDown() override
    {
        // Tests that never open the screen have a null pointer here, and deleting null does
        // nothing.
        delete SetupMeetingsForm.data();
        // The page index outlives the test, and one test moves it to the running order page.
        SetupPageIndex = SetupRaceDataPage;
        TSetupTest::TearDown();
    }

    // Three classes of two groups each (Stock, Buggy, Truck), two heats and one final each,
    // the running order heats then finals.
    static void ThreeClasses()
    {
        const QString Names[] = {QStringLiteral("Stock"), QStringLiteral("Buggy"), QStringLiteral("Truck")};
        // Rows are numbered from 1 with the groups of a class next to each other: Stock is 1 and
        // 2, Buggy 3 and 4, Truck 5 and 6 (Truck B is 2 * 2 + 1 + 1). The expectations below rely
        // on this layout.
        for (int Class = 0; Class < 3; ++Class)
            for (int Group = 0; Group < 2; ++Group)
                RaceRow(Class * 2 + Group + 1, Names[Class], QChar(u'A' + Group), 2, 1);
        // Finals share one round numbering with the heats and start after the last possible heat
        // round, not after the heats actually run.
        const int Final = NumberOfHeatRounds + 1;
        // Each entry is row.round. A single arg() call fills every %1, so all six finals get the
        // same round number.
        SetOrderText(QStringLiteral("1.1 2.1 3.1 4.1 5.1 6.1 1.2 2.2 3.2 4.2 5.2 6.2 1.%1 2.%1 3.%1 4.%1 5.%1 6.%1").arg(Final));
        MeetingDescription = QStringLiteral("Club Day");
        MeetingDataLoaded = true;
        OverallRaceNumber = 1;
    }

    static QStringList ItemTexts(const QList<TMultiEditItem>& Items)
    {
        QStringList Texts;
        for (const TMultiEditItem& Item : Items)
            Texts << Item.Text;
        return Texts;
    }

    // Looks up the choice for a control that must support multi-edit. The check is EXPECT because
    // ASSERT needs a function returning void; after a failure the test carries on with a default
    // choice.
    static TMultiEditChoice ChoiceFor(const char* Control, bool RunningOrder = false)
    {
        const std::optional<TMultiEditChoice> Choice = MultiEditChoiceForControl(QString::fromLatin1(Control), RunningOrder);
        EXPECT_TRUE(Choice.has_value()) << Control;
        return Choice.value_or(TMultiEditChoice{});
    }

    // Runs Operate on the multi-edit dialog once it shows; Operate closes it.
    static void WhenDialogShows(std::function<void(TCustomDialogForm*, QListWidget*)> Operate)
    {
        // The zero timer waits for the event loop, which next runs inside the dialog. It has to be
        // armed before the click that opens the dialog, because that click returns only once
        // Operate has closed it. Variables captured by reference in the tests are therefore still
        // alive when Operate runs.
        QTimer::singleShot(0, [Operate] {
            // Other top-level windows may exist, so a match needs the dialog type, the list by
            // name and visibility.
            for (QWidget* Window : QApplication::topLevelWidgets())
                if (auto* Dialog = qobject_cast<TCustomDialogForm*>(Window))
                    if (auto* List = Dialog->findChild<QListWidget*>(QStringLiteral("MultiEditListBox")); List && Dialog->isVisible()) {
                        Operate(Dialog, List);
                        return;
                    }
            // Reached when the timer fires and no dialog is showing, so a command that opens
            // nothing fails the test.
            ADD_FAILURE() << "no multi-edit dialog";
        });
    }

    static QStringList SelectedTexts(QListWidget* List)
    {
        QStringList Texts;
        for (int i = 0; i < List->count(); ++i)
            if (List->item(i)->isSelected())
                Texts << List->item(i)->text();
        return Texts;
    }

    // Triggering the action directly leaves the keyboard focus where the test put it, and the
    // focused field is the one to be copied.
    static void ClickMultiEdit() { SetupMeetingsForm->findChild<QAction*>(QStringLiteral("MultiEditToolButton"))->trigger(); }
};

TEST_F(MultiEditTest, MinimumLapGoesToTheChosenRowsOnly)
{
    ThreeClasses();
    RaceData->MinLap.SetValue(3, 12);
    const TMultiEditChoice Choice = ChoiceFor("MinimumLapEdit");
    EXPECT_FALSE(Choice.ClassWide);
    EXPECT_EQ(Choice.Text, "Minimum Lap");
    const QList<TMultiEditItem> Items = MultiEditItems(false, false, 3);
    EXPECT_EQ(ItemTexts(Items), QStringList({"Stock A", "Stock B", "Buggy A", "Buggy B", "Truck A", "Truck B"}));
    // Flags run parallel to Items, so true at 0 and 4 means Stock A and Truck A, rows 1 and 5. The
    // result counts the rows chosen, not the source row.
    EXPECT_EQ(ApplyMultiEdit(Choice, 3, Items, {true, false, false, false, true, false}), 2);
    for (int Row = 1; Row <= 6; ++Row) {
        // Row 3 holds 12 because it is the source; the unchosen rows 2, 4 and 6 keep 0.
        EXPECT_EQ(RaceData->MinLap.GetValue(Row), Row == 1 || Row == 3 || Row == 5 ? 12 : 0) << Row;
        // The other fields must still agree between rows, which shows that only the minimum lap
        // was copied.
        EXPECT_EQ(RaceData->Start.GetValue(Row), RaceData->Start.GetValue(3)) << Row;
    }
    EXPECT_EQ(RaceData->Gap.GetValue(1), RaceData->Gap.GetValue(2));
}

TEST_F(MultiEditTest, AClassWideFieldOffersEachClassOnceAndReachesEveryGroup)
{
    ThreeClasses();
    RaceData->Start.SetValue(1, QLatin1Char('R'));
    RaceData->GridMethodHeats.SetValue(1, QLatin1Char('E'));
    const QList<TMultiEditItem> Items = MultiEditItems(true, false, 1);
    EXPECT_EQ(ItemTexts(Items), QStringList({"Stock", "Buggy", "Truck"}));
    // A class is represented by the row of its first group: Buggy starts at row 3.
    EXPECT_EQ(Items[1].Target, 3);

    const TMultiEditChoice Start = ChoiceFor("StartMethodComboBox");
    EXPECT_TRUE(Start.ClassWide);
    // Only Buggy is flagged, yet both its rows, 3 and 4, must change while Truck at row 5 stays as
    // it was.
    ApplyMultiEdit(Start, 1, Items, {false, true, false});
    EXPECT_EQ(RaceData->Start.GetValue(3), QLatin1Char('R'));
    EXPECT_EQ(RaceData->Start.GetValue(4), QLatin1Char('R'));
    EXPECT_NE(RaceData->Start.GetValue(5), QLatin1Char('R'));

    ApplyMultiEdit(ChoiceFor("GridsForHeatsComboBox"), 1, Items, {false, true, true});
    for (int Row = 3; Row <= 6; ++Row)
        EXPECT_EQ(RaceData->GridMethodHeats.GetValue(Row), QLatin1Char('E')) << Row;
}

TEST_F(MultiEditTest, RoundsCopiedAsTheMethodLeaveTheClassWithoutFinals)
{
    ThreeClasses();
    RaceData->Method.SetValue(1, QLatin1Char('R'));
    RaceData->NumberFinals.SetValue(1, 0);
    // Only the method is named, but the number of finals must follow it: Truck's rows 5 and 6 drop
    // from one final to none. Buggy was not chosen and keeps its one final.
    ApplyMultiEdit(ChoiceFor("RaceMethodComboBox"), 1, MultiEditItems(true, false, 1), {false, false, true});
    for (int Row : {5, 6}) {
        EXPECT_EQ(RaceData->Method.GetValue(Row), QLatin1Char('R')) << Row;
        EXPECT_EQ(RaceData->NumberFinals.GetValue(Row), 0) << Row;
    }
    EXPECT_EQ(RaceData->NumberFinals.GetValue(3), 1);
}

TEST_F(MultiEditTest, PairedFieldsTravelTogether)
{
    ThreeClasses();
    RaceData->Gap.SetValue(2, 45);
    RaceData->GapMinsSecs.SetValue(2, QLatin1Char('S'));
    RaceData->DropHeatsQualifying.SetValue(2, 1);
    RaceData->DropHeatsQualifyingMethod.SetValue(2, 2);
    RaceData->RefuelDelay.SetValue(2, 20);
    RaceData->RefuelFreq.SetValue(2, 5);
    const QList<TMultiEditItem> Items = MultiEditItems(false, false, 2);
    // Each control named here belongs to one field of a pair, and the other field has to arrive as
    // well. For example, a gap of 45 copied without its S unit would mean something else in the
    // target row. The flag at 3 is row 4, Buggy B.
    for (const char* Control : {"RaceGapMinsSecsComboBox", "DropMethodComboBox", "EstimateEveryEdit"})
        ApplyMultiEdit(ChoiceFor(Control), 2, Items, {false, false, false, true});
    EXPECT_EQ(RaceData->Gap.GetValue(4), 45);
    EXPECT_EQ(RaceData->GapMinsSecs.GetValue(4), QLatin1Char('S'));
    EXPECT_EQ(RaceData->DropHeatsQualifying.GetValue(4), 1);
    EXPECT_EQ(RaceData->DropHeatsQualifyingMethod.GetValue(4), 2);
    EXPECT_EQ(RaceData->RefuelDelay.GetValue(4), 20);
    EXPECT_EQ(RaceData->RefuelFreq.GetValue(4), 5);
}

TEST_F(MultiEditTest, PracticeRowsOfferOnlyPracticeRows)
{
    ThreeClasses();
    RaceRow(7, QStringLiteral("Practice"), QLatin1Char('A'), 1, 0);
    RaceRow(8, QStringLiteral("Practice"), QLatin1Char('B'), 1, 0);
    for (int Row : {7, 8})
        RaceData->ControlPractice.SetValue(Row, true);
    // The source row decides what is offered: from practice row 7 only practice rows appear, and
    // from race row 1 only the six race rows.
    EXPECT_EQ(ItemTexts(MultiEditItems(false, false, 7)), QStringList({"Practice A", "Practice B"}));
    EXPECT_EQ(ItemTexts(MultiEditItems(true, false, 7)), QStringList({"Practice"}));
    EXPECT_EQ(MultiEditItems(false, false, 1).size(), 6);
    // Practice sessions are kept in the same field as the number of heats, so this control maps to
    // NumberHeats.
    EXPECT_EQ(ChoiceFor("PracticeSessionsEdit").Field, TMultiEditField::NumberHeats);
    EXPECT_FALSE(MultiEditChoiceForControl(QStringLiteral("RaceNameEdit"), false).has_value());
    // The same control name can be valid in one mode only: the minimum lap has a choice for race
    // data but none for the running order.
    EXPECT_FALSE(MultiEditChoiceForControl(QStringLiteral("MinimumLapEdit"), true).has_value());
}

TEST_F(MultiEditTest, TheRunningOrderOffersItsEntriesAndRounds)
{
    RaceRow(1, QStringLiteral("Stock"), QLatin1Char('A'), 3, 2);
    RaceRow(2, QStringLiteral("Buggy"), QLatin1Char('B'), 3, 2);
    const int F = NumberOfHeatRounds;
    // Ten entries: positions 1 to 6 are heats 1 to 3 for both rows, 7 and 8 the first final, 9 and
    // 10 the second. The first arg() fills %1 and the next one %2.
    SetOrderText(QStringLiteral("1.1 2.1 1.2 2.2 1.3 2.3 1.%1 2.%1 1.%2 2.%2").arg(F + 1).arg(F + 2));
    // The round names come from these preferences, so they are set to known words before the
    // rounds are listed.
    LivePreferences->DescriptionMeetingHeat = QStringLiteral("Heat");
    LivePreferences->DescriptionMeetingFinal = QStringLiteral("Final");
    const QList<TMultiEditItem> Rounds = MultiEditRounds();
    EXPECT_EQ(ItemTexts(Rounds), QStringList({"Heat 1", "Heat 2", "Heat 3", "Final 1", "Final 2"}));
    // The text counts finals from 1, while Target keeps the stored round number: Final 2 is F + 2.
    EXPECT_EQ(Rounds[4].Target, F + 2);
    const QList<TMultiEditItem> Items = MultiEditItems(false, true, 1);
    ASSERT_EQ(Items.size(), 10);
    EXPECT_TRUE(Items[0].Text.startsWith(QStringLiteral("StockA Round: "))) << Items[0].Text.toStdString();
    // The result holds indexes into Items, counted from 0, so 8 and 9 stand for running order
    // positions 9 and 10.
    EXPECT_EQ(MultiEditItemsOfRound(Items, F + 2), QList<int>({8, 9}));

    // The source is position 3, Stock's second heat, and its 7 must reach positions 9 and 10 but
    // not position 1.
    OverallRaces->RaceTime.SetValue(3, 7);
    const TMultiEditChoice Choice = ChoiceFor("MeetingRaceTimeDefaultCheckBox", true);
    EXPECT_EQ(Choice.Field, TMultiEditField::OverallRaceTime);
    QList<bool> Selected(10, false);
    Selected[8] = Selected[9] = true;
    EXPECT_EQ(ApplyMultiEdit(Choice, 3, Items, Selected), 2);
    EXPECT_EQ(OverallRaces->RaceTime.GetValue(9), 7);
    EXPECT_EQ(OverallRaces->RaceTime.GetValue(10), 7);
    EXPECT_EQ(OverallRaces->RaceTime.GetValue(1), 0);
}

TEST_F(MultiEditTest, TheDialogShowsTheRememberedChoicesAgain)
{
    ThreeClasses();
    const TMultiEditChoice Choice = ChoiceFor("MinimumLapEdit");
    const QList<TMultiEditItem> Items = MultiEditItems(false, false, 1);
    // Applying is what stores the flags; the dialog built next reads them back.
    ApplyMultiEdit(Choice, 1, Items, {false, true, false, true, false, false});
    TCustomDialogForm* Dialog = MakeMultiEditDialog(Choice, Choice.Text, Items, false);
    auto* List = Dialog->findChild<QListWidget*>(QStringLiteral("MultiEditListBox"));
    ASSERT_NE(List, nullptr);
    EXPECT_EQ(SelectedTexts(List), QStringList({"Stock B", "Buggy B"}));
    EXPECT_TRUE(Dialog->HeaderRichEdit->toPlainText().contains(QStringLiteral("current field: Minimum Lap")));
    // The last argument was false, so the dialog has no button for selecting by round.
    EXPECT_EQ(Dialog->findChild<QPushButton*>(QStringLiteral("MultiEditSelectRnd")), nullptr);
    // The class-wide memory is a list of its own.
    TCustomDialogForm* ClassDialog = MakeMultiEditDialog(ChoiceFor("HeatSortCheckBox"), QStringLiteral("Heat sorts"),
                                                         MultiEditItems(true, false, 1), false);
    EXPECT_TRUE(SelectedTexts(ClassDialog->findChild<QListWidget*>(QStringLiteral("MultiEditListBox"))).isEmpty());
    EXPECT_TRUE(ClassDialog->HeaderRichEdit->toPlainText().contains(QStringLiteral("Class Wide Settings")));
    delete ClassDialog;
    delete Dialog;
}

TEST_F(MultiEditTest, TheCommandCopiesTheValueOnScreenToTheRowsChosen)
{
    ThreeClasses();
    ShowMeetingsScreen(false, false);
    ASSERT_NE(SetupMeetingsForm.data(), nullptr);
    // Row 3 becomes the source of the copy.
    SetupMeetingsForm->FocusRaceRow(3);
    auto* MinimumLap = Control<TtvEdit>("MinimumLapEdit");
    MinimumLap->setFocus();
    // With the old text selected, the typed 12 replaces it instead of being added to it.
    MinimumLap->selectAll();
    // Not left yet: the command writes it back before it copies.
    QTest::keyClicks(MinimumLap, QStringLiteral("12"));
    QStringList Shown;
    WhenDialogShows([&Shown](TCustomDialogForm* Dialog, QListWidget* List) {
        for (int i = 0; i < List->count(); ++i)
            Shown << List->item(i)->text();
        // Items 0 and 4 are rows 1 and 5. Row 3 also ends at 12, but through the typed value being
        // written back.
        List->item(0)->setSelected(true);
        List->item(4)->setSelected(true);
        Dialog->OKButton->click();
    });
    ClickMultiEdit();
    EXPECT_EQ(Shown, QStringList({"Stock A", "Stock B", "Buggy A", "Buggy B", "Truck A", "Truck B"}));
    for (int Row = 1; Row <= 6; ++Row)
        EXPECT_EQ(RaceData->MinLap.GetValue(Row), Row == 1 || Row == 3 || Row == 5 ? 12 : 0) << Row;
    EXPECT_TRUE(SetupMeetingsForm->GetFormHasChanged());

    // Cancel copies nothing and keeps the remembered choice.
    RaceData->MinLap.SetValue(3, 20);
    SetupMeetingsForm->FocusRaceRow(3);
    Control<TtvEdit>("MinimumLapEdit")->setFocus();
    QStringList Preselected;
    WhenDialogShows([&Preselected](TCustomDialogForm* Dialog, QListWidget* List) {
        Preselected = SelectedTexts(List);
        List->selectAll();
        Dialog->CancelButton->click();
    });
    ClickMultiEdit();
    EXPECT_EQ(Preselected, QStringList({"Stock A", "Truck A"}));
    EXPECT_EQ(RaceData->MinLap.GetValue(1), 12);
    // Stock B was highlighted by selectAll() but not chosen at the earlier OK, so it shows that
    // Cancel left the stored flags alone.
    EXPECT_EQ(MultiEditSelection(false).GetValue(2), false);
}

TEST_F(MultiEditTest, AFieldWithoutMultiEditGivesTheMessage)
{
    ThreeClasses();
    ShowMeetingsScreen(false, false);
    ASSERT_NE(SetupMeetingsForm.data(), nullptr);
    Control<TtvEdit>("RaceNameEdit")->setFocus();
    ClickMultiEdit();
    // Comparing the whole list also proves that the message appears exactly once. No dialog
    // handler is armed, since the message takes the dialog's place.
    EXPECT_EQ(NoticeNumbers(), std::vector<int>({MessageMultiEditNotSupported}));
}

TEST_F(MultiEditTest, SelectRoundOnTheRunningOrderPageCopiesTheOverride)
{
    RaceRow(1, QStringLiteral("Stock"), QLatin1Char('A'), 3, 2);
    RaceRow(2, QStringLiteral("Buggy"), QLatin1Char('B'), 3, 2);
    const int F = NumberOfHeatRounds;
    SetOrderText(QStringLiteral("1.1 2.1 1.2 2.2 1.3 2.3 1.%1 2.%1 1.%2 2.%2").arg(F + 1).arg(F + 2));
    OverallRaces->PriorGap.SetValue(1, 4);
    MeetingDescription = QStringLiteral("Club Day");
    MeetingDataLoaded = true;
    OverallRaceNumber = 1;
    // Set before the screen is shown, so that it opens on the running order page.
    SetupPageIndex = SetupRunningOrderPage;
    ShowMeetingsScreen(false, false);
    ASSERT_NE(SetupMeetingsForm.data(), nullptr);
    auto* Page = SetupMeetingsForm->findChild<TRunningOrderPage*>();
    // Position 1, whose prior gap is 4, becomes the source.
    Page->MeetingOverallStringGridSelectCell(1);
    Control<TtvEdit>("MeetingPriorGapEdit")->setFocus();
    QStringList Rounds;
    WhenDialogShows([&Rounds](TCustomDialogForm* Dialog, QListWidget*) {
        auto* Box = Dialog->findChild<TtvComboBox*>(QStringLiteral("MultiEditRoundComboBox"));
        for (int i = 0; i < Box->count(); ++i)
            Rounds << Box->itemText(i);
        // Index 4 is the fifth round, Final 2. Picking it in the box selects nothing by itself;
        // the button click does that.
        Box->setCurrentIndex(4);
        QTest::mouseClick(Dialog->findChild<QPushButton*>(QStringLiteral("MultiEditSelectRnd")), Qt::LeftButton);
        Dialog->OKButton->click();
    });
    QTest::mouseClick(Control<QPushButton>("MeetingMultiEditButton"), Qt::LeftButton);
    EXPECT_EQ(Rounds.size(), 5);
    // The source and the two entries of the second final hold 4; positions 2 to 8 keep -1, the
    // value of an entry without an override.
    for (int Position = 1; Position <= 10; ++Position)
        EXPECT_EQ(OverallRaces->PriorGap.GetValue(Position), Position == 1 || Position >= 9 ? 4 : -1) << Position;
    // The copy must not move the selection away from the source entry.
    EXPECT_EQ(Page->SelectedRow(), 1);
}

TEST_F(MultiEditTest, SelectAllAndSelectByRoundOnlyAddToTheSelection)
{
    RaceRow(1, QStringLiteral("Stock"), QLatin1Char('A'), 3, 2);
    RaceRow(2, QStringLiteral("Buggy"), QLatin1Char('B'), 3, 2);
    const int F = NumberOfHeatRounds;
    SetOrderText(QStringLiteral("1.1 2.1 1.2 2.2 1.3 2.3 1.%1 2.%1 1.%2 2.%2").arg(F + 1).arg(F + 2));
    const TMultiEditChoice Choice = ChoiceFor("MeetingPriorGapEdit", true);
    const QList<TMultiEditItem> Items = MultiEditItems(Choice.ClassWide, true, 1);
    // Returns the selected list rows counted from 0, so they compare directly with the item
    // indexes.
    const auto Selected = [](TCustomDialogForm* Dialog) {
        QList<int> Rows;
        auto* List = Dialog->findChild<QListWidget*>(QStringLiteral("MultiEditListBox"));
        for (int i = 0; i < List->count(); ++i)
            if (List->item(i)->isSelected())
                Rows << i;
        return Rows;
    };

    // The second final: exactly its two entries.
    TCustomDialogForm* Dialog = MakeMultiEditDialog(Choice, Choice.Text, Items, true);
    Dialog->findChild<TtvComboBox*>(QStringLiteral("MultiEditRoundComboBox"))->setCurrentIndex(4);
    QTest::mouseClick(Dialog->findChild<QPushButton*>(QStringLiteral("MultiEditSelectRnd")), Qt::LeftButton);
    EXPECT_EQ(Selected(Dialog), QList<int>({8, 9}));
    // Then heat 1 as well: added, nothing taken away.
    Dialog->findChild<TtvComboBox*>(QStringLiteral("MultiEditRoundComboBox"))->setCurrentIndex(0);
    QTest::mouseClick(Dialog->findChild<QPushButton*>(QStringLiteral("MultiEditSelectRnd")), Qt::LeftButton);
    EXPECT_EQ(Selected(Dialog), QList<int>({0, 1, 8, 9}));
    QTest::mouseClick(Dialog->findChild<QPushButton*>(QStringLiteral("MultiEditSelectAll")), Qt::LeftButton);
    EXPECT_EQ(Selected(Dialog).size(), 10);
    delete Dialog;
    // Nothing of it is remembered without OK.
    for (int Position = 1; Position <= 10; ++Position)
        EXPECT_FALSE(MultiEditSelection(Choice.ClassWide).GetValue(Position)) << Position;
}

TEST_F(MultiEditTest, ScreenshotOfTheDialog)
{
    RaceRow(1, QStringLiteral("Stock"), QLatin1Char('A'), 3, 2);
    RaceRow(2, QStringLiteral("Buggy"), QLatin1Char('B'), 3, 2);
    const int F = NumberOfHeatRounds;
    SetOrderText(QStringLiteral("1.1 2.1 1.2 2.2 1.3 2.3 1.%1 2.%1 1.%2 2.%2").arg(F + 1).arg(F + 2));
    const TMultiEditChoice Choice = ChoiceFor("MeetingStartMethodComboBox", true);
    TCustomDialogForm* Dialog = MakeMultiEditDialog(Choice, Choice.Text, MultiEditItems(Choice.ClassWide, true, 1), true);
    // One selected entry makes the highlight visible in the picture.
    Dialog->findChild<QListWidget*>(QStringLiteral("MultiEditListBox"))->item(2)->setSelected(true);
    // grab() renders the widget into an image without the dialog being shown.
    const QImage Picture = Dialog->grab().toImage();
    EXPECT_FALSE(Picture.isNull());
    // The picture is written only when the environment variable names a folder; otherwise the test
    // just checks that rendering gives an image.
    if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty())
        Picture.save(Folder + QStringLiteral("/MultiEditDialog.png"));
    delete Dialog;
}

}  // namespace
