// The View, Driver Entry, Fonts and Styles, Grids and Marshals, automatic printing, General
// Display and Multiple Monitors pages: their rules alone and as the operator uses them.

#include "PreferencesWindowTest.h"
#include "kit/tvColours.h"

#include "kit/tvComboBox.h"
#include "kit/tvEdit.h"
#include "kit/tvStringGrid.h"
#include "model/EntriesTables.h"
#include "model/InstallationFolders.h"
#include "output/PrintSettings.h"
#include "model/Preferences.h"
#include "platform/Printers.h"
#include "preferences/PagesViewDisplay.h"
#include "setup/EntryFees.h"
#include "preferences/PreferenceSearchIndex.h"
#include "support/TypedText.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// ---- Rules without a window ----

TEST(ViewFields, TypicalTurnsOnTheTenCommonFeaturesAndOffTheRest)
{
    // Starting with all features switched on gives the later false checks their weight: a field in
    // the Off list can end up false here just because SetTypicalViewFields cleared it, not because
    // it was never set. The three fields sampled after SetAllViewFields are all in that list.
    TPreferences Prefs;
    SetAllViewFields(Prefs);
    EXPECT_TRUE(Prefs.OptionsHTMLviaLAN && Prefs.OptionsGoKartRental && Prefs.OptionsClubTransponders);
    SetTypicalViewFields(Prefs);
    // Both arrays copy the values at this point, so they have to be built after
    // SetTypicalViewFields. On holds ten fields and Off thirteen; a feature added to the View page
    // should join one of them, otherwise this test won't notice what Typical does with it.
    const bool On[] = {Prefs.OptionsDriverPScore, Prefs.OptionsDatabase, Prefs.OptionsQuickDriverEntry,
                       Prefs.OptionsSkill,        Prefs.OptionsID1,      Prefs.OptionsID2,
                       Prefs.OptionsMultipleFinals, Prefs.OptionsFastest, Prefs.OptionsTransponders,
                       Prefs.OptionsBackDoors};
    const bool Off[] = {Prefs.OptionsID3,         Prefs.OptionsClub,          Prefs.OptionsPreCalcGrids,
                        Prefs.OptionsChTrees,     Prefs.OptionsRollStart,     Prefs.OptionsIGridStart,
                        Prefs.OptionsRoundsRaces, Prefs.OptionsHTMLviaLAN,    Prefs.OptionsMultipleMonitors,
                        Prefs.OptionsMasterSlave, Prefs.OptionsFrequencies,   Prefs.OptionsClubTransponders,
                        Prefs.OptionsGoKartRental};
    for (bool Value : On)
        EXPECT_TRUE(Value);
    for (bool Value : Off)
        EXPECT_FALSE(Value);
}

TEST(ViewFields, HiddenFeaturesDropTheirSelectionsWhenThePageCloses)
{
    // The selections get values that differ from the ones expected after clearing: 3 against 0, 2
    // against 0, true against false, 'A' against 'K'. One object is used for both halves, so the
    // first settling also has to leave these values intact for the second.
    TPreferences Prefs;
    Prefs.SelectedDataBase = 3;
    Prefs.SelectedTrackRecordsPBs = 2;
    Prefs.SelectedDriverPScore.SetValue(2, true);
    Prefs.RaceInputMethod = QLatin1Char('A');
    SetAllViewFields(Prefs);
    // With the features visible, settling must change nothing. This half guards against a
    // SettleViewSelections that resets selections whenever a page closes, which would pass the
    // second half just as well.
    SettleViewSelections(Prefs);
    EXPECT_EQ(Prefs.SelectedDataBase, 3);
    EXPECT_EQ(Prefs.RaceInputMethod, QLatin1Char('A'));
    // The four features are hidden together and settled in one call, so the checks below show the
    // joint outcome. They don't tell which option drops which selection; a change to one pairing
    // needs its own case.
    Prefs.OptionsDatabase = Prefs.OptionsFastest = Prefs.OptionsDriverPScore = Prefs.OptionsTransponders = false;
    SettleViewSelections(Prefs);
    EXPECT_EQ(Prefs.SelectedDataBase, 0);
    EXPECT_EQ(Prefs.SelectedTrackRecordsPBs, 0);
    EXPECT_FALSE(Prefs.SelectedDriverPScore.GetValue(2));
    EXPECT_EQ(Prefs.RaceInputMethod, QLatin1Char('K'));
}

TEST(DriverEntryRules, DeletingAMiscItemMovesBothListsUp)
{
    TPreferences Prefs;
    const QStringList Names{"Transponder hire", "Pit Pass", "Camping"};
    // Items are numbered from 1 while the QStringList counts from 0, hence n - 1. The fees come
    // out as 2.5, 5.0 and 7.5, so each description can be recognised by its own fee after the
    // move.
    for (int n = 1; n <= 3; ++n) {
        Prefs.AutoCalcMiscDesc.SetValue(n, Names.at(n - 1));
        Prefs.AutoCalcMiscFee.SetValue(n, n * 2.5);
    }
    // Item 2 goes, so "Camping" with 7.5 moves from place 3 to place 2, and place 3 is left with
    // an empty description and a fee of 0. If the description list alone moved up, "Camping" would
    // be charged the 5.0 of "Pit Pass".
    DeleteMiscFeeItem(Prefs, 2);
    EXPECT_EQ(Prefs.AutoCalcMiscDesc.GetValue(1), QStringLiteral("Transponder hire"));
    EXPECT_EQ(Prefs.AutoCalcMiscDesc.GetValue(2), QStringLiteral("Camping"));
    EXPECT_DOUBLE_EQ(Prefs.AutoCalcMiscFee.GetValue(2), 7.5);
    EXPECT_TRUE(Prefs.AutoCalcMiscDesc.GetValue(3).isEmpty());
    EXPECT_DOUBLE_EQ(Prefs.AutoCalcMiscFee.GetValue(3), 0.0);
}

TEST(DriverEntryRules, TheGroupOrderNoticeIsTheJoinedText)
{
    // The whole text is compared, including the markers around NOT and the spaces where the
    // literals are joined. A space lost at a join would run two words together in the notice, and
    // this comparison catches it.
    EXPECT_EQ(GroupOrderChangedText(),
              QStringLiteral("Group order is being changed after the meeting has been setup - individual race settings, "
                             "e.g. number of heats, finals, main/finals duration, will {rNOT}r have been changed and "
                             "will need to be set manually"));
}

TEST(MonitorRules, EachClickEnablesItsGroupsFromTheTicks)
{
    using C = TMonitorClick;
    // The four ticks stand in the order normal, simple, cut-down, results, as the case names show:
    // "simple with cut-down" is {false, true, true, false}. The clicked box is passed separately
    // because the same ticks give different outcomes: with nothing ticked, a race-screen click
    // disables CutDown and keeps Results, while a cut-down click keeps CutDown and disables
    // Results.
    struct TCase {
        const char* Name;
        TMonitorTicks Ticks;
        C Click;
        TMonitorEnabling Expected;
    };
    // Starting from everything enabled: {CutDown, Results, DisplayCurrent, ResultDetails, SimpleDetails}.
    const TCase Cases[] = {
        {"no screen", {false, false, false, false}, C::RaceScreen, {false, true, true, false, false}},
        {"normal alone", {true, false, false, false}, C::RaceScreen, {true, true, true, false, false}},
        {"simple with cut-down", {false, true, true, false}, C::RaceScreen, {true, true, true, true, true}},
        {"cut-down with normal", {true, false, true, false}, C::CutDown, {true, true, true, false, true}},
        {"cut-down, results, no normal", {false, true, true, true}, C::CutDown, {true, false, true, true, true}},
        {"nothing ticked, cut-down rule", {false, false, false, false}, C::CutDown, {true, false, false, false, true}},
        {"results without cut-down", {true, false, false, true}, C::Results, {true, true, true, false, true}},
        {"results with cut-down", {false, false, true, true}, C::Results, {true, true, true, true, true}},
    };
    for (const TCase& Case : Cases) {
        // A fresh TMonitorEnabling begins with all groups enabled, and a rule changes the groups
        // it governs. A true in the expected row may therefore mean "left alone" as well as
        // "enabled", so moving this object out of the loop would let one case leak into the next.
        TMonitorEnabling Enabling;
        ApplyMonitorRule(Case.Click, Case.Ticks, Enabling);
        EXPECT_EQ(Enabling, Case.Expected) << Case.Name;
    }
    // At creation the race-screen rule runs and then the cut-down rule.
    const TMonitorEnabling Initial = InitialMonitorEnabling({true, true, true, false});
    // ResultDetails ends up false because Results is not ticked, although the race-screen rule by
    // itself left it enabled in the "simple with cut-down" row. This shows that the second rule
    // has run on top of the first.
    EXPECT_EQ(Initial, (TMonitorEnabling{true, true, true, false, true}));
}

TEST(FontRules, TheStylesAreOfferedSorted)
{
    // The style names are supplied through WindowStyleNamesSource, so the outcome doesn't depend
    // on the styles of the machine running the test. They are given out of order on purpose: a
    // list passed through unsorted would fail.
    const TScopedSeam<std::function<QStringList()>> Styles(WindowStyleNamesSource, [] {
        return QStringList{"Windows", "Cyan Dusk", "Fusion"};
    });
    EXPECT_EQ(OfferedStyleNames(), QStringList({"Cyan Dusk", "Fusion", "Windows"}));
}

// ---- The pages in the window ----

class ViewDisplayPagesTest : public TPreferencesWindowTest {
protected:
    // The cast gives null when the window shows a page of another class, so the callers assert the
    // result before using it. That assertion doubles as the check that navigation reached the
    // intended page.
    template <class TPage>
    static TPage* Page(TPreferencesForm& Form)
    {
        return qobject_cast<TPage*>(Form.CurrentPreferencesTabForm());
    }

    // The font size captions of the further monitors' page are enabled as their fields are.
    static void ExpectCaptionsFollowFields(TPreferencePageForm& Monitors)
    {
        // A caption is found by its field's object name with "Label" added, so renaming a field
        // without its caption breaks this lookup. The helper returns void because ASSERT_NE needs
        // that; a failed assertion leaves the helper, and the calling test carries on.
        for (const char* Name : {"MultipleMonitorsNormalMainFontSize", "MultipleMonitorsSimpleMainFontSize"}) {
            QWidget* Field = Monitors.FindControl(QString::fromLatin1(Name));
            ASSERT_NE(Field, nullptr) << Name;
            auto* Caption = Monitors.HolderPanel()->findChild<QLabel*>(Field->objectName() + QStringLiteral("Label"));
            ASSERT_NE(Caption, nullptr) << Name;
            EXPECT_EQ(Caption->isEnabled(), Field->isEnabled()) << Name;
        }
    }

    // The search goes through all descendants of the holder panel and matches both the object name
    // and the QCheckBox type, so boxes nested in group boxes are found too. A name that matches
    // nothing gives null.
    static QCheckBox* Box(TPreferencePageForm& Page, const QString& Name)
    {
        return Page.HolderPanel()->findChild<QCheckBox*>(Name);
    }

    // As members of the fixture these replacements are in place before a test body starts, so
    // RunWindow opens the window with the program's own page table. A test that needs another
    // source, such as printers, adds its own replacement locally.
    const TScopedSeam<const TPrefPageTable*> ProgramPages{PreferencePageTable, &BuiltPreferencePages()};
    // These three names fix the row numbers used by the Fonts page test. Sorted they are row 0
    // "Cyan Dusk", row 1 "Fusion" and row 2 "Windows"; adding a style here shifts those rows and
    // the expected count of 3.
    const TScopedSeam<std::function<QStringList()>> Styles{
        WindowStyleNamesSource, std::function<QStringList()>([] { return QStringList{"Windows", "Cyan Dusk", "Fusion"}; })};
};

TEST_F(ViewDisplayPagesTest, TypicalDropsExportingResultsAtOnceAndOkDeletesTheSearchIndex)
{
    SetAllViewFields(*LivePreferences);
    QFile Index(PreferenceSearchIndexFileName(uint16_t(CurrentPreferenceNumber)));
    ASSERT_TRUE(Index.open(QIODevice::WriteOnly));
    Index.write("old index");
    Index.close();
    // The lambda runs while the window is open. An ASSERT inside it leaves the lambda and not the
    // test, so the checks after RunWindow still run and may report follow-on failures; the first
    // message is the one to read.
    EXPECT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        Form.ProcessNode(NodeOfPage(Form, 2));
        auto* View = Page<TPreferencesViewForm>(Form);
        ASSERT_NE(View, nullptr);
        // The node of page 232 must exist before the click, otherwise its absence afterwards would
        // prove nothing. It has to be gone straight after Typical, while the View page is still
        // shown and before OK.
        EXPECT_NE(NodeOfPage(Form, 232), nullptr);
        View->TypicalButton->click();
        EXPECT_EQ(NodeOfPage(Form, 232), nullptr);
        EXPECT_FALSE(Box(*View, QStringLiteral("OptionsHTMLviaLAN"))->isChecked());
        EXPECT_TRUE(Box(*View, QStringLiteral("OptionsFastest"))->isChecked());
        EXPECT_EQ(View->NoteLabel->styleSheet(), FrameAlertStyleSheet());
        Form.OkButtonClick();
    }));
    // RunWindow also returns true in tests that never press OK, so its result doesn't show that
    // anything was saved. The checks on LivePreferences and PreferencesViewChanged after the
    // window has closed do that.
    EXPECT_FALSE(LivePreferences->OptionsHTMLviaLAN);
    EXPECT_TRUE(LivePreferences->OptionsBackDoors);
    EXPECT_TRUE(PreferencesViewChanged);
    EXPECT_FALSE(QFile::exists(Index.fileName()));
}

TEST_F(ViewDisplayPagesTest, ClearingTranspondersDropsTheirGroupAndKeyboardEntryFollowsOnClose)
{
    SetAllViewFields(*LivePreferences);
    // Keyboard entry is expected at the end, so the method starts as 'A'. Were it already 'K', the
    // test would pass without the rule having run.
    LivePreferences->RaceInputMethod = QLatin1Char('A');
    EXPECT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        Form.show();
        Form.ProcessNode(NodeOfPage(Form, 2));
        auto* View = Page<TPreferencesViewForm>(Form);
        ASSERT_NE(View, nullptr);
        EXPECT_NE(NodeOfPage(Form, 82), nullptr);
        QCheckBox* Transponders = Box(*View, QStringLiteral("OptionsTransponders"));
        ASSERT_NE(Transponders, nullptr);
        // The click is aimed near the left edge, at the box itself. A check box laid out wider
        // than its text may not react at its centre, which is where mouseClick presses when no
        // position is given.
        QTest::mouseClick(Transponders, Qt::LeftButton, {}, QPoint(6, Transponders->height() / 2));
        // Work that the click has queued gets its turn here, before the tree is examined for the
        // node that should have gone.
        QApplication::processEvents();
        EXPECT_FALSE(LocalPreferences->OptionsTransponders);
        EXPECT_EQ(NodeOfPage(Form, 82), nullptr);
        // Two moments are kept apart. The option and the node of page 82 change with the click,
        // while RaceInputMethod follows when another page is chosen and the View page closes.
        // LocalPreferences holds the edited values meanwhile; LivePreferences gets them with OK.
        Form.ProcessNode(NodeOfPage(Form, 199));
        EXPECT_EQ(LocalPreferences->RaceInputMethod, QLatin1Char('K'));
        Form.OkButtonClick();
    }));
    EXPECT_EQ(LivePreferences->RaceInputMethod, QLatin1Char('K'));
    EXPECT_TRUE(PreferencesViewChanged);
}

TEST_F(ViewDisplayPagesTest, DriverEntryWithoutID2ExplainsWhyTheFeesAreMissing)
{
    LivePreferences->OptionsID2 = false;
    EXPECT_TRUE(RunWindow(QStringLiteral("Driver Entry"), [&](TPreferencesForm& Form) {
        // isVisible is true only when the widget and its parents are shown. Without this call the
        // label check would fail, and the check that AutoCalcUse is hidden would pass for the
        // wrong reason.
        Form.show();
        auto* Entry = Page<TPreferencesDriverEntryForm>(Form);
        ASSERT_NE(Entry, nullptr);
        EXPECT_TRUE(Entry->FeesNeedID2Label->isVisible());
        EXPECT_EQ(Entry->FeesNeedID2Label->text(),
                  QStringLiteral("Automatic Calculation of Entry Fees requires ID#2 to be on in View"));
        EXPECT_FALSE(Box(*Entry, QStringLiteral("AutoCalcUse"))->isVisible());
    }));
}

TEST_F(ViewDisplayPagesTest, DriverEntryNamesID2AndDeletesAMiscRowFromBothLists)
{
    LivePreferences->OptionsID2 = true;
    // The operator's own name for ID#2 has to turn up in the page's caption, in quotes, so a name
    // other than the plain "ID#2" is stored before the window opens.
    LivePreferences->DescriptionID2 = QStringLiteral("Member");
    for (int n = 1; n <= 3; ++n) {
        LivePreferences->AutoCalcMiscDesc.SetValue(n, QStringLiteral("Item %1").arg(n));
        LivePreferences->AutoCalcMiscFee.SetValue(n, n);
    }
    EXPECT_TRUE(RunWindow(QStringLiteral("Driver Entry"), [&](TPreferencesForm& Form) {
        Form.show();
        auto* Entry = Page<TPreferencesDriverEntryForm>(Form);
        ASSERT_NE(Entry, nullptr);
        EXPECT_FALSE(Entry->FeesNeedID2Label->isVisible());
        EXPECT_TRUE(Box(*Entry, QStringLiteral("AutoCalcUse"))->isVisible());
        auto* Member = Entry->HolderPanel()->findChild<QLabel*>(QStringLiteral("AutoCalcMemberLabel"));
        ASSERT_NE(Member, nullptr);
        EXPECT_EQ(Member->text(), QStringLiteral("\"Member\" code of a member"));
        // Row 0 of this grid holds the headings, so misc item n stands in grid row n and Cells
        // takes the column first, then the row. Item 2 with a fee of 2 is therefore Cells(1, 2)
        // and is shown with two decimals as "2.00".
        TtvStringGrid* Grid = Entry->MiscStringGrid;
        EXPECT_EQ(Grid->Rows(0), QStringList({"Description", "Cost/Item"}));
        EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("2.00"));
        // The handler takes the grid row, which equals the item number here because of the heading
        // row. Item 3 and its 3.00 must move up as a pair, and the page must count as changed
        // although no edit was typed into.
        Entry->MiscStringGridDeleteLine(2);
        EXPECT_EQ(Grid->Cells(0, 2), QStringLiteral("Item 3"));
        EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("3.00"));
        EXPECT_TRUE(Entry->GetFormHasChanged());
        Form.OkButtonClick();
    }));
    EXPECT_EQ(LivePreferences->AutoCalcMiscDesc.GetValue(2), QStringLiteral("Item 3"));
    EXPECT_DOUBLE_EQ(LivePreferences->AutoCalcMiscFee.GetValue(2), 3.0);
}

TEST_F(ViewDisplayPagesTest, ChangingTheGroupOrderOfASetUpMeetingWarns)
{
    // A loaded meeting with a named first race is what the warning is about. Both are shared with
    // the rest of the program and not part of the preferences, so they are set outside the window.
    MeetingDataLoaded = true;
    RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
    EXPECT_TRUE(RunWindow(QStringLiteral("Driver Entry"), [&](TPreferencesForm& Form) {
        auto* Entry = Page<TPreferencesDriverEntryForm>(Form);
        ASSERT_NE(Entry, nullptr);
        auto* Ascending = Entry->HolderPanel()->findChild<QRadioButton*>(QStringLiteral("AscendingRadioButton"));
        ASSERT_NE(Ascending, nullptr);
        // The order is made descending first so that the click on Ascending is a real change,
        // whatever the default order of a new set may be.
        LocalPreferences->CreateGroupsDescending = true;
        Ascending->click();
        EXPECT_FALSE(LocalPreferences->CreateGroupsDescending);
    }));
    // The flag is global and is put back before the assertions below, because a failing ASSERT
    // would leave the test at once and pass a loaded meeting on to the tests after it.
    MeetingDataLoaded = false;
    ASSERT_FALSE(Dialogs.Texts().isEmpty());
    // The recorded dialog texts are joined so that the notice is found whichever dialog carried
    // it. The opening words are enough here, as the complete wording is compared in the rule test
    // above.
    EXPECT_TRUE(Dialogs.Texts().join(QLatin1Char('|')).contains(QStringLiteral("Group order is being changed")));
}

TEST_F(ViewDisplayPagesTest, FontsPageSelectsTheStoredStyleAndWindowsHasNoPreview)
{
    // A stored name that is no longer offered must not leave the list without a selection: the
    // page falls back to row 0, "Cyan Dusk", which has a preview.
    LivePreferences->StyleName = QStringLiteral("no such style");
    EXPECT_TRUE(RunWindow(QStringLiteral("Fonts, Styles"), [&](TPreferencesForm& Form) {
        auto* Fonts = Page<TPreferencesFontForm>(Form);
        ASSERT_NE(Fonts, nullptr);
        ASSERT_EQ(Fonts->StyleListBox->count(), 3);
        EXPECT_EQ(Fonts->StyleListBox->currentRow(), 0);
        EXPECT_NE(Fonts->Preview(), nullptr);
        // The row is set by code, so the click handler is called afterwards to stand for the
        // operator's click. Row 2 is "Windows", which removes the preview; going on to row 1,
        // "Fusion", proves that a preview can come back after it was removed.
        Fonts->StyleListBox->setCurrentRow(2);
        Fonts->StyleListBoxClick();
        EXPECT_EQ(LocalPreferences->StyleName, QStringLiteral("Windows"));
        EXPECT_EQ(Fonts->Preview(), nullptr);
        Fonts->StyleListBox->setCurrentRow(1);
        Fonts->StyleListBoxClick();
        ASSERT_NE(Fonts->Preview(), nullptr);
    }));
}

TEST_F(ViewDisplayPagesTest, AFontSizeChangeAsksForTheWindowsToBeMadeAgain)
{
    LivePreferences->ProgramFont.Size = 8;
    EXPECT_TRUE(RunWindow(QStringLiteral("Fonts, Styles"), [&](TPreferencesForm& Form) {
        auto* Fonts = Page<TPreferencesFontForm>(Form);
        ASSERT_NE(Fonts, nullptr);
        auto* Size = Fonts->HolderPanel()->findChild<QSpinBox*>(QStringLiteral("FontSizeEdit"));
        ASSERT_NE(Size, nullptr);
        EXPECT_EQ(Size->value(), 8);
        // Opening the page fills the spin box with the stored 8, and that must not count as a font
        // change. Without this check a flag raised merely by showing the page would make the test
        // pass.
        EXPECT_FALSE(PreferencesFontsChanged);
        Size->setValue(11);
        Form.OkButtonClick();
    }));
    EXPECT_TRUE(PreferencesFontsChanged);
    EXPECT_EQ(LivePreferences->ProgramFont.Size, 11);
}

TEST_F(ViewDisplayPagesTest, AutomaticPrintingOffersNoneThenThePrintersAndSearchStoresTheFile)
{
    const TScopedSeam<std::function<QStringList()>> Printers(
        PrinterNamesSource, std::function<QStringList()>([] { return QStringList{"Office", "Timing desk"}; }));
    // The chooser below captures this string by reference, so one replacement serves both answers:
    // first a path, then, once the string is cleared, the empty result of a cancelled dialog. A
    // capture by value would go on returning the path.
    QString Picked = QStringLiteral("/opt/scoreboard/update");
    const TScopedSeam<std::function<QString(QWidget*)>> Chooser(
        ExternalProgramFileChooser, std::function<QString(QWidget*)>([&](QWidget*) { return Picked; }));
    LivePreferences->PrintSecondPrinter = QStringLiteral("Timing desk");
    EXPECT_TRUE(RunWindow(QStringLiteral("Automatic"), [&](TPreferencesForm& Form) {
        auto* Auto = Page<TPreferencesPrintingAutoForm>(Form);
        ASSERT_NE(Auto, nullptr);
        auto* Second = qobject_cast<QComboBox*>(Auto->FindControl(QStringLiteral("SecondPrinterComboBox")));
        ASSERT_NE(Second, nullptr);
        QStringList Items;
        for (int n = 0; n < Second->count(); ++n)
            Items << Second->itemText(n);
        // Comparing the whole list at once checks the order as well as the contents: "(none)"
        // comes first, then the printers in the order the source gives them. The stored second
        // printer must be selected by its name.
        EXPECT_EQ(Items, QStringList({"(none)", "Office", "Timing desk"}));
        EXPECT_EQ(Second->currentText(), QStringLiteral("Timing desk"));
        Auto->SearchButtonClick();
        EXPECT_EQ(LocalPreferences->AfterRaceExternalProgramName, Picked);
        // A cancelled dialog changes nothing.
        Picked.clear();
        Auto->SearchButtonClick();
        EXPECT_EQ(LocalPreferences->AfterRaceExternalProgramName, QStringLiteral("/opt/scoreboard/update"));
        Form.OkButtonClick();
    }));
    EXPECT_EQ(LivePreferences->AfterRaceExternalProgramName, QStringLiteral("/opt/scoreboard/update"));
}

// Paths, a program and its command line, addresses, user names and passwords are kept exactly as
// typed on every page that holds them, whatever the letter case of names; other texts still take
// it.
TEST_F(ViewDisplayPagesTest, PathsAddressesUserNamesAndPasswordsAreKeptAsTyped)
{
    // One row describes one edit: the page to open, the control to type into, the field that
    // receives the text and the text itself. Stored is filled in where the saved text should
    // differ from the typed one; left empty, it means "exactly as typed".
    struct TTyped {
        const char* Page;
        const char* Control;
        const TPrefFieldRef* Field;
        QString Text;
        QString Stored;
        // The check box that enables the edit, ticked first.
        const char* Enabling = nullptr;
    };
    // The web pages' folder, in the test's own area: OK writes the index page there.
    const QString WebFolder = Path(QStringLiteral("club results/live"));
    const TTyped Cases[] = {
        {"Automatic", "ExternalProgramEdit", &PF(AfterRaceExternalProgramName), QStringLiteral("/usr/bin/touch"), {}},
        {"Automatic", "AfterRaceExternalProgramParam", &PF(AfterRaceExternalProgramParam), QStringLiteral("-c /tmp/x.txt"), {}},
        {"Web Files", "HTMLHeadingURL", &PF(HTMLHeadingURL), QStringLiteral("https://club.example/Results"), {}},
        {"Exporting Results", "HTMLviaLANDirectory", &PF(HTMLviaLANDirectory), WebFolder, {}, "HTMLviaLANUse"},
        {"Exporting Results", "HTMLCreateWebFilesAddress", &PF(HTMLCreateWebFilesAddress), QStringLiteral("ftp.club.example"), {}},
        {"Exporting Results", "HTMLCreateWebFilesUsername", &PF(HTMLCreateWebFilesUsername), QStringLiteral("timing desk"), {}},
        {"Exporting Results", "HTMLCreateWebFilesPassword", &PF(HTMLCreateWebFilesPassword), QStringLiteral("secret pw"), {}},
        {"Exporting Results", "HTMLCreateWebFilesFolder", &PF(HTMLCreateWebFilesFolder), QStringLiteral("public_html/results"), {}},
        {"Exporting Results", "HTMLviaEmailSMTPAddress", &PF(HTMLviaEmailSMTPAddress), QStringLiteral("smtp.club.example"), {}},
        {"Exporting Results", "HTMLviaEmailSMTPReplyTo", &PF(HTMLviaEmailSMTPReplyTo), QStringLiteral("results@club.example"), {}},
        {"Exporting Results", "HTMLviaEmailSMTPPassword", &PF(HTMLviaEmailSMTPPassword), QStringLiteral("mail pw"), {}},
        // A name for the reports is a name: it takes the letter case of names.
        {"Report Settings", "PrintResultsTextDNF", &PF(PrintResultsTextDNF), QStringLiteral("did not finish"),
         QStringLiteral("Did Not Finish")},
    };
    // The conversion for names is switched on in the settings and in the running program. The last
    // row proves that it is at work, since "did not finish" becomes "Did Not Finish"; without such
    // a row the other cases would also pass with the conversion switched off.
    LivePreferences->CaseConversion = QLatin1Char('P');
    const QChar OldCase = GetCaseConversion();
    SetCaseConversion(QLatin1Char('P'));
    // The Exporting Results page is in the window only while this feature is on, and most of the
    // rows open that page.
    LivePreferences->OptionsHTMLviaLAN = true;
    // The index page of the web pages' folder is made in their own temporary folder: the test's
    // own here.
    const QString OldLANTemp = HTMLviaLANTemp;
    const QString OldLANFolder = HTMLviaLANFolder;
    // The guard puts both folders back however the test is left, including by a failed ASSERT. It
    // captures copies of the old values, so it doesn't depend on what the globals hold by then.
    const auto PutBack = qScopeGuard([OldLANTemp, OldLANFolder] {
        HTMLviaLANTemp = OldLANTemp;
        HTMLviaLANFolder = OldLANFolder;
    });
    HTMLviaLANTemp = Path(QStringLiteral("lan temp"));
    HTMLviaLANFolder = Path(QStringLiteral("lan folder"));
    // The e-mail rows name no box to tick first, yet an edit must be enabled before it is typed
    // into. The sending and authentication options are therefore switched on in the settings
    // before the window opens.
    LivePreferences->HTMLviaEmailSendEmails = true;
    LivePreferences->HTMLviaEmailSMTPAuthenticate = true;
    // Each row opens and closes a window of its own, so a value is stored by its own OK and a
    // failure in one page doesn't hide the next. SCOPED_TRACE adds the control's name to the
    // messages, which otherwise would all look alike.
    for (const TTyped& Case : Cases) {
        SCOPED_TRACE(Case.Control);
        const QString Expected = Case.Stored.isEmpty() ? Case.Text : Case.Stored;
        EXPECT_TRUE(RunWindow(QString::fromLatin1(Case.Page), [&](TPreferencesForm& Form) {
            // Typing and leaving an edit depend on focus, and focus events reach the widgets of an
            // active window. Without activation the edit might never be told that it has lost the
            // focus.
            QApplication::setActiveWindow(&Form);
            TPreferencePageForm* Shown = Form.CurrentPreferencesTabForm();
            ASSERT_NE(Shown, nullptr);
            if (Case.Enabling != nullptr) {
                auto* Box = qobject_cast<QCheckBox*>(Shown->FindControl(QString::fromLatin1(Case.Enabling)));
                ASSERT_NE(Box, nullptr);
                // The box is ticked with the mouse so that the page's own handling runs and
                // enables the edit. Setting the field in advance would skip that, and the check
                // that the edit is enabled would say less.
                QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(5, Box->height() / 2));
                ASSERT_TRUE(Box->isChecked());
            }
            auto* Edit = qobject_cast<QLineEdit*>(Shown->FindControl(QString::fromLatin1(Case.Control)));
            ASSERT_NE(Edit, nullptr);
            ASSERT_TRUE(Edit->isEnabled());
            // The click gives the edit the focus that it later has to lose, and selecting
            // everything makes the typed text replace the stored one instead of being inserted
            // into it.
            QTest::mouseClick(Edit, Qt::LeftButton);
            Edit->selectAll();
            TypeText(Edit, Case.Text);
            // OK takes the focus from the edit, which writes the text back.
            QTest::mouseClick(Form.OkButton, Qt::LeftButton);
        }));
        // The field is bound to LivePreferences once the window has closed, so the text read here
        // is what OK stored and not what the edit displayed. The pointer is asserted before it is
        // followed.
        const TtvBinding Stored = Case.Field->Bind(*LivePreferences, -1, -1, -1);
        ASSERT_NE(Stored.Target<QString>(), nullptr);
        EXPECT_EQ(*Stored.Target<QString>(), Expected);
    }
    // The active letter case belongs to the whole program, so the old value goes back for the
    // tests that run later in the same process.
    SetCaseConversion(OldCase);
}

// A program picked with "Search" is shown in its edit; the command line typed on after it, and
// the edit left, keep the picked name and the typed text as they are.
TEST_F(ViewDisplayPagesTest, AProgramPickedWithSearchAndTypedOnIsKeptAsTyped)
{
    // The picked path mixes a capital in "Scoreboard" with lower-case "opt" and "update", so a
    // conversion to the letter case of names has something to alter if it is wrongly applied to
    // this edit.
    const TScopedSeam<std::function<QString(QWidget*)>> Chooser(
        ExternalProgramFileChooser, std::function<QString(QWidget*)>([](QWidget*) { return QStringLiteral("/opt/Scoreboard/update"); }));
    LivePreferences->CaseConversion = QLatin1Char('P');
    const QChar OldCase = GetCaseConversion();
    SetCaseConversion(QLatin1Char('P'));
    EXPECT_TRUE(RunWindow(QStringLiteral("Automatic"), [&](TPreferencesForm& Form) {
        QApplication::setActiveWindow(&Form);
        auto* Auto = qobject_cast<TPreferencesPrintingAutoForm*>(Form.CurrentPreferencesTabForm());
        ASSERT_NE(Auto, nullptr);
        auto* Search = Auto->HolderPanel()->findChild<QPushButton*>(QStringLiteral("SearchButton"));
        ASSERT_NE(Search, nullptr);
        // The button is pressed with the mouse here, whereas the earlier printing test calls its
        // handler directly. This also covers the connection between the two, and the edit must
        // show the picked path at once.
        QTest::mouseClick(Search, Qt::LeftButton);
        auto* Edit = qobject_cast<QLineEdit*>(Auto->FindControl(QStringLiteral("ExternalProgramEdit")));
        ASSERT_NE(Edit, nullptr);
        EXPECT_EQ(Edit->text(), QStringLiteral("/opt/Scoreboard/update"));
        QTest::mouseClick(Edit, Qt::LeftButton);
        // A click puts the cursor wherever it landed, perhaps in the middle of the path. Moving to
        // the end without selecting lets "-now" be appended, giving "/opt/Scoreboard/update-now".
        Edit->end(false);
        TypeText(Edit, QStringLiteral("-now"));
        QTest::mouseClick(Form.OkButton, Qt::LeftButton);
    }));
    EXPECT_EQ(LivePreferences->AfterRaceExternalProgramName, QStringLiteral("/opt/Scoreboard/update-now"));
    SetCaseConversion(OldCase);
}

// Whichever page was shown when the window closed with OK, the next opening of the whole window
// shows it again: a page of a group, a page the view settings may hide, the first and the last
// node; after a change or none, with the search index built on the opening or read.
TEST_F(ViewDisplayPagesTest, TheNextOpeningShowsThePageLastShownWhicheverItIs)
{
    // Some of the pages visited below can be hidden by the view settings, such as 232, so all
    // features are switched on to give every one of them a node.
    SetAllViewFields(*LivePreferences);
    // Six pages with and without a change make twelve rounds, and each round opens the window
    // twice: once to choose the page and press OK, once to see what is shown. Rounds share the
    // same settings, so a page remembered wrongly would show the choice of the round before.
    for (const bool Changed : {true, false}) {
        for (const int PageId : {186, 232, 2, 231, 196, 254}) {
            SCOPED_TRACE(QStringLiteral("page %1%2").arg(PageId).arg(Changed ? " changed" : "").toStdString());
            EXPECT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
                QApplication::setActiveWindow(&Form);
                QTreeWidgetItem* Node = NodeOfPage(Form, PageId);
                ASSERT_NE(Node, nullptr);
                // The position of a node is useful for a click only while the node lies inside the
                // visible part of the tree. Pages far down the list need scrolling first, or the
                // click would miss the viewport.
                Form.PrefTreeView->scrollToItem(Node);
                QTest::mouseClick(Form.PrefTreeView->viewport(), Qt::LeftButton, {}, Form.PrefTreeView->visualItemRect(Node).center());
                // The round stops here if the click didn't select the page. Otherwise the second
                // opening would be blamed for a page that had never been shown.
                ASSERT_EQ(CurrentPageId, PageId);
                if (Changed) {
                    // The description counts as a change of the set as well as any page's.
                    QTest::mouseClick(Form.DescriptionEdit, Qt::LeftButton);
                    Form.DescriptionEdit->selectAll();
                    // The page number in the text makes the description different in each changed
                    // round, "Set 186" and then "Set 232", so there is a real change to save each
                    // time.
                    QTest::keyClicks(Form.DescriptionEdit, QStringLiteral("Set %1").arg(PageId));
                }
                QTest::mouseClick(Form.OkButton, Qt::LeftButton);
            }));
            if (Changed) {
                EXPECT_EQ(LivePreferences->Description, QStringLiteral("Set %1").arg(PageId));
            }
            // No page name is passed, so nothing but the remembered page can decide what appears.
            // The number, the form on show and the selected node are checked separately, because
            // the tree could mark one page while the window displays another.
            EXPECT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
                EXPECT_EQ(CurrentPageId, PageId);
                ASSERT_NE(Form.CurrentPreferencesTabForm(), nullptr);
                EXPECT_EQ(Form.CurrentPreferencesTabForm()->PageId(), PageId);
                EXPECT_EQ(TPreferencesForm::NodePageId(Form.PrefTreeView->currentItem()), PageId);
            }));
        }
    }
}

TEST_F(ViewDisplayPagesTest, GeneralDisplayDeletesAnExcludedNameByRow)
{
    // The list is emptied first so that the three names below are its entire contents and their
    // rows are known.
    LivePreferences->ExcludedConversionNames.Clear();
    for (int n = 1; n <= 3; ++n)
        LivePreferences->ExcludedConversionNames.SetValue(n, QStringList{"McDonald", "van der Berg", "O'Neil"}.at(n - 1));
    EXPECT_TRUE(RunWindow(QStringLiteral("General Display"), [&](TPreferencesForm& Form) {
        auto* General = Page<TPreferencesDisplayGeneralForm>(Form);
        ASSERT_NE(General, nullptr);
        // This grid has no heading row, unlike the misc fee table: row 0 is name 1, so row 1 is
        // the second name. Deleting row 1 moves "O'Neil" from row 2 to row 1, which is place 2 in
        // the stored list.
        EXPECT_EQ(General->ExcludedStringGrid->Cells(0, 1), QStringLiteral("van der Berg"));
        General->ExcludedStringGridDeleteLine(1);
        EXPECT_EQ(General->ExcludedStringGrid->Cells(0, 1), QStringLiteral("O'Neil"));
        Form.OkButtonClick();
    }));
    EXPECT_EQ(LivePreferences->ExcludedConversionNames.GetValue(2), QStringLiteral("O'Neil"));
}

// The operator adds a name as the grid offers it: a right click, "Create Additional Line", a
// click on the new line and the name typed, its capitals as typed.
TEST_F(ViewDisplayPagesTest, GeneralDisplayAddsAnExcludedNameThroughTheLineMenu)
{
    LivePreferences->ExcludedConversionNames.Clear();
    LivePreferences->ExcludedConversionNames.SetValue(1, QStringLiteral("McDonald"));
    // The last letter is given as its UTF-8 bytes, so the source stays plain ASCII while the test
    // still types an accented letter. The capital inside the word shows whether the typed letter
    // case survives.
    const QString Added = QString::fromUtf8("DuPr\xc3\xa9");
    EXPECT_TRUE(RunWindow(QStringLiteral("General Display"), [&](TPreferencesForm& Form) {
        auto* General = Page<TPreferencesDisplayGeneralForm>(Form);
        ASSERT_NE(General, nullptr);
        TtvStringGrid* Grid = General->ExcludedStringGrid;
        ASSERT_TRUE(Grid->isVisible());
        // The window has the keyboard, as the operator's window has: a click gives the grid focus.
        Form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
        // CellRect answers in the grid's coordinates, but the mouse events go to its viewport,
        // which may be offset within the frame. The centre is converted each time it is asked for,
        // so it stays right after the new line has been added.
        const auto Centre = [Grid](int Row) { return Grid->viewport()->mapFrom(Grid, Grid->CellRect(0, Row).center()); };
        const QPoint Pos = Centre(0);
        // The context menu event is built by hand and sent to the viewport, with the local
        // position for finding the line and the global one for placing the menu.
        QContextMenuEvent RightClick(QContextMenuEvent::Mouse, Pos, Grid->viewport()->mapToGlobal(Pos));
        QApplication::sendEvent(Grid->viewport(), &RightClick);
        QMenu* Menu = Grid->RightClickMenu();
        ASSERT_NE(Menu, nullptr);
        ASSERT_TRUE(Menu->isVisible());
        QAction* Create = nullptr;
        // The entry is looked up by its caption and then clicked where the menu draws it, the way
        // an operator would reach it. Triggering the action directly would also work on a menu
        // that was never displayed.
        for (QAction* Item : Menu->actions())
            if (Item->text() == QStringLiteral("Create Additional Line"))
                Create = Item;
        ASSERT_NE(Create, nullptr);
        QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->actionGeometry(Create).center());
        ASSERT_EQ(Grid->RowCount(), 2);
        // The new line is in sight and takes the name typed into it.
        const QRect NewLine(Grid->viewport()->mapFrom(Grid, Grid->CellRect(0, 1).topLeft()), Grid->CellRect(0, 1).size());
        EXPECT_TRUE(Grid->viewport()->rect().contains(NewLine)) << "the new line is shown";
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Centre(1));
        auto* Editor = Grid->findChild<QLineEdit*>(QStringLiteral("ExcludedNameEdit"));
        ASSERT_NE(Editor, nullptr);
        ASSERT_TRUE(Editor->isVisible()) << "an edit opens on the new line";
        // The editor's geometry is relative to its own parent, so its centre is converted to the
        // grid's coordinates before the comparison. An editor opened over the wrong line would
        // otherwise go unnoticed.
        EXPECT_TRUE(Grid->CellRect(0, 1).contains(Grid->mapFrom(Editor->parentWidget(), Editor->geometry().center())));
        TypeText(Editor, Added);
        QTest::keyClick(Editor, Qt::Key_Return);
        EXPECT_EQ(Grid->Cells(0, 1), Added);
        EXPECT_EQ(Grid->Cells(0, 0), QStringLiteral("McDonald"));
        Form.OkButtonClick();
    }));
    EXPECT_EQ(LivePreferences->ExcludedConversionNames.GetValue(1), QStringLiteral("McDonald"));
    EXPECT_EQ(LivePreferences->ExcludedConversionNames.GetValue(2), Added);
}

TEST_F(ViewDisplayPagesTest, MultipleMonitorsAreReadOnlyDuringARaceOnlyForTheCurrentSet)
{
    LivePreferences->OptionsMultipleMonitors = true;
    LivePreferences->MultipleMonitorsNormalRace = true;
    // The same settings are saved as set 2, so both cases open equal contents and differ merely in
    // which set is being edited. Any difference in the locking then comes from the set and the
    // running race.
    ASSERT_TRUE(LivePreferences->SaveToDisk(2));
    RaceRunningState = RUNNING_RACE;
    struct TCase {
        int Set;
        bool Locked;
    };
    // Set -1 opens the current set, which is locked while the race runs; set 2 is not the current
    // one and stays editable. The label and the box must agree, so a page that is locked also says
    // so.
    for (const TCase& Case : {TCase{-1, true}, TCase{2, false}}) {
        EXPECT_TRUE(RunWindow(QStringLiteral("Multiple Monitors"), [&](TPreferencesForm& Form) {
            Form.show();
            auto* Monitors = Page<TPreferencesDisplayMultipleMonitorsForm>(Form);
            ASSERT_NE(Monitors, nullptr);
            EXPECT_EQ(Monitors->LockedLabel->isVisible(), Case.Locked) << Case.Set;
            EXPECT_EQ(Box(*Monitors, QStringLiteral("MultipleMonitorsNormalRace"))->isEnabled(), !Case.Locked) << Case.Set;
            ExpectCaptionsFollowFields(*Monitors);
            // The delay box is checked just in the locked case. In the unlocked set its state
            // follows the result ticks, which this test doesn't set.
            if (Case.Locked) {
                EXPECT_FALSE(Monitors->FindControl(QStringLiteral("MultipleMonitorsDelayResults"))->isEnabled());
            }
        }, Case.Set));
    }
    // The race state is global. Left at running, it would lock this page in the tests that follow.
    RaceRunningState = RUNNING_NOTHING;
}

TEST_F(ViewDisplayPagesTest, MultipleMonitorsFollowTheirBoxesWhenClicked)
{
    // With no race screen ticked, the race-screen rule disables the cut-down box and the simple
    // screen's details, which is the first row of the rule table. That gives the click below
    // something to enable.
    LivePreferences->OptionsMultipleMonitors = true;
    LivePreferences->MultipleMonitorsNormalRace = false;
    LivePreferences->MultipleMonitorsSimpleRace = false;
    LivePreferences->MultipleMonitorsCutDownMain = false;
    EXPECT_TRUE(RunWindow(QStringLiteral("Multiple Monitors"), [&](TPreferencesForm& Form) {
        Form.show();
        auto* Monitors = Page<TPreferencesDisplayMultipleMonitorsForm>(Form);
        ASSERT_NE(Monitors, nullptr);
        QCheckBox* CutDown = Box(*Monitors, QStringLiteral("MultipleMonitorsCutDownMain"));
        QCheckBox* Simple = Box(*Monitors, QStringLiteral("MultipleMonitorsSimpleRace"));
        QCheckBox* SimpleName = Box(*Monitors, QStringLiteral("MultipleMonitorsSimpleName"));
        EXPECT_FALSE(CutDown->isEnabled());
        EXPECT_FALSE(SimpleName->isEnabled());
        ExpectCaptionsFollowFields(*Monitors);
        // Ticking the simple screen alone is a combination that the rule table doesn't list. It
        // must enable both the cut-down box and the simple screen's own fields, and the captions
        // have to follow at the same moment.
        QTest::mouseClick(Simple, Qt::LeftButton, {}, QPoint(6, Simple->height() / 2));
        QApplication::processEvents();
        EXPECT_TRUE(LocalPreferences->MultipleMonitorsSimpleRace);
        EXPECT_TRUE(CutDown->isEnabled());
        EXPECT_TRUE(SimpleName->isEnabled());
        ExpectCaptionsFollowFields(*Monitors);
    }));
}

// Holding the results back until the next race starts is a yes or no: a box ticked with the mouse,
// written by OK as TRUE, and ticked again when the page is opened next.
TEST_F(ViewDisplayPagesTest, TheDelayedResultsBoxIsTickedSavedAndShownTickedAgain)
{
    // The delay box belongs to the result details, which need both the results and the cut-down
    // tick, and these in turn need a race screen. Setting them all beforehand leaves the delay as
    // the one thing the test changes.
    LivePreferences->OptionsMultipleMonitors = true;
    LivePreferences->MultipleMonitorsNormalRace = true;
    LivePreferences->MultipleMonitorsCutDownMain = true;
    LivePreferences->MultipleMonitorsResults = true;
    LivePreferences->MultipleMonitorsDelayResults = false;
    EXPECT_TRUE(RunWindow(QStringLiteral("Multiple Monitors"), [&](TPreferencesForm& Form) {
        Form.show();
        auto* Monitors = Page<TPreferencesDisplayMultipleMonitorsForm>(Form);
        ASSERT_NE(Monitors, nullptr);
        auto* Delay = qobject_cast<QCheckBox*>(Monitors->FindControl(QStringLiteral("MultipleMonitorsDelayResults")));
        ASSERT_NE(Delay, nullptr) << "the delay is a check box";
        EXPECT_EQ(Delay->text(), QStringLiteral("Delay results until the next race starts"));
        // It stands with the other race-results boxes, after the consistency box.
        QCheckBox* Consistency = Box(*Monitors, QStringLiteral("MultipleMonitorsResultsCons"));
        ASSERT_NE(Consistency, nullptr);
        // The two boxes may have different parents, so their own y values can't be compared. Both
        // are converted to the holder panel, where a larger y means further down the page.
        EXPECT_GT(Delay->mapTo(Monitors->HolderPanel(), QPoint()).y(),
                  Consistency->mapTo(Monitors->HolderPanel(), QPoint()).y());
        ASSERT_TRUE(Delay->isEnabled());
        EXPECT_FALSE(Delay->isChecked());
        QTest::mouseClick(Delay, Qt::LeftButton, {}, QPoint(6, Delay->height() / 2));
        EXPECT_TRUE(Delay->isChecked());
        Form.OkButton->click();
    }));
    // A separate object is loaded from disk, so this proves that the value reached the file.
    // LivePreferences alone would show no more than the copy in memory.
    TPreferences Written;
    Written.LoadFromDisk(uint16_t(CurrentPreferenceNumber), false);
    EXPECT_TRUE(Written.MultipleMonitorsDelayResults);
    EXPECT_TRUE(LivePreferences->MultipleMonitorsDelayResults);

    EXPECT_TRUE(RunWindow(QStringLiteral("Multiple Monitors"), [&](TPreferencesForm& Form) {
        auto* Monitors = Page<TPreferencesDisplayMultipleMonitorsForm>(Form);
        ASSERT_NE(Monitors, nullptr);
        auto* Delay = qobject_cast<QCheckBox*>(Monitors->FindControl(QStringLiteral("MultipleMonitorsDelayResults")));
        ASSERT_NE(Delay, nullptr);
        EXPECT_TRUE(Delay->isChecked());
    }));
}

TEST_F(ViewDisplayPagesTest, GridsAndMarshalsStoreTheirLettersAndNumbers)
{
    LivePreferences->GridMethodFinals = QLatin1Char('O');
    LivePreferences->RaceToMarshal = 3;
    EXPECT_TRUE(RunWindow(QStringLiteral("Grids and Marshals"), [&](TPreferencesForm& Form) {
        TPreferencePageForm* Grids = Form.CurrentPreferencesTabForm();
        ASSERT_NE(Grids, nullptr);
        auto* Finals = qobject_cast<QComboBox*>(Grids->FindControl(QStringLiteral("GridMethodFinals")));
        auto* Marshal = qobject_cast<QComboBox*>(Grids->FindControl(QStringLiteral("RaceToMarshal")));
        ASSERT_NE(Finals, nullptr);
        ASSERT_NE(Marshal, nullptr);
        // A stored code has to select the matching caption: the letter 'O' gives "Rotated Entry
        // Order" and the number 3 gives "Race before their race ". The trailing space is part of
        // the compared caption, so trimming it in the page's list would fail here.
        EXPECT_EQ(Finals->currentText(), QStringLiteral("Rotated Entry Order"));
        EXPECT_EQ(Marshal->currentText(), QStringLiteral("Race before their race "));
    }));
}

TEST_F(ViewDisplayPagesTest, PicturesOfTheSevenPagesInTheWindow)
{
    // This test makes pictures for a person to look at and is skipped unless the variable names a
    // folder. An empty value counts as not set, which keeps pictures out of the working folder.
    const QString GrabFolder = qEnvironmentVariable("TARVEX_GRAB_PREFERENCE_PAGES");
    if (GrabFolder.isEmpty())
        GTEST_SKIP() << "TARVEX_GRAB_PREFERENCE_PAGES not set";
    QDir().mkpath(GrabFolder);
    SetAllViewFields(*LivePreferences);
    LivePreferences->DescriptionID2 = QStringLiteral("Member");
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        Form.show();
        // A fixed size makes the pictures of different runs comparable.
        Form.resize(1250, 800);
        for (const int PageId : {2, 4, 28, 160, 170, 199, 253}) {
            Form.ShowPageById(PageId);
            // Layout and other pending work of the newly shown page finish here; a picture taken
            // earlier could show a half-arranged page. An existing picture with the same page
            // number is overwritten.
            QApplication::processEvents();
            EXPECT_EQ(CurrentPageId, PageId);
            EXPECT_TRUE(Form.grab().save(GrabFolder + QStringLiteral("/page-%1.png").arg(PageId)));
        }
    }));
}

}  // namespace

// A misc fee item typed into the Driver Entry page's table is kept with the settings and
// charged to the entries that take it.
TEST_F(ViewDisplayPagesTest, AMiscFeeItemTypedIntoTheTableIsSavedAndCharged)
{
    // The fee fields are hidden while ID#2 is off, and the calculation itself is switched on as
    // well. The two lists are cleared so that the typed item becomes item 1.
    LivePreferences->OptionsID2 = true;
    LivePreferences->AutoCalcUse = true;
    LivePreferences->AutoCalcMiscDesc.Clear();
    LivePreferences->AutoCalcMiscFee.Clear();
    EXPECT_TRUE(RunWindow(QStringLiteral("Driver Entry"), [&](TPreferencesForm& Form) {
        Form.show();
        auto* Entry = Page<TPreferencesDriverEntryForm>(Form);
        ASSERT_NE(Entry, nullptr);
        TtvStringGrid* Grid = Entry->MiscStringGrid;
        QApplication::setActiveWindow(&Form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
        // Clicking a cell opens the page's edit over it, and Return writes the text into the grid.
        // Row 1 is the first item below the headings. A failed ASSERT leaves this helper alone, so
        // the lines after the call still run.
        const auto TypeInto = [&](int Col, const QString& Text) {
            QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {},
                              Grid->viewport()->mapFrom(Grid, Grid->CellRect(Col, 1).center()));
            ASSERT_TRUE(Entry->MiscEdit->isVisible()) << Col;
            QTest::keyClicks(Entry->MiscEdit, Text);
            QTest::keyClick(Entry->MiscEdit, Qt::Key_Return);
        };
        // The cost first: a click on the grid's first cell only enters the grid.
        TypeInto(1, QStringLiteral("3.5"));
        TypeInto(0, QStringLiteral("Pit Pass"));
        EXPECT_EQ(Grid->Cells(0, 1), QStringLiteral("Pit Pass"));
        // The typed "3.5" is shown as "3.50" once it is accepted, which tells that the text went
        // through the number format and wasn't just copied into the cell.
        EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("3.50"));
        EXPECT_TRUE(Entry->GetFormHasChanged());
        Form.OkButtonClick();
    }));
    EXPECT_EQ(LivePreferences->AutoCalcMiscDesc.GetValue(1), QStringLiteral("Pit Pass"));
    EXPECT_DOUBLE_EQ(LivePreferences->AutoCalcMiscFee.GetValue(1), 3.5);

    // The saved item is now used by the fee calculation: race 1 gets a name, entry 1 in it asks
    // for automatic fees and takes two of misc item 1.
    RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
    RaceEntries->Name.SetValue(1, 1, QStringLiteral("Ann Lee"));
    RaceEntries->AutoCalcFees.SetValue(1, 1, true);
    RaceEntries->AutoCalcMiscItems.SetValue(1, 1, 1, 2);
    const std::optional<TAutoCalcResult> Charged = AutoCalculate(1, 1, nullptr, true, true);
    ASSERT_TRUE(Charged.has_value());
    // Two times 3.5 gives 7.0. The list must hold exactly this one amount, so an empty misc item
    // that produced a further amount would fail. Both numbers are exact in binary, so comparing
    // them directly is sound.
    EXPECT_EQ(Charged->MiscAmounts, QList<double>({7.0}));
    // Races and entries are shared by the whole program, so they are emptied again for the tests
    // that follow.
    RaceData->Clear();
    RaceEntries->Clear();
}
