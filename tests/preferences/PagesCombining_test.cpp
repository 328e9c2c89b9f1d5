// The "Combining Results" pages: their lists and letters, the points grid and its presets, shown
// in the Preferences window on the program's own page table.

#include "PreferencesWindowTest.h"
#include "kit/tvAutoArrays.h"
#include "kit/tvComboBox.h"
#include "kit/tvEdit.h"
#include "kit/tvStringGrid.h"
#include "preferences/PagesCombining.h"

#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Reads elements 1 to Count, as the tables count from 1. A Count one beyond the filled part is
// useful: the extra element reads 0 and so shows where the table ends.
QList<int> Elements(const TResizeInteger& Table, int Count)
{
    QList<int> Values;
    for (int n = 1; n <= Count; ++n)
        Values << Table.GetValue(n);
    return Values;
}

// The presets are looked up by their place in the list, and the page tests click the buttons by
// the same numbers, so the order of the list is part of what is checked.
TEST(CombiningPresets, EachSchemeFillsTheTableFromItsFirstPosition)
{
    // Last is the element at position Count, not the smallest one. In the fourth heats case
    // position 2 holds 198 and each later position n holds 200 - n, so position 200 holds 0; in
    // the fifth, position 1 holds 0 and position 200 holds 200.
    struct TCase {
        TCombineKind Kind;
        int Index;
        QString Label;
        int Count;
        QList<int> First;  // elements 1, 2, 3
        int Last;
    };
    const TCase Cases[] = {
        {TCombineKind::Heats, 0, "To set points to 1,2,...40", 40, {1, 2, 3}, 40},
        {TCombineKind::Heats, 1, "To set points to 100,99,...1", 100, {100, 99, 98}, 1},
        {TCombineKind::Heats, 2, "To set points to 50,49,...1", 50, {50, 49, 48}, 1},
        {TCombineKind::Heats, 3, "To set points to 200,198,197,...", 200, {200, 198, 197}, 0},
        {TCombineKind::Heats, 4, "To set points to 0,2,3,4,5...", 200, {0, 2, 3}, 200},
        {TCombineKind::Rounds, 0, "To set points to 1,2,...40", 40, {1, 2, 3}, 40},
        {TCombineKind::Rounds, 1, "To set points to 40,39...1", 40, {40, 39, 38}, 1},
        {TCombineKind::Legs, 0, "To set points to 1,2,3...", 10, {1, 2, 3}, 10},
        {TCombineKind::Legs, 1, "To set points to 10,9,8...", 10, {10, 9, 8}, 1},
    };
    for (const TCase& Case : Cases) {
        const QList<TPointsPreset> Presets = PointsPresets(Case.Kind, 10);
        // Ends the test here if the list is too short, because at() must not be given an index
        // beyond the end.
        ASSERT_LT(Case.Index, Presets.size());
        const TPointsPreset& Preset = Presets.at(Case.Index);
        SCOPED_TRACE(qPrintable(Case.Label));
        EXPECT_EQ(Preset.Label, Case.Label);
        TResizeInteger Table(0);
        // Position 250 lies beyond the longest preset, which writes 200 elements. It can read 0
        // afterwards only if the preset clears the table first; overwriting from position 1 would
        // leave the 7.
        Table.SetValue(250, 7);  // whatever was there goes
        // The return value is the number of elements written, which the page needs for its row
        // count; the value at that same position is checked below.
        EXPECT_EQ(ApplyPointsPreset(Preset, Table), Case.Count);
        EXPECT_EQ(Elements(Table, 3), Case.First);
        EXPECT_EQ(Table.GetValue(Case.Count), Case.Last);
        EXPECT_EQ(Table.GetValue(250), 0);
    }
    EXPECT_EQ(PointsPresets(TCombineKind::Heats, 10).size(), 5);
    // For the legs the second argument sets where the descending preset starts: 10 gave
    // "10,9,8..." above, 16 gives "16,15,14...".
    EXPECT_EQ(PointsPresets(TCombineKind::Legs, 16).at(1).Label, QStringLiteral("To set points to 16,15,14..."));
}

// Grid rows count from 0 and table elements from 1, so row r shows position r + 1 and the points
// stored there.
TEST(CombiningGrid, RowsShowPositionAndPointsUpToTheRowAfterTheTable)
{
    TResizeInteger Table(0);
    // Fills the five elements with 19, 18, 17, 16 and 15.
    for (int n = 1; n <= 5; ++n)
        Table.SetValue(n, 20 - n);
    EXPECT_EQ(PointsGridRowCount(Table), 5);
    EXPECT_EQ(PointsGridRow(Table, 0), QStringList({"1", "19"}));
    EXPECT_EQ(PointsGridRow(Table, 4), QStringList({"5", "15"}));
    // The row just below the table: the next position with no points yet.
    EXPECT_EQ(PointsGridRow(Table, 5), QStringList({"6", "0"}));
    // Two rows past the last element both cells are blank: only the row directly after the table
    // is offered as a next position.
    EXPECT_EQ(PointsGridRow(Table, 6), QStringList({"", ""}));

    // With no elements, row 0 is itself the row after the table, so it shows position 1 with 0
    // points, and the row count is 1 instead of 0.
    const TResizeInteger Empty(0);
    EXPECT_EQ(PointsGridRowCount(Empty), 1);
    EXPECT_EQ(PointsGridRow(Empty, 0), QStringList({"1", "0"}));
}

// The letters are what the preferences store, so they are joined into one string in which a
// missing, added or moved choice shows at once.
TEST(CombiningChoices, EachStandingOffersItsTieBreaksInTheTableOrder)
{
    auto Letters = [](const QList<TCombineChoice>& Choices) {
        QString Text;
        for (const TCombineChoice& Choice : Choices)
            Text += Choice.Letter;
        return Text;
    };
    // The legs offer all eleven entries. The heats leave out Q and N, which makes nine, and the
    // rounds leave out Q, U, V and W, which makes seven.
    EXPECT_EQ(TieBreakTable().size(), 11);
    EXPECT_EQ(Letters(TieBreakChoices(TCombineKind::Heats)), QStringLiteral("1RODFCUVW"));
    EXPECT_EQ(Letters(TieBreakChoices(TCombineKind::Rounds)), QStringLiteral("1RONDFC"));
    EXPECT_EQ(Letters(TieBreakChoices(TCombineKind::Legs)), QStringLiteral("Q1RONDFCUVW"));
    EXPECT_EQ(Letters(CombineMethodChoices(TCombineKind::Heats)), QStringLiteral("PD"));
    EXPECT_EQ(Letters(CombineMethodChoices(TCombineKind::Rounds)), QStringLiteral("PDR"));
    EXPECT_EQ(Letters(DNSPointsChoices()), QStringLiteral("LZNU"));
    EXPECT_EQ(DNSPointsChoices().at(2).Text, QStringLiteral("No points (IFMAR/AARCMCC 2017)"));
}

// Runs each page inside the Preferences window, not on its own. A test sets LivePreferences, works
// on the page in OnPage, and reads LivePreferences again after OnPage has returned, when OK has
// stored the edits.
class CombiningPages : public TPreferencesWindowTest {
protected:
    void SetUp() override
    {
        TPreferencesWindowTest::SetUp();
        SetTreeViewFields(*LivePreferences, true);
    }

    // Runs Body on the page with Caption in the editing window, which then closes with OK.
    void OnPage(const QString& Caption, const std::function<void(TCombiningPageForm& Page)>& Body)
    {
        // A failed ASSERT inside this function leaves only the function, not the test that called
        // OnPage.
        EXPECT_TRUE(RunWindow(Caption, [&](TPreferencesForm& Form) {
            auto* Page = qobject_cast<TCombiningPageForm*>(Form.CurrentPreferencesTabForm());
            ASSERT_NE(Page, nullptr);
            // The window is shown and its events handled before Body runs, because focus,
            // visibility, mouse clicks and screen pictures need a window that is really laid out.
            Form.show();
            QApplication::processEvents();
            Body(*Page);
            Form.OkButtonClick();
        }));
    }

    static QStringList ItemTexts(const QComboBox& Combo)
    {
        QStringList Texts;
        for (int i = 0; i < Combo.count(); ++i)
            Texts << Combo.itemText(i);
        return Texts;
    }

    static void ClickCell(TtvStringGrid* Grid, int Col, int Row) { ClickGridCell(Grid, Col, Row); }

    // As a member this is set up when gtest makes the fixture object for a test, thus before SetUp
    // and before a window builds its pages.
    const TScopedSeam<const TPrefPageTable*> ProgramPages{PreferencePageTable, &BuiltPreferencePages()};
};

TEST_F(CombiningPages, HeatsPageOffersItsEntriesAndKeepsALetterItDoesNotOffer)
{
    // Q and N are tie breaks of the legs that the heats list lacks, so each is a stored letter
    // without an entry of its own.
    for (const QChar Stored : {QChar(u'Q'), QChar(u'N')}) {
        LivePreferences->TieMethodHeats = Stored;
        LivePreferences->PointsQualifyingDNSDrivers = QLatin1Char('U');
        OnPage(QStringLiteral("Heats for Qualifying (IFMAR)"), [&](TCombiningPageForm& Page) {
            auto* Tie = qobject_cast<TtvComboBox*>(Page.FindControl(QStringLiteral("TieMethodHeats")));
            ASSERT_NE(Tie, nullptr);
            const QStringList Texts = ItemTexts(*Tie);
            EXPECT_FALSE(Texts.contains(QStringLiteral("Exam Dropped, then Qualify")));
            EXPECT_FALSE(Texts.contains(QStringLiteral("Dont exam dropped, exam qualify")));
            EXPECT_EQ(Texts.first(), QStringLiteral("Exam one dropped, then best distance"));
            // Shown as it is stored; entering and leaving the list writes nothing else.
            EXPECT_EQ(Tie->currentText(), QString(Stored));
            Tie->setFocus();
            Page.FindControl(QStringLiteral("CombineMethodHeats"))->setFocus();
            Tie->Close();
            auto* DNS = qobject_cast<TtvComboBox*>(Page.FindControl(QStringLiteral("PointsQualifyingDNSDrivers")));
            ASSERT_NE(DNS, nullptr);
            EXPECT_EQ(DNS->currentText(), QStringLiteral("User entered points for DNS"));
            EXPECT_NE(Page.HolderPanel()->findChild<TPreferenceLinkLabel*>(), nullptr);
        });
        // Read after OK. Had the list fallen back to its first entry, the letter would now be 1.
        EXPECT_EQ(LivePreferences->TieMethodHeats, Stored);
    }
    // Picking an entry replaces the unknown letter.
    OnPage(QStringLiteral("Heats for Qualifying (IFMAR)"), [&](TCombiningPageForm& Page) {
        auto* Tie = qobject_cast<TtvComboBox*>(Page.FindControl(QStringLiteral("TieMethodHeats")));
        // The entry is found by its text, not its place. A missing text gives index -1, which
        // leaves nothing chosen, so the check for F below would fail.
        Tie->setCurrentIndex(Tie->findText(QStringLiteral("Use fastest result")));
        Tie->Close();
    });
    EXPECT_EQ(LivePreferences->TieMethodHeats, QLatin1Char('F'));
}

TEST_F(CombiningPages, RoundsPageRanksAndLegsPageHasEveryTieBreak)
{
    // Ranking is offered for the rounds but not for the heats, whose list has only P and D.
    LivePreferences->CombineMethodRounds = QLatin1Char('R');
    OnPage(QStringLiteral("Rounds for Result"), [&](TCombiningPageForm& Page) {
        auto* Method = qobject_cast<TtvComboBox*>(Page.FindControl(QStringLiteral("CombineMethodRounds")));
        ASSERT_NE(Method, nullptr);
        EXPECT_EQ(ItemTexts(*Method), QStringList({"Points", "Distance", "Ranking"}));
        EXPECT_EQ(Method->currentText(), QStringLiteral("Ranking"));
    });
    OnPage(QStringLiteral("Finals (Legs) for Result"), [&](TCombiningPageForm& Page) {
        auto* Tie = qobject_cast<TtvComboBox*>(Page.FindControl(QStringLiteral("TieMethodLegs")));
        ASSERT_NE(Tie, nullptr);
        EXPECT_EQ(Tie->count(), 11);
        EXPECT_NE(Page.FindControl(QStringLiteral("PointsZeroLegs")), nullptr);
        EXPECT_NE(Page.FindControl(QStringLiteral("PointsLegsUseLaps")), nullptr);
    });
}

TEST_F(CombiningPages, LegsPresetsFollowTheCarsInARace)
{
    LivePreferences->MaximumCarsInRace = 10;
    LivePreferences->PointsLegs.Clear();
    LivePreferences->PointsLegs.SetValue(1, 3);
    OnPage(QStringLiteral("Finals (Legs) for Result"), [&](TCombiningPageForm& Page) {
        // The table has a single element, yet there are ten rows: on this page the rows follow the
        // cars in a race.
        EXPECT_EQ(Page.PointsStringGrid->RowCount(), 10);
        ASSERT_EQ(Page.PresetLabels.size(), 2);
        EXPECT_EQ(qobject_cast<QLabel*>(Page.PresetLabels.at(1))->text(), QStringLiteral("To set points to 10,9,8..."));
        // Opening the page must not count as a change, so that the flag after the click can only
        // come from the preset.
        EXPECT_FALSE(Page.GetFormHasChanged());
        Page.PresetButtons.at(1)->click();
        EXPECT_TRUE(Page.GetFormHasChanged());
        EXPECT_EQ(Page.PointsStringGrid->Rows(9), QStringList({"10", "1"}));
    });
    // Eleven elements are read although the preset writes ten; the closing 0 shows that it stopped
    // at the cars in a race.
    EXPECT_EQ(Elements(LivePreferences->PointsLegs, 11), QList<int>({10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
}

TEST_F(CombiningPages, HeatsPresetsSetTheRowsToTheElementsWritten)
{
    OnPage(QStringLiteral("Heats for Qualifying (IFMAR)"), [&](TCombiningPageForm& Page) {
        ASSERT_EQ(Page.PresetButtons.size(), 5);
        // This preset ends with a 0 at position 200. The row count has to come from the elements
        // written, since a count of non-zero points would give 199.
        Page.PresetButtons.at(3)->click();
        EXPECT_EQ(Page.PointsStringGrid->RowCount(), 200);
        EXPECT_EQ(Page.PointsStringGrid->Rows(0), QStringList({"1", "200"}));
        EXPECT_EQ(Page.PointsStringGrid->Rows(199), QStringList({"200", "0"}));
        // Clicked on top of the previous preset: row 0 must go from 200 to 0 and row 1 from 198 to
        // 2.
        Page.PresetButtons.at(4)->click();
        EXPECT_EQ(Page.PointsStringGrid->Rows(0), QStringList({"1", "0"}));
        EXPECT_EQ(Page.PointsStringGrid->Rows(1), QStringList({"2", "2"}));
    });
    EXPECT_EQ(Elements(LivePreferences->PointsHeats, 3), QList<int>({0, 2, 3}));
}

// What the grid shows on the screen after each preset is what it holds: a preset that writes
// more rows than the one before repaints the rows the earlier one showed too.
TEST_F(CombiningPages, APresetIsShownAtOnceAfterAnother)
{
    OnPage(QStringLiteral("Heats for Qualifying (IFMAR)"), [&](TCombiningPageForm& Page) {
        TtvStringGrid* Grid = Page.PointsStringGrid;
        QWidget* Window = Grid->window();
        // Copies the grid's area from what is on the screen. QWidget::grab would paint the widget
        // afresh and so hide a row that had not been repainted.
        const auto OnScreen = [&] {
            QApplication::processEvents();
            const QRect Area(Grid->viewport()->mapTo(Window, QPoint()), Grid->viewport()->size());
            return Window->screen()->grabWindow(Window->winId()).toImage().copy(Area);
        };
        // "1,2,...40", then "200,198,197,..." and "100,99,...1", each clicked as the operator does.
        for (const int Preset : {0, 3, 1}) {
            SCOPED_TRACE(Preset);
            QTest::mouseClick(Page.PresetButtons.at(Preset), Qt::LeftButton);
            // Shown is taken before the forced repaint and Held after it. They are equal only if
            // the preset itself had the visible rows repainted.
            const QImage Shown = OnScreen();
            Grid->viewport()->repaint();
            const QImage Held = OnScreen();
            EXPECT_EQ(Shown, Held) << "the grid showed other values than it holds";
            // Differing pictures are saved only when the variable names a folder, for example as
            // preset3-shown.png and preset3-held.png.
            if (const QString Keep = qEnvironmentVariable("TARVEX_KEEP_PAGES"); !Keep.isEmpty() && Shown != Held) {
                Shown.save(Keep + QStringLiteral("/preset%1-shown.png").arg(Preset));
                Held.save(Keep + QStringLiteral("/preset%1-held.png").arg(Preset));
            }
        }
        EXPECT_EQ(Grid->Rows(0), QStringList({"1", "100"}));
    });
    EXPECT_EQ(Elements(LivePreferences->PointsHeats, 2), QList<int>({100, 99}));
}

TEST_F(CombiningPages, PointsAreEditedInPlaceAddedBelowAndDeleted)
{
    LivePreferences->PointsRounds.Clear();
    for (int n = 1; n <= 5; ++n)
        LivePreferences->PointsRounds.SetValue(n, 10 * n);
    OnPage(QStringLiteral("Rounds for Result"), [&](TCombiningPageForm& Page) {
        TtvStringGrid* Grid = Page.PointsStringGrid;
        EXPECT_EQ(Grid->RowCount(), 5);
        Grid->CreateAdditionalLine();
        EXPECT_EQ(Grid->Rows(5), QStringList({"6", "0"}));

        // Either column edits the row's element; letters are refused.
        ClickCell(Grid, 0, 5);
        // The click was on the position column, yet the edit opens for the points of row 5, which
        // is element 6.
        ASSERT_TRUE(Page.PointsEdit->isVisible());
        // Selected first, so that the typed digits replace the 0 shown and do not join it.
        Page.PointsEdit->selectAll();
        QTest::keyClicks(Page.PointsEdit, QStringLiteral("x6y5"));
        EXPECT_EQ(Page.PointsEdit->text(), QStringLiteral("65"));
        QTest::keyClick(Page.PointsEdit, Qt::Key_Return);
        Page.PointsEdit->Close();
        EXPECT_EQ(Page.PointsTable().GetValue(6), 65);
        EXPECT_EQ(Grid->Rows(5), QStringList({"6", "65"}));

        // Deleting the second row moves the later elements up.
        Page.SetFormAsNotChanged();
        // Row 1 is element 2, holding 20. It goes, and 30, 40, 50 and 65 each move up one place.
        // The changed flag was cleared just before because the typing had set it.
        Page.DeletePointsRow(1);
        EXPECT_TRUE(Page.GetFormHasChanged());
        EXPECT_EQ(Grid->RowCount(), 5);
        EXPECT_EQ(Grid->Rows(1), QStringList({"2", "30"}));
    });
    // The 0 at position 6 shows that the table itself became shorter and no copy of 65 was left at
    // its old place.
    EXPECT_EQ(Elements(LivePreferences->PointsRounds, 6), QList<int>({10, 30, 40, 50, 65, 0}));
}

TEST_F(CombiningPages, AnEmptyTableShowsTheFirstPositionWithNoPoints)
{
    LivePreferences->PointsHeats.Clear();
    OnPage(QStringLiteral("Heats for Qualifying (IFMAR)"), [&](TCombiningPageForm& Page) {
        EXPECT_EQ(Page.PointsStringGrid->RowCount(), 1);
        EXPECT_EQ(Page.PointsStringGrid->Rows(0), QStringList({"1", "0"}));
    });
}

}  // namespace
