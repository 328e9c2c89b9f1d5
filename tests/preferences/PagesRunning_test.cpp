// The Frequencies, Running & Finish, Flags/Numbers and MyLaps pages: their tables, as the
// operator edits them on the page, and the rules under them.

#include "PreferencesWindowTest.h"

#include "decoder/DecoderLink.h"
#include "decoder/DecoderState.h"
#include "decoder/TransponderCollection.h"
#include "decoder/TransponderCollectionDialog.h"
#include "decoder/TransponderTestServices.h"
#include "kit/tvCustomDialogForm.h"
#include "decoder/TransponderTest.h"
#include "kit/tvComboBox.h"
#include "kit/tvEdit.h"
#include "kit/tvListBox.h"
#include "kit/tvStringGrid.h"
#include "model/Preferences.h"
#include "preferences/CarIdentityTables.h"
#include "preferences/DecoderAddressTable.h"
#include "preferences/FrequencyTables.h"
#include "preferences/PagesRunning.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Fixture for tests that make one preference page, work its widgets as an operator would and then
// read the result from the preferences copy behind Local(). SetUp fills that copy from
// LivePreferences, so a test that changes LivePreferences afterwards has to copy it across again
// before making its page. Make keeps the page in FPage, through which ClosePage closes it and
// TearDown deletes it.
class CarAndTimingPagesTest : public TPreferencesWindowTest {
protected:
    void SetUp() override
    {
        TPreferencesWindowTest::SetUp();
        LocalPreferences = new TPreferences;
        LivePreferences->CopyTo(*LocalPreferences);
    }

    void TearDown() override
    {
        // FPage is a QPointer, so it is null if the test has already deleted the page, and
        // deleting null does nothing. The page goes before the base class takes down its part of
        // the setup.
        delete FPage.data();
        TPreferencesWindowTest::TearDown();
    }

    TPreferences& Local() { return *LocalPreferences; }

    // Makes the page of that id as the editing window would, shown so that its grids lay out.
    // Makes the page of that id as the editing window would, shown so that its grids lay out.
    template <class TPage>
    TPage& Make(uint8_t PageId)
    {
        // The id selects the page within RunningPreferencePages(). FPage holds only the latest
        // page, so a test that makes several closes or deletes each one before making the next.
        auto* Page = MakeShownPage<TPage>(RunningPreferencePages(), PageId);
        FPage = Page;
        return *Page;
    }

    // Closes the page as the window does when another page is chosen.
    void ClosePage()
    {
        FPage->close();
        // Runs the events the close has queued before the test reads PreferencesPageChanged or the
        // stored values.
        QApplication::processEvents();
    }

    QPointer<TPreferencePageForm> FPage;
};

// ---- Frequencies ----

void SetConversions(TPreferences& Prefs, const QList<double>& Frequencies)
{
    // All five tables are emptied first, so the row count comes from the given list alone and no
    // band or tick is left over. FreqConv3 is not filled again.
    Prefs.FreqConv1.Clear();
    Prefs.FreqConv2.Clear();
    Prefs.FreqConv3.Clear();
    Prefs.FreqTurnDialBandData.Clear();
    Prefs.FreqTurnDialBands.Clear();
    // The preference tables count from 1 and the list from 0: the first frequency goes to row 1
    // and gets the channel name Ch1.
    for (int Row = 1; Row <= Frequencies.size(); ++Row) {
        Prefs.FreqConv1.SetValue(Row, Frequencies.at(Row - 1));
        Prefs.FreqConv2.SetValue(Row, QStringLiteral("Ch") + QString::number(Row));
    }
}

// The pattern is read back straight after typing, with no close or change of row between, so each
// accepted key has to reach the preferences at once.
TEST_F(CarAndTimingPagesTest, APatternTakesOnlyUpperCasePatternKeysAndIsStoredAsTyped)
{
    auto& Page = Make<TPreferencesFrequencyForm>(30);
    Page.SelectPattern(1);
    QTest::keyClicks(Page.FrequencyValidationEdit, QStringLiteral("nn.nnn"));
    EXPECT_EQ(Page.FrequencyValidationEdit->text(), QStringLiteral("NN.NNN"));
    EXPECT_EQ(Local().FrequencyValidation.GetValue(1), QStringLiteral("NN.NNN"));
    EXPECT_TRUE(Page.GetFormHasChanged());
    // A digit, a letter outside the pattern set and a space are each typed after the six accepted
    // characters. The stored pattern must stay as it was, neither longer nor cleared.
    for (const QString& Refused : {QStringLiteral("5"), QStringLiteral("x"), QStringLiteral(" ")})
        QTest::keyClicks(Page.FrequencyValidationEdit, Refused);
    EXPECT_EQ(Local().FrequencyValidation.GetValue(1), QStringLiteral("NN.NNN"));
    // Backspace has to pass the key filter although it is no pattern character. It takes NN.NNN to
    // NN.NN, and both the preference and the grid's first row follow.
    QTest::keyClick(Page.FrequencyValidationEdit, Qt::Key_Backspace);
    EXPECT_EQ(Local().FrequencyValidation.GetValue(1), QStringLiteral("NN.NN"));
    EXPECT_EQ(Page.FrequencyValidationStringGrid->Cells(0, 0), QStringLiteral("NN.NN"));
}

// PatternKey returns the character to use: a lower case c becomes C, while backspace and return
// come back unchanged. A refused key gives a null QChar, as the digit 1, the letter a and the
// comma do here.
TEST_F(CarAndTimingPagesTest, PatternKeysAreTheThreePatternCharactersAndTheEditingKeys)
{
    const QList<std::pair<QChar, QChar>> Cases{{u'c', u'C'}, {u'N', u'N'}, {u'.', u'.'},  {u'\b', u'\b'},
                                               {u'\r', u'\r'}, {u'1', QChar()}, {u'a', QChar()}, {u',', QChar()}};
    for (const auto& [Typed, Taken] : Cases)
        EXPECT_EQ(PatternKey(Typed), Taken) << int(Typed.unicode());
}

TEST_F(CarAndTimingPagesTest, AConversionTableOfFiveRowsShowsSixAndWholeFrequenciesWithoutDecimals)
{
    SetConversions(*LivePreferences, {27.145, 40, 35.05, 2.4, 27.195});
    // SetUp took its copy before the table was filled, so the copy is taken again here; otherwise
    // the page would open on the earlier conversions.
    LivePreferences->CopyTo(Local());
    auto& Page = Make<TPreferencesFrequencyForm>(30);
    TtvStringGrid* Grid = Page.FreqConvStringGrid;
    // The heading is a fixed row and is subtracted. Five filled rows and one blank row for a new
    // entry make 6.
    EXPECT_EQ(Grid->RowCount() - Grid->FixedRows(), 6);
    EXPECT_EQ(Grid->Rows(1), (QStringList{"1", "27.145", "Ch1", ""}));
    // Cells takes the column first and then the row, so this is the frequency in row 2. Being
    // whole, 40 shows without a decimal point, while 27.145 keeps its three places.
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("40"));
    EXPECT_EQ(Grid->Cells(1, 6), QString());
    EXPECT_EQ(Grid->Rows(0), (QStringList{"", "Frequency", "Channel", "Colour"}));
    // The check list offers only the filled rows, so it has 5 items where the grid has 6 rows.
    EXPECT_EQ(Page.TurnDialCheckListBox->count(), 5);
}

// Ticks live in the check list until the operator leaves the band. Selecting band 1 is what writes
// the ticks of band 2, and the test reads the table after that step.
TEST_F(CarAndTimingPagesTest, TicksOfTheBandLeftAreStoredAndClosingMarksThePage)
{
    SetConversions(*LivePreferences, {27.145, 27.155, 27.165, 27.175});
    LivePreferences->FreqTurnDialBands.SetValue(1, QStringLiteral("Low"));
    LivePreferences->FreqTurnDialBands.SetValue(2, QStringLiteral("High"));
    LivePreferences->CopyTo(Local());
    auto& Page = Make<TPreferencesFrequencyForm>(30);
    Page.SelectBand(2);
    EXPECT_EQ(Page.TurnDialLabel->text(), QStringLiteral("Frequencies contained in band: High"));
    // Check list items count from 0 and conversion rows from 1, so items 1 and 3 stand for rows 2
    // and 4.
    Page.TurnDialCheckListBox->SetChecked(1, true);
    Page.TurnDialCheckListBox->SetChecked(3, true);
    Page.SelectBand(1);
    EXPECT_EQ(Page.TurnDialLabel->text(), QStringLiteral("Frequencies contained in band: Low"));
    for (int Row = 1; Row <= 4; ++Row) {
        // A member's cell holds the number of its band, not a plain flag: rows 2 and 4 of band 2
        // hold 2, and the rows outside the band hold 0.
        EXPECT_EQ(Local().FreqTurnDialBandData.GetValue(2, Row), Row == 2 || Row == 4 ? 2 : 0) << Row;
        EXPECT_EQ(Local().FreqTurnDialBandData.GetValue(1, Row), 0) << Row;
    }
    // Storing the ticks on a change of band does not set the page's changed flag. The change is
    // reported on closing, through PreferencesPageChanged.
    EXPECT_FALSE(Page.GetFormHasChanged());
    ClosePage();
    EXPECT_TRUE(PreferencesPageChanged);
}

TEST_F(CarAndTimingPagesTest, TicksLeftAsTheyWereDoNotMarkThePageAndUntickingAllDoes)
{
    SetConversions(*LivePreferences, {27.145, 27.155});
    LivePreferences->FreqTurnDialBands.SetValue(1, QStringLiteral("Low"));
    // The arguments are band, row and value: row 2 belongs to band 1, which shows below as a tick
    // on item 1.
    LivePreferences->FreqTurnDialBandData.SetValue(1, 2, 1);
    LivePreferences->CopyTo(Local());
    {
        auto& Page = Make<TPreferencesFrequencyForm>(30);
        EXPECT_TRUE(Page.TurnDialCheckListBox->Checked(1));
        ClosePage();
        // Opening and closing without a change must leave the flag false. This also shows that the
        // true value checked at the end comes from the second page.
        EXPECT_FALSE(PreferencesPageChanged);
    }
    auto& Page = Make<TPreferencesFrequencyForm>(30);
    Page.TurnDialCheckListBox->SetChecked(1, false);
    // No other band is selected here, so closing alone has to store the removed tick. The cell
    // goes back to 0.
    ClosePage();
    EXPECT_TRUE(PreferencesPageChanged);
    EXPECT_EQ(Local().FreqTurnDialBandData.GetValue(1, 2), 0);
}

// Band membership is kept by row number, so deleting a row has to shift the ticks along with the
// frequencies. Band 1 starts with row 3 and band 2 with rows 2 and 4; once row 2 is gone, band 1
// has row 2 and band 2 has row 3.
TEST_F(CarAndTimingPagesTest, DeletingAConversionRowKeepsTheLaterRowsBandTicksWithThem)
{
    SetConversions(*LivePreferences, {27.145, 27.155, 27.165, 27.175});
    LivePreferences->FreqTurnDialBands.SetValue(1, QStringLiteral("Low"));
    LivePreferences->FreqTurnDialBands.SetValue(2, QStringLiteral("High"));
    LivePreferences->FreqTurnDialBandData.SetValue(1, 3, 1);
    LivePreferences->FreqTurnDialBandData.SetValue(2, 2, 2);
    LivePreferences->FreqTurnDialBandData.SetValue(2, 4, 2);
    LivePreferences->CopyTo(Local());
    auto& Page = Make<TPreferencesFrequencyForm>(30);
    Page.FreqConvStringGrid->SetRow(2);
    Page.FreqConvStringGrid->DeleteCurrentLine();
    // The frequency and the channel name must move together: the old row 3, 27.165 with Ch3, is
    // now row 2.
    EXPECT_EQ(Local().FreqConv1.GetValue(2), 27.165);
    EXPECT_EQ(Local().FreqConv2.GetValue(2), QStringLiteral("Ch3"));
    EXPECT_TRUE(IsBandMember(Local(), 1, 2));   // was row 3
    EXPECT_FALSE(IsBandMember(Local(), 2, 2));  // row 2 went
    EXPECT_TRUE(IsBandMember(Local(), 2, 3));   // was row 4
    // Three conversions are left, plus the blank row for a new entry, which makes 4 below the
    // heading. The check list shows just the three.
    EXPECT_EQ(Page.FreqConvStringGrid->RowCount() - 1, 4);
    EXPECT_EQ(Page.TurnDialCheckListBox->count(), 3);
    // Item 1 is row 2, which took over the tick that row 3 had in band 1, so the list on screen is
    // refreshed as well as the table.
    EXPECT_TRUE(Page.TurnDialCheckListBox->Checked(1));
}

// Works on the preferences alone, without a page. Each band starts with the one row of its own
// number, so a member left behind or moved to the wrong band would show.
TEST_F(CarAndTimingPagesTest, DeletingABandMovesTheLaterBandsWithTheirMembers)
{
    SetConversions(Local(), {27.145, 27.155, 27.165});
    // Each name goes one place past the present length, which gives A, B and C the numbers 1, 2
    // and 3.
    for (const char* Name : {"A", "B", "C"})
        Local().FreqTurnDialBands.SetValue(Local().FreqTurnDialBands.GetLength() + 1, QString::fromLatin1(Name));
    Local().FreqTurnDialBandData.SetValue(1, 1, 1);
    Local().FreqTurnDialBandData.SetValue(2, 2, 2);
    Local().FreqTurnDialBandData.SetValue(3, 3, 3);
    DeleteTurnDialBand(Local(), 2);
    EXPECT_EQ(Local().FreqTurnDialBands.GetValue(2), QStringLiteral("C"));
    EXPECT_TRUE(IsBandMember(Local(), 1, 1));
    // C moves from band 3 to band 2 and brings its member, row 3. Row 2, which belonged to the
    // deleted B, must not stay in the band that takes its number.
    EXPECT_TRUE(IsBandMember(Local(), 2, 3));
    EXPECT_FALSE(IsBandMember(Local(), 2, 2));
    // The place the last band moved out of is cleared, so a band added there later does not
    // inherit row 3.
    EXPECT_EQ(Local().FreqTurnDialBandData.GetValue(3, 3), 0);
}

// ---- Running & Finish ----

void SetAddresses(TPreferences& Prefs, int Count)
{
    // Count includes the primary decoder, which is element 1. Each address ends in its element
    // number, so a test can tell from the address where it started.
    Prefs.IntermediateDecodersUse = true;
    Prefs.IntermediateDecodersNo = uint16_t(Count);
    for (int Element = 1; Element <= Count; ++Element)
        Prefs.IntermediateDecodersIPAddresses.SetValue(Element, QStringLiteral("10.0.0.") + QString::number(Element));
}

// Column 1 holds the addresses, so a press or a drop made here falls on an address and not on the
// row's label.
QPoint CellCentre(TtvStringGrid* Grid, int Row) { return Grid->CellRect(1, Row).center(); }

// This grid has no heading row. Row 0 is the primary with element 1, and the row labelled
// Intermediate# 1 holds element 2, so the number in a label is one less than its element.
TEST_F(CarAndTimingPagesTest, TheAddressTableHasThePrimaryAndNumberedIntermediateRows)
{
    SetAddresses(Local(), 3);
    auto& Page = Make<TPreferencesRaceSettingsRunningForm>(227);
    TtvStringGrid* Grid = Page.IntermediateAddressesStringGrid;
    ASSERT_EQ(Grid->RowCount(), 3);
    EXPECT_EQ(Grid->Rows(0), (QStringList{"Primary", "10.0.0.1"}));
    EXPECT_EQ(Grid->Rows(1), (QStringList{"Intermediate# 1", "10.0.0.2"}));
    EXPECT_EQ(Grid->Rows(2), (QStringList{"Intermediate# 2", "10.0.0.3"}));
}

TEST_F(CarAndTimingPagesTest, TheAutoSaveIntervalShowsItsUnit)
{
    auto& Page = Make<TPreferencesRaceSettingsRunningForm>(227);
    QWidget* Unit = Page.FindControl(QStringLiteral("SaveRaceIntervalUnitLabel"));
    ASSERT_NE(Unit, nullptr);
    auto* Label = qobject_cast<QLabel*>(Unit);
    ASSERT_NE(Label, nullptr);
    EXPECT_TRUE(Label->text().startsWith(QStringLiteral("minutes"))) << Label->text().toStdString();
    // isVisibleTo asks whether the label would show whenever the page does, so the answer does not
    // depend on the state of the window around it.
    EXPECT_TRUE(Label->isVisibleTo(&Page));
}

TEST_F(CarAndTimingPagesTest, TheIntermediateControlsFollowTheirCheckBox)
{
    SetAddresses(Local(), 2);
    // SetAddresses has just switched the intermediate decoders on, so this has to come after it
    // for the page to open with the box unticked.
    Local().IntermediateDecodersUse = false;
    auto& Page = Make<TPreferencesRaceSettingsRunningForm>(227);
    auto* Use = qobject_cast<QCheckBox*>(Page.FindControl(QStringLiteral("IntermediateDecodersUse")));
    ASSERT_NE(Use, nullptr);
    EXPECT_FALSE(Page.ScanButton->isEnabled());
    EXPECT_FALSE(Page.IntermediateAddressesStringGrid->isEnabled());
    EXPECT_FALSE(Page.FindControl(QStringLiteral("IntermediateDecodersEnforce"))->isEnabled());
    // A check box reacts only to clicks on its indicator and text, not on empty space to the
    // right. The click is therefore made 5 pixels from the left edge rather than in the middle.
    QTest::mouseClick(Use, Qt::LeftButton, {}, QPoint(5, Use->height() / 2));
    EXPECT_TRUE(Use->isChecked());
    EXPECT_TRUE(Page.ScanButton->isEnabled());
    EXPECT_TRUE(Page.IntermediateAddressesStringGrid->isEnabled());
    EXPECT_TRUE(Page.FindControl(QStringLiteral("IntermediateDecodersNo"))->isEnabled());
    EXPECT_FALSE(Page.InUseLabel->isVisibleTo(&Page));
}

// In the window itself, where the page lends its panel to the window.
TEST_F(CarAndTimingPagesTest, TheIntermediateLabelsFollowTheirBoxInTheWindow)
{
    // Puts the program's own page table in place while this test runs, so the window can show the
    // real page 227.
    const TScopedSeam<const TPrefPageTable*> ProgramPages{PreferencePageTable, &BuiltPreferencePages()};
    LivePreferences->IntermediateDecodersUse = false;
    EXPECT_TRUE(RunWindow(QStringLiteral("Running & Finish"), [&](TPreferencesForm& Form) {
        Form.show();
        Form.ShowPageById(227);
        QApplication::processEvents();
        TPreferencePageForm* Page = Form.CurrentPreferencesTabForm();
        // An ASSERT inside a lambda returns from that lambda only. RunWindow still finishes, and
        // the failure is recorded in the test.
        ASSERT_NE(Page, nullptr);
        auto* Use = qobject_cast<QCheckBox*>(Page->FindControl(QStringLiteral("IntermediateDecodersUse")));
        ASSERT_NE(Use, nullptr);
        const auto LabelsEnabled = [Page](bool Enabled) {
            for (const QString& Text : {QStringLiteral("Number of decoders (primary plus intermediate)"),
                                        QStringLiteral("To scan for all decoder addresses, click"),
                                        QStringLiteral("Decoder Addresses"),
                                        QStringLiteral("To reassign decoders, drag the decoder addresses")}) {
                // The labels are found by their wording, after the mnemonic ampersand and outer
                // spaces are removed. The search starts at HolderPanel() because in the window the
                // labels are under that panel.
                QLabel* Found = nullptr;
                for (QLabel* Label : Page->HolderPanel()->findChildren<QLabel*>())
                    if (Label->text().remove(QLatin1Char('&')).trimmed() == Text)
                        Found = Label;
                ASSERT_NE(Found, nullptr) << Text.toStdString();
                EXPECT_EQ(Found->isEnabled(), Enabled) << Text.toStdString();
            }
        };
        LabelsEnabled(false);
        Page->HolderPanel()->ensureWidgetVisible(Use);
        QTest::mouseClick(Use, Qt::LeftButton, {}, QPoint(5, Use->height() / 2));
        ASSERT_TRUE(Use->isChecked());
        LabelsEnabled(true);
        // The second click unticks the box again, so the labels are checked in both directions and
        // not only when they become enabled.
        QTest::mouseClick(Use, Qt::LeftButton, {}, QPoint(5, Use->height() / 2));
        LabelsEnabled(false);
    }));
}

// The lock needs the current set together with either a running race or practice or a transponder
// test. A finished race no longer locks, a test locks even when nothing runs, and a set that is
// not current stays open even with both.
TEST_F(CarAndTimingPagesTest, TheDecoderSettingsAreLockedOnlyForTheCurrentSetWhileTranspondersAreInUse)
{
    struct TCase {
        bool Current;
        uint8_t Running;
        uint8_t Test;
        bool Locked;
    };
    const QList<TCase> Cases{{true, RUNNING_RACE, 0, true},           {true, RUNNING_OPEN_PRACTICE, 0, true},
                             {true, RUNNING_CONTROLLED_PRACTICE, 0, true}, {true, RUNNING_RACE_FINISHED, 0, false},
                             {true, RUNNING_NOTHING, 1, true},        {true, RUNNING_NOTHING, 0, false},
                             {false, RUNNING_CONTROLLED_PRACTICE, 2, false}};
    for (const TCase& Case : Cases)
        EXPECT_EQ(DecoderSettingsLocked(Case.Current, Case.Running, Case.Test), Case.Locked)
            << Case.Current << ' ' << int(Case.Running) << ' ' << int(Case.Test);
}

TEST_F(CarAndTimingPagesTest, AControlledPracticeDisablesTheGroupOnTheCurrentSetOnly)
{
    SetAddresses(Local(), 2);
    // RaceRunningState is a global that outlives the fixture, so its value is kept here and put
    // back at the end.
    const auto OldState = RaceRunningState;
    RaceRunningState = RUNNING_CONTROLLED_PRACTICE;
    for (const bool Current : {true, false}) {
        SCOPED_TRACE(Current);
        // Set before the page is made, because the controls are checked as soon as the page has
        // opened.
        EditingCurrentPreferences = Current;
        auto& Page = Make<TPreferencesRaceSettingsRunningForm>(227);
        EXPECT_EQ(Page.InUseLabel->isVisibleTo(&Page), Current);
        // The label carries its text in both rounds; only its visibility tells whether the
        // settings are locked.
        EXPECT_EQ(Page.InUseLabel->text(), DecoderSettingsLockedText);
        EXPECT_EQ(Page.FindControl(QStringLiteral("IntermediateDecodersUse"))->isEnabled(), !Current);
        EXPECT_EQ(Page.ScanButton->isEnabled(), !Current);
        EXPECT_EQ(Page.IntermediateAddressesStringGrid->isEnabled(), !Current);
        // Each round needs a page that opens under its own setting. Deleting this one also clears
        // FPage, so TearDown does not delete it a second time.
        delete &Page;
    }
    RaceRunningState = OldState;
    EditingCurrentPreferences = false;
}

// Follows a drag through its states: the press holds the address, the timer starts the move, and
// the release drops it and returns to idle. The two addresses change places and the row between
// stays, so 1, 2, 3 becomes 3, 2, 1; an insertion would have given 2, 3, 1.
TEST_F(CarAndTimingPagesTest, ThePrimaryDraggedOntoTheThirdRowSwapsTheAddresses)
{
    SetAddresses(Local(), 3);
    auto& Page = Make<TPreferencesRaceSettingsRunningForm>(227);
    TtvStringGrid* Grid = Page.IntermediateAddressesStringGrid;
    QWidget* Surface = Grid->viewport();
    QTest::mousePress(Surface, Qt::LeftButton, {}, CellCentre(Grid, 0));
    EXPECT_EQ(Page.DragState(), ADDRESS_DRAG_HELD);
    ASSERT_NE(Page.DragTimer, nullptr);
    EXPECT_EQ(Page.DragTimer->interval(), ADDRESS_DRAG_DELAY_MS);
    // The timer's handler is called directly, so the test does not wait out ADDRESS_DRAG_DELAY_MS.
    Page.DragTimerTimer();
    EXPECT_EQ(Page.DragState(), ADDRESS_DRAG_MOVING);
    EXPECT_TRUE(Page.DragForm->isVisible());
    EXPECT_EQ(Page.DragLabel->text(), QStringLiteral("10.0.0.1"));
    // Checked for null first, because the shape is read through this pointer after the move.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    QTest::mouseMove(Surface, CellCentre(Grid, 2));
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::DragMoveCursor);
    QTest::mouseRelease(Surface, Qt::LeftButton, {}, CellCentre(Grid, 2));
    EXPECT_EQ(Local().IntermediateDecodersIPAddresses.GetValue(1), QStringLiteral("10.0.0.3"));
    EXPECT_EQ(Local().IntermediateDecodersIPAddresses.GetValue(2), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(Local().IntermediateDecodersIPAddresses.GetValue(3), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(Grid->Cells(1, 0), QStringLiteral("10.0.0.3"));
    EXPECT_EQ(Page.DragState(), ADDRESS_DRAG_IDLE);
    EXPECT_FALSE(Page.DragForm->isVisible());
    // An override cursor applies to the whole application, so the drop has to take it away again;
    // otherwise the drag cursor would stay over every window.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(Page.GetFormHasChanged());
}

TEST_F(CarAndTimingPagesTest, AQuickReleaseOrADropOutsideTheTableMovesNothing)
{
    SetAddresses(Local(), 3);
    auto& Page = Make<TPreferencesRaceSettingsRunningForm>(227);
    TtvStringGrid* Grid = Page.IntermediateAddressesStringGrid;
    QWidget* Surface = Grid->viewport();
    // Released before the timer.
    QTest::mousePress(Surface, Qt::LeftButton, {}, CellCentre(Grid, 0));
    QTest::mouseRelease(Surface, Qt::LeftButton, {}, CellCentre(Grid, 0));
    EXPECT_EQ(Page.DragState(), ADDRESS_DRAG_IDLE);
    // A timer call that arrives after the release finds no held address and must not start a drag.
    Page.DragTimerTimer();
    EXPECT_EQ(Page.DragState(), ADDRESS_DRAG_IDLE);
    EXPECT_FALSE(Page.DragForm->isVisible());
    // Dropped outside.
    QTest::mousePress(Surface, Qt::LeftButton, {}, CellCentre(Grid, 0));
    Page.DragTimerTimer();
    // 40 pixels below the grid's viewport, so the point belongs to no row. The cursor shows the
    // drop as forbidden, and the release leaves the three addresses in their order.
    const QPoint Outside(Surface->width() / 2, Surface->height() + 40);
    QTest::mouseMove(Surface, Outside);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
    QTest::mouseRelease(Surface, Qt::LeftButton, {}, Outside);
    for (int Element = 1; Element <= 3; ++Element)
        EXPECT_EQ(Local().IntermediateDecodersIPAddresses.GetValue(Element), QStringLiteral("10.0.0.") + QString::number(Element));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Page.DragState(), ADDRESS_DRAG_IDLE);
    EXPECT_FALSE(Page.GetFormHasChanged());
}

// The arguments are the cursor height, the row height and the top row; the result counts from 1.
// Height 50 with rows of 24 lies in the third visible row, which gives 3. Height 10 lies in the
// first visible row, and with top row 4 that gives element 5.
TEST_F(CarAndTimingPagesTest, TheDropRowComesFromTheCursorHeightAndTheTopRow)
{
    EXPECT_EQ(DecoderDropElement(0, 24, 0), 1);
    EXPECT_EQ(DecoderDropElement(50, 24, 0), 3);
    EXPECT_EQ(DecoderDropElement(10, 24, 4), 5);
}

TEST_F(CarAndTimingPagesTest, ScanSetsTheLinkUpAgainOnceAndResetsTheRows)
{
    SetAddresses(Local(), 2);
    QStringList Labels;
    // Collects the texts the link would show, so their number can be counted. The wait routine is
    // replaced by an empty one, so the scan does not pause.
    TScopedSeam Label(TransponderLabelRoutine, TTransponderLabelRoutine([&](const QString& Text) { Labels.append(Text); }));
    TScopedSeam Wait(DecoderWait, TDecoderWaitRoutine([](int) {}));
    auto& Page = Make<TPreferencesRaceSettingsRunningForm>(227);
    // Changed after the page has opened with two rows, so the four rows found after the click show
    // that the scan rebuilt the table.
    Local().IntermediateDecodersNo = 4;
    Page.ScanButton->click();
    EXPECT_EQ(Labels.size(), 1);
    EXPECT_EQ(Page.IntermediateAddressesStringGrid->RowCount(), 4);
    EXPECT_EQ(Page.IntermediateAddressesStringGrid->Cells(0, 3), QStringLiteral("Intermediate# 3"));
    EXPECT_TRUE(Page.GetFormHasChanged());
}

// ---- Flags/Numbers ----

TEST_F(CarAndTimingPagesTest, NumbersAndColoursNameEveryCarAndItsCall)
{
    Local().MaximumCarsInRace = 12;
    auto& Page = Make<TPreferencesFlagNumbersForm>(27);
    Page.NumbersButton->click();
    QStringList Flags;
    for (int Car = 1; Car <= 12; ++Car)
        Flags << Local().CarFlag.GetValue(Car);
    EXPECT_EQ(Flags, (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "11", "12"}));
    EXPECT_EQ(Page.GeneralCarFlagStringGrid->Cells(1, 10), QStringLiteral("0"));
    Page.ColoursButton->click();
    EXPECT_EQ(Local().CarFlag.GetValue(1), QStringLiteral("Red"));
    EXPECT_EQ(Local().CarFlag.GetValue(10), QStringLiteral("Ncl"));
    EXPECT_EQ(Local().CarFlag.GetValue(11), QStringLiteral("Flag 11"));
    // Choosing the colours also sets the spoken call of each car. Car 11 is checked field by
    // field: its speech text follows the new flag, speech is switched on, the file name is empty
    // and the other settings have the values expected here.
    const TResizeSpeechInfo& Call = Local().WavFlagID;
    EXPECT_EQ(Call.SpeechText.GetValue(11), QStringLiteral("Flag 11"));
    EXPECT_TRUE(Call.UseSpeech.GetValue(11));
    EXPECT_EQ(Call.FileName.GetValue(11), QString());
    EXPECT_EQ(Call.Volume.GetValue(11), -1);
    EXPECT_EQ(Call.BusyAction.GetValue(11), QChar(u'I'));
    EXPECT_EQ(Call.Pitch.GetValue(11), 0);
    EXPECT_EQ(Call.Speed.GetValue(11), 0);
    EXPECT_TRUE(Page.GetFormHasChanged());
}

TEST_F(CarAndTimingPagesTest, ABlankManualKeyTakesItsDefaultAndASetKeyStays)
{
    Local().MaximumCarsInRace = 12;
    Local().CarKey.SetValue(11, u' ');
    Local().CarKey.SetValue(12, u'X');
    auto& Page = Make<TPreferencesFlagNumbersForm>(27);
    TtvStringGrid* Grid = Page.GeneralCarFlagStringGrid;
    QWidget* Ctrl1 = nullptr;
    QWidget* Ctrl2 = nullptr;
    // Opening the editor on column 2, the key, is enough to store the default for a blank key. Car
    // 11 gets A before anything is typed.
    Grid->OnCellEditor(Grid, 2, 11, Ctrl1, Ctrl2);
    ASSERT_NE(qobject_cast<TtvEdit*>(Ctrl1), nullptr);
    EXPECT_EQ(qobject_cast<TtvEdit*>(Ctrl1)->text(), QStringLiteral("A"));
    EXPECT_EQ(Local().CarKey.GetValue(11), QChar(u'A'));
    Grid->OnCellEditor(Grid, 2, 12, Ctrl1, Ctrl2);
    // The default for car 12 would be B, so finding X shows that a key already set is not
    // replaced.
    EXPECT_EQ(Local().CarKey.GetValue(12), QChar(u'X'));
    // Cars 1 to 9 use their own digit and car 10 uses 0. From car 11 the letters run on from A, so
    // car 20 is nine letters further, at J.
    const QList<std::pair<int, QChar>> Defaults{{1, u'1'}, {9, u'9'}, {10, u'0'}, {11, u'A'}, {12, u'B'}, {20, u'J'}};
    for (const auto& [Car, Key] : Defaults)
        EXPECT_EQ(DefaultCarKey(Car), Key) << Car;
}

// A flag deleted: the flags after it move up, while the keys and the calls stay with their car
// positions, so that every key still records a lap for the car it did.
TEST_F(CarAndTimingPagesTest, DeletingAFlagRowMovesOnlyTheFlags)
{
    Local().MaximumCarsInRace = 12;
    auto& Page = Make<TPreferencesFlagNumbersForm>(27);
    Page.ColoursButton->click();
    // One key for each of the twelve cars, no two alike and partly out of the default order, so a
    // key that moved with a flag would be noticed.
    const QString Keys = QStringLiteral("1X34567890QW");
    for (int Car = 1; Car <= 12; ++Car)
        Local().CarKey.SetValue(Car, Keys.at(Car - 1));
    // Row 7 is deleted before row 1, so the first deletion does not change which flag the second
    // one takes. Brn goes first and then Red.
    for (const int Row : {7, 1}) {
        Page.GeneralCarFlagStringGrid->SetRow(Row);
        Page.GeneralCarFlagStringGrid->DeleteCurrentLine();
        QApplication::processEvents();
    }
    QStringList Flags;
    QString KeysAfter;
    for (int Car = 1; Car <= 12; ++Car) {
        Flags << Local().CarFlag.GetValue(Car);
        KeysAfter += Local().CarKey.GetValue(Car);
    }
    EXPECT_EQ(Flags.mid(0, 10), QStringList({"Blu", "Blk", "Grn", "Wht", "Yel", "Org", "Pnk", "Ncl", "Flag 11", "Flag 12"}));
    EXPECT_EQ(KeysAfter, Keys);
    // The calls keep their places: car 1 is still called Red although its flag is now Blu.
    EXPECT_EQ(Local().WavFlagID.SpeechText.GetValue(1), QStringLiteral("Red"));
    EXPECT_EQ(Local().WavFlagID.SpeechText.GetValue(7), QStringLiteral("Brn"));
    EXPECT_EQ(Page.GeneralCarFlagStringGrid->RowCount() - 1, 12);
    // Row 2 shows the two rules side by side: Blk has moved up from car 3, while X is still the
    // key of car 2.
    EXPECT_EQ(Page.GeneralCarFlagStringGrid->Rows(2), (QStringList{"2", "Blk", "X"}));
    EXPECT_TRUE(Page.GetFormHasChanged());
}

TEST_F(CarAndTimingPagesTest, TheMeetingFolderIsMadeWhenTheFlagsPageOpens)
{
    const QString OldFolder = SaveDirectory;
    SaveDirectory = Path(QStringLiteral("Meetings/Club Day"));
    // Nothing on the page is touched, so opening it has to be enough to create the folder.
    Make<TPreferencesFlagNumbersForm>(27);
    EXPECT_TRUE(QDir(SaveDirectory).exists());
    SaveDirectory = OldFolder;
}

// ---- MyLaps ----

TEST_F(CarAndTimingPagesTest, TenSetsOfferSetTenAndThreeSetsSizeTheColoursToFour)
{
    Local().OptionsClubTransponders = true;
    Local().TransponderAColoursNum = 10;
    auto& Page = Make<TPreferencesTranspondersAMBrcForm>(82);
    ASSERT_EQ(Page.SetComboBox->count(), 10);
    EXPECT_EQ(Page.SetComboBox->itemText(9), QStringLiteral("Set# 10"));
    // The colour tables count from 1 and keep an unused element 0, so ten sets need 11 elements
    // and three sets need 4.
    EXPECT_EQ(Local().TransponderColourCode.size(), 11);
    Local().TransponderAColoursNum = 3;
    Page.SetsChanged();
    EXPECT_EQ(Page.SetComboBox->count(), 3);
    EXPECT_EQ(Local().TransponderColourCode.size(), 4);
    EXPECT_EQ(Local().TransponderColourName.size(), 4);
    EXPECT_TRUE(Page.CollectButton->isEnabled());
    // With no sets there is nothing to collect into. Collecting and the grid are disabled, and the
    // numbers shown before are cleared from the cells.
    Local().TransponderAColoursNum = 0;
    Page.SetsChanged();
    EXPECT_FALSE(Page.CollectButton->isEnabled());
    EXPECT_FALSE(Page.AMBrcStringGrid->isEnabled());
    EXPECT_EQ(Page.AMBrcStringGrid->Cells(1, 0), QString());
}

TEST_F(CarAndTimingPagesTest, TheNumbersOfTheChosenSetShowWithSevenDigits)
{
    Local().OptionsClubTransponders = true;
    Local().TransponderAColoursNum = 2;
    Local().MaximumCarsInRace = 3;
    Local().CarFlag.SetValue(1, QStringLiteral("Red"));
    Local().AMBrcNumbers.SetValue(1, 1, 12345);
    Local().AMBrcNumbers.SetValue(1, 2, -1);
    Local().AMBrcNumbers.SetValue(2, 1, 7654321);
    auto& Page = Make<TPreferencesTranspondersAMBrcForm>(82);
    TtvStringGrid* Grid = Page.AMBrcStringGrid;
    EXPECT_EQ(Grid->RowCount(), 3);
    // Numbers are padded with zeros to seven digits, so 12345 shows as 0012345. A stored -1 shows
    // as an empty cell. Without a heading, row 0 is car 1.
    EXPECT_EQ(Grid->Rows(0), (QStringList{"Red", "0012345"}));
    EXPECT_EQ(Grid->Cells(1, 1), QString());
    Page.SetComboBox->setCurrentIndex(1);
    // Setting the index from code does not emit activated, which Qt keeps for a choice by the
    // user, so the test emits it itself.
    emit Page.SetComboBox->activated(1);
    EXPECT_EQ(ClubTransponderSelectedSet, 2);
    EXPECT_EQ(Grid->Cells(1, 0), QStringLiteral("7654321"));
    QWidget* Ctrl1 = nullptr;
    QWidget* Ctrl2 = nullptr;
    // Row 2 is car 3. The number typed there is stored when the edit closes, and it goes to the
    // set now chosen, set 2.
    Grid->OnCellEditor(Grid, 1, 2, Ctrl1, Ctrl2);
    auto* Edit = qobject_cast<TtvEdit*>(Ctrl1);
    ASSERT_NE(Edit, nullptr);
    Edit->setText(QStringLiteral("1234567"));
    Edit->Close();
    EXPECT_EQ(Local().AMBrcNumbers.GetValue(2, 3), 1234567);
}

// The number edit lies beside the grid, not on it: a click inside the open edit keeps the
// editing going.
TEST_F(CarAndTimingPagesTest, AClickInsideTheOpenNumberEditKeepsWhatIsTyped)
{
    Local().OptionsClubTransponders = true;
    Local().TransponderAColoursNum = 1;
    Local().MaximumCarsInRace = 3;
    Local().AMBrcNumbers.SetValue(1, 2, 12);
    auto& Page = Make<TPreferencesTranspondersAMBrcForm>(82);
    // The edit can take keyboard focus only in an active window, and the focus is checked below.
    QApplication::setActiveWindow(&Page);
    TtvStringGrid* Grid = Page.AMBrcStringGrid;
    // The centre of the cell is converted from grid to viewport coordinates, because the viewport
    // receives the click. Row 1 is car 2, whose number is 12.
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->viewport()->mapFrom(Grid, Grid->CellRect(1, 1).center()));
    auto* Edit = Page.findChild<TtvEdit*>(QStringLiteral("AMBrcNumberEdit"));
    ASSERT_NE(Edit, nullptr);
    ASSERT_TRUE(Edit->isVisible());
    ASSERT_FALSE(Grid->isAncestorOf(Edit));
    // Clicks 4 pixels from the right edge, beyond the short number, so the cursor goes to its end.
    // The typed 3 is then added to 12 and gives 123; if the click had ended the editing, it would
    // not be stored.
    QTest::mouseClick(Edit, Qt::LeftButton, {}, QPoint(Edit->width() - 4, Edit->height() / 2));
    EXPECT_TRUE(Edit->isVisible());
    EXPECT_TRUE(Edit->hasFocus());
    EXPECT_EQ(Edit->cursorPosition(), Edit->text().size());
    QTest::keyClicks(Edit, "3");
    QTest::keyClick(Edit, Qt::Key_Return);
    EXPECT_EQ(Local().AMBrcNumbers.GetValue(1, 2), 123);
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("0000123"));
}

// The set group, the number of sets and the colour rule belong to club transponders and disappear
// without them. The quick start and countdown options do not depend on them and stay.
TEST_F(CarAndTimingPagesTest, WithoutClubTranspondersOnlyTheQuickTestOptionsShow)
{
    Local().OptionsClubTransponders = false;
    auto& Page = Make<TPreferencesTranspondersAMBrcForm>(82);
    EXPECT_FALSE(Page.SetGroup->isVisibleTo(&Page));
    EXPECT_FALSE(Page.FindControl(QStringLiteral("TransponderAColoursNum"))->isVisibleTo(&Page));
    EXPECT_FALSE(Page.FindControl(QStringLiteral("AMBrcNumbersEnforceColours"))->isVisibleTo(&Page));
    EXPECT_TRUE(Page.FindControl(QStringLiteral("TransponderQuickStartRace"))->isVisibleTo(&Page));
    EXPECT_TRUE(Page.FindControl(QStringLiteral("AutoAdjustCountdownTime"))->isVisibleTo(&Page));
}

TEST_F(CarAndTimingPagesTest, ASixDigitClubNumberIsReportedOnceOnClose)
{
    struct TCase {
        QChar Method;
        bool Enforce;
        int Messages;
    };
    for (const TCase& Case : {TCase{u'4', true, 1}, TCase{u'A', true, 1}, TCase{u'N', true, 1}, TCase{u'K', true, 0},
                              TCase{u'4', false, 0}}) {
        SCOPED_TRACE(QString(Case.Method).toStdString());
        // A new recorder for each case, so the messages of an earlier round are not counted again.
        TScriptedDialogs Asked;
        Local().OptionsClubTransponders = true;
        Local().TransponderAColoursNum = 2;
        Local().AMBrcNumbersEnforceColours = Case.Enforce;
        Local().RaceInputMethod = Case.Method;
        Local().AMBrcNumbers.SetValue(1, 1, 1234567);
        // Two numbers are short, this one and the first of set 2. Only one message is expected,
        // and it names this one, the earlier in order of set and car. Method K, or the rule
        // switched off, gives no message for the same numbers.
        Local().AMBrcNumbers.SetValue(1, 2, 123456);
        Local().AMBrcNumbers.SetValue(2, 1, 654321);
        Make<TPreferencesTranspondersAMBrcForm>(82);
        ClosePage();
        ASSERT_EQ(Asked.Count(TDialogKind::Error), Case.Messages);
        if (Case.Messages > 0) {
            EXPECT_EQ(Asked.Requests().first().Text, QStringLiteral("MyLaps numbers should be 7 digits: 123456"));
        }
    }
}

TEST_F(CarAndTimingPagesTest, CollectRunsTheCollectionForTheChosenSet)
{
    Local().OptionsClubTransponders = true;
    Local().TransponderAColoursNum = 2;
    auto& Page = Make<TPreferencesTranspondersAMBrcForm>(82);
    // Without a transponder input method the collection refuses, with its own message.
    Page.CollectButton->click();
    ASSERT_EQ(Dialogs.Count(TDialogKind::Error), 1);
    EXPECT_TRUE(Dialogs.Requests().first().Text.startsWith(QStringLiteral("Cannot collect AMBrc numbers: ")));
}

TEST_F(CarAndTimingPagesTest, CollectStoresIntoTheChosenSetAndShowsEachNumberOnThePage)
{
    // Collection runs inside the button's click, which returns only when the collection has ended.
    // The replaced wait routine is called during that time and plays the operator's part, so it
    // has to be in place before the click.
    Local().OptionsClubTransponders = true;
    Local().TransponderAColoursNum = 2;
    Local().MaximumCarsInRace = 4;
    auto& Page = Make<TPreferencesTranspondersAMBrcForm>(82);
    Page.SetComboBox->setCurrentIndex(1);
    emit Page.SetComboBox->activated(1);
    const QChar OldMethod = ActiveInputMethod;
    ActiveInputMethod = u'N';
    int SetAsked = 0;
    int Rounds = 0;
    // No decoder answers here: each number is taken as the collection takes a record, then the
    // operator ends it.
    TScopedSeam Wait(DecoderWait, TDecoderWaitRoutine([&](int) {
                         QApplication::processEvents();
                         TCustomDialogForm* Dialog = OpenCollectionDialogForm();
                         // Rounds counts only the calls made while the dialog is open, because the
                         // null test comes first. The record is taken on the first such call, and
                         // later calls do nothing.
                         if (Dialog == nullptr || ++Rounds > 1)
                             return;
                         // Read while the collection runs, since the services in place at that
                         // time belong to the page and report set 2, chosen above.
                         SetAsked = TestServices().SelectedClubSet();
                         TCriticalDataType Record;
                         Record.Data = 1234563;
                         CollectRecord(Local(), COLLECT_CLUB_SET, SetAsked, 0, 0, Record);
                         // The number has to show on the page while the dialog is still open, not
                         // only after it closes. Row 2 is car 3.
                         EXPECT_EQ(Page.AMBrcStringGrid->Cells(1, 2), QStringLiteral("1234563"));
                         Dialog->OKButton->click();
                     }));
    TTransponderTestServices* const ServicesBefore = TransponderTestServices.Get();
    Page.CollectButton->click();
    ActiveInputMethod = OldMethod;
    EXPECT_EQ(SetAsked, 2);
    EXPECT_EQ(Local().AMBrcNumbers.GetValue(2, 3), 1234563);
    // The same car in set 1 stays at 0, so the number went to the chosen set alone.
    EXPECT_EQ(Local().AMBrcNumbers.GetValue(1, 3), 0);
    EXPECT_TRUE(Page.GetFormHasChanged());
    // The page's own services were only in place for the collection.
    EXPECT_EQ(TransponderTestServices.Get(), ServicesBefore);
}

}  // namespace
