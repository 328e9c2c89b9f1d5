#include "ControlTest.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvComboBox.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QWindow>

namespace {

class ComboBoxTest : public TControlTest {
protected:
    void SetUp() override
    {
        TControlTest::SetUp();
        Box = new TtvComboBox(Form);
        Box->setObjectName(QStringLiteral("MethodBox"));
        Box->setGeometry(10, 10, 160, 24);
        ShowForm();
    }

    void AddItems(const QStringList& Items) { Box->addItems(Items); }

    // Chooses with the keyboard, as the user does in a closed box, and moves on.
    void ChooseAndLeave(int Position)
    {
        Focus(Box);
        QTest::keyClick(Box, Qt::Key_Home);
        for (int i = 0; i < Position; ++i)
            QTest::keyClick(Box, Qt::Key_Down);
        ASSERT_EQ(Box->currentIndex(), Position);
        Leave();
    }

    TtvComboBox* Box = nullptr;
};

TEST_F(ComboBoxTest, AmpersandKeysAreTakenAndRemovedFromTheTexts)
{
    AddItems({QStringLiteral("&Always"), QStringLiteral("&Never"), QStringLiteral("&Sometimes"),
              QStringLiteral("l&ast"), QStringLiteral("low"), QString()});
    QChar Mode = QLatin1Char('N');
    Box->Setup(Mode, TV_COMBOBOX_CHAR);
    EXPECT_EQ(Box->itemText(0), QStringLiteral("Always"));
    EXPECT_EQ(Box->itemText(3), QStringLiteral("last"));
    const QString Keys = QString(Box->ItemKey(0)) + Box->ItemKey(1) + Box->ItemKey(2) + Box->ItemKey(3) +
                         Box->ItemKey(4) + Box->ItemKey(5);
    EXPECT_EQ(Keys, QStringLiteral("ANSAl "));
    EXPECT_EQ(Box->currentText(), QStringLiteral("Never"));

    // A key letter is found exactly as to case.
    Mode = QLatin1Char('l');
    Box->Setup(Mode, TV_COMBOBOX_CHAR);
    EXPECT_EQ(Box->currentIndex(), 4);
    Mode = QLatin1Char('L');
    Box->Setup(Mode, TV_COMBOBOX_CHAR);
    EXPECT_EQ(Box->currentIndex(), 0);
    // So is a letter no item has: the first item shows and leaving stores its key.
    Mode = QLatin1Char('X');
    Box->Setup(Mode, TV_COMBOBOX_CHAR);
    EXPECT_EQ(Box->currentIndex(), 0);
    Focus(Box);
    Leave();
    EXPECT_EQ(Mode, QLatin1Char('A'));
}

TEST_F(ComboBoxTest, ChoosingAnItemStoresItsKeyAndReportsTheChange)
{
    AddItems({QStringLiteral("&Always"), QStringLiteral("&Never"), QStringLiteral("&Sometimes")});
    TResizeCharX2 Modes(QLatin1Char('A'));
    Modes.SetValue(2, 3, QLatin1Char('N'));
    Box->Setup({Modes, 2, 3}, TV_COMBOBOX_CHAR);
    QSignalSpy Exits(Box, &TtvComboBox::Exited);
    // A typed letter picks the item that begins with it.
    Focus(Box);
    QTest::keyClicks(Box, QStringLiteral("S"));
    EXPECT_EQ(Box->currentText(), QStringLiteral("Sometimes"));
    Leave();
    EXPECT_EQ(Modes.GetValue(2, 3), QLatin1Char('S'));
    EXPECT_EQ(Form->Changes, 1);
    EXPECT_EQ(Exits.count(), 1);
}

TEST_F(ComboBoxTest, NumberKindsShowAndStorePositions)
{
    AddItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    struct TCase {
        TtvVariableType Kind;
        int Stored;
        int Shown;
    };
    const TCase Cases[] = {
        {TV_COMBOBOX_NUMBER, 2, 1},      {TV_COMBOBOX_NUMBER, 0, 0},      {TV_COMBOBOX_NUMBER, 1, 0},
        {TV_COMBOBOX_NUMBER, 9, 2},      {TV_COMBOBOX_NUMBER, -4, 0},     {TV_COMBOBOX_NUMBER_ZERO, 0, 0},
        {TV_COMBOBOX_NUMBER_ZERO, 2, 2}, {TV_COMBOBOX_NUMBER_ZERO, 3, 2},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << int(Case.Kind) << " " << Case.Stored);
        int32_t Value = Case.Stored;
        Box->Setup(Value, Case.Kind);
        EXPECT_EQ(Box->currentIndex(), Case.Shown);
        Box->Disconnect();
    }
    int32_t Value = 3;
    Box->Setup(Value, TV_COMBOBOX_NUMBER);
    ChooseAndLeave(0);
    EXPECT_EQ(Value, 1);
    Box->Setup(Value, TV_COMBOBOX_NUMBER_ZERO);
    ChooseAndLeave(0);
    EXPECT_EQ(Value, 0);
}

TEST_F(ComboBoxTest, TablesOfCharactersAndNumbersStandForTheItems)
{
    AddItems({QStringLiteral("Nothing"), QStringLiteral("Random"), QStringLiteral("Manual")});
    for (const auto& [No, Char, Number] : {std::tuple{0, u'N', 5}, {1, u'R', 10}, {2, u'M', 20}}) {
        Box->SetCharIndex(No, QChar(Char));
        Box->SetNumberIndex(No, Number);
    }
    QChar Method = QLatin1Char('R');
    Box->Setup(Method, TV_COMBOBOX_CHAR_INDEX);
    EXPECT_EQ(Box->currentIndex(), 1);
    ChooseAndLeave(2);
    EXPECT_EQ(Method, QLatin1Char('M'));

    int32_t Minutes = 10;
    Box->Setup(Minutes, TV_COMBOBOX_NUMBER_INDEX);
    EXPECT_EQ(Box->currentIndex(), 1);
    Minutes = 15;
    Box->ReSetup();
    EXPECT_EQ(Box->currentIndex(), 0);
    ChooseAndLeave(2);
    EXPECT_EQ(Minutes, 20);

    // The tables grow to the position set.
    Box->SetNumberIndex(5, 99);
    EXPECT_EQ(Box->IntegerIndexes().size(), 6u);
    EXPECT_EQ(Box->IntegerIndexes()[4], 0);
}

TEST_F(ComboBoxTest, ANewListTakesNewKeysAndTables)
{
    AddItems({QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("&Maybe")});
    for (int No = 0; No < 3; ++No)
        Box->SetCharIndex(No, QChar(u'a' + No));
    QChar Answer = QLatin1Char('N');
    Box->Setup(Answer, TV_COMBOBOX_CHAR);
    EXPECT_EQ(Box->currentIndex(), 1);

    // A shorter list: nothing of the old one may still match.
    Box->ClearItems();
    EXPECT_EQ(Box->count(), 0);
    EXPECT_TRUE(Box->CharIndexes().empty());
    EXPECT_TRUE(Box->IntegerIndexes().empty());
    AddItems({QStringLiteral("Never"), QStringLiteral("Maybe")});
    Box->Setup(Answer, TV_COMBOBOX_CHAR);
    EXPECT_EQ(Box->currentIndex(), 0);
    ChooseAndLeave(1);
    EXPECT_EQ(Answer, QLatin1Char('M'));

    // A character only the old table held shows the first item, as any unknown one does.
    Box->ClearItems();
    AddItems({QStringLiteral("One"), QStringLiteral("Two")});
    Box->SetCharIndex(0, QLatin1Char('x'));
    Box->SetCharIndex(1, QLatin1Char('y'));
    Answer = QLatin1Char('c');
    Box->Setup(Answer, TV_COMBOBOX_CHAR_INDEX);
    EXPECT_EQ(Box->currentIndex(), 0);
}

TEST_F(ComboBoxTest, TheMaximumHoldsAChosenNumber)
{
    AddItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
              QStringLiteral("5")});
    int32_t Heats = 1;
    Box->SetMaxValue(2);
    Box->Setup(Heats, TV_COMBOBOX_NUMBER);
    ChooseAndLeave(4);
    EXPECT_EQ(Heats, 2);
    EXPECT_EQ(BeepCount, 1);
}

TEST_F(ComboBoxTest, TextKindsFindTheirItemAndStoreItsText)
{
    AddItems({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
    QString Name = QStringLiteral("Beta");
    Box->Setup(Name, TV_COMBOBOX_STRING);
    EXPECT_EQ(Box->currentIndex(), 1);
    ChooseAndLeave(2);
    EXPECT_EQ(Name, QStringLiteral("Gamma"));
    Name = QStringLiteral("beta");  // exact as to case: not found, the first item shows
    Box->ReSetup();
    EXPECT_EQ(Box->currentIndex(), 0);
}

TEST_F(ComboBoxTest, DoubleClickMovesToTheNextItemAndWraps)
{
    AddItems({QStringLiteral("&Always"), QStringLiteral("&Never"), QStringLiteral("&Sometimes")});
    QChar Mode = QLatin1Char('S');
    Box->Setup(Mode, TV_COMBOBOX_CHAR);
    Box->DoubleClick();
    EXPECT_EQ(Box->currentIndex(), 0);
    Box->DoubleClick();
    EXPECT_EQ(Box->currentIndex(), 1);
    EXPECT_EQ(Mode, QLatin1Char('S'));  // nothing is stored until the box is left
}

// Two quick clicks of the mouse, delivered as the window system delivers them: the first press
// opens the list and the second lands in it. A key box moves to its next item instead, from the
// last to the first, closes its list and stores nothing until it is left; items that begin with
// the same letter move on all the same.
TEST_F(ComboBoxTest, AMouseDoubleClickMovesAKeyBoxToItsNextItemAndWraps)
{
    struct TCase {
        QStringList Items;
        TtvVariableType Kind;
    };
    const TCase Cases[] = {
        {{QStringLiteral("&Always"), QStringLiteral("&Never"), QStringLiteral("&Sometimes")}, TV_COMBOBOX_CHAR},
        {{QStringLiteral("counts as 0"), QStringLiteral("counts as 1")}, TV_COMBOBOX_NUMBER_ZERO},
    };
    QWindow* Window = Form->windowHandle();
    ASSERT_NE(Window, nullptr);
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Items.join(QLatin1Char(',')).toStdString());
        Box->ClearItems();
        AddItems(Case.Items);
        int32_t Number = 1;
        QChar Letter = QLatin1Char('S');
        if (Case.Kind == TV_COMBOBOX_CHAR)
            Box->Setup(Letter, Case.Kind);
        else
            Box->Setup(Number, Case.Kind);
        const int First = Box->currentIndex();
        ASSERT_EQ(First, Case.Items.size() - 1);
        for (int Step = 1; Step <= Box->count(); ++Step) {
            QTest::mouseDClick(Window, Qt::LeftButton, {}, Box->mapTo(Form, Box->rect().center()));
            QApplication::processEvents();
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the list left open";
            if (QWidget* Open = QApplication::activePopupWidget())
                Open->close();
            EXPECT_EQ(Box->currentIndex(), (First + Step) % Box->count()) << Step;
        }
        // Nothing is stored until the box is left.
        EXPECT_EQ(Letter, QLatin1Char('S'));
        EXPECT_EQ(Number, 1);
    }
}

// One click opens the list as ever, and a click on an item, later, chooses it.
TEST_F(ComboBoxTest, OneClickOpensTheListAndALaterClickInItChooses)
{
    AddItems({QStringLiteral("&Always"), QStringLiteral("&Never"), QStringLiteral("&Sometimes")});
    QChar Mode = QLatin1Char('A');
    Box->Setup(Mode, TV_COMBOBOX_CHAR);
    QTest::mouseClick(Form->windowHandle(), Qt::LeftButton, {}, Box->mapTo(Form, Box->rect().center()));
    QApplication::processEvents();
    ASSERT_TRUE(Box->view()->isVisible());
    QWidget* List = Box->view()->viewport();
    const QPoint Third = Box->view()->visualRect(Box->model()->index(2, 0)).center();
    QTest::mouseClick(List->window()->windowHandle(), Qt::LeftButton, {}, List->mapTo(List->window(), Third));
    QApplication::processEvents();
    EXPECT_FALSE(Box->view()->isVisible());
    EXPECT_EQ(Box->currentText(), QStringLiteral("Sometimes"));
    Leave();
    EXPECT_EQ(Mode, QLatin1Char('S'));
}

TEST_F(ComboBoxTest, AReadOnlyOwnerUndoesTheChoiceAndStoresNothing)
{
    AddItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    Form->ReadOnly = true;
    int32_t Value = 0;  // shows the first item, but a read-only form must not store 1 for it
    Box->Setup(Value, TV_COMBOBOX_NUMBER);
    ChooseAndLeave(2);
    EXPECT_EQ(Box->currentIndex(), 0);
    EXPECT_EQ(Value, 0);
    EXPECT_EQ(Form->Changes, 0);
    Box->DoubleClick();
    EXPECT_EQ(Box->currentIndex(), 0);
}

TEST_F(ComboBoxTest, TheSimpleStyleShowsAStoredTextThatIsNoItem)
{
    Box->SetSimpleStyle(true);
    AddItems({QStringLiteral("12"), QStringLiteral("20")});
    int32_t Number = 7;
    Box->Setup(Number, TV_COMBOBOX_INTEGER_AS_TEXT);
    EXPECT_EQ(Box->currentText(), QStringLiteral("7"));
    EXPECT_EQ(Box->currentIndex(), -1);

    // A typed text is left to the form's exit handler: nothing is stored.
    QSignalSpy Exits(Box, &TtvComboBox::Exited);
    Focus(Box);
    QTest::keyClicks(Box, QStringLiteral("5"));
    Leave();
    EXPECT_EQ(Number, 7);
    EXPECT_EQ(Exits.count(), 1);
    EXPECT_EQ(Form->Changes, 1);

    // A chosen item is stored.
    Box->Setup(Number, TV_COMBOBOX_INTEGER_AS_TEXT);
    Focus(Box);
    QTest::keyClick(Box, Qt::Key_Down);
    ASSERT_EQ(Box->currentIndex(), 0);
    Leave();
    EXPECT_EQ(Number, 12);
}

TEST_F(ComboBoxTest, TheSimpleStyleConvertsTheCaseOfAChosenText)
{
    Box->SetSimpleStyle(true);
    AddItems({QStringLiteral("john smith")});
    QString Name = QStringLiteral("Ann");
    Box->Setup(Name, TV_COMBOBOX_STRING);
    Focus(Box);
    QTest::keyClick(Box, Qt::Key_Down);
    Leave();
    EXPECT_EQ(Name, QStringLiteral("John Smith"));
    EXPECT_EQ(Box->currentText(), QStringLiteral("John Smith"));
}

// Only what the user typed or chose takes the case the settings ask for: a text passed through
// as it was shown stays as it is stored, and no change is counted.
TEST_F(ComboBoxTest, TheSimpleStyleLeftAsShownKeepsTheStoredText)
{
    Box->SetSimpleStyle(true);
    QString Name = QStringLiteral("Controlled Practice created 10:30:00");
    Box->Setup(Name, TV_COMBOBOX_STRING);
    QSignalSpy Exits(Box, &TtvComboBox::Exited);
    Focus(Box);
    Leave();
    EXPECT_EQ(Name, QStringLiteral("Controlled Practice created 10:30:00"));
    EXPECT_EQ(Box->currentText(), QStringLiteral("Controlled Practice created 10:30:00"));
    EXPECT_EQ(Form->Changes, 0);
    EXPECT_EQ(Exits.count(), 1);
}

TEST_F(ComboBoxTest, AnUnboundSetupIsLogged)
{
    const TScopedSeam Log(ComboBoxLog, CatchLogLine);
    Box->Setup(TtvBinding(), TV_COMBOBOX_STRING);
    EXPECT_TRUE(LoggedLines.contains(QStringLiteral("Entering proc|TtvComboBox.Setup,MethodBox")));
    EXPECT_TRUE(LoggedLines.contains(QStringLiteral("tvComboBox.Setup|=== ERROR data address is Nil")));
}

} // namespace
