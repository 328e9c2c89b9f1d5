/*
 * Drives the driver database dialogs through their real widgets: the verify report with its
 * repairs, the commands that ask for an ID value, and the choice of fields and items. The commands
 * block in a modal wait, so a test first queues its answer on a zero timer and then makes the
 * call; the timer fires inside the wait, finds the visible form and clicks a button. The verify
 * dialog is created without a wait, so its buttons are clicked directly. Plain messages and
 * questions go to TScriptedDialogs, which must exist before they come up.
 */
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvAutoArrays.h"
#include "kit/tvModalResult.h"
#include "setup/DriverDatabaseDialogs.h"
#include "setup/DriverDatabaseTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

class DriverDatabaseDialogsTest : public TDriverDatabaseTest {
protected:
    void SetUp() override
    {
        TDriverDatabaseTest::SetUp();
        // Cleared after the base set-up, so a test can tell whether a command changed the
        // database.
        DatabaseChanged = false;
    }

    // Answers the next value dialog: Choice (when it has a choice list) and Value, then OK or
    // Cancel. The captions it saw are kept.
    void AnswerValueDialog(const QString& Value, bool Ok, int Choice = -1)
    {
        // The timer must be queued before the command is called, or nothing would end the modal
        // wait. The arguments are captured by value because the call has returned by the time the
        // timer fires. One call answers one dialog.
        QTimer::singleShot(0, [this, Value, Ok, Choice] {
            for (QWidget* Window : QApplication::topLevelWidgets()) {
                auto* Dialog = qobject_cast<TCustomDialogForm*>(Window);
                // Other top level windows and hidden forms are passed over.
                if (Dialog == nullptr || !Dialog->isVisible())
                    continue;
                SeenCaptions << Dialog->windowTitle();
                // The choice list is optional. Its position is noted before it is changed, so
                // SeenChoice holds what the dialog opened with, and a Choice of -1 leaves it
                // alone.
                if (auto* Box = Dialog->findChild<QComboBox*>(QStringLiteral("ValueChoice"))) {
                    SeenChoice = Box->currentIndex();
                    if (Choice >= 0)
                        Box->setCurrentIndex(Choice);
                }
                // The text goes in before the click, since the click ends the wait and the command
                // then reads the value.
                Dialog->findChild<QLineEdit*>(QStringLiteral("ValueEdit"))->setText(Value);
                (Ok ? Dialog->OKButton : Dialog->CancelButton)->click();
            }
        });
    }

    QStringList SeenCaptions;
    int SeenChoice = -1;
};

TEST_F(DriverDatabaseDialogsTest, VerifyDialogListsTheReportAndAddsItAgainAfterARepair)
{
    // Ann gets class 1, Bob classes 2 and 3. Classes 1 and 2 count as duplicates although one name
    // has other case and outer blanks.
    MakeDrivers({QStringLiteral("Ann"), QStringLiteral("Bob")}, {{1}, {2, 3}});
    Classes().Name.SetValue(1, QStringLiteral("Stock"));
    Classes().Name.SetValue(2, QStringLiteral(" stock "));
    Classes().Name.SetValue(3, QStringLiteral("Truck"));
    std::unique_ptr<TCustomDialogForm> Dialog(CreateVerifyDatabaseDialog());
    EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Database Verify"));
    auto* List = Dialog->findChild<QListWidget*>(QStringLiteral("VerifyList"));
    ASSERT_NE(List, nullptr);
    // The length of the first report is kept, because a repair appends a new report below the old
    // one.
    const int FirstReport = List->count();
    EXPECT_EQ(List->item(1)->text(), QStringLiteral("Duplicate class names: Classes #1 and 2 - Stock"));
    EXPECT_EQ(List->item(FirstReport - 1)->text(), QStringLiteral("Database verified."));
    for (int n = 1; n <= 3; ++n)
        EXPECT_NE(Dialog->findChild<QPushButton*>(QStringLiteral("RepairButton%1").arg(n)), nullptr) << n;

    TScriptedDialogs Dialogs;
    // A refused repair must leave both the list and the database as they were.
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("duplicate \"class\" records"));
    Dialog->findChild<QPushButton*>(QStringLiteral("RepairButton1"))->click();
    EXPECT_EQ(List->count(), FirstReport);
    EXPECT_FALSE(DatabaseChanged);

    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("duplicate \"class\" records"));
    Dialog->findChild<QPushButton*>(QStringLiteral("RepairButton1"))->click();
    EXPECT_TRUE(DatabaseChanged);
    // Read as driver:class. Class 2 is merged into class 1 and class 3 moves down to 2, so Bob's
    // records 2 and 3 become 1 and 2.
    EXPECT_EQ(SubRecordText(), QStringLiteral("1:1 2:1 2:2"));
    ASSERT_GT(List->count(), FirstReport);
    EXPECT_EQ(List->item(List->count() - 1)->text(), QStringLiteral("Database verified."));
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('\n')).toStdString();
}

TEST_F(DriverDatabaseDialogsTest, ZeroID1AsksForTheID2ValueAndMatchesItAsTyped)
{
    MakeDrivers({QStringLiteral("Ann"), QStringLiteral("Bob")});
    Drivers().ID1.SetValue(1, 5);
    Drivers().ID2.SetValue(1, QChar(u'A'));
    Drivers().ID1.SetValue(2, 6);
    Drivers().ID2.SetValue(2, QChar(u'B'));
    TScriptedDialogs Dialogs;
    // The small "a" matches no driver, so Ann's ID1 stays 5; the capital "A" then zeroes hers and
    // leaves Bob's 6.
    AnswerValueDialog(QStringLiteral("a"), true);
    ZeroID1Command();
    EXPECT_EQ(Drivers().ID1.GetValue(1), 5);
    AnswerValueDialog(QStringLiteral("A"), true);
    ZeroID1Command();
    EXPECT_EQ(Drivers().ID1.GetValue(1), 0);
    EXPECT_EQ(Drivers().ID1.GetValue(2), 6);
    EXPECT_EQ(SeenCaptions.value(0), QStringLiteral("Zero Drivers' ") + LivePreferences->DescriptionID1 + QStringLiteral(" values"));
}

TEST_F(DriverDatabaseDialogsTest, SetID2CancelledChangesNothing)
{
    MakeDrivers({QStringLiteral("Ann")});
    Drivers().ID2.SetValue(1, QChar(u'A'));
    TScriptedDialogs Dialogs;
    AnswerValueDialog(QStringLiteral("B"), false);
    SetID2Command();
    EXPECT_EQ(Drivers().ID2.GetValue(1), QChar(u'A'));
    EXPECT_FALSE(DatabaseChanged);
    // The caption proves that the dialog did open, so the unchanged value is due to Cancel and not
    // to an early return.
    EXPECT_EQ(SeenCaptions.value(0), QStringLiteral("Set ") + LivePreferences->DescriptionID2 + QStringLiteral(" values"));
}

TEST_F(DriverDatabaseDialogsTest, DeleteByIDStartsOnID2AndRefusesANonNumericID1)
{
    MakeDrivers({QStringLiteral("Ann"), QStringLiteral("Bob")});
    Drivers().ID1.SetValue(1, 7);
    TScriptedDialogs Dialogs;
    // Position 0 picks ID1, while the dialog opens on position 1. The text "x" is no number, so
    // the command gives its message and deletes nobody.
    AnswerValueDialog(QStringLiteral("x"), true, 0);
    DeleteByIDCommand();
    EXPECT_EQ(SeenChoice, 1);
    EXPECT_EQ(DbDriverCount, 2);
    EXPECT_TRUE(Dialogs.Texts().contains(QStringLiteral("Cannot search for ID1 or ID3 for non-numeric values")))
        << Dialogs.Texts().join(QLatin1Char('\n')).toStdString();
    AnswerValueDialog(QStringLiteral("7"), true, 0);
    DeleteByIDCommand();
    // Ann has ID1 7 and is deleted, which leaves Bob.
    EXPECT_EQ(NameOrder(), QStringLiteral("Bob"));
}

// Runs Act on the visible dialog as soon as the modal wait starts.
void OnDialog(std::function<void(TCustomDialogForm*)> Act)
{
    // Act is copied into the timer, since the parameter is gone once this function has returned.
    // Like the value answer, it must be queued before the call that waits.
    QTimer::singleShot(0, [Act] {
        for (QWidget* Window : QApplication::topLevelWidgets())
            if (auto* Dialog = qobject_cast<TCustomDialogForm*>(Window); Dialog && Dialog->isVisible())
                Act(Dialog);
    });
}

TEST_F(DriverDatabaseDialogsTest, SelectDatabaseFieldsGivesTheChosenItemsOrMinusOne)
{
    MakeDrivers({QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")});
    // Fields goes both ways: what is set before the call is preselected, and the user's choice
    // comes back in it.
    TResizeBoolean Fields(false);
    Fields.SetValue(1, true);
    TResizeInteger Result(0);
    uint16_t Sheets = 2;
    TDatabaseFieldsRequest Request;
    Request.Database = DriverDatabase;
    Request.Fields = &Fields;
    Request.Result = &Result;
    Request.Number = &Sheets;
    Request.NumberCaption = QStringLiteral("Sheets");

    OnDialog([](TCustomDialogForm* Dialog) { Dialog->CancelButton->click(); });
    EXPECT_EQ(SelectDatabaseFields(Request), -1);
    OnDialog([](TCustomDialogForm* Dialog) { Dialog->OKButton->click(); });
    // OK with no item selected gives the same -1 as Cancel.
    EXPECT_EQ(SelectDatabaseFields(Request), -1);

    // The checks in here run during the wait, while the widgets still exist. List rows count from
    // 0 and the results from 1, so rows 1 and 2 become items 2 and 3, and field row 4 becomes
    // field 5.
    OnDialog([](TCustomDialogForm* Dialog) {
        auto* Items = Dialog->findChild<QListWidget*>(QStringLiteral("ItemsList"));
        EXPECT_EQ(Items->count(), 3);
        EXPECT_TRUE(Dialog->findChild<QListWidget*>(QStringLiteral("FieldsList"))->item(0)->isSelected());
        Items->item(1)->setSelected(true);
        Items->item(2)->setSelected(true);
        Dialog->findChild<QListWidget*>(QStringLiteral("FieldsList"))->item(4)->setSelected(true);
        Dialog->findChild<QLineEdit*>(QStringLiteral("NumberEdit"))->setText(QStringLiteral("5"));
        Dialog->OKButton->click();
    });
    // The return value is no count: a part of the items gives 2, and the selection of all three
    // further down gives 1.
    EXPECT_EQ(SelectDatabaseFields(Request), 2);
    EXPECT_EQ(Result.GetValue(2), 3);
    EXPECT_TRUE(Fields.GetValue(1));
    EXPECT_TRUE(Fields.GetValue(5));
    EXPECT_FALSE(Fields.GetValue(2));
    EXPECT_EQ(Sheets, 5);

    OnDialog([](TCustomDialogForm* Dialog) {
        Dialog->findChild<QPushButton*>(QStringLiteral("SelectAllButton"))->click();
        Dialog->OKButton->click();
    });
    EXPECT_EQ(SelectDatabaseFields(Request), 1);
    EXPECT_EQ(Result.GetValue(3), 3);
}

TEST_F(DriverDatabaseDialogsTest, ClassItemsNameEachClassOnce)
{
    Classes().Name.SetValue(1, QStringLiteral("Stock"));
    Classes().Name.SetValue(2, QStringLiteral("Truck"));
    Classes().Name.SetValue(3, QStringLiteral("Stock"));
    TDatabaseFieldsRequest Request;
    Request.Database = DriverDatabase;
    Request.Drivers = false;
    // The second "Stock" is dropped and the order of first appearance is kept.
    EXPECT_EQ(DatabaseFieldsItems(Request), (QStringList{QStringLiteral("Stock"), QStringLiteral("Truck")}));
    RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
    // With FromEntries the names come from the race data, so the database classes no longer show.
    Request.FromEntries = true;
    EXPECT_EQ(DatabaseFieldsItems(Request), QStringList{QStringLiteral("Buggy")});
}

} // namespace
