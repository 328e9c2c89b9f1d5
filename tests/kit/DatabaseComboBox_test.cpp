/*
 * Drives the look-up combo box with real key and mouse events on a visible form and watches the
 * list, the shown text and the bound variable. Typing searches the tables and fills the list, but
 * the variable keeps its value until an item is chosen by mouse or Enter. Escape and leaving the
 * box end the look-up without storing. The fixture fills four drivers and hands them to the box,
 * and each test then binds a variable with Setup before it types.
 */
#include "ControlTest.h"

#include "kit/tvDatabaseComboBox.h"
#include "model/DatabaseTables.h"
#include "model/EntriesTables.h"
#include "model/RaceClassTable.h"

#include <QListView>
#include <QSignalSpy>

namespace {

class DatabaseComboBoxTest : public TControlTest {
protected:
    void SetUp() override
    {
        TControlTest::SetUp();
        // The texts are picked so that a search finds some records and misses others: "an" is in
        // the first, second and fourth name whatever the case, and the digits "12" are in 12, 112
        // and 120 but not in 21. Both searches thus give records 1, 2 and 4.
        const QStringList Names = {QStringLiteral("Ann Smith"), QStringLiteral("Joanne Bloggs"),
                                   QStringLiteral("Carl Jones"), QStringLiteral("Bob ANNIS")};
        const int Numbers[] = {12, 112, 21, 120};
        for (int i = 0; i < Names.size(); ++i) {
            // Records count from 1, so the name at index 0 becomes record 1.
            Database.DriverData.Name.SetValue(i + 1, Names[i]);
            Database.DriverData.ID1.SetValue(i + 1, Numbers[i]);
        }
        Box = new TtvDatabaseComboBox(Form);
        Box->setGeometry(10, 10, 200, 24);
        Box->SetDriverData(&Database);
        Below = new QLineEdit(Form);
        Below->setGeometry(10, 60, 200, 24);
        // Typing needs the focus, and a control gets it only in an active window, so the form is
        // shown before any test body runs.
        ShowForm();
    }

    QStringList Items() const
    {
        QStringList Texts;
        for (int i = 0; i < Box->count(); ++i)
            Texts << Box->itemText(i);
        return Texts;
    }

    QList<int> RecordNumbers() const
    {
        QList<int> Numbers;
        for (int i = 0; i < Box->count(); ++i)
            Numbers << Box->RecordNumber(i);
        return Numbers;
    }

    // TearDown deletes the form, and the box with it as its child, before the fields of the
    // fixture go, so the database is still there when the box is freed.
    TResizeDatabase Database;
    TtvDatabaseComboBox* Box = nullptr;
    QLineEdit* Below = nullptr;
    // The bound values outlive the box, which may store into them when it is freed.
    QString Driver;
    int32_t Number = 0;
};

TEST_F(DatabaseComboBoxTest, TypingListsEveryNameThatHoldsTheText)
{
    Box->Setup(Driver, TV_COMBOBOX_STRING);
    Type(Box, QStringLiteral("an"));
    EXPECT_EQ(Items(), (QStringList{QStringLiteral("Ann Smith"), QStringLiteral("Joanne Bloggs"),
                                    QStringLiteral("Bob ANNIS")}));
    // The box still has the focus, so this letter is added to the "an" already there and the
    // search runs on "ann".
    Type(Box, QStringLiteral("n"));
    EXPECT_EQ(Box->currentText(), QStringLiteral("ann"));
    EXPECT_EQ(Items(), (QStringList{QStringLiteral("Ann Smith"), QStringLiteral("Joanne Bloggs"),
                                    QStringLiteral("Bob ANNIS")}));
    EXPECT_EQ(RecordNumbers(), (QList<int>{1, 2, 4}));
    EXPECT_TRUE(Box->IsLookingUp());
    // The open list lies over the controls below and shows about four items.
    EXPECT_EQ(Box->LookupList()->geometry().top(), Box->geometry().bottom() + 1);
    // The box counts as one of the four rows. With both heights at 24 the list would be 4 * 24 + 1
    // - 24 = 73 high.
    EXPECT_EQ(Box->LookupList()->height(), 4 * Box->OriginalHeight() + 1 - Box->height());
    EXPECT_EQ(Driver, QString());  // nothing is stored while looking up
    EXPECT_EQ(Box->lineEdit()->cursorPosition(), 3);

    // Removing the text lists nothing.
    QTest::keyClick(Box, Qt::Key_Backspace);
    // Every name contains the empty text, so a plain search would list all four drivers here; the
    // box has to treat it as no search.
    QTest::keyClick(Box, Qt::Key_Backspace);
    QTest::keyClick(Box, Qt::Key_Backspace);
    EXPECT_TRUE(Items().isEmpty());
}

TEST_F(DatabaseComboBoxTest, NumbersAreFoundByTheirDigits)
{
    Box->SetDataType(LOOKUP_DRIVER_NUMBER);
    Box->Setup(Number, TV_COMBOBOX_INTEGER_AS_TEXT);
    // Clears whatever Setup shows for the stored 0, so that the typed digits are the whole search
    // text.
    Box->setEditText(QString());
    Type(Box, QStringLiteral("12"));
    EXPECT_EQ(Items(), (QStringList{QStringLiteral("12"), QStringLiteral("112"), QStringLiteral("120")}));
    EXPECT_EQ(RecordNumbers(), (QList<int>{1, 2, 4}));
}

TEST_F(DatabaseComboBoxTest, EscapeShowsTheStoredNameAgain)
{
    Driver = QStringLiteral("Carl Jones");
    Box->Setup(Driver, TV_COMBOBOX_STRING);
    EXPECT_EQ(Box->currentText(), QStringLiteral("Carl Jones"));
    Focus(Box);
    // With the old name selected the first key replaces it; otherwise the search text would be the
    // name and the new letters together.
    Box->lineEdit()->selectAll();
    QTest::keyClicks(Box, QStringLiteral("ann"));
    ASSERT_TRUE(Box->IsLookingUp());
    QTest::keyClick(Box, Qt::Key_Escape);
    EXPECT_EQ(Box->currentText(), QStringLiteral("Carl Jones"));
    EXPECT_FALSE(Box->IsLookingUp());
    EXPECT_TRUE(Box->isVisible());
    EXPECT_EQ(Items().size(), 3);  // the last search stays in the list
    EXPECT_EQ(Driver, QStringLiteral("Carl Jones"));
}

TEST_F(DatabaseComboBoxTest, AMouseChoiceStoresTheNameAndEndsTheLookUp)
{
    Box->Setup(Driver, TV_COMBOBOX_STRING);
    QSignalSpy Done(Box, &TtvDatabaseComboBox::SelectDone);
    Type(Box, QStringLiteral("ann"));
    QListView* List = Box->LookupList();
    // Row 1 is the second match, Joanne Bloggs, who is also record 2. The rectangle is in viewport
    // coordinates, so the click goes to the viewport and not to the list.
    const QRect Second = List->visualRect(List->model()->index(1, 0));
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, Second.center());
    EXPECT_EQ(Driver, QStringLiteral("Joanne Bloggs"));
    EXPECT_EQ(Box->RecordNumber(Box->currentIndex()), 2);
    EXPECT_FALSE(Box->IsLookingUp());
    EXPECT_TRUE(Box->hasFocus());
    EXPECT_EQ(Done.count(), 1);
    EXPECT_EQ(Form->Changes, 1);
}

TEST_F(DatabaseComboBoxTest, ArrowKeysMoveThroughTheListAndEnterChooses)
{
    Box->Setup(Driver, TV_COMBOBOX_STRING);
    QSignalSpy Done(Box, &TtvDatabaseComboBox::SelectDone);
    Type(Box, QStringLiteral("ann"));
    // The first Down goes to Ann Smith and the second to Joanne Bloggs.
    QTest::keyClick(Box, Qt::Key_Down);
    QTest::keyClick(Box, Qt::Key_Down);
    EXPECT_EQ(Box->currentText(), QStringLiteral("Joanne Bloggs"));
    EXPECT_EQ(Done.count(), 0);  // moving with the arrows chooses nothing yet
    EXPECT_EQ(Driver, QString());
    QTest::keyClick(Box, Qt::Key_Return);
    EXPECT_EQ(Driver, QStringLiteral("Joanne Bloggs"));
    EXPECT_EQ(Done.count(), 1);
    EXPECT_FALSE(Box->IsLookingUp());
    EXPECT_TRUE(Items().isEmpty());  // Enter empties the list and keeps the text
    EXPECT_EQ(Box->currentText(), QStringLiteral("Joanne Bloggs"));
}

TEST_F(DatabaseComboBoxTest, EntriesAreListedPerRaceWithTheirClass)
{
    TResizeRaceClass Classes;
    Classes.Name.SetValue(1, QStringLiteral("Buggy"));
    Classes.Name.SetValue(2, QStringLiteral("Truck"));
    TResizeDriver Entries;
    Entries.Name.SetValue(1, 1, QStringLiteral("Ann Smith"));
    Entries.Name.SetValue(1, 2, QStringLiteral("Carl Jones"));
    Entries.Name.SetValue(2, 1, QStringLiteral("Carl Jones"));
    Box->SetDataType(LOOKUP_ENTRY_NAME);
    Box->SetClassData(&Classes);
    Box->SetEntriesData(&Entries);
    Box->Setup(Driver, TV_COMBOBOX_STRING);
    Type(Box, QStringLiteral("carl"));
    EXPECT_EQ(Items(), (QStringList{QStringLiteral("Carl Jones(Buggy)"), QStringLiteral("Carl Jones(Truck)")}));
    // The number of an entry packs both indexes as first * 256 + second, here 258 and 513. A
    // second index above 255 would run into the numbers of the next race. The first index also
    // picks the class shown in brackets.
    EXPECT_EQ(RecordNumbers(), (QList<int>{1 * 256 + 2, 2 * 256 + 1}));

    Box->SetDataType(LOOKUP_CLASS_NAME);
    Box->lineEdit()->selectAll();
    QTest::keyClicks(Box, QStringLiteral("uc"));
    EXPECT_EQ(Items(), (QStringList{QStringLiteral("Truck")}));
    EXPECT_EQ(RecordNumbers(), (QList<int>{2}));
}

TEST_F(DatabaseComboBoxTest, LeavingWithATypedTextStoresNothingButEndsTheLookUp)
{
    Driver = QStringLiteral("Carl Jones");
    Box->Setup(Driver, TV_COMBOBOX_STRING);
    QSignalSpy Done(Box, &TtvDatabaseComboBox::SelectDone);
    Focus(Box);
    Box->lineEdit()->selectAll();
    QTest::keyClicks(Box, QStringLiteral("new driver"));
    Leave();
    EXPECT_EQ(Driver, QStringLiteral("Carl Jones"));
    // Leaving puts the typed text in proper case although it is not stored, so the box and the
    // variable differ from here on.
    EXPECT_EQ(Box->currentText(), QStringLiteral("New Driver"));
    // The signal also comes when nothing was chosen, so a receiver cannot take it as proof of a
    // new value.
    EXPECT_EQ(Done.count(), 1);
}

} // namespace
