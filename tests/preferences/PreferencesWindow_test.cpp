/*
 * Drives the preferences window through its widgets and checks the page shown, the records behind
 * it and the questions asked. A test hands RunWindow a caption and a callback, which selects tree
 * nodes, types into page edits and clicks buttons while the window is open. Three records are kept
 * apart: LivePreferences is in force, LocalPreferences is the copy being edited, and
 * ViewPreferences belongs to the read-only view copy. SelectedPageNode and CurrentPageId outlast a
 * window, so runs within one test can build on each other. Live settings have to be set before the
 * window opens, because it edits a copy.
 */
#include "PreferencesWindowTest.h"
#include "kit/tvLog.h"
#include "kit/tvColours.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvCheckBox.h"
#include "kit/tvComboBox.h"
#include "kit/tvEdit.h"
#include "kit/tvLabel.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvPanel.h"
#include "kit/tvSplitter.h"
#include "support/TestSupport.h"
#include "support/SplitterDrag.h"
#include "model/PreferenceFile.h"
#include "platform/WindowMessages.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <optional>

namespace {

// The caption is compared with the recorded request, while the question text below ties the queued
// answers to the question they are meant for.
const QString DiscardCaption = QStringLiteral("Discard changes");
const QString DiscardQuestion = QStringLiteral("Discard changes to Preferences?");

// Types Text into a bound edit of the shown page and leaves it with Enter, as a user would.
void TypeInto(TPreferencePageForm& Page, const QString& Name, const QString& Text)
{
    // A failed ASSERT leaves this helper, not the test that called it: the test is marked as
    // failed, but its next lines still run. The same goes for an ASSERT inside a window callback.
    auto* Edit = qobject_cast<TtvEdit*>(Page.FindControl(Name));
    ASSERT_NE(Edit, nullptr) << Name.toStdString();
    // With the old value selected, the first key replaces it; otherwise the new digits would be
    // added to those already there.
    Edit->selectAll();
    QTest::keyClicks(Edit, Text);
    // Callers read the record straight after this call, so Enter has to carry the value over
    // before it returns.
    QTest::keyClick(Edit, Qt::Key_Return);
}

// Selects a node just as the tree does for a user. Callers check the page at once, without running
// the event loop, so the page change has to happen inside setCurrentItem. A page missing from the
// tree arrives here as null and fails.
void ShowNode(TPreferencesForm& Form, QTreeWidgetItem* Node)
{
    ASSERT_NE(Node, nullptr);
    Form.PrefTreeView->setCurrentItem(Node);
}

// Finds a group node by its caption. Page id 0 marks a node without a page, so a page with the
// same caption is passed over. The first match in node order is returned, or null when there is
// none.
QTreeWidgetItem* ParentNamed(const TPreferencesForm& Form, const QString& Caption)
{
    for (int Index = 0; Index < Form.NodeCount(); ++Index) {
        if (TPreferencesForm::NodePageId(Form.NodeAt(Index)) == 0 && Form.NodeAt(Index)->text(0) == Caption)
            return Form.NodeAt(Index);
    }
    return nullptr;
}

// Whether the control is marked as a differing value: red text on white.
bool MarkedRedOnWhite(const QWidget* Control)
{
    // Both colours have to match, so red text on another background does not count as marked.
    // Control is used unchecked and must not be null.
    return Control->palette().color(QPalette::Text) == ProgramColour::AlertText &&
           Control->palette().color(QPalette::Base) == QColor(Qt::white);
}

using PreferencesWindow = TPreferencesWindowTest;

// ---- The tree ----

TEST_F(PreferencesWindow, WithoutViewFieldsTheHiddenNodesAreLeftOutAndWithAllEveryNodeShows)
{
    // Page ids in tree order, with 0 for each group node.
    QList<int> Few, All;
    SetTreeViewFields(*LivePreferences, false);
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) { Few = TreePageIds(Form); }));
    SetTreeViewFields(*LivePreferences, true);
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) { All = TreePageIds(Form); }));

    EXPECT_EQ(All.size(), 67);
    // Twelve nodes drop out, but the list below has ten page ids. With one node to a page, the
    // other two are group nodes, whose id is 0.
    EXPECT_EQ(Few.size(), 67 - 12);
    for (int Hidden : {22, 20, 21, 253, 232, 3, 196, 82, 240, 193})
        EXPECT_FALSE(Few.contains(Hidden)) << Hidden;
    // Ids stay with their pages, in the same order.
    QList<int> AllButHidden;
    // Builds the expected list from the full tree instead of writing it out, so the comparison
    // covers the order as well as the ids.
    for (int Id : All) {
        if (!QList<int>{22, 20, 21, 253, 232, 3, 196, 82, 240, 193}.contains(Id))
            AllButHidden << Id;
    }
    // The zeros have to go from both lists: hidden groups are not named among the ids above, so
    // their zeros would be left over here and the lists would differ.
    AllButHidden.removeAll(0);
    QList<int> FewPages = Few;
    FewPages.removeAll(0);
    EXPECT_EQ(FewPages, AllButHidden);
}

// Numbers run from 1, so 0 and anything past the last node count as outside. Such a number falls
// back to node 1, which is page 231.
TEST_F(PreferencesWindow, ARememberedNodeOutsideTheTreeBecomesTheFirst)
{
    // The node numbers below hold for the full tree of 67 nodes; with nodes hidden, the same
    // number would mean another page or none.
    SetTreeViewFields(*LivePreferences, true);
    struct TCase {
        uint16_t Remembered;
        int ShownPage;
    };
    // 67 nodes, counted from 1: node 67 is View, the last; node 66 User messages.
    for (const TCase& Case : {TCase{68, 231}, TCase{500, 231}, TCase{0, 231}, TCase{67, 2}, TCase{66, 50}, TCase{63, 82}}) {
        SelectedPageNode = Case.Remembered;
        // Cleared for each case, since the first three expect the same page and could otherwise
        // pass on the value left by the case before.
        CurrentPageId = 0;
        ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm&) { EXPECT_EQ(CurrentPageId, Case.ShownPage); }));
        // A fallback also corrects the remembered number: 500 becomes 1, while 66 shows page 50
        // and stays 66.
        EXPECT_EQ(SelectedPageNode, Case.ShownPage == 231 ? 1 : Case.Remembered);
    }
}

TEST_F(PreferencesWindow, OpenedAtAPageCaptionTheTreeIsHiddenUnlessNoNodeHasIt)
{
    SetTreeViewFields(*LivePreferences, true);
    // The caption selects the page by the text of its node. This page is left out of the tree when
    // the view fields are off, hence the call above.
    ASSERT_TRUE(RunWindow(QStringLiteral("MyLaps"), [](TPreferencesForm& Form) {
        EXPECT_EQ(CurrentPageId, 82);
        EXPECT_FALSE(Form.LeftPanel->isVisible());
        ASSERT_NE(Form.CurrentPreferencesTabForm(), nullptr);
        EXPECT_EQ(Form.CurrentPreferencesTabForm()->PageId(), 82);
    }));
    // A caption no node has: the page last shown, with the tree.
    ASSERT_TRUE(RunWindow(QStringLiteral("No such page"), [](TPreferencesForm& Form) {
        // The 82 comes from the run before, so the two runs cannot change places.
        EXPECT_EQ(CurrentPageId, 82);
        EXPECT_TRUE(Form.LeftPanel->isVisible());
    }));
}

TEST_F(PreferencesWindow, CollapseExpandTogglesTheWholeTree)
{
    ASSERT_TRUE(RunWindow(QString(), [](TPreferencesForm& Form) {
        QTreeWidgetItem* Display = ParentNamed(Form, QStringLiteral("Display"));
        ASSERT_NE(Display, nullptr);
        EXPECT_TRUE(Display->isExpanded());
        // One button does both directions, and PreferencesTreeCollapsed has to follow it each
        // time.
        Form.CollapseButton->click();
        EXPECT_FALSE(Display->isExpanded());
        EXPECT_TRUE(PreferencesTreeCollapsed);
        Form.CollapseButton->click();
        EXPECT_TRUE(Display->isExpanded());
        EXPECT_FALSE(PreferencesTreeCollapsed);
    }));
}

// ---- Showing pages ----

TEST_F(PreferencesWindow, AParentNodeKeepsThePageAndTheShownNodeIsNotMadeAgain)
{
    ASSERT_TRUE(RunWindow(QString(), [](TPreferencesForm& Form) {
        TPreferencePageForm* Shown = Form.CurrentPreferencesTabForm();
        ASSERT_NE(Shown, nullptr);
        EXPECT_EQ(Shown->PageId(), 231);
        // The count runs on over pages made earlier, so it is compared with this starting value
        // and never with a fixed number.
        const int Made = TPreferencePageForm::CreatedCount();

        // Going by way of the group node makes the next selection a real change; setting an item
        // that is already current would signal nothing and prove nothing about page 231.
        ShowNode(Form, ParentNamed(Form, QStringLiteral("Display")));
        EXPECT_EQ(Form.CurrentPreferencesTabForm(), Shown);
        EXPECT_EQ(CurrentPageId, 231);
        ShowNode(Form, NodeOfPage(Form, 231));
        EXPECT_EQ(Form.CurrentPreferencesTabForm(), Shown);
        EXPECT_EQ(TPreferencePageForm::CreatedCount(), Made);

        // Another node makes its page and lends its scroll box to the window.
        ShowNode(Form, NodeOfPage(Form, 160));
        EXPECT_EQ(TPreferencePageForm::CreatedCount(), Made + 1);
        ASSERT_NE(Form.CurrentPreferencesTabForm(), nullptr);
        EXPECT_EQ(Form.CurrentPreferencesTabForm()->PageId(), 160);
        // The page's controls are seen because its holder panel becomes a child of the window's
        // own panel.
        EXPECT_EQ(Form.CurrentPreferencesTabForm()->HolderPanel()->parentWidget(), Form.HolderPanel);
        // AbsoluteIndex counts from 0 and SelectedPageNode from 1, hence the added one.
        EXPECT_EQ(SelectedPageNode, Form.AbsoluteIndex(NodeOfPage(Form, 160)) + 1);
    }));
}

TEST_F(PreferencesWindow, APageWithoutAClassLeavesThePanelEmptyAndTheOldPageIsFreed)
{
    ASSERT_TRUE(RunWindow(QString(), [](TPreferencesForm& Form) {
        // A QPointer turns null when its object is destroyed. It therefore shows that the old page
        // was really deleted during the selection, and not just replaced or left for a later
        // deletion.
        const QPointer<TPreferencePageForm> Old = Form.CurrentPreferencesTabForm();
        ASSERT_TRUE(Old);
        ShowNode(Form, NodeOfPage(Form, 199));
        EXPECT_FALSE(Old);
        EXPECT_EQ(Form.CurrentPreferencesTabForm(), nullptr);
        // The page id moves on even though no form exists for it, so code that uses CurrentPageId
        // cannot take it as proof of a shown page.
        EXPECT_EQ(CurrentPageId, 199);
        // Direct children are enough here, as a page's holder panel is put straight into this one.
        EXPECT_TRUE(Form.HolderPanel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
    }));
}

TEST_F(PreferencesWindow, APageBindsTheEditedCopyAndReportsItsChangesWhenItCloses)
{
    const uint16_t LiveCars = LivePreferences->MaximumCarsInRace;
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        TPreferencePageForm* Page = Form.CurrentPreferencesTabForm();
        ASSERT_NE(Page, nullptr);
        // The page is bound to the address of the LocalPreferences variable, not to that of a
        // record.
        EXPECT_EQ(Page->PreferenceVariable, &LocalPreferences);
        TypeInto(*Page, QStringLiteral("MaximumCarsInRace"), QStringLiteral("12"));
        EXPECT_EQ(LocalPreferences->MaximumCarsInRace, 12);
        EXPECT_EQ(LivePreferences->MaximumCarsInRace, LiveCars);
        // Two flags are involved. The page knows of its change at once, but the window's
        // PreferencesPageChanged rises when the page closes, which the next selection brings
        // about.
        EXPECT_TRUE(Page->GetFormHasChanged());
        EXPECT_FALSE(PreferencesPageChanged);
        ShowNode(Form, NodeOfPage(Form, 160));
        EXPECT_TRUE(PreferencesPageChanged);
        // Back again, the new page shows the value kept in the record.
        ShowNode(Form, NodeOfPage(Form, 231));
        // The control has to be looked up again: the page that held the first edit was freed when
        // page 160 was shown.
        auto* Edit = qobject_cast<TtvEdit*>(Form.CurrentPreferencesTabForm()->FindControl(QStringLiteral("MaximumCarsInRace")));
        ASSERT_NE(Edit, nullptr);
        EXPECT_EQ(Edit->text(), QStringLiteral("12"));
    }));
}

// Covers the ways a field reaches its control: a letter code or a number shown as a combo box
// text, and an array element shown in an edit. Q reads as Qualifying, and 2 as two races after.
TEST_F(PreferencesWindow, ControlsShowTheRecordsValuesByTheirKind)
{
    LivePreferences->GridMethodRegrade = QLatin1Char('Q');
    LivePreferences->RaceToMarshal = 2;
    LivePreferences->Marshal1stFinal = QLatin1Char('E');
    // The array index returns as the suffix of the control's name, so element 2 is looked for as
    // GapBetweenRoundNum_2.
    LivePreferences->GapBetweenRoundNum[2] = 7;
    LivePreferences->OptionsTransponders = false;
    ASSERT_TRUE(RunWindow(QString(), [](TPreferencesForm& Form) {
        ShowNode(Form, NodeOfPage(Form, 160));
        TPreferencePageForm* Page = Form.CurrentPreferencesTabForm();
        ASSERT_NE(Page, nullptr);
        const auto Combo = [&](const QString& Name) { return qobject_cast<TtvComboBox*>(Page->FindControl(Name)); };
        EXPECT_EQ(Combo(QStringLiteral("GridMethodRegrade"))->currentText(), QStringLiteral("Qualifying"));
        EXPECT_EQ(Combo(QStringLiteral("RaceToMarshal"))->currentText(), QStringLiteral("Two races after their race"));
        EXPECT_EQ(Combo(QStringLiteral("Marshal1stFinal"))->currentText(), QStringLiteral("Entries"));
        EXPECT_EQ(qobject_cast<TtvEdit*>(Page->FindControl(QStringLiteral("GapBetweenRoundNum_2")))->text(), QStringLiteral("7"));
        // Shown only while its view field is on.
        EXPECT_TRUE(Page->FindControl(QStringLiteral("Label4"))->isHidden());
        EXPECT_EQ(Page->TopPanel()->Caption(), QStringLiteral("Grids and Marshals"));

        // Choosing by index and then closing the list imitates a user's pick. Entry 0 is kept in
        // the record as the letter P, not as its index or its text.
        Combo(QStringLiteral("GridMethodRegrade"))->setCurrentIndex(0);
        Combo(QStringLiteral("GridMethodRegrade"))->Close();
        EXPECT_EQ(LocalPreferences->GridMethodRegrade, QLatin1Char('P'));
    }));
}

// ---- Links ----

TEST_F(PreferencesWindow, APageLinkShowsItsTargetAndAHiddenTargetLeavesThePage)
{
    SetTreeViewFields(*LivePreferences, true);
    // Has to follow the line above, which turns the view fields on; the target of Link3 must be
    // hidden while page 82 stays reachable.
    LivePreferences->OptionsHTMLviaLAN = false;
    ASSERT_TRUE(RunWindow(QString(), [](TPreferencesForm& Form) {
        // PostMessage only queues the request, with the page id as its first value. Nothing
        // happens until processEvents delivers it, so a check before that would see the old page.
        PostMessage(&Form, WM_SHOW_PREFERENCES_PAGE, 82, 0);
        QApplication::processEvents();
        EXPECT_EQ(CurrentPageId, 82);
        EXPECT_EQ(Form.PrefTreeView->currentItem(), NodeOfPage(Form, 82));
        EXPECT_EQ(Form.PrefTreeView->currentItem()->parent()->text(0), QStringLiteral("Transponders"));

        // The link label of a page posts the same request.
        ShowNode(Form, NodeOfPage(Form, 231));
        auto* Link = qobject_cast<TPreferenceLinkLabel*>(Form.CurrentPreferencesTabForm()->FindControl(QStringLiteral("Link2")));
        ASSERT_NE(Link, nullptr);
        QTest::mouseClick(Link, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(CurrentPageId, 82);

        // Exporting Results is hidden: the page shown stays.
        ShowNode(Form, NodeOfPage(Form, 231));
        // The id alone could not tell a page that stayed from one closed and made again; the
        // unchanged count does.
        const int Made = TPreferencePageForm::CreatedCount();
        auto* Hidden = qobject_cast<TPreferenceLinkLabel*>(Form.CurrentPreferencesTabForm()->FindControl(QStringLiteral("Link3")));
        ASSERT_NE(Hidden, nullptr);
        Hidden->Click();
        QApplication::processEvents();
        EXPECT_EQ(CurrentPageId, 231);
        EXPECT_EQ(TPreferencePageForm::CreatedCount(), Made);
    }));
}

TEST_F(PreferencesWindow, ALinkToAGroupHiddenByTheViewSettingsLeavesThePageShown)
{
    // Page 82 hangs under Transponders, so switching that group off takes the link's target out of
    // the tree.
    LivePreferences->OptionsTransponders = false;
    ASSERT_TRUE(RunWindow(QString(), [](TPreferencesForm& Form) {
        ShowNode(Form, NodeOfPage(Form, 160));
        const int Made = TPreferencePageForm::CreatedCount();
        PostMessage(&Form, WM_SHOW_PREFERENCES_PAGE, 82, 0);
        QApplication::processEvents();
        EXPECT_EQ(CurrentPageId, 160);
        EXPECT_EQ(TPreferencePageForm::CreatedCount(), Made);
    }));
}

// ---- Changes, Cancel and OK ----

TEST_F(PreferencesWindow, CancelAfterAChangeAsksAndNoKeepsTheWindow)
{
    // The two answers are used up in this order: the first Cancel gets No, the second gets Yes.
    Dialogs.Answer(TDialogAnswer::No(), DiscardQuestion).Answer(TDialogAnswer::Yes(), DiscardQuestion);
    bool StillOpenAfterNo = false;
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        TypeInto(*Form.CurrentPreferencesTabForm(), QStringLiteral("MaximumCarsInRace"), QStringLiteral("14"));
        Form.CancelButton->click();
        // Has to be read between the two clicks, since the second one sets the modal result to
        // mrCancel.
        StillOpenAfterNo = Form.ModalResult() == mrNone && PreferencesForm;
        Form.CancelButton->click();
        EXPECT_EQ(Form.ModalResult(), mrCancel);
    }));
    EXPECT_TRUE(StillOpenAfterNo);
    ASSERT_EQ(Dialogs.Count(TDialogKind::AskYesNo), 2);
    // The search index's wait box may come first; the first question is the discard question.
    const auto Question = std::find_if(Dialogs.Requests().begin(), Dialogs.Requests().end(),
                                       [](const TDialogRequest& R) { return R.Kind == TDialogKind::AskYesNo; });
    EXPECT_EQ(Question->Caption, DiscardCaption);
    // Ending the window releases its records too; a pointer left over here would reach into the
    // next opening.
    EXPECT_FALSE(PreferencesForm);
    EXPECT_EQ(LocalPreferences, nullptr);
    EXPECT_EQ(PriorPreferences, nullptr);
}

TEST_F(PreferencesWindow, CancelWithoutChangesAsksNothing)
{
    ASSERT_TRUE(RunWindow(QString(), [](TPreferencesForm& Form) {
        // Changing the page closes the first one and lets it report, so this also shows that an
        // untouched page reports no change.
        ShowNode(Form, NodeOfPage(Form, 160));
        Form.CancelButton->click();
        EXPECT_EQ(Form.ModalResult(), mrCancel);
    }));
    // Only the wait box of the first opening's search index; no question.
    for (const TDialogRequest& Request : Dialogs.Requests())
        EXPECT_EQ(Request.Kind, TDialogKind::Lock) << Request.Text.toStdString();
}

// The description edit has the focus as the window opens; its default text is not in the case
// the settings ask for. Passing through it is no edit: Cancel closes the window without a
// question. Typing into it is one, and Cancel asks.
TEST_F(PreferencesWindow, LeavingTheDescriptionUntouchedIsNoChange)
{
    // The test means something only while the default text stands, because that is the text whose
    // case the settings would alter.
    ASSERT_TRUE(LivePreferences->Description.startsWith(QStringLiteral("New preferences: ")));
    const auto FocusDescription = [](TPreferencesForm& Form) {
        // Qt gives the keyboard focus only to a widget of the active window, so without this step
        // setFocus would not take effect and hasFocus would be false.
        QApplication::setActiveWindow(&Form);
        Form.DescriptionEdit->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(Form.DescriptionEdit->hasFocus());
    };
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        FocusDescription(Form);
        // Tab leaves the edit through its normal exit, the moment when a changed case could be
        // taken for an edit by the user.
        QTest::keyClick(Form.DescriptionEdit, Qt::Key_Tab);
        EXPECT_FALSE(Form.DescriptionEdit->hasFocus());
        EXPECT_TRUE(LocalPreferences->Description.startsWith(QStringLiteral("New preferences: ")));
        QTest::mouseClick(Form.CancelButton, Qt::LeftButton);
        EXPECT_EQ(Form.ModalResult(), mrCancel);
    }));
    EXPECT_FALSE(PreferencesForm);
    EXPECT_EQ(Dialogs.Count(TDialogKind::AskYesNo), 0);

    Dialogs.Answer(TDialogAnswer::Yes(), DiscardQuestion);
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        FocusDescription(Form);
        // Moves the cursor to the end without selecting, so the typed text is added to the
        // description instead of replacing it.
        Form.DescriptionEdit->end(false);
        QTest::keyClicks(Form.DescriptionEdit, QStringLiteral(" club"));
        // The edit has been left neither by Tab nor by Enter at this point, so Cancel itself has
        // to notice the typed text.
        QTest::mouseClick(Form.CancelButton, Qt::LeftButton);
        EXPECT_EQ(Form.ModalResult(), mrCancel);
    }));
    EXPECT_FALSE(PreferencesForm);
    EXPECT_EQ(Dialogs.Count(TDialogKind::AskYesNo), 1);
}

TEST_F(PreferencesWindow, AnyChangesMadeLogsItsAnswerAndAFailingQueryCountsAsUnchanged)
{
    ASSERT_TRUE(RunWindow(QString(), [](TPreferencesForm& Form) {
        EXPECT_FALSE(Form.AnyChangesMade());
        // Raised by hand to get the answer True without editing a page, then lowered again so that
        // the next query depends on page 120 alone.
        PreferencesPageChanged = true;
        EXPECT_TRUE(Form.AnyChangesMade());
        PreferencesPageChanged = false;
        // On this page the query for changes fails. The answer is then False, and the failure is
        // found in the log.
        ShowNode(Form, NodeOfPage(Form, 120));
        EXPECT_FALSE(Form.AnyChangesMade());
        // No question either: Cancel goes straight.
        Form.CancelButton->click();
        EXPECT_EQ(Form.ModalResult(), mrCancel);
    }));
    // The log is closed and flushed before it is read, so that the lines counted below have
    // reached the file.
    LoggingClose(QStringLiteral("read back"));
    LogFlush();
    const QString Log = QString::fromUtf8(ReadFileBytes(Path(QStringLiteral("trace.log"))));
    // The three zeros are the first query, the one on page 120 and the one Cancel makes itself.
    // The single -1 is the query with the flag raised, and the two failures are the last two
    // queries.
    EXPECT_EQ(Log.count(QStringLiteral("TPreferencesForm.AnyChangesMade,0")), 3);
    EXPECT_EQ(Log.count(QStringLiteral("TPreferencesForm.AnyChangesMade,-1")), 1);
    EXPECT_EQ(Log.count(QStringLiteral("failed to retreive changes made")), 2);
    // Logging goes on in another file, so that code running after this test finds an open log.
    LoggingInitialise(Path(QStringLiteral("trace2.log")));
}

TEST_F(PreferencesWindow, OkAppliesTheEditedSetOnlyWhenAPageChangedIt)
{
    const QString SetFile = PreferenceFileName(1);
    // OK without an edit must not even create the file, which is why its absence is checked before
    // the second run writes it.
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) { Form.OkButton->click(); }));
    EXPECT_FALSE(QFileInfo::exists(SetFile)) << "nothing changed, nothing saved";

    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        TypeInto(*Form.CurrentPreferencesTabForm(), QStringLiteral("MaximumCarsInRace"), QStringLiteral("9"));
        Form.OkButton->click();
    }));
    EXPECT_EQ(LivePreferences->MaximumCarsInRace, 9);
    // A fresh record loaded from disk shows that the value was saved, which the live record alone
    // could not.
    TPreferences Written;
    Written.LoadFromDisk(1, false);
    EXPECT_EQ(Written.MaximumCarsInRace, 9);
}

TEST_F(PreferencesWindow, OkOnAnotherSetWritesThatSetAndLeavesTheLiveSettings)
{
    const uint16_t LiveCars = LivePreferences->MaximumCarsInRace;
    bool Ran = false;
    // OpenPreferencesForm does not return until the window ends, so the steps are queued first and
    // run from its event loop.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(PreferencesForm);
        // Guards against a false pass: if the queued steps never met an open window, the later
        // ASSERT on Ran fails.
        Ran = true;
        EXPECT_FALSE(PreferencesForm->CurrentPreferencesPanel->isVisible());
        EXPECT_EQ(PreferencesForm->PreferenceNoLabel->text(), QStringLiteral("Preferences: (04) "));
        TypeInto(*PreferencesForm->CurrentPreferencesTabForm(), QStringLiteral("MaximumCarsInRace"), QStringLiteral("17"));
        PreferencesForm->OkButton->click();
    });
    // The second argument chooses between editing and a view copy, and the third is the number of
    // the set.
    OpenPreferencesForm(QString(), false, 4, false);
    ASSERT_TRUE(Ran);
    TPreferences Written;
    Written.LoadFromDisk(4, false);
    EXPECT_EQ(Written.MaximumCarsInRace, 17);
    EXPECT_EQ(LivePreferences->MaximumCarsInRace, LiveCars);
}

TEST_F(PreferencesWindow, TheCurrentSetShowsTheRedBanner)
{
    ASSERT_TRUE(RunWindow(QString(), [](TPreferencesForm& Form) {
        EXPECT_TRUE(EditingCurrentPreferences);
        ASSERT_TRUE(Form.CurrentPreferencesPanel->isVisible());
        // The colours are read from the panel's own getters, so the banner is checked as it is
        // shown and not as it was designed.
        EXPECT_EQ(Form.CurrentPreferencesPanel->ShownFontColour(), ProgramColour::AlertText);
        EXPECT_EQ(Form.CurrentPreferencesPanel->BackgroundColour(), QColor(Qt::white));
        EXPECT_EQ(Form.windowTitle(), QStringLiteral("Preferences Settings"));
        EXPECT_EQ(Form.DescriptionEdit->text(), LocalPreferences->Description);
    }));
}

// ---- The View Copy window ----

TEST_F(PreferencesWindow, TheViewCopyMarksTheValuesThatDifferAndIsFreedWhenClosed)
{
    // A new record with just its description changed, saved as set 5 so that the view copy has
    // something to load.
    TPreferences Other;
    Other.Description = QStringLiteral("Club nights");
    ASSERT_TRUE(Other.SaveToDisk(5));
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        // Unlike the editing window, the view copy is opened without waiting for its end: the call
        // returns with the view open beside the editing window.
        OpenPreferencesForm(QString(), true, 5, false);
        ASSERT_TRUE(PreferencesViewCopyForm);
        TPreferencesForm& View = *PreferencesViewCopyForm;
        EXPECT_EQ(ViewCopyPreferenceNumber, 5);
        EXPECT_EQ(LocalPreferenceNumber, -1) << "the edited set stays the current one";
        EXPECT_EQ(View.windowTitle(), QStringLiteral("Preferences: (05) Club nights (Read Only)"));
        EXPECT_TRUE(View.isVisible());
        EXPECT_FALSE(View.LeftPanel->isVisible());
        EXPECT_FALSE(View.PreferencesToolbar->isVisible());
        EXPECT_FALSE(View.OkButton->isVisible());
        EXPECT_FALSE(View.CancelButton->isVisible());
        EXPECT_TRUE(View.CloseViewButton->isVisible());
        // The view has no tree, so it is narrower by the tree's width, leaving its pages as much
        // room as those of the editing window.
        EXPECT_EQ(View.width(), Form.width() - Form.LeftPanel->width());
        ASSERT_NE(View.CurrentPreferencesTabForm(), nullptr);
        EXPECT_EQ(View.CurrentPreferencesTabForm()->PageId(), 231);
        EXPECT_EQ(View.CurrentPreferencesTabForm()->PreferenceVariable, &ViewPreferences);
        EXPECT_TRUE(IsOwnerReadOnly(View.CurrentPreferencesTabForm()->FindControl(QStringLiteral("MaximumCarsInRace"))));
        EXPECT_FALSE(IsOwnerReadOnly(Form.CurrentPreferencesTabForm()->FindControl(QStringLiteral("MaximumCarsInRace"))));

        // Makes the edited copy differ from set 5 in this one value, which is the one expected in
        // red below.
        TypeInto(*Form.CurrentPreferencesTabForm(), QStringLiteral("MaximumCarsInRace"), QStringLiteral("13"));
        ShowNode(Form, NodeOfPage(Form, 160));
        EXPECT_EQ(View.CurrentPreferencesTabForm()->PageId(), 160);
        ShowNode(Form, NodeOfPage(Form, 231));
        // Fetched after the way to page 160 and back, because the view follows each change of page
        // and its earlier page form is no longer the one shown.
        TPreferencePageForm* Shown = View.CurrentPreferencesTabForm();
        ASSERT_NE(Shown, nullptr);
        EXPECT_TRUE(MarkedRedOnWhite(Shown->FindControl(QStringLiteral("MaximumCarsInRace"))));
        EXPECT_FALSE(MarkedRedOnWhite(Shown->FindControl(QStringLiteral("GridPacked"))));

        // The result tells whether there was a view to close, so the second call, with none open,
        // gives false.
        EXPECT_TRUE(CloseViewCopy());
        EXPECT_FALSE(PreferencesViewCopyForm);
        EXPECT_EQ(ViewPreferences, nullptr);
        EXPECT_FALSE(CloseViewCopy());
        // The editing window goes on with its own page.
        EXPECT_EQ(Form.CurrentPreferencesTabForm()->PageId(), 231);
    }));
}

TEST_F(PreferencesWindow, TheDefaultsViewCopyClosedByItsCloseBoxFreesItsRecord)
{
    ASSERT_TRUE(RunWindow(QString(), [](TPreferencesForm&) {
        // Set number 0 stands for the defaults, which have a title of their own without number or
        // description.
        OpenPreferencesForm(QString(), true, 0, false);
        ASSERT_TRUE(PreferencesViewCopyForm);
        EXPECT_EQ(PreferencesViewCopyForm->windowTitle(), QStringLiteral("Default Preferences (Read Only)"));
        ASSERT_NE(ViewPreferences, nullptr);
        // A second pointer is needed because closing clears PreferencesViewCopyForm at once, while
        // the window object lives on until its deferred deletion.
        const QPointer<TPreferencesForm> View = PreferencesViewCopyForm;
        View->close();
        EXPECT_FALSE(PreferencesViewCopyForm);
        EXPECT_EQ(ViewPreferences, nullptr);
        // Deferred deletions are not carried out by an ordinary processEvents at this loop level,
        // so they are sent by name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(View);
    }));
}

TEST_F(PreferencesWindow, AViewCopyStillOpenWhenTheWindowEndsIsClosedWithIt)
{
    ASSERT_TRUE(RunWindow(QString(), [](TPreferencesForm& Form) {
        OpenPreferencesForm(QString(), true, 0, false);
        ASSERT_TRUE(PreferencesViewCopyForm);
        // The editing window is ended with the view still open; nothing here closes the view, so
        // its form and record have to go as part of that ending.
        Form.OkButton->click();
    }));
    EXPECT_FALSE(PreferencesViewCopyForm);
    EXPECT_EQ(ViewPreferences, nullptr);
    EXPECT_EQ(LocalPreferences, nullptr);
}

// The page tree's width and the search panel's height stay where the user dragged them: the
// window ended, freed and opened again takes them from the layout file.
TEST_F(PreferencesWindow, TheTreeAndSearchPanelKeepTheSizesTheirSplittersWereDraggedTo)
{
    // The test program's own screen is too narrow for the tree to move: the program's usual one.
    if (const QSize Usual(1366, 768); !ScreenSizeInUse(Usual)) {
        // Runs this same test again on a screen of the usual size, where the condition is false
        // and the steps below are reached. The name in the string has to follow the test's name
        // when that changes.
        QByteArray Output;
        EXPECT_TRUE(RunTestsOnScreen(QStringLiteral("PreferencesWindow.TheTreeAndSearchPanelKeepTheSizesTheirSplittersWereDraggedTo"),
                                     Usual, Output)) << Output.toStdString();
        return;
    }
    struct TSizes {
        int Tree = 0, Search = 0;
    } Dragged, Reopened;
    ASSERT_TRUE(RunWindow(QString(), [&Dragged](TPreferencesForm& Form) {
        // Sizes are settled only once the window is on the screen, so measuring waits for that and
        // for the pending layout events.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
        QCoreApplication::processEvents();
        auto* Options = Form.findChild<TtvSplitter*>(QStringLiteral("PrefOptionsSplitter"));
        auto* Search = Form.findChild<TtvSplitter*>(QStringLiteral("SearchPreferencesSplitter"));
        ASSERT_NE(Options, nullptr);
        ASSERT_NE(Search, nullptr);
        const int TreeBefore = Form.LeftPanel->width();
        const int SearchBefore = Form.SearchPanel->height();
        DragSplitterHandle(Options, 1, 70);
        // The search panel lies below its handle, so moving the handle up by 60 makes the panel 60
        // higher.
        DragSplitterHandle(Search, 1, -60);
        Dragged = {Form.LeftPanel->width(), Form.SearchPanel->height()};
        EXPECT_EQ(Dragged.Tree, TreeBefore + 70);
        EXPECT_EQ(Dragged.Search, SearchBefore + 60);
    }));
    // The tree is stored under Left and the search panel under Bottom. The fallback 0 cannot equal
    // a real size, so a missing entry fails.
    EXPECT_EQ(ReadLayoutInteger(SplitterDataSection, QStringLiteral("PreferencesForm.PrefOptionsSplitter.Left"), 0),
              Dragged.Tree);
    EXPECT_EQ(ReadLayoutInteger(SplitterDataSection, QStringLiteral("PreferencesForm.SearchPreferencesSplitter.Bottom"), 0),
              Dragged.Search);

    // Makes sure the second run builds a new window, whose sizes can come only from the layout
    // file. Deleting null does nothing, should the window be gone already.
    delete PreferencesForm.data();
    ASSERT_TRUE(RunWindow(QString(), [&Reopened](TPreferencesForm& Form) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
        QCoreApplication::processEvents();
        Reopened = {Form.LeftPanel->width(), Form.SearchPanel->height()};
    }));
    EXPECT_EQ(Reopened.Tree, Dragged.Tree);
    EXPECT_EQ(Reopened.Search, Dragged.Search);
}

}  // namespace
