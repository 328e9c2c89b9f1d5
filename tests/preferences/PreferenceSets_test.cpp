// Preference sets: opening, OK, the tool bar's New, Copy, Delete and Save, a change of the current
// set, and the refusals of a set that may not be written; in a temporary data area with scripted
// dialogs.

#include "PreferencesWindowTest.h"
#include "kit/tvCommon.h"
#include "kit/tvTextFile.h"
#include "support/FailingFolder.h"
#include "support/FifoRelease.h"

#include "decoder/DecoderLink.h"
#include "kit/tvEdit.h"
#include "kit/tvLabel.h"
#include "model/CredentialStore.h"
#include "model/PreferenceFile.h"
#include "model/PreferenceSets.h"
#include "preferences/LoadPreferences.h"
#include "preferences/PagesViewDisplay.h"
#include "preferences/PreferenceSearchIndex.h"
#include "preferences/PreferenceSetCommands.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QFileInfo>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Follows numbered preference sets from their files into use and back. A test writes sets, makes
// one current, then works the window inside RunWindow's callback or calls a command directly, and
// finally compares the places a change can reach: the set file, the live settings and the
// passwords stored by set number. The current number, the live settings and the settings being
// edited are globals, so the order of making a set, making it current and opening the window
// matters. Dialog answers are queued before the step that raises the question, each with a piece
// of the text it answers.
const QString DefaultQuestion = QStringLiteral("automatically loaded at each program load?");

class PreferenceSets : public TPreferencesWindowTest {
protected:
    // Writes set Number described Description, with a password.
    void MakeSet(uint16_t Number, const QString& Description, const QString& Password = QString())
    {
        // Starts from the defaults, so a set differs from them only in what is given here.
        // SaveToDisk also stores the password, which later tests find with ReadCredential under
        // the set's number. A failed assertion leaves only this helper, and the calling test runs
        // on.
        TPreferences Set;
        Set.Description = Description;
        Set.HTMLviaEmailSMTPPassword = Password;
        ASSERT_TRUE(Set.SaveToDisk(Number));
    }
    // Makes set Number the live, current set.
    void MakeCurrent(uint16_t Number)
    {
        // Both steps are needed: the number says which set is current, and the live settings hold
        // its values. The layout file in use is not touched, so tests that depend on it name it
        // themselves.
        CurrentPreferenceNumber = Number;
        LivePreferences->LoadFromDisk(Number, false);
    }
    // A click on the tree's node of PageId, as the operator makes it.
    static void ClickNodeOfPage(TPreferencesForm& Form, int PageId)
    {
        QTreeWidgetItem* Node = NodeOfPage(Form, PageId);
        ASSERT_NE(Node, nullptr) << PageId;
        // The rectangle used for the click is in viewport coordinates, so a node scrolled out of
        // sight would be clicked outside the visible tree.
        Form.PrefTreeView->scrollToItem(Node);
        QTest::mouseClick(Form.PrefTreeView->viewport(), Qt::LeftButton, {},
                          Form.PrefTreeView->visualItemRect(Node).center());
        QApplication::processEvents();
    }
    static int ShownPage(const TPreferencesForm& Form)
    {
        // Returns 0 when no page is shown, which lets callers compare page ids without testing a
        // pointer.
        return Form.CurrentPreferencesTabForm() != nullptr ? Form.CurrentPreferencesTabForm()->PageId() : 0;
    }
    // Opens the drop-down of the tool button Name and clicks its item of set Number, as the
    // operator does.
    static void ChooseFromToolMenu(TPreferencesForm& Form, const char* Name, int Number)
    {
        auto* Button = Form.PreferencesToolbar->findChild<QToolButton*>(QString::fromLatin1(Name));
        ASSERT_NE(Button, nullptr) << Name;
        bool Chosen = false;
        // Owns the queued call below. If the click returns before that call has run, destroying
        // this object cancels it, so it can never write to Chosen after this function has ended.
        QObject Context;
        // The click at the end does not return while the drop-down is open. The choice is
        // therefore queued first and runs from the event loop of the open menu.
        QTimer::singleShot(0, &Context, [&Chosen, Number] {
            auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(Menu, nullptr);
            for (QAction* Item : Menu->actions())
                if (Item->data().toInt() == Number && Item->isEnabled()) {
                    Chosen = true;
                    QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->actionGeometry(Item).center());
                    return;
                }
            // Reached when no enabled item carries the number. The menu must be closed here, or
            // the click that opened it would go on waiting; the missing choice is then reported by
            // the check on Chosen.
            Menu->close();
        });
        QTest::mouseClick(Button, Qt::LeftButton);
        EXPECT_TRUE(Chosen) << Name << " " << Number;
    }
    // A click on the plain tool button Name.
    static void ClickToolButton(TPreferencesForm& Form, const char* Name)
    {
        auto* Button = Form.PreferencesToolbar->findChild<QToolButton*>(QString::fromLatin1(Name));
        ASSERT_NE(Button, nullptr) << Name;
        QTest::mouseClick(Button, Qt::LeftButton);
    }
    static void TypeInto(TPreferencePageForm& Page, const QString& Name, const QString& Text)
    {
        auto* Edit = qobject_cast<TtvEdit*>(Page.FindControl(Name));
        ASSERT_NE(Edit, nullptr);
        // With the old text selected, the typed text replaces it. Otherwise the digits would be
        // added to the number already there.
        Edit->selectAll();
        QTest::keyClicks(Edit, Text);
        // Return ends the entry as an operator would, before a test goes on to OK or a tool
        // button.
        QTest::keyClick(Edit, Qt::Key_Return);
    }
};

}  // namespace

TEST_F(PreferenceSets, OpenedAtAPageCaptionTheTreeIsHiddenAndNoIndexIsMade)
{
    MakeSet(1, QStringLiteral("Club"));
    MakeCurrent(1);
    ASSERT_TRUE(RunWindow(QStringLiteral("MyLaps"), [](TPreferencesForm& Form) {
        EXPECT_TRUE(Form.LeftPanel->isHidden());
        // SelectedPageNode counts from 1 and NodeAt from 0, hence the subtraction.
        EXPECT_EQ(TPreferencesForm::NodePageId(Form.NodeAt(SelectedPageNode - 1)), 82);
    }));
    EXPECT_FALSE(QFileInfo::exists(PreferenceSearchIndexFileName(1)));
}

TEST_F(PreferenceSets, TheCurrentSetsNumberCountsAsTheCurrentSet)
{
    MakeSet(1, QStringLiteral("Club"));
    MakeCurrent(1);
    ASSERT_TRUE(RunWindow(QString(), [](TPreferencesForm& Form) {
        // Set 1 was asked for by number, yet -1 is expected, the value that stands for editing the
        // current set itself. Editing a set that is not current leaves its own number here, such
        // as 3 in the View Copy test further down.
        EXPECT_EQ(LocalPreferenceNumber, -1);
        EXPECT_TRUE(Form.CurrentPreferencesPanel->isVisible());
        EXPECT_EQ(Form.PreferenceNoLabel->text(), QStringLiteral("Preferences: (01) "));
    }, 1));
}

TEST_F(PreferenceSets, OkWithoutAChangeLeavesTheSetFileAndTheLiveSettings)
{
    MakeSet(1, QStringLiteral("Club"));
    MakeCurrent(1);
    const QString SetFile = PreferenceFileName(1);
    // A time stamp years in the past makes a rewrite visible even if it happens within the same
    // second as the set-up.
    QFile(SetFile).setFileTime(QDateTime(QDate(2020, 1, 2), QTime(3, 4)), QFileDevice::FileModificationTime);
    // Read back from the file and not taken from the value just set, since a file system may store
    // the time more coarsely.
    const QDateTime Before = QFileInfo(SetFile).lastModified();
    ASSERT_TRUE(RunWindow(QString(), [](TPreferencesForm& Form) { Form.OkButton->click(); }));
    EXPECT_EQ(QFileInfo(SetFile).lastModified(), Before);
    EXPECT_EQ(LivePreferences->Description, QStringLiteral("Club"));
}

TEST_F(PreferenceSets, OkAfterEditingAnotherSetWritesThatSetOnly)
{
    MakeSet(1, QStringLiteral("Club"));
    MakeSet(3, QStringLiteral("Away"));
    MakeCurrent(1);
    // The bytes of set 1 are kept so that a write to the wrong file shows, even one that changes
    // no value tested here.
    const QByteArray SetOne = ReadFileBytes(PreferenceFileName(1));
    ASSERT_TRUE(RunWindow(QString(), [](TPreferencesForm& Form) {
        TypeInto(*Form.CurrentPreferencesTabForm(), QStringLiteral("MaximumCarsInRace"), QStringLiteral("7"));
        Form.OkButton->click();
    }, 3));
    TPreferences Three;
    // Loaded into an object of its own, because the live settings belong to set 1 throughout and
    // must not take the 7.
    Three.LoadFromDisk(3, false);
    EXPECT_EQ(Three.MaximumCarsInRace, 7);
    EXPECT_EQ(ReadFileBytes(PreferenceFileName(1)), SetOne);
    EXPECT_NE(LivePreferences->MaximumCarsInRace, 7);
}

TEST_F(PreferenceSets, ADescriptionChangedAloneIsSavedOnOk)
{
    MakeSet(1, QStringLiteral("Club"));
    MakeCurrent(1);
    ASSERT_TRUE(RunWindow(QString(), [](TPreferencesForm& Form) {
        // No field on a page is touched, so the description alone has to count as a change for OK
        // to write the set.
        Form.DescriptionEdit->selectAll();
        QTest::keyClicks(Form.DescriptionEdit, QStringLiteral("Club 2027"));
        QTest::keyClick(Form.DescriptionEdit, Qt::Key_Return);
        Form.OkButton->click();
    }));
    EXPECT_EQ(LivePreferences->Description, QStringLiteral("Club 2027"));
    TPreferences Written;
    Written.LoadFromDisk(1, true);
    EXPECT_EQ(Written.Description, QStringLiteral("Club 2027"));
}

TEST_F(PreferenceSets, TheDecoderLinkRestartsOnlyWhenTheInputMethodChanged)
{
    MakeSet(1, QStringLiteral("Club"));
    MakeCurrent(1);
    // Gives the link a known starting method, so that the K set further down is a real change.
    LivePreferences->RaceInputMethod = u'N';
    QStringList Labels;
    // Records each text passed to the label routine. An empty list is taken to mean that the link
    // was left alone, and one entry that it was restarted once.
    TScopedSeam Label(TransponderLabelRoutine, TTransponderLabelRoutine([&](const QString& Text) { Labels.append(Text); }));

    // Only a colour setting: the link is left alone.
    ASSERT_TRUE(RunWindow(QStringLiteral("MyLaps"), [](TPreferencesForm& Form) {
        auto* Box = qobject_cast<QAbstractButton*>(Form.CurrentPreferencesTabForm()->FindControl(QStringLiteral("AMBrcNumbersEnforceColours")));
        ASSERT_NE(Box, nullptr);
        Box->click();
        Form.OkButton->click();
    }));
    EXPECT_TRUE(Labels.isEmpty());

    ASSERT_TRUE(RunWindow(QString(), [](TPreferencesForm& Form) {
        LocalPreferences->RaceInputMethod = u'K';
        // The input method was set directly and not through a control on a page, so the flag that
        // reports a changed page is raised by hand for OK to act on.
        PreferencesPageChanged = true;
        Form.OkButton->click();
    }));
    EXPECT_EQ(Labels, QStringList{QStringLiteral("Keyboard")});
}

TEST_F(PreferenceSets, AViewChangeDeletesTheSearchIndexOfTheCurrentSet)
{
    MakeSet(2, QStringLiteral("Club"));
    MakeCurrent(2);
    const QString Index = PreferenceSearchIndexFileName(2);
    EXPECT_TRUE(Index.endsWith(QStringLiteral("/Preferences02.idx")));
    // The content is a mere marker. The window is opened at a page caption, which neither builds
    // nor reads the index, so the file stays as planted until the change is accepted with OK.
    WriteFileBytes(Index, "index");
    ASSERT_TRUE(RunWindow(QStringLiteral("Cars in a Race"), [](TPreferencesForm& Form) {
        TypeInto(*Form.CurrentPreferencesTabForm(), QStringLiteral("MaximumCarsInRace"), QStringLiteral("11"));
        Form.OkButton->click();
    }));
    EXPECT_FALSE(QFileInfo::exists(Index));
}

// Another set made current from the window, nothing changed afterwards: Copy, or Current once
// more, goes on without asking about unsaved changes (there are none); OK still puts the set in
// force. A value really changed is still asked about.
TEST_F(PreferenceSets, AChangeOfTheCurrentSetIsNoUnsavedChange)
{
    const QString Unsaved = QStringLiteral("There are unsaved changes to Preferences");
    const QString Change = QStringLiteral("This will change the currently used Pref to:");
    // Counts over the whole test, not for one window. It must stay at 0 through the first two
    // windows and reach 1 in the third.
    const auto AskedAboutChanges = [&] { return Dialogs.Texts().filter(Unsaved).size(); };
    MakeSet(1, QStringLiteral("Club"));
    MakeSet(2, QStringLiteral("Away"));
    MakeSet(4, QStringLiteral("Indoor"));
    MakeCurrent(1);
    // Current › Away, then Copy.
    Dialogs.Answer(TDialogAnswer::Yes(), Change);
    // The answer to Copy, which asks whether the new set is to be the default one, while the
    // answer before it belongs to the change of set.
    Dialogs.Answer(TDialogAnswer::No(), DefaultQuestion);
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        ChooseFromToolMenu(Form, "CurrentToolButton", 2);
        ASSERT_EQ(CurrentPreferenceNumber, 2);
        EXPECT_EQ(Form.PreferenceNoLabel->text(), QStringLiteral("Preferences: (02) "));
        EXPECT_FALSE(Form.AnyChangesMade());
        ClickToolButton(Form, "CopyToolButton");
        EXPECT_EQ(AskedAboutChanges(), 0);
        // Sets 1, 2 and 4 exist, so the gap at 3 is the first free number.
        EXPECT_EQ(CurrentPreferenceNumber, 3) << "the copy was made";
        QTest::mouseClick(Form.OkButton, Qt::LeftButton);
    }));
    EXPECT_EQ(AskedAboutChanges(), 0);
    // The text shows where the copy came from: the set chosen inside the window, not Club, with
    // which the window was opened.
    EXPECT_EQ(LivePreferences->Description, QStringLiteral("Copy of Away"));

    // Current › Indoor, then Current › Club again, then OK: the set in force is Club.
    Dialogs.Answer(TDialogAnswer::Yes(), Change);
    // One answer for each of the two changes. This window starts with set 3, the copy, as the
    // current one, so both 4 and 1 are real changes.
    Dialogs.Answer(TDialogAnswer::Yes(), Change);
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        ChooseFromToolMenu(Form, "CurrentToolButton", 4);
        ASSERT_EQ(CurrentPreferenceNumber, 4);
        ChooseFromToolMenu(Form, "CurrentToolButton", 1);
        ASSERT_EQ(CurrentPreferenceNumber, 1);
        EXPECT_EQ(AskedAboutChanges(), 0);
        QTest::mouseClick(Form.OkButton, Qt::LeftButton);
    }));
    EXPECT_EQ(AskedAboutChanges(), 0);
    EXPECT_EQ(LivePreferences->Description, QStringLiteral("Club"));

    // A value changed after the change of set is asked about at the next one; Cancel stays.
    Dialogs.Answer(TDialogAnswer::Yes(), Change);
    Dialogs.Answer(TDialogAnswer::Yes(), Change);
    // The third button is Cancel. It ends the change of set, so the number stays at 2 and the
    // value typed is still waiting to be saved.
    Dialogs.Answer(TDialogAnswer::Button(3), Unsaved);
    ASSERT_TRUE(RunWindow(QStringLiteral("Cars in a Race"), [&](TPreferencesForm& Form) {
        ChooseFromToolMenu(Form, "CurrentToolButton", 2);
        ASSERT_EQ(CurrentPreferenceNumber, 2);
        TypeInto(*Form.CurrentPreferencesTabForm(), QStringLiteral("MaximumCarsInRace"), QStringLiteral("9"));
        ChooseFromToolMenu(Form, "CurrentToolButton", 1);
        EXPECT_EQ(AskedAboutChanges(), 1);
        EXPECT_EQ(CurrentPreferenceNumber, 2) << "Cancel kept the set and the change";
    }));
}

TEST_F(PreferenceSets, CopyMakesTheNextFreeSetCurrentWithItsPasswords)
{
    MakeSet(1, QStringLiteral("Club"), QStringLiteral("secret1"));
    MakeSet(2, QStringLiteral("Away"));
    MakeCurrent(1);
    Dialogs.Answer(TDialogAnswer::No(), DefaultQuestion);
    ASSERT_TRUE(RunWindow(QString(), [](TPreferencesForm& Form) {
        Form.CopyToolButtonClick();
        // The copy is now the current set, so the window is back to -1 and does not hold the
        // number 3.
        EXPECT_EQ(LocalPreferenceNumber, -1);
        EXPECT_EQ(Form.PreferenceNoLabel->text(), QStringLiteral("Preferences: (03) "));
    }));
    EXPECT_EQ(CurrentPreferenceNumber, 3);
    TPreferences Three;
    Three.LoadFromDisk(3, false);
    EXPECT_EQ(Three.Description, QStringLiteral("Copy of Club"));
    // Passwords are stored by set number and apart from the set file, so finding this one under 3
    // shows that Copy took it over as well.
    EXPECT_EQ(ReadCredential(3, QStringLiteral("HTMLviaEmailSMTPPassword")), QStringLiteral("secret1"));
}

TEST_F(PreferenceSets, NewThenOkGivesDefaultsWithoutAStoredPassword)
{
    MakeSet(1, QStringLiteral("Club"), QStringLiteral("secret1"));
    MakeSet(2, QStringLiteral("Away"));
    MakeCurrent(1);
    // A value from the current set that must not reach the new one. The check below compares set 3
    // with a freshly made TPreferences.
    LivePreferences->MaximumCarsInRace = 5;
    Dialogs.Answer(TDialogAnswer::No(), DefaultQuestion);
    ASSERT_TRUE(RunWindow(QString(), [](TPreferencesForm& Form) {
        Form.NewToolButtonClick();
        EXPECT_TRUE(Form.DescriptionEdit->text().startsWith(QStringLiteral("New preferences: ")));
        Form.OkButton->click();
    }));
    EXPECT_EQ(CurrentPreferenceNumber, 3);
    TPreferences Three;
    Three.LoadFromDisk(3, false);
    EXPECT_EQ(Three.MaximumCarsInRace, TPreferences().MaximumCarsInRace);
    EXPECT_TRUE(Three.Description.startsWith(QStringLiteral("New preferences: ")));
    // Set 1 has a password, so an entry under 3 would mean that New had carried it across.
    EXPECT_TRUE(ReadCredential(3, QStringLiteral("HTMLviaEmailSMTPPassword")).isEmpty());
}

// New on a set that shows every group: the tree is made again from the fresh set's view settings,
// the page shown stays, and a View Copy of the old set shows the editing window's page at every
// click of the tree, and when the window is opened next.
TEST_F(PreferenceSets, AfterNewTheTreeIsTheNewSetsAndTheViewCopyShowsTheEditorsPage)
{
    const TScopedSeam<const TPrefPageTable*> ProgramPages(PreferencePageTable, &BuiltPreferencePages());
    // Built by hand and not with MakeSet, because every view field has to be set before the set is
    // saved.
    TPreferences One;
    SetAllViewFields(One);
    One.Description = QStringLiteral("Club");
    ASSERT_TRUE(One.SaveToDisk(1));
    MakeCurrent(1);
    const int AMainPositions = 239, ChristmasTreeFinals = 251, RunningAndFinish = 227;
    // The second button saves the changes and goes on. The question comes up because the
    // description is edited before New is clicked.
    Dialogs.Answer(TDialogAnswer::Button(2), QStringLiteral("There are unsaved changes to Preferences"));
    Dialogs.Answer(TDialogAnswer::No(), DefaultQuestion);
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        ASSERT_NE(NodeOfPage(Form, 232), nullptr) << "Exporting Results, with every group shown";
        ClickNodeOfPage(Form, AMainPositions);
        ASSERT_EQ(ShownPage(Form), AMainPositions);
        Form.DescriptionEdit->setFocus();
        QTest::keyClicks(Form.DescriptionEdit, QStringLiteral(" nights"));
        auto* New = Form.PreferencesToolbar->findChild<QToolButton*>(QStringLiteral("NewToolButton"));
        ASSERT_NE(New, nullptr);
        QTest::mouseClick(New, Qt::LeftButton);
        ASSERT_EQ(CurrentPreferenceNumber, 2);

        QList<int> Fresh;
        // The expected tree is worked out after New from the settings now being edited, so the
        // comparison follows the fresh set's view settings and also checks the order of the nodes.
        for (const TPrefShownNode& Node : ShownPreferenceNodes(*LocalPreferences))
            Fresh << Node.PageId;
        EXPECT_EQ(TreePageIds(Form), Fresh);
        // Page 232 was in the tree of set 1, as asserted at the start, so its absence shows that
        // the tree was really rebuilt.
        for (const int Hidden : {232, 3, 253})
            EXPECT_EQ(NodeOfPage(Form, Hidden), nullptr) << Hidden;
        EXPECT_EQ(ShownPage(Form), AMainPositions);
        // A rebuilt tree consists of new items. The page must therefore be found again in the new
        // tree and made current there, or the page shown and the marked node would part ways.
        EXPECT_EQ(Form.PrefTreeView->currentItem(), NodeOfPage(Form, AMainPositions));
        EXPECT_TRUE(NodeOfPage(Form, AMainPositions)->parent()->isExpanded()) << "the tree stays open";

        Form.FillViewCopyMenu();
        const QList<QAction*> Items = Form.ViewCopyMenu->actions();
        ASSERT_GE(Items.size(), 2);
        // Item 0 is the default preferences, so item 1 is set 1, the first set on disk.
        Items[1]->trigger();
        ASSERT_TRUE(PreferencesViewCopyForm);
        EXPECT_TRUE(PreferencesViewCopyForm->windowTitle().startsWith(QStringLiteral("Preferences: (01) Club")));
        EXPECT_EQ(ShownPage(*PreferencesViewCopyForm), AMainPositions);
        EXPECT_EQ(ShownPage(Form), AMainPositions);
        for (const int PageId : {ChristmasTreeFinals, RunningAndFinish}) {
            ClickNodeOfPage(Form, PageId);
            EXPECT_EQ(ShownPage(Form), PageId);
            // Tested at each click before it is dereferenced, since a click on the tree has to
            // leave the View Copy window open.
            ASSERT_TRUE(PreferencesViewCopyForm);
            EXPECT_EQ(ShownPage(*PreferencesViewCopyForm), PageId);
        }
        Form.OkButton->click();
    }));
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        // 227 was the last page clicked before OK, so the next window is expected to start there,
        // with the matching node selected.
        EXPECT_EQ(ShownPage(Form), RunningAndFinish);
        EXPECT_EQ(Form.PrefTreeView->currentItem(), NodeOfPage(Form, RunningAndFinish));
    }));
}

TEST_F(PreferenceSets, EachAnswerToTheUnsavedChangesQuestionBeforeNew)
{
    MakeSet(1, QStringLiteral("Club"));
    MakeCurrent(1);
    struct TCase {
        int Button;
        bool Created;
        int SavedCars;
    };
    // Button 3 creates nothing, button 1 creates a set and drops the change, button 2 saves the
    // change and then creates one. Starting at set 1, the first round stays at 1, the second makes
    // 2 current, and the third saves 13 into set 2 and makes 3 current.
    const QList<TCase> Cases{{3, false, 0}, {1, true, 0}, {2, true, 13}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Button);
        // Read again in each round, because a new set becomes the current one and the change
        // belongs to the set that was current before it.
        const uint16_t Before = CurrentPreferenceNumber;
        Dialogs.Answer(TDialogAnswer::Button(Case.Button), QStringLiteral("There are unsaved changes to Preferences"));
        if (Case.Created)
            Dialogs.Answer(TDialogAnswer::No(), DefaultQuestion);
        ASSERT_TRUE(RunWindow(QStringLiteral("Cars in a Race"), [](TPreferencesForm& Form) {
            TypeInto(*Form.CurrentPreferencesTabForm(), QStringLiteral("MaximumCarsInRace"), QStringLiteral("13"));
            Form.NewToolButtonClick();
        }));
        EXPECT_EQ(CurrentPreferenceNumber != Before, Case.Created);
        // A 0 means that the round makes no claim about the saved value.
        if (Case.SavedCars != 0) {
            TPreferences Saved;
            Saved.LoadFromDisk(Before, false);
            EXPECT_EQ(Saved.MaximumCarsInRace, Case.SavedCars);
        }
    }
    EXPECT_EQ(Dialogs.Requests().first().Caption, QStringLiteral("Discard changes"));
}

// A new set takes the windows' layout of the current one: copied through the door as a layout
// file, so one that is no regular file (a FIFO) or larger than a layout file can be is refused at
// once, never waited on, and the new set is made all the same.
TEST_F(PreferenceSets, ANewSetCopiesTheLayoutOnlyWhenItReadsAsALayoutFile)
{
    struct TCase {
        const char* What;
        bool Fifo;
        QByteArray Layout;
        bool Copied;
    };
    // The last case is exactly one byte over the size allowed for a layout file, so it tests the
    // limit itself.
    const TCase Cases[] = {
        {"a layout file", false, "[MainForm]\r\nLeft=10\r\n", true},
        {"a FIFO", true, QByteArray(), false},
        {"larger than a layout file can be", false, QByteArray(int(FileKindBytes(TFileKind::LayoutFile)) + 1, 'x'), false},
    };
    const QString OldLayout = GetIniFileName();
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // Leftovers of the round before would take number 2, and the new set is expected to get 2
        // in every round.
        for (uint16_t N = 1; N <= 3; ++N) {
            QFile::remove(PreferenceFileName(N));
            QFile::remove(PreferenceLayoutFileName(N));
        }
        MakeSet(1, QStringLiteral("Club"));
        MakeCurrent(1);
        // Filled only in the FIFO case and destroyed at the end of the round, so the other cases
        // work with ordinary files.
        std::optional<TFifoRelease> Fifo;
        if (Case.Fifo)
            ASSERT_TRUE(Fifo.emplace(PreferenceLayoutFileName(1)).Made());
        else
            WriteFileBytes(PreferenceLayoutFileName(1), Case.Layout);
        // The layout that a new set copies is the one in use, so set 1's layout file has to be
        // named as such before the set is created.
        SetIniFileName(PreferenceLayoutFileName(1));
        Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("as default"));
        EXPECT_TRUE(CreatePreferences(QLatin1Char('C')));
        EXPECT_EQ(CurrentPreferenceNumber, 2);
        EXPECT_TRUE(QFileInfo::exists(PreferenceFileName(2)));
        if (Case.Copied)
            EXPECT_EQ(ReadFileBytes(PreferenceLayoutFileName(2)), Case.Layout);
        else
            EXPECT_FALSE(QFileInfo::exists(PreferenceLayoutFileName(2)));
        EXPECT_FALSE(Fifo && Fifo->Released()) << "the copy waited on a FIFO";
        // Put back in each round, so that the layout name in use does not go on pointing at a file
        // of this test.
        SetIniFileName(OldLayout);
    }
}

TEST_F(PreferenceSets, NewIsRefusedWhenAll99NumbersAreTaken)
{
    MakeSet(1, QStringLiteral("Club"));
    const QByteArray SetOne = ReadFileBytes(PreferenceFileName(1));
    // The bytes of set 1 are written under the 98 numbers from 2 to 99, so that no number is left
    // to give out.
    for (uint16_t N = 2; N <= 99; ++N)
        WriteFileBytes(PreferenceFileName(N), SetOne);
    MakeCurrent(1);
    EXPECT_FALSE(CreatePreferences(QLatin1Char('N')));
    EXPECT_EQ(Dialogs.Texts(), QStringList{NoFreePreferenceSetText});
    EXPECT_EQ(CurrentPreferenceNumber, 1);
    // Set numbers begin at 1, which leaves 0 free to mean that there is none.
    EXPECT_EQ(FirstFreePreferenceSet(), 0);
}

TEST_F(PreferenceSets, DeleteRemovesTheSetFileAndItsPasswordsButKeepsIndexAndLayout)
{
    MakeSet(1, QStringLiteral("Club"));
    MakeSet(2, QStringLiteral("Away"), QStringLiteral("secret2"));
    MakeCurrent(1);
    WriteFileBytes(PreferenceSearchIndexFileName(2), "index");
    WriteFileBytes(PreferenceLayoutFileName(2), "layout");
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Permanently delete 02-Away?"));
    ASSERT_TRUE(RunWindow(QString(), [](TPreferencesForm& Form) {
        // The menu is filled by hand because its action is triggered without the drop-down ever
        // being opened.
        Form.FillDeleteMenu();
        const QList<QAction*> Items = Form.DeleteMenu->actions();
        ASSERT_EQ(Items.size(), 2);
        EXPECT_FALSE(Items[0]->isEnabled()) << "the current set";
        EXPECT_TRUE(Items[1]->isEnabled());
        Items[1]->trigger();
    }));
    EXPECT_FALSE(QFileInfo::exists(PreferenceFileName(2)));
    // Passwords are kept by number, and a freed number can be given out again. A leftover here
    // would turn up in the next set 2.
    EXPECT_TRUE(ReadCredential(2, QStringLiteral("HTMLviaEmailSMTPPassword")).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(PreferenceSearchIndexFileName(2)));
    EXPECT_TRUE(QFileInfo::exists(PreferenceLayoutFileName(2)));
}

TEST_F(PreferenceSets, SaveKeepsTheWindowOpenAndViewCopyOffersTheDefaults)
{
    MakeSet(1, QStringLiteral("Club"));
    MakeCurrent(1);
    ASSERT_TRUE(RunWindow(QStringLiteral("Cars in a Race"), [](TPreferencesForm& Form) {
        TypeInto(*Form.CurrentPreferencesTabForm(), QStringLiteral("MaximumCarsInRace"), QStringLiteral("12"));
        Form.SaveToolButtonClick();
        EXPECT_TRUE(Form.isVisible());
        EXPECT_FALSE(Form.AnyChangesMade());
        // The set being edited is the current one, so Save has to bring the live settings up to
        // date as well as the file, without waiting for OK.
        EXPECT_EQ(LivePreferences->MaximumCarsInRace, 12);
        Form.FillViewCopyMenu();
        const QList<QAction*> Items = Form.ViewCopyMenu->actions();
        // One set is on disk, which makes two items: the defaults and set 1. Set 1 is switched off
        // because it is the one being edited.
        ASSERT_EQ(Items.size(), 2);
        EXPECT_EQ(Items[0]->text(), QStringLiteral("   Default Preferences"));
        EXPECT_FALSE(Items[1]->isEnabled()) << "the set being edited";
    }));
    TPreferences Written;
    Written.LoadFromDisk(1, false);
    EXPECT_EQ(Written.MaximumCarsInRace, 12);
}

TEST_F(PreferenceSets, AReadOnlySetAndTheMeetingsSetAreRefused)
{
    MakeSet(1, QStringLiteral("Club"));
    MakeCurrent(1);
    QFile(PreferenceFileName(1)).setPermissions(QFileDevice::ReadOwner);
    // A refused opening makes RunWindow return false, and the callback has nothing to do.
    EXPECT_FALSE(RunWindow(QString(), [](TPreferencesForm&) {}));
    EXPECT_EQ(Dialogs.Texts().value(0), QStringLiteral("This Preference file is Read Only\r\n(this command cannot be performed)"));
    // Write permission is given back before the second half, so the next refusal can only be about
    // the meeting's set.
    QFile(PreferenceFileName(1)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    CurrentPreferenceNumber = MeetingPreferenceSet;
    EXPECT_FALSE(RunWindow(QString(), [](TPreferencesForm&) {}));
    // Index 1, because the read-only message from the first half is still in the list.
    EXPECT_TRUE(Dialogs.Texts().value(1).startsWith(
        QStringLiteral("This Preference file was loaded from a race meeting without \"Save\" option")));
    EXPECT_FALSE(PreferencesForm);
}

TEST_F(PreferenceSets, AChangeOfSetIsRefusedDuringARace)
{
    MakeSet(1, QStringLiteral("Club"));
    MakeSet(2, QStringLiteral("Away"));
    MakeCurrent(1);
    MeetingDataLoaded = true;
    RaceRunningState = RUNNING_RACE;
    // Called directly, without a window. The race alone has to stop the change before the operator
    // is asked to confirm anything.
    ChangeCurrentPreferences(2, false);
    ASSERT_EQ(Dialogs.Texts().size(), 1) << "only the refusal, no question";
    EXPECT_TRUE(Dialogs.Texts().first().contains(QStringLiteral("race screen")));
    RaceRunningState = RUNNING_NOTHING;
    EXPECT_EQ(CurrentPreferenceNumber, 1);
    EXPECT_TRUE(MeetingDataLoaded);
}

TEST_F(PreferenceSets, AChangeOfSetFromTheMenuLoadsItAndSuspendsTheMeeting)
{
    MakeSet(1, QStringLiteral("Club"));
    MakeSet(2, QStringLiteral("Away"));
    MakeCurrent(1);
    MeetingDataLoaded = true;
    // The same change is first answered with No, which must leave the number at 1, and then with
    // Yes. The question shows the set as two digits and its description.
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("This will change the currently used Pref to:\r\n02 Away"));
    ChangeCurrentPreferences(2, false);
    EXPECT_EQ(CurrentPreferenceNumber, 1);
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("02 Away"));
    ChangeCurrentPreferences(2, false);
    EXPECT_EQ(CurrentPreferenceNumber, 2);
    EXPECT_EQ(LivePreferences->Description, QStringLiteral("Away"));
    // The meeting counts as not loaded once the change is confirmed. In the race test above, the
    // refused change leaves the flag up.
    EXPECT_FALSE(MeetingDataLoaded);
}

TEST_F(PreferenceSets, TheSetSentToASlaveHoldsNoPassword)
{
    MakeCurrent(1);
    // Both passwords begin with the same six characters, so the one search in the file's bytes
    // covers the two of them.
    LivePreferences->HTMLviaEmailSMTPPassword = QStringLiteral("s3cretSMTP");
    LivePreferences->OnlineEntriesPassword = QStringLiteral("s3cretOnline");
    ASSERT_TRUE(SavePreferences());
    // The file the master sends is the current set's own file.
    const QByteArray Sent = ReadFileBytes(PreferenceFileName(CurrentPreferenceNumber));
    ASSERT_FALSE(Sent.isEmpty());
    EXPECT_FALSE(Sent.contains("s3cret"));
    // The password is absent from the file but not lost: saving has put it into the credentials of
    // set 1.
    EXPECT_EQ(ReadCredential(1, QStringLiteral("OnlineEntriesPassword")), QStringLiteral("s3cretOnline"));
}

TEST_F(PreferenceSets, ASlaveKeepsItsOwnMachineLocalSettings)
{
    TPreferences Own;
    Own.MasterSlaveDecoder = 2;
    Own.AfterRaceExternalProgramName = QStringLiteral("/usr/bin/own");
    Own.AfterRaceExternalProgramParam = QStringLiteral("-x");
    Own.HTMLviaLANDirectory = QStringLiteral("/srv/own");
    TPreferences Received;
    Received.MasterSlaveDecoder = 1;
    Received.AfterRaceExternalProgramName = QStringLiteral("C:\\master.exe");
    Received.HTMLviaLANDirectory = QStringLiteral("D:\\web");
    Received.MaximumCarsInRace = 9;
    // Changes Received in place. The decoder role, the external program with its parameter and the
    // LAN directory come from Own, while the rest, such as the 9 cars, stays as the master sent
    // it. Own's "-x" also replaces a parameter that Received had left unset.
    KeepMachineLocalPreferences(Received, Own);
    EXPECT_EQ(Received.MasterSlaveDecoder, 2);
    EXPECT_EQ(Received.AfterRaceExternalProgramName, Own.AfterRaceExternalProgramName);
    EXPECT_EQ(Received.AfterRaceExternalProgramParam, Own.AfterRaceExternalProgramParam);
    EXPECT_EQ(Received.HTMLviaLANDirectory, Own.HTMLviaLANDirectory);
    EXPECT_EQ(Received.MaximumCarsInRace, 9);
}

// With TARVEX_GRAB_PREFERENCE_PAGES set to a folder: set 3 edited, set 1's View Copy beside it,
// written as "sets-edit.png" and "sets-view.png" to be looked at.
TEST_F(PreferenceSets, PictureOfSetThreeEditedBesideTheViewCopyOfSetOne)
{
    const QString GrabFolder = qEnvironmentVariable("TARVEX_GRAB_PREFERENCE_PAGES");
    if (GrabFolder.isEmpty())
        GTEST_SKIP() << "TARVEX_GRAB_PREFERENCE_PAGES not set";
    QDir().mkpath(GrabFolder);
    const TScopedSeam<const TPrefPageTable*> ProgramPages(PreferencePageTable, &BuiltPreferencePages());
    MakeSet(1, QStringLiteral("Club"));
    TPreferences Three;
    Three.Description = QStringLiteral("Away meeting");
    Three.MaximumCarsInRace = 12;
    ASSERT_TRUE(Three.SaveToDisk(3));
    MakeCurrent(1);
    ASSERT_TRUE(RunWindow(QStringLiteral("Cars in a Race"), [&](TPreferencesForm& Form) {
        // Opening at a page caption hides the tree, so it is shown again for the picture.
        Form.LeftPanel->show();
        Form.ViewCopyMenuItemClick(1);
        ASSERT_TRUE(PreferencesViewCopyForm);
        Form.show();
        // Placed ten pixels to the right of the editing window, so that the two stand side by
        // side.
        PreferencesViewCopyForm->move(Form.x() + Form.width() + 10, Form.y());
        QApplication::processEvents();
        EXPECT_TRUE(Form.grab().save(GrabFolder + QStringLiteral("/sets-edit.png")));
        EXPECT_TRUE(PreferencesViewCopyForm->grab().save(GrabFolder + QStringLiteral("/sets-view.png")));
    }, 3));
}

TEST_F(PreferenceSets, AViewCopyOfTheCurrentSetLeavesTheEditedSetAlone)
{
    MakeSet(1, QStringLiteral("Club"));
    MakeSet(3, QStringLiteral("Away"));
    MakeCurrent(1);
    ASSERT_TRUE(RunWindow(QString(), [](TPreferencesForm& Form) {
        Form.ViewCopyMenuItemClick(1);
        ASSERT_TRUE(PreferencesViewCopyForm);
        EXPECT_EQ(PreferencesViewCopyForm->windowTitle(), QStringLiteral("Preferences: (01) Club (Read Only)"));
        // Set 1 was loaded for viewing only. The number being edited must still be 3, or OK would
        // write to the wrong set.
        EXPECT_EQ(LocalPreferenceNumber, 3);
    }, 3));
}

TEST_F(PreferenceSets, TheDeveloperIsOfferedToSwitchOffWhatTakesOverTheScreens)
{
    TPreferences Set;
    Set.Description = QStringLiteral("Club");
    Set.MaximizeAllForms = true;
    Set.RIDEScoreboardUse = true;
    ASSERT_TRUE(Set.SaveToDisk(1));
    CurrentPreferenceNumber = 1;
    // The destructor switches the mode off on every way out of the test, so that a later test does
    // not start with it on.
    struct TRestore {
        ~TRestore() { WizardMode = false; }
    } Restore;

    // Outside the developer mode nothing is asked.
    LoadPreferences(1, false, -1, false, false);
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
    EXPECT_TRUE(LivePreferences->MaximizeAllForms);

    WizardMode = true;
    // Button 1 switches the setting off and button 2 leaves it on. One of each shows that the two
    // answers are handled separately.
    Dialogs.Answer(TDialogAnswer::Button(1), QStringLiteral("Switch off MaximizeAllForms?"));
    Dialogs.Answer(TDialogAnswer::Button(2), QStringLiteral("Switch off RIDEScoreboardUse?"));
    LoadPreferences(1, false, -1, false, false);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Dialogs.Count(TDialogKind::AskButtons), 2) << "only the settings that are on";
    EXPECT_FALSE(LivePreferences->MaximizeAllForms);
    EXPECT_TRUE(LivePreferences->RIDEScoreboardUse);
    // Read back from disk, because the live settings alone would not show whether the answer
    // outlasts the next loading.
    TPreferences Saved;
    Saved.LoadFromDisk(1, false);
    EXPECT_FALSE(Saved.MaximizeAllForms) << "the answer is kept in the set";
    EXPECT_TRUE(Saved.RIDEScoreboardUse);
}

// New and Copy while the preferences folder takes no writes, in each way a disk fails: the new
// set's file cannot be written, so the operator is told why and nothing changes: the set in use,
// its layout file and the default stay, no question of making the set the default is asked and no
// file of the new set is left.
class PreferenceSetWriteFailure : public PreferenceSets, public ::testing::WithParamInterface<TWriteFault> {};

TEST_P(PreferenceSetWriteFailure, ASetThatCannotBeWrittenNeverBecomesCurrent)
{
    const QString OldLayout = GetIniFileName();
    TFailingFolder Disk(QFileInfo(PreferenceFileName(1)).path(), GetParam());
    if (!Disk.Unavailable().isEmpty())
        GTEST_SKIP() << Disk.Unavailable().toStdString();
    for (const char* Button : {"NewToolButton", "CopyToolButton"}) {
        SCOPED_TRACE(Button);
        // The round before may have ended with the folder still failing, and the files below must
        // be removable and writable.
        Disk.Heal();
        for (uint16_t N = 1; N <= 2; ++N) {
            QFile::remove(PreferenceFileName(N));
            QFile::remove(PreferenceLayoutFileName(N));
        }
        MakeSet(1, QStringLiteral("Club"));
        WriteFileBytes(PreferenceLayoutFileName(1), "[MainForm]\r\nLeft=10\r\n");
        // Names set 1's layout as the one in use, so the check after the click can tell whether
        // the failed command switched to another layout.
        SetIniFileName(PreferenceLayoutFileName(1));
        MakeCurrent(1);
        // The dialogs of both rounds add up in one list. Only the texts after this position belong
        // to the present button.
        const qsizetype Before = Dialogs.Texts().size();
        ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
            // The fault begins once the window is open, so it strikes New or Copy and not the
            // loading of the set.
            Disk.Fail();
            ClickToolButton(Form, Button);
            EXPECT_EQ(CurrentPreferenceNumber, 1);
            EXPECT_EQ(GetIniFileName(), PreferenceLayoutFileName(1));
            EXPECT_EQ(LivePreferences->Description, QStringLiteral("Club"));
            // Healed before Cancel, so that closing the window is not mixed up with the fault
            // under test.
            Disk.Heal();
            Form.CancelButton->click();
        }));
        EXPECT_FALSE(QFileInfo::exists(PreferenceFileName(2)));
        EXPECT_FALSE(QFileInfo::exists(PreferenceLayoutFileName(2)));
        const QStringList Told = Dialogs.Texts().mid(Before);
        EXPECT_TRUE(Told.filter(DefaultQuestion).isEmpty()) << Told.join(u'|').toStdString();
        // The operator must be given the reason that belongs to this kind of fault; a general
        // message without it would fail here.
        EXPECT_FALSE(Told.filter(Disk.Reason()).isEmpty()) << Told.join(u'|').toStdString();
    }
    SetIniFileName(OldLayout);
}

INSTANTIATE_TEST_SUITE_P(EveryWayADiskFails, PreferenceSetWriteFailure, EveryWriteFault, TWriteFaultTestName());
