// The search index of the Preferences window and Multi Edit, on the test pages in a temporary
// data area.

#include "PreferencesWindowTest.h"
#include "kit/tvColours.h"

#include "kit/tvCheckBox.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvEdit.h"
#include "kit/tvLabel.h"
#include "kit/tvTextFile.h"
#include "model/CredentialStore.h"
#include "model/PreferenceFile.h"
#include "model/Rollback.h"
#include "preferences/PreferenceMultiEditRules.h"
#include "preferences/PreferenceSearchIndex.h"
#include "support/FailingFolder.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Tests the search panel on three levels: the rule functions called directly, the index file on
// disk, and the list in an open window. The window tests run their steps in a callback given to
// RunWindow and look at the file and the scripted dialogs inside it or after it returns. Opening
// with an empty caption brings in the index, while opening at a page caption leaves it out. The
// file's first line is matched against the running version, so the fixture fixes that version.
// Window results are partly compared with what the rule functions return for the same texts, so a
// change to those rules moves both sides together.
const QString RebuildQuestion = QStringLiteral("Preference index may be out of date, rebuild index?");

class PreferenceSearch : public TPreferencesWindowTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first. The view fields are then set on the live preferences
        // before a test opens a window, as the tree and the index come from what the window finds
        // there.
        TPreferencesWindowTest::SetUp();
        SetTreeViewFields(*LivePreferences, true);
    }
    // As a member this is in place before SetUp runs and lasts through the whole test. The two
    // parts are joined by a dot, which gives the "2026.1.7" expected at the head of the index
    // file.
    TScopedProgramVersion Version{QStringLiteral("2026.1"), QStringLiteral("7")};

    static QStringList ListTexts(const TPreferencesForm& Form)
    {
        QStringList Texts;
        for (int Row = 0; Row < Form.IndexListBox->count(); ++Row)
            Texts << Form.IndexListBox->item(Row)->text();
        return Texts;
    }
    // Go To's mark: red text that reads on its marking, the style's highlight where red reads on it.
    static void ExpectMarkedRed(const QWidget& Found)
    {
        const QPalette Colours = Found.palette();
        EXPECT_EQ(Colours.color(QPalette::WindowText), ProgramColour::AlertText);
        EXPECT_GE(ContrastRatio(Colours.color(QPalette::WindowText), Colours.color(QPalette::Window)), ReadableContrast);
        // The highlight is demanded only where the alert colour reaches ReadableContrast on it.
        // With a style whose highlight is too close to red, another background is accepted, and
        // the contrast check above is what still has to hold.
        if (ContrastRatio(ProgramColour::AlertText, Colours.color(QPalette::Highlight)) >= ReadableContrast) {
            EXPECT_EQ(Colours.color(QPalette::Window), Colours.color(QPalette::Highlight));
        }
    }
    static int SelectedRow(const TPreferencesForm& Form)
    {
        const QListWidgetItem* Item = Form.IndexListBox->currentItem();
        // A list can have a current item that is not selected, so both are tested. The -1 for no
        // selection is also what the find functions return for no match, so the two can be
        // compared directly.
        return Item != nullptr && Item->isSelected() ? Form.IndexListBox->row(Item) : -1;
    }
};

// ---- The rules without a window ----

TEST(PreferenceSearchRules, CodesCaptionsAndSearches)
{
    // The node is multiplied by 256 and the component added: 3 * 256 + 7 = 775. The two functions
    // below split 775 into 3 and 7 again.
    EXPECT_EQ(PrefIndexCode(3, 7), 3 * 256 + 7);
    // The component has room for 0 to 255. Node 3 with component 256 would give 1024, which reads
    // back as node 4, component 0, so no code is returned at all.
    EXPECT_FALSE(PrefIndexCode(3, 256).has_value()) << "a component beyond the code stays out";
    EXPECT_EQ(PrefIndexNode(3 * 256 + 7), 3);
    EXPECT_EQ(PrefIndexComponent(3 * 256 + 7), 7);
    EXPECT_EQ(PrefIndexEntryText(QStringLiteral("Grid Listings"), QStringLiteral("Automatic")),
              QStringLiteral("Grid Listings (Automatic)"));
    EXPECT_TRUE(PrefIndexEntryText(QStringLiteral("Gap"), QStringLiteral("Automatic")).isEmpty());

    const QStringList Texts{QStringLiteral("Alpha (A)"), QStringLiteral("beta one (B)"), QStringLiteral("Beta two (B)"),
                            QStringLiteral("Gamma (C)")};
    struct TCase {
        const char* Name;
        int Selected;
        QString Text;
        int StartsWith;
        int Contains;
    };
    // The first number is the selected row. Starts-with ignores it and looks from the top;
    // contains begins at the row after it. With row 1 selected, "beta" therefore gives row 1 for
    // the first and row 2 for the second. With row 3 selected, "a" gives -1 for contains although
    // all four texts hold that letter.
    const TCase Cases[] = {
        {"empty text", -1, QString(), -1, -1},
        {"a prefix, any case", -1, QStringLiteral("BETA"), 1, 1},
        {"nothing matches", -1, QStringLiteral("x"), -1, -1},
        {"contains from the selection on", 1, QStringLiteral("beta"), 1, 2},
        {"no wrap to the top", 2, QStringLiteral("alpha"), 0, -1},
        {"the last entry selected", 3, QStringLiteral("a"), 0, -1},
    };
    for (const TCase& Case : Cases) {
        EXPECT_EQ(FindPrefIndexStartsWith(Texts, Case.Text), Case.StartsWith) << Case.Name;
        EXPECT_EQ(FindPrefIndexContains(Texts, Case.Selected, Case.Text), Case.Contains) << Case.Name;
    }

    // "A" and "a" are equal when case is ignored and come out in the order they went in. "b" goes
    // last although its code is the lowest, so the text decides the order, and each entry keeps
    // its own code.
    QList<TPrefIndexEntry> Entries{{QStringLiteral("b"), 1}, {QStringLiteral("A"), 2}, {QStringLiteral("a"), 3}};
    SortPrefIndexEntries(Entries);
    EXPECT_EQ(Entries, (QList<TPrefIndexEntry>{{QStringLiteral("A"), 2}, {QStringLiteral("a"), 3}, {QStringLiteral("b"), 1}}));
}

TEST(PreferenceMultiEditRules, TargetsSkipsAndMaskedPasswords)
{
    // Each pair is a set number and a flag. Number 0 drops out, and so does 1, the number given as
    // the second argument. The false flag turns 3 into -3, and the rest keep their order: 2, -3,
    // 4.
    EXPECT_EQ(MultiEditTargets({{0, true}, {2, true}, {3, false}, {1, true}, {4, true}}, 1), (QList<int>{2, -3, 4}));
    EXPECT_EQ(MultiEditSkippedLine(4), QStringLiteral("Skipped Preferences for: #04"));
    // Six letters come back as eight stars, so the length of the password is not given away
    // either.
    EXPECT_EQ(MultiEditShownValue(QStringLiteral("secret"), true), QStringLiteral("********"));
    EXPECT_EQ(MultiEditShownValue(QStringLiteral("12"), false), QStringLiteral("12"));
}

// ---- The index file ----

TEST_F(PreferenceSearch, TheFirstOpeningWritesTheIndexWithTheRunningVersion)
{
    const QString File = PreferenceSearchIndexFileName(1);
    EXPECT_TRUE(File.endsWith(QStringLiteral("/Preferences01.idx")));
    // Raised by hand so that the check after the opening can show it being cleared.
    NewBuildFirstRun = true;
    QStringList Listed;
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) { Listed = ListTexts(Form); }));
    EXPECT_FALSE(NewBuildFirstRun);
    // The count of wait boxes tells how often the index was built. It has to stay at one through
    // the second opening below.
    EXPECT_EQ(Dialogs.Count(TDialogKind::Lock), 1);
    const QStringList Lines = ReadCrLfLines(File);
    ASSERT_FALSE(Lines.isEmpty());
    EXPECT_EQ(Lines.first(), QStringLiteral("2026.1.7"));
    EXPECT_TRUE(Listed.contains(QStringLiteral("Move drivers forward in grids (Cars in a Race)"))) << qPrintable(Listed.join('|'));
    EXPECT_TRUE(Listed.contains(QStringLiteral("Maximum cars in any race group (Cars in a Race)")));
    // The file holds one line more than the list, which is the version line.
    EXPECT_EQ(Lines.size(), Listed.size() + 1);
    for (const QString& Line : Lines.mid(1))
        EXPECT_TRUE(Line.contains(QStringLiteral("!!"))) << qPrintable(Line);
    QStringList Sorted = Listed;
    // The copy is sorted without regard to case, and stably: an unstable sort could swap entries
    // that differ only in case and fail a list that is in order.
    std::stable_sort(Sorted.begin(), Sorted.end(), [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(Listed, Sorted);

    // The second opening reads the file: no wait box.
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) { EXPECT_EQ(ListTexts(Form), Listed); }));
    EXPECT_EQ(Dialogs.Count(TDialogKind::Lock), 1);
}

// The preference sets' folder cannot take the index, in each way a disk fails: the list is
// shown all the same, and no empty index is left to stand for one (the next opening builds it).
class PreferenceSearchDiskFull : public PreferenceSearch, public ::testing::WithParamInterface<TWriteFault> {};

TEST_P(PreferenceSearchDiskFull, AnIndexThatCannotBeWrittenLeavesNoFile)
{
    TFailingFolder Disk(PreferenceFilesFolder, GetParam());
    // A fault that cannot be staged on this machine is reported as skipped, so it does not count
    // as a pass.
    if (!Disk.Unavailable().isEmpty())
        GTEST_SKIP() << Disk.Unavailable().toStdString();
    const QString File = PreferenceSearchIndexFileName(1);
    Disk.Fail();
    QStringList Listed;
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        Listed = ListTexts(Form);
        EXPECT_FALSE(QFileInfo::exists(File)) << "an index file the disk could not take";
        // Healed while the window is still open, so closing it meets a folder that takes writes
        // again. The check after RunWindow then shows that closing does not write the index late.
        Disk.Heal();
    }));
    EXPECT_TRUE(Listed.contains(QStringLiteral("Maximum cars in any race group (Cars in a Race)"))) << qPrintable(Listed.join('|'));
    EXPECT_FALSE(QFileInfo::exists(File));
    // The next opening writes it.
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) { EXPECT_EQ(ListTexts(Form), Listed); }));
    EXPECT_EQ(ReadCrLfLines(File).size(), Listed.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(EveryWayADiskFails, PreferenceSearchDiskFull, EveryWriteFault, TWriteFaultTestName());

TEST_F(PreferenceSearch, AnOutdatedOrDamagedIndexIsBuiltAgain)
{
    const QString File = PreferenceSearchIndexFileName(1);
    // Each list is the whole content of a file. The first two fail on the version, where
    // "2026.1.7a" shows that a matching beginning is not enough. The next two have the right
    // version, so only the entry line can condemn them: a code that is no number, and a line
    // without the "!!" separator. The last is an empty file.
    const QList<QStringList> Damaged{
        {QStringLiteral("2025.1.3"), QStringLiteral("Old (Page)!!5")},
        {QStringLiteral("2026.1.7a"), QStringLiteral("Old (Page)!!5")},
        {QStringLiteral("2026.1.7"), QStringLiteral("Caption!!abc")},
        {QStringLiteral("2026.1.7"), QStringLiteral("No code at all")},
        {},
    };
    for (const QStringList& Lines : Damaged) {
        WriteCrLfLines(File, Lines);
        QStringList Listed;
        ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) { Listed = ListTexts(Form); }));
        // Only the first two cases hold this entry. For the others, the real caption and the
        // version line checked next are the proof of the rebuild.
        EXPECT_FALSE(Listed.contains(QStringLiteral("Old (Page)"))) << qPrintable(Lines.join('|'));
        EXPECT_TRUE(Listed.contains(QStringLiteral("Move drivers forward in grids (Cars in a Race)")));
        EXPECT_EQ(ReadCrLfLines(File).value(0), QStringLiteral("2026.1.7"));
    }
}

TEST_F(PreferenceSearch, OpenedAtAPageCaptionTheIndexIsNeitherBuiltNorRead)
{
    // An empty list, no file and no wait box together show that the index was passed over, since a
    // build would have left all three changed.
    ASSERT_TRUE(RunWindow(QStringLiteral("MyLaps"), [](TPreferencesForm& Form) { EXPECT_EQ(Form.IndexListBox->count(), 0); }));
    EXPECT_FALSE(QFileInfo::exists(PreferenceSearchIndexFileName(1)));
    EXPECT_EQ(Dialogs.Count(TDialogKind::Lock), 0);
}

// ---- Searching and going to an entry ----

TEST_F(PreferenceSearch, StartsWithSelectsTheFirstMatchAndRefusesACharacterMatchingNothing)
{
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        const QStringList Texts = ListTexts(Form);
        // Typed key by key, because the refusal tested below concerns the single character that
        // makes the text match nothing.
        QTest::keyClicks(Form.Edit2, QStringLiteral("enf"));
        EXPECT_EQ(SelectedRow(Form), FindPrefIndexStartsWith(Texts, QStringLiteral("enf")));
        EXPECT_TRUE(Texts.value(SelectedRow(Form)).startsWith(QStringLiteral("Enforce")));
        QTest::keyClicks(Form.Edit2, QStringLiteral("q"));
        EXPECT_EQ(Form.Edit2->text(), QStringLiteral("enf")) << "the field never holds a beginning that matches nothing";
        // Position 3 is the end of "enf", so typing can go on where it stood before the refused
        // key.
        EXPECT_EQ(Form.Edit2->cursorPosition(), 3);
        Form.Edit2->clear();
        EXPECT_EQ(SelectedRow(Form), -1);
    }));
}

TEST_F(PreferenceSearch, ContainsSearchesOnFromTheSelectionWithoutWrapping)
{
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        const QStringList Texts = ListTexts(Form);
        Form.SearchContainsEdit->setText(QStringLiteral("marshal"));
        Form.SearchButton->click();
        const int First = SelectedRow(Form);
        // Nothing is selected in a freshly opened window, so the search covers the list from row
        // 0, just as the rule does when given -1.
        EXPECT_EQ(First, FindPrefIndexContains(Texts, -1, QStringLiteral("marshal")));
        ASSERT_GE(First, 0);
        Form.SearchButton->click();
        const int Second = SelectedRow(Form);
        EXPECT_GT(Second, First);
        // Many earlier entries contain an "a", so only a search that wrapped round could leave the
        // last row.
        Form.IndexListBox->setCurrentRow(int(Texts.size()) - 1);
        Form.SearchContainsEdit->setText(QStringLiteral("a"));
        Form.SearchButton->click();
        EXPECT_EQ(SelectedRow(Form), int(Texts.size()) - 1) << "nothing after the last entry";
        Form.SearchContainsEdit->clear();
        Form.IndexListBox->setCurrentRow(0);
        Form.SearchButton->click();
        EXPECT_EQ(SelectedRow(Form), 0) << "an empty text finds nothing";
    }));
}

TEST_F(PreferenceSearch, GoToShowsThePageWithTheLabelRedAndACheckBoxFocused)
{
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        QTest::keyClicks(Form.Edit2, QStringLiteral("Enforce transponder"));
        ASSERT_GE(SelectedRow(Form), 0);
        Form.GoToButton->click();
        TPreferencePageForm* Page = Form.CurrentPreferencesTabForm();
        ASSERT_NE(Page, nullptr);
        EXPECT_EQ(Page->PageId(), 82);
        auto* Check = Page->FindControl(QStringLiteral("AMBrcNumbersEnforceColours"));
        ASSERT_NE(Check, nullptr);
        // Marked in red, readable on its marking.
        ExpectMarkedRed(*Check);
        // focusWidget() names the child that holds the focus within this window, so the check does
        // not need the window to be the active one.
        EXPECT_EQ(Form.focusWidget(), Check);

        Form.Edit2->clear();
        QTest::keyClicks(Form.Edit2, QStringLiteral("Marshals of"));
        Form.GoToButton->click();
        // The page is fetched again because Go To has moved from page 82 to page 160. This entry
        // belongs to a label, so only the marking is checked and not the focus.
        Page = Form.CurrentPreferencesTabForm();
        ASSERT_NE(Page, nullptr);
        EXPECT_EQ(Page->PageId(), 160);
        auto* Label = Page->FindComponent(QStringLiteral("Marshal1stFinalLabel"));
        ASSERT_NE(Label, nullptr);
        ExpectMarkedRed(*Label);
    }));
}

// The captions of the Overall Speech Settings page are found by their beginning and by a part.
TEST_F(PreferenceSearch, TheSpeechSettingsCaptionsAreFoundAndGoneTo)
{
    // The program's own pages replace the test pages until this test returns, so the window is
    // opened and closed while they are in place.
    const TScopedSeam<const TPrefPageTable*> ProgramPages(PreferencePageTable, &BuiltPreferencePages());
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        QTest::keyClicks(Form.Edit2, QStringLiteral("Speed Adj"));
        ASSERT_GE(SelectedRow(Form), 0);
        EXPECT_EQ(Form.IndexListBox->currentItem()->text(), QStringLiteral("Speed Adjustment (Overall Speech Settings)"));
        Form.GoToButton->click();
        TPreferencePageForm* Page = Form.CurrentPreferencesTabForm();
        ASSERT_NE(Page, nullptr);
        EXPECT_EQ(Page->PageId(), 140);
        QWidget* Speed = Page->FindComponent(QStringLiteral("SpeedAdjustmentLabel"));
        ASSERT_NE(Speed, nullptr);
        ExpectMarkedRed(*Speed);

        Form.Edit2->clear();
        // Contains starts after the selected row, so the selection is dropped to search the whole
        // list.
        Form.IndexListBox->setCurrentRow(-1);
        Form.SearchContainsEdit->setText(QStringLiteral("Voice"));
        Form.SearchButton->click();
        ASSERT_GE(SelectedRow(Form), 0);
        EXPECT_EQ(Form.IndexListBox->currentItem()->text(), QStringLiteral("Change Speech Voice: (Overall Speech Settings)"));
    }));
}

TEST_F(PreferenceSearch, AStaleCodeAsksTheRebuildQuestionAndYesRebuilds)
{
    const QString File = PreferenceSearchIndexFileName(1);
    // The version is right and the code 900 * 256 + 3 = 230403 is a number, so the file is
    // accepted and its entry listed. The fault comes to light only when Go To follows the code.
    WriteCrLfLines(File, {QStringLiteral("2026.1.7"), QStringLiteral("Lost setting (Nowhere)!!") + QString::number(900 * 256 + 3)});
    Dialogs.Answer(TDialogAnswer::Yes(), RebuildQuestion);
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        EXPECT_EQ(ListTexts(Form), QStringList{QStringLiteral("Lost setting (Nowhere)")});
        Form.IndexListBox->setCurrentRow(0);
        Form.GoToButton->click();
        EXPECT_FALSE(ListTexts(Form).contains(QStringLiteral("Lost setting (Nowhere)")));
        // More than a handful of entries means the list was filled again from the pages and did
        // not merely lose the stale line.
        EXPECT_GT(Form.IndexListBox->count(), 5);
    }));
    ASSERT_FALSE(Dialogs.Requests().isEmpty());
    EXPECT_EQ(Dialogs.Requests().first().Caption, QStringLiteral("Error attempting to locate search item"));
    EXPECT_FALSE(ReadCrLfLines(File).join('|').contains(QStringLiteral("Lost setting")));
}

}  // namespace

namespace {

TEST_F(PreferenceSearch, PictureOfTheSearchPanelAfterGoTo)
{
    const QString GrabFolder = qEnvironmentVariable("TARVEX_GRAB_PREFERENCE_PAGES");
    // Without a folder there is nowhere to put the picture, so the test reports itself as skipped.
    if (GrabFolder.isEmpty())
        GTEST_SKIP() << "TARVEX_GRAB_PREFERENCE_PAGES not set";
    QDir().mkpath(GrabFolder);
    const TScopedSeam<const TPrefPageTable*> ProgramPages(PreferencePageTable, &BuiltPreferencePages());
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        QTest::keyClicks(Form.Edit2, QStringLiteral("Use"));
        Form.GoToButton->click();
        Form.show();
        // Lets the pending layout and paint events run, so that the picture shows the page and the
        // marking as Go To left them.
        QApplication::processEvents();
        EXPECT_TRUE(Form.grab().save(GrabFolder + QStringLiteral("/search-panel.png")));
    }));
}

}  // namespace
