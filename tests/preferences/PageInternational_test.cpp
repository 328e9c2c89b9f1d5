// The International page: units, currency, the description grid and the two vocabularies.

#include "PreferencesWindowTest.h"
#include "kit/tvComboBox.h"
#include "kit/tvEdit.h"
#include "kit/tvStringGrid.h"
#include "preferences/PageInternational.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Ties each grid row to its label and to the preference behind it. Grid row 0 holds the headings,
// so grid row N is entry N - 1 of the list, while DescriptionSetting takes the grid row itself.
TEST(InternationalRows, TheGridRowsRunThroughEveryTermInOrder)
{
    const QList<TDescriptionRow>& Rows = DescriptionRows();
    ASSERT_EQ(Rows.size(), 58);
    TPreferences Prefs;
    // Setting is an address, not a text: comparing pointers shows which field a row edits even
    // when several fields hold equal texts.
    struct TCase {
        int Row;
        QString Description;
        QString* Setting;
    };
    // The rows sit at the ends of the runs, where a shift by one would show. For the ID#2 codes
    // the index is the row less 19: row 20 is A at 1, row 45 is Z at 26, row 46 is Blank at 27 and
    // row 56 is 9 at 37.
    const TCase Cases[] = {
        {1, "Grid start, all drivers start together", &Prefs.RaceStartDescriptions[1].Description},
        {6, "IFMAR individual starts, drivers not called", &Prefs.RaceStartDescriptions[6].Description},
        {7, "listing of drivers who have entered", &Prefs.DescriptionGridListing},
        {16, "Description of a complete round", &Prefs.DescriptionMeetingRound},
        {19, "ID#2 Description", &Prefs.DescriptionID2},
        {20, "ID#2 Description for value: A", &Prefs.DescriptionID2Codes[1]},
        {45, "ID#2 Description for value: Z", &Prefs.DescriptionID2Codes[26]},
        {46, "ID#2 Description for \"Blank\"", &Prefs.DescriptionID2Codes[27]},
        {47, "ID#2 Description for value: 0", &Prefs.DescriptionID2Codes[28]},
        {56, "ID#2 Description for value: 9", &Prefs.DescriptionID2Codes[37]},
        {57, "ID#3 Description", &Prefs.DescriptionID3},
        {58, "User Field 1", &Prefs.DescriptionUserField1},
    };
    for (const TCase& Case : Cases) {
        EXPECT_EQ(Rows.at(Case.Row - 1).Description, Case.Description) << Case.Row;
        EXPECT_EQ(&DescriptionSetting(Prefs, Case.Row), Case.Setting) << Case.Row;
    }
    EXPECT_EQ(Rows.at(0).Section, QStringLiteral("Race Start Methods"));
    EXPECT_EQ(Rows.at(6).Section, QStringLiteral("Printouts"));
    EXPECT_TRUE(Rows.at(7).Section.isEmpty());
}

// Both vocabularies go onto the same object, American first, so the English checks also show that
// a second call overwrites what the first one set.
TEST(InternationalVocabulary, EachVocabularySetsItsTermsAndLeavesTheRest)
{
    TPreferences Prefs;
    // These two terms lie outside both vocabularies, so their texts must come through both calls
    // unchanged.
    Prefs.DescriptionMeetingRace = QStringLiteral("Heat race");
    Prefs.DescriptionID2Codes[3] = QStringLiteral("Junior");
    ApplyVocabulary(Prefs, AmericanVocabulary);
    EXPECT_EQ(Prefs.DescriptionMeetingRound, QStringLiteral("Qualifier"));
    EXPECT_EQ(Prefs.DescriptionMeetingHeat, QStringLiteral("Qualifier"));
    EXPECT_EQ(Prefs.Currency, QLatin1Char('D'));
    EXPECT_EQ(Prefs.DistanceInput, QLatin1Char('E'));
    EXPECT_EQ(Prefs.SpeedDisplay, QLatin1Char('M'));
    EXPECT_EQ(Prefs.RaceStartDescriptions[1].Description, QStringLiteral("Heads Up Start"));
    ApplyVocabulary(Prefs, EnglishVocabulary);
    EXPECT_EQ(Prefs.DescriptionMeetingRound, QStringLiteral("Round"));
    EXPECT_EQ(Prefs.DescriptionDriver, QStringLiteral("Driver"));
    EXPECT_EQ(Prefs.DescriptionDriverPScore, QStringLiteral("Driver Point Score"));
    EXPECT_EQ(Prefs.Currency, QLatin1Char('S'));
    EXPECT_EQ(Prefs.SpeedDisplay, QLatin1Char('K'));
    EXPECT_EQ(Prefs.RaceStartDescriptions[5].Description, QStringLiteral("Called Staggered Start"));
    EXPECT_EQ(Prefs.DescriptionMeetingRace, QStringLiteral("Heat race"));
    EXPECT_EQ(Prefs.DescriptionID2Codes[3], QStringLiteral("Junior"));
    // The order of the names has to match the vocabulary constants, because the tests below use
    // those constants as indexes into the page's chooser.
    EXPECT_EQ(VocabularyNames(), QStringList({"English", "American"}));
}

class InternationalPageTest : public TPreferencesWindowTest {
protected:
    void TearDown() override
    {
        // The chosen vocabulary is a global that outlives the page. Without this reset a test that
        // picks American would pass it on, and the chooser test expects to start on English.
        InternationalVocabularyChoice = EnglishVocabulary;
        TPreferencesWindowTest::TearDown();
    }

    // Gives null when the current page is of another type, so callers check the result before
    // using it. It looks the page up on each call, which matters after a move in the tree.
    static TPreferencesInternationalForm* Page(TPreferencesForm& Form)
    {
        return qobject_cast<TPreferencesInternationalForm*>(Form.CurrentPreferencesTabForm());
    }

    // As a member, the seam is in place before SetUp runs and lasts until after TearDown, so each
    // test in this fixture opens windows on the built page table.
    const TScopedSeam<const TPrefPageTable*> ProgramPages{PreferencePageTable, &BuiltPreferencePages()};
};

TEST_F(InternationalPageTest, InitialiseAmericanSetsTheTermsAndBindsThePageAgain)
{
    ApplyVocabulary(*LivePreferences, EnglishVocabulary);
    LivePreferences->DescriptionMeetingRace = QStringLiteral("Race");
    EXPECT_TRUE(RunWindow(QStringLiteral("International"), [&](TPreferencesForm& Form) {
        TPreferencesInternationalForm* International = Page(Form);
        // A failed ASSERT returns from the lambda only; the checks after RunWindow still run.
        ASSERT_NE(International, nullptr);
        EXPECT_EQ(International->InitComboBox->itemText(0), QStringLiteral("English"));
        auto* Currency = qobject_cast<TtvComboBox*>(International->FindControl(QStringLiteral("Currency")));
        ASSERT_NE(Currency, nullptr);
        EXPECT_EQ(Currency->currentText(), QStringLiteral("Sterling"));
        TtvStringGrid* Grid = International->DescriptionsStringGrid;
        // The 58 terms and the heading row.
        EXPECT_EQ(Grid->RowCount(), 59);
        EXPECT_EQ(Grid->Rows(0), QStringList({"Section", "Description", "Text"}));
        EXPECT_EQ(Grid->ColWidths(0), 100);
        EXPECT_EQ(Grid->ColWidths(1), 260);
        EXPECT_EQ(Grid->ColWidths(2), 170);
        EXPECT_EQ(Grid->Cells(2, 16), QStringLiteral("Round"));

        International->InitComboBox->setCurrentIndex(AmericanVocabulary);
        // Currency and Grid were fetched before the click and are read again after it, so the same
        // controls must show the new terms without the page being made anew.
        International->InitAmericanButton->click();
        EXPECT_TRUE(International->GetFormHasChanged());
        EXPECT_EQ(Currency->currentText(), QStringLiteral("Dollars"));
        EXPECT_EQ(Grid->Cells(2, 16), QStringLiteral("Qualifier"));
        Form.OkButtonClick();
    }));
    // Read once the window has finished: OK has to carry the page's terms into the live
    // preferences, while the race term, which no vocabulary sets, stays as it was.
    EXPECT_EQ(LivePreferences->DescriptionMeetingRound, QStringLiteral("Qualifier"));
    EXPECT_EQ(LivePreferences->Currency, QLatin1Char('D'));
    EXPECT_EQ(LivePreferences->DescriptionMeetingRace, QStringLiteral("Race"));
}

TEST_F(InternationalPageTest, OnlyTheTextColumnIsEditedAndRow46IsTheBlankCode)
{
    EXPECT_TRUE(RunWindow(QStringLiteral("International"), [&](TPreferencesForm& Form) {
        TPreferencesInternationalForm* International = Page(Form);
        ASSERT_NE(International, nullptr);
        // A child widget does not count as visible until its window is shown, so the isVisible
        // checks below depend on this.
        Form.show();
        QApplication::processEvents();
        TtvStringGrid* Grid = International->DescriptionsStringGrid;
        EXPECT_EQ(Grid->Cells(1, 46), QStringLiteral("ID#2 Description for \"Blank\""));
        auto Click = [Grid](int Col, int Row) { ClickGridCell(Grid, Col, Row); };
        Click(1, 46);
        EXPECT_FALSE(International->DescriptionEdit->isVisible());
        Click(2, 46);
        ASSERT_TRUE(International->DescriptionEdit->isVisible());
        // Selecting everything first makes the typed word replace the old text instead of adding
        // to it.
        International->DescriptionEdit->selectAll();
        QTest::keyClicks(International->DescriptionEdit, QStringLiteral("Unknown"));
        QTest::keyClick(International->DescriptionEdit, Qt::Key_Return);
        International->DescriptionEdit->Close();
        EXPECT_EQ(Grid->Cells(2, 46), QStringLiteral("Unknown"));
        Form.OkButtonClick();
    }));
    // Row 46 less 19 gives code 27, the one between Z and 0.
    EXPECT_EQ(LivePreferences->DescriptionID2Codes[27], QStringLiteral("Unknown"));
}

TEST_F(InternationalPageTest, TheChooserKeepsTheVocabularyAfterAnotherPage)
{
    SetTreeViewFields(*LivePreferences, true);
    EXPECT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        Form.ProcessNode(NodeOfPage(Form, 45));
        ASSERT_NE(Page(Form), nullptr);
        EXPECT_EQ(Page(Form)->InitComboBox->currentIndex(), EnglishVocabulary);
        // Only the chooser is moved and the button is not pressed, so what is kept across pages is
        // the choice itself, not the terms.
        Page(Form)->InitComboBox->setCurrentIndex(AmericanVocabulary);
        Form.ProcessNode(NodeOfPage(Form, 20));
        Form.ProcessNode(NodeOfPage(Form, 45));
        // The page is fetched again after the round trip through page 20, since the earlier form
        // need not be the one now shown.
        ASSERT_NE(Page(Form), nullptr);
        EXPECT_EQ(Page(Form)->InitComboBox->currentText(), QStringLiteral("American"));
    }));
}

TEST_F(InternationalPageTest, TheViewCopyChangesNothing)
{
    SetTreeViewFields(*LivePreferences, true);
    ApplyVocabulary(*LivePreferences, EnglishVocabulary);
    EXPECT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        Form.ProcessNode(NodeOfPage(Form, 45));
        OpenPreferencesForm(QString(), true, 0, false);
        ASSERT_TRUE(PreferencesViewCopyForm);
        auto* View = qobject_cast<TPreferencesInternationalForm*>(PreferencesViewCopyForm->CurrentPreferencesTabForm());
        ASSERT_NE(View, nullptr);
        EXPECT_FALSE(View->InitAmericanButton->isEnabled());
        View->InitComboBox->setCurrentIndex(AmericanVocabulary);
        // Qt ignores a click on a disabled button, so the handler is called directly to show that
        // it changes nothing in a view copy by itself.
        View->InitAmericanButtonClick();
        EXPECT_FALSE(View->GetFormHasChanged());
    }));
    EXPECT_EQ(LivePreferences->Currency, QLatin1Char('S'));
}

}  // namespace
