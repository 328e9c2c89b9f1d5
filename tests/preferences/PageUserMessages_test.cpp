// The User messages page: what each message row shows, the parameter lists, the time picker's
// steps, and messages made and removed through the grid.

#include "PreferencesWindowTest.h"

#include "kit/tvCheckBox.h"
#include "kit/tvComboBox.h"
#include "kit/tvDateTime.h"
#include "kit/tvEdit.h"
#include "kit/tvStringGrid.h"
#include "model/InstallationFolders.h"
#include "model/PreferenceFile.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/UserReports.h"
#include "preferences/PageUserMessages.h"
#include "preferences/UserMessageRows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace {

// Fixture for the user message tests, which work in two ways. Some fill LocalPreferences through
// AddMessage, build the page alone with Make and open cells with Editor; others put messages into
// LivePreferences and go through the whole Preferences window, where OK writes the file. The round
// counts and the meeting flag are globals that the texts and lists depend on, so SetUp fixes them
// and TearDown puts them back.
class UserMessagesPageTest : public TPreferencesWindowTest {
protected:
    void SetUp() override
    {
        TPreferencesWindowTest::SetUp();
        LocalPreferences = new TPreferences;
        // The local set starts as a copy of the live one, so a page built without the window still
        // has a full set of preferences to work on.
        LivePreferences->CopyTo(*LocalPreferences);
        FOldHeats = NumberOfHeatRounds;
        FOldFinals = NumberOfFinalRounds;
        FOldLoaded = MeetingDataLoaded;
        // With 15 heat rounds and 6 finals, round numbers 1 to 15 are heats and 16 to 21 are
        // finals; the expected values below rest on this split.
        NumberOfHeatRounds = 15;
        NumberOfFinalRounds = 6;
        MeetingDataLoaded = false;
    }

    void TearDown() override
    {
        // The page goes first, while the preferences it works on still exist. The QPointer turns
        // null if the page has already been destroyed, and deleting null does nothing.
        delete FPage.data();
        NumberOfHeatRounds = FOldHeats;
        NumberOfFinalRounds = FOldFinals;
        MeetingDataLoaded = FOldLoaded;
        TPreferencesWindowTest::TearDown();
    }

    TPreferences& Local() { return *LocalPreferences; }
    TResizeUserMessages& Messages() { return Local().UserMessages; }

    // The message has to be created before its fields are set. Speech and modal are left as
    // creation gives them, which the tests read as "Yes" and "No".
    void AddMessage(int Message, QChar Key, int Value, const QString& Text)
    {
        CreateUserMessage(Messages(), Message);
        Messages().Key.SetValue(Message, Key);
        Messages().Value.SetValue(Message, Value);
        Messages().Text.SetValue(Message, Text);
    }

    // Builds the page through its own page spec, as a form without the Preferences window.
    // Messages are added before this call, so that the grid is filled with them from the start.
    TPreferencesUserMessagesForm& Make()
    {
        const TPrefPageSpec Spec = UserMessagesPage();
        // The maker's result is cast without a check; that holds because the spec comes from
        // UserMessagesPage itself.
        auto* Page = static_cast<TPreferencesUserMessagesForm*>(Spec.Maker(Spec));
        FinishCreateForm(Page, false, false);
        Page->resize(900, 700);
        Page->show();
        QApplication::processEvents();
        // Kept so that TearDown can delete the page, as the tests only receive a reference.
        FPage = Page;
        return *Page;
    }

    // Asks the grid's handler for a cell's editor without a mouse click. The handler hands the
    // widget back through Ctrl1, which stays null when the cell has nothing to edit, such as the
    // parameter of a trigger that takes none.
    QWidget* Editor(TPreferencesUserMessagesForm& Page, int Col, int Row)
    {
        QWidget* Ctrl1 = nullptr;
        QWidget* Ctrl2 = nullptr;
        Page.MessagesStringGrid->OnCellEditor(Page.MessagesStringGrid, Col, Row, Ctrl1, Ctrl2);
        // As the grid's own selection records the cell it opened.
        Page.MessagesStringGrid->CurrentRow = Row;
        Page.MessagesStringGrid->CurrentCol = Col;
        return Ctrl1;
    }

    // The page as the Preferences window shows it, the window active so that clicks move the focus.
    static TPreferencesUserMessagesForm* ShownPage(TPreferencesForm& Form)
    {
        Form.show();
        QApplication::setActiveWindow(&Form);
        // Focus moves only in an active window. If activation times out the result is null, and
        // the caller's ASSERT stops there instead of failing later on a focus check.
        if (!QTest::qWaitForWindowActive(&Form))
            return nullptr;
        return qobject_cast<TPreferencesUserMessagesForm*>(Form.CurrentPreferencesTabForm());
    }

    // The lines of the current set's file that follow ";UserMessages", up to the next entry.
    static QStringList WrittenMessageLines()
    {
        QFile File(PreferenceFileName(uint16_t(CurrentPreferenceNumber)));
        // A file that cannot be opened gives an empty list, so the caller's comparison fails
        // rather than this helper.
        if (!File.open(QIODevice::ReadOnly))
            return {};
        const QStringList Lines = QString::fromLatin1(File.readAll()).split(QStringLiteral("\r\n"));
        QStringList Section;
        qsizetype Line = 0;
        while (Line < Lines.size() && !Lines.at(Line).startsWith(QStringLiteral(";UserMessages")))
            ++Line;
        // The first step moves past the ";UserMessages" line itself. If that line was never found,
        // Line is already at the end and the loop adds nothing.
        for (++Line; Line < Lines.size() && !Lines.at(Line).startsWith(QLatin1Char(';')); ++Line)
            Section << Lines.at(Line);
        return Section;
    }

    static QStringList Items(const QComboBox& Box)
    {
        QStringList Texts;
        for (int Item = 0; Item < Box.count(); ++Item)
            Texts << Box.itemText(Item);
        return Texts;
    }

    uint16_t FOldHeats = 0;
    uint16_t FOldFinals = 0;
    bool FOldLoaded = false;
    // Holds the page by its base type; a QPointer clears itself when the object is destroyed.
    QPointer<TPreferencePageForm> FPage;
};

// One step is a ten-thousandth of a day, 8.64 seconds, so noon, 43200 seconds, is step 5000.
// Picked times go to the nearest step, which means that a time read back can differ from the one
// picked by a few seconds.
TEST(UserMessageTime, PickedTimesAreStoredInTenThousandthsOfADayAndShownBack)
{
    struct {
        QTime Picked;
        int32_t Stored;
    } const Cases[] = {
        {QTime(12, 0, 0), 5000}, {QTime(6, 0, 0), 2500}, {QTime(23, 59, 59), 10000}, {QTime(0, 0, 0), 0},
        // 00:00:43.2 is exactly 5 steps; 00:01:05 is 7.52 steps.
        {QTime(0, 1, 5), 8},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(UserMessageTimeValue(Case.Picked), Case.Stored) << qPrintable(Case.Picked.toString());
    // A full day reads back as midnight, the same time that step 0 stands for. So 23:59:59, once
    // picked and stored, is shown as 0:00:00.
    EXPECT_EQ(UserMessageValueTime(10000), QTime(0, 0, 0));
    // 9999 * 8.64 is 86391.36 seconds, which is 23:59:51 and 360 milliseconds.
    EXPECT_EQ(UserMessageValueTime(9999), QTime(23, 59, 51, 360));
    EXPECT_EQ(UserMessageValueTime(5000), QTime(12, 0, 0));
}

// Covers the trigger letters with no meeting loaded, so races and class changes are both shown as
// plain race numbers. N and M take no parameter: their cell stays empty whatever the value is.
TEST_F(UserMessagesPageTest, EachTriggerShowsItsParameterInTheSecondColumn)
{
    // The finals count on from the 15 heat rounds: value 16 is the first final and shows the bare
    // word, while 18 is 18 - 15 = 3 and shows the number 3. For keystrokes the value is the
    // letter's place in the alphabet, so 3 is Ctrl-C.
    struct {
        QChar Key;
        int Value;
        QString Trigger;
        QString Parameter;
    } const Cases[] = {
        {u'N', 1, QStringLiteral("None"), QString()},
        {u'M', 4, QStringLiteral("After last race of meeting"), QString()},
        {u'R', 2, QStringLiteral("After designated race"), QStringLiteral("Race 2")},
        {u'C', 3, QStringLiteral("After a class change"), QStringLiteral("Race 3")},
        {u'U', 4, QStringLiteral("After completion of a round"), QStringLiteral("Round: 4")},
        {u'U', 16, QStringLiteral("After completion of a round"), Local().DescriptionMeetingFinal},
        {u'U', 18, QStringLiteral("After completion of a round"), Local().DescriptionMeetingFinal + QStringLiteral(": 3")},
        {u'T', 5000, QStringLiteral("At designated time"), QTime(12, 0).toString(LongTimeFormat())},
        {u'T', 10000, QStringLiteral("At designated time"), QTime(0, 0).toString(LongTimeFormat())},
        {u'T', 9999, QStringLiteral("At designated time"), QTime(23, 59, 51).toString(LongTimeFormat())},
        {u'K', 3, QStringLiteral("On designated keystroke"), QStringLiteral("Ctrl-C")},
    };
    for (const auto& Case : Cases) {
        // Message 1 is used again for each case, so the modal flag is set after AddMessage each
        // time. The "Yes" for speech comes from the creation default.
        AddMessage(1, Case.Key, Case.Value, QStringLiteral("Tea"));
        Messages().DisplayModal.SetValue(1, true);
        EXPECT_EQ(UserMessageRowCells(Local(), 1),
                  (QStringList{Case.Trigger, Case.Parameter, QStringLiteral("Tea"), QStringLiteral("Yes"), QStringLiteral("Yes")}))
            << Case.Key.toLatin1() << Case.Value;
    }
}

// With a meeting loaded, the value of an R or C message is a row of the race table. A race is
// named by class and group, a class by its name alone.
TEST_F(UserMessagesPageTest, WithAMeetingRacesAndClassesAreNamedByTheirRows)
{
    MeetingDataLoaded = true;
    // The first two rows share a class on purpose: they are two races, but only one class to
    // choose.
    const QStringList Names{QStringLiteral("Buggy"), QStringLiteral("Buggy"), QStringLiteral("Truck")};
    for (int Row = 1; Row <= 3; ++Row) {
        RaceData->Name.SetValue(Row, Names.at(Row - 1));
        // Groups run A, B, C down the rows, which makes row 2 "Buggy B" and row 3 "Truck C".
        RaceData->Group.SetValue(Row, QChar(u'A' + Row - 1));
    }
    EXPECT_EQ(UserMessageParameterText(Local(), u'R', 2), QStringLiteral("Buggy B"));
    EXPECT_EQ(UserMessageParameterText(Local(), u'C', 3), QStringLiteral("Truck"));

    // Each class once, standing for its first race row, so the stored row shows the chosen class.
    const QList<TUserMessageChoice> Classes = UserMessageParameterChoices(Local(), u'C');
    ASSERT_EQ(Classes.size(), 2);
    EXPECT_EQ(Classes.at(0).Text, QStringLiteral("Buggy"));
    EXPECT_EQ(Classes.at(0).Value, 1);
    EXPECT_EQ(Classes.at(1).Text, QStringLiteral("Truck"));
    // Truck keeps row 3 as its value although it is second in the list, so a list position must
    // not be stored in place of the value.
    EXPECT_EQ(Classes.at(1).Value, 3);
    for (const TUserMessageChoice& Choice : Classes)
        EXPECT_EQ(UserMessageParameterText(Local(), u'C', Choice.Value), Choice.Text);

    // Races are not merged by name: both Buggy rows stay, and the third entry is the third row.
    const QList<TUserMessageChoice> Races = UserMessageParameterChoices(Local(), u'R');
    ASSERT_EQ(Races.size(), 3);
    EXPECT_EQ(Races.at(2).Text, QStringLiteral("Truck C"));
}

// The rows have class names, but with no meeting loaded they only set how many races are offered.
// The names are not shown, and the class list is empty.
TEST_F(UserMessagesPageTest, WithoutAMeetingThreeRaceRowsOfferThreeRacesAndNoClasses)
{
    for (int Row = 1; Row <= 3; ++Row)
        RaceData->Name.SetValue(Row, QStringLiteral("Class %1").arg(Row));
    AddMessage(1, u'R', 1, QString());
    auto& Page = Make();
    auto* Box = qobject_cast<TtvComboBox*>(Editor(Page, 1, 1));
    ASSERT_NE(Box, nullptr);
    EXPECT_EQ(Items(*Box), (QStringList{QStringLiteral("Race 1"), QStringLiteral("Race 2"), QStringLiteral("Race 3")}));
    EXPECT_TRUE(UserMessageParameterChoices(Local(), u'C').isEmpty());
}

// Item i of the list stands for round i + 1, heats first and then the finals.
TEST_F(UserMessagesPageTest, TheRoundListStoresTheRoundNumberOfTheTrigger)
{
    AddMessage(1, u'U', 1, QString());
    auto& Page = Make();
    auto* Box = qobject_cast<TtvComboBox*>(Editor(Page, 1, 1));
    ASSERT_NE(Box, nullptr);
    ASSERT_EQ(Box->count(), 15 + 6);
    EXPECT_EQ(Box->itemText(0), QStringLiteral("Round: 1"));
    EXPECT_EQ(Box->itemText(15), Local().DescriptionMeetingFinal);
    // The list words a later final as " Leg: 2", while the grid cell shows the same kind of round
    // as ": 3"; the two texts are not interchangeable.
    EXPECT_EQ(Box->itemText(16), Local().DescriptionMeetingFinal + QStringLiteral(" Leg: 2"));
    // The third item after the heat rounds.
    Box->setCurrentIndex(15 + 2);
    // Closing the list stores the choice: index 17 becomes round 18. The cell is checked only
    // after CellEditorClosed, the call by which the grid hears that its editor is done.
    Box->Close(Box);
    EXPECT_EQ(Messages().Value.GetValue(1), 18);
    Page.MessagesStringGrid->CellEditorClosed(Box);
    EXPECT_EQ(Page.MessagesStringGrid->Cells(1, 1), Local().DescriptionMeetingFinal + QStringLiteral(": 3"));
}

TEST_F(UserMessagesPageTest, TheKeystrokeListOffersCtrlAToZ)
{
    AddMessage(1, u'K', 3, QString());
    auto& Page = Make();
    auto* Box = qobject_cast<TtvComboBox*>(Editor(Page, 1, 1));
    ASSERT_NE(Box, nullptr);
    // One item for each letter, so the last index is 25 and the stored value 3 selects index 2,
    // Ctrl-C.
    ASSERT_EQ(Box->count(), 26);
    EXPECT_EQ(Box->itemText(25), QStringLiteral("Ctrl-Z"));
    EXPECT_EQ(Box->currentText(), QStringLiteral("Ctrl-C"));
}

// Ctrl-B picked from the key list with the keyboard, then a click on the message text: the list
// goes and only the text's editor stands over its cell.
TEST_F(UserMessagesPageTest, TheKeyListGoesWhenTheOperatorMovesOnToTheText)
{
    AddMessage(1, u'K', 3, QStringLiteral("Wake up"));
    auto& Page = Make();
    // Without an active window the clicks would not move the focus, and leaving the list is what
    // this test is about.
    QApplication::setActiveWindow(&Page);
    TtvStringGrid* Grid = Page.MessagesStringGrid;
    ClickGridCell(Grid, 1, 1);
    auto* Box = Page.findChild<TtvComboBox*>(QStringLiteral("MessageComboBox"));
    ASSERT_NE(Box, nullptr);
    ASSERT_TRUE(Box->isVisible());
    EXPECT_EQ(Box->currentText(), QStringLiteral("Ctrl-C"));
    // The Up key selects the item before the current one, which changes the choice without opening
    // the drop-down.
    QTest::keyClick(Box, Qt::Key_Up);
    EXPECT_EQ(Box->currentText(), QStringLiteral("Ctrl-B"));
    // The list, wider than its cell, reaches into the text's cell.
    const QRect TextCell(Grid->mapTo(&Page, Grid->CellRect(2, 1).topLeft()), Grid->CellRect(2, 1).size());
    // This overlap is the condition that gives the test its point: a list that stayed open would
    // cover part of the text's editor.
    EXPECT_TRUE(QRect(Box->mapTo(&Page, QPoint()), Box->size()).intersects(TextCell));
    ClickGridCell(Grid, 2, 1);
    // Lets events still waiting in the queue run before the state is checked.
    QApplication::processEvents();
    EXPECT_FALSE(Box->isVisible());
    // Moving on must store the key as well as hide the list: Ctrl-B is 2.
    EXPECT_EQ(Messages().Value.GetValue(1), 2);
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("Ctrl-B"));
    auto* Text = Page.findChild<TtvEdit*>(QStringLiteral("MessageEdit"));
    ASSERT_NE(Text, nullptr);
    EXPECT_TRUE(Text->isVisible());
    EXPECT_EQ(Text->text(), QStringLiteral("Wake up"));
}

TEST_F(UserMessagesPageTest, TheGridHasItsHeadingsWidthsAndOneEmptyRowMore)
{
    AddMessage(1, u'K', 3, QStringLiteral("Wake up"));
    AddMessage(2, u'M', 1, QStringLiteral("Thanks"));
    auto& Page = Make();
    TtvStringGrid& Grid = *Page.MessagesStringGrid;
    // The heading row, two messages and the empty row in which a new message can be started.
    EXPECT_EQ(Grid.RowCount(), 1 + 3);
    EXPECT_EQ(Grid.Rows(0), (QStringList{QStringLiteral("Message will be triggered by event-"), QString(),
                                         QStringLiteral("Message text"), QStringLiteral("Call?"), QStringLiteral("Modal?")}));
    const int Widths[] = {190, 100, 130, 70, 70};
    for (int Col = 0; Col < 5; ++Col)
        EXPECT_EQ(Grid.ColWidths(Col), Widths[Col]);
    EXPECT_EQ(Grid.Cells(1, 1), QStringLiteral("Ctrl-C"));
    EXPECT_EQ(Grid.Cells(2, 2), QStringLiteral("Thanks"));
    EXPECT_TRUE(Grid.Cells(0, 3).isEmpty());
}

TEST_F(UserMessagesPageTest, ACellOfTheEmptyLastRowMakesANewMessage)
{
    AddMessage(1, u'K', 3, QStringLiteral("Wake up"));
    auto& Page = Make();
    // With one message, row 2 is the empty row. Asking for an editor there is enough to create
    // message 2, before anything is typed.
    QWidget* Edit = Editor(Page, 2, 2);
    EXPECT_NE(Edit, nullptr);
    EXPECT_EQ(Messages().MessageCount(), 2);
    // The new message starts without a trigger: key N with value 1.
    EXPECT_EQ(Messages().Key.GetValue(2), QChar(u'N'));
    EXPECT_EQ(Messages().Value.GetValue(2), 1);
    // The row is redrawn by hand here, since the editor was opened without the grid's own click
    // handling.
    Page.MessagesStringGrid->OnDrawLine(2);
    EXPECT_EQ(Page.MessagesStringGrid->Cells(0, 2), QStringLiteral("None"));
    EXPECT_EQ(Page.MessagesStringGrid->Cells(3, 2), QStringLiteral("Yes"));
    EXPECT_EQ(Page.MessagesStringGrid->Cells(4, 2), QStringLiteral("No"));
}

// The parameter cell has to be emptied along with the change of trigger, or the row would go on
// showing "Ctrl-C" beside a trigger that has no key.
TEST_F(UserMessagesPageTest, ARowChangedToATriggerWithoutParameterLosesTheOldText)
{
    AddMessage(1, u'K', 3, QString());
    auto& Page = Make();
    EXPECT_EQ(Page.MessagesStringGrid->Cells(1, 1), QStringLiteral("Ctrl-C"));
    auto* Box = qobject_cast<TtvComboBox*>(Editor(Page, 0, 1));
    ASSERT_NE(Box, nullptr);
    // One item for each trigger letter: N, M, R, C, U, T and K.
    EXPECT_EQ(Box->count(), 7);
    EXPECT_EQ(Box->currentText(), QStringLiteral("On designated keystroke"));
    Box->setCurrentIndex(2);  // After last race of meeting
    Box->Close(Box);
    EXPECT_EQ(Messages().Key.GetValue(1), QChar(u'M'));
    Page.MessagesStringGrid->CellEditorClosed(Box);
    EXPECT_EQ(Page.MessagesStringGrid->Cells(0, 1), QStringLiteral("After last race of meeting"));
    EXPECT_TRUE(Page.MessagesStringGrid->Cells(1, 1).isEmpty());
    // No editor is offered for the parameter, as this trigger has none to set.
    EXPECT_EQ(Editor(Page, 1, 1), nullptr);
}

TEST_F(UserMessagesPageTest, LeavingTheTimePickerStoresTheTimeAndMarksThePage)
{
    AddMessage(1, u'T', 2500, QString());
    auto& Page = Make();
    // The grid's own position is moved to the time cell first, so that it agrees with the cell
    // Editor opens.
    Page.MessagesStringGrid->SetCol(1);
    Page.MessagesStringGrid->SetRow(1);
    EXPECT_EQ(Editor(Page, 1, 1), Page.DateTimePicker1);
    EXPECT_EQ(Page.DateTimePicker1->time(), QTime(6, 0));
    // Loading 2500 into the picker as 6:00 must not count as an edit by the operator.
    EXPECT_FALSE(Page.GetFormHasChanged());
    Page.DateTimePicker1->setTime(QTime(12, 0, 0));
    // The exit handler is called directly, so the result does not depend on the test window
    // holding the focus. It stores 12:00 as step 5000, hides the picker, marks the page and
    // rewrites the cell.
    Page.DateTimePicker1Exit();
    EXPECT_EQ(Messages().Value.GetValue(1), 5000);
    EXPECT_TRUE(Page.DateTimePicker1->isHidden());
    EXPECT_TRUE(Page.GetFormHasChanged());
    EXPECT_EQ(Page.MessagesStringGrid->Cells(1, 1), QTime(12, 0).toString(LongTimeFormat()));
}

// Both boxes show what a new message starts with: speech on and modal off.
TEST_F(UserMessagesPageTest, TheCheckBoxesEditSpeechAndModal)
{
    AddMessage(1, u'N', 1, QString());
    auto& Page = Make();
    auto* Check = qobject_cast<TtvCheckBox*>(Editor(Page, 3, 1));
    ASSERT_NE(Check, nullptr);
    EXPECT_EQ(Check->text(), QStringLiteral("\"Call\"?"));
    EXPECT_TRUE(Check->isChecked());
    Check = qobject_cast<TtvCheckBox*>(Editor(Page, 4, 1));
    ASSERT_NE(Check, nullptr);
    EXPECT_EQ(Check->text(), QStringLiteral("Modally?"));
    EXPECT_FALSE(Check->isChecked());
}

// The third message differs from the second in key, value, text and speech, so a field left behind
// by the move would show.
TEST_F(UserMessagesPageTest, DeletingTheSecondOfThreeMovesTheThirdUp)
{
    AddMessage(1, u'K', 1, QStringLiteral("One"));
    AddMessage(2, u'K', 2, QStringLiteral("Two"));
    AddMessage(3, u'T', 5000, QStringLiteral("Three"));
    // Speech is on by default; turning it off here makes the flag one that can only have come from
    // the third message.
    Messages().UseSpeech.SetValue(3, false);
    auto& Page = Make();
    Page.MessagesStringGrid->SetCol(2);
    Page.MessagesStringGrid->SetRow(2);
    Page.MessagesStringGrid->DeleteCurrentLine();
    EXPECT_EQ(Messages().MessageCount(), 2);
    EXPECT_EQ(Messages().Text.GetValue(2), QStringLiteral("Three"));
    EXPECT_EQ(Messages().Key.GetValue(2), QChar(u'T'));
    EXPECT_EQ(Messages().Value.GetValue(2), 5000);
    EXPECT_FALSE(Messages().UseSpeech.GetValue(2));
    // One row fewer than before: the heading, the two messages left and the empty row.
    EXPECT_EQ(Page.MessagesStringGrid->RowCount(), 1 + 3);
    EXPECT_EQ(Page.MessagesStringGrid->Cells(2, 2), QStringLiteral("Three"));
    EXPECT_TRUE(Page.GetFormHasChanged());
}

// "Modal?" ticked with Space and left by a click elsewhere, in the grid or outside it: the box goes,
// the cell says "Yes" at once, OK writes TRUE and the next opening shows "Yes" again.
TEST_F(UserMessagesPageTest, ModalTickedWithSpaceReadsYesOnceLeftAndIsWritten)
{
    const TScopedSeam<const TPrefPageTable*> ProgramPages(PreferencePageTable, &BuiltPreferencePages());
    TResizeUserMessages& Live = LivePreferences->UserMessages;
    CreateUserMessage(Live, 1);
    Live.Key.SetValue(1, u'K');
    Live.Value.SetValue(1, 3);
    Live.Text.SetValue(1, QStringLiteral("Wake up"));
    // One pass for each way of leaving the box: a click on another cell of the grid and a click on
    // a control outside it.
    for (const bool InTheGrid : {true, false}) {
        SCOPED_TRACE(InTheGrid ? "another cell" : "outside the grid");
        // The first pass ends with OK, which leaves the flag true; the second has to start from
        // "No" again.
        Live.DisplayModal.SetValue(1, false);
        ASSERT_TRUE(RunWindow(QStringLiteral("User messages"), [&](TPreferencesForm& Form) {
            TPreferencesUserMessagesForm* Page = ShownPage(Form);
            ASSERT_NE(Page, nullptr);
            TtvStringGrid* Grid = Page->MessagesStringGrid;
            EXPECT_EQ(Grid->Cells(4, 1), QStringLiteral("No"));
            ClickGridCell(Grid, 4, 1);
            auto* Box = Page->HolderPanel()->findChild<TtvCheckBox*>(QStringLiteral("MessageCheckBox"));
            ASSERT_NE(Box, nullptr);
            ASSERT_TRUE(Box->isVisible());
            // The box must hold the focus, because it is the loss of focus that ends the edit.
            ASSERT_TRUE(Box->hasFocus());
            QTest::keyClick(Box, Qt::Key_Space);
            EXPECT_TRUE(Box->isChecked());
            if (InTheGrid)
                ClickGridCell(Grid, 2, 1);
            else
                QTest::mouseClick(Form.DescriptionEdit, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_FALSE(Box->isVisible());
            EXPECT_EQ(Grid->Cells(4, 1), QStringLiteral("Yes"));
            // The window works on LocalPreferences until OK, so the tick is looked for there while
            // the window is still open.
            EXPECT_TRUE(LocalPreferences->UserMessages.DisplayModal.GetValue(1));
            Form.OkButton->click();
        }));
        // A separate object loaded from disk shows that the flag reached the file, not just the
        // preferences in memory.
        TPreferences Written;
        Written.LoadFromDisk(uint16_t(CurrentPreferenceNumber), false);
        EXPECT_TRUE(Written.UserMessages.DisplayModal.GetValue(1));
        // The second opening starts from the preferences as OK left them and does no editing.
        ASSERT_TRUE(RunWindow(QStringLiteral("User messages"), [&](TPreferencesForm& Form) {
            auto* Page = qobject_cast<TPreferencesUserMessagesForm*>(Form.CurrentPreferencesTabForm());
            ASSERT_NE(Page, nullptr);
            EXPECT_EQ(Page->MessagesStringGrid->Cells(4, 1), QStringLiteral("Yes"));
        }));
    }
}

// A text typed on the empty row, left on the trigger "None", is written and shown again; so are the
// rows made by moving on past the last row, as the arrow keys move the grid's row.
TEST_F(UserMessagesPageTest, AMessageLeftWithoutATriggerIsWrittenAndShownAgain)
{
    const TScopedSeam<const TPrefPageTable*> ProgramPages(PreferencePageTable, &BuiltPreferencePages());
    // With no messages left, row 1 is the empty row, and the click on it below creates the first
    // message.
    LivePreferences->UserMessages.Clear();
    ASSERT_TRUE(RunWindow(QStringLiteral("User messages"), [&](TPreferencesForm& Form) {
        TPreferencesUserMessagesForm* Page = ShownPage(Form);
        ASSERT_NE(Page, nullptr);
        TtvStringGrid* Grid = Page->MessagesStringGrid;
        ASSERT_EQ(Grid->RowCount(), 1 + 1);
        ClickGridCell(Grid, 2, 1);
        auto* Text = Page->HolderPanel()->findChild<TtvEdit*>(QStringLiteral("MessageEdit"));
        ASSERT_NE(Text, nullptr);
        ASSERT_TRUE(Text->isVisible());
        QTest::keyClicks(Text, QStringLiteral("Hello Test"));
        // Moving to another cell ends the text edit. The row then shows the typed text with the
        // defaults of a new message around it.
        ClickGridCell(Grid, 3, 1);
        EXPECT_EQ(Grid->Rows(1), (QStringList{QStringLiteral("None"), QString(), QStringLiteral("Hello Test"),
                                              QStringLiteral("Yes"), QStringLiteral("No")}));
        // Each step lands on the row that is empty at that moment and makes a message of it: row
        // 2, then row 3. That gives three messages, and 1 + 4 rows with the heading and a fresh
        // empty row.
        Grid->SetRow(2);
        Grid->SetRow(3);
        EXPECT_EQ(Grid->RowCount(), 1 + 4);
        EXPECT_EQ(LocalPreferences->UserMessages.MessageCount(), 3);
        Form.OkButton->click();
    }));
    // The section starts with the keys, one line for each message in order. N is written out like
    // the other keys, so messages without a trigger still count when the file is read.
    EXPECT_EQ(WrittenMessageLines().mid(0, 5),
              (QStringList{QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("##_##"),
                           QStringLiteral("##_##")}));
    EXPECT_TRUE(WrittenMessageLines().contains(QStringLiteral("Hello Test")));
    TPreferences Written;
    Written.LoadFromDisk(uint16_t(CurrentPreferenceNumber), false);
    // All three come back, including the two that have no text.
    EXPECT_EQ(Written.UserMessages.MessageCount(), 3);
    EXPECT_EQ(Written.UserMessages.Key.GetValue(1), QChar(u'N'));
    EXPECT_EQ(Written.UserMessages.Text.GetValue(1), QStringLiteral("Hello Test"));
    ASSERT_TRUE(RunWindow(QStringLiteral("User messages"), [&](TPreferencesForm& Form) {
        auto* Page = qobject_cast<TPreferencesUserMessagesForm*>(Form.CurrentPreferencesTabForm());
        ASSERT_NE(Page, nullptr);
        TtvStringGrid* Grid = Page->MessagesStringGrid;
        EXPECT_EQ(Grid->RowCount(), 1 + 4);
        EXPECT_EQ(Grid->Cells(0, 1), QStringLiteral("None"));
        EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("Hello Test"));
        EXPECT_EQ(Grid->Cells(0, 3), QStringLiteral("None"));
    }));
}

// A message text typed and OK clicked at once, the text's edit still holding the focus: what the
// cell shows is what is written.
TEST_F(UserMessagesPageTest, ATextTypedIsWrittenByOKBeforeItsCellIsLeft)
{
    // Nothing ends the edit before OK is pressed, so the window itself has to take over the text
    // that is still in the editor.
    const TScopedSeam<const TPrefPageTable*> ProgramPages(PreferencePageTable, &BuiltPreferencePages());
    LivePreferences->UserMessages.Clear();
    ASSERT_TRUE(RunWindow(QStringLiteral("User messages"), [&](TPreferencesForm& Form) {
        TPreferencesUserMessagesForm* Page = ShownPage(Form);
        ASSERT_NE(Page, nullptr);
        ClickGridCell(Page->MessagesStringGrid, 2, 1);
        auto* Text = Page->HolderPanel()->findChild<TtvEdit*>(QStringLiteral("MessageEdit"));
        ASSERT_NE(Text, nullptr);
        ASSERT_TRUE(Text->hasFocus());
        QTest::keyClicks(Text, QStringLiteral("Fuel Stop"));
        QTest::mouseClick(Form.OkButton, Qt::LeftButton);
    }));
    TPreferences Written;
    Written.LoadFromDisk(uint16_t(CurrentPreferenceNumber), false);
    // One message, created by opening the text cell of the empty row.
    EXPECT_EQ(Written.UserMessages.MessageCount(), 1);
    EXPECT_EQ(Written.UserMessages.Text.GetValue(1), QStringLiteral("Fuel Stop"));
}

// Saves a picture of the filled page for looking at. It runs only when the environment variable
// names a folder and is skipped otherwise.
TEST_F(UserMessagesPageTest, PictureOfThePageWithMessagesInTheWindow)
{
    const QString GrabFolder = qEnvironmentVariable("TARVEX_GRAB_PREFERENCE_PAGES");
    if (GrabFolder.isEmpty())
        GTEST_SKIP() << "TARVEX_GRAB_PREFERENCE_PAGES not set";
    // Makes the folder along with any missing parents; save does not create folders.
    QDir().mkpath(GrabFolder);
    const TScopedSeam<const TPrefPageTable*> ProgramPages(PreferencePageTable, &BuiltPreferencePages());
    TResizeUserMessages& Live = LivePreferences->UserMessages;
    const struct {
        QChar Key;
        int Value;
        const char* Text;
    } Rows[] = {{u'T', 5000, "Lunch break"}, {u'K', 3, "Marshals to the track"}, {u'U', 16, "Finals next"}, {u'M', 1, "Thanks"}};
    // Messages count from 1 and the array from 0, hence Row - 1. The values follow the rules
    // above: 5000 is noon, 3 is Ctrl-C and 16 is the first final after 15 heats.
    for (int Row = 1; Row <= 4; ++Row) {
        CreateUserMessage(Live, Row);
        Live.Key.SetValue(Row, Rows[Row - 1].Key);
        Live.Value.SetValue(Row, Rows[Row - 1].Value);
        Live.Text.SetValue(Row, QString::fromLatin1(Rows[Row - 1].Text));
    }
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        Form.show();
        Form.resize(1250, 800);
        // The window is opened without a page name, so the page is chosen here by its number.
        Form.ShowPageById(50);
        QApplication::processEvents();
        // save returns false when the picture cannot be written, which fails the test.
        EXPECT_TRUE(Form.grab().save(GrabFolder + QStringLiteral("/usermessages.png")));
    }));
}

}  // namespace
