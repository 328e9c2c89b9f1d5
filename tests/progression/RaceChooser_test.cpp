/*
 * Opens the dialog in which the user picks races or classes, and checks both the list it offers
 * and the numbers handed back to the caller. The list functions are tested directly; for the rest,
 * Choose arms an action, opens the modal chooser and lets the action work its controls before OK
 * or Cancel is pressed. The option letters decide what is listed and which controls show, so each
 * test passes the letters it is about. Answers come back by three ways: the Result array, the
 * returned number of races and the global preferences.
 */
#include "progression/RaceChooser.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvCustomDialogForm.h"

#include <QCheckBox>
#include "model/GlobalData.h"
#include "model/MeetingStateTest.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "progression/WhatRaceForm.h"
#include "support/TestSupport.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

class RaceChooserTest : public TMeetingStateTest {
protected:
    // The chooser keeps the number-of-races choice for the rest of the run: each test starts
    // from the run's first and puts back what it found.
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        // The old value is read before it is overwritten, and TearDown puts it back. Without this
        // a test that picks three races would change the button found checked in the next one.
        FOldChoice = LastNumberOfRacesChoice;
        LastNumberOfRacesChoice = 1;
    }
    void TearDown() override
    {
        LastNumberOfRacesChoice = FOldChoice;
        TMeetingStateTest::TearDown();
    }
    int FOldChoice = 1;

    // Rows 1 to 5: "Buggy" A, two controlled-practice rows, "Truggy" A and "truggy " B.
    static void SetUpRows()
    {
        // The last two names differ only in case and a trailing space, so they are one class but
        // two races. That is what separates the race list from the class list in the tests below.
        const char* Names[] = {"Buggy", "Practice", "Practice", "Truggy", "truggy "};
        const char Groups[] = {'A', ' ', ' ', 'A', 'B'};
        for (int Row = 1; Row <= 5; ++Row) {
            RaceData->Name.SetValue(Row, QString::fromLatin1(Names[Row - 1]));
            RaceData->Group.SetValue(Row, QLatin1Char(Groups[Row - 1]));
        }
        // The two practice rows leave a gap in the list, so that item numbers and row numbers
        // part: the second item is row 4.
        RaceData->ControlPractice.SetValue(2, true);
        RaceData->ControlPractice.SetValue(3, true);
    }

    // Opens the chooser and, once it shows, runs Action on it and presses OK (or Cancel).
    static int Choose(const QString& Options, bool MultiSelect, TResizeInteger& Result,
                      std::function<void(TWhatRaceForm*)> Action, bool Ok = true)
    {
        // The action has to be handed over before GetRaceNumber is called, since that call does
        // not return until the dialog is closed.
        RunOnModalDialog([Action, Ok](TCustomDialogForm* Dialog) {
            auto* Form = qobject_cast<TWhatRaceForm*>(Dialog);
            ASSERT_NE(Form, nullptr);
            Action(Form);
            (Ok ? Form->OKButton : Form->CancelButton)->click();
        });
        return GetRaceNumber(1, Options, MultiSelect, Result);
    }
};

// Rows maps each item back to its table row. With 'C' a class stands at the first row that bears
// its name and in that row's spelling, so "truggy " in row 5 adds no item. Without it each race
// has its own item, its number padded to two places.
TEST_F(RaceChooserTest, ListsRaceRowsWithoutControlledPracticeOrEachClassOnce)
{
    SetUpRows();
    const TRaceChooserList Races = RaceChooserList(QStringLiteral(" "));
    EXPECT_EQ(Races.Items, QStringList({" 1: Buggy A", " 4: Truggy A", " 5: truggy B"}));
    EXPECT_EQ(Races.Rows, QList<int>({1, 4, 5}));
    const TRaceChooserList Classes = RaceChooserList(QStringLiteral("CO"));
    EXPECT_EQ(Classes.Items, QStringList({"Buggy", "Truggy"}));
    EXPECT_EQ(Classes.Rows, QList<int>({1, 4}));
}

// Items count from 1. Row 4 is the second item in both lists; row 5 is the third race, but with
// 'C' it shares item 2 with row 4. A row without an item, such as practice row 2, row 9 or row 0,
// falls back to item 1.
TEST_F(RaceChooserTest, ARaceRowIsFoundAsItsOwnItemOrItsClasssItem)
{
    SetUpRows();
    const struct {
        const char* Options;
        int Row;
        int Item;
    } Cases[] = {
        {" ", 1, 1}, {" ", 4, 2}, {" ", 5, 3}, {" ", 2, 1}, {"O", 5, 3},
        {"CO", 1, 1}, {"CO", 4, 2}, {"C", 5, 2}, {"C", 9, 1}, {"C", 0, 1},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(RaceChooserItemOfRow(Case.Row, QString::fromLatin1(Case.Options)), Case.Item)
            << "'" << Case.Options << "' row " << Case.Row;
}

// Bump-ups number their finals 1, 2, 3, while a Christmas tree doubles them: 1, 2, 4, 8 for the A
// main, 1/2, 1/4 and 1/8. Asking with row 2 still gives the finals of the whole class, its first
// row included.
TEST_F(RaceChooserTest, FinalsOfChristmasTreeAndBumpUpClasses)
{
    const struct {
        char16_t Method;
        int Rows;
        QList<TRaceChooserFinal> Finals;
    } Cases[] = {
        {RACE_METHOD_BUMP_UPS, 3, {{"A", 1}, {"B", 2}, {"C", 3}}},
        {RACE_METHOD_CHRISTMAS_TREES, 4, {{"A Main", 1}, {"1/2", 2}, {"1/4", 4}, {"1/8", 8}}},
    };
    for (const auto& Case : Cases) {
        // The table is emptied for each case so that no row or method of the case before joins the
        // class.
        RaceData->Clear();
        for (int Row = 1; Row <= Case.Rows; ++Row) {
            RaceData->Name.SetValue(Row, QStringLiteral("Buggy"));
            RaceData->Method.SetValue(Row, QChar(Case.Method));
        }
        EXPECT_EQ(RaceChooserFinals(2), Case.Finals);
    }
}

TEST_F(RaceChooserTest, TheSecondItemGivesTheRowItStandsFor)
{
    SetUpRows();
    TResizeInteger Result(0);
    const int Races = Choose(QStringLiteral(" "), false, Result, [](TWhatRaceForm* Form) {
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("Race Number"));
        // A child widget reports itself visible only while its window is shown, so this means
        // something only because the action runs on the open dialog.
        EXPECT_FALSE(Form->NumberOfRacesGroupBox->isVisible());
        Form->RaceListBox->setCurrentRow(1);
    });
    // List row 1 counts from 0 and is " 4: Truggy A", so the answer is table row 4 and not the
    // item number. The call returns 0 because its options hold no 'N'.
    EXPECT_EQ(Result.GetValue(1), 4);
    EXPECT_EQ(Races, 0);

    // Cancelled: 0 first.
    Choose(QStringLiteral(" "), false, Result, [](TWhatRaceForm*) {}, false);
    EXPECT_EQ(Result.GetValue(1), 0);
}

TEST_F(RaceChooserTest, SeveralRowsAndClasses)
{
    SetUpRows();
    TResizeInteger Result(0);
    Choose(QStringLiteral("CL"), true, Result, [](TWhatRaceForm* Form) {
        // Items are selected one by one, as setCurrentRow marks a single item. Their rows then
        // fill Result from place 1 in list order.
        Form->RaceListBox->item(0)->setSelected(true);
        Form->RaceListBox->item(1)->setSelected(true);
    });
    EXPECT_EQ(Result.GetValue(1), 1);
    EXPECT_EQ(Result.GetValue(2), 4);
}

TEST_F(RaceChooserTest, TheFinalChosenAndTheNumberOfRacesKept)
{
    for (int Row = 1; Row <= 4; ++Row) {
        RaceData->Name.SetValue(Row, QStringLiteral("Buggy"));
        RaceData->Method.SetValue(Row, QChar(RACE_METHOD_CHRISTMAS_TREES));
    }
    TResizeInteger Result(0);
    int Races = Choose(QStringLiteral("CHN"), false, Result, [](TWhatRaceForm* Form) {
        ASSERT_EQ(Form->TreeListBox->count(), 4);
        EXPECT_EQ(Form->TreeListBox->item(3)->text(), QStringLiteral("1/8"));
        // Index 2 is the "1/4" final, whose value 4 comes back in the second place of Result,
        // behind the row of the class.
        Form->TreeListBox->setCurrentRow(2);
        EXPECT_TRUE(Form->RadioButton1->isChecked());
        Form->RadioButton3->setChecked(true);
        // Set only when a picture of the dialog is wanted; no expectation depends on it.
        if (const QByteArray Shot = qgetenv("TARVEX_SCREENSHOT"); !Shot.isEmpty())
            Form->grab().save(QString::fromLocal8Bit(Shot));
    });
    EXPECT_EQ(Races, 3);
    EXPECT_EQ(Result.GetValue(1), 1);
    EXPECT_EQ(Result.GetValue(2), 4);
    // The next call starts with the choice made.
    Races = Choose(QStringLiteral("CN"), false, Result, [](TWhatRaceForm* Form) {
        // Nothing is clicked this time: the 3 comes from LastNumberOfRacesChoice, kept by the call
        // before. The list of finals is hidden because 'H' is missing from the options.
        EXPECT_TRUE(Form->RadioButton3->isChecked());
        EXPECT_FALSE(Form->TreeListBox->isVisible());
    });
    EXPECT_EQ(Races, 3);
    // 'J' hides the links and the number of races.
    Races = Choose(QStringLiteral("CNJ"), false, Result, [](TWhatRaceForm* Form) {
        EXPECT_FALSE(Form->NumberOfRacesGroupBox->isVisible());
        EXPECT_FALSE(Form->SortFinalsLinkLabel->isVisible());
    });
    // Although the kept choice is still 3, a chooser that hides the number of races answers 0.
    EXPECT_EQ(Races, 0);
}

// The destinations ticked count on OK; a chooser cancelled leaves them as they were.
TEST_F(RaceChooserTest, DestinationsAreStoredOnOkOnly)
{
    SetUpRows();
    for (bool Ok : {true, false}) {
        SCOPED_TRACE(Ok);
        // Set afresh in each round, since the round with OK leaves "H" behind.
        LivePreferences->PrinterDestinationAll = QStringLiteral("P");
        TResizeInteger Result(0);
        Choose(QStringLiteral("CO"), false, Result, [](TWhatRaceForm* Form) {
            ASSERT_EQ(Form->tvCheck.size(), 12);
            // "Output to disk file (HTML Web)": alone, since several may not be chosen.
            Form->tvCheck[6]->click();
        }, Ok);
        EXPECT_EQ(LivePreferences->PrinterDestinationAll, Ok ? QStringLiteral("H") : QStringLiteral("P"));
    }
    LivePreferences->PrinterDestinationAll = QStringLiteral("P");
    TResizeInteger Result(0);
    // Without 'O' there are no boxes, and OK must then leave the stored destination alone instead
    // of saving an empty one.
    Choose(QStringLiteral("C"), false, Result, [](TWhatRaceForm* Form) { EXPECT_TRUE(Form->tvCheck.isEmpty()); });
    EXPECT_EQ(LivePreferences->PrinterDestinationAll, QStringLiteral("P"));
}

TEST_F(RaceChooserTest, LinksOpenThePreferencePages)
{
    SetUpRows();
    TRecordedCalls Recorded;
    TWhatRaceForm Form(QStringLiteral(" "), 1, false);
    // The form lives on the stack, so closing it must not delete it.
    Form.SetFreeOnClose(false);
    for (QLabel* Link : {Form.SortFinalsLinkLabel, Form.CarsInRaceLinkLabel, Form.HeatSortsLinkLabel,
                         Form.CombingHeatsLinkLabel})
        emit Link->linkActivated(QStringLiteral("#"));
    QStringList Pages;
    for (const QStringList& Arguments : Recorded.Arguments(QStringLiteral("OpenPreferencesForm")))
        Pages << Arguments.value(0);
    // The pages are compared in the order of the links above, so a link wired to another link's
    // page fails here too.
    EXPECT_EQ(Pages, QStringList({"Mains/Finals", "Cars in a Race", "Qualifiers/Heats", "Heats for Qualifying (IFMAR)"}));
}

} // namespace
